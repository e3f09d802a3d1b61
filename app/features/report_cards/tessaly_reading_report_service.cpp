/*
 * Lays out a learner's reading report as a PDF and returns its bytes with a file name. buildNow
 * first turns the inputs into finished strings, table rows and three chart data sets, then defines
 * a body that draws them from top to bottom and passes it to renderPdf. Tables and panels come
 * first; a new page then takes one chart per metric. The drawing code shares one page cursor, so
 * each block must move it past what it drew before the next one starts. build wraps the same work
 * in a coroutine.
 */
#include "app/features/report_cards/tessaly_reading_report_service.h"

#include "app/core/outside_text.h"
#include "app/features/report_cards/reading_report_chart_data.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tessaly::report_cards {

using documents::PdfPages;
using documents::PdfPanelStyle;
using documents::PdfTable;
using documents::PdfTableColumn;
using documents::PdfText;
using documents::sized;

namespace {

const QColor kTestedGrey(0x9E, 0x9E, 0x9E);
const QColor kAimAmber(0xD9, 0x77, 0x06);

// The level colour is the final return, so it also covers a value outside the enum. With no
// default label, a compiler can warn when a new metric has no case here.
QColor metricColour(ReadingReportMetric metric) {
    switch (metric) {
    case ReadingReportMetric::readingSpeed:
        return QColor(0x25, 0x63, 0xEB);
    case ReadingReportMetric::comprehension:
        return QColor(0x0F, 0x76, 0x6E);
    case ReadingReportMetric::level:
        break;
    }
    return QColor(0x7C, 0x3A, 0xED);
}

// Afrikaans comes first, so swapped arguments compile but reverse the label. The texts are decoded
// as UTF-8, which "Ruimtelike Oriëntasie" depends on.
QString bilingual(const char* afrikaans, const char* english) {
    return QString::fromUtf8(afrikaans) + QStringLiteral(" / ") + QString::fromUtf8(english);
}

PdfPanelStyle readingPanel() {
    PdfPanelStyle style;
    style.fill = report_colours::kPanel;
    style.border = report_colours::kPanelBorder;
    style.radius = 8;
    style.padding = 8;
    return style;
}

// Makes one column per weight and leaves head and rows to the caller. The weights must match the
// cells in a row: five for the overview, six for the term table.
PdfTable readingTable(const ReportAssets& a, const QList<double>& weights) {
    PdfTable table;
    for (double w : weights) {
        PdfTableColumn c;
        c.weight = w;
        table.columns.append(c);
    }
    table.headFont = sized(a.bold, 8.5);
    table.bodyFont = sized(a.base, 8.5);
    table.headFill = report_colours::kHeadFill;
    table.headText = report_colours::kNavy;
    table.bodyText = report_colours::kInk;
    table.rule = report_colours::kRule;
    table.ruleWidth = 0.5;
    table.padY = 2.5;
    return table;
}

// Rounds to a whole number, halves away from zero, so a tick at 12.5 is labelled "13".
QString tickLabel(double value) {
    return QString::number(std::llround(value));
}

// One lesson chart: the title, the plot (or its empty note), the caption and the legend.
void drawProgressChart(PdfPages& pages, const ReportAssets& a, const ReadingReportChartData& data) {
    const QColor colour = metricColour(data.metric());
    const QFont titleFont = sized(a.bold, 10.5);
    const QFont small = sized(a.base, 7.5);
    const double chartHeight = 125;
    const double titleH = pages.lineHeight(titleFont);
    const double captionH = pages.lineHeight(small);
    // Asks for title, plot, caption and legend in one go before anything is drawn, so the title is
    // not parted from its chart. A change to a height or gap further down needs the same change in
    // this sum.
    pages.ensure(titleH + 4 + chartHeight + 4 + 2 * captionH + 6);
    pages.text(QRectF(pages.left(), pages.y(), pages.width(), titleH), titleFont, colour,
               data.title());
    pages.space(titleH + 4);

    const QRectF box(pages.left(), pages.y(), pages.width(), chartHeight);
    const auto segments = data.segments();
    // With nothing to plot, a note fills a box of the same size. The caption and legend still
    // follow, so the tested and aim values stay readable there.
    if (segments.isEmpty()) {
        pages.fill(box, QColor(0xFA, 0xFB, 0xFC), 6);
        pages.frame(box, report_colours::kPanelBorder, 0.6, 6);
        pages.text(box, sized(a.base, 9), report_colours::kMuted,
                   QStringLiteral("No results recorded for these completed lessons."),
                   Qt::AlignCenter);
    } else {
        // The labels are measured first because the widest one decides where the plot's left edge
        // lies.
        const QList<double> yTicks = data.valueTicks();
        double labelW = 0;
        for (double t : yTicks)
            labelW = std::max(labelW, pages.textWidth(small, tickLabel(t)));
        // Leaves the label width plus 6 on the left, 8 on the right and a line for lesson numbers
        // below. With labels 14 wide in a box 500 wide, the plot starts 20 in and is 472 wide.
        const QRectF plot(box.left() + labelW + 6, box.top() + 2, box.width() - labelW - 6 - 8,
                          box.height() - 2 - captionH - 3);
        // Keeps yOf from dividing by zero when the data has no positive maximum.
        const double maxY = data.maxY() > 0 ? data.maxY() : 1;
        const double span = data.maxX() - data.minX();
        // Five points of room at both ends of the value axis.
        const auto yOf = [&](double v) {
            // Page y grows downwards, hence the subtraction from the bottom. With a plot 110 high
            // and maxY 200, a value of 0 sits 5 above the bottom, 100 sits 55 above it and 200
            // sits 105 above it.
            return plot.bottom() - 5 - (v / maxY) * (plot.height() - 10);
        };
        const auto xOf = [&](double x) {
            // Maps minX to the left edge and maxX to the right. With minX 0.5 and maxX 4.5, lesson
            // 2 lies at 1.5 / 4, or 0.375 of the width. A span of zero puts every point on the
            // left edge instead of dividing by zero.
            return plot.left() + (span > 0 ? (x - data.minX()) / span : 0) * plot.width();
        };
        for (double t : yTicks) {
            const double y = yOf(t);
            pages.line(QPointF(plot.left(), y), QPointF(plot.right(), y), QColor(0xE5, 0xE7, 0xEB),
                       0.4);
            // The label box is one line high and centred on y, which lines the number up with its
            // grid line.
            const double h = pages.lineHeight(small);
            pages.text(QRectF(box.left(), y - h / 2, labelW, h), small, report_colours::kMuted,
                       tickLabel(t), Qt::AlignRight | Qt::AlignVCenter);
        }
        pages.line(plot.bottomLeft(), plot.bottomRight(), QColor(0x9C, 0xA3, 0xAF), 0.6);
        pages.line(plot.bottomLeft(), plot.topLeft(), QColor(0x9C, 0xA3, 0xAF), 0.6);
        // Both ends of the axis join the session ticks and get a mark. An end that happened to be
        // a whole number would be labelled as well.
        QList<double> xTicks{data.minX()};
        for (int t : data.sessionTicks())
            xTicks.append(t);
        xTicks.append(data.maxX());
        for (double t : xTicks) {
            const double x = xOf(t);
            pages.line(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 2.5),
                       QColor(0x9C, 0xA3, 0xAF), 0.5);
            // Only whole lesson numbers are labelled, so both ends stay bare.
            if (std::floor(t) != t)
                continue;
            const QString label = QString::number(int(t));
            const double w = pages.textWidth(small, label) + 4;
            pages.text(QRectF(x - w / 2, plot.bottom() + 3, w, captionH), small,
                       report_colours::kMuted, label, Qt::AlignHCenter | Qt::AlignTop);
        }
        // Clipping and paths need the painter itself. When there is none, the curve is skipped but
        // the cursor still moves on below, so the layout keeps the same height.
        if (QPainter* p = pages.painter()) {
            // Paired with the restore after the runs. Without it the clip would stay in force and
            // cut off the caption, the legend and whatever is drawn later.
            p->save();
            // The margin of 4 leaves dots of radius 3 whole when they sit on the plot's edge, yet
            // a reference value well above maxY cannot be drawn across the title.
            p->setClipRect(plot.adjusted(-4, -4, 4, 4));
            p->setBrush(Qt::NoBrush);
            // Draws a level line over the full width for a value that exists, and nothing for one
            // that does not.
            const auto reference = [&](std::optional<int> value, const QColor& c) {
                if (!value)
                    return;
                p->setPen(QPen(c, 0.8));
                p->drawLine(QPointF(xOf(data.minX()), yOf(*value)),
                            QPointF(xOf(data.maxX()), yOf(*value)));
            };
            // The reference lines go down before the results, so the curve and its dots lie on top
            // where they meet.
            reference(data.tested(), kTestedGrey);
            reference(data.aim(), kAimAmber);
            // Each run gets a path of its own, so no line bridges the lessons missing between two
            // runs. A run of one lesson has nothing to join and shows as a single dot.
            for (const QList<QPointF>& run : segments) {
                QPainterPath path;
                for (int i = 0; i < run.size(); ++i) {
                    const QPointF at(xOf(run[i].x()), yOf(run[i].y()));
                    i == 0 ? path.moveTo(at) : path.lineTo(at);
                }
                p->setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                // Needed on each pass: the dots of the previous run leave a solid brush behind,
                // and drawPath would then fill the area enclosed by the curve.
                p->setBrush(Qt::NoBrush);
                p->drawPath(path);
                // The dots are filled without an outline, which keeps their radius at exactly 3.
                p->setPen(Qt::NoPen);
                p->setBrush(colour);
                for (const QPointF& point : run)
                    p->drawEllipse(QPointF(xOf(point.x()), yOf(point.y())), 3, 3);
            }
            p->restore();
        }
    }
    // Nothing in the plot moved the cursor, as everything there was placed from box. This single
    // step passes the whole chart area, whether it holds a plot or the note.
    pages.space(chartHeight + 3);
    pages.text(QRectF(pages.left(), pages.y(), pages.width(), captionH), small,
               report_colours::kMuted, QStringLiteral("Completed lesson number"),
               Qt::AlignHCenter | Qt::AlignTop);
    pages.space(captionH + 2);

