/*
 * Keeps one player's arcade journal as rows of a document table: a head, the records of rounds and
 * checks, their digests and a queue of learning observations. A save waits its turn in the
 * journal's queue, checks the owner, validates its input, reads the journal strictly, writes the
 * whole change in one transaction and then brings the parsed-row memory up to date. Reads stay out
 * of the queue, except for checkpoints, but first wait for what is queued. Checkpoints are
 * documents of their own that share the journal's queue. The store holds shared immutable state,
 * so an operation under way does not need the store object.
 */
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"

#include "app/core/canonical_json.h"
#include "app/core/log.h"
#include "app/core/next_turn.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/data/arcade_skills.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"
#include "app/features/gamification/arcade/platform/services/arcade_challenge_service.h"
#include "app/features/gamification/arcade/platform/services/arcade_document_table.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal.h"
#include "app/features/gamification/arcade/platform/services/arcade_parsed_rows.h"
#include "app/features/gamification/arcade/platform/services/skill_pack_progress_service.h"
#include "app/services/scope_changes.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <limits>

namespace tessaly::arcade {

// The one slug forPlayer accepts while no scope resolves; checkOwnerOf asks for the same slug
// before it lets a guest store go on.
const QString ArcadePlatformStore::kGuestSlug = QStringLiteral("arcade_guest");

// Filled in the constructor and read as const from then on. Coroutines and queued actions hold it
// by shared pointer, which also keeps the journals alive until they finish.
struct ArcadePlatformStore::State {
    std::shared_ptr<ArcadeJournals> journals;
    QString slug;
    // Either the resolved scope of the signed-in owner or "guest:" followed by the installation
    // id; the prefix is what tells the two apart later.
    QString scope;
    // Names the journal's document and its queue alike, so two stores made for the same owner and
    // slug wait for each other.
    QString key;
    // The session revision when the store was made. Once it moves, the store stays refused, even
    // if the same owner comes back; a new store has to be made.
    int revision = 0;
};

namespace journal_store {

using StateP = std::shared_ptr<const ArcadePlatformStore::State>;
using Queue = ArcadeJournals::Queue;
namespace member = journal_member;

constexpr const char* kInstallationKey = "arcade_platform_installation_v1";
// Bounds the records kept, not the rounds a player may save: past it the oldest record goes while
// its digest stays, so the round is still recognised when it comes again.
constexpr qsizetype kMaxSessions = 2000;
constexpr qsizetype kMaxResults = 1000;
// Digests are not dropped to make room, so this is the lifetime bound of each kind of record; a
// new round is refused once it is reached.
constexpr qint64 kMaxDigests = 10000;
// Unlike the digests, a full learning queue refuses nothing: queueLearning takes out the oldest
// observation for the new one.
constexpr qint64 kMaxWaitingLearning = 10000;
constexpr qsizetype kLearningBatch = 20;
// Counted in UTF-16 units of the decoded text, not in stored bytes: an accented letter of two
// UTF-8 bytes counts once.
constexpr qsizetype kCheckpointMax = 400000;
// 300 seconds in microseconds, so a round may claim to have ended up to five minutes after this
// device's clock.
constexpr qint64 kFutureAllowanceMicros = qint64(300) * 1000000;
// Four hours: 4 * 60 * 60 * 1000 milliseconds.
constexpr qint64 kMaxRoundMs = 14400000;
constexpr qint64 kMaxRoundAttempts = 10000;
// Shared by the XP of rounds and the bonus of the daily challenge.
constexpr qint64 kDayXpBudget = 500;
// Holds for the rounds of one game on one day; the challenge bonus does not count towards it.
constexpr qint64 kGameDayXpBudget = 120;
// Rows read again in one go are parsed here; more go to a thread of the pool.
constexpr qsizetype kParsedHere = 32;

const char* const kSaveFailed = "The Arcade result could not be saved on this device.";

// Throws the error type that readJournal catches to log the journal's key, so a refusal raised
// while reading rows ends up in the log with its reason.
[[noreturn]] void refuseOwner() {
    throw ArcadeFormatError(QStringLiteral("Invalid saved Arcade owner."));
}

// Caps the sum at kArcadeCounterMax. The addition comes first, so both operands must be small
// enough for it to fit in 64 bits; the counters passed in are capped themselves.
qint64 plus(qint64 a, qint64 b) {
    return std::min(a + b, kArcadeCounterMax);
}

// The journal counts in 64 bits while a snapshot shows an int; a larger count shows as the
// greatest int instead of wrapping round.
int shownCount(qint64 n) {
    return int(std::min<qint64>(n, std::numeric_limits<int>::max()));
}

// ---- the owner check ------------------------------------------------------------------------

// Nothing in the session moved since the store was made. The signed-out mark is the guest's
// steady state while nobody is signed in, so a guest store made then does not read it as a
// change; any later sign-in or sign-out moves the revision all the same.
bool steady(const ArcadePlatformStore::State& s) {
    const bool guest = s.scope.startsWith(QStringLiteral("guest:"));
    // A pending credential change or protected return counts as movement although the revision may
    // not have moved yet, so no operation starts halfway through a sign-in.
    return SessionScopeChanges::pendingCredentialChanges() == 0 &&
           (guest || !SessionScopeChanges::signedOut()) &&
           !SessionScopeChanges::protectedReturnPending() &&
           SessionScopeChanges::revision() == s.revision;
}

// Passes when the session still belongs to the store's owner and throws ArcadePlatformScopeChanged
// otherwise. Callers run it before they touch the table and, for reads, again before they hand the
// result out.
QCoro::Task<void> checkOwnerOf(StateP s) {
    if (!steady(*s))
        throw ArcadePlatformScopeChanged();
    auto resolving = s->journals->resolveScope();
    const std::optional<QString> current = co_await std::move(resolving);
    // The session may have moved while the scope was being resolved, and the answer would then
    // describe a moment that has passed.
    if (!steady(*s))
        throw ArcadePlatformScopeChanged();
    // With nobody signed in there is no scope to compare, so a guest store passes on its slug and
    // prefix. As soon as a scope resolves, the comparison below decides, and a guest scope does
    // not equal it.
    if (s->scope.startsWith(QStringLiteral("guest:")) &&
        s->slug == ArcadePlatformStore::kGuestSlug && !current)
        co_return;
    if (current && *current == s->scope)
        co_return;
    throw ArcadePlatformScopeChanged();
}

// ---- strict reading of rows -------------------------------------------------------------------

Json rowJson(const QByteArray& body) {
    // Text that does not parse and JSON that is not an object are refused alike, before a record's
    // own reader sees them.
    std::optional<Json> decoded = json::parse(body);
    if (!decoded || !decoded->is_object())
        refuseOwner();
    return std::move(*decoded);
}

// This reader and the two after it are handed to parsedMember as plain function pointers and may
// run on a pool thread, so they must depend on nothing but the bytes.
ArcadeGameSession sessionRow(const QByteArray& body) {
    return ArcadeGameSession::fromJson(rowJson(body));
}
QuickReadingCheckResult readingRow(const QByteArray& body) {
    return QuickReadingCheckResult::fromJson(rowJson(body));
}
ArcadeAssessmentResult checkRow(const QByteArray& body) {
    return ArcadeAssessmentResult::fromJson(rowJson(body));
}

QString memoKey(const QString& document, const QString& memberName) {
    // The control character keeps the two parts apart: "a" with "bc" and "ab" with "c" give
    // different keys.
    return document + QChar(0x1F) + memberName;
}

// What one run of parsing made. When error is set, values holds just the rows before the failing
// one and must not be matched to entries.
template <class T> struct ParsedBatch {
    QList<T> values;
    std::exception_ptr error;
};

template <class T>
ParsedBatch<T> parseBatch(const QList<QByteArray>& bodies, T (*parse)(const QByteArray&)) {
    // Hands a failure back as a value instead of throwing, so that the caller can look at the
    // slices in order and raise the first one in row order, whichever thread finished first.
    ParsedBatch<T> out;
    out.values.reserve(bodies.size());
    try {
        for (const QByteArray& body : bodies)
            out.values.append(parse(body));
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

// The member's rows as records, oldest first. Rows whose bytes the memory holds take what was
// read of them before; the rest are read strictly, on a thread of the pool when they are many.
template <class T>
QCoro::Task<QList<T>> parsedMember(QHash<QString, ArcadeParsedMember<T>>* memory, QString key,
                                   QList<ArcadeDocumentEntry> entries,
                                   T (*parse)(const QByteArray&)) {
    // A copy, cheap because Qt's containers share their data. Both passes over the entries must
    // see the same memory, and another read may replace the stored one while this coroutine is
    // suspended.
    const ArcadeParsedMember<T> known = memory->value(key);
    QList<QByteArray> fresh;
    for (const ArcadeDocumentEntry& e : entries) {
        const auto it = known.items.constFind(e.key);
        // A known key is not enough: the bytes must be equal too, so a row rewritten under the
        // same key is read again.
        if (it == known.items.constEnd() || it->body != e.body)
            fresh.append(e.body);
    }
    ParsedBatch<T> batch;
    // Few rows cost less to parse here than to hand over, which is the usual case after a save
    // that changed one row.
    if (fresh.size() <= kParsedHere) {
        batch = parseBatch<T>(fresh, parse);
    } else {
        // Slices on threads of the pool side by side; the first failing row, in order, decides.
        const qsizetype slices =
            std::clamp<qsizetype>(fresh.size() / kParsedHere, 1,
                                  std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
        // Rounded up so that the slices cover every row. With 100 rows and 8 threads there are 100
        // / 32 = 3 slices of (100 + 2) / 3 = 34, which gives 34, 34 and 32 rows.
        const qsizetype size = (fresh.size() + slices - 1) / slices;
        QList<QFuture<ParsedBatch<T>>> parsing;
        for (qsizetype from = 0; from < fresh.size(); from += size) {
            QList<QByteArray> slice = fresh.mid(from, size);
            // The slice is moved into the closure, so the thread works on data of its own and not
            // on this coroutine's frame.
            parsing.append(QtConcurrent::run(
                [slice = std::move(slice), parse]() { return parseBatch<T>(slice, parse); }));
        }
        for (const QFuture<ParsedBatch<T>>& part : parsing) {
            // Awaiting through a QFuture<void> waits for the end without fetching the result,
            // which stays in place for takeResult below. All slices are finished before the first
            // is taken.
            QFuture<void> finished(part);
            co_await finished;
        }
        batch.values.reserve(fresh.size());
        // Records are moved, not copied: at the bounds each copy is thousands of allocations.
        for (QFuture<ParsedBatch<T>>& part : parsing) {
            ParsedBatch<T> done = part.takeResult();
            // Slices are taken in row order, so the first error met here belongs to the earliest
            // failing row; the results after it are not needed.
            if (done.error) {
                batch.error = done.error;
                break;
            }
            batch.values.append(std::move(done.values));
        }
    }
    // Thrown before the memory is touched, so a failed read leaves what was remembered earlier as
    // it was.
    if (batch.error)
        std::rethrow_exception(batch.error);
    // Built anew from the present entries instead of being patched, so rows that have left the
    // table also leave the memory.
    ArcadeParsedMember<T> now;
    QList<T> values;
    values.reserve(entries.size());
    // Steps through the fresh values. It fits because this loop makes the same comparison, in the
    // same order, as the loop that collected them.
    qsizetype next = 0;
    for (const ArcadeDocumentEntry& e : entries) {
        const auto it = known.items.constFind(e.key);
        if (it != known.items.constEnd() && it->body == e.body) {
            values.append(it->value);
        } else {
            values.append(std::move(batch.values[next++]));
        }
        now.items.insert(e.key, {e.body, values.last()});
    }
    // Replaces the whole member. Should an overlapping read or save have remembered other rows,
    // the byte comparison of the next read sorts that out.
    memory->insert(key, std::move(now));
    co_return values;
}

// ---- the journal as one operation reads it ----------------------------------------------------

struct Loaded {
    // False until a stored head was found; a journal nobody has written to reads as an empty head
    // and empty lists.
    bool exists = false;
    ArcadeJournalHead head;
    QList<ArcadeGameSession> sessions;
    QList<QuickReadingCheckResult> readingChecks;
    QList<ArcadeAssessmentResult> checks;
    // The table's own answer, kept for the counts, probes and leading rows that the operations ask
    // for beside the records.
    ArcadeDocumentRead raw;
};

ArcadeJournalHead emptyHead() {
    return ArcadeJournalHead{};
}

// Checks that rows which parsed one by one also make up a journal of this player. A violation
// refuses the whole journal; nothing is trimmed or repaired.
void holdBounds(const Loaded& j, const QString& slug) {
    const auto count = [&j](const QString& m) { return j.raw.counts.value(m); };
    if (count(member::sessions) > kMaxSessions || count(member::sessionDigests) > kMaxDigests ||
        count(member::assessmentResults) > kMaxResults ||
        count(member::assessmentDigests) > kMaxDigests ||
        count(member::batteryResults) > kMaxResults || count(member::batteryDigests) > kMaxDigests)
        refuseOwner();
    // Each record needs its digest beside it: saveRound recognises a repeated id by the digest
    // alone, so a record without one could be saved a second time.
    for (const QString& records :
         {member::sessions, member::assessmentResults, member::batteryResults})
        if (j.raw.unpaired.value(records) != 0)
            refuseOwner();
    // The keys come in the order of the entries, and parsedMember returns one value per entry in
    // that same order, so index i means the same row in both lists.
    const auto keysOf = [&j](const QString& m) {
        QStringList keys;
        for (const ArcadeDocumentEntry& e : j.raw.members.value(m))
            keys.append(e.key);
        return keys;
    };
    const QStringList sessionKeys = keysOf(member::sessions);
    // A record must name this player and carry the id it is filed under; otherwise the row was
    // stored for someone else or under another id.
    for (qsizetype i = 0; i < j.sessions.size(); ++i)
        if (j.sessions[i].playerId != slug || j.sessions[i].sessionId != sessionKeys[i])
            refuseOwner();
    const QStringList readingKeys = keysOf(member::assessmentResults);
    for (qsizetype i = 0; i < j.readingChecks.size(); ++i)
        if (j.readingChecks[i].session.playerId != slug ||
            j.readingChecks[i].session.sessionId != readingKeys[i])
            refuseOwner();
    const QStringList checkKeys = keysOf(member::batteryResults);
    for (qsizetype i = 0; i < j.checks.size(); ++i)
        if (j.checks[i].playerId != slug || j.checks[i].resultId != checkKeys[i])
            refuseOwner();
}

// The whole journal (its lists of records, strictly) and what the caller asks beside it. A
// journal that cannot be read is logged once per run, naming its key and why.
QCoro::Task<Loaded> readJournal(StateP s, ArcadeDocumentQuery query = {}) {
    // Adds to the caller's query instead of replacing it, so one read answers the caller's probes
    // and the bounds from the same state of the table.
    query.members << member::sessions << member::assessmentResults << member::batteryResults;
    query.counted << member::sessions << member::sessionDigests << member::assessmentResults
                  << member::assessmentDigests << member::batteryResults << member::batteryDigests;
    query.paired.append({member::sessions, member::sessionDigests});
    query.paired.append({member::assessmentResults, member::assessmentDigests});
    query.paired.append({member::batteryResults, member::batteryDigests});
    auto reading = s->journals->documents().read(s->key, std::move(query));
    Loaded j;
    j.raw = co_await std::move(reading);
    // No head means that nothing was saved yet, which is an ordinary start and not an error; the
    // first write creates the document.
    if (!j.raw.head) {
        j.head = emptyHead();
        co_return j;
    }
    j.exists = true;
    ArcadeJournals::ParsedRows& memory = s->journals->parsedRows();
    try {
        // The head is read first, so a malformed one fails before time is spent on the rows.
        j.head = ArcadeJournalHead::read(*j.raw.head);
        // Each member's rows in a turn of their own: a frame of the GUI thread stays short.
        co_await async::NextTurn{};
        auto sessions =
            parsedMember<ArcadeGameSession>(&memory.sessions, memoKey(s->key, member::sessions),
                                            j.raw.members.value(member::sessions), &sessionRow);
        j.sessions = co_await std::move(sessions);
        co_await async::NextTurn{};
        auto readings = parsedMember<QuickReadingCheckResult>(
            &memory.readingChecks, memoKey(s->key, member::assessmentResults),
            j.raw.members.value(member::assessmentResults), &readingRow);
        j.readingChecks = co_await std::move(readings);
        co_await async::NextTurn{};
        auto checks = parsedMember<ArcadeAssessmentResult>(
            &memory.checks, memoKey(s->key, member::batteryResults),
            j.raw.members.value(member::batteryResults), &checkRow);
        j.checks = co_await std::move(checks);
        // Needs the three lists complete, as it compares them with their keys by index.
        holdBounds(j, s->slug);
    } catch (const ArcadeFormatError& e) {
        s->journals->logOnce(s->key, QStringLiteral("[arcade-journal] The journal ") + s->key +
                                         QStringLiteral(" cannot be read and is kept as it is: ") +
                                         e.message());
        // Passes the same error on. A save that gets it stops before it writes, which is how the
        // stored rows stay untouched.
        throw;
    }
    co_return j;
}

// The head supplies the stored totals; the daily challenge and the current streak are worked out
// for the given time, so the same journal can show other values tomorrow.
ArcadePlatformSnapshot snapshotOf(const ArcadeJournalHead& head,
                                  const QList<ArcadeGameSession>& sessions,
                                  const QList<QuickReadingCheckResult>& readingChecks,
                                  const QList<ArcadeAssessmentResult>& checks, ArcadeTime now) {
    ArcadePlatformSnapshot out;
    out.profile = head.profile;
    out.sessions = sessions;
    out.practiceXp = head.practiceXp;
    out.achievements = head.achievements;
    out.dailyChallenge = ArcadeChallengeService::daily(sessions, now, head.claimedChallenges);
    // The head keeps the streak as of the last qualifying day; whether it still counts depends on
    // the present day and is decided here, not stored.
    out.currentStreak = ArcadeChallengeService::currentStreakFor(head.lastPlayDay, now,
                                                                 shownCount(head.currentStreak));
    out.bestStreak = shownCount(head.bestStreak);
    out.assessmentResults = readingChecks;
    out.batteryResults = checks;
    return out;
}

ArcadePlatformSnapshot snapshotOf(const Loaded& j, ArcadeTime now) {
    return snapshotOf(j.head, j.sessions, j.readingChecks, j.checks, now);
}

// Writes the change in one transaction, after the owner check; a refused write is the given
// state error, its cause for the log only.
QCoro::Task<void> persist(StateP s, QString document, ArcadeDocumentChange change,
                          const char* refused) {
    // The change was worked out in this turn; the write takes the next.
    co_await async::NextTurn{};
    // The last check before the write, since the read and the work before it took several turns.
    // It stands outside the try, so a changed owner reaches the caller as such and not as a failed
    // save.
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    auto writing = s->journals->documents().write(std::move(document), std::move(change));
    try {
        co_await std::move(writing);
    } catch (const TessalyException& e) {
        // Errors of the arcade's own kinds already carry a fitting message and pass unchanged;
        // anything else is replaced by the caller's text, with the detail logged first.
        if (dynamic_cast<const ArcadeFormatError*>(&e) || dynamic_cast<const ArcadeStateError*>(&e))
            throw;
        debugLog(QStringLiteral("[arcade-journal] write refused: ") + e.logDetail());
        throw ArcadeStateError(QString::fromLatin1(refused));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[arcade-journal] write refused: ") + QString::fromUtf8(e.what()));
        throw ArcadeStateError(QString::fromLatin1(refused));
    }
}

// To be called once the write has succeeded. The body must be the very bytes stored, as the next
// read compares them; indexing creates the member when none is remembered yet.
template <class T>
void remember(QHash<QString, ArcadeParsedMember<T>>& memory, const QString& key,
              const QString& entry, const QByteArray& body, const T& value) {
    memory[key].items.insert(entry, {body, value});
}

template <class T>
void forgetRow(QHash<QString, ArcadeParsedMember<T>>& memory, const QString& key,
               const QString& entry) {
    // Looks the member up instead of indexing, which would leave an empty entry behind for a key
    // that was not remembered.
    const auto it = memory.find(key);
    if (it != memory.end())
        it->items.remove(entry);
}

// ---- the learning queue -----------------------------------------------------------------------

struct LearningProbe {
    QString key;
};

// Asks for everything queueLearning reads: whether the key waits or was accepted, how many wait,
// and the oldest one in case it must go. Without this call queueLearning would take a queued key
// for a new one.
void probeLearning(ArcadeDocumentQuery& query, const QString& key) {
    query.probes.append({member::learningPending, key});
    query.probes.append({member::learningDigests, key});
    query.counted << member::learningPending;
    query.leading.append({member::learningPending, 1});
}

// Queues the observation unless it waits or was accepted already. A full queue gives way to the
// new observation: the oldest waiting one is dropped, which the log says once per journal and
// run, so a journal that nothing drains still keeps every round.
bool queueLearning(const StateP& s, const Loaded& j, const Json& observation,
                   ArcadeDocumentChange& change) {
    const QString key = learningKey(observation);
    // A digest means the observation was accepted before. In both cases false tells the caller
    // that there is nothing new to announce.
    if (j.raw.probe(member::learningPending, key) || j.raw.probe(member::learningDigests, key))
        return false;
    if (j.raw.counts.value(member::learningPending) >= kMaxWaitingLearning) {
        const QList<ArcadeDocumentEntry> oldest = j.raw.leading.value(member::learningPending);
        if (!oldest.isEmpty()) {
            // One out and one in: at 10000 waiting observations the queue is still 10000 long
            // after the write.
            change.removals.append({member::learningPending, oldest.first().key});
            s->journals->logOnce(
                s->key + QStringLiteral(":learning"),
                QStringLiteral("[arcade-journal] The learning queue of ") + s->key +
                    QStringLiteral(" is full; its oldest waiting observations give way to new "
                                   "rounds."));
        }
    }
    change.puts.append({member::learningPending, key, json::dump(observation), std::nullopt});
    return true;
}

// ---- operations -------------------------------------------------------------------------------

[[noreturn]] void refuseRound() {
    // One message for every mismatch that holdRound finds, so the text does not say which rule
    // failed.
    throw ArcadeFormatError(
        QStringLiteral("This Arcade result does not match its player or game."));
}

// Checks a round against what the device knows: its player, the game catalogue and the clock. The
// session's inner consistency is left to validated(), which ran before.
void holdRound(const ArcadeGameSession& session, const QString& slug, ArcadeTime now) {
    const ArcadeGameDefinition* game = ArcadeGameRepository::byId(session.gameId);
    // A round cannot last longer than the time between its start and end, give or take a second:
    // started at 12:00:00 and completed at 12:01:00, it may claim up to 61000 ms.
    if (session.playerId != slug || !game || !game->playable() ||
        session.metric(QStringLiteral("assessmentModule")) == 1.0 || session.difficulty < 1 ||
        session.difficulty > game->highestDifficulty || session.attempts > kMaxRoundAttempts ||
        session.durationMs > kMaxRoundMs ||
        session.durationMs > session.startedAt.millisecondsTo(session.completedAt) + 1000 ||
        session.completedAt > now.plusMicros(kFutureAllowanceMicros))
        refuseRound();
    for (const auto& [skill, value] : session.skillResults) {
        Q_UNUSED(value);
        // A single skill outside the catalogue refuses the whole round; its results are not stored
        // in part.
        if (!arcadeSkillById(skill))
            refuseRound();
    }
}

// Makes sure a pack is played in order and within one run. Both packId and packActivityIndex must
// be set, as they are dereferenced at once.
void holdPackStep(const ArcadeGameSession& session, const QList<ArcadeGameSession>& sessions) {
    const SkillPackDefinition* pack = skillPackById(*session.packId);
    const qint64 index = *session.packActivityIndex;
    bool fits = pack && index < pack->activities.size() &&
                pack->activities.at(qsizetype(index)) == session.gameId;
    // Counts the saved steps of the same pack session. Step 2 needs exactly two of them, with
    // indexes below 2, in the same pack and language and completed before this one started; step 0
    // needs none.
    qint64 run = 0;
    for (const ArcadeGameSession& other : sessions) {
        if (!fits)
            break;
        if (other.packSessionId != session.packSessionId)
            continue;
        ++run;
        fits = other.packId == session.packId && other.language == session.language &&
               other.packActivityIndex && *other.packActivityIndex < index &&
               other.completedAt <= session.startedAt;
    }
    if (!fits || run != index)
        throw ArcadeFormatError(QStringLiteral("This activity does not match the next pack step."));
}

// Stable, so rounds completed at the same moment keep the order in which they stood.
void sortByCompletion(QList<ArcadeGameSession>& sessions) {
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const ArcadeGameSession& a, const ArcadeGameSession& b) {
                         return a.completedAt < b.completedAt;
                     });
}

// What one save of a round differs in: its members, id and digest, the learning key it probes,
// its messages, where its records are kept, and what the kind does to the record and the head.
template <class T> struct RoundSave {
    using Memory = QHash<QString, ArcadeParsedMember<T>> ArcadeJournals::ParsedRows::*;
    // One instant for the whole save: the day's budget, the challenge and the snapshot must not
    // fall on different days when midnight passes meanwhile.
    ArcadeTime now;
    QString records;
    QString digests;
    QString id;
    ArcadeTime completedAt;
    // Stored as the digest. When the id comes again, comparing it tells a harmless repeat from a
    // different result.
    QByteArray fingerprint;
    // Probed before the observation exists, so it must equal the key learningKey later computes
    // from it; queueLearning looks the probe up by that one.
    QString learning;
    const char* changed;
    const char* full;
    // How many records stay after the save; the oldest beyond it are removed in the same write.
    qsizetype kept;
    // Pointers to members, here and for the memory, let the one template work on the list and the
    // parsed rows of its own kind.
    QList<T> Loaded::*list;
    Memory memory;
    ArcadeTime (*completion)(const T&);
    QString (*idOf)(const T&);
    T given;
    // Before the bound of digests is held, against the journal as read.
    std::function<void(const Loaded&)> hold;
    // The record as stored, once the round is known to be new; the given one when unset.
    std::function<T(Loaded&)> record;
    std::function<Json(const T&)> observation;
    // After the record joined its list: what it does to the head.
    std::function<void(Loaded&, const T&)> settle;
};

// Saves a round with its digest and learning observation in one write; the same round again
// changes nothing, one with other results under a saved id is refused.
template <class T> QCoro::Task<ArcadePlatformSnapshot> saveRound(StateP s, RoundSave<T> r) {
    const ArcadeTime now = r.now;
    ArcadeDocumentQuery query;
    query.probes.append({r.digests, r.id});
    probeLearning(query, r.learning);
    auto reading = readJournal(s, std::move(query));
    Loaded j = co_await std::move(reading);

    // The digest decides and not the record, which may have been dropped as too old. A repeat with
    // equal results returns before anything is granted, so retrying a save adds no XP.
    if (const QByteArray* stored = j.raw.probe(r.digests, r.id)) {
        if (*stored == r.fingerprint) {
            ArcadePlatformSnapshot unchanged = snapshotOf(j, now);
            co_return unchanged;
        }
        throw ArcadeStateError(QString::fromLatin1(r.changed));
    }
    // Comes after the repeat check on purpose: a pack step saved before would otherwise count
    // itself among the earlier steps and be refused.
    if (r.hold)
        r.hold(j);
    // Reached or passed, since this save would add one more digest.
    if (j.raw.counts.value(r.digests) >= kMaxDigests)
        throw ArcadeStateError(QString::fromLatin1(r.full));

    const T record = r.record ? r.record(j) : r.given;
    ArcadeDocumentChange change;
    // Works from the record as it will be stored, not as it was given, so the observation can
    // reflect what the record step changed.
    const bool queued = queueLearning(s, j, r.observation(record), change);
    QList<T>& list = j.*r.list;
    // Joins the list before settle runs, which counts the new round towards achievements and the
    // daily challenge.
    list.append(record);
    if (r.settle)
        r.settle(j, record);
    std::stable_sort(list.begin(), list.end(),
                     [&r](const T& a, const T& b) { return r.completion(a) < r.completion(b); });
    // The new record can be among the dropped: with 2000 sessions saved, a round completed before
    // all of them sorts first and is taken out at once. Its digest, its observation and its effect
    // on the head are still written.
    QStringList dropped;
    while (list.size() > r.kept)
        dropped.append(r.idOf(list.takeFirst()));

    const QByteArray body = json::dump(record.toJson());
    // Taken after settle, so that the totals in the head and the record that raised them reach the
    // table in the same transaction.
    change.head = j.head.write();
    if (!dropped.contains(r.id))
        change.puts.append({r.records, r.id, body, r.completedAt.micros()});
    change.puts.append({r.digests, r.id, r.fingerprint, std::nullopt});
    // The new record's id is left out, as its row was not put and there is nothing to remove.
    for (const QString& id : dropped)
        if (id != r.id)
            change.removals.append({r.records, id});

    auto writing = persist(s, s->key, std::move(change), kSaveFailed);
    co_await std::move(writing);
    // Touched after the write has succeeded; after a refused one the memory still describes what
    // the table holds.
    auto& memory = s->journals->parsedRows().*r.memory;
    const QString rows = memoKey(s->key, r.records);
    if (!dropped.contains(r.id))
        remember(memory, rows, r.id, body, record);
    for (const QString& id : dropped)
        forgetRow(memory, rows, id);
    // Announced after the write, so a listener that asks for pending learning finds the
    // observation stored.
    if (queued)
        s->journals->announceLearning(s->slug);
    // Built from the journal in hand, which now equals what was written; no second read is needed.
    ArcadePlatformSnapshot out = snapshotOf(j, now);
    co_return out;
}

// Runs inside the journal's queue. It prepares the session's variant of RoundSave, in which
// practice XP, streak, achievements and the daily challenge are settled.
QCoro::Task<ArcadePlatformSnapshot> saveSessionNow(StateP s, ArcadeGameSession given) {
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    const ArcadeGameSession session = given.validated();
    const ArcadeTime now = s->journals->now();
    holdRound(session, s->slug, now);

    RoundSave<ArcadeGameSession> r;
    r.now = now;
    r.records = member::sessions;
    r.digests = member::sessionDigests;
    r.id = session.sessionId;
    r.completedAt = session.completedAt;
    // Taken from the round as given, before the granted XP is put into it, so a repeat of the same
    // round is compared like with like.
    r.fingerprint = sessionFingerprint(session).toLatin1();
    r.learning = arcadeLearningKind(session.gameId) + u':' + session.sessionId;
    r.changed = "This Arcade session was already saved with different results.";
    r.full = "This device journal is full. Existing Arcade progress is preserved.";
    r.kept = kMaxSessions;
    r.list = &Loaded::sessions;
    r.memory = &ArcadeJournals::ParsedRows::sessions;
    r.completion = [](const ArcadeGameSession& x) { return x.completedAt; };
    r.idOf = [](const ArcadeGameSession& x) { return x.sessionId; };
    r.given = session;
    r.hold = [session](const Loaded& j) {
        if (session.packId)
            holdPackStep(session, j.sessions);
    };
    // The practice XP granted before the record joins the journal, for the head after it.
    auto granted = std::make_shared<qint64>(0);
    r.record = [session, now, granted](Loaded& j) {
        ArcadeJournalHead& head = j.head;
        const QString today = ArcadeChallengeService::dayKey(now);
        // The first round of a new day empties both XP counters. A stored day later than today
        // keeps them, so setting the clock back brings no fresh budget.
        if (!head.practiceDay || *head.practiceDay < today) {
            head.practiceDay = today;
            head.practiceDayXp = 0;
            head.practiceGameDayXp = {};
        }
        const ArcadeGameDefinition* game = ArcadeGameRepository::byId(session.gameId);
        // Games marked existingGame and checks earn no practice XP here; their rounds are saved
        // with 0. The definition is there, as holdRound refused unknown games.
        const qint64 earned = game->existingGame || game->check
                                  ? 0
                                  : ArcadeProgressionService::practiceXpFor(session);
        // Null means that the game has earned nothing today. The grant is the least of three
        // amounts: with 50 earned, 470 of 500 used today and 100 of 120 used by this game, it is
        // min(50, 30, 20) = 20.
        const qint64* gameDay = head.practiceGameDayXp.find(session.gameId);
        *granted = std::min({earned, std::max<qint64>(0, kDayXpBudget - head.practiceDayXp),
                             std::max<qint64>(0, kGameDayXpBudget - (gameDay ? *gameDay : 0))});
        return session.withPracticeXp(*granted);
    };
    r.observation = [](const ArcadeGameSession& stored) { return learningObservation(stored); };
    r.settle = [now, granted](Loaded& j, const ArcadeGameSession& stored) {
        ArcadeJournalHead& head = j.head;
        if (stored.packId) {
            // The definition may be dereferenced because holdPackStep refused a session whose pack
            // is unknown.
            const SkillPackDefinition* pack = skillPackById(*stored.packId);
            if (!SkillPackProgressService::progress(*pack, j.sessions).completed().isEmpty())
                head.achievements.insert(QStringLiteral("FIRST_BOOSTER_SESSION"));
        }
        // saveRound appended the record at the end; it is moved to its place by time before the
        // achievements and the challenge read the list.
        sortByCompletion(j.sessions);
        const qint64* gameDay = head.practiceGameDayXp.find(stored.gameId);
        // Copied out before the insert below, which may move the map's entries and leave the
        // pointer dangling.
        const qint64 gameDayXp = gameDay ? *gameDay : 0;
        head.practiceXp = plus(head.practiceXp, *granted);
        head.practiceDayXp = plus(head.practiceDayXp, *granted);
        head.practiceGameDayXp.insert(stored.gameId, plus(gameDayXp, *granted));
        // The streak moves by the day the round was completed, which need not be the day it is
        // saved.
        if (ArcadeChallengeService::isQualifyingMission(stored))
            head.advanceStreak(ArcadeChallengeService::dayKey(stored.completedAt));
        // Runs after the streak was advanced, so an achievement that hangs on the best streak is
        // given by the round that reaches it. Uniting keeps those earned before, even when their
        // rounds have been dropped.
        head.achievements.unite(
            ArcadeChallengeService::achievements(j.sessions, shownCount(head.bestStreak)));
        const ArcadeDailyChallengeState daily =
            ArcadeChallengeService::daily(j.sessions, now, head.claimedChallenges);
        // Claimed at most once, as the id goes into the head with the bonus. It is claimed even
        // when the day's budget leaves no bonus.
        if (!daily.claimed && daily.progress >= daily.target) {
            head.claimedChallenges.insert(daily.id);
            // Uses the budget after this round's own XP: at 490 of 500, a bonus of 25 adds 10.
            const qint64 bonus = std::min<qint64>(
                daily.bonusXp, std::max<qint64>(0, kDayXpBudget - head.practiceDayXp));
            head.practiceXp = plus(head.practiceXp, bonus);
            head.practiceDayXp = plus(head.practiceDayXp, bonus);
        }
    };
    auto saving = saveRound(std::move(s), std::move(r));
    ArcadePlatformSnapshot out = co_await std::move(saving);
    co_return out;
}

// A reading check sets no record or settle step: it is stored as given, earns no practice XP and
// leaves the head's streak and achievements alone.
QCoro::Task<ArcadePlatformSnapshot> saveReadingNow(StateP s, QuickReadingCheckResult given) {
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    const QuickReadingCheckResult result = given.validated();
    const ArcadeTime now = s->journals->now();
    const ArcadeGameSession& session = result.session;
    // The time spent reading is part of the session, so the session may not be shorter than it.
    const qint64 readingMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(result.readingDuration).count();
    if (session.playerId != s->slug || session.gameId != u"quick_reading_check" ||
        session.durationMs < readingMs ||
        session.completedAt > now.plusMicros(kFutureAllowanceMicros))
        throw ArcadeFormatError(
            QStringLiteral("This reading result does not match its Arcade player."));

    RoundSave<QuickReadingCheckResult> r;
    r.now = now;
    r.records = member::assessmentResults;
    r.digests = member::assessmentDigests;
    r.id = session.sessionId;
    r.completedAt = session.completedAt;
    r.fingerprint = json::canonicalFingerprint(result.toJson()).toLatin1();
    r.learning = arcadeLearningKind(session.gameId) + u':' + session.sessionId;
    r.changed = "This reading check was saved with different answers.";
    r.full = "This device assessment journal is full. Saved results are preserved.";
    r.kept = kMaxResults;
    r.list = &Loaded::readingChecks;
    r.memory = &ArcadeJournals::ParsedRows::readingChecks;
    r.completion = [](const QuickReadingCheckResult& x) { return x.session.completedAt; };
    r.idOf = [](const QuickReadingCheckResult& x) { return x.session.sessionId; };
    r.given = result;
    // The observation comes from the inner session, the same one the learning key above was made
    // from.
    r.observation = [](const QuickReadingCheckResult& x) { return learningObservation(x.session); };
    auto saving = saveRound(std::move(s), std::move(r));
    ArcadePlatformSnapshot out = co_await std::move(saving);
    co_return out;
}

QCoro::Task<ArcadePlatformSnapshot> saveCheckNow(StateP s, ArcadeAssessmentResult given) {
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    const ArcadeAssessmentResult result = given.validated();
    const ArcadeTime now = s->journals->now();
    if (result.playerId != s->slug || result.completedAt > now.plusMicros(kFutureAllowanceMicros))
        throw ArcadeFormatError(QStringLiteral("This check does not match its Arcade player."));
    // Built before the read because its key has to be probed there; the save then reuses it, which
    // fits as the record is stored unchanged.
    const Json observation = batteryLearning(result);

    RoundSave<ArcadeAssessmentResult> r;
    r.now = now;
    r.records = member::batteryResults;
    r.digests = member::batteryDigests;
    r.id = result.resultId;
    r.completedAt = result.completedAt;
    r.fingerprint = json::canonicalFingerprint(result.toJson()).toLatin1();
    r.learning = learningKey(observation);
    r.changed = "This check was already saved with different results.";
    r.full = "This device check journal is full. Results are preserved.";
    r.kept = kMaxResults;
    r.list = &Loaded::checks;
    r.memory = &ArcadeJournals::ParsedRows::checks;
    r.completion = [](const ArcadeAssessmentResult& x) { return x.completedAt; };
    r.idOf = [](const ArcadeAssessmentResult& x) { return x.resultId; };
    r.given = result;
    r.observation = [observation](const ArcadeAssessmentResult&) { return observation; };
    auto saving = saveRound(std::move(s), std::move(r));
    ArcadePlatformSnapshot out = co_await std::move(saving);
    co_return out;
}

// Reads the journal first because the head is written whole: without its present totals, saving a
// profile would wipe XP, streak and achievements. An unreadable journal therefore refuses the new
// profile too.
QCoro::Task<ArcadePlatformSnapshot> saveProfileNow(StateP s, ArcadeProfile given) {
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    const ArcadeProfile profile = given.validated();
    auto reading = readJournal(s);
    Loaded j = co_await std::move(reading);
    j.head.profile = profile;
    ArcadeDocumentChange change;
    change.head = j.head.write();
    auto writing = persist(s, s->key, std::move(change), kSaveFailed);
    co_await std::move(writing);
    ArcadePlatformSnapshot out = snapshotOf(j, s->journals->now());
    co_return out;
}

// Waits for the writes queued so far, so a load asked for after a save sees that save, but takes
// no place in the queue while it reads.
QCoro::Task<ArcadePlatformSnapshot> loadNow(StateP s) {
    auto waiting = s->journals->afterQueued(Queue::journal, s->key);
    co_await std::move(waiting);
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    auto reading = readJournal(s);
    const Loaded j = co_await std::move(reading);
    // Checked again because the owner may have changed during the read; the journal is then
    // withheld instead of being shown to the next player.
    auto again = checkOwnerOf(s);
    co_await std::move(again);
    ArcadePlatformSnapshot out = snapshotOf(j, s->journals->now());
    co_return out;
}

// Asks for the document's existence and parses nothing. Any first save creates the document, a
// round as much as a profile, and one that load would refuse still answers true.
QCoro::Task<bool> hasSavedNow(StateP s) {
    auto waiting = s->journals->afterQueued(Queue::journal, s->key);
    co_await std::move(waiting);
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    auto looking = s->journals->documents().documentExists(s->key);
    const bool found = co_await std::move(looking);
    auto again = checkOwnerOf(s);
    co_await std::move(again);
    co_return found;
}

// Hands out up to 20 waiting observations. They stay in the queue until acknowledgeLearning names
// them, so an upload that fails partway loses none.
QCoro::Task<QList<Json>> pendingNow(StateP s) {
    auto waiting = s->journals->afterQueued(Queue::journal, s->key);
    co_await std::move(waiting);
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    ArcadeDocumentQuery query;
    query.leading.append({member::learningPending, int(kLearningBatch)});
    auto reading = readJournal(s, std::move(query));
    const Loaded j = co_await std::move(reading);
    auto again = checkOwnerOf(s);
    co_await std::move(again);
    QList<Json> out;
    for (const ArcadeDocumentEntry& e : j.raw.leading.value(member::learningPending))
        out.append(rowJson(e.body));
    co_return out;
}

// Turns accepted observations from waiting rows into digests. Those sent but not accepted keep
// waiting and are handed out again.
QCoro::Task<void> acknowledgeNow(StateP s, QList<Json> sent, QSet<QString> accepted) {
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    ArcadeDocumentQuery query;
    QStringList keys;
    for (const Json& observation : sent) {
        const QString key = learningKey(observation);
        keys.append(key);
        if (!key.isEmpty() && accepted.contains(key))
            query.probes.append({member::learningPending, key});
    }
    auto reading = readJournal(s, std::move(query));
    const Loaded j = co_await std::move(reading);
    ArcadeDocumentChange change;
    QSet<QString> moved;
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const QString& key = keys[i];
        // An observation without a key cannot be matched, and one sent twice in the same batch is
        // moved once.
        if (key.isEmpty() || !accepted.contains(key) || moved.contains(key))
            continue;
        const QByteArray* waiting = j.raw.probe(member::learningPending, key);
        // No longer waiting: it was acknowledged earlier, or a full queue dropped it in the
        // meantime.
        if (!waiting)
            continue;
        const QString fingerprint = json::canonicalFingerprint(rowJson(*waiting));
        // What waits must be what was sent. If the content under the key differs, the acceptance
        // concerns something else and the row stays.
        if (fingerprint != json::canonicalFingerprint(sent[i]))
            continue;
        moved.insert(key);
        change.removals.append({member::learningPending, key});
        // The digest is what makes queueLearning pass over this key from now on; it goes in
        // together with the removal, so the key is not lost between the two.
        change.puts.append({member::learningDigests, key, fingerprint.toLatin1(), std::nullopt});
    }
    change.head = j.head.write();
    auto writing = persist(s, s->key, std::move(change), kSaveFailed);
    co_await std::move(writing);
}

// ---- checkpoints ------------------------------------------------------------------------------

QString checkpointKey(const StateP& s, const QString& id) {
    // One lower-case letter and up to 79 more characters, so an id has at most 80. The check keeps
    // a free-form id from shaping the document key it becomes part of.
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_-]{0,79}$"));
    if (!pattern.match(id).hasMatch())
        throw ArcadeFormatError(QStringLiteral("Invalid practice ID"));
    // Starts with the journal's key, so a checkpoint belongs to the same owner and player, yet it
    // is a separate document that journal reads do not touch.
    return s->key + QStringLiteral("_factory_v1_") + id;
}

[[noreturn]] void refuseCheckpointSize() {
    throw ArcadeFormatError(QStringLiteral("Checkpoint size"));
}

std::optional<Json> storedCheckpoint(const ArcadeDocumentRead& read) {
    // No document is an ordinary answer, "nothing saved yet"; a document that is too long or not
    // an object is an error and is not treated as missing.
    if (!read.head)
        return std::nullopt;
    if (QString::fromUtf8(*read.head).size() > kCheckpointMax)
        refuseCheckpointSize();
    std::optional<Json> decoded = json::parse(*read.head);
    if (!decoded || !decoded->is_object())
        throw ArcadeFormatError(QStringLiteral("Invalid saved practice checkpoint."));
    return decoded;
}

// Holds the same limits as storedCheckpoint, so a checkpoint that was accepted for saving is not
// refused for its size or shape when it is read back.
QByteArray checkpointText(const Json& object) {
    if (!object.is_object())
        throw ArcadeFormatError(QStringLiteral("Invalid saved practice checkpoint."));
    QByteArray text = json::dump(object);
    if (QString::fromUtf8(text).size() > kCheckpointMax)
        refuseCheckpointSize();
    return text;
}

QCoro::Task<std::optional<Json>> checkpointNow(StateP s, QString key) {
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    auto reading = s->journals->documents().read(key, {});
    const ArcadeDocumentRead read = co_await std::move(reading);
    auto again = checkOwnerOf(s);
    co_await std::move(again);
    std::optional<Json> out = storedCheckpoint(read);
    co_return out;
}

QCoro::Task<void> saveCheckpointNow(StateP s, QString key, Json object) {
    ArcadeDocumentChange change;
    // Built first, so an object that does not fit is refused before the session or the table is
    // asked.
    change.head = checkpointText(object);
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    auto writing =
        persist(s, key, std::move(change), "Practice could not be saved. Pause and retry.");
    co_await std::move(writing);
    // Reports an owner who changed during the write. The checkpoint is stored by then; the error
    // tells the caller not to carry on in this session.
    auto again = checkOwnerOf(s);
    co_await std::move(again);
}

// Reads, changes and writes within one turn of the queue, so no other queued save of this journal
// comes in between. The update should not await such a save itself, as that one would wait behind
// this operation.
QCoro::Task<Json> updateCheckpointNow(StateP s, QString key,
                                      ArcadePlatformStore::CheckpointUpdate update) {
    auto checking = checkOwnerOf(s);
    co_await std::move(checking);
    auto reading = s->journals->documents().read(key, {});
    const ArcadeDocumentRead read = co_await std::move(reading);
    // The stored checkpoint is handed to the caller's function next, so the owner is confirmed
    // before it leaves the store.
    auto again = checkOwnerOf(s);
    co_await std::move(again);
    std::optional<Json> before = storedCheckpoint(read);
    auto updating = update(std::move(before));
    const Json after = co_await std::move(updating);
    ArcadeDocumentChange change;
    change.head = checkpointText(after);
    // Copied before the change is moved into the write.
    const QByteArray text = *change.head;
    auto writing =
        persist(s, key, std::move(change), "Mission could not be saved. Pause and retry.");
    co_await std::move(writing);
    auto last = checkOwnerOf(s);
    co_await std::move(last);
    // Parsed from the written text, so the caller gets what a later read would give and not the
    // object as the update built it. The text came from json::dump, hence the unchecked
    // dereference.
    Json written = *json::parse(text);
    co_return written;
}

// The key is built, and a malformed id refused, before the operation joins the queue.
QCoro::Task<std::optional<Json>> queuedCheckpointRead(StateP s, QString id) {
    const QString key = checkpointKey(s, id);
    std::function<QCoro::Task<std::optional<Json>>()> action = [s, key] {
        return checkpointNow(s, key);
    };
    // Queued under the journal's key and not the checkpoint's, so checkpoints and round saves of
    // one player run one after another.
    auto running = s->journals->serial(Queue::journal, s->key, std::move(action));
    std::optional<Json> out = co_await std::move(running);
    co_return out;
}

QCoro::Task<void> queuedCheckpointSave(StateP s, QString id, Json object) {
    const QString key = checkpointKey(s, id);
    // The action owns copies of its arguments, as it may run long after this call was made.
    std::function<QCoro::Task<void>()> action = [s, key, object] {
        return saveCheckpointNow(s, key, object);
    };
    auto running = s->journals->serial(Queue::journal, s->key, std::move(action));
    co_await std::move(running);
}

QCoro::Task<Json> queuedCheckpointUpdate(StateP s, QString id,
                                         ArcadePlatformStore::CheckpointUpdate update) {
    const QString key = checkpointKey(s, id);
    std::function<QCoro::Task<Json>()> action = [s, key, update] {
        return updateCheckpointNow(s, key, update);
    };
    auto running = s->journals->serial(Queue::journal, s->key, std::move(action));
    Json out = co_await std::move(running);
    co_return out;
}

// Lower-case, two digits a byte: the 16 bytes of an installation id give the 32 digits that
// makeInstallationId expects back.
QString hexOf(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex());
}

} // namespace journal_store

