/*
 * Builds reading report PDFs and reads them back through PdfOnDisk, comparing page text, fonts and
 * structure with what went in. Inputs come from readingEvaluation(), lessonsOf() and inputsFor();
 * service() adds a bundle folder and a clock fixed at kReportDay, so dates and ages in the output
 * don't depend on the day of the run. The charts take the last page, which is why several tests
 * split the text into the pages before it and that one. The last two tests need no PDF and check
 * the helpers for headings, file names, initials and ages.
 */
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "tests/report_cards/report_pdf_tools.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using evaluation::EvaluationSession;
using evaluation::TextMap;
using test::PdfOnDisk;

namespace {

// Exactly ten years after the date of birth in inputsFor(), so the report says Age 10; a day
// earlier it would say 9.
const QDateTime kReportDay(QDate(2025, 3, 7), QTime(10, 0));

EvaluationSession readingEvaluation(const EvaluationSession::Changes& changes = {}) {
    EvaluationSession::Changes base;
    base.gradedReadingSpeed = 100.0;
    base.comprehensionScore = 60.0;
    base.readingLevelUsed = 3;
    base.formPerceptionTotal = 15;
    base.sequenceTotal = 18;
    base.spacialRelationsTotal = 12;
    base.infoCurrentReadingSpeed = 112;
    base.infoCurrentComprehension = 60.0;
    base.infoCurrentLevel = 4;
    base.infoFeedback = QStringLiteral("Thandi reads with growing confidence.");
    base.infoExtras = TextMap{{"aim_reading_speed", "140"},
                              {"aim_comprehension", "80"},
                              {"aim_level", "5"},
                              {"position_1", "3"},
                              {"perception_2", " 4 "}};
    base.lastUpdated = QDateTime(QDate(2025, 2, 10), QTime(9, 30));
    // The changes go on last, so a field set there replaces the base value, and an explicit
    // nullopt clears it rather than leaving it as it was.
    return EvaluationSession::initial(QStringLiteral("eval-1"), QStringLiteral("learner-one"), 4,
                                      evaluation::AppLanguage::en)
        .copyWith(base)
        .copyWith(changes);
}

// Only the list and its count are filled. The latest values stay unset, so current values come
// from the evaluation's typed ones.
ReadingReportProgress lessonsOf(const QList<ReadingReportLesson>& list) {
    ReadingReportProgress p;
    p.lessons = list;
    p.lessonCount = int(list.size());
    return p;
}

ReadingReportInputs inputsFor(EvaluationSession evaluation, ReadingReportProgress progress = {}) {
    ReadingReportInputs in;
    in.centreName = QStringLiteral("Hillcrest");
    in.progress = std::move(progress);
    in.evaluation = std::move(evaluation);
    in.dateOfBirth = QStringLiteral("2015-03-07");
    in.studentId = QStringLiteral("learner-one");
    in.studentName = QStringLiteral("Learner One");
    in.term = QStringLiteral("2");
    in.title = QStringLiteral("Tessaly Reading Report");
    in.year = 2025;
    return in;
}

TessalyReadingReportService service(QString bundle = test::bundleFolder()) {
    return TessalyReadingReportService({std::move(bundle), [] { return kReportDay; }});
}

// A bundle with the real fonts and some of the pictures.
struct Bundle {
    // The folder is deleted with the Bundle, so the Bundle has to live until the report is built.
    // The tests keep it in a named variable for that.
    QTemporaryDir dir;
    explicit Bundle(bool withLogo, bool withDisplayFont = true) {
        const QDir from(test::bundleFolder());
        QStringList files{"assets/fonts/Sen/Sen-Regular.ttf", "assets/fonts/Sen/Sen-Bold.ttf"};
        if (withDisplayFont)
            files << "assets/fonts/Kids.ttf";
        if (withLogo)
            files << "assets/png/logo.png";
        for (const QString& f : files) {
            QDir(dir.path()).mkpath(QFileInfo(f).path());
            QFile::copy(from.filePath(f), QDir(dir.path()).filePath(f));
        }
    }
    QString path() const { return dir.path(); }
};

} // namespace

