#include "app/features/family_core/family_copy_table.h"
#include "app/features/family_core/family_devices_copy.h"
#include "app/features/family_core/family_request_error.h"
#include "app/screens/family_devices/player_pairing_screen.h"
#include "app/screens/family_devices/player_reconnect_screen.h"
#include "app/ui/navigator.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tessaly::family {
namespace {

// The reconnect page as the only route, with the pairing page and the login route it opens.
struct ReconnectStack {
    // Declared before the harness because members are initialised in declaration order: swapped,
    // the harness would be built from an uninitialised pointer.
    app::Navigator* nav = new app::Navigator(
        [](const app::RouteSettings& s) -> QWidget* {
            auto* login = new QLabel(QStringLiteral("sign-in page"));
            login->setObjectName(QStringLiteral("login-page"));
            return s.name == u"/apiLogin" ? login : nullptr;
        },
        [](const QString& screen, const QVariantMap&) -> QWidget* {
            if (screen == u"PlayerReconnectScreen")
                return new PlayerReconnectScreen;
            if (screen == u"PlayerPairingScreen")
                return new PlayerPairingScreen;
            return nullptr;
        });
    test::WidgetHarness harness{nav};

    ReconnectStack() {
        // Leaves the reconnect page as the sole entry, so depth 1 in the tests means that nothing
        // lies beneath it.
        nav->pushScreenAndRemoveAll(QStringLiteral("PlayerReconnectScreen"));
        QApplication::processEvents();
    }
    // An empty string stands for an empty stack, so a comparison fails cleanly instead of
    // dereferencing null.
    QString top() const {
        return nav->currentPage() ? nav->currentPage()->objectName() : QString();
    }
    // Sends both keys that can mean "back". They go to the focused widget only when it lies inside
    // the current page; focus left on a covered page or elsewhere would otherwise send the keys to
    // the wrong place. A current page must exist.
    void back() {
        QWidget* target = QApplication::focusWidget();
        if (!target || !nav->currentPage()->isAncestorOf(target))
            target = nav->currentPage();
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(target, Qt::Key_Back);
        QApplication::processEvents();
    }
};

TEST(PlayerReconnectScreen, TheBackKeyStaysAndPlayerThenBackReturns) {
    ReconnectStack s;
    ASSERT_EQ(s.top(), u"PlayerReconnectScreen");
    EXPECT_TRUE(s.harness.visibleText().contains(QStringLiteral("Let\u2019s connect again")));
    // At the bottom of the stack neither key may pop the page, so depth stays at 1.
    s.back();
    EXPECT_EQ(s.nav->depth(), 1);
    EXPECT_EQ(s.top(), u"PlayerReconnectScreen");

    ASSERT_TRUE(s.harness.click(QStringLiteral("player-reconnect-pair")));
    QApplication::processEvents();
    EXPECT_EQ(s.nav->depth(), 2);
    EXPECT_EQ(s.top(), u"PlayerPairingScreen");
    // The desktop pairing page has no scanner button.
    EXPECT_FALSE(s.harness.visibleText().contains(QStringLiteral("Scan QR")));
    s.back();
    EXPECT_EQ(s.nav->depth(), 1);
    EXPECT_EQ(s.top(), u"PlayerReconnectScreen");
}

TEST(PlayerReconnectScreen, GrownUpSignInLeavesTheLoginRouteAlone) {
    ReconnectStack s;
    // Visiting the pairing page and returning first shows that sign-in still works after the stack
    // has grown and shrunk.
    ASSERT_TRUE(s.harness.click(QStringLiteral("player-reconnect-pair")));
    QApplication::processEvents();
    s.back();
    ASSERT_TRUE(s.harness.click(QStringLiteral("player-reconnect-sign-in")));
    QApplication::processEvents();
    // Comparing the whole list, not just the top, proves that the reconnect page was removed and
    // not merely covered.
    EXPECT_EQ(s.nav->routeNames(), QStringList{QStringLiteral("/apiLogin")});
    EXPECT_EQ(s.top(), u"login-page");
}

} // namespace
} // namespace tessaly::family

