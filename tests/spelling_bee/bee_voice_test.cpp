/*
 * Runs BeeSpeechVoice against a fake HTTP gateway, a fake clip player and a fake device engine,
 * and checks which of them a request reaches. A text goes to the gateway for an address, the
 * address goes to the clip player, and when that path fails the device engine speaks instead;
 * approved recordings go straight to the clip player and have no such fallback. A test first sets
 * the fixture's fields, then calls make() to build a voice from them, then speaks through say(),
 * which runs the coroutine to its end. The order matters because make() copies the bearer
 * settings. The gateway, the clip player and the engine log outlive a single voice, so counts and
 * logs add up when a test calls make() again.
 */
#include "app/api/session_reporting.h"
#include "app/core/async.h"
#include "app/core/utf8_text.h"
#include "app/features/spelling_bee/bee_device_engine.h"
#include "app/features/spelling_bee/bee_voice.h"
#include "tests/plugins/fake_speech_driver.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/process_state.h"

#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::spelling_bee;
using namespace tessaly::json;
namespace tt = tessaly::test;

namespace {

// Plays nothing: answers what the test says, or waits until stopped.
struct FakeClips : BeeClipPlayer {
    // Address and rate in the order play() was called, so a test can check both what was played
    // and how fast.
    QList<QPair<QString, double>> plays;
    bool answer = true;
    // Read once when play() starts. Setting it back to false leaves a play that is already waiting
    // on its gate, and affects later plays alone.
    bool waitForStop = false;
    int stops = 0;
    bool disposed = false;
    // Gate of the play now waiting. play() keeps its own shared_ptr to it, so stop() may drop this
    // one while the coroutine is still suspended on the gate.
    std::shared_ptr<async::Gate> waiting;

    QCoro::Task<bool> play(QString address, double rate) override {
        plays.append({address, rate});
        if (waitForStop) {
            auto gate = std::make_shared<async::Gate>();
            waiting = gate;
            auto w = gate->wait();
            co_await std::move(w);
            // A stopped play did not reach its end, so it reports false whatever `answer` holds.
            co_return false;
        }
        co_return answer;
    }
    void stop() override {
        ++stops;
        // The member is emptied before the gate opens, so a second stop() finds nothing waiting
        // and does not open the same gate twice.
        if (waiting)
            std::exchange(waiting, nullptr)->open();
    }
    void dispose() override { disposed = true; }
};

// What the fake engines were asked to do. The voice owns its engine through a unique_ptr, so the
// record is kept outside it: it stays readable after an engine is gone and runs on across several
// make() calls.
struct EngineLog {
    QStringList asked;
    // Tag, rate, volume and pitch, in the order of configure()'s parameters.
    QList<std::tuple<QString, double, double, double>> configured;
    QStringList spoken;
    int stops = 0;
};

struct FakeEngine : BeeDeviceEngine {
    std::shared_ptr<EngineLog> log;
    // QVariant because a test may let availability arrive as a bool or as a number.
    QHash<QString, QVariant> voices;
    QCoro::Task<QVariant> isLanguageAvailable(QString tag) override {
        log->asked << tag;
        // A tag missing from the table answers false, so a test lists just the voices it wants to
        // exist.
        co_return voices.value(tag, QVariant(false));
    }
    QCoro::Task<void> configure(QString tag, double rate, double volume, double pitch) override {
        log->configured.append({tag, rate, volume, pitch});
        co_return;
    }
    QCoro::Task<int> speak(QString text) override {
        log->spoken << text;
        co_return 1;
    }
    void stop() override { ++log->stops; }
};

struct Voice : tt::ProcessStateFixture {
    tt::FakeHttpServer gateway;
    std::shared_ptr<FakeClips> clips = std::make_shared<FakeClips>();
    std::shared_ptr<EngineLog> engine = std::make_shared<EngineLog>();
    // There is no en-ZA here, so an English request in the default language ends at the en-GB
    // voice. That is why the tests expect "English · United Kingdom" and a configure() call with
    // en-GB.
    QHash<QString, QVariant> voices{{s("en-GB"), true}, {s("af"), true}};
    std::optional<QString> bearer = s("node-token");
    int bearerDelayMs = 0;
    // The voice's clock. It stands still until a test moves it, so the end of a pause can be
    // checked without waiting for it.
    QDateTime now = QDateTime::fromString(s("2026-03-01T08:00:00Z"), Qt::ISODate);
    // Device engines other than the fake one, when set.
    std::function<std::unique_ptr<BeeDeviceEngine>()> deviceEngines;
    std::shared_ptr<BeeSpeechVoice> voice;

