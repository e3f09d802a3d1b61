/*
 * Shows a learner's shared report cards as a column of panels and opens a chosen one in the
 * document preview. The page object holds the state and does the loading and opening, while the
 * screen draws that state and passes button clicks back to it. Whenever the page signals a change,
 * or the language switches, the column is built again from the page's current state, so no panel
 * is updated in place. Loads and opens are coroutines started detached from click handlers, and
 * their results come back through the page's change signal.
 */
#include "app/screens/parent_documents/parent_reports_screen.h"

#include "app/core/detach.h"
#include "app/features/report_cards/parent_document_copy.h"
#include "app/ui/language_scope.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::parent_documents {

ParentReportsScreen::ParentReportsScreen(Args args, QWidget* parent)
    : QWidget(parent), files_(std::move(args.files)) {
    setObjectName(QStringLiteral("ParentReportsScreen"));
    // The callbacks below are handed to the page and may run after an await, so they hold a
    // guarded pointer that turns null once the screen is destroyed.
    QPointer<ParentReportsScreen> self(this);
    // Both defaults must be set before args.deps is moved into the page; a callback supplied by
    // the caller is kept.
    if (!args.deps.notice) {
        args.deps.notice = [self](QString text) {
            if (self)
                self->frame_.notices->showNotice(self->t(text.toUtf8().constData()), 4000);
        };
    }
    if (!args.deps.showPreview) {
        args.deps.showPreview = [self](report_cards::ReportCardRecord report,
                                       report_cards::ReportCardBinaryFile file,
                                       std::function<QCoro::Task<void>()> onViewed) {
            // A notice can be dropped when the screen is gone, but this callback has to return a
            // task, so it throws instead.
            if (!self)
                throw std::runtime_error("the reports page has closed");
            const QString title = report.title.trimmed().isEmpty()
                                      ? self->t("Your child\u2019s report")
                                      : report.title;
            // Uses files_ because args.files was already moved from in the initialiser list.
            return showDocumentPreview(self, title, QStringLiteral("report"), std::move(file),
                                       self->files_, std::move(onViewed));
        };
    }
    frame_ = documentPageFrame(this, t("Reports"), t("Refresh reports"));
    page_ = new report_cards::ParentReportsPage(std::move(args.deps), std::move(args.studentId),
                                                std::move(args.studentName),
                                                std::move(args.focusReportId), this);
    connect(page_, &report_cards::ParentReportsPage::changed, this, &ParentReportsScreen::rebuild);
    connect(frame_.refresh, &QToolButton::clicked, this,
            [this] { async::detach(QStringLiteral("parent.reports"), page_->load(true)); });
    // Bound after frame_ and page_ are set, since the callback uses both.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) {
        frame_.title->setText(t("Reports"));
        frame_.refresh->setToolTip(t("Refresh reports"));
        rebuild();
    });
    // Started last, so that changes it signals find the slot connected and the frame in place.
    page_->start();
}

// The English text is itself the lookup key, and the language is read on every call, so text
// already on screen stays as it was until it is set again.
QString ParentReportsScreen::t(const char* english) const {
    return report_cards::parentDocumentText(QString::fromUtf8(english),
                                            ui::TessalyCopy::of(this).isAfrikaans());
}

QString ParentReportsScreen::noticeText() const {
    return frame_.notices->currentText();
}

