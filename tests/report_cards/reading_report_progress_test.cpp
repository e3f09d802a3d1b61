/*
 * Checks the reading progress figures at each stage: reading a level from text, folding result
 * rows into numbered lessons, working out axes and line segments for one metric, and the Qt panel
 * that draws them. Rows built by row() go through fromResults, while the chart tests skip that
 * step and hand over lessons made by lessons() or numbered(). A missing result stays an empty
 * optional all the way, so it ends up as a gap in a line and not as a zero. The panel test creates
 * widgets, so a QApplication must exist before it runs.
 */
#include "app/features/report_cards/reading_report_chart_data.h"
#include "app/screens/evaluation/reading_report_progress_charts.h"
#include "tests/support/printers.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <gtest/gtest.h>

using namespace tessaly::report_cards;

namespace {

// The type, session and date are inserted after the extras, so they win if an extra uses the same
// key. A null session leaves "session_id" out of the map altogether, which is not the same as an
// empty id.
QVariantMap row(const char* type, const char* session, const char* date, QVariantMap extra = {}) {
    extra.insert(QStringLiteral("type"), QString::fromLatin1(type));
    if (session)
        extra.insert(QStringLiteral("session_id"), QString::fromLatin1(session));
    extra.insert(QStringLiteral("date_taken"), QString::fromLatin1(date));
    return extra;
}

// Keeps lessonCount equal to the list size and leaves the latest values and the online level at
// their defaults.
ReadingReportProgress lessons(const QList<ReadingReportLesson>& list) {
    ReadingReportProgress p;
    p.lessons = list;
    p.lessonCount = int(list.size());
    return p;
}

// Fills all three metrics in every lesson, so only the count matters to the tick tests. Lesson 2,
// for example, is speed 82, comprehension 50, level 3.
ReadingReportProgress numbered(int n) {
    QList<ReadingReportLesson> list;
    for (int i = 1; i <= n; ++i)
        list.append({i, 80 + i, 50, 3});
    return lessons(list);
}

} // namespace

TEST(ReadingReportProgress, ParseLevel) {
    // A bare number or one after "level" or "vlak" is read, in either case and with spare spaces.
    // Decimals pass only when they are zeros.
    for (const char* text : {"3", "Level 3", "LEVEL3", "vlak 3", "3.0", "3.00", " level  3 "})
        EXPECT_EQ(ReadingReportProgress::parseLevel(QString::fromLatin1(text)), 3) << text;
    // 3.5 is refused, not rounded, and a number too large for an int gives no level instead of
    // wrapping round.
    for (const char* text : {"3.5", "L3", "level", "", "four", "99999999999"})
        EXPECT_EQ(ReadingReportProgress::parseLevel(QString::fromLatin1(text)), std::nullopt)
            << text;
    EXPECT_EQ(ReadingReportProgress::parseLevel(QVariant(4)), 4);
    EXPECT_EQ(ReadingReportProgress::parseLevel(QVariant()), std::nullopt);
}

TEST(ReadingReportProgress, LessonsAndLatestValuesFromRows) {
    const QList<QVariantMap> rows{
        // Lesson b finished first, then a; c never finished.
        row("lesson_done", "b", "2024-03-01T10:00:00", {{"level", "Level 2"}}),
        row("reading", "b", "2024-03-01T09:00:00", {{"reading_wpm", 70}}),
        row("comprehension", "b", "2024-03-01T09:30:00", {{"score", 60}}),
        row("lesson_done", "a", "2024-03-05T10:00:00", {{"reading_wpm", 90}, {"level", "3"}}),
        row("reading", "a", "2024-03-05T09:00:00"),
        row("reading", "c", "2024-03-09T09:00:00", {{"reading_wpm", 99}, {"level", "vlak 4"}}),
        row("comp", nullptr, "2024-03-10T09:00:00", {{"score", 150}}),
        row("comp", nullptr, "2024-03-08T09:00:00", {{"score", 72.4}}),
        // Another learner's row is ignored; a row without a slug counts.
        row("reading", "z", "2024-04-01T09:00:00",
            {{"reading_wpm", 200}, {"student_slug", "someone-else"}}),
        row("reading", "z", "2024-04-01T09:00:00", {{"student_slug", " pupil-one "}}),
    };
    // Lesson numbers follow the lesson_done dates, so b (1 March) is 1 and a (5 March) is 2.
    // Session c has no such row and gets no number, yet its values still count as the latest ones.
    const auto p = ReadingReportProgress::fromResults(rows, 7, QStringLiteral("pupil-one"));
    EXPECT_EQ(p.lessonCount, 2);
    ASSERT_EQ(p.lessons.size(), 2);
    // One lesson gathers the rows that share a session id: 70 from the reading row, 60 from the
    // comprehension row and 2 from "Level 2" on the lesson_done row.
    EXPECT_EQ(p.lessons[0], (ReadingReportLesson{1, 70, 60, 2}));
    // The only speed of lesson a is on its lesson_done row.
    EXPECT_EQ(p.lessons[1], (ReadingReportLesson{2, 90, std::nullopt, 3}));
    // The speed of 9 March beats the 90 of 5 March. The April row of "pupil-one" is newer but
    // holds no speed, and must not blank this value.
    EXPECT_EQ(p.latestReadingSpeed, 99);
    // With 150 refused, the next newest score is 72.4 of 8 March, which becomes the whole number
    // 72.
    EXPECT_EQ(p.latestComprehension, 72); // 150 is above 100
    EXPECT_EQ(p.latestLevel, 4);
    EXPECT_EQ(p.onlineLevel, 7);
}

