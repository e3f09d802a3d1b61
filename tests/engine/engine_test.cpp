/*
 * Tests the engine layer from the bottom up: messages between a caller and a channel's handler,
 * frames and their callbacks, the project's paths, and the registry that holds the host plug-ins.
 * A call goes through Messenger::invoke to the handler set for that channel, and the answer comes
 * back in a future as a success, an error or not-implemented. The plug-in tests use that same
 * path, since a plug-in that is not available still answers on its channel.
 */
#include "engine_view/engine.h"
#include "host/plugins/registration.h"
#include "plugins/memory_secure_storage.h"
#include "plugins/plugin_names.h"
#include "plugins/secure_storage.h"
#include "plugins/unavailable_plugin.h"
#include "tests/support/coro.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace tessaly;
using engine::MethodReply;

namespace {
// Waits up to two seconds for the future before reading it, so it suits handlers that answer at
// once or soon after.
MethodReply call(engine::Messenger& m, const QString& channel, const QString& method) {
    auto future = m.invoke(channel, method);
    test::waitUntil([&] { return future.isFinished(); }, 2000);
    return future.result();
}
} // namespace

TEST(Messenger, AnswersSuccessErrorAndNotImplemented) {
    engine::Messenger m;
    m.setHandler(QStringLiteral("c"), [](const engine::MethodCall& call,
                                         const engine::MethodResult& r) {
        if (call.method == u"ok")
            r.success(42);
        else if (call.method == u"bad")
            r.error(QStringLiteral("code"), QStringLiteral("message"), QStringLiteral("details"));
        else
            r.notImplemented();
    });
    const auto ok = call(m, QStringLiteral("c"), QStringLiteral("ok"));
    EXPECT_EQ(ok.kind, MethodReply::Kind::Success);
    EXPECT_EQ(ok.value.toInt(), 42);
    const auto bad = call(m, QStringLiteral("c"), QStringLiteral("bad"));
    EXPECT_EQ(bad.kind, MethodReply::Kind::Error);
    EXPECT_EQ(bad.errorCode, u"code");
    EXPECT_EQ(bad.errorMessage, u"message");
    EXPECT_EQ(bad.errorDetails.toString(), u"details");
    EXPECT_EQ(call(m, QStringLiteral("c"), QStringLiteral("other")).kind,
              MethodReply::Kind::NotImplemented);
    // A channel with no handler gives the same kind as a handler that declines the method, so a
    // caller cannot tell the two apart.
    EXPECT_EQ(call(m, QStringLiteral("nobody"), QStringLiteral("ok")).kind,
              MethodReply::Kind::NotImplemented);
}

TEST(Messenger, ResultAnswersOnceAndADroppedResultIsNotImplemented) {
    engine::Messenger m;
    m.setHandler(QStringLiteral("twice"),
                 [](const engine::MethodCall&, const engine::MethodResult& r) {
                     // The first answer wins: the error that follows changes neither the kind nor
                     // the value.
                     r.success(1);
                     r.error(QStringLiteral("late"), QStringLiteral("ignored"));
                 });
    // This handler returns without answering or keeping a copy of the result. The caller still
    // gets a reply, so a forgotten answer does not leave its future open.
    m.setHandler(QStringLiteral("drop"),
                 [](const engine::MethodCall&, const engine::MethodResult&) {});
    const auto twice = call(m, QStringLiteral("twice"), QStringLiteral("x"));
    EXPECT_EQ(twice.kind, MethodReply::Kind::Success);
    EXPECT_EQ(twice.value.toInt(), 1);
    EXPECT_EQ(call(m, QStringLiteral("drop"), QStringLiteral("x")).kind,
              MethodReply::Kind::NotImplemented);
}

TEST(Messenger, LaterAnswerCompletesTheFuture) {
    engine::Messenger m;
    std::optional<engine::MethodResult> pending;
    // Copying the result out of the handler keeps the call open after the handler returns. Without
    // the copy this would be the dropped case tested above.
    m.setHandler(QStringLiteral("c"),
                 [&](const engine::MethodCall&, const engine::MethodResult& r) { pending = r; });
    auto future = m.invoke(QStringLiteral("c"), QStringLiteral("x"));
    EXPECT_FALSE(future.isFinished());
    pending->success(QStringLiteral("later"));
    // Letting go of the copy after it has answered must not replace the answer with
    // not-implemented.
    pending.reset();
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().value.toString(), u"later");
}

TEST(MethodChannel, RemovesItsHandlerWhenDestroyed) {
    engine::Messenger m;
    {
        // The channel lives in an inner scope so that its destructor runs while the messenger
        // still exists and can be asked about the handler.
        engine::MethodChannel channel(m, QStringLiteral("c"));
        channel.setMethodCallHandler(
            [](const engine::MethodCall&, const engine::MethodResult& r) { r.success(); });
        EXPECT_TRUE(m.hasHandler(QStringLiteral("c")));
    }
    EXPECT_FALSE(m.hasHandler(QStringLiteral("c")));
}

TEST(Engine, NextFrameCallbackRunsOnceAfterTheApplicationDrawsItsUi) {
    engine::Engine engine(engine::EngineProject::fromDataFolder(QStringLiteral("/nowhere")));
    int calls = 0;
    // Registered before there is anything to draw. The callback has to survive the frame request
    // below, which draws nothing, and wait for the first real frame.
    engine.addNextFrameCallback([&] { ++calls; });
    engine.scheduleFrame();
    test::pump(20);
    EXPECT_EQ(calls, 0) << "no frame before the application has a root widget";
    // No new scheduleFrame() is needed here: the callback is expected to run once the root widget
    // is set.
    engine.setRootWidget(new QLabel(QStringLiteral("hello")));
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }, 2000));
    engine.scheduleFrame();
    test::pump(20);
    EXPECT_EQ(calls, 1);
    // The request made before the root widget existed is not counted. The first frame after it and
    // the one scheduled next make 2, while the callback stays at 1 because it is used up by the
    // first.
    EXPECT_EQ(engine.framesDrawn(), 2);
}

