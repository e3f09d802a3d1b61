/*
 * Checks the rules that turn students, remote evaluations, local sessions and saved records into
 * report sources and report choices. Small builders make an evaluation or a record with just the
 * fields a case needs, and table-driven loops pass them to the functions under test. Sources carry
 * a key, "remote:" plus a slug or "local:" plus a session id; the merge tests and the saved-report
 * tests use it to tie a result back to what it was made from. No server or widget takes part. The
 * one piece of process-wide state touched is the TZ variable, which a scope object changes and
 * puts back.
 */
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/report_cards/report_sources.h"
#include "tests/support/printers.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <time.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using evaluation::EvaluationSession;
using evaluation::StudentEvaluation;

namespace {

// The grade defaults to 4, so a case about a missing grade has to pass std::nullopt itself. The
// name is derived from the slug: "a" gives "Assessment a", which the tests compare. unassessed
// lists keys of fields whose stored number is not a measured score.
StudentEvaluation remoteEvaluation(const QString& slug, Json fields, std::optional<int> grade = 4,
                                   QStringList unassessed = {}) {
    StudentEvaluation e;
    e.evaluationSlug = slug;
    e.name = QStringLiteral("Assessment ") + slug;
    e.fields = std::move(fields);
    e.grade = grade;
    e.unassessedFields = std::move(unassessed);
    return e;
}

// The slug equals the studentSlug that record() writes; this is what makes those records belong to
// this student.
const ReportStudent kThandi(QStringLiteral("thandi"), QStringLiteral("Thandi"));

// Source, term and year stay unset unless a case names them, so each case states only what its
// rule looks at.
ReportCardRecord record(const QString& id, const QString& type, const QString& updated,
                        std::optional<QString> evaluationSlug = std::nullopt,
                        std::optional<QString> term = std::nullopt,
                        std::optional<qint64> year = std::nullopt) {
    ReportCardRecord r;
    r.id = id;
    r.studentSlug = QStringLiteral("thandi");
    r.reportType = type;
    // An empty text gives an invalid QDateTime, but the optional still holds a value. A case that
    // needs no update time at all has to call reset() on the field.
    r.updatedAt = QDateTime::fromString(updated, Qt::ISODate);
    r.sourceEvaluationSlug = std::move(evaluationSlug);
    r.term = std::move(term);
    r.year = year;
    return r;
}

// Keeps the list order, so comparing the ids checks the sorting as well as which records were
// kept.
QStringList idsOf(const QList<ReportCardRecord>& records) {
    QStringList ids;
    for (const auto& r : records)
        ids << r.id;
    return ids;
}

// Sets TZ for one test and restores it after.
class ZoneScope {
public:
    // Both members are read before the body overwrites TZ. had_ is needed besides old_ because
    // qgetenv returns an empty array for an unset variable as well as for an empty one.
    explicit ZoneScope(const char* zone)
        : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; without it, conversions could go on using the earlier
        // zone.
        tzset();
    }
    // Runs even when an ASSERT leaves the test early, so the changed zone does not reach the tests
    // that follow.
    ~ZoneScope() {
        // A variable that was unset must be removed, not set to empty: glibc reads an empty TZ as
        // UTC, while an unset one means the system's own zone.
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

} // namespace

// Rows are loose maps in which keys can be absent or null. The slug falls back to the student
// number and then to empty text, the name to "Student", and the alias set gathers the slug, the
// number and the two outside slugs as text.
TEST(ReportStudent, FromRowTakesSlugAliasesAndLevel) {
    struct Case {
        const char* name;
        QVariantMap row;
        QString slug;
        QString studentName;
        QSet<QString> aliases;
        // The level is read out of a label: "Level 7" gives 7, and a row without online_level
        // leaves it empty.
        std::optional<int> level;
        std::optional<QString> grade;
    };
    // The number 1234.0 has to become "1234"; a text such as "1234.0" would match no record filed
    // under the number. With nothing but an external slug, the student's slug is empty and the
    // empty text is itself in the alias set.
    const Case cases[] = {
        {"every alias",
         {{"slug", "thandi"},
          {"name", "Thandi D"},
          {"studentNumber", 1234},
          {"externalSlug", "ext-1"},
          {"corvantaStudentSlug", "c-9"},
          {"grade", 4},
          {"online_level", "Level 7"}},
         "thandi",
         "Thandi D",
         {"thandi", "1234", "ext-1", "c-9"},
         7,
         QStringLiteral("4")},
        {"number only", {{"studentNumber", 1234}}, "1234", "Student", {"1234"}, {}, {}},
        {"a whole real number", {{"studentNumber", 1234.0}}, "1234", "Student", {"1234"}, {}, {}},
        {"no slug", {{"externalSlug", "ext-2"}}, "", "Student", {"", "ext-2"}, {}, {}},
        {"null values",
         {{"slug", QVariant()}, {"studentNumber", "77"}},
         "77",
         "Student",
         {"77"},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportStudent s = ReportStudent::fromRow(c.row);
        EXPECT_EQ(s.slug(), c.slug);
        EXPECT_EQ(s.name(), c.studentName);
        EXPECT_EQ(s.aliases(), c.aliases);
        EXPECT_EQ(s.currentLevel(), c.level);
        EXPECT_EQ(s.grade(), c.grade);
    }
}

// One match is enough: a record belongs to the student when its studentSlug or its studentId is
// among the aliases. The same record is changed step by step, so each check differs from the one
// before by a single field.
TEST(ReportStudent, OwnsRecordsFiledUnderAnyAlias) {
    const ReportStudent s = ReportStudent::fromRow({{"slug", "thandi"}, {"studentNumber", 1234}});
    ReportCardRecord r;
    r.studentSlug = QStringLiteral("1234");
    EXPECT_TRUE(s.owns(r));
    // The slug now names someone else, so ownership rests on studentId alone.
    r.studentSlug = QStringLiteral("someone");
    r.studentId = QStringLiteral("thandi");
    EXPECT_TRUE(s.owns(r));
    // Neither field matches any longer, so the record is not this student's.
    r.studentId = QStringLiteral("other");
    EXPECT_FALSE(s.owns(r));
}

// Converts one remote evaluation per case. A session is made only when there is a grade, from the
// evaluation or from the fallback, and a supported language; otherwise the source itself is still
// returned, with its key and name but no session.
TEST(ReportSource, FromCorvantaReadsNumbersGradeAndLanguage) {
    struct Case {
        const char* name;
        StudentEvaluation evaluation;
        std::optional<int> fallbackGrade;
        // When false, the loop checks the problem texts and leaves the case early, so the speed
        // and grade given beside it are not compared.
        bool hasSession;
        std::optional<double> speed;
        std::optional<int> grade;
    };
    const Json english = {{"language", "english"}};
    // Works on a copy of the English base object, so the speed of one case does not carry over
    // into the next.
    const auto withSpeed = [&](Json value) {
        Json f = english;
        f["speed_reading"] = std::move(value);
        return f;
    };
    // The numbers 42.0 and "42" both give a speed of 42, while 42.5, -3 and "fast" give none and
    // still leave the session in place. A key listed as unassessed cancels its value, so the
    // stored 0 does not turn into a score of zero. The fallback grade 3 is used where the
    // evaluation has no grade of its own.
    const Case cases[] = {
        {"42.0 is whole", remoteEvaluation("a", withSpeed(42.0)), {}, true, 42.0, 4},
        {"42 as text", remoteEvaluation("a", withSpeed("42")), {}, true, 42.0, 4},
        {"42.5 is not", remoteEvaluation("a", withSpeed(42.5)), {}, true, {}, 4},
        {"negative", remoteEvaluation("a", withSpeed(-3)), {}, true, {}, 4},
        {"letters", remoteEvaluation("a", withSpeed("fast")), {}, true, {}, 4},
        {"unassessed",
         remoteEvaluation("a", withSpeed(0), 4, {QStringLiteral("speed_reading")}),
         {},
         true,
         {},
         4},
        {"grade from the list", remoteEvaluation("a", withSpeed(50), std::nullopt), 3, true, 50.0,
         3},
        {"no grade anywhere",
         remoteEvaluation("a", withSpeed(50), std::nullopt),
         {},
         false,
         {},
         {}},
        {"zulu", remoteEvaluation("a", {{"language", "zulu"}}), {}, false, {}, {}},
        {"no language", remoteEvaluation("a", Json::object()), {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument, "back-1", differs from the student's own slug "thandi", so the
        // checks on the session show if the two are ever mixed up.
        const ReportSource s = ReportSource::fromCorvanta(
            c.evaluation, kThandi, QStringLiteral("back-1"), c.fallbackGrade);
        EXPECT_TRUE(s.synced);
        EXPECT_EQ(s.key(), "remote:a");
        EXPECT_EQ(s.evaluationName, "Assessment a");
        // Has to be an ASSERT: the checks after the branch dereference the session, which must not
        // happen when it is empty.
        ASSERT_EQ(s.session.has_value(), c.hasSession);
        if (!c.hasSession) {
            // An Evaluation Report can still be made from it; the others cannot.
            EXPECT_EQ(generationProblem(ManagedReportType::evaluation, s), std::nullopt);
            EXPECT_EQ(generationProblem(ManagedReportType::reading, s),
                      "This evaluation needs a recorded grade and language before generating a "
                      "Tessaly report.");
            continue;
        }
        EXPECT_EQ(s.session->gradedReadingSpeed(), c.speed);
        EXPECT_EQ(s.session->grade(), c.grade);
        EXPECT_EQ(s.session->corvantaStudentSlug(), "back-1");
        EXPECT_EQ(s.session->remoteEvaluationSlug(), "a");
        EXPECT_EQ(s.session->studentId(), "thandi");
    }
}

// The evaluation stores 0 for two fields that it also lists as unassessed. The expected notes say
// in words that these zeros are no measured scores, then add the text fields as lines of key and
// value, with underscores turned into spaces: eye_hand_ear becomes "eye hand ear: R/L/R".
TEST(ReportSource, FromCorvantaWritesTheNotesAndBasicSkillsPath) {
    const StudentEvaluation e =
        remoteEvaluation("b",
                         {{"language", "afrikaans"},
                          {"speed_reading", 0},
                          {"comprehension", 0},
                          {"form_perception", 12},
                          {"eye_hand_ear", "R/L/R"},
                          {"wilkins_test", "No"},
                          {"eye_muscle_movement", "Jerky"},
                          {"spelling_grade", "3"}},
                         2, {QStringLiteral("speed_reading"), QStringLiteral("comprehension")});
    const ReportSource s = ReportSource::fromCorvanta(e, kThandi, QStringLiteral("thandi"), {});
    ASSERT_TRUE(s.session);
    EXPECT_EQ(s.session->language(), evaluation::AppLanguage::af);
    EXPECT_EQ(s.session->path(), evaluation::EvaluationPath::basicSkills);
    // The field holds 0 but is listed as unassessed, so there is no score at all rather than a
    // score of zero.
    EXPECT_EQ(s.session->comprehensionScore(), std::nullopt);
    EXPECT_EQ(s.session->formPerceptionTotal(), 12);
    // This value is expected in two places: as its own note here and as the last line of the
    // feedback below.
    EXPECT_EQ(s.session->eyeMovementNote(), "Jerky");
    EXPECT_EQ(s.session->spellingGrade(), "3");
    EXPECT_EQ(s.session->infoFeedback(),
              "Tessaly Basic Skills: graded reading speed was not tested. Corvanta compatibility "
              "default: 0 (not a measured score).\n"
              "Tessaly Basic Skills: comprehension was not tested. Corvanta compatibility default: "
              "0 (not a measured score).\n"
              "eye hand ear: R/L/R\n"
              "wilkins test: No\n"
              "eye muscle movement: Jerky");
    // Skills tests need all four totals.
    EXPECT_EQ(generationProblem(ManagedReportType::skills, s),
              "Complete the four reading-skills scores in the evaluation first. Missing scores "
              "will not be filled with zero.");
}

// Johannesburg is two hours ahead of UTC all year, so 07:05:00.640 UTC is shown as 09:05:00, with
// the milliseconds dropped. The key, in contrast, holds only the session id and does not depend on
// the time.
TEST(ReportSource, LocalSourceIsNamedByLocalTime) {
    // Must be in force before localSource turns the time into text; otherwise the result would
    // depend on the machine running the test.
    ZoneScope zone("Africa/Johannesburg");
    const auto at = QDateTime(QDate(2025, 3, 14), QTime(7, 5, 0, 640), Qt::UTC);
    EvaluationSession named = EvaluationSession::initial(
        "s-1", "thandi", 4, evaluation::AppLanguage::en, QStringLiteral("Thandi"));
    // Fixes the time of the session, so the whole name can be compared.
    named = named.copyWith({.lastUpdated = at});
    EXPECT_EQ(localSource(named).evaluationName, "Thandi · 2025-03-14 09:05:00");
    EXPECT_EQ(localSource(named).key(), "local:s-1");
    EXPECT_FALSE(localSource(named).synced);
    // No student name is passed here, so the label has to fall back to the general words "Saved
    // Tessaly assessment".
    EvaluationSession unnamed = EvaluationSession::initial("s-2", "thandi", 4);
    unnamed = unnamed.copyWith({.lastUpdated = at});
    EXPECT_EQ(localSource(unnamed).evaluationName,
              "Saved Tessaly assessment · 2025-03-14 09:05:00");
}

// A local session joins a remote source when its remoteEvaluationSlug is the slug of that source.
// Six sources go in and three come out: the two remote ones, then the one local session that
// points to no remote evaluation.
TEST(MergeReportSources, JoinsTheNewestLocalSessionOfEachRemoteOne) {
    const ReportSource remote = ReportSource::fromCorvanta(
        remoteEvaluation("ev-1", {{"language", "english"}, {"speed_reading", 0}}, 4,
                         {QStringLiteral("speed_reading")}),
        kThandi, QStringLiteral("thandi"), {});
    // A language without support gives a source that has no session, so there is nothing a local
    // session could be joined to.
    const ReportSource unjoinable = ReportSource::fromCorvanta(
        remoteEvaluation("ev-2", {{"language", "zulu"}}), kThandi, QStringLiteral("thandi"), {});
    // The four local sources share the grade and the aim_level extra; they differ only in id,
    // remote slug, speed and feedback.
    const auto local = [](const QString& id, std::optional<QString> remoteSlug,
                          std::optional<int> speed, const QString& feedback) {
        EvaluationSession s = EvaluationSession::initial(id, "thandi", 4);
        s = s.copyWith({.remoteEvaluationSlug = remoteSlug,
                        .infoCurrentReadingSpeed = speed,
                        .infoFeedback = feedback,
                        .infoExtras = evaluation::TextMap{{"aim_level", "9"}}});
        return localSource(s);
    };
    const ReportSource newest = local("l-1", QStringLiteral("ev-1"), std::nullopt, "Local notes");
    // Points to the same evaluation as l-1 but comes after it in the list, so neither its speed of
    // 140 nor its notes may show up in the merged result.
    const ReportSource older = local("l-2", QStringLiteral("ev-1"), 140, "Old notes");
    const ReportSource ofTheOther = local("l-3", QStringLiteral("ev-2"), 90, "");
    const ReportSource alone = local("l-4", std::nullopt, 80, "");

    const QList<ReportSource> merged =
        mergeReportSources({remote, unjoinable}, {newest, older, ofTheOther, alone});
    ASSERT_EQ(merged.size(), 3);
    EXPECT_EQ(merged[0].key(), "remote:ev-1");
    EXPECT_TRUE(merged[0].synced);
    ASSERT_TRUE(merged[0].session);
    // Only the first local one: its absent speed clears nothing set remotely, its notes win.
    EXPECT_EQ(merged[0].session->infoCurrentReadingSpeed(), std::nullopt);
    // The expected text comes from running the local notes through basicSkillsFeedback with the
    // remote session, so the check follows the wording of that function instead of repeating it.
    EXPECT_EQ(merged[0].session->infoFeedback(),
              evaluation::basicSkillsFeedback(*remote.session, QStringLiteral("Local notes")));
    EXPECT_EQ(merged[0].session->infoExtras().value("aim_level"), "9");
    // A remote source without a session is kept as it is, and its local one is not offered.
    EXPECT_EQ(merged[1].key(), "remote:ev-2");
    EXPECT_FALSE(merged[1].session);
    EXPECT_EQ(merged[2].key(), "local:l-4");
}

// Checks both directions of the review form: reportFields turns a session into texts, and
// applyReportFields puts edited texts back into a session.
TEST(ReviewFields, ReportFieldsAndApplyReportFields) {
    // Builds the common session, in which only the comprehension varies. infoNoClasses is empty
    // while the extras hold "classes", and position_1 exists only as an extra, so the checks can
    // show extras both replacing and adding to the fields.
    const auto with = [](std::optional<double> comprehension) {
        return EvaluationSession::initial("s", "thandi", 4)
            .copyWith({.readingLevelUsed = 6,
                       .infoCurrentReadingSpeed = 110,
                       .infoCurrentComprehension = comprehension,
                       .infoNoClasses = std::nullopt,
                       .infoFeedback = QStringLiteral("Keeps trying"),
                       .infoExtras = evaluation::TextMap{{"position_1", "2"}, {"classes", "11"}}});
    };
    struct Case {
        std::optional<double> comprehension;
        QString text;
    };
    // The score is rounded to a whole number with halves going away from zero: 72.5 gives "73",
    // 72.4 gives "72" and -72.5 gives "-73". A missing score gives empty text, not "0".
    for (const Case& c : {Case{72.5, "73"}, Case{72.4, "72"}, Case{-72.5, "-73"}, Case{{}, ""}}) {
        const ReviewFields f = reportFields(with(c.comprehension));
        EXPECT_EQ(f.value("current_comprehension"), c.text);
        EXPECT_EQ(f.value("current_wpm"), "110");
        EXPECT_EQ(f.value("test_level"), "6"); // the level used in the test
        // The current level stays apart from the level used in the test: it is empty here although
        // test_level is 6.
        EXPECT_EQ(f.value("current_level"), "");
        EXPECT_EQ(f.value("classes"), "11"); // an extra with the key replaces it
        EXPECT_EQ(f.value("position_1"), "2");
        EXPECT_EQ(f.value("feedback"), "Keeps trying");
    }

    struct Apply {
        const char* name;
        ReviewFields fields;
        std::optional<int> speed;
        std::optional<double> comprehension;
        QString feedback;
    };
    // Empty text is not a request to clear, so the speed stays 110. The text "85.5" cannot become
    // a whole speed and is passed over, yet the comprehension "81" from the same edit is taken:
    // one unusable field does not hold back the others.
    const Apply applies[] = {
        {"empty keeps", {{"current_wpm", ""}}, 110, 70.0, "Keeps trying"},
        {"120 sets", {{"current_wpm", "120"}, {"feedback", "New"}}, 120, 70.0, "New"},
        {"85.5 is no whole number",
         {{"current_wpm", "85.5"}, {"current_comprehension", "81"}},
         110,
         81.0,
         "Keeps trying"},
    };
    for (const Apply& a : applies) {
        SCOPED_TRACE(a.name);
        // Each case starts from a fresh session with speed 110 and comprehension 70, so no case
        // builds on the one before.
        const EvaluationSession s = applyReportFields(with(70.0), a.fields);
        EXPECT_EQ(s.infoCurrentReadingSpeed(), a.speed);
        EXPECT_EQ(s.infoCurrentComprehension(), a.comprehension);
        EXPECT_EQ(s.infoFeedback(), a.feedback);
        // The extras keep each edited text exactly as typed, including "85.5", which changed no
        // number in the session.
        for (auto it = a.fields.begin(); it != a.fields.end(); ++it)
            EXPECT_EQ(s.infoExtras().value(it.key()), it.value());
        // An extra that the edit does not mention has to survive it.
        EXPECT_EQ(s.infoExtras().value("position_1"), "2");
    }
}

// The problems have a fixed order: no source at all, then a source of the wrong kind for an
// Evaluation Report, then a missing session, and last the four scores for a skills test. An empty
// result means the report can be generated.
TEST(GenerationProblem, NamesWhatIsMissingInOrder) {
    // A fresh local session is enough for a reading report, but it holds no skills scores and is
    // no Corvanta evaluation, so it serves three cases with three different outcomes.
    const ReportSource local = localSource(EvaluationSession::initial("s", "thandi", 4));
    const ReportSource noSession =
        ReportSource::fromCorvanta(remoteEvaluation("e", {{"language", "zulu"}}), kThandi, "", {});
    // The only source here with all four totals, which is what the skills check asks for.
    const ReportSource complete =
        ReportSource::fromCorvanta(remoteEvaluation("e", {{"language", "english"},
                                                          {"form_perception", 1},
                                                          {"sequence", 2},
                                                          {"auditory", 3},
                                                          {"spacial_relations", 4}}),
                                   kThandi, "", {});
    struct Case {
        ManagedReportType type;
        std::optional<ReportSource> source;
        std::optional<QString> problem;
    };
    const QString grade = QStringLiteral(
        "This evaluation needs a recorded grade and language before generating a Tessaly report.");
    const QString scores = QStringLiteral("Complete the four reading-skills scores in the "
                                          "evaluation first. Missing scores will not be filled "
                                          "with zero.");
    const Case cases[] = {
        {ManagedReportType::reading, std::nullopt, QStringLiteral("Choose an evaluation first.")},
        {ManagedReportType::evaluation, local, QStringLiteral("Choose a Corvanta evaluation.")},
        {ManagedReportType::evaluation, noSession, std::nullopt},
        {ManagedReportType::reading, noSession, grade},
        {ManagedReportType::skills, noSession, grade},
        {ManagedReportType::reading, local, std::nullopt},
        {ManagedReportType::skills, local, scores},
        {ManagedReportType::skills, complete, std::nullopt},
    };
    // The cases have no names, so the wire value of the type is printed to tell which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(generationProblem(c.type, c.source), c.problem)
            << wireValue(c.type).toStdString();
}

// Reading a wire value ignores case and outer spaces, so " Reading-Report " is accepted, but it
// needs the whole word: "report" alone gives nothing. The wire values are also the texts that
// saved records carry in reportType, so the two must stay in step.
TEST(ReportTypes, WireValuesAndLabels) {
    EXPECT_EQ(wireValue(ManagedReportType::skills), "reading-skills-test");
    EXPECT_EQ(label(ManagedReportType::evaluation), "Evaluation Report");
    EXPECT_EQ(reportTypeFromWire(" Reading-Report "), ManagedReportType::reading);
    EXPECT_EQ(reportTypeFromWire("report"), std::nullopt);
    EXPECT_EQ(reportSourceValue(ManagedReportType::evaluation), "corvanta_generate");
    EXPECT_EQ(reportSourceValue(ManagedReportType::skills), "tessaly_generate");
}

// The archived record and the other learner's record are newer than any of the reading reports
// that count, and the skills record is newer than y2025-new. Each would win on date alone, so the
// status, learner and type rules are all needed to get the expected answers.
TEST(SavedReportRules, LatestAndSavedByTermYearAndSource) {
    const QString reading = QStringLiteral("reading-report");
    ReportCardRecord archived = record("arch", reading, "2025-09-01T00:00:00Z", "ev-1", "2", 2025);
    archived.status = QStringLiteral("archived");
    ReportCardRecord otherLearner =
        record("other", reading, "2025-09-02T00:00:00Z", "ev-1", "2", 2025);
    otherLearner.studentSlug = QStringLiteral("pieter");
    // Has no evaluation slug, so its key comes from the session id set on the next line:
    // "local:s-9".
    ReportCardRecord local = record("local", reading, "2025-01-01T00:00:00Z", {}, "2", 2025);
    local.sourceSessionId = QStringLiteral("s-9");
    // With the update time removed, the creation time of 1 February 2025 decides its place: after
    // y2024, updated on 1 March, and before local, updated on 1 January.
    ReportCardRecord created = record("created", reading, "", "ev-3", {}, {});
    created.updatedAt.reset();
    created.createdAt = QDateTime::fromString("2025-02-01T00:00:00Z", Qt::ISODate);
    const QList<ReportCardRecord> records{
        record("y2024", reading, "2025-03-01T00:00:00Z", "ev-1", "2", 2024),
        record("y2025-old", reading, "2025-04-01T00:00:00Z", "ev-1", "2", 2025),
        record("y2025-new", reading, "2025-05-01T00:00:00Z", "ev-1", "2", 2025),
        record("ev2", reading, "2025-04-15T00:00:00Z", "ev-2", "2", 2025),
        record("skills", "reading-skills-test", "2025-06-01T00:00:00Z", "ev-1", "2", 2025),
        archived,
        otherLearner,
        local,
        created,
    };
    const auto r = ManagedReportType::reading;
    // Without a filter the newest remaining report wins, here the one updated on 1 May 2025.
    EXPECT_EQ(latestReport(kThandi, r, records)->id, "y2025-new");
    EXPECT_EQ(latestReport(kThandi, r, records, {.sourceKey = QStringLiteral("remote:ev-2")})->id,
              "ev2");
    EXPECT_EQ(latestReport(kThandi, r, records, {.sourceKey = QStringLiteral("local:s-9")})->id,
              "local");
    EXPECT_EQ(latestReport(kThandi, r, records, {.term = QStringLiteral("2"), .year = 2024})->id,
              "y2024");
    // No report is filed under term 3, so the answer is empty; the search does not fall back to
    // another term.
    EXPECT_EQ(latestReport(kThandi, r, records, {.term = QStringLiteral("3")}), std::nullopt);
    EXPECT_EQ(latestReport(kThandi, ManagedReportType::evaluation, records), std::nullopt);

    // One per source, term and year: years 2024 and 2025 both stay, the older 2025 goes.
    EXPECT_EQ(idsOf(savedReports(kThandi, r, records)),
              (QStringList{"y2025-new", "ev2", "y2024", "created", "local"}));
    // The filter drops y2024 because of its year, and also created, which has neither a term nor a
    // year to match.
    EXPECT_EQ(idsOf(savedReports(kThandi, r, records, QStringLiteral("2"), 2025)),
              (QStringList{"y2025-new", "ev2", "local"}));
    EXPECT_EQ(reportSourceKey(created), "remote:ev-3");
    // A record that names neither an evaluation nor a session has no source key.
    EXPECT_EQ(reportSourceKey(record("none", reading, "")), std::nullopt);
}

// A report marked with selected_evaluation goes before unmarked ones, and among marked ones the
// newest wins. Without a mark, a report is chosen only when the reports agree on a single
// evaluation; a and b name two, so nothing is chosen.
TEST(SavedReportRules, SelectedEvaluationReport) {
    const QString type = QStringLiteral("evaluation-report");
    // Sets the two review fields of a chosen evaluation: the slug decides the selection, and the
    // name is what the label shows.
    const auto marked = [&](const QString& id, const QString& slug, const QString& updated) {
        ReportCardRecord r = record(id, type, updated, slug);
        r.reviewFields = {{"selected_evaluation", slug}, {"evaluation_name", "Name " + id}};
        return r;
    };
    const ReportCardRecord a = record("a", type, "2025-01-01T00:00:00Z", "ev-1");
    const ReportCardRecord b = record("b", type, "2025-02-01T00:00:00Z", "ev-2");
    const ReportCardRecord c = record("c", type, "2025-03-01T00:00:00Z", "ev-1");
    struct Case {
        const char* name;
        QList<ReportCardRecord> records;
        std::optional<QString> id;
    };
    // In {a, c} the second is newer, yet a is expected, because the unmarked choice follows the
    // list and not the date. In the third case b, from 1 February, is newer than both marked
    // reports and still loses to m2 from 9 January. On equal dates the earlier one in the list is
    // kept.
    const Case cases[] = {
        {"unmarked, different evaluations", {a, b}, std::nullopt},
        {"unmarked, one evaluation: first in list", {a, c}, QStringLiteral("a")},
        {"the newest marked one",
         {a, marked("m1", "ev-1", "2025-01-05T00:00:00Z"),
          marked("m2", "ev-2", "2025-01-09T00:00:00Z"), b},
         QStringLiteral("m2")},
        {"equally new marked: the earlier",
         {marked("m1", "ev-1", "2025-01-05T00:00:00Z"),
          marked("m2", "ev-2", "2025-01-05T00:00:00Z")},
         QStringLiteral("m1")},
        {"none", {}, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto found = selectedEvaluationReport(kThandi, k.records);
        // Reduces the result to an optional id, so that no choice and a wrong choice are told
        // apart by one comparison.
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, k.id);
    }
    // The stored evaluation name is used when there is one; otherwise a general phrase takes its
    // place, in Afrikaans when the second argument is true.
    EXPECT_EQ(selectedEvaluationLabel(marked("m", "ev-1", "")), "Name m");
    EXPECT_EQ(selectedEvaluationLabel(a), "Selected Corvanta evaluation");
    EXPECT_EQ(selectedEvaluationLabel(a, true), "Gekose Corvanta-evaluering");
}
