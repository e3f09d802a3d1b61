/*
 * Slides a sheet's panel in and out and lets its texts and content be replaced while it is up. One
 * animation serves both directions: it writes shown_, and placeContent turns that into a downward
 * offset of the panel. closing_ tells the two apart, so only the end of a closing slide finishes
 * the sheet.
 */
#include "app/screens/family_kit/zovu_hub_sheet.h"

#include "app/ui/zovu_look.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tessaly::family {

namespace {

ZovuSheetOptions zovuHubSheetOptions(const QString& title, const QString& subtitle) {
    ZovuSheetOptions o;
    o.title = title;
    o.subtitle = subtitle;
    // Named so that the constructor can find it again inside the panel once the base has been
    // built.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("zovu-hub-sheet-content"));
    o.content = {content};
    return o;
}

} // namespace

ZovuHubSheet::ZovuHubSheet(QWidget* page, const QString& title, const QString& subtitle)
    : ZovuSheet(page, zovuHubSheetOptions(title, subtitle)),
      content_(panel()->findChild<QWidget*>(QStringLiteral("zovu-hub-sheet-content"))),
      column_(new QVBoxLayout(content_)), slide_(new QVariantAnimation(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.toDouble();
        placeContent();
    });
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        if (closing_)
            finish(std::nullopt);
    });
}

void ZovuHubSheet::setTitle(const QString& title) {
    if (auto* label = panel()->findChild<QLabel*>(QStringLiteral("zovu-sheet-title")))
        label->setText(title);
}

QString ZovuHubSheet::title() const {
    auto* label = panel()->findChild<QLabel*>(QStringLiteral("zovu-sheet-title"));
    return label ? label->text() : QString();
}

// No value hides the label; an empty string leaves it visible without text.
void ZovuHubSheet::setSubtitle(const std::optional<QString>& subtitle) {
    if (auto* label = panel()->findChild<QLabel*>(QStringLiteral("zovu-sheet-subtitle"))) {
        label->setText(subtitle.value_or(QString()));
        label->setVisible(subtitle.has_value());
    }
}

void ZovuHubSheet::setContent(std::vector<QWidget*> content) {
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater acts only once control is back in the event loop, so the old widget is
            // hidden now.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (QWidget* w : content)
        column_->addWidget(w);
}

void ZovuHubSheet::close(bool animated) {
    if (closing_ || isFinished())
        return;
    closing_ = true;
    const int ms = animated ? ZovuLook::motion(this, kCloseMs) : 0;
    if (ms <= 0) {
        finish(std::nullopt);
        return;
    }
    slide_->stop();
    slide_->setDuration(ms);
    // Starts from the current position, so closing halfway through the opening slide does not
    // jump.
    slide_->setStartValue(shown_);
    slide_->setEndValue(0.0);
    slide_->start();
}

void ZovuHubSheet::showEvent(QShowEvent* event) {
    ZovuSheet::showEvent(event);
    const int ms = ZovuLook::motion(this, kOpenMs);
    // shown_ starts at 1, so without motion the panel is already fully up.
    if (ms <= 0 || closing_)
        return;
    slide_->stop();
    slide_->setDuration(ms);
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    slide_->start();
}

void ZovuHubSheet::placeContent() {
    ZovuSheet::placeContent();
    QRect r = panel()->geometry();
    // In a sheet 1000 wide, a 900 wide panel becomes 680 with its left at 160. With shown_ at 0.25
    // and a height of 400 it then sits 300 lower.
    const int w = std::min(r.width(), kMaxWidth);
    r.setLeft((width() - w) / 2);
    r.setWidth(w);
    r.translate(0, int((1.0 - shown_) * r.height()));
    panel()->setGeometry(r);
}

} // namespace tessaly::family