// ---- ArcadeJournals ---------------------------------------------------------------------------

ArcadeJournals::ArcadeJournals(ArcadeJournalLinks links, QObject* parent)
    : QObject(parent), links_(std::move(links)), parsed_(std::make_unique<ParsedRows>()) {
    // Checked once here, so the other methods use the links without asking again; the database is
    // dereferenced just below.
    if (!links_.database || !links_.preferences || !links_.resolveScope || !links_.now)
        throw ArcadeArgumentError(QStringLiteral("The Arcade journals need their links."));
    documents_ = std::make_unique<ArcadeDocumentTable>(*links_.database);
}

// Defined here, where ParsedRows and ArcadeDocumentTable are complete types, which destroying
// their owning pointers needs.
ArcadeJournals::~ArcadeJournals() = default;

ArcadeDocumentTable& ArcadeJournals::documents() {
    return *documents_;
}

QCoro::Task<std::optional<QString>> ArcadeJournals::resolveScope() const {
    return links_.resolveScope();
}

ArcadeTime ArcadeJournals::now() const {
    return links_.now();
}

ArcadeJournals::ParsedRows& ArcadeJournals::parsedRows() {
    return *parsed_;
}

// The two kinds of queue are separate maps, so journal and development work under the same key do
// not wait for each other.
QHash<QString, std::shared_ptr<async::SerialWork>>& ArcadeJournals::queues(Queue queue) {
    return queue == Queue::journal ? journalQueues_ : developmentQueues_;
}

