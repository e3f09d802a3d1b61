#include "app/api/session_links.h"

#include "app/core/errors.h"

namespace tessaly::api {

SessionLinks SessionLinks::defaults() {
    throw TessalyException(QStringLiteral("The session store is not built yet."));
}

SessionLinks SessionLinks::orDefaults() const {
    if (tokens && gate && scope)
        return *this;
    const SessionLinks fallback = defaults();
    return {tokens ? tokens : fallback.tokens, gate ? gate : fallback.gate, scope ? scope : fallback.scope};
}

} // namespace tessaly::api
