/*
 * Checks the report card area from its pure text and grouping functions up to its storage. Rows
 * are plain variant maps built by row(), as the database would give them, and most tests feed such
 * rows in and compare the exact text that comes out. The learner tests run the student stream
 * through Learner, whose in-memory preferences stand behind both the seeded cache and the later
 * read. The deletion test works on a real SQLite file and reads the outcome back with the sqlite3
 * program.
 */
#include "app/core/json.h"
#include "app/core/preferences.h"
#include "app/features/report_cards/report_card_area.h"
#include "tests/support/coro.h"
#include "tests/support/temp_database.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

// Seeding and reading back both go through Learner::cache() with this one scope, so they meet the
// same entries.
const QString kScope = QStringLiteral(R"(["u-1","t-1","c-1"])");

// Builds a row from key and value pairs. A key given twice keeps its last value, and a key left
// out is absent from the map, which many cases below rely on.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// Stands in for what the student stream reads: the saved copy in prefs, the local row and the
// cloud settings. A test fills the fields, calls run() once and looks at emitted and saved().
// emitted is not cleared between runs.
struct Learner {
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    std::optional<QVariantMap> local;
    std::optional<Json> cloud;
    bool cloudFails = false;
    QList<QVariantMap> emitted;

    // Each call makes a new cache object over the same preferences, so the state lives in prefs
    // and not in the cache. The cache gets a raw pointer, so it must not outlive this Learner.
    ReportCardCache cache() const {
        return ReportCardCache(prefs.get(), kScope, QStringLiteral("amy"));
    }

    ReportCardLearnerSources sources() {
        // The lambdas capture this and ignore the slug they are given, so the Learner must stay
        // alive until the stream has ended.
        ReportCardLearnerSources s;
        s.openCache = [this](QString) -> QCoro::Task<ReportCardCache> { co_return cache(); };
        s.localStudent = [this](QString) -> QCoro::Task<std::optional<QVariantMap>> {
            std::optional<QVariantMap> r = local;
            co_return r;
        };
        s.cloudSettings = [this](QString) -> QCoro::Task<std::optional<Json>> {
            // Thrown inside a coroutine, so the error reaches the stream when it awaits the task,
            // as a failed network call would.
            if (cloudFails)
                throw std::runtime_error("offline");
            std::optional<Json> c = cloud;
            co_return c;
        };
        return s;
    }
    void run() {
        // Runs the stream to its end and records every map it hands over, in order.
        test::runTask(
            streamReportCardStudent(sources(), QStringLiteral("amy"), [this](const QVariantMap& m) {
                emitted.append(m);
                return true;
            }));
    }
    std::optional<Json> saved() const {
        return test::runTask(cache().read(QStringLiteral("student")));
    }
};

// sqlite3's own reading of one column of a query, a line per row.
QStringList sqliteColumn(const QString& file, const QString& sql) {
    // Needs sqlite3 on the path. If the program cannot start or prints nothing, the list is empty,
    // so a comparison with expected ids fails.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    p.waitForFinished(10000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // Splitting an empty string would give a list with one empty entry, so no output is turned
    // into an empty list here.
    return out.isEmpty() ? QStringList() : out.split(u'\n');
}

} // namespace

