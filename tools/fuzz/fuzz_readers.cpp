/*
 * Runs the application's readers on raw fuzz input and returns a fault as text, or an empty string
 * when nothing is wrong. readers() ties each check to the name by which the fuzz program picks it,
 * and that program aborts on a non-empty result. A check catches the exception types that count as
 * a refusal; any other exception escapes and ends the run too. What a reader takes is then held to
 * rules: limits, agreement between two readers, or coming back unchanged after being written and
 * read.
 */
#include "tools/fuzz/fuzz_readers.h"

#include "app/api/api_client.h"
#include "app/api/api_errors.h"
#include "app/api/auth_api.h"
#include "app/api/error_bodies.h"
#include "app/api/gateway_client.h"
#include "app/api/identity_api.h"
#include "app/api/node_backend_api.h"
#include "app/api/outbox_answers.h"
#include "app/api/path_segment.h"
#include "app/api/students_api.h"
#include "app/app_contract/contract_dtos.h"
#include "app/app_contract/tessaly_api_client.h"
#include "app/auth/jwt_claim_validator.h"
#include "app/auth/jwt_utils.h"
#include "app/cloud/firestore_wire.h"
#include "app/config/backend_file.h"
#include "app/core/json.h"
#include "app/db_helper/student_rows.h"
#include "app/features/stories/bgp_questions.h"
#include "app/features/stories/story_file_loader.h"
#include "app/features/stories/word_loader.h"
#include "app/session/app_session.h"
#include "app/sync/outbox_failures.h"
#include "app/sync/outbox_gateway.h"
#include "app/sync/outbox_staging.h"
#include "plugins/cloud_config.h"
#include "tools/fuzz/fuzz_checks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <optional>

