/*
 * Turns evaluations held by Corvanta and sessions saved on this computer into one list of report
 * sources, moves review text in and out of a session, and picks the records that belong to a
 * learner. A remote evaluation goes through fromCorvanta and a saved session through localSource;
 * mergeReportSources then joins the two lists by evaluation slug. reportFields and
 * applyReportFields are the two directions between a session and its editable text, and
 * generationProblem decides whether a chosen source can produce a given report type. The record
 * pickers share one ownership test, and the source keys of sources and records use the same
 * prefixes so that they can be compared. The functions work on the values passed in and keep no
 * state beyond two constant lists.
 */
#include "app/features/report_cards/report_sources.h"

#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/models/reading_report_info.h"
#include "app/features/report_cards/report_workspace_copy.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace tessaly::report_cards {

using evaluation::EvaluationSession;
using evaluation::StudentEvaluation;

namespace {

// Absent and null both count as no value.
std::optional<QString> sourceRowText(const QVariantMap& row, const QString& key) {
    const auto it = row.constFind(key);
    if (it == row.constEnd() || !it->isValid() || it->isNull())
        return std::nullopt;
    // Identifiers may arrive as doubles, so a whole one is printed through qint64: 1042.0 becomes
    // "1042", with no decimals or exponent. The 1e15 bound keeps the cast in range and the value
    // exact; other doubles fall through to the plain conversion below.
    if (it->typeId() == QMetaType::Double || it->typeId() == QMetaType::Float) {
        const double v = it->toDouble();
        if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15)
            return QString::number(qint64(v));
    }
    return it->toString();
}

// A remote field as a whole non-negative number; a listed unassessed field has none.
std::optional<int> sourceWholeNumber(const StudentEvaluation& evaluation, const QString& key) {
    if (evaluation.unassessedFields.contains(key))
        return std::nullopt;
    const auto text = evaluation.fieldText(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Parsing as a double accepts "12" and "12.0" alike, while "12.5", "-1" and "n/a" give no
    // value. The upper bound is the largest int, so the cast below cannot overflow.
    const double v = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v != std::floor(v) || v > 2147483647.0)
        return std::nullopt;
    return int(v);
}

// Stricter than sourceWholeNumber about form and looser about sign: toInt refuses "12.0" but
// accepts "-3". A missing key, blank text and unreadable text give the same empty result, which
// applyReportFields takes as "keep the old value".
std::optional<int> sourceParseWhole(const ReviewFields& fields, const QString& key) {
    const auto it = fields.constFind(key);
    if (it == fields.constEnd())
        return std::nullopt;
    bool ok = false;
    const int v = it->trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// No value becomes blank text rather than "0", so a reviewer can tell an unrecorded number from a
// recorded zero.
QString sourceNumberText(std::optional<int> value) {
    return value ? QString::number(*value) : QString();
}

// The order here is the order in which fromCorvanta writes the observations into its notes.
const QStringList& sourceObservationKeys() {
    static const QStringList keys{QStringLiteral("eye_hand_ear"), QStringLiteral("cross_dominance"),
                                  QStringLiteral("wilkins_test"),
                                  QStringLiteral("eye_muscle_movement")};
    return keys;
}

// Gives a point in time, not a duration: a larger result means a newer record. With neither date
// the epoch stands in, which places undated records behind those dated after it.
QDateTime sourcesRecordAge(const ReportCardRecord& record) {
    if (record.updatedAt)
        return *record.updatedAt;
    if (record.createdAt)
        return *record.createdAt;
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

// Stable: among equally new records the one earlier in the list stays first.
QList<ReportCardRecord> sourcesNewestFirst(QList<ReportCardRecord> records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const ReportCardRecord& a, const ReportCardRecord& b) {
                         // The comparison has to stay strict. With >= two equal times would each
                         // sort before the other, which breaks the ordering std::stable_sort
                         // requires.
                         return sourcesRecordAge(a) > sourcesRecordAge(b);
                     });
    return records;
}

