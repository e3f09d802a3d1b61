/*
 * Holds the English and Afrikaans wording of the shop's texts and turns an English key into the
 * text to show. One row list feeds both the copy catalog and a hash built from it for Afrikaans
 * lookups. Formatting goes through the lookup first and fills in the placeholders afterwards, so
 * keys are looked up with their "{name}" parts still in them.
 */
#include "app/features/family_team_shop/team_shop_copy.h"

#include "app/features/family_core/family_copy_table.h"

#include <QHash>

namespace tessaly::family {

const std::vector<ui::CopyRow>& teamShopCopyRows() {
    // The first column must match the caller's string character for character, including "…" and
    // "·"; a key that differs misses this table and goes on to the family table.
    static const std::vector<ui::CopyRow> rows{
        {"Retry the same request", "Retry the same request", "Probeer dieselfde versoek weer"},
        {"Add a Team reward", "Add a Team reward", "Voeg ’n Spanbeloning by"},
        {"Orders", "Orders", "Bestellings"},
        {"More orders", "More orders", "Meer bestellings"},
        {"View reward", "View reward", "Bekyk beloning"},
        {"Request sent", "Request sent", "Versoek gestuur"},
        {"Purchased · enjoy your reward", "Purchased · enjoy your reward",
         "Gekoop · geniet jou beloning"},
        {"Check status", "Check status", "Gaan status na"},
        {"Cancel request", "Cancel request", "Kanselleer versoek"},
        {"Tessaly shop · Razur", "Tessaly shop · Razur", "Tessaly-winkel · Razur"},
        {"Not now", "Not now", "Nie nou nie"},
        {"Your Team shop could not be verified. Please refresh.",
         "Your Team shop could not be verified. Please refresh.",
         "Jou Spanwinkel kon nie bevestig word nie. Herlaai asseblief."},
        {"Your reward collection could not be verified. Please refresh.",
         "Your reward collection could not be verified. Please refresh.",
         "Jou beloningsversameling kon nie bevestig word nie. Herlaai asseblief."},
        {"Connect to refresh your Team shop.", "Connect to refresh your Team shop.",
         "Koppel om jou Spanwinkel te herlaai."},
        {"That stock purchase was not confirmed. Retry this same request.",
         "That stock purchase was not confirmed. Retry this same request.",
         "Daardie voorraadaankoop is nie bevestig nie. Probeer dieselfde versoek weer."},
        {"That action was not confirmed. Retry this same request.",
         "That action was not confirmed. Retry this same request.",
         "Daardie aksie is nie bevestig nie. Probeer dieselfde versoek weer."},
        {"Your account changed. Reopen your Team shop.",
         "Your account changed. Reopen your Team shop.",
         "Jou rekening het verander. Maak jou Spanwinkel weer oop."},
        {"Checking current stock and your Zovu budget…",
         "Checking current stock and your Zovu budget…",
         "Gaan tans voorraad en jou Zovu-begroting na…"},
        {"This reward is not available to stock right now.",
         "This reward is not available to stock right now.",
         "Hierdie beloning kan nie nou in voorraad geneem word nie."},
    };
    return rows;
}

void registerTeamShopCopy(ui::CopyCatalog& catalog) {
    // The catalog gets the address of the function's static vector, which stays valid after this
    // call returns.
    catalog.add({QStringLiteral("team_shop"), &teamShopCopyRows()});
}

QString teamShopText(const QString& key, bool afrikaans) {
    // English returns the key itself, so editing only a row's second column does not change what
    // this function gives.
    if (!afrikaans)
        return key;
    // Built once, on the first Afrikaans call, and reused from then on. If two rows shared a key,
    // the later one would win, because insert replaces.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> byKey;
        for (const ui::CopyRow& row : teamShopCopyRows())
            byKey.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.afrikaans));
        return byKey;
    }();
    const auto found = table.constFind(key);
    return found != table.constEnd() ? *found : familyText(key, true);
}

QString teamShopFormat(const QString& key, const QList<QPair<QString, QString>>& values,
                       bool afrikaans) {
    QString text = teamShopText(key, afrikaans);
    // Each pass scans the whole text, including values already put in, so a value containing a
    // later pair's "{name}" is replaced too. With amount = 5, "{amount} parent Raviz used" becomes
    // "5 parent Raviz used"; a placeholder without a pair stays visible.
    for (const auto& [name, value] : values)
        text.replace(u'{' + name + u'}', value);
    return text;
}

} // namespace tessaly::family
