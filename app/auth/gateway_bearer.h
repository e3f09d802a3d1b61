#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tessaly {

// Which of the two stored gateway tokens (main and node) a caller sends. Every choice of a
// gateway bearer goes through chooseGatewayBearer, so the callers differ only in the rule.
enum class GatewayBearerRule {
    // The application API: the main token when, trimmed, it is a well-formed JWT, else the
    // trimmed node token. None while a credential change is in progress or when the scope
    // revision moved during the reads.
    ApplicationApi,
    // The credential in use: the main token when it splits into three parts at ".", else the
    // node token, both as stored.
    InUse,
    // The light gateway reads: the trimmed main token when it is not blank, else the trimmed
    // node token.
    MainFirst,
    // The report-link resolver: the first of the legacy, main, node and institution tokens that
    // is not blank, trimmed. Only the four-token chooser knows the legacy and institution ones.
    ReportResolver,
};

// Every stored bearer a rule may pick from.
struct GatewayBearerTokens {
    std::optional<QString> legacy;
    std::optional<QString> main;
    std::optional<QString> node;
    std::optional<QString> institution;
};

// The bearer a rule picks from the two stored values; none when it picks nothing.
std::optional<QString> chooseGatewayBearer(GatewayBearerRule rule,
                                           const std::optional<QString>& main,
                                           const std::optional<QString>& node);
std::optional<QString> chooseGatewayBearer(GatewayBearerRule rule,
                                           const GatewayBearerTokens& tokens);

using GatewayTokenReader = std::function<QCoro::Task<std::optional<QString>>()>;

// Reads the tokens the rule needs (the node token only when the main one does not decide, except
// for ApplicationApi, which reads both) and chooses.
QCoro::Task<std::optional<QString>>
readGatewayBearer(GatewayBearerRule rule, GatewayTokenReader readMain, GatewayTokenReader readNode);

} // namespace tessaly
