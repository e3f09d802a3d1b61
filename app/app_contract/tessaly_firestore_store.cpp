#include "app/app_contract/tessaly_firestore_store.h"

#include "app/app_contract/keyed_merge.h"
#include "app/cloud/cloud_error.h"
#include "app/cloud/document_store.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <QDateTime>
#include <stdexcept>

namespace tessaly::contract {
namespace {

using app::cloud::CloudException;
using app::cloud::CollectionRef;
using app::cloud::DocumentRef;
using app::cloud::DocumentSnapshot;
using app::cloud::FieldMap;
using app::cloud::FieldValue;
using app::cloud::Query;
using app::cloud::QuerySnapshot;
using app::cloud::SetMode;

bool gMirrorDisabled = false;

const QString kWarning = QStringLiteral("\u26A0\uFE0F");
const QString kDashboardLoad = QStringLiteral(" Tessaly Firestore dashboard load failed: ");
const QString kDashboardSave = QStringLiteral(" Tessaly Firestore dashboard save failed: ");
const QString kCatchupsLoad = QStringLiteral(" Tessaly Firestore catchups load failed: ");
const QString kCatchupsSave = QStringLiteral(" Tessaly Firestore catchups save failed: ");
const QString kAssignmentsLoad = QStringLiteral(" Tessaly Firestore tenant catchups load failed: ");
const QString kStoryLoad = QStringLiteral(" Tessaly Firestore centre story load failed: ");
const QString kStoryList = QStringLiteral(" Tessaly Firestore centre story list failed: ");
const QString kStorySave = QStringLiteral(" Tessaly Firestore centre story save failed: ");
const QString kStoryDelete = QStringLiteral(" Tessaly Firestore centre story delete failed: ");
const QString kReviewSave = QStringLiteral(" Tessaly Firestore story review save failed: ");

DocumentRef schemaRoot() {
    return DocumentRef::fromSegments({QStringLiteral("tessaly_app"), QStringLiteral("schema_v1")});
}

DocumentRef franchiseDoc(const QString& aliasId) {
    return schemaRoot().collection(QStringLiteral("franchises")).doc(aliasId.trimmed());
}

CollectionRef franchiseCollection(const QString& aliasId, const QString& name) {
    return franchiseDoc(aliasId).collection(name);
}

// Local time without a zone offset.
QString localNowIso() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString jsonText(const Json& value) {
    if (value.is_string())
        return json::toQString(value);
    return QString::fromUtf8(json::dump(value));
}

QString fieldText(const FieldValue& value) {
    if (auto s = value.asString())
        return *s;
    return jsonText(value.toJson());
}

// The given "updated_at" as text, else the time of the write.
QString updatedAtText(const Json& record) {
    const auto it = record.find("updated_at");
    if (it != record.end() && !it->is_null())
        return jsonText(*it);
    return localNowIso();
}

FieldMap withUpdatedAt(const Json& object) {
    FieldMap fields = app::cloud::fieldMapFromJson(object);
    fields.set(QStringLiteral("updated_at"), FieldValue(localNowIso()));
    return fields;
}

QString storySlug(const QString& slug) {
    return slug.trimmed().toUpper();
}

std::optional<qint64> readUpdatedAt(const FieldMap& data) {
    FieldValue value = data.value(QStringLiteral("updated_at"));
    if (value.isNull())
        value = data.value(QStringLiteral("updatedAt"));
    if (value.isNull())
        return std::nullopt;
    if (auto t = value.asTimestamp())
        return t->toMillis();
    const QString text = fieldText(value).trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toMSecsSinceEpoch();
}

// The first copy found stays unless a later one is strictly newer.
struct Newest {
    Json value;
    std::optional<qint64> time;
};

void keepNewest(KeyedMerge<Newest>& kept, const QString& key, Json value,
                std::optional<qint64> time) {
    Newest* current = kept.find(key);
    if (!current) {
        kept.put(key, {std::move(value), time});
        return;
    }
    if (time && (!current->time || *current->time < *time))
        *current = {std::move(value), time};
}

bool shouldDisableMirror(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CloudException& e) {
        if (e.code() == u"permission-denied" || app::cloud::isOfflineError(e)) {
            gMirrorDisabled = true;
            return true;
        }
    } catch (...) {
    }
    return false;
}

// A path whose id the service cannot name is skipped with the operation's line.
bool refused(const QString& problem, const QString& text) {
    if (problem.isEmpty())
        return false;
    debugLog(kWarning + text + QStringLiteral("invalid-argument: ") + problem);
    return true;
}

} // namespace

