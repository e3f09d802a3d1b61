/*
 * Puts report PDFs on the disk and hands them to the desktop. The three saving methods each build
 * a cleaned file name and a folder, create the folder, and pass the bytes to writeInPlace, which
 * either replaces the target or refuses to. Cached copies are found again by the report id that
 * starts their name, while term folder names carry digests of the id and the bytes, so a repeated
 * export finds its earlier file. The folders, the opener and the other outside services come in
 * through Dependencies. Failures are thrown as TessalyException with a text for the user.
 */
#include "app/features/report_cards/report_card_file_service.h"

#include "app/core/errors.h"
#include "app/core/json.h"
#include "plugins/share.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace tessaly::report_cards {

namespace {

// Needs a name that ends in ".pdf" in some letter case, which safeFileName ensures; it cuts four
// characters unchecked.
QString withoutPdf(const QString& name) {
    return name.left(name.size() - 4);
}

QString fileOf(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

ReportCardFileService::ReportCardFileService(Dependencies dependencies)
    : deps_(std::move(dependencies)) {
    // The share window, reveal and midWrite may be missing; each is tested where it is used.
    if (!deps_.downloadsFolder || !deps_.documentsFolder || !deps_.openWithDesktop)
        throw TessalyException(QStringLiteral("The report card files need their folders."));
}

QString ReportCardFileService::safeFileName(const QString& name) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // A control character left after the spaces are folded (a NUL above all) names no file the
    // system can open.
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    // The order matters: white space is folded before control characters are replaced, so a tab or
    // line break becomes a blank and not "-". For example "Term 1/2:", a tab and "Maths" give
    // "Term 1-2- Maths.pdf". An ending of ".PDF" is kept as it is.
    QString safe = name;
    safe.replace(unsafe, QStringLiteral("-"));
    safe = safe.replace(spaces, QStringLiteral(" ")).trimmed();
    safe.replace(control, QStringLiteral("-"));
    if (safe.isEmpty())
        safe = QStringLiteral("ReportCard.pdf");
    if (!safe.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        safe += QStringLiteral(".pdf");
    return safe;
}

// The result holds no separator and no dot, so it stays a single path component: "institution:42"
// becomes "institution_42".
QString ReportCardFileService::cacheId(const QString& text) {
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_-]"));
    QString out = text;
    return out.replace(other, QStringLiteral("_"));
}

QString ReportCardFileService::folderPart(const QString& text) {
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9 ._-]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Tabs and line breaks turn into "_" in the first step, so only runs of blanks are left to
    // fold. "..St. Mary's  School." becomes "St. Mary_s School". A text of dots alone comes out
    // empty, so ".." cannot reach a path and callers may need a fallback name.
    QString out = text;
    out.replace(other, QStringLiteral("_"));
    out = out.replace(spaces, QStringLiteral(" ")).trimmed();
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    while (out.endsWith(u'.'))
        out.chop(1);
    return out.left(60);
}

// Ten digits are 40 bits, enough to tell names apart but no proof of equal content;
// saveInTermFolder compares the bytes themselves.
QString ReportCardFileService::sha10(const QByteArray& bytes) {
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(10));
}

QString ReportCardFileService::documents() const {
    const QString folder = deps_.documentsFolder();
    // An empty path would make QDir mean the working directory, and files would land there.
    if (folder.isEmpty())
        throw TessalyException(QStringLiteral("The documents folder is not available."));
    return folder;
}

QString ReportCardFileService::cacheFolder(const QString& scope) const {
    return QDir(documents()).filePath(kCacheFolder + u'/' + cacheId(scope));
}

void ReportCardFileService::writeInPlace(const QString& path, const QByteArray& bytes,
                                         bool replace) const {
    // The split gives midWrite a point with the file half written. Five bytes go as 2 and 3, one
    // byte as 0 and 1, and an empty file as two writes of nothing.
    const qsizetype half = bytes.size() / 2;
    if (replace) {
        // QSaveFile replaces the target only in commit(); leaving this block by a throw discards
        // the temporary file and keeps the earlier copy.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            throw TessalyException(out.errorString());
        if (out.write(bytes.left(half)) != half)
            throw TessalyException(out.errorString());
        if (deps_.midWrite)
            deps_.midWrite(path); // a throw here cancels the temporary file
        if (out.write(bytes.mid(half)) != bytes.size() - half || !out.commit())
            throw TessalyException(out.errorString());
        return;
    }
    // A hidden temporary file beside the target, renamed only when the name is still free.
    const QString temporary = QFileInfo(path).absolutePath() + QStringLiteral("/.") + fileOf(path) +
                              u'.' + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                              QStringLiteral(".part");
    QFile out(temporary);
    // Opened outside the try block: if this fails there is no temporary file of ours to remove.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw TessalyException(out.errorString());
    try {
        if (out.write(bytes.left(half)) != half)
            throw TessalyException(out.errorString());
        if (deps_.midWrite)
            deps_.midWrite(path);
        // Buffered bytes may fail only when flushed, so the flush is checked before the file gets
        // its final name.
        if (out.write(bytes.mid(half)) != bytes.size() - half || !out.flush())
            throw TessalyException(out.errorString());
        out.close();
        // QFile::rename refuses an existing target, which is what keeps a file that appeared
        // meanwhile. The file is closed first because Windows does not rename an open one.
        if (!QFile::rename(temporary, path))
            throw TessalyException(QFileInfo::exists(path)
                                       ? QStringLiteral("a file of that name appeared")
                                       : QStringLiteral("the file could not be moved into place"));
    } catch (...) {
        out.close();
        QFile::remove(temporary);
        throw;
    }
}

