/*
 * Sets up the real reading and comprehension screens with a temporary database, a clock the test
 * controls and a settings save that only records. SetUp() fills the services before it builds the
 * navigator, whose route factory passes the same services to each screen. Tests then go through
 * open(), key() and closedWith(), which let the event loop run so that queued work is done before
 * they return.
 */
#pragma once

#include "app/core/utf8_text.h"
#include "app/screens/reading/comprehension_screen.h"
#include "app/screens/reading/reading_screen.h"
#include "app/ui/navigator.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace tessaly::reading::test {

// The reading screens on a navigator over a temporary database, a clock the test moves and a
// settings save that records what it was given. "/comprehension" is the real screen unless the
// test asks for a stub page it closes itself.
struct ReadingScreens : tessaly::test::ProcessStateFixture {
    tessaly::test::TempDatabase db;
    QTemporaryDir files;
    qint64 now = 0;
    std::vector<std::pair<QString, Json>> saved;
    std::shared_ptr<ReadingServices> services = std::make_shared<ReadingServices>();
    bool stubComprehension = false;
    std::vector<QVariantMap> comprehensionArguments;
    app::Navigator* nav = nullptr;
    std::unique_ptr<tessaly::test::WidgetHarness> harness;

    void SetUp() override {
        tessaly::test::ProcessStateFixture::SetUp();
        utils::AssetManifestCache::setBundleFolder(tessaly::test::binDir() + s("/data"));
        tessaly::test::runTask(db.helper().open());
        // The return type is written out because a lambda would otherwise return the helper by
        // value instead of a reference to it.
        services->results = std::make_shared<StandardReadingResultStore>(
            [this]() -> db::DBHelper& { return db.helper(); });
        // The parameters are taken by value, so the coroutine owns them for as long as it runs.
        services->saveSettings = [this](QString slug, Json values) -> QCoro::Task<bool> {
            saved.emplace_back(slug, values);
            co_return true;
        };
        services->clock = [this] { return now; };
        services->textScale = [] { return 1.0; };
        auto* navigator = new app::Navigator([this](const app::RouteSettings& r) -> QWidget* {
            const QVariantMap a = r.arguments.toMap();
            if (r.name == u"/reading")
                return new ReadingScreen(services, a);
            if (r.name == u"/comprehension") {
                // Recorded before the stub is chosen, so the arguments are available with the real
                // comprehension screen too.
                comprehensionArguments.push_back(a);
                if (stubComprehension) {
                    auto* page = new QWidget;
                    page->setObjectName(s("comprehension-stub"));
                    return page;
                }
                return new ComprehensionScreen(services, a);
            }
            return nullptr;
        });
        harness = std::make_unique<tessaly::test::WidgetHarness>(navigator, QSize(1280, 800));
        nav = navigator;
        // A plain page at the bottom gives the screen under test something to return to when it is
        // popped.
        nav->push([] { return new QWidget; }, s("opener"));
    }
    void TearDown() override {
        // The widgets go while the services, the database and the clock they use are still alive.
        harness.reset();
        tessaly::test::ProcessStateFixture::TearDown();
    }

    QString writeFile(const QString& name, const QString& text) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        // The file is closed, and its text written out, as `f` goes out of scope, so the caller
        // can hand the path to a screen at once.
        return path;
    }
    template <class W> W* open(const QString& route, const QVariantMap& arguments) {
        // Each opened route starts at time zero, so tests can set `now` directly to the time since
        // the start.
        now = 0;
        lastRoute = nav->pushNamed(route, arguments);
        tessaly::test::pump(20);
        // Gives null when the current page is not a W, so a test should check the pointer before
        // using it.
        return qobject_cast<W*>(nav->currentPage());
    }
    // The result the route closed with, once it has.
    QVariant closedWith() {
        // `lastRoute` changes only in open(), so after a reading has opened its comprehension this
        // still waits for the reading.
        EXPECT_TRUE(tessaly::test::waitUntil([this] { return lastRoute.finished(); }));
        return tessaly::test::runTask(lastRoute.result());
    }
    void key(QWidget* w, int k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(w, Qt::Key(k), m);
        tessaly::test::pump(5);
    }
    QList<QVariantMap> rows(const QString& type) {
        // Rows come in order of id, so a row added later is found after the earlier ones.
        return db.rows(s("SELECT * FROM results WHERE type = ? ORDER BY id"), {type});
    }

    app::RouteHandle lastRoute;
};

} // namespace tessaly::reading::test
