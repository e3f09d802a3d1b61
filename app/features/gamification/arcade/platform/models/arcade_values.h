#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <utility>
#include <variant>

namespace tessaly::arcade {

// A metric as it was given: an integer or a real number. The kinds stay apart, so a saved form
// reads back and writes again as the same text.
class ArcadeNumber {
public:
    ArcadeNumber(int value) : value_(qint64(value)) {}
    ArcadeNumber(qint64 value) : value_(value) {}
    ArcadeNumber(double value) : value_(value) {}

    bool isInteger() const { return std::holds_alternative<qint64>(value_); }
    qint64 integer() const { return isInteger() ? std::get<qint64>(value_) : qint64(real()); }
    double toDouble() const { return isInteger() ? double(std::get<qint64>(value_)) : real(); }

    bool operator==(const ArcadeNumber&) const = default;

private:
    double real() const { return std::get<double>(value_); }
    std::variant<qint64, double> value_;
};

// A small map that keeps its keys in the order they were put in.
template <typename V> class ArcadeOrderedMap {
public:
    using Entry = std::pair<QString, V>;

    ArcadeOrderedMap() = default;
    ArcadeOrderedMap(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries)
            insert(e.first, e.second);
    }

    // Puts a value under key; a key already there keeps its place.
    void insert(const QString& key, const V& value) {
        for (Entry& e : entries_)
            if (e.first == key) {
                e.second = value;
                return;
            }
        entries_.append({key, value});
    }
    const V* find(const QString& key) const {
        for (const Entry& e : entries_)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const QList<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const ArcadeOrderedMap&) const = default;

private:
    QList<Entry> entries_;
};

using ArcadeSkillResults = ArcadeOrderedMap<double>;
using ArcadeMetrics = ArcadeOrderedMap<ArcadeNumber>;

} // namespace tessaly::arcade
