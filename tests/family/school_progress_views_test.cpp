/*
 * Checks the school progress chart, the overview around it, the view of the original report, the
 * insights taken from a PDF and the review of scanned marks, by driving real widgets and reading
 * back what they show. Fixture helpers turn records or report lines into timelines and drafts,
 * which enter a widget through its constructor, setData or setInputs. The tests then find child
 * widgets by object name, click them and compare texts, states or grabbed pixels. Pixel checks
 * take their points from the chart's own xFor and yFor, so they lean on the first test, which pins
 * that arithmetic to fixed numbers.
 */
#include "app/core/async.h"
#include "app/features/family_school_records/school_report_reader.h"
#include "app/screens/family_school_records/school_pdf_insights.h"
#include "app/screens/family_school_records/school_progress_overview.h"
#include "app/screens/family_school_records/school_report_review.h"
#include "app/screens/family_school_records/school_report_view.h"
#include "app/screens/family_school_records/school_widgets.h"
#include "tests/family/school_progress_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/widget_harness.h"
#include "tools/dev_backend/dev_school_records.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>

namespace tessaly::family::views_test {
namespace {

using namespace test_school;

// Answers in place of the reading program: the draft of its lines, or a failure; counts reads.
class CountingReader : public SchoolReportReader {
public:
    CountingReader() : SchoolReportReader(nullptr) {}
    int reads = 0;
    // Empty makes the next read fail. A test may change it between reads, which is how one
    // insights widget is taken from a good read to a failed one.
    std::optional<SchoolReportDraft> answer;
    // The co_return makes this a coroutine, so the exception below is kept in the task and reaches
    // the caller where it awaits, not where it calls. The file plays no part in the answer.
    QCoro::Task<SchoolReportDraft> read(SchoolFile) override {
        // Counted before the answer is looked at, so a failed read counts as well: one good read
        // and one failed one give 2.
        ++reads;
        if (!answer)
            throw SchoolReportError(QStringLiteral("report_reader_busy"));
        // A copy, so that the answer stays in place for a further read.
        SchoolReportDraft draft = *answer;
        co_return draft;
    }
};

// The bytes start like a PDF but hold no pages, which is enough where the content is never opened
// or the reader ignores it. Every call makes a new object, so a test that needs the same file
// twice keeps the pointer.
std::shared_ptr<const SchoolFile> pdfFile(const char* name = "report.pdf") {
    return std::make_shared<const SchoolFile>(QString::fromLatin1(name),
                                              QStringLiteral("application/pdf"),
                                              QByteArray("%PDF-1.4 nothing to see"));
}

QString textOf(const QWidget* root, const char* name) {
    const auto* l = root->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<none>");
}

// The pixel whose square holds the point.
QColor pixel(const QImage& image, double x, double y) {
    // Floor picks the pixel that covers the point: y 96.8 lies in row 96, where rounding would
    // look at row 97.
    return image.pixelColor(int(std::floor(x)), int(std::floor(y)));
}

// Within a step of anti-aliasing.
bool near(const QColor& a, const QColor& b) {
    // The limit holds for each channel on its own and is strict: a difference of 23 passes, 24
    // does not.
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

// Pins the chart's geometry to plain numbers first and then looks for the drawing at those places.
// Other tests here ask xFor and yFor where to look, so an error in those functions could move both
// the drawing and the expectation; this is where it would show.
TEST(SchoolProgressChart, PlacesPeriodsAndMarksAndMapsTapsToTheNearestPeriod) {
    // Three periods need 372, so a view of 300 is exceeded and a view of 800 is filled.
    EXPECT_EQ(SchoolProgressChart::widthFor(300, 3), 372);
    EXPECT_EQ(SchoolProgressChart::widthFor(800, 3), 800);
    // The scale runs downwards: 60 percent leaves 0.4 of the 192 high plot above it, plus 20 at
    // the top, which gives 96.8.
    EXPECT_DOUBLE_EQ(SchoolProgressChart::yFor(60), 0.4 * 192 + 20);
    // A single period has no neighbour to be spaced from and stands in the middle.
    EXPECT_DOUBLE_EQ(SchoolProgressChart::xFor(0, 1, 500), 250);
    struct Tap {
        int periods;
        double width, x;
        int index;
    };
    // With three periods in 472 the columns stand at 36, 236 and 436. The midpoint 136 goes to the
    // later period and 135 to the earlier. Taps outside the columns are held to the first or last
    // index, and with a single period any x gives 0, with no spacing to divide by.
    const Tap taps[] = {{3, 472, 36, 0},  {3, 472, 236, 1},  {3, 472, 436, 2},
                        {3, 472, 136, 1}, {3, 472, 135, 0},  {2, 272, 136, 1},
                        {3, 472, 0, 0},   {3, 472, 1000, 2}, {1, 300, 290, 0}};
    for (const Tap& t : taps)
        EXPECT_EQ(SchoolProgressChart::periodAt(t.x, t.periods, t.width), t.index)
            << t.periods << " periods, x " << t.x;

    // 60 then 75 then nothing for English; a dot is a disc with a hole in the ground's colour,
    // larger at the chosen period.
    const auto timelines = SchoolProgressTimeline::fromRecords(
        {schoolRecord("1", "2024-03-01", {schoolPct("English", 60)}),
         schoolRecord("2", "2024-06-01", {schoolPct("English", 75)}),
         schoolRecord("3", "2024-09-01", {schoolPct("Maths", 50)})});
    SchoolProgressChart chart;
    chart.resize(472, SchoolProgressChart::kHeight);
    // Draws subject 0, English, with period 1 as the chosen one. The timeline also holds Maths,
    // whose only mark is in the third period, and leaving it out of the list keeps it off the
    // image.
    chart.setData(timelines.first(), {0}, 1, {"a", "b", "c"}, chart.font().family());
    const QImage image = chart.grab().toImage();
    const QColor series = schoolSeriesColor(0);
    const QColor ground = QColor::fromRgba(school_colors::kPanel);
    const double y60 = SchoolProgressChart::yFor(60), y75 = SchoolProgressChart::yFor(75);
    // English 60 is centred at y 96.8 in the first column, which is not the chosen one. The centre
    // shows the panel colour, 3 below it lies on the disc of radius 4, and 5.5 below lies outside.
    EXPECT_TRUE(near(pixel(image, 36, y60), ground)) << "the hole";
    EXPECT_TRUE(near(pixel(image, 36, y60 + 3), series));
    EXPECT_FALSE(near(pixel(image, 36, y60 + 5.5), series))
        << "radius 4 away from the chosen period";
    // At the chosen period 5 below the centre is still inside the larger disc; with radius 4 this
    // point would miss it.
    EXPECT_TRUE(near(pixel(image, 236, y75 + 5), series)) << "radius 6 at the chosen period";
    // Halfway between the columns the line must pass halfway between the marks: (96.8 + 68) / 2 =
    // 82.4.
    EXPECT_TRUE(near(pixel(image, 136, (y60 + y75) / 2), series)) << "the line joins the two";
    EXPECT_FALSE(near(pixel(image, 436, y75 + 3), series)) << "no mark, no dot";

    // This tap comes before the spy exists, so it is not among the signals counted below.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(420, 100));
    QSignalSpy spy(&chart, &SchoolProgressChart::periodTapped);
    // x 140 is nearer to 236 than to 36, so it reports period 1. That period is already the chosen
    // one in setData, and the tap is still reported.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(140, 100));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.first().first().toInt(), 1);
}

// Scrolling repaints strips of a wide chart, so a paint limited to a strip must give the same
// pixels as a full one, including lines and labels that start outside the strip.
TEST(SchoolProgressChart, APartPaintedAloneMatchesTheWholeChart) {
    // Twelve periods, far wider than a view; a gap at the sixth breaks the line.
    QList<SchoolRecord> records;
    // English climbs from 30 to 85 in steps of 5, and month k = 5 has a Maths mark in its place.
    // The id and date arrays are locals because the record is built from their raw pointers, which
    // have to stay valid during the call.
    for (int k = 0; k < 12; ++k) {
        const QByteArray id = QByteArray::number(k);
        const QByteArray date = QDate(2020, 1, 1).addMonths(k).toString(Qt::ISODate).toLatin1();
        records << schoolRecord(
            id.constData(), date.constData(),
            {k == 5 ? schoolPct("Maths", 50) : schoolPct("English", 30 + 5 * k)});
    }
    const auto timelines = SchoolProgressTimeline::fromRecords(records);
    SchoolProgressChart chart;
    chart.resize(SchoolProgressChart::widthFor(300, 12), SchoolProgressChart::kHeight);
    QStringList labels;
    for (int k = 0; k < 12; ++k)
        labels << QStringLiteral("Term %1").arg(k);
    chart.setData(timelines.first(), {0}, 7, labels, chart.font().family());
    const QImage whole = chart.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The strips cover the left end, the middle and the right end, and the last is a small square
    // that also cuts the chart from above and below.
    for (const QRect part : {QRect(0, 0, 300, 240), QRect(450, 0, 260, 240),
                             QRect(chart.width() - 230, 0, 230, 240), QRect(590, 60, 40, 40)}) {
        QImage image(chart.size(), QImage::Format_ARGB32);
        // Magenta stands out from the chart's colours, so pixels that the partial paint should
        // fill but leaves alone show up as differing.
        image.fill(Qt::magenta);
        // Render places the top left of the region at the given offset. Passing the part's own
        // corner keeps the coordinates of the whole image, and the loops can compare the same x
        // and y in both.
        chart.render(&image, part.topLeft(), QRegion(part));
        int differing = 0;
        // QRect's bottom and right are the last row and column inside it, hence the inclusive
        // bounds.
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                differing += !near(image.pixelColor(x, y), whole.pixelColor(x, y));
        EXPECT_EQ(differing, 0) << "the part from x " << part.x() << ", " << part.width()
                                << " wide";
    }
}

// Puts one overview in a harness for each test. The helpers look chips and cards up again on every
// call, because new inputs or a click may replace the child widgets.
class SchoolOverviewTest : public test::ProcessStateFixture {
protected:
    // Declared before the harness: members are initialised in this order, and the harness takes
    // this pointer.
    SchoolProgressOverview* overview = new SchoolProgressOverview;
    test::WidgetHarness harness{overview, QSize(900, 3000)};

    // Pumps events after the new inputs, so the widgets have settled before a test looks for them.
    void show(QList<SchoolProgressTimeline> timelines, bool afrikaans = false,
              bool partial = false) {
        overview->setInputs(std::move(timelines), afrikaans, partial, {});
        test::pump();
    }
    // A chip of the subject row (by the subject's place in its timeline) or the period row.
    struct ChipRef {
        school_ui::ChipRow* row = nullptr;
        int at = -1;
        // False when the row is missing or the chip is not in it. The other members use the row
        // and position unchecked, so they may be called only when this holds.
        explicit operator bool() const { return row && at >= 0; }
        QString text() const { return row->item(at).text; }
        bool isChecked() const { return row->item(at).checked; }
        void click() const { row->click(at); }
    };
    // Subject chips are found by key, because a subject without percentages has no chip and
    // positions in the row then differ from places in the timeline. With Art at place 0 and no
    // chip, subject 1 is the first chip. Period chips are found by position.
    ChipRef chip(const char* kind, int index) const {
        auto* row = overview->findChild<school_ui::ChipRow*>(
            QStringLiteral("school-%1-chips").arg(QString::fromLatin1(kind)));
        if (!row)
            return {};
        return {row, std::string(kind) == "subject" ? row->indexOf(QString::number(index))
                                                    : (index < row->count() ? index : -1)};
    }
    // A missing card gives empty lines instead of a crash, so an expected text fails against it
    // with a readable message. The reference points into the card and must not be kept across new
    // inputs.
    const SchoolSubjectCard::Lines& card(int index) const {
        static const SchoolSubjectCard::Lines none;
        const auto* c = overview->findChild<SchoolSubjectCard*>(
            QStringLiteral("school-subject-card-%1").arg(index));
        return c ? c->lines() : none;
    }
    QString tiles() const {
        return textOf(overview, "school-progress-higher-text") + u'|' +
               textOf(overview, "school-progress-steady-text") + u'|' +
               textOf(overview, "school-progress-lower-text");
    }
};

// Follows four subjects through two periods: one rises, one falls, one has two results in the same
// period and one has symbols. A doubled result or a symbol counts in none of the three tiles.
TEST_F(SchoolOverviewTest, ShowsTheChangesIntoTheChosenPeriod) {
    show(SchoolProgressTimeline::fromRecords(
        {schoolRecord("1", "2024-03-01",
                      {schoolPct("English", 60), schoolPct("Maths", 70), schoolPct("Zulu", 50),
                       schoolSymbol("Art", "B", "A-E")}),
         schoolRecord("2", "2024-06-01",
                      {schoolPct("English", 75), schoolPct("Maths", 64), schoolPct("Zulu", 50),
                       schoolPct("Zulu", 55), schoolSymbol("Art", "A", "A-E")})}));
    // Art, English, Maths, Zulu; the last period is chosen.
    EXPECT_EQ(tiles(), QStringLiteral("1 Higher|0 Steady|1 Lower"));
    // Subjects are placed by name: 1 is English, 75 - 60 = +15.0, and 2 is Maths, 64 - 70 = -6.0.
    EXPECT_EQ(card(1).change, QStringLiteral("+15.0 percentage points"));
    EXPECT_EQ(card(2).change, QStringLiteral("-6.0 percentage points"));
    // Zulu has 50 and 55 in the last period. Neither is picked, so there is no difference to state
    // and no mark to show, although 50 matches the period before.
    EXPECT_EQ(card(3).change, QStringLiteral("More than one result — check the records"));
    EXPECT_TRUE(card(3).mark.isEmpty());
    // Symbols have a card with their symbol and scale, but no chip and no line.
    EXPECT_EQ(card(0).mark, QStringLiteral("A"));
    EXPECT_EQ(card(0).scale, QStringLiteral("A-E"));
    EXPECT_FALSE(chip("subject", 0));
    EXPECT_EQ(overview->chart()->visibleSubjects(), (QList<int>{1, 2, 3}));
    // The doubled period has no dot, so Zulu's line breaks there.
    const QImage image = overview->chart()->grab().toImage();
    const double last = SchoolProgressChart::xFor(1, 2, overview->chart()->width());
    // The last period is the chosen one, where a dot reaches 6 from its centre. A dot at 50 or at
    // 55 would therefore colour the point 5 below.
    EXPECT_FALSE(near(pixel(image, last, SchoolProgressChart::yFor(50) + 5), schoolSeriesColor(3)));
    EXPECT_FALSE(near(pixel(image, last, SchoolProgressChart::yFor(55) + 5), schoolSeriesColor(3)));

    // The first period: nothing to compare with.
    chip("period", 0).click();
    EXPECT_EQ(overview->selectedPeriod(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(tiles(), QStringLiteral("0 Higher|0 Steady|0 Lower"));
    EXPECT_EQ(card(1).change, QStringLiteral("No comparable previous mark"));
    EXPECT_EQ(textOf(overview, "school-progress-results"), QStringLiteral("Results · 2024-03-01"));

    // In Afrikaans.
    overview->setInputs(SchoolProgressTimeline::fromRecords(
                            {schoolRecord("1", "2024-03-01", {schoolPct("English", 60)}),
                             schoolRecord("2", "2024-06-01", {schoolPct("English", 60)})}),
                        true, true, {});
    // The first period was chosen above and a choice can outlive new inputs, so the second is
    // chosen anew. Only there is a change to word: 60 after 60 is steady, not missing.
    chip("period", 1).click();
    EXPECT_EQ(tiles(), QStringLiteral("0 Hoër|1 Dieselfde|0 Laer"));
    EXPECT_EQ(card(0).change, QStringLiteral("Onveranderd"));
    EXPECT_TRUE(overview->findChild<QLabel*>(QStringLiteral("school-progress-partial")));
}

// The names are given from G to A and placed in order, so index 0 is A. Two subjects start without
// a line, but their chips exist and can be ticked.
TEST_F(SchoolOverviewTest, DrawsTheFirstFiveNumericSubjectsUntilTheChipsSayOtherwise) {
    QList<SchoolEntry> entries;
    for (const char* name : {"G", "F", "E", "D", "C", "B", "A"})
        entries.append(schoolPct(name, 50));
    show(SchoolProgressTimeline::fromRecords({schoolRecord("1", "2024-03-01", entries)}));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(chip("subject", i).isChecked(), i < 5) << i;
    EXPECT_EQ(overview->chart()->visibleSubjects(), (QList<int>{0, 1, 2, 3, 4}));
    // Taking out 0 and adding 5 keeps the list in subject order, not in the order of the clicks.
    chip("subject", 0).click();
    chip("subject", 5).click();
    EXPECT_EQ(overview->chart()->visibleSubjects(), (QList<int>{1, 2, 3, 4, 5}));
    // One period: one column in the middle, the subject drawn last on top.
    EXPECT_EQ(overview->chart()->timeline().periods.size(), 1);
    // All marks are 50, so the dots lie on one spot and the colour seen is that of the subject
    // drawn last, 5. The point 3 below the centre avoids the hole.
    const QImage image = overview->chart()->grab().toImage();
    EXPECT_TRUE(
        near(pixel(image, overview->chart()->width() / 2.0, SchoolProgressChart::yFor(50) + 3),
             schoolSeriesColor(5)));
}

// The draft holds a result without a term and a table with two terms. The unlabelled 50 comes
// first as a period of its own, but it has no known place in time, so no line leads from it to
// Term 1.
TEST_F(SchoolOverviewTest, ADraftIsAScanPreviewByTermWithoutAFirstSegment) {
    show({SchoolProgressTimeline::fromDraft(
        schoolDraft({QStringLiteral("English 50%"), QStringLiteral("Subject Term 1 (%) Term 2 (%)"),
                     QStringLiteral("English 60 70")}))});
    EXPECT_EQ(chip("period", 0).text(), QStringLiteral("Reported result"));
    EXPECT_EQ(chip("period", 1).text(), QStringLiteral("Term 1"));
    EXPECT_EQ(chip("period", 2).text(), QStringLiteral("Term 2"));
    EXPECT_FALSE(overview->findChild<QComboBox*>(QStringLiteral("school-progress-timeline")));
    EXPECT_EQ(textOf(overview, "school-progress-kicker"), QStringLiteral("SCAN PREVIEW"));
    EXPECT_EQ(card(0).page, QStringLiteral("Source page 1"));
    SchoolProgressChart* chart = overview->chart();
    const QImage image = chart->grab().toImage();
    const double w = chart->width();
    const QColor series = schoolSeriesColor(0);
    const double x0 = SchoolProgressChart::xFor(0, 3, w), x1 = SchoolProgressChart::xFor(1, 3, w),
                 x2 = SchoolProgressChart::xFor(2, 3, w);
    const double y50 = SchoolProgressChart::yFor(50), y60 = SchoolProgressChart::yFor(60),
                 y70 = SchoolProgressChart::yFor(70);
    // The two checks use the midpoints of the would-be segments: y 106.4 between 50 and 60 must be
    // free of the line, and y 87.2 between 60 and 70 must be on it.
    EXPECT_FALSE(near(pixel(image, (x0 + x1) / 2, (y50 + y60) / 2), series)) << "no first segment";
    EXPECT_TRUE(near(pixel(image, (x1 + x2) / 2, (y60 + y70) / 2), series));
}

// Walks one overview through a series of inputs to show what a stored choice does. The steps build
// on each other: the choice of timeline and period made early on is what the later inputs either
// keep or no longer contain.
TEST_F(SchoolOverviewTest, KeepsItsChoicesAcrossNewRecordsAndFallsBackWhenTheyGo) {
    SchoolRecord other = schoolRecord("h", "2023-05-05", {schoolPct("English", 50)});
    other.school = QStringLiteral("Hillview");
    SchoolRecord lone = schoolRecord("x", "2022-01-01", {schoolPct("English", 40)});
    // Without a curriculum a record is not joined with others. It gets a timeline of its own,
    // labelled with its date, and the notice that it is incomplete.
    lone.curriculum.clear();
    const QList<SchoolRecord> records{schoolRecord("1", "2024-03-01", {schoolPct("English", 60)}),
                                      schoolRecord("2", "2024-06-01", {schoolPct("English", 70)}),
                                      other, lone};
    show(SchoolProgressTimeline::fromRecords(records));
    auto* choice = overview->findChild<QComboBox*>(QStringLiteral("school-progress-timeline"));
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->count(), 3);
    EXPECT_EQ(choice->itemText(2), QStringLiteral("Greenfield · Grade 4 · English · 2022-01-01"));
    // Calling the signal itself acts as a user's pick. Index 2 is the 2022 record, since the
    // timelines run from newest to oldest.
    choice->activated(2);
    EXPECT_TRUE(overview->findChild<QLabel*>(QStringLiteral("school-progress-incomplete")));
    // Looked up again because the pick may have replaced the box; the old pointer is not relied
    // on.
    choice = overview->findChild<QComboBox*>(QStringLiteral("school-progress-timeline"));
    choice->activated(1);
    EXPECT_EQ(overview->shown()->key, overview->selectedKey());
    // Stores the period 2023-05-05 of the Hillview timeline, which the next three inputs are
    // measured against.
    chip("period", 0).click();
    // New records keep the choice; a period no longer there shows the last, and stays stored.
    show(SchoolProgressTimeline::fromRecords(records));
    EXPECT_EQ(overview->shown()->key, *overview->selectedKey());
    EXPECT_TRUE(chip("period", 0).isChecked());
    QList<SchoolRecord> moved = records;
    // Changes the Hillview record in a copy; the original list is used again further down. Its
    // only period is now 2023-06-06, so index 0 is shown while the stored choice still says
    // 2023-05-05.
    moved[2].date = QStringLiteral("2023-06-06");
    show(SchoolProgressTimeline::fromRecords(moved));
    EXPECT_EQ(overview->chosenIndex(), 0);
    EXPECT_EQ(overview->selectedPeriod(), QStringLiteral("2023-05-05"));
    // The chosen timeline gone: the first one, newest first.
    show(SchoolProgressTimeline::fromRecords({records[0], records[1]}));
    EXPECT_EQ(overview->shown()->periods.last(), QStringLiteral("2024-06-01"));
    // The stored period does not occur in this timeline, so its last one is shown, index 1 of two.
    EXPECT_EQ(overview->chosenIndex(), 1);
    // Nothing at all.
    show({});
    EXPECT_EQ(textOf(overview, "school-progress-title"),
              QStringLiteral("A picture of their progress"));
}

// The original report as given: a PDF's pages, a photo, or the notice for a file that does not
// open.
TEST(SchoolReportView, ShowsThePdfsPagesOrThePhotoAndOtherwiseTheNotice) {
    // Twice as wide as high, so that in a view of 700 by 600 the width is what limits the fitted
    // size.
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x80, 0x40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    struct Case {
        const char* name;
        const char* type;
        QByteArray bytes;
        bool pdf, photo;
    } cases[] = {
        {"report.pdf", "application/pdf", devbackend::DevSchoolRecords::sampleReportPdf(), true,
         false},
        {"report.png", "image/png", png, false, true},
        {"broken.pdf", "application/pdf", QByteArray("%PDF-1.4 nothing to see"), false, false},
        {"broken.png", "image/png", QByteArray("\x89PNG not a picture"), false, false},
    };
    const QString notice = QStringLiteral("The report image could not be opened.");
    // Both broken files begin like their type and fail only when they are opened. For every file
    // exactly one outcome must hold: pages, a photo or the notice.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = std::make_shared<const SchoolFile>(QString::fromLatin1(c.name),
                                                       QString::fromLatin1(c.type), c.bytes);
        auto* view = new SchoolReportView(file, notice);
        test::WidgetHarness h(view, QSize(700, 600));
        test::pump();
        EXPECT_EQ(view->unreadable(), !c.pdf && !c.photo);
        EXPECT_EQ(h.visibleText().contains(notice), view->unreadable());
        EXPECT_EQ(view->pageCount() > 0, c.pdf);
        EXPECT_EQ(!view->image().isNull(), c.photo);
        if (c.pdf) {
            // The first page fits the width and is drawn at it when first painted.
            SchoolPdfPage* first = view->page(0);
            ASSERT_TRUE(first);
            EXPECT_NEAR(double(first->height()) / first->width(),
                        first->pageSize().height() / first->pageSize().width(), 0.01);
            // Grabbing forces a paint, and with it the drawing of the page. The result is measured
            // in device pixels, so on a screen with ratio 2 it is twice the widget's width.
            first->grab();
            EXPECT_EQ(first->rendered().width(),
                      qRound(first->width() * first->devicePixelRatioF()));
            // Ctrl and the wheel zoom the pages; the wheel alone scrolls.
            auto* pages = view->findChild<QScrollArea*>(QStringLiteral("school-report-pages"));
            ASSERT_TRUE(pages);
            const int before = pages->widget()->width();
            // One notch of an ordinary wheel is 120. The event goes to the viewport, which is
            // where a scroll area receives its wheel events.
            QWheelEvent zoom(QPointF(100, 100), QPointF(100, 100), {}, QPoint(0, 120), Qt::NoButton,
                             Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(pages->viewport(), &zoom);
            EXPECT_GT(pages->widget()->width(), before);
        }
        if (c.photo) {
            EXPECT_EQ(view->image().size(), QSize(300, 150));
            auto* photo = view->findChild<QGraphicsView*>(QStringLiteral("school-report-photo"));
            ASSERT_TRUE(photo);
            const double fitted = photo->transform().m11();
            // (700 - 2) / 300 is about 2.33. The height would allow nearly 4, which would cut off
            // the sides.
            EXPECT_NEAR(fitted, (700.0 - 2) / 300, 0.05) << "the photo shown whole";
            QWheelEvent in(QPointF(50, 50), QPointF(50, 50), {}, QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(photo->viewport(), &in);
            // Unlike the pages, the photo zooms with the wheel alone; a notch multiplies the scale
            // by 1.2, here to about 2.79.
            EXPECT_NEAR(photo->transform().m11(), fitted * 1.2, 0.01);
        }
    }
}

// The reader starts without an answer, so an unexpected read fails and is counted.
class SchoolInsightsTest : public test::ProcessStateFixture {
protected:
    std::shared_ptr<CountingReader> reader = std::make_shared<CountingReader>();
};

// The table covers a rise written with a decimal comma, two equal marks, symbols, and a single
// result without a term. A change needs numbers in labelled terms, so the last two have none,
// while the single percentage still gets its bar.
TEST_F(SchoolInsightsTest, ShowsEachSeriesWithItsBarsAndItsChangeAcrossTerms) {
    struct Case {
        QStringList lines;
        QList<double> bars;
        QString change;
        QString firstLine;
    };
    const Case cases[] = {
        {{QStringLiteral("Subject Term 1 (%) Term 3 (%)"), QStringLiteral("English 60 72,5")},
         {0.6, 0.725},
         QStringLiteral("+12.5 percentage points from first to last labelled term"),
         QStringLiteral("Term 1 · 60.0%")},
        {{QStringLiteral("Subject Term 2 (%) Term 4 (%)"), QStringLiteral("English 70 70")},
         {0.7, 0.7},
         QStringLiteral("+0.0 percentage points from first to last labelled term"),
         QStringLiteral("Term 2 · 70.0%")},
        {{QStringLiteral("Term 1 Term 2"), QStringLiteral("English B C")},
         {},
         QStringLiteral("<none>"),
         QStringLiteral("Term 1 · B")},
        {{QStringLiteral("English 60%")},
         {0.6},
         QStringLiteral("<none>"),
         QStringLiteral("Reported result · 60.0%")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        auto draft = std::make_shared<const SchoolReportDraft>(schoolDraft(c.lines));
        auto* insights = new SchoolPdfInsights(pdfFile(), draft, false, reader);
        test::WidgetHarness h(insights, QSize(900, 2400));
        // A given draft is ready at once, with no waiting, since nothing has to be read.
        ASSERT_EQ(insights->state(), SchoolPdfInsights::State::ready);
        auto* marks =
            insights->findChild<school_ui::Collapsible*>(QStringLiteral("school-insights-marks"));
        ASSERT_TRUE(marks);
        EXPECT_FALSE(marks->isOpen());
        // The list starts closed and is opened before its contents are looked at.
        marks->header()->click();
        QList<double> bars;
        // A bar's fraction is the mark over 100, so 72.5 gives 0.725. Symbols have no bars and
        // leave the list empty.
        for (const auto* bar : marks->findChildren<school_ui::Bar*>())
            bars << bar->fraction();
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(textOf(marks, "school-insight-change"), c.change);
        EXPECT_EQ(textOf(marks, "school-insight-mark"), c.firstLine);
    }
    EXPECT_EQ(reader->reads, 0) << "a given draft is never read again";
}

// Takes one widget through a good read, a failed read and a given draft. The count of reads after
// each step shows which inputs start a read and which reuse what is there.
TEST_F(SchoolInsightsTest, ReadsOnceOnFirstPaintAndWordsEveryFailureTheSame) {
    reader->answer = schoolDraft(
        {QStringLiteral("Subject Term 1 (%) Term 3 (%)"), QStringLiteral("English 60 72,5")});
    auto file = pdfFile();
    auto* insights = new SchoolPdfInsights(file, nullptr, false, reader);
    EXPECT_EQ(reader->reads, 0) << "not before it is drawn";
    test::WidgetHarness h(insights, QSize(900, 1600));
    // The harness shows the widget, its first paint starts the read, and the answer arrives
    // through the event loop, hence the wait.
    ASSERT_TRUE(
        test::waitUntil([&] { return insights->state() == SchoolPdfInsights::State::ready; }));
    const SchoolProgressTimeline* t = insights->overview()->shown();
    ASSERT_TRUE(t);
    // The periods are keyed by the bare term number; "Term 1" is wording added for display.
    EXPECT_EQ(t->periods, (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    ASSERT_TRUE(insights->overview()->findChild<SchoolSubjectCard*>());
    EXPECT_EQ(insights->overview()->findChild<SchoolSubjectCard*>()->lines().change,
              QStringLiteral("+12.5 percentage points"));
    // Neither a repaint nor the same file again may start a second read. Pumping gives a wrong one
    // the chance to happen before the count is taken.
    insights->update();
    insights->setInputs(file, nullptr);
    test::pump(20);
    EXPECT_EQ(reader->reads, 1);

    // Another file reads again; its failure, whatever it is, reads as one text.
    reader->answer.reset();
    insights->setInputs(pdfFile("other.pdf"), nullptr);
    ASSERT_TRUE(
        test::waitUntil([&] { return insights->state() == SchoolPdfInsights::State::failed; }));
    EXPECT_EQ(reader->reads, 2);
    EXPECT_EQ(textOf(insights, "school-insights-failed"),
              QStringLiteral("The report graph could not be read on this device. Saved marks "
                             "remain available in School reports."));
    // Painting starts a read, so without a remembered failure each repaint would try the file
    // again.
    insights->update();
    test::pump(20);
    EXPECT_EQ(reader->reads, 2) << "a failed read stays failed";

    // A draft without marks: the explanation, the empty overview, nothing to list.
    insights->setInputs(file, std::make_shared<const SchoolReportDraft>(
                                  schoolDraft({QStringLiteral("Keep reading every evening.")})));
    ASSERT_TRUE(
        test::waitUntil([&] { return insights->state() == SchoolPdfInsights::State::ready; }));
    EXPECT_EQ(textOf(insights, "school-insights-none"),
              QStringLiteral("No clear subject results were detected. Enter and save the marks to "
                             "build the graph."));
    EXPECT_EQ(textOf(insights, "school-progress-title"),
              QStringLiteral("A picture of their progress"));
    EXPECT_EQ(reader->reads, 2);
}

// Builds reviews from report lines and catches how they end.
class SchoolReviewTest : public test::ProcessStateFixture {
protected:
    // The outer optional is empty until the review calls back. The inner one is empty when it
    // ended without an import, so both have to be checked before the import is used.
    std::optional<std::optional<SchoolReportImport>> done;

    SchoolReportReview* review(const QStringList& lines, std::optional<QString> recordPeriod = {},
                               int maximum = 30, QStringList existing = {}) {
        SchoolReportReviewInput in;
        in.file = pdfFile();
        in.draft = std::make_shared<const SchoolReportDraft>(schoolDraft(lines, 0.69));
        in.maximum = maximum;
        in.existingSubjects = existing;
        in.recordPeriod = recordPeriod;
        // The callback writes into this fixture, so it may run only while the test object is
        // alive.
        return new SchoolReportReview(in,
                                      [this](std::optional<SchoolReportImport> a) { done = a; });
    }
};

// The split is resized directly, so its own width decides and not that of the window.
TEST_F(SchoolReviewTest, StandsBesideTheReportFrom900Wide) {
    auto* r = review({QStringLiteral("English 60%")});
    test::WidgetHarness h(r, QSize(1280, 720));
    struct Size {
        int width;
        bool beside;
    };
    // The order crosses the limit in both directions: 899 to 900 puts the two side by side, 1400
    // to 600 stacks them again.
    for (const Size s : {Size{899, false}, Size{900, true}, Size{1400, true}, Size{600, false}}) {
        r->split()->resize(s.width, 500);
        EXPECT_EQ(r->split()->sideBySide(), s.beside) << s.width;
        const QWidget* report =
            r->split()->findChild<QWidget*>(QStringLiteral("school-report-view"));
        ASSERT_TRUE(report);
        if (s.beside)
            EXPECT_EQ(report->geometry(), QRect(0, 0, s.width / 2, 500));
        else
            EXPECT_EQ(report->geometry(), QRect(0, 0, s.width, 160));
    }
}

// The table gives six marks, numbered row by row: English is 0 and 1, Maths 2 and 3, Art 4 and 5.
// The odd numbers belong to Term 2. The record is for "term 2", has room for one mark and already
// holds " ART"; both still match the report's spelling.
TEST_F(SchoolReviewTest, ImportsTheTickedMarksOfTheChosenTerm) {
    auto* r =
        review({QStringLiteral("Subject Term 1 (%) Term 2 (%)"), QStringLiteral("English 60 70"),
                QStringLiteral("Maths 50 55"), QStringLiteral("Art 40 45")},
               QStringLiteral("term 2"), 1, {QStringLiteral(" ART")});
    test::WidgetHarness h(r, QSize(1280, 900));
    auto* period = r->findChild<QComboBox*>(QStringLiteral("school-review-period"));
    ASSERT_TRUE(period);
    // Nothing is chosen in advance, although just one of the two terms can be picked, and the rows
    // stay hidden until the user has chosen.
    EXPECT_EQ(period->currentIndex(), -1);
    EXPECT_EQ(period->placeholderText(), QStringLiteral("Choose a term"));
    auto* model = qobject_cast<QStandardItemModel*>(period->model());
    EXPECT_FALSE(model->item(0)->isEnabled()) << "Term 1 is not the record's";
    EXPECT_TRUE(model->item(1)->isEnabled());
    EXPECT_TRUE(r->findChild<QLabel*>(QStringLiteral("school-review-record-period"))->isVisible());
    EXPECT_FALSE(r->findChild<QWidget*>(QStringLiteral("school-review-row-1"))->isVisible());
    period->activated(1);
    const auto box = [&](int i) {
        return r->findChild<QCheckBox*>(QStringLiteral("school-review-tick-%1").arg(i));
    };
    EXPECT_TRUE(box(1)->isVisible());
    EXPECT_FALSE(box(5)->isEnabled()) << "Art is in the form";
    EXPECT_FALSE(
        r->findChild<QPushButton*>(QStringLiteral("school-review-select-all"))->isEnabled())
        << "two marks for one place";
    const QString subtitle = r->findChild<QWidget*>(QStringLiteral("school-review-row-5"))
                                 ->findChild<QLabel*>(QStringLiteral("school-review-subtitle"))
                                 ->text();
    EXPECT_EQ(subtitle,
              QStringLiteral("Page 1 · Art 40 45\nAlready in your record. Edit the existing "
                             "mark below the report instead.\nUncertain text — check "
                             "carefully against the original."));
    // Ticking past the maximum is allowed: the button counts 2, but stays disabled and the limit
    // is explained until one tick is taken back.
    box(1)->click();
    box(3)->click();
    auto* add = r->findChild<QPushButton*>(QStringLiteral("school-review-add"));
    EXPECT_EQ(add->text(), QStringLiteral("Add 2 reviewed marks"));
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(r->findChild<QLabel*>(QStringLiteral("school-review-maximum"))->isVisible());
    EXPECT_EQ(textOf(r, "school-review-maximum"),
              QStringLiteral("Choose at most 1 marks for this record."));
    box(1)->click();
    ASSERT_TRUE(add->isEnabled());
    add->click();
    ASSERT_TRUE(done && *done);
    // The period is worded as in the report, "Term 2", and not as in the record, "term 2".
    EXPECT_EQ((*done)->period, QStringLiteral("Term 2"));
    ASSERT_EQ((*done)->entries.size(), 1);
    EXPECT_EQ((*done)->entries[0].subject, QStringLiteral("Maths"));
    // With English unticked, Maths for Term 2 remains. Its 55 is stored as a real number, as
    // suggested marks are.
    EXPECT_EQ((*done)->entries[0].measure, SchoolMeasure::percentage(SchoolNumber::real(55)));
}

TEST_F(SchoolReviewTest, EnteringMarksByHandEndsWithoutAnImport) {
    auto* r = review({QStringLiteral("Keep reading every evening.")});
    test::WidgetHarness h(r, QSize(1280, 900));
    EXPECT_TRUE(r->findChild<QLabel*>(QStringLiteral("school-review-none")));
    EXPECT_FALSE(r->findChild<QComboBox*>(QStringLiteral("school-review-period")));
    r->findChild<QPushButton*>(QStringLiteral("school-review-manual"))->click();
    // The callback has run, but with nothing inside, which tells entering by hand from a review
    // that is still open.
    ASSERT_TRUE(done);
    EXPECT_FALSE(*done);
}

} // namespace
} // namespace tessaly::family::views_test
