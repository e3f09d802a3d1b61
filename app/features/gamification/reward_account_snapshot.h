#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_cosmetic.h"
#include "app/features/gamification/lumarok/lumarok_rule.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::gamification {

// A family's home player: ^home_[a-f0-9]{64}$; any other id is a centre learner's slug.
bool isHomeRewardPlayer(const QString& id);

// The verified, normalised rewards account of one learner. The only value is the normalised
// document, built in one fixed key order with its lists sorted, so two snapshots of the same
// account state encode to the same text.
class RewardAccountSnapshot {
public:
    static inline const QString kUnverified =
        QStringLiteral("The rewards account could not be verified.");

    // Checks the whole document against the learner and tenant it was requested for. Fails with
    // RewardFormatError(kUnverified), or with the message of a discovery state or store item that
    // fails its own reading; nothing of a refused document is kept.
    static RewardAccountSnapshot fromJson(const Json& document, const QString& learnerId,
                                          const QString& tenantId);

    // A deep copy of the normalised document.
    Json toJson() const { return *document_; }
    const Json& document() const { return *document_; }

    QString accountId() const;
    qint64 revision() const;
    QString requestedStudentId() const;
    QString tenantId() const;
    QString canonicalStudentId() const;
    QString schemeId() const;
    QString migrationId() const;
    qint64 totalXp() const;
    qint64 lessonXp() const;
    qint64 arcadeXp() const;
    qint64 earnedRazurUnits() const;
    qint64 spentRazurUnits() const;
    qint64 balanceRazurUnits() const;
    bool canEarn() const;
    bool canPurchase() const;
    bool canEquip() const;
    std::optional<QString> policyId() const;
    std::optional<QString> policyFingerprint() const;
    bool hasPolicy() const;
    qint64 dayStreak() const;
    QSet<QString> achievements() const;
    QList<LumarokUnlock> lumarokUnlocks() const;
    QMap<QString, QString> equipped() const;
    QSet<QString> ownedCosmeticIds() const;
    QList<arcade::ArcadeCosmetic> storeItems() const;

private:
    explicit RewardAccountSnapshot(std::shared_ptr<const Json> document)
        : document_(std::move(document)) {}
    std::shared_ptr<const Json> document_;
};

// The account cache's answer: a snapshot or none, and whether what is stored belongs to another
// scope. A reader takes the snapshot only when scopeMismatch is false.
struct RewardAccountState {
    std::optional<RewardAccountSnapshot> snapshot;
    bool scopeMismatch = false;
};

} // namespace tessaly::gamification