    void SetUp() override {
        tt::ProcessStateFixture::SetUp();
        gateway.on(s("POST"), BeeSpeechVoice::kNarrationPath, [](const tt::RecordedRequest& r) {
            const QString text = toQString(r.json().value("text", Json("")));
            const QString address = s("https://cdn.example/") +
                                    QString::fromLatin1(QUrl::toPercentEncoding(text)) + s(".mp3");
            return tt::FakeResponse::json(200, Json{{"audioUrl", toStd(address)}});
        });
    }

    // Builds a new voice from the fields as they are now and replaces the previous one. Change
    // `bearer` and `bearerDelayMs` before calling it: they are copied here, and a later change
    // does not reach this voice.
    std::shared_ptr<BeeSpeechVoice>
    make(std::chrono::milliseconds gatewayLimit = std::chrono::milliseconds(8000)) {
        BeeVoiceLinks links;
        links.client = std::make_shared<api::TessalyAuthenticatedClient>(
            std::make_shared<http::HttpTransport>(), tt::applicationLinks().gate,
            api::BackendConfig{QString(), gateway.baseUrl(), QString()});
        links.gatewayOrigin = gateway.baseUrl();
        // The reader may outlive the test when it is late, so it holds copies only.
        links.bearer = [b = bearer, ms = bearerDelayMs]() -> QCoro::Task<std::optional<QString>> {
            // Copied into the coroutine's own frame before it can suspend. Captures live in the
            // lambda object, not in the frame, so reading them after the delay would depend on
            // that object still existing.
            const std::optional<QString> answer = b;
            const int wait = ms;
            if (wait > 0) {
                auto d = async::delay(std::chrono::milliseconds(wait));
                co_await std::move(d);
            }
            co_return answer;
        };
        links.recordingHost = s("firebasestorage.googleapis.com");
        links.clips = clips;
        auto log = engine;
        auto* self = this;
        links.makeDeviceEngine = [log, self]() -> std::unique_ptr<BeeDeviceEngine> {
            auto e = std::make_unique<FakeEngine>();
            e->log = log;
            // Copied when the engine is made. Changing the fixture's table afterwards has no
            // effect on an engine that already exists.
            e->voices = self->voices;
            return e;
        };
        if (deviceEngines)
            links.makeDeviceEngine = deviceEngines;
        // Reads the fixture at every call, unlike the bearer, so a test can move `now` after
        // make().
        links.now = [this] { return now; };
        // Short enough that the 600 ms bearer used below is clearly too late.
        links.bearerLimit = std::chrono::milliseconds(300);
        links.gatewayLimit = gatewayLimit;
        voice = std::make_shared<BeeSpeechVoice>(std::move(links));
        return voice;
    }

    // Runs one request to its end and returns whether the voice reports it as spoken, by the cloud
    // clip or by the device voice.
    bool say(const QString& text, const QString& lang = s("en-ZA"), bool slow = false) {
        return tt::runTask(voice->speak(text, lang, slow));
    }
    // Counts over the whole test, not per voice, because the one gateway serves all voices that
    // make() builds.
    int narrations() const { return gateway.count(s("POST"), BeeSpeechVoice::kNarrationPath); }
};

BeeWord word(const char* text, const char* sentence = "", std::optional<Json> audio = {}) {
    BeeWord w;
    w.text = s(text);
    w.sentence = s(sentence);
    w.audio = std::move(audio);
    return w;
}

} // namespace

