// The assessment request form: its prefill and checks, a saved row read back from a real file,
// and the route that opens it.

#include "app/features/report_cards/evaluation_booking.h"
#include "app/main/app_routes.h"
#include "app/main/app_screens.h"
#include "app/screens/parent_documents/evaluation_booking_screen.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tessaly::parent_documents_test {
namespace {

using parent_documents::EvaluationBookingScreen;
using report_cards::EvaluationBookingInput;

// The 27 seconds are there on purpose: a moment that takes its time from this clock must come out
// as 09:41:00, so a form that kept the seconds would fail the comparisons below.
const QDateTime kBookingNow(QDate(2024, 3, 5), QTime(9, 41, 27));

// Builds the input for one fixed centre, so a case varies just the learner and the parent. Leaving
// out parentId gives 7, while passing std::nullopt stands for a parent without a record; the two
// are not the same.
EvaluationBookingInput bookingLearner(std::optional<QString> slug, std::optional<QString> name,
                                      std::optional<qint64> parentId = 7) {
    return {parentId, QStringLiteral("riverside"), QStringLiteral("Riverside"), std::move(slug),
            std::move(name)};
}

// A slug alone gives a generic summary, and the slug itself shows up just in the note line. A name
// wins over the generic words in both. With neither, both results are std::nullopt rather than an
// empty string.
TEST(EvaluationBookingRules, TheLearnerPrefillsTheSummaryAndTheNotes) {
    struct Case {
        std::optional<QString> slug, name;
        std::optional<QString> summary, noteLine;
    };
    const QList<Case> cases{
        {"abc", std::nullopt, "Selected reader", "Player: Reader (slug: abc)"},
        {std::nullopt, "Kiran", "Kiran", "Player: Kiran"},
        {"kiran-1", "Kiran", "Kiran", "Player: Kiran (slug: kiran-1)"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"  ", " ", std::nullopt, std::nullopt}, // blanks are no learner
    };
    for (const Case& c : cases) {
        // The same input goes through both functions, so the summary and the note line are checked
        // to agree on whether there is a learner. The slug is printed on a failure, with a dash
        // where the case has none.
        const EvaluationBookingInput in = bookingLearner(c.slug, c.name);
        EXPECT_EQ(report_cards::evaluationPlayerSummary(in), c.summary)
            << c.slug.value_or("-").toStdString();
        EXPECT_EQ(report_cards::evaluationPlayerNoteLine(in), c.noteLine)
            << c.slug.value_or("-").toStdString();
    }
}

// Each helper takes the moment chosen so far, replaces one half and keeps the other. Time first
// goes from nothing to 2024-03-05 10:15 and then to 2024-04-02 10:15; date first goes through
// 2024-04-02 09:41 and ends at the same moment.
TEST(EvaluationBookingRules, DateAndTimeMakeOneMomentInEitherOrder) {
    const QDate day(2024, 4, 2);
    const QTime quarterPast(10, 15);
    const QDateTime timeFirst = report_cards::evaluationWithDate(
        report_cards::evaluationWithTime(std::nullopt, quarterPast, kBookingNow), day, kBookingNow);
    const QDateTime dateFirst = report_cards::evaluationWithTime(
        report_cards::evaluationWithDate(std::nullopt, day, kBookingNow), quarterPast, kBookingNow);
    EXPECT_EQ(timeFirst, QDateTime(day, quarterPast));
    EXPECT_EQ(dateFirst, QDateTime(day, quarterPast));
    // Alone, each half takes the other from now, without seconds.
    EXPECT_EQ(report_cards::evaluationWithDate(std::nullopt, day, kBookingNow),
              QDateTime(day, QTime(9, 41)));
    EXPECT_EQ(report_cards::evaluationWithTime(std::nullopt, quarterPast, kBookingNow),
              QDateTime(kBookingNow.date(), quarterPast));
    // This is the text that gets stored: milliseconds are written even when they are zero, and no
    // zone or offset follows.
    EXPECT_EQ(report_cards::evaluationMomentText(QDateTime(QDate(2024, 3, 5), QTime(14, 30))),
              QStringLiteral("2024-03-05T14:30:00.000"));
    // The range is 90 days, not three calendar months, though both give 20 March here: 11 days to
    // the end of December, 31 in January, 28 in February and 20 in March. The screen test below,
    // starting on 5 March, ends on 3 June and tells the two apart.
    EXPECT_EQ(report_cards::evaluationDateRange(QDate(2024, 12, 20)),
              std::make_pair(QDate(2024, 12, 20), QDate(2025, 3, 20)));
}

// The parent is checked before the moment, so the second case, which lacks both, still names the
// parent. A result of std::nullopt means that the save may go ahead.
TEST(EvaluationBookingRules, ASaveIsRefusedWithoutAParentOrAMoment) {
    struct Case {
        std::optional<qint64> parentId;
        std::optional<QDateTime> chosen;
        std::optional<QString> refusal;
    };
    const QList<Case> cases{
        {std::nullopt, kBookingNow, "Missing parent record"},
        {std::nullopt, std::nullopt, "Missing parent record"},
        {7, std::nullopt, "Pick a date and time"},
        {7, kBookingNow, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report_cards::evaluationRefusal(
                      bookingLearner(std::nullopt, std::nullopt, c.parentId), c.chosen),
                  c.refusal);
    // Notes are trimmed at both ends, and text that is blank after that becomes std::nullopt,
    // which the screen test further down sees stored as SQL NULL.
    EXPECT_EQ(report_cards::evaluationNotes(QStringLiteral(" \n\t ")), std::nullopt);
    EXPECT_EQ(report_cards::evaluationNotes(QStringLiteral("  after school\n")),
              QStringLiteral("after school"));
}

// The form over a real database file, with pickers that answer as a parent would.
class EvaluationBookingScreenTest : public test::ProcessStateFixture {
protected:
    // The base fixture is set up first, then the database is opened and waited for, so a form made
    // in a test body can insert at once.
    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        test::runTask(tmp.helper().open());
    }

    // Makes a form whose outside calls all lead back to this fixture. The pickers read the
    // fixture's fields when they are called, so a test may set date or time after the form exists,
    // right before it picks.
    EvaluationBookingScreen* screen(EvaluationBookingInput input) {
        EvaluationBookingScreen::Args args;
        args.input = std::move(input);
        db::DBHelper* db = &tmp.helper();
        // The lambda copies the pointer, not a reference to the local variable, because the form
        // calls it long after this function has returned. The helper behind it belongs to tmp and
        // lives as long as the fixture. The lambda is no coroutine itself; it just hands on the
        // task of the insert.
        args.insert = [db](QString centre, std::optional<QString> notes, qint64 parent,
                           QString when) {
            return db->insertEvaluationRequest(std::move(centre), std::move(notes), parent,
                                               std::move(when));
        };
        // Keeps what the form offered, so that a test can check the starting day and both limits,
        // and then answers with the date field.
        args.pickDate = [this](QWidget*, QDate initial, QDate first, QDate last) {
            offered = {initial, first, last};
            return date;
        };
        args.pickTime = [this](QWidget*, QTime) { return time; };
        // A fixed clock makes the default half of a moment and the offered date range the same on
        // every run.
        args.now = [] { return kBookingNow; };
        return new EvaluationBookingScreen(std::move(args));
    }

    // The button must exist on the page, since its text is read straight from the lookup.
    static QString buttonText(const test::WidgetHarness& h, const char* name) {
        return h.find<QPushButton>(QString::fromLatin1(name))->text();
    }

    test::TempDatabase tmp;
    // An empty date or time is a picker that the parent cancelled, which is also the state in
    // which each test starts.
    std::optional<QDate> date;
    std::optional<QTime> time;
    std::tuple<QDate, QDate, QDate> offered;
};

TEST_F(EvaluationBookingScreenTest, PickingAndSavingStoresOneRequestedRow) {
    auto* page = screen(bookingLearner(std::nullopt, QStringLiteral("Kiran")));
    test::WidgetHarness h(page);
    EXPECT_EQ(h.find<QLabel>("evaluation-player-name")->text(), QStringLiteral("Kiran"));
    EXPECT_EQ(h.find<QPlainTextEdit>("evaluation-notes")->toPlainText(),
              QStringLiteral("Player: Kiran"));
    EXPECT_EQ(buttonText(h, "evaluation-pick-date"), QStringLiteral("Pick date"));

    // Nothing has been picked yet, so this save is refused. The count of one row at the end also
    // proves that the refusal stored nothing.
    page->save();
    EXPECT_EQ(page->noticeText(), QStringLiteral("Pick a date and time"));

    // The time is picked before the date, the order in which the missing half has to be filled in
    // from the clock.
    time = QTime(14, 30);
    page->pickTime();
    // One moment: the date button already shows today.
    EXPECT_EQ(buttonText(h, "evaluation-pick-date"), QStringLiteral("2024-03-05"));
    EXPECT_EQ(buttonText(h, "evaluation-pick-time"), QStringLiteral("14:30"));
    date = QDate(2024, 3, 12);
    page->pickDate();
    // The picker starts on the day the moment already holds, which came from the clock with the
    // time. The last day is 90 days later: 26 to the end of March, 30 in April, 31 in May and 3 in
    // June.
    EXPECT_EQ(offered, std::make_tuple(QDate(2024, 3, 5), QDate(2024, 3, 5), QDate(2024, 6, 3)));
    date.reset(); // a cancelled picker changes nothing
    page->pickDate();
    EXPECT_EQ(buttonText(h, "evaluation-pick-date"), QStringLiteral("2024-03-12"));

    // Replaces the prefilled learner line, so the stored notes are what the parent typed, without
    // the blanks around it.
    h.find<QPlainTextEdit>("evaluation-notes")->setPlainText(QStringLiteral("  Mornings best \n"));
    std::optional<qint64> saved;
    // Connected before the save, because the signal carries the new row's id and would be missed
    // by a later connection.
    QObject::connect(page, &EvaluationBookingScreen::requestSaved,
                     [&saved](qint64 id) { saved = id; });
    page->save();
    // The insert is a coroutine, so its result arrives while the event loop runs. The assertion
    // also guards the reading of saved further down.
    ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }));
    EXPECT_EQ(page->noticeText(),
              QStringLiteral("Request saved on this device. It has not been sent to your centre."));
    EXPECT_FALSE(page->saving());

    // Read from the database itself rather than from the form, so this covers the values as they
    // were stored, including the status, which the form's insert call does not pass.
    const auto rows = tmp.rows(QStringLiteral("SELECT * FROM evaluation_requests"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("id").toLongLong(), *saved);
    EXPECT_EQ(rows[0].value("parent_id").toLongLong(), 7);
    EXPECT_EQ(rows[0].value("franchise_id").toString(), QStringLiteral("riverside"));
    EXPECT_EQ(rows[0].value("preferred_datetime").toString(),
              QStringLiteral("2024-03-12T14:30:00.000"));
    EXPECT_EQ(rows[0].value("status").toString(), QStringLiteral("requested"));
    EXPECT_EQ(rows[0].value("notes").toString(), QStringLiteral("Mornings best"));
}

