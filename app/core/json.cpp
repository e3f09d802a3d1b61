#include "app/core/json.h"

#include <cmath>
#include <limits>

namespace tessaly::json {

namespace {

// Arrays and objects nested deeper than this are refused as malformed: the readers, copies and
// dumps of a value recurse once per level, and a deep enough answer would exhaust the stack.
// Real documents stay far below it.
constexpr int kMaxDepth = 512;

bool nestedTooDeeply(const QByteArray& text) {
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

std::optional<Json> parse(const QByteArray& text) {
    if (nestedTooDeeply(text))
        return std::nullopt;
    Json value = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray dump(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string toStd(const QString& text) {
    return text.toStdString();
}

QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

QString toQString(const Json& stringValue) {
    return stringValue.is_string() ? toQString(stringValue.get_ref<const std::string&>())
                                   : QString();
}

const Json* find(const Json& object, Keys keys) {
    if (!object.is_object())
        return nullptr;
    for (std::string_view key : keys) {
        const auto it = object.find(std::string(key));
        if (it != object.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

std::optional<QString> asString(const Json& v) {
    if (v.is_string())
        return toQString(v.get_ref<const std::string&>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    if (v.is_number_unsigned())
        return QString::number(v.get<quint64>());
    if (v.is_number_float())
        return QString::fromStdString(v.dump());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

std::optional<double> asDouble(const Json& v) {
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        bool ok = false;
        const double d = toQString(v).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

std::optional<qint64> asInt(const Json& v) {
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(u);
        return std::nullopt;
    }
    if (v.is_string()) {
        bool ok = false;
        const QString t = toQString(v).trimmed();
        const qint64 i = t.toLongLong(&ok);
        if (ok)
            return i;
    }
    // Whole numbers written as 3.0 or "3.0" count; fractions do not.
    if (const auto d = asDouble(v); d && std::trunc(*d) == *d && std::abs(*d) < 9.0e15)
        return qint64(*d);
    return std::nullopt;
}

std::optional<bool> asBool(const Json& v) {
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0.0;
    if (v.is_string()) {
        const QString t = toQString(v).trimmed().toLower();
        if (t == u"true" || t == u"1" || t == u"yes" || t == u"y" || t == u"ok")
            return true;
        if (t == u"false" || t == u"0" || t == u"no" || t == u"n" || t.isEmpty())
            return false;
    }
    return std::nullopt;
}

std::optional<QString> readString(const Json& o, Keys keys) {
    const Json* v = find(o, keys);
    return v ? asString(*v) : std::nullopt;
}

QString readString(const Json& o, Keys keys, const QString& fallback) {
    return readString(o, keys).value_or(fallback);
}

std::optional<QString> readNonBlank(const Json& o, Keys keys) {
    for (std::string_view key : keys) {
        if (const auto s = readString(o, {key}); s && !s->trimmed().isEmpty())
            return s->trimmed();
    }
    return std::nullopt;
}

std::optional<qint64> readInt(const Json& o, Keys keys) {
    const Json* v = find(o, keys);
    return v ? asInt(*v) : std::nullopt;
}

std::optional<double> readDouble(const Json& o, Keys keys) {
    const Json* v = find(o, keys);
    return v ? asDouble(*v) : std::nullopt;
}

std::optional<bool> readBool(const Json& o, Keys keys) {
    const Json* v = find(o, keys);
    return v ? asBool(*v) : std::nullopt;
}

bool readBool(const Json& o, Keys keys, bool fallback) {
    return readBool(o, keys).value_or(fallback);
}

QStringList readStringList(const Json& o, Keys keys) {
    QStringList out;
    const Json* v = find(o, keys);
    if (!v || !v->is_array())
        return out;
    for (const Json& item : *v) {
        if (const auto s = asString(item))
            out.append(*s);
    }
    return out;
}

Json readObject(const Json& o, Keys keys) {
    const Json* v = find(o, keys);
    return v && v->is_object() ? *v : Json::object();
}

Json readArray(const Json& o, Keys keys) {
    const Json* v = find(o, keys);
    return v && v->is_array() ? *v : Json::array();
}

} // namespace tessaly::json
