// A test page (no product screen) that starts one mission as the arcade's launcher will: the
// game's definition, a reward round from the development back-end for a learner on the rewards
// scheme (none in check mode), and the finished round stored in the learner's arcade journal,
// whose practice XP goes back to the screen. It starts the back-end in this process and signs
// the centre's staff in. The line above the screen shows what the launcher is told. With
// --step the mission plays generated cognitive trials of that challenge step, as a stage launch
// of the four cognitive games does, as practice.
//   mission_test_page [--game ID] [--level N] [--learner SLUG] [--check] [--afrikaans]
//                     [--width W] [--step 1-25]
#include "app/core/http/http_transport.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rounds/arcade_reward_service.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/gamification/arcade/arcade_mission_screen.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/temp_database.h"
#include "tools/dev_backend/dev_backend.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>
#include <memory>

using namespace tessaly;

namespace {

// Sends a JSON body and waits in a nested event loop until the reply has finished, so main can
// sign in step by step. The HTTP status is not looked at: a reply without valid JSON becomes a
// discarded value, which textOf below reads as having no texts.
Json postTo(QNetworkAccessManager& nam, const QString& url, const Json& body) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // With exceptions turned off, the parser answers a discarded value for an empty or broken body
    // instead of throwing.
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return answer;
}

// Answers an empty text when the value is no object, the key is missing or its value is not a
// string, so an answer of the wrong shape needs no check of its own at the call.
QString textOf(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string()
               ? QString::fromStdString(j[key].get<std::string>())
               : QString();
}

// Runs the task to its end; answers its failure's text, or an empty text.
template <class T> QString runToEnd(QCoro::Task<T> task) {
    // These locals are captured by reference in the coroutine below. That holds because this
    // function does not return before the coroutine has set done.
    QEventLoop loop;
    bool done = false;
    QString failure;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failure = QStringLiteral("failed");
        }
        done = true;
        loop.quit();
    };
    // A QCoro task starts running at once, so it may already be finished here. Its quit() then
    // came before exec() and had no effect, and entering the loop would wait for ever; hence the
    // test of done. Keeping the task in a variable holds it until the end of the function.
    auto running = run();
    if (!done)
        loop.exec();
    return failure;
}

// A language preference held in memory: read() answers the code given at construction until
// write() replaces it. Main gives it the language chosen on the command line, so nothing stored on
// the machine decides the mission's language.
class FixedLanguage : public ui::LanguagePreference {
public:
    explicit FixedLanguage(QString code) : code_(std::move(code)) {}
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

// Formats a round for the line above the screen. The time is shown in seconds with one decimal, so
// 12340 ms reads as "12.3 s", and correct answers stand before attempts, as in "6/8".
QString describe(const arcade::ArcadeGameSession& s) {
    return QStringLiteral("%1 %2/%3, %4 s, practice XP %5, XP %6, Razur units %7")
        .arg(s.gameId)
        .arg(s.correct)
        .arg(s.attempts)
        .arg(double(s.durationMs) / 1000.0, 0, 'f', 1)
        .arg(s.practiceXp)
        .arg(s.xpEarned)
        .arg(s.razurEarnedUnits);
}

} // namespace