// Keeps the order of the input. An absent term or year means no filter, but a given one must match
// exactly, so a record without a term is dropped when a term is asked for. The type is compared as
// stored, without the trimming and lower-casing that reportTypeFromWire does.
QList<ReportCardRecord> sourcesOfType(const ReportStudent& student, ManagedReportType type,
                                      const QList<ReportCardRecord>& records,
                                      const std::optional<QString>& term,
                                      const std::optional<qint64>& year) {
    QList<ReportCardRecord> out;
    const QString wire = wireValue(type);
    for (const ReportCardRecord& r : records) {
        if (!student.owns(r) || r.reportType != wire || r.isArchived())
            continue;
        if (term && r.term != term)
            continue;
        if (year && r.year != year)
            continue;
        out.append(r);
    }
    return out;
}

} // namespace

ReportStudent::ReportStudent(QString slug, QString name, std::optional<int> currentLevel,
                             QSet<QString> aliases, std::optional<QString> grade,
                             std::optional<QString> dateOfBirth, std::optional<QString> avatar,
                             std::optional<QString> centreName)
    : slug_(std::move(slug)), name_(std::move(name)), currentLevel_(currentLevel),
      aliases_(std::move(aliases)), grade_(std::move(grade)), dateOfBirth_(std::move(dateOfBirth)),
      avatar_(std::move(avatar)), centreName_(std::move(centreName)) {
    // Makes owns accept the learner's own slug even when the caller passes no aliases. It reads
    // the member because the parameter has already been moved from.
    aliases_.insert(slug_);
}

// Builds a learner from a loosely typed row. studentNumber stands in for the slug when the slug is
// absent or null, and a row without a name gets "Student".
ReportStudent ReportStudent::fromRow(const QVariantMap& row) {
    const QString slug =
        sourceRowText(row, QStringLiteral("slug"))
            .value_or(sourceRowText(row, QStringLiteral("studentNumber")).value_or(QString()));
    QSet<QString> aliases;
    // Records may be filed under different identifiers of the same learner, so the non-empty ones
    // are gathered for owns. A row with slug "a1" and studentNumber 1042.0 yields the aliases "a1"
    // and "1042".
    for (const QString& key :
         {QStringLiteral("slug"), QStringLiteral("studentNumber"), QStringLiteral("externalSlug"),
          QStringLiteral("corvantaStudentSlug")}) {
        const auto text = sourceRowText(row, key);
        if (text && !text->isEmpty())
            aliases.insert(*text);
    }
    return ReportStudent(
        slug, sourceRowText(row, QStringLiteral("name")).value_or(QStringLiteral("Student")),
        ReadingReportProgress::parseLevel(row.value(QStringLiteral("online_level"))), aliases,
        sourceRowText(row, QStringLiteral("grade")),
        sourceRowText(row, QStringLiteral("dateOfBirth")),
        sourceRowText(row, QStringLiteral("avatar")),
        sourceRowText(row, QStringLiteral("centreName")));
}

// One match is enough, on either identifier of the record. The comparison is exact, including
// case.
bool ReportStudent::owns(const ReportCardRecord& record) const {
    return aliases_.contains(record.studentSlug) || aliases_.contains(record.studentId);
}

// The evaluation decides first, so a remote source that also carries a session still gets a
// "remote:" key. The prefixes must stay the same as in reportSourceKey, or a source's key would no
// longer equal that of the records made from it.
QString ReportSource::key() const {
    if (evaluation)
        return QStringLiteral("remote:") + evaluation->evaluationSlug;
    return QStringLiteral("local:") + (session ? session->id() : QString());
}

