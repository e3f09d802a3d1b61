/*
 * Checks the roster card and the dashboard widgets by building them with small made-up inputs and
 * reading back their rows, labels, buttons and callbacks. The roster tests start from one set of
 * default inputs and change only what they are about; callbacks that matter write a line of text
 * to a log, which is compared with the expected text. Widgets are shown through a harness at exact
 * sizes, because several layouts switch at a single pixel. Effects that arrive through the event
 * loop, such as a new layout or rows built late, need a pump or a wait before they are read.
 */
#include "app/core/log.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/dashboard_furniture.h"
#include "app/widgets/roster_card.h"
#include "tests/support/coro.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tessaly;
using affiliated::TimetableSpecialSession;
using contract::ClassSession;
using widgets::RosterCard;
using widgets::RosterCardInputs;
using widgets::RosterViewMode;

namespace {

// Starts lie an hour apart on one date. QTime wraps at midnight, so from 09:00 only 15 slots stay
// in order: the 15th starts at 23:00, a 16th would fall back to 00:00 of the same day.
QList<QDateTime> slotsFrom(int count, QTime first = QTime(9, 0)) {
    QList<QDateTime> starts;
    for (int i = 0; i < count; ++i)
        starts << QDateTime(QDate(2026, 3, 2), first.addSecs(i * 3600));
    return starts;
}

// Numbering begins at s0 on every call, so two slots filled this way share slugs.
QList<roster::RosterEntry> learners(int count) {
    QList<roster::RosterEntry> list;
    for (int i = 0; i < count; ++i)
        list << roster::RosterEntry::ofLearner({{"slug", QStringLiteral("s%1").arg(i)},
                                                {"name", QStringLiteral("Learner %1").arg(i)}});
    return list;
}

// Slots last 45 minutes and start hourly, which leaves a gap of 15 between them. Callbacks for
// moves, drops and dialogs stay unset, so a test that needs one adds it.
RosterCardInputs inputs(int count = 3) {
    RosterCardInputs in;
    in.slotTimes = slotsFrom(count);
    in.slotMinutes = [](int) { return qint64(45); };
    in.dayLabel = QStringLiteral("Mon, 02/03/2026 • Room 1 • Week 10");
    in.buildStudentPill = [](const roster::RosterEntry& learner, int) {
        return new QLabel(learner.name());
    };
    in.toneFromKey = [](const QString&) { return QColor::fromRgba(0xFF8ED1FC); };
    return in;
}

struct Calls {
    QStringList log;
};

// The callbacks keep a reference to `calls`, so it has to outlive the card. Each line follows its
// callback's own argument order: a move or removal names the slug first, the two drop callbacks
// name the slot first.
RosterCardInputs recording(Calls& calls, RosterCardInputs in) {
    in.onMoveStudent = [&calls](const QString& slug, int from, int to) {
        calls.log << QStringLiteral("move %1 %2 %3").arg(slug).arg(from).arg(to);
    };
    in.onRemoveStudent = [&calls](const QString& slug, int from) {
        calls.log << QStringLiteral("remove %1 %2").arg(slug).arg(from);
    };
    in.onCatchUpDrop = [&calls](int from, const QString& slug) {
        calls.log << QStringLiteral("catchup %1 %2").arg(from).arg(slug);
    };
    in.onHomeDrop = [&calls](int from, const QString& slug) {
        calls.log << QStringLiteral("home %1 %2").arg(from).arg(slug);
    };
    return in;
}

// Callers pass get() of the returned temporary, which lives to the end of that statement; the data
// is gone once the drop call has returned.
std::unique_ptr<QMimeData> payload(const QByteArray& json,
                                   const QString& type = widgets::kRosterDragMime) {
    auto data = std::make_unique<QMimeData>();
    data->setData(type, json);
    return data;
}

} // namespace

