/*
 * Puts the local database, the back-end and the cloud copy of the roster behind one object for the
 * dashboard. Many methods only pass a call on; the longer paths save a roster day or week, watch a
 * day and send a lesson home. A staged save resolves the centre id, commits the caller's change
 * together with its outbox row, tries to send it, and then replaces the mirror documents. Longer
 * coroutines hold the shared State themselves, so they can finish after the facade is gone. Mirror
 * failures are logged and do not fail a save.
 */
#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"

#include "app/api/api_errors.h"
#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/app_contract/contract_dtos.h"
#include "app/app_contract/tessaly_api_client.h"
#include "app/cloud/document_store.h"
#include "app/core/async.h"
#include "app/core/errors.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_rows.h"
#include "app/features/affiliated/institution_dashboard/services/roster_day_watch.h"
#include "app/features/student_sync/student_store.h"
#include "app/repositories/gateway_parent_repository.h"
#include "app/roster/roster_store.h"
#include "app/services/scope_changes.h"
#include "app/sync/node_sync_service.h"
#include "app/sync/outbox_staging.h"
#include "app/sync/serial_work.h"
#include "app/sync/sync_queue_store.h"
#include "app/utils/lesson_sections.h"

#include <QDateTime>
#include <QHash>
#include <QMetaObject>
#include <QRegularExpression>
#include <stdexcept>

