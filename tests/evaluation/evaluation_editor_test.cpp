/*
 * Drives the evaluation editor as a person would, with the real client behind it and the fake
 * service answering. A test prepares the fake, calls open(), types into fields and saves, then
 * checks the texts on the page, the recorded requests and the result given to onClose. The client
 * is made inside open(), so the timeout has to be set before it. Saving and closing finish in the
 * event loop, which is why the tests pump it or wait for a condition before they check.
 */
#include "app/core/platform/ui_platform.h"
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/screens/evaluation/student_evaluation_editor.h"
#include "app/services/scope_changes.h"
#include "tests/evaluation/corvanta_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/widget_harness.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
namespace tt = tessaly::test;

namespace {

const QString kEditorLearner = QStringLiteral("learner-7");
// Creates go to this path; an update adds the evaluation's slug to it.
const QString kPath = QStringLiteral("/v1/app/students/learner-7/corvanta-evaluations");

// The editor on a test page, its result kept when it closes.
class Editor : public tt::ProcessStateFixture {
protected:
    void SetUp() override {
        tt::ProcessStateFixture::SetUp();
        // Each test starts signed in; the account-change test later reverses this. It follows the
        // base set-up, which prepares the process state.
        SessionScopeChanges::sessionChanged(true);
    }
    void TearDown() override {
        // The widgets must go before the base class takes down the process state they run in.
        harness.reset();
        tt::ProcessStateFixture::TearDown();
    }

    // Can be called again after harness.reset(), as some tests do. It does not clear closed or
    // saved, so a test that reopens the editor after a close would still see the earlier result.
    StudentEvaluationEditor* open(int grade, std::optional<StudentEvaluation> existing = {},
                                  QSize size = {1280, 900}) {
        StudentEvaluationEditor::Args a;
        a.api = remote.corvanta();
        a.scope = tt::applicationLinks().scope;
        a.studentSlug = kEditorLearner;
        a.displayName = QStringLiteral("Thandi Dlamini");
        a.grade = grade;
        a.existing = std::move(existing);
        editor = new StudentEvaluationEditor(std::move(a));
        // Set before the editor is put on the page, so that no close is missed. An empty result is
        // a valid way to close, so closed records that it happened and saved what came of it.
        editor->onClose = [this](std::optional<StudentEvaluation> result) {
            closed = true;
            saved = std::move(result);
        };
        harness = std::make_unique<tt::WidgetHarness>(editor, size);
        tt::pump(5);
        return editor;
    }
    void type(const QString& key, const QString& text) {
        QLineEdit* field = editor->field(key);
        field->setText(text);
        // QLineEdit emits textEdited for a user's typing but not for setText, so it is emitted by
        // hand to make the editor treat the text as typed.
        Q_EMIT field->textEdited(text);
    }
    // Every required score filled with a valid value.
    void fillRequired() {
        // 7 is within range for these fields in the grades used here. comprehension may stay
        // blank, and the name is not typed because a new editor already has one; a blank name
        // would stop the save.
        for (const char* key : {"one_minute_reading", "speed_reading", "form_perception",
                                "sequence", "spacial_relations", "auditory"})
            type(QString::fromLatin1(key), QStringLiteral("7"));
    }
    void saveAndWait() {
        editor->save();
        tt::pump(5);
        // When a local check fails, saving never starts and this wait ends at once. A failed
        // ASSERT leaves this helper but not the test that called it. Closing may come later than
        // the end of saving, so tests wait for closed separately.
        ASSERT_TRUE(tt::waitUntil([this] { return !editor->saving(); }));
        tt::pump(5);
    }
    QString shownError(const QString& key) const {
        // The label exists even when the field has no error and is then empty. The key must belong
        // to a field on the page, since the pointer is used without a check.
        return harness->widget()->findChild<QLabel*>(QStringLiteral("editor-error-") + key)->text();
    }
    // Picks out the creates, because the log also holds other requests, such as the reads of
    // evaluations.
    QList<tt::RecordedRequest> creates() {
        QList<tt::RecordedRequest> out;
        for (const auto& r : remote.service.http().requests())
            if (r.method == u"POST")
                out.append(r);
        return out;
    }

    // Declared before the harness, so the fake is destroyed after the widgets that call it.
    evaluation::test::CorvantaFixture remote;
    std::unique_ptr<tt::WidgetHarness> harness;
    // Handed to the harness in open(); not to be used between harness.reset() and the next open().
    StudentEvaluationEditor* editor = nullptr;
    bool closed = false;
    std::optional<StudentEvaluation> saved;
};

} // namespace

