#include "app/screens/parent_documents/parent_invoices_screen.h"

#include "app/core/detach.h"
#include "app/features/report_cards/parent_document_copy.h"
#include "app/features/report_cards/parent_reports_page.h"
#include "app/ui/language_scope.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::parent_documents {

namespace {

QWidget* invoiceDetailRow(const QString& label, const QString& value, const QString& missing) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(documentText(label, 10), 1);
    auto* amount = documentText(value.isEmpty() ? missing : value, 10);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(amount);
    return row;
}

} // namespace

ParentInvoicesScreen::ParentInvoicesScreen(Args args, QWidget* parent)
    : QWidget(parent), files_(std::move(args.files)) {
    setObjectName(QStringLiteral("ParentInvoicesScreen"));
    QPointer<ParentInvoicesScreen> self(this);
    if (!args.deps.notice) {
        args.deps.notice = [self](QString text) {
            if (self)
                self->frame_.notices->showNotice(self->t(text.toUtf8().constData()), 4000);
        };
    }
    if (!args.deps.showPreview) {
        args.deps.showPreview = [self](invoices::ParentInvoice invoice,
                                       report_cards::ReportCardBinaryFile file,
                                       std::function<QCoro::Task<void>()> onViewed) {
            if (!self)
                throw std::runtime_error("the invoices page has closed");
            const QString title = invoice.number.isEmpty() ? self->t("Invoice")
                                                           : self->t("Invoice ") + invoice.number;
            return showDocumentPreview(self, title, QStringLiteral("invoice"), std::move(file),
                                       self->files_, std::move(onViewed));
        };
    }
    const bool af = ui::TessalyCopy::of(this).isAfrikaans();
    frame_ =
        documentPageFrame(this, report_cards::parentDocumentText(QStringLiteral("Invoices"), af),
                          report_cards::parentDocumentText(QStringLiteral("Refresh invoices"), af));
    page_ = new invoices::ParentInvoicesPage(std::move(args.deps), std::move(args.students),
                                             std::move(args.initialInvoices),
                                             std::move(args.focusInvoiceId), this);
    connect(page_, &invoices::ParentInvoicesPage::changed, this, &ParentInvoicesScreen::rebuild);
    connect(frame_.refresh, &QToolButton::clicked, this,
            [this] { async::detach(QStringLiteral("parent.invoices"), page_->load(true)); });
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) {
        frame_.title->setText(t("Invoices"));
        frame_.refresh->setToolTip(t("Refresh invoices"));
        rebuild();
    });
    page_->start();
}

QString ParentInvoicesScreen::t(const char* english) const {
    return report_cards::parentDocumentText(QString::fromUtf8(english),
                                            ui::TessalyCopy::of(this).isAfrikaans());
}

QString ParentInvoicesScreen::noticeText() const {
    return frame_.notices->currentText();
}

void ParentInvoicesScreen::rebuild() {
    const bool af = ui::TessalyCopy::of(this).isAfrikaans();
    const invoices::ParentInvoicesPage& p = *page_;
    frame_.refresh->setEnabled(!p.anyRefreshing());
    showDocumentSpinner(frame_, p.loading());
    QVBoxLayout* column = resetDocumentColumn(frame_);
    const auto& students = p.students();

    QWidget* header = documentPanel();
    header->setObjectName(QStringLiteral("invoices-header"));
    header->layout()->addWidget(documentText(QStringLiteral("\U0001F9FE"), 20));
    header->layout()->addWidget(documentText(students.size() == 1
                                                 ? students.first().name + t("\u2019s invoices")
                                                 : t("Your family\u2019s invoices"),
                                             18, true, QStringLiteral("invoices-title")));
    header->layout()->addWidget(
        documentText(t("Invoices and payment updates from your centre."), 11));
    if (const int n = p.newCount(); n > 0)
        header->layout()->addWidget(documentText(QString::number(n) + t(" new ") +
                                                     (n == 1 ? t("invoice") : t("invoices")) +
                                                     t(" to view"),
                                                 11, true, QStringLiteral("invoices-new-line")));
    column->addWidget(header);

    if (students.isEmpty()) {
        QWidget* none = documentPanel();
        none->layout()->addWidget(documentText(
            t("Invoices will appear here when your centre shares them for a linked student."), 11));
        column->addWidget(none);
    }
    for (const invoices::ParentInvoiceStudent& s : students) {
        if (students.size() != 1)
            column->addWidget(documentText(s.name, 14, true, QStringLiteral("invoices-learner")));
        const QList<invoices::ParentInvoice> list = p.invoices(s.slug);
        if (p.refreshing(s.slug)) {
            auto* bar = new QProgressBar;
            bar->setRange(0, 0);
            bar->setMaximumHeight(4);
            bar->setTextVisible(false);
            column->addWidget(bar);
            column->addWidget(documentText(t("Updating invoice details\u2026"), 10));
        }
        if (p.failed(s.slug)) {
            QWidget* error = documentPanel();
            error->setObjectName(QStringLiteral("invoices-error"));
            error->layout()->addWidget(
                documentText(t("Invoices couldn\u2019t be refreshed"), 12, true));
            error->layout()->addWidget(documentText(t("Check your connection and try again."), 10));
            auto* retry = new QPushButton(t("Try again"));
            retry->setObjectName(QStringLiteral("invoices-retry"));
            connect(retry, &QPushButton::clicked, this, [this] {
                async::detach(QStringLiteral("parent.invoices"), page_->load(true));
            });
            error->layout()->addWidget(retry);
            column->addWidget(error);
        } else if (!p.refreshing(s.slug) && list.isEmpty()) {
            QWidget* empty = documentPanel();
            empty->setObjectName(QStringLiteral("invoices-empty"));
            empty->layout()->addWidget(documentText(t("No invoices shared yet"), 12, true));
            empty->layout()->addWidget(documentText(
                t("When a new invoice is available, the Invoices bubble will show NEW until you "
                  "view it."),
                10));
            column->addWidget(empty);
        }
        for (const invoices::ParentInvoice& invoice : list)
            column->addWidget(card(invoice, af));
    }
    column->addWidget(documentText(t("View the invoice for payment details. Your centre can help "
                                     "with any questions about charges or payments."),
                                   10));
    column->addStretch();
}

