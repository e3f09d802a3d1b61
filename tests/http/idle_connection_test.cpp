#include "app/core/http/http_client.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace std::chrono_literals;

// The idle bound travels from the client's options to each request and leaves the exchange alone.
TEST(IdleConnections, TheBoundReachesEveryRequest) {
    test::FakeHttpServer server;
    server.on("GET", "/x", test::FakeResponse::json(200, Json::object()));
    http::BaseOptions options;
    options.baseUrl = server.baseUrl();
    options.connectionIdleTimeout = 60s;
    http::HttpClient client(options);
    EXPECT_EQ(client.newRequest("GET", "/x").connectionIdleTimeout, 60s);
    EXPECT_EQ(test::runTask(client.get("/x")).statusCode, 200);
    EXPECT_EQ(test::runTask(client.get("/x")).statusCode, 200);
    EXPECT_EQ(http::BaseOptions{}.connectionIdleTimeout, std::nullopt);
}
