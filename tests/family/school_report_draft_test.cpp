/*
 * Checks how plain text rows become suggested marks. Text lines are wrapped as report rows and
 * handed to SchoolReportDraft, and its suggestions are flattened to one string each, so a case is
 * just input lines and expected strings. Row order matters, because a header row with terms
 * changes how the rows after it are read, until a row that does not fit or a new page ends that
 * table. Other tests look at what those strings hide: the source row, the order of periods and the
 * exact number in a measure.
 */
#include "app/features/family_school_records/school_report_draft.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

// Page 1 and a confidence of 0.9 are filler for cases that are about text only; the page-change
// test passes its own pages.
ReportTextRow row(const QString& text, int page = 1) {
    ReportTextRow r;
    r.text = text;
    r.page = page;
    r.confidence = 0.9;
    return r;
}

// A mark as one line: "subject = text (period)", the text as the record would show it.
QString describe(const SuggestedSchoolMark& m) {
    // Comparing these strings covers subject, measure and period together. Suggested numbers print
    // with a decimal, so 75% in a report line comes out as 75.0%.
    QString out = m.subject + QStringLiteral(" = ") + schoolMeasureText(m.measure);
    // The brackets appear only for a mark from a term column. A free line and a "Subject
    // Percentage" table both leave the period unset.
    if (m.period)
        out += QStringLiteral(" (") + *m.period + QLatin1Char(')');
    return out;
}

// Builds one draft from all the lines rather than one for each line, since a header decides how
// the next row is read. The rows all land on page 1, so no table here ends through a page change.
QStringList marksOf(const QStringList& lines) {
    QList<ReportTextRow> rows;
    for (const QString& l : lines)
        rows.append(row(l));
    const SchoolReportDraft draft(rows);
    QStringList out;
    for (const auto& m : draft.suggestions())
        out.append(describe(m));
    return out;
}

