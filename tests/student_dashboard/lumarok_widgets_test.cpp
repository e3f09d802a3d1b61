// The dashboard's Lumarok components: layouts by width and text scale, the tiles' bars, the
// trail's points, the stations' body and focus, the crew cards' motion and the collection.

#include "app/core/platform/ui_platform.h"
#include "app/screens/student_dashboard/widgets/journey_section_header.h"
#include "app/screens/student_dashboard/widgets/lumarok_collection.h"
#include "app/screens/student_dashboard/widgets/lumarok_crew_actions.h"
#include "app/screens/student_dashboard/widgets/lumarok_reading_trail.h"
#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "app/ui/language_scope.h"
#include "tests/support/coro.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::student_dashboard {
namespace {

using shared::DashboardViewMode;
using shared::DashboardViewScope;
using test::waitUntil;

// Builds the dashboard's widgets on their own with plain inputs, resizes, clicks or sends them
// events, then reads back their texts, geometry and painted pixels. The text scale and the motion
// setting are overrides that outlive a single widget, so the tests that change them use fixtures
// based on this one, which clears both afterwards. Animated values are awaited with waitUntil,
// unless the override has turned motion off, in which case they must hold at once. Callbacks write
// to counters or lists local to the test, which shows both that an action ran and how often.
struct UiSettings : ::testing::Test {
    // Two empty values remove both overrides. Without this a text scale of 1.4 or the switched-off
    // motion would carry over into the next test and change its column counts or its timing.
    void TearDown() override { platform::overrideUiSettings(std::nullopt, std::nullopt); }
};

using LumarokHeroTest = UiSettings;

// The name is trimmed before it is judged: three spaces count as no name and give "Explorer", and
// " Ana " appears without its spaces. The story chip likewise has a text of its own while no story
// is set. The setters must refresh the title and chips of a hero that already exists.
TEST_F(LumarokHeroTest, StacksBelow720AndNamesAnExplorerWithoutAName) {
    LumarokHero::Inputs in;
    in.name = QStringLiteral("   ");
    in.level = QStringLiteral("3");
    in.identityPanel = new QWidget;
    in.identity = new QWidget;
    LumarokHero hero(in);
    EXPECT_EQ(hero.titleText(), QStringLiteral("The Adventures\nof Explorer"));
    EXPECT_TRUE(hero.greetingText().startsWith(QStringLiteral("Ready, Explorer?")));
    EXPECT_EQ(hero.chipTexts(),
              (QStringList{QStringLiteral("Level 3"), QStringLiteral("Choose your next story")}));
    hero.setName(QStringLiteral(" Ana "));
    hero.setLevel(QStringLiteral("4"));
    hero.setStoryLabel(QStringLiteral("Garden"));
    EXPECT_EQ(hero.titleText(), QStringLiteral("The Adventures\nof Ana"));
    EXPECT_EQ(hero.chipTexts(), (QStringList{QStringLiteral("Level 4"), QStringLiteral("Garden")}));

    // The limit is tested on both sides with the height unchanged: 719 is still stacked, 720 is
    // already wide. The title size is kept from the narrow state because the test asks for growth,
    // not for a fixed number of pixels.
    hero.resize(719, 600);
    hero.show();
    EXPECT_FALSE(hero.wide());
    const int narrowTitle = hero.titlePixels();
    hero.resize(720, 600);
    EXPECT_TRUE(hero.wide());
    EXPECT_GT(hero.titlePixels(), narrowTitle);
    // The identity is always drawn in the colourful look.
    auto* scope = qobject_cast<DashboardViewScope*>(in.identity->parentWidget());
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->mode(), DashboardViewMode::colourful);
}

