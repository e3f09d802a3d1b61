// The centre dashboard's screen over its controller, with the roster's loads and writes
// recorded: the roster tab's pills and chips, the tabs still to come and the selection.
#include "app/core/freed_memory.h"
#include "app/features/affiliated/institution_dashboard/dashboard/day_navigation.h"
#include "app/onboarding/assistant_widget.h"
#include "app/onboarding/onboarding_launcher.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/screens/affiliated/institution_dashboard/institution_roster_tab.h"
#include "app/screens/affiliated/institution_dashboard/roster_pill_parts.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/widgets/institution_student_action_pill.h"
#include "app/widgets/roster_card.h"
#include "tests/centre/centre_fixture.h"
#include "tests/components/components_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QCursor>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace tessaly;
using namespace tessaly::institution;

namespace {

// Loads finish at once and leave the controller's state alone, so the learners and slots a test
// writes by hand are not replaced by a roster load. Saves succeed and leave their slot number in
// saved.
class NoLogic : public DashboardRosterLogic {
public:
    QCoro::Task<void> applyRosterTimingFromProfile(InstitutionDashboardController&,
                                                   std::optional<affiliated::TimetableProfile>,
                                                   bool) override {
        co_return;
    }
    QCoro::Task<void> loadStudents(InstitutionDashboardController&) override { co_return; }
    QCoro::Task<void> loadRoster(InstitutionDashboardController&, bool) override { co_return; }
    QCoro::Task<bool> saveSlotAssignments(InstitutionDashboardController&, int slot, bool,
                                          bool) override {
        saved << slot;
        co_return true;
    }
    QList<int> saved;
};

class DashboardScreenTest : public test::CentreTest {
protected:
    // Builds the dashboard page over a real facade and timetable registry and puts it in a
    // harness. The returned pointer belongs to the page in the current harness: once that is reset
    // or another page is opened, it must not be used.
    InstitutionDashboard* open(const QString& centreId = test::kCentre,
                               const QString& centreName = QStringLiteral("Hillcrest"),
                               bool withPreferences = false) {
        auto centre = std::make_shared<CentreDashboardServices>();
        centre->makeFacade = [this] {
            // make() adds the facade at the back of the fixture's list; moving it out and popping
            // the empty slot hands it over whole to the dashboard.
            test::CentreTest::make();
            std::unique_ptr<InstitutionDashboardFacade> f = std::move(facades.back());
            facades.pop_back();
            return f;
        };
        TimetableControllerRegistry::Deps t;
        t.identity = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        t.makeRepository = [this] {
            api::NodeApiClient::Options o;
            o.config = out.gateway.config();
            o.links = links();
            TimetableRepository::Deps r;
            r.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
            r.scopeResolver = []() -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            };
            r.preferences = [p = prefs]() -> Preferences& { return *p; };
            return std::make_unique<TimetableRepository>(std::move(r));
        };
        t.clockMs = [this] { return nowMs; };
        centre->timetables = std::make_shared<TimetableControllerRegistry>(std::move(t));

        auto s = std::make_shared<InstitutionDashboardScreenServices>();
        s->centre = centre;
        // Hands out the fixture's own logic object, so a second open() in the same test goes on
        // with the same saved list.
        s->makeRosterLogic = [this](InstitutionDashboardController&) { return logic; };
        s->learnerComponents =
            std::make_shared<widgets::LearnerComponentServices>(components.services());
        s->now = [this] { return now; };
        // The tick is dropped and a bare object returned as the handle, so no dashboard timer made
        // here ever fires. A test that wants the beat calls clockTicked() itself.
        s->timers = [](std::chrono::milliseconds, std::function<void()>) {
            return std::make_unique<QObject>();
        };
        // Left unset unless asked for. SignedInDashboardTest asks, because the stored names and
        // the record of a skipped welcome live in prefs.
        if (withPreferences)
            s->preferences = [p = prefs]() -> Preferences& { return *p; };
        InstitutionDashboardController::Args args;
        args.franchiseId = centreId;
        args.franchiseName = centreName;
        auto* dashboard = new InstitutionDashboard(s, args);
        harness = std::make_unique<test::WidgetHarness>(dashboard);
        return dashboard;
    }

    // Adds learners to the shown roster without a load. It appends, so placing d9 in slot 9 after
    // a9, b9 and c9 makes four learners there. The page catches up later, which is why callers
    // wait for the pills.
    static void place(InstitutionDashboard& d, const QMap<int, QStringList>& placed) {
        InstitutionDashboardState& s = d.controller().mutableState();
        for (auto it = placed.cbegin(); it != placed.cend(); ++it)
            for (const QString& slug : it.value()) {
                // The name is the slug in capitals: "ana" becomes a learner called "ANA".
                s.slotAssignments[it.key()].append(roster::RosterEntry::ofLearner(
                    {{QStringLiteral("slug"), slug}, {QStringLiteral("name"), slug.toUpper()}}));
                // The index from learner to slot has to agree with slotAssignments, so both are
                // written together, under the slug exactly as given.
                s.studentSlotIndex.insert(slug, it.key());
            }
        // Told once after the last learner, so the page sees the finished placement and not a
        // half-filled one.
        d.controller().notifyChanged();
    }

    static QString chipText(InstitutionDashboard& d, const char* name) {
        auto* chip = d.rosterTab()->findChild<QPushButton*>(QString::fromLatin1(name));
        // A missing chip gives empty text instead of a crash, so the tests read an empty answer as
        // "this chip is not there".
        return chip ? chip->text() : QString();
    }

    // Slots of 45 minutes from 07:30 on the shown day.
    static void daySlots(InstitutionDashboard& d, int count) {
        // Slot i starts 45 times i minutes after 07:30: slot 1 at 08:15, slot 2 at 09:00, slot 4
        // at 10:30. No change is announced here; the place() call that follows in the tests does
        // that.
        InstitutionDashboardState& s = d.controller().mutableState();
        s.slotStarts.clear();
        const QDateTime first(s.selectedDay.date(), QTime(7, 30), Qt::LocalTime);
        for (int i = 0; i < count; ++i)
            s.slotStarts << first.addSecs(i * 45 * 60);
    }

    // The key is matched letter for letter, so a learner placed as "Ana" is not found under "ana".
    // The result is null until the pill is built, and a rebuilt card brings new pills, so look it
    // up again after a rebuild.
    static InstitutionStudentActionPill* pillOf(InstitutionDashboard& d, const QString& key) {
        return d.rosterTab()->findChild<InstitutionStudentActionPill*>(
            QStringLiteral("roster-pill-") + key);
    }

    // Gives empty text when the tile or its time label is missing, so a startsWith check on it
    // fails without touching a null widget.
    static QString slotTime(InstitutionDashboard& d, int slot) {
        QWidget* tile = d.rosterTab()->card()->slotTile(slot);
        auto* label = tile ? tile->findChild<QLabel*>(QStringLiteral("roster-slot-time")) : nullptr;
        return label ? label->text() : QString();
    }

