#pragma once

#include "app/features/family_school_records/school_record.h"
#include "app/features/family_school_records/school_report_draft.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>

namespace tessaly::family {

// What a review hands back: the ticked marks as entries (empty notes) in suggestion order and
// their reporting period (none for marks without a term).
struct SchoolReportImport {
    QList<SchoolEntry> entries;
    std::optional<QString> period;
};

// The choices of one report review: which term is shown, which suggested marks may be ticked
// and whether the ticked ones may be added. Subjects compare trimmed and lower-cased.
class SchoolReviewSelection {
public:
    // `maximum`: how many marks the record may still take; `existing`: the subjects already in
    // the form; `recordPeriod`: the form's period once it holds a filled row.
    SchoolReviewSelection(QList<SuggestedSchoolMark> suggestions, QStringList periods, int maximum,
                          const QStringList& existing, std::optional<QString> recordPeriod);

    const QList<SuggestedSchoolMark>& suggestions() const { return suggestions_; }
    const QStringList& periods() const { return periods_; }
    const std::optional<QString>& period() const { return period_; }
    const std::set<int>& selection() const { return selection_; }
    int maximum() const { return maximum_; }
    const std::optional<QString>& recordPeriod() const { return recordPeriod_; }

    // A term field is offered when some period has a label.
    bool offersPeriods() const;
    // Marks of a period may be imported: it is unlabelled, the form has no period yet, or it is
    // the form's own.
    bool allowedPeriod(const QString& period) const;
    bool existingSubject(int index) const;

    // The suggestions of the chosen period, in order; none while no period is chosen.
    QList<int> shown() const;
    QList<int> selectable() const;
    bool unique() const;
    bool canSelectAll() const;
    bool canAdd() const;
    bool overMaximum() const { return int(selection_.size()) > maximum_; }

    // Chooses a period and empties the selection.
    void choose(const QString& period);
    void set(int index, bool selected);
    void selectAll();
    void clear() { selection_.clear(); }

    SchoolReportImport result() const;

    // A row read with a confidence under 0.7; a row without one counts as sure.
    static bool uncertain(const ReportTextRow& row) { return row.confidence.value_or(1.0) < 0.7; }

private:
    QString currentPeriod() const { return period_.value_or(QString()); }

    QList<SuggestedSchoolMark> suggestions_;
    QStringList periods_;
    QList<QString> subjects_; // normalised, per suggestion
    QSet<QString> existing_;  // normalised
    int maximum_ = 0;
    std::optional<QString> recordPeriod_;
    std::optional<QString> period_;
    std::set<int> selection_;
};

// Trimmed and lower-cased, as subjects and periods are compared.
QString schoolSubjectFold(const QString& text);

} // namespace tessaly::family
