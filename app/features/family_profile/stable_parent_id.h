#pragma once

#include <QString>

namespace tessaly::family {

// The parent's permanent ID: "P-" and the first 16 hexadecimal digits, upper case, of the SHA-256
// of the compact JSON array ["parent-profile-v1", userId] in UTF-8. Characters beyond ASCII are
// written as they are (no \u escapes), so every device derives the same ID for the same user.
QString stableParentId(const QString& userId);

} // namespace tessaly::family
