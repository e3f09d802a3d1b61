/*
 * Shows a widget, drives it with simulated mouse and key events, and measures how its controls are
 * laid out. Harness calls that change the widget end with pump(0), so a test can look at the
 * result straight after. The free functions work on any shown widget tree; those that compare
 * positions first turn them into window coordinates with windowRect.
 */
#include "tests/support/widget_harness.h"

#include "tests/support/coro.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>

namespace tessaly::test {

// The harness takes ownership and deletes the widget, so it must be created with new and have no
// other owner. Sizing comes before show() so that it first appears at the requested size.
WidgetHarness::WidgetHarness(QWidget* widget, QSize size) : widget_(widget) {
    widget_->resize(size);
    widget_->show();
    pump(0);
}

WidgetHarness::~WidgetHarness() = default;

void WidgetHarness::resize(QSize size) {
    widget_->resize(size);
    pump(0);
}

bool WidgetHarness::click(const QString& objectName) {
    auto* w = find<QWidget>(objectName);
    if (!w || !w->isVisible() || !w->isEnabled())
        return false;
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    pump(0);
    return true;
}

bool WidgetHarness::type(const QString& objectName, const QString& text) {
    auto* w = find<QWidget>(objectName);
    if (!w || !w->isEnabled())
        return false;
    // Nothing clears the field first, so existing text stays unless it is selected.
    w->setFocus();
    QTest::keyClicks(w, text);
    pump(0);
    return true;
}

QString WidgetHarness::visibleText() const {
    QStringList parts;
    // The search covers all descendants but not the root widget itself. isVisible() is also false
    // under a hidden parent, so the text of a hidden page is left out.
    for (QWidget* w : widget_->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            parts << l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            parts << b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            parts << e->text();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            parts << t->toPlainText();
    }
    return parts.join(u'\n');
}

QStringList clippedButtons(const QWidget* root) {
    QStringList clipped;
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        // Applies the style sheet's font and padding now, so the measurements below use them.
        b->ensurePolished();
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        option.icon = b->icon();
        option.iconSize = b->iconSize();
        // This is the area left inside border and padding: a button 40 wide with 16 on each side
        // keeps 8, too little for text 10 wide.
        const QRect contents =
            b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        const QFontMetrics metrics = b->fontMetrics();
        // The shortcut marker takes no room on screen, so "&Save" is measured as "Save".
        const QString text = b->text().remove(u'&');
        if (contents.width() < metrics.horizontalAdvance(text) ||
            contents.height() < metrics.ascent())
            clipped << (b->objectName().isEmpty() ? b->text() : b->objectName());
    }
    return clipped;
}

QRect windowRect(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// A null, hidden or zero-sized widget counts as not shown. If a scroll area leaves 30 of a
// button's 40 rows visible, the visible region differs from its full rectangle and the result is
// false.
bool shownWhole(const QWidget* w) {
    if (!w || !w->isVisible() || w->size().isEmpty())
        return false;
    return w->visibleRegion() == QRegion(w->rect()) && w->window()->rect().contains(windowRect(w));
}

QStringList controlsUnder(const QWidget* cover, const QWidget* root) {
    QStringList under;
    // Both rectangles are in window coordinates, so cover and root must share a window.
    const QRect covered = windowRect(cover);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // The cover's own contents lie on it, not under it, so they are skipped.
        if (!w->isVisible() || w == cover || cover->isAncestorOf(w))
            continue;
        const auto* label = qobject_cast<QLabel*>(w);
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QTextEdit*>(w) || (label && !label->text().isEmpty());
        if (!control)
            continue;
        QRect shown = windowRect(w);
        // In a scroll area it may be scrolled to any height of the viewport.
        for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
                area && area->viewport() == up) {
                const QRect viewport = windowRect(up);
                // Keeps the sides but takes the viewport's full height. With a viewport from 100
                // to 600, a label now at 900 is tested as 100 to 600, so a cover at 550 in the
                // same columns reports it.
                shown = QRect(shown.left(), viewport.top(), shown.width(), viewport.height());
                // The innermost scroll area decides; outer ones are not considered.
                break;
            }
        if (shown.intersects(covered))
            under << (w->objectName().isEmpty() ? w->property("text").toString() : w->objectName());
    }
    return under;
}

// Renders the widget and its children afresh instead of copying the screen.
QImage WidgetHarness::grab() const {
    return widget_->grab().toImage();
}

} // namespace tessaly::test
