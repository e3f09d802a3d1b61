/*
 * Supplies the English and Afrikaans texts of the device, pairing and reconnect pages and looks
 * one up by its English wording. One row table feeds both routes: registration hands its address
 * to the catalog, and the lookup builds a hash from the same rows the first time Afrikaans is
 * asked for. Table and hash are function-local statics, built once and then only read, so neither
 * function depends on the other having run. A text with no row comes back as it was given, without
 * an error, so a wording changed at the place of use but not here shows in English on an Afrikaans
 * screen.
 */
#include "app/features/family_core/family_devices_copy.h"

#include <QHash>

namespace tessaly::family {

// A row is the key, the English text and the Afrikaans text, and here the first two are equal.
// Change them together: the lookup below hashes the English column, so a row whose two columns
// differ would be found by its English text and not by its key. Matching is exact, which makes the
// curly quotes and the ellipsis character part of the key; a straight apostrophe finds nothing.
// Keep "{name}" in both languages, or the Afrikaans text has no place for the name.
const std::vector<ui::CopyRow>& familyDevicesCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        // The parent's devices page.
        {"Child login & devices", "Child login & devices", "Kind se aanmelding en toestelle"},
        {"{name}\u2019s own space.", "{name}\u2019s own space.", "{name} se eie ruimte."},
        {"On their device, choose \u201cLogin as student\u201d. One code or QR connects just this "
         "child.",
         "On their device, choose \u201cLogin as student\u201d. One code or QR connects just this "
         "child.",
         "Kies \u201cMeld aan as leerder\u201d op hul toestel. Een kode of QR koppel net hierdie "
         "kind."},
        {"A little pause", "A little pause", "\u2019n Klein pouse"},
        {"Confirming device access\u2026", "Confirming device access\u2026",
         "Bevestig toesteltoegang\u2026"},
        {"Create a new login code", "Create a new login code", "Skep \u2019n nuwe aanmeldkode"},
        {"Scan or enter the code", "Scan or enter the code", "Skandeer of tik die kode in"},
        {"One use \u00b7 expires in 10 minutes", "One use \u00b7 expires in 10 minutes",
         "Een gebruik \u00b7 verval oor 10 minute"},
        {"Cancel pairing code", "Cancel pairing code", "Kanselleer koppelkode"},
        {"Connected devices", "Connected devices", "Gekoppelde toestelle"},
        {"Their adventures can travel", "Their adventures can travel", "Hul avonture kan saamreis"},
        {"Create a login code to connect their own device.",
         "Create a login code to connect their own device.",
         "Skep \u2019n aanmeldkode om hul eie toestel te koppel."},
        {"Removing this device leaves other sessions signed in.",
         "Removing this device leaves other sessions signed in.",
         "As jy hierdie toestel verwyder, bly ander sessies aangemeld."},
        {"Remove device", "Remove device", "Verwyder toestel"},
        // A device's status as the family service gives it; another word is shown as it came.
        {"active", "active", "aktief"},
        {"revoked", "revoked", "herroep"},
        {"Refresh devices", "Refresh devices", "Verfris toestelle"},
        {"More devices", "More devices", "Meer toestelle"},
        {"Remove device?", "Remove device?", "Verwyder toestel?"},
        {"Only {name} will lose access. Other devices stay signed in.",
         "Only {name} will lose access. Other devices stay signed in.",
         "Net {name} sal toegang verloor. Ander toestelle bly aangemeld."},
        {"Cancel", "Cancel", "Kanselleer"},
        {"Your account changed", "Your account changed", "Jou rekening het verander"},
        {"Reopen Family after signing in.", "Reopen Family after signing in.",
         "Maak Gesin weer oop n\u00e1 jy aangemeld het."},
        {"Your account changed. Reopen My Family.", "Your account changed. Reopen My Family.",
         "Jou rekening het verander. Maak My Gesin weer oop."},
        {"Could not update devices. Please try again.",
         "Could not update devices. Please try again.",
         "Kon nie toestelle bywerk nie. Probeer asseblief weer."},
        // The child's pairing page.
        {"Login as student", "Login as student", "Meld aan as leerder"},
        {"Ask your parent or guardian to open your student card and choose \u201cConnect "
         "device\u201d. Scan the QR code or enter the 10-digit code shown there.",
         "Ask your parent or guardian to open your student card and choose \u201cConnect "
         "device\u201d. Scan the QR code or enter the 10-digit code shown there.",
         "Vra jou ouer of voog om jou leerderkaart oop te maak en \u201cKoppel toestel\u201d "
         "te kies. Skandeer die QR-kode of tik die 10-syfer-kode in wat daar gewys word."},
        {"Device name", "Device name", "Toestelnaam"},
        {"10-digit pairing code", "10-digit pairing code", "10-syfer-koppelkode"},
        {"Enter code", "Enter code", "Tik kode in"},
        {"Pairing\u2026", "Pairing\u2026", "Koppel tans\u2026"},
        {"Pairing needs an internet connection. Never enter your parent\u2019s password here.",
         "Pairing needs an internet connection. Never enter your parent\u2019s password here.",
         "Koppeling het \u2019n internetverbinding nodig. Moet nooit jou ouer se wagwoord hier "
         "intik nie."},
        {"Could not pair. Please try again.", "Could not pair. Please try again.",
         "Kon nie koppel nie. Probeer asseblief weer."},
        // The reconnect page.
        {"Let\u2019s connect again", "Let\u2019s connect again", "Kom ons koppel weer"},
        {"This device needs to be connected again. Ask your grown-up for a new code. Your saved "
         "learning stays with you.",
         "This device needs to be connected again. Ask your grown-up for a new code. Your saved "
         "learning stays with you.",
         "Hierdie toestel moet weer gekoppel word. Vra jou grootmens vir \u2019n nuwe kode. Jou "
         "gestoorde leerwerk bly by jou."},
        {"I\u2019m a Player", "I\u2019m a Player", "Ek is \u2019n Speler"},
        {"Grown-up sign in", "Grown-up sign in", "Grootmens meld aan"},
        // A page kept for one signed-in scope.
        {"Your account changed. Please reopen this screen.",
         "Your account changed. Please reopen this screen.",
         "Jou rekening het verander. Maak asseblief hierdie skerm weer oop."},
        {"Close", "Close", "Maak toe"},
    };
    return rows;
}

// The address passed on is that of a static table, so it stays valid until the program ends,
// however long the catalog holds it.
void registerFamilyDevicesCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("family_devices"), &familyDevicesCopyRows()});
}

// "Cancel" with afrikaans set gives "Kanselleer", while a device status that has no row, say
// "paused", gives "paused" again. "{name}" is left in the result for the caller to fill.
QString familyDevicesText(const QString& english, bool afrikaans) {
    // English leaves before the hash is touched, so a run that stays in English never builds it.
    if (!afrikaans)
        return english;
    // The lambda runs once, on the first Afrikaans request; C++ makes other threads wait while a
    // local static is being initialised.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        // Inserting an existing key into a QHash replaces its value, so if two rows shared an
        // English text the later one would win. The row literals are read as UTF-8, which keeps
        // the curly quotes and accented letters whole.
        for (const ui::CopyRow& row : familyDevicesCopyRows())
            t.insert(QString::fromUtf8(row.english), QString::fromUtf8(row.afrikaans));
        return t;
    }();
    // The second argument is the fallback, which is how an unknown text returns unchanged instead
    // of empty.
    return table.value(english, english);
}

} // namespace tessaly::family
