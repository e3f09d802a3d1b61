/*
 * Builds the student action pill, the workspace row, the row menu and the row's action buttons
 * with real widgets, and checks their measured geometry, colours, labels and callbacks. The layout
 * tests put a widget in a host of a set width, wait until it has that width, and then compare
 * where its parts stand. Where a static rule exists for a layout, the same numbers go through the
 * rule and the shown widget, so the two cannot drift apart. Text scale is a process-wide override,
 * set before a row is built and cleared after each test. The last two tests cover the dashboard
 * look that a row takes from the scope around it.
 */
#include "app/core/platform/ui_platform.h"
#include "app/ui/text_label.h"
#include "app/widgets/institution_student_action_pill.h"
#include "tests/components/components_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace tessaly;
using institution::InstitutionMenuAction;
using institution::InstitutionRowMenu;
using institution::InstitutionStudentActionPill;
using institution::InstitutionWorkspaceRow;
using Layout = InstitutionWorkspaceRow::Layout;

namespace {

// Makes n separate buttons labelled "Play 0", "Play 1" and so on. Each one writes its own index to
// the list behind the pointer, so that list must outlive the buttons. With a null pointer a press
// does nothing, which suits the tests that only need something to lay out.
QList<QWidget*> orbs(int n, QStringList* pressed = nullptr) {
    QList<QWidget*> out;
    for (int i = 0; i < n; ++i)
        out << InstitutionStudentActionPill::buildActionOrb(
            QColor(0x00, 0x96, 0x88), QStringLiteral("▶"),
            [pressed, i] {
                if (pressed)
                    *pressed << QString::number(i);
            },
            QStringLiteral("Play %1").arg(i));
    return out;
}

// Shown at a fixed width, so the pill or row lays itself out for it.
template <class W> std::unique_ptr<QWidget> shownAt(W* widget, int width) {
    // The layout makes the widget a child of the host, so the returned pointer owns both and the
    // caller must not delete the widget. The host has to stay in a variable for as long as the
    // widget is read.
    auto host = std::make_unique<QWidget>();
    auto* box = new QVBoxLayout(host.get());
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(widget);
    // The stretch takes the spare part of the 400 pixels of height, which leaves the widget at the
    // top at its own height and keeps the y checks meaningful.
    box->addStretch(1);
    host->resize(width, 400);
    host->show();
    // The result of the wait is not used. A widget that never reaches the width shows up in the
    // caller's own expectations after at most two seconds.
    test::waitUntil([&] { return widget->width() == width; }, 2000);
    return host;
}

class CentrePill : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a text scale set in one test cannot change the
    // measurements of the next.
    void TearDown() override { platform::overrideUiSettings(std::nullopt, std::nullopt); }
    test::Components c;
};

} // namespace

TEST_F(CentrePill, ActionsStandBesideTheIdentityOnlyWithFewActionsAndRoom) {
    struct Case {
        int actions;
        int width;
        bool beside;
    };
    // With four actions the switch falls between 420 and 430 pixels. Five actions stay under the
    // identity even at 540, wider than the 500 that suits four, so the count weighs in as well as
    // the width.
    for (const Case& k :
         {Case{4, 500, true}, Case{4, 420, false}, Case{5, 540, false}, Case{4, 430, true}}) {
        InstitutionStudentActionPill::Inputs in;
        in.name = QStringLiteral("Ann");
        in.learnerKey = QStringLiteral("ann");
        // The pill is deleted with its host at the end of each pass, so each pass makes its own
        // buttons rather than sharing one set.
        in.actions = orbs(k.actions);
        auto* pill = new InstitutionStudentActionPill(c.services(), in);
        auto host = shownAt(pill, k.width);
        const QString label = QStringLiteral("%1 actions at %2").arg(k.actions).arg(k.width);
        EXPECT_EQ(pill->width(), k.width) << label.toStdString();
        EXPECT_EQ(pill->actionsShownBeside(), k.beside) << label.toStdString();
        const QWidget* actions = pill->actionsArea();
        ASSERT_TRUE(actions);
        // Beside: the actions start right of the avatar's column; under: below it.
        if (k.beside)
            EXPECT_GT(actions->x(), pill->width() / 3) << label.toStdString();
        else
            EXPECT_GT(actions->y(), 40) << label.toStdString();
        // The static rule must give the same answer for the same count and width as the pill that
        // was really laid out.
        EXPECT_EQ(InstitutionStudentActionPill::actionsBeside(k.actions, k.width), k.beside);
    }
    InstitutionStudentActionPill::Inputs none;
    none.name = QStringLiteral("Ann");
    InstitutionStudentActionPill bare(c.services(), none);
    EXPECT_EQ(bare.actionsArea(), nullptr) << "no actions, no actions row";
}

