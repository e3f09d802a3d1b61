#pragma once

#include "app/core/json.h"

namespace tessaly::parent {

// Whether a notice, home task or inbox item (from any source, with its own spelling of "read"
// and "new") is still unread for the parent.
bool isParentNotificationUnread(const Json& item);
// Whether an item counts as new for the parent: only lesson, schedule, invoice and report items
// can be, and a lesson only while it is neither done nor waiting to be sent.
bool isParentNewNotification(const Json& item);

} // namespace tessaly::parent
