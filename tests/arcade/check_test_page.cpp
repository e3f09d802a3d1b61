// A test page (no product screen) that opens the quick reading check, a module check or a skill
// pack as the arcade's launcher will, for one learner, saving into that learner's arcade journal
// in a database kept between runs; below the buttons it shows the learner's saved checks.
//   check_test_page [--check quick_reading_check|<check id>|pack:<pack id>]
//                   [--learner SLUG] [--afrikaans] [--width W] [--data DIR]
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/gamification/arcade/arcade_assessment_screen.h"
#include "app/screens/gamification/arcade/arcade_check_screens.h"
#include "app/screens/gamification/arcade/arcade_mission_screen.h"
#include "app/screens/gamification/arcade/quick_reading_check_screen.h"
#include "app/screens/gamification/arcade/skill_pack_screen.h"
#include "app/screens/gamification/arcade/widgets/arcade_assessment_history.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/temp_database.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

// Blocks until a coroutine task has finished while still running the event loop, so main can do
// its setup in order before app.exec(). An exception from the task ends the wait just as success
// does, and nothing of it reaches the caller.
template <class T> void wait(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
        }
        done = true;
        loop.quit();
    };
    // The wrapper task is kept in a local so that it lives until the loop ends. It may finish
    // before this line returns; quit() would then have had no running loop to stop, and exec()
    // would wait for ever, which is why `done` is tested first.
    auto running = run();
    if (!done)
        loop.exec();
}

// What the page opens screens with: the learner's journal and the page's navigator.
class CheckPage : public QObject {
public:
    // The navigator is kept as a plain pointer and never deleted here, so it must outlive the page
    // object. One mission services object is made here and shared by all the module pages the page
    // builds.
    CheckPage(ArcadePlatformStore store, app::Navigator* nav, QString language)
        : store_(std::move(store)), nav_(nav), language_(std::move(language)) {
        missions_ = std::make_shared<ArcadeMissionScreenServices>();
        missions_->preferences = [] { return makeMemoryPreferences(); };
    }

    QCoro::Task<ArcadePlatformSnapshot> load() const { return store_.load(); }

    // A round saved as the launcher saves it; the practice XP it earned.
    QCoro::Task<qint64> record(ArcadeGameSession session) const {
        // The XP is the difference between the journal's totals before and after the save: 40
        // before and 52 after gives 12. The first read must therefore finish before the save
        // starts. The result is held at 0 or above, so a total that did not grow reports no XP.
        auto before = store_.load();
        const ArcadePlatformSnapshot was = co_await std::move(before);
        auto saving = store_.saveSession(std::move(session));
        const ArcadePlatformSnapshot now = co_await std::move(saving);
        co_return std::max<qint64>(0, now.practiceXp - was.practiceXp);
    }

    // Reads the journal first, because the learner's grade and the passages already read decide
    // what the check is launched with. The task stays suspended while the screen is open and ends
    // after it has closed.
    QCoro::Task<void> openReadingCheck() {
        auto reading = store_.load();
        const ArcadePlatformSnapshot snapshot = co_await std::move(reading);
        QuickReadingCheckLaunch launch;
        launch.inputs.playerId = store_.playerSlug();
        launch.inputs.language = language_;
        // A profile without a grade counts as grade 3, and other values are held to 1 to 5, so a
        // stored 7 opens the check at grade 5.
        launch.inputs.grade = std::clamp(snapshot.profile.grade.value_or(3), 1, 5);
        for (const QuickReadingCheckResult& r : snapshot.assessmentResults)
            launch.inputs.previousIds << r.passage.passageId;
        const ArcadePlatformStore store = store_;
        // The handler holds its own copy of the store and so does not reach through the page to
        // save the result. The round that goes with the check takes the other way, through
        // record(), which also reports its XP.
        launch.inputs.onSaveResult = [store](QuickReadingCheckResult r) -> QCoro::Task<void> {
            auto saving = store.saveAssessment(std::move(r));
            co_await std::move(saving);
        };
        launch.inputs.onRecordSession = [this](ArcadeGameSession s) {
            return record(std::move(s));
        };
        launch.onOpenPractice = [this] {
            // The check is closed before the pack is opened, so the pack does not end up on top of
            // it. The zero timer lets this callback return to the screen first, and with `this` as
            // its context it does not fire once the page object is gone.
            nav_->pop();
            QTimer::singleShot(0, this, [this] {
                async::detach(QStringLiteral("check-page.pack"),
                              openPack(QStringLiteral("reading_booster")));
            });
        };
        QVariantMap options;
        // `launch` is moved into the options here, so everything it carries must be set above this
        // line.
        ui::putScreenArgument(options, kQuickReadingCheckLaunch, std::move(launch));
        const app::RouteHandle route =
            nav_->pushScreen(QStringLiteral("QuickReadingCheckScreen"), options);
        // Waiting for the route's result holds changed() back until the screen has closed, so the
        // history is read again after the check and not while it is still being taken.
        auto closed = route.result();
        co_await std::move(closed);
        changed();
    }

