// The story overview: the practice mix ring as painted, its hit test, the legend's figures, the
// change cards, and the detail page that a refresh closes off.
#include "app/features/family_core/learning_documents_json.h"
#include "app/screens/family_learning/learning_progress_panel.h"
#include "app/screens/family_learning/learning_story_overview.h"
#include "app/screens/family_learning/practice_mix_chart.h"
#include "app/ui/navigator.h"
#include "app/ui/zovu_look.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using family::LearningStoryInputs;
using family::LearningStoryOverview;
using family::PracticeMixChart;
using family::PracticeSlice;

const QString kStoryLearner = QStringLiteral("family_player:p-1");

// Rounds are dated back from the real clock, since the inputs built below carry no time of their
// own. A smaller hoursAgo is a newer round, and whole hours keep the order clear.
Json storyRound(const QString& id, double accuracy, int hoursAgo,
                const char* game = "word_rocket") {
    // Start and end are both written in whole seconds from the same instant, so losing the
    // fraction leaves the span at 60 s, equal to durationMs.
    const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo);
    return Json{{"id", id.toStdString()},
                {"kind", "practice"},
                {"gameId", game},
                {"language", "en"},
                {"difficulty", 2},
                {"contentVersion", "arcade-content-v1"},
                {"protocol", "arcade-indicators-v1"},
                {"attempts", 8},
                {"correct", 4},
                {"incorrect", 4},
                {"durationMs", 60000},
                {"startedAt", end.addSecs(-60).toString(Qt::ISODate).toStdString()},
                {"completedAt", end.toString(Qt::ISODate).toStdString()},
                {"accuracy", accuracy},
                {"adaptive", false}};
}

// Fills in just the document and the learner. The callbacks and the stale flag keep their defaults
// until a test sets them.
LearningStoryInputs storyInputs(const QList<Json>& items) {
    Json doc{{"items", Json::array()}};
    for (const Json& i : items)
        doc["items"].push_back(i);
    LearningStoryInputs in;
    in.document = family::learningResultsFromJson(doc);
    in.learnerId = kStoryLearner;
    in.learnerName = QStringLiteral("Kiran");
    return in;
}

QStringList storyTexts(const QWidget& w, const char* name) {
    QStringList out;
    // Asks isHidden and not isVisible, because several stories here are never shown. In those
    // isVisible is false for every label, while isHidden picks out the labels that were hidden
    // themselves.
    for (const QLabel* l : w.findChildren<QLabel*>(QString::fromLatin1(name)))
        if (!l->isHidden())
            out.append(l->text());
    return out;
}

// Angles start at the top and run clockwise, because y grows downwards in an image: 0 is straight
// up from the centre and pi / 2 is directly to its right.
QColor ringPixel(const QImage& image, double angle, double radius) {
    const QPointF c(image.width() / 2.0, image.height() / 2.0);
    const QPointF p(c.x() + radius * std::sin(angle), c.y() - radius * std::cos(angle));
    return image.pixelColor(p.toPoint());
}

