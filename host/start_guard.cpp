#include "host/start_guard.h"

namespace tessaly::host {
namespace {

qsizetype lastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

QString withSeparatorIfBare(QString root, QChar sep) {
    // "" (a folder at the file-system root) or a bare drive "C:" must keep their separator.
    if (root.isEmpty() || (root.size() == 2 && root.at(1) == u':'))
        root += sep;
    return root;
}

} // namespace

std::optional<QString> installRootFor(const QString& executableDirectory, StartGuardOs& os) {
    const qsizetype dirSep = lastSeparator(executableDirectory);
    if (dirSep < 0)
        return std::nullopt;
    const QString parent = executableDirectory.left(dirSep);
    const qsizetype parentSep = lastSeparator(parent);
    if (parentSep < 0)
        return std::nullopt;
    if (parent.mid(parentSep + 1) != QLatin1String("releases"))
        return std::nullopt;
    const QChar sep = executableDirectory.at(dirSep);
    const QString config = executableDirectory + sep + QStringLiteral("release-tools") + sep +
                           QStringLiteral("config.json");
    if (!os.fileExists(config))
        return std::nullopt;
    return withSeparatorIfBare(parent.left(parentSep), sep);
}

std::unique_ptr<RunningLock> acquireStartGuard(StartGuardOs& os) {
    if (os.probeUpdating() != UpdatingProbe::Absent) {
        os.showUpdatingMessage(kUpdatingMessage, kMessageCaption);
        return nullptr;
    }
    RunningLockResult running = os.createRunningLock();
    if (running.alreadyHeld) {
        os.bringExistingInstanceForward();
        return nullptr;
    }
    if (!running.lock)
        return nullptr;
    // An update that began between the two probes also stops this start, silently.
    if (os.probeUpdating() != UpdatingProbe::Absent)
        return nullptr;
    if (const auto root = installRootFor(os.executableDirectory(), os)) {
        if (!os.setWorkingDirectory(*root))
            return nullptr;
    }
    return std::move(running.lock);
}

} // namespace tessaly::host
