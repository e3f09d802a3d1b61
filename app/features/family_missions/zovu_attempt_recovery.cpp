/*
 * Remembers which reward round was started for which family mission, so that the round can be
 * found again in the reward journal. Preferences hold a short list per owner and player; progress
 * itself is read from the journal each time. Public calls pass their work to one serial queue,
 * where it fixes the session revision, asks for the owner and asks again after the waits that
 * matter. A round must be in the journal before it can be bound. Once the session scope changes,
 * the object refuses all further work and erases the keys it has touched.
 */
#include "app/features/family_missions/zovu_attempt_recovery.h"

#include "app/api/session_links.h"
#include "app/auth/token_store.h"
#include "app/core/detach.h"
#include "app/core/preferences.h"
#include "app/core/serial_work.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rounds/issued_reward_session.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/services/scope_changes.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDateTime>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVariant>

namespace tessaly::family {

// Shared by the public object, the scope listener and work under way. Each coroutine takes its own
// pointer to it, so the state outlives the public object while something still waits.
struct ZovuAttemptRecovery::State {
    Sources sources;
    // Store updates here are read, change, write with waits between them; running two at once
    // could lose one of the changes.
    async::SerialWork serial;
    QStringList touched; // in the order first touched
    // Set by the scope listener and not cleared again, so a new recovery object is needed after a
    // scope change.
    bool invalidated = false;
    bool disposed = false;
    QMetaObject::Connection listening;

