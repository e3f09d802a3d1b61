#pragma once

#include "app/features/evaluation/models/evaluation_session.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::evaluation {

class EvaluationLocalDb;

// The scope of one saved list: a learner, else a centre, else every saved session.
struct EvaluationReportListArgs {
    std::optional<QString> studentId;
    std::optional<QString> franchiseId;
    bool canonicalOnly = false;

    friend bool operator==(const EvaluationReportListArgs&,
                           const EvaluationReportListArgs&) = default;
};
size_t qHash(const EvaluationReportListArgs& args, size_t seed = 0);

// The learner row of each key as the single look-ups find it: the one whose slug is the key,
// else the one whose learner number is (each is unique). Keys of no learner on the device are
// absent. A few reads for any number of keys.
QCoro::Task<QHash<QString, QVariantMap>> learnersByKey(db::DBHelper& database, QStringList keys);

// The saved sessions of a scope, newest first. In the centre scope the learners of the sessions
// are looked up on the device together; sessions of learners not on the device are left out.
QCoro::Task<QList<EvaluationSession>> loadEvaluationReportList(EvaluationLocalDb& store,
                                                               db::DBHelper& database,
                                                               EvaluationReportListArgs args);
// The centre a learner row names: the first of franchise_id, franchiseId, franchiseSlug and
// centreId that is set, trimmed.
QString learnerCentre(const QVariantMap& row);

// The saved lists by scope for the life of the application. A scope loads once; it loads again
// only when invalidated, and keeps its old list shown until the new one arrives.
class EvaluationReportListCache : public QObject {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<QList<EvaluationSession>>(EvaluationReportListArgs)>;

    struct Entry {
        std::optional<QList<EvaluationSession>> sessions;
        bool failed = false;
        bool loading = false;
        int generation = 0;
    };

    explicit EvaluationReportListCache(Loader loader, QObject* parent = nullptr);

    // The entry of a scope, loading it first when it has none.
    const Entry& watch(const EvaluationReportListArgs& args);
    // Loads the scope again.
    void invalidate(const EvaluationReportListArgs& args);

signals:
    void updated(const tessaly::evaluation::EvaluationReportListArgs& args);

private:
    QCoro::Task<void> load(EvaluationReportListArgs args, int generation);

    Loader loader_;
    QHash<EvaluationReportListArgs, Entry> entries_;
};

} // namespace tessaly::evaluation
