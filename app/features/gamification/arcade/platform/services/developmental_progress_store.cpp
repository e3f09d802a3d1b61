/*
 * Keeps a player's progress per activity and language as one stored document of rows, digests of
 * counted sessions and a short history. Changes go through mutate, which queues them by storage
 * key; inside the queue mutateNow reads the document afresh, applies the mutation to that copy and
 * writes just the touched entries. Loading reads the same document without queueing. The owner
 * check runs around the waits, so the result of a read is not used after the owner has changed.
 * The selector touches no storage and works from progress rows its caller has loaded.
 */
#include "app/features/gamification/arcade/platform/services/developmental_progress_store.h"

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/platform/models/arcade_strict_json.h"
#include "app/features/gamification/arcade/platform/services/arcade_document_table.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"

#include <QCryptographicHash>
#include <QSet>

namespace tessaly::arcade {

// Built once by the constructor and then shared as const. The coroutines hold their own pointer to
// it, so an operation under way outlives the store object that started it.
struct DevelopmentalProgressStore::State {
    std::shared_ptr<ArcadeJournals> journals;
    OwnerCheck ownerCheck;
    QString scope;
    QString slug;
    QString key;
};

namespace development_store {

using StateP = std::shared_ptr<const DevelopmentalProgressStore::State>;

const QString kModel = QStringLiteral("developmental-progress-v1");
const QString kRows = QStringLiteral("rows");
const QString kSeen = QStringLiteral("seen");
const QString kHistory = QStringLiteral("history");
// A bound on counted sessions: with 9,999 digests stored one more is accepted, with 10,000 a new
// session is refused, while repeats of known ones still pass.
constexpr qsizetype kSeenCapacity = 10000;
constexpr qsizetype kReferences = 10;

[[noreturn]] void refuseModel() {
    throw ArcadeFormatError(QStringLiteral("Unknown developmental model"));
}

// The document in memory for one operation. The first three members mirror what is stored, the
// others record the difference that changeOf turns into a write, so a change must update both
// sides.
struct Document {
    QList<std::pair<QString, Json>> rows;
    QHash<QString, QByteArray> seen;
    QList<std::pair<QString, Json>> history;
    // What a change touched, for a write of those rows only.
    QSet<QString> changedRows;
    QList<std::pair<QString, QByteArray>> newSeen;
    QList<std::pair<QString, Json>> newHistory;
    QStringList droppedHistory;
};

Json objectRow(const QByteArray& body) {
    std::optional<Json> row = json::parse(body);
    if (!row || !row->is_object())
        refuseModel();
    return std::move(*row);
}

QCoro::Task<Document> readDocument(StateP s) {
    auto checking = s->ownerCheck();
    co_await std::move(checking);
    ArcadeDocumentQuery query;
    query.members << kRows << kSeen << kHistory;
    auto reading = s->journals->documents().read(s->key, std::move(query));
    const ArcadeDocumentRead read = co_await std::move(reading);
    Document doc;
    // No head means nothing was written yet, which reads as an empty document and not as an error.
    if (!read.head)
        co_return doc;
    const Json head = objectRow(*read.head);
    // The model is checked before any row is interpreted, so rows of another model are refused as
    // a whole.
    if (json::member(head, "modelVersion") != Json(json::toStd(kModel)))
        refuseModel();
    for (const ArcadeDocumentEntry& e : read.members.value(kRows))
        doc.rows.append({e.key, objectRow(e.body)});
    // A seen entry is the bare hexadecimal digest, not JSON, so it is taken over without parsing.
    for (const ArcadeDocumentEntry& e : read.members.value(kSeen))
        doc.seen.insert(e.key, e.body);
    for (const ArcadeDocumentEntry& e : read.members.value(kHistory))
        doc.history.append({e.key, objectRow(e.body)});
    co_return doc;
}

QString textOf(const Json& row, const char* key) {
    const Json* v = strict::given(row, key);
    const std::optional<QString> t = v ? strict::text(*v) : std::nullopt;
    if (!t)
        refuseModel();
    return *t;
}

// The upper limit also makes the narrowing to int lossless. A missing, non-integer or out-of-range
// step refuses the row.
int stepOf(const Json& row, const char* key) {
    const Json* v = strict::given(row, key);
    const std::optional<qint64> n = v ? strict::integer(*v, 0, 1000000) : std::nullopt;
    if (!n)
        refuseModel();
    return int(*n);
}

DevelopmentalProgress progressOf(const Json& row) {
    DevelopmentalProgress p;
    p.gameId = textOf(row, "gameId");
    p.facet = textOf(row, "facet");
    p.taskFamily = textOf(row, "taskFamily");
    p.language = textOf(row, "language");
    p.protocolVersion = textOf(row, "protocolVersion");
    p.contentVersion = textOf(row, "contentVersion");
    p.selectedStep = stepOf(row, "selectedStep");
    p.recommendedStep = stepOf(row, "recommendedStep");
    p.status = textOf(row, "status");
    const Json* count = strict::given(row, "evidenceCount");
    // A missing count reads as zero, but one that is present and invalid refuses the row.
    const std::optional<qint64> n =
        count ? strict::integer(*count, 0, kArcadeCounterMax) : std::optional<qint64>(0);
    if (!n)
        refuseModel();
    p.evidenceCount = *n;
    if (strict::given(row, "lastPractisedAt"))
        p.lastPractisedAt = ArcadeTime::parseIso(textOf(row, "lastPractisedAt"));
    // References are read leniently: an entry that is not a string is skipped and the rest of the
    // row still counts.
    for (const Json& ref : json::member(row, "evidenceReferences"))
        if (ref.is_string())
            p.evidenceReferences.append(json::toQString(ref));
    return p;
}

const DevelopmentalActivity& availableActivity(const QString& gameId, const QString& language) {
    const DevelopmentalActivity& activity = DevelopmentalCatalogue::byId(gameId);
    if (!activity.definition.playable() || (language != u"en" && language != u"af"))
        throw ArcadeArgumentError(QStringLiteral("Unavailable activity"));
    return activity;
}

// The content version is left out on purpose of the key's parts, so new content continues the same
// row, while another protocol version starts a new one.
QString rowKeyOf(const DevelopmentalActivity& a, const QString& language) {
    return a.facet + u':' + a.taskFamily + u':' + language + u':' + a.protocolVersion;
}

// The row of the activity in the language, made when absent.
Json& rowFor(Document& doc, const DevelopmentalActivity& activity, const QString& language,
             bool* created = nullptr) {
    const QString key = rowKeyOf(activity, language);
    // Returns a reference into doc.rows, which holds only until the list grows again. An existing
    // row is not marked as changed here; the caller does that once it really alters it.
    for (auto& [k, row] : doc.rows)
        if (k == key) {
            if (created)
                *created = false;
            return row;
        }
    Json row = Json::object();
    row["gameId"] = json::str(activity.id());
    row["facet"] = json::str(activity.facet);
    row["taskFamily"] = json::str(activity.taskFamily);
    row["language"] = json::str(language);
    row["protocolVersion"] = json::str(activity.protocolVersion);
    row["contentVersion"] = json::str(activity.contentVersion);
    row["modelVersion"] = json::str(kModel);
    row["selectedStep"] = activity.steps.first();
    row["recommendedStep"] = activity.steps.first();
    row["status"] = "exploring";
    row["evidenceCount"] = 0;
    row["distinctItemCount"] = nullptr;
    row["supportMode"] = "historical";
    row["lastPractisedAt"] = nullptr;
    row["evidenceReferences"] = Json::array();
    row["summary"] = Json{{"completedRounds", 0}};
    doc.rows.append({key, std::move(row)});
    // A new row has to be marked at once, since changeOf skips rows that are not in this set.
    doc.changedRows.insert(key);
    if (created)
        *created = true;
    return doc.rows.last().second;
}

// The digest covers the session's whole JSON, so the same id with any differing field in it gives
// another digest.
QByteArray digestOf(const ArcadeGameSession& session) {
    return QCryptographicHash::hash(json::dump(session.toJson()), QCryptographicHash::Sha256)
        .toHex();
}

// Counts one session into its row and answers whether the document changed. The checks on player,
// activity, repeat and capacity come before the first edit.
bool countSession(const StateP& s, Document& doc, const ArcadeGameSession& session) {
    if (session.playerId != s->slug)
        throw ArcadeStateError(QStringLiteral("Wrong progress player"));
    const DevelopmentalActivity& activity = DevelopmentalCatalogue::byId(session.gameId);
    if (!activity.definition.playable())
        return false;
    const QByteArray digest = digestOf(session);
    const auto seen = doc.seen.constFind(session.sessionId);
    // An identical repeat is ignored, which makes importing the same sessions again harmless. The
    // same id with other content is an error, because its earlier version is already in the count.
    if (seen != doc.seen.constEnd()) {
        if (seen.value() == digest)
            return false;
        throw ArcadeStateError(QStringLiteral("Changed developmental evidence"));
    }
    if (doc.seen.size() >= kSeenCapacity)
        throw ArcadeStateError(QStringLiteral("Developmental history capacity reached"));
    Json& row = rowFor(doc, activity, session.language);
    doc.changedRows.insert(rowKeyOf(activity, session.language));
    // The stored count as the row's reader takes it: a row an older build or a damaged file
    // wrote is refused, never counted on from a wrapped or thrown value.
    const Json* had = strict::given(row, "evidenceCount");
    // The limit is one below the maximum that progressOf accepts, so the count after adding one
    // can still be read back.
    const std::optional<qint64> counted =
        had ? strict::integer(*had, 0, kArcadeCounterMax - 1) : std::optional<qint64>(0);
    if (!counted)
        refuseModel();
    const qint64 count = *counted + 1;
    row["evidenceCount"] = count;
    row["summary"] = Json{{"completedRounds", count}};
    row["status"] = "practising";
    const Json& last = json::member(row, "lastPractisedAt");
    // Sessions may arrive out of order: one completed on Monday and imported after Tuesday's
    // raises the count but leaves Tuesday's date and content version in place.
    if (!last.is_string() || ArcadeTime::parseIso(json::toQString(last)) < session.completedAt) {
        row["lastPractisedAt"] = json::str(session.completedAt.toIso());
        row["contentVersion"] = json::str(session.contentVersion);
    }
    Json& refs = row["evidenceReferences"];
    refs.push_back(json::str(session.sessionId));
    // Keeps the latest ten in order of counting: an eleventh reference pushes out the first.
    while (refs.size() > std::size_t(kReferences))
        refs.erase(refs.begin());
    // Entered in the in-memory set too, so a second copy of the session later in the same import
    // is recognised as a repeat.
    doc.seen.insert(session.sessionId, digest);
    doc.newSeen.append({session.sessionId, digest});
    Json entry = Json::object();
    entry["id"] = json::str(session.sessionId);
    entry["gameId"] = json::str(session.gameId);
    doc.history.append({session.sessionId, entry});
    doc.newHistory.append({session.sessionId, entry});
    // Oldest entries leave first. Their digests stay in seen, so a session dropped from the
    // history is still not counted twice.
    while (doc.history.size() > DevelopmentalProgressStore::kHistoryCapacity)
        doc.droppedHistory.append(doc.history.takeFirst().first);
    return true;
}

// The head goes out with every change, so the first write also creates what readDocument needs to
// find the document.
ArcadeDocumentChange changeOf(const Document& doc) {
    ArcadeDocumentChange change;
    Json head = Json::object();
    head["modelVersion"] = json::str(kModel);
    change.head = json::dump(head);
    for (const auto& [key, row] : doc.rows)
        if (doc.changedRows.contains(key))
            change.puts.append({kRows, key, json::dump(row), std::nullopt});
    for (const auto& [id, digest] : doc.newSeen)
        change.puts.append({kSeen, id, digest, std::nullopt});
    QSet<QString> dropped(doc.droppedHistory.begin(), doc.droppedHistory.end());
    // A large import can push out entries it has just added; those are left out of the puts, so no
    // id is both written and removed in one change.
    for (const auto& [id, entry] : doc.newHistory)
        if (!dropped.contains(id))
            change.puts.append({kHistory, id, json::dump(entry), std::nullopt});
    for (const QString& id : doc.droppedHistory)
        change.removals.append({kHistory, id});
    return change;
}

using Mutation = std::function<bool(Document&)>;

QCoro::Task<void> mutateNow(StateP s, Mutation mutation) {
    auto reading = readDocument(s);
    Document doc = co_await std::move(reading);
    // The mutation edits a local copy, so if it throws, nothing of it is stored.
    const bool changed = mutation(doc);
    auto checking = s->ownerCheck();
    co_await std::move(checking);
    if (!changed)
        co_return;
    auto writing = s->journals->documents().write(s->key, changeOf(doc));
    // Only the write is translated into this error. The owner checks stay outside the try, so a
    // changed owner reaches the caller as its own exception.
    try {
        co_await std::move(writing);
    } catch (const std::exception&) {
        throw ArcadeStateError(QStringLiteral("Could not save developmental progress"));
    }
    auto again = s->ownerCheck();
    co_await std::move(again);
}

// Read, change and write form one queued action. With a count of 4, two imports of one new session
// each therefore end at 6; unqueued, both could read 4 and store 5.
QCoro::Task<void> mutate(StateP s, Mutation mutation) {
    std::function<QCoro::Task<void>()> action = [s, mutation] { return mutateNow(s, mutation); };
    auto running =
        s->journals->serial(ArcadeJournals::Queue::development, s->key, std::move(action));
    co_await std::move(running);
}

QCoro::Task<QList<DevelopmentalProgress>> loadNow(StateP s) {
    auto reading = readDocument(s);
    const Document doc = co_await std::move(reading);
    // Checked again after the read, so rows are not handed out if the owner changed during the
    // wait.
    auto checking = s->ownerCheck();
    co_await std::move(checking);
    QList<DevelopmentalProgress> out;
    for (const auto& [key, row] : doc.rows)
        out.append(progressOf(row));
    co_return out;
}

} // namespace development_store

DevelopmentalProgressStore::DevelopmentalProgressStore(std::shared_ptr<ArcadeJournals> journals,
                                                       OwnerCheck ownerCheck, QString ownerScope,
                                                       QString playerSlug) {
    // Checked before anything is derived, since the storage key is built from the scope and slug.
    if (!journals || !ownerCheck || ownerScope.isEmpty() || playerSlug.isEmpty())
        throw ArcadeArgumentError(QStringLiteral("Invalid progress owner"));
    auto state = std::make_shared<State>();
    state->journals = std::move(journals);
    state->ownerCheck = std::move(ownerCheck);
    // The same digest as the journal's key.
    state->key = QStringLiteral("arcade_development_v1_") +
                 ArcadePlatformStore::journalKeyFor(ownerScope, playerSlug)
                     .mid(QStringLiteral("arcade_platform_v1_").size());
    // The strings are moved only after the key above has been computed from them.
    state->scope = std::move(ownerScope);
    state->slug = std::move(playerSlug);
    state_ = std::move(state);
}

DevelopmentalProgressStore
DevelopmentalProgressStore::besideJournal(std::shared_ptr<ArcadeJournals> journals,
                                          const ArcadePlatformStore& journal) {
    // The check captures a copy of the journal, so it stays usable after the caller's reference is
    // gone.
    OwnerCheck check = [journal] { return journal.checkOwner(); };
    return DevelopmentalProgressStore(std::move(journals), std::move(check), journal.ownerScope(),
                                      journal.playerSlug());
}

const QString& DevelopmentalProgressStore::storageKey() const {
    return state_->key;
}

QCoro::Task<QList<DevelopmentalProgress>> DevelopmentalProgressStore::load() const {
    return development_store::loadNow(state_);
}

QCoro::Task<void>
DevelopmentalProgressStore::importSessions(QList<ArcadeGameSession> sessions) const {
    development_store::Mutation mutation = [s = state_,
                                            sessions](development_store::Document& doc) {
        bool counted = false;
        // The call stands left of the "or" so that it runs for each session; the other way round,
        // the first counted one would short-circuit the rest. One refused session throws and
        // discards the whole import.
        for (const ArcadeGameSession& session : sessions)
            counted = development_store::countSession(s, doc, session) || counted;
        return counted;
    };
    return development_store::mutate(state_, std::move(mutation));
}

QCoro::Task<void> DevelopmentalProgressStore::select(QString gameId, QString language,
                                                     int step) const {
    development_store::Mutation mutation = [gameId, language,
                                            step](development_store::Document& doc) {
        const DevelopmentalActivity& activity = DevelopmentalCatalogue::byId(gameId);
        if (!activity.steps.contains(step))
            throw ArcadeArgumentError(QStringLiteral("Unavailable presentation step"));
        const DevelopmentalActivity& available =
            development_store::availableActivity(gameId, language);
        bool created = false;
        Json& row = development_store::rowFor(doc, available, language, &created);
        // Choosing the steps already stored writes nothing. A row just created is written even
        // then, for example when the first step is picked, which is also its default.
        if (!created && json::member(row, "selectedStep") == Json(step) &&
            json::member(row, "recommendedStep") == Json(step))
            return false;
        row["selectedStep"] = step;
        row["recommendedStep"] = step;
        doc.changedRows.insert(development_store::rowKeyOf(available, language));
        return true;
    };
    return development_store::mutate(state_, std::move(mutation));
}

// A manual choice wins, then the first row for the game in the profile's language, then the
// activity's first step.
int DevelopmentalSelector::step(const DevelopmentalActivity& activity, const ArcadeProfile& profile,
                                const QList<DevelopmentalProgress>& progress,
                                std::optional<int> manual) {
    if (!activity.definition.playable())
        throw ArcadeStateError(QStringLiteral("This activity is planned"));
    if (manual) {
        // An explicit step that the activity lacks is refused, whereas a stored one goes through
        // compatibleStep, as it may stem from an earlier set of steps.
        if (!activity.steps.contains(*manual))
            throw ArcadeArgumentError(QStringLiteral("Unsupported selected step"));
        return *manual;
    }
    for (const DevelopmentalProgress& row : progress)
        if (row.gameId == activity.id() && row.language == profile.language)
            return activity.compatibleStep(row.selectedStep);
    return activity.steps.first();
}

} // namespace tessaly::arcade
