#include "app/app_contract/tessaly_firestore_store.h"

#include "app/app_contract/keyed_merge.h"
#include "app/cloud/cloud_error.h"
#include "app/cloud/document_store.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/services/session_flag.h"

#include <QDateTime>
#include <stdexcept>

namespace tessaly::contract {
namespace {

using app::cloud::CloudException;
using app::cloud::CollectionRef;
using app::cloud::DocumentRef;
using app::cloud::DocumentSnapshot;
using app::cloud::DocumentStore;
using app::cloud::FieldMap;
using app::cloud::FieldValue;
using app::cloud::Query;
using app::cloud::QuerySnapshot;
using app::cloud::SetMode;

// Off for the session once the cloud refused this account or was out of reach.
SessionFlag gMirrorDisabled;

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
            gMirrorDisabled.raise();
            return true;
        }
    } catch (...) {
        // Any other failure leaves the mirror on.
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

// The path under each alias id.
auto documentIn(QString collection, QString id) {
    return [collection, id](const QString& aliasId) {
        return franchiseCollection(aliasId, collection).doc(id);
    };
}

auto collectionIn(QString collection) {
    return
        [collection](const QString& aliasId) { return franchiseCollection(aliasId, collection); };
}

// The calls made on a path, each answering whether a walk goes on.
auto reading(std::function<bool(const DocumentSnapshot&)> take) {
    return [take](DocumentStore& docs, DocumentRef ref) -> QCoro::Task<bool> {
        auto read = docs.get(ref);
        const DocumentSnapshot snapshot = co_await std::move(read);
        co_return take(snapshot);
    };
}

auto listing(std::function<void(const QuerySnapshot&)> take) {
    return [take](DocumentStore& docs, CollectionRef collection) -> QCoro::Task<bool> {
        auto read = docs.get(Query::all(collection));
        const QuerySnapshot result = co_await std::move(read);
        take(result);
        co_return true;
    };
}

auto writing(std::function<FieldMap()> fieldsOf) {
    return [fieldsOf](DocumentStore& docs, DocumentRef ref) -> QCoro::Task<bool> {
        auto write = docs.set(ref, fieldsOf(), SetMode::Merge);
        co_await std::move(write);
        co_return true;
    };
}

// A write or removal that counts the documents it reached, so that a caller can tell whether
// every alias path was done (a path the service cannot name is skipped without a count).
auto countedWrite(FieldMap fields, std::shared_ptr<int> done) {
    return [fields, done](DocumentStore& docs, DocumentRef ref) -> QCoro::Task<bool> {
        auto set = docs.set(ref, fields, SetMode::Merge);
        co_await std::move(set);
        ++*done;
        co_return true;
    };
}

auto countedRemoval(std::shared_ptr<int> done) {
    return [done](DocumentStore& docs, DocumentRef ref) -> QCoro::Task<bool> {
        auto remove = docs.remove(ref);
        co_await std::move(remove);
        ++*done;
        co_return true;
    };
}

} // namespace

TessalyFirestoreStore::TessalyFirestoreStore(Options options) : options_(std::move(options)) {
    if (!options_.aliases)
        throw std::invalid_argument("TessalyFirestoreStore needs the alias ids");
}

bool TessalyFirestoreStore::mirrorDisabled() {
    return gMirrorDisabled.raised();
}

void TessalyFirestoreStore::resetForTests() {
    gMirrorDisabled.lower();
}

bool TessalyFirestoreStore::isAvailable() const {
    return options_.documents && options_.cloudReady && options_.cloudReady();
}

