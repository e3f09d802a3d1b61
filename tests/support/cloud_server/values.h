#pragma once

#include "tests/support/cloud_server/cloud_server.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessaly::cloud {

// A failure answered in the service's error shape.
struct CloudError : std::runtime_error {
    CloudError(int http, std::string status, const std::string& message)
        : std::runtime_error(message), http(http), status(std::move(status)) {}
    int http;
    std::string status;
};

[[noreturn]] void invalidArgument(const std::string& message);

// Seconds and nanoseconds since the epoch, UTC.
struct Stamp {
    qint64 seconds = 0;
    qint32 nanos = 0;
    auto operator<=>(const Stamp&) const = default;
    static std::optional<Stamp> parse(const std::string& text);
    static Stamp fromMicros(qint64 micros);
    std::string format() const; // Z, with 0, 3, 6 or 9 fractional digits
};

// "a.b" and "`a.b`.c" (back-quoted segments keep their dots).
QStringList parseFieldPath(const std::string& path);

// Checks a typed value from the wire and brings it to one form: integers as decimal text, reals
// as doubles, timestamps normalised.
Json normaliseValue(const Json& value);
Json normaliseFields(const Json& fields);

// The order and equality the service queries with; nullopt when the values are not comparable
// (NaN, or an ordering across kinds for a range filter).
int typeRank(const Json& value);
int compareValues(const Json& a, const Json& b);
bool equalValues(const Json& a, const Json& b);

// Navigation inside a document's fields by field path.
const Json* valueAt(const Json& fields, const QStringList& path);
void setValueAt(Json& fields, const QStringList& path, Json value);
void removeValueAt(Json& fields, const QStringList& path);

} // namespace tessaly::cloud