TEST(ReportCardViews, KeysFiltersAndStatusLines) {
    // A view is found by its title too, and an unknown name falls back to the dashboard; an
    // unknown segment falls back to "Both".
    EXPECT_EQ(reportViewKey(QStringLiteral("Play Sessions")), QStringLiteral("sessions"));
    EXPECT_EQ(reportViewKey(QStringLiteral("nonsense")), QStringLiteral("dashboard"));
    EXPECT_EQ(reportSegmentFor(QStringLiteral("results")), QStringLiteral("All Results"));
    EXPECT_EQ(reportSegmentFor(QStringLiteral("nonsense")), QStringLiteral("Both"));
    // Reading Reports and Lesson History drop an active filter; the others keep it.
    for (const ReportView& v : reportViews())
        EXPECT_EQ(reportViewClearsFilter(v.key), v.key == u"shared" || v.key == u"sessions")
            << v.key.toStdString();
    EXPECT_EQ(reportScrollKey(QStringLiteral("amy"), QStringLiteral("results")),
              QStringLiteral("report:amy:results"));

    // Covers all four combinations of the two flags. The icon follows the issue even during a
    // refresh, while the text follows the refresh first. Retry is offered only for an issue with
    // no refresh running, so a second refresh is not started on top of the first.
    struct Case {
        bool refreshing, issue;
        ReportLoadIcon icon;
        const char* text;
        bool retry;
    } cases[] = {
        {true, true, ReportLoadIcon::cloudOff,
         "Checking for updates. Saved results stay available.", false},
        {true, false, ReportLoadIcon::sync, "Checking for updates. Saved results stay available.",
         false},
        {false, true, ReportLoadIcon::cloudOff,
         "Some updates are unavailable. You can still use saved reports.", true},
        {false, false, ReportLoadIcon::ready,
         "Reports are ready. You can refresh for the latest results.", false},
    };
    for (const Case& c : cases) {
        const ReportLoadStatus s = reportLoadStatus(c.refreshing, c.issue);
        EXPECT_EQ(s.icon, c.icon) << c.text;
        EXPECT_EQ(s.text, QString::fromUtf8(c.text));
        EXPECT_EQ(s.retry, c.retry) << c.text;
    }
}

// Checks the order of precedence. The first map lays the local row over the saved copy: the name
// becomes "Local", while avatar and level, which the local row lacks, stay from the saved copy.
// The second lays the cloud settings over that, and the name becomes "Cloud".
TEST(ReportCardLearner, LocalOverSavedThenCloudOverBothAndOnlyThatIsSaved) {
    Learner f;
    // Seeds the saved copy before the run, through the same scope and slug that the stream will
    // open.
    test::runTask(
        f.cache().write(QStringLiteral("student"),
                        json::parse(R"({"name":"Saved","avatar":"a.png","level":"2"})").value()));
    f.local = row({{"name", "Local"}, {"online_level", "3"}});
    // The cloud uses its own key names. One language value fills both learning_language and
    // online_language, and readingWpm 85 arrives as online_reading_speed "85".
    f.cloud = json::parse(R"({"name":"Cloud","language":"af","readingWpm":85,"storyLabel":null})");
    f.run();
    // Stops here if a map is missing, because the at() calls below need both entries.
    ASSERT_EQ(f.emitted.size(), 2);
    const QVariantMap first = f.emitted.at(0);
    EXPECT_EQ(first.value("slug"), QStringLiteral("amy"));
    EXPECT_EQ(first.value("name"), QStringLiteral("Local"));
    EXPECT_EQ(first.value("avatar"), QStringLiteral("a.png"));
    EXPECT_EQ(first.value("level"), QStringLiteral("2"));
    EXPECT_EQ(first.value("online_level"), QStringLiteral("3"));
    const QVariantMap second = f.emitted.at(1);
    EXPECT_EQ(second.value("name"), QStringLiteral("Cloud"));
    EXPECT_EQ(second.value("learning_language"), QStringLiteral("af"));
    EXPECT_EQ(second.value("online_language"), QStringLiteral("af"));
    // "as text" keys carry the number's text; a null is written as nothing.
    EXPECT_EQ(second.value("online_reading_speed").typeId(), QMetaType::QString);
    EXPECT_EQ(second.value("online_reading_speed"), QStringLiteral("85"));
    // The key must be present with an invalid value, which differs from a key that is absent: a
    // null from the cloud is carried through as nothing.
    EXPECT_TRUE(second.contains("online_story_label"));
    EXPECT_FALSE(second.value("online_story_label").isValid());
    // The saved name was "Saved" before the run, so "Cloud" proves that the merged map was written
    // back.
    const auto saved = f.saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(json::readString(*saved, {"name"}).value_or(QString()), QStringLiteral("Cloud"));
}

TEST(ReportCardLearner, WithoutCloudSettingsItEmitsOnceAndWritesNothing) {
    // The first pass has no cloud settings and the second has a failing call. Both must end the
    // same way, with the local map emitted once and no error leaving the stream.
    for (const bool fails : {false, true}) {
        Learner f;
        f.local = row({{"name", "Local"}});
        f.cloudFails = fails;
        f.run();
        EXPECT_EQ(f.emitted.size(), 1) << fails;
        EXPECT_FALSE(f.saved()) << fails;
    }
    // An empty settings map counts as none.
    Learner f;
    f.cloud = Json::object();
    f.run();
    EXPECT_EQ(f.emitted.size(), 1);
    EXPECT_FALSE(f.saved());
}

