/*
 * Drives HttpClient against a fake server on the loopback interface, so requests, time-outs and
 * broken connections go through real sockets. Recorder hooks write each step they see into a
 * shared list, and the tests compare that list to learn which hooks ran and in what order.
 * Failures are caught as HttpError and checked by kind. The later tests end requests early, by
 * deleting the client or aborting everything in flight, and check that errors carry no
 * credentials.
 */
#include "app/core/http/http_client.h"
#include "app/core/http/requests_in_flight.h"
#include "app/core/user_errors.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/printers.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::http;
using test::FakeHttpServer;
using test::FakeResponse;
using namespace std::chrono_literals;

namespace {

// A hook that logs each call as its name plus the step, then passes the request, response or error
// on unchanged, apart from the X-Chain header. A test can change the outcome of a request or an
// error by setting onReq or onErr.
struct Recorder : Interceptor {
    QString name;
    // Borrowed from the test, so the list must live as long as hooks can still run.
    QStringList* log;
    // Left unset, or returning nullopt, the function lets the normal next step happen. A returned
    // step replaces it.
    std::function<std::optional<RequestStep>(HttpRequest&)> onReq;
    std::function<std::optional<ErrorStep>(HttpError&)> onErr;
    Recorder(QString n, QStringList* l) : name(std::move(n)), log(l) {}
    QCoro::Task<RequestStep> onRequest(HttpRequest r) override {
        log->append(name + QStringLiteral(" request"));
        // Each hook appends its name to what is already there, so the header that arrives spells
        // the order of the hooks: A followed by B gives "AB".
        r.headers.set(QStringLiteral("X-Chain"),
                      r.headers.value(QStringLiteral("X-Chain")).value_or(QString()) + name);
        if (onReq) {
            if (auto step = onReq(r))
                co_return std::move(*step);
        }
        co_return RequestStep::next(std::move(r));
    }
    QCoro::Task<ResponseStep> onResponse(HttpResponse r) override {
        log->append(name + QStringLiteral(" response"));
        co_return ResponseStep::next(std::move(r));
    }
    QCoro::Task<ErrorStep> onError(HttpError e) override {
        log->append(name + QStringLiteral(" error"));
        if (onErr) {
            if (auto step = onErr(e))
                co_return std::move(*step);
        }
        co_return ErrorStep::next(std::move(e));
    }
};

// Runs the task and returns a copy of the HttpError it ends with. An exception of another type is
// not caught here and fails the test by itself.
HttpError expectError(QCoro::Task<HttpResponse> task) {
    try {
        test::runTask(std::move(task));
    } catch (const HttpError& e) {
        return e;
    }
    // FAIL would not compile in a function that returns a value, so the failure is recorded and a
    // placeholder error lets the caller's checks go on.
    ADD_FAILURE() << "expected an HttpError";
    return HttpError(FailureKind::Unknown, {}, {});
}

} // namespace

TEST(HttpClient, SendsBaseHeadersQueryAndJsonAndDecodesTheAnswer) {
    FakeHttpServer server;
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/items"),
              FakeResponse::json(201, Json{{"id", 7}, {"ratio", 2.0}}));
    BaseOptions options;
    // The base ends with a slash and the path starts with one; the server must still see /v1/items
    // with a single slash between them.
    options.baseUrl = server.baseUrl() + QStringLiteral("/v1/");
    options.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    HttpClient client(options);
    HttpRequest r = client.newRequest(QStringLiteral("POST"), QStringLiteral("/items"));
    // The space and the ampersand need escaping. A bare & would end the value at "a b" and begin
    // another parameter.
    r.query = {{QStringLiteral("q"), QStringLiteral("a b&c")}};
    r.body = Json{{"name", "ë"}};
    // Entries in extra are notes that travel with the request inside the client; the last check
    // makes sure this one did not go out as a header.
    r.extra = {{QStringLiteral("skipAuth"), true}};
    const HttpResponse response = test::runTask(client.fetch(r));
    EXPECT_EQ(response.statusCode, 201);
    // Comparing the dumped text also checks the key order and that 2.0 has not turned into 2.
    EXPECT_EQ(response.data.dump(), R"({"id":7,"ratio":2.0})");

    // Stops the test here if nothing arrived, since first() must not be called on an empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& got = server.requests().first();
    EXPECT_EQ(got.path, u"/v1/items");
    EXPECT_EQ(got.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), u"a b&c");
    EXPECT_EQ(got.header(QStringLiteral("accept")), u"application/json");
    EXPECT_EQ(got.header(QStringLiteral("content-type")), u"application/json");
    EXPECT_EQ(got.json().dump(), R"({"name":"ë"})");
    EXPECT_FALSE(got.header(QStringLiteral("skipAuth")));
}

