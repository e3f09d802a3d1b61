#include "app/db_helper/schema_columns.h"

#include <QHash>

namespace tessaly::db {

namespace {
const QHash<QString, QStringList>& columnsByTable() {
    static const QHash<QString, QStringList> table = [] {
        auto split = [](const char* names) {
            return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        QHash<QString, QStringList> t;
        t.insert(
            QStringLiteral("students"),
            split(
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
                "narration_language preferred_wpm avatar unenrolled_at guardian_slug parent_slug"));
        t.insert(
            QStringLiteral("results"),
            split(
                "id student_slug story total_questions correct_answers score date_taken session_id "
                "reading_wpm wpm lpm type level lesson_context lesson_completed_at lesson_status "
                "lesson_sections_json xp_awarded"));
        t.insert(
            QStringLiteral("franchises"),
            split("id franchise_id slug name area_id area_management head_office deleted_at "
                  "created_at "
                  "updated_at accounting_integration tax_integration_id street_address city "
                  "province code "
                  "contact_number vat_number banking_details latitude longitude old_id avatar"));
        t.insert(QStringLiteral("selected_files"),
                 split("id student_slug feature file_name speed_ms language updated_at"));
        t.insert(QStringLiteral("parents"),
                 split("id name email phone is_lead franchise_id created_at updated_at"));
        t.insert(QStringLiteral("schedule"), split("id franchise_id day week_day slot student_slug "
                                                   "teaching_space_slug class_session_slug "
                                                   "corvanta_booking"));
        t.insert(QStringLiteral("schedule_weekly_days"),
                 split("franchise_id day teaching_space_slug authored"));
        t.insert(QStringLiteral("catchup_requests"),
                 split("id franchise_id day slot student_slug target created_at status updated_at "
                       "is_do_at_home "
                       "assigned_to_parent assigned_at completed_at remote_assignment_id"));
        t.insert(QStringLiteral("student_progress"),
                 split("student_slug xp_total xp_today rank streak_days last_completed_date "
                       "unlocked_level "
                       "unlocked_story_index last_story_slug xp_lesson_total xp_game_total"));
        t.insert(QStringLiteral("student_achievements"), split("id student_slug code unlocked_at"));
        t.insert(QStringLiteral("student_daily_quests"),
                 split("id student_slug quest_date code target progress completed"));
        t.insert(QStringLiteral("student_section_progress"),
                 split("student_slug section current_file current_speed tier_index best_score "
                       "last_score attempts "
                       "unlocked_json updated_at"));
        t.insert(QStringLiteral("student_story_completions"),
                 split("student_slug language level story_slug session_id completed_at"));
        t.insert(QStringLiteral("evaluation_requests"),
                 split("id parent_id franchise_id preferred_datetime status notes created_at"));
        t.insert(QStringLiteral("student_settings"), split("student_slug json updated_at"));
        t.insert(QStringLiteral("identity_auth_state"),
                 split("persona user_id roles_json franchise_slug guardian_slug student_slugs_json "
                       "cloud_connected updated_at"));
        t.insert(QStringLiteral("arcade_players"),
                 split("id parent_id screen_name avatar language is_arcade_only created_at "
                       "updated_at cloud_id "
                       "cloud_owner_uid school_grade"));
        t.insert(QStringLiteral("arcade_stats"),
                 split("id arcade_player_id student_slug games_played words_completed best_score "
                       "streak xp "
                       "updated_at"));
        t.insert(QStringLiteral("arcade_game_progress"), split("student_slug game_id data_json"));
        t.insert(QStringLiteral("student_game_awards"),
                 split("id student_slug game_id xp_awarded awarded_at metrics_json"));
        t.insert(QStringLiteral("sync_queue"),
                 split("id entity_type entity_id op payload_json status created_at updated_at "
                       "attempts last_error"));
        t.insert(QStringLiteral("rewards_account_cache"),
                 split("scope_key tenant_id student_slug payload"));
        t.insert(QStringLiteral("rewards_legacy_outbox"),
                 split("owner_key student_slug operation_id payload"));
        t.insert(QStringLiteral("arcade_cloud_bindings"),
                 split("student_slug owner_key remote_id remote_revision"));
        t.insert(QStringLiteral("arcade_cloud_outbox"),
                 split("sequence id student_slug owner_key remote_id payload"));
        return t;
    }();
    return table;
}
} // namespace

bool isKnownTable(const QString& table) {
    return columnsByTable().contains(table);
}

bool isKnownColumn(const QString& table, const QString& column) {
    const auto it = columnsByTable().constFind(table);
    return it != columnsByTable().cend() && it->contains(column);
}

QStringList knownColumns(const QString& table) {
    return columnsByTable().value(table);
}

} // namespace tessaly::db
