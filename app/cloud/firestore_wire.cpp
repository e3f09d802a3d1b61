/*
 * Converts between FieldValue data and the typed JSON of the Firestore REST service, and turns the
 * service's answers and failures into snapshots and CloudExceptions. toWire and fromWire recurse
 * through arrays and maps; encodeSet walks a field map once to gather a write's fields, merge mask
 * and server timestamp paths. Query answers have two routes: readQueryAnswerText sends text
 * through JsonEventReader into QueryAnswerReader, which builds documents without a JSON tree and
 * gives nullopt for text it does not take, while parseQueryAnswer works on parsed JSON. The two
 * routes must agree, so a change to fromWire or parseDocument needs its counterpart in
 * QueryAnswerReader.
 */
#include "app/cloud/firestore_wire.h"

#include "app/core/http/http_types.h"
#include "app/core/json_object.h"

#include <QRegularExpression>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace tessaly::app::cloud::wire {
namespace {

// For a fault in what the caller passed in; malformed() is the counterpart for what the service
// sent.
CloudException invalid(const QString& message) {
    return CloudException(QStringLiteral("invalid-argument"), message);
}

CloudException malformed(const QString& message) {
    return CloudException(QStringLiteral("internal"), message);
}

// Tests for emptiness alone, because encodeFieldPath can quote other odd names. The write side
// calls it at each level of nesting, in collectLeaves and toWireFields.
void checkFieldName(const QString& name) {
    if (name.isEmpty())
        throw invalid(QStringLiteral("A field name cannot be empty"));
}

qint64 integerOf(const Json& v) {
    if (v.is_number_integer()) {
        if (const auto n = json::asWhole<qint64>(v))
            return *n;
        throw malformed(QStringLiteral("An integer value is out of range"));
    }
    if (v.is_string()) {
        bool ok = false;
        // ok comes back false for text that is no whole number or lies past 64 bits, such as
        // "9223372036854775808", and control then falls to the throw.
        const qint64 n = QString::fromStdString(v.get<std::string>()).toLongLong(&ok);
        if (ok)
            return n;
    }
    throw malformed(QStringLiteral("An integer value cannot be read"));
}

// Reads back what toWire writes for a double. JSON numbers cannot express NaN or the infinities,
// so those three arrive as text. QueryAnswerReader sends its text values through here too, which
// keeps the two routes alike.
double doubleOf(const Json& v) {
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "NaN")
            return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity")
            return std::numeric_limits<double>::infinity();
        if (s == "-Infinity")
            return -std::numeric_limits<double>::infinity();
        bool ok = false;
        // Other text is tried as a decimal number, so "1.5" gives 1.5.
        const double x = QString::fromStdString(s).toDouble(&ok);
        if (ok)
            return x;
    }
    throw malformed(QStringLiteral("A real value cannot be read"));
}

// A coordinate of a point; the service leaves out a zero one.
double degreesOf(const Json& point, const char* key) {
    const auto it = point.find(key);
    if (it == point.end())
        return 0.0;
    // A key that is present but null is not the same as a missing one: it fails here instead of
    // counting as zero.
    if (!it->is_number())
        throw malformed(QStringLiteral("A geographic point cannot be read"));
    return it->get<double>();
}

// "NOT_FOUND" becomes "not-found", the same spelling errorCodeOfHttp uses, so callers compare
// codes without caring where they came from.
QString errorCodeOfStatus(const QString& status) {
    return status.toLower().replace(u'_', u'-');
}

// The fallback when an answer's body gives no status of its own. A number outside the table gives
// "internal" from 500 up, so 500 and 505 do, and "unknown" below that, as for 418.
QString errorCodeOfHttp(int status) {
    static const std::pair<int, const char*> codes[] = {
        {400, "invalid-argument"},   {401, "unauthenticated"}, {403, "permission-denied"},
        {404, "not-found"},          {409, "aborted"},         {412, "failed-precondition"},
        {429, "resource-exhausted"}, {499, "cancelled"},       {501, "unimplemented"},
        {502, "unavailable"},        {503, "unavailable"},     {504, "deadline-exceeded"},
    };
    for (const auto& [known, code] : codes)
        if (known == status)
            return QString::fromLatin1(code);
    return status >= 500 ? QStringLiteral("internal") : QStringLiteral("unknown");
}

// {"mapValue": {"fields": ...}}, with no "fields" for an empty map.
Json mapValueOf(Json fields) {
    Json m = Json::object();
    // fromWire takes a missing "fields" as an empty map, so an empty map survives the round trip.
    if (!fields.empty())
        m["fields"] = std::move(fields);
    return Json{{"mapValue", std::move(m)}};
}

// Gives nullopt for a missing key or a value that is not text, where fromWire would throw for a
// timestampValue. The contains() test must come first, because indexing a const object by a
// missing key is undefined.
std::optional<Timestamp> timestampOf(const Json& document, const char* key) {
    if (document.contains(key) && document[key].is_string())
        return Timestamp::parse(json::toQString(document[key].get<std::string>()));
    return std::nullopt;
}

// Walks the map depth first. fieldsOut receives the values of this level, while mask and
// transforms receive full paths from the root and are shared by the whole walk. Merging {a: {b: 1,
// t: server time}, c: {}} gives the fields {a: {b: 1}, c: {}}, the mask ["a.b", "c"] and the one
// transform path [a, t].
void collectLeaves(const FieldMap& data, const QStringList& prefix, SetMode mode, Json& mask,
                   std::vector<QStringList>& transforms, Json& fieldsOut) {
    json::ObjectFiller fill(fieldsOut);
    for (const auto& [name, value] : data) {
        checkFieldName(name);
        const QStringList path = prefix + QStringList{name};
        // A server timestamp has no value to send and gets no mask entry; its path alone is kept.
        // This has to come before toWire, which throws for that kind.
        if (value.isServerTimestamp()) {
            transforms.push_back(path);
            continue;
        }
        // Server timestamps may sit inside nested maps of a full write too; a merge names the
        // leaves of a map, but an empty map is one leaf of its own.
        if (const FieldMap* inner = value.asMap();
            inner && (mode == SetMode::Overwrite || !inner->isEmpty())) {
            Json innerFields = Json::object();
            collectLeaves(*inner, path, mode, mask, transforms, innerFields);
            // A map that held nothing but server timestamps is still written here, as an empty
            // map. In a merge its own path stays out of the mask, and the timestamps are named by
            // their transform paths.
            fill[json::toStd(name)] = mapValueOf(std::move(innerFields));
            continue;
        }
        fill[json::toStd(name)] = toWire(value);
        // An overwrite replaces the whole document, so it has no use for a list of the fields it
        // touches.
        if (mode == SetMode::Merge)
            mask.push_back(json::toStd(encodeFieldPath(path)));
    }
}

} // namespace

