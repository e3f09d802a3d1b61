/*
 * Holds the English and Afrikaans texts of the family hub and its link dialog and finds the one to
 * show. One static table feeds both ways out: the copy catalogue is given its address, and the
 * direct lookup builds a hash from it once. A text the hash lacks is passed on to the family
 * client's lookup, so failure texts of that client and the hub's own can go through the same call.
 */
#include "app/features/family_hub/family_hub_copy.h"

#include "app/features/family_core/family_client_copy.h"

#include <QHash>

namespace tessaly::family {

// The table is built on the first call and then lives until the program ends.
// registerFamilyHubCopy hands out its address, so it must stay a static and not become a value
// returned by copy.
const std::vector<ui::CopyRow>& familyHubCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        // The hub page.
        {"Refresh", "Refresh", "Herlaai"},
        {"Your team, together.", "Your team, together.", "Julle span, saam."},
        {"Connecting your family\u2026", "Connecting your family\u2026",
         "Koppel tans jou gesin\u2026"},
        {"A little pause", "A little pause", "\u2019n Klein pouse"},
        {"Your account changed", "Your account changed", "Jou rekening het verander"},
        {"Reopen Family after signing in.", "Reopen Family after signing in.",
         "Maak Gesin weer oop nadat jy aangemeld het."},
        {"Your family starts here", "Your family starts here", "Jou gesin begin hier"},
        {"Connect the learners already linked to your account. Their learning stays together.",
         "Connect the learners already linked to your account. Their learning stays together.",
         "Koppel die leerders wat reeds aan jou rekening gekoppel is. Hul leerwerk bly saam."},
        {"Create my family", "Create my family", "Skep my gesin"},
        {"Family context", "Family context", "Gesinskonteks"},
        {"Members", "Members", "Lede"},
        {"Linked learner", "Linked learner", "Gekoppelde leerder"},
        {"Home Player", "Home Player", "Tuisspeler"},
        {"Bring their adventures together", "Bring their adventures together",
         "Bring hul avonture saam"},
        {"Link an existing learner or Player to begin.",
         "Link an existing learner or Player to begin.",
         "Koppel \u2019n bestaande leerder of Speler om te begin."},
        {"More members", "More members", "Meer lede"},
        {"Link an existing child", "Link an existing child", "Koppel \u2019n bestaande kind"},
        {"More families", "More families", "Meer gesinne"},
        {"Family is not available", "Family is not available", "Gesin is nie beskikbaar nie"},
        {"Your existing learning remains available.", "Your existing learning remains available.",
         "Jou bestaande leerwerk bly beskikbaar."},
        {"My Team could not refresh. Please try again.",
         "My Team could not refresh. Please try again.",
         "My Span kon nie herlaai nie. Probeer asseblief weer."},
        {"Your account changed. Reopen My Team.", "Your account changed. Reopen My Team.",
         "Jou rekening het verander. Maak My Span weer oop."},
        // The link dialog.
        {"Link an existing Player", "Link an existing Player", "Koppel \u2019n bestaande Speler"},
        {"No linked profiles are available. Add a Player from your parent dashboard, then "
         "refresh.",
         "No linked profiles are available. Add a Player from your parent dashboard, then "
         "refresh.",
         "Geen gekoppelde profiele is beskikbaar nie. Voeg \u2019n Speler by op jou "
         "ouerpaneelbord en herlaai dan."},
        {"More Players", "More Players", "Meer Spelers"},
        {"Cancel", "Cancel", "Kanselleer"},
    };
    return rows;
}

void registerFamilyHubCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("family_hub"), &familyHubCopyRows()});
}

QString familyHubText(const QString& english, bool afrikaans) {
    // English needs no lookup, so the hash below is not built until the first Afrikaans request.
    if (!afrikaans)
        return english;
    // The key is the whole English text, compared letter by letter. "Your account changed" and
    // "Your account changed. Reopen My Team." are two keys, and changing a text in hub_text
    // without its row here makes the lookup miss.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const ui::CopyRow& row : familyHubCopyRows())
            t.insert(QString::fromUtf8(row.english), QString::fromUtf8(row.afrikaans));
        return t;
    }();
    const auto found = table.constFind(english);
    if (found != table.constEnd())
        return *found;
    // Reached for a text without a row here, such as a failure text of the family client.
    return familyClientText(english, true);
}

} // namespace tessaly::family
