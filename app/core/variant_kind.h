#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVariantMap>

namespace tessaly {

// Whether a value's type holds a whole number of any width (not a real, a bool or text), so
// callers keep integers integers when they copy values on.
inline bool isIntegerType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

inline bool isIntegerValue(const QVariant& v) {
    return isIntegerType(v.typeId());
}

inline bool isRealType(int typeId) {
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

inline bool isRealValue(const QVariant& v) {
    return isRealType(v.typeId());
}

// Any number, whole or real; text that reads as a number is not one.
inline bool isNumberValue(const QVariant& v) {
    return isIntegerType(v.typeId()) || isRealType(v.typeId());
}

// A value that was given: neither missing nor null.
inline bool isSet(const QVariant& v) {
    return v.isValid() && !v.isNull();
}

// The value as text; a missing or null value gives empty text.
inline QString variantText(const QVariant& v) {
    return isSet(v) ? v.toString() : QString();
}

// The value under key as text; a missing or null value gives empty text.
inline QString mapText(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    return isSet(v) ? v.toString() : QString();
}

// The value as trimmed text; a missing or null value gives empty text.
inline QString trimmedText(const QVariant& v) {
    return isSet(v) ? v.toString().trimmed() : QString();
}

} // namespace tessaly