    // Each badge becomes "glyph|label", and one without a glyph starts with the bar, as in "|CAN
    // RECEIVE HOME LESSONS". A pill without badges gives an empty list.
    static QStringList badgesOf(QWidget* pill) {
        QStringList out;
        for (auto* b : pill->findChildren<roster_pill::PillBadge*>())
            out << b->glyph() + u'|' + b->label();
        return out;
    }

    test::Components components;
    // With daySlots this is exactly the start of slot 1. The page reads it through a lambda, so a
    // test moves the clock by assigning to it.
    QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(8, 15), Qt::LocalTime); // a Monday
    std::shared_ptr<NoLogic> logic = std::make_shared<NoLogic>();
    // Declared last and so destroyed first, while the components and the logic the page was built
    // over are still there.
    std::unique_ptr<test::WidgetHarness> harness;
};

} // namespace

TEST_F(DashboardScreenTest, TheRosterTabShowsEachPlacedLearnerAndTheSelectionChips) {
    InstitutionDashboard* d = open();
    ASSERT_NE(d->rosterTab()->card(), nullptr);
    place(*d, {{1, {"ana", "ben"}}});
    // The controller's change reaches the page in a later turn of the event loop, so the test
    // waits for the two pills before it looks for one by name.
    ASSERT_TRUE(test::waitUntil([&] { return d->rosterTab()->pills().size() == 2; }));
    EXPECT_NE(d->rosterTab()->findChild<QWidget*>(QStringLiteral("roster-pill-ana")), nullptr);
    // Compared by its end, so whatever stands before the word on the chip does not matter.
    EXPECT_TRUE(chipText(*d, "roster-chip-select").endsWith(QStringLiteral("Select")));
    EXPECT_TRUE(chipText(*d, "roster-chip-clear").isEmpty());

    d->controller().toggleRosterSelectionMode();
    ASSERT_TRUE(test::waitUntil(
        [&] { return chipText(*d, "roster-chip-select").endsWith(QStringLiteral("Done")); }));
    // Selecting one learner turns "Done" into "Done (1)". The two waits cannot be mistaken for
    // each other, since "Done (1)" does not end in "Done".
    d->controller().toggleRosterStudentSelection(QStringLiteral("ana"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return chipText(*d, "roster-chip-select").endsWith(QStringLiteral("Done (1)")); }));
    EXPECT_TRUE(chipText(*d, "roster-chip-clear").endsWith(QStringLiteral("Clear")));
    // "Generate Week" opens the generator, which needs a linked teaching space first.
    d->rosterTab()->findChild<QPushButton*>(QStringLiteral("roster-chip-generate"))->click();
    EXPECT_EQ(d->lastSnackBar(), QStringLiteral("Link a teaching space first"));
}

// Built without the Catch up tab's services (the product always hands them in), the tab is an
// empty page: nothing on it tells a person a part is missing.
TEST_F(DashboardScreenTest, ATabBuiltWithoutItsServicesIsAnEmptyPage) {
    InstitutionDashboard* d = open();
    ASSERT_NE(d->header(), nullptr);
    // Clicks the header's own tab button and does not call selectTab, so the path from the button
    // to the controller and on to the stacked page is covered too.
    d->header()->tabs()[2]->click();
    EXPECT_EQ(d->controller().state().currentTab, kCatchupTab);
    EXPECT_EQ(d->tabs()->currentIndex(), kCatchupTab);
    // findChildren looks at every depth, so a label nested anywhere in the page would fail this.
    EXPECT_TRUE(d->tabPage(kCatchupTab)->findChildren<QLabel*>().isEmpty());
    d->selectTab(kRosterTab);
    EXPECT_EQ(d->tabs()->currentIndex(), kRosterTab);
}

TEST_F(DashboardScreenTest, TheBeatMarksTheCurrentSlotInPlaceAndBuildsAgainOnlyWhenItMust) {
    InstitutionDashboard* d = open();
    InstitutionRosterTab* tab = d->rosterTab();
    daySlots(*d, 8);
    place(*d, {{1, {"ana"}}, {2, {"ben"}}});
    ASSERT_TRUE(test::waitUntil([&] { return tab->pills().size() == 2; }));
    ASSERT_TRUE(slotTime(*d, 1).startsWith(QStringLiteral("◉ 08:15")))
        << slotTime(*d, 1).toStdString();
    // The number of builds so far is the yardstick: an unchanged count after a tick means the
    // marks were moved on the card that was already there.
    const int built = tab->builds();
    // A QPointer turns null when its widget is destroyed, so it still being set after the tick
    // shows that the very same pill survived.
    const QPointer<InstitutionStudentActionPill> ana = pillOf(*d, QStringLiteral("ana"));

    // 09:05: the 09:00 slot is the current one; the pills stay as they were.
    now = now.addSecs(50 * 60);
    tab->clockTicked();
    EXPECT_EQ(tab->builds(), built);
    EXPECT_TRUE(ana);
    EXPECT_TRUE(slotTime(*d, 2).startsWith(QStringLiteral("◉ 09:00")))
        << slotTime(*d, 2).toStdString();
    EXPECT_TRUE(slotTime(*d, 1).startsWith(QStringLiteral("🕒 08:15")))
        << slotTime(*d, 1).toStdString();
    EXPECT_EQ(tab->card()->inputs().currentSlotIndex, 2);
    // The tour's anchor has to move along with the current slot: slot 2 gains the property, and on
    // slot 1 it must be gone again, or the tour could find two tiles.
    EXPECT_EQ(tab->card()->slotTile(2)->property("tourAnchor").toString(),
              QStringLiteral("roster-focus-slot"));
    EXPECT_FALSE(tab->card()->slotTile(1)->property("tourAnchor").isValid());
    // The same beat again changes nothing.
    tab->clockTicked();
    EXPECT_EQ(tab->builds(), built);

    // The session view shows the 09:00 session with its "Now": leaving it builds again, a slot
    // change elsewhere does not.
    d->controller().setRosterViewMode(DashboardRosterView::session);
    ASSERT_TRUE(test::waitUntil([&] { return tab->builds() > built; }));
    int sessionBuilt = tab->builds();
    // 09:05 plus 45 minutes is 09:50, in slot 3. The shown 09:00 session stops being the current
    // one, so its "Now" has to go and one build is due.
    now = now.addSecs(45 * 60); // 09:50
    tab->clockTicked();
    EXPECT_EQ(tab->builds(), sessionBuilt + 1);
    sessionBuilt = tab->builds();
    // 10:35 lies in slot 4. Neither the slot left nor the slot entered is the shown session, so
    // the index moves from 3 to 4 without a build.
    now = now.addSecs(45 * 60); // 10:35
    tab->clockTicked();
    EXPECT_EQ(tab->builds(), sessionBuilt);
    EXPECT_EQ(tab->card()->inputs().currentSlotIndex, 4);

    // The next morning the shown day is no longer today: the card is built again without it.
    now = QDateTime(QDate(2026, 1, 6), QTime(8, 0), Qt::LocalTime);
    tab->clockTicked();
    EXPECT_EQ(tab->builds(), sessionBuilt + 1);
    EXPECT_FALSE(tab->card()->inputs().isToday);
    // With another day shown than today there is no current slot, and -1 stands for that.
    EXPECT_EQ(tab->card()->inputs().currentSlotIndex, -1);
}

