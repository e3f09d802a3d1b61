#pragma once

#include "app/core/json.h"
#include "app/features/family_core/learning_documents.h"

#include <QList>
#include <QString>
#include <optional>

namespace tessaly::family {

// The Zovu home and its items as the hub and the pages read them. Each is read once from the
// family back-end's answer (`readZovuHome` and the other readers in zovu_wire.h); a number that
// is not a whole JSON number reads as absent, a missing list as empty. The answer itself stays
// inside, for the logic that sends parts of it back.

// What a mission asks for.
struct ZovuActivity {
    QString kind; // "arcade_practice", "arcade", "home", "lesson"; "" when missing
    std::optional<QString> game;
    std::optional<QString> language;
    std::optional<qint64> band;
    std::optional<qint64> minimumAccuracyPercent;
    std::optional<QString> studentId;
    std::optional<QString> centreId;
    std::optional<bool> arcadeRewards;

private:
    friend const Json& zovuActivityJson(const ZovuActivity& activity);
    friend ZovuActivity readZovuActivity(const Json& json);
    Json json_ = Json::object();
};

struct ZovuMission {
    QString id;
    // As the item has it; occurrenceOrZero() is the occurrence of every key and command.
    std::optional<qint64> occurrence;
    QString title;
    QString description;
    std::optional<qint64> stars; // Raviz paid on approval; 0 for a practice mission
    QString status;              // "ACTIVE", "PENDING", "APPROVED", "EXPIRED", "CANCELLED"
    QString verification;        // "server_completion" or "parent_review"
    std::optional<qint64> proofBaselineRevision;
    std::optional<ZovuActivity> activity;
    std::optional<QString> dueAt;
    std::optional<qint64> repeatDays; // none: a one-off mission
    std::optional<QString> visualId;
    std::optional<qint64> accuracyPercent;

    qint64 occurrenceOrZero() const { return occurrence.value_or(0); }
    // id + ":" + the occurrence (0 when missing): a mission occurrence's identity.
    QString key() const;

private:
    friend const Json& zovuMissionJson(const ZovuMission& mission);
    friend ZovuMission readZovuMission(const Json& json);
    Json json_ = Json::object();
};

struct ZovuReward {
    QString id;
    QString title;
    QString description;
    std::optional<qint64> stars; // the price in Raviz
    QString status;              // "AVAILABLE"; anything else is archived
    std::optional<QString> visualId;

    bool available() const { return status == u"AVAILABLE"; }
};

struct ZovuRedemption {
    QString id;
    QString rewardId;
    QString title;
    std::optional<qint64> stars;
    QString status; // "PENDING", "APPROVED", "DECLINED", "CANCELLED"
};

struct ZovuHistoryEntry {
    QString kind;
    QString direction; // "debit" is shown with "−"
    std::optional<qint64> amount;
};

// One recent confirmed moment.
struct ZovuHistoryMoment {
    QString source; // "mission" or another source
    QString reason;
    QList<ZovuHistoryEntry> entries;

    // The first entry of kind "earned", the one a row shows.
    std::optional<ZovuHistoryEntry> earned() const;
};

template <class T> struct ZovuHomeList {
    QList<T> items;
    std::optional<QString> nextCursor; // none once the list is complete
};

enum class ZovuSectionKind { missions, rewards, redemptions };

struct ZovuProgress {
    std::optional<qint64> accountRevision;
    std::optional<QString> source; // "rewards_account" when the Razur balance is the account's
    std::optional<qint64> balanceRazurUnits;
    std::optional<qint64> xp; // "xp", or its "total"
    std::optional<qint64> streak;
};

struct ZovuCapabilities {
    bool catalogue = false;
    bool visuals = false;
    bool initialAllowance = false;
    bool create = false;
};

// The "zovu-home-v1" document of one player.
struct ZovuHome {
    QString format;
    QString playerId;
    std::optional<QString> avatar;
    ZovuProgress progress;
    std::optional<qint64> allowanceBalance;
    std::optional<qint64> allowanceRevision;
    std::optional<qint64> earnedBalance;
    ZovuHomeList<ZovuMission> missions;
    ZovuHomeList<ZovuReward> rewards;
    ZovuHomeList<ZovuRedemption> redemptions;
    QList<ZovuMission> pendingReviews;
    QList<ZovuHistoryMoment> history;
    ZovuCapabilities capabilities;
    std::optional<QString> timeZone;
    // What the child's learning shelf draws; none when the home carries no "learning" object.
    std::optional<LearningHomeObject> learning;
};

// One command for the player's "/commands" endpoint, without its "requestId" until the
// controller sends it; once sent (the pending and the acknowledged command) it carries it.
class ZovuCommand {
public:
    static ZovuCommand missionStart(const ZovuMission& mission);
    static ZovuCommand missionDone(const ZovuMission& mission);
    static ZovuCommand missionReview(const ZovuMission& mission, bool approve);
    // With the saved attempt's session id, or none for the server to discover evidence itself.
    static ZovuCommand missionVerify(const QString& missionId, qint64 occurrence,
                                     const std::optional<QString>& sessionId);
    static ZovuCommand missionCancel(const QString& missionId);
    static ZovuCommand rewardArchive(const QString& rewardId);
    static ZovuCommand redemptionReview(const QString& redemptionId, bool approve);
    // targetKind "mission" or "reward".
    static ZovuCommand visualUpdate(const QString& targetKind, const QString& targetId,
                                    const QString& visualId);
    static ZovuCommand allowanceClaim();

    QString kind() const;
    std::optional<QString> requestId() const;
    std::optional<QString> missionId() const;
    // "occurrence", 0 when the command has none.
    qint64 occurrence() const;
    // "approve" or "not_yet", when the kind has a decision.
    std::optional<QString> decision() const;

private:
    friend const Json& zovuCommandJson(const ZovuCommand& command);
    friend ZovuCommand zovuCommandFromJson(Json body);
    Json body_ = Json::object();
};

// The mission, reward or redemption after an accepted command.
struct ZovuAnswerItem {
    QString id;
    std::optional<qint64> occurrence;
    QString status;
    std::optional<qint64> stars;
};

// The server's answer to an accepted command.
struct ZovuCommandAnswer {
    // As answered: none when the answer has no boolean there.
    std::optional<bool> replayed;
    std::optional<bool> alreadyConfirmed;
    std::optional<ZovuAnswerItem> item;
    // For "mission_start": what the child's device opens.
    std::optional<ZovuActivity> activity;

private:
    friend const Json& zovuAnswerJson(const ZovuCommandAnswer& answer);
    friend ZovuCommandAnswer readZovuAnswer(const Json& json);
    Json json_ = Json::object();
};

} // namespace tessaly::family
