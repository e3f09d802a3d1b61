#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::family {

// The fixed texts of the family client and of pairing. The key of each row is its English
// text, so a FamilyRequestException's message is also its key in the "family_client" table.
namespace client_text {
inline const QString kSignIn = QStringLiteral("Please sign in to open My Family.");
inline const QString kAccountChanged = QStringLiteral("Your account changed. Reopen My Family.");
inline const QString kOffline =
    QStringLiteral("Connect to refresh My Family. Your learning data is still saved.");
inline const QString kInvalidSchoolFile = QStringLiteral("Invalid school file.");
inline const QString kSchoolFileTooLarge = QStringLiteral("School file too large.");
inline const QString kPairInput = QStringLiteral("Enter the 10-digit code and a device name.");
inline const QString kPairSignedIn = QStringLiteral("Log out before pairing a Player.");
inline const QString kPairTooMany =
    QStringLiteral("Too many attempts. Wait a minute and try again.");
inline const QString kPairUnavailable =
    QStringLiteral("This code is unavailable or expired. Ask your guardian for a new code.");
inline const QString kPairSessionChanged =
    QStringLiteral("Your session changed. Ask for a new pairing code.");
inline const QString kPairOffline =
    QStringLiteral("Connect to pair this device. If the code was used, ask for a new one.");
} // namespace client_text

const std::vector<ui::CopyRow>& familyClientCopyRows();
// The table "family_client".
void registerFamilyClientCopy(ui::CopyCatalog& catalog);
// The text of a key (an English text of the table); the key itself when the table lacks it.
QString familyClientText(const QString& key, bool afrikaans);

} // namespace tessaly::family
