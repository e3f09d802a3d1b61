/*
 * Tests the assignments panel, its form and the centre screen around it as widgets over a fake
 * server. A test registers the server's answers, opens the panel and waits for the first read,
 * then clicks named buttons and compares the requests that arrive. What a card offers depends on
 * the view, the item's state and whether the game is installed. Commands pass through the panel's
 * controller, so a waiting one changes which buttons can be used. Waiting is done by pumping the
 * event loop with a limit on the rounds, so a missing answer ends in a failed check rather than a
 * hang.
 */
#include "app/core/preferences.h"
#include "app/features/family_learning/learning_assignment_controller.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_learning/centre_learning_assignments_screen.h"
#include "app/screens/family_learning/learning_assignments_panel.h"
#include "app/services/scope_changes.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"
#include "tests/support/zone_scope.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace tessaly::family {
namespace {

using test::FakeResponse;
using test::pump;
using test::RecordedRequest;
using test::runTask;

// Passed to the panel as it stands. The repository puts /v1/app/arcade in front, which makes
// kStaffRoute the address the server must answer.
const QString kStaffPath = QStringLiteral("/students/kiran-naidoo/learning/assignments-v1");
const QString kStaffRoute = QStringLiteral("/v1/app/arcade") + kStaffPath;

// Fields in extra replace the defaults or are added to them. A null value is written as null, not
// taken out, and a test below uses this for a missing count.
Json panelItem(const char* id, const char* status, Json extra = Json::object()) {
    Json item{{"id", id},
              {"title", std::string("Task ") + id},
              {"message", ""},
              {"centreName", "Riverside"},
              {"assignedBy", Json{{"name", "Ms Dube"}}},
              {"gameId", "word_rocket"},
              {"difficulty", 2},
              {"language", "en"},
              {"targetRounds", 3},
              {"completedRounds", 1},
              {"status", status}};
    for (auto& [k, v] : extra.items())
        item[k] = v;
    return item;
}

// Offers more than the form may show: a level 2 for story_detective and a reading check, neither
// of which the form lists.
Json panelList(Json items, bool canAssign = true) {
    return Json{
        {"version", "learning-assignments-v1"},
        {"items", std::move(items)},
        {"canAssign", canAssign},
        {"shared", true},
        {"hasMore", false},
        {"activities",
         Json::array({Json{{"gameId", "word_rocket"}, {"levels", Json::array({1, 2, 3})}},
                      Json{{"gameId", "story_detective"}, {"levels", Json::array({1, 2, 3, 5})}},
                      Json{{"gameId", "quick_reading_check"}, {"levels", Json::array({1})}}})}};
}

class LearningAssignmentsPanelTest : public test::FamilyClientTest {
protected:
    // Held in memory, so a command saved by one test cannot reach the next. The panel gets a plain
    // pointer, which stays good because the harness is local to the test.
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();

    LearningAssignmentsPanelOptions panelOptions(AssignmentsView view) {
        LearningAssignmentsPanelOptions o;
        o.repository = std::make_shared<FamilyRepository>(options(QStringLiteral("/app/arcade")));
        o.path = kStaffPath;
        o.view = view;
        o.preferences = prefs.get();
        o.scope = [this] { return test::answerText(scope); };
        return o;
    }

    // The panel once its first read is done.
    std::unique_ptr<test::WidgetHarness> open(LearningAssignmentsPanelOptions o) {
        auto h = std::make_unique<test::WidgetHarness>(new LearningAssignmentsPanel(std::move(o)));
        auto* panel = static_cast<LearningAssignmentsPanel*>(h->widget());
        // Waits for both conditions, since a controller that is not busy may just not have begun.
        // After 200 rounds of 10 it gives up and returns the panel as it is, and the caller's own
        // checks then fail.
        for (int i = 0;
             i < 200 && (panel->controller()->busy() || !panel->controller()->document()); ++i)
            pump(10);
        // Lets the widgets follow the document that has just arrived.
        pump(5);
        return h;
    }