// Two forms ask for the same moment with the same input, and both are stored: equal requests are
// not merged.
TEST_F(EvaluationBookingScreenTest, BlankNotesAreNullAndTwoOpeningsStoreTwoRows) {
    for (int opening = 0; opening < 2; ++opening) {
        auto* page = screen(bookingLearner(std::nullopt, std::nullopt));
        test::WidgetHarness h(page);
        // Without a learner the summary block is not built at all, rather than shown empty.
        EXPECT_EQ(h.find<QWidget>("evaluation-player-summary"), nullptr);
        h.find<QPlainTextEdit>("evaluation-notes")->setPlainText(QStringLiteral("   \n "));
        date = QDate(2024, 3, 20);
        // No time is picked, so the clock gives 09:41 and the stored text ends in 09:41:00.000.
        page->pickDate();
        bool saved = false;
        QObject::connect(page, &EvaluationBookingScreen::requestSaved,
                         [&saved](qint64) { saved = true; });
        page->save();
        ASSERT_TRUE(test::waitUntil([&] { return saved; }));
    }
    // The type is asked of SQLite, because NULL and an empty string would both read back as an
    // empty QString.
    const auto rows = tmp.rows(QStringLiteral(
        "SELECT typeof(notes) AS kind, preferred_datetime FROM evaluation_requests ORDER BY id"));
    ASSERT_EQ(rows.size(), 2);
    for (const QVariantMap& row : rows) {
        EXPECT_EQ(row.value("kind").toString(), QStringLiteral("null"));
        EXPECT_EQ(row.value("preferred_datetime").toString(),
                  QStringLiteral("2024-03-20T09:41:00.000"));
    }
}

