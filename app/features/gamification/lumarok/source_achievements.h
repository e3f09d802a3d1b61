#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace tessaly::gamification {

class RewardAccountSnapshot;

// The arcade games that may earn source XP, in display order: id and display name.
const std::vector<std::pair<QString, QString>>& sourceGameTable();
// The display name of a game of the table; empty for any other id.
QString sourceGameName(const QString& gameId);

// One store reward attached to XP of one source (all XP, lesson XP or one game's XP).
class SourceAchievement {
public:
    SourceAchievement(Json rule, qint64 eligibleXp, bool unlocked, bool seen)
        : rule_(std::move(rule)), eligibleXp_(eligibleXp), unlocked_(unlocked), seen_(seen) {}

    const Json& rule() const { return rule_; }
    QString id() const;
    QString title() const;
    qint64 requiredXp() const;
    std::optional<QString> artwork() const;
    qint64 eligibleXp() const { return eligibleXp_; }
    bool unlocked() const { return unlocked_; }
    // True for a locked achievement, so it is never waiting to be presented.
    bool seen() const { return seen_; }
    // The game's name, "Lesson XP" or "Global XP".
    QString sourceLabel() const;

private:
    Json rule_;
    qint64 eligibleXp_;
    bool unlocked_;
    bool seen_;
};

// A source-achievement document verified against the learner's reward account.
class SourceAchievements {
public:
    static inline const QString kUnverified =
        QStringLiteral("Source achievements could not be verified.");
    static constexpr std::size_t kMaxEntries = 500;

    // Checks the whole document against the account; fails with RewardFormatError(kUnverified).
    static SourceAchievements parse(const Json& document, const RewardAccountSnapshot& account);

    const Json& document() const { return *document_; }
    const QList<SourceAchievement>& achievements() const { return achievements_; }
    QString accountId() const;
    QString migrationId() const;
    qint64 globalXp() const;
    qint64 lessonXp() const;
    qint64 unattributed() const;
    // The game's verified XP; 0 when the document has no entry for it.
    qint64 gameXp(const QString& gameId) const;

private:
    SourceAchievements(std::shared_ptr<const Json> document, QList<SourceAchievement> list)
        : document_(std::move(document)), achievements_(std::move(list)) {}
    std::shared_ptr<const Json> document_;
    QList<SourceAchievement> achievements_;
};

} // namespace tessaly::gamification
