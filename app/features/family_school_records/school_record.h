#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tessaly::family {

inline const QString kSchoolRecordsVersion = QStringLiteral("school-records-v1");

// A number of a school record as the document holds it: a whole number and a real stay apart,
// so the real 75 reads "75.0" and the whole 75 reads "75".
struct SchoolNumber {
    double value = 0;
    bool whole = false;

    static SchoolNumber integer(qint64 value) { return {double(value), true}; }
    static SchoolNumber real(double value) { return {value, false}; }

    // A whole number without a decimal point; a real in its shortest form that reads back to the
    // same value, always with a fractional part.
    QString text() const;
    bool operator==(const SchoolNumber& other) const {
        return value == other.value && whole == other.whole;
    }
};

enum class SchoolMeasureKind { Percentage, Score, Symbol, Observation };

// One mark of an entry. Percentage: `value`; score: `earned` of `outOf`; symbol and
// observation: `text` (the symbol, or "not-yet", "practising", "consistent") on `scale`.
struct SchoolMeasure {
    SchoolMeasureKind kind = SchoolMeasureKind::Symbol;
    SchoolNumber value;
    SchoolNumber earned;
    SchoolNumber outOf;
    QString text;
    QString scale;

    static SchoolMeasure percentage(SchoolNumber value);
    static SchoolMeasure score(SchoolNumber earned, SchoolNumber outOf);
    static SchoolMeasure symbol(QString value, QString scale = {});
    static SchoolMeasure observation(QString value, QString scale = {});

    // "percentage", "score", "symbol" or "observation".
    QString kindName() const;
    bool operator==(const SchoolMeasure& other) const;
};

struct SchoolEntry {
    QString subject;
    SchoolMeasure measure;
    QString notes;

    bool operator==(const SchoolEntry& other) const {
        return subject == other.subject && measure == other.measure && notes == other.notes;
    }
};

// The report file of a record or a save command.
struct SchoolAttachment {
    QString fileName;
    QString contentType; // "application/pdf", "image/png" or "image/jpeg"
    qint64 bytes = 0;
    QString sha256; // 64 lowercase hexadecimal digits

    bool operator==(const SchoolAttachment& other) const {
        return fileName == other.fileName && contentType == other.contentType &&
               bytes == other.bytes && sha256 == other.sha256;
    }
};

// What a save sends as its record: the editor's texts (date as yyyy-mm-dd), "preschool" or
// "school", "en" or "af", the entries, and the record it corrects.
struct SchoolRecordBody {
    QString title;
    QString school;
    QString grade;
    QString period;
    QString date;
    QString curriculum;
    QString notes;
    QString stage;
    QString language;
    QList<SchoolEntry> entries;
    std::optional<SchoolAttachment> attachment;
    std::optional<QString> replacesId;
};

// One record of a learner exactly as the back-end's checks let it through (school_record_json.h
// reads it): every heading text present, at most 30 entries, each measure within its rules.
struct SchoolRecord {
    QString id;
    QString status; // "saved", "pending-file" or "archived"
    std::optional<QString> supersededBy;
    QString stage;    // "preschool" or "school"
    QString language; // the report's, "en" or "af"
    QString title;
    QString date;
    QString period;
    QString school;
    QString grade;
    QString curriculum;
    QString notes;
    QList<SchoolEntry> entries;
    // The descriptor as sent when it has the descriptor's shape; not checked with the record.
    std::optional<SchoolAttachment> attachment;
    bool hasFile = false; // only the value true counts

    static constexpr int kMaxEntries = 30;

    // Saved and not corrected by a later record.
    bool current() const;
    // The editor's body for a correction of this record: the heading, entries and notes copied,
    // no attachment, replacing this record.
    SchoolRecordBody correction() const;
};

// One page of the records list.
struct SchoolRecordsPage {
    QList<SchoolRecord> items;
    std::optional<QString> nextCursor;
    bool canManage = false;
};

// A save or an archive as it is kept on the device and sent, with its random version-4
// requestId. The text is the command's JSON exactly as stored: a retry sends it unchanged.
class SchoolCommand {
public:
    // A new save of the body (its attachment as given) or a new archive of a record.
    static SchoolCommand save(const SchoolRecordBody& record);
    static SchoolCommand archive(const QString& recordId);
    // A stored command's text; none when it is no JSON object.
    static std::optional<SchoolCommand> fromText(const QByteArray& text);

    const QByteArray& text() const { return text_; }
    const QString& kind() const { return kind_; } // "save" or "archive" (else as stored)
    const QString& requestId() const { return requestId_; }
    const QString& recordId() const { return recordId_; } // an archive's
    // A save's record as far as it can be read.
    const std::optional<SchoolRecordBody>& record() const { return record_; }
    // A save's attachment when its descriptor is whole.
    std::optional<SchoolAttachment> attachment() const;

    bool operator==(const SchoolCommand& other) const { return text_ == other.text_; }

private:
    QByteArray text_;
    QString kind_;
    QString requestId_;
    QString recordId_;
    std::optional<SchoolRecordBody> record_;
};

// The display text of a measure: "75%", "75.0%", "18 / 20", the symbol, or "Not yet observed",
// "Developing with practice" and "Consistently observed" for an observation (any value but the
// first two reads as the last).
QString schoolMeasureText(const SchoolMeasure& measure);

// A record's grade in one form however it was typed: "Grade 3", "grade 3", "Gr. 3", "Graad 3"
// and "3" all read "3" ("grade r" reads "R"); a preschool group's name stays as it is.
QString schoolGradeText(const QString& grade);

// The compact JSON text of [stage, school, grade, language, curriculum], the grade in its one
// form: records with equal texts can be compared over time.
QString schoolInsightContext(const SchoolRecord& record);

} // namespace tessaly::family
