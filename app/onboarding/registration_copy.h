#pragma once

#include "app/ui/copy_tables.h"

#include <QString>
#include <vector>

class QWidget;

namespace tessaly::onboarding {

// The guided registration's screens, English and Afrikaans: table "registration".
const std::vector<ui::CopyRow>& registrationCopyRows();
void registerRegistrationCopy(ui::CopyCatalog& catalog);

// The text of a key in the language of the widget's language scope.
QString registrationText(const QWidget* context, const char* key);

} // namespace tessaly::onboarding
