// Built only by the test logic_sees_no_widgets, with the flags of the logic library: a widget
// header must not be found there.
#include <QWidget>

int plantedWidgetInclude() {
    return sizeof(QWidget) > 0 ? 1 : 0;
}
