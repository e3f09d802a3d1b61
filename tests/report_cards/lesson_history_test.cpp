/*
 * Checks how stored result rows become a learner's lesson history, from the names and time texts
 * of single values up to whole sessions and the metadata given to a finished lesson. Most tests
 * walk a table of cases, and the case name is printed on failure. Rows are built as variant maps
 * and passed to buildLessonHistory, and the sessions that come back are flattened to string lists
 * so that one comparison covers content and order. Time texts depend on the local zone, so a test
 * that expects converted times sets the zone first.
 */
#include "app/features/report_cards/lesson_history/lesson_history.h"
#include "app/features/report_cards/lesson_history_metadata.h"
#include "tests/report_cards/report_pdf_tools.h"
#include "tests/support/printers.h"
#include "tests/support/zone_scope.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

// Builds a row holding just the given columns. A column left out is absent from the map, which is
// a different input from a column present with a null value. If a key is repeated, the later value
// replaces the earlier one.
QVariantMap historyRow(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap row;
    for (const auto& [key, value] : entries)
        row.insert(QString::fromLatin1(key), value);
    return row;
}

// Keeps the order of the sessions, so comparing the result checks the sorting as well as the
// grouping.
QStringList keysOf(const QList<LessonHistorySession>& sessions) {
    QStringList keys;
    for (const auto& s : sessions)
        keys << s.key();
    return keys;
}

// Turns each activity into one line of label, result and time, such as "Reading | 93 WPM | 06 Mar
// 2025 · 09:00 (zone not recorded)". The order is kept, so a missing, extra or moved activity
// fails the comparison.
QStringList activityLines(const LessonHistorySession& session) {
    QStringList lines;
    for (const LessonHistoryActivity& a : session.activities())
        lines << a.label() + QStringLiteral(" | ") + a.result() + QStringLiteral(" | ") +
                     a.timeLine();
    return lines;
}