// Calls validate directly, so no save or request is involved. The editor is reopened for each case
// because the grade is fixed when it is built.
TEST_F(Editor, EachFieldsOwnCheck) {
    struct Case {
        int grade;
        QString key;
        QString text;
        std::optional<QString> error;
    };
    const QString whole = QStringLiteral("Enter a whole number of zero or more.");
    // 15 is over the limit of 14 in grade 2 but under 21 in grade 4. The third refused sign case
    // uses a typographic minus, not a hyphen. 9007199254740991 is 2^53 - 1, up to which a double
    // holds every whole number exactly; one more is refused. Spaces are trimmed before counting,
    // so " abcdefghij " has 10 characters and passes.
    const Case cases[] = {
        {2, "form_perception", "15", QStringLiteral("Enter a value from 0 to 14.")},
        {4, "form_perception", "15", std::nullopt},
        {4, "speed_reading", "12.5", whole},
        {4, "speed_reading", "-1", whole},
        {4, "speed_reading", QStringLiteral("−1"), whole},
        {4, "speed_reading", "   ", whole},
        {4, "speed_reading", " 7 ", std::nullopt},
        {4, "speed_reading", "9007199254740991", std::nullopt},
        {4, "speed_reading", "9007199254740992", whole},
        {4, "comprehension", "", std::nullopt},
        {4, "comprehension", "101", QStringLiteral("Enter a value from 0 to 100.")},
        {4, "auditory", "", QStringLiteral("Enter this score.")},
        {4, "eye_hand_ear", "abcdefghijk", QStringLiteral("Use at most 10 characters.")},
        {4, "eye_hand_ear", " abcdefghij ", std::nullopt},
        {4, "name", "  ", QStringLiteral("Enter an evaluation name.")},
    };
    for (const Case& c : cases) {
        open(c.grade);
        EXPECT_EQ(editor->validate(c.key, c.text), c.error)
            << c.grade << ' ' << c.key.toStdString() << " '" << c.text.toStdString() << "'";
        harness.reset();
    }
}

TEST_F(Editor, ACreateSendsTrimmedValuesAndReturnsTheEvaluation) {
    remote.grade(kEditorLearner.toStdString(), 4);
    open(4);
    fillRequired();
    // Replaces the plain 7 from fillRequired with one that has spaces around it; it must still be
    // sent as the number 7.
    type("speed_reading", " 7 ");
    type("eye_hand_ear", " R/R/L     ");
    EXPECT_TRUE(editor->dirty());
    saveAndWait();
    // A create closes the editor by itself, with the evaluation the service returned.
    ASSERT_TRUE(tt::waitUntil([this] { return closed; }));
    ASSERT_TRUE(saved);
    const auto sent = creates();
    ASSERT_EQ(sent.size(), 1);
    const Json fields = sent[0].json()["fields"];
    EXPECT_EQ(fields["speed_reading"], 7);
    EXPECT_EQ(fields["eye_hand_ear"], "R/R/L");
    EXPECT_EQ(fields["language"], "english");
    EXPECT_FALSE(fields.contains("comprehension")); // blank: not sent
    // The editor still has the id it sent, since a successful save does not renew it.
    EXPECT_EQ(sent[0].json()["requestId"], json::toStd(editor->requestId()));
    EXPECT_EQ(saved->evaluationSlug,
              QString::fromStdString(remote.service.server().evaluationsOf("learner-7")[0].slug));
}

TEST_F(Editor, ALocalFailureSendsNothing) {
    open(2);
    // Start from a complete form, then spoil two fields. Both must show their own error, so
    // checking does not stop at the first one.
    fillRequired();
    type("form_perception", "15");
    type("auditory", "");
    saveAndWait();
    // The log is entirely empty, so the local check comes before even the look for an existing
    // evaluation.
    EXPECT_TRUE(remote.service.http().requests().isEmpty());
    EXPECT_EQ(editor->error(), QStringLiteral("Check the highlighted scores."));
    EXPECT_EQ(shownError("form_perception"), QStringLiteral("Enter a value from 0 to 14."));
    EXPECT_EQ(shownError("auditory"), QStringLiteral("Enter this score."));
    EXPECT_TRUE(shownError("comprehension").isEmpty());
}