// Gives an object with a single member whose key names the type, the shape fromWire insists on.
// Each accessor is dereferenced only under its own kind, so a new kind needs its own case here as
// well as a branch in fromWire.
Json toWire(const FieldValue& value) {
    using K = FieldValue::Kind;
    switch (value.kind()) {
    case K::Null:
        return Json{{"nullValue", nullptr}};
    case K::Boolean:
        return Json{{"booleanValue", *value.asBool()}};
    case K::Integer:
        // Sent as text so that the full 64 bits survive: a reader that holds numbers as doubles
        // would turn 9007199254740993 into 9007199254740992.
        return Json{{"integerValue", std::to_string(*value.asInteger())}};
    case K::Double: {
        const double x = *value.asDouble();
        Json d = Json::object();
        // NaN and the infinities have no JSON number, so they go out as the three words doubleOf
        // knows.
        if (std::isnan(x))
            d["doubleValue"] = "NaN";
        else if (std::isinf(x))
            d["doubleValue"] = x > 0 ? "Infinity" : "-Infinity";
        else
            d["doubleValue"] = x;
        return d;
    }
    case K::Timestamp:
        return Json{{"timestampValue", json::toStd(value.asTimestamp()->toString())}};
    case K::String:
        return Json{{"stringValue", json::toStd(*value.asString())}};
    case K::Bytes:
        return Json{{"bytesValue", value.asBytes()->toBase64().toStdString()}};
    case K::Reference:
        return Json{{"referenceValue", json::toStd(*value.asReference())}};
    case K::GeoPoint:
        return Json{{"geoPointValue", Json{{"latitude", value.asGeoPoint()->latitude},
                                           {"longitude", value.asGeoPoint()->longitude}}}};
    case K::Array: {
        Json values = Json::array();
        for (const auto& item : *value.asArray()) {
            // The ban covers direct nesting alone. An array inside a map inside an array, as in
            // [{x: [1]}], passes, because the item is then a map and toWireFields takes over.
            if (item.asArray())
                throw invalid(QStringLiteral("An array cannot directly hold an array"));
            // The call below would refuse this item as well; testing here gives a message that
            // names the array as the cause.
            if (item.isServerTimestamp())
                throw invalid(QStringLiteral("A server timestamp cannot sit inside an array"));
            values.push_back(toWire(item));
        }
        Json a = Json::object();
        // An empty array goes out as {"arrayValue": {}}, which fromWire reads back as empty.
        if (!values.empty())
            a["values"] = std::move(values);
        return Json{{"arrayValue", std::move(a)}};
    }
    case K::Map:
        return mapValueOf(toWireFields(*value.asMap()));
    // collectLeaves lifts server timestamps out of fields and nested maps before it calls toWire.
    // One that arrives here came another way, for instance through a map inside an array.
    case K::ServerTimestamp:
        throw invalid(QStringLiteral("A server timestamp can only be written as a field"));
    }
    // Each case above returns or throws, so this is reached only by a kind with no case.
    throw invalid(QStringLiteral("Unknown value"));
}

// Unlike collectLeaves this lifts nothing out: a server timestamp among the fields makes toWire
// throw.
Json toWireFields(const FieldMap& fields) {
    Json out = Json::object();
    json::ObjectFiller fill(out);
    for (const auto& [name, value] : fields) {
        checkFieldName(name);
        fill[json::toStd(name)] = toWire(value);
    }
    return out;
}

// The inverse of toWire. The size test guarantees that begin() points at the one member there is.
// A known kind whose content has the wrong JSON type, such as a booleanValue holding text, matches
// no branch and ends at the last throw along with the unknown kinds.
FieldValue fromWire(const Json& value) {
    if (!value.is_object() || value.size() != 1)
        throw malformed(QStringLiteral("A value must hold exactly one typed field"));
    // Bound to the object itself: a binding into items() would outlive its proxy.
    const auto first = value.begin();
    const std::string kind = first.key();
    const Json& v = first.value();
    // The content is not looked at: whatever stands under nullValue reads as null, and
    // QueryAnswerReader does the same for scalars.
    if (kind == "nullValue")
        return {};
    if (kind == "booleanValue" && v.is_boolean())
        return FieldValue(v.get<bool>());
    if (kind == "integerValue")
        return FieldValue(integerOf(v));
    if (kind == "doubleValue")
        return FieldValue(doubleOf(v));
    if (kind == "timestampValue" && v.is_string()) {
        const auto t = Timestamp::parse(json::toQString(v.get<std::string>()));
        if (!t)
            throw malformed(QStringLiteral("A timestamp value cannot be read"));
        return FieldValue(*t);
    }
    if (kind == "stringValue" && v.is_string())
        return FieldValue(json::toQString(v.get<std::string>()));
    if (kind == "bytesValue" && v.is_string())
        return FieldValue::bytes(
            QByteArray::fromBase64(QByteArray::fromStdString(v.get<std::string>())));
    if (kind == "referenceValue" && v.is_string())
        return FieldValue(DocumentReferenceValue{json::toQString(v.get<std::string>())});
    if (kind == "geoPointValue" && v.is_object())
        return FieldValue(GeoPoint{degreesOf(v, "latitude"), degreesOf(v, "longitude")});
    if (kind == "arrayValue" && v.is_object()) {
        FieldArray items;
        // A missing "values" gives an empty array, matching what toWire writes for one.
        if (v.contains("values") && v["values"].is_array()) {
            for (const auto& item : v["values"])
                items.push_back(fromWire(item));
        }
        return FieldValue(std::move(items));
    }
    if (kind == "mapValue" && v.is_object())
        return FieldValue(fromWireFields(v.value("fields", Json::object())));
    throw malformed(QStringLiteral("Unsupported value kind: ") + json::toQString(kind));
}

// Anything that is not an object counts as no fields, but a bad value inside an object still
// throws from fromWire, and so fails the whole document that holds it.
FieldMap fromWireFields(const Json& fields) {
    FieldMap out;
    if (!fields.is_object())
        return out;
    for (const auto& [name, v] : fields.items())
        out.set(json::toQString(name), fromWire(v));
    return out;
}

// Joins the names with dots. A name such as "b.c" or "1st" is wrapped in backquotes, so that the
// dot inside ["a", "b.c"] is not taken for a step into a nested map.
QString encodeFieldPath(const QStringList& path) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    QStringList parts;
    for (const auto& name : path) {
        if (plain.match(name).hasMatch()) {
            parts.append(name);
            continue;
        }
        QString quoted = name;
        // Backslashes are doubled first. In the other order the backslash put before a backquote
        // would itself be doubled, and the backquote would then end the quoted name early.
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'`', QStringLiteral("\\`"));
        parts.append(u'`' + quoted + u'`');
    }
    return parts.join(u'.');
}