namespace tessaly::fuzz {
namespace {

using app::cloud::CloudException;
using app::cloud::FieldMap;
using app::cloud::FieldValue;
namespace wire = app::cloud::wire;

// Both readers compared in queryTextReadBack get this one root, so a difference in their document
// paths comes from the reading and not from the arguments.
const QString kRoot = QStringLiteral("projects/p/databases/(default)/documents");
const QString kWhat = QStringLiteral("Reading a/b");

// Writes what was read and reads it again. The writer may refuse a value the reader takes (an
// array directly in an array); what it writes must read back as the same value.
std::string readsBack(const FieldValue& value) {
    // The two try blocks give the same exception opposite meanings. While writing, a
    // CloudException is a permitted refusal; while reading back what was written, it is a fault.
    // Joining them would hide the second case.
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

// The same two steps for a whole map of fields, which has a writer and a reader of its own.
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

// The roster's reader of a query answer's text against the general reader of its JSON: the same
// documents, or none, leaving the text to the general reader.
std::string queryTextReadBack(const QByteArray& input, const std::optional<Json>& parsed) {
    const auto fast = wire::readQueryAnswerText(input, kRoot);
    if (!fast)
        return {};
    // Tested after the text reader has given a result: refusing text that is no JSON is right, and
    // taking it is the fault.
    if (!parsed)
        return "the text reader read what is no JSON";
    std::vector<app::cloud::DocumentSnapshot> general;
    // The general reader has the last word. Where it refuses, the text reader should have given no
    // result, so a refusal is a fault here, unlike in cloudWire.
    try {
        general = wire::parseQueryAnswer(*parsed, kRoot, kWhat);
    } catch (const CloudException&) {
        return "the text reader read an answer the general reader refuses";
    }
    // With the sizes equal, one index serves both lists in the loop below. Documents must also
    // come in the same order.
    if (fast->size() != general.size())
        return "the text reader read another number of documents";
    for (std::size_t i = 0; i < general.size(); ++i) {
        const auto& a = (*fast)[i];
        const auto& b = general[i];
        if (a.ref.path() != b.ref.path() || a.exists != b.exists || a.createTime != b.createTime ||
            a.updateTime != b.updateTime)
            return "the text reader read another document";
        // The keys are compared apart from the maps, so a difference in what keys() gives is
        // reported even where the maps count as equal.
        if (a.data.keys() != b.data.keys() || !(a.data == b.data))
            return "the text reader read other fields";
    }
    return {};
}

// Tries the same answer as one value, as fields, as a document, as a listing page and as a query
// answer. A refusal by one reader does not stop the next, so one input can reach them all.
std::string cloudWire(const QByteArray& input) {
    const auto parsed = json::parse(input);
    // Comes before the early return for input that is no JSON, because the text reader taking such
    // input is itself a fault.
    if (std::string fault = queryTextReadBack(input, parsed); !fault.empty())
        return fault;
    if (!parsed)
        return {};
    const Json& answer = *parsed;
    std::string fault;

    // The catch belongs to fromWire alone: readsBack handles its own CloudExceptions and gives
    // them back as text. The fault is looked at after the block.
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
    // The page is dropped; a CloudException is a refusal, and any other exception ends the run.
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
    // Stands outside any try, so an error body of any JSON shape has to be read without throwing.
    wire::fromErrorBody(answer, 400, kWhat);

    // The plain JSON form that rows keep.
    const FieldValue plain = FieldValue::fromJson(answer);
    // Compares two values, not the answer with its JSON form, so the first reading may change the
    // shape but the second may not.
    if (!(FieldValue::fromJson(plain.toJson()) == plain))
        return "a plain JSON value does not read back as itself: " + shown(answer);
    return {};
}

std::string jwt(const QByteArray& input) {
    // An issuer made up for the check. The validator needs one, and a token that names another may
    // be refused.
    const AuthConfig config{QStringLiteral("https://issuer.example")};
    // The clock is fixed, so a kept input gives the same result whenever it is run again. With the
    // real time, a token's expiry could turn one result into another.
    const JwtClaimValidator validator(
        config, [] { return QDateTime::fromSecsSinceEpoch(1765000000, QTimeZone::utc()); });
    // The bytes as a whole token, and as the claims of one.
    const QString claims = QString::fromLatin1(
        input.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // The second token wraps the input between a fixed first and last part. Any bytes then reach
    // the claims reader in encoded form, without the fuzzer having to find the encoding and the
    // two dots by itself.
    const QString tokens[] = {QString::fromUtf8(input), QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
                                                            claims + QStringLiteral(".c2ln")};
    for (const QString& token : tokens) {
        // The decoder gets the whole token, dots included, and may refuse it. Each reader has its
        // own try, so this refusal does not keep the validator from running.
        try {
            JwtUtils::decodeBase64Url(token);
        } catch (const JwtFormatException&) {
        }
        try {
            validator.validate(token);
        } catch (const JwtClaimException&) {
        } catch (const JwtFormatException&) {
        }
        // An empty result means the token has no readable claims. Otherwise each name is asked
        // for, whether or not the claims hold it and whatever type its value has.
        if (const auto read = threePartClaims(token)) {
            for (const char* key : {"uid", "sub", "tenantId", "centreId", "playerId", "aud"})
                claimText(*read, key);
        }
        // Called with the token and an empty second place, and without a try: a malformed token
        // must not make it throw.
        syncScopeOfTokens({token, std::nullopt});
    }
    return {};
}

// The gateway's and the legacy back-end's answers as their clients decode and read them.
std::string gateway(const QByteArray& input) {
    Json map;
    Json list;
    // One try for both decoders: if either refuses the input, the check ends. All that follows is
    // outside it and must take whatever was decoded.
    try {
        map = api::GatewayClient::decodeMap(input);
        list = api::GatewayClient::decodeListOrItems(input);
    } catch (const TessalyException&) {
        return {};
    }
    AppBootstrap::fromJson(map);
    TenantConfig::fromProfile(map);
    // The object and the list go through the same readers, as a client may hand over either one.
    for (const Json* body : {&map, &list}) {
        for (const auto& student : api::StudentsApi::parseStudentList(*body)) {
            const Json sent = student.toJson();
            // A learner written without a slug gives null here, which is then compared with the
            // slug the learner holds.
            if (json::toQString(sent.value("student_slug", Json())) != student.slug)
                return "a learner's slug is not the one kept with it: " + shown(sent);
        }
        api::NodeBackendApi::extractItems(*body);
    }
    // Rows are compared by their dumped text, which is stricter than comparing values: a number
    // that comes back in another spelling is a fault. Items that are no object are passed over.
    if (const auto items = map.find("items"); items != map.end() && items->is_array()) {
        for (const Json& item : *items) {
            // What is stored and cached is the learner as it came.
            if (item.is_object() && db::LearnerRow::fromJson(item).toJson().dump() != item.dump())
                return "a learner does not come back as it was read: " + shown(item);
        }
    }
    // The address typed at login, which both readers below take beside the answer. Their results
    // are dropped.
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
    // A missing username passes. One of spaces alone is trimmed to nothing and is a fault, so the
    // reader has to turn it into a missing one.
    if (me.username && me.username->trimmed().isEmpty())
        return "a blank username was kept";
    api::UsernameCheckResponse::fromJson(map);
    return {};
}

namespace {

// A record read, written and read again gives what it wrote the first time.
template <class Read, class Write>
std::string readsBack(const Json& value, const char* name, Read read, Write write) {
    // The input is not compared with the first writing, since reading may drop unknown members or
    // fill in missing ones. From then on nothing may change. Nothing is caught, so a reader that
    // throws on odd input ends the run.
    const Json once = write(read(value));
    const Json twice = write(read(once));
    if (once != twice)
        return std::string(name) + " does not read back as written: " + shown(once) + " then " +
               shown(twice);
    return {};
}

// For records whose type carries fromJson and toJson itself; the type must be named in the call,
// as no argument tells it.
template <class Dto> std::string dtoReadsBack(const Json& value, const char* name) {
    return readsBack(
        value, name, [](const Json& v) { return Dto::fromJson(v); },
        [](const Dto& d) { return d.toJson(); });
}

// For records read and written by free functions. The record type follows from the reader passed
// in, so the call need not name it.
template <class Record>
std::string recordReadsBack(const Json& value, const char* name, Record (*read)(const Json&)) {
    return readsBack(value, name, read, [](const Record& r) { return contract::toJson(r); });
}

} // namespace

// The data contract's records, and the learner merge's reading of a server learner.
std::string contract(const QByteArray& input) {
    // This function has the same name as the namespace of the records. That does no harm: before a
    // :: the language looks up namespaces and types, not functions.
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    const Json& value = *parsed;
    // The whole list is built before the loop starts, so all eight checks run even if the first
    // finds a fault. The first fault in the list is returned, but an exception from a later check
    // comes before it.
    for (const std::string& fault :
         {dtoReadsBack<contract::DashboardSummaryDto>(value, "a summary"),
          dtoReadsBack<contract::StudentSummaryDto>(value, "a learner summary"),
          recordReadsBack(value, "a teaching space", &contract::teachingSpaceFromJson),
          recordReadsBack(value, "a class session", &contract::classSessionFromJson),
          dtoReadsBack<contract::CatchupDto>(value, "a catch-up"),
          dtoReadsBack<contract::RosterRowDto>(value, "a roster row"),
          dtoReadsBack<contract::RosterDayDto>(value, "a roster day"),
          dtoReadsBack<contract::DashboardSnapshotDto>(value, "a snapshot")}) {
        if (!fault.empty())
            return fault;
    }
    // The learner merge works on a map of members, so other JSON values are left out.
    if (value.is_object()) {
        const QVariantMap learner = db::variantMapFromJson(value);
        // No learner is a permitted result; one that was kept must have a slug that is not empty.
        if (const auto local = db::mapApiStudentToLocal(learner);
            local && local->value(QStringLiteral("slug")).toString().isEmpty())
            return "a learner was kept without a slug";
        // The merge takes the lesson settings from the same learner, and from a snapshot.
        db::extractOnlinePatch(learner);
        db::extractOnlinePatchFromSettingsSnapshot(learner);
    }
    return {};
}

// backend.json in the data folder: its addresses and its cloud configuration.
std::string backendConfig(const QByteArray& input) {
    // One folder for the whole run, removed when the program exits. Each input overwrites the same
    // file in it, so no folder is made per input.
    static const QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromLatin1(config::kBackendFileName));
    QFile file(path);
    // Truncating makes the file hold this input alone, whatever the last one left. A short write
    // is reported, since the readers below would otherwise be judged on half an input.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
        return "the file cannot be written";
    // Closed before anything reads it: QFile buffers what is written, and the readers open the
    // file by its path.
    file.close();

    const config::BackendUrls fallback{};
    if (const auto urls = config::readBackendFile(path, fallback)) {
        for (const QString* url : {&urls->apiBaseUrl, &urls->gatewayBaseUrl, &urls->identityBaseUrl,
                                   &urls->legacyWebBaseUrl}) {
            // An empty address is allowed; any other must pass the application's own test of an
            // address.
            if (!url->isEmpty() && !config::isAcceptableBackendUrl(*url))
                return "an address that is not acceptable was taken: " + url->toStdString();
        }
    }
    const auto read = plugins::parseCloudConfig(input);
    // Both the project and the key must be there once a configuration is given. Giving none is a
    // permitted result.
    if (read.config && (read.config->projectId.isEmpty() || read.config->apiKey.isEmpty()))
        return "a cloud configuration without its project or key was taken";
    // Reads the file written at the top, so it must still hold this input. Just whether a
    // configuration came out is compared with the reading of the text.
    const auto fromFolder = plugins::readCloudConfigFile(folder.path());
    if (fromFolder.config.has_value() != read.config.has_value())
        return "the file and its text read differently";
    return {};
}

// A story's text as the loader decodes it, then read as a question file, strict and tolerant,
// and as a spelling list.
std::string lessonText(const QByteArray& input) {
    QString text;
    try {
        text = stories::decodeStoryText(input, QStringLiteral("fuzz.txt"));
    } catch (const stories::StoryFileError&) {
        return {};
    }
    // Both readings refuse control characters; only strict reading refuses anything else.
    std::optional<QList<stories::BgpQuestion>> tolerant;
    // Must come before the strict reading, which is compared with it. The optional stays empty
    // when the tolerant reading refuses the text.
    try {
        tolerant = stories::parseBgpQuestions(text);
    } catch (const stories::StoryFormatError&) {
    }
    try {
        const auto strict = stories::parseBgpQuestions(text, true);
        // The rule runs one way. If strict reading gives 3 questions, tolerant reading must give
        // the same 3; if strict reading refuses, whatever the tolerant one gave is accepted.
        if (!tolerant || strict != *tolerant)
            return "strict and tolerant reading of a question file differ";
    } catch (const stories::StoryFormatError&) {
    }
    try {
        const QStringList all = spelling::parseLegacySplWords(text);
        const QStringList kept = spelling::parseSplWords(text);
        // A list of 12 words may be cut to anything from 1 to 10 words, but not to none. A text
        // without words may give an empty list.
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

namespace {

// An answer's body as the transport decodes a JSON answer: none when empty, the text itself when
// it is not JSON.
Json answerBody(const QByteArray& raw) {
    // An empty body and the JSON text null give the same value, so the readers cannot tell them
    // apart.
    if (raw.isEmpty())
        return nullptr;
    if (auto parsed = json::parse(raw))
        return std::move(*parsed);
    // The bytes become a JSON string, so a reader that asks for an object finds none and has to
    // fall back.
    return Json(raw.toStdString());
}

// Rows of local catch-ups: one of the usual shape, and one naming each of the answer's first few
// assignments, so that matches are found.
std::vector<Json> catchupRows(const Json& assignments) {
    std::vector<Json> rows = {
        Json{{"studentSlug", "ava"}, {"day", "2026-03-02"}, {"slot", "16:00"}}};
    for (const Json& a : assignments) {
        // The fixed row counts too: after it, up to four assignments are added, which makes five
        // rows at most. The work per input stays small however long the answer is.
        if (rows.size() > 4)
            break;
        if (!a.is_object())
            continue;
        Json row = Json::object();
        // Either spelling of the slug in the assignment becomes studentSlug in the row, as in the
        // fixed row above.
        if (const Json* slug = json::find(a, {"student_slug", "studentSlug"}))
            row["studentSlug"] = *slug;
        // Just the members that are present are copied, with whatever type they have, so rows
        // without a day or a slot are tried as well.
        for (const char* key : {"day", "slot", "target"}) {
            if (const auto it = a.find(key); it != a.end())
                row[key] = *it;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

// The outbox's reading of the gateway's answer to a row: a refusal's body, and the list of
// catch-up assignments a local catch-up row is matched against.
std::string outboxAnswers(const QByteArray& input) {
    const Json body = answerBody(input);
    // The empty status stands for a call that got no HTTP answer.
    const std::optional<int> statuses[] = {409, 426, 500, std::nullopt};
    for (const std::optional<int>& status : statuses) {
        // The functions under test take an exception pointer, so the error is packed into one
        // without being thrown.
        const auto error = std::make_exception_ptr(
            sync::GatewayCallError(status, body, QStringLiteral("POST /app/xp/add")));
        const QString code = sync::failureCode(error);
        // With status 409 the code has to be HTTP_409; without a status it has to be the network
        // code.
        if (code != (status ? QStringLiteral("HTTP_") + QString::number(*status)
                            : sync::kNetworkUnavailable))
            return "a refusal kept the wrong code: " + code.toStdString();
        // The two must be opposites, so equal values are the fault: for 500 unreachable has to be
        // false, and without a status it has to be true.
        if (sync::unreachable(error) == status.has_value())
            return "an answer read as the gateway not reached, or the reverse";
        for (const QString& op :
             {sync::ops::kXpAdd, sync::ops::kCatchupComplete, sync::ops::kLessonCompleted}) {
            // Just a yes is judged: it needs the XP operation, status 426 and an object as body. A
            // no is accepted even when all three hold. An empty status is unequal to 426, so it
            // cannot pass.
            if (sync::rewardsUpgradeRequired(op, error) &&
                (op != sync::ops::kXpAdd || status != 426 || !body.is_object()))
                return "a refusal read as a rewards upgrade: " + shown(body);
            // The same one-way rule for a replaced assignment, with the completed catch-up and
            // status 409.
            if (sync::assignmentWasReplaced(op, error) &&
                (op != sync::ops::kCatchupComplete || status != 409 || !body.is_object()))
                return "a refusal read as a replaced assignment: " + shown(body);
        }
    }

    const Json assignments = api::NodeBackendApi::extractItems(body);
    for (const Json& row : catchupRows(assignments)) {
        const auto match = sync::matchingCatchupAssignment(assignments, row);
        if (!match)
            continue;
        // The match is looked up by value among the assignments, so one that was changed or put
        // together from several is a fault.
        if (!match->is_object() ||
            std::find(assignments.begin(), assignments.end(), *match) == assignments.end())
            return "a match that is not one of the answer's assignments: " + shown(*match);
        // A missing status becomes null here, which equals none of the three names, so a match
        // without a status is a fault too.
        const Json status = match->value("status", Json());
        if (status != Json("assigned") && status != Json("in_progress") &&
            status != Json("completed"))
            return "an assignment matched in another status: " + shown(*match);
        // An id that cannot stand in a path may be refused, but just with InvalidRequestException.
        try {
            api::pathSegment(sync::catchupAssignmentId(*match));
        } catch (const api::InvalidRequestException&) {
        }
    }
    return {};
}

// The clients' readers of an error answer's body, with the answer decoded and without it.
std::string errorBodies(const QByteArray& input) {
    const std::optional<Json> bodies[] = {answerBody(input), std::nullopt};
    for (const std::optional<Json>& body : bodies) {
        const auto refusal = api::readLegacyRefusal(body);
        // Without an object there is nowhere to read from, so the message must be the standard one
        // and the code must be absent. A body that is an object is not judged.
        if ((!body || !body->is_object()) &&
            (refusal.message != api::ApiClient::kRequestFailed || refusal.code))
            return "a refusal without a JSON object read a message or code";
        // Each status is tried with each path, and the raw bytes go along with the decoded body.
        // The messages are dropped.
        for (const int status : {404, 500}) {
            for (const char* path : {"/v1/app/students", "/v1/app/xp/add"})
                api::nodeErrorMessage(status, body, input, QString::fromLatin1(path));
        }
        // The fallback text is padded with spaces. Whatever the body holds, some message has to
        // come back.
        if (api::loginServerMessage(body, QStringLiteral(" Request failed ")).isEmpty())
            return "a failed login has no message";
        for (const std::optional<int> status : {std::optional<int>(401), {404}, {std::nullopt}}) {
            const auto read = contract::TessalyApiError::fromError(
                std::make_exception_ptr(api::ApiException(status, QStringLiteral("x"), body)));
            // The error must be recognised and keep its status, the absent one included: an empty
            // status may not turn into a number.
            if (!read || read->statusCode() != status)
                return "a refusal of the data contract's client was lost";
        }
    }

    api::identityErrorMessage(input);
    for (const int status : {409, 422}) {
        try {
            // Handlers are tried in order, so the one for a taken username stands before the
            // broader TessalyException, which accepts the other refusals. Being taken belongs to
            // 409 alone, so the same exception for 422 is a fault.
            api::throwUsernameRefusal(status, input);
        } catch (const api::UsernameTakenException& e) {
            if (status != 409)
                return "a refusal other than 409 read as a taken username";
            const auto parsed = json::parse(input);
            // The expected number is read from the input independently of the exception: two
            // listed suggestions must give two. A body without the member, or that is no object,
            // must give none.
            const qsizetype listed =
                parsed && parsed->is_object() && parsed->contains("suggestions")
                    ? qsizetype((*parsed)["suggestions"].size())
                    : 0;
            if (e.suggestions().size() != listed)
                return "a taken username lost suggestions";
        } catch (const TessalyException&) {
        }
    }

    // The input is the body of a refused call. Both texts are judged by length alone: the message
    // may quote the body up to its limit, while the log line must stay short however long the body
    // is.
    const api::GatewayHttpException refused(500, QStringLiteral("GET"), QStringLiteral("/app/x"),
                                            QString::fromUtf8(input));
    if (refused.message().size() > 400)
        return "a gateway refusal's text holds more than the start of its body";
    if (refused.logDetail().size() > 40)
        return "a gateway refusal's log line holds its body";
    return {};
}

// The table is built on the first call and lives until the program ends. The fuzz program keeps a
// pointer to one entry, so the entries must not move or change afterwards. Names must differ, as
// its search takes the last match: a program called fuzz_zovu runs zovuDocuments.
const std::vector<Reader>& readers() {
    // A new reader: its function, a line here, its name in tools/fuzz/readers.txt and its seeds.
    static const std::vector<Reader> all = {
        {"cloud_wire", cloudWire},
        {"jwt", jwt},
        {"gateway", gateway},
        {"identity", identity},
        {"contract", contract},
        {"config", backendConfig},
        {"lesson_text", lessonText},
        {"outbox", outboxAnswers},
        {"error_bodies", errorBodies},
        {"family", familyAnswers},
        {"school", schoolRecords},
        {"learning", learningDocuments},
        {"zovu", zovuDocuments},
        {"centre", centreAnswers},
        {"report_cards", reportCards},
        {"arcade_cloud", arcadeCloud},
        {"arcade_journal", arcadeJournal},
        {"centre_stories", centreStories},
        {"whole_numbers", wholeNumbers},
        {"zovu_amounts", zovuAmounts},
        {"calendar_entry", calendarEntries},
        {"kid_home", kidModeHome},
    };
    return all;
}

} // namespace tessaly::fuzz
