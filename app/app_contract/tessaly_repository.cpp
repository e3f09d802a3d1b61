/*
 * Builds a centre's dashboard and catch-ups from the device cache, the cloud mirror and the
 * gateway. Each load reads both copies first, then asks the gateway unless an earlier 404 raised
 * that load's session flag. Some refusals let the copies answer alone, while other gateway errors
 * reach the caller. Dashboard results are written back even when they come from copies; catch-ups
 * are written back only after a gateway answer. The two flags are shared by all repository objects
 * in the process.
 */
#include "app/app_contract/tessaly_repository.h"

#include "app/api/gateway_api_client.h"
#include "app/app_contract/contract_dtos.h"
#include "app/app_contract/keyed_merge.h"
#include "app/app_contract/tessaly_api_client.h"
#include "app/app_contract/tessaly_firestore_store.h"
#include "app/app_contract/tessaly_local_cache.h"
#include "app/services/session_flag.h"

#include <stdexcept>

namespace tessaly::contract {
namespace {

// The gateway answered 404 for the centre dashboard or the catch-ups: not asked again in this
// session.
SessionFlag gDashboardUnavailable;
// Separate from the dashboard flag, so a 404 for one resource leaves the other still being asked.
SessionFlag gCatchupsUnavailable;

const QString kInstitution = QStringLiteral("institution");

// Decides whether a failed gateway call may be answered from the stored copies. An error without a
// status matches none of the three codes and is therefore rethrown by the callers. Of these codes
// only 404 also raises a session flag; after 401 or 422 the next load asks again.
bool answersFromCopies(std::optional<int> status) {
    return status == 404 || status == 401 || status == 422;
}

// A value that is not a string is given as its JSON text, so a numeric slug 12 becomes "12"
// instead of being lost.
std::optional<QString> textAtKeys(const Json& object, json::Keys keys) {
    const Json* value = json::find(object, keys);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return json::toQString(*value);
    return QString::fromUtf8(json::dump(*value));
}

std::optional<DashboardSnapshot> asRecord(const std::optional<DashboardSnapshotDto>& dto) {
    if (!dto)
        return std::nullopt;
    return toDomain(*dto, DashboardKind::institution);
}

} // namespace

TessalyRepositoryImpl::TessalyRepositoryImpl(Options options) : options_(std::move(options)) {
    if (!options_.apiClient || !options_.localCache || !options_.firestoreStore ||
        !options_.gatewayClient)
        throw std::invalid_argument("TessalyRepositoryImpl needs every collaborator");
}

bool TessalyRepositoryImpl::dashboardUnavailable() {
    return gDashboardUnavailable.raised();
}

bool TessalyRepositoryImpl::catchupsUnavailable() {
    return gCatchupsUnavailable.raised();
}

void TessalyRepositoryImpl::resetForTests() {
    gDashboardUnavailable.lower();
    gCatchupsUnavailable.lower();
}

// Puts the lists of all present snapshots together by trimmed key, in argument order. The summary
// is not recounted from the merged lists: it is taken whole from the last snapshot present. With
// local, cloud and gateway passed in that order, the gateway's summary is used if there is one,
// else the cloud's, else the local one.
DashboardSnapshot TessalyRepositoryImpl::mergeDashboardSnapshots(
    const std::optional<DashboardSnapshot>& first, const std::optional<DashboardSnapshot>& second,
    DashboardKind kind, const std::optional<DashboardSnapshot>& third) {
    KeyedMerge<TeachingSpace> spaces;
    KeyedMerge<ClassSession> sessions;
    KeyedMerge<Catchup> catchups;
    KeyedMerge<StudentSummary> students;
    // Points into the caller's optionals, which outlive this synchronous call.
    const DashboardSnapshot* last = nullptr;
    for (const auto* snapshot : {&first, &second, &third}) {
        if (!*snapshot)
            continue;
        last = &**snapshot;
        for (const auto& x : last->teachingSpaces())
            spaces.put(x.slug.trimmed(), x);
        for (const auto& x : last->classSessions())
            sessions.put(x.slug.trimmed(), x);
        for (const auto& x : last->catchups())
            catchups.put(x.id().trimmed(), x);
        for (const auto& x : last->students())
            students.put(x.slug().trimmed(), x);
    }
    // The fallback summary is built only when no snapshot was present, so its four counts are all
    // 0.
    DashboardSummary summary =
        last ? last->summary()
             : DashboardSummary({kind,
                                 kind == DashboardKind::parent ? QStringLiteral("Parent")
                                                               : QStringLiteral("Institution"),
                                 QStringLiteral("Tessaly"), students.size(), spaces.size(),
                                 sessions.size(), catchups.size(), std::nullopt});
    DashboardSnapshot::Fields f{std::move(summary)};
    f.teachingSpaces = spaces.values();
    f.classSessions = sessions.values();
    f.catchups = catchups.values();
    f.students = students.values();
    // The roster day follows the same rule as the summary: the last snapshot present decides, even
    // if its own day is unset.
    if (last)
        f.rosterDay = last->rosterDay();
    return DashboardSnapshot(std::move(f));
}

// Entries with a blank slug are left out. The rest are put in list order, so callers choose the
// precedence by how they join their lists.
std::vector<CatchupDto> TessalyRepositoryImpl::mergeCatchups(const std::vector<CatchupDto>& list) {
    KeyedMerge<CatchupDto> merged;
    for (const CatchupDto& c : list) {
        const QString key = c.slug.trimmed();
        if (!key.isEmpty())
            merged.put(key, c);
    }
    return merged.values();
}

// The device is written first. A refused preference throws out of here, so the cloud is then not
// written and the dashboard load fails as well.
QCoro::Task<DashboardSnapshot> TessalyRepositoryImpl::saveBoth(QString franchiseId,
                                                               DashboardSnapshot snapshot) {
    const DashboardSnapshotDto dto = toDto(snapshot);
    auto local = options_.localCache->saveDashboardSnapshot(franchiseId, kInstitution, dto);
    co_await std::move(local);
    auto cloud = options_.firestoreStore->saveDashboardSnapshot(franchiseId, kInstitution, dto);
    co_await std::move(cloud);
    co_return snapshot;
}

QCoro::Task<DashboardSnapshot>
TessalyRepositoryImpl::loadInstitutionDashboard(QString day, QString franchiseId) {
    auto readLocal = options_.localCache->loadDashboardSnapshot(franchiseId, kInstitution);
    const std::optional<DashboardSnapshot> local = asRecord(co_await std::move(readLocal));
    auto readCloud = options_.firestoreStore->loadDashboardSnapshot(franchiseId, kInstitution);
    const std::optional<DashboardSnapshot> cloud = asRecord(co_await std::move(readCloud));

    std::optional<DashboardSnapshotDto> gateway;
    // Once the flag is raised the gateway step is skipped and the result comes from the copies, as
    // after a fresh 404.
    if (!gDashboardUnavailable.raised()) {
        std::exception_ptr failure;
        std::optional<int> status;
        try {
            auto ask = options_.apiClient->getInstitutionDashboard(day, franchiseId);
            gateway = co_await std::move(ask);
        } catch (const TessalyApiError& e) {
            status = e.statusCode();
            failure = std::current_exception();
        }
        // Rethrowing here leaves before any save, so both copies stay as they were. Errors of
        // other types than TessalyApiError are not caught at all and pass straight to the caller.
        if (failure && !answersFromCopies(status))
            std::rethrow_exception(failure);
        if (status == 404)
            gDashboardUnavailable.raise();
    }

    // A gateway answer is final even if it lists no students; the separate student request belongs
    // to the path without one.
    if (gateway) {
        DashboardSnapshot merged =
            mergeDashboardSnapshots(local, cloud, DashboardKind::institution,
                                    toDomain(*gateway, DashboardKind::institution));
        auto save = saveBoth(franchiseId, std::move(merged));
        DashboardSnapshot saved = co_await std::move(save);
        co_return saved;
    }

    DashboardSnapshot merged =
        mergeDashboardSnapshots(local, cloud, DashboardKind::institution, std::nullopt);
    // Without a gateway dashboard, the students are requested separately only if the copies hold
    // none.
    if (merged.students().empty()) {
        auto fetch = loadStudentsFromGateway(franchiseId);
        std::vector<StudentSummary> learners = co_await std::move(fetch);
        if (!learners.empty()) {
            // The summary is rebuilt because the student count has changed: with 5 learners and
            // copies holding 2 teaching spaces it counts 5 and 2, and carries the requested day.
            // learners.size() must be read before the list is moved into the fields below.
            DashboardSnapshot::Fields f{DashboardSummary(
                {DashboardKind::institution, QStringLiteral("Institution"),
                 QStringLiteral("Tessaly"), qint64(learners.size()),
                 qint64(merged.teachingSpaces().size()), qint64(merged.classSessions().size()),
                 qint64(merged.catchups().size()), day})};
            f.teachingSpaces = merged.teachingSpaces();
            f.classSessions = merged.classSessions();
            f.catchups = merged.catchups();
            f.students = std::move(learners);
            f.rosterDay = merged.rosterDay();
            merged = DashboardSnapshot(std::move(f));
        }
    }
    // The copies are saved back too, which brings device and cloud to the same merged state. With
    // no copies and no learners, an empty dashboard is stored.
    auto save = saveBoth(franchiseId, std::move(merged));
    DashboardSnapshot saved = co_await std::move(save);
    co_return saved;
}

// A best-effort request: any failure, or an answer that is not an array, gives an empty list, and
// the caller then keeps the dashboard it has.
QCoro::Task<std::vector<StudentSummary>>
TessalyRepositoryImpl::loadStudentsFromGateway(QString franchiseId) {
    std::vector<StudentSummary> out;
    try {
        auto fetch = options_.gatewayClient->getStudents(franchiseId);
        const Json list = co_await std::move(fetch);
        if (list.is_array()) {
            for (const Json& row : list) {
                if (!row.is_object())
                    continue;
                // A student needs a slug that is not blank. A missing name becomes empty text,
                // while level and story stay unset.
                const QString slug = textAtKeys(row, {"slug", "student_slug"}).value_or(QString());
                if (slug.trimmed().isEmpty())
                    continue;
                out.emplace_back(StudentSummary::Fields{
                    slug,
                    textAtKeys(row, {"display_name", "displayName", "name", "studentName"})
                        .value_or(QString()),
                    textAtKeys(row, {"level_code", "levelCode"}),
                    textAtKeys(row, {"story_code", "storyCode"})});
            }
        }
    } catch (...) {
        // Drops rows already read, so a failure midway never yields a partial list.
        out.clear();
    }
    co_return out;
}

QCoro::Task<std::vector<Catchup>> TessalyRepositoryImpl::loadCatchups(QString franchiseId) {
    auto readLocal = options_.localCache->loadCatchups(franchiseId);
    const std::vector<CatchupDto> local = co_await std::move(readLocal);
    auto readCloud = options_.firestoreStore->loadCatchups(franchiseId);
    const std::vector<CatchupDto> cloud = co_await std::move(readCloud);

    // Cloud entries come before local ones here, the reverse of the dashboard merge; this order is
    // what mergeCatchups sees.
    std::vector<CatchupDto> copies = cloud;
    copies.insert(copies.end(), local.begin(), local.end());
    // The copies are merged for the answer but not written back.
    if (gCatchupsUnavailable.raised()) {
        std::vector<Catchup> fromCopies = toDomain(mergeCatchups(copies));
        co_return fromCopies;
    }

    std::optional<std::vector<CatchupDto>> gateway;
    std::exception_ptr failure;
    std::optional<int> status;
    try {
        auto ask = options_.apiClient->getCatchups(franchiseId);
        gateway = co_await std::move(ask);
    } catch (const TessalyApiError& e) {
        status = e.statusCode();
        failure = std::current_exception();
    }
    if (failure) {
        if (!answersFromCopies(status))
            std::rethrow_exception(failure);
        if (status == 404)
            gCatchupsUnavailable.raise();
        std::vector<Catchup> fromCopies = toDomain(mergeCatchups(copies));
        co_return fromCopies;
    }

    // Past the failure branch the gateway list is certainly set, so it can be dereferenced. It
    // goes in after both copies.
    std::vector<CatchupDto> all = copies;
    all.insert(all.end(), gateway->begin(), gateway->end());
    const std::vector<CatchupDto> merged = mergeCatchups(all);
    auto saveLocal = options_.localCache->saveCatchups(franchiseId, merged);
    co_await std::move(saveLocal);
    // The device keeps the merged list, while the cloud is sent just what the gateway answered.
    // This runs only if the device write succeeded.
    auto saveCloud = options_.firestoreStore->saveCatchups(franchiseId, *gateway);
    co_await std::move(saveCloud);
    std::vector<Catchup> result = toDomain(merged);
    co_return result;
}

} // namespace tessaly::contract
