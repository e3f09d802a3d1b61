/*
 * Holds the bilingual wording of the evaluation pages in four tables and finds a text by its key.
 * Each row gives the key, the English text and the Afrikaans text, in that order. Pages pass a
 * table and the session's language to evaluationText, while registerEvaluationScreensCopy hands
 * the same tables to the shared catalog. Both routes use one static copy of each table, so a
 * changed row reaches both. Placeholders in braces are returned as they stand, for the caller to
 * fill.
 */
#include "app/features/evaluation/journey/evaluation_screens_copy.h"

#include <cstring>

namespace tessaly::evaluation {
namespace evaluation_copy {

// Texts of the journey frame: navigation, saving, and the dialogs for leaving or starting anew.
// Neighbouring quoted pieces join into one string, so the comma alone marks where English ends and
// Afrikaans begins; dropping it would merge the two languages and leave the row one text short.
// Pieces that continue a sentence need their space at the join.
const std::vector<ui::CopyRow>& journey() {
    // The table must be static: callers receive a reference and the catalog keeps company with its
    // address, so a plain local would be gone once the function returns.
    static const std::vector<ui::CopyRow> rows{
        {"title", "Evaluation Journey", "Evaluasie Reis"},
        {"backTooltip", "Back to evaluations", "Terug na evaluasies"},
        {"startAnotherTooltip", "Start another assessment", "Begin nog ’n assessering"},
        {"saveAndExit", "Save and exit", "Stoor en verlaat"},
        {"saving", "Saving on this device…", "Word op hierdie toestel gestoor…"},
        {"saved", "Saved on this device · send to Corvanta from Review results",
         "Op hierdie toestel gestoor · stuur na Corvanta vanaf Gaan resultate na"},
        {"previous", "Previous section", "Vorige afdeling"},
        {"next", "Next section", "Volgende afdeling"},
        {"review", "Review results", "Gaan resultate na"},
        {"gradeReadingTitle", "Grade Reading + Comprehension Test", "Graad Lees + Begrip Toets"},
        {"startTest", "Start Test", "Begin Toets"},
        {"basicSkillsNote",
         "Optional for Basic Skills. If not tested, Corvanta receives 0 with a Not tested "
         "explanation. Your measured scores stay unchanged.",
         "Opsioneel vir Basiese Vaardighede. Indien dit nie getoets word nie, ontvang Corvanta 0 "
         "met ’n verduideliking: nie getoets nie."},
        {"startNewTitle", "Start another Tessaly assessment?", "Begin nog ’n Tessaly-assessering?"},
        {"startNewText",
         "Your current assessment will stay saved on this device. The new assessment starts with "
         "blank scores. If the student already has a Corvanta evaluation, you will need to choose "
         "an existing report to update when you send the new results.",
         "Jou huidige assessering bly op hierdie toestel gestoor. Die nuwe assessering begin met "
         "leë tellings. As die student reeds ’n Corvanta-evaluasie het, moet jy ’n bestaande "
         "verslag kies om by te werk wanneer jy die nuwe resultate stuur."},
        {"startNewKeep", "Keep current assessment", "Hou huidige assessering"},
        {"startNewConfirm", "Start new assessment", "Begin nuwe assessering"},
        {"exitTitle", "Save and return to evaluations?", "Stoor en keer terug na evaluasies?"},
        {"exitText",
         "Your scores and current section will be saved on this device. Reopen this student’s "
         "saved assessment here to continue. This does not send the results to Corvanta. Use "
         "Review results when you are ready to send or update a Corvanta report.",
         "Jou tellings en huidige afdeling word op hierdie toestel gestoor. Maak die student se "
         "gestoorde assessering hier weer oop om voort te gaan. Dit stuur nie die resultate na "
         "Corvanta nie. Kies Gaan resultate na wanneer jy gereed is om ’n Corvanta-verslag te "
         "stuur of by te werk."},
        {"exitStay", "Continue assessment", "Gaan voort met assessering"},
        {"exitConfirm", "Save on device and exit", "Stoor op toestel en verlaat"},
        {"language", "Language", "Taal"},
        {"grade", "Grade", "Graad"},
        {"path", "Path", "Roete"},
        {"scientific", "Scientific", "Wetenskaplik"},
        {"basicSkills", "Basic Skills", "Basiese Vaardighede"},
    };
    return rows;
}

// Texts shared by the section pages. Placeholders are matched by name, so both languages must
// spell them alike: sectionWarningText replaces {min} and {max}, and a misspelled one would show
// up in the warning as it is. The 60 in the start button is plain text, so a change to
// SectionCountdown::kSeconds needs a change here too.
const std::vector<ui::CopyRow>& section() {
    static const std::vector<ui::CopyRow> rows{
        {"subtotal", "Subtotal", "Subtotaal"},
        {"warning", "Score is outside the expected range ({min}-{max}).",
         "Telling is buite die verwagte reeks ({min}-{max})."},
        {"timerTitle", "One Minute Timer", "Een Minuut Tydhouer"},
        {"secondsLeft", "seconds left", "sekondes oor"},
        {"start", "Start 60s", "Begin 60s"},
        {"stop", "Stop", "Stop"},
        {"markCompleted", "Mark Completed", "Merk Voltooi"},
        {"completed", "Completed", "Voltooi"},
        {"existingNote", "This section uses the existing {title} screen.",
         "Hierdie afdeling gebruik die bestaande {title}-skerm."},
        {"existingButton", "Open {title}", "Open {title}"},
        {"fieldLabel", "{title} Input {n}", "{title} Input {n}"},
        {"spellingTitle", "Spelling", "Spelling"},
        {"spellingGrade", "Spelling Grade", "Spelling Graad"},
        {"spellingTerm", "Spelling Term", "Spelling Kwartaal/Termyn"},
        {"wilkins", "Wilkins Test", "Wilkins toets"},
        {"yes", "Yes", "Ja"},
        {"no", "No", "Nee"},
    };
    return rows;
}

// Texts of the four perception sections. The prefix before the dot is merely part of the key,
// since evaluationText compares whole keys: "form.title" is found, "title" is not. The rows
// without a prefix serve no single section. The help texts state scores of 10, 6 and 1 in words,
// so they must be edited along with the maximums in the section engines.
const std::vector<ui::CopyRow>& domains() {
    static const std::vector<ui::CopyRow> rows{
        {"form.title", "Form Perception", "Vormwaarneming"},
        {"form.help", "Tap each box to mark correct. Unselected = wrong.",
         "Tik op elke blokkie om dit as korrek te merk. Ongemerk = verkeerd."},
        {"form.chart", "Chart", "Grafiek"},
        {"form.correct", "Correct", "Korrek"},
        {"form.wrong", "Wrong", "Verkeerd"},
        {"sequence.title", "Sequencing", "Opeenvolging"},
        {"sequence.help",
         "Grade 0-3: choose score out of 10. Grade 4+: choose score out of 6 for each chart.",
         "Graad 0-3: kies die telling uit 10. Graad 4+: kies die telling uit 6 vir elke grafiek."},
        {"sequence.chart", "Chart", "Grafiek"},
        {"spacial.title", "Spacial Relations", "Ruimtelike Verhoudings"},
        {"spacial.help", "Mark correct boxes. Each correct answer = 1 point.",
         "Merk korrekte blokkies. Elke korrekte antwoord = 1 punt."},
        {"spacial.chart", "Chart", "Kaart"},
        {"auditory.title", "Auditory", "Ouditief"},
        {"auditory.help", "Choose the score for each step.", "Kies die telling vir elke stap."},
        {"auditory.step", "Step", "Stap"},
        {"total", "Total", "Totaal"},
        {"band", "Band", "Band"},
        {"enterTotal", "Enter total", "Voer totaal in"},
    };
    return rows;
}

// Texts of the dominance and eye movement page. Keys need to be unique within a table but not
// across tables: "title" is also in journey(), and "yes" and "no" are also in section(), so the
// table passed to evaluationText decides which text comes back.
const std::vector<ui::CopyRow>& dominance() {
    static const std::vector<ui::CopyRow> rows{
        {"title", "Dominance and Eye Movement", "Dominansie en Oogbeweging"},
        {"eye", "Eye Dominance", "Oog Dominansie"},
        {"ear", "Ear Dominance", "Oor Dominansie"},
        {"hand", "Hand Dominance", "Hand Dominansie"},
        {"cross", "Cross Dominance", "Kruis-dominansie"},
        {"yes", "Yes", "Ja"},
        {"no", "No", "Nee"},
        {"movement", "Eye Movement", "Oogbeweging"},
        {"hint", "Type e.g. good or x", "Tik bv. good of x"},
        {"r", "R", "R"},
        {"l", "L", "L"},
    };
    return rows;
}

} // namespace evaluation_copy

// Scans the rows in order and returns the first match, so a second row with the same key would not
// be reached. Both the argument and the row keys must be non-null, because strcmp reads them
// directly. Any language other than af gets the English text.
QString evaluationText(const std::vector<ui::CopyRow>& table, const char* key,
                       AppLanguage language) {
    for (const ui::CopyRow& row : table) {
        // Compares the characters, case included; == would compare the addresses of the two
        // strings.
        if (std::strcmp(row.key, key) == 0)
            return QString::fromUtf8(language == AppLanguage::af ? row.afrikaans : row.english);
    }
    // A mistyped key therefore appears on the page as its own name instead of leaving a blank.
    return QString::fromUtf8(key);
}

// Passes the catalog a name and the address of each table. The addresses stay good until the
// program ends because the tables are static. A new table needs its own line here, or its keys are
// missing from the catalog although evaluationText can still read it.
void registerEvaluationScreensCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("evaluationJourney"), &evaluation_copy::journey()});
    catalog.add({QStringLiteral("evaluationSection"), &evaluation_copy::section()});
    catalog.add({QStringLiteral("evaluationDomains"), &evaluation_copy::domains()});
    catalog.add({QStringLiteral("evaluationDominance"), &evaluation_copy::dominance()});
}

} // namespace tessaly::evaluation
