/*
 * Checks the Zovu widgets on two levels: size rules called as plain functions with numbers, and
 * real widgets shown at a set window size and then read back through object names, geometry and
 * texts. Many tests loop over a table, build a new widget for each row and use SCOPED_TRACE to
 * tell which row failed. Text scale and reduced motion come from a platform override that is set
 * before the widget is built and cleared by the fixture after the test. Language comes from a
 * property on the page or from a language scope around the shell.
 */
#include "app/core/platform/ui_platform.h"
#include "app/features/family_presentation/family_layout.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_kit/zovu_wallet.h"
#include "app/ui/decorative.h"
#include "app/ui/language_picker.h"
#include "app/ui/language_scope.h"
#include "app/ui/text_label.h"
#include "app/ui/zovu_look.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tessaly;
using family::ZovuShell;
using family::ZovuShellOptions;

namespace {

// Tests that change the text scale or motion setting must use this fixture. The override is made
// through a free function and belongs to no widget, so without a reset it would carry over into
// the next test.
class ZovuKitTest : public ::testing::Test {
protected:
    // Two empty optionals drop both overrides, the text scale first and reduced motion second.
    // TearDown also runs after a failed ASSERT has left a test early, which a reset at the end of
    // a test body would not.
    void TearDown() override { platform::overrideUiSettings(std::nullopt, std::nullopt); }
};

// A missing label and a label without text both give an empty string. A row that expects ""
// therefore accepts either, while a row that expects text fails with a readable difference instead
// of crashing on a null pointer.
QString zovuLabel(const QWidget* root, const QString& name) {
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

} // namespace

TEST_F(ZovuKitTest, MotionIsZeroUnderReducedMotion) {
    platform::overrideUiSettings(1.0, false);
    // With no arguments the duration is 180; a duration passed as the second argument comes back
    // unchanged. Reduced motion overrides both and gives 0.
    EXPECT_EQ(family::ZovuLook::motion(), 180);
    EXPECT_EQ(family::ZovuLook::motion(nullptr, 110), 110);
    platform::overrideUiSettings(1.0, true);
    EXPECT_EQ(family::ZovuLook::motion(), 0);
    EXPECT_EQ(family::ZovuLook::motion(nullptr, 220), 0);
}

TEST_F(ZovuKitTest, PageRules) {
    // The height left after taking off the keyboard decides, and the limit lies at 650: 1000 - 351
    // = 649 is compact, 1000 - 350 = 650 is not.
    EXPECT_TRUE(family::zovuCompact(640));
    EXPECT_FALSE(family::zovuCompact(700));
    EXPECT_TRUE(family::zovuCompact(1000, 400)); // an open keyboard leaves 600
    EXPECT_TRUE(family::zovuCompact(1000, 351)); // 649 left
    EXPECT_FALSE(family::zovuCompact(1000, 350));

    struct Bar {
        bool compact;
        double scale;
        int height;
    };
    // The bar stays at 56 up to a scale of at least 1.3 and has grown by 1.5. The two grown
    // heights fit 36 + 48 * scale: 36 + 72 = 108 and 36 + 120 = 156. A compact page keeps 56 even
    // at scale 2.0.
    for (const Bar b : {Bar{false, 1.5, 108}, Bar{false, 2.5, 156}, Bar{false, 1.3, 56},
                        Bar{false, 1.0, 56}, Bar{true, 2.0, 56}}) {
        SCOPED_TRACE(testing::Message() << b.compact << " " << b.scale);
        EXPECT_EQ(family::zovuAppBarHeight(b.compact, b.scale), b.height);
    }

    struct Sheet {
        int window;
        int keyboard;
        int height;
        // True when the main button scrolls with the sheet's content because the sheet is too low
        // to keep it apart. In these rows 320 and below puts it in the list, 520 and above does
        // not.
        bool buttonInList;
    };
    // The heights fit 92 percent of the window less the keyboard, then held between 160 and 900. A
    // window of 1000 gives 920, cut to 900; with a keyboard of 400 it gives 920 - 400 = 520, so
    // the upper limit applies after the subtraction. A window of 150 gives 138, raised to 160,
    // which is more than the window itself.
    for (const Sheet s : {Sheet{1000, 0, 900, false}, Sheet{150, 0, 160, true},
                          Sheet{1000, 400, 520, false}, Sheet{1000, 600, 320, true}}) {
        SCOPED_TRACE(testing::Message() << s.window << " with keyboard " << s.keyboard);
        EXPECT_EQ(family::zovuSheetHeight(s.window, s.keyboard), s.height);
        EXPECT_EQ(family::zovuSheetButtonInList(s.window, s.keyboard), s.buttonInList);
    }

    // Stacking needs both large text and a narrow area: widening 400 to 480 or lowering the scale
    // from 1.5 to 1.4 is enough to undo it.
    EXPECT_TRUE(family::zovuSectionStacked(1.5, 400));
    EXPECT_FALSE(family::zovuSectionStacked(1.5, 480));
    EXPECT_FALSE(family::zovuSectionStacked(1.4, 400));
}

TEST_F(ZovuKitTest, ShellSubtitleLineByModeAndLanguage) {
    struct Case {
        const char* language;
        bool child;
        // Without a value the shell forms the line itself from the mode and the language. A given
        // text replaces the whole line, including the leading "Tessaly ·".
        std::optional<QString> subtitle;
        const char* line;
    };
    const Case cases[] = {
        {"en", true, std::nullopt, "Tessaly · Player"},
        {"en", false, std::nullopt, "Tessaly · My Team"},
        {"af", true, std::nullopt, "Tessaly · Speler"},
        {"af", false, std::nullopt, "Tessaly · My Span"},
        {"en", false, QStringLiteral("Kiran's week"), "Kiran's week"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto* page = new QWidget;
        // The language is put on the page before the shell is created inside it, so it is already
        // there whenever the shell looks it up, during construction or on being shown.
        page->setProperty(ui::kOpeningLanguageProperty, QString::fromLatin1(c.language));
        ZovuShellOptions o;
        o.title = QStringLiteral("Missions");
        o.subtitle = c.subtitle;
        o.childMode = c.child;
        auto* shell = new ZovuShell(o, page);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(shell);
        test::WidgetHarness h(page, QSize(1280, 720));
        // The expected lines hold a middle dot, which takes two bytes in UTF-8, so fromLatin1
        // would turn it into two characters and the comparison would fail.
        EXPECT_EQ(shell->subtitleLine(), QString::fromUtf8(c.line));
        EXPECT_EQ(zovuLabel(page, QStringLiteral("zovu-shell-subtitle")),
                  QString::fromUtf8(c.line));
    }
}

// A language switch while the page is shown reaches the app bar's subtitle.
TEST_F(ZovuKitTest, ShellSubtitleFollowsALanguageSwitch) {
    ZovuShellOptions o;
    o.title = QStringLiteral("Missions");
    o.childMode = true;
    auto* shell = new ZovuShell(o);
    auto* scope = new ui::TessalyLanguageScope(
        shell, ui::TessalyLanguageScope::Options{QStringLiteral("en"), nullptr});
    test::WidgetHarness h(scope, QSize(1280, 720));
    // Pins the starting text first; otherwise a shell that was in Afrikaans from the start would
    // also pass the check after the switch.
    EXPECT_EQ(shell->subtitleLine(), QStringLiteral("Tessaly · Player"));
    // The same shell object is asked again after the task has run, so the new text has to come
    // from an update of the existing widget and not from building another one.
    test::runTask(scope->select(QStringLiteral("af")));
    EXPECT_EQ(shell->subtitleLine(), QStringLiteral("Tessaly · Speler"));
}

TEST_F(ZovuKitTest, ShellCompactnessTitleLinesAndLanguagePickerLast) {
    struct Case {
        QSize window;
        bool compact;
        int titleLines;
    };
    // The heights lie on either side of the 650 limit. The compact bar has one title line and no
    // subtitle, the other has two title lines with the subtitle shown.
    for (const Case c : {Case{QSize(1280, 640), true, 1}, Case{QSize(1280, 700), false, 2}}) {
        SCOPED_TRACE(c.window.height());
        // The scale is pinned because the bar height checked below is 56 only while the text is
        // not large.
        platform::overrideUiSettings(1.0, false);
        ZovuShellOptions o;
        o.title = QStringLiteral("Family rewards");
        auto* action = new QToolButton;
        action->setObjectName(QStringLiteral("an-action"));
        o.actions = {action};
        auto* shell = new ZovuShell(o);
        test::WidgetHarness h(shell, c.window);
        EXPECT_EQ(shell->compact(), c.compact);
        EXPECT_EQ(shell->titleLines(), c.titleLines);
        // One comparison covers both rows: the line must be empty when compact and must not be
        // empty otherwise.
        EXPECT_EQ(shell->subtitleLine().isEmpty(), c.compact);
        EXPECT_EQ(h.find<QLabel>(QStringLiteral("zovu-shell-subtitle"))->isVisible(), !c.compact);
        EXPECT_EQ(h.find<QFrame>(QStringLiteral("zovu-shell-app-bar"))->height(), 56);
        // The title keeps off the window's top edge, the subtitle inside the bar.
        auto* title = h.find<QLabel>(QStringLiteral("zovu-shell-title"));
        ASSERT_NE(title, nullptr);
        EXPECT_GE(test::windowRect(title).top(), 12);
        auto* bar = h.find<QFrame>(QStringLiteral("zovu-shell-app-bar"));
        // The lowest text in the bar depends on the row, since the subtitle is hidden when compact
        // and its geometry would then say nothing about the fit.
        const QString lowest =
            QString::fromLatin1(c.compact ? "zovu-shell-title" : "zovu-shell-subtitle");
        EXPECT_LE(test::windowRect(h.find<QLabel>(lowest)).bottom(),
                  test::windowRect(bar).bottom());
        // The language picker ends the bar, after the page's own action.
        auto* picker = h.find<QToolButton>(ui::TessalyLanguagePicker::kObjectName);
        ASSERT_NE(picker, nullptr);
        // x() is relative to the parent widget, so this order can be compared only while the
        // action and the picker share one parent.
        EXPECT_GT(picker->x(), action->x());
        // The back button is there by default, as this shell never sets showBack; the bare shell
        // below switches it off and must have none.
        EXPECT_NE(h.find<QToolButton>(QStringLiteral("zovu-shell-back")), nullptr);
    }
    // With no actions of its own the picker is still there.
    ZovuShellOptions bare;
    bare.title = QStringLiteral("Bare");
    bare.showBack = false;
    test::WidgetHarness h(new ZovuShell(bare), QSize(800, 800));
    EXPECT_NE(h.find<QToolButton>(ui::TessalyLanguagePicker::kObjectName), nullptr);
    EXPECT_EQ(h.find<QToolButton>(QStringLiteral("zovu-shell-back")), nullptr);
}

TEST_F(ZovuKitTest, ShellRailReplacesBottomNavigationOnlyOnTheDesktopLayout) {
    struct Case {
        QSize window;
        double scale;
        bool rail;
        int width;
    };
    // The rail needs a wide window and text that is not too large: 1400 wide has it at scale 1.0
    // and loses it at 1.7. Without the rail the content limit is 980 although the options ask for
    // 1440.
    const Case cases[] = {{QSize(1000, 800), 1.0, false, 980},
                          {QSize(1400, 900), 1.0, true, 1440},
                          {QSize(1400, 900), 1.7, false, 980}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << " at " << c.scale);
        platform::overrideUiSettings(c.scale, false);
        ZovuShellOptions o;
        o.title = QStringLiteral("Hub");
        o.maxContentWidth = 1440;
        o.body = new QWidget;
        o.bottomNavigation = new QLabel(QStringLiteral("bottom"));
        // Both navigations are handed over in every row, and the shell shows exactly one of them.
        // The options keep the pointers, so the test can ask the two widgets directly afterwards.
        o.desktopRail = new QLabel(QStringLiteral("rail"));
        auto* shell = new ZovuShell(o);
        test::WidgetHarness h(shell, c.window);
        EXPECT_EQ(shell->desktop(), c.rail);
        EXPECT_EQ(o.desktopRail->isVisible(), c.rail);
        EXPECT_EQ(o.bottomNavigation->isVisible(), !c.rail);
        EXPECT_EQ(shell->contentWidthLimit(), c.width);
        EXPECT_LE(h.find<QWidget>(QStringLiteral("zovu-shell-content"))->width(), c.width);
    }
}

TEST_F(ZovuKitTest, SectionActionButton) {
    struct Case {
        std::optional<QString> label;
        bool action;
        const char* button; // "" for none
    };
    // The action decides whether there is a button, not the label: "More" without an action gives
    // none, and an action without a label gets the default "See all".
    const Case cases[] = {{QStringLiteral("More"), false, ""},
                          {std::nullopt, true, "See all"},
                          {QStringLiteral("Open all"), true, "Open all"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        int runs = 0;
        auto* section = new family::ZovuSection(QStringLiteral("Missions"), c.label,
                                                c.action ? std::function<void()>([&] { ++runs; })
                                                         : std::function<void()>());
        test::WidgetHarness h(section, QSize(600, 120));
        auto* button = h.find<QPushButton>(QStringLiteral("zovu-section-action"));
        // A missing button is read as an empty string so that it can be compared with the "" in
        // the table.
        EXPECT_EQ(button ? button->text() : QString(), QString::fromUtf8(c.button));
        if (button) {
            EXPECT_TRUE(h.click(QStringLiteral("zovu-section-action")));
            EXPECT_EQ(runs, 1);
        }
    }
}

TEST_F(ZovuKitTest, SectionButtonDropsBelowTheTitleWhenLargeTextMeetsANarrowArea) {
    // Scale 1.5 with a width of 400 meets both conditions for stacking.
    platform::overrideUiSettings(1.5, false);
    auto* section = new family::ZovuSection(QStringLiteral("Missions"), std::nullopt, [] {});
    test::WidgetHarness h(section, QSize(400, 200));
    EXPECT_TRUE(section->stacked());
    auto* title = h.find<QLabel>(QStringLiteral("zovu-section-title"));
    auto* button = h.find<QPushButton>(QStringLiteral("zovu-section-action"));
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so a button that
    // begins there or lower is below the title and not beside it.
    EXPECT_GE(button->y(), title->geometry().bottom());
    // Only the width changes. The section has to work out its arrangement again on a resize, not
    // just once when it is built.
    h.resize(QSize(480, 200));
    EXPECT_FALSE(section->stacked());
}

// The coins beside an amount are decoration: assistive technology is told they are not there.
// The divider is one line in the divider colour in the middle of its 24 pixels.
TEST_F(ZovuKitTest, CoinsAreHiddenFromAssistiveTechnologyAndTheDividerKeepsItsSpace) {
    family::ZovuWalletInput in;
    in.amount = 12;
    family::ZovuWalletCard wallet(in);
    auto* coin = wallet.findChild<family::ZovuCoin*>();
    ASSERT_NE(coin, nullptr);
    // This coin is made without a parent, so the unique_ptr is what deletes it; the other coin
    // belongs to the wallet it was found in.
    std::unique_ptr<QLabel> razur(family::familyRazurCoin(20));
    for (QWidget* w : {static_cast<QWidget*>(coin), static_cast<QWidget*>(razur.get())}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(ui::isDecorative(w));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->state().invisible);
        EXPECT_TRUE(face->text(QAccessible::Name).isEmpty());
    }
    // Hiding must stop at the coin. If the whole card were decorative, the amount would be lost to
    // assistive technology as well.
    EXPECT_FALSE(ui::isDecorative(&wallet));

    family::ZovuDivider divider;
    // No layout sizes this widget, so the test gives it the height that its own size hint asks
    // for.
    divider.resize(100, divider.sizeHint().height());
    EXPECT_EQ(divider.height(), 24);
    const QImage drawn = divider.grab().toImage();
    // Row 4 serves as the sample of the background. Row 12 must differ from it while rows 11 and
    // 13 must equal it, which leaves a line exactly one pixel high. The row numbers assume a
    // device pixel ratio of 1, since grab() returns device pixels.
    EXPECT_NE(drawn.pixel(50, 12), drawn.pixel(50, 4)) << "the line";
    EXPECT_EQ(drawn.pixel(50, 11), drawn.pixel(50, 4)) << "one pixel high";
    EXPECT_EQ(drawn.pixel(50, 13), drawn.pixel(50, 4));
}

// A label given no role is muted body text; the kit's titles and headings name theirs and keep
// the text colour, so they stay readable over the muted text around them.
TEST_F(ZovuKitTest, TheDefaultLabelIsMutedBodyTextAndTitlesKeepTheTextColour) {
    const QFont body = family::ZovuLook::font(family::ZovuText::BodyMedium);
    std::unique_ptr<ui::TextLabel> plain(family::zovuLabel(QStringLiteral("Saved for later")));
    EXPECT_EQ(plain->ink(), QColor::fromRgba(family::zovu::kMuted));
    // The size is compared with the look's own body font and not with a number, so changing that
    // font does not break this check.
    EXPECT_EQ(plain->font().pixelSize(), body.pixelSize());
    EXPECT_EQ(plain->font().weight(), QFont::Normal);
    EXPECT_TRUE(plain->wordWrap());
    EXPECT_EQ(plain->textFormat(), Qt::PlainText);
    std::unique_ptr<ui::TextLabel> titled(
        family::zovuLabel(QStringLiteral("This week"), nullptr, family::ZovuText::TitleMedium));
    EXPECT_EQ(titled->ink(), QColor::fromRgba(family::zovu::kText));
    EXPECT_EQ(titled->font().weight(), QFont::Bold);

    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->addWidget(new family::ZovuSection(QStringLiteral("Missions")));
    column->addWidget(
        new family::ZovuEmpty(QStringLiteral("No missions"), QStringLiteral("Add one"), {}));
    column->addWidget(new family::ZovuDestination(QStringLiteral("Rewards"),
                                                  QStringLiteral("Ideas"), {},
                                                  QColor::fromRgba(family::zovu::kMint), {}));
    // Each row ties an object name to its colour. The lookup is by ui::TextLabel, so a text
    // rebuilt as a plain QLabel is reported as missing by the ASSERT, with its name.
    const struct {
        const char* name;
        QRgb ink;
    } rows[] = {
        {"zovu-section-title", family::zovu::kText},
        {"zovu-empty-title", family::zovu::kText},
        {"zovu-empty-message", family::zovu::kMuted},
        {"zovu-destination-title", family::zovu::kText},
        {"zovu-destination-subtitle", family::zovu::kMuted},
    };
    for (const auto& row : rows) {
        auto* label = page.findChild<ui::TextLabel*>(QString::fromLatin1(row.name));
        ASSERT_NE(label, nullptr) << row.name;
        EXPECT_EQ(label->ink(), QColor::fromRgba(row.ink)) << row.name;
    }
}

TEST_F(ZovuKitTest, WalletCardTexts) {
    struct Case {
        const char* what;
        const char* language;
        // The amount comes first and is optional, because unknown and zero differ: no value is
        // shown as a dash with "Connect to check", while 0 is shown as "0" like any other amount.
        // The second member selects the parent's wallet, and a name at the end replaces the
        // wallet's title.
        family::ZovuWalletInput input;
        const char* title;
        const char* amount;
        // The leading space belongs to the expected text. The unit is a label of its own beside
        // the amount, and the comparison is exact.
        const char* unit;
        const char* label;
        const char* connection;
    };
    const Case cases[] = {
        {"parent, confirmed",
         "en",
         {1250, true, false},
         "Parent Zovu wallet",
         "1250",
         " Raviz to give",
         "Family Raviz available",
         ""},
        {"player, unknown",
         "en",
         {std::nullopt, false, true},
         "Zovu wallet",
         "—",
         " Raviz to use",
         "My Raviz",
         "Connect to check"},
        {"player, zero, last confirmed",
         "en",
         {0, false, true},
         "Zovu wallet",
         "0",
         " Raviz to use",
         "My Raviz",
         "Last confirmed · connect to refresh"},
        {"player named, Afrikaans",
         "af",
         {5, false, false, QStringLiteral("Kiran")},
         "Kiran",
         "5",
         " Raviz om te gebruik",
         "My Raviz",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* page = new QWidget;
        page->setProperty(ui::kOpeningLanguageProperty, QString::fromLatin1(c.language));
        auto* card = new family::ZovuWalletCard(c.input, page);
        test::WidgetHarness h(page, QSize(420, 520));
        EXPECT_EQ(card->objectName(), c.input.parentWallet ? QStringLiteral("parent-zovu-wallet")
                                                           : QStringLiteral("player-zovu-wallet"));
        EXPECT_EQ(zovuLabel(page, QStringLiteral("zovu-wallet-title")), QString::fromUtf8(c.title));
        EXPECT_EQ(zovuLabel(page, QStringLiteral("zovu-wallet-amount")),
                  QString::fromUtf8(c.amount));
        EXPECT_EQ(zovuLabel(page, QStringLiteral("zovu-wallet-unit")), QString::fromUtf8(c.unit));
        EXPECT_EQ(zovuLabel(page, QStringLiteral("zovu-wallet-label")), QString::fromUtf8(c.label));
        EXPECT_EQ(zovuLabel(page, QStringLiteral("zovu-wallet-connection")),
                  QString::fromUtf8(c.connection));
    }
}

TEST_F(ZovuKitTest, SheetClosesWithoutAnAnswerAndPlacesItsMainButton) {
    struct Case {
        int height;
        bool inList;
        int sheet;
    };
    // The panel heights follow the sheet rule without a keyboard: 1000 gives 920, cut to 900; 700
    // gives 644; 420 gives 386.4, so 386, which is low enough to move the button into the list.
    for (const Case c : {Case{1000, false, 900}, Case{700, false, 644}, Case{420, true, 386}}) {
        SCOPED_TRACE(c.height);
        auto* page = new QWidget;
        test::WidgetHarness h(page, QSize(900, c.height));
        auto* confirm = new QPushButton(QStringLiteral("Save"));
        confirm->setObjectName(QStringLiteral("sheet-save"));
        auto* sheet = new family::ZovuSheet(page, {QStringLiteral("Choose a picture"),
                                                   QStringLiteral("For Pizza night"),
                                                   {new QLabel(QStringLiteral("Content"))},
                                                   confirm});
        // The state is fetched before the sheet opens and held separately. After the click on
        // close the test reads only this handle and does not touch the sheet again.
        auto state = sheet->state();
        sheet->open();
        test::pump(0);
        EXPECT_EQ(sheet->mainButtonInList(), c.inList);
        EXPECT_EQ(sheet->panel()->height(), c.sheet);
        // The panel stands on the page's lower edge. The last row of a page 1000 high is 999,
        // hence the - 1.
        EXPECT_EQ(sheet->panel()->geometry().bottom(), c.height - 1);
        EXPECT_TRUE(confirm->isVisible());
        EXPECT_TRUE(h.click(QStringLiteral("zovu-sheet-close")));
        test::pump(0);
        // Closing still opens the gate, so a caller waiting on it is released and has to expect an
        // empty answer.
        EXPECT_TRUE(state->done.isOpen());
        EXPECT_FALSE(state->answer.has_value());
    }
}

TEST_F(ZovuKitTest, NoticeAndEmptyCarryTheirTextsForAssistiveTechnology) {
    auto* page = new QWidget;
    auto* notice = new family::ZovuNotice(QStringLiteral("Saved on this device"), page);
    new family::ZovuEmpty(QStringLiteral("<b>No missions</b>"), QStringLiteral("Add one"), {},
                          page);
    test::WidgetHarness h(page, QSize(400, 400));
    EXPECT_EQ(notice->accessibleName(), QStringLiteral("Saved on this device"));
    // The accessible name has to follow a later change of text, not just the text given at
    // construction.
    notice->setText(QStringLiteral("Back online"));
    EXPECT_EQ(notice->accessibleName(), QStringLiteral("Back online"));
    auto* title = h.find<QLabel>(QStringLiteral("zovu-empty-title"));
    ASSERT_NE(title, nullptr);
    // With plain text the angle brackets appear as typed. If Qt were left to detect the format,
    // this title would be shown in bold without its tags.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("<b>No missions</b>"));
}

TEST_F(ZovuKitTest, DestinationIsOneTapTarget) {
    int taps = 0;
    auto* page = new QWidget;
    auto* destination = new family::ZovuDestination(
        QStringLiteral("Calendar"), QStringLiteral("This week"), {}, QColor(0xFF9BDCFF),
        [&] { ++taps; }, page);
    destination->setObjectName(QStringLiteral("calendar-destination"));
    // The page has no layout, so the destination gets its place by hand; the click needs an area
    // to land on.
    destination->setGeometry(0, 0, 400, 100);
    test::WidgetHarness h(page, QSize(400, 120));
    // Title and subtitle are joined into one name with a full stop between them, so the
    // destination is announced as a single item.
    EXPECT_EQ(destination->accessibleName(), QStringLiteral("Calendar. This week"));
    EXPECT_TRUE(h.click(QStringLiteral("calendar-destination")));
    EXPECT_EQ(taps, 1);
}

// A shell made inside a page that is placed in its window later: the first frame already shows
// the bar as built for that window, with no turn of the event loop in between.
TEST_F(ZovuKitTest, AShellPlacedLaterShowsItsBarForTheWindowAtOnce) {
    platform::overrideUiSettings(1.0, false);
    QWidget window;
    window.resize(1280, 720);
    auto* column = new QVBoxLayout(&window);
    // The page has no window yet when the shell is built in it, so the shell cannot know the final
    // size at that point. It joins the window at addWidget further down.
    auto* page = new QWidget;
    ZovuShellOptions o;
    o.title = QStringLiteral("My Tessaly");
    auto* shell = new ZovuShell(o, page);
    (new QVBoxLayout(page))->addWidget(shell);
    column->addWidget(page);
    // Nothing below processes events. A bar that waited for a queued update would still be in its
    // old state here and fail the checks. The height of 720 is above the 650 limit, so the bar
    // must have two title lines and a visible subtitle.
    window.show();
    auto* title = window.findChild<ui::TextLabel*>(QStringLiteral("zovu-shell-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_FALSE(shell->compact());
    EXPECT_EQ(shell->titleLines(), 2);
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("zovu-shell-subtitle"))->isVisible());
}

// The backdrop's drawn copy is shared by size: after a resize it is the gradient of the new size,
// and a second backdrop of the old size still gets the old one.
TEST_F(ZovuKitTest, BackdropPaintsTheGradientOfItsCurrentSize) {
    // Draws the reference picture independently of the widget, sharing just the three stop colours
    // with it.
    auto expected = [](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        // The gradient ends on the last pixel and not one past it: for 300 by 200 it runs from (0,
        // 0) to (299, 199).
        QLinearGradient gradient(QPointF(0, 0), QPointF(size.width() - 1, size.height() - 1));
        gradient.setColorAt(0.0, QColor::fromRgba(family::ZovuBackdrop::kStops[0]));
        gradient.setColorAt(0.5, QColor::fromRgba(family::ZovuBackdrop::kStops[1]));
        gradient.setColorAt(1.0, QColor::fromRgba(family::ZovuBackdrop::kStops[2]));
        p.fillRect(image.rect(), gradient);
        return image;
    };
    // Compares a grid of every seventh pixel in both directions, 43 by 29 points for 300 by 200,
    // and allows each colour channel to differ by 1 for rounding. The sizes are compared first,
    // because reading a pixel outside the smaller image would be invalid.
    auto same = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); y += 7) {
            for (int x = 0; x < a.width(); x += 7) {
                const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
                if (std::abs(p.red() - q.red()) > 1 || std::abs(p.green() - q.green()) > 1 ||
                    std::abs(p.blue() - q.blue()) > 1)
                    return false;
            }
        }
        return true;
    };
    family::ZovuBackdrop first;
    first.resize(300, 200);
    EXPECT_TRUE(same(first.grab().toImage(), expected(QSize(300, 200))));
    first.resize(520, 410);
    EXPECT_TRUE(same(first.grab().toImage(), expected(QSize(520, 410))));
    // The first backdrop is still alive at 520 by 410, so a single shared copy without regard to
    // size would hand this one the wrong picture.
    family::ZovuBackdrop second;
    second.resize(300, 200);
    EXPECT_TRUE(same(second.grab().toImage(), expected(QSize(300, 200))));
}