namespace tessaly::family {
namespace {

// The code and name are taken by value so the coroutine frame owns them. The two output pointers
// must outlive the task. Both are filled before any throw, so the failing outcomes can check them
// too.
QCoro::Task<void> pairingOutcome(int outcome, QString* sentCode, QString* sentName, QString code,
                                 QString name) {
    *sentCode = code;
    *sentName = name;
    if (outcome == 1)
        throw FamilyRequestException(QStringLiteral("This code is unavailable or expired. Ask "
                                                    "your guardian for a new code."),
                                     404);
    if (outcome == 2)
        throw std::runtime_error("socket detail that users never see");
    // This makes the function a coroutine even on the throwing paths: the exception is kept in the
    // task and reaches whoever awaits it, not the plain call.
    co_return;
}

// The child is told the parent's control by the name the parent's child card gives it.
TEST(PlayerPairingScreen, TheInstructionNamesTheParentsConnectDeviceAction) {
    test::WidgetHarness harness(new PlayerPairingScreen({}, {}));
    QApplication::processEvents();
    EXPECT_TRUE(harness.visibleText().contains(QStringLiteral("\u201cConnect device\u201d")))
        << harness.visibleText().toStdString();
    const QString english = QStringLiteral(
        "Ask your parent or guardian to open your student card and choose \u201cConnect "
        "device\u201d. Scan the QR code or enter the 10-digit code shown there.");
    // The label quoted in the sentence must equal the button text that familyText gives for the
    // same flag, so rewording one table without the other fails here.
    EXPECT_TRUE(
        familyDevicesText(english, true)
            .contains(u'\u201c' + familyText(QStringLiteral("Connect device"), true) + u'\u201d'));
}

TEST(PlayerPairingScreen, ShowsTheFailureUnderTheFieldsOrReplacesTheStackOnSuccess) {
    struct Case {
        const char* what;
        int outcome; // 0 pairs, 1 a family failure, 2 any other failure
        // Empty for the paired case, which leaves the loop before this is read.
        QString shown;
    } cases[] = {
        {"paired", 0, {}},
        {"family failure", 1,
         QStringLiteral("This code is unavailable or expired. Ask your guardian for a new code.")},
        {"other failure", 2, QStringLiteral("Could not pair. Please try again.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the navigator and harness because the pairing callback writes to them
        // through pointers; they are destroyed after the harness.
        QString sentCode, sentName;
        auto* nav = new app::Navigator(
            [](const app::RouteSettings&) -> QWidget* { return nullptr; },
            [&](const QString& screen, const QVariantMap&) -> QWidget* {
                // Only the pairing page is real. Other screens become labels carrying the screen's
                // name, which is enough for the stack to be checked.
                if (screen == u"PlayerPairingScreen")
                    return new PlayerPairingScreen(
                        {}, [&, outcome = c.outcome](QString code, QString name) {
                            return pairingOutcome(outcome, &sentCode, &sentName, code, name);
                        });
                auto* home = new QLabel(screen);
                home->setObjectName(screen);
                return home;
            });
        test::WidgetHarness harness(nav);
        // A page beneath the pairing page tells the outcomes apart: success must remove both
        // entries, failure must leave both.
        nav->pushScreen(QStringLiteral("PlayerReconnectScreen"));
        nav->pushScreen(QStringLiteral("PlayerPairingScreen"));
        QApplication::processEvents();
        // Eleven characters with ten digits. Cutting to ten before dropping the letter would lose
        // the last digit and give 482157936, so the expected code also proves the order of the two
        // steps.
        ASSERT_TRUE(
            harness.type(QStringLiteral("player-pairing-code"), QStringLiteral("48215x79360")));
        auto* device = harness.find<QLineEdit>(QStringLiteral("player-pairing-device"));
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->text(), u"My device");
        EXPECT_EQ(device->maxLength(), 60);
        // The apostrophe and tags must arrive exactly as typed, neither escaped nor stripped.
        device->setText(QStringLiteral("Kiran's <i>tablet</i>"));
        ASSERT_TRUE(harness.click(QStringLiteral("player-pairing-submit")));
        // Runs the event loop so the submission and the navigation or error that follows can
        // finish before the checks.
        QTest::qWait(20);
        // Digits only, at most ten: the letter never reached the field.
        EXPECT_EQ(sentCode, u"4821579360");
        EXPECT_EQ(sentName, u"Kiran's <i>tablet</i>");
        if (c.outcome == 0) {
            EXPECT_EQ(nav->routeNames(), QStringList{QStringLiteral("PlayerModeScreen")});
            continue;
        }
        auto* error = harness.find<QLabel>(QStringLiteral("player-pairing-error"));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible());
        // For outcome 2 this is the general message, so the exception's own text must not reach
        // the label.
        EXPECT_EQ(error->text(), c.shown);
        // Plain text keeps any markup in a message from being rendered.
        EXPECT_EQ(error->textFormat(), Qt::PlainText);
        // The page stays usable and the fields keep their text.
        EXPECT_EQ(nav->depth(), 2);
        // Enabled again after the failure, so the player can retry.
        EXPECT_TRUE(
            harness.find<QPushButton>(QStringLiteral("player-pairing-submit"))->isEnabled());
        EXPECT_EQ(harness.find<QLineEdit>(QStringLiteral("player-pairing-code"))->text(),
                  u"4821579360");
    }
}

} // namespace
} // namespace tessaly::family