TEST(HttpClient, StatusOutsideTheAcceptedRangeIsABadResponseWithTheBody) {
    FakeHttpServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/x"),
              FakeResponse::json(409, Json{{"message", "taken"}}));
    HttpClient client({server.baseUrl()});
    const HttpError e = expectError(client.get(QStringLiteral("/x")));
    EXPECT_EQ(e.kind(), FailureKind::BadResponse);
    EXPECT_EQ(e.statusCode(), 409);
    ASSERT_TRUE(e.response());
    EXPECT_EQ(e.response()->data.value("message", ""), "taken");

    // The same 409 answer comes back as an ordinary response once the request's own check accepts
    // every status.
    HttpRequest lenient = client.newRequest(QStringLiteral("GET"), QStringLiteral("/x"));
    lenient.validateStatus = [](int) { return true; };
    EXPECT_EQ(test::runTask(client.fetch(lenient)).statusCode, 409);
}

TEST(HttpClient, HooksRunInOrderAndCanAnswerOrFailWithoutTheNetwork) {
    FakeHttpServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/ok"),
              FakeResponse::json(200, Json::object()));
    HttpClient client({server.baseUrl()});
    QStringList log;
    auto a = std::make_shared<Recorder>(QStringLiteral("A"), &log);
    auto b = std::make_shared<Recorder>(QStringLiteral("B"), &log);
    client.addInterceptor(a);
    client.addInterceptor(b);
    test::runTask(client.get(QStringLiteral("/ok")));
    // Response hooks run in the order they were added, not in reverse.
    EXPECT_EQ(log, (QStringList{"A request", "B request", "A response", "B response"}));
    EXPECT_EQ(server.requests().first().header(QStringLiteral("X-Chain")), u"AB");

    log.clear();
    // A rejects before B is reached. B's request hook does not run, and neither does any error
    // hook, so the log holds a single entry.
    a->onReq = [](HttpRequest& r) {
        return std::optional(
            RequestStep::reject(HttpError(FailureKind::Unknown, QStringLiteral("refused"), r)));
    };
    const HttpError refused = expectError(client.get(QStringLiteral("/ok")));
    EXPECT_EQ(refused.message(), u"refused");
    EXPECT_EQ(log, QStringList{"A request"});
    // The one request counted here is the successful /ok call from above.
    EXPECT_EQ(server.requests().size(), 1) << "a rejected request never reaches the network";

    log.clear();
    // Without this reset A would reject the next request too, and the error hooks would not be
    // reached.
    a->onReq = nullptr;
    server.on(QStringLiteral("GET"), QStringLiteral("/bad"),
              FakeResponse::json(500, Json::object()));
    // Resolving turns the failure into a normal answer and ends the chain, so B's error hook and
    // the response hooks are skipped. The server sends 500, so a 299 can only have come from this
    // hook.
    a->onErr = [](HttpError& e) {
        HttpResponse r;
        r.statusCode = 299;
        r.request = e.request();
        return std::optional(ErrorStep::resolve(r));
    };
    EXPECT_EQ(test::runTask(client.get(QStringLiteral("/bad"))).statusCode, 299);
    EXPECT_EQ(log, (QStringList{"A request", "B request", "A error"}));
}

