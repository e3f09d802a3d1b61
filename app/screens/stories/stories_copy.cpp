/*
 * Holds the story builder's and editor's wording as one table of rows, each with a key, an English
 * text and an Afrikaans text, and gives the screens two ways to read it. One lookup goes by a
 * short key and serves fixed texts; the other goes by a whole English sentence and serves messages
 * that arrive ready made. Both read the same rows and ask for the widget's language at each call,
 * so a screen that changes language has to fetch its texts again. The app's copy catalogue gets
 * the same table by address.
 */
#include "app/screens/stories/stories_copy.h"

namespace tessaly::stories {

// Builds the table on the first call and returns the same object after that. Many texts are pieces
// that a screen joins around a value, so the spaces and punctuation at their edges belong to the
// text. The delete question is "builder.delete.before", the name in quotes, then
// "builder.delete.after"; for a story named Frogs that gives: Remove "Frogs" and its files? This
// cannot be undone. In the same way "review.unsent" starts with a comma because it follows
// "Deleted Frogs".
const std::vector<ui::CopyRow>& storiesCopyRows() {
    // A function-local static is built once, at first use, even when two threads arrive together,
    // so it does not depend on the order in which other globals are set up. Neighbouring string
    // literals join into one, so only the commas keep the three columns apart: a comma lost
    // between the English and the Afrikaans would merge them and leave the third column unfilled.
    // In the rows near the end the key is the English message itself, so a change of wording there
    // has to be made in both of the first two columns.
    static const std::vector<ui::CopyRow> rows{
        // The story builder.
        {"builder.title", "Story Builder", "Storiebouer"},
        {"builder.intro",
         "Turn your ideas into reading adventures. Write a story or import your files, then add "
         "spelling words and questions.",
         "Maak van jou idees leesavonture. Skryf ’n storie of voer jou lêers in, en voeg dan "
         "speltwoorde en vrae by."},
        {"builder.create", "Create Story", "Skep storie"},
        {"builder.create.text",
         "Write a new story or upload TXT, SPL, and BGP files in the editor.",
         "Skryf ’n nuwe storie of laai TXT-, SPL- en BGP-lêers in die redigeerder op."},
        {"builder.library", "Your story library", "Jou storiebiblioteek"},
        {"builder.refresh", "Refresh stories", "Verfris stories"},
        {"builder.error", "Error: ", "Fout: "},
        {"builder.failed", "Could not load stories. Please try again.",
         "Kon nie stories laai nie. Probeer asseblief weer."},
        {"builder.centre", "This centre cannot keep stories on this device.",
         "Hierdie sentrum kan nie stories op hierdie toestel hou nie."},
        {"builder.empty", "No centre stories yet.", "Nog geen sentrumstories nie."},
        {"builder.empty.text",
         "Create a story or upload files to get started. Try another language or level to find "
         "earlier stories.",
         "Skep ’n storie of laai lêers op om te begin. Probeer ’n ander taal of vlak om vroeër "
         "stories te vind."},
        {"builder.chip.level", "Level ", "Vlak "},
        {"builder.chip.grade", "Grade ", "Graad "},
        {"builder.slug", "Slug: ", "Kode: "},
        {"builder.updated", "Updated: ", "Bygewerk: "},
        {"builder.edit", "Edit story", "Redigeer storie"},
        {"builder.delete", "Delete story", "Skrap storie"},
        {"builder.delete.title", "Delete story?", "Skrap storie?"},
        {"builder.delete.before", "Remove ", "Verwyder "},
        {"builder.delete.after", " and its files? This cannot be undone.",
         " en sy lêers? Dit kan nie ontdoen word nie."},
        {"builder.deleted", "Deleted ", "Geskrap: "},
        {"builder.deleted.local",
         "Deleted on this device; the centre's copy could not be removed, so it will show again "
         "when the centre is reachable.",
         "Op hierdie toestel geskrap; die sentrum se kopie kon nie verwyder word nie, so dit sal "
         "weer wys wanneer die sentrum bereikbaar is."},
        {"review.unsent", ", but the note for your centre's review could not be sent.",
         ", maar die nota vir jou sentrum se hersiening kon nie gestuur word nie."},
        {"builder.delete.failed", "Failed to delete story: ", "Kon nie storie skrap nie: "},
        {"builder.area", "This screen is used to create and manage centre stories.",
         "Hierdie skerm word gebruik om sentrumstories te skep en te bestuur."},
        {"builder.help.subtitle",
         "Helpful guidance for filtering, creating, editing, and saving stories.",
         "Nuttige leiding vir die filter, skep, redigeer en stoor van stories."},
        {"builder.help.create.text", "Learn how to create a new story for your centre.",
         "Leer hoe om ’n nuwe storie vir jou sentrum te skep."},
        {"builder.help.create.guide",
         "Create Story opens a clean editor for a new story, its spelling words, and its "
         "comprehension questions.",
         "Skep storie maak ’n skoon redigeerder oop vir ’n nuwe storie, sy speltwoorde en sy "
         "begripsvrae."},
        {"builder.help.questions", "Questions and Save", "Vrae en stoor"},
        {"builder.help.questions.text",
         "See why question quality and saving matter in the story workflow.",
         "Sien waarom goeie vrae en stoor saak maak wanneer jy stories maak."},
        {"builder.help.questions.guide",
         "Start from Create Story, then finish the editor carefully. Once the story text and "
         "questions are correct, save it so it becomes available in the centre content set.",
         "Begin by Skep storie en voltooi dan die redigeerder versigtig. Sodra die storieteks en "
         "vrae reg is, stoor dit sodat dit in die sentrum se inhoud beskikbaar word."},
        {"builder.help.missing",
         "This control is not visible on this screen yet. Close the guide and check the selected "
         "tab, expanded section or student list.",
         "Hierdie kontrole is nog nie op hierdie skerm sigbaar nie. Maak die gids toe en kyk na "
         "die gekose oortjie, oop afdeling of leerderlys."},
        {"language.English", "English", "Engels"},
        {"language.Afrikaans", "Afrikaans", "Afrikaans"},
        {"level.word", "Level", "Vlak"},
        {"common.cancel", "Cancel", "Kanselleer"},
        {"common.delete", "Delete", "Skrap"},
        {"common.close", "Close", "Maak toe"},
        {"common.save", "Save", "Stoor"},
        {"common.back", "Back", "Terug"},
        {"common.help", "Help", "Hulp"},

        // The story editor.
        {"editor.create", "Create Story", "Skep storie"},
        {"editor.edit", "Edit Story", "Redigeer storie"},
        {"editor.setup", "Story Setup", "Storie-opstelling"},
        {"editor.story", "Story: ", "Storie: "},
        {"editor.load.first", "Load a story first", "Laai eers ’n storie"},
        {"editor.language", "Language: ", "Taal: "},
        {"editor.level", "  •  Level: ", "  •  Vlak: "},
        {"editor.loaded", "Loaded story: ", "Gelaaide storie: "},
        {"editor.select.before", "Select language, ", "Kies taal, "},
        {"editor.select.after",
         ", and story from the dropdown below, then load the built-in files.",
         " en storie in die keuselys hieronder, en laai dan die ingeboude lêers."},
        {"editor.name", "Story Name", "Storienaam"},
        {"editor.name.required", "Name required", "Naam word vereis"},
        {"editor.grade", "Grade", "Graad"},
        {"editor.language.choice", "Language", "Taal"},
        {"editor.override.before", "Saving as a tracked institution override for ",
         "Word gestoor as ’n gevolgde sentrumvervanging vir "},
        {"editor.override.after", ". This will be logged for super-user review.",
         ". Dit word aangeteken vir hersiening deur ’n supergebruiker."},
        {"editor.undo", "Undo Changes", "Ontdoen veranderinge"},
        {"editor.content", "Story Content", "Storie-inhoud"},
        {"editor.upload", "Upload TXT / SPL / BGP", "Laai TXT / SPL / BGP op"},
        {"editor.reading", "Reading files...", "Lêers word gelees..."},
        {"editor.text", "Story Text (TXT content)", "Storieteks (TXT-inhoud)"},
        {"editor.text.required", "Story text required", "Storieteks word vereis"},
        {"editor.words", "Spelling Words (one per line)", "Speltwoorde (een per reël)"},
        {"editor.words.hint", "These words generate the .SPL spelling practice file.",
         "Hierdie woorde maak die .SPL-speloefenlêer."},
        {"editor.note", "Editor Note", "Redigeerder se nota"},
        {"editor.note.hint",
         "Optional. The saved review summary is auto-generated from the exact TXT, BGP, SPL, "
         "question, and metadata changes.",
         "Opsioneel. Die gestoorde hersieningsopsomming word outomaties gemaak uit die presiese "
         "TXT-, BGP-, SPL-, vraag- en metadataveranderinge."},
        {"editor.questions", "Comprehension Questions", "Begripsvrae"},
        {"editor.add", "Add Question", "Voeg vraag by"},
        {"editor.no.questions", "No questions yet.", "Nog geen vrae nie."},
        {"editor.correct", "Correct: ", "Korrek: "},
        {"editor.question.edit", "Edit question", "Redigeer vraag"},
        {"editor.question.delete", "Delete question", "Skrap vraag"},
        {"editor.save", "Save Story", "Stoor storie"},
        {"editor.saving", "Saving...", "Stoor tans..."},
        {"editor.help.title", "Story Builder Help", "Hulp met die storiebouer"},
        {"editor.help.text",
         "1. Choose a story name, language, and level.\n\n2. Write your story or use Upload TXT / "
         "SPL / BGP to import files.\n\n3. Review the story text, spelling words, and "
         "questions.\n\n4. Add an optional editor note.\n\n5. Select Save Story to save and return "
         "to your library.",
         "1. Kies ’n storienaam, taal en vlak.\n\n2. Skryf jou storie of gebruik Laai TXT / SPL / "
         "BGP op om lêers in te voer.\n\n3. Gaan die storieteks, speltwoorde en vrae na.\n\n4. "
         "Voeg ’n opsionele redigeerdersnota by.\n\n5. Kies Stoor storie om te stoor en na jou "
         "biblioteek terug te keer."},
        {"editor.saved", "Saved ", "Gestoor: "},
        {"editor.saved.local", "Saved on this device; not yet shared with your centre.",
         "Op hierdie toestel gestoor; nog nie met jou sentrum gedeel nie."},
        {"editor.save.failed", "Failed to save story: ", "Kon nie storie stoor nie: "},
        {"editor.choose.files", "Choose story files", "Kies storielêers"},
        {"question.add", "Add Question", "Voeg vraag by"},
        {"question.edit", "Edit Question", "Redigeer vraag"},
        {"question.prompt", "Question prompt", "Vraag"},
        {"question.option", "Option ", "Opsie "},
        {"question.correct", "Correct option", "Korrekte opsie"},
        {"question.explanation", "Explanation (optional)", "Verduideliking (opsioneel)"},
        {"question.invalid", "Please add a prompt and at least 2 options",
         "Voeg asseblief ’n vraag en minstens 2 opsies by"},
        {"question.blank.correct",
         "The correct option is blank. Fill it in or choose another correct option.",
         "Die korrekte opsie is leeg. Vul dit in of kies ’n ander korrekte opsie."},
        {"warnings.title", "Fix Story Before Saving", "Maak die storie reg voor jy stoor"},
        {"warnings.save", "Save Anyway", "Stoor tog"},
        {"warning.no.words", "Add at least one spelling word.", "Voeg minstens een speltwoord by."},
        {"warning.duplicate.words",
         "Remove duplicate spelling words: ", "Verwyder herhaalde speltwoorde: "},
        {"warning.no.questions", "Add at least one comprehension question.",
         "Voeg minstens een begripsvraag by."},
        {"warning.question", "Question ", "Vraag "},
        {"warning.missing.prompt", " is missing a prompt.", " het nie ’n vraagteks nie."},
        {"warning.few.options", " needs at least two options.", " het minstens twee opsies nodig."},
        {"warning.blank.option", " has a blank answer option.", " het ’n leë antwoordopsie."},
        {"warning.duplicate.options", " has duplicate answer options.",
         " het herhaalde antwoordopsies."},
        {"warning.spaces", "Story text has repeated spaces. Clean spacing before saving.",
         "Die storieteks het herhaalde spasies. Maak die spasiëring reg voor jy stoor."},
        {"warning.gaps", "Story text has large blank gaps. Clean spacing before saving.",
         "Die storieteks het groot leë gapings. Maak die spasiëring reg voor jy stoor."},
        {"import.title", "Import into this draft?", "Voer in hierdie konsep in?"},
        {"import.text", "Story text: ", "Storieteks: "},
        {"import.characters", " characters", " karakters"},
        {"import.spelling", "Spelling: ", "Spelling: "},
        {"import.words", " words", " woorde"},
        {"import.questions", "Questions: ", "Vrae: "},
        {"import.note",
         "Only the selected sections will be replaced. Review your draft, then save when ready.",
         "Net die gekose afdelings word vervang. Gaan jou konsep na en stoor wanneer jy gereed "
         "is."},
        {"import.confirm", "Import draft", "Voer konsep in"},
        {"import.failed", "Could not import files. Check the files and try again.",
         "Kon nie lêers invoer nie. Gaan die lêers na en probeer weer."},

        // The built-in story tools.
        {"builtin.title", "Built-In Story Picker", "Ingeboude storiekieser"},
        {"builtin.none", "No built-in stories found for this language and level.",
         "Geen ingeboude stories vir hierdie taal en vlak gevind nie."},
        {"builtin.story", "Story", "Storie"},
        {"builtin.hint.before", "Choose a shipped story for ", "Kies ’n ingeboude storie vir "},
        {"builtin.hint.after", ", then load .TXT, .BGP, and .SPL.",
         ", en laai dan .TXT, .BGP en .SPL."},
        {"builtin.reveal", "Reveal Source Files", "Wys bronlêers"},
        {"builtin.load", "Load Selected Built-In Story", "Laai gekose ingeboude storie"},
        {"builtin.no.stories", "No built-in stories for this level.",
         "Geen ingeboude stories vir hierdie vlak nie."},
        {"builtin.select.first", "Select a built-in story first.",
         "Kies eers ’n ingeboude storie."},
        {"builtin.missing", "Story is missing TXT or BGP asset",
         "Die storie het nie ’n TXT- of BGP-lêer nie"},
        {"builtin.unparsed", "Could not parse BGP questions.", "Kon nie die BGP-vrae lees nie."},
        {"builtin.import.failed", "Failed to import: ", "Kon nie invoer nie: "},
        {"builtin.loaded", "Loaded ", "Gelaai: "},
        {"builtin.loaded.assets", " from assets.", " uit die ingeboude lêers."},
        {"builtin.loaded.words", ". Add spelling words before saving.",
         ". Voeg speltwoorde by voor jy stoor."},
        {"sources.title", "Source Files · ", "Bronlêers · "},
        {"sources.text",
         "Open the shipped asset directly, reveal it in Finder/Explorer, or copy the path.",
         "Maak die ingeboude lêer direk oop, wys dit in die lêerbestuurder, of kopieer die pad."},
        {"sources.file", " File", "-lêer"},
        {"sources.open", "Open", "Maak oop"},
        {"sources.reveal", "Reveal", "Wys"},
        {"sources.copy", "Copy Path", "Kopieer pad"},
        {"sources.none.before", "No source files found for ", "Geen bronlêers gevind vir "},
        {"sources.copied", "Source path copied", "Bronpad gekopieer"},
        {"sources.unresolved", "Could not resolve a local file for ",
         "Kon nie ’n plaaslike lêer vind vir "},
        {"sources.path", "Source file path: ", "Bronlêer se pad: "},
        {"sources.open.failed", "Could not open source file: ", "Kon nie bronlêer oopmaak nie: "},

        // Messages of the file reader, shown as they come.
        {"Choose TXT, SPL, or BGP files.", "Choose TXT, SPL, or BGP files.",
         "Kies TXT-, SPL- of BGP-lêers."},
        {"Choose only one file of each type.", "Choose only one file of each type.",
         "Kies net een lêer van elke soort."},
        {"Each file must be 1 MB or smaller.", "Each file must be 1 MB or smaller.",
         "Elke lêer moet 1 MB of kleiner wees."},
        {"Save your files as UTF-8 text, then try again.",
         "Save your files as UTF-8 text, then try again.",
         "Stoor jou lêers as UTF-8-teks en probeer dan weer."},
        {"Files must contain readable, non-empty text.",
         "Files must contain readable, non-empty text.",
         "Lêers moet leesbare teks bevat wat nie leeg is nie."},
        {"Each BGP question needs options and a valid @ answer.",
         "Each BGP question needs options and a valid @ answer.",
         "Elke BGP-vraag het opsies en ’n geldige @-antwoord nodig."},
        {"Choose a file to import.", "Choose a file to import.", "Kies ’n lêer om in te voer."},
        // Messages of the story store.
        {"This story's centre or level cannot name a folder.",
         "This story's centre or level cannot name a folder.",
         "Hierdie storie se sentrum of vlak kan nie ’n vouer benoem nie."},
        {"This story's name or level cannot name a file.",
         "This story's name or level cannot name a file.",
         "Hierdie storie se naam of vlak kan nie ’n lêer benoem nie."},
        {"Could not create the story folder.", "Could not create the story folder.",
         "Kon nie die storievouer skep nie."},
    };
    // The reference stays good until the program shuts down, because the vector is static and
    // const: no row is added, moved or freed after it is built. That is what lets
    // registerStoriesCopy keep only its address, and lets a lookup read it without making a copy.
    return rows;
}

// Adds the table to the app's catalogue under the name "stories". The two lookups below do not go
// through the catalogue; they read storiesCopyRows directly, so the texts they give do not depend
// on this function having run first. Whichever of the three is called first builds the table.
void registerStoriesCopy(ui::CopyCatalog& catalog) {
    // The entry carries a pointer to the rows and not a list of its own, which works because the
    // static vector keeps its address. A row added to the table above is therefore part of the
    // entry without any change here.
    catalog.add({QStringLiteral("stories"), &storiesCopyRows()});
}

// Serves texts whose key is known to the calling code. The key must be spelled as in the first
// column; it is a plain string that the compiler cannot check, so a renamed key has to be changed
// at its callers too. Some callers put the key together: StoryBuilderScreen::render joins
// "language." and "English" into "language.English", which reads English on an English screen and
// Engels on an Afrikaans one.
QString storyText(const QWidget* context, const char* key) {
    // The widget only decides the language: afrikaansFor turns it into the choice between the two
    // text columns. The choice is made at each call and the result is a plain string, so a text
    // already put on a label does not follow a later change of language.
    // StoryBuilderScreen::render sets its labels again for that reason.
    return support::CopyLookup(storiesCopyRows(), support::CopyLookup::afrikaansFor(context))
        .text(key);
}

// Translates a message that other code hands over as finished English. The sentence is its own
// key, so "Choose a file to import." finds its row and gives "Kies ’n lêer om in te voer." on an
// Afrikaans screen and the same sentence on an English one. A caller can pass an error text
// without knowing whether it has a row, as StoryBuilderScreen::deleteStory does. If a message is
// reworded where it is made but not in the table, it still shows, but in English on an Afrikaans
// screen as well.
QString storyMessage(const QWidget* context, const QString& english) {
    // find gives an optional result, which is empty when the table has no such key, and value_or
    // then puts the given message in its place. Rows are keyed by the complete message, so one
    // that has a name, number or path added to it needs to be split by the caller, with the fixed
    // part looked up on its own.
    return support::CopyLookup(storiesCopyRows(), support::CopyLookup::afrikaansFor(context))
        .find(english)
        .value_or(english);
}

} // namespace tessaly::stories
