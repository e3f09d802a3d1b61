/*
 * Holds the wording of the fridge roster's preview page and finds the Afrikaans for a given
 * English text. The lookup walks the table from the top and compares whole texts, so a caller's
 * text must equal the key to the character, curly apostrophes and ellipsis included.
 */
#include "app/features/centre_schedule/fridge_roster_copy.h"

namespace tessaly::centre_schedule {

const std::vector<ui::CopyRow>& fridgeRosterCopyRows() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good. A %1 has to appear in the Afrikaans too, since the lookup returns it unfilled.
    static const std::vector<ui::CopyRow> rows{
        {"Your fridge roster", "Your fridge roster", "Jou yskasrooster"},
        {"Back", "Back", "Terug"},
        {"Print", "Print", "Druk"},
        {"Share", "Share", "Deel"},
        {"Save PDF", "Save PDF", "Stoor PDF"},
        {"Saving…", "Saving…", "Stoor tans…"},
        {"Open", "Open", "Maak oop"},
        {"Dismiss", "Dismiss", "Maak toe"},
        {"Fridge roster page %1", "Fridge roster page %1", "Yskasrooster bladsy %1"},
        {"Couldn’t preview the roster. Please go back and try again.",
         "Couldn’t preview the roster. Please go back and try again.",
         "Kon nie die rooster wys nie. Gaan asseblief terug en probeer weer."},
        {"Fridge roster saved to %1", "Fridge roster saved to %1", "Yskasrooster gestoor in %1"},
        {"Couldn’t save your fridge roster. Please try again.",
         "Couldn’t save your fridge roster. Please try again.",
         "Kon nie jou yskasrooster stoor nie. Probeer asseblief weer."},
        {"Couldn’t share your fridge roster. Please try again.",
         "Couldn’t share your fridge roster. Please try again.",
         "Kon nie jou yskasrooster deel nie. Probeer asseblief weer."},
        {"Couldn’t print your fridge roster. Please try again.",
         "Couldn’t print your fridge roster. Please try again.",
         "Kon nie jou yskasrooster druk nie. Probeer asseblief weer."},
        {"Couldn’t open the saved file.", "Couldn’t open the saved file.",
         "Kon nie die gestoorde lêer oopmaak nie."},
    };
    return rows;
}

QString fridgeRosterText(const QString& english, bool afrikaans) {
    // English skips the table, so a changed English column does not show through this function.
    if (!afrikaans)
        return english;
    // Keys are compared as UTF-8 bytes, because several hold characters outside ASCII.
    const QByteArray key = english.toUtf8();
    for (const ui::CopyRow& row : fridgeRosterCopyRows())
        if (key == row.key)
            return QString::fromUtf8(row.afrikaans);
    return english;
}

} // namespace tessaly::centre_schedule
