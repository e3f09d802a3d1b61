/*
 * Checks the conversion between QVariant row values and Json in both directions, with the kind of
 * a number as the main concern. Two tests run tables of literal cases through fromVariant and
 * toVariant and compare the content and the type of each result, because content alone would let a
 * wrong number kind pass. The third follows null, which the caller can receive as an invalid
 * QVariant or as a null QString. The tests share nothing but the integer limits.
 */
#include "app/core/json_variant.h"
#include "tests/support/printers.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

using namespace tessaly;

namespace {

// The edges of the 64-bit ranges. kUMax fits quint64 only, and a double cannot hold kMax exactly,
// so a conversion through the wrong number type changes the digits.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr quint64 kUMax = std::numeric_limits<quint64>::max();

// A value in a row, the JSON it must give (as written), and the kind the JSON must hold.
struct ToJsonCase {
    const char* name;
    QVariant value;
    const char* text;
    // Compared apart from the text, since a signed and an unsigned 7 both print as 7.
    Json::value_t kind;
};

} // namespace

TEST(JsonVariant, RowValuesBecomeJsonOfTheirKind) {
    QVariantMap nested;
    // The invalid element must stay in the list as null; dropping it would shift 2.5 to another
    // index. "b" goes in before "a", yet the expected text starts with "a", as QVariantMap orders
    // by key.
    nested.insert(QStringLiteral("b"), QVariantList{1, QVariant(), 2.5});
    nested.insert(QStringLiteral("a"), QStringLiteral("x"));
    // QVariant(QString()) is a valid variant holding a null string, so it gives "" and not null.
    // 2.0 must keep its ".0", or it would read back as an integer.
    const ToJsonCase cases[] = {
        {"invalid", QVariant(), "null", Json::value_t::null},
        {"nullptr", QVariant::fromValue(nullptr), "null", Json::value_t::null},
        {"null text", QVariant(QString()), "\"\"", Json::value_t::string},
        {"bool", true, "true", Json::value_t::boolean},
        {"int", -7, "-7", Json::value_t::number_integer},
        {"short", QVariant::fromValue<short>(-3), "-3", Json::value_t::number_integer},
        {"int64 max", QVariant::fromValue(kMax), "9223372036854775807",
         Json::value_t::number_integer},
        {"int64 min", QVariant::fromValue(kMin), "-9223372036854775808",
         Json::value_t::number_integer},
        {"uint", QVariant::fromValue(7u), "7", Json::value_t::number_unsigned},
        {"uint64 max", QVariant::fromValue(kUMax), "18446744073709551615",
         Json::value_t::number_unsigned},
        {"double 2.0", 2.0, "2.0", Json::value_t::number_float},
        {"float", QVariant::fromValue(0.5f), "0.5", Json::value_t::number_float},
        {"text", QStringLiteral("héllo"), "\"héllo\"", Json::value_t::string},
        {"numeric text", QStringLiteral("42"), "\"42\"", Json::value_t::string},
        {"string list", QStringList{QStringLiteral("a"), QStringLiteral("b")}, "[\"a\",\"b\"]",
         Json::value_t::array},
        {"nested map", nested, R"({"a":"x","b":[1,null,2.5]})", Json::value_t::object},
    };
    for (const auto& c : cases) {
        const Json j = json::fromVariant(c.value);
        EXPECT_EQ(json::dump(j), QByteArray(c.text)) << c.name;
        EXPECT_EQ(j.type(), c.kind) << c.name;
    }
}

TEST(JsonVariant, JsonBecomesRowValuesOfTheirKind) {
    struct Case {
        const char* json;
        QVariant expected;
        int typeId;
    };
    // The parser stores 7 as unsigned, but it must arrive as LongLong, like every integer that
    // fits qint64. 18446744073709551615 does not fit and arrives as ULongLong.
    const Case cases[] = {
        {"true", true, QMetaType::Bool},
        {"-7", qint64(-7), QMetaType::LongLong},
        {"7", qint64(7), QMetaType::LongLong},
        {"9223372036854775807", kMax, QMetaType::LongLong},
        {"-9223372036854775808", kMin, QMetaType::LongLong},
        {"18446744073709551615", QVariant::fromValue(kUMax), QMetaType::ULongLong},
        {"2.0", 2.0, QMetaType::Double},
        {"\"héllo\"", QStringLiteral("héllo"), QMetaType::QString},
        {"[1,\"a\",[2.5]]", QVariantList{qint64(1), QStringLiteral("a"), QVariantList{2.5}},
         QMetaType::QVariantList},
    };
    for (const auto& c : cases) {
        const QVariant v = json::toVariant(Json::parse(c.json));
        // Needed beside the value check, because QVariant compares numbers across types: qint64(7)
        // equals 7.0.
        EXPECT_EQ(v.typeId(), c.typeId) << c.json;
        EXPECT_EQ(v, c.expected) << c.json;
        // Back again the number kind and the text are the same.
        EXPECT_EQ(json::dump(json::fromVariant(v)), json::dump(Json::parse(c.json))) << c.json;
    }
}

TEST(JsonVariant, NullComesBackAsTheRowsNeedIt) {
    const Json object = Json::parse(R"({"inner":{"m":null},"list":[null],"n":null})");

    const QVariantMap plain = json::toVariantMap(object);
    EXPECT_FALSE(plain.value(QStringLiteral("n")).isValid());
    EXPECT_FALSE(plain.value(QStringLiteral("list")).toList().value(0).isValid());
    EXPECT_FALSE(plain.value(QStringLiteral("inner")).toMap().value(QStringLiteral("m")).isValid());

    const QVariantMap text = json::toVariantMap(object, json::NullAs::NullText);
    for (const QVariant& v :
         {text.value(QStringLiteral("n")), text.value(QStringLiteral("list")).toList().value(0),
          text.value(QStringLiteral("inner")).toMap().value(QStringLiteral("m"))}) {
        // isNull() tells a null QString from an empty one, which operator== does not.
        EXPECT_EQ(v.typeId(), QMetaType::QString);
        EXPECT_TRUE(v.toString().isNull());
    }
    // Either null goes back out as JSON null (a map keeps its keys sorted).
    EXPECT_EQ(json::dump(json::fromVariantMap(plain)), json::dump(object));
    EXPECT_TRUE(json::toVariantMap(Json::array()).isEmpty());
}