    // Builds the mission screen for one module of a check. The finished round goes to the sink of
    // the assessment screen and not through record(), so this page does not save it as a practice
    // round of its own. The widget has no parent, and whoever asked for it has to take it over.
    QWidget* modulePage(const ArcadeGameDefinition& game, ArcadeCheckSink sink, int difficulty) {
        ArcadeMissionLaunch launch;
        launch.definition = game;
        launch.mission.studentSlug = store_.playerSlug();
        launch.mission.level = difficulty;
        launch.mission.language = language_;
        launch.mission.checkMode = true;
        launch.mission.onFinished = std::move(sink);
        return new ArcadeMissionScreen(missions_, launch);
    }

    // Sends the quick reading check to its own method and looks up every other id in the
    // assessment repository. The id is taken by value because the coroutine goes on after its
    // caller has returned. An unknown id throws, and the exception travels in the task to whoever
    // awaits or detached it.
    QCoro::Task<void> openCheck(QString checkId) {
        if (checkId == u"quick_reading_check") {
            auto reading = openReadingCheck();
            co_await std::move(reading);
            co_return;
        }
        const ArcadeAssessmentDefinition* definition = ArcadeAssessmentRepository::byId(checkId);
        if (!definition)
            throw TessalyException(QStringLiteral("This Arcade check is not available."));
        auto reading = store_.load();
        const ArcadePlatformSnapshot snapshot = co_await std::move(reading);
        ArcadeAssessmentLaunch launch;
        launch.inputs.definition = *definition;
        launch.inputs.playerId = store_.playerSlug();
        launch.inputs.language = language_;
        // The preferred difficulty is held to 1 to 5, so a stored 0 starts the check at 1 and a
        // stored 9 at 5.
        launch.inputs.difficulty = std::clamp(snapshot.profile.preferredDifficulty, 1, 5);
        launch.inputs.appVersion = QStringLiteral("check-test-page");
        const ArcadePlatformStore store = store_;
        launch.onSave = [store](ArcadeAssessmentResult r) -> QCoro::Task<void> {
            auto saving = store.saveBatteryAssessment(std::move(r));
            co_await std::move(saving);
        };
        const int difficulty = launch.inputs.difficulty;
        // The builder keeps its own copy of the difficulty, so each module of the check runs at
        // the level read when the check was opened, even if the profile changes meanwhile.
        launch.moduleBuilder = [this, difficulty](const ArcadeGameDefinition& game,
                                                  ArcadeCheckSink sink) {
            return modulePage(game, std::move(sink), difficulty);
        };
        QVariantMap options;
        ui::putScreenArgument(options, kArcadeAssessmentLaunch, std::move(launch));
        const app::RouteHandle route =
            nav_->pushScreen(QStringLiteral("ArcadeAssessmentScreen"), options);
        auto closed = route.result();
        co_await std::move(closed);
        changed();
    }

