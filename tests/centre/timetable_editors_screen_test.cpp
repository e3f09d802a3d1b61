// The roster's "Spaces" and "Set Time": the timetable pop-up, the class session and teaching
// space editors and the roster time sheet with its special session dialog, over the dashboard's
// real timetable controller and the fake gateway.
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/affiliated/institution_dashboard/institution_roster_tab.h"
#include "app/screens/affiliated/institution_dashboard/institution_timetable_popup_sheet.h"
#include "app/screens/affiliated/institution_dashboard/timetable_editor_sheets.h"
#include "app/screens/affiliated/institution_dashboard/timetable_sheets.h"
#include "tests/centre/centre_fixture.h"
#include "tests/components/components_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::institution;
using affiliated::TimetableProfile;
using contract::ClassSession;
using contract::TeachingSpace;
using tessaly::test::waitUntil;

namespace {

// Records the timings applied; the signed-in staff member is "staff-9".
class EditorsRosterLogic : public DashboardRosterLogic {
public:
    // Notes each timing handed to the roster as its start time, with " reload" added when a reload
    // is asked for, so a saved 07:45 becomes "07:45 reload". A null profile leaves no entry.
    QCoro::Task<void> applyRosterTimingFromProfile(InstitutionDashboardController&,
                                                   std::optional<TimetableProfile> profile,
                                                   bool reload) override {
        if (profile)
            applied << profile->startTime + (reload ? QStringLiteral(" reload") : QString());
        co_return;
    }
    // The two loads finish at once without touching the gateway, so what the tests see there comes
    // from the timetable side.
    QCoro::Task<void> loadStudents(InstitutionDashboardController&) override { co_return; }
    QCoro::Task<void> loadRoster(InstitutionDashboardController&, bool) override { co_return; }
    QCoro::Task<bool> saveSlotAssignments(InstitutionDashboardController&, int, bool,
                                          bool) override {
        co_return true;
    }
    // Differs on purpose from the "someone-else" seeded on the blue space, which lets a test tell
    // a therapist taken from the sign-in from one carried over.
    QString currentUserSlug() const override { return QStringLiteral("staff-9"); }
    // Grows for the whole test and is compared as a full list, so a timing applied twice fails the
    // comparison.
    QStringList applied;
};

// Each test calls open() once to get a loaded dashboard, then reaches the sheets either through
// the roster chips or straight through sheets(). Saves are checked at the gateway, in the snack
// bar and in the roster logic's list.
class TimetableEditorsScreen : public test::CentreTest {
protected:
    // The seeds have to be in place before open(), which waits until two spaces have loaded. Blue
    // comes first and has a colour and a therapist; green has neither.
    void SetUp() override {
        test::CentreTest::SetUp();
        out.gateway.teachingSpaces() =
            Json::array({Json{{"slug", "blue"},
                              {"name", "Blue room"},
                              {"capacity", 8},
                              {"colour", "#4A90E2"},
                              {"therapist_slug", "someone-else"}},
                         Json{{"slug", "green"}, {"name", "Green room"}, {"capacity", 6}}});
        // One session to start with, so a single successful create brings the pop-up to two
        // session tiles.
        out.gateway.classSessions() = Json::array({Json{{"slug", "juniors"},
                                                        {"name", "Juniors"},
                                                        {"code", "J1"},
                                                        {"teachingSpaceSlug", "blue"}}});
    }

    // Wires the services, shows the dashboard in the harness and returns once the timetable has
    // loaded. The returned pointer is for use while the harness member is held.
    InstitutionDashboard* open(const QString& language = QStringLiteral("en")) {
        auto centre = std::make_shared<CentreDashboardServices>();
        centre->makeFacade = [this] {
            // make() leaves its new facade at the back of the fixture's list. Ownership is moved
            // out to the dashboard and the emptied entry is then popped, so no null pointer stays
            // behind in the list.
            test::CentreTest::make();
            std::unique_ptr<InstitutionDashboardFacade> f = std::move(facades.back());
            facades.pop_back();
            return f;
        };
        TimetableControllerRegistry::Deps t;
        // Gives the same text as the repository's scope resolver below, so the registry and the
        // repository agree on whose timetable this is. Change the two together.
        t.identity = []() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral(R"(["u1","t1","c1"])");
        };
        // Each call builds a fresh client and repository, but over the same fake gateway and the
        // same preferences.
        t.makeRepository = [this] {
            api::NodeApiClient::Options o;
            o.config = out.gateway.config();
            o.links = links();
            TimetableRepository::Deps r;
            r.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
            r.scopeResolver = []() -> QCoro::Task<std::optional<QString>> {
                co_return QStringLiteral(R"(["u1","t1","c1"])");
            };
            r.preferences = [p = prefs]() -> Preferences& { return *p; };
            return std::make_unique<TimetableRepository>(std::move(r));
        };
        // Reads nowMs at each call instead of copying it, so a change to the fixture's clock is
        // seen at once.
        t.clockMs = [this] { return nowMs; };
        centre->timetables = std::make_shared<TimetableControllerRegistry>(std::move(t));

