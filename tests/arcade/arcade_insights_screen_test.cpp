/*
 * Shows the arcade's insight and support widgets in a WidgetHarness and checks what a viewer would
 * see or could press. The tests go from the chart painter, compared by pixel and by coordinate,
 * through the detailed statistics and skill insights to the support page and its summary dialog.
 * Data comes from playedRound() and the referral journal, and widgets report back through
 * callbacks that append to a list of strings. Much of the checking is about who is looking: adult,
 * child, restricted hub or changed player. Widgets are found by object name, so those names are
 * part of what is tested.
 */
#include "app/core/platform/ui_platform.h"
#include "app/features/gamification/arcade/insights/arcade_referral_service.h"
#include "app/features/gamification/arcade/platform/services/current_arcade_player.h"
#include "app/screens/gamification/arcade/arcade_support_page.h"
#include "app/screens/gamification/arcade/widgets/arcade_detailed_stats.h"
#include "app/screens/gamification/arcade/widgets/arcade_scope_guard.h"
#include "app/screens/gamification/arcade/widgets/arcade_skill_insights.h"
#include "tests/arcade/insights_fixtures.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tessaly::arcade {
namespace {

using test::playedRound;
using test::WidgetHarness;

// The journal fixtures must belong to this learner. A report for a snapshot with another learner's
// round fails, which the getting-ready test below makes use of.
const ArcadeInsightScope kViewScope(QStringLiteral("scope-1"), QStringLiteral("kiran"));

// Allows a difference of under 40 in each colour channel, because smoothing blends the line with
// its background. Alpha is not compared.
bool nearLine(QColor c) {
    const QColor line = ArcadeSessionChartPainter::lineColor();
    return std::abs(c.red() - line.red()) < 40 && std::abs(c.green() - line.green()) < 40 &&
           std::abs(c.blue() - line.blue()) < 40;
}

// The pixel under the chart's point i, in the block's own image.
QColor pointPixel(const ArcadeChartBlock& block, const QImage& image, qsizetype i) {
    // pointAt answers in chart coordinates, so the chart's top left corner is added to reach the
    // block's image. The result is used as a pixel position without scaling, which assumes one
    // image pixel for each logical pixel.
    const QRectF area = block.chartRect();
    const QPointF p =
        ArcadeSessionChartPainter::pointAt(i, block.chart().values.size(), block.chart().values[i],
                                           block.chart().maximum, area.width(), area.height());
    return image.pixelColor((area.topLeft() + p).toPoint());
}

TEST(ArcadeChartTest, PointsLandWhereTheScaleSays) {
    ArcadeHistoryChart chart;
    chart.values = {0, 50, 100, 100};
    chart.maximum = 100;
    chart.topLabel = QStringLiteral("100%");
    chart.bottomLabel = QStringLiteral("0");
    auto* block = new ArcadeChartBlock(chart);
    WidgetHarness h(block, QSize(308, block->sizeHint().height()));
    const QImage image = h.grab();
    const QRectF area = block->chartRect();
    for (qsizetype i = 0; i < chart.values.size(); ++i)
        EXPECT_TRUE(nearLine(pointPixel(*block, image, i))) << i;
    // 0 sits 4 pixels above the bottom, 100 % 4 below the top; x from 4 to w − 4.
    EXPECT_EQ(ArcadeSessionChartPainter::pointAt(0, 4, 0, 100, 308, 110), QPointF(4, 106));
    // The 4 pixel margins leave 308 - 8 = 300 across, shared by three gaps of 100, so the last of
    // four points is at 4 + 300 = 304. Likewise 110 - 8 = 102 is the full height of the scale,
    // from 106 up to 4.
    EXPECT_EQ(ArcadeSessionChartPainter::pointAt(3, 4, 100, 100, 308, 110), QPointF(304, 4));
    // Above the middle point, halfway to the top line, nothing is drawn in the line's colour.
    const QPointF mid =
        ArcadeSessionChartPainter::pointAt(1, 4, 50, 100, area.width(), area.height());
    // Guards against a chart that passes the point checks because the whole area has the line's
    // colour. On a linear scale 110 high, value 50 lies at 106 - 51 = 55, and the probe at 30 is
    // well clear of the line.
    EXPECT_FALSE(nearLine(image.pixelColor((area.topLeft() + mid - QPointF(0, 25)).toPoint())));

    // One value sits at mid-width; the same values do not repaint.
    ArcadeHistoryChart one = chart;
    // With a single value there are no gaps to divide the width by, so it needs its own rule: 308
    // / 2 = 154. The maximum is changed too, which keeps the point at three quarters of the
    // height.
    one.values = {3};
    one.maximum = 4;
    block->setChart(one);
    const QImage single = h.grab();
    EXPECT_TRUE(nearLine(pointPixel(*block, single, 0)));
    EXPECT_EQ(ArcadeSessionChartPainter::pointAt(0, 1, 3, 4, 308, 110).x(), 154);
    EXPECT_TRUE(
        ArcadeSessionChartPainter({1, 2}, 4).shouldRepaint(ArcadeSessionChartPainter({1, 3}, 4)));
    // Equal values with a new maximum still move each point, so the maximum has to take part in
    // the comparison as well.
    EXPECT_TRUE(
        ArcadeSessionChartPainter({1, 2}, 4).shouldRepaint(ArcadeSessionChartPainter({1, 2}, 5)));
    EXPECT_FALSE(
        ArcadeSessionChartPainter({1, 2}, 4).shouldRepaint(ArcadeSessionChartPainter({1, 2}, 4)));
    // The name must follow the chart set last, not the one given to the constructor.
    EXPECT_EQ(block->accessibleName(), one.accessibleLabel);
}

TEST(ArcadeDetailedStatsTest, FiltersRebuildTheView) {
    QList<ArcadeGameSession> rounds;
    for (int d = 1; d <= 7; ++d) {
        ArcadeGameSession s = playedRound(QStringLiteral("word_rocket"), 100 * d);
        // Gives each of the seven rounds its own content version, so they cannot share one
        // accuracy history. The view nevertheless shows six charts, as checked below.
        s.contentVersion = QStringLiteral("v%1").arg(d);
        rounds.append(s);
    }
    // The one round of another game is also in Afrikaans. That makes the game and language filters
    // depend on each other: choosing this game first leaves an empty English view.
    rounds.append(playedRound(QStringLiteral("hangman"), 900, 6, 3, QStringLiteral("af")));
    auto* view = new ArcadeDetailedStats(rounds, QStringLiteral("en"), QStringLiteral("en"));
    WidgetHarness h(view, QSize(700, 2400));
    EXPECT_EQ(view->charts().size(), 6);
    EXPECT_TRUE(h.visibleText().contains(QStringLiteral("7 saved rounds in English")));
    EXPECT_TRUE(h.visibleText().contains(
        QStringLiteral("Choose an activity to see its difficulty history.")));

    // The object name ends in the current choice and changes with it. Each choice rebuilds the
    // view, so the combo box is looked up again under its new name and the old pointer is not used
    // after the events have run.
    auto* game = h.find<QComboBox>(QStringLiteral("arcade-stats-game:all"));
    ASSERT_TRUE(game);
    ASSERT_EQ(game->count(), 3); // all, then by name: Quan-dra Words, Word Rocket
    EXPECT_EQ(game->itemText(1), QStringLiteral("Quan-dra Words"));
    game->setCurrentIndex(1);
    // QComboBox sends activated for a choice made by the user and not for setCurrentIndex, so the
    // test emits it by hand.
    Q_EMIT game->activated(1);
    QCoreApplication::processEvents();
    // processEvents alone may leave widgets queued by deleteLater in place. Sending the deferred
    // deletes removes the old controls, so the searches below see just the rebuilt view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->selectedGame(), QStringLiteral("hangman"));
    EXPECT_TRUE(h.find<QComboBox>(QStringLiteral("arcade-stats-game:hangman")));
    EXPECT_TRUE(h.visibleText().contains(QStringLiteral("0 saved rounds in English")));
    EXPECT_TRUE(h.visibleText().contains(
        QStringLiteral("Complete an activity in this language to start your history.")));

    auto* language = h.find<QComboBox>(QStringLiteral("arcade-stats-language:en"));
    ASSERT_TRUE(language);
    // The game chosen before must survive this second rebuild: the single Afrikaans round appears
    // because hangman is still selected.
    language->setCurrentIndex(1);
    Q_EMIT language->activated(1);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(h.find<QComboBox>(QStringLiteral("arcade-stats-language:af")));
    EXPECT_TRUE(h.visibleText().contains(QStringLiteral("1 saved round in Afrikaans")));
    ASSERT_EQ(view->charts().size(), 2); // difficulty and one accuracy chart
    // The fourth argument of playedRound is the difficulty, and the hangman round was made with 3,
    // so the difficulty chart ends there.
    EXPECT_EQ(view->charts().front()->chart().topLabel, QStringLiteral("Difficulty 3"));
}

// Built from the journal that also triggers the support suggestion. Its language panel has the
// status Needs attention, which the action test relies on.
ArcadeSkillInsightsReport attentionReport() {
    return ArcadeSkillInsightsService::report(kViewScope, test::referralJournal());
}

TEST(ArcadeSkillInsightsViewTest, ColumnsFollowWidthAndTextSize) {
    // Two columns need a width of at least 740 at normal text size. The same width with text at
    // 1.4 falls back to one, so larger text is not squeezed into narrow panels.
    EXPECT_EQ(ArcadeSkillInsights::columnsFor(739, 1.0), 1);
    EXPECT_EQ(ArcadeSkillInsights::columnsFor(740, 1.0), 2);
    EXPECT_EQ(ArcadeSkillInsights::columnsFor(740, 1.4), 1);
    auto* view = new ArcadeSkillInsights(attentionReport(), {}, QStringLiteral("en"));
    WidgetHarness h(view, QSize(739, 2000));
    EXPECT_EQ(view->columns(), 1);
    h.resize(QSize(900, 2000));
    EXPECT_EQ(view->columns(), 2);
    platform::overrideUiSettings(1.5, std::nullopt);
    // One pixel wider on purpose: resizing to the same size raises no resize event, and the view
    // would have no occasion to pick up the new text scale.
    h.resize(QSize(901, 2000));
    EXPECT_EQ(view->columns(), 1);
    // The override is shared by the whole process, so it is cleared here to keep it from reaching
    // later tests.
    platform::overrideUiSettings(std::nullopt, std::nullopt);
}

TEST(ArcadeSkillInsightsViewTest, ActionsDependOnWhoIsLooking) {
    struct Row {
        const char* name;
        bool adult;
        bool callbacks;
        bool mission;
        bool support;
        bool bridge;
    };
    // The mission and support buttons need both an adult view and a callback, while the provider
    // bridge needs just the adult view. The last two rows supply the callbacks without an adult
    // view, so a callback alone must not reveal a button.
    const Row rows[] = {
        {"adult view", true, true, true, true, true},
        {"adult view without the optional callbacks", true, false, false, false, true},
        {"the child", false, true, false, false, false},
        {"a restricted hub (never an adult view)", false, true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before the view and captured by reference in the callbacks, so it has to last
        // as long as the view can still call them.
        QStringList calls;
        ArcadeSkillInsightsActions actions;
        actions.adultView = row.adult;
        actions.onContinue = [&](const ArcadeGameDefinition& g) { calls << u"play:" + g.id; };
        actions.onTryCheck = [&](const ArcadeGameDefinition& g) { calls << u"check:" + g.id; };
        actions.onOpenPack = [&](const SkillPackDefinition& p) { calls << u"pack:" + p.id; };
        if (row.callbacks) {
            actions.onCreateMission = [&](const ArcadeGameDefinition& g) {
                calls << u"mission:" + g.id;
            };
            actions.onProfessionalSupport = [&] { calls << QStringLiteral("support"); };
        }
        auto* view = new ArcadeSkillInsights(attentionReport(), actions, QStringLiteral("en"));
        WidgetHarness h(view, QSize(1000, 2600));
        QWidget* language = h.find(QStringLiteral("arcade-insight-language"));
        ASSERT_TRUE(language);
        // The comparison yields a bool that is matched against the row: exactly one mission button
        // in the language panel when expected, and otherwise not exactly one.
        EXPECT_EQ(
            language->findChildren<QPushButton*>(QStringLiteral("arcadeInsightMission")).size() ==
                1,
            row.mission);
        // Searched across the whole view, so a support button in any other panel would raise the
        // count above 1. The next check places that single button in the language panel.
        EXPECT_EQ(
            h.widget()->findChildren<QPushButton*>(QStringLiteral("arcadeInsightSupport")).size(),
            row.support ? 1 : 0);
        if (row.support)
            EXPECT_TRUE(language->findChild<QPushButton*>(QStringLiteral("arcadeInsightSupport")));
        EXPECT_EQ(h.find(QStringLiteral("arcadeInsightProviderBridge")) != nullptr, row.bridge);
        EXPECT_EQ(language->findChild<QLabel*>(QStringLiteral("arcadeInsightStatus"))->text(),
                  QStringLiteral("Needs attention"));
        // Trying the check and opening the pack are offered in every row, the child's included, so
        // these buttons are clicked without testing for them.
        language->findChild<QPushButton*>(QStringLiteral("arcadeInsightTryCheck"))->click();
        language->findChild<QPushButton*>(QStringLiteral("arcadeInsightPack"))->click();
        // The button is absent in three of the four rows, hence the test before the click. The
        // final check then covers both cases: the call is recorded exactly when the row expects
        // it.
        if (auto* support =
                language->findChild<QPushButton*>(QStringLiteral("arcadeInsightSupport")))
            support->click();
        EXPECT_TRUE(calls.contains(QStringLiteral("check:quick_reading_check")));
        EXPECT_TRUE(calls.contains(QStringLiteral("pack:reading_booster")));
        EXPECT_EQ(calls.contains(QStringLiteral("support")), row.support);
    }
}

TEST(ArcadeSkillInsightsViewTest, EvidenceLinesAndTrendSigns) {
    // The change is a fraction shown in whole points, with halves rounded away from zero: 0.125 is
    // 12.5 points and becomes +13, and -0.125 becomes -13. The plus sign follows the change before
    // rounding, so -0.004 reads 0 and not +0, while an exact 0.0 reads +0.
    const struct {
        double change;
        const char* text;
    } rows[] = {{-0.004, "0 points across matching rounds"},
                {0.0, "+0 points across matching rounds"},
                {-0.125, "-13 points across matching rounds"},
                {0.125, "+13 points across matching rounds"}};
    for (const auto& row : rows) {
        ArcadeSkillInsightsReport report = ArcadeSkillInsightsService::report(kViewScope, [] {
            ArcadePlatformSnapshot s;
            for (int i = 1; i <= 6; ++i)
                s.sessions.append(playedRound(QStringLiteral("cargo_recall"), 100 * i, 6));
            return s;
        }());
        // Overwrites the measured change in all evidence, so whichever trend label is found first
        // carries the row's value and the report's own calculation plays no part.
        for (ArcadeSectionInsight& s : report.sections)
            for (ArcadeActivityEvidence& e : s.evidence)
                e.change = row.change;
        auto* view = new ArcadeSkillInsights(report, {}, QStringLiteral("en"));
        WidgetHarness h(view, QSize(1000, 2600));
        auto* trend = h.find<QLabel>(QStringLiteral("arcadeInsightTrend"));
        ASSERT_TRUE(trend);
        EXPECT_EQ(trend->text(), QString::fromUtf8(row.text));
        EXPECT_TRUE(h.visibleText().contains(QStringLiteral("6 matching rounds · step 2 · EN")));
        EXPECT_TRUE(h.visibleText().contains(QStringLiteral("75% game accuracy")));
    }
    // All seven panels say so when nothing was played.
    auto* empty = new ArcadeSkillInsights(ArcadeSkillInsightsService::report(kViewScope, {}), {},
                                          QStringLiteral("af"));
    WidgetHarness h(empty, QSize(1000, 2600));
    EXPECT_EQ(h.visibleText().count(QStringLiteral("Nog geen gemete rondtes in hierdie area nie.")),
              7);
    EXPECT_EQ(h.visibleText().count(QStringLiteral("Meer bewyse nodig")), 7);
}

TEST(ArcadeSkillInsightsViewTest, AFailingReportShowsGettingReady) {
    ArcadeSkillInsightsCache cache;
    ArcadePlatformSnapshot foreign;
    // Belongs to amara while the scope names kiran, so the report cannot be made. The builder has
    // to turn that failure into a plain label, because an exception here would take the page down
    // with it.
    foreign.sessions.append(playedRound(QStringLiteral("word_rocket"), 100, 6, 2,
                                        QStringLiteral("en"), 60, QStringLiteral("amara")));
    QWidget* built = nullptr;
    EXPECT_NO_THROW(built = buildArcadeSkillInsights(
                        cache, kViewScope, std::make_shared<const ArcadePlatformSnapshot>(foreign),
                        {}, QStringLiteral("en")));
    auto* label = qobject_cast<QLabel*>(built);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), kArcadeGettingReady);
    // This widget was never given to a harness or a parent, so the test deletes it itself.
    delete built;
}

