#pragma once

#include "tests/support/test_paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tessaly::test {

// A document written out and read back with the poppler and qpdf tools, as a reader would.
class PdfOnDisk {
public:
    explicit PdfOnDisk(const QByteArray& bytes, const QString& name = QStringLiteral("doc.pdf"))
        : path_(dir_.filePath(name)) {
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        // TESSALY_KEEP_PDFS=folder keeps a copy of every document to look at.
        const QString keep = qEnvironmentVariable("TESSALY_KEEP_PDFS");
        if (!keep.isEmpty()) {
            static int kept = 0;
            QDir().mkpath(keep);
            QFile copy(QDir(keep).filePath(QString::number(++kept) + QLatin1Char('-') + name));
            if (copy.open(QIODevice::WriteOnly))
                copy.write(bytes);
        }
    }

    const QString& path() const { return path_; }

    static QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
        QProcess process;
        process.start(program, args);
        process.waitForFinished(30000);
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardOutput()) +
               QString::fromUtf8(process.readAllStandardError());
    }

    QString info() const { return run(QStringLiteral("pdfinfo"), {path_}); }
    QString fonts() const { return run(QStringLiteral("pdffonts"), {path_}); }
    // The layout text of pages first to last (all when 0).
    QString text(int first = 0, int last = 0) const {
        QStringList args{QStringLiteral("-layout")};
        if (first > 0)
            args << QStringLiteral("-f") << QString::number(first);
        if (last > 0)
            args << QStringLiteral("-l") << QString::number(last);
        args << path_ << QStringLiteral("-");
        return run(QStringLiteral("pdftotext"), args);
    }
    // The text with every run of blanks made one, so table columns read as a line.
    QString flatText(int first = 0, int last = 0) const {
        static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
        return text(first, last).replace(blanks, QStringLiteral(" "));
    }
    struct Word {
        QString text;
        double top = 0;
        double bottom = 0;
    };
    // The words of one page with their top and bottom in points from the page's top.
    QList<Word> words(int page) const {
        const QString html =
            run(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                 QStringLiteral("-l"), QString::number(page), path_, QStringLiteral("-")});
        static const QRegularExpression re(
            QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" "
                           "yMax=\"([0-9.]+)\">([^<]*)</word>"));
        QList<Word> out;
        auto it = re.globalMatch(html);
        while (it.hasNext()) {
            const auto m = it.next();
            out.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
        }
        return out;
    }
    int pages() const {
        static const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
        return re.match(info()).captured(1).toInt();
    }
    QString pageSize() const {
        static const QRegularExpression re(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+) pts"));
        return re.match(info()).captured(1);
    }
    // qpdf's verdict: exit code 0 and no warnings.
    bool checksClean(QString* report = nullptr) const {
        int code = -1;
        const QString out = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path_}, &code);
        if (report)
            *report = out;
        return code == 0 && !out.contains(QStringLiteral("WARNING"), Qt::CaseInsensitive);
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

inline QString bundleFolder() {
    return QDir(binDir()).filePath(QStringLiteral("data"));
}

} // namespace tessaly::test
