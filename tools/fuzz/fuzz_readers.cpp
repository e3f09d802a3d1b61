#include "tools/fuzz/fuzz_readers.h"

#include "app/auth/jwt_claim_validator.h"
#include "app/auth/jwt_utils.h"
#include "app/cloud/firestore_wire.h"
#include "app/core/json.h"

#include <QDateTime>
#include <QTimeZone>

namespace tessaly::fuzz {
namespace {

using app::cloud::CloudException;
using app::cloud::FieldMap;
using app::cloud::FieldValue;
namespace wire = app::cloud::wire;

const QString kRoot = QStringLiteral("projects/p/databases/(default)/documents");
const QString kWhat = QStringLiteral("Reading a/b");

std::string shown(const Json& value) {
    return json::dump(value).left(2000).toStdString();
}

// Writes what was read and reads it again. The writer may refuse a value the reader takes (an
// array directly in an array); what it writes must read back as the same value.
std::string readsBack(const FieldValue& value) {
    Json written;
    try {
        written = wire::toWire(value);
    } catch (const CloudException&) {
        return {};
    }
    try {
        if (!(wire::fromWire(written) == value))
            return "a value does not read back as itself: " + shown(written);
    } catch (const CloudException& e) {
        return "a written value does not read back: " + e.message().toStdString() + ": " +
               shown(written);
    }
    return {};
}

std::string fieldsReadBack(const FieldMap& fields) {
    Json written;
    try {
        written = wire::toWireFields(fields);
    } catch (const CloudException&) {
        return {};
    }
    try {
        if (!(wire::fromWireFields(written) == fields))
            return "fields do not read back as themselves: " + shown(written);
    } catch (const CloudException& e) {
        return "written fields do not read back: " + e.message().toStdString();
    }
    return {};
}

} // namespace

std::string cloudWire(const QByteArray& input) {
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    const Json& answer = *parsed;
    std::string fault;

    try {
        fault = readsBack(wire::fromWire(answer));
    } catch (const CloudException&) {
    }
    if (!fault.empty())
        return fault;
    try {
        fault = fieldsReadBack(wire::fromWireFields(answer));
    } catch (const CloudException&) {
    }
    if (!fault.empty())
        return fault;

    // A REST document, a listing page and a query answer: the readers of a get and of a
    // listener's poll.
    try {
        const auto snapshot = wire::parseDocument(answer, kRoot);
        fault = fieldsReadBack(snapshot.data);
    } catch (const CloudException&) {
    }
    if (!fault.empty())
        return fault;
    try {
        wire::parseListPage(answer, kRoot, kWhat);
    } catch (const CloudException&) {
    }
    try {
        wire::parseQueryAnswer(answer, kRoot, kWhat);
    } catch (const CloudException&) {
    }

    // Reading a commit answer never fails: the write has happened.
    wire::parseCommitAnswer(answer);
    wire::fromErrorBody(answer, 400, kWhat);

    // The plain JSON form that rows keep.
    const FieldValue plain = FieldValue::fromJson(answer);
    if (!(FieldValue::fromJson(plain.toJson()) == plain))
        return "a plain JSON value does not read back as itself: " + shown(answer);
    return {};
}

std::string jwt(const QByteArray& input) {
    const AuthConfig config{QStringLiteral("https://issuer.example")};
    const JwtClaimValidator validator(
        config, [] { return QDateTime::fromSecsSinceEpoch(1765000000, QTimeZone::utc()); });
    // The bytes as a whole token, and as the claims of one.
    const QString claims = QString::fromLatin1(
        input.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString tokens[] = {QString::fromUtf8(input), QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
                                                            claims + QStringLiteral(".c2ln")};
    for (const QString& token : tokens) {
        try {
            JwtUtils::decodeBase64Url(token);
        } catch (const JwtFormatException&) {
        }
        try {
            validator.validate(token);
        } catch (const JwtClaimException&) {
        } catch (const JwtFormatException&) {
        }
        if (const auto read = threePartClaims(token)) {
            for (const char* key : {"uid", "sub", "tenantId", "centreId", "playerId", "aud"})
                claimText(*read, key);
        }
        syncScopeOfTokens({token, std::nullopt});
    }
    return {};
}

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {{"cloud_wire", cloudWire}, {"jwt", jwt}};
    return all;
}

} // namespace tessaly::fuzz
