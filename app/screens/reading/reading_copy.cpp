/*
 * Holds the English and Afrikaans texts of the reading activities in static tables and looks them
 * up by key. Each table is built on the first call of its function and stays at the same address
 * until the program ends, so registerReadingCopy can hand out pointers to it. The caller of
 * readingText names the table and the language on each call.
 */
#include "app/screens/reading/reading_copy.h"

#include <cstring>

namespace tessaly::reading {
namespace reading_copy {

const std::vector<ui::CopyRow>& reading() {
    static const std::vector<ui::CopyRow> rows{
        {"back", "Back", "Terug"},
        {"startHeadline", "Ready for your story?", "Gereed vir jou storie?"},
        {"startMode", "{mode} will start the reading flow.", "{mode} begin die leesoefening."},
        {"mode.word", "Word by Word", "Woord vir woord"},
        {"mode.line", "Line by Line", "Reël vir reël"},
        {"mode.page", "Full Page", "Volle bladsy"},
        {"startReading", "Start reading", "Begin lees"},
        {"hud.mode", "Mode", "Modus"},
        {"hud.words", "Words", "Woorde"},
        {"hud.next", "Next", "Volgende"},
        {"hud.test", "Test", "Toets"},
        {"hud.ready", "Ready", "Gereed"},
        {"previousPage", "Previous page", "Vorige bladsy"},
        {"nextPage", "Next page", "Volgende bladsy"},
        {"finishPage", "Finish and calculate speed", "Voltooi en bereken spoed"},
    };
    return rows;
}

const std::vector<ui::CopyRow>& perceptSpelling() {
    static const std::vector<ui::CopyRow> rows{
        {"back", "Back", "Terug"},
        {"title.perceptual", "Perceptual Spelling", "Perseptuele Spelling"},
        {"title.sightWords", "K.I.T.O.s • Sight Words", "K.I.T.O.s • Sigwoorde"},
        {"prompt", "What did you see?", "Wat het jy gesien?"},
        {"check", "Check answer", "Kontroleer antwoord"},
        {"saveFailed", "Your answer could not be saved. Please retry.",
         "Jou antwoord kon nie gestoor word nie. Probeer asseblief weer."},
        {"notVerified", "This assessment could not be verified. Return to the lesson and refresh.",
         "Hierdie assessering kon nie bevestig word nie. Keer terug na die les en verfris."},
        {"redo.title", "Redo Perceptual Spelling?", "Doen Perseptuele Spelling weer?"},
        {"redo.text",
         "Would you like to redo with the same file & speed, or go back to change the file/speed "
         "first?",
         "Wil jy dit weer doen met dieselfde lêer en spoed, of eers teruggaan om die lêer of spoed "
         "te verander?"},
        {"redo.back", "Back to Adjust", "Terug na Stel & Begin"},
        {"redo.same", "Redo Now", "Doen nou weer"},
    };
    return rows;
}

} // namespace reading_copy

// Searches row by row, and the first row with the key wins. With key "startMode", English, and the
// pair {"mode", "Full Page"}, the row's text becomes "Full Page will start the reading flow."
QString readingText(const std::vector<ui::CopyRow>& table, const char* key, bool afrikaans,
                    const QList<QPair<QString, QString>>& values) {
    for (const ui::CopyRow& row : table) {
        // Compares the characters, because equal keys in different places need not share one
        // pointer.
        if (std::strcmp(row.key, key) != 0)
            continue;
        QString text = QString::fromUtf8(afrikaans ? row.afrikaans : row.english);
        // The pairs run one after the other on the same string, so a value that itself contains a
        // later pair's "{name}" has that part replaced too.
        for (const auto& [name, value] : values)
            text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
        return text;
    }
    // An unknown key comes back as visible text, so a mistyped key shows on the screen instead of
    // leaving a blank.
    return QString::fromUtf8(key);
}

const std::vector<ui::CopyRow>& readingActivityCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"questionsNotLoaded", "The questions could not be loaded.",
         "Die vrae kon nie gelaai word nie."},
    };
    return rows;
}

void registerReadingCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("reading"), &reading_copy::reading()});
    catalog.add({QStringLiteral("perceptSpelling"), &reading_copy::perceptSpelling()});
    catalog.add({QStringLiteral("readingActivities"), &readingActivityCopyRows()});
}

} // namespace tessaly::reading
