/*
 * Checks how typed document values survive a trip through the cloud server: what comes back, what
 * changes form and what is refused. The fixture starts a server and signs a client in before each
 * test, so document calls carry a token. Writes go through commits, and results are then read by a
 * separate GET or looked up on the server object.
 */
#include "tests/cloud_server/wire.h"

#include <gtest/gtest.h>

namespace tessaly::cloud::test {
namespace {

class CloudValues : public ::testing::Test {
protected:
    void SetUp() override {
        // The server must listen before the sign-in, which is itself an HTTP call. A failed ASSERT
        // ends SetUp, and googletest then skips the test body.
        ASSERT_TRUE(server.listen());
        wire.signIn(QStringLiteral("values@example.org"));
    }
    // The subscripts run on a mutable temporary, so a missing field comes back as null instead of
    // throwing, and the caller's comparison has to catch it.
    Json storedField(const QString& path, const char* field) {
        const Answer a = wire.documents("GET", u'/' + path);
        EXPECT_EQ(a.status, 200) << a.body.toStdString();
        return a.json()["fields"][field];
    }
    // Declared before wire, which keeps a pointer to it, so it is destroyed after wire.
    CloudServer server;
    Wire wire{server};
};

// Each value is written and read back over the wire; the text of the answer must keep the kind.
TEST_F(CloudValues, TypedValuesComeBackExactlyAsWritten) {
    struct Row {
        const char* label;
        const char* written;
        const char* readBack;
    };
    // Where the two texts differ, the answer has a normal form: 10:15:30.5+02:00 loses two hours
    // and pads its fraction to give 08:15:30.500Z. 9007199254740993 is 2^53 + 1, which a double
    // would round down by one, so that row catches integers passed through a double.
    const Row rows[] = {
        {"integer", R"({"integerValue":"5"})", R"({"integerValue":"5"})"},
        {"integer sent as a number", R"({"integerValue":5})", R"({"integerValue":"5"})"},
        {"real with no fraction", R"({"doubleValue":5.0})", R"({"doubleValue":5.0})"},
        {"real sent as a whole number", R"({"doubleValue":5})", R"({"doubleValue":5.0})"},
        {"negative zero", R"({"doubleValue":-0.0})", R"({"doubleValue":-0.0})"},
        {"beyond double precision", R"({"integerValue":"9007199254740993"})",
         R"({"integerValue":"9007199254740993"})"},
        {"largest integer", R"({"integerValue":"9223372036854775807"})",
         R"({"integerValue":"9223372036854775807"})"},
        {"not a number", R"({"doubleValue":"NaN"})", R"({"doubleValue":"NaN"})"},
        {"infinity", R"({"doubleValue":"-Infinity"})", R"({"doubleValue":"-Infinity"})"},
        {"empty text", R"({"stringValue":""})", R"({"stringValue":""})"},
        {"null", R"({"nullValue":null})", R"({"nullValue":null})"},
        {"boolean", R"({"booleanValue":false})", R"({"booleanValue":false})"},
        {"nested map",
         R"({"mapValue":{"fields":{"a":{"mapValue":{"fields":{"b":{"integerValue":"1"}}}}}}})",
         R"({"mapValue":{"fields":{"a":{"mapValue":{"fields":{"b":{"integerValue":"1"}}}}}}})"},
        {"empty map", R"({"mapValue":{}})", R"({"mapValue":{}})"},
        {"array of maps",
         R"({"arrayValue":{"values":[{"mapValue":{"fields":{"x":{"doubleValue":1.5}}}},{"mapValue":{}}]}})",
         R"({"arrayValue":{"values":[{"mapValue":{"fields":{"x":{"doubleValue":1.5}}}},{"mapValue":{}}]}})"},
        {"empty array", R"({"arrayValue":{"values":[]}})", R"({"arrayValue":{}})"},
        {"timestamp with milliseconds", R"({"timestampValue":"2026-03-01T08:15:30.123Z"})",
         R"({"timestampValue":"2026-03-01T08:15:30.123Z"})"},
        {"timestamp with an offset", R"({"timestampValue":"2026-03-01T10:15:30.5+02:00"})",
         R"({"timestampValue":"2026-03-01T08:15:30.500Z"})"},
        {"timestamp with nanoseconds", R"({"timestampValue":"2026-03-01T08:15:30.000000001Z"})",
         R"({"timestampValue":"2026-03-01T08:15:30.000000001Z"})"},
        {"reference", R"({"referenceValue":"projects/p/databases/(default)/documents/a/b"})",
         R"({"referenceValue":"projects/p/databases/(default)/documents/a/b"})"},
        {"bytes", R"({"bytesValue":"AAEC"})", R"({"bytesValue":"AAEC"})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        wire.update(QStringLiteral("values/one"), Json{{"v", Json::parse(row.written)}});
        // Compares text because Json equality treats 5 and 5.0, or 0.0 and -0.0, as equal and
        // would miss a changed kind.
        EXPECT_EQ(storedField(QStringLiteral("values/one"), "v").dump(), row.readBack);
    }
}

TEST_F(CloudValues, ServerTimestampBecomesTheCommitTime) {
    const Json write =
        Json{{"update", Json{{"name", wire.name(QStringLiteral("values/stamp"))},
                             {"fields", Json{{"keep", Json{{"integerValue", "1"}}}}}}},
             {"updateTransforms",
              Json::array({Json{{"fieldPath", "meta.at"}, {"setToServerValue", "REQUEST_TIME"}}})}};
    const Json out = wire.commit(Json::array({write}));
    const std::string commitTime = out["commitTime"];
    // The same time text must appear in the commit answer, the transform result and the stored
    // field, where the dotted path meta.at has become a map.
    EXPECT_EQ(out["writeResults"][0]["transformResults"][0]["timestampValue"], commitTime);
    const Json meta = storedField(QStringLiteral("values/stamp"), "meta");
    EXPECT_EQ(meta["mapValue"]["fields"]["at"]["timestampValue"], commitTime);
    EXPECT_EQ(storedField(QStringLiteral("values/stamp"), "keep")["integerValue"], "1");
}

TEST_F(CloudValues, MalformedValuesAreRefusedAndNothingIsStored) {
    // In order: a fraction in an integer, one past the signed 64-bit maximum, two kinds at once,
    // text that is no time, a 30th of February, invalid base64, an array directly inside an array,
    // an unknown kind and a value that is not an object.
    const char* rows[] = {
        R"({"integerValue":"5.5"})",
        R"({"integerValue":"9223372036854775808"})",
        R"({"stringValue":"a","integerValue":"1"})",
        R"({"timestampValue":"yesterday"})",
        R"({"timestampValue":"2026-02-30T00:00:00Z"})",
        R"({"bytesValue":"***"})",
        R"({"arrayValue":{"values":[{"arrayValue":{}}]}})",
        R"({"colourValue":"red"})",
        R"("plain")",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        const Json write = Json{{"update", Json{{"name", wire.name(QStringLiteral("values/bad"))},
                                                {"fields", Json{{"v", Json::parse(row)}}}}}};
        // Sent directly because Wire::commit expects 200 and would record a failure for each
        // refusal.
        const Answer a = wire.documents("POST", QStringLiteral(":commit"),
                                        Json{{"writes", Json::array({write})}});
        EXPECT_EQ(a.status, 400);
        EXPECT_EQ(a.errorStatus(), "INVALID_ARGUMENT");
    }
    // Every row aims at the same path, so one lookup after the loop covers them all.
    EXPECT_FALSE(server.document(QStringLiteral("values/bad")));
}

} // namespace
} // namespace tessaly::cloud::test