const QHash<QString, std::shared_ptr<async::SerialWork>>&
ArcadeJournals::queues(Queue queue) const {
    return queue == Queue::journal ? journalQueues_ : developmentQueues_;
}

void ArcadeJournals::forget(Queue queue, const QString& key,
                            const std::shared_ptr<async::SerialWork>& work) {
    auto& map = queues(queue);
    const auto it = map.find(key);
    // Removes the queue just when it is still the one this work belonged to and nothing waits in
    // it; a newer queue under the same key is left alone.
    if (it != map.end() && it.value() == work && work->idle())
        map.erase(it);
}

bool ArcadeJournals::queueIdle(Queue queue, const QString& key) const {
    // An absent queue is an idle one. The answer rests on forget taking finished queues out of the
    // map.
    return !queues(queue).contains(key);
}

// Returns at once when nothing is queued. Otherwise it queues an empty operation, whose turn comes
// after those already waiting; work queued later is not waited for.
QCoro::Task<void> ArcadeJournals::afterQueued(Queue queue, QString key) {
    const auto it = queues(queue).constFind(key);
    if (it == queues(queue).constEnd() || it.value()->idle())
        co_return;
    std::function<QCoro::Task<void>()> nothing = []() -> QCoro::Task<void> { co_return; };
    auto waiting = serial<void>(queue, std::move(key), std::move(nothing));
    co_await std::move(waiting);
}