// Separates a count of zero, shown as "0", from a value that is not known, shown as "--".
TEST(ReportCardHeader, NoResultsAndTestedValuesAndGameFigures) {
    // One tested value is text and the other a number; both must be shown.
    const QVariantMap learner =
        row({{"slug", "amy"}, {"tested_reading_speed", "72"}, {"tested_percep_reading_wpm", 40}});
    const QList<ReportKeyFigure> figures = reportKeyFigures({}, learner);
    ASSERT_EQ(figures.size(), 8);
    EXPECT_EQ(figures.at(0).value, QStringLiteral("0"));
    EXPECT_EQ(figures.at(1).value, QStringLiteral("0"));
    EXPECT_EQ(figures.at(2).value, QStringLiteral("--"));
    EXPECT_EQ(figures.at(3).value, QStringLiteral("72"));
    // With no results the reading figure falls back to the tested 72, while the line below still
    // shows "--" for the previous value.
    EXPECT_EQ(figures.at(3).subLine, QStringLiteral("Previous -- · Tested 72"));
    EXPECT_EQ(figures.at(4).value, QStringLiteral("40"));
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(figures.at(i).value, QStringLiteral("--")) << i;
    // Without a tested value there is nothing to fall back to.
    EXPECT_EQ(reportKeyFigures({}, row({{"slug", "amy"}})).at(3).value, QStringLiteral("--"));

    for (const ReportKeyFigure& g : reportGameFigures(std::nullopt))
        EXPECT_EQ(g.value, QStringLiteral("--")) << g.label.toStdString();
    // Just three fields are set; a memory level of 4 is written against its maximum, as "4/20".
    ReportGameFigures summary;
    summary.rankLabel = QStringLiteral("Explorer · Rank 2");
    summary.memoryLevel = 4;
    summary.totalXp = 120;
    const QList<ReportKeyFigure> games = reportGameFigures(summary);
    EXPECT_EQ(games.at(0).value, QStringLiteral("Explorer · Rank 2"));
    EXPECT_EQ(games.at(2).value, QStringLiteral("4/20"));
    EXPECT_EQ(games.at(7).value, QStringLiteral("120"));

    // The two rows hold their dates under different keys. The expected day is the one written in
    // the text: at two hours ahead of UTC, 23:30Z would already be the 11th.
    const db::SqlRows rows{row({{"type", "lesson_done"},
                                {"session_id", "s1"},
                                {"date_taken", "2025-03-10T23:30:00Z"}}),
                           row({{"type", "reading"}, {"date", "2025-03-02"}})};
    EXPECT_EQ(reportLatestSessionDate(rows), QStringLiteral("2025-03-10"));
    // Two rows give a count of 1: the plain reading row has no session id and is not a finished
    // lesson.
    EXPECT_EQ(reportKeyFigures(rows, row({{"slug", "amy"}})).at(0).value, QStringLiteral("1"));

    const ReportHeaderIdentity none = reportHeaderIdentity({});
    EXPECT_EQ(QStringList({none.name, none.level, none.language, none.studentId}),
              QStringList({"-", "--", "--", "--"}));
    // The name is trimmed, and without a student row the slug serves as the name.
    EXPECT_EQ(reportStudentDisplayName(row({{"student_name", " Amy "}}), "amy"),
              QStringLiteral("Amy"));
    EXPECT_EQ(reportStudentDisplayName(std::nullopt, "amy"), QStringLiteral("amy"));
}

