#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tessaly::app::route_args {

// A present value: set and not null.
bool isPresent(const QVariant& value);

// The value as a map with text keys (a QVariantMap or QVariantHash), else nothing.
std::optional<QVariantMap> asMap(const QVariant& value);

// Any present value in its text form: numbers as numbers, true/false, lists and maps spelled out.
QString textForm(const QVariant& value);

// Readers of one key. "text": any present value, as text. "integer" and "bool": a present
// value must be of that type; another type is an error of the pushing code, logged with the
// route's name, and reads as absent.
std::optional<QString> text(const QVariantMap& args, const QString& key);
std::optional<qint64> integer(const QVariantMap& args, const QString& key, const QString& route);
std::optional<bool> boolean(const QVariantMap& args, const QString& key, const QString& route);

} // namespace tessaly::app::route_args
