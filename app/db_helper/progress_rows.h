#pragma once

#include "app/core/json.h"
#include "app/core/json_variant.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace tessaly::db::progress {

// The columns of a learner's progress row, in table order; no other key reaches SQL.
const QStringList& columns();

// An integer as progress rows read it: integers as they are, reals rounded half away from zero,
// anything else parsed as decimal integer text, 0 when that fails ("12.7" reads as 0).
qint64 asInt(const QVariant& value);

// The row of a learner without progress.
QVariantMap defaultRow(const QString& slug);

// A copy with the XP parts made consistent with the total and the counters at least 1 where
// they must be; other entries are kept as they are.
QVariantMap normalize(const QVariantMap& row);

// The game document of a stored row's data_json; an empty object for none or unreadable text.
Json decodeGameDocument(const QVariant& dataJson);

} // namespace tessaly::db::progress

namespace tessaly::db {

// How a game document changed, as the arcade cloud outbox sends it: entries with path, value,
// previous and remove. Objects are compared key by key, except checkpoint and last_result
// objects and objects directly under checkpoints or best_by_level, which go whole.
Json arcadeProgressChanges(const Json& previous, const Json& next,
                           const Json& path = Json::array());

// A database value as JSON: numbers keep their kind, null stays null, text stays text.
inline Json variantToJson(const QVariant& value) {
    return json::fromVariant(value);
}
inline Json rowToJson(const QVariantMap& row) {
    return json::fromVariantMap(row);
}
inline QVariant jsonToVariant(const Json& value) {
    return json::toVariant(value);
}

} // namespace tessaly::db
