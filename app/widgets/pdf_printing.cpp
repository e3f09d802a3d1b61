#include "app/widgets/pdf_printing.h"

#include "app/core/pdf/pdf_document.h"
#include "app/features/documents/pdf_pages.h"

#include <QCoro/QCoroSignal>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <memory>

namespace tessaly::widgets {
namespace {

// Keeps the printer as long as the dialog that points at it.
class PrinterHolder : public QObject {
public:
    QPrinter printer{QPrinter::HighResolution};
};

} // namespace

bool printsToPdfFile(const QPrinter& printer) {
    return !printer.outputFileName().isEmpty() &&
           (printer.outputFormat() == QPrinter::PdfFormat ||
            printer.outputFileName().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive));
}

bool printPdfPages(QPrinter& printer, const QByteArray& pdf) {
    const auto document = openPdf(pdf);
    if (!document || document->pageCount() < 1)
        return false;
    if (printsToPdfFile(printer)) {
        // A file gets the document itself, its text still text, not pictures of its pages.
        try {
            documents::savePdfFile(printer.outputFileName(), pdf);
            return true;
        } catch (const documents::DocumentError&) {
            return false;
        }
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int i = 0; i < document->pageCount(); ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        const QSizeF points = document->pageSize(i);
        if (points.isEmpty())
            return false;
        const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
        // Pages are drawn at no more than 300 dots an inch: a 1200 dpi page image alone would
        // need over half a gigabyte.
        const double scale =
            std::min(area.width() / points.width(), area.height() / points.height());
        const double sharpest = 300.0 / std::max(1, printer.resolution());
        const QImage image = document->render(i, 72.0 * scale * std::min(1.0, sharpest));
        if (image.isNull())
            return false;
        painter.drawImage(QRectF(0, 0, points.width() * scale, points.height() * scale), image);
    }
    return painter.end();
}

QCoro::Task<PdfPrintAnswer> printPdfWithDialog(QByteArray pdf, QString jobName,
                                               QPointer<QWidget> over,
                                               std::function<bool()> stillCurrent) {
    auto* holder = new PrinterHolder;
    holder->printer.setDocName(jobName);
    QPointer<QPrintDialog> dialog = new QPrintDialog(&holder->printer, over);
    holder->setParent(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(jobName);
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) // the printer went with the dialog
        co_return PdfPrintAnswer::Cancelled;
    // The printer leaves the dialog before the dialog goes.
    holder->setParent(nullptr);
    const std::unique_ptr<PrinterHolder> kept(holder);
    dialog->deleteLater();
    if (answer != QDialog::Accepted)
        co_return PdfPrintAnswer::Cancelled;
    if (stillCurrent && !stillCurrent())
        co_return PdfPrintAnswer::Stale;
    co_return printPdfPages(kept->printer, pdf) ? PdfPrintAnswer::Printed : PdfPrintAnswer::Failed;
}

} // namespace tessaly::widgets
