/*
 * Checks the drawn parts of the spelling bee and the arcade pieces around it: sizes, colours,
 * movement, spoken names and a few painted pixels. The trail tests feed rounds from roundOf() into
 * a BeeFlightTrail and look at its cells, both at once and after waiting, because changes on
 * screen are animated. Reduced motion is switched on where a test needs the end state immediately
 * or the same picture on each run. The later tests cover the arcade's theme, amounts, button,
 * expeditions and sky without any round.
 */
#include "app/core/platform/ui_platform.h"
#include "app/core/utf8_text.h"
#include "app/features/gamification/arcade/lumarok_expedition.h"
#include "app/screens/gamification/arcade/lumarok_backdrop.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/spelling_bee/views/bee_visuals.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::spelling_bee;
namespace tt = tessaly::test;

namespace {

// The words are worda, wordb and so on, one letter each, so 26 is the sensible limit. Answers and
// index are given separately, which lets a test build a round where the two do not match.
BeeRound roundOf(int words, QList<BeeAnswer> answers, int index) {
    QList<BeeWord> list;
    for (int i = 0; i < words; ++i) {
        BeeWord w;
        w.text = s("word") + QString(QChar('a' + i));
        w.source = s("t");
        list << w;
    }
    return BeeRound(s("bee:1"), false, std::nullopt, BeeSelection{}, list, answers, {}, 0, index);
}

using Visuals = tt::ProcessStateFixture;

} // namespace

TEST_F(Visuals, TrailCellsShrinkToFitAndStopAtFortySix) {
    // Ten cells of 24.6 take 246 of the 300, which leaves 54 for the space between them. With 1000
    // to share, the width stops at 46.
    EXPECT_DOUBLE_EQ(BeeFlightTrail::cellWidth(300, 10), 24.6);
    EXPECT_DOUBLE_EQ(1.12 * BeeFlightTrail::cellWidth(300, 10), 27.552);
    EXPECT_DOUBLE_EQ(BeeFlightTrail::cellWidth(1000, 10), 46);
    BeeFlightTrail trail(roundOf(10, {}, 0));
    trail.resize(1000, trail.heightForWidth(1000));
    EXPECT_EQ(trail.cells().first()->width(), 46);
    // A cell is 1.12 times as high as it is wide: 1.12 × 46 = 51.52, which becomes 52 as a whole
    // number.
    EXPECT_EQ(trail.heightForWidth(1000), 52);
    trail.resize(300, trail.heightForWidth(300));
    EXPECT_EQ(trail.cells().size(), 10);
    // All ten stay on one row.
    EXPECT_EQ(trail.cells().last()->y(), trail.cells().first()->y());
}

TEST_F(Visuals, TrailChangesOfColourAndSizeRunOnScreenOnly) {
    BeeAnswer right{s("worda"), true, false};
    BeeFlightTrail trail(roundOf(10, {}, 0));
    trail.resize(1000, trail.heightForWidth(1000));
    // Shown on purpose, since a trail off screen changes without animation.
    trail.show();
    BeeTrailCell* first = trail.cells().first();
    ASSERT_EQ(first->width(), 46) << "the first placement is at once";
    EXPECT_EQ(first->fill(), BeeTrailCell::fillOf(s("current")));

    // The answered word keeps its cell: the state is there at once, the colour follows.
    trail.setRound(roundOf(10, {right}, 1));
    // The same cell object is updated in place. A cell made anew would have no old colour to start
    // from.
    EXPECT_EQ(trail.cells().first(), first);
    EXPECT_EQ(first->accessibleName(), s("Word 1, correct"));
    // Read straight after setRound(), before the event loop has run, so the colour cannot have
    // arrived yet.
    EXPECT_NE(first->fill(), BeeTrailCell::fillOf(s("correct")));
    EXPECT_TRUE(tt::waitUntil([&] { return first->fill() == BeeTrailCell::fillOf(s("correct")); }));

    // A narrower trail: the cells shrink towards 24.6 wide.
    trail.resize(300, trail.heightForWidth(300));
    // The target is in whole pixels, so 24.6 becomes 25. The cell itself is still on its way down
    // from 46.
    EXPECT_EQ(first->target().width(), 25);
    EXPECT_GT(first->width(), 25);
    EXPECT_TRUE(tt::waitUntil([&] { return first->geometry() == first->target(); }));

    // With reduced motion, or off screen, both change at once.
    platform::overrideUiSettings(std::nullopt, true);
    // The index moves to 2 with only one answer given, so the second word is neither answered nor
    // current and falls back to upcoming. The colour is there without waiting.
    trail.setRound(roundOf(10, {right}, 2));
    EXPECT_EQ(trail.cells()[1]->fill(), BeeTrailCell::fillOf(s("upcoming")));
    trail.resize(1000, trail.heightForWidth(1000));
    EXPECT_EQ(first->width(), 46);
    // The override is lifted first, so that being hidden is the only reason left for the next
    // change to happen at once.
    platform::overrideUiSettings(std::nullopt, std::nullopt);
    trail.hide();
    trail.setRound(roundOf(10, {right, right}, 2));
    EXPECT_EQ(trail.cells()[1]->fill(), BeeTrailCell::fillOf(s("correct")));
}