        auto s = std::make_shared<InstitutionDashboardScreenServices>();
        s->centre = centre;
        // Hands out the fixture's own instance, which is how a test can read what was applied.
        s->makeRosterLogic = [this](InstitutionDashboardController&) { return logic; };
        s->learnerComponents =
            std::make_shared<widgets::LearnerComponentServices>(components.services());
        // A fixed moment, so nothing drawn from the current time depends on when the tests run.
        s->now = [] { return QDateTime(QDate(2026, 1, 5), QTime(8, 15), Qt::LocalTime); };
        // The callback is dropped and a bare object stands for the timer, so no periodic work runs
        // during a test.
        s->timers = [](std::chrono::milliseconds, std::function<void()>) {
            return std::make_unique<QObject>();
        };
        InstitutionDashboardController::Args args;
        args.franchiseId = test::kCentre;
        args.franchiseName = QStringLiteral("Hillcrest");
        auto* dashboard = new InstitutionDashboard(s, args, language);
        harness = std::make_unique<test::WidgetHarness>(dashboard);
        // The state can still be null or loading at first, so all three conditions are needed.
        // This is an EXPECT because GoogleTest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(waitUntil([dashboard] {
            const InstitutionTimetableState* t = dashboard->controller().timetableState();
            return t && !t->loading && t->teachingSpaces.size() == 2;
        }));
        return dashboard;
    }

    // The open (not finished) layer of a type over the dashboard.
    template <class T> T* shown() const {
        // A closed layer can still be among the dashboard's children, so finished and hidden ones
        // are skipped. Without that, opening a second editor of the same type could yield the
        // first one again. Null when none is open.
        for (T* layer : harness->widget()->findChildren<T*>())
            if (!layer->isFinished() && layer->isVisible())
                return layer;
        return nullptr;
    }
    // Runs the event loop until the layer appears. On a timeout it returns null, so callers assert
    // on the result before using it.
    template <class T> T* waitShown() const {
        T* found = nullptr;
        waitUntil([&] { return (found = shown<T>()) != nullptr; });
        return found;
    }
    // Clearing first makes QLineEdit signal a change even when the new text equals the old, since
    // setText with identical text emits nothing.
    static void type(EditorField* field, const QString& text) {
        field->edit()->clear();
        field->edit()->setText(text);
    }
    TimetableSheets& sheets(InstitutionDashboard& d) { return *d.rosterTab()->timetableSheets(); }
    // Returns the bodies sent to whichever route is given, updates as well as creates, oldest
    // first and as JSON text. The local list hides the fixture's gateway holder of the same name,
    // hence the this->.
    QStringList createdBodies(const QString& route) const {
        QStringList out;
        for (const auto& call : this->out.gateway.callsTo(route))
            out << QString::fromStdString(call.body.dump());
        return out;
    }

    test::Components components;
    std::shared_ptr<EditorsRosterLogic> logic = std::make_shared<EditorsRosterLogic>();
    // Declared last so that it is destroyed first: members go in reverse order, and the widgets
    // must not outlive the logic and components they were given.
    std::unique_ptr<test::WidgetHarness> harness;
};

} // namespace

