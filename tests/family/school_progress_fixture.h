/*
 * Everything here is inline and returned by value, so several test programs can include it without
 * clashing definitions. The entry builders wrap one mark in its measure kind, schoolRecord gathers
 * such entries into a whole record, and schoolDraft starts from the other end, with lines of text
 * as a report reader would deliver them.
 */
#pragma once

#include "app/features/family_school_records/school_record.h"
#include "app/features/family_school_records/school_report_draft.h"

#include <QList>
#include <QString>
#include <QStringList>

// Small builders of records and drafts for the school progress tests and benches.
namespace tessaly::family::test_school {

inline SchoolEntry schoolPct(const char* subject, double value) {
    return {QString::fromUtf8(subject), SchoolMeasure::percentage(SchoolNumber::real(value)), {}};
}
inline SchoolEntry schoolScore(const char* subject, double earned, double outOf) {
    return {QString::fromUtf8(subject),
            SchoolMeasure::score(SchoolNumber::real(earned), SchoolNumber::real(outOf)),
            {}};
}
inline SchoolEntry schoolSymbol(const char* subject, const char* value, const char* scale = "A-E") {
    return {QString::fromUtf8(subject),
            SchoolMeasure::symbol(QString::fromUtf8(value), QString::fromUtf8(scale)),
            {}};
}

// A saved record of Greenfield, grade 4, CAPS, in English, unless changed after.
inline SchoolRecord schoolRecord(const char* id, const char* date,
                                 QList<SchoolEntry> entries = {}) {
    SchoolRecord r;
    r.id = QString::fromUtf8(id);
    r.status = QStringLiteral("saved");
    r.stage = QStringLiteral("school");
    r.language = QStringLiteral("en");
    // The id goes into the title, so the id "a" gives "Report a" and a test can tell records apart
    // by their titles.
    r.title = QStringLiteral("Report ") + r.id;
    r.date = QString::fromUtf8(date);
    r.period = QStringLiteral("Term");
    r.school = QStringLiteral("Greenfield");
    r.grade = QStringLiteral("4");
    r.curriculum = QStringLiteral("CAPS");
    r.entries = std::move(entries);
    return r;
}

// The lines become rows in list order, with the same page and confidence on each. Passing
// std::nullopt gives rows without a confidence.
inline SchoolReportDraft schoolDraft(const QStringList& lines,
                                     std::optional<double> confidence = 0.9, int page = 1) {
    QList<ReportTextRow> rows;
    for (const QString& l : lines)
        rows.append(ReportTextRow{l, page, confidence});
    return SchoolReportDraft(rows);
}

} // namespace tessaly::family::test_school
