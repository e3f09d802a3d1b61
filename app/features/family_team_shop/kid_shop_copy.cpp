/*
 * Supplies the child shop's texts in English and Afrikaans and fills in their placeholders. One
 * constant table feeds both the application's copy catalogue and a hash for lookups by key. The
 * English text is itself the key, so English needs no lookup, and a key unknown to this table is
 * passed on to the family table.
 */
#include "app/features/family_team_shop/kid_shop_copy.h"

#include "app/features/family_core/family_copy_table.h"

#include <QHash>

namespace tessaly::family {

// The first column is the key that callers pass. Rewording it here without changing the callers
// makes the Afrikaans lookup miss this table. Placeholders such as {price} must be spelled alike
// in every column, because they are replaced by name after the language has been chosen.
const std::vector<ui::CopyRow>& kidShopCopyRows() {
    // A function-local static is built once, on the first call, and lives until the program ends.
    // The catalogue and the lookup below therefore work from the same rows.
    static const std::vector<ui::CopyRow> rows{
        {"A galaxy of goodies!", "A galaxy of goodies!", "’n Sterrestelsel vol lekkernye!"},
        {"Little treats. Cosmic looks. Your next discovery.",
         "Little treats. Cosmic looks. Your next discovery.",
         "Klein lekkernye. Kosmiese voorkoms. Jou volgende ontdekking."},
        {"XP power", "XP power", "XP-krag"},
        {"{spent} spent · {held} held", "{spent} spent · {held} held",
         "{spent} bestee · {held} gehou"},
        {"{amount} spent", "{amount} spent", "{amount} bestee"},
        {"Earn it. Keep it. Unlock!", "Earn it. Keep it. Unlock!",
         "Verdien dit. Hou dit. Ontsluit!"},
        {"Last confirmed · checking your wallets…", "Last confirmed · checking your wallets…",
         "Laas bevestig · ons kyk na jou beursies…"},
        {"In your collection", "In your collection", "In jou versameling"},
        {"{price} Razur", "{price} Razur", "{price} Razur"},
        {"Unlock at {xp} XP", "Unlock at {xp} XP", "Ontsluit by {xp} XP"},
        {"{xp} XP to discover", "{xp} XP to discover", "Nog {xp} XP om te ontdek"},
        {"Connect to check unlock", "Connect to check unlock",
         "Koppel om die ontsluiting na te gaan"},
        {"Buy for {price} Razur", "Buy for {price} Razur", "Koop vir {price} Razur"},
        {"Tap to explore", "Tap to explore", "Tik om te verken"},
        {"Explore more goodies", "Explore more goodies", "Verken meer lekkernye"},
        {"Your next XP discoveries will appear here. Keep exploring!",
         "Your next XP discoveries will appear here. Keep exploring!",
         "Jou volgende XP-ontdekkings sal hier verskyn. Hou aan verken!"},
        {"Your space goodies are on their way. Connect to refresh the shelves.",
         "Your space goodies are on their way. Connect to refresh the shelves.",
         "Jou ruimtelekkernye is op pad. Koppel om die rakke te verfris."},
        {"This discovery belongs to you! Your grown-up can help change your equipped look.",
         "This discovery belongs to you! Your grown-up can help change your equipped look.",
         "Hierdie ontdekking behoort aan jou! Jou grootmens kan help om jou voorkoms te "
         "verander."},
        {"Keep learning to unlock this discovery. Your confirmed rewards appear in your "
         "collection.",
         "Keep learning to unlock this discovery. Your confirmed rewards appear in your "
         "collection.",
         "Hou aan leer om hierdie ontdekking te ontsluit. Jou bevestigde belonings verskyn in "
         "jou versameling."},
        {"Use your earned Razur to add this to your collection.",
         "Use your earned Razur to add this to your collection.",
         "Gebruik jou verdiende Razur om dit by jou versameling te voeg."},
        {"Keep saving Razur", "Keep saving Razur", "Hou aan Razur spaar"},
        {"Keep exploring", "Keep exploring", "Verken verder"},
    };
    return rows;
}

void registerKidShopCopy(ui::CopyCatalog& catalog) {
    // The catalogue is handed the address of the table, which stays valid because the table is
    // static.
    catalog.add({QStringLiteral("kid_shop"), &kidShopCopyRows()});
}

QString kidShopText(const QString& key, bool afrikaans,
                    const QList<QPair<QString, QString>>& values) {
    // Built on the first call in either language and not refreshed afterwards, which suits a
    // constant table. If a key occurred twice, the later row would win.
    static const QHash<QString, QString> afrikaansByKey = [] {
        QHash<QString, QString> map;
        // The texts hold characters outside Latin-1, such as the apostrophe in ’n, so they have to
        // be decoded as UTF-8.
        for (const ui::CopyRow& row : kidShopCopyRows())
            map.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.afrikaans));
        return map;
    }();
    // For a key absent from this table the family table decides the text.
    QString text = !afrikaans                     ? key
                   : afrikaansByKey.contains(key) ? afrikaansByKey.value(key)
                                                  : familyText(key, true);
    // The key "{spent} spent · {held} held" with spent 30 and held 5 gives "30 bestee · 5 gehou"
    // in Afrikaans. Every occurrence of a name is replaced, and a name the text lacks changes
    // nothing. The pairs work one after another on the same text, so a value that itself contains
    // "{held}" is filled in by a later "held" pair.
    for (const auto& [name, value] : values)
        text.replace(u'{' + name + u'}', value);
    return text;
}

} // namespace tessaly::family