// Stands in for the hub behind a support page. The callbacks capture the fixture and the host
// keeps a pointer to its identity, so the fixture must be declared before the page and its
// harness, as the tests do.
struct SupportFixture {
    std::shared_ptr<const ArcadePlatformSnapshot> snapshot =
        std::make_shared<const ArcadePlatformSnapshot>(test::referralJournal());
    ArcadeRevision identity;
    bool restricted = false;
    bool scopeLost = false;
    bool parent = true;
    QStringList calls;

    ArcadeSupportHost host(bool parentView, bool withRequest) {
        ArcadeSupportHost h;
        // Read through callbacks each time, so a test can replace the snapshot or set a flag after
        // the host is made. The parentView value, by contrast, is copied once and stays fixed for
        // that page.
        h.snapshot = [this] { return snapshot; };
        h.studentName = QStringLiteral("Kiran Naidoo");
        h.uiLanguage = QStringLiteral("en");
        h.parentView = parentView;
        h.restricted = [this] { return restricted; };
        h.scopeLost = [this] { return scopeLost; };
        h.identity = &identity;
        // Left unset without the request, which is how the page can tell that direct booking is
        // not offered and that it has to open its dialog instead.
        if (withRequest)
            h.onRequestProfessionalAssessment = [this] { calls << QStringLiteral("booking"); };
        h.parentSignedIn = [this] { return parent; };
        h.toParentDashboard = [this] { calls << QStringLiteral("dashboard"); };
        h.toPublicLogin = [this] { calls << QStringLiteral("login"); };
        h.openSkillPacks = [this] { calls << QStringLiteral("packs"); };
        return h;
    }
};

