/*
 * Puts together the callbacks and values through which the results screen sends an evaluation. The
 * client factory runs on demand, while the scope, the web address and the choice of URL opener are
 * settled when the set is built.
 */
#include "app/main/evaluation_send_services.h"

#include "app/auth/token_store.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/screens/evaluation/evaluation_results_screen.h"
#include "app/services/device/device_id_service.h"
#include "engine/plugin_registry.h"
#include "plugins/plugin_names.h"
#include "plugins/url_launcher.h"

#include <QDesktopServices>

namespace tessaly::app {

std::shared_ptr<const evaluation::EvaluationSendServices>
evaluationSendServices(const api::BackendConfig& backend, QString legacyWebBaseUrl,
                       const api::SessionLinks& links, const engine::PluginRegistry* plugins) {
    auto s = std::make_shared<evaluation::EvaluationSendServices>();
    // The back-end settings and session links are captured by value, so the factory can run after
    // the caller's references are gone. Each call makes a new client with its own token store.
    s->corvantaApi = [backend, links] {
        evaluation::CorvantaStudentApi::Options o;
        o.config = backend;
        o.links = links;
        o.tokens = std::make_shared<TokenStore>();
        o.deviceId = [] { return api::DeviceIdService::getDeviceId(); };
        return std::make_shared<evaluation::CorvantaStudentApi>(std::move(o));
    };
    s->scope = links.scope;
    s->legacyWebBaseUrl = std::move(legacyWebBaseUrl);
    // A null registry counts as one without a launcher.
    if (const auto launcher = plugins ? plugins->get(plugins::kUrlLauncher) : nullptr)
        s->openUrl = [launcher](const QUrl& url) { return launcher->openUrl(url); };
    else
        s->openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return s;
}

} // namespace tessaly::app
