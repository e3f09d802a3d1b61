// A test page (no product screen) that hosts the student dashboard's Lumarok components over
// fixture data, for trying them by hand and for screenshots.
//   lumarok_widgets_test_page [--part hero|launchpad|stations|tiles|collection] [--classic]
//                             [--afrikaans] [--width W] [--busy]
#include "app/core/preferences.h"
#include "app/screens/student_dashboard/widgets/journey_section_header.h"
#include "app/screens/student_dashboard/widgets/lumarok_collection.h"
#include "app/screens/student_dashboard/widgets/lumarok_crew_actions.h"
#include "app/screens/student_dashboard/widgets/lumarok_reading_trail.h"
#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/dashboard_view_mode.h"
#include "tests/components/components_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace tessaly;
using namespace tessaly::student_dashboard;

namespace {

// Opens one window with a chosen part of the dashboard, built from fixed data and with actions
// that do nothing. The command line picks the part, the look, the language, the width and the busy
// state. main sets up the fixture, the asset folder and the preferences first, then puts a
// navigator inside a language scope, which serves as the window. The page pushed there builds the
// part in a scroll area and wraps it in the backdrop and the scope that gives it its look.
// Remembered keeps the language in memory for as long as the page runs.
class Remembered : public ui::LanguagePreference {
public:
    explicit Remembered(QString code) : code_(std::move(code)) {}
    // Gives the code written last, or the constructor's until then. There is always a value, so
    // the language scope finds a remembered choice from the start.
    QCoro::Task<std::optional<QString>> read() override {
        std::optional<QString> code = code_;
        co_return code;
    }
    QCoro::Task<void> write(QString code) override {
        code_ = std::move(code);
        co_return;
    }

private:
    QString code_;
};

// The avatar and the identity are made without a parent and handed over through the inputs.
QWidget* hero(test::Components& c, bool busy) {
    LumarokHero::Inputs in;
    in.name = QStringLiteral("Thandi Dlamini");
    in.storyLabel = QStringLiteral("The Hen and the Seed");
    in.level = QStringLiteral("3");
    in.play = [] {};
    // Nothing on this page clears the busy state later, so with --busy the waiting look stays for
    // as long as the window is open.
    in.busy = busy;
    in.identityPanel =
        new widgets::PlayerAvatar(c.services(), "thandi", QStringLiteral("fox.png"), "Thandi", 120);
    in.identity = new widgets::PlayerIdentity(c.services(), "thandi", "Thandi Dlamini", false);
    return new LumarokHero(in);
}

// A station that starts closed has no body yet; the callback below runs when somebody first opens
// it.
QWidget* station(const QString& title, const QString& subtitle, const QString& icon, QColor accent,
                 bool open) {
    LumarokSettingsPanel::Inputs in;
    in.title = title;
    in.subtitle = subtitle;
    in.eyebrow = QStringLiteral("Station");
    in.icon = icon;
    in.accent = accent;
    in.headerExtra = new QCheckBox(QStringLiteral("Include in Play Journey"));
    // Captures nothing on purpose of lifetime: it may run long after this function has returned,
    // when references to title or subtitle would no longer be valid.
    in.body = [] {
        auto* body = new QWidget;
        auto* grid = new QGridLayout(body);
        auto* story = new QComboBox;
        story->addItems({QStringLiteral("The Hen and the Seed"), QStringLiteral("Garden")});
        grid->addWidget(new QLabel(QStringLiteral("Story")), 0, 0);
        grid->addWidget(story, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Words per minute")), 1, 0);
        grid->addWidget(new QLineEdit(QStringLiteral("120")), 1, 1);
        return body;
    };
    auto* panel = new LumarokSettingsPanel(in);
    if (open)
        panel->reveal();
    return panel;
}

// One station starts open and two closed, so both states can be seen together and compared.
QWidget* stations() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setSpacing(14);
    column->addWidget(new LumarokSectionHeading);
    column->addWidget(station(QStringLiteral("Reading"), QStringLiteral("Story, method and speed"),
                              QStringLiteral("📖"), lumarok::kTeal, true));
    column->addWidget(station(QStringLiteral("Spelling"), QStringLiteral("Flash speed and list"),
                              QStringLiteral("✏"), lumarok::kViolet, false));
    column->addWidget(station(QStringLiteral("Ticket"), QStringLiteral("Words, group and speed"),
                              QStringLiteral("🎟"), lumarok::kYellow, false));
    // The stretch takes the spare height. Without it the layout would share that height out among
    // the stations and pull them apart.
    column->addStretch(1);
    return box;
}

// The values cover the tile's cases: a plain number, one with a unit, a percentage, one above 100
// whose bar is capped, a placeholder and a percent sign without a number.
QWidget* tiles() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setSpacing(14);
    column->addWidget(
        new JourneySectionHeader(QStringLiteral("Your star power"),
                                 QStringLiteral("Little steps. Real progress. A brighter Lumarok."),
                                 QStringLiteral("✨"), [] {}));
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    const QColor accents[] = {lumarok::kTeal, lumarok::kYellow, lumarok::kViolet, lumarok::kPink};
    struct Tile {
        const char* value;
        const char* label;
        const char* caption;
        const char* icon;
    };
    const Tile shown[] = {{"12", "Missions completed", "", "☑"},
                          {"820", "Total XP", "", "✨"},
                          {"96 WPM", "Reading (WPM)", "Tested: 90 WPM\nPrevious: 88 WPM", "⏱"},
                          {"85%", "Comprehension", "Previous: 70%", "❓"},
                          {"120%", "Spelling", "Previous: --", "🔤"},
                          {"--", "Perceptual reading (LPM)", "Tested: --\nPrevious: --", "👁"},
                          {"ab%", "Perceptual spelling", "", "⚡"}};
    // One index gives the place and the colour. Four tiles fill a row, so index 5 lands in row 1,
    // column 1, and takes the second accent; tiles below one another therefore share a colour.
    int i = 0;
    for (const Tile& t : shown) {
        grid->addWidget(new LumarokMetricTile(QString::fromUtf8(t.value),
                                              QString::fromUtf8(t.label),
                                              QString::fromUtf8(t.caption),
                                              QString::fromUtf8(t.icon), accents[i % 4]),
                        i / 4, i % 4);
        ++i;
    }
    column->addLayout(grid);
    column->addWidget(new LumarokReadingTrail({62, 70, 68, 81, 88, 96}));
    // A single value makes the trail hide itself, so nothing should appear below the first one,
    // not even a gap.
    column->addWidget(new LumarokReadingTrail({88}));
    column->addStretch(1);
    return box;
}

} // namespace