TEST_F(CentrePill, BadgeChipAndSelectionMarkerFollowTheInputs) {
    const QColor accent(0x67, 0x3A, 0xB7);
    struct Case {
        const char* name;
        QString badge;
        std::optional<QColor> colour;
        bool withSelect;
        bool selected;
        bool chip;
        QColor chipColour;
        bool marker;
    };
    // Two spaces count as no badge, even with a colour given. A badge without a colour takes the
    // accent, and one with a colour keeps it. The marker depends on the select callback alone: the
    // last case is selected but has no callback, so it expects no marker.
    const std::vector<Case> cases{
        {"blank badge", QStringLiteral("  "), QColor(Qt::green), true, false, false, {}, true},
        {"badge, no colour", QStringLiteral("Ready"), std::nullopt, true, true, true, accent, true},
        {"badge in green", QStringLiteral("Done"), QColor(Qt::green), false, true, true,
         QColor(Qt::green), false},
        {"selected without a callback", QString(), std::nullopt, false, true, false, {}, false},
    };
    for (const bool list : {false, true}) {
        for (const Case& k : cases) {
            const std::string label = std::string(k.name) + (list ? " (list)" : " (pill)");
            InstitutionStudentActionPill::Inputs in;
            in.name = QStringLiteral("Ann");
            in.learnerKey = QStringLiteral("ann");
            in.accent = accent;
            in.badgeLabel = k.badge;
            in.badgeColour = k.colour;
            in.selected = k.selected;
            in.listMode = list;
            // Declared inside the loop, so each case counts from zero, and before the pill, so it
            // outlives the callback that refers to it.
            int selects = 0;
            if (k.withSelect)
                in.onSelect = [&selects] { ++selects; };
            InstitutionStudentActionPill pill(c.services(), in);
            // Compares presence with the expected flag and stops on a mismatch, because the checks
            // below go through the pointer.
            ASSERT_EQ(pill.badgeChip() != nullptr, k.chip) << label;
            if (k.chip) {
                EXPECT_EQ(pill.badgeChip()->colour(), k.chipColour) << label;
                EXPECT_FALSE(pill.badgeChip()->dense()) << label << ": the larger chip";
                EXPECT_EQ(pill.badgeChip()->label(), k.badge) << label;
            }
            // In list mode the pill works through an inner row with a checkbox. Otherwise there is
            // no row, and a marker of its own takes the checkbox's place.
            if (list) {
                ASSERT_TRUE(pill.row()) << label;
                ASSERT_EQ(pill.row()->checkbox() != nullptr, k.marker) << label;
                if (k.marker) {
                    // The state is read before the click, since clicking a checkbox toggles it.
                    // The click must reach the select callback exactly once.
                    EXPECT_EQ(pill.row()->checkbox()->isChecked(), k.selected) << label;
                    pill.row()->checkbox()->click();
                    EXPECT_EQ(selects, 1) << label;
                }
            } else {
                EXPECT_EQ(pill.row(), nullptr) << label;
                ASSERT_EQ(pill.marker() != nullptr, k.marker) << label;
                if (k.marker) {
                    EXPECT_EQ(pill.marker()->selected(), k.selected) << label;
                    pill.marker()->click();
                    EXPECT_EQ(selects, 1) << label;
                }
                // The border follows the selected flag and not the callback: the fourth case has
                // no marker and still expects 1.5.
                EXPECT_DOUBLE_EQ(pill.borderWidth(), k.selected ? 1.5 : 1.1) << label;
            }
        }
    }
}

