#include "app/cloud/firestore_value.h"

#include "app/core/json_object.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace tessaly::app::cloud {

// ---- Timestamp ----

namespace {
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z, the ends of the service's range.
constexpr qint64 kFirstSecond = -62135596800;
constexpr qint64 kLastSecond = 253402300799;
} // namespace

Timestamp Timestamp::fromDateTime(const QDateTime& time) {
    return fromMillis(time.toMSecsSinceEpoch());
}

Timestamp Timestamp::fromMillis(qint64 millis) {
    Timestamp t;
    t.seconds = millis / 1000;
    qint64 rest = millis % 1000;
    if (rest < 0) {
        rest += 1000;
        t.seconds -= 1;
    }
    t.nanos = qint32(rest * 1000000);
    return t;
}

namespace {

// Digits [from, from + count) of an ASCII text as a number; -1 unless all are 0-9.
int digitsAt(const QString& text, qsizetype from, qsizetype count) {
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + int(c - u'0');
    }
    return n;
}

std::optional<Timestamp> fromParts(int year, int month, int day, int hour, int minute, int second,
                                   qint64 offset, qint32 nanos) {
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    constexpr qint64 kEpochDay = 2440588; // the Julian day of 1970-01-01
    Timestamp t;
    t.seconds =
        (date.toJulianDay() - kEpochDay) * 86400 + hour * 3600 + minute * 60 + second - offset;
    t.nanos = nanos;
    // An offset can carry a time past either end of the service's range, whose text would not
    // read back.
    if (t.seconds < kFirstSecond || t.seconds > kLastSecond)
        return std::nullopt;
    return t;
}

// The pattern's own reading of a text in ASCII, without the pattern: every document carries
// timestamps and the pattern cost more than the rest of reading them.
std::optional<Timestamp> parseAscii(const QString& text) {
    const qsizetype n = text.size();
    if (n < 20 || text.at(4) != u'-' || text.at(7) != u'-' ||
        (text.at(10) != u'T' && text.at(10) != u't') || text.at(13) != u':' || text.at(16) != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2),
              hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2),
              second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    qsizetype i = 19;
    qint32 nanos = 0;
    if (text.at(i) == u'.') {
        const qsizetype first = ++i;
        while (i < n && i - first < 9 && text.at(i) >= u'0' && text.at(i) <= u'9')
            nanos = nanos * 10 + qint32(text.at(i++).unicode() - u'0');
        if (i == first)
            return std::nullopt;
        for (qsizetype k = i - first; k < 9; ++k)
            nanos *= 10;
    }
    qint64 offset = 0;
    if (i + 1 == n && (text.at(i) == u'Z' || text.at(i) == u'z')) {
    } else if (i + 6 == n && (text.at(i) == u'+' || text.at(i) == u'-') && text.at(i + 3) == u':') {
        const int hours = digitsAt(text, i + 1, 2), minutes = digitsAt(text, i + 4, 2);
        if (hours < 0 || minutes < 0)
            return std::nullopt;
        offset = hours * 3600 + minutes * 60;
        if (text.at(i) == u'-')
            offset = -offset;
    } else {
        return std::nullopt;
    }
    return fromParts(year, month, day, hour, minute, second, offset, nanos);
}

bool isAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

std::optional<Timestamp> Timestamp::parse(const QString& text) {
    if (isAscii(text))
        return parseAscii(text);
    // Other scripts' digits match the pattern's \d.
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    qint64 offset = 0;
    if (!m.captured(9).isEmpty()) {
        offset = m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60;
        if (m.captured(9) == u'-')
            offset = -offset;
    }
    return fromParts(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                     m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), offset,
                     m.captured(7).leftJustified(9, u'0').toInt());
}

QDateTime Timestamp::toDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(toMillis(), QTimeZone::utc());
}

qint64 Timestamp::toMillis() const {
    return seconds * 1000 + nanos / 1000000;
}

QString Timestamp::toString() const {
    QString text = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (nanos != 0) {
        const QString digits = QString::number(nanos).rightJustified(9, u'0');
        int keep = 9;
        while (keep > 3 && digits.mid(keep - 3, 3) == QLatin1String("000"))
            keep -= 3;
        text += u'.' + digits.left(keep);
    }
    return text + u'Z';
}

// ---- FieldMap ----

FieldMap::FieldMap(std::initializer_list<Entry> entries) {
    for (const auto& [k, v] : entries)
        set(k, v);
}

bool FieldMap::contains(const QString& key) const {
    return find(key) != nullptr;
}

namespace {
// Below this many keys a scan finds a key quicker than the index does.
constexpr std::size_t kIndexedFrom = 16;
} // namespace

const std::vector<FieldMap::Entry>& FieldMap::entries() const {
    static const std::vector<Entry> none;
    return d_ ? d_->entries : none;
}

FieldMap::Data& FieldMap::own() {
    if (!d_)
        d_ = std::make_shared<Data>();
    else if (d_.use_count() > 1)
        d_ = std::make_shared<Data>(*d_);
    return *d_;
}

