#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/screens/evaluation/evaluation_replacement_dialog.h"
#include "app/services/scope_changes.h"
#include "tests/evaluation/corvanta_fixture.h"
#include "tests/evaluation/evaluation_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUuid>
#include <gtest/gtest.h>
#include <optional>

using namespace tessaly;
using namespace tessaly::evaluation;
namespace tt = tessaly::test;

namespace {

const std::string kReplacementLearner = "learner-7";

// The dialog over a plain page, its outcome kept when it closes.
struct Opened {
    std::optional<std::optional<EvaluationReplacement>> result;
};

class ReplacementDialog : public tt::ProcessStateFixture {
protected:
    void SetUp() override {
        tt::ProcessStateFixture::SetUp();
        SessionScopeChanges::sessionChanged(true);
    }
    void TearDown() override {
        harness.reset();
        tt::ProcessStateFixture::TearDown();
    }

    std::shared_ptr<Opened> open(const EvaluationSession& session) {
        harness = std::make_unique<tt::WidgetHarness>(new QWidget, QSize(1100, 800));
        auto opened = std::make_shared<Opened>();
        auto run = [](QWidget* page, EvaluationSession s, std::shared_ptr<CorvantaStudentApi> api,
                      std::shared_ptr<Opened> out) -> QCoro::Task<void> {
            auto choose = chooseEvaluationReplacement(page, std::move(s), std::move(api),
                                                      tt::applicationLinks().scope);
            out->result = co_await std::move(choose);
        };
        running.push_back(run(harness->widget(), session, remote.corvanta(), opened));
        tt::pump(5);
        return opened;
    }
    EvaluationReplacementDialog* dialog() const {
        return harness->widget()->findChild<EvaluationReplacementDialog*>();
    }
    bool loaded() {
        if (!tt::waitUntil([this] { return dialog() && !dialog()->loading(); }))
            return false;
        // The rows a render adds are shown one turn later: a wait that ended between the two
        // found the cards still hidden on a busy machine.
        tt::pump(0);
        return true;
    }
    QString text(const QString& name) const {
        auto* l = harness->widget()->findChild<QLabel*>(name);
        return l ? l->text() : QString();
    }
    bool shown(const QString& button) const {
        auto* b = harness->widget()->findChild<QPushButton*>(button);
        return b && b->isVisible() && b->isEnabled();
    }

    evaluation::test::CorvantaFixture remote;
    std::unique_ptr<tt::WidgetHarness> harness;
    std::vector<QCoro::Task<void>> running;
};

EvaluationSession unlinked() {
    return evaluation::test::fullSession().copyWith({.remoteEvaluationSlug = std::nullopt});
}

} // namespace

TEST_F(ReplacementDialog, ALinkedSessionIsOfferedOnlyItsOwnEvaluation) {
    remote.remote(kReplacementLearner, "Other", {}, std::nullopt);
    const std::string own = remote.remote(kReplacementLearner, "Own");
    open(evaluation::test::fullSession().copyWith(
        {.remoteEvaluationSlug = QString::fromStdString(own)}));
    ASSERT_TRUE(loaded());
    ASSERT_EQ(dialog()->items().size(), 1);
    EXPECT_EQ(dialog()->items()[0].evaluationSlug, QString::fromStdString(own));
    EXPECT_TRUE(text("replacement-empty").isEmpty());
    harness.reset();

    // Gone remotely: nothing to choose.
    open(evaluation::test::fullSession());
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(dialog()->items().isEmpty());
    EXPECT_EQ(text("replacement-empty"),
              QStringLiteral("No eligible Corvanta evaluation is available. Your Tessaly "
                             "assessment is still saved."));
}

TEST_F(ReplacementDialog, TwoConfirmationsShareTheFingerprintNotTheId) {
    const std::string slug = remote.remote(kReplacementLearner, "Earlier", {}, std::nullopt);
    std::vector<EvaluationReplacement> confirmed;
    for (int i = 0; i < 2; ++i) {
        auto opened = open(unlinked());
        ASSERT_TRUE(loaded());
        // No grade on the remote evaluation.
        auto* card = harness->widget()->findChild<QPushButton*>("replacement-item-0");
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->text().contains(QStringLiteral("Grade —")));
        EXPECT_EQ(text("replacement-title"),
                  QStringLiteral("Choose an existing Corvanta evaluation"));
        ASSERT_TRUE(harness->click("replacement-item-0"));
        ASSERT_TRUE(tt::waitUntil([&] { return dialog()->preview().has_value(); }));
        EXPECT_EQ(text("replacement-title"), QStringLiteral("Replace this report’s results?"));
        EXPECT_EQ(text("replacement-grade"), QStringLiteral("Grade —"));
        // The card is as wide as its row of three buttons: nothing is cut off on the right.
        auto* scroll = harness->widget()->findChild<QScrollArea*>("evaluation-dialog-scroll");
        ASSERT_NE(scroll, nullptr);
        EXPECT_TRUE(tt::waitUntil(
            [&] { return scroll->widget()->width() <= scroll->viewport()->width(); }, 2000))
            << scroll->widget()->width() << " in " << scroll->viewport()->width();
        ASSERT_TRUE(harness->click("replacement-confirm"));
        ASSERT_TRUE(tt::waitUntil([&] { return opened->result.has_value(); }));
        ASSERT_TRUE(opened->result->has_value());
        confirmed.push_back(**opened->result);
        harness.reset();
    }
    EXPECT_EQ(confirmed[0].evaluationSlug, QString::fromStdString(slug));
    EXPECT_EQ(confirmed[0].expectedFingerprint, confirmed[1].expectedFingerprint);
    EXPECT_EQ(confirmed[0].expectedFingerprint.size(), 64);
    EXPECT_NE(confirmed[0].confirmationId, confirmed[1].confirmationId);
    EXPECT_EQ(QUuid::fromString(confirmed[0].confirmationId).version(), QUuid::Random);
}