TEST(RosterRows, SpecialSessionsSortFirstAndBadTimesDrop) {
    const QList<QDateTime> starts = slotsFrom(2, QTime(10, 0));
    QList<TimetableSpecialSession> specials;
    // Two of these are plain times and one needs trimming. The other three drop out: hour 24,
    // minute 60 and a dot for the colon.
    for (const char* start : {"10:00", "9:05", "24:00", "7:60", "10.30", " 12:15 "}) {
        TimetableSpecialSession s;
        s.title = QString::fromLatin1(start);
        s.startTime = QString::fromLatin1(start);
        specials << s;
    }
    const auto rows = widgets::buildDisplayRows(
        starts, [](int) { return qint64(45); }, specials);
    QStringList order;
    // A row carries either a special session or a slot index, so the index is read only when there
    // is no special.
    for (const auto& r : rows)
        order << (r.special ? r.special->title.trimmed()
                            : QStringLiteral("slot %1").arg(*r.slotIndex));
    // The slots start at 10:00 and 11:00. The 10:00 special ties with slot 0 and goes before it;
    // 12:15 follows both slots.
    EXPECT_EQ(order, (QStringList{"9:05", "10:00", "slot 0", "slot 1", "12:15"}));
    EXPECT_TRUE(widgets::buildDisplayRows({}, {}, specials).isEmpty())
        << "no slots: no special sessions either";
}

TEST(RosterRows, LabelsAndSessionSlots) {
    // The day's short name before the comma is spelled out, other text is kept up to the bullet,
    // and a blank label falls back to "Day".
    for (const auto& [label, primary] :
         std::vector<std::pair<QString, QString>>{{"Mon, 02/03/2026 • Room 1 • Week 10", "Monday"},
                                                  {"Holiday • Week 51", "Holiday"},
                                                  {"  ", "Day"},
                                                  {"Sun,", "Sunday"}})
        EXPECT_EQ(widgets::primaryDayLabel(label), primary) << label.toStdString();
    EXPECT_EQ(widgets::formatSessionLevel("foundation_a"), "Foundation A");
    EXPECT_EQ(widgets::formatSessionLevel("level_b1"), "Level B1");
    // A hyphen parts words as an underscore does, and "gr" becomes capitals throughout where
    // "level" gets only its first.
    EXPECT_EQ(widgets::formatSessionLevel("gr-r"), "GR R");
    EXPECT_EQ(widgets::formatSessionLanguage("afrikaans_home"), "Afrikaans Home");
    EXPECT_EQ(widgets::formatSessionLanguage(""), "Language");

    const auto none = [](int) { return std::optional<ClassSession>(); };
    // When no slot has a session all three indices come back; a single session at index 1 narrows
    // the list to that one.
    EXPECT_EQ(widgets::sessionSlotIndices(3, {}, none), (QList<int>{0, 1, 2}));
    const auto second = [](int i) { return i == 1 ? std::optional(ClassSession{}) : std::nullopt; };
    EXPECT_EQ(widgets::sessionSlotIndices(3, {}, second), (QList<int>{1}));
    // In day view the switch lies between 7 and 8, while session view stays off even at 20.
    EXPECT_TRUE(widgets::preferFastScrollEffects(false, RosterViewMode::day, 8));
    EXPECT_FALSE(widgets::preferFastScrollEffects(false, RosterViewMode::day, 7));
    EXPECT_FALSE(widgets::preferFastScrollEffects(false, RosterViewMode::session, 20));
}