    static LearningAssignmentsPanel* panelOf(const test::WidgetHarness& h) {
        return static_cast<LearningAssignmentsPanel*>(h.widget());
    }
};

TEST_F(LearningAssignmentsPanelTest, ASavedCommandOffersItsRetryAndHoldsBackNewOnes) {
    server.on(QStringLiteral("GET"), kStaffRoute,
              FakeResponse::json(200, panelList(Json::array({panelItem("a-1", "assigned")}))));
    const auto saved =
        LearningAssignmentCommand::cancel(newAssignmentRequestId(), QStringLiteral("a-1"));
    // Saved before the panel opens, as if an earlier run had ended without a clear answer. The key
    // must be made from the same scope and path as the panel's, or the panel would not find the
    // command.
    runTask(prefs->setString(LearningAssignmentController::pendingKeyFor(*scope, kStaffPath),
                             QString::fromUtf8(saved.text())));
    auto h = open(panelOptions(AssignmentsView::staff));
    auto* assign = h->find<QPushButton>(QStringLiteral("assignments-assign"));
    auto* retry = h->find<QPushButton>(QStringLiteral("assignments-retry"));
    ASSERT_NE(assign, nullptr);
    ASSERT_NE(retry, nullptr);
    // New work is held back by disabling the buttons, not by removing them; that goes for
    // cancelling on a card as well as for assigning.
    EXPECT_FALSE(assign->isEnabled());
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_FALSE(h->find<QPushButton>(QStringLiteral("assignment-cancel"))->isEnabled());

    QByteArray posted;
    server.on(QStringLiteral("POST"), kStaffRoute, [&](const RecordedRequest& r) {
        posted = r.body;
        return FakeResponse::json(200, Json::object());
    });
    retry->click();
    // Two waits: first until the command reaches the server, then until the controller has dealt
    // with the answer. Checking only the second could end too early if the click had not yet made
    // it busy.
    for (int i = 0; i < 200 && posted.isEmpty(); ++i)
        pump(10);
    for (int i = 0;
         i < 200 && (panelOf(*h)->controller()->busy() || panelOf(*h)->controller()->pending());
         ++i)
        pump(10);
    pump(10);
    EXPECT_EQ(posted, saved.text());
    // Looked up afresh instead of through the earlier pointers, which may not outlast the panel's
    // update.
    EXPECT_EQ(h->find<QPushButton>(QStringLiteral("assignments-retry")), nullptr);
    EXPECT_TRUE(h->find<QPushButton>(QStringLiteral("assignments-assign"))->isEnabled());
}

TEST_F(LearningAssignmentsPanelTest, CardsShowTheirStateAndOnlyTheActionsItAllows) {
    // The index in this array is the card number used below: 0 open, 1 completed, 2 in a language
    // that is not installed, 3 past its target, 4 with a target of 0, 5 without a count.
    Json items = Json::array({panelItem("open", "assigned"), panelItem("done", "completed"),
                              panelItem("de", "assigned", Json{{"language", "de"}}),
                              panelItem("full", "assigned", Json{{"completedRounds", 5}}),
                              panelItem("zero", "assigned", Json{{"targetRounds", 0}}),
                              panelItem("none", "assigned", Json{{"completedRounds", nullptr}})});
    // The list does not permit assigning, so staff get no assign button, although open cards still
    // carry their cancel button.
    server.on(QStringLiteral("GET"), kStaffRoute, FakeResponse::json(200, panelList(items, false)));

    // Staff: cancel on open cards only, never play.
    {
        auto h = open(panelOptions(AssignmentsView::staff));
        // From here to the end of the block this name hides the fixture's open(), so the panel has
        // to be opened first.
        auto* open = h->find<ZovuPanel>(QStringLiteral("assignment-card-0"));
        auto* done = h->find<ZovuPanel>(QStringLiteral("assignment-card-1"));
        ASSERT_NE(done, nullptr);
        EXPECT_NE(open->accent(), done->accent());
        EXPECT_EQ(done->accent(), QColor(0x6E, 0xE7, 0xA8));
        EXPECT_NE(open->findChild<QPushButton*>(QStringLiteral("assignment-cancel")), nullptr);
        EXPECT_EQ(done->findChild<QPushButton*>(QStringLiteral("assignment-cancel")), nullptr);
        EXPECT_EQ(h->find<QPushButton>(QStringLiteral("assignment-play")), nullptr);
        EXPECT_EQ(h->find<QPushButton>(QStringLiteral("assignments-assign")), nullptr);
        EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Riverside · Ms Dube")));
        EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Word Rocket · Level 2 · English")))
            << h->visibleText().toStdString();
    }

    // Family with a play action: play on installed open cards; "de" reads English, no play.
    {
        auto o = panelOptions(AssignmentsView::family);
        // Declared before the harness, so it outlives the panel whose play action writes to it.
        QStringList played;
        o.onPlay = [&](const LearningAssignment& a) { played << a.id; };
        auto h = open(std::move(o));
        const auto playOn = [&](int card) {
            return h->find<QWidget>(QStringLiteral("assignment-card-%1").arg(card))
                ->findChild<QPushButton*>(QStringLiteral("assignment-play"));
        };
        ASSERT_NE(playOn(0), nullptr);
        EXPECT_EQ(playOn(1), nullptr);
        // Card 2 is open but its language cannot be played, so it shows a note in place of the
        // button, and its game line falls back to English.
        EXPECT_EQ(playOn(2), nullptr);
        auto* de = h->find<QWidget>(QStringLiteral("assignment-card-2"));
        EXPECT_NE(de->findChild<QLabel*>(QStringLiteral("assignment-update")), nullptr);
        EXPECT_TRUE(de->findChild<QLabel*>(QStringLiteral("assignment-game"))
                        ->text()
                        .endsWith(QStringLiteral("English")));
        EXPECT_EQ(h->find<QPushButton>(QStringLiteral("assignment-cancel")), nullptr);
        playOn(0)->click();
        EXPECT_EQ(played, QStringList{QStringLiteral("open")});
        // The rounds bar is not part of the family view.
        EXPECT_FALSE(h->find<QProgressBar>(QStringLiteral("assignment-progress")));
    }

    // Child: the rounds bar, full at 5 of 3, empty at a target of 0 or no count.
    {
        auto h = open(panelOptions(AssignmentsView::child));
        const auto bar = [&](int card) {
            return h->find<QWidget>(QStringLiteral("assignment-card-%1").arg(card))
                ->findChild<QProgressBar*>(QStringLiteral("assignment-progress"))
                ->value();
        };
        // The bar counts in thousandths: 1 of 3 rounds gives 333. 5 of 3 is held at 1000, and a
        // target of 0 gives 0 instead of a division by zero.
        EXPECT_EQ(bar(0), 333);
        EXPECT_EQ(bar(3), 1000);
        EXPECT_EQ(bar(4), 0);
        EXPECT_EQ(bar(5), 0);
        EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Missions from your centre")));
        // Card 0 could be played, as the family view showed; without onPlay there is no button.
        EXPECT_EQ(h->find<QPushButton>(QStringLiteral("assignment-play")), nullptr)
            << "no play action given";
    }
}

TEST_F(LearningAssignmentsPanelTest, TheFormKeepsItsRequestWhileOpenAndSendsTheDayEndInUtc) {
    // In this notation the sign is reversed: "EET-2" lies two hours ahead of UTC. A fixed offset
    // makes the expected due time the same on any machine.
    test::ZoneScope zone("EET-2"); // two hours ahead of UTC, no summer time
    const auto activities =
        LearningAssignmentsPanel::formActivities({{QStringLiteral("word_rocket"), {1, 2, 3}},
                                                  {QStringLiteral("story_detective"), {1, 2, 3, 5}},
                                                  {QStringLiteral("quick_reading_check"), {1}}});
    // Checks are dropped, and levels the game does not offer.
    ASSERT_EQ(activities.size(), 2);
    EXPECT_EQ(activities[1].levels, (QList<int>{1, 3, 5}));

    LearningAssignmentForm form(activities, SessionScopeChanges::revision());
    // The title is what is missing: the button wakes as soon as one is typed, while the other
    // fields already have values.
    EXPECT_FALSE(form.primaryButton()->isEnabled());
    form.titleField()->setText(QStringLiteral("  Rockets  "));
    EXPECT_TRUE(form.primaryButton()->isEnabled());
    // Moves the choices off their first entries, so that the change of game below shows which are
    // kept. The level is now the third entry.
    form.levelBox()->setCurrentIndex(2);
    form.languageBox()->setCurrentIndex(1);
    form.roundsBox()->setCurrentIndex(2);
    form.pickDueDay(QDate(2026, 3, 31));
    // Another game: only the level starts again.
    form.gameBox()->setCurrentIndex(1);
    // Setting the index from code does not emit activated(), which Qt keeps for choices made by
    // the user, so the test emits it to run the form's handler.
    Q_EMIT form.gameBox()->activated(1);
    // Back to the first level of the new game. Had the index been kept, the third entry of
    // story_detective would give 5.
    EXPECT_EQ(form.level(), 1);
    EXPECT_EQ(form.languageBox()->currentData().toString(), QStringLiteral("af"));
    EXPECT_EQ(form.roundsBox()->currentData().toInt(), 3);
    ASSERT_TRUE(form.dueAt());
    // Read before the preview so that it can be compared after going back: preview and edit must
    // stay within one request.
    const QString id = form.requestId();
    form.primaryButton()->click();
    EXPECT_TRUE(form.previewing());
    // The preview gives the end of the chosen day in local time; the body below has the same
    // moment as 21:59 UTC.
    EXPECT_TRUE(form.previewText()->text().contains(QStringLiteral("2026-03-31 23:59:00.000")));
    form.editButton()->click();
    EXPECT_FALSE(form.previewing());
    EXPECT_EQ(form.requestId(), id);
    const Json body = *json::parse(form.body().text());
    EXPECT_EQ(body["requestId"], id.toStdString());
    // The spaces typed around the title are gone from the command.
    EXPECT_EQ(body["title"], "Rockets");
    EXPECT_EQ(body["gameId"], "story_detective");
    EXPECT_EQ(body["difficulty"], 1);
    EXPECT_EQ(body["language"], "af");
    EXPECT_EQ(body["targetRounds"], 3);
    EXPECT_EQ(body["dueAt"], "2026-03-31T21:59:00.000Z");
    form.removeDueButton()->click();
    EXPECT_TRUE(json::parse(form.body().text())->at("dueAt").is_null());

    // A form opened anew is a new request, even with the same activities.
    LearningAssignmentForm again(activities, SessionScopeChanges::revision());
    EXPECT_NE(again.requestId(), id);
}

TEST_F(LearningAssignmentsPanelTest, StaffAssignThroughTheFormAndTheListReloads) {
    Json items = Json::array({panelItem("a-1", "assigned")});
    // Reads items when a request comes in, not when the handler is set up, so a reload sees what
    // the POST handler has added.
    server.on(QStringLiteral("GET"), kStaffRoute,
              [&](const RecordedRequest&) { return FakeResponse::json(200, panelList(items)); });
    QList<Json> posted;
    server.on(QStringLiteral("POST"), kStaffRoute, [&](const RecordedRequest& r) {
        posted.append(r.json());
        if (r.json()["kind"] == "create")
            items.insert(items.begin(), panelItem("a-2", "assigned"));
        return FakeResponse::json(200, Json::object());
    });
    auto h = open(panelOptions(AssignmentsView::staff));
    auto* panel = panelOf(*h);
    h->find<QPushButton>(QStringLiteral("assignments-assign"))->click();
    auto* form = qobject_cast<LearningAssignmentForm*>(panel->openDialog());
    ASSERT_NE(form, nullptr);
    form->titleField()->setText(QStringLiteral("Rockets"));
    // The first click only opens the preview; the second, on the same button, sends the command.
    form->primaryButton()->click();
    form->primaryButton()->click();
    // Also waits for the controller to finish, because the reload follows the accepted command and
    // the list is checked next.
    for (int i = 0; i < 200 && (posted.isEmpty() || panel->controller()->busy()); ++i)
        pump(10);
    pump(20);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0]["kind"], "create");
    EXPECT_EQ(posted[0]["title"], "Rockets");
    // Two items prove the reload: the panel learns of "a-2" only from the server.
    EXPECT_EQ(panel->controller()->document()->items.size(), 2);

    // Cancel asks first; "Keep" sends nothing.
    h->find<QWidget>(QStringLiteral("assignment-card-1"))
        ->findChild<QPushButton*>(QStringLiteral("assignment-cancel"))
        ->click();
    ASSERT_NE(panel->openDialog(), nullptr);
    panel->openDialog()->findChild<QPushButton*>(QStringLiteral("assignment-keep"))->click();
    // Time for a command sent by mistake to arrive before the count is compared.
    pump(20);
    EXPECT_EQ(posted.size(), 1);
    // The card is looked up again and the question opened a second time, as "Keep" closed the
    // first.
    h->find<QWidget>(QStringLiteral("assignment-card-1"))
        ->findChild<QPushButton*>(QStringLiteral("assignment-cancel"))
        ->click();
    pump(5);
    ASSERT_NE(panel->openDialog(), nullptr);
    panel->openDialog()
        ->findChild<QPushButton*>(QStringLiteral("assignment-cancel-confirm"))
        ->click();
    // The wait ends when the server has the command; nothing about the controller is checked
    // afterwards, so its finish does not matter.
    for (int i = 0; i < 200 && posted.size() < 2; ++i)
        pump(10);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1]["kind"], "cancel");
    EXPECT_EQ(posted[1]["assignmentId"], "a-1");
    // Cancelling is a request of its own and must not reuse the id under which the assignment was
    // created.
    EXPECT_NE(posted[1]["requestId"], posted[0]["requestId"]);
}

