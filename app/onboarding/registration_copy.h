#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

class QWidget;

namespace tessaly::onboarding {

// The guided registration's screens, English and Afrikaans: table "registration".
const std::vector<ui::CopyRow>& registrationCopyRows();
void registerRegistrationCopy(ui::CopyCatalog& catalog);

// The text of a key in the language of the widget's language scope.
QString registrationText(const QWidget* context, const char* key);

// The checks' and the lookup's messages (table "registration.messages"). The flow's rules
// answer in English; a screen shows a message in its language through registrationMessage,
// which leaves a text it does not know (a server's own) as it is.
const std::vector<ui::CopyRow>& registrationMessageRows();
QString registrationMessage(const QWidget* context, const QString& english);

} // namespace tessaly::onboarding
