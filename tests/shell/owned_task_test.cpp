#include "app/core/async.h"
#include "app/core/errors.h"
#include "app/core/owned_task.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace tessaly;

namespace {

QString s(const char* t) {
    return QString::fromUtf8(t);
}

// A screen-like owner whose coroutine waits on a gate, then writes into the owner.
class Loader : public QWidget {
public:
    async::Gate gate;
    QStringList* log = nullptr;
    QString loaded;
    std::function<void()> fail;

    async::OwnedTask load() {
        *log << s("started");
        co_await gate.wait();
        *log << s("resumed");
        if (fail)
            fail();
        loaded = s("done"); // touches the owner: must never run once it is gone
    }
};

// A free coroutine: its first QObject parameter is its owner.
async::OwnedTask waitThenWrite(Loader& self, async::Gate& wait, QStringList& log) {
    log << s("started");
    co_await wait.wait();
    log << s("resumed");
    self.loaded = s("done");
}

// A body that catches every failure and then goes on with the owner, as screens do.
async::OwnedTask catchAllThenWrite(Loader& self, async::Gate& wait, QStringList& log) {
    try {
        co_await wait.wait();
        log << s("resumed");
    } catch (...) {
        log << s("caught");
    }
    self.loaded = s("after the catch");
    log << s("after the catch");
}

} // namespace

TEST(OwnedTask, ACatchAllInTheBodyDoesNotRunOnceItsOwnerIsGone) {
    QStringList log;
    async::Gate outside;
    auto* owner = new Loader;
    catchAllThenWrite(*owner, outside, log).start();
    delete owner;
    outside.open();
    test::pump();
    EXPECT_TRUE(log.isEmpty()) << log.join(u',').toStdString();
}

TEST(OwnedTask, TheRestOfTheBodyNeverRunsOnceItsOwnerIsGone) {
    QStringList log;
    async::Gate outside; // outlives the owner, like a reply or a lock the owner waited for
    auto* owner = new Loader;
    owner->log = &log;
    waitThenWrite(*owner, outside, log).start();
    EXPECT_EQ(log, QStringList{s("started")});
    delete owner;
    outside.open();
    test::pump();
    EXPECT_EQ(log, QStringList{s("started")});

    // With the owner alive the body runs to its end.
    Loader alive;
    alive.log = &log;
    log.clear();
    alive.load().start();
    alive.gate.open();
    EXPECT_TRUE(test::waitUntil([&] { return alive.loaded == s("done"); }));
    EXPECT_EQ(log, (QStringList{s("started"), s("resumed")}));
}

TEST(OwnedTask, ATaskNeverStartedOrStartedAfterItsOwnerWentDoesNotRun) {
    QStringList log;
    {
        Loader owner;
        owner.log = &log;
        auto task = owner.load(); // dropped without a start
    }
    auto* owner = new Loader;
    owner->log = &log;
    auto task = owner->load();
    delete owner;
    std::move(task).start();
    EXPECT_TRUE(log.isEmpty());
}

TEST(OwnedTask, AFailureShowsTheMappedTextInTheScreensNotice) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        QString shown;
    } cases[] = {
        {"a failure with a fixed text",
         [] { throw TessalyException(s("Could not load the roster.")); },
         s("Could not load the roster.")},
        {"a raw failure with detail",
         [] { throw std::runtime_error("SELECT * FROM learners WHERE pin=1234"); },
         kGenericErrorText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget root;
        auto* screen = new Loader;
        QStringList log;
        screen->log = &log;
        screen->fail = c.fail;
        screen->setParent(&root);
        auto* notices = new ui::SnackBarHost(&root);
        ui::runOn(screen, screen->load());
        screen->gate.open();
        EXPECT_TRUE(test::waitUntil([&] { return !notices->currentText().isEmpty(); }));
        EXPECT_EQ(notices->currentText(), c.shown);
        EXPECT_TRUE(screen->loaded.isEmpty());
    }
}