std::shared_ptr<app::cloud::DocumentStore> TessalyFirestoreStore::firestore() const {
    if (gMirrorDisabled.raised() || !isAvailable())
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

template <class Work>
QCoro::Task<bool> TessalyFirestoreStore::reported(QString text, Work work) const {
    std::exception_ptr failure;
    try {
        auto run = work();
        co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(text, failure);
        co_return false;
    }
    co_return true;
}

template <class Path, class Call>
QCoro::Task<bool> TessalyFirestoreStore::onPath(Path path, QString text, Call call) const {
    auto docs = firestore();
    if (!docs || refused(path.problem(), text))
        co_return true;
    auto run = call(*docs, path);
    const bool more = co_await std::move(run);
    co_return more;
}

template <class PathOf, class Call>
QCoro::Task<bool> TessalyFirestoreStore::eachAliasPath(QString franchiseId, QString text,
                                                       PathOf pathOf, Call call) const {
    auto walk = [this, franchiseId, text, pathOf, call]() -> QCoro::Task<void> {
        for (const QString& id : aliasIds(franchiseId)) {
            auto step = onPath(pathOf(id), text, call);
            const bool more = co_await std::move(step);
            if (!more)
                break;
        }
    };
    return reported(text, walk);
}

QCoro::Task<std::optional<DashboardSnapshotDto>>
TessalyFirestoreStore::loadDashboardSnapshot(QString franchiseId, QString kind) {
    std::optional<DashboardSnapshotDto> found;
    auto take = [&found](const DocumentSnapshot& snapshot) {
        if (snapshot.exists)
            found = DashboardSnapshotDto::fromJson(app::cloud::fieldMapToJson(snapshot.data));
        return !snapshot.exists;
    };
    auto walk = eachAliasPath(franchiseId, kDashboardLoad,
                              documentIn(QStringLiteral("dashboards"), kind), reading(take));
    const bool ok = co_await std::move(walk);
    if (!ok)
        co_return std::nullopt;
    co_return found;
}

QCoro::Task<void> TessalyFirestoreStore::saveDashboardSnapshot(QString franchiseId, QString kind,
                                                               DashboardSnapshotDto snapshot) {
    const Json object = snapshot.toJson();
    auto walk =
        eachAliasPath(franchiseId, kDashboardSave, documentIn(QStringLiteral("dashboards"), kind),
                      writing([object] { return withUpdatedAt(object); }));
    co_await std::move(walk);
}

QCoro::Task<std::vector<CatchupDto>> TessalyFirestoreStore::loadCatchups(QString franchiseId) {
    KeyedMerge<CatchupDto> merged;
    auto take = [&merged](const QuerySnapshot& result) {
        for (const DocumentSnapshot& doc : result.docs) {
            CatchupDto catchup = CatchupDto::fromJson(app::cloud::fieldMapToJson(doc.data));
            const QString key = catchup.slug.trimmed();
            if (!key.isEmpty())
                merged.put(key, std::move(catchup));
        }
    };
    auto walk = eachAliasPath(franchiseId, kCatchupsLoad, collectionIn(QStringLiteral("catchups")),
                              listing(take));
    const bool ok = co_await std::move(walk);
    if (!ok)
        co_return std::vector<CatchupDto>{};
    co_return merged.values();
}

QCoro::Task<void> TessalyFirestoreStore::saveCatchups(QString franchiseId,
                                                      std::vector<CatchupDto> catchups) {
    // One document a catchup under each alias id, so the walk is written out here.
    auto walk = [this, &franchiseId, &catchups]() -> QCoro::Task<void> {
        for (const QString& id : aliasIds(franchiseId)) {
            for (const CatchupDto& catchup : catchups) {
                const QString slug = catchup.slug.trimmed();
                if (slug.isEmpty())
                    continue;
                const DocumentRef ref =
                    franchiseCollection(id, QStringLiteral("catchups")).doc(slug);
                auto write =
                    onPath(ref, kCatchupsSave,
                           writing([&catchup] { return withUpdatedAt(catchup.toJson()); }));
                co_await std::move(write);
            }
        }
    };
    auto saving = reported(kCatchupsSave, walk);
    co_await std::move(saving);
}

QCoro::Task<std::vector<Json>>
TessalyFirestoreStore::loadTenantCatchupAssignments(QString tenantId) {
    std::vector<Json> out;
    const QString tenant = tenantId.trimmed();
    if (tenant.isEmpty() || !firestore())
        co_return out;
    const CollectionRef collection = CollectionRef::fromSegments(
        {QStringLiteral("tenants"), tenant, QStringLiteral("catchupAssignments")});
    auto take = [&out](const QuerySnapshot& result) {
        for (const DocumentSnapshot& doc : result.docs) {
            Json data = app::cloud::fieldMapToJson(doc.data);
            if (!data.is_object())
                data = Json::object();
            data["id"] = json::toStd(doc.id());
            out.push_back(std::move(data));
        }
    };
    auto read = reported(kAssignmentsLoad,
                         [&] { return onPath(collection, kAssignmentsLoad, listing(take)); });
    const bool ok = co_await std::move(read);
    if (!ok)
        co_return std::vector<Json>{};
    co_return out;
}

QCoro::Task<std::optional<Json>> TessalyFirestoreStore::loadCentreStoryOverride(QString franchiseId,
                                                                                QString slug) {
    const QString key = storySlug(slug);
    if (key.isEmpty())
        co_return std::nullopt;
    KeyedMerge<Newest> kept;
    auto take = [&kept, &key](const DocumentSnapshot& doc) {
        if (doc.exists && !doc.data.isEmpty())
            keepNewest(kept, key, app::cloud::fieldMapToJson(doc.data), readUpdatedAt(doc.data));
        return true;
    };
    auto walk = eachAliasPath(franchiseId, kStoryLoad,
                              documentIn(QStringLiteral("centre_stories"), key), reading(take));
    const bool ok = co_await std::move(walk);
    if (!ok)
        co_return std::nullopt;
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
    auto take = [&](const QuerySnapshot& result) {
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
    };
    auto walk = eachAliasPath(franchiseId, kStoryList,
                              collectionIn(QStringLiteral("centre_stories")), listing(take));
    const bool ok = co_await std::move(walk);
    if (!ok)
        co_return std::vector<Json>{};
    std::vector<Json> out;
    for (const Newest& n : kept.values())
        out.push_back(n.value);
    co_return out;
}

QCoro::Task<bool> TessalyFirestoreStore::saveCentreStoryOverride(QString franchiseId, Json story,
                                                                 QString slug) {
    const QString key = storySlug(slug);
    if (key.isEmpty() || aliasIds(franchiseId).isEmpty())
        co_return false;
    Json copy = story.is_object() ? story : Json::object();
    copy["slug"] = json::toStd(key);
    copy["story_slug"] = json::toStd(key);
    copy["updated_at"] = json::toStd(updatedAtText(copy));
    const FieldMap fields = app::cloud::fieldMapFromJson(copy);
    auto written = std::make_shared<int>(0);
    const int aliases = int(aliasIds(franchiseId).size());
    auto walk =
        eachAliasPath(franchiseId, kStorySave, documentIn(QStringLiteral("centre_stories"), key),
                      countedWrite(fields, written));
    const bool ok = co_await std::move(walk);
    co_return ok&&* written == aliases;
}

QCoro::Task<bool> TessalyFirestoreStore::deleteCentreStoryOverride(QString franchiseId,
                                                                   QString slug) {
    const QString key = storySlug(slug);
    if (key.isEmpty())
        co_return true;
    if (aliasIds(franchiseId).isEmpty())
        co_return false;
    auto removed = std::make_shared<int>(0);
    const int aliases = int(aliasIds(franchiseId).size());
    auto walk =
        eachAliasPath(franchiseId, kStoryDelete, documentIn(QStringLiteral("centre_stories"), key),
                      countedRemoval(removed));
    const bool ok = co_await std::move(walk);
    co_return ok&&* removed == aliases;
}

QCoro::Task<bool> TessalyFirestoreStore::saveStoryReviewEvent(Json event, QString franchiseId) {
    Json copy = event.is_object() ? event : Json::object();
    QString eventId;
    if (const Json* given = json::find(copy, {"event_id", "story_slug"}))
        eventId = jsonText(*given).trimmed();
    else
        eventId = QString::number(QDateTime::currentMSecsSinceEpoch());
    if (eventId.isEmpty() || !firestore())
        co_return false;
    copy["franchise_id"] = json::toStd(franchiseId.trimmed());
    copy["updated_at"] = json::toStd(updatedAtText(copy));
    const FieldMap fields = app::cloud::fieldMapFromJson(copy);
    auto written = std::make_shared<int>(0);
    const auto write = countedWrite(fields, written);
    const int aliases = int(aliasIds(franchiseId).size());
    auto walk = eachAliasPath(franchiseId, kReviewSave,
                              documentIn(QStringLiteral("story_review_events"), eventId), write);
    const bool ok = co_await std::move(walk);
    if (!ok)
        co_return false;
    const DocumentRef queued =
        schemaRoot().collection(QStringLiteral("story_review_queue")).doc(eventId);
    auto queue = reported(kReviewSave, [&] { return onPath(queued, kReviewSave, write); });
    const bool inQueue = co_await std::move(queue);
    co_return inQueue&&* written == aliases + 1;
}

} // namespace tessaly::contract