TEST(ArcadeSupportPageTest, SuggestsOnlyWhenTheRuleDoes) {
    SupportFixture f;
    auto* page = new ArcadeSupportPage(f.host(true, true));
    WidgetHarness h(page, QSize(900, 4000));
    EXPECT_TRUE(page->suggesting());
    ASSERT_TRUE(h.find(QStringLiteral("arcadeSupportSuggestion")));
    EXPECT_TRUE(h.click(QStringLiteral("arcadeSupportContinue")));
    EXPECT_EQ(f.calls, QStringList{QStringLiteral("packs")});
    EXPECT_TRUE(h.find(QStringLiteral("support-chat-button")));
    EXPECT_TRUE(h.find(QStringLiteral("arcadeDetailedStats")));

    // The stored snapshot is const and shared, so a copy is edited and put in its place. One
    // assessment result fewer is enough to fall below the rule for a suggestion.
    ArcadePlatformSnapshot fewer = *f.snapshot;
    fewer.assessmentResults.removeLast();
    f.snapshot = std::make_shared<const ArcadePlatformSnapshot>(fewer);
    auto* quiet = new ArcadeSupportPage(f.host(true, true));
    WidgetHarness q(quiet, QSize(900, 4000));
    EXPECT_FALSE(quiet->suggesting());
    EXPECT_FALSE(q.find(QStringLiteral("arcadeSupportSuggestion")));
    // Without a suggestion the page still offers help in general words: the rule decides how
    // strongly support is put forward, not whether it can be reached.
    EXPECT_TRUE(q.visibleText().contains(QStringLiteral("Need a little more guidance?")));
    EXPECT_TRUE(q.visibleText().contains(QStringLiteral("Get professional support")));
}

