/*
 * Reads school records, lists and commands from JSON, writes record bodies and commands back, and
 * turns measures and grades into display text. There are two ways of reading: records and lists
 * are strict and throw FamilyFormatError on a field that does not fit, while the body inside a
 * command is read leniently and loses just the entries whose measure is unreadable. Both share
 * schoolMeasureFromJson. A new command is built as JSON, written out and read back through
 * fromText(), so its text and its fields come from one source.
 */
#include "app/features/family_school_records/school_record.h"

#include "app/core/json.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_school_records/school_record_json.h"

#include <QRegularExpression>
#include <QUuid>
#include <cmath>
#include <limits>

namespace tessaly::family {
namespace {

// The argument is usually the field's name, so a bad date reads "school record: date".
FamilyFormatError schoolRecordError(const char* what) {
    return FamilyFormatError(QStringLiteral("school record: ") + QString::fromLatin1(what));
}

// A field that must be present and a string (an empty string passes, null does not).
QString requiredRecordText(const Json& object, const char* key) {
    const Json& v = json::member(object, key);
    if (!v.is_string())
        throw schoolRecordError(key);
    return json::toQString(v);
}

// The match is exact, capitals included; "Saved" is not "saved".
QString requiredChoice(const Json& object, const char* key,
                       std::initializer_list<const char*> allowed) {
    const QString text = requiredRecordText(object, key);
    for (const char* a : allowed)
        if (text == QLatin1String(a))
            return text;
    throw schoolRecordError(key);
}

bool asciiDigit(QChar c) {
    // QChar::isDigit would also accept the digits of other scripts.
    return c >= u'0' && c <= u'9';
}

// yyyy-mm-dd as four, two and two ASCII digits; nothing about the calendar.
bool recordDatePattern(const QString& date) {
    // The length is tested first, which keeps the indexes below inside the text.
    if (date.size() != 10 || date[4] != u'-' || date[7] != u'-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!asciiDigit(date[i]))
            return false;
    return true;
}

SchoolNumber finiteRecordNumber(const Json& measure, const char* key) {
    const auto n = schoolNumberFromJson(json::member(measure, key));
    // A NaN would pass the range tests of schoolMeasureFromJson, because every comparison with it
    // is false.
    if (!n || !std::isfinite(n->value))
        throw schoolRecordError(key);
    return *n;
}

// Unlike requiredRecordText this makes no check of the type: it takes whatever json::toQString
// returns for the member.
QString lenientRecordText(const Json& object, const char* key) {
    return json::toQString(json::member(object, key));
}

// Turns the strict reader's exception into an empty result, so one unreadable measure does not
// cost the rest of a stored command.
std::optional<SchoolMeasure> lenientRecordMeasure(const Json& measure) {
    try {
        return schoolMeasureFromJson(measure);
    } catch (const FamilyFormatError&) {
        return std::nullopt;
    }
}

} // namespace

QString SchoolNumber::text() const {
    // A whole value goes through qint64 and is written without a decimal point or an exponent.
    if (whole)
        return QString::number(qint64(value));
    // The library writes a real in its shortest form that reads back the same, with ".0" for a
    // whole value: the document's own spelling.
    return QString::fromStdString(Json(value).dump());
}

// This and the three below fill just the fields of their kind. Code that reads a measure must look
// at the kind first, as the other fields say nothing about it.
SchoolMeasure SchoolMeasure::percentage(SchoolNumber value) {
    SchoolMeasure m;
    m.kind = SchoolMeasureKind::Percentage;
    m.value = value;
    return m;
}

SchoolMeasure SchoolMeasure::score(SchoolNumber earned, SchoolNumber outOf) {
    SchoolMeasure m;
    m.kind = SchoolMeasureKind::Score;
    m.earned = earned;
    m.outOf = outOf;
    return m;
}

// The symbol goes into text; the member called value belongs to percentages.
SchoolMeasure SchoolMeasure::symbol(QString value, QString scale) {
    SchoolMeasure m;
    m.kind = SchoolMeasureKind::Symbol;
    m.text = std::move(value);
    m.scale = std::move(scale);
    return m;
}

// The value is not checked here. The reader allows three words for it, and schoolMeasureText has
// wording for those.
SchoolMeasure SchoolMeasure::observation(QString value, QString scale) {
    SchoolMeasure m;
    m.kind = SchoolMeasureKind::Observation;
    m.text = std::move(value);
    m.scale = std::move(scale);
    return m;
}

// These words are the ones schoolMeasureFromJson compares with, and they are also part of the
// subject keys of the timelines. A changed word must change in the reader too, or written measures
// can no longer be read.
QString SchoolMeasure::kindName() const {
    switch (kind) {
    case SchoolMeasureKind::Percentage:
        return QStringLiteral("percentage");
    case SchoolMeasureKind::Score:
        return QStringLiteral("score");
    case SchoolMeasureKind::Observation:
        return QStringLiteral("observation");
    case SchoolMeasureKind::Symbol:
        break;
    }
    return QStringLiteral("symbol");
}

// Compares the fields of the kind alone, so two percentages are equal whatever their text or scale
// holds.
bool SchoolMeasure::operator==(const SchoolMeasure& other) const {
    if (kind != other.kind)
        return false;
    switch (kind) {
    case SchoolMeasureKind::Percentage:
        return value == other.value;
    case SchoolMeasureKind::Score:
        return earned == other.earned && outOf == other.outOf;
    case SchoolMeasureKind::Symbol:
    case SchoolMeasureKind::Observation:
        break;
    }
    return text == other.text && scale == other.scale;
}

// A record waiting for its file, an archived one and one replaced by another are all not current.
// The timelines leave them out.
bool SchoolRecord::current() const {
    return status == QLatin1String("saved") && !supersededBy;
}

// Starts a new body from this record, with replacesId pointing back at it. The attachment is not
// carried over, so a correction that should have a file needs its own descriptor.
SchoolRecordBody SchoolRecord::correction() const {
    SchoolRecordBody b;
    b.title = title;
    b.stage = stage;
    b.school = school;
    b.grade = grade;
    b.language = language;
    b.period = period;
    b.date = date;
    b.curriculum = curriculum;
    b.entries = entries;
    b.notes = notes;
    b.replacesId = id;
    return b;
}

QString schoolMeasureText(const SchoolMeasure& measure) {
    switch (measure.kind) {
    case SchoolMeasureKind::Percentage:
        return measure.value.text() + QLatin1Char('%');
    case SchoolMeasureKind::Score:
        return measure.earned.text() + QStringLiteral(" / ") + measure.outOf.text();
    case SchoolMeasureKind::Observation:
        if (measure.text == QLatin1String("not-yet"))
            return QStringLiteral("Not yet observed");
        if (measure.text == QLatin1String("practising"))
            return QStringLiteral("Developing with practice");
        // What remains is "consistent", the third word the reader allows.
        return QStringLiteral("Consistently observed");
    case SchoolMeasureKind::Symbol:
        break;
    }
    return measure.text;
}

QString schoolGradeText(const QString& grade) {
    // The word is taken off only before a blank or a digit: "Great Oaks" stays a group's name.
    static const QRegularExpression word(
        QStringLiteral("^(?:grade|graad|gr\\.?)(?:\\s+|(?=\\d))(\\S.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    // "Grade 7", "graad 7" and "gr.7" all give "7". The word on its own stays as it is, because
    // the pattern needs something after it.
    QString text = grade.trimmed();
    if (const QRegularExpressionMatch m = word.match(text); m.hasMatch())
        text = m.captured(1).trimmed();
    // With this "grade r", "Grade R" and "R" become one grade and so share a context.
    if (text == u"r")
        text = QStringLiteral("R");
    return text;
}

// Written as a JSON array, the quoting keeps neighbouring fields apart whatever characters they
// hold. The grade is normalised, so "Grade 7" and "7" meet; the other fields count as written, and
// a different capital in the school's name makes another context.
QString schoolInsightContext(const SchoolRecord& record) {
    Json context = Json::array({json::str(record.stage), json::str(record.school),
                                json::str(schoolGradeText(record.grade)),
                                json::str(record.language), json::str(record.curriculum)});
    return QString::fromUtf8(json::dump(context));
}

// --- the wire

std::optional<SchoolNumber> schoolNumberFromJson(const Json& value) {
    // Tried first, so a whole number keeps its form and is written back as 7 rather than 7.0.
    if (const auto n = json::asWhole<qint64>(value))
        return SchoolNumber::integer(*n);
    // Beyond the signed range a count is still a number, though no longer an exact one.
    if (value.is_number_unsigned())
        return SchoolNumber::real(double(value.get<std::uint64_t>()));
    if (value.is_number_float())
        return SchoolNumber::real(value.get<double>());
    return std::nullopt;
}

SchoolMeasure schoolMeasureFromJson(const Json& measure) {
    if (!measure.is_object())
        throw schoolRecordError("measure");
    const QString kind = requiredRecordText(measure, "kind");
    if (kind == QLatin1String("percentage")) {
        const SchoolNumber v = finiteRecordNumber(measure, "value");
        // Both ends are allowed: 0 and 100 pass, 100.5 does not.
        if (v.value < 0 || v.value > 100)
            throw schoolRecordError("value");
        return SchoolMeasure::percentage(v);
    }
    if (kind == QLatin1String("score")) {
        const SchoolNumber earned = finiteRecordNumber(measure, "earned");
        const SchoolNumber outOf = finiteRecordNumber(measure, "outOf");
        // A total of zero is refused, which lets percent() divide, and so are marks above the
        // total, which keeps the result within 0 and 100. For a total of 25, both 0 and 25 pass.
        if (earned.value < 0 || outOf.value <= 0 || earned.value > outOf.value)
            throw schoolRecordError("score");
        return SchoolMeasure::score(earned, outOf);
    }
    if (kind == QLatin1String("symbol"))
        return SchoolMeasure::symbol(requiredRecordText(measure, "value"),
                                     requiredRecordText(measure, "scale"));
    if (kind == QLatin1String("observation"))
        return SchoolMeasure::observation(
            requiredChoice(measure, "value", {"not-yet", "practising", "consistent"}),
            requiredRecordText(measure, "scale"));
    // A kind not known here stops a strict read; in a stored command it drops that one entry.
    throw schoolRecordError("kind");
}

// Gives none instead of throwing when a field is missing or of the wrong type, so a record with an
// unusable descriptor can still be read.
std::optional<SchoolAttachment> schoolAttachmentFromJson(const Json& descriptor) {
    const Json& fileName = json::member(descriptor, "fileName");
    const Json& contentType = json::member(descriptor, "contentType");
    const Json& bytes = json::member(descriptor, "bytes");
    const Json& sha256 = json::member(descriptor, "sha256");
    if (!fileName.is_string() || !contentType.is_string() || !bytes.is_number_integer() ||
        !sha256.is_string())
        return std::nullopt;
    SchoolAttachment a;
    a.fileName = json::toQString(fileName);
    a.contentType = json::toQString(contentType);
    // A count too large for qint64 becomes the largest one. It stays recognisably too big instead
    // of wrapping to a negative number.
    a.bytes = json::asWhole<qint64>(bytes).value_or(std::numeric_limits<qint64>::max());
    a.sha256 = json::toQString(sha256);
    return a;
}

SchoolRecord schoolRecordFromJson(const Json& object) {
    if (!object.is_object())
        throw schoolRecordError("not an object");
    // Compared as JSON values, so a version of another type is refused like a different text.
    if (json::member(object, "version") != Json(kSchoolRecordsVersion.toStdString()))
        throw schoolRecordError("version");
    SchoolRecord r;
    r.id = requiredRecordText(object, "id");
    r.status = requiredChoice(object, "status", {"saved", "pending-file", "archived"});
    const Json& superseded = json::member(object, "supersededBy");
    // Any value but null marks the record as replaced. One that is not a string is kept as its
    // JSON text, 5 as "5", so that current() still answers false.
    if (!superseded.is_null())
        r.supersededBy = superseded.is_string() ? json::toQString(superseded)
                                                : QString::fromStdString(superseded.dump());
    r.stage = requiredChoice(object, "stage", {"preschool", "school"});
    r.language = requiredChoice(object, "language", {"en", "af"});
    r.title = requiredRecordText(object, "title");
    r.date = requiredRecordText(object, "date");
    if (!recordDatePattern(r.date))
        throw schoolRecordError("date");
    r.period = requiredRecordText(object, "period");
    r.school = requiredRecordText(object, "school");
    r.grade = requiredRecordText(object, "grade");
    r.curriculum = requiredRecordText(object, "curriculum");
    r.notes = requiredRecordText(object, "notes");
    const Json& entries = json::member(object, "entries");
    // The count is tested before any entry is read; exactly kMaxEntries entries pass.
    if (!entries.is_array() || entries.size() > std::size_t(SchoolRecord::kMaxEntries))
        throw schoolRecordError("entries");
    for (const Json& entry : entries) {
        if (!entry.is_object())
            throw schoolRecordError("entry");
        SchoolEntry e;
        e.subject = requiredRecordText(entry, "subject");
        e.notes = requiredRecordText(entry, "notes");
        e.measure = schoolMeasureFromJson(json::member(entry, "measure"));
        r.entries.append(std::move(e));
    }
    r.attachment = schoolAttachmentFromJson(json::member(object, "attachment"));
    // Just the JSON value true counts; the number 1 and the text "true" give false.
    r.hasFile = json::member(object, "hasFile") == Json(true);
    return r;
}

// Strict for the list as a whole: one item that cannot be read throws, and no partial page comes
// back.
SchoolRecordsPage schoolRecordsPageFromJson(const Json& answer) {
    if (json::member(answer, "version") != Json(kSchoolRecordsVersion.toStdString()))
        throw schoolRecordError("list version");
    const Json& items = json::member(answer, "items");
    if (!items.is_array())
        throw schoolRecordError("list items");
    SchoolRecordsPage page;
    page.items.reserve(qsizetype(items.size()));
    for (const Json& item : items)
        page.items.append(schoolRecordFromJson(item));
    const Json& cursor = json::member(answer, "nextCursor");
    // A cursor that is null or not a string leaves nextCursor unset, without an error.
    if (cursor.is_string())
        page.nextCursor = json::toQString(cursor);
    page.canManage = json::member(answer, "canManage") == Json(true);
    return page;
}

Json schoolNumberJson(const SchoolNumber& number) {
    // The counterpart of schoolNumberFromJson: whole numbers go out as integers and others as
    // reals, so the form survives a round trip.
    if (number.whole)
        return Json(qint64(number.value));
    return Json(number.value);
}

// Writes the members schoolMeasureFromJson expects for the kind. "value" is a number for a
// percentage but a text for a symbol or an observation.
Json schoolMeasureJson(const SchoolMeasure& measure) {
    Json m = Json::object();
    m["kind"] = measure.kindName().toStdString();
    switch (measure.kind) {
    case SchoolMeasureKind::Percentage:
        m["value"] = schoolNumberJson(measure.value);
        return m;
    case SchoolMeasureKind::Score:
        m["earned"] = schoolNumberJson(measure.earned);
        m["outOf"] = schoolNumberJson(measure.outOf);
        return m;
    case SchoolMeasureKind::Symbol:
    case SchoolMeasureKind::Observation:
        break;
    }
    m["value"] = json::str(measure.text);
    m["scale"] = json::str(measure.scale);
    return m;
}

Json schoolAttachmentJson(const SchoolAttachment& attachment) {
    Json a = Json::object();
    a["fileName"] = json::str(attachment.fileName);
    a["contentType"] = json::str(attachment.contentType);
    a["bytes"] = attachment.bytes;
    a["sha256"] = json::str(attachment.sha256);
    return a;
}

Json schoolRecordBodyJson(const SchoolRecordBody& body) {
    Json b = Json::object();
    b["title"] = json::str(body.title);
    b["school"] = json::str(body.school);
    b["grade"] = json::str(body.grade);
    b["period"] = json::str(body.period);
    b["date"] = json::str(body.date);
    b["curriculum"] = json::str(body.curriculum);
    b["notes"] = json::str(body.notes);
    b["stage"] = json::str(body.stage);
    b["language"] = json::str(body.language);
    Json entries = Json::array();
    for (const SchoolEntry& e : body.entries) {
        Json entry = Json::object();
        entry["subject"] = json::str(e.subject);
        entry["measure"] = schoolMeasureJson(e.measure);
        entry["notes"] = json::str(e.notes);
        entries.push_back(std::move(entry));
    }
    b["entries"] = std::move(entries);
    // An absent attachment or replacesId is written as null, not left out, so the body has the
    // same members either way.
    b["attachment"] = body.attachment ? schoolAttachmentJson(*body.attachment) : Json();
    b["replacesId"] = body.replacesId ? json::str(*body.replacesId) : Json();
    return b;
}

// Checks neither the date, the choices nor the number of entries, so a half-filled body can be
// read back. It must not stand in for the strict reader.
SchoolRecordBody schoolRecordBodyFromJson(const Json& body) {
    SchoolRecordBody b;
    b.title = lenientRecordText(body, "title");
    b.school = lenientRecordText(body, "school");
    b.grade = lenientRecordText(body, "grade");
    b.period = lenientRecordText(body, "period");
    b.date = lenientRecordText(body, "date");
    b.curriculum = lenientRecordText(body, "curriculum");
    b.notes = lenientRecordText(body, "notes");
    b.stage = lenientRecordText(body, "stage");
    b.language = lenientRecordText(body, "language");
    const Json& entries = json::member(body, "entries");
    if (entries.is_array()) {
        for (const Json& entry : entries) {
            auto measure = lenientRecordMeasure(json::member(entry, "measure"));
            // The entry is skipped and the others keep their order.
            if (!measure)
                continue;
            SchoolEntry e;
            e.subject = lenientRecordText(entry, "subject");
            e.measure = *measure;
            e.notes = lenientRecordText(entry, "notes");
            b.entries.append(std::move(e));
        }
    }
    b.attachment = schoolAttachmentFromJson(json::member(body, "attachment"));
    const Json& replaces = json::member(body, "replacesId");
    if (replaces.is_string())
        b.replacesId = json::toQString(replaces);
    return b;
}

// --- commands

namespace {

QString newSchoolRequestId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Each new command gets a fresh random request ID, so saving the same body twice makes two
// different requests. A command read back with fromText() keeps the ID in its text.
Json schoolCommandHead(const char* kind) {
    Json c = Json::object();
    c["version"] = kSchoolRecordsVersion.toStdString();
    c["kind"] = kind;
    c["requestId"] = newSchoolRequestId().toStdString();
    return c;
}

} // namespace

SchoolCommand SchoolCommand::save(const SchoolRecordBody& record) {
    Json c = schoolCommandHead("save");
    c["record"] = schoolRecordBodyJson(record);
    // The result is used without a check because the text was just written from a JSON object, the
    // one thing fromText() asks for. archive() relies on the same.
    return *fromText(json::dump(c));
}

SchoolCommand SchoolCommand::archive(const QString& recordId) {
    Json c = schoolCommandHead("archive");
    c["recordId"] = json::str(recordId);
    return *fromText(json::dump(c));
}

std::optional<SchoolCommand> SchoolCommand::fromText(const QByteArray& text) {
    const auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    SchoolCommand c;
    // The text is kept byte for byte, not rebuilt from the fields. Whatever the lenient reading
    // drops, such as an entry with an unknown measure, is still in the text.
    c.text_ = text;
    c.kind_ = lenientRecordText(*parsed, "kind");
    c.requestId_ = lenientRecordText(*parsed, "requestId");
    c.recordId_ = lenientRecordText(*parsed, "recordId");
    const Json& record = json::member(*parsed, "record");
    // An archive command has no record, so record_ stays empty there.
    if (record.is_object())
        c.record_ = schoolRecordBodyFromJson(record);
    return c;
}

// None has two meanings here: the command carries no record, or its record has no usable
// descriptor.
std::optional<SchoolAttachment> SchoolCommand::attachment() const {
    if (!record_)
        return std::nullopt;
    return record_->attachment;
}

} // namespace tessaly::family