TEST(RosterCard, DropsOnSlotsAndBins) {
    Calls calls;
    RosterCardInputs in = recording(calls, inputs(3));
    // Slot 1 is left empty as the target for moves, and slot 2 holds ten learners, which is as
    // many as a slot takes.
    in.studentsBySlot = {{0, learners(2)}, {2, learners(10)}};
    auto* shown = new RosterCard(in);
    test::WidgetHarness h(shown, QSize(900, 800));
    RosterCard& card = *shown;
    // An empty `expected` means that no callback may run.
    struct Case {
        const char* name;
        int slot;
        QByteArray json;
        QString type;
        QString expected;
    };
    // The origin slot may come as a number or as text. A payload without a slug, without valid
    // JSON or under another type changes nothing, and neither does a drop back on the slot it came
    // from.
    const std::vector<Case> cases{
        {"to another slot", 1, R"({"slug":"s1","from":0})", widgets::kRosterDragMime,
         "move s1 0 1"},
        {"from as text", 1, R"({"slug":"s1","from":"0"})", widgets::kRosterDragMime, "move s1 0 1"},
        {"onto its own slot", 0, R"({"slug":"s1","from":0})", widgets::kRosterDragMime, ""},
        {"empty slug", 1, R"({"from":0})", widgets::kRosterDragMime, ""},
        {"not JSON", 1, "slug=s1", widgets::kRosterDragMime, ""},
        {"another type", 1, R"({"slug":"s1","from":0})", "text/plain", ""},
    };
    for (const Case& c : cases) {
        calls.log.clear();
        card.dropOnSlot(c.slot, payload(c.json, c.type).get());
        // Joining the whole log also catches a callback that runs twice: the text would then hold
        // the move two times with a comma between.
        EXPECT_EQ(calls.log.join(','), c.expected) << c.name;
    }
    calls.log.clear();
    card.dropOnSlot(2, payload(R"({"slug":"s1","from":0})").get());
    EXPECT_TRUE(calls.log.isEmpty());
    EXPECT_EQ(card.notice(), RosterCard::kSlotFull) << "a drop onto a full slot";
    // The arguments are the dragged learner with the slot it comes from, the target slot and the
    // number already in it. Slot 0 is refused below with only two learners, because it is the
    // origin.
    EXPECT_FALSE(widgets::slotOffersDrop({"s1", 0}, 2, 10)) << "a full slot offers no drop";
    EXPECT_FALSE(widgets::slotOffersDrop({"s1", 0}, 0, 2)) << "nor does its own slot";

    // Each bin reports through its own callback, so the same payload must give a different line
    // for each.
    for (const auto& [bin, expected] :
         std::vector<std::pair<QString, QString>>{{"Catch-Up", "catchup 0 s1"},
                                                  {"Do-At-Home", "home 0 s1"},
                                                  {"Remove", "remove s1 0"}}) {
        calls.log.clear();
        card.bin(bin)->acceptDrop(payload(R"({"slug":"s1","from":0})").get());
        EXPECT_EQ(calls.log.join(','), expected) << bin.toStdString();
        calls.log.clear();
        card.bin(bin)->acceptDrop(payload("{oops").get());
        EXPECT_TRUE(calls.log.isEmpty()) << bin.toStdString() << ": bad JSON is ignored";
    }
    const auto* full = card.slotTile(2)->findChild<QToolButton*>("roster-slot-add");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(full->isEnabled()) << "10 learners: no more can be added";
    EXPECT_TRUE(card.slotTile(0)->findChild<QToolButton*>("roster-slot-add")->isEnabled());
}

TEST(RosterCard, SessionViewNarrowCardAndSelection) {
    RosterCardInputs in = inputs(4);
    in.viewMode = RosterViewMode::session;
    // Only slot 2 has learners, so the four slots make one session, from 11:00 to 11:45. The focus
    // below points at slot 0, and the card still has to show this one.
    in.studentsBySlot = {{2, learners(12)}};
    in.sessionFocus = 0; // not a session slot
    in.selectionMode = true;
    in.selectedCount = 3;
    // The callback for the home bin is left out on purpose; its button is expected to be missing
    // further down.
    in.onCatchUpSelected = [] {};
    in.onRemoveSelected = [] {};
    auto* shown = new RosterCard(in);
    test::WidgetHarness h(shown, QSize(900, 900));
    RosterCard& card = *shown;
    const auto* navigator = card.findChild<QLabel*>("roster-session-navigator");
    ASSERT_NE(navigator, nullptr);
    EXPECT_TRUE(navigator->text().startsWith("Session 1/1 • 11:00 • 11:45"))
        << navigator->text().toStdString();
    const auto* more = card.findChild<QLabel*>("roster-session-more");
    ASSERT_NE(more, nullptr);
    // Twelve learners less the ten pills shown leaves two for the chip.
    EXPECT_EQ(more->text(), "+2 more");
    const auto* pills = card.findChild<QWidget*>("roster-session-pills");
    // Only direct children are counted, so a label nested inside a pill would not add to the
    // eleven.
    EXPECT_EQ(pills->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 11)
        << "10 pills and the chip";
    EXPECT_NE(card.findChild<QPushButton*>("roster-bin-catchup-selected"), nullptr);
    EXPECT_EQ(card.findChild<QPushButton*>("roster-bin-catchup-selected")->text(),
              "Use selected (3)");
    EXPECT_EQ(card.findChild<QPushButton*>("roster-bin-home-selected"), nullptr)
        << "a bin without its callback shows no button";

    RosterCardInputs empty = inputs(0);
    empty.viewMode = RosterViewMode::session;
    test::WidgetHarness h2(new RosterCard(empty), QSize(900, 700));
    EXPECT_TRUE(h2.visibleText().contains("No sessions available for this day."));

    RosterCardInputs day = inputs(2);
    auto* narrow = new RosterCard(day);
    // Exactly 600 is the narrowest width that is not compact; one pixel less switches the same
    // card over.
    test::WidgetHarness h3(narrow, QSize(600, 700));
    RosterCard& wide = *narrow;
    EXPECT_FALSE(wide.compact());
    EXPECT_NE(wide.findChild<QPushButton*>("roster-today"), nullptr);
    h3.resize(QSize(599, 700));
    // Lets the work that follows the resize run before the layout is read.
    test::pump(20);
    EXPECT_TRUE(wide.compact()) << "599 wide is compact";
    // The button is looked up again rather than kept from before, since the new layout may hold
    // another object.
    EXPECT_NE(wide.findChild<QPushButton*>("roster-today"), nullptr)
        << "the Today button moves to the second row";
}

