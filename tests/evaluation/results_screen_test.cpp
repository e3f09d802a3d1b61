#include "app/config/gateway_config.h"
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/main/evaluation_send_services.h"
#include "app/screens/evaluation/evaluation_results_screen.h"
#include "app/screens/support/vessa_help.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"
#include "plugins/plugin_names.h"
#include "plugins/url_launcher.h"
#include "tests/evaluation/results_fixture.h"
#include "tests/support/printers.h"

#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
namespace tt = tessaly::test;
using evaluation::test::kLearner;
using evaluation::test::unlinkedSession;

namespace {

using World = evaluation::test::ResultsWorld;

class Results : public ::testing::Test, public World, public ::testing::WithParamInterface<bool> {};

QString bind(bool bound) {
    return bound ? QStringLiteral("bound") : QStringLiteral("standalone");
}

QString afterPress(World& f) {
    f.screen->pressSend();
    f.idle();
    return f.screen->snackText();
}

} // namespace

// The assistant's launcher stands beside the results: it lies over no value of the tables (the
// one-minute reading's among them) and no button, and the send bar shows whole.
TEST(ResultsLayout, TheLauncherCoversNoValueOrButton) {
    for (const QSize size : {QSize(1280, 720), QSize(900, 720)}) {
        SCOPED_TRACE(size.width());
        World w;
        w.open(unlinkedSession(), false, size);
        auto* launcher = w.screen->findChild<support::ReziHelpLauncher*>();
        ASSERT_NE(launcher, nullptr);
        EXPECT_TRUE(tt::shownWhole(launcher));
        EXPECT_EQ(tt::controlsUnder(launcher, w.screen), QStringList());
        EXPECT_TRUE(tt::shownWhole(w.screen->findChild<QWidget*>(QStringLiteral("results-send"))));
    }
}

TEST_P(Results, WhatTheCheckAtStartDecides) {
    const bool bound = GetParam();
    struct Case {
        const char* what;
        EvaluationSession session;
        bool remoteBefore;
        QString label;
        int listings;
        bool alreadyHas;
    };
    const Case cases[] = {
        {"unlinked, none remote", unlinkedSession(), false, "Send first evaluation to Corvanta", 1,
         false},
        {"unlinked, one remote", unlinkedSession(), true, "Choose Corvanta evaluation to update", 1,
         true},
        {"linked: no check", evaluation::test::fullSession(), true,
         "Save changes to linked Corvanta report", 0, false},
    };
    for (const Case& c : cases) {
        World w;
        if (c.remoteBefore)
            w.remote.remote(kLearner.toStdString(), "Earlier");
        w.open(c.session, bound);
        EXPECT_EQ(w.sendLabel(), c.label) << c.what << bind(bound).toStdString();
        EXPECT_EQ(w.listings(), c.listings) << c.what;
        EXPECT_EQ(!w.text("results-already-has").isEmpty(), c.alreadyHas) << c.what;
        EXPECT_FALSE(w.screen->message()) << c.what;
    }
}

TEST_P(Results, AFailedCheckOrAGradeIssueSendsNothing) {
    const bool bound = GetParam();
    {
        // A failed check leaves "Check Corvanta"; the press repeats the check, not the send.
        World w;
        w.remote.service.server().answerNextLearnerCall(
            evaluations::Reply::json(503, Json{{"message", "down"}}));
        w.open(unlinkedSession(), bound);
        EXPECT_EQ(w.sendLabel(), QStringLiteral("Check Corvanta"));
        EXPECT_EQ(w.screen->message(), evaluationActionMessage(503, std::nullopt));
        afterPress(w);
        EXPECT_EQ(w.listings(), 2);
        EXPECT_EQ(w.sends(), 0);
        EXPECT_EQ(w.sendLabel(), QStringLiteral("Send first evaluation to Corvanta"));
    }
    // The server keeps the learner in the other grade group, or knows no grade.
    for (const std::optional<int> serverGrade : {std::optional<int>(2), std::optional<int>()}) {
        World w;
        w.remote.grade(kLearner.toStdString(), serverGrade);
        w.open(unlinkedSession(), bound);
        const auto issue = evaluationGradeOrScoreIssue(unlinkedSession(), serverGrade);
        ASSERT_TRUE(issue);
        EXPECT_EQ(w.screen->message(), issue);
        EXPECT_EQ(afterPress(w),
                  QStringLiteral("Check the school grade and scores above. Your assessment is "
                                 "still saved on this device."));
        EXPECT_EQ(w.screen->message(), issue);
        EXPECT_EQ(w.sends(), 0);
        EXPECT_EQ(w.stored(unlinkedSession().id()).syncStatus(), QStringLiteral("pending"));
    }
}

