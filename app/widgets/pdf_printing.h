#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QPrinter;

namespace tessaly::widgets {

// Whether the printer writes a PDF file (the dialog's "print to file").
bool printsToPdfFile(const QPrinter& printer);
// Every page of a PDF's bytes drawn on the printer, each fitted whole on the chosen paper; to a
// PDF file, the bytes themselves. False when the bytes are no readable PDF with pages or the
// printer (or the file) fails.
bool printPdfPages(QPrinter& printer, const QByteArray& pdf);

enum class PdfPrintAnswer {
    Printed,
    Cancelled, // the dialog was closed without printing: nothing printed, no failure
    Stale,     // stillCurrent() said no once the pages were asked for: nothing printed
    Failed,    // the document or the printer failed
};

// The platform's print dialog over `over` (a printer or a PDF file), opened without blocking;
// once accepted, stillCurrent() (when given) says whether the caller may still print.
QCoro::Task<PdfPrintAnswer> printPdfWithDialog(QByteArray pdf, QString jobName,
                                               QPointer<QWidget> over,
                                               std::function<bool()> stillCurrent = {});

} // namespace tessaly::widgets
