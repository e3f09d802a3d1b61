#pragma once

#include "app/features/family_school_records/school_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::family {

// One recognised line of a report.
struct ReportTextRow {
    QString text;
    int page = 1;
    std::optional<double> confidence; // 0 to 1; none when the reader gave none

    bool operator==(const ReportTextRow& other) const {
        return text == other.text && page == other.page && confidence == other.confidence;
    }
};

// A mark read from a report, never saved by itself: a percentage, score or symbol (always with
// real numbers), the row it came from and the term column's label (none for a free line or a
// percentage column).
struct SuggestedSchoolMark {
    QString subject;
    SchoolMeasure measure;
    ReportTextRow source;
    std::optional<QString> period;
};

// The rows of a read report and the marks they suggest, in the order found. Rows that fit no
// rule stay as detected text for entering by hand. Immutable.
class SchoolReportDraft {
public:
    explicit SchoolReportDraft(QList<ReportTextRow> rows = {});

    const QList<ReportTextRow>& rows() const { return rows_; }
    const QList<SuggestedSchoolMark>& suggestions() const { return suggestions_; }
    // The distinct periods of the suggestions in order of first appearance, none as "".
    QStringList periods() const;

private:
    QList<ReportTextRow> rows_;
    QList<SuggestedSchoolMark> suggestions_;
};

// The row parser on its own: one line to at most one mark, and a report's rows to its marks.
std::optional<SuggestedSchoolMark> parseReportLine(const ReportTextRow& row);
QList<SuggestedSchoolMark> parseReportRows(const QList<ReportTextRow>& rows);

} // namespace tessaly::family