TEST_P(Results, MissingTestsAskFirstAndContinueReloads) {
    const bool bound = GetParam();
    struct Case {
        const char* what;
        EvaluationSession session;
        QString listed;
        QString notListed;
    };
    const EvaluationSession noOneMinute =
        unlinkedSession().copyWith({.oneMinuteReadingScore = std::nullopt});
    const Case cases[] = {
        {"english", noOneMinute, "one minute reading", "reading speed"},
        {"afrikaans", noOneMinute.copyWith({.language = AppLanguage::af}), "eenminuutlees",
         "leesspoed"},
        {"basic skills without a reading speed",
         noOneMinute.copyWith(
             {.path = EvaluationPath::basicSkills, .gradedReadingSpeed = std::nullopt}),
         "one minute reading", "reading speed"},
    };
    for (const Case& c : cases) {
        World w;
        w.open(c.session, bound);
        w.screen->pressSend();
        ASSERT_TRUE(tt::waitUntil([&] { return !w.text("results-missing-text").isEmpty(); }));
        EXPECT_TRUE(w.text("results-missing-text").contains(c.listed)) << c.what;
        EXPECT_FALSE(w.text("results-missing-text").contains(c.notListed)) << c.what;
        EXPECT_FALSE(w.screen->busy());
        ASSERT_TRUE(w.harness->click(QStringLiteral("results-missing-cancel")));
        w.idle();
        EXPECT_EQ(w.sends(), 0);
        EXPECT_TRUE(w.screen->snackText().isEmpty()) << c.what;
    }

    // "Continue assessment" opens the journey for the same learner, grade and session; the
    // screen shows the session as the journey left it.
    World w;
    w.open(noOneMinute, bound);
    w.screen->pressSend();
    ASSERT_TRUE(tt::waitUntil([&] { return !w.text("results-missing-text").isEmpty(); }));
    ASSERT_TRUE(w.harness->click(QStringLiteral("results-missing-confirm")));
    ASSERT_TRUE(tt::waitUntil([&] { return !w.journeyOptions.empty(); }));
    EXPECT_EQ(w.journeyOptions[0].value("studentId"), kLearner);
    EXPECT_EQ(w.journeyOptions[0].value("grade"), 4);
    EXPECT_EQ(w.journeyOptions[0].value("evaluationSessionId"), noOneMinute.id());
    EXPECT_FALSE(w.screen->busy());
    tt::runTask(w.store->saveSession(noOneMinute.copyWith({.oneMinuteReadingScore = 77})));
    w.nav->pop();
    ASSERT_TRUE(
        tt::waitUntil([&] { return w.screen->shownSession().oneMinuteReadingScore() == 77; }));
    EXPECT_EQ(w.text("results-one-minute"), QStringLiteral("77"));
    EXPECT_EQ(w.sends(), 0);
}

TEST_P(Results, TheFirstEvaluationGoesOnTheDirectPath) {
    const bool bound = GetParam();
    open(unlinkedSession(), bound);
    EXPECT_EQ(afterPress(*this), QStringLiteral("Saved in Corvanta."));
    EXPECT_EQ(sends(), 1);
    EXPECT_EQ(remote.service.http().count(
                  "POST", QStringLiteral("/v1/app/students/learner-7/assessment-publish")),
              1);
    const EvaluationSession row = stored(unlinkedSession().id());
    EXPECT_EQ(row.syncStatus(), QStringLiteral("synced"));
    EXPECT_TRUE(row.reportGenerated());
    EXPECT_FALSE(row.remoteEvaluationSlug().value_or(QString()).isEmpty());
    EXPECT_EQ(screen->shownSession().syncStatus(), QStringLiteral("synced"));
    EXPECT_EQ(text("results-remote-status"), QStringLiteral("Corvanta: save confirmed"));
    EXPECT_FALSE(screen->message());
}

