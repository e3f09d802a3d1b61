/*
 * Picks the bearer for a gateway call by asking fromMain first and fromNode only when the main
 * token does not settle it. The two-token chooser and the asynchronous reader share these helpers,
 * so a change to a rule there reaches both. ReportResolver with four tokens has its own ordered
 * search instead.
 */
#include "app/auth/gateway_bearer.h"

#include "app/auth/jwt_utils.h"
#include "app/services/scope_changes.h"

namespace tessaly {
namespace {

std::optional<QString> nonBlank(const std::optional<QString>& value) {
    const QString trimmed = value.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// split keeps empty parts, so "a..c" gives three parts and fails on the blank middle one, while
// "a.b.c" passes.
bool wellFormedJwt(const QString& token) {
    const QStringList parts = token.split(u'.');
    return parts.size() == 3 && std::all_of(parts.begin(), parts.end(), [](const QString& p) {
               return !p.trimmed().isEmpty();
           });
}

// Whether the main token alone settles the choice.
std::optional<QString> fromMain(GatewayBearerRule rule, const std::optional<QString>& main) {
    switch (rule) {
    case GatewayBearerRule::ApplicationApi: {
        const auto token = nonBlank(main);
        return token && wellFormedJwt(*token) ? token : std::nullopt;
    }
    case GatewayBearerRule::InUse:
        return main && isThreePartToken(*main) ? main : std::nullopt;
    case GatewayBearerRule::MainFirst:
    case GatewayBearerRule::ReportResolver:
        return nonBlank(main);
    }
    return std::nullopt;
}

// InUse hands the node token on untouched, even when it is blank; the other rules trim it and turn
// blank into none.
std::optional<QString> fromNode(GatewayBearerRule rule, const std::optional<QString>& node) {
    if (rule == GatewayBearerRule::InUse)
        return node;
    return nonBlank(node);
}

} // namespace

std::optional<QString> chooseGatewayBearer(GatewayBearerRule rule,
                                           const std::optional<QString>& main,
                                           const std::optional<QString>& node) {
    if (auto token = fromMain(rule, main))
        return token;
    return fromNode(rule, node);
}

std::optional<QString> chooseGatewayBearer(GatewayBearerRule rule,
                                           const GatewayBearerTokens& tokens) {
    if (rule != GatewayBearerRule::ReportResolver)
        return chooseGatewayBearer(rule, tokens.main, tokens.node);
    // The order of this list is the priority.
    for (const auto* token : {&tokens.legacy, &tokens.main, &tokens.node, &tokens.institution}) {
        if (auto chosen = nonBlank(*token))
            return chosen;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> readGatewayBearer(GatewayBearerRule rule,
                                                      GatewayTokenReader readMain,
                                                      GatewayTokenReader readNode) {
    // For these rules the node reader is not called when the main token settles the choice.
    if (rule != GatewayBearerRule::ApplicationApi) {
        const std::optional<QString> main = co_await readMain();
        if (auto token = fromMain(rule, main))
            co_return token;
        const std::optional<QString> node = co_await readNode();
        co_return fromNode(rule, node);
    }
    // A token read while the account changes may belong to either account: send none.
    const int revision = SessionScopeChanges::revision();
    // The check is repeated after each read because the account can change while the coroutine
    // waits. If the revision is 4 at the start and 5 once the main token is read, the result is
    // none and the node token is not read.
    auto unchanged = [revision] {
        return !SessionScopeChanges::credentialChangeInProgress() &&
               SessionScopeChanges::revision() == revision;
    };
    if (!unchanged())
        co_return std::nullopt;
    const std::optional<QString> main = co_await readMain();
    if (!unchanged())
        co_return std::nullopt;
    const std::optional<QString> node = co_await readNode();
    if (!unchanged())
        co_return std::nullopt;
    co_return chooseGatewayBearer(rule, main, node);
}

} // namespace tessaly
