#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"

#include <memory>

namespace tessaly::engine {
class PluginRegistry;
}
namespace tessaly::evaluation {
struct EvaluationSendServices;
}

namespace tessaly::app {

// The results screen's sending services: a learner-evaluations client on the gateway's address
// for each screen that asks, the legacy web site and the host's URL launcher (without one, the
// desktop's own opener).
std::shared_ptr<const evaluation::EvaluationSendServices>
evaluationSendServices(const api::BackendConfig& backend, QString legacyWebBaseUrl,
                       const api::SessionLinks& links, const engine::PluginRegistry* plugins);

} // namespace tessaly::app
