/*
 * Supplies the English and Afrikaans wording for the dashboard's actions and hands it to a copy
 * catalog. One function owns the table of key, English and Afrikaans text; the other passes the
 * catalog the table's address under a group name, so both routes reach the same rows.
 */
#include "app/screens/student_dashboard/student_dashboard_actions_copy.h"

namespace tessaly::screens {

// Returns a reference to the one shared table, which is built on the first call and not changed
// afterwards.
const std::vector<ui::CopyRow>& studentDashboardActionsCopyRows() {
    // Static storage keeps the address given to the catalog valid after this function returns.
    // Leading and trailing spaces belong to the text: " available to spend" and "Failed to update
    // avatar: " leave room for a value beside them. A %1 has to stay in both languages, since each
    // needs its own slot for the inserted name.
    static const std::vector<ui::CopyRow> rows{
        {"student", "Student", "Leerder"},
        {"razur.caption", "RAZUR EARNED", "RAZUR VERDIEN"},
        {"razur.unavailable", "Razur unavailable", "Razur nie beskikbaar nie"},
        {"razur.connect", "Connect to refresh your new rewards account",
         "Koppel om jou nuwe beloningsrekening te verfris"},
        {"razur.preview", " balance \u00b7 Store preview", " saldo \u00b7 Winkelvoorskou"},
        {"razur.spend", " available to spend", " beskikbaar om te spandeer"},
        {"avatar.noSlug", "No student ID found", "Geen leerder-ID gevind nie"},
        {"avatar.updated", "Avatar updated", "Avatar opgedateer"},
        {"avatar.failed", "Failed to update avatar: ", "Kon nie avatar opdateer nie: "},
        {"avatar.edit", "Edit avatar", "Wysig avatar"},
        {"journey.include", "Include %1 in Play Journey", "Sluit %1 in die Speelreis in"},
        {"journey.keepOne", "Keep at least one activity in the Play Journey.",
         "Hou ten minste een aktiwiteit in die Speelreis."},
        {"evaluate.noSlug", "Missing student slug", "Leerder-slug ontbreek"},
        {"home.missing", "Missing student or franchise id", "Leerder- of sentrum-ID ontbreek"},
        {"home.failed", "Failed to send lesson", "Kon nie les stuur nie"},
        {"home.sent", "Lesson sent to home", "Les huis toe gestuur"},
        {"home.error", "Failed to mark online: ", "Kon nie aanlyn merk nie: "},
        {"arcade.unsaved", "Save this student before opening Arcade.",
         "Stoor hierdie leerder voordat jy Arcade oopmaak."},
        {"reports.title", "Student reports & assessments", "Leerderverslae & -assesserings"},
        {"run.play_reading", "Run reading", "Begin lees"},
        {"run.play_spelling", "Run spelling", "Begin spel"},
        {"run.play_percept_reading", "Run perceptual reading", "Begin perseptuele lees"},
        {"run.play_percept_spelling", "Run perceptual spelling", "Begin perseptuele spel"},
        {"run.play_percept_spelling_advanced", "Run advanced perceptual spelling",
         "Begin gevorderde perseptuele spel"},
        {"run.play_percept_spelling_advanced_section", "Run sight words", "Begin sigwoorde"},
        {"run.play_hangman", "Run hangman", "Begin galgie"},
        {"run.play_ticket_mode", "Run ticket", "Begin kaartjie"},
    };
    return rows;
}

void registerStudentDashboardActionsCopy(ui::CopyCatalog& catalog) {
    // The & takes the address of the static vector itself, so no rows are copied here.
    catalog.add({QStringLiteral("student_dashboard_actions"), &studentDashboardActionsCopyRows()});
}

} // namespace tessaly::screens
