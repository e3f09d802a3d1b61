/*
 * Groups a learner's stored result rows into lesson sessions, newest first, and derives the texts
 * that describe each one. buildLessonHistory has StudentResultMetrics order the rows, gathers
 * those that share a session id and makes a session of its own from each row without one. A
 * LessonHistorySession keeps its rows and walks them again for each question, so nothing derived
 * is cached. Its activities() combines the stored rows with the section statuses found in them.
 * Where the first matching row wins, the order set in buildLessonHistory decides which one that
 * is.
 */
#include "app/features/report_cards/lesson_history/lesson_history.h"

#include "app/db_helper/student_result_metrics.h"

#include <QHash>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tessaly::report_cards {

namespace {

using db::StudentResultMetrics;

// A row's entry counts as there only with a value: the database gives every column, empty
// ones as null.
bool hasEntry(const QVariantMap& row, const char* key) {
    const auto it = row.constFind(QString::fromLatin1(key));
    return it != row.constEnd() && !it->isNull();
}

// A missing column and a null one both read as empty text, so callers need only test for
// emptiness.
QString entryText(const QVariantMap& row, const char* key) {
    return historyText(row.value(QString::fromLatin1(key)));
}

// Such a row sums up the whole session, so summary() looks for it and activities() leaves it out
// of the list.
bool isDone(const QVariantMap& row) {
    return StudentResultMetrics::typeOf(row) == u"lesson_done";
}

QString joinedParts(const QStringList& parts) {
    return parts.join(QStringLiteral(" · "));
}

// The section statuses a row carries: its list, else its JSON text decoded.
std::optional<QVariantList> sectionsOf(const QVariantMap& row) {
    // A list entry that is present but of another type ends the search with none; the JSON text is
    // not tried after it.
    if (hasEntry(row, "sectionStatusSummary")) {
        const QVariant list = row.value(QStringLiteral("sectionStatusSummary"));
        if (list.typeId() == QMetaType::QVariantList || list.typeId() == QMetaType::QStringList)
            return list.toList();
        return std::nullopt;
    }
    const QVariant json = row.value(QStringLiteral("lesson_sections_json"));
    if (json.typeId() != QMetaType::QString)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toString().toUtf8(), &error);
    // Text that does not parse, or that holds an object instead of an array, gives none. An empty
    // array gives an empty list, which adds no activities.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return doc.toVariant().toList();
}

} // namespace

// Goes through the variant's text form, so a level stored as the number 3 reads the same as one
// stored as " 3 ".
QString historyText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    return value.toString().trimmed();
}

// Folds the names one activity is stored under into a single key. activities() relies on this to
// see that a "comp" row and a "comprehension" section are the same thing. The match is
// case-sensitive, and a type not in the table is its own key.
QString lessonActivityKey(const QString& type) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("comp"), QStringLiteral("comprehension")},
        {QStringLiteral("reading_test"), QStringLiteral("reading")},
        {QStringLiteral("eye_kinetics_done"), QStringLiteral("eye_kinetics")},
        {QStringLiteral("write_words_done"), QStringLiteral("writing")},
        {QStringLiteral("write_words"), QStringLiteral("writing")},
        {QStringLiteral("perceptual_spelling_adv"), QStringLiteral("sight_words")},
        {QStringLiteral("perceptual_reading_lpm"), QStringLiteral("perceptual_reading")},
    };
    return keys.value(type, type);
}

QString lessonActivityLabel(const QString& type) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("reading"), QStringLiteral("Reading")},
        {QStringLiteral("comprehension"), QStringLiteral("Comprehension")},
        {QStringLiteral("spelling"), QStringLiteral("Spelling")},
        {QStringLiteral("perceptual_reading"), QStringLiteral("Perceptual reading")},
        {QStringLiteral("perceptual_spelling"), QStringLiteral("Perceptual spelling")},
        {QStringLiteral("sight_words"), QStringLiteral("Sight words (K.I.T.O.s)")},
        {QStringLiteral("eye_kinetics"), QStringLiteral("Eye kinetics")},
        {QStringLiteral("writing"), QStringLiteral("Writing words")},
        {QStringLiteral("practice_spelling"), QStringLiteral("Practice spelling")},
        {QStringLiteral("ticket"), QStringLiteral("Ticket")},
    };
    // Looking up by key lets each stored variant share one label: "write_words_done" becomes
    // "writing" and so shows "Writing words".
    const auto it = labels.constFind(lessonActivityKey(type));
    if (it != labels.constEnd())
        return *it;
    // An unknown type keeps its letter case and only loses its underscores: "word_game" becomes
    // "word game".
    QString label = type;
    return label.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Blank and unreadable text both give none. Text without a zone is read by Qt as local time, so