QCoro::Task<SavedReportCardFile>
ReportCardFileService::cacheDownloadedFile(ReportCardBinaryFile file, QString reportCardId,
                                           QString scope) {
    const QString folder = cacheFolder(scope);
    if (!QDir().mkpath(folder))
        throw TessalyException(QStringLiteral("Could not create the report cache folder."));
    // The id and "_" in front form the prefix loadCachedFile looks for. The same report under
    // another file name is stored beside the older copy, and the newest one is then picked.
    const QString name = cacheId(reportCardId) + u'_' + safeFileName(file.fileName);
    const QString path = QDir(folder).filePath(name);
    writeInPlace(path, file.bytes, true);
    co_return SavedReportCardFile{path, name};
}

QCoro::Task<std::optional<SavedReportCardFile>>
ReportCardFileService::loadCachedFile(QString reportCardId, QString scope) {
    const QDir folder(cacheFolder(scope));
    if (!folder.exists())
        co_return std::nullopt;
    const QString prefix = cacheId(reportCardId) + u'_';
    std::optional<SavedReportCardFile> newest;
    QDateTime newestTime;
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().startsWith(prefix))
            continue;
        const QDateTime modified = entry.lastModified();
        // Strictly later wins, so of two files with equal times the first listed stays.
        if (!newest || modified > newestTime) {
            newest = SavedReportCardFile{entry.absoluteFilePath(), entry.fileName()};
            newestTime = modified;
        }
    }
    co_return newest;
}

QCoro::Task<std::optional<QByteArray>> ReportCardFileService::loadCachedBytes(QString reportCardId,
                                                                              QString scope) {
    auto find = loadCachedFile(std::move(reportCardId), std::move(scope));
    const std::optional<SavedReportCardFile> found = co_await std::move(find);
    if (!found)
        co_return std::nullopt;
    QFile in(found->path);
    // A file removed since the listing counts as not cached, while one that exists but cannot be
    // opened is an error. An empty file gives an empty array, not nullopt.
    if (!in.exists())
        co_return std::nullopt;
    if (!in.open(QIODevice::ReadOnly))
        throw TessalyException(in.errorString());
    co_return in.readAll();
}

QCoro::Task<SavedReportCardFile>
ReportCardFileService::saveDownloadedFile(ReportCardBinaryFile file) {
    const QString name = safeFileName(file.fileName);
    const QString base = withoutPdf(name);
    const QString extension = name.right(4);
    const QString documentsFolder = documents();
    QString downloadsFolder;
    try {
        downloadsFolder = deps_.downloadsFolder();
    } catch (...) {
        downloadsFolder.clear(); // no downloads folder: the documents folder alone
    }
    QString lastError = QStringLiteral("no folder available");
    for (const QString& folder : {downloadsFolder, documentsFolder}) {
        if (folder.isEmpty())
            continue;
        try {
            if (!QDir().mkpath(folder))
                throw TessalyException(QStringLiteral("could not create the folder"));
            // With "Report.pdf" taken, tries "Report (2).pdf", then "Report (3).pdf". The number
            // is filled in before the base is joined, in a text of its own, so a "%1" in the
            // report's name is left alone.
            QString candidate = name;
            for (int n = 2; QFileInfo::exists(QDir(folder).filePath(candidate)); ++n)
                candidate = base + QStringLiteral(" (%1)").arg(n) + extension;
            const QString path = QDir(folder).filePath(candidate);
            writeInPlace(path, file.bytes, false);
            co_return SavedReportCardFile{path, candidate};
        } catch (const TessalyException& e) {
            // Moves on to the next folder, also when the free name was taken before the rename.
            // Other exception types are not caught and end the save; if both folders fail, the
            // last one's error is reported.
            lastError = e.message();
        }
    }
    throw TessalyException(QStringLiteral("Unable to save report card PDF: ") + lastError);
}

