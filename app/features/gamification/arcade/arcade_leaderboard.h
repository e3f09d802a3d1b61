#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tessaly::arcade {

// Which learners a rewards leaderboard ranks: the signed-in centre, every branch of its tenant,
// or every centre.
enum class LeaderboardScope { centre, tenant, overall };

// The scopes in the order of their chips.
QList<LeaderboardScope> leaderboardScopes();
// The value the service reads ("centre", "tenant", "tessaly").
QString leaderboardScopeKey(LeaderboardScope scope);
QString leaderboardScopeLabel(LeaderboardScope scope);

// One learner on the board, as the service sent it.
struct LeaderboardEntry {
    // The rank as it came, shown as text; the podium reads its whole value.
    std::optional<QString> rankText;
    std::optional<qint64> rank;
    QString displayName;
    std::optional<QString> branchName;
    std::optional<QString> alias;
    std::optional<QString> nickname;
    QString avatarId = QStringLiteral("avatar_profile");
    QString frameId = QStringLiteral("frame_classic");
    QString avatar;
    qint64 totalXp = 0;
    // Thousandths of a Razur.
    qint64 earnedRazurUnits = 0;
    qint64 lessonXp = 0;
    qint64 games = 0;
    qint64 gameXp = 0;
};

struct ArcadeLeaderboard {
    QList<LeaderboardEntry> entries;
    // Ranked by confirmed lesson XP; otherwise by game XP.
    bool lessonMetric = false;
    std::optional<QString> label;
};

// The board's views: branches for the tenant's lesson board, names for the centre's.
bool leaderboardBranchView(LeaderboardScope scope, const ArcadeLeaderboard& board);
bool leaderboardNameView(LeaderboardScope scope, const ArcadeLeaderboard& board);

// The title bar; the tenant title needs the loaded board, if any.
QString leaderboardTitle(LeaderboardScope scope, const ArcadeLeaderboard* board);
// The tenant title: the trimmed label with " leaderboard", or the scope's own title.
QString leaderboardTenantTitle(const ArcadeLeaderboard* board);

QString leaderboardHeroCaption(const ArcadeLeaderboard& board);
QString leaderboardHeroTitle(LeaderboardScope scope, const ArcadeLeaderboard& board);
QString leaderboardHeroExplanation(const ArcadeLeaderboard& board);
QString leaderboardHeading(const ArcadeLeaderboard& board);
// The invitation of an empty board; empty when the board has entries.
QString leaderboardInvitation(const ArcadeLeaderboard& board);
QString leaderboardFooter(LeaderboardScope scope, const ArcadeLeaderboard& board);

// A row's texts.
QString leaderboardEntryName(const LeaderboardEntry& entry, bool nameView);
QString leaderboardFirstLine(const LeaderboardEntry& entry, bool nameView);
QString leaderboardBranchLine(const LeaderboardEntry& entry);
QString leaderboardDetailLine(const LeaderboardEntry& entry, bool lessonMetric);
QString leaderboardFigure(const LeaderboardEntry& entry, bool lessonMetric);
bool leaderboardOnPodium(const LeaderboardEntry& entry);

// Thousandths as Razur with at most three decimals and no trailing zeros: 1500 gives "1.5".
QString leaderboardRazur(qint64 units);

} // namespace tessaly::arcade
