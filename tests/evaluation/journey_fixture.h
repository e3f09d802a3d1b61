/*
 * Sets up an evaluation journey that a test can drive without real timers, a real reading screen
 * or a real server. The fixture ties a temporary database, the publishing client and the providers
 * into one set of services, and start() puts a journey screen built on them into a navigator
 * inside a widget harness. What the journey asks of the outside is recorded in the fixture's
 * fields, so a test acts on the screen and then reads those fields or the database. Work is
 * asynchronous, so open(), goTo() and settle() let events run before they return.
 */
#pragma once

#include "app/features/evaluation/providers/evaluation_notifier.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/screens/evaluation/evaluation_linear_screen.h"
#include "app/screens/evaluation/evaluation_screens.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "tests/evaluation/evaluation_services_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/widget_harness.h"

#include <QPushButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tessaly::evaluation::test {

// Beats the page timers by hand: fire() beats every ticker that runs.
class TickHub {
public:
    // A ticker with no clock: it keeps the callback it was started with and calls it only from
    // beat(). It enters itself in the hub when built and leaves when destroyed, so the hub has to
    // outlive it.
    class Ticker : public SectionTicker {
    public:
        explicit Ticker(TickHub& hub) : hub_(hub) { hub_.tickers_.push_back(this); }
        // Without this the hub would keep a dangling pointer and running() would read a dead
        // ticker.
        ~Ticker() override { std::erase(hub_.tickers_, this); }
        // A second start() replaces the callback; nothing is called until the next beat.
        void start(std::function<void()> onTick) override {
            onTick_ = std::move(onTick);
            active_ = true;
        }
        void stop() override { active_ = false; }
        bool active() const override { return active_; }
        // A stopped ticker keeps its callback but ignores the beat, so fire() may reach stopped
        // ones too.
        void beat() {
            if (active_)
                onTick_();
        }

    private:
        TickHub& hub_;
        std::function<void()> onTick_;
        bool active_ = false;
    };

    // The factory holds a pointer to this hub, so the hub must stay where it is for as long as
    // tickers can be made.
    SectionTickerFactory factory() {
        return [this] { return std::make_unique<Ticker>(*this); };
    }
    // A callback may create or destroy tickers, so each round walks a copy of the list and looks
    // every pointer up in the live list before using it. A ticker made during a round gets its
    // first beat in the next one: with fire(3), one made in round 1 is beaten twice.
    void fire(int times = 1) {
        for (int i = 0; i < times; ++i) {
            const std::vector<Ticker*> now = tickers_;
            for (Ticker* t : now)
                if (std::find(tickers_.begin(), tickers_.end(), t) != tickers_.end())
                    t->beat();
        }
    }
    int running() const {
        return int(std::count_if(tickers_.begin(), tickers_.end(),
                                 [](const Ticker* t) { return t->active(); }));
    }

private:
    // Not owned: whoever called the factory owns the ticker.
    std::vector<Ticker*> tickers_;
};

// A journey over a temporary database, with a navigator whose "/reading" route is a stub page
// the test closes with the result it likes.
struct JourneyFixture : tessaly::test::ProcessStateFixture {
    // The members below are built in this order and rely on it: the store needs db, and the
    // providers need the store and remote.
    tessaly::test::TempDatabase db;
    PublishingFixture remote;
    std::shared_ptr<EvaluationLocalDb> store = std::make_shared<EvaluationLocalDb>(db.helper());
    std::shared_ptr<EvaluationProviders> providers = std::make_shared<EvaluationProviders>(
        store, std::make_shared<EvaluationSyncService>(store, remote.api(),
                                                       tessaly::test::applicationLinks().scope));
    TickHub ticks;
    int alerts = 0;
    std::shared_ptr<EvaluationJourneyServices> services;
    // One entry for each time the "/reading" route was opened, with the arguments it was given.
    std::vector<QVariantMap> readingArguments;
    QStringList pushedScreens;
    std::unique_ptr<tessaly::test::WidgetHarness> harness;
    // Set by start() and not cleared when the harness is reset, so it is good only while that
    // harness lives.
    app::Navigator* nav = nullptr;

    void SetUp() override {
        tessaly::test::ProcessStateFixture::SetUp();
        SessionScopeChanges::sessionChanged(true);
        tessaly::test::runTask(store->listAll());
        services = std::make_shared<EvaluationJourneyServices>();
        services->evaluation = providers;
        // The return type is spelled out because a lambda would otherwise return a copy and not a
        // reference to the helper.
        services->store = std::make_shared<StandardEvaluationStore>(
            [this]() -> db::DBHelper& { return db.helper(); });
        services->tickers = ticks.factory();
        services->alert = [this] { ++alerts; };
    }
    void TearDown() override {
        // The screens go first, while the database and services they use still exist.
        harness.reset();
        tessaly::test::ProcessStateFixture::TearDown();
    }

