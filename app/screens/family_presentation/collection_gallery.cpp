/*
 * Draws list rows as tinted rounded cards and lays cards out in a grid whose column count follows
 * the width and text scale. One private pass does both the measuring and the placing, so the
 * height reported to a layout and the geometry given to the cards come from the same arithmetic. A
 * resize places the cards, then asks the parent layout for a new height if the current one no
 * longer fits.
 */
#include "app/screens/family_presentation/collection_gallery.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/family_presentation/player_section_rules.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/ui/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessaly::family {

CollectionCard::CollectionCard(CollectionRow row, QColor accent, QWidget* parent)
    : QFrame(parent), accent_(accent) {
    setObjectName(row.key);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(12);
    if (row.leading) {
        row.leading->setParent(this);
        line->addWidget(row.leading, 0, Qt::AlignVCenter);
    }
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    // The colours arrive as 0xRRGGBB with a zero alpha byte; fromRgb ignores that byte, so the ink
    // is still opaque.
    const auto add = [&](const QString& text, int lines, QRgb ink, const QFont& font,
                         const QString& name) {
        auto* label = new ui::TextLabel(ui::TextLabel::Outside{lines}, this);
        label->setOutsideText(text);
        label->setInk(QColor::fromRgb(ink));
        label->setFont(font);
        label->setObjectName(name);
        column->addWidget(label);
    };
    title_ = row.title;
    add(row.title, 2, 0xF5F6FF, bits::familyFont(15, QFont::Bold),
        QStringLiteral("collection-card-title"));
    // Absent and empty differ: a subtitle that is set but empty still gets a label, and a comma in
    // the accessible name.
    if (row.subtitle) {
        subtitle_ = *row.subtitle;
        add(*row.subtitle, 3, 0xBCC6D9, bits::familyFont(13),
            QStringLiteral("collection-card-subtitle"));
    }
    line->addLayout(column, 1);
    setAccessibleName(row.subtitle ? row.title + QStringLiteral(", ") + *row.subtitle : row.title);
}

QString CollectionCard::title() const {
    return title_;
}

QString CollectionCard::subtitle() const {
    return subtitle_;
}

void CollectionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(bits::withAlpha(accent_, 0.5), 1));
    p.setBrush(QColor::fromRgba(0xFF181E31));
    p.drawRoundedRect(r, 18, 18);
    // The accent tint goes over the opaque dark fill, so the card's colour does not depend on the
    // page behind it.
    p.setBrush(bits::withAlpha(accent_, 0.10));
    p.drawRoundedRect(r, 18, 18);
}

CollectionGallery::CollectionGallery(std::vector<QWidget*> cards, QWidget* parent)
    : QWidget(parent), cards_(std::move(cards)) {
    setObjectName(QStringLiteral("collection-gallery"));
    // The loop reads the member because the parameter has been moved from. No card may be null.
    for (QWidget* c : cards_)
        c->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Stores the column count and card width even when only measuring, so both describe the last width
// asked about. Rows of 100 and 80 give 16 + 100 + 12 + 80 + 16 = 224; no cards give 32.
int CollectionGallery::place(int width, bool apply) const {
    columns_ = collectionGalleryColumns(width, platform::textScaleFactor());
    cardWidth_ = collectionCardWidth(width, columns_);
    int y = 16;
    for (std::size_t i = 0; i < cards_.size(); i += std::size_t(columns_)) {
        int rowHeight = 0;
        const int w = std::max(1, int(cardWidth_));
        for (int c = 0; c < columns_ && i + std::size_t(c) < cards_.size(); ++c) {
            QWidget* card = cards_[i + std::size_t(c)];
            const int h =
                card->hasHeightForWidth() ? card->heightForWidth(w) : card->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        // Placing waits until the whole row is measured, since each card takes the tallest one's
        // height. Offsets are multiplied before truncation: at width 310.5 the third column starts
        // at 645, not 644.
        if (apply)
            for (int c = 0; c < columns_ && i + std::size_t(c) < cards_.size(); ++c)
                cards_[i + std::size_t(c)]->setGeometry(int(c * (cardWidth_ + 12)), y, w,
                                                        rowHeight);
        y += rowHeight + 12;
    }
    return cards_.empty() ? 32 : y - 12 + 16;
}

int CollectionGallery::heightForWidth(int width) const {
    return place(width, false);
}

QSize CollectionGallery::sizeHint() const {
    const int w = std::max(width(), 320);
    return {w, heightForWidth(w)};
}

QSize CollectionGallery::minimumSizeHint() const {
    // The height comes from heightForWidth at the width the layout gives. A minimum taken at
    // the current width would be kept by the layout's cache after the width grows and hold the
    // page open far past its last card.
    return {120, 32};
}

void CollectionGallery::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(width(), true);
    // A new width can change how many rows there are.
    if (height() != heightForWidth(width()))
        updateGeometry();
}

} // namespace tessaly::family
