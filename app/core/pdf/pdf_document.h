#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <memory>

namespace tessaly::widgets {

// The pages of a readable PDF. The renderer and its many libraries sit in a module of their own,
// loaded with the first document, so the program starts without them.
class PdfDocument {
public:
    virtual ~PdfDocument() = default;
    virtual int pageCount() const = 0;
    // In points; empty when the page can't be read.
    virtual QSizeF pageSize(int page) const = 0;
    // Null when the page can't be drawn.
    virtual QImage render(int page, double dpi) const = 0;
};

// Null when the bytes are no readable PDF (locked, no pages) or the module can't be loaded.
std::unique_ptr<PdfDocument> openPdf(const QByteArray& bytes);

} // namespace tessaly::widgets

// The module's one entry point; an owned document or null.
extern "C" using TessalyOpenPdf = tessaly::widgets::PdfDocument * (*)(const QByteArray* bytes);
