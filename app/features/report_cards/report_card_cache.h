#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/session/session_scope.h"

#include <QCoro/QCoroTask>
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

// JSON sections in the preferences store, under the account's sync scope, a learner's or a
// centre's scope and a section name. Without a sync scope nothing is read or written. Holds no
// data: open one per use.
class ReportCardCache {
public:
    ReportCardCache(Preferences* preferences, std::optional<QString> syncScope, QString scope);

    // Bound to the sync scope the resolver answers now. Serves centre scopes too
    // ("institution:" and the centre id).
    static QCoro::Task<ReportCardCache> forStudent(QString scope, Preferences* preferences,
                                                   SyncScopeResolver resolveScope);

    const std::optional<QString>& syncScope() const { return syncScope_; }
    const QString& scope() const { return scope_; }
    // "report_card_v1:" and the compact JSON of [sync scope, scope, section].
    QString keyOf(const QString& section) const;

    // The stored value; none without a sync scope, a stored value or on any failure.
    QCoro::Task<std::optional<Json>> read(QString section) const;
    // The object elements of a stored list, in order; empty otherwise.
    QCoro::Task<QList<Json>> rows(QString section) const;
    // Failures are ignored; nothing is written without a sync scope.
    QCoro::Task<void> write(QString section, Json value) const;

private:
    Preferences* preferences_;
    std::optional<QString> syncScope_;
    QString scope_;
};

using SectionLoader = std::function<QCoro::Task<QList<Json>>()>;
using RowsSection = ReportCardSection<QList<Json>>;
using SectionHandler = std::function<void(const RowsSection&)>;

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

// Emits the saved value (or the fallback with cacheFailed) with the loading flag, then the online
// value, or the first value again with remoteFailed; then ends (onEnd). Never fails: each loader
// has its limit and its failure becomes a flag. A watch cancelled after the first emission asks
// for nothing online.
SectionWatch loadReportCardSection(QObject* owner, QList<Json> fallback, SectionLoader readSaved,
                                   SectionLoader fetchOnline, SectionHandler onSection,
                                   std::function<void()> onEnd = {}, SectionLimits limits = {});

} // namespace tessaly::report_cards