TEST(HttpClient, TimeoutsAndConnectionFailuresAreNamed) {
    FakeHttpServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/hang"), FakeResponse::hang());
    server.on(QStringLiteral("GET"), QStringLiteral("/drop"), FakeResponse::drop());
    BaseOptions options{server.baseUrl()};
    // The short receive limit keeps the test quick. The connect limit is much longer, so it is the
    // wait for an answer that runs out.
    options.timeouts.receive = 150ms;
    options.timeouts.connect = 2s;
    HttpClient client(options);

    const HttpError hang = expectError(client.get(QStringLiteral("/hang")));
    EXPECT_EQ(hang.kind(), FailureKind::ReceiveTimeout);
    // Only the start is compared because the server's port differs from run to run.
    EXPECT_TRUE(hang.message().startsWith(u"Receiving timed out: GET http://127.0.0.1"));
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/hang")), 1) << "not retried";

    EXPECT_EQ(expectError(client.get(QStringLiteral("/drop"))).kind(),
              FailureKind::ConnectionError);

    // Port 0 lets the system pick a free port. Once the listener is closed nobody answers there,
    // so the connection attempt is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    HttpClient nowhere({QStringLiteral("http://127.0.0.1:%1").arg(port)});
    EXPECT_EQ(expectError(nowhere.get(QStringLiteral("/"))).kind(), FailureKind::ConnectionError);
}

TEST(HttpClient, ATypedErrorChosenByAHookIsWhatCallersCatch) {
    FakeHttpServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/e"), FakeResponse::json(403, Json::object()));
    HttpClient client({server.baseUrl()});
    QStringList log;
    auto typed = std::make_shared<Recorder>(QStringLiteral("T"), &log);
    // The hook passes the error on but attaches another exception to it. Without that the 403
    // would reach the caller as an HttpError of kind BadResponse.
    typed->onErr = [](HttpError& e) {
        return std::optional(ErrorStep::next(
            e.withError(std::make_exception_ptr(TessalyException(QStringLiteral("typed"))))));
    };
    client.addInterceptor(typed);
    try {
        test::runTask(client.get(QStringLiteral("/e")));
        FAIL();
    } catch (const HttpError&) {
        FAIL() << "the typed error should surface";
    } catch (const TessalyException& e) {
        EXPECT_EQ(e.message(), u"typed");
    }
}

TEST(HttpClient, DeletingTheClientMidRequestEndsTheAwaitingTaskWithACancel) {
    FakeHttpServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/slow"), FakeResponse::hang());
    QStringList log;
    // Held by pointer so that the test can destroy the client while its request is still open.
    auto client = std::make_unique<HttpClient>(BaseOptions{server.baseUrl()});
    client->addInterceptor(std::make_shared<Recorder>(QStringLiteral("a"), &log));
    std::optional<FailureKind> ended;
    // The task and the reference are parameters, so they are kept in the coroutine's own frame and
    // the lambda needs no captures. The coroutine runs at once up to its first suspension, which
    // puts the request in flight without runTask. The optional must outlive the task that writes
    // to it.
    auto await = [](QCoro::Task<HttpResponse> t,
                    std::optional<FailureKind>& out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const HttpError& e) {
            out = e.kind();
        }
    };
    // The count is not tied to one client, so the test compares with the value found at the start
    // instead of assuming zero.
    const int before = requestsInFlight();
    auto waiting = await(client->get(QStringLiteral("/slow")), ended);
    // The client may only go once the server has seen the request; otherwise the test could end a
    // request that had not been sent.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(requestsInFlight(), before + 1);
    client.reset();
    ASSERT_TRUE(test::waitUntil([&] { return ended.has_value(); }, 5000)) << "still suspended";
    EXPECT_EQ(*ended, FailureKind::Cancel);
    EXPECT_EQ(requestsInFlight(), before) << "a cancelled request still counts";
    // The error hooks belong to the client, so a request cancelled by its destruction must skip
    // them.
    EXPECT_FALSE(log.contains(QStringLiteral("a error"))) << "a hook ran after its client was gone";
    // Finishes the outer task; an exception other than HttpError would come out here.
    test::runTask(std::move(waiting));
}

