#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tessaly {

// The server log-out that wraps every full sign-out. The server call is bounded and its failures
// are ignored; the local clean-up always runs, inside one credential change.
class TessalyLogout {
public:
    struct Options {
        QString endpoint; // default: the gateway API base + "/auth/logout"
        std::function<QCoro::Task<std::optional<QString>>()>
            tokenReader; // default: the gate's token
        std::chrono::milliseconds timeout{5000};
    };

    TessalyLogout();
    explicit TessalyLogout(Options options);

    QCoro::Task<void> run(std::function<QCoro::Task<void>()> cleanup);

private:
    static QCoro::Task<void> signOutOnServer(Options options);

    Options options_;
};

} // namespace tessaly
