/*
 * Keeps the English and Afrikaans texts of the centre dashboard in one table, put together on
 * first use from the rows below and the rows that the action pills bring. The table is lent out by
 * reference: to the catalog, which gets its address under one name, to the lookup built in the
 * header, and through that lookup to widgets that follow the language by the binding at the end.
 * Registering it also registers the timetable editors' table, so a caller needs one call for both.
 */
#include "app/screens/affiliated/institution_dashboard/centre_widgets_copy.h"

#include "app/screens/affiliated/institution_dashboard/timetable_editors_copy.h"
#include "app/ui/language_scope.h"
#include "app/widgets/institution_student_action_pill.h"

namespace tessaly::institution {

namespace {

// Holds the dashboard's own rows; readers go through centreWidgetsCopyRows(), which adds the
// pills' rows. The marks %1 and %2 are filled in by the reader with QString::arg, so both
// languages need the same marks. "%1 of %2" with 3 and 12 becomes "3 of 12", and its Afrikaans
// side "3 van 12".
const std::vector<ui::CopyRow>& ownRows() {
    // The part of a key before the dot groups the rows by place: the catch-up board asks for
    // "board." keys, its cards for "card." and its lesson rows for "row.". Readers pass keys as
    // plain strings, so a key renamed here has to be renamed where it is asked for as well. A text
    // that is the same in both languages, such as "row.xp", still fills both columns.
    static const std::vector<ui::CopyRow> rows{
        // Header and tabs.
        {"header.welcome", "Welcome, %1 Centre", "Welkom, %1-sentrum"},
        {"header.welcomeNamed", "Welcome, %1", "Welkom, %1"},
        {"header.guide", "XP & Razur guide", "XP- en Razur-gids"},
        {"header.leaderboard", "Centre leaderboard", "Sentrum se ranglys"},
        {"tab.roster", "Roster", "Rooster"},
        {"tab.students", "Students", "Leerders"},
        {"tab.catchup", "Catch up", "Inhaal"},
        {"tab.reports", "Report Card", "Rapportkaart"},
        {"tab.stories", "Upload Stories", "Laai stories op"},
        // Learners panel and tile.
        {"panel.note",
         "These students are synced with your Corvanta admin app. To create new students you "
         "must create them in the Corvanta app.",
         "Hierdie leerders word met jou Corvanta-admin-toep gesinkroniseer. Om nuwe leerders te "
         "skep, moet jy hulle in die Corvanta-toep skep."},
        {"panel.search", "Search Student", "Soek leerder"},
        {"panel.refresh", "Refresh from Corvanta", "Verfris vanaf Corvanta"},
        {"panel.admin", "Franchise students (admin view)", "Franchise-leerders (admin-aansig)"},
        {"panel.empty",
         "No linked students found. Please link the parent/guardian to a student in Corvanta "
         "admin.",
         "Geen gekoppelde leerders gevind nie. Koppel asseblief die ouer/voog aan 'n leerder in "
         "Corvanta-admin."},
        {"tile.online", "Online", "Aanlyn"},
        {"ticket.label", "Ticket", "Kaartjie"},
        // Catch-up board.
        {"board.title", "Every lesson, in the right place", "Elke les, op die regte plek"},
        {"board.subtitle",
         "All outstanding lessons, across every date. Home and class progress stay separate.",
         "Alle uitstaande lesse, oor elke datum. Tuis- en klasvordering bly apart."},
        {"board.countHome", "To do at home", "Om tuis te doen"},
        {"board.countClass", "To do in class", "Om in die klas te doen"},
        {"board.countCompleted", "Completed", "Voltooi"},
        {"board.statusSaved",
         "Showing saved lessons. Parent-app completions update when this device reconnects.",
         "Gestoorde lesse word gewys. Voltooiings in die ouer-toep word bygewerk wanneer hierdie "
         "toestel weer koppel."},
        {"board.statusLive",
         "Home lessons move to completed when the parent app submits them. Updates check "
         "automatically.",
         "Tuislesse skuif na voltooi wanneer die ouer-toep hulle indien. Opdaterings word "
         "outomaties nagegaan."},
        {"card.homeTitle", "To do at home", "Om tuis te doen"},
        {"card.homeSubtitle", "Lesson sent home • To be completed in the parent app.",
         "Les huis toe gestuur • Word in die ouer-toep voltooi."},
        {"card.classTitle", "To do in class", "Om in die klas te doen"},
        {"card.classSubtitle", "Catch-up bin • Students returning for a lesson in the centre.",
         "Inhaalbak • Leerders wat vir 'n les na die sentrum terugkom."},
        {"card.doneHomeTitle", "Completed at home", "Tuis voltooi"},
        {"card.doneHomeSubtitle", "Lessons finished and submitted in the parent app.",
         "Lesse wat in die ouer-toep voltooi en ingedien is."},
        {"card.doneClassTitle", "Completed in class", "In die klas voltooi"},
        {"card.doneClassSubtitle", "Catch-up lessons finished in the centre.",
         "Inhaallesse wat in die sentrum voltooi is."},
        {"card.emptyOutstanding", "No lessons waiting here.", "Geen lesse wag hier nie."},
        {"card.emptyCompleted", "Completed lessons will appear here.",
         "Voltooide lesse sal hier verskyn."},
        {"card.removeOutstanding", "Remove selected", "Verwyder gekose"},
        {"card.removeCompleted", "Clear selected", "Haal gekose af"},
        {"card.refresh", "Refresh", "Verfris"},
        {"card.total", "%1 total", "%1 altesaam"},
        {"card.someOf", "%1 of %2", "%1 van %2"},
        {"card.search", "Search students in this section", "Soek leerders in hierdie afdeling"},
        {"card.clearSearch", "Clear search", "Maak soektog skoon"},
        {"card.selectAll", "Select all matches", "Kies alle passings"},
        {"card.clearSelection", "Clear", "Maak skoon"},
        {"card.noMatch", "No students match this search yet.",
         "Geen leerders pas nog by hierdie soektog nie."},
        {"row.homeLesson", "Home lesson", "Tuisles"},
        {"row.classLesson", "Class catch-up lesson", "Inhaalles in die klas"},
        {"row.completedOn", "Completed: %1", "Voltooi: %1"},
        {"row.assignedOn", "Assigned: %1", "Toegeken: %1"},
        {"row.time", "Time: %1", "Tyd: %1"},
        {"row.xp", "+%1 XP", "+%1 XP"},
        {"row.razur", "+%1 Razur", "+%1 Razur"},
        {"row.pending", "More rewards pending confirmation", "Meer belonings wag op bevestiging"},
        {"row.statusCompleted", "Completed", "Voltooi"},
        {"row.statusInProgress", "In progress", "Aan die gang"},
        {"row.statusSentHome", "Lesson sent home", "Les huis toe gestuur"},
        {"row.statusReady", "Ready for class", "Gereed vir die klas"},
        {"row.start", "Start class lesson", "Begin klasles"},
        {"row.results", "View results", "Bekyk uitslae"},
        {"row.report", "View report", "Bekyk verslag"},
        {"row.adjust", "View & adjust", "Bekyk en pas aan"},
        {"row.details", "Student details", "Leerder se besonderhede"},
        {"row.clear", "Clear from list", "Haal van lys af"},
        {"row.remove", "Remove", "Verwyder"},
        // Timetable sheet.
        {"sheet.title", "Teaching Spaces & Sessions", "Onderrigruimtes en sessies"},
        {"sheet.explain",
         "Spaces are large bubbles. Sessions are smaller bubbles underneath the selected space.",
         "Ruimtes is groot borrels. Sessies is kleiner borrels onder die gekose ruimte."},
        {"sheet.close", "Close", "Maak toe"},
        {"sheet.addSpace", "+ Teaching Space", "+ Onderrigruimte"},
        {"sheet.addSession", "+ Session", "+ Sessie"},
        {"sheet.refresh", "Refresh", "Verfris"},
        {"sheet.loading", "Loading timetable spaces and sessions...",
         "Laai tans die rooster se ruimtes en sessies..."},
        {"sheet.spaces", "Teaching spaces", "Onderrigruimtes"},
        {"sheet.noSpaces", "No teaching spaces yet", "Nog geen onderrigruimtes nie"},
        {"sheet.sessions", "Sessions in selected space", "Sessies in die gekose ruimte"},
        {"sheet.noSessions", "No sessions yet", "Nog geen sessies nie"},
        {"sheet.active", "Active", "Aktief"},
        {"sheet.seats", "%1 seats", "%1 sitplekke"},
        {"sheet.edit", "Edit", "Wysig"},
        {"sheet.delete", "Delete", "Skrap"},
        {"sheet.default", "Default", "Verstek"},
        {"sheet.setDefault", "Set Default", "Maak verstek"},
        {"sheet.rosterTime", "Active roster time: %1 • %2 mins", "Aktiewe roostertyd: %1 • %2 min"},
    };
    return rows;
}

} // namespace

// Runs the lambda once, on the first call, and hands out the same vector from then on. References
// to it and the address given to the catalog stay good because nothing changes the vector after
// that.
const std::vector<ui::CopyRow>& centreWidgetsCopyRows() {
    // The shared pills and rows bring their own texts.
    static const std::vector<ui::CopyRow> rows = [] {
        // A copy, since ownRows() gives a const table that cannot be added to.
        std::vector<ui::CopyRow> all = ownRows();
        const auto& pills = actionPillCopyRows();
        // The pills' rows follow the dashboard's own in one flat table, so a key used in both
        // lists would stand in it twice.
        all.insert(all.end(), pills.begin(), pills.end());
        return all;
    }();
    return rows;
}

void registerCentreWidgetsCopy(ui::CopyCatalog& catalog) {
    // The catalog receives a pointer to the static table. Asking for it here also builds the table
    // when no lookup has done so yet.
    catalog.add({QStringLiteral("centre_widgets"), &centreWidgetsCopyRows()});
    // The timetable editors' table rides along with the sheet that opens them.
    registerTimetableEditorsCopy(catalog);
}

// Wraps apply in a language binding of the widget. Each time the binding runs, it takes the
// language from the copy it is given and builds a new lookup over the shared table. That lookup is
// a temporary and ends with the call, so apply may read from it but must not keep its address.
// Whatever apply captures has to be alive as long as the language can still change.
void bindCentreCopy(QWidget* widget, std::function<void(const support::CopyLookup&)> apply) {
    // apply is moved into the closure because the binding goes on after this call has returned.
    ui::bindLanguage(widget, [apply = std::move(apply)](const ui::TessalyCopy& copy) {
        apply(centreCopy(copy.isAfrikaans()));
    });
}

} // namespace tessaly::institution
