/*
 * Reads loosely typed progress rows into consistent numbers and works out how one game document
 * differs from another. asInt gives every number in normalize a single reading, and defaultRow
 * supplies the row that callers merge into or return when none is stored. The comparison walks
 * both documents together and gathers its entries in one array passed down the recursion. Apart
 * from the constant column list, nothing is kept between calls.
 */
#include "app/db_helper/progress_rows.h"

#include <QMetaType>
#include <cmath>

namespace tessaly::db::progress {

// Built once on first use, so the returned reference stays valid. defaultRow holds the same eleven
// names; a new column belongs in both.
const QStringList& columns() {
    static const QStringList names{
        QStringLiteral("student_slug"),    QStringLiteral("xp_total"),
        QStringLiteral("xp_today"),        QStringLiteral("xp_lesson_total"),
        QStringLiteral("xp_game_total"),   QStringLiteral("rank"),
        QStringLiteral("streak_days"),     QStringLiteral("last_completed_date"),
        QStringLiteral("unlocked_level"),  QStringLiteral("unlocked_story_index"),
        QStringLiteral("last_story_slug"),
    };
    return names;
}

qint64 asInt(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Casting NaN or infinity to an integer is undefined in C++, so both read as 0.
        if (!std::isfinite(d))
            return 0;
        return static_cast<qint64>(std::round(d));
    }
    // Without this case true would reach the text route below and fail there; either way a flag is
    // not counted as 1.
    case QMetaType::Bool:
        return 0;
    default:
        break;
    }
    bool ok = false;
    // Surrounding blanks are allowed, so " 42 " reads as 42. Empty text and numbers beyond 64 bits
    // fail to parse and give 0.
    const qint64 parsed = value.toString().trimmed().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

QVariantMap defaultRow(const QString& slug) {
    return {
        {QStringLiteral("student_slug"), slug},
        {QStringLiteral("xp_total"), 0},
        {QStringLiteral("xp_today"), 0},
        {QStringLiteral("xp_lesson_total"), 0},
        {QStringLiteral("xp_game_total"), 0},
        {QStringLiteral("rank"), 1},
        {QStringLiteral("streak_days"), 0},
        {QStringLiteral("last_completed_date"), QVariant()},
        {QStringLiteral("unlocked_level"), 1},
        {QStringLiteral("unlocked_story_index"), 0},
        {QStringLiteral("last_story_slug"), QVariant()},
    };
}

// The total ends up at least the sum of its parts: total 100 with lesson 80 and game 50 becomes
// 130, while a total of 200 stays 200. A total of 100 with both parts 0 becomes 100 lesson XP.
// Normalizing the result again changes nothing, so callers may do it both before storing and after
// reading.
QVariantMap normalize(const QVariantMap& row) {
    QVariantMap out = row;
    const qint64 total = asInt(row.value(QStringLiteral("xp_total")));
    const qint64 game = asInt(row.value(QStringLiteral("xp_game_total")));
    qint64 lesson = asInt(row.value(QStringLiteral("xp_lesson_total")));
    // Rows from before the split keep all their XP as lesson XP.
    if (lesson == 0 && game == 0 && total > 0)
        lesson = total;
    out.insert(QStringLiteral("xp_total"), std::max(total, game + lesson));
    out.insert(QStringLiteral("xp_today"), asInt(row.value(QStringLiteral("xp_today"))));
    out.insert(QStringLiteral("xp_lesson_total"), lesson);
    out.insert(QStringLiteral("xp_game_total"), game);
    const qint64 rank = asInt(row.value(QStringLiteral("rank")));
    // Zero, negative, missing and unreadable ranks all become 1.
    out.insert(QStringLiteral("rank"), rank > 0 ? rank : 1);
    out.insert(QStringLiteral("streak_days"), asInt(row.value(QStringLiteral("streak_days"))));
    const qint64 level = asInt(row.value(QStringLiteral("unlocked_level")));
    out.insert(QStringLiteral("unlocked_level"), level > 0 ? level : 1);
    out.insert(QStringLiteral("unlocked_story_index"),
               asInt(row.value(QStringLiteral("unlocked_story_index"))));
    return out;
}

Json decodeGameDocument(const QVariant& dataJson) {
    if (dataJson.isNull())
        return Json::object();
    auto parsed = json::parse(dataJson.toString().toUtf8());
    // Valid JSON that is not an object, such as a list or a number, is dropped as well, so callers
    // can look up keys without checking.
    if (!parsed || !parsed->is_object())
        return Json::object();
    return std::move(*parsed);
}

} // namespace tessaly::db::progress

namespace tessaly::db {

namespace {

// Here path leads to the object that holds key and does not include key itself. The first two
// names match at any depth; otherwise the first path element decides. A change inside level "3" of
// best_by_level is sent as one entry with the path ["best_by_level", "3"].
bool sentWhole(const std::string& key, const Json& path) {
    if (key == "checkpoint" || key == "last_result")
        return true;
    if (path.empty())
        return false;
    const Json& first = path.front();
    return first.is_string() && (first == "checkpoints" || first == "best_by_level");
}

// Appends one entry for each difference and goes down into nested objects. From {"coins": 5,
// "pet": {"food": 1}} to {"coins": 7, "pet": {"food": 1, "toy": 2}} it adds ["coins"] with value 7
// and previous 5, then ["pet", "toy"] with value 2 and no previous.
void collectChanges(const Json& previous, const Json& next, const Json& path, Json& out) {
    std::vector<std::string> keys;
    for (auto it = previous.begin(); it != previous.end(); ++it)
        keys.push_back(it.key());
    // Only keys missing from the old document are added, so a key present in both is not handled
    // twice.
    for (auto it = next.begin(); it != next.end(); ++it)
        if (!previous.contains(it.key()))
            keys.push_back(it.key());
    for (const std::string& key : keys) {
        Json entryPath = path;
        entryPath.push_back(key);
        const bool inPrevious = previous.contains(key);
        const bool inNext = next.contains(key);
        const Json oldValue = inPrevious ? previous.at(key) : Json();
        // The first test must come first: if it holds, the key is in both documents, and
        // next.at(key) cannot fail on a removed key.
        if (inPrevious == inNext && json::dump(oldValue) == json::dump(next.at(key)))
            continue;
        if (inNext) {
            const Json& newValue = next.at(key);
            if (newValue.is_object() && !sentWhole(key, path)) {
                // An old value that was not an object counts as empty, so the members of its
                // replacement are reported as newly added.
                collectChanges(oldValue.is_object() ? oldValue : Json::object(), newValue,
                               entryPath, out);
                continue;
            }
            Json entry = Json::object();
            entry["path"] = entryPath;
            entry["value"] = newValue;
            if (inPrevious)
                entry["previous"] = oldValue;
            out.push_back(std::move(entry));
        } else {
            // A removed object goes as a single entry with its full old content, without
            // descending into it.
            Json entry = Json::object();
            entry["path"] = entryPath;
            entry["remove"] = true;
            entry["previous"] = oldValue;
            out.push_back(std::move(entry));
        }
    }
}

} // namespace

// Anything but an object is compared as an empty one. A given path becomes the prefix of every
// entry's path.
Json arcadeProgressChanges(const Json& previous, const Json& next, const Json& path) {
    Json out = Json::array();
    const Json empty = Json::object();
    collectChanges(previous.is_object() ? previous : empty, next.is_object() ? next : empty, path,
                   out);
    return out;
}

} // namespace tessaly::db
