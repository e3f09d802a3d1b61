#pragma once

#include "app/features/invoices/parent_invoices_page.h"
#include "app/screens/parent_documents/parent_document_widgets.h"

#include <QLocale>
#include <QWidget>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace tessaly::arcade {
class SpacePanel;
}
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
    // The texts every card repeats, in the page's language.
    struct CardTexts {
        QString missing, invoice, fromCentre, date, outstanding, total, covers, subtotal, tax, view,
            opening, fresh;
        QString issued, partlyPaid, paid, unavailable;
        QLocale locale;
    };

    // Changes are gathered into one rebuild on the next pass of the event loop.
    void scheduleRebuild();
    void rebuild();
    // Builds the column on from where it stopped, until `cardsWanted_` cards stand.
    void buildMore();
    void scrolled();
    void addEntry(QWidget* entry);
    void addLearnerHead(int learner);
    QWidget* card(const invoices::ParentInvoice& invoice);
    QLabel* text(QWidget* parent, const QString& text, int pointSize, bool bold = false,
                 const QString& objectName = {}) const;
    QString t(const char* english) const;

    std::shared_ptr<report_cards::ReportCardFileService> files_;
    invoices::ParentInvoicesPage* page_;
    DocumentPageFrame frame_;
    bool afrikaans_ = false;
    bool rebuildQueued_ = false;
    CardTexts texts_;
    arcade::SpacePanel* stamp_ = nullptr; // paints the panels' look once for each size
    QWidget* content_ = nullptr;          // this build's panels, replaced by the next
    QVBoxLayout* entries_ = nullptr;
    // What the current build shows, learner by learner, and how far it has come.
    QList<QList<invoices::ParentInvoice>> shown_;
    int nextLearner_ = 0;
    int nextInvoice_ = 0;
    bool learnerHeadBuilt_ = false;
    int cardsBuilt_ = 0;
    int cardsWanted_ = 0;
};

} // namespace tessaly::parent_documents
