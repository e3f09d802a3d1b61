/*
 * Checks the path of dashboard data from loose JSON through the transfer objects to the domain
 * records and back. The readers accept several key names and mixed value types, fill in defaults,
 * and drop what has the wrong type, while toJson writes one fixed set of keys. Most comparisons of
 * whole objects use the dumped text, so the order of the keys counts as well as the values.
 * fullSnapshot() supplies the filled sample that the round trip and the mapper tests share.
 */
#include "app/app_contract/contract_dtos.h"

#include <gtest/gtest.h>

namespace tessaly::contract {
namespace {

// The result is dereferenced without a check, so the text passed in must be valid JSON.
Json parsed(const char* text) {
    return *json::parse(QByteArray(text));
}

TEST(ContractReaders, LooseNumbersAndTexts) {
    struct Case {
        const char* json; // nullptr: absent
        qint64 asInt;
        const char* asString;
    };
    // Real numbers are cut towards zero, so 7.9 gives 7 and -7.9 gives -7. Text is trimmed and
    // must be a whole integer, decimal or hexadecimal: " -4 " gives -4 and "0x1A" gives 1 * 16 +
    // 10 = 26, while "12.5", "1e3" and a bare "0x" give 0. A boolean counts as 0 but still reads
    // as text.
    const Case cases[] = {
        {R"("12")", 12, "12"},    {"7.9", 7, "7.9"},
        {R"("12.5")", 0, "12.5"}, {R"("0x1A")", 26, "0x1A"},
        {"true", 0, "true"},      {nullptr, 0, ""},
        {"null", 0, ""},          {R"(" -4 ")", -4, "-4"},
        {"-7.9", -7, "-7.9"},     {R"("1e3")", 0, "1e3"},
        {R"("--1")", 0, "--1"},   {R"("0x")", 0, "0x"},
        {"42", 42, "42"},         {R"("  padded ")", 0, "padded"},
    };
    for (const Case& c : cases) {
        // The optional owns the parsed value while p points into it. An absent value becomes a
        // null pointer, which is a different input from a JSON null though both read as 0 and
        // empty text.
        const std::optional<Json> value =
            c.json ? std::optional<Json>(parsed(c.json)) : std::nullopt;
        const Json* p = value ? &*value : nullptr;
        EXPECT_EQ(asInt(p), c.asInt) << (c.json ? c.json : "absent");
        EXPECT_EQ(asString(p), QString::fromUtf8(c.asString)) << (c.json ? c.json : "absent");
    }
    const Json blank = "   ";
    // Text of nothing but spaces counts as no value here, where asString would give an empty
    // string.
    EXPECT_FALSE(asOptionalString(&blank));
    EXPECT_EQ(asMap(nullptr), Json::object());
    const Json list = Json::array({1});
    // An array is not turned into a map; the reader answers with an empty object, as it does for a
    // null pointer.
    EXPECT_EQ(asMap(&list), Json::object());
}

TEST(ContractReaders, KeysDefaultsAndWrongTypes) {
    // "kind" present but empty stays empty; only absent kind and scope give the default.
    EXPECT_EQ(DashboardSummaryDto::fromJson(parsed(R"({"kind":""})")).kind, "");
    // A null kind counts as absent, so the reader goes on to scope.
    EXPECT_EQ(DashboardSummaryDto::fromJson(parsed(R"({"kind":null,"scope":"parent"})")).kind,
              "parent");
    const auto defaults = DashboardSummaryDto::fromJson(Json::object());
    EXPECT_EQ(defaults.kind, "institution");
    EXPECT_EQ(defaults.title, "Tessaly");
    // The active day has no default text and stays unset, so a reader can tell that none was
    // given.
    EXPECT_FALSE(defaults.activeDayIso);

    EXPECT_EQ(CatchupDto::fromJson(parsed(R"({"target":null})")).target, "center");
    EXPECT_EQ(CatchupDto::fromJson(Json::object()).target, "center");
    EXPECT_EQ(CatchupDto::fromJson(parsed(R"({"target":""})")).target, "");

    // A first key of the wrong type does not fall back to the next one.
    const auto snapshot = DashboardSnapshotDto::fromJson(
        parsed(R"({"teaching_spaces":{"slug":"a"},"spaces":[{"slug":"b"}],
                   "sessions":[{"slug":"s1"},3,{"slug":"s2"}],"dashboard":{"title":"T"},
                   "rosterDay":"not an object"})"));
    // teaching_spaces is present as an object instead of a list, so the result is empty even
    // though spaces holds a usable list.
    EXPECT_TRUE(snapshot.teachingSpaces.empty());
    // The sessions key is read because class_sessions is absent. The number 3 in the list is
    // dropped, which moves s2 up to index 1.
    ASSERT_EQ(snapshot.classSessions.size(), 2u);
    EXPECT_EQ(snapshot.classSessions[1].slug, "s2");
    EXPECT_EQ(snapshot.summary.title, "T");
    EXPECT_FALSE(snapshot.rosterDay);

    const auto day = RosterDayDto::fromJson(
        parsed(R"({"entries":[{"time":"08:00","slug":"amy"}],"date":"2024-05-02",
                   "rosterOverrideVersion":"1"})"));
    // This day uses the other accepted names throughout: entries for the rows, time for the slot,
    // slug for the student and date for the day.
    ASSERT_EQ(day.rows.size(), 1u);
    EXPECT_EQ(day.rows[0].slot, "08:00");
    EXPECT_EQ(day.rows[0].studentSlug, "amy");
    EXPECT_EQ(day.day, "2024-05-02");
    EXPECT_FALSE(day.isRosterOverride) << "the text 1 is not the number 1";
    EXPECT_TRUE(RosterDayDto::fromJson(parsed(R"({"rosterOverrideVersion":1})")).isRosterOverride);
}

TEST(ContractReaders, BookingFieldsOnlyForTheTwoSources) {
    struct Case {
        const char* source;
        bool booked;
    };
    // The sources are JSON texts with their own quotes, since they go through parsed(). The match
    // is exact, so a capital T is enough to lose the booking fields.
    const Case cases[] = {{R"("corvanta_student_schedules")", true},
                          {R"("tessaly_roster_override")", true},
                          {R"("manual")", false},
                          {R"("Tessaly_roster_override")", false},
                          {nullptr, false}};
    for (const Case& c : cases) {
        Json row = parsed(R"({"slot":"09:00","student_slug":"amy","startTime":null,
                             "endTime":"09:45","classSessionName":"Read","extra":"x"})");
        if (c.source)
            row["source"] = parsed(c.source);
        const auto dto = RosterRowDto::fromJson(row);
        // This has to be an ASSERT, because the fields are dereferenced further down.
        ASSERT_EQ(bool(dto.bookingFields), c.booked) << (c.source ? c.source : "none");
        if (!c.booked)
            continue;
        // Null entries are left out; the order is the fixed one, not the row's.
        Json expected = Json::object();
        // The row holds endTime and classSessionName first and gets its source last, yet source
        // must come out first. The null startTime and the unknown key extra must not appear.
        expected["source"] = row["source"];
        expected["endTime"] = "09:45";
        expected["classSessionName"] = "Read";
        EXPECT_EQ(json::dump(*dto.bookingFields), json::dump(expected));
        // The record shares the same read-only map.
        EXPECT_EQ(toDomain(dto).bookingFields().get(), dto.bookingFields.get());
    }
}

// The sample mixes key styles and writes some numbers as text, such as "3" and "6". The second
// catch-up and the second student have few fields, so defaults take part in the round trip too.
DashboardSnapshotDto fullSnapshot() {
    return DashboardSnapshotDto::fromJson(parsed(R"({
      "summary":{"kind":"parent","title":"Hall","subtitle":"Sub","total_students":"3",
                 "total_spaces":2,"total_sessions":1,"total_catchups":0,"active_day_iso":"2024-05-02"},
      "teaching_spaces":[{"slug":"a","name":"Room A","capacity":"6","colour":"#fff","therapistSlug":"t"}],
      "class_sessions":[{"slug":"s","name":"Read","code":"R1","colour":"red","duration_minutes":45,
                         "language_key":"af","levelCode":"L2","teachingSpaceSlug":"a"}],
      "catchups":[{"id":"c1","studentSlug":"amy","day_iso":"2024-05-03","slot":"10:00",
                   "guardian_id":"g1","title":"T","body":"B","status":"open","submittedAt":"x",
                   "result":{"score":3}}, {"slug":"c2","student_slug":"bo"}],
      "students":[{"student_slug":"amy","studentName":"Amy","levelCode":"L2","story_code":"S9"},
                  {"slug":"bo","name":"Bo"}],
      "roster_day":{"rows":[{"slot":"09:00","student_slug":"amy","student_number":"7","day":"2024-05-02",
                             "week_day":"Thu","label":"Amy","teaching_space_slug":"a",
                             "class_session_slug":"s","status":"placed","target":"home",
                             "source":"tessaly_roster_override","scheduleSlug":"sch"}],
                    "day":"2024-05-02","weekDay":"Thu","rosterOverrideVersion":1}})"));
}

TEST(ContractTransferObjects, WrittenObjectsReadBackToTheSameValues) {
    const DashboardSnapshotDto dto = fullSnapshot();
    const Json written = dto.toJson();
    const DashboardSnapshotDto again = DashboardSnapshotDto::fromJson(written);
    // Equal field by field: the second writing is the same text.
    EXPECT_EQ(json::dump(again.toJson()), json::dump(written));
    // Equal texts alone would not show a value lost in the first reading, since it would be
    // missing from both. These checks tie the result to the sample, where the total is the text
    // "3" and the capacity the text "6".
    EXPECT_EQ(again.summary.studentTotal, 3);
    EXPECT_EQ(again.teachingSpaces.at(0).capacity, 6);
    EXPECT_EQ(again.classSessions.at(0).duration, 45);
    EXPECT_EQ(again.catchups.at(0).guardianId, QString("g1"));
    EXPECT_EQ(again.catchups.at(0).result, Json({{"score", 3}}));
    EXPECT_EQ(again.catchups.at(1).target, "center");
    EXPECT_TRUE(again.rosterDay->isRosterOverride);
    // Only the booking keys that the row really has are kept; its status, target and label are not
    // among them.
    EXPECT_EQ(json::dump(*again.rosterDay->rows.at(0).bookingFields),
              R"({"source":"tessaly_roster_override","scheduleSlug":"sch"})");

    // The written keys and their order.
    const Json& catchup = written["catchups"][0];
    std::vector<std::string> keys;
    for (const auto& [k, v] : catchup.items())
        keys.push_back(k);
    // The sample's id is written as slug and its submittedAt as submitted_at, while guardianId and
    // guardianSlug keep their camel case. guardianSlug is written although the sample has none.
    EXPECT_EQ(keys, (std::vector<std::string>{"slug", "student_slug", "day", "slot", "target",
                                              "guardianId", "guardianSlug", "title", "body",
                                              "status", "submitted_at", "result"}));
    // Whichever accepted name was read, one name is written: duration_minutes becomes duration,
    // language_key becomes language and levelCode becomes level_code.
    EXPECT_EQ(json::dump(written["class_sessions"][0]),
              R"({"slug":"s","name":"Read","code":"R1","colour":"red","duration":45,)"
              R"("language":"af","level_code":"L2","teaching_space_slug":"a"})");

    // Absent optional parts stay absent.
    DashboardSnapshotDto bare;
    const Json bareJson = bare.toJson();
    EXPECT_FALSE(bareJson.contains("roster_day"));
    EXPECT_FALSE(bareJson["summary"].contains("active_day_iso"));
    // The missing day must also read back as missing, not as an empty day.
    EXPECT_FALSE(DashboardSnapshotDto::fromJson(bareJson).rosterDay);
}

TEST(ContractTransferObjects, MappersBothWays) {
    const DashboardSnapshotDto dto = fullSnapshot();
    // The sample's summary says "parent", so passing institution shows which of the two decides.
    const DashboardSnapshot record = toDomain(dto, DashboardKind::institution);
    // The kind comes from the caller, not from the summary's text.
    EXPECT_EQ(record.summary().kind(), DashboardKind::institution);
    EXPECT_EQ(record.catchups().at(0).id(), "c1");
    EXPECT_EQ(record.students().at(0).displayName(), "Amy");
    // The row's name comes from its label.
    EXPECT_EQ(record.rosterDay()->rows().at(0).displayName(), QString("Amy"));

    const DashboardSnapshotDto back = toDto(record);
    EXPECT_EQ(back.summary.kind, "institution");
    EXPECT_FALSE(back.rosterDay->isRosterOverride) << "records do not carry the override flag";
    EXPECT_EQ(back.catchups.at(0).slug, "c1");
    // Everything else survives the trip.
    Json expected = dto.toJson();
    expected["summary"]["kind"] = "institution";
    expected["roster_day"].erase("rosterOverrideVersion");
    EXPECT_EQ(json::dump(back.toJson()), json::dump(expected));
    // "institution" is also the default for an absent kind, so this second kind shows that the
    // caller's choice is really carried through.
    EXPECT_EQ(toDto(toDomain(dto, DashboardKind::parent)).summary.kind, "parent");
}

} // namespace
} // namespace tessaly::contract