// Builds everything a launch needs in order of dependence: back-end, sign-in, database, rewards
// account, journals, then the window. Exits with 3 for an unknown game, 1 when the back-end cannot
// listen and 2 when the sign-in gives no usable session; otherwise with the event loop's own code.
// The callbacks below refer to locals of this function, which stay alive until app.exec() returns.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({QStringLiteral("game"), QStringLiteral("mission game id"), QStringLiteral("id"),
                    QStringLiteral("space_radar")});
    args.addOption({QStringLiteral("level"), QStringLiteral("difficulty 1 to 5"),
                    QStringLiteral("n"), QStringLiteral("3")});
    args.addOption({QStringLiteral("learner"), QStringLiteral("learner slug"),
                    QStringLiteral("slug"), QStringLiteral("kiran-naidoo")});
    args.addOption({QStringLiteral("check"), QStringLiteral("play as a module of a check")});
    args.addOption({QStringLiteral("afrikaans"), QStringLiteral("Afrikaans mission")});
    args.addOption({QStringLiteral("step"), QStringLiteral("cognitive challenge step 1 to 25"),
                    QStringLiteral("n")});
    args.addOption({QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("w"),
                    QStringLiteral("1280")});
    args.process(app);

    QTextStream err(stderr);
    const QString game = args.value(QStringLiteral("game"));
    const arcade::ArcadeGameDefinition* definition = arcade::ArcadeGameRepository::byId(game);
    if (!definition) {
        err << "No arcade game " << game << "\n";
        return 3;
    }
    const QString learner = args.value(QStringLiteral("learner"));
    const bool check = args.isSet(QStringLiteral("check"));
    const bool afrikaans = args.isSet(QStringLiteral("afrikaans"));
    // An absent step stays empty, which means an ordinary mission. A given one is forced into 1 to
    // 25: "40" becomes 25, and "abc", which toInt() reads as 0, becomes 1.
    const std::optional<int> step =
        args.isSet(QStringLiteral("step"))
            ? std::optional(qBound(1, args.value(QStringLiteral("step")).toInt(), 25))
            : std::nullopt;

    // The asset folder and the fonts are set up before any widget is made, from a path fixed when
    // the page is built.
    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_PAGE_DATA));
    play::registerLessonFonts(QStringLiteral(TESSALY_PAGE_DATA));

    // Declared before the back-end and the database, which keep their files in it, so it is
    // destroyed after both. Each run therefore starts with empty data and leaves none behind.
    QTemporaryDir folder;
    devbackend::DevBackend backend({folder.filePath(QStringLiteral("backend"))});
    if (!backend.listen())
        return 1;
    devbackend::DevAccount staff;
    // Keeps the first staff account in the list: once an email has been copied, later accounts no
    // longer match.
    for (const devbackend::DevAccount& a : backend.accounts())
        if (a.kind == QLatin1String("centre staff") && staff.email.isEmpty())
            staff = a;
    QNetworkAccessManager nam;
    const Json login = postTo(
        nam, backend.legacyBase() + QStringLiteral("/auth/login"),
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    // The sign-in has two steps. The token from the login is exchanged for a second one, and only
    // that second token is used from here on.
    const Json exchanged =
        postTo(nam, backend.origin() + QStringLiteral("/v1/auth/exchange-corvanta-token"),
               Json{{"sanctumToken", textOf(login, "token").toStdString()},
                    {"email", staff.email.toStdString()}});
    // Any failure in either step ends up here as an empty or unusable token, so the one test of
    // the session below covers them all.
    const QString token = textOf(exchanged, "tessalyJwt");
    const auto cloudSession = arcade::ArcadeCloudSession::fromToken(token);
    if (!cloudSession)
        return 2;
    const QString scope = cloudSession->rewardsScopeKey();

    db::DBHelper database(test::applicationSchema(folder.filePath(QStringLiteral("tessaly.db"))));
    runToEnd(database.open());
    runToEnd(database.ensureTablesExist());
    runToEnd(database.ensureGameProgressTable());
    // The accounts store, the reward service and the journals all get this same reader, so they
    // agree on the scope under which the learner's data is kept. The key is captured by value.
    const auto readScope = [scope]() -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> s = scope;
        co_return s;
    };
    gamification::RewardAccountStore accounts(gamification::RewardAccountStore::Dependencies{
        &database, [](const QString&) {}, readScope});
    auto transport = std::make_shared<http::HttpTransport>();
    arcade::ArcadeCloudService::Dependencies d;
    // The session is made from the token again on every read, so the service holds no reference to
    // main's own session object.
    d.readSession = [token]() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
        const auto session = arcade::ArcadeCloudSession::fromToken(token);
        co_return session;
    };
    d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
    d.send = [transport](http::HttpRequest request) { return transport->send(std::move(request)); };
    const QString gateway = backend.origin() + QStringLiteral("/v1");
    d.gatewayBaseUrl = [gateway] { return gateway; };
    // The store and the database are handed out by reference. Both are declared before the cloud
    // service and so outlive it.
    d.accounts = [&accounts]() -> gamification::RewardAccountStore& { return accounts; };
    d.database = [&database]() -> db::DBHelper& { return database; };
    arcade::ArcadeCloudService cloud(std::move(d));
    auto preferences = makeMemoryPreferences();

    // The arcade caches the learner's rewards account before it offers a reward round.
    if (!check) {
        const QString failure = runToEnd(cloud._syncRewardAccount(*cloudSession, learner, false));
        // A failed sync is only reported. The page still opens, so the mission can be tried
        // without a synced account.
        if (!failure.isEmpty())
            err << "The rewards account of " << learner << " did not sync: " << failure << "\n";
    }

    arcade::ArcadeJournalLinks journalLinks;
    // The journals get plain pointers to the database and the preferences, so both must stay alive
    // as long as any round can still be stored.
    journalLinks.database = &database;
    journalLinks.preferences = preferences.get();
    journalLinks.resolveScope = readScope;
    journalLinks.now = [] {
        return arcade::ArcadeTime::fromDateTime(QDateTime::currentDateTimeUtc());
    };
    const auto journals = std::make_shared<arcade::ArcadeJournals>(std::move(journalLinks));

    // One set of services is shared by all screens opened from this page, so the preferences carry
    // over from one "Open again" to the next.
    auto services = std::make_shared<arcade::ArcadeMissionScreenServices>();
    services->preferences = [preferences] { return preferences; };
    services->makeAudio = [] { return play::ArcadeAudioService::forGame(); };

    ui::TessalyLanguageScope::Options language;
    language.deviceLocale = afrikaans ? QStringLiteral("af_ZA") : QStringLiteral("en_ZA");
    language.preference =
        std::make_shared<FixedLanguage>(afrikaans ? QStringLiteral("af") : QStringLiteral("en"));
    // The route factory answers no widget for any name. The only page is pushed directly with its
    // own builder further down.
    auto* nav = new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; });
    ui::TessalyLanguageScope window(nav, language);
    window.setWindowTitle(QStringLiteral("Mission test page"));
    window.resize(args.value(QStringLiteral("width")).toInt(), 720);

    // What the launcher does for each new screen: a fresh reward round service for the learner,
    // and a sink that stores the round in the learner's journal.
    QLabel* told = nullptr;
    QVBoxLayout* column = nullptr;
    // Becomes null by itself when the screen is deleted, which both the close action and the "Open
    // again" button rely on.
    QPointer<arcade::ArcadeMissionScreen> screen;
    std::function<void()> open;
    // Makes one launch and puts its screen into the column. It needs told and column, which the
    // page's builder fills in before the first call. Everything is captured by reference because
    // the button calls it again long after this point.
    open = [&] {
        arcade::ArcadeMissionLaunch launch;
        launch.definition = *definition;
        arcade::MissionInputs& in = launch.mission;
        in.gameId = definition->id;
        in.skills = definition->skills;
        in.studentSlug = learner;
        // The level is forced into 1 to 5, so text that is no number counts as 0 and gives level
        // 1.
        in.level = qBound(1, args.value(QStringLiteral("level")).toInt(), 5);
        in.language = afrikaans ? QStringLiteral("af") : QStringLiteral("en");
        in.rounds = 8;
        in.checkMode = check;
        // Check mode wins over a step, which is then ignored. A step launch gets no reward source,
        // and only a plain mission gets a fresh reward service.
        if (step && !check) {
            in.cognitiveStep = step;
            in.stageLaunch = true;
        } else if (!check) {
            const auto rewards = std::make_shared<gamification::ArcadeRewardService>(
                learner, gamification::ArcadeRewardService::Links{
                             &cloud, &accounts, &cloud.missionJournal(), readScope});
            in.rewards = arcade::missionRewardsOf(rewards);
        }
        // Runs when the mission has finished a round, and its answer is the practice XP for the
        // screen. The journals are shared by value, so they live on while a save is pending; the
        // label is captured by reference.
        in.onFinished = [journals, learner, check,
                         &told](arcade::ArcadeGameSession session) -> QCoro::Task<qint64> {
            // A module of a check is only shown: nothing is written to the journal and the XP is
            // 0.
            if (check) {
                told->setText(QStringLiteral("Check module finished: ") + describe(session));
                co_return 0;
            }
            auto opening = arcade::ArcadePlatformStore::forPlayer(journals, learner);
            const arcade::ArcadePlatformStore store = co_await std::move(opening);
            auto saving = store.saveSession(session);
            const arcade::ArcadePlatformSnapshot snapshot = co_await std::move(saving);
            // The XP is taken from the stored round with the same id and not from the session
            // passed in, because the journal decides what is granted. It stays 0 if the snapshot
            // does not hold the round.
            qint64 xp = 0;
            for (const arcade::ArcadeGameSession& s : snapshot.sessions)
                if (s.sessionId == session.sessionId)
                    xp = s.practiceXp;
            told->setText(QStringLiteral("Stored in the journal: ") + describe(session) +
                          QStringLiteral(" · practice XP granted %1").arg(xp));
            co_return xp;
        };
        screen = new arcade::ArcadeMissionScreen(services, std::move(launch));
        // The nested lambda uses only told and screen, which belong to main; launch is gone by the
        // time it runs. The screen is removed with deleteLater() because the call comes from the
        // screen itself and must be able to return into it.
        screen->setCloseAction([&](std::optional<arcade::ArcadeGameSession> result) {
            told->setText(result
                              ? QStringLiteral("Closed with the saved round: ") + describe(*result)
                              : QStringLiteral("Closed without a result."));
            if (screen)
                screen->deleteLater();
        });
        column->addWidget(screen, 1);
        screen->setFocus();
    };

    // The builder sets column and told first and calls open() last, since open() uses both.
    nav->push(
        [&] {
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("missionTestPage"));
            page->setStyleSheet(QStringLiteral("#missionTestPage { background: #0B1226; }"));
            column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            auto* bar = new QHBoxLayout;
            bar->setContentsMargins(8, 4, 8, 4);
            // The three texts are filled in by one arg() call, so a percent sign in a game id or
            // slug is not taken for a placeholder.
            told = new QLabel(
                QStringLiteral("Mission test page: %1 for %2%3")
                    .arg(game, learner, check ? QStringLiteral(" (check module)") : QString()),
                page);
            told->setObjectName(QStringLiteral("launcherTold"));
            told->setStyleSheet(QStringLiteral("color: #C9D4FF; font-size: 12px;"));
            bar->addWidget(told, 1);
            auto* again = new QPushButton(QStringLiteral("Open again"), page);
            again->setObjectName(QStringLiteral("openAgain"));
            again->setStyleSheet(QStringLiteral("color: white; background: #2A3A6A; padding: "
                                                "3px 10px; border-radius: 6px;"));
            // Without focus of its own, the button leaves the keyboard with the mission screen
            // when it is clicked.
            again->setFocusPolicy(Qt::NoFocus);
            QObject::connect(again, &QPushButton::clicked, page, [&] {
                // Deletes the old screen at once, which also takes it out of the column before the
                // new one is added. After a close the pointer may already be null, and only the
                // new screen is then made.
                if (screen)
                    delete screen.data();
                open();
            });
            bar->addWidget(again);
            column->addLayout(bar);
            open();
            return page;
        },
        QStringLiteral("mission test page"));
    window.show();
    return app.exec();
}
