#pragma once

#include "app/features/family_school_records/school_record.h"

#include <QList>
#include <QString>
#include <optional>

namespace tessaly::family {

// The texts of one mark row of the record editor as typed.
struct SchoolEntryForm {
    QString subject;
    QString value; // the mark, the earned part of a score, the symbol or the observation's value
    QString outOf;
    QString scale;
    QString notes;
    QString kind = QStringLiteral("percentage"); // "percentage", "score", "symbol", "observation"

    // A row showing a saved or imported entry.
    static SchoolEntryForm fromEntry(const SchoolEntry& entry);
    // Neither a subject nor a value.
    bool blank() const { return subject.trimmed().isEmpty() && value.trimmed().isEmpty(); }
    bool filled() const { return !blank(); }
    // Left out of a save: no subject, no notes, and no value or an observation left as it came.
    bool untouched() const;
};

// The editor's texts, each trimmed when saved.
struct SchoolRecordFormFields {
    QString title;
    QString school;
    QString grade;
    QString period;
    QString date;
    QString curriculum;
    QString notes;
};

// A real calendar day written yyyy-mm-dd from 1900-01-01 to 2100-12-31.
bool schoolFormDateValid(const QString& text);
// A decimal number with "," read as ".", finite; none otherwise.
std::optional<double> schoolFormNumber(const QString& text);

// The index of the first row a save refuses (a row check or a repeated subject), if any.
std::optional<int> schoolFormFaultyRow(const QList<SchoolEntryForm>& rows);

// The record a valid form saves: the fields trimmed, the rows that say something as entries
// (percentages and scores as reals), the file's descriptor and the record it corrects. None
// when the date, a row, or the rule that something is saved fails.
std::optional<SchoolRecordBody> schoolRecordFromForm(const SchoolRecordFormFields& fields,
                                                     const QString& stage, const QString& language,
                                                     const QList<SchoolEntryForm>& rows,
                                                     std::optional<SchoolAttachment> attachment,
                                                     std::optional<QString> replacesId);

} // namespace tessaly::family
