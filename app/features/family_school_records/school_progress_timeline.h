#pragma once

#include "app/features/family_school_records/school_record.h"
#include "app/features/family_school_records/school_report_draft.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tessaly::family {

// One mark on a timeline: its own copy of the measure, the saved record it came from (none for
// a read report) or the report page it was read on (none for a record).
struct SchoolProgressPoint {
    SchoolMeasure measure;
    std::shared_ptr<const SchoolRecord> sourceRecord;
    std::optional<int> sourcePage;

    // A percentage as it is, a score as earned / outOf × 100 (not rounded); none for a symbol or
    // an observation, which never become numbers.
    std::optional<double> percent() const;
};

// One measurement followed across the periods: the same subject name (as written) on the same
// kind, total and scale.
struct SchoolProgressSubject {
    QString key;
    QString name;
    SchoolMeasure measure; // of the first point filed
    // One list per period, in period order; a period may hold none or several.
    QList<QList<SchoolProgressPoint>> points;
    // A read report whose first period is its marks without a term: nothing compares the first
    // period with the second.
    bool firstPeriodUnlabelled = false;

    bool numeric() const;
    // The one point of a period; none when it holds none or more than one.
    const SchoolProgressPoint* at(int index) const;
    // Percentage points from the period before to this one, when both hold one numeric point.
    // A gap is never read as zero.
    std::optional<double> changeAt(int index) const;
};

// A comparable series of reports: records of one school context (or one record whose context is
// incomplete), or the marks of one read report. Built afresh from its inputs; holds no state.
class SchoolProgressTimeline {
public:
    SchoolProgressTimeline(QString key, QString label, QStringList periods,
                           QMap<QString, QString> context = {}, bool draft = false);

    QString key;
    QString label;
    QStringList periods;
    QMap<QString, QString> context; // school, stage, grade, language, curriculum of the latest
    bool draft = false;
    QList<SchoolProgressSubject> subjects;

    // Files a point under its subject (made on first use) in the period of that index.
    void add(int periodIndex, const QString& subject, SchoolProgressPoint point);

    // The current records grouped by context, each group's subjects sorted by name, the group
    // with the newest report first.
    static QList<SchoolProgressTimeline> fromRecords(const QList<SchoolRecord>& records);
    // The suggested marks of one report by term ("" for marks without one, first).
    static SchoolProgressTimeline fromDraft(const SchoolReportDraft& draft);

    static inline const QString kDraftKey = QStringLiteral("draft");
    static inline const QString kIncompletePrefix = QStringLiteral("incomplete:");

private:
    // Where each subject was filed, by a key far cheaper than the subject key; checked on use,
    // since the subjects may have been sorted or changed since.
    QHash<QString, qsizetype> filed_;
};

// The subject key: the compact JSON text of [name, kind, outOf as a real or null, scale or null].
QString schoolProgressSubjectKey(const QString& name, const SchoolMeasure& measure);

// The marks of one read report that share a subject, a kind and a total, in the draft's order.
struct SchoolPdfSeries {
    QString key; // subject, NUL, kind, NUL, outOf as text (nothing without one)
    QList<SuggestedSchoolMark> marks;
};
QList<SchoolPdfSeries> schoolPdfSeries(const SchoolReportDraft& draft);
// A mark as a percentage; none for a symbol.
std::optional<double> schoolPdfValue(const SuggestedSchoolMark& mark);
// From the first to the last labelled term of a series: none unless every mark has a value and
// a term label ending in a distinct whole number; the terms between do not count.
std::optional<double> schoolPdfChange(const SchoolPdfSeries& series);

// A change with one decimal and its sign: "+12.5", "+0.0", "-3.0".
QString schoolSignedChange(double change);

} // namespace tessaly::family
