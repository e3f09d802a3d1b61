/*
 * Checks the JSON layer from parsing to typed reading. Parsing must keep key order and number
 * kinds and must refuse text that nests too deeply. The readers then turn values into C++ types,
 * where a value that does not fit gives nullopt instead of being wrapped or cut. Tables list each
 * value at the edges of its range with the answer expected from every reader, and the last tests
 * cover repeated keys and filling objects.
 */
#include "app/core/json.h"
#include "app/core/json_numbers.h"
#include "app/core/json_object.h"
#include "tests/support/printers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tessaly;
using namespace Qt::StringLiterals;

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
    // Both spellings are present; the one named first in the call wins, whatever the order in the
    // object.
    EXPECT_EQ(json::readString(o, {"student_slug", "studentSlug"}), u"ann");
    EXPECT_EQ(json::readString(o, {"nul", "studentSlug"}), u"ignored") << "null falls to the alias";
    EXPECT_EQ(json::readInt(o, {"n"}), 42);
    EXPECT_EQ(json::readInt(o, {"f"}), 3);
    // The text "2.5" is a number but not a whole one, so it gives none rather than 2.
    EXPECT_EQ(json::readInt(o, {"frac"}), std::nullopt);
    // Unsigned numbers within the signed range read as they are; beyond it as none, never wrapped.
    EXPECT_EQ(json::asInt(Json(std::uint64_t(9223372036854775807u))), 9223372036854775807);
    EXPECT_EQ(json::asInt(Json(std::uint64_t(18446744073709551615u))), std::nullopt);
    EXPECT_EQ(json::asInt(Json(std::int64_t(-5))), -5);
    EXPECT_EQ(json::readDouble(o, {"frac"}), 2.5);
    EXPECT_EQ(json::readString(o, {"n"}), u"42");
    // A number read as text keeps the form it has in JSON, hence "3.0" and not "3".
    EXPECT_EQ(json::readString(o, {"f"}), u"3.0");
    for (const char* k : {"t1", "t2", "t3"})
        EXPECT_EQ(json::readBool(o, {k}), true) << k;
    for (const char* k : {"f1", "f2"})
        EXPECT_EQ(json::readBool(o, {k}), false) << k;
    // An unknown word is neither true nor false, which lets a caller tell it apart from a real
    // false.
    EXPECT_EQ(json::readBool(o, {"odd"}), std::nullopt);
    // A text of spaces counts as missing here, so the next key is tried.
    EXPECT_EQ(json::readNonBlank(o, {"blank", "student_slug"}), u"ann");
    // The 2 is turned into text and the null is dropped, so three elements become two.
    EXPECT_EQ(json::readStringList(o, {"list"}),
              (QStringList{QStringLiteral("a"), QStringLiteral("2")}));
    EXPECT_EQ(json::readObject(o, {"obj"}).dump(), R"({"x":1})");
    // A value of the wrong type reads as an empty array, not as an error.
    EXPECT_TRUE(json::readArray(o, {"obj"}).empty());
    EXPECT_EQ(json::readString(Json::array(), {"a"}), std::nullopt);
}

