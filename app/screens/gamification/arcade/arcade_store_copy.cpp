/*
 * Holds the English and Afrikaans wording of the store and leaderboard pages and turns a key into
 * finished text. One table of rows serves two users: registerArcadeStoreCopy() hands its address
 * to the copy catalogue, while arcadeStoreText() builds its own hash from it on first use. A
 * lookup picks the language first and then fills the named placeholders. Both the table and the
 * hash are built once and not changed afterwards, so text edits belong in the rows.
 */
#include "app/screens/gamification/arcade/arcade_store_copy.h"

#include <QHash>

namespace tessaly::arcade {

// The columns are key, English and Afrikaans. The key repeats the English sentence in full, and
// lookups compare it exactly, including case, punctuation, ellipsis characters and the spaces at
// either end. Rewording a key therefore means changing each caller that passes it; to change only
// what English readers see, edit the second column and leave the first alone.
const std::vector<ui::CopyRow>& arcadeStoreCopyRows() {
    // Placeholders in braces must be spelled the same in each column, though their place may
    // differ: "{amount} more RAZUR needed" becomes "Nog {amount} RAZUR nodig". A name misspelt in
    // one language would stay on screen, braces included, in that language alone. Some rows are
    // pieces of a longer sentence, such as "Top 50 explorers with " and ". Equal XP shares the
    // same rank. "; their outer spaces belong to the key and to the text, so trimming them would
    // break the lookup and run words together.
    static const std::vector<ui::CopyRow> rows{
        // ---- the store page ----
        {"Refresh store", "Refresh store", "Verfris winkel"},
        {"Refreshing store…", "Refreshing store…", "Winkel word verfris…"},
        {"Could not refresh the store. Your saved collection is still available.",
         "Could not refresh the store. Your saved collection is still available.",
         "Kon nie die winkel verfris nie. Jou gestoorde versameling is steeds beskikbaar."},
        {"THE RAZUR STORE", "THE RAZUR STORE", "DIE RAZUR-WINKEL"},
        {"Build your Lumarok collection.", "Build your Lumarok collection.",
         "Bou jou Lumarok-versameling."},
        {"Start with Vessa. Collect friends, looks and treasures.",
         "Start with Vessa. Collect friends, looks and treasures.",
         "Begin met Vessa. Versamel vriende, voorkomste en skatte."},
        {"YOUR WALLET", "YOUR WALLET", "JOU BEURSIE"},
        {"{earned} earned · {spent} spent", "{earned} earned · {spent} spent",
         "{earned} verdien · {spent} bestee"},
        {"Your new rewards account is unavailable. Connect to refresh your XP and Razur.",
         "Your new rewards account is unavailable. Connect to refresh your XP and Razur.",
         "Jou nuwe beloningsrekening is nie beskikbaar nie. Koppel om jou XP en Razur te "
         "verfris."},
        {"Your collection is saved to your rewards account. Connect to buy or change your look. "
         "Shopping never spends XP.",
         "Your collection is saved to your rewards account. Connect to buy or change your look. "
         "Shopping never spends XP.",
         "Jou versameling is in jou beloningsrekening gestoor. Koppel om te koop of jou voorkoms "
         "te verander. Inkopies spandeer nooit XP nie."},
        {"Your new rewards account is ready to view. Store purchases and changing your look are "
         "not available yet; your collection is safe.",
         "Your new rewards account is ready to view. Store purchases and changing your look are "
         "not available yet; your collection is safe.",
         "Jou nuwe beloningsrekening is gereed om te bekyk. Winkelaankope en die verandering van "
         "jou voorkoms is nog nie beskikbaar nie; jou versameling is veilig."},
        {"XP builds your rank. RAZUR buys rewards. Spending RAZUR never spends your XP.",
         "XP builds your rank. RAZUR buys rewards. Spending RAZUR never spends your XP.",
         "XP bou jou rang. RAZUR koop belonings. Om RAZUR te spandeer, spandeer nooit jou XP "
         "nie."},
        {"Vessa's real rewards", "Vessa's real rewards", "Vessa se regte belonings"},
        {"Real treats for your hard work! Redeem with Razur and collect at your centre. One of "
         "each reward per learner.",
         "Real treats for your hard work! Redeem with Razur and collect at your centre. One of "
         "each reward per learner.",
         "Regte lekkernye vir jou harde werk! Ruil in met Razur en haal by jou sentrum af. Een "
         "van elke beloning per leerder."},
        {"Your Lumarok collection", "Your Lumarok collection", "Jou Lumarok-versameling"},
        {"Everything", "Everything", "Alles"},
        {"Characters", "Characters", "Karakters"},
        {"Skins", "Skins", "Velle"},
        {"Badges", "Badges", "Kentekens"},
        {"Keys", "Keys", "Sleutels"},
        {"Planets", "Planets", "Planete"},
        {"Gadgets", "Gadgets", "Toerusting"},
        {"Colours", "Colours", "Kleure"},
        {"Titles", "Titles", "Titels"},
        {"Previous items", "Previous items", "Vorige items"},
        {"Next items", "Next items", "Volgende items"},
        {"Page {page} of {pages}", "Page {page} of {pages}", "Bladsy {page} van {pages}"},
        {"Confirmed purchases and your equipped look are saved to this rewards account.",
         "Confirmed purchases and your equipped look are saved to this rewards account.",
         "Bevestigde aankope en jou gekose voorkoms word in hierdie beloningsrekening gestoor."},
        {"Your collection and equipped look are saved for this player on this device.",
         "Your collection and equipped look are saved for this player on this device.",
         "Jou versameling en gekose voorkoms word vir hierdie speler op hierdie toestel "
         "gestoor."},
        {"Sold out", "Sold out", "Uitverkoop"},
        {"{n} available across participating centres", "{n} available across participating centres",
         "{n} beskikbaar by deelnemende sentrums"},
        {"Refresh to check availability", "Refresh to check availability",
         "Verfris om beskikbaarheid na te gaan"},
        {"Unlocks at {xp} XP", "Unlocks at {xp} XP", "Ontsluit by {xp} XP"},
        {"{have} / {need} XP", "{have} / {need} XP", "{have} / {need} XP"},
        {"Redeemed · collect at your centre", "Redeemed · collect at your centre",
         "Ingeruil · haal by jou sentrum af"},
        {"Collected", "Collected", "Versamel"},
        {"Equipped", "Equipped", "Aangetrek"},
        {"Use this look", "Use this look", "Gebruik hierdie voorkoms"},
        {"Get · {price} RAZUR", "Get · {price} RAZUR", "Kry · {price} RAZUR"},
        {"{amount} more RAZUR needed", "{amount} more RAZUR needed", "Nog {amount} RAZUR nodig"},
        {"In your collection", "In your collection", "In jou versameling"},
        {"Refresh availability", "Refresh availability", "Verfris beskikbaarheid"},
        {"Discover with XP", "Discover with XP", "Ontdek met XP"},
        {"Earn {xp} more XP", "Earn {xp} more XP", "Verdien nog {xp} XP"},
        {"Connect to collect", "Connect to collect", "Koppel om te versamel"},
        {"Special reward", "Special reward", "Spesiale beloning"},
        {"Store preview", "Store preview", "Winkelvoorskou"},
        {"Razur unavailable", "Razur unavailable", "Razur nie beskikbaar nie"},
        // ---- the leaderboard ----
        {"Go back", "Go back", "Gaan terug"},
        {"Refresh leaderboard", "Refresh leaderboard", "Verfris ranglys"},
        {"My centre", "My centre", "My sentrum"},
        {"All branches", "All branches", "Alle takke"},
        {"Overall", "Overall", "Algeheel"},
        {"Centre leaderboard", "Centre leaderboard", "Sentrumranglys"},
        {"Overall leaderboard", "Overall leaderboard", "Algehele ranglys"},
        {"All branches leaderboard", "All branches leaderboard", "Ranglys van alle takke"},
        {"{label} leaderboard", "{label} leaderboard", "{label}-ranglys"},
        {"Could not load this leaderboard. Please try again.",
         "Could not load this leaderboard. Please try again.",
         "Kon nie hierdie ranglys laai nie. Probeer asseblief weer."},
        {"Sign in to view your centre leaderboard.", "Sign in to view your centre leaderboard.",
         "Meld aan om jou sentrum se ranglys te sien."},
        {"Your centre session changed. Reopen the leaderboard.",
         "Your centre session changed. Reopen the leaderboard.",
         "Jou sentrumsessie het verander. Maak die ranglys weer oop."},
        {"Could not connect to your online games. Your progress is saved on this device.",
         "Could not connect to your online games. Your progress is saved on this device.",
         "Kon nie aan jou aanlyn speletjies koppel nie. Jou vordering is op hierdie toestel "
         "gestoor."},
        {"Try again", "Try again", "Probeer weer"},
        {"LUMAROK • LEARNING", "LUMAROK • LEARNING", "LUMAROK • LEER"},
        {"LUMAROK • ARCADE", "LUMAROK • ARCADE", "LUMAROK • ARCADE"},
        {"Your Lumarok crew", "Your Lumarok crew", "Jou Lumarok-span"},
        {"Big adventures. Growing confidence. One brilliant crew.",
         "Big adventures. Growing confidence. One brilliant crew.",
         "Groot avonture. Groeiende selfvertroue. Een briljante span."},
        {"Ranked by confirmed lesson XP. Total XP includes lessons and games. Razur earned is "
         "your lifetime total; spending it keeps your score intact. Offline rewards join after "
         "syncing.",
         "Ranked by confirmed lesson XP. Total XP includes lessons and games. Razur earned is "
         "your lifetime total; spending it keeps your score intact. Offline rewards join after "
         "syncing.",
         "Gerangskik volgens bevestigde les-XP. Totale XP sluit lesse en speletjies in. Razur "
         "verdien is jou lewenslange totaal; om dit te spandeer hou jou telling heel. Vanlyn "
         "belonings sluit aan na sinkronisering."},
        {"Lifetime game XP celebrates arcade play. It does not include lesson XP and is not an "
         "academic ranking. Spending Razur keeps your score intact.",
         "Lifetime game XP celebrates arcade play. It does not include lesson XP and is not an "
         "academic ranking. Spending Razur keeps your score intact.",
         "Lewenslange speletjie-XP vier arcade-spel. Dit sluit nie les-XP in nie en is nie ’n "
         "akademiese rangorde nie. Om Razur te spandeer hou jou telling heel."},
        {"How XP & Razur work", "How XP & Razur work", "Hoe XP en Razur werk"},
        {"Meet the explorers", "Meet the explorers", "Ontmoet die ontdekkers"},
        {"The adventure starts here", "The adventure starts here", "Die avontuur begin hier"},
        {"The board is ready for its first explorers. Complete a lesson section and sync your "
         "rewards to join.",
         "The board is ready for its first explorers. Complete a lesson section and sync your "
         "rewards to join.",
         "Die ranglys is gereed vir sy eerste ontdekkers. Voltooi ’n lesafdeling en sinkroniseer "
         "jou belonings om aan te sluit."},
        {"The board is ready for its first explorers. Play a game and sync your progress to "
         "join.",
         "The board is ready for its first explorers. Play a game and sync your progress to "
         "join.",
         "Die ranglys is gereed vir sy eerste ontdekkers. Speel ’n speletjie en sinkroniseer jou "
         "vordering om aan te sluit."},
        {"Explorer", "Explorer", "Ontdekker"},
        {"Branch: {branch}", "Branch: {branch}", "Tak: {branch}"},
        {"Branch unavailable", "Branch unavailable", "Tak nie beskikbaar nie"},
        {"{xp} total XP · {razur} Razur earned", "{xp} total XP · {razur} Razur earned",
         "{xp} totale XP · {razur} Razur verdien"},
        {"{n} games played", "{n} games played", "{n} speletjies gespeel"},
        {"{xp} lesson XP", "{xp} lesson XP", "{xp} les-XP"},
        {"{xp} XP", "{xp} XP", "{xp} XP"},
        {"Top 50 explorers with ", "Top 50 explorers with ", "Top 50 ontdekkers met "},
        {"confirmed lesson rewards", "confirmed lesson rewards", "bevestigde lesbelonings"},
        {"synced arcade progress", "synced arcade progress", "gesinkroniseerde arcade-vordering"},
        {". Equal XP shares the same rank. ", ". Equal XP shares the same rank. ",
         ". Gelyke XP deel dieselfde rang. "},
        {"Explorer aliases keep student names private. Branches appear when current membership "
         "is verified.",
         "Explorer aliases keep student names private. Branches appear when current membership "
         "is verified.",
         "Ontdekkerbyname hou leerders se name privaat. Takke verskyn wanneer huidige lidmaatskap "
         "bevestig is."},
        {"Centre students are shown by name when their current membership is verified; "
         "otherwise an Explorer alias appears.",
         "Centre students are shown by name when their current membership is verified; "
         "otherwise an Explorer alias appears.",
         "Sentrumleerders word by naam gewys wanneer hul huidige lidmaatskap bevestig is; anders "
         "verskyn ’n ontdekkerbynaam."},
        {"Explorer aliases keep student names private.",
         "Explorer aliases keep student names private.",
         "Ontdekkerbyname hou leerders se name privaat."},
        {" Refreshes every 30 seconds while open.", " Refreshes every 30 seconds while open.",
         " Verfris elke 30 sekondes terwyl dit oop is."},
    };
    // Returns the same static table on each call, built during the first one. The reference stays
    // valid until the program shuts down, which lets callers keep its address.
    return rows;
}

void registerArcadeStoreCopy(ui::CopyCatalog& catalog) {
    // The catalogue is given a pointer to the rows rather than a list made for the call. That
    // works because the table is static; a table local to this function would be gone as soon as
    // it returned. Calling this also builds the table if nothing has used it yet.
    catalog.add({QStringLiteral("arcade_store"), &arcadeStoreCopyRows()});
}

// Looks up the key, picks the language, then fills in the values. With the key "{have} / {need}
// XP" and the values have = 40 and need = 100, the result is "40 / 100 XP". An empty list leaves
// placeholders as they stand, and a value whose name does not occur in the text has no effect.
// Values go in exactly as given, so numbers must already be formatted by the caller.
QString arcadeStoreText(const QString& key, bool afrikaans,
                        const QList<QPair<QString, QString>>& values) {
    // Built by the first call and reused after that, so later calls cost one hash lookup instead
    // of a walk through the rows. It is a copy: it would not notice rows changed after that first
    // call. The initialisation of a function's static is guarded by the language, so simultaneous
    // first calls still build it once.
    static const QHash<QString, QPair<QString, QString>> texts = [] {
        QHash<QString, QPair<QString, QString>> out;
        // Decoding as UTF-8 matters because the rows hold characters outside ASCII, such as the
        // middle dot and the curly apostrophe; read as Latin-1 they would be garbled, and keys
        // containing them would no longer match. If two rows had the same key, the later one would
        // replace the earlier in the hash.
        for (const ui::CopyRow& row : arcadeStoreCopyRows())
            out.insert(QString::fromUtf8(row.key),
                       {QString::fromUtf8(row.english), QString::fromUtf8(row.afrikaans)});
        return out;
    }();
    // The search uses the raw key, placeholders still in braces. A caller that filled in the
    // numbers first, asking for "Page 2 of 5", would find no row.
    const auto it = texts.constFind(key);
    // An unknown key is not an error: it is used as the text itself, in either language. As keys
    // are English sentences, a missing row shows up as English among Afrikaans text. For a QHash
    // iterator, first and second belong to the stored pair, not to the key and value, so first is
    // English and second Afrikaans.
    QString text = it == texts.constEnd() ? key : (afrikaans ? it->second : it->first);
    // Replaces each occurrence of the name together with its braces. The closing brace keeps
    // similar names apart: in "Page {page} of {pages}", the value for page does not touch {pages},
    // and 2 and 5 give "Page 2 of 5". The pairs are applied in list order to the text as it stands
    // so far, so a value that itself contains a later pair's placeholder has that filled in too.
    // Keys without a row go through the same step.
    for (const auto& [name, value] : values)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}

} // namespace tessaly::arcade
