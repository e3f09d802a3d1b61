#pragma once

#include <QString>

namespace tessaly::api {

// An id as exactly one percent-encoded path segment. Ordinary slugs come back unchanged; an id
// holding "/", "?", "#" or "%" is encoded so it cannot reach another route. An empty, "." or ".."
// id is refused with InvalidRequestException: no request is made with it.
QString pathSegment(const QString& id);

} // namespace tessaly::api
