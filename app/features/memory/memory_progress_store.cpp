/*
 * Translates a player's progress between one JSON document and the game's records, and changes it
 * through update functions handed to the database helper or to the booking. Reading is tolerant: a
 * missing or ill-typed counter falls back to a default, and a damaged checkpoint is skipped
 * without losing the others. save() and complete() both consult completed_sessions, which makes a
 * finished session final: a later save or a second completion returns the document unchanged. Each
 * update edits a copy and replaces its own keys only, so other keys in the document survive.
 */
#include "app/features/memory/memory_progress_store.h"

#include "app/core/json_numbers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessaly::memory {

namespace {

// The order must match the enumerators of MemoryCardMode: a mode is cast to an index here, and a
// found index is cast back to a mode.
const QString kModeNames[] = {QStringLiteral("pictures"), QStringLiteral("letters"),
                              QStringLiteral("numbers")};

// Gives 0 for an absent key, a value that is not a number and a number the conversion rejects, so
// callers cannot tell a missing counter from a zero one.
qint64 memoryCounter(const Json& doc, const char* key) {
    if (!doc.is_object() || !doc.contains(key) || !doc.at(key).is_number())
        return 0;
    const Json& v = doc.at(key);
    return v.is_number_float() ? json::truncatedWhole<qint64>(v.get<double>()).value_or(0)
                               : json::asWhole<qint64>(v).value_or(0);
}

// Returns a copy, so an edited object must be put back into its document. The empty object for a
// missing or ill-typed value lets callers loop over it or add keys without a check.
Json memoryObjectAt(const Json& doc, const char* key) {
    if (doc.is_object() && doc.contains(key) && doc.at(key).is_object())
        return doc.at(key);
    return Json::object();
}

Json checkpointJson(const MemoryCheckpoint& c) {
    Json turns = Json::array();
    for (const MemoryTurn& t : c.turns)
        turns.push_back(Json::array({t.first, t.second}));
    Json board = Json::array();
    for (int f : c.board)
        board.push_back(f);
    Json out{{"mode", json::toStd(memoryCardModeName(c.mode))},
             {"level", c.level},
             {"sessionId", json::toStd(c.sessionId)},
             {"board", board},
             {"columns", c.columns},
             {"rows", c.rows},
             {"turns", turns},
             {"elapsedMs", c.elapsedMs}};
    // Optional parts are written only when set, because their absence is what reads back as "no
    // value".
    if (c.symbols) {
        Json symbols = Json::array();
        for (const QString& s : *c.symbols)
            symbols.push_back(json::toStd(s));
        out["symbols"] = symbols;
    }
    // timedStep marks a timed board: the version and phase are written, and read back, only
    // together with it.
    if (c.timedStep) {
        out["timedStep"] = *c.timedStep;
        out["challengeVersion"] = json::toStd(c.challengeVersion);
        out["phase"] = c.phase;
    }
    if (!c.rewardDocument.isEmpty())
        out["rewardDocument"] = json::toStd(c.rewardDocument);
    return out;
}

std::optional<int> memoryInteger(const Json& doc, const char* key) {
    if (!doc.is_object() || !doc.contains(key))
        return std::nullopt;
    return json::asWhole<int>(doc.at(key));
}

// A saved board that does not read back whole is dropped rather than half restored.
std::optional<MemoryCheckpoint> checkpointFrom(const Json& doc) {
    if (!doc.is_object())
        return std::nullopt;
    MemoryCheckpoint c;
    const auto mode = doc.contains("mode") && doc["mode"].is_string()
                          ? memoryCardModeNamed(json::toQString(doc["mode"]))
                          : std::nullopt;
    const auto level = memoryInteger(doc, "level");
    const auto columns = memoryInteger(doc, "columns");
    const auto rows = memoryInteger(doc, "rows");
    // Each of these fields is required, and one that is missing or ill-typed drops the checkpoint.
    // The fields read after the turns have fallbacks instead.
    if (!mode || !level || !columns || !rows || !doc.contains("sessionId") ||
        !doc["sessionId"].is_string() || !doc.contains("board") || !doc["board"].is_array() ||
        !doc.contains("turns") || !doc["turns"].is_array())
        return std::nullopt;
    c.mode = *mode;
    c.level = *level;
    c.columns = *columns;
    c.rows = *rows;
    c.sessionId = json::toQString(doc["sessionId"]);
    for (const Json& f : doc["board"]) {
        const std::optional<int> face = json::asWhole<int>(f);
        if (!face)
            return std::nullopt;
        c.board.append(*face);
    }
    for (const Json& t : doc["turns"]) {
        if (!t.is_array() || t.size() != 2)
            return std::nullopt;
        const std::optional<int> first = json::asWhole<int>(t[0]);
        const std::optional<int> second = json::asWhole<int>(t[1]);
        if (!first || !second)
            return std::nullopt;
        c.turns.append({*first, *second});
    }
    c.elapsedMs = std::max<qint64>(0, memoryCounter(doc, "elapsedMs"));
    if (doc.contains("symbols") && doc["symbols"].is_array()) {
        QStringList symbols;
        // An entry that is not a string becomes an empty one rather than being left out, so the
        // symbols after it keep their index.
        for (const Json& s : doc["symbols"])
            symbols.append(s.is_string() ? json::toQString(s) : QString());
        c.symbols = symbols;
    }
    if (const auto step = memoryInteger(doc, "timedStep")) {
        c.timedStep = *step;
        c.challengeVersion = doc.contains("challengeVersion") && doc["challengeVersion"].is_string()
                                 ? json::toQString(doc["challengeVersion"])
                                 : QString();
        c.phase = memoryInteger(doc, "phase").value_or(1);
    }
    if (doc.contains("rewardDocument") && doc["rewardDocument"].is_string())
        c.rewardDocument = json::toQString(doc["rewardDocument"]);
    return c;
}

MemoryProgressSnapshot snapshotFrom(const Json& doc) {
    MemoryProgressSnapshot s;
    // Kept in a local because memoryObjectAt builds a new object on each call, and begin() and
    // end() must come from the same one.
    const Json checkpoints = memoryObjectAt(doc, "checkpoints");
    for (auto it = checkpoints.begin(); it != checkpoints.end(); ++it)
        if (const auto c = checkpointFrom(it.value()))
            s.checkpoints.insert(QString::fromStdString(it.key()), *c);
    // A new player's document gives 0, which is raised to 1; a stored 25 would be held at 20.
    s.unlockedLevel = int(
        std::clamp<qint64>(memoryCounter(doc, "unlocked_level"), 1, MemoryProgressStore::kLevels));
    const Json best = memoryObjectAt(doc, "best_moves");
    for (auto it = best.begin(); it != best.end(); ++it) {
        bool ok = false;
        const int level = QString::fromStdString(it.key()).toInt(&ok);
        // Needs both a numeric key and a whole value: "7": 12 becomes 12 moves for level 7, while
        // "x": 12 is skipped.
        if (const std::optional<int> moves = json::asWhole<int>(it.value()); ok && moves)
            s.bestMoves.insert(level, *moves);
    }
    s.boardsCompleted = int(memoryCounter(doc, "boards_completed"));
    s.totalXp = memoryCounter(doc, "total_xp");
    return s;
}

// Leaves out xp and razurUnits, so the stored last_result does not tell what a reward board paid.
Json resultJson(const MemoryResult& r, const QString& sessionId, MemoryCardMode mode) {
    Json out{{"sessionId", json::toStd(sessionId)},
             {"mode", json::toStd(memoryCardModeName(mode))},
             {"level", r.level},
             {"pairs", r.pairs},
             {"moves", r.moves},
             {"seconds", r.seconds},
             {"accuracy", r.accuracy},
             {"rewarded", r.rewarded}};
    if (r.timedStep) {
        out["timedStep"] = *r.timedStep;
        out["challengeVersion"] = json::toStd(r.challengeVersion);
        out["phase"] = r.phase;
    }
    if (r.elapsedMs)
        out["elapsedMs"] = *r.elapsedMs;
    return out;
}

} // namespace