void ArcadeJournals::logOnce(const QString& key, const QString& line) {
    // Remembered in this object, so the same trouble met on each load fills the log with one line.
    // Callers add a suffix to the key for a second kind of message.
    if (logged_.contains(key))
        return;
    logged_.insert(key);
    debugLog(line);
}

QCoro::Task<QString> ArcadeJournals::installationId() {
    // Run through installation_ and not called directly: there is an await between looking for the
    // id and having it saved, and two calls side by side could each draw one.
    std::function<QCoro::Task<QString>()> make = [this] { return makeInstallationId(); };
    auto sharing = installation_.run(std::move(make));
    QString id = co_await std::move(sharing);
    co_return id;
}

QCoro::Task<QString> ArcadeJournals::makeInstallationId() {
    const QString key = QString::fromLatin1(journal_store::kInstallationKey);
    if (links_.preferences->containsKey(key)) {
        const QString stored = links_.preferences->getString(key).value_or(QString());
        static const QRegularExpression form(QStringLiteral("^[a-f0-9]{32}$"));
        // A malformed id is refused and not replaced: the guest's scope, and so the journal's key,
        // is made from it, and a new id would put the saved progress out of reach.
        if (!form.match(stored).hasMatch())
            throw ArcadeFormatError(QStringLiteral("Invalid Arcade device identity."));
        co_return stored;
    }
    QByteArray bytes(16, Qt::Uninitialized);
    // Four 32-bit words fill the 16 bytes, which start uninitialised.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    const QString id = journal_store::hexOf(bytes);
    auto saving = links_.preferences->setString(key, id);
    const bool saved = co_await std::move(saving);
    // The id is not handed out unless it was kept; a journal started under it could not be found
    // again on the next run.
    if (!saved)
        throw ArcadeStateError(QStringLiteral("The Arcade device identity could not be saved."));
    co_return id;
}