    void touch(const QString& key) {
        // A key is listed once however often it is used, and the list stays as short as the number
        // of players seen.
        if (!touched.contains(key))
            touched.append(key);
    }
};

namespace {

using State = ZovuAttemptRecovery::State;
using StatePtr = std::shared_ptr<State>;
using Attempts = QList<ZovuRecoveredAttempt>;

// Games whose rounds are recorded with the source "mission". Bound rounds, listed rounds and
// activity keys are all checked against this set, so a game left out can be neither bound nor
// found.
const QSet<QString>& missionGames() {
    static const QSet<QString> games{
        QStringLiteral("word_rocket"),      QStringLiteral("story_detective"),
        QStringLiteral("space_radar"),      QStringLiteral("meteor_maths"),
        QStringLiteral("mission_supplies"), QStringLiteral("alien_riddles"),
        QStringLiteral("colour_clash"),     QStringLiteral("cargo_recall"),
        QStringLiteral("space_scan")};
    return games;
}

// Rounds of this game sit in the word journal and carry the source "word". It must stay out of the
// mission set, as the source decides which journal is read.
const QString kWordGame = QStringLiteral("quandra");

bool attemptIdValid(const QString& value) {
    // Allows 1 to 100 ASCII letters, digits, underscores and hyphens; an empty id, or one with a
    // space or a slash, is refused.
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9_-]{1,100}$"));
    return rule.match(value).hasMatch();
}

bool attemptIdValid(const Json& value) {
    return value.is_string() && attemptIdValid(json::toQString(value));
}

// The hash covers the dumped text, so the order and the types of the elements count: [1,"a"] and
// ["a",1] give different digests. The result is 64 hex digits.
QString attemptDigest(const Json& list) {
    return QString::fromLatin1(
        QCryptographicHash::hash(json::dump(list), QCryptographicHash::Sha256).toHex());
}

// Anything but text reads as an empty string. Where empty and absent must differ, the caller also
// tests is_string().
QString attemptText(const Json& object, const char* key) {
    const Json& v = json::member(object, key);
    return v.is_string() ? json::toQString(v) : QString();
}

// The revision shows a change since the work began; the invalidated flag also covers a change that
// came before the work read its revision.
bool attemptActive(const State& s, int revision) {
    if (s.disposed || s.invalidated)
        return false;
    return sessionScopeStillHolds(revision, currentSessionScopeState());
}

// Active, the owner source still names the same owner, and still active after asking.
QCoro::Task<bool> attemptSameOwner(StatePtr s, QString ownerKey, int revision) {
    // Checked first so that the owner source is not asked for work that has already ended.
    if (!attemptActive(*s, revision))
        co_return false;
    auto asking = s->sources.owner();
    const std::optional<ZovuAttemptOwner> now = co_await std::move(asking);
    // The activity test is repeated because the scope may move, or the object be disposed, while
    // the owner is being read.
    const bool same = now && now->key() == ownerKey && attemptActive(*s, revision);
    co_return same;
}

// The valid records of a stored value; none at all for anything but an array of at most 64.
QList<Json> attemptRecords(const State& s, const std::optional<QString>& text) {
    QList<Json> out;
    if (!text)
        return out;
    const std::optional<Json> stored = json::parse(text->toUtf8());
    // A list over the limit is dropped whole instead of cut, and unreadable text counts as an
    // empty list.
    if (!stored || !stored->is_array() ||
        stored->size() > std::size_t(ZovuAttemptRecovery::kMaxRecords))
        return out;
    // Read once, so that all records of one list are judged against the same moment.
    const qint64 now = s.sources.nowMs();
    for (const Json& r : *stored) {
        if (!r.is_object())
            continue;
        const Json& learner = json::member(r, "learnerId");
        const std::optional<qint64> occurrence =
            zovu_wire::wholeNumber(json::member(r, "occurrence"));
        const QString source = attemptText(r, "source");
        // A record exactly kLifeMs old is still read; one millisecond more and it is dropped. A
        // record stamped with the present millisecond counts too.
        const std::optional<qint64> at = zovu_wire::wholeNumber(json::member(r, "recordedAtMs"));
        if (!attemptIdValid(json::member(r, "missionId")) ||
            !attemptIdValid(json::member(r, "sessionId")))
            continue;
        if (!learner.is_string() || json::toQString(learner).isEmpty() ||
            json::toQString(learner).size() > 200)
            continue;
        // Occurrence 0 is valid; a negative, missing or fractional one is not.
        if (!occurrence || *occurrence < 0)
            continue;
        if (source != u"mission" && source != u"word")
            continue;
        // Only the type matters here. A digest that matches no activity does no harm, as
        // readAttempts() compares it and listAttempts() does not use it.
        if (!json::member(r, "activity").is_string())
            continue;
        // A time ahead of the clock (set back since) or older than 30 days is no longer read.
        if (!at || *at > now || now - *at > ZovuAttemptRecovery::kLifeMs)
            continue;
        out.append(r);
    }
    return out;
}

std::optional<QString> storedText(const State& s, const QString& key) {
    return s.sources.preferences->getString(key);
}

Json recordArray(const QList<Json>& records) {
    // Starts as an array, so that an empty list is written as [] and not as null.
    Json array = Json::array();
    for (const Json& r : records)
        array.push_back(r);
    return array;
}

// The ids come from the preference record and the progress from the journal row, so a listing
// shows the journal's present state and not that of the time of binding.
ZovuRecoveredAttempt attemptOf(const Json& record, const ZovuJournalRow& row) {
    ZovuRecoveredAttempt a;
    a.missionId = attemptText(record, "missionId");
    a.sessionId = attemptText(record, "sessionId");
    a.learnerId = attemptText(record, "learnerId");
    a.occurrence = zovu_wire::wholeNumber(json::member(record, "occurrence")).value_or(0);
    a.complete = row.complete;
    a.settled = row.settled;
    return a;
}

// The journalled session as an object, or none.
std::optional<Json> rowSession(const ZovuJournalRow& row) {
    std::optional<Json> session = json::parse(row.session.toUtf8());
    // Requiring the selection object here lets callers index "selection" on a constant session,
    // where a missing key would be undefined behaviour.
    if (!session || !session->is_object() || !json::member(*session, "selection").is_object())
        return std::nullopt;
    return session;
}

// Compares the journalled round with the activity it is claimed for. Both callers have already
// formed an activityKey(), so the kind, the game and the ranges of a practice activity are known
// to be valid by now.
bool sessionFits(const ZovuActivity& activity, const ZovuJournalRow& row,
                 const ZovuAttemptOwner& owner, const QString& sessionId, bool isMission) {
    const std::optional<Json> session = rowSession(row);
    if (!session)
        return false;
    const Json& selection = (*session)["selection"];
    // attemptText() gives an empty string for a missing scope, so the type is tested as well;
    // otherwise an absent scope would equal an empty one.
    if (attemptText(*session, "ownerScope") != owner.scopeKey ||
        !json::member(*session, "ownerScope").is_string() ||
        !json::member(*session, "sessionId").is_string() ||
        attemptText(*session, "sessionId") != sessionId)
        return false;
    const std::optional<qint64> issued =
        zovu_wire::wholeNumber(json::member(*session, "issuedAtMs"));
    const std::optional<qint64> expires =
        zovu_wire::wholeNumber(json::member(*session, "expiresAtMs"));
    // Only the order of the two times is checked, not the clock, so a round whose time has run out
    // can still be recovered.
    if (!issued || !expires || *expires <= *issued)
        return false;
    const Json& game = json::member(selection, "game");
    // A plain arcade activity names no game, so a round of any mission game fits and its language
    // and band are not compared. A word round does not fit.
    if (activity.kind == u"arcade")
        return isMission && game.is_string() && missionGames().contains(json::toQString(game));
    const Json& wanted = zovuActivityJson(activity);
    const Json& language = json::member(selection, "language");
    const Json& band = json::member(selection, "band");
    if (!game.is_string() || game != json::member(wanted, "game") || !language.is_string() ||
        language != json::member(wanted, "language") || !band.is_number() ||
        band != json::member(wanted, "band"))
        return false;
    // The journal that was read must be the right one for the game: "quandra" passes only with
    // isMission false, "space_scan" only with true.
    return isMission == (json::toQString(game) != kWordGame);
}

// Whether a listed record's round still belongs to the owner and to its journal's games.
bool listedFits(const Json& record, const ZovuJournalRow& row, const ZovuAttemptOwner& owner) {
    const std::optional<Json> session = rowSession(row);
    if (!session)
        return false;
    if (!json::member(*session, "sessionId").is_string() ||
        attemptText(*session, "sessionId") != attemptText(record, "sessionId") ||
        !json::member(*session, "ownerScope").is_string() ||
        attemptText(*session, "ownerScope") != owner.scopeKey)
        return false;
    // A listing has no activity to compare with, so here only the game must suit the recorded
    // source; band, language and times are not looked at.
    const Json& game = json::member((*session)["selection"], "game");
    if (!game.is_string())
        return false;
    const QString g = json::toQString(game);
    return attemptText(record, "source") == u"mission" ? missionGames().contains(g)
                                                       : g == kWordGame;
}

// Being noreturn matters: bindAttempt() goes straight on to use the owner and the row that the
// failed test found missing.
[[noreturn]] void failAttempt(const QString& message) {
    throw ZovuAttemptError(message);
}

// Goes through all keys with the prefix, those of other owners and players included. Keys of
// earlier sessions are no longer looked up, so this is where their expired records go.
QCoro::Task<void> pruneAttemptStore(StatePtr s) {
    Preferences& prefs = *s->sources.preferences;
    for (const QString& key : prefs.keys()) {
        if (!key.startsWith(ZovuAttemptRecovery::kKeyPrefix))
            continue;
        const std::optional<QString> text = storedText(*s, key);
        const QList<Json> valid = attemptRecords(*s, text);
        // Covers expired lists as well as text that cannot be parsed or is over the limit: the key
        // goes altogether.
        if (valid.isEmpty()) {
            auto removing = prefs.remove(key);
            co_await std::move(removing);
            continue;
        }
        const QString encoded = QString::fromUtf8(json::dump(recordArray(valid)));
        // An unchanged list is not written again. Text that differs only in formatting is
        // rewritten in the dumped form.
        if (encoded != text) {
            auto writing = prefs.setString(key, encoded);
            co_await std::move(writing);
        }
    }
}

// Holds copies of all that the work needs, since the caller's session is only a reference and may
// be gone by the time the work runs.
struct BindRequest {
    ZovuActivity activity;
    QString learnerId;
    QString missionId;
    qint64 occurrence = 0;
    QString playerId;
    QString sessionId;
    QString sessionOwner;
    Json session;
};

// Throws ZovuAttemptError on each refusal, while the reading calls return an empty list. The
// record is written last, after the round has been matched with its journal row.
QCoro::Task<void> bindAttempt(StatePtr s, BindRequest r) {
    const int revision = SessionScopeChanges::revision();
    if (!attemptActive(*s, revision))
        failAttempt(ZovuAttemptRecovery::kReopen);
    auto asking = s->sources.owner();
    const std::optional<ZovuAttemptOwner> owner = co_await std::move(asking);
    const std::optional<QString> activity = ZovuAttemptRecovery::activityKey(r.activity);
    // The session must belong to the owner signed in now; a round issued under another scope is
    // refused before the journal is read.
    if (!owner || !activity || !attemptIdValid(r.missionId) || !attemptIdValid(r.sessionId) ||
        r.playerId.isEmpty() || r.learnerId.isEmpty() || r.learnerId.size() > 200 ||
        r.occurrence < 0 || r.sessionOwner != owner->scopeKey)
        failAttempt(ZovuAttemptRecovery::kNotSaved);
    const QString ownerKey = owner->key();
    auto checking = attemptSameOwner(s, ownerKey, revision);
    const bool sameBeforeRead = co_await std::move(checking);
    if (!sameBeforeRead)
        failAttempt(ZovuAttemptRecovery::kNotSaved);

    const Json& game = json::member(json::member(r.session, "selection"), "game");
    // A missing or non-text game counts as a mission here. It is refused further on, because the
    // journalled session must have a text game and equal this one.
    const bool isMission = !(game.is_string() && json::toQString(game) == kWordGame);
    auto reading = s->sources.journal(owner->scopeKey, r.learnerId, r.sessionId, isMission);
    const std::optional<ZovuJournalRow> row = co_await std::move(reading);
    // No row means the round was not journalled, and an attempt that could not be read back is not
    // recorded.
    if (!row || !sessionFits(r.activity, *row, *owner, r.sessionId, isMission))
        failAttempt(ZovuAttemptRecovery::kNotSaved);
    auto checkingRead = attemptSameOwner(s, ownerKey, revision);
    const bool sameAfterRead = co_await std::move(checkingRead);
    // Member by member and in order: formatting differences alone do not count.
    const std::optional<Json> journalled = json::parse(row->session.toUtf8());
    if (!sameAfterRead || !journalled || json::dump(*journalled) != json::dump(r.session))
        failAttempt(ZovuAttemptRecovery::kNotSaved);

    const QString key = ZovuAttemptRecovery::keyFor(*owner, r.playerId);
    auto checkingKey = attemptSameOwner(s, ownerKey, revision);
    const bool sameForKey = co_await std::move(checkingKey);
    if (!sameForKey)
        failAttempt(ZovuAttemptRecovery::kAccountChanged);
    // Must come before the write: if the scope changes during it, the erase that follows finds
    // this key in the list.
    s->touch(key);
    auto pruning = pruneAttemptStore(s);
    co_await std::move(pruning);
    auto checkingPrune = attemptSameOwner(s, ownerKey, revision);
    const bool sameAfterPrune = co_await std::move(checkingPrune);
    if (!sameAfterPrune)
        failAttempt(ZovuAttemptRecovery::kAccountChanged);

    // Read again after pruning, and with no wait before the write is started, so the list is not
    // out of date when it is changed.
    QList<Json> records = attemptRecords(*s, storedText(*s, key));
    // Binding the same round twice replaces its record, which moves to the front with a new time.
    // Another session of the same mission and occurrence stays as a record of its own.
    records.removeIf([&](const Json& e) {
        return attemptText(e, "missionId") == r.missionId &&
               attemptText(e, "learnerId") == r.learnerId &&
               zovu_wire::wholeNumber(json::member(e, "occurrence")) == r.occurrence &&
               attemptText(e, "sessionId") == r.sessionId;
    });
    // These members must satisfy the tests in attemptRecords(); a record that fails one would
    // disappear at the next read.
    Json record = Json::object();
    record["missionId"] = json::str(r.missionId);
    record["learnerId"] = json::str(r.learnerId);
    record["occurrence"] = r.occurrence;
    record["sessionId"] = json::str(r.sessionId);
    record["source"] = isMission ? "mission" : "word";
    record["activity"] = json::str(*activity);
    record["recordedAtMs"] = s->sources.nowMs();
    // Newest first, so the limit drops the oldest: with 64 records stored, the new one makes 65
    // and the last is removed.
    records.prepend(record);
    while (records.size() > ZovuAttemptRecovery::kMaxRecords)
        records.removeLast();
    auto writing =
        s->sources.preferences->setString(key, QString::fromUtf8(json::dump(recordArray(records))));
    const bool written = co_await std::move(writing);
    auto checkingWrite = attemptSameOwner(s, ownerKey, revision);
    const bool sameAfterWrite = co_await std::move(checkingWrite);
    // Looked at before the result of the write. If the owner changed meanwhile, the player's whole
    // key is removed, since its list belongs to the session that has ended.
    if (!sameAfterWrite) {
        auto removing = s->sources.preferences->remove(key);
        co_await std::move(removing);
        failAttempt(ZovuAttemptRecovery::kAccountChanged);
    }
    if (!written)
        failAttempt(ZovuAttemptRecovery::kWriteFailed);
}

// The owner and the player's key, checked before and after forming it; none when inactive.
struct OwnedKey {
    ZovuAttemptOwner owner;
    QString key;
};

QCoro::Task<std::optional<OwnedKey>> attemptOwnedKey(StatePtr s, QString playerId, int revision) {
    // No key means nothing to do: the listing and reading callers return an empty list, forgetting
    // and clearing just end.
    if (!attemptActive(*s, revision))
        co_return std::nullopt;
    auto asking = s->sources.owner();
    const std::optional<ZovuAttemptOwner> owner = co_await std::move(asking);
    if (!owner)
        co_return std::nullopt;
    auto before = attemptSameOwner(s, owner->key(), revision);
    const bool sameBefore = co_await std::move(before);
    if (!sameBefore)
        co_return std::nullopt;
    OwnedKey found{*owner, ZovuAttemptRecovery::keyFor(*owner, playerId)};
    auto after = attemptSameOwner(s, owner->key(), revision);
    const bool sameAfter = co_await std::move(after);
    if (!sameAfter)
        co_return std::nullopt;
    co_return found;
}

// Returns the attempts in stored order, newest first. A record whose round is missing or does not
// fit is skipped but stays stored.
QCoro::Task<Attempts> listAttempts(StatePtr s, QString playerId) {
    const int revision = SessionScopeChanges::revision();
    auto keying = attemptOwnedKey(s, playerId, revision);
    const std::optional<OwnedKey> at = co_await std::move(keying);
    if (!at)
        co_return Attempts{};
    // Reading touches the key too, so a list written in an earlier run of the app is also erased
    // when the scope changes.
    s->touch(at->key);
    const QList<Json> records = attemptRecords(*s, storedText(*s, at->key));
    const QString ownerKey = at->owner.key();
    Attempts out;
    for (const Json& record : records) {
        auto reading = s->sources.journal(at->owner.scopeKey, attemptText(record, "learnerId"),
                                          attemptText(record, "sessionId"),
                                          attemptText(record, "source") == u"mission");
        const std::optional<ZovuJournalRow> row = co_await std::move(reading);
        auto checking = attemptSameOwner(s, ownerKey, revision);
        const bool same = co_await std::move(checking);
        // What was gathered so far is dropped as well, so that no part of one owner's list is
        // returned after a change.
        if (!same)
            co_return Attempts{};
        if (row && listedFits(record, *row, at->owner))
            out.append(attemptOf(record, *row));
    }
    co_return out;
}

struct ReadRequest {
    ZovuActivity activity;
    QString learnerId;
    QString missionId;
    qint64 occurrence = 0;
    QString playerId;
};

// Narrower than the listing: the record must name the same mission, learner, occurrence and
// activity, and its round must fit that activity.
QCoro::Task<Attempts> readAttempts(StatePtr s, ReadRequest r) {
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> activity = ZovuAttemptRecovery::activityKey(r.activity);
    if (!activity)
        co_return Attempts{};
    auto keying = attemptOwnedKey(s, r.playerId, revision);
    const std::optional<OwnedKey> at = co_await std::move(keying);
    if (!at)
        co_return Attempts{};
    s->touch(at->key);
    const QList<Json> records = attemptRecords(*s, storedText(*s, at->key));
    const QString ownerKey = at->owner.key();
    Attempts out;
    for (const Json& record : records) {
        // Filtering on the record first avoids a journal read for attempts of other missions. The
        // digest is compared too, so an attempt made for band 2 is not returned once the mission
        // asks for band 3.
        if (attemptText(record, "missionId") != r.missionId ||
            attemptText(record, "learnerId") != r.learnerId ||
            zovu_wire::wholeNumber(json::member(record, "occurrence")) != r.occurrence ||
            attemptText(record, "activity") != *activity)
            continue;
        const QString sessionId = attemptText(record, "sessionId");
        const bool isMission = attemptText(record, "source") == u"mission";
        auto reading = s->sources.journal(at->owner.scopeKey, r.learnerId, sessionId, isMission);
        const std::optional<ZovuJournalRow> row = co_await std::move(reading);
        auto checking = attemptSameOwner(s, ownerKey, revision);
        const bool same = co_await std::move(checking);
        if (!same)
            co_return Attempts{};
        if (row && sessionFits(r.activity, *row, at->owner, sessionId, isMission))
            out.append(attemptOf(record, *row));
    }
    co_return out;
}

QCoro::Task<void> forgetAttempts(StatePtr s, QString learnerId, QString missionId,
                                 qint64 occurrence, QString playerId) {
    const int revision = SessionScopeChanges::revision();
    auto keying = attemptOwnedKey(s, playerId, revision);
    const std::optional<OwnedKey> at = co_await std::move(keying);
    if (!at)
        co_return;
    QList<Json> records = attemptRecords(*s, storedText(*s, at->key));
    // Neither session nor activity is compared, so all rounds of this occurrence go together while
    // other occurrences of the mission stay.
    records.removeIf([&](const Json& e) {
        return attemptText(e, "missionId") == missionId &&
               attemptText(e, "learnerId") == learnerId &&
               zovu_wire::wholeNumber(json::member(e, "occurrence")) == occurrence;
    });
    // An empty list takes its key with it instead of leaving [] behind.
    if (records.isEmpty()) {
        auto removing = s->sources.preferences->remove(at->key);
        co_await std::move(removing);
        co_return;
    }
    auto writing = s->sources.preferences->setString(
        at->key, QString::fromUtf8(json::dump(recordArray(records))));
    co_await std::move(writing);
}

// Clears the player's list for the present owner and session only; lists under other owners have
// other keys and stay.
QCoro::Task<void> clearAttempts(StatePtr s, QString playerId) {
    const int revision = SessionScopeChanges::revision();
    auto keying = attemptOwnedKey(s, playerId, revision);
    const std::optional<OwnedKey> at = co_await std::move(keying);
    if (!at)
        co_return;
    auto removing = s->sources.preferences->remove(at->key);
    co_await std::move(removing);
}

// Does not ask attemptActive(), which already answers no at this point because the listener sets
// the invalidated flag first.
QCoro::Task<void> eraseTouched(StatePtr s) {
    // Emptied before the wait, so a second scope change finds no keys and ends at once.
    const QStringList keys = std::exchange(s->touched, {});
    if (keys.isEmpty())
        co_return;
    try {
        auto removing = s->sources.preferences->removeKeys(keys);
        co_await std::move(removing);
    } catch (...) {
        // A key left behind expires on its own.
    }
}

// Reads the claims from the middle one of a token's three parts; any failure gives none, which
// lets ownerOfTokens() try the next token.
std::optional<Json> tokenClaims(const std::optional<QString>& token) {
    if (!token)
        return std::nullopt;
    const QStringList parts = token->split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray payload = parts.at(1).toLatin1();
    // Base64 text without padding cannot leave a remainder of 1, so such a length is refused
    // instead of padded.
    if (parts.at(1).size() != payload.size() || payload.size() % 4 == 1)
        return std::nullopt;
    // Restores the padding that tokens leave out: 6 characters get two "=", 7 get one, 8 none.
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !QByteArrayView(*decoded).isValidUtf8())
        return std::nullopt;
    std::optional<Json> claims = json::parse(*decoded);
    if (!claims || !claims->is_object())
        return std::nullopt;
    return claims;
}