// Builds one write of a commit. The walk has to run first, since it fills the fields, the mask and
// the transform paths together. transformPaths also goes back to the caller, in the order of
// updateTransforms, so the results that parseCommitAnswer reads can be matched to their fields by
// position.
EncodedSet encodeSet(const QString& name, const FieldMap& data, SetMode mode) {
    EncodedSet out;
    Json mask = Json::array();
    Json fields = Json::object();
    collectLeaves(data, {}, mode, mask, out.transformPaths, fields);
    Json update = Json::object();
    update["name"] = json::toStd(name);
    // Data with no fields, or with nothing but top-level server timestamps, leaves "fields" out
    // and sends just the name.
    if (!fields.empty())
        update["fields"] = std::move(fields);
    Json write = Json::object();
    write["update"] = std::move(update);
    // Written even when the mask is empty. An update without a mask replaces the document, so a
    // merge of nothing but server timestamps must still carry one to leave the other fields alone.
    if (mode == SetMode::Merge)
        write["updateMask"] = Json{{"fieldPaths", std::move(mask)}};
    if (!out.transformPaths.empty()) {
        Json transforms = Json::array();
        // REQUEST_TIME asks the service to fill the field with the time at which it handles the
        // request.
        for (const auto& p : out.transformPaths)
            transforms.push_back(Json{{"fieldPath", json::toStd(encodeFieldPath(p))},
                                      {"setToServerValue", "REQUEST_TIME"}});
        write["updateTransforms"] = std::move(transforms);
    }
    out.write = std::move(write);
    return out;
}

// root is the part of a document's full name that comes before its path, without a closing slash.
// Throws when the name is missing or not text, lies outside root, or when a field cannot be read.
DocumentSnapshot parseDocument(const Json& document, const QString& root) {
    if (!document.is_object() || !document.contains("name") || !document["name"].is_string())
        throw malformed(QStringLiteral("A document without a name"));
    const QString name = json::toQString(document["name"].get<std::string>());
    // The added slash keeps a root "a/db" from accepting "a/db2/c/d". With root "a/db", the name
    // "a/db/c/d" leaves the path "c/d".
    if (!name.startsWith(root + u'/'))
        throw malformed(QStringLiteral("A document outside this database"));
    DocumentSnapshot snap;
    snap.ref = DocumentRef::at(name.mid(root.size() + 1));
    snap.exists = true;
    // A document without "fields" is an existing, empty one. The two times below may be absent
    // without harm to the rest.
    snap.data = fromWireFields(document.value("fields", Json::object()));
    snap.createTime = timestampOf(document, "createTime");
    snap.updateTime = timestampOf(document, "updateTime");
    return snap;
}

// A page that is no object gives the "unavailable" error of unreadableAnswer, while one bad
// document throws from parseDocument and takes the whole page with it. A page without "documents"
// is simply empty.
ListPage parseListPage(const Json& page, const QString& root, const QString& what) {
    if (!page.is_object())
        throw unreadableAnswer(what);
    ListPage out;
    if (const auto docs = page.find("documents"); docs != page.end() && docs->is_array()) {
        for (const auto& d : *docs)
            out.docs.push_back(parseDocument(d, root));
    }
    out.nextPageToken = json::toQString(page.value("nextPageToken", Json()));
    return out;
}

// Items that carry no document are passed over, so the result can be shorter than the answer.
// QueryAnswerReader follows the same rule when an Item frame closes.
std::vector<DocumentSnapshot> parseQueryAnswer(const Json& answer, const QString& root,
                                               const QString& what) {
    if (!answer.is_array())
        throw unreadableAnswer(what);
    std::vector<DocumentSnapshot> out;
    for (const auto& item : answer) {
        if (item.is_object() && item.contains("document"))
            out.push_back(parseDocument(item["document"], root));
    }
    return out;
}

// Keeps what can be read instead of throwing on an odd shape: an answer that is no object gives an
// empty result, and a missing result list leaves just the commit time.
CommitAnswer parseCommitAnswer(const Json& answer) {
    CommitAnswer out;
    if (!answer.is_object())
        return out;
    out.commitTime = timestampOf(answer, "commitTime");
    const auto results = answer.find("writeResults");
    if (results == answer.end() || !results->is_array())
        return out;
    for (const auto& result : *results) {
        // An entry is added even for a result that is no object, so that results[i] still belongs
        // to the i-th write.
        CommitResult r;
        if (result.is_object()) {
            r.updateTime = timestampOf(result, "updateTime");
            if (const auto t = result.find("transformResults");
                t != result.end() && t->is_array()) {
                for (const auto& value : *t) {
                    // A value that cannot be read keeps its place as nullopt. Dropping it would
                    // shift the later ones against the transformPaths of the write's EncodedSet.
                    try {
                        r.transforms.push_back(fromWire(value));
                    } catch (const CloudException&) {
                        r.transforms.push_back(std::nullopt);
                    }
                }
            }
        }
        out.results.push_back(std::move(r));
    }
    return out;
}

// Finds the error object either in {"error": {...}} or in the first item of a list, [{"error":
// {...}}]. nullopt means that the body holds neither, whatever the HTTP status was, and the caller
// then has to build its own exception.
std::optional<CloudException> fromErrorBody(const Json& body, int httpStatus, const QString& what) {
    const Json* error = nullptr;
    if (body.is_object() && body.contains("error") && body["error"].is_object())
        error = &body["error"];
    else if (body.is_array() && !body.empty() && body[0].is_object() && body[0].contains("error") &&
             body[0]["error"].is_object())
        error = &body[0]["error"];
    if (!error)
        return std::nullopt;
    // A status or message that is not text counts as absent.
    const QString status = json::toQString(error->value("status", Json()));
    const QString message = json::toQString(error->value("message", Json()));
    // The status in the body wins, as it is more exact than the HTTP number: a 409 with
    // "ALREADY_EXISTS" gives "already-exists", where the table alone would give "aborted".
    const QString code = status.isEmpty() ? errorCodeOfHttp(httpStatus) : errorCodeOfStatus(status);
    return CloudException(code, what + QStringLiteral(": ") +
                                    (message.isEmpty() ? QStringLiteral("failed") : message));
}