// the result alone does not tell whether a zone was written.
std::optional<QDateTime> parseLessonTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString lessonTimeLabel(const QString& text) {
    const auto time = parseLessonTime(text);
    if (!time)
        return QStringLiteral("Date/time not recorded");
    // The text itself is checked for a closing zone, because the parsed time no longer shows
    // whether one was given. "Z", "+02:00" and "+0200" all match.
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // A fixed locale keeps the month names in English whatever the device is set to.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString pattern = QStringLiteral("dd MMM yyyy · HH:mm");
    if (zone.match(text.trimmed()).hasMatch()) {
        // With a zone the moment is known and can be converted: 12:30Z shows as 14:30 on a device
        // two hours ahead of UTC. Without one the stored hour is shown as it is, with a note
        // saying so.
        const QDateTime local = time->toLocalTime();
        return english.toString(local, pattern) + QLatin1Char(' ') + local.timeZoneAbbreviation();
    }
    return english.toString(*time, pattern) + QStringLiteral(" (zone not recorded)");
}

// ---- activities ---------------------------------------------------------------------------

LessonHistoryActivity::LessonHistoryActivity(QVariantMap row, QString status)
    : row_(std::move(row)), status_(std::move(status)) {}

QString LessonHistoryActivity::type() const {
    return StudentResultMetrics::typeOf(row_);
}

// Collects the figures the row can support and joins them. A reading row with 120 words per minute
// and 7 of 9 answers correct gives "120 WPM · 7 / 9 correct · 78%".
QString LessonHistoryActivity::result() const {
    QStringList parts;
    const QString key = lessonActivityKey(type());
    if (key == u"reading") {
        if (const auto wpm = StudentResultMetrics::readingWpm(row_))
            parts << QString::number(*wpm) + QStringLiteral(" WPM");
    } else if (key == u"perceptual_reading") {
        if (const auto lpm = StudentResultMetrics::perceptReadingLpm(row_))
            parts << QString::number(*lpm) + QStringLiteral(" LPM");
    }
    const auto total = StudentResultMetrics::number(row_.value(QStringLiteral("total_questions")));
    const auto correct =
        StudentResultMetrics::number(row_.value(QStringLiteral("correct_answers")));
    // The counts are used only when they make sense: a total of at least 1 also keeps the division
    // below from dividing by zero, and more correct answers than questions are not shown. Counts
    // that fail the test fall back to the row's own percentage, and only for the scored
    // activities.
    if (total && *total >= 1 && correct && *correct <= *total) {
        parts << QStringLiteral("%1 / %2 correct").arg(*correct).arg(*total);
        const double percent = double(*correct) / double(*total) * 100.0;
        // Adding 0.5 before taking the floor rounds halves up: 1 of 8 is 12.5 and shows as 13%.
        parts << QString::number(qint64(std::floor(percent + 0.5))) + QLatin1Char('%');
    } else {
        static const QSet<QString> scored{QStringLiteral("comprehension"),
                                          QStringLiteral("spelling"),
                                          QStringLiteral("perceptual_spelling"),
                                          QStringLiteral("sight_words"), QStringLiteral("ticket")};
        if (scored.contains(key))
            if (const auto percent = StudentResultMetrics::percent(row_))
                parts << QString::number(*percent) + QLatin1Char('%');
    }
    for (const char* name : {"spelling_ms", "percept_spelling_ms", "ms"}) {
        if (!hasEntry(row_, name))
            continue;
        if (const auto ms = StudentResultMetrics::number(row_.value(QString::fromLatin1(name))))
            parts << QString::number(*ms) + QStringLiteral(" ms");
        // Stops at the first name that has a value, even one that is not a number, so at most one
        // duration is shown.
        break;
    }
    if (!parts.isEmpty())
        return joinedParts(parts);
    // "Recorded" only says that a row exists, so it is replaced by a clearer text. The statuses
    // given to activities made from sections, "Completed" and "Not completed", are shown as they
    // are.
    return status_ == u"Recorded" ? QStringLiteral("No numeric result recorded") : status_;
}

QString LessonHistoryActivity::content() const {
    const QString label = entryText(row_, "story_label");
    return label.isEmpty() ? entryText(row_, "story") : label;
}

QString LessonHistoryActivity::timeLine() const {
    // Set on activities made from a section status. Their time is the session's completion time
    // and not their own, which the prefix tells the reader.
    const bool sessionTime = row_.value(QStringLiteral("session_time_only")).toBool();
    return (sessionTime ? QStringLiteral("Session: ") : QString()) +
           lessonTimeLabel(entryText(row_, "date_taken"));
}

// ---- sessions -----------------------------------------------------------------------------