std::shared_ptr<const ArcadeJournalServices> arcadeJournalServices(ArcadeJournalLinks links) {
    auto services = std::make_shared<ArcadeJournalServices>();
    services->journals = std::make_shared<ArcadeJournals>(std::move(links));
    return services;
}

// ---- ArcadePlatformStore ----------------------------------------------------------------------

QCoro::Task<ArcadePlatformStore>
ArcadePlatformStore::forPlayer(std::shared_ptr<ArcadeJournals> journals, QString playerSlug) {
    // A resolved scope makes a store for whichever slug was asked for. Without one, the guest slug
    // is the only one accepted, and its scope is tied to this installation.
    auto resolving = journals->resolveScope();
    const std::optional<QString> scope = co_await std::move(resolving);
    if (scope) {
        ArcadePlatformStore store(std::move(journals), std::move(playerSlug), *scope);
        co_return store;
    }
    if (playerSlug != kGuestSlug)
        throw ArcadePlatformScopeChanged();
    auto identifying = journals->installationId();
    const QString installation = co_await std::move(identifying);
    ArcadePlatformStore store(std::move(journals), std::move(playerSlug),
                              QStringLiteral("guest:") + installation);
    co_return store;
}

ArcadePlatformStore::ArcadePlatformStore(std::shared_ptr<ArcadeJournals> journals,
                                         QString playerSlug, QString ownerScope) {
    // The bounds are checked before anything is derived from the strings; an empty scope or slug
    // would let different players share a key.
    if (!journals || ownerScope.isEmpty() || ownerScope.size() > 1000 || playerSlug.isEmpty() ||
        playerSlug.size() > 200)
        throw ArcadeArgumentError(QStringLiteral("A scoped Arcade player is required."));
    auto state = std::make_shared<State>();
    state->journals = std::move(journals);
    // Worked out before the two strings are moved into the state on the next lines, as they are
    // empty or unspecified afterwards.
    state->key = journalKeyFor(ownerScope, playerSlug);
    state->slug = std::move(playerSlug);
    state->scope = std::move(ownerScope);
    // Read after forPlayer has resolved the scope; from here on, any movement of the session makes
    // checkOwnerOf refuse this store.
    state->revision = SessionScopeChanges::revision();
    state_ = std::move(state);
}

