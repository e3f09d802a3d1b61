/*
 * Turns the state of an evaluation session, or the outcome of a request, into the words shown or
 * sent for it: error messages, storage labels, submission names, feedback notes and checks before
 * sending. Wording that exists in two languages comes from evaluationCopy(); the other texts are
 * English literals here. The functions keep no state and change nothing in the session, so they
 * can be called in any order. The Basic Skills functions share the field keys and note texts
 * defined at the top, which have to stay the same for all of them.
 */
#include "app/features/evaluation/engine/evaluation_texts.h"

#include "app/features/evaluation/engine/evaluation_copy.h"
#include "app/features/evaluation/models/evaluation_session.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace tessaly::evaluation {

namespace {

// This key and the next link basicSkillsUnassessedFields(), which lists them, to
// basicSkillsNote(), which turns each into its note.
QString speedKey() {
    return QStringLiteral("speed_reading");
}

QString comprehensionKey() {
    return QStringLiteral("comprehension");
}

// basicSkillsFeedback() finds this note again by comparing whole lines, so it must stay a single
// line. After a change of wording, feedback that carries the old text would keep it as an ordinary
// line beside the new one.
QString speedNote() {
    return QStringLiteral("Tessaly Basic Skills: graded reading speed was not tested. Corvanta "
                          "compatibility default: 0 (not a measured score).");
}

QString comprehensionNote() {
    return QStringLiteral("Tessaly Basic Skills: comprehension was not tested. Corvanta "
                          "compatibility default: 0 (not a measured score).");
}

QString firstEight(const QString& id) {
    return id.size() > 8 ? id.left(8) : id;
}

// Grade 0 is written as R; other numbers are written as they are.
QString gradeText(int grade) {
    return grade == 0 ? QStringLiteral("R") : QString::number(grade);
}

// Pads to at least two digits in base 10: 7 gives "07" and 12 stays "12".
QString twoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

// Picks one message key from the HTTP status and the error code, then has evaluationCopy() word
// it. Either input may be absent: an empty status equals no number, and an empty code contains
// none of the parts.
QString evaluationActionMessage(std::optional<int> status, const std::optional<QString>& code,
                                bool af) {
    const QString c = code.value_or(QString());
    // True when the code contains at least one of the parts, matched with case, so a longer code
    // with "STALE" somewhere inside it counts too.
    auto holds = [&](std::initializer_list<const char*> parts) {
        for (const char* part : parts) {
            if (c.contains(QLatin1String(part)))
                return true;
        }
        return false;
    };
    // The first match wins, so the order matters. 401, 403 and 404 decide whatever the code says.
    // After that the code's words come before the remaining statuses: 409 with a code holding
    // "STALE" gives action.stale, while 409 with no code gives action.unconfirmed. With no telling
    // code, a missing status or one such as 429 falls to action.connection, and 500 and above to
    // action.unavailable.
    const char* key = nullptr;
    if (status == 401)
        key = "action.signIn";
    else if (status == 403)
        key = "action.forbidden";
    else if (status == 404)
        key = "action.notFound";
    else if (code && c == u"ASSESSMENT_HISTORY_RETAINED")
        key = "action.historyRetained";
    else if (holds({"STALE", "SUPERSEDED", "CONFLICT"}))
        key = "action.stale";
    else if (holds({"BUSY"}))
        key = "action.busy";
    else if (status == 409 || holds({"UNCONFIRMED", "UNKNOWN"}))
        key = "action.unconfirmed";
    else if (status == 400 || status == 422 || holds({"FIELDS"}))
        key = "action.fields";
    else if (!status || *status < 500)
        key = "action.connection";
    else
        key = "action.unavailable";
    return evaluationCopy(key, af);
}

QString evaluationStorageLabel(const QString& syncStatus, bool af) {
    if (syncStatus == u"synced")
        return evaluationCopy("storage.synced", af);
    if (syncStatus == u"syncing")
        return evaluationCopy("storage.syncing", af);
    if (syncStatus == u"failed")
        return evaluationCopy("storage.failed", af);
    // Any other status, an empty one included, is described as saved on this device.
    return evaluationCopy("storage.device", af);
}

// Sign-in and access failures share the wording of evaluationActionMessage(); 404 and 422 get
// texts about reports. Every other outcome, no status included, ends in the download message.
QString evaluationReportMessage(std::optional<int> status) {
    if (status == 401 || status == 403)
        return evaluationActionMessage(status, std::nullopt);
    if (status == 404)
        return QStringLiteral("This report is not available in Corvanta yet. Open Results and "
                              "Corvanta to check whether the assessment has been sent.");
    if (status == 422)
        return QStringLiteral("Corvanta needs more details to generate this report. Open the "
                              "Corvanta evaluation and check its required fields.");
    return QStringLiteral("The report could not be downloaded. Your saved assessment is "
                          "unchanged. Check your internet connection and try again later.");
}

// Tries three sources in turn: a stored name, returned exactly as kept; a name built from the
// stored start time; and, when that time is absent or unreadable, the student's name or id with
// the start of the session id. For "Ann" and session "1234567890" the last gives "Ann Evaluation
// 12345678".
QString evaluationSubmissionName(const EvaluationSession& session) {
    const TextMap& extras = session.infoExtras();
    if (const auto name = extras.value(QStringLiteral("_tessaly_submission_name"));
        name && !name->isEmpty())
        return *name;
    if (const auto started = extras.value(QStringLiteral("_tessaly_started_at"))) {
        const QDateTime at = QDateTime::fromString(started->trimmed(), Qt::ISODateWithMs);
        if (at.isValid())
            return datedEvaluationName(session.id(), at, session.studentId(),
                                       session.studentName());
    }
    const QString name = session.studentName().trimmed();
    return (name.isEmpty() ? session.studentId() : name) + QStringLiteral(" Evaluation ") +
           firstEight(session.id());
}

QString datedEvaluationName(const QString& sessionId, const QDateTime& startedAt,
                            const QString& studentId, const QString& studentName) {
    // The written fields are the value's own, in whatever zone it was given.
    const QDate d = startedAt.date();
    const QTime t = startedAt.time();
    // With a four-digit year and a session id of eight or more characters the suffix is 44 units
    // long, which leaves 156 of the 200 for the name. Only the name is ever shortened, so the date
    // and id survive.
    const QString suffix = QStringLiteral(" — Evaluation ") + twoDigits(d.day()) + u'/' +
                           twoDigits(d.month()) + u'/' + QString::number(d.year()) + u' ' +
                           twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' +
                           twoDigits(t.second()) + QStringLiteral(" · ") + firstEight(sessionId);
    QString name = studentName.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Student ") + studentId;
    const qsizetype budget = std::max<qsizetype>(0, 200 - suffix.size());
    if (name.size() > budget) {
        name.truncate(budget);
        // The cut counts UTF-16 units and can fall inside a surrogate pair; the lone first half is
        // dropped to keep the text valid.
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    // The cut may also land just after a space, which would double up with the one that opens the
    // suffix.
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    return name + suffix;
}

std::optional<QString> evaluationObservationError(const QString& text) {
    const QString trimmed = text.trimmed();
    // Counts code points rather than UTF-16 units, so an emoji stored as a surrogate pair uses one
    // of the ten places. Empty text passes.
    if (trimmed.toUcs4().size() > 10)
        return QStringLiteral("Use at most 10 characters.");
    // Line breaks at either end are already trimmed away; one in the middle, or a tab, is refused.
    for (QChar ch : trimmed) {
        if (ch.unicode() <= 0x1F || ch.unicode() == 0x7F)
            return QStringLiteral("Use a single line of text.");
    }
    return std::nullopt;
}

QString basicSkillsNote(const QString& fieldKey) {
    if (fieldKey == speedKey())
        return speedNote();
    if (fieldKey == comprehensionKey())
        return comprehensionNote();
    return {};
}

QStringList basicSkillsUnassessedFields(const EvaluationSession& session) {
    QStringList keys;
    if (session.path() != EvaluationPath::basicSkills)
        return keys;
    if (!session.gradedReadingSpeed())
        keys << speedKey();
    if (!session.comprehensionScore())
        keys << comprehensionKey();
    return keys;
}

// Strips both notes first and then adds back those that still apply, so repeated calls do not pile
// them up and a note disappears once its field has a value. Blank lines are dropped as well: "Good
// work", a blank line and the speed note become "Good work" and the comprehension note when only
// comprehension is still open.
QString basicSkillsFeedback(const EvaluationSession& session, const QString& feedback) {
    const QString notes[] = {speedNote(), comprehensionNote()};
    QStringList lines;
    for (const QString& line : feedback.trimmed().split(u'\n')) {
        if (line != notes[0] && line != notes[1])
            lines << line;
    }
    for (const QString& key : basicSkillsUnassessedFields(session)) {
        const QString note = basicSkillsNote(key);
        if (!lines.contains(note))
            lines << note;
    }
    lines.removeIf([](const QString& line) { return line.isEmpty(); });
    return lines.join(u'\n');
}

QStringList missingEvaluationSyncFields(const EvaluationSession& session) {
    QStringList missing;
    if (!session.oneMinuteReadingScore())
        missing << QStringLiteral("one minute reading");
    // Basic Skills sessions may lack a reading speed, which basicSkillsFeedback() explains with a
    // note instead.
    if (session.path() != EvaluationPath::basicSkills && !session.gradedReadingSpeed())
        missing << QStringLiteral("reading speed");
    if (!session.formPerceptionTotal())
        missing << QStringLiteral("form perception");
    if (!session.sequenceTotal())
        missing << QStringLiteral("sequence");
    if (!session.auditoryTotal())
        missing << QStringLiteral("auditory");
    if (!session.spacialRelationsTotal())
        missing << QStringLiteral("spacial relations");
    return missing;
}

std::optional<QString> evaluationGradeOrScoreIssue(const EvaluationSession& session,
                                                   std::optional<int> serverGrade) {
    const bool af = session.language() == AppLanguage::af;
    // The empty check has to come first, as the comparisons read the value. Grades run from 0 (R)
    // to 12.
    if (!serverGrade || *serverGrade < 0 || *serverGrade > 12)
        return evaluationCopy("grade.unconfirmed", af);
    const int server = *serverGrade;
    const bool senior = isSeniorGrade(server);
    // Only the group has to agree, not the exact grade. This comes before the totals because their
    // maxima depend on the group.
    if (isSeniorGrade(session.grade()) != senior) {
        return evaluationCopy("grade.groupMismatch", af)
            .arg(gradeText(session.grade()), gradeText(server), QString::number(senior ? 24 : 10));
    }
    struct Domain {
        const char* label;
        std::optional<int> total;
        int max;
    };
    const std::array<Domain, 4> domains{{
        {"domain.sequence", session.sequenceTotal(), senior ? 24 : 10},
        {"domain.formPerception", session.formPerceptionTotal(), senior ? 21 : 14},
        {"domain.spacialRelations", session.spacialRelationsTotal(), senior ? 16 : 10},
        {"domain.auditory", session.auditoryTotal(), 36},
    }};
    // Reports the first total out of range, in the order of the array. A missing total is passed
    // over here; missingEvaluationSyncFields() names those. With a server grade that is not
    // senior, a sequence total of 12 is reported against 0–10, while 10 itself passes.
    for (const Domain& d : domains) {
        if (d.total && (*d.total < 0 || *d.total > d.max)) {
            return evaluationCopy("grade.outOfRange", af)
                .arg(evaluationCopy(d.label, af), QString::number(*d.total), QString::number(d.max),
                     gradeText(server));
        }
    }
    return std::nullopt;
}

} // namespace tessaly::evaluation
