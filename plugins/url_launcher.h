#pragma once

#include "engine/plugin_registry.h"

#include <QUrl>

namespace tessaly::plugins {

// Opens an address in the application the system has for it (the browser for https).
class UrlLauncher : public engine::Plugin {
public:
    // False when the system could not hand the address to any application.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The desktop's own opener.
class DesktopUrlLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace tessaly::plugins
