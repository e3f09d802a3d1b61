#pragma once

#include "app/db_helper/sql.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/features/report_cards/report_card_record.h"
#include "app/features/report_cards/report_card_repository.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::report_cards {

using ListSection = ReportCardSection<ReportCardListResult>;
using ListHandler = std::function<void(const ListSection&)>;
using ResultsSection = ReportCardSection<db::SqlRows>;
using ResultsHandler = std::function<void(const ResultsSection&)>;
using ListOnline = std::function<QCoro::Task<ReportCardListResult>()>;

// Where a learner's results come from: the local rows, the cloud copy and the completed home
// lessons. The last two fail when they cannot be read (the loader marks remoteFailed).
struct ReportCardResultSources {
    std::function<QCoro::Task<db::SqlRows>(QString slug)> localRows;
    std::function<QCoro::Task<db::SqlRows>(QString slug)> cloudRows;
    std::function<QCoro::Task<QList<Json>>(QString slug)> homeRows;
};

// The saved rows as records without the permission; throws when one cannot be read.
ReportCardListResult savedListOf(const QList<Json>& rows);
// The section's saved rows read as savedListOf reads them, a few milliseconds of them a turn: a
// centre's thousands of records would hold the GUI thread for many frames in one go.
QCoro::Task<ReportCardListResult> readSavedList(ReportCardCache cache, QString section);
QList<Json> rowsOf(const QList<ReportCardRecord>& records);

// A learner's report list: the saved "reports", then the server's list, which is saved first.
SectionWatch loadSharedReportCards(QObject* owner, ReportCardCache cache, ListOnline listOnline,
                                   ListHandler onSection, std::function<void()> onEnd = {},
                                   SectionLimits limits = {});

// The local, cloud and home-lesson rows merged: the learner's rows newest first without
// duplicates, each filled with what its home lesson knows of its session.
db::SqlRows mergeReportCardResults(const db::SqlRows& local, const db::SqlRows& cloud,
                                   const db::SqlRows& home, const QString& studentSlug);

// The learner's merged results: the local rows with the saved cloud and home rows, then with
// both refreshed (each saved in its own section). A local failure shows as cacheFailed.
SectionWatch loadReportCardResults(QObject* owner, ReportCardCache cache, QString studentSlug,
                                   ReportCardResultSources sources, ResultsHandler onSection,
                                   std::function<void()> onEnd = {}, SectionLimits limits = {});

// A centre's report list ("institution:" + franchise id): saved, then the server's.
SectionWatch loadInstitutionReports(QObject* owner, ReportCardCache cache, ListOnline listOnline,
                                    ListHandler onSection, std::function<void()> onEnd = {},
                                    SectionLimits limits = {});

// The saved centre list after a change the caller already made on the server: the record's
// rows (same id and learner, compared as JSON) go, and the record is appended unless deleted.
QCoro::Task<void> rememberInstitutionReportChange(ReportCardCache cache, ReportCardRecord record,
                                                  bool deleted = false);

