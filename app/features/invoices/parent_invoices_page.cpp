/*
 * Keeps the sorted invoice lists of one or more learners and drives opening an invoice as a PDF. A
 * load starts one loadOne per learner, which shows the saved list and then replaces it with the
 * fetched one; open downloads and previews an invoice, hands the preview a callback that reports
 * it as viewed, and starts a new load once the preview ends. They share a generation number that
 * load and sessionChanged raise, and a list request that resumes under an older number drops its
 * result.
 */
#include "app/features/invoices/parent_invoices_page.h"

#include "app/core/detach.h"
#include "app/features/report_cards/parent_reports_page.h"
#include "app/services/scope_changes.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <algorithm>
#include <optional>
#include <vector>

namespace tessaly::invoices {

namespace {

// A bare date is its local midnight, read from the zone's rules once they are loaded (a date and
// time in local time asks the C library, which looks at the zone file at every call), and once
// for each day: a list's invoices share a few dates.
struct LocalMidnights {
    QTimeZone zone = QTimeZone::systemTimeZone();
    QHash<qint64, qint64> byDay;

    std::optional<qint64> of(const QString& text) {
        // Only a ten-character text can be a bare yyyy-MM-dd date; a longer one carries a time and
        // goes back to the caller.
        if (text.size() != 10 || !zone.isValid())
            return std::nullopt;
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        auto it = byDay.find(day.toJulianDay());
        if (it == byDay.end())
            it = byDay.insert(day.toJulianDay(),
                              QDateTime(day, QTime(0, 0), zone).toMSecsSinceEpoch());
        return *it;
    }
};

// Tries the cached bare date first, then ISO text with milliseconds, then without, so the full
// parses run only for texts that are not a plain day.
qint64 invoiceOrderTime(const ParentInvoice& invoice, LocalMidnights& local) {
    const QString text = invoice.invoiceDate.trimmed();
    if (const std::optional<qint64> midnight = local.of(text))
        return *midnight;
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

} // namespace

QList<ParentInvoice> sortedParentInvoices(QList<ParentInvoice> invoices) {
    // Each date is read once, not at every comparison.
    struct Key {
        bool isNew;
        qint64 at;
        // The position in the input, so that sorting moves these small keys and not whole
        // invoices.
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(invoices.size());
    LocalMidnights local;
    for (qsizetype n = 0; n < invoices.size(); ++n) {
        const ParentInvoice& i = invoices.at(n);
        // Trims and ignores case itself, so the rule also holds for invoices that did not come
        // through fromJson.
        if (QStringView(i.status).trimmed().compare(u"pending", Qt::CaseInsensitive) != 0)
            keys.push_back({i.hasNewNotice(), invoiceOrderTime(i, local), n});
    }
    // Invoices equal in both notice and time keep their input order. New ones at times 10 and 30
    // and an old one at 50 come out as 30, 10, 50.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.isNew != b.isNew)
            return a.isNew;
        return a.at > b.at;
    });
    QList<ParentInvoice> shown;
    shown.reserve(qsizetype(keys.size()));
    // Each index occurs once in keys, so no invoice is moved from twice.
    for (const Key& k : keys)
        shown.append(std::move(invoices[k.index]));
    return shown;
}

QString parentInvoiceStatusLabel(const QString& status) {
    const QString s = status.trimmed().toLower();
    if (s == u"approved")
        return QStringLiteral("Issued");
    if (s == u"partial")
        return QStringLiteral("Partly paid");
    if (s == u"paid")
        return QStringLiteral("Paid");
    return QStringLiteral("Status unavailable");
}

ParentInvoicesPage::ParentInvoicesPage(ParentInvoicesDeps deps,
                                       QList<ParentInvoiceStudent> students,
                                       QHash<QString, QList<ParentInvoice>> initialInvoices,
                                       std::optional<QString> focusInvoiceId, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), students_(std::move(students)),
      focus_(std::move(focusInvoiceId)) {
    // An empty id means no focus; kept, it would force the first fetch and end in the "no longer
    // available" notice.
    if (focus_ && focus_->isEmpty())
        focus_.reset();
    for (const ParentInvoiceStudent& s : students_) {
        const auto it = initialInvoices.constFind(s.slug);
        if (it != initialInvoices.constEnd()) {
            // One learner with a list handed in is enough to end the loading state.
            invoices_.insert(s.slug, sortedParentInvoices(*it));
            loading_ = false;
        }
    }
}

QString ParentInvoicesPage::openingKeyOf(const ParentInvoice& invoice) {
    // The student slug is part of the key, so equal invoice slugs of two learners stay apart.
    return invoice.studentSlug + u'/' + invoice.slug;
}

int ParentInvoicesPage::newCount() const {
    int n = 0;
    for (const ParentInvoiceStudent& s : students_)
        for (const ParentInvoice& i : invoices_.value(s.slug))
            n += i.hasNewNotice() ? 1 : 0;
    return n;
}

void ParentInvoicesPage::start() {
    // Connected before the first load, so a session change during that load already makes it
    // stale.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &ParentInvoicesPage::sessionChanged);
    async::detach(QStringLiteral("parent.invoices"), load(focus_.has_value()));
}

QCoro::Task<void> ParentInvoicesPage::load(bool forceRefresh) {
    QPointer<ParentInvoicesPage> self(this);
    // The new number makes loads still under way stale, so they cannot disturb the sets filled
    // below.
    const int g = ++generation_;
    refreshing_.clear();
    for (const ParentInvoiceStudent& s : students_)
        refreshing_.insert(s.slug);
    failed_.clear();
    emit changed();
    // Started together (QCoro tasks run eagerly), then awaited in turn.
    std::vector<QCoro::Task<void>> runs;
    for (const ParentInvoiceStudent& s : students_)
        runs.push_back(loadOne(s.slug, g, forceRefresh));
    for (QCoro::Task<void>& run : runs)
        co_await std::move(run);
    // The page may have been destroyed during the waits, so self is tested before any member is
    // read.
    if (!self || generation_ != g)
        co_return;
    loading_ = false;
    // The notice needs every learner's list to have arrived: after a failure the invoice might be
    // in the missing one.
    if (!focusHandled_ && focus_ && failed_.isEmpty()) {
        focusHandled_ = true;
        deps_.notice(QStringLiteral("This invoice is no longer available."));
    }
    emit changed();
}

// Catches its own failures and records them in failed_, so one learner's failure does not stop
// load from awaiting the others.
QCoro::Task<void> ParentInvoicesPage::loadOne(QString slug, int g, bool forceRefresh) {
    QPointer<ParentInvoicesPage> self(this);
    const auto current = [&self, g] { return self && self->generation_ == g; };
    std::exception_ptr failure;
    try {
        auto peek = deps_.saved(slug);
        const std::optional<QList<ParentInvoice>> saved = co_await std::move(peek);
        if (!current())
            co_return;
        if (saved) {
            invoices_.insert(slug, sortedParentInvoices(*saved));
            loading_ = false;
            emit changed();
        }
        auto fetch = deps_.fetch(slug, forceRefresh);
        const QList<ParentInvoice> fresh = co_await std::move(fetch);
        if (!current())
            co_return;
        invoices_.insert(slug, sortedParentInvoices(fresh));
        refreshing_.remove(slug);
        loading_ = false;
        emit changed();
        // The focus is looked for in the fetched list, not the saved one. focusHandled_ is set
        // before opening, so the load that follows the preview does not open the invoice again.
        if (!focusHandled_ && focus_) {
            const QList<ParentInvoice> list = invoices_.value(slug);
            const auto found = std::find_if(list.begin(), list.end(),
                                            [this](const auto& i) { return i.slug == *focus_; });
            if (found != list.end()) {
                focusHandled_ = true;
                auto opening = open(*found);
                co_await std::move(opening);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !current())
        co_return;
    failed_.insert(slug);
    refreshing_.remove(slug);
    // A refusal takes the list off the page; after any other failure the earlier list stays beside
    // the failed mark.
    if (report_cards::parentListRefused(failure))
        invoices_.remove(slug);
    emit changed();
}

QCoro::Task<void> ParentInvoicesPage::open(ParentInvoice invoice) {
    // opening_ is set before the first suspension, so a second call during an opening returns at
    // once.
    if (opening_)
        co_return;
    QPointer<ParentInvoicesPage> self(this);
    const int g = generation_;
    // Taken before the download and carried by the callback, so documentViewed gets the scope this
    // opening began in.
    const std::optional<QString> scope = deps_.syncScope();
    opening_ = openingKeyOf(invoice);
    emit changed();
    bool failed = false;
    try {
        auto download = deps_.download(invoice);
        report_cards::ReportCardBinaryFile file = co_await std::move(download);
        if (!self)
            co_return;
        // A load or session change came during the download, so the file is not shown. opening_
        // must still be cleared, or later calls would be turned away.
        if (generation_ != g) {
            opening_.reset();
            emit changed();
            co_return;
        }
        // The callback holds a guard, never the page: it may run after the page is gone.
        std::function<QCoro::Task<void>()> onViewed = [self, g, scope, invoice]() {
            return viewed(self, g, scope, invoice);
        };
        auto shown = deps_.showPreview(invoice, std::move(file), std::move(onViewed));
        co_await std::move(shown);
        if (!self)
            co_return;
        // Detached, so the opening state below is cleared without waiting for the lists.
        async::detach(QStringLiteral("parent.invoices"), load(true));
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        deps_.notice(QStringLiteral(
            "We couldn\u2019t open this invoice. Check your connection and try again."));
    opening_.reset();
    emit changed();
}

// Static with a guard because it can outlive the page. The order matters: markViewed must succeed
// before forget runs, and documentViewed hears of it last; a throw stops the later steps.
QCoro::Task<void> ParentInvoicesPage::viewed(QPointer<ParentInvoicesPage> self, int g,
                                             std::optional<QString> scope, ParentInvoice invoice) {
    if (!self || self->generation_ != g)
        co_return;
    auto mark = self->deps_.markViewed(invoice);
    co_await std::move(mark);
    if (!self || self->generation_ != g)
        co_return;
    auto forget = self->deps_.forget(invoice.studentSlug);
    co_await std::move(forget);
    if (!self || self->generation_ != g)
        co_return;
    self->deps_.documentViewed(scope);
}

void ParentInvoicesPage::sessionChanged() {
    ++generation_;
    invoices_.clear();
    refreshing_.clear();
    // With the lists emptied, each learner counts as failed until another load clears the marks.
    for (const ParentInvoiceStudent& s : students_)
        failed_.insert(s.slug);
    loading_ = false;
    opening_.reset();
    emit changed();
}

} // namespace tessaly::invoices
