#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

class QSslServer;
class QSslSocket;

namespace tessaly::devbackend {

// The gateway's browser sign-in with Google, for development: "/start" keeps the challenge and
// hands out a page on https on a second loopback port, the page's button finishes the attempt,
// and "/redeem" gives the custom token once the verifier matches the challenge.
class DesktopAuth : public QObject {
public:
    using Json = nlohmann::ordered_json;
    struct Reply {
        int status = 200;
        Json body = Json::object();
    };
    struct Options {
        // The page's certificate and key are made here at every start.
        QString dataFolder;
        quint16 pagePort = 0; // 0: any free port
        // A custom token of the demo Google account.
        std::function<QString()> mintCustomToken;
        std::function<void(const QString&)> log;
        int attemptLifetimeSeconds = 600;
    };

    explicit DesktopAuth(Options options);
    ~DesktopAuth() override;

    // Makes the certificate with openssl and binds the page's port; false when either fails.
    bool listen();
    QString pageOrigin() const; // https://127.0.0.1:<port>

    Reply start(const Json& body);
    Reply redeem(const Json& body);
    // What the page's button does; false for an attempt that is unknown or no longer open.
    bool finish(const QString& id);

private:
    struct Attempt {
        QString challenge;
        qint64 expiresAt = 0;
        QString customToken; // set once the browser side has finished
    };
    void onConnection();
    void answer(QSslSocket* socket);
    Attempt* open(const QString& id);

    Options options_;
    std::unique_ptr<QSslServer> server_;
    std::map<QString, Attempt> attempts_;
};

} // namespace tessaly::devbackend