    // One activity of a pack, as the launcher plays it: a mission whose round carries the pack.
    QCoro::Task<void> playPackGame(QString packId, QString gameId, QString runKey, int index) {
        // The null test has to come first, since launcherKind is read through the same pointer.
        // Games of another launcher kind are refused before the journal is read or a screen is
        // pushed.
        const ArcadeGameDefinition* game = ArcadeGameRepository::byId(gameId);
        if (!game || game->launcherKind != ArcadeLauncherKind::arcadeMission)
            throw TessalyException(QStringLiteral(
                "This game opens from the arcade's game launcher, which is not built yet."));
        auto reading = store_.load();
        const ArcadePlatformSnapshot snapshot = co_await std::move(reading);
        ArcadeMissionLaunch launch;
        launch.definition = *game;
        launch.mission.studentSlug = store_.playerSlug();
        launch.mission.level = std::clamp(snapshot.profile.preferredDifficulty, 1, 5);
        launch.mission.language = language_;
        // The pack's id, run key and activity index are written into the round before record()
        // saves it, which ties the saved round to this run of the pack. `s` is a copy, so the
        // marks go on the saved round alone.
        launch.mission.onFinished = [this, packId, runKey, index](ArcadeGameSession s) {
            s.packId = packId;
            s.packSessionId = runKey;
            s.packActivityIndex = index;
            return record(std::move(s));
        };
        QVariantMap options;
        ui::putScreenArgument(options, kArcadeMissionLaunch, std::move(launch));
        const app::RouteHandle route =
            nav_->pushScreen(QStringLiteral("ArcadeMissionScreen"), options);
        auto closed = route.result();
        co_await std::move(closed);
        changed();
    }

    // Opens a pack's screen and gives it ways back into this class: its games go through
    // playPackGame and its checks through openCheck. An unknown pack id ends the task quietly,
    // while openCheck throws for an unknown check.
    QCoro::Task<void> openPack(QString packId) {
        const SkillPackDefinition* pack = skillPackById(packId);
        if (!pack)
            co_return;
        SkillPackLaunch launch;
        launch.pack = *pack;
        launch.language = language_;
        const ArcadePlatformStore store = store_;
        // The screen gets a function and not a snapshot, so each call reads the journal afresh and
        // can see rounds saved since the pack was opened.
        launch.load = [store] { return store.load(); };
        launch.onPlay = [this, packId](QString game, QString key, int index) {
            return playPackGame(packId, game, key, index);
        };
        launch.onCheck = [this](QString checkId) { return openCheck(checkId); };
        QVariantMap options;
        ui::putScreenArgument(options, kSkillPackLaunch, std::move(launch));
        const app::RouteHandle route = nav_->pushScreen(QStringLiteral("SkillPackScreen"), options);
        auto closed = route.result();
        co_await std::move(closed);
        changed();
    }

    // Plain entry point for button clicks and the start timer, which cannot await: the task is
    // detached and the call returns at once. The prefix "pack:" is five characters long, so
    // "pack:memory_booster" opens the pack memory_booster, and text without the prefix is taken as
    // a check id.
    void open(const QString& what) {
        if (what.startsWith(QLatin1String("pack:")))
            async::detach(QStringLiteral("check-page.pack"), openPack(what.mid(5)));
        else
            async::detach(QStringLiteral("check-page.check"), openCheck(what));
    }

    // Called after a screen opened by this class has closed. It may be left empty, and main sets
    // it only after constructing the page, because the function it assigns uses the page itself.
    std::function<void()> onChanged;

private:
    void changed() {
        if (onChanged)
            onChanged();
    }

    ArcadePlatformStore store_;
    app::Navigator* nav_;
    QString language_;
    std::shared_ptr<ArcadeMissionScreenServices> missions_;
};

} // namespace

