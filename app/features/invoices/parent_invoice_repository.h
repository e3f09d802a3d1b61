#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/features/report_cards/report_card_binary_file.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::api {
class NodeApiClient;
}

namespace tessaly::invoices {

struct ParentInvoiceItem {
    QString description = QStringLiteral("Item");
    QString amount;

    static ParentInvoiceItem fromJson(const Json& object);
    bool operator==(const ParentInvoiceItem&) const = default;
};

// An invoice as the server sent it: amounts and dates stay the server's text.
struct ParentInvoice {
    QString studentSlug;
    QString slug;
    QString number;
    QString status; // lower case
    QString total;
    QString balance;
    QString invoiceDate;
    QString subTotal;
    QString taxTotal;
    QList<ParentInvoiceItem> lineItems;
    std::optional<QString> shareVersion;
    bool isUnread = false; // only the boolean true counts

    static ParentInvoice fromJson(const Json& object, const QString& studentSlug);
    bool visibleToParent() const;
    bool hasNewNotice() const;
};

// A learner shown on the invoices screen.
struct ParentInvoiceStudent {
    QString slug;
    QString name;

    // "Your child" when the record has no name.
    static ParentInvoiceStudent of(const QString& slug, const QString& name);
};

// The answer was not what the invoice requests expect; the text is fit for people.
class InvoiceFormatError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// The file name of a download: the Content-Disposition name ("%20" as a space) reduced to a
// safe base name ending ".pdf", else "Invoice-<number>.pdf" (the slug without a number).
QString invoiceFileName(const QString& contentDisposition, const QString& number,
                        const QString& slug);

// A learner's invoices on the gateway's application API: list, PDF download, viewed notice.
// Failures of the client reach the caller unchanged; nothing is retried or queued.
class ParentInvoiceRepository {
public:
    static inline const QString kInvalidResponse = QStringLiteral("Invalid invoice response");
    static inline const QString kPdfUnavailable =
        QStringLiteral("The invoice PDF could not be loaded");

    // Refuses a null client (std::invalid_argument).
    explicit ParentInvoiceRepository(std::shared_ptr<api::NodeApiClient> client);

    // The invoices visible to the parent, in the server's order.
    QCoro::Task<QList<ParentInvoice>> listForStudent(QString studentSlug);
    QCoro::Task<report_cards::ReportCardBinaryFile> downloadPdf(ParentInvoice invoice);
    // Sends only for an invoice with a new notice.
    QCoro::Task<void> markViewed(ParentInvoice invoice);

private:
    std::shared_ptr<api::NodeApiClient> client_;
};

} // namespace tessaly::invoices
