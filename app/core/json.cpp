/*
 * Decodes JSON text into ordered values, encodes them again, and reads fields leniently by alias.
 * parse feeds the library's event reader into Builder, which keeps a stack of open containers and
 * places each value through ObjectFiller or at the end of an array. ObjectFiller looks keys up by
 * scanning while an object is small and through a hash index once it grows. The read functions
 * share one path: find picks the first alias that is not null, then an as function converts that
 * single value or gives none.
 */
#include "app/core/json.h"

#include "app/core/json_object.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace tessaly::json {

QStringList stringsOf(const Json& array) {
    QStringList out;
    if (array.is_array())
        for (const Json& item : array)
            if (item.is_string())
                out.append(toQString(item));
    return out;
}

const Json& member(const Json& object, const char* key) {
    // The result is a reference, so the null handed out for a missing key must outlive the call;
    // one constant serves all callers.
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

namespace {

// Arrays and objects nested deeper than this are refused as malformed: the readers, copies and
// dumps of a value recurse once per level, and a deep enough answer would exhaust the stack.
// Real documents stay far below it.
constexpr int kMaxDepth = 512;

// Builds the value as the library's own reader does, but fills objects through ObjectFiller.
class Builder {
public:
    explicit Builder(Json& root) : root_(root) {}

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(Json::number_integer_t v) { return put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return put(v); }
    bool string(std::string& v) { return put(std::move(v)); }
    bool binary(Json::binary_t& v) { return put(std::move(v)); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& key) {
        // Creates or finds the key's slot, which the next value event fills. A repeated key gets
        // its old slot back, so {"a":1,"b":2,"a":3} ends as a=3, b=2 in that order.
        element_ = &(*open_.back().keys)[std::move(key)];
        return true;
    }

    // Returning false makes sax_parse report failure instead of throwing, which parse turns into
    // no value.
    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    // The raw pointer stays good because a container gains no entries while a child inside it is
    // open; its storage can move only after the child's frame is popped.
    struct Frame {
        Json* value;
        std::optional<ObjectFiller> keys; // for an object
    };

    // The new value's place: the root, the end of the open array, or the last key's value.
    template <class Value> Json* place(Value&& v) {
        if (open_.empty()) {
            root_ = Json(std::forward<Value>(v));
            return &root_;
        }
        Frame& parent = open_.back();
        if (!parent.keys) {
            auto& items = parent.value->get_ref<Json::array_t&>();
            items.emplace_back(std::forward<Value>(v));
            return &items.back();
        }
        *element_ = Json(std::forward<Value>(v));
        return element_;
    }

    template <class Value> bool put(Value&& v) {
        place(std::forward<Value>(v));
        return true;
    }

    bool open(Json::value_t kind) {
        // Refusing stops the whole parse: 512 nested containers are accepted and the opening of
        // the 513th fails.
        if (open_.size() >= std::size_t(kMaxDepth))
            return false;
        Json* value = place(kind);
        open_.push_back(Frame{value, std::nullopt});
        if (kind == Json::value_t::object)
            open_.back().keys.emplace(*value);
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Frame> open_;
    Json* element_ = nullptr;
};

// Below this many keys a scan finds a key quicker than a hash does.
constexpr std::size_t kIndexedFrom = 16;

} // namespace

// The whole text must be one JSON value: empty input or trailing characters fail. The partly built
// value stays local and is dropped on failure.
std::optional<Json> parse(const QByteArray& text) {
    Json value;
    Builder builder(value);
    if (!Json::sax_parse(text.constData(), text.constData() + text.size(), &builder))
        return std::nullopt;
    return value;
}

// Anything but an object is replaced by an empty one. The filler keeps a pointer into the object,
// so the object must outlive it and must not be reassigned or have entries added or removed
// elsewhere meanwhile.
ObjectFiller::ObjectFiller(Json& object) {
    if (!object.is_object())
        object = Json::object();
    entries_ = &object.get_ref<Json::object_t&>();
}

// Returns the key's value, appending a null one when the key is new. The reference holds only
// until a later call grows the list.
Json& ObjectFiller::operator[](std::string key) {
    // The entries as the list they are: the ordered object's own operator[] takes a key.
    auto& entries = static_cast<Json::object_t::Container&>(*entries_);
    if (index_.empty()) {
        for (auto& entry : entries) {
            if (entry.first == key)
                return entry.second;
        }
        // With 15 entries and a new key, 15 + 1 reaches 16, so all 15 are indexed here and the new
        // one just below. The index stores positions rather than pointers, since growing the list
        // moves the entries.
        if (entries.size() + 1 >= kIndexedFrom) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                index_.emplace(entries[i].first, i);
        }
    } else if (const auto it = index_.find(key); it != index_.end()) {
        return entries[it->second].second;
    }
    if (!index_.empty() || entries.size() + 1 >= kIndexedFrom)
        index_.emplace(key, entries.size());
    // Room for a few keys at once: an entry's key is const, so growing the list copies every
    // entry, values and all, and most objects hold only a handful of keys.
    if (entries.size() == entries.capacity())
        entries.reserve(std::max<std::size_t>(4, entries.capacity() * 2));
    entries.emplace_back(std::move(key), nullptr);
    return entries.back().second;
}

QByteArray dump(const Json& value) {
    // Compact output with non-ASCII text left as UTF-8. The replace handler puts U+FFFD in place
    // of invalid UTF-8, where the default handler would throw.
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
        // A null falls through to the next alias: {"user_id":null,"userId":7} read with both names
        // gives 7. The pointer leads into the object and is good only as long as that is.
        if (it != object.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

std::optional<QString> asString(const Json& v) {
    if (v.is_string())
        return toQString(v.get_ref<const std::string&>());
    // Unsigned first: the library counts an unsigned value as an integer too.
    if (v.is_number_unsigned())
        return QString::number(v.get<quint64>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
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
    // An integer beyond qint64 ends here with no value, rather than going on to the rounding
    // double path.
    if (v.is_number_integer())
        return asWhole<qint64>(v);
    if (v.is_string()) {
        bool ok = false;
        const QString t = toQString(v).trimmed();
        // Tried before the double path to keep every digit: "9007199254740993" would come back
        // from a double ending in 992.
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
    // Only the first alias that is not null is converted; if it holds an object or array, the
    // result is none even when a later alias has text.
    const Json* v = find(o, keys);
    return v ? asString(*v) : std::nullopt;
}

QString readString(const Json& o, Keys keys, const QString& fallback) {
    return readString(o, keys).value_or(fallback);
}

std::optional<QString> readNonBlank(const Json& o, Keys keys) {
    for (std::string_view key : keys) {
        // Asking for one key at a time lets a blank or unconvertible value fall through to the
        // next alias, unlike readString with the whole list.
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
        // Numbers and booleans become text here, unlike in stringsOf: [1,"a",null] gives "1" and
        // "a".
        if (const auto s = asString(item))
            out.append(*s);
    }
    return out;
}

Json readObject(const Json& o, Keys keys) {
    const Json* v = find(o, keys);
    // Returns a copy, so changing the result leaves the source as it was.
    return v && v->is_object() ? *v : Json::object();
}

Json readArray(const Json& o, Keys keys) {
    const Json* v = find(o, keys);
    return v && v->is_array() ? *v : Json::array();
}

} // namespace tessaly::json
