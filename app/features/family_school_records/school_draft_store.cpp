/*
 * Keeps a pending school command on the device in two halves: its JSON text in the preferences and
 * the report's bytes in a folder named after the draft key. write() puts the file down before the
 * command, and clear() takes the command away before the folder. read() and bytes() fetch the
 * halves separately, so a caller that needs both asks twice.
 */
#include "app/features/family_school_records/school_draft_store.h"

#include "app/api/session_links.h"
#include "app/core/preferences.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tessaly::family {
namespace {

const QString kSchoolUploadFolder = QStringLiteral("school-upload-v1");
const QString kSchoolAttachment = QStringLiteral("attachment.bin");
const QString kSchoolPartial = QStringLiteral("attachment.part");

constexpr QFileDevice::Permissions kSchoolOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kSchoolOwnerFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// One folder level, made for the owner alone, or narrowed to the owner when it exists.
void ownerOnlyFolder(const QString& path) {
    QDir dir(path);
    if (!dir.exists() && !QDir().mkdir(path, kSchoolOwnerFolder))
        throw SchoolDraftError(QStringLiteral("Draft could not be saved"));
    QFile::setPermissions(path, kSchoolOwnerFolder);
}

// flush() just hands Qt's buffer to the system; the second step waits until the system has put the
// bytes on the disk. Without it the rename in writeSchoolAttachment could outlive a power cut that
// the content did not.
bool flushFileToDisk(QFile& file) {
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Works on a second name, so an attachment already stored under this key stays whole until the
// rename replaces it.
void writeSchoolAttachment(const QString& folder, const QByteArray& bytes) {
    const QString part = folder + QLatin1Char('/') + kSchoolPartial;
    const QString target = folder + QLatin1Char('/') + kSchoolAttachment;
    // A part file left by an interrupted write goes first: open() applies the owner permissions
    // when it creates a file, not to one that exists.
    QFile::remove(part);
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kSchoolOwnerFile) ||
        file.write(bytes) != bytes.size() || !flushFileToDisk(file)) {
        file.close();
        QFile::remove(part);
        throw SchoolDraftError(QStringLiteral("Draft could not be saved"));
    }
    // Closed before the rename, since Windows can refuse to rename a file that is still open.
    file.close();
    std::error_code failed;
    // std::filesystem::rename replaces an existing target, where QFile::rename would refuse to.
    std::filesystem::rename(std::filesystem::path(part.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), failed);
    if (failed) {
        QFile::remove(part);
        throw SchoolDraftError(QStringLiteral("Draft could not be saved"));
    }
}

} // namespace

SchoolDraftStore::SchoolDraftStore(Preferences* preferences, QString supportFolder)
    : preferences_(preferences),
      supportFolder_(supportFolder.isEmpty()
                         ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                         : std::move(supportFolder)) {
    if (!preferences_)
        throw api::MissingLinksError(QStringLiteral("The school drafts need the preferences"));
}

Preferences& SchoolDraftStore::preferences() const {
    // The constructor threw on a null pointer, so there is no check here.
    return *preferences_;
}

QString SchoolDraftStore::preferenceKey(const QString& key) {
    return QStringLiteral("school_draft_v1_") + key;
}

QString SchoolDraftStore::directory(const QString& key) const {
    return supportFolder_ + QLatin1Char('/') + kSchoolUploadFolder + QLatin1Char('/') + key;
}

std::optional<SchoolCommand> SchoolDraftStore::read(const QString& key) const {
    const auto text = preferences().getString(preferenceKey(key));
    if (!text)
        return std::nullopt;
    return SchoolCommand::fromText(text->toUtf8());
}

QCoro::Task<void> SchoolDraftStore::write(QString key, SchoolCommand command,
                                          std::optional<SchoolFile> file) {
    // validate() throws before anything is written, so a bad file leaves the stored draft as it
    // was. Without a file the folder is not touched.
    if (file) {
        file->validate();
        // mkpath makes the missing parents; ownerOnlyFolder makes a single level, hence the outer
        // folder before the one of the key.
        if (!QDir().mkpath(supportFolder_))
            throw SchoolDraftError(QStringLiteral("Draft could not be saved"));
        ownerOnlyFolder(supportFolder_ + QLatin1Char('/') + kSchoolUploadFolder);
        const QString folder = directory(key);
        ownerOnlyFolder(folder);
        writeSchoolAttachment(folder, file->bytes());
    }
    auto storing = preferences().setString(preferenceKey(key), QString::fromUtf8(command.text()));
    if (!co_await std::move(storing)) {
        // No command points at the report now: it does not stay behind on the device.
        if (file)
            QDir(directory(key)).removeRecursively();
        throw SchoolDraftError(QStringLiteral("Draft could not be saved"));
    }
}

QByteArray SchoolDraftStore::bytes(const QString& key) const {
    QFile file(directory(key) + QLatin1Char('/') + kSchoolAttachment);
    // No file gives an empty array, but a file that exists and cannot be opened throws, so the
    // caller can tell the two apart.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw SchoolDraftError(QStringLiteral("Draft file could not be read"));
    return file.readAll();
}

QCoro::Task<void> SchoolDraftStore::clear(QString key) {
    // If this fails, the folder is left alone and the command still has its file. A folder that
    // does not exist counts as cleared.
    auto removing = preferences().remove(preferenceKey(key));
    if (!co_await std::move(removing))
        throw SchoolDraftError(QStringLiteral("Draft could not be cleared"));
    QDir folder(directory(key));
    if (folder.exists() && !folder.removeRecursively())
        throw SchoolDraftError(QStringLiteral("Draft could not be cleared"));
}

} // namespace tessaly::family
