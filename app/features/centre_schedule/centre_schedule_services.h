#pragma once

#include "app/core/screen_keys.h"
#include "app/features/centre_schedule/fridge_roster.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

namespace tessaly::plugins {
class SharePlugin;
}

namespace tessaly::centre_schedule {

// What the family schedule screen reaches outside its lessons, built once by the composition
// root; tests hand in their own.
struct CentreScheduleScreenServices {
    // The host's URL launcher: false when no application took the address.
    std::function<bool(const QUrl&)> openUrl;
    // The share window; null (or unavailable) where the host has none, and the file is saved.
    std::shared_ptr<plugins::SharePlugin> share;
    // The user's downloads and documents folders (empty when unknown).
    std::function<QString()> downloadsFolder;
    std::function<QString()> documentsFolder;
    // Where a file to share is written first.
    std::function<QString()> temporaryFolder;
    // Hands a saved file to the desktop; false when nothing opened it.
    std::function<bool(const QString& path)> openFile;
    // none: the current time.
    std::function<QDateTime()> clock;
    // What the fridge roster draws from, read when a roster is made.
    std::function<FridgeRosterSources()> rosterSources;
};

inline constexpr ui::ScreenServiceKey<CentreScheduleScreenServices> kCentreScheduleScreenServices{
    "centreSchedule"};

// Over the desktop's folders and opener, the run's roster sources, the given URL launcher (none:
// the desktop's) and share plug-in (none: saved instead).
std::shared_ptr<const CentreScheduleScreenServices>
standardCentreScheduleScreenServices(std::function<bool(const QUrl&)> openUrl,
                                     std::shared_ptr<plugins::SharePlugin> share = nullptr);

// Whether the services offer a share window at all.
bool canShare(const CentreScheduleScreenServices& services);

struct SavedScheduleFile {
    QString path;
    QString folder;
};

// Writes the bytes into the first usable folder (empty ones skipped) under the file's name, or
// the next free numbered one ("name (2).ics"); through a temporary file renamed into place, so
// a cut-short write leaves nothing under the final name and never replaces an existing file.
// Throws with the file system's text when no folder takes it. `fileName` is a bare name.
SavedScheduleFile saveScheduleFile(const QStringList& folders, const QString& fileName,
                                   const QByteArray& bytes);

} // namespace tessaly::centre_schedule
