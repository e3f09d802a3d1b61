#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <QWidget>
#include <vector>

namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::screens {

// The learner screens' and the updates screen's texts, English and Afrikaans.
const std::vector<ui::CopyRow>& accountCopyRows();
void registerAccountCopy(ui::CopyCatalog& catalog);

// The text of a key in the language of the widget's language scope (English without one).
QString accountText(const QWidget* context, const char* key);

// The notices of a screen: the application's snack bar, or one of the screen's own when it is
// shown by itself.
ui::SnackBarHost* noticesFor(QWidget* screen);

} // namespace tessaly::screens