// Follows one session from the pop-up through a refused form, a create and an edit. Each stage
// builds on the one before: the edit needs the tile that the create added.
TEST_F(TimetableEditorsScreen, SpacesOpensThePopUpWhoseSessionActionsOpenTheEditor) {
    InstitutionDashboard* d = open();
    // The roster draws the loaded timetable on a later turn; its chips answer from then.
    ASSERT_TRUE(waitUntil([this] { return harness->click(QStringLiteral("roster-chip-spaces")); }));
    auto* popup = waitShown<InstitutionTimetablePopupSheet>();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(waitUntil([&] { return popup->spaceTiles().size() == 2; }));

    // "+ Session": nothing preset but the active space; the form refuses until it is right.
    popup->buttons()[1]->click();
    auto* editor = waitShown<ClassSessionEditorSheet>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "Create Session");
    EXPECT_EQ(editor->nameField()->text(), "Tessaly");
    EXPECT_EQ(editor->durationField()->text(), "45");
    EXPECT_EQ(editor->languageBox()->count(), 13);
    EXPECT_EQ(editor->levelBox()->count(), 17);
    EXPECT_EQ(editor->levelBox()->currentText(), "grade 2");
    EXPECT_EQ(editor->swatches()->ringed(), "#5FBF3F");
    // A to U is 21 characters, one over the limit.
    type(editor->codeField(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"));
    type(editor->durationField(), QStringLiteral("0"));
    // The same digits as the default colour but without the leading #, which is enough for the
    // field to be refused and the ring to go.
    type(editor->colourField(), QStringLiteral("5fbf3f"));
    // One press has to report all three fields, not stop at the first bad one.
    editor->saveButton()->click();
    EXPECT_EQ(editor->codeField()->error(), "Max 20 characters");
    EXPECT_EQ(editor->durationField()->error(), "Enter a valid duration");
    EXPECT_EQ(editor->colourField()->error(), "Enter a hex colour");
    EXPECT_EQ(editor->swatches()->ringed(), "");
    EXPECT_TRUE(createdBodies(test::FakeGateway::kCreateSession).isEmpty());

    // The padding must be gone from the request: the check below looks for "Seniors" and "S2" with
    // their quotes, which a stray space would break.
    type(editor->nameField(), QStringLiteral("  Seniors "));
    type(editor->codeField(), QStringLiteral(" S2 "));
    type(editor->durationField(), QStringLiteral("480"));
    // Picking a swatch writes the field as well as moving the ring, which also replaces the
    // refused text typed above.
    editor->swatches()->chips()[3]->click();
    EXPECT_EQ(editor->colourField()->text(), "#FF9800");
    EXPECT_EQ(editor->swatches()->ringed(), "#FF9800");
    EXPECT_EQ(editor->spaceBox()->currentText(), "Blue room") << "the active space";
    editor->saveButton()->click();
    // Juniors plus the new session. Waiting for the tile ensures the save has gone round before
    // the request is read.
    ASSERT_TRUE(waitUntil([&] { return popup->sessionTiles().size() == 2; }));
    ASSERT_EQ(createdBodies(test::FakeGateway::kCreateSession).size(), 1);
    const QString body = createdBodies(test::FakeGateway::kCreateSession).first();
    for (const char* part : {"\"Seniors\"", "\"S2\"", "480", "#FF9800", "blue"})
        EXPECT_TRUE(body.contains(QString::fromLatin1(part)))
            << part << " in " << body.toStdString();
    EXPECT_FALSE(shown<ClassSessionEditorSheet>()) << "the editor closed before the save";
    EXPECT_TRUE(shown<InstitutionTimetablePopupSheet>()) << "the pop-up stays open beneath";
    EXPECT_EQ(d->lastSnackBar(), "") << "no message on success";

    // The pop-up's edit of a session opens it with its own values and saves with its slug.
    ASSERT_EQ(popup->sessionTiles()[1]->title(), "Seniors");
    // The new session stands after Juniors, at index 1, and the second chip on its tile is the
    // edit action.
    popup->sessionTiles()[1]->chips()[1]->click();
    editor = waitShown<ClassSessionEditorSheet>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "Edit Session");
    EXPECT_EQ(editor->codeField()->text(), "S2");
    type(editor->durationField(), QStringLiteral("50"));
    editor->saveButton()->click();
    // An edit leaves the tile count at two, so the wait is on the request itself.
    ASSERT_TRUE(waitUntil(
        [&] { return out.gateway.callsTo(test::FakeGateway::kPatchSession).size() == 1; }));
    EXPECT_TRUE(createdBodies(test::FakeGateway::kPatchSession).first().contains("50"));
}

