/*
 * Builds a tool button that shows the current language code and offers English and Afrikaans in a
 * menu. A choice is only handed to TessalyLanguageScope::select; the callback given to
 * bindLanguage is what updates the button's texts and the checked entry, from the copy it
 * receives.
 */
#include "app/ui/language_picker.h"

#include "app/core/detach.h"
#include "app/ui/language_scope.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>

namespace tessaly::ui {

QIcon languageIcon(const QColor& color) {
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.6));
    p.setBrush(Qt::NoBrush);
    // The circle spans 5 to 35 in a 40-pixel square, so the outer half of the 2.6-wide pen still
    // fits inside the pixmap.
    const QRectF globe(5, 5, 30, 30);
    p.drawEllipse(globe);
    p.drawEllipse(QRectF(13, 5, 14, 30));
    p.drawLine(QPointF(5, 20), QPointF(35, 20));
    p.drawLine(QPointF(8.5, 12.5), QPointF(31.5, 12.5));
    p.drawLine(QPointF(8.5, 27.5), QPointF(31.5, 27.5));
    return QIcon(pixmap);
}

TessalyLanguagePicker::TessalyLanguagePicker(QWidget* parent) : QToolButton(parent) {
    setObjectName(kObjectName);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setMinimumSize(76, 48);
    setIconSize(QSize(20, 20));
    setIcon(languageIcon(QColor(0xF4, 0xF6, 0xFF)));

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("tessaly-language-menu"));
    // An action group is exclusive by default: checking one language unchecks the other, so the
    // callback below needs to check only one.
    auto* group = new QActionGroup(menu);
    english_ = menu->addAction(QStringLiteral("English"));
    english_->setData(QStringLiteral("en"));
    afrikaans_ = menu->addAction(QStringLiteral("Afrikaans"));
    afrikaans_->setData(QStringLiteral("af"));
    for (QAction* action : {english_, afrikaans_}) {
        action->setCheckable(true);
        group->addAction(action);
    }
    setMenu(menu);
    // triggered follows a user's choice, while setChecked emits only toggled, so the update below
    // does not start another selection.
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        // The choice is stored in the background; the scope swallows a failing store.
        async::detach(QStringLiteral("language"),
                      TessalyLanguageScope::select(this, action->data().toString()));
    });

    bindLanguage(this, [this](const TessalyCopy& copy) {
        setText(copy.code().toUpper());
        setToolTip(copy.text(QStringLiteral("language")));
        setAccessibleName(copy.text(QStringLiteral("language")));
        (copy.isAfrikaans() ? afrikaans_ : english_)->setChecked(true);
    });
}

} // namespace tessaly::ui