// Each case is parsed from text, as an answer from the wire is: a positive integer is held as
// unsigned, a negative one as signed, 2.0 as a float.
TEST(Json, WholeNumbersReadStrictlyWithinTheirType) {
    // One input and what each reader must make of it; nullopt means that the reader refuses the
    // value.
    struct Case {
        const char* text;
        std::optional<int> asInt32;
        std::optional<qint64> asInt64;
        std::optional<quint64> asUnsigned;
        std::optional<qint64> tolerant; // json::asInt, which also takes text and 3.0
        std::optional<qint64> count;    // json::asCount: none below 0
        std::optional<QString> shown;   // json::asString
    };
    const auto none = std::nullopt;
    // The rows sit on both sides of each limit. 2147483648 is one too many for int but fits 64
    // bits, and 9223372036854775808 fits only the unsigned type. 2.0 is held as a float, so the
    // strict readers refuse it while the tolerant one gives 2.
    const Case cases[] = {
        {"7", 7, 7, 7u, 7, 7, u"7"_s},
        {"0", 0, 0, 0u, 0, 0, u"0"_s},
        {"-3", -3, -3, none, -3, none, u"-3"_s},
        {"2147483647", 2147483647, 2147483647, 2147483647u, 2147483647, 2147483647,
         u"2147483647"_s},
        {"2147483648", none, 2147483648LL, 2147483648u, 2147483648LL, 2147483648LL,
         u"2147483648"_s},
        {"-2147483649", none, -2147483649LL, none, -2147483649LL, none, u"-2147483649"_s},
        {"9223372036854775807", none, INT64_MAX, 9223372036854775807u, INT64_MAX, INT64_MAX,
         u"9223372036854775807"_s},
        {"-9223372036854775808", none, INT64_MIN, none, INT64_MIN, none, u"-9223372036854775808"_s},
        {"9223372036854775808", none, none, 9223372036854775808u, none, none,
         u"9223372036854775808"_s},
        {"18446744073709551615", none, none, 18446744073709551615u, none, none,
         u"18446744073709551615"_s},
        {"1e30", none, none, none, none, none, u"1e+30"_s},
        {"2.5", none, none, none, none, none, u"2.5"_s},
        {"2.0", none, none, none, 2, none, u"2.0"_s},
        {"-0.0", none, none, none, 0, none, u"-0.0"_s},
        {"\"5\"", none, none, none, 5, none, u"5"_s},
        {"\"-1\"", none, none, none, -1, none, u"-1"_s},
        {"true", none, none, none, none, none, u"true"_s},
        {"null", none, none, none, none, none, none},
        {"[1]", none, none, none, none, none, none},
        {"{\"n\":1}", none, none, none, none, none, none},
    };
    for (const Case& c : cases) {
        const auto v = json::parse(QByteArray(c.text));
        // The text null also passes this check: it parses to a JSON null, which differs from a
        // failed parse.
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(json::asWhole<int>(*v), c.asInt32) << c.text;
        EXPECT_EQ(json::asWhole<qint64>(*v), c.asInt64) << c.text;
        EXPECT_EQ(json::asWhole<quint64>(*v), c.asUnsigned) << c.text;
        EXPECT_EQ(json::asInt(*v), c.tolerant) << c.text;
        EXPECT_EQ(json::asCount<qint64>(*v), c.count) << c.text;
        EXPECT_EQ(json::asString(*v), c.shown) << c.text;
    }
    // Values built in code are held as signed even when positive; they read the same.
    EXPECT_EQ(json::asWhole<quint64>(Json(qint64(5))), 5u);
    // A negative number must give none; a plain cast to unsigned would wrap it to a huge value.
    EXPECT_EQ(json::asWhole<quint64>(Json(qint64(-5))), std::nullopt);
    EXPECT_EQ(json::asWhole<int>(Json(std::uint64_t(18446744073709551615u))), std::nullopt);
}

