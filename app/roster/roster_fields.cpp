/*
 * Converts cloud document values into the variants a local row holds. The two functions call each
 * other for maps, and rowValueOf() calls itself for array items, so nested values are converted at
 * every depth.
 */
#include "app/roster/roster_fields.h"

#include <QVariantList>
#include <cmath>

namespace tessaly::roster {

using app::cloud::FieldArray;
using app::cloud::FieldMap;
using app::cloud::FieldValue;

namespace {

QVariant nullText() {
    // The variant is null but still has the text type, so isValid() is true while isNull() is true
    // as well.
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

QVariant rowValueOf(const FieldValue& value) {
    using K = FieldValue::Kind;
    switch (value.kind()) {
    case K::Null:
    case K::ServerTimestamp:
        return nullText();
    case K::Boolean:
        return *value.asBool();
    case K::Integer:
        return *value.asInteger();
    case K::Double: {
        const double x = *value.asDouble();
        // JSON has no form for NaN or infinity, so they become the null text.
        return std::isfinite(x) ? QVariant(x) : nullText();
    }
    case K::Timestamp:
        return value.asTimestamp()->toString();
    case K::String:
        return *value.asString();
    case K::Bytes:
        // Base64 text is plain ASCII, so reading it as Latin-1 loses nothing.
        return QString::fromLatin1(value.asBytes()->toBase64());
    case K::Reference:
        return *value.asReference();
    case K::GeoPoint: {
        QVariantMap point;
        point.insert(QStringLiteral("latitude"), value.asGeoPoint()->latitude);
        point.insert(QStringLiteral("longitude"), value.asGeoPoint()->longitude);
        return point;
    }
    case K::Array: {
        QVariantList items;
        const FieldArray& list = *value.asArray();
        items.reserve(qsizetype(list.size()));
        for (const FieldValue& item : list)
            items.append(rowValueOf(item));
        return items;
    }
    case K::Map:
        return rowMapOf(*value.asMap());
    }
    // Reached only by a kind that the switch does not list.
    return nullText();
}

QVariantMap rowMapOf(const FieldMap& fields) {
    QVariantMap out;
    for (const auto& [key, value] : fields)
        out.insert(key, rowValueOf(value));
    return out;
}

} // namespace tessaly::roster
