/*
 * Drives SharedPhoneSession::unlock out of Kid Mode against scripted answers and then checks whose
 * phone it is. A gateway parent returns through a bootstrap check and an unlock request; a cloud
 * parent returns through two staged requests to one path and a cloud sign-in with the custom token
 * from the first. Most outcomes end in one of two shared checks, still in Kid Mode or parent back.
 * Tests that loop over cases keep one fixture throughout, so each case starts from the stores and
 * counters the one before it left.
 */
#include "app/auth/token_store.h"
#include "app/services/scope_changes.h"
#include "app/session/session_auth.h"
#include "tests/family_kid_mode/kid_mode_fixture.h"

#include <QSignalSpy>

namespace tessaly::test {
namespace {

using family::SharedPhoneSession;

const QString kBootstrapPath = QStringLiteral("/v1/app/bootstrap");
const QString kUnlockPath = QStringLiteral("/v1/player/adult-unlock");
const QString kReturnPath = QStringLiteral("/v1/families/shared-device-return");
// The shape a prepare answer must have: a grant of 63 characters or one in upper case is refused
// further down. The round brackets matter, since braces would make a string of two characters.
const std::string kGrant(64, 'a');

class KidModeReturnTest : public KidModeTest {
protected:
    // For refusals that leave the child's session whole: the vault is locked and readable, and the
    // child's token is in force. The last two checks show that the failed unlock closed what it
    // opened, so another try is not blocked by a busy flag or an unfinished credential change.
    void expectStillInKidMode() {
        EXPECT_TRUE(runTask(SharedPhoneVault::locked()));
        EXPECT_TRUE(runTask(SharedPhoneVault::read()));
        EXPECT_EQ(runTask(TessalySessionAuth::currentToken()), child);
        EXPECT_FALSE(SharedPhoneSession::busy());
        EXPECT_EQ(SessionScopeChanges::pendingCredentialChanges(), 0);
    }
    // Compares against what signInParent stored, so it only fits after enterKidMode.
    void expectParentBack() {
        TokenStore tokens;
        EXPECT_FALSE(runTask(SharedPhoneVault::locked()));
        EXPECT_EQ(runTask(SharedPhoneVault::read()), std::nullopt);
        EXPECT_EQ(runTask(TessalySessionAuth::currentToken()), parent);
        EXPECT_EQ(runTask(tokens.readNodeToken()), parent);
        // These two tokens have texts of their own, unlike the node token, which equals the main
        // one; a token restored into the wrong place shows up here.
        EXPECT_EQ(runTask(tokens.readCorvantaToken()), QStringLiteral("corvanta-legacy-token"));
        EXPECT_EQ(runTask(tokens.readIdentityParentToken()), QStringLiteral("identity.parent.sig"));
        // The parent comes back with validation still due, although the return has already talked
        // to the server.
        EXPECT_TRUE(TessalySessionAuth::instance().validationRequired());
        EXPECT_FALSE(prefs->containsKey(shared_phone_keys::returnPending));
        EXPECT_FALSE(SessionScopeChanges::credentialChangeInProgress());
        EXPECT_FALSE(SharedPhoneSession::busy());
    }
};

TEST_F(KidModeReturnTest, TheRightPinOrOneTapBringsTheParentBack) {
    struct Case {
        const char* name;
        bool useParentPin;
        std::optional<QString> pin;
    };
    // The last case gives a PIN that differs from the 246810 set on entry. With one-tap protection
    // the phone does not judge it but passes it on, and the server's answer decides.
    const Case cases[] = {{"the parent PIN", true, QStringLiteral("246810")},
                          {"one tap", false, std::nullopt},
                          {"one tap with a PIN given", false, QStringLiteral("135790")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signs the parent in afresh each time, since the case before ended with the parent back.
        enterKidMode(c.useParentPin);
        server.on(QStringLiteral("GET"), kBootstrapPath, FakeResponse::json(200, Json::object()));
        server.on(QStringLiteral("POST"), kUnlockPath,
                  FakeResponse::json(200, Json{{"unlocked", true}, {"parentSessionId", "ps-1"}}));

        runTask(SharedPhoneSession::unlock(c.pin, unlockOptions()));

        ASSERT_EQ(server.count(QStringLiteral("POST"), kUnlockPath), 1);
        const Json sent = server.requestsTo(kUnlockPath).first().json();
        // Without a PIN the field must be missing from the body, not sent as null or empty.
        EXPECT_EQ(sent.contains("pin"), c.pin.has_value());
        if (c.pin)
            EXPECT_EQ(json::toQString(sent["pin"]), *c.pin);
        // The two requests carry different bearers: the parent's token is tried on the bootstrap
        // check, while the unlock is asked for in the name of the child, whose session is still
        // the one in force.
        EXPECT_EQ(server.requestsTo(kBootstrapPath).first().header(QStringLiteral("Authorization")),
                  QStringLiteral("Bearer ") + parent);
        EXPECT_EQ(server.requestsTo(kUnlockPath).first().header(QStringLiteral("Authorization")),
                  QStringLiteral("Bearer ") + child);
        expectParentBack();
        // Neither the PIN nor the two tokens may be left readable once the return is done.
        if (c.pin)
            EXPECT_TRUE(nowhereInTheClear(*c.pin));
        EXPECT_TRUE(nowhereInTheClear(parent));
        EXPECT_TRUE(nowhereInTheClear(child));
    }
}

TEST_F(KidModeReturnTest, RefusedReturnsLeaveTheChildInKidMode) {
    struct Case {
        const char* name;
        std::optional<QString> pin;
        int bootstrapStatus;
        FakeResponse unlockAnswer;
        bool bumpWhileUnlocking;
        // An empty message asks only that there be some text, and an unset status is not compared.
        // The code is compared in every case, so leaving it unset means that no code may be given.
        QString message;
        std::optional<int> status;
        std::optional<QString> code;
    };
    const FakeResponse ok =
        FakeResponse::json(200, Json{{"unlocked", true}, {"parentSessionId", "ps-1"}});
    const QString changed = QStringLiteral("Your account changed. Sign in again.");
    const QString signInToReturn =
        QStringLiteral("Sign in again to return to your parent account.");
    // The first three cases fail on the phone itself. The parent checks with 201 and 204 show that
    // a success status other than 200 is not enough. "ps-2" differs from the ps-1 given on entry,
    // so an unlocked answer for it is turned down. In the last two the server's own status and
    // code must come through unchanged.
    const Case cases[] = {
        {"five digits",
         QStringLiteral("12345"),
         200,
         ok,
         false,
         QStringLiteral("Enter your six-digit parent PIN."),
         {},
         {}},
        {"a letter",
         QStringLiteral("12a456"),
         200,
         ok,
         false,
         QStringLiteral("Enter your six-digit parent PIN."),
         {},
         {}},
        {"no PIN",
         std::nullopt,
         200,
         ok,
         false,
         QStringLiteral("Enter your six-digit parent PIN."),
         {},
         {}},
        {"parent check 201", QStringLiteral("246810"), 201, ok, false, signInToReturn, {}, {}},
        {"parent check 204", QStringLiteral("246810"), 204, ok, false, signInToReturn, {}, {}},
        {"not unlocked",
         QStringLiteral("246810"),
         200,
         FakeResponse::json(200, Json{{"unlocked", false}, {"parentSessionId", "ps-1"}}),
         false,
         changed,
         {},
         {}},
        {"another parent session",
         QStringLiteral("246810"),
         200,
         FakeResponse::json(200, Json{{"unlocked", true}, {"parentSessionId", "ps-2"}}),
         false,
         changed,
         {},
         {}},
        // The return client sees the change first.
        {"the account changed meanwhile",
         QStringLiteral("246810"),
         200,
         ok,
         true,
         QStringLiteral("Your account changed. Reopen My Family."),
         {},
         {}},
        {"a wrong PIN", QStringLiteral("246811"), 200,
         FakeResponse::json(403, Json{{"code", "PARENT_PIN_INVALID"}}), false, QString(), 403,
         QStringLiteral("PARENT_PIN_INVALID")},
        {"a locked PIN", QStringLiteral("246811"), 200,
         FakeResponse::json(429, Json{{"code", "PARENT_PIN_LOCKED"}}), false, QString(), 429,
         QStringLiteral("PARENT_PIN_LOCKED")},
    };
    // Entered once for all cases: each refusal must leave Kid Mode fit for the next try.
    enterKidMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each turn, because the malformed PIN cases check that no request at all was
        // recorded.
        server.clearRequests();
        server.on(QStringLiteral("GET"), kBootstrapPath,
                  FakeResponse::json(c.bootstrapStatus, Json::object()));
        server.on(QStringLiteral("POST"), kUnlockPath, [&c](const RecordedRequest&) {
            if (c.bumpWhileUnlocking) {
                // Raising the mark and dropping it again leaves it as it was, yet counts as an
                // account change. Doing so inside the handler places the change after the request
                // was sent and before its answer is used.
                SessionScopeChanges::setProtectedReturnPending(true);
                SessionScopeChanges::setProtectedReturnPending(false);
            }
            return c.unlockAnswer;
        });
        std::optional<int> status;
        std::optional<QString> code;
        QString message;
        try {
            runTask(SharedPhoneSession::unlock(c.pin, unlockOptions()));
        } catch (const family::FamilyRequestException& e) {
            message = e.message();
            status = e.status();
            code = e.code();
        }
        // Also fails when unlock wrongly succeeds, since the message then stays empty.
        EXPECT_FALSE(message.isEmpty());
        if (!c.message.isEmpty())
            EXPECT_EQ(message, c.message);
        if (c.status)
            EXPECT_EQ(status, c.status);
        EXPECT_EQ(code, c.code);
        // This message marks the missing and malformed PINs, which must be stopped before even the
        // bootstrap check goes out.
        if (c.message == QStringLiteral("Enter your six-digit parent PIN."))
            EXPECT_TRUE(server.requests().isEmpty());
        expectStillInKidMode();
    }
    // The right PIN was also used in refused returns, so both are looked for.
    EXPECT_TRUE(nowhereInTheClear(QStringLiteral("246810")));
    EXPECT_TRUE(nowhereInTheClear(QStringLiteral("246811")));
}

TEST_F(KidModeReturnTest, ARejectedChildCredentialIsReportedToTheSession) {
    enterKidMode();
    server.on(QStringLiteral("GET"), kBootstrapPath, FakeResponse::json(200, Json::object()));
    // The bootstrap check, made with the parent's token, succeeds; the 401 answers the request
    // made with the child's token. The rejection therefore belongs to the child, and the session
    // must record it as a player's.
    server.on(QStringLiteral("POST"), kUnlockPath, FakeResponse::json(401, Json::object()));

    std::optional<int> status;
    try {
        runTask(SharedPhoneSession::unlock(QStringLiteral("246810"), unlockOptions()));
    } catch (const family::FamilyRequestException& e) {
        status = e.status();
    }
    EXPECT_EQ(status, 401);
    EXPECT_TRUE(TessalySessionAuth::instance().isRejected());
    EXPECT_TRUE(TessalySessionAuth::instance().isPlayerRejected());
}

TEST_F(KidModeReturnTest, ReturningIsRefusedOutsideKidMode) {
    // Kid Mode was never entered here, so a well-formed PIN is refused without asking the server.
    EXPECT_EQ(failureOf(SharedPhoneSession::unlock(QStringLiteral("246810"), unlockOptions())),
              QStringLiteral("Open Kid Mode again."));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(KidModeReturnTest, RestoringKeepsEachPreferenceByItsType) {
    Json record = sampleVaultRecord();
    // The sample's parentToken is plain text; a token with real parent claims takes its place
    // before the restore.
    record["parentToken"] = json::toStd(makeJwt(parentClaims(false)));
    // Text, true, the whole number 4 and a list of strings are kept. The fraction 0.5, the object,
    // the null and the list mixing "a" with 1 are to be skipped without making the restore fail.
    record["preferences"] =
        Json{{"session_kind", "family"}, {"session_ready", true},      {"session_round", 4},
             {"session_ratio", 0.5},     {"session_list", {"a", "b"}}, {"cloud_shape", {{"x", 1}}},
             {"cloud_none", nullptr},    {"cloud_mixed", {"a", 1}}};
    // restoreParent is handed the record itself, but saving it first gives the vault something to
    // lose, so that the checks at the end mean something.
    runTask(SharedPhoneVault::save(record));

    runTask(SharedPhoneSession::restoreParent(record));

    // Looks at the stored type, as a value that merely converts to text would not do.
    EXPECT_EQ(prefs->value(QStringLiteral("session_kind"))->typeId(), QMetaType::QString);
    EXPECT_EQ(prefs->getBool(QStringLiteral("session_ready")), true);
    EXPECT_EQ(prefs->getInt(QStringLiteral("session_round")), 4);
    EXPECT_EQ(prefs->getStringList(QStringLiteral("session_list")),
              QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // Skipped means absent: no default or converted value may be stored in their place.
    for (const char* skipped : {"session_ratio", "cloud_shape", "cloud_none", "cloud_mixed"})
        EXPECT_FALSE(prefs->containsKey(QString::fromLatin1(skipped))) << skipped;
    EXPECT_FALSE(runTask(SharedPhoneVault::locked()));
    EXPECT_EQ(runTask(SharedPhoneVault::read()), std::nullopt);
}

// A refusal before anything of the child's session is touched must not tell the screens of a
// change: the Kid Mode home drops itself on every revision change.
TEST_F(KidModeReturnTest, RefusedPinsLeaveTheChildsHomeAsItWas) {
    const struct {
        const char* name;
        bool cloudParent;
        int wrongTries;
        // Applies to the wrong tries only; the right PIN that closes each case is always sent
        // online.
        bool offline;
    } cases[] = {
        {"cloud parent: a wrong PIN, then the right one", true, 1, false},
        {"cloud parent: three wrong PINs, then the right one", true, 3, false},
        {"cloud parent: a wrong PIN while offline", true, 1, true},
        {"gateway parent: a wrong PIN, then the right one", false, 1, false},
        {"gateway parent: three wrong PINs, then the right one", false, 3, false},
        {"gateway parent: a wrong PIN while offline", false, 1, true},
    };
    const QString rightPin = QStringLiteral("246810");
    bool offline = false;
    const FakeResponse wrongPin = FakeResponse::json(403, Json{{"code", "PARENT_PIN_INVALID"}});
    // Serves the cloud parents. It captures by reference, so changing `offline` later takes effect
    // in the handler already set.
    server.on(QStringLiteral("POST"), kReturnPath, [&](const RecordedRequest& r) {
        if (offline)
            return FakeResponse::drop();
        const Json body = r.json();
        // Answered before the PIN is looked at, because the complete stage carries the grant and
        // no PIN and would otherwise be refused as wrong.
        if (body.value("stage", "") == "complete")
            return FakeResponse::json(200, Json{{"unlocked", true},
                                                {"firebaseReturnVersion", 1},
                                                {"parentSessionId", "ps-1"},
                                                {"childSessionId", "cs-1"}});
        // A body without a PIN reads as "" here and so counts as wrong.
        if (body.value("pin", "") != rightPin.toStdString())
            return wrongPin;
        return FakeResponse::json(200, Json{{"prepared", true},
                                            {"firebaseReturnVersion", 1},
                                            {"parentSessionId", "ps-1"},
                                            {"childSessionId", "cs-1"},
                                            {"uid", "parent-1"},
                                            {"customToken", "custom-token-xyz"},
                                            {"grant", kGrant}});
    });
    server.on(QStringLiteral("GET"), kBootstrapPath, [&](const RecordedRequest&) {
        return offline ? FakeResponse::drop() : FakeResponse::json(200, Json::object());
    });
    // Does not look at `offline`: the dropped bootstrap check must already have stopped a gateway
    // parent's return. A request that still got here would be answered 403 and fail the status
    // check, which expects none.
    server.on(QStringLiteral("POST"), kUnlockPath, [&](const RecordedRequest& r) {
        if (r.json().value("pin", "") != rightPin.toStdString())
            return wrongPin;
        return FakeResponse::json(200, Json{{"unlocked", true}, {"parentSessionId", "ps-1"}});
    });

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enterKidMode(true, c.cloudParent);
        cloud->restoresAs = QStringLiteral("parent-1");
        // Taken after entry, which itself signs the cloud user out, and anew for each case, since
        // both counters keep growing through the test.
        const int signOuts = cloud->signOuts;
        const qsizetype restores = cloud->tokens.size();
        offline = c.offline;
        for (int attempt = 0; attempt < c.wrongTries; ++attempt) {
            SCOPED_TRACE(attempt);
            const int revision = SessionScopeChanges::revision();
            // Made anew for each try, after entry, so it counts only what this one refusal
            // announces.
            QSignalSpy told(&SessionScopeChanges::instance(),
                            &SessionScopeChanges::revisionChanged);
            std::optional<int> status;
            bool failed = false;
            try {
                runTask(SharedPhoneSession::unlock(QStringLiteral("135791"), unlockOptions()));
            } catch (const family::FamilyRequestException& e) {
                failed = true;
                status = e.status();
            } catch (...) {
                failed = true; // a network failure is passed on as it is
            }
            EXPECT_TRUE(failed);
            // A dropped connection brings no HTTP status, so offline the value must stay unset.
            EXPECT_EQ(status, c.offline ? std::nullopt : std::optional<int>(403));
            EXPECT_EQ(told.count(), 0);
            EXPECT_EQ(SessionScopeChanges::revision(), revision);
            EXPECT_FALSE(SessionScopeChanges::signedOut());
            expectStillInKidMode();
            EXPECT_FALSE(prefs->containsKey(shared_phone_keys::returnPending));
            EXPECT_FALSE(SessionScopeChanges::protectedReturnPending());
            // A wrong PIN must be turned down before the cloud is touched: no sign-out and no use
            // of a custom token.
            EXPECT_EQ(cloud->signOuts, signOuts);
            EXPECT_EQ(cloud->tokens.size(), restores);
        }
        // Shows that the wrong tries did not use up the return, and brings the parent back before
        // the next case enters Kid Mode again.
        offline = false;
        runTask(SharedPhoneSession::unlock(rightPin, unlockOptions()));
        expectParentBack();
    }
    EXPECT_TRUE(nowhereInTheClear(QStringLiteral("135791")));
}

// The cloud sign-in parent's return.
class CloudReturnTest : public KidModeReturnTest {
protected:
    void SetUp() override {
        KidModeReturnTest::SetUp();
        enterKidMode(true, true);
        // The clean-up on entry signed the parent out of the cloud. If it had not, a cloud user
        // found after a return would prove nothing.
        ASSERT_FALSE(cloud->user);
        cloud->restoresAs = QStringLiteral("parent-1");
        // Picks the answer when the request arrives, so a test can replace prepareAnswer or
        // completeAnswer after SetUp. Any stage other than "prepare" gets the complete answer.
        server.on(QStringLiteral("POST"), kReturnPath, [this](const RecordedRequest& r) {
            bodies.append(r.json());
            if (r.json().value("stage", "") == "prepare")
                return prepareAnswer;
            return completeAnswer;
        });
    }
    // The ids match parentClaims and childClaims, and the uid matches what `restoresAs` is set to
    // in SetUp. Tests spoil one field at a time to see it refused.
    Json prepared() const {
        return Json{{"prepared", true},
                    {"firebaseReturnVersion", 1},
                    {"parentSessionId", "ps-1"},
                    {"childSessionId", "cs-1"},
                    {"uid", "parent-1"},
                    {"customToken", "custom-token-xyz"},
                    {"grant", kGrant}};
    }
    static Json completed() {
        return Json{{"unlocked", true},
                    {"firebaseReturnVersion", 1},
                    {"parentSessionId", "ps-1"},
                    {"childSessionId", "cs-1"}};
    }
    QString unlockFailure() {
        return failureOf(SharedPhoneSession::unlock(QStringLiteral("246810"), unlockOptions()));
    }

    // prepared() runs while the fixture is still being built, so it must not read members declared
    // further down.
    FakeResponse prepareAnswer = FakeResponse::json(200, prepared());
    FakeResponse completeAnswer = FakeResponse::json(200, completed());
    QList<Json> bodies;
};

TEST_F(CloudReturnTest, TheParentComesBackAsTheCloudUser) {
    // failureOf gives an empty string on success, so this line is the return itself.
    EXPECT_EQ(unlockFailure(), QString());

    ASSERT_EQ(bodies.size(), 2);
    // The PIN goes out once, with prepare; the complete stage proves itself with the grant
    // instead. Comparing whole bodies also rules out extra fields.
    EXPECT_EQ(bodies[0],
              (Json{{"stage", "prepare"}, {"pin", "246810"}, {"childSessionId", "cs-1"}}));
    EXPECT_EQ(bodies[1],
              (Json{{"stage", "complete"}, {"grant", kGrant}, {"childSessionId", "cs-1"}}));
    // Unlike the gateway unlock, this request carries the parent's token and names the child by
    // childSessionId in the body.
    EXPECT_EQ(server.requestsTo(kReturnPath).first().header(QStringLiteral("Authorization")),
              QStringLiteral("Bearer ") + parent);
    EXPECT_EQ(cloud->tokens, QStringList{QStringLiteral("custom-token-xyz")});
    EXPECT_EQ(cloud->user, QStringLiteral("parent-1"));
    // The gateway parent's bootstrap check has no part in this route.
    EXPECT_EQ(server.count(QStringLiteral("GET"), kBootstrapPath), 0);
    expectParentBack();
    for (const QString& secret : {QStringLiteral("246810"), QStringLiteral("custom-token-xyz"),
                                  QString::fromStdString(kGrant)})
        EXPECT_TRUE(nowhereInTheClear(secret));
}

TEST_F(CloudReturnTest, AnUnverifiedPrepareAnswerChangesNothing) {
    const struct {
        const char* name;
        const char* field;
        Json value;
    } cases[] = {
        {"a grant of 63 digits", "grant", std::string(63, 'a')},
        {"an upper-case grant", "grant", std::string(64, 'A')},
        {"another account", "uid", "parent-2"},
        {"no custom token", "customToken", ""},
        {"not prepared", "prepared", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json answer = prepared();
        answer[c.field] = c.value;
        // Every other field stays valid and the status is 200, so only the changed field can cause
        // the refusal.
        prepareAnswer = FakeResponse::json(200, answer);
        const int signOuts = cloud->signOuts;
        EXPECT_EQ(unlockFailure(),
                  QStringLiteral("Could not verify your parent account. Sign in again."));
        // A refusal at this point comes before anything is begun: the child's token is in force,
        // no pending mark is stored or raised, and the cloud sees neither a sign-out nor the
        // custom token.
        expectStillInKidMode();
        EXPECT_FALSE(prefs->containsKey(shared_phone_keys::returnPending));
        EXPECT_FALSE(SessionScopeChanges::protectedReturnPending());
        EXPECT_EQ(cloud->signOuts, signOuts);
        EXPECT_TRUE(cloud->tokens.isEmpty());
    }
}

TEST_F(CloudReturnTest, ARefusedExchangeNeedsStatus200) {
    // A success status without a body is not taken as prepared. It is reported as an exchange to
    // try again, not as an account that failed verification.
    prepareAnswer = FakeResponse::json(204, Json());
    EXPECT_EQ(unlockFailure(),
              QStringLiteral("Could not finish returning. Connect and try Parent Mode again."));
    expectStillInKidMode();
    EXPECT_FALSE(prefs->containsKey(shared_phone_keys::returnPending));
}

TEST_F(CloudReturnTest, AFailureAfterTheCloudSignInSignsItOutAndStaysPending) {
    // All three get a valid prepare answer and fail later: two on the complete answer, and one
    // because the cloud signs in parent-2 where prepare named parent-1.
    const struct {
        const char* name;
        FakeResponse complete;
        std::optional<QString> restoresAs;
        QString message;
    } cases[] = {
        {"not unlocked",
         FakeResponse::json(200,
                            [] {
                                Json a = completed();
                                a["unlocked"] = false;
                                return a;
                            }()),
         QStringLiteral("parent-1"),
         QStringLiteral("Could not finish returning. Try Parent Mode again.")},
        {"complete refused", FakeResponse::json(500, Json::object()), QStringLiteral("parent-1"),
         QStringLiteral("Could not finish returning. Connect and try Parent Mode again.")},
        {"another cloud user", FakeResponse::json(200, completed()), QStringLiteral("parent-2"),
         QStringLiteral("Could not verify your parent account. Sign in again.")},
    };
    // Kid Mode is entered only in SetUp, so from the second case on each try starts from the
    // pending return that the one before it left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        completeAnswer = c.complete;
        cloud->restoresAs = c.restoresAs;
        const int revision = SessionScopeChanges::revision();
        EXPECT_EQ(unlockFailure(), c.message);
        // The child's session was taken apart: the screens are told, and the home reconnects.
        EXPECT_GT(SessionScopeChanges::revision(), revision);
        // expectStillInKidMode does not fit here: the child's token is no longer in force, though
        // the locked vault still holds it.
        EXPECT_TRUE(runTask(SharedPhoneVault::locked()));
        EXPECT_EQ(runTask(SharedPhoneVault::read())->value("childToken", ""), child.toStdString());
        // The mark is checked twice, in the preferences, where it outlasts the process, and in the
        // state held in memory.
        EXPECT_TRUE(prefFlag("family_shared_phone_return_pending_v1"));
        EXPECT_TRUE(SessionScopeChanges::protectedReturnPending());
        EXPECT_EQ(cloud->user, std::nullopt); // the parent's cloud user does not stay signed in
        EXPECT_EQ(SessionScopeChanges::pendingCredentialChanges(), 0);
        EXPECT_FALSE(SharedPhoneSession::busy());
    }

    // A new process on the same stores: the cloud user is signed out, the pending mark raised.
    cloud->user = QStringLiteral("parent-1");
    // Starts the in-memory state afresh while the preferences keep the stored mark, so the flag
    // expected below has to be raised by isolateOnStartup.
    SessionScopeChanges::resetForTests();
    family::SharedPhoneSession::Dependencies deps;
    // A plain pointer to the fixture's preferences, which outlive the task run here.
    deps.preferences = prefs.get();
    deps.cloud = cloud;
    deps.setProtectedReturnPending = [](bool pending) {
        SessionScopeChanges::setProtectedReturnPending(pending);
    };
    runTask(SharedPhoneSession::isolateOnStartup(deps));
    EXPECT_EQ(cloud->user, std::nullopt);
    EXPECT_TRUE(SessionScopeChanges::protectedReturnPending());

    // And the return can be retried from there, though the clean-up left no bearer in force.
    completeAnswer = FakeResponse::json(200, completed());
    cloud->restoresAs = QStringLiteral("parent-1");
    EXPECT_EQ(unlockFailure(), QString());
    // The full check also shows that the pending mark is gone from the preferences once a retry
    // succeeds.
    expectParentBack();
    EXPECT_EQ(cloud->user, QStringLiteral("parent-1"));
}

} // namespace
} // namespace tessaly::test
