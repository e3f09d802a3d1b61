/*
 * Checks that a page holding account data is shown only while the session it was opened in still
 * holds. Table cases drive the static SessionScopeChanges state into some condition and return the
 * revision the page counts as opened at; one parameterised test then puts the same question to the
 * rule function and to the widget. A separate test changes the session under a page already on
 * screen and tries its close button. The state is shared between tests, so they reset it before
 * and after.
 */
#include "app/features/family_core/session_scope_rules.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

struct ScopeCase {
    // Also becomes the test's name once the generator below has replaced its spaces.
    const char* name;
    // Runs on a fresh scope; gives the revision the page was opened at.
    std::function<int()> open;
    bool shows;
};

class SessionScopedContentTest : public ::testing::TestWithParam<ScopeCase> {
protected:
    // Resetting on both sides keeps a case from inheriting a revision or pending change, and from
    // leaving one to later tests.
    void SetUp() override { SessionScopeChanges::resetForTests(); }
    void TearDown() override { SessionScopeChanges::resetForTests(); }
};

const ScopeCase kScopeCases[] = {
    {"current", [] { return SessionScopeChanges::revision(); }, true},
    {"one bump",
     [] {
         // Read before the change, so the page holds a revision that is already out of date.
         const int opened = SessionScopeChanges::revision();
         SessionScopeChanges::sessionChanged(true);
         return opened;
     },
     false},
    {"change under way without a bump",
     [] {
         // The change is begun and never ended, so the page must hide although its revision is
         // still current. The last case ends the same change and the page shows again.
         const int opened = SessionScopeChanges::revision();
         SessionScopeChanges::beginCredentialChange({.notifyPresentation = false});
         return opened;
     },
     false},
    {"signed out at the opened revision",
     [] {
         // The revision is read after signing out, so it matches; only the signed-out state can
         // hide the page.
         SessionScopeChanges::sessionChanged(false);
         return SessionScopeChanges::revision();
     },
     false},
    {"protected return pending at the opened revision",
     [] {
         // The revision matches here too, leaving the pending flag as the sole reason to hide.
         SessionScopeChanges::setProtectedReturnPending(true);
         return SessionScopeChanges::revision();
     },
     false},
    {"same account signed in again",
     [] {
         // The final state is signed in with no change under way, so only the older revision
         // reveals that the session was replaced, even for the same account.
         const int opened = SessionScopeChanges::revision();
         SessionScopeChanges::beginCredentialChange({.signingOut = true});
         SessionScopeChanges::endCredentialChange({.signedOut = true});
         SessionScopeChanges::beginCredentialChange();
         SessionScopeChanges::endCredentialChange({.signedIn = true});
         return opened;
     },
     false},
    {"a finished change without a bump",
     [] {
         const int opened = SessionScopeChanges::revision();
         SessionScopeChanges::beginCredentialChange({.notifyPresentation = false});
         SessionScopeChanges::endCredentialChange({.notifyPresentation = false});
         return opened;
     },
     true},
};

TEST_P(SessionScopedContentTest, ShowsThePageOnlyWhileItsScopeHolds) {
    const ScopeCase& c = GetParam();
    const int revision = c.open();
    // Rule and widget are held to one expected value, so they cannot drift apart unnoticed.
    EXPECT_EQ(sessionScopeStillHolds(revision, currentSessionScopeState()), c.shows);

    auto* page = new QLabel(QStringLiteral("account data"));
    test::WidgetHarness harness(new SessionScopedContent(revision, page));
    auto* scoped = static_cast<SessionScopedContent*>(harness.widget());
    QApplication::processEvents();
    EXPECT_EQ(scoped->showsChild(), c.shows);
    // A widget counts as visible only when its ancestors are shown as well, so this needs the page
    // to be inside the harness.
    EXPECT_EQ(page->isVisible(), c.shows);
    EXPECT_EQ(harness.visibleText().contains(
                  QStringLiteral("Your account changed. Please reopen this screen.")),
              !c.shows);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionScopedContentTest, ::testing::ValuesIn(kScopeCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "one bump" becomes "one_bump". Names differing only in punctuation
                             // would collide. The cast matters because std::isalnum is undefined
                             // for negative char values.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(SessionScopedContent, ABumpReplacesThePageAtOnceAndCloseLeavesIt) {
    // A plain TEST has no fixture, so it must reset the shared state itself.
    SessionScopeChanges::resetForTests();
    app::Navigator* nav = nullptr;
    auto* host = new app::Navigator(
        [](const app::RouteSettings&) -> QWidget* { return new QLabel(QStringLiteral("home")); });
    nav = host;
    test::WidgetHarness harness(host);
    nav->pushNamed(QStringLiteral("/home"));
    // The builder reads the revision when it runs, so the page starts out current. The home page
    // beneath gives the close button something to return to.
    nav->push(
        [] {
            return new SessionScopedContent(SessionScopeChanges::revision(),
                                            new QLabel(QStringLiteral("the family's page")));
        },
        QStringLiteral("scoped"));
    QApplication::processEvents();
    ASSERT_EQ(nav->depth(), 2);
    EXPECT_TRUE(harness.visibleText().contains(QStringLiteral("the family's page")));

    SessionScopeChanges::sessionChanged(true); // another sign-in
    // No events are pumped after the change: the old account's data must be gone by the time
    // sessionChanged returns.
    EXPECT_FALSE(harness.visibleText().contains(QStringLiteral("the family's page")));
    EXPECT_TRUE(harness.visibleText().contains(
        QStringLiteral("Your account changed. Please reopen this screen.")));

    ASSERT_TRUE(harness.click(QStringLiteral("session-scoped-close")));
    QApplication::processEvents();
    EXPECT_EQ(nav->depth(), 1);

    // The bottom page cannot be closed: the notice stays and nothing is popped.
    auto* alone = new SessionScopedContent(SessionScopeChanges::revision() - 1, new QLabel);
    // One revision behind, this content shows the notice from the start. It has no Navigator
    // around it, so the click must succeed without anything to pop.
    test::WidgetHarness second(alone);
    EXPECT_TRUE(second.click(QStringLiteral("session-scoped-close")));
    EXPECT_FALSE(alone->showsChild());
    // Undoes the sign-in above so later tests begin from a fresh scope.
    SessionScopeChanges::resetForTests();
}

} // namespace
} // namespace tessaly::family