// What the system's own date command prints for the time in the zone.
QString systemLabel(const char* zone, const QString& time) {
    QProcess date;
    // Starts from the inherited environment so that PATH is still there to find the command.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Sets the zone for the child process alone; the zone of the test process is not touched here.
    env.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
    // Keeps the month names in English whatever the machine's language, because LC_ALL overrides
    // the other locale settings.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    date.setProcessEnvironment(env);
    // The arguments go to the program as a list without a shell, so the spaces in the format need
    // no quoting.
    date.start(QStringLiteral("date"),
               {QStringLiteral("-d"), time, QStringLiteral("+%d %b %Y · %H:%M %Z")});
    // Waits at most ten seconds. If the command cannot start, there is no output and the function
    // returns an empty string.
    date.waitForFinished(10000);
    // Trimming removes the newline that date prints after its text.
    return QString::fromUtf8(date.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(LessonHistory, KeysLabelsAndTexts) {
    struct Case {
        const char* type;
        const char* key;
        const char* label;
    };
    // Key and label are compared as a pair, so a failure shows both. Two types may share a key:
    // write_words and write_words_done both give writing. The type phonics_drill keeps its own
    // name as key, and its label only swaps the underscore for a space. The leading space in "
    // comp" must survive, unlike in historyText below.
    for (const Case& c :
         {Case{"comp", "comprehension", "Comprehension"},
          Case{"reading_test", "reading", "Reading"},
          Case{"eye_kinetics_done", "eye_kinetics", "Eye kinetics"},
          Case{"write_words_done", "writing", "Writing words"},
          Case{"write_words", "writing", "Writing words"},
          Case{"perceptual_spelling_adv", "sight_words", "Sight words (K.I.T.O.s)"},
          Case{"perceptual_reading_lpm", "perceptual_reading", "Perceptual reading"},
          Case{"practice_spelling", "practice_spelling", "Practice spelling"},
          Case{"ticket", "ticket", "Ticket"},
          Case{"phonics_drill", "phonics_drill", "phonics drill"},
          // Compared exactly: capitals are not mapped.
          Case{"COMP", "COMP", "COMP"}, Case{" comp", " comp", " comp"}})
        EXPECT_EQ(std::make_pair(lessonActivityKey(c.type), lessonActivityLabel(c.type)),
                  std::make_pair(QString::fromLatin1(c.key), QString::fromLatin1(c.label)))
            << c.type;
    // An invalid variant reads as empty text, surrounding spaces are dropped and a number becomes
    // its digits.
    EXPECT_EQ(historyText(QVariant()), QString());
    EXPECT_EQ(historyText(QStringLiteral("  x ")), QStringLiteral("x"));
    EXPECT_EQ(historyText(7), QStringLiteral("7"));
}

TEST(LessonHistory, TimeLabelsInTheLocalZone) {
    // One zone is two hours ahead of UTC and the other is UTC itself, so a label that wrongly
    // shifts a time without a zone would fail in the first.
    for (const char* zone : {"Africa/Johannesburg", "UTC"}) {
        const test::ZoneScope scope(zone);
        // Without a zone the time stands as written.
        EXPECT_EQ(lessonTimeLabel(QStringLiteral("2025-03-07")),
                  QString::fromUtf8("07 Mar 2025 · 00:00 (zone not recorded)"));
        // The seconds are dropped from the label, and a date without a time, as above, reads as
        // midnight.
        EXPECT_EQ(lessonTimeLabel(QStringLiteral("2025-03-07T14:05:00")),
                  QString::fromUtf8("07 Mar 2025 · 14:05 (zone not recorded)"));
        // A space between date and time is accepted in place of the T.
        EXPECT_EQ(lessonTimeLabel(QStringLiteral("2025-03-07 14:05:09")),
                  QString::fromUtf8("07 Mar 2025 · 14:05 (zone not recorded)"));
        // These forms carry a zone and must be converted. The last one crosses a year: 23:30 UTC
        // on 31 December 2025 is 01:30 on 1 January 2026 in Johannesburg. The lower-case z is
        // raised before the text goes to the date command, while lessonTimeLabel gets it as
        // stored.
        for (const char* stored :
             {"2025-03-07T12:05:09.000Z", "2025-03-07T12:05:09z", "2025-03-07T14:05:09+0200",
              "2025-03-07T14:05:09+02:00", "2025-12-31T23:30:00Z"})
            EXPECT_EQ(lessonTimeLabel(QString::fromLatin1(stored)),
                      systemLabel(zone, QString::fromLatin1(stored).toUpper()))
                << zone << " " << stored;
        // Empty text, a word, a day that does not exist and a date with slashes all give the same
        // fixed text, not a guess.
        for (const char* none : {"", "yesterday", "2025-02-31", "07/03/2025"})
            EXPECT_EQ(lessonTimeLabel(QString::fromLatin1(none)),
                      QStringLiteral("Date/time not recorded"))
                << none;
    }
    // Here the expected text is written out, so one conversion is checked without the date
    // command: 12:05 UTC plus two hours is 14:05.
    const test::ZoneScope scope("Africa/Johannesburg");
    EXPECT_EQ(lessonTimeLabel(QStringLiteral("2025-03-07T12:05:09Z")),
              QString::fromUtf8("07 Mar 2025 · 14:05 SAST"));
}

TEST(LessonHistory, SessionsFromRows) {
    const test::ZoneScope zone("Africa/Johannesburg");
    // A row with another student_slug is left out, while a row without one counts as this
    // learner's. The unlinked case has one row of each accepted kind.
    const QString me = QStringLiteral("thandi");
    struct Case {
        const char* what;
        QList<QVariantMap> rows;
        // Expected session keys in order. When empty, no session is expected and the fields below
        // stay unset.
        QStringList keys;
        // Of the first session.
        QString title, context, status, completedAt, summaryResult, level;
        // Lines in the form that activityLines builds.
        QStringList activities;
    };
    // Rows with the same session_id form one session; a row without one becomes a session of its
    // own. Unlinked keys are numbered after sorting, not by input position: the spelling row comes
    // second in the input but is newer, so it is unlinked:0. A lesson_done row describes the
    // session and adds no activity line.
    const Case cases[] = {
        {"no rows", {}, {}},
        {"other learners only",
         {historyRow({{"student_slug", "someone"}, {"type", "reading"}, {"session_id", "a"}})},
         {}},
        {"two unlinked rows, newest first, each its own title",
         {historyRow({{"type", "reading"},
                      {"story", "KAT"},
                      {"reading_wpm", 80},
                      {"date_taken", "2025-03-01T09:00:00"}}),
          historyRow({{"type", "spelling"},
                      {"score", 70},
                      {"student_slug", "thandi"},
                      {"date_taken", "2025-03-02T09:00:00"}})},
         {"unlinked:0", "unlinked:1"},
         "Unlinked activity",
         "Not recorded",
         "Recorded activities",
         "2025-03-02T09:00:00",
         "",
         "",
         {QString::fromUtf8("Spelling | 70% | 02 Mar 2025 · 09:00 (zone not recorded)")}},
        {"only a summary row",
         {historyRow({{"type", "lesson_done"},
                      {"session_id", "s1"},
                      {"score", 88},
                      {"reading_wpm", 104},
                      {"lpm", 61},
                      {"level", "7"},
                      {"story_label", "Die Kat"},
                      {"date_taken", "2025-03-04T09:30:00Z"}})},
         {"s1"},
         "Die Kat",
         "Not recorded",
         "Completed",
         "2025-03-04T09:30:00Z",
         QString::fromUtf8(
             "Recorded session score: 88% · Reading: 104 WPM · Perceptual reading: 61 LPM"),
         "7",
         {}},
        {"a class row and a home task row conflict; partial wins over completed",
         {historyRow({{"type", "reading"},
                      {"session_id", "s2"},
                      {"lesson_context", " class "},
                      {"lesson_status", "completed"},
                      {"total_questions", 8},
                      {"correct_answers", 1},
                      {"date_taken", "2025-03-05T10:00:00Z"}}),
          historyRow({{"type", "lesson_done"},
                      {"session_id", "s2"},
                      {"source", "remote_home_task"},
                      {"lesson_status", "partial"},
                      {"lesson_completed_at", "2025-03-05T10:30:00Z"},
                      {"date_taken", "2025-03-05T10:30:00Z"}})},
         {"s2"},
         "Lesson session",
         "Conflicting records",
         "Partially completed",
         "2025-03-05T10:30:00Z",
         "",
         "",
         {QString::fromUtf8("Reading | 1 / 8 correct · 13% | 05 Mar 2025 · 12:00 SAST")}},
        {"a completion time that is no date",
         {historyRow({{"type", "comprehension"},
                      {"session_id", "s3"},
                      {"correct_answers", 7},
                      {"total_questions", 5},
                      {"score", 64},
                      {"remote_assignment_id", " task-9 "},
                      {"lesson_completed_at", "soon"},
                      {"date_taken", "2025-03-06T10:00:00"}}),
          historyRow({{"type", "reading"},
                      {"session_id", "s3"},
                      {"correct_answers", 7},
                      {"total_questions", 5},
                      {"reading_wpm", 93},
                      {"date_taken", "2025-03-06T09:00:00"}})},
         {"s3"},
         "Lesson session",
         "At home",
         "Recorded activities",
         "",
         "",
         "",
         // Seven of five correct reads as no count: the score, or the speed alone.
         {QString::fromUtf8("Comprehension | 64% | 06 Mar 2025 · 10:00 (zone not recorded)"),
          QString::fromUtf8("Reading | 93 WPM | 06 Mar 2025 · 09:00 (zone not recorded)")}},
        {"sections add only the activities without rows",
         {historyRow(
              {{"type", "reading"},
               {"session_id", "s4"},
               {"wpm", 90},
               {"spelling_ms", "x"},
               {"ms", 400},
               {"date_taken", "2025-03-07T09:00:00Z"},
               {"lesson_sections_json",
                R"([{"key":"reading","completed":true},{"key":"eye_kinetics","completed":true},
                           {"type":"write_words","completed":false,"totalQuestions":4,"correctAnswers":3},
                           "odd",{"key":"  "}])"}}),
          historyRow({{"type", "lesson_done"},
                      {"session_id", "s4"},
                      {"date_taken", "2025-03-07T09:40:00Z"},
                      {"sectionStatusSummary", "not a list"},
                      {"lesson_sections_json", R"([{"key":"ticket","completed":true}])"}})},
         {"s4"},
         "Lesson session",
         "Not recorded",
         "Completed",
         "2025-03-07T09:40:00Z",
         "",
         "",
         {QString::fromUtf8("Reading | 90 WPM | 07 Mar 2025 · 11:00 SAST"),
          QString::fromUtf8("Eye kinetics | Completed | Session: 07 Mar 2025 · 11:40 SAST"),
          QString::fromUtf8(
              "Writing words | 3 / 4 correct · 75% | Session: Date/time not recorded")}},
        {"a section that was not completed",
         {historyRow({{"type", "lesson_done"},
                      {"session_id", "s5"},
                      {"date_taken", "2025-03-08T09:40:00Z"},
                      {"sectionStatusSummary", QVariantList{QVariantMap{{"key", "comprehension"},
                                                                        {"completed", false}}}}})},
         {"s5"},
         "Lesson session",
         "Not recorded",
         "Completed",
         "2025-03-08T09:40:00Z",
         "",
         "",
         {QString::fromUtf8("Comprehension | Not completed | Session: Date/time not recorded")}},
    };
    for (const Case& c : cases) {
        const auto sessions = buildLessonHistory(c.rows, me);
        EXPECT_EQ(keysOf(sessions), c.keys) << c.what;
        // A failed EXPECT does not end the test, so this guard keeps first() from being called on
        // an empty list.
        if (sessions.isEmpty() || c.keys.isEmpty())
            continue;
        const LessonHistorySession& s = sessions.first();
        // The title is the story when one is recorded, as in "Die Kat". Otherwise it is "Lesson
        // session" for linked rows and "Unlinked activity" for a row without a session.
        EXPECT_EQ(s.title(), c.title) << c.what;
        // Clues from all rows of the session are combined. An explicit lesson_context is trimmed
        // first, a home task source or a remote_assignment_id points to home, and clues that
        // disagree give "Conflicting records".
        EXPECT_EQ(s.context(), c.context) << c.what;
        // A lesson_done row without a status counts as completed. With activity rows alone and no
        // status, the text is "Recorded activities".
        EXPECT_EQ(s.status(), c.status) << c.what;
        // The stored text is returned unconverted. Without lesson_completed_at, the date of the
        // lesson_done row is used: s4 gives 09:40, not the 09:00 of its reading row. An unreadable
        // value such as "soon" gives empty text and does not fall back to date_taken.
        EXPECT_EQ(s.completedAt(), c.completedAt) << c.what;
        EXPECT_EQ(s.summaryResult(), c.summaryResult) << c.what;
        // A session without a level compares as empty text here.
        EXPECT_EQ(s.level().value_or(QString()), c.level) << c.what;
        // Percentages are rounded: 1 of 8 is 12.5, shown as 13%. In s4 the reading section is
        // dropped because a reading row exists, and the plain string and the blank key are
        // skipped. The ticket section is expected to give no line either. A completed section
        // takes the session's time, while one not completed shows no time even when it has a
        // count, as with 3 of 4.
        EXPECT_EQ(activityLines(s), c.activities) << c.what;
    }
}

TEST(LessonHistory, NewestFirstAndUndatedLast) {
    // The rows are deliberately out of date order. One uses the sessionId spelling with spaces
    // around the value, which must still give the key "new".
    const QList<QVariantMap> rows{
        historyRow(
            {{"type", "reading"}, {"session_id", "old"}, {"date_taken", "2025-01-01T09:00:00Z"}}),
        historyRow({{"type", "reading"},
                    {"session_id", "never"},
                    {"lesson_completed_at", "n/a"},
                    {"date_taken", "2025-06-01T09:00:00Z"}}),
        historyRow(
            {{"type", "reading"}, {"sessionId", " new "}, {"date_taken", "2025-05-01T09:00:00Z"}}),
        // The earliest of two completion times is the session's.
        historyRow({{"type", "reading"},
                    {"session_id", "mid"},
                    {"lesson_completed_at", "2025-03-02T09:00:00Z"},
                    {"date_taken", "2025-03-02T09:00:00Z"}}),
        historyRow({{"type", "lesson_done"},
                    {"session_id", "mid"},
                    {"lesson_completed_at", "2025-03-01T09:00:00Z"},
                    {"date_taken", "2025-03-01T09:00:00Z"}}),
        // A null column is no entry.
        historyRow({{"type", "reading"},
                    {"session_id", "db"},
                    {"lesson_completed_at", QVariant()},
                    {"story_label", QVariant()},
                    {"story", "FIETS"},
                    {"date_taken", "2025-02-01T09:00:00Z"}}),
    };
    const auto sessions = buildLessonHistory(rows, QStringLiteral("x"));
    EXPECT_EQ(keysOf(sessions), (QStringList{"new", "mid", "db", "old", "never"}));
    // The order alone would not show which time was chosen, since both 1 and 2 March fall between
    // "new" and "db". This line does.
    EXPECT_EQ(sessions[1].completedAt(), QStringLiteral("2025-03-01T09:00:00Z"));
    // The null story_label lets the story column supply the title, just as the null completion
    // time lets date_taken place this session in February.
    EXPECT_EQ(sessions[2].title(), QStringLiteral("FIETS"));
    // Its date_taken of 1 June is the newest of all, yet the unreadable completion text leaves the
    // session undated and therefore last.
    EXPECT_FALSE(sessions[4].date().has_value());
    EXPECT_EQ(lessonTimeLabel(sessions[4].completedAt()), QStringLiteral("Date/time not recorded"));
}

TEST(LessonHistory, MetadataOfAFinishedLesson) {
    // The offset is 7200 seconds, two hours ahead of UTC, so 14:05:09 here is expected as
    // 12:05:09.000Z in the metadata.
    const QDateTime finished(QDate(2025, 3, 7), QTime(14, 5, 9), QTimeZone(7200));
    db::ResultRow done;
    done.type = QStringLiteral("lesson_done");
    db::ResultRow given;
    given.type = QStringLiteral("reading");
    // Written with an offset on purpose: the expected value below is this same text, neither
    // converted to UTC nor replaced by the finish time.
    given.lessonCompletedAt = QStringLiteral("2025-03-01T08:00:00+02:00");
    struct Case {
        const char* what;
        bool home, inClass;
        QList<db::ResultRow> rows;
        const char* context;
        const char* completedAt;
    };
    // Home wins when both flags are set. A lesson_done row among the results makes the context
    // unknown even though the home flag is true, but the completion time is still filled in from
    // the finish time.
    for (const Case& c :
         {Case{"both flags", true, true, {}, "home", "2025-03-07T12:05:09.000Z"},
          Case{"class", false, true, {}, "class", "2025-03-07T12:05:09.000Z"},
          Case{"neither", false, false, {}, "unknown", "2025-03-07T12:05:09.000Z"},
          Case{"a summary row", true, false, {done}, "unknown", "2025-03-07T12:05:09.000Z"},
          Case{"a recorded completion",
               true,
               false,
               {given},
               "home",
               "2025-03-01T08:00:00+02:00"}}) {
        // The second argument is false in every case, and the status expected below is partial
        // each time, whatever the context or rows.
        const db::ResultRow m =
            lessonHistoryMetadata(c.home, false, finished, c.rows, Json::array(), c.inClass);
        // An unset field reads as empty text and so fails against the expected word; "unknown"
        // must be stored explicitly.
        EXPECT_EQ(m.lessonContext.valueOr(QString()), QString::fromLatin1(c.context)) << c.what;
        EXPECT_EQ(m.lessonCompletedAt.valueOr(QString()), QString::fromLatin1(c.completedAt))
            << c.what;
        EXPECT_EQ(m.lessonStatus.valueOr(QString()), QStringLiteral("partial")) << c.what;
    }
}
