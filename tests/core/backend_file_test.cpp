/*
 * Pins down which backend addresses are accepted and how a JSON file of addresses is laid over the
 * ones from the build. The address rule is checked by itself in a table. The reader is then run
 * against one temporary file that is rewritten between steps, and an unfit file gives no result at
 * all rather than a partly filled one.
 */
#include "app/config/backend_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaly::config {
namespace {

TEST(BackendFile, AcceptsHttpsAndLoopbackHttpOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"https://gateway.example.org", true},
        {"https://gateway.example.org/api", true},
        {"http://127.0.0.1:47101", true},
        {"http://localhost:8080/api", true},
        {"http://[::1]:9000", true},
        {"http://10.0.0.5:8080", false},
        {"http://gateway.example.org", false},
        {"ftp://127.0.0.1", false},
        {"https://user:pw@gateway.example.org", false},
        {"https://gateway.example.org?x=1", false},
        {"gateway.example.org", false},
        {"", false},
    };
    for (const auto& [url, ok] : cases)
        EXPECT_EQ(isAcceptableBackendUrl(QString::fromLatin1(url)), ok) << url;
}

TEST(BackendFile, ReadsTheAddressesAndRefusesAnUnsafeOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("backend.json"));
    const BackendUrls build{QStringLiteral("https://legacy.example.org/api"),
                            QStringLiteral("https://gateway.example.org"),
                            QStringLiteral("https://identity.example.org")};
    // Leaving the lambda closes the file, so the reader sees the full text. ASSERT_TRUE returns
    // from the lambda only, not from the test.
    auto write = [&](const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    QString why;
    // Nothing has been written yet, so this is the missing-file case.
    EXPECT_FALSE(readBackendFile(path, build, &why));

    write(R"({"legacyBaseUrl": "http://127.0.0.1:47101/api",
              "gatewayBaseUrl": "http://127.0.0.1:47101", "projectId": "demo"})");
    const auto urls = readBackendFile(path, build, &why);
    ASSERT_TRUE(urls);
    EXPECT_EQ(urls->apiBaseUrl, QStringLiteral("http://127.0.0.1:47101/api"));
    EXPECT_EQ(urls->gatewayBaseUrl, QStringLiteral("http://127.0.0.1:47101"));
    EXPECT_EQ(urls->identityBaseUrl, build.identityBaseUrl) << "a key left out keeps the build's";

    // A preference-like file must not send the bearer to a plain-text host.
    write(R"({"gatewayBaseUrl": "http://gateway.example.org"})");
    EXPECT_FALSE(readBackendFile(path, build, &why));
    // The reason names the key at fault but does not repeat the address.
    EXPECT_TRUE(why.contains(QLatin1String("gatewayBaseUrl")));
    EXPECT_FALSE(why.contains(QLatin1String("example.org")));

    // Valid JSON is not enough: an array at the top, or a number as an address, is refused too.
    write("[1, 2]");
    EXPECT_FALSE(readBackendFile(path, build, &why));
    write(R"({"identityBaseUrl": 5})");
    EXPECT_FALSE(readBackendFile(path, build, &why));
}

} // namespace
} // namespace tessaly::config