    struct Entry {
        QString text;
        QColor colour;
    };
    // The entry for the results is always there; tested and aim join only when they have a value,
    // in step with the reference lines. The tested entry uses a darker grey than its line, because
    // the same colour also prints its text.
    QList<Entry> legend{{QStringLiteral("Lesson result"), colour}};
    if (data.tested())
        legend.append({QStringLiteral("Tested: ") + QString::number(*data.tested()) +
                           QLatin1Char(' ') + data.unit(),
                       kTestedGrey.darker(115)});
    if (data.aim())
        legend.append({QStringLiteral("Aim: ") + QString::number(*data.aim()) + QLatin1Char(' ') +
                           data.unit(),
                       kAimAmber});
    const QFont legendFont = sized(a.base, 8);
    const double legendH = pages.lineHeight(legendFont);
    double x = pages.left();
    // Entries share one row and x carries the position along. Each takes 14 for its colour bar,
    // the text width plus 2, and a gap of 16: a text 50 wide moves the next entry 82 to the right.
    // There is no wrapping, so the texts together must fit the page width.
    for (const Entry& e : legend) {
        pages.fill(QRectF(x, pages.y() + legendH / 2 - 1.2, 10, 2.4), e.colour, 1.2);
        x += 14;
        const double w = pages.textWidth(legendFont, e.text) + 2;
        pages.text(QRectF(x, pages.y(), w, legendH), legendFont, e.colour, e.text,
                   Qt::AlignLeft | Qt::AlignTop);
        x += w + 16;
    }
    pages.space(legendH + 14);
}

} // namespace