// For an answer whose outer shape is wrong. It shares the code "unavailable" with a failed
// connection, unlike the "internal" that malformed() gives for a bad value inside a readable
// answer.
CloudException unreadableAnswer(const QString& what) {
    return CloudException(QStringLiteral("unavailable"),
                          what + QStringLiteral(": the answer could not be read"));
}

// Maps a failed request to an exception by the kind of failure. For a bad response it tries the
// error object in the body first, then the HTTP status, and falls back to "unknown" when there is
// no response at all.
CloudException fromHttpError(const http::HttpError& error, const QString& what, const Json* body) {
    using http::FailureKind;
    switch (error.kind()) {
    case FailureKind::Cancel:
        return CloudException(QStringLiteral("cancelled"), what + QStringLiteral(": cancelled"));
    case FailureKind::ConnectionTimeout:
    case FailureKind::SendTimeout:
    case FailureKind::ReceiveTimeout:
        return CloudException(QStringLiteral("deadline-exceeded"),
                              what + QStringLiteral(": timed out"));
    case FailureKind::ConnectionError:
        return CloudException(QStringLiteral("unavailable"),
                              what + QStringLiteral(": the server could not be reached"));
    case FailureKind::BadResponse:
        if (const auto& r = error.response()) {
            // A body handed in by the caller takes the place of the response's own data.
            if (auto e = fromErrorBody(body ? *body : r->data, r->statusCode, what))
                return *e;
            return CloudException(
                errorCodeOfHttp(r->statusCode),
                what + QStringLiteral(": the server answered %1").arg(r->statusCode));
        }
        return CloudException(QStringLiteral("unknown"), what + QStringLiteral(": bad answer"));
    // Leaves the switch for the return below, which passes on the error's own message.
    case FailureKind::Unknown:
        break;
    }
    return CloudException(QStringLiteral("unknown"), what + QStringLiteral(": ") + error.message());
}

} // namespace tessaly::app::cloud::wire

namespace tessaly::app::cloud::wire {
namespace {

// As deep as the general reader lets a value nest.
constexpr std::size_t kMaxTextDepth = 512;

// Builds the documents of a query answer as its text is read. Whatever the general reader would
// take differently, refuse or report (an error, a malformed value, a repeated key of a document
// or a value, an unusual shape) stops it, and the caller reads the text the general way.
class QueryAnswerReader {
public:
    // The slash is added once here, so closeObject can test a name and cut it with the same string
    // that parseDocument builds.
    explicit QueryAnswerReader(const QString& root) : prefix_(root + u'/') {}

    // Moves the documents out, so it is good for one call. Before finished() is true they may be
    // just the first part of an answer.
    std::vector<DocumentSnapshot> take() { return std::move(docs_); }
    bool finished() const { return finished_; }

    // This and the next five handlers wrap their value in a Scalar and leave the decision to
    // scalar(), which knows what the value is for. A false from any handler ends the reading.
    bool null() { return scalar(Scalar{}); }
    bool boolean(bool b) {
        Scalar s;
        s.kind = Scalar::Boolean;
        s.boolean = b;
        return scalar(s);
    }
    bool number_integer(Json::number_integer_t n) {
        Scalar s;
        s.kind = Scalar::Integer;
        s.integer = n;
        return scalar(s);
    }
    bool number_unsigned(Json::number_unsigned_t n) {
        Scalar s;
        s.kind = Scalar::Unsigned;
        s.unsignedInteger = n;
        return scalar(s);
    }
    bool number_float(Json::number_float_t x, const std::string&) {
        Scalar s;
        s.kind = Scalar::Real;
        s.real = x;
        return scalar(s);
    }
    bool string(std::string& text) {
        Scalar s;
        s.kind = Scalar::Text;
        // Points into the parser's own buffer, which the next string overwrites. scalar()
        // therefore copies the text before it returns.
        s.text = &text;
        return scalar(s);
    }
    bool binary(Json::binary_t&) { return false; }

    // The slot of the enclosing frame says what this object is, and that picks the kind of frame
    // to push. A slot that calls for a scalar or a list ends the reading, as does an object in the
    // outermost place.
    bool start_object(std::size_t) {
        if (stack_.size() >= kMaxTextDepth)
            return false;
        if (stack_.empty())
            return false; // the answer is a list
        switch (slot()) {
        case Slot::Skip:
            return push(Frame::Skip);
        case Slot::Item:
            return push(Frame::Item);
        case Slot::Document:
            return push(Frame::Document);
        // Both kinds of field map use the same frame; on closing, it puts its entries into the map
        // member of its parent, be that a Document or a MapValue.
        case Slot::DocumentFields:
        case Slot::MapFields:
            return push(Frame::Fields);
        case Slot::FieldValue:
        case Slot::ArrayElement:
            return push(Frame::Value);
        case Slot::TypedArray:
            return push(Frame::ArrayValue);
        case Slot::TypedMap:
            return push(Frame::MapValue);
        default:
            return false;
        }
    }

    // Takes a list in three places: as the answer itself, under "values" of an array value, and
    // inside something skipped. The outermost list is accepted once.
    bool start_array(std::size_t) {
        if (stack_.size() >= kMaxTextDepth)
            return false;
        if (stack_.empty()) {
            if (finished_)
                return false;
            return push(Frame::Answer);
        }
        switch (slot()) {
        case Slot::Skip:
        case Slot::Item: // an item that is no object holds no document
            return push(Frame::Skip);
        case Slot::ArrayValues:
            return push(Frame::ArrayItems);
        default:
            return false;
        }
    }

    // Records in the frame's slot what the coming value is for; the next start or scalar event
    // reads it back through slot(). Unknown keys of items, documents and containers are skipped
    // with all they hold, while an unknown key of a typed value stops the reading.
    bool key(std::string& name) {
        Frame& f = stack_.back();
        switch (f.kind) {
        case Frame::Skip:
            f.slot = Slot::Skip;
            return true;
        case Frame::Item:
            // An item that reports an error is left to the general route.
            if (name == "error")
                return false;
            if (name == "document")
                return once(f, 1, Slot::Document);
            f.slot = Slot::Skip;
            return true;
        case Frame::Document:
            if (name == "name")
                return once(f, 1, Slot::DocumentName);
            if (name == "fields")
                return once(f, 2, Slot::DocumentFields);
            if (name == "createTime")
                return once(f, 4, Slot::CreateTime);
            if (name == "updateTime")
                return once(f, 8, Slot::UpdateTime);
            f.slot = Slot::Skip;
            return true;
        case Frame::Fields:
            f.name = fieldName(name);
            f.slot = Slot::FieldValue;
            return true;
        case Frame::Value:
            // A typed value has exactly one key, as fromWire demands, so a second one stops the
            // reading. A value with no key at all is caught in closeObject.
            if (f.seen++ > 0)
                return false;
            f.slot = typedSlot(name);
            return f.slot != Slot::None;
        case Frame::ArrayValue:
            if (name == "values")
                return once(f, 1, Slot::ArrayValues);
            f.slot = Slot::Skip;
            return true;
        case Frame::MapValue:
            if (name == "fields")
                return once(f, 1, Slot::MapFields);
            f.slot = Slot::Skip;
            return true;
        default:
            return false;
        }
    }