// The width reaches listeners in two ways, the signal and the static identityWidthFor, and both
// must agree for a given hero width. Code that sizes the identity before the hero is laid out
// would otherwise get a different number from the one reported later.
TEST_F(LumarokHeroTest, TheIdentityColumnReportsItsWidthAsTheHeroResizes) {
    LumarokHero::Inputs in;
    in.identityPanel = new QWidget;
    LumarokHero hero(in);
    QList<int> reported;
    QObject::connect(&hero, &LumarokHero::identityWidthChanged,
                     [&reported](int width) { reported << width; });
    hero.show();
    struct Case {
        int hero, identity;
    };
    // Beside the text: 5 of 11 parts of what the margins (28 each side) and the gap leave;
    // stacked: the whole inner width.
    for (const Case c : {Case{1180, 503}, Case{720, 294}, Case{719, 663}, Case{600, 544}}) {
        hero.resize(c.hero, 900);
        ASSERT_FALSE(reported.isEmpty()) << c.hero;
        // The last report is compared, not the number of reports, because showing and laying out
        // may report more than once on the way to the final width.
        EXPECT_EQ(reported.last(), c.identity) << c.hero;
        EXPECT_EQ(LumarokHero::identityWidthFor(c.hero), c.identity);
    }
    // The hero is 600 wide from the last case, so going from 900 to 700 high leaves its width
    // alone and the count must stand still.
    const int count = reported.size();
    hero.resize(600, 700);
    EXPECT_EQ(reported.size(), count) << "a new height alone reports nothing";
}

// While busy the button is disabled, and Qt ignores click() on a disabled button, so the callback
// count stays 0. Clearing the busy state has to restore both the enabled state and the text; the
// same click then runs the callback once.
TEST_F(LumarokHeroTest, TheJourneyButtonWaitsWhileBusy) {
    int runs = 0;
    LumarokJourneyButton button([&runs] { ++runs; }, true);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), QStringLiteral("Preparing your journey…"));
    button.click();
    EXPECT_EQ(runs, 0);
    button.setBusy(false);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), QStringLiteral("Join Play Journey"));
    button.click();
    EXPECT_EQ(runs, 1);

    // The statistics header's button is never busy; it goes under the title below 680.
    JourneySectionHeader header(QStringLiteral("Your star power"), QString(), QStringLiteral("★"),
                                [] {});
    EXPECT_FALSE(header.button()->busy());
    // The header has its own limit, apart from the hero's 720: at 679 the button is below the
    // title, at 680 beside it.
    header.resize(679, 200);
    header.show();
    EXPECT_FALSE(header.buttonBeside());
    header.resize(680, 200);
    EXPECT_TRUE(header.buttonBeside());
}

// The hero is given no language itself; it takes its words from the scope around it. Texts passed
// in as data are left as they are: the level's label becomes "Vlak", while the story title "The
// Hen" stays English.
TEST_F(LumarokHeroTest, AfrikaansTextsComeFromTheLanguageScope) {
    // A preference with nothing remembered: read yields no value, so the language has to come from
    // the device locale af_ZA given to the scope. What is written is dropped.
    struct NoStore : ui::LanguagePreference {
        QCoro::Task<std::optional<QString>> read() override { co_return std::nullopt; }
        QCoro::Task<void> write(QString) override { co_return; }
    };
    LumarokHero::Inputs in;
    in.name = QStringLiteral("Thandi");
    in.storyLabel = QStringLiteral("The Hen");
    in.level = QStringLiteral("2");
    auto* hero = new LumarokHero(in);
    ui::TessalyLanguageScope scope(hero, {QStringLiteral("af_ZA"), std::make_shared<NoStore>()});
    scope.show();
    // The preference is read in a coroutine, so the Afrikaans title need not be there right after
    // show(). The chips are checked after the wait, once the language has arrived.
    ASSERT_TRUE(
        waitUntil([&] { return hero->titleText() == QStringLiteral("Die Avonture\nvan Thandi"); }));
    EXPECT_EQ(hero->chipTexts(),
              (QStringList{QStringLiteral("Vlak 2"), QStringLiteral("The Hen")}));
}

using CrewGridTest = UiSettings;

