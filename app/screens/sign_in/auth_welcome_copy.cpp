#include "app/screens/sign_in/auth_welcome_copy.h"

namespace tessaly::screens {

const std::vector<ui::CopyRow>& authWelcomeCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"product", "Tessaly", "Tessaly"},
        {"headline", "Little steps.\nBig discoveries.", "Klein treetjies.\nGroot ontdekkings."},
        {"tagline", "Reading, discovery and progress.\nLearning worlds made for every child.",
         "Lees, ontdekking en vordering.\nLeerwêrelde gemaak vir elke kind."},
        {"tagline.narrow", "A world of learning starts here.", "'n Wêreld van leer begin hier."},
        {"choice.caption", "Sign in with", "Meld aan met"},
        {"choice.tooltip", "Choose your account or Vadevera Varuv",
         "Kies jou rekening of Vadevera Varuv"},
        {"family.title", "Tessaly family", "Tessaly-gesin"},
        {"family.subtitle", "Personal account", "Persoonlike rekening"},
        {"family.explanation", "Use the account you created for your family.",
         "Gebruik die rekening wat jy vir jou gesin geskep het."},
        {"centre.title", "Vessa Dravek Reading Centre", "Vessa Dravek-leessentrum"},
        {"centre.subtitle", "Vadevera Varuv", "Vadevera Varuv"},
        {"centre.heading", "YOUR CENTRE ACCOUNT", "JOU SENTRUMREKENING"},
        {"centre.explanation",
         "Log in with your Vessa Dravek Reading Centre email and password. Your centre manages "
         "this account.",
         "Meld aan met jou Vessa Dravek-leessentrum se e-posadres en wagwoord. Jou sentrum bestuur "
         "hierdie rekening."},
        {"choice.connect", "You can connect other available Learning Worlds after signing in.",
         "Jy kan ná aanmelding ander beskikbare Leerwêrelde koppel."},
    };
    return rows;
}

void registerAuthWelcomeCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("auth.welcome"), &authWelcomeCopyRows()});
}

} // namespace tessaly::screens