TEST(RosterCard, LongDayBuildsItsRowsAsTheyNearTheView) {
    RosterCardInputs in = inputs(0);
    // Half-hour steps from 07:00 put the last of 24 slots at 18:30, well inside one day.
    for (int i = 0; i < 24; ++i) // one day, in order
        in.slotTimes << QDateTime(QDate(2026, 3, 2), QTime(7, 0).addSecs(i * 1800));
    in.currentSlotIndex = 20; // the tour's anchor sits far below the visible area
    in.studentsBySlot = {{0, learners(3)}, {23, learners(2)}};
    auto* card = new RosterCard(in);
    test::WidgetHarness h(card, QSize(900, 700));
    test::pump(20);
    // Counts the slots whose tile exists; slotTile() gives null for a row still waiting to be
    // built.
    const auto built = [&] {
        int n = 0;
        for (int i = 0; i < 24; ++i)
            n += card->slotTile(i) != nullptr;
        return n;
    };
    EXPECT_NE(card->slotTile(0), nullptr);
    ASSERT_NE(card->slotTile(20), nullptr) << "the focus slot is built for the tour";
    EXPECT_EQ(card->slotTile(20)->property("tourAnchor").toString(), "roster-focus-slot");
    EXPECT_EQ(card->slotTile(23), nullptr) << "rows far below wait until they come near";
    EXPECT_LT(built(), 24);
    // dayRows() lists the whole day, whether or not a row has its tile yet.
    EXPECT_EQ(card->dayRows().size(), 24) << "every row is listed all the same";

    auto* list = card->findChild<QWidget*>("roster-slot-list");
    ASSERT_NE(list, nullptr);
    // A scroll area keeps its content inside a viewport, so the area is two parents up from the
    // list. The cast gives null if that nesting is different.
    auto* scroll = qobject_cast<QScrollArea*>(list->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Rows are built some time after the scroll bar moves, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return card->slotTile(23) != nullptr; }));
    // Scrolling on to the new end builds the rest, and nothing is built twice.
    for (int i = 0; i < 24 && built() < 24; ++i) {
        // The maximum is read anew on each pass because freshly built rows can change the list's
        // height. The loop stops after 24 passes, so a card that no longer builds fails the count
        // below instead of hanging.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        test::pump(5);
    }
    EXPECT_EQ(built(), 24);
    // slotTile() returns one tile and would hide a second copy, so the children are counted by
    // name.
    EXPECT_EQ(list->findChildren<QWidget*>(QStringLiteral("slot_23")).size(), 1);

    // A rebuild while rows wait to be built (the dashboard rebuilds on every change).
    h.resize(QSize(599, 700));
    // The resize rebuilds the card and may delete the old scroll area, so the pointer is not kept
    // past this point.
    scroll = nullptr;
    test::pump(20);
    // Going back over the 600 limit brings on a second rebuild.
    h.resize(QSize(900, 700));
    test::pump(20);
    EXPECT_NE(card->slotTile(0), nullptr);
}

