/*
 * Runs SharedPhoneSession::enter against a fake server and checks what it leaves in the vault, the
 * token store and the preferences. A successful entry saves the parent's tokens and preferences in
 * the vault and puts the child's token in their place. A failed one must either leave the parent
 * as before or, when a token write fails for a cloud parent, end signed out, but never stop
 * halfway. Each entry test signs the parent in and sets the server's answer before it calls enter.
 * The last two tests check how the saved protection is read and how token payloads are decoded.
 */
#include "app/auth/token_store.h"
#include "app/services/scope_changes.h"
#include "app/session/session_auth.h"
#include "app/session/session_storage.h"
#include "tests/family_kid_mode/kid_mode_fixture.h"

#include <QUuid>

namespace tessaly::test {
namespace {

using family::SharedPhoneSession;

class KidModeEntryTest : public KidModeTest {};

TEST_F(KidModeEntryTest, EnteringSavesTheParentAndPutsTheChildInForce) {
    signInParent();
    answerEntry(entryAnswer(child, nullptr)); // no echoed protection: taken as the PIN
    auto o = enterOptions();
    o.pin = QStringLiteral("246810");
    // Taken after the sign-in, which may move the revision itself, so the later comparison sees
    // only what the entry did.
    const int before = SessionScopeChanges::revision();
    // Shows that a stored session is readable beforehand, so its absence further down is the work
    // of the entry.
    ASSERT_TRUE(runTask(SessionStorage().read()).isAuthenticated);

    runTask(SharedPhoneSession::enter(QStringLiteral("fam-1"), QStringLiteral("kiran"), o));

    ASSERT_EQ(server.count(QStringLiteral("POST"), kEntryPath), 1);
    const Json sent = server.requestsTo(kEntryPath).first().json();
    EXPECT_EQ(sent.value("pin", ""), "246810");
    // With a PIN choice the request carries the PIN alone; these two fields are left out, not sent
    // as null.
    EXPECT_FALSE(sent.contains("returnProtection"));
    EXPECT_FALSE(sent.contains("firebaseReturnVersion"));
    // A text that is not a UUID parses to a null one, whose version is not Random, so this checks
    // the form as well as the kind.
    EXPECT_EQ(QUuid::fromString(json::toQString(sent["deviceId"])).version(), QUuid::Random);

    const auto record = runTask(SharedPhoneVault::read());
    ASSERT_TRUE(record);
    // The record holds what a later return needs to put the parent back: the token, the session,
    // the other tokens and the preferences with their types, such as a list and a number.
    EXPECT_EQ(json::toQString((*record)["parentToken"]), parent);
    EXPECT_EQ((*record)["parentSessionId"], "ps-1");
    // The answer named no protection, yet the record does, so a later return need not work out the
    // default again.
    EXPECT_EQ((*record)["returnProtection"], "pin");
    EXPECT_EQ((*record)["tokens"]["corvanta"], "corvanta-legacy-token");
    EXPECT_EQ((*record)["preferences"]["session_centres"], Json::array({"a", "b"}));
    EXPECT_EQ((*record)["preferences"]["cloud_round"], 3);

    // While locked: the child for main and node reads, nothing else, no stored session.
    TokenStore tokens;
    EXPECT_EQ(runTask(TessalySessionAuth::currentToken()), child);
    EXPECT_EQ(runTask(tokens.readNodeToken()), child);
    EXPECT_EQ(runTask(tokens.readCorvantaToken()), std::nullopt);
    EXPECT_EQ(runTask(tokens.readIdentityParentToken()), std::nullopt);
    EXPECT_TRUE(runTask(ChildSessionPolicy::isChildDevice()));
    EXPECT_FALSE(runTask(SessionStorage().read()).isAuthenticated);
    EXPECT_TRUE(runTask(SharedPhoneSession::requiresParentPin()));
    // The credential change must be closed again, and the revision must have moved so that work
    // begun under the parent can tell that it is out of date.
    EXPECT_FALSE(SessionScopeChanges::credentialChangeInProgress());
    EXPECT_GT(SessionScopeChanges::revision(), before);
    EXPECT_FALSE(SharedPhoneSession::busy());
    // Both tokens can still be read back through the vault and the session above, but neither they
    // nor the PIN may turn up as plain text.
    EXPECT_TRUE(nowhereInTheClear(QStringLiteral("246810")));
    EXPECT_TRUE(nowhereInTheClear(parent));
    EXPECT_TRUE(nowhereInTheClear(child));
}

TEST_F(KidModeEntryTest, RefusedAnswersLeaveThePhoneAsItWas) {
    // Each row spoils one thing in an otherwise good entry, so the message shows which check
    // refused it.
    struct Case {
        const char* name;
        Json answer;
        bool useParentPin;
        bool cloudParent;
        bool bumpWhileAsking;
        QString message;
    };
    const QString changed = QStringLiteral("Your account changed. Please try again.");
    const Case cases[] = {
        {"another issuer", entryAnswer(childToken({{"issuerUid", "parent-2"}})), true, false, false,
         changed},
        {"another tenant", entryAnswer(childToken({{"tenantId", "tenant-b"}})), true, false, false,
         changed},
        {"another player", entryAnswer(childToken({{"playerId", "sipho"}})), true, false, false,
         changed},
        {"a parent token, not a child's", entryAnswer(makeJwt(parentClaims(false))), true, false,
         false, changed},
        {"another parent session",
         [&] {
             // Only the answer's own parentSessionId changes. The child token is built as in the
             // other rows, so the answer has to be compared as well as the token's claims.
             Json a = entryAnswer(childToken());
             a["parentSessionId"] = "ps-2";
             return a;
         }(),
         true, false, false, changed},
        // The family client sees the change first.
        {"the account changed meanwhile", entryAnswer(childToken()), true, false, true,
         QStringLiteral("Your account changed. Reopen My Family.")},
        {"a one-tap choice without an echo", entryAnswer(childToken(), nullptr), false, false,
         false,
         QStringLiteral(
             "This version cannot use the selected Kid Mode option. Please update and try again.")},
        {"a PIN choice echoed as one tap", entryAnswer(childToken(), "none"), true, false, false,
         QStringLiteral(
             "This version cannot use the selected Kid Mode option. Please update and try again.")},
        {"a cloud parent without return version 1", entryAnswer(childToken(), "pin", false), true,
         true, false, QStringLiteral("Update Tessaly and try Kid Mode again.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInParent(c.cloudParent);
        // Replaces the handler of the row before. It refers to the row by reference, which holds
        // because the array outlives the loop.
        server.on(QStringLiteral("POST"), kEntryPath, [&c](const RecordedRequest&) {
            // Setting the flag and clearing it leaves it as it was, but still counts as an account
            // change, and it happens while the request is being answered.
            if (c.bumpWhileAsking) {
                SessionScopeChanges::setProtectedReturnPending(true);
                SessionScopeChanges::setProtectedReturnPending(false);
            }
            return FakeResponse::json(200, c.answer);
        });
        // Taken after this row's sign-in and before the entry, so any difference afterwards was
        // left behind by the refused entry.
        const auto before = snapshot();
        EXPECT_EQ(
            failureOf(SharedPhoneSession::enter(QStringLiteral("fam-1"), QStringLiteral("kiran"),
                                                enterOptions(c.useParentPin))),
            c.message);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(runTask(SharedPhoneVault::locked()));
        // A busy mark left behind would make the next row fail with "Finish the current Kid Mode
        // first." instead of its own message.
        EXPECT_FALSE(SharedPhoneSession::busy());
    }
}

TEST_F(KidModeEntryTest, EnteringIsRefusedWithoutAParentOrWhileKidModeHoldsThePhone) {
    // No one signed in.
    EXPECT_EQ(failureOf(SharedPhoneSession::enter(QStringLiteral("fam-1"), QStringLiteral("kiran"),
                                                  enterOptions())),
              QStringLiteral("Sign in as the parent first."));
    // A second entry while the first one still waits for the service.
    signInParent();
    // The delay of 300 ms keeps the first entry waiting while the two calls below are refused.
    FakeResponse slow = FakeResponse::json(200, entryAnswer(child));
    slow.delayMs = 300;
    server.on(QStringLiteral("POST"), kEntryPath, slow);
    auto first =
        SharedPhoneSession::enter(QStringLiteral("fam-1"), QStringLiteral("kiran"), enterOptions());
    // Checked right after the call, before the task is run to its end: enter must claim the phone
    // before it first waits, or a second tap could slip in between.
    EXPECT_TRUE(SharedPhoneSession::busy());
    EXPECT_EQ(failureOf(SharedPhoneSession::enter(QStringLiteral("fam-1"), QStringLiteral("kiran"),
                                                  enterOptions())),
              QStringLiteral("Finish the current Kid Mode first."));
    // Unlocking is refused as well, since the child is not in force until the first entry has
    // finished.
    EXPECT_EQ(failureOf(SharedPhoneSession::unlock(QStringLiteral("246810"), unlockOptions())),
              QStringLiteral("Open Kid Mode again."));
    runTask(std::move(first));
    // Still one request, so the second entry was turned down before it reached the service, and
    // the first was not disturbed by it.
    EXPECT_EQ(server.count(QStringLiteral("POST"), kEntryPath), 1);

    // Kid Mode holds the phone now.
    server.clearRequests();
    // The first entry is over, so it is now the locked phone that refuses, with the same message
    // as a running entry.
    EXPECT_EQ(failureOf(SharedPhoneSession::enter(QStringLiteral("fam-1"), QStringLiteral("kiran"),
                                                  enterOptions())),
              QStringLiteral("Finish the current Kid Mode first."));
    EXPECT_EQ(server.count(QStringLiteral("POST"), kEntryPath), 0);
}

TEST_F(KidModeEntryTest, ACloudUserLeftBehindPutsTheParentBack) {
    signInParent(true);
    signOutCloudInCleanup = false; // the clean-up leaves the cloud user signed in
    answerEntry(entryAnswer(child));
    // The raw stored value, compared at the end in addition to the token that the session reads
    // back.
    const QString mainBefore = storedToken(token_keys::mainToken);

    EXPECT_EQ(failureOf(SharedPhoneSession::enter(QStringLiteral("fam-1"), QStringLiteral("kiran"),
                                                  enterOptions())),
              QStringLiteral("Parent authentication could not be isolated"));

    // The lock and the record must both be gone. A parent who is back in force with a record still
    // saved would look like a phone in Kid Mode.
    EXPECT_FALSE(runTask(SharedPhoneVault::locked()));
    EXPECT_EQ(runTask(SharedPhoneVault::read()), std::nullopt);
    EXPECT_EQ(runTask(TessalySessionAuth::currentToken()), parent);
    EXPECT_EQ(storedToken(token_keys::mainToken), mainBefore);
    TokenStore tokens;
    EXPECT_EQ(runTask(tokens.readCorvantaToken()), QStringLiteral("corvanta-legacy-token"));
    EXPECT_EQ(prefs->getString(QStringLiteral("session_kind")), QStringLiteral("family"));
    EXPECT_EQ(prefs->getStringList(QStringLiteral("session_centres")),
              QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // The rollback closes the credential change without marking a sign-out, unlike the failed
    // token write in the next test.
    EXPECT_FALSE(SessionScopeChanges::credentialChangeInProgress());
    EXPECT_FALSE(SessionScopeChanges::signedOut());
}

TEST_F(KidModeEntryTest, AFailedChildTokenWriteForACloudParentEndsSignedOut) {
    signInParent(true);
    answerEntry(entryAnswer(child));
    // Set after the sign-in, so the parent's own token was stored normally and the failure falls
    // within the entry.
    secure->failWrites.insert(token_keys::mainToken);
    std::optional<QString> code;

    EXPECT_EQ(failureOf(SharedPhoneSession::enter(QStringLiteral("fam-1"), QStringLiteral("kiran"),
                                                  enterOptions()),
                        &code),
              QStringLiteral("Your account changed. Sign in again."));
    // The code lets a caller tell this ending, where the parent must sign in again, from the
    // refusals that leave the parent in place.
    EXPECT_EQ(code, QStringLiteral("SHARED_PHONE_SIGNED_OUT"));
    EXPECT_FALSE(runTask(SharedPhoneVault::locked()));
    EXPECT_EQ(runTask(SharedPhoneVault::read()), std::nullopt);
    // Looks in the store itself: the key has to be gone, as a reader could also give nothing for a
    // record it cannot use.
    EXPECT_FALSE(secure->values.contains(shared_phone_keys::vault));
    EXPECT_EQ(runTask(TessalySessionAuth::currentToken()), std::nullopt);
    EXPECT_TRUE(SessionScopeChanges::signedOut());
    // No change may stay pending after the failure, even though the entry broke off in the middle
    // of one.
    EXPECT_EQ(SessionScopeChanges::pendingCredentialChanges(), 0);
}

TEST_F(KidModeEntryTest, RequiresParentPinReadsTheSavedProtection) {
    struct Case {
        std::optional<Json> protection; // none: no record at all
        std::optional<bool> needsPin;   // none: refused
    };
    // A missing protection counts as a PIN, the stricter choice. A value that is unknown, of the
    // wrong type or without any record is refused, so neither way of returning is guessed.
    const Case cases[] = {{Json("pin"), true}, {Json("none"), false}, {Json(nullptr), true},
                          {Json("face"), {}},  {Json(7), {}},         {std::nullopt, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protection ? json::dump(*c.protection).toStdString() : "no record");
        // Drops the record of the row before, without which the last row would still find one.
        secure->values.clear();
        if (c.protection) {
            Json record = sampleVaultRecord();
            // The null row stands for a record that lacks the field, not for one that holds a
            // null.
            if (c.protection->is_null())
                record.erase("returnProtection");
            else
                record["returnProtection"] = *c.protection;
            secure->values.insert(shared_phone_keys::vault, QString::fromUtf8(json::dump(record)));
        }
        std::optional<QString> code;
        if (c.needsPin) {
            EXPECT_EQ(runTask(SharedPhoneSession::requiresParentPin()), *c.needsPin);
        } else {
            EXPECT_FALSE(failureOf(SharedPhoneSession::requiresParentPin(), &code).isEmpty());
            EXPECT_EQ(code, QStringLiteral("SHARED_RETURN_STATE_UNAVAILABLE"));
        }
    }
}

TEST(SharedPhoneClaims, PayloadsDecodeAndMalformedTokensAreRefused) {
    EXPECT_EQ(SharedPhoneSession::claims(makeJwt(Json{{"uid", "p"}}))["uid"], "p");
    // Only the first text lacks the three parts. The others split correctly and must be refused
    // for their payload, so counting the dots is not enough.
    for (const QString& bad : {QStringLiteral("no-dots"), QStringLiteral("a..c"),
                               QStringLiteral("a.!!!.c"), QStringLiteral("a.WzFd.c")})
        EXPECT_THROW(SharedPhoneSession::claims(bad), family::FamilyFormatError)
            << bad.toStdString();
}

} // namespace
} // namespace tessaly::test
