/*
 * Builds ready-made invoices and reports, plus the callback bundles that the invoice and report
 * pages run on, so tests can script the answers and read back what was asked. The callbacks share
 * one FakeDocuments through a captured shared_ptr: they append to its logs and take their answers
 * from it. Answers are looked up when a callback is called, so a test may change them between two
 * loads. A gate suspends an answer until the test opens it, which lets a test look at a page in
 * mid-request.
 */
#pragma once

#include "app/api/api_errors.h"
#include "app/core/async.h"
#include "app/features/invoices/parent_invoices_page.h"
#include "app/features/report_cards/parent_reports_page.h"

#include <QHash>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

namespace tessaly::parent_documents_test {

// The slug fills both the slug and the number, so "a" gives the number INV-a. An unread invoice
// also gets a share version; a read one keeps the type's defaults for both fields.
inline invoices::ParentInvoice invoice(QString student, QString slug, QString status, QString date,
                                       bool unread = false) {
    invoices::ParentInvoice i;
    i.studentSlug = std::move(student);
    i.slug = slug;
    i.number = QStringLiteral("INV-") + slug;
    i.status = std::move(status);
    i.invoiceDate = std::move(date);
    i.total = QStringLiteral("R 500.00");
    i.balance = QStringLiteral("R 250.00");
    if (unread) {
        i.isUnread = true;
        i.shareVersion = QStringLiteral("v1");
    }
    return i;
}

// Starts as a report that parents may see: published, visible and with a file. Tests that need a
// rejected one spoil a single property afterwards. The learner is fixed to kiran, so answers
// belong under that key.
inline report_cards::ReportCardRecord report(QString id, std::optional<QDateTime> sharedAt,
                                             bool unread = false) {
    report_cards::ReportCardRecord r;
    r.id = id;
    r.studentSlug = QStringLiteral("kiran");
    r.title = QStringLiteral("Report ") + id;
    r.status = QStringLiteral("published");
    r.visibleToParents = true;
    r.storagePath = QStringLiteral("files/") + id + QStringLiteral(".pdf");
    r.sharedAt = sharedAt;
    if (unread) {
        r.isUnread = true;
        r.shareVersion = QStringLiteral("s1");
    }
    return r;
}

// An exception_ptr can be stored in an answer and rethrown by each later request until the test
// clears it.
inline std::exception_ptr statusFailure(int status) {
    return std::make_exception_ptr(api::ApiException(status, QStringLiteral("refused")));
}

// One learner's answers: a list or a failure, optionally held until released.
template <class Item> struct FakeList {
    QList<Item> items;
    // Wins over the items when set; null means success.
    std::exception_ptr failure;
    std::shared_ptr<async::Gate> hold;
};

// Takes the answer by value, so the coroutine keeps its own items and failure while it waits.
// Changing the test's entry after the call doesn't alter an answer already under way, but opening
// the gate does reach it, as the copied shared_ptr points to the same gate.
template <class Item> QCoro::Task<QList<Item>> fakeListAnswer(FakeList<Item> answer) {
    if (answer.hold)
        co_await answer.hold->wait();
    if (answer.failure)
        std::rethrow_exception(answer.failure);
    QList<Item> items = answer.items;
    co_return items;
}

// The fail flag is copied at the call too: switching pdfFails while a download is held affects
// later downloads, not that one.
inline QCoro::Task<report_cards::ReportCardBinaryFile>
fakePdf(QString name, std::shared_ptr<async::Gate> hold, bool fail) {
    if (hold)
        co_await hold->wait();
    if (fail)
        throw std::runtime_error("no pdf");
    report_cards::ReportCardBinaryFile file{name, QByteArray("%PDF-1.4 fake")};
    co_return file;
}

inline QCoro::Task<void> fakeDone() {
    co_return;
}

// What the fake requests were asked and what they answer.
struct FakeDocuments {
    // A learner without an entry gets an empty list at once, since QHash::value returns a default
    // FakeList.
    QHash<QString, FakeList<invoices::ParentInvoice>> invoiceAnswers;
    QHash<QString, FakeList<report_cards::ReportCardRecord>> reportAnswers;
    // An entry holding an empty list is a saved empty copy; no entry means nothing was saved.
    QHash<QString, QList<invoices::ParentInvoice>> savedInvoices;
    std::shared_ptr<async::Gate> pdfHold;
    bool pdfFails = false;
    // One entry per logged request, a verb and then the slug or id, such as "fetch kiran forced".
    // Tests compare whole entries or filter by a part of them.
    QStringList calls;
    QStringList notices;
    QList<std::optional<QString>> viewedScopes;
    std::optional<QString> scope = QStringLiteral("scope-a");
    int previews = 0;
    // The preview's viewed callback of the last shown document.
    std::function<QCoro::Task<void>()> lastOnViewed;
    // Keeps a shown preview open until released; null lets it close at once.
    std::shared_ptr<async::Gate> previewClose;
};

inline invoices::ParentInvoicesDeps invoiceDeps(std::shared_ptr<FakeDocuments> f) {
    invoices::ParentInvoicesDeps d;
    d.saved = [f](QString slug) -> QCoro::Task<std::optional<QList<invoices::ParentInvoice>>> {
        f->calls << QStringLiteral("saved ") + slug;
        std::optional<QList<invoices::ParentInvoice>> saved;
        if (f->savedInvoices.contains(slug))
            saved = f->savedInvoices.value(slug);
        // The value goes in as a parameter because a coroutine copies its parameters into its own
        // frame, while captures would die with this temporary closure.
        return [](std::optional<QList<invoices::ParentInvoice>> v)
                   -> QCoro::Task<std::optional<QList<invoices::ParentInvoice>>> {
            co_return v;
        }(saved);
    };
    d.fetch = [f](QString slug, bool force) {
        f->calls << QStringLiteral("fetch ") + slug +
                        (force ? QStringLiteral(" forced") : QString());
        return fakeListAnswer(f->invoiceAnswers.value(slug));
    };
    d.download = [f](invoices::ParentInvoice i) {
        f->calls << QStringLiteral("download ") + i.slug;
        return fakePdf(QStringLiteral("Invoice-") + i.number + QStringLiteral(".pdf"), f->pdfHold,
                       f->pdfFails);
    };
    d.markViewed = [f](invoices::ParentInvoice i) {
        f->calls << QStringLiteral("viewed ") + i.slug;
        return fakeDone();
    };
    d.forget = [f](QString slug) {
        f->calls << QStringLiteral("forget ") + slug;
        return fakeDone();
    };
    d.syncScope = [f] { return f->scope; };
    d.documentViewed = [f](std::optional<QString> scope) { f->viewedScopes << scope; };
    d.showPreview = [f](invoices::ParentInvoice i, report_cards::ReportCardBinaryFile,
                        std::function<QCoro::Task<void>()> onViewed) {
        f->calls << QStringLiteral("preview ") + i.slug;
        ++f->previews;
        // Kept after the preview ends, so a test can call it late.
        f->lastOnViewed = std::move(onViewed);
        auto close = f->previewClose;
        return [](std::shared_ptr<async::Gate> gate) -> QCoro::Task<void> {
            if (gate)
                co_await gate->wait();
        }(close);
    };
    d.notice = [f](QString text) { f->notices << text; };
    return d;
}

// Writes to the same logs and reads the same gates and scope as invoiceDeps, so two pages sharing
// one FakeDocuments would mix their records.
inline report_cards::ParentReportsDeps reportDeps(std::shared_ptr<FakeDocuments> f) {
    report_cards::ParentReportsDeps d;
    d.saved = [f](QString id) -> QCoro::Task<std::optional<QList<report_cards::ReportCardRecord>>> {
        f->calls << QStringLiteral("saved ") + id;
        return []() -> QCoro::Task<std::optional<QList<report_cards::ReportCardRecord>>> {
            co_return std::nullopt;
        }();
    };
    d.fetch = [f](QString id, bool force) {
        f->calls << QStringLiteral("fetch ") + id + (force ? QStringLiteral(" forced") : QString());
        return fakeListAnswer(f->reportAnswers.value(id));
    };
    d.download = [f](QString reportId, QString) {
        f->calls << QStringLiteral("download ") + reportId;
        return fakePdf(QStringLiteral("ReportCard.pdf"), f->pdfHold, f->pdfFails);
    };
    d.markViewed = [f](report_cards::ReportCardRecord r, QString) {
        f->calls << QStringLiteral("viewed ") + r.id;
        return fakeDone();
    };
    d.forget = [f](QString id) {
        f->calls << QStringLiteral("forget ") + id;
        return fakeDone();
    };
    d.syncScope = [f] { return f->scope; };
    d.documentViewed = [f](std::optional<QString> scope) { f->viewedScopes << scope; };
    d.showPreview = [f](report_cards::ReportCardRecord r, report_cards::ReportCardBinaryFile,
                        std::function<QCoro::Task<void>()> onViewed) {
        f->calls << QStringLiteral("preview ") + r.id;
        ++f->previews;
        f->lastOnViewed = std::move(onViewed);
        auto close = f->previewClose;
        return [](std::shared_ptr<async::Gate> gate) -> QCoro::Task<void> {
            if (gate)
                co_await gate->wait();
        }(close);
    };
    d.notice = [f](QString text) { f->notices << text; };
    return d;
}

} // namespace tessaly::parent_documents_test