// The bar grows with large text only while the page is not compact.
TEST_F(ZovuKitTest, ShellAppBarFollowsTheTextScaleUnlessCompact) {
    struct Case {
        QSize window;
        double scale;
        int bar;
    };
    // Heights of 800 let the bar grow by the page rule, while 640 is compact and keeps 56 even at
    // scale 2.0. The test checks both the height the shell reports and the height the frame really
    // gets.
    for (const Case c : {Case{QSize(1280, 800), 1.5, 108}, Case{QSize(1280, 800), 2.5, 156},
                         Case{QSize(1280, 800), 1.3, 56}, Case{QSize(1280, 640), 2.0, 56}}) {
        SCOPED_TRACE(testing::Message() << c.window.height() << " at " << c.scale);
        platform::overrideUiSettings(c.scale, false);
        ZovuShellOptions o;
        o.title = QStringLiteral("Missions");
        auto* shell = new ZovuShell(o);
        test::WidgetHarness h(shell, c.window);
        EXPECT_EQ(shell->appBarHeight(), c.bar);
        EXPECT_EQ(h.find<QFrame>(QStringLiteral("zovu-shell-app-bar"))->height(), c.bar);
    }
}

// Every control of the look is at least 48 by 48, whatever its text.
TEST_F(ZovuKitTest, TheLooksControlsAreAtLeastATouchTargetAndItsFontFallsBack) {
    auto* page = new QWidget;
    // The look goes on the page and not on the individual controls, so the buttons and the field
    // have to pick it up from their parent.
    family::ZovuLook::applyTo(page);
    auto* column = new QVBoxLayout(page);
    auto* filled = new QPushButton(QStringLiteral("OK"));
    auto* text = new QPushButton(QStringLiteral("x"));
    text->setFlat(true);
    auto* icon = new QToolButton;
    auto* field = new QLineEdit;
    // Left alignment keeps each control at its own width. Without it the column would stretch them
    // all, and the width check would pass whatever the look does.
    for (QWidget* w : std::initializer_list<QWidget*>{filled, text, icon, field})
        column->addWidget(w, 0, Qt::AlignLeft);
    column->addStretch(1);
    test::WidgetHarness h(page, QSize(400, 400));
    for (QWidget* w : std::initializer_list<QWidget*>{filled, text, icon}) {
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_GE(w->width(), 48);
        EXPECT_GE(w->height(), 48);
    }
    // The field is checked for height alone; its width was never in question, as it is left out of
    // the loop above.
    EXPECT_GE(field->height(), 48);
    // This machine has no "Sen": the application's font stands in.
    EXPECT_EQ(family::ZovuLook::fontFamily(), QApplication::font().family());
    EXPECT_EQ(family::ZovuLook::font(family::ZovuText::HeadlineLarge).pixelSize(), 32);
}

