/*
 * Checks that a guard around a results page compares the revision it was given with the live
 * counter, and replaces the page's use with a notice once they differ. The tests bump the counter
 * directly and read the guard right after, so the switch has to happen within the bump, without an
 * event loop.
 */
#include "app/features/gamification/arcade/platform/services/current_arcade_player.h"
#include "app/screens/gamification/arcade/widgets/arcade_scope_guard.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace tessaly::arcade;

TEST(ArcadeScopeGuard, SwitchesAsSoonAsTheRevisionMovesOn) {
    ArcadeRevision revision;
    revision.bump();
    auto* page = new QLabel(QStringLiteral("results"));
    ArcadeScopeGuard guard(&revision, revision.value(), page);
    EXPECT_FALSE(guard.changed());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(guard.findChild<QLabel*>(QStringLiteral("arcade-player-changed-title")), nullptr);

    revision.bump();
    EXPECT_TRUE(guard.changed());
    // The page is still read through its raw pointer here, so the guard must disable it, not
    // delete it, when the player changes.
    EXPECT_FALSE(page->isEnabled());
    auto* title = guard.findChild<QLabel*>(QStringLiteral("arcade-player-changed-title"));
    auto* body = guard.findChild<QLabel*>(QStringLiteral("arcade-player-changed-body"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(title->text(), "Your player changed");
    EXPECT_EQ(body->text(),
              QString::fromUtf8("Reopen Arcade to view your current player’s results."));
    // It stays changed, whatever the counter does next.
    revision.bump();
    EXPECT_EQ(guard.findChildren<QLabel*>(QStringLiteral("arcade-player-changed-title")).size(), 1);
}

TEST(ArcadeScopeGuard, AnOldCaptureShowsTheChangeAtOnce) {
    ArcadeRevision revision;
    revision.bump();
    // Revision 0 was current before the bump, so the guard is already out of date when it is built
    // and no later signal is needed.
    ArcadeScopeGuard guard(&revision, 0, new QLabel);
    EXPECT_TRUE(guard.changed());
}
