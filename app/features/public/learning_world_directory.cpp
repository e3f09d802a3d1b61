/*
 * Reads the gateway's directory of learning worlds into rows and works out the texts around
 * connecting to one. The reading is lenient: a missing text becomes empty, a flag of the wrong
 * type becomes false and an unknown directory shape gives no rows. The failure text is found with
 * the same text reader, applied to the body of the refused request.
 */
#include "app/features/public/learning_world_directory.h"

#include "app/api/api_errors.h"
#include "app/core/http/http_types.h"

namespace tessaly::parent {
namespace {

// The type is tested first because get<bool>() throws on other types; the text "true" and the
// number 1 therefore count as false.
bool onlyTrue(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

// A value that is neither text nor null is given as its JSON text, so an id sent as the number 7
// reads "7".
QString worldTextAt(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (it->is_string())
        return json::toQString(*it);
    return QString::fromUtf8(json::dump(*it));
}

// The "error" of a JSON object body as text; empty when there is none.
QString errorOfBody(const Json& body) {
    if (!body.is_object())
        return {};
    return worldTextAt(body, "error");
}

} // namespace

QString LearningWorldRow::subtitleKey() const {
    // Tested first, so a world that is connected but has canConnect false shows as not available.
    if (!canConnect)
        return QStringLiteral("worlds.notAvailable");
    return connected ? QStringLiteral("worlds.connected") : QStringLiteral("worlds.existing");
}

QList<LearningWorldRow> learningWorldRows(const Json& directory) {
    const Json* list = nullptr;
    if (directory.is_array())
        list = &directory;
    else if (directory.is_object()) {
        // "items" wins when both are lists; if it is missing or no list, "data" is tried.
        for (const char* key : {"items", "data"}) {
            const auto it = directory.find(key);
            if (it != directory.end() && it->is_array()) {
                list = &*it;
                break;
            }
        }
    }
    QList<LearningWorldRow> rows;
    if (!list)
        return rows;
    for (const Json& world : *list) {
        if (!world.is_object())
            continue;
        LearningWorldRow row;
        row.id = worldTextAt(world, "id");
        row.name = worldTextAt(world, "name");
        row.connected = onlyTrue(world, "connected");
        row.canConnect = onlyTrue(world, "canConnect");
        rows << row;
    }
    return rows;
}

bool connectCredentialsMissing(const QString& email, const QString& password) {
    return email.trimmed().isEmpty() || password.isEmpty();
}

// Rethrowing is the way to learn the type of a held exception. A null pointer throws nothing, and
// other exception types are swallowed, so both end in the fallback, as does an empty error text.
QString connectFailureText(std::exception_ptr failure, const QString& fallback) {
    QString text;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const http::HttpError& e) {
        if (e.statusCode() && e.response()) {
            // Data already decoded to an object is used directly; otherwise the raw body is
            // parsed, and one that doesn't parse leaves the text empty.
            if (e.response()->data.is_object())
                text = errorOfBody(e.response()->data);
            else if (const auto body = json::parse(e.response()->raw))
                text = errorOfBody(*body);
        }
    } catch (const api::GatewayHttpException& e) {
        if (const auto body = json::parse(e.body().toUtf8()))
            text = errorOfBody(*body);
    } catch (const api::ApiException& e) {
        if (e.statusCode() && e.body())
            text = errorOfBody(*e.body());
    } catch (...) {
    }
    return text.isEmpty() ? fallback : text;
}

} // namespace tessaly::parent
