/*
 * Checks that opening a database file brings it to schema version 7, whether the file is new,
 * comes from an older fixture script or carries a higher version number. The expected tables,
 * columns and indexes are held as literals near the top, and the tests compare them with what
 * SQLite reports from the file on disk. A typical test builds a file, records its state, opens it
 * through the helper and compares again, often after a second open to show that nothing more
 * changes. Table modules add their tables at a later step, so those tests call
 * ensureGameProgressTable() after open() or in place of it. The module tests share one global list
 * of steps, which has to be cleared before each run that is measured.
 */
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/schema_columns.h"
#include "app/sync/outbox_staging.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// The shape of a new file, column by column in file order, as the schema lays it out.
const QMap<QString, QStringList>& newFileColumns() {
    // Built once, on the first call, and shared by reference after that. The keys double as the
    // full list of tables a new file may have, and each value keeps its order because the new-file
    // test compares it as a list. Adding, renaming or moving a column in the schema therefore
    // means editing the matching entry here.
    static const QMap<QString, QStringList> tables = [] {
        // Splits on single spaces, after the compiler has joined the neighbouring literals. Each
        // piece but the last must therefore end in a space: "wpm lpm " followed by "type level"
        // gives lpm and type, while without that space the two would fuse into one name, lpmtype.
        // A doubled space would add an empty name.
        auto cols = [](const char* names) {
            return QString::fromLatin1(names).split(QLatin1Char(' '));
        };
        QMap<QString, QStringList> t;
        t[QStringLiteral("students")] = cols(
            "id name school_grade slug studentNumber learning_language birth_date current_school "
            "franchise_id "
            "parent_id created_at updated_at status online_access online_language online_level "
            "online_story "
            "online_story_label online_reading_speed online_reading_method tested_reading_speed "
            "tested_percep_reading_wpm online_spelling_speed online_percep_reading "
            "online_percep_reading_speed "
            "online_percep_reading_method online_percep_spelling_speed online_percep_spelling "
            "online_percep_spelling_adv online_percep_spelling_adv_speed online_ticket_group "
            "online_ticket_speed "
            "online_ticket_type online_ticket_selected online_lesson_sections online_columns "
            "online_percep_columns "
            "narration_enabled narration_language preferred_wpm avatar unenrolled_at guardian_slug "
            "parent_slug online_eye_kinetics online_eye_kinetics_program");
        t[QStringLiteral("results")] = cols("id student_slug story total_questions correct_answers "
                                            "score date_taken session_id reading_wpm wpm lpm "
                                            "type level lesson_context lesson_completed_at "
                                            "lesson_status lesson_sections_json xp_awarded");
        t[QStringLiteral("franchises")] =
            cols("id franchise_id slug name area_id area_management head_office deleted_at "
                 "created_at updated_at "
                 "accounting_integration tax_integration_id street_address city province code "
                 "contact_number vat_number "
                 "banking_details latitude longitude old_id avatar");
        t[QStringLiteral("selected_files")] =
            cols("id student_slug feature file_name speed_ms language updated_at");
        t[QStringLiteral("parents")] =
            cols("id name email phone is_lead franchise_id created_at updated_at");
        t[QStringLiteral("schedule")] =
            cols("id franchise_id day week_day slot student_slug teaching_space_slug "
                 "class_session_slug corvanta_booking");
        t[QStringLiteral("catchup_requests")] =
            cols("id franchise_id day slot student_slug target created_at status updated_at "
                 "is_do_at_home "
                 "assigned_to_parent assigned_at completed_at remote_assignment_id");
        t[QStringLiteral("student_progress")] =
            cols("student_slug xp_total xp_today rank streak_days last_completed_date "
                 "unlocked_level unlocked_story_index "
                 "last_story_slug xp_lesson_total xp_game_total");
        t[QStringLiteral("student_achievements")] = cols("id student_slug code unlocked_at");
        t[QStringLiteral("student_daily_quests")] =
            cols("id student_slug quest_date code target progress completed");
        t[QStringLiteral("student_section_progress")] =
            cols("student_slug section current_file current_speed tier_index best_score last_score "
                 "attempts unlocked_json "
                 "updated_at");
        t[QStringLiteral("student_story_completions")] =
            cols("student_slug language level story_slug session_id completed_at");
        t[QStringLiteral("evaluation_requests")] =
            cols("id parent_id franchise_id preferred_datetime status notes created_at");
        t[QStringLiteral("student_settings")] = cols("student_slug json updated_at");
        t[QStringLiteral("identity_auth_state")] =
            cols("persona user_id roles_json franchise_slug guardian_slug student_slugs_json "
                 "cloud_connected updated_at");
        t[QStringLiteral("arcade_players")] =
            cols("id parent_id screen_name avatar language is_arcade_only created_at updated_at "
                 "cloud_id cloud_owner_uid "
                 "school_grade");
        t[QStringLiteral("arcade_stats")] = cols("id arcade_player_id student_slug games_played "
                                                 "words_completed best_score streak xp updated_at");
        t[QStringLiteral("sync_queue")] = cols("id entity_type entity_id op payload_json status "
                                               "created_at updated_at attempts last_error");
        t[QStringLiteral("schedule_weekly_days")] =
            cols("franchise_id day teaching_space_slug authored");
        return t;
    }();
    return tables;
}