TEST_F(Visuals, TrailCellsTellTheirStateToScreenReaders) {
    BeeAnswer right{s("worda"), true, false};
    // A revealed word has an empty answer that is not correct; its cell is read out as "practise".
    BeeAnswer revealed{s(""), false, true};
    BeeFlightTrail trail(roundOf(4, {right, revealed}, 2));
    QStringList names;
    for (QWidget* cell : trail.cells())
        names << cell->accessibleName();
    EXPECT_EQ(names, (QStringList{s("Word 1, correct"), s("Word 2, practise"), s("Word 3, current"),
                                  s("Word 4, upcoming")}));
    // Past the last word no cell is current.
    const BeeRound done = roundOf(2, {right, right}, 2);
    EXPECT_EQ(BeeFlightTrail::stateOf(done, 1), s("correct"));
    // The index lies past the end and there are no answers, so the word counts as upcoming.
    EXPECT_EQ(BeeFlightTrail::stateOf(roundOf(2, {}, 5), 1), s("upcoming"));
}

TEST_F(Visuals, TheHexagonHasAPointAtTopAndBottom) {
    const QPainterPath path = beeHexagon(QSizeF(40, 50));
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points << QPointF(path.elementAt(i).x, path.elementAt(i).y);
    // On a box of 40 by 50 the side corners sit at a quarter and three quarters of the height,
    // 12.5 and 37.5. The seventh point repeats the first and closes the outline.
    const QList<QPointF> expected = {{20, 0},   {40, 12.5}, {40, 37.5}, {20, 50},
                                     {0, 37.5}, {0, 12.5},  {20, 0}};
    EXPECT_EQ(points, expected);
}

TEST_F(Visuals, TheMascotMovesOnlyWhileSpeakingInTheForegroundWithMotionAllowed) {
    BeeMascot mascot(180);
    // Set explicitly, so the machine's own motion setting cannot decide the result.
    mascot.setReduceMotionForTest(false);
    // The height is 1.1 times the width: 180 gives 198.
    EXPECT_EQ(mascot.sizeHint(), QSize(180, 198));
    EXPECT_FALSE(mascot.moving());
    EXPECT_DOUBLE_EQ(mascot.motion(), 0.5);
    mascot.setSpeaking(true);
    EXPECT_TRUE(mascot.moving());
    ASSERT_TRUE(tt::waitUntil([&] { return mascot.motion() != 0.0; }));
    // In the background it rests at 0.5, and moves again on resuming.
    mascot.setForeground(false);
    EXPECT_FALSE(mascot.moving());
    EXPECT_DOUBLE_EQ(mascot.motion(), 0.5);
    mascot.setForeground(true);
    EXPECT_TRUE(mascot.moving());
    // With reduced motion a speaking mascot rests, its bars drawn at rest.
    mascot.setReduceMotionForTest(true);
    EXPECT_FALSE(mascot.moving());
    EXPECT_DOUBLE_EQ(mascot.motion(), 0.5);
    // Speaking and moving are separate states: reduced motion stops the movement but leaves the
    // speaking flag set.
    EXPECT_TRUE(mascot.speaking());
    mascot.setSpeaking(false);
    EXPECT_FALSE(mascot.moving());
    // Nine bars at both ends of the movement and at two points between; each height has to stay
    // within 7 to 27.
    for (int i = 0; i < 9; ++i) {
        for (double t : {0.0, 0.3, 0.5, 1.0}) {
            EXPECT_GE(BeeMascot::barHeight(i, t), 7);
            EXPECT_LE(BeeMascot::barHeight(i, t), 27);
        }
    }
}

TEST_F(Visuals, TheMascotDrawsBarsOnlyWhileSpeaking) {
    // Counts the nearly opaque pixels in the third row from the bottom of a transparent image. The
    // limit of 200 leaves out faint, smoothed edges.
    auto bottomRowLit = [](BeeMascot& m) {
        QImage image(m.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        m.render(&image);
        int lit = 0;
        const int y = image.height() - 3;
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 200)
                ++lit;
        return lit;
    };
    BeeMascot quiet(120, false);
    // At rest the bars have a fixed height, so the picture does not depend on when it is taken.
    quiet.setReduceMotionForTest(true);
    BeeMascot speaking(120, true);
    speaking.setReduceMotionForTest(true);
    EXPECT_EQ(bottomRowLit(quiet), 0);
    // Nine bars, each at least three solid pixels wide in that row, make 27.
    EXPECT_GE(bottomRowLit(speaking), 9 * 3);
}

