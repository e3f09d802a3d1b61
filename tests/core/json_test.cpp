#include "app/core/json.h"
#include "app/core/json_object.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;

TEST(Json, KeepsKeyOrderAndNumberKinds) {
    const auto v = json::parse(QByteArrayLiteral(R"({"b":1,"a":2.0,"c":[1.5,3]})"));
    ASSERT_TRUE(v);
    EXPECT_EQ(json::dump(*v), QByteArrayLiteral(R"({"b":1,"a":2.0,"c":[1.5,3]})"));
    EXPECT_FALSE(json::parse(QByteArrayLiteral("{bad")));
}

TEST(Json, TolerantReaders) {
    const Json o = Json::parse(R"({
        "student_slug": "ann", "studentSlug": "ignored", "n": "42", "f": 3.0, "frac": "2.5",
        "t1": "TRUE", "t2": 1, "t3": "ok", "f1": "0", "f2": false, "odd": "maybe",
        "blank": "  ", "nul": null, "list": ["a", 2, null], "obj": {"x": 1}})");
    EXPECT_EQ(json::readString(o, {"student_slug", "studentSlug"}), u"ann");
    EXPECT_EQ(json::readString(o, {"nul", "studentSlug"}), u"ignored") << "null falls to the alias";
    EXPECT_EQ(json::readInt(o, {"n"}), 42);
    EXPECT_EQ(json::readInt(o, {"f"}), 3);
    EXPECT_EQ(json::readInt(o, {"frac"}), std::nullopt);
    // Unsigned numbers within the signed range read as they are; beyond it as none, never wrapped.
    EXPECT_EQ(json::asInt(Json(std::uint64_t(9223372036854775807u))), 9223372036854775807);
    EXPECT_EQ(json::asInt(Json(std::uint64_t(18446744073709551615u))), std::nullopt);
    EXPECT_EQ(json::asInt(Json(std::int64_t(-5))), -5);
    EXPECT_EQ(json::readDouble(o, {"frac"}), 2.5);
    EXPECT_EQ(json::readString(o, {"n"}), u"42");
    EXPECT_EQ(json::readString(o, {"f"}), u"3.0");
    for (const char* k : {"t1", "t2", "t3"})
        EXPECT_EQ(json::readBool(o, {k}), true) << k;
    for (const char* k : {"f1", "f2"})
        EXPECT_EQ(json::readBool(o, {k}), false) << k;
    EXPECT_EQ(json::readBool(o, {"odd"}), std::nullopt);
    EXPECT_EQ(json::readNonBlank(o, {"blank", "student_slug"}), u"ann");
    EXPECT_EQ(json::readStringList(o, {"list"}),
              (QStringList{QStringLiteral("a"), QStringLiteral("2")}));
    EXPECT_EQ(json::readObject(o, {"obj"}).dump(), R"({"x":1})");
    EXPECT_TRUE(json::readArray(o, {"obj"}).empty());
    EXPECT_EQ(json::readString(Json::array(), {"a"}), std::nullopt);
}

