/*
 * Checks how an evaluation session is read from JSON, written back and copied, along with the
 * small records and enum helpers around it. Most session tests pass a literal through `read` and
 * look at the result through its accessors, so a field left out of the literal shows its default.
 * The reading rules fall into two tables: one holds odd input that is repaired or replaced by a
 * default, the other holds input that must throw EvaluationFormatException. The copy tests then
 * check which fields can be cleared and that a session does not change with its caller's data.
 */
#include "app/features/evaluation/models/evaluation_session.h"
#include "tests/evaluation/evaluation_fixture.h"
#include "tests/support/printers.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
using T = EvaluationSectionType;

namespace {

// A syntax error in the literal comes out of Json::parse before fromJson runs, so tests that
// expect EvaluationFormatException need text that is valid JSON.
EvaluationSession read(const char* text) {
    return EvaluationSession::fromJson(Json::parse(text));
}

// Keeps the iteration order of the sections, so comparing the result with a list catches a
// missing, extra or misplaced section at once.
QList<T> sectionOrder(const EvaluationSession& s) {
    QList<T> order;
    for (const auto& entry : s.sections())
        order << entry.first;
    return order;
}

// The eight sections a session holds even when the JSON names none, in their fixed order.
// Comprehension is not among them; it is added at the end when the stored data brings it.
const QList<T> kJourney{
    T::oneMinuteReading, T::reading,          T::formPerception,       T::sequence,
    T::auditory,         T::spacialRelations, T::dominanceEyeMovement, T::spelling};

} // namespace

TEST(EvaluationSessionJson, EmptyObjectGivesTheStoredDefaults) {
    const EvaluationSession s = read("{}");
    EXPECT_EQ(s.id(), u"");
    EXPECT_EQ(s.studentId(), u"");
    EXPECT_EQ(s.grade(), 1);
    EXPECT_EQ(s.language(), AppLanguage::en) << "a stored session without a language is English";
    EXPECT_EQ(s.path(), EvaluationPath::scientific);
    EXPECT_EQ(s.syncStatus(), u"pending");
    EXPECT_EQ(sectionOrder(s), kJourney);
    // Comparing with the empty record for the same key also proves that the type inside the record
    // agrees with the key it is stored under.
    for (const auto& [type, section] : s.sections())
        EXPECT_EQ(section, EvaluationSectionData::empty(type));
    EXPECT_FALSE(s.report());
    EXPECT_FALSE(s.reportGenerated());
    // A missing date is read as the current time. The five seconds allow for the time that passes
    // between the read and this check.
    EXPECT_LE(std::abs(s.lastUpdated().secsTo(QDateTime::currentDateTime())), 5);

    // Reading and creating have different language defaults, so the two must not be merged: a
    // stored session with no language stays English while a new one starts in Afrikaans.
    const EvaluationSession fresh = EvaluationSession::initial("id", "st", 2);
    EXPECT_EQ(fresh.language(), AppLanguage::af) << "a new session is Afrikaans";
    EXPECT_EQ(sectionOrder(fresh), kJourney);
}

TEST(EvaluationSessionJson, FullSessionRoundTripsByteForByte) {
    const EvaluationSession s = test::fullSession();
    const Json first = s.toJson();
    // Goes through text instead of handing over the Json value, so number formatting is tested
    // too: 85.0 must come back as a floating value to be written as 85.0 again.
    const EvaluationSession back = EvaluationSession::fromJson(Json::parse(first.dump()));
    EXPECT_EQ(back, s);
    // Equal sessions could still be written differently. Comparing the dumps also pins key order
    // and number format.
    EXPECT_EQ(back.toJson().dump(), first.dump());

    QStringList keys;
    for (auto it = first.begin(); it != first.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys.size(), 45);
    EXPECT_EQ(keys.first(), u"id");
    // With 45 keys, mid(40) takes the last five, indexes 40 to 44. A new field changes the count
    // above and may shift this window.
    EXPECT_EQ(keys.mid(40),
              (QStringList{"infoExtras", "sections", "report", "reportGenerated", "lastUpdated"}));
    const std::string text = first.dump();
    // These fragments fix the written form: whole scores have no decimal point, section inputs and
    // totals do. In infoExtras, "z_last" comes before "_tessaly_started_at"; sorting by character
    // code would swap them, so this shows that insertion order is kept.
    for (const char* fragment :
         {"\"grade\":4,", "\"oneMinuteReadingScore\":85,", "\"gradedReadingSpeed\":100.4,",
          "\"formPerceptionInputs\":[10,1,0,1,", "\"infoCurrentComprehension\":64.25,",
          "\"inputs\":[85.0],\"total\":85.0,", "\"lastUpdated\":\"2026-03-05T09:07:03.045\"",
          "\"infoExtras\":{\"z_last\":\"1\",\"_tessaly_started_at\"",
          "\"comprehension\":{\"type\":\"comprehension\""})
        EXPECT_NE(text.find(fragment), std::string::npos) << fragment;
}