// The text is sent as given, with its trailing space, but the cache key is trimmed and in lower
// case: "Apple " and "apple" both become "en-ZA|apple".
TEST_F(Voice, CloudVoiceSendsTheTextAndCachesTheAddress) {
    make();
    EXPECT_TRUE(say(s("Apple ")));
    ASSERT_EQ(narrations(), 1);
    const auto req = gateway.requestsTo(BeeSpeechVoice::kNarrationPath).first();
    EXPECT_EQ(req.header(s("Authorization")), s("Bearer node-token"));
    EXPECT_EQ(req.json(), (Json{{"text", "Apple "}, {"languageCode", "en-ZA"}}));
    EXPECT_EQ(voice->voiceLabel(), s("Bee voice \u00b7 English \u00b7 ElevenLabs"));
    EXPECT_FALSE(voice->speaking());
    // The same spelling again plays the cached address without asking the gateway.
    EXPECT_TRUE(say(s("apple")));
    EXPECT_EQ(narrations(), 1);
    ASSERT_EQ(clips->plays.size(), 2);
    // The %20 shows that the second play used the stored address; a new request for "apple" would
    // have given apple.mp3.
    EXPECT_EQ(clips->plays[1].first, s("https://cdn.example/Apple%20.mp3"));
    EXPECT_EQ(voice->cachedKeys(), QStringList{s("en-ZA|apple")});
}

// The slow flag has its own value for each kind of sound: 0.75 against 1.0 for clips, 0.3 against
// 0.43 for the device voice. Volume and pitch stay the same at both speeds.
TEST_F(Voice, RatesOfClipsAndDeviceVoice) {
    make();
    say(s("one"), s("en-ZA"), true);
    say(s("two"), s("en-ZA"), false);
    EXPECT_EQ(clips->plays[0].second, 0.75);
    EXPECT_EQ(clips->plays[1].second, 1.0);
    gateway.on(s("POST"), BeeSpeechVoice::kNarrationPath, tt::FakeResponse::json(500, Json{}));
    voice->retryCloud();
    say(s("three"), s("en-ZA"), true);
    // Ends the pause that the fallback for "three" began, so "four" also starts at the gateway and
    // then falls back.
    voice->retryCloud();
    say(s("four"), s("en-ZA"), false);
    ASSERT_EQ(engine->configured.size(), 2);
    EXPECT_EQ(engine->configured[0], std::make_tuple(s("en-GB"), 0.3, 1.0, 1.05));
    EXPECT_EQ(engine->configured[1], std::make_tuple(s("en-GB"), 0.43, 1.0, 1.05));
}

