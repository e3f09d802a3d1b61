#pragma once

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/core/serial_work.h"
#include "app/features/report_cards/report_card_store.h"
#include "app/session/session_scope.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::report_cards {

// One emission of a saved-then-online load.
template <class T> struct ReportCardSection {
    T value{};
    bool loading = false;      // the saved emission, while the online value is awaited
    bool remoteFailed = false; // the online load failed; value is the saved one
    bool cacheFailed = false;  // the saved value could not be read; value is the fallback
};

// One queue per section key, so a read-change-write of a section never interleaves with another
// write of it. Built once and handed to every cache opened over the same store.
class SectionWrites {
public:
    // The key's queue; queues with nothing left to run are let go.
    async::SerialWork& of(const QString& key);
    int size() const { return int(queues_.size()); }

private:
    QHash<QString, std::shared_ptr<async::SerialWork>> queues_;
};

// JSON sections in a section store (the database's, see report_card_tables.h), under the
// account's sync scope, a learner's or a centre's scope and a section name. Without a sync scope
// or a store nothing is read or written. Holds no data: open one per use.
class ReportCardCache {
public:
    // Without writes, update() runs without a queue.
    ReportCardCache(std::shared_ptr<SectionStore> store, std::optional<QString> syncScope,
                    QString scope, std::shared_ptr<SectionWrites> writes = nullptr);
    // Over the sections of a preferences store, as earlier versions kept them.
    ReportCardCache(Preferences* preferences, std::optional<QString> syncScope, QString scope,
                    std::shared_ptr<SectionWrites> writes = nullptr);

    // Bound to the sync scope the resolver answers now. Serves centre scopes too
    // ("institution:" and the centre id).
    static QCoro::Task<ReportCardCache> forStudent(QString scope,
                                                   std::shared_ptr<SectionStore> store,
                                                   SyncScopeResolver resolveScope,
                                                   std::shared_ptr<SectionWrites> writes = nullptr);

    const std::optional<QString>& syncScope() const { return syncScope_; }
    const QString& scope() const { return scope_; }
    // "report_card_v1:" and the compact JSON of [sync scope, scope, section].
    QString keyOf(const QString& section) const;

    // The stored value; none without a sync scope, a stored value or on any failure.
    QCoro::Task<std::optional<Json>> read(QString section) const;
    // The object elements of a stored list, in order; empty otherwise.
    QCoro::Task<QList<Json>> rows(QString section) const;
    // The elements of a stored list packed, unparsed (unpackedRows); empty otherwise or on any
    // failure.
    QCoro::Task<PackedRows> packedRows(QString section) const;
    // Failures are ignored; nothing is written without a sync scope.
    QCoro::Task<void> write(QString section, Json value) const;
    // Reads the rows, changes them and writes them back, after every earlier write of the key
    // queued through the same writes; nothing happens without a sync scope.
    QCoro::Task<void> update(QString section, std::function<QList<Json>(QList<Json>)> change) const;
    // Writes the rows after every earlier queued write of the key.
    QCoro::Task<void> writeRows(QString section, QList<Json> rows) const;
    // Drops the rows whose "id" equals id and which same holds, then appends the row, if any,
    // after every earlier queued write of the key; as update() with that change, but the store
    // touches only the rows of that id.
    QCoro::Task<void> replaceRow(QString section, Json id, SectionStore::SameRow same,
                                 std::optional<Json> row) const;

    using StoreJob = std::function<QCoro::Task<void>(SectionStore& store, QString key)>;

private:
    QCoro::Task<void> queued(const QString& section, StoreJob job) const;

    std::shared_ptr<SectionStore> store_;
    std::optional<QString> syncScope_;
    QString scope_;
    std::shared_ptr<SectionWrites> writes_;
};

struct SectionLimits {
    std::chrono::milliseconds saved{8000};
    std::chrono::milliseconds online{8000};
};

// A running saved-then-online load: cancel() or its owner's end stops it before its next step.
class SectionWatch {
public:
    SectionWatch() = default;
    explicit SectionWatch(QObject* anchor) : anchor_(anchor) {}
    void cancel();
    bool isActive() const { return !anchor_.isNull(); }

private:
    QPointer<QObject> anchor_;
};

// The two loaders of a section of any value, what hears its emissions and its end.
template <class T> struct SectionLoad {
    T fallback{};
    std::function<QCoro::Task<T>()> readSaved;
    std::function<QCoro::Task<T>()> fetchOnline;
    std::function<void(const ReportCardSection<T>&)> onSection;
    std::function<void()> onEnd;
    SectionLimits limits;
};

namespace detail {

template <class T> QCoro::Task<T> callSectionLoader(std::function<QCoro::Task<T>()> loader) {
    auto task = loader();
    co_return co_await std::move(task);
}

template <class T>
async::OwnedTask runSection(QObject* anchor, std::shared_ptr<SectionLoad<T>> run) {
    ReportCardSection<T> first;
    try {
        auto saved = async::withTimeout(callSectionLoader<T>(run->readSaved), run->limits.saved,
                                        QStringLiteral("saved section"));
        first.value = co_await std::move(saved);
    } catch (...) {
        first.value = run->fallback;
        first.cacheFailed = true;
    }
    first.loading = true;
    const QPointer<QObject> alive(anchor);
    if (run->onSection)
        run->onSection(first);
    // A listener that went with the first emission asks for nothing online.
    if (!alive)
        co_return;
    ReportCardSection<T> second;
    try {
        auto online = async::withTimeout(callSectionLoader<T>(run->fetchOnline), run->limits.online,
                                         QStringLiteral("online section"));
        second.value = co_await std::move(online);
    } catch (...) {
        second.value = first.value;
        second.remoteFailed = true;
        second.cacheFailed = first.cacheFailed;
    }
    if (run->onSection)
        run->onSection(second);
    if (!alive)
        co_return;
    if (run->onEnd)
        run->onEnd();
    if (alive)
        alive->deleteLater();
}

} // namespace detail

// Emits the saved value (or the fallback with cacheFailed) with the loading flag, then the online
// value, or the first value again with remoteFailed; then ends (onEnd). Never fails: each loader
// has its limit and its failure becomes a flag. A watch cancelled after the first emission asks
// for nothing online.
template <class T> SectionWatch loadSection(QObject* owner, SectionLoad<T> load) {
    auto* anchor = new QObject(owner);
    auto run = std::make_shared<SectionLoad<T>>(std::move(load));
    // Watched before the load starts: its first emission can already cancel it.
    SectionWatch watch(anchor);
    async::detach(QStringLiteral("report_cards.section"), detail::runSection<T>(anchor, run));
    return watch;
}

using SectionLoader = std::function<QCoro::Task<QList<Json>>()>;
using RowsSection = ReportCardSection<QList<Json>>;
using SectionHandler = std::function<void(const RowsSection&)>;

// The rows form the centre dashboard's own sections use.
SectionWatch loadReportCardSection(QObject* owner, QList<Json> fallback, SectionLoader readSaved,
                                   SectionLoader fetchOnline, SectionHandler onSection,
                                   std::function<void()> onEnd = {}, SectionLimits limits = {});

} // namespace tessaly::report_cards
