#pragma once

#include "engine/method_channel.h"
#include "host/platform/update_process_os.h"

#include <QString>
#include <memory>

namespace tessaly::host {

inline const QString kUpdateChannelName = QStringLiteral("tessaly/desktop-updates");
inline const QString kUpdateMenuText = QStringLiteral("Check for Tessaly updates...");
inline constexpr unsigned kUpdateMenuCommand = 0x1FF0;

// Starts the release's update script; at most one update process at a time, one automatic
// check per run. One instance for the whole process.
class UpdateChecks {
public:
    UpdateChecks(UpdateProcessOs& os, QString executableDirectory);

    bool scriptExists();
    bool launchUpdateClient(quint64 ownerWindow, bool startup);
    void handleCall(const engine::MethodCall& call, const engine::MethodResult& result,
                    quint64 ownerWindow);

private:
    UpdateProcessOs& os_;
    QString executableDirectory_;
    std::unique_ptr<UpdateProcess> slot_;
    bool startupChecked_ = false;
};

} // namespace tessaly::host
