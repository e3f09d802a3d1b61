#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace tessaly::devbackend {

// The family's invoice PDFs: one small real PDF for each invoice the parents may see, made once
// when the back-end starts, and their downloads, given only to the family of the invoice's
// learner.
class DevDocuments {
public:
    using Json = nlohmann::ordered_json;

    struct File {
        int status = 200;
        QList<QPair<QString, QString>> headers;
        QByteArray body;
    };

    // GET "/v1/app/students/<learner>/invoices/<invoice>/download".
    static bool handles(const QString& method, const QString& path);
    // Makes the PDFs of a learner's invoices (as the invoice list gives them); "pending" ones
    // are not shared with parents and get none.
    void addInvoices(const QString& learner, const QString& centreName, const Json& invoices);
    // familyLearners: the learners of the family asking; any other learner's invoice is refused.
    File handle(const QString& path, const QStringList& familyLearners) const;
    int invoiceCount() const { return int(invoices_.size()); }

    // A one-page A4 invoice: its number, date, lines and amounts as the list gives them.
    static QByteArray invoicePdf(const QString& centreName, const Json& invoice);

private:
    struct Stored {
        QString fileName;
        QByteArray pdf;
    };
    QHash<QString, Stored> invoices_; // by "<learner>/<invoice slug>"
};

} // namespace tessaly::devbackend