TEST(ReadingReportProgress, EqualCompletionTimesOrderBySessionId) {
    // Both rows carry the same time and s2 is listed first, so keeping the input order would
    // number the lessons the wrong way round. The session id settles the tie and s1 becomes lesson
    // 1.
    const QList<QVariantMap> rows{row("lesson_done", "s2", "2024-03-01T10:00:00", {{"level", 2}}),
                                  row("lesson_done", "s1", "2024-03-01T10:00:00", {{"level", 1}})};
    const auto p = ReadingReportProgress::fromResults(rows, std::nullopt, QStringLiteral("x"));
    ASSERT_EQ(p.lessonCount, 2);
    EXPECT_EQ(p.lessons[0].level, 1);
    EXPECT_EQ(p.lessons[1].level, 2);
    EXPECT_EQ(ReadingReportProgress::fromResults({}, std::nullopt, {}).lessonCount, 0);
}

TEST(ReadingReportChartData, AxesTicksAndSegments) {
    const ReadingReportProgress none;
    const ReadingReportChartData speed(none, ReadingReportMetric::readingSpeed);
    // The axis runs half a lesson past the last one, and no lessons leaves the same room as one
    // would.
    EXPECT_EQ(speed.maxX(), 1.5);
    EXPECT_TRUE(speed.sessionTicks().isEmpty());
    EXPECT_TRUE(speed.segments().isEmpty());
    // Without any values the axis still has a height: 50 in steps of 10 for speed, 2 in steps of 1
    // for level.
    EXPECT_EQ(speed.valueTicks(), (QList<double>{0, 10, 20, 30, 40, 50}));
    EXPECT_EQ(ReadingReportChartData(none, ReadingReportMetric::level).valueTicks(),
              (QList<double>{0, 1, 2}));

    struct Case {
        QList<int> speeds;
        std::optional<int> aim;
        double maxY;
    };
    // The top of the speed axis is a multiple of 50 that covers both results and aim. 100 fits
    // exactly and stays, 101 moves up to 150, and an aim of 180 lifts a chart whose only result is
    // 80 to 200.
    for (const Case& c : {Case{{50, 100}, {}, 100}, Case{{101}, {}, 150}, Case{{80}, 180, 200},
                          Case{{130}, {}, 150}}) {
        QList<ReadingReportLesson> list;
        for (int i = 0; i < c.speeds.size(); ++i)
            list.append({i + 1, c.speeds[i], {}, {}});
        const ReadingReportChartData d(lessons(list), ReadingReportMetric::readingSpeed, {}, c.aim);
        EXPECT_EQ(d.maxY(), c.maxY) << c.speeds.first();
    }
    // A top of 150 is split into five steps of 30.
    EXPECT_EQ(ReadingReportChartData(lessons({{1, 130, {}, {}}}), ReadingReportMetric::readingSpeed)
                  .valueTicks(),
              (QList<double>{0, 30, 60, 90, 120, 150}));
    const ReadingReportChartData level(lessons({{1, {}, {}, 7}}), ReadingReportMetric::level);
    EXPECT_EQ(level.valueInterval(), 2);
    // Steps of 2 reach 6 and would miss the top, so 7 is added as a last, shorter step.
    EXPECT_EQ(level.valueTicks(), (QList<double>{0, 2, 4, 6, 7}));
    EXPECT_EQ(ReadingReportChartData(numbered(1), ReadingReportMetric::comprehension).valueTicks(),
              (QList<double>{0, 20, 40, 60, 80, 100}));

    EXPECT_EQ(ReadingReportChartData(numbered(1), ReadingReportMetric::level).sessionTicks(),
              (QList<int>{1}));
    // Ticks start at lesson 1 and must end on the last lesson. With 7 lessons a step of 2 lands
    // there by itself; with 8 it stops at 7, so 8 is added; with 13 the step is 3.
    EXPECT_EQ(ReadingReportChartData(numbered(7), ReadingReportMetric::level).sessionTicks(),
              (QList<int>{1, 3, 5, 7}));
    EXPECT_EQ(ReadingReportChartData(numbered(8), ReadingReportMetric::level).sessionTicks(),
              (QList<int>{1, 3, 5, 7, 8}));
    EXPECT_EQ(ReadingReportChartData(numbered(13), ReadingReportMetric::level).sessionTicks(),
              (QList<int>{1, 4, 7, 10, 13}));

    const ReadingReportChartData gaps(
        lessons({{1, 80, {}, {}}, {2, {}, {}, {}}, {3, 95, {}, {}}, {4, 97, {}, {}}}),
        ReadingReportMetric::readingSpeed);
    // Lesson 2 has no speed, so the line breaks there. Lesson 1 stays as a segment of one point,
    // and x is the lesson number, not the index within the segment.
    EXPECT_EQ(gaps.segments(),
              (QList<QList<QPointF>>{{QPointF(1, 80)}, {QPointF(3, 95), QPointF(4, 97)}}));
}

