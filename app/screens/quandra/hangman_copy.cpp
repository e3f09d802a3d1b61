/*
 * Holds the word game's screen texts as rows of a key and two wordings, and hands the catalog a
 * pointer to the same rows that hangmanCopy looks up.
 */
#include "app/screens/quandra/hangman_copy.h"

namespace tessaly::screens {

const std::vector<ui::CopyRow>& hangmanCopyRows() {
    // Built on the first call and kept until the program ends, so the pointer given to the catalog
    // in registerHangmanCopy stays valid after this function returns.
    static const std::vector<ui::CopyRow> rows{
        {"back", "Save and go back", "Save and go back"},
        {"title", "QUAN-DRA WORDS", "QUAN-DRA WORDS"},
        {"subtitle", "Word detective", "Word detective"},
        {"stage.word", "Word", "Woord"},
        {"misses", "Misses: {count} / {most}", "Mis: {count} / {most}"},
        {"loading", "Loading\u2026", "Loading\u2026"},
        {"empty", "Let\u2019s find your word.", "Let\u2019s find your word."},
        {"tryAgain", "Try again", "Try again"},
        {"next", "Next word", "Next word"},
        {"finishStage", "Finish stage", "Finish stage"},
        {"saveFailed", "Could not save your clues. Please try again.",
         "Could not save your clues. Please try again."},
        {"stageSaveFailed", "Your words are saved. Retry saving the stage result.",
         "Your words are saved. Retry saving the stage result."},
    };
    return rows;
}

void registerHangmanCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("hangman"), &hangmanCopyRows()});
}

} // namespace tessaly::screens
