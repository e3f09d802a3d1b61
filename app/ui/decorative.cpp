/*
 * Keeps marked widgets out of assistive technology's view by a dynamic property and an
 * accessibility factory that answers for the widgets carrying it. markDecorative sets the property
 * and installs the factory, and isDecorative asks Qt for the widget's interface to see what is
 * really reported.
 */
#include "app/ui/decorative.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace tessaly::ui {

namespace {

constexpr auto kDecorative = "tessalyDecorative";

class DecorativeAccessible : public QAccessibleWidget {
public:
    explicit DecorativeAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* decorativeAccessible(const QString&, QObject* object) {
    // A null result lets Qt go on to its other factories, so unmarked widgets keep their usual
    // interface.
    if (!object || !object->isWidgetType() || !object->property(kDecorative).toBool())
        return nullptr;
    return new DecorativeAccessible(static_cast<QWidget*>(object));
}

} // namespace

void markDecorative(QWidget* widget) {
    // The static local runs the installer once per process, on the first call, however many
    // widgets are marked.
    static const bool installed = [] {
        QAccessible::installFactory(decorativeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kDecorative, true);
    widget->setAccessibleName(QString());
    widget->setFocusPolicy(Qt::NoFocus);
}

bool isDecorative(const QWidget* widget) {
    if (!widget || !widget->property(kDecorative).toBool())
        return false;
    QAccessibleInterface* face =
        QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    return face && face->state().invisible && face->text(QAccessible::Name).isEmpty();
}

} // namespace tessaly::ui