LessonHistorySession::LessonHistorySession(QString key, bool linked, QList<QVariantMap> rows)
    : key_(std::move(key)), linked_(linked), rows_(std::move(rows)) {}

// Returns the stored text and not the parsed time, so that lessonTimeLabel can still see whether a
// zone was written. The earliest readable completion time among the rows wins.
QString LessonHistorySession::completedAt() const {
    std::optional<std::pair<QDateTime, QString>> earliest;
    bool anyGiven = false;
    for (const QVariantMap& row : rows_) {
        if (!hasEntry(row, "lesson_completed_at"))
            continue;
        anyGiven = true;
        const QString text = entryText(row, "lesson_completed_at");
        const auto time = parseLessonTime(text);
        // Moments are compared, not texts: 10:00+02:00 comes before 09:00Z because it is 08:00Z.
        // On a tie the earlier row's text stays.
        if (time && (!earliest || *time < earliest->first))
            earliest = std::make_pair(*time, text);
    }
    if (earliest)
        return earliest->second;
    // Completion times that were given but cannot be read yield no time at all; the date a row was
    // taken does not stand in for them.
    if (anyGiven)
        return {};
    if (rows_.isEmpty())
        return {};
    const auto done = summary();
    // With no completion time given, the date of the summary row serves, else that of the first
    // row. The emptiness check above must stay ahead of first(), which needs a row.
    return entryText(done ? *done : rows_.first(), "date_taken");
}

std::optional<QDateTime> LessonHistorySession::date() const {
    const auto time = parseLessonTime(completedAt());
    if (!time)
        return std::nullopt;
    return time->toLocalTime();
}

// Collects evidence from all rows before deciding, so the row order does not matter. A remote task
// or an assignment id counts as home work even when the same row's context says "class", and that
// one row is then enough for "Conflicting records".
QString LessonHistorySession::context() const {
    bool home = false, inClass = false;
    for (const QVariantMap& row : rows_) {
        const QString context = entryText(row, "lesson_context");
        if (context == u"home")
            home = true;
        else if (context == u"class")
            inClass = true;
        if (row.value(QStringLiteral("source")).toString() == u"remote_home_task" ||
            !entryText(row, "remote_assignment_id").isEmpty())
            home = true;
    }
    if (home && inClass)
        return QStringLiteral("Conflicting records");
    if (home)
        return QStringLiteral("At home");
    if (inClass)
        return QStringLiteral("In class");
    return QStringLiteral("Not recorded");
}

// The first such row in the session's order wins when there are several.
std::optional<QVariantMap> LessonHistorySession::summary() const {
    for (const QVariantMap& row : rows_)
        if (isDone(row))
            return row;
    return std::nullopt;
}

// Empty both when the session has no summary row and when that row holds none of the three
// figures.
QString LessonHistorySession::summaryResult() const {
    const auto done = summary();
    if (!done)
        return {};
    QStringList parts;
    if (const auto percent = StudentResultMetrics::percent(*done))
        parts << QStringLiteral("Recorded session score: ") + QString::number(*percent) +
                     QLatin1Char('%');
    if (const auto wpm = StudentResultMetrics::readingWpm(*done, false))
        parts << QStringLiteral("Reading: ") + QString::number(*wpm) + QStringLiteral(" WPM");
    if (const auto lpm = StudentResultMetrics::number(done->value(QStringLiteral("lpm"))))
        parts << QStringLiteral("Perceptual reading: ") + QString::number(*lpm) +
                     QStringLiteral(" LPM");
    return joinedParts(parts);
}

