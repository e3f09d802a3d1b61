/*
 * Builds the policy list for one host, puts the screen made from it in a widget harness and checks
 * the order, texts and addresses of its entries. Presses go through a lambda in place of the real
 * launcher: it records the URL and reports whatever the test's local flag says, so one screen
 * shows both the successful and the failed case.
 */
#include "app/core/utf8_text.h"
#include "app/screens/legal/legal_policies_screen.h"
#include "app/ui/snack_bar.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace tessaly::legal {
namespace {

using tessaly::test::pump;

TEST(LegalPolicies, FiveLinksInOrderOnTheConfiguredHost) {
    const auto policies = legalPolicies(s("https://policies.example/"));
    QStringList keys, urls;
    for (const auto& p : policies) {
        keys << p.key;
        urls << p.url;
    }
    EXPECT_EQ(keys, (QStringList{s("terms"), s("privacy"), s("refund"), s("cancellation"),
                                 s("software")}));
    EXPECT_EQ(urls.first(), s("https://policies.example/tessaly-terms/"));
    EXPECT_EQ(urls.last(), s("https://policies.example/tessaly-tenant-parent-student-policy/"));

    QList<QUrl> launched;
    bool answer = true;
    // The launcher holds launched and answer by reference. Both are declared before the harness
    // and so outlive it, and flipping answer later changes what the next press reports.
    auto* screen = new LegalPoliciesScreen(
        [&](QUrl url) -> QCoro::Task<bool> {
            launched << url;
            const bool ok = answer;
            co_return ok;
        },
        policies);
    tessaly::test::WidgetHarness ui(screen, QSize(800, 600));
    QStringList titles;
    for (auto* b : screen->findChildren<QPushButton*>())
        titles << b->text();
    EXPECT_EQ(titles,
              // "&&" is how a button shows one "&".
              (QStringList{s("Terms && Conditions"), s("Privacy Policy"), s("Refund Policy"),
                           s("Cancellation Policy"), s("Centre–Parent–Student Software Policy")}));
    ASSERT_TRUE(ui.click(s("legal-policy-button-privacy")));
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0].toString(), s("https://policies.example/tessaly-privacy-policy/"));
    answer = false;
    ASSERT_TRUE(ui.click(s("legal-policy-button-refund")));
    pump(0);
    auto* notices =
        ui::SnackBarHost::of(screen->findChild<QPushButton*>(s("legal-policy-button-refund")));
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->currentText(), s("Could not open this policy. Please try again."));
    // A failed launch must leave the whole list in place, so the user can press again.
    EXPECT_EQ(screen->findChildren<QPushButton*>().size(), 5);
}

} // namespace
} // namespace tessaly::legal