// The old observation appears in the help text and not in the field. The blank field therefore
// means "keep it", and the update must leave the key out, because sending an empty text could
// erase it.
TEST_F(Editor, AnEarlierObservationIsKeptByABlankField) {
    // The language differs from the "english" a new evaluation sends, so the check below shows
    // that editing keeps the stored one.
    const std::string slug = remote.remote(
        kEditorLearner.toStdString(), "February",
        {{"wilkins_test", std::string(25, 'w')}, {"sequence", 9}, {"language", "afrikaans"}});
    const StudentEvaluation existing =
        tt::runTask(remote.corvanta()->show(kEditorLearner, QString::fromStdString(slug)));
    open(4, existing);
    EXPECT_TRUE(editor->field("wilkins_test")->text().isEmpty());
    EXPECT_EQ(editor->field("sequence")->text(), QStringLiteral("9"));
    EXPECT_EQ(harness->widget()->findChild<QLabel*>("editor-help-wilkins_test")->text(),
              QStringLiteral("Earlier observation: ") + QString(25, u'w') +
                  QStringLiteral(". Leave blank to keep it; enter a short observation to replace "
                                 "it."));
    // Overwrites the loaded sequence of 9 with 7 but does not touch wilkins_test.
    fillRequired();
    saveAndWait();
    ASSERT_TRUE(tt::waitUntil([this] { return closed; }));
    const auto patches =
        remote.service.http().requestsTo(kPath + u'/' + QString::fromStdString(slug));
    ASSERT_EQ(patches.size(), 2); // the show above, then the update
    EXPECT_EQ(patches[1].method, QStringLiteral("PATCH"));
    EXPECT_FALSE(patches[1].json().contains("wilkins_test"));
    EXPECT_EQ(patches[1].json()["language"], "afrikaans");
    EXPECT_EQ(patches[1].json()["name"], "February");
    // The fake merges an update into the stored fields, so the key that was left out keeps its
    // value.
    EXPECT_EQ(remote.service.server().evaluationsOf("learner-7")[0].fields["wilkins_test"],
              std::string(25, 'w'));
}

// The learner already has an evaluation when the editor opens. The editor finds this out before
// creating, so no POST is sent and the page stays open with the typed scores.
TEST_F(Editor, ASecondEvaluationIsRefused) {
    remote.remote(kEditorLearner.toStdString(), "First");
    open(4);
    fillRequired();
    saveAndWait();
    EXPECT_TRUE(creates().isEmpty());
    EXPECT_TRUE(editor->error()->startsWith(
        QStringLiteral("This student already has a Corvanta evaluation. A second report cannot "
                       "be added from Tessaly at the moment.")));
    EXPECT_FALSE(closed);
}

// The request id marks one attempt to create. It stays while the outcome may be the same request
// sent again and changes once the service has refused the content.
TEST_F(Editor, TheRequestIdIsRenewedOnlyAfterARefusal) {
    open(4);
    fillRequired();
    // The id exists from the moment the editor opens, before any save.
    const QString first = editor->requestId();
    // A server failure keeps the id, so the retried create is the same request.
    remote.service.http().queue("POST", kPath,
                                tt::FakeResponse::json(503, Json{{"message", "busy"}}));
    saveAndWait();
    EXPECT_EQ(editor->requestId(), first);
    EXPECT_EQ(editor->error(), evaluationActionMessage(503, std::nullopt));
    // A 422 is a definite no to these values, so the corrected form must go out as a new request.
    // Its field errors appear beside the fields they name.
    remote.service.http().queue(
        "POST", kPath,
        tt::FakeResponse::json(422,
                               Json{{"message", "Check."},
                                    {"code", "EVALUATION_FIELDS"},
                                    {"errors", {{"sequence", {"Too high for this grade."}}}}}));
    saveAndWait();
    EXPECT_EQ(shownError("sequence"), QStringLiteral("Too high for this grade."));
    EXPECT_EQ(editor->error(), evaluationActionMessage(422, QStringLiteral("EVALUATION_FIELDS")));
    EXPECT_NE(editor->requestId(), first);
    // Typing clears the back-end's errors.
    type("sequence", "8");
    EXPECT_TRUE(shownError("sequence").isEmpty());
    // No answer is queued for this third try, so the fake service itself handles it and accepts.
    saveAndWait();
    ASSERT_TRUE(tt::waitUntil([this] { return closed; }));
    const auto sent = creates();
    ASSERT_EQ(sent.size(), 3);
    // The three creates carry the first id, the first id again after the 503, and a new one after
    // the 422.
    EXPECT_EQ(sent[0].json()["requestId"], json::toStd(first));
    EXPECT_EQ(sent[1].json()["requestId"], json::toStd(first));
    EXPECT_NE(sent[2].json()["requestId"], json::toStd(first));
}

