/*
 * Checks how field values, maps, timestamps and server answers pass between the client's types and
 * their JSON form. The tests on the FirestoreValues fixture go through a store and the test
 * server; those under FirestoreWire call the conversion code directly. Most are tables of named
 * rows run by one loop, so a new case is usually one more row. The last two compare two readers of
 * the same query answer, a quick one that works on the text and may decline, and a general one
 * that works on parsed JSON, and hold the first to the results of the second.
 */
#include "app/cloud/firestore_wire.h"
#include "tests/cloud/document_store_fixture.h"

#include <cmath>
#include <functional>

namespace tessaly::app::cloud::test {
namespace {

using tessaly::cloud::Json;

// A value as the client holds it and the typed JSON it must become; the name labels a failing row.
struct ValueCase {
    const char* name;
    FieldValue value;
    Json wire;
};

std::vector<ValueCase> valueCases() {
    // 9007199254740993 is the first positive whole number that a double cannot hold. Any detour
    // through a double would turn it into 9007199254740992, so this row shows that integers stay
    // integers all the way.
    const qint64 big = (qint64(1) << 53) + 1;
    return {
        {"integer", FieldValue(5), Json{{"integerValue", "5"}}},
        {"real", FieldValue(5.0), Json{{"doubleValue", 5.0}}},
        {"negative zero", FieldValue(-0.0), Json{{"doubleValue", -0.0}}},
        {"two to the 53 plus one", FieldValue(big), Json{{"integerValue", "9007199254740993"}}},
        {"empty text", FieldValue(QString()), Json{{"stringValue", ""}}},
        {"null", FieldValue(), Json{{"nullValue", nullptr}}},
        {"nested map", FieldValue(FieldMap{{"a", FieldValue(FieldMap{{"b", 1}, {"c", "x"}})}}),
         Json{{"mapValue",
               {{"fields",
                 {{"a",
                   {{"mapValue", {{"fields", {{"b", wireInt(1)}, {"c", wireText("x")}}}}}}}}}}}}},
        {"array of maps",
         FieldValue(FieldArray{FieldValue(FieldMap{{"x", 1}}), FieldValue(FieldMap{{"y", 2.5}})}),
         Json{
             {"arrayValue",
              {{"values", Json::array({Json{{"mapValue", {{"fields", {{"x", wireInt(1)}}}}}},
                                       Json{{"mapValue",
                                             {{"fields", {{"y", {{"doubleValue", 2.5}}}}}}}}})}}}}},
        {"timestamp with milliseconds", FieldValue(Timestamp::fromMillis(1714558830123)),
         Json{{"timestampValue", "2024-05-01T10:20:30.123Z"}}},
    };
}

class FirestoreValues : public DocumentStoreTest {};

// Each value is written through the client, checked in the server's typed form, and read back
// as exactly the value written (kind included).
TEST_F(FirestoreValues, RoundTripThroughTheServerExactly) {
    // All rows use the same document. Overwrite clears it each time, so no field of an earlier row
    // can help a later one.
    for (const auto& c : valueCases()) {
        SCOPED_TRACE(c.name);
        const DocumentRef ref = DocumentRef::at(QStringLiteral("values/one"));
        run(store->set(ref, FieldMap{{"v", c.value}}, SetMode::Overwrite));
        // Taken straight from the server, so the written form is checked without the client's own
        // decoder, which could hide an encoding mistake by undoing it.
        const auto stored = server.document(QStringLiteral("values/one"));
        ASSERT_TRUE(stored);
        const Json wire = (*stored)["fields"]["v"];
        EXPECT_EQ(wire, c.wire) << wire.dump();
        // Read from the server and not from the store's copy, so that the value really passes
        // through the decoder.
        const DocumentSnapshot back = run(store->get(ref, ReadSource::Server));
        ASSERT_TRUE(back.exists);
        EXPECT_TRUE(back.get(QStringLiteral("v")) == c.value)
            << back.get(QStringLiteral("v")).toJson().dump();
    }
    // -0.0 keeps its sign; JSON equality alone would not tell.
    const auto zero =
        run(store->get(DocumentRef::at(QStringLiteral("values/one")), ReadSource::Server));
    Q_UNUSED(zero);
    run(store->set(DocumentRef::at(QStringLiteral("values/z")), FieldMap{{"v", -0.0}},
                   SetMode::Overwrite));
    const auto z = run(store->get(DocumentRef::at(QStringLiteral("values/z")), ReadSource::Server));
    ASSERT_TRUE(z.get(QStringLiteral("v")).asDouble());
    // Comparing with 0.0 would not do, since C++ treats -0.0 and 0.0 as equal; only the sign bit
    // tells them apart.
    EXPECT_TRUE(std::signbit(*z.get(QStringLiteral("v")).asDouble()));
    // Equality of field values is stricter than that of C++ numbers: the sign of zero counts, and
    // so does the kind, so the integer 5 is not the real 5.0.
    EXPECT_FALSE(FieldValue(0.0) == FieldValue(-0.0));
    EXPECT_FALSE(FieldValue(5) == FieldValue(5.0));
}

// What other writers put on the wire reads as its kind, not as its JSON number form.
TEST_F(FirestoreValues, WireFormsOfOtherWritersDecodeByTheirKind) {
    // The key of the typed value decides the kind, not the look of the number: 5 under doubleValue
    // is a real, and 7 without quotes under integerValue is still an integer. An offset is taken
    // off the time: 12:20:30.5+02:00 is 10:20:30.5 UTC, or 1714558830500 ms.
    struct Case {
        const char* name;
        Json wire;
        FieldValue expected;
    } cases[] = {
        {"real written without a fraction", Json{{"doubleValue", 5}}, FieldValue(5.0)},
        {"integer as a JSON number", Json{{"integerValue", 7}}, FieldValue(7)},
        {"NaN", Json{{"doubleValue", "NaN"}}, FieldValue(std::nan(""))},
        {"timestamp with an offset", Json{{"timestampValue", "2024-05-01T12:20:30.5+02:00"}},
         FieldValue(Timestamp::fromMillis(1714558830500))},
        {"empty array", Json{{"arrayValue", Json::object()}}, FieldValue(FieldArray{})},
        {"empty map", Json{{"mapValue", Json::object()}}, FieldValue(FieldMap{})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Planted on the server as it stands, because the client's encoder would not produce some
        // of these forms.
        server.putDocument(QStringLiteral("values/w"), Json{{"v", c.wire}});
        const auto snap =
            run(store->get(DocumentRef::at(QStringLiteral("values/w")), ReadSource::Server));
        // The NaN row needs field values to count NaN as equal to NaN, which plain doubles do not.
        EXPECT_TRUE(snap.get(QStringLiteral("v")) == c.expected);
    }
}

TEST_F(FirestoreValues, ServerTimestampBecomesTheCommitTime) {
    const DocumentRef ref = DocumentRef::at(QStringLiteral("values/t"));
    // One sentinel stands at the top and one inside a map, so the client has to find them at any
    // depth of nested maps and still send the ordinary field k beside the second.
    run(store->set(ref,
                   FieldMap{{"at", FieldValue::serverTimestamp()},
                            {"nested", FieldValue(FieldMap{{"when", FieldValue::serverTimestamp()},
                                                           {"k", 1}})}},
                   SetMode::Merge));
    const auto stored = server.document(QStringLiteral("values/t"));
    ASSERT_TRUE(stored);
    // Both times come from the same commit, so the field equals the document's updateTime exactly,
    // not just nearly.
    EXPECT_EQ((*stored)["fields"]["at"], (Json{{"timestampValue", (*stored)["updateTime"]}}));
    const auto snap = run(store->get(ref, ReadSource::Server));
    ASSERT_TRUE(snap.get(QStringLiteral("at")).asTimestamp());
    EXPECT_EQ(*snap.get(QStringLiteral("at")).asTimestamp(), *snap.updateTime);
    EXPECT_TRUE(snap.data.at({QStringLiteral("nested"), QStringLiteral("when")})->asTimestamp());

    // The sentinel is never a value: inside an array it is refused before sending.
    server.clearRequests();
    EXPECT_EQ(codeOf(store->set(ref, FieldMap{{"list", FieldArray{FieldValue::serverTimestamp()}}},
                                SetMode::Merge)),
              QStringLiteral("invalid-argument"));
    // The log was cleared just before, so an empty one proves that the refusal was made on the
    // device.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The device's copy of a write holds its timestamps as the server keeps them, to the microsecond,
// however finely they were written.
TEST_F(FirestoreValues, TheCopyOfAWriteKeepsTimestampsAsTheServerDoes) {
    const DocumentRef ref = DocumentRef::at(QStringLiteral("values/n"));
    // Nine digits are written and six are kept. 123456789 ns becomes 123456000: the rest is cut
    // off, since rounding would give 123457000.
    const Timestamp written{1714558830, 123456789};
    const Timestamp kept{1714558830, 123456000};
    run(store->set(
        ref,
        FieldMap{{"at", written}, {"nested", FieldValue(FieldMap{{"list", FieldArray{written}}})}},
        SetMode::Overwrite));
    // With the server gone, the read below can be answered only from the copy made by the write.
    server.setReachable(false);
    const auto cached = run(store->get(ref, ReadSource::ServerOrCache));
    ASSERT_TRUE(cached.fromCache);
    EXPECT_TRUE(cached.get(QStringLiteral("at")) == FieldValue(kept))
        << cached.get(QStringLiteral("at")).toJson().dump();
    // The same cut has to reach timestamps inside maps and arrays. The path lookup returns a
    // pointer, null when nothing is there, hence the check before it is used.
    const FieldValue* listed = cached.data.at({QStringLiteral("nested"), QStringLiteral("list")});
    ASSERT_TRUE(listed);
    EXPECT_TRUE(*listed == FieldValue(FieldArray{kept}));
}

// A wide map finds its keys through an index; setting, replacing and removing keep it in step
// with the entries, and the order of first setting stays.
TEST(FirestoreWire, WideMapsKeepOrderAndFindEveryKey) {
    FieldMap wide;
    QStringList order;
    // Key and value run in opposite directions: f40 is set first with 0 and f1 last with 39. The
    // order of setting therefore differs from the order of the numbers in the names.
    for (int i = 0; i < 40; ++i) {
        const QString key = QStringLiteral("f%1").arg(40 - i);
        wide.set(key, i);
        order << key;
    }
    // Replacing a value, even by one of another kind, keeps the key in its old place, so the list
    // of keys is unchanged.
    wide.set(QStringLiteral("f7"), QStringLiteral("seven"));
    EXPECT_EQ(wide.keys(), order);
    EXPECT_EQ(wide.value(QStringLiteral("f7")).asString(), QStringLiteral("seven"));
    // f40 and f39 are the first two entries. Removing them moves all the others forward, so an
    // index holding the old positions would now find the wrong entry or none.
    EXPECT_TRUE(wide.remove(QStringLiteral("f40")));
    EXPECT_TRUE(wide.remove(QStringLiteral("f39")));
    order.removeFirst();
    order.removeFirst();
    EXPECT_EQ(wide.keys(), order);
    // All 38 remaining keys are looked up, because a stale index could still be right for some of
    // them.
    for (int i = 1; i <= 38; ++i) {
        const QString key = QStringLiteral("f%1").arg(i);
        ASSERT_NE(wide.find(key), nullptr) << key.toStdString();
    }
    EXPECT_EQ(wide.value(QStringLiteral("f1")).asInteger(), 39);
    EXPECT_FALSE(wide.contains(QStringLiteral("f40")));
    // A key that was removed and set again counts as new and goes to the end, not back to its
    // first place.
    wide.set(QStringLiteral("f40"), true);
    EXPECT_EQ(wide.keys().last(), QStringLiteral("f40"));

    // Read from the wire and back, in the order written, equal in any order.
    const FieldMap read = wire::fromWireFields(wire::toWireFields(wide));
    EXPECT_EQ(read.keys(), wide.keys());
    // Holds the same entries set in the opposite order, to show that equality looks at keys and
    // values and not at their order.
    FieldMap reversed;
    for (qsizetype i = order.size() - 1; i >= 0; --i)
        reversed.set(order[i], *wide.find(order[i]));
    reversed.set(QStringLiteral("f40"), true);
    EXPECT_TRUE(read == reversed);
    reversed.set(QStringLiteral("f3"), 3.0);
    EXPECT_FALSE(read == reversed) << "an integer is not a real";
}

// Copies share their fields until one changes; whichever way a copy changes, the other keeps
// what it held, nested maps included.
TEST(FirestoreWire, ACopyOfAMapChangesApartFromItsOriginal) {
    FieldMap original{{"a", 1}, {"nested", FieldValue(FieldMap{{"x", "kept"}})}};
    for (int i = 0; i < 20; ++i)
        original.set(QStringLiteral("w%1").arg(i), i); // wide enough for the index
    // Rebuilt through the wire form, so it shares no storage with original. A plain copy could
    // change along with it, and the comparisons below would then pass wrongly.
    const FieldMap before = wire::fromWireFields(wire::toWireFields(original));
    // One row for each way of changing a map. Each has to separate the shared fields before it
    // writes, including the last, where the write goes through a pointer that find handed out.
    const std::vector<std::pair<const char*, std::function<void(FieldMap&)>>> changes = {
        {"set", [](FieldMap& m) { m.set(QStringLiteral("a"), 2); }},
        {"append", [](FieldMap& m) { m.set(QStringLiteral("b"), 2); }},
        {"remove", [](FieldMap& m) { m.remove(QStringLiteral("w3")); }},
        {"set at a path",
         [](FieldMap& m) {
             // The path leads into a nested map, so separating the outer map alone is not enough:
             // the inner one must part as well, or x would change in both.
             m.setAt({"nested", "x"}, "changed");
         }},
        {"through find", [](FieldMap& m) { *m.find(QStringLiteral("w5")) = FieldValue(true); }},
    };
    for (const auto& [name, change] : changes) {
        // First direction: the copy changes and the original must hold what it had. The second
        // check makes sure that the change did something at all.
        FieldMap copy = original;
        change(copy);
        EXPECT_TRUE(original == before) << name;
        EXPECT_FALSE(copy == before) << name;
        // Second direction: now the original changes and the copy must hold still. This matters
        // because the first owner of shared fields is as able to spoil them as a later one.
        FieldMap other = original;
        change(original);
        EXPECT_TRUE(other == before) << name << ": the original changed";
        // Puts the original back for the next row, since each row starts from the contents of
        // before.
        original = other;
    }
}

TEST(FirestoreWire, FieldPathsQuoteWhatIsNotAPlainName) {
    // Names of letters, digits and underscores that do not begin with a digit are joined by dots
    // as they are.
    EXPECT_EQ(wire::encodeFieldPath({QStringLiteral("a"), QStringLiteral("b_2")}),
              QStringLiteral("a.b_2"));
    // 1x begins with a digit and a.b holds a dot, which would otherwise read as two steps, so both
    // go between backticks. In the third name the backtick and the backslash each get a backslash
    // in front, so that the closing quote stays unmistakable.
    EXPECT_EQ(wire::encodeFieldPath(
                  {QStringLiteral("1x"), QStringLiteral("a.b"), QStringLiteral("q`\\")}),
              QStringLiteral("`1x`.`a.b`.`q\\`\\\\`"));
}

// Every form the service or another writer may send reads as its instant; anything else, down to
// one character out of place, is no timestamp.
TEST(FirestoreWire, TimestampTextsReadAsTheirInstantOrNotAtAll) {
    // Small t and z are accepted and the fraction may have one to nine digits. A bare point, a
    // tenth digit, an hour of 24, a second of 60, the year 0000 and an offset without its colon
    // are refused. The leap day exists in 2024 but not in 2023.
    const struct {
        const char* text;
        // Seconds since 1970 and the nanoseconds after them; empty when the text must be refused.
        // Nanoseconds count forward even before 1970: one nanosecond before the epoch is -1 second
        // plus 999999999. Offsets are taken off: 08:50:30 at -01:30 is 10:20:30 UTC.
        std::optional<std::pair<qint64, qint32>> expected;
    } cases[] = {
        {"2024-05-01T10:20:30.123Z", std::pair{1714558830, 123000000}},
        {"2024-05-01t12:20:30.5+02:00", std::pair{1714558830, 500000000}},
        {"2024-05-01T08:50:30.000000001-01:30", std::pair{1714558830, 1}},
        {"1969-12-31T23:59:59.999999999z", std::pair{-1, 999999999}},
        {"2024-02-29T00:00:00Z", std::pair{1709164800, 0}},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"2024-05-01T10:20:60Z", std::nullopt},
        {"0000-01-01T00:00:00Z", std::nullopt},
        {"2024-05-01T10:20:30.Z", std::nullopt},
        {"2024-05-01T10:20:30.1234567890Z", std::nullopt},
        {"2024-05-01T10:20:30", std::nullopt},
        {"2024-05-01 10:20:30Z", std::nullopt},
        {"2024-05-01T10:20:30+0200", std::nullopt},
        {"2024-05-01T10:20:30Z ", std::nullopt},
        {"2024-5-01T10:20:30Z", std::nullopt},
        {"+024-05-01T10:20:30Z", std::nullopt},
        {"\u0662\u0660\u0662\u0664-05-01T10:20:30Z", std::nullopt}, // other digits are no year
    };
    for (const auto& c : cases) {
        const std::optional<Timestamp> read = Timestamp::parse(QString::fromUtf8(c.text));
        // Stops the test if one side has a value and the other has none, so that expected can be
        // read below whenever read is set.
        ASSERT_EQ(read.has_value(), c.expected.has_value()) << c.text;
        if (read) {
            EXPECT_EQ(read->seconds, c.expected->first) << c.text;
            EXPECT_EQ(read->nanos, c.expected->second) << c.text;
        }
    }
}

// Answers of the wrong shape fail with the reader's own error ("internal" for a value), never
// with another exception; a commit answer, read after the write happened, never fails.
TEST(FirestoreWire, MalformedAnswersFailWithTheReadersOwnError) {
    // Turns the outcome into one text, either read or the code and message of the CloudException.
    // Another kind of exception is not caught here and fails the test.
    const auto readError = [](const Json& value) -> QString {
        try {
            wire::fromWire(value);
            return QStringLiteral("read");
        } catch (const CloudException& e) {
            return e.code() + QStringLiteral(": ") + e.message();
        }
    };
    // A coordinate of the wrong type is an error, but one left out is not. The limits apply after
    // the offset is taken off: 0001-01-01T00:00:00+00:01 lies a minute before the year 1, and
    // 9999-12-31T23:59:59-00:01 falls in the year 10000.
    const struct {
        const char* name;
        Json wire;
        const char* expected;
    } cases[] = {
        {"a latitude in text", Json{{"geoPointValue", {{"latitude", "1"}}}},
         "internal: A geographic point cannot be read"},
        {"a null longitude", Json{{"geoPointValue", {{"longitude", nullptr}}}},
         "internal: A geographic point cannot be read"},
        {"a zero coordinate left out", Json{{"geoPointValue", {{"latitude", 2.5}}}}, "read"},
        {"an offset before the first year", Json{{"timestampValue", "0001-01-01T00:00:00+00:01"}},
         "internal: A timestamp value cannot be read"},
        {"an offset past the last year", Json{{"timestampValue", "9999-12-31T23:59:59-00:01"}},
         "internal: A timestamp value cannot be read"},
        {"the first second", Json{{"timestampValue", "0001-01-01T00:00:00Z"}}, "read"},
        {"the last second", Json{{"timestampValue", "9999-12-31T23:59:59.999999999Z"}}, "read"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readError(c.wire), QString::fromLatin1(c.expected)) << c.name;

    // An error object whose status or message is not text: the HTTP status names the failure.
    const auto error = wire::fromErrorBody(Json{{"error", {{"status", 7}, {"message", {1}}}}}, 403,
                                           QStringLiteral("Reading a/b"));
    ASSERT_TRUE(error);
    // The body gives the number 7 as status and a list as message. Neither can be used, so the
    // code comes from HTTP 403 and the message is the caller's context followed by a plain failed.
    EXPECT_EQ(error->code(), u"permission-denied");
    EXPECT_EQ(error->message(), u"Reading a/b: failed");

    // Three wrong shapes: a list where an object belongs, fields of the wrong type, and a list of
    // results whose entries are a number and an object with unusable members.
    for (const Json& answer :
         {Json::array({Json{{"writeResults", Json::array()}}}),
          Json{{"commitTime", 5}, {"writeResults", "x"}},
          Json{{"writeResults", {5, Json{{"updateTime", 1}, {"transformResults", "x"}}}}}}) {
        const wire::CommitAnswer read = wire::parseCommitAnswer(answer);
        EXPECT_FALSE(read.commitTime) << answer.dump();
        // Results may still be listed, but what could not be read in them is left empty; a caller
        // has to expect a result without a time.
        for (const auto& result : read.results) {
            EXPECT_FALSE(result.updateTime) << answer.dump();
            EXPECT_TRUE(result.transforms.empty()) << answer.dump();
        }
    }
}

// A query answer read from its text gives what the general reader gives for the same text, or
// is left to the general reader whenever that one would read it differently or fail.
TEST(FirestoreWire, QueryAnswersReadFromTheirTextAsTheGeneralReaderReadsThem) {
    const QString root = QStringLiteral("projects/p/databases/(default)/documents");
    const std::string name = "projects/p/databases/(default)/documents/tenants/t1/students/";
    // Forty columns, so that the nested map is a wide one, with integers at every third place and
    // texts between them.
    Json wide = Json::object();
    for (int i = 0; i < 40; ++i)
        wide["column_" + std::to_string(39 - i)] =
            i % 3 ? Json{{"stringValue", std::to_string(i)}} : Json{{"integerValue", i}};
    const Json fields = {
        {"studentSlug", {{"stringValue", "s1"}}},
        {"name", {{"stringValue", "Zoë \u00e9 \U0001F600"}}},
        {"count", {{"integerValue", "-12"}}},
        {"big", {{"integerValue", 9223372036854775807LL}}},
        {"level", {{"doubleValue", 3}}},
        {"speed", {{"doubleValue", 2.5}}},
        {"nan", {{"doubleValue", "NaN"}}},
        {"textReal", {{"doubleValue", "1e3"}}},
        {"active", {{"booleanValue", true}}},
        {"gone", {{"nullValue", nullptr}}},
        {"stamp", {{"timestampValue", "2024-05-01T12:20:30.5+02:00"}}},
        {"bytes", {{"bytesValue", "AP9yYXc="}}},
        {"ref", {{"referenceValue", name + "s2"}}},
        {"ids",
         {{"arrayValue",
           {{"values",
             Json::array({{{"stringValue", "g1"}}, {{"arrayValue", Json::object()}}})}}}}},
        {"noValues", {{"arrayValue", {{"other", 1}}}}},
        {"emptyMap", {{"mapValue", Json::object()}}},
        {"rawPayload", {{"mapValue", {{"fields", wide}, {"other", {1, 2}}}}}},
    };
    // The second time is deliberately unreadable: the two readers must agree on what becomes of it
    // just as they do on good values.
    const Json document = {{"name", name + "s1"},
                           {"fields", fields},
                           {"createTime", "2024-05-01T10:00:00.123456Z"},
                           {"updateTime", "not a time"}};
    // False means only that the text reader must decline, not that the answer is bad. A geographic
    // point is declined, although the general reader can read one.
    const struct {
        const char* name;
        std::string text;
        bool read; // by the text reader
    } cases[] = {
        {"documents with every usual kind",
         Json::array({{{"readTime", "2024-05-01T10:00:00Z"}},
                      {{"document", document}, {"readTime", "2024-05-01T10:00:00Z"}},
                      {{"document", {{"name", name + "s3"}}}},
                      5,
                      {1, 2},
                      {{"document", {{"name", name + "s4"}, {"createTime", 5}}}, {"done", true}}})
             .dump(),
         true},
        {"a field name given twice (first place, last value)",
         "[{\"document\": {\"name\": \"" + name +
             "a\", \"fields\": {\"v\": {\"integerValue\": \"1\"}, \"w\": {\"nullValue\": "
             "null}, \"v\": {\"stringValue\": \"x\"}}}}]",
         true},
        {"a field name given twice in a wide map",
         [&] {
             std::string text = "[{\"document\": {\"name\": \"" + name + "a\", \"fields\": {";
             // Twenty fields under only 17 names: k0, k1 and k2 come again with 17, 18 and 19. k0
             // therefore keeps the first place but ends with the value 17, and the repeat has to
             // be found in a map of this width.
             for (int i = 0; i < 20; ++i)
                 text += "\"k" + std::to_string(i % 17) + "\": {\"integerValue\": \"" +
                         std::to_string(i) + "\"}" + (i < 19 ? ", " : "");
             return text + "}}}]";
         }(),
         true},
        {"escapes, numbers and spacing of every kind",
         " \t\r\n[ {\"document\" :\t{\"name\":\"" + name +
             R"(e", "fields": {"t\/x": {"stringValue": "a\"b\\c\/d\be\ff\ng\rh\ti\u00e9\ud83d\ude00\u0000"},
             "u": {"stringValue": "\u00E9\u20ac ü €"}, "n": {"integerValue": -0},
             "m": {"integerValue": -9223372036854775808}, "r": {"doubleValue": 1E2},
             "s": {"doubleValue": -2.5e-3}, "z": {"doubleValue": -0.0},
             "x": {"doubleValue": 0.1e+1}}}} , {"readTime": null} ] )"
             "\n",
         true},
        {"a lone low surrogate", "[{\"readTime\": \"\\udc00\"}]", false},
        {"a high surrogate without its pair", "[{\"readTime\": \"\\ud83dx\"}]", false},
        {"an overlong form", "[{\"readTime\": \"\xC0\xAF\"}]", false},
        {"an encoded surrogate", "[{\"readTime\": \"\xED\xA0\x80\"}]", false},
        {"a cut sequence", "[{\"readTime\": \"\xE2\x82\"}]", false},
        {"past the last code point", "[{\"readTime\": \"\xF4\x90\x80\x80\"}]", false},
        {"a control character in a text", "[{\"readTime\": \"a\x01\"}]", false},
        {"a byte-order mark", "\xEF\xBB\xBF[]", false},
        {"a real past the range",
         "[{\"document\": {\"name\": \"" + name +
             "a\", \"fields\": {\"v\": {\"doubleValue\": 1e999}}}}]",
         false},
        {"a leading zero", "[{\"readTime\": 01}]", false},
        {"a trailing comma", "[{\"readTime\": 1},]", false},
        {"text after the answer", "[] []", false},
        {"no documents", "[]", true},
        {"an empty answer", "[{\"readTime\": \"2024-05-01T10:00:00Z\"}]", true},
        {"an error", R"([{"error": {"status": "UNAUTHENTICATED", "message": "no"}}])", false},
        {"an object", R"({"error": {"status": "NOT_FOUND"}})", false},
        {"not JSON", "[{\"document\": ", false},
        {"a document elsewhere", R"([{"document": {"name": "projects/q/x/y"}}])", false},
        {"a document without a name", R"([{"document": {"fields": {}}}])", false},
        {"a document given twice",
         "[{\"document\": {\"name\": \"" + name + "a\"}, " + "\"document\": {\"name\": \"" + name +
             "b\"}}]",
         false},
        {"a value of two kinds",
         "[{\"document\": {\"name\": \"" + name +
             "a\", \"fields\": {\"v\": {\"stringValue\": \"x\", \"integerValue\": \"1\"}}}}]",
         false},
        {"an unknown kind",
         "[{\"document\": {\"name\": \"" + name + "a\", \"fields\": {\"v\": {\"oddValue\": 1}}}}]",
         false},
        {"a geographic point",
         "[{\"document\": {\"name\": \"" + name +
             "a\", \"fields\": {\"v\": {\"geoPointValue\": {\"latitude\": 1.5}}}}}]",
         false},
        {"an integer in words",
         "[{\"document\": {\"name\": \"" + name +
             "a\", \"fields\": {\"v\": {\"integerValue\": \"five\"}}}}]",
         false},
        {"an integer past the range",
         "[{\"document\": {\"name\": \"" + name +
             "a\", \"fields\": {\"v\": {\"integerValue\": 9223372036854775808}}}}]",
         false},
        {"a field that is no typed value",
         "[{\"document\": {\"name\": \"" + name + "a\", \"fields\": {\"v\": 5}}}]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = QByteArray::fromStdString(c.text);
        const auto fast = wire::readQueryAnswerText(text, root);
        // Checked in both directions: declining a text that it ought to read is a failure too,
        // since the general reader would hide the loss by giving the right answer.
        ASSERT_EQ(fast.has_value(), c.read);
        if (!fast)
            continue;
        // Only texts that the quick reader took get this far, and the general reader must be able
        // to read every one of them.
        const auto parsed = tessaly::json::parse(text);
        ASSERT_TRUE(parsed);
        const auto general = wire::parseQueryAnswer(*parsed, root, QStringLiteral("Reading"));
        ASSERT_EQ(fast->size(), general.size());
        for (size_t i = 0; i < general.size(); ++i) {
            const DocumentSnapshot& a = (*fast)[i];
            const DocumentSnapshot& b = general[i];
            EXPECT_EQ(a.ref.path(), b.ref.path());
            EXPECT_EQ(a.exists, b.exists);
            EXPECT_EQ(a.createTime, b.createTime);
            EXPECT_EQ(a.updateTime, b.updateTime);
            // The order of the keys is compared by itself because equality of maps ignores it.
            EXPECT_EQ(a.data.keys(), b.data.keys());
            EXPECT_TRUE(a.data == b.data) << fieldMapToJson(a.data).dump();
            // For the same reason the nested wide map needs its own look at the order; the
            // comparison above would not notice a difference there.
            if (const FieldValue* raw = a.data.find(QStringLiteral("rawPayload"))) {
                EXPECT_EQ(raw->asMap()->keys(),
                          b.data.find(QStringLiteral("rawPayload"))->asMap()->keys());
            }
        }
    }
}

// Texts are scanned eight bytes at a time: whatever byte ends a plain run, wherever it falls in
// those eight, the text reads as the general reader reads it, or is left to it.
TEST(FirestoreWire, EveryByteEndsAPlainRunWhereverItFalls) {
    const QString root = QStringLiteral("projects/p/databases/(default)/documents");
    // Ends just inside the quotes of a text value, so what is added next is the start of that
    // text. The loop supplies the value and the closing brackets.
    const std::string head = "[{\"document\": {\"name\": \"" + root.toStdString() +
                             "/pupils/a\", \"fields\": {\"v\": {\"stringValue\": \"";
    const struct {
        const char* name;
        std::string bytes;
        bool read;
    } ends[] = {
        {"an escaped quote", "\\\"", true},
        {"an escape", "\\n", true},
        {"an escape by code point", "\\u00e9", true},
        {"the last ASCII byte", "\x7F", true},
        {"the first printable byte", " ", true},
        {"two bytes of UTF-8", "\xC3\xA9", true},
        {"four bytes of UTF-8", "\xF0\x9F\x98\x80", true},
        {"a control character", "\x1F", false},
        {"a line break", "\n", false},
        {"a stray continuation byte", "\x80", false},
        {"an overlong form", "\xC0\xAF", false},
    };
    for (const auto& e : ends) {
        // Lengths 0 to 17 put the special byte at each of eight successive places twice over, and
        // after up to two whole groups of plain bytes, since 17 = 2 * 8 + 1.
        for (int before = 0; before <= 17; ++before) {
            SCOPED_TRACE(std::string(e.name) + " after " + std::to_string(before));
            // Nine plain letters follow, more than one group, so the scan has to pick up again
            // properly after the special byte.
            const std::string value = std::string(std::size_t(before), 'a') + e.bytes + "bcdefghij";
            const QByteArray text = QByteArray::fromStdString(head + value + "\"}}}}]");
            const auto fast = wire::readQueryAnswerText(text, root);
            ASSERT_EQ(fast.has_value(), e.read);
            const auto parsed = tessaly::json::parse(text);
            // Unlike in the test above, the general parser must refuse exactly the same rows here,
            // because each refused one is invalid JSON text.
            ASSERT_EQ(parsed.has_value(), e.read);
            if (!fast)
                continue;
            const auto general = wire::parseQueryAnswer(*parsed, root, QStringLiteral("Reading"));
            ASSERT_EQ(fast->size(), 1u);
            EXPECT_EQ((*fast)[0].data.value(QStringLiteral("v")).asString(),
                      general[0].data.value(QStringLiteral("v")).asString());
        }
    }
}

} // namespace
} // namespace tessaly::app::cloud::test
