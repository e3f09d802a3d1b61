/*
 * Runs a browser-based Google sign-in against a local fake HTTP server, after first checking the
 * PKCE helpers on their own. An attempt posts to the start path, opens the page it gets back, then
 * posts to the redeem path until a final answer, a cancel or the poll cap ends it. The fixture
 * builds each attempt with a recording opener and turns its outcome into one string, so tokens,
 * failure texts and time-outs are compared alike. Server answers have to be set up before the
 * attempt runs, and recorded requests are cleared between attempts wherever a later count depends
 * on them.
 */
#include "app/api/api_errors.h"
#include "app/api/desktop_google_sign_in.h"
#include "app/core/errors.h"
#include "app/core/http/http_client.h"
#include "app/core/log.h"
#include "app/core/utf8_text.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/process_state.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tessaly;
using test::FakeResponse;

namespace {

// Takes the place of the pause between polls and finishes at once, whatever duration is asked for.
// The co_return is what makes the body a coroutine.
QCoro::Task<void> instant(std::chrono::milliseconds) {
    co_return;
}

// Both paths are the endpoint base set in make() plus a step name. If that base changes, these
// must change with it, or the prepared answers no longer match the requests.
const QString kStart = s("/v1/app/desktop-auth/start");
const QString kRedeem = s("/v1/app/desktop-auth/redeem");

TEST(Pkce, MatchesTheRfcVectorAndMakesFreshUrlSafePairs) {
    // A fixed pair pins the transform itself. The loop below compares two functions of the same
    // code, so it would still pass if both shared a wrong hash.
    EXPECT_EQ(pkceChallengeOf(s("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              s("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    // 32 bytes are 256 bits, and at 6 bits a character that takes 43 characters without padding.
    // The anchors make a trailing "=" fail, as would "+" or "/".
    const QRegularExpression urlSafe(s("^[A-Za-z0-9_-]{43}$"));
    QStringList seen;
    for (int i = 0; i < 20; ++i) {
        const PkcePair pair = makePkcePair();
        EXPECT_TRUE(urlSafe.match(pair.verifier).hasMatch()) << pair.verifier.toStdString();
        EXPECT_TRUE(urlSafe.match(pair.challenge).hasMatch()) << pair.challenge.toStdString();
        EXPECT_EQ(pair.challenge, pkceChallengeOf(pair.verifier));
        // The lookup comes before the append; the other way round each verifier would find itself.
        EXPECT_FALSE(seen.contains(pair.verifier));
        seen << pair.verifier;
    }
}

// One attempt against a fake gateway, with an instant delay and a recording opener.
class GoogleAttempt : public test::ProcessStateFixture {
public:
    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        setDebugLogSink([this](const QString& line) { log << line; });
    }
    // The sink's lambda holds this fixture's pointer, so it is removed here, before the log list
    // it writes to is destroyed.
    void TearDown() override {
        setDebugLogSink({});
        test::ProcessStateFixture::TearDown();
    }

    // Only the endpoint of the given options is replaced; limits set by the caller stay. The
    // returned object keeps a callback bound to this fixture and must not outlive it.
    std::unique_ptr<DesktopGoogleSignIn> make(DesktopGoogleSignIn::Options o = {}) {
        o.endpoint = server.baseUrl() + s("/v1/app/desktop-auth");
        auto client = std::make_unique<http::HttpClient>(http::BaseOptions{});
        return std::make_unique<DesktopGoogleSignIn>(
            std::move(client),
            [this](const QUrl& url) {
                // Recorded before the answer is given, so an opener that reports failure still
                // leaves its URL in the list. The "opener fails" row relies on that.
                opened << url.toString();
                return openerAnswer;
            },
            instant, o);
    }

    // The token, or the failure's text.
    QString run(DesktopGoogleSignIn& signIn, std::function<bool()> cancelled = {}) {
        // StateError text is returned bare so it can be compared with the class constants, while
        // the prefixes keep the other outcomes apart. The std::exception handler stays last
        // because handlers are tried in order and it would take every type derived from it.
        try {
            return s("token:") + test::runTask(signIn.signIn(std::move(cancelled)));
        } catch (const api::StateError& e) {
            return e.message();
        } catch (const StepTimeoutException& e) {
            return s("timeout:") + e.label();
        } catch (const std::exception& e) {
            return s("other:") + QString::fromUtf8(e.what());
        }
    }

    test::FakeHttpServer server;
    QStringList opened;
    QStringList log;
    // Read when the opener is called, not when the attempt is built, so a test may change it after
    // make().
    bool openerAnswer = true;
};

// Both values are Json rather than strings so that a test can send the wrong type, such as the
// numeric id 17.
FakeResponse startAnswer(const Json& url, const Json& id) {
    return FakeResponse::json(200, Json{{"url", url}, {"id", id}});
}

TEST_F(GoogleAttempt, EachOutcomeGivesItsTextAndClosesTheClient) {
    const Json page = "https://accounts.example/desktop?attempt=a1";
    // One scripted attempt. The opens flag is separate from openerAnswer because a page can be
    // handed to the opener and still fail to open.
    struct Row {
        const char* name;
        FakeResponse start;
        std::vector<FakeResponse> redeems;
        bool openerAnswer;
        QString expected;
        bool opens;
    };
    // A 202 means the person has not finished yet and leads to another poll. With {wait, wait,
    // done} the attempt posts to redeem three times and ends as "token:ct-123".
    const FakeResponse wait = FakeResponse::json(202, Json::object());
    const FakeResponse done = FakeResponse::json(200, Json{{"customToken", "ct-123"}});
    const std::vector<Row> rows = {
        {"start refused",
         FakeResponse::json(500, Json::object()),
         {},
         true,
         DesktopGoogleSignIn::kUnavailable,
         false},
        {"http page",
         startAnswer("http://accounts.example/desktop", "a1"),
         {},
         true,
         DesktopGoogleSignIn::kPageNotOpened,
         false},
        {"user info",
         startAnswer("https://eve@accounts.example/desktop", "a1"),
         {},
         true,
         DesktopGoogleSignIn::kPageNotOpened,
         false},
        {"numeric id", startAnswer(page, 17), {}, true, DesktopGoogleSignIn::kPageNotOpened, false},
        {"url missing",
         FakeResponse::json(200, Json{{"id", "a1"}}),
         {},
         true,
         DesktopGoogleSignIn::kPageNotOpened,
         false},
        {"opener fails",
         startAnswer(page, "a1"),
         {},
         false,
         DesktopGoogleSignIn::kPageNotOpened,
         true},
        {"third poll", startAnswer(page, "a1"), {wait, wait, done}, true, s("token:ct-123"), true},
        {"gone",
         startAnswer(page, "a1"),
         {wait, FakeResponse::json(410, Json::object())},
         true,
         DesktopGoogleSignIn::kExpired,
         true},
        {"empty token",
         startAnswer(page, "a1"),
         {FakeResponse::json(200, Json{{"customToken", ""}})},
         true,
         DesktopGoogleSignIn::kNotConfirmed,
         true},
        {"token not text",
         startAnswer(page, "a1"),
         {FakeResponse::json(200, Json{{"customToken", 5}})},
         true,
         DesktopGoogleSignIn::kNotConfirmed,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        opened.clear();
        openerAnswer = row.openerAnswer;
        server.queue(s("POST"), kStart, row.start);
        for (const FakeResponse& r : row.redeems)
            server.queue(s("POST"), kRedeem, r);
        auto signIn = make();
        EXPECT_EQ(run(*signIn), row.expected);
        EXPECT_TRUE(signIn->clientClosed());
        EXPECT_EQ(opened.size(), row.opens ? 1 : 0);
        if (row.opens) {
            EXPECT_EQ(opened.value(0), QString::fromStdString(page.get<std::string>()));
        }
        // The exact count also shows where an attempt stops: no redeem post when the page was
        // refused or not opened, and two in the "gone" row, where the 410 ends polling.
        EXPECT_EQ(server.count(s("POST"), kRedeem), int(row.redeems.size()));
    }
}

TEST_F(GoogleAttempt, SendsTheChallengeThenTheMatchingVerifierWithoutCredentials) {
    server.queue(s("POST"), kStart, startAnswer("https://accounts.example/p", "att-9"));
    server.queue(s("POST"), kRedeem, FakeResponse::json(200, Json{{"customToken", "ct-secret"}}));
    auto signIn = make();
    ASSERT_EQ(run(*signIn), s("token:ct-secret"));
    // A hard assertion, because the next two lines index the list and need both entries.
    ASSERT_EQ(server.requests().size(), 2);
    const auto start = server.requests()[0];
    const auto redeem = server.requests()[1];
    const QString challenge = json::toQString(start.json()["challenge"]);
    const QString verifier = json::toQString(redeem.json()["verifier"]);
    // The challenge travels in the first request and the verifier in the second; recomputing one
    // from the other proves they belong to one pair.
    EXPECT_EQ(pkceChallengeOf(verifier), challenge);
    EXPECT_EQ(json::toQString(redeem.json()["id"]), s("att-9"));
    for (const auto& r : server.requests()) {
        EXPECT_EQ(r.header(s("Content-Type")).value_or(QString()), s("application/json"));
        EXPECT_FALSE(r.header(s("Authorization")).has_value());
        // Names are lowercased first, so a header such as "X-Device-Id" is caught in any spelling.
        for (const auto& [name, value] : r.headers)
            EXPECT_FALSE(name.toLower().contains(u"device")) << name.toStdString();
    }
    // The secrets of the attempt stay out of the log.
    for (const QString& line : log) {
        EXPECT_FALSE(line.contains(verifier)) << line.toStdString();
        EXPECT_FALSE(line.contains(u"ct-secret")) << line.toStdString();
    }
}

TEST_F(GoogleAttempt, StopsAtTheNextPollOnceCancelledAndAfterTheLastPoll) {
    const FakeResponse wait = FakeResponse::json(202, Json::object());
    {
        SCOPED_TRACE("closed while polling");
        server.queue(s("POST"), kStart, startAnswer("https://accounts.example/p", "a"));
        // This standing answer also serves the last block, which sets up no redeem answer of its
        // own. In the middle block the queued 200 has to go ahead of it.
        server.on(s("POST"), kRedeem, wait);
        int asked = 0;
        auto signIn = make();
        // The callback answers false three times, letting three polls through, and true on the
        // fourth, before another post is made.
        EXPECT_EQ(run(*signIn, [&] { return ++asked > 3; }), DesktopGoogleSignIn::kCancelled);
        EXPECT_EQ(server.count(s("POST"), kRedeem), 3);
        EXPECT_TRUE(signIn->clientClosed());
    }
    {
        SCOPED_TRACE("closed during the last request");
        server.clearRequests();
        server.queue(s("POST"), kStart, startAnswer("https://accounts.example/p", "a"));
        server.queue(s("POST"), kRedeem, FakeResponse::json(200, Json{{"customToken", "t"}}));
        int asked = 0;
        auto signIn = make();
        // The first question lets the only poll go out; the second comes after the token has
        // arrived. The token is then dropped and the attempt counts as cancelled.
        EXPECT_EQ(run(*signIn, [&] { return ++asked > 1; }), DesktopGoogleSignIn::kCancelled);
    }
    {
        SCOPED_TRACE("150 waits");
        server.clearRequests();
        server.queue(s("POST"), kStart, startAnswer("https://accounts.example/p", "a"));
        auto signIn = make();
        // No callback is given, so signIn() receives an empty std::function and must not call it;
        // doing so would throw and show up as "other:". The attempt then gives up after 150 polls.
        EXPECT_EQ(run(*signIn), DesktopGoogleSignIn::kTimedOut);
        EXPECT_EQ(server.count(s("POST"), kRedeem), 150);
        EXPECT_TRUE(signIn->clientClosed());
    }
}

TEST_F(GoogleAttempt, ARequestPastItsLimitFailsAsATimeOut) {
    DesktopGoogleSignIn::Options o;
    // These limits run on the real clock, since the instant delay only replaces the pause between
    // polls. Short values keep the hanging requests from slowing the test.
    o.startLimit = std::chrono::milliseconds(200);
    o.redeemLimit = std::chrono::milliseconds(200);
    server.queue(s("POST"), kStart, FakeResponse::hang());
    auto late = make(o);
    EXPECT_EQ(run(*late), s("timeout:Google sign-in start"));
    EXPECT_TRUE(late->clientClosed());

    // The start is answered this time, so only the redeem request can reach its limit. That ends
    // the attempt with its own label instead of counting as one more wait.
    server.queue(s("POST"), kStart, startAnswer("https://accounts.example/p", "a"));
    server.queue(s("POST"), kRedeem, FakeResponse::hang());
    auto lateRedeem = make(o);
    EXPECT_EQ(run(*lateRedeem), s("timeout:Google sign-in confirmation"));
    EXPECT_TRUE(lateRedeem->clientClosed());
}

} // namespace
