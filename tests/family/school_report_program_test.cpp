/*
 * Runs the built reading program end to end on documents drawn in memory: two PDF tables and one
 * image made to look like a photo. Each goes through SchoolReportReader and SchoolReportProgram,
 * and the marks of the resulting draft are compared with what was drawn. At the end pdftotext
 * reads the English PDF too, which helps to tell a misread page from a badly drawn one. Without
 * the reading program the test is skipped; without pdftotext it is skipped only after the marks
 * were compared.
 */
#include "app/features/family_school_records/school_report_program.h"
#include "app/features/family_school_records/school_report_reader.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"
#include "tests/support/test_paths.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

using test::runTask;

// A report page of a heading and a table: each row's cells drawn in their own columns.
using Table = QList<QStringList>;

// The y value is the baseline of the text, not the top of the row. All distances are in the units
// of the device painted on: dots at the writer's resolution for a PDF, pixels for the image.
void drawTable(QPainter& painter, const Table& table, int left, int top, int step,
               const QList<int>& columns) {
    int y = top;
    for (const QStringList& cells : table) {
        // The list of columns must not be empty, because last() is evaluated for each cell, even
        // when value() finds an offset. Cells beyond the last offset would be drawn on top of each
        // other there.
        for (qsizetype i = 0; i < cells.size(); ++i)
            painter.drawText(left + columns.value(i, columns.last()), y, cells[i]);
        y += step;
    }
}

QByteArray tablePdf(const Table& table, const QList<int>& columns) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block makes the painter end before the writer goes, and both before bytes is
        // returned. The closing parts of a PDF are written when painting ends, so the document is
        // complete only after this block.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Fixes the units for all later coordinates. At 300 dots per inch an A4 page is about 2480
        // wide, margins included, so the last column at 180 + 1600 = 1780 still lies on it.
        writer.setResolution(300);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        // In points, so the resolution decides the drawn size: 16 / 72 * 300 is about 67 units,
        // well below the row step of 150.
        font.setPointSizeF(16);
        painter.setFont(font);
        drawTable(painter, table, 180, 300, 150, columns);
    }
    return bytes;
}

// Like a phone photo of a page: off-white paper, a little grain, dark grey ink.
QByteArray photoPng(const Table& table, const QList<int>& columns) {
    QImage image(1240, 1754, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 222));
    // The fixed seed gives the same grain on each run, so the result does not depend on chance.
    QRandomGenerator grain(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(17) gives 0 to 16, so d runs from -8 to 8. The paper's channels then stay
            // between 222 - 8 = 214 and 236 + 8 = 244. A paper channel above 247 would need
            // clamping, because qRgb keeps only the low byte and the value would wrap to near
            // black.
            const int d = int(grain.bounded(17)) - 8;
            const QColor c(line[x]);
            line[x] = qRgb(c.red() + d, c.green() + d, c.blue() + d);
        }
    }
    // The text goes on after the grain, so the ink itself has none.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(38);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 48));
    drawTable(painter, table, 90, 160, 80, columns);
    // Painting has to end before save() reads the image, as the painter would otherwise still be
    // active on it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString realProgram() {
    return test::binDir() + QStringLiteral("/data/school_reader/tessaly_scanner");
}

QStringList marksOf(const SchoolReportDraft& draft) {
    QStringList out;
    for (const auto& m : draft.suggestions())
        out.append(m.subject + QStringLiteral(" = ") + schoolMeasureText(m.measure) +
                   (m.period ? QStringLiteral(" (") + *m.period + u')' : QString()));
    return out;
}

class SchoolReportProgramTest : public test::ProcessStateFixture {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a build without the program reports
        // a skip and not a failure.
        if (!QFileInfo(realProgram()).isExecutable())
            GTEST_SKIP() << "the reading program is not built";
    }
};