    // The frame ends in place, and goes once its parent has what it read.
    bool end_object() {
        const bool ok = closeObject(stack_.back(), stack_[stack_.size() - 2]);
        stack_.pop_back();
        return ok;
    }

    bool end_array() {
        Frame& f = stack_.back();
        bool ok = false;
        switch (f.kind) {
        case Frame::Answer:
            // Set by the end of the outermost list alone, so a text that breaks off earlier leaves
            // it false.
            finished_ = true;
            ok = true;
            break;
        case Frame::Skip:
            ok = true;
            break;
        case Frame::ArrayItems:
            // An ArrayItems frame is pushed only for the "values" of an ArrayValue frame, so the
            // frame below is the one that turns the items into a value.
            stack_[stack_.size() - 2].items = std::move(f.items);
            ok = true;
            break;
        default:
            break;
        }
        stack_.pop_back();
        return ok;
    }

    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    // What the next value in a frame is for. start_object, start_array and scalar each accept the
    // slots that suit their event and refuse the rest, which is how a value of the wrong JSON type
    // is noticed. A new typed kind needs a slot, an entry in typedSlot and a case in one of those
    // three.
    enum class Slot {
        None,
        Skip,
        Item,
        Document,
        DocumentName,
        DocumentFields,
        CreateTime,
        UpdateTime,
        FieldValue,
        ArrayElement,
        ArrayValues,
        MapFields,
        TypedNull,
        TypedBoolean,
        TypedInteger,
        TypedReal,
        TypedTimestamp,
        TypedString,
        TypedBytes,
        TypedReference,
        TypedArray,
        TypedMap,
    };

    // One scalar of any JSON type. kind says which member counts; the others keep their defaults.
    // text is borrowed from the parser, not owned.
    struct Scalar {
        enum Kind { Null, Boolean, Integer, Unsigned, Real, Text } kind = Null;
        bool boolean = false;
        qint64 integer = 0;
        quint64 unsignedInteger = 0;
        double real = 0;
        std::string* text = nullptr;
    };

    // One open object or list. The members serve different kinds, as marked beside them, and on
    // closing a frame hands its result to the one below: a Value to its parent's entries or items,
    // a Document to its Item, an Item to docs_.
    struct Frame {
        enum Kind { Answer, Skip, Item, Document, Fields, Value, ArrayValue, ArrayItems, MapValue };
        Kind kind = Skip;
        Slot slot = Slot::None; // what the next value is for
        int seen = 0;           // keys taken (a bit each), or a typed value's key count
        QString name;           // Fields: the field the next value is
        std::vector<FieldMap::Entry> entries; // Fields: as read, a map at its end
        FieldMap map;                         // Document, MapValue
        FieldArray items;                     // ArrayItems, ArrayValue
        std::optional<FieldValue> value;      // Value
        std::optional<QString> docName;       // Document
        std::optional<Timestamp> createTime;  // Document
        std::optional<Timestamp> updateTime;  // Document
        std::optional<DocumentSnapshot> doc;  // Item
    };

    // An object is never the answer itself, so it has a parent.
    bool closeObject(Frame& f, Frame& parent) {
        switch (f.kind) {
        case Frame::Skip:
            return true;
        case Frame::Item:
            // Without a document the item leaves no trace, as in parseQueryAnswer.
            if (f.doc)
                docs_.push_back(std::move(*f.doc));
            return true;
        case Frame::Document: {
            // The same test as in parseDocument, but answered with a refusal: the general route
            // then meets the same name and throws the proper error.
            if (!f.docName || !f.docName->startsWith(prefix_))
                return false;
            DocumentSnapshot snap;
            snap.ref = DocumentRef::at(f.docName->mid(prefix_.size()));
            snap.exists = true;
            snap.data = std::move(f.map);
            snap.createTime = f.createTime;
            snap.updateTime = f.updateTime;
            parent.doc = std::move(snap);
            return true;
        }
        case Frame::Fields:
            // A document's fields, or a map value's.
            parent.map = FieldMap::fromEntries(std::move(f.entries));
            return true;
        case Frame::Value:
            // An empty object {} arrives with seen at 0 and no value, and is refused here.
            if (f.seen != 1 || !f.value)
                return false;
            return deliver(parent, std::move(*f.value));
        case Frame::ArrayValue:
            // Without a "values" key the items are still empty, which gives the empty array that
            // fromWire gives for {"arrayValue": {}}.
            parent.value = FieldValue(std::move(f.items));
            return true;
        case Frame::MapValue:
            parent.value = FieldValue(std::move(f.map));
            return true;
        default:
            return false;
        }
    }

    // None makes key() stop the reading, so a single geographic point among the fields sends the
    // whole answer the general way.
    static Slot typedSlot(std::string_view name) {
        static constexpr std::pair<std::string_view, Slot> kinds[] = {
            {"stringValue", Slot::TypedString},       {"integerValue", Slot::TypedInteger},
            {"booleanValue", Slot::TypedBoolean},     {"mapValue", Slot::TypedMap},
            {"timestampValue", Slot::TypedTimestamp}, {"arrayValue", Slot::TypedArray},
            {"doubleValue", Slot::TypedReal},         {"nullValue", Slot::TypedNull},
            {"bytesValue", Slot::TypedBytes},         {"referenceValue", Slot::TypedReference},
        };
        for (const auto& [known, slot] : kinds)
            if (name == known)
                return slot;
        return Slot::None; // a geographic point or anything else: the general reader's
    }

    // Lists have no keys to set a slot, so for Answer and ArrayItems it follows from the frame's
    // kind. The stack must not be empty.
    Slot slot() const {
        const Frame& f = stack_.back();
        if (f.kind == Frame::Answer)
            return Slot::Item;
        if (f.kind == Frame::ArrayItems)
            return Slot::ArrayElement;
        if (f.kind == Frame::Skip)
            return Slot::Skip; // whatever a skipped list or object holds
        return f.slot;
    }

    // Growing the vector can move the frames, so a reference to a frame must not be used after a
    // push.
    bool push(Frame::Kind kind) {
        stack_.emplace_back().kind = kind;
        return true;
    }

