#pragma once

#include "app/core/http/http_types.h"

namespace tessaly::http {

// The body as a response of that type carries it in `data`: null when empty (or for Bytes), the
// JSON value, else the text as a JSON string.
Json decodeBody(const QByteArray& raw, ResponseType type);

} // namespace tessaly::http