bool nonEmptyText(const Json& v) {
    // The type test must come first, as get_ref() fails on a value that is not a string.
    return v.is_string() && !v.get_ref<const std::string&>().empty();
}

} // namespace

// A JSON list keeps the two parts apart: "a" with "bc" and "ab" with "c" would be the same text if
// simply joined.
QString ZovuAttemptOwner::key() const {
    Json list = Json::array();
    list.push_back(json::toStd(scopeKey));
    list.push_back(json::toStd(sessionId));
    return QString::fromUtf8(json::dump(list));
}

ZovuAttemptRecovery::ZovuAttemptRecovery(Sources sources) : state_(std::make_shared<State>()) {
    // Checked before the listener is connected, so a failed construction leaves no connection
    // behind.
    if (!sources.owner || !sources.preferences || !sources.journal || !sources.nowMs)
        throw api::MissingLinksError(QStringLiteral(
            "The mission attempt journal needs its owner, store, journal and clock."));
    state_->sources = std::move(sources);
    // Weak, so that the connection does not keep the state alive.
    std::weak_ptr<State> weak = state_;
    state_->listening = QObject::connect(
        &SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, [weak](int) {
            const StatePtr s = weak.lock();
            if (!s || s->disposed)
                return;
            s->invalidated = true;
            // Goes through the same queue, so it comes after work already under way, which may
            // still write a key it has touched. The captured pointer keeps the state until the
            // erase is done.
            auto erasing = s->serial.run([s] { return eraseTouched(s); });
            async::detach(QStringLiteral("zovu-attempts.erase"), std::move(erasing));
        });
}

