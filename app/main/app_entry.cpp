#include "engine/engine.h"

#include <QLabel>
#include <QTimer>

// Until the shell is in, the application puts up one plain page.
extern "C" __attribute__((visibility("default"))) int tessaly_app_main(tessaly::engine::Engine* engine) {
    auto* page = new QLabel(QStringLiteral("Tessaly"));
    page->setAlignment(Qt::AlignCenter);
    page->setObjectName(QStringLiteral("app-first-page"));
    engine->setRootWidget(page);
    return 0;
}