TEST_F(ReplacementDialog, ACapitalFingerprintIsRefused) {
    const std::string slug = remote.remote(kReplacementLearner, "Earlier");
    auto opened = open(unlinked());
    ASSERT_TRUE(loaded());
    Json item = {{"evaluationSlug", slug}, {"name", "Earlier"}, {"fields", Json::object()}};
    remote.service.server().answerNextLearnerCall(evaluations::Reply::json(
        200, Json{{"item", item}, {"replacementFingerprint", std::string(64, 'A')}}));
    dialog()->choose(0);
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(dialog()->preview());
    EXPECT_EQ(dialog()->error(), evaluationActionMessage(std::nullopt, std::nullopt));
    EXPECT_TRUE(shown("replacement-reload"));
    EXPECT_FALSE(shown("replacement-confirm"));
    ASSERT_TRUE(harness->click("replacement-cancel"));
    ASSERT_TRUE(tt::waitUntil([&] { return opened->result.has_value(); }));
    EXPECT_FALSE(opened->result->has_value());
}

TEST_F(ReplacementDialog, AScopeChangeLeavesOnlyCancel) {
    remote.remote(kReplacementLearner, "Earlier");
    auto opened = open(unlinked());
    ASSERT_TRUE(loaded());
    dialog()->choose(0);
    ASSERT_TRUE(tt::waitUntil([&] { return dialog()->preview().has_value(); }));
    SessionScopeChanges::sessionChanged(false);
    tt::pump(5);
    EXPECT_FALSE(dialog()->preview());
    EXPECT_TRUE(dialog()->items().isEmpty());
    EXPECT_EQ(text("replacement-error"),
              QStringLiteral("The account changed. Reopen this assessment."));
    for (const char* button :
         {"replacement-confirm", "replacement-different", "replacement-reload"})
        EXPECT_FALSE(shown(button)) << button;
    dialog()->reload();
    dialog()->confirm();
    EXPECT_FALSE(opened->result.has_value());
    ASSERT_TRUE(harness->click("replacement-cancel"));
    ASSERT_TRUE(tt::waitUntil([&] { return opened->result.has_value(); }));
    EXPECT_FALSE(opened->result->has_value());
}

TEST_F(ReplacementDialog, OpenedDuringACredentialChangeItNeverLoads) {
    remote.remote(kReplacementLearner, "Earlier");
    SessionScopeChanges::beginCredentialChange();
    auto opened = open(unlinked());
    tt::pump(50);
    EXPECT_TRUE(dialog()->loading());
    EXPECT_TRUE(remote.service.http().requests().isEmpty());
    auto* bar = harness->widget()->findChild<QWidget*>("replacement-progress");
    EXPECT_TRUE(bar && bar->isVisible());
    EXPECT_FALSE(shown("replacement-reload"));
    ASSERT_TRUE(harness->click("replacement-cancel"));
    ASSERT_TRUE(tt::waitUntil([&] { return opened->result.has_value(); }));
    SessionScopeChanges::endCredentialChange({.signedIn = true});
}

TEST_F(ReplacementDialog, NotTestedInBothLanguagesUnderEnglishLabels) {
    for (const AppLanguage language : {AppLanguage::en, AppLanguage::af}) {
        remote.remote(kReplacementLearner, "Earlier");
        const EvaluationSession basic = unlinked().copyWith({.language = language,
                                                             .path = EvaluationPath::basicSkills,
                                                             .gradedReadingSpeed = std::nullopt});
        open(basic);
        ASSERT_TRUE(loaded());
        dialog()->choose(0);
        ASSERT_TRUE(tt::waitUntil([&] { return dialog()->preview().has_value(); }));
        const QString lines = text("replacement-new-lines");
        EXPECT_TRUE(lines.contains(
            language == AppLanguage::af
                ? QStringLiteral("Speed Reading: Nie getoets nie (0 met ’n verduideliking in "
                                 "Corvanta)")
                : QStringLiteral("Speed Reading: Not tested (0 with an explanation in Corvanta)")))
            << lines.toStdString();
        EXPECT_TRUE(
            text("replacement-current-lines").contains(QStringLiteral("One Minute Reading: ")));
        EXPECT_EQ(text("replacement-new"), language == AppLanguage::af
                                               ? QStringLiteral("Word vervang met:")
                                               : QStringLiteral("Will be replaced with:"));
        harness.reset();
    }
}