QString memoryCardModeName(MemoryCardMode mode) {
    return kModeNames[int(mode)];
}

// The match is exact, including case; an unknown name gives nothing, which makes checkpointFrom
// drop the board.
std::optional<MemoryCardMode> memoryCardModeNamed(const QString& name) {
    for (int i = 0; i < 3; ++i)
        if (kModeNames[i] == name)
            return MemoryCardMode(i);
    return std::nullopt;
}

// Looks up the key the checkpoint was stored under, not the mode field inside it; save() writes
// both from the same mode.
std::optional<MemoryCheckpoint> MemoryProgressSnapshot::checkpointFor(MemoryCardMode mode) const {
    const auto it = checkpoints.constFind(memoryCardModeName(mode));
    if (it == checkpoints.constEnd())
        return std::nullopt;
    return *it;
}

MemoryProgressStore::MemoryProgressStore(db::DBHelper& database, QString playerSlug,
                                         bool localPracticeOnly, QString progressKey,
                                         std::shared_ptr<MemoryXpBooking> booking)
    : db_(database), slug_(playerSlug.trimmed()), practiceOnly_(localPracticeOnly),
      key_(std::move(progressKey)), booking_(std::move(booking)) {
    // Tests the members, since the key and booking parameters have already been moved from. The
    // slug is trimmed first, so one made of blanks counts as empty.
    if (slug_.isEmpty() || key_.isEmpty() || !booking_)
        throw std::invalid_argument(
            "the Memory progress store needs a player, a key and a booking");
}