    // A key a document or value may name once; again, the general reader decides.
    static bool once(Frame& f, int bit, Slot next) {
        // For a document, "name" sets bit 1 and "fields" bit 2, making seen 3. A second "name"
        // then finds its bit set and stops the reading.
        if (f.seen & bit)
            return false;
        f.seen |= bit;
        f.slot = next;
        return true;
    }

    // Hands a finished value to the frame around it. start_object opens a Value frame only inside
    // Fields or ArrayItems, so those are the two parents to serve; in Fields the value goes under
    // the name the last key() stored.
    static bool deliver(Frame& parent, FieldValue value) {
        if (parent.kind == Frame::Fields) {
            parent.entries.emplace_back(parent.name, std::move(value));
            return true;
        }
        if (parent.kind == Frame::ArrayItems) {
            parent.items.push_back(std::move(value));
            return true;
        }
        return false;
    }

    // Gives nullopt for what is not text or cannot be parsed. For a document's two times that
    // counts as absent, as in timestampOf; for a timestampValue the caller refuses it.
    static std::optional<Timestamp> timestampText(const Scalar& s) {
        if (s.kind != Scalar::Text)
            return std::nullopt;
        return Timestamp::parse(QString::fromStdString(*s.text));
    }

    // Decides by slot what a scalar means and stores it in the current frame. A typed value is
    // only parked in f.value here; it moves on to its field or array when its object closes.
    bool scalar(const Scalar& s) {
        if (stack_.empty())
            return false;
        Frame& f = stack_.back();
        switch (slot()) {
        case Slot::Skip:
        case Slot::Item: // an item that is no object holds no document
            return true;
        case Slot::DocumentName:
            if (s.kind != Scalar::Text)
                return false;
            f.docName = QString::fromStdString(*s.text);
            return true;
        case Slot::CreateTime:
            f.createTime = timestampText(s);
            return true;
        case Slot::UpdateTime:
            f.updateTime = timestampText(s);
            return true;
        case Slot::TypedNull:
            f.value = FieldValue();
            return true;
        case Slot::TypedBoolean:
            if (s.kind != Scalar::Boolean)
                return false;
            f.value = FieldValue(s.boolean);
            return true;
        case Slot::TypedInteger:
            return typedInteger(f, s);
        case Slot::TypedReal:
            return typedReal(f, s);
        case Slot::TypedTimestamp: {
            const std::optional<Timestamp> t = timestampText(s);
            if (!t)
                return false;
            f.value = FieldValue(*t);
            return true;
        }
        case Slot::TypedString:
            if (s.kind != Scalar::Text)
                return false;
            f.value = FieldValue(QString::fromStdString(*s.text));
            return true;
        case Slot::TypedBytes:
            if (s.kind != Scalar::Text)
                return false;
            f.value = FieldValue::bytes(QByteArray::fromBase64(QByteArray::fromStdString(*s.text)));
            return true;
        case Slot::TypedReference:
            if (s.kind != Scalar::Text)
                return false;
            f.value = FieldValue(DocumentReferenceValue{QString::fromStdString(*s.text)});
            return true;
        // A scalar where an object or list is due, such as "fields": null, is left to the general
        // route, which reads that one as no fields.
        default:
            return false;
        }
    }

    // Must accept what integerOf accepts. JsonEventReader reports a number without a minus sign as
    // unsigned, so a plain 5 arrives through the Unsigned case and a -5 through the Integer one.
    static bool typedInteger(Frame& f, const Scalar& s) {
        switch (s.kind) {
        case Scalar::Integer:
            f.value = FieldValue(qint64(s.integer));
            return true;
        case Scalar::Unsigned:
            // Without this test 9223372036854775808 would wrap to a negative number in the cast
            // below.
            if (s.unsignedInteger > quint64(std::numeric_limits<qint64>::max()))
                return false;
            f.value = FieldValue(qint64(s.unsignedInteger));
            return true;
        case Scalar::Text: {
            bool ok = false;
            const qint64 n = QString::fromStdString(*s.text).toLongLong(&ok);
            if (!ok)
                return false;
            f.value = FieldValue(n);
            return true;
        }
        default:
            return false;
        }
    }

    // A doubleValue may be written as a whole number: {"doubleValue": 3} arrives as Unsigned and
    // becomes 3.0.
    static bool typedReal(Frame& f, const Scalar& s) {
        switch (s.kind) {
        case Scalar::Integer:
            f.value = FieldValue(double(s.integer));
            return true;
        case Scalar::Unsigned:
            f.value = FieldValue(double(s.unsignedInteger));
            return true;
        case Scalar::Real:
            f.value = FieldValue(s.real);
            return true;
        case Scalar::Text:
            // Goes through doubleOf so that "NaN", "Infinity" and decimal text read the same on
            // both routes. Its exception becomes a refusal here.
            try {
                f.value = FieldValue(doubleOf(Json(*s.text)));
            } catch (const CloudException&) {
                return false;
            }
            return true;
        default:
            return false;
        }
    }

    // Every document names the same fields: each name is made once and shared.
    const QString& fieldName(const std::string& name) {
        // An unordered_map keeps its elements in place when it grows, so the returned reference
        // stays good, and copying the implicitly shared QString into an entry copies no text.
        auto it = names_.find(name);
        if (it == names_.end())
            it = names_.emplace(name, QString::fromStdString(name)).first;
        return it->second;
    }

