// A test page (no product screen) that plays one arcade stage of the spelling bee as the
// arcade's launcher will start it: stage binding, the stage's own words, local practice only,
// and a completion the page records beside the screen. The voice is silent (it answers at once),
// so a round can be tried by hand on a machine without sound.
//   bee_stage_test_page [--afrikaans] [--width 1280] [--words "moon,garden,river"]
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/spelling_bee/bee_progress_store.h"
#include "app/features/spelling_bee/bee_voice.h"
#include "app/screens/spelling_bee/spelling_bee_screen.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/temp_database.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace tessaly;
using namespace tessaly::json;
using screens::SpellingBeeScreen;

namespace {

// Both speak calls finish without suspending and answer true, so a caller that awaits them carries
// on at once. Nothing is ever playing, which is why the state queries are constants and stopping
// or disposing has nothing to do.
class SilentVoice : public spelling_bee::BeeVoice {
public:
    QCoro::Task<bool> speak(QString, QString, bool) override { co_return true; }
    QCoro::Task<bool> speakRecorded(QString, QString, bool) override { co_return true; }
    void retryCloud() override {}
    QCoro::Task<void> stop() override { co_return; }
    void dispose() override {}
    bool speaking() const override { return false; }
    bool audible() const override { return false; }
    QString voiceLabel() const override { return QStringLiteral("Silent voice · test page"); }
    std::optional<QString> notice() const override { return std::nullopt; }
    std::optional<QString> errorText() const override { return std::nullopt; }
};

// Blocks until the task has finished, with a local event loop serving it meanwhile, so that setup
// can run before app.exec(). The task's result is dropped.
template <class T> void wait(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    // Captures the loop, the flag and the task by reference, so this function must not return
    // before the coroutine is done.
    auto run = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = run();
    // A task that never suspended has already called quit(), which does nothing on a loop that is
    // not running. Entering exec() after that would wait for good.
    if (!done)
        loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("afrikaans"), QStringLiteral("Afrikaans words and texts")});
    args.addOption({QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("px"),
                    QStringLiteral("1280")});
    args.addOption({QStringLiteral("words"), QStringLiteral("the stage's words"),
                    QStringLiteral("list"), QStringLiteral("moon,garden,river")});
    // process() ends the program itself when it meets an unknown option.
    args.process(app);
    // The folder is fixed at compile time through the macro.
    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_PAGE_DATA));

    // Declared before the window and so destroyed after it, which matters because the progress
    // service reaches this database through a bare pointer.
    test::TempDatabase db;
    wait(db.helper().open());
    wait(db.helper().ensureGameProgressTable());
    wait(db.helper().ensureStudentGameAwardsTable());
    db::DBHelper* database = &db.helper();

    screens::SpellingBeeServices sv;
    // The progress store and the XP store are the real ones, but the three links do nothing, so
    // what is booked stays in the temporary database.
    sv.progress = [database](QString player, QString gameId,
                             bool practice) -> std::shared_ptr<spelling_bee::BeeProgressStore> {
        arcade::ArcadeXpLinks links;
        links.syncPlayer = [](QString) {};
        links.queueXpEvent = [](QString, Json, QString, QString, qint64) -> QCoro::Task<void> {
            co_return;
        };
        links.mirror = [](QString, QString, Json, QString, qint64) -> QCoro::Task<void> {
            co_return;
        };
        auto xp = std::make_shared<arcade::ArcadeXpStore>(*database, links);
        return std::make_shared<spelling_bee::DatabaseBeeProgressStore>(
            *database, std::move(player), std::move(gameId), practice, std::move(xp));
    };
    sv.makeVoice = [] { return std::make_shared<SilentVoice>(); };
    // A null pointer: the page offers the screen no rewards object.
    sv.makeRewards = [](QString, std::optional<Json>,
                        std::optional<Json>) -> std::shared_ptr<spelling_bee::BeeRewards> {
        return nullptr;
    };
    sv.readWallet = [](QString) -> QCoro::Task<arcade::DodarAderur> {
        co_return arcade::DodarAderur::defaultAppearance();
    };
    sv.playCue = [](QString) -> QCoro::Task<void> { co_return; };
    sv.stopMusic = []() -> QCoro::Task<void> { co_return; };
    // Made once and captured, so each call hands out the same object and a changed setting lasts
    // until the page closes.
    auto preferences = makeMemoryPreferences();
    sv.preferences = [preferences] { return preferences; };

    const bool af = args.isSet(QStringLiteral("afrikaans"));
    SpellingBeeScreen::Inputs in;
    in.arcadeStage = Json{{"stageId", "test-stage-1"}, {"world", "spelling_bee"}};
    in.contentWords = Json::array();
    // SkipEmptyParts drops the gap in "moon,,river", and trimming allows a space after a comma.
    for (const QString& w : args.value(QStringLiteral("words")).split(u',', Qt::SkipEmptyParts))
        in.contentWords->push_back(Json{{"text", toStd(w.trimmed())}, {"source", "stage"}});
    // Differs from the plain spelling_bee id, so the stage has a key of its own.
    in.progressKey = QStringLiteral("spelling_bee:stage:test-stage-1");
    in.localPracticeOnly = true;
    in.stageCompletion = true;

    // Lives on the stack. The layout, the screen and the label are made with new, become its
    // children and are deleted with it.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Spelling bee stage (test page)"));
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* told = new QLabel(QStringLiteral("The launcher has been told nothing yet."));
    told->setObjectName(QStringLiteral("stagePageTold"));
    told->setWordWrap(true);
    told->setFixedWidth(220);
    told->setMargin(12);
    // Has to be set before `in` is handed to the screen. It keeps a bare pointer to the label,
    // which lasts as long as the window. Each right answer adds 1, so two right answers in three
    // read as "2 of 3 right".
    in.onCompleted = [told](spelling_bee::BeeRound round) -> QCoro::Task<void> {
        int right = 0;
        for (const auto& a : round.answers)
            right += a.correct;
        told->setText(QStringLiteral("The launcher was told: round %1, %2 of %3 right.")
                          .arg(round.sessionId)
                          .arg(right)
                          .arg(round.answers.size()));
        co_return;
    };
    QVariantMap arguments{{QStringLiteral("name"), QStringLiteral("Stage tester")}};
    if (af)
        arguments.insert(QStringLiteral("language"), QStringLiteral("afrikaans"));
    // `sv` is moved into the shared, constant services here and must not be used afterwards.
    auto* screen = new SpellingBeeScreen(
        std::make_shared<const screens::SpellingBeeServices>(std::move(sv)), arguments, in);
    row->addWidget(screen, 1);
    row->addWidget(told);
    // The label's fixed 220 comes on top of the asked width, so 1280 gives a window of 1500 and
    // leaves the screen about 1280. Text that is not a number counts as 0.
    window.resize(args.value(QStringLiteral("width")).toInt() + 220, 800);
    window.show();
    return app.exec();
}