TEST(ReadingReportPdf, ReadsBackAsBilingualA4WithEmbeddedFontsAndAChartPage) {
    QList<ReadingReportLesson> list;
    for (int i = 1; i <= 6; ++i)
        list.append({i, i == 3 ? std::nullopt : std::optional<int>(90 + i * 4), 50 + i * 5, 3});
    const auto report = test::runTask(service().build(
        inputsFor(readingEvaluation({.auditoryTotal = std::nullopt}), lessonsOf(list))));
    EXPECT_EQ(report.fileName,
              QStringLiteral("learner_one_term_2_2025_tessaly-reading-report.pdf"));
    ASSERT_TRUE(report.bytes.startsWith("%PDF"));

    const PdfOnDisk pdf(report.bytes);
    EXPECT_EQ(pdf.pageSize(), QStringLiteral("595.28 x 841.89"));
    ASSERT_GE(pdf.pages(), 2);
    QString check;
    EXPECT_TRUE(pdf.checksClean(&check)) << check.toStdString();

    // Display, base and bold, each embedded as the subset it is.
    const QStringList fontLines = pdf.fonts().split(QLatin1Char('\n')).mid(2).filter("TrueType");
    ASSERT_EQ(fontLines.size(), 3) << pdf.fonts().toStdString();
    for (const QString& line : fontLines)
        EXPECT_TRUE(line.contains(QRegularExpression("^[A-Z]{6}\\+.*yes\\s+yes\\s+yes")))
            << line.toStdString();

    const int last = pdf.pages();
    const QString report1 = pdf.flatText(1, last - 1);
    // The metric rows read tested, current, progress, aim: 100, 112, 112 - 100 = +12, 140. The
    // skill rows read the tested score and then the four terms, so perception_2, saved with blanks
    // around its 4, appears trimmed in the second term column with dashes around it. Matching a
    // whole row ties each value to its label.
    for (const char* text :
         {"Reading Report for Term 2 2025", "Vessa Dravek Reading Centre/Leessentrum", "Hillcrest",
          "Term 2 • 2025 • 07 Mar 2025", "Basiese Leesvaardighede / Basic Reading Skills",
          "Leesspoed / Reading Speed 100 w.p.m 112 w.p.m +12 w.p.m 140 w.p.m",
          "Begrip / Comprehension 60% 60% 0 pp 80%", "Vlak / Level 3 4 +1 level 5",
          "Ruimtelike Oriëntasie / Position in Space 3 3 -- -- --",
          "Vormwaarneming / Form Perception 3 -- 4 -- --",
          // No auditory total: no point score either.
          "Ouditief / Auditory -- -- -- -- --",
          "4 Uitsonderlike prestasie / Exceptional performance",
          "Aantal Klasse Bygewoon / Number of Classes Attended",
          "At the reading centre, we experience your child as follows:",
          "Thandi reads with growing confidence.", "Student ID learner-one", "Age 10",
          "Language en", "Last Evaluation Update 10 Feb 2025", "Generated 07 Mar 2025",
          "Learning Path Scientific"})
        EXPECT_TRUE(report1.contains(QString::fromUtf8(text))) << text;
    // Six lessons attended, none typed in.
    EXPECT_TRUE(report1.contains(QRegularExpression("Number of Classes Attended\\s+6\\s")));
    EXPECT_FALSE(report1.contains("Progress by Lesson Session"));

    const QString charts = pdf.flatText(last, last);
    for (const char* text :
         {"Vordering per Les / Progress by Lesson Session", "Learner One",
          "6 completed lesson sessions. Each session is counted once, in completion order.",
          "Reading speed (WPM)", "Comprehension (%)", "Reading level", "Completed lesson number",
          "Tested: 100 WPM", "Aim: 140 WPM", "Tested: 60 %", "Aim: 80 %", "Tested: 3 level",
          "Aim: 5 level", "Missing results leave gaps."})
        EXPECT_TRUE(charts.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(charts.count("Lesson result"), 3);
}

TEST(ReadingReportPdf, CurrentValuesFallBackToTestedOnlyWhenAsked) {
    // Without typed values, lessons or extras only the tested values are left, and the aims become
    // dashes.
    const EvaluationSession bare = readingEvaluation({.infoCurrentReadingSpeed = std::nullopt,
                                                      .infoCurrentComprehension = std::nullopt,
                                                      .infoCurrentLevel = std::nullopt,
                                                      .infoExtras = TextMap{}});
    ReadingReportInputs in = inputsFor(bare);
    const QString fallback = PdfOnDisk(service().buildNow(in).bytes).flatText(1, 1);
    EXPECT_TRUE(fallback.contains("Leesspoed / Reading Speed 100 w.p.m 100 w.p.m 0 w.p.m --"))
        << fallback.toStdString();
    EXPECT_TRUE(fallback.contains("Begrip / Comprehension 60% 60% 0 pp --"));
    EXPECT_TRUE(fallback.contains("Vlak / Level 3 3 0 levels --"));

    // With the flag off a missing current value also turns the progress into a dash, since there
    // is nothing to compare.
    in.useTestedWhenCurrentMissing = false;
    const QString strict = PdfOnDisk(service().buildNow(in).bytes).flatText(1, 1);
    EXPECT_TRUE(strict.contains("Leesspoed / Reading Speed 100 w.p.m -- -- --"));
    EXPECT_TRUE(strict.contains("Begrip / Comprehension 60% -- -- --"));

    in.evaluation = readingEvaluation({.infoCurrentReadingSpeed = 97});
    EXPECT_TRUE(PdfOnDisk(service().buildNow(in).bytes).flatText(1, 1).contains("-3 w.p.m"));
}

TEST(ReadingReportPdf, WithoutLessonsTheChartPageSaysSoAndClassesAttendedIsZero) {
    // The default progress holds no lessons. The chart page is still there, with a count of 0 and
    // one sentence in place of the charts, so the last page can be read as in the other tests.
    const auto report = service().buildNow(inputsFor(readingEvaluation()));
    const PdfOnDisk pdf(report.bytes);
    const int last = pdf.pages();
    const QString charts = pdf.flatText(last, last);
    EXPECT_TRUE(charts.contains("0 completed lesson sessions."));
    EXPECT_TRUE(
        charts.contains("Graphs will appear after completed lesson sessions are recorded."));
    EXPECT_FALSE(charts.contains("Reading speed (WPM)"));
    EXPECT_TRUE(pdf.flatText(1, last - 1)
                    .contains(QRegularExpression("Number of Classes Attended\\s+0\\s")));

    // Typed classes win over the lesson count.
    const auto typed = service().buildNow(inputsFor(readingEvaluation({.infoNoClasses = 11})));
    EXPECT_TRUE(PdfOnDisk(typed.bytes)
                    .flatText()
                    .contains(QRegularExpression("Number of Classes Attended\\s+11\\s")));
}

TEST(ReadingReportPdf, LessonsWithoutSpeedsLeaveThatChartEmptyWithItsLegend) {
    // Only the speeds are missing, so the message for an empty chart comes once, while all three
    // charts keep their legend and the tested speed of 100 is still named.
    const auto report = service().buildNow(inputsFor(
        readingEvaluation(), lessonsOf({{1, std::nullopt, 70, 3}, {2, std::nullopt, 75, 4}})));
    const PdfOnDisk pdf(report.bytes);
    const QString charts = pdf.flatText(pdf.pages(), pdf.pages());
    EXPECT_EQ(charts.count("No results recorded for these completed lessons."), 1);
    EXPECT_EQ(charts.count("Lesson result"), 3);
    EXPECT_TRUE(charts.contains("Tested: 100 WPM"));
}

TEST(ReadingReportPdf, GivenLabelsReplaceTheDetailValues) {
    ReadingReportInputs in =
        inputsFor(readingEvaluation({.path = evaluation::EvaluationPath::basicSkills}));
    // A blank grade counts as not given, so the evaluation's own grade is printed as Grade 4. The
    // doubled word in the expected text is the row label followed by the value.
    in.grade = QStringLiteral("  ");
    QString text = PdfOnDisk(service().buildNow(in).bytes).flatText();
    EXPECT_TRUE(text.contains("Learning Path Basic Skills"));
    EXPECT_TRUE(text.contains("Last Evaluation Update 10 Feb 2025"));
    EXPECT_TRUE(text.contains("Grade Grade 4"));

    // sourceLabel takes the place of the path name. missingValueLabel is printed for the last
    // update even though this evaluation has a lastUpdated, so the date of 10 Feb goes.
    in.sourceLabel = QStringLiteral("Corvanta centre evaluation");
    in.missingValueLabel = QStringLiteral("Not recorded by the centre");
    in.grade = QStringLiteral(" Grade 4B ");
    text = PdfOnDisk(service().buildNow(in).bytes).flatText();
    EXPECT_TRUE(text.contains("Learning Path Corvanta centre evaluation"));
    EXPECT_TRUE(text.contains("Last Evaluation Update Not recorded by the centre"));
    EXPECT_TRUE(text.contains("Grade Grade 4B"));
}

TEST(ReadingReportPdf, AMissingLogoStillBuildsAndAMissingFontFails) {
    const Bundle noLogo(false);
    const auto report = service(noLogo.path()).buildNow(inputsFor(readingEvaluation()));
    EXPECT_TRUE(PdfOnDisk(report.bytes).checksClean());

    // This bundle has the logo and differs from a working one only in Kids.ttf, so the font must
    // be the cause of the error. The logo may be missing; this font ends the build with a message
    // that names its path in the bundle.
    const Bundle noFont(true, false);
    try {
        service(noFont.path()).buildNow(inputsFor(readingEvaluation()));
        FAIL() << "built without its display font";
    } catch (const documents::DocumentError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("The font assets/fonts/Kids.ttf could not be loaded."));
    }
}

