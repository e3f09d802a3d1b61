/*
 * Holds the help launcher and popup texts in English and Afrikaans and adds them to the copy
 * catalogue under "support".
 */
#include "app/features/support/support_copy.h"

namespace tessaly::support {

const std::vector<ui::CopyRow>& supportCopyRows() {
    // Static, so the address handed to the catalogue does not point at a table that ends with this
    // call.
    static const std::vector<ui::CopyRow> rows{
        {"launcher.ask", "Ask Reze", "Vra Reze"},
        {"launcher.tooltip", "How To · Chat with Reze", "Hoe om · Gesels met Reze"},
        {"launcher.buddy", "Your robot buddy", "Jou robotmaatjie"},
        {"launcher.greeting", "Hi! Need a hand?", "Hallo! Kan ek help?"},
        {"popup.search", "Search help", "Soek hulp"},
        {"popup.empty", "No help matches your search.", "Geen hulp pas by jou soektog nie."},
        {"popup.close", "Close", "Maak toe"},
    };
    return rows;
}

void registerSupportCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("support"), &supportCopyRows()});
}

} // namespace tessaly::support