TEST_F(CentrePill, ChipsAndOrbsKeepTheirSizesAndCallBack) {
    // Without a third argument a chip is dense. The explicit dense chip must come out the same
    // size as the default one, and the larger form must be taller than both.
    auto* dense = InstitutionStudentActionPill::buildChip("3 total", Qt::red);
    auto* large = InstitutionStudentActionPill::buildChip("3 total", Qt::red, false);
    auto* explicitDense = InstitutionStudentActionPill::_buildChip("3 total", Qt::red, true);
    EXPECT_TRUE(dense->dense());
    EXPECT_FALSE(large->dense());
    EXPECT_EQ(explicitDense->sizeHint(), dense->sizeHint());
    EXPECT_LT(dense->sizeHint().height(), large->sizeHint().height());
    // None of the chips was given a parent, so nothing else would delete them.
    delete dense;
    delete large;
    delete explicitDense;

    QStringList pressed;
    QList<QWidget*> made = orbs(1, &pressed);
    // The helper's list holds plain QWidget pointers. The cast is unchecked and holds only while
    // the factory builds this type.
    auto* orb = static_cast<institution::InstitutionActionOrb*>(made.first());
    EXPECT_EQ(orb->size(), QSize(44, 44)) << "44 unless told";
    EXPECT_EQ(orb->toolTip(), "Play 0");
    EXPECT_EQ(orb->accessibleName(), "Play 0");
    orb->click();
    EXPECT_EQ(pressed, QStringList{"0"});
    // An explicit size of 32 replaces the default of 44. This button gets an empty callback and is
    // never clicked, as only its size matters here.
    std::unique_ptr<QWidget> small(
        InstitutionStudentActionPill::buildActionOrb(Qt::blue, "✎", {}, "Edit", 32, 16));
    EXPECT_EQ(small->size(), QSize(32, 32));
    delete orb;
}

TEST_F(CentrePill, WorkspaceRowLayoutFollowsWidthAndTextScale) {
    struct Case {
        int width;
        double scale;
        Layout layout;
    };
    // Both sides of each switch are tested. At scale 1.0 a width of 649 is narrow and 999 is
    // medium. Larger text moves a row to a tighter layout at the same width: 1000 is wide at 1.2
    // but medium at 1.25, and 650 is medium at 1.4 but narrow at 1.45.
    const std::vector<Case> cases{{1000, 1.2, Layout::wide},   {1000, 1.25, Layout::medium},
                                  {649, 1.0, Layout::narrow},  {650, 1.4, Layout::medium},
                                  {650, 1.45, Layout::narrow}, {999, 1.0, Layout::medium}};
    for (const Case& k : cases) {
        const std::string label = std::to_string(k.width) + " wide at " + std::to_string(k.scale);
        EXPECT_EQ(InstitutionWorkspaceRow::layoutFor(k.width, k.scale), k.layout) << label;
        // The static rule above gets the scale as an argument, but the row's inputs have no field
        // for it. The override must therefore be in place before the row is built and laid out.
        platform::overrideUiSettings(k.scale, std::nullopt);
        InstitutionWorkspaceRow::Inputs in;
        in.name = QStringLiteral("Ann");
        in.learnerKey = QStringLiteral("ann");
        in.title = QStringLiteral("Home lesson");
        in.subtitle = QStringLiteral("Assigned: 2025-03-04");
        in.actions = orbs(2);
        auto* row = new InstitutionWorkspaceRow(c.services(), in);
        auto host = shownAt(row, k.width);
        EXPECT_EQ(row->layoutMode(), k.layout) << label;
        // The divider stands between the blocks and the actions except in the wide layout.
        ASSERT_TRUE(row->divider()) << label;
        EXPECT_EQ(row->divider()->isVisible(), k.layout != Layout::wide) << label;
        const QWidget* actions = row->actionsArea();
        // The wide layout gives the actions a column of exactly 340 pixels. In the other two they
        // stand lower than the identity block.
        if (k.layout == Layout::wide)
            EXPECT_EQ(actions->width(), 340) << label;
        else
            EXPECT_GT(actions->y(), row->identityBlock()->y()) << label;
        // Only the narrow layout stacks the details under the identity. In medium and wide the two
        // blocks start at the same height.
        if (k.layout == Layout::narrow)
            EXPECT_GT(row->detailsBlock()->y(), row->identityBlock()->y()) << label;
        else
            EXPECT_EQ(row->detailsBlock()->y(), row->identityBlock()->y()) << label;
    }

    // Sets the scale again so that the bare row does not depend on whichever case happens to come
    // last in the list.
    platform::overrideUiSettings(1.0, std::nullopt);
    InstitutionWorkspaceRow::Inputs bare;
    bare.name = QStringLiteral("Ann");
    // A callback with an empty body is still a callback, so the row must show its checkbox. An
    // unset function would not ask for one.
    bare.onSelect = [] {};
    onboarding::TargetKey key;
    bare.actionsKey = key;
    auto* row = new InstitutionWorkspaceRow(c.services(), bare);
    auto host = shownAt(row, 700);
    EXPECT_EQ(row->divider(), nullptr) << "no actions, no divider";
    EXPECT_EQ(row->actionsArea(), nullptr);
    // With no actions area there is nothing for the key to mark, so it stays unmounted even though
    // it was passed in.
    EXPECT_FALSE(key.isMounted());
    ASSERT_TRUE(row->checkbox());
    EXPECT_EQ(row->checkbox()->accessibleName(), "Select Ann");
}