TEST(PracticeMix, OneSliceIsAFullRingLessItsGapAtTheTop) {
    const QColor colour = family::practiceSliceColour(arcade::DevelopmentalSection::language);
    // The large image makes the gap measurable. At radius 870 a gap of 0.035 rad is about 30
    // pixels wide, so a sample at its centre stays clear of the softened edges.
    QImage image(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    // Black stands for "not painted", which lets the test tell the background ring from untouched
    // pixels.
    image.fill(Qt::black);
    QPainter painter(&image);
    family::paintPracticeMix(painter, QRectF(image.rect()),
                             {{arcade::DevelopmentalSection::language, 4, colour}});
    // Painting has to be finished before the pixels are read.
    painter.end();
    // r 1000, stroke 260: the ring's middle at 870. The gap is 0.035 rad, centred on the top.
    const double radius = 870;
    const QColor top = ringPixel(image, 0, radius);
    EXPECT_NE(top, colour) << "the gap at the top";
    EXPECT_NE(top, QColor(Qt::black)) << "the background ring shows through the gap";
    // 0.03 rad is about 26 pixels from the top, beyond the gap's half width of about 15, so the
    // slice must already have its full colour there on both sides.
    for (double angle : {0.03, 0.5, M_PI, 1.5 * M_PI, 2 * M_PI - 0.03})
        EXPECT_EQ(ringPixel(image, angle, radius), colour) << angle;
    // Inside the hole and outside the ring nothing is drawn.
    EXPECT_EQ(ringPixel(image, 1.0, 600), QColor(Qt::black));
    // Radius 1001.5 is just past the ring but still within the square image, since at this angle
    // the point lies towards a corner.
    EXPECT_EQ(ringPixel(image, 1.0, 999.5 + 2), QColor(Qt::black));
}

TEST(PracticeMix, TapsOutsideTheRingOrInItsHoleSelectNothing) {
    // Three equal counts give each slice a third of the circle, 2π/3 or about 2.09 rad, laid
    // clockwise from the top. The last slice has no section and must be hit like the others.
    const QList<PracticeSlice> three = {{arcade::DevelopmentalSection::language, 1, Qt::red},
                                        {arcade::DevelopmentalSection::maths, 1, Qt::green},
                                        {std::nullopt, 1, Qt::blue}};
    QList<int> chosen;
    PracticeMixChart chart(
        three, [&](const PracticeSlice& s) { chosen.append(s.count); },
        QStringLiteral("Practice rounds"));
    const double r = PracticeMixChart::kSide / 2.0;
    const QPointF c(r, r);
    // Takes the distance from the centre as a fraction of the outer radius, so the cases hold
    // whatever kSide is.
    const auto at = [&](double angle, double fraction) {
        return chart.sliceAt(
            c + QPointF(fraction * r * std::sin(angle), -fraction * r * std::cos(angle)));
    };
    // The pairs 0.61 and 0.63, and 0.99 and 1.01, enclose the inner and outer limits of the ring.
    // The angles 0.01 either side of 2π/3 enclose the border between the first two slices, and 5.0
    // lies in the third, which runs from about 4.19 to 6.28.
    const struct {
        double angle;
        double fraction;
        std::optional<int> slice;
    } cases[] = {
        {0.2, 0.0, std::nullopt},
        {0.2, 0.61, std::nullopt},
        {0.2, 0.63, 0},
        {0.2, 0.99, 0},
        {0.2, 1.01, std::nullopt},
        {M_PI, 0.8, 1},
        {2 * M_PI / 3 - 0.01, 0.8, 0},
        {2 * M_PI / 3 + 0.01, 0.8, 1},
        {5.0, 0.8, 2},
    };
    for (const auto& k : cases)
        EXPECT_EQ(at(k.angle, k.fraction), k.slice) << k.angle << " " << k.fraction;
    PracticeMixChart empty(
        {}, [&](const PracticeSlice&) {}, QString());
    // A chart without slices has nothing to select, even for a point near its top edge.
    EXPECT_EQ(empty.sliceAt(QPointF(r, 10)), std::nullopt);
}

TEST(StoryOverview, SlicesFollowTheSectionsAndTheLegendRoundsEachShare) {
    // word_rocket is language, meteor_maths maths, memory_match memory: one round each.
    LearningStoryOverview equal(storyInputs({storyRound("a", 0.5, 1, "word_rocket"),
                                             storyRound("b", 0.5, 2, "meteor_maths"),
                                             storyRound("c", 0.5, 3, "memory_match")}));
    // The buttons are collected with their figures and compared as a list, so a wrong order fails
    // as well as a wrong number.
    QStringList figures;
    for (const QPushButton* b : equal.findChildren<QPushButton*>())
        if (b->objectName().startsWith(QStringLiteral("insight-skill-")))
            figures << b->objectName() + u'=' + b->property("figure").toString();
    // One round in three is rounded to 33% by itself. The shares add up to 99, and nothing is
    // added to make up the last point.
    EXPECT_EQ(figures, (QStringList{QStringLiteral("insight-skill-language=1 · 33%"),
                                    QStringLiteral("insight-skill-maths=1 · 33%"),
                                    QStringLiteral("insight-skill-memory=1 · 33%")}));

    // Only games that are not built in: one slice of other recorded practice at 100 %.
    LearningStoryOverview other(storyInputs(
        {storyRound("x", 0.5, 1, "not_a_game"), storyRound("y", 0.5, 2, "not_a_game")}));
    const auto* chart = other.findChild<PracticeMixChart*>();
    ASSERT_NE(chart, nullptr);
    // Both rounds of the unknown game fall into a single slice, marked by an empty section, and
    // the total is still the number of rounds.
    ASSERT_EQ(chart->slices().size(), 1);
    EXPECT_FALSE(chart->slices().first().section);
    EXPECT_EQ(chart->total(), 2);
    const auto* legend = other.findChild<QPushButton*>(QStringLiteral("insight-skill-other"));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->property("figure").toString(), QStringLiteral("2 · 100%"));
    // The accessible name gives the count in words, as a screen reader does not get the figure
    // property.
    EXPECT_EQ(legend->accessibleName(),
              QStringLiteral("Other recorded practice: 2 rounds. Explore results."));

    // No practice at all: the empty state and the note of no changes.
    LearningStoryOverview none(storyInputs({}));
    // With no rounds the chart is not created at all, rather than drawn empty, while the three
    // metrics remain and read 0.
    EXPECT_EQ(none.findChild<PracticeMixChart*>(), nullptr);
    EXPECT_NE(none.findChild<QWidget*>(QStringLiteral("story-mix-empty")), nullptr);
    EXPECT_EQ(storyTexts(none, "story-no-changes").size(), 1);
    EXPECT_EQ(storyTexts(none, "story-metric"), (QStringList{"0", "0", "0"}));
}

