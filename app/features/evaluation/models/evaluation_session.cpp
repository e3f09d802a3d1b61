/*
 * Builds, copies, saves and loads an evaluation session, together with the ordered text map and
 * the lazily parsed time it uses. A session starts in initial or fromJson, changes only by
 * copyWith producing a new one, and leaves through toJson. The keys in toJson and fromJson must
 * stay in step, since each is spelled out twice, and a new field also needs its line in copyWith
 * to be changeable. Reading is strict for most numbers and lists, where a wrong kind throws, but
 * forgiving for yes/no values, dominance letters and the update time.
 */
#include "app/features/evaluation/models/evaluation_session.h"

#include "app/features/evaluation/models/evaluation_json.h"

namespace tessaly::evaluation {

namespace {

// An absent value is written as null, not left out, so the key is present either way. On reading,
// member treats null as absent, which closes the round trip.
Json nullableText(const std::optional<QString>& v) {
    return v ? Json(json::toStd(*v)) : Json(nullptr);
}

template <typename T> Json numberOrNull(const std::optional<T>& v) {
    return v ? Json(*v) : Json(nullptr);
}

Json boolOrNull(const std::optional<bool>& v) {
    return v ? Json(*v) : Json(nullptr);
}

// Starting from an array makes an empty list come out as [] and not as null.
Json wholeArray(const QList<int>& values) {
    Json out = Json::array();
    for (int v : values)
        out.push_back(v);
    return out;
}

QString writeTime(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Starts from the empty journey sections and lays the stored ones over them. Sections missing from
// the JSON therefore stay present and empty, and journey order holds whatever order the JSON has.
EvaluationSections readSections(const Json& json) {
    EvaluationSections sections = EvaluationSections::journey();
    const Json* raw = json_read::member(json, "sections");
    if (!raw)
        return sections;
    if (!raw->is_object())
        json_read::fail("sections", "an object");
    for (auto it = raw->begin(); it != raw->end(); ++it) {
        // An entry that is no object is passed over, but a wrong kind inside an object still
        // throws from EvaluationSectionData::fromJson.
        if (!it.value().is_object())
            continue;
        // The object key decides where the section is stored; the section's own "type" member is
        // read separately and does not affect its place.
        sections = sections.with(evaluationSectionTypeFromKey(json::toQString(it.key())),
                                 EvaluationSectionData::fromJson(it.value()));
    }
    return sections;
}

TextMap readExtras(const Json& json) {
    TextMap extras;
    const Json* raw = json_read::member(json, "infoExtras");
    if (!raw)
        return extras;
    if (!raw->is_object())
        json_read::fail("infoExtras", "an object");
    // A null value keeps its key with an empty text, and numbers or booleans are kept as their
    // JSON text, so 5 becomes "5".
    for (auto it = raw->begin(); it != raw->end(); ++it)
        extras = extras.with(json::toQString(it.key()),
                             json_read::textForm(&it.value()).value_or(QString()));
    return extras;
}

} // namespace

// Going through put keeps keys unique: for a repeated key the last value wins, at the position of
// the first.
TextMap::TextMap(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries)
        put(e.first, e.second);
}

// A missing key gives nothing, while a key stored with an empty text gives that empty text, so
// callers can tell the two apart.
std::optional<QString> TextMap::value(const QString& key) const {
    for (const Entry& e : entries_) {
        if (e.first == key)
            return e.second;
    }
    return std::nullopt;
}

TextMap TextMap::with(const QString& key, const QString& value) const {
    TextMap out = *this;
    out.put(key, value);
    return out;
}

// Replacing in place keeps the key's position. Since equal keys are never appended twice, value
// can stop at its first match.
void TextMap::put(const QString& key, const QString& value) {
    for (Entry& e : entries_) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    entries_.emplace_back(key, value);
}

// Accepts a real boolean or a few words and digits in any case, so " Yes " and the number 1 both
// give true. Anything else, such as 2, 1.0 (whose text is "1.0") or a null pointer, gives nothing,
// which means unknown and not false.
std::optional<bool> _normalizeBool(const Json* value) {
    if (value && value->is_boolean())
        return value->get<bool>();
    const QString text = json_read::textForm(value).value_or(QString()).trimmed().toLower();
    if (text == u"1" || text == u"true" || text == u"yes" || text == u"y")
        return true;
    if (text == u"0" || text == u"false" || text == u"no" || text == u"n")
        return false;
    return std::nullopt;
}

// Only the single letter counts, after trimming and upper-casing: " r " gives "R", but "right"
// gives nothing.
std::optional<QString> _normalizeDominanceValue(const std::optional<QString>& text) {
    const QString v = text.value_or(QString()).trimmed().toUpper();
    if (v == u"R" || v == u"L")
        return v;
    return std::nullopt;
}

// Sets the identity, language, grade, empty sections and current time; fields not named here keep
// the defaults of their declarations.
EvaluationSession EvaluationSession::initial(QString id, QString studentId, int grade,
                                             AppLanguage language, QString studentName) {
    EvaluationSession s;
    s.id_ = std::move(id);
    s.studentId_ = std::move(studentId);
    s.studentName_ = std::move(studentName);
    s.language_ = language;
    s.grade_ = grade;
    s.sections_ = EvaluationSections::journey();
    s.lastUpdated_ = QDateTime::currentDateTime();
    return s;
}

// Fields taken with value_or keep their value when the change is not given, and a given empty text
// or list does replace the old one. Fields taken with applyTo let the change object work out the
// result from the current value. The id, student id and grade are not touched, so they stay fixed
// for the life of a session. Totals and bands are not recalculated from new inputs: whoever
// changes formPerceptionInputs must pass the matching total and band too.
EvaluationSession EvaluationSession::copyWith(const Changes& c) const {
    EvaluationSession s = *this;
    s.corvantaStudentSlug_ = c.corvantaStudentSlug.applyTo(corvantaStudentSlug_);
    s.remoteEvaluationSlug_ = c.remoteEvaluationSlug.applyTo(remoteEvaluationSlug_);
    s.studentName_ = c.studentName.value_or(studentName_);
    s.language_ = c.language.value_or(language_);
    s.path_ = c.path.value_or(path_);
    s.oneMinuteReadingScore_ = c.oneMinuteReadingScore.applyTo(oneMinuteReadingScore_);
    s.gradedReadingSpeed_ = c.gradedReadingSpeed.applyTo(gradedReadingSpeed_);
    s.comprehensionScore_ = c.comprehensionScore.applyTo(comprehensionScore_);
    s.readingLevelUsed_ = c.readingLevelUsed.applyTo(readingLevelUsed_);
    s.formPerceptionInputs_ = c.formPerceptionInputs.value_or(formPerceptionInputs_);
    s.formPerceptionTotal_ = c.formPerceptionTotal.applyTo(formPerceptionTotal_);
    s.formPerceptionBand_ = c.formPerceptionBand.applyTo(formPerceptionBand_);
    s.sequenceInputs_ = c.sequenceInputs.value_or(sequenceInputs_);
    s.sequenceTotal_ = c.sequenceTotal.applyTo(sequenceTotal_);
    s.sequenceBand_ = c.sequenceBand.applyTo(sequenceBand_);
    s.auditoryInputs_ = c.auditoryInputs.value_or(auditoryInputs_);
    s.auditoryTotal_ = c.auditoryTotal.applyTo(auditoryTotal_);
    s.auditoryBand_ = c.auditoryBand.applyTo(auditoryBand_);
    s.dominantEye_ = c.dominantEye.applyTo(dominantEye_);
    s.dominantEar_ = c.dominantEar.applyTo(dominantEar_);
    s.dominantHand_ = c.dominantHand.applyTo(dominantHand_);
    s.crossDominance_ = c.crossDominance.applyTo(crossDominance_);
    s.eyeMovementNote_ = c.eyeMovementNote.value_or(eyeMovementNote_);
    s.spellingGrade_ = c.spellingGrade.value_or(spellingGrade_);
    s.spellingTerm_ = c.spellingTerm.value_or(spellingTerm_);
    s.wilkinsTest_ = c.wilkinsTest.applyTo(wilkinsTest_);
    s.spacialRelationsInputs_ = c.spacialRelationsInputs.value_or(spacialRelationsInputs_);
    s.spacialRelationsTotal_ = c.spacialRelationsTotal.applyTo(spacialRelationsTotal_);
    s.spacialRelationsBand_ = c.spacialRelationsBand.applyTo(spacialRelationsBand_);
    s.syncStatus_ = c.syncStatus.value_or(syncStatus_);
    s.infoCurrentReadingSpeed_ = c.infoCurrentReadingSpeed.applyTo(infoCurrentReadingSpeed_);
    s.infoProgressReadingSpeed_ = c.infoProgressReadingSpeed.applyTo(infoProgressReadingSpeed_);
    s.infoCurrentComprehension_ = c.infoCurrentComprehension.applyTo(infoCurrentComprehension_);
    s.infoTestLevel_ = c.infoTestLevel.applyTo(infoTestLevel_);
    s.infoCurrentLevel_ = c.infoCurrentLevel.applyTo(infoCurrentLevel_);
    s.infoNoClasses_ = c.infoNoClasses.applyTo(infoNoClasses_);
    s.infoFeedback_ = c.infoFeedback.value_or(infoFeedback_);
    s.infoExtras_ = c.infoExtras.value_or(infoExtras_);
    s.sections_ = c.sections.value_or(sections_);
    s.report_ = c.report.applyTo(report_);
    s.reportGenerated_ = c.reportGenerated.value_or(reportGenerated_);
    // The time does not advance by itself; a caller that wants a new one must give it. Otherwise
    // the copy carries the old RecordTime along, still unparsed if nobody has asked for it.
    if (c.lastUpdated)
        s.lastUpdated_ = RecordTime(*c.lastUpdated);
    return s;
}

// Keeps the text and leaves parsing to get. The clock is noted now so that an unreadable or
// missing text later stands for the moment of reading, not for the moment get happens to be
// called.
RecordTime RecordTime::fromText(const std::optional<QString>& text) {
    RecordTime t;
    // An empty time_ is the sign by which get knows that it still has to parse.
    t.time_.reset();
    if (text)
        t.text_ = text->trimmed();
    // The clock alone: the local time of the moment is made only if it is asked for.
    t.readAtMs_ = QDateTime::currentMSecsSinceEpoch();
    return t;
}

// Parses on the first call and keeps the outcome, so later calls return the same moment even when
// the text was unreadable. "2024-05-01T10:00:00.000" gives that time; "yesterday" gives the moment
// noted by fromText. The reference points into this object and lasts no longer than it does.
const QDateTime& RecordTime::get() const {
    if (!time_) {
        const QDateTime parsed = QDateTime::fromString(text_, Qt::ISODateWithMs);
        time_ = parsed.isValid() ? parsed : QDateTime::fromMSecsSinceEpoch(readAtMs_);
    }
    return *time_;
}

Json EvaluationSession::toJson() const {
    Json sections = Json::object();
    // The keys come from nameOf, and readSections turns them back with
    // evaluationSectionTypeFromKey, so the two functions must agree.
    for (const auto& [type, section] : sections_)
        sections[json::toStd(nameOf(type))] = section.toJson();
    Json extras = Json::object();
    for (const auto& [key, value] : infoExtras_)
        extras[json::toStd(key)] = json::toStd(value);

    Json o = Json::object();
    o["id"] = json::toStd(id_);
    o["studentId"] = json::toStd(studentId_);
    o["corvantaStudentSlug"] = nullableText(corvantaStudentSlug_);
    o["remoteEvaluationSlug"] = nullableText(remoteEvaluationSlug_);
    o["studentName"] = json::toStd(studentName_);
    o["language"] = json::toStd(nameOf(language_));
    o["grade"] = grade_;
    o["path"] = json::toStd(nameOf(path_));
    o["oneMinuteReadingScore"] = numberOrNull(oneMinuteReadingScore_);
    o["gradedReadingSpeed"] = numberOrNull(gradedReadingSpeed_);
    o["comprehensionScore"] = numberOrNull(comprehensionScore_);
    o["readingLevelUsed"] = numberOrNull(readingLevelUsed_);
    o["formPerceptionInputs"] = wholeArray(formPerceptionInputs_);
    o["formPerceptionTotal"] = numberOrNull(formPerceptionTotal_);
    o["formPerceptionBand"] = numberOrNull(formPerceptionBand_);
    o["sequenceInputs"] = wholeArray(sequenceInputs_);
    o["sequenceTotal"] = numberOrNull(sequenceTotal_);
    o["sequenceBand"] = numberOrNull(sequenceBand_);
    o["auditoryInputs"] = wholeArray(auditoryInputs_);
    o["auditoryTotal"] = numberOrNull(auditoryTotal_);
    o["auditoryBand"] = numberOrNull(auditoryBand_);
    o["dominantEye"] = nullableText(dominantEye_);
    o["dominantEar"] = nullableText(dominantEar_);
    o["dominantHand"] = nullableText(dominantHand_);
    o["crossDominance"] = boolOrNull(crossDominance_);
    o["eyeMovementNote"] = json::toStd(eyeMovementNote_);
    o["spellingGrade"] = json::toStd(spellingGrade_);
    o["spellingTerm"] = json::toStd(spellingTerm_);
    o["wilkinsTest"] = boolOrNull(wilkinsTest_);
    o["spacialRelationsInputs"] = wholeArray(spacialRelationsInputs_);
    o["spacialRelationsTotal"] = numberOrNull(spacialRelationsTotal_);
    o["spacialRelationsBand"] = numberOrNull(spacialRelationsBand_);
    o["syncStatus"] = json::toStd(syncStatus_);
    o["infoCurrentReadingSpeed"] = numberOrNull(infoCurrentReadingSpeed_);
    o["infoProgressReadingSpeed"] = numberOrNull(infoProgressReadingSpeed_);
    o["infoCurrentComprehension"] = numberOrNull(infoCurrentComprehension_);
    o["infoTestLevel"] = numberOrNull(infoTestLevel_);
    o["infoCurrentLevel"] = numberOrNull(infoCurrentLevel_);
    o["infoNoClasses"] = numberOrNull(infoNoClasses_);
    o["infoFeedback"] = json::toStd(infoFeedback_);
    o["infoExtras"] = std::move(extras);
    o["sections"] = std::move(sections);
    o["report"] = report_ ? report_->toJson() : Json(nullptr);
    o["reportGenerated"] = reportGenerated_;
    // This forces the parsing, so a time that was unreadable on loading is saved as the moment it
    // was loaded and the old text is not kept.
    o["lastUpdated"] = json::toStd(writeTime(lastUpdated_.get()));
    return o;
}

// A reader that throws ends the whole load, so no half-filled session is returned. Text fields
// accept other kinds, so an id of 12 becomes "12", but a grade given as "3" throws because whole
// wants a real number.
EvaluationSession EvaluationSession::fromJson(const Json& j) {
    using namespace json_read;
    EvaluationSession s;
    s.id_ = textOr(j, "id", QString());
    s.studentId_ = textOr(j, "studentId", QString());
    s.corvantaStudentSlug_ = textForm(member(j, "corvantaStudentSlug"));
    s.remoteEvaluationSlug_ = textForm(member(j, "remoteEvaluationSlug"));
    s.studentName_ = textOr(j, "studentName", QString());
    s.language_ = AppLanguageX::fromRaw(textForm(member(j, "language")));
    s.grade_ = whole(j, "grade").value_or(1);
    // Only the exact name of basicSkills selects it; a missing or unknown path becomes scientific.
    s.path_ = textOr(j, "path", QString()) == nameOf(EvaluationPath::basicSkills)
                  ? EvaluationPath::basicSkills
                  : EvaluationPath::scientific;
    s.oneMinuteReadingScore_ = whole(j, "oneMinuteReadingScore");
    s.gradedReadingSpeed_ = real(j, "gradedReadingSpeed");
    s.comprehensionScore_ = real(j, "comprehensionScore");
    s.readingLevelUsed_ = whole(j, "readingLevelUsed");
    s.formPerceptionInputs_ = wholeList(j, "formPerceptionInputs");
    s.formPerceptionTotal_ = whole(j, "formPerceptionTotal");
    s.formPerceptionBand_ = whole(j, "formPerceptionBand");
    s.sequenceInputs_ = wholeList(j, "sequenceInputs");
    s.sequenceTotal_ = whole(j, "sequenceTotal");
    s.sequenceBand_ = whole(j, "sequenceBand");
    s.auditoryInputs_ = wholeList(j, "auditoryInputs");
    s.auditoryTotal_ = whole(j, "auditoryTotal");
    s.auditoryBand_ = whole(j, "auditoryBand");
    // An unusable dominance value is dropped to nothing and does not fail the load.
    s.dominantEye_ = _normalizeDominanceValue(textForm(member(j, "dominantEye")));
    s.dominantEar_ = _normalizeDominanceValue(textForm(member(j, "dominantEar")));
    s.dominantHand_ = _normalizeDominanceValue(textForm(member(j, "dominantHand")));
    s.crossDominance_ = _normalizeBool(member(j, "crossDominance"));
    s.eyeMovementNote_ = textOr(j, "eyeMovementNote", QString());
    s.spellingGrade_ = textOr(j, "spellingGrade", QString());
    s.spellingTerm_ = textOr(j, "spellingTerm", QString());
    s.wilkinsTest_ = _normalizeBool(member(j, "wilkinsTest"));
    // Unlike the other input lists this one also takes numbers written as text: ["1", 0, null]
    // gives 1, 0, 0, where wholeList would throw on "1".
    s.spacialRelationsInputs_ = lenientWholeList(j, "spacialRelationsInputs");
    s.spacialRelationsTotal_ = whole(j, "spacialRelationsTotal");
    s.spacialRelationsBand_ = whole(j, "spacialRelationsBand");
    // The default covers a missing or null status only; an empty text is kept as it is.
    s.syncStatus_ = textOr(j, "syncStatus", QStringLiteral("pending"));
    s.infoCurrentReadingSpeed_ = whole(j, "infoCurrentReadingSpeed");
    s.infoProgressReadingSpeed_ = whole(j, "infoProgressReadingSpeed");
    s.infoCurrentComprehension_ = real(j, "infoCurrentComprehension");
    s.infoTestLevel_ = whole(j, "infoTestLevel");
    s.infoCurrentLevel_ = whole(j, "infoCurrentLevel");
    s.infoNoClasses_ = whole(j, "infoNoClasses");
    s.infoFeedback_ = textOr(j, "infoFeedback", QString());
    s.infoExtras_ = readExtras(j);
    s.sections_ = readSections(j);
    // A report that is null or no object leaves the session without one, but a wrong kind inside a
    // report object still throws.
    if (const Json* report = member(j, "report"); report && report->is_object())
        s.report_ = EvaluationReport::fromJson(*report);
    const Json* generated = member(j, "reportGenerated");
    // Only a JSON true counts here, without the wider wording that _normalizeBool accepts.
    s.reportGenerated_ = generated && generated->is_boolean() && generated->get<bool>();
    // Just the text is stored at this point, so a malformed date cannot fail the load.
    s.lastUpdated_ = RecordTime::fromText(textForm(member(j, "lastUpdated")));
    return s;
}

} // namespace tessaly::evaluation
