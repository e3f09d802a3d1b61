#pragma once

#include "engine/plugin_registry.h"

#include <QString>

namespace tessaly::plugins {

// Hands a file to the system's share window.
class SharePlugin : public engine::Plugin {
public:
    // Returns once the window has the file; throws when sharing is not available here.
    virtual void shareFile(const QString& path, const QString& text) = 0;
};

// Linux desktops have no share window: every share raises.
class UnavailableSharePlugin : public SharePlugin {
public:
    bool isAvailable() const override { return false; }
    void shareFile(const QString& path, const QString& text) override;
};

} // namespace tessaly::plugins
