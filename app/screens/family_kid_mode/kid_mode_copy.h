#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

class QIcon;
class QWidget;

namespace tessaly::family {

// The texts of the Kid Mode bar, its cover, the return and start actions and their dialogs
// ("kid_mode"), in English and Afrikaans; the key is the English text.
const std::vector<ui::CopyRow>& kidModeCopyRows();
void registerKidModeCopy(ui::CopyCatalog& catalog);
// The text of a key; the key itself when the table lacks it.
QString kidModeText(const QString& key, bool afrikaans);
// The text in the language of the widget's scope.
QString kidModeText(const QWidget* context, const QString& key);

// A small icon of one symbol character (a lock, a person).
QIcon kidModeGlyphIcon(const QString& glyph);

} // namespace tessaly::family
