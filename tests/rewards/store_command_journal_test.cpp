/*
 * Checks the journal that carries a store command from preparation to its end, and the validation
 * of the answer that comes back for it. The journal tests prepare commands through the store, then
 * read the table directly to see which state each row reached. The receipt test needs no database:
 * it builds a matching command, receipt and account, disturbs one aspect per case and compares the
 * verdict with the table.
 */
#include "app/core/json.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/reward_command_store.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/reward_documents.h"
#include "tests/support/temp_database.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::PendingRewardCommand;
using gamification::RewardAccountSnapshot;
using gamification::RewardCommandResult;
using gamification::RewardCommandStore;

namespace {

const QString kCommandKey = QStringLiteral(R"(["u1","t1","c1"])");
const QString kFingerprint = QString::fromStdString(test::hex64('d'));

// The store is built from the helper of tmp, so tmp must stay declared first. The constructor
// opens the database before creating the tables, and each test gets a fresh one.
struct Journal {
    test::TempDatabase tmp;
    RewardCommandStore store{tmp.helper()};
    Journal() {
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureGameProgressTable());
    }
    // Defaults to a price of 1500 and to owner-1, so calls that name neither compete for the same
    // owner's open command.
    PendingRewardCommand prepare(const QString& kind, const QString& item, qint64 price = 1500,
                                 const QString& owner = QStringLiteral("owner-1")) {
        return test::runTask(store.prepare(price, item, kind, owner, kFingerprint, "ana"));
    }
    // Reads the row itself, because the command passed in is a copy taken at preparation and does
    // not follow later state changes.
    QString status(const PendingRewardCommand& c) const {
        return tmp
            .value(QStringLiteral("SELECT status FROM rewards_command_journal WHERE event_id = ?"),
                   {c.eventId})
            .toString();
    }
};

} // namespace

TEST(StoreCommandJournal, KeepsOneOpenCommandPerOwner) {
    Journal j;
    const auto first = j.prepare(QStringLiteral("purchase"), QStringLiteral("store_a"));
    // While the purchase is open, preparing anything else for that owner hands the purchase back.
    // The equip of store_b is not recorded, so a caller must look at the returned command rather
    // than assume its own request.
    const auto second = j.prepare(QStringLiteral("equip"), QStringLiteral("store_b"));
    EXPECT_EQ(second.eventId, first.eventId);
    EXPECT_EQ(second.itemId(), u"store_a");
    EXPECT_EQ(j.tmp.value(QStringLiteral("SELECT COUNT(*) FROM rewards_command_journal")).toInt(),
              1);
    EXPECT_EQ(QUuid::fromString(first.eventId).version(), QUuid::Random);
    // Compared as a whole object, so an extra or missing field fails as well as a wrong value.
    EXPECT_EQ(first.command, (Json{{"kind", "purchase"},
                                   {"eventId", first.eventId.toStdString()},
                                   {"itemId", "store_a"},
                                   {"expectedPriceUnits", 1500},
                                   {"policyFingerprint", kFingerprint.toStdString()}}));

    // Another owner has a command of its own; an equip carries no price.
    const auto other =
        j.prepare(QStringLiteral("equip"), QStringLiteral("store_b"), 0, QStringLiteral("owner-2"));
    EXPECT_NE(other.eventId, first.eventId);
    EXPECT_FALSE(other.command.contains("expectedPriceUnits"));

    // The unique index holds even against a write from outside the journal.
    const QString refused = test::runSqlite3(
        j.tmp.path(),
        "INSERT INTO rewards_command_journal (owner_key, event_id, student_slug, command_json, "
        "status) VALUES ('owner-1', 'raw', 'ana', '{}', 'received');");
    EXPECT_TRUE(refused.contains(QStringLiteral("UNIQUE"))) << refused.toStdString();
    // A row in state 'done' is accepted beside the open one, so the index limits open commands and
    // leaves finished ones unlimited. Empty output means the insert succeeded.
    EXPECT_TRUE(test::runSqlite3(j.tmp.path(),
                                 "INSERT INTO rewards_command_journal (owner_key, event_id, "
                                 "student_slug, command_json, status) VALUES ('owner-1', 'old', "
                                 "'ana', '{}', 'done');")
                    .isEmpty());
}