TEST(ReportCardResults, SessionsFiltersAndLabels) {
    // "sessionId" serves when "session_id" is blank; a row with neither is in no session.
    const db::SqlRows rows{
        row({{"type", "reading"},
             {"session_id", " "},
             {"sessionId", "abc"},
             {"date_taken", "2025-01-03T10:00:00Z"}}),
        row({{"type", "spelling"}, {"session_id", "s1"}, {"date_taken", "2025-01-01T10:00:00Z"}}),
        row({{"type", "comp"}, {"session_id", "s2"}, {"date_taken", "2025-01-02T10:00:00Z"}}),
        row({{"type", "reading"}, {"date_taken", "2025-01-04T10:00:00Z"}}),
    };
    // Four rows make three sessions, newest first: "abc" on the 3rd, "s2" on the 2nd and "s1" on
    // the 1st. The row of the 4th is the newest but has no session id, so it is left out.
    const QList<PlaySession> sessions = groupReportCardResults(rows);
    ASSERT_EQ(sessions.size(), 3);
    EXPECT_EQ(sessions.at(0).key, QStringLiteral("abc"));
    EXPECT_EQ(sessions.at(2).key, QStringLiteral("s1"));
    // Three sessions: the top card is #3, the bottom one #1.
    EXPECT_EQ(playSessionCard(sessions.at(0), 3, {}).title, QStringLiteral("Session #3"));
    EXPECT_EQ(playSessionCard(sessions.at(2), 1, {}).title, QStringLiteral("Session #1"));

    // A type with an added ending still matches its key, as perceptual_spelling_adv does for
    // percSpell. The comparison heeds case, and an unknown key matches nothing.
    struct Match {
        const char* type;
        const char* key;
        bool matches;
    } matches[] = {{"perceptual_spelling", "percSpell", true},
                   {"perceptual_spelling_adv", "percSpell", true},
                   {"Perceptual_spelling", "percSpell", false},
                   {"reading_test", "reading", true},
                   {"comp", "comp", true},
                   {"eye_kinetics_done", "eyeK", true},
                   {"reading", "unknown", false}};
    for (const Match& m : matches)
        EXPECT_EQ(reportMatchesType(row({{"type", m.type}}), m.key), m.matches) << m.type;

    EXPECT_EQ(reportLatestLine(6, 10), QStringLiteral("Latest 6 of 10 results"));
    // With 3 results and none shown, the text points at the filter. With no results at all, the
    // loading flag picks the text. Once something is shown there is no text, even while loading.
    EXPECT_EQ(reportResultsEmptyText(3, 0, false),
              QStringLiteral("No results match this activity. Choose All to see everything."));
    EXPECT_EQ(reportResultsEmptyText(0, 0, true),
              QStringLiteral("Loading results. Saved work will appear here first."));
    EXPECT_EQ(
        reportResultsEmptyText(0, 0, false),
        QStringLiteral(
            "No results saved on this device yet. Complete a lesson or refresh when connected."));
    EXPECT_FALSE(reportResultsEmptyText(3, 2, true));

    // Built from no rows, so Current, Tested and Previous read "--" in each case and the cases
    // test the row's own values alone.
    const db::StudentResultMetrics none({}, QStringLiteral("amy"));
    // A score is not capped, so 150 reads "150%". For a reading row the score serves as WPM, but
    // not when the source is remote_home_task, which gives "-- WPM". Zero XP leaves out the XP
    // line.
    struct Label {
        QVariantMap row;
        const char* trailing;
        QStringList lines; // after the date line
    } labels[] = {
        {row({{"type", "spelling"}, {"score", 150}}),
         "150%",
         {"This Result: --", "Current: -- • Previous: --"}},
        {row({{"type", "reading"}, {"score", 45}}),
         "45 WPM",
         {"This Result: 45 WPM", "Current: -- • Tested: -- • Previous: --"}},
        {row({{"type", "reading"}, {"score", 45}, {"source", "remote_home_task"}}),
         "-- WPM",
         {"This Result: --", "Current: -- • Tested: -- • Previous: --"}},
        {row({{"type", "lesson_done"}, {"xp_awarded", 20}}), "Done", {"XP: 20"}},
        {row({{"type", "lesson_done"}, {"xp_awarded", 0}}), "Done", {}},
        {row({{"type", "perceptual_reading_lpm"}, {"lpm", 33}}),
         "33 LPM • Advanced",
         {"This Result: 33 LPM", "Current: -- • Tested: -- • Previous: --"}},
        {row({{"type", "ticket"}, {"score", 80}, {"correct_answers", 4}, {"total_questions", 5}}),
         "80%",
         {"Score: 80% • 4/5"}},
    };
    for (const Label& l : labels) {
        EXPECT_EQ(reportResultTrailingLabel(l.row), QString::fromUtf8(l.trailing))
            << l.row.value("type").toString().toStdString();
        // None of the rows has a date, so the first line is the same for all. It is taken off
        // here, leaving the lines that differ between cases.
        QStringList lines = reportResultDetailLines(none, l.row);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeFirst(), QStringLiteral("Date unavailable"));
        QStringList want;
        for (const QString& w : l.lines)
            want << w;
        EXPECT_EQ(lines, want) << l.trailing;
    }
    // Each line of a speed result writes its unit; an absent one reads "--".
    const QVariantMap readingRow = row({{"type", "reading"}, {"score", 45}});
    const QStringList reading = reportResultDetailLines(
        db::StudentResultMetrics({readingRow}, QStringLiteral("amy")), readingRow);
    EXPECT_EQ(reading.at(1), QStringLiteral("This Result: 45 WPM"));
    EXPECT_EQ(reading.at(2), QStringLiteral("Current: 45 WPM • Tested: -- • Previous: --"));
    // write_words_done gets a worded label, while sight_words is just put in upper case and keeps
    // its underscore.
    EXPECT_EQ(reportResultTypeLabel(QStringLiteral("write_words_done")),
              QStringLiteral("WRITE WORDS"));
    EXPECT_EQ(reportResultTypeLabel(QStringLiteral("sight_words")), QStringLiteral("SIGHT_WORDS"));
}

