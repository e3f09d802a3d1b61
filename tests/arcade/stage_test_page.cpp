// A test page (no product screen) that opens a game's stage map for a learner of the
// development back-end and plays its stages as the arcade's launcher will: the track from the
// practice grades, the stage's content from the learner's factory (its cache when the back-end
// is gone), the game inside the stage frame, the round saved in the journal and recorded, and
// the stage result over the game. Rounds are practice only: no reward round is started. The
// back-end runs in this process; "Stop the back-end" ends it, so cached content can be tried.
//   stage_test_page --game space_scan|hangman|word_rocket --learner kiran-naidoo [--afrikaans]
//                   [--width 900] [--reduced-motion]
//                   [--arcade-content normal|none|nobank|unauthorized|slow]
#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/http/http_transport.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/arcade_profile.h"
#include "app/features/gamification/arcade/factory/factory_catalogue.h"
#include "app/features/gamification/arcade/missions/cognitive_challenge.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress.h"
#include "app/features/gamification/arcade/stages/arcade_native_content.h"
#include "app/features/gamification/arcade/stages/arcade_practice_grades.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/play/lesson_fonts.h"
#include "app/features/quandra/quandra_progress_store.h"
#include "app/screens/gamification/arcade/arcade_launch_levels.h"
#include "app/screens/gamification/arcade/arcade_mission_screen.h"
#include "app/screens/gamification/arcade/widgets/arcade_stage_frame.h"
#include "app/screens/gamification/arcade/widgets/world_art.h"
#include "app/screens/quandra/hangman_screen.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/temp_database.h"
#include "tools/dev_backend/dev_arcade_stages.h"
#include "tools/dev_backend/dev_backend.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

// Waits in a nested event loop, so main can sign in step by step in plain code. The finished
// signal is delivered by that loop, which is why connecting after the post still catches it.
Json postJson(QNetworkAccessManager& nam, const QString& url, const Json& body) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Parsing runs with exceptions off: an empty or broken body becomes a discarded value, which
    // textAt turns into an empty string. The HTTP status isn't looked at; a refused call shows up
    // as a missing field.
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return answer;
}

// The order of the tests matters: contains comes before the const index, which must not be used on
// a missing key. A missing key, a non-object and a value that isn't a string all give an empty
// string.
QString textAt(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string()
               ? QString::fromStdString(j[key].get<std::string>())
               : QString();
}

// Runs a task to its end from code that isn't a coroutine. The answer is empty when the task
// threw, so a caller needs just one test, as main does for the journal.
template <class T> std::optional<T> pageWait(QCoro::Task<T> task) {
    QEventLoop loop;
    // A task can finish before run() returns. Its quit() then comes before exec() and has no
    // effect, so this flag is what stops the page from waiting for a second quit that won't come.
    bool done = false;
    std::optional<T> out;
    auto run = [&]() -> QCoro::Task<void> {
        // The exception has to be caught here: if it left the lambda, done and quit() would be
        // skipped and the loop would not end.
        try {
            out = co_await std::move(task);
        } catch (...) {
        }
        done = true;
        loop.quit();
    };
    // The lambda is a named local because its coroutine reaches the captures through the closure,
    // which must live until the wait is over.
    auto running = run();
    if (!done)
        loop.exec();
    return out;
}

// The same wait for tasks without a value. A task that throws ends the wait just as one that
// succeeds, so the caller can't tell them apart.
void waitDone(QCoro::Task<void> task) {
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
    auto running = run();
    if (!done)
        loop.exec();
}

// The page's bearers: the exchanged token for every gateway call.
class PageBearer : public api::BearerSource {
public:
    explicit PageBearer(QString token) : token_(std::move(token)) {}
    // The readers and the ensure call all answer with the token main obtained at start-up; no
    // exchange or refresh happens here.
    QCoro::Task<std::optional<QString>> readToken() override { co_return copy(); }
    QCoro::Task<std::optional<QString>> readNodeToken() override { co_return copy(); }
    QCoro::Task<std::optional<QString>> ensureNodeTokenFromMainToken() override {
        co_return copy();
    }
    // There is no token of this kind on the page, and the writes and clears below are dropped, so
    // token_ keeps its first value for the whole run.
    QCoro::Task<std::optional<QString>> readCorvantaToken() override { co_return std::nullopt; }
    QCoro::Task<void> writeCorvantaToken(QString) override { co_return; }
    QCoro::Task<void> clearCorvantaToken() override { co_return; }
    QCoro::Task<void> writeMainToken(QString) override { co_return; }
    QCoro::Task<void> saveNodeToken(QString) override { co_return; }

private:
    std::optional<QString> copy() const { return token_; }
    QString token_;
};

