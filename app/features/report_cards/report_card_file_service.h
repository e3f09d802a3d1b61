#pragma once

#include "app/features/report_cards/report_card_binary_file.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace tessaly::plugins {
class SharePlugin;
}

namespace tessaly::report_cards {

struct SavedReportCardFile {
    QString path;
    QString fileName;
};

// Saves downloaded documents, opens them with the desktop's application and shares them.
class ReportCardFileService {
public:
    struct Dependencies {
        // The user's downloads and documents folders (empty when unknown).
        std::function<QString()> downloadsFolder;
        std::function<QString()> documentsFolder;
        // False when the desktop could not open the file.
        std::function<bool(const QString& path)> openWithDesktop;
        // The share window; null where the host has none.
        std::shared_ptr<plugins::SharePlugin> share;
    };

    // The folders and the opener are required.
    explicit ReportCardFileService(Dependencies dependencies);
    virtual ~ReportCardFileService() = default;

    // The document's name with the characters no file system takes replaced by "-", runs of
    // white space collapsed and ".pdf" ensured; "ReportCard.pdf" when nothing is left.
    static QString safeFileName(const QString& name);

    // Into the downloads folder, else the documents folder, under the next free numbered name.
    virtual QCoro::Task<SavedReportCardFile> saveDownloadedFile(ReportCardBinaryFile file);
    virtual QCoro::Task<void> openFile(QString path);
    virtual QCoro::Task<void> shareFile(QString path, QString text);

private:
    Dependencies deps_;
};

} // namespace tessaly::report_cards
