#pragma once

#include "app/features/evaluation/journey/section_countdown.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/evaluation/models/evaluation_types.h"
#include "app/ui/screen_registry.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace tessaly::app {
class Navigator;
}

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::evaluation {

class EvaluationProviders;

// What the evaluation journey uses, built once by the composition root.
struct EvaluationJourneyServices {
    std::shared_ptr<const EvaluationProviders> evaluation;
    std::function<db::DBHelper&()> database;
    // The one-second beats of the page timers.
    SectionTickerFactory tickers;
    // The platform's alert sound at the end of the one-minute countdown.
    std::function<void()> alert;

    // Throws std::invalid_argument naming the first one missing.
    void check() const;
};
inline constexpr ui::ScreenServiceKey<EvaluationJourneyServices> kEvaluationJourneyServices{
    "evaluationJourney"};

// The screen names the journey is registered and pushes under.
inline const QString kEvaluationLinearScreen = QStringLiteral("EvaluationLinearScreen");
inline const QString kEvaluationResultsScreen = QStringLiteral("EvaluationResultsScreen");

// What the results screen is pushed with: the notifier's session and its key.
inline constexpr ui::ScreenArgumentKey<EvaluationSession> kResultsSessionArgument{"session"};
inline constexpr ui::ScreenArgumentKey<EvaluationSessionArgs> kResultsSessionArgs{"sessionArgs"};

// The journey's options: "studentId" (text), "grade" (whole number) and, to reopen a saved
// evaluation, "evaluationSessionId".
void registerEvaluationScreens(ui::ScreenRegistry& registry);

// Reopens a saved session in the journey (its learner, grade and id); completes when the journey
// closes.
QCoro::Task<void> openEvaluationJourney(app::Navigator& navigator, EvaluationSession session);

} // namespace tessaly::evaluation
