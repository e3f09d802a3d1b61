/*
 * Runs one document from framed input to JSON output and maps each outcome to an exit code. The
 * input is a four-byte length followed by that many bytes, and the single argument gives the MIME
 * type. Framing and type are checked before the engine is made; then each PDF page, or the one
 * image, adds its rows to a shared list. Output is assigned only after the last page, so a failure
 * on any page leaves it empty.
 */
#include "scanner/scanner_run.h"

#include "scanner/image_source.h"
#include "scanner/limits.h"
#include "scanner/page_size.h"
#include "scanner/pdf_document.h"
#include "scanner/recognize.h"
#include "scanner/text_rows.h"

#include <cstring>

namespace tessaly::scanner {
namespace {

// Loops because one read may deliver less than asked for. A result below size means the input
// ended early.
std::size_t readFully(InputStream& input, std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t got = input.read(buffer + done, size - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

enum class DocumentKind { Pdf, Image, Refused };

// Only a PDF has its leading bytes checked here, and the marker must start at byte 0. An image
// goes to its decoder on the strength of its MIME type.
DocumentKind kindOf(const std::string& mimeType, const std::vector<std::uint8_t>& document) {
    if (mimeType == "application/pdf") {
        return document.size() >= 5 && std::memcmp(document.data(), "%PDF-", 5) == 0
                   ? DocumentKind::Pdf
                   : DocumentKind::Refused;
    }
    if (mimeType == "image/png" || mimeType == "image/jpeg") {
        return DocumentKind::Image;
    }
    return DocumentKind::Refused;
}

} // namespace

int runScanner(const std::vector<std::string>& arguments, InputStream& input, std::string& output,
               const EngineFactory& makeEngine) {
    output.clear();
    if (arguments.size() != 1) {
        return kExitRefused;
    }
    std::uint8_t header[4];
    if (readFully(input, header, sizeof header) != sizeof header) {
        return kExitRefused;
    }
    // Little-endian: bytes 10 27 00 00 in hex make 0x2710, or 10000. Widening before the shift
    // keeps a high last byte out of the sign bit of int.
    const std::uint32_t length = std::uint32_t{header[0]} | std::uint32_t{header[1]} << 8 |
                                 std::uint32_t{header[2]} << 16 | std::uint32_t{header[3]} << 24;
    if (length == 0 || length > kMaxDocumentBytes) {
        return kExitRefused;
    }
    try {
        // Allocated inside the try, so running out of memory ends as kExitFailed. The PDF reads
        // from this buffer, which is declared first and therefore outlives it.
        std::vector<std::uint8_t> document(length);
        if (readFully(input, document.data(), length) != length) {
            return kExitRefused;
        }
        const DocumentKind kind = kindOf(arguments.front(), document);
        if (kind == DocumentKind::Refused) {
            return kExitRefused;
        }
        const std::unique_ptr<OcrEngine> engine = makeEngine();
        if (!engine) {
            return kExitEngineSetup;
        }
        std::vector<ReportTextRow> rows;
        if (kind == DocumentKind::Pdf) {
            const PdfDocument pdf(document.data(), document.size());
            const int pageCount = pdf.pageCount();
            if (pageCount <= 0 || pageCount > kMaxPdfPages) {
                return kExitPageCount;
            }
            for (int index = 0; index < pdf.pageCount(); ++index) {
                const std::unique_ptr<PdfPage> page = pdf.page(index);
                if (!pageSizeUsable(page->width(), page->height())) {
                    return kExitPageCount;
                }
                const std::unique_ptr<ImageSource> rendered =
                    page->render(pdfRenderSize(page->width(), page->height()));
                recognizeImage(*engine, *rendered, index + 1, rows);
            }
        } else {
            const std::unique_ptr<ImageSource> image =
                openEncodedImage(document.data(), document.size());
            recognizeImage(*engine, *image, 1, rows);
        }
        output = writeRowsDocument(rows);
        return kExitSuccess;
    } catch (...) {
        output.clear();
        return kExitFailed;
    }
}

} // namespace tessaly::scanner