TEST(ArcadeSupportPageTest, ProfessionalSupportFollowsTheView) {
    struct Row {
        const char* name;
        bool parentView;
        bool withRequest;
        bool restricted;
        bool scopeLost;
        bool parent;
        QStringList calls; // after "Open parent enrolment" when the dialog comes
        bool dialog;
    };
    // Direct booking needs both the parent view and the callback. In the child's hub the callback
    // is set but not used: the dialog comes first and leads to the login, as no parent is signed
    // in. A restricted or lost scope gives neither a call nor a dialog.
    const Row rows[] = {
        {"parent view with the booking",
         true,
         true,
         false,
         false,
         true,
         {QStringLiteral("booking")},
         false},
        {"parent view without it, a parent",
         true,
         false,
         false,
         false,
         true,
         {QStringLiteral("dashboard")},
         true},
        {"the child's hub, no parent signed in",
         false,
         true,
         false,
         false,
         false,
         {QStringLiteral("login")},
         true},
        {"restricted", true, true, true, false, true, {}, false},
        {"scope lost", true, true, false, true, true, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SupportFixture f;
        f.restricted = row.restricted;
        f.scopeLost = row.scopeLost;
        f.parent = row.parent;
        auto* page = new ArcadeSupportPage(f.host(row.parentView, row.withRequest));
        WidgetHarness h(page, QSize(900, 4000));
        // The click must succeed in every row, so the button stays present even where pressing it
        // has no effect.
        EXPECT_TRUE(h.click(QStringLiteral("arcadeGetProfessionalSupport")));
        auto* dialog = page->findChild<QDialog*>(QStringLiteral("arcadeProfessionalDialog"));
        EXPECT_EQ(dialog != nullptr, row.dialog);
        if (dialog) {
            EXPECT_TRUE(dialog->findChild<QLabel*>()->text() ==
                        QStringLiteral("Professional assessment"));
            // Where this leads depends on parentSignedIn: the dashboard for a parent, the login
            // otherwise. The recorded call shows which way was taken.
            dialog->findChild<QPushButton*>(QStringLiteral("arcadeOpenParentEnrolment"))->click();
        }
        EXPECT_EQ(f.calls, row.calls);
    }
}

TEST(ArcadeSupportPageTest, SummaryNeedsConsentAndTheSamePlayer) {
    SupportFixture f;
    auto* page = new ArcadeSupportPage(f.host(true, true));
    WidgetHarness h(page, QSize(900, 4000));
    // The clipboard is shared beyond the dialog, so a known text is placed there first; any
    // unwanted copy would replace it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ArcadeSummaryDialog* dialog = page->actions()->prepareSummary();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->copyButton()->isEnabled());
    EXPECT_FALSE(dialog->summaryLabel()->isVisible());
    // Called directly, going round the disabled button. The method has to check consent itself,
    // since the button's state protects just one of the ways in.
    dialog->copySummary();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    dialog->consent()->setChecked(true);
    EXPECT_TRUE(dialog->copyButton()->isEnabled());
    EXPECT_TRUE(
        dialog->summaryLabel()->text().startsWith(QStringLiteral("TESSALY PERFORMANCE SUMMARY")));
    EXPECT_TRUE(dialog->summaryLabel()->text().contains(QStringLiteral("Learner: Kiran Naidoo")));
    // Consent can be withdrawn, and the button must follow the box in both directions instead of
    // staying enabled after the first tick.
    dialog->consent()->setChecked(false);
    EXPECT_FALSE(dialog->copyButton()->isEnabled());
    dialog->consent()->setChecked(true);
    dialog->copyButton()->click();
    // The copied text must equal what the service makes from the same snapshot and name, so the
    // dialog neither shortens nor adds to it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              ArcadeReferralService::summary(*f.snapshot, QStringLiteral("Kiran Naidoo")));

    // A player change while it is open: the guard's notice, and copying does nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ArcadeSummaryDialog* second = page->actions()->prepareSummary();
    // Consent is given before the player changes, so the refusal to copy further down is due to
    // the change alone.
    second->consent()->setChecked(true);
    f.identity.bump();
    // Checked straight after the bump with no events processed in between, so the guard has to
    // notice the new revision at once and not on a later pass of the event loop.
    EXPECT_TRUE(second->guard()->changed());
    second->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

} // namespace
} // namespace tessaly::arcade