TEST(Engine, MissingApplicationLibraryFailsToRun) {
    engine::Engine engine(engine::EngineProject::fromDataFolder(QStringLiteral("/nowhere")));
    EXPECT_FALSE(engine.run());
    // Creating a view on the same project reports the missing library as a null pointer, not an
    // exception.
    EXPECT_EQ(engine::ViewController::create(engine.project(), QSize(10, 10)), nullptr);
}

TEST(EngineProject, PathsComeFromTheDataFolder) {
    // The folder is given with a trailing slash, and the joined paths must still hold a single
    // one.
    const auto p = engine::EngineProject::fromDataFolder(QStringLiteral("/opt/t/bin/data/"));
    EXPECT_EQ(p.appLibraryPath, u"/opt/t/bin/data/app.so");
    EXPECT_EQ(p.icuDataPath, u"/opt/t/bin/data/icudtl.dat");
    EXPECT_EQ(p.assetsPath, u"/opt/t/bin/data/assets");
}

TEST(PluginRegistration, FourteenInTheFixedOrder) {
    engine::Messenger m;
    engine::PluginRegistry registry(m);
    plugins::registerHostPlugins(registry);
    // The order is part of what is checked, so a plug-in added or moved in the table needs the
    // same change here.
    const QStringList expected = {QStringLiteral("cloud_document_store"),
                                  QStringLiteral("cloud_auth"),
                                  QStringLiteral("cloud_core"),
                                  QStringLiteral("secure_storage"),
                                  QStringLiteral("text_to_speech"),
                                  QStringLiteral("geolocation"),
                                  QStringLiteral("media_player_libs"),
                                  QStringLiteral("media_player_video"),
                                  QStringLiteral("permissions"),
                                  QStringLiteral("printing"),
                                  QStringLiteral("share"),
                                  QStringLiteral("url_launcher"),
                                  QStringLiteral("video_player"),
                                  QStringLiteral("volume")};
    EXPECT_EQ(registry.registrationOrder(), expected);
    QStringList tableOrder;
    for (const auto& entry : plugins::hostPlugins())
        tableOrder << QString::fromLatin1(entry.name);
    EXPECT_EQ(tableOrder, expected) << "the table is the one list of the order";
    ASSERT_NE(registry.get(plugins::kSecureStorage), nullptr);
    // The same slot reached by plain name, with the interface given as the template argument
    // instead of carried by the key.
    ASSERT_NE(registry.get<plugins::SecureStorage>(QStringLiteral("secure_storage")), nullptr);
    // The seven that report themselves available. The other seven of the fourteen are still
    // registered, so find() gives a plug-in for every name, but they answer each call with an
    // error.
    const QStringList built = {
        QStringLiteral("secure_storage"), QStringLiteral("text_to_speech"),
        QStringLiteral("geolocation"),    QStringLiteral("media_player_libs"),
        QStringLiteral("permissions"),    QStringLiteral("url_launcher"),
        QStringLiteral("video_player")};
    ASSERT_NE(registry.get(plugins::kMediaPlayerLibs), nullptr);
    ASSERT_NE(registry.get(plugins::kVideoPlayer), nullptr);
    ASSERT_NE(registry.get(plugins::kGeolocation), nullptr);
    ASSERT_NE(registry.get(plugins::kPermissions), nullptr);
    ASSERT_NE(registry.get(plugins::kUrlLauncher), nullptr);
    for (const QString& name : expected) {
        ASSERT_NE(registry.find(name), nullptr) << name.toStdString();
        EXPECT_EQ(registry.find(name)->isAvailable(), built.contains(name)) << name.toStdString();
        if (!built.contains(name)) {
            // The channel is the fixed prefix plus the name, such as "tessaly/plugins/printing".
            // The method name does not matter: the reply is the "unavailable" error, which a
            // caller can tell from the not-implemented of a channel nobody handles.
            const auto reply =
                call(m, QStringLiteral("tessaly/plugins/") + name, QStringLiteral("any"));
            EXPECT_EQ(reply.kind, MethodReply::Kind::Error);
            EXPECT_EQ(reply.errorCode, u"unavailable");
        }
    }
}

TEST(PluginRegistration, ATypedKeyAnswersOnlyAPlugInOfItsInterface) {
    engine::Messenger m;
    engine::PluginRegistry registry(m);
    EXPECT_EQ(registry.get(plugins::kSecureStorage), nullptr) << "empty slot";

    // A slot holding a plug-in of another interface answers nothing rather than a bad cast.
    registry.set(plugins::kSecureStorage.qname(),
                 std::make_shared<plugins::UnavailablePlugin>(plugins::kSecureStorage.qname()));
    // The untyped lookup still finds the occupant, so the null from the typed one below comes from
    // the interface check and not from an empty slot.
    EXPECT_NE(registry.find(plugins::kSecureStorage.qname()), nullptr);
    EXPECT_EQ(registry.get(plugins::kSecureStorage), nullptr);

    auto fake = std::make_shared<plugins::MemorySecureStorage>();
    // Replaces the occupant of the same slot. The typed key takes a pointer to the interface,
    // hence the conversion, and must give back the same object.
    registry.set(plugins::kSecureStorage, std::shared_ptr<plugins::SecureStorage>(fake));
    EXPECT_EQ(registry.get(plugins::kSecureStorage).get(), fake.get());
}