// Runs the same sheet three times, saved, refused and dismissed, to show that the awaited
// operation ends in each case while the callbacks run only for the save.
TEST_F(TimetableEditorsScreen, AFailedSaveSaysSoAndTheCallbacksRunInTheirOrder) {
    InstitutionDashboard* d = open();
    QStringList heard;
    SessionSheetOptions o;
    // Padded on purpose: the slug still has to match the blue space.
    o.initialTeachingSpaceSlug = QStringLiteral(" blue ");
    o.initialName = QStringLiteral("Session 07:30");
    o.initialCode = QStringLiteral("0730");
    o.onSaved = [&heard](ClassSession s) -> QCoro::Task<void> {
        heard << "saved " + s.name;
        co_return;
    };
    o.onCreated = [&heard](ClassSession s) -> QCoro::Task<void> {
        heard << "created " + s.name;
        co_return;
    };
    bool ended = false;
    // Kept as a named local because the coroutine reads its captures through this closure, which
    // must therefore live until the run has ended. The flag is set after the await, so it marks
    // the end of the whole operation and not just the closing of the sheet.
    auto run = [&](SessionSheetOptions options) -> QCoro::Task<void> {
        auto open = sheets(*d).openSessionSheet(std::move(options));
        co_await std::move(open);
        ended = true;
    };
    QCoro::Task<void> first = run(o);
    auto* editor = waitShown<ClassSessionEditorSheet>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->spaceBox()->currentText(), "Blue room");
    EXPECT_EQ(editor->codeField()->text(), "0730");
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    // Both callbacks have finished by the time the operation ends, the saved one first.
    EXPECT_EQ(heard, (QStringList{"saved Session 07:30", "created Session 07:30"}));

    // A refused create: the message, no callback, nothing kept.
    out.gateway.failTimetableWrite(test::FakeGateway::kCreateSession, 500);
    // Both are left over from the first run; a stale true in the flag would let the next wait pass
    // at once.
    heard.clear();
    ended = false;
    QCoro::Task<void> second = run(o);
    editor = waitShown<ClassSessionEditorSheet>();
    ASSERT_TRUE(editor);
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(d->lastSnackBar().startsWith("Failed to save session: "))
        << d->lastSnackBar().toStdString();

    // Dismissed: nothing saved, the operation ends all the same.
    ended = false;
    // Counted after the refused create, so the comparison holds however many requests the earlier
    // runs made.
    const int creates = out.gateway.callsTo(test::FakeGateway::kCreateSession).size();
    QCoro::Task<void> third = run(o);
    editor = waitShown<ClassSessionEditorSheet>();
    ASSERT_TRUE(editor);
    editor->finish(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(out.gateway.callsTo(test::FakeGateway::kCreateSession).size(), creates);
}

// Covers an edit that passes after a refused form, then a create that starts from the defaults and
// is turned down by the gateway.
TEST_F(TimetableEditorsScreen, AnEditedSpaceTakesTheSignedInTherapistAndBecomesActive) {
    InstitutionDashboard* d = open();
    // Green is made active first, so that blue being active at the end can only come from the
    // save.
    d->controller().timetableController()->selectTeachingSpace(QStringLiteral("green"));
    const InstitutionTimetableState& state = d->controller().timetableController()->state();
    TeachingSpaceSheetOptions o;
    o.initialSpace = state.dedupedTeachingSpaces()[0];
    // Guards the index above: the rest of the test relies on the first space being blue, with its
    // capacity of 8 and its colour.
    ASSERT_EQ(o.initialSpace->slug, "blue");
    QCoro::Task<void> edit = sheets(*d).openTeachingSpaceSheet(o);
    auto* editor = waitShown<TeachingSpaceEditorSheet>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "Edit Teaching Space");
    EXPECT_EQ(editor->capacityField()->text(), "8");
    EXPECT_EQ(editor->swatches()->ringed(), "#4A90E2");
    // Zero is out of range and a name of spaces counts as empty. Both errors must show after the
    // one press.
    type(editor->capacityField(), QStringLiteral("0"));
    type(editor->nameField(), QStringLiteral("   "));
    editor->saveButton()->click();
    EXPECT_EQ(editor->capacityField()->error(), "Enter a valid capacity");
    EXPECT_EQ(editor->nameField()->error(), "Enter a name");
    type(editor->capacityField(), QStringLiteral("250"));
    type(editor->nameField(), QStringLiteral(" Blue room 2 "));
    editor->saveButton()->click();
    ASSERT_TRUE(
        waitUntil([&] { return out.gateway.callsTo(test::FakeGateway::kPatchSpace).size() == 1; }));
    const QString body = createdBodies(test::FakeGateway::kPatchSpace).first();
    // The space was seeded with "someone-else", so this slug comes from the signed-in user.
    EXPECT_TRUE(body.contains("staff-9")) << body.toStdString();
    EXPECT_TRUE(body.contains("\"Blue room 2\"")) << body.toStdString();
    EXPECT_TRUE(body.contains("250")) << body.toStdString();
    // The request is recorded before its answer has been handled, so the change of active space is
    // waited for.
    EXPECT_TRUE(waitUntil([&] {
        return d->controller().timetableController()->state().activeTeachingSpaceSlug ==
               QStringLiteral("blue");
    })) << "the saved space is the active one, though green was";

    // A new space with nothing preset: the last resorts (no roster profile names a space).
    QCoro::Task<void> create = sheets(*d).openTeachingSpaceSheet({});
    editor = waitShown<TeachingSpaceEditorSheet>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "Create Teaching Space");
    EXPECT_EQ(editor->nameField()->text(), "Tessaly");
    EXPECT_EQ(editor->capacityField()->text(), "10");
    EXPECT_EQ(editor->colourField()->text(), "#673AB7");
    // The defaults pass the form, so the save gets as far as the gateway. A 503 here is reported
    // as a failure, unlike a roster timing, which is kept on the device.
    out.gateway.failTimetableWrite(test::FakeGateway::kCreateSpace, 503);
    editor->saveButton()->click();
    ASSERT_TRUE(
        waitUntil([&] { return d->lastSnackBar().startsWith("Failed to save teaching space: "); }));
}