// Wraps a remote evaluation as a source and, where grade and language allow, builds a session from
// its fields so that the Tessaly report types can use it. The result has its evaluation set in
// both cases; a caller must check for the session.
ReportSource ReportSource::fromCorvanta(const StudentEvaluation& evaluation,
                                        const ReportStudent& student, const QString& backendSlug,
                                        std::optional<int> fallbackGrade) {
    // The evaluation's own grade wins; the fallback counts only when it has none.
    const std::optional<int> grade = evaluation.grade ? evaluation.grade : fallbackGrade;
    const QString language =
        evaluation.fieldText(QStringLiteral("language")).value_or(QString()).trimmed().toLower();

    // The notes become the session's feedback text. They state that the zeros for these two
    // untested fields are defaults, since the session itself receives no score for them.
    QStringList notes;
    for (const QString& field : evaluation.unassessedFields) {
        if (field == u"speed_reading")
            notes << QStringLiteral("Tessaly Basic Skills: graded reading speed was not tested. "
                                    "Corvanta compatibility default: 0 (not a measured score).");
        else if (field == u"comprehension")
            notes << QStringLiteral("Tessaly Basic Skills: comprehension was not tested. Corvanta "
                                    "compatibility default: 0 (not a measured score).");
    }
    // The key doubles as the label, so "wilkins_test" is written as "wilkins test: " and its
    // value. The replacement runs on a copy because the key list is shared and constant.
    for (const QString& key : sourceObservationKeys()) {
        if (const auto value = evaluation.fieldText(key))
            notes << QString(key).replace(u'_', u' ') + QStringLiteral(": ") + *value;
    }

    ReportSource source;
    source.evaluationName = evaluation.name;
    source.evaluation = evaluation;
    source.synced = true;
    // Without a grade or one of the two supported languages no session can be started. The source
    // is still returned, and generationProblem then accepts it for an evaluation report but
    // refuses the reading and skills types.
    if (!grade || (language != u"english" && language != u"afrikaans"))
        return source;

    const auto lang =
        language == u"afrikaans" ? evaluation::AppLanguage::af : evaluation::AppLanguage::en;
    const auto initial = EvaluationSession::initial(evaluation.evaluationSlug, student.slug(),
                                                    *grade, lang, student.name());
    // Speed and comprehension are held as doubles in a session. The conversion keeps a missing
    // value missing instead of turning it into 0.0.
    const auto toReal = [](std::optional<int> v) {
        return v ? std::optional<double>(double(*v)) : std::nullopt;
    };
    EvaluationSession::Changes c;
    c.corvantaStudentSlug = backendSlug;
    c.remoteEvaluationSlug = evaluation.evaluationSlug;
    // A single unassessed field is enough to put the session on the basic skills path.
    c.path = evaluation.unassessedFields.isEmpty() ? evaluation::EvaluationPath::scientific
                                                   : evaluation::EvaluationPath::basicSkills;
    // From here on, a field that is unassessed, negative or not a whole number is handed over as
    // no value. That lets generationProblem tell a missing skills total from a measured zero.
    c.oneMinuteReadingScore = sourceWholeNumber(evaluation, QStringLiteral("one_minute_reading"));
    c.gradedReadingSpeed = toReal(sourceWholeNumber(evaluation, QStringLiteral("speed_reading")));
    c.comprehensionScore = toReal(sourceWholeNumber(evaluation, QStringLiteral("comprehension")));
    c.formPerceptionTotal = sourceWholeNumber(evaluation, QStringLiteral("form_perception"));
    c.sequenceTotal = sourceWholeNumber(evaluation, QStringLiteral("sequence"));
    c.auditoryTotal = sourceWholeNumber(evaluation, QStringLiteral("auditory"));
    c.spacialRelationsTotal = sourceWholeNumber(evaluation, QStringLiteral("spacial_relations"));
    c.eyeMovementNote = evaluation.fieldText(QStringLiteral("eye_muscle_movement"));
    c.spellingGrade = evaluation.fieldText(QStringLiteral("spelling_grade"));
    c.spellingTerm = evaluation.fieldText(QStringLiteral("spelling_term"));
    c.infoFeedback = notes.join(u'\n');
    source.session = initial.copyWith(c);
    return source;
}

// These strings are compared with the type stored in report records, so changing one would stop
// existing records from being found. They must also stay lower case, because reportTypeFromWire
// lowers its input before comparing.
QString wireValue(ManagedReportType type) {
    switch (type) {
    case ManagedReportType::evaluation:
        return QStringLiteral("evaluation-report");
    case ManagedReportType::reading:
        return QStringLiteral("reading-report");
    case ManagedReportType::skills:
        return QStringLiteral("reading-skills-test");
    }
    return {};
}

QString label(ManagedReportType type) {
    return label(type, false);
}

QString label(ManagedReportType type, bool afrikaans) {
    switch (type) {
    case ManagedReportType::evaluation:
        return reportWorkspaceText("type.evaluation", afrikaans);
    case ManagedReportType::reading:
        return reportWorkspaceText("type.reading", afrikaans);
    case ManagedReportType::skills:
        return reportWorkspaceText("type.skills", afrikaans);
    }
    return {};
}