TEST(ReportCardResults, ASessionCardsChipsAndAHomeTask) {
    PlaySession s;
    s.key = QStringLiteral("s1");
    // The rows are listed out of order and sorted here. The 09:10 reading comes first, and the
    // card takes its date, story and level from it.
    s.rows = reportRowsNewestFirst({
        row({{"type", "reading"},
             {"story", "Early"},
             {"reading_wpm", 60},
             {"date_taken", "2025-02-01T09:00:00"}}),
        row({{"type", "reading"},
             {"story", "Later"},
             {"reading_wpm", 70},
             {"date_taken", "2025-02-01T09:10:00"},
             {"level", 4}}),
        row({{"type", "spelling"},
             {"score", 90},
             {"spelling_ms", 850.4},
             {"date_taken", "2025-02-01T09:05:00"}}),
        row({{"type", "perceptual_spelling_adv"},
             {"story", "List 2"},
             {"ms", "700"},
             {"date_taken", "2025-02-01T09:06:00"}}),
        row({{"type", "perceptual_reading_lpm"},
             {"story", "P1"},
             {"lpm", 30},
             {"date_taken", "2025-02-01T09:07:00"}}),
        row({{"type", "eye_kinetics_done"}, {"date_taken", "2025-02-01T09:08:00"}}),
    });
    // No row names a language, so the card takes it from the learner's online_language.
    const PlaySessionCard card = playSessionCard(s, 1, row({{"online_language", "af"}}));
    EXPECT_EQ(card.date, QStringLiteral("2025-02-01 09:10"));
    EXPECT_EQ(card.story, QStringLiteral("Later"));
    EXPECT_EQ(card.level, QStringLiteral("4"));
    EXPECT_EQ(card.language, QStringLiteral("af"));
    QStringList values;
    for (const SessionChip& c : card.chips)
        values << c.value;
    // The first chip shows the earlier reading, 60 WPM, though the card's heading comes from the
    // later one. Spelling rounds 850.4 to 850 ms and adds the score; a chip with no value to show
    // reads "--".
    EXPECT_EQ(values, QStringList({"60 WPM", "--", "850 ms | 90%", "--", "List 2 @ 700 ms",
                                   "P1 @ 30 LPM • Advanced", "Done", "--"}));
    EXPECT_EQ(card.chips.at(4).rows.size(), 1); // sight words
    EXPECT_EQ(card.chips.at(3).rows.size(), 1); // "percSpell" holds the sight words too
    EXPECT_TRUE(card.chips.at(6).done);

    // The flag must be a real boolean: the text "true" in is_remote does not make a row a home
    // task.
    db::SqlRows home{
        row({{"type", "lesson_done"}, {"session_id", "remote:9"}, {"is_remote", true}})};
    EXPECT_TRUE(groupReportCardResults(home).first().homeTask);
    EXPECT_FALSE(isHomeTaskRow(row({{"is_remote", "true"}})));
}

