/*
 * Checks the look that family pages share: the frame with its app bar and centred column,
 * plain-text labels, the theme, and a navigation that is a bottom bar or, in a wide workspace, a
 * rail. The navigation passes taps to a callback and leaves its selection alone until the owner
 * sets it. Language comes from a property of the page and has to reach parts that were built
 * before they were placed there. Text scale comes from overrides that the fixture clears, and it
 * decides the bar's height and the wrapping of its items.
 */
#include "app/core/platform/ui_platform.h"
#include "app/features/family_presentation/family_layout.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/family_look.h"
#include "app/screens/family_kit/zovu_wallet.h"
#include "app/ui/desktop_workspace.h"
#include "app/ui/language_scope.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using family::FamilyNavigation;
using family::FamilyNavItem;

namespace {

class FamilyLookTest : public ::testing::Test {
protected:
    // Clears both overrides after each test, so the larger app bar and wrapped items of a 1.6
    // scale can't turn up in a test that sets no scale.
    void TearDown() override { platform::overrideUiSettings(std::nullopt, std::nullopt); }
};

// A page in the given language, for components that read their copy from where they sit.
QWidget* familyPage(const QString& language) {
    auto* page = new QWidget;
    page->setProperty(ui::kOpeningLanguageProperty, language);
    return page;
}

// The row test divides the bar's width by four or by two, so it depends on there being four items
// here.
std::vector<FamilyNavItem> parentHomeItems() {
    return {{QStringLiteral("Home"), {}},
            {QStringLiteral("Players"), {}},
            {QStringLiteral("My Team"), {}},
            {QStringLiteral("You"), {}}};
}

// "Do" is an id whose shown text differs from it, "My Missions" in English, which makes it the
// useful item for telling ids from labels.
std::vector<FamilyNavItem> hubItems() {
    return {{QStringLiteral("Play"), {}},
            {QStringLiteral("Do"), {}},
            {QStringLiteral("Schedule"), {}},
            {QStringLiteral("Rewards"), {}}};
}

// Both forms of the navigation name their buttons by item id, so this finds an item in the bar and
// in the rail alike. The result is null when no such item exists.
QAbstractButton* navItem(const QWidget* root, const QString& id) {
    return root->findChild<QAbstractButton*>(QStringLiteral("family-nav-") + id);
}

} // namespace

