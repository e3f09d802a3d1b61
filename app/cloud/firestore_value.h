#pragma once

#include "app/core/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <compare>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tessaly::app::cloud {

// A point in time as the document service keeps it: seconds and nanoseconds since the epoch, UTC.
struct Timestamp {
    qint64 seconds = 0;
    qint32 nanos = 0;
    auto operator<=>(const Timestamp&) const = default;

    static Timestamp fromDateTime(const QDateTime& time); // milliseconds kept
    static Timestamp fromMillis(qint64 millis);
    // RFC 3339: "2024-05-01T10:20:30.123Z" or with an offset; none for anything else.
    static std::optional<Timestamp> parse(const QString& text);
    QDateTime toDateTime() const; // UTC, to the millisecond
    qint64 toMillis() const;
    QString toString() const; // UTC with "Z" and 0, 3, 6 or 9 fractional digits
};

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPoint&) const = default;
};

// A reference value: the full resource name of another document.
struct DocumentReferenceValue {
    QString name;
    bool operator==(const DocumentReferenceValue&) const = default;
};

class FieldValue;

// The fields of a document or of a map value, in the order they were set.
class FieldMap {
public:
    using Entry = std::pair<QString, FieldValue>;

    FieldMap() = default;
    FieldMap(std::initializer_list<Entry> entries);

    bool contains(const QString& key) const;
    const FieldValue* find(const QString& key) const;
    FieldValue* find(const QString& key);
    // The value, or null when absent.
    FieldValue value(const QString& key) const;
    void set(const QString& key, FieldValue value); // replaces in place or appends
    // The map that setting the entries in their order makes, made at once.
    static FieldMap fromEntries(std::vector<Entry> entries);
    bool remove(const QString& key);
    bool isEmpty() const;
    int size() const;
    QStringList keys() const;

    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    // The value at a field path inside nested maps; null pointer when any step is missing.
    const FieldValue* at(const QStringList& path) const;
    // Sets the value at a field path, making maps of the steps on the way.
    void setAt(const QStringList& path, FieldValue value);

    // Same keys with identical values; order does not count.
    bool operator==(const FieldMap& other) const;

private:
    struct Data;
    const std::vector<Entry>& entries() const;
    Data& own(); // this map's own copy of the data, before a change
    void reindex();

    // Copies share the data until one of them changes: a read hands the same documents to the
    // caller and to the device cache.
    std::shared_ptr<Data> d_;
};

using FieldArray = std::vector<FieldValue>;

// One typed value of a document. Integers and reals stay apart (5 is not 5.0), -0.0 keeps its
// sign, and the server timestamp is a sentinel that a write turns into the commit time.
class FieldValue {
public:
    enum class Kind {
        Null,
        Boolean,
        Integer,
        Double,
        Timestamp,
        String,
        Bytes,
        Reference,
        GeoPoint,
        Array,
        Map,
        ServerTimestamp
    };

    FieldValue() = default; // null
    FieldValue(std::nullptr_t) {}
    FieldValue(bool b) : v_(b) {}
    FieldValue(int n) : v_(qint64(n)) {}
    FieldValue(qint64 n) : v_(n) {}
    FieldValue(double x) : v_(x) {}
    FieldValue(Timestamp t) : v_(t) {}
    FieldValue(QString s) : v_(std::move(s)) {}
    FieldValue(const char* s) : v_(QString::fromUtf8(s)) {}
    FieldValue(GeoPoint g) : v_(g) {}
    FieldValue(DocumentReferenceValue r) : v_(std::move(r)) {}
    FieldValue(FieldArray a) : v_(std::move(a)) {}
    FieldValue(FieldMap m) : v_(std::move(m)) {}

    static FieldValue bytes(QByteArray data);
    static FieldValue serverTimestamp();

    Kind kind() const { return Kind(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isServerTimestamp() const { return kind() == Kind::ServerTimestamp; }

    // Each gives its value when the kind matches, else none.
    std::optional<bool> asBool() const;
    std::optional<qint64> asInteger() const;
    std::optional<double> asDouble() const;
    std::optional<Timestamp> asTimestamp() const;
    std::optional<QString> asString() const;
    std::optional<QByteArray> asBytes() const;
    std::optional<QString> asReference() const;
    std::optional<GeoPoint> asGeoPoint() const;
    const FieldArray* asArray() const;
    const FieldMap* asMap() const;

    // Plain JSON in and out, for callers that keep rows as JSON: numbers keep their kind;
    // timestamps leave as their text, bytes as base64, references as their name, the sentinel and
    // non-finite reals as null.
    static FieldValue fromJson(const Json& value);
    Json toJson() const;

    // Same kind and the same value; reals compare by bit pattern apart from NaN equal to NaN,
    // so 0.0 and -0.0 differ.
    bool operator==(const FieldValue& other) const;

    // Equality as the service's equality filter sees it: integers and reals compare as numbers,
    // NaN equals nothing, maps and arrays element by element.
    static bool queryEquals(const FieldValue& a, const FieldValue& b);

private:
    struct Bytes {
        QByteArray data;
        bool operator==(const Bytes&) const = default;
    };
    struct ServerTime {
        bool operator==(const ServerTime&) const = default;
    };
    // The order follows Kind.
    std::variant<std::monostate, bool, qint64, double, Timestamp, QString, Bytes,
                 DocumentReferenceValue, GeoPoint, FieldArray, FieldMap, ServerTime>
        v_;
};

// Defined once FieldValue is complete: the entries' size is not known inside FieldMap.
struct FieldMap::Data {
    std::vector<Entry> entries;
    // Where each key is, once the map is wide: finding keys by scanning made reading a wide
    // document quadratic.
    QHash<QString, std::size_t> index;
};
inline bool FieldMap::isEmpty() const {
    return !d_ || d_->entries.empty();
}
inline int FieldMap::size() const {
    return d_ ? int(d_->entries.size()) : 0;
}
inline std::vector<FieldMap::Entry>::const_iterator FieldMap::begin() const {
    return entries().begin();
}
inline std::vector<FieldMap::Entry>::const_iterator FieldMap::end() const {
    return entries().end();
}

FieldMap fieldMapFromJson(const Json& object); // a non-object gives an empty map
Json fieldMapToJson(const FieldMap& fields);

} // namespace tessaly::app::cloud