TEST(RosterCard, FailedDialogCallbacksAreLogged) {
    QStringList log;
    // The sink writes to a local list through a reference, so it has to be taken away again before
    // the test returns.
    setDebugLogSink([&log](const QString& line) { log << line; });
    RosterCardInputs in = inputs(1);
    in.onAddToSlot = [](int) -> QCoro::Task<void> {
        throw std::runtime_error("no dialog");
        // Never reached, but it makes the lambda a coroutine: the exception then travels in the
        // task instead of leaving the call itself.
        co_return;
    };
    auto* card = new RosterCard(in);
    test::WidgetHarness h(card, QSize(900, 700));
    card->slotTile(0)->findChild<QToolButton*>("roster-slot-add")->click();
    EXPECT_TRUE(test::waitUntil([&] { return !log.isEmpty(); }));
    EXPECT_TRUE(log.last().startsWith("💥 openAddToSlotDialog failed: "))
        << log.last().toStdString();
    setDebugLogSink({});
}

TEST(DashboardFurniture, PageControlsAndIntroTiles) {
    struct Case {
        int items, page;
        QString text;
        bool previous, next;
    };
    // With 15 to a page, page 0 runs from 0 × 15 + 1 = 1 to 15, and page 1 from 16 to the last
    // item, also 16. Pages count from zero, the text from one.
    for (const Case& c : std::vector<Case>{{16, 0, "1–15 of 16", false, true},
                                           {16, 1, "16–16 of 16", true, false}}) {
        int asked = -1;
        widgets::DashboardPageControls controls(c.items, c.page, 15, [&](int p) { asked = p; });
        EXPECT_EQ(controls.rangeText(), c.text);
        EXPECT_EQ(controls.previous()->isEnabled(), c.previous) << c.text.toStdString();
        EXPECT_EQ(controls.next()->isEnabled(), c.next) << c.text.toStdString();
        (c.next ? controls.next() : controls.previous())->click();
        // -1 stands for no request; a click has to ask for the page beside the current one.
        EXPECT_EQ(asked, c.next ? c.page + 1 : c.page - 1);
    }
    // Fifteen items fill one page exactly, so there is nothing to turn to and the controls must
    // take no height.
    widgets::DashboardPageControls nothing(15, 0, 15, {});
    EXPECT_TRUE(nothing.isHidden());
    EXPECT_EQ(nothing.sizeHint().height() <= 0 || nothing.maximumHeight() == 0, true);

    // Another range shown in place; the buttons then ask from the new page.
    int asked = -1;
    widgets::DashboardPageControls controls(40, 0, 15, [&](int p) { asked = p; });
    // Page 2 starts at 2 × 15 + 1 = 31, which is also the last of the 31 items. The previous
    // button then asks for page 1, counted from the new page and not from the one it was built
    // with.
    ASSERT_TRUE(controls.setRange(31, 2));
    EXPECT_EQ(controls.rangeText(), "31–31 of 31");
    EXPECT_TRUE(controls.previous()->isEnabled());
    EXPECT_FALSE(controls.next()->isEnabled());
    controls.previous()->click();
    EXPECT_EQ(asked, 1);
    // A list one page holds needs controls of its own (none), and so do controls made for one.
    EXPECT_FALSE(controls.setRange(15, 0));
    // A refused range leaves the old text in place.
    EXPECT_EQ(controls.rangeText(), "31–31 of 31");
    EXPECT_FALSE(nothing.setRange(40, 0));

    EXPECT_EQ(widgets::DashboardSectionIntro::columnsFor(440, 3), 3);
    EXPECT_EQ(widgets::DashboardSectionIntro::columnsFor(439, 3), 1);
    widgets::DashboardSectionIntro::Inputs in;
    in.title = "Catch-up";
    in.metrics = {{3, "★", "Open"}, {1, "✓", "Done"}, {0, "!", "Late"}};
    in.isBusy = true;
    auto* intro = new widgets::DashboardSectionIntro(in);
    // Padding takes 36 of the 476 pixels, so the tiles get exactly the 440 that still allows three
    // columns.
    test::WidgetHarness h(intro, QSize(476, 300)); // 440 inside the padding
    const auto tiles = intro->tiles();
    EXPECT_EQ(tiles[0]->y(), tiles[2]->y()) << "one row from 440";
    // Two gaps of 10 come off first: (440 - 20) / 3 = 140 for each tile.
    EXPECT_EQ(tiles[0]->width(), (440 - 20) / 3);
    h.resize(QSize(475, 400));
    test::pump(10);
    EXPECT_LT(intro->tiles()[0]->y(), intro->tiles()[1]->y()) << "stacked below 440";
    // One pixel less stacks the tiles, and each then has the full 475 - 36 = 439.
    EXPECT_EQ(intro->tiles()[0]->width(), 439);
    // Being busy locks the refresh button and shows both the turning icon and the progress.
    EXPECT_FALSE(intro->refreshButton()->isEnabled());
    EXPECT_EQ(intro->statusIcon(), "⟳");
    EXPECT_TRUE(intro->progressShown());
}

