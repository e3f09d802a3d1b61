#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace tessaly::contract {

// Values by key in the order keys first arrived; a later value for a key replaces the earlier
// one in its place.
template <class T> class KeyedMerge {
public:
    void put(const QString& key, T value) {
        const auto it = index_.constFind(key);
        if (it != index_.constEnd()) {
            values_[*it] = std::move(value);
            return;
        }
        index_.insert(key, int(values_.size()));
        values_.push_back(std::move(value));
    }
    const T* find(const QString& key) const {
        const auto it = index_.constFind(key);
        return it == index_.constEnd() ? nullptr : &values_[*it];
    }
    T* find(const QString& key) {
        const auto it = index_.constFind(key);
        return it == index_.constEnd() ? nullptr : &values_[*it];
    }
    int size() const { return int(values_.size()); }
    std::vector<T> values() const { return values_; }

private:
    QHash<QString, int> index_;
    std::vector<T> values_;
};

} // namespace tessaly::contract