TEST_F(ZovuKitTest, AnOrbWithoutAnActionIsDisabledAndTakesNoPress) {
    // Reduced motion makes a press take effect at once. A scale of 1.0 right after the press
    // therefore shows that the press was ignored, not that an animation has yet to start.
    platform::overrideUiSettings(1.0, true);
    family::ZovuOrbOptions o;
    o.label = QStringLiteral("<b>Kiran</b>");
    o.selected = true;
    auto* orb = new family::ZovuOrb(o);
    test::WidgetHarness h(orb, orb->size());
    EXPECT_FALSE(orb->isEnabled());
    EXPECT_EQ(orb->accessibleName(), o.label);
    // The name reads as written in the tooltip too, never as markup.
    QTextDocument tip;
    // The tooltip is read the way Qt reads rich text. An unescaped "<b>Kiran</b>" would come out
    // as "Kiran" and no longer match the label.
    tip.setHtml(orb->toolTip());
    EXPECT_EQ(tip.toPlainText(), o.label);
    // Being disabled does not clear the selection: the orb shows as checked and still reports
    // itself selected after the press and release.
    EXPECT_TRUE(orb->isChecked());
    QTest::mousePress(orb, Qt::LeftButton, {}, orb->rect().center());
    EXPECT_EQ(orb->scale(), 1.0);
    QTest::mouseRelease(orb, Qt::LeftButton, {}, orb->rect().center());
    EXPECT_TRUE(orb->selected());
}