void ParentReportsScreen::rebuild() {
    const bool af = ui::TessalyCopy::of(this).isAfrikaans();
    const report_cards::ParentReportsPage& p = *page_;
    frame_.refresh->setEnabled(!p.refreshing());
    showDocumentSpinner(frame_, p.loading());
    QVBoxLayout* column = resetDocumentColumn(frame_);

    QWidget* header = documentPanel();
    header->setObjectName(QStringLiteral("reports-header"));
    header->layout()->addWidget(documentText(QStringLiteral("\U0001F4D6"), 20));
    header->layout()->addWidget(
        documentText(p.name(af) + t("\u2019s reports"), 18, true, QStringLiteral("reports-title")));
    header->layout()->addWidget(documentText(t("Updates from your centre, all in one place."), 11));
    // The sentence is joined from separately translated pieces whose spaces belong to the keys: 1
    // gives "1 new report to read", 3 gives "3 new reports to read", and 0 leaves the line out.
    if (const int n = p.newCount(); n > 0)
        header->layout()->addWidget(documentText(
            QString::number(n) + t(" new ") + (n == 1 ? t("report") : t("reports")) + t(" to read"),
            11, true, QStringLiteral("reports-new-line")));
    column->addWidget(header);

    if (p.refreshing()) {
        column->addWidget(documentBusyBar(nullptr, 4));
        column->addWidget(documentText(t("Checking for report updates\u2026"), 10));
    }
    // A failed refresh doesn't hide reports the page still holds; they are listed below this
    // panel.
    if (p.failed()) {
        QWidget* error = documentPanel();
        error->setObjectName(QStringLiteral("reports-error"));
        error->layout()->addWidget(documentText(t("Reports couldn\u2019t be refreshed"), 12, true));
        error->layout()->addWidget(documentText(t("Check your connection and try again."), 10));
        auto* retry = new QPushButton(t("Try again"));
        retry->setObjectName(QStringLiteral("reports-retry"));
        connect(retry, &QPushButton::clicked, this,
                [this] { async::detach(QStringLiteral("parent.reports"), page_->load(true)); });
        error->layout()->addWidget(retry);
        column->addWidget(error);
    }
    // An empty list means "nothing shared yet" only when no refresh is running and none has
    // failed.
    if (!p.refreshing() && !p.failed() && p.reports().isEmpty()) {
        QWidget* empty = documentPanel();
        empty->setObjectName(QStringLiteral("reports-empty"));
        auto* icon = documentText(QStringLiteral("\u2709"), 22);
        icon->setAlignment(Qt::AlignCenter);
        empty->layout()->addWidget(icon);
        auto* line = documentText(t("Your next update will appear here"), 12, true);
        line->setAlignment(Qt::AlignCenter);
        empty->layout()->addWidget(line);
        auto* more = documentText(t("When your centre shares a report, the Reports bubble will "
                                    "show NEW until you open it."),
                                  10);
        more->setAlignment(Qt::AlignCenter);
        empty->layout()->addWidget(more);
        column->addWidget(empty);
    }
    for (const report_cards::ReportCardRecord& r : p.reports())
        column->addWidget(card(r, af));
    if (!p.reports().isEmpty())
        column->addWidget(documentText(t("Questions about a report? Your centre can explain the "
                                         "feedback and suggest what to practise at home."),
                                       10));
    // Takes up the spare height, so a short list stays at the top.
    column->addStretch();
}

QWidget* ParentReportsScreen::card(const report_cards::ReportCardRecord& report, bool af) {
    const bool isNew = report.hasNewShare();
    QWidget* panel = documentPanel(isNew);
    panel->setObjectName(QStringLiteral("report-card"));
    // All cards share one object name; this property tells them apart.
    panel->setProperty("reportId", report.id);
    // The cast is unchecked and relies on documentPanel giving its panel a QVBoxLayout; addLayout
    // and the aligned addWidget below need that type.
    auto* layout = static_cast<QVBoxLayout*>(panel->layout());
    auto* top = new QHBoxLayout;
    auto* from = documentText(t("FROM YOUR CENTRE"), 9, true);
    from->setWordWrap(false);
    top->addWidget(from);
    if (isNew)
        top->addWidget(newPill(t("NEW")));
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(documentText(
        report.title.trimmed().isEmpty() ? t("Your child\u2019s progress report") : report.title,
        14, true, QStringLiteral("report-title")));
    if (const QString details = report_cards::parentReportDetails(report, af); !details.isEmpty())
        layout->addWidget(documentText(details, 10, false, QStringLiteral("report-details")));
    // With no report opening, the empty optional equals no id. While A is opening, A's button
    // reads "Opening…" and B's still "View report", but both are disabled, so a second open can't
    // be started from here.
    const bool openingThis = page_->openingId() == report.id;
    auto* view = new QPushButton(openingThis ? t("Opening\u2026") : t("View report"));
    view->setObjectName(QStringLiteral("report-view"));
    view->setEnabled(!page_->openingId().has_value());
    // Captures the report by value, because the reference points into the page's list, which may
    // change before the click.
    connect(view, &QPushButton::clicked, this, [this, report] {
        async::detach(QStringLiteral("parent.reports"), page_->open(report));
    });
    layout->addWidget(view, 0, Qt::AlignLeft);
    return panel;
}

} // namespace tessaly::parent_documents
