/*
 * Keeps store commands in a journal and checks the answers that come back for them. A command
 * moves from pending to received to done, or from pending to rejected, and each step is a guarded
 * UPDATE in its own write transaction. RewardCommandResult::fromJson compares an answer with the
 * journalled command and with the account the command was issued for, before a result object can
 * exist. The owner key ties these parts together: it names the scope and the exact account, and
 * one owner has one open command at a time.
 */
#include "app/features/gamification/reward_command_store.h"

#include "app/db_helper/db_helper.h"
#include "app/features/gamification/reward_account_tables.h"
#include "app/features/gamification/reward_errors.h"

#include <QRegularExpression>
#include <QUuid>

namespace tessaly::gamification {

namespace {

// Run at the start of each journal write, so no method depends on an earlier setup; IF NOT EXISTS
// makes the repeat harmless. The index needs the table, so the order is fixed.
void ensureJournal(const db::WriteTx& tx) {
    tx.exec(QString::fromLatin1(kRewardsCommandJournalSchema));
    tx.exec(QString::fromLatin1(kRewardsOnePendingCommandIndex));
}

[[noreturn]] void refuseCommand() {
    throw RewardFormatError(RewardCommandResult::kUnverified);
}

// Gives none for a missing member, a value that is not a whole number, or one above 2^53 - 1. The
// upper bound also means that the cast to qint64 cannot overflow.
std::optional<qint64> counterAt(const Json& receipt, const char* key) {
    const std::optional<std::uint64_t> n = json::asWhole<std::uint64_t>(json::member(receipt, key));
    if (n && *n <= rules::kMaxCounter)
        return qint64(*n);
    return std::nullopt;
}

// The type is tested first, so a number or null never passes as the expected text.
bool textIs(const Json& receipt, const char* key, const QString& expected) {
    const Json& v = json::member(receipt, key);
    return v.is_string() && json::toQString(v) == expected;
}

} // namespace

PendingRewardCommand PendingRewardCommand::fromRow(const db::SqlRow& row) {
    PendingRewardCommand c;
    c.ownerKey = row.value(QStringLiteral("owner_key")).toString();
    c.eventId = row.value(QStringLiteral("event_id")).toString();
    c.studentSlug = row.value(QStringLiteral("student_slug")).toString();
    // Unreadable command text becomes an empty object instead of an error, so the row can still be
    // loaded by its owner and event.
    c.command = json::parse(row.value(QStringLiteral("command_json")).toString().toUtf8())
                    .value_or(Json::object());
    const QVariant response = row.value(QStringLiteral("response_json"));
    // A NULL column leaves the response unset, and so does a text that cannot be parsed. A
    // received row therefore normally comes back with its answer, ready to be applied without
    // sending again.
    if (!response.isNull())
        c.response = json::parse(response.toString().toUtf8());
    return c;
}

QString RewardCommandStore::ownerKey(const QString& scopeKey,
                                     const RewardAccountSnapshot& snapshot) {
    // An array keeps the parts apart where plain joining would not: "a" with "bc" and "ab" with
    // "c" would both join to "abc". The order of the parts belongs to the key; changing it would
    // make the open rows already stored unreachable.
    Json key = Json::array();
    for (const QString& part :
         {scopeKey, snapshot.canonicalStudentId(), snapshot.accountId(), snapshot.schemeId(),
          snapshot.migrationId(), snapshot.requestedStudentId()})
        key.push_back(json::toStd(part));
    return QString::fromUtf8(json::dump(key));
}

QCoro::Task<PendingRewardCommand>
RewardCommandStore::prepare(std::optional<qint64> expectedPriceUnits, QString itemId, QString kind,
                            QString ownerKey, QString policyFingerprint, QString learnerId) {
    // The search and the insert share one transaction, so two callers cannot both find no open
    // command. The lambda refers to the parameters, which live in this coroutine's frame until the
    // write has been awaited.
    auto write = db_.write([&](db::WriteTx& tx) {
        ensureJournal(tx);
        const db::SqlRows open = tx.select(
            QStringLiteral("SELECT * FROM rewards_command_journal WHERE owner_key = ? AND status "
                           "IN ('pending', 'received') LIMIT 1"),
            {ownerKey});
        // The open command wins over the arguments. With a pending purchase of one item, a request
        // to equip another returns the purchase, so the caller must look at the kind and item it
        // got back.
        if (!open.isEmpty())
            return PendingRewardCommand::fromRow(open.front());
        PendingRewardCommand c;
        c.ownerKey = ownerKey;
        c.eventId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        c.studentSlug = learnerId;
        c.command = Json::object();
        c.command["kind"] = json::toStd(kind);
        // The same id is stored in the column and in the command text; fromJson later requires the
        // receipt to carry it.
        c.command["eventId"] = json::toStd(c.eventId);
        c.command["itemId"] = json::toStd(itemId);
        // Only a purchase carries a price. One without a price is journalled with 0, and a
        // "purchased" receipt then passes only if it spent 0.
        if (kind == QLatin1String("purchase"))
            c.command["expectedPriceUnits"] = expectedPriceUnits.value_or(0);
        c.command["policyFingerprint"] = json::toStd(policyFingerprint);
        tx.exec(QStringLiteral("INSERT INTO rewards_command_journal (owner_key, event_id, "
                               "student_slug, command_json, response_json, status) VALUES (?, ?, "
                               "?, ?, NULL, 'pending')"),
                {c.ownerKey, c.eventId, c.studentSlug, QString::fromUtf8(json::dump(c.command))});
        return c;
    });
    PendingRewardCommand command = co_await std::move(write);
    co_return command;
}

QCoro::Task<void> RewardCommandStore::received(PendingRewardCommand command, Json response) {
    auto write = db_.write([&](db::WriteTx& tx) {
        ensureJournal(tx);
        // A repeated answer overwrites the stored one, but a command that is done or rejected is
        // not opened again.
        tx.exec(QStringLiteral("UPDATE rewards_command_journal SET response_json = ?, status = "
                               "'received' WHERE owner_key = ? AND event_id = ? AND status IN "
                               "('pending', 'received')"),
                {QString::fromUtf8(json::dump(response)), command.ownerKey, command.eventId});
    });
    co_await std::move(write);
}

QCoro::Task<void> RewardCommandStore::acknowledge(PendingRewardCommand command) {
    auto write = db_.write([&](db::WriteTx& tx) {
        ensureJournal(tx);
        // A command still pending is left as it is, without an error, because no answer has been
        // stored for it. Once done, the row falls outside the partial index, and the owner can
        // open a new command.
        tx.exec(QStringLiteral("UPDATE rewards_command_journal SET status = 'done' WHERE "
                               "owner_key = ? AND event_id = ? AND status = 'received' AND "
                               "response_json IS NOT NULL"),
                {command.ownerKey, command.eventId});
    });
    co_await std::move(write);
}

QCoro::Task<void> RewardCommandStore::reject(PendingRewardCommand command, QString errorCode) {
    auto write = db_.write([&](db::WriteTx& tx) {
        ensureJournal(tx);
        // Only a pending command can be rejected. After an answer has been stored, the way to
        // close the command is acknowledge.
        tx.exec(QStringLiteral("UPDATE rewards_command_journal SET status = 'rejected', "
                               "error_code = ? WHERE owner_key = ? AND event_id = ? AND status = "
                               "'pending'"),
                {errorCode, command.ownerKey, command.eventId});
    });
    co_await std::move(write);
}

// The steps build on each other: shape first, then identity, then numbers. The account may be
// newer than the receipt, as in a replay: receipt revision 9 with account revision 12 passes step
// 9 and skips step 12, while account revision 8 is refused. At equal revisions the totals and the
// balance must match exactly.
RewardCommandResult RewardCommandResult::fromJson(const Json& answer,
                                                  const PendingRewardCommand& command,
                                                  const RewardAccountSnapshot& snapshot) {
    // 1. The answer's shape.
    if (!answer.is_object() || !json::member(answer, "receipt").is_object() ||
        !json::member(answer, "rewardAccount").is_object() ||
        !json::member(answer, "replayed").is_boolean())
        refuseCommand();
    const Json& receipt = answer["receipt"];
    // 2. The new account, with its own messages.
    RewardAccountSnapshot account = RewardAccountSnapshot::fromJson(
        answer["rewardAccount"], command.studentSlug, snapshot.tenantId());
    // 3. The receipt names this command and the account it was issued for.
    const QString kind = command.kind();
    // The policy fingerprint is compared with the one in the journalled command, not with the
    // snapshot's. A snapshot without a policy is refused whatever the receipt says.
    const Json& version = json::member(receipt, "schemaVersion");
    if (!version.is_number() || version != 1 || !textIs(receipt, "eventId", command.eventId) ||
        !textIs(receipt, "kind", kind) || !textIs(receipt, "source", QStringLiteral("cosmetic")) ||
        !textIs(receipt, "referenceId", command.itemId()) ||
        !textIs(receipt, "accountId", snapshot.accountId()) ||
        !textIs(receipt, "schemeId", snapshot.schemeId()) ||
        !textIs(receipt, "migrationId", snapshot.migrationId()) ||
        !textIs(receipt, "policyId", snapshot.policyId().value_or(QString())) ||
        !snapshot.policyId() ||
        !textIs(receipt, "policyFingerprint",
                json::toQString(command.command.value("policyFingerprint", Json()))))
        refuseCommand();
    // 4. The same account, under the receipt's policy.
    if (account.accountId() != snapshot.accountId() ||
        account.canonicalStudentId() != snapshot.canonicalStudentId() ||
        account.schemeId() != snapshot.schemeId() ||
        account.migrationId() != snapshot.migrationId() ||
        account.policyId() != json::toQString(receipt["policyId"]) ||
        account.policyFingerprint() != json::toQString(receipt["policyFingerprint"]))
        refuseCommand();
    // 5. Counters.
    std::map<std::string, qint64> n;
    // Each counter must be present and in range, even those not compared below. The later steps
    // read the map with operator[], which gives 0 for an absent key, so a counter used there has
    // to be listed here.
    for (const char* key :
         {"xpAwarded", "razurProposedUnits", "rudovIzuzoveDaded", "razurSpentUnits",
          "balanceRazurUnits", "totalXp", "lessonXp", "arcadeXp", "accountRevision", "dayStreak"}) {
        const auto value = counterAt(receipt, key);
        if (!value)
            refuseCommand();
        n[key] = *value;
    }
    // 6. The reason belongs to the kind. A sold-out item closes the command like an
    // unavailable one: refusing it would leave the command open and re-sent for ever.
    const QString reason = json::toQString(json::member(receipt, "reason"));
    static const QStringList purchaseReasons{"purchased", "already_owned", "insufficient_razur",
                                             "item_unavailable", "sold_out"};
    static const QStringList equipReasons{"equipped", "item_unavailable", "not_owned"};
    if (!json::member(receipt, "reason").is_string() ||
        !(kind == QLatin1String("purchase") ? purchaseReasons : equipReasons).contains(reason))
        refuseCommand();
    // 7. A store command never awards.
    if (n["xpAwarded"] || n["razurProposedUnits"] || n["rudovIzuzoveDaded"])
        refuseCommand();
    // 8.
    if (n["totalXp"] != n["lessonXp"] + n["arcadeXp"])
        refuseCommand();
    // 9.
    if (account.revision() < n["accountRevision"] || account.totalXp() < n["totalXp"])
        refuseCommand();
    // 10. Only a purchase spends, and exactly the price the learner saw.
    const auto expected = counterAt(command.command, "expectedPriceUnits");
    // For a journalled price of 120, "purchased" must show 120 spent; 100 is refused.
    // "already_owned" or "sold_out" must show 0.
    const bool purchased =
        kind == QLatin1String("purchase") && reason == QLatin1String("purchased");
    if (n["razurSpentUnits"] != 0 && !purchased)
        refuseCommand();
    if (purchased && (!expected || n["razurSpentUnits"] != *expected))
        refuseCommand();
    // 11. Day and month.
    static const QRegularExpression dayPattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression monthPattern(QStringLiteral("^\\d{4}-\\d{2}$"));
    const Json& day = json::member(receipt, "day");
    const Json& month = json::member(receipt, "month");
    if (!day.is_string() || !month.is_string())
        refuseCommand();
    // The day must begin with the month's text and a dash, so both name the same month.
    const QString dayText = json::toQString(day);
    const QString monthText = json::toQString(month);
    if (!dayPattern.match(dayText).hasMatch() || !monthPattern.match(monthText).hasMatch() ||
        !dayText.startsWith(monthText + QLatin1Char('-')))
        refuseCommand();
    const Json& earned = json::member(receipt, "earnedAchievements");
    if (!earned.is_array())
        refuseCommand();
    // An empty list passes. The string test comes first because get_ref needs a string value.
    for (const Json& code : earned)
        if (!code.is_string() || !rules::isIdentifier(code.get_ref<const std::string&>()))
            refuseCommand();
    // 12. A receipt of the account's own revision shows its totals.
    if (n["accountRevision"] == account.revision() &&
        (n["totalXp"] != account.totalXp() || n["lessonXp"] != account.lessonXp() ||
         n["arcadeXp"] != account.arcadeXp() ||
         n["balanceRazurUnits"] != account.balanceRazurUnits()))
        refuseCommand();
    return RewardCommandResult(receipt, std::move(account), answer["replayed"].get<bool>());
}

QString RewardCommandResult::reason() const {
    return json::toQString(receipt_.value("reason", Json()));
}

// An item that was owned already counts as selected too, though nothing was spent. The other
// reasons leave the learner without the look.
bool RewardCommandResult::selected() const {
    const QString r = reason();
    return r == QLatin1String("purchased") || r == QLatin1String("already_owned") ||
           r == QLatin1String("equipped");
}

// The receipt is written as it arrived, including members fromJson did not check.
Json RewardCommandResult::toJson() const {
    Json out = Json::object();
    out["receipt"] = receipt_;
    out["replayed"] = replayed_;
    out["rewardAccount"] = account_.toJson();
    return out;
}

} // namespace tessaly::gamification
