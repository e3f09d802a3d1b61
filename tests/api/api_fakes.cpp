/*
 * Runs the fixture's preference write to its end and builds test tokens around given claims.
 */
#include "tests/api/api_fakes.h"

#include "tests/support/coro.h"

namespace tessaly::test {

void ApiFixture::runSync(QCoro::Task<bool> task) {
    runTask(std::move(task));
}

QString jwtWith(const Json& claims) {
    // JWT parts use the URL-safe Base64 alphabet without padding.
    const QByteArray payload =
        json::dump(claims).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(payload) +
           QStringLiteral(".c2ln");
}

} // namespace tessaly::test
