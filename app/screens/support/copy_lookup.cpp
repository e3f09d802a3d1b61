/*
 * Turns a copy table into a hash from key to row, built at the first lookup over that table and
 * shared by later ones through a static cache.
 */
#include "app/screens/support/copy_lookup.h"

#include "app/ui/tessaly_copy.h"

#include <map>

namespace tessaly::support {
namespace {

// One index per table for the run; tables are constants.
std::shared_ptr<const QHash<QString, const ui::CopyRow*>>
indexOf(const std::vector<ui::CopyRow>& rows) {
    static std::map<const void*, std::shared_ptr<const QHash<QString, const ui::CopyRow*>>> cache;
    // The table's address is the cache key and the index holds pointers to its rows, so a table
    // must stay in place, unchanged, once a lookup has used it.
    auto& slot = cache[&rows];
    if (!slot) {
        auto index = std::make_shared<QHash<QString, const ui::CopyRow*>>();
        for (const ui::CopyRow& row : rows)
            index->insert(QString::fromUtf8(row.key), &row);
        slot = index;
    }
    return slot;
}

} // namespace

CopyLookup::CopyLookup(const std::vector<ui::CopyRow>& rows, bool afrikaans)
    : index_(indexOf(rows)), afrikaans_(afrikaans) {}

bool CopyLookup::afrikaansFor(const QWidget* context) {
    return ui::TessalyCopy::of(context).isAfrikaans();
}

std::optional<QString> CopyLookup::find(const QString& key) const {
    const auto it = index_->constFind(key);
    if (it == index_->constEnd())
        return std::nullopt;
    const ui::CopyRow* row = it.value();
    // A null or empty Afrikaans text falls back to English, so find() returns nothing only for an
    // unknown key.
    if (afrikaans_ && row->afrikaans && *row->afrikaans)
        return QString::fromUtf8(row->afrikaans);
    return QString::fromUtf8(row->english);
}

QString CopyLookup::text(const char* key) const {
    const QString k = QString::fromUtf8(key);
    return find(k).value_or(k);
}

} // namespace tessaly::support
