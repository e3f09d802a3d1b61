/*
 * Holds the parent profile's texts in English and Afrikaans and looks them up by their English
 * wording. A single static row list feeds both uses: the shared copy catalog receives a pointer to
 * it, and the lookup builds a hash from it. The English text is itself the key, so a wording
 * changed in only one place no longer finds its translation and shows in English.
 */
#include "app/features/family_profile/parent_profile_copy.h"

#include <QHash>

namespace tessaly::family {

const std::vector<ui::CopyRow>& parentProfileCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"Your parent profile", "Your parent profile", "Jou ouerprofiel"},
        {"Your account changed. Reopen your profile.", "Your account changed. Reopen your profile.",
         "Jou rekening het verander. Maak jou profiel weer oop."},
        {"LUMAROK \u2022 MISSION CONTROL", "LUMAROK \u2022 MISSION CONTROL",
         "LUMAROK \u2022 SENDINGBEHEER"},
        {"Captain of your family\u2019s next adventure",
         "Captain of your family\u2019s next adventure",
         "Kaptein van jou gesin se volgende avontuur"},
        {"Your permanent parent ID", "Your permanent parent ID", "Jou permanente ouer-ID"},
        {"Sign in to view your ID", "Sign in to view your ID", "Meld aan om jou ID te sien"},
        {"Copy your parent ID", "Copy your parent ID", "Kopieer jou ouer-ID"},
        {"Parent ID copied", "Parent ID copied", "Ouer-ID gekopieer"},
        {"Couldn\u2019t copy your parent ID. Please try again.",
         "Couldn\u2019t copy your parent ID. Please try again.",
         "Kon nie jou ouer-ID kopieer nie. Probeer asseblief weer."},
        {"Refresh", "Refresh", "Verfris"},
        {"Your account", "Your account", "Jou rekening"},
        {" connected Learning Worlds", " connected Learning Worlds",
         " gekoppelde Leerw\u00earelde"},
        {"Family: ", "Family: ", "Gesin: "},
        {"Follow your children\u2019s learning, practice and progress.",
         "Follow your children\u2019s learning, practice and progress.",
         "Volg jou kinders se leer, oefening en vordering."},
        {"Start your family adventure", "Start your family adventure",
         "Begin jou gesin se avontuur"},
        {"Create your family to save an avatar and connect your players.",
         "Create your family to save an avatar and connect your players.",
         "Skep jou gesin om \u2019n avatar te stoor en jou spelers te koppel."},
        {"Create my family", "Create my family", "Skep my gesin"},
        {"Choose your captain", "Choose your captain", "Kies jou kaptein"},
        {"A little personality for your parent profile.",
         "A little personality for your parent profile.",
         "\u2019n Bietjie persoonlikheid vir jou ouerprofiel."},
        {"Choose ", "Choose ", "Kies "},
        {" avatar", " avatar", "-avatar"},
        // The controller's failures.
        {"Connect to refresh your profile and Zovu wallet.",
         "Connect to refresh your profile and Zovu wallet.",
         "Koppel aan om jou profiel en Zovu-beursie te verfris."},
        {"Your avatar could not be saved. Please try again.",
         "Your avatar could not be saved. Please try again.",
         "Jou avatar kon nie gestoor word nie. Probeer asseblief weer."},
        {"Your family could not be created. Please try again.",
         "Your family could not be created. Please try again.",
         "Jou gesin kon nie geskep word nie. Probeer asseblief weer."},
    };
    return rows;
}

void registerParentProfileCopy(ui::CopyCatalog& catalog) {
    // The list is a function-local static, so its address stays valid until the program ends.
    catalog.add({QStringLiteral("parent_profile"), &parentProfileCopyRows()});
}

QString parentProfileText(const QString& english, bool afrikaans) {
    // English goes straight back without a lookup, so a text absent from the rows shows no
    // difference until Afrikaans is chosen.
    if (!afrikaans)
        return english;
    // Built once, on the first Afrikaans request, and only read afterwards. Were two rows to share
    // an English text, the later one would win.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const ui::CopyRow& row : parentProfileCopyRows())
            t.insert(QString::fromUtf8(row.english), QString::fromUtf8(row.afrikaans));
        return t;
    }();
    // An unknown text comes back unchanged, so a missing row shows English rather than a blank.
    return table.value(english, english);
}

} // namespace tessaly::family