TEST(ReadingReportPdf, AFeedbackTooLongForItsPageContinuesOnTheNext) {
    QStringList sentences;
    for (int i = 1; i <= 120; ++i)
        sentences << QStringLiteral("Sentence %1 of the centre's long description.").arg(i);
    const auto report = service().buildNow(
        inputsFor(readingEvaluation({.infoFeedback = sentences.join(QLatin1Char(' '))})));
    const PdfOnDisk pdf(report.bytes);
    ASSERT_GE(pdf.pages(), 3);
    const QString all = pdf.flatText(1, pdf.pages() - 1).simplified();
    // Every sentence is there, whole, in order, though the panel spans two pages.
    qsizetype at = 0;
    // Each search starts where the last sentence was found. A missing sentence, or one that comes
    // too early, gives -1 and fails the assertion. The word after the number keeps sentence 1 from
    // matching inside sentence 11.
    for (int i = 1; i <= 120; ++i) {
        const qsizetype found =
            all.indexOf(QStringLiteral("Sentence %1 of the centre's long description.").arg(i), at);
        ASSERT_GE(found, at) << i;
        at = found;
    }
    EXPECT_TRUE(pdf.flatText(2, 2).contains("Sentence 120"));
}

TEST(ReadingReportParts, HeadingsFileNamesAndInitials) {
    // A leading Tessaly is dropped in either case shown, with or without a space after it. A blank
    // title becomes Reading Report, a blank term is left out, and the year follows without a word
    // of its own.
    struct Case {
        QString title;
        std::optional<QString> term;
        std::optional<int> year;
        const char* heading;
    };
    for (const Case& c :
         {Case{"Tessaly Reading Report", "2", 2025, "Reading Report for Term 2 2025"},
          Case{"Tessaly Reading Report", " 2 ", {}, "Reading Report for Term 2"},
          Case{"  ", {}, 2025, "Reading Report 2025"}, Case{"", "   ", {}, "Reading Report"},
          Case{"TESSALYTerm review", {}, {}, "Term review"},
          Case{"Midyear", "3", {}, "Midyear for Term 3"}})
        EXPECT_EQ(TessalyReadingReportService::heading(c.title, c.term, c.year),
                  QString::fromUtf8(c.heading))
            << c.title.toStdString();

    // Letters are lowered and each run of other characters becomes one underscore, with none at
    // the ends: O'Brien--Smith gives o_brien_smith. An empty name becomes student, but a name
    // written wholly in Cyrillic leaves nothing and its part is dropped, with no student in its
    // place.
    struct Name {
        QString name;
        std::optional<QString> term;
        std::optional<int> year;
        const char* file;
    };
    for (const Name& n :
         {Name{"Learner One", "2", 2025, "learner_one_term_2_2025_tessaly-reading-report.pdf"},
          Name{"", {}, {}, "student_tessaly-reading-report.pdf"},
          Name{"", " 3 ", {}, "student_term_3_tessaly-reading-report.pdf"},
          Name{QString::fromUtf8("Лена Ким"), {}, {}, "tessaly-reading-report.pdf"},
          Name{"  O'Brien--Smith  ", {}, 2024, "o_brien_smith_2024_tessaly-reading-report.pdf"}})
        EXPECT_EQ(TessalyReadingReportService::fileName(n.name, n.term, n.year),
                  QString::fromUtf8(n.file))
            << n.name.toStdString();

    EXPECT_EQ(reportInitials(QString()), QStringLiteral("S"));
    EXPECT_EQ(reportInitials(QStringLiteral("   ")), QStringLiteral("S"));
    EXPECT_EQ(reportInitials(QStringLiteral("first middle last")), QStringLiteral("FM"));
    EXPECT_EQ(reportInitials(QStringLiteral(" thandi ")), QStringLiteral("T"));
    // The second word starts with a letter of two UTF-16 code units. Taking just the first unit
    // would leave half a character, so initials go by whole code points.
    EXPECT_EQ(reportInitials(QString::fromUtf8("élan 𝒜da")), QString::fromUtf8("É𝒜"));

    // The text null counts as missing, while 0 is a value and gets its suffix. Text is trimmed
    // before the suffix is added, so the padded 6 doesn't leave a double space.
    EXPECT_EQ(valueOrDash(std::optional<QString>(QStringLiteral(" null "))), QStringLiteral("--"));
    EXPECT_EQ(valueOrDash(std::optional<int>(0), QStringLiteral("%")), QStringLiteral("0%"));
    EXPECT_EQ(stringOrDash(QStringLiteral(" 6 "), QStringLiteral(" w.p.m")),
              QStringLiteral("6 w.p.m"));
    EXPECT_EQ(stringOrDash(QString()), QStringLiteral("--"));
    EXPECT_EQ(skillBand(QStringLiteral("  ")), QStringLiteral("--"));
}

