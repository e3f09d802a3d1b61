/*
 * Turns a caught exception into plain flags with an optional code and status, by throwing it again
 * and letting the first matching handler fill the result.
 */
#include "app/features/gamification/rounds/round_failures.h"

#include "app/core/errors.h"
#include "app/core/http/http_types.h"
#include "app/features/gamification/arcade/arcade_cloud_session.h"

namespace tessaly::gamification::rounds {

RoundFailure classify(const std::exception_ptr& error) {
    RoundFailure kind;
    try {
        // The pointer must hold an exception: rethrowing a null one is undefined behaviour.
        std::rethrow_exception(error);
    } catch (const arcade::ArcadeCloudNetworkError&) {
        kind.network = true;
    } catch (const arcade::ArcadeCloudException& e) {
        // Code and status are filled here alone, so they stay empty for time-outs.
        kind.service = true;
        kind.code = e.code();
        kind.status = e.status();
    } catch (const StepTimeoutException&) {
        kind.network = true;
    } catch (const http::HttpError&) {
        kind.network = true;
    } catch (...) {
        // Any other failure is of no known kind.
    }
    return kind;
}

} // namespace tessaly::gamification::rounds
