#pragma once

#include "app/core/errors.h"

namespace tessaly {

// An operation refused because of the state it found, such as a token the server rejected.
class SessionStateError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

} // namespace tessaly
