/*
 * Derives a parent's permanent ID by hashing a versioned JSON array.
 */
#include "app/features/family_profile/stable_parent_id.h"

#include "app/core/json.h"

#include <QCryptographicHash>

namespace tessaly::family {

QString stableParentId(const QString& userId) {
    const Json parts = Json::array({"parent-profile-v1", json::toStd(userId)});
    const QByteArray digest =
        QCryptographicHash::hash(json::dump(parts), QCryptographicHash::Sha256);
    // Sixteen hexadecimal digits are the first 8 of the digest's 32 bytes.
    return QStringLiteral("P-") + QString::fromLatin1(digest.toHex().left(16)).toUpper();
}

} // namespace tessaly::family
