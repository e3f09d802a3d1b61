#pragma once

#include "app/features/invoices/parent_invoice_repository.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace tessaly::invoices {

// "pending" dropped; new notices first, then newest invoice date first (an unreadable date
// counts as the epoch, so it comes last in its group).
QList<ParentInvoice> sortedParentInvoices(QList<ParentInvoice> invoices);
// The status chip's English text.
QString parentInvoiceStatusLabel(const QString& status);

// What the invoices page reaches outside itself.
struct ParentInvoicesDeps {
    std::function<QCoro::Task<std::optional<QList<ParentInvoice>>>(QString slug)> saved;
    std::function<QCoro::Task<QList<ParentInvoice>>(QString slug, bool force)> fetch;
    std::function<QCoro::Task<report_cards::ReportCardBinaryFile>(ParentInvoice invoice)> download;
    std::function<QCoro::Task<void>(ParentInvoice invoice)> markViewed;
    std::function<QCoro::Task<void>(QString slug)> forget;
    std::function<std::optional<QString>()> syncScope;
    std::function<void(std::optional<QString> scope)> documentViewed;
    // Shows the PDF and completes when it is closed; throws when it cannot be shown.
    std::function<QCoro::Task<void>(ParentInvoice invoice, report_cards::ReportCardBinaryFile file,
                                    std::function<QCoro::Task<void>()> onViewed)>
        showPreview;
    // A short notice for 4 seconds (English key; the screen translates).
    std::function<void(QString text)> notice;
};

// The state of the parent's invoices page over one or more learners. Every step checks that
// the page still exists and its generation is unchanged.
class ParentInvoicesPage : public QObject {
    Q_OBJECT
public:
    ParentInvoicesPage(ParentInvoicesDeps deps, QList<ParentInvoiceStudent> students,
                       QHash<QString, QList<ParentInvoice>> initialInvoices,
                       std::optional<QString> focusInvoiceId, QObject* parent = nullptr);

    // Listens to the session revision and runs the first refresh.
    void start();
    QCoro::Task<void> load(bool forceRefresh = true);
    QCoro::Task<void> open(ParentInvoice invoice);
    void sessionChanged();

    const QList<ParentInvoiceStudent>& students() const { return students_; }
    QList<ParentInvoice> invoices(const QString& slug) const { return invoices_.value(slug); }
    bool refreshing(const QString& slug) const { return refreshing_.contains(slug); }
    bool anyRefreshing() const { return !refreshing_.isEmpty(); }
    bool failed(const QString& slug) const { return failed_.contains(slug); }
    bool loading() const { return loading_; }
    const std::optional<QString>& openingKey() const { return opening_; }
    static QString openingKeyOf(const ParentInvoice& invoice);
    int newCount() const;
    int generation() const { return generation_; }

signals:
    void changed();

private:
    QCoro::Task<void> loadOne(QString slug, int g, bool forceRefresh);
    static QCoro::Task<void> viewed(QPointer<ParentInvoicesPage> self, int g,
                                    std::optional<QString> scope, ParentInvoice invoice);

    ParentInvoicesDeps deps_;
    QList<ParentInvoiceStudent> students_;
    std::optional<QString> focus_;
    QHash<QString, QList<ParentInvoice>> invoices_;
    QSet<QString> refreshing_;
    QSet<QString> failed_;
    bool loading_ = true;
    std::optional<QString> opening_;
    int generation_ = 0;
    bool focusHandled_ = false;
};

} // namespace tessaly::invoices
