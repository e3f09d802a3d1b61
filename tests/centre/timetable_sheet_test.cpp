/*
 * Checks what the timetable popup sheet shows for a given state and what its tiles, chips and
 * buttons set off. Most tests hand a state straight to render() and read the tiles back, while
 * recorded callbacks note each action in one shared list. One test opens the sheet through a
 * registry instead, so that a tap travels through the controller and the repository to the fake
 * gateway and comes back as a redraw. Callbacks and redraws may come later than the click, so the
 * tests wait for them before they compare.
 */
#include "app/features/affiliated/institution_dashboard/timetable/timetable_controller_registry.h"
#include "app/screens/affiliated/institution_dashboard/institution_timetable_popup_sheet.h"
#include "app/ui/language_scope.h"
#include "tests/centre/timetable_fixture.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;
using contract::ClassSession;
using contract::TeachingSpace;

namespace {

TeachingSpace space(const QString& slug, const QString& name, int capacity = 10) {
    TeachingSpace s;
    s.slug = slug;
    s.name = name;
    s.capacity = capacity;
    return s;
}

ClassSession sessionSummary(const QString& slug, const QString& name, const QString& spaceSlug,
                            const QString& code = "011") {
    ClassSession s;
    s.slug = slug;
    s.name = name;
    s.teachingSpaceSlug = spaceSlug;
    s.code = code;
    return s;
}

// Keeps the order of the tiles, so a comparison also checks how the sheet sorts them.
QStringList titles(const QList<BubbleTile*>& tiles) {
    QStringList out;
    for (const BubbleTile* t : tiles)
        out << t->title();
    return out;
}

// Gives each test a shown window with a page inside and a list that records callbacks. The window
// owns the page through Qt's parent link, so page is a plain pointer that must not be deleted.
class TimetableSheet : public TimetableTest {
protected:
    void SetUp() override {
        TimetableTest::SetUp();
        window = std::make_unique<QWidget>();
        page = new QWidget(window.get());
        new QVBoxLayout(window.get());
        window->layout()->addWidget(page);
        // A fixed size, as the sheet's height is worked out from the height of the window.
        window->resize(1280, 720);
        window->show();
    }
    TimetableSheetActions recording() {
        TimetableSheetActions a;
        // Makes a callback for an action without arguments. The text is captured by value, because
        // the callback runs long after note() has returned.
        const auto note = [this](QString what) {
            return [this, what]() -> QCoro::Task<void> {
                calls << what;
                co_return;
            };
        };
        a.onAddTeachingSpace = note("add space");
        a.onAddSession = note("add session");
        a.onRefresh = note("refresh");
        // These callbacks note the slug exactly as they receive it, spaces included, which shows
        // whether the sheet passes on the original record.
        a.onEditTeachingSpace = [this](TeachingSpace s) -> QCoro::Task<void> {
            calls << "edit space " + s.slug;
            co_return;
        };
        a.onDeleteTeachingSpace = [this](TeachingSpace s) -> QCoro::Task<void> {
            calls << "delete space " + s.slug;
            co_return;
        };
        a.onSetDefaultSession = [this](ClassSession s) -> QCoro::Task<void> {
            calls << "default " + s.slug;
            co_return;
        };
        a.onOpenSessionUsage = [this](ClassSession s) -> QCoro::Task<void> {
            calls << "usage " + s.slug;
            co_return;
        };
        return a;
    }

    std::unique_ptr<QWidget> window;
    QWidget* page = nullptr;
    QStringList calls;
};

} // namespace