TEST_P(Results, ALaterOneChoosesWhichReportToReplace) {
    const bool bound = GetParam();
    // None at the check, one by the press: the flow's own listing takes the replacement path.
    open(unlinkedSession().copyWith({.studentName = QStringLiteral(" ")}), bound);
    EXPECT_EQ(sendLabel(), QStringLiteral("Send first evaluation to Corvanta"));
    const std::string earlier = remote.remote(kLearner.toStdString(), "Earlier");
    screen->pressSend();
    ASSERT_TRUE(tt::waitUntil([&] { return dialog() && !dialog()->loading(); }));
    // Without a name or a learner row, the learner id is the name saved and sent.
    EXPECT_EQ(stored(unlinkedSession().id()).studentName(), kLearner);
    ASSERT_TRUE(harness->click(QStringLiteral("replacement-cancel")));
    idle();
    EXPECT_EQ(sends(), 0);
    EXPECT_TRUE(screen->snackText().isEmpty());
    EXPECT_EQ(sendLabel(), QStringLiteral("Choose Corvanta evaluation to update"));

    screen->pressSend();
    ASSERT_TRUE(tt::waitUntil([&] { return dialog() && !dialog()->loading(); }));
    dialog()->choose(0);
    ASSERT_TRUE(tt::waitUntil([&] { return dialog() && dialog()->preview(); }));
    ASSERT_TRUE(harness->click(QStringLiteral("replacement-confirm")));
    idle();
    EXPECT_EQ(screen->snackText(), QStringLiteral("Saved in Corvanta."));
    const auto replaced = remote.service.http().requestsTo(
        QStringLiteral("/v1/app/students/learner-7/assessment-replace-existing"));
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(replaced[0].json()["replacement"]["evaluationSlug"], earlier);
    const EvaluationSession row = stored(unlinkedSession().id());
    EXPECT_EQ(row.syncStatus(), QStringLiteral("synced"));
    EXPECT_EQ(row.studentName(), kLearner);
    EXPECT_EQ(remote.service.server().evaluationsOf(kLearner.toStdString()).size(), 1u);
}

TEST_P(Results, TheExplicitFlagAlwaysReplaces) {
    const bool bound = GetParam();
    remote.remote(kLearner.toStdString(), "Earlier");
    const EvaluationSession linked = evaluation::test::fullSession();
    open(linked.copyWith({.infoExtras = linked.infoExtras().with(
                              EvaluationSyncService::replacementKey(), QStringLiteral("true"))}),
         bound);
    EXPECT_EQ(sendLabel(), QStringLiteral("Choose Corvanta evaluation to update"));
    screen->pressSend();
    ASSERT_TRUE(tt::waitUntil([&] { return dialog() != nullptr; }));
    ASSERT_TRUE(harness->click(QStringLiteral("replacement-cancel")));
    idle();
    EXPECT_EQ(sends(), 0);
}