// Hashes the pair as a JSON array, whose quoting keeps "ab" with "c" apart from "a" with "bc". The
// result is the prefix and 64 hex digits. Changing the form would leave saved journals behind
// under their old keys.
QString ArcadePlatformStore::journalKeyFor(const QString& ownerScope, const QString& playerSlug) {
    const Json pair = Json::array({json::str(ownerScope), json::str(playerSlug)});
    return QStringLiteral("arcade_platform_v1_") +
           journal_store::hexOf(
               QCryptographicHash::hash(json::dump(pair), QCryptographicHash::Sha256));
}

const QString& ArcadePlatformStore::playerSlug() const {
    return state_->slug;
}
const QString& ArcadePlatformStore::ownerScope() const {
    return state_->scope;
}
const QString& ArcadePlatformStore::journalKey() const {
    return state_->key;
}

QCoro::Task<void> ArcadePlatformStore::checkOwner() const {
    return journal_store::checkOwnerOf(state_);
}

QCoro::Task<ArcadePlatformSnapshot> ArcadePlatformStore::load() const {
    // Not put in the queue like the saves; loadNow waits for queued work itself.
    return journal_store::loadNow(state_);
}

QCoro::Task<bool> ArcadePlatformStore::hasSavedProfile() const {
    return journal_store::hasSavedNow(state_);
}

