#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"
#include "app/features/gamification/arcade/platform/models/arcade_assessment_result.h"

#include <QList>
#include <QString>
#include <optional>

namespace tessaly::arcade {

// What a module check is opened with.
struct ArcadeCheckInputs {
    ArcadeAssessmentDefinition definition;
    QString playerId;
    QString language; // "en" or "af"
    int difficulty = 1;
    QString appVersion;

    // The same player, check, language and difficulty.
    bool samePlayer(const ArcadeCheckInputs& other) const;
};

// One module check as it is collected: the module rounds captured in order and tested against
// the check's protocol, then the result built from them. No widget: the check screen shows it.
class ArcadeCheckCapture {
public:
    static inline const QString kUnavailable =
        QStringLiteral("This Arcade check is not available.");
    static inline const QString kPlayerChanged =
        QStringLiteral("This Arcade player changed. Reopen the check.");
    static inline const QString kMismatch = QStringLiteral("This module does not match the check.");
    static inline const QString kProtocol =
        QStringLiteral("This module does not match the check protocol.");
    static inline const QString kAlreadyDone =
        QStringLiteral("This check module was already completed.");
    static inline const QString kOutOfOrder =
        QStringLiteral("Complete these check modules in order.");

    // ArcadeArgumentError kUnavailable unless the catalogue knows the check, it can be taken and
    // has modules, the language is "en" or "af", the difficulty 1 to 5 and the player named. The
    // definition is the catalogue's.
    ArcadeCheckCapture(ArcadeCheckInputs inputs, QString resultId);

    const ArcadeCheckInputs& inputs() const { return inputs_; }
    const QString& resultId() const { return resultId_; }
    int moduleCount() const { return int(inputs_.definition.modules.size()); }
    const QList<ArcadeGameSession>& captured() const { return captured_; }
    // The game of the next module to play, none once all are captured.
    std::optional<ArcadeGameDefinition> nextModule() const;
    bool allCaptured() const { return captured_.size() >= inputs_.definition.modules.size(); }

    // The caller's inputs now; once they name another player the guard fails for good.
    void follow(const ArcadeCheckInputs& current);
    bool guardHolds() const { return guard_; }
    void setModuleRunning(bool running) { running_ = running; }
    bool moduleRunning() const { return running_; }

    // Tests a finished module round and keeps it, normalised, at its position; fails with
    // ArcadeStateError or ArcadeFormatError and the texts above. A repeat of the same round at
    // a captured position changes nothing.
    void capture(const ArcadeGameSession& session, int position, bool screenOpen = true);

    // The result over every captured module, put through its saved form; ArcadeStateError until
    // every module is captured, the saved form's own error when it is refused.
    ArcadeAssessmentResult buildResult() const;

private:
    ArcadeGameSession normalised(const ArcadeGameSession& session, const QString& gameId) const;
    void testProtocol(const ArcadeGameSession& s, int position) const;

    ArcadeCheckInputs inputs_;
    QString resultId_;
    QList<ArcadeGameSession> captured_;
    bool guard_ = true;
    bool running_ = false;
};

} // namespace tessaly::arcade
