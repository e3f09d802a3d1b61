/*
 * Checks the HTTP client for the app's endpoints against the fake gateway: which paths and queries
 * go out, how loosely shaped answers are read, and how failures turn into TessalyApiError. Answers
 * with status 200 and an unexpected shape give defaults or fewer entries, while error statuses,
 * timeouts, a missing session and an unreachable host give the one error type. The requests
 * recorded by the gateway show what was sent, or that nothing was.
 */
#include "tests/contract/contract_fixture.h"

namespace tessaly::contract::test {
namespace {

using ApiClientTest = ContractTest;

// The two endpoints treat an empty day differently: the dashboard request leaves the item out, the
// roster request sends it with an empty value.
TEST_F(ApiClientTest, RequestsGoToTheOriginWithTheirQueries) {
    gateway.on("GET", "/app/institution/dashboard",
               FakeResponse::json(200, Json{{"summary", {{"title", "Hall"}}},
                                            {"students", Json::array({{{"slug", "amy"}}})}}));
    gateway.on("GET", "/app/roster/day",
               FakeResponse::json(200, Json{{"day", "2024-05-02"}, {"rows", Json::array()}}));
    auto client = apiClient();

    const auto dashboard = run(client->getInstitutionDashboard("", "c-1"));
    EXPECT_EQ(dashboard.summary.title, "Hall");
    ASSERT_EQ(dashboard.students.size(), 1u);
    run(client->getInstitutionDashboard("2024-05-02", ""));
    run(client->getRosterDay("", "c-1"));

    const auto dashboards = gateway.requestsTo("/app/institution/dashboard");
    ASSERT_EQ(dashboards.size(), 2);
    EXPECT_EQ(dashboards[0].query.queryItemValue("franchiseId"), "c-1");
    EXPECT_FALSE(dashboards[0].query.hasQueryItem("day")) << "an empty day is not sent";
    EXPECT_TRUE(dashboards[1].query.hasQueryItem("franchiseId")) << "sent even when empty";
    EXPECT_EQ(dashboards[1].query.queryItemValue("day"), "2024-05-02");
    EXPECT_EQ(dashboards[0].header("Authorization"), QString("Bearer node-token"));
    const auto roster = gateway.requestsTo("/app/roster/day").first();
    // Presence is checked on its own because queryItemValue also returns an empty string for an
    // item that is not there.
    EXPECT_TRUE(roster.query.hasQueryItem("day"));
    EXPECT_EQ(roster.query.queryItemValue("day"), "");
    // Outer blanks and leading slashes go before the prefix is added, so " //x/y " becomes
    // "/app/x/y".
    EXPECT_EQ(TessalyEndpoints::buildAppPath(" //x/y "), "/app/x/y");
}

// An array where an object is expected and a body that is not JSON both count as an answer without
// fields, so the title falls back to "Tessaly" and the roster has no rows.
TEST_F(ApiClientTest, AnswersThatAreNotObjectsReadAsDefaults) {
    gateway.on("GET", "/app/institution/dashboard", FakeResponse::json(200, Json::array({1})));
    gateway.on("GET", "/app/roster/day", FakeResponse::text(200, "plain"));
    auto client = apiClient();
    EXPECT_EQ(run(client->getInstitutionDashboard("", "c")).summary.title, "Tessaly");
    EXPECT_TRUE(run(client->getRosterDay("", "c")).rows.empty());
}

TEST_F(ApiClientTest, CatchupListShapes) {
    struct Case {
        const char* body;
        std::vector<QString> slugs;
    };
    // In the first body the number 7 is skipped and "id" stands in for a missing slug. A null
    // "items" is passed over in favour of "data", but an "items" that holds an object ends the
    // search, so the list under "data" is not used and the result is empty.
    const Case cases[] = {
        {R"([{"slug":"a"},7,{"id":"b"}])", {"a", "b"}},
        {R"({"items":null,"data":[{"slug":"d"}]})", {"d"}},
        {R"({"items":{"slug":"x"},"data":[{"slug":"d"}]})", {}},
        {R"({"rows":[{"slug":"r"}]})", {"r"}},
        {R"("text")", {}},
    };
    auto client = apiClient();
    for (const Case& c : cases) {
        // One answer is queued for the single request of this case, so the bodies are met in the
        // order of the table.
        gateway.queue("GET", "/app/catchups",
                      FakeResponse::json(200, *json::parse(QByteArray(c.body))));
        std::vector<QString> slugs;
        for (const auto& dto : run(client->getCatchups("c")))
            slugs.push_back(dto.slug);
        EXPECT_EQ(slugs, c.slugs) << c.body;
    }
}

TEST_F(ApiClientTest, FailuresBecomeOneErrorWithItsText) {
    struct Case {
        FakeResponse response;
        std::optional<int> status;
        QString message;
        QString text;
    };
    // A text under "message" or "error" becomes the error's message, and a null "message" gives
    // way to "error". Without such a text a fixed one is used: a 500 with a JSON object lacking
    // both keys gets the general text, a 500 with an HTML body the server one. The hanging answer
    // has no status, so its text also lacks the number in brackets.
    const std::vector<Case> cases = {
        {FakeResponse::text(401, "nope"), 401, "Session expired. Please sign in again.",
         "TessalyApiError (401): Session expired. Please sign in again."},
        {FakeResponse::json(404, Json{{"error", "x"}}), 404, "x", "TessalyApiError (404): x"},
        {FakeResponse::json(404, Json{{"message", nullptr}, {"error", "y"}}), 404, "y",
         "TessalyApiError (404): y"},
        {FakeResponse::json(500, Json{{"code", 1}}), 500, "Request failed. Please try again.",
         "TessalyApiError (500): Request failed. Please try again."},
        {FakeResponse::text(422, ""), 422, "Validation failed. Please check the form.",
         "TessalyApiError (422): Validation failed. Please check the form."},
        {FakeResponse::text(500, "<html>"), 500, "Server error. Please try again later.",
         "TessalyApiError (500): Server error. Please try again later."},
        {FakeResponse::text(503, ""), 503, "Request failed. Please try again.",
         "TessalyApiError (503): Request failed. Please try again."},
        {FakeResponse::hang(), std::nullopt, "Request failed. Please try again.",
         "TessalyApiError: Request failed. Please try again."},
    };
    // The hanging case waits for the whole timeout, so the client gets a short one.
    auto client = apiClient(std::chrono::milliseconds(300));
    for (const Case& c : cases) {
        gateway.queue("GET", "/app/catchups", c.response);
        try {
            run(client->getCatchups("c"));
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text.toStdString();
        } catch (const TessalyApiError& e) {
            EXPECT_EQ(e.statusCode(), c.status) << c.text.toStdString();
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.toString(), c.text);
            EXPECT_EQ(e.userText(), c.message) << "the message is the one users see";
        }
    }
}

// The missing session is found before sending: the error carries 401 although the gateway received
// no request. Both tokens are cleared so that neither can serve as a bearer.
TEST_F(ApiClientTest, NoSessionToSendIsAnExpiredSession) {
    tokens->node.reset();
    tokens->main.reset();
    try {
        run(apiClient()->getInstitutionDashboard("", "c"));
        FAIL();
    } catch (const TessalyApiError& e) {
        EXPECT_EQ(e.statusCode(), 401);
        EXPECT_EQ(e.message(), "Session expired. Please sign in again.");
    }
    EXPECT_TRUE(gateway.requests().isEmpty());
}

TEST_F(ApiClientTest, NoReachableGatewayHasNoStatus) {
    const QString origin = gateway.baseUrl();
    api::ApiClient::Options o;
    o.config = config();
    // Only the gateway address changes; the other addresses in the config still lead to the fake
    // server. The empty request list at the end thus shows that the client did not turn to one of
    // them.
    o.config.gatewayBaseUrl = QStringLiteral("http://127.0.0.1:1");
    o.links = links();
    TessalyApiClient client(std::make_shared<api::ApiClient>(o.config.gatewayOrigin(), o));
    try {
        run(client.getRosterDay("2024-05-02", "c"));
        FAIL();
    } catch (const TessalyApiError& e) {
        // No HTTP answer arrived, so there is no status, which lets callers tell this from an
        // error the gateway sent.
        EXPECT_FALSE(e.statusCode());
        EXPECT_EQ(e.message(), TessalyApiError::kRequestFailed);
    }
    EXPECT_TRUE(gateway.requests().isEmpty()) << origin.toStdString();
}

} // namespace
} // namespace tessaly::contract::test
