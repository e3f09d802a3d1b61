/*
 * Drives the sync service against a temporary database and a test server, and checks the session
 * returned, the saved row and the failure text after each outcome. A plain send saves the row as
 * "syncing", makes its request, then saves "synced" with the remote slug or "failed". The failure
 * text is asked for separately by session id and is tied to the sign-in revision. Because that
 * revision and the credential state belong to the process, the fixture sets up a signed-in state
 * before each test that uses the service. The last test needs none of this and checks how server
 * field errors become lines of text.
 */
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/services/scope_changes.h"
#include "tests/evaluation/evaluation_fixture.h"
#include "tests/evaluation/evaluation_services_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
namespace tt = tessaly::test;

namespace {

// Must equal the service's text character for character, as the replacement test compares the
// whole string.
const QString kGuard = QStringLiteral(
    "Use Update existing Corvanta evaluation to review the report and confirm this replacement. "
    "Your saved assessment is retained.");

// Members are built in the order they are declared: the store needs db, and sync needs both the
// store and remote, so sync has to stay below them.
struct SyncFixture : tt::ProcessStateFixture {
    tt::TempDatabase db;
    evaluation::test::PublishingFixture remote;
    std::shared_ptr<EvaluationLocalDb> store = std::make_shared<EvaluationLocalDb>(db.helper());
    EvaluationSyncService sync{store, remote.api(), tt::applicationLinks().scope};
    QStringList seenStatus; // the saved row's status while each send was on the wire

    void SetUp() override {
        tt::ProcessStateFixture::SetUp();
        // Starts the test signed in. This call also counts as a scope change, so tests that look
        // at the revision cannot assume it starts from nothing.
        SessionScopeChanges::sessionChanged(true);
        tt::runTask(store->listAll()); // the tables, for the looks at the file
        // Runs during the request and reads the row with plain SQL, not through the store, so
        // seenStatus shows what the database held while the send was still open.
        remote.service.onSend([this](const tt::RecordedRequest& request) {
            const QString id = json::toQString(request.json()["sessionId"]);
            seenStatus << db.value(
                                QStringLiteral("SELECT syncStatus FROM evaluations WHERE id = ?"),
                                {id})
                              .toString();
        });
    }

    // Clearing the remote slug makes the session look like one that was never sent. The id comes
    // from fullSession, so repeated calls give sessions with the same id, and tests rely on that
    // when they look up a failure.
    EvaluationSession generated(AppLanguage language = AppLanguage::en) const {
        return evaluation::test::fullSession().copyWith({.remoteEvaluationSlug = std::nullopt,
                                                         .language = language,
                                                         .path = EvaluationPath::scientific,
                                                         .syncStatus = QStringLiteral("pending")});
    }
    // Gives an empty map when there is no row, which is how a test can tell that nothing was
    // saved.
    QVariantMap row(const QString& id) const {
        const auto rows = db.rows(QStringLiteral("SELECT * FROM evaluations WHERE id = ?"), {id});
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }
};

} // namespace

TEST_F(SyncFixture, ASendSavesSyncingThenSyncedWithTheRemoteSlugs) {
    const EvaluationSession session = generated();
    const EvaluationSession out = tt::runTask(sync.queueForSync(session));

    // One entry means one request, and its value shows that the row was saved as "syncing" before
    // the request went out.
    EXPECT_EQ(seenStatus, QStringList{QStringLiteral("syncing")});
    EXPECT_EQ(out.syncStatus(), QStringLiteral("synced"));
    const std::string slug = remote.service.server().evaluationsOf("learner-7").at(0).slug;
    EXPECT_EQ(out.remoteEvaluationSlug(), QString::fromStdString(slug));
    EXPECT_EQ(out.corvantaStudentSlug(), QStringLiteral("learner-7"));
    // The name sent stays the session's on every later send.
    EXPECT_EQ(out.infoExtras().value(QStringLiteral("_tessaly_submission_name")),
              evaluationSubmissionName(session));
    // The returned session and the stored one must agree in full, or the next load would bring
    // back other data than the caller was given.
    EXPECT_EQ(tt::runTask(store->loadSession(session.id())), out);
    EXPECT_FALSE(sync.failureFor(session.id()).has_value());
}

