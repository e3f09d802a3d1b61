#pragma once

#include <QMetaType>
#include <QVariant>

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

} // namespace tessaly
