#include "tools/fuzz/fuzz_readers.h"

#include "app/api/auth_api.h"
#include "app/api/gateway_client.h"
#include "app/api/identity_api.h"
#include "app/api/node_backend_api.h"
#include "app/api/students_api.h"
#include "app/app_contract/contract_dtos.h"
#include "app/auth/jwt_claim_validator.h"
#include "app/auth/jwt_utils.h"
#include "app/cloud/firestore_wire.h"
#include "app/config/backend_file.h"
#include "app/core/json.h"
#include "app/db_helper/student_rows.h"
#include "app/features/spelling/utils/word_loader.h"
#include "app/features/stories/bgp_questions.h"
#include "app/session/app_session.h"
#include "plugins/cloud_config.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <optional>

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

// The gateway's and the legacy back-end's answers as their clients decode and read them.
std::string gateway(const QByteArray& input) {
    Json map;
    Json list;
    try {
        map = api::GatewayClient::decodeMap(input);
        list = api::GatewayClient::decodeListOrItems(input);
    } catch (const TessalyException&) {
        return {};
    }
    AppBootstrap::fromJson(map);
    TenantConfig::fromProfile(map);
    for (const Json* body : {&map, &list}) {
        for (const auto& student : api::StudentsApi::parseStudentList(*body)) {
            if (json::toQString(student.raw.value("student_slug", Json())) != student.slug)
                return "a learner's slug is not the one kept with it: " + shown(student.raw);
        }
        api::NodeBackendApi::extractItems(*body);
    }
    if (const auto items = map.find("items"); items != map.end() && items->is_array()) {
        for (const Json& item : *items) {
            if (item.is_object())
                api::StudentDto::fromJson(item);
        }
    }
    const QString email = QStringLiteral("family@example.org");
    api::AuthSession::fromLoginResponse(map, email);
    api::AuthApi::readDisplayName(map, email);
    return {};
}

// The identity service's answers: "/me", the username check.
std::string identity(const QByteArray& input) {
    Json map;
    try {
        map = api::IdentityApi::decodeMap(input);
    } catch (const TessalyException&) {
        return {};
    }
    const auto me = api::MeResponse::fromJson(map);
    if (me.username && me.username->trimmed().isEmpty())
        return "a blank username was kept";
    api::UsernameCheckResponse::fromJson(map);
    return {};
}

namespace {

// A record read, written and read again gives what it wrote the first time.
template <class Dto> std::string dtoReadsBack(const Json& value, const char* name) {
    const Json once = Dto::fromJson(value).toJson();
    const Json twice = Dto::fromJson(once).toJson();
    if (once != twice)
        return std::string(name) + " does not read back as written: " + shown(once) + " then " +
               shown(twice);
    return {};
}

} // namespace

// The data contract's records, and the learner merge's reading of a server learner.
std::string contract(const QByteArray& input) {
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    const Json& value = *parsed;
    for (const std::string& fault :
         {dtoReadsBack<contract::DashboardSummaryDto>(value, "a summary"),
          dtoReadsBack<contract::StudentSummaryDto>(value, "a learner summary"),
          dtoReadsBack<contract::TeachingSpaceDto>(value, "a teaching space"),
          dtoReadsBack<contract::ClassSessionDto>(value, "a class session"),
          dtoReadsBack<contract::CatchupDto>(value, "a catch-up"),
          dtoReadsBack<contract::RosterRowDto>(value, "a roster row"),
          dtoReadsBack<contract::RosterDayDto>(value, "a roster day"),
          dtoReadsBack<contract::DashboardSnapshotDto>(value, "a snapshot")}) {
        if (!fault.empty())
            return fault;
    }
    if (value.is_object()) {
        if (const auto local = db::mapApiStudentToLocal(db::variantMapFromJson(value));
            local && local->value(QStringLiteral("slug")).toString().isEmpty())
            return "a learner was kept without a slug";
    }
    return {};
}

// backend.json in the data folder: its addresses and its cloud configuration.
std::string backendConfig(const QByteArray& input) {
    static const QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromLatin1(config::kBackendFileName));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
        return "the file cannot be written";
    file.close();

    const config::BackendUrls fallback{};
    if (const auto urls = config::readBackendFile(path, fallback)) {
        for (const QString* url : {&urls->apiBaseUrl, &urls->gatewayBaseUrl, &urls->identityBaseUrl,
                                   &urls->legacyWebBaseUrl}) {
            if (!url->isEmpty() && !config::isAcceptableBackendUrl(*url))
                return "an address that is not acceptable was taken: " + url->toStdString();
        }
    }
    const auto read = plugins::parseCloudConfig(input);
    if (read.config && (read.config->projectId.isEmpty() || read.config->apiKey.isEmpty()))
        return "a cloud configuration without its project or key was taken";
    const auto fromFolder = plugins::readCloudConfigFile(folder.path());
    if (fromFolder.config.has_value() != read.config.has_value())
        return "the file and its text read differently";
    return {};
}

// A story's question file, strict and tolerant, and its spelling list. The loader refuses text
// that is not UTF-8; what it gives on is the bytes decoded.
std::string lessonText(const QByteArray& input) {
    const QString text = QString::fromUtf8(input);
    // Both readings refuse control characters; only strict reading refuses anything else.
    std::optional<QList<stories::BgpQuestion>> tolerant;
    try {
        tolerant = stories::parseBgpQuestions(text);
    } catch (const stories::StoryFormatError&) {
    }
    try {
        const auto strict = stories::parseBgpQuestions(text, true);
        if (!tolerant || strict != *tolerant)
            return "strict and tolerant reading of a question file differ";
    } catch (const stories::StoryFormatError&) {
    }
    try {
        const QStringList all = spelling::parseLegacySplWords(text);
        const QStringList kept = spelling::parseSplWords(text);
        if (kept.size() > 10 || (!all.isEmpty() && kept.isEmpty()))
            return "a spelling list kept the wrong number of words";
        for (const QString& word : kept) {
            if (!all.contains(word))
                return "a spelling list kept a word it does not hold";
        }
    } catch (const spelling::SpellingFormatError&) {
    }
    return {};
}

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {{"cloud_wire", cloudWire},  {"jwt", jwt},
                                            {"gateway", gateway},       {"identity", identity},
                                            {"contract", contract},     {"config", backendConfig},
                                            {"lesson_text", lessonText}};
    return all;
}

} // namespace tessaly::fuzz