// The application object comes first because widgets cannot exist without it. The fixture is
// declared before the window, so it is destroyed after it and stays valid for the widgets that use
// its services.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("part"), QStringLiteral("the part to show"),
                    QStringLiteral("name"), QStringLiteral("hero")});
    args.addOption({QStringLiteral("classic"), QStringLiteral("the classic look")});
    args.addOption({QStringLiteral("afrikaans"), QStringLiteral("Afrikaans interface")});
    args.addOption({QStringLiteral("busy"), QStringLiteral("the journey being prepared")});
    args.addOption({QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("w"),
                    QStringLiteral("1280")});
    // Ends the program with a message when an option is unknown, before any window is made.
    args.process(app);
    test::Components components;
    // The folder is a string the build defines. It is set, like the preferences below, before any
    // widget is created, so the first one already finds both.
    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_PAGE_DATA));
    auto preferences = makeMemoryPreferences();
    Preferences::setInstance(preferences);

    const bool afrikaans = args.isSet(QStringLiteral("afrikaans"));
    const auto mode = args.isSet(QStringLiteral("classic")) ? shared::DashboardViewMode::classic
                                                            : shared::DashboardViewMode::colourful;
    const QString part = args.value(QStringLiteral("part"));
    ui::TessalyLanguageScope::Options language;
    // The device locale and the remembered code name the same language, so the two sources cannot
    // disagree about what the page shows.
    language.deviceLocale = afrikaans ? QStringLiteral("af_ZA") : QStringLiteral("en_ZA");
    language.preference =
        std::make_shared<Remembered>(afrikaans ? QStringLiteral("af") : QStringLiteral("en"));
    // No named routes are needed: the factory answers null, and the one page is pushed directly
    // below.
    auto* nav = new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; });
    ui::TessalyLanguageScope window(nav, language);
    window.setWindowTitle(QStringLiteral("Student dashboard components test page"));
    window.resize(args.value(QStringLiteral("width")).toInt(), 720);

    // The builder refers to main's locals. They live until exec() returns, so it may also run
    // after push() has come back.
    nav->push(
        [&] {
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            // The side margins take 48 of the width, so the hero, which turns wide at 720, needs a
            // window of at least 768.
            column->setContentsMargins(24, 20, 24, 20);
            column->setSpacing(16);
            if (part == u"launchpad") {
                column->addWidget(new LumarokArcadeLaunchpad([] {}, [] {}, [] {}));
            } else if (part == u"stations") {
                column->addWidget(stations());
            } else if (part == u"tiles") {
                column->addWidget(tiles());
            } else if (part == u"collection") {
                // The wallet equips one of the characters it has also bought, and adds a key
                // fragment so that the keys group shows an item instead of its hint.
                const auto wallet = arcade::DodarAderur::fromData(
                    0, Json::parse(R"({"purchases":{"lumarok_reze":{},"lumarok_lumi":{},
                        "lumarok_memory_fragment":{}},"equipped":{"avatar":"lumarok_lumi"}})"));
                column->addWidget(new LumarokCollection(
                    components.artwork.get(), wallet, [] {}, [] {}));
            } else {
                // The default part, and also where an unknown name ends up: the hero with the
                // launchpad below it.
                column->addWidget(hero(components, args.isSet(QStringLiteral("busy"))));
                column->addWidget(new LumarokArcadeLaunchpad([] {}, [] {}, [] {}));
            }
            column->addStretch(1);
            auto* scroll = new QScrollArea;
            // Lets the body follow the viewport's width. Otherwise it would keep its own size, and
            // resizing the window would not switch the layouts that depend on width.
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            // setWidget turns on background filling for the body, so the viewport and the body
            // both have to be made transparent or they would cover the backdrop.
            scroll->setStyleSheet(QStringLiteral(
                "QScrollArea { background: transparent; } "
                "QScrollArea > #qt_scrollarea_viewport > QWidget { background: transparent; }"));
            scroll->viewport()->setAutoFillBackground(false);
            scroll->setWidget(body);
            // The look's scope goes outermost, so the backdrop and all the content inside it take
            // their colours from the same look.
            return new shared::DashboardViewScope(mode, new LumarokBackdrop(scroll));
        },
        QStringLiteral("test page"));
    window.show();
    return app.exec();
}