TessalyFirestoreStore::TessalyFirestoreStore(Options options) : options_(std::move(options)) {
    if (!options_.aliases)
        throw std::invalid_argument("TessalyFirestoreStore needs the alias ids");
}

bool TessalyFirestoreStore::mirrorDisabled() {
    return gMirrorDisabled;
}

void TessalyFirestoreStore::resetForTests() {
    gMirrorDisabled = false;
}

bool TessalyFirestoreStore::isAvailable() const {
    return options_.documents && options_.cloudReady && options_.cloudReady();
}

std::shared_ptr<app::cloud::DocumentStore> TessalyFirestoreStore::firestore() const {
    if (gMirrorDisabled || !isAvailable())
        return nullptr;
    return options_.documents;
}

QStringList TessalyFirestoreStore::aliasIds(const QString& franchiseId) const {
    if (!firestore())
        return {};
    return options_.aliases(franchiseId);
}

void TessalyFirestoreStore::reportFailure(const QString& text,
                                          const std::exception_ptr& error) const {
    shouldDisableMirror(error);
    debugLog(kWarning + text + logErrorText(error));
}

QCoro::Task<std::optional<DashboardSnapshotDto>>
TessalyFirestoreStore::loadDashboardSnapshot(QString franchiseId, QString kind) {
    std::optional<DashboardSnapshotDto> found;
    std::exception_ptr failure;
    try {
        for (const QString& id : aliasIds(franchiseId)) {
            auto docs = firestore();
            if (!docs)
                continue;
            const DocumentRef ref = franchiseCollection(id, QStringLiteral("dashboards")).doc(kind);
            if (refused(ref.problem(), kDashboardLoad))
                continue;
            auto read = docs->get(ref);
            const DocumentSnapshot snapshot = co_await std::move(read);
            if (snapshot.exists) {
                found = DashboardSnapshotDto::fromJson(app::cloud::fieldMapToJson(snapshot.data));
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(kDashboardLoad, failure);
        co_return std::nullopt;
    }
    co_return found;
}

QCoro::Task<void> TessalyFirestoreStore::saveDashboardSnapshot(QString franchiseId, QString kind,
                                                               DashboardSnapshotDto snapshot) {
    std::exception_ptr failure;
    try {
        const Json object = snapshot.toJson();
        for (const QString& id : aliasIds(franchiseId)) {
            auto docs = firestore();
            if (!docs)
                continue;
            const DocumentRef ref = franchiseCollection(id, QStringLiteral("dashboards")).doc(kind);
            if (refused(ref.problem(), kDashboardSave))
                continue;
            auto write = docs->set(ref, withUpdatedAt(object), SetMode::Merge);
            co_await std::move(write);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportFailure(kDashboardSave, failure);
}

QCoro::Task<std::vector<CatchupDto>> TessalyFirestoreStore::loadCatchups(QString franchiseId) {
    KeyedMerge<CatchupDto> merged;
    std::exception_ptr failure;
    try {
        for (const QString& id : aliasIds(franchiseId)) {
            auto docs = firestore();
            if (!docs)
                continue;
            const CollectionRef collection = franchiseCollection(id, QStringLiteral("catchups"));
            if (refused(collection.problem(), kCatchupsLoad))
                continue;
            auto read = docs->get(Query::all(collection));
            const QuerySnapshot result = co_await std::move(read);
            for (const DocumentSnapshot& doc : result.docs) {
                CatchupDto catchup = CatchupDto::fromJson(app::cloud::fieldMapToJson(doc.data));
                const QString key = catchup.slug.trimmed();
                if (!key.isEmpty())
                    merged.put(key, std::move(catchup));
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(kCatchupsLoad, failure);
        co_return std::vector<CatchupDto>{};
    }
    co_return merged.values();
}

QCoro::Task<void> TessalyFirestoreStore::saveCatchups(QString franchiseId,
                                                      std::vector<CatchupDto> catchups) {
    std::exception_ptr failure;
    try {
        for (const QString& id : aliasIds(franchiseId)) {
            for (const CatchupDto& catchup : catchups) {
                const QString slug = catchup.slug.trimmed();
                if (slug.isEmpty())
                    continue;
                auto docs = firestore();
                if (!docs)
                    break;
                const DocumentRef ref =
                    franchiseCollection(id, QStringLiteral("catchups")).doc(slug);
                if (refused(ref.problem(), kCatchupsSave))
                    continue;
                auto write = docs->set(ref, withUpdatedAt(catchup.toJson()), SetMode::Merge);
                co_await std::move(write);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportFailure(kCatchupsSave, failure);
}

QCoro::Task<std::vector<Json>>
TessalyFirestoreStore::loadTenantCatchupAssignments(QString tenantId) {
    std::vector<Json> out;
    const QString tenant = tenantId.trimmed();
    auto docs = firestore();
    if (tenant.isEmpty() || !docs)
        co_return out;
    std::exception_ptr failure;
    try {
        const CollectionRef collection = CollectionRef::fromSegments(
            {QStringLiteral("tenants"), tenant, QStringLiteral("catchupAssignments")});
        if (refused(collection.problem(), kAssignmentsLoad))
            co_return out;
        auto read = docs->get(Query::all(collection));
        const QuerySnapshot result = co_await std::move(read);
        for (const DocumentSnapshot& doc : result.docs) {
            Json data = app::cloud::fieldMapToJson(doc.data);
            if (!data.is_object())
                data = Json::object();
            data["id"] = json::toStd(doc.id());
            out.push_back(std::move(data));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(kAssignmentsLoad, failure);
        co_return std::vector<Json>{};
    }
    co_return out;
}

QCoro::Task<std::optional<Json>> TessalyFirestoreStore::loadCentreStoryOverride(QString franchiseId,
                                                                                QString slug) {
    const QString key = storySlug(slug);
    if (key.isEmpty())
        co_return std::nullopt;
    KeyedMerge<Newest> kept;
    std::exception_ptr failure;
    try {
        for (const QString& id : aliasIds(franchiseId)) {
            auto docs = firestore();
            if (!docs)
                continue;
            const DocumentRef ref =
                franchiseCollection(id, QStringLiteral("centre_stories")).doc(key);
            if (refused(ref.problem(), kStoryLoad))
                continue;
            auto read = docs->get(ref);
            const DocumentSnapshot doc = co_await std::move(read);
            if (!doc.exists || doc.data.isEmpty())
                continue;
            keepNewest(kept, key, app::cloud::fieldMapToJson(doc.data), readUpdatedAt(doc.data));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(kStoryLoad, failure);
        co_return std::nullopt;
    }
    if (const Newest* found = kept.find(key)) {
        std::optional<Json> story = found->value;
        co_return story;
    }
    co_return std::nullopt;
}

QCoro::Task<std::vector<Json>> TessalyFirestoreStore::loadCentreStoryOverrides(
    QString franchiseId, std::optional<QString> language, std::optional<QString> level) {
    const QString languageFilter = language.value_or(QString()).trimmed().toLower();
    const QString levelFilter = level.value_or(QString()).trimmed();
    KeyedMerge<Newest> kept;
    std::exception_ptr failure;
    try {
        for (const QString& id : aliasIds(franchiseId)) {
            auto docs = firestore();
            if (!docs)
                continue;
            const CollectionRef collection =
                franchiseCollection(id, QStringLiteral("centre_stories"));
            if (refused(collection.problem(), kStoryList))
                continue;
            auto read = docs->get(Query::all(collection));
            const QuerySnapshot result = co_await std::move(read);
            for (const DocumentSnapshot& doc : result.docs) {
                FieldValue name = doc.data.value(QStringLiteral("slug"));
                if (name.isNull())
                    name = doc.data.value(QStringLiteral("story_slug"));
                const QString key = storySlug(name.isNull() ? doc.id() : fieldText(name));
                if (key.isEmpty())
                    continue;
                const FieldValue docLanguage = doc.data.value(QStringLiteral("language"));
                const FieldValue docLevel = doc.data.value(QStringLiteral("level"));
                const QString lang =
                    docLanguage.isNull() ? QString() : fieldText(docLanguage).trimmed();
                const QString lvl = docLevel.isNull() ? QString() : fieldText(docLevel).trimmed();
                if (!languageFilter.isEmpty() && lang.toLower() != languageFilter)
                    continue;
                if (!levelFilter.isEmpty() && lvl != levelFilter)
                    continue;
                Json value = app::cloud::fieldMapToJson(doc.data);
                value["slug"] = json::toStd(key);
                keepNewest(kept, key, std::move(value), readUpdatedAt(doc.data));
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(kStoryList, failure);
        co_return std::vector<Json>{};
    }
    std::vector<Json> out;
    for (const Newest& n : kept.values())
        out.push_back(n.value);
    co_return out;
}

QCoro::Task<void> TessalyFirestoreStore::saveCentreStoryOverride(QString franchiseId, Json story,
                                                                 QString slug) {
    const QString key = storySlug(slug);
    if (key.isEmpty())
        co_return;
    std::exception_ptr failure;
    try {
        Json copy = story.is_object() ? story : Json::object();
        copy["slug"] = json::toStd(key);
        copy["story_slug"] = json::toStd(key);
        copy["updated_at"] = json::toStd(updatedAtText(copy));
        const FieldMap fields = app::cloud::fieldMapFromJson(copy);
        for (const QString& id : aliasIds(franchiseId)) {
            auto docs = firestore();
            if (!docs)
                continue;
            const DocumentRef ref =
                franchiseCollection(id, QStringLiteral("centre_stories")).doc(key);
            if (refused(ref.problem(), kStorySave))
                continue;
            auto write = docs->set(ref, fields, SetMode::Merge);
            co_await std::move(write);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportFailure(kStorySave, failure);
}

QCoro::Task<void> TessalyFirestoreStore::deleteCentreStoryOverride(QString franchiseId,
                                                                   QString slug) {
    const QString key = storySlug(slug);
    if (key.isEmpty())
        co_return;
    std::exception_ptr failure;
    try {
        for (const QString& id : aliasIds(franchiseId)) {
            auto docs = firestore();
            if (!docs)
                continue;
            const DocumentRef ref =
                franchiseCollection(id, QStringLiteral("centre_stories")).doc(key);
            if (refused(ref.problem(), kStoryDelete))
                continue;
            auto remove = docs->remove(ref);
            co_await std::move(remove);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportFailure(kStoryDelete, failure);
}

QCoro::Task<void> TessalyFirestoreStore::saveStoryReviewEvent(Json event, QString franchiseId) {
    std::exception_ptr failure;
    try {
        Json copy = event.is_object() ? event : Json::object();
        QString eventId;
        if (const Json* given = json::find(copy, {"event_id", "story_slug"}))
            eventId = jsonText(*given).trimmed();
        else
            eventId = QString::number(QDateTime::currentMSecsSinceEpoch());
        auto docs = firestore();
        if (eventId.isEmpty() || !docs)
            co_return;
        copy["franchise_id"] = json::toStd(franchiseId.trimmed());
        copy["updated_at"] = json::toStd(updatedAtText(copy));
        const FieldMap fields = app::cloud::fieldMapFromJson(copy);
        for (const QString& id : aliasIds(franchiseId)) {
            docs = firestore();
            if (!docs)
                continue;
            const DocumentRef ref =
                franchiseCollection(id, QStringLiteral("story_review_events")).doc(eventId);
            if (refused(ref.problem(), kReviewSave))
                continue;
            auto write = docs->set(ref, fields, SetMode::Merge);
            co_await std::move(write);
        }
        docs = firestore();
        const DocumentRef queued =
            schemaRoot().collection(QStringLiteral("story_review_queue")).doc(eventId);
        if (docs && !refused(queued.problem(), kReviewSave)) {
            auto write = docs->set(queued, fields, SetMode::Merge);
            co_await std::move(write);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportFailure(kReviewSave, failure);
}

} // namespace tessaly::contract