TEST_F(DashboardScreenTest, PillsCarryTheHomeLessonBadgeAndTheParentsAnswer) {
    InstitutionDashboard* d = open();
    daySlots(*d, 4);
    // Eligibility is stored as "ana" while the learner is placed as "Ana" below; the badge must
    // appear all the same, so the lookup may not depend on capitals.
    d->controller().mutableState().homeLessonEligibleSlugs = {QStringLiteral("ana")};
    schedule::AttendanceResponse attending;
    attending.studentSlug = QStringLiteral("ben");
    attending.day = QStringLiteral("2026-01-05");
    // An answer names its slot by start time and not by number: 08:15 is slot 1 under daySlots,
    // where the learners are placed. Its day and teaching space have to be those of the shown
    // roster too.
    attending.slot = QStringLiteral("08:15");
    attending.teachingSpaceSlug = d->controller().rosterTimetable().activeSpaceSlug;
    attending.requestType = schedule::kAttending;
    // cai gets an answer that is alike except for its day, the 6th, while the roster shows the
    // 5th. That is why cai's pill must stay without a badge.
    schedule::AttendanceResponse otherDay = attending;
    otherDay.studentSlug = QStringLiteral("cai");
    otherDay.day = QStringLiteral("2026-01-06");
    // Set before place(), so the answers are there when the pills are built. The lambda copies
    // both of them and does not depend on the test's locals.
    d->rosterTab()->setAttendanceResponses([=] { return QList{attending, otherDay}; });
    place(*d, {{1, {"Ana", "ben", "cai"}}});
    ASSERT_TRUE(test::waitUntil([&] { return d->rosterTab()->pills().size() == 3; }));

    EXPECT_EQ(badgesOf(pillOf(*d, QStringLiteral("Ana"))),
              QStringList{QStringLiteral("|CAN RECEIVE HOME LESSONS")});
    EXPECT_EQ(badgesOf(pillOf(*d, QStringLiteral("ben"))),
              QStringList{QStringLiteral("✓|Parent: Attending")});
    EXPECT_TRUE(badgesOf(pillOf(*d, QStringLiteral("cai"))).isEmpty());
}

TEST(RosterPillBadges, TheAnswersLabelAndToneFollowItsKindAndStatus) {
    // Each row holds a request type and status with the label in both languages, the tone and the
    // glyph. A pending answer adds no status to the label, a declined or cancelled one adds it in
    // small letters, and an approved home request has its own wording without "Parent:".
    struct Case {
        const char* type;
        const char* status;
        const char* english;
        const char* afrikaans;
        roster_pill::RequestTone tone;
        const char* glyph;
    };
    const Case cases[] = {
        {"attending", "pending", "Parent: Attending", "Ouer: Woon by",
         roster_pill::RequestTone::attending, "✓"},
        {"not_attending", "declined", "Parent: Can’t make it · declined",
         "Ouer: Kan nie kom nie · afgewys", roster_pill::RequestTone::other, "!"},
        {"do_at_home", "approved", "Home requested · Approved", "Tuis versoek · Goedgekeur",
         roster_pill::RequestTone::home, "⌂"},
        {"do_at_home", "cancelled", "Parent: Home requested · cancelled",
         "Ouer: Tuis versoek · gekanselleer", roster_pill::RequestTone::home, "⌂"},
    };
    for (const Case& c : cases) {
        schedule::AttendanceResponse r;
        // The table holds characters outside Latin-1, such as the curly apostrophe and the house
        // sign, so its text must be read as UTF-8.
        r.requestType = QString::fromUtf8(c.type);
        r.status = QString::fromUtf8(c.status);
        EXPECT_EQ(roster_pill::scheduleRequestLabel(r, false), QString::fromUtf8(c.english));
        EXPECT_EQ(roster_pill::scheduleRequestLabel(r, true), QString::fromUtf8(c.afrikaans));
        // The badge comes back without a parent widget, so the unique_ptr frees it at the end of
        // each row.
        std::unique_ptr<roster_pill::PillBadge> badge(
            roster_pill::guardianScheduleRequestBadge(r, false));
        EXPECT_EQ(badge->glyph(), QString::fromUtf8(c.glyph)) << c.type;
        EXPECT_EQ(roster_pill::requestTone(r.requestType), c.tone) << c.type;
    }
    // The type is compared loosely: outer spaces and capitals are ignored and hyphens count as
    // underscores, so " Do-At-Home " is read as do_at_home. The short form "home" gives the same
    // tone.
    EXPECT_EQ(roster_pill::requestTone(QStringLiteral(" Do-At-Home ")),
              roster_pill::RequestTone::home);
    EXPECT_EQ(roster_pill::requestTone(QStringLiteral("home")), roster_pill::RequestTone::home);
}

TEST_F(DashboardScreenTest, ADraggedPillShowsItsCompactChipAtNinetyPercent) {
    InstitutionDashboard* d = open();
    daySlots(*d, 4);
    place(*d, {{1, {"ana"}}});
    ASSERT_TRUE(test::waitUntil([&] { return d->rosterTab()->pills().size() == 1; }));
    InstitutionStudentActionPill* pill = pillOf(*d, QStringLiteral("ana"));
    // The tone is worked out from the learner's key, so the same key yields the colour the chip is
    // asked to use.
    const QColor tone = QColor::fromRgba(roster_card::toneFromKey(QStringLiteral("ana")));
    const QPixmap chip =
        roster_pill::compactDragChip(components.services(), pill, QStringLiteral("ana"),
                                     std::nullopt, QStringLiteral("ANA"), tone);
    const QImage image = chip.toImage();
    // The image is measured in device pixels. Dividing by the ratio gives the size on screen, so
    // 80 pixels at a ratio of 2 count as 40, and the sample points below are scaled up the same
    // way.
    const double ratio = chip.devicePixelRatio();
    EXPECT_EQ(qRound(image.height() / ratio), 40);
    EXPECT_LT(image.width() / ratio, pill->width());
    // A rounded chip: its corners are clear, its fill is the tone at nine tenths.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // Sampled at mid-height, 6 units in from the right end, away from the portrait at the start.
    // Nine tenths of 255 is 229.5, hence 230 with a little room for rounding.
    const QRgb fill = image.pixel(image.width() - int(6 * ratio), image.height() / 2);
    EXPECT_NEAR(qAlpha(fill), 230, 3);
    // The portrait sits at the start.
    EXPECT_GT(qAlpha(image.pixel(int(20 * ratio), image.height() / 2)), 200);
}

