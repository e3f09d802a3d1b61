/*
 * Converts row values to JSON and back by recursion. The value functions pass maps and objects on
 * to the map functions, which call them again for each entry, so nested data is followed down to
 * its leaves. NullAs travels unchanged through every level, so a null deep in a list comes back in
 * the same form as one at the top.
 */
#include "app/core/json_variant.h"

#include "app/core/variant_kind.h"

#include <QStringList>
#include <cstdint>
#include <limits>

namespace tessaly::json {

namespace {

bool isUnsignedType(int typeId) {
    switch (typeId) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QVariant nullOf(NullAs nullAs) {
    return nullAs == NullAs::NullText ? QVariant(QMetaType::fromType<QString>()) : QVariant();
}

} // namespace

Json fromVariant(const QVariant& value) {
    // The null text that nullOf makes is valid but null, so it returns to JSON null here rather
    // than to "".
    if (!value.isValid() || value.isNull())
        return nullptr;
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool();
    // Unsigned values take their own 64-bit route because one above 2^63 - 1 does not fit the
    // signed type used below.
    if (isUnsignedType(type))
        return std::uint64_t(value.toULongLong());
    if (isIntegerType(type))
        return std::int64_t(value.toLongLong());
    if (isRealType(type))
        return value.toDouble();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        Json list = Json::array();
        for (const QVariant& item : value.toList())
            list.push_back(fromVariant(item));
        return list;
    }
    if (type == QMetaType::QVariantMap)
        return fromVariantMap(value.toMap());
    return toStd(value.toString());
}

Json fromVariantMap(const QVariantMap& map) {
    Json object = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[toStd(it.key())] = fromVariant(it.value());
    return object;
}

QVariant toVariant(const Json& value, NullAs nullAs) {
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return qint64(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto n = value.get<std::uint64_t>();
        // An unsigned 5 leaves as qint64 5, while 9223372036854775808, one past the signed
        // maximum, stays quint64.
        if (n > std::uint64_t(std::numeric_limits<qint64>::max()))
            return quint64(n);
        return qint64(n);
    }
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return toQString(value);
    case Json::value_t::array: {
        QVariantList list;
        for (const Json& item : value)
            list.append(toVariant(item, nullAs));
        return list;
    }
    case Json::value_t::object:
        return toVariantMap(value, nullAs);
    default:
        return nullOf(nullAs);
    }
}

QVariantMap toVariantMap(const Json& object, NullAs nullAs) {
    // QVariantMap sorts by key, so the order the object's keys had is not carried over.
    QVariantMap map;
    if (object.is_object())
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(toQString(it.key()), toVariant(it.value(), nullAs));
    return map;
}

} // namespace tessaly::json