TEST(StoreCommandJournal, MovesOnlyThroughItsStates) {
    Journal j;
    const auto c = j.prepare(QStringLiteral("purchase"), QStringLiteral("store_a"));
    // Acknowledging needs a stored answer first; without one the call changes nothing and raises
    // no error.
    test::runTask(j.store.acknowledge(c)); // no answer yet
    EXPECT_EQ(j.status(c), u"pending");
    test::runTask(j.store.received(c, Json{{"n", 1}}));
    // A second answer replaces the first, which is why the resumed command below carries 2 and not
    // 1.
    test::runTask(j.store.received(c, Json{{"n", 2}}));
    // Once an answer is stored, a rejection is ignored, so a late error cannot discard a received
    // result.
    test::runTask(j.store.reject(c, QStringLiteral("REWARDS_PRICE_CHANGED"))); // received
    EXPECT_EQ(j.status(c), u"received");
    // Preparing again while the answer is unacknowledged returns the same event together with its
    // stored response, so work can resume without a new command.
    const auto resumed = j.prepare(QStringLiteral("purchase"), QStringLiteral("store_a"));
    EXPECT_EQ(resumed.eventId, c.eventId);
    EXPECT_EQ(resumed.response, (Json{{"n", 2}}));
    test::runTask(j.store.acknowledge(c));
    EXPECT_EQ(j.status(c), u"done");

    // The finished command no longer blocks its owner, so the same item gets a new event id and
    // starts without a response.
    const auto next = j.prepare(QStringLiteral("purchase"), QStringLiteral("store_a"));
    EXPECT_NE(next.eventId, c.eventId);
    EXPECT_FALSE(next.response);
    // Rejection does work from the pending state, and it keeps the error code in the row.
    test::runTask(j.store.reject(next, QStringLiteral("REWARDS_PRICE_CHANGED")));
    EXPECT_EQ(j.status(next), u"rejected");
    EXPECT_EQ(j.tmp
                  .value(QStringLiteral("SELECT error_code FROM rewards_command_journal WHERE "
                                        "event_id = ?"),
                         {next.eventId})
                  .toString(),
              u"REWARDS_PRICE_CHANGED");
    // Closed commands stay in the table: one done and one rejected.
    EXPECT_EQ(j.tmp.value(QStringLiteral("SELECT COUNT(*) FROM rewards_command_journal")).toInt(),
              2);
}

namespace {

// One row of the receipt table. The change callback runs after a consistent receipt is built and
// may edit the receipt, the account or both. The selected field comes last with a default so that
// rows can leave it out, and it is compared just for accepted cases.
struct Receipt {
    const char* name;
    const char* kind;
    const char* reason;
    std::int64_t spent;
    std::function<void(Json& receipt, Json& account)> change;
    bool accepted;
    bool selected = false;
};

} // namespace

