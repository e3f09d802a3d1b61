#pragma once

#include "app/core/json.h"

#include <QString>

namespace tessaly::json {

// Any value as text, for fields servers send in more than one form: null is empty, a string is
// itself, numbers and booleans read as usual, objects and arrays as their JSON text.
QString textOf(const Json& value);

// As textOf, but null reads "null": a string is itself, anything else its JSON text.
QString textForm(const Json& value);

// textOf the first of the keys whose value is not null; empty when none is (or not an object).
QString firstText(const Json& object, Keys keys);

} // namespace tessaly::json