TEST_F(EvaluationBookingScreenTest, ASavedRequestClosesItsRouteWithTrueAndAFailureKeepsIt) {
    auto* nav = new app::Navigator([](const app::RouteSettings&) { return new QWidget; });
    test::WidgetHarness h(nav);
    // A plain page lies under the form, so that closing the form has something to return to.
    nav->push([] { return new QWidget; });
    EvaluationBookingScreen* page = nullptr;
    // The builder hands the form out through page, and the assertion after the push relies on the
    // builder having run by then.
    const app::RouteHandle handle = nav->push([&] {
        page = screen(bookingLearner(QStringLiteral("abc"), std::nullopt));
        return page;
    });
    ASSERT_NE(page, nullptr);
    date = QDate(2024, 3, 6);
    page->pickDate();
    page->save();
    // From here on the test looks at the handle and not at page, since a closed route need not
    // keep its widget.
    ASSERT_TRUE(test::waitUntil([&] { return handle.finished(); }));
    EXPECT_EQ(test::runTask(handle.result()), QVariant(true));

    // A database that fails leaves the page open with what was typed.
    EvaluationBookingScreen::Args args;
    args.input = bookingLearner(std::nullopt, std::nullopt);
    // The co_return after the throw is not reached, but it makes this lambda a coroutine. The
    // exception therefore travels in the task and comes out where the form awaits it, not at the
    // call.
    args.insert = [](QString, std::optional<QString>, qint64, QString) -> QCoro::Task<qint64> {
        throw std::runtime_error("disk I/O error");
        co_return 0;
    };
    // Accepts whatever day the form proposes; the exact moment does not matter, as this insert
    // stores nothing.
    args.pickDate = [](QWidget*, QDate d, QDate, QDate) { return std::optional<QDate>(d); };
    EvaluationBookingScreen* failing = nullptr;
    const app::RouteHandle open = nav->push([&] {
        // The arguments are moved into the form, so this builder is good for a single call.
        failing = new EvaluationBookingScreen(std::move(args));
        return failing;
    });
    failing->findChild<QPlainTextEdit*>(QStringLiteral("evaluation-notes"))
        ->setPlainText(QStringLiteral("keep me"));
    failing->pickDate();
    failing->save();
    // A failed save gives no saved id to wait for, so the test waits for the form to stop saving.
    ASSERT_TRUE(test::waitUntil([&] { return !failing->saving(); }));
    EXPECT_EQ(failing->noticeText(), QStringLiteral("Failed to save: disk I/O error"));
    EXPECT_FALSE(open.finished());
    EXPECT_EQ(
        failing->findChild<QPlainTextEdit*>(QStringLiteral("evaluation-notes"))->toPlainText(),
        QStringLiteral("keep me"));
    // The one row comes from the first form; the failing insert does not reach the database.
    EXPECT_EQ(tmp.rows(QStringLiteral("SELECT id FROM evaluation_requests")).size(), 1);
}

