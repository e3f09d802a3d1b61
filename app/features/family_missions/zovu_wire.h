#pragma once

#include "app/core/json.h"
#include "app/features/family_missions/zovu_records.h"

#include <QString>
#include <optional>

// The Zovu family API as the device speaks it: the player's Zovu home ("zovu-home-v1"), its
// pages, the parent's catalogue and the commands posted to the player's "/commands" endpoint.
// Logic side only: the pages get the records of zovu_records.h.
namespace tessaly::family::zovu_wire {

inline const QString kHomeFormat = QStringLiteral("zovu-home-v1");
inline const QString kDefaultTimeZone = QStringLiteral("Africa/Johannesburg");

// The refusals the Zovu flows tell apart, by the answer's "code".
namespace codes {
inline const QString kFamilyAccessDenied = QStringLiteral("FAMILY_ACCESS_DENIED");
inline const QString kZovuAccessDenied = QStringLiteral("ZOVU_ACCESS_DENIED");
inline const QString kZovuDisabled = QStringLiteral("ZOVU_DISABLED");
inline const QString kFamilyDisabled = QStringLiteral("FAMILY_DISABLED");
inline const QString kEvidencePending = QStringLiteral("ZOVU_EVIDENCE_PENDING");
inline const QString kAllowanceInsufficient = QStringLiteral("ZOVU_ALLOWANCE_INSUFFICIENT");
inline const QString kBalanceInsufficient = QStringLiteral("ZOVU_BALANCE_INSUFFICIENT");
inline const QString kRedemptionPending = QStringLiteral("ZOVU_REDEMPTION_PENDING");
inline const QString kActivityUnavailable = QStringLiteral("ZOVU_ACTIVITY_UNAVAILABLE");
inline const QString kMissionExpired = QStringLiteral("ZOVU_MISSION_EXPIRED");
inline const QString kRequestConflict = QStringLiteral("ZOVU_REQUEST_CONFLICT");
inline const QString kItemConflict = QStringLiteral("ZOVU_ITEM_CONFLICT");
inline const QString kGrantUsed = QStringLiteral("ZOVU_GRANT_USED");
inline const QString kDeadlineInvalid = QStringLiteral("ZOVU_DEADLINE_INVALID");
} // namespace codes

// Paths below the family client's base path. Ids go in as one encoded segment each; an empty,
// "." or ".." id throws api::InvalidRequestException before anything is sent.
QString childPath(); // "/zovu", on a child's device under "/player"
QString parentPath(const QString& familyId, const QString& playerId);
QString commandsPath(const QString& playerPath);
// "zovuMissions", "zovuRewards" or "zovuRedemptions".
QString pageName(ZovuSectionKind section);
// The section's key in the home: "missions", "rewards" or "redemptions".
const char* sectionKey(ZovuSectionKind section);
QString pagePath(const QString& playerPath, ZovuSectionKind section);
QString cataloguePath(const QString& familyId, const QString& playerId);

// Home readers. A missing list is empty; a number reads only when it is a whole JSON number,
// a count or an amount only when it is not below 0 either.
Json missionItems(const Json& home);
Json pendingReviews(const Json& home);
std::optional<QString> nextCursor(const Json& home, ZovuSectionKind section);
std::optional<qint64> accountRevision(const Json& home);
std::optional<qint64> allowanceBalance(const Json& home);
std::optional<qint64> allowanceRevision(const Json& home);
std::optional<qint64> wholeNumber(const Json& value);
// A count or an amount: a whole JSON number of at least 0.
std::optional<qint64> countOf(const Json& value);
// "occurrence" of a mission item, 0 when missing or not a whole number.
qint64 occurrenceOf(const Json& item);
// "id" + ":" + occurrenceOf.
QString missionKey(const Json& item);
// Appends a page ("items", "nextCursor") to the home's section: the old items followed by the
// page's, and the page's cursor (null ends paging).
void appendPage(Json& home, ZovuSectionKind section, const Json& page);

// Commands, without "requestId" (the sender puts one first).
Json missionCommand(const char* kind, const QString& missionId, qint64 occurrence);
Json missionReview(const QString& missionId, qint64 occurrence, bool approve);
// `occurrence` as the item has it (null when it has none) for the automatic pass.
Json missionVerify(const QString& missionId, const Json& occurrence,
                   const std::optional<QString>& sessionId);
Json missionCancel(const QString& missionId);
Json rewardArchive(const QString& rewardId);
Json redemptionReview(const QString& redemptionId, bool approve);
Json visualUpdate(const QString& targetKind, const QString& targetId, const QString& visualId);
Json allowanceClaim();
// A reward idea of the catalogue at the given Raviz, once, for one award.
Json catalogueActivate(const Json& idea, qint64 stars, const std::optional<QString>& timeZone);

// Answer fields.
bool replayed(const Json& answer);
bool alreadyConfirmed(const Json& answer);
const Json& answerItem(const Json& answer);

} // namespace tessaly::family::zovu_wire

namespace tessaly::family {

// The records and the wire forms they were read from.
ZovuActivity readZovuActivity(const Json& json);
const Json& zovuActivityJson(const ZovuActivity& activity);
ZovuMission readZovuMission(const Json& json);
const Json& zovuMissionJson(const ZovuMission& mission);
QList<ZovuMission> readZovuMissions(const Json& list);
ZovuHome readZovuHome(const Json& json);
ZovuCommandAnswer readZovuAnswer(const Json& json);
const Json& zovuAnswerJson(const ZovuCommandAnswer& answer);
// A command from its body (with or without "requestId"), and the body.
ZovuCommand zovuCommandFromJson(Json body);
const Json& zovuCommandJson(const ZovuCommand& command);

} // namespace tessaly::family