TEST_P(Results, SendingBlocksBackAndTheReportButton) {
    const bool bound = GetParam();
    tt::FakeResponse slow = tt::FakeResponse::json(503, Json{{"message", "slow"}});
    slow.delayMs = 600;
    remote.service.http().queue(
        "POST", QStringLiteral("/v1/app/students/learner-7/assessment-publish"), slow);
    open(evaluation::test::fullSession(), bound);
    screen->pressSend();
    ASSERT_TRUE(tt::waitUntil([&] { return screen->sending(); }));
    EXPECT_EQ(text("results-remote-status"),
              QStringLiteral("Sending to Corvanta… Keep this screen open."));
    EXPECT_EQ(sendLabel(), QStringLiteral("Sending…"));
    EXPECT_FALSE(screen->findChild<QToolButton*>(QStringLiteral("results-back"))->isEnabled());
    EXPECT_FALSE(
        screen->findChild<QPushButton*>(QStringLiteral("results-open-report"))->isEnabled());
    screen->goBack();
    EXPECT_EQ(nav->depth(), 2);
    idle();
    // The failed send shows its text; the local copy stays.
    EXPECT_EQ(stored(evaluation::test::fullSession().id()).syncStatus(), QStringLiteral("failed"));
    EXPECT_TRUE(screen->message());
    EXPECT_EQ(screen->snackText(), *screen->message());
    screen->goBack();
    EXPECT_EQ(nav->depth(), 1);
}

TEST_P(Results, ACentreSwitchMidFlowStopsSilently) {
    const bool bound = GetParam();
    remote.remote(kLearner.toStdString(), "Earlier");
    open(unlinkedSession(), bound);
    screen->pressSend();
    ASSERT_TRUE(tt::waitUntil([&] { return dialog() && !dialog()->loading(); }));
    SessionScopeChanges::sessionChanged(true);
    tt::pump(10);
    EXPECT_EQ(text("results-account-changed"),
              QStringLiteral("Your account changed. Reopen the evaluation from the correct "
                             "student."));
    EXPECT_EQ(text("results-title"), QStringLiteral("Evaluation"));
    // The dialog can only be cancelled now; nothing is sent and no message shows.
    EXPECT_FALSE(harness->click(QStringLiteral("replacement-confirm")));
    ASSERT_TRUE(harness->click(QStringLiteral("replacement-cancel")));
    idle();
    EXPECT_EQ(sends(), 0);
    EXPECT_FALSE(screen->message());
    EXPECT_TRUE(screen->snackText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BoundAndStandalone, Results, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "bound" : "standalone"; });

namespace {

class RecordingLauncher : public plugins::UrlLauncher {
public:
    bool openUrl(const QUrl& url) override {
        urls.push_back(url);
        return answer;
    }
    std::vector<QUrl> urls;
    bool answer = true;
};

} // namespace

class ResultsLinkedReport : public ::testing::Test, public World {};

TEST_F(ResultsLinkedReport, TheAddressReachesTheLauncherInThePluginSlot) {
    engine::Messenger messenger;
    engine::PluginRegistry registry(messenger);
    auto launcher = std::make_shared<RecordingLauncher>();
    registry.set(plugins::kUrlLauncher, std::shared_ptr<plugins::UrlLauncher>(launcher));
    api::BackendConfig backend{QStringLiteral("https://centre.example/api"),
                               remote.service.origin(), remote.service.origin()};
    auto services = app::evaluationSendServices(
        backend, config::legacyWebBaseUrl({backend.legacyBaseUrl, {}, {}}), tt::applicationLinks(),
        &registry);
    EXPECT_EQ(services->legacyWebBaseUrl, QStringLiteral("https://centre.example"));
    EXPECT_EQ(config::legacyWebBaseUrl({QStringLiteral("https://a.example/api"),
                                        {},
                                        {},
                                        QStringLiteral("https://web.example/")}),
              QStringLiteral("https://web.example"));
    send = std::make_shared<EvaluationSendServices>(*services);
    send->corvantaApi = [this] { return remote.corvanta(); };

    const EvaluationSession linked = evaluation::test::fullSession().copyWith(
        {.remoteEvaluationSlug = QStringLiteral(" ev a/1 ")});
    open(linked, false);
    ASSERT_TRUE(harness->click(QStringLiteral("results-open-report")));
    tt::pump(20);
    ASSERT_EQ(launcher->urls.size(), 1u);
    EXPECT_EQ(launcher->urls[0].toString(QUrl::FullyEncoded),
              QStringLiteral("https://centre.example/student/evaluation/ev%20a%2F1/edit"));
    EXPECT_TRUE(screen->snackText().isEmpty());
    launcher->answer = false;
    ASSERT_TRUE(harness->click(QStringLiteral("results-open-report")));
    tt::pump(20);
    EXPECT_EQ(screen->snackText(), QStringLiteral("Could not open Corvanta page."));
}

