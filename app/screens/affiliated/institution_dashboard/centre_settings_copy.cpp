/*
 * Keeps one static table of rows, each a key, an English text and an Afrikaans text, and lends it
 * out by reference. The catalog gets it under one table name, and the lookup that the header
 * builds for a language reads the same rows, so a text changed here changes for both.
 */
#include "app/screens/affiliated/institution_dashboard/centre_settings_copy.h"

namespace tessaly::institution {

// Built on the first call and then kept, so references and addresses taken from it stay good.
// Callers name a row by its key string, so a renamed key must be renamed with them.
const std::vector<ui::CopyRow>& centreSettingsCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        // The badge's orbit actions.
        {"settings.notifications", "Notifications", "Kennisgewings"},
        {"settings.settings", "Settings", "Instellings"},
        {"settings.editCentre", "Edit Centre", "Wysig sentrum"},
        // The settings sheet.
        {"settings.title", "Settings", "Instellings"},
        {"settings.about", "About & updates", "Oor & bywerkings"},
        {"settings.legal", "Legal & Policies", "Regs- en beleidsdokumente"},
        {"settings.viewTitle", "Dashboard view", "Paneelaansig"},
        {"settings.viewText",
         "Switch between the colourful teaching view and a calmer high-readability view.",
         "Wissel tussen die kleurryke onderrigaansig en 'n kalmer, maklik leesbare aansig."},
        {"settings.colourful", "Colourful", "Kleurryk"},
        {"settings.classic", "Classic", "Klassiek"},
        {"settings.logout", "Log out", "Meld af"},
        // The way back from the pages the sheet opens.
        {"settings.back", "Back", "Terug"},
        {"settings.logoutFailed", "Could not sign out: ", "Kon nie afmeld nie: "},
        // Where an opened notification leads.
        {"inbox.game", "Arcade invitations are taking a short break.",
         "Arkade-uitnodigings neem 'n kort blaaskans."},
        {"inbox.openFailed",
         "Couldn’t open this update. Find it in Notifications when you’re online.",
         "Kon nie hierdie opdatering oopmaak nie. Vind dit onder Kennisgewings wanneer jy "
         "aanlyn is."},
    };
    return rows;
}

void registerCentreSettingsCopy(ui::CopyCatalog& catalog) {
    // The address of the table goes in, not a list of rows, which works because the table is a
    // static and not a temporary.
    catalog.add({QStringLiteral("centre_settings"), &centreSettingsCopyRows()});
}

} // namespace tessaly::institution