// The fraction is read as a decimal part, not as a count of milliseconds: ".12" gives 120 ms, and
// ".1234567" gives 123 ms with the further digits dropped.
TEST(EvaluationSessionJson, LastUpdatedReadsAnyFractionAndZone) {
    const QDateTime local(QDate(2026, 3, 5), QTime(9, 7, 3, 123));
    struct Case {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2026-03-05T09:07:03.123", local},
        {"2026-03-05T09:07:03.1234567", local},
        {"2026-03-05T09:07:03.12", QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3, 120))},
        {"2026-03-05T09:07:03", QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3))},
        {"2026-03-05T07:07:03.5Z", QDateTime(QDate(2026, 3, 5), QTime(7, 7, 3, 500), Qt::UTC)},
        {"2026-03-05T09:07:03+02:00",
         QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3), Qt::OffsetFromUTC, 7200)},
    };
    for (const Case& c : cases) {
        const Json j = {{"lastUpdated", c.text}};
        const EvaluationSession s = EvaluationSession::fromJson(j);
        // QDateTime compares instants, so the UTC and +02:00 cases match whichever time zone the
        // session keeps internally.
        EXPECT_EQ(s.lastUpdated(), c.expected) << c.text;
        // Written back as local time, milliseconds, no zone.
        const QString written =
            QString::fromStdString(s.toJson()["lastUpdated"].get<std::string>());
        EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")
                        .match(written)
                        .hasMatch())
            << written.toStdString();
        // Text without a zone is parsed as local time, so this holds only if the writer converted
        // first. On a machine at UTC+2, 07:07:03.5Z has to be written as 09:07:03.500.
        EXPECT_EQ(QDateTime::fromString(written, Qt::ISODateWithMs), c.expected) << c.text;
    }
    // Text that is no date counts as a missing one and gives the current time; it does not fail
    // the read.
    const EvaluationSession junk = read(R"({"lastUpdated":"yesterday"})");
    EXPECT_LE(std::abs(junk.lastUpdated().secsTo(QDateTime::currentDateTime())), 5);
}