    QString prefix_;
    std::unordered_map<std::string, QString> names_;
    std::vector<Frame> stack_;
    std::vector<DocumentSnapshot> docs_;
    bool finished_ = false;
};

// A UTF-8 sequence's length when it is well formed (no overlong form, surrogate or code point
// past U+10FFFF), else 0.
int wellFormedLength(const unsigned char* p, const unsigned char* end) {
    // Tests the bound before it reads the byte, so a sequence cut off by the end of the text gives
    // 0 and nothing past the end is touched.
    const auto in = [&](int i, unsigned char low, unsigned char high) {
        return p + i < end && p[i] >= low && p[i] <= high;
    };
    const unsigned char c = p[0];
    // Two-byte forms start at C2, because C0 and C1 could only begin overlong forms of ASCII. The
    // pair C3 A9 gives 2.
    if (c >= 0xC2 && c <= 0xDF)
        return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // After E0 a second byte below A0 would be an overlong form of a code point under U+0800;
        // after ED one above 9F would be a surrogate.
        const unsigned char low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
        return in(1, low, high) && in(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // After F0 a second byte below 90 would be overlong, and after F4 one above 8F would pass
        // U+10FFFF.
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
        return in(1, low, high) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    }
    // Plain ASCII ends here too, so the caller has to deal with bytes below 80 before it asks.
    return 0;
}

// Reads JSON text into the events the general parser would give the reader, in the same order,
// for the text the service sends. What it does not read exactly as the general parser does (a
// number past the range of an integer or a real, a byte-order mark) gives false, and the text
// goes to the general reader, as for any text it does not take. The general parser reads
// a character at a time, and was most of the cost of reading a roster.
template <class Handler> class JsonEventReader {
public:
    // Keeps pointers into the text and a reference to the handler, so both must outlive the
    // reader.
    JsonEventReader(const char* text, const char* textEnd, Handler& h)
        : p_(reinterpret_cast<const unsigned char*>(text)),
          end_(reinterpret_cast<const unsigned char*>(textEnd)), h_(h) {}

    // A loop over next_, with open_ as its stack in place of recursion, so deep nesting uses no
    // call stack. For [1] it goes from Value to the open list, reads the number, closes the list
    // in readAfterValue, and ends with next_ at After and open_ empty. False means either text it
    // does not take or a handler that refused an event.
    bool read() {
        for (;;) {
            skipSpace();
            if (next_ == After) {
                // The outermost value is complete: only white space may follow it, so "[] x"
                // fails.
                if (open_.empty())
                    return p_ == end_;
                if (!readAfterValue())
                    return false;
                continue;
            }
            if (p_ == end_)
                return false;
            if (!(next_ == Key ? readKey() : readValue()))
                return false;
        }
    }

private:
    // JSON text does not say in advance how many members a container has, so the handler is told
    // this instead.
    static constexpr std::size_t kUnknownSize = std::size_t(-1);

    static bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    // After a value: a separator, or the end of the container being read.
    bool readAfterValue() {
        if (p_ == end_)
            return false;
        const unsigned char c = *p_++;
        if (c == ',') {
            // A comma commits to another key or value. That is what makes "[1,]" fail: readValue
            // does not take the closing bracket.
            next_ = open_.back() == '{' ? Key : Value;
            return true;
        }
        // The byte must match the innermost open container. next_ stays at After, because the
        // container just closed is itself a finished value of the one around it.
        if (c == '}' && open_.back() == '{') {
            open_.pop_back();
            return h_.end_object();
        }
        if (c == ']' && open_.back() == '[') {
            open_.pop_back();
            return h_.end_array();
        }
        return false;
    }

    // A member's name and its colon.
    bool readKey() {
        // read() has already made sure there is a byte to look at. The name goes to the handler
        // straight from buffer_, before the value can overwrite it.
        if (*p_ != '"' || !readString() || !h_.key(buffer_))
            return false;
        skipSpace();
        if (p_ == end_ || *p_ != ':')
            return false;
        ++p_;
        next_ = Value;
        return true;
    }

    bool readValue() {
        // Set before the switch, since openContainer replaces it with Key or Value when the
        // container has content. An empty container leaves it at After.
        next_ = After;
        switch (*p_) {
        case '{':
            return openContainer('{', '}');
        case '[':
            return openContainer('[', ']');
        case '"':
            return readString() && h_.string(buffer_);
        case 't':
            return literal("true", 4) && h_.boolean(true);
        case 'f':
            return literal("false", 5) && h_.boolean(false);
        case 'n':
            return literal("null", 4) && h_.null();
        default:
            // A number may start with a minus sign or a digit alone, so "+1" and ".5" are refused.
            return (*p_ == '-' || isDigit(*p_)) && readNumber();
        }
    }

    // An empty container ends at once; any other is read on until its closing byte.
    bool openContainer(unsigned char opening, unsigned char closing) {
        ++p_;
        const bool object = opening == '{';
        // The start event comes before the look at the closing byte, so an empty container still
        // gives its start and its end. The handler's limit on depth takes effect here as well.
        if (!(object ? h_.start_object(kUnknownSize) : h_.start_array(kUnknownSize)))
            return false;
        skipSpace();
        if (p_ < end_ && *p_ == closing) {
            ++p_;
            return object ? h_.end_object() : h_.end_array();
        }
        open_.push_back(opening);
        next_ = object ? Key : Value;
        return true;
    }

    // The four hex digits of an escape by code point; -1 unless there are four.
    int hex4(const unsigned char* at) const {
        if (end_ - at < 4)
            return -1;
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = at[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return -1;
            n = n * 16 + digit;
        }
        return n;
    }

    // An escape by code point, p_ at its "u", into buffer_ as UTF-8; a surrogate only as the
    // first of a pair.
    bool codePoint() {
        int code = hex4(p_ + 1);
        // Catches bad digits and a low surrogate that has no high one before it.
        if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF))
            return false;
        // Past the "u" and its four digits. For a pair, the second step of 6 also covers the
        // backslash.
        p_ += 5;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                return false;
            const int low = hex4(p_ + 2);
            // The -1 that hex4 gives for bad digits is below the range, so it fails this test too.
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            p_ += 6;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200, which
            // is 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        // The size of the code point sets the number of UTF-8 bytes, with six bits in each byte
        // after the first. U+00E9 takes the two-byte form: C0 | 3 is C3, and 80 | 29 is A9.
        if (code < 0x80) {
            buffer_ += char(code);
        } else if (code < 0x800) {
            buffer_ += char(0xC0 | (code >> 6));
            buffer_ += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            buffer_ += char(0xE0 | (code >> 12));
            buffer_ += char(0x80 | ((code >> 6) & 0x3F));
            buffer_ += char(0x80 | (code & 0x3F));
        } else {
            buffer_ += char(0xF0 | (code >> 18));
            buffer_ += char(0x80 | ((code >> 12) & 0x3F));
            buffer_ += char(0x80 | ((code >> 6) & 0x3F));
            buffer_ += char(0x80 | (code & 0x3F));
        }
        return true;
    }

