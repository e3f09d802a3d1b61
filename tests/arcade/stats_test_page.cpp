// A test page (no product screen) that shows a learner's statistics and insights views as the
// arcade hub will: the support page of the parent view ("For parents"), the skill insights and
// the performance history. It reads the journal the check test page writes (the same database
// and owner scope), or a journal built in code with --fixture. The hub's ways out (the parent's
// booking, the parent dashboard, the login, the skill packs, the games) are reported on the
// page's status line, since the hub that wires them is not part of this page.
//   stats_test_page [--view support|insights|history] [--fixture empty|suggest|building]
//                   [--learner SLUG] [--child] [--restricted] [--no-booking] [--afrikaans]
//                   [--scale F] [--width W] [--data DIR] [--scroll PX]
//                   [--open summary|consent|professional|help] [--game ID]
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/insights/arcade_skill_insights_service.h"
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/features/gamification/arcade/platform/services/current_arcade_player.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/gamification/arcade/arcade_support_page.h"
#include "app/screens/gamification/arcade/widgets/arcade_detailed_stats.h"
#include "app/screens/gamification/arcade/widgets/arcade_skill_insights.h"
#include "app/utils/student_asset_utils.h"
#include "tests/arcade/insights_fixtures.h"
#include "tests/support/temp_database.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

// Used in three places below: the scope resolver, the store and the insight scope. They have to
// name the same owner, and the text has to match what the check test page writes for its rounds to
// be found, so change it in both pages or in neither.
const QString kOwnerScope = QStringLiteral(R"(["check-test-page","demo","demo"])");

// Turns a coroutine into a blocking call by running a nested event loop until the task ends, so
// timers and other events are still delivered meanwhile. An empty result means the task threw; the
// error has then been logged and is not passed on.
template <class T> std::optional<T> pageWait(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> out;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            out = co_await std::move(task);
        } catch (...) {
            debugLog(QStringLiteral("[stats-page] ") + logErrorText(std::current_exception()));
        }
        // Set after the try block, so a failed task ends the wait just as a finished one does.
        done = true;
        loop.quit();
    };
    auto running = run();
    // A QCoro task starts running at once and may finish before this line. The quit() it made then
    // had no running loop to stop, so entering exec() now would wait forever; the flag prevents
    // that.
    if (!done)
        loop.exec();
    return out;
}

