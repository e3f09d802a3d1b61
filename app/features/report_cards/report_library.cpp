/*
 * Turns a list of report card records into the rows and pages a library view shows, and carries
 * out that view's server and file work. LibraryIndex works out search texts and sort keys once;
 * its filter picks and sorts row numbers, and the paging and selection helpers work on the list it
 * returns. LearnerDetailsCache starts background lookups and hands out their results later,
 * through state that the running coroutines hold only weakly. ReportLibraryOperations copies what
 * it needs into each coroutine before the first wait, and its bulk runs call the single operations
 * one after another.
 */
#include "app/features/report_cards/report_library.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/json.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_card_sections.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringMatcher>
#include <algorithm>
#include <chrono>

namespace tessaly::report_cards {

namespace {

// A missing text becomes JSON null, so its key differs from that of an empty text.
Json libraryKeyText(const std::optional<QString>& text) {
    return text ? Json(json::toStd(*text)) : Json(nullptr);
}

Json libraryKeyTime(const std::optional<QDateTime>& time) {
    return time ? Json(json::toStd(record_json::isoText(*time))) : Json(nullptr);
}

// Hashing a JSON array keeps the borders between fields: "ab", "c" and "a", "bc" give different
// input, which plain joining would not.
QString librarySha256(const Json& array) {
    return QString::fromLatin1(
        QCryptographicHash::hash(json::dump(array), QCryptographicHash::Sha256).toHex());
}

// The result refers into the record, so the record must outlive it.
const std::optional<QDateTime>& libraryTime(const ReportCardRecord& record) {
    if (record.updatedAt)
        return record.updatedAt;
    if (record.uploadedAt)
        return record.uploadedAt;
    return record.createdAt;
}

// Sort key for the two student orders. The slug stands in for a blank name; the name is trimmed
// only for that test, so spaces around it stay in the key.
QString libraryNameKey(const ReportCardRecord& record) {
    if (!record.studentName.trimmed().isEmpty())
        return record.studentName.toLower();
    return record.studentSlug.toLower();
}

bool libraryStatusKeeps(LibraryStatusFilter filter, const ReportCardRecord& record) {
    switch (filter) {
    case LibraryStatusFilter::all:
        return true;
    case LibraryStatusFilter::draft:
        return record.isDraft();
    case LibraryStatusFilter::published:
        return record.isPublished();
    case LibraryStatusFilter::archived:
        return record.isArchived();
    }
    // Only a value outside the enumerators gets here, and it hides nothing.
    return true;
}

} // namespace

// " Reading__Report " becomes "reading__report", then "reading--report", then "reading-report".
// Underscores must turn into dashes first, or a mixed run such as "_-" would end as two dashes.
QString normalisedReportType(const QString& reportType) {
    static const QRegularExpression dashes(QStringLiteral("-+"));
    QString type = reportType.trimmed().toLower();
    type.replace(QLatin1Char('_'), QLatin1Char('-'));
    type.replace(dashes, QStringLiteral("-"));
    return type;
}

QString reportTypeLabel(const QString& reportType) {
    const QString type = normalisedReportType(reportType);
    if (type == QLatin1String("reading-report"))
        return QStringLiteral("Reading Report");
    if (type == QLatin1String("reading-skills-test"))
        return QStringLiteral("Reading Skills Test");
    if (type == QLatin1String("evaluation-report"))
        return QStringLiteral("Evaluation Report");
    if (type == QLatin1String("uploaded-pdf"))
        return QStringLiteral("Uploaded PDF");
    // Other types are worded from the caller's text, not the normalised one. In "progress__NOTE"
    // the two underscores become two spaces, the empty part between them is skipped, and the
    // result is "Progress Note".
    QString raw = reportType.trimmed();
    if (raw.isEmpty())
        return QStringLiteral("Report");
    raw.replace(QLatin1Char('_'), QLatin1Char(' '));
    raw.replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList words;
    for (const QString& word : raw.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// These texts must match reportTypeLabel letter for letter, because the filter compares the two.
// An empty text means no type test.
QString typeFilterLabel(LibraryTypeFilter filter) {
    switch (filter) {
    case LibraryTypeFilter::all:
        return {};
    case LibraryTypeFilter::reading:
        return QStringLiteral("Reading Report");
    case LibraryTypeFilter::skills:
        return QStringLiteral("Reading Skills Test");
    case LibraryTypeFilter::evaluation:
        return QStringLiteral("Evaluation Report");
    case LibraryTypeFilter::uploaded:
        return QStringLiteral("Uploaded PDF");
    }
    return {};
}

// A record without a time counts as the start of 1970 in UTC, so it sorts behind later dates under
// newest and ahead of them under oldest.
qint64 reportTimeKey(const ReportCardRecord& record) {
    const std::optional<QDateTime>& time = libraryTime(record);
    return time ? time->toMSecsSinceEpoch() : 0;
}

QString reportDateText(const ReportCardRecord& record) {
    const std::optional<QDateTime>& time = libraryTime(record);
    if (!time)
        return {};
    // A zoned time was read as UTC, one without a zone as written: date() is the right day.
    const QDate day = time->date();
    // Month and day are padded to two digits: 7 March 2025 gives "2025-03-07".
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Builds a whole index for one call; a caller that filters the same list repeatedly saves that
// work by keeping a LibraryIndex.
QList<ReportCardRecord> filterReports(const QList<ReportCardRecord>& records,
                                      const LibraryView& view) {
    return LibraryIndex(records).filter(view);
}

// keys_[i] belongs to records_[i]; filter relies on both lists having the same length and order.
LibraryIndex::LibraryIndex(QList<ReportCardRecord> records) : records_(std::move(records)) {
    keys_.reserve(records_.size());
    for (const ReportCardRecord& r : records_) {
        Keys k;
        k.title = r.title.toLower();
        k.name = r.studentName.toLower();
        k.slug = r.studentSlug.toLower();
        k.label = reportTypeLabel(r.reportType);
        k.labelLower = k.label.toLower();
        k.nameKey = libraryNameKey(r);
        k.time = reportTimeKey(r);
        // The break keeps a search from matching the end of one field plus the start of the next:
        // title "Term" and name "Amy" must not match "mam".
        k.searched =
            k.title + kFieldBreak + k.name + kFieldBreak + k.slug + kFieldBreak + k.labelLower;
        keys_.append(std::move(k));
    }
}

// Works on row numbers: the tests drop rows, the sort reorders the numbers left, and records are
// copied only at the end. The index itself does not change, so one index serves many views.
QList<ReportCardRecord> LibraryIndex::filter(const LibraryView& view) const {
    const QString typeText = typeFilterLabel(view.type);
    const QString query = view.search.trimmed().toLower();
    // A query that holds the break character could match the joined text across two fields, so it
    // is looked for in each field separately.
    const bool spansFields = query.contains(kFieldBreak);
    // A longer query's skip table, made once for the thousands of texts it is looked for in.
    const bool single = query.size() == 1;
    const QStringMatcher matcher(query);
    QList<qsizetype> kept;
    kept.reserve(records_.size());
    for (qsizetype i = 0; i < records_.size(); ++i) {
        if (!libraryStatusKeeps(view.status, records_[i]))
            continue;
        const Keys& k = keys_[i];
        // Compares labels, not stored types. A type stored as "reading report" with a space is
        // none of the known names, yet its title case wording is "Reading Report", so the reading
        // filter keeps it.
        if (!typeText.isEmpty() && k.label != typeText)
            continue;
        // One search of the fields joined: a query without the break between them cannot match
        // across two of them.
        if (!query.isEmpty() &&
            (spansFields ? !k.title.contains(query) && !k.name.contains(query) &&
                               !k.slug.contains(query) && !k.labelLower.contains(query)
                         : (single ? !k.searched.contains(query.front())
                                   : matcher.indexIn(k.searched) < 0)))
            continue;
        kept.append(i);
    }
    const auto& keys = keys_;
    switch (view.sort) {
    case LibrarySort::newest:
        // The stable sort leaves records of equal time in the order the list had.
        std::stable_sort(kept.begin(), kept.end(),
                         [&keys](qsizetype a, qsizetype b) { return keys[a].time > keys[b].time; });
        break;
    case LibrarySort::oldest:
        std::stable_sort(kept.begin(), kept.end(),
                         [&keys](qsizetype a, qsizetype b) { return keys[a].time < keys[b].time; });
        break;
    case LibrarySort::studentAToZ:
    case LibrarySort::studentZToA: {
        const bool ascending = view.sort == LibrarySort::studentAToZ;
        std::stable_sort(kept.begin(), kept.end(), [&keys, ascending](qsizetype a, qsizetype b) {
            // Compares UTF-16 code units: no locale collation.
            const int order = QString::compare(keys[a].nameKey, keys[b].nameKey, Qt::CaseSensitive);
            if (order != 0)
                return ascending ? order < 0 : order > 0;
            // Within one name the newest comes first in both directions; only the order of the
            // names is reversed.
            return keys[a].time > keys[b].time;
        });
        break;
    }
    }
    QList<ReportCardRecord> out;
    out.reserve(kept.size());
    for (qsizetype i : kept)
        out.append(records_[i]);
    return out;
}

// Pages count from 0: 20 records give last page 0, 21 give last page 1.
int lastLibraryPage(qsizetype n) {
    return n <= 0 ? 0 : int((n - 1) / kLibraryPageSize);
}

// The upper bound is never below 0, which std::clamp needs; an empty list gives page 0.
int clampLibraryPage(int page, qsizetype n) {
    return std::clamp(page, 0, lastLibraryPage(n));
}

// Page 5 of 45 records is clamped to page 2, which starts at index 40 and holds the last 5.
QList<ReportCardRecord> libraryPage(const QList<ReportCardRecord>& filtered, int page) {
    const int shown = clampLibraryPage(page, filtered.size());
    return filtered.mid(qsizetype(shown) * kLibraryPageSize, kLibraryPageSize);
}

// Selected ids that the current filter hides are left out here but stay in the selection itself.
QList<ReportCardRecord> selectedInView(const QList<ReportCardRecord>& filtered,
                                       const QSet<QString>& selected) {
    QList<ReportCardRecord> out;
    for (const ReportCardRecord& record : filtered)
        if (selected.contains(record.id))
            out.append(record);
    return out;
}

QSet<QString> prunedSelection(const QSet<QString>& selected, const QList<ReportCardRecord>& all) {
    if (selected.isEmpty())
        return selected;
    // The ids are gathered into a set first, so each selected id costs one lookup and not a pass
    // through the list.
    QSet<QString> ids;
    for (const ReportCardRecord& record : all)
        ids.insert(record.id);
    QSet<QString> kept;
    for (const QString& id : selected)
        if (ids.contains(id))
            kept.insert(id);
    return kept;
}

// Another sync scope, franchise or learner gives another folder key, so a copy cached for one is
// not found for the other.
QString reportFolderKey(const std::optional<QString>& syncScope, const QString& franchiseId,
                        const QString& studentSlug) {
    return librarySha256(Json::array(
        {libraryKeyText(syncScope), json::toStd(franchiseId), json::toStd(studentSlug)}));
}

// A change to one of these values gives a new key, so the copy stored under the old key is no
// longer found and the PDF is downloaded again.
QString reportFileKey(const ReportCardRecord& record) {
    return librarySha256(
        Json::array({json::toStd(record.id), libraryKeyTime(record.updatedAt),
                     libraryKeyTime(record.uploadedAt), libraryKeyText(record.storagePath)}));
}

// ---------------------------------------------------------------------------------------------

LearnerDetailsCache::LearnerDetailsCache(Lookup bySlug, Lookup byNumber)
    : bySlug_(std::move(bySlug)), byNumber_(std::move(byNumber)) {}

// The handler sits in the shared state, so a lookup already running uses the one that is set when
// it finishes.
void LearnerDetailsCache::setOnReady(std::function<void(const QString&)> onReady) {
    state_->onReady = std::move(onReady);
}

// Raising the generation makes running lookups drop their results; emptying the entries alone
// would let a late one write its old answer back.
void LearnerDetailsCache::clear() {
    ++state_->generation;
    state_->entries.clear();
}

// Does not wait. The pending entry goes in before the lookup starts, so a second call for the same
// slug finds it and starts nothing.
std::optional<QVariantMap> LearnerDetailsCache::details(const QString& slug) {
    const auto found = state_->entries.constFind(slug);
    if (found != state_->entries.constEnd())
        return found->done ? found->details : std::nullopt;
    state_->entries.insert(slug, Entry{});
    ++started_;
    const std::weak_ptr<State> weak = state_;
    const int generation = state_->generation;
    // The lambda captures nothing and takes all it needs as parameters: those live in the
    // coroutine's frame, while captures would die with the lambda when details returns. The weak
    // pointer lets the cache be destroyed while a lookup runs.
    auto run = [](std::weak_ptr<State> weak, int generation, QString slug, Lookup bySlug,
                  Lookup byNumber) -> QCoro::Task<void> {
        std::optional<QVariantMap> details;
        try {
            auto look = lookUp(slug, std::move(bySlug), std::move(byNumber));
            details = co_await std::move(look);
        } catch (...) {
            details.reset(); // a failed lookup stays failed until the next clear
        }
        // A result counts only for a living cache of the same generation. If the lookup began at
        // generation 3 and clear has run since, the state holds 4 and the answer is dropped.
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->generation != generation)
            co_return;
        Entry& entry = state->entries[slug];
        entry.done = true;
        entry.details = details;
        // The entry is filled before the handler runs, so a handler that calls details for this
        // slug gets the result. A failed lookup tells nobody.
        if (details && state->onReady)
            state->onReady(slug);
    };
    async::detach(QStringLiteral("report library learner"),
                  run(weak, generation, slug, bySlug_, byNumber_));
    // A lookup that never suspended is finished by now, and its details can be returned at once.
    // The entry is searched again because the insert can move the table and the handler may have
    // cleared it.
    const auto now = state_->entries.constFind(slug);
    return now != state_->entries.constEnd() && now->done ? now->details : std::nullopt;
}

// An empty lookup function is skipped. A row found by slug counts even when it has no entries, one
// found by number only when it has some. An exception ends the search without trying the next
// step.
QCoro::Task<QVariantMap> LearnerDetailsCache::lookUp(QString slug, Lookup bySlug, Lookup byNumber) {
    if (bySlug) {
        auto read = bySlug(slug);
        const std::optional<QVariantMap> row = co_await std::move(read);
        if (row) {
            QVariantMap found = *row;
            co_return found;
        }
    }
    if (byNumber) {
        auto read = byNumber(slug);
        const std::optional<QVariantMap> row = co_await std::move(read);
        if (row && !row->isEmpty()) {
            QVariantMap found = *row;
            co_return found;
        }
    }
    // With this fallback an unknown learner still finishes with details, named by the slug, so the
    // handler is told about it too.
    QVariantMap fallback{{QStringLiteral("slug"), slug},
                         {QStringLiteral("name"), slug},
                         {QStringLiteral("avatar"), QString()}};
    co_return fallback;
}

// ---------------------------------------------------------------------------------------------

ReportLibraryOperations::ReportLibraryOperations(Deps deps, QString franchiseId)
    : deps_(std::move(deps)), franchiseId_(std::move(franchiseId)) {}

// Failures to open, read or fill the cache are swallowed here; a failed download reaches the
// caller.
QCoro::Task<ReportCardBinaryFile>
ReportLibraryOperations::downloadBinary(ReportCardRecord record) const {
    // Copied before the first wait, so the rest does not depend on this object still being there.
    const Deps deps = deps_;
    const QString franchise = franchiseId_;
    std::optional<QString> syncScope;
    try {
        auto open = deps.providers->openCache(record.studentSlug);
        const ReportCardCache cache = co_await std::move(open);
        syncScope = cache.syncScope();
    } catch (...) {
        syncScope.reset(); // no scope: download each time and cache nothing
    }
    const QString folderKey = reportFolderKey(syncScope, franchise, record.studentSlug);
    const QString fileKey = reportFileKey(record);
    if (syncScope) {
        std::optional<QByteArray> bytes;
        try {
            auto load = deps.files->loadCachedBytes(fileKey, folderKey);
            bytes = co_await std::move(load);
        } catch (...) {
            bytes.reset(); // an unreadable copy is fetched again
        }
        // Content that does not start like a PDF falls through to the download, and the fresh file
        // is then stored under the same keys.
        if (bytes && bytes->startsWith("%PDF")) {
            // The cache gives back bytes alone, so the name is taken from the record, with a fixed
            // one when that is missing or blank.
            const QString name = record.fileName && !record.fileName->trimmed().isEmpty()
                                     ? ReportCardFileService::safeFileName(*record.fileName)
                                     : QStringLiteral("ReportCard.pdf");
            co_return ReportCardBinaryFile{name, *bytes};
        }
    }
    auto download = async::withTimeout(deps.repository->downloadPdf(record.id, record.studentSlug),
                                       std::chrono::milliseconds(deps.downloadLimitMs),
                                       QStringLiteral("report card download"));
    ReportCardBinaryFile file = co_await std::move(download);
    if (syncScope) {
        try {
            auto store = deps.files->cacheDownloadedFile(file, fileKey, folderKey);
            co_await std::move(store);
        } catch (...) {
            // A copy that could not be cached is fetched again next time.
        }
    }
    co_return file;
}

// The server goes first: if its update throws, the saved list is not touched. The list is given
// the record the server returned, not the one passed in.
QCoro::Task<ReportCardRecord> ReportLibraryOperations::updateStatus(ReportCardRecord record,
                                                                    QString status,
                                                                    bool visibleToParents) const {
    const Deps deps = deps_;
    const QString franchise = franchiseId_;
    ReportCardChanges changes;
    changes.status = status;
    changes.visibleToParents = visibleToParents;
    auto update = deps.repository->update(record.id, record.studentSlug, changes);
    const ReportCardRecord updated = co_await std::move(update);
    auto remember = deps.providers->rememberInstitutionReportChange(franchise, updated);
    co_await std::move(remember);
    co_return updated;
}

// The saved list is told only after the server's removal has succeeded, with the record as the
// caller had it.
QCoro::Task<void> ReportLibraryOperations::remove(ReportCardRecord record) const {
    const Deps deps = deps_;
    const QString franchise = franchiseId_;
    auto removal = deps.repository->remove(record.id, record.studentSlug);
    co_await std::move(removal);
    auto remember = deps.providers->rememberInstitutionReportChange(franchise, record, true);
    co_await std::move(remember);
}

// Failures are returned in the outcome, not thrown. With five records and the third failing, done
// is 2, total is 5 and error is set; the first two stay changed and the last two are not tried.
QCoro::Task<LibraryBulkOutcome> ReportLibraryOperations::updateAll(QList<ReportCardRecord> records,
                                                                   QString status,
                                                                   bool visibleToParents) const {
    // The copy shares the services through its pointers and makes the run independent of this
    // object's lifetime.
    const ReportLibraryOperations self = *this;
    LibraryBulkOutcome outcome;
    outcome.total = int(records.size());
    for (const ReportCardRecord& record : records) {
        try {
            auto step = self.updateStatus(record, status, visibleToParents);
            co_await std::move(step);
        } catch (...) {
            outcome.error = std::current_exception();
            co_return outcome;
        }
        ++outcome.done;
    }
    co_return outcome;
}

// Keeps the same counting as updateAll. A record counts as done once remove has finished, which
// includes telling the saved list.
QCoro::Task<LibraryBulkOutcome>
ReportLibraryOperations::deleteAll(QList<ReportCardRecord> records) const {
    const ReportLibraryOperations self = *this;
    LibraryBulkOutcome outcome;
    outcome.total = int(records.size());
    for (const ReportCardRecord& record : records) {
        try {
            auto step = self.remove(record);
            co_await std::move(step);
        } catch (...) {
            outcome.error = std::current_exception();
            co_return outcome;
        }
        ++outcome.done;
    }
    co_return outcome;
}

} // namespace tessaly::report_cards