// Ignores the statuses and rejections reported to it and does not ask for a new login, so a
// refused call stays an error of that call and doesn't change the page's sign-in.
class QuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// The page has one sign-in for its whole run, so the revision stays 0 and no credential change is
// ever in progress.
class FixedScope : public api::SessionScopeLink {
public:
    int revision() const override { return 0; }
    bool credentialChangeInProgress() const override { return false; }
};

// Holds the language code in memory only. It is separate from PageState::language: both start with
// the same code, but a write here doesn't change the one the stages are loaded with.
class PageLanguage : public ui::LanguagePreference {
public:
    explicit PageLanguage(QString code) : code_(std::move(code)) {}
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

// The seeded learners' school grades, as the back-end's roster gives them.
std::optional<int> seededGrade(const QString& slug) {
    // The slug must match exactly. A learner outside this list has no grade here, and main passes
    // that empty value on to the practice grades.
    if (slug == QLatin1String("kiran-naidoo"))
        return 3;
    if (slug == QLatin1String("maya-naidoo"))
        return 1;
    if (slug == QLatin1String("lwazi-mokoena"))
        return 5;
    return std::nullopt;
}

// Until the hub's tiles land: the game's world figures over its world's colours.
QPixmap worldTile(const QString& game) {
    // The moon is the fallback for every other id; on this page that means space_scan, as main
    // refuses ids beyond the three.
    const LumarokWorld& world =
        game == QLatin1String("hangman") ? WorldRegistry::resolve(QStringLiteral("crystal"), 1)
        : game == QLatin1String("word_rocket") ? WorldRegistry::resolve(QStringLiteral("saturn"), 1)
                                               : WorldRegistry::moon();
    QPixmap tile(760, 220);
    // A new pixmap's contents are undefined, so it is cleared before a gradient whose colours may
    // carry alpha is laid over it.
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    QLinearGradient g(0, 0, 760, 220);
    g.setColorAt(0, QColor::fromRgba(world.palette[0]));
    g.setColorAt(1, QColor::fromRgba(world.palette[1]));
    p.fillRect(tile.rect(), g);
    // Drawing order sets what lies on top. The character's box (x 600 to 690, y 120 to 210)
    // overlaps the vehicle's by 20 pixels across and the collectible's by 10 down, so it is drawn
    // last.
    WorldArt::sprite(p, world.vehicle, QRectF(470, 30, 150, 150), world, false, -0.3);
    WorldArt::sprite(p, world.collectible, QRectF(630, 40, 90, 90), world);
    WorldArt::sprite(p, world.character, QRectF(600, 120, 90, 90), world, true);
    return tile;
}

// One instance is shared by the page's callbacks and coroutines, so a changed language reaches the
// next stage. Main fills the optional members before the window opens, and the stage code
// dereferences them without a test; grades and cache are built from the journal, so it comes
// first.
struct PageState {
    std::shared_ptr<ArcadeJournals> journals;
    std::optional<ArcadePlatformStore> journal;
    std::optional<ArcadePracticeGrades> grades;
    std::optional<ArcadeNativeContentCache> cache;
    std::optional<FactoryCatalogueApi> api;
    std::shared_ptr<const ArcadeMissionScreenServices> missions;
    std::shared_ptr<const screens::HangmanServices> hangman;
    // Borrowed from main, where the database is a local; it must outlive every stage that is
    // played.
    db::DBHelper* database = nullptr;
    app::Navigator* nav = nullptr;
    QString game;
    QString learner;
    QString language = QStringLiteral("en");
    // Null until the first route builds its bar, hence the tests before most writes to it.
    QLabel* status = nullptr;
};

// The line under the frame's bar: where the stage's content came from.
QString contentSource(const PageState& s, const std::optional<ArcadeNativeContent>& content,
                      bool generated) {
    const bool af = s.language == QLatin1String("af");
    // Tested before the content, because a generated stage has none either and would otherwise be
    // labelled as built-in practice content.
    if (generated)
        return af ? QStringLiteral("Gegenereerde rondtes vir hierdie fase")
                  : QStringLiteral("Generated rounds for this stage");
    if (!content)
        return af ? QStringLiteral("Ingeboude oefeninhoud")
                  : QStringLiteral("Built-in practice content");
    // The parts are added in turn. Stored grade 3 content in English gives "Stage content from
    // your centre · Grade 3 · saved on this device"; fresh content without a grade gives the first
    // part alone.
    QString line = af ? QStringLiteral("Fase-inhoud van jou sentrum")
                      : QStringLiteral("Stage content from your centre");
    if (const std::optional<int> grade = content->contentGrade())
        line += (af ? QStringLiteral(" \u00B7 Graad ") : QStringLiteral(" \u00B7 Grade ")) +
                QString::number(*grade);
    if (!content->fresh())
        line += af ? QStringLiteral(" \u00B7 op hierdie toestel gestoor")
                   : QStringLiteral(" \u00B7 saved on this device");
    return line;
}

// Saves a finished round of the stage and shows its result in the frame.
QCoro::Task<qint64> saveStageRound(std::shared_ptr<PageState> s, ArcadeStage stage,
                                   ArcadeLaunchProgressStore store, ArcadeLaunchProgress before,
                                   std::optional<QString> contentVersion,
                                   QPointer<ArcadeStageCompletionNotifier> notifier,
                                   ArcadeGameSession session) {
    // The stage's metrics go in before the first save, since the journal, the launch progress and
    // the practice grades are all handed this same session.
    session.extraMetrics.insert(QStringLiteral("launchVersion"), qint64(3));
    session.extraMetrics.insert(QStringLiteral("launchLevel"), qint64(stage.level));
    session.extraMetrics.insert(QStringLiteral("launchStage"), qint64(stage.stage));
    session.extraMetrics.insert(QStringLiteral("challengeTier"), qint64(store.challengeTier()));
    // Both keys are written together or not at all: a learner without a content grade leaves no
    // grade claim in the round.
    if (store.contentGrade()) {
        session.extraMetrics.insert(QStringLiteral("contentGrade"), qint64(*store.contentGrade()));
        session.extraMetrics.insert(QStringLiteral("gradeMatched"), qint64(1));
    }
    session.language = store.language();
    // Generated and built-in rounds have no issued version, so the session keeps whatever version
    // it came with.
    if (contentVersion)
        session.contentVersion = *contentVersion;
    // The round reaches the journal before the launch progress and the grades, so a failure in a
    // later step leaves it saved. The result is shown last, after all three have succeeded.
    auto saving = s->journal->saveSession(session);
    const ArcadePlatformSnapshot snapshot = co_await std::move(saving);
    auto recording = store.record(stage, session);
    const ArcadeLaunchProgress after = co_await std::move(recording);
    auto evidence = s->grades->record(session);
    co_await std::move(evidence);
    // The frame owns the notifier and may be closed while the saves are awaited. The pointer is
    // then null: the round stays recorded and only the result is skipped.
    if (notifier)
        notifier->set(
            ArcadeStageCompletion::of(s->journal->ownerScope(), session, stage, before, after));
    if (s->status)
        s->status->setText(QStringLiteral("Saved %1: %2 of %3 right, %4 stars")
                               .arg(stage.key())
                               .arg(session.correct)
                               .arg(session.attempts)
                               .arg(ArcadeLaunchProgress::completionStars(session)));
    // The XP is read from the journal's own copy of the round, found by session id, not from the
    // session passed in. It stays 0 if the snapshot doesn't hold that id.
    qint64 xp = 0;
    for (const ArcadeGameSession& saved : snapshot.sessions)
        if (saved.sessionId == session.sessionId)
            xp = saved.practiceXp;
    co_return xp;
}

// Plays one stage inside the frame; answers the stage chosen on its result, or none.
QCoro::Task<std::optional<ArcadeStage>> playOneStage(std::shared_ptr<PageState> s,
                                                     ArcadeStage stage) {
    // The store carries the tier and content grade this stage starts with. The finish callback
    // keeps a copy, so the round is recorded under the same values it was opened with.
    auto tracking = s->grades->progress(s->game, s->language);
    const ArcadeLaunchProgressStore store = co_await std::move(tracking);
    auto loading = store.load(s->game);
    // Read before play, so that the result can compare it with the progress after the round.
    const ArcadeLaunchProgress before = co_await std::move(loading);
    // The band combines the stage with the learner's tier and becomes the mission's level. The
    // content request and the saved metrics use the stage's own level instead.
    const int band = before.band(stage, store.challengeTier());
    // This game gets its difficulty from a cognitive step further down, so neither the cache nor
    // the back-end is asked for content.
    const bool generated = s->game == QLatin1String("space_scan");
    std::optional<ArcadeNativeContent> content;
    if (!generated) {
        Json selection{{"game", s->game.toStdString()},
                       {"language", s->language.toStdString()},
                       {"level", stage.level},
                       {"stage", stage.stage}};
        // The bank version is sent only along with a grade; without a grade the request names just
        // the game, language, level and stage.
        if (store.contentGrade()) {
            selection["gameBankVersion"] = 1;
            selection["contentGrade"] = *store.contentGrade();
        }
        // A TessalyException does not stop the stage: the game opens with whatever content was
        // assigned before the throw, or with none. Other exception types leave this coroutine.
        try {
            auto asking = s->cache->load(selection);
            content = co_await std::move(asking);
            // Fresh content of a grade says whether the next grade has content.
            if (content && content->fresh() && store.contentGrade()) {
                // Stored content is skipped because its word on the next grade may be out of date.
                // An answer that doesn't mention the next grade counts as not available.
                auto noting =
                    s->grades->availability(s->game, s->language, *store.contentGrade(),
                                            content->nextGradeAvailable().value_or(false));
                co_await std::move(noting);
            }
        } catch (const TessalyException& e) {
            if (s->status)
                s->status->setText(QStringLiteral("No stage content: ") + e.message());
        }
    }
    // Dereferenced without a test: main has already limited the game to three known ids.
    const ArcadeGameDefinition definition = *ArcadeGameRepository::byId(s->game);
    // Made without a parent because the finish callback needs it before the frame exists. The
    // frame adopts it when the route is built.
    auto* notifier = new ArcadeStageCompletionNotifier();
    const QPointer<ArcadeStageCompletionNotifier> watched(notifier);
    const std::optional<QString> version =
        content ? std::optional<QString>(content->version()) : std::nullopt;
    // This lambda is not a coroutine itself: it passes copies into saveStageRound, whose own frame
    // holds them, so a save can go on after the game that called it is gone.
    auto onFinished = [s, stage, store, before, version, watched](ArcadeGameSession session) {
        return saveStageRound(s, stage, store, before, version, watched, std::move(session));
    };
    QWidget* game = nullptr;
    if (s->game == QLatin1String("hangman")) {
        screens::HangmanScreen::Inputs in;
        const std::optional<QList<Json>> issued =
            content ? content->words() : std::optional<QList<Json>>();
        // An issued list replaces the game's words even when it is empty; without one, wordList is
        // left at its default. Each entry must have a string under "text".
        if (issued) {
            QStringList words;
            for (const Json& w : *issued)
                words.append(QString::fromStdString(w["text"].get<std::string>()));
            in.wordList = words;
        }
        in.store = std::make_shared<quandra::QuandraProgressStore>(*s->database, s->learner);
        const QString learner = s->learner;
        // This game reports a result rather than a session, so the session is built here. The XP
        // that saving returns is not used on this path.
        in.onComplete = [onFinished, learner](ArcadeGameResult result) -> QCoro::Task<void> {
            const QString word = result.word;
            // A won word scores its distinct letters, ignoring case. "Banana" gives b, a and n:
            // with 2 wrong guesses that is 3 correct, 5 attempts and an accuracy of 0.6. A lost
            // word with 6 wrong guesses gives 0 correct out of 6.
            QSet<QChar> letters;
            for (const QChar c : word)
                letters.insert(c.toLower());
            ArcadeGameSession session;
            session.sessionId = result.sessionId;
            session.playerId = learner;
            session.gameId = QStringLiteral("hangman");
            session.completedAt = ArcadeTime::fromDateTime(QDateTime::currentDateTimeUtc());
            // The start is worked back from the end. The factor turns milliseconds into
            // microseconds, so a round of 90000 ms began 90000000 microseconds before completedAt.
            session.startedAt = session.completedAt.plusMicros(-result.durationMs * 1000);
            session.durationMs = result.durationMs;
            session.correct = result.won ? qint64(letters.size()) : 0;
            session.incorrect = result.wrongGuesses;
            session.attempts = session.correct + session.incorrect;
            session.score = result.won ? 1 : 0;
            // A lost round without a wrong guess has 0 attempts; the test avoids dividing by zero
            // and leaves the accuracy at its default.
            if (session.attempts > 0)
                session.accuracy = double(session.correct) / double(session.attempts);
            // The captures are read before this wait and not after it, so the rest of the
            // coroutine doesn't depend on the closure.
            auto saving = onFinished(session);
            co_await std::move(saving);
        };
        game = new screens::HangmanScreen(
            s->hangman, QVariantMap{{QStringLiteral("studentSlug"), s->learner}}, std::move(in));
    } else {
        ArcadeMissionLaunch launch;
        launch.definition = definition;
        launch.mission.gameId = s->game;
        launch.mission.skills = definition.skills;
        launch.mission.studentSlug = s->learner;
        launch.mission.level = band;
        launch.mission.language = s->language;
        launch.mission.stageLaunch = true;
        launch.mission.stage = stage.stage;
        // Only generated rounds take a cognitive step, worked out from the tier and the stage's
        // level; the other game gets its trials from the content, if there is any.
        if (generated)
            launch.mission.cognitiveStep =
                CognitiveChallenge::stepFor(store.challengeTier(), stage.level);
        if (content)
            launch.mission.trials = content->trials();
        launch.mission.onFinished = onFinished;
        auto* mission = new ArcadeMissionScreen(s->missions, std::move(launch));
        // The mission's own close action does no navigation here, since the frame's callback is
        // what pops the route.
        mission->setCloseAction([](std::optional<ArcadeGameSession>) {});
        game = mission;
    }
    // Shared between the frame's callback, which writes the choice, and this coroutine, which
    // reads it later. If the route closes in another way it stays empty, and that ends the series.
    auto chosen = std::make_shared<std::optional<ArcadeStage>>();
    const QString source = contentSource(*s, content, generated);
    const QString language = s->language;
    const app::RouteHandle route = s->nav->push([=]() -> QWidget* {
        auto* frame = new ArcadeStageFrame(
            stage, game, notifier,
            [s, chosen](std::optional<ArcadeStage> next) {
                *chosen = next;
                // The choice is stored before the pop, because closing the route is what lets the
                // waiting coroutine go on and read it.
                s->nav->pop();
            },
            language, source);
        // From here the notifier dies with the frame, which also clears the watched pointer held
        // by the finish callback.
        notifier->setParent(frame);
        return frame;
    });
    // Waits until the route has closed; the choice has no meaning before that.
    auto closed = route.result();
    co_await std::move(closed);
    const std::optional<ArcadeStage> next = *chosen;
    co_return next;
}

// Each stage's route has closed before the next one opens, so frames don't pile up on the
// navigator. Progress, grade and language are read anew for every stage, and an empty choice ends
// the loop.
QCoro::Task<void> playStages(std::shared_ptr<PageState> s, ArcadeStage first) {
    std::optional<ArcadeStage> next = first;
    while (next) {
        auto playing = playOneStage(s, *next);
        next = co_await std::move(playing);
    }
}

} // namespace

