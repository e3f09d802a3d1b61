#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::report_cards {

// The texts of the parents' invoice and report pages ("parent_documents"), keyed by their
// English text; a key the table lacks reads as itself.
const std::vector<ui::CopyRow>& parentDocumentCopyRows();
void registerParentDocumentCopy(ui::CopyCatalog& catalog);
QString parentDocumentText(const QString& english, bool afrikaans);

} // namespace tessaly::report_cards
