#pragma once

#include "app/core/errors.h"

namespace tessaly::gamification {

// A document of the rewards service, or a value read back from the device, broke its rules.
class RewardFormatError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// A reward step was refused (a changed account, a conflicting cached account).
class RewardStateError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// The shape rules shared by the reward documents; ASCII only, so they need no regular expression.
namespace rules {
// ^[A-Za-z0-9][A-Za-z0-9_-]{0,127}$
bool isIdentifier(const std::string& text);
// ^[a-f0-9]{64}$
bool isDigest(const std::string& text);
inline constexpr std::uint64_t kMaxCounter = 9007199254740991ULL; // 2^53 - 1
} // namespace rules

} // namespace tessaly::gamification
