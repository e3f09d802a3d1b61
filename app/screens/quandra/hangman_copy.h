#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::screens {

// The texts of the word game's screen, table "hangman". They read the same in both languages but
// for the stage line's word and the misses line, which follow the language of the words played.
const std::vector<ui::CopyRow>& hangmanCopyRows();
void registerHangmanCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup hangmanCopy(bool afrikaans) {
    return support::CopyLookup(hangmanCopyRows(), afrikaans);
}

} // namespace tessaly::screens
