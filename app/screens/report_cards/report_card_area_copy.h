#pragma once

#include "app/core/copy_tables.h"
#include "app/screens/support/copy_lookup.h"

#include <QString>
#include <vector>

namespace tessaly::report_card {

// The report area's texts ("report_card"), English and Afrikaans. Rows whose key starts with
// "part." are pieces of longer computed lines.
const std::vector<ui::CopyRow>& reportCardCopyRows();
void registerReportCardAreaCopy(ui::CopyCatalog& catalog);
support::CopyLookup reportCardCopy(bool afrikaans);

// A computed English text as shown: in Afrikaans a known whole text is replaced, else its known
// pieces are; recorded content such as a story's name stays as it is.
QString reportCardShown(const QString& english, bool afrikaans);

} // namespace tessaly::report_card