TEST_F(DashboardScreenTest, TheRosterBindsTheToursKeysToTheirControls) {
    InstitutionDashboard* d = open();
    daySlots(*d, 6);
    // Slots 0 and 1 stay empty and slot 3 is named first on purpose: the tour must settle on slot
    // 2, the lowest one with learners, and there on ana, who was placed before ben.
    place(*d, {{3, {"cai"}}, {2, {"ana", "ben"}}});
    ASSERT_TRUE(test::waitUntil([&] { return d->rosterTab()->pills().size() == 3; }));
    const onboarding::DashboardTourTargets& t = d->tourTargets();
    // An unbound key reads "(none)", so a missing target shows up as a readable mismatch and not
    // as a null pointer.
    const auto name = [](const onboarding::TargetKey& key) {
        return key.widget() ? key.widget()->objectName() : QStringLiteral("(none)");
    };
    EXPECT_EQ(name(t.rosterDate), QStringLiteral("roster-day-pill"));
    EXPECT_EQ(name(t.rosterSpace), QStringLiteral("roster-space-chip"));
    EXPECT_EQ(name(t.rosterSlots), QStringLiteral("roster-slot-list"));
    EXPECT_EQ(name(t.rosterCatchUp), QStringLiteral("roster-bin-catchup"));
    EXPECT_EQ(name(t.rosterHome), QStringLiteral("roster-bin-home"));
    EXPECT_EQ(name(t.rosterRemove), QStringLiteral("roster-bin-remove"));
    // The first learner of the lowest slot with learners carries the pill's keys.
    InstitutionStudentActionPill* ana = pillOf(*d, QStringLiteral("ana"));
    ASSERT_NE(t.rosterPlay.widget(), nullptr);
    ASSERT_NE(t.rosterEdit.widget(), nullptr);
    // The play and edit targets are checked by where they sit: both inside ana's pill, yet two
    // different widgets.
    EXPECT_TRUE(ana->isAncestorOf(t.rosterPlay.widget()));
    EXPECT_TRUE(ana->isAncestorOf(t.rosterEdit.widget()));
    EXPECT_NE(t.rosterPlay.widget(), t.rosterEdit.widget());
    const RosterTourKeys& keys = d->rosterTab()->tourKeys();
    EXPECT_EQ(keys.firstPill.widget(), ana);
    EXPECT_EQ(name(keys.dropBins), QStringLiteral("roster-bins"));
    // The first slot of the tour is the tile of slot 2, not the first tile of the list, in step
    // with the pill chosen above.
    EXPECT_EQ(keys.firstSlot.widget(), d->rosterTab()->card()->slotTile(2));
}

TEST_F(DashboardScreenTest, TheHeadersDayFollowsTheShownDay) {
    InstitutionDashboard* d = open();
    ASSERT_NE(d->header(), nullptr);
    EXPECT_EQ(d->header()->subtitle()->text(), QStringLiteral("Mon, 05/01/2026"));
    // Watches the header the page opened with. Had a change of day replaced it, this would be null
    // or differ from d->header() at the end.
    const QPointer<InstitutionDashboardHeader> header(d->header());
    struct Step {
        std::function<void()> go;
        QString day;
    };
    // The steps build on one another, so their order matters: the 5th plus 1 is the 6th, plus 2 is
    // the 8th; then a jump to 31 December, from which one day back is the 30th. The time 15:20 of
    // the picked date must not show in the line.
    const QList<Step> steps{
        {[&] { d->controller().days().stepRosterDay(+1); }, QStringLiteral("Tue, 06/01/2026")},
        {[&] { d->controller().days().stepRosterDay(+2); }, QStringLiteral("Thu, 08/01/2026")},
        // A picked date, as the picker and a schedule notification give it.
        {[&] {
             d->controller().days().changeRosterDay(
                 QDateTime(QDate(2026, 12, 31), QTime(15, 20), Qt::LocalTime));
         },
         QStringLiteral("Thu, 31/12/2026")},
        {[&] { d->controller().days().stepRosterDay(-1); }, QStringLiteral("Wed, 30/12/2026")},
    };
    for (const Step& step : steps) {
        step.go();
        EXPECT_TRUE(test::waitUntil([&] { return d->header()->subtitle()->text() == step.day; }))
            << step.day.toStdString() << " shows " << d->header()->subtitle()->text().toStdString();
    }
    // The day alone changes the line; the header and its badge stay.
    EXPECT_EQ(d->header(), header.data());
}

// A sign-in opens the dashboard on the centre's id and names the person; a restart opens it on
// the slug and the name the sign-in stored.
class SignedInDashboardTest : public DashboardScreenTest {
protected:
    void SetUp() override {
        DashboardScreenTest::SetUp();
        // Both values are stored before any dashboard opens, as they would be after a sign-in,
        // since the page reads them from prefs.
        test::runTask(prefs->setString(session_keys::franchiseSlug, kSlug));
        test::runTask(prefs->setString(session_keys::franchiseName, kName));
    }
    InstitutionDashboard* signIn() {
        // The route carries the centre's id together with a person's name, so the page has to get
        // the centre's own name and slug from prefs.
        return open(test::kCentre, QStringLiteral("Thandi Mokoena"), true);
    }
    // Here the route already carries the slug and the centre's name, so the two ways of opening
    // differ in both arguments.
    InstitutionDashboard* restart() { return open(kSlug, kName, true); }

    // The welcome once the page has settled, or none.
    onboarding::WelcomeDialog* welcome(int waitMs) {
        // Set by the condition below and null when the time runs out, so the result of waitUntil
        // itself is not needed. Expecting no welcome costs the full wait, which is why those calls
        // pass 1500 and the others 3000.
        onboarding::WelcomeDialog* found = nullptr;
        test::waitUntil(
            [&] {
                // A dialog that is hidden or already finished may still exist as a child widget,
                // so both are checked before it counts as offered.
                for (auto* w : harness->widget()->findChildren<onboarding::WelcomeDialog*>())
                    if (w->isVisible() && !w->isFinished())
                        found = w;
                return found != nullptr;
            },
            waitMs);
        return found;
    }

    static inline const QString kSlug = QStringLiteral("hillcrest");
    static inline const QString kName = QStringLiteral("Hillcrest Learning Centre");
};

TEST_F(SignedInDashboardTest, TheWelcomeSkippedAfterASignInIsNotOfferedAfterARestart) {
    signIn();
    onboarding::WelcomeDialog* offered = welcome(3000);
    ASSERT_NE(offered, nullptr);
    auto* skip = offered->findChild<QPushButton*>(QStringLiteral("onboarding-skip"));
    ASSERT_NE(skip, nullptr);
    skip->click();
    // The sign-in opened the page on the centre's id, yet the skip must be stored under the slug,
    // which is what a restart opens on. It is waited for before the page is torn down, so the
    // restart does not begin without it.
    ASSERT_TRUE(test::waitUntil(
        [&] { return prefs->getBool(QStringLiteral("onboarding_completed_hillcrest")); }));
    harness.reset();

    restart();
    EXPECT_EQ(welcome(1500), nullptr);
}