TessalyReadingReportService::TessalyReadingReportService(ReportDocumentOptions options)
    : options_(std::move(options)) {}

QString TessalyReadingReportService::heading(const QString& title,
                                             const std::optional<QString>& term,
                                             std::optional<int> year) {
    return reportHeading(title, term, year, QStringLiteral("Reading Report"));
}

QString TessalyReadingReportService::fileName(const QString& studentName,
                                              const std::optional<QString>& term,
                                              std::optional<int> year) {
    return reportFileName(studentName, term, year, QStringLiteral("tessaly-reading-report"));
}

// The grade given as text wins, and blank text counts as absent: " Gr 4 " gives "Gr 4", while no
// text or only spaces with evaluation grade 3 gives "Grade 3".
QString TessalyReadingReportService::gradeLabel(const std::optional<QString>& grade,
                                                int evaluationGrade) {
    const QString text = grade.value_or(QString()).trimmed();
    return text.isEmpty() ? QStringLiteral("Grade ") + QString::number(evaluationGrade) : text;
}

// The inputs are taken by value, so the coroutine owns them. buildNow runs from start to end
// without a suspension point, so the thread that runs this is busy until the PDF is done.
QCoro::Task<GeneratedTessalyReadingReport>
TessalyReadingReportService::build(ReadingReportInputs inputs) const {
    GeneratedTessalyReadingReport report = buildNow(inputs);
    co_return report;
}

