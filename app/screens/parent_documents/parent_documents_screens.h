#pragma once

#include "app/core/screen_keys.h"
#include "app/features/invoices/parent_invoice_repository.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::parent_documents {

// What the invoices page needs beyond the report card services: a fresh invoice client for each
// page.
struct ParentDocumentServices {
    std::function<std::shared_ptr<invoices::ParentInvoiceRepository>()> makeInvoiceRepository;
};
inline constexpr ui::ScreenServiceKey<ParentDocumentServices> kParentDocumentServices{
    "parentDocuments"};

// The invoices a pusher already holds for the current sync scope, by learner slug.
using InitialInvoices = QHash<QString, QList<invoices::ParentInvoice>>;
inline constexpr ui::ScreenArgumentKey<InitialInvoices> kInitialInvoices{"initialInvoices"};

// Tells the dashboards that a document of that scope was read, while it is still the scope.
void notifyParentDocumentViewed(const std::optional<QString>& scope);

// "ParentInvoicesScreen" (pushed by name: "students" as maps of "slug" and "name",
// "focusInvoiceId", kInitialInvoices) and "ParentReportsScreen" ("studentId", "studentName",
// "focusReportId"; the "/reportCard" route with sharedOnly).
void registerParentDocumentScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::parent_documents
