#pragma once

#include "app/screens/support/copy_lookup.h"

#include <functional>

class QWidget;

namespace tessaly::institution {

// The texts of the centre dashboard's rows, panels, board and sheet, table "centre_widgets".
const std::vector<ui::CopyRow>& centreWidgetsCopyRows();
void registerCentreWidgetsCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup centreCopy(bool afrikaans) {
    return support::CopyLookup(centreWidgetsCopyRows(), afrikaans);
}

// Calls apply with the table in the widget's language now and whenever that changes.
void bindCentreCopy(QWidget* widget, std::function<void(const support::CopyLookup&)> apply);

} // namespace tessaly::institution
