/*
 * Turns the texts typed in the record editor into a record body ready to save, and turns an
 * existing entry back into editor texts. Untouched rows are skipped, the others are parsed one by
 * one, and the first refused or repeated one stops the reading with its index. The faulty-row
 * lookup and the save share that one pass, so they agree on which row is wrong. Nothing here keeps
 * state: bad input gives an empty optional or an index, not an exception.
 */
#include "app/features/family_school_records/school_record_form.h"

#include "app/features/family_school_records/school_review_selection.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <cmath>
#include <variant>

namespace tessaly::family {
namespace {

std::optional<SchoolEntry> formEntry(const SchoolEntryForm& row) {
    const QString subject = row.subject.trimmed();
    if (subject.isEmpty())
        return std::nullopt;
    SchoolEntry e{subject, {}, row.notes.trimmed()};
    if (row.kind == u"percentage" || row.kind == u"score") {
        const auto value = schoolFormNumber(row.value);
        const auto outOf =
            row.kind == u"score" ? schoolFormNumber(row.outOf) : std::optional<double>(100.0);
        // The optionals are tested before they are dereferenced. A percentage is treated as a mark
        // out of 100, so "75,5" passes as 75.5 and "101" is refused; a score of 18 out of 20
        // passes, while 21 out of 20 or anything out of 0 is refused.
        if (!value || !outOf || *value < 0 || *outOf <= 0 || *outOf > 100000 || *value > *outOf)
            return std::nullopt;
        e.measure = row.kind == u"score" ? SchoolMeasure::score(SchoolNumber::real(*value),
                                                                SchoolNumber::real(*outOf))
                                         : SchoolMeasure::percentage(SchoolNumber::real(*value));
        return e;
    }
    const QString value = row.value.trimmed();
    const QString scale = row.scale.trimmed();
    // Symbols and observations need both a value of 1 to 24 UTF-16 units after trimming and a
    // scale.
    if (value.isEmpty() || value.size() > 24 || scale.isEmpty())
        return std::nullopt;
    if (row.kind == u"symbol")
        e.measure = SchoolMeasure::symbol(value, scale);
    else if (row.kind == u"observation")
        e.measure = SchoolMeasure::observation(value, scale);
    else
        return std::nullopt;
    return e;
}

} // namespace

SchoolEntryForm SchoolEntryForm::fromEntry(const SchoolEntry& entry) {
    SchoolEntryForm f;
    const SchoolMeasure& m = entry.measure;
    f.subject = entry.subject;
    f.notes = entry.notes;
    f.kind = m.kindName();
    switch (m.kind) {
    case SchoolMeasureKind::Percentage:
        // The text keeps whole and real apart, "75" or "75.0", but reading the row back gives the
        // real 75 for both.
        f.value = m.value.text();
        break;
    case SchoolMeasureKind::Score:
        f.value = m.earned.text();
        f.outOf = m.outOf.text();
        break;
    case SchoolMeasureKind::Symbol:
    case SchoolMeasureKind::Observation:
        f.value = m.text;
        f.scale = m.scale;
        break;
    }
    return f;
}

bool SchoolEntryForm::untouched() const {
    if (!subject.trimmed().isEmpty() || !notes.trimmed().isEmpty())
        return false;
    // An observation row can hold "practising" before anyone types, so that value alone doesn't
    // count as input. Notes without a subject do count, and formEntry then refuses the row.
    return value.trimmed().isEmpty() || (kind == u"observation" && value == u"practising");
}

bool schoolFormDateValid(const QString& text) {
    const QString date = text.trimmed();
    // Only the form yyyy-mm-dd of a day that exists: no rolling over, no short fields.
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    // Writing the parsed day back must give the same text.
    if (!d.isValid() || d.toString(QStringLiteral("yyyy-MM-dd")) != date)
        return false;
    // With fixed-width yyyy-mm-dd, text order is date order.
    return date >= QStringLiteral("1900-01-01") && date <= QStringLiteral("2100-12-31");
}

std::optional<double> schoolFormNumber(const QString& text) {
    QString t = text.trimmed();
    // A comma is always the decimal sign, never a group separator: "1,5" reads 1.5, and "1,234.5"
    // becomes "1.234.5" and is refused.
    t.replace(u',', u'.');
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {

// The entries of the rows that say something; the index of the first row at fault otherwise.
std::variant<QList<SchoolEntry>, int> formEntries(const QList<SchoolEntryForm>& rows) {
    QList<SchoolEntry> entries;
    QSet<QString> subjects;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].untouched())
            continue;
        auto entry = formEntry(rows[i]);
        // The index counts skipped rows too, so it fits the editor's list: an untouched row
        // followed by two rows of the same subject gives 2.
        if (!entry)
            return i;
        const QString folded = schoolSubjectFold(entry->subject);
        if (subjects.contains(folded))
            return i;
        subjects.insert(folded);
        entries.append(std::move(*entry));
    }
    return entries;
}

} // namespace

// No index means only that the rows are good; a save can still fail on the date or for having
// nothing to save.
std::optional<int> schoolFormFaultyRow(const QList<SchoolEntryForm>& rows) {
    const auto read = formEntries(rows);
    if (const int* row = std::get_if<int>(&read))
        return *row;
    return std::nullopt;
}

std::optional<SchoolRecordBody> schoolRecordFromForm(const SchoolRecordFormFields& fields,
                                                     const QString& stage, const QString& language,
                                                     const QList<SchoolEntryForm>& rows,
                                                     std::optional<SchoolAttachment> attachment,
                                                     std::optional<QString> replacesId) {
    if (!schoolFormDateValid(fields.date))
        return std::nullopt;
    auto read = formEntries(rows);
    if (std::holds_alternative<int>(read))
        return std::nullopt;
    SchoolRecordBody body;
    body.entries = std::move(std::get<QList<SchoolEntry>>(read));
    // A record without entries is accepted when a report file comes with it.
    if (body.entries.isEmpty() && !attachment)
        return std::nullopt;
    body.title = fields.title.trimmed();
    body.school = fields.school.trimmed();
    body.grade = schoolGradeText(fields.grade);
    body.period = fields.period.trimmed();
    body.date = fields.date.trimmed();
    body.curriculum = fields.curriculum.trimmed();
    body.notes = fields.notes.trimmed();
    body.stage = stage;
    body.language = language;
    body.attachment = std::move(attachment);
    body.replacesId = std::move(replacesId);
    return body;
}

} // namespace tessaly::family
