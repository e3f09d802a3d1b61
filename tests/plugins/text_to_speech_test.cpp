#include "plugins/text_to_speech.h"
#include "tests/plugins/fake_speech_driver.h"
#include "tests/support/coro.h"

#include <gtest/gtest.h>

using namespace tessaly;
namespace tt = tessaly::test;

namespace {

const plugins::SpeechLimits kShort{std::chrono::milliseconds(300), std::chrono::milliseconds(300)};

struct SpeechThread : ::testing::Test {
    std::shared_ptr<tt::FakeSpeechService> service = std::make_shared<tt::FakeSpeechService>();
    std::unique_ptr<plugins::SpeechEngine> engine;

    void make() {
        engine = plugins::makeThreadedSpeechEngine(tt::fakeSpeechDrivers(service), kShort);
    }
    // The engine's thread lets its driver go once the service answers, then ends; the test waits
    // for both.
    void TearDown() override {
        service->release();
        engine.reset();
        EXPECT_TRUE(tt::waitUntil([&] { return service->destroyed.load(); }, 5000));
        tt::pump(50);
    }
};

} // namespace

TEST_F(SpeechThread, TheServiceIsMadeAndSpokenToOffTheCallersThread) {
    make();
    ASSERT_TRUE(tt::runTask(engine->ready()));
    EXPECT_EQ(engine->languages(), (QStringList{QStringLiteral("en-GB"), QStringLiteral("af-ZA")}));
    EXPECT_TRUE(engine->selectLanguage(QStringLiteral("en")));
    EXPECT_TRUE(engine->selectLanguage(QStringLiteral("af-ZA")));
    EXPECT_FALSE(engine->selectLanguage(QStringLiteral("en-US")));
    EXPECT_TRUE(tt::runTask(engine->say(QStringLiteral("cat"))));
    EXPECT_NE(service->madeOn.load(), QThread::currentThread());
    EXPECT_EQ(service->saidOn.load(), service->madeOn.load());
}

TEST_F(SpeechThread, AServiceThatDoesNotStartIsNotReady) {
    service->failToStart = true;
    make();
    EXPECT_FALSE(tt::runTask(engine->ready()));
    EXPECT_EQ(engine->errorText(), QStringLiteral("no voices here"));
    EXPECT_FALSE(tt::runTask(engine->say(QStringLiteral("cat"))));
    engine.reset();

    // One that never answers is given up on after the bounded wait.
    service = std::make_shared<tt::FakeSpeechService>();
    service->hangInStart = true;
    make();
    EXPECT_FALSE(tt::runTask(engine->ready(), 3000));
    EXPECT_EQ(engine->errorText(), QStringLiteral("the speech service did not answer"));
    EXPECT_TRUE(engine->languages().isEmpty());
    EXPECT_TRUE(service->stuck());
}

// A service that hangs holds the engine's thread only: every call returns while it is stuck, an
// utterance that never begins fails after the bounded wait, and what queued up behind it is
// dropped rather than spoken late.
TEST_F(SpeechThread, AStuckServiceNeverHoldsTheCaller) {
    make();
    ASSERT_TRUE(tt::runTask(engine->ready()));
    service->hangInSay = true;
    EXPECT_FALSE(tt::runTask(engine->say(QStringLiteral("cat")), 3000));
    EXPECT_EQ(engine->errorText(), QStringLiteral("the speech service did not start speaking"));
    engine->stop();
    engine->setRate(0.2);
    EXPECT_TRUE(engine->selectLanguage(QStringLiteral("af")));
    EXPECT_FALSE(tt::runTask(engine->say(QStringLiteral("dog")), 3000));
    EXPECT_TRUE(service->stuck()) << "a call waited on the service";
    EXPECT_EQ(service->says.load(), 1);

    // Once the service answers the voice carries on; the utterance given up on is not spoken.
    service->release();
    EXPECT_TRUE(tt::runTask(engine->say(QStringLiteral("sun"))));
    EXPECT_EQ(service->says.load(), 2);
}

TEST_F(SpeechThread, AnUtteranceThatNeverBeginsFailsAndStopsTheService) {
    make();
    ASSERT_TRUE(tt::runTask(engine->ready()));
    service->silent = true;
    EXPECT_FALSE(tt::runTask(engine->say(QStringLiteral("cat")), 3000));
    EXPECT_EQ(engine->errorText(), QStringLiteral("the speech service did not start speaking"));
    EXPECT_TRUE(tt::waitUntil([&] { return service->stops.load() == 1; }, 2000));
}

TEST_F(SpeechThread, StoppingOrEndingTheEngineWhileTheServiceHangsReturnsAtOnce) {
    make();
    ASSERT_TRUE(tt::runTask(engine->ready()));
    service->hangInStop = true;
    engine->stop();
    ASSERT_TRUE(tt::waitUntil([&] { return service->stuck(); }, 2000));
    engine->stop();
    engine.reset();
    EXPECT_TRUE(service->stuck()) << "a call waited on the service";
    EXPECT_FALSE(service->destroyed.load());
}
