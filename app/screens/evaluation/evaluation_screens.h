#pragma once

#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/evaluation/models/evaluation_types.h"
#include "app/features/evaluation/services/evaluation_journey_services.h"
#include "app/ui/screen_registry.h"

#include <QCoro/QCoroTask>

namespace tessaly::app {
class Navigator;
}

namespace tessaly::evaluation {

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
