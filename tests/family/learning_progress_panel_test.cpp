/*
 * Feeds made-up rounds to the learning progress panel and reads back the labels, bars and buttons
 * it makes of them. Each round starts as a JSON record and passes through learningResultsFromJson
 * into the panel's inputs, so the parser is tested along with the display. The rounds are dated
 * back from the current time, which keeps them inside the chosen period whenever the tests run.
 * Nothing waits for events: the panel must be up to date as soon as a click or setInputs()
 * returns.
 */
#include "app/features/family_core/learning_documents_json.h"
#include "app/screens/family_learning/learning_progress_panel.h"
#include "tests/support/zone_scope.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using family::LearningProgressPanel;
using family::LearningProgressPanelInputs;

const QString kPanelLearner = QStringLiteral("family_player:p-1");

// A fixed word round `hoursAgo` hours before now.
Json panelRecord(const QString& id, double accuracy, int hoursAgo, const char* kind = "practice",
                 const char* game = "word_rocket") {
    const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo);
    // The counts stay at 5 of 10 whatever accuracy is passed, and the 7499 ms do not match the
    // minute between start and end. A figure on the panel can therefore be traced to the field it
    // came from.
    return Json{{"id", id.toStdString()},
                {"kind", kind},
                {"gameId", game},
                {"language", "en"},
                {"difficulty", 2},
                {"contentVersion", "arcade-content-v1"},
                {"protocol", "arcade-indicators-v1"},
                {"attempts", 10},
                {"correct", 5},
                {"incorrect", 5},
                {"durationMs", 7499},
                {"startedAt", end.addSecs(-60).toString(Qt::ISODate).toStdString()},
                {"completedAt", end.toString(Qt::ISODate).toStdString()},
                {"accuracy", accuracy},
                {"adaptive", false}};
}

// Wraps the rounds in a results document as a server would send it. `hasMore` says that older
// records were left out, and the period starts at 30 days.
LearningProgressPanelInputs panelInputs(const QList<Json>& items, bool hasMore = false) {
    Json doc{{"items", Json::array()}, {"hasMore", hasMore}};
    for (const Json& i : items)
        doc["items"].push_back(i);
    LearningProgressPanelInputs in;
    in.response = family::learningResultsFromJson(doc);
    in.learnerId = kPanelLearner;
    in.initialDays = 30;
    return in;
}

// Six comparable rounds: the newest three at `recent`, the three before at 0.5.
QList<Json> panelTrend(double recent) {
    QList<Json> items;
    // Round 0 ended one hour ago and round 5 six hours ago, so the first three made are the
    // newest.
    for (int i = 0; i < 6; ++i)
        items.append(panelRecord(QStringLiteral("r-%1").arg(i), i < 3 ? recent : 0.5, 1 + i));
    return items;
}

// Leaves out labels that were explicitly hidden. isVisible() would not do here, because it is
// false for every child of a panel that has not been shown.
QStringList panelTexts(const QWidget& panel, const char* name) {
    QStringList out;
    for (const QLabel* l : panel.findChildren<QLabel*>(QString::fromLatin1(name)))
        if (!l->isHidden())
            out.append(l->text());
    return out;
}

// Looks for an exact text under any object name, and counts hidden labels too.
bool panelShows(const QWidget& panel, const QString& line) {
    for (const QLabel* l : panel.findChildren<QLabel*>())
        if (l->text() == line)
            return true;
    return false;
}

TEST(LearningPanel, TheChangeReadsInWholePointsHalvesAwayFromZero) {
    // The older rounds are at 0.5. A recent 0.504 is 0.4 points more and rounds to 0, so it reads
    // as similar. 0.505 is half a point more and becomes +1, and 0.495 is half a point less and
    // becomes -1. The status follows the rounded number.
    const struct {
        double recent;
        const char* status;
        const char* change;
    } rows[] = {
        {0.504, "→ Recent accuracy is similar",
         "0 percentage points: latest 3 rounds compared with the previous 3."},
        {0.505, "↗ Recent accuracy is higher",
         "+1 percentage points: latest 3 rounds compared with the previous 3."},
        {0.495, "↘ Recent accuracy is lower",
         "-1 percentage points: latest 3 rounds compared with the previous 3."},
    };
    for (const auto& row : rows) {
        LearningProgressPanel panel(panelInputs(panelTrend(row.recent)));
        EXPECT_EQ(panelTexts(panel, "learning-group-status"), QStringList{row.status})
            << row.recent;
        EXPECT_EQ(panelTexts(panel, "learning-group-change"), QStringList{row.change})
            << row.recent;
        EXPECT_EQ(panel.findChildren<QWidget*>(QStringLiteral("learning-chart-bar")).size(), 6);
    }
    // Seconds are rounded to the nearest whole one, so 7499 ms gives 7 and 7500 ms gives 8.
    EXPECT_EQ(family::learningSeconds(7499), 7);
    EXPECT_EQ(family::learningSeconds(7500), 8);
    LearningProgressPanel panel(panelInputs({panelRecord(QStringLiteral("r"), 0.5, 1)}));
    // The evidence is built when first opened.
    EXPECT_TRUE(panelTexts(panel, "learning-record-line").isEmpty());
    panel.findChild<QToolButton*>(QStringLiteral("learning-evidence-toggle"))->click();
    ASSERT_FALSE(panelTexts(panel, "learning-record-line").isEmpty());
    // The 7 seconds come from `durationMs`, not from the 60 seconds between the two times.
    EXPECT_TRUE(panelTexts(panel, "learning-record-line").first().endsWith("7 seconds recorded"));
}