// A press shrinks the orb and a change of selection moves its look: animated, or at once when
// the system asks for less motion. A tap runs the action and leaves the selection to the caller.
TEST_F(ZovuKitTest, AnOrbAnimatesItsPressAndLookUnlessMotionIsReduced) {
    for (const bool reduced : {true, false}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "animated");
        platform::overrideUiSettings(1.0, reduced);
        int taps = 0;
        family::ZovuOrbOptions o;
        o.label = QStringLiteral("Ava");
        o.size = 40; // below a touch target: the orb still takes 48
        o.onTap = [&] { ++taps; };
        auto* orb = new family::ZovuOrb(o);
        test::WidgetHarness h(orb, orb->size());
        EXPECT_TRUE(orb->isEnabled());
        EXPECT_GE(orb->width(), 48);
        const QPoint centre = orb->rect().center();

        QTest::mousePress(orb, Qt::LeftButton, {}, centre);
        // When animated, the scale is still 1.0 directly after the press, because the animation
        // has had no time to move it. With reduced motion it has already arrived.
        EXPECT_EQ(orb->scale(), reduced ? family::ZovuOrb::kPressedScale : 1.0);
        if (!reduced)
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return orb->scale() == family::ZovuOrb::kPressedScale; }, 1000));
        QTest::mouseRelease(orb, Qt::LeftButton, {}, centre);
        EXPECT_EQ(taps, 1);
        EXPECT_FALSE(orb->selected());
        // The wait serves both modes: it returns at once if the scale is back already, and
        // otherwise gives the animation up to a second.
        EXPECT_TRUE(QTest::qWaitFor([&] { return orb->scale() == 1.0; }, 1000));

        orb->setSelected(true);
        EXPECT_TRUE(orb->isChecked());
        // The checked state changes immediately in both modes, while selection() is the progress
        // of the look from 0.0 to 1.0 and lags behind when animated.
        EXPECT_EQ(orb->selection(), reduced ? 1.0 : 0.0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return orb->selection() == 1.0; }, 1000));
        // A press outside the circle is no tap.
        QTest::mouseClick(orb, Qt::LeftButton, {}, QPoint(1, 1));
        // The count stays at 1 from the earlier tap. In an orb 48 wide the point (1, 1) is more
        // than 31 pixels from the centre and the radius is 24, so it lies inside the widget's
        // rectangle but outside the circle.
        EXPECT_EQ(taps, 1);
    }
}

