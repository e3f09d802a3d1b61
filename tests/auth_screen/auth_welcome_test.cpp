/*
 * Drives the sign-in welcome frame, its account drop-down, the guide sheet and the support popup
 * as live Qt widgets, and checks the copy table and the picture cache directly. The widget tests
 * put a widget into a harness, act on it by resizing, clicking or typing, then read back visible
 * text, geometry and state. Where a language matters, the widget is wrapped in a scope whose store
 * remembers nothing, so the locale passed in decides the texts. Closing and sliding may finish in
 * the event loop, so checks on them come after a pump or a wait. The picture folder and the
 * application style sheet are process-wide, and the tests that set them clear them at their end.
 */
#include "app/core/utf8_text.h"
#include "app/screens/sign_in/auth_welcome.h"
#include "app/screens/sign_in/auth_welcome_copy.h"
#include "app/screens/support/learning_world_guide.h"
#include "app/screens/support/vessa_help.h"
#include "app/ui/language_scope.h"
#include "app/ui/theme.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::screens {
namespace {

using test::pump;
using test::waitUntil;

// Reports no saved language and drops what is written, so a scope using it has to go by its device
// locale and one test cannot pass a language choice on to the next.
struct NoStore : ui::LanguagePreference {
    QCoro::Task<std::optional<QString>> read() override { co_return std::nullopt; }
    QCoro::Task<void> write(QString) override { co_return; }
};

// A widget inside a language scope of the given device locale.
QWidget* inLanguage(QWidget* child, const char* locale) {
    // Each call makes its own store and gives the scope no parent; callers hand the result to the
    // harness as the root widget.
    return new ui::TessalyLanguageScope(child, {s(locale), std::make_shared<NoStore>()});
}

// A null pointer counts as not shown, so a part that a layout removes and a part that it merely
// hides both satisfy an expectation of false. isVisible() is also false when an ancestor is
// hidden.
bool shown(const QWidget* w) {
    return w && w->isVisible();
}

// Wide enough for two columns from exactly 900; the card stays within 480 and its margin
// shrinks under 360.
TEST(AuthWelcome, ArrangesByTheWidthItIsGiven) {
    auto* form = new QLabel(s("the sign-in form"));
    auto* frame = new AuthWelcome(form);
    test::WidgetHarness h(frame, QSize(1280, 720));
    // The form is created without a parent, so this checks that the frame has taken it into the
    // card and not just placed it beside the card.
    EXPECT_EQ(form->parentWidget(), frame->card());

    struct Case {
        int width;
        bool twoColumns;
        int margin;
    };
    // One frame goes through all the widths in this order, so it must switch both ways: 900 to 899
    // drops to one column, 860 to 1280 goes back to two, and 1280 to 340 drops again. 899 and 900
    // sit on either side of the limit, and 340 is the one width that needs the smaller margin of
    // 18.
    for (const Case c : {Case{1400, true, 24}, Case{900, true, 24}, Case{899, false, 24},
                         Case{860, false, 24}, Case{1280, true, 24}, Case{340, false, 18}}) {
        SCOPED_TRACE(c.width);
        h.resize(QSize(c.width, 720));
        EXPECT_EQ(frame->twoColumns(), c.twoColumns);
        EXPECT_EQ(shown(h.find(s("auth-welcome-brand"))), c.twoColumns);
        EXPECT_EQ(shown(h.find(s("auth-welcome-narrow-header"))), !c.twoColumns);
        EXPECT_EQ(shown(h.find(s("learning-world-guide-button"))), c.twoColumns);
        EXPECT_EQ(frame->cardMargin(), c.margin);
        // The reported margin could be right while the layout still holds the old one, so the
        // value in use is compared as well.
        EXPECT_EQ(frame->card()->layout()->contentsMargins().left(), c.margin);
        EXPECT_TRUE(form->isVisible());
        EXPECT_LE(frame->card()->width(), AuthWelcome::kMaxCardWidth);
        // contentsRect() leaves out the layout's own margins, so the limit applies to the columns
        // themselves and not to the padding around them.
        EXPECT_LE(h.find(s("auth-welcome-columns"))->layout()->contentsRect().width(),
                  AuthWelcome::kMaxContentWidth);
        // Nothing sticks out sideways: the card lies inside the frame.
        const QRect card(frame->card()->mapTo(frame, QPoint(0, 0)), frame->card()->size());
        EXPECT_GE(card.left(), 0);
        // QRect::right() is left + width - 1: a card filling a 340 wide frame from edge to edge
        // would have left 0 and right 339.
        EXPECT_LE(card.right(), c.width);
    }
    // The loop ended at 340, so this text comes from the single-column form; the resize to 900
    // below brings back the two-column texts.
    const QString text = h.visibleText();
    EXPECT_TRUE(text.contains(s("A world of learning starts here."))) << text.toStdString();
    h.resize(QSize(900, 720));
    EXPECT_TRUE(h.visibleText().contains(s("Little steps.\nBig discoveries.")));
    EXPECT_TRUE(h.visibleText().contains(s("Reze: how Learning Worlds work")));
}

// A choice with a control whose picks are recorded.
struct ChoiceFixture {
    // The callback captures this, so a fixture has to stay where it was built. Members are
    // initialised in the order of their declaration, and h is built from choice, so choice must
    // stay declared before h.
    explicit ChoiceFixture(bool enabled) : choice(new AuthAccountChoice), h(choice, {480, 600}) {
        if (enabled)
            choice->setOnSelected([this](bool centre) { picks.push_back(centre); });
    }
    bool press() { return h.click(s("login-account-dropdown")); }
    // A drop-down without an effect reads as fully opaque, so the enabled state may either remove
    // the effect or set it to 1.0.
    double opacity() const {
        auto* e = qobject_cast<QGraphicsOpacityEffect*>(choice->dropdown()->graphicsEffect());
        return e ? e->opacity() : 1.0;
    }
    AuthAccountChoice* choice;
    test::WidgetHarness h;
    std::vector<bool> picks;
};

TEST(AuthAccountChoice, WithoutACallbackTheDropDownIsDimmedAndDoesNotOpen) {
    ChoiceFixture f(false);
    EXPECT_FALSE(f.choice->dropdown()->isEnabled());
    EXPECT_DOUBLE_EQ(f.opacity(), AuthAccountChoice::kDisabledOpacity);
    // Qt does not act on a mouse click for a disabled widget, so the click alone would prove
    // little about the control. The direct call to openDropdown() goes around that, and the
    // control itself has to decline.
    QTest::mouseClick(f.choice->dropdown(), Qt::LeftButton);
    f.choice->openDropdown();
    pump(0);
    EXPECT_EQ(f.choice->openList(), nullptr);

    // The screen becomes idle, opens the list, then turns busy again: the list closes.
    f.choice->setOnSelected([](bool) {});
    EXPECT_DOUBLE_EQ(f.opacity(), 1.0);
    ASSERT_TRUE(f.press());
    ASSERT_NE(f.choice->openList(), nullptr);
    // An empty callback puts the control back in the state it had before it was given one. The
    // pump comes before the check so that a list closed through the event loop is gone by then.
    f.choice->setOnSelected({});
    pump(0);
    EXPECT_EQ(f.choice->openList(), nullptr);
    EXPECT_FALSE(f.choice->dropdown()->isEnabled());
}

TEST(AuthAccountChoice, TheListShowsFamilyFirstUnderTheButtonWithTheChosenMarked) {
    for (const bool centre : {false, true}) {
        SCOPED_TRACE(centre);
        ChoiceFixture f(true);
        f.choice->setValue(centre);
        EXPECT_EQ(f.choice->dropdown()->objectName(), s("login-account-dropdown"));
        EXPECT_EQ(f.choice->dropdown()->toolTip(), s("Choose your account or Vadevera Varuv"));
        ASSERT_TRUE(f.press());
        QListWidget* list = f.choice->openList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        // The width limits hold for the top-level window that contains the list, and its geometry
        // is in screen coordinates, which makes it comparable with the mapped point below.
        const QWidget* popup = list->window();
        EXPECT_GE(popup->width(), AuthAccountChoice::kMinListWidth);
        EXPECT_LE(popup->width(), AuthAccountChoice::kMaxListWidth);
        // This is the first pixel row beneath the button: with its top at 100 on the screen and a
        // height of 64, the popup may start at 164 or lower.
        const QPoint below =
            f.choice->dropdown()->mapToGlobal(QPoint(0, f.choice->dropdown()->height()));
        EXPECT_GE(popup->geometry().top(), below.y());

        QStringList titles, marks;
        for (int row = 0; row < 2; ++row) {
            QWidget* entry = list->itemWidget(list->item(row));
            // Index 1 is the second label in child order, so putting another label ahead of the
            // title in an entry would make this read the wrong text.
            titles << entry->findChildren<QLabel*>()[1]->text();
            // The mark label is looked up in both rows, so the row that is not chosen must have it
            // too, with empty text.
            marks << entry->findChild<QLabel*>(s("login-account-chosen-mark"))->text();
        }
        EXPECT_EQ(titles, (QStringList{s("Tessaly family"), s("Vessa Dravek Reading Centre")}));
        EXPECT_EQ(marks,
                  centre ? (QStringList{QString(), s("✓")}) : (QStringList{s("✓"), QString()}));
        // The highlight starts on the chosen entry, so the arrow keys move from there.
        EXPECT_EQ(list->currentRow(), centre ? 1 : 0);
    }
}

// The explanation shows the value the screen gave, whatever the open list highlights; only
// setValue changes it.
TEST(AuthAccountChoice, TheExplanationFollowsTheValueNotTheHighlightedEntry) {
    ChoiceFixture f(true);
    // Gathers the visible text anew on each call, so the same question can be asked before and
    // after a change.
    const auto says = [&](const char* text) { return f.h.visibleText().contains(s(text)); };
    EXPECT_TRUE(says("Use the account you created for your family."));
    EXPECT_FALSE(says("YOUR CENTRE ACCOUNT"));
    ASSERT_TRUE(f.press());
    QListWidget* list = f.choice->openList();
    ASSERT_NE(list, nullptr);
    // Down moves the highlight from row 0 to row 1 without confirming it, so the explanation must
    // stay and no pick may be recorded.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(says("Use the account you created for your family."));
    EXPECT_FALSE(says("YOUR CENTRE ACCOUNT"));
    EXPECT_TRUE(says("Tessaly family"));
    EXPECT_TRUE(f.picks.empty());

    // The list is still open with row 1 highlighted and nothing has been picked; the new text
    // comes from this call alone.
    f.choice->setValue(true);
    EXPECT_TRUE(says("YOUR CENTRE ACCOUNT"));
    EXPECT_TRUE(says("Log in with your Vessa Dravek Reading Centre email and password. Your "
                     "centre manages this account."));
    EXPECT_FALSE(says("Use the account you created for your family."));
    EXPECT_TRUE(says("Vadevera Varuv"));
    EXPECT_TRUE(says("You can connect other available Learning Worlds after signing in."));
}

// A pick calls back with its kind, also the kind already chosen, by mouse or keyboard, and
// closes the list; the control itself does not change its value.
TEST(AuthAccountChoice, PickingAnEntryCallsBackWithItsKind) {
    struct Case {
        bool value;
        int row;
        bool byKeyboard;
    };
    // The two keyboard cases rule out a callback tied to the highlight. With value true and row 1,
    // setCurrentRow changes nothing, yet Return must still report a pick. With row 0 the highlight
    // does move, yet the result must be one pick and not two.
    for (const Case c : {Case{true, 1, false}, Case{false, 0, false}, Case{false, 1, false},
                         Case{true, 0, true}, Case{true, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.value << c.row << c.byKeyboard);
        ChoiceFixture f(true);
        f.choice->setValue(c.value);
        ASSERT_TRUE(f.press());
        QListWidget* list = f.choice->openList();
        ASSERT_NE(list, nullptr);
        if (c.byKeyboard) {
            list->setCurrentRow(c.row);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // visualItemRect() is in viewport coordinates, and item views take their mouse input
            // through the viewport, so the click goes there and not to the list widget.
            const QRect at = list->visualItemRect(list->item(c.row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        }
        pump(0);
        // The comparison covers the length too, so a pick reported twice fails. Row 1 expects
        // {true} and row 0 expects {false}.
        EXPECT_EQ(f.picks, std::vector<bool>{c.row == 1});
        EXPECT_EQ(f.choice->openList(), nullptr);
        // With value false and row 1 the callback gets true while value() stays false; a screen
        // that accepts the pick has to call setValue itself.
        EXPECT_EQ(f.choice->value(), c.value);
    }
}

TEST(AuthWelcomeTexts, FollowTheLanguageOfTheirScope) {
    struct Case {
        const char* locale;
        const char* guide;
        const char* support;
        const char* caption;
        const char* family;
    };
    for (const Case c : {Case{"en_ZA", "Reze: how Learning Worlds work", "Help & support",
                              "Sign in with", "Personal account"},
                         Case{"af_ZA", "Reze: hoe Leerwêrelde werk", "Hulp en ondersteuning",
                              "Meld aan met", "Persoonlike rekening"}}) {
        SCOPED_TRACE(c.locale);
        auto* page = new QWidget;
        auto* rows = new QVBoxLayout(page);
        rows->addWidget(new support::LearningWorldGuideButton);
        rows->addWidget(new support::SupportChatButton);
        rows->addWidget(new AuthAccountChoice);
        test::WidgetHarness h(inLanguage(page, c.locale), QSize(600, 500));
        EXPECT_EQ(h.find<QPushButton>(s("learning-world-guide-button"))->text(), s(c.guide));
        // A button treats a single & as the mark of a shortcut key, so a visible one is written
        // &&. Folding it back turns "Help && support" into the expected "Help & support"; the
        // Afrikaans text has none and passes through unchanged.
        EXPECT_EQ(h.find<QPushButton>(s("support-chat-button"))->text().replace(s("&&"), s("&")),
                  s(c.support));
        EXPECT_EQ(h.find<QLabel>(s("login-account-caption"))->text(), s(c.caption));
        // No value is set on the choice, so the family wording is also what a new control starts
        // with.
        EXPECT_EQ(h.find<QLabel>(s("login-account-subtitle"))->text(), s(c.family));
    }
    // The compact guide button keeps its words for the tooltip and for assistive technology.
    support::LearningWorldGuideButton compact(true);
    // This button has no parent and no language scope around it, and the English words are
    // expected all the same.
    EXPECT_TRUE(compact.text().isEmpty());
    EXPECT_EQ(compact.toolTip(), s("Reze: how Learning Worlds work"));
    EXPECT_EQ(compact.accessibleName(), s("Reze: how Learning Worlds work"));
    EXPECT_FALSE(compact.icon().isNull());
}

TEST(LearningWorldGuide, OpensASheetAtTheBottomThatEscapeCloses) {
    auto* page = new QWidget;
    new support::LearningWorldGuideButton(false, page);
    test::WidgetHarness h(inLanguage(page, "af_ZA"), QSize(1000, 700));
    ASSERT_TRUE(h.click(s("learning-world-guide-button")));
    auto* sheet = h.widget()->findChild<support::LearningWorldGuideSheet*>();
    ASSERT_NE(sheet, nullptr);
    // The inner panel moves within the sheet. QRect::bottom() is top + height - 1, so in a window
    // 700 high, resting on the lower edge means 699 and not 700; changing the harness height means
    // changing that number too.
    EXPECT_TRUE(sheet->isVisible());
    // Once it has slid up it rests on the bottom edge, no wider than its maximum.
    ASSERT_TRUE(waitUntil([&] { return sheet->sheet()->geometry().bottom() == 699; }));
    EXPECT_LE(sheet->sheet()->width(), support::LearningWorldGuideSheet::kMaxWidth);
    EXPECT_TRUE(h.visibleText().contains(s("Leerwêrelde koppel")));

    // A QPointer turns null when its object is destroyed, so the wait below proves that Escape
    // gets the sheet deleted and not just hidden. The raw pointer must not be used after that.
    QPointer<support::LearningWorldGuideSheet> alive(sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); }));
}

TEST(SupportChat, ThePopupSaysSupportChatIsNotInThisVersion) {
    auto* page = new QWidget;
    new support::SupportChatButton(page);
    test::WidgetHarness h(page, QSize(1000, 800));
    ASSERT_TRUE(h.click(s("support-chat-button")));
    auto* layer = h.widget()->findChild<support::VessaPopupLayer*>();
    ASSERT_NE(layer, nullptr);
    // The content is checked for null first, since the next line reads its name through the
    // pointer.
    ASSERT_NE(layer->content(), nullptr);
    EXPECT_EQ(layer->content()->objectName(), s("support-chat-page"));
    EXPECT_TRUE(h.visibleText().contains(s("Support chat is not in this version of Tessaly.")));

    // Tracks the deletion of this layer. Once the wait has seen it go, a layer found after the
    // second click has to be a new one.
    QPointer<support::VessaPopupLayer> alive(layer);
    ASSERT_TRUE(h.click(s("support-chat-close")));
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); }));
    // The button opens it again afterwards.
    ASSERT_TRUE(h.click(s("support-chat-button")));
    EXPECT_NE(h.widget()->findChild<support::VessaPopupLayer*>(), nullptr);
}

