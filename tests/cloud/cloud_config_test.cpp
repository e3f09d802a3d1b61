/*
 * Checks how the text of the configuration file becomes a CloudConfig and what is reported when it
 * does not. parseCloudConfig works on bytes alone and has three outcomes: a config without a
 * problem, a problem without a config, or neither when the cloud keys are absent. loadCloudConfig
 * puts the file in a folder in front of that and logs a problem as a warning. The last test
 * therefore needs real files and a Qt message handler, while the others pass text directly.
 */
#include "app/core/utf8_text.h"
#include "plugins/cloud_config.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaly::plugins {
namespace {

TEST(CloudConfig, OnlyAWellFormedFileWithSafeOriginsIsAccepted) {
    struct Row {
        const char* label;
        const char* text;
        const char* problem; // empty: accepted
    };
    const Row rows[] = {
        {"the two keys", R"({"projectId":"demo-tessaly","apiKey":"k-1"})", ""},
        {"https origins",
         R"({"projectId":"p","apiKey":"k","authOrigin":"https://auth.example.org","firestoreOrigin":"https://docs.example.org:8443/"})",
         ""},
        {"http to 127.0.0.1",
         R"({"projectId":"p","apiKey":"k","authOrigin":"http://127.0.0.1:9099"})", ""},
        {"http to localhost",
         R"({"projectId":"p","apiKey":"k","firestoreOrigin":"http://localhost:8080"})", ""},
        {"http to ::1", R"({"projectId":"p","apiKey":"k","authOrigin":"http://[::1]:9099"})", ""},
        {"not JSON", "projectId=p", "not a JSON object"},
        {"an array", R"(["p","k"])", "not a JSON object"},
        {"no project", R"({"apiKey":"k"})", "projectId"},
        {"project with a slash", R"({"projectId":"p/../x","apiKey":"k"})", "projectId"},
        {"project not a text", R"({"projectId":7,"apiKey":"k"})", "projectId"},
        {"no key", R"({"projectId":"p"})", "apiKey"},
        {"key with a blank", R"({"projectId":"p","apiKey":"k 1"})", "apiKey"},
        {"http to another host",
         R"({"projectId":"p","apiKey":"k","authOrigin":"http://auth.example.org"})",
         "authOrigin uses http"},
        {"http to a look-alike",
         R"({"projectId":"p","apiKey":"k","firestoreOrigin":"http://127.0.0.1.example.org"})",
         "firestoreOrigin uses http"},
        {"http token origin", R"({"projectId":"p","apiKey":"k","tokenOrigin":"http://10.0.0.2"})",
         "tokenOrigin uses http"},
        {"origin with a path",
         R"({"projectId":"p","apiKey":"k","authOrigin":"https://a.example.org/v1"})",
         "authOrigin must be an origin"},
        {"origin with user info",
         R"({"projectId":"p","apiKey":"k","authOrigin":"https://u:pw@a.example.org"})",
         "authOrigin must be an origin"},
        {"origin with a query",
         R"({"projectId":"p","apiKey":"k","authOrigin":"https://a.example.org?x=1"})",
         "authOrigin must be an origin"},
        {"not http", R"({"projectId":"p","apiKey":"k","authOrigin":"ftp://a.example.org"})",
         "authOrigin is not an http(s) origin"},
        {"origin not a text", R"({"projectId":"p","apiKey":"k","authOrigin":1})",
         "authOrigin is not a text"},
        // Only the kind of a nested value is read; other keys are not read at all.
        {"project a map", R"({"projectId":{"a":{"b":"p"}},"apiKey":"k"})", "projectId"},
        {"origin a list", R"({"projectId":"p","apiKey":"k","tokenOrigin":[["https://a.b"]]})",
         "tokenOrigin is not a text"},
        {"a repeated key", R"({"projectId":"x y","apiKey":"k","projectId":"p","other":[{}]})", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const CloudConfigRead read = parseCloudConfig(QByteArray(row.text));
        // An empty text starts with its terminating zero, so this picks the rows that must be
        // accepted.
        if (*row.problem == 0) {
            EXPECT_TRUE(read.config.has_value());
            EXPECT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
        } else {
            // A refusal must not hand over a half-filled config. The row's text is only a part of
            // the message, so the words around it may change.
            EXPECT_FALSE(read.config.has_value());
            EXPECT_TRUE(read.problem.contains(s(row.problem))) << read.problem.toStdString();
        }
    }
}

// The file is read in time linear in its keys and never built deeper than it is read.
TEST(CloudConfig, AWideOrDeepFileIsReadWithoutBuildingWhatIsNotRead) {
    // The 60000 unread keys stand between projectId and apiKey, so the reader has to pass all of
    // them to find the second key. No time is measured: a read that is quadratic in the keys would
    // show as a slow test, not as a failed one.
    QByteArray wide = R"({"projectId":"p",)";
    for (int i = 0; i < 60000; ++i)
        wide += "\"k" + QByteArray::number(i) + "\":{\"x\":[" + QByteArray::number(i) + "]},";
    wide += R"("apiKey":"k"})";
    EXPECT_TRUE(parseCloudConfig(wide).config.has_value());
    // A reader that calls itself for each of the 100000 levels could run out of stack. The problem
    // has to name apiKey, so the object around the deep list still counts as well formed and only
    // the kind of the value is refused.
    const QByteArray deep =
        R"({"projectId":"p","apiKey":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + '}';
    EXPECT_TRUE(parseCloudConfig(deep).problem.contains(s("apiKey"))) << "a list is not a key";
    EXPECT_TRUE(parseCloudConfig(QByteArray(100000, '[') + QByteArray(100000, ']'))
                    .problem.contains(s("not a JSON object")));
}

// The same file may carry only the back-end addresses: then the cloud is off, without a warning.
TEST(CloudConfig, AFileWithoutTheCloudKeysIsNoConfiguration) {
    // Compare the table above, where apiKey without projectId is a problem, and so is the reverse.
    // With one of the two present the other is required; with neither there is nothing to report.
    const CloudConfigRead read = parseCloudConfig(R"({"gatewayBaseUrl":"http://127.0.0.1:47101"})");
    EXPECT_FALSE(read.config.has_value());
    EXPECT_TRUE(read.problem.isEmpty());
}

TEST(CloudConfig, OriginsDefaultToThePublicOnesAndTheTokenOriginFollowsTheSignInOrigin) {
    const auto plain = parseCloudConfig(R"({"projectId":"p","apiKey":"k"})").config;
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->projectId, s("p"));
    EXPECT_EQ(plain->apiKey, s("k"));
    EXPECT_EQ(plain->authOrigin, QUrl(s("https://identitytoolkit.googleapis.com")));
    EXPECT_EQ(plain->tokenOrigin, QUrl(s("https://securetoken.googleapis.com")));
    EXPECT_EQ(plain->firestoreOrigin, QUrl(s("https://firestore.googleapis.com")));

    const auto local =
        parseCloudConfig(R"({"projectId":"p","apiKey":"k","authOrigin":"http://127.0.0.1:9099/"})")
            .config;
    ASSERT_TRUE(local);
    // The slash at the end of the given origin is gone. QUrl treats an empty path and "/" as
    // different, so this comparison would fail if it were kept.
    EXPECT_EQ(local->authOrigin, QUrl(s("http://127.0.0.1:9099")));
    // Without a tokenOrigin of its own the file's authOrigin is used, not the public default;
    // otherwise a local sign-in would send its refresh token to the public service.
    EXPECT_EQ(local->tokenOrigin, local->authOrigin) << "one local server answers both";

    const auto split =
        parseCloudConfig(
            R"({"projectId":"p","apiKey":"k","authOrigin":"https://a.example.org","tokenOrigin":"https://t.example.org"})")
            .config;
    ASSERT_TRUE(split);
    // A tokenOrigin that is given wins over the one that would follow from authOrigin.
    EXPECT_EQ(split->tokenOrigin, QUrl(s("https://t.example.org")));
}

// At namespace scope because a Qt message handler is a plain function pointer and cannot capture a
// local list. The test empties it before installing the handler.
QStringList warnings;
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Messages of other kinds are dropped while this handler is installed, so they neither count
    // as warnings nor reach the former handler.
    if (type == QtWarningMsg)
        warnings << message;
}

TEST(CloudConfig, TheDataFolderFileIsReadAndARefusedOneIsLoggedWithoutItsValues) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    warnings.clear();
    // The former handler is kept so that the end of the test can put it back.
    const auto previous = qInstallMessageHandler(captureWarnings);

    EXPECT_FALSE(loadCloudConfig(folder.path()));
    EXPECT_TRUE(warnings.isEmpty()) << "no file is no configuration, not a fault";

    QFile file(QDir(folder.path()).filePath(s(kCloudConfigFileName)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Refused because of http to a host that is not local. The key and the host are easy to
    // recognise, so the checks below can show that the warning repeats neither.
    file.write(
        R"({"projectId":"p","apiKey":"secret-key-123","authOrigin":"http://auth.example.org"})");
    // Closing writes out what QFile still buffers; a load before that could find an incomplete
    // file.
    file.close();
    EXPECT_FALSE(loadCloudConfig(folder.path()));
    // Fatal on a wrong count, because the next lines read warnings[0].
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(
        warnings[0].contains(s("[cloud-config] backend.json refused: authOrigin uses http")))
        << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains(s("secret-key-123")));
    EXPECT_FALSE(warnings[0].contains(s("auth.example.org")));

    // The new text is shorter than the first one, so a leftover tail would break the JSON.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"projectId":"p","apiKey":"k","authOrigin":"http://127.0.0.1:9099"})");
    file.close();
    const auto config = loadCloudConfig(folder.path());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->authOrigin.port(), 9099);
    qInstallMessageHandler(previous);
}

} // namespace
} // namespace tessaly::plugins