TEST_F(Visuals, ArcadeAccentFollowsTheEquippedTheme) {
    const arcade::DodarAderur plain = arcade::DodarAderur::defaultAppearance();
    EXPECT_EQ(arcade::arcadeAccent(plain), QColor::fromRgba(0xFFC4B0FF));
    arcade::SpaceBackdrop backdrop(plain);
    EXPECT_FALSE(backdrop.tinted()) << "the starlight theme gets no tint";
    EXPECT_EQ(backdrop.artworkPath(), s("assets/images/arcade/space_garden.png"));
    // The same theme with a child widget: the content makes no difference to the tint.
    arcade::SpaceBackdrop given(plain, new QWidget);
    EXPECT_FALSE(given.tinted());
}

TEST_F(Visuals, RazurAmountsAndTheirSpokenLabel) {
    // The second figure counts thousandths and wins over the first: 1500 is shown as 1.5, although
    // the whole amount is 0.
    arcade::RederIruzav units(0, 1500, true, 14);
    EXPECT_EQ(units.amountText(), s("1.5"));
    EXPECT_EQ(units.accessibleName(), s("1.5 RAZUR"));
    arcade::RederIruzav whole(3, std::nullopt, true, 14);
    EXPECT_EQ(whole.amountText(), s("3"));
    // With the flag false the 3 is not shown; a dash takes its place, and the spoken name says so
    // in words.
    arcade::RederIruzav none(3, std::nullopt, false, 14);
    EXPECT_EQ(none.amountText(), s("\u2014"));
    EXPECT_EQ(none.accessibleName(), s("Razur unavailable"));
    // A name of blanks is treated like no name at all, and both get the default picture.
    EXPECT_EQ(arcade::SpaceAvatar::pictureFor(s(" ")), s("assets/images/arcade/astronaut_cow.png"));
    EXPECT_EQ(arcade::SpaceAvatar::pictureFor(std::nullopt),
              s("assets/images/arcade/astronaut_cow.png"));
}

TEST_F(Visuals, ASpaceButtonWithoutAnActionIsDisabled) {
    int pressed = 0;
    arcade::SpaceButton button(s("Go"), nullptr, {}, QColor::fromRgba(0xFFFFD782));
    EXPECT_FALSE(button.isEnabled());
    // Qt ignores click() on a disabled button, so the count stays 0 until an action is set, which
    // also enables the button.
    button.click();
    EXPECT_EQ(pressed, 0);
    button.setAction([&] { ++pressed; });
    button.click();
    EXPECT_EQ(pressed, 1);
}

TEST_F(Visuals, ExpeditionsByIdAndLevel) {
    const auto scan = arcade::LumarokExpedition::find(s("space_scan"));
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->worldEnglish, s("Moon Observatory"));
    EXPECT_FALSE(arcade::LumarokExpedition::find(s("")));
    EXPECT_FALSE(arcade::LumarokExpedition::find(s("chess")));
    const auto story = *arcade::LumarokExpedition::find(s("story_detective"));
    // Three steps: up to level 2 gives 0, levels 3 and 4 give 1, and 5 upwards gives 2. Levels 0
    // and 9 show that both ends are held and never run outside the list.
    const QList<QPair<int, int>> levels = {{2, 0}, {3, 1}, {4, 1}, {5, 2}, {9, 2}, {0, 0}};
    for (const auto& [level, index] : levels)
        EXPECT_EQ(story.indexFor(level), index) << level;
    const auto bee = *arcade::LumarokExpedition::find(s("spelling_bee"));
    EXPECT_EQ(bee.color, 0xFF8CDFF7u);
    EXPECT_EQ(bee.objective(7, s("af")), s("Luister en spel woorde uit jou gekose leeslys."));
    // The language code is matched exactly: "AF" in capitals gets the English name, and only "af"
    // the Afrikaans one.
    EXPECT_EQ(bee.worldName(s("AF")), s("Vessa\u2019s Word Comet"));
    EXPECT_EQ(bee.worldName(s("af")), s("Vessa se woordkomeet"));
    EXPECT_EQ(arcade::LumarokExpedition::all().size(), 12);
    EXPECT_EQ(arcade::lumarokCrewAsset(arcade::LumarokCrew::pip),
              s("assets/images/lumarok/pip.png"));
    // The name shown does not follow the enumerator or the picture's file name, so none of them
    // can be derived from another.
    EXPECT_EQ(arcade::lumarokCrewName(arcade::LumarokCrew::pip), s("Rud"));
}

TEST_F(Visuals, TheSkyPaintsInTheExpeditionsColour) {
    QImage image(400, 300, QImage::Format_ARGB32);
    // Black to begin with, so any blue found later was put there by the painting.
    image.fill(Qt::black);
    QPainter p(&image);
    arcade::paintLumarokSky(p, QRectF(0, 0, 400, 300), QColor::fromRgba(0xFF8CDFF7), false);
    // The painter has to be finished before the image is read.
    p.end();
    // The planet sits near the top right, tinted towards the colour.
    const QColor planet = image.pixelColor(int(0.94 * 400) - 30, int(0.23 * 300) - 10);
    EXPECT_GT(planet.blue(), 40);
    EXPECT_GT(planet.green(), planet.red());
}
