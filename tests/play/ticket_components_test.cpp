/*
 * Checks the widgets of the ticket game by building them directly and reading back their text,
 * segments, stars and drawn geometry. The header and the closing card are driven by tables of
 * cases, with a new widget for each row. The steam tests take two routes: one feeds rising counts
 * to a live widget and watches whether it runs, the other calls its static geometry functions with
 * sizes and progress values, so no painting is needed.
 */
#include "app/core/platform/ui_platform.h"
#include "app/core/utf8_text.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "app/screens/play/presentation/ticket_components.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::play;

namespace {

struct TicketComponents : tessaly::test::ProcessStateFixture {};

// A missing label gives an empty string, so a renamed object name shows up as a failed text
// comparison and not as a crash.
QString labelText(QWidget* w, const char* name) {
    auto* l = w->findChild<QLabel*>(s(name));
    return l ? l->text() : QString();
}

} // namespace

TEST_F(TicketComponents, TheHeaderMarksEachTicketsSegment) {
    using S = TicketAdventureHeader::Segment;
    struct Case {
        int number, count, stars;
        bool answering;
        QList<S> segments;
        const char* prompt;
    };
    const Case cases[] = {
        {1,
         5,
         0,
         false,
         {S::current, S::toCome, S::toCome, S::toCome, S::toCome},
         "Watch the magic ticket!"},
        {5, 5, 3, true, {S::done, S::done, S::done, S::done, S::current}, "Remember your ticket!"},
    };
    // The segments follow from number and count: ticket 1 of 5 gives one current and four to come,
    // ticket 5 of 5 gives four done and one current. The prompt follows the answering flag.
    for (const Case& c : cases) {
        TicketAdventureHeader header(c.number, c.count, c.stars, c.answering);
        EXPECT_EQ(header.segments(), c.segments);
        EXPECT_EQ(header.promptText(), s(c.prompt));
        EXPECT_EQ(labelText(&header, "ticketCount"),
                  s("Ticket %1 / %2").arg(c.number).arg(c.count));
        EXPECT_EQ(header.stripLabel(),
                  s("Ticket %1 of %2. %3 stars earned.").arg(c.number).arg(c.count).arg(c.stars));
    }
}

TEST_F(TicketComponents, TheCardSummarisesTheRide) {
    struct Case {
        int correct, total;
        bool practice;
        const char* summary;
        const char* score;
    };
    // The summary depends on whether correct equals total, so 0 of 0 reads like a full ride. The
    // percentage is rounded, 2 / 3 = 66.7 giving 67%, and a total of 0 gives 0% and no division by
    // zero.
    const Case cases[] = {
        {4, 5, false, "Good ride! Let\u2019s collect those tricky tickets together.",
         "4 / 5 tickets collected \u00B7 80%"},
        {2, 3, true, "Good ride! Let\u2019s collect those tricky tickets together.",
         "2 / 3 tickets collected \u00B7 67%"},
        {6, 6, false, "Ticket stamped! Ready for another ride?",
         "6 / 6 tickets collected \u00B7 100%"},
        {0, 0, false, "Ticket stamped! Ready for another ride?",
         "0 / 0 tickets collected \u00B7 0%"},
    };
    for (const Case& c : cases) {
        int kept = 0;
        TicketRideComplete::Inputs in;
        in.correct = c.correct;
        in.total = c.total;
        in.practice = c.practice;
        in.message = s("Well done");
        // The callback holds a reference to kept, which is declared before the card and so
        // outlives it.
        in.keepRiding = [&kept] { ++kept; };
        TicketRideComplete card(std::move(in));
        EXPECT_EQ(card.summaryText(), s(c.summary));
        EXPECT_EQ(labelText(&card, "rideScore"), s(c.score));
        EXPECT_EQ(card.filledStars(), c.correct);
        EXPECT_EQ(card.outlinedStars(), c.total - c.correct);
        EXPECT_EQ(card.findChild<QLabel*>(s("ridePractice")) != nullptr, c.practice);
        EXPECT_EQ(labelText(&card, "rideMessage"), s("Well done"));
        auto* keep = card.findChild<LessonResultAction*>(s("keepRiding"));
        ASSERT_NE(keep, nullptr);
        // The press is a task, so it is run to its end before the count is read.
        tessaly::test::runTask(keep->press());
        EXPECT_EQ(kept, 1);
    }
}

