/*
 * Supplies the "institution_day" texts in English and Afrikaans from one table. The table is built
 * on the first call and then shared: registration hands the catalog its address, while dayCopy in
 * the header looks up the same rows directly. The key is what joins a text to the code that shows
 * it, so renaming a key means changing its users too.
 */
#include "app/screens/affiliated/institution_dashboard/institution_day_copy.h"

namespace tessaly::institution {

// Returns a reference to one table that lasts until the program ends. registerInstitutionDayCopy
// passes its address on, so a table built anew on each call would leave that pointer dangling.
const std::vector<ui::CopyRow>& institutionDayCopyRows() {
    // A row is key, English, Afrikaans, in that order; swapped texts would still compile.
    // Placeholders must match in both languages, because QString::arg fills the lowest number
    // first: "%1 students sent to %2" with 3 and then "Catch-Up" reads "3 students sent to
    // Catch-Up". Leading and trailing spaces belong to the text, as in "Story: " or " WPM", where
    // a value is joined directly. One and many are separate rows, batchOne and batchMany, so the
    // caller picks by count.
    static const std::vector<ui::CopyRow> rows{
        // Learner tiles.
        {"day.summary.levelNotSet", "Level: Not set", "Vlak: Nie gestel nie"},
        {"day.summary.story", "Story: ", "Storie: "},
        {"day.summary.speed", "Speed: ", "Spoed: "},
        {"day.summary.notSet", "Not set", "Nie gestel nie"},
        {"day.summary.wpm", " WPM", " WPM"},
        {"day.summary.number", "Student #: ", "Leerder #: "},
        {"day.summary.scheduled", "Scheduled ", "Ingedeel "},
        {"day.action.dashboard", "Dashboard", "Paneelbord"},
        {"day.action.evaluate", "Evaluate", "Evalueer"},
        {"day.action.delete", "Delete", "Skrap"},
        {"day.action.play", "Play", "Speel"},
        {"day.evaluate.unavailable", "Evaluations are not available on this computer.",
         "Evaluerings is nie op hierdie rekenaar beskikbaar nie."},
        // Learner actions.
        {"day.students.synced", "Students saved and synced", "Leerders gestoor en gesinkroniseer"},
        {"day.students.notFound", "Student not found in database",
         "Leerder nie in die databasis gevind nie"},
        {"day.students.noSlug", "Student record is missing slug/number",
         "Die leerder se rekord het geen slug/nommer nie"},
        {"day.delete.title", "Confirm Delete", "Bevestig skrapping"},
        {"day.delete.text", "Are you sure you want to delete \"%1\"?",
         "Is jy seker jy wil \"%1\" skrap?"},
        {"day.delete.cancel", "Cancel", "Kanselleer"},
        {"day.delete.confirm", "Delete", "Skrap"},
        // Lessons.
        {"day.lesson.completeFailed",
         "The lesson is done, but its catch-up could not be recorded. It stays open; try again.",
         "Die les is klaar, maar die inhaalles kon nie aangeteken word nie. Dit bly oop; probeer "
         "weer."},
        // Catch-up marks.
        {"day.bin.catchup", "Catch-Up", "Inhaal"},
        {"day.bin.home", "Do At Home", "Doen tuis"},
        {"day.catchup.assigned", "Catch-up (%1) assigned for %2 (%3)",
         "Inhaalles (%1) toegeken aan %2 (%3)"},
        {"day.catchup.sentHome", "Lesson sent to home", "Les huis toe gestuur"},
        {"day.catchup.noGuardian",
         "This student does not have a linked parent/guardian yet. Link the parent to the student "
         "in admin before sending a do-at-home lesson.",
         "Hierdie leerder het nog nie 'n gekoppelde ouer/voog nie. Koppel die ouer in admin aan "
         "die leerder voordat jy 'n tuisles stuur."},
        {"day.catchup.sendFailed", "Failed to send lesson", "Kon nie die les stuur nie"},
        {"day.catchup.denied", "Permission denied (admin key missing)",
         "Toestemming geweier (admin-sleutel ontbreek)"},
        {"day.catchup.savedLocally", "Catch-up saved locally. Sync pending.",
         "Inhaalles op die toestel gestoor. Sinkronisering wag."},
        {"day.catchup.failed", "Failed to assign catch-up: ", "Kon nie die inhaalles toeken nie: "},
        {"day.catchup.batchOne", "%1 student sent to %2", "%1 leerder gestuur na %2"},
        {"day.catchup.batchMany", "%1 students sent to %2", "%1 leerders gestuur na %2"},
        {"day.catchup.removeFailed", "Could not remove this lesson. Connect and try again.",
         "Kon nie hierdie les verwyder nie. Koppel en probeer weer."},
        // Removing and clearing lessons.
        {"day.remove.clearTitle", "Clear completed lessons?", "Maak voltooide lesse skoon?"},
        {"day.remove.clearText",
         "Clear %1 lesson(s) from this list? Student reports and results are kept.",
         "Maak %1 les(se) van hierdie lys skoon? Leerders se verslae en uitslae bly behoue."},
        {"day.remove.clearConfirm", "Clear from list", "Haal van lys af"},
        {"day.remove.removeTitle", "Remove assigned lessons?", "Verwyder toegekende lesse?"},
        {"day.remove.removeText",
         "Remove %1 selected lesson(s)? Other lessons for these students are kept.",
         "Verwyder %1 gekose les(se)? Ander lesse vir hierdie leerders bly behoue."},
        {"day.remove.removeConfirm", "Remove", "Verwyder"},
        {"day.remove.cancel", "Cancel", "Kanselleer"},
    };
    return rows;
}

// Calling this before other code uses dayCopy is not needed for those lookups, since they read the
// rows without going through the catalog.
void registerInstitutionDayCopy(ui::CopyCatalog& catalog) {
    // The first call to institutionDayCopyRows may happen here, which builds the table; later
    // calls return the same address.
    catalog.add({QStringLiteral("institution_day"), &institutionDayCopyRows()});
}

} // namespace tessaly::institution