TEST_F(SignedInDashboardTest, ASkipStoredUnderEitherKeyIsHonoured) {
    struct Case {
        const char* name;
        QString doneUnder;
        bool restarted;
        bool offered;
    };
    // The first two rows store the skip under one of the centre's two keys and open the page on
    // the other; both must count. The third guards against honouring too much: a skip for
    // riverside says nothing about this centre.
    const QList<Case> cases{
        {"skipped after a sign-in, restarted", test::kCentre, true, false},
        {"skipped after a restart, signed in", kSlug, false, false},
        {"another centre's skip", QStringLiteral("riverside"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One prefs object serves the whole loop, so what the row before stored about the welcome
        // is cleared first; otherwise its skip would hide the welcome from the next row.
        for (const QString& key : prefs->keys())
            if (key.startsWith(QLatin1String("onboarding_")))
                test::runTask(prefs->remove(key));
        // The account's profile keeps the centre's id across a restart.
        test::runTask(prefs->setString(session::ActiveTenantStore::kCentreKey, test::kCentre));
        test::runTask(onboarding::OnboardingService(*prefs).markCompleted(c.doneUnder));
        c.restarted ? restart() : signIn();
        // Compares whether a welcome appeared with whether one was due, so a missing welcome and
        // an unwanted one both fail.
        EXPECT_EQ(welcome(c.offered ? 3000 : 1500) != nullptr, c.offered);
        harness.reset();
    }
}

TEST_F(SignedInDashboardTest, ASignInAndARestartGreetTheCentreAlike) {
    for (bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "restarted" : "signed in");
        InstitutionDashboard* d = restarted ? restart() : signIn();
        // After a sign-in the page is opened with the person's name and the stored centre name has
        // to take its place, so the title is waited for and not read at once.
        EXPECT_TRUE(test::waitUntil([&] {
            return d->header()->title()->text() ==
                   QStringLiteral("Welcome, Hillcrest Learning Centre");
        })) << d->header()->title()->text().toStdString();
        harness.reset();
    }
    // Without a stored sign-in the route's name stays.
    test::runTask(prefs->remove(session_keys::franchiseName));
    InstitutionDashboard* d = signIn();
    // No change is expected here, so there is nothing to wait for; the short pump gives a wrong
    // replacement the time to show itself.
    test::pump(20);
    EXPECT_EQ(d->header()->title()->text(), QStringLiteral("Welcome, Thandi Mokoena Centre"));
}

// The resident memory of the roster after a sign-in, printed, and what giving back the heap's
// freed pages leaves of it.
TEST_F(SignedInDashboardTest, TheRosterAfterASignInPrintsItsResidentMemory) {
    // Reads the process's resident size from Linux's /proc, where it is given in kB: "VmRSS:
    // 204800 kB" loses its six-character label and becomes 200.0 MB. Where the file cannot be
    // opened, or has no such line, the answer is 0.0.
    const auto residentMb = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0.0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        return 0.0;
    };
    InstitutionDashboard* d = signIn();
    ASSERT_TRUE(test::waitUntil([&] { return d->rosterTab() && d->rosterTab()->isVisible(); }));
    test::pump(20);
    const double held = residentMb();
    returnFreedMemory();
    const double given = residentMb();
    std::printf("[memory] the roster after a sign-in: %.1f MB resident, %.1f MB with the freed "
                "heap given back\n",
                held, given);
    // Giving memory back must not raise the figure. One MB of slack allows for pages touched
    // between the two readings, and where both read 0.0 the check passes.
    EXPECT_LE(given, held + 1.0);
}

TEST(CentreHeaderGreeting, ACentreWhoseNameEndsInCentreIsNotGreetedTwice) {
    // The ending decides. "Learning Centre", "center" with a trailing space and the hyphenated
    // "Lees-sentrum" already say it, so nothing is added. "Leessentrum" written as one word,
    // "Centrepoint" at the start, and a name that is just "Center" still get "Centre".
    const QList<QPair<QString, QString>> cases{
        {"Hillcrest", "Welcome, Hillcrest Centre"},
        {"Hillcrest Learning Centre", "Welcome, Hillcrest Learning Centre"},
        {"Riverside Reading center ", "Welcome, Riverside Reading center"},
        {"Hoërskool Leessentrum", "Welcome, Hoërskool Leessentrum Centre"},
        {"Kaapse Lees-sentrum", "Welcome, Kaapse Lees-sentrum"},
        {"Centrepoint Kids", "Welcome, Centrepoint Kids Centre"},
        {"Center", "Welcome, Center Centre"},
    };
    for (const auto& [name, greeting] : cases) {
        InstitutionDashboardHeader::Inputs in;
        in.centreName = name;
        InstitutionDashboardHeader header(in);
        EXPECT_EQ(header.title()->text(), greeting) << name.toStdString();
    }
}

TEST_F(DashboardScreenTest, AReloadThatFindsTheDayAsItWasLeavesTheCardAndItsScrollAlone) {
    InstitutionDashboard* d = open();
    InstitutionRosterTab* tab = d->rosterTab();
    daySlots(*d, 10);
    QMap<int, QStringList> placed;
    // Three learners in each of ten slots make the list long enough for the scroll position of 600
    // used below.
    for (int slot = 0; slot < 10; ++slot)
        placed[slot] = {QStringLiteral("a%1").arg(slot), QStringLiteral("b%1").arg(slot),
                        QStringLiteral("c%1").arg(slot)};
    place(*d, placed);
    ASSERT_TRUE(test::waitUntil([&] { return tab->card() && tab->card()->slotTile(0); }));
    // Climbs from the slot list to the nearest scroll area around it, and does so anew at each
    // call, because a rebuilt card can bring other widgets and a kept pointer would be stale.
    auto listScroll = [&]() -> QScrollBar* {
        auto* list = tab->findChild<QWidget*>(QStringLiteral("roster-slot-list"));
        for (QWidget* w = list; w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w))
                return area->verticalScrollBar();
        return nullptr;
    };
    ASSERT_NE(listScroll(), nullptr);
    // The tab's height settles after its first layout, later on a busy machine.
    ASSERT_TRUE(test::waitUntil([&] { return listScroll() && listScroll()->maximum() > 600; }))
        << listScroll()->maximum();
    // Lets events that are already waiting run, so a late layout does not move the bar after it
    // has been set.
    test::pump(0);
    listScroll()->setValue(600);
    test::pump(0);
    const int built = tab->builds();
    // Identity is checked besides the count: the card must be the same object, not an equal one
    // put in its place.
    const QPointer<widgets::RosterCard> card = tab->card();

    // The same day again (as a periodic reload writes it): nothing is built.
    d->controller().notifyChanged();
    test::pump(20);
    EXPECT_EQ(tab->builds(), built);
    EXPECT_EQ(tab->card(), card.data());

    // A learner more: the card is built again and the list stays where it was.
    place(*d, {{9, {"d9"}}});
    ASSERT_TRUE(test::waitUntil([&] { return tab->builds() == built + 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return listScroll() && listScroll()->value() == 600; }))
        << (listScroll() ? listScroll()->value() : -1);
}