TEST_F(SyncFixture, SendingALinkedSessionAgainSavesOverItsEvaluation) {
    // As the report-card details do after an edit: a plain send of the linked session.
    const EvaluationSession first = tt::runTask(sync.queueForSync(generated()));
    // Starts from the result of the first send, so the remote slug goes along. Without it the
    // service could not tell which evaluation to save over.
    const EvaluationSession edited =
        first.copyWith({.syncStatus = QStringLiteral("pending")})
            .copyWith({.infoFeedback = QStringLiteral("Reads steadily.")});
    const EvaluationSession again = tt::runTask(sync.queueForSync(edited));

    EXPECT_EQ(again.syncStatus(), QStringLiteral("synced"));
    EXPECT_EQ(again.remoteEvaluationSlug(), first.remoteEvaluationSlug());
    const auto& kept = remote.service.server().evaluationsOf("learner-7");
    // One evaluation at revision 2 shows that the second send updated the first. A second entry
    // would mean a duplicate for the same learner.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.at(0).revision, 2);
    EXPECT_EQ(kept.at(0).information.value("feedback", std::string()), "Reads steadily.");
}

TEST_F(SyncFixture, AFailedSendIsSavedAndItsTextKeptInTheSessionsLanguage) {
    const EvaluationSession session = generated(AppLanguage::af);
    // The error reply also carries a slug, padded with spaces.
    remote.service.server().failNextSend(
        403, Json{{"message", "No."}, {"remoteEvaluationSlug", " ev-77 "}});
    const EvaluationSession out = tt::runTask(sync.queueForSync(session));

    EXPECT_EQ(seenStatus, QStringList{QStringLiteral("syncing")});
    EXPECT_EQ(out.syncStatus(), QStringLiteral("failed"));
    // The slug is trimmed and kept even though the send failed, so the session stays linked to the
    // evaluation the server named.
    EXPECT_EQ(out.remoteEvaluationSlug(), QStringLiteral("ev-77"));
    EXPECT_EQ(row(session.id()).value(QStringLiteral("syncStatus")).toString(),
              QStringLiteral("failed"));
    EXPECT_EQ(sync.failureFor(session.id()), evaluationActionMessage(403, std::nullopt, true));
    // Guards the check above: if both languages gave the same text, that check would say nothing
    // about the language used.
    EXPECT_NE(evaluationActionMessage(403, std::nullopt, true),
              evaluationActionMessage(403, std::nullopt, false));

    // A missing app session token asks for a new sign-in, not for a connection.
    remote.storage->values.remove(token_keys::nodeToken);
    // This is a new English session with the same id, so the sign-in text takes the place of the
    // earlier 403 text under that id.
    tt::runTask(sync.queueForSync(generated()));
    EXPECT_EQ(sync.failureFor(session.id()),
              QStringLiteral("Sign in again, then reopen this evaluation to continue."));
}