TEST(ReadingReportProgressCharts, WhatThePanelShows) {
    // Tested values and aims are given here, but without lessons they must not bring up a chart.
    ReadingReportProgressCharts empty({ReadingReportProgress{}, 80, 60, 100, 90, 3, 5});
    QStringList texts;
    for (auto* l : empty.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Progress by lesson session"),
                                  QStringLiteral("Graphs will appear after completed lesson "
                                                 "sessions are recorded.")}));

    // Five lessons, level missing at lesson 3, no comprehension anywhere.
    QList<ReadingReportLesson> list;
    // The optional is spelled out because std::nullopt and a plain int have no common type for the
    // conditional.
    for (int i = 1; i <= 5; ++i)
        list.append({i, 80 + i, std::nullopt, i == 3 ? std::nullopt : std::optional<int>(i)});
    ReadingReportProgressCharts charts({lessons(list), 80, std::nullopt, 100, std::nullopt, 1, {}});
    const auto views = charts.findChildren<QChartView*>();
    ASSERT_EQ(views.size(), 2); // comprehension has no line
    const auto empties = charts.findChildren<QLabel*>(QStringLiteral("progress-chart-empty"));
    ASSERT_EQ(empties.size(), 1);
    EXPECT_EQ(empties.first()->text(),
              QStringLiteral("No results recorded for these completed lessons."));

    QStringList legend;
    for (auto* l : charts.findChildren<QLabel*>(QStringLiteral("progress-chart-legend")))
        legend << l->text();
    // Labels come in the order speed, comprehension, level. Comprehension keeps its "Lesson
    // result" entry although it has no chart, and a tested value or aim that is not set adds no
    // entry.
    EXPECT_EQ(legend,
              (QStringList{QStringLiteral("● Lesson result"), QStringLiteral("Tested: 80 WPM"),
                           QStringLiteral("Aim: 100 WPM"), QStringLiteral("● Lesson result"),
                           QStringLiteral("● Lesson result"), QStringLiteral("Tested: 1 level")}));

    // The level chart: two lines around the gap, the tested line dashed, labels 1 to 5.
    QChart* level = views[1]->chart();
    int lines = 0, dashed = 0;
    for (auto* series : level->series()) {
        auto* line = qobject_cast<QLineSeries*>(series);
        ASSERT_NE(line, nullptr);
        if (line->pen().style() == Qt::CustomDashLine)
            ++dashed;
        else
            ++lines;
    }
    // Levels 1, 2 and 4, 5 are the two solid lines, split at lesson 3. That lesson still has its
    // label on the axis below.
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(dashed, 1);
    auto* bottom = qobject_cast<QCategoryAxis*>(level->axes(Qt::Horizontal).first());
    EXPECT_EQ(bottom->categoriesLabels(), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(bottom->min(), 0.5);
    EXPECT_EQ(bottom->max(), 5.5);
    EXPECT_EQ(ReadingReportProgressCharts::tooltipText(4, 92, QStringLiteral("WPM")),
              QStringLiteral("Lesson 4\n92 WPM"));
}