TEST_F(TimetableSheet, ListsSpacesAndTheSessionsOfTheSelectedOne) {
    InstitutionTimetablePopupSheet sheet(page, nullptr, kCentreId, recording());
    sheet.open();
    // Integer arithmetic: 720 * 82 / 100 is 590, with the 0.4 dropped.
    EXPECT_EQ(sheet.panel()->height(), 720 * 82 / 100);

    // A state with sessions but no spaces and no active profile, the least the sheet must cope
    // with.
    InstitutionTimetableState none;
    none.classSessions = {sessionSummary("s1", "Morning", "a"), sessionSummary("s2", "Noon", "b")};
    sheet.render(none);
    EXPECT_EQ(sheet.placeholders(), QStringList{"No teaching spaces yet"});
    EXPECT_EQ(titles(sheet.sessionTiles()), (QStringList{"Morning", "Noon"}))
        << "no space selected: every session";
    EXPECT_EQ(sheet.rosterTimeText(), "") << "no active profile";
    for (const BubbleTile* t : sheet.sessionTiles()) {
        EXPECT_EQ(t->chips()[0]->label(), "Set Default");
        EXPECT_FALSE(t->selected());
    }

    InstitutionTimetableState spaces;
    // "a" and " a " are the same slug once trimmed, so they share one tile, which shows the later
    // record with its 12 seats. The slug of blanks gets no tile, which leaves two.
    spaces.teachingSpaces = {space("a", "Old room"), space(" a ", "Room A", 12),
                             space("  ", "Nameless"), space("b", "Room B")};
    // The selected slug is trimmed as well, so " b" selects room B. Its list is empty because the
    // only session belongs to room A.
    spaces.activeTeachingSpaceSlug = QStringLiteral(" b");
    spaces.classSessions = {sessionSummary("s1", "Morning", "a")};
    sheet.render(spaces);
    ASSERT_EQ(sheet.spaceTiles().size(), 2) << "one bubble a slug; a blank slug nowhere";
    EXPECT_FALSE(sheet.spaceTiles()[0]->selected());
    EXPECT_EQ(sheet.spaceTiles()[0]->subtitle(), "12 seats");
    EXPECT_EQ(sheet.spaceTiles()[0]->badge(), "12 seats");
    EXPECT_TRUE(sheet.spaceTiles()[1]->selected());
    EXPECT_EQ(sheet.spaceTiles()[1]->badge(), "Active");
    EXPECT_EQ(sheet.placeholders(), QStringList{"No sessions yet"}) << "room B has none";
    EXPECT_EQ(sheet.spaceTiles()[0]->titleColour(), QColor(Qt::white));

    // Chip 1 deletes and chip 0 edits. They are clicked in reverse so that the recorded order
    // shows which chip set off which callback.
    sheet.spaceTiles()[0]->chips()[1]->click();
    sheet.spaceTiles()[0]->chips()[0]->click();
    EXPECT_TRUE(waitUntil([&] { return calls.size() == 2; }));
    // Two spaces before the a: one from the recorded text and one from the slug " a ", which is
    // passed on untrimmed although the tiles are matched by the trimmed form.
    EXPECT_EQ(calls, (QStringList{"delete space  a ", "edit space  a "}))
        << "the very space the tile shows";
    EXPECT_TRUE(sheet.spaceTiles()[0]->chips()[1]->destructive());
}

TEST_F(TimetableSheet, TheDefaultSessionIsActiveAndItsChipCallsAgain) {
    InstitutionTimetablePopupSheet sheet(page, nullptr, kCentreId, recording());
    InstitutionTimetableState state;
    affiliated::TimetableProfile p = profile("roster_time", "08:30", "a");
    // The blanks around the slug must not keep the session "s2" from being recognised as the
    // default.
    p.classSessionSlug = QStringLiteral(" s2 ");
    p.durationMinutes = 40;
    state.profiles = {p};
    state.activeProfileId = QStringLiteral("roster_time");
    state.teachingSpaces = {space("a", "Room A")};
    state.activeTeachingSpaceSlug = QStringLiteral("a");
    state.classSessions = {sessionSummary("s1", "Morning", "a", "M1"),
                           sessionSummary("s2", "Noon", "a", "N2")};
    // Loading is set along with full lists, to show that it neither hides the tiles nor disables
    // the buttons.
    state.loading = true;
    sheet.render(state);
    EXPECT_TRUE(sheet.loadingShown());
    EXPECT_EQ(sheet.sessionTiles().size(), 2) << "the lists stay while loading";
    EXPECT_EQ(sheet.rosterTimeText(), "Active roster time: 08:30 • 40 mins");
    const BubbleTile* noon = sheet.sessionTiles()[1];
    EXPECT_TRUE(noon->selected());
    EXPECT_EQ(noon->badge(), "Active");
    EXPECT_EQ(noon->chips()[0]->label(), "Default");
    EXPECT_TRUE(noon->chips()[0]->highlighted());
    // A session that is not the default shows its code in the badge, where the default one shows
    // that it is active.
    EXPECT_EQ(sheet.sessionTiles()[0]->badge(), "M1");
    EXPECT_EQ(sheet.sessionTiles()[0]->chips()[0]->label(), "Set Default");
    // Clicked twice on purpose: the chip of a session that is already the default still calls back
    // each time.
    noon->chips()[0]->click();
    noon->chips()[0]->click();
    // A tap on the tile itself opens the session's usage and leaves the default alone, so tile and
    // chip must stay separate targets.
    const_cast<BubbleTile*>(sheet.sessionTiles()[0])->tap();
    EXPECT_TRUE(waitUntil([&] { return calls.size() == 3; }));
    EXPECT_EQ(calls, (QStringList{"default s2", "default s2", "usage s1"}));
    // The buttons come in the order add space, add session, refresh, which the last three recorded
    // calls repeat.
    for (QPushButton* b : sheet.buttons()) {
        EXPECT_TRUE(b->isEnabled()) << "also while loading";
        b->click();
    }
    EXPECT_TRUE(waitUntil([&] { return calls.size() == 6; }));
    EXPECT_EQ(calls.mid(3), (QStringList{"add space", "add session", "refresh"}));
}

