/*
 * Reads typed values out of a route's loosely typed argument map and renders such values as text.
 * The three readers of a key start with isPresent, so a missing key, an invalid QVariant and a
 * null one all read as absent. text then accepts whatever kind it finds and hands it to textForm,
 * which calls itself for the items of lists and maps. integer and boolean accept only their own
 * kind and log the route and key otherwise.
 */
#include "app/main/route_arguments.h"

#include "app/core/log.h"
#include "app/core/variant_kind.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace tessaly::app::route_args {

bool isPresent(const QVariant& value) {
    return value.isValid() && !value.isNull();
}

std::optional<QVariantMap> asMap(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        // A QVariantMap keeps its keys sorted while a hash has no fixed order, so equal hashes
        // come out as the same map and the same text.
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return std::nullopt;
}

namespace {

void wrongType(const QString& route, const QString& key, const char* expected) {
    debugLog(QStringLiteral("[nav] route ") + route + QStringLiteral(": argument ") + key +
             QStringLiteral(" is not ") + QString::fromLatin1(expected) +
             QStringLiteral("; ignored"));
}

} // namespace

QString textForm(const QVariant& value) {
    if (!isPresent(value))
        return QStringLiteral("null");
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (isIntegerType(type)) {
        // Unsigned values need their own branch: 18446744073709551615 would turn into -1 through
        // toLongLong.
        if (type == QMetaType::ULongLong || type == QMetaType::ULong)
            return QString::number(value.toULongLong());
        return QString::number(value.toLongLong());
    }
    if (isRealType(type)) {
        const double d = value.toDouble();
        // Gives the fewest digits that read back as the same double, so 0.1 stays 0.1. The
        // isfinite test below is needed because floor(inf) equals inf, which would otherwise
        // become inf.0.
        QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        // Whole floating-point numbers keep their kind: 2.0, not 2.
        if (std::isfinite(d) && std::floor(d) == d && !text.contains(u'e') && !text.contains(u'.'))
            text += QStringLiteral(".0");
        return text;
    }
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QStringList parts;
        for (const QVariant& item : value.toList())
            parts << textForm(item);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    // Items recurse, so a map of a to 1 and b to the list true, null gives {a: 1, b: [true,
    // null]}.
    if (auto map = asMap(value)) {
        QStringList parts;
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            parts << it.key() + QStringLiteral(": ") + textForm(it.value());
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    return value.toString();
}

std::optional<QString> text(const QVariantMap& args, const QString& key) {
    const QVariant value = args.value(key);
    if (!isPresent(value))
        return std::nullopt;
    return textForm(value);
}

std::optional<qint64> integer(const QVariantMap& args, const QString& key, const QString& route) {
    const QVariant value = args.value(key);
    if (!isPresent(value))
        return std::nullopt;
    if (!isIntegerType(value.typeId())) {
        wrongType(route, key, "an integer");
        return std::nullopt;
    }
    return value.toLongLong();
}

std::optional<bool> boolean(const QVariantMap& args, const QString& key, const QString& route) {
    const QVariant value = args.value(key);
    if (!isPresent(value))
        return std::nullopt;
    // The stored type decides and no conversion is tried: the integer 1 or the text "true" is
    // logged and reads as absent.
    if (value.typeId() != QMetaType::Bool) {
        wrongType(route, key, "a bool");
        return std::nullopt;
    }
    return value.toBool();
}

} // namespace tessaly::app::route_args
