/*
 * Provokes each kind of start-up failure and checks how StartupRecovery sorts it: as
 * authentication, network or fatal, and with which text for the user. Two helpers run one
 * bootstrap request through the two gateway clients and hand back the exception, which the tests
 * pass on to classify and networkMessage. The first test drives a table of fake answers and then
 * adds hand-made exceptions. The second needs a real TLS handshake, so it creates its own
 * authority and expired certificate with the openssl tool and serves them from a child process. It
 * changes the process-wide SSL configuration for one request and must restore it.
 */
#include "app/api/gateway_api_client.h"
#include "app/api/gateway_client.h"
#include "app/core/errors.h"
#include "app/core/user_errors.h"
#include "app/session/session_notifier.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace std::chrono_literals;
using test::FakeResponse;

namespace {

// The failure of one bootstrap request to the given gateway.
std::exception_ptr bootstrapFailure(const api::BackendConfig& config,
                                    const api::SessionLinks& links,
                                    http::Timeouts timeouts = {2s, 2s, 2s}) {
    api::GatewayApiClient::Options o;
    o.config = config;
    o.links = links;
    o.timeouts = timeouts;
    api::GatewayApiClient client(o);
    try {
        // The result of the request is dropped, because only the exception it ends with matters
        // here. It is kept as an exception_ptr, so its concrete type survives for classify.
        test::runTask(client.getMap(QStringLiteral("/app/bootstrap")));
    } catch (...) {
        return std::current_exception();
    }
    // Null means that the request succeeded. Callers assert on this first, since classify answers
    // fatal for a null pointer and would hide an unexpected success.
    return nullptr;
}

// The same answer through the profile client, whose refusals are its own exception.
std::exception_ptr profileFailure(const api::BackendConfig& config,
                                  const api::SessionLinks& links) {
    api::GatewayClient::Options o;
    o.config = config;
    o.links = links;
    // This client takes a single limit instead of three. It is used only for cases where the fake
    // server responds, so the half second is not normally reached.
    o.timeout = std::chrono::milliseconds(500);
    api::GatewayClient client(o);
    try {
        test::runTask(client.getJson(QStringLiteral("/app/bootstrap")));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// With no port given, listen takes one the system picks as free. The server is destroyed on
// return, which closes the port again, so a connection to it finds nobody.
quint16 unusedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

// Runs openssl and reports its output when it fails.
bool openssl(const QStringList& args, const QString& dir) {
    QProcess p;
    p.setWorkingDirectory(dir);
    // openssl writes its errors to the error channel; merging it makes readAll below include them
    // in the failure text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    // waitForFinished is also false when the program could not start or is still running after 30
    // seconds, so the exit code is looked at only after a completed run.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << args.join(' ').toStdString() << ": "
                      << p.readAll().toStdString();
        return false;
    }
    return true;
}

// An authority valid now and a certificate for 127.0.0.1 it signed that expired in 2020.
bool makeExpiredCertificate(const QString& dir) {
    // The ca command does not create its own bookkeeping: the folder for new certificates, the
    // index and the serial file must exist before it runs. The index stays empty, as no
    // certificate has been issued yet.
    QDir(dir).mkpath(QStringLiteral("db"));
    QFile index(dir + QStringLiteral("/db/index.txt"));
    QFile serial(dir + QStringLiteral("/db/serial"));
    QFile conf(dir + QStringLiteral("/ca.cnf"));
    if (!index.open(QIODevice::WriteOnly) || !serial.open(QIODevice::WriteOnly) ||
        !conf.open(QIODevice::WriteOnly))
        return false;
    serial.write("01\n");
    // The paths are relative and work because openssl() starts the tool in this same folder. The
    // policy asks only for a common name, which is all that the request below supplies.
    conf.write("[ca]\ndefault_ca = expired\n[expired]\ndir = .\ndatabase = db/index.txt\n"
               "new_certs_dir = db\nserial = db/serial\ndefault_md = sha256\npolicy = any\n"
               "email_in_dn = no\nunique_subject = no\n[any]\ncommonName = supplied\n");
    // Closing flushes the buffered text to disk. The child processes read these files, so this has
    // to come before the first openssl call.
    index.close();
    serial.close();
    conf.close();
    // The order matters: the authority's key and certificate come first, then the server's key and
    // request, and last the signature that uses them all. The chain stops at the first failure.
    // The signature goes through the ca command because it accepts explicit start and end dates,
    // here one day in January 2020.
    return openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
                    "ca.pem", "-subj", "/CN=Test Authority", "-days", "2"},
                   dir) &&
           openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out",
                    "req.csr", "-subj", "/CN=127.0.0.1"},
                   dir) &&
           openssl({"ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key",
                    "-in", "req.csr", "-out", "cert.pem", "-notext", "-startdate",
                    "20200101000000Z", "-enddate", "20200102000000Z"},
                   dir);
}

} // namespace

