#pragma once

#include "app/app_contract/contract_aliases.h"
#include "app/app_contract/contract_dtos.h"
#include "app/core/errors.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <vector>

namespace tessaly {
class Preferences;
}

namespace tessaly::contract {

// The preferences store refused a write.
class LocalCacheWriteError : public TessalyException {
public:
    explicit LocalCacheWriteError(const QString& key)
        : TessalyException(QStringLiteral("Could not write the preference ") + key, NotForUsers{}) {
    }
};

// The last dashboard and catch-up list of a centre on the device, as JSON text in the
// preferences store, written under every alias id of the centre and read across them.
class TessalyLocalCache {
public:
    struct Options {
        std::function<Preferences&()> preferences; // required
        FranchiseAliases aliases;                  // required
    };
    explicit TessalyLocalCache(Options options);

    // `kind` "parent" is the parent dashboard; any other text the institution one.
    QCoro::Task<std::optional<DashboardSnapshotDto>> loadDashboardSnapshot(QString franchiseId,
                                                                           QString kind);
    QCoro::Task<void> saveDashboardSnapshot(QString franchiseId, QString kind,
                                            DashboardSnapshotDto snapshot);
    QCoro::Task<std::vector<CatchupDto>> loadCatchups(QString franchiseId);
    QCoro::Task<void> saveCatchups(QString franchiseId, std::vector<CatchupDto> catchups);

    static QString dashboardKey(const QString& kind, const QString& aliasId);
    static QString catchupsKey(const QString& aliasId);

private:
    QCoro::Task<void> writeAll(QStringList keys, QString value);

    Options options_;
};

} // namespace tessaly::contract
