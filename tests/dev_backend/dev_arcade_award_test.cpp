// The first arcade award of a centre learner without a cloud binding, against the development
// back-end: the binding's import carries it to the arcade service and an XP_ADD row to the
// gateway, and each of them counts it once.
#include "app/core/detach.h"
#include "app/features/gamification/arcade/arcade_xp_awards.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "tests/arcade/arcade_cloud_fixture.h"
#include "tests/dev_backend/dev_call.h"
#include "tools/dev_backend/dev_backend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaly::devbackend {
namespace {

namespace tt = tessaly::test;

QString staffToken(const DevBackend& backend) {
    DevAccount staff;
    for (const DevAccount& a : backend.accounts())
        if (a.kind == QLatin1String("centre staff")) {
            staff = a;
            break;
        }
    const Answer login = call(
        "POST", backend.legacyBase() + "/auth/login",
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    const Answer exchanged = call("POST", backend.origin() + "/v1/auth/exchange-corvanta-token",
                                  Json{{"sanctumToken", str(login.body, "token").toStdString()},
                                       {"email", staff.email.toStdString()}});
    return str(exchanged.body, "tessalyJwt");
}

// The gateway call the outbox makes of an XP_ADD row (its event id is the session id).
Answer sendXpAdd(const DevBackend& backend, const QString& jwt, const Json& payload) {
    return call("POST", backend.origin() + "/v1/app/xp/add",
                Json{{"studentSlug", payload["studentSlug"]},
                     {"xp", payload["xp"]},
                     {"reason", payload["reason"]},
                     {"eventId", payload["sessionId"]}},
                jwt);
}

// Lwazi has no cloud player yet; Maya has one that another device filled with 95 game XP, which
// the import's larger-figure merge keeps.
TEST(DevArcadeAward, AnUnboundLearnersFirstAwardIsCountedOnceByEachService) {
    const struct {
        const char* learner;
        std::int64_t afterImport;
    } cases[] = {{"lwazi-mokoena", 30}, {"maya-naidoo", 95}};
    for (const auto& c : cases) {
        const QString learner = QString::fromLatin1(c.learner);
        QTemporaryDir dir;
        DevBackend backend({dir.path()});
        ASSERT_TRUE(backend.listen());
        const QString jwt = staffToken(backend);
        ASSERT_FALSE(jwt.isEmpty());

        tt::ArcadeCloudFixture f;
        f.baseUrl = backend.origin() + QStringLiteral("/v1");
        f.token = jwt;
        QList<Json> xpAdds;
        arcade::ArcadeXpLinks links;
        links.syncPlayer = [&f](QString slug) {
            async::detach(QStringLiteral("test.sync"), f.service->syncPlayer(slug));
        };
        links.queueXpEvent = [&xpAdds](QString game, Json metrics, QString event, QString slug,
                                       qint64 xp) -> QCoro::Task<void> {
            xpAdds << arcade::ArcadeSyncQueue::xpEventPayload(game, metrics, event, slug, xp);
            co_return;
        };
        links.mirror = [](QString, QString, Json, QString, qint64) -> QCoro::Task<void> {
            co_return;
        };
        arcade::ArcadeXpStore awards(f.tmp.helper(), links);
        const auto award = [&](const char* event, qint64 xp) {
            return tt::runTask(awards.applyEvent(
                QStringLiteral("hangman"), Json{{"won", true}}, QString::fromLatin1(event), learner,
                [](const Json& p) { return p; }, xp));
        };
        const auto bound = [&] { return tt::runTask(f.cloudDb().arcadeCloudBinding(learner)); };
        const auto cloudGameXp = [&](const QString& id) {
            const Answer player =
                call("GET", backend.origin() + "/v1/app/arcade/players/" + id, nullptr, jwt);
            return player.body["player"]["summary"].value("gameXp", std::int64_t(-1));
        };
        const auto localGameXp = [&] { return tt::runTask(awards.getTotal(learner)); };

        ASSERT_TRUE(award("round-1", 30)) << c.learner;
        ASSERT_TRUE(tt::waitUntil([&] { return bound().has_value(); })) << c.learner;
        ASSERT_TRUE(tt::waitUntil([&] { return f.count("arcade_cloud_outbox") == 0; }));
        ASSERT_EQ(xpAdds.size(), 1) << "queued for the gateway as it was recorded unbound";
        const QString remote = bound()->remoteId;
        EXPECT_EQ(cloudGameXp(remote), c.afterImport) << c.learner << ": the import alone";
        ASSERT_TRUE(tt::waitUntil([&] { return localGameXp() == c.afterImport; })) << c.learner;

        // The gateway counts the row once, however often the outbox sends it.
        for (int send = 0; send < 2; ++send) {
            const Answer sent = sendXpAdd(backend, jwt, xpAdds[0]);
            ASSERT_EQ(sent.status, 200);
            EXPECT_EQ(sent.body["lessonXp"], 30) << c.learner << " " << send;
        }

        // Bound now: the next award is one "round" operation of the service and no XP_ADD.
        ASSERT_TRUE(award("round-2", 20));
        ASSERT_TRUE(tt::waitUntil([&] { return cloudGameXp(remote) == c.afterImport + 20; }))
            << c.learner;
        EXPECT_EQ(xpAdds.size(), 1);
        ASSERT_TRUE(tt::waitUntil([&] { return localGameXp() == c.afterImport + 20; }));
        EXPECT_FALSE(award("round-2", 20)) << "a replay books nothing";
        tt::pump(300);
        EXPECT_EQ(cloudGameXp(remote), c.afterImport + 20) << c.learner;
    }
}

} // namespace
} // namespace tessaly::devbackend
