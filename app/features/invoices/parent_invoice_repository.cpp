/*
 * Talks to the invoice endpoints of the application API and turns their answers into ParentInvoice
 * values. Listing parses each entry and drops those the parent may not see; the download and the
 * viewed notice then build their paths from the two slugs the listing stored in the invoice. An
 * answer's shape is checked before use, an invoices array for the list and a PDF signature for the
 * download, and a mismatch throws InvoiceFormatError.
 */
#include "app/features/invoices/parent_invoice_repository.h"

#include "app/api/node_api_client.h"
#include "app/api/path_segment.h"

#include <QRegularExpression>
#include <stdexcept>

namespace tessaly::invoices {
namespace {

QString textForm(const Json& value) {
    if (auto text = json::asString(value))
        return *text;
    // Anything but a string becomes its JSON text, so the number 12 gives "12" and true gives
    // "true".
    return QString::fromUtf8(json::dump(value));
}

// The value as text; empty when absent or null.
QString textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    return textForm(*it);
}

// No control characters, path separators or leading dots (or blanks before them).
QString cleaned(QString text) {
    QString out;
    for (const QChar ch : text) {
        if (ch.category() == QChar::Other_Control || ch == u'/' || ch == u'\\' || ch == u':')
            continue;
        out += ch;
    }
    out = out.trimmed();
    // Dots and blanks go in one loop because removing one can expose the other. "../a:b.pdf" first
    // loses its slash and colon, then its dots, and ends as "ab.pdf".
    while (out.startsWith(u'.') || out.startsWith(u' '))
        out.remove(0, 1);
    return out.trimmed();
}

QString baseName(const QString& name) {
    // Without a separator both searches give -1 and the name stays whole; "a/b\c.pdf" gives
    // "c.pdf".
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return cut < 0 ? name : name.mid(cut + 1);
}

QString withPdfSuffix(const QString& name) {
    return name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
               ? name
               : name + QStringLiteral(".pdf");
}

// The tail is appended as it stands, so it must bring its own leading slash.
QString invoicePath(const ParentInvoice& invoice, const QString& tail) {
    return QStringLiteral("/students/") + api::pathSegment(invoice.studentSlug) +
           QStringLiteral("/invoices/") + api::pathSegment(invoice.slug) + tail;
}

} // namespace

ParentInvoiceItem ParentInvoiceItem::fromJson(const Json& object) {
    ParentInvoiceItem item;
    // An absent or null description keeps the default "Item", while an empty string replaces it.
    const auto description = object.find("description");
    if (description != object.end() && !description->is_null())
        item.description = textForm(*description);
    item.amount = textAt(object, "amount");
    return item;
}

ParentInvoice ParentInvoice::fromJson(const Json& object, const QString& studentSlug) {
    ParentInvoice inv;
    inv.studentSlug = studentSlug.trimmed();
    // The slug stays as sent, unlike the trimmed fields below, because the request paths are built
    // from it.
    inv.slug = textAt(object, "slug");
    inv.number = textAt(object, "number").trimmed();
    // Lower case here lets visibleToParent and hasNewNotice compare with plain lower-case words.
    inv.status = textAt(object, "status").trimmed().toLower();
    inv.total = textAt(object, "total").trimmed();
    inv.balance = textAt(object, "balance").trimmed();
    inv.invoiceDate = textAt(object, "invoice_date").trimmed();
    inv.subTotal = textAt(object, "sub_total").trimmed();
    inv.taxTotal = textAt(object, "tax_total").trimmed();
    // Entries that are not objects are skipped, so one odd line does not cost the whole invoice.
    if (const auto items = object.find("line_items"); items != object.end() && items->is_array())
        for (const Json& item : *items)
            if (item.is_object())
                inv.lineItems << ParentInvoiceItem::fromJson(item);
    if (const auto share = object.find("shareVersion"); share != object.end() && !share->is_null())
        inv.shareVersion = textForm(*share);
    const auto unread = object.find("isUnread");
    inv.isUnread = unread != object.end() && unread->is_boolean() && unread->get<bool>();
    return inv;
}

bool ParentInvoice::visibleToParent() const {
    // Every other status is visible, an empty or unknown one included.
    return status != u"pending";
}

bool ParentInvoice::hasNewNotice() const {
    static const QStringList shared{QStringLiteral("approved"), QStringLiteral("partial"),
                                    QStringLiteral("paid")};
    // A true result also promises a non-empty shareVersion, which markViewed relies on when it
    // dereferences it.
    return isUnread && shared.contains(status) && shareVersion && !shareVersion->isEmpty();
}

