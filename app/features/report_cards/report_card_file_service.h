#pragma once

#include "app/features/report_cards/report_card_binary_file.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::plugins {
class SharePlugin;
}

namespace tessaly::report_cards {

struct SavedReportCardFile {
    QString path;
    QString fileName;

    bool operator==(const SavedReportCardFile&) const = default;
};

// One report for the term folder tree.
struct TermReportExport {
    QByteArray bytes;
    QString centreId;
    std::optional<QString> centreName;
    // Throws when the caller's operation is no longer current; called before any work and after
    // every step that waits on the disk. May be empty.
    std::function<void()> check;
    QString reportCardId;
    QString reportType;
    qint64 revision = 0;
    QString studentName;
    QString tenantId;
    QString term;
    qint64 year = 0;
};

// Every report PDF the application puts on the disk: the per-scope cache of downloaded reports,
// copies for the user in Downloads or Documents, the term folder tree, and the hand-off of a
// file to the desktop. Each file is written to a temporary file beside it and renamed into
// place, so a cut-short write never leaves a partial PDF under the final name.
class ReportCardFileService {
public:
    struct Dependencies {
        // The user's downloads and documents folders (empty when unknown).
        std::function<QString()> downloadsFolder;
        std::function<QString()> documentsFolder;
        // False when the desktop could not open the file or folder.
        std::function<bool(const QString& path)> openWithDesktop;
        // The share window; null where the host has none.
        std::shared_ptr<plugins::SharePlugin> share;
        // Shows a file selected in the file manager; throws when nothing could be started.
        std::function<QCoro::Task<void>(QString path)> reveal;
        // Tests only: runs when half of a file's bytes are written and may throw.
        std::function<void(const QString& finalPath)> midWrite;
    };

    static inline const QString kCacheFolder = QStringLiteral("REPORT_CARD_CACHE");
    static inline const QString kTermFolder = QStringLiteral("Tessaly Reports");
    static inline const QString kCentreUnconfirmed =
        QStringLiteral("The report Centre must be confirmed before saving.");
    static inline const QString kTermInvalid =
        QStringLiteral("Choose Term 1–4 and a valid year before saving reports.");
    static inline const QString kNotPdf =
        QStringLiteral("The downloaded report is not a PDF. Retry the download.");
    static inline const QString kSavedFileChanged =
        QStringLiteral("The saved file changed. Choose another export location.");
    static inline const QString kFolderGone =
        QStringLiteral("The saved report folder is no longer available.");

    // The folders and the opener are required.
    explicit ReportCardFileService(Dependencies dependencies);
    virtual ~ReportCardFileService() = default;

    // The document's name with the characters no file system takes replaced by "-", runs of
    // white space collapsed and ".pdf" ensured; "ReportCard.pdf" when nothing is left.
    static QString safeFileName(const QString& name);
    // Every character outside A-Z, a-z, 0-9, "_" and "-" becomes "_".
    static QString cacheId(const QString& text);
    // The term tree's rule: safe characters, one blank per run, no outer dots, at most 60.
    static QString folderPart(const QString& text);
    // The first 10 hexadecimal digits of the SHA-256 digest.
    static QString sha10(const QByteArray& bytes);

    // Replaces an earlier copy of the same report and name in the scope's cache folder.
    virtual QCoro::Task<SavedReportCardFile>
    cacheDownloadedFile(ReportCardBinaryFile file, QString reportCardId, QString scope);
    // The newest cached copy of the report in the scope; none without one.
    virtual QCoro::Task<std::optional<SavedReportCardFile>> loadCachedFile(QString reportCardId,
                                                                           QString scope);
    virtual QCoro::Task<std::optional<QByteArray>> loadCachedBytes(QString reportCardId,
                                                                   QString scope);
    // Into the downloads folder, else the documents folder, under the next free numbered name.
    virtual QCoro::Task<SavedReportCardFile> saveDownloadedFile(ReportCardBinaryFile file);
    // The same report, revision and bytes always land on the same path, written once.
    virtual QCoro::Task<SavedReportCardFile> saveInTermFolder(TermReportExport report);
    virtual QCoro::Task<void> openFile(QString path);
    virtual QCoro::Task<void> revealFile(QString path);
    // The folder's address goes to the desktop; no shell reads it.
    virtual QCoro::Task<void> openDirectory(QString path);
    virtual QCoro::Task<void> shareFile(QString path, QString text);

private:
    QString documents() const;
    QString cacheFolder(const QString& scope) const;
    // Writes through a temporary file renamed into place; replace false never overwrites a file
    // that appeared meanwhile. Throws with the file system's text.
    void writeInPlace(const QString& path, const QByteArray& bytes, bool replace) const;

    Dependencies deps_;
};

} // namespace tessaly::report_cards
