#include "app/features/report_cards/report_card_file_service.h"

#include "app/core/errors.h"
#include "plugins/share.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tessaly::report_cards {

ReportCardFileService::ReportCardFileService(Dependencies dependencies)
    : deps_(std::move(dependencies)) {
    if (!deps_.downloadsFolder || !deps_.documentsFolder || !deps_.openWithDesktop)
        throw TessalyException(QStringLiteral("The report card files need their folders."));
}

QString ReportCardFileService::safeFileName(const QString& name) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString safe = name;
    safe.replace(unsafe, QStringLiteral("-"));
    safe = safe.replace(spaces, QStringLiteral(" ")).trimmed();
    if (safe.isEmpty())
        safe = QStringLiteral("ReportCard.pdf");
    if (!safe.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        safe += QStringLiteral(".pdf");
    return safe;
}

QCoro::Task<SavedReportCardFile>
ReportCardFileService::saveDownloadedFile(ReportCardBinaryFile file) {
    const QString name = safeFileName(file.fileName);
    const QString base = name.left(name.size() - 4);
    const QString extension = name.right(4);
    QString lastError = QStringLiteral("no folder available");
    for (const QString& folder : {deps_.downloadsFolder(), deps_.documentsFolder()}) {
        if (folder.isEmpty())
            continue;
        if (!QDir().mkpath(folder)) {
            lastError = QStringLiteral("could not create the folder");
            continue;
        }
        QString candidate = name;
        for (int n = 2; QFileInfo::exists(QDir(folder).filePath(candidate)); ++n)
            candidate = base + QStringLiteral(" (%1)").arg(n) + extension;
        const QString path = QDir(folder).filePath(candidate);
        QFile out(path);
        // NewOnly: a file that appeared meanwhile is never overwritten.
        const bool opened = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        if (opened && out.write(file.bytes) == file.bytes.size() && out.flush()) {
            out.close();
            co_return SavedReportCardFile{path, candidate};
        }
        lastError = out.errorString();
        out.close();
        if (opened)
            QFile::remove(path); // only what this call began
    }
    throw TessalyException(QStringLiteral("Unable to save report card PDF: ") + lastError);
}

QCoro::Task<void> ReportCardFileService::openFile(QString path) {
    if (!deps_.openWithDesktop(path))
        throw TessalyException(QStringLiteral("Could not open report card PDF: no application "
                                              "opened the file"));
    co_return;
}

QCoro::Task<void> ReportCardFileService::shareFile(QString path, QString text) {
    if (!deps_.share)
        throw TessalyException(QStringLiteral("Sharing is not available."));
    deps_.share->shareFile(path, text);
    co_return;
}

} // namespace tessaly::report_cards