QCoro::Task<ArcadePlatformSnapshot> ArcadePlatformStore::saveProfile(ArcadeProfile profile) const {
    // Captures the state and not this, so the store may be destroyed while the action still waits.
    // The other queued operations do the same.
    std::function<QCoro::Task<ArcadePlatformSnapshot>()> action = [s = state_, profile] {
        return journal_store::saveProfileNow(s, profile);
    };
    return state_->journals->serial(journal_store::Queue::journal, state_->key, std::move(action));
}

QCoro::Task<std::optional<Json>> ArcadePlatformStore::factoryCheckpoint(QString id) const {
    return journal_store::queuedCheckpointRead(state_, std::move(id));
}

QCoro::Task<void> ArcadePlatformStore::saveFactoryCheckpoint(QString id, Json object) const {
    return journal_store::queuedCheckpointSave(state_, std::move(id), std::move(object));
}

QCoro::Task<Json> ArcadePlatformStore::updateFactoryCheckpoint(QString id,
                                                               CheckpointUpdate update) const {
    return journal_store::queuedCheckpointUpdate(state_, std::move(id), std::move(update));
}

QCoro::Task<ArcadePlatformSnapshot>
ArcadePlatformStore::saveSession(ArcadeGameSession session) const {
    std::function<QCoro::Task<ArcadePlatformSnapshot>()> action = [s = state_, session] {
        return journal_store::saveSessionNow(s, session);
    };
    return state_->journals->serial(journal_store::Queue::journal, state_->key, std::move(action));
}

