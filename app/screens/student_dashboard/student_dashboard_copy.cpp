/*
 * Supplies the dashboard's texts as a fixed table, each row holding a key, the English wording and
 * the Afrikaans wording in that order. The table is built on the first request and shared from
 * then on: the header's inline lookup reads it for one language, and the registration function
 * hands its address to the copy catalog. Code finds a text by its key, so a key can only be
 * renamed together with the places that ask for it.
 */
#include "app/screens/student_dashboard/student_dashboard_copy.h"

namespace tessaly::screens {

// Some rows are pieces of one line. "availability.device" ends in a space and
// "availability.online" starts with two spaces and a bullet, so joining them with the state words
// gives "This device: ready  •  Online backup: not available yet". Trimming those spaces would run
// the words together.
const std::vector<ui::CopyRow>& studentDashboardCopyRows() {
    // A function-local static is initialised once, on first use, even when threads race for it.
    // Neighbouring literals without a comma form one string, so a comma lost between the two
    // languages would merge them into one column.
    static const std::vector<ui::CopyRow> rows{
        {"exit.title", "Save settings before leaving?", "Stoor instellings voor jy vertrek?"},
        {"exit.body",
         "Save the selected activities and lesson settings for this learner\u2019s next Play "
         "Journey.",
         "Stoor die gekose aktiwiteite en lesinstellings vir hierdie leerder se volgende "
         "Speelreis."},
        {"exit.keep", "Keep editing", "Hou aan redigeer"},
        {"exit.discard", "Leave without saving", "Vertrek sonder om te stoor"},
        {"exit.save", "Save settings & exit", "Stoor instellings & gaan uit"},
        {"exit.tooltip", "Exit dashboard", "Verlaat paneelbord"},
        {"saving", "Saving settings\u2026", "Stoor tans instellings\u2026"},
        {"save.failed", "Failed to save settings", "Kon nie instellings stoor nie"},
        {"save.error", "Could not save settings. Please try again.",
         "Kon nie instellings stoor nie. Probeer asseblief weer."},
        {"refresh.failed", "Could not refresh the dashboard. Please retry.",
         "Kon nie die paneelbord verfris nie. Probeer asseblief weer."},
        {"refresh.busy", "Refreshing dashboard", "Verfris tans paneelbord"},
        {"refresh.done", "Dashboard refreshed \u00b7 Refresh and Sync",
         "Paneelbord verfris \u00b7 Verfris en sinkroniseer"},
        {"refresh.idle", "Refresh and Sync", "Verfris en sinkroniseer"},
        {"source.online", "Saved Online", "Aanlyn gestoor"},
        {"source.device", "This Device", "Hierdie toestel"},
        {"source.none", "Not Ready", "Nie gereed nie"},
        {"summary.online",
         "The latest saved settings were found online and loaded onto this device.",
         "Die jongste gestoorde instellings is aanlyn gevind en op hierdie toestel gelaai."},
        {"summary.shared",
         "This device is using the latest saved settings and they are also available online.",
         "Hierdie toestel gebruik die jongste gestoorde instellings en hulle is ook aanlyn "
         "beskikbaar."},
        {"summary.local",
         "The settings are saved on this device. They will appear online when sync is available.",
         "Die instellings is op hierdie toestel gestoor. Hulle sal aanlyn verskyn wanneer "
         "sinkronisering beskikbaar is."},
        {"summary.none", "No saved lesson settings were found yet for this student.",
         "Geen gestoorde lesinstellings is nog vir hierdie leerder gevind nie."},
        {"availability.device", "This device: ", "Hierdie toestel: "},
        {"availability.online", "  \u2022  Online backup: ", "  \u2022  Aanlyn rugsteun: "},
        {"availability.ready", "ready", "gereed"},
        {"availability.deviceNotReady", "not ready yet", "nog nie gereed nie"},
        {"availability.onlineMissing", "not available yet", "nog nie beskikbaar nie"},
        {"sync.status", "Sync status: ", "Sinkroniseringstatus: "},
        {"tip.title", "Saved Settings", "Gestoorde instellings"},
        {"tip.body",
         "This area shows where the latest lesson settings came from. If another device saved "
         "newer settings, this dashboard will pull them in automatically when it opens or when "
         "you press Refresh Now.",
         "Hierdie area wys waar die jongste lesinstellings vandaan kom. As 'n ander toestel "
         "nuwer instellings gestoor het, sal hierdie paneelbord dit outomaties inhaal wanneer "
         "dit oopmaak of wanneer jy Verfris Nou druk."},
        {"tip.close", "Close", "Maak toe"},
    };
    // The reference stays valid until the program ends, which callers that keep it or its address
    // rely on.
    return rows;
}

// The catalog entry gets a pointer to the rows, so they need static storage; a temporary copy of
// the table would leave that pointer dangling.
void registerStudentDashboardCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("student_dashboard"), &studentDashboardCopyRows()});
}

} // namespace tessaly::screens
