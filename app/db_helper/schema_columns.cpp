/*
 * Builds the lookup of table and column names that a map may be written to. Each table's columns
 * are kept as one string with spaces between the names, and the constructor splits these strings
 * into a hash from table name to name list. The fixed tables go in first, then the weekly
 * roster's, then those of the modules passed in. No code here reads the actual database, so a
 * column added to a table must also be added to its string before has() accepts it.
 */
#include "app/db_helper/schema_columns.h"

#include "app/db_helper/weekly_roster_table.h"

namespace tessaly::db {

namespace {
// The database's own tables.
const TableColumns kOwnColumns[] = {
    {"students",
     "id name school_grade slug studentNumber learning_language birth_date "
     "current_school "
     "franchise_id parent_id created_at updated_at status online_access online_language "
     "online_level online_story online_story_label online_reading_speed "
     "online_reading_method "
     "tested_reading_speed tested_percep_reading_wpm online_spelling_speed "
     "online_percep_reading "
     "online_percep_reading_speed online_percep_reading_method "
     "online_percep_spelling_speed "
     "online_percep_spelling online_percep_spelling_adv "
     "online_percep_spelling_adv_speed "
     "online_ticket_group online_ticket_speed online_ticket_type online_ticket_selected "
     "online_lesson_sections online_columns online_percep_columns narration_enabled "
     "narration_language preferred_wpm avatar unenrolled_at guardian_slug parent_slug "
     "online_eye_kinetics online_eye_kinetics_program"},
    {"results", "id student_slug story total_questions correct_answers score date_taken session_id "
                "reading_wpm wpm lpm type level lesson_context lesson_completed_at lesson_status "
                "lesson_sections_json xp_awarded"},
    {"franchises", "id franchise_id slug name area_id area_management head_office deleted_at "
                   "created_at "
                   "updated_at accounting_integration tax_integration_id street_address city "
                   "province code "
                   "contact_number vat_number banking_details latitude longitude old_id avatar"},
    {"selected_files", "id student_slug feature file_name speed_ms language updated_at"},
    {"parents", "id name email phone is_lead franchise_id created_at updated_at"},
    {"schedule", "id franchise_id day week_day slot student_slug "
                 "teaching_space_slug class_session_slug"},
    {"catchup_requests",
     "id franchise_id day slot student_slug target created_at status updated_at "
     "is_do_at_home "
     "assigned_to_parent assigned_at completed_at remote_assignment_id"},
    {"student_progress", "student_slug xp_total xp_today rank streak_days last_completed_date "
                         "unlocked_level "
                         "unlocked_story_index last_story_slug xp_lesson_total xp_game_total"},
    {"student_achievements", "id student_slug code unlocked_at"},
    {"student_daily_quests", "id student_slug quest_date code target progress completed"},
    {"student_section_progress",
     "student_slug section current_file current_speed tier_index best_score "
     "last_score attempts "
     "unlocked_json updated_at"},
    {"student_story_completions", "student_slug language level story_slug session_id completed_at"},
    {"evaluation_requests", "id parent_id franchise_id preferred_datetime status notes created_at"},
    {"student_settings", "student_slug json updated_at"},
    {"identity_auth_state",
     "persona user_id roles_json franchise_slug guardian_slug student_slugs_json "
     "cloud_connected updated_at"},
    {"arcade_players", "id parent_id screen_name avatar language is_arcade_only created_at "
                       "updated_at cloud_id "
                       "cloud_owner_uid school_grade"},
    {"arcade_stats", "id arcade_player_id student_slug games_played words_completed best_score "
                     "streak xp "
                     "updated_at"},
    {"arcade_game_progress", "student_slug game_id data_json"},
    {"student_game_awards", "id student_slug game_id xp_awarded awarded_at metrics_json"},
    {"sync_queue", "id entity_type entity_id op payload_json status created_at updated_at "
                   "attempts last_error"},
};
} // namespace

// All sources go through add(), which merges. A module can therefore extend a table that is
// already listed, but it cannot take a column away, and the order of the sources affects only the
// order of the names.
WritableColumns::WritableColumns(const TableModules& modules) {
    for (const TableColumns& columns : kOwnColumns)
        add(columns);
    for (const TableColumns& columns : weeklyRosterColumns())
        add(columns);
    for (const TableModule& module : modules)
        for (const TableColumns& columns : module.writableColumns)
            add(columns);
}

// Splits one string into names and appends those not yet known. "id student_slug code unlocked_at"
// gives four names; adding "id code note" to the same table later appends only "note".
void WritableColumns::add(const TableColumns& columns) {
    // The [] operator creates the entry when the table is new, so a table with an empty column
    // string still counts for hasTable().
    QStringList& names = byTable_[QString::fromLatin1(columns.table)];
    // Skipping empty parts lets doubled spaces pass. A missing space does harm: where a string is
    // continued on the next line, each piece needs a space at the join, or two names merge into
    // one unknown name.
    for (const QString& name :
         QString::fromLatin1(columns.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!names.contains(name))
            names.append(name);
}

// Names are compared exactly, including case, so "Results" is not "results". An unknown table
// answers false and, unlike with the [] operator, is not added by the lookup.
bool WritableColumns::has(const QString& table, const QString& column) const {
    const auto it = byTable_.constFind(table);
    return it != byTable_.cend() && it->contains(column);
}

} // namespace tessaly::db
