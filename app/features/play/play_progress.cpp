/*
 * Keeps a lesson's progress as a value, turns it into JSON and back, and stores it in the
 * preferences under a key made from its scope. The controller swaps in a whole new state for each
 * change and signals it, but touches memory only; a change lasts beyond the run once
 * PlayProgressStore::save has written it. Loading feeds the stored text through the tolerant
 * reader into the controller, then saves the result again. The store functions log failures
 * instead of passing them on.
 */
#include "app/features/play/play_progress.h"

#include "app/core/json_numbers.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"

#include <QUuid>
#include <cmath>
#include <exception>

namespace tessaly::play {
namespace {

// An integer unchanged, a real number rounded, text parsed; none otherwise.
std::optional<qint64> wholeNumber(const Json* value) {
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return json::asWhole<qint64>(*value);
    if (value->is_number())
        return json::roundedWhole<qint64>(value->get<double>());
    // Whole text is tried first because a double holds integers exactly only up to 2^53. " 12 "
    // gives 12 here, while "12.6" falls through to the real-number branch and becomes 13.
    if (value->is_string()) {
        const QString text = json::toQString(*value).trimmed();
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        const double real = text.toDouble(&ok);
        if (ok)
            return json::roundedWhole<qint64>(real);
    }
    return std::nullopt;
}

std::optional<QString> trimmedText(const Json* value) {
    if (!value)
        return std::nullopt;
    QString text;
    // Numbers and booleans become their JSON text, so an id stored as 42 reads as "42". Null,
    // arrays, objects and blank text give none, which leaves the caller's default standing.
    if (value->is_string())
        text = json::toQString(*value);
    else if (value->is_number() || value->is_boolean())
        text = json::toQString(value->dump());
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Accepts both spellings of a name, so records written with session_id load as well as those with
// sessionId.
const Json* field(const Json& object, const char* camel, const char* snake) {
    return json::find(object, {camel, snake});
}

QList<bool> nineSlots(QList<bool> flags) {
    // Later code indexes by section, so the list must have exactly kSlots entries: three flags
    // gain six false ones, eleven lose the last two.
    if (flags.size() == PlayProgressState::kSlots)
        return flags;
    QList<bool> out(PlayProgressState::kSlots, false);
    for (int i = 0; i < flags.size() && i < PlayProgressState::kSlots; ++i)
        out[i] = flags.at(i);
    return out;
}

} // namespace

QString newLessonSessionId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

PlayProgressState PlayProgressState::initial(const QString& sessionId) {
    PlayProgressState s;
    s.done = QList<bool>(kSlots, false);
    s.sessionId = sessionId;
    return s;
}

PlayProgressState PlayProgressState::fromJson(const Json& object,
                                              const QString& fallbackSessionId) {
    // Starts from a complete fresh state, so whatever the record lacks keeps a usable default and
    // a non-object yields just that state.
    PlayProgressState s = initial(fallbackSessionId);
    if (!object.is_object())
        return s;
    QList<bool> flags;
    // An item that is not a boolean counts as not done but keeps its place: [true, 1, true] reads
    // as true, false, true, so later flags don't shift to other sections.
    if (const auto it = object.find("done"); it != object.end() && it->is_array())
        for (const Json& item : *it)
            flags.append(item.is_boolean() && item.get<bool>());
    s.done = nineSlots(flags);
    if (const auto id = trimmedText(field(object, "sessionId", "session_id")))
        s.sessionId = *id;
    s.lastXpEarned = wholeNumber(field(object, "lastXpEarned", "last_xp_earned")).value_or(0);
    s.questsCompletedToday =
        wholeNumber(field(object, "questsCompletedToday", "quests_completed_today")).value_or(0);
    s.practiceSpellingMs = wholeNumber(field(object, "practiceSpellingMs", "practice_spelling_ms"));
    s.perceptSpellingAdvMs =
        wholeNumber(field(object, "perceptSpellingAdvMs", "percept_spelling_adv_ms"));
    s.perceptSpellingAdvFile =
        trimmedText(field(object, "perceptSpellingAdvFile", "percept_spelling_adv_file"));
    if (const auto it = object.find("submitted"); it != object.end())
        s.submitted = it->is_boolean() && it->get<bool>();
    return s;
}

Json PlayProgressState::toJson() const {
    Json out = Json::object();
    Json flags = Json::array();
    for (const bool flag : done)
        flags.push_back(flag);
    out["done"] = std::move(flags);
    out["sessionId"] = json::toStd(sessionId);
    out["lastXpEarned"] = lastXpEarned;
    out["questsCompletedToday"] = questsCompletedToday;
    // Unset choices are left out rather than written as null, and read back as none.
    if (practiceSpellingMs)
        out["practiceSpellingMs"] = *practiceSpellingMs;
    if (perceptSpellingAdvMs)
        out["perceptSpellingAdvMs"] = *perceptSpellingAdvMs;
    if (perceptSpellingAdvFile && !perceptSpellingAdvFile->isEmpty())
        out["perceptSpellingAdvFile"] = json::toStd(*perceptSpellingAdvFile);
    if (submitted)
        out["submitted"] = true;
    return out;
}

// An empty optional in the changes means "keep the old value", so it cannot also mean "erase".
PlayProgressState PlayProgressState::copyWith(const Changes& c) const {
    PlayProgressState s = *this;
    if (c.done)
        s.done = *c.done;
    if (c.sessionId)
        s.sessionId = *c.sessionId;
    if (c.lastXpEarned)
        s.lastXpEarned = *c.lastXpEarned;
    if (c.questsCompletedToday)
        s.questsCompletedToday = *c.questsCompletedToday;
    if (c.practiceSpellingMs)
        s.practiceSpellingMs = c.practiceSpellingMs;
    if (c.perceptSpellingAdvMs)
        s.perceptSpellingAdvMs = c.perceptSpellingAdvMs;
    if (c.perceptSpellingAdvFile)
        s.perceptSpellingAdvFile = c.perceptSpellingAdvFile;
    // Erasing the file therefore needs its own flag; it is applied after the new value and wins if
    // both are given.
    if (c.clearPerceptSpellingAdvFile)
        s.perceptSpellingAdvFile.reset();
    if (c.submitted)
        s.submitted = *c.submitted;
    return s;
}

PlayProgressController::PlayProgressController()
    : state_(PlayProgressState::initial(newLessonSessionId())) {}

void PlayProgressController::replace(PlayProgressState next) {
    // The state is in place before the signal goes out, so a connected slot reads the new one. The
    // signal is sent even when nothing differs.
    state_ = std::move(next);
    Q_EMIT changed();
}

void PlayProgressController::reset() {
    // A reset also changes the session id, so the next run does not continue the old session.
    replace(PlayProgressState::initial(newLessonSessionId()));
}

void PlayProgressController::hydrateFromPrefs(const Json& object) {
    replace(PlayProgressState::fromJson(object, newLessonSessionId()));
}

void PlayProgressController::setSessionId(const QString& id) {
    // An empty id is ignored, keeping the current session.
    if (id.isEmpty())
        return;
    replace(state_.copyWith({.sessionId = id}));
}

void PlayProgressController::markDone(int index) {
    // An index outside the slots is ignored without a signal.
    if (index < 0 || index >= state_.done.size())
        return;
    QList<bool> done = state_.done;
    done[index] = true;
    replace(state_.copyWith({.done = done}));
}

void PlayProgressController::setXpEarned(qint64 xp) {
    replace(state_.copyWith({.lastXpEarned = xp}));
}

void PlayProgressController::setQuestsCompletedToday(qint64 count) {
    replace(state_.copyWith({.questsCompletedToday = count}));
}

void PlayProgressController::setPracticeSpellingMs(qint64 ms) {
    replace(state_.copyWith({.practiceSpellingMs = ms}));
}

void PlayProgressController::setPerceptSpellingAdvLaunchSettings(const QString& file, qint64 ms) {
    const QString trimmed = file.trimmed();
    // The speed is set in both cases. A blank file name removes the earlier choice, which keeps
    // the field free of empty text.
    PlayProgressState::Changes c{.perceptSpellingAdvMs = ms};
    if (trimmed.isEmpty())
        c.clearPerceptSpellingAdvFile = true;
    else
        c.perceptSpellingAdvFile = file;
    replace(state_.copyWith(c));
}

void PlayProgressController::markSubmitted() {
    replace(state_.copyWith({.submitted = true}));
}

std::shared_ptr<PlayProgressController> PlayProgressRegistry::controllerFor(const QString& scope) {
    // Indexing inserts a null pointer for a new scope, filled at once below; later calls for that
    // scope share the same controller.
    auto& slot = controllers_[scope];
    if (!slot)
        slot = std::make_shared<PlayProgressController>();
    return slot;
}

QString playProgressKey(const QString& scope) {
    // Scope "ana" gives "play_progress_ana"; scope "unknown" gives the legacy key itself, a case
    // load has to leave alone.
    return QStringLiteral("play_progress_") + scope;
}

namespace PlayProgressStore {

QCoro::Task<void> save(std::shared_ptr<Preferences> prefs, QString key,
                       std::shared_ptr<PlayProgressController> controller) {
    try {
        const QString sessionId = controller->state().sessionId;
        // The text is made before the wait, so changes during the write are not part of it and
        // need another save.
        const QString text = QString::fromUtf8(json::dump(controller->state().toJson()));
        auto write = prefs->setString(key, text);
        // A refused write comes back as false, not as an exception; throwing here sends both kinds
        // of failure to the same log line.
        const bool written = co_await std::move(write);
        if (!written)
            throw std::runtime_error("the preferences store refused the write");
        debugLog(QStringLiteral("Play progress saved for ") + key + QStringLiteral(" (session ") +
                 sessionId + u')');
    } catch (...) {
        debugLog(QStringLiteral("_saveProgress failed: ") + logErrorText(std::current_exception()));
    }
}

QCoro::Task<void> clear(std::shared_ptr<Preferences> prefs, QString key,
                        std::shared_ptr<PlayProgressController> controller) {
    try {
        auto removeCurrent = prefs->remove(key);
        const bool removed = co_await std::move(removeCurrent);
        // The legacy record goes too, or a later load with a bare-slug scope could bring it back.
        auto removeLegacy = prefs->remove(QString::fromLatin1(kLegacyPlayProgressKey));
        const bool legacyRemoved = co_await std::move(removeLegacy);
        // Comes before the check, so a removal answered with false still resets the memory.
        controller->reset();
        if (!removed || !legacyRemoved)
            throw std::runtime_error("the preferences store refused the removal");
        debugLog(QStringLiteral("Play progress cleared for ") + key);
    } catch (...) {
        debugLog(QStringLiteral("_clearProgress failed: ") +
                 logErrorText(std::current_exception()));
    }
}

QCoro::Task<bool> load(std::shared_ptr<Preferences> prefs, QString slug, QString scope,
                       std::shared_ptr<PlayProgressController> controller) {
    bool hydrated = false;
    try {
        const QString key = playProgressKey(scope);
        const QString legacy = QString::fromLatin1(kLegacyPlayProgressKey);
        // Migration is for a scope that is just the slug. "unknown" is excluded because its key
        // equals the legacy one, and the removal below would delete the live record.
        if (slug != u"unknown" && scope == slug && prefs->containsKey(legacy)) {
            // A record already under the new key wins; the legacy one is then dropped without
            // being copied.
            if (!prefs->containsKey(key)) {
                auto copy = prefs->setString(key, prefs->getString(legacy).value_or(QString()));
                co_await std::move(copy);
            }
            auto drop = prefs->remove(legacy);
            co_await std::move(drop);
        }
        const auto text = prefs->getString(key);
        if (text) {
            const auto decoded = json::parse(text->toUtf8());
            if (decoded && decoded->is_object()) {
                controller->hydrateFromPrefs(*decoded);
                hydrated = true;
                // Writes the cleaned record back. If it had no session id, this stores the newly
                // made one, so the next load resumes the same session. A failed save is logged
                // inside and the answer stays true.
                auto again = save(prefs, key, controller);
                co_await std::move(again);
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("_loadProgress failed: ") + logErrorText(std::current_exception()));
    }
    co_return hydrated;
}

} // namespace PlayProgressStore
} // namespace tessaly::play
