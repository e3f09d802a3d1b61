#pragma once

#include "app/main/demo_launch.h"

#include <memory>

namespace tessaly::evaluation {
struct SavedEvaluationServices;
}

namespace tessaly::app {

struct AppServices;

// The saved and remote evaluation screens' services over the run's database, evaluation store,
// learner cloud results, home lessons, document files and the desktop's file manager. Needs
// the evaluation services, the student results and the document files already built.
std::shared_ptr<const evaluation::SavedEvaluationServices>
savedEvaluationServices(const AppServices& services);

// The route opener's development names over these services.
DevelopmentOpener
developmentOpener(std::shared_ptr<const evaluation::SavedEvaluationServices> services);

} // namespace tessaly::app
