/*
 * Checks typed JSON values, brings them to one stored form, then orders them and walks them by
 * field path. normaliseValue and normaliseFields call each other down through nested maps, and bad
 * input leaves as a CloudError through invalidArgument. The comparing functions read the first key
 * of a value as its kind, so they rely on values that normaliseValue has already accepted. The
 * path functions follow the same nesting, where a map keeps its entries under mapValue and then
 * fields.
 */
#include "tests/support/cloud_server/values.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace tessaly::cloud {

void invalidArgument(const std::string& message) {
    throw CloudError(400, "INVALID_ARGUMENT", message);
}

// A zone is required, and nullopt covers both text of the wrong shape and impossible dates such as
// 2023-02-30.
std::optional<Stamp> Stamp::parse(const std::string& text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
    const auto m = re.match(QString::fromStdString(text));
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    Stamp s;
    s.seconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    // Group 9 is the sign of the offset and is empty for Z. A zone ahead of UTC is subtracted:
    // 12:00:00+02:00 has an offset of 7200 and becomes 10:00:00 UTC.
    if (!m.captured(9).isEmpty()) {
        const int offset = m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60;
        s.seconds -= m.captured(9) == u'+' ? offset : -offset;
    }
    // Padding on the right turns the fraction into nanoseconds: "5" becomes 500000000, and a
    // missing fraction becomes nine zeros, so 0.
    const QString fraction = m.captured(7).leftJustified(9, u'0');
    s.nanos = fraction.toInt();
    return s;
}

// 1500000 microseconds give 1 second and 500000000 nanoseconds.
Stamp Stamp::fromMicros(qint64 micros) {
    Stamp s;
    s.seconds = micros / 1000000;
    s.nanos = static_cast<qint32>(micros % 1000000) * 1000;
    return s;
}

std::string Stamp::format() const {
    QString text = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (nanos != 0) {
        QString digits = QString::number(nanos).rightJustified(9, u'0');
        int keep = 9;
        // Trailing zeros go in groups of three, but three digits stay at least: 120000000 prints
        // as .120, and 1000 is padded to 000001000 and prints as .000001.
        while (keep > 3 && digits.mid(keep - 3, 3) == QLatin1String("000"))
            keep -= 3;
        text += u'.' + digits.left(keep);
    }
    return QString(text + u'Z').toStdString();
}