// The readers that take a real as a whole number (stored counters, tolerant wire fields) convert
// it only within the type's range.
TEST(Json, RealsBecomeWholeNumbersOnlyWithinTheirType) {
    struct Case {
        double value;
        std::optional<qint64> truncated;
        std::optional<qint64> rounded;
        std::optional<int> truncatedInt;
    };
    const auto none = std::nullopt;
    const double inf = std::numeric_limits<double>::infinity();
    // The limit applies after the fraction is gone: 2147483647.9 truncates to the largest int and
    // is accepted, but rounds to 2147483648. The largest qint64 has no exact double and becomes
    // 2^63 when converted, so a test of "not above the maximum" would let 2^63 through.
    // 9223372036854774784 is the last double below it.
    const Case cases[] = {
        {2.7, 2, 3, 2},
        {-2.7, -2, -3, -2},
        {-0.4, 0, 0, 0},
        {2147483647.9, 2147483647, 2147483648LL, 2147483647},
        {2147483648.0, 2147483648LL, 2147483648LL, none},
        {-2147483648.5, -2147483648LL, -2147483649LL, -2147483647 - 1},
        {9223372036854774784.0, 9223372036854774784LL, 9223372036854774784LL, none},
        {9223372036854775808.0, none, none, none}, // 2^63
        {-9223372036854775808.0, INT64_MIN, INT64_MIN, none},
        {-9223372036854777856.0, none, none, none}, // the next real below -2^63
        {1e300, none, none, none},
        {inf, none, none, none},
        {-inf, none, none, none},
        {std::nan(""), none, none, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json::truncatedWhole<qint64>(c.value), c.truncated) << c.value;
        EXPECT_EQ(json::roundedWhole<qint64>(c.value), c.rounded) << c.value;
        EXPECT_EQ(json::truncatedWhole<int>(c.value), c.truncatedInt) << c.value;
    }
    // Truncation comes before the sign matters: -0.5 becomes 0 and fits an unsigned type, while
    // -1.0 does not.
    EXPECT_EQ(json::truncatedWhole<quint64>(-0.5), 0u);
    EXPECT_EQ(json::truncatedWhole<quint64>(-1.0), std::nullopt);
    EXPECT_EQ(json::truncatedWhole<quint64>(18446744073709549568.0), 18446744073709549568u);
    EXPECT_EQ(json::truncatedWhole<quint64>(18446744073709551616.0), std::nullopt); // 2^64
}

TEST(Json, TextRoundTripsAsUtf8) {
    const QString text = QStringLiteral("Ë tab\t \"q\" \\");
    // The text mixes a letter outside ASCII with a tab, quotes and a backslash, which the writer
    // must escape and the reader must restore.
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
    // The brackets are balanced, so depth is the only ground for refusing this text.
    EXPECT_FALSE(json::parse(nested(1'000'000, "")));
    // The 500 real levels are allowed. Counting the brackets in the string, or taking the escaped
    // quote for its end, would push the total past 512.
    EXPECT_TRUE(json::parse(nested(500, R"("[[[[[[[[[[[[[[[[[[[[\"[[[[[[[[[[[[[[[[[[[")")));
    // Objects count as levels too: the outer one, 510 arrays and the inner one make exactly 512.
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
            // With width 3 the keys are k3, k2, k1 with values 0, 1, 2. After the repeats below
            // the object must read k3: 0, k2: null, k1: 1.5.
            const std::string key = "k" + std::to_string(width - i); // not in sorted order
            text += '"' + QByteArray::fromStdString(key) + "\":" + QByteArray::number(i) + ',';
            expected[key] = i;
        }
        text += R"("k2":"again","k1":1.5,"k2":null})";
        expected["k2"] = nullptr;
        expected["k1"] = 1.5;
        const auto read = json::parse(text);
        ASSERT_TRUE(read);
        // Comparing the written text makes key order and number kinds count.
        EXPECT_EQ(json::dump(*read), json::dump(expected));
        EXPECT_EQ(*read, Json::parse(text.toStdString())) << "as the library reads it";
    }
}

TEST(Json, ObjectFillerAppendsNewKeysAndReplacesRepeatedOnes) {
    Json object = Json::parse(R"({"b":1,"a":2})");
    json::ObjectFiller fill(object);
    for (int i = 0; i < 30; ++i)
        fill["n" + std::to_string(i)] = i;
    // This key was in the object before the filler was made, while n20 was added through it; both
    // must be found and replaced, not appended again.
    fill["a"] = "a";
    fill["n20"] = true;
    // Two keys from the start and thirty new ones; the two replacements add none.
    EXPECT_EQ(object.size(), 32u);
    EXPECT_EQ(object.begin().key(), "b");
    EXPECT_EQ(object["a"], "a");
    EXPECT_EQ(object["n20"], true);
    EXPECT_EQ(std::prev(object.end()).key(), "n29");

    // A filler given something other than an object replaces it with one, so the array's element
    // is lost.
    Json notAnObject = Json::array({1});
    json::ObjectFiller{notAnObject}["x"] = 1;
    EXPECT_EQ(json::dump(notAnObject), QByteArrayLiteral(R"({"x":1})"));
}
