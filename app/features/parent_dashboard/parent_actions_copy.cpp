/*
 * Holds the wording of the parent's actions as one table of key, English and Afrikaans. The same
 * table is handed to the shared copy catalogue by address and searched directly by
 * parentActionsText, so a row added here reaches both.
 */
#include "app/features/parent_dashboard/parent_actions_copy.h"

namespace tessaly::parent {

// The table is built on the first call and lives until the program ends. That lifetime matters
// because registerParentActionsCopy gives the catalogue a pointer to it, not a copy.
const std::vector<ui::CopyRow>& parentActionsCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        // The account sheet.
        {"Account & Settings", "Account & Settings", "Rekening en instellings"},
        {"Legal & Policies", "Legal & Policies", "Regs- en beleidsdokumente"},
        {"Log out", "Log out", "Teken uit"},
        {"Couldn’t log out. Please try again.", "Couldn’t log out. Please try again.",
         "Kon nie uitteken nie. Probeer asseblief weer."},
        // Opening an update.
        {"Arcade invitations are taking a short break.",
         "Arcade invitations are taking a short break.",
         "Arcade-uitnodigings neem ’n kort blaaskans."},
        {"Refresh your players to open this update.", "Refresh your players to open this update.",
         "Verfris jou spelers om hierdie bywerking oop te maak."},
        {"This lesson has already been completed or is no longer assigned.",
         "This lesson has already been completed or is no longer assigned.",
         "Hierdie les is reeds voltooi of is nie meer toegeken nie."},
        {"Couldn’t open this update. Please try again.",
         "Couldn’t open this update. Please try again.",
         "Kon nie hierdie bywerking oopmaak nie. Probeer asseblief weer."},
        // A child's home lesson.
        {"No Lesson", "No Lesson", "Geen les"},
        {"No new lesson for this student.", "No new lesson for this student.",
         "Geen nuwe les vir hierdie leerder nie."},
        {"OK", "OK", "OK"},
        {"This lesson is no longer available. Refresh your lessons and try again.",
         "This lesson is no longer available. Refresh your lessons and try again.",
         "Hierdie les is nie meer beskikbaar nie. Verfris jou lesse en probeer weer."},
        {"This lesson is missing a valid assignment. Refresh your lessons and try again.",
         "This lesson is missing a valid assignment. Refresh your lessons and try again.",
         "Hierdie les het nie ’n geldige toekenning nie. Verfris jou lesse en probeer weer."},
        // The parent's own players.
        {"Missing parent ID. Please log in again.", "Missing parent ID. Please log in again.",
         "Ouer-ID ontbreek. Teken asseblief weer in."},
        {"No affiliated centre found yet. Join or request a tenant first.",
         "No affiliated centre found yet. Join or request a tenant first.",
         "Nog geen geaffilieerde sentrum gevind nie. Sluit eers by ’n sentrum aan of vra een "
         "aan."},
        {"Create failed: ", "Create failed: ", "Skep het misluk: "},
        // A child's overview.
        {"Edit student", "Edit student", "Wysig leerder"},
        {"School grade and language · name managed in Corvanta",
         "School grade and language · name managed in Corvanta",
         "Skoolgraad en taal · naam word in Corvanta bestuur"},
        {"Connect more Learning Worlds", "Connect more Learning Worlds", "Koppel meer Leerwêrelde"},
        {"Explore providers and connect another Vadevera Varuv",
         "Explore providers and connect another Vadevera Varuv",
         "Verken verskaffers en koppel nog ’n Leerwêreld"},
        {"Open this player’s connected Vadevera Varuv to choose the correct centre.",
         "Open this player’s connected Vadevera Varuv to choose the correct centre.",
         "Maak hierdie speler se gekoppelde Leerwêreld oop om die regte sentrum te kies."},
    };
    // Callers share this one vector and cannot change it, so references and pointers to it stay
    // valid between calls.
    return rows;
}

// Adds the rows under the name "parent_actions"; calling it builds the table if nobody has read it
// yet.
void registerParentActionsCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("parent_actions"), &parentActionsCopyRows()});
}

// The rows are scanned in order and the first equal key wins, so a repeated key would hide the
// later row. The comparison is exact: "Create failed: " needs its trailing space, and a key with a
// curly apostrophe is not found through a straight one. "Log out" gives "Teken uit" with
// `afrikaans` set.
QString parentActionsText(const QString& english, bool afrikaans) {
    for (const ui::CopyRow& row : parentActionsCopyRows())
        if (english == QString::fromUtf8(row.key))
            return QString::fromUtf8(afrikaans ? row.afrikaans : row.english);
    // An unknown key comes back in English even when Afrikaans was asked for, so a changed English
    // text must be changed in its row as well.
    return english;
}

} // namespace tessaly::parent
