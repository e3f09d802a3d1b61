/*
 * Feeds report card screens in two steps: saved rows first, then online rows, which are saved in
 * their turn. Lists go through loadSection with a reader and a fetcher; a learner's results go
 * through runResults, which merges local, cloud and home rows twice. ReportCardProviders opens the
 * cache for a scope and then starts the load, with both tied to one anchor QObject so that they
 * end together. Its watch calls go through shared_ and results_, while its load calls start a load
 * directly. A changed institution report is written straight into its saved section.
 */
#include "app/features/report_cards/report_card_sections.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/next_turn.h"
#include "app/db_helper/student_result_metrics.h"

#include <QElapsedTimer>
#include <QPointer>
#include <stdexcept>

namespace tessaly::report_cards {

namespace {

// These names are the keys the rows are saved under; after a rename, rows saved under the old name
// are no longer found.
const QString kReports = QStringLiteral("reports");
const QString kCloudResults = QStringLiteral("cloud-results");
const QString kHomeResults = QStringLiteral("home-results");
const QString kInstitutionReports = QStringLiteral("institution-reports");
// How long one turn of the GUI thread reads saved records before it lets a frame through.
constexpr qint64 kSavedListTurnMs = 6;

// The cache holds rows as Json while the merge works on variant maps. This function and jsonRows
// convert between the two and keep order and count.
db::SqlRows variantRows(const QList<Json>& rows) {
    db::SqlRows out;
    out.reserve(rows.size());
    for (const Json& row : rows)
        out.append(json::toVariantMap(row));
    return out;
}

QList<Json> jsonRows(const db::SqlRows& rows) {
    QList<Json> out;
    out.reserve(rows.size());
    for (const QVariantMap& row : rows)
        out.append(json::fromVariantMap(row));
    return out;
}

// QVariantMap::value gives an invalid QVariant for an absent key, so a missing column and a null
// one look the same to callers.
bool isNullValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

// Ids are compared through this text form, so a session id stored as the number 12 matches one
// stored as "12".
QString textOf(const QVariant& value) {
    return isNullValue(value) ? QString() : value.toString();
}

// A list section: saved rows read as records without the permission, then the online list,
// whose records are saved before it is shown.
SectionWatch loadListSection(QObject* owner, ReportCardCache cache, QString section,
                             ListOnline listOnline, ListHandler onSection,
                             std::function<void()> onEnd, SectionLimits limits) {
    SectionLoad<ReportCardListResult> load;
    // Only records are saved, not canManage, so a saved list reports false there until the online
    // answer arrives.
    load.readSaved = [cache, section]() -> QCoro::Task<ReportCardListResult> {
        auto reading = readSavedList(cache, section);
        co_return co_await std::move(reading);
    };
    // This lambda is a coroutine that reads cache and section after its first await. Captures live
    // in the closure and not in the coroutine frame, so the stored function must outlive the task
    // it started.
    load.fetchOnline = [cache, section, listOnline]() -> QCoro::Task<ReportCardListResult> {
        auto fetch = listOnline();
        ReportCardListResult result = co_await std::move(fetch);
        // The write comes before the return, so an exception from it leaves this task too and the
        // fetched list is not handed back.
        auto save = cache.writeRows(section, rowsOf(result.records));
        co_await std::move(save);
        co_return result;
    };
    load.onSection = std::move(onSection);
    load.onEnd = std::move(onEnd);
    load.limits = limits;
    return loadSection(owner, std::move(load));
}

// Holds what runResults needs across its suspensions. The task keeps it by shared pointer, so it
// stays valid after the function that started the load has returned.
struct ResultsRun {
    ReportCardCache cache;
    QString slug;
    ReportCardResultSources sources;
    ResultsHandler onSection;
    std::function<void()> onEnd;
    SectionLimits limits;
};

// One refresh of a saved section: the loader's rows, saved; else the saved rows and a failure.
QCoro::Task<std::pair<db::SqlRows, bool>>
refreshSection(ReportCardCache cache, QString section,
               std::function<QCoro::Task<db::SqlRows>()> loader, db::SqlRows saved,
               std::chrono::milliseconds limit) {
    // A failed or late loader and a failed write all end in the saved rows with true, never in an
    // exception. runResults relies on this when it awaits two of these tasks in turn.
    try {
        // The limit covers the loader alone, not the write that follows.
        auto load = async::withTimeout(loader(), limit, section);
        db::SqlRows rows = co_await std::move(load);
        auto save = cache.writeRows(section, jsonRows(rows));
        co_await std::move(save);
        co_return std::make_pair(std::move(rows), false);
    } catch (...) {
        co_return std::make_pair(std::move(saved), true);
    }
}

// Calls onSection once with local and saved rows and loading set, and again after both refreshes.
// Local rows are read a single time and reused in the second merge, so a local failure sets
// cacheFailed in both sections while cloud and home rows still show.
async::OwnedTask runResults(QObject* anchor, std::shared_ptr<ResultsRun> run) {
    db::SqlRows local;
    bool localFailed = false;
    try {
        auto reading = async::withTimeout(run->sources.localRows(run->slug), run->limits.saved,
                                          QStringLiteral("local results"));
        local = co_await std::move(reading);
    } catch (...) {
        localFailed = true;
    }
    auto readCloud = run->cache.rows(kCloudResults);
    const db::SqlRows savedCloud = variantRows(co_await std::move(readCloud));
    auto readHome = run->cache.rows(kHomeResults);
    const db::SqlRows savedHome = variantRows(co_await std::move(readHome));

    // A handler may delete the owner, and the anchor with it. The QPointer turns null then, so it
    // is tested after each handler, before the anchor or another handler is used.
    const QPointer<QObject> alive(anchor);
    ResultsSection first;
    first.value = mergeReportCardResults(local, savedCloud, savedHome, run->slug);
    first.loading = true;
    first.cacheFailed = localFailed;
    if (run->onSection)
        run->onSection(first);
    if (!alive)
        co_return;

    // Copied so that the two loaders own what they call and do not reach into run.
    const QString slug = run->slug;
    const auto cloudSource = run->sources.cloudRows;
    const auto homeSource = run->sources.homeRows;
    std::function<QCoro::Task<db::SqlRows>()> cloudLoader = [cloudSource, slug] {
        return cloudSource(slug);
    };
    // The home source yields JSON where the cloud source yields database rows, so this loader
    // converts them to the type refreshSection takes.
    std::function<QCoro::Task<db::SqlRows>()> homeLoader = [homeSource,
                                                            slug]() -> QCoro::Task<db::SqlRows> {
        auto load = homeSource(slug);
        const QList<Json> rows = co_await std::move(load);
        co_return variantRows(rows);
    };
    // Both refreshes run side by side; each writes only its own section.
    auto cloud = refreshSection(run->cache, kCloudResults, std::move(cloudLoader), savedCloud,
                                run->limits.online);
    auto home = refreshSection(run->cache, kHomeResults, std::move(homeLoader), savedHome,
                               run->limits.online);
    // Both tasks are already under way, so awaiting them in turn waits only for the slower one:
    // with cloud done after 2 s and home after 5 s, the second section comes after 5 s, not 7.
    const auto cloudOutcome = co_await std::move(cloud);
    const auto homeOutcome = co_await std::move(home);

    ResultsSection second;
    second.value = mergeReportCardResults(local, cloudOutcome.first, homeOutcome.first, run->slug);
    // One failed refresh is enough to set this, even when the other source's rows are fresh.
    second.remoteFailed = cloudOutcome.second || homeOutcome.second;
    second.cacheFailed = localFailed;
    if (run->onSection)
        run->onSection(second);
    if (!alive)
        co_return;
    if (run->onEnd)
        run->onEnd();
    // deleteLater leaves the deletion to the event loop, so the anchor is not destroyed while this
    // task still runs. When onEnd has already scheduled an outer anchor, Qt deletes this one as
    // its child and drops the event still pending for it.
    if (alive)
        alive->deleteLater();
}

struct OpenThen {
    std::function<QCoro::Task<ReportCardCache>()> open;
    std::function<void(QObject* anchor, ReportCardCache cache)> start;
};

async::OwnedTask openThenStart(QObject* anchor, std::shared_ptr<OpenThen> run) {
    auto opening = run->open();
    ReportCardCache cache = co_await std::move(opening);
    // The anchor goes along as the owner of the load that start sets up.
    run->start(anchor, std::move(cache));
}

// Opens the cache first; cancelling the watch stops the opening and the load after it.
SectionWatch afterOpening(QObject* owner, std::function<QCoro::Task<ReportCardCache>()> open,
                          std::function<void(QObject* anchor, ReportCardCache cache)> start) {
    // A child of owner, so it goes when the owner goes. The load's own anchor is created beneath
    // it, which is why deleting this one object reaches both the opening and the load.
    auto* anchor = new QObject(owner);
    auto run = std::make_shared<OpenThen>();
    run->open = std::move(open);
    run->start = std::move(start);
    SectionWatch watch(anchor);
    async::detach(QStringLiteral("report_cards.open"), openThenStart(anchor, run));
    return watch;
}

// The load's end also lets its outer anchor go.
std::function<void()> endingWith(QObject* anchor, std::function<void()> onEnd) {
    // onEnd may delete the owner and the outer anchor with it; the pointer is null then and
    // nothing is scheduled. An empty onEnd is allowed, and the loaders of shared_ and results_
    // pass one.
    QPointer<QObject> outer(anchor);
    return [outer, onEnd] {
        if (onEnd)
            onEnd();
        if (outer)
            outer->deleteLater();
    };
}

} // namespace

// Reads all rows in one go without giving up the turn, unlike readSavedList, so the calling thread
// is held for the whole list.
ReportCardListResult savedListOf(const QList<Json>& rows) {
    ReportCardListResult out;
    out.records.reserve(rows.size());
    try {
        for (const Json& row : rows)
            out.records.append(ReportCardRecord::fromJson(row));
    } catch (const ReportCardFormatError& e) {
        debugLog(QStringLiteral("[report-cards] saved list not read: ") + e.logDetail());
        throw;
    }
    return out;
}

QCoro::Task<ReportCardListResult> readSavedList(ReportCardCache cache, QString section) {
    auto reading = cache.packedRows(std::move(section));
    const PackedRows packed = co_await std::move(reading);
    // The last page was read in this turn; the rows are taken apart in the next.
    co_await async::NextTurn{};
    // Unpacking is done before the timer starts and does not count towards the turn's budget.
    const QList<QByteArray> texts = unpackedRows(packed);
    ReportCardListResult out;
    out.records.reserve(texts.size());
    QElapsedTimer turn;
    turn.start();
    for (const QByteArray& text : texts) {
        // Tested before each row, so a turn overruns by one row at most. With rows of 2 ms each,
        // three are read at 0, 2 and 4 ms, and the fourth waits for the next turn because 6 ms
        // have passed.
        if (turn.elapsed() >= kSavedListTurnMs) {
            co_await async::NextTurn{};
            // Restarted after coming back, so time the event loop spent on other work is not
            // charged to this turn.
            turn.restart();
        }
        const std::optional<Json> row = json::parse(text);
        try {
            // Thrown inside the try so that unparsable text takes the same way as a bad record: it
            // is logged and fails the list. A row that parses but is no object is merely skipped.
            if (!row)
                throw ReportCardFormatError(QStringLiteral("a saved row is not JSON"));
            if (!row->is_object())
                continue;
            out.records.append(ReportCardRecord::fromJson(*row));
        } catch (const ReportCardFormatError& e) {
            debugLog(QStringLiteral("[report-cards] saved list not read: ") + e.logDetail());
            throw;
        }
    }
    co_return out;
}

QList<Json> rowsOf(const QList<ReportCardRecord>& records) {
    QList<Json> out;
    out.reserve(records.size());
    for (const ReportCardRecord& r : records)
        out.append(r.toJson());
    return out;
}

SectionWatch loadSharedReportCards(QObject* owner, ReportCardCache cache, ListOnline listOnline,
                                   ListHandler onSection, std::function<void()> onEnd,
                                   SectionLimits limits) {
    return loadListSection(owner, std::move(cache), kReports, std::move(listOnline),
                           std::move(onSection), std::move(onEnd), limits);
}

SectionWatch loadInstitutionReports(QObject* owner, ReportCardCache cache, ListOnline listOnline,
                                    ListHandler onSection, std::function<void()> onEnd,
                                    SectionLimits limits) {
    return loadListSection(owner, std::move(cache), kInstitutionReports, std::move(listOnline),
                           std::move(onSection), std::move(onEnd), limits);
}

// Orders the rows of all three sources through orderedResults, then completes them from the home
// row with the same session id. Home rows therefore count twice, as rows of their own and as a
// source of assignment and lesson values for the others.
db::SqlRows mergeReportCardResults(const db::SqlRows& local, const db::SqlRows& cloud,
                                   const db::SqlRows& home, const QString& studentSlug) {
    QHash<QString, QVariantMap> bySession;
    for (const QVariantMap& row : home) {
        if (textOf(row.value(QStringLiteral("student_slug"))) != studentSlug)
            continue;
        const QString session = textOf(row.value(QStringLiteral("session_id")));
        // insert replaces an earlier entry, so the last home row of a session wins. Rows without a
        // session id stay out of the index.
        if (!session.isEmpty())
            bySession.insert(session, row);
    }
    db::SqlRows joined;
    joined.reserve(local.size() + cloud.size() + home.size());
    joined << local << cloud << home;
    db::SqlRows ordered = db::StudentResultMetrics::orderedResults(joined, studentSlug);
    if (bySession.isEmpty())
        return ordered;
    static const QStringList lessonKeys{
        QStringLiteral("lesson_context"), QStringLiteral("lesson_completed_at"),
        QStringLiteral("lesson_status"), QStringLiteral("lesson_sections_json")};
    for (QVariantMap& row : ordered) {
        // A row without a session id looks up the empty string, which is never a key here, and so
        // passes unchanged.
        const auto found = bySession.constFind(textOf(row.value(QStringLiteral("session_id"))));
        if (found == bySession.constEnd())
            continue;
        // The home row's assignment id replaces whatever the row had, while the lesson values
        // below only fill gaps.
        row.insert(QStringLiteral("remote_assignment_id"),
                   found->value(QStringLiteral("remote_assignment_id")));
        // If the row has lesson_status "done" and no lesson_context, and the home row has "open"
        // and "Unit 3", the row keeps "done" and gains "Unit 3".
        for (const QString& key : lessonKeys) {
            const QVariant theirs = found->value(key);
            if (isNullValue(row.value(key)) && !isNullValue(theirs))
                row.insert(key, theirs);
        }
    }
    return ordered;
}

SectionWatch loadReportCardResults(QObject* owner, ReportCardCache cache, QString studentSlug,
                                   ReportCardResultSources sources, ResultsHandler onSection,
                                   std::function<void()> onEnd, SectionLimits limits) {
    // Goes with its owner; if the load runs to its end first, runResults schedules the deletion.
    auto* anchor = new QObject(owner);
    auto run = std::make_shared<ResultsRun>(ResultsRun{std::move(cache), std::move(studentSlug),
                                                       std::move(sources), std::move(onSection),
                                                       std::move(onEnd), limits});
    async::detach(QStringLiteral("report_cards.results"), runResults(anchor, run));
    return SectionWatch(anchor);
}

QCoro::Task<void> rememberInstitutionReportChange(ReportCardCache cache, ReportCardRecord record,
                                                  bool deleted) {
    const Json slug = json::toStd(record.studentSlug);
    // Handed over with the record id, so that a row is also matched by learner. A saved row
    // without a studentSlug never counts as the same learner's.
    SectionStore::SameRow sameLearner = [slug](const Json& r) {
        const auto rslug = r.find("studentSlug");
        return rslug != r.end() && *rslug == slug;
    };
    // Stays empty for a deletion, so replaceRow gets no new row to put in place of the old one.
    std::optional<Json> row;
    if (!deleted)
        row = record.toJson();
    auto replace = cache.replaceRow(kInstitutionReports, json::toStd(record.id),
                                    std::move(sameLearner), std::move(row));
    co_await std::move(replace);
}

// The two loaders capture this but read deps_ only when they are called, so the constructor body
// can still fill in sections after they are made.
ReportCardProviders::ReportCardProviders(ReportCardProviderDeps deps)
    : deps_(std::move(deps)),
      shared_([this](QObject* owner, const QString& slug, ListHandler deliver) {
          // Copied out of deps_ so that the load holds the repository itself. Only open goes back
          // to this object, which must therefore still exist when the opening starts.
          const std::shared_ptr<ReportCardRepository> repository = deps_.repository;
          const SectionLimits limits = deps_.limits;
          auto open = [this, slug] { return openCache(slug); };
          return afterOpening(
              owner, std::move(open),
              [repository, slug, deliver, limits](QObject* anchor, ReportCardCache cache) {
                  ListOnline online = [repository, slug] {
                      return repository->listForStudent(slug);
                  };
                  loadSharedReportCards(anchor, std::move(cache), std::move(online), deliver,
                                        endingWith(anchor, {}), limits);
              });
      }),
      results_([this](QObject* owner, const QString& slug, ResultsHandler deliver) {
          const ReportCardResultSources sources = deps_.results;
          const SectionLimits limits = deps_.limits;
          auto open = [this, slug] { return openCache(slug); };
          return afterOpening(
              owner, std::move(open),
              [sources, slug, deliver, limits](QObject* anchor, ReportCardCache cache) {
                  // The namespace is spelled out because the member of the same name would
                  // otherwise hide the free function.
                  report_cards::loadReportCardResults(anchor, std::move(cache), slug, sources,
                                                      deliver, endingWith(anchor, {}), limits);
              });
      }) {
    // Has to come before the check below, which refuses an object without sections. A caller may
    // thus leave sections out and give preferences instead.
    if (!deps_.sections)
        deps_.sections = preferencesSections(deps_.preferences);
    if (!deps_.repository || !deps_.sections || !deps_.resolveSyncScope ||
        !deps_.results.localRows || !deps_.results.cloudRows || !deps_.results.homeRows)
        throw std::invalid_argument("ReportCardProviders needs all of its dependencies");
}

// The scope is either a learner's slug or a text from institutionScope; both kinds use the same
// sections store and the same writes_.
QCoro::Task<ReportCardCache> ReportCardProviders::openCache(QString scope) const {
    auto open = ReportCardCache::forStudent(std::move(scope), deps_.sections,
                                            deps_.resolveSyncScope, writes_);
    co_return co_await std::move(open);
}

// The prefix keeps institutions apart from learners in the shared store: the id "42" becomes
// "institution:42" and does not meet a learner whose slug is "42".
QString ReportCardProviders::institutionScope(const QString& franchiseId) {
    return QStringLiteral("institution:") + franchiseId;
}

std::unique_ptr<ReportCardProviders::ListWatch>
ReportCardProviders::watchSharedReportCards(const QString& studentSlug, ListHandler onSection) {
    return shared_.watch(studentSlug, std::move(onSection));
}

std::unique_ptr<ReportCardProviders::ResultsWatch>
ReportCardProviders::watchReportCardResults(const QString& studentSlug, ResultsHandler onSection) {
    return results_.watch(studentSlug, std::move(onSection));
}

// The slug is used as given, so it must be the same text that was passed to
// watchSharedReportCards.
void ReportCardProviders::invalidateSharedReportCards(const QString& studentSlug) {
    shared_.invalidate(studentSlug);
}

void ReportCardProviders::invalidateReportCardResults(const QString& studentSlug) {
    results_.invalidate(studentSlug);
}

// Each call starts its own opening and load and does not go through results_; onEnd runs before
// the outer anchor is let go.
SectionWatch ReportCardProviders::loadReportCardResults(QObject* owner, const QString& studentSlug,
                                                        ResultsHandler onSection,
                                                        std::function<void()> onEnd) {
    const ReportCardResultSources sources = deps_.results;
    const SectionLimits limits = deps_.limits;
    auto open = [this, studentSlug] { return openCache(studentSlug); };
    return afterOpening(
        owner, std::move(open),
        [sources, studentSlug, onSection, onEnd, limits](QObject* anchor, ReportCardCache cache) {
            report_cards::loadReportCardResults(anchor, std::move(cache), studentSlug, sources,
                                                onSection, endingWith(anchor, onEnd), limits);
        });
}

SectionWatch ReportCardProviders::loadInstitutionReports(QObject* owner, const QString& franchiseId,
                                                         ListHandler onSection,
                                                         std::function<void()> onEnd) {
    const std::shared_ptr<ReportCardRepository> repository = deps_.repository;
    const SectionLimits limits = deps_.limits;
    // The scope must be built the same way as in rememberInstitutionReportChange, or a remembered
    // change would land in a cache this load does not read.
    auto open = [this, franchiseId] { return openCache(institutionScope(franchiseId)); };
    return afterOpening(
        owner, std::move(open),
        [repository, onSection, onEnd, limits](QObject* anchor, ReportCardCache cache) {
            ListOnline online = [repository] { return repository->listForCentre(); };
            report_cards::loadInstitutionReports(anchor, std::move(cache), std::move(online),
                                                 onSection, endingWith(anchor, onEnd), limits);
        });
}

// franchiseId picks the cache, while the record's own id and learner slug pick the row in it.
QCoro::Task<void> ReportCardProviders::rememberInstitutionReportChange(QString franchiseId,
                                                                       ReportCardRecord record,
                                                                       bool deleted) {
    auto open = openCache(institutionScope(franchiseId));
    ReportCardCache cache = co_await std::move(open);
    auto remember =
        report_cards::rememberInstitutionReportChange(std::move(cache), std::move(record), deleted);
    co_await std::move(remember);
}

} // namespace tessaly::report_cards
