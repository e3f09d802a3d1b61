// The interface copy of Tessaly in English and Afrikaans. Keys and order are fixed: both
// languages of a table hold the same keys in the same order.
#include "app/core/copy_tables.h"

#include "app/core/help_number_text.h"

#include <stdexcept>

namespace tessaly::ui {
namespace copy_tables {

// Built on the first call and kept until the program ends, so the pointer that registerShellCopy
// takes stays valid for later readers. C++ guards the first construction, so two threads calling
// at once get one finished vector. The rows hold bare pointers to string literals, so building the
// table copies no text. CopyCatalog::text and CopyIndex decode them with fromUtf8, which needs the
// literals to be UTF-8 for letters such as ê and ’.
const std::vector<CopyRow>& tessaly() {
    // Words in braces, such as {provider}, are plain text here and come out of the catalog
    // unreplaced, so the code that shows them has to fill them in, and both languages of a row
    // need the same names. A key must stand once: with two rows of one key, CopyCatalog::text
    // would return the first and CopyIndex the last. The help number must be a macro that expands
    // to a string literal, because the compiler joins it with the texts on either side.
    static const std::vector<CopyRow> rows{
        {"team", "My Team", "My Span"},
        {"players", "Players", "Spelers"},
        {"play", "Play", "Speel"},
        {"missions", "My Missions", "My Missies"},
        {"worlds", "Learning Worlds", "Leerwêrelde"},
        {"rewards", "Rewards", "Belonings"},
        {"worlds.description",
         "Your connected learning providers. Each has its own lessons and services.",
         "Jou gekoppelde leerinstansies. Elkeen het eie lesse en dienste."},
        {"worlds.open", "Open Vadevera Varuv", "Maak Leerwêreld oop"},
        {"worlds.close", "Close", "Maak toe"},
        {"worlds.empty", "No Vadevera Varuv connected yet", "Nog geen Leerwêreld gekoppel nie"},
        {"worlds.connect", "Connect a Vadevera Varuv", "Koppel ’n Leerwêreld"},
        {"worlds.connectTo", "Connect to {provider}", "Koppel aan {provider}"},
        {"worlds.directory",
         "Connect your first Vadevera Varuv or explore more providers. Already enrolled? Sign in "
         "with your provider account.",
         "Koppel jou eerste Leerwêreld of verken meer instansies. Reeds ingeskryf? Meld met jou "
         "rekening by die instansie aan."},
        {"worlds.enrol", "Enrol with Vessa Dravek", "Skryf by Vessa Dravek in"},
        {"worlds.enrolDetail",
         "New enrolment? Open WhatsApp and send Help to " TESSALY_ENROLMENT_HELP_NUMBER_TEXT ".",
         "Nuwe inskrywing? Maak WhatsApp oop en stuur Help na " TESSALY_ENROLMENT_HELP_NUMBER_TEXT
         "."},
        {"worlds.enrolFailed",
         "Could not open WhatsApp. Send Help to " TESSALY_ENROLMENT_HELP_NUMBER_TEXT ".",
         "Kon nie WhatsApp oopmaak nie. Stuur Help na " TESSALY_ENROLMENT_HELP_NUMBER_TEXT "."},
        {"worlds.provider", "CONNECTED LEARNING PROVIDER", "GEKOPPELDE LEERINSTANSIE"},
        {"worlds.enter", "Enter this world", "Gaan hierdie wêreld binne"},
        {"worlds.return", "Back to Tessaly", "Terug na Tessaly"},
        {"worlds.unavailable", "No shared activities are available in this world yet.",
         "Daar is nog geen gedeelde aktiwiteite in hierdie wêreld nie."},
        {"worlds.changed", "Your account changed. Reopen your Vadevera Varuv.",
         "Jou rekening het verander. Maak jou Leerwêreld weer oop."},
        {"worlds.scope", "Lessons, schedules and reports stay with this learning provider.",
         "Lesse, roosters en verslae bly by hierdie leerinstansie."},
        {"worlds.connectError", "We could not load Learning Worlds. Please try again.",
         "Ons kon nie Leerwêrelde laai nie. Probeer asseblief weer."},
        {"worlds.account",
         "Use the parent or guardian account you already have with this learning provider.",
         "Gebruik die ouer- of voogrekening wat jy reeds by hierdie leerinstansie het."},
        {"worlds.email", "Provider account email", "Leerinstansie se rekening-e-pos"},
        {"password", "Password", "Wagwoord"},
        {"cancel", "Cancel", "Kanselleer"},
        {"retry", "Try again", "Probeer weer"},
        {"refresh", "Refresh", "Verfris"},
        {"worlds.signIn", "Sign in & connect", "Meld aan en koppel"},
        {"worlds.connecting", "Connecting…", "Besig om te koppel…"},
        {"worlds.enterCredentials", "Enter your email and password.",
         "Voer jou e-posadres en wagwoord in."},
        {"worlds.connectFailed", "Could not connect. Please try again.",
         "Kon nie koppel nie. Probeer asseblief weer."},
        {"worlds.availableEmpty", "No Learning Worlds are available yet.",
         "Daar is nog geen Leerwêrelde beskikbaar nie."},
        {"worlds.notAvailable", "Online connection is not available yet",
         "Aanlyn koppeling is nog nie beskikbaar nie"},
        {"worlds.connected", "Connected · use your existing provider account",
         "Gekoppel · gebruik jou bestaande rekening"},
        {"worlds.existing", "Use your existing provider account", "Gebruik jou bestaande rekening"},
        {"kid.missions", "Missions", "Missies"},
        {"kid.games", "Games & skills", "Speletjies en vaardighede"},
        {"kid.worlds", "Lessons from your provider", "Lesse van jou leerinstansie"},
        {"kid.rewards", "My rewards", "My belonings"},
        {"kid.me", "Me", "Ek"},
        {"kid.space", "MY SPACE", "MY RUIMTE"},
        {"kid.explore", "Let’s explore your Lumarok!", "Kom verken jou Lumarok!"},
        {"kid.chooseAdventure", "Choose your adventure", "Kies jou avontuur"},
        {"kid.upcoming", "See what is coming up", "Kyk wat kom"},
        {"kid.discoveries", "Your next discoveries", "Jou volgende ontdekkings"},
        {"language", "Language", "Taal"},
        {"lesson", "Lesson", "Les"},
        {"reports", "Reports", "Verslae"},
        {"schedule", "Schedule", "Rooster"},
        {"invoices", "Invoices", "Fakture"},
        {"self.play", "Play on my own", "Speel op my eie"},
        {"provider.assigned", "Assigned for {player}", "Toegewys aan {player}"},
        {"provider.progress", "Shared progress for {player}", "Gedeelde vordering vir {player}"},
        {"provider.times", "Lesson times for {player}", "Lestye vir {player}"},
        {"provider.from", "From {provider}", "Van {provider}"},
        {"provider.connected", "Connected learning", "Gekoppelde leerwerk"},
        {"provider.lessonReady", "A lesson is ready", "’n Les is gereed"},
        {"provider.update", "New learning update", "Nuwe leerwerk"},
        {"provider.savedPlayers",
         "Showing your last confirmed players. Connect to refresh linked learners.",
         "Jou laaste bevestigde spelers word gewys. Koppel om leerders te verfris."},
        {"provider.badgeHelp",
         "The small logo shows their learning provider. A glow means something new is ready.",
         "Die klein logo wys hul leerinstansie. ’n Gloed beteken iets nuuts is gereed."},
        {"provider.lesson", "Home lesson", "Tuisles"},
        {"provider.lessonDetail", "Sent by {provider} · {player}’s home lesson",
         "Van {provider} · {player} se tuisles"},
        {"player.default", "Your child", "Jou kind"},
        {"player.identity", "Your Tessaly player", "Jou Tessaly-speler"},
        {"player.tessaly", "{name}’s Tessaly", "{name} se Tessaly"},
        {"player.practiceDetail", "Choose practice, explore skills and see progress",
         "Kies oefeninge, verken vaardighede en sien vordering"},
        {"player.edit", "Edit player", "Wysig speler"},
        {"player.editDetail", "Name, avatar and learning language", "Naam, avatar en leertaal"},
        {"player.connect", "Connect a Vadevera Varuv", "Koppel ’n Leerwêreld"},
        {"player.connectDetail", "Find a centre to support their learning",
         "Vind ’n sentrum om hul leer te ondersteun"},
        {"arcade.title", "Tessaly Arcade", "Tessaly Arcade"},
        {"arcade.choose", "Choose a game", "Kies ’n speletjie"},
        {"arcade.progress", "Arcade progress", "Arcade-vordering"},
        {"arcade.progressDetail", "Games played, skills practised and confirmed XP",
         "Speletjies gespeel, vaardighede geoefen en bevestigde XP"},
        {"shop.title", "Tessaly Shop", "Tessaly-winkel"},
        {"shop.detail", "Use confirmed Razur in Tessaly", "Gebruik bevestigde Razur in Tessaly"},
        {"zovu.title", "Raviz", "Raviz"},
        {"zovu.detail", "Family missions and rewards", "Gesinsmissies en -belonings"},
        {"player.options", "More options", "Meer opsies"},
        {"player.optionsDetail", "Devices, pairing and player settings",
         "Toestelle, koppeling en spelerinstellings"},
        {"assessment.chooseProvider",
         "Open this player’s connected Vadevera Varuv to choose the correct centre.",
         "Maak hierdie speler se gekoppelde Leerwêreld oop om die regte sentrum te kies."},
        {"assessment.draft", "Prepare a request", "Berei ’n versoek voor"},
        {"assessment.localOnly",
         "Saved on this device only. Contact your learning provider to arrange an assessment; this "
         "draft is not sent automatically.",
         "Slegs op hierdie toestel gestoor. Kontak jou leerinstansie om ’n evaluering te reël; "
         "hierdie konsep word nie outomaties gestuur nie."},
        {"assessment.save", "Save request on this device", "Stoor versoek op hierdie toestel"},
        {"assessment.saved", "Request saved on this device. It has not been sent to your centre.",
         "Versoek op hierdie toestel gestoor. Dit is nie na jou sentrum gestuur nie."},
        {"assessment.date", "Preferred date & time", "Voorkeurdatum en -tyd"},
        {"assessment.pickDate", "Pick date", "Kies datum"},
        {"assessment.pickTime", "Pick time", "Kies tyd"},
        {"assessment.notes", "Notes (optional)", "Notas (opsioneel)"},
        {"parent.practiceUnavailable", "Practice is not available for this player yet.",
         "Oefening is nog nie vir hierdie speler beskikbaar nie."},
        {"self.description",
         "Tessaly practice and games at home, apart from your learning provider.",
         "Tessaly-oefening en speletjies tuis, apart van jou leerinstansie."},
    };
    return rows;
}

} // namespace copy_tables

// Checks the table before touching the map, so a refused table leaves the catalog as it was. Only
// a pointer to the rows is kept, so the vector must outlive the catalog's use of it. There is no
// lock: register the tables before other threads read.
void CopyCatalog::add(CopyTable table) {
    // Refusing null here is what lets text() dereference rows without a check. A vector with no
    // rows passes, and a lookup in it returns the key.
    if (table.name.isEmpty() || !table.rows)
        throw std::logic_error("a copy table needs a name and rows");
    // Copied before the move below: the table gives up its own name there, and the name is still
    // needed as map key and in the error message.
    const QString name = table.name;
    // emplace does not replace an entry, so on a repeated name the first table stays in force and
    // second is false. For example, registerShellCopy called twice on one catalog throws at the
    // second call, with tessaly in the message.
    if (!tables_.emplace(name, std::move(table)).second)
        throw std::logic_error("copy table registered twice: " + name.toStdString());
}

// Matches the whole name, case included, and gives null when nothing is registered under it. The
// pointer aims into a map node, which stays in place while further tables are added.
const CopyTable* CopyCatalog::find(const QString& name) const {
    const auto it = tables_.find(name);
    return it == tables_.end() ? nullptr : &it->second;
}

// The order is that of the map, sorted by name, not that of registration: adding tessaly and then
// arcade gives arcade, tessaly.
QStringList CopyCatalog::names() const {
    QStringList names;
    for (const auto& entry : tables_)
        names << entry.first;
    return names;
}

// Walks the rows from the top on each call, so a key costs more the further down it stands;
// CopyIndex answers from a hash instead. In the shell's table, play with afrikaans set matches at
// the third row and gives Speel, and without it gives Play. A key such as play.now matches no row
// and comes back as play.now.
QString CopyCatalog::text(const QString& table, const QString& key, bool afrikaans) const {
    const CopyTable* t = find(table);
    // An unknown table looks the same to the caller as an unknown key, so a forgotten registration
    // raises no error here.
    if (!t)
        return key;
    // Encoded once, so that rows are compared as bytes and their keys need no decoding.
    const QByteArray k = key.toUtf8();
    for (const CopyRow& row : *t->rows) {
        if (k != row.key)
            continue;
        // A missing text is a null pointer and falls through to the English line; an empty text is
        // not null and is returned as it is.
        if (afrikaans && row.afrikaans)
            return QString::fromUtf8(row.afrikaans);
        // A row with a null English text gives its key, even when it has an Afrikaans text and
        // English was asked for.
        return QString::fromUtf8(row.english ? row.english : row.key);
    }
    return key;
}

void registerShellCopy(CopyCatalog& catalog) {
    // Stores the address of the static vector, so the catalogs filled this way share one set of
    // rows.
    catalog.add({QStringLiteral("tessaly"), &copy_tables::tessaly()});
}

} // namespace tessaly::ui
