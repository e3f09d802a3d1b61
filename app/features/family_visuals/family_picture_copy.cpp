/*
 * Holds the picture texts in one static table that serves both the copy catalogue and a direct
 * lookup by English key. The table lives until the program ends, so the catalogue can be handed
 * its address.
 */
#include "app/features/family_visuals/family_picture_copy.h"

#include <QHash>

namespace tessaly::family {

const std::vector<ui::CopyRow>& familyPictureCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"Choose a picture", "Choose a picture", "Kies ’n prent"},
        {"Search pictures", "Search pictures", "Soek prente"},
        {"Suggested", "Suggested", "Voorgestel"},
        {"All", "All", "Alles"},
        {"Try another word", "Try another word", "Probeer ’n ander woord"},
        {"You can always choose a picture from All.", "You can always choose a picture from All.",
         "Jy kan altyd ’n prent onder Alles kies."},
        {"Close", "Close", "Maak toe"},
        {"For {name}", "For {name}", "Vir {name}"},
        {"Your chore", "Your chore", "Jou taak"},
        {"Your reward", "Your reward", "Jou beloning"},
        {"Challenge done!", "Challenge done!", "Uitdaging voltooi!"},
        {"A reward from your family", "A reward from your family", "’n Beloning van jou gesin"},
        {"Nice!", "Nice!", "Lekker!"},
    };
    return rows;
}

void registerFamilyPictureCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("family_pictures"), &familyPictureCopyRows()});
}

// English needs no lookup because the key is the text itself. The Afrikaans map is built once, at
// the first request for it; if two rows shared a key, the later would win. Placeholders are left
// for the caller to fill: "For {name}" gives "Vir {name}".
QString familyPictureText(const QString& key, bool afrikaans) {
    if (!afrikaans)
        return key;
    static const QHash<QString, QString> afrikaansByKey = [] {
        QHash<QString, QString> map;
        for (const ui::CopyRow& row : familyPictureCopyRows())
            map.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.afrikaans));
        return map;
    }();
    return afrikaansByKey.value(key, key);
}

} // namespace tessaly::family
