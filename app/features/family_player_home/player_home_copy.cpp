/*
 * Holds the home's English and Afrikaans texts in one table and looks them up by their English
 * key. The catalog and the lookup share that table, so a new row reaches both. Keys are compared
 * exactly and fall through to the family table when this one has no match.
 */
#include "app/features/family_player_home/player_home_copy.h"

#include "app/features/family_core/family_copy_table.h"

#include <QHash>

namespace tessaly::family {

// Built on the first call and never changed afterwards. The catalog and the lookup below keep
// pointers into it, which stay valid because the vector lives until the program ends and does not
// grow.
const std::vector<ui::CopyRow>& playerHomeCopyRows() {
    // Each row is key, English, Afrikaans. A caller must pass the key to the letter, with its
    // curly apostrophe, ellipsis character, full stop and outer spaces: "Let’s connect again" and
    // "Let’s connect again." are two rows, and " · last confirmed" starts with a space.
    static const std::vector<ui::CopyRow> rows{
        // The faces of the home.
        {"Device help", "Device help", "Toestelhulp"},
        {"Sign out of this device", "Sign out of this device", "Meld op hierdie toestel af"},
        {"Exit Kid Mode", "Exit Kid Mode", "Verlaat Kindermodus"},
        {"You’re offline", "You’re offline", "Jy is vanlyn"},
        {"Saved practice is still here. Connect to check new rewards.",
         "Saved practice is still here. Connect to check new rewards.",
         "Gestoorde oefening is steeds hier. Koppel om nuwe belonings na te gaan."},
        {"Find your next activity", "Find your next activity", "Vind jou volgende aktiwiteit"},
        {"Let’s connect again", "Let’s connect again", "Kom ons koppel weer"},
        {"This device needs to be connected again. Ask your grown-up for help.",
         "This device needs to be connected again. Ask your grown-up for help.",
         "Hierdie toestel moet weer gekoppel word. Vra jou grootmens om hulp."},
        {"Let’s get your adventure ready", "Let’s get your adventure ready",
         "Kom ons maak jou avontuur gereed"},
        {"Connect to load your Player for the first time.",
         "Connect to load your Player for the first time.",
         "Koppel om jou Speler vir die eerste keer te laai."},
        {"Refresh", "Refresh", "Herlaai"},
        {"That activity is not available. Please choose it again.",
         "That activity is not available. Please choose it again.",
         "Daardie aktiwiteit is nie beskikbaar nie. Kies dit asseblief weer."},
        // The child pages.
        {"Let’s connect again.", "Let’s connect again.", "Kom ons koppel weer."},
        {"My Lumarok", "My Lumarok", "My Lumarok"},
        {"Ready to open", "Ready to open", "Gereed om oop te maak"},
        {"Me", "Me", "Ek"},
        {"Your Lumarok", "Your Lumarok", "Jou Lumarok"},
        {"My stuff", "My stuff", "My goed"},
        {"My discoveries & achievements", "My discoveries & achievements",
         "My ontdekkings en prestasies"},
        {"From home", "From home", "Van die huis af"},
        {"A little encouragement", "A little encouragement", "’n Bietjie aanmoediging"},
        {"Tessaly Rewards", "Tessaly Rewards", "Tessaly-belonings"},
        {" · last confirmed", " · last confirmed", " · laas bevestig"},
        {"Your discoveries and achievements", "Your discoveries and achievements",
         "Jou ontdekkings en prestasies"},
        {"Picked for you", "Picked for you", "Vir jou gekies"},
        // The arcade launch.
        {"Could not open Arcade. Please try again.", "Could not open Arcade. Please try again.",
         "Kon nie Arcade oopmaak nie. Probeer asseblief weer."},
        {"Lumarok", "Lumarok", "Lumarok"},
        {"Back", "Back", "Terug"},
        {"Getting Lumarok ready…", "Getting Lumarok ready…", "Maak Lumarok gereed…"},
        {"Lumarok couldn’t connect yet. Your saved progress is safe. Try again.",
         "Lumarok couldn’t connect yet. Your saved progress is safe. Try again.",
         "Lumarok kon nog nie koppel nie. Jou gestoorde vordering is veilig. Probeer weer."},
        {"Your session changed. Return and open Lumarok again.",
         "Your session changed. Return and open Lumarok again.",
         "Jou sessie het verander. Gaan terug en maak Lumarok weer oop."},
        {"Try again", "Try again", "Probeer weer"},
        {"Back to learning", "Back to learning", "Terug na leer"},
        {"Opening Lumarok…", "Opening Lumarok…", "Maak Lumarok oop…"},
    };
    return rows;
}

// Hands over the table's address, not a copy of the rows.
void registerPlayerHomeCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("player_home"), &playerHomeCopyRows()});
}

// With afrikaans true, "Back" gives "Terug"; with false it gives the row's English text, "Back".
QString playerHomeText(const QString& english, bool afrikaans) {
    // Built once from the whole table, so a lookup costs one hash access. If two rows had the same
    // key, the later one would win, because insert() replaces the value.
    static const QHash<QString, const ui::CopyRow*> index = [] {
        QHash<QString, const ui::CopyRow*> out;
        // fromUtf8 is needed here and for the result, as the texts hold characters outside ASCII;
        // decoded otherwise, the keys would not match the caller's text.
        for (const ui::CopyRow& row : playerHomeCopyRows())
            out.insert(QString::fromUtf8(row.key), &row);
        return out;
    }();
    // For an unknown key value() returns a null pointer, which leads to the family table below.
    if (const ui::CopyRow* row = index.value(english))
        return QString::fromUtf8(afrikaans ? row->afrikaans : row->english);
    return familyText(english, afrikaans);
}

} // namespace tessaly::family