TEST_F(LearningAssignmentsPanelTest, TheCentreScreenNamesTheLearnerAndReadsTheStaffPath) {
    server.on(QStringLiteral("GET"), kStaffRoute,
              FakeResponse::json(200, panelList(Json::array({panelItem("a-1", "assigned")}))));
    CentreAssignmentsHooks hooks;
    // The hooks carry the families base, yet the read is expected on the arcade staff route: the
    // screen has to switch the base itself.
    hooks.repository = options(QStringLiteral("/families"));
    hooks.preferences = prefs.get();
    hooks.scope = [this] { return test::answerText(scope); };
    test::WidgetHarness h(new CentreLearningAssignmentsScreen(
        QStringLiteral("kiran-naidoo"), QStringLiteral("Kiran"), QString(), std::move(hooks)));
    auto* screen = static_cast<CentreLearningAssignmentsScreen*>(h.widget());
    // Waits for the document under the same limit as the panel tests. If none comes, the missing
    // card fails the test.
    for (int i = 0; i < 200 && !screen->panel()->controller()->document(); ++i)
        pump(10);
    pump(10);
    EXPECT_EQ(screen->title(), QStringLiteral("Kiran · Assigned practice"));
    EXPECT_TRUE(h.visibleText().contains(QStringLiteral("Assigned Arcade practice")));
    EXPECT_NE(h.find<QWidget>(QStringLiteral("assignment-card-0")), nullptr);
    // Opening the screen reads the list once; a second read would mean that screen and panel both
    // start one.
    EXPECT_EQ(server.count(QStringLiteral("GET"), kStaffRoute), 1);
}

} // namespace
} // namespace tessaly::family