ParentInvoiceStudent ParentInvoiceStudent::of(const QString& slug, const QString& name) {
    return {slug, name.trimmed().isEmpty() ? QStringLiteral("Your child") : name};
}

QString invoiceFileName(const QString& contentDisposition, const QString& number,
                        const QString& slug) {
    // Takes the text after filename= or filename*=, past an optional UTF-8'' and opening quote, up
    // to the next quote or semicolon. From filename="June%20bill" it captures June%20bill, which
    // ends as "June bill.pdf".
    static const QRegularExpression pattern(QStringLiteral(R"(filename\*?=(?:UTF-8'')?"?([^";]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(contentDisposition);
    if (match.hasMatch()) {
        QString name = match.captured(1);
        name.replace(QStringLiteral("%20"), QStringLiteral(" "));
        // The base name is cut before cleaning, which removes the separators the cut looks for;
        // the other order would turn "a/b.pdf" into "ab.pdf".
        name = cleaned(baseName(name));
        if (!name.isEmpty())
            return withPdfSuffix(name);
    }
    // The slug stands in only for an empty number. "INV/7" gives "Invoice-INV7.pdf", and an id
    // with nothing left after cleaning gives "Invoice.pdf".
    const QString id = cleaned(number.isEmpty() ? slug : number);
    return id.isEmpty() ? QStringLiteral("Invoice.pdf")
                        : QStringLiteral("Invoice-") + id + QStringLiteral(".pdf");
}

ParentInvoiceRepository::ParentInvoiceRepository(std::shared_ptr<api::NodeApiClient> client)
    : client_(std::move(client)) {
    if (!client_)
        throw std::invalid_argument("ParentInvoiceRepository needs its application API client");
}

QCoro::Task<QList<ParentInvoice>> ParentInvoiceRepository::listForStudent(QString studentSlug) {
    const QString slug = studentSlug.trimmed();
    http::HttpRequest request = client_->client().newRequest(
        QStringLiteral("GET"),
        QStringLiteral("/students/") + api::pathSegment(slug) + QStringLiteral("/invoices"));
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    request.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    auto fetch = client_->client().fetch(std::move(request));
    const http::HttpResponse response = co_await std::move(fetch);

    const Json& answer = response.data;
    if (!answer.is_object() || !answer.contains("invoices") || !answer["invoices"].is_array())
        throw InvoiceFormatError(kInvalidResponse);
    // A student_slug in the answer wins over the requested one, so later requests for these
    // invoices use the server's form.
    QString owner = slug;
    if (const auto given = answer.find("student_slug"); given != answer.end() && !given->is_null())
        owner = textForm(*given);
    QList<ParentInvoice> out;
    for (const Json& entry : answer["invoices"]) {
        if (!entry.is_object())
            continue;
        ParentInvoice invoice = ParentInvoice::fromJson(entry, owner);
        if (invoice.visibleToParent())
            out << invoice;
    }
    co_return out;
}

QCoro::Task<report_cards::ReportCardBinaryFile>
ParentInvoiceRepository::downloadPdf(ParentInvoice invoice) {
    http::HttpRequest request = client_->client().newRequest(
        QStringLiteral("GET"), invoicePath(invoice, QStringLiteral("/download")));
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/pdf"));
    request.responseType = http::ResponseType::Bytes;
    auto fetch = client_->client().fetch(std::move(request));
    const http::HttpResponse response = co_await std::move(fetch);

    const QByteArray& bytes = response.raw;
    // The body is judged by its first four bytes, so an error page sent in place of the file is
    // not handed on as a PDF.
    if (bytes.size() < 4 || !bytes.startsWith("%PDF"))
        throw InvoiceFormatError(kPdfUnavailable);
    report_cards::ReportCardBinaryFile file;
    file.fileName = invoiceFileName(
        response.headers.value(QStringLiteral("Content-Disposition")).value_or(QString()),
        invoice.number, invoice.slug);
    file.bytes = bytes;
    co_return file;
}

QCoro::Task<void> ParentInvoiceRepository::markViewed(ParentInvoice invoice) {
    if (!invoice.hasNewNotice())
        co_return;
    Json body = Json::object();
    // The version sent is the one this invoice was listed with, not whichever is newest on the
    // server.
    body["shareVersion"] = json::toStd(*invoice.shareVersion);
    auto post = client_->postJson(invoicePath(invoice, QStringLiteral("/viewed")), std::move(body));
    co_await std::move(post);
}

} // namespace tessaly::invoices