TEST(StartupRecovery, SortsTheFailuresOfARealRequest) {
    test::ApiFixture f;
    f.tokens->main = QStringLiteral("h.p.s");
    // One row for each way the request can fail. The server errors 500 and 503 count as network
    // trouble, while 403 and 404 are fatal and 401 alone means authentication.
    struct Case {
        const char* name;
        std::optional<FakeResponse> answer; // none: nobody listens
        StartupFailureKind kind;
        QString message; // the network text, when the kind is network
    } cases[] = {
        {"401", FakeResponse::json(401, Json::object()), StartupFailureKind::authentication, {}},
        {"503", FakeResponse::json(503, Json::object()), StartupFailureKind::network,
         StartupRecovery::kUnreachable},
        {"500", FakeResponse::json(500, Json::object()), StartupFailureKind::network,
         StartupRecovery::kUnreachable},
        {"404", FakeResponse::json(404, Json::object()), StartupFailureKind::fatal, {}},
        {"403", FakeResponse::json(403, Json::object()), StartupFailureKind::fatal, {}},
        {"a hung answer", FakeResponse::hang(), StartupFailureKind::network,
         StartupRecovery::kTimedOut},
        {"a dropped connection", FakeResponse::drop(), StartupFailureKind::network,
         StartupRecovery::kUnreachable},
        {"nobody listening", std::nullopt, StartupFailureKind::network,
         StartupRecovery::kUnreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so that the dead address set for "nobody listening" cannot
        // leak into another case.
        api::BackendConfig config = f.config();
        if (c.answer)
            f.server.on("GET", "/v1/app/bootstrap", *c.answer);
        else
            config.gatewayBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(unusedPort());
        // The last of the three limits is for receiving. At 200 ms the hung answer fails quickly,
        // while connecting still has two seconds.
        const auto error = bootstrapFailure(config, f.links(), {2s, 2s, 200ms});
        ASSERT_TRUE(error);
        EXPECT_EQ(toString(StartupRecovery::classify(error)), toString(c.kind));
        if (c.kind == StartupFailureKind::network) {
            EXPECT_EQ(StartupRecovery::networkMessage(error), c.message);
        }
        // Only cases with a real HTTP answer are repeated with the second client; the hung,
        // dropped and refused connections are judged through the first one alone.
        if (c.answer && c.answer->action == FakeResponse::Action::Respond) {
            const auto other = profileFailure(config, f.links());
            ASSERT_TRUE(other);
            EXPECT_EQ(toString(StartupRecovery::classify(other)), toString(c.kind))
                << "the profile client";
        }
    }

    // A certificate the device's clock finds not yet valid asks to check the clock.
    const auto early = std::make_exception_ptr(http::HttpError(
        http::FailureKind::ConnectionError,
        QStringLiteral("Connection failed: GET https://x/v1 (The certificate is not yet valid)"),
        http::HttpRequest{}));
    // The failure kind says only that the connection failed. The certificate wording inside the
    // message is what separates this case from an unreachable server.
    EXPECT_EQ(StartupRecovery::classify(early), StartupFailureKind::network);
    EXPECT_EQ(StartupRecovery::networkMessage(early), StartupRecovery::kSecureConnection);

    // A step that ran out of time is a network failure too; an unknown failure is fatal.
    const auto step = std::make_exception_ptr(StepTimeoutException(QStringLiteral("bootstrap")));
    // The user sees the same text as for the hung answer above, although the exception type is a
    // different one.
    EXPECT_EQ(StartupRecovery::classify(step), StartupFailureKind::network);
    EXPECT_EQ(StartupRecovery::networkMessage(step), StartupRecovery::kTimedOut);
    EXPECT_EQ(StartupRecovery::classify(std::make_exception_ptr(std::runtime_error("x"))),
              StartupFailureKind::fatal);
    EXPECT_EQ(StartupRecovery::classify(nullptr), StartupFailureKind::fatal);
}

TEST(StartupRecovery, AnExpiredCertificateAsksToCheckTheClock) {
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    // Declared before the server process, so it is destroyed after it: the folder with the key and
    // certificate outlives the process that uses them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(makeExpiredCertificate(dir.path()));

    QProcess server;
    server.setWorkingDirectory(dir.path());
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system choose a free port, which s_server then prints in its ACCEPT line.
    server.start(QStringLiteral("openssl"), {"s_server", "-accept", "127.0.0.1:0", "-cert",
                                             "cert.pem", "-key", "key.pem", "-www"});
    ASSERT_TRUE(server.waitForStarted(10000));
    QString port;
    const QRegularExpression accept(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray seen;
    // Waits up to about ten seconds, in 100 rounds of 100 ms. The output is collected across
    // rounds because the line can arrive in pieces, such as "ACCEPT 127.0." and then "0.1:40123".
    for (int i = 0; i < 100 && port.isEmpty(); ++i) {
        server.waitForReadyRead(100);
        seen += server.readAll();
        const auto m = accept.match(QString::fromLatin1(seen));
        if (m.hasMatch())
            port = m.captured(1);
    }
    ASSERT_FALSE(port.isEmpty()) << seen.toStdString();

    // With its authority trusted, the certificate fails on its dates alone.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    const auto authority = QSslCertificate::fromPath(dir.filePath(QStringLiteral("ca.pem")));
    // fromPath gives an empty list when the file cannot be read. The handshake would then fail on
    // an unknown authority instead of on the dates.
    ASSERT_EQ(authority.size(), 1);
    trusting.addCaCertificates(authority);
    QSslConfiguration::setDefaultConfiguration(trusting);
    test::ApiFixture f;
    f.tokens->main = QStringLiteral("h.p.s");
    api::BackendConfig config = f.config();
    config.gatewayBaseUrl = QStringLiteral("https://127.0.0.1:") + port;
    const auto error = bootstrapFailure(config, f.links());
    // Restored before the next assertion, because a failing ASSERT leaves the test at once and
    // would keep the test authority trusted for later tests in this process.
    QSslConfiguration::setDefaultConfiguration(before);
    server.kill();
    server.waitForFinished(5000);
    ASSERT_TRUE(error);
    // The handshake really failed on the certificate, not on a missing TLS back-end.
    const QString detail = logErrorText(error);
    EXPECT_TRUE(detail.contains(QStringLiteral("expired"), Qt::CaseInsensitive))
        << detail.toStdString();
    EXPECT_EQ(toString(StartupRecovery::classify(error)), toString(StartupFailureKind::network));
    EXPECT_EQ(StartupRecovery::networkMessage(error), StartupRecovery::kSecureConnection);
}
