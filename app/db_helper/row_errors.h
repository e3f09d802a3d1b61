#pragma once

#include "app/core/errors.h"

namespace tessaly::db {

// A caller handed a row operation something it cannot take (a missing slug, an unknown column).
// The text names what was wrong and is meant for the log.
class RowArgumentException : public TessalyException {
public:
    explicit RowArgumentException(QString message)
        : TessalyException(std::move(message), NotForUsers{}) {}
};

// A row operation refused because of the learner's state; the text is fit to show.
class RowStateException : public TessalyException {
public:
    explicit RowStateException(QString message) : TessalyException(std::move(message)) {}
};

} // namespace tessaly::db
