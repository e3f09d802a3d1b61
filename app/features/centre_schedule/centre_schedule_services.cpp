/*
 * Binds the schedule screen's outside needs to the desktop and saves schedule files. The factory
 * fills a table of functions that look up folders and open addresses or files when called, not
 * when the table is built. Saving tries the given folders in order and returns at the first
 * success; a failure in one folder only moves it to the next, and the last failure's text goes
 * into the final exception.
 */
#include "app/features/centre_schedule/centre_schedule_services.h"

#include "app/core/errors.h"
#include "plugins/share.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tessaly::centre_schedule {

namespace {

// A path and the file system's words: detail for the log.
class ScheduleFileError : public TessalyException {
public:
    explicit ScheduleFileError(QString detail)
        : TessalyException(std::move(detail), NotForUsers{}) {}
};

} // namespace

std::shared_ptr<const CentreScheduleScreenServices>
standardCentreScheduleScreenServices(std::function<bool(const QUrl&)> openUrl,
                                     std::shared_ptr<plugins::SharePlugin> share) {
    auto s = std::make_shared<CentreScheduleScreenServices>();
    // An empty function would throw when called, so the desktop's opener takes its place.
    s->openUrl = openUrl ? std::move(openUrl)
                         : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    s->share = std::move(share);
    s->downloadsFolder = [] {
        return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    };
    s->documentsFolder = [] {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    };
    s->temporaryFolder = [] {
        return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    };
    s->openFile = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    s->rosterSources = [] { return standardFridgeRosterSources(); };
    // The clock stays unset, which stands for the current time.
    return s;
}

bool canShare(const CentreScheduleScreenServices& services) {
    return services.share && services.share->isAvailable();
}

SavedScheduleFile saveScheduleFile(const QStringList& folders, const QString& fileName,
                                   const QByteArray& bytes) {
    const QString name = QFileInfo(fileName).fileName();
    // Refuses names with a folder part: "a/b.ics" reduces to "b.ics", which differs, so the file
    // cannot land outside the chosen folder.
    if (name.isEmpty() || name != fileName)
        throw ScheduleFileError(QStringLiteral("not a bare file name"));
    const QFileInfo parts(name);
    // Splits at the last dot, so the number goes before the suffix only: "week.2.ics" becomes
    // "week.2 (2).ics".
    const QString base = parts.completeBaseName();
    const QString suffix = parts.suffix().isEmpty() ? QString() : u'.' + parts.suffix();
    QString lastError = QStringLiteral("no folder available");
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        if (!QDir().mkpath(folder)) {
            lastError = QStringLiteral("could not create ") + folder;
            continue;
        }
        const QDir dir(folder);
        QString candidate = name;
        // Numbering starts at 2, as the unnumbered file counts as the first.
        for (int n = 2; QFileInfo::exists(dir.filePath(candidate)); ++n)
            candidate = base + QStringLiteral(" (%1)").arg(n) + suffix;
        const QString path = dir.filePath(candidate);
        QSaveFile out(path);
        // A short write counts as a failure; cancelling keeps the partial data from reaching the
        // final name.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            lastError = out.errorString();
            out.cancelWriting();
            continue;
        }
        // A file that appeared meanwhile under the name is not replaced.
        if (QFileInfo::exists(path)) {
            out.cancelWriting();
            lastError = QStringLiteral("the file appeared meanwhile");
            continue;
        }
        // Only the commit gives the file its final name, so the path is returned after it
        // succeeds.
        if (!out.commit()) {
            lastError = out.errorString();
            continue;
        }
        return {path, folder};
    }
    throw ScheduleFileError(QStringLiteral("Unable to save the schedule: ") + lastError);
}

} // namespace tessaly::centre_schedule