// Sets up in a fixed order: options, assets and fonts, database, journal, language, screen
// registry, navigator, then the home page. Later steps hold pointers or references to earlier
// locals, and these stay valid because app.exec() runs inside this function.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("check"), QStringLiteral("what to open"), QStringLiteral("id")});
    args.addOption({QStringLiteral("learner"), QStringLiteral("learner slug"),
                    QStringLiteral("slug"), QStringLiteral("kiran-naidoo")});
    args.addOption({QStringLiteral("afrikaans"), QStringLiteral("Afrikaans")});
    args.addOption({QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("px"),
                    QStringLiteral("1280")});
    args.addOption(
        {QStringLiteral("data"), QStringLiteral("folder of the journal"), QStringLiteral("dir")});
    // process() ends the program with a message when it meets an unknown option, so the code below
    // sees only options declared above.
    args.process(app);

    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_PAGE_DATA));
    play::registerLessonFonts(QStringLiteral(TESSALY_PAGE_DATA));
    const QString language =
        args.isSet(QStringLiteral("afrikaans")) ? QStringLiteral("af") : QStringLiteral("en");
    const QString learner = args.value(QStringLiteral("learner"));

    // The journal lives in a database kept between runs, under one fixed owner scope.
    QString data = args.value(QStringLiteral("data"));
    // Without --data the journal goes to a folder of its own under the user's generic data
    // location, so later runs find the same checks again. Another folder gives a separate journal.
    if (data.isEmpty())
        data = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                   .filePath(QStringLiteral("tessaly-check-test-page"));
    // The folder must exist before the next lines, since both tessaly.db and page.ini are placed
    // in it.
    QDir().mkpath(data);
    db::DBHelper database(
        test::applicationSchema(QDir(data).filePath(QStringLiteral("tessaly.db"))));
    // The database is opened and its tables made before anything reads the journal. Each wait()
    // finishes its step before the next one starts.
    wait(database.open());
    wait(database.ensureTablesExist());
    auto preferences = makeSettingsPreferences(QDir(data).filePath(QStringLiteral("page.ini")));
    ArcadeJournalLinks links;
    links.database = &database;
    // The links get bare pointers to the database and the preferences. Both are locals of main and
    // have to live as long as the journals use them.
    links.preferences = preferences.get();
    // Resolves to the same text that the store is given as its scope below. Change the two
    // together, or the signed-in owner and the store's owner no longer match.
    links.resolveScope = []() -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> scope = QStringLiteral(R"(["check-test-page","demo","demo"])");
        co_return scope;
    };
    links.now = [] { return ArcadeTime::fromDateTime(QDateTime::currentDateTimeUtc()); };
    auto journals = std::make_shared<ArcadeJournals>(std::move(links));
    const ArcadePlatformStore store(journals, learner,
                                    QStringLiteral(R"(["check-test-page","demo","demo"])"));
    // The arcade language of the player, as the hub's language button sets it.
    {
        // The store and the code come in as parameters, not captures, so the coroutine's frame
        // holds its own copies across the awaits. The profile is written only when the language
        // differs, so a second run with the same option saves nothing.
        auto reading = [](ArcadePlatformStore s, QString code) -> QCoro::Task<void> {
            auto loading = s.load();
            ArcadePlatformSnapshot snapshot = co_await std::move(loading);
            if (snapshot.profile.language != code) {
                snapshot.profile.language = code;
                auto saving = s.saveProfile(snapshot.profile);
                co_await std::move(saving);
            }
        };
        wait(reading(store, language));
    }

    ui::ScreenRegistry registry;
    registerArcadeCheckScreens(registry);
    registerArcadeMissionScreens(registry);
    ui::ScreenServices services;
    {
        // Pack missions are opened by name through the registry and find their services here,
        // while the modules of a check get theirs from CheckPage.
        auto missions = std::make_shared<ArcadeMissionScreenServices>();
        missions->preferences = [] { return makeMemoryPreferences(); };
        services.put(kArcadeMissionServices,
                     std::shared_ptr<const ArcadeMissionScreenServices>(std::move(missions)));
    }
    ui::ScreenContext context;
    context.services = &services;
    context.language = [language] { return language; };
    // The first callback builds no page for any route setting; the screens come from the second,
    // which looks the name up in the registry. A name nobody registered throws instead of showing
    // an empty window. The second callback holds references to the registry and the context.
    auto* nav = new app::Navigator(
        [](const app::RouteSettings&) -> QWidget* { return nullptr; },
        [&](const QString& screen, const QVariantMap& options) -> QWidget* {
            const ui::ScreenBuilder* build = registry.find(screen);
            if (!build)
                throw std::logic_error("no screen named " + screen.toStdString());
            return (*build)(context, options);
        });
    nav->setWindowTitle(QStringLiteral("Check test page"));
    nav->resize(args.value(QStringLiteral("width")).toInt(), 720);
    CheckPage page(store, nav, language);

    // Stays null until the builder of the home page below has run. showHistory passes the pointer
    // on by value, so it must not be called before that push.
    QVBoxLayout* historyBox = nullptr;
    // A QPointer turns null by itself when its widget is deleted, so the test before deleteLater()
    // never meets a dangling list.
    QPointer<QWidget> history;
    const auto showHistory = [&] {
        auto loading = [](CheckPage* p, QVBoxLayout* box, QPointer<QWidget>* shown,
                          QString code) -> QCoro::Task<void> {
            auto reading = p->load();
            const ArcadePlatformSnapshot s = co_await std::move(reading);
            // The old list goes only once the new snapshot has arrived, so the page is not blank
            // while loading. No await stands between removing the old list and storing the new
            // one, so two loads that overlap still leave a single list.
            if (*shown)
                (*shown)->deleteLater();
            auto* list = new ArcadeAssessmentHistory(
                s.assessmentResults, s.batteryResults, code, [](const ArcadeGameDefinition& game) {
                    debugLog(QStringLiteral("[check-page] try next: ") + game.id);
                });
            box->addWidget(list);
            *shown = list;
        };
        async::detach(QStringLiteral("check-page.history"),
                      loading(&page, historyBox, &history, language));
    };
    page.onChanged = showHistory;

    nav->push(
        [&] {
            auto* home = new QWidget;
            home->setObjectName(QStringLiteral("checkTestPage"));
            // The rule names the object, so the dark background applies to this widget and is not
            // passed on to its children.
            home->setStyleSheet(QStringLiteral("#checkTestPage { background: #15132D; }"));
            auto* outer = new QVBoxLayout(home);
            auto* title = new QLabel(QStringLiteral("Check test page: ") + learner, home);
            title->setStyleSheet(
                QStringLiteral("color: white; font-weight: bold; font-size: 16px;"));
            outer->addWidget(title);
            auto* bar = new QHBoxLayout;
            // The second text of each pair is what CheckPage::open takes, and it also becomes the
            // button's object name. Packs need the "pack:" prefix here, or they would be looked up
            // as checks.
            const QList<QPair<QString, QString>> buttons{
                {QStringLiteral("Quick reading check"), QStringLiteral("quick_reading_check")},
                {QStringLiteral("Memory check"), QStringLiteral("memory_check")},
                {QStringLiteral("Attention check"), QStringLiteral("attention_profile")},
                {QStringLiteral("Maths check"), QStringLiteral("maths_profile")},
                {QStringLiteral("Memory booster"), QStringLiteral("pack:memory_booster")},
                {QStringLiteral("Focus booster"), QStringLiteral("pack:focus_booster")},
                {QStringLiteral("Reading booster"), QStringLiteral("pack:reading_booster")}};
            for (const auto& [label, what] : buttons) {
                auto* b = new QPushButton(label, home);
                b->setObjectName(what);
                b->setStyleSheet(QStringLiteral("color: white; background: #2A3A6A; padding: "
                                                "6px 12px; border-radius: 8px;"));
                // The click comes long after this loop, when the list that `what` refers to is
                // gone, so the handler needs a copy of the id.
                const QString id = what;
                QObject::connect(b, &QPushButton::clicked, home, [&page, id] { page.open(id); });
                bar->addWidget(b);
            }
            bar->addStretch(1);
            outer->addLayout(bar);
            auto* scroll = new QScrollArea(home);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setStyleSheet(
                QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport "
                               "> QWidget { background: transparent; }"));
            auto* inner = new QWidget;
            auto* column = new QVBoxLayout(inner);
            column->setContentsMargins(0, 0, 0, 0);
            // The history sits in a centred lane at most 680 pixels wide, so a wide --width does
            // not stretch the cards. The stretch below the lane keeps a short history at the top.
            auto* lane = new QWidget(inner);
            lane->setMaximumWidth(680);
            historyBox = new QVBoxLayout(lane);
            column->addWidget(lane, 0, Qt::AlignHCenter);
            column->addStretch(1);
            scroll->setWidget(inner);
            outer->addWidget(scroll, 1);
            return home;
        },
        QStringLiteral("check test page"));
    nav->show();
    // The first load has to be asked for here, because onChanged fires only after a screen has
    // been closed.
    showHistory();
    // The check named on the command line is opened by a timer, so it starts from the running
    // event loop with the home page already pushed beneath it.
    if (args.isSet(QStringLiteral("check")))
        QTimer::singleShot(200, &app, [&] { page.open(args.value(QStringLiteral("check"))); });
    return app.exec();
}