TEST_F(TicketComponents, SteamPuffsOnceForEachHigherCountAndNeverWithoutMotion) {
    TicketTrainSteam steam;
    steam.resize(1280, 720);
    steam.update(0, TicketTrainSteam::Fit::cover);
    EXPECT_FALSE(steam.running());
    steam.update(0, TicketTrainSteam::Fit::cover);
    EXPECT_FALSE(steam.running());
    steam.update(1, TicketTrainSteam::Fit::cover);
    EXPECT_TRUE(steam.running());
    // The value goes back to 0 first, so the repeated count of 1 would be seen to start a second
    // run if it could.
    steam.setValue(0);
    steam.update(1, TicketTrainSteam::Fit::cover);
    EXPECT_FALSE(steam.running());
    platform::overrideUiSettings(std::nullopt, true);
    steam.update(2, TicketTrainSteam::Fit::cover);
    EXPECT_FALSE(steam.running());
    EXPECT_EQ(steam.value(), 0.0);
}

TEST_F(TicketComponents, PuffsComeFromTheChimneyWhereverTheArtLands) {
    // Covering 1280 x 720 the art is cut at its top: the scale is 1280 / 1536.
    const auto [src, dst] =
        TicketTrainSteam::artPlacement(QSizeF(1280, 720), TicketTrainSteam::Fit::cover);
    EXPECT_DOUBLE_EQ(src.width(), 1536);
    // 1536 * 720 / 1280 = 864 rows of the art are shown, so the source starts at row 1024 - 864 =
    // 160.
    EXPECT_DOUBLE_EQ(src.height(), 1536.0 * 720 / 1280);
    EXPECT_DOUBLE_EQ(src.bottom(), 1024);
    EXPECT_EQ(dst, QRectF(0, 0, 1280, 720));
    // Fitted to a narrow width the art stands at the bottom, whole.
    const auto [nsrc, ndst] =
        TicketTrainSteam::artPlacement(QSizeF(480, 800), TicketTrainSteam::Fit::fitWidth);
    EXPECT_EQ(nsrc, QRectF(0, 0, 1536, 1024));
    // The scale is 480 / 1536 = 0.3125, so 1024 rows become 320 and the art covers y from 480 to
    // 800.
    EXPECT_DOUBLE_EQ(ndst.height(), 320);
    EXPECT_DOUBLE_EQ(ndst.bottom(), 800);
    EXPECT_TRUE(
        TicketTrainSteam::puffs(QSizeF(1280, 720), TicketTrainSteam::Fit::cover, 0).isEmpty());
    EXPECT_TRUE(
        TicketTrainSteam::puffs(QSizeF(1280, 720), TicketTrainSteam::Fit::cover, 1).isEmpty());
    // At v = 0.0275 only the first puff has started, just above the chimney.
    const auto puffs =
        TicketTrainSteam::puffs(QSizeF(1280, 720), TicketTrainSteam::Fit::cover, 0.0275);
    ASSERT_EQ(puffs.size(), 1);
    const double scale = 1280.0 / 1536;
    // Here t is 0.05, the puff's own progress. The centre's y is (458 - 160 - 12.5) * 0.8333 =
    // 237.9 and the radius is (2.4 + 12) * 0.8333 = 12.
    const double t = 0.0275 / 0.55;
    EXPECT_NEAR(puffs[0].centre.x(), (1030 + -105 * t + 14 * std::sin(5 * t)) * scale, 1e-6);
    EXPECT_NEAR(puffs[0].centre.y(), (458 - src.top() - 250 * t) * scale, 1e-6);
    EXPECT_NEAR(puffs[0].radius, (48 * t + 12) * scale, 1e-9);
    EXPECT_NEAR(puffs[0].opacity, std::sin(M_PI * t) * 0.78, 1e-9);
    EXPECT_EQ(TicketTrainSteam::puffs(QSizeF(1280, 720), TicketTrainSteam::Fit::cover, 0.5).size(),
              10);
}
