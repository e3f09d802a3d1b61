/*
 * Checks when support is suggested and what the text summary says, both starting from
 * referralJournal(), a journal that meets the conditions at their limits. The decision table
 * applies a change to a fresh copy of that journal and compares the yes or no answer. The summary
 * tests compare lines of text, once for the full journal and once for a snapshot without checks or
 * practice. The table relies on the fixture's layout, three checks followed in time by booster
 * rounds stored run by run, so a change to the fixture shifts what the rows mean.
 */
#include "app/features/gamification/arcade/insights/arcade_referral_service.h"
#include "app/features/gamification/arcade/platform/services/skill_pack_progress_service.h"
#include "tests/arcade/insights_fixtures.h"

#include <functional>
#include <gtest/gtest.h>

namespace tessaly::arcade {
namespace {

using test::boosterRun;
using test::kDay;
using test::readingCheck;
using test::referralJournal;

const QStringList kComprehension{QStringLiteral("comprehension")};
const QStringList kWords{QStringLiteral("word_recognition")};

// Builds one booster run per listed day, numbered from 1, with the start given in seconds. The
// added n * 3600 keeps runs of the same day apart: {1, 1, 2} starts at day 1 plus one hour, day 1
// plus two hours and day 2 plus three hours. A day listed twice therefore adds a run but no
// practice day.
QList<ArcadeGameSession> runsOn(std::initializer_list<qint64> days, qint64 secondsEach = 75) {
    QList<ArcadeGameSession> out;
    int n = 0;
    for (qint64 d : days) {
        ++n;
        out.append(boosterRun(QStringLiteral("run") + QString::number(n), d * kDay + n * 3600,
                              secondsEach));
    }
    return out;
}

TEST(ArcadeReferralTest, SuggestsOnlyAtEveryBoundary) {
    struct Row {
        const char* name;
        std::function<void(ArcadePlatformSnapshot&)> change;
        bool suggested;
    };
    // The first row leaves the journal as it is and is the baseline for the rest. Its 24 rounds of
    // 75 s make 1,800 s, exactly 30 minutes, so taking 1,000 ms off one round leaves 1,799 s,
    // which counts as 29 minutes.
    const Row rows[] = {
        {"three checks, 14 days, 6 runs on 4 days, 30 minutes", [](ArcadePlatformSnapshot&) {},
         true},
        {"word matching low in all three instead",
         [](ArcadePlatformSnapshot& s) {
             for (int i = 0; i < 3; ++i)
                 s.assessmentResults[i] =
                     readingCheck(i * 7 * kDay, QStringLiteral("w%1").arg(i), kWords);
         },
         true},
        {"two checks", [](ArcadePlatformSnapshot& s) { s.assessmentResults.removeAt(1); }, false},
        {"13 days and 23 hours",
         [](ArcadePlatformSnapshot& s) {
             // The first check is at day 0, so moving the last one an hour earlier leaves 13 days
             // and 23 hours between them. The span is measured in time, not in calendar dates.
             s.assessmentResults[2] =
                 readingCheck(14 * kDay - 3600, QStringLiteral("c3"), kComprehension);
         },
         false},
        {"five runs",
         [](ArcadePlatformSnapshot& s) {
             s.sessions = runsOn({1, 1, 2, 3, 4});
         },
         false},
        {"three practice days",
         [](ArcadePlatformSnapshot& s) {
             // Still six runs and 30 minutes, so the number of distinct days is what fails here.
             s.sessions = runsOn({1, 1, 2, 2, 3, 3});
         },
         false},
        {"29 minutes", [](ArcadePlatformSnapshot& s) { s.sessions.back().durationMs -= 1000; },
         false},
        {"31 minutes with a longer round",
         [](ArcadePlatformSnapshot& s) { s.sessions.back().durationMs += 60'000; }, true},
        {"low skills mixed across the checks",
         [](ArcadePlatformSnapshot& s) {
             // Each check has a low skill, but no single skill is low in all three.
             s.assessmentResults[2] = readingCheck(14 * kDay, QStringLiteral("c3"), kWords);
         },
         false},
        {"one check without a low skill",
         [](ArcadePlatformSnapshot& s) {
             s.assessmentResults[1] = readingCheck(7 * kDay, QStringLiteral("c2"), {});
         },
         false},
        {"the last check in the other language",
         [](ArcadePlatformSnapshot& s) {
             s.assessmentResults[2] = readingCheck(14 * kDay, QStringLiteral("c3"), kComprehension,
                                                   QStringLiteral("af"));
         },
         false},
        {"a newer check at another difficulty",
         [](ArcadePlatformSnapshot& s) {
             // The newest check sets the difficulty to compare with. At difficulty 3 it has no
             // earlier partners, although the three older checks would have been enough without
             // it.
             s.assessmentResults.append(readingCheck(15 * kDay, QStringLiteral("c4"),
                                                     kComprehension, QStringLiteral("en"), 3));
         },
         false},
        {"a run starting at the first check's completion",
         [](ArcadePlatformSnapshot& s) {
             // A run counts only if it starts after the first check is completed; the same instant
             // is too early. Elements 0 to 3 are the four rounds of the first run, so replacing
             // them leaves five runs that count.
             QList<ArcadeGameSession> first = boosterRun(QStringLiteral("run1"), 300, 75);
             first.front().startedAt = test::checkAt(0);
             for (qsizetype i = 0; i < 4; ++i)
                 s.sessions[i] = first[i];
         },
         false},
        {"a run ending at the last check's completion",
         [](ArcadePlatformSnapshot& s) {
             const QList<ArcadeGameSession> last =
                 boosterRun(QStringLiteral("run6"), 14 * kDay, 75);
             // Elements 20 to 23 are the sixth run. It has to end before the last check is
             // completed, so ending at that instant also leaves five.
             for (qsizetype i = 0; i < 4; ++i)
                 s.sessions[20 + i] = last[i];
         },
         false},
        {"practice in the other language",
         [](ArcadePlatformSnapshot& s) {
             for (ArcadeGameSession& r : s.sessions)
                 r.language = QStringLiteral("af");
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh journal per row keeps one row's change from reaching the next.
        ArcadePlatformSnapshot s = referralJournal();
        row.change(s);
        EXPECT_EQ(ArcadeReferralService::shouldSuggestSupport(s), row.suggested);
    }
}

TEST(ArcadeReferralTest, TheFixtureSitsAtTheBoundaries) {
    // The accuracy of a low skill is 0 and of the others 1: far from 0.7 both ways.
    const QuickReadingCheckResult low = readingCheck(0, QStringLiteral("x"), kComprehension);
    EXPECT_EQ(low.accuracyFor(QStringLiteral("comprehension")), 0.0);
    EXPECT_EQ(low.accuracyFor(QStringLiteral("word_recognition")), 1.0);
    // Six runs of four rounds each; the index arithmetic in the boundary table depends on this
    // size.
    EXPECT_EQ(referralJournal().sessions.size(), 24);
}

TEST(ArcadeReferralTest, SummaryNamesTheNewestCheckAndTheReason) {
    ArcadePlatformSnapshot s = referralJournal();
    s.profile.ageBand = ArcadeAgeBand::sixToSeven;
    const QStringList lines =
        ArcadeReferralService::summary(s, QStringLiteral("Kiran")).split(u'\n');
    const QuickReadingCheckResult& newest = s.assessmentResults.back();
    // The whole list is compared, so an extra, missing or reordered line fails. The date goes
    // through the same local time conversion as the summary, which keeps the test independent of
    // the machine's time zone. The trend word is taken from the progress service, so only the
    // sentence around it is fixed here. The 6 sessions are runs, not the 24 rounds.
    const QStringList expected{
        QStringLiteral("TESSALY PERFORMANCE SUMMARY"),
        QStringLiteral("Educational activity results. Not a diagnosis."),
        QStringLiteral("Learner: Kiran"),
        QStringLiteral("Age band: 6–7"),
        QStringLiteral("Language: en"),
        QStringLiteral("Reading Check: ") +
            newest.session.completedAt.toDateTime().toLocalTime().toString(
                QStringLiteral("yyyy-MM-dd")),
        QStringLiteral("Difficulty: 2; content: ") + newest.session.contentVersion,
        QStringLiteral("Story understanding: 0%"),
        QStringLiteral("Word matching: 100%"),
        QStringLiteral("Self-timed reading is not verified oral fluency or spoken accuracy."),
        QStringLiteral("Reading Booster: 6 sessions; 30 minutes; 4 practice days."),
        QStringLiteral("Practice trend: ") +
            SkillPackProgressService::progress(*skillPackById(QStringLiteral("reading_booster")),
                                               s.sessions)
                .trend() +
            u'.',
        QStringLiteral("Reason: repeated difficulty in comparable checks after regular recorded "
                       "practice."),
        QStringLiteral("Repeated content may be familiar. These measures are not age norms."),
    };
    EXPECT_EQ(lines, expected);
}

TEST(ArcadeReferralTest, SummaryWithoutCheckOrAgeBand) {
    ArcadePlatformSnapshot s;
    s.profile.language = QStringLiteral("af");
    const QStringList lines =
        ArcadeReferralService::summary(s, QStringLiteral("Kiran")).split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("Age band: Not supplied")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Language: af")));
    EXPECT_TRUE(lines.contains(QStringLiteral("No Reading Check recorded.")));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Story understanding")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Reading Booster: 0 sessions; 0 minutes; 0 practice days.")));
    // The reason is the last line but one, because the note on repeated content closes the
    // summary. Without a repeated difficulty the text falls back to a request by an adult.
    EXPECT_EQ(lines.at(lines.size() - 2),
              QStringLiteral("Reason: parent/adult requested professional guidance."));
}

} // namespace
} // namespace tessaly::arcade
