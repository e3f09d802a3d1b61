/*
 * Keeps the report workspace's wording in one table of keys with English and Afrikaans texts, and
 * hands it out in two ways. registerReportWorkspaceCopy gives a catalogue the address of the table
 * under the name "report_workspace", while reportWorkspaceText searches the table itself for a
 * single key. Both go through reportWorkspaceCopyRows, so they read the same strings, and
 * whichever call comes first builds the table. Registering and looking up need no order between
 * them.
 */
#include "app/features/report_cards/report_workspace_copy.h"

#include <cstring>

namespace tessaly::report_cards {

// Hands out a reference to the one shared table, not a copy. Row order matters to
// reportWorkspaceText, which stops at the first matching key, so a second row with the same key
// would never be reached there.
const std::vector<ui::CopyRow>& reportWorkspaceCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"title", "Report Cards & Assessments", "Verslagkaarte en assesserings"},
        {"intro",
         "Choose one synced evaluation per student. Reading Report and Reading Skills Test use "
         "that evaluation. Submit reviewed reports to print or share.",
         "Kies een gesinkroniseerde evaluering per leerder. Die leesverslag en die "
         "leesvaardigheidstoets gebruik daardie evaluering. Dien hersiene verslae in om te druk "
         "of te deel."},
        {"page.title", "Student reports & assessments", "Leerderverslae en assesserings"},
        {"back", "Back", "Terug"},
        {"type", "Report type", "Verslagsoort"},
        {"type.evaluation", "Evaluation Report", "Evalueringsverslag"},
        {"type.reading", "Reading Report", "Leesverslag"},
        {"type.skills", "Reading Skills Test", "Leesvaardigheidstoets"},
        {"term", "Term", "Kwartaal"},
        {"term.hint", "All terms", "Alle kwartale"},
        {"year", "Year", "Jaar"},
        {"year.hint", "All years", "Alle jare"},
        {"find", "Find student", "Soek leerder"},
        {"refresh", "Refresh report statuses", "Verfris verslagstatusse"},
        {"noAccess", "Centre staff access is required. No report changes are enabled.",
         "Sentrumpersoneel-toegang is nodig. Geen verslagveranderinge is moontlik nie."},
        {"takeMeThere", "Take me there", "Neem my soontoe"},
        {"stop", "Stop generating", "Stop genereer"},
        {"stopping", "Stopping\u2026", "Besig om te stop\u2026"},
        {"selectAll", "Select All", "Kies almal"},
        {"selectReady", "Select Ready", "Kies gereed"},
        {"selected", " selected", " gekies"},
        {"viewEdit", "View & Edit", "Bekyk en wysig"},
        {"generate", "Generate", "Genereer"},
        {"print", "Print", "Druk"},
        {"share", "Share to Parents", "Deel met ouers"},
        {"clear", "Clear", "Maak skoon"},
        {"note",
         "Generate saves the selected evaluation\u2019s PDFs by year and term on this computer. "
         "Share sends reviewed PDFs to linked parents in Tessaly.",
         "Genereer stoor die gekose evaluering se PDF\u2019s volgens jaar en kwartaal op hierdie "
         "rekenaar. Deel stuur hersiene PDF\u2019s aan gekoppelde ouers in Tessaly."},
        {"noMatch", "No students match this search.", "Geen leerders pas by hierdie soektog nie."},
        {"evaluation.choose", "Choose a synced evaluation first",
         "Kies eers \u2019n gesinkroniseerde evaluering"},
        {"evaluation.ready", "Evaluation Ready", "Evaluering gereed"},
        {"evaluation.refresh", "Evaluation needs refresh", "Evaluering moet verfris word"},
        {"evaluation.selected", "Selected Corvanta evaluation", "Gekose Corvanta-evaluering"},
        {"assessments", "Assessments", "Assesserings"},
        {"school", "School reports", "Skoolrapporte"},
        {"previous", "Previous", "Vorige"},
        {"next", "Next", "Volgende"},
        {"pageOf", "Page %1 of %2", "Bladsy %1 van %2"},
        {"library", "Saved report library & uploaded PDFs",
         "Gestoorde verslagbiblioteek en opgelaaide PDF\u2019s"},
        {"history", "Saved assessment history", "Gestoorde assesseringsgeskiedenis"},
        {"msg.loadFailed", "Reports could not be refreshed. Retry when connected.",
         "Verslae kon nie verfris word nie. Probeer weer wanneer jy gekoppel is."},
        {"msg.checking", "Checking synced Corvanta evaluations\u2026",
         "Gesinkroniseerde Corvanta-evaluerings word nagegaan\u2026"},
        {"msg.checksFailed", " Corvanta checks failed; those reports were not selected.",
         " Corvanta-kontroles het misluk; daardie verslae is nie gekies nie."},
        {"msg.accountChanged",
         "The active account changed. Reopen reports from the current Centre.",
         "Die aktiewe rekening het verander. Maak verslae weer oop vanuit die huidige sentrum."},
        {"msg.folderFailed",
         "The saved folder could not be opened. Your PDFs remain in Tessaly Reports in the "
         "app\u2019s Documents folder.",
         "Die gestoorde vouer kon nie oopgemaak word nie. Jou PDF\u2019s bly in Tessaly Reports "
         "in die toep se Documents-vouer."},
        {"msg.termYear",
         "Choose Term 1\u20134 and a year above before generating reports on this computer.",
         "Kies kwartaal 1\u20134 en \u2019n jaar hierbo voordat jy verslae op hierdie rekenaar "
         "genereer."},
        {"msg.preparing", "Preparing %1 for %2 students\u2026",
         "%1 word voorberei vir %2 leerders\u2026"},
        {"msg.stopping", "Stopping after the current report. Saved reports are kept.",
         "Stop na die huidige verslag. Gestoorde verslae word behou."},
        {"msg.stopped", "Stopped", "Gestop"},
        {"msg.submitPreparing", "preparing\u2026", "word voorberei\u2026"},
        {"check.account", "The active account changed. Reopen reports.",
         "Die aktiewe rekening het verander. Maak verslae weer oop."},
    };
    return rows;
}

void registerReportWorkspaceCopy(ui::CopyCatalog& catalog) {
    // The catalogue gets a pointer, which stays good because the table is a function static that
    // is not changed or moved once built.
    catalog.add({QStringLiteral("report_workspace"), &reportWorkspaceCopyRows()});
}

// Picks the column by the flag: "back" gives "Terug" with afrikaans true and "Back" with false.
// key must not be null, as strcmp reads it straight away.
QString reportWorkspaceText(const char* key, bool afrikaans) {
    // A plain scan from the top with an exact, case-sensitive compare: "selectall" does not find
    // "selectAll".
    for (const ui::CopyRow& row : reportWorkspaceCopyRows())
        if (std::strcmp(row.key, key) == 0)
            return QString::fromUtf8(afrikaans ? row.afrikaans : row.english);
    // A mistyped key therefore shows up as itself on screen, not as a blank.
    return QString::fromUtf8(key);
}

} // namespace tessaly::report_cards