// A teardown that must not wait on a server holding its connection open aborts what is in flight:
// each request ends as cancelled from the event loop, not inside the call.
TEST(HttpClient, AbortingTheRequestsInFlightEndsEachAsCancelled) {
    FakeHttpServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/slow"), FakeResponse::hang());
    HttpClient client(BaseOptions{server.baseUrl()});
    // One slot per request, so a request that stays suspended cannot hide behind the other.
    std::optional<FailureKind> ended[2];
    auto await = [](QCoro::Task<HttpResponse> t,
                    std::optional<FailureKind>& out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const HttpError& e) {
            out = e.kind();
        }
    };
    const int before = requestsInFlight();
    auto first = await(client.get(QStringLiteral("/slow")), ended[0]);
    auto second = await(client.get(QStringLiteral("/slow")), ended[1]);
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 2; }));
    EXPECT_EQ(requestsInFlight(), before + 2);
    abortRequestsInFlight();
    // Checked before the event loop turns again, so a value here could only have been set during
    // the abort call itself.
    EXPECT_FALSE(ended[0] || ended[1]) << "ended inside the call";
    ASSERT_TRUE(test::waitUntil([&] { return ended[0] && ended[1]; }, 5000));
    EXPECT_EQ(*ended[0], FailureKind::Cancel);
    EXPECT_EQ(*ended[1], FailureKind::Cancel);
    EXPECT_EQ(requestsInFlight(), before);
    test::runTask(std::move(first));
    test::runTask(std::move(second));
}

TEST(HttpClient, NoFailureTextOrErrorKeepsTheRequestsCredentials) {
    FakeHttpServer server;
    // The answer's own message repeats the token, so a text that quotes the server would leak it
    // even with the headers removed.
    server.on(QStringLiteral("GET"), QStringLiteral("/status"),
              FakeResponse::json(500, Json{{"message", "Bearer secret-token-123 was bad"}}));
    server.on(QStringLiteral("GET"), QStringLiteral("/drop"), FakeResponse::drop());
    server.on(QStringLiteral("GET"), QStringLiteral("/hang"), FakeResponse::hang());
    // One failure with a response and two without, since an error can hold the request directly
    // and also through its response.
    const struct {
        const char* path;
        FailureKind kind;
    } cases[] = {{"/status", FailureKind::BadResponse},
                 {"/drop", FailureKind::ConnectionError},
                 {"/hang", FailureKind::ReceiveTimeout}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        BaseOptions options{server.baseUrl()};
        options.timeouts.receive = 200ms;
        // Each planted value contains "secret", so one search over the final texts finds any of
        // them. The query value does too, and "pin=" catches a URL quoted with its query.
        options.headers.set(QStringLiteral("Authorization"),
                            QStringLiteral("Bearer secret-token-123"));
        options.headers.set(QStringLiteral("Cookie"), QStringLiteral("sid=secret-cookie"));
        options.headers.set(QStringLiteral("X-Node-Token"), QStringLiteral("secret-node"));
        HttpClient client(options);
        HttpRequest r = client.newRequest(QStringLiteral("GET"), QString::fromLatin1(c.path));
        r.query = {{QStringLiteral("pin"), QStringLiteral("secret-pin")}};
        // Keeps the exception alive after the catch block, so that both text functions can be
        // given the same one.
        std::exception_ptr caught;
        try {
            test::runTask(client.fetch(r));
        } catch (const HttpError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_FALSE(e.request().headers.contains(QStringLiteral("Authorization")));
            EXPECT_FALSE(e.request().headers.contains(QStringLiteral("Cookie")));
            EXPECT_FALSE(e.request().headers.contains(QStringLiteral("X-Node-Token")));
            EXPECT_FALSE(e.sentCredential(QStringLiteral("Authorization"))) << "left the client";
            // The response keeps a request of its own, which must have lost its credentials as
            // well.
            if (e.response())
                EXPECT_FALSE(
                    e.response()->request.headers.contains(QStringLiteral("Authorization")));
            caught = std::current_exception();
        }
        ASSERT_TRUE(caught);
        for (const QString& text : {userErrorText(caught), logErrorText(caught)}) {
            EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("pin="))) << text.toStdString();
        }
        // All three failures give the user the same generic text, even the one whose body carried
        // a message.
        EXPECT_EQ(userErrorText(caught), kGenericErrorText);
    }
}