TEST_F(FamilyLookTest, FrameAppBarGrowsOnlyAboveOneAndAHalfTextScale) {
    struct Case {
        double scale;
        int height;
    };
    // 1.5 is the last scale with the low bar: it still gives 64, and 1.6 gives 104.
    for (const Case c : {Case{1.0, 64}, Case{1.5, 64}, Case{1.6, 104}, Case{2.0, 104}}) {
        SCOPED_TRACE(c.scale);
        platform::overrideUiSettings(c.scale, false);
        // The function and the built bar are checked against the same number, so a frame that
        // ignored the function would show up below.
        EXPECT_EQ(family::familyAppBarHeight(c.scale), c.height);
        auto* title = new QLabel(QStringLiteral("An action"));
        // The label is made without a parent and handed over as an action; the frame must move it
        // into the bar, which the parent check confirms.
        test::WidgetHarness h(new family::FamilyLiveFrame(QStringLiteral("Kiran"), {}, {title}));
        auto* bar = h.find<QFrame>(QStringLiteral("family-live-frame-app-bar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->height(), c.height);
        // No automatic back control in the frame, and the action stands in the bar.
        EXPECT_EQ(title->parentWidget(), bar);
        EXPECT_EQ(h.widget()->findChildren<QToolButton*>().size(), 0);
    }
}

TEST_F(FamilyLookTest, FrameCentresItsColumnAtMostElevenHundredTwentyWide) {
    auto* body = new QLabel(QStringLiteral("Body"));
    test::WidgetHarness h(new family::FamilyLiveFrame(QStringLiteral("Title"), {body}),
                          QSize(1600, 800));
    auto* content = h.find<QWidget>(QStringLiteral("family-live-frame-content"));
    ASSERT_NE(content, nullptr);
    // The window is 1600 wide, so the column stops at 1120 and leaves 240 on either side. The body
    // label fills the column instead of keeping its own narrower size.
    EXPECT_EQ(content->width(), 1120);
    EXPECT_EQ(body->width(), 1120);
    const QRect r = test::windowRect(content);
    // QRect rounds the centre of an even width down, here to 799, so the check allows a small
    // difference from 800.
    EXPECT_NEAR(r.center().x(), 800, 2);
}

TEST_F(FamilyLookTest, FamilyTextsShowAsTypedNeverAsMarkup) {
    // With its tags this text would be taken for rich text by a QLabel left on automatic format,
    // and the name would appear in bold without the tags.
    const QString name = QStringLiteral("<b>Kiran</b> & <i>co</i>");
    auto* page = new QWidget;
    new family::FamilySection(name, name, page);
    new family::FamilyEmpty(name, name, {}, page);
    new family::FamilyLiveFrame(name, {}, {}, page);
    test::WidgetHarness h(page);
    const auto labels = page->findChildren<QLabel*>();
    int showing = 0;
    for (QLabel* label : labels) {
        if (label->text() != name)
            continue;
        ++showing;
        // The format is checked by itself because text() returns the same string whether the label
        // draws it as markup or as typed.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    // Two texts from the section, two from the empty state and one frame title. The count keeps
    // the loop from passing just because no label matched.
    EXPECT_EQ(showing, 5);
}

TEST_F(FamilyLookTest, ThemeAsksForSenAndFallsBackToTheApplicationFont) {
    const family::FamilyTheme t = family::FamilyLook::theme();
    EXPECT_EQ(t.seed, QColor::fromRgba(0xFF6550A1));
    EXPECT_EQ(t.palette.color(QPalette::Window), QColor::fromRgba(0xFFFAF8FD));
    // Asks for some family, not for a particular one, so the test passes whether or not Sen is
    // installed on the machine.
    EXPECT_FALSE(t.font.family().isEmpty());
}

TEST_F(FamilyLookTest, BottomBarLabelsInBothLanguages) {
    struct Case {
        const char* language;
        const char* id;
        // The short label drawn in the bar, while the next field is the accessible name. They
        // differ for "Do" in Afrikaans: the bar draws "Missies" and the spoken name stays "My
        // Missies". An id without copy is shown and spoken as it stands.
        const char* shown;
        const char* spoken;
    };
    const Case cases[] = {
        {"en", "Do", "My Missions", "My Missions"},
        {"en", "Play", "Play", "Play"},
        {"af", "Do", "Missies", "My Missies"},
        {"af", "Play", "Speel", "Speel"},
        {"af", "Unknown id", "Unknown id", "Unknown id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.id);
        QWidget* page = familyPage(QString::fromLatin1(c.language));
        auto* nav =
            new FamilyNavigation(QStringLiteral("Play"), {{QString::fromUtf8(c.id), {}}}, {}, page);
        test::WidgetHarness h(page, QSize(400, 200));
        QAbstractButton* item = navItem(page, QString::fromUtf8(c.id));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->property("shortLabel").toString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(nav->shortLabel(QString::fromUtf8(c.id)), QString::fromUtf8(c.shown));
        EXPECT_EQ(item->accessibleName(), QString::fromUtf8(c.spoken));
        // Without a desktop workspace around it the navigation keeps the bar form.
        EXPECT_FALSE(nav->showsRail());
    }
}

TEST_F(FamilyLookTest, BottomBarSharesOneRowOrWrapsTwoToARow) {
    struct Case {
        double scale;
        int width;
        int rows;
    };
    // At normal scale four items fit one row even at 400. At 1.6 the width decides: 480 wraps them
    // into two rows of two, 700 keeps one row.
    for (const Case c :
         {Case{1.0, 400, 1}, Case{1.0, 900, 1}, Case{1.6, 480, 2}, Case{1.6, 700, 1}}) {
        SCOPED_TRACE(testing::Message() << c.scale << " at " << c.width);
        platform::overrideUiSettings(c.scale, false);
        auto* nav = new FamilyNavigation(QStringLiteral("Home"), parentHomeItems(), {});
        test::WidgetHarness h(nav, QSize(c.width, 300));
        auto* bar = h.find<QFrame>(QStringLiteral("family-nav-bar"));
        ASSERT_NE(bar, nullptr);
        // The bar stops growing at 640 and stays centred, so in the 900 window there is free space
        // on both sides.
        EXPECT_LE(bar->width(), 640);
        const QRect barRect = test::windowRect(bar);
        EXPECT_NEAR(barRect.center().x(), c.width / 2, 1);
        // Collects the distinct top positions of the buttons; their number is the number of rows.
        QList<int> tops;
        for (const FamilyNavItem& item : parentHomeItems()) {
            QAbstractButton* button = navItem(nav, item.id);
            ASSERT_NE(button, nullptr);
            if (!tops.contains(button->y()))
                tops << button->y();
            // The buttons share the contents width less 16. Contents of 640 would leave 624, so
            // 156 for a button in one row of four or 312 in a row of two; the tolerance takes up
            // rounding.
            const int inner = bar->contentsRect().width() - 16;
            EXPECT_NEAR(button->width(), inner / (c.rows == 1 ? 4 : 2), 2);
        }
        EXPECT_EQ(tops.size(), c.rows);
    }
}

TEST_F(FamilyLookTest, BottomBarReportsTapsAndLeavesSelectionToItsOwner) {
    QStringList tapped;
    auto* nav = new FamilyNavigation(QStringLiteral("Play"), hubItems(),
                                     [&](const QString& id) { tapped << id; });
    test::WidgetHarness h(nav, QSize(420, 200));
    EXPECT_TRUE(navItem(nav, QStringLiteral("Play"))->isChecked());
    ASSERT_TRUE(h.click(QStringLiteral("family-nav-Do")));
    EXPECT_EQ(tapped, QStringList{QStringLiteral("Do")});
    // The tap has been reported, yet "Play" stays checked: a button that toggled itself would show
    // a page the owner may not have opened. The selection moves with setSelectedId() below.
    EXPECT_TRUE(navItem(nav, QStringLiteral("Play"))->isChecked());
    EXPECT_FALSE(navItem(nav, QStringLiteral("Do"))->isChecked());
    nav->setSelectedId(QStringLiteral("Do"));
    EXPECT_TRUE(navItem(nav, QStringLiteral("Do"))->isChecked());
    EXPECT_FALSE(navItem(nav, QStringLiteral("Play"))->isChecked());
    // An id of no item leaves every item unselected.
    nav->setSelectedId(QStringLiteral("Elsewhere"));
    for (const FamilyNavItem& item : hubItems())
        EXPECT_FALSE(navItem(nav, item.id)->isChecked()) << item.id.toStdString();
}

TEST_F(FamilyLookTest, DesktopRailTitledTessalySelectsDoFromMyMissions) {
    for (const char* language : {"en", "af"}) {
        SCOPED_TRACE(language);
        platform::overrideUiSettings(1.0, false);
        QStringList tapped;
        std::vector<FamilyNavItem> items = hubItems();
        // The hub's items have no "Home", so it is put in front; the navigation starts with that
        // id selected and needs an item to check.
        items.insert(items.begin(), {QStringLiteral("Home"), {}});
        QWidget* page = familyPage(QString::fromLatin1(language));
        auto* nav = new FamilyNavigation(QStringLiteral("Home"), items,
                                         [&](const QString& id) { tapped << id; });
        // The workspace is given the navigation and decides its form by width: at 1280 it is a
        // rail, and after the resize to 900 the same object is a bar again.
        auto* workspace = new ui::DesktopWorkspace(new QWidget, nav, true, page);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(workspace);
        test::WidgetHarness h(page, QSize(1280, 720));
        ASSERT_TRUE(nav->showsRail());
        // The title is expected to be the same in both languages, unlike the rows under it.
        EXPECT_EQ(h.find<QLabel>(QStringLiteral("desktop-destination-rail-title"))->text(),
                  QStringLiteral("Tessaly"));
        QAbstractButton* row = navItem(page, QStringLiteral("Do"));
        ASSERT_NE(row, nullptr);
        // The rail shows the full label, "My Missies", where the bottom bar shortens it to
        // "Missies".
        EXPECT_EQ(row->text(), QString::fromLatin1(language) == u"af"
                                   ? QStringLiteral("My Missies")
                                   : QStringLiteral("My Missions"));
        ASSERT_TRUE(h.click(QStringLiteral("family-nav-Do")));
        EXPECT_EQ(tapped, QStringList{QStringLiteral("Do")});
        // As in the bar, a tap on a rail row leaves the selection with the owner, so "Home" is
        // still checked.
        EXPECT_TRUE(navItem(page, QStringLiteral("Home"))->isChecked());

        // A narrow window turns the rail back into the bottom bar.
        h.resize(QSize(900, 720));
        EXPECT_FALSE(nav->showsRail());
        EXPECT_NE(h.find<QFrame>(QStringLiteral("family-nav-bar")), nullptr);
    }
}

TEST_F(FamilyLookTest, ComponentsMadeBeforeTheyArePlacedTakeTheirPagesLanguage) {
    // Screens build their parts first and lay them out after; the parts then read Afrikaans.
    auto* nav = new FamilyNavigation(QStringLiteral("Do"), hubItems(), {});
    // Nothing is known and the data isn't stale, yet the line asks to connect: that line depends
    // on the missing balance, not on the stale flag.
    auto* wallet = new family::KidWallet({std::nullopt, std::nullopt, std::nullopt, false});
    auto* card = new family::ZovuWalletCard({});
    // The page is made after the three parts, so at their construction there is no parent to ask
    // for a language. They have to read their copy again once placed, or they would stay English.
    QWidget* page = familyPage(QStringLiteral("af"));
    auto* layout = new QVBoxLayout(page);
    // Adding a widget to the page's layout makes the page its parent, which is what lets the part
    // reach the page's language and leaves its deletion to the page.
    layout->addWidget(nav);
    layout->addWidget(wallet);
    layout->addWidget(card);
    test::WidgetHarness h(page, QSize(420, 900));
    EXPECT_EQ(navItem(page, QStringLiteral("Do"))->property("shortLabel").toString(),
              QStringLiteral("Missies"));
    EXPECT_EQ(h.find<QLabel>(QStringLiteral("kid-wallet-line"))->text(),
              QStringLiteral("Koppel om na te gaan"));
    EXPECT_EQ(h.find<QLabel>(QStringLiteral("zovu-wallet-title"))->text(),
              QStringLiteral("Zovu-beursie"));
}