// Index names have no order to keep, so this is a set. The indexes SQLite makes by itself for
// UNIQUE and PRIMARY KEY constraints are not listed, because namesOf() filters out names that
// begin with sqlite_.
const QSet<QString>& newFileIndexes() {
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const QString& n :
             QString::fromLatin1("uq_students_slug uq_students_studentNumber idx_results_slug_date "
                                 "idx_results_type_date "
                                 "idx_results_slug_type_date idx_schedule_day idx_schedule_slot "
                                 "idx_schedule_franchise "
                                 "idx_schedule_space idx_schedule_session uq_catchup_target "
                                 "idx_catchup_day idx_achievements_slug "
                                 "uq_achievement_slug_code idx_daily_quests_slug_date "
                                 "uq_daily_quest_slug_date_code "
                                 "idx_story_completion_slug idx_eval_parent "
                                 "idx_student_settings_updated idx_arcade_players_parent "
                                 "idx_arcade_stats_player idx_arcade_stats_slug "
                                 "idx_sync_queue_status_created idx_sync_queue_entity "
                                 "idx_sync_queue_op_status_entity")
                 .split(QLatin1Char(' ')))
            s.insert(n);
        return s;
    }();
    return names;
}

// Reads sqlite_master on each call, so a result is a snapshot: tests that compare before and after
// must call it once on each side of the open. The type is bound as a parameter and is "table" or
// "index" here. The filter drops SQLite's own entries, such as sqlite_sequence and the
// sqlite_autoindex ones, which no expected list names.
QSet<QString> namesOf(const test::TempDatabase& db, const char* type) {
    QSet<QString> out;
    for (const QVariantMap& row :
         db.rows(QStringLiteral(
                     "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'"),
                 {QString::fromLatin1(type)}))
        out.insert(row.value(QStringLiteral("name")).toString());
    return out;
}

