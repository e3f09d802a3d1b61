/*
 * Holds the English and Afrikaans wording of the family client in one constant table and serves it
 * in two ways. The registration hands the table to a shared copy catalog, while the text lookup
 * goes through an index of its own and works whether or not the registration has run. Both draw on
 * the same rows, so a change to a row reaches both.
 */
#include "app/features/family_core/family_client_copy.h"

#include "app/core/copy_index.h"

namespace tessaly::family {

namespace {

// Writes the English text twice, as the key and as the English wording, so the two cannot drift
// apart; the Afrikaans comes third. A long text may be split over several literals with no comma
// between them, because the compiler joins them into one. Commas inside the quotes do not split
// the macro's arguments. The name is undefined again after the table, which keeps it from leaking
// into the code below.
#define ROW(text, af)                                                                              \
    { text, text, af }

// Rewording an English text here also changes its key. The constants in client_text repeat some of
// these texts, so both places must change together; otherwise the lookup misses and an Afrikaans
// reader gets the English text. Punctuation is part of the key too, including the curly apostrophe
// in "player’s". The whole text tells rows apart: two rows begin with "This mission’s deadline has
// passed." and differ only in what follows, one asking for a new deadline and the other saying
// that no Raviz were awarded. A new row needs both languages, since the macro takes exactly two
// arguments.
const std::vector<ui::CopyRow> kRows{
    ROW("Please sign in to open My Family.", "Meld asseblief aan om My Gesin oop te maak."),
    ROW("Your account changed. Reopen My Family.",
        "Jou rekening het verander. Maak My Gesin weer oop."),
    ROW("Connect to refresh My Family. Your learning data is still saved.",
        "Maak ’n verbinding om My Gesin te verfris. Jou leerdata is steeds gestoor."),
    ROW("Your session has expired. Please sign in again.",
        "Jou sessie het verval. Meld asseblief weer aan."),
    ROW("This Family or Player is no longer available to your account.",
        "Hierdie Gesin of Speler is nie meer vir jou rekening beskikbaar nie."),
    ROW("This feature needs the Tessaly service update. Open the player’s existing tools "
        "meanwhile.",
        "Hierdie funksie het die Tessaly-diensopdatering nodig. Gebruik intussen die speler se "
        "bestaande gereedskap."),
    ROW("My Family or this Player is not available yet.",
        "My Gesin of hierdie Speler is nog nie beskikbaar nie."),
    ROW("This school record changed. Refresh before trying again.",
        "Hierdie skoolrekord het verander. Verfris voor jy weer probeer."),
    ROW("Check the marks, symbols, dates and original file.",
        "Kontroleer die punte, simbole, datums en oorspronklike lêer."),
    ROW("This calendar item changed or needs review. Refresh before trying again.",
        "Hierdie kalenderitem het verander of moet nagegaan word. Verfris voor jy weer probeer."),
    ROW("Check the Player, date, times and reminder, then try again.",
        "Kontroleer die Speler, datum, tye en herinnering, en probeer dan weer."),
    ROW("This Player link needs review. Please contact your centre.",
        "Hierdie Speler-koppeling moet nagegaan word. Kontak asseblief jou sentrum."),
    ROW("Could not start Kid Mode. Try again from your child’s card.",
        "Kon nie Kindermodus begin nie. Probeer weer vanaf jou kind se kaart."),
    ROW("This mission’s deadline has passed. Choose a new deadline.",
        "Hierdie sending se sperdatum is verby. Kies ’n nuwe sperdatum."),
    ROW("The mission could not be accepted. Check its game, level and reward, then try again.",
        "Die sending kon nie aanvaar word nie. Kontroleer die speletjie, vlak en beloning, en "
        "probeer dan weer."),
    ROW("Please wait a minute before trying again.",
        "Wag asseblief ’n minuut voor jy weer probeer."),
    ROW("Kid Mode could not connect. Please try again.",
        "Kindermodus kon nie koppel nie. Probeer asseblief weer."),
    ROW("My Family could not refresh. Please try again.",
        "My Gesin kon nie verfris nie. Probeer asseblief weer."),
    ROW("This game, level or language is no longer available for a Zovu mission. Refresh the "
        "available games.",
        "Hierdie speletjie, vlak of taal is nie meer vir ’n Zovu-sending beskikbaar nie. "
        "Verfris die beskikbare speletjies."),
    ROW("Your family needs more available Raviz for this reward. Check the parent Zovu wallet.",
        "Jou gesin het meer beskikbare Raviz vir hierdie beloning nodig. Kyk in die ouer se "
        "Zovu-beursie."),
    ROW("There are not enough available Raviz. Pending Team orders may have reserved some.",
        "Daar is nie genoeg beskikbare Raviz nie. Hangende Span-bestellings het dalk van hulle "
        "bespreek."),
    ROW("The reward collection changed. Refresh and review its prices before buying stock.",
        "Die beloningsversameling het verander. Verfris en hersien die pryse voor jy voorraad "
        "koop."),
    ROW("This ready-made reward has a fixed price. Choose Add stock to buy more.",
        "Hierdie klaargemaakte beloning het ’n vaste prys. Kies Voeg voorraad by om meer te "
        "koop."),
    ROW("This reward has sold out. Your parent can add more stock.",
        "Hierdie beloning is uitverkoop. Jou ouer kan meer voorraad byvoeg."),
    ROW("This reward changed. Refresh the shop before buying.",
        "Hierdie beloning het verander. Verfris die winkel voor jy koop."),
    ROW("You already requested this reward. Check your orders below.",
        "Jy het hierdie beloning reeds aangevra. Kyk na jou bestellings hieronder."),
    ROW("This order has already been reviewed. Refresh to see its result.",
        "Hierdie bestelling is reeds nagegaan. Verfris om die uitslag te sien."),
    ROW("This request was already used. Refresh your shop before trying another action.",
        "Hierdie versoek is reeds gebruik. Verfris jou winkel voor jy iets anders probeer."),
    ROW("Use the existing stock before adding more of this reward.",
        "Gebruik die bestaande voorraad voor jy meer van hierdie beloning byvoeg."),
    ROW("Your Team shop has reached its item limit.", "Jou Span-winkel het sy itemlimiet bereik."),
    ROW("This mission request already exists. Check the player’s missions before sending "
        "another.",
        "Hierdie sendingversoek bestaan reeds. Kyk na die speler se sendings voor jy nog een "
        "stuur."),
    ROW("This mission’s deadline has passed. No Raviz were awarded.",
        "Hierdie sending se sperdatum is verby. Geen Raviz is toegeken nie."),
    ROW("A matching completed game has not been confirmed yet. The saved result can be checked "
        "again online.",
        "’n Passende voltooide speletjie is nog nie bevestig nie. Die gestoorde uitslag kan "
        "weer aanlyn nagegaan word."),
    ROW("Your family has already received its starter Raviz. Check the parent Zovu wallet.",
        "Jou gesin het reeds sy begin-Raviz ontvang. Kyk in die ouer se Zovu-beursie."),
    ROW("There is not enough Razur for this transfer or reward.",
        "Daar is nie genoeg Razur vir hierdie oordrag of beloning nie."),
    ROW("The balance changed. Refresh and review the award.",
        "Die saldo het verander. Verfris en hersien die toekenning."),
    ROW("This request was used for another transfer. Refresh before continuing.",
        "Hierdie versoek is vir ’n ander oordrag gebruik. Verfris voor jy voortgaan."),
    ROW("This Player needs a reviewed reward-account migration.",
        "Hierdie Speler het ’n nagegane oorskakeling van die beloningsrekening nodig."),
    ROW("Razur approval is not available yet. No balance was changed.",
        "Razur-goedkeuring is nog nie beskikbaar nie. Geen saldo is verander nie."),
    ROW("Complete a verified Arcade mission after the challenge was created, then try again.",
        "Voltooi ’n bevestigde Arcade-sending nadat die uitdaging geskep is, en probeer dan "
        "weer."),
    ROW("That mission already completed a challenge. Complete another mission.",
        "Daardie sending het reeds ’n uitdaging voltooi. Voltooi ’n ander sending."),
    ROW("This reward already has a pending request.",
        "Hierdie beloning het reeds ’n hangende versoek."),
    ROW("This item has changed. Refresh before trying again.",
        "Hierdie item het verander. Verfris voor jy weer probeer."),
    ROW("Invalid school file.", "Ongeldige skoollêer."),
    ROW("School file too large.", "Skoollêer is te groot."),
    ROW("Enter the 10-digit code and a device name.",
        "Voer die 10-syferkode en ’n toestelnaam in."),
    ROW("Log out before pairing a Player.", "Meld af voor jy ’n Speler koppel."),
    ROW("Too many attempts. Wait a minute and try again.",
        "Te veel pogings. Wag ’n minuut en probeer weer."),
    ROW("This code is unavailable or expired. Ask your guardian for a new code.",
        "Hierdie kode is nie beskikbaar nie of het verval. Vra jou voog vir ’n nuwe kode."),
    ROW("Your session changed. Ask for a new pairing code.",
        "Jou sessie het verander. Vra vir ’n nuwe koppelkode."),
    ROW("Connect to pair this device. If the code was used, ask for a new one.",
        "Maak ’n internetverbinding om hierdie toestel te koppel. As die kode reeds gebruik is, "
        "vra vir ’n nuwe een."),
};

#undef ROW

} // namespace

// Returns a reference to the table itself, not a copy, and it stays valid while the program runs.
// The table is filled during static initialization, so a global initializer in another source file
// must not call this: the rows might not be built yet.
const std::vector<ui::CopyRow>& familyClientCopyRows() {
    return kRows;
}

// Passes the address of the table, which is sound because the vector has static storage and is
// const: it is never resized, so its rows do not move. The name given here is the one that callers
// of the catalog must use to reach these rows.
void registerFamilyClientCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("family_client"), &kRows});
}

// Takes the English text as the key in both languages. For "Invalid school file." it gives
// "Ongeldige skoollêer." when afrikaans is true and the same English sentence when it is false.
QString familyClientText(const QString& key, bool afrikaans) {
    // Built on the first call and kept for later ones, so the rows are indexed once. It cannot go
    // out of date, because the rows are const. The language guarantees that this first
    // construction happens once even when several threads arrive together.
    static const ui::CopyIndex index(kRows);
    // Binds to one of the two maps without copying it, so choosing the language costs nothing per
    // call.
    const auto& texts = afrikaans ? index.afrikaans : index.english;
    // The key doubles as the default, so a message without a row is still shown, in its own
    // wording, and the language flag then makes no difference. The caller gets no sign of the
    // miss: a forgotten row shows up only as English text on an Afrikaans screen.
    return texts.value(key, key);
}

} // namespace tessaly::family