TEST_F(TimetableSheet, TappingASpaceSelectsItThroughTheController) {
    gateway.teachingSpaces() = Json::array(
        {Json{{"slug", "a"}, {"name", "Room A"}}, Json{{"slug", "b"}, {"name", "Room B"}}});
    // Each room has a profile that names it, and each has one session, so the single session title
    // shows which room is selected.
    gateway.profiles()["p1"] = profile("p1", "08:00", "a").toJson();
    gateway.profiles()["p2"] = profile("p2", "09:00", "b").toJson();
    gateway.classSessions() =
        Json::array({Json{{"slug", "s1"}, {"name", "Morning"}, {"teachingSpaceSlug", "a"}},
                     Json{{"slug", "s2"}, {"name", "Noon"}, {"teachingSpaceSlug", "b"}}});
    TimetableControllerRegistry::Deps d;
    d.identity = [this]() -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> now = scope;
        co_return now;
    };
    // The registry gets its repositories from the fixture, so the controller works against the
    // same gateway and scope as the test.
    d.makeRepository = [this] { return repository(); };
    // The clock stands still, so nothing in this test depends on how much time has passed.
    d.clockMs = [] { return qint64(1); };
    TimetableControllerRegistry registry(d);
    auto* sheet = openTimetablePopupSheet(page, &registry, kCentreId, recording());
    // Waits for the tiles and then for the end of loading, so that the tile tapped next is not
    // taken from a half-finished load.
    ASSERT_TRUE(waitUntil([&] { return sheet->spaceTiles().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return !sheet->loadingShown(); }));
    BubbleTile* b = sheet->spaceTiles()[1];
    b->tap();
    // The size is checked before the index because the condition is tried again and again while
    // the sheet may be redrawing. The tiles are also fetched anew each time, as the pointer b may
    // be out of date after a redraw.
    ASSERT_TRUE(waitUntil(
        [&] { return sheet->spaceTiles().size() == 2 && sheet->spaceTiles()[1]->selected(); }));
    EXPECT_FALSE(sheet->spaceTiles()[0]->selected());
    EXPECT_EQ(titles(sheet->sessionTiles()), QStringList{"Noon"});
    sheet->spaceTiles()[0]->tap();
    ASSERT_TRUE(waitUntil([&] { return sheet->spaceTiles()[0]->selected(); }));
    EXPECT_EQ(titles(sheet->sessionTiles()), QStringList{"Morning"});
    // A selection goes to the controller alone. The recorded actions are for work that the screen
    // around the sheet has to do.
    EXPECT_TRUE(calls.isEmpty()) << "selecting calls no callback of the screen";
    EXPECT_EQ(registry.watchedCentres(), 1);
    // An open sheet counts as one watcher of its centre. The count may drop only after the click
    // has been handled, so the test waits for zero.
    sheet->closeButton()->click();
    EXPECT_TRUE(waitUntil([&] { return registry.watchedCentres() == 0; }))
        << "closing ends the watch";
}

TEST_F(TimetableSheet, ItsRedrawsReadThePagesLanguageThoughItLiesOverTheWholeWindow) {
    // The page's language is set below the window, where the sheet does not lie.
    ui::opensInLanguage(page, QStringLiteral("af"));
    // The page is given to the sheet as its first argument, and that is where the texts must get
    // their language. A search upwards from the sheet's own place in the window would miss the
    // setting and give English texts.
    InstitutionTimetablePopupSheet sheet(page, nullptr, kCentreId, recording());
    InstitutionTimetableState state;
    state.teachingSpaces = {space("a", "Room A", 12)};
    state.activeTeachingSpaceSlug = QStringLiteral("a");
    sheet.render(state);
    EXPECT_EQ(sheet.placeholders(), QStringList{"Nog geen sessies nie"});
    ASSERT_EQ(sheet.spaceTiles().size(), 1);
    // The badge, the placeholder and the chip are all made during render(), so each of them has to
    // be translated at every redraw and not just when the sheet is built.
    EXPECT_EQ(sheet.spaceTiles()[0]->badge(), "Aktief");
    EXPECT_EQ(sheet.spaceTiles()[0]->chips()[0]->label(), "Wysig");
}