TEST(StoreReceipts, AreCheckedAgainstTheCommandAndTheAccount) {
    const Json before = test::rewardAccountDocument();
    const auto snapshot =
        RewardAccountSnapshot::fromJson(before, QStringLiteral("ana"), QStringLiteral("t1"));
    const auto none = [](Json&, Json&) {};
    // Accepted does not mean obtained: insufficient_razur and sold_out are valid answers with
    // selected false, while purchased, already_owned and equipped select the item. The amount
    // spent must fit the reason, so at a price of 1500 a purchase spending 1400 is refused, and so
    // is already_owned spending 1500.
    const std::vector<Receipt> cases = {
        {"purchased at the price", "purchase", "purchased", 1500, none, true, true},
        {"purchased at another price", "purchase", "purchased", 1400, none, false},
        {"already owned, nothing spent", "purchase", "already_owned", 0, none, true, true},
        {"already owned, the price spent", "purchase", "already_owned", 1500, none, false},
        {"insufficient Razur", "purchase", "insufficient_razur", 0, none, true},
        {"sold out closes like unavailable", "purchase", "sold_out", 0, none, true},
        {"sold out with Razur spent", "purchase", "sold_out", 1500, none, false},
        {"a purchase not owned", "purchase", "not_owned", 0, none, false},
        {"equipped", "equip", "equipped", 0, none, true, true},
        {"an equip with insufficient Razur", "equip", "insufficient_razur", 0, none, false},
        {"an equip that spends", "equip", "equipped", 10, none, false},
        {"a day of another month", "purchase", "purchased", 1500,
         [](Json& r, Json&) { r["day"] = "2024-06-01"; }, false},
        {"XP awarded", "purchase", "purchased", 1500, [](Json& r, Json&) { r["xpAwarded"] = 1; },
         false},
        {"a revision above the account's", "purchase", "purchased", 1500,
         [](Json& r, Json&) { r["accountRevision"] = 6; }, false},
        {"the same revision, another balance", "purchase", "purchased", 1500,
         [](Json& r, Json&) { r["balanceRazurUnits"] = 1; }, false},
        {"a lower revision, totals not compared", "purchase", "purchased", 1500,
         [](Json& r, Json&) {
             // A balance of 1 is refused when the revisions are equal but passes here, because a
             // receipt from an older revision may rightly differ from the account's present
             // totals.
             r["accountRevision"] = 4;
             r["balanceRazurUnits"] = 1;
         },
         true, true},
        {"another event", "purchase", "purchased", 1500,
         [](Json& r, Json&) { r["eventId"] = "other"; }, false},
        {"an account of another migration", "purchase", "purchased", 1500,
         [](Json& r, Json& a) {
             // Both sides get the same id, so receipt and account still agree with each other. The
             // refusal comes from the snapshot, which was taken from the unedited document.
             a["account"]["migrationId"] = test::hex64('7');
             r["migrationId"] = test::hex64('7');
         },
         false},
        {"a policy other than the receipt's", "purchase", "purchased", 1500,
         [](Json&, Json& a) { a["policy"]["id"] = "policy-2"; }, false},
        {"achievements that are no identifiers", "purchase", "purchased", 1500,
         [](Json& r, Json&) { r["earnedAchievements"] = Json::array({"-bad"}); }, false},
    };
    for (const Receipt& c : cases) {
        PendingRewardCommand command;
        command.ownerKey = QStringLiteral("o");
        command.eventId = QStringLiteral("e1");
        command.studentSlug = QStringLiteral("ana");
        command.command = Json{{"kind", c.kind}, {"eventId", "e1"}, {"itemId", "store_a"}};
        // Matches what the journal writes: a purchase carries its expected price and an equip has
        // no such field.
        if (std::string(c.kind) == "purchase")
            command.command["expectedPriceUnits"] = 1500;
        command.command["policyFingerprint"] = test::hex64('d');
        // Each case edits its own copy, so changes do not leak into later cases or into the
        // document behind the snapshot.
        Json account = before;
        Json receipt = test::storeReceipt(command.command, account, c.reason, c.spent);
        // Must follow the building of the receipt and precede the answer, which copies both
        // objects. Edits made any later would not reach the check.
        c.change(receipt, account);
        const Json answer{{"receipt", receipt}, {"replayed", false}, {"rewardAccount", account}};
        try {
            const auto result = RewardCommandResult::fromJson(answer, command, snapshot);
            // Reached when nothing was thrown, so a case that should have been refused fails here
            // under its name.
            EXPECT_TRUE(c.accepted) << c.name;
            EXPECT_EQ(result.selected(), c.selected) << c.name;
            // The stored form is accepted again for the same command and account.
            const auto again = RewardCommandResult::fromJson(result.toJson(), command, snapshot);
            EXPECT_EQ(again.toJson(), result.toJson()) << c.name;
        } catch (const TessalyException& e) {
            // The refusals share one message whatever the mismatch was, so the case name is what
            // identifies a failure.
            EXPECT_FALSE(c.accepted) << c.name;
            EXPECT_EQ(e.message(), RewardCommandResult::kUnverified) << c.name;
        }
    }
}
