#pragma once

#include <QByteArray>
#include <QString>

namespace tessaly::report_cards {

// A downloaded document as the parent screens hand it to the document preview. The file name
// is a bare, safe base name (no directory part), so saving it cannot leave the chosen folder.
struct ReportCardBinaryFile {
    QString fileName;
    QByteArray bytes;

    bool operator==(const ReportCardBinaryFile&) const = default;
};

} // namespace tessaly::report_cards