ZovuAttemptRecovery::~ZovuAttemptRecovery() {
    dispose();
}

// May be called repeatedly, and the destructor calls it as well. Stored attempts stay; work under
// way ends at its next activity check.
void ZovuAttemptRecovery::dispose() {
    state_->disposed = true;
    QObject::disconnect(state_->listening);
}

QCoro::Task<void> ZovuAttemptRecovery::bind(ZovuActivity activity, QString learnerId,
                                            QString missionId, qint64 occurrence, QString playerId,
                                            const gamification::IssuedRewardSession& session) {
    BindRequest r;
    r.activity = std::move(activity);
    r.learnerId = std::move(learnerId);
    r.missionId = std::move(missionId);
    r.occurrence = occurrence;
    r.playerId = std::move(playerId);
    r.sessionId = session.id();
    r.sessionOwner = session.ownerScope();
    r.session = session.toJson();
    StatePtr s = state_;
    // The lambda is no coroutine itself: it passes copies into bindAttempt(), whose frame then
    // owns them, so nothing depends on how long the lambda lives.
    return s->serial.run([s, r = std::move(r)] { return bindAttempt(s, r); });
}

QCoro::Task<QList<ZovuRecoveredAttempt>>
ZovuAttemptRecovery::read(ZovuActivity activity, QString learnerId, QString missionId,
                          qint64 occurrence, QString playerId) {
    ReadRequest r;
    r.activity = std::move(activity);
    r.learnerId = std::move(learnerId);
    r.missionId = std::move(missionId);
    r.occurrence = occurrence;
    r.playerId = std::move(playerId);
    StatePtr s = state_;
    return s->serial.run([s, r = std::move(r)] { return readAttempts(s, r); });
}

