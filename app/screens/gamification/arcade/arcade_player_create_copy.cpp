/*
 * Supplies the English and Afrikaans wording for creating, editing and deleting a player,
 * including messages that come from a service and not from the form itself. One static table is
 * the single source: registration hands it to the shared copy catalog, and the text lookup indexes
 * the same rows by key. Both the table and the index are built on first use and never change
 * afterwards, so a new text needs only a new row. The lookup also fills in named placeholders, and
 * a key without a row comes back as its own text.
 */
#include "app/screens/gamification/arcade/arcade_player_create_copy.h"

#include <QHash>

namespace tessaly::arcade {

// In each row the key is the English text itself and the last column is the Afrikaans. Rewording
// the English in a caller therefore also changes the key it looks up, and that text loses its
// translation until the row follows. Placeholders such as {n} must be spelled the same in both
// languages, because one set of values fills either.
const std::vector<ui::CopyRow>& arcadePlayerCreateCopyRows() {
    // A function-local static is initialised once, on the first call, so callers do not depend on
    // the order in which globals are constructed.
    static const std::vector<ui::CopyRow> rows{
        {"Go back", "Go back", "Gaan terug"},
        {"Your new explorer", "Your new explorer", "Jou nuwe ontdekker"},
        {"Your explorer profile", "Your explorer profile", "Jou ontdekkerprofiel"},
        {"HELLO, SPACE CADET", "HELLO, SPACE CADET", "HALLO, RUIMTEKADET"},
        {"Adventure looks good on you.", "Adventure looks good on you.", "Avontuur pas jou mooi."},
        {"Choose your look and a name to play with.", "Choose your look and a name to play with.",
         "Kies jou voorkoms en ’n naam om mee te speel."},
        {"Your Lumarok character", "Your Lumarok character", "Jou Lumarok-karakter"},
        {"Avatar {n}", "Avatar {n}", "Avatar {n}"},
        {"Explorer name", "Explorer name", "Ontdekkernaam"},
        {"Your name or nickname", "Your name or nickname", "Jou naam of bynaam"},
        {"Choose a name for your explorer.", "Choose a name for your explorer.",
         "Kies ’n naam vir jou ontdekker."},
        {"School grade", "School grade", "Skoolgraad"},
        {"Grade R", "Grade R", "Graad R"},
        {"Grade {n}", "Grade {n}", "Graad {n}"},
        {"Choose your school grade.", "Choose your school grade.", "Kies jou skoolgraad."},
        {"Game language", "Game language", "Speltaal"},
        {"English", "English", "Engels"},
        {"Afrikaans", "Afrikaans", "Afrikaans"},
        {"Create and play", "Create and play", "Skep en speel"},
        {"Save changes", "Save changes", "Stoor veranderinge"},
        {"Saving your explorer…", "Saving your explorer…", "Jou ontdekker word gestoor…"},
        {"Delete player", "Delete player", "Skrap speler"},
        {"Deleting…", "Deleting…", "Skrap tans…"},
        {"Failed to save: ", "Failed to save: ", "Kon nie stoor nie: "},
        {"Failed to delete: ", "Failed to delete: ", "Kon nie skrap nie: "},
        {"Delete player?", "Delete player?", "Skrap speler?"},
        {"This removes this player from your account and the leaderboards on all devices.",
         "This removes this player from your account and the leaderboards on all devices.",
         "Dit verwyder hierdie speler van jou rekening en die ranglyste op alle toestelle."},
        {"Cancel", "Cancel", "Kanselleer"},
        {"Delete", "Delete", "Skrap"},
        // The service's texts that reach this screen.
        {"Connect and sign in to add a player.", "Connect and sign in to add a player.",
         "Koppel en meld aan om ’n speler by te voeg."},
        {"The new player could not be verified. Refresh your players and try again.",
         "The new player could not be verified. Refresh your players and try again.",
         "Die nuwe speler kon nie bevestig word nie. Verfris jou spelers en probeer weer."},
        {"Your account changed. Reopen your players.", "Your account changed. Reopen your players.",
         "Jou rekening het verander. Maak jou spelers weer oop."},
        {"Player not found for this parent.", "Player not found for this parent.",
         "Speler nie vir hierdie ouer gevind nie."},
        {"Connect to the internet to delete this online player.",
         "Connect to the internet to delete this online player.",
         "Koppel aan die internet om hierdie aanlyn speler te skrap."},
        {"Open this player from your parent dashboard to connect it to your account.",
         "Open this player from your parent dashboard to connect it to your account.",
         "Maak hierdie speler vanaf jou ouerpaneelbord oop om dit aan jou rekening te koppel."},
        {"This player is saved for another account or tenant.",
         "This player is saved for another account or tenant.",
         "Hierdie speler is vir ’n ander rekening of huurder gestoor."},
        {"This saved player belongs to a different account or tenant.",
         "This saved player belongs to a different account or tenant.",
         "Hierdie gestoorde speler behoort aan ’n ander rekening of huurder."},
        {"Still uploading saved games. Sync will continue shortly.",
         "Still uploading saved games. Sync will continue shortly.",
         "Gestoorde speletjies word nog opgelaai. Sinkronisering gaan binnekort voort."},
        {"Could not sync right now. Your progress is saved on this device.",
         "Could not sync right now. Your progress is saved on this device.",
         "Kon nie nou sinkroniseer nie. Jou vordering is op hierdie toestel gestoor."},
        {"Could not connect to your online games. Your progress is saved on this device.",
         "Could not connect to your online games. Your progress is saved on this device.",
         "Kon nie aan jou aanlyn speletjies koppel nie. Jou vordering is op hierdie toestel "
         "gestoor."},
        {"Your account changed. Reopen this player to sync.",
         "Your account changed. Reopen this player to sync.",
         "Jou rekening het verander. Maak hierdie speler weer oop om te sinkroniseer."},
        {"Connect and sign in to sync rewards. Your progress is saved on this device.",
         "Connect and sign in to sync rewards. Your progress is saved on this device.",
         "Koppel en meld aan om belonings te sinkroniseer. Jou vordering is op hierdie toestel "
         "gestoor."},
        {"Your account changed. Sign in again.", "Your account changed. Sign in again.",
         "Jou rekening het verander. Meld weer aan."},
        {"Your owned items are kept. Shopping and outfit changes will return when the new "
         "rewards shop is connected.",
         "Your owned items are kept. Shopping and outfit changes will return when the new "
         "rewards shop is connected.",
         "Jou items word gehou. Inkopies en voorkomsveranderinge keer terug wanneer die nuwe "
         "beloningswinkel gekoppel is."},
        {"Sign in to save your Razur and avatar online.",
         "Sign in to save your Razur and avatar online.",
         "Meld aan om jou Razur en avatar aanlyn te stoor."},
        {"Sign in to change your online avatar.", "Sign in to change your online avatar.",
         "Meld aan om jou aanlyn avatar te verander."},
        {"Unlock this cosmetic first.", "Unlock this cosmetic first.",
         "Ontsluit eers hierdie voorkoms."},
    };
    return rows;
}

void registerArcadePlayerCreateCopy(ui::CopyCatalog& catalog) {
    // The catalog receives the address of the table, not a temporary. The static vector outlives
    // this call, so the pointer stays valid for later use.
    catalog.add({QStringLiteral("arcade_player_create"), &arcadePlayerCreateCopyRows()});
}

// Matching is exact, down to case, the single-character ellipsis and trailing spaces: "Failed to
// save: " is found, "Failed to save:" is not. Names in `values` are given without their braces.
QString arcadePlayerCreateText(const QString& key, bool afrikaans,
                               const QList<QPair<QString, QString>>& values) {
    // The lambda runs once and its result is kept, so later calls cost one hash lookup and not a
    // scan of the rows.
    static const QHash<QString, QPair<QString, QString>> texts = [] {
        QHash<QString, QPair<QString, QString>> out;
        // Keys must be unique, since inserting a repeated key would replace the earlier row's
        // texts. The UTF-8 conversion keeps characters such as the ellipsis and the curly
        // apostrophe in ’n intact.
        for (const ui::CopyRow& row : arcadePlayerCreateCopyRows())
            out.insert(QString::fromUtf8(row.key),
                       {QString::fromUtf8(row.english), QString::fromUtf8(row.afrikaans)});
        return out;
    }();
    const auto it = texts.constFind(key);
    // The iterator's arrow reaches the stored pair, so `first` is English and `second` is
    // Afrikaans. An unlisted message is shown as it arrived, even when Afrikaans is asked for.
    QString text = it == texts.constEnd() ? key : (afrikaans ? it->second : it->first);
    // "Grade {n}" in Afrikaans with n = 4 starts as "Graad {n}" and becomes "Graad 4". Each pair
    // replaces every occurrence in list order, so a value that contains a later pair's placeholder
    // is itself expanded. A placeholder with no matching pair stays visible, braces included. Only
    // the local string changes; the stored text is untouched.
    for (const auto& [name, value] : values)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}

} // namespace tessaly::arcade
