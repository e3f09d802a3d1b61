/*
 * Keeps the inbox texts in English and Afrikaans in one function-local static table, which the
 * lookup reads by reference and the registration hands to the catalog by address. Both work on the
 * same rows, and the table stays alive until the program exits.
 */
#include "app/screens/notifications/notifications_copy.h"

namespace tessaly::notifications {

const std::vector<ui::CopyRow>& activityInboxCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"inbox.title", "Notifications", "Kennisgewings"},
        {"inbox.back", "Back", "Terug"},
        {"inbox.loading", "Loading notifications…", "Kennisgewings word gelaai…"},
        {"inbox.empty", "No notifications yet.", "Nog geen kennisgewings nie."},
        {"inbox.failed", "Notifications could not load: ", "Kennisgewings kon nie laai nie: "},
        {"inbox.retry", "Try again", "Probeer weer"},
        {"inbox.new", "New", "Nuut"},
        {"inbox.untitled", "Update", "Opdatering"},
    };
    return rows;
}

void registerActivityInboxCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("activity_inbox"), &activityInboxCopyRows()});
}

} // namespace tessaly::notifications