// reportTypeFromWire searches this list, so a type left out here would not be recognised from its
// wire value. The list is built once, and the returned reference stays valid afterwards.
const QList<ManagedReportType>& managedReportTypes() {
    static const QList<ManagedReportType> types{
        ManagedReportType::evaluation, ManagedReportType::reading, ManagedReportType::skills};
    return types;
}

// Tolerates case and surrounding blanks: " Reading-Report " gives the reading type. Text that
// matches no type gives no value instead of a default.
std::optional<ManagedReportType> reportTypeFromWire(const QString& wire) {
    const QString w = wire.trimmed().toLower();
    for (const ManagedReportType t : managedReportTypes()) {
        if (wireValue(t) == w)
            return t;
    }
    return std::nullopt;
}

// Follows the same split as generationProblem: evaluation reports rest on the Corvanta evaluation,
// the other types on a session.
QString reportSourceValue(ManagedReportType type) {
    return type == ManagedReportType::evaluation ? QStringLiteral("corvanta_generate")
                                                 : QStringLiteral("tessaly_generate");
}

// The seconds help tell apart sessions of one learner saved within the same minute. The time is
// shown in the computer's local zone.
QString localSourceName(const EvaluationSession& session) {
    const QString name = session.studentName().isEmpty()
                             ? QStringLiteral("Saved Tessaly assessment")
                             : session.studentName();
    return name + QStringLiteral(" · ") +
           session.lastUpdated().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The evaluation stays unset even if the session names a remote one, so key() gives a "local:" key
// until mergeReportSources joins it.
ReportSource localSource(const EvaluationSession& session) {
    ReportSource source;
    source.session = session;
    source.evaluationName = localSourceName(session);
    source.synced = false;
    return source;
}

// Remote sources come first in their own order, followed by the local ones that were not joined.
// With remote A and B, and local x linked to A, y unlinked and z linked to C, the result is A
// (with x's review details), B, y, z.
QList<ReportSource> mergeReportSources(const QList<ReportSource>& remote,
                                       const QList<ReportSource>& local) {
    QList<ReportSource> out;
    QSet<QString> joined;
    for (const ReportSource& r : remote) {
        ReportSource merged = r;
        if (r.evaluation) {
            const QString slug = r.evaluation->evaluationSlug;
            // Takes the first local session linked to this evaluation, so the order of the local
            // list matters: given newest first, the newest session supplies the review details.
            const auto l = std::find_if(local.begin(), local.end(), [&](const ReportSource& s) {
                return s.session && s.session->remoteEvaluationSlug() == slug;
            });
            if (l != local.end() && r.session && l->session) {
                const EvaluationSession& ls = *l->session;
                // Feedback saved on this computer wins over the notes built by fromCorvanta, which
                // fill in only when it is empty.
                const QString feedback =
                    ls.infoFeedback().isEmpty() ? r.session->infoFeedback() : ls.infoFeedback();
                // Only review details are taken from the local session. The copy starts from the
                // remote session, so the measured scores remain those of the evaluation.
                EvaluationSession::Changes c;
                c.infoFeedback = evaluation::basicSkillsFeedback(*r.session, feedback);
                c.infoCurrentReadingSpeed = ls.infoCurrentReadingSpeed();
                c.infoCurrentComprehension = ls.infoCurrentComprehension();
                c.infoTestLevel = ls.infoTestLevel();
                c.infoCurrentLevel = ls.infoCurrentLevel();
                c.infoNoClasses = ls.infoNoClasses();
                c.infoExtras = ls.infoExtras();
                merged.session = r.session->copyWith(c);
            }
            // Recorded whether or not a local session was merged, so the loop below leaves out
            // every local source linked to this evaluation, not just the one found above.
            joined.insert(slug);
        }
        out.append(merged);
    }
    for (const ReportSource& l : local) {
        const auto slug = l.session ? l.session->remoteEvaluationSlug() : std::nullopt;
        if (!slug || !joined.contains(*slug))
            out.append(l);
    }
    return out;
}

// Produces the editable text for a session, with blank text for numbers it does not hold.
// applyReportFields is the way back.
ReviewFields reportFields(const EvaluationSession& session) {
    ReviewFields fields;
    fields.insert(review_keys::kFeedback, session.infoFeedback());
    fields.insert(review_keys::kCurrentWpm, sourceNumberText(session.infoCurrentReadingSpeed()));
    // Comprehension is edited as a whole number: 71.6 is shown as "72", and applying that text
    // stores 72.0. A non-finite value is shown as blank, since rounding it to an integer would
    // have no meaning.
    const auto comprehension = session.infoCurrentComprehension();
    fields.insert(review_keys::kCurrentComprehension,
                  comprehension && std::isfinite(*comprehension)
                      ? QString::number(qint64(std::round(*comprehension)))
                      : QString());
    // Until a test level has been entered for the report, the reading level used in the session is
    // offered in its place.
    fields.insert(review_keys::kTestLevel,
                  sourceNumberText(session.infoTestLevel() ? session.infoTestLevel()
                                                           : session.readingLevelUsed()));
    fields.insert(review_keys::kCurrentLevel, sourceNumberText(session.infoCurrentLevel()));
    fields.insert(review_keys::kClasses, sourceNumberText(session.infoNoClasses()));
    // The extras go in last, so an extra under one of the keys above replaces the text derived
    // from the session.
    for (const auto& [key, value] : session.infoExtras())
        fields.insert(key, value);
    return fields;
}

// Returns a changed copy and leaves the given session as it was. Numbers and feedback differ: a
// blank or unreadable number keeps the session's value, while feedback is replaced whenever its
// key is present, even by empty text.
EvaluationSession applyReportFields(const EvaluationSession& session, const ReviewFields& fields) {
    const auto orKept = [&](const QString& key, std::optional<int> kept) {
        const auto parsed = sourceParseWhole(fields, key);
        return parsed ? parsed : kept;
    };
    EvaluationSession::Changes c;
    if (const auto it = fields.constFind(review_keys::kFeedback); it != fields.constEnd())
        c.infoFeedback = *it;
    c.infoCurrentReadingSpeed = orKept(review_keys::kCurrentWpm, session.infoCurrentReadingSpeed());
    const auto comprehension = sourceParseWhole(fields, review_keys::kCurrentComprehension);
    c.infoCurrentComprehension = comprehension ? std::optional<double>(double(*comprehension))
                                               : session.infoCurrentComprehension();
    c.infoTestLevel = orKept(review_keys::kTestLevel, session.infoTestLevel());
    c.infoCurrentLevel = orKept(review_keys::kCurrentLevel, session.infoCurrentLevel());
    c.infoNoClasses = orKept(review_keys::kClasses, session.infoNoClasses());
    // Every field is passed on to the extras, including those with a member of their own above.
    // This carries keys this function does not know, and reportFields lets an entry in the extras
    // outrank the member's value.
    evaluation::TextMap extras = session.infoExtras();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        extras = extras.with(it.key(), it.value());
    c.infoExtras = extras;
    return session.copyWith(c);
}

// Returns the first obstacle as text for the user, or no value when generation may go ahead. The
// order matters: the later checks read through the source and must run after its presence is
// established.
std::optional<QString> generationProblem(ManagedReportType type,
                                         const std::optional<ReportSource>& source) {
    if (!source)
        return QStringLiteral("Choose an evaluation first.");
    if (type == ManagedReportType::evaluation && !source->evaluation)
        return QStringLiteral("Choose a Corvanta evaluation.");
    if (type != ManagedReportType::evaluation && !source->session)
        return QStringLiteral("This evaluation needs a recorded grade and language before "
                              "generating a Tessaly report.");
    // The session can be read here because the check above has already returned for a skills
    // report without one. The totals are tested for presence, so a recorded score of 0 passes.
    if (type == ManagedReportType::skills) {
        const EvaluationSession& s = *source->session;
        if (!s.formPerceptionTotal() || !s.sequenceTotal() || !s.auditoryTotal() ||
            !s.spacialRelationsTotal())
            return QStringLiteral("Complete the four reading-skills scores in the evaluation "
                                  "first. Missing scores will not be filled with zero.");
    }
    return std::nullopt;
}

// The evaluation slug takes precedence over the session id, and empty text counts as absent for
// both. A record with neither has no key, which makes it fail a source filter in latestReport.
std::optional<QString> reportSourceKey(const ReportCardRecord& record) {
    if (record.sourceEvaluationSlug && !record.sourceEvaluationSlug->isEmpty())
        return QStringLiteral("remote:") + *record.sourceEvaluationSlug;
    if (record.sourceSessionId && !record.sourceSessionId->isEmpty())
        return QStringLiteral("local:") + *record.sourceSessionId;
    return std::nullopt;
}

std::optional<ReportCardRecord> latestReport(const ReportStudent& student, ManagedReportType type,
                                             const QList<ReportCardRecord>& records,
                                             const ReportFilter& filter) {
    QList<ReportCardRecord> kept;
    for (const ReportCardRecord& r :
         sourcesOfType(student, type, records, filter.term, filter.year)) {
        if (filter.sourceKey && reportSourceKey(r) != filter.sourceKey)
            continue;
        kept.append(r);
    }
    if (kept.isEmpty())
        return std::nullopt;
    // first() refers into a temporary list, but the record is copied into the result before that
    // list is gone. Among equally new records the earlier one in the input wins.
    return sourcesNewestFirst(kept).first();
}

// Lists one report for each combination of source, term and year, newest first. Two records from
// evaluation e7 with term "1" and no year share a group, and the newer is kept. A record without a
// source is grouped by its own id, so it does not hide other reports.
QList<ReportCardRecord> savedReports(const ReportStudent& student, ManagedReportType type,
                                     const QList<ReportCardRecord>& records,
                                     std::optional<QString> term, std::optional<qint64> year) {
    QList<ReportCardRecord> out;
    QSet<QString> groups;
    for (const ReportCardRecord& r :
         sourcesNewestFirst(sourcesOfType(student, type, records, term, year))) {
        // Marked parts keep an absent term or year apart from every text or number.
        const QString group =
            reportSourceKey(r).value_or(QStringLiteral("id:") + r.id) + u'\x1f' +
            (r.term ? QStringLiteral("t") + *r.term : QStringLiteral("-")) + u'\x1f' +
            (r.year ? QStringLiteral("y") + QString::number(*r.year) : QStringLiteral("-"));
        // Because the loop runs from newest to oldest, a group already seen means that a report at
        // least as new has been kept.
        if (groups.contains(group))
            continue;
        groups.insert(group);
        out.append(r);
    }
    return out;
}

// Finds the report that tells which evaluation was chosen for a learner, whatever its report type.
// An explicit mark decides first, the newest one if there are several. Without marks, the choice
// is clear only if the candidates share one evaluation; two different slugs give no value.
std::optional<ReportCardRecord> selectedEvaluationReport(const ReportStudent& student,
                                                         const QList<ReportCardRecord>& records) {
    QList<ReportCardRecord> candidates;
    QList<ReportCardRecord> marked;
    QSet<QString> slugs;
    for (const ReportCardRecord& r : records) {
        if (!student.owns(r) || r.isArchived() || !r.sourceEvaluationSlug ||
            r.sourceEvaluationSlug->isEmpty())
            continue;
        candidates.append(r);
        slugs.insert(*r.sourceEvaluationSlug);
        // A record counts as marked when its review field names its own source evaluation. A
        // missing field reads as empty text and cannot match, since empty slugs were skipped
        // above.
        if (r.reviewFields.value(review_keys::kSelectedEvaluation) == *r.sourceEvaluationSlug)
            marked.append(r);
    }
    if (!marked.isEmpty())
        return sourcesNewestFirst(marked).first();
    // All candidates point to the same evaluation here, so the first in input order is returned
    // without sorting by date.
    if (slugs.size() == 1)
        return candidates.first();
    return std::nullopt;
}

// Falls back to a general text in the requested language when the record holds no evaluation name.
QString selectedEvaluationLabel(const ReportCardRecord& record, bool afrikaans) {
    const QString name = record.reviewFields.value(review_keys::kEvaluationName);
    return name.isEmpty() ? reportWorkspaceText("evaluation.selected", afrikaans) : name;
}

} // namespace tessaly::report_cards