TEST(AuthWelcomeCopy, EveryRowHasBothLanguagesOnce) {
    QSet<QString> keys;
    for (const ui::CopyRow& row : authWelcomeCopyRows()) {
        // The key is checked before it is inserted, so its first row passes and a repeat fails.
        // The set holds strings, so two keys with equal text clash wherever they are stored.
        EXPECT_FALSE(keys.contains(s(row.key))) << row.key;
        keys.insert(s(row.key));
        // The pointer is tested before its first character is read, so a missing text and an empty
        // one both fail without a null being followed.
        EXPECT_TRUE(row.english && *row.english) << row.key;
        EXPECT_TRUE(row.afrikaans && *row.afrikaans) << row.key;
    }
}

// The pictures are decoded and scaled once per drawn size: the same request gives
// the same pixmap, and inside the rounded corners it is the file smoothly scaled to that size.
TEST(AuthImage, DecodesEachPictureOnceAtItsDrawnSize) {
    // The folder is static state shared by the whole process; pictures are looked up in it until
    // the call at the end of the test clears it.
    utils::AssetManifestCache::setBundleFolder(tessaly::test::binDir() + s("/data"));
    const QString key = s("assets/images/login_brand.png");
    const QImage file(tessaly::test::binDir() + s("/data/") + key);
    ASSERT_FALSE(file.isNull());
    for (const int size : {36, 40, 44, 56}) {
        const int radius = size / 4;
        const QPixmap first = authImage(key, size, radius);
        // Pixmaps share a cacheKey() when they share their data, while a second decoding would get
        // a new key even with identical pixels. Equal keys therefore show that the first result
        // was reused.
        EXPECT_EQ(authImage(key, size, radius).cacheKey(), first.cacheKey()) << size;
        const QImage drawn = first.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The image is measured in device pixels: at a pixel ratio of 2, size 36 must give 72 by
        // 72.
        ASSERT_EQ(drawn.size(), QSize(size, size) * first.devicePixelRatio()) << size;
        // The expected image is scaled straight from the file to the device size in one step, so a
        // picture scaled twice on its way would differ. Expanding makes the result larger than the
        // target in one direction unless the file is square, and then the pixels would line up
        // only if the crop began at the top left.
        const QImage expected =
            file.scaled(drawn.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The very corner lies outside the rounding arc, so it must be fully transparent.
        EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0) << size;
        int differing = 0;
        // Keeps clear of the rounded edges by leaving out a border as wide as the radius. At pixel
        // ratio 1, size 40 has radius 10, so x and y run from 10 to 29 and 400 pixels are
        // compared.
        for (int y = radius; y < drawn.height() - radius; ++y)
            for (int x = radius; x < drawn.width() - radius; ++x)
                differing += drawn.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0) << size;
    }
    // A missing picture gets its stand-in, also made once.
    const QPixmap standIn = authImage(s("assets/images/no_such_centre.png"), 40, 10);
    EXPECT_EQ(standIn.size(), QSize(40, 40) * standIn.devicePixelRatio());
    EXPECT_EQ(authImage(s("assets/images/no_such_centre.png"), 40, 10).cacheKey(),
              standIn.cacheKey());
    utils::AssetManifestCache::setBundleFolder({});
}

