/*
 * Builds timetable repositories that talk to a fake gateway and keep their data in memory, for the
 * tests that derive from it. Each call of repository() makes a new one over the same gateway and
 * tokens, so what one repository stores another can read back. A test steers them by queueing
 * replies on the gateway and by changing the scope between calls.
 */
#pragma once

#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/core/preferences.h"
#include "app/features/affiliated/institution_dashboard/timetable/timetable_repository.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/fake_gateway.h"

#include <gtest/gtest.h>

namespace tessaly::test {

inline const QString kScope1 = QStringLiteral(R"(["u1","t1","c1"])");
inline const QString kScope2 = QStringLiteral(R"(["u2","t1","c1"])");
inline const QString kCentreId = QStringLiteral("centre-1");

// Timetable repositories over the fake gateway and a preferences store in memory, with the
// sync scope the test sets.
class TimetableTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::setInstance(prefs);
        tokens->node = QStringLiteral("a.b.c");
    }

    std::unique_ptr<institution::TimetableRepository> repository() {
        api::NodeApiClient::Options o;
        o.config = gateway.config();
        o.links = {tokens, gate, scopeLink};
        institution::TimetableRepository::Deps d;
        d.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
        d.scopeResolver = [this]() -> QCoro::Task<std::optional<QString>> {
            // Read when the resolver runs, not when the repository is built, so a test can change
            // the scope under a living repository.
            std::optional<QString> now = scope;
            co_return now;
        };
        // Holds the store that prefs points to now: a test that swaps prefs must do so before it
        // calls repository().
        d.preferences = [p = prefs]() -> Preferences& { return *p; };
        return std::make_unique<institution::TimetableRepository>(std::move(d));
    }
    static affiliated::TimetableProfile profile(const QString& id, const QString& start = "08:00",
                                                const QString& space = {}) {
        affiliated::TimetableProfile p;
        p.profileId = id;
        p.startTime = start;
        p.teachingSpaceSlug = space;
        return p;
    }
    // Joins id and start time, as in "a@07:00", so one comparison checks the order, the ids and
    // which version of a profile was kept.
    static QStringList idsOf(const QList<affiliated::TimetableProfile>& profiles) {
        QStringList out;
        for (const auto& p : profiles)
            out << p.profileId + u'@' + p.startTime;
        return out;
    }
    int puts() const { return gateway.callsTo(FakeGateway::kPutProfile).size(); }
    static FakeResponse down() { return FakeResponse::json(503, Json{{"error", "down"}}); }

    FakeGateway gateway;
    std::shared_ptr<FakeBearerSource> tokens = std::make_shared<FakeBearerSource>();
    std::shared_ptr<FakeGate> gate = std::make_shared<FakeGate>();
    std::shared_ptr<FakeScope> scopeLink = std::make_shared<FakeScope>();
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    std::optional<QString> scope = kScope1;
};

} // namespace tessaly::test