// Drops order and repeats, for comparisons where only the presence of a name counts.
QSet<QString> toSet(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

// Runs one whole open and then reopens the test database, so calling this twice on one object
// stands for two openings of the same file. Tests that need later steps on the same helper call
// open() themselves and leave out the reopen.
void openOnce(test::TempDatabase& db) {
    test::runTask(db.helper().open());
    db.reopen();
}

// A file that can't be opened gives empty bytes, the same as an empty script, and no failure is
// raised here. It shows up in the caller's checks instead: a database in which user_version was
// never set reads 0, which does not match the 1, 3 or 6 the upgrade test asks for.
QByteArray fixture(const QString& name) {
    QFile file(tessaly::test::sourceDir() + QStringLiteral("/tests/db/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// The match is exact in both directions. The loop finds a listed table whose columns are missing,
// added or reordered, and the two set comparisons after it find tables or indexes that nobody
// listed. A new table in the schema fails here until the lists above name it.
TEST(DatabaseSchema, NewFileHasExactlyTheTablesColumnsAndIndexesAndReopeningChangesNothing) {
    test::TempDatabase db;
    openOnce(db);

    EXPECT_EQ(db.userVersion(), 7);
    EXPECT_EQ(db.integrityCheck(), u"ok");
    QSet<QString> expectedTables;
    for (auto it = newFileColumns().cbegin(); it != newFileColumns().cend(); ++it) {
        expectedTables.insert(it.key());
        EXPECT_EQ(db.columns(it.key()), it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(namesOf(db, "table"), expectedTables);
    EXPECT_EQ(namesOf(db, "index"), newFileIndexes());

    // Taken after the first open has finished, so any difference after the second open comes from
    // a step that is not repeatable, for instance one that adds or rebuilds something that is
    // already there.
    const QStringList before = db.schemaDump();
    openOnce(db);
    EXPECT_EQ(db.schemaDump(), before);
    EXPECT_EQ(db.userVersion(), 7);
}

// Both parts of the test use the same helper with no reopen between them, so the difference
// between the two snapshots is exactly what the two ensure steps created.
TEST(DatabaseSchema, TablesOfFirstUseAppearOnlyWhenTheirStepRuns) {
    test::TempDatabase db;
    test::runTask(db.helper().open());
    const QSet<QString> before = namesOf(db, "table");
    // Not every later table is named in this loop; rewards_word_journal, for one, is missing. Such
    // a table is still covered: had open() created it, it would be in `before`, drop out of `after
    // - before` and break the set comparison below.
    for (const char* later :
         {"arcade_game_progress", "student_game_awards", "arcade_cloud_bindings",
          "arcade_cloud_outbox", "rewards_account_cache", "rewards_legacy_outbox",
          "rewards_command_journal", "roster_pending_pushes", "evaluations",
          "evaluation_journey_progress", "rewards_lesson_journal", "rewards_lesson_sections",
          "report_card_sections", "report_card_section_rows", "arcade_documents",
          "arcade_document_entries", "arcade_document_counts"})
        EXPECT_FALSE(before.contains(QString::fromLatin1(later))) << later;

    test::runTask(db.helper().ensureGameProgressTable());
    test::runTask(db.helper().ensureStudentGameAwardsTable());
    // QSet::remove returns true only when the name was present, so each removal below is also the
    // check that the table exists. What remains is then compared as an exact set, which means a
    // module that starts to create one more table has to be added to this test.
    QSet<QString> after = namesOf(db, "table");
    // The report card cache's and the arcade documents' tables, then those of the other modules.
    for (const char* table :
         {"report_card_sections", "report_card_section_rows", "arcade_documents",
          "arcade_document_entries", "arcade_document_counts"})
        EXPECT_TRUE(after.remove(QString::fromLatin1(table))) << table;
    EXPECT_EQ(
        after - before,
        (QSet<QString>{
            QStringLiteral("arcade_game_progress"), QStringLiteral("student_game_awards"),
            QStringLiteral("arcade_cloud_bindings"), QStringLiteral("arcade_cloud_outbox"),
            QStringLiteral("rewards_account_cache"), QStringLiteral("rewards_legacy_outbox"),
            QStringLiteral("rewards_command_journal"), QStringLiteral("roster_pending_pushes"),
            QStringLiteral("evaluations"), QStringLiteral("evaluation_journey_progress"),
            QStringLiteral("rewards_word_journal"), QStringLiteral("rewards_mission_journal"),
            QStringLiteral("rewards_memory_journal_v1"), QStringLiteral("rewards_round_moves_v1"),
            QStringLiteral("rewards_lesson_journal"), QStringLiteral("rewards_lesson_answers"),
            QStringLiteral("rewards_lesson_module_answers"),
            QStringLiteral("rewards_lesson_sections")}));
    EXPECT_EQ(db.columns(QStringLiteral("student_game_awards")),
              QString::fromLatin1("id student_slug game_id xp_awarded awarded_at metrics_json")
                  .split(QLatin1Char(' ')));
    EXPECT_EQ(db.columns(QStringLiteral("arcade_cloud_bindings")).last(), u"remote_revision");
}

// Two tables, two ways to treat a repeat. Both statements on selected_files are plain INSERTs, so
// replacing the older row has to come from the schema itself: group_concat would give both names
// if the two rows stayed. In catchup_requests a plain repeat must fail, and the caller has to ask
// for the replacement.
TEST(DatabaseSchema, ReplacingASelectedFileAndTheCatchupUniqueIndex) {
    test::TempDatabase db;
    openOnce(db);
    db.exec(QStringLiteral("INSERT INTO selected_files (student_slug, feature, file_name) VALUES "
                           "('a', 'reading', 'X')"));
    db.exec(QStringLiteral("INSERT INTO selected_files (student_slug, feature, file_name) VALUES "
                           "('a', 'reading', 'Y')"));
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT group_concat(file_name) FROM selected_files")).toString(),
        u"Y");

    const QString insert = QStringLiteral(
        "INSERT INTO catchup_requests (franchise_id, day, slot, student_slug, target) "
        "VALUES ('12', '2024-05-08', '14:00', 'a', 'center')");
    db.exec(insert);
    EXPECT_THROW(db.exec(insert), std::runtime_error);
    // mid(6) cuts the six letters of "INSERT" and keeps the space after them, so the statement
    // becomes "INSERT OR REPLACE INTO catchup_requests ..." with the same values. The count of 1
    // shows that the row took the place of the first one.
    db.exec(QStringLiteral("INSERT OR REPLACE") + insert.mid(6));
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM catchup_requests")).toInt(), 1);
}

// Files written by older releases, built by the sqlite3 program from the scripts in fixtures/.
struct OldFile {
    const char* script;
    // The user_version the script must leave behind, asserted before the open so that a fixture of
    // the wrong age can't pass. It also forms the name of the test case and decides whether the
    // check for files below version 6 runs.
    int version;
};

class OldFileUpgrade : public ::testing::TestWithParam<OldFile> {};

// The row count and table names are read before the open because the fixtures differ in them, and
// later checks depend on what the file had at first. The other literals, such as three students
// and a parent with id 7, have to hold in every fixture that is added to the list.
TEST_P(OldFileUpgrade, GetsEveryColumnKeepsItsRowsAndSettlesAtVersion7) {
    const OldFile param = GetParam();
    test::TempDatabase db;
    ASSERT_EQ(test::runSqlite3(db.path(), fixture(QString::fromLatin1(param.script))), QString());
    ASSERT_EQ(db.userVersion(), param.version);
    const int resultsBefore = db.value(QStringLiteral("SELECT count(*) FROM results")).toInt();
    const QSet<QString> tablesBefore = namesOf(db, "table");

    openOnce(db);

    EXPECT_EQ(db.userVersion(), 7);
    EXPECT_EQ(db.integrityCheck(), u"ok");
    // Every table a new file has, except the centre table that only new files get, with every
    // column (in its own order); the older outbox keeps its `entity` column.
    for (auto it = newFileColumns().cbegin(); it != newFileColumns().cend(); ++it) {
        if (it.key() == u"franchises") {
            EXPECT_EQ(namesOf(db, "table").contains(it.key()), tablesBefore.contains(it.key()));
            continue;
        }
        // Compared as sets, since SQLite's ADD COLUMN puts a column at the end of the table and
        // the order so depends on the age of the file. The check runs both ways: first names that
        // are missing, then names that are too many.
        const QSet<QString> have = toSet(db.columns(it.key()));
        EXPECT_TRUE(toSet(it.value()).subtract(have).isEmpty())
            << it.key().toStdString() << " lacks columns";
        QSet<QString> extra = have - toSet(it.value());
        extra.remove(QStringLiteral("entity"));
        EXPECT_TRUE(extra.isEmpty()) << it.key().toStdString();
    }
    // Indexes: all of a new file's but the results indexes, which only the creation step makes.
    QSet<QString> expectedIndexes = newFileIndexes();
    for (const char* created :
         {"idx_results_slug_date", "idx_results_type_date", "idx_results_slug_type_date"})
        expectedIndexes.remove(QString::fromLatin1(created));
    QSet<QString> indexes = namesOf(db, "index");
    indexes.remove(QStringLiteral("idx_results_slug_date"));
    EXPECT_EQ(indexes, expectedIndexes);
    EXPECT_FALSE(namesOf(db, "index").contains(QStringLiteral("uq_catchup")));

    // Rows kept, new columns filled with their defaults.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM students")).toInt(), 3);
    EXPECT_EQ(db.value(QStringLiteral("SELECT name FROM students WHERE slug = 'ben-2'")).toString(),
              u"Ben");
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM results")).toInt(), resultsBefore);
    EXPECT_EQ(db.value(QStringLiteral("SELECT xp_awarded FROM results")).toInt(), 0);
    EXPECT_EQ(db.value(QStringLiteral("SELECT franchise_id FROM parents WHERE id = 7")).toInt(),
              -1);
    // Applies to the version 1 and version 3 fixtures; for version 6 the status of this student is
    // left unchecked.
    if (param.version < 6) {
        EXPECT_EQ(db.value(QStringLiteral("SELECT status FROM students WHERE id = 1")).toString(),
                  u"pending");
    }
    // A file that never had the progress table gets it with the totals beside the other XP.
    if (!tablesBefore.contains(QStringLiteral("student_progress"))) {
        // These are the same eleven names as in newFileColumns(), where the lesson and game totals
        // come last instead of straight after xp_today. The set comparison above accepts either
        // order, so this is the check that fixes it for upgraded files.
        EXPECT_EQ(
            db.columns(QStringLiteral("student_progress")),
            QString::fromLatin1("student_slug xp_total xp_today xp_lesson_total xp_game_total "
                                "rank streak_days last_completed_date unlocked_level "
                                "unlocked_story_index last_story_slug")
                .split(QLatin1Char(' ')));
    }
    if (tablesBefore.contains(QStringLiteral("catchup_requests"))) {
        EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM catchup_requests")).toInt(), 2);
    }

    // A second open changes nothing.
    const QStringList dump = db.schemaDump();
    openOnce(db);
    EXPECT_EQ(db.schemaDump(), dump);
    EXPECT_EQ(db.integrityCheck(), u"ok");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OldFileUpgrade,
                         ::testing::Values(OldFile{"v1.sql", 1}, OldFile{"v3.sql", 3},
                                           OldFile{"v6.sql", 6}),
                         [](const auto& info) {
                             // Google Test needs a distinct suffix for each case of a suite, made
                             // of letters, digits or underscores. The cases become Version1,
                             // Version3 and Version6, so a second fixture with one of these
                             // versions would clash unless the name takes in more than the number.
                             return "Version" + std::to_string(info.param.version);
                         });

// Outbox rows written before the newer columns existed must come out usable: with an entity type,
// pending, no attempts and an update time equal to the creation time. The fixture holds one lesson
// row and one student row, so both kinds of back-fill are seen.
TEST(DatabaseSchema, OlderOutboxRowsAreBackFilled) {
    test::TempDatabase db;
    ASSERT_EQ(test::runSqlite3(db.path(), fixture(QStringLiteral("v3.sql"))), QString());
    openOnce(db);
    const auto rows = db.rows(QStringLiteral("SELECT id, entity_type, status, attempts, "
                                             "created_at, updated_at FROM sync_queue ORDER BY id"));
    // An ASSERT rather than an EXPECT, because the lines below index rows[0] and rows[1] and must
    // not run on a shorter list.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("entity_type")).toString(), u"lesson");
    EXPECT_EQ(rows[1].value(QStringLiteral("entity_type")).toString(), u"student");
    for (const auto& row : rows) {
        EXPECT_EQ(row.value(QStringLiteral("status")).toString(), u"pending");
        EXPECT_EQ(row.value(QStringLiteral("attempts")).toInt(), 0);
        EXPECT_EQ(row.value(QStringLiteral("updated_at")), row.value(QStringLiteral("created_at")));
    }

    test::TempDatabase six;
    ASSERT_EQ(test::runSqlite3(six.path(), fixture(QStringLiteral("v6.sql"))), QString());
    openOnce(six);
    EXPECT_EQ(six.value(QStringLiteral("SELECT entity_type FROM sync_queue")).toString(),
              u"student");
    // Read with toLongLong because 1715000000000 is far above the largest 32-bit int, 2147483647.
    EXPECT_EQ(six.value(QStringLiteral("SELECT updated_at FROM sync_queue")).toLongLong(),
              1715000000000);
}

// A file of the release before the outbox's lookup index: the open adds the index, keeps every
// outbox row as it was, and leaves the file as a new one is, so staging searches the index.
TEST(DatabaseSchema, AFileOfTheLastReleaseGetsTheOutboxLookupIndexAndKeepsItsRows) {
    test::TempDatabase db;
    ASSERT_EQ(test::runSqlite3(db.path(), fixture(QStringLiteral("v7.sql"))), QString());
    const QString index = QStringLiteral("idx_sync_queue_op_status_entity");
    // Without this the test could pass on a fixture that already has the index and would say
    // nothing about the open adding it.
    ASSERT_FALSE(namesOf(db, "index").contains(index));
    // Selects every column, so the later comparison fails on a changed value, on a lost or extra
    // row and also on a column added to the table, which would put one more key in each map.
    const QString everyRow = QStringLiteral("SELECT * FROM sync_queue ORDER BY id");
    const QList<QVariantMap> before = db.rows(everyRow);
    ASSERT_EQ(before.size(), 4);

    openOnce(db);

    EXPECT_EQ(db.userVersion(), 7);
    EXPECT_EQ(db.integrityCheck(), u"ok");
    QStringList indexed;
    // Sorted by seqno to get the columns in index order. The order is part of what is tested: an
    // index on the same three columns in another order would have the same set of names but fail
    // here.
    for (const QVariantMap& row :
         db.rows(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {index}))
        indexed.append(row.value(QStringLiteral("name")).toString());
    EXPECT_EQ(indexed, (QStringList{QStringLiteral("op"), QStringLiteral("status"),
                                    QStringLiteral("entity_id")}));
    EXPECT_EQ(db.rows(everyRow), before);
    test::TempDatabase fresh;
    openOnce(fresh);
    // Stricter than the checks for older versions, which allow another column order and missing
    // results indexes: here the whole dump must equal that of a file made just now.
    EXPECT_EQ(db.schemaDump(), fresh.schemaDump());

    QStringList plan;
    // EXPLAIN QUERY PLAN describes the statement without running it, one row for each step. The
    // SQL is the constant from stagingSql, so editing that query is tested here too. Two values
    // are bound, for op and entity_id; the equality on status has to come from the query's own
    // text. A single row means there is no extra sort or second scan, and its detail must show all
    // three index columns in use.
    for (const QVariantMap& row :
         db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sync::stagingSql::kOlderRows,
                 {sync::ops::kLessonCompleted, QStringLiteral("ana-1:s1")}))
        plan.append(row.value(QStringLiteral("detail")).toString());
    ASSERT_EQ(plan.size(), 1);
    EXPECT_TRUE(plan.first().contains(QStringLiteral(
        "USING INDEX idx_sync_queue_op_status_entity (op=? AND status=? AND entity_id=?)")))
        << plan.first().toStdString();
}

// Raises the number from outside the helper while the tables stay those of version 7. The open
// must put it back to 7 and touch nothing else. The dumps are equal although the number went from
// 9 to 7, so the version needs its own check.
TEST(DatabaseSchema, NewerFileOpensWithoutSchemaChangeAndIsSetTo7) {
    test::TempDatabase db;
    openOnce(db);
    ASSERT_EQ(test::runSqlite3(db.path(), "PRAGMA user_version = 9;\n"), QString());
    const QStringList dump = db.schemaDump();
    openOnce(db);
    EXPECT_EQ(db.schemaDump(), dump);
    EXPECT_EQ(db.userVersion(), 7);
    EXPECT_EQ(db.integrityCheck(), u"ok");
}

TEST(DatabaseSchema, AnOldFileMissingABaseTableFailsToOpenAndStaysAsItWas) {
    test::TempDatabase db;
    ASSERT_EQ(test::runSqlite3(db.path(), fixture(QStringLiteral("v2_without_results.sql"))),
              QString());
    const QStringList dump = db.schemaDump();
    // Calls open() directly instead of openOnce(), where the exception would skip the reopen. The
    // reopen comes afterwards, so that the checks below look at what is in the file: the same
    // schema, still version 2, and the student row in place.
    EXPECT_THROW(test::runTask(db.helper().open()), db::DatabaseException);
    db.reopen();
    EXPECT_EQ(db.schemaDump(), dump);
    EXPECT_EQ(db.userVersion(), 2);
    EXPECT_EQ(db.value(QStringLiteral("SELECT name FROM students")).toString(), u"Ana");
}

// The columns code may write are exactly those a new file has, table by table, so a column
// added to the schema without the list (or the reverse) fails here, not at a user's insert.
TEST(DatabaseSchema, TheWritableColumnsAreTheColumnsOfANewFile) {
    test::TempDatabase db;
    test::runTask(db.helper().open());
    test::runTask(db.helper().ensureGameProgressTable());
    test::runTask(db.helper().ensureStudentGameAwardsTable());
    const auto tables = db.rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    ASSERT_FALSE(tables.isEmpty());
    for (const auto& row : tables) {
        const QString table = row.value(QStringLiteral("name")).toString();
        QStringList inFile = db.columns(table);
        QStringList known = db.helper().writableColumns().columns(table);
        inFile.sort();
        known.sort();
        EXPECT_EQ(known, inFile) << table.toStdString();
    }
}

namespace {

// Written by the two step functions below and read by the test that registers them. It outlives
// each test and helper, so it has to be cleared before every run whose steps are counted.
std::vector<std::string> g_moduleSteps;

// The step runs again each time a new helper reaches it on the same file, so creating the table
// has to be harmless when it is already there; a bare CREATE TABLE would fail on the second
// helper.
void ensureFirstTestTable(const db::SchemaTx& tx) {
    g_moduleSteps.push_back("first");
    tx.exec("CREATE TABLE IF NOT EXISTS module_first (key TEXT PRIMARY KEY, value TEXT)");
}

void ensureSecondTestTable(const db::SchemaTx& tx) {
    // Leans on the table of the module before it, as the arcade cloud leans on the rewards.
    g_moduleSteps.push_back(tx.tableColumns("module_first").isEmpty() ? "second alone" : "second");
    tx.ensureColumn("module_first", "extra", "TEXT");
}

// Each entry gives a name, the step to run and the columns it makes writable for each table. The
// second entry lists only extra, though it works on the same table, so key and value must still
// come from the first entry when the lists are combined.
db::TableModules testModules() {
    return {
        {"first", &ensureFirstTestTable, {{"module_first", "key value"}}},
        {"second", &ensureSecondTestTable, {{"module_first", "extra"}}},
    };
}

} // namespace

TEST(TableModules, RunInTheirOrderAtTheGameProgressStepOncePerOpenAndTheirColumnsBecomeWritable) {
    test::TempDatabase file;
    db::DBHelper::Options options;
    options.filePath = file.path();
    options.tables = testModules();
    auto helper = std::make_unique<db::DBHelper>(std::move(options));
    g_moduleSteps.clear();

    test::runTask(helper->open());
    EXPECT_TRUE(g_moduleSteps.empty());
    EXPECT_TRUE(file.columns(QStringLiteral("module_first")).isEmpty());

    // The second call is the point of the test: the list must still hold one "first" and one
    // "second", not two of each.
    test::runTask(helper->ensureGameProgressTable());
    test::runTask(helper->ensureGameProgressTable());
    EXPECT_EQ(g_moduleSteps, (std::vector<std::string>{"first", "second"}))
        << "the second read of the same open runs no schema write";
    EXPECT_EQ(
        file.columns(QStringLiteral("module_first")),
        (QStringList{QStringLiteral("key"), QStringLiteral("value"), QStringLiteral("extra")}));

    // The columns of both modules add up on the one table.
    auto insert = helper->write([](db::WriteTx& tx) {
        tx.insert(QStringLiteral("module_first"), {{QStringLiteral("key"), QStringLiteral("k")},
                                                   {QStringLiteral("value"), QStringLiteral("v")},
                                                   {QStringLiteral("extra"), QStringLiteral("e")}});
    });
    test::runTask(std::move(insert));
    EXPECT_EQ(file.value(QStringLiteral("SELECT extra FROM module_first WHERE key = 'k'")),
              QVariant(QStringLiteral("e")));

    // The file opened again, as by the next run of the program: the step runs again.
    db::DBHelper::Options again;
    again.filePath = file.path();
    again.tables = testModules();
    auto next = std::make_unique<db::DBHelper>(std::move(again));
    g_moduleSteps.clear();
    // No open() is called on this helper first, and the modules must still run, once over the two
    // calls.
    test::runTask(next->ensureGameProgressTable());
    test::runTask(next->ensureGameProgressTable());
    EXPECT_EQ(g_moduleSteps, (std::vector<std::string>{"first", "second"}));
}

TEST(TableModules, AFileWithoutAModuleRefusesItsColumns) {
    test::TempDatabase file;
    db::DBHelper::Options options;
    options.filePath = file.path();
    auto helper = std::make_unique<db::DBHelper>(std::move(options));
    test::runTask(helper->open());
    test::runTask(helper->ensureGameProgressTable());
    EXPECT_TRUE(file.columns(QStringLiteral("rewards_account_cache")).isEmpty());
    EXPECT_FALSE(helper->writableColumns().hasTable(QStringLiteral("rewards_account_cache")));
    // Created outside the helper, so the table and its column do exist when the insert is tried.
    // The exception then has to come from the list of writable columns and not from SQLite finding
    // no such table.
    file.exec(QStringLiteral("CREATE TABLE rewards_account_cache (scope_key TEXT)"));
    auto insert = helper->write([](db::WriteTx& tx) {
        tx.insert(QStringLiteral("rewards_account_cache"),
                  {{QStringLiteral("scope_key"), QStringLiteral("s")}});
    });
    EXPECT_THROW(test::runTask(std::move(insert)), db::DatabaseException);
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM rewards_account_cache")).toInt(), 0);
}

// Nothing is opened here, so the list must be complete as soon as the helper exists, before any
// table does. It mixes columns of the modules with those of the base tables, because adding the
// first must not push out the second.
TEST(TableModules, TheApplicationFileAllowsTheModulesColumnsAndStillItsOwn) {
    test::TempDatabase db;
    const db::WritableColumns& allowed = db.helper().writableColumns();
    for (const auto& [table, column] : std::initializer_list<std::pair<const char*, const char*>>{
             {"rewards_legacy_outbox", "operation_id"},
             {"arcade_cloud_bindings", "remote_revision"},
             {"arcade_cloud_outbox", "sequence"},
             {"schedule", "corvanta_booking"},
             {"schedule", "week_day"},
             {"schedule_weekly_days", "authored"}})
        EXPECT_TRUE(allowed.has(QString::fromLatin1(table), QString::fromLatin1(column)))
            << table << "." << column;
    // SQLite accepts rowid as the name of a table's built-in key though no schema declares it. The
    // list holds declared columns alone, so it must be refused.
    EXPECT_FALSE(allowed.has(QStringLiteral("arcade_cloud_outbox"), QStringLiteral("rowid")));
}

TEST(DatabaseSchema, TheCatchupIndexOfOlderFiles) {
    // Sorted by name so that the result can be compared with a plain list, whatever order the
    // indexes were created in.
    const QString catchupIndexes = QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'catchup_requests' "
        "AND name NOT LIKE 'sqlite_%' ORDER BY name");
    const auto names = [&](const test::TempDatabase& db) {
        QStringList out;
        for (const QVariantMap& row : db.rows(catchupIndexes))
            out << row.value(QStringLiteral("name")).toString();
        return out;
    };
    {
        // The index without the target goes: a centre and a home lesson share a slot.
        test::TempDatabase db;
        ASSERT_EQ(test::runSqlite3(db.path(), fixture(QStringLiteral("v6.sql"))), QString());
        openOnce(db);
        EXPECT_EQ(names(db), (QStringList{"idx_catchup_day", "uq_catchup_target"}));
        // Same franchise, day, slot and student as a row the fixture already holds, with another
        // target. An index over the first four columns would refuse it; with the target counted
        // in, both rows stay and the student has two.
        db.exec(QStringLiteral("INSERT INTO catchup_requests (franchise_id, day, slot, "
                               "student_slug, target) VALUES ('12', '2024-05-08', '14:00', "
                               "'ana-1', 'home')"));
        EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM catchup_requests WHERE "
                                          "student_slug = 'ana-1'"))
                      .toInt(),
                  2);
    }
    {
        // A file without either index whose rows repeat keeps every row; the failure is logged.
        QByteArray script = fixture(QStringLiteral("v6.sql"));
        // The text must match the fixture letter for letter, because replace() changes nothing
        // when it finds no match. The index would then stay and refuse the repeated row added
        // next, which the script needs in order to build a file that no unique index fits.
        script.replace("CREATE UNIQUE INDEX uq_catchup ON catchup_requests(franchise_id, day, "
                       "slot, student_slug);",
                       "");
        script += "INSERT INTO catchup_requests (franchise_id, day, slot, student_slug, target) "
                  "VALUES ('12', '2024-05-08', '14:00', 'ana-1', 'center');\n";
        test::TempDatabase db;
        ASSERT_EQ(test::runSqlite3(db.path(), script), QString());
        QStringList log;
        // The sink refers to the local `log`, so it is taken away again right after the open,
        // before that list goes out of scope.
        setDebugLogSink([&](const QString& line) { log << line; });
        openOnce(db);
        setDebugLogSink({});
        // The unique index can't be built over repeated rows, and the open must go on without it:
        // the plain day index is there, the two fixture rows and the added one make 3, and the log
        // line is the sign that something was left out.
        EXPECT_EQ(names(db), QStringList{"idx_catchup_day"});
        EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM catchup_requests")).toInt(), 3);
        EXPECT_TRUE(
            log.join(u'\n').contains(QStringLiteral("[db] catchup_requests not fully ensured")))
            << log.join(u'\n').toStdString();
    }
}