// Works through the sheet's own copy of the timing: special sessions are added and deleted there,
// and the gateway sees nothing until the sheet is saved.
TEST_F(TimetableEditorsScreen, SetTimeEditsTheTimingAndItsSpecialSessionsUntilSaved) {
    InstitutionDashboard* d = open();
    // The roster draws the loaded timetable on a later turn; its chips answer from then.
    ASSERT_TRUE(waitUntil([this] { return harness->click(QStringLiteral("roster-chip-time")); }));
    auto* sheet = waitShown<RosterTimeSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->startField()->text(), "08:00");
    EXPECT_EQ(sheet->durationField()->text(), "45");
    EXPECT_EQ(sheet->colour(), "#5FBF3F");
    EXPECT_EQ(sheet->rowTexts(), QStringList{"No special sessions added yet."});
    const QString owner =
        QStringLiteral("This timing belongs to Blue room and controls that space's roster slots.");
    EXPECT_EQ(sheet->ownerLine(), owner);

    // "Add Special Session" with a duration that is no number still suggests from 45 minutes.
    type(sheet->durationField(), QStringLiteral("x"));
    // With "x" in the field the 45 minutes are the fallback: 08:00 plus 45 gives the suggested
    // 08:45.
    sheet->addSpecialButton()->click();
    auto* dialog = waitShown<SpecialSessionDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Add Special Session");
    EXPECT_EQ(dialog->suggestionLine(), "Suggested from adjusted roster: 08:45");
    EXPECT_EQ(dialog->startField()->text(), "08:45");
    // The hour needs two digits. The dialog stays open after the refusal, so the corrected time
    // goes into the same field.
    type(dialog->startField(), QStringLiteral("8:00"));
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->startField()->error(), "Use HH:mm");
    type(dialog->startField(), QStringLiteral("10:15"));
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->working().size() == 1; }));
    // The title and the 15 minutes were not typed: they are the dialog's defaults.
    EXPECT_EQ(sheet->rowTexts(), QStringList{"Break|10:15 • 15 mins"});

    // A second one from the adjusted roster, at 24:00: it takes the roster's start instead.
    type(sheet->durationField(), QStringLiteral("45"));
    sheet->addSpecialButton()->click();
    dialog = waitShown<SpecialSessionDialog>();
    ASSERT_TRUE(dialog);
    // The break now counts: it runs from 10:15 to 10:30, and one 45 minute session after that ends
    // at 11:15.
    EXPECT_EQ(dialog->suggestionLine(), "Suggested from adjusted roster: 11:15");
    type(dialog->titleField(), QStringLiteral(" Assembly "));
    // Accepted by the form, yet not a time of day, so the entry falls back to the controller's day
    // start.
    type(dialog->startField(), QStringLiteral("24:00"));
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->working().size() == 2; }));
    // Added second but found at index 0, so the list does not follow the order of adding. The
    // delete below relies on this to remove Assembly and keep the break.
    EXPECT_EQ(sheet->working()[0].title, "Assembly");
    EXPECT_EQ(sheet->working()[0].startTime, d->controller().state().dayStartTime);
    sheet->deleteButton(0)->click();
    EXPECT_EQ(sheet->rowTexts(), QStringList{"Break|10:15 • 15 mins"}) << "gone at once";

    type(sheet->startField(), QStringLiteral("8:00"));
    sheet->saveButton()->click();
    EXPECT_EQ(sheet->startField()->error(), "Use HH:mm");
    // Two additions, a deletion and a refused save have all happened by now, and none of them may
    // have sent a request.
    EXPECT_EQ(out.gateway.callsTo(test::FakeGateway::kPutProfile).size(), 0);
    // The spaces are trimmed: the roster and the request both receive a plain 07:45.
    type(sheet->startField(), QStringLiteral(" 07:45 "));
    sheet->swatches()->chips()[2]->click();
    sheet->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return logic->applied == QStringList{"07:45 reload"}; }));
    ASSERT_EQ(out.gateway.callsTo(test::FakeGateway::kPutProfile).size(), 1);
    const QString body = createdBodies(test::FakeGateway::kPutProfile).first();
    // The special session travels in the same request as the timing. The last part matches only
    // compact JSON, with no space after the colon.
    for (const char* part :
         {"07:45", "#4A90E2", "10:15", "Break", "\"teachingSpaceSlug\":\"blue\""})
        EXPECT_TRUE(body.contains(QString::fromLatin1(part)))
            << part << " in " << body.toStdString();
    EXPECT_EQ(d->lastSnackBar(), "") << "sent at once: no notice";

    // Dismissing drops every change, special sessions included.
    ASSERT_TRUE(harness->click(QStringLiteral("roster-chip-time")));
    sheet = waitShown<RosterTimeSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->startField()->text(), "07:45");
    EXPECT_EQ(sheet->ownerLine(), owner) << "the saved timing is still the space's own";
    // Row 0 is the saved break. It is removed from the reopened sheet's copy, and dismissing then
    // leaves the request count at one.
    sheet->deleteButton(0)->click();
    sheet->finish(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !shown<RosterTimeSheet>(); }));
    EXPECT_EQ(out.gateway.callsTo(test::FakeGateway::kPutProfile).size(), 1);
}