TEST_F(ZovuKitTest, WorldLabelsNameTheirWorldUntranslated) {
    for (const char* language : {"en", "af"}) {
        SCOPED_TRACE(language);
        auto* page = new QWidget;
        page->setProperty(ui::kOpeningLanguageProperty, QString::fromLatin1(language));
        auto* arcade = new family::ZovuWorldLabel(true, page);
        // The variable hides the namespace of the same name from here on, yet family:: still
        // works: the lookup of a name before :: ignores variables.
        auto* family = new family::ZovuWorldLabel(false, page);
        auto* column = new QVBoxLayout(page);
        column->addWidget(arcade);
        column->addWidget(family);
        test::WidgetHarness h(page, QSize(400, 200));
        EXPECT_EQ(arcade->text(), QStringLiteral("Lumarok · Razur"));
        EXPECT_EQ(family->text(), QStringLiteral("Family Solar System · Raviz"));
    }
}

TEST_F(ZovuKitTest, BudgetBannerTexts) {
    struct Case {
        const char* what;
        const char* language;
        std::optional<qint64> budget;
        std::optional<qint64> earned;
        // The name is inserted as data. "Kiran {amount}" would become "Kiran 2" if the amount were
        // filled in after the name in the same text.
        const char* name;
        bool lastConfirmed;
        const char* amount;
        const char* earnedLine;
        const char* connection;
    };
    // A missing budget or a missing earned amount is shown as a dash, but only the missing budget
    // asks to connect, and it does so even when lastConfirmed is set.
    const Case cases[] = {
        {"no budget", "en", std::nullopt, 12, "Ava", false, "— Raviz to reward with",
         "Ava has earned 12 Raviz to spend", "Connect to check"},
        {"no earned amount alone shows no line", "en", 40, std::nullopt, "Ava", false,
         "40 Raviz to reward with", "Ava has earned — Raviz to spend", ""},
        {"last confirmed", "en", 40, 3, "Ava", true, "40 Raviz to reward with",
         "Ava has earned 3 Raviz to spend", "Last confirmed · connect to refresh"},
        {"no budget wins over last confirmed", "en", std::nullopt, 3, "Ava", true,
         "— Raviz to reward with", "Ava has earned 3 Raviz to spend", "Connect to check"},
        {"Afrikaans, the name as it stands", "af", 7, 2, "Kiran {amount}", false,
         "7 Raviz vir belonings", "Kiran {amount} het 2 Raviz om te bestee", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int taps = 0;
        auto* page = new QWidget;
        page->setProperty(ui::kOpeningLanguageProperty, QString::fromLatin1(c.language));
        auto* banner = new family::ParentZovuBudgetBanner(
            {c.budget, c.earned, QString::fromUtf8(c.name), c.lastConfirmed, [&] { ++taps; }},
            page);
        (new QVBoxLayout(page))->addWidget(banner);
        test::WidgetHarness h(page, QSize(520, 400));
        EXPECT_EQ(banner->objectName(), QStringLiteral("team-parent-budget"));
        EXPECT_EQ(zovuLabel(page, QStringLiteral("zovu-budget-amount")),
                  QString::fromUtf8(c.amount));
        EXPECT_EQ(zovuLabel(page, QStringLiteral("zovu-budget-earned")),
                  QString::fromUtf8(c.earnedLine));
        EXPECT_EQ(zovuLabel(page, QStringLiteral("zovu-budget-connection")),
                  QString::fromUtf8(c.connection));
        // One tap target: a tap on any of its texts runs the action once.
        auto* text = h.find<QLabel>(QStringLiteral("zovu-budget-funds"));
        ASSERT_NE(text, nullptr);
        // childAt() skips children that are transparent to the mouse, so getting the banner at the
        // centre of the label shows that the label does not intercept the tap.
        EXPECT_EQ(page->childAt(text->mapTo(page, text->rect().center())), banner);
        // QTest sends the click straight to the widget it is given, without looking for what lies
        // under the point. That is why the line before checks the target separately.
        QTest::mouseClick(banner, Qt::LeftButton, {}, text->mapTo(banner, text->rect().center()));
        EXPECT_EQ(taps, 1);
    }
}