// Path names must match exactly, so "BASICSKILLS" falls back to scientific. Language is looser:
// case and a trailing space do not matter and "AFR" is enough for Afrikaans, while empty text and
// null give English.
TEST(EvaluationSessionJson, ReadingRules) {
    using Check = std::function<void(const EvaluationSession&)>;
    struct Case {
        const char* json;
        Check check;
    } cases[] = {
        {R"({"path":"BASICSKILLS"})",
         [](auto& s) { EXPECT_EQ(s.path(), EvaluationPath::scientific); }},
        {R"({"path":"basicSkills"})",
         [](auto& s) { EXPECT_EQ(s.path(), EvaluationPath::basicSkills); }},
        {R"({"language":"Afrikaans "})", [](auto& s) { EXPECT_EQ(s.language(), AppLanguage::af); }},
        {R"({"language":"AFR"})", [](auto& s) { EXPECT_EQ(s.language(), AppLanguage::af); }},
        {R"({"language":"af"})", [](auto& s) { EXPECT_EQ(s.language(), AppLanguage::af); }},
        {R"({"language":"english"})", [](auto& s) { EXPECT_EQ(s.language(), AppLanguage::en); }},
        {R"({"language":""})", [](auto& s) { EXPECT_EQ(s.language(), AppLanguage::en); }},
        {R"({"language":null})", [](auto& s) { EXPECT_EQ(s.language(), AppLanguage::en); }},
        {R"({"dominantEye":" r ","dominantEar":"x","dominantHand":"l"})",
         [](auto& s) {
             // Dominance letters are trimmed and upper-cased, so " r " becomes "R". A letter such
             // as "x" leaves the field absent instead of failing the read.
             EXPECT_EQ(s.dominantEye(), u"R");
             EXPECT_EQ(s.dominantEar(), std::nullopt);
             EXPECT_EQ(s.dominantHand(), u"L");
         }},
        {R"({"crossDominance":"Yes","wilkinsTest":0})",
         [](auto& s) {
             // Words and the numbers 0 and 1 both serve as yes or no here.
             EXPECT_EQ(s.crossDominance(), true);
             EXPECT_EQ(s.wilkinsTest(), false);
         }},
        {R"({"crossDominance":1,"wilkinsTest":" N "})",
         [](auto& s) {
             EXPECT_EQ(s.crossDominance(), true);
             EXPECT_EQ(s.wilkinsTest(), false);
         }},
        {R"({"crossDominance":2,"wilkinsTest":"maybe"})",
         [](auto& s) {
             // A value that is neither yes nor no becomes absent, not false, which keeps "not
             // answered" apart from "no".
             EXPECT_EQ(s.crossDominance(), std::nullopt);
             EXPECT_EQ(s.wilkinsTest(), std::nullopt);
         }},
        {R"({"spacialRelationsInputs":["1",0,"x",null]})",
         [](auto& s) {
             // This list takes numeric text, and turns unreadable text and null into 0 so that
             // later entries keep their positions. The formPerceptionInputs list is stricter: text
             // in it fails the read.
             EXPECT_EQ(s.spacialRelationsInputs(), (QList<int>{1, 0, 0, 0}));
         }},
        {R"({"formPerceptionInputs":[2.9,null,-1.5],"grade":4.7,"oneMinuteReadingScore":37.9})",
         [](auto& s) {
             // Fractions are cut toward zero, not rounded or floored: 2.9 gives 2 and -1.5 gives
             // -1.
             EXPECT_EQ(s.formPerceptionInputs(), (QList<int>{2, 0, -1}));
             EXPECT_EQ(s.grade(), 4);
             EXPECT_EQ(s.oneMinuteReadingScore(), 37);
         }},
        {R"({"sections":{"nonsense":{"type":"spelling","inputs":[1,null],"total":2,"completed":true},
                          "sequence":5}})",
         [](auto& s) {
             // An unknown section key falls back to formPerception, so the "nonsense" record takes
             // the place of that default section. The null input inside it becomes 0.0.
             const auto* replaced = s.sections().find(T::formPerception);
             ASSERT_TRUE(replaced);
             EXPECT_EQ(*replaced, EvaluationSectionData(T::spelling, {1.0, 0.0}, 2.0, true))
                 << "the record keeps its own type";
             // A single section that is not an object gives the empty section, though a "sections"
             // value that is itself a list fails the read.
             EXPECT_EQ(*s.sections().find(T::sequence), EvaluationSectionData::empty(T::sequence));
             EXPECT_EQ(sectionOrder(s), kJourney);
         }},
        {R"({"sections":{"comprehension":{"total":40,"completed":"true"},"oneMinuteReading":{}}})",
         [](auto& s) {
             // Comprehension is appended after the eight defaults, although it comes before
             // oneMinuteReading in the JSON; oneMinuteReading keeps its first place.
             EXPECT_EQ(sectionOrder(s), kJourney + QList<T>{T::comprehension});
             const auto* c = s.sections().find(T::comprehension);
             EXPECT_EQ(c->total(), 40.0);
             // The text "true" does not count as the boolean here, unlike the looser yes or no
             // fields above.
             EXPECT_FALSE(c->completed());
             // The type is not taken from the key, so a record stored under comprehension can
             // carry formPerception.
             EXPECT_EQ(c->type(), T::formPerception) << "a record without a type";
         }},
        {R"({"reportGenerated":"true","report":"x"})",
         [](auto& s) {
             // Text is not accepted as the flag, and a report that is not an object is dropped. A
             // report object with a badly typed field throws instead.
             EXPECT_FALSE(s.reportGenerated());
             EXPECT_FALSE(s.report());
         }},
        {R"({"id":12,"studentName":null,"syncStatus":null,"infoExtras":{"a":1,"b":null,"c":"t"}})",
         [](auto& s) {
             EXPECT_EQ(s.id(), u"12");
             EXPECT_EQ(s.studentName(), u"");
             // Null gives the field's own default, which is "pending" here and empty text for the
             // name.
             EXPECT_EQ(s.syncStatus(), u"pending");
             EXPECT_EQ(s.infoExtras(), (TextMap{{"a", "1"}, {"b", ""}, {"c", "t"}}));
         }},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message. An ASSERT inside a check leaves just that lambda, so
        // the later rows still run.
        SCOPED_TRACE(c.json);
        c.check(read(c.json));
    }
}

