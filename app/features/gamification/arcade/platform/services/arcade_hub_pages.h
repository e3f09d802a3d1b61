#pragma once

#include "app/features/gamification/arcade/arcade_stats_service.h"
#include "app/features/gamification/arcade/platform/models/arcade_level_progress.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_snapshot.h"
#include "app/features/gamification/arcade/platform/services/developmental_progress_store.h"
#include "app/features/gamification/arcade/razur_wallet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::arcade {

// One strand of the Ready for School page.
struct ArcadeSchoolStrand {
    QString id;
    QString title;
    QStringList games;   // available now
    QStringList planned; // activity ids still to come
};

// One category's mission milestone.
struct ArcadeMilestone {
    ArcadeCategory category = ArcadeCategory::reading;
    int count = 0;
    // "7 missions · 3 to your 10-mission milestone"
    QString line() const;
    double fraction() const { return double(count % 5) / 5.0; }
};

// What the hub's pages show, worked out from the loaded journal without a widget.
class ArcadeHubPageRules {
public:
    static const QStringList& missionGames();
    static const QStringList& stageGames();
    static const QStringList& starTrail();
    static const QList<ArcadeSchoolStrand>& schoolStrands();
    static const QList<DevelopmentalSection>& sections();

    // The games the play page offers, in catalogue order: never a check, only mission games in
    // the mission form, only the section's when one is chosen, and only those whose title,
    // summary and facet hold the query (trimmed and lower-cased; blank matches all).
    static QList<ArcadeGameDefinition> playCandidates(const QString& query,
                                                      std::optional<DevelopmentalSection> section,
                                                      bool missionForm);
    // The games shown under a section: with a filter every candidate in it, without one only
    // those whose primary section it is. Empty with no candidate in the section at all.
    static std::optional<QList<ArcadeGameDefinition>>
    sectionGames(const QList<ArcadeGameDefinition>& candidates, DevelopmentalSection section,
                 bool filtered);
    // 3 from 750 wide, 2 from 460, else 1.
    static int gridColumns(int width);

    static bool starTrailDone(const ArcadePlatformSnapshot& snapshot, const QString& gameId);
    // "Mission completed · play again" or "Ready to explore".
    static QString starTrailStatus(const ArcadePlatformSnapshot& snapshot, const QString& gameId);
    // "1/2 available activities practised".
    static QString strandLine(const ArcadeSchoolStrand& strand,
                              const QList<DevelopmentalProgress>& development,
                              const QString& language);

    // Qualifying missions per category in the language, categories with none left out.
    static QList<ArcadeMilestone> milestones(const QList<ArcadeGameSession>& sessions,
                                             const QString& language);
    // The saved rounds newest first, at most `limit`.
    static QList<ArcadeGameSession> recent(const QList<ArcadeGameSession>& sessions, int limit);
    static QList<ArcadeGameSession> bests(const ArcadePlatformSnapshot& snapshot, int limit);

    // The result tile's title, subtitle and trailing figure, and its dialog's lines.
    static QString resultTitle(const ArcadeGameSession& session);
    static QString resultSubtitle(const ArcadeGameSession& session);
    static QString resultFigure(const ArcadeGameSession& session);
    static QStringList resultLines(const ArcadeGameSession& session);

    // The wallet's earned units when it comes from a readable rewards account.
    static std::optional<qint64> confirmedEarnedUnits(const DodarAderur& wallet);
    // The recorded codes plus RAZUR_1000 from 1,000 confirmed Razur.
    static QSet<QString> earnedAchievements(const ArcadePlatformSnapshot& snapshot,
                                            const DodarAderur& wallet);
    static QList<ArcadeAchievementProgress> badgeProgress(const ArcadePlatformSnapshot& snapshot,
                                                          const DodarAderur& wallet);
    // The badges not earned yet with some progress, nearest first.
    static QList<ArcadeAchievementProgress>
    almostUnlocked(const QList<ArcadeAchievementProgress>& badges);
    // "Badge earned", the rewards-account line, or "3 / 5".
    static QString badgeStatus(const ArcadeAchievementProgress& badge);
    // The same figures and collection, neither buying nor equipping.
    static DodarAderur restrictedWallet(const DodarAderur& wallet);
    // The wallet in its empty form: its figures read "—" and nothing can be bought or worn;
    // for a wallet whose figures are not known yet.
    static DodarAderur unknownWallet(const DodarAderur& wallet);

    // The games of the three latest rounds, newest first, unknown games left out.
    static QList<ArcadeGameDefinition> keepExploring(const QList<ArcadeGameSession>& sessions);
    // The level of an XP total (levels of the practice and of the arcade XP alike).
    static ArcadeLevelProgress levelFor(qint64 xp);
    // The first five playable new games.
    static QList<ArcadeGameDefinition> newGames();
};

} // namespace tessaly::arcade