bool MemoryProgressStore::booksLocalXp() const {
    return key_ == kGameId && !practiceOnly_ && slug_ != kGuest;
}

QCoro::Task<MemoryProgressSnapshot> MemoryProgressStore::read() {
    auto load = db_.getGameProgress(slug_, key_);
    const Json doc = co_await std::move(load);
    co_return snapshotFrom(doc);
}

QCoro::Task<void> MemoryProgressStore::save(MemoryCheckpoint checkpoint) {
    const Json saved = checkpointJson(checkpoint);
    const std::string session = json::toStd(checkpoint.sessionId);
    const std::string mode = json::toStd(memoryCardModeName(checkpoint.mode));
    // Captures copies, so the function holds no reference to this coroutine's parameter or locals.
    auto update = [saved, session, mode](const Json& doc) {
        // Tested inside the update, on the document it is about to change, so a save that runs
        // after complete() does not bring the finished board back.
        if (memoryObjectAt(doc, "completed_sessions").contains(session))
            return doc;
        Json next = doc.is_object() ? doc : Json::object();
        Json checkpoints = memoryObjectAt(doc, "checkpoints");
        // Replaces an earlier checkpoint of this mode; those of the other modes stay.
        checkpoints[mode] = saved;
        next["checkpoints"] = checkpoints;
        return next;
    };
    auto write = db_.updateGameProgress(slug_, key_, update);
    co_await std::move(write);
}

QCoro::Task<MemoryProgressSnapshot>
MemoryProgressStore::complete(MemoryResult result, QString sessionId, MemoryCardMode mode) {
    const Json last = resultJson(result, sessionId, mode);
    const std::string session = json::toStd(sessionId);
    const std::string modeName = json::toStd(memoryCardModeName(mode));
    const bool books = booksLocalXp() && !result.rewarded;
    // One XP a pair: a 4 x 4 board gives 8, a rewarded one 0, which leaves total_xp as it was.
    const qint64 xp = books ? result.pairs : 0;
    // The held level is used for the best-moves key and the unlock; last_result and the metrics
    // keep the level as passed in.
    const int level = std::clamp(result.level, 1, kLevels);
    const int moves = result.moves;
    const auto update = [=](const Json& doc) {
        Json completed = memoryObjectAt(doc, "completed_sessions");
        // Without this, repeating a completion would count the board and its XP twice.
        if (completed.contains(session))
            return doc;
        completed[session] = true;
        Json next = doc.is_object() ? doc : Json::object();
        Json checkpoints = memoryObjectAt(doc, "checkpoints");
        // Erases only this session's checkpoint; another board of the same mode, saved in the
        // meantime, remains playable.
        if (checkpoints.contains(modeName) && checkpoints[modeName].is_object() &&
            checkpoints[modeName].value("sessionId", std::string()) == session)
            checkpoints.erase(modeName);
        next["checkpoints"] = checkpoints;
        Json best = memoryObjectAt(doc, "best_moves");
        const std::string levelKey = std::to_string(level);
        const qint64 before = memoryCounter(best, levelKey.c_str());
        // 0 means no record yet, so the first result is taken as it is. After a best of 12, 14
        // moves keep 12 and 10 replace it.
        best[levelKey] = before > 0 ? std::min<qint64>(before, moves) : moves;
        next["best_moves"] = best;
        // Finishing level 3 opens level 4, replaying it with level 9 open keeps 9, and finishing
        // level 20 stays at 20.
        next["unlocked_level"] = std::clamp<qint64>(
            std::max<qint64>(memoryCounter(doc, "unlocked_level"), level + 1), 1, kLevels);
        next["completed_sessions"] = completed;
        next["last_result"] = last;
        next["boards_completed"] = memoryCounter(doc, "boards_completed") + 1;
        next["total_xp"] = memoryCounter(doc, "total_xp") + xp;
        return next;
    };
    // Exactly one branch applies the update: the booking takes it along with the award, the other
    // path writes it directly.
    if (books) {
        // The duration comes from whole seconds, not from elapsedMs: 95 seconds give 95000.
        Json metrics{{"won", true},
                     {"score", result.pairs},
                     {"level", result.level},
                     {"pairs", result.pairs},
                     {"moves", result.moves},
                     {"accuracy", result.accuracy},
                     {"durationMs", qint64(result.seconds) * 1000},
                     {"cardMode", modeName}};
        // The session id serves as the event id. Whether the award was new is not looked at, as
        // the progress is read back either way.
        auto award = booking_->book(sessionId, slug_, metrics, update, xp);
        co_await std::move(award);
    } else {
        auto write = db_.updateGameProgress(slug_, key_, update);
        co_await std::move(write);
    }
    // Read again after the write, so the caller gets the stored progress even when the update
    // changed nothing.
    auto reading = read();
    MemoryProgressSnapshot out = co_await std::move(reading);
    co_return out;
}

} // namespace tessaly::memory