// Saves pictures of the frame for a person to look at; runs only when TESSALY_AUTH_SHOTS names
// a folder (under a real display server).
TEST(AuthWelcomeScreenshots, FrameWideAndNarrowInBothLanguages) {
    const QString dir = qEnvironmentVariable("TESSALY_AUTH_SHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "TESSALY_AUTH_SHOTS is not set";
    QDir().mkpath(dir);
    utils::AssetManifestCache::setBundleFolder(tessaly::test::binDir() + s("/data"));
    for (const char* locale : {"en_ZA", "af_ZA"}) {
        // 1280 gives two columns, 860 gives one, and 340 gives one with the smaller card margin.
        for (const QSize size : {QSize(1280, 720), QSize(860, 720), QSize(340, 640)}) {
            auto* form = new QWidget;
            auto* rows = new QVBoxLayout(form);
            auto* choice = new AuthAccountChoice;
            // Without a callback the drop-down would be dimmed in the pictures.
            choice->setOnSelected([](bool) {});
            rows->addWidget(choice);
            for (const char* hint : {"Email", "Password"}) {
                auto* field = new QLineEdit;
                field->setPlaceholderText(s(hint));
                rows->addWidget(field);
            }
            rows->addWidget(new QPushButton(s("Log in")));
            rows->addWidget(new support::SupportChatButton);
            test::WidgetHarness h(inLanguage(new AuthWelcome(form), locale), size);
            // Gives the new window time to lay itself out and paint before it is grabbed.
            pump(100);
            const QString name =
                QStringLiteral("%1/welcome-%2-%3.png").arg(dir, s(locale)).arg(size.width());
            // Names look like welcome-en_ZA-1280.png and hold the width but not the height, so two
            // sizes of equal width would overwrite each other.
            EXPECT_TRUE(h.grab().save(name));
        }
    }
    utils::AssetManifestCache::setBundleFolder({});
}

// The application's button rule gives buttons a small minimum height; the drop-down holds a
// picture and two lines and must keep its own.
TEST(AuthAccountChoice, KeepsItsHeightUnderTheApplicationStyleSheet) {
    // Set before the control is built, so it is styled from the start, as it would be in the
    // application.
    qApp->setStyleSheet(ui::applicationStyleSheet({}));
    auto* choice = new AuthAccountChoice;
    choice->setOnSelected([](bool) {});
    {
        // The harness lives in its own block so that it is gone before the application style sheet
        // is cleared.
        test::WidgetHarness h(choice, {480, 600});
        pump(0);
        QWidget* d = choice->dropdown();
        // 64 is the fixed floor. The check against the layout's minimum catches what the floor
        // misses: if a larger font made the two lines need 70, a height of 64 would cut them off.
        EXPECT_GE(d->height(), 64);
        EXPECT_GE(d->height(), d->layout()->minimumSize().height());
    }
    qApp->setStyleSheet({});
}
} // namespace
} // namespace tessaly::screens