TEST_F(CentrePill, ActionsKeyMarksTheActionsAreaInEveryForm) {
    for (const bool list : {false, true}) {
        onboarding::TargetKey key;
        InstitutionStudentActionPill::Inputs in;
        in.name = QStringLiteral("Ann");
        in.actions = orbs(2);
        // The pill receives a copy of the key, and the local key is then asked for the widget. The
        // test relies on copies of a key sharing one target.
        in.actionsKey = key;
        in.listMode = list;
        InstitutionStudentActionPill pill(c.services(), in);
        EXPECT_EQ(key.widget(), pill.actionsArea()) << (list ? "list" : "pill");
        EXPECT_TRUE(key.isMounted());
    }
}

TEST_F(CentrePill, ChoosingAMenuEntryCallsOnlyThatEntry) {
    QStringList called;
    QList<InstitutionMenuAction> entries;
    // Each callback keeps a pointer to a string literal, which stays valid after the loop. The
    // comparison goes through QByteArray to compare the text rather than two addresses, and turns
    // the last field on for "Delete" alone.
    for (const char* name : {"Open", "Share", "Rename", "Delete"})
        entries << InstitutionMenuAction{QString::fromLatin1(name), QStringLiteral("•"),
                                         [&called, name] { called << QString::fromLatin1(name); },
                                         QByteArray(name) == "Delete"};
    InstitutionRowMenu menu(entries);
    EXPECT_TRUE(menu.text().startsWith("More"));
    EXPECT_EQ(menu.toolTip(), "More report actions");
    EXPECT_GE(menu.minimumHeight(), 44);
    // The menu keeps the order of the entries, so index 2 is "Rename". Triggering the action runs
    // its callback without opening the menu on screen.
    const QList<QAction*> actions = menu.menu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[2]->text(), "Rename");
    actions[2]->trigger();
    EXPECT_EQ(called, QStringList{"Rename"});
}

TEST_F(CentrePill, RowActionsShowTheirLabelAndEscapeAmpersands) {
    int pressed = 0;
    institution::InstitutionRowAction action(
        QStringLiteral("View & adjust"), QStringLiteral("⚙"), [&pressed] { ++pressed; }, false,
        false);
    // Qt reads a single ampersand in a button's text as a shortcut mark and hides it, so the text
    // doubles it to show one. A tooltip has no such rule and keeps the plain label. The text is
    // matched at its end because the icon stands before the label.
    EXPECT_EQ(action.toolTip(), "View & adjust");
    EXPECT_TRUE(action.text().endsWith("View && adjust"));
    action.click();
    EXPECT_EQ(pressed, 1);
}

