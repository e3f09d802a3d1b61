#pragma once

#include "app/features/invoices/parent_invoices_page.h"
#include "app/screens/parent_documents/parent_document_widgets.h"

#include <QWidget>
#include <memory>

namespace tessaly::report_cards {
class ReportCardFileService;
}

namespace tessaly::parent_documents {

// The parent's invoices of one or more linked learners, each opening its PDF in the preview.
class ParentInvoicesScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        // The page's requests; showPreview and notice are filled by the screen when empty.
        invoices::ParentInvoicesDeps deps;
        QList<invoices::ParentInvoiceStudent> students;
        QHash<QString, QList<invoices::ParentInvoice>> initialInvoices;
        std::optional<QString> focusInvoiceId;
        std::shared_ptr<report_cards::ReportCardFileService> files;
    };

    explicit ParentInvoicesScreen(Args args, QWidget* parent = nullptr);

    invoices::ParentInvoicesPage& page() { return *page_; }
    QString noticeText() const;

private:
    void rebuild();
    QWidget* card(const invoices::ParentInvoice& invoice, bool af);
    QString t(const char* english) const;

    std::shared_ptr<report_cards::ReportCardFileService> files_;
    invoices::ParentInvoicesPage* page_;
    DocumentPageFrame frame_;
};

} // namespace tessaly::parent_documents
