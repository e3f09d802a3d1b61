// The file format of tessaly.db: what a new file gets, and the ensure steps that bring files of
// older releases to the same shape. Every step is safe to run again: tables and indexes are
// created only when missing and columns added only after a table_info test, so files of any
// older version converge without per-version migrations.

#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/sql_internal.h"
#include "app/db_helper/weekly_roster_table.h"

namespace tessaly::db {

namespace {

// Each statement here is plain ASCII, so the Latin-1 conversion changes nothing. A statement that
// fails surfaces as a DatabaseException, and whether that ends the open or is only logged depends
// on whether the calling step has a try block.
void run(const QSqlDatabase& db, const char* sql) {
    execSql(db, QString::fromLatin1(sql));
}

// A column addition whose failure (usually: the column is there already) does not matter.
void runIgnoringFailure(const QSqlDatabase& db, const char* sql) {
    // The catch can't tell an existing column from any other database error, so use this only
    // where a later statement would reveal a column that is really missing, as the index on
    // teaching_space_slug does for schedule. Exceptions of other types still pass through.
    try {
        run(db, sql);
    } catch (const DatabaseException&) {
    }
}

// A SQLite table has at least one column, and table_info gives no rows for a name it does not
// know, so an empty column list means the table is missing.
bool hasTable(const QSqlDatabase& db, const QString& table) {
    return !tableColumns(db, table).isEmpty();
}

// The catch-up table's unique index over centre, day, slot, learner and target, replacing the
// older index without the target. One transaction (a savepoint inside a caller's one).
void ensureCatchupTargetIndex(const QSqlDatabase& db) {
    // The drop and the create belong together: if the create throws, commit is not reached, so the
    // drop is not committed on its own. Once the new index stands, both statements find nothing to
    // do and a repeat costs little.
    SqlTransaction tx(db, SqlTransaction::Kind::Savepoint);
    run(db, "DROP INDEX IF EXISTS uq_catchup");
    // With target in the key, one learner can have two requests for the same centre, day and slot
    // as long as their targets differ. Rows that were unique over the first four columns stay
    // unique when they all receive the same default target. SQLite treats NULLs as distinct in a
    // unique index, so a row with NULL in one of the five columns collides with nothing.
    run(db, "CREATE UNIQUE INDEX IF NOT EXISTS uq_catchup_target ON catchup_requests(franchise_id, "
            "day, slot, student_slug, target)");
    tx.commit();
}

// ---- statements of a new file ----

constexpr const char* kCreateStudents =
    "CREATE TABLE IF NOT EXISTS students (id INTEGER PRIMARY KEY, name TEXT NOT NULL, school_grade "
    "TEXT NOT NULL, "
    "slug TEXT NOT NULL UNIQUE, studentNumber TEXT, learning_language TEXT NOT NULL, birth_date "
    "TEXT, "
    "current_school TEXT, franchise_id INTEGER NOT NULL, parent_id INTEGER, created_at TEXT, "
    "updated_at TEXT, "
    "status TEXT DEFAULT 'pending', online_access INTEGER DEFAULT 0, online_language TEXT, "
    "online_level TEXT, "
    "online_story TEXT, online_story_label TEXT, online_reading_speed TEXT, online_reading_method "
    "TEXT, "
    "tested_reading_speed TEXT, tested_percep_reading_wpm TEXT, online_spelling_speed TEXT, "
    "online_percep_reading TEXT, online_percep_reading_speed TEXT, online_percep_reading_method "
    "TEXT, "
    "online_percep_spelling_speed TEXT, online_percep_spelling TEXT, online_percep_spelling_adv "
    "TEXT, "
    "online_percep_spelling_adv_speed TEXT, online_ticket_group TEXT, online_ticket_speed TEXT, "
    "online_ticket_type TEXT, online_ticket_selected INTEGER DEFAULT 0, online_lesson_sections "
    "TEXT, "
    "online_columns TEXT, online_percep_columns TEXT, narration_enabled INTEGER DEFAULT 0, "
    "narration_language TEXT, preferred_wpm TEXT, avatar TEXT, unenrolled_at TEXT)";
// The column's own UNIQUE in kCreateStudents acts only when the table is created. This named index
// brings the same rule to a students table that already exists, because SQLite cannot add a
// constraint to a table afterwards.
constexpr const char* kIndexStudentsSlug =
    "CREATE UNIQUE INDEX IF NOT EXISTS uq_students_slug ON students(slug)";
// Learners without a number must hold NULL, of which the index accepts many. An empty string is an
// ordinary value here, so a second learner with '' would be refused.
constexpr const char* kIndexStudentsNumber =
    "CREATE UNIQUE INDEX IF NOT EXISTS uq_students_studentNumber ON students(studentNumber)";

// Editing this text changes new files only, since IF NOT EXISTS skips a table that is there. A
// further column therefore also needs an ensureColumn call; level, the lesson columns and
// xp_awarded come solely from such calls, in ensureResultsMetricsColumns and
// ensureResultsLessonXpColumns.
constexpr const char* kCreateResults = "CREATE TABLE IF NOT EXISTS results (id INTEGER PRIMARY KEY "
                                       "AUTOINCREMENT, student_slug TEXT NOT NULL, "
                                       "story TEXT NOT NULL, total_questions INTEGER NOT NULL, "
                                       "correct_answers INTEGER NOT NULL, score REAL NOT NULL, "
                                       "date_taken TEXT NOT NULL, session_id TEXT, reading_wpm "
                                       "REAL, wpm REAL, lpm REAL, type TEXT NOT NULL)";

// No ensure step in this file alters franchises, so a column added to this text alone would not
// reach files that already have the table.
constexpr const char* kCreateFranchises =
    "CREATE TABLE IF NOT EXISTS franchises (id INTEGER PRIMARY KEY, franchise_id TEXT, slug TEXT, "
    "name TEXT NOT NULL, "
    "area_id INTEGER, area_management INTEGER DEFAULT 0, head_office INTEGER DEFAULT 0, deleted_at "
    "TEXT, "
    "created_at TEXT, updated_at TEXT, accounting_integration TEXT, tax_integration_id TEXT, "
    "street_address TEXT, "
    "city TEXT, province TEXT, code TEXT, contact_number TEXT, vat_number TEXT, banking_details "
    "TEXT, latitude TEXT, "
    "longitude TEXT, old_id INTEGER, avatar TEXT)";

// The conflict clause makes a plain INSERT for the same learner and feature delete the old row and
// write a new one. The id changes, and columns the INSERT leaves out become NULL instead of
// keeping their former values.
constexpr const char* kCreateSelectedFiles =
    "CREATE TABLE IF NOT EXISTS selected_files (id INTEGER PRIMARY KEY AUTOINCREMENT, student_slug "
    "TEXT, "
    "feature TEXT, file_name TEXT, speed_ms INTEGER, language TEXT, updated_at TEXT, "
    "UNIQUE(student_slug, feature) ON CONFLICT REPLACE)";

// Parents without an email need NULL rather than '', because the UNIQUE constraint accepts many
// NULLs but just one empty string. A row inserted without a centre gets franchise_id -1, so a test
// for NULL does not find it.
constexpr const char* kCreateParents =
    "CREATE TABLE IF NOT EXISTS parents (id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT "
    "UNIQUE, phone TEXT, "
    "is_lead INTEGER DEFAULT 1, franchise_id INTEGER DEFAULT -1, created_at TEXT, updated_at TEXT)";

// Here franchise_id is TEXT, while kCreateScheduleEnsure makes it INTEGER, and a file keeps
// whichever it was created with. The number 12 is stored as '12' in the first and as 12 in the
// second. A comparison of the column with a bound 12 or '12' matches in both, but the type read
// back differs, so readers must accept either.
constexpr const char* kCreateScheduleNew =
    "CREATE TABLE IF NOT EXISTS schedule (id INTEGER PRIMARY KEY AUTOINCREMENT, franchise_id TEXT "
    "NOT NULL, "
    "day TEXT, week_day TEXT, slot TEXT, student_slug TEXT, teaching_space_slug TEXT DEFAULT '', "
    "class_session_slug TEXT DEFAULT '')";
// This variant takes effect when a file is opened without a schedule table. A file that went
// through onCreate already has the table from kCreateScheduleNew, and this statement then does
// nothing.
constexpr const char* kCreateScheduleEnsure =
    "CREATE TABLE IF NOT EXISTS schedule (id INTEGER PRIMARY KEY AUTOINCREMENT, franchise_id "
    "INTEGER, "
    "day TEXT, week_day TEXT, slot TEXT, student_slug TEXT, teaching_space_slug TEXT DEFAULT '', "
    "class_session_slug TEXT DEFAULT '')";
constexpr const char* kIndexScheduleDay =
    "CREATE INDEX IF NOT EXISTS idx_schedule_day ON schedule(day)";
constexpr const char* kIndexScheduleSlot =
    "CREATE INDEX IF NOT EXISTS idx_schedule_slot ON schedule(slot)";
constexpr const char* kIndexScheduleFranchise =
    "CREATE INDEX IF NOT EXISTS idx_schedule_franchise ON schedule(franchise_id)";
constexpr const char* kIndexScheduleSpace =
    "CREATE INDEX IF NOT EXISTS idx_schedule_space ON schedule(teaching_space_slug)";
constexpr const char* kIndexScheduleSession =
    "CREATE INDEX IF NOT EXISTS idx_schedule_session ON schedule(class_session_slug)";

// This shape has target but neither status nor updated_at; the ensure variant is the other way
// round. ensureCatchupTable adds what each lacks, so both end with the same column names in a
// different order. Statements on the table should name their columns and not count positions.
constexpr const char* kCreateCatchupNew =
    "CREATE TABLE IF NOT EXISTS catchup_requests (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "franchise_id TEXT NOT NULL, "
    "day TEXT, slot TEXT, student_slug TEXT, target TEXT, created_at TEXT)";
constexpr const char* kCreateCatchupEnsure =
    "CREATE TABLE IF NOT EXISTS catchup_requests (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "franchise_id INTEGER, "
    "day TEXT, slot TEXT, student_slug TEXT, status TEXT DEFAULT 'assigned', created_at TEXT, "
    "updated_at TEXT)";
constexpr const char* kIndexCatchupDay =
    "CREATE INDEX IF NOT EXISTS idx_catchup_day ON catchup_requests(day)";

// A row inserted with just the slug is a complete starting state: rank 1 and level 1 unlocked,
// with story index, streak and XP at 0. The slug is the primary key, so a learner has one row that
// is updated in place.
constexpr const char* kCreateProgress =
    "CREATE TABLE IF NOT EXISTS student_progress (student_slug TEXT PRIMARY KEY, "
    "xp_total INTEGER NOT NULL DEFAULT 0, xp_today INTEGER NOT NULL DEFAULT 0, rank INTEGER NOT "
    "NULL DEFAULT 1, "
    "streak_days INTEGER NOT NULL DEFAULT 0, last_completed_date TEXT, unlocked_level INTEGER NOT "
    "NULL DEFAULT 1, "
    "unlocked_story_index INTEGER NOT NULL DEFAULT 0, last_story_slug TEXT)";
// A file of an older release that never had the table gets the totals beside the other XP.
constexpr const char* kCreateProgressWithTotals =
    "CREATE TABLE IF NOT EXISTS student_progress (student_slug TEXT PRIMARY KEY, "
    "xp_total INTEGER NOT NULL DEFAULT 0, xp_today INTEGER NOT NULL DEFAULT 0, "
    "xp_lesson_total INTEGER NOT NULL DEFAULT 0, xp_game_total INTEGER NOT NULL DEFAULT 0, "
    "rank INTEGER NOT NULL DEFAULT 1, "
    "streak_days INTEGER NOT NULL DEFAULT 0, last_completed_date TEXT, unlocked_level INTEGER NOT "
    "NULL DEFAULT 1, "
    "unlocked_story_index INTEGER NOT NULL DEFAULT 0, last_story_slug TEXT)";
constexpr const char* kCreateAchievements = "CREATE TABLE IF NOT EXISTS student_achievements (id "
                                            "TEXT PRIMARY KEY, student_slug TEXT NOT NULL, "
                                            "code TEXT NOT NULL, unlocked_at TEXT NOT NULL)";
constexpr const char* kIndexAchievementsSlug =
    "CREATE INDEX IF NOT EXISTS idx_achievements_slug ON student_achievements(student_slug)";
// A learner can hold an achievement code once, whatever id the writer supplies. Inserting it again
// violates this index unless the statement handles the conflict.
constexpr const char* kIndexAchievementsCode =
    "CREATE UNIQUE INDEX IF NOT EXISTS uq_achievement_slug_code ON "
    "student_achievements(student_slug, code)";

// The target is stored in each row, so quests already written keep theirs if the rules change
// later. Nothing in the table ties completed to progress reaching target; the writer has to set
// both.
constexpr const char* kCreateDailyQuests = "CREATE TABLE IF NOT EXISTS student_daily_quests (id "
                                           "TEXT PRIMARY KEY, student_slug TEXT NOT NULL, "
                                           "quest_date TEXT NOT NULL, code TEXT NOT NULL, target "
                                           "INTEGER NOT NULL, progress INTEGER NOT NULL DEFAULT 0, "
                                           "completed INTEGER NOT NULL DEFAULT 0)";
constexpr const char* kIndexDailyQuestsDate =
    "CREATE INDEX IF NOT EXISTS idx_daily_quests_slug_date ON student_daily_quests(student_slug, "
    "quest_date)";
// One row per learner, date and code: the same quest can return the next day as a new row, but a
// second insert on the same day is refused.
constexpr const char* kIndexDailyQuestsCode =
    "CREATE UNIQUE INDEX IF NOT EXISTS uq_daily_quest_slug_date_code ON "
    "student_daily_quests(student_slug, quest_date, "
    "code)";

// The learner and section together identify the row, and the other columns may be NULL. Readers
// must therefore cope with a section that has a row but no score, file or tier yet.
constexpr const char* kCreateSectionProgress =
    "CREATE TABLE IF NOT EXISTS student_section_progress (student_slug TEXT NOT NULL, section TEXT "
    "NOT NULL, "
    "current_file TEXT, current_speed INTEGER, tier_index INTEGER, best_score REAL, last_score "
    "REAL, "
    "attempts INTEGER, unlocked_json TEXT, updated_at TEXT, PRIMARY KEY (student_slug, section))";

// Learner, level and story form the key; language is stored beside them and does not make a row
// distinct.
constexpr const char* kCreateStoryCompletions =
    "CREATE TABLE IF NOT EXISTS student_story_completions (student_slug TEXT NOT NULL, language "
    "TEXT NOT NULL, "
    "level TEXT NOT NULL, story_slug TEXT NOT NULL, session_id TEXT, completed_at TEXT, "
    "PRIMARY KEY (student_slug, level, story_slug))";
constexpr const char* kIndexStoryCompletions =
    "CREATE INDEX IF NOT EXISTS idx_story_completion_slug ON "
    "student_story_completions(student_slug, level)";

} // namespace

// ---- creation, upgrade and open --------------------------------------------------------------

void DBHelper::onCreate(QSqlDatabase& db) {
    run(db, kCreateStudents);
    run(db, kIndexStudentsSlug);
    run(db, kIndexStudentsNumber);
    run(db, kCreateResults);
    // The equality columns come first and date_taken last, so SQLite can jump to one learner, one
    // type or one learner and type and then walk the dates in order. With the columns swapped, a
    // date range would have to be read across all learners.
    run(db,
        "CREATE INDEX IF NOT EXISTS idx_results_slug_date ON results(student_slug, date_taken)");
    run(db, "CREATE INDEX IF NOT EXISTS idx_results_type_date ON results(type, date_taken)");
    run(db, "CREATE INDEX IF NOT EXISTS idx_results_slug_type_date ON results(student_slug, type, "
            "date_taken)");
    run(db, kCreateFranchises);
    run(db, kCreateSelectedFiles);
    run(db, kCreateParents);
    run(db, kCreateScheduleNew);
    run(db, kIndexScheduleDay);
    run(db, kIndexScheduleSlot);
    run(db, kIndexScheduleFranchise);
    run(db, kIndexScheduleSpace);
    run(db, kIndexScheduleSession);
    run(db, kCreateCatchupNew);
    // The new table has target from the start and never had uq_catchup, so the index is created
    // directly, without the replacement that ensureCatchupTargetIndex does.
    run(db, "CREATE UNIQUE INDEX IF NOT EXISTS uq_catchup_target ON catchup_requests(franchise_id, "
            "day, slot, "
            "student_slug, target)");
    run(db, kIndexCatchupDay);
    // A new file has the two totals last; only an older file gets the variant with them inside.
    run(db, kCreateProgress);
    ensureProgressTotals(db);
    // This has to follow kCreateProgress. The table exists by now, so the variant with the totals
    // inside is skipped; run earlier, it would decide the column order of a new file.
    ensureGamificationTables(db);
    ensureStudentSectionProgressTable(db);
    run(db, kCreateStoryCompletions);
    ensureEvaluationRequestsTable(db);
    // This also adds columns to students, such as guardian_slug and online_eye_kinetics, so the
    // table must exist by this point. If it did not, the ALTER would fail and ensureCoreTables
    // would merely log it, leaving the new file without those columns.
    ensureCoreTables(db);
}

void DBHelper::onUpgrade(QSqlDatabase& db, int oldVersion, int newVersion) {
    const QString students = QStringLiteral("students");
    const QString text = QStringLiteral("TEXT");
    // The old version chooses no branch and appears only in the log: a file from any release runs
    // the same list, and columns already present are skipped. The students and parents tables must
    // exist, because nothing in this method creates them and ADD COLUMN on a missing table throws.
    ensureColumn(db, students, QStringLiteral("parent_id"), QStringLiteral("INTEGER"));
    ensureColumn(db, students, QStringLiteral("status"), QStringLiteral("TEXT DEFAULT 'pending'"));
    for (const char* column :
         {"tested_percep_reading_wpm", "online_story_label", "online_lesson_sections",
          "online_percep_spelling_adv", "online_percep_spelling_adv_speed"})
        ensureColumn(db, students, QString::fromLatin1(column), text);
    // There is no try block here, so duplicate slugs in the file make the index fail and the
    // exception leaves onUpgrade before the steps that follow.
    run(db, kIndexStudentsSlug);
    ensureStudentNumberColumnAndIndex(db);
    ensureStudentColumnsSecondGroup(db);
    ensureStudentSettingsTable(db);
    ensureSyncQueueTable(db);
    ensureCoreTables(db);
    debugLog(QStringLiteral("[db] migrated to version ") + QString::number(newVersion));
    ensureSelectedFilesTable(db);
    const QString parents = QStringLiteral("parents");
    // Parents already in the file read the defaults straight away, so each of them becomes is_lead
    // 1 with franchise_id -1 when the columns are added.
    ensureColumn(db, parents, QStringLiteral("franchise_id"), QStringLiteral("INTEGER DEFAULT -1"));
    ensureColumn(db, parents, QStringLiteral("is_lead"), QStringLiteral("INTEGER DEFAULT 1"));
    ensureColumn(db, parents, QStringLiteral("phone"), text);
    ensureColumn(db, parents, QStringLiteral("created_at"), text);
    ensureColumn(db, parents, QStringLiteral("updated_at"), text);
    ensureResultsMetricsColumns(db);
    ensureResultsLessonXpColumns(db);
    ensureEvaluationRequestsTable(db);
    ensureGamificationTables(db);
    ensureStudentSectionProgressTable(db);
    ensureStoryCompletionsTable(db);
    debugLog(QStringLiteral("[db] upgraded from version ") + QString::number(oldVersion) +
             QStringLiteral(" to ") + QString::number(newVersion));
}

void DBHelper::onOpen(QSqlDatabase& db) {
    // These steps run at every open, whatever the version, so each must be cheap when nothing is
    // missing. Failures differ in weight: the avatar and catch-up steps log and carry on, while a
    // failure in the results, selected files, settings or queue steps leaves onOpen as an
    // exception.
    ensureCoreTables(db);
    ensureAvatarColumn(db);
    ensureScheduleTable(db);
    ensureCatchupTable(db);
    ensureResultsMetricsColumns(db);
    ensureResultsLessonXpColumns(db);
    ensureSelectedFilesTable(db);
    ensureArcadePlayersTable(db);
    ensureArcadeStatsTable(db);
    ensureStudentSettingsTable(db);
    ensureSyncQueueTable(db);
    ensureStudentColumnsOpenGroup(db);
    run(db, kIndexStudentsSlug);
    ensureStudentNumberColumnAndIndex(db);
    ensureStudentColumnsSecondGroup(db);
    ensureGamificationTables(db);
    ensureStudentSectionProgressTable(db);
    ensureStoryCompletionsTable(db);
}

// ---- ensure steps ----------------------------------------------------------------------------

void DBHelper::ensureColumn(const QSqlDatabase& db, const QString& table, const QString& column,
                            const QString& definition) {
    // The comparison is case-sensitive but SQLite's column names are not. A name must be spelled
    // exactly as in the table: asking for studentnumber where studentNumber exists would pass this
    // test and then fail as a duplicate column.
    if (tableColumns(db, table).contains(column))
        return;
    // SQL parameters cannot stand for identifiers, so the names are joined into the text; callers
    // here pass literals only, and that should remain so. SQLite limits the definition: ADD COLUMN
    // accepts neither UNIQUE nor PRIMARY KEY, and NOT NULL needs a default that is not NULL.
    execSql(db, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column +
                    QLatin1Char(' ') + definition);
}

void DBHelper::ensureCoreTables(const QSqlDatabase& db) {
    ensureStudentSettingsTable(db);
    ensureSyncQueueTable(db);
    ensureIdentityAuthStateTable(db);
    // Only the students columns are optional here. A failure in the three tables above reaches the
    // caller, whereas one in this block is logged and skips the remaining columns until the next
    // run tries again.
    try {
        const QString students = QStringLiteral("students");
        ensureColumn(db, students, QStringLiteral("guardian_slug"), QStringLiteral("TEXT"));
        ensureColumn(db, students, QStringLiteral("parent_slug"), QStringLiteral("TEXT"));
        ensureColumn(db, students, QStringLiteral("online_ticket_selected"),
                     QStringLiteral("INTEGER DEFAULT 0"));
        // The eye-kinetics choice the gateway sends with a learner's settings.
        ensureColumn(db, students, QStringLiteral("online_eye_kinetics"), QStringLiteral("TEXT"));
        ensureColumn(db, students, QStringLiteral("online_eye_kinetics_program"),
                     QStringLiteral("TEXT"));
    } catch (const DatabaseException& e) {
        debugLog(QStringLiteral("[db] students columns not ensured: ") + e.message());
    }
    // The method can run more than once for a file, from onCreate or onUpgrade and again from
    // onOpen. The flag keeps the message to one per DBHelper object.
    if (!coreTablesLogged_) {
        coreTablesLogged_ = true;
        debugLog(QStringLiteral(
            "[db] ensured tables: sync_queue, student_settings, identity_auth_state"));
    }
}

void DBHelper::ensureAvatarColumn(const QSqlDatabase& db) {
    try {
        // kCreateStudents already includes avatar, so the ALTER concerns older files. onUpgrade
        // does not add this column, which leaves the step in onOpen as the one that does.
        if (tableColumns(db, QStringLiteral("students")).contains(QStringLiteral("avatar")))
            return;
        run(db, "ALTER TABLE students ADD COLUMN avatar TEXT");
        debugLog(QStringLiteral("🆕 Added avatar column to students"));
    } catch (const DatabaseException& e) {
        debugLog(QStringLiteral("[db] avatar column exists or was not added: ") + e.message());
    }
}

void DBHelper::ensureScheduleTable(const QSqlDatabase& db) {
    ensureWeeklyRosterTable(db);
    try {
        // This must be read before the CREATE, after which the table would be found in either
        // case.
        const bool existed = hasTable(db, QStringLiteral("schedule"));
        run(db, kCreateScheduleEnsure);
        // A table made just now has not had the weekly roster's column yet; without it the
        // first run after the upgrade could not store bookings.
        if (!existed)
            ensureWeeklyRosterTable(db);
        run(db, kIndexScheduleDay);
        run(db, kIndexScheduleSlot);
        run(db, kIndexScheduleFranchise);
        // On a table just created, these three additions fail as duplicates and are swallowed. On
        // an older table they add what is missing, and existing rows read '' for the two slugs and
        // NULL for week_day.
        runIgnoringFailure(db, "ALTER TABLE schedule ADD COLUMN week_day TEXT");
        runIgnoringFailure(db,
                           "ALTER TABLE schedule ADD COLUMN teaching_space_slug TEXT DEFAULT ''");
        runIgnoringFailure(db,
                           "ALTER TABLE schedule ADD COLUMN class_session_slug TEXT DEFAULT ''");
        // These two indexes wait for the additions above, because indexing a column that does not
        // exist fails. For a table that lacks teaching_space_slug the CREATE TABLE changes
        // nothing, the ALTER adds the column, and only then can the index be built.
        run(db, kIndexScheduleSpace);
        run(db, kIndexScheduleSession);
    } catch (const DatabaseException& e) {
        debugLog(QStringLiteral("[db] schedule table not fully ensured: ") + e.message());
    }
}

void DBHelper::ensureCatchupTable(const QSqlDatabase& db) {
    try {
        run(db, kCreateCatchupEnsure);
        run(db, kIndexCatchupDay);
        // Every request already in an older file gets the target 'center', which gives the unique
        // index below a value to work with. In a file made by onCreate the column exists, so this
        // fails quietly while the next two additions take effect.
        runIgnoringFailure(db,
                           "ALTER TABLE catchup_requests ADD COLUMN target TEXT DEFAULT 'center'");
        runIgnoringFailure(
            db, "ALTER TABLE catchup_requests ADD COLUMN status TEXT DEFAULT 'assigned'");
        runIgnoringFailure(db, "ALTER TABLE catchup_requests ADD COLUMN updated_at TEXT");
        ensureDoAtHomeColumns(db);
        ensureColumn(db, QStringLiteral("catchup_requests"), QStringLiteral("remote_assignment_id"),
                     QStringLiteral("TEXT"));
        // This comes last because the index needs target. If it fails, for instance on duplicate
        // rows, the columns added before it remain, the failure is logged and the next open tries
        // again.
        ensureCatchupTargetIndex(db);
    } catch (const DatabaseException& e) {
        debugLog(QStringLiteral("[db] catchup_requests not fully ensured: ") + e.message());
    }
}

void DBHelper::ensureDoAtHomeColumns(const QSqlDatabase& db) {
    const QString table = QStringLiteral("catchup_requests");
    ensureColumn(db, table, QStringLiteral("is_do_at_home"), QStringLiteral("INTEGER DEFAULT 0"));
    ensureColumn(db, table, QStringLiteral("assigned_to_parent"),
                 QStringLiteral("INTEGER DEFAULT 0"));
    ensureColumn(db, table, QStringLiteral("assigned_at"), QStringLiteral("TEXT"));
    ensureColumn(db, table, QStringLiteral("completed_at"), QStringLiteral("TEXT"));
}

void DBHelper::ensureResultsMetricsColumns(const QSqlDatabase& db) {
    const QString table = QStringLiteral("results");
    // The three speed columns are already in kCreateResults and matter for older files; level and
    // the lesson columns are added here for new files too. Existing results read NULL in them,
    // which readers must tell apart from a measured 0.
    ensureColumn(db, table, QStringLiteral("level"), QStringLiteral("TEXT"));
    ensureColumn(db, table, QStringLiteral("reading_wpm"), QStringLiteral("REAL"));
    ensureColumn(db, table, QStringLiteral("wpm"), QStringLiteral("REAL"));
    ensureColumn(db, table, QStringLiteral("lpm"), QStringLiteral("REAL"));
    for (const char* column :
         {"lesson_context", "lesson_completed_at", "lesson_status", "lesson_sections_json"})
        ensureColumn(db, table, QString::fromLatin1(column), QStringLiteral("TEXT"));
}

void DBHelper::ensureResultsLessonXpColumns(const QSqlDatabase& db) {
    ensureColumn(db, QStringLiteral("results"), QStringLiteral("xp_awarded"),
                 QStringLiteral("INTEGER DEFAULT 0"));
}

void DBHelper::ensureSelectedFilesTable(const QSqlDatabase& db) {
    // An older table keeps its own constraints, since SQLite cannot add the UNIQUE and its
    // conflict clause by ALTER. This step can supply only the table as a whole or the speed_ms
    // column.
    run(db, kCreateSelectedFiles);
    ensureColumn(db, QStringLiteral("selected_files"), QStringLiteral("speed_ms"),
                 QStringLiteral("INTEGER"));
}

void DBHelper::ensureArcadePlayersTable(const QSqlDatabase& db) {
    run(db, "CREATE TABLE IF NOT EXISTS arcade_players (id INTEGER PRIMARY KEY AUTOINCREMENT, "
            "parent_id INTEGER, "
            "screen_name TEXT, avatar TEXT, language TEXT, is_arcade_only INTEGER DEFAULT 1, "
            "created_at TEXT, "
            "updated_at TEXT)");
    run(db, "CREATE INDEX IF NOT EXISTS idx_arcade_players_parent ON arcade_players(parent_id)");
    const QString table = QStringLiteral("arcade_players");
    // These columns are missing from the CREATE above, so new and older files get them in the same
    // way and in the same order.
    ensureColumn(db, table, QStringLiteral("cloud_id"), QStringLiteral("TEXT"));
    ensureColumn(db, table, QStringLiteral("cloud_owner_uid"), QStringLiteral("TEXT"));
    ensureColumn(db, table, QStringLiteral("school_grade"), QStringLiteral("TEXT"));
}

void DBHelper::ensureArcadeStatsTable(const QSqlDatabase& db) {
    // A row can refer to an arcade player or to a student slug, and both columns may be NULL,
    // hence an index for each. Neither index is unique, so the table does not hold an owner to one
    // row; that is up to the writer.
    run(db, "CREATE TABLE IF NOT EXISTS arcade_stats (id INTEGER PRIMARY KEY AUTOINCREMENT, "
            "arcade_player_id INTEGER, "
            "student_slug TEXT, games_played INTEGER DEFAULT 0, words_completed INTEGER DEFAULT 0, "
            "best_score REAL DEFAULT 0, streak INTEGER DEFAULT 0, xp INTEGER DEFAULT 0, updated_at "
            "TEXT)");
    run(db, "CREATE INDEX IF NOT EXISTS idx_arcade_stats_player ON arcade_stats(arcade_player_id)");
    run(db, "CREATE INDEX IF NOT EXISTS idx_arcade_stats_slug ON arcade_stats(student_slug)");
}

void DBHelper::ensureStudentSettingsTable(const QSqlDatabase& db) {
    run(db, "CREATE TABLE IF NOT EXISTS student_settings (student_slug TEXT PRIMARY KEY, json TEXT "
            "NOT NULL, "
            "updated_at INTEGER NOT NULL)");
    run(db,
        "CREATE INDEX IF NOT EXISTS idx_student_settings_updated ON student_settings(updated_at)");
}

void DBHelper::ensureSyncQueueTable(const QSqlDatabase& db) {
    run(db,
        "CREATE TABLE IF NOT EXISTS sync_queue (id TEXT PRIMARY KEY, entity_type TEXT NOT NULL, "
        "entity_id TEXT NOT NULL, op TEXT NOT NULL, payload_json TEXT NOT NULL, "
        "status TEXT NOT NULL DEFAULT 'pending', created_at INTEGER NOT NULL, updated_at INTEGER "
        "NOT NULL, "
        "attempts INTEGER NOT NULL DEFAULT 0, last_error TEXT)");
    const QString table = QStringLiteral("sync_queue");
    // The added columns are looser than those in the CREATE: SQLite refuses NOT NULL without a
    // default, so entity_type, entity_id, op and the times can be NULL in rows from an older
    // queue. The back-fill below repairs entity_type and updated_at.
    ensureColumn(db, table, QStringLiteral("entity_type"), QStringLiteral("TEXT"));
    ensureColumn(db, table, QStringLiteral("entity_id"), QStringLiteral("TEXT"));
    ensureColumn(db, table, QStringLiteral("op"), QStringLiteral("TEXT"));
    ensureColumn(db, table, QStringLiteral("status"), QStringLiteral("TEXT DEFAULT 'pending'"));
    ensureColumn(db, table, QStringLiteral("attempts"), QStringLiteral("INTEGER DEFAULT 0"));
    ensureColumn(db, table, QStringLiteral("last_error"), QStringLiteral("TEXT"));
    ensureColumn(db, table, QStringLiteral("created_at"), QStringLiteral("INTEGER"));
    ensureColumn(db, table, QStringLiteral("updated_at"), QStringLiteral("INTEGER"));
    // The status index comes after the columns: an outbox of an older release may lack
    // `status`, and indexing it first would fail the whole open.
    run(db, "CREATE INDEX IF NOT EXISTS idx_sync_queue_status_created ON sync_queue(status, "
            "created_at)");
    run(db,
        "CREATE INDEX IF NOT EXISTS idx_sync_queue_entity ON sync_queue(entity_type, entity_id)");
    // What staging a row looks up (the waiting rows of one op, of one entity among them), so
    // its cost does not grow with the queue. Made here, every open, so older files get it too.
    run(db, "CREATE INDEX IF NOT EXISTS idx_sync_queue_op_status_entity ON sync_queue(op, "
            "status, entity_id)");
    // The columns and indexes above must succeed, but the back-fill only improves old rows, so its
    // failure is logged and the open goes on.
    try {
        const QStringList columns = tableColumns(db, table);
        // The entity column has to be tested for, because a statement naming a missing column
        // fails as a whole. Where it exists its value is carried over: a row with entity 'parent'
        // and no entity_type gets 'parent', and one with NULL in both gets 'student'.
        if (columns.contains(QStringLiteral("entity_type")) &&
            columns.contains(QStringLiteral("entity")))
            run(db, "UPDATE sync_queue SET entity_type = COALESCE(entity, 'student') WHERE "
                    "entity_type IS NULL OR "
                    "entity_type = ''");
        else if (columns.contains(QStringLiteral("entity_type")))
            run(db, "UPDATE sync_queue SET entity_type = 'student' WHERE entity_type IS NULL OR "
                    "entity_type = ''");
        // A row with created_at 500 and no updated_at gets 500; if both are NULL it stays NULL.
        // Rows filled once no longer match the WHERE, so later opens leave them alone.
        run(db, "UPDATE sync_queue SET updated_at = COALESCE(updated_at, created_at) WHERE "
                "updated_at IS NULL");
    } catch (const DatabaseException& e) {
        debugLog(QStringLiteral("[db] sync_queue back-fill skipped: ") + e.message());
    }
}

void DBHelper::ensureStudentNumberColumnAndIndex(const QSqlDatabase& db) {
    // The column is added without UNIQUE, which ADD COLUMN does not accept, and the index supplies
    // that rule. Existing learners all read NULL in the fresh column, so the index can be built
    // however many there are.
    if (!tableColumns(db, QStringLiteral("students")).contains(QStringLiteral("studentNumber")))
        run(db, "ALTER TABLE students ADD COLUMN studentNumber TEXT");
    run(db, kIndexStudentsNumber);
}

void DBHelper::ensureStudentColumnsSecondGroup(const QSqlDatabase& db) {
    const QString students = QStringLiteral("students");
    const QString text = QStringLiteral("TEXT");
    const QString flag = QStringLiteral("INTEGER DEFAULT 0");
    ensureColumn(db, students, QStringLiteral("current_school"), text);
    ensureColumn(db, students, QStringLiteral("online_ticket_group"), text);
    ensureColumn(db, students, QStringLiteral("online_ticket_speed"), text);
    ensureColumn(db, students, QStringLiteral("online_ticket_type"), text);
    // ensureCoreTables adds this column too. Whichever step runs first decides the definition, so
    // the two must stay the same.
    ensureColumn(db, students, QStringLiteral("online_ticket_selected"), flag);
    ensureColumn(db, students, QStringLiteral("online_columns"), text);
    ensureColumn(db, students, QStringLiteral("online_percep_columns"), text);
    ensureColumn(db, students, QStringLiteral("narration_enabled"), flag);
    ensureColumn(db, students, QStringLiteral("narration_language"), text);
    ensureColumn(db, students, QStringLiteral("preferred_wpm"), text);
    ensureColumn(db, students, QStringLiteral("unenrolled_at"), text);
}

void DBHelper::ensureStudentColumnsOpenGroup(const QSqlDatabase& db) {
    // These are the same five columns that onUpgrade adds in its loop; repeating them here reaches
    // files that are opened without an upgrade.
    for (const char* column :
         {"online_story_label", "online_lesson_sections", "tested_percep_reading_wpm",
          "online_percep_spelling_adv", "online_percep_spelling_adv_speed"})
        ensureColumn(db, QStringLiteral("students"), QString::fromLatin1(column),
                     QStringLiteral("TEXT"));
}

void DBHelper::ensureProgressTotals(const QSqlDatabase& db) {
    // The default is required, as SQLite rejects a NOT NULL column without one. Existing learners
    // start at 0 in both totals whatever they have earned: with xp_total 250 the row reads 250, 0
    // and 0, so the two need not add up to xp_total.
    ensureColumn(db, QStringLiteral("student_progress"), QStringLiteral("xp_lesson_total"),
                 QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    ensureColumn(db, QStringLiteral("student_progress"), QStringLiteral("xp_game_total"),
                 QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
}

void DBHelper::ensureGamificationTables(const QSqlDatabase& db) {
    // A file without the table gets the totals from this statement and the next call finds nothing
    // to add. With an older table it is the reverse: this is skipped and ensureProgressTotals
    // appends the columns.
    run(db, kCreateProgressWithTotals);
    ensureProgressTotals(db);
    run(db, kCreateAchievements);
    run(db, kIndexAchievementsSlug);
    run(db, kIndexAchievementsCode);
    run(db, kCreateDailyQuests);
    run(db, kIndexDailyQuestsDate);
    run(db, kIndexDailyQuestsCode);
}

void DBHelper::ensureStudentSectionProgressTable(const QSqlDatabase& db) {
    run(db, kCreateSectionProgress);
}

void DBHelper::ensureStoryCompletionsTable(const QSqlDatabase& db) {
    run(db, kCreateStoryCompletions);
    // onCreate runs only the CREATE TABLE for completions, so a new file receives this index when
    // onOpen calls this step.
    run(db, kIndexStoryCompletions);
}

void DBHelper::ensureEvaluationRequestsTable(const QSqlDatabase& db) {
    // Of the three hooks, onCreate and onUpgrade call this step but onOpen does not. A change to
    // this table therefore reaches an existing file through a version upgrade, not through a plain
    // open.
    run(db, "CREATE TABLE IF NOT EXISTS evaluation_requests (id INTEGER PRIMARY KEY AUTOINCREMENT, "
            "parent_id INTEGER NOT NULL, franchise_id TEXT, preferred_datetime TEXT, status TEXT, "
            "notes TEXT, "
            "created_at TEXT)");
    run(db, "CREATE INDEX IF NOT EXISTS idx_eval_parent ON evaluation_requests(parent_id)");
}

void DBHelper::ensureIdentityAuthStateTable(const QSqlDatabase& db) {
    // There is one row per persona, so a writer replaces the stored identity instead of adding to
    // a history.
    run(db, "CREATE TABLE IF NOT EXISTS identity_auth_state (persona TEXT PRIMARY KEY, user_id "
            "TEXT, roles_json TEXT, "
            "franchise_slug TEXT, guardian_slug TEXT, student_slugs_json TEXT, cloud_connected "
            "INTEGER NOT NULL "
            "DEFAULT 0, updated_at INTEGER NOT NULL)");
}

void DBHelper::ensureGameProgressTableStep(const QSqlDatabase& db) {
    const SchemaTx tx(db);
    // The modules run in the order of options_.tables, so one that relies on another's table must
    // come later in the list. An exception from a module ends the step before arcade_game_progress
    // is created.
    for (const TableModule& module : options_.tables)
        module.ensure(tx);
    // Each learner has one JSON document per game, so saving progress replaces the whole document
    // for that pair.
    run(db, "CREATE TABLE IF NOT EXISTS arcade_game_progress (student_slug TEXT NOT NULL, game_id "
            "TEXT NOT NULL, "
            "data_json TEXT NOT NULL, PRIMARY KEY (student_slug, game_id))");
}

void DBHelper::ensureStudentGameAwardsTableStep(const QSqlDatabase& db) {
    // The text id is supplied by the writer and is the only unique key, so a learner may have
    // several awards for one game. Writing an award again under the same id conflicts with the
    // first row and cannot add a second.
    run(db, "CREATE TABLE IF NOT EXISTS student_game_awards (id TEXT PRIMARY KEY, student_slug "
            "TEXT NOT NULL, "
            "game_id TEXT NOT NULL, xp_awarded INTEGER NOT NULL DEFAULT 0, awarded_at TEXT)");
    run(db, "CREATE INDEX IF NOT EXISTS idx_student_game_awards_slug ON "
            "student_game_awards(student_slug)");
    ensureColumn(db, QStringLiteral("student_game_awards"), QStringLiteral("metrics_json"),
                 QStringLiteral("TEXT"));
}

} // namespace tessaly::db
