#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace tessaly::gamification::rounds {

// What a reward round step makes of a failure.
struct RoundFailure {
    bool network = false; // a time-out, or no answer at all
    std::optional<QString> code;
    std::optional<int> status;
    bool service = false; // an error of the rewards service
};
RoundFailure classify(const std::exception_ptr& error);

inline bool expiredOrMissing(const RoundFailure& f) {
    return f.code == QLatin1String("REWARDS_SESSION_EXPIRED") ||
           f.code == QLatin1String("REWARDS_SESSION_MISSING");
}

} // namespace tessaly::gamification::rounds