// Services are built in order of need: back-end, sign-in, database, journal, then what rests on
// the journal. The exit codes tell where start-up stopped: 64 for an unknown game, 1 when the
// back-end can't listen, 2 without a gateway token, 3 without a journal.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("game"), QStringLiteral("space_scan, hangman or word_rocket"),
                    QStringLiteral("id"), QStringLiteral("space_scan")});
    args.addOption({QStringLiteral("learner"), QStringLiteral("learner slug"),
                    QStringLiteral("slug"), QStringLiteral("kiran-naidoo")});
    args.addOption({QStringLiteral("afrikaans"), QStringLiteral("Afrikaans stages")});
    args.addOption({QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("px"),
                    QStringLiteral("1280")});
    args.addOption(
        {QStringLiteral("reduced-motion"), QStringLiteral("as the platform asks for less motion")});
    args.addOption({QStringLiteral("arcade-content"),
                    QStringLiteral("the back-end's stage content answers"),
                    QStringLiteral("script"), QStringLiteral("normal")});
    args.process(app);
    const QString game = args.value(QStringLiteral("game"));
    if (game != QLatin1String("space_scan") && game != QLatin1String("hangman") &&
        game != QLatin1String("word_rocket")) {
        std::fprintf(stderr, "--game must be space_scan, hangman or word_rocket\n");
        return 64;
    }
    // Set before any widget is built, so that the screens start with it.
    if (args.isSet(QStringLiteral("reduced-motion")))
        platform::overrideUiSettings(std::nullopt, true);
    // TESSALY_PAGE_DATA must be defined by the build as a string literal, as QStringLiteral
    // accepts nothing else.
    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_PAGE_DATA));
    play::registerLessonFonts(QStringLiteral(TESSALY_PAGE_DATA));

    // Declared before the back-end and the database, so it is destroyed after them and removes
    // their files last. Every run starts with empty data.
    QTemporaryDir folder;
    devbackend::DevBackendOptions backendOptions{folder.filePath(QStringLiteral("backend"))};
    backendOptions.arcadeContent = args.value(QStringLiteral("arcade-content"));
    // Held by pointer so that the stop button can destroy it while the page runs. The services
    // below keep copies of its addresses, not the object.
    auto backend = std::make_unique<devbackend::DevBackend>(backendOptions);
    if (!backend->listen())
        return 1;
    devbackend::DevAccount staff;
    // The empty-email test keeps the first matching account when there are several.
    for (const devbackend::DevAccount& a : backend->accounts())
        if (a.kind == QLatin1String("centre staff") && staff.email.isEmpty())
            staff = a;
    QNetworkAccessManager nam;
    // Signing in takes two steps: the login's token is exchanged for the one the gateway calls
    // use. A failed login sends an empty token on, so the single test after the exchange covers
    // both steps.
    const Json login = postJson(
        nam, backend->legacyBase() + QStringLiteral("/auth/login"),
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    const Json exchanged =
        postJson(nam, backend->origin() + QStringLiteral("/v1/auth/exchange-corvanta-token"),
                 Json{{"sanctumToken", textAt(login, "token").toStdString()},
                      {"email", staff.email.toStdString()}});
    const QString token = textAt(exchanged, "tessalyJwt");
    if (token.isEmpty())
        return 2;

    // Preferences live in memory, so nothing is left behind after the run. The same object becomes
    // the process-wide instance and is handed to the journals and both games' services.
    auto preferences = makeMemoryPreferences();
    Preferences::setInstance(preferences);
    db::DBHelper database(test::applicationSchema(folder.filePath(QStringLiteral("tessaly.db"))));
    // The database is opened before its tables are ensured, and each step is waited for, since the
    // journal below needs them.
    waitDone(database.open());
    waitDone(database.ensureTablesExist());
    waitDone(database.ensureGameProgressTable());

    auto s = std::make_shared<PageState>();
    s->game = game;
    s->learner = args.value(QStringLiteral("learner"));
    s->language =
        args.isSet(QStringLiteral("afrikaans")) ? QStringLiteral("af") : QStringLiteral("en");
    s->database = &database;
    // A constant owner scope: the sign-in doesn't change during a run, so the journals resolve to
    // the same owner each time.
    const QString scope = QStringLiteral("page:") + staff.email;
    ArcadeJournalLinks links;
    links.database = &database;
    links.preferences = preferences.get();
    links.resolveScope = [scope]() -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> current = scope;
        co_return current;
    };
    links.now = [] { return ArcadeTime::fromDateTime(QDateTime::currentDateTimeUtc()); };
    s->journals = std::make_shared<ArcadeJournals>(std::move(links));
    s->journal = pageWait(ArcadePlatformStore::forPlayer(s->journals, s->learner));
    if (!s->journal)
        return 3;
    s->grades = ArcadePracticeGrades(*s->journal, seededGrade(s->learner));
    api::NodeApiClient::Options client;
    // These clients get the bare origin, while the cloud service further down gets it with /v1
    // added.
    client.config = {backend->legacyBase(), backend->origin(), backend->origin()};
    client.links = {std::make_shared<PageBearer>(token), std::make_shared<QuietGate>(),
                    std::make_shared<FixedScope>()};
    s->api.emplace(client);
    s->cache.emplace(*s->journal, client);

    // The word game's services: its saved game in the page's database, silent audio.
    gamification::RewardAccountStore accounts(gamification::RewardAccountStore::Dependencies{
        &database, [](const QString&) {},
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }});
    auto transport = std::make_shared<http::HttpTransport>();
    ArcadeCloudService::Dependencies cd;
    cd.readSession = [token]() -> QCoro::Task<std::optional<ArcadeCloudSession>> {
        const auto session = ArcadeCloudSession::fromToken(token);
        co_return session;
    };
    cd.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
    cd.send = [transport](http::HttpRequest request) {
        return transport->send(std::move(request));
    };
    const QString gateway = backend->origin() + QStringLiteral("/v1");
    cd.gatewayBaseUrl = [gateway] { return gateway; };
    // This and the similar links hand out references to main's locals, which stay valid because
    // main doesn't return until app.exec() ends.
    cd.accounts = [&accounts]() -> gamification::RewardAccountStore& { return accounts; };
    cd.database = [&database]() -> db::DBHelper& { return database; };
    ArcadeCloudService cloud(std::move(cd));
    auto audio = play::ArcadeAudioService::forGame();
    screens::HangmanServices hs;
    hs.progress = [&database](QString slug) -> std::shared_ptr<quandra::QuandraStore> {
        return std::make_shared<quandra::QuandraProgressStore>(database, std::move(slug));
    };
    hs.cloud = [&cloud]() -> ArcadeCloudService& { return cloud; };
    hs.audio = [audio]() -> play::ArcadeAudioService& { return *audio; };
    hs.preferences = [preferences] { return preferences; };
    hs.bundleFolder = QStringLiteral(TESSALY_PAGE_DATA);
    s->hangman = std::make_shared<const screens::HangmanServices>(std::move(hs));
    ArcadeMissionScreenServices ms;
    ms.preferences = [preferences] { return preferences; };
    s->missions = std::make_shared<const ArcadeMissionScreenServices>(std::move(ms));

    ui::TessalyLanguageScope::Options language;
    language.deviceLocale =
        s->language == QLatin1String("af") ? QStringLiteral("af_ZA") : QStringLiteral("en_ZA");
    language.preference = std::make_shared<PageLanguage>(s->language);
    // No named routes exist on this page: the factory answers null, and every screen is pushed
    // with its own builder.
    s->nav = new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; });
    ui::TessalyLanguageScope window(s->nav, language);
    window.setWindowTitle(QStringLiteral("Stage test page"));
    window.resize(args.value(QStringLiteral("width")).toInt(), 720);

    s->nav->push([&]() -> QWidget* {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("stageTestPage"));
        // The selector names this one widget, so the background doesn't spread to its children as
        // a bare style rule would.
        page->setStyleSheet(QStringLiteral("#stageTestPage { background: #0B1025; }"));
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(12, 6, 12, 6);
        s->status =
            new QLabel(QStringLiteral("Stage test page: ") + s->learner + u' ' + game, page);
        s->status->setStyleSheet(QStringLiteral("color: #8C96B5;"));
        bar->addWidget(s->status, 1);
        auto* stop = new QPushButton(QStringLiteral("Stop the back-end"), page);
        stop->setObjectName(QStringLiteral("stopBackend"));
        stop->setStyleSheet(QStringLiteral("color: white; background: #2A3A6A; padding: 4px 10px;"
                                           " border-radius: 8px;"));
        // Captures main's pointer by reference, so reset() really ends the server. Stages opened
        // afterwards must rely on the cache or on built-in or generated rounds. The page as
        // context drops the connection when the page goes.
        QObject::connect(stop, &QPushButton::clicked, page, [&backend, s, stop] {
            backend.reset();
            stop->setEnabled(false);
            s->status->setText(QStringLiteral("The back-end is stopped."));
        });
        bar->addWidget(stop);
        v->addLayout(bar);
        ArcadeLaunchLevelsInputs in;
        in.game = *ArcadeGameRepository::byId(game);
        in.language = s->language;
        in.grades = s->grades;
        in.tileArt = [game] { return worldTile(game); };
        // The task covers the whole series of stages, so it finishes when the learner leaves a
        // frame without choosing another stage.
        in.onPlay = [s](ArcadeStage stage) { return playStages(s, stage); };
        // Takes effect from the next stage; a frame already open keeps the language it was built
        // with.
        in.onLanguageChanged = [s](QString code) -> QCoro::Task<void> {
            s->language = code;
            co_return;
        };
        // The language is read when the sync runs, so it follows a change made on the map.
        in.onSync = [s]() -> QCoro::Task<void> {
            auto syncing = s->grades->syncConfirmed(s->game, s->language, *s->api);
            co_await std::move(syncing);
        };
        v->addWidget(new ArcadeLaunchLevels(std::move(in), page), 1);
        return page;
    });
    window.show();
    return app.exec();
}