// A row built outside any scope takes its scope's look when shown, and hears of later looks,
// whether or not the first look differed from the one it was built in.
TEST_F(CentrePill, RowsTakeTheirScopesLookWhenShownAndFollowLaterChanges) {
    using shared::DashboardPalette;
    using shared::DashboardViewMode;
    using shared::DashboardViewScope;
    for (const DashboardViewMode first :
         {DashboardViewMode::classic, DashboardViewMode::colourful}) {
        SCOPED_TRACE(first == DashboardViewMode::classic ? "classic first" : "colourful first");
        const DashboardViewMode then = first == DashboardViewMode::classic
                                           ? DashboardViewMode::colourful
                                           : DashboardViewMode::classic;
        InstitutionStudentActionPill::Inputs in;
        in.name = QStringLiteral("Ann");
        in.learnerKey = QStringLiteral("ann");
        in.title = QStringLiteral("Lesson 1");
        in.listMode = true;
        auto* action = new institution::InstitutionRowAction(QStringLiteral("Report"),
                                                             QStringLiteral("📊"), {});
        in.actions = {action};
        auto* pill = new InstitutionStudentActionPill(c.services(), in);
        // The name draws in its own ink, which follows the look.
        auto* name = pill->findChild<ui::TextLabel*>(QStringLiteral("player-identity-name"));
        ASSERT_TRUE(name);
        // Remembers the ink and style the row got while it had no scope around it. The checks
        // after showing compare against these.
        const QColor built = name->ink();
        const QString builtAction = action->styleSheet();

        auto* scope = new DashboardViewScope(first, pill);
        QWidget host;
        auto* box = new QVBoxLayout(&host);
        box->addWidget(scope);
        host.resize(900, 400);
        host.show();
        // These lines also pin down the look a row is built in, which is colourful. Under a
        // colourful scope nothing may change when the row is shown, and under a classic one both
        // the ink and the style must differ.
        EXPECT_EQ(name->ink() == built, first == DashboardViewMode::colourful);
        EXPECT_EQ(action->styleSheet() == builtAction, first == DashboardViewMode::colourful);
        const QColor firstName = name->ink();
        const QString firstAction = action->styleSheet();

        // Hidden and shown again in the same look: nothing changes.
        pill->hide();
        pill->show();
        EXPECT_EQ(name->ink(), firstName);

        // The row is visible here, so the new look must reach it at once, without being hidden and
        // shown.
        scope->install(then, DashboardPalette::forMode(then));
        EXPECT_NE(name->ink(), firstName) << "the name follows the new look";
        EXPECT_NE(action->styleSheet(), firstAction) << "the action follows the new look";
        pill->hide();
        // The look goes back while the row is hidden. The check waits until the row is shown
        // again, because that is the moment by which it must have caught up.
        scope->install(first, DashboardPalette::forMode(first));
        pill->show();
        EXPECT_EQ(name->ink(), firstName) << "a look changed while hidden is shown";
    }
}

// Rows of one size share their painted background only within one look and one selection.
TEST_F(CentrePill, RowBackgroundsFollowTheirLookAndSelection) {
    using shared::DashboardPalette;
    using shared::DashboardViewMode;
    // Allows each channel, alpha included, to differ by up to 3 of 255, which absorbs rounding in
    // blending and painting. A red of 100 matches 103 but not 104.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3 && std::abs(a.alpha() - b.alpha()) <= 3;
    };
    // All four rows have the same text and the same width. A background kept by size alone would
    // hand a later pass the colours of an earlier one, and the pixel check would catch it.
    for (const DashboardViewMode mode : {DashboardViewMode::classic, DashboardViewMode::colourful})
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(mode == DashboardViewMode::classic ? "classic" : "colourful")
                             .arg(selected ? "selected" : "not selected")
                             .toStdString());
            InstitutionStudentActionPill::Inputs in;
            in.name = QStringLiteral("Ann");
            in.learnerKey = QStringLiteral("ann");
            in.title = QStringLiteral("Lesson 1");
            in.listMode = true;
            in.selected = selected;
            in.onSelect = [] {};
            auto* pill = new InstitutionStudentActionPill(c.services(), in);
            auto host = shownAt(new shared::DashboardViewScope(mode, pill), 900);
            const DashboardPalette& palette = DashboardPalette::forMode(mode);
            // A selected row shows the accent laid over the surface at 0.14, and an unselected one
            // shows the plain card surface, both from the palette of the mode under test.
            const QColor expected =
                selected ? palette.surfaceFor(palette.accent, 0.14) : palette.cardSurface;
            const QImage painted = pill->row()->grab().toImage();
            // Samples halfway across and 6 pixels down, so x 450 in a picture 900 wide. The point
            // has to miss the border and the text, so a change in the row's padding may mean
            // moving it.
            const QColor inside = painted.pixelColor(painted.width() / 2, 6);
            EXPECT_TRUE(near(inside, expected))
                << inside.name(QColor::HexArgb).toStdString() << " for "
                << expected.name(QColor::HexArgb).toStdString();
        }
}