// Width and text scale decide the columns together: 1000 is wide enough for four, but at a scale
// of 1.4 the same width gives two, while 1.35 still gives four. Both width limits belong to the
// larger layout: 1000 has four where 999 has two, and 520 has two where 519 has one.
TEST_F(CrewGridTest, ColumnsFollowWidthAndTextScale) {
    struct Case {
        int width;
        double scale;
        int columns;
    };
    const Case cases[] = {{1000, 1.0, 4}, {1000, 1.35, 4}, {1000, 1.4, 2}, {999, 1.0, 2},
                          {520, 1.0, 2},  {519, 1.0, 1},   {300, 2.0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(LumarokCrewActionGrid::columnsFor(c.width, c.scale), c.columns)
            << c.width << " at " << c.scale;

    // Three cards in four columns: equal widths, 12 apart, the fourth place empty.
    QList<QWidget*> cards;
    for (int i = 0; i < 3; ++i)
        cards << new LumarokCrewAction(QStringLiteral("Card"), QStringLiteral("A card"),
                                       QStringLiteral("★"), lumarok::kTeal, {});
    auto grid = std::make_unique<LumarokCrewActionGrid>(cards);
    // Four columns have three gaps, so a card is (1000 - 3 * 12) / 4 = 241 wide. The next one
    // starts at 241 + 12 = 253 and the third at 2 * 253 = 506. The width is divided by the
    // columns, not by the three cards present.
    grid->resize(1000, grid->heightForWidth(1000));
    grid->show();
    ASSERT_EQ(grid->items().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(grid->items()[i]->width(), 241);
        EXPECT_EQ(grid->items()[i]->y(), 0);
    }
    EXPECT_EQ(grid->items()[1]->x(), 253);
    EXPECT_EQ(grid->items()[2]->x(), 506);

    // The override alone does not resize the grid, and a resize to the size it already has sends
    // no event. Going through 999 makes sure the layout runs again at 1000 with the new scale.
    platform::overrideUiSettings(1.4, std::nullopt);
    grid->resize(999, grid->heightForWidth(1000));
    grid->resize(1000, grid->heightForWidth(1000));
    EXPECT_EQ(grid->columns(), 2);
    // With two columns the third card opens the second row: back at the left edge, and lower than
    // the first card's height because of the gap between rows.
    EXPECT_EQ(grid->items()[2]->x(), 0);
    EXPECT_GT(grid->items()[2]->y(), grid->items()[0]->height());
}

// Cards are looked up by key, so the keys are part of what other code may rely on. Each callback
// appends its own word, which tells a card wired to the wrong action from one wired to none.
TEST_F(CrewGridTest, TheLaunchpadCardsCarryTheirKeysAndActions) {
    QStringList ran;
    LumarokArcadeLaunchpad pad([&] { ran << "play"; }, [&] { ran << "store"; },
                               [&] { ran << "wallet"; });
    struct Door {
        const char* key;
        const char* title;
        const char* ran;
    };
    const Door doors[] = {{"student-arcade-play", "Arcade Play", "play"},
                          {"student-arcade-store", "Student's Store", "store"},
                          {"student-razur-wallet", "My Razur Wallet", "wallet"}};
    for (const Door& d : doors) {
        LumarokCrewAction* card = pad.card(QString::fromLatin1(d.key));
        ASSERT_NE(card, nullptr) << d.key;
        EXPECT_EQ(card->title(), QString::fromUtf8(d.title));
        card->click();
        EXPECT_EQ(ran.last(), QString::fromLatin1(d.ran));
    }
    // Three clicks and three entries: no click ran an action twice or set off a second one.
    EXPECT_EQ(ran.size(), 3);
}

// The state changes at once, while activeShown moves from 0 to 1 behind it. Right after the
// pointer enters, active() is already true but activeShown() is still below 1.
TEST_F(CrewGridTest, ACardLightsUpOver140msWhileHoveredOrFocused) {
    LumarokCrewAction card(QStringLiteral("Arcade Play"), QStringLiteral("Games"),
                           QStringLiteral("🎮"), lumarok::kTeal, {});
    card.resize(240, 180);
    // The events are sent straight to the card, so the test depends neither on a real pointer nor
    // on the card being shown on screen.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&card, &enter);
    EXPECT_TRUE(card.hovered());
    EXPECT_TRUE(card.active());
    EXPECT_LT(card.activeShown(), 1.0);
    ASSERT_TRUE(waitUntil([&] { return card.activeShown() == 1.0; }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    EXPECT_FALSE(card.active());
    ASSERT_TRUE(waitUntil([&] { return card.activeShown() == 0.0; }));

    // A press shrinks the card; keyboard focus lights it like the pointer.
    card.setDown(true);
    emit card.pressed();
    EXPECT_TRUE(card.pressedNow());
    ASSERT_TRUE(waitUntil([&] { return card.pressShown() == 1.0; }));
    emit card.released();
    EXPECT_FALSE(card.pressedNow());

    // The pointer has left and activeShown is back at 0, so the light seen next comes from the
    // focus alone. The second override switches motion off, and the value must be 1 without any
    // waiting.
    platform::overrideUiSettings(std::nullopt, true);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&card, &in);
    EXPECT_TRUE(card.focused());
    // Without motion the change is there at once.
    EXPECT_EQ(card.activeShown(), 1.0);
}

// The bar needs a number followed by a percent sign. It counts in thousandths, so 85% gives 850,
// and it is held between 0 and 1000: 120% fills it and -5% leaves it empty, while the text still
// shows the value as given. "ab%" and "%" have no number and keep their text without a bar; "--"
// and "N/A" become a dash.
TEST(LumarokMetricTileTest, PercentagesGetABarAndPlaceholdersADash) {
    struct Case {
        const char* value;
        const char* shown;
        std::optional<int> bar; // thousandths
    };
    const Case cases[] = {{"85%", "85%", 850},        {"120%", "120%", 1000},
                          {"-5%", "-5%", 0},          {"ab%", "ab%", std::nullopt},
                          {"%", "%", std::nullopt},   {"--", "—", std::nullopt},
                          {"N/A", "—", std::nullopt}, {"96 WPM", "96 WPM", std::nullopt}};
    for (const Case& c : cases) {
        LumarokMetricTile tile(QString::fromUtf8(c.value), QStringLiteral("Comprehension"),
                               QString(), QStringLiteral("?"), lumarok::kTeal);
        EXPECT_EQ(tile.valueText(), QString::fromUtf8(c.shown)) << c.value;
        // This has to be an ASSERT: the lines below use the bar's pointer, which is null for a
        // tile without one.
        ASSERT_EQ(tile.bar() != nullptr, c.bar.has_value()) << c.value;
        if (c.bar) {
            EXPECT_EQ(tile.bar()->value(), *c.bar) << c.value;
            EXPECT_EQ(tile.bar()->accessibleName(), QStringLiteral("Comprehension"));
            EXPECT_EQ(tile.bar()->format(), QString::fromUtf8(c.value));
        }
    }
    LumarokMetricTile captioned(QStringLiteral("96 WPM"), QStringLiteral("Reading (WPM)"),
                                QStringLiteral("Tested: 90 WPM"), QStringLiteral("⏱"),
                                lumarok::kYellow);
    EXPECT_EQ(captioned.captionText(), QStringLiteral("Tested: 90 WPM"));
}

// The painter draws into an image, so the rule for the points can be checked pixel by pixel
// without a window. The image starts out transparent, hence an alpha of 0 means nothing was
// painted there.
TEST(LumarokReadingTrailTest, PointsSitByTheChartsRuleInPixels) {
    const QColor colour = LumarokReadingTrail::trailColour(false);
    const auto render = [&colour](QList<int> values) {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        TrailPainter(values, colour).paint(p, QSizeF(200, 100));
        return image;
    };
    // A pixel counts as trail only when it is fully opaque, which keeps the soft area under the
    // line out. The small tolerance per channel allows for rounding.
    const auto isTrail = [&colour](const QImage& image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.alpha() == 255 && std::abs(c.red() - colour.red()) < 3 &&
               std::abs(c.green() - colour.green()) < 3 && std::abs(c.blue() - colour.blue()) < 3;
    };
    // 50 and 100 in a chart 100 high: 51 and 10 pixels below the top, 6 inside each edge.
    const QImage rising = render({50, 100});
    EXPECT_TRUE(isTrail(rising, 6, 51));
    EXPECT_TRUE(isTrail(rising, 194, 10));
    EXPECT_FALSE(isTrail(rising, 6, 44));
    EXPECT_EQ(rising.pixelColor(100, 3).alpha(), 0);
    // The soft area under the line reaches the bottom edge.
    EXPECT_GT(rising.pixelColor(100, 98).alpha(), 0);
    EXPECT_LT(rising.pixelColor(100, 98).alpha(), 60);

    // All zero: a flat line 8 above the bottom.
    const QImage flat = render({0, 0});
    EXPECT_TRUE(isTrail(flat, 100, 92));
    EXPECT_FALSE(isTrail(flat, 100, 80));

    // Values and colour both count. Equal ones must compare as unchanged, or the chart's stored
    // layer would be painted again for nothing.
    const TrailPainter a({1, 2}, colour);
    EXPECT_FALSE(a.shouldRepaint(TrailPainter({1, 2}, colour)));
    EXPECT_TRUE(a.shouldRepaint(TrailPainter({1, 3}, colour)));
    EXPECT_TRUE(a.shouldRepaint(TrailPainter({1, 2}, LumarokReadingTrail::trailColour(true))));
}

// One result makes no trend, so the block hides itself and creates no chart. From two values on it
// shows one; callers have to expect a null chart() before that.
TEST(LumarokReadingTrailTest, OneValueTakesNoSpaceAndTheBlockReadsItsValues) {
    QWidget box;
    auto* column = new QVBoxLayout(&box);
    // Margins and spacing are zero so that any height the hidden trail still took would push the
    // next widget down from y 0.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* single = new LumarokReadingTrail({88});
    auto* after = new QWidget;
    after->setFixedHeight(20);
    column->addWidget(single);
    column->addWidget(after);
    column->addStretch(1);
    box.resize(400, 300);
    box.show();
    ASSERT_TRUE(waitUntil([&] { return after->isVisible(); }));
    EXPECT_FALSE(single->isVisible());
    EXPECT_EQ(single->chart(), nullptr);
    EXPECT_EQ(after->y(), 0);

    // The order of the list is the order in time: the first value becomes the oldest label and the
    // last one the latest. The accessible name reads the whole list, since a drawn line says
    // nothing to a screen reader.
    LumarokReadingTrail trail({40, 61, 72});
    EXPECT_EQ(
        trail.accessibleName(),
        QStringLiteral("Recent reading results, oldest to newest: 40, 61, 72 words per minute"));
    EXPECT_EQ(trail.firstText(), QStringLiteral("40 WPM"));
    EXPECT_EQ(trail.latestText(), QStringLiteral("Latest: 72 WPM"));
    EXPECT_EQ(trail.chart()->height(), 100);
}

// paints() counts how often the trail is really drawn, not how often Qt asks the widget to paint.
// A plain repaint() reuses the layer and leaves the count at 1; the new look changes the colour,
// so the count goes to 2.
TEST(LumarokReadingTrailTest, TheChartRepaintsItsLayerOnlyForNewValuesOrColour) {
    DashboardViewScope scope(DashboardViewMode::classic, new LumarokReadingTrail({40, 61}));
    scope.resize(500, 300);
    scope.show();
    auto* trail = scope.findChild<LumarokReadingTrail*>();
    TrailChart* chart = trail->chart();
    ASSERT_TRUE(waitUntil([&] { return chart->paints() == 1; }));
    EXPECT_EQ(chart->painter().colour(), LumarokReadingTrail::trailColour(true));
    chart->repaint();
    EXPECT_EQ(chart->paints(), 1);
    scope.install(DashboardViewMode::colourful, shared::DashboardPalette::colourful());
    chart->repaint();
    EXPECT_EQ(chart->paints(), 2);
    EXPECT_EQ(chart->painter().colour(), LumarokReadingTrail::trailColour(false));
}

// Supplies a station whose body is made by a callback. builds tells how often that callback ran,
// and field points into the body it made last, so it is null until a station has been opened.
struct StationTest : UiSettings {
    int builds = 0;
    QLineEdit* field = nullptr;
    LumarokSettingsPanel::Inputs inputs() {
        LumarokSettingsPanel::Inputs in;
        in.title = QStringLiteral("Reading");
        in.subtitle = QStringLiteral("Story and speed");
        in.eyebrow = QStringLiteral("Station 1");
        in.icon = QStringLiteral("📖");
        in.headerExtra = new QWidget;
        // The callback holds the fixture's address, which is fine because the panels are locals of
        // the test and go before the fixture does.
        in.body = [this] {
            ++builds;
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            field = new QLineEdit;
            column->addWidget(field);
            return body;
        };
        return in;
    }
};

// A station costs nothing until it is opened: the body is built on the first opening and kept from
// then on. reveal() differs from toggle() in that a second call leaves the station open. Motion is
// off, so the header's turn is at 0 or 1 right after a change.
TEST_F(StationTest, RevealBuildsTheBodyOnceAndLeavesAnOpenStationAlone) {
    platform::overrideUiSettings(std::nullopt, true);
    LumarokSettingsPanel panel(inputs());
    EXPECT_EQ(panel.header()->accessibleName(), QStringLiteral("Reading settings"));
    EXPECT_FALSE(panel.bodyBuilt());
    EXPECT_EQ(panel.body(), nullptr);
    EXPECT_EQ(builds, 0);

    // The guide opens it by name.
    ASSERT_TRUE(QMetaObject::invokeMethod(&panel, "reveal"));
    EXPECT_TRUE(panel.isExpanded());
    EXPECT_TRUE(panel.bodyBuilt());
    EXPECT_TRUE(panel.header()->isChecked());
    ASSERT_NE(panel.body(), nullptr);
    // The panel itself is never shown here, so isVisible() would be false in either state.
    // isVisibleTo asks whether the body would be seen if the panel were.
    EXPECT_TRUE(panel.body()->isVisibleTo(&panel));
    QWidget* body = panel.body();
    panel.reveal();
    EXPECT_TRUE(panel.isExpanded());
    EXPECT_EQ(panel.body(), body);
    EXPECT_EQ(builds, 1);

    // Closed, the body stays (with what was typed) but hidden; opened again it is the same.
    field->setText(QStringLiteral("120"));
    panel.toggle();
    EXPECT_FALSE(panel.isExpanded());
    EXPECT_FALSE(panel.header()->isChecked());
    EXPECT_FALSE(body->isVisibleTo(&panel));
    EXPECT_EQ(panel.header()->turn(), 0.0);
    panel.header()->click();
    EXPECT_TRUE(panel.isExpanded());
    EXPECT_EQ(panel.body(), body);
    EXPECT_EQ(field->text(), QStringLiteral("120"));
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(panel.header()->turn(), 1.0);
}

// Runs with motion on, so closing has two stages: the focus goes at once, and the body hides when
// the shrinking is over. If the focus stayed, typing would go on into a field that is
// disappearing.
TEST_F(StationTest, ClosingTakesTheFocusFromAFieldAndPausesTheBodysAnimations) {
    LumarokSettingsPanel panel(inputs());
    panel.resize(600, 400);
    panel.show();
    // A field gets the keyboard focus only in an active window. The station is revealed before the
    // animation is made because body() is null until then.
    panel.activateWindow();
    panel.reveal();
    auto* pulse = new QVariantAnimation(panel.body());
    // 100 seconds outlast the test, so a stopped state cannot come from the animation simply
    // reaching its end.
    pulse->setDuration(100000);
    pulse->setStartValue(0.0);
    pulse->setEndValue(1.0);
    pulse->start();
    ASSERT_TRUE(waitUntil([&] { return panel.bodyAreaHeight() > 0; }));
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    // A typed character gives the field an edit to finish. Losing the focus must then emit
    // editingFinished, so code that stores the value on that signal does not miss it.
    QTest::keyClicks(field, QStringLiteral("7"));
    bool finished = false;
    QObject::connect(field, &QLineEdit::editingFinished, [&finished] { finished = true; });

    panel.toggle();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(finished);
    // The body shrinks over 180 ms from its top, then hides with its animations paused.
    ASSERT_TRUE(waitUntil([&] { return !panel.body()->isVisible(); }));
    EXPECT_EQ(panel.bodyAreaHeight(), 0);
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Paused);
    panel.toggle();
    // The animation resumes as soon as the station starts to open; the full height is reached
    // later and has to be awaited.
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Running);
    ASSERT_TRUE(waitUntil([&] { return panel.bodyAreaHeight() >= field->height(); }));
}

// The surface colour is looked up through the scope around the widget, so installing another look
// changes the answer for the same widget. With no widget at all the colourful surface is the
// fallback.
TEST(LumarokLookTest, SurfaceAndHeadingFollowTheLook) {
    auto* colourful = new QWidget;
    DashboardViewScope scope(DashboardViewMode::colourful, colourful);
    EXPECT_EQ(lumarokSurface(colourful).rgba(), 0xFF17233Du);
    scope.install(DashboardViewMode::classic, shared::DashboardPalette::classic());
    EXPECT_EQ(lumarokSurface(colourful).rgba(), 0xFFFFFDF8u);
    EXPECT_EQ(lumarokSurface(nullptr).rgba(), 0xFF17233Du);

    LumarokSectionHeading heading;
    EXPECT_EQ(heading.titleText(), QStringLiteral("Mission settings"));
    EXPECT_EQ(heading.subtitleText(),
              QStringLiteral("Tick activities for Play Journey. Open a station to adjust its "
                             "settings."));
}

// groupTexts gives a group's heading first, then its items, or one hint when it has none. Skins
// and gadgets point to the store, while keys and planets promise a find in Lumarok, so the two
// hints must not be swapped.
TEST(LumarokCollectionTest, GroupsShowTheirItemsOrTheirHints) {
    // The default look: Vessa is the one collected character, and the active one.
    LumarokCollection collection(nullptr, arcade::DodarAderur::defaultAppearance(), {}, {});
    EXPECT_EQ(collection.activeCharacter().id, QStringLiteral("avatar_profile"));
    EXPECT_EQ(collection.exploringText(), QStringLiteral("Exploring with Vessa"));
    EXPECT_FALSE(collection.offlineHintShown());
    EXPECT_EQ(collection.groupTexts(arcade::CollectionKind::character),
              (QStringList{QStringLiteral("My characters"),
                           QStringLiteral("Vessa, collected, active character")}));
    EXPECT_EQ(collection.exploringNowTiles(),
              QStringList{QStringLiteral("Vessa, collected, active character")});
    const QString explore =
        QStringLiteral("Explore Lumarok or visit the store to grow your collection.");
    const QString treasure = QStringLiteral("Your next treasure is waiting in Lumarok.");
    EXPECT_EQ(collection.groupTexts(arcade::CollectionKind::skin),
              (QStringList{QStringLiteral("My skins"), explore}));
    EXPECT_EQ(collection.groupTexts(arcade::CollectionKind::key),
              (QStringList{QStringLiteral("My keys"), treasure}));
    EXPECT_EQ(collection.groupTexts(arcade::CollectionKind::planet),
              (QStringList{QStringLiteral("My planets"), treasure}));
    EXPECT_EQ(collection.groupTexts(arcade::CollectionKind::gadget),
              (QStringList{QStringLiteral("My gadgets"), explore}));
}

// Purchases are matched by their id, and each goes to the group of its kind. The retired avatar is
// bought and equipped but appears neither in the character list nor as the active one.
TEST(LumarokCollectionTest, OwnedItemsFillTheirGroupsAndAnUnavailableWalletSaysSo) {
    // Bought and equipped Astro Fox is retired, so Vessa stays the active character; the earned
    // key fragment has no picture but counts, unlocked by play.
    const auto wallet = arcade::DodarAderur::fromData(
        0, Json::parse(R"({"purchases":{"avatar_fox":{},"lumarok_reze":{},
            "lumarok_memory_fragment":{}},"equipped":{"avatar":"avatar_fox"}})"));
    int visits = 0;
    int swaps = 0;
    LumarokCollection collection(
        nullptr, wallet, [&visits] { ++visits; }, [&swaps] { ++swaps; });
    EXPECT_EQ(collection.exploringText(), QStringLiteral("Exploring with Vessa"));
    EXPECT_EQ(collection.groupTexts(arcade::CollectionKind::character),
              (QStringList{QStringLiteral("My characters"), QStringLiteral("Reze, collected"),
                           QStringLiteral("Vessa, collected, active character")}));
    EXPECT_EQ(
        collection.groupTexts(arcade::CollectionKind::key),
        (QStringList{QStringLiteral("My keys"), QStringLiteral("Memory Key Fragment, collected")}));
    // The buttons are found by the end of their text, so anything set before the words does not
    // matter. Counts of exactly 1 also show that no second button carries the same action.
    for (QPushButton* b : collection.findChildren<QPushButton*>()) {
        if (b->text().endsWith(QStringLiteral("Visit the store")))
            b->click();
        if (b->text().endsWith(QStringLiteral("Switch character")))
            b->click();
    }
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(swaps, 1);

    LumarokCollection offline(nullptr, arcade::DodarAderur::unavailableWallet(), {}, {});
    EXPECT_TRUE(offline.offlineHintShown());
    // Two entries are the heading and one line below it: an unavailable wallet still leaves the
    // character group filled.
    EXPECT_EQ(offline.groupTexts(arcade::CollectionKind::character).size(), 2);
}

} // namespace
} // namespace tessaly::student_dashboard
