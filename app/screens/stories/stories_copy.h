#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::stories {

// The story builder's and editor's texts, table "stories".
const std::vector<ui::CopyRow>& storiesCopyRows();
void registerStoriesCopy(ui::CopyCatalog& catalog);

// The text of a key in the widget's language.
QString storyText(const QWidget* context, const char* key);
// A message the store or the file reader gives, in the widget's language when the table has
// it (keyed by its English text); otherwise as it is.
QString storyMessage(const QWidget* context, const QString& english);

} // namespace tessaly::stories
