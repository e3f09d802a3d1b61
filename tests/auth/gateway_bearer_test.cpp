/*
 * Checks how one gateway bearer is picked from a main token and a node token under three rules.
 * Each row of the table runs twice: through the plain choice on values in hand, and through the
 * coroutine that fetches them with two reader callbacks. Both must agree, and a counter shows
 * whether the node reader was called. The second test changes the account around a read and
 * expects no token to come out.
 */
#include "app/auth/gateway_bearer.h"
#include "app/services/scope_changes.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"

#include <gtest/gtest.h>

using namespace tessaly;
using Rule = GatewayBearerRule;

namespace {

const QString kJwt = QStringLiteral("a.b.c");

struct Case {
    const char* name;
    Rule rule;
    std::optional<QString> main, node, expected;
};

class GatewayBearerTest : public test::ProcessStateFixture {};

} // namespace

// Each caller's rule keeps the behaviour it had before the choice was shared.
TEST_F(GatewayBearerTest, EachRulePicksItsToken) {
    const std::optional<QString> none;
    const QString padded = QStringLiteral("  a.b.c ");
    // A blank middle part separates the rules: ApplicationApi turns the token down and takes the
    // node value, while InUse counts three parts and returns it unchanged.
    const QString blankPart = QStringLiteral("a. .c");
    const QString opaque = QStringLiteral("opaque");
    const Case cases[] = {
        {"api: jwt main", Rule::ApplicationApi, kJwt, opaque, kJwt},
        {"api: main trimmed", Rule::ApplicationApi, padded, none, kJwt},
        {"api: blank part falls to node", Rule::ApplicationApi, blankPart, QStringLiteral(" n "),
         QStringLiteral("n")},
        {"api: opaque main is no bearer", Rule::ApplicationApi, opaque, none, none},
        {"api: blank node is none", Rule::ApplicationApi, none, QStringLiteral("  "), none},
        {"in use: three parts as stored", Rule::InUse, padded, opaque, padded},
        {"in use: blank parts still three", Rule::InUse, blankPart, opaque, blankPart},
        {"in use: else node as stored", Rule::InUse, opaque, QStringLiteral(" n "),
         QStringLiteral(" n ")},
        {"in use: nothing stored", Rule::InUse, none, none, none},
        {"main first: opaque main", Rule::MainFirst, QStringLiteral(" opaque "), kJwt, opaque},
        {"main first: blank main", Rule::MainFirst, QStringLiteral(" "), QStringLiteral(" n "),
         QStringLiteral("n")},
        {"main first: nothing", Rule::MainFirst, none, QStringLiteral(""), none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseGatewayBearer(c.rule, c.main, c.node), c.expected) << c.name;
        int nodeReads = 0;
        // The captured value lives in the closure, not in the coroutine, so each reader is a named
        // object that outlasts runTask.
        GatewayTokenReader readMain = [v = c.main]() -> QCoro::Task<std::optional<QString>> {
            co_return v;
        };
        GatewayTokenReader readNode = [v = c.node,
                                       &nodeReads]() -> QCoro::Task<std::optional<QString>> {
            ++nodeReads;
            co_return v;
        };
        EXPECT_EQ(test::runTask(readGatewayBearer(c.rule, readMain, readNode)), c.expected)
            << c.name;
        // ApplicationApi reads the node token even when main wins, so its count is 1 in each row.
        // The other rules skip it once main alone gives an answer: MainFirst with " opaque " reads
        // it 0 times, with " " once.
        const bool mainDecides = c.rule != Rule::ApplicationApi && c.expected &&
                                 chooseGatewayBearer(c.rule, c.main, std::nullopt);
        EXPECT_EQ(nodeReads, mainDecides ? 0 : 1) << c.name;
    }
}

TEST_F(GatewayBearerTest, ApplicationApiSendsNoneAcrossAnAccountChange) {
    GatewayTokenReader readMain = []() -> QCoro::Task<std::optional<QString>> { co_return kJwt; };
    bool bump = true;
    GatewayTokenReader readNode = [&bump]() -> QCoro::Task<std::optional<QString>> {
        // The change begins and ends inside the read, so nothing is pending afterwards; the result
        // must still be none, though main holds a three-part token.
        if (bump) {
            SessionScopeChanges::beginCredentialChange();
            SessionScopeChanges::endCredentialChange({.signedIn = true});
        }
        co_return QStringLiteral("node");
    };
    EXPECT_EQ(test::runTask(readGatewayBearer(Rule::ApplicationApi, readMain, readNode)),
              std::nullopt);
    bump = false;
    EXPECT_EQ(test::runTask(readGatewayBearer(Rule::ApplicationApi, readMain, readNode)), kJwt);
    // Here the change stays open during the whole read, which must also give none. The end call
    // below balances it in the shared state.
    SessionScopeChanges::beginCredentialChange();
    EXPECT_EQ(test::runTask(readGatewayBearer(Rule::ApplicationApi, readMain, readNode)),
              std::nullopt);
    SessionScopeChanges::endCredentialChange();
}
