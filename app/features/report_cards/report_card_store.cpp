/*
 * Reads and rewrites report card lists held as one JSON value per key. The base store builds its
 * packed reads, changes and row replacements from just value and store, so a subclass that
 * supplies those two gets the rest. A change runs value, then objectRows, then the caller's
 * function, then store. The preferences-backed store at the end is such a subclass, and turns a
 * refused write into an exception.
 */
#include "app/features/report_cards/report_card_store.h"

#include "app/core/preferences.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace tessaly::report_cards {

QList<Json> objectRows(std::optional<Json> value) {
    QList<Json> out;
    if (value && value->is_array()) {
        out.reserve(qsizetype(value->size()));
        for (Json& item : *value) {
            if (item.is_object())
                out.append(std::move(item));
        }
    }
    return out;
}

QList<Json> replacedRows(QList<Json> rows, const Json& id, const SectionStore::SameRow& same,
                         const std::optional<Json>& row) {
    QList<Json> kept;
    kept.reserve(rows.size() + 1);
    for (Json& r : rows) {
        const auto rid = r.find("id");
        // A row goes only when both its id and same match; one without an id stays. The id test
        // comes first because same is asked only about rows with that id.
        if (rid == r.end() || *rid != id || !same(r))
            kept.append(std::move(r));
    }
    // The new row goes last, not into the old one's place: replacing id 2 in 1, 2, 3 gives 1, 3,
    // 2.
    if (row)
        kept.append(*row);
    return kept;
}

QList<QByteArray> unpackedRows(const PackedRows& rows) {
    struct Element {
        qint64 position;
        QByteArray text;
    };
    std::vector<Element> elements;
    bool ordered = true;
    for (const QByteArray& text : rows.texts) {
        if (text.isEmpty())
            continue;
        for (const QByteArray& part : text.split('\x1e')) {
            // Only the first blank separates position from JSON, since the JSON text may hold
            // blanks itself.
            const qsizetype blank = part.indexOf(' ');
            const qint64 position = part.left(blank).toLongLong();
            // Texts starting at positions 2 and 0 clear this flag and cause a sort; texts already
            // in order skip it. Equal positions clear it too, and the stable sort keeps them as
            // they came.
            ordered = ordered && (elements.empty() || elements.back().position < position);
            elements.push_back({position, part.mid(blank + 1)});
        }
    }
    if (!ordered)
        std::stable_sort(elements.begin(), elements.end(), [](const Element& a, const Element& b) {
            return a.position < b.position;
        });
    QList<QByteArray> out;
    out.reserve(qsizetype(elements.size()));
    for (Element& e : elements)
        out.append(std::move(e.text));
    return out;
}

QCoro::Task<PackedRows> SectionStore::packedRows(QString key) {
    auto reading = value(std::move(key));
    const std::optional<Json> stored = co_await std::move(reading);
    PackedRows packed;
    if (stored && stored->is_array() && !stored->empty()) {
        QByteArray& text = packed.texts.emplace_back();
        qint64 position = 0;
        for (const Json& item : *stored) {
            // Position 0 gets no separator, so two elements become "0 {...}", 0x1E, "1 {...}".
            if (position)
                text += '\x1e';
            text += QByteArray::number(position++) + ' ' + json::dump(item);
        }
    }
    co_return packed;
}

QCoro::Task<void> SectionStore::change(QString key, Change change) {
    auto reading = value(key);
    std::optional<Json> stored = co_await std::move(reading);
    // Elements that are not objects are dropped here, so the write below removes them from the
    // stored list.
    const QList<Json> changed = change(objectRows(std::move(stored)));
    Json list = Json::array();
    for (const Json& row : changed)
        list.push_back(row);
    auto writing = store(std::move(key), std::move(list));
    co_await std::move(writing);
}

QCoro::Task<void> SectionStore::replaceRow(QString key, Json id, SameRow same,
                                           std::optional<Json> row) {
    auto replace = [id, same, row](QList<Json> rows) {
        return replacedRows(std::move(rows), id, same, row);
    };
    auto changing = change(std::move(key), std::move(replace));
    co_await std::move(changing);
}

namespace {

class PreferencesSections final : public SectionStore {
public:
    explicit PreferencesSections(Preferences* preferences) : preferences_(preferences) {}

    QCoro::Task<std::optional<Json>> value(QString key) override {
        const std::optional<QString> text = preferences_->getString(key);
        if (!text)
            co_return std::nullopt;
        co_return json::parse(text->toUtf8());
    }

    QCoro::Task<void> store(QString key, Json value) override {
        const QString text = QString::fromUtf8(json::dump(value));
        auto storing = preferences_->setString(std::move(key), text);
        const bool stored = co_await std::move(storing);
        if (!stored)
            throw std::runtime_error("the preferences store did not keep the section");
    }

private:
    // Not owned: the preferences must outlive this store.
    Preferences* preferences_;
};

} // namespace

std::shared_ptr<SectionStore> preferencesSections(Preferences* preferences) {
    // Null in gives null out, so the caller has to check the result before use.
    if (!preferences)
        return nullptr;
    return std::make_shared<PreferencesSections>(preferences);
}

} // namespace tessaly::report_cards