// Range is checked as well as kind: 3000000000 is above 2147483647, the largest 32-bit int, and
// must throw instead of wrapping. Leniency about text does not lift this, as
// spacialRelationsInputs also rejects 1e12.
TEST(EvaluationSessionJson, ValuesOfTheWrongKindOrSizeFailTheRead) {
    for (const char* text : {
             R"({"formPerceptionInputs":["1"]})",
             R"({"grade":"4"})",
             R"({"grade":3000000000})",
             R"({"oneMinuteReadingScore":1e300})",
             R"({"sequenceInputs":[1e12]})",
             R"({"spacialRelationsInputs":[1e12]})",
             R"({"gradedReadingSpeed":"100"})",
             R"({"auditoryInputs":{"0":1}})",
             R"({"sections":[]})",
             R"({"sections":{"reading":{"inputs":["a"]}}})",
             R"({"sections":{"reading":{"total":"1"}}})",
             R"({"infoExtras":"x"})",
             R"({"report":{"fixation":"1"}})",
             R"({"report":{"calculationVersion":true}})",
         })
        EXPECT_THROW(read(text), EvaluationFormatException) << text;
}

TEST(EvaluationSessionCopy, ClearableFieldsClearOnlyWhenGivenAbsent) {
    const EvaluationSession s = test::fullSession();
    // Fields left out of the braces keep their values, including the clearable band and report.
    const EvaluationSession kept = s.copyWith({.studentName = QStringLiteral("New")});
    EXPECT_EQ(kept.formPerceptionBand(), 2);
    EXPECT_EQ(kept.report(), s.report());
    EXPECT_EQ(kept.studentName(), u"New");

    // An explicit nullopt differs from leaving a clearable field out. For eyeMovementNote, a plain
    // field, nullopt means the same as not given.
    const EvaluationSession cleared = s.copyWith({
        .corvantaStudentSlug = std::nullopt,
        .formPerceptionBand = std::nullopt,
        .crossDominance = std::nullopt,
        .eyeMovementNote = std::nullopt,
        .report = std::nullopt,
    });
    EXPECT_EQ(cleared.corvantaStudentSlug(), std::nullopt);
    EXPECT_EQ(cleared.formPerceptionBand(), std::nullopt);
    EXPECT_EQ(cleared.crossDominance(), std::nullopt);
    EXPECT_FALSE(cleared.report());
    EXPECT_EQ(cleared.eyeMovementNote(), u"jerky") << "a plain field keeps its value";
    EXPECT_EQ(cleared.formPerceptionTotal(), 12);
    EXPECT_EQ(cleared.id(), s.id());
    EXPECT_EQ(cleared.studentId(), s.studentId());
    EXPECT_EQ(cleared.grade(), s.grade());

    // The session holds its own copies: changing the caller's list afterwards changes nothing.
    QList<int> inputs{1, 2};
    const EvaluationSession copied = s.copyWith({.sequenceInputs = inputs});
    // QList shares its data until a write; this write detaches the caller's list and leaves the
    // session's copy at 1, 2.
    inputs[0] = 9;
    EXPECT_EQ(copied.sequenceInputs(), (QList<int>{1, 2}));

    const EvaluationSectionData section(T::reading, {1.0}, 1.0, false);
    EXPECT_EQ(section.copyWith(true), EvaluationSectionData(T::reading, {1.0}, 1.0, true));
    // An empty list and 0.0 are values to store, not signs to keep the old ones; leaving the
    // arguments out does that, as in the check above.
    EXPECT_EQ(section.copyWith(false, QList<double>{}, 0.0),
              EvaluationSectionData(T::reading, {}, 0.0, false));
}

