#pragma once

#include "app/core/screen_keys.h"
#include "app/features/evaluation/journey/section_countdown.h"
#include "app/features/evaluation/services/evaluation_learner_store.h"

#include <functional>
#include <memory>

namespace tessaly::evaluation {

class EvaluationProviders;

// What the evaluation journey uses, built once by the composition root.
struct EvaluationJourneyServices {
    std::shared_ptr<const EvaluationProviders> evaluation;
    // The local learner and result rows.
    std::shared_ptr<EvaluationJourneyStore> store;
    // The one-second beats of the page timers.
    SectionTickerFactory tickers;
    // The platform's alert sound at the end of the one-minute countdown.
    std::function<void()> alert;

    // Throws std::invalid_argument naming the first one missing.
    void check() const;
};
inline constexpr ui::ScreenServiceKey<EvaluationJourneyServices> kEvaluationJourneyServices{
    "evaluationJourney"};

} // namespace tessaly::evaluation