QCoro::Task<QList<ZovuRecoveredAttempt>> ZovuAttemptRecovery::listForPlayer(QString playerId) {
    StatePtr s = state_;
    return s->serial.run([s, playerId = std::move(playerId)] { return listAttempts(s, playerId); });
}

QCoro::Task<void> ZovuAttemptRecovery::forget(QString learnerId, QString missionId,
                                              qint64 occurrence, QString playerId) {
    StatePtr s = state_;
    return s->serial.run([s, learnerId = std::move(learnerId), missionId = std::move(missionId),
                          occurrence, playerId = std::move(playerId)] {
        return forgetAttempts(s, learnerId, missionId, occurrence, playerId);
    });
}

QCoro::Task<void> ZovuAttemptRecovery::clearPlayer(QString playerId) {
    StatePtr s = state_;
    return s->serial.run(
        [s, playerId = std::move(playerId)] { return clearAttempts(s, playerId); });
}

std::optional<ZovuAttemptOwner>
ZovuAttemptRecovery::ownerOfTokens(const std::optional<QString>& mainToken,
                                   const std::optional<QString>& nodeToken) {
    // The main token comes first. The node token counts only when the main one is missing or
    // cannot be decoded.
    for (const std::optional<QString>* token : {&mainToken, &nodeToken}) {
        const std::optional<Json> claims = tokenClaims(*token);
        if (!claims)
            continue;
        // A decodable token decides: unusable claims give no owner.
        const Json& session = json::member(*claims, "sessionId");
        // A uid that is present decides even when unusable: with uid null and a valid sub there is
        // no owner.
        const Json& user =
            claims->contains("uid") ? (*claims)["uid"] : json::member(*claims, "sub");
        const Json& tenant = json::member(*claims, "tenantId");
        const Json& centre = json::member(*claims, "centreId");
        // The centre is optional, but a value of another type, such as a number, gives no owner
        // instead of being ignored.
        if (!attemptIdValid(session) || !nonEmptyText(user) || !nonEmptyText(tenant) ||
            !(centre.is_null() || centre.is_string()))
            return std::nullopt;
        ZovuAttemptOwner owner;
        owner.scopeKey = gamification::RewardAccountStore::scopeKeyFor(
            json::toQString(user), json::toQString(tenant),
            centre.is_string() ? std::optional<QString>(json::toQString(centre)) : std::nullopt);
        owner.sessionId = json::toQString(session);
        return owner;
    }
    return std::nullopt;
}

