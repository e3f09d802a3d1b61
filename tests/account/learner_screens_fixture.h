/*
 * Gives learner tests a temporary asset bundle and a fixture wired like the app: screen services
 * on top of a store, an outbox and a gateway client. SetUp builds from the bottom up, with log
 * sink and database hooks first, then the opened database, the outbox over it and last the
 * services. The callbacks read the fixture's own members, so a test steers them through scope and
 * sees their effects in log and changed.
 */
#pragma once

#include "app/api/gateway_api_client.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/features/account/account_services.h"
#include "app/sync/node_sync_service.h"
#include "app/utils/student_asset_utils.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tessaly::test {

// A scope is passed around as the text of a JSON array, here with three strings.
inline const QString kScope = QStringLiteral("[\"user-1\",\"tenant-1\",\"centre-9\"]");

// Empty files under a temporary bundle folder, which the asset look-ups then read.
struct AssetFolder {
    QTemporaryDir dir;
    explicit AssetFolder(std::initializer_list<const char*> files) {
        for (const char* file : files) {
            const QString path = dir.filePath(QString::fromLatin1(file));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        }
        // Comes last, when all the files exist, so an index read from this folder finds every one
        // of them.
        utils::AssetManifestCache::setBundleFolder(dir.path());
    }
    // The destructor body runs before the members are destroyed, so the cache lets go of the
    // folder before it is deleted.
    ~AssetFolder() { utils::AssetManifestCache::setBundleFolder({}); }
};

// A real database file, a real outbox over it that sends nothing, a fake gateway on loopback
// and the services of the learner screens over them.
class LearnerScreensFixture : public ProcessStateFixture {
protected:
    void SetUp() override {
        ProcessStateFixture::SetUp();
        api.emplace();
        setDebugLogSink([this](const QString& line) { log.append(line); });
        // Reads scope at each call, so a test can change it midway or reset it to nullopt. Set
        // before the database is opened.
        tmp.helper().setLearnerOutboxScope([this]() -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> s = scope;
            co_return s;
        });
        tmp.helper().setLearnerRosterHook(
            [](db::RosterChange, const QString&, const std::optional<QString>&) {});
        runTask(tmp.helper().open());
        sync::NodeSyncService::Dependencies deps;
        deps.database = &tmp.helper();
        deps.syncScope = [this]() -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> s = scope;
            co_return s;
        };
        // Does nothing, which keeps reward recovery out of these tests.
        deps.recoverLessonRewards = []() -> QCoro::Task<void> { co_return; };
        outbox = std::make_unique<sync::NodeSyncService>(deps);

        auto s = std::make_shared<screens::LearnerScreenServices>();
        s->store = std::make_shared<screens::StandardLearnerScreenStore>(
            [this]() -> db::DBHelper& { return tmp.helper(); });
        s->outbox = [this]() -> sync::NodeSyncService& { return *outbox; };
        // Builds a new client on each call, with the fake gateway's config and links.
        s->gateway = [this] {
            tessaly::api::GatewayApiClient::Options o;
            o.config = api->config();
            o.links = api->links();
            return std::make_shared<tessaly::api::GatewayApiClient>(o);
        };
        s->syncScope = [this] { return scope; };
        s->learnerChanged = [this](const QString& slug) { changed.append(slug); };
        services = s;
    }
    // The sink captures this fixture, so it is removed first. The outbox points into the database
    // helper and goes before the base class cleans up.
    void TearDown() override {
        setDebugLogSink({});
        outbox.reset();
        ProcessStateFixture::TearDown();
    }

    QList<QVariantMap> rows(const QString& sql, const QVariantList& args = {}) {
        return tmp.rows(sql, args);
    }
    QVariant value(const QString& sql, const QVariantList& args = {}) {
        return tmp.value(sql, args);
    }

    TempDatabase tmp;
    // Optional so that it is built in SetUp, after the base class has prepared the process state,
    // and not with the fixture object.
    std::optional<ApiFixture> api;
    std::unique_ptr<sync::NodeSyncService> outbox;
    std::optional<QString> scope = kScope;
    QStringList log;
    // Slugs reported through learnerChanged, in call order and with repeats kept.
    QStringList changed;
    std::shared_ptr<const screens::LearnerScreenServices> services;
};

} // namespace tessaly::test
