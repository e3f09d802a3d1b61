#pragma once

#include "app/core/json.h"
#include "tests/support/fake_gateway.h"

#include <QHash>
#include <QString>
#include <optional>

namespace tessaly::test {

// The gateway's learner settings snapshot (GET /v1/app/student-settings/{slug}) on a fake
// gateway: the settings a test sets for a learner with the update time it scripts. A learner
// without a snapshot answers 404, as the gateway does.
class FakeSettingsSnapshots {
public:
    explicit FakeSettingsSnapshots(FakeGateway& gateway) : gateway_(gateway) {}

    // Without an update time the answer carries none.
    void set(const QString& slug, Json settings, std::optional<qint64> updatedAtMs);
    void remove(const QString& slug);
    // How often the learner's snapshot was asked for.
    int reads(const QString& slug) const;

    static QString path(const QString& slug);

private:
    FakeGateway& gateway_;
    QHash<QString, Json> answers_;
};

} // namespace tessaly::test