// A create that timed out may still have been stored, so sending another could make a second
// evaluation. Saving stays locked and the remaining way out is to leave.
TEST_F(Editor, AnUnconfirmedCreateLocksSaving) {
    remote.timeout = std::chrono::milliseconds(150);
    open(4);
    fillRequired();
    remote.service.http().queue("POST", kPath, tt::FakeResponse::hang());
    saveAndWait();
    EXPECT_TRUE(editor->unconfirmed());
    EXPECT_FALSE(harness->find<QPushButton>("editor-save")->isEnabled());
    // Called directly, past the disabled button, to show that save() itself refuses; the count of
    // one create proves it.
    editor->save();
    tt::pump(20);
    EXPECT_EQ(creates().size(), 1);
    // Leaving asks first, because the person should know that the save may or may not have worked.
    editor->leave();
    ASSERT_TRUE(tt::waitUntil([this] {
        return harness->widget()->findChild<QLabel*>("editor-leave-dialog-text") != nullptr;
    }));
    EXPECT_TRUE(harness->widget()
                    ->findChild<QLabel*>("editor-leave-dialog-text")
                    ->text()
                    .startsWith(QStringLiteral("Corvanta has not confirmed this save.")));
    ASSERT_TRUE(harness->click("editor-leave-dialog-confirm"));
    ASSERT_TRUE(tt::waitUntil([this] { return closed; }));
    // The editor never received an evaluation, so it closes without a result.
    EXPECT_FALSE(saved);
}

// Width and text scale both decide the columns: 1280 wide gives two, 600 gives one, and 1280 at
// text scale 1.5 gives one again.
TEST_F(Editor, TwoColumnsFrom650WideBelowTextScaleOneAndAHalf) {
    open(4, std::nullopt, {1280, 800});
    EXPECT_EQ(editor->columns(), 2);
    harness->resize({600, 800});
    tt::pump(10);
    EXPECT_EQ(editor->columns(), 1);
    harness.reset();
    // Set while no editor is open, so the new one is laid out with this scale from the start.
    platform::overrideUiSettings(1.5, std::nullopt);
    open(4, std::nullopt, {1280, 800});
    EXPECT_EQ(editor->columns(), 1);
    // The override is not tied to the fixture and would otherwise change the layout in later
    // tests.
    platform::overrideUiSettings(std::nullopt, std::nullopt);
}

// The form is filled first, so the checks show that typed scores are dropped and not merely hidden
// when the session ends.
TEST_F(Editor, AnAccountChangeFreezesTheEditor) {
    open(4);
    fillRequired();
    SessionScopeChanges::sessionChanged(false);
    tt::pump(5);
    EXPECT_TRUE(editor->accountChanged());
    EXPECT_FALSE(editor->dirty());
    EXPECT_TRUE(editor->field("sequence")->text().isEmpty());
    EXPECT_FALSE(editor->field("sequence")->isEnabled());
    EXPECT_EQ(editor->error(),
              QStringLiteral("The active account changed. Return to the student workspace."));
    // With nothing left to lose the editor is no longer dirty, and leaving closes it without the
    // question that an unconfirmed save brings up.
    editor->leave();
    ASSERT_TRUE(tt::waitUntil([this] { return closed; }));
}

// Pictures for a person to look at; runs only when TESSALY_SCREENSHOT_DIR names a folder.
TEST_F(Editor, Screenshots) {
    const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    // The pump gives layout and painting time to settle before the picture is taken. The folder
    // must already exist, as saving an image does not create it.
    const auto save = [&](const QString& name) {
        tt::pump(50);
        EXPECT_TRUE(harness->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    };
    open(4, std::nullopt, {1280, 900});
    save(QStringLiteral("editor_new_1280"));
    fillRequired();
    // "x" is no number, so the save stops at the local check and the picture shows the error state
    // without a request.
    type(QStringLiteral("sequence"), QStringLiteral("x"));
    editor->save();
    tt::pump(5);
    save(QStringLiteral("editor_error_1280"));
    harness->resize({600, 900});
    save(QStringLiteral("editor_error_600"));
    harness.reset();
    // The old page is gone by now, so the enlarged text applies to a newly built editor; the
    // override is removed again after the picture.
    platform::overrideUiSettings(1.5, std::nullopt);
    open(4, std::nullopt, {1280, 900});
    fillRequired();
    save(QStringLiteral("editor_scale_1_5_1280"));
    platform::overrideUiSettings(std::nullopt, std::nullopt);
}