TEST(DashboardFurniture, WheelTurnsScrollSideways) {
    auto* content = new QWidget;
    // Three times as wide as the strip, which leaves enough travel for the distances below.
    content->setFixedSize(1200, 60);
    auto* strip = new widgets::DesktopHorizontalScroll(content);
    test::WidgetHarness h(strip, QSize(400, 80));
    QScrollBar* bar = strip->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(strip->scrollBy(QPoint(0, -120))) << "a vertical wheel turn moves sideways";
    EXPECT_EQ(bar->value(), 120);
    // The sideways part wins when both are present: 120 + 50 = 170, where the vertical part would
    // have given 240.
    EXPECT_TRUE(strip->scrollBy(QPoint(-50, -120))) << "a sideways swipe uses its own delta";
    EXPECT_EQ(bar->value(), 170);
    bar->setValue(bar->maximum());
    // The result tells whether the bar really moved, so a turn against either end gives false.
    EXPECT_FALSE(strip->scrollBy(QPoint(0, -120))) << "at the end it stays put";
    bar->setValue(0);
    EXPECT_FALSE(strip->scrollBy(QPoint(0, 120))) << "at the start too";
    EXPECT_FALSE(strip->scrollBy(QPoint(0, 0)));
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event has no pixel delta, so its angle delta has to move the bar. Left unaccepted, a
    // wheel event goes on to the parent widget in Qt.
    QCoreApplication::sendEvent(strip->viewport(), &wheel);
    EXPECT_EQ(bar->value(), 120);
    EXPECT_FALSE(wheel.isAccepted()) << "the signal is not claimed";
}

// The bubble buttons are reached with Tab, pressed with Space, Enter and Return as with a click,
// and show a mark while they have the focus; a click leaves none.
TEST(GlassBubbleButton, TheKeyboardReachesAndPressesIt) {
    auto* window = new QWidget;
    auto* column = new QVBoxLayout(window);
    auto* field = new QLineEdit;
    int morning = 0;
    int evening = 0;
    auto* first = new widgets::GlassBubbleButton(
        "☀", QColor(255, 152, 0), [&] { ++morning; }, "Morning", 56, "Active");
    auto* second = new widgets::GlassBubbleButton(
        "☾", QColor(94, 53, 177), [&] { ++evening; }, "Evening", 56);
    column->addWidget(field);
    column->addWidget(first);
    column->addWidget(second);
    test::WidgetHarness h(window, QSize(200, 240));
    // A widget reports focus only while its window is the active one.
    QApplication::setActiveWindow(window);
    // Draws the widget on a black ground, so two pictures can be compared pixel by pixel for a
    // focus mark.
    const auto look = [](QWidget* w) {
        QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // Must be taken before the button first gets the focus, as the later pictures are measured
    // against it.
    const QImage unfocused = look(first);

    field->setFocus();
    // Tab starts from the field, so reaching the button shows that it is a real stop in the tab
    // order.
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_NE(look(first), unfocused) << "a focus mark";
    struct Press {
        Qt::Key key;
        const char* name;
    };
    for (const Press press : {Press{Qt::Key_Space, "space"}, Press{Qt::Key_Return, "return"},
                              Press{Qt::Key_Enter, "enter"}}) {
        SCOPED_TRACE(press.name);
        const int before = morning;
        QTest::keyClick(first, press.key);
        test::pump(200); // an animated click lands after its short press
        EXPECT_EQ(morning, before + 1);
    }
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_EQ(evening, 1);
    EXPECT_EQ(look(first), unfocused) << "the mark leaves with the focus";

    // Focus goes back to the field first, so that if the button has it afterwards, the click gave
    // it.
    field->setFocus();
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    // Three key presses and this click make four.
    EXPECT_EQ(morning, 4);
    EXPECT_FALSE(first->hasFocus()) << "a click leaves no focus mark";
}
