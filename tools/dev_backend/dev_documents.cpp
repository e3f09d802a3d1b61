/*
 * Draws each invoice's PDF ahead of time and keeps it in memory, so a download is a lookup and no
 * drawing. addInvoices fills the store through invoicePdf; handle takes the two slugs back out of
 * the path, checks the learner against the family and only then looks for the invoice. A refusal
 * has the same shape as a file, with a JSON body in place of the PDF.
 */
#include "tools/dev_backend/dev_documents.h"

#include "tools/dev_backend/dev_text.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace tessaly::devbackend {

namespace {

// Compiled once, on first use, and shared by handles() and handle(), so both agree on what a
// download path is. Each slug is one path segment, since the groups cannot cross a slash.
const QRegularExpression& downloadPath() {
    static const QRegularExpression pattern(
        QStringLiteral("^/v1/app/students/([^/]+)/invoices/([^/]+)/download$"));
    return pattern;
}

// The content type is set here because nothing else in the File marks the body as JSON and not a
// PDF.
DevDocuments::File refused(int status, const char* message) {
    DevDocuments::File f;
    f.status = status;
    f.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    f.body = QByteArray::fromStdString(DevDocuments::Json{{"message", message}}.dump());
    return f;
}

// Only letters, digits, dots and dashes in a file name a header carries.
QString fileSafe(const QString& text) {
    // "INV 12/3" becomes "INV-12-3". Quotes and line breaks turn into dashes too, so the text
    // cannot end the quoted file name in the header.
    QString out;
    for (const QChar ch : text)
        out += ch.isLetterOrNumber() || ch == u'-' || ch == u'.' ? ch : QChar(u'-');
    return out;
}

} // namespace

bool DevDocuments::handles(const QString& method, const QString& path) {
    return method == QLatin1String("GET") && downloadPath().match(path).hasMatch();
}

void DevDocuments::addInvoices(const QString& learner, const QString& centreName,
                               const Json& invoices) {
    if (!invoices.is_array())
        return;
    for (const Json& invoice : invoices) {
        const QString slug = stringAt(invoice, "slug");
        // An invoice without a slug has no path it could be asked for by. The status is
        // lower-cased first, so "Pending" is held back as well.
        if (slug.isEmpty() || trimmedAt(invoice, "status").toLower() == u"pending")
            continue;
        const QString number = trimmedAt(invoice, "number");
        const QString name =
            QStringLiteral("Invoice-") + fileSafe(number.isEmpty() ? slug : number) + u".pdf";
        // The key has the form that handle() rebuilds from the path. insert replaces, so adding
        // the same invoice again keeps the newer PDF.
        invoices_.insert(learner + u'/' + slug, Stored{name, invoicePdf(centreName, invoice)});
    }
}

DevDocuments::File DevDocuments::handle(const QString& path,
                                        const QStringList& familyLearners) const {
    // The match is not tested: on a path handles() does not accept, both captures are empty. Call
    // this only after handles().
    const auto match = downloadPath().match(path);
    const QString learner = match.captured(1);
    // The family check comes before the lookup, so another family gets 403 whether or not the
    // invoice exists.
    if (!familyLearners.contains(learner))
        return refused(403, "This invoice belongs to another family.");
    const auto stored = invoices_.constFind(learner + u'/' + match.captured(2));
    if (stored == invoices_.constEnd())
        return refused(404, "Invoice not found.");
    File f;
    // fileName went through fileSafe when it was stored, so it needs no escaping between the
    // quotes.
    f.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/pdf")},
                 {QStringLiteral("Content-Disposition"),
                  QStringLiteral("attachment; filename=\"") + stored->fileName + u'"'}};
    f.body = stored->pdf;
    return f;
}

// Draws from the top down at one shared y, which line and row move on by the text height plus a
// gap, so the order of calls is the order on the page.
QByteArray DevDocuments::invoicePdf(const QString& centreName, const Json& invoice) {
    const QString number = trimmedAt(invoice, "number");
    const QString title =
        number.isEmpty() ? QStringLiteral("Invoice") : QStringLiteral("Invoice ") + number;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter, then the writer, before bytes is returned: the PDF is
        // complete only once painting has ended.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dots per inch one unit is one point. A4 is about 595 points wide, so the two
        // margins of 48 leave about 499 for the text.
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(48, 48, 48, 48), QPageLayout::Point);
        writer.setTitle(title);
        writer.setCreator(centreName);
        QPainter p(&writer);
        const int width = writer.width();
        int y = 0;
        const auto line = [&](const QString& text, int size, bool bold, int gap = 8,
                              Qt::Alignment align = Qt::AlignLeft) {
            QFont font = p.font();
            font.setPointSize(size);
            font.setBold(bold);
            p.setFont(font);
            const int h = p.fontMetrics().height();
            p.drawText(QRect(0, y, width, h), int(align | Qt::AlignVCenter), text);
            y += h + gap;
        };
        // The label gets the left two thirds and the value the right third, aligned to the right
        // edge so that amounts line up.
        const auto row = [&](const QString& label, const QString& value, bool bold = false) {
            QFont font = p.font();
            font.setPointSize(11);
            font.setBold(bold);
            p.setFont(font);
            const int h = p.fontMetrics().height();
            p.drawText(QRect(0, y, width * 2 / 3, h), Qt::AlignLeft | Qt::AlignVCenter, label);
            p.drawText(QRect(width * 2 / 3, y, width / 3, h), Qt::AlignRight | Qt::AlignVCenter,
                       value.isEmpty() ? QStringLiteral("—") : value);
            y += h + 6;
        };
        line(centreName, 13, true, 18);
        line(title, 22, true, 6);
        const QString date = trimmedAt(invoice, "invoice_date");
        if (!date.isEmpty())
            line(QStringLiteral("Invoice date: ") + date, 11, false, 24);
        p.drawLine(0, y, width, y);
        y += 12;
        if (const auto items = invoice.find("line_items");
            items != invoice.end() && items->is_array())
            for (const Json& item : *items)
                row(stringAt(item, "description"), stringAt(item, "amount"));
        y += 6;
        p.drawLine(0, y, width, y);
        y += 12;
        // Subtotal and tax are left out when empty, while the total and the outstanding amount are
        // drawn in any case, with a dash for a missing figure.
        if (!trimmedAt(invoice, "sub_total").isEmpty())
            row(QStringLiteral("Subtotal"), trimmedAt(invoice, "sub_total"));
        if (!trimmedAt(invoice, "tax_total").isEmpty())
            row(QStringLiteral("Tax"), trimmedAt(invoice, "tax_total"));
        row(QStringLiteral("Total"), trimmedAt(invoice, "total"), true);
        row(QStringLiteral("Amount outstanding"), trimmedAt(invoice, "balance"), true);
        y += 24;
        line(QStringLiteral("Thank you. Please use the invoice number as your payment reference."),
             10, false);
    }
    return bytes;
}

} // namespace tessaly::devbackend
