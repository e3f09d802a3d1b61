/*
 * Holds the lesson launch texts in one static table that serves two routes: registration hands its
 * address to the shared copy catalogue, and childLessonText searches it directly. Both see the
 * same rows, so a wording changed here changes for both.
 */
#include "app/features/family_player_home/child_lesson_copy.h"

namespace tessaly::family {

const std::vector<ui::CopyRow>& childLessonCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"Connect to open your lesson. Saved practice stays available.",
         "Connect to open your lesson. Saved practice stays available.",
         "Koppel aan om jou les oop te maak. Gestoorde oefening bly beskikbaar."},
        {"Your current lesson is not available here yet. You can still practise in Lumarok.",
         "Your current lesson is not available here yet. You can still practise in Lumarok.",
         "Jou huidige les is nog nie hier beskikbaar nie. Jy kan steeds in Lumarok oefen."},
        {"No new centre lesson to play. Submitted lessons stay completed.",
         "No new centre lesson to play. Submitted lessons stay completed.",
         "Geen nuwe sentrumles om te speel nie. Ingediende lesse bly voltooi."},
        {"This lesson is no longer available. Ask your parent or centre to refresh it.",
         "This lesson is no longer available. Ask your parent or centre to refresh it.",
         "Hierdie les is nie meer beskikbaar nie. Vra jou ouer of sentrum om dit te verfris."},
        {"Could not open your lesson. Connect and try again. You are still in Kid Mode.",
         "Could not open your lesson. Connect and try again. You are still in Kid Mode.",
         "Kon nie jou les oopmaak nie. Koppel aan en probeer weer. Jy is steeds in "
         "Kindermodus."},
        {"Lesson from your centre", "Lesson from your centre", "Les van jou sentrum"},
        {"Vessa Dravek Reading Centre", "Vessa Dravek Reading Centre",
         "Vessa Dravek Reading Centre"},
        {"Couldn\u2019t get your lesson ready. Connect and try again. Your progress is safe.",
         "Couldn\u2019t get your lesson ready. Connect and try again. Your progress is safe.",
         "Kon nie jou les gereed kry nie. Koppel aan en probeer weer. Jou vordering is veilig."},
        {"Your player changed. Go back and open your lesson again.",
         "Your player changed. Go back and open your lesson again.",
         "Jou speler het verander. Gaan terug en maak jou les weer oop."},
        {"Try again", "Try again", "Probeer weer"},
        {"Back", "Back", "Terug"},
        {"Your player changed", "Your player changed", "Jou speler het verander"},
        {"Reopen Arcade to view your current player\u2019s results.",
         "Reopen Arcade to view your current player\u2019s results.",
         "Maak Arcade weer oop om jou huidige speler se resultate te sien."},
    };
    return rows;
}

void registerChildLessonCopy(ui::CopyCatalog& catalog) {
    // The catalogue is given a pointer, which stays valid because the table is a function-local
    // static that is built once and never changed.
    catalog.add({QStringLiteral("child_lesson"), &childLessonCopyRows()});
}

// Scans the rows in order and returns the first match, so a duplicate key further down would never
// be reached. "Back" with afrikaans set gives "Terug".
QString childLessonText(const QString& key, bool afrikaans) {
    for (const ui::CopyRow& row : childLessonCopyRows()) {
        // The whole key is compared, which keeps "Your player changed" apart from the longer
        // sentence that begins with the same words.
        if (key == QString::fromUtf8(row.key))
            return QString::fromUtf8(afrikaans ? row.afrikaans : row.english);
    }
    // The scene and rocket labels end here, as they have no row in this table: they come back
    // unchanged in either language.
    return key;
}

} // namespace tessaly::family
