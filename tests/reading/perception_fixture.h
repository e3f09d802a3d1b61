/*
 * Common ground for the perception screen tests: it opens real screens on a real navigator while
 * the services behind them are replaced or observed. Results go to a temporary database, and time
 * comes from a number the test sets. Asset reads go through overrides first, and settings saves
 * and video requests are recorded for later checks. A test opens a route, drives the screen with
 * keys, clicks and timers, then looks at the rows, the records and the value the route closed
 * with. The service callbacks point back into the fixture, so the screens must be gone before it
 * is.
 */
#pragma once

#include "app/core/preferences.h"
#include "app/core/utf8_text.h"
#include "app/features/stories/story_file_loader.h"
#include "app/screens/play/presentation/lesson_word_feedback.h"
#include "app/screens/reading/percept_reading_screen.h"
#include "app/screens/reading/percept_spelling_screen.h"
#include "app/screens/reading/ticket_screen.h"
#include "app/ui/navigator.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QHash>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tessaly::reading::test {

// The perception screens on a navigator over a temporary database, a clock the test moves, the
// packaged assets (or texts the test puts in their place), a settings save that records what it
// was given and a video maker that records what was asked for.
struct PerceptionScreens : tessaly::test::ProcessStateFixture {
    tessaly::test::TempDatabase db;
    // In microseconds. It stands still until a test changes it, and open() sets it back to 0.
    qint64 now = 0;
    // Keyed by the resolved asset path, with the case of the packaged name.
    QHash<QString, QString> texts;
    QStringList unreadable;
    std::vector<std::pair<QString, Json>> saved;
    QStringList videos;
    std::shared_ptr<Preferences> preferences = makeMemoryPreferences();
    std::shared_ptr<PerceptionServices> services = std::make_shared<PerceptionServices>();
    app::Navigator* nav = nullptr;
    std::unique_ptr<tessaly::test::WidgetHarness> harness;
    app::RouteHandle lastRoute;

    void SetUp() override {
        tessaly::test::ProcessStateFixture::SetUp();
        utils::AssetManifestCache::setBundleFolder(tessaly::test::binDir() + s("/data"));
        tessaly::test::runTask(db.helper().open());
        // The store asks for the database on each use through this callback, so it holds no copy
        // of its own.
        services->results = std::make_shared<StandardReadingResultStore>(
            [this]() -> db::DBHelper& { return db.helper(); });
        services->saveSettings = [this](QString slug, Json values) -> QCoro::Task<void> {
            saved.emplace_back(slug, values);
            co_return;
        };
        services->clock = [this] { return now; };
        services->resolveAsset = [](QString name) -> QCoro::Task<QString> {
            auto load = utils::AssetManifestCache::lowercaseIndex();
            // The index maps lower-case names to packaged ones, so a name in the wrong case still
            // finds its file. A name that is not in the index is passed on unchanged.
            const QHash<QString, QString> index = co_await std::move(load);
            const QString key = index.value(name.toLower(), name);
            co_return key;
        };
        services->readAsset = [this](QString path) -> QCoro::Task<QString> {
            // Checked before the replacement texts, so a path in both lists fails. The exception
            // reaches the caller when it awaits the task.
            if (unreadable.contains(path))
                throw std::runtime_error("unreadable");
            if (texts.contains(path)) {
                const QString text = texts.value(path);
                co_return text;
            }
            auto read = stories::StoryFileLoader::loadText(path);
            const QString text = co_await std::move(read);
            co_return text;
        };
        services->video =
            [this](QString asset) -> QCoro::Task<std::shared_ptr<shared::AppVideoController>> {
            videos << asset;
            // There is no player to hand out, so the screens have to go on without one; the tests
            // see just which asset was asked for.
            std::shared_ptr<shared::AppVideoController> none;
            co_return none;
        };
        services->preferences = preferences;
        // A route gives a new screen each time it is pushed, but the services are shared, so
        // records from an earlier screen stay until a test clears them.
        auto* navigator = new app::Navigator([this](const app::RouteSettings& r) -> QWidget* {
            if (r.name == u"/perceptReading")
                return new PerceptReadingScreen(services, r.arguments);
            if (r.name == u"/perceptSpelling")
                return new PerceptSpellingScreen(services, r.arguments);
            if (r.name == u"/perceptSpellingAdvanced")
                return new PerceptSpellingAdvancedScreen(services, r.arguments);
            if (r.name == u"/ticket")
                return new TicketScreen(services, r.arguments);
            return nullptr;
        });
        // The fixed window size matters to tests that compare text with the page width.
        harness = std::make_unique<tessaly::test::WidgetHarness>(navigator, QSize(1280, 800));
        nav = navigator;
        // A page underneath, so that the screen under test has something to close back to.
        nav->push([] { return new QWidget; }, s("opener"));
    }
    void TearDown() override {
        // The widgets go first, while the services and the database they may still use are alive.
        // nav must not be used after this.
        harness.reset();
        tessaly::test::ProcessStateFixture::TearDown();
    }

    template <class W> W* open(const QString& route, const QVariant& arguments) {
        now = 0;
        // Replaces the handle of the route opened before, so closedWith() answers for the latest
        // one.
        lastRoute = nav->pushNamed(route, arguments);
        tessaly::test::pump(20);
        // Null when the current page is not a W, for example after an unknown route.
        return qobject_cast<W*>(nav->currentPage());
    }
    // The result the route closed with, once it has.
    QVariant closedWith() {
        // Closing completes through the event loop, so the result is not there at once after a
        // press.
        EXPECT_TRUE(tessaly::test::waitUntil([this] { return lastRoute.finished(); }));
        return tessaly::test::runTask(lastRoute.result());
    }
    void key(QWidget* w, int k) {
        QTest::keyClick(w, Qt::Key(k));
        tessaly::test::pump(5);
    }
    QList<QVariantMap> rows(const QString& type) {
        // Ordered by id, so the first element is the oldest row.
        return db.rows(s("SELECT * FROM results WHERE type = ? ORDER BY id"), {type});
    }
    // The word feedback on show, once it is.
    play::LessonWordFeedback* feedback() {
        play::LessonWordFeedback* found = nullptr;
        // Running out of time is not a failure here; it returns null, and callers that need the
        // feedback must check for that.
        tessaly::test::waitUntil([&] {
            for (auto* f : nav->window()->findChildren<play::LessonWordFeedback*>())
                if (f->isVisible())
                    found = f;
            return found != nullptr;
        });
        return found;
    }
    void dismissFeedback() {
        play::LessonWordFeedback* f = feedback();
        ASSERT_NE(f, nullptr);
        QTest::mouseClick(f->continueButton(), Qt::LeftButton);
        tessaly::test::pump(30);
    }
    // A visible, enabled control with the name, clicked.
    bool click(const QString& name) {
        // Does not wait for the button: if it is missing, hidden or disabled, the answer is false
        // at once. Wait for the screen state that shows it first.
        for (auto* b : nav->window()->findChildren<QAbstractButton*>(name))
            if (b->isVisible() && b->isEnabled()) {
                QTest::mouseClick(b, Qt::LeftButton);
                tessaly::test::pump(20);
                return true;
            }
        return false;
    }
};

} // namespace tessaly::reading::test