ZovuAttemptRecovery::OwnerSource ZovuAttemptRecovery::storedTokenOwner() {
    // Reads both tokens anew on each call, which is what lets attemptSameOwner() notice a changed
    // sign-in. With no captures, the coroutine does not depend on the lambda object.
    return []() -> QCoro::Task<std::optional<ZovuAttemptOwner>> {
        TokenStore store;
        auto readingMain = store.readStoredMainToken();
        const std::optional<QString> main = co_await std::move(readingMain);
        auto readingNode = store.readStoredNodeToken();
        const std::optional<QString> node = co_await std::move(readingNode);
        co_return ownerOfTokens(main, node);
    };
}

namespace {

gamification::WordRewardJournal::Kind zovuJournalKind(bool isMission) {
    gamification::WordRewardJournal::Kind kind;
    kind.missions = isMission;
    return kind;
}

// Kept for the reader's life: a journal makes sure of its tables once, and a listing asks for
// one row an attempt, so a journal made per row would open a write for each of them.
struct ZovuRewardJournals {
    explicit ZovuRewardJournals(db::DBHelper& database)
        : missions(database, zovuJournalKind(true)), words(database, zovuJournalKind(false)) {}
    gamification::WordRewardJournal missions;
    gamification::WordRewardJournal words;
};

// Takes the journals by shared pointer, so they last through the wait even if the reader is
// dropped.
QCoro::Task<std::optional<ZovuJournalRow>>
rewardJournalRow(std::shared_ptr<ZovuRewardJournals> journals, QString owner, QString learner,
                 QString sessionId, bool isMission) {
    gamification::WordRewardJournal& journal = isMission ? journals->missions : journals->words;
    auto reading = journal.row(owner, learner, sessionId);
    const std::optional<QVariantMap> row = co_await std::move(reading);
    if (!row)
        co_return std::nullopt;
    // Accepts the integer types an SQL column may arrive as; text, null or a floating-point value
    // gives none.
    const auto whole = [](const QVariant& v) -> std::optional<qint64> {
        const int type = v.typeId();
        if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong ||
            type == QMetaType::UInt)
            return v.toLongLong();
        return std::nullopt;
    };
    ZovuJournalRow out;
    out.session = row->value(QStringLiteral("session")).toString();
    // Complete only for exactly 1: none, 0 and 2 all read as not complete. An unreadable settled
    // value becomes 0.
    out.complete = whole(row->value(QStringLiteral("complete"))) == 1;
    out.settled = int(whole(row->value(QStringLiteral("settled"))).value_or(0));
    co_return out;
}

} // namespace