TEST_F(SyncFixture, AConfirmedSendWhoseSavedCopyFailsStaysFailed) {
    // The trigger rejects only rows whose status is "synced". The "syncing" and "failed" rows can
    // still be written, so the failure strikes at the last local save, after the server has
    // replied.
    db.exec(
        QStringLiteral("CREATE TRIGGER no_synced BEFORE INSERT ON evaluations WHEN "
                       "NEW.syncStatus = 'synced' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const EvaluationSession out = tt::runTask(sync.queueForSync(generated()));
    // A send counts as synced only once its local copy is saved. The result is therefore "failed"
    // and carries no remote slug.
    EXPECT_EQ(out.syncStatus(), QStringLiteral("failed"));
    EXPECT_FALSE(out.remoteEvaluationSlug().has_value());
    EXPECT_EQ(row(out.id()).value(QStringLiteral("syncStatus")).toString(),
              QStringLiteral("failed"));
    EXPECT_TRUE(sync.failureFor(out.id()).has_value());
}

TEST_F(SyncFixture, NothingIsSentOrSavedWhileAnotherAccountSignsIn) {
    // Until the matching end call, a send is turned away at the start: the session comes back
    // unchanged, with no request and no row.
    SessionScopeChanges::beginCredentialChange();
    const EvaluationSession session = generated();
    EXPECT_EQ(tt::runTask(sync.queueForSync(session)), session);
    EXPECT_TRUE(remote.service.http().requests().isEmpty());
    EXPECT_TRUE(row(session.id()).isEmpty());
    SessionScopeChanges::endCredentialChange({.signedIn = true});
    // Turning a send away is not a failure, so no text is recorded for it.
    EXPECT_FALSE(sync.failureFor(session.id()).has_value());

    // A sign-in begun during the send: the caller gets its session back and the row stays
    // "syncing" until it is edited or sent again.
    remote.service.onSend(
        [](const tt::RecordedRequest&) { SessionScopeChanges::beginCredentialChange(); });
    // The row was written as "syncing" before the request, and the credential change keeps the
    // outcome from being saved. The caller gets its "pending" session back, so the session and the
    // row differ here.
    EXPECT_EQ(tt::runTask(sync.queueForSync(session)), session);
    EXPECT_EQ(row(session.id()).value(QStringLiteral("syncStatus")).toString(),
              QStringLiteral("syncing"));
    SessionScopeChanges::endCredentialChange({.signedIn = true});
    EXPECT_FALSE(sync.failureFor(session.id()).has_value());
}

TEST_F(SyncFixture, AReplacementIsNeverFollowedByAPlainSendOfTheSameResults) {
    const EvaluationSession session = generated(AppLanguage::af);
    const evaluations::RemoteEvaluation& earlier =
        remote.service.server().seed("learner-7", "older");
    // Names the evaluation to replace by its slug, together with a fingerprint of its content
    // taken before the update.
    const EvaluationReplacement replacement{
        QString::fromStdString(earlier.slug),
        QString::fromStdString(evaluations::EvaluationServer::fingerprint(earlier)),
        QStringLiteral("c-1")};
    const EvaluationSession replaced = tt::runTask(sync.updateExisting(session, replacement));
    EXPECT_EQ(replaced.syncStatus(), QStringLiteral("synced"));
    EXPECT_EQ(replaced.infoExtras().value(QStringLiteral("corvanta_explicit_replacement")),
              QStringLiteral("true"));

    // The count is taken after the replacement, so an equal count below proves that the plain send
    // made no request.
    const int requests = remote.service.http().requests().size();
    // Setting the status back to "pending" does not remove the replacement mark from infoExtras,
    // so the copy still shows that its results were sent as a replacement.
    const EvaluationSession again = replaced.copyWith({.syncStatus = QStringLiteral("pending")});
    EXPECT_EQ(tt::runTask(sync.queueForSync(again)), again);
    EXPECT_EQ(remote.service.http().requests().size(), requests);
    EXPECT_EQ(sync.failureFor(session.id()), kGuard); // English for an Afrikaans session too
    // The row keeps "synced" from the replacement; the refused copy's "pending" is not written.
    EXPECT_EQ(row(session.id()).value(QStringLiteral("syncStatus")).toString(),
              QStringLiteral("synced"));
}

TEST_F(SyncFixture, AFailureIsShownOnlyUnderTheRevisionItWasRecordedAt) {
    // Brings the process-wide revision to exactly 7, provided it starts no higher. The failure is
    // then recorded at 7, and the next change makes it 8.
    while (SessionScopeChanges::revision() < 7)
        SessionScopeChanges::sessionChanged(true);
    remote.service.server().failNextSend(500, Json());
    const EvaluationSession session = generated();
    tt::runTask(sync.queueForSync(session));
    ASSERT_TRUE(sync.failureFor(session.id()).has_value());
    SessionScopeChanges::sessionChanged(true);
    ASSERT_EQ(SessionScopeChanges::revision(), 8);
    // The session id is the same, but the failure belongs to revision 7, so it is no longer shown
    // after the scope change.
    EXPECT_FALSE(sync.failureFor(session.id()).has_value());
}

TEST(EvaluationSyncFailureMessage, FieldLinesFollowTheActionText) {
    const QString cut(500, u'z');
    // The message "x" appears in none of the expected texts: the result is built from the status
    // code and field errors, not from the exception's own words.
    auto failure = [](Json errors, std::optional<int> status = 422) {
        return std::make_exception_ptr(EvaluationSyncException(
            QStringLiteral("x"), {.fieldErrors = std::move(errors), .statusCode = status}));
    };
    // The first line for a 422 in English; the field lines are added below it, each after a line
    // break.
    const QString fields = evaluationActionMessage(422, std::nullopt, false);
    const QString senior = QStringLiteral(
        "Sequence: the server allows a maximum of 24 for Grades 4–12, in both assessment "
        "pathways. Check the school grade and original score; do not lower the score just to "
        "send it.");
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool af;
        QString expected;
    };
    // The two known sequence limits are replaced by a full explanation only when the server's
    // sentence matches exactly; with words around it, the raw text follows the label. Long text is
    // cut to 300 characters. In the table-order row, path comes first in the JSON but Eye / Hand /
    // Ear comes first in the output. There the number 7 is passed over for the first text, "needs
    // three", while name has no text, language is no list and "unknown" has no label, so they add
    // no line.
    const std::vector<Case> cases{
        {"sequence sentence for 24",
         failure(Json{{"sequence", Json::array({"Number must be less than or equal to 24"})}}),
         false, fields + u'\n' + senior},
        {"sequence sentence for 10 in Afrikaans",
         failure(Json{{"sequence", Json::array({"Number must be less than or equal to 10"})}}),
         true,
         evaluationActionMessage(422, std::nullopt, true) + u'\n' +
             QStringLiteral("Opeenvolging: die bediener laat ’n maksimum van 10 toe vir Graad "
                            "R–3, in albei assesseringspaaie. Gaan die skoolgraad en "
                            "oorspronklike telling na; moenie die telling verlaag net om dit te "
                            "stuur nie.")},
        {"sentence inside other words",
         failure(Json{
             {"sequence", Json::array({"Oops: Number must be less than or equal to 24 today"})}}),
         false,
         fields +
             QStringLiteral("\nSequence: Oops: Number must be less than or equal to 24 today")},
        {"300 of 500 characters", failure(Json{{"spelling_term", Json::array({json::toStd(cut)})}}),
         false, fields + QStringLiteral("\nSpelling term: ") + cut.left(300)},
        {"table order, first text, unknown keys skipped",
         failure(Json{{"unknown", Json::array({"skip"})},
                      {"path", Json::array({"bad path"})},
                      {"eye_hand_ear", Json::array({7, "needs three"})},
                      {"name", Json::array({1})},
                      {"language", "not a list"}}),
         false,
         fields + QStringLiteral("\nEye / Hand / Ear: needs three\nAssessment pathway: bad path")},
        {"no field errors", failure(Json(), 500), false,
         evaluationActionMessage(500, std::nullopt, false)},
        {"another error", std::make_exception_ptr(std::runtime_error("boom")), true,
         evaluationActionMessage(std::nullopt, std::nullopt, true)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evaluationSyncFailureMessage(c.error, c.af), c.expected) << c.name;
}