TEST_F(DashboardScreenTest, ALearnerHeldAtTheListsEdgeScrollsItToFarSlots) {
    InstitutionDashboard* d = open();
    InstitutionRosterTab* tab = d->rosterTab();
    daySlots(*d, 10);
    QMap<int, QStringList> placed;
    for (int slot = 0; slot < 10; ++slot)
        placed[slot] = {QStringLiteral("a%1").arg(slot), QStringLiteral("b%1").arg(slot)};
    place(*d, placed);
    ASSERT_TRUE(test::waitUntil([&] { return tab->card() && tab->card()->slotTile(0); }));
    // Starts at the slot list and takes the first scroll area above it, which is the one the drag
    // has to move and not the page's own.
    const auto findArea = [&]() -> QScrollArea* {
        for (QWidget* w = tab->findChild<QWidget*>(QStringLiteral("roster-slot-list")); w;
             w = w->parentWidget())
            if (auto* a = qobject_cast<QScrollArea*>(w))
                return a;
        return nullptr;
    };
    // The tab's height settles after its first layout, later on a busy machine.
    ASSERT_TRUE(test::waitUntil([&] {
        QScrollArea* a = findArea();
        return a && a->verticalScrollBar()->maximum() > 0;
    }));
    test::pump(0);
    // Held as a QPointer since the test runs the event loop many times; viewport() below is taken
    // from this same area.
    QPointer<QScrollArea> area = findArea();
    ASSERT_NE(area, nullptr);
    QWidget* view = area->viewport();
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);

    // Held in the middle: nothing moves.
    QCursor::setPos(view->mapToGlobal(QPoint(view->width() / 2, view->height() / 2)));
    tab->card()->dragHeldOverList();
    test::pump(120);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    // Held at the bottom edge: the list runs down until the learner leaves the edge.
    // The pointer is held where the edge is now: the window can still be placed while it waits.
    const auto holdAtBottom = [&] {
        // Eight pixels above the viewport's bottom lies inside the edge strip that starts the
        // scrolling.
        QCursor::setPos(view->mapToGlobal(QPoint(view->width() / 2, view->height() - 8)));
        tab->card()->dragHeldOverList();
    };
    holdAtBottom();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            holdAtBottom();
            return area->verticalScrollBar()->value() > 60;
        },
        3000));
    // Back in the middle, held there for a while: it stops.
    const auto holdInTheMiddle = [&](int ms) {
        // Puts the pointer back every 10 ms, so holding for 80 ms sets it eight times. The card is
        // not told again: a scroll already running has to notice by itself that the pointer has
        // left the edge.
        for (int waited = 0; waited < ms; waited += 10) {
            QCursor::setPos(view->mapToGlobal(QPoint(view->width() / 2, view->height() / 2)));
            test::pump(10);
        }
    };
    holdInTheMiddle(80);
    // Read after the first hold, so a last step still on its way is counted in; during the second
    // hold the value may not move at all.
    const int stopped = area->verticalScrollBar()->value();
    holdInTheMiddle(120);
    EXPECT_EQ(area->verticalScrollBar()->value(), stopped);
    // At the top edge it runs back; the end of the drag stops it.
    QCursor::setPos(view->mapToGlobal(QPoint(view->width() / 2, 4)));
    tab->card()->dragHeldOverList();
    ASSERT_TRUE(
        test::waitUntil([&] { return area->verticalScrollBar()->value() < stopped; }, 3000));
    // The pointer is still at the top edge, where scrolling would go on, so the list standing
    // still afterwards comes from this call and not from the pointer's place.
    tab->card()->stopDragScroll();
    const int ended = area->verticalScrollBar()->value();
    test::pump(120);
    EXPECT_EQ(area->verticalScrollBar()->value(), ended);
}

TEST_F(DashboardScreenTest, ChipsThatWrapOntoASecondLineAreShownWhole) {
    InstitutionDashboard* d = open();
    place(*d, {{1, {"ana", "ben"}}});
    ASSERT_TRUE(test::waitUntil([&] { return d->rosterTab()->pills().size() == 2; }));
    test::pump(50);
    // Measured anew at each call in window coordinates, since both the resize and the extra chips
    // move these widgets.
    const auto chips = [&] {
        return test::windowRect(
            d->rosterTab()->findChild<QWidget*>(QStringLiteral("roster-chips")));
    };
    const auto toggle = [&] {
        return test::windowRect(
            d->rosterTab()->findChild<QWidget*>(QStringLiteral("roster-view-toggle")));
    };
    // Three parents up from the toggle is the scroll area that holds the row: its content widget
    // and viewport come in between. With another nesting the cast gives null and the assertion
    // below stops the test.
    auto* row =
        qobject_cast<QScrollArea*>(d->rosterTab()
                                       ->findChild<QWidget*>(QStringLiteral("roster-view-toggle"))
                                       ->parentWidget()
                                       ->parentWidget()
                                       ->parentWidget());
    ASSERT_NE(row, nullptr);
    const auto rowFitsItsChips = [&] {
        return row->height() == std::max(chips().height(), toggle().height()) + 4;
    };
    // A loaded machine may still be laying the row out after the pump.
    test::waitUntil([&] { return chips().top() < toggle().bottom() && rowFitsItsChips(); });
    // Wide: one line, and the row no taller than its chips.
    EXPECT_LT(chips().top(), toggle().bottom());
    EXPECT_EQ(row->height(), std::max(chips().height(), toggle().height()) + 4);

    // The narrower window and the selection work together: "Done (1)" and the extra "Clear" chip
    // make the row too wide for the toggle and the chips to share a line.
    harness->resize(QSize(900, 720));
    d->controller().toggleRosterSelectionMode();
    d->controller().toggleRosterStudentSelection(QStringLiteral("ana"));
    ASSERT_TRUE(test::waitUntil([&] { return !chipText(*d, "roster-chip-clear").isEmpty(); }));
    test::pump(50);
    static constexpr const char* kWrappedChips[] = {"roster-space-chip",   "roster-day-chip",
                                                    "roster-session-chip", "roster-chip-time",
                                                    "roster-chip-select",  "roster-chip-clear"};
    // Waits until the six chips are whole and below the toggle. Its result is dropped as well,
    // since the checks after it name the chip that is cut off.
    test::waitUntil([&] {
        for (const char* name : kWrappedChips) {
            auto* w = d->rosterTab()->findChild<QWidget*>(QString::fromLatin1(name));
            if (!w || !test::shownWhole(w))
                return false;
        }
        return chips().top() > toggle().bottom();
    });
    for (const char* name : kWrappedChips) {
        auto* w = d->rosterTab()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(test::shownWhole(w)) << name;
    }
    // Too wide to sit beside the view toggle: the chips take a line of their own.
    EXPECT_GT(chips().top(), toggle().bottom());
}