TEST(EvaluationRecords, SmallRecordsAndTheirJson) {
    const ReadingEvaluationResult none = ReadingEvaluationResult::fromJson(Json::object());
    // A missing level reads as 1, not 0.
    EXPECT_EQ(none, (ReadingEvaluationResult{0.0, 0.0, 1}));
    const ReadingEvaluationResult r{95.5, 80.0, 4};
    EXPECT_EQ(r.toJson().dump(),
              R"({"speedWpm":95.5,"comprehensionPercentage":80.0,"levelUsed":4})");
    EXPECT_EQ(ReadingEvaluationResult::fromJson(r.toJson()), r);

    EvaluationReport empty;
    empty.calculationVersion = 1;
    // Absent numbers are left out of the JSON, while the four band texts are written even when
    // empty.
    EXPECT_EQ(
        empty.toJson().dump(),
        R"({"calculationVersion":1,"formPerceptionBand":"","sequenceBand":"","spacialRelationsBand":"","auditoryBand":""})");
    const EvaluationReport fromEmpty = EvaluationReport::fromJson(Json::object());
    EXPECT_EQ(fromEmpty, EvaluationReport{});
    EXPECT_EQ(fromEmpty.calculationVersion, 0);
    // A band given as a number is turned into text, whereas a number field such as fixation does
    // not accept text.
    EXPECT_EQ(EvaluationReport::fromJson(Json::parse(R"({"fixation":129,"sequenceBand":3})"))
                  .sequenceBand,
              u"3");

    // The "confirmed" flag is added on writing; the record is given just three values here.
    EXPECT_EQ((EvaluationReplacement{"ev-1", QString(64, u'a'), "c-1"}).toJson().dump(),
              R"({"evaluationSlug":"ev-1","expectedFingerprint":")" + std::string(64, 'a') +
                  R"(","confirmationId":"c-1","confirmed":true})");

    const EvaluationSessionArgs a{"s1", 3}, b{"s1", 3}, c{"s1", 4};
    EXPECT_EQ(a, b);
    // Equal values must hash alike in both schemes, or lookups in QHash and in the standard
    // unordered containers would miss.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<EvaluationSessionArgs>{}(a), std::hash<EvaluationSessionArgs>{}(b));
    EXPECT_NE(a, c);
    // Unequal hashes are not promised in general; this pair shows that the second value takes part
    // in the hash.
    EXPECT_NE(qHash(a), qHash(c));
}

TEST(EvaluationTypes, NamesKeysAndLanguages) {
    EXPECT_EQ(toString(EvaluationPath::basicSkills), u"EvaluationPath.basicSkills");
    EXPECT_EQ(toString(EvaluationSectionType::spacialRelations),
              u"EvaluationSectionType.spacialRelations");
    EXPECT_EQ(toString(AppLanguage::af), u"AppLanguage.af");
    EXPECT_EQ(toString(EvaluationDomain::auditory), u"EvaluationDomain.auditory");
    EXPECT_EQ(toString(EvaluationSaveStatus::saved), u"EvaluationSaveStatus.saved");
    for (T type : kEvaluationSectionTypes) {
        // Since unknown keys fall back to formPerception, a type whose name was not recognised
        // would come back as formPerception and fail here, unless it is formPerception itself.
        EXPECT_EQ(evaluationSectionTypeFromKey(nameOf(type)), type);
        EXPECT_EQ(evaluationSectionDefinition(type).type, type);
    }
    EXPECT_EQ(evaluationSectionTypeFromKey("Reading"), T::formPerception) << "case-sensitive";
    EXPECT_EQ(AppLanguageX::fromRaw(std::nullopt), AppLanguage::en);
    // Afrikaans is recognised inside longer text, not just at its start.
    EXPECT_EQ(AppLanguageX::fromRaw(QStringLiteral("in Afrikaans")), AppLanguage::af);
    EXPECT_EQ(evaluationSectionDefinition(T::formPerception).title(AppLanguage::af),
              u"Vormwaarneming");
}