// Works in two passes. Stored rows come first, each as its own activity, so two spelling rows give
// two entries. Section statuses then fill in only the activities no row stands for, which is why
// the set of keys must be complete before the second pass begins.
QList<LessonHistoryActivity> LessonHistorySession::activities() const {
    QList<LessonHistoryActivity> out;
    QSet<QString> present;
    for (const QVariantMap& row : rows_) {
        if (isDone(row))
            continue;
        out.append(LessonHistoryActivity(row, QStringLiteral("Recorded")));
        present.insert(lessonActivityKey(StudentResultMetrics::typeOf(row)));
    }
    const QString finished = completedAt();
    // Summary rows are skipped in the first pass but read here, since a section list on them
    // counts too.
    for (const QVariantMap& row : rows_) {
        const auto sections = sectionsOf(row);
        if (!sections)
            continue;
        for (const QVariant& element : *sections) {
            if (element.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap section = element.toMap();
            QString name = historyText(section.value(QStringLiteral("key")));
            if (name.isEmpty())
                name = historyText(section.value(QStringLiteral("type")));
            const QString key = lessonActivityKey(name);
            if (key.isEmpty() || present.contains(key))
                continue;
            // Once added, a key blocks later sections of the same activity, in this row or a
            // following one, so the first status wins.
            present.insert(key);
            const QVariant done = section.value(QStringLiteral("completed"));
            // Anything but a real boolean true, such as the text "true", counts as not completed.
            const bool completed = done.typeId() == QMetaType::Bool && done.toBool();
            // The made row uses the column names of a stored row, so LessonHistoryActivity reads
            // both kinds alike. A section not completed gets an empty date and shows "Date/time
            // not recorded".
            QVariantMap made{{QStringLiteral("type"), key},
                             {QStringLiteral("session_time_only"), true},
                             {QStringLiteral("date_taken"), completed ? finished : QString()}};
            // Counts are copied only when given: 8 correct of 10 questions then shows as "8 / 10
            // correct · 80%".
            if (section.contains(QStringLiteral("totalQuestions")))
                made.insert(QStringLiteral("total_questions"),
                            section.value(QStringLiteral("totalQuestions")));
            if (section.contains(QStringLiteral("correctAnswers")))
                made.insert(QStringLiteral("correct_answers"),
                            section.value(QStringLiteral("correctAnswers")));
            out.append(LessonHistoryActivity(made, completed ? QStringLiteral("Completed")
                                                             : QStringLiteral("Not completed")));
        }
    }
    return out;
}

QString LessonHistorySession::title() const {
    for (const QVariantMap& row : rows_) {
        // Within a row the story stands in only when the label is missing or null. The first row
        // to give visible text names the session.
        const QString title =
            hasEntry(row, "story_label") ? entryText(row, "story_label") : entryText(row, "story");
        if (!title.isEmpty())
            return title;
    }
    return linked_ ? QStringLiteral("Lesson session") : QStringLiteral("Unlinked activity");
}

std::optional<QString> LessonHistorySession::level() const {
    for (const QVariantMap& row : rows_) {
        const QString level = entryText(row, "level");
        if (!level.isEmpty())
            return level;
    }
    return std::nullopt;
}

// One partial row outweighs any number of completed ones and a summary row, so it returns at once
// while "completed" has to wait for the end of the loop. Other status texts are ignored.
QString LessonHistorySession::status() const {
    bool completed = false;
    for (const QVariantMap& row : rows_) {
        const QString status = entryText(row, "lesson_status");
        if (status == u"partial")
            return QStringLiteral("Partially completed");
        if (status == u"completed")
            completed = true;
    }
    if (completed || summary())
        return QStringLiteral("Completed");
    return QStringLiteral("Recorded activities");
}

QList<LessonHistorySession> buildLessonHistory(const QList<QVariantMap>& rows,
                                               const QString& studentSlug) {
    const QList<QVariantMap> ordered = StudentResultMetrics::orderedResults(rows, studentSlug);
    // Keeps the ids in order of first appearance, because a QHash has no dependable order of its
    // own.
    QList<QString> ids;
    QHash<QString, QList<QVariantMap>> groups;
    QList<LessonHistorySession> unlinked;
    for (const QVariantMap& row : ordered) {
        // The id may be stored under either name; the second is read only when the first is
        // missing or blank.
        QString id = entryText(row, "session_id");
        if (id.isEmpty())
            id = entryText(row, "sessionId");
        if (id.isEmpty()) {
            // The list's size before appending numbers the keys: the first is "unlinked:0", the
            // next "unlinked:1".
            unlinked.append(LessonHistorySession(
                QStringLiteral("unlinked:") + QString::number(unlinked.size()), false, {row}));
            continue;
        }
        auto it = groups.find(id);
        if (it == groups.end()) {
            ids.append(id);
            it = groups.insert(id, {});
        }
        it->append(row);
    }
    QList<LessonHistorySession> sessions;
    sessions.reserve(ids.size() + unlinked.size());
    for (const QString& id : ids)
        sessions.append(LessonHistorySession(id, true, groups.value(id)));
    // Linked sessions stand ahead of unlinked ones before sorting, which settles the order between
    // equal times.
    sessions.append(unlinked);

    // Each session's time is read once; undated sessions count as time 0.
    std::vector<std::pair<qint64, qsizetype>> keyed;
    keyed.reserve(std::size_t(sessions.size()));
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const auto date = sessions[i].date();
        keyed.push_back({date ? date->toMSecsSinceEpoch() : 0, i});
    }
    // Greater first puts the newest on top: times 500, 0 and 900 become 900, 500, 0. The sort must
    // be stable so that sessions with equal times, the undated ones among them, keep the order
    // they were gathered in.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<LessonHistorySession> out;
    out.reserve(sessions.size());
    // Only the time and index pairs were sorted, so the sessions are copied into their final order
    // here.
    for (const auto& [time, index] : keyed)
        out.append(sessions[index]);
    return out;
}

} // namespace tessaly::report_cards
