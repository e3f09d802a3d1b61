#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>
#include <optional>

// The strict readers of the evaluation's JSON: a value of the wrong kind, or a number its field
// cannot hold, fails the read (EvaluationFormatException) instead of being guessed at.
namespace tessaly::evaluation::json_read {

// The member, or null when it is absent or null (and when the value is no object).
const Json* member(const Json& object, const char* key);

// Any value as text: a string itself, numbers and booleans as written, null as absent.
std::optional<QString> textForm(const Json* value);
QString textOr(const Json& object, const char* key, const QString& fallback);

std::optional<double> real(const Json& object, const char* key);
// A number truncated to a whole number; a number that does not fit an int fails.
std::optional<int> whole(const Json& object, const char* key);
int wholeOf(const Json& value, const char* key);

// Lists of numbers; a null element reads as 0.
QList<int> wholeList(const Json& object, const char* key);
QList<double> realList(const Json& object, const char* key);
// Also numbers written as text; what is no whole number reads as 0.
QList<int> lenientWholeList(const Json& object, const char* key);

[[noreturn]] void fail(const char* key, const char* expected);

} // namespace tessaly::evaluation::json_read
