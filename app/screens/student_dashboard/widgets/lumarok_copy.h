#pragma once

#include "app/screens/support/copy_lookup.h"

#include <functional>

class QWidget;

namespace tessaly::student_dashboard {

// The texts of the dashboard's Lumarok components, table "lumarok_widgets".
const std::vector<ui::CopyRow>& lumarokWidgetsCopyRows();
void registerLumarokWidgetsCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup lumarokCopy(bool afrikaans) {
    return support::CopyLookup(lumarokWidgetsCopyRows(), afrikaans);
}

// Calls apply with the table in the widget's language now and whenever that changes.
void bindLumarokCopy(QWidget* widget, std::function<void(const support::CopyLookup&)> apply);

} // namespace tessaly::student_dashboard