TEST(ReadingReportParts, AgesOnAGivenDay) {
    const QDate today(2025, 3, 7);
    // A birthday counts from the day itself: born 7 March 2015 gives 10, born 8 March still 9. The
    // limit is 120: born 8 March 1904 is 120 for one more day, born 7 March 1904 would be 121 and
    // gives a dash. Impossible dates, births after today and two-digit years give a dash too. In
    // the forms that end in the year the day comes first; 07/03/2015 read as 3 July would give 9.
    struct Case {
        std::optional<QString> born;
        const char* age;
    };
    for (const Case& c :
         {Case{"2015-03-07", "10"}, Case{"2015/3/7", "10"}, Case{"07/03/2015", "10"},
          Case{"7.3.2015", "10"}, Case{"2015-03-07T23:30:00", "10"}, Case{"2015-03-08", "9"},
          Case{"03/2015", "--"}, Case{"2015-03-07-01", "--"}, Case{"31/02/2015", "--"},
          Case{"2016-01-01", "9"}, Case{"2026-01-01", "--"}, Case{"2025-03-08", "--"},
          Case{"1905-03-07", "120"}, Case{"1904-03-08", "120"}, Case{"1904-03-07", "--"},
          Case{"  ", "--"}, Case{std::nullopt, "--"}, Case{"abc", "--"}, Case{"7.3.15", "--"}})
        EXPECT_EQ(ageLabel(c.born, today), QString::fromUtf8(c.age))
            << c.born.value_or("(none)").toStdString();
    // 29 February counts from 1 March in a year without it.
    EXPECT_EQ(ageLabel(QStringLiteral("2016-02-29"), QDate(2025, 2, 28)), QStringLiteral("8"));
    EXPECT_EQ(ageLabel(QStringLiteral("2016-02-29"), QDate(2025, 3, 1)), QStringLiteral("9"));
    // 2024 has a 29 February, so the eighth birthday falls on that day and doesn't wait for 1
    // March.
    EXPECT_EQ(ageLabel(QStringLiteral("2016-02-29"), QDate(2024, 2, 29)), QStringLiteral("8"));
}
