#pragma once

#include "app/core/copy_tables.h"
#include "app/screens/support/copy_lookup.h"

#include <vector>

namespace tessaly::report_cards {

// The lesson history screen's texts ("lesson_history"), in English and Afrikaans, with the words
// of the sessions' own lines: "value." rows for whole values ("Completed"), "part." rows for the
// pieces of longer ones ("Session: ").
const std::vector<ui::CopyRow>& lessonHistoryCopyRows();
void registerLessonHistoryCopy(ui::CopyCatalog& catalog);
support::CopyLookup lessonHistoryCopy(bool afrikaans);

// A line of the history (in English, as the document prints it) as the screen shows it: in
// Afrikaans its known value or its known pieces and month names are replaced; recorded content
// such as a story's name stays as it is.
QString lessonHistoryShown(QString english, bool afrikaans);

} // namespace tessaly::report_cards
