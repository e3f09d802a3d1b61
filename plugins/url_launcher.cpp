/*
 * Hands valid addresses to the desktop's opener; an empty or malformed QUrl stops here.
 */
#include "plugins/url_launcher.h"

#include <QDesktopServices>

namespace tessaly::plugins {

bool DesktopUrlLauncher::openUrl(const QUrl& url) {
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace tessaly::plugins
