/*
 * Keeps the two-language wording of the centre dashboard in one static table, where a row is a key
 * followed by its English and its Afrikaans text. The table is reached in two ways:
 * dashboardCopy() in the header reads it directly for one language, and the copy catalogue is
 * given the function that returns it. Both lead to the same vector, so a changed row shows in
 * both. Nothing is formatted here: texts with %1, %2 or %3 are templates, and whoever shows them
 * puts the values in.
 */
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_copy.h"

namespace tessaly::institution {

// Returns a reference to one vector that lives until the program ends, so a lookup can work on it
// without a copy. A key must match letter for letter what the screens ask for, and it must stay
// unique. The same English word has its own key in different places, as "Cancel" has in
// pick.cancel, remove.cancel and picker.cancel, so one place can be reworded without touching the
// others.
const std::vector<ui::CopyRow>& institutionDashboardCopyRows() {
    // Built at the first call; the language guarantees that this happens once even if two threads
    // arrive together. Both texts of a row carry the same placeholders, and a new translation must
    // keep them: card.sessionOf filled with 2, 5 and 14:00 reads "Session 2/5 • 14:00" or "Sessie
    // 2/5 • 14:00". Where a count changes the grammar there are two rows, remove.textOne worded
    // for a single learner and remove.textMany for several.
    static const std::vector<ui::CopyRow> rows{
        // Roster tab.
        {"roster.info",
         "Tessaly stores spaces, sessions and student slots in the shared Centre roster. Changes "
         "appear on other devices and in Parent after sync. Offline edits stay queued until "
         "connection returns.",
         "Tessaly stoor ruimtes, sessies en leerderplekke in die gedeelde sentrumrooster. "
         "Veranderinge verskyn ná sinkronisering op ander toestelle en in Ouer. Vanlyn-wysigings "
         "wag in die tou totdat die verbinding terugkeer."},
        {"roster.invalid", "%1 saved bookings have an invalid time. Check the slot times.",
         "%1 gestoorde besprekings het 'n ongeldige tyd. Gaan die tydgleuwe na."},
        {"roster.failed", "Roster failed to build. Check logs.",
         "Die rooster kon nie opgebou word nie. Gaan die logboek na."},
        {"caption.loading", "Loading timetable spaces and sessions...",
         "Rooster se ruimtes en sessies word gelaai..."},
        {"caption.time", "Roster time: %1 • %2 mins", "Roostertyd: %1 • %2 min"},
        {"caption.none", "Roster time controls only the start time and slot duration.",
         "Roostertyd bepaal net die begintyd en die lengte van 'n tydgleuf."},
        // Action chips.
        {"chip.setTime", "Set Time", "Stel tyd"},
        {"chip.spaces", "Spaces", "Ruimtes"},
        {"chip.refresh", "Refresh roster", "Verfris rooster"},
        {"chip.generate", "Generate Week", "Genereer week"},
        {"chip.select", "Select", "Kies"},
        {"chip.done", "Done", "Klaar"},
        {"chip.doneCount", "Done (%1)", "Klaar (%1)"},
        {"chip.clear", "Clear", "Maak skoon"},
        // Pills.
        {"pill.play", "Play", "Speel"},
        {"pill.edit", "Edit", "Wysig"},
        {"pill.student", "Student", "Leerder"},
        // Pill badges: home lessons and the parents' answers.
        {"badge.homeLessons", "CAN RECEIVE HOME LESSONS", "KAN TUISLESSE ONTVANG"},
        {"request.attending", "Parent: Attending", "Ouer: Woon by"},
        {"request.absent", "Parent: Can’t make it", "Ouer: Kan nie kom nie"},
        {"request.home", "Parent: Home requested", "Ouer: Tuis versoek"},
        {"request.homeApproved", "Home requested · Approved", "Tuis versoek · Goedgekeur"},
        {"request.declined", "declined", "afgewys"},
        {"request.rejected", "rejected", "verwerp"},
        {"request.cancelled", "cancelled", "gekanselleer"},
        // Pick list.
        {"pick.title", "Add students • %1", "Voeg leerders by • %1"},
        {"pick.search", "Search by name or number", "Soek op naam of nommer"},
        {"pick.remaining", "Remaining: %1", "Oor: %1"},
        {"pick.already", " ? already scheduled", " ? reeds ingedeel"},
        {"pick.cancel", "Cancel", "Kanselleer"},
        {"pick.add", "Add to Slot", "Voeg by tydgleuf"},
        // The roster card's own words.
        {"card.today", "Today", "Vandag"},
        {"card.previousDay", "Previous day", "Vorige dag"},
        {"card.nextDay", "Next day", "Volgende dag"},
        {"card.space", "Space", "Ruimte"},
        {"card.day", "Day", "Dag"},
        {"card.session", "Session", "Sessie"},
        {"card.sessionOf", "Session %1/%2 • %3", "Sessie %1/%2 • %3"},
        {"card.now", "Now", "Nou"},
        {"card.previousSession", "Previous session", "Vorige sessie"},
        {"card.nextSession", "Next session", "Volgende sessie"},
        {"card.noSession", "No session", "Geen sessie"},
        {"card.binCatchUp", "Catch-Up", "Inhaal"},
        {"card.binHome", "Do-At-Home", "Doen tuis"},
        {"card.binRemove", "Remove", "Verwyder"},
        {"card.useSelected", "Use selected (%1)", "Gebruik gekose (%1)"},
        {"card.noStudents", "No students scheduled", "Geen leerders ingedeel nie"},
        {"card.changeSession", "Change session", "Verander sessie"},
        {"card.addSession", "Add session", "Voeg sessie by"},
        {"card.addStudents", "Add students", "Voeg leerders by"},
        {"card.special", "Special Session", "Spesiale sessie"},
        {"card.noSessionsDay", "No sessions available for this day.",
         "Geen sessies vir hierdie dag beskikbaar nie."},
        {"card.noSessionLinked", "No session linked yet", "Nog geen sessie gekoppel nie"},
        {"card.studentsCount", "%1/%2 students", "%1/%2 leerders"},
        {"card.noStudentsSession", "No students scheduled in this session.",
         "Geen leerders in hierdie sessie ingedeel nie."},
        {"card.more", "+%1 more", "+%1 meer"},
        {"card.full", "This slot is full.", "Hierdie tydgleuf is vol."},
        {"card.monday", "Monday", "Maandag"},
        {"card.tuesday", "Tuesday", "Dinsdag"},
        {"card.wednesday", "Wednesday", "Woensdag"},
        {"card.thursday", "Thursday", "Donderdag"},
        {"card.friday", "Friday", "Vrydag"},
        {"card.saturday", "Saturday", "Saterdag"},
        {"card.sunday", "Sunday", "Sondag"},
        // Removing the selection.
        {"remove.title", "Remove selected students?", "Verwyder gekose leerders?"},
        {"remove.textOne",
         "Remove %1 selected student from this weekday’s roster from the selected date onward?",
         "Verwyder %1 gekose leerder van hierdie weekdag se rooster vanaf die gekose datum?"},
        {"remove.textMany",
         "Remove %1 selected students from this weekday’s roster from the selected date onward?",
         "Verwyder %1 gekose leerders van hierdie weekdag se rooster vanaf die gekose datum?"},
        {"remove.cancel", "Cancel", "Kanselleer"},
        {"remove.confirm", "Remove", "Verwyder"},
        {"removedOne", "%1 student removed from the roster", "%1 leerder van die rooster verwyder"},
        {"removedMany", "%1 students removed from the roster",
         "%1 leerders van die rooster verwyder"},
        // What is still to come.
        {"notBuilt.action", "%1 is not built yet.", "%1 is nog nie gebou nie."},
        {"notBuilt.bins", "The catch-up bins are not built yet.",
         "Die inhaalbakke is nog nie gebou nie."},
        {"notBuilt.space", "Linking a teaching space is not built yet.",
         "Om 'n onderrigruimte te koppel, is nog nie gebou nie."},
        {"notBuilt.session", "Choosing a slot's session is not built yet.",
         "Om 'n tydgleuf se sessie te kies, is nog nie gebou nie."},
        // Days and "Refresh roster".
        {"refresh.loading", "Loading the shared Tessaly roster...",
         "Die gedeelde Tessaly-rooster word gelaai..."},
        {"refresh.done", "Latest available Tessaly roster loaded.",
         "Die nuutste beskikbare Tessaly-rooster is gelaai."},
        {"refresh.failed", "Roster could not refresh. Saved schedules are retained.",
         "Die rooster kon nie verfris nie. Gestoorde skedules word behou."},
        {"picker.title", "Choose a day", "Kies 'n dag"},
        {"picker.cancel", "Cancel", "Kanselleer"},
        {"picker.ok", "OK", "OK"},
        // The centre badge's menu.
        {"badge.signOut", "Sign out", "Meld af"},
        {"badge.signOutFailed", "Could not sign out. Try again.",
         "Kon nie afmeld nie. Probeer weer."},
        // The assistant's help action.
        {"help.rewards.title", "XP, Razur & unlockables", "XP, Razur en ontsluitbares"},
        {"help.rewards.description",
         "Learn how lesson rewards, XP unlocks and Razur purchases work.",
         "Leer hoe lesbelonings, XP-ontsluitings en Razur-aankope werk."},
    };
    // Handed out as const, so callers cannot add rows at run time; growing the vector could move
    // its storage and leave references to earlier rows dangling.
    return rows;
}

// Needed for each catalogue that is to know this table. dashboardCopy() does not depend on it,
// since it takes the rows straight from the function above and works before or without any
// registration.
void registerInstitutionDashboardCopy(ui::CopyCatalog& catalog) {
    // The entry pairs the table's name with the address of the function, not with the rows, so
    // making the entry does not build the table; that waits for the first call of the function.
    // The name is what ties the entry to those who look it up, so it must change on both sides
    // together.
    catalog.add({QStringLiteral("institution_dashboard"), &institutionDashboardCopyRows()});
}

} // namespace tessaly::institution
