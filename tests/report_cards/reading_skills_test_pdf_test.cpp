/*
 * Checks the reading skills report in three steps: the code cells of its table, its heading, file
 * name and term texts, and a whole PDF that is built and read back. The tests share one filled-in
 * evaluation from skillsEvaluation and lay their own changes over it. The service's build gives a
 * task, which runTask runs to its result; the bytes then go to PdfOnDisk, which reports page size,
 * fonts and text. The service takes its time from a function, so the printed date can be fixed.
 */
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"
#include "tests/report_cards/report_pdf_tools.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using evaluation::EvaluationSession;
using test::PdfOnDisk;

namespace {

// The numbers beside the totals are the codes they should print, so a form perception total of 21
// gives 4. A change set to std::nullopt clears a value, while a change left out keeps the one set
// here.
EvaluationSession skillsEvaluation(const EvaluationSession::Changes& changes = {}) {
    EvaluationSession::Changes base;
    base.formPerceptionTotal = 21;  // 4
    base.sequenceTotal = 10;        // 2
    base.spacialRelationsTotal = 9; // 3
    base.auditoryTotal = 36;        // 4
    base.dominantEye = QStringLiteral("Right");
    base.dominantHand = QStringLiteral("Left");
    base.dominantEar = QStringLiteral("Right");
    base.crossDominance = true;
    base.wilkinsTest = false;
    base.eyeMovementNote = QStringLiteral(" Smooth tracking ");
    base.spellingGrade = QStringLiteral("3");
    base.spellingTerm = QStringLiteral("2");
    // The order of the two copies matters: the caller's changes come last and so replace the base
    // values.
    return EvaluationSession::initial(QStringLiteral("eval-2"), QStringLiteral("learner-one"), 4)
        .copyWith(base)
        .copyWith(changes);
}

// Column 2 holds the code, after the Afrikaans and English names. value() gives an empty string
// for a row that is too short, so such a row shows up as a mismatch and not as a failed index.
QStringList codes(const QList<QStringList>& rows) {
    QStringList out;
    for (const QStringList& row : rows)
        out << row.value(2);
    return out;
}

} // namespace

TEST(ReadingSkillsTest, CodeCellsFromTheEvaluationOrTheGivenFields) {
    const QList<QStringList> rows =
        TessalyReadingSkillsTestService::scoreRows({}, skillsEvaluation());
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[0], (QStringList{QString::fromUtf8("Ruimtelike Oriëntasie"),
                                    "Spatial Orientation", "3"}));
    EXPECT_EQ(rows[9], (QStringList{"Spelling Termyn", "Spelling Term", "2"}));
    // The rows do not follow the order in which the totals are set above: spatial comes first (9
    // gives 3), then form perception, sequence and auditory. The note loses its outer spaces, and
    // dominance reads eye, hand, ear.
    EXPECT_EQ(codes(rows), (QStringList{"3", "4", "2", "4", "Smooth tracking", "No",
                                        "Right / Left / Right", "Yes", "3", "2"}));

    struct Case {
        const char* what;
        QMap<QString, QString> fields;
        EvaluationSession::Changes changes;
        QStringList expected;
    };
    // A given field is printed untouched, so " maybe " keeps its spaces and beats wilkinsTest =
    // true, and an empty field leaves an empty cell. Codes without a field still come from the
    // evaluation. Blank text counts as not recorded: one missing part of the dominance shows as
    // "-" inside the cell, but with all three missing the whole cell is "--".
    const Case cases[] = {
        {"fields win, as given, even empty",
         {{"wilkins_test", " maybe "},
          {"cross_dominance", ""},
          {"eye_hand_ear", "R/R/R"},
          {"eye_muscle_movement", ""}},
         {.wilkinsTest = true},
         {"3", "4", "2", "4", "", " maybe ", "R/R/R", "", "3", "2"}},
        {"nothing recorded",
         {},
         {.auditoryTotal = std::nullopt,
          .dominantEye = std::nullopt,
          .dominantEar = QString("  "),
          .dominantHand = std::nullopt,
          .crossDominance = std::nullopt,
          .eyeMovementNote = QString(" "),
          .spellingGrade = QString(),
          .spellingTerm = QString("  "),
          .wilkinsTest = std::nullopt},
         // A missing auditory total prints the lowest code, not a dash.
         {"3", "4", "2", "1", "--", "--", "--", "--", "--", "--"}},
        {"a blank hand",
         {},
         {.dominantHand = QString(" "), .wilkinsTest = true},
         {"3", "4", "2", "4", "Smooth tracking", "Yes", "Right / - / Right", "Yes", "3", "2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(TessalyReadingSkillsTestService::scoreRows(
                      c.fields, skillsEvaluation().copyWith(c.changes))),
                  c.expected)
            << c.what;
}