const FieldValue* FieldMap::find(const QString& key) const {
    if (!d_)
        return nullptr;
    if (!d_->index.isEmpty()) {
        const auto it = d_->index.constFind(key);
        return it == d_->index.constEnd() ? nullptr : &d_->entries[*it].second;
    }
    for (const auto& e : d_->entries) {
        if (e.first == key)
            return &e.second;
    }
    return nullptr;
}

FieldValue* FieldMap::find(const QString& key) {
    if (!std::as_const(*this).find(key))
        return nullptr;
    own();
    return const_cast<FieldValue*>(std::as_const(*this).find(key));
}

FieldValue FieldMap::value(const QString& key) const {
    const FieldValue* v = find(key);
    return v ? *v : FieldValue();
}

void FieldMap::set(const QString& key, FieldValue value) {
    if (FieldValue* v = find(key)) {
        *v = std::move(value);
        return;
    }
    Data& d = own();
    d.entries.emplace_back(key, std::move(value));
    if (!d.index.isEmpty())
        d.index.insert(key, d.entries.size() - 1);
    else if (d.entries.size() >= kIndexedFrom)
        reindex();
}

FieldMap FieldMap::fromEntries(std::vector<Entry> entries) {
    FieldMap m;
    if (entries.empty())
        return m;
    const auto oneByOne = [&] {
        for (auto& [key, value] : entries)
            m.set(key, std::move(value));
        return m;
    };
    auto d = std::make_shared<Data>();
    if (entries.size() >= kIndexedFrom) {
        d->index.reserve(qsizetype(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const qsizetype before = d->index.size();
            d->index.insert(entries[i].first, i);
            if (d->index.size() == before)
                return oneByOne(); // a key given twice
        }
    } else {
        for (std::size_t i = 1; i < entries.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (entries[i].first == entries[j].first)
                    return oneByOne();
            }
        }
    }
    d->entries = std::move(entries);
    m.d_ = std::move(d);
    return m;
}

bool FieldMap::remove(const QString& key) {
    if (!find(key))
        return false;
    std::vector<Entry>& entries = own().entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->first == key) {
            entries.erase(it);
            reindex();
            return true;
        }
    }
    return false;
}

void FieldMap::reindex() {
    Data& d = own();
    d.index.clear();
    if (d.entries.size() < kIndexedFrom)
        return;
    d.index.reserve(qsizetype(d.entries.size()));
    for (std::size_t i = 0; i < d.entries.size(); ++i)
        d.index.insert(d.entries[i].first, i);
}

QStringList FieldMap::keys() const {
    QStringList out;
    for (const auto& e : entries())
        out.append(e.first);
    return out;
}

const FieldValue* FieldMap::at(const QStringList& path) const {
    const FieldMap* level = this;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const FieldValue* v = level->find(path[i]);
        if (!v)
            return nullptr;
        if (i + 1 == path.size())
            return v;
        level = v->asMap();
        if (!level)
            return nullptr;
    }
    return nullptr;
}

void FieldMap::setAt(const QStringList& path, FieldValue value) {
    if (path.isEmpty())
        return;
    if (path.size() == 1) {
        set(path.first(), std::move(value));
        return;
    }
    FieldMap inner;
    if (const FieldValue* existing = std::as_const(*this).find(path.first());
        existing && existing->asMap())
        inner = *existing->asMap();
    inner.setAt(path.mid(1), std::move(value));
    set(path.first(), FieldValue(std::move(inner)));
}

bool FieldMap::operator==(const FieldMap& other) const {
    if (d_ == other.d_)
        return true;
    if (size() != other.size())
        return false;
    for (const auto& [k, v] : entries()) {
        const FieldValue* o = other.find(k);
        if (!o || !(*o == v))
            return false;
    }
    return true;
}

// ---- FieldValue ----

FieldValue FieldValue::bytes(QByteArray data) {
    FieldValue v;
    v.v_ = Bytes{std::move(data)};
    return v;
}

FieldValue FieldValue::serverTimestamp() {
    FieldValue v;
    v.v_ = ServerTime{};
    return v;
}

std::optional<bool> FieldValue::asBool() const {
    if (const bool* b = std::get_if<bool>(&v_))
        return *b;
    return std::nullopt;
}
std::optional<qint64> FieldValue::asInteger() const {
    if (const qint64* n = std::get_if<qint64>(&v_))
        return *n;
    return std::nullopt;
}
std::optional<double> FieldValue::asDouble() const {
    if (const double* x = std::get_if<double>(&v_))
        return *x;
    return std::nullopt;
}
std::optional<Timestamp> FieldValue::asTimestamp() const {
    if (const Timestamp* t = std::get_if<Timestamp>(&v_))
        return *t;
    return std::nullopt;
}
std::optional<QString> FieldValue::asString() const {
    if (const QString* s = std::get_if<QString>(&v_))
        return *s;
    return std::nullopt;
}
std::optional<QByteArray> FieldValue::asBytes() const {
    if (const Bytes* b = std::get_if<Bytes>(&v_))
        return b->data;
    return std::nullopt;
}
std::optional<QString> FieldValue::asReference() const {
    if (const auto* r = std::get_if<DocumentReferenceValue>(&v_))
        return r->name;
    return std::nullopt;
}
std::optional<GeoPoint> FieldValue::asGeoPoint() const {
    if (const GeoPoint* g = std::get_if<GeoPoint>(&v_))
        return *g;
    return std::nullopt;
}
const FieldArray* FieldValue::asArray() const {
    return std::get_if<FieldArray>(&v_);
}
const FieldMap* FieldValue::asMap() const {
    return std::get_if<FieldMap>(&v_);
}