// Areas with enough fixed rounds to build evidence, an adaptive game and a few single rounds.
ArcadePlatformSnapshot buildingJournal() {
    // The rounds are appended game by game, not in order of time: cargo_recall runs to day 6
    // before meteor_maths begins again at day 1. Code that reads this journal can't take the list
    // order as the playing order.
    ArcadePlatformSnapshot s;
    s.profile.language = QStringLiteral("en");
    // The last argument climbs slowly because i / 2 is an integer division: for i = 1 to 6 it
    // gives 3, 4, 4, 5, 5, 6, which makes a rising series over six days.
    for (int i = 1; i <= 6; ++i)
        s.sessions.append(
            test::playedRound(QStringLiteral("cargo_recall"), test::kDay * i, 3 + i / 2));
    // The 600 added here and the 900 below keep rounds of different games on the same day from
    // sharing one time.
    for (int i = 1; i <= 3; ++i)
        s.sessions.append(
            test::playedRound(QStringLiteral("meteor_maths"), test::kDay * i + 600, 5));
    for (int i = 1; i <= 4; ++i) {
        ArcadeGameSession r =
            test::playedRound(QStringLiteral("space_radar"), test::kDay * i + 900, 6);
        // Of the rounds built here, only these four are given the adaptive metric, the two error
        // counts and the reaction times, so they are the ones to look at when checking how a view
        // shows those figures.
        r.extraMetrics.insert(QStringLiteral("adaptiveDifficulty"), ArcadeNumber(qint64(1)));
        r.omissionErrors = 1;
        r.commissionErrors = 2;
        r.reactionTimeMedian = 612.5;
        r.reactionTimeVariability = 140.2;
        s.sessions.append(r);
    }
    s.sessions.append(test::playedRound(QStringLiteral("word_rocket"), test::kDay * 5, 7));
    s.sessions.append(test::playedRound(QStringLiteral("hangman"), test::kDay * 5 + 200, 6, 3));
    s.assessmentResults.append(test::readingCheck(test::kDay * 6, QStringLiteral("c1"), {}));
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser args;
    // An option given a value name takes an argument; without one it becomes a plain switch that
    // is read with isSet(). A missing fallback becomes an empty default, which the code below
    // reads as "not given" for fixture and data.
    const auto option = [&](const char* name, const char* help, const char* value = nullptr,
                            const char* fallback = nullptr) {
        if (value)
            args.addOption({QString::fromLatin1(name), QString::fromLatin1(help),
                            QString::fromLatin1(value),
                            fallback ? QString::fromLatin1(fallback) : QString()});
        else
            args.addOption({QString::fromLatin1(name), QString::fromLatin1(help)});
    };
    option("view", "support, insights or history", "view", "support");
    option("fixture", "a journal built in code: empty, suggest or building", "name");
    option("learner", "learner slug", "slug", "kiran-naidoo");
    option("child", "the child's hub (no adult view)");
    option("restricted", "a hub restricted to the child");
    option("no-booking", "a parent view without the parent's booking");
    option("afrikaans", "Afrikaans texts and results");
    option("scale", "text scale", "factor", "1.0");
    option("width", "window width", "px", "1280");
    option("data", "folder of the journal", "dir");
    option("game", "the history's activity at start", "id");
    option("scroll", "scroll the view down so far", "px", "0");
    option("open", "open at start: summary, consent, professional or help", "what");
    // Parses the real command line and ends the program with a message on an unknown option. The
    // options must all be added before this call, and values read only after it.
    args.process(app);

    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_PAGE_DATA));
    play::registerLessonFonts(QStringLiteral(TESSALY_PAGE_DATA));
    platform::overrideUiSettings(args.value(QStringLiteral("scale")).toDouble(), std::nullopt);
    const QString language =
        args.isSet(QStringLiteral("afrikaans")) ? QStringLiteral("af") : QStringLiteral("en");
    QString learner = args.value(QStringLiteral("learner"));

    // Stays null when the journal could not be loaded. The history and insights branches below
    // each replace null with empty data, while the support page gets the null itself through
    // host.snapshot.
    std::shared_ptr<const ArcadePlatformSnapshot> snapshot;
    // Declared out here and not in the branch below because the journal links hold raw pointers to
    // the database and the preferences. Both therefore outlive the journals and the store, which
    // end with that branch.
    std::unique_ptr<db::DBHelper> database;
    std::shared_ptr<Preferences> preferences;
    const QString fixture = args.value(QStringLiteral("fixture"));
    if (!fixture.isEmpty()) {
        // A fixture fixes the learner, so --learner has no effect together with --fixture.
        learner = QStringLiteral("kiran");
        // Any name other than suggest or building, a mistyped one included, gives the empty
        // journal.
        ArcadePlatformSnapshot s = fixture == u"suggest"    ? test::referralJournal()
                                   : fixture == u"building" ? buildingJournal()
                                                            : ArcadePlatformSnapshot{};
        s.profile.language = language;
        // The language is written into each round as well as the profile, so that --afrikaans
        // changes the results along with the texts.
        for (ArcadeGameSession& r : s.sessions)
            r.language = language;
        // Sessions only need their language field changed, but a reading check is built anew for
        // Afrikaans. Its time and session id are carried over, and the suggest fixture keeps its
        // comprehension entry, which the building one doesn't have.
        for (QuickReadingCheckResult& r : s.assessmentResults)
            if (language == u"af")
                r = test::readingCheck(
                    r.session.completedAt.micros() / 1'000'000 - 1'772'870'400, r.session.sessionId,
                    fixture == u"suggest" ? QStringList{QStringLiteral("comprehension")}
                                          : QStringList{},
                    language);
        snapshot = std::make_shared<const ArcadePlatformSnapshot>(std::move(s));
    } else {
        // The check test page's journal: the same database and owner scope.
        QString data = args.value(QStringLiteral("data"));
        if (data.isEmpty())
            data = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                       .filePath(QStringLiteral("tessaly-check-test-page"));
        QDir().mkpath(data);
        database = std::make_unique<db::DBHelper>(
            test::applicationSchema(QDir(data).filePath(QStringLiteral("tessaly.db"))));
        // The tables are ensured only once opening has finished, and the wait ends before the
        // store below reads. The pointer goes in as a parameter because a coroutine copies its
        // parameters into its own frame, while captures would stay in the temporary lambda.
        pageWait([](db::DBHelper* d) -> QCoro::Task<bool> {
            auto opening = d->open();
            co_await std::move(opening);
            auto ensuring = d->ensureTablesExist();
            co_await std::move(ensuring);
            co_return true;
        }(database.get()));
        preferences = makeSettingsPreferences(QDir(data).filePath(QStringLiteral("page.ini")));
        ArcadeJournalLinks links;
        links.database = database.get();
        links.preferences = preferences.get();
        // Answers with the same fixed scope that the store is given below, so no login is needed
        // to read the journal.
        links.resolveScope = []() -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> scope = kOwnerScope;
            co_return scope;
        };
        links.now = [] { return ArcadeTime::fromDateTime(QDateTime::currentDateTimeUtc()); };
        auto journals = std::make_shared<ArcadeJournals>(std::move(links));
        const ArcadePlatformStore store(journals, learner, kOwnerScope);
        // The journal is read once, here. Rounds written to the database while the page is open
        // don't appear until it is started again.
        if (auto loaded = pageWait(store.load()))
            snapshot = std::make_shared<const ArcadePlatformSnapshot>(std::move(*loaded));
    }

    const QString view = args.value(QStringLiteral("view"));
    const bool child = args.isSet(QStringLiteral("child"));
    const bool restricted = args.isSet(QStringLiteral("restricted"));
    // Shared state: the support host gets its address and the "Player changes" button bumps it. It
    // must live until the window has been deleted.
    ArcadeRevision identity;
    // Kept outside the show lambda so that one cache serves each building of the insights view,
    // also after switching to another view and back.
    ArcadeSkillInsightsCache insights;

    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("statsTestPage"));
    window->setStyleSheet(QStringLiteral("#statsTestPage { background: #15132D; }"));
    window->setWindowTitle(QStringLiteral("Statistics test page"));
    auto* outer = new QVBoxLayout(window);
    auto* title = new QLabel(QStringLiteral("Statistics test page: ") + learner +
                                 (fixture.isEmpty() ? QString() : u" · fixture " + fixture),
                             window);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16px;"));
    outer->addWidget(title);
    auto* status = new QLabel(window);
    status->setObjectName(QStringLiteral("statsPageStatus"));
    status->setStyleSheet(QStringLiteral("color: #FFD782; font-size: 13px;"));
    // Stands in for the hub's navigation: the ways out write what would happen to the log and the
    // status line, and nothing is opened.
    const auto report = [status](const QString& what) {
        debugLog(QStringLiteral("[stats-page] ") + what);
        status->setText(QStringLiteral("Hub would now: ") + what);
    };

    ArcadeSupportHost host;
    // Captured by reference, so each call returns what the variable holds at that moment.
    host.snapshot = [&snapshot] { return snapshot; };
    // The fixture's slug and the default of --learner share one display name; any other slug is
    // shown as it is.
    host.studentName = learner == u"kiran" || learner == u"kiran-naidoo"
                           ? QStringLiteral("Kiran Naidoo")
                           : learner;
    host.uiLanguage = language;
    host.parentView = !child;
    // Restriction is passed apart from parentView, so --restricted without --child gives a parent
    // view that is restricted. The insights view below merges the two instead and is adult only
    // when neither is set.
    host.restricted = [restricted] { return restricted; };
    host.scopeLost = [] { return false; };
    host.identity = &identity;
    // With --no-booking the callback is left unset, which is how the support page is shown a hub
    // that offers no booking.
    if (!args.isSet(QStringLiteral("no-booking")))
        host.onRequestProfessionalAssessment = [report] {
            report(QStringLiteral(
                "request professional assessment (the parent's evaluation booking)"));
        };
    host.parentSignedIn = [] { return arcadeParentSignedIn(); };
    host.toParentDashboard = [report] {
        report(QStringLiteral("open /parentDashboard over the hub"));
    };
    host.toPublicLogin = [report] { report(QStringLiteral("open /apiLogin over the hub")); };
    host.openSkillPacks = [report] { report(QStringLiteral("go to the skill packs page")); };

    auto* scroll = new QScrollArea(window);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport "
                                         "> QWidget { background: transparent; }"));
    // Builds the chosen view from scratch each time, so a selection or scroll position is lost on
    // a switch. An unknown name falls through to the support page. The lambda refers to locals of
    // main, so it may only run while main is still in its event loop.
    const auto show = [&, report](const QString& which) {
        QWidget* content = nullptr;
        if (which == u"history") {
            // The rounds' language comes from the journal's profile and may differ from the
            // language of the texts, which is set by --afrikaans. Without a snapshot both are the
            // same.
            auto* history = new ArcadeDetailedStats(
                snapshot ? ArcadeSnapshotFigures::performanceSessions(*snapshot)
                         : QList<ArcadeGameSession>{},
                snapshot ? snapshot->profile.language : language, language);
            if (args.isSet(QStringLiteral("game")))
                history->selectGame(args.value(QStringLiteral("game")));
            content = history;
        } else if (which == u"insights") {
            ArcadeSkillInsightsActions actions;
            actions.adultView = !child && !restricted;
            actions.onContinue = [report](const ArcadeGameDefinition& g) {
                report(QStringLiteral("open the game ") + g.id);
            };
            actions.onTryCheck = [report](const ArcadeGameDefinition& g) {
                report(QStringLiteral("open the check ") + g.id);
            };
            actions.onOpenPack = [report](const SkillPackDefinition& p) {
                report(QStringLiteral("open the skill pack ") + p.id);
            };
            actions.onCreateMission = [report](const ArcadeGameDefinition& g) {
                report(QStringLiteral("create a mission for ") + g.id);
            };
            // Takes the route of the support page's own actions through a temporary object over
            // the same host, so --no-booking affects this view too.
            actions.onProfessionalSupport = [&host] {
                ArcadeSupportActions(host, nullptr).requestProfessionalSupport();
            };
            const std::shared_ptr<const ArcadePlatformSnapshot> shown =
                snapshot ? snapshot : std::make_shared<const ArcadePlatformSnapshot>();
            content = buildArcadeSkillInsights(insights, ArcadeInsightScope(kOwnerScope, learner),
                                               shown, actions, language);
        } else {
            content = new ArcadeSupportPage(host);
        }
        auto* lane = new QWidget;
        auto* column = new QVBoxLayout(lane);
        column->setContentsMargins(24, 12, 24, 24);
        // The cap and the 1:100:1 stretches centre the content. In a row of 1200 px its share
        // would be about 1176, so it stops at 1100 and about 50 px stay free on each side; in a
        // row of 816 px it gets about 800.
        content->setMaximumWidth(1100);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(content, 100);
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);
        // The scroll area takes ownership of the new lane and deletes the one before, along with
        // its view. Don't keep pointers to a view across a switch. The buttons that call this sit
        // outside the scroll area, so they survive it.
        scroll->setWidget(lane);
    };
    auto* bar = new QHBoxLayout;
    const QList<QPair<QString, QString>> buttons{
        {QStringLiteral("Support page"), QStringLiteral("support")},
        {QStringLiteral("Skill insights"), QStringLiteral("insights")},
        {QStringLiteral("Performance history"), QStringLiteral("history")}};
    for (const auto& [label, which] : buttons) {
        auto* b = new QPushButton(label, window);
        b->setObjectName(which);
        b->setStyleSheet(QStringLiteral("color: white; background: #2A3A6A; padding: 6px 12px; "
                                        "border-radius: 8px;"));
        // The click handler outlives this loop, so it holds its own copy of the view name.
        const QString id = which;
        QObject::connect(b, &QPushButton::clicked, window, [&show, id] { show(id); });
        bar->addWidget(b);
    }
    auto* change = new QPushButton(QStringLiteral("Player changes"), window);
    change->setObjectName(QStringLiteral("playerChanges"));
    change->setStyleSheet(QStringLiteral("color: white; background: #6A2A4A; padding: 6px 12px; "
                                         "border-radius: 8px;"));
    // Only raises the revision the support host points to; the view on screen is not rebuilt here.
    QObject::connect(change, &QPushButton::clicked, window, [&identity] { identity.bump(); });
    bar->addWidget(change);
    bar->addStretch(1);
    outer->addLayout(bar);
    outer->addWidget(status);
    outer->addWidget(scroll, 1);
    show(view);
    window->resize(args.value(QStringLiteral("width")).toInt(), 720);
    window->show();
    // Waits until the window has been shown and laid out. Before that the scroll bar has no range
    // yet, and setValue() would clamp the wanted position to 0. With the window as context, the
    // call is dropped if the window is gone.
    QTimer::singleShot(300, window, [&] {
        scroll->verticalScrollBar()->setValue(args.value(QStringLiteral("scroll")).toInt());
        const QString open = args.value(QStringLiteral("open"));
        // Only the support view contains this page, so summary, consent and professional do
        // nothing when --view is insights or history.
        if (auto* page = scroll->widget()->findChild<ArcadeSupportPage*>()) {
            if (open == u"summary" || open == u"consent") {
                // Consent goes through the same steps as summary and then ticks the box, so the
                // dialog can be seen in both states.
                ArcadeSummaryDialog* d = page->actions()->prepareSummary();
                if (open == u"consent")
                    d->consent()->setChecked(true);
            } else if (open == u"professional") {
                page->actions()->requestProfessionalSupport();
            }
        }
        // Looked up by object name in whichever view is shown; where there is no such button, the
        // option has no effect.
        if (open == u"help")
            if (auto* help =
                    scroll->widget()->findChild<QPushButton*>(QStringLiteral("arcadeInsightHelp")))
                help->click();
    });
    const int code = app.exec();
    // The window has no parent, so it is deleted by hand. That must happen before main returns, as
    // its widgets hold callbacks and pointers to host, identity and other locals, and widgets have
    // to go before the QApplication does.
    delete window;
    return code;
}
