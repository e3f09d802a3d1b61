/*
 * Copies the rows of a copy table into one hash and one key list per language, from which find and
 * keys then answer for the language asked, with no fallback to the other.
 */
#pragma once

#include "app/core/copy_tables.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tessaly::ui {

// One copy table looked up by key in each language, with its keys in table order.
struct CopyIndex {
    QHash<QString, QString> english;
    QHash<QString, QString> afrikaans;
    QStringList englishKeys;
    QStringList afrikaansKeys;

    explicit CopyIndex(const std::vector<CopyRow>& rows) {
        for (const CopyRow& row : rows) {
            const QString key = QString::fromUtf8(row.key);
            // A repeated key keeps its last text here but is listed twice in englishKeys.
            english.insert(key, QString::fromUtf8(row.english));
            englishKeys << key;
            // A null Afrikaans text leaves the key out of that language, so find gives nullopt for
            // it.
            if (row.afrikaans) {
                afrikaans.insert(key, QString::fromUtf8(row.afrikaans));
                afrikaansKeys << key;
            }
        }
    }

    std::optional<QString> find(bool inAfrikaans, const QString& key) const {
        const QHash<QString, QString>& table = inAfrikaans ? afrikaans : english;
        const auto it = table.constFind(key);
        if (it == table.constEnd())
            return std::nullopt;
        return it.value();
    }
    const QStringList& keys(bool inAfrikaans) const {
        return inAfrikaans ? afrikaansKeys : englishKeys;
    }
};

} // namespace tessaly::ui