    // Opens the journey on a navigator and waits for its start-up to end.
    EvaluationLinearScreen* open(const QString& learner, int grade,
                                 std::optional<QString> sessionId = {}, QSize size = {1280, 720}) {
        EvaluationLinearScreen* journey = start(learner, grade, std::move(sessionId), size);
        // A failed restore leaves restoring() true and sets an error, so both ends have to be
        // waited for. A test that needs a ready journey still has to check restoring().
        EXPECT_TRUE(tessaly::test::waitUntil(
            [journey] { return !journey->restoring() || !journey->restoreError().isEmpty(); }));
        tessaly::test::pump(20);
        return journey;
    }
    // Opens the journey on a navigator; its start-up runs with the events the test lets through.
    EvaluationLinearScreen* start(const QString& learner, int grade,
                                  std::optional<QString> sessionId = {}, QSize size = {1280, 720}) {
        auto* navigator = new app::Navigator(
            [this](const app::RouteSettings& route) -> QWidget* {
                if (route.name == u"/reading") {
                    readingArguments.push_back(route.arguments.toMap());
                    auto* page = new QWidget;
                    page->setObjectName(QStringLiteral("reading-stub"));
                    return page;
                }
                // No other named route has a page here.
                return nullptr;
            },
            [this](const QString& screen, const QVariantMap&) -> QWidget* {
                pushedScreens << screen;
                auto* page = new QWidget;
                page->setObjectName(screen);
                return page;
            });
        harness = std::make_unique<tessaly::test::WidgetHarness>(navigator, size);
        nav = navigator;
        // A plain page lies under the journey, so the depth is 2 while the journey is open and 1
        // once it has been left.
        nav->push([] { return new QWidget; }, QStringLiteral("evaluations"));
        auto* journey = new EvaluationLinearScreen(services, learner, grade, std::move(sessionId));
        nav->push([journey] { return journey; }, QStringLiteral("journey"));
        return journey;
    }

    // Waits until the notifier's saves have settled.
    void settle(EvaluationLinearScreen* journey) {
        tessaly::test::runTask(journey->notifier().flushToLocal());
        tessaly::test::pump(5);
    }
    // Moves the journey to a page through its buttons and waits for the change to end.
    void goTo(EvaluationLinearScreen* journey, int page) {
        // Goes one page at a time, since a press during a page change is ignored. From 0 to 3 that
        // is three goNext() calls. The loop ends only on the wanted page, so ask for 0 to 7 and
        // only while saves succeed.
        while (journey->currentPage() != page) {
            if (journey->currentPage() < page)
                journey->goNext();
            else
                journey->goPrevious();
            EXPECT_TRUE(tessaly::test::waitUntil([journey] { return !journey->pageChanging(); }));
            tessaly::test::pump(5);
        }
    }
    template <class W = QPushButton> W* find(QWidget* in, const QString& name) {
        W* w = in->findChild<W*>(name);
        // A failed lookup is recorded but does not stop the test, and null is returned.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // A learner row as the roster stores it.
    void addLearner(const QString& slug, const QVariantMap& columns) {
        QVariantMap row{{QStringLiteral("name"), QStringLiteral("Learner")},
                        {QStringLiteral("school_grade"), QStringLiteral("4")},
                        {QStringLiteral("slug"), slug},
                        {QStringLiteral("learning_language"), QStringLiteral("")},
                        {QStringLiteral("franchise_id"), 1}};
        // insert() replaces a value under the same key, so the caller's columns win over the
        // defaults above and new ones are added.
        for (auto it = columns.begin(); it != columns.end(); ++it)
            row.insert(it.key(), it.value());
        // All three lists are filled in one pass over the map, which keeps each value in line with
        // its column name and question mark.
        QStringList names, marks;
        QVariantList values;
        for (auto it = row.begin(); it != row.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        db.exec(QStringLiteral("INSERT INTO students (%1) VALUES (%2)")
                    .arg(names.join(u','), marks.join(u',')),
                values);
    }
    // The story and the two counts are fixed. The bound values follow the column list, not the
    // parameter order: score, date, session, speed, type.
    void addResult(const QString& slug, const QString& session, const QString& type,
                   const QVariant& wpm, const QVariant& score, const QString& when) {
        db.exec(QStringLiteral("INSERT INTO results (student_slug, story, total_questions, "
                               "correct_answers, score, date_taken, session_id, reading_wpm, type) "
                               "VALUES (?, 'S', 0, 0, ?, ?, ?, ?, ?)"),
                {slug, score, when, session, wpm, type});
    }
};

} // namespace tessaly::evaluation::test