TEST(SchoolMarkExtraction, ReadsLinesAndTablesByTheirRules) {
    struct Case {
        QStringList lines;
        QStringList marks;
    };
    // 17 characters with the last blank plus 83 make a subject of exactly 100, which is accepted.
    // The case that adds one more x has 101 and gives no mark. At the other end, the one-letter
    // subject in "X 50%" gives none either.
    const QString hundred = QStringLiteral("Life Orientation ") + QString(83, u'x'); // 100
    // An empty second list means that the lines give no mark. Under "Subject Term 1 (%) Term 2
    // (%)" the row "English 72 80" fills two percent columns. Without the percent signs in the
    // header the same row gives nothing, as a bare 72 has no unit, while symbols and scores such
    // as 15/20 carry their own kind. A dash leaves its column without a mark.
    const Case cases[] = {
        // free lines
        {{QStringLiteral("Mathematics 75%")}, {QStringLiteral("Mathematics = 75.0%")}},
        {{QStringLiteral("Mathematics 75 %")}, {QStringLiteral("Mathematics = 75.0%")}},
        {{QStringLiteral("Mathematics 75\u00a0%")}, {QStringLiteral("Mathematics = 75.0%")}},
        {{QStringLiteral("  Mathematics\u00a075%\u00a0")}, {QStringLiteral("Mathematics = 75.0%")}},
        {{QStringLiteral("Wiskunde 75,5%")}, {QStringLiteral("Wiskunde = 75.5%")}},
        {{QStringLiteral("Mathematics 100,5%")}, {}},
        {{QStringLiteral("Mathematics 101%")}, {}},
        {{QStringLiteral("Afrikaans 18 / 20")}, {QStringLiteral("Afrikaans = 18.0 / 20.0")}},
        {{QStringLiteral("Afrikaans 18,5/20")}, {QStringLiteral("Afrikaans = 18.5 / 20.0")}},
        {{QStringLiteral("Afrikaans 21/20")}, {}},
        {{QStringLiteral("Afrikaans 5/0")}, {}},
        {{QStringLiteral("Life Skills B+")}, {QStringLiteral("Life Skills = B+")}},
        {{QStringLiteral("Life Skills H")}, {}},
        {{QStringLiteral("Life Skills b")}, {}},
        {{QStringLiteral("Total 75%")}, {}},
        {{QStringLiteral("TOTAAL 75%")}, {}},
        {{QStringLiteral("Term average 60%")}, {}},
        {{QStringLiteral("Days absent 3/5")}, {}},
        {{QStringLiteral("Grade 4 B")}, {}},
        {{QStringLiteral("Maths 2 75%")}, {}},
        // a subject word inside a longer word is no subject word
        {{QStringLiteral("Totalities 75%")}, {QStringLiteral("Totalities = 75.0%")}},
        {{QStringLiteral("X 50%")}, {}},
        {{hundred + QStringLiteral(" 50%")}, {hundred + QStringLiteral(" = 50.0%")}},
        {{hundred + QStringLiteral("x 50%")}, {}},
        // tables
        {{QStringLiteral("Subject Term 1 (%) Term 2 (%)"), QStringLiteral("English 72 80")},
         {QStringLiteral("English = 72.0% (Term 1)"), QStringLiteral("English = 80.0% (Term 2)")}},
        {{QStringLiteral("Term 1 Term 2"), QStringLiteral("English 72 80")}, {}},
        {{QStringLiteral("Term 1 Term 2"), QStringLiteral("English B C+")},
         {QStringLiteral("English = B (Term 1)"), QStringLiteral("English = C+ (Term 2)")}},
        {{QStringLiteral("Term 1 Term 2"), QStringLiteral("English 15/20 17 / 20")},
         {QStringLiteral("English = 15.0 / 20.0 (Term 1)"),
          QStringLiteral("English = 17.0 / 20.0 (Term 2)")}},
        {{QStringLiteral("Term 1% Term 2%"), QStringLiteral("Home Language 64 - ")},
         {QStringLiteral("Home Language = 64.0% (Term 1)")}},
        {{QStringLiteral("Vakke Kwartaal 1 Kwartaal 2"), QStringLiteral("Wiskunde B A")},
         {QStringLiteral("Wiskunde = B (Kwartaal 1)"),
          QStringLiteral("Wiskunde = A (Kwartaal 2)")}},
        {{QStringLiteral("VAKKE KWARTAAL 1 KWARTAAL 2"), QStringLiteral("Wiskunde B A")},
         {QStringLiteral("Wiskunde = B (Kwartaal 1)"),
          QStringLiteral("Wiskunde = A (Kwartaal 2)")}},
        // repeated terms start no table, so the row after is a free line again
        {{QStringLiteral("Term 1 Term 1"), QStringLiteral("English B")},
         {QStringLiteral("English = B")}},
        {{QStringLiteral("Subject Percentage"), QStringLiteral("Geography 64")},
         {QStringLiteral("Geography = 64.0%")}},
        {{QStringLiteral("Leerareas Persentasie"), QStringLiteral("Aardrykskunde 64,5")},
         {QStringLiteral("Aardrykskunde = 64.5%")}},
        // a row that does not fit ends the table and is not read as a free line
        {{QStringLiteral("Term 1 Term 2"), QStringLiteral("English 72%"),
          QStringLiteral("History 60%")},
         {QStringLiteral("History = 60.0%")}},
        // a term inside a word ends a table without starting one
        {{QStringLiteral("Term 1 Term 2"), QStringLiteral("Midterm 1"),
          QStringLiteral("English B")},
         {QStringLiteral("English = B")}},
    };
    // The joined input lines serve as the failure message, because the cases have no names.
    for (const Case& c : cases) {
        EXPECT_EQ(marksOf(c.lines), c.marks) << c.lines.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST(SchoolMarkExtraction, ATableEndsAtAPageChange) {
    // "English B C" and "History B C" have the same shape. The page alone makes the first a table
    // row with two marks and the second a free line with one.
    const QList<ReportTextRow> rows{
        row(QStringLiteral("Term 1 Term 2"), 1), row(QStringLiteral("English B C"), 1),
        row(QStringLiteral("History B C"), 2), row(QStringLiteral("History B"), 2)};
    const SchoolReportDraft draft(rows);
    QStringList marks;
    for (const auto& m : draft.suggestions())
        marks.append(describe(m));
    // On the new page the row is a free line: a symbol after a two-word subject.
    EXPECT_EQ(marks, (QStringList{QStringLiteral("English = B (Term 1)"),
                                  QStringLiteral("English = C (Term 2)"),
                                  QStringLiteral("History B = C"), QStringLiteral("History = B")}));
    // A table mark points at the row it was read from, as read.
    EXPECT_EQ(draft.suggestions()[0].source, rows[1]);
    // Both marks of a table row share that row as their source, so the source does not tell them
    // apart; the period does.
    EXPECT_EQ(draft.suggestions()[1].source, rows[1]);
    EXPECT_EQ(draft.suggestions()[2].source, rows[2]);
    // The draft keeps all its rows in order, including the header, which gave no mark of its own.
    EXPECT_EQ(draft.rows(), rows);
}

TEST(SchoolMarkExtraction, PeriodsInOrderOfFirstAppearance) {
    struct Case {
        QStringList lines;
        // QString() stands for the marks without a period and takes its place in the order like a
        // term does.
        QStringList periods;
    };
    // The order follows rows and columns, not the term numbers: the header "Term 2 Term 1" lists
    // Term 2 first. The percentage table after it has no term, so the empty period comes last
    // there, while a free line before a table puts it at the front. No rows give no periods, not
    // one empty period.
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("Mathematics 75%")}, {QString()}},
        {{QStringLiteral("Mathematics 75%"), QStringLiteral("Term 1 Term 2"),
          QStringLiteral("English B C")},
         {QString(), QStringLiteral("Term 1"), QStringLiteral("Term 2")}},
        {{QStringLiteral("Term 2 Term 1"), QStringLiteral("English B C"),
          QStringLiteral("Subject Percentage"), QStringLiteral("Geography 64")},
         {QStringLiteral("Term 2"), QStringLiteral("Term 1"), QString()}},
    };
    for (const Case& c : cases) {
        QList<ReportTextRow> rows;
        for (const QString& l : c.lines)
            rows.append(row(l));
        EXPECT_EQ(SchoolReportDraft(rows).periods(), c.periods) << c.lines.join(u'|').toStdString();
    }
}

TEST(SchoolMarkExtraction, SuggestedNumbersAreReals) {
    // Parses one row on its own, with no header before it that could lend it a unit or a period.
    const auto mark = parseReportLine(row(QStringLiteral("Mathematics 75%")));
    ASSERT_TRUE(mark);
    // The line has no decimals, yet the expected number is the real 75 and not the integer. The
    // difference is visible later: a record form shows a real 72 as 72.0 and an integer 72 as 72.
    EXPECT_EQ(mark->measure, SchoolMeasure::percentage(SchoolNumber::real(75)));
    EXPECT_FALSE(mark->period);
    const auto symbol = parseReportLine(row(QStringLiteral("Life Skills B+")));
    ASSERT_TRUE(symbol);
    // A report line names no scale, so it stays empty. The record form refuses a symbol with a
    // blank scale, so one must be filled in before such a mark can be saved.
    EXPECT_EQ(symbol->measure, SchoolMeasure::symbol(QStringLiteral("B+"), QString()));
}

} // namespace
} // namespace tessaly::family
