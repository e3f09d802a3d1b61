/*
 * Connects the invoices and reports pages to the clients that serve them, and registers a builder
 * for each page under its screen name. A builder reads the route's options into Args and fills
 * args.deps with functions; those that make requests copy shared pointers into one of the held
 * coroutines, which awaits the client and hands its answer back. Both pages use the document lists
 * and file service of the report card services. When a page reports a document as viewed,
 * notifyParentDocumentViewed passes that to the activity inbox, provided the sync scope is still
 * the same.
 */
#include "app/screens/parent_documents/parent_documents_screens.h"

#include "app/features/notifications/activity_inbox.h"
#include "app/features/report_cards/parent_document_lists.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/screens/parent_documents/parent_invoices_screen.h"
#include "app/screens/parent_documents/parent_reports_screen.h"
#include "app/session/session_scope.h"
#include "app/ui/screen_registry.h"

namespace tessaly::parent_documents {

namespace {

// These hold their client for as long as the request runs, so a page that closes meanwhile
// frees nothing the request still uses.
QCoro::Task<report_cards::ReportCardBinaryFile>
heldInvoiceDownload(std::shared_ptr<invoices::ParentInvoiceRepository> repository,
                    invoices::ParentInvoice invoice) {
    // The shared pointer is a by-value parameter, so it sits in the coroutine's frame until the
    // request ends. Taking it by reference would lose that hold.
    auto run = repository->downloadPdf(std::move(invoice));
    report_cards::ReportCardBinaryFile file = co_await std::move(run);
    co_return file;
}

QCoro::Task<void> heldInvoiceViewed(std::shared_ptr<invoices::ParentInvoiceRepository> repository,
                                    invoices::ParentInvoice invoice) {
    auto run = repository->markViewed(std::move(invoice));
    co_await std::move(run);
}

QCoro::Task<QList<invoices::ParentInvoice>>
heldInvoiceList(std::shared_ptr<report_cards::ParentDocumentLists> lists,
                std::shared_ptr<invoices::ParentInvoiceRepository> repository, QString slug,
                bool force) {
    // The repository is moved on into the call, while `lists`, whose method is running, stays held
    // by this frame.
    auto run = lists->invoices(std::move(repository), std::move(slug), force);
    QList<invoices::ParentInvoice> list = co_await std::move(run);
    co_return list;
}

QCoro::Task<std::optional<QList<invoices::ParentInvoice>>>
heldSavedInvoices(std::shared_ptr<report_cards::ParentDocumentLists> lists, QString slug) {
    auto run = lists->savedInvoices<QList<invoices::ParentInvoice>>(std::move(slug));
    // None and an optional holding an empty list are different answers, and both pass through
    // unchanged.
    std::optional<QList<invoices::ParentInvoice>> list = co_await std::move(run);
    co_return list;
}

QCoro::Task<void> heldForgetInvoices(std::shared_ptr<report_cards::ParentDocumentLists> lists,
                                     QString slug) {
    auto run = lists->forgetInvoices(std::move(slug));
    co_await std::move(run);
}

QCoro::Task<QList<report_cards::ReportCardRecord>>
heldReportList(std::shared_ptr<report_cards::ParentDocumentLists> lists,
               std::shared_ptr<report_cards::ReportCardRepository> repository, QString studentId,
               bool force) {
    auto run = lists->reports(std::move(repository), std::move(studentId), force);
    const report_cards::ReportCardListResult result = co_await std::move(run);
    // Only the records go on to the page; whatever else the list result carries is dropped here.
    QList<report_cards::ReportCardRecord> records = result.records;
    co_return records;
}

QCoro::Task<std::optional<QList<report_cards::ReportCardRecord>>>
heldSavedReports(std::shared_ptr<report_cards::ParentDocumentLists> lists, QString studentId) {
    auto run = lists->savedReports(std::move(studentId));
    const std::optional<report_cards::ReportCardListResult> result = co_await std::move(run);
    // Stays none when nothing was saved. A saved result with no records becomes a present but
    // empty list, so the caller can tell the two apart.
    std::optional<QList<report_cards::ReportCardRecord>> records;
    if (result)
        records = result->records;
    co_return records;
}

QCoro::Task<void> heldForgetReports(std::shared_ptr<report_cards::ParentDocumentLists> lists,
                                    QString studentId) {
    auto run = lists->forgetReports(std::move(studentId));
    co_await std::move(run);
}

QCoro::Task<report_cards::ReportCardBinaryFile>
heldReportDownload(std::shared_ptr<report_cards::ReportCardRepository> repository, QString reportId,
                   QString studentId) {
    // Both ids are plain QStrings, so the compiler would not notice them swapped: the report comes
    // first, then the student.
    auto run = repository->downloadPdf(std::move(reportId), std::move(studentId));
    report_cards::ReportCardBinaryFile file = co_await std::move(run);
    co_return file;
}

QCoro::Task<void> heldReportViewed(std::shared_ptr<report_cards::ReportCardRepository> repository,
                                   report_cards::ReportCardRecord record, QString studentId) {
    auto run = repository->markViewed(std::move(record), std::move(studentId));
    co_await std::move(run);
}

std::optional<QString> documentOption(const QVariantMap& options, const char* key) {
    // A missing key, an empty value and one of blanks alone all give none, while " 42 " gives
    // "42". Callers therefore never get a present but empty id.
    const QString text = options.value(QString::fromLatin1(key)).toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QWidget* buildInvoicesScreen(const ui::ScreenContext& c, const QVariantMap& options) {
    const auto reports = c.service(report_cards::kReportCardServices);
    const auto documents = c.service(kParentDocumentServices);
    // One client for this page, shared by the fetch, download and viewed functions below; it goes
    // when the last of them and any running request let go.
    std::shared_ptr<invoices::ParentInvoiceRepository> repository =
        documents->makeInvoiceRepository();
    std::shared_ptr<report_cards::ParentDocumentLists> lists = reports->parentLists;

    ParentInvoicesScreen::Args args;
    // A missing "students" option gives an empty list, so the page is built with no learners.
    for (const QVariant& entry : options.value(QStringLiteral("students")).toList()) {
        const QVariantMap s = entry.toMap();
        // An entry that is not a map, or has a blank slug, is left out. The slug is trimmed but
        // the name is passed as given, empty if missing, and a slug listed twice is added twice.
        const QString slug = s.value(QStringLiteral("slug")).toString().trimmed();
        if (!slug.isEmpty())
            args.students.append(invoices::ParentInvoiceStudent::of(
                slug, s.value(QStringLiteral("name")).toString()));
    }
    // Read only when the pusher supplied it; otherwise the argument keeps its default, which is
    // not the same as being handed an empty hash.
    if (options.contains(QString::fromLatin1(kInitialInvoices.name)))
        args.initialInvoices = ui::screenArgument(options, kInitialInvoices);
    args.focusInvoiceId = documentOption(options, "focusInvoiceId");
    args.files = reports->files;
    args.deps.saved = [lists](QString slug) { return heldSavedInvoices(lists, std::move(slug)); };
    // Captures copies of both pointers and passes copies on at each call, so the function can be
    // called repeatedly and overlapping requests each hold their own.
    args.deps.fetch = [lists, repository](QString slug, bool force) {
        return heldInvoiceList(lists, repository, std::move(slug), force);
    };
    args.deps.download = [repository](invoices::ParentInvoice invoice) {
        return heldInvoiceDownload(repository, std::move(invoice));
    };
    args.deps.markViewed = [repository](invoices::ParentInvoice invoice) {
        return heldInvoiceViewed(repository, std::move(invoice));
    };
    args.deps.forget = [lists](QString slug) { return heldForgetInvoices(lists, std::move(slug)); };
    // Asked anew at each call, not captured while building, because the scope can change while the
    // page is open.
    args.deps.syncScope = [] { return currentSyncScope(); };
    args.deps.documentViewed = [](std::optional<QString> scope) {
        notifyParentDocumentViewed(scope);
    };
    return new ParentInvoicesScreen(std::move(args));
}

QWidget* buildReportsScreen(const ui::ScreenContext& c, const QVariantMap& options) {
    const auto reports = c.service(report_cards::kReportCardServices);
    // Unlike the invoices page, which gets a client of its own, this page uses the repository that
    // the services already hold.
    std::shared_ptr<report_cards::ReportCardRepository> repository = reports->repository;
    std::shared_ptr<report_cards::ParentDocumentLists> lists = reports->parentLists;
    ParentReportsScreen::Args args;
    // The student's id and name are taken untrimmed and become empty text when missing; only the
    // focus id goes through documentOption.
    args.studentId = options.value(QStringLiteral("studentId")).toString();
    args.studentName = options.value(QStringLiteral("studentName")).toString();
    args.focusReportId = documentOption(options, "focusReportId");
    args.files = reports->files;
    args.deps.saved = [lists](QString id) { return heldSavedReports(lists, std::move(id)); };
    args.deps.fetch = [lists, repository](QString id, bool force) {
        return heldReportList(lists, repository, std::move(id), force);
    };
    // Keeps the argument order of heldReportDownload, report id before student id.
    args.deps.download = [repository](QString reportId, QString studentId) {
        return heldReportDownload(repository, std::move(reportId), std::move(studentId));
    };
    args.deps.markViewed = [repository](report_cards::ReportCardRecord record, QString studentId) {
        return heldReportViewed(repository, std::move(record), std::move(studentId));
    };
    args.deps.forget = [lists](QString id) { return heldForgetReports(lists, std::move(id)); };
    args.deps.syncScope = [] { return currentSyncScope(); };
    args.deps.documentViewed = [](std::optional<QString> scope) {
        notifyParentDocumentViewed(scope);
    };
    return new ParentReportsScreen(std::move(args));
}

} // namespace

void notifyParentDocumentViewed(const std::optional<QString>& scope) {
    // Writes nothing for no scope or for one that has since been replaced: a document opened under
    // scope "a" and reported after a switch to "b" leaves the inbox alone.
    if (!scope || scope != currentSyncScope())
        return;
    // None is set before the scope each time, so two documents read in a row give none, "a", none,
    // "a", and the same scope is never set twice running. Dropping this line or swapping the two
    // would change that sequence.
    notifications::ActivityInboxRepository::opened().setDocumentViewed(std::nullopt);
    notifications::ActivityInboxRepository::opened().setDocumentViewed(*scope);
}

// Pushers ask for these pages by the exact names given here, so a renamed string must be changed
// at every push as well. The invoices page is registered as pushed only, the reports page with a
// plain add.
void registerParentDocumentScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("ParentInvoicesScreen"), buildInvoicesScreen);
    registry.add(QStringLiteral("ParentReportsScreen"), buildReportsScreen);
}

} // namespace tessaly::parent_documents
