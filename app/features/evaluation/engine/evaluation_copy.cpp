/*
 * Keeps the evaluation's wording in one table of rows, each a key with its English and Afrikaans
 * text, and looks a text up by key. evaluationCopyRows() owns the table and evaluationCopy() scans
 * it, so both read the same rows and adding a text means adding a row. The action.*, storage.*,
 * grade.* and domain.* keys are the string literals that evaluation_texts.cpp passes in. Nothing
 * ties the two together at compile time: a key renamed on one side only shows up as an exception
 * when that message is asked for.
 */
#include "app/features/evaluation/engine/evaluation_copy.h"

#include <cstring>
#include <stdexcept>

namespace tessaly::evaluation {

// The table is a local static, built on the first call and kept until the program ends, so the
// reference stays valid for callers that hold it. The rows hold plain pointers to string literals
// and own no memory; a row built from a temporary string would dangle. Both languages of a row
// need the same %1 to %4 markers, because the caller fills them by number without knowing which
// language it got. The numbers may stand in a different order in each sentence.
const std::vector<EvaluationCopyRow>& evaluationCopyRows() {
    static const std::vector<EvaluationCopyRow> rows{
        // A failed action against the gateway.
        {"action.signIn", "Sign in again, then reopen this evaluation to continue.",
         "Meld weer aan en maak hierdie evaluasie weer oop om voort te gaan."},
        {"action.forbidden",
         "This account cannot change this student’s evaluation. Open the correct centre or ask "
         "your centre administrator for access.",
         "Hierdie rekening kan nie die student se evaluasie verander nie. Maak die regte sentrum "
         "oop of vra jou sentrumadministrateur vir toegang."},
        {"action.notFound",
         "We could not find this student or evaluation in Corvanta. Return to the student’s "
         "evaluation list and refresh before continuing.",
         "Ons kon nie hierdie student of evaluasie in Corvanta vind nie. Keer terug na die "
         "student se evaluasielys en verfris voordat jy voortgaan."},
        {"action.historyRetained",
         "These results are already linked to a different Corvanta evaluation. Open that linked "
         "report to edit it.",
         "Hierdie resultate is reeds aan ’n ander Corvanta-evaluasie gekoppel. Maak die "
         "gekoppelde verslag oop om dit te wysig."},
        {"action.stale",
         "The report changed while you were reviewing it. Open the latest preview and check the "
         "results before confirming again.",
         "Die verslag het verander terwyl jy dit nagegaan het. Maak die jongste voorskou oop en "
         "gaan die resultate na voordat jy weer bevestig."},
        {"action.busy",
         "This evaluation is already being sent. Wait a moment, then reopen it to check its "
         "status.",
         "Hierdie evaluasie word reeds gestuur. Wag ’n oomblik en maak dit weer oop om die status "
         "na te gaan."},
        {"action.unconfirmed",
         "Corvanta has not confirmed this save. Check the student’s Corvanta evaluations before "
         "sending again. To use these results in an existing report, choose that report and "
         "review the update. Do not create another copy to retry.",
         "Corvanta het nie hierdie stoor bevestig nie. Gaan die student se Corvanta-evaluasies na "
         "voordat jy weer stuur. Kies ’n bestaande verslag en gaan die bywerking na om hierdie "
         "resultate daarin te gebruik. Moenie nog ’n kopie skep om weer te probeer nie."},
        {"action.fields",
         "Some details need attention. Check the required scores and the highlighted fields, "
         "then try again.",
         "Sommige besonderhede moet nagegaan word. Gaan die vereiste tellings en gemerkte velde "
         "na en probeer weer."},
        {"action.connection",
         "We could not finish this step. Check your internet connection. Keep this screen open "
         "if you have unsaved changes, then try again.",
         "Ons kon nie hierdie stap voltooi nie. Gaan jou internetverbinding na. Hou hierdie "
         "skerm oop as jy ongestoorde veranderinge het en probeer weer."},
        {"action.unavailable",
         "Corvanta is unavailable at the moment. Keep any unsaved entries open. When it is "
         "available, check the current report before making more changes.",
         "Corvanta is tans nie beskikbaar nie. Hou enige ongestoorde inskrywings oop. Wanneer "
         "dit beskikbaar is, gaan die huidige verslag na voordat jy nog veranderinge maak."},

        // Where a session's results are kept.
        {"storage.synced", "Saved in Corvanta", "In Corvanta gestoor"},
        {"storage.syncing", "Sending to Corvanta", "Word na Corvanta gestuur"},
        {"storage.failed", "Saved here · check Corvanta", "Hier gestoor · gaan Corvanta na"},
        {"storage.device", "Saved on this device", "Op hierdie toestel gestoor"},

        // The check of the domain totals against the server's grade.
        {"grade.unconfirmed",
         "The student’s school grade could not be confirmed for Corvanta. Check the school grade "
         "on the student profile and refresh the Corvanta check. Your assessment stays saved.",
         "Die student se skoolgraad kon nie vir Corvanta bevestig word nie. Gaan die skoolgraad "
         "op die studentprofiel na en verfris die Corvanta-kontrole. Jou assessering bly "
         "gestoor."},
        // %1 the session's grade, %2 the server's grade, %3 the sequence maximum.
        {"grade.groupMismatch",
         "This assessment uses Grade %1, but the server uses Grade %2 for Corvanta. Sequence is "
         "out of %3 for that grade. Basic Skills does not change the school grade. Check the "
         "student’s school grade and assessment before sending. Your saved scores are "
         "unchanged.",
         "Hierdie assessering gebruik Graad %1, maar die bediener gebruik Graad %2 vir Corvanta. "
         "Opeenvolging is uit %3 vir daardie graad. Basiese Vaardighede verander nie die "
         "skoolgraad nie. Gaan die student se skoolgraad en assessering na voordat jy stuur. Jou "
         "gestoorde tellings is onveranderd."},
        // %1 the domain, %2 its total, %3 its maximum, %4 the server's grade.
        {"grade.outOfRange",
         "%1: %2 is outside the range 0–%3 for Grade %4. This range applies to both assessment "
         "pathways. Check the original test and school grade. Your saved score is unchanged.",
         "%1: %2 is buite die reeks 0–%3 vir Graad %4. Hierdie reeks geld vir albei "
         "assesseringspaaie. Gaan die oorspronklike toets en skoolgraad na. Jou gestoorde "
         "telling is onveranderd."},
        {"domain.sequence", "Sequence", "Opeenvolging"},
        {"domain.formPerception", "Form perception", "Vormpersepsie"},
        {"domain.spacialRelations", "Spatial relations", "Ruimtelike verhoudings"},
        {"domain.auditory", "Auditory", "Ouditief"},
    };
    // Handed out by const reference, so a lookup walks the one table without copying it and no
    // caller can change a text for the others.
    return rows;
}

// Walks the rows from the top and stops at the first match, so of two rows with the same key the
// later one would never be seen. The text comes back with its markers unfilled: "grade.outOfRange"
// still reads "%1: %2 …" until the caller applies arg(). The key must not be null, since it goes
// straight to strcmp.
QString evaluationCopy(const char* key, bool af) {
    for (const EvaluationCopyRow& row : evaluationCopyRows()) {
        // Compares the characters, not the pointers, as equal literals in two source files need
        // not share an address. fromUtf8 is needed for the curly apostrophes, dashes and middle
        // dots in the texts.
        if (std::strcmp(row.key, key) == 0)
            return QString::fromUtf8(af ? row.afrikaans : row.english);
    }
    // Reached only when no row matched. Throwing keeps a mistyped key from reaching the screen as
    // an empty message, and the key in the text shows which caller to look at.
    throw std::logic_error(std::string("evaluation copy without the key ") + key);
}

} // namespace tessaly::evaluation
