/*
 * Opens PDFs through an entry point looked up on the first call; the static keeps even a null
 * result, so a failed lookup is not repeated.
 */
#include "app/core/pdf/pdf_document.h"

#include "app/core/side_module.h"

namespace tessaly::widgets {
namespace {

TessalyOpenPdf entry() {
    static const TessalyOpenPdf open = reinterpret_cast<TessalyOpenPdf>(sideModuleEntry(
        reinterpret_cast<const void*>(&openPdf), QStringLiteral("tessaly_pdf"), "tessalyOpenPdf"));
    return open;
}

} // namespace

std::unique_ptr<PdfDocument> openPdf(const QByteArray& bytes) {
    const TessalyOpenPdf open = entry();
    return std::unique_ptr<PdfDocument>(open ? open(&bytes) : nullptr);
}

} // namespace tessaly::widgets