TEST(ReadingSkillsTest, HeadingFileNameAndTermBlock) {
    // A blank title falls back to the standard heading, and without term and year nothing is
    // appended.
    EXPECT_EQ(TessalyReadingSkillsTestService::heading(" ", {}, {}),
              QStringLiteral("Reading Skills Test"));
    // The leading "Tessaly" is dropped from the heading, while the file name below keeps it in its
    // fixed ending.
    EXPECT_EQ(TessalyReadingSkillsTestService::heading("Tessaly Reading Skills Test", "3", 2025),
              QStringLiteral("Reading Skills Test for Term 3 2025"));
    // An empty name becomes "student", so the file name never starts with a bare underscore.
    EXPECT_EQ(TessalyReadingSkillsTestService::fileName("", {}, {}),
              QStringLiteral("student_tessaly-reading-skills-test.pdf"));
    EXPECT_EQ(TessalyReadingSkillsTestService::fileName("Thandi Dlamini", "3", 2025),
              QStringLiteral("thandi_dlamini_term_3_2025_tessaly-reading-skills-test.pdf"));
    // The trimmed term comes first, then the year, then a dash when neither is known.
    EXPECT_EQ(TessalyReadingSkillsTestService::termText(" 3 ", 2025), QStringLiteral("3"));
    EXPECT_EQ(TessalyReadingSkillsTestService::termText(" ", 2025), QStringLiteral("2025"));
    EXPECT_EQ(TessalyReadingSkillsTestService::termText({}, {}), QStringLiteral("--"));
}

TEST(ReadingSkillsTest, ReadsBackWithBothDiscussionTexts) {
    ReadingSkillsTestInputs in;
    in.centreName = QStringLiteral("Hillcrest");
    in.evaluation = skillsEvaluation();
    in.studentName = QStringLiteral("Thandi Dlamini");
    in.term = QStringLiteral("3");
    in.title = QStringLiteral("Tessaly Reading Skills Test");
    in.year = 2025;
    // The clock is fixed at 1 September 2025, which the text check below expects to find as "01
    // Sep 2025".
    const TessalyReadingSkillsTestService service(
        {test::bundleFolder(), [] { return QDateTime(QDate(2025, 9, 1), QTime(8, 0)); }});
    const auto test = test::runTask(service.build(in));
    EXPECT_EQ(test.fileName,
              QStringLiteral("thandi_dlamini_term_3_2025_tessaly-reading-skills-test.pdf"));

    const PdfOnDisk pdf(test.bytes, test.fileName);
    // This is A4 in PDF points.
    EXPECT_EQ(pdf.pageSize(), QStringLiteral("595.28 x 841.89"));
    QString check;
    EXPECT_TRUE(pdf.checksClean(&check)) << check.toStdString();
    // Six capitals and a plus sign before a font name mark an embedded subset, so this counts
    // three subset TrueType fonts.
    EXPECT_EQ(pdf.fonts().count(QRegularExpression("[A-Z]{6}\\+\\S+\\s+CID TrueType")), 3);
    // Lines joined, so a sentence reads whole wherever it wraps.
    const QString text = pdf.flatText().simplified();
    // Codes are checked next to their labels, which shows that a value landed in its own row:
    // "Ouditief Auditory 4" comes from the total of 36. The literals hold UTF-8 text such as "Ë"
    // and "•", hence fromUtf8.
    for (const char* line :
         {"Reading Skills Test for Term 3 2025", "Term 3 • 2025 • 01 Sep 2025",
          "Afrikaans English Kode / Code", "Ruimtelike Oriëntasie Spatial Orientation 3",
          "Ouditief Auditory 4",
          "Dominansie (Oog/Hand/Oor) Dominance (Eye/Hand/Ear) Right / Left / Right",
          "Gekruiste Dominansie Cross Dominance Yes", "Wilkins Toets Wilkins Test No",
          "Beskrywing van Assessering / Description of Assessment",
          "2 Gedeeltelik bereik / Partially achieved", "Termyn/Term",
          "1. RUIMTELIKE ORIËNTASIE - verwys na die kind se vermoë om iets van een posisie",
          "na 'n ander posisie in die ruimte te verskuif.", "spelreëls verstaan.",
          "lees en skryf tot gevolg hê.",
          "6. WILKINS TOETS - wys 'n voorgrond-agtergrond probleem uit indien dit bestaan.",
          "1. SPATIAL RELATIONS - refers to the student's ability to move something",
          "7. DOMINANCE - crossed dominance can result in reversals in reading, spelling and "
          "writing."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    // Each discussion title heads its block and opens its body.
    EXPECT_EQ(text.count("BESPREKING VAN LEESVAARDIGHEIDSTOETS"), 2);
    EXPECT_EQ(text.count("DISCUSSION OF READING TEST SKILLS"), 2);
    // The term block must come straight before the Afrikaans discussion, with no other text in
    // between.
    EXPECT_TRUE(text.contains("Termyn/Term 3 BESPREKING"));
}
