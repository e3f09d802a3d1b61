#pragma once

#include "app/core/copy_tables.h"
#include "app/screens/support/copy_lookup.h"

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace tessaly::reading {

// The reading activities speak the learner's language, not the application's, so they read
// their tables directly; the tables are registered too, so every key is checked in both
// languages.
namespace reading_copy {
const std::vector<ui::CopyRow>& reading();
const std::vector<ui::CopyRow>& perceptSpelling();
} // namespace reading_copy

// The text of a key in the language; the key itself when the table lacks it. Every "{name}"
// of values is replaced, in the given order.
QString readingText(const std::vector<ui::CopyRow>& table, const char* key, bool afrikaans,
                    const QList<QPair<QString, QString>>& values = {});

// Texts the lesson activities share in both languages, table "readingActivities".
const std::vector<ui::CopyRow>& readingActivityCopyRows();

inline support::CopyLookup readingActivityCopy(bool afrikaans) {
    return support::CopyLookup(readingActivityCopyRows(), afrikaans);
}

void registerReadingCopy(ui::CopyCatalog& catalog);

} // namespace tessaly::reading