FieldValue FieldValue::fromJson(const Json& value) {
    if (value.is_null())
        return {};
    if (value.is_boolean())
        return FieldValue(value.get<bool>());
    if (value.is_number_unsigned()) {
        const quint64 n = value.get<quint64>();
        if (n <= quint64(std::numeric_limits<qint64>::max()))
            return FieldValue(qint64(n));
        return FieldValue(double(n));
    }
    if (const auto n = json::asWhole<qint64>(value))
        return FieldValue(*n);
    if (value.is_number_float())
        return FieldValue(value.get<double>());
    if (value.is_string())
        return FieldValue(json::toQString(value.get<std::string>()));
    if (value.is_array()) {
        FieldArray items;
        for (const auto& item : value)
            items.push_back(fromJson(item));
        return FieldValue(std::move(items));
    }
    if (value.is_object())
        return FieldValue(fieldMapFromJson(value));
    return {};
}

Json FieldValue::toJson() const {
    switch (kind()) {
    case Kind::Null:
    case Kind::ServerTimestamp:
        return nullptr;
    case Kind::Boolean:
        return *asBool();
    case Kind::Integer:
        return *asInteger();
    case Kind::Double: {
        const double x = *asDouble();
        if (!std::isfinite(x))
            return nullptr;
        return x;
    }
    case Kind::Timestamp:
        return json::toStd(asTimestamp()->toString());
    case Kind::String:
        return json::toStd(*asString());
    case Kind::Bytes:
        return asBytes()->toBase64().toStdString();
    case Kind::Reference:
        return json::toStd(*asReference());
    case Kind::GeoPoint:
        return Json{{"latitude", asGeoPoint()->latitude}, {"longitude", asGeoPoint()->longitude}};
    case Kind::Array: {
        Json out = Json::array();
        for (const auto& item : *asArray())
            out.push_back(item.toJson());
        return out;
    }
    case Kind::Map:
        return fieldMapToJson(*asMap());
    }
    return nullptr;
}

namespace {

bool sameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::optional<long double> numberOf(const FieldValue& v) {
    if (auto n = v.asInteger())
        return static_cast<long double>(*n);
    if (auto x = v.asDouble())
        return static_cast<long double>(*x);
    return std::nullopt;
}

} // namespace

bool FieldValue::operator==(const FieldValue& other) const {
    if (kind() != other.kind())
        return false;
    if (kind() == Kind::Double)
        return sameDouble(*asDouble(), *other.asDouble());
    if (kind() == Kind::Array) {
        const FieldArray& a = *asArray();
        const FieldArray& b = *other.asArray();
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i]))
                return false;
        }
        return true;
    }
    return v_ == other.v_;
}

bool FieldValue::queryEquals(const FieldValue& a, const FieldValue& b) {
    const auto na = numberOf(a), nb = numberOf(b);
    if (na && nb) {
        if (std::isnan(double(*na)) || std::isnan(double(*nb)))
            return false;
        // Both integers: exact, beyond what a real can hold.
        if (a.asInteger() && b.asInteger())
            return *a.asInteger() == *b.asInteger();
        return *na == *nb;
    }
    if (a.kind() != b.kind())
        return false;
    if (const FieldArray* x = a.asArray()) {
        const FieldArray& y = *b.asArray();
        if (x->size() != y.size())
            return false;
        for (size_t i = 0; i < x->size(); ++i) {
            if (!queryEquals((*x)[i], y[i]))
                return false;
        }
        return true;
    }
    if (const FieldMap* x = a.asMap()) {
        const FieldMap& y = *b.asMap();
        if (x->size() != y.size())
            return false;
        for (const auto& [k, v] : *x) {
            const FieldValue* o = y.find(k);
            if (!o || !queryEquals(v, *o))
                return false;
        }
        return true;
    }
    return a == b;
}

FieldMap fieldMapFromJson(const Json& object) {
    FieldMap out;
    if (!object.is_object())
        return out;
    for (const auto& [k, v] : object.items())
        out.set(json::toQString(k), FieldValue::fromJson(v));
    return out;
}

Json fieldMapToJson(const FieldMap& fields) {
    Json out = Json::object();
    json::ObjectFiller fill(out);
    for (const auto& [k, v] : fields)
        fill[json::toStd(k)] = v.toJson();
    return out;
}

} // namespace tessaly::app::cloud