// Goes the way the app does, from route name and arguments through the screen registry to a built
// page, so a renamed argument key shows up here. Without arguments the form still opens, with a
// general word in place of the centre's name.
TEST(EvaluationBookingRoute, TheRouteArgumentsReachTheForm) {
    const ui::ScreenRegistry screens = app::appScreens();
    struct Case {
        QVariant arguments;
        QString subtitle;
        QString notice; // after a save with a moment chosen
    };
    const QList<Case> cases{
        {QVariantMap{{QStringLiteral("franchiseId"), QStringLiteral("riverside")},
                     {QStringLiteral("franchiseName"), QStringLiteral("Riverside")}},
         QStringLiteral("Riverside"), QStringLiteral("Missing parent record")},
        {QVariant(), QStringLiteral("Centre"), QStringLiteral("Missing parent record")},
    };
    for (const Case& c : cases) {
        const auto route = app::resolveRoute(QStringLiteral("/evaluationBooking"), c.arguments);
        ASSERT_TRUE(route.has_value());
        auto* built = app::buildRoutePage(screens, ui::ScreenContext(),
                                          QStringLiteral("/evaluationBooking"), *route);
        auto* page = qobject_cast<EvaluationBookingScreen*>(built);
        ASSERT_NE(page, nullptr) << built->metaObject()->className();
        test::WidgetHarness h(page);
        EXPECT_EQ(h.find<QLabel>("tessaly-shell-subtitle")->text(), c.subtitle);
        EXPECT_EQ(h.find<QLabel>("tessaly-shell-title")->text(),
                  QStringLiteral("Prepare a request"));
        EXPECT_EQ(h.find<QPlainTextEdit>("evaluation-notes")->toPlainText(), QString());
        // No moment is picked, yet the notice is about the parent, because that check comes first.
        page->save();
        EXPECT_EQ(page->noticeText(), c.notice);
    }
    // With a parent id the route's form asks for the moment instead.
    const auto withParent =
        app::resolveRoute(QStringLiteral("/evaluationBooking"),
                          QVariantMap{{QStringLiteral("parentId"), 1},
                                      {QStringLiteral("franchiseId"), QStringLiteral("r")}});
    auto* page = qobject_cast<EvaluationBookingScreen*>(app::buildRoutePage(
        screens, ui::ScreenContext(), QStringLiteral("/evaluationBooking"), *withParent));
    ASSERT_NE(page, nullptr);
    test::WidgetHarness h(page);
    // Parent id 1 passes the first check, so the refusal moves on to the moment.
    page->save();
    EXPECT_EQ(page->noticeText(), QStringLiteral("Pick a date and time"));
}

} // namespace
} // namespace tessaly::parent_documents_test