// A refused timing is not lost: the notice says it waits on the device, and the roster is updated
// as after a normal save.
TEST_F(TimetableEditorsScreen, ATimingSavedOfflineSaysItWaitsToSync) {
    InstitutionDashboard* d = open();
    // Queued before the sheet opens, so the answer is ready when the save sends its request.
    out.gateway.queue(test::FakeGateway::kPutProfile,
                      test::FakeResponse::json(503, Json{{"error", "down"}}));
    QCoro::Task<void> time = sheets(*d).openRosterTimeSheet();
    auto* sheet = waitShown<RosterTimeSheet>();
    ASSERT_TRUE(sheet);
    type(sheet->startField(), QStringLiteral("09:00"));
    sheet->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] {
        return d->lastSnackBar() == "Timetable saved on this device. Waiting to sync online.";
    })) << d->lastSnackBar().toStdString();
    EXPECT_EQ(logic->applied, QStringList{"09:00 reload"}) << "the roster takes it all the same";
}

// The language given to open() must reach titles, field errors and the suggestion line, in the
// session editor as well as the special session dialog.
TEST_F(TimetableEditorsScreen, TheEditorsSpeakTheDashboardsLanguage) {
    InstitutionDashboard* d = open(QStringLiteral("af"));
    QCoro::Task<void> session = sheets(*d).openSessionSheet({});
    auto* editor = waitShown<ClassSessionEditorSheet>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "Skep sessie");
    // Emptied so that the save is refused and an error text can be read in Afrikaans.
    type(editor->codeField(), QString());
    editor->saveButton()->click();
    EXPECT_EQ(editor->codeField()->error(), "Voer 'n kode in");
    // The refused save left the editor open, so it is dismissed before the next dialog is asked
    // for.
    editor->finish(std::nullopt);

    // The suggested time is passed in here, so the line repeats 11:15 without any roster being
    // worked out.
    QCoro::Task<std::optional<affiliated::TimetableSpecialSession>> special =
        sheets(*d).openSpecialSessionEditor(std::nullopt, QStringLiteral("11:15"));
    auto* dialog = waitShown<SpecialSessionDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Voeg spesiale sessie by");
    EXPECT_EQ(dialog->suggestionLine(), "Voorgestel uit die aangepaste rooster: 11:15");
    dialog->cancelButton()->click();
}
