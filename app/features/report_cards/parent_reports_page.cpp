#include "app/features/report_cards/parent_reports_page.h"

#include "app/core/detach.h"
#include "app/features/report_cards/parent_document_copy.h"
#include "app/features/report_cards/parent_document_lists.h"
#include "app/services/scope_changes.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

namespace tessaly::report_cards {

namespace {

QString reportsText(const char* english, bool afrikaans) {
    return parentDocumentText(QString::fromUtf8(english), afrikaans);
}

QDateTime reportOrderTime(const ReportCardRecord& report) {
    if (report.sharedAt)
        return *report.sharedAt;
    if (report.createdAt)
        return *report.createdAt;
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

} // namespace

QLocale parentDocumentLocale(bool afrikaans) {
    return afrikaans ? QLocale(QLocale::Afrikaans, QLocale::SouthAfrica)
                     : QLocale(QLocale::English, QLocale::UnitedKingdom);
}

QString parentDocumentDate(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    QDate date;
    if (const QDateTime at = QDateTime::fromString(trimmed, Qt::ISODateWithMs); at.isValid())
        date = at.date();
    else if (const QDateTime plain = QDateTime::fromString(trimmed, Qt::ISODate); plain.isValid())
        date = plain.date();
    else
        date = QDate::fromString(trimmed, Qt::ISODate);
    if (!date.isValid())
        return text;
    return locale.toString(date, QStringLiteral("d MMM yyyy"));
}

bool parentListRefused(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ParentDocumentScopeChanged&) {
        return true;
    } catch (...) {
        // Decided by the status below.
    }
    const std::optional<int> status = ParentDocumentListCache::statusOf(error);
    return status && (*status == 401 || *status == 403 || *status == 404);
}

QList<ReportCardRecord> sortedParentReports(QList<ReportCardRecord> reports) {
    QList<ReportCardRecord> shown;
    for (ReportCardRecord& r : reports)
        if (r.visibleToParents && r.isPublished() && r.hasFile())
            shown.append(std::move(r));
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ReportCardRecord& a, const ReportCardRecord& b) {
                         if (a.hasNewShare() != b.hasNewShare())
                             return a.hasNewShare();
                         return reportOrderTime(a) > reportOrderTime(b);
                     });
    return shown;
}

QString parentReportDetails(const ReportCardRecord& report, bool afrikaans) {
    QStringList parts;
    const QString term = report.term.value_or(QString()).trimmed();
    if (!term.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        parts.append(digits.match(term).hasMatch() ? reportsText("Term ", afrikaans) + term : term);
    }
    if (report.year)
        parts.append(QString::number(*report.year));
    const QLocale locale = parentDocumentLocale(afrikaans);
    const auto day = [&locale](const QDateTime& at) {
        return locale.toString(at.toLocalTime().date(), QStringLiteral("d MMM yyyy"));
    };
    if (report.sharedAt)
        parts.append(reportsText("Shared", afrikaans) + u' ' + day(*report.sharedAt));
    else if (report.createdAt)
        parts.append(reportsText("Report date", afrikaans) + u' ' + day(*report.createdAt));
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString parentReportLearnerName(const QString& studentName, const QString& studentId,
                                const QList<ReportCardRecord>& reports, bool afrikaans) {
    if (const QString given = studentName.trimmed(); !given.isEmpty())
        return given;
    for (const ReportCardRecord& r : reports) {
        const QString name = r.studentName.trimmed();
        if (!name.isEmpty() && name != studentId)
            return name;
    }
    return reportsText("Your child", afrikaans);
}

ParentReportsPage::ParentReportsPage(ParentReportsDeps deps, QString studentId, QString studentName,
                                     std::optional<QString> focusReportId, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), studentId_(std::move(studentId)),
      studentName_(std::move(studentName)), focus_(std::move(focusReportId)) {
    if (focus_ && focus_->isEmpty())
        focus_.reset();
}

void ParentReportsPage::start() {
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &ParentReportsPage::sessionChanged);
    async::detach(QStringLiteral("parent.reports"), load(focus_.has_value()));
}

