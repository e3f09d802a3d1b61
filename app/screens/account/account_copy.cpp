/*
 * Holds the learner and updates screens' texts as one table of key, English and Afrikaans, and
 * answers lookups in it. registerAccountCopy() hands the same table to the copy catalog, while
 * accountText() searches it directly and picks the language from the given widget at the moment of
 * the call. A text already placed in a widget therefore doesn't change by itself when the language
 * does. noticesFor() stands apart and finds or makes the snack bar host for a screen.
 */
#include "app/screens/account/account_copy.h"

#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"

#include <cstring>

namespace tessaly::screens {

// Keys are matched by exact spelling, so renaming one means changing its callers too. Texts that
// end in a space, such as "Birth Date: ", are prefixes: the caller appends the value, and the
// space must stay in both languages.
const std::vector<ui::CopyRow>& accountCopyRows() {
    // Built at the first call and kept until the program ends, so the returned reference and the
    // pointer given to the catalog stay valid.
    static const std::vector<ui::CopyRow> rows{
        // Creating a learner.
        {"create.title", "Create Student", "Skep Leerder"},
        {"create.avatar", "Choose Avatar", "Kies Avatar"},
        {"create.name", "Full Name", "Volle Naam"},
        {"create.required", "Required", "Verpligtend"},
        {"create.grade", "School Grade", "Skoolgraad"},
        {"create.approval", "Get approved by a Vessa Dravek Reading Centre",
         "Kry goedkeuring van 'n Vessa Dravek-leessentrum"},
        {"create.approval.line",
         "Pick this if you want the centre to approve and enable evaluations or online lessons.",
         "Kies dit as jy wil hê die sentrum moet evaluerings of aanlynlesse goedkeur en "
         "aanskakel."},
        {"create.online", "Online student", "Aanlyn leerder"},
        {"create.online.line", "Assign immediately as Do at Home",
         "Ken dadelik toe as Doen by die Huis"},
        {"create.language", "Language", "Taal"},
        {"create.birth.pick", "Pick Birth Date", "Kies Geboortedatum"},
        {"create.birth.picked", "Birth Date: ", "Geboortedatum: "},
        {"create.birth.ok", "OK", "OK"},
        {"create.birth.cancel", "Cancel", "Kanselleer"},
        {"create.save", "Save Student", "Stoor Leerder"},
        {"create.missing", "Please fill all required fields",
         "Vul asseblief al die verpligte velde in"},
        {"create.failed", "Save failed: ", "Stoor het misluk: "},
        // Editing a learner's profile.
        {"edit.back", "Go back", "Gaan terug"},
        {"edit.title", "Student profile", "Leerderprofiel"},
        {"edit.name.managed", "Name managed in Corvanta", "Naam word in Corvanta bestuur"},
        {"edit.details", "Learning details", "Leerbesonderhede"},
        {"edit.details.line", "Choose their school grade and learning language.",
         "Kies hul skoolgraad en leertaal."},
        {"edit.grade", "School grade", "Skoolgraad"},
        {"edit.language", "Learning language", "Leertaal"},
        {"edit.choose", "Choose ", "Kies "},
        {"edit.save", "Save changes", "Stoor veranderinge"},
        {"edit.saving", "Saving…", "Stoor tans…"},
        {"edit.failed",
         "Could not save. Check your connection and reopen this student if your account changed.",
         "Kon nie stoor nie. Kontroleer jou verbinding en maak hierdie leerder weer oop as jou "
         "rekening verander het."},
        {"edit.default.name", "Student", "Leerder"},
        // About and updates.
        {"updates.title", "About & updates", "Oor en opdaterings"},
        {"updates.product", "Tessaly", "Tessaly"},
        {"updates.reading", "Reading installed version…", "Lees tans die geïnstalleerde weergawe…"},
        {"updates.unavailable", "Installed version unavailable. Please contact support.",
         "Geïnstalleerde weergawe nie beskikbaar nie. Kontak asseblief ondersteuning."},
        {"updates.version", "Installed version: ", "Geïnstalleerde weergawe: "},
        {"updates.build", "Build: ", "Bou: "},
        {"updates.check", "Check for updates", "Soek opdaterings"},
        {"updates.opened", "Update check opened. Follow the updater window for the result.",
         "Opdateringsoektog is oopgemaak. Volg die opdateringsvenster vir die uitslag."},
        {"updates.failed",
         "The updater could not open. Keep your installed app and contact support with the "
         "version shown above.",
         "Die opdateerder kon nie oopmaak nie. Hou jou geïnstalleerde toep en kontak "
         "ondersteuning met die weergawe hierbo."},
        {"updates.no.handler",
         "Update checking is available in installed Windows and macOS desktop releases.",
         "Opdateringsoektogte is beskikbaar in geïnstalleerde Windows- en "
         "macOS-rekenaarweergawes."},
    };
    return rows;
}

// Passes the table's address under the group name "account"; this relies on the table being
// static.
void registerAccountCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("account"), &accountCopyRows()});
}

// With "create.save" the result is "Stoor Leerder" under an Afrikaans scope and "Save Student"
// otherwise. The key must be a non-null, terminated string because it goes to strcmp.
QString accountText(const QWidget* context, const char* key) {
    const bool afrikaans = ui::TessalyCopy::of(context).isAfrikaans();
    // The first matching row wins, so a second row with the same key would not be reached.
    // Decoding as UTF-8 keeps letters such as ê and ï intact.
    for (const ui::CopyRow& row : accountCopyRows())
        if (std::strcmp(row.key, key) == 0)
            return QString::fromUtf8(afrikaans ? row.afrikaans : row.english);
    // An unknown key is returned as its own text, so a misspelling shows up on screen instead of
    // leaving a blank.
    return QString::fromUtf8(key);
}

// Returns a host in either case, so callers need no null check.
ui::SnackBarHost* noticesFor(QWidget* screen) {
    if (auto* host = ui::SnackBarHost::of(screen))
        return host;
    return new ui::SnackBarHost(screen);
}

} // namespace tessaly::screens