// Each case is parsed from text, as an answer from the wire is: a positive integer is held as
// unsigned, a negative one as signed, 2.0 as a float.
TEST(Json, WholeNumbersReadStrictlyWithinTheirType) {
    struct Case {
        const char* text;
        std::optional<int> asInt32;
        std::optional<qint64> asInt64;
        std::optional<quint64> asUnsigned;
        std::optional<qint64> tolerant; // json::asInt, which also takes text and 3.0
    };
    const Case cases[] = {
        {"7", 7, 7, 7u, 7},
        {"0", 0, 0, 0u, 0},
        {"-3", -3, -3, std::nullopt, -3},
        {"2147483647", 2147483647, 2147483647, 2147483647u, 2147483647},
        {"2147483648", std::nullopt, 2147483648LL, 2147483648u, 2147483648LL},
        {"-2147483649", std::nullopt, -2147483649LL, std::nullopt, -2147483649LL},
        {"9223372036854775807", std::nullopt, INT64_MAX, 9223372036854775807u, INT64_MAX},
        {"-9223372036854775808", std::nullopt, INT64_MIN, std::nullopt, INT64_MIN},
        {"9223372036854775808", std::nullopt, std::nullopt, 9223372036854775808u, std::nullopt},
        {"18446744073709551615", std::nullopt, std::nullopt, 18446744073709551615u, std::nullopt},
        {"1e30", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"2.5", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"2.0", std::nullopt, std::nullopt, std::nullopt, 2},
        {"\"5\"", std::nullopt, std::nullopt, std::nullopt, 5},
        {"true", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"{\"n\":1}", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = json::parse(QByteArray(c.text));
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(json::asWhole<int>(*v), c.asInt32) << c.text;
        EXPECT_EQ(json::asWhole<qint64>(*v), c.asInt64) << c.text;
        EXPECT_EQ(json::asWhole<quint64>(*v), c.asUnsigned) << c.text;
        EXPECT_EQ(json::asInt(*v), c.tolerant) << c.text;
    }
    // Values built in code are held as signed even when positive; they read the same.
    EXPECT_EQ(json::asWhole<quint64>(Json(qint64(5))), 5u);
    EXPECT_EQ(json::asWhole<quint64>(Json(qint64(-5))), std::nullopt);
    EXPECT_EQ(json::asWhole<int>(Json(std::uint64_t(18446744073709551615u))), std::nullopt);
}

TEST(Json, TextRoundTripsAsUtf8) {
    const QString text = QStringLiteral("Ë tab\t \"q\" \\");
    Json o = {{"t", json::toStd(text)}};
    EXPECT_EQ(json::readString(*json::parse(json::dump(o)), {"t"}), text);
}

// Readers recurse once per level: text nested deeper than 512 levels is refused, not followed
// until the stack runs out. Brackets inside strings do not count.
TEST(Json, RefusesNestingDeeperThanItsLimit) {
    const auto nested = [](int depth, const QByteArray& inner) -> QByteArray {
        return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
    };
    EXPECT_TRUE(json::parse(nested(512, "1")));
    EXPECT_FALSE(json::parse(nested(513, "1")));
    EXPECT_FALSE(json::parse(nested(1'000'000, "")));
    EXPECT_TRUE(json::parse(nested(500, R"("[[[[[[[[[[[[[[[[[[[[\"[[[[[[[[[[[[[[[[[[[")")));
    EXPECT_TRUE(json::parse(QByteArrayLiteral("{\"a\":") + nested(510, "{}") + '}'));
}

// Objects are filled through a hash of their keys once they are wide; narrow or wide, a repeated
// key keeps its first place and takes its last value, as the library's own reader does.
TEST(Json, RepeatedKeysKeepTheirFirstPlaceAndTakeTheLastValue) {
    for (const int width : {3, 40}) {
        SCOPED_TRACE(width);
        QByteArray text = "{";
        Json expected = Json::object();
        for (int i = 0; i < width; ++i) {
            const std::string key = "k" + std::to_string(width - i); // not in sorted order
            text += '"' + QByteArray::fromStdString(key) + "\":" + QByteArray::number(i) + ',';
            expected[key] = i;
        }
        text += R"("k2":"again","k1":1.5,"k2":null})";
        expected["k2"] = nullptr;
        expected["k1"] = 1.5;
        const auto read = json::parse(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(json::dump(*read), json::dump(expected));
        EXPECT_EQ(*read, Json::parse(text.toStdString())) << "as the library reads it";
    }
}

TEST(Json, ObjectFillerAppendsNewKeysAndReplacesRepeatedOnes) {
    Json object = Json::parse(R"({"b":1,"a":2})");
    json::ObjectFiller fill(object);
    for (int i = 0; i < 30; ++i)
        fill["n" + std::to_string(i)] = i;
    fill["a"] = "a";
    fill["n20"] = true;
    EXPECT_EQ(object.size(), 32u);
    EXPECT_EQ(object.begin().key(), "b");
    EXPECT_EQ(object["a"], "a");
    EXPECT_EQ(object["n20"], true);
    EXPECT_EQ(std::prev(object.end()).key(), "n29");

    Json notAnObject = Json::array({1});
    json::ObjectFiller{notAnObject}["x"] = 1;
    EXPECT_EQ(json::dump(notAnObject), QByteArrayLiteral(R"({"x":1})"));
}