TEST(StoryOverview, ChangeCardsNameTheChangeInWholePoints) {
    // The change is the newer mean less the older one, in whole points. The first case gives 0.5 -
    // 0.625 = -0.125, or -12.5 points, which rounds away from zero to -13. Both values are exact
    // in binary, so this is a true half. A rise carries a plus sign and zero carries none.
    const struct {
        double recent;
        double before;
        const char* status;
        const char* points;
    } cases[] = {
        {0.5, 0.625, "↘ Recent accuracy is lower", "-13 percentage points across matching rounds"},
        {0.55, 0.5, "↗ Recent accuracy is higher", "+5 percentage points across matching rounds"},
        {0.5, 0.5, "→ Recent accuracy is similar", "0 percentage points across matching rounds"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.status);
        QList<Json> rounds;
        // The first three rounds, one to three hours old, are the recent ones; the three before
        // them give the figure to compare with.
        for (int i = 0; i < 6; ++i)
            rounds.append(
                storyRound(QStringLiteral("r-%1").arg(i), i < 3 ? k.recent : k.before, 1 + i));
        LearningStoryOverview story(storyInputs(rounds));
        EXPECT_EQ(storyTexts(story, "story-change-status"),
                  QStringList{QString::fromUtf8(k.status)});
        EXPECT_EQ(storyTexts(story, "story-change-points"),
                  QStringList{QString::fromUtf8(k.points)});
        EXPECT_EQ(storyTexts(story, "story-change-line"),
                  QStringList{QStringLiteral("Level 2 · English · 6 rounds")});
    }
    // Without six matching rounds no group has a trend: the first two groups, still building.
    LearningStoryOverview building(storyInputs({storyRound("a", 0.5, 1, "word_rocket"),
                                                storyRound("b", 0.5, 2, "meteor_maths"),
                                                storyRound("c", 0.5, 3, "memory_match")}));
    EXPECT_EQ(storyTexts(building, "story-change-status"),
              (QStringList{"✨ Building a clearer picture", "✨ Building a clearer picture"}));
    EXPECT_TRUE(storyTexts(building, "story-change-points").isEmpty());
    // Under the family look, whose buttons have a height and fill of their own, a card keeps its
    // own fill and the height of all its lines.
    auto* page = new QWidget;
    // The style sheet sits on the page, so the story added below inherits it as it would inside
    // the app.
    page->setStyleSheet(family::ZovuLook::theme().styleSheet);
    auto* column = new QVBoxLayout(page);
    QList<Json> rounds;
    // Six matching rounds, so that there is a group with a trend and a change card to measure.
    for (int i = 0; i < 6; ++i)
        rounds.append(storyRound(QStringLiteral("r-%1").arg(i), i < 3 ? 0.5 : 0.6, 1 + i));
    column->addWidget(new LearningStoryOverview(storyInputs(rounds)));
    // The card's height and fill are read below, so the page is given a real size first.
    WidgetHarness h(page, QSize(900, 1400));
    const QList<QPushButton*> cards = page->findChildren<QPushButton*>();
    int checked = 0;
    for (QPushButton* card : cards) {
        if (!card->objectName().startsWith(QStringLiteral("insight-change-")))
            continue;
        ++checked;
        // A plain QPushButton takes its size from its text and icon, not from a layout placed
        // inside it. The layout's own minimum is therefore what the height is compared with; a
        // shorter card would cut off lines.
        EXPECT_GE(card->height(), card->layout()->minimumSize().height());
        EXPECT_NE(card->grab().toImage().pixelColor(card->width() / 2, 4), QColor(0xB6A0FF));
    }
    // Without this count the test would pass when no card was found and the loop had checked
    // nothing.
    EXPECT_EQ(checked, 1);
}

