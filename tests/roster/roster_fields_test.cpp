// Document values as local rows keep them: the direct conversion gives what going through the
// document's JSON gives, kind by kind.

#include "app/db_helper/student_rows.h"
#include "app/roster/roster_fields.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace tessaly;
using namespace tessaly::app::cloud;

namespace {

// Same type and value; reals by bit pattern so that -0.0 and NaN count.
::testing::AssertionResult sameVariant(const QVariant& a, const QVariant& b) {
    // QVariant's own comparison converts between number types, so a whole number 2 would pass for
    // a real 2.0 without this check. Once it has passed, the branches below need to look only at
    // the type of a.
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return ::testing::AssertionFailure()
               << a.metaType().name() << (a.isNull() ? " (null)" : "") << " against "
               << b.metaType().name() << (b.isNull() ? " (null)" : "");
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        // With == a NaN would differ from itself and -0.0 would equal 0.0, so neither could be
        // tested that way.
        if (std::memcmp(&x, &y, sizeof x) != 0)
            return ::testing::AssertionFailure() << x << " against " << y;
        return ::testing::AssertionSuccess();
    }
    // Lists and maps are walked by hand so that the strict type and bit checks reach nested values
    // too. Each level adds its place to the failure, so the path reads from the innermost item
    // outwards.
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return ::testing::AssertionFailure() << x.size() << " items against " << y.size();
        for (qsizetype i = 0; i < x.size(); ++i)
            if (auto r = sameVariant(x[i], y[i]); !r)
                return r << " at item " << i;
        return ::testing::AssertionSuccess();
    }
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // QMap gives its keys sorted, so equal lists mean equal key sets. That makes the lookup by
        // key below certain to find an entry in y.
        if (x.keys() != y.keys())
            return ::testing::AssertionFailure() << x.keys().join(',').toStdString() << " against "
                                                 << y.keys().join(',').toStdString();
        for (auto it = x.cbegin(); it != x.cend(); ++it)
            if (auto r = sameVariant(it.value(), y.value(it.key())); !r)
                return r << " at " << it.key().toStdString();
        return ::testing::AssertionSuccess();
    }
    if (a != b)
        return ::testing::AssertionFailure()
               << a.toString().toStdString() << " against " << b.toString().toStdString();
    return ::testing::AssertionSuccess();
}

TEST(RosterFields, EveryKindConvertsAsThroughItsJson) {
    const double inf = std::numeric_limits<double>::infinity();
    // Edge values per kind: 2.0 has to stay a real, a lone server timestamp and an empty value
    // must agree as well, and the byte text gives its length of 5 because a plain C string would
    // end at its leading zero. The map holds digits as text beside a real number, a missing value
    // and a list inside a map.
    const FieldValue values[] = {
        FieldValue(),
        FieldValue::serverTimestamp(),
        FieldValue(true),
        FieldValue(false),
        FieldValue(qint64(0)),
        FieldValue(std::numeric_limits<qint64>::min()),
        FieldValue(2.0),
        FieldValue(-0.0),
        FieldValue(std::nan("")),
        FieldValue(inf),
        FieldValue(-inf),
        FieldValue(Timestamp{1714558830, 123456000}),
        FieldValue(QStringLiteral("")),
        FieldValue(QStringLiteral("Zoë Ngcobo \U0001F600")),
        FieldValue::bytes(QByteArray("\x00\xffraw", 5)),
        FieldValue(
            DocumentReferenceValue{QStringLiteral("projects/p/databases/(default)/documents/a/b")}),
        FieldValue(GeoPoint{-33.9, 18.4}),
        FieldValue(FieldArray{}),
        FieldValue(FieldArray{FieldValue("g1"), FieldValue(), FieldValue(qint64(3)),
                              FieldValue(FieldMap{{"k", 1.5}})}),
        FieldValue(FieldMap{}),
        FieldValue(FieldMap{{"name", "Kid"},
                            {"online_level", "3"},
                            {"active", true},
                            {"speed", qint64(120)},
                            {"missing", FieldValue()},
                            {"nested", FieldMap{{"list", FieldArray{FieldValue(2.5)}}}}}),
    };
    for (const FieldValue& value : values) {
        // The route through JSON is the reference here. The test pins no absolute result, so a
        // change that alters both routes alike still passes.
        const QVariant throughJson = db::variantFromJson(value.toJson());
        EXPECT_TRUE(sameVariant(roster::rowValueOf(value), throughJson))
            << "kind " << int(value.kind());
    }
}

TEST(RosterFields, AWideMapConvertsAsThroughItsJson) {
    FieldMap wide;
    // Keys go in from column_39 down to column_0, the reverse of counting order, and text sorting
    // puts column_10 before column_2. Odd steps store text and even ones integers, so column_39
    // holds 0 and column_38 holds "1", and a value landing under a neighbour's key shows up as a
    // type mismatch.
    for (int i = 0; i < 40; ++i)
        wide.set(QStringLiteral("column_%1").arg(39 - i),
                 i % 2 ? FieldValue(QString::number(i)) : FieldValue(qint64(i)));
    EXPECT_TRUE(sameVariant(roster::rowMapOf(wide), db::variantMapFromJson(fieldMapToJson(wide))));
}

} // namespace