ZovuAttemptRecovery::JournalReader ZovuAttemptRecovery::rewardJournalOf(db::DBHelper& database) {
    auto journals = std::make_shared<ZovuRewardJournals>(database);
    // Copies of the returned reader share the one pair of journals through the captured pointer.
    return [journals](QString owner, QString learner, QString sessionId, bool isMission) {
        return rewardJournalRow(journals, std::move(owner), std::move(learner),
                                std::move(sessionId), isMission);
    };
}

std::function<qint64()> ZovuAttemptRecovery::systemClock() {
    // Wall-clock time, which can be set back; attemptRecords() therefore also refuses times ahead
    // of it.
    return [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// The owner's key includes the session id, so the same player has another key after a new sign-in.
// The shared prefix is what pruning recognises these entries by.
QString ZovuAttemptRecovery::keyFor(const ZovuAttemptOwner& owner, const QString& playerId) {
    Json list = Json::array();
    list.push_back(json::toStd(owner.key()));
    list.push_back(json::toStd(playerId));
    return kKeyPrefix + attemptDigest(list);
}

// Names an activity by a digest that is stored in each record. A change to the order or types of
// the list would leave stored records unmatched.
std::optional<QString> ZovuAttemptRecovery::activityKey(const ZovuActivity& activity) {
    Json list = Json::array();
    // All arcade activities share one digest, as no further detail of them is included.
    if (activity.kind == u"arcade") {
        list.push_back("arcade");
        return attemptDigest(list);
    }
    if (activity.kind != u"arcade_practice")
        return std::nullopt;
    // Only games whose rounds one of the two journals holds can have a key; for others bind()
    // refuses and read() finds nothing.
    const bool journalled =
        activity.game && (missionGames().contains(*activity.game) || *activity.game == kWordGame);
    if (!journalled || !activity.language ||
        (*activity.language != u"en" && *activity.language != u"af") || !activity.band ||
        *activity.band < 1 || *activity.band > 5 || !activity.minimumAccuracyPercent ||
        *activity.minimumAccuracyPercent < 0 || *activity.minimumAccuracyPercent > 100)
        return std::nullopt;
    // For example ["arcade_practice","quandra","en",2,60]. The accuracy matters here because
    // sessionFits() does not compare it: asking for 70 instead of 60 gives another digest, and
    // earlier attempts no longer match.
    list.push_back("arcade_practice");
    list.push_back(json::toStd(*activity.game));
    list.push_back(json::toStd(*activity.language));
    list.push_back(*activity.band);
    list.push_back(*activity.minimumAccuracyPercent);
    return attemptDigest(list);
}

} // namespace tessaly::family
