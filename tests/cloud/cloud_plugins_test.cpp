/*
 * Follows an optional CloudConfig from plug-in registration through start-up to the application's
 * services, once with a configuration and once without. The registry is the shared state:
 * initializeFirebase works on the plug-ins in it, and services built from the same registry see
 * the result. No server is started, so the tests look at availability, log lines and the values
 * handed over.
 */
#include "app/cloud/cloud_auth.h"
#include "app/cloud/cloud_config.h"
#include "app/core/log.h"
#include "app/core/utf8_text.h"
#include "app/main/app_services.h"
#include "app/main/app_startup.h"
#include "engine/method_channel.h"
#include "host/plugins/registration.h"
#include "plugins/memory_secure_storage.h"
#include "plugins/plugin_names.h"
#include "tests/support/coro.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

plugins::CloudConfig localConfig() {
    plugins::CloudConfig c;
    c.projectId = s("demo-tessaly");
    c.apiKey = s("local-api-key");
    // Nothing is started to listen on this port; the address only has to be well formed and easy
    // to recognise when it comes back from a plug-in.
    c.authOrigin = c.tokenOrigin = c.firestoreOrigin = QUrl(s("http://127.0.0.1:1"));
    return c;
}

struct Registered {
    engine::Messenger messenger;
    // Built from the messenger, which therefore has to be declared first: members are built in the
    // order of declaration and destroyed in reverse.
    engine::PluginRegistry registry{messenger};
    explicit Registered(std::optional<plugins::CloudConfig> cloud) {
        plugins::registerHostPlugins(registry, plugins::HostPluginContext{std::move(cloud)});
    }
};

// The sink writes to a local list, so it is removed before the function returns. It is replaced by
// an empty one, not by the sink before it, so calls must not be nested.
QStringList logOf(const std::function<void()>& action) {
    QStringList lines;
    setDebugLogSink([&](const QString& line) { lines << line; });
    action();
    setDebugLogSink({});
    return lines;
}

TEST(CloudPlugins, AvailableOnlyWithAConfigurationWhichTheyHandOver) {
    Registered without(std::nullopt);
    Registered with(localConfig());
    // The cloud plug-ins are registered in both cases. Without a configuration they are present
    // but unavailable, so a lookup gives an object to ask rather than null.
    EXPECT_EQ(with.registry.registrationOrder(), without.registry.registrationOrder());
    EXPECT_EQ(with.registry.registrationOrder().mid(0, 3),
              (QStringList{s("cloud_document_store"), s("cloud_auth"), s("cloud_core")}));

    const std::shared_ptr<plugins::CloudPlugin> off[] = {
        without.registry.get(plugins::kCloudDocumentStore),
        without.registry.get(plugins::kCloudAuth), without.registry.get(plugins::kCloudCore)};
    for (const auto& p : off) {
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->isAvailable());
        EXPECT_FALSE(p->config());
    }
    const std::shared_ptr<plugins::CloudPlugin> on[] = {
        with.registry.get(plugins::kCloudDocumentStore), with.registry.get(plugins::kCloudAuth),
        with.registry.get(plugins::kCloudCore)};
    for (const auto& p : on) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isAvailable());
        ASSERT_TRUE(p->config());
        EXPECT_EQ(p->config()->projectId, s("demo-tessaly"));
        EXPECT_EQ(p->config()->authOrigin, QUrl(s("http://127.0.0.1:1")));
    }
}

TEST(CloudPlugins, StartUpInitialisesTheDefaultAppOnlyWithAConfiguration) {
    Registered without(std::nullopt);
    // The task is run to its end inside the action, so lines logged after a suspension are caught
    // as well.
    const QStringList off =
        logOf([&] { test::runTask(app::initializeFirebase(&without.registry)); });
    EXPECT_TRUE(
        off.contains(s("native Firebase init failed: the cloud core plug-in is not available")));
    EXPECT_TRUE(off.contains(s("No Firebase configuration is available to the application and "
                               "native initialisation is unavailable for this build; continuing "
                               "without Firebase")));
    EXPECT_FALSE(without.registry.get(plugins::kCloudCore)->isInitialised());

    Registered with(localConfig());
    const QStringList first =
        logOf([&] { test::runTask(app::initializeFirebase(&with.registry)); });
    // Compares the whole list, so start-up with a configuration may log this one line and nothing
    // else.
    EXPECT_EQ(first, QStringList{s("Firebase initialized from native config")});
    // Uses the same registry again, since the plug-in in it remembers that the first call
    // initialised it.
    const QStringList again =
        logOf([&] { test::runTask(app::initializeFirebase(&with.registry)); });
    EXPECT_EQ(again, QStringList{s("Firebase already initialized")})
        << "the protected screen's retry";
}

TEST(CloudPlugins, TheServicesBuildTheCloudClientsOnlyWhenThePlugInsAllowThem) {
    Registered without(std::nullopt);
    const auto bare = app::AppServices::standard(&without.registry);
    EXPECT_EQ(bare->cloudAuth, nullptr);
    EXPECT_EQ(bare->cloudCore, nullptr);

    Registered with(localConfig());
    // Has to come before standard(), so that the services are built with the in-memory store
    // already in place.
    with.registry.set(
        plugins::kSecureStorage,
        std::shared_ptr<plugins::SecureStorage>(std::make_shared<plugins::MemorySecureStorage>()));
    const auto services = app::AppServices::standard(&with.registry);
    ASSERT_NE(services->cloudAuth, nullptr);
    ASSERT_NE(services->cloudCore, nullptr);
    EXPECT_EQ(services->cloudCore->defaultAppName(), s("[DEFAULT]"));
    EXPECT_EQ(services->cloudCore->config().apiKey, s("local-api-key"));
    // Building the services does not initialise the default app; that is left to start-up.
    EXPECT_FALSE(services->cloudCore->isInitialised());
    test::runTask(app::initializeFirebase(&with.registry));
    // The services were built before the initialisation and still see it, so cloudCore must not
    // keep the state it found when it was made.
    EXPECT_TRUE(services->cloudCore->isInitialised());
    EXPECT_TRUE(services->cloudCore->currentUserId().isEmpty()) << "nobody signed in yet";
    EXPECT_FALSE(services->cloudAuth->currentUser());
}

} // namespace
} // namespace tessaly