namespace tessaly::institution {

using namespace app::cloud;

namespace {

// Off for the rest of the run once the cloud turned out missing.
bool gRosterMirrorOn = true;

// The words "Firebase.initializeApp()" are also one of the markers that switchesMirrorOff looks
// for, so a new wording has to keep them.
const QString kUnavailable =
    QStringLiteral("Firestore mirror unavailable: Firebase.initializeApp() has not completed.");

// The value under the first present key, as trimmed text.
QString trimmedTextAt(const Json& row, json::Keys keys) {
    // A value that does not read as text gives the same empty text as a missing key, so callers
    // have one case to test.
    if (const Json* v = json::find(row, keys))
        return json::asString(*v).value_or(QString()).trimmed();
    return {};
}

// The session's scope as a watch or a read began it.
struct ScopeMark {
    // Taken when the mark is created, so a mark has to be made before the first wait it is meant
    // to cover.
    int revision = SessionScopeChanges::revision();
    bool current() const {
        // One sign-out, credential change or new revision is enough to make the mark stale, and a
        // revision that has moved on keeps it stale.
        return !SessionScopeChanges::credentialChangeInProgress() &&
               !SessionScopeChanges::signedOut() &&
               !SessionScopeChanges::protectedReturnPending() &&
               SessionScopeChanges::revision() == revision;
    }
};

Json orderedSnapshot(const QVariantMap& row) {
    const QVariantMap snapshot = play::homeLessonSettingsSnapshot(row);
    Json out = Json::object();
    // Goes by the column list rather than the map, so the fields are added in the list's order. A
    // column the snapshot lacks is left out instead of written as null.
    for (const QString& column : play::homeLessonSnapshotColumns()) {
        const auto it = snapshot.constFind(column);
        if (it != snapshot.constEnd())
            out[column.toStdString()] = db::variantToJson(it.value());
    }
    return out;
}

QString trimmedText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString().trimmed();
}

// The first non-blank item of a list held as a list or as JSON text.
QString firstListItem(const QVariant& value) {
    QVariantList items;
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        items = value.toList();
    } else if (value.typeId() == QMetaType::QString) {
        // The text must be a JSON array: "[\"\", \" g7 \"]" gives "g7", while a bare "g7" gives
        // nothing.
        const std::optional<Json> parsed = json::parse(value.toString().toUtf8());
        if (parsed && parsed->is_array()) {
            // An item that is not text becomes empty and is passed over by the loop below.
            for (const Json& item : *parsed)
                items << json::asString(item).value_or(QString());
        }
    }
    for (const QVariant& item : items) {
        const QString text = trimmedText(item);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

} // namespace

namespace home_lessons {

QString guardianOfRow(const QVariantMap& row) {
    // The single-value columns come before the lists and the camelCase names. A row with a blank
    // guardian_slug and no parent_slug, but guardianIds of ["g1","g2"], gives "g1".
    for (const char* key : {"guardian_slug", "parent_slug"}) {
        const QString text = trimmedText(row.value(QString::fromLatin1(key)));
        if (!text.isEmpty())
            return text;
    }
    for (const char* key : {"guardianIds", "linkedParentIds"}) {
        const QString text = firstListItem(row.value(QString::fromLatin1(key)));
        if (!text.isEmpty())
            return text;
    }
    for (const char* key : {"guardianSlug", "parentSlug"}) {
        const QString text = trimmedText(row.value(QString::fromLatin1(key)));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

} // namespace home_lessons

namespace {

// The refusal text the server sent, when it sent one.
std::optional<QString> serverRefusal(const std::exception_ptr& error) {
    // An exception_ptr cannot be inspected directly, so it is thrown again here to learn its type.
    try {
        std::rethrow_exception(error);
    } catch (const api::ApiException& e) {
        // A refusal with a body but no readable message gives none as well, so the caller can fall
        // back to its own wording.
        if (e.body())
            return json::readNonBlank(*e.body(), {"message", "error", "detail"});
    } catch (...) {
        // Any other failure carries no server text.
    }
    return std::nullopt;
}

} // namespace

// Shared between the facade and its running coroutines; whichever ends last frees it. deps stands
// first so that it is destroyed after the stores and the client built from it.
struct InstitutionDashboardFacade::State {
    Deps deps;
    std::unique_ptr<storage::StudentStore> students;
    std::function<QCoro::Task<std::optional<QVariantMap>>(QString)> lookupStudent;
    std::unique_ptr<storage::RosterStore> rosterStore;
    std::shared_ptr<ScheduleStore> schedule;
    std::unique_ptr<storage::SyncQueueStore> queue;
    std::shared_ptr<api::NodeBackendApi> api;
    // One mirror write at a time per centre and day: a later save must not read the documents
    // an earlier one is about to replace.
    QHash<QString, std::shared_ptr<sync::SerialWork>> mirrorQueues;
};

using StatePtr = std::shared_ptr<InstitutionDashboardFacade::State>;

namespace roster_day {

RosterRows rowsFromGateway(const contract::RosterDayDto& day, const QString& canonicalId) {
    RosterRows out;
    for (const contract::RosterRowDto& r : day.rows) {
        // A row without a learner cannot be keyed or shown, so it is dropped.
        const QString slug = r.studentSlug.trimmed();
        if (slug.isEmpty())
            continue;
        Json row = Json::object();
        row["franchise_id"] = json::str(canonicalId);
        // The row's own day and weekday win, and those of the whole answer fill the gaps.
        row["day"] = json::str(r.day.value_or(day.day));
        row["week_day"] = json::str(r.weekDay.value_or(day.weekDay));
        row["slot"] = json::str(r.slot);
        if (r.bookingFields)
            row["corvanta_booking"] = *r.bookingFields;
        row["student_slug"] = json::str(slug);
        // Blank optional values leave the key out, so a reader sees "missing" rather than an empty
        // name. The text itself is stored untrimmed.
        const auto put = [&row](const char* key, const std::optional<QString>& value) {
            if (value && !value->trimmed().isEmpty())
                row[key] = json::str(*value);
        };
        put("student_number", r.studentNumber);
        put("display_name", r.displayName);
        // Written even when unknown, as an empty text, unlike the optional fields around it.
        row["teaching_space_slug"] = json::str(r.teachingSpaceSlug.value_or(QString()));
        put("class_session_slug", r.classSessionSlug);
        out << row;
    }
    return out;
}

std::optional<Json> payloadRow(const Json& row) {
    const QString slot = trimmedTextAt(row, {"slot", "time"});
    const QString slug = trimmedTextAt(row, {"studentSlug", "student_slug"});
    // Slot and learner identify a row. Without both the caller gets none and leaves the row out of
    // the payload.
    if (slot.isEmpty() || slug.isEmpty())
        return std::nullopt;
    Json out{{"slot", json::str(slot)}, {"studentSlug", json::str(slug)}};
    // Accepts either spelling of a name but writes only the camelCase one.
    const auto put = [&](const char* key, json::Keys keys) {
        const QString text = trimmedTextAt(row, keys);
        if (!text.isEmpty())
            out[key] = json::str(text);
    };
    put("teachingSpaceSlug", {"teachingSpaceSlug", "teaching_space_slug"});
    put("classSessionSlug", {"classSessionSlug", "class_session_slug"});
    put("displayName", {"displayName", "display_name"});
    put("status", {"status"});
    put("target", {"target"});
    return out;
}

QString mirrorDocumentId(const QString& weekDay, const QString& space, const QString& slot,
                         const QString& slug) {
    // Characters outside this set become underscores: "Mon", "room 1", "09:30" and "s-1" give
    // "Mon_room_1_09_30_s-1". The same row gets the same id each time, so saving it again
    // overwrites its document. With no space the id has two underscores in a row.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString id =
        QStringList{weekDay.trimmed(), space.trimmed(), slot.trimmed(), slug.trimmed()}.join(
            QLatin1Char('_'));
    id.replace(unsafe, QStringLiteral("_"));
    return id;
}

QString entityId(const QString& canonicalId, const QString& day, const QString& space) {
    // Gives, for example, "c1|2024-05-06|room1", or "c1|2024-05-06|" when no teaching space is
    // named.
    return canonicalId + u'|' + day + u'|' + space.trimmed();
}

bool switchesMirrorOff(const QString& failureText) {
    // The text is lowered before the search, so a new marker must be written in lower case or it
    // can never match.
    const QString text = failureText.toLower();
    for (const char* marker : {"unable to establish connection on channel", "[core/no-app]",
                               "no firebase app", "firebase.initializeapp()"}) {
        if (text.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

} // namespace roster_day

namespace {

QCoro::Task<std::optional<RosterRows>> readRosterDay(StatePtr s, QString day, QString franchiseId) {
    // Marked before the request goes out, so that a change of session during the wait is noticed.
    const ScopeMark mark;
    try {
        auto request = s->deps.contract->getRosterDay(day, franchiseId);
        auto bounded = async::withTimeout(std::move(request), s->deps.rosterReadLimit,
                                          QStringLiteral("roster day"));
        const contract::RosterDayDto dto = co_await std::move(bounded);
        // The answer belongs to the session that asked. After a change it is thrown away rather
        // than shown under the new account.
        if (!mark.current())
            co_return std::nullopt;
        const QString canonical =
            session::resolveCanonicalFranchiseId(franchiseId, s->deps.sessionIds());
        // An empty list is a real answer, a day without learners. None means the day is not known,
        // after a failure, a timeout or a change of session, and should not be taken for an empty
        // day.
        std::optional<RosterRows> rows = roster_day::rowsFromGateway(dto, canonical);
        co_return rows;
    } catch (...) {
        debugLog(QStringLiteral("[warn] authoritative roster API load failed: ") +
                 logErrorText(std::current_exception()));
    }
    co_return std::nullopt;
}

FieldMap mirrorFields(const Json& row, const QString& canonical, const QString& day,
                      const QString& weekDay, const QString& slot, const QString& slug,
                      const QString& space, const QString& updatedAt) {
    // The teaching space is written even when empty, because mirrorAlias compares this field to
    // decide which documents a later save replaces.
    FieldMap fields{{QStringLiteral("franchise_id"), FieldValue(canonical)},
                    {QStringLiteral("day"), FieldValue(day)},
                    {QStringLiteral("week_day"), FieldValue(weekDay)},
                    {QStringLiteral("slot"), FieldValue(slot)},
                    {QStringLiteral("student_slug"), FieldValue(slug)},
                    {QStringLiteral("teaching_space_slug"), FieldValue(space)}};
    // Blank optional values are left out of the document altogether.
    const auto put = [&](const char* field, json::Keys keys) {
        const QString text = trimmedTextAt(row, keys);
        if (!text.isEmpty())
            fields.set(QString::fromLatin1(field), FieldValue(text));
    };
    put("display_name", {"displayName", "display_name"});
    put("class_session_slug", {"classSessionSlug", "class_session_slug"});
    put("status", {"status"});
    put("target", {"target"});
    fields.set(QStringLiteral("updated_at"), FieldValue(updatedAt));
    return fields;
}

QCoro::Task<void> mirrorAlias(StatePtr s, QString alias, QString day, QString canonical,
                              QList<Json> rows, QString space, QString weekDay) {
    // The path is institution_roster_schedule, the alias, days, the day and then rows, so the
    // teaching spaces of one day share a collection.
    const CollectionRef collection =
        CollectionRef::fromSegments({QStringLiteral("institution_roster_schedule"), alias,
                                     QStringLiteral("days"), day, QStringLiteral("rows")});
    // Asks the server rather than the local cache, which may lack documents written by another
    // device; those would escape the removal below.
    auto read = s->deps.documents->get(Query::all(collection), ReadSource::Server);
    const QuerySnapshot existing = co_await std::move(read);
    WriteBatch batch;
    for (const DocumentSnapshot& doc : existing.docs) {
        const QString docSpace =
            doc.get(QStringLiteral("teaching_space_slug")).asString().value_or(QString()).trimmed();
        // Clears only what this save replaces. For space "r1" the documents of "r1" and those
        // without a space go, while "r2" stays. For an empty space only the documents without one
        // go.
        if (docSpace == space || (!space.isEmpty() && docSpace.isEmpty()))
            batch.remove(doc.ref);
    }
    // One stamp serves the whole batch, in local time and without a zone in the text.
    const QString updatedAt = QDateTime::fromMSecsSinceEpoch(s->deps.clockMs())
                                  .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    for (const Json& row : rows) {
        const QString slot = trimmedTextAt(row, {"slot", "time"});
        const QString slug = trimmedTextAt(row, {"studentSlug", "student_slug"});
        // The same test as in payloadRow, so a row left out of a built payload is left out of the
        // mirror too.
        if (slot.isEmpty() || slug.isEmpty())
            continue;
        // A row is filed under its own space, which need not be the one being saved.
        const QString rowSpace = trimmedTextAt(row, {"teachingSpaceSlug", "teaching_space_slug"});
        // The removals are already in the batch, so a document whose id comes up again ends with
        // the new fields rather than deleted.
        batch.set(collection.doc(roster_day::mirrorDocumentId(weekDay, rowSpace, slot, slug)),
                  mirrorFields(row, canonical, day, weekDay, slot, slug, rowSpace, updatedAt));
    }
    auto commit = s->deps.documents->commit(std::move(batch));
    co_await std::move(commit);
}

QCoro::Task<void> writeMirror(StatePtr s, QString day, QString canonical, QList<Json> rows,
                              QString space, QString weekDay) {
    if (!gRosterMirrorOn)
        co_return;
    try {
        // Throwing into the catch below gives a missing cloud the same logging as other failures.
        // The flag is cleared first, so later saves return at once.
        if (!s->deps.documents || !s->deps.cloudInitialised()) {
            gRosterMirrorOn = false;
            throw TessalyException(kUnavailable);
        }
        const QStringList aliases =
            session::resolveFranchiseAliasIds(canonical, s->deps.sessionIds());
        // The aliases are written in turn, each in a batch of its own. A failure leaves the loop,
        // with the earlier aliases already written.
        for (const QString& alias : aliases) {
            auto one = mirrorAlias(s, alias, day, canonical, rows, space, weekDay);
            co_await std::move(one);
        }
    } catch (...) {
        const QString text = logErrorText(std::current_exception());
        // Only a missing cloud turns the mirror off. After a passing failure, such as a lost
        // connection, the next save tries again.
        if (roster_day::switchesMirrorOff(text))
            gRosterMirrorOn = false;
        debugLog(QStringLiteral("[warn] roster firestore sync failed: ") + text);
    }
}

QCoro::Task<void> queuedMirror(StatePtr s, QString day, QString canonical, QList<Json> rows,
                               QString space, QString weekDay) {
    // The teaching space is not part of the key, because saves of two spaces on one day touch the
    // same collection and may remove the same documents.
    const QString key = canonical + u'|' + day;
    std::shared_ptr<sync::SerialWork> queue = s->mirrorQueues.value(key);
    if (!queue) {
        queue = std::make_shared<sync::SerialWork>();
        s->mirrorQueues.insert(key, queue);
    }
    // The values are copied into the job because it may start only after earlier jobs have
    // finished. writeMirror takes them by value again, so its own frame owns them across its
    // waits.
    auto job = queue->run([s, day, canonical, rows, space, weekDay] {
        return writeMirror(s, day, canonical, rows, space, weekDay);
    });
    co_await std::move(job);
    // Dropping an idle queue keeps the map from growing with every day visited. A queue with work
    // left must stay, or the next save would start a second one beside it.
    if (queue->idle())
        s->mirrorQueues.remove(key);
}

} // namespace

void RosterDayWatch::cancel() {
    // The cast relies on the anchor holding nothing but a RosterDayWatcher. With an empty anchor
    // there is nothing to stop.
    if (auto* watcher = static_cast<RosterDayWatcher*>(anchor_.data())) {
        watcher->cancel();
        // Deleted from the event loop rather than here, so a handler may cancel the watch while
        // the watcher is still calling it.
        watcher->deleteLater();
    }
    anchor_.clear();
}

InstitutionDashboardFacade::InstitutionDashboardFacade(Deps deps) : s_(std::make_shared<State>()) {
    // The document store is not required here. Without one the first mirror write or watch turns
    // the mirror off and the rest keeps working.
    if (!deps.links.tokens || !deps.links.gate || !deps.links.scope || !deps.database ||
        !deps.roster || !deps.outbox || !deps.clockMs || !deps.contract || !deps.cloudInitialised ||
        !deps.sessionIds || !deps.guardians || !deps.clearLocalSession)
        throw std::invalid_argument("InstitutionDashboardFacade needs every dependency");
    s_->deps = std::move(deps);
    // The parameter has been moved from, so everything below reads the stored dependencies.
    const Deps& d = s_->deps;
    s_->students = std::make_unique<storage::StudentStore>(*d.database, d.roster);
    db::DBHelper* database = d.database;
    // Captures the bare database pointer, so the database must outlive this state and every
    // coroutine holding it.
    s_->lookupStudent = [database](QString key) { return database->getStudentByNumber(key); };
    s_->rosterStore = std::make_unique<storage::RosterStore>(*d.database);
    s_->schedule = std::make_shared<ScheduleStore>(*d.database);
    s_->queue = std::make_unique<storage::SyncQueueStore>(*d.outbox, d.clockMs);
    api::NodeApiClient::Options o;
    o.config = d.backend;
    o.links = d.links;
    o.transport = d.transport;
    s_->api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
}

InstitutionDashboardFacade::~InstitutionDashboardFacade() = default;

bool InstitutionDashboardFacade::rosterMirrorOn() {
    // One flag for the whole process, so what one facade finds out about the cloud applies to the
    // others too.
    return gRosterMirrorOn;
}

void InstitutionDashboardFacade::resetForTests() {
    // Otherwise a test that ran without the cloud would leave the mirror off for the tests after
    // it.
    gRosterMirrorOn = true;
}

QCoro::Task<db::SqlRows> InstitutionDashboardFacade::getStudentsForFranchise(QString franchiseId) {
    // Hands on the store's own task. Unlike the coroutines that copy s_, nothing here holds the
    // state while the task runs.
    return s_->students->getStudentsForFranchise(std::move(franchiseId));
}

QCoro::Task<db::SqlRows> InstitutionDashboardFacade::getStudentsBySlugs(QStringList slugs) {
    return s_->students->getStudentsBySlugs(std::move(slugs));
}

QCoro::Task<std::optional<QVariantMap>>
InstitutionDashboardFacade::getStudentByNumber(QString slugOrNumber) {
    return s_->students->getStudentByNumber(std::move(slugOrNumber));
}

QCoro::Task<void> InstitutionDashboardFacade::syncStudentsForFranchise(QString franchiseId) {
    return s_->students->syncStudentsForFranchise(std::move(franchiseId));
}

roster::RosterWatch InstitutionDashboardFacade::watchStudentsForFranchise(
    QObject* owner, QString franchiseId, roster::RosterHandler onNext,
    roster::RosterErrorHandler onError, std::function<void()> onEnd) {
    return s_->students->watchStudentsForFranchise(owner, std::move(franchiseId), std::move(onNext),
                                                   std::move(onError), std::move(onEnd));
}

QCoro::Task<void> InstitutionDashboardFacade::deleteStudentBySlug(QString slug) {
    return s_->students->deleteStudentBySlug(std::move(slug));
}

QCoro::Task<std::optional<db::SqlRow>>
InstitutionDashboardFacade::getFranchiseById(QString franchiseId) {
    return s_->students->getFranchiseById(std::move(franchiseId));
}

ScheduleStore& InstitutionDashboardFacade::schedule() const {
    // The reference is good only while the state lives. rosterDayAccess hands out the shared
    // pointer instead, for users that may stay longer.
    return *s_->schedule;
}

QCoro::Task<db::SqlRows> InstitutionDashboardFacade::getCatchupsForDay(QString franchiseId,
                                                                       QString day) {
    return s_->rosterStore->getCatchupsForDay(std::move(franchiseId), std::move(day));
}

QCoro::Task<db::SqlRows>
InstitutionDashboardFacade::getDoAtHomeAssignmentsForFranchise(QString franchiseId) {
    return s_->rosterStore->getDoAtHomeAssignmentsForFranchise(std::move(franchiseId));
}

QCoro::Task<void> InstitutionDashboardFacade::addCatchupRequest(QString franchiseId, QString day,
                                                                QString slot, QString studentSlug,
                                                                bool assignedToParent,
                                                                bool isDoAtHome, QString target) {
    return s_->rosterStore->addCatchupRequest(std::move(franchiseId), std::move(day),
                                              std::move(slot), std::move(studentSlug),
                                              assignedToParent, isDoAtHome, std::move(target));
}

QCoro::Task<void>
InstitutionDashboardFacade::bindInstitutionCatchup(QString day, QString franchiseId,
                                                   QString remoteAssignmentId, QString slot,
                                                   QString studentSlug, QString target) {
    return s_->deps.database->bindInstitutionCatchup(std::move(day), std::move(franchiseId),
                                                     std::move(remoteAssignmentId), std::move(slot),
                                                     std::move(studentSlug), std::move(target));
}

QCoro::Task<void> InstitutionDashboardFacade::setInstitutionCatchupStatus(QString franchiseId,
                                                                          qint64 id,
                                                                          QString status) {
    return s_->deps.database->setInstitutionCatchupStatus(std::move(franchiseId), id,
                                                          std::move(status));
}

QCoro::Task<std::optional<sync::StagedRow>>
InstitutionDashboardFacade::stageCatchupChange(std::function<bool(const db::WriteTx&)> change,
                                               sync::OutboxRow row) {
    const StatePtr s = s_;
    sync::NodeSyncService* outbox = s->deps.outbox;
    // The change and its outbox row belong to the same write, so a change is not stored without
    // the message that reports it. The captures by reference hold because this coroutine waits for
    // the write before its frame ends.
    auto write = s->deps.database->write([&](db::WriteTx& tx) -> std::optional<sync::StagedRow> {
        // A change that answers false stages nothing, and the caller receives none instead of a
        // row to send.
        if (!change(tx))
            return std::nullopt;
        return outbox->stage(tx, row);
    });
    std::optional<sync::StagedRow> staged = co_await std::move(write);
    co_return staged;
}

QCoro::Task<bool> InstitutionDashboardFacade::sendOrQueue(QString entityId, QString entityType,
                                                          QString op, Json payload) {
    return s_->queue->sendOrQueue(std::move(entityId), std::move(entityType), std::move(op),
                                  std::move(payload));
}

QCoro::Task<void> InstitutionDashboardFacade::drainPending() {
    return s_->queue->drainPending();
}

QCoro::Task<QList<Json>> InstitutionDashboardFacade::getScheduleRequests(QString day) {
    const StatePtr s = s_;
    auto request = s->api->getScheduleRequests(day);
    const Json items = co_await std::move(request);
    QList<Json> out;
    // Copied item by item because the API hands back one JSON value while callers work on a list.
    for (const Json& item : items)
        out << item;
    co_return out;
}

QCoro::Task<Json> InstitutionDashboardFacade::getStudentPresence() {
    const StatePtr s = s_;
    auto request = s->api->client().getJson(QStringLiteral("/institution/student-presence"));
    const http::HttpResponse response = co_await std::move(request);
    const Json body = response.data;
    co_return body;
}

QCoro::Task<void> InstitutionDashboardFacade::removeCatchupAssignment(QString assignmentId) {
    const StatePtr s = s_;
    auto request = s->api->removeCatchupAssignment(assignmentId);
    co_await std::move(request);
}

QCoro::Task<void> InstitutionDashboardFacade::clearLocalAuthSession() {
    return s_->deps.clearLocalSession();
}

QCoro::Task<std::optional<RosterRows>>
InstitutionDashboardFacade::loadScheduleDayFromCloud(QString day, QString franchiseId) {
    return readRosterDay(s_, std::move(day), std::move(franchiseId));
}

QCoro::Task<bool> InstitutionDashboardFacade::syncScheduleDay(QString day, QString franchiseId,
                                                              QList<Json> rows,
                                                              QString teachingSpaceSlug,
                                                              QString weekDay) {
    const StatePtr s = s_;
    const QString canonical =
        session::resolveCanonicalFranchiseId(franchiseId, s->deps.sessionIds());
    const QString space = teachingSpaceSlug.trimmed();
    Json payloadRows = Json::array();
    for (const Json& row : rows) {
        // Rows without a slot or a learner are dropped here without an error, so the payload can
        // be shorter than the list passed in.
        if (std::optional<Json> r = roster_day::payloadRow(row))
            payloadRows.push_back(std::move(*r));
    }
    Json payload{{"day", json::str(day)},
                 {"weekDay", json::str(weekDay)},
                 {"franchiseId", json::str(canonical)},
                 {"teachingSpaceSlug", json::str(space)},
                 {"rows", std::move(payloadRows)}};
    // The entity id names centre, day and teaching space, so two spaces of one day are separate
    // entries.
    auto send = s->queue->sendOrQueue(roster_day::entityId(canonical, day, space),
                                      QStringLiteral("schedule_day"), sync::ops::kScheduleSyncDay,
                                      std::move(payload));
    const bool sent = co_await std::move(send);
    // Runs whether the send reported true or false, since the mirror follows the saved day and not
    // the delivery. An exception from the send leaves before this point.
    auto mirror = queuedMirror(s, day, canonical, rows, space, weekDay);
    co_await std::move(mirror);
    // Reports the gateway send alone; a mirror failure does not show in the result.
    co_return sent;
}

namespace {

// The staged day over the facade's state, so a send outlives the facade that started it.
QCoro::Task<bool> stagedScheduleDay(StatePtr s, ScheduleDayWrite write) {
    // Resolved once, so that the entity id, the payload, the scope and the mirror all name the
    // centre the same way.
    const QString canonical =
        session::resolveCanonicalFranchiseId(write.franchiseId, s->deps.sessionIds());
    // '' rather than a null text, which the read-back's COALESCE comparison would never equal.
    const QString space =
        write.teachingSpaceSlug.isNull() ? QStringLiteral("") : write.teachingSpaceSlug.trimmed();
    const QString day = write.day;
    const QString weekDay = write.weekDay;
    // Callers that know several ids for the centre pass them; otherwise the scope covers the
    // canonical id alone.
    const QStringList ids =
        write.franchiseIds.isEmpty() ? QStringList{canonical} : write.franchiseIds;
    // The rows stay empty because the caller's change has not run yet. What the day holds is known
    // only inside the write, where stageDay returns it.
    Json payload{{"day", json::str(day)},
                 {"weekDay", json::str(weekDay)},
                 {"franchiseId", json::str(canonical)},
                 {"teachingSpaceSlug", json::str(space)},
                 {"rows", Json::array()}};
    // The scope is resolved before the write: nothing may be awaited inside it.
    auto prepare = s->deps.outbox->prepareRow(roster_day::entityId(canonical, day, space),
                                              QStringLiteral("schedule_day"),
                                              sync::ops::kScheduleSyncDay, std::move(payload));
    const sync::OutboxRow prepared = co_await std::move(prepare);
    sync::NodeSyncService* outbox = s->deps.outbox;
    const std::function<void(const db::WriteTx&)> change = write.change;
    const ScheduleDayScope scope{ids, canonical, day, space};
    // Waited for in this same frame, so the captured references stay valid while the write runs.
    auto commit = s->deps.database->write([&](db::WriteTx& tx) {
        // Must come before stageDay, which otherwise would work on the day as it was before the
        // change.
        if (change)
            change(tx);
        return ScheduleStore::stageDay(tx, *outbox, prepared, scope);
    });
    const ScheduleStore::StagedDay stagedDay = co_await std::move(commit);
    const sync::StagedRow& staged = stagedDay.staged;
    // The mirror gets the rows as stored rather than as the caller described them.
    const QList<Json>& stored = stagedDay.rows;
    // Stays false when the send throws, which tells the caller that the day is saved but not
    // delivered.
    bool sent = false;
    try {
        auto send = outbox->sendStaged(staged);
        sent = co_await std::move(send);
    } catch (...) {
        // The row is committed; a later drain sends it.
        debugLog(QStringLiteral("[warn] schedule day send failed: ") +
                 logErrorText(std::current_exception()));
    }
    // Follows a failed send too: the day is already committed locally, so the mirror should show
    // it.
    auto mirror = queuedMirror(s, day, canonical, stored, space, weekDay);
    co_await std::move(mirror);
    co_return sent;
}

} // namespace

QCoro::Task<bool> InstitutionDashboardFacade::syncScheduleDay(ScheduleDayWrite write) {
    // Passes the state on instead of this, so the caller may drop the facade while the day is
    // being sent.
    return stagedScheduleDay(s_, std::move(write));
}

// ---- A roster week staged in one write ----
namespace {

QCoro::Task<QList<bool>> stagedScheduleWeek(StatePtr s, ScheduleWeekWrite write) {
    // One centre id and one teaching space serve all days of the week, so a write cannot mix
    // centres.
    const QString canonical =
        session::resolveCanonicalFranchiseId(write.franchiseId, s->deps.sessionIds());
    const QString space =
        write.teachingSpaceSlug.isNull() ? QStringLiteral("") : write.teachingSpaceSlug.trimmed();
    const QStringList ids =
        write.franchiseIds.isEmpty() ? QStringList{canonical} : write.franchiseIds;
    sync::NodeSyncService* outbox = s->deps.outbox;
    // Every scope is resolved before the write: nothing may be awaited inside it.
    QList<sync::OutboxRow> prepared;
    for (const ScheduleWeekWrite::Day& d : write.days) {
        // Unlike the single day, the payload here carries the rows the caller supplied for each
        // day.
        Json rows = Json::array();
        for (const Json& row : d.rows)
            rows.push_back(row);
        Json payload{{"day", json::str(d.day)},
                     {"weekDay", json::str(d.weekDay)},
                     {"franchiseId", json::str(canonical)},
                     {"teachingSpaceSlug", json::str(space)},
                     {"rows", std::move(rows)}};
        auto prepare = outbox->prepareRow(roster_day::entityId(canonical, d.day, space),
                                          QStringLiteral("schedule_day"),
                                          sync::ops::kScheduleSyncDay, std::move(payload));
        // Kept in the order of write.days, because the write below pairs both lists by index.
        prepared << co_await std::move(prepare);
    }
    QList<QList<Json>> stored;
    const std::function<void(const db::WriteTx&)> change = write.change;
    const QList<ScheduleWeekWrite::Day> days = write.days;
    auto commit = s->deps.database->write([&](db::WriteTx& tx) {
        // Runs once for the whole week and before any day is read back, so each read sees the
        // finished change.
        if (change)
            change(tx);
        QList<sync::StagedRow> staged;
        for (qsizetype i = 0; i < days.size(); ++i) {
            const ScheduleDayScope scope{ids, canonical, days[i].day, space};
            // Read inside the write, after the change, for the mirror's use later. One entry is
            // added per day, so stored matches days by index.
            stored << ScheduleStore::payloadRows(ScheduleStore::storedDay(tx, scope));
            staged << outbox->stage(tx, prepared[i]);
        }
        return staged;
    });
    const QList<sync::StagedRow> staged = co_await std::move(commit);
    QList<bool> sent;
    // The days go out one after another, and a failure does not stop the ones behind it. If the
    // second of three sends throws and the others return true, the result is true, false, true.
    for (qsizetype i = 0; i < staged.size(); ++i) {
        bool ok = false;
        try {
            auto send = outbox->sendStaged(staged[i]);
            ok = co_await std::move(send);
        } catch (...) {
            // The row is committed; a later drain sends it.
            debugLog(QStringLiteral("[warn] schedule day send failed: ") +
                     logErrorText(std::current_exception()));
        }
        sent << ok;
        // Each day is mirrored right after its own send, under its own key, so it waits only for
        // saves of the same centre and day.
        auto mirror =
            queuedMirror(s, days[i].day, canonical, stored.value(i), space, days[i].weekDay);
        co_await std::move(mirror);
    }
    co_return sent;
}

} // namespace

QCoro::Task<QList<bool>> InstitutionDashboardFacade::syncScheduleWeek(ScheduleWeekWrite write) {
    return stagedScheduleWeek(s_, std::move(write));
}
// ---- end of the roster week ----

RosterDayAccess InstitutionDashboardFacade::rosterDayAccess() const {
    // The callbacks that read or save days hold the state, so this access can be used after the
    // facade itself is gone.
    const StatePtr s = s_;
    RosterDayAccess a;
    a.schedule = s->schedule;
    a.loadScheduleDayFromCloud = [s](QString day, QString franchiseId) {
        return readRosterDay(s, std::move(day), std::move(franchiseId));
    };
    a.syncScheduleDay = [s](ScheduleDayWrite write) {
        return stagedScheduleDay(s, std::move(write));
    };
    a.syncScheduleWeek = [s](ScheduleWeekWrite write) {
        return stagedScheduleWeek(s, std::move(write));
    };
    // A bare pointer: the outbox callbacks do not keep it alive, so the outbox must outlive each
    // copy of this access.
    sync::NodeSyncService* outbox = s->deps.outbox;
    a.hasPendingSchedule = [outbox](QString day, QString centreId) {
        return outbox->hasPendingSchedule(std::move(day), std::move(centreId));
    };
    a.scheduleRevision = [outbox] { return outbox->scheduleRevision(); };
    a.drainOutbox = [outbox] { return outbox->drainPending(); };
    // Copies the function rather than its answer, so each use asks for the ids of the session at
    // that time.
    a.sessionIds = s->deps.sessionIds;
    return a;
}

storage::StudentStore& InstitutionDashboardFacade::studentStore() const {
    return *s_->students;
}

RosterDayWatch InstitutionDashboardFacade::watchScheduleDayFromCloud(
    QObject* owner, QString day, QString franchiseId, std::function<void(const RosterRows&)> onNext,
    std::function<void()> onEnd) {
    // The owner is needed even when no watch can start, as the queued onEnd call is delivered
    // through it.
    if (!owner)
        throw std::invalid_argument("A roster day watch needs an owner");
    const StatePtr s = s_;
    // Used when the watch cannot begin. onEnd is queued, so it runs after the caller has received
    // the returned handle, and Qt drops it if the owner is destroyed first.
    const auto end = [owner, onEnd] {
        if (onEnd)
            QMetaObject::invokeMethod(owner, onEnd, Qt::QueuedConnection);
        return RosterDayWatch();
    };
    if (!gRosterMirrorOn)
        return end();
    if (!s->deps.documents || !s->deps.cloudInitialised()) {
        // Turns the mirror off for the process, so later watches and mirror writes stop at their
        // first check.
        gRosterMirrorOn = false;
        debugLog(QStringLiteral("[warn] roster firestore watch init failed: ") + kUnavailable);
        return end();
    }
    const session::FranchiseSessionIds ids = s->deps.sessionIds();
    const QString tenant = ids.activeTenantId.trimmed();
    QString centre = ids.centreId.trimmed();
    // The session's own centre goes first; the id passed in is resolved only when the session
    // names none.
    if (centre.isEmpty())
        centre = session::resolveCanonicalFranchiseId(franchiseId, ids);
    // Both ids are needed to watch anything, so without them the watch ends at once, as it does
    // with the mirror off.
    if (tenant.isEmpty() || centre.isEmpty())
        return end();
    // Marks the session as the watch starts. The copy in the callback below lets the watcher ask
    // whether that session still holds.
    const ScopeMark mark;
    RosterDayWatcher::Inputs in;
    in.documents = s->deps.documents;
    in.tenantId = tenant;
    in.centreId = centre;
    in.day = day;
    // Asks the gateway for the rows rather than the mirror's documents, and takes a fresh mark on
    // each call. A failed read gives none.
    in.read = [s, day, franchiseId] { return readRosterDay(s, day, franchiseId); };
    in.current = [mark] { return mark.current(); };
    in.onNext = std::move(onNext);
    in.debounce = s->deps.watchTiming.debounce;
    in.poll = s->deps.watchTiming.poll;
    // Released by RosterDayWatch::cancel. Everything the watcher needs is moved in before start is
    // called.
    auto* watcher = new RosterDayWatcher(owner, std::move(in));
    watcher->start();
    return RosterDayWatch(watcher);
}

QCoro::Task<Json> InstitutionDashboardFacade::lessonPayloadFromSavedStudent(
    QString day, QString franchiseId, QString slot, QString source, QString studentSlug) {
    const StatePtr s = s_;
    auto lookup = s->lookupStudent(studentSlug);
    const std::optional<QVariantMap> row = co_await std::move(lookup);
    // The payload is built from the saved row, so a learner who was never saved is refused before
    // anything is sent.
    if (!row)
        throw TessalyException(kSaveLessonFirst);
    // The settings come from the database, so changes still open on a screen are not part of the
    // snapshot. The target is fixed to "home" whatever the source says.
    Json payload{{"studentSlug", json::str(studentSlug)},
                 {"franchiseSlug", json::str(franchiseId)},
                 {"day", json::str(day)},
                 {"slot", json::str(slot)},
                 {"target", "home"},
                 {"source", json::str(source)},
                 {"lessonSnapshotVersion", 1},
                 {"lessonSettingsSnapshot", orderedSnapshot(*row)},
                 {"requestedAtMs", s->deps.clockMs()}};
    co_return payload;
}

QCoro::Task<std::optional<QString>>
InstitutionDashboardFacade::resolveGuardianSlugForStudent(QString studentSlug) {
    const StatePtr s = s_;
    const QString slug = studentSlug.trimmed();
    // A blank slug gives none before any read, as it could not identify a learner.
    if (slug.isEmpty())
        co_return std::nullopt;
    // Collects the names the learner goes by, because a parent record may list the number instead
    // of the slug. With slug "anna-b" and student_number "1042", a parent linked to "1042" still
    // matches.
    QStringList identifiers{slug};
    auto read = s->students->getStudentBySlug(slug);
    const db::SqlRows rows = co_await std::move(read);
    for (const QVariantMap& row : rows) {
        for (const char* key :
             {"slug", "student_slug", "studentSlug", "studentNumber", "student_number"}) {
            const QString id = trimmedText(row.value(QString::fromLatin1(key)));
            if (!id.isEmpty() && !identifiers.contains(id))
                identifiers << id;
        }
        const QString guardian = home_lessons::guardianOfRow(row);
        // A guardian in the local row ends the search here, without asking the back-end.
        if (!guardian.isEmpty()) {
            std::optional<QString> found = guardian;
            co_return found;
        }
    }
    std::optional<QString> found;
    try {
        auto list = s->deps.guardians->listParents();
        const QList<repositories::GatewayParent> parents = co_await std::move(list);
        for (const repositories::GatewayParent& parent : parents) {
            QStringList linked;
            // Blank links are skipped and the others trimmed, to match the identifiers, which are
            // trimmed as well.
            for (const QString& l : parent.studentSlugs) {
                if (!l.trimmed().isEmpty())
                    linked << l.trimmed();
            }
            const bool matches =
                std::any_of(identifiers.begin(), identifiers.end(),
                            [&](const QString& id) { return linked.contains(id); });
            if (!matches)
                continue;
            const QString id = parent.guardianId.trimmed();
            // A matching parent without an id is no use, so the search goes on to the next one.
            if (id.isEmpty())
                continue;
            // Both columns are written, since guardianOfRow reads them first. The next call for
            // this learner then finds the guardian locally.
            QVariantMap fields{{QStringLiteral("guardian_slug"), id},
                               {QStringLiteral("parent_slug"), id}};
            auto write = s->students->updateStudentBySlug(slug, fields);
            co_await std::move(write);
            // Set only after the write has succeeded; a failed write goes to the catch and counts
            // as no guardian.
            found = id;
            break;
        }
    } catch (...) {
        debugLog(QStringLiteral("[centre.home] guardian lookup failed: ") +
                 logErrorText(std::current_exception()));
        // A failed lookup looks the same to the caller as a learner without a guardian, and the
        // difference is only in the log.
        found.reset();
    }
    co_return found;
}

QCoro::Task<api::InstitutionApiResult<QString>>
InstitutionDashboardFacade::createInstitutionHomeTask(QString franchiseId,
                                                      std::optional<QString> guardianId,
                                                      Json payload, QString studentSlug,
                                                      QString title) {
    const StatePtr s = s_;
    api::InstitutionApiResult<QString> result;
    // A failed request is reported in the result instead of thrown, so the caller checks success
    // rather than catching.
    try {
        api::NodeBackendApi::RosterCatchup c;
        c.studentSlug = studentSlug;
        // Day and slot are read out of the payload, which still travels whole beside them, so the
        // two cannot disagree.
        c.day = trimmedTextAt(payload, {"day"});
        c.slot = trimmedTextAt(payload, {"slot"});
        const QString target = trimmedTextAt(payload, {"target"});
        // A payload without a target is sent as a home lesson.
        c.target = target.isEmpty() ? QStringLiteral("home") : target;
        c.taskType = QStringLiteral("reading");
        // No guardian and a blank one are both sent as empty text.
        c.guardianId = guardianId.value_or(QString()).trimmed();
        c.title = title;
        c.payload = payload;
        c.franchiseId = franchiseId;
        auto post = s->api->postRosterCatchup(std::move(c));
        const Json reply = co_await std::move(post);
        result.success = true;
        // A reply without an id still counts as success, with an empty value, so callers that need
        // the id must test for that.
        result.value = json::readNonBlank(reply, {"assignmentId", "id"}).value_or(QString());
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        debugLog(QStringLiteral("[centre.home] home lesson request failed: ") +
                 logErrorText(error));
        result.success = false;
        // Holds only words the server sent. A timeout or lost connection leaves it empty, and the
        // caller has to supply its own message.
        result.error = serverRefusal(error);
    }
    co_return result;
}

} // namespace tessaly::institution