QCoro::Task<ArcadePlatformSnapshot>
ArcadePlatformStore::saveAssessment(QuickReadingCheckResult result) const {
    std::function<QCoro::Task<ArcadePlatformSnapshot>()> action = [s = state_, result] {
        return journal_store::saveReadingNow(s, result);
    };
    return state_->journals->serial(journal_store::Queue::journal, state_->key, std::move(action));
}

QCoro::Task<ArcadePlatformSnapshot>
ArcadePlatformStore::saveBatteryAssessment(ArcadeAssessmentResult result) const {
    std::function<QCoro::Task<ArcadePlatformSnapshot>()> action = [s = state_, result] {
        return journal_store::saveCheckNow(s, result);
    };
    return state_->journals->serial(journal_store::Queue::journal, state_->key, std::move(action));
}

QCoro::Task<QList<Json>> ArcadePlatformStore::pendingLearning() const {
    // A read like load, outside the queue. An observation may be handed out twice if it is asked
    // for again before it is acknowledged.
    return journal_store::pendingNow(state_);
}

QCoro::Task<void> ArcadePlatformStore::acknowledgeLearning(QList<Json> sent,
                                                           QSet<QString> accepted) const {
    // Queued like a save because it rewrites the head and moves rows; beside a running save it
    // could write back an older head.
    std::function<QCoro::Task<void>()> action = [s = state_, sent, accepted] {
        return journal_store::acknowledgeNow(s, sent, accepted);
    };
    return state_->journals->serial(journal_store::Queue::journal, state_->key, std::move(action));
}

} // namespace tessaly::arcade