// Streams shared by key while watched: the first watch starts the load, later ones get the
// latest emission at once and every one after it, and the last watch gone stops it and drops
// the entry. invalidate() reloads a watched key.
template <class T> class SectionFamily {
public:
    using Section = ReportCardSection<T>;
    using Handler = std::function<void(const Section&)>;
    // Starts a load whose anchors are children of owner; deliver reaches the key's watchers.
    using Start = std::function<SectionWatch(QObject* owner, const QString& key, Handler deliver)>;

    struct Entry {
        QHash<int, Handler> handlers;
        std::optional<Section> latest;
        SectionWatch running;
        int generation = 0;
    };
    struct Core {
        Start start;
        QObject owner;
        QHash<QString, Entry> entries;
        int nextWatch = 0;
    };

    class Watch {
    public:
        ~Watch() {
            const auto core = core_.lock();
            if (!core)
                return;
            auto it = core->entries.find(key_);
            if (it == core->entries.end())
                return;
            it->handlers.remove(id_);
            if (it->handlers.isEmpty()) {
                SectionWatch running = it->running;
                core->entries.erase(it);
                running.cancel();
            }
        }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        friend class SectionFamily;
        Watch(std::weak_ptr<Core> core, QString key, int id)
            : core_(std::move(core)), key_(std::move(key)), id_(id) {}
        std::weak_ptr<Core> core_;
        QString key_;
        int id_;
    };

    explicit SectionFamily(Start start) : core_(std::make_shared<Core>()) {
        core_->start = std::move(start);
    }

    std::unique_ptr<Watch> watch(const QString& key, Handler handler) {
        const int id = ++core_->nextWatch;
        auto it = core_->entries.find(key);
        const bool fresh = it == core_->entries.end();
        if (fresh)
            it = core_->entries.insert(key, Entry{});
        it->handlers.insert(id, handler);
        std::unique_ptr<Watch> watch(new Watch(core_, key, id));
        if (fresh)
            beginLater(key);
        else if (it->latest && handler)
            handler(*it->latest);
        return watch;
    }

    // A watched key loads again from its saved value; an unwatched one has nothing to reload.
    void invalidate(const QString& key) {
        auto it = core_->entries.find(key);
        if (it == core_->entries.end())
            return;
        SectionWatch running = it->running;
        it->latest.reset();
        running.cancel();
        beginLater(key);
    }

    std::optional<Section> latest(const QString& key) const {
        const auto it = core_->entries.constFind(key);
        return it == core_->entries.constEnd() ? std::nullopt : it->latest;
    }
    bool watched(const QString& key) const { return core_->entries.contains(key); }
    int size() const { return int(core_->entries.size()); }

private:
    // On a later turn, so the watcher holds its watch before the first emission reaches it.
    void beginLater(const QString& key) {
        std::weak_ptr<Core> weak = core_;
        QMetaObject::invokeMethod(
            &core_->owner,
            [weak, key] {
                const auto core = weak.lock();
                if (!core)
                    return;
                const auto it = core->entries.find(key);
                if (it != core->entries.end() && !it->running.isActive() && !it->latest)
                    begin(core, key);
            },
            Qt::QueuedConnection);
    }

    static void begin(const std::shared_ptr<Core>& core, const QString& key) {
        auto it = core->entries.find(key);
        const int generation = ++it->generation;
        // The load of this generation lives below its own anchor: cancelling deletes it.
        auto* anchor = new QObject(&core->owner);
        const QPointer<QObject> guard(anchor);
        it->running = SectionWatch(anchor);
        std::weak_ptr<Core> weak = core;
        Handler deliver = [weak, key, generation, guard](const Section& section) {
            const auto alive = weak.lock();
            if (!alive)
                return;
            auto entry = alive->entries.find(key);
            if (entry == alive->entries.end() || entry->generation != generation)
                return;
            entry->latest = section;
            // The handlers as they were, so a handler may drop its own watch.
            const QHash<int, Handler> now = entry->handlers;
            for (const Handler& h : now) {
                if (h)
                    h(section);
            }
            // A last watcher that left during this emission stops the load before its next
            // step, even one that started inside the watch's own start.
            const auto after = alive->entries.find(key);
            if ((after == alive->entries.end() || after->generation != generation) && guard)
                delete guard.data();
        };
        core->start(anchor, key, std::move(deliver));
    }

    std::shared_ptr<Core> core_;
};

// What the report card providers are built over: the one repository of the run, the
// section store, the sync scope and the result sources.
struct ReportCardProviderDeps {
    std::shared_ptr<ReportCardRepository> repository;
    // Where the sections are kept (the database's, report_card_tables.h).
    std::shared_ptr<SectionStore> sections;
    // Without sections: the sections of this preferences store, as earlier versions kept them.
    Preferences* preferences = nullptr;
    SyncScopeResolver resolveSyncScope;
    ReportCardResultSources results;
    SectionLimits limits;
};

// The keyed registry of the learner streams, built once by the composition root: a learner's
// report list and merged results, shared while watched; and the caches of report sections,
// which share one write queue per key.
class ReportCardProviders {
public:
    using ListWatch = SectionFamily<ReportCardListResult>::Watch;
    using ResultsWatch = SectionFamily<db::SqlRows>::Watch;

    // Every dependency is required (std::invalid_argument).
    explicit ReportCardProviders(ReportCardProviderDeps deps);

    const std::shared_ptr<ReportCardRepository>& repository() const { return deps_.repository; }
    QCoro::Task<ReportCardCache> openCache(QString scope) const;

    std::unique_ptr<ListWatch> watchSharedReportCards(const QString& studentSlug,
                                                      ListHandler onSection);
    std::unique_ptr<ResultsWatch> watchReportCardResults(const QString& studentSlug,
                                                         ResultsHandler onSection);
    void invalidateSharedReportCards(const QString& studentSlug);
    void invalidateReportCardResults(const QString& studentSlug);
    const SectionFamily<ReportCardListResult>& sharedReportCards() const { return shared_; }
    const SectionFamily<db::SqlRows>& reportCardResults() const { return results_; }

    // Unshared runs for callers that load once (report management, the centre list).
    SectionWatch loadReportCardResults(QObject* owner, const QString& studentSlug,
                                       ResultsHandler onSection, std::function<void()> onEnd = {});
    SectionWatch loadInstitutionReports(QObject* owner, const QString& franchiseId,
                                        ListHandler onSection, std::function<void()> onEnd = {});
    QCoro::Task<void> rememberInstitutionReportChange(QString franchiseId, ReportCardRecord record,
                                                      bool deleted = false);
    static QString institutionScope(const QString& franchiseId);

private:
    ReportCardProviderDeps deps_;
    std::shared_ptr<SectionWrites> writes_ = std::make_shared<SectionWrites>();
    SectionFamily<ReportCardListResult> shared_;
    SectionFamily<db::SqlRows> results_;
};

} // namespace tessaly::report_cards