QString ParentReportsPage::name(bool afrikaans) const {
    return parentReportLearnerName(studentName_, studentId_, reports_, afrikaans);
}

int ParentReportsPage::newCount() const {
    return int(std::count_if(reports_.begin(), reports_.end(),
                             [](const ReportCardRecord& r) { return r.hasNewShare(); }));
}

QCoro::Task<void> ParentReportsPage::load(bool forceRefresh) {
    QPointer<ParentReportsPage> self(this);
    const int g = ++generation_;
    refreshing_ = true;
    emit changed();
    const auto current = [&self, g] { return self && self->generation_ == g; };
    std::exception_ptr failure;
    try {
        auto peek = deps_.saved(studentId_);
        const std::optional<QList<ReportCardRecord>> saved = co_await std::move(peek);
        if (!current())
            co_return;
        if (saved) {
            reports_ = sortedParentReports(*saved);
            loading_ = false;
            emit changed();
        }
        auto fetch = deps_.fetch(studentId_, forceRefresh);
        const QList<ReportCardRecord> fresh = co_await std::move(fetch);
        if (!current())
            co_return;
        reports_ = sortedParentReports(fresh);
        loading_ = false;
        failed_ = false;
        refreshing_ = false;
        emit changed();
        if (!focusHandled_ && focus_) {
            focusHandled_ = true;
            const auto found = std::find_if(reports_.begin(), reports_.end(),
                                            [this](const auto& r) { return r.id == *focus_; });
            if (found == reports_.end()) {
                deps_.notice(QStringLiteral("This report is no longer shared."));
            } else {
                auto opening = open(*found);
                co_await std::move(opening);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !current())
        co_return;
    loading_ = false;
    refreshing_ = false;
    failed_ = true;
    if (parentListRefused(failure))
        reports_.clear();
    emit changed();
}

QCoro::Task<void> ParentReportsPage::open(ReportCardRecord report) {
    if (openingId_)
        co_return;
    QPointer<ParentReportsPage> self(this);
    const int g = generation_;
    const std::optional<QString> scope = deps_.syncScope();
    openingId_ = report.id;
    emit changed();
    bool failed = false;
    try {
        auto download = deps_.download(report.id, studentId_);
        ReportCardBinaryFile file = co_await std::move(download);
        if (!self)
            co_return;
        if (self->generation_ != g) {
            openingId_.reset();
            emit changed();
            co_return;
        }
        // The callback holds a guard, never the page: it may run after the page is gone.
        std::function<QCoro::Task<void>()> onViewed = [self, g, scope, report]() {
            return viewed(self, g, scope, report);
        };
        auto shown = deps_.showPreview(report, std::move(file), std::move(onViewed));
        co_await std::move(shown);
        if (!self)
            co_return;
        async::detach(QStringLiteral("parent.reports"), load(true));
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        deps_.notice(QStringLiteral(
            "We couldn\u2019t open this report. Check your connection and try again."));
    openingId_.reset();
    emit changed();
}

QCoro::Task<void> ParentReportsPage::viewed(QPointer<ParentReportsPage> self, int g,
                                            std::optional<QString> scope, ReportCardRecord report) {
    if (!self || self->generation_ != g)
        co_return;
    const QString studentId = self->studentId_;
    auto mark = self->deps_.markViewed(report, studentId);
    co_await std::move(mark);
    if (!self || self->generation_ != g)
        co_return;
    auto forget = self->deps_.forget(studentId);
    co_await std::move(forget);
    if (!self || self->generation_ != g)
        co_return;
    self->deps_.documentViewed(scope);
}

void ParentReportsPage::sessionChanged() {
    ++generation_;
    reports_.clear();
    loading_ = false;
    refreshing_ = false;
    openingId_.reset();
    failed_ = true;
    emit changed();
}

} // namespace tessaly::report_cards