// Splits on dots outside back-quotes. wasQuoted tells a quoted empty segment, which is allowed,
// from a missing one, so "a..b" is refused.
QStringList parseFieldPath(const std::string& pathText) {
    const QString path = QString::fromStdString(pathText);
    QStringList segments;
    QString current;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (quoted) {
            // A backslash escapes only inside quotes, where the next character is taken as it
            // stands, even a back-quote.
            if (c == u'\\' && i + 1 < path.size()) {
                current += path[++i];
            } else if (c == u'`') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'`') {
            quoted = wasQuoted = true;
        } else if (c == u'.') {
            if (current.isEmpty() && !wasQuoted)
                invalidArgument("Invalid field path: " + pathText);
            segments.append(current);
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    // No dot follows the last segment, so it is checked and added here. Empty text, a trailing dot
    // and an unclosed quote all fail at this point.
    if (quoted || (current.isEmpty() && !wasQuoted))
        invalidArgument("Invalid field path: " + pathText);
    segments.append(current);
    return segments;
}

namespace {

// The abort option makes an illegal character fail the decoding; by default Qt skips such
// characters. The decoded bytes are dropped, since the value keeps its text.
bool isBase64(const std::string& text) {
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return static_cast<bool>(decoded);
}

double asDouble(const Json& v) {
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        const auto s = v.get<std::string>();
        if (s == "NaN")
            return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity")
            return std::numeric_limits<double>::infinity();
        if (s == "-Infinity")
            return -std::numeric_limits<double>::infinity();
    }
    invalidArgument("Invalid doubleValue");
}

// Takes a JSON integer or decimal text. Text that is not a number or does not fit 64 bits clears
// ok and ends in the error.
qint64 asInteger(const Json& v) {
    if (v.is_number_integer()) {
        // An unsigned number above the signed maximum would turn negative in the conversion below,
        // so it is refused first.
        if (v.is_number_unsigned() &&
            v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            invalidArgument("integerValue out of range");
        return v.get<qint64>();
    }
    if (v.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(v.get<std::string>()).toLongLong(&ok);
        if (ok)
            return n;
    }
    invalidArgument("Invalid integerValue");
}

} // namespace

// The result has exactly one key, its kind, which kindOf and payload depend on. A known kind with
// a payload of the wrong type matches no branch and reaches the error at the end.
Json normaliseValue(const Json& value) {
    if (!value.is_object() || value.size() != 1)
        invalidArgument("A value must hold exactly one typed field");
    // Bound to the object itself: a binding into items() would outlive its proxy.
    const auto first = value.begin();
    const std::string kind = first.key();
    const Json& v = first.value();
    if (kind == "nullValue")
        return Json{{"nullValue", nullptr}};
    if (kind == "booleanValue" && v.is_boolean())
        return Json{{"booleanValue", v}};
    // The number 7 and the texts "7" and "007" all come out as "7".
    if (kind == "integerValue")
        return Json{{"integerValue", std::to_string(asInteger(v))}};
    if (kind == "doubleValue") {
        const double x = asDouble(v);
        Json d = Json::object();
        // JSON has no NaN or infinities; the wire spells them as text.
        if (std::isnan(x))
            d["doubleValue"] = "NaN";
        else if (std::isinf(x))
            d["doubleValue"] = x > 0 ? "Infinity" : "-Infinity";
        else
            d["doubleValue"] = x;
        return d;
    }
    if (kind == "timestampValue" && v.is_string()) {
        const auto s = Stamp::parse(v.get<std::string>());
        if (!s)
            invalidArgument("Invalid timestampValue");
        // Printing the parsed stamp gives one spelling for each instant: 12:00:00+02:00 is stored
        // as 10:00:00Z.
        return Json{{"timestampValue", s->format()}};
    }
    if ((kind == "stringValue" || kind == "referenceValue") && v.is_string())
        return Json{{kind, v}};
    if (kind == "bytesValue" && v.is_string() && isBase64(v.get<std::string>()))
        return Json{{kind, v}};
    if (kind == "geoPointValue" && v.is_object()) {
        Json g = Json::object();
        // A missing coordinate counts as 0.
        g["latitude"] = v.value("latitude", 0.0);
        g["longitude"] = v.value("longitude", 0.0);
        return Json{{kind, g}};
    }
    if (kind == "arrayValue" && v.is_object()) {
        Json values = Json::array();
        if (v.contains("values")) {
            if (!v["values"].is_array())
                invalidArgument("arrayValue.values must be a list");
            for (const auto& item : v["values"]) {
                // Only direct nesting is refused; an array inside a map inside an array passes, as
                // the item's own kind is then mapValue.
                if (item.contains("arrayValue"))
                    invalidArgument("An array cannot directly hold an array");
                values.push_back(normaliseValue(item));
            }
        }
        Json a = Json::object();
        // An empty list is stored without the values key, so a missing list and an empty one have
        // the same form. Maps do likewise with fields, and readers must allow for the missing key.
        if (!values.empty())
            a["values"] = std::move(values);
        return Json{{kind, a}};
    }
    if (kind == "mapValue" && v.is_object()) {
        Json m = Json::object();
        if (v.contains("fields")) {
            Json fields = normaliseFields(v["fields"]);
            if (!fields.empty())
                m["fields"] = std::move(fields);
        }
        return Json{{kind, m}};
    }
    invalidArgument("Unsupported or malformed value: " + kind);
}

Json normaliseFields(const Json& fields) {
    if (!fields.is_object())
        invalidArgument("fields must be a map");
    Json out = Json::object();
    for (const auto& [name, v] : fields.items()) {
        if (name.empty())
            invalidArgument("A field name cannot be empty");
        out[name] = normaliseValue(v);
    }
    return out;
}

namespace {

// Needs a value with one key; an empty object has no first entry to read.
const std::string& kindOf(const Json& v) {
    return v.begin().key();
}
const Json& payload(const Json& v) {
    return v.begin().value();
}

double numberOf(const Json& v) {
    return kindOf(v) == "integerValue" ? double(asInteger(payload(v))) : asDouble(payload(v));
}

template <typename T> int cmp(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// The rank orders values of different kinds. Integers and doubles share rank 2 so that they
// compare by amount, and maps take the last rank.
int typeRank(const Json& v) {
    const auto& k = kindOf(v);
    if (k == "nullValue")
        return 0;
    if (k == "booleanValue")
        return 1;
    if (k == "integerValue" || k == "doubleValue")
        return 2;
    if (k == "timestampValue")
        return 3;
    if (k == "stringValue")
        return 4;
    if (k == "bytesValue")
        return 5;
    if (k == "referenceValue")
        return 6;
    if (k == "geoPointValue")
        return 7;
    if (k == "arrayValue")
        return 8;
    return 9;
}

int compareValues(const Json& a, const Json& b) {
    const int ra = typeRank(a), rb = typeRank(b);
    // Kind decides before content, so the number 100 sorts before the string "1".
    if (ra != rb)
        return cmp(ra, rb);
    const Json& pa = payload(a);
    const Json& pb = payload(b);
    switch (ra) {
    case 0:
        return 0;
    case 1:
        return cmp(pa.get<bool>(), pb.get<bool>());
    case 2: {
        // Two integers are compared as 64-bit numbers, because as doubles 9007199254740993 and
        // 9007199254740992 would be equal.
        if (kindOf(a) == "integerValue" && kindOf(b) == "integerValue")
            return cmp(asInteger(pa), asInteger(pb));
        // With a double on either side both become doubles, so integer 1 equals double 1.0. Two
        // NaN tie here.
        const double x = numberOf(a), y = numberOf(b);
        // NaN sorts first, as the service orders it.
        if (std::isnan(x) || std::isnan(y))
            return cmp(!std::isnan(x), !std::isnan(y));
        return cmp(x, y);
    }
    case 3:
        // Parsed, because text order fails: 10:00:00.500Z would come before 10:00:00Z, as a dot
        // sorts before Z. The dereference needs text that Stamp::parse accepts, which normalising
        // ensures.
        return cmp(*Stamp::parse(pa.get<std::string>()), *Stamp::parse(pb.get<std::string>()));
    case 4:
    case 5:
    case 6:
        return cmp(pa.get<std::string>(), pb.get<std::string>());
    case 7: {
        const int c = cmp(pa.value("latitude", 0.0), pb.value("latitude", 0.0));
        return c != 0 ? c : cmp(pa.value("longitude", 0.0), pb.value("longitude", 0.0));
    }
    case 8: {
        // Stands in for the values key that normaliseValue leaves out of an empty array.
        const Json empty = Json::array();
        const Json& xa = pa.contains("values") ? pa["values"] : empty;
        const Json& xb = pb.contains("values") ? pb["values"] : empty;
        for (size_t i = 0; i < std::min(xa.size(), xb.size()); ++i) {
            if (const int c = compareValues(xa[i], xb[i]); c != 0)
                return c;
        }
        // When the shared part is equal the shorter array comes first: [1, 2] before [1, 2, 0].
        return cmp(xa.size(), xb.size());
    }
    default: {
        const Json empty = Json::object();
        const Json& fa = pa.contains("fields") ? pa["fields"] : empty;
        const Json& fb = pb.contains("fields") ? pb["fields"] : empty;
        std::vector<std::string> ka, kb;
        for (const auto& [k, _] : fa.items())
            ka.push_back(k);
        for (const auto& [k, _] : fb.items())
            kb.push_back(k);
        std::sort(ka.begin(), ka.end());
        std::sort(kb.begin(), kb.end());
        // At each position the key is compared before its value, so {a: 2} sorts before {b: 1}.
        for (size_t i = 0; i < std::min(ka.size(), kb.size()); ++i) {
            if (const int c = cmp(ka[i], kb[i]); c != 0)
                return c;
            if (const int c = compareValues(fa[ka[i]], fb[kb[i]]); c != 0)
                return c;
        }
        return cmp(ka.size(), kb.size());
    }
    }
}

// NaN equals nothing here, not even NaN, although compareValues lets two NaN tie. The ranks are
// tested first because numberOf expects a number.
bool equalValues(const Json& a, const Json& b) {
    if (typeRank(a) == 2 && typeRank(b) == 2 &&
        (std::isnan(numberOf(a)) || std::isnan(numberOf(b))))
        return false;
    return compareValues(a, b) == 0;
}

// The path a.b is looked up as a, mapValue, fields, b. The result points into the given fields, so
// it lasts only until they change; a missing step, a step that is not a map and an empty path give
// nullptr.
const Json* valueAt(const Json& fields, const QStringList& path) {
    const Json* level = &fields;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const std::string key = path[i].toStdString();
        if (!level->is_object() || !level->contains(key))
            return nullptr;
        const Json& v = (*level)[key];
        if (i + 1 == path.size())
            return &v;
        if (!v.contains("mapValue") || !v["mapValue"].contains("fields"))
            return nullptr;
        level = &v["mapValue"]["fields"];
    }
    return nullptr;
}

// The path must not be empty, as its last segment is the key to write.
void setValueAt(Json& fields, const QStringList& path, Json value) {
    Json* level = &fields;
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        Json& v = (*level)[path[i].toStdString()];
        // A step that is missing or not a map becomes an empty map, and what it held is lost:
        // setting a.b where a is the integer 5 drops the 5.
        if (!v.is_object() || !v.contains("mapValue"))
            v = Json{{"mapValue", Json::object()}};
        Json& map = v["mapValue"];
        if (!map.contains("fields"))
            map["fields"] = Json::object();
        level = &map["fields"];
    }
    (*level)[path.last().toStdString()] = std::move(value);
}

// Creates nothing on the way, and a missing step or key leaves the fields as they are. The parent
// map stays even when its last entry goes. The path must not be empty.
void removeValueAt(Json& fields, const QStringList& path) {
    Json* level = &fields;
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        const std::string key = path[i].toStdString();
        if (!level->contains(key) || !(*level)[key].contains("mapValue") ||
            !(*level)[key]["mapValue"].contains("fields"))
            return;
        level = &(*level)[key]["mapValue"]["fields"];
    }
    level->erase(path.last().toStdString());
}

} // namespace tessaly::cloud