// Covers different ways for an answer to be unusable: a scheme other than http(s), an address
// without a host, no address, an error status and a body that is not JSON. The 503 carries a
// well-formed address, so it shows that the status alone is enough to refuse it.
TEST_F(Voice, UnusableGatewayAnswersFallBackToTheDeviceVoice) {
    struct Case {
        const char* name;
        tt::FakeResponse response;
    };
    const Case cases[] = {
        {"ftp address", tt::FakeResponse::json(200, Json{{"audioUrl", "ftp://cdn.example/a.mp3"}})},
        {"relative address", tt::FakeResponse::json(200, Json{{"audioUrl", "/a.mp3"}})},
        {"missing address", tt::FakeResponse::json(200, Json{{"other", "x"}})},
        {"status 503", tt::FakeResponse::json(503, Json{{"audioUrl", "https://cdn.example/a"}})},
        {"not json", tt::FakeResponse::text(200, "hello")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gateway.on(s("POST"), BeeSpeechVoice::kNarrationPath, c.response);
        // Each case needs a new voice. A fallback pauses the cloud, so with one shared voice the
        // second case would not reach the gateway at all.
        make();
        // The log outlives the voices, so the word from the previous case has to be cleared.
        engine->spoken.clear();
        EXPECT_TRUE(say(s("rain")));
        EXPECT_EQ(engine->spoken, QStringList{s("rain")});
        EXPECT_TRUE(voice->cachedKeys().isEmpty());
        EXPECT_EQ(voice->notice(), BeeSpeechVoice::deviceNotice(false));
        EXPECT_EQ(voice->voiceLabel(), s("English \u00b7 United Kingdom"));
    }
}

TEST_F(Voice, SlowOrMissingBearerAndSlowGatewayFallBack) {
    // No bearer; a bearer later than its limit; a gateway later than its limit.
    bearer.reset();
    make();
    EXPECT_TRUE(say(s("one")));
    // Zero requests: without a bearer the gateway is not asked, rather than asked and refused.
    EXPECT_EQ(narrations(), 0);
    bearer = s("late");
    // Twice the 300 ms limit set in make(), so the voice has to give up on the bearer and go on
    // without it.
    bearerDelayMs = 600;
    make();
    EXPECT_TRUE(say(s("two")));
    EXPECT_EQ(narrations(), 0);
    bearerDelayMs = 0;
    gateway.on(s("POST"), BeeSpeechVoice::kNarrationPath,
               [](const tt::RecordedRequest&) { return tt::FakeResponse::hang(); });
    // Replaces the default of 8000 ms, so the answer that never comes costs the test 300 ms.
    make(std::chrono::milliseconds(300));
    EXPECT_TRUE(say(s("three")));
    // One log for three voices: each make() added its word after the previous one.
    EXPECT_EQ(engine->spoken, (QStringList{s("one"), s("two"), s("three")}));
}

// Follows the request count through the pause: "one" asks (1), "two" is skipped (1), "een" asks
// for Afrikaans (2), "three" asks after 31 seconds (3), "four" is skipped (3), and "five" asks
// after retryCloud() (4).
TEST_F(Voice, AFallbackPausesTheCloudForThirtySecondsUntilRetry) {
    gateway.on(s("POST"), BeeSpeechVoice::kNarrationPath, tt::FakeResponse::json(500, Json{}));
    make();
    EXPECT_TRUE(say(s("one")));
    EXPECT_EQ(narrations(), 1);
    EXPECT_TRUE(say(s("two")));
    EXPECT_EQ(narrations(), 1) << "inside the pause the cloud is skipped";
    EXPECT_EQ(voice->notice(), BeeSpeechVoice::deviceNotice(false));
    // Afrikaans has its own pause.
    EXPECT_TRUE(say(s("een"), s("af-ZA")));
    EXPECT_EQ(narrations(), 2);
    now = now.addSecs(31);
    EXPECT_TRUE(say(s("three")));
    EXPECT_EQ(narrations(), 3) << "an expired pause is removed";
    // "three" failed as well and so began a new pause, which is why "four" at the same clock time
    // is skipped.
    EXPECT_TRUE(say(s("four")));
    EXPECT_EQ(narrations(), 3);
    QSignalSpy changed(voice.get(), &BeeVoice::changed);
    voice->retryCloud();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(voice->notice());
    EXPECT_TRUE(say(s("five")));
    EXPECT_EQ(narrations(), 4);
}

TEST_F(Voice, DeviceVoiceCandidatesAndErrors) {
    gateway.on(s("POST"), BeeSpeechVoice::kNarrationPath, tt::FakeResponse::json(500, Json{}));
    // Afrikaans without its voices ends with its error even though English voices exist.
    voices = {{s("en-ZA"), true}, {s("en"), true}};
    make();
    EXPECT_FALSE(say(s("hond"), s("af-ZA")));
    // The search stops after the Afrikaans tags. An Afrikaans word is not read by an English
    // voice, even when one is there.
    EXPECT_EQ(engine->asked, (QStringList{s("af-ZA"), s("af")}));
    EXPECT_EQ(voice->errorText(), BeeSpeechVoice::voiceError(true));
    EXPECT_EQ(voice->voiceLabel(), s("Geen stem beskikbaar nie"));
    // A pause is kept when the device voice took over. Here nothing spoke, so no pause stands and
    // the next Afrikaans word may try the cloud again.
    EXPECT_FALSE(voice->cloudPause(s("af-ZA")));
    // The number 1 counts as available; later candidates are not asked.
    engine->asked.clear();
    // The number 0 counts as unavailable, so the search passes en-ZA, takes en-GB for its 1 and
    // leaves en-US unasked.
    voices = {{s("en-ZA"), 0}, {s("en-GB"), 1}, {s("en-US"), true}};
    // A new voice brings a new engine, which copies the changed table.
    make();
    EXPECT_TRUE(say(s("dog")));
    EXPECT_EQ(engine->asked, (QStringList{s("en-ZA"), s("en-GB")}));
    EXPECT_EQ(voice->voiceLabel(), s("English \u00b7 United Kingdom"));
    EXPECT_FALSE(voice->errorText());
}

// The device voice over a speech service that hangs: the bee's calls return while it is stuck, a
// word that never begins ends as the voice's failure, and the voice speaks again once it answers.
TEST_F(Voice, AHangingSpeechServiceFailsTheWordAndNeverHoldsTheBee) {
    gateway.on(s("POST"), BeeSpeechVoice::kNarrationPath, tt::FakeResponse::json(500, Json{}));
    auto service = std::make_shared<tt::FakeSpeechService>();
    service->hangInSay = true;
    // Captures the shared_ptr by value, so the engine's side and the test both hold the service,
    // and the test can still read its flags after the voice has gone.
    deviceEngines = [service]() -> std::unique_ptr<BeeDeviceEngine> {
        // Both limits are far below the 3000 given to runTask, so a speak() that keeps to them
        // ends before the test gives up on it.
        const plugins::SpeechLimits limits{std::chrono::milliseconds(300),
                                           std::chrono::milliseconds(300)};
        return std::make_unique<DeviceBeeEngine>(
            plugins::makeThreadedSpeechEngine(tt::fakeSpeechDrivers(service), limits));
    };
    make();
    EXPECT_FALSE(tt::runTask(voice->speak(s("cat"), s("en-ZA")), 3000));
    EXPECT_EQ(voice->errorText(), BeeSpeechVoice::voiceError(false));
    EXPECT_EQ(voice->voiceLabel(), s("No voice available"));
    tt::runTask(voice->stop(), 3000);
    // A second word while the first is still stuck must fail in the same way and not queue behind
    // it.
    EXPECT_FALSE(tt::runTask(voice->speak(s("dog"), s("en-ZA")), 3000));
    EXPECT_FALSE(voice->speaking());
    // Checked before release(): only if the service is still hanging do the returns above show
    // that nobody waited for it.
    EXPECT_TRUE(service->stuck()) << "the bee waited on the service";

    service->release();
    EXPECT_TRUE(say(s("sun")));
    EXPECT_FALSE(voice->errorText());
    voice->dispose();
    voice.reset();
    // The engine is let go while its service may still be winding down, so its end is waited for
    // instead of expected at once.
    EXPECT_TRUE(tt::waitUntil([&] { return service->destroyed.load(); }, 5000));
    tt::pump(50);
}

TEST_F(Voice, WhatSpeakWordSays) {
    make();
    // Has a wordUrl and no sentenceUrl: enough to say the word, while asking for the sentence has
    // to fail.
    const Json recorded = Json{{"wordUrl", "https://firebasestorage.googleapis.com/w.mp3"}};
    struct Case {
        const char* name;
        BeeWord word;
        bool sentence;
        bool ok;
        // Null means that nothing may be played.
        const char* played;
    };
    const Case cases[] = {
        {"sentence", word("cat", "The cat sat."), true, true,
         "https://cdn.example/The%20cat%20sat..mp3"},
        {"empty sentence is the word", word("cat"), true, true, "https://cdn.example/cat.mp3"},
        {"recording", word("cat", "", recorded), false, true,
         "https://firebasestorage.googleapis.com/w.mp3"},
        {"no sentenceUrl", word("cat", "The cat.", recorded), true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clips->plays.clear();
        // The gateway's count carries over from the cases before, so the check compares with the
        // count at the start of this one.
        const int asked = narrations();
        EXPECT_EQ(tt::runTask(voice->speakWord(c.word, s("en-ZA"), c.sentence)), c.ok);
        if (c.played) {
            ASSERT_EQ(clips->plays.size(), 1);
            EXPECT_EQ(clips->plays[0].first, s(c.played));
        } else {
            EXPECT_TRUE(clips->plays.isEmpty());
            EXPECT_EQ(narrations(), asked) << "a recorded word never goes to the cloud";
            EXPECT_EQ(voice->errorText(), BeeSpeechVoice::recordingError(false));
        }
    }
}

// An address has to be https, with exactly the approved host and without user details or another
// port. Letter case in the host makes no difference, but a longer host that merely begins with the
// approved name is refused.
TEST_F(Voice, OnlyApprovedRecordingAddressesPlay) {
    make();
    struct Case {
        const char* address;
        bool ok;
    };
    const Case cases[] = {
        {"https://firebasestorage.googleapis.com/v0/b/x/o/a.mp3", true},
        {"https://FIREBASESTORAGE.googleapis.com/a.mp3", true},
        {"http://firebasestorage.googleapis.com/a.mp3", false},
        {"https://evil.example/a.mp3", false},
        {"https://firebasestorage.googleapis.com.evil.example/a.mp3", false},
        {"https://user:pw@firebasestorage.googleapis.com/a.mp3", false},
        {"https://firebasestorage.googleapis.com:8443/a.mp3", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        clips->plays.clear();
        EXPECT_EQ(tt::runTask(voice->speakRecorded(s(c.address), s("en-ZA"))), c.ok);
        // A refused address is stopped before the clip player sees it.
        EXPECT_EQ(clips->plays.size(), c.ok ? 1 : 0);
        EXPECT_EQ(voice->voiceLabel(), s("Approved recording"));
    }
    // A recording that does not play to its end has no fallback.
    clips->answer = false;
    EXPECT_FALSE(tt::runTask(
        voice->speakRecorded(s("https://firebasestorage.googleapis.com/a.mp3"), s("af-ZA"))));
    EXPECT_EQ(voice->errorText(), BeeSpeechVoice::recordingError(true));
    EXPECT_TRUE(engine->spoken.isEmpty());
}

// Three spaces count as no text. The request is refused before it stops a sound or signals a
// change.
TEST_F(Voice, BlankTextChangesNothing) {
    make();
    QSignalSpy changed(voice.get(), &BeeVoice::changed);
    EXPECT_FALSE(say(s("   ")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(clips->stops, 0) << "the sound in progress is not stopped";
}

TEST_F(Voice, ANewRequestSupersedesTheOneInFlight) {
    make();
    clips->waitForStop = true;
    bool firstDone = false;
    // Starts as true, so the false expected below can come only from the first request's result.
    bool first = true;
    // Captures the flags by reference, so the test has to wait for `firstDone` before these locals
    // go out of scope.
    auto speakFirst = [&]() -> QCoro::Task<void> {
        auto t = voice->speak(s("one"), s("en-ZA"));
        first = co_await std::move(t);
        firstDone = true;
    };
    auto firstTask = speakFirst();
    // Waits until "one" is in the clip player, so that "two" interrupts a sound and not a gateway
    // request.
    ASSERT_TRUE(tt::waitUntil([&] { return clips->plays.size() == 1; }));
    EXPECT_TRUE(voice->speaking());
    EXPECT_TRUE(voice->audible());
    clips->waitForStop = false;
    EXPECT_TRUE(say(s("two")));
    ASSERT_TRUE(tt::waitUntil([&] { return firstDone; }));
    EXPECT_FALSE(first);
    EXPECT_GE(clips->stops, 1) << "the first sound stops";
    EXPECT_TRUE(engine->spoken.isEmpty()) << "the superseded request tries no fallback";
    EXPECT_FALSE(voice->speaking());
}

// The cache holds 100 addresses. word0 to word100 are 101 words, so word0 goes and word1 becomes
// the oldest.
TEST_F(Voice, TheHundredAndFirstAddressEvictsTheOldest) {
    make();
    for (int i = 0; i < 101; ++i)
        ASSERT_TRUE(say(s("word") + QString::number(i)));
    const QStringList keys = voice->cachedKeys();
    EXPECT_EQ(keys.size(), 100);
    EXPECT_EQ(keys.first(), s("en-ZA|word1"));
    EXPECT_EQ(keys.last(), s("en-ZA|word100"));
    // A cached address that fails to play is forgotten and asked for again.
    clips->answer = false;
    say(s("word5"));
    EXPECT_FALSE(voice->cachedKeys().contains(s("en-ZA|word5")));
}

TEST_F(Voice, AfterDisposeNothingIsServedOrAnnounced) {
    make();
    // Attached before dispose(), so a signal sent by dispose() itself would be counted too.
    QSignalSpy changed(voice.get(), &BeeVoice::changed);
    voice->dispose();
    EXPECT_TRUE(clips->disposed);
    EXPECT_FALSE(say(s("late")));
    EXPECT_FALSE(tt::runTask(voice->speakWord(word("late"), s("en-ZA"))));
    // On a live voice this announces a change, as the pause test shows; after dispose() it has to
    // stay silent.
    voice->retryCloud();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(narrations(), 0);
}