TEST(LearningPanel, ChipsPeriodsAndTheFigureRow) {
    LearningProgressPanel panel(panelInputs(panelTrend(0.6)));
    panel.show();
    panel.resize(579, 800);
    // A minimum width above 579 would make resize() stop short of it, and the check of the narrow
    // layout would then mean nothing.
    ASSERT_EQ(panel.width(), 579);
    EXPECT_FALSE(panel.figuresInRow());
    panel.resize(580, 800);
    EXPECT_TRUE(panel.figuresInRow());

    // The ASSERT leaves only this lambda, so after a missing button the test is marked as failed
    // but carries on.
    auto click = [&panel](const QString& name) {
        auto* b = panel.findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
    };
    click(QStringLiteral("learning-period-30"));
    EXPECT_EQ(panel.days(), 30);
    click(QStringLiteral("learning-period-7"));
    EXPECT_EQ(panel.days(), 7);
    const QString language =
        QStringLiteral("learning-section-%1").arg(int(arcade::DevelopmentalSection::language));
    // Qt takes a single & in a button's text as a shortcut mark, so the label holds two to show
    // one. The 6 is the number of rounds in the section.
    EXPECT_EQ(panel.findChild<QPushButton*>(language)->text(), "Reading && Language · 6");
    click(language);
    EXPECT_EQ(panel.section(), arcade::DevelopmentalSection::language);
    // A second click on the chosen section clears the choice.
    click(language);
    EXPECT_FALSE(panel.section().has_value());

    // The same learner keeps the period; a new one starts again from the initial one.
    panel.setInputs(panelInputs(panelTrend(0.6)));
    // These inputs ask for 30 days again, but the 7 chosen by the click wins.
    EXPECT_EQ(panel.days(), 7);
    LearningProgressPanelInputs other = panelInputs(panelTrend(0.6));
    other.learnerId = QStringLiteral("family_player:p-2");
    panel.setInputs(other);
    EXPECT_EQ(panel.days(), 30);
}

// A check is not practice: it is counted in its own panel and adds nothing to the seven bars. The
// `true` passed below is `hasMore`, which brings up the warning about the latest 50 records.
TEST(LearningPanel, OnlyChecksGiveSevenZeroBarsAndTheChecksPanel) {
    LearningProgressPanel panel(
        panelInputs({panelRecord(QStringLiteral("c"), 0.5, 2, "check", "memory_check")}, true));
    const auto bars = panel.findChildren<QWidget*>(QStringLiteral("learning-week-bar"));
    ASSERT_EQ(bars.size(), 7);
    for (const QWidget* b : bars)
        EXPECT_TRUE(b->accessibleName().endsWith(": 0 practice rounds"));
    EXPECT_TRUE(panelShows(panel, QStringLiteral("No practice evidence for this selection yet. "
                                                 "This is an invitation to explore, not a "
                                                 "learning gap.")));
    EXPECT_EQ(panelTexts(panel, "learning-checks-count"), QStringList{"1 recorded checks"});
    EXPECT_EQ(panelTexts(panel, "learning-warning"),
              QStringList{"Only the latest 50 synced records are available here. Period totals "
                          "may be incomplete."});
}

TEST(LearningPanel, TheHeaderNotesAndAnEmptyPeriod) {
    Json a = panelRecord(QStringLiteral("twice"), 0.5, 1);
    Json b = a;
    // Two records now share an id but disagree on a count, so they cannot be compared and the
    // second warning appears.
    b["correct"] = 6;
    LearningProgressPanelInputs in = panelInputs({a, b, panelRecord(QStringLiteral("x"), 0.5, 2)});
    in.stale = true;
    in.onPractise = [](family::LearningResultRow) {};
    LearningProgressPanel panel(in);
    EXPECT_EQ(panelTexts(panel, "learning-warning"),
              (QStringList{"Showing previously received results while refresh is unavailable or "
                           "in progress.",
                           "Some records could not be compared safely and were left out of this "
                           "summary."}));
    // A handler is set, so the button is there, but it cannot be pressed while the results are
    // stale.
    auto* practise = panel.findChild<QPushButton*>(QStringLiteral("learning-practise"));
    ASSERT_NE(practise, nullptr);
    EXPECT_FALSE(practise->isEnabled());

    LearningProgressPanel empty(panelInputs({}));
    EXPECT_EQ(panelTexts(empty, "learning-fresh-page"),
              QStringList{"A fresh page in the learning story"});
    // With no records at all the week's bars are missing too, unlike the case with only checks,
    // which shows seven empty ones.
    EXPECT_TRUE(empty.findChildren<QWidget*>(QStringLiteral("learning-week-bar")).isEmpty());

    // The compact form: group cards only, and a game that is not built in alone when asked.
    LearningProgressPanelInputs compact =
        panelInputs({panelRecord(QStringLiteral("w"), 0.5, 1),
                     panelRecord(QStringLiteral("s"), 0.5, 1, "practice", "sky_painter")});
    compact.compact = true;
    compact.unsectionedOnly = true;
    LearningProgressPanel only(compact);
    // word_rocket is built in and so is left out. sky_painter is not, and its plain id serves as
    // the title.
    EXPECT_EQ(panelTexts(only, "learning-group-title"), QStringList{"sky_painter"});
    // One round is too little to compare, so the card shows neither a trend nor an accuracy.
    EXPECT_EQ(panelTexts(only, "learning-group-status"), QStringList{"··· Building a picture"});
    EXPECT_TRUE(panelTexts(only, "learning-group-accuracy").isEmpty());
    EXPECT_EQ(only.findChild<QWidget*>(QStringLiteral("learning-header")), nullptr);
}

} // namespace
} // namespace tessaly::test
