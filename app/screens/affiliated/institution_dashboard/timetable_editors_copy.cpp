/*
 * Holds the English and Afrikaans texts of the timetable's editors in one table and hands that
 * same table to the app's copy catalogue. A text is found by its dotted key, whose first part
 * groups the rows by editor, with "field" and "error" for the ones not tied to a single editor.
 * The table is built on first use and stays unchanged afterwards, so the editors' own lookup and
 * the catalogue read the same rows. A key is a contract with the code that asks for it by string:
 * renaming one here means changing its callers too, for example "session.failed" in the editor
 * flows.
 */
#include "app/screens/affiliated/institution_dashboard/timetable_editors_copy.h"

namespace tessaly::institution {

// Returns a reference to the one table rather than a copy. Callers may keep the reference or its
// address while the program runs, and registration below relies on that.
const std::vector<ui::CopyRow>& timetableEditorsCopyRows() {
    // Each row is key, English, Afrikaans. All three are plain strings, so swapping the languages
    // still compiles and simply shows the wrong one. Keep the %1 and %2 marks in both languages:
    // "time.specialRow" turns 10:15 and 15 into "10:15 • 15 mins" or "10:15 • 15 min". The three
    // ".failed" texts end in a colon and a space because the failure's own text is appended
    // directly to them. A long text split over two lines is joined by the compiler with nothing in
    // between, so the first piece must carry the space.
    static const std::vector<ui::CopyRow> rows{
        // Shared by the editors.
        {"field.duration", "Duration (minutes)", "Duur (minute)"},
        {"field.colourHex", "Colour hex", "Kleur-hekskode"},
        {"field.swatches", "Colour swatches", "Kleurmonsters"},
        {"field.edit", "Edit", "Wysig"},
        {"field.delete", "Delete", "Skrap"},
        {"field.close", "Close", "Maak toe"},
        // Class session editor.
        {"session.createTitle", "Create Session", "Skep sessie"},
        {"session.editTitle", "Edit Session", "Wysig sessie"},
        {"session.createLine", "Creates a class session linked to one of your teaching spaces.",
         "Skep 'n klassessie wat aan een van jou onderrigruimtes gekoppel is."},
        {"session.editLine", "Updates this class session and keeps its roster links intact.",
         "Werk hierdie klassessie by en hou sy roosterskakels heel."},
        {"session.name", "Session name", "Sessienaam"},
        {"session.code", "Code", "Kode"},
        {"session.space", "Teaching space", "Onderrigruimte"},
        {"session.language", "Language key", "Taalsleutel"},
        {"session.level", "Level code", "Vlakkode"},
        {"session.createButton", "Create Session", "Skep sessie"},
        {"session.saveButton", "Save Session", "Stoor sessie"},
        {"session.failed", "Failed to save session: ", "Kon nie die sessie stoor nie: "},
        // Teaching space editor.
        {"space.createTitle", "Create Teaching Space", "Skep onderrigruimte"},
        {"space.editTitle", "Edit Teaching Space", "Wysig onderrigruimte"},
        {"space.createLine", "Creates a teaching space in the shared Tessaly roster.",
         "Skep 'n onderrigruimte in die gedeelde Tessaly-rooster."},
        {"space.editLine", "Updates this teaching space for all Centre devices.",
         "Werk hierdie onderrigruimte op alle sentrumtoestelle by."},
        {"space.name", "Teaching space name", "Naam van die onderrigruimte"},
        {"space.capacity", "Capacity", "Kapasiteit"},
        {"space.createButton", "Create Teaching Space", "Skep onderrigruimte"},
        {"space.saveButton", "Save Teaching Space", "Stoor onderrigruimte"},
        {"space.failed",
         "Failed to save teaching space: ", "Kon nie die onderrigruimte stoor nie: "},
        // Roster time sheet.
        {"time.title", "Roster Time", "Roostertyd"},
        {"time.linked", "This timing belongs to %1 and controls that space's roster slots.",
         "Hierdie tydsindeling behoort aan %1 en beheer daardie ruimte se roostergleuwe."},
        {"time.centreWide",
         "This roster timing is centre-wide until you link it to a teaching space.",
         "Hierdie roostertyd geld vir die hele sentrum totdat jy dit aan 'n onderrigruimte "
         "koppel."},
        {"time.start", "Start time", "Begintyd"},
        {"time.preview", "Colour preview", "Kleurvoorskou"},
        {"time.specialsLine",
         "Add special sessions like breaks, preps, teatime and we will add it to your roster.",
         "Voeg spesiale sessies soos pouses, voorbereiding en teetyd by, en ons voeg dit by jou "
         "rooster."},
        {"time.specialRow", "%1 • %2 mins", "%1 • %2 min"},
        {"time.noSpecials", "No special sessions added yet.",
         "Nog geen spesiale sessies bygevoeg nie."},
        {"time.addSpecial", "Add Special Session", "Voeg spesiale sessie by"},
        {"time.save", "Save Roster Time", "Stoor roostertyd"},
        {"time.failed", "Failed to save roster time: ", "Kon nie die roostertyd stoor nie: "},
        {"time.savedOffline", "Timetable saved on this device. Waiting to sync online.",
         "Rooster op hierdie toestel gestoor. Wag om aanlyn te sinkroniseer."},
        // Special session dialog.
        {"special.addTitle", "Add Special Session", "Voeg spesiale sessie by"},
        {"special.editTitle", "Edit Special Session", "Wysig spesiale sessie"},
        {"special.title", "Title", "Titel"},
        {"special.titleHint", "Break / Prep / Teatime", "Pouse / Voorbereiding / Teetyd"},
        {"special.suggested", "Suggested from adjusted roster: %1",
         "Voorgestel uit die aangepaste rooster: %1"},
        {"special.colour", "Colour", "Kleur"},
        {"special.cancel", "Cancel", "Kanselleer"},
        {"special.save", "Save", "Stoor"},
        // Field messages.
        {"error.enterName", "Enter a name", "Voer 'n naam in"},
        {"error.enterCode", "Enter a code", "Voer 'n kode in"},
        {"error.maxCode", "Max 20 characters", "Hoogstens 20 karakters"},
        {"error.validDuration", "Enter a valid duration", "Voer 'n geldige duur in"},
        {"error.hexColour", "Enter a hex colour", "Voer 'n hekskleur in"},
        {"error.chooseSpace", "Choose a teaching space", "Kies 'n onderrigruimte"},
        {"error.validCapacity", "Enter a valid capacity", "Voer 'n geldige kapasiteit in"},
        {"error.useClock", "Use HH:mm", "Gebruik HH:mm"},
        {"error.enterDuration", "Enter a duration", "Voer 'n duur in"},
        {"error.enterTitle", "Enter a title", "Voer 'n titel in"},
    };
    // The rows have static storage, so the reference outlives this call. A plain local vector
    // would be gone by the time the caller read it.
    return rows;
}

// Adds the whole table under one name; rows added to the table later in the source need no change
// here.
void registerTimetableEditorsCopy(ui::CopyCatalog& catalog) {
    // The catalogue receives the table's address, not its rows. That is sound because the function
    // returns a reference to a static object; were it changed to return by value, there would be
    // no lasting object to point to.
    catalog.add({QStringLiteral("timetable_editors"), &timetableEditorsCopyRows()});
}

} // namespace tessaly::institution