TEST_F(SchoolReportProgramTest, TheRealProgramReadsTheMarksOfThreeReports) {
    // The percent sign stands only in the header, so 72 becomes a percentage through its column.
    const Table english{
        {QStringLiteral("Greenfield Primary School")},
        {QStringLiteral("Subject"), QStringLiteral("Term 1 (%)"), QStringLiteral("Term 2 (%)")},
        {QStringLiteral("English"), QStringLiteral("72"), QStringLiteral("80")},
        {QStringLiteral("Mathematics"), QStringLiteral("65"), QStringLiteral("70")},
        {QStringLiteral("Life Skills"), QStringLiteral("81"), QStringLiteral("84")}};
    // One cell for each row makes these free lines. The title holds a term, yet it must give no
    // mark and must not become the period of the lines below it.
    const Table photo{{QStringLiteral("Term 2 Report")},
                      {QStringLiteral("Mathematics 75%")},
                      {QStringLiteral("English Home Language 68%")},
                      {QStringLiteral("Afrikaans 18/20")}};
    // The opposite of the English table: plain term headers, and a percent sign in each cell.
    const Table afrikaans{
        {QStringLiteral("Vakke"), QStringLiteral("Kwartaal 1"), QStringLiteral("Kwartaal 2")},
        {QStringLiteral("Wiskunde"), QStringLiteral("72%"), QStringLiteral("80%")},
        {QStringLiteral("Afrikaans"), QStringLiteral("65%"), QStringLiteral("70%")}};
    const QList<int> columns{0, 1000, 1600};
    const QByteArray englishPdf = tablePdf(english, columns);
    struct Case {
        const char* name;
        SchoolFile file;
        QStringList marks;
    };
    const Case cases[] = {
        {"an English table as a PDF",
         SchoolFile(QStringLiteral("term.pdf"), QStringLiteral("application/pdf"), englishPdf),
         {QStringLiteral("English = 72.0% (Term 1)"), QStringLiteral("English = 80.0% (Term 2)"),
          QStringLiteral("Mathematics = 65.0% (Term 1)"),
          QStringLiteral("Mathematics = 70.0% (Term 2)"),
          QStringLiteral("Life Skills = 81.0% (Term 1)"),
          QStringLiteral("Life Skills = 84.0% (Term 2)")}},
        {"a photographed page",
         SchoolFile(QStringLiteral("photo.png"), QStringLiteral("image/png"), photoPng(photo, {0})),
         {QStringLiteral("Mathematics = 75.0%"), QStringLiteral("English Home Language = 68.0%"),
          QStringLiteral("Afrikaans = 18.0 / 20.0")}},
        {"an Afrikaans table",
         SchoolFile(QStringLiteral("verslag.pdf"), QStringLiteral("application/pdf"),
                    tablePdf(afrikaans, columns)),
         {QStringLiteral("Wiskunde = 72.0% (Kwartaal 1)"),
          QStringLiteral("Wiskunde = 80.0% (Kwartaal 2)"),
          QStringLiteral("Afrikaans = 65.0% (Kwartaal 1)"),
          QStringLiteral("Afrikaans = 70.0% (Kwartaal 2)")}},
    };
    // Only the path is set, so the other options keep their defaults. One reader serves the cases
    // in turn, each read finishing before the next starts, because the program takes one document
    // at a time.
    SchoolReportProgram::Options o;
    o.program = realProgram();
    SchoolReportReader reader(std::make_shared<SchoolReportProgram>(o));
    for (const Case& c : cases) {
        const SchoolReportDraft draft = runTask(reader.read(c.file), 90000);
        EXPECT_EQ(marksOf(draft), c.marks) << c.name;
    }

    // The document itself says what was drawn, as another reader of PDFs sees it.
    QTemporaryDir dir;
    QFile pdf(dir.filePath(QStringLiteral("term.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(englishPdf);
    pdf.close();
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), pdf.fileName(), QStringLiteral("-")});
    // waitForFinished also returns false when the process could not be started, so a missing
    // pdftotext lands here. Failed comparisons from above still count as failures after the skip.
    if (!text.waitForFinished(20000) || text.exitCode() != 0)
        GTEST_SKIP() << "pdftotext is not available";
    QStringList lines;
    // KC normalisation turns compatibility characters into plain letters, so the "fi" in
    // Greenfield matches even if it comes back as one ligature. simplified() shrinks the wide gaps
    // of the layout to one blank, which gives "English 72 80". A form feed at the end of a page is
    // white space and drops out with the empty lines.
    for (const QString& l : QString::fromUtf8(text.readAllStandardOutput()).split(u'\n'))
        if (!l.trimmed().isEmpty())
            lines.append(l.normalized(QString::NormalizationForm_KC).simplified());
    QStringList drawn;
    for (const QStringList& row : english)
        drawn.append(row.join(u' '));
    EXPECT_EQ(lines, drawn);
}

} // namespace
} // namespace tessaly::family