TEST_F(DashboardScreenTest, ThePageStaysWhereItWasScrolledWhenTheCardIsBuiltAgain) {
    InstitutionDashboard* d = open();
    daySlots(*d, 6);
    QMap<int, QStringList> placed;
    for (int slot = 0; slot < 6; ++slot)
        placed[slot] = {QStringLiteral("a%1").arg(slot), QStringLiteral("b%1").arg(slot)};
    place(*d, placed);
    // Two learners in each of six slots make twelve pills.
    ASSERT_TRUE(test::waitUntil([&] { return d->rosterTab()->pills().size() == 12; }));
    test::pump(50);
    // This is the page's scroll area, found above the roster tab, and not the slot list's own one
    // inside it. The loop stops at the nearest.
    QScrollArea* page = nullptr;
    for (QWidget* up = d->rosterTab()->parentWidget(); up && !page; up = up->parentWidget())
        page = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(page, nullptr);
    // The page must be able to scroll past 120, because a scroll bar cuts a value down to its
    // maximum and the check at the end would then mean nothing.
    ASSERT_GT(page->verticalScrollBar()->maximum(), 120);
    page->verticalScrollBar()->setValue(120);
    const int builds = d->rosterTab()->builds();

    // Selection mode changes the pills and so forces a build. If the page became shorter while the
    // card is replaced, the bar would be pushed below 120 and would not return by itself.
    d->controller().toggleRosterSelectionMode();
    ASSERT_TRUE(test::waitUntil([&] { return d->rosterTab()->builds() > builds; }));
    test::pump(50);
    EXPECT_EQ(page->verticalScrollBar()->value(), 120);
}

TEST(RosterSessionView, TheSessionTagReadsWholeOnOneLine) {
    // The card is driven by its inputs alone here, with no dashboard or controller behind it.
    widgets::RosterCardInputs in;
    const QDateTime first(QDate(2026, 1, 5), QTime(8, 0), Qt::LocalTime);
    in.slotTimes = {first, first.addSecs(45 * 60)};
    // 45 minutes matches the distance between the two start times above, so the slots follow each
    // other without a gap.
    in.slotMinutes = [](int) { return qint64(45); };
    in.viewMode = widgets::RosterViewMode::session;
    in.studentsBySlot[0] = {roster::RosterEntry::placeholder(QStringLiteral("ana"))};
    // Any widget will do as a pill for the card; a plain label keeps the learner components out of
    // this test.
    in.buildStudentPill = [](const roster::RosterEntry& learner, int) {
        return new QLabel(learner.key());
    };
    contract::ClassSession session;
    session.slug = QStringLiteral("phonics");
    session.name = QStringLiteral("Phonics");
    // Slot 0 has a session and slot 1 has none, so the card shows a single session tag for the
    // lookup below to find.
    in.sessionForSlot = [session](int slot) {
        return slot == 0 ? std::optional(session) : std::nullopt;
    };
    auto* card = new widgets::RosterCard(std::move(in));
    test::WidgetHarness harness(card, QSize(900, 720));
    test::pump(50);
    auto* tag = card->findChild<QLabel*>(QStringLiteral("roster-session-tag"));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->text(), QStringLiteral("Phonics • 011 • English • Grade 2"));
    // At least as wide and as tall as its size hint means no text is cut off; less than two line
    // spacings in height means it did not wrap.
    EXPECT_GE(tag->width(), tag->sizeHint().width());
    EXPECT_GE(tag->height(), tag->sizeHint().height());
    EXPECT_LT(tag->height(), tag->fontMetrics().lineSpacing() * 2);
}

TEST(RosterDayView, ANarrowCardShowsTheWholeSessionTagOfASlot) {
    widgets::RosterCardInputs in;
    const QDateTime first(QDate(2026, 1, 5), QTime(8, 0), Qt::LocalTime);
    in.slotTimes = {first, first.addSecs(45 * 60)};
    in.slotMinutes = [](int) { return qint64(45); };
    contract::ClassSession session;
    session.slug = QStringLiteral("phonics");
    session.name = QStringLiteral("Phonics");
    in.sessionForSlot = [session](int slot) {
        return slot == 0 ? std::optional(session) : std::nullopt;
    };
    auto* card = new widgets::RosterCard(std::move(in));
    // 520 is narrow enough to put the session tag under pressure; the view mode is left at its
    // default.
    test::WidgetHarness harness(card, QSize(520, 720));
    test::pump(50);
    auto* tag = card->findChild<QLabel*>(QStringLiteral("roster-session-tag"));
    ASSERT_NE(tag, nullptr);
    ASSERT_TRUE(tag->wordWrap());
    // Once the tag wraps, its size hint no longer tells what it needs. heightForWidth gives the
    // height of the wrapped text at the width the tag really got.
    EXPECT_GE(tag->height(), tag->heightForWidth(tag->width()));
}