QWidget* ParentInvoicesScreen::card(const invoices::ParentInvoice& invoice, bool af) {
    const bool isNew = invoice.hasNewNotice();
    QWidget* panel = documentPanel(isNew);
    panel->setObjectName(QStringLiteral("invoice-card"));
    panel->setProperty("invoiceSlug", invoice.slug);
    auto* layout = static_cast<QVBoxLayout*>(panel->layout());
    const QString missing = t("Not supplied");

    auto* chips = new QHBoxLayout;
    auto* chip =
        documentText(t(invoices::parentInvoiceStatusLabel(invoice.status).toUtf8().constData()), 9,
                     true, QStringLiteral("invoice-status"));
    chip->setWordWrap(false);
    chip->setStyleSheet(QStringLiteral("color:#1B1833;border-radius:8px;padding:2px 8px;"
                                       "background:%1;")
                            .arg(invoice.status == u"paid" ? QStringLiteral("#9BE7CF")
                                                           : QStringLiteral("#B6A0FF")));
    chips->addWidget(chip);
    if (isNew)
        chips->addWidget(newPill(t("NEW")));
    chips->addStretch();
    layout->addLayout(chips);

    layout->addWidget(documentText(invoice.number.isEmpty() ? t("Invoice from your centre")
                                                            : t("Invoice ") + invoice.number,
                                   14, true, QStringLiteral("invoice-title")));
    if (!invoice.invoiceDate.isEmpty())
        layout->addWidget(
            documentText(t("Invoice date \u00b7 ") +
                             report_cards::parentDocumentDate(
                                 invoice.invoiceDate, report_cards::parentDocumentLocale(af)),
                         10, false, QStringLiteral("invoice-date")));
    layout->addWidget(documentText(t("Amount outstanding"), 10));
    layout->addWidget(documentText(invoice.balance.isEmpty() ? missing : invoice.balance, 20, true,
                                   QStringLiteral("invoice-balance")));
    layout->addWidget(documentText(
        t("Invoice total \u00b7 ") + (invoice.total.isEmpty() ? missing : invoice.total), 10));
    if (!invoice.lineItems.isEmpty() || !invoice.subTotal.isEmpty() ||
        !invoice.taxTotal.isEmpty()) {
        auto* toggle = new QToolButton;
        toggle->setObjectName(QStringLiteral("invoice-covers"));
        toggle->setText(QStringLiteral("\u25B8 ") + t("What this invoice covers"));
        toggle->setCheckable(true);
        toggle->setAutoRaise(true);
        auto* details = new QWidget;
        details->setVisible(false);
        auto* rows = new QVBoxLayout(details);
        rows->setContentsMargins(12, 0, 0, 0);
        for (const invoices::ParentInvoiceItem& item : invoice.lineItems)
            rows->addWidget(invoiceDetailRow(item.description, item.amount, missing));
        if (!invoice.subTotal.isEmpty())
            rows->addWidget(invoiceDetailRow(t("Subtotal"), invoice.subTotal, missing));
        if (!invoice.taxTotal.isEmpty())
            rows->addWidget(invoiceDetailRow(t("Tax"), invoice.taxTotal, missing));
        const QString label = t("What this invoice covers");
        connect(toggle, &QToolButton::toggled, details, [toggle, details, label](bool open) {
            details->setVisible(open);
            toggle->setText((open ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ")) + label);
        });
        layout->addWidget(toggle);
        layout->addWidget(details);
    }
    const bool openingThis =
        page_->openingKey() == invoices::ParentInvoicesPage::openingKeyOf(invoice);
    auto* view = new QPushButton(openingThis ? t("Opening\u2026") : t("View invoice"));
    view->setObjectName(QStringLiteral("invoice-view"));
    view->setEnabled(!page_->openingKey().has_value());
    connect(view, &QPushButton::clicked, this, [this, invoice] {
        async::detach(QStringLiteral("parent.invoices"), page_->open(invoice));
    });
    layout->addWidget(view, 0, Qt::AlignLeft);
    return panel;
}

} // namespace tessaly::parent_documents