TEST(StoryOverview, DetailPagesOpenFromTheRingAndARefreshClosesThemOff) {
    QList<family::LearningResultRow> played;
    LearningStoryInputs in = storyInputs(
        {storyRound("x", 0.5, 1, "not_a_game"), storyRound("w", 0.5, 2, "word_rocket")});
    // The callback keeps a reference to played. That list is declared before the navigator and so
    // outlives the pages that may call it.
    in.onPlayRound = [&](family::LearningResultRow row) { played.append(row); };
    app::Navigator nav(nullptr);
    // A guarded pointer, which turns null if the navigator deletes the story, so the assertion
    // below can notice it.
    QPointer<LearningStoryOverview> story;
    nav.push([&] {
        story = new LearningStoryOverview(in);
        return story.data();
    });
    ASSERT_TRUE(story);
    // Chosen before a page is opened, so that the panel's period further down can be seen to come
    // from the story.
    story->chooseDays(7);

    // The "Other recorded practice" slice: no section panel, only groups without a section.
    story->findChild<QPushButton*>(QStringLiteral("insight-skill-other"))->click();
    ASSERT_EQ(story->openDetails().size(), 1);
    family::LearningStoryDetail* other = story->openDetails().first();
    EXPECT_EQ(other->title(), QStringLiteral("Explore your learning story"));
    EXPECT_EQ(other->findChild<QWidget*>(QStringLiteral("story-detail-section")), nullptr);
    ASSERT_NE(other->panel(), nullptr);
    EXPECT_EQ(other->panel()->days(), std::optional<int>(7));
    nav.pop();
    // A popped page does not have to be gone when pop returns, so the test waits until the story
    // no longer lists it.
    ASSERT_TRUE(waitUntil([&] { return story->openDetails().isEmpty(); }));

    // The language slice's page plays a round, and closes itself first.
    story->explore(arcade::DevelopmentalSection::language);
    family::LearningStoryDetail* language = story->openDetails().first();
    EXPECT_EQ(language->title(), QStringLiteral("Reading & Language"));
    EXPECT_NE(language->findChild<QWidget*>(QStringLiteral("story-detail-section")), nullptr);
    auto* practise = language->findChild<QPushButton*>(QStringLiteral("learning-practise"));
    ASSERT_NE(practise, nullptr);
    practise->click();
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played.first().gameId, QStringLiteral("word_rocket"));
    // Depth 1 leaves the overview alone on the stack: the page went away as part of starting the
    // round.
    EXPECT_EQ(nav.depth(), 1);

    // A refresh while a page is open turns it into "Progress"; it plays nothing any more.
    story->explore(arcade::DevelopmentalSection::language);
    // Guarded, because the point of the next steps is that the page survives setInputs and changes
    // in place.
    QPointer<family::LearningStoryDetail> open = story->openDetails().first();
    family::LearningResultRow row;
    // The same game that the language page played a moment ago, so a refusal can only come from
    // the page having been closed off.
    row.gameId = QStringLiteral("word_rocket");
    LearningStoryInputs refreshing = in;
    // The learner stays the same; being marked stale is enough to make the open page invalid.
    refreshing.stale = true;
    story->setInputs(refreshing);
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->valid());
    EXPECT_EQ(open->title(), QStringLiteral("Progress"));
    EXPECT_EQ(storyTexts(*open, "story-detail-invalid"),
              QStringList{QStringLiteral("Choose the current child to explore their progress.")});
    // Called directly instead of through a button, to check that the page itself refuses. The
    // count stays at the one round played earlier.
    open->practise(row);
    EXPECT_EQ(played.size(), 1);
    // The page that was closed off stays on the stack above the story; the refresh does not pop
    // it.
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(story->days(), std::optional<int>(7)) << "the same learner keeps its period";

    // Another learner: back to 30 days.
    LearningStoryInputs next = in;
    // Nothing but the learner differs from the first inputs. The refresh above kept 7 days for the
    // same learner, so the change of learner is what resets the period.
    next.learnerId = QStringLiteral("family_player:p-2");
    story->setInputs(next);
    EXPECT_EQ(story->days(), std::optional<int>(30));
}

} // namespace
} // namespace tessaly::test
