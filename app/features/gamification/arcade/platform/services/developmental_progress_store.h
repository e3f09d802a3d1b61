#pragma once

#include "app/features/gamification/arcade/arcade_profile.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::arcade {

class ArcadeJournals;
class ArcadePlatformStore;

// One row of a player's developmental progress: one activity in one language.
struct DevelopmentalProgress {
    QString gameId;
    QString facet;
    QString taskFamily;
    QString language;
    QString protocolVersion;
    QString contentVersion; // of the newest evidence
    int selectedStep = 1;
    int recommendedStep = 1;
    QString status; // "exploring", "practising" once there is evidence
    qint64 evidenceCount = 0;
    std::optional<ArcadeTime> lastPractisedAt;
    QStringList evidenceReferences; // the latest 10 rounds' session ids, oldest first

    bool operator==(const DevelopmentalProgress&) const = default;
};

// How much evidence a player produced per developmental activity and language, and the step the
// player chose, kept beside the player's journal under "arcade_development_v1_" and the digest
// of [owner scope, player slug]. Changes of one player run one after another; each checks the
// owner before reading and before and after writing, and stores all of its change or none.
class DevelopmentalProgressStore {
public:
    static constexpr int kHistoryCapacity = 50;
    using OwnerCheck = std::function<QCoro::Task<void>()>;

    // ArcadeArgumentError "Invalid progress owner" for an empty scope or player.
    DevelopmentalProgressStore(std::shared_ptr<ArcadeJournals> journals, OwnerCheck ownerCheck,
                               QString ownerScope, QString playerSlug);
    // Beside a journal, checking its owner.
    static DevelopmentalProgressStore besideJournal(std::shared_ptr<ArcadeJournals> journals,
                                                    const ArcadePlatformStore& journal);

    const QString& storageKey() const;

    // The rows in the order they were made. ArcadeFormatError "Unknown developmental model"
    // for a document of another model.
    QCoro::Task<QList<DevelopmentalProgress>> load() const;
    // Counts the rounds not counted before as evidence. Fails whole, storing nothing, with
    // ArcadeStateError "Wrong progress player", "Changed developmental evidence" or
    // "Developmental history capacity reached".
    QCoro::Task<void> importSessions(QList<ArcadeGameSession> sessions) const;
    // The step the player chose for a game in a language (selected and recommended).
    QCoro::Task<void> select(QString gameId, QString language, int step) const;

    struct State;

private:
    std::shared_ptr<const State> state_;
};

// A game a player should try next and the step to start it at.
struct ArcadeRecommendation {
    static const QString kReason; // "Explore this skill at your own step"

    ArcadeGameDefinition game;
    QString reason = kReason;
    int step = 1;
};

class DevelopmentalSelector {
public:
    // The step a game opens at: the manual one when given (it must be one of the activity's),
    // else the compatible step of the player's row in the profile's language, else the first.
    static int step(const DevelopmentalActivity& activity, const ArcadeProfile& profile,
                    const QList<DevelopmentalProgress>& progress,
                    std::optional<int> manual = std::nullopt);
    // The playable games in the profile's language that the player practised least (evidence in
    // that language only), the game id breaking ties, at most `limit` of them
    static QList<ArcadeRecommendation> recommend(const ArcadeProfile& profile,
                                                 const QList<DevelopmentalProgress>& progress,
                                                 int limit = 4);
};

} // namespace tessaly::arcade
