/*
 * Holds the bilingual texts of the report review dialog and its reading editor in one table and
 * hands them out in two ways. registerReportReviewCopy() puts the table in the app's catalog under
 * a group name, while reportReviewCopy() wraps the same table in a lookup for one language. The
 * dialog asks for its texts by key whenever it redraws, so a change of language shows at the next
 * refresh. Both ways read the single static table, so an edited row takes effect in both.
 */
#include "app/screens/report_cards/report_review_copy.h"

namespace tessaly::report_cards {

// A row is a key, the English text and the Afrikaans text, in that order. Code finds rows by the
// key string, so the compiler does not notice a key that is renamed here but not at its callers.
// Some texts are pieces to be joined and their outer spaces count: "dialog.title" ends in a space
// so that the heading reads "View & Edit · Reading Report", "dialog.sourcesFailed" ends in one
// because the error message follows it, and the "editor.suffix" rows begin with one.
const std::vector<ui::CopyRow>& reportReviewCopyRows() {
    // Built on the first call and kept until the program ends, so the returned reference and
    // pointers to the table stay valid. As a local static it is also ready for start-up code that
    // asks early, whatever order the source files are initialised in. A plain local vector would
    // leave callers with a dangling reference.
    static const std::vector<ui::CopyRow> rows{
        // The reading report editor.
        {"editor.title", "Reading Report", "Leesverslag"},
        {"editor.intro", "Current comes from recorded lesson results. Edit only when needed.",
         "Huidig kom uit aangetekende lesuitslae. Wysig slegs wanneer nodig."},
        {"editor.refreshing", "Refreshing lesson results\u2026", "Lesuitslae word verfris\u2026"},
        {"editor.unavailable",
         "Latest results could not be refreshed. Saved results remain available.",
         "Die nuutste uitslae kon nie verfris word nie. Gestoorde uitslae bly beskikbaar."},
        {"editor.use", "Use latest lesson results", "Gebruik nuutste lesuitslae"},
        {"editor.basic", "Basic Reading Skills", "Basiese leesvaardighede"},
        {"editor.tested", "Tested", "Getoets"},
        {"editor.current", "Current", "Huidig"},
        {"editor.progress", "Progress", "Vordering"},
        {"editor.aim", "Aim", "Doel"},
        {"editor.speed", "Reading Speed", "Leesspoed"},
        {"editor.comprehension", "Comprehension", "Begrip"},
        {"editor.level", "Level", "Vlak"},
        {"editor.suffix.wpm", " WPM", " WPM"},
        {"editor.suffix.pp", " pp", " pp"},
        {"editor.suffix.level", " level", " vlak"},
        {"editor.suffix.levels", " levels", " vlakke"},
        {"editor.note",
         "Progress = Current \u2212 Tested. Comprehension change is in percentage "
         "points (pp).",
         "Vordering = Huidig \u2212 Getoets. Die verandering in begrip is in persentasiepunte "
         "(pp)."},
        {"editor.terms", "Test / Term progress", "Toets- / kwartaalvordering"},
        {"editor.term1", "Term 1", "Kwartaal 1"},
        {"editor.term2", "Term 2", "Kwartaal 2"},
        {"editor.term3", "Term 3", "Kwartaal 3"},
        {"editor.term4", "Term 4", "Kwartaal 4"},
        {"editor.position", "Position in Space", "Posisie in die ruimte"},
        {"editor.perception", "Form Perception", "Vormwaarneming"},
        {"editor.sequence", "Sequence", "Volgorde"},
        {"editor.auditory", "Auditory", "Ouditief"},
        {"editor.testedLine", " \u00b7 Tested: ", " \u00b7 Getoets: "},
        {"editor.classes", "Number of Classes Attended", "Aantal klasse bygewoon"},
        {"editor.classesLabel", "Classes completed", "Klasse voltooi"},
        {"editor.feedback", "Therapist feedback", "Terapeut se terugvoer"},
        {"editor.feedbackHint", "Your feedback for the parent", "Jou terugvoer vir die ouer"},
        {"editor.edited", "Edited for this report", "Vir hierdie verslag gewysig"},
        {"editor.lesson", "Latest lesson result", "Nuutste lesuitslag"},
        {"editor.saved", "Saved report value", "Gestoorde verslagwaarde"},
        {"editor.none", "No recorded lesson result", "Geen aangetekende lesuitslag nie"},
        {"editor.percent", "Enter 0\u2013100", "Voer 0\u2013100 in"},
        {"editor.zeroOrMore", "Enter zero or more", "Voer nul of meer in"},
        // The review dialog.
        {"dialog.title", "View & Edit \u00b7 ", "Bekyk en wysig \u00b7 "},
        {"type.evaluation", "Evaluation Report", "Evalueringsverslag"},
        {"type.reading", "Reading Report", "Leesverslag"},
        {"type.skills", "Reading Skills Test", "Leesvaardigheidstoets"},
        {"dialog.close", "Close report", "Sluit verslag"},
        {"dialog.introEvaluation",
         "Choose the synced Corvanta evaluation. Submit marks Evaluation Ready and selects it for "
         "both Reading Report and Reading Skills Test. Print or Share generates the Evaluation "
         "Report when needed.",
         "Kies die gesinkroniseerde Corvanta-evaluering. Indien merk die evaluering Gereed en kies "
         "dit vir die Leesverslag sowel as die Leesvaardigheidstoets. Druk of Deel genereer die "
         "Evalueringsverslag wanneer nodig."},
        {"dialog.intro", "Check the details. Submit marks Ready; Share sends to the Parent app.",
         "Gaan die besonderhede na. Indien merk Gereed; Deel stuur na die Ouer-toep."},
        {"dialog.source", "Evaluation data", "Evalueringsdata"},
        {"dialog.sourceCorvanta", "Corvanta", "Corvanta"},
        {"dialog.sourceTessaly", "Tessaly", "Tessaly"},
        {"dialog.noSources",
         "No evaluations available. Create or sync an evaluation in the existing Evaluations area "
         "first.",
         "Geen evaluerings beskikbaar nie. Skep of sinkroniseer eers 'n evaluering in die "
         "bestaande Evaluerings-afdeling."},
        {"dialog.sourceLine", "Source: Corvanta", "Bron: Corvanta"},
        {"dialog.editCorvanta", "Edit evaluation in Corvanta", "Wysig evaluering in Corvanta"},
        {"dialog.scores", "Evaluation scores (read only)", "Evalueringspunte (slegs lees)"},
        {"dialog.reportTitle", "Report title", "Verslagtitel"},
        {"dialog.term", "Term", "Kwartaal"},
        {"dialog.year", "Year", "Jaar"},
        {"dialog.enterTitle", "Enter a title", "Voer 'n titel in"},
        {"dialog.enterYear", "Enter a valid year", "Voer 'n geldige jaar in"},
        {"dialog.unsaved", "Your changes will be saved when you submit.",
         "Jou veranderinge sal gestoor word wanneer jy indien."},
        {"dialog.submit", "Submit \u00b7 mark Ready", "Dien in \u00b7 merk Gereed"},
        {"dialog.share", "Generate & Share", "Genereer en deel"},
        {"dialog.print", "Generate & Print", "Genereer en druk"},
        {"dialog.sourcesFailed", "Corvanta evaluations could not be refreshed. ",
         "Corvanta-evaluerings kon nie verfris word nie. "},
        {"dialog.localFailed", "Some evaluation sources could not be loaded. Retry when connected.",
         "Sommige evalueringsbronne kon nie gelaai word nie. Probeer weer wanneer jy gekoppel "
         "is."},
        {"dialog.unconfirmed",
         "Saved reports could not be confirmed. Close and retry before submitting.",
         "Gestoorde verslae kon nie bevestig word nie. Sluit en probeer weer voordat jy indien."},
        {"dialog.unavailable",
         "The selected evaluation is unavailable. Choose a synced evaluation; another was not "
         "selected automatically.",
         "Die gekose evaluering is nie beskikbaar nie. Kies 'n gesinkroniseerde evaluering; 'n "
         "ander een is nie outomaties gekies nie."},
        {"dialog.previewFailed", "The saved PDF could not be opened. Retry when connected.",
         "Die gestoorde PDF kon nie oopgemaak word nie. Probeer weer wanneer jy gekoppel is."},
        {"dialog.needsGrade",
         "The student\u2019s recorded grade is needed to edit this evaluation.",
         "Die leerder se aangetekende graad is nodig om hierdie evaluering te wysig."},
        {"dialog.accountChanged", "The active account changed. Close this report.",
         "Die aktiewe rekening het verander. Sluit hierdie verslag."},
        {"dialog.printCancelled", "Ready \u00b7 Printing was cancelled.",
         "Gereed \u00b7 Drukwerk is gekanselleer."},
        {"dialog.printFailed", "The report could not be printed.",
         "Die verslag kon nie gedruk word nie."},
    };
    return rows;
}

void registerReportReviewCopy(ui::CopyCatalog& catalog) {
    // The entry carries the address of the static table, not a copy made here, so the table has to
    // keep its static lifetime for as long as the catalog is read. Rows are found under the group
    // name "report_review", which is separate from the key prefixes inside the table.
    catalog.add({QStringLiteral("report_review"), &reportReviewCopyRows()});
}

// Makes a new lookup over the shared table on each call, with true for Afrikaans and false for
// English. The language is chosen at that moment, so a caller that must follow a language change
// asks again instead of keeping the lookup, as ReportReviewDialog::text() does with its afrikaans_
// flag.
support::CopyLookup reportReviewCopy(bool afrikaans) {
    return support::CopyLookup(reportReviewCopyRows(), afrikaans);
}

} // namespace tessaly::report_cards
