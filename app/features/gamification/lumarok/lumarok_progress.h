#pragma once

#include "app/core/json.h"
#include "app/features/gamification/lumarok/lumarok_rule.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::gamification {

// The members every rule has, read from its kept object.
qint64 lumarokXp(const LumarokRule& rule);
QString lumarokType(const LumarokRule& rule);
bool lumarokCelebrate(const LumarokRule& rule);

// A learner's discoveries: the total XP, the rule catalogue in use and the service's unlocks.
// The empty value (0 XP, nothing else) is what a journey starts from.
class LumarokProgress {
public:
    static inline const QString kInvalidState = QStringLiteral("Invalid discovery state.");
    static inline const QString kInvalidEntry = QStringLiteral("Invalid discovery.");
    static inline const QString kDuplicate = QStringLiteral("Duplicate discovery.");
    static inline const QString kCatalogueAsset =
        QStringLiteral("assets/images/lumarok/journey.json");
    static constexpr int kMaxRules = 100;

    LumarokProgress() = default;
    LumarokProgress(qint64 totalXp, QList<LumarokRule> rules, QList<LumarokUnlock> unlocks)
        : totalXp_(totalXp), rules_(std::move(rules)), unlocks_(std::move(unlocks)) {}

    // The unlock document of a reward account; null gives none. Fails with RewardFormatError.
    static QList<LumarokUnlock> parseUnlocks(const Json& value);

    // The catalogue built into the application, from the bundle folder. Any fault of the asset
    // (missing, bad JSON, "rules" no array, one bad rule) fails the call.
    static QCoro::Task<QList<LumarokRule>> bundledRules();
    // The same reading over the asset's text.
    static QList<LumarokRule> readCatalogue(const QByteArray& text);

    // The candidate list (decoded JSON of any shape) laid over the fallback: a candidate rule
    // replaces the fallback's rule of its id in place, a new id comes after the fallback's
    // rules. A candidate that is no array, has more than 100 entries, holds one bad rule or one
    // id twice leaves the fallback as it is. Never fails.
    static QList<LumarokRule> resolveRules(const Json& candidate,
                                           const QList<LumarokRule>& fallback);
    // The JSON array of the rules' kept objects.
    static Json encodeRules(const QList<LumarokRule>& rules);

    qint64 totalXp() const { return totalXp_; }
    const QList<LumarokRule>& rules() const { return rules_; }
    const QList<LumarokUnlock>& unlocks() const { return unlocks_; }

    QSet<QString> unlockedIds() const;
    // The active catalogue rules with every unlocked rule in place of (or after) its copy, by
    // XP and then order.
    QList<LumarokRule> journey() const;
    // Celebrated unlocks the service and this device have not seen, grouped by XP (lowest
    // first), each group by order.
    QList<QList<LumarokRule>> pending(const QSet<QString>& seen) const;

private:
    qint64 totalXp_ = 0;
    QList<LumarokRule> rules_;
    QList<LumarokUnlock> unlocks_;
};

// The device's discovery state in the preferences store. Keys carry the rewards scope key and
// the ids joined with ":"; none of them is ever removed (another scope or account uses others).
namespace lumarok_state {
QString rulesKey(const QString& scopeKey, const QString& playerId);
QString seenKey(const QString& scopeKey, const QString& accountId);
QString sourceKey(const QString& scopeKey, const QString& playerId, const QString& accountId,
                  const QString& migrationId);
QString sourceSeenKey(const QString& sourceKey);

// The decoded text under the key: null when it is missing or does not decode.
Json readJson(const Preferences& preferences, const QString& key);
// The string list under the key; empty when missing.
QSet<QString> readIds(const Preferences& preferences, const QString& key);
// Stores the ids as a string list, in a fixed order; false when the store refused.
QCoro::Task<bool> writeIds(Preferences& preferences, QString key, QSet<QString> ids);
} // namespace lumarok_state

} // namespace tessaly::gamification