QCoro::Task<SavedReportCardFile> ReportCardFileService::saveInTermFolder(TermReportExport report) {
    const auto check = [&report] {
        if (report.check)
            report.check();
    };
    check();
    if (report.tenantId.trimmed().isEmpty() || report.centreId.trimmed().isEmpty())
        throw TessalyException(kCentreUnconfirmed);
    static const QRegularExpression oneTerm(QStringLiteral("^[1-4]$"));
    // Term and year go into the folder names as given, so they are checked before any path is
    // built; 1900 and 2200 are both accepted.
    if (!oneTerm.match(report.term).hasMatch() || report.year < 1900 || report.year > 2200)
        throw TessalyException(kTermInvalid);
    if (report.bytes.size() < 4 || !report.bytes.startsWith("%PDF"))
        throw TessalyException(kNotPdf);
    const QString documentsFolder = documents();
    check();

    QString centre = folderPart(report.centreName.value_or(QStringLiteral("Centre")));
    if (centre.isEmpty())
        centre = QStringLiteral("Centre");
    // Centres that share a name get separate folders through this digest. Hashing a JSON array
    // keeps the two ids apart: "a" with "bc" differs from "ab" with "c".
    const Json owner = Json::array({json::toStd(report.tenantId), json::toStd(report.centreId)});
    centre += u'-' + sha10(json::dump(owner));
    const QString type = folderPart(report.reportType);
    const QString folder =
        QDir(documentsFolder)
            .filePath(kTermFolder + u'/' + centre + u'/' + QString::number(report.year) +
                      QStringLiteral("/Term ") + report.term + u'/' + type);
    if (!QDir().mkpath(folder))
        throw TessalyException(QStringLiteral("Could not create the term report folder."));
    check();

    QString student = folderPart(report.studentName);
    if (student.isEmpty())
        student = QStringLiteral("Student");
    // Changed bytes or a new revision give a new name, so earlier exports stay beside it.
    const QString name = student + QStringLiteral(" -- ") + type + QStringLiteral(" -- ") +
                         sha10(report.reportCardId.toUtf8()) + QStringLiteral("-r") +
                         QString::number(report.revision) + u'-' + sha10(report.bytes) +
                         QStringLiteral(".pdf");
    const QString path = QDir(folder).filePath(name);
    if (QFileInfo::exists(path)) {
        QFile existing(path);
        if (!existing.open(QIODevice::ReadOnly))
            throw TessalyException(existing.errorString());
        const QByteArray saved = existing.readAll();
        check();
        // The name already carries a digest of the bytes, so a difference here means the file on
        // disk is not what was exported. It is left untouched; an equal file is returned without
        // writing.
        if (saved != report.bytes)
            throw TessalyException(kSavedFileChanged);
        co_return SavedReportCardFile{path, name};
    }
    check();
    writeInPlace(path, report.bytes, false);
    // A throw here leaves the finished file in place; the same export run again finds it above and
    // returns it.
    check();
    co_return SavedReportCardFile{path, name};
}

QCoro::Task<void> ReportCardFileService::openFile(QString path) {
    if (!deps_.openWithDesktop(path))
        throw TessalyException(QStringLiteral("Could not open report card PDF: no application "
                                              "opened the file"));
    // Makes this a coroutine, so the throw above reaches the caller through the awaited task.
    co_return;
}

QCoro::Task<void> ReportCardFileService::revealFile(QString path) {
    if (!deps_.reveal)
        throw TessalyException(
            QStringLiteral("Could not reveal report card PDF: no file manager is available"));
    try {
        auto reveal = deps_.reveal(path);
        co_await std::move(reveal);
    } catch (const TessalyException& e) {
        throw TessalyException(QStringLiteral("Could not reveal report card PDF: ") + e.message());
    }
}

QCoro::Task<void> ReportCardFileService::openDirectory(QString path) {
    // Checked first so that a folder deleted since the save gets its own message instead of a
    // general opening error.
    if (!QFileInfo(path).isDir())
        throw TessalyException(kFolderGone);
    if (!deps_.openWithDesktop(path))
        throw TessalyException(QStringLiteral("Could not open the saved report folder."));
    co_return;
}

QCoro::Task<void> ReportCardFileService::shareFile(QString path, QString text) {
    if (!deps_.share)
        throw TessalyException(QStringLiteral("Sharing is not available."));
    // The task is done as soon as this call returns; it does not report whether the user shared
    // anything.
    deps_.share->shareFile(path, text);
    co_return;
}

} // namespace tessaly::report_cards