    // Past the bytes that stand for themselves in a text (printable ASCII but the quote and the
    // backslash), eight at a time; the byte it stops at is read one by one.
    void skipPlain() {
        constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        const unsigned char* p = p_;
        // The last seven bytes or fewer are left to readString, so the eight-byte load stays
        // within the text.
        while (end_ - p >= 8) {
            std::uint64_t v;
            // Copied because p may stand at any address, and a direct 64-bit read could be
            // misaligned.
            std::memcpy(&v, p, 8);
            // The exclusive or turns a matching byte into zero, and subtracting one from a zero
            // byte sets its high bit. v itself is among the marks below because its high bits show
            // the bytes outside ASCII.
            const std::uint64_t quote = v ^ (ones * '"'), backslash = v ^ (ones * '\\');
            // A borrow marks a byte below the bound and, at most, the bytes after it: the
            // lowest mark is the first byte that is not plain.
            const std::uint64_t marks =
                (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) |
                 ((v - ones * 0x20) & ~v) | v) &
                highs;
            if (marks != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    p += std::countr_zero(marks) / 8;
                else
                    p += std::countl_zero(marks) / 8;
                break;
            }
            p += 8;
        }
        p_ = p;
    }

    // The escape after a backslash, p_ past it, into buffer_.
    bool readEscape() {
        switch (*p_) {
        case '"':
        case '\\':
        case '/':
            buffer_ += char(*p_);
            break;
        case 'b':
            buffer_ += '\b';
            break;
        case 'f':
            buffer_ += '\f';
            break;
        case 'n':
            buffer_ += '\n';
            break;
        case 'r':
            buffer_ += '\r';
            break;
        case 't':
            buffer_ += '\t';
            break;
        case 'u':
            // codePoint moves p_ itself, so it must not reach the step below that passes a
            // one-letter escape.
            return codePoint();
        default:
            return false;
        }
        ++p_;
        return true;
    }

    // From the opening quote to past the closing one, into buffer_.
    bool readString() {
        buffer_.clear();
        // run marks the start of the bytes not yet copied. They go into buffer_ in one piece at
        // the next escape or at the closing quote, which saves adding them one at a time.
        const unsigned char* run = ++p_;
        for (;;) {
            skipPlain();
            if (p_ == end_)
                return false;
            const unsigned char c = *p_;
            if (c == '"') {
                buffer_.append(reinterpret_cast<const char*>(run), std::size_t(p_ - run));
                ++p_;
                return true;
            }
            if (c == '\\') {
                // The bytes before the escape have to be stored before readEscape adds its own, or
                // the text would come out of order.
                buffer_.append(reinterpret_cast<const char*>(run), std::size_t(p_ - run));
                if (++p_ == end_ || !readEscape())
                    return false;
                run = p_;
                continue;
            }
            // JSON wants control characters escaped, so a raw line break inside a string is
            // refused.
            if (c < 0x20)
                return false;
            // Plain bytes get this far when fewer than eight are left and skipPlain no longer
            // moves.
            if (c < 0x80) {
                ++p_;
                continue;
            }
            // A well-formed sequence stays part of the run and is copied unchanged later.
            const int length = wellFormedLength(p_, end_);
            if (length == 0)
                return false;
            p_ += length;
        }
    }

    bool literal(const char* word, std::size_t size) {
        // The length is compared first so that memcmp stays inside the text. Letters after the
        // word, as in "truex", are refused later by readAfterValue.
        if (std::size_t(end_ - p_) < size || std::memcmp(p_, word, size) != 0)
            return false;
        p_ += size;
        return true;
    }

    // At least one digit is needed, so "-", "1." and "1e" fail.
    bool digits() {
        const unsigned char* first = p_;
        while (p_ < end_ && isDigit(*p_))
            ++p_;
        return p_ > first;
    }

    bool readNumber() {
        const unsigned char* start = p_;
        const bool negative = *p_ == '-';
        if (negative)
            ++p_;
        const unsigned char* first = p_;
        // A leading zero stands alone: for "01" the number ends after the 0, and readAfterValue
        // then refuses the 1.
        if (p_ < end_ && *p_ == '0')
            ++p_;
        else if (!digits())
            return false;
        const unsigned char* last = p_;
        bool real = false;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!digits())
                return false;
            real = true;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (!digits())
                return false;
            real = true;
        }
        // A fraction or an exponent makes a real even when the value is whole. So 2.0 under an
        // integerValue is refused by the handler, just as integerOf would throw for it.
        return real ? readReal(start) : readInteger(negative, first, last);
    }

    // Past the integers' range the general parser reads a real: that is left to it.
    bool readInteger(bool negative, const unsigned char* first, const unsigned char* last) {
        quint64 n = 0;
        for (const unsigned char* d = first; d < last; ++d) {
            const unsigned digit = *d - '0';
            // Tested before the multiplication, which would wrap. With n at 1844674407370955161 a
            // next digit of 5 just reaches the largest value, while a 6 lowers the bound to
            // 1844674407370955160 and is refused.
            if (n > (std::numeric_limits<quint64>::max() - digit) / 10)
                return false;
            n = n * 10 + digit;
        }
        if (!negative)
            return h_.number_unsigned(n);
        // The negative side reaches one further than the positive: -9223372036854775808 passes and
        // -9223372036854775809 does not.
        if (n > quint64(std::numeric_limits<qint64>::max()) + 1)
            return false;
        // The subtraction is done unsigned, where wrapping is defined: for n = 5 it gives 2^64 -
        // 5, which the cast turns into -5. Negating a qint64 would overflow for the lowest value.
        return h_.number_integer(qint64(0 - n));
    }

    // Rounded as the general parser rounds; beyond the range of a real, left to it.
    bool readReal(const unsigned char* start) {
        double x = 0;
        const auto* from = reinterpret_cast<const char*>(start);
        const auto* to = reinterpret_cast<const char*>(p_);
        // from_chars ignores the locale, so the decimal point is a dot on any system. stop must
        // reach the end of the number, or part of it would be lost unseen.
        const auto [stop, problem] = std::from_chars(from, to, x);
        if (problem != std::errc() || stop != to || !std::isfinite(x))
            return false;
        buffer_.assign(from, to);
        return h_.number_float(x, buffer_);
    }

    const unsigned char* p_;
    const unsigned char* const end_;
    Handler& h_;
    // The last string, or the text of the last real. It is reused for each, so a handler must copy
    // what it wants to keep.
    std::string buffer_;
    std::vector<unsigned char> open_; // '{' or '[' of each container being read
    // What the grammar expects next. It starts at Value, because a JSON text is one value.
    enum { Value, Key, After } next_ = Value;
};

template <class Handler> bool readJsonEvents(const char* text, const char* textEnd, Handler& h) {
    return JsonEventReader<Handler>(text, textEnd, h).read();
}

} // namespace

// nullopt is not an error report: it tells the caller to read the same text the general way, which
// either succeeds or throws the fitting exception. Documents built before the stop are dropped
// with the reader. An empty list is a real result and gives an empty vector, so callers must test
// for nullopt and not for emptiness.
std::optional<std::vector<DocumentSnapshot>> readQueryAnswerText(const QByteArray& text,
                                                                 const QString& root) {
    QueryAnswerReader reader(root);
    if (!readJsonEvents(text.constData(), text.constData() + text.size(), reader) ||
        !reader.finished())
        return std::nullopt;
    return reader.take();
}

} // namespace tessaly::app::cloud::wire