GeneratedTessalyReadingReport
TessalyReadingReportService::buildNow(const ReadingReportInputs& in) const {
    // Owns the fonts and images for the whole build. a and header.assets only refer to it, so it
    // must outlive the renderPdf call.
    const std::unique_ptr<ReportAssets> assets =
        loadReportAssets(resolvedBundleFolder(options_), in.avatar);
    const ReportAssets& a = *assets;
    const evaluation::EvaluationSession& s = in.evaluation;
    const ReadingReportInfo info(s, std::nullopt, in.useTestedWhenCurrentMissing);
    const auto extra = [&s](const char* key) {
        return s.infoExtras().value(QString::fromLatin1(key));
    };

    // The tested values are worked out once and used by both the overview table and the charts, so
    // the two cannot disagree.
    const std::optional<int> testedSpeed = info.testedReadingSpeed();
    const std::optional<int> testedComprehension = info.testedComprehension();
    // readingLevelUsed takes precedence; infoTestLevel is used only when it is missing.
    const std::optional<int> testedLevel =
        s.readingLevelUsed() ? s.readingLevelUsed() : s.infoTestLevel();
    // A recorded number of classes overrides the lesson count. With 12 recorded and 9 lessons, the
    // attendance panel shows 12 while the chart page still says 9. A number is present either way,
    // so the panel does not fall back to a dash.
    const int classes = s.infoNoClasses().value_or(in.progress.lessonCount);
    // Feedback of nothing but spaces counts as empty and gets the standard sentence, so the panel
    // always has text.
    QString feedback = s.infoFeedback().trimmed();
    if (feedback.isEmpty())
        feedback = QStringLiteral("No therapist description added yet.");
    // The clock is read once, so the subtitle, the age and the "Generated" date agree even when
    // the build runs across midnight.
    const QDateTime now = reportNow(options_);
    const QDate today = now.date();
    // This plain form goes into the page setup as the document title. The heading drawn on the
    // page is made separately, with outside text isolated.
    const QString title = heading(in.title, in.term, in.year);

    ReportHeader header;
    header.assets = &a;
    header.centreName = in.centreName;
    // The title and the term come from outside: isolated, neither turns the other round.
    header.heading =
        reportHeading(in.title, in.term, in.year, QStringLiteral("Reading Report"), true);
    header.subtitle = reportSubtitle(in.term, in.year, today);
    header.studentName = in.studentName;

    const QStringList overviewHead{bilingual("Beskrywing", "Description"),
                                   bilingual("Toets", "Test"), bilingual("Huidiglik", "Current"),
                                   bilingual("Verbetering", "Progress"),
                                   bilingual("Mikpunt", "Aim")};
    // The leading space belongs to the unit, as the helpers put it straight after the number. The
    // percent sign has none.
    const QString wpm = QStringLiteral(" w.p.m");
    // The cells follow overviewHead: description, tested, current, progress, aim. A change in
    // comprehension is given in points, not percent: from 60% to 75% is 15 pp, although it is a
    // quarter more.
    const QList<QStringList> overview{
        {bilingual("Leesspoed", "Reading Speed"), valueOrDash(testedSpeed, wpm),
         valueOrDash(info.currentReadingSpeed(), wpm),
         stringOrDash(ReadingReportInfo::formatProgress(info.progressReadingSpeed(), wpm)),
         stringOrDash(extra("aim_reading_speed"), wpm)},
        {bilingual("Begrip", "Comprehension"),
         valueOrDash(testedComprehension, QStringLiteral("%")),
         valueOrDash(info.currentComprehension(), QStringLiteral("%")),
         stringOrDash(ReadingReportInfo::formatProgress(info.progressComprehension(),
                                                        QStringLiteral(" pp"))),
         stringOrDash(extra("aim_comprehension"), QStringLiteral("%"))},
        {bilingual("Vlak", "Level"), valueOrDash(testedLevel), valueOrDash(info.currentLevel()),
         stringOrDash(info.levelProgressLabel()), stringOrDash(extra("aim_level"))},
    };

    const evaluation::FinalPointScores& scores = info.scores();
    // score is a plain int and cannot say that a part was not done, so the matching total decides.
    // A total of 0 is still a value and prints the score; only a missing total gives "--".
    const auto point = [](std::optional<int> total, int score) {
        return total ? QString::number(score) : QStringLiteral("--");
    };
    // Builds the four term cells from numbered extras: the stem "position" reads position_1 to
    // position_4. A missing extra still yields a cell, so later terms do not slide into the wrong
    // column.
    const auto terms = [&s](const char* stem) {
        QStringList cells;
        for (int t = 1; t <= 4; ++t)
            cells << skillBand(s.infoExtras().value(QString::fromLatin1(stem) + QLatin1Char('_') +
                                                    QString::number(t)));
        return cells;
    };
    // Each row joins a name, a score and four term cells, six in all, to match journeyTable's
    // columns. The stems differ from the score names: "position" goes with spacialRelations and
    // "perception" with formPerception.
    const QList<QStringList> journey{
        QStringList{bilingual("Ruimtelike Oriëntasie", "Position in Space"),
                    point(s.spacialRelationsTotal(), scores.spacialRelations)} +
            terms("position"),
        QStringList{bilingual("Vormwaarneming", "Form Perception"),
                    point(s.formPerceptionTotal(), scores.formPerception)} +
            terms("perception"),
        QStringList{bilingual("Opeenvolging", "Sequence"),
                    point(s.sequenceTotal(), scores.sequence)} +
            terms("sequence"),
        QStringList{bilingual("Ouditief", "Auditory"), point(s.auditoryTotal(), scores.auditory)} +
            terms("auditory"),
    };

    // A source label, when present, replaces the name of the path even if it is empty. Otherwise
    // basicSkills has its own name and any other path reads "Scientific".
    QString path;
    if (in.sourceLabel)
        path = *in.sourceLabel;
    else
        path = s.path() == evaluation::EvaluationPath::basicSkills ? QStringLiteral("Basic Skills")
                                                                   : QStringLiteral("Scientific");
    // The rows appear in this order. missingValueLabel, when set, takes the place of the last
    // update's date, but not of the generation date.
    const QList<QStringList> details{
        {QStringLiteral("Student"), in.studentName},
        {QStringLiteral("Student ID"), in.studentId},
        {QStringLiteral("Grade"), gradeLabel(in.grade, s.grade())},
        {QStringLiteral("Age"), ageLabel(in.dateOfBirth, today)},
        {QStringLiteral("Language"),
         s.language() == evaluation::AppLanguage::af ? QStringLiteral("af") : QStringLiteral("en")},
        {QStringLiteral("Last Evaluation Update"),
         in.missingValueLabel ? *in.missingValueLabel : reportDate(s.lastUpdated().date())},
        {QStringLiteral("Generated"), reportDate(today)},
        {QStringLiteral("Learning Path"), path},
    };

    // The order here is the order of drawing. The aims are the same extras the overview prints as
    // text, parsed here into numbers for the reference lines; a missing aim goes to its parser as
    // an empty string. Level has a parser of its own.
    const ReadingReportChartData charts[] = {
        ReadingReportChartData(
            in.progress, ReadingReportMetric::readingSpeed, testedSpeed,
            ReadingReportInfo::parseCurrent(extra("aim_reading_speed").value_or(QString()))),
        ReadingReportChartData(
            in.progress, ReadingReportMetric::comprehension, testedComprehension,
            ReadingReportInfo::parseCurrent(extra("aim_comprehension").value_or(QString()), 100)),
        ReadingReportChartData(
            in.progress, ReadingReportMetric::level, testedLevel,
            ReadingReportProgress::parseLevel(extra("aim_level").value_or(QString()))),
    };

    documents::PdfPageSetup setup;
    setup.title = title;
    setup.margins = QMarginsF(28, 28, 28, 28);
    // Captures the strings, tables and charts above by reference, so it may only run while
    // buildNow is still active. renderPdf is called with it before the function returns; do not
    // store it for later.
    const auto body = [&](PdfPages& pages) {
        drawReportHeader(pages, header);

        drawSectionTitle(pages, a.bold,
                         bilingual("Basiese Leesvaardighede", "Basic Reading Skills"));
        PdfTable overviewTable = readingTable(a, {2.8, 1.15, 1.15, 1.15, 1.15});
        overviewTable.head = overviewHead;
        overviewTable.rows = overview;
        pages.table(overviewTable);
        pages.space(5);
        pages.paragraphs({{QStringLiteral("Progress = Current - Tested, including levels moved up. "
                                          "Comprehension change is in percentage points (pp)."),
                           sized(a.base, 7.5), report_colours::kMuted}},
                         pages.left(), pages.width());
        pages.space(8);

        drawSectionTitle(pages, a.bold, bilingual("Toets", "Test"));
        PdfTable journeyTable = readingTable(a, {2.8, 1, 0.8, 0.8, 0.8, 0.8});
        journeyTable.head = QStringList{bilingual("Beskrywing", "Description"),
                                        bilingual("Toets", "Test"),
                                        QStringLiteral("1"),
                                        QStringLiteral("2"),
                                        QStringLiteral("3"),
                                        QStringLiteral("4")};
        journeyTable.rows = journey;
        // Starts at 1 so that the description column keeps its default alignment. The columns must
        // exist by now, which readingTable has seen to.
        for (int c = 1; c < journeyTable.columns.size(); ++c)
            journeyTable.columns[c].align = Qt::AlignHCenter;
        pages.table(journeyTable);
        pages.space(8);

        drawSectionTitle(pages, a.bold, bilingual("Interpretasie", "Interpretation"));
        const QFont legendFont = sized(a.base, 8.5);
        pages.panel(
            readingPanel(),
            {{QStringLiteral("Kode / Code • ") +
                  bilingual("Beskrywing van Assessering", "Description of Assessment"),
              sized(a.bold, 9), report_colours::kNavy, Qt::AlignLeft, 4},
             {QStringLiteral("4  ") +
                  bilingual("Uitsonderlike prestasie", "Exceptional performance"),
              legendFont, report_colours::kInk, Qt::AlignLeft, 1.5},
             {QStringLiteral("3  ") + bilingual("Voldoende prestasie", "Adequate performance"),
              legendFont, report_colours::kInk, Qt::AlignLeft, 1.5},
             {QStringLiteral("2  ") + bilingual("Gedeeltelik bereik", "Partially achieved"),
              legendFont, report_colours::kInk, Qt::AlignLeft, 1.5},
             {QStringLiteral("1  ") + bilingual("Nie bereik nie", "Not achieved"), legendFont,
              report_colours::kInk}});
        pages.space(8);

        drawSectionTitle(pages, a.bold,
                         bilingual("Aantal Klasse Bygewoon", "Number of Classes Attended"));
        pages.panel(readingPanel(),
                    {{valueOrDash(classes), sized(a.bold, 18), report_colours::kNavy}});
        pages.space(8);

        drawSectionTitle(pages, a.bold,
                         QStringLiteral("Ons beleef u kind by die Leessentrum as volg:"));
        pages.paragraphs(
            {{QStringLiteral("At the reading centre, we experience your child as follows:"),
              sized(a.base, 8.5), report_colours::kMuted, Qt::AlignLeft, 5}},
            pages.left(), pages.width());
        pages.panel(readingPanel(), {{feedback, sized(a.base, 9.5), report_colours::kInk}});
        pages.space(8);

        // Set up by hand instead of through readingTable, because it has no head row, needs a
        // fixed width for the labels and marks its value column as outside text.
        PdfTable detailTable;
        PdfTableColumn label;
        label.fixed = 130;
        label.colour = report_colours::kMuted;
        // The values hold the learner's name and what staff typed.
        PdfTableColumn value;
        value.outside = true;
        detailTable.columns = {label, value};
        detailTable.rows = details;
        detailTable.bodyFont = sized(a.base, 8.5);
        detailTable.bodyText = report_colours::kInk;
        detailTable.rule = report_colours::kRule;
        detailTable.ruleWidth = 0.5;
        detailTable.grid = false;
        detailTable.padY = 2.5;
        // The details stay together under their title.
        pages.ensure(pages.tableHeight(detailTable) + 22);
        drawSectionTitle(pages, a.bold, QStringLiteral("Evaluation Details"));
        pages.table(detailTable);

        // The chart page.
        pages.newPage();
        const QFont pageTitle = sized(a.bold, 14);
        pages.paragraphs(
            {{bilingual("Vordering per Les", "Progress by Lesson Session"), pageTitle,
              report_colours::kNavy, Qt::AlignLeft, 3},
             {text::isolatedOutsideText(in.studentName), sized(a.bold, 11), report_colours::kInk,
              Qt::AlignLeft, 2},
             {QString::number(in.progress.lessonCount) +
                  QStringLiteral(" completed lesson sessions. Each session is counted once, in "
                                 "completion order."),
              sized(a.base, 9), report_colours::kMuted, Qt::AlignLeft, 14}},
            pages.left(), pages.width());
        // Leaves the body early, so the charts and the closing note are skipped while the page
        // keeps its title, name and count of 0 lessons. Only the lambda returns here; the PDF is
        // still finished and handed back.
        if (in.progress.lessons.isEmpty()) {
            pages.paragraphs({{QStringLiteral("Graphs will appear after completed lesson sessions "
                                              "are recorded."),
                               sized(a.base, 10), report_colours::kInk}},
                             pages.left(), pages.width());
            return;
        }
        // Each chart asks for its own room, so the page can change between two charts but not
        // between a title and its plot.
        for (const ReadingReportChartData& chart : charts)
            drawProgressChart(pages, a, chart);
        pages.paragraphs({{QStringLiteral("Missing results leave gaps. Level history shows the "
                                          "level used for each lesson; Current includes "
                                          "subsequent level-ups."),
                           sized(a.base, 8), report_colours::kMuted}},
                         pages.left(), pages.width());
    };

    GeneratedTessalyReadingReport out;
    out.bytes = documents::renderPdf(setup, body);
    out.fileName = fileName(in.studentName, in.term, in.year);
    return out;
}

} // namespace tessaly::report_cards
