#pragma once

#include "app/app_contract/contract_aliases.h"
#include "app/app_contract/contract_dtos.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly::app::cloud {
class DocumentStore;
class DocumentRef;
} // namespace tessaly::app::cloud

namespace tessaly::contract {

// The cloud copy of a centre's dashboard, catch-ups and stories below tessaly_app/schema_v1,
// written under every alias id of the centre. A best-effort mirror: it never throws, answers
// absent or empty when the cloud is missing or refuses, and after the first permission or
// connection failure stays silent for the rest of the run (in every store object).
class TessalyFirestoreStore {
public:
    struct Options {
        std::shared_ptr<app::cloud::DocumentStore> documents; // null: no cloud
        std::function<bool()> cloudReady;                     // the cloud app is initialised
        FranchiseAliases aliases;                             // required
    };
    explicit TessalyFirestoreStore(Options options);

    bool isAvailable() const;

    QCoro::Task<std::optional<DashboardSnapshotDto>> loadDashboardSnapshot(QString franchiseId,
                                                                           QString kind);
    QCoro::Task<void> saveDashboardSnapshot(QString franchiseId, QString kind,
                                            DashboardSnapshotDto snapshot);
    QCoro::Task<std::vector<CatchupDto>> loadCatchups(QString franchiseId);
    QCoro::Task<void> saveCatchups(QString franchiseId, std::vector<CatchupDto> catchups);
    // The documents of tenants/<id>/catchupAssignments, each with "id" its document id.
    QCoro::Task<std::vector<Json>> loadTenantCatchupAssignments(QString tenantId);

    // Centre stories, by the slug trimmed and upper-cased; the newest copy among the aliases wins.
    QCoro::Task<std::optional<Json>> loadCentreStoryOverride(QString franchiseId, QString slug);
    QCoro::Task<std::vector<Json>>
    loadCentreStoryOverrides(QString franchiseId, std::optional<QString> language = std::nullopt,
                             std::optional<QString> level = std::nullopt);
    // True when the copy was written under every alias id; false when the cloud is off, the
    // slug is blank or a write failed.
    QCoro::Task<bool> saveCentreStoryOverride(QString franchiseId, Json story, QString slug);
    // True when the copy is gone under every alias id (a blank slug names none); false when the
    // cloud is off or a removal failed, so the centre still has it.
    QCoro::Task<bool> deleteCentreStoryOverride(QString franchiseId, QString slug);
    // Under every alias id and once in the queue all centres share. True when all of these
    // were written; false when the cloud is off, the event has no id or a write failed.
    QCoro::Task<bool> saveStoryReviewEvent(Json event, QString franchiseId);

    // Off for the rest of the session after a refusal or an offline failure; a new sign-in
    // tries the cloud again.
    static bool mirrorDisabled();
    static void resetForTests();

private:
    std::shared_ptr<app::cloud::DocumentStore> firestore() const;
    // The alias ids of the call, or none when the mirror is off.
    QStringList aliasIds(const QString& franchiseId) const;
    void reportFailure(const QString& text, const std::exception_ptr& error) const;
    // Awaits the work; its failure is reported with the operation's line and answers false.
    template <class Work> QCoro::Task<bool> reported(QString text, Work work) const;
    // One call on the path while the mirror is on; a path the service cannot name is skipped
    // with the operation's line. The call answers whether a walk goes on.
    template <class Path, class Call>
    QCoro::Task<bool> onPath(Path path, QString text, Call call) const;
    // The call on the path under each alias id in turn, reported as one operation.
    template <class PathOf, class Call>
    QCoro::Task<bool> eachAliasPath(QString franchiseId, QString text, PathOf pathOf,
                                    Call call) const;

    Options options_;
};

} // namespace tessaly::contract
