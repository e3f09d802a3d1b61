/*
 * Guards a SavedEvaluationServices bundle against being used half filled: check() tests the
 * members in a fixed order and throws at the first empty pointer or function. It tests presence
 * alone and calls none of the functions. A member added to the struct needs its own test here, or
 * its absence shows only where it is first used.
 */
#include "app/features/evaluation/services/saved_evaluation_services.h"

#include <stdexcept>

namespace tessaly::evaluation {

void SavedEvaluationServices::check() const {
    if (!store)
        throw std::invalid_argument("the saved evaluations need the learner store");
    if (!evaluation)
        throw std::invalid_argument("the saved evaluations need the evaluation services");
    // An empty std::function would otherwise throw std::bad_function_call, with no hint of which
    // service is absent, only once it is called.
    if (!remoteApi)
        throw std::invalid_argument("the saved evaluations need a publishing client");
    if (!corvantaApi)
        throw std::invalid_argument("the saved evaluations need a learner-evaluations client");
    if (!scope)
        throw std::invalid_argument("the saved evaluations need the scope revision");
    if (!remoteResults || !homeResults)
        throw std::invalid_argument("the saved evaluations need the learner's remote results");
    if (!reveal)
        throw std::invalid_argument("the saved evaluations need the file manager");
    if (!files)
        throw std::invalid_argument("the saved evaluations need the document files");
    if (!lists)
        throw std::invalid_argument("the saved evaluations need the list cache");
    if (!learnerComponents)
        throw std::invalid_argument("the saved evaluations need the learner components");
    if (!centreEvaluationApiProvider)
        throw std::invalid_argument("the saved evaluations need the centre's client");
}

} // namespace tessaly::evaluation
