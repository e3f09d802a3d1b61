/*
 * Turns the loosely typed route arguments of a reading screen into settled values, and a finished
 * reading into a result row, the comprehension screen's arguments and an updated evaluation.
 * ReadingArguments::read comes first and keeps the raw map in args, which later methods consult
 * again where a given value must be told apart from a default. The clock is not read here: callers
 * pass in the time, the speed and the stored rows.
 */
#include "app/features/reading/reading_session.h"

#include "app/core/utf8_text.h"
#include "app/features/gamification/rewards/section_arguments.h"
#include "app/utils/reading_timing.h"

#include <cmath>

namespace tessaly::reading {

namespace {

// Takes the bare code or a text containing the full name, in either case: "AFR" and "Afrikaans
// (home)" match, "afr-ZA" does not.
bool isAfrikaans(const QString& language) {
    const QString l = language.toLower();
    return l == u"afr" || l.contains(u"afrikaans");
}

} // namespace

// An empty string still counts as present, so textOf returns it and a caller's value_or fallback
// does not apply.
bool isPresent(const QVariantMap& map, const QString& key) {
    const auto it = map.constFind(key);
    return it != map.constEnd() && it->isValid() && !it->isNull();
}

std::optional<QString> textOf(const QVariantMap& map, const QString& key) {
    if (!isPresent(map, key))
        return std::nullopt;
    return map.value(key).toString();
}

ReadingArguments ReadingArguments::read(const QVariantMap& arguments) {
    ReadingArguments a;
    a.args = arguments;
    // Only the key is looked for, so a null story passes with empty text. Without the key the
    // defaults stand, and manualTest() is false although wpm is 0.
    if (!arguments.contains(s("story")))
        return a;
    a.hasStory = true;
    a.story = arguments.value(s("story")).toString();
    const QVariant student = arguments.value(s("student"));
    if (student.typeId() == QMetaType::QVariantMap)
        a.student = db::LearnerRow::fromRow(student.toMap());
    // The learner record's slug wins over the student_slug argument, which serves when there is no
    // record or its slug is not set.
    if (a.student && a.student->slug.isSet())
        a.studentSlug = *a.student->slug.value;
    else
        a.studentSlug = textOf(arguments, s("student_slug"));
    a.sessionId = textOf(arguments, s("session_id"));
    a.storyLabel = textOf(arguments, s("storyLabel"));
    if (!a.storyLabel)
        a.storyLabel = textOf(arguments, s("story"));
    a.txtPath = textOf(arguments, s("txtPath"));
    a.bgpPath = textOf(arguments, s("bgpPath"));

    QString mode;
    // The first key present decides, even when its text is empty; later keys are then not
    // consulted.
    for (const char* key : {"mode", "readingMode", "reading_mode"})
        if (auto v = textOf(arguments, s(key))) {
            mode = v->toLower();
            break;
        }
    // Word wins when the text names both. With no mode, or one naming neither, both flags become
    // false and mode() gives page, although the struct itself starts out word by word.
    a.wordByWord = mode.contains(u"word");
    a.lineByLine = !a.wordByWord && mode.contains(u"line");

    QVariant pace;
    // Only the first value present reaches parseWpm; one that does not parse is not replaced by a
    // later key's value.
    for (const char* key :
         {"readingWpm", "wpm", "reading_wpm", "reading_speed", "online_reading_speed"})
        if (isPresent(arguments, s(key))) {
            pace = arguments.value(s(key));
            break;
        }
    a.wpm = utils::ReadingTiming::parseWpm(pace, 100);

    if (auto v = textOf(arguments, s("language")))
        a.language = v->toLower();
    if (auto v = textOf(arguments, s("level")))
        a.level = *v;
    const QVariant evaluation = arguments.value(s("isEvaluation"));
    // Only a real boolean counts: the text "true" or the number 1 leaves this false.
    a.isEvaluation = evaluation.typeId() == QMetaType::Bool && evaluation.toBool();
    // The level text is joined on as given. Level "2" and story "abc" in Afrikaans give the folder
    // "assets/VLAK2" and the path "assets/VLAK2/ABC.TXT".
    a.folder = (isAfrikaans(a.language) ? s("assets/VLAK") : s("assets/LEVEL")) + a.level;
    a.storyPath = a.folder + QLatin1Char('/') + a.story.toUpper() + s(".TXT");
    return a;
}

ReadingMode ReadingArguments::mode() const {
    if (wordByWord)
        return ReadingMode::word;
    if (lineByLine)
        return ReadingMode::line;
    return ReadingMode::page;
}

QString ReadingArguments::readingMethod() const {
    if (wordByWord)
        return s("Word");
    if (lineByLine)
        return s("Line");
    return s("Full");
}

// Reads the raw argument and not the language field, because that field says "eng" when nothing
// was given and would hide the learner's own setting. The learner's extra "language" comes next,
// then onlineLanguage, then "home_language", and last "eng".
bool ReadingArguments::afrikaansPanel() const {
    std::optional<QString> language = textOf(args, s("language"));
    if (!language && student) {
        language = textOf(student->extra, s("language"));
        if (!language)
            language = student->onlineLanguage.value;
        if (!language)
            language = textOf(student->extra, s("home_language"));
    }
    return isAfrikaans(language.value_or(s("eng")));
}

// Goes back to the raw level, since the field's default "1" would keep the grade from being used.
// Level "3" gives 3; level "A1" does not parse, and then only a grade held as an integer type
// counts, so a grade given as the text "4" gives 1.
int ReadingArguments::evaluationLevelUsed() const {
    bool ok = false;
    const int level = textOf(args, s("level")).value_or(QString()).toInt(&ok);
    if (ok)
        return level;
    const QVariant grade = args.value(s("grade"));
    switch (grade.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return grade.toInt();
    default:
        return 1;
    }
}

// read() keeps a blank label as it came, so blanks are passed over here: label "  " with story
// "abc" gives "abc".
QString ReadingArguments::resolvedStoryLabel() const {
    if (storyLabel && !storyLabel->trimmed().isEmpty())
        return *storyLabel;
    const QString label = textOf(args, s("storyLabel")).value_or(QString());
    if (!label.trimmed().isEmpty())
        return label;
    return textOf(args, s("story")).value_or(QString());
}

// A studentSlug that is there but blank ends the search with an empty result; the learner record
// is not tried after it.
QString ReadingArguments::resolvedSlug() const {
    if (studentSlug)
        return studentSlug->trimmed();
    if (student && student->slug.isSet())
        return student->slug.value->trimmed();
    return textOf(args, s("student_slug")).value_or(QString()).trimmed();
}

db::ResultRow readingResultRow(const ReadingArguments& a, const QString& slug, qint64 wpm,
                               const QDateTime& now) {
    db::ResultRow row;
    row.studentSlug = slug.trimmed();
    row.type = s("reading");
    // A null story stays absent in the row, whereas the label next to it becomes empty text.
    row.story = textOf(a.args, s("story"));
    row.storyLabel = a.resolvedStoryLabel();
    row.totalQuestions = 0;
    row.correctAnswers = 0;
    row.score = double(wpm);
    row.readingWpm = wpm;
    row.dateTaken = now.toString(Qt::ISODateWithMs);
    row.sessionId = a.sessionId;
    return row;
}

QVariantMap comprehensionArguments(const ReadingArguments& a, const QString& slug,
                                   const std::optional<db::LearnerRow>& student) {
    // Upper-casing comes first so that the extension matches in either case: "abc.txt" becomes
    // "ABC.BGP". A story without the extension is only upper-cased.
    QString story = textOf(a.args, s("story")).value_or(QString()).toUpper();
    story.replace(s(".TXT"), s(".BGP"));
    QVariantMap out{
        {s("story"), story},
        {s("storyLabel"), a.resolvedStoryLabel()},
        {s("student_slug"), slug},
        {s("language"),
         isPresent(a.args, s("language")) ? a.args.value(s("language")) : QVariant(s("eng"))},
        {s("level"), textOf(a.args, s("level")).value_or(s("1"))},
        {s("session_id"), a.sessionId ? QVariant(*a.sessionId) : QVariant()},
        {s("isEvaluation"), a.isEvaluation},
        {s("bgpPath"), a.bgpPath ? QVariant(*a.bgpPath) : QVariant()},
    };
    if (const auto attempt = gamification::rewardAttemptArgument(a.args))
        ui::putScreenArgument(out, gamification::kRewardAttemptArgument, attempt);
    // A missing learner leaves the key out, whereas a missing session id or bgpPath is sent as an
    // invalid variant, which isPresent counts as absent.
    if (student)
        out.insert(s("student"), student->toRow());
    return out;
}

evaluation::ReadingEvaluationResult
evaluationResultFromRows(const QList<QVariantMap>& rowsNewestFirst,
                         const std::optional<QString>& sessionId, double pace, int levelUsed) {
    const evaluation::ReadingFigures figures =
        evaluation::readingFiguresFromRows(rowsNewestFirst, sessionId);
    evaluation::ReadingEvaluationResult r;
    // Without a usable measured speed the set pace stands in for it. A comprehension of 0 can
    // therefore mean a score of 0 or no score at all, while the speed never shows that it was
    // missing.
    r.speedWpm = figures.speedWpm.value_or(pace);
    r.comprehensionPercentage = figures.comprehension.value_or(0.0);
    r.levelUsed = levelUsed;
    return r;
}

evaluation::EvaluationSession withReadingProgress(const evaluation::EvaluationSession& session,
                                                  double speed, int levelUsed,
                                                  const QDateTime& now) {
    using evaluation::EvaluationSectionData;
    using evaluation::EvaluationSectionType;
    // A session that has no reading section yet starts from an empty one, so the same copyWith
    // serves both cases.
    const EvaluationSectionData* current = session.sections().find(EvaluationSectionType::reading);
    const EvaluationSectionData base =
        current ? *current : EvaluationSectionData::empty(EvaluationSectionType::reading);
    // A speed of 0 is still passed on as the section's figure and the graded speed; only the flag
    // in the first argument turns false.
    const EvaluationSectionData reading = base.copyWith(speed > 0, QList<double>{speed}, speed);
    evaluation::EvaluationSession::Changes changes;
    changes.sections = session.sections().with(EvaluationSectionType::reading, reading);
    changes.gradedReadingSpeed = speed;
    changes.readingLevelUsed = levelUsed;
    changes.lastUpdated = now;
    return session.copyWith(changes);
}

} // namespace tessaly::reading