TEST_F(ResultsLinkedReport, ARefusedSlugHasNoAddressAndNoButton) {
    EXPECT_FALSE(
        evaluationPageAddress(QStringLiteral("https://c.example"), QStringLiteral(" .. ")));
    EXPECT_FALSE(evaluationPageAddress(QStringLiteral("https://c.example"), QStringLiteral("  ")));
    open(evaluation::test::fullSession().copyWith({.remoteEvaluationSlug = QStringLiteral("..")}),
         false);
    EXPECT_FALSE(screen->pageAddress());
    EXPECT_FALSE(harness->click(QStringLiteral("results-open-report")));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ResultsLinkedReport, WhatTheScreenShows) {
    // Untested domains have no band; their point score stays 1.
    const EvaluationSession s = unlinkedSession().copyWith({.oneMinuteReadingScore = std::nullopt,
                                                            .gradedReadingSpeed = 101.5,
                                                            .comprehensionScore = std::nullopt,
                                                            .readingLevelUsed = std::nullopt,
                                                            .formPerceptionTotal = std::nullopt,
                                                            .auditoryTotal = std::nullopt,
                                                            .dominantEar = std::nullopt,
                                                            .crossDominance = std::nullopt,
                                                            .report = std::nullopt});
    open(s, false);
    EXPECT_EQ(text("results-speed-tile-value"), QStringLiteral("102 WPM"));
    EXPECT_EQ(text("results-comprehension-tile-value"), QStringLiteral("Not tested"));
    EXPECT_EQ(text("results-graded-speed"), QStringLiteral("101.5"));
    EXPECT_EQ(text("results-level"), QStringLiteral("-"));
    EXPECT_TRUE(text("results-efficiency").isEmpty()); // no one-minute score, no stored report
    EXPECT_EQ(text("results-band-form"), QStringLiteral("-"));
    EXPECT_EQ(text("results-band-auditory"), QStringLiteral("-"));
    EXPECT_EQ(text("results-points-form"), QStringLiteral("1"));
    EXPECT_FALSE(text("results-band-sequence").isEmpty());
    EXPECT_NE(text("results-band-sequence"), QStringLiteral("-"));
    EXPECT_EQ(text("results-ear"), QStringLiteral("-"));
    EXPECT_EQ(text("results-cross"), QStringLiteral("-"));
    EXPECT_EQ(text("results-grade-line"),
              QStringLiteral("Assessment grade: 4 · Sequence: 19 / 24"));
    EXPECT_EQ(text("results-name"), unlinkedSession().studentName());
    EXPECT_EQ(text("results-last-saved").left(12), QStringLiteral("Last saved: "));
}

// An Afrikaans evaluation's results read in Afrikaans wherever a text has an Afrikaans form;
// the reading rows have none and read in English.
TEST_F(ResultsLinkedReport, AnAfrikaansEvaluationReadsInAfrikaans) {
    open(unlinkedSession().copyWith({.language = AppLanguage::af}), true);
    const QStringList shown = harness->visibleText().split(u'\n');
    for (const char* english :
         {"Evaluation Results", "Reading Results", "Reading Speed", "Comprehension",
          "Saved copy and Corvanta", "Tessaly: saved on this device", "Relative Efficiency",
          "Reading Age", "Evaluation Summary", "Dominance & Eye Movement"})
        EXPECT_FALSE(shown.contains(QString::fromUtf8(english))) << english;
    for (const char* afrikaans : {"Evaluasie Resultate", "Lees Resultate", "Lees spoed", "Begrip",
                                  "Gestoorde kopie en Corvanta"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(afrikaans))) << afrikaans;
    for (const char* english :
         {"One Minute Reading", "Graded Reading Speed", "Comprehension %", "Reading Level Used"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(english))) << english;
}
