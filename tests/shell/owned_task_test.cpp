/*
 * Checks the rule that a coroutine tied to an owner runs no further line once that owner is gone,
 * and that its failures end up in a notice or in the log. The helper coroutines stop at a gate the
 * test opens by hand, so a test can delete the owner between the wait and the wake-up. Each step
 * is written to a list that outlives the owner, and that list tells how far the body came. The
 * same rule is tried on widgets, on a service that is no QObject, and on a body that deletes its
 * own owner.
 */
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/owned_task.h"
#include "app/core/utf8_text.h"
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

// A screen-like owner whose coroutine waits on a gate, then writes into the owner.
class Loader : public QWidget {
public:
    // The gate is part of the owner and goes with it. Tests that delete the owner during a wait
    // use a gate of their own, so there is still something left to open.
    async::Gate gate;
    QStringList* log = nullptr;
    QString loaded;
    // Called after the wait when set, and expected to throw, so the line that fills loaded is
    // skipped. Empty means the load succeeds.
    std::function<void()> fail;

    // Calling this runs nothing yet: "started" is logged only once the returned task is started.
    // The log pointer has to be set before that.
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
        // If the end of the owner were delivered as an exception, this handler would swallow it
        // and the next line would write into a deleted widget. The body therefore must not be
        // woken at all.
        log << s("caught");
    }
    self.loaded = s("after the catch");
    log << s("after the catch");
}

// A body that destroys its own owner, then awaits a task that is already done.
async::OwnedTask destroyOwnerThenWait(Loader* self, QStringList& log) {
    try {
        // From here on self dangles. The lines below use only the log, which belongs to the test.
        delete self;
        auto done = []() -> QCoro::Task<void> { co_return; }();
        // A finished task gives no reason to suspend, so a check made only on wake-up would miss
        // this case; the body has to end at the await itself.
        co_await std::move(done);
        log << s("resumed");
    } catch (...) {
        log << s("caught");
    }
    log << s("after the catch");
}

// A service that is no QObject: its member coroutines are owned through taskOwner().
class Service {
public:
    async::Gate* wait = nullptr;
    QStringList* log = nullptr;
    QString state = s("idle");

    // Gives the task a QObject whose life is exactly that of the service.
    QObject* taskOwner() { return &tasks_; }

    async::OwnedTask sync() {
        *log << s("started");
        co_await wait->wait();
        *log << s("resumed");
        state = s("synced"); // touches the service: must never run once it is gone
    }

private:
    // Declared last, so it is destroyed first: the tasks lose their owner while the service's
    // other members still exist.
    QObject tasks_;
};

// Captures the debug log while it lives.
struct LogLines {
    QStringList lines;
    LogLines() {
        setDebugLogSink([this](const QString& line) { lines << line; });
    }
    ~LogLines() { setDebugLogSink({}); }
};

// Never returns a value. Its int result shows that detach also takes tasks whose result nobody
// reads.
QCoro::Task<int> failAfter(async::Gate& wait) {
    co_await wait.wait();
    throw TessalyException(s("The copy could not be sent."));
}

async::OwnedTask failOn(Loader& self, async::Gate& wait) {
    co_await wait.wait();
    self.loaded = s("failing");
    throw TessalyException(s("The copy could not be sent."));
}

} // namespace

TEST(OwnedTask, ACatchAllInTheBodyDoesNotRunOnceItsOwnerIsGone) {
    QStringList log;
    async::Gate outside;
    auto* owner = new Loader;
    // start() runs the body up to its first wait, so the coroutine is already parked at the gate
    // when the owner is deleted.
    catchAllThenWrite(*owner, outside, log).start();
    delete owner;
    outside.open();
    test::pump();
    EXPECT_TRUE(log.isEmpty()) << log.join(u',').toStdString();
}

TEST(OwnedTask, ABodyThatDestroysItsOwnerEndsAtItsNextWait) {
    QStringList log;
    // The body deletes the Loader itself, so the test keeps no pointer to it.
    destroyOwnerThenWait(new Loader, log).start();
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
        // The body only runs from start(), so letting the task go out of scope leaves the log
        // empty.
        auto task = owner.load(); // dropped without a start
    }
    auto* owner = new Loader;
    owner->log = &log;
    auto task = owner->load();
    delete owner;
    // The task was made while the owner lived, but the owner is checked at the start too: without
    // that, "started" would be written through a deleted object.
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
        // runOn is given only the screen, not the notice host, so both are put under one root
        // before the task starts. The root on the stack also deletes them.
        screen->setParent(&root);
        auto* notices = new ui::SnackBarHost(&root);
        ui::runOn(screen, screen->load());
        screen->gate.open();
        EXPECT_TRUE(test::waitUntil([&] { return !notices->currentText().isEmpty(); }));
        // A TessalyException carries text meant for people and is shown as it is. Any other
        // exception becomes the generic sentence, so the query in the second case stays off the
        // screen.
        EXPECT_EQ(notices->currentText(), c.shown);
        EXPECT_TRUE(screen->loaded.isEmpty());
    }
}

TEST(Detach, AServiceWhoseTaskWaitsWhenItGoesRunsNoMoreOfItsBody) {
    QStringList log;
    async::Gate outside;
    auto* service = new Service;
    service->wait = &outside;
    service->log = &log;
    async::detach(s("service.sync"), service->sync());
    // detach starts the task at once; the body has reached its wait by the time the call returns.
    EXPECT_EQ(log, QStringList{s("started")});
    delete service;
    outside.open();
    test::pump();
    EXPECT_EQ(log, QStringList{s("started")});

    async::Gate later;
    Service alive;
    alive.wait = &later;
    alive.log = &log;
    log.clear();
    async::detach(s("service.sync"), alive.sync());
    later.open();
    EXPECT_TRUE(test::waitUntil([&] { return alive.state == s("synced"); }));
    EXPECT_EQ(log, (QStringList{s("started"), s("resumed")}));
}

TEST(Detach, AFailingTaskLeavesOneLogLineWithItsLabel) {
    // The label in brackets, then the exception's text. The label is the only thing in the line
    // that tells which task failed.
    const QString failed = s("[results.copy] failed: The copy could not be sent.");
    struct Case {
        const char* what;
        std::function<void(async::Gate&, Loader&)> start;
        QStringList logged;
    } cases[] = {
        {"a free task that fails after a wait",
         [](async::Gate& g, Loader&) { async::detach(s("results.copy"), failAfter(g)); },
         {failed}},
        {"an owned task that fails after a wait",
         [](async::Gate& g, Loader& owner) { async::detach(s("results.copy"), failOn(owner, g)); },
         {failed}},
        {"a free task that ends well",
         [](async::Gate& g, Loader&) {
             // The gate is passed as a parameter and not captured: a coroutine keeps its
             // parameters, while captures live in the lambda, which is gone at the end of this
             // statement.
             async::detach(s("results.copy"),
                           [](async::Gate& wait) -> QCoro::Task<void> { co_await wait.wait(); }(g));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogLines log;
        QStringList steps;
        async::Gate gate;
        Loader owner;
        owner.log = &steps;
        c.start(gate, owner);
        // A task that is still waiting has nothing to report.
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(u',').toStdString();
        gate.open();
        test::pump();
        // The whole list is compared, so a second line for the same failure would fail the test,
        // and so would any line for the task that ends well.
        EXPECT_EQ(log.lines, c.logged);
    }
}
