#pragma once

#include "app/features/gamification/arcade/arcade_mission_trial.h"
#include "app/features/gamification/arcade/missions/arcade_mission_content.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::arcade {

// The outcome of one answered trial.
struct ArcadeMissionResponse {
    bool correct = false;
    bool omission = false;   // the radar game: a star let pass
    bool commission = false; // the radar game: a diamond answered
    // Kept only for right choices in the radar and colour games.
    std::optional<qint64> reactionMs;

    bool operator==(const ArcadeMissionResponse&) const = default;
};

// One mission of eight trials of one of the nine mission games: it makes its trials (or plays
// eight it is handed), judges each answer once and sums the mission up as a saved round. It has
// no clock of its own: the caller measures every answer. Its draws come from the generator it
// is given, which must outlive it.
class ArcadeMissionEngine {
public:
    static constexpr int kTotal = 8;

    // The nine game ids.
    static const QStringList& games();
    static bool supports(const QString& gameId);

    // Fails with ArcadeArgumentError "Unsupported Arcade mission." for another game or handed
    // trials that are not eight.
    ArcadeMissionEngine(QString gameId, int level, QString language, QRandomGenerator& random,
                        std::optional<QList<ArcadeMissionTrial>> trials = std::nullopt);

    const QString& gameId() const { return gameId_; }
    const QString& language() const { return language_; }
    int total() const { return kTotal; }
    int band() const { return band_; }
    int level() const { return level_; }
    bool afrikaans() const { return afrikaans_; }
    const ArcadeMissionTrial& current() const { return current_; }
    const QList<ArcadeMissionResponse>& responses() const { return responses_; }
    int answered() const { return int(responses_.size()); }
    bool complete() const { return responses_.size() >= kTotal; }
    int correct() const;
    int streak() const { return streak_; }
    int bestStreak() const { return bestStreak_; }
    // The radar game's answer window for the current trial, in milliseconds.
    int focusWindow() const;
    // The content version a session of the current trial carries.
    QString contentVersion() const;

    // Records the answer to the current trial (none: time ran out or a signal was let pass) and
    // moves on; after the eighth the current trial stays.
    ArcadeMissionResponse answer(const std::optional<QString>& choice, qint64 elapsedMs);

    // The whole mission as a saved round; only once eight answers are in.
    ArcadeGameSession session(ArcadeTime completedAt, const QString& deviceType, qint64 durationMs,
                              const QString& playerId, const QString& sessionId,
                              const QStringList& skills, ArcadeTime startedAt) const;

    QString tr(const QString& english, const QString& afrikaans) const {
        return afrikaans_ ? afrikaans : english;
    }

private:
    ArcadeMissionTrial buildTrial();
    ArcadeMissionTrial visual();
    ArcadeMissionTrial memory();
    ArcadeMissionTrial brain();
    ArcadeMissionTrial logic();
    ArcadeMissionTrial supplies();
    ArcadeMissionTrial maths();
    ArcadeMissionTrial focus();
    ArcadeMissionTrial story();
    ArcadeMissionTrial word();
    ArcadeMissionTrial numberTrial(const QString& prompt, int a, const QString& clue);
    QStringList options(const QString& answer, const QStringList& pool);
    template <class T> void shuffle(QList<T>& list);
    int random(int bound);

    QString gameId_;
    QString language_;
    bool afrikaans_ = false;
    std::optional<QList<ArcadeMissionTrial>> trials_;
    int band_ = 1;
    int level_ = 1;
    QRandomGenerator* random_;
    QList<bool> focusTargets_;
    QList<ArcadeMissionResponse> responses_;
    ArcadeMissionTrial current_;
    int streak_ = 0;
    int bestStreak_ = 0;
    std::optional<QList<ArcadeStoryItem>> storyDeck_;
    std::optional<QList<QStringList>> wordDeck_;
};

} // namespace tessaly::arcade
