// The renderer module: only this file sees the PDF library.
#include "app/core/pdf/pdf_document.h"

#include <QtGlobal>
#include <poppler-qt6.h>

namespace {

// Serves PDF pages through Poppler behind the abstract PdfDocument. tessalyOpenPdf builds one only
// around a document that loaded, is unlocked and has pages, so the methods use document_ without a
// null check, while a page that comes back null gives an empty result.
class PopplerDocument final : public tessaly::widgets::PdfDocument {
public:
    explicit PopplerDocument(std::unique_ptr<Poppler::Document> document)
        : document_(std::move(document)) {}
    int pageCount() const override { return document_->numPages(); }
    QSizeF pageSize(int page) const override {
        const auto p = document_->page(page);
        return p ? p->pageSizeF() : QSizeF();
    }
    QImage render(int page, double dpi) const override {
        const auto p = document_->page(page);
        return p ? p->renderToImage(dpi, dpi) : QImage();
    }

private:
    std::unique_ptr<Poppler::Document> document_;
};

} // namespace

// `bytes` must not be null. The raw pointer returned carries ownership, which openPdf takes at
// once into a unique_ptr.
extern "C" Q_DECL_EXPORT tessaly::widgets::PdfDocument* tessalyOpenPdf(const QByteArray* bytes) {
    auto document = Poppler::Document::loadFromData(*bytes);
    if (!document || document->isLocked() || document->numPages() <= 0)
        return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return new PopplerDocument(std::move(document));
}
