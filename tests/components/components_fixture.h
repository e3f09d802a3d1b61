/*
 * Builds a set of learner components for tests around one temporary database and one loopback
 * server. The constructor creates the tables, then wires the artwork cache and the rewards loader
 * to the other members, and services hands the result to widgets. saveAccount and cosmetics put
 * data in the database, while serve publishes images on the server.
 */
#pragma once

#include "app/core/http/http_transport.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards_display.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/player_portrait.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/reward_documents.h"
#include "tests/support/temp_database.h"
#include "tests/support/test_paths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

namespace tessaly::test {

// The learner components over a real database file, a rewards account cache on a fixed scope,
// an arcade cloud service without a session and an artwork origin on loopback.
struct Components {
    QString scope = QStringLiteral(R"(["u1","t1","c1"])");
    // Declared before accounts and rewards, which are given pointers to its helper, so it is
    // destroyed after them.
    TempDatabase tmp;
    FakeHttpServer origin;
    gamification::RewardAccountStore accounts{gamification::RewardAccountStore::Dependencies{
        &tmp.helper(), [](const QString&) {},
        [this]() -> QCoro::Task<std::optional<QString>> {
            // Read at each call, so a changed scope affects later lookups. The lambda captures
            // this, so the object must stay where it was built.
            const std::optional<QString> now = scope;
            co_return now;
        }}};
    std::unique_ptr<arcade::ArcadeCloudService> cloud = makeCloud();
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    std::unique_ptr<arcade::StoreAssetCache> artwork;
    std::unique_ptr<gamification::RewardsDisplayLoader> rewards;
    // Learners passed to refreshPlayer, in call order with repeats kept.
    QStringList refreshed;
    int equipFailures = 0;

    Components() {
        runTask(tmp.helper().open());
        runTask(tmp.helper().ensureTablesExist());
        runTask(tmp.helper().ensureGameProgressTable());
        utils::AssetManifestCache::setBundleFolder(binDir() + QStringLiteral("/data"));
        arcade::StoreAssetCache::Options o;
        o.folder = tmp.dir() + QStringLiteral("/store-artwork-v1");
        // serve builds its addresses on the same base, so they fall under this gateway.
        o.gateway = QUrl(origin.baseUrl());
        o.transport = transport;
        artwork = std::make_unique<arcade::StoreAssetCache>(o);
        gamification::GameSummarySources s;
        s.database = &tmp.helper();
        s.accounts = &accounts;
        s.refreshPlayer = [this](const QString& learner) { refreshed << learner; };
        s.remoteXp = [](QString) -> QCoro::Task<Json> { co_return Json::object(); };
        s.now = [] { return QDateTime::currentDateTime(); };
        s.remoteChecked = std::make_shared<QHash<QString, QDateTime>>();
        // Built last because it takes plain pointers to accounts and cloud and needs s filled in.
        rewards = std::make_unique<gamification::RewardsDisplayLoader>(
            gamification::RewardsDisplayLinks{{&tmp.helper(), &accounts, cloud.get()}, s, {}});
    }

    static std::unique_ptr<arcade::ArcadeCloudService> makeCloud() {
        arcade::ArcadeCloudService::Dependencies d;
        d.readSession = []() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
            co_return std::nullopt;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return false; };
        d.send = [](http::HttpRequest) -> QCoro::Task<http::HttpResponse> {
            // The co_return below is not reached, but it makes the lambda a coroutine: the
            // exception is kept in the task and thrown to whoever awaits it, not at the call.
            throw std::runtime_error("no network here");
            co_return http::HttpResponse{};
        };
        d.gatewayBaseUrl = [] { return QStringLiteral("http://127.0.0.1:9/v1"); };
        d.accounts = []() -> gamification::RewardAccountStore& {
            throw std::runtime_error("unused");
        };
        d.database = []() -> db::DBHelper& { throw std::runtime_error("unused"); };
        return std::make_unique<arcade::ArcadeCloudService>(std::move(d));
    }

    // Rewards, artwork and cloud are lent as raw pointers, so this object must outlive whatever
    // uses the result. The transport is shared.
    widgets::LearnerComponentServices services() {
        return {rewards.get(), artwork.get(), cloud.get(), transport};
    }

    void saveAccount(const std::function<void(Json&)>& change = {},
                     const QString& learner = "ana") {
        // change edits the document before it becomes a snapshot, so a test states just what
        // differs. The account is saved under the current scope, the one the accounts callback
        // reports.
        Json doc = rewardAccountDocument(learner.toStdString());
        if (change)
            change(doc);
        runTask(accounts._save(learner, scope,
                               gamification::RewardAccountSnapshot::fromJson(doc, learner, "t1")));
    }
    void cosmetics(const char* document, const QString& learner = "ana") {
        // The text is stored without being parsed here, so a malformed document can be put in
        // place as well.
        tmp.exec(QStringLiteral("INSERT OR REPLACE INTO arcade_game_progress (student_slug, "
                                "game_id, data_json) VALUES (?, 'arcade_cosmetics', ?)"),
                 {learner, QString::fromUtf8(document)});
    }

    // A small PNG and its store address on the origin.
    static QByteArray png(QColor colour = Qt::magenta) {
        QImage image(8, 8, QImage::Format_ARGB32);
        // The constructor leaves the pixels uninitialised, so fill is what makes the bytes
        // repeatable. Another colour gives other bytes and so another address from serve.
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    static QString digest(const QByteArray& bytes) {
        return QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    QString serve(const QByteArray& bytes) {
        // The path comes from the content: equal bytes share one address, and changed bytes get a
        // new one.
        const QString path = QStringLiteral("/store/assets/") + digest(bytes) + ".png";
        FakeResponse r;
        r.status = 200;
        r.headers = {{"Content-Type", "image/png"}};
        r.body = bytes;
        origin.on("GET", path, r);
        return origin.baseUrl() + path;
    }
};

} // namespace tessaly::test
