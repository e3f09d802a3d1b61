#pragma once

#include "app/core/async.h"
#include "app/features/family_missions/zovu_controller.h"

#include <QString>
#include <exception>

namespace tessaly::family {

// One home read that later calls for the same player and generation join; the controller and
// its verification both wait on it.
struct ZovuController::RefreshRun {
    QString player;
    int generation = 0;
    bool verify = false;
    std::exception_ptr error;
    async::Gate done;
};

} // namespace tessaly::family