// Deletes rows through the real database helper and compares both the counts and the ids left in
// the file. Deletion stops at the first row that fails, so later rows stay even if they could have
// been deleted.
TEST(ReportCardDeletion, OnARealFileWithItsNotices) {
    test::TempDatabase db;
    db::DBHelper& helper = db.helper();
    test::runTask(helper.getStudentBySlug(QStringLiteral("amy"))); // opens the file
    for (int i = 1; i <= 4; ++i)
        db.exec(QStringLiteral("INSERT INTO results (id, student_slug, story, total_questions,"
                               " correct_answers, score, date_taken, session_id, type)"
                               " VALUES (?, 'amy', 'S', 0, 0, 50, '2025-01-01', 's1', 'reading')"),
                {i});
    // Makes the deletion of id 3 fail inside SQLite, which gives the later cases a true database
    // error to meet.
    db.exec(QStringLiteral("CREATE TRIGGER keep_three BEFORE DELETE ON results WHEN OLD.id = 3"
                           " BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    const ResultDeleter deleter = [&helper](QString slug, QVariantMap r) {
        return helper.deleteStudentResult(std::move(slug), std::move(r));
    };

    // The cases share one file and run in order, so each left list builds on the case before.
    // local counts the rows held on this device: in the last case the row without an id is not
    // counted, giving 1 deleted of 1.
    struct Case {
        const char* what;
        db::SqlRows rows;
        int deleted, local;
        const char* notice;
        QStringList left;
    } cases[] = {
        {"one result", {row({{"id", 1}})}, 1, 1, "", {"2", "3", "4"}},
        {"a text id stops it",
         {row({{"id", "2"}}), row({{"id", 4}})},
         0,
         2,
         "Deleted 0 of 2 results on this device; the rest could not be deleted.",
         {"2", "3", "4"}},
        {"a database error stops it",
         {row({{"id", 3}}), row({{"id", 4}})},
         0,
         2,
         "Deleted 0 of 2 results on this device; the rest could not be deleted.",
         {"2", "3", "4"}},
        {"cloud-only rows stay listed",
         {row({{"type", "reading"}}), row({{"id", 4}})},
         1,
         1,
         "These results come from the cloud copy or a home lesson and stay listed.",
         {"2", "3"}},
    };
    for (const Case& c : cases) {
        const ResultDeletion out =
            test::runTask(deleteReportResultRows(QStringLiteral("amy"), c.rows, deleter));
        EXPECT_EQ(out.deleted, c.deleted) << c.what;
        EXPECT_EQ(out.local, c.local) << c.what;
        EXPECT_EQ(out.notice(), QString::fromUtf8(c.notice)) << c.what;
        // Read by a separate process, so a deletion shows up only once it has been committed.
        EXPECT_EQ(sqliteColumn(db.path(), QStringLiteral("SELECT id FROM results ORDER BY id")),
                  c.left)
            << c.what;
    }
    // A lesson deleted before a failure keeps what was deleted.
    db.exec(QStringLiteral("INSERT INTO results (id, student_slug, story, total_questions,"
                           " correct_answers, score, date_taken, session_id, type)"
                           " VALUES (5, 'amy', 'S', 0, 0, 50, '2025-01-01', 's2', 'comp')"));
    // Ids 2, 3 and 5 are in the file now. 5 is deleted, 3 is refused by the trigger and 2 is never
    // tried, which gives 1 of 3.
    const ResultDeletion lesson = test::runTask(deleteReportResultRows(
        QStringLiteral("amy"), {row({{"id", 5}}), row({{"id", 3}}), row({{"id", 2}})}, deleter));
    EXPECT_EQ(
        lesson.notice(),
        QStringLiteral("Deleted 1 of 3 results on this device; the rest could not be deleted."));
    EXPECT_EQ(sqliteColumn(db.path(), QStringLiteral("SELECT id FROM results ORDER BY id")),
              QStringList({"2", "3"}));
}
