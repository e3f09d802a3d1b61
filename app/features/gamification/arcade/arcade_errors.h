#pragma once

#include "app/core/errors.h"

namespace tessaly::arcade {

// Invalid data: a record, a store item or a saved form broke its rules.
class ArcadeFormatError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// A value outside what a game rule accepts.
class ArcadeArgumentError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// An operation asked of a value in a state that does not allow it.
class ArcadeStateError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

} // namespace tessaly::arcade