TEST(RosterCardCopy, TheCardSaysItsOwnWordsThroughTheCopyItIsGiven) {
    widgets::RosterCardInputs in;
    const QDateTime first(QDate(2026, 1, 5), QTime(8, 0), Qt::LocalTime);
    in.slotTimes = {first};
    in.slotMinutes = [](int) { return qint64(45); };
    // The copy table knows "Monday" but not this whole label, so the card has to look up the day's
    // name apart from the week for "Maandag" to appear.
    in.dayLabel = QStringLiteral("Monday • Week 2");
    in.isToday = true;
    in.copy = [](const QString& english) {
        static const QHash<QString, QString> af{
            {QStringLiteral("Monday"), QStringLiteral("Maandag")},
            {QStringLiteral("Today"), QStringLiteral("Vandag")},
            {QStringLiteral("Day"), QStringLiteral("Dag")},
            {QStringLiteral("Session"), QStringLiteral("Sessie")},
            {QStringLiteral("Remove"), QStringLiteral("Verwyder")}};
        // Text that is not in the table comes back in English, so a missing translation leaves
        // readable words and not a blank.
        return af.value(english, english);
    };
    auto* card = new widgets::RosterCard(std::move(in));
    test::WidgetHarness harness(card, QSize(1000, 720));
    test::pump(20);
    const QString shown = harness.visibleText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Maandag"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Vandag")));
    // The search respects capitals, so "Dag" is not found inside "Maandag" or "Vandag"; the view's
    // own word must really be there.
    EXPECT_TRUE(shown.contains(QStringLiteral("Dag")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Sessie")));
    // The bins keep their English names for the dashboard to find them by.
    ASSERT_NE(card->bin(QStringLiteral("Remove")), nullptr);
    EXPECT_EQ(card->bin(QStringLiteral("Remove"))->label(), QStringLiteral("Verwyder"));
}

TEST(RosterDayView, APillThatGrowsAfterItWasPlacedIsShownWhole) {
    widgets::RosterCardInputs in;
    const QDateTime first(QDate(2026, 1, 5), QTime(8, 0), Qt::LocalTime);
    in.slotTimes = {first, first.addSecs(45 * 60)};
    in.slotMinutes = [](int) { return qint64(45); };
    in.studentsBySlot[0] = {roster::RosterEntry::placeholder(QStringLiteral("ana"))};
    // Declared before the harness and so destroyed after it: the build callback refers to this
    // variable and must not outlive it. As a QPointer it is null until the card asks for the pill.
    QPointer<QLabel> pill;
    in.buildStudentPill = [&pill](const roster::RosterEntry&, int) {
        pill = new QLabel(QStringLiteral("ANA"));
        return pill.data();
    };
    auto* card = new widgets::RosterCard(std::move(in));
    test::WidgetHarness harness(card, QSize(1000, 720));
    ASSERT_TRUE(test::waitUntil([&] { return !pill.isNull() && pill->isVisible(); }));
    test::pump(50);
    // Its parts arrive: four lines taller.
    pill->setText(QStringLiteral("ANA\nline\nline\nline\nline"));
    test::pump(50);
    // Tall enough for its text is not sufficient: a parent that kept its old height could still
    // cut the pill off, which the next check covers.
    EXPECT_GE(pill->height(), pill->sizeHint().height());
    EXPECT_TRUE(test::shownWhole(pill));
}

// A header made again on a page on screen (the centre's name arriving after a sign-in) is shown
// and laid out for the page's width in the turn that makes it: what is drawn next is where the
// header, its tabs and the roster under it stay.
TEST_F(DashboardScreenTest, AHeaderMadeAgainIsLaidOutWhereItStaysInTheTurnItShows) {
    // A picture of the layout at one moment, all of it in window coordinates, so that two moments
    // can be compared field by field.
    struct Seen {
        bool shown = false;
        bool beside = false;
        QRect header;
        QList<QRect> tabs;
        int rosterTop = 0;
    };
    const auto look = [](InstitutionDashboard& d) {
        Seen s;
        InstitutionDashboardHeader* header = d.header();
        s.shown = header->isVisible();
        s.beside = header->besideBadge();
        s.header = test::windowRect(header);
        for (QWidget* tab : header->tabs())
            s.tabs << test::windowRect(tab);
        s.rosterTop = test::windowRect(d.rosterTab()).top();
        return s;
    };
    // Until the roster no longer holds the height it had before the first loads rebuilt it, and
    // two looks a few turns apart agree: a loaded machine may take longer than one short pump to
    // lay out a resize or the page's first loads.
    const auto settle = [&look](InstitutionDashboard& d) {
        // Makes at most 100 rounds of about 30 ms. A round in which the roster holds its old
        // height compares nothing, as two equal looks would then prove only that the height is
        // held.
        for (int i = 0; i < 100; ++i) {
            if (d.rosterTab()->holdsHeight()) {
                test::pump(30);
                continue;
            }
            const Seen a = look(d);
            test::pump(30);
            const Seen b = look(d);
            if (!d.rosterTab()->holdsHeight() && a.shown == b.shown && a.beside == b.beside &&
                a.header == b.header && a.tabs == b.tabs && a.rosterTop == b.rosterTop)
                return;
        }
        // Marks the test as failed but lets it go on, so the comparisons that follow still print
        // their values.
        ADD_FAILURE() << "the page did not come to rest";
    };
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        InstitutionDashboard* d = open();
        harness->resize(size);
        settle(*d);
        // The change of name must bring a new header, so the old one is remembered here:
        // afterwards this is null or points to a different widget than d->header().
        const QPointer<InstitutionDashboardHeader> before(d->header());
        d->controller().mutableState().franchiseName = QStringLiteral("Riverside Reading");
        d->controller().notifyChanged();
        // Posted after the dashboard's own sync, so it runs in the same turn, before anything
        // the sync leaves for a later one.
        std::optional<Seen> first;
        QTimer::singleShot(0, d, [&] { first = look(*d); });
        ASSERT_TRUE(test::waitUntil([&] { return first.has_value(); }));
        settle(*d);
        // Without a new header, the comparisons below would set an untouched layout against itself
        // and pass without testing anything.
        ASSERT_NE(d->header(), before.data());
        const Seen settled = look(*d);
        EXPECT_TRUE(first->shown);
        EXPECT_TRUE(settled.beside);
        EXPECT_EQ(first->beside, settled.beside);
        // The core of the test: position and size in the very first turn must equal those at rest,
        // so nothing is seen to jump.
        EXPECT_EQ(first->header, settled.header);
        EXPECT_EQ(first->header.width(), test::windowRect(d->rosterTab()).width());
        EXPECT_EQ(first->tabs, settled.tabs);
        EXPECT_EQ(first->rosterTop, settled.rosterTop);
        // The five tabs stand in one row beside the badge.
        for (const QRect& tab : settled.tabs)
            EXPECT_EQ(tab.top(), settled.tabs.front().top());
        harness.reset();
    }
}

// A short window still shows the roster: the greeting, buttons and tabs stand beside the
// badge, and the assistant's launcher floats at the top right over the header, clear of its
// words and tabs, instead of taking a column from the page.
TEST_F(DashboardScreenTest, AShortWindowShowsTheFirstRosterRowUnderALauncherThatTakesNoColumn) {
    // At 900 wide the words no longer fit beside the launcher and move under it, so the
    // first row starts lower, though still in the window.
    static constexpr struct {
        QSize size;
        // How far above the window's bottom edge the first slot has to start. For 1280x720 its top
        // must lie above 680, for 1600x900 above 860, and for 900x720 merely above 720.
        int fold;
    } kWindows[] = {{{1280, 720}, 40}, {{900, 720}, 0}, {{1600, 900}, 40}};
    for (const auto& [size, fold] : kWindows) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        InstitutionDashboard* d = open();
        harness->resize(size);
        // Slot 0 is used because its tile comes first; daySlots is not called, so the slots are
        // those the dashboard made itself.
        place(*d, {{0, {"ana"}}});
        ASSERT_TRUE(test::waitUntil([&] { return d->rosterTab()->pills().size() == 1; }));
        test::pump(50);
        InstitutionDashboardHeader* header = d->header();
        EXPECT_TRUE(header->besideBadge());
        EXPECT_LE(header->height(), 340);
        // At least the slot's first line (its time and the first pill's top) above the fold.
        EXPECT_LT(test::windowRect(d->rosterTab()->card()->slotTile(0)).top(),
                  size.height() - fold);
        // Keeping clear of the launcher never widens the header past the window.
        EXPECT_LE(test::windowRect(header).right(), size.width() - 1);
        // Empty margins mean the launcher asks for no space of its own, and the roster reaching to
        // within 60 pixels of the right edge shows that the page made use of it.
        EXPECT_EQ(d->assistant()->reservedMargins(), QMargins());
        EXPECT_GT(test::windowRect(d->rosterTab()).right(), size.width() - 60);

        const QRect launcher = test::windowRect(d->assistant()->launcher());
        EXPECT_EQ(launcher.top(), 0);
        // The right edge of a QRect is its last pixel, hence the -1: in a window 1280 wide the
        // launcher ends at 1147, which leaves 132 pixels beside it.
        EXPECT_EQ(size.width() - 1 - launcher.right(), 132);
        // Everything in the header that is read or clicked is gathered here, with the tabs added
        // below, so an overlap is reported under the name of the widget it hits.
        QList<QWidget*> words{header->title(), header->subtitle(), header->guideButton(),
                              header->leaderboardButton()};
        for (QWidget* tab : header->tabs())
            words << tab;
        for (QWidget* w : words)
            EXPECT_FALSE(test::windowRect(w).intersects(launcher)) << w->objectName().toStdString();
    }
}
