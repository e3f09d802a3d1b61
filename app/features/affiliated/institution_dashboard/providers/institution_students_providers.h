#pragma once

#include "app/db_helper/sql.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <functional>

namespace tessaly::screens {

// A value the centre dashboard writes and others hear of.
template <class T> class StateHolder {
public:
    explicit StateHolder(T initial = T()) : value_(std::move(initial)) {}
    const T& value() const { return value_; }
    void set(T value) {
        value_ = std::move(value);
        const auto listeners = listeners_;
        for (const auto& l : listeners)
            l();
    }
    int listen(std::function<void()> listener) {
        listeners_.insert(++next_, std::move(listener));
        return next_;
    }
    void unlisten(int id) { listeners_.remove(id); }

private:
    T value_;
    int next_ = 0;
    QHash<int, std::function<void()>> listeners_;
};

namespace student_filter {
inline const QString kAll = QStringLiteral("all");
inline const QString kCatchupCenter = QStringLiteral("catchup_center");
inline const QString kCatchupHome = QStringLiteral("catchup_home");
} // namespace student_filter

// The learners tab's rows: name or slug containing the lower-cased search text (not trimmed),
// then, unless the mode is "all", only learners with a catch-up target on the day (by slug,
// else learner number), of the mode's target.
db::SqlRows filterInstitutionStudents(const db::SqlRows& source, const QString& query,
                                      const QString& mode, const QMap<QString, QString>& targets);

// The centre dashboard's learner list state for the whole run: the source rows, the search
// text, the filter mode, the day's catch-up targets and the loading flag, and the filtered list
// derived from the first four, recomputed whenever one of them changes.
class InstitutionStudentsProviders {
public:
    InstitutionStudentsProviders();
    InstitutionStudentsProviders(const InstitutionStudentsProviders&) = delete;
    InstitutionStudentsProviders& operator=(const InstitutionStudentsProviders&) = delete;

    StateHolder<db::SqlRows>& studentsSource() { return source_; }
    StateHolder<QString>& studentsSearchQuery() { return query_; }
    StateHolder<QString>& studentFilterMode() { return mode_; }
    StateHolder<QMap<QString, QString>>& catchupTargets() { return targets_; }
    StateHolder<bool>& studentsLoading() { return loading_; }
    // Recomputed with every change of the source, the text, the mode or the targets.
    const db::SqlRows& filteredStudents() const { return filtered_.value(); }
    int listenFilteredStudents(std::function<void()> listener) {
        return filtered_.listen(std::move(listener));
    }
    void unlistenFilteredStudents(int id) { filtered_.unlisten(id); }

private:
    void recompute();

    StateHolder<db::SqlRows> source_;
    StateHolder<QString> query_;
    StateHolder<QString> mode_{student_filter::kAll};
    StateHolder<QMap<QString, QString>> targets_;
    StateHolder<bool> loading_{false};
    StateHolder<db::SqlRows> filtered_;
};

} // namespace tessaly::screens
