#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace tessaly::test {

// Shows a widget offscreen at a fixed size so a test can find controls by their fixed object
// names, click and type into them, and look at what was drawn.
class WidgetHarness {
public:
    explicit WidgetHarness(QWidget* widget, QSize size = QSize(1280, 720));
    ~WidgetHarness();

    QWidget* widget() const { return widget_.get(); }
    void resize(QSize size);

    template <class T = QWidget> T* find(const QString& objectName) const {
        return widget_->findChild<T*>(objectName);
    }
    // False when no visible, enabled control has that name.
    bool click(const QString& objectName);
    bool type(const QString& objectName, const QString& text);
    // The visible text of the whole widget tree, for "does it say X" checks.
    QString visibleText() const;
    QImage grab() const;

private:
    std::unique_ptr<QWidget> widget_;
};

// The visible push buttons under `root` whose text does not fit inside their contents, with the
// style sheets in force (a theme's padding on a small fixed-size key leaves no room): their
// object names, or their texts when unnamed.
QStringList clippedButtons(const QWidget* root);

// `w`'s rectangle in its window's coordinates.
QRect windowRect(const QWidget* w);
// True when `w` is shown and all of it can be seen: nothing it sits in (a scroll area's
// viewport, a parent smaller than it, the window) cuts any of it off.
bool shownWhole(const QWidget* w);
// What a person reads or presses under `root` (shown buttons, fields and labels with text) that
// `cover` lies over or would lie over scrolled to another height of its scroll area's viewport:
// object names, or texts when unnamed.
QStringList controlsUnder(const QWidget* cover, const QWidget* root);

} // namespace tessaly::test
