/*
 * Tests the journey's parts in a fixed order and throws at the first empty one, since an empty
 * pointer or function would otherwise fail only when used.
 */
#include "app/features/evaluation/services/evaluation_journey_services.h"

#include <stdexcept>

namespace tessaly::evaluation {

void EvaluationJourneyServices::check() const {
    if (!evaluation)
        throw std::invalid_argument("the evaluation journey needs the evaluation services");
    if (!store)
        throw std::invalid_argument("the evaluation journey needs the learner store");
    if (!tickers)
        throw std::invalid_argument("the evaluation journey needs its timers");
    if (!alert)
        throw std::invalid_argument("the evaluation journey needs the alert sound");
}

} // namespace tessaly::evaluation
