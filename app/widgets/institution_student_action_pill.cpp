/*
 * Shows one learner with badges and actions, as a flat row or a rounded card. In list mode the
 * pill only wraps a workspace row; otherwise it lays out and paints the card itself. Both choose
 * an arrangement from their width on resize and rebuild the outer layout around the same children.
 * Colours come from the dashboard scope, and widgets that record the look they were styled for
 * restyle on show when it differs. Chips, rows and row actions paint through the shared pixmap
 * cache, so whatever changes a picture must be in its key.
 */
#include "app/widgets/institution_student_action_pill.h"

#include "app/core/platform/ui_platform.h"
#include "app/ui/language_scope.h"
#include "app/ui/text_label.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/widget_colours.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>
#include <algorithm>

namespace tessaly::institution {

// The rows are built on the first call and live until the program ends, so references to them stay
// valid. In the select text, %1 is replaced by the learner's name.
const std::vector<ui::CopyRow>& actionPillCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"pill.select", "Select %1", "Kies %1"},
        {"menu.more", "More", "Meer"},
        {"menu.tooltip", "More report actions", "Meer verslagaksies"},
    };
    return rows;
}

using shared::DashboardPalette;
using shared::DashboardViewMode;
using shared::DashboardViewScope;

namespace {

// The pill's texts in one language; a key the table lacks reads as the key.
class PillCopy {
public:
    explicit PillCopy(bool afrikaans) : afrikaans_(afrikaans) {}
    // An Afrikaans text that is null or empty falls back to the English one. Keys are compared by
    // content, and the first match wins.
    QString text(const char* key) const {
        for (const ui::CopyRow& row : actionPillCopyRows())
            if (qstrcmp(row.key, key) == 0)
                return QString::fromUtf8(
                    afrikaans_ && row.afrikaans && *row.afrikaans ? row.afrikaans : row.english);
        return QString::fromLatin1(key);
    }

private:
    bool afrikaans_;
};

// Calls apply with the texts in the widget's language now and whenever that changes.
void bindPillCopy(QWidget* widget, std::function<void(const PillCopy&)> apply) {
    // The PillCopy handed to apply is a temporary that ends with the call, so apply has to take
    // its texts then and not keep the reference.
    ui::bindLanguage(widget, [apply = std::move(apply)](const ui::TessalyCopy& copy) {
        apply(PillCopy(copy.isAfrikaans()));
    });
}

bool blank(const QString& text) {
    return text.trimmed().isEmpty();
}

QString keptIdentityKey(const QString& slug, const std::optional<QString>& avatar,
                        const QString& name) {
    // The \x01 mark keeps a learner with no avatar apart from one whose avatar text is empty; both
    // would otherwise give the same key.
    return slug + QLatin1Char('\n') + (avatar ? *avatar : QStringLiteral("\x01")) +
           QLatin1Char('\n') + name;
}

// A flow that remembers its heights by width until its items change: one layout of a page asks
// each row's flows at half a dozen widths or more, and each answer places every item again.
class KeptFlowLayout : public widgets::FlowLayout {
public:
    using FlowLayout::FlowLayout;
    // Holds twelve widths where the base class holds four. A miss goes through the base, which
    // stores the height as well, so both lists have to be cleared when the items change.
    int heightForWidth(int width) const override {
        for (const auto& [w, h] : heights_)
            if (w == width)
                return h;
        const int h = FlowLayout::heightForWidth(width);
        if (heights_.size() >= 12)
            heights_.removeFirst();
        heights_.append({width, h});
        return h;
    }
    void invalidate() override {
        heights_.clear();
        FlowLayout::invalidate();
    }
    void addItem(QLayoutItem* item) override {
        heights_.clear();
        FlowLayout::addItem(item);
    }
    QLayoutItem* takeAt(int index) override {
        heights_.clear();
        return FlowLayout::takeAt(index);
    }

private:
    mutable QList<std::pair<int, int>> heights_;
};

// A wrapping row of widgets that keeps to the end of its line.
QWidget* endAlignedFlow(const QList<QWidget*>& items, QWidget* parent, bool toEnd) {
    // The outer box holds exactly one spacer and one flow box, in an order set by toEnd.
    // InstitutionWorkspaceRow::arrange counts on this shape when it moves the spacer to the other
    // end.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* flowBox = new QWidget(box);
    auto* flow = new KeptFlowLayout(flowBox, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : items) {
        // The items become children of the flow box and are deleted with it.
        w->setParent(flowBox);
        flow->addWidget(w);
    }
    if (toEnd)
        row->addStretch(1);
    // A stretch of 100 against the spacer's 1 gives the flow nearly all the width: at 505 pixels
    // it gets about 500.
    row->addWidget(flowBox, 100);
    if (!toEnd)
        row->addStretch(1);
    return box;
}

// The chip goes before the badges. With neither, the result is null and no box is made, so callers
// test it before adding it to a column.
QWidget* badgeRow(QWidget* chip, const QList<QWidget*>& badges, QWidget* parent) {
    QList<QWidget*> items;
    if (chip)
        items << chip;
    items << badges;
    if (items.isEmpty())
        return nullptr;
    return endAlignedFlow(items, parent, false);
}

// Stacks translucent rounded rectangles from the largest inwards, so their overlap darkens towards
// the card. With a spread of 3 and an alpha of 0.5, each layer gets 0.5 / 4.8, about 0.10. The
// shift of 2 makes the outermost layer reach 5 below the card but only 1 above it. A spread of 0
// draws nothing.
void paintShadow(QPainter& p, const QRectF& card, double radius, const QColor& colour, int spread) {
    for (int i = spread; i >= 1; --i) {
        QPainterPath path;
        path.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
        p.fillPath(path, alpha(colour, colour.alphaF() / (spread * 1.6)));
    }
}

// A wrapping label drawn once per text and copied; it remembers the measures of its last few
// texts, so a kept row shown for other records and back again measures nothing anew. Its texts
// are plain, so a new one is shaped once for all the widths it is measured at.
ui::TextLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new ui::TextLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setKeptPicture(true);
    return label;
}

// Draws a shape through the shared pixmap cache: outlining a large antialiased rounded rectangle
// costs far more than copying it, and rows of one size and look share one picture.
void drawKept(QPainter& p, const QWidget* widget, const QString& key,
              const std::function<void(QPainter&)>& paint) {
    // The caller's key has to name everything the paint function depends on except size and pixel
    // ratio, which are added here. A missing part would bring back a picture drawn for another
    // state.
    const qreal ratio = widget->devicePixelRatioF();
    const QSize size = widget->size();
    const QString full =
        QStringLiteral("%1|%2x%3@%4").arg(key).arg(size.width()).arg(size.height()).arg(ratio);
    QPixmap kept;
    if (!QPixmapCache::find(full, &kept)) {
        // The pixmap is sized in device pixels, rounded up so no edge is cut: 101 wide at a ratio
        // of 1.5 needs 152. With the ratio set, paint still works in widget coordinates.
        kept = QPixmap(QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)));
        kept.setDevicePixelRatio(ratio);
        kept.fill(Qt::transparent);
        QPainter q(&kept);
        q.setRenderHint(QPainter::Antialiasing);
        paint(q);
        // Painting has to end before the pixmap is shared with the cache and drawn on the widget.
        q.end();
        QPixmapCache::insert(full, kept);
    }
    p.drawPixmap(0, 0, kept);
}

// A palette is told by its address, so two palettes of the same mode do not share a picture. This
// holds while a palette keeps its colours for as long as it lives.
QString lookKey(const DashboardPalette& palette) {
    return QStringLiteral("%1:%2").arg(int(palette.mode)).arg(quintptr(&palette), 0, 16);
}

} // namespace

// Zero means no animation: the orb then skips its ripple and the card sets its border at once.
int pillAnimationMs() {
    return platform::reduceMotion() ? 0 : 180;
}

bool AppliedLook::differs(QWidget* component) const {
    const shared::DashboardLook look = DashboardViewScope::of(component);
    // Palettes are compared by pointer, not colour by colour.
    return look.palette != palette_ || look.mode != mode_;
}

// Belongs in each restyle, since showEvent would otherwise find the same difference on the next
// show and restyle again.
void AppliedLook::mark(QWidget* component) {
    const shared::DashboardLook look = DashboardViewScope::of(component);
    palette_ = look.palette;
    mode_ = look.mode;
}

// Draws at twice the size with a pixel ratio of 2, so the glyph stays sharp on dense screens while
// painting uses logical units. At size 18 the font is int(15.3) = 15 pixels; the lower bound of 1
// is there because Qt does not accept a pixel size of 0.
QIcon glyphIcon(const QString& glyph, const QColor& colour, int size) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f;
    f.setPixelSize(std::max(1, int(size * 0.85)));
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// ---- label chip ---------------------------------------------------------------------------

InstitutionLabelChip::InstitutionLabelChip(QString label, QColor colour, bool dense,
                                           QWidget* parent)
    : QWidget(parent), label_(std::move(label)), colour_(std::move(colour)), dense_(dense) {
    setAttribute(Qt::WA_TranslucentBackground);
    // With a fixed policy the chip stays at its sizeHint, which follows the label. The text is
    // painted by hand, so the accessible name is set separately, here and in setLabel.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label_);
}

// The size does not depend on the colour, so a repaint is enough; setLabel also has to call
// updateGeometry.
void InstitutionLabelChip::setColour(const QColor& colour) {
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void InstitutionLabelChip::setLabel(QString label) {
    if (label == label_)
        return;
    label_ = std::move(label);
    setAccessibleName(label_);
    updateGeometry();
    update();
}

// Serves both measuring and painting. If the two used different fonts, the label would be clipped
// or sit in too much room.
QFont InstitutionLabelChip::chipFont() const {
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(dense_ ? 10 : 11);
    return f;
}

QSize InstitutionLabelChip::sizeHint() const {
    // Asked many times for each layout of a row: the text is measured once for each label, and a
    // kept row's chip remembers its last few.
    for (const auto& [label, size] : hints_)
        if (label == label_)
            return size;
    const QFontMetrics m(chipFont());
    const int padX = dense_ ? 7 : 10;
    const int padY = dense_ ? 2 : 4;
    // A dense chip with 40 pixels of text is 40 + 14 + 2 = 56 wide, a regular one 40 + 20 + 2 =
    // 62.
    const QSize size(m.horizontalAdvance(label_) + 2 * padX + 2, m.height() + 2 * padY + 2);
    if (hints_.size() >= 4)
        hints_.removeFirst();
    hints_.append({label_, size});
    return size;
}

// The kept sizes were measured with the old font, so they go before the base class handles the
// event.
void InstitutionLabelChip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        hints_.clear();
    QWidget::changeEvent(event);
}

void InstitutionLabelChip::paintEvent(QPaintEvent*) {
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on pixels instead of between them.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor colour = colour_;
    // Colour, palette, font and label all go into the key below, because the painting lambda reads
    // each of them.
    const QFont f = chipFont();
    // The label is kept with the chip: shaping it is most of the chip's paint.
    drawKept(p, this,
             QStringLiteral("centre-chip|%1|%2|%3|")
                     .arg(colour.rgba(), 0, 16)
                     .arg(lookKey(palette))
                     .arg(f.key()) +
                 label_,
             [&](QPainter& q) {
                 q.setPen(QPen(alpha(colour, 0.85), 1));
                 q.setBrush(
                     alpha(colour, palette.mode == DashboardViewMode::classic ? 0.14 : 0.22));
                 q.drawRoundedRect(r, r.height() / 2, r.height() / 2);
                 q.setFont(f);
                 q.setPen(palette.chipForeground());
                 q.drawText(r, Qt::AlignCenter, label_);
             });
}

// ---- action orb ---------------------------------------------------------------------------

InstitutionActionOrb::InstitutionActionOrb(QColor colour, QString icon,
                                           std::function<void()> onPressed, QString tooltip,
                                           int size, int iconSize, QWidget* parent)
    : QAbstractButton(parent), colour_(std::move(colour)), icon_(std::move(icon)), size_(size),
      iconSize_(iconSize), animation_(new QVariantAnimation(this)) {
    setFixedSize(size_, size_);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // With this attribute Qt repaints when the pointer enters or leaves, which the highlight in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        ripple_ = v.toDouble();
        update();
    });
    // ripple_ runs from 0 to 1 and then returns to 0, which paintEvent takes as no ripple.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        ripple_ = 0;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [cb = std::move(onPressed)] {
        // An empty callback is allowed and makes the click do nothing.
        if (cb)
            cb();
    });
}

void InstitutionActionOrb::mousePressEvent(QMouseEvent* event) {
    // The ripple spreads from the point pressed and starts with the press, while the callback
    // waits for clicked, which the base class emits on release.
    rippleAt_ = event->position();
    const int ms = pillAnimationMs();
    if (ms > 0) {
        // start does nothing on a running animation, so a quick second press has to stop the first
        // ripple before a new one can begin.
        animation_->stop();
        animation_->setDuration(ms);
        animation_->start();
    }
    QAbstractButton::mousePressEvent(event);
}

void InstitutionActionOrb::paintEvent(QPaintEvent*) {
    const shared::DashboardLook look = DashboardViewScope::of(this);
    const DashboardPalette& palette = *look.palette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath circle;
    circle.addEllipse(outer);
    if (look.mode == DashboardViewMode::classic) {
        p.setPen(QPen(alpha(colour_, 0.7), 1));
        p.setBrush(palette.orbSurfaceFor(colour_));
        p.drawEllipse(outer);
    } else {
        // The glow holds its strength up to 80 percent of the radius and fades out at the edge.
        // The face is drawn over it 2 pixels smaller, so only a soft rim shows.
        QRadialGradient glow(outer.center(), outer.width() / 2);
        glow.setColorAt(0.8, alpha(colour_, 0.35));
        glow.setColorAt(1.0, alpha(colour_, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QRectF(rect()));
        QLinearGradient face(outer.topLeft(), outer.bottomRight());
        face.setColorAt(0, colour_.lighter(135));
        face.setColorAt(1, colour_.darker(135));
        p.setBrush(face);
        p.drawEllipse(outer.adjusted(2, 2, -2, -2));
        // The highlight is placed in proportion to the disc: at 38 pixels it is about 8.4 wide and
        // 5.3 high, near the upper left.
        const double d = outer.width();
        p.setBrush(alpha(Qt::white, 0.45));
        p.drawEllipse(QRectF(outer.left() + d * 0.22, outer.top() + d * 0.16, d * 0.22, d * 0.14));
    }
    // The press is asked about again inside, so it wins over hover when the pointer is over a
    // button held down.
    if (underMouse() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(Qt::white, isDown() ? 0.22 : 0.12));
        p.drawEllipse(outer);
    }
    if (ripple_ > 0) {
        p.save();
        p.setClipPath(circle);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(Qt::white, 0.3 * (1 - ripple_)));
        // The radius grows to the full diameter, so the ripple covers the disc from any press
        // point inside it. Halfway on a 38 pixel disc it is 19, with an alpha of 0.15. The clip
        // keeps it off the corners of the square widget.
        const double radius = outer.width() * ripple_;
        p.drawEllipse(rippleAt_, radius, radius);
        p.restore();
    }
    const QRectF inner = outer.adjusted(5, 5, -5, -5);
    QFont f = font();
    f.setPixelSize(iconSize_);
    p.setFont(f);
    p.setPen(isEnabled() ? palette.chipForeground() : alpha(palette.chipForeground(), 0.4));
    p.drawText(inner, Qt::AlignCenter, icon_);
}

// ---- selection marker -------------------------------------------------------------------------

PillSelectMarker::PillSelectMarker(bool selected, QWidget* parent)
    : QAbstractButton(parent), selected_(selected) {
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    // The button does not toggle by itself: a click is only reported, and the drawing follows
    // selected_.
    setCheckable(false);
}

void PillSelectMarker::paintEvent(QPaintEvent*) {
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // In the classic look the disc takes the accent and the tick is white; otherwise the two are
    // swapped.
    const QColor ink =
        palette.mode == DashboardViewMode::classic ? palette.accent : QColor(Qt::white);
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(r);
        QPen tick(palette.mode == DashboardViewMode::classic ? QColor(Qt::white) : palette.accent,
                  2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        const QPointF c = r.center();
        p.drawPolyline(
            QPolygonF{{c.x() - 5, c.y()}, {c.x() - 1.5, c.y() + 3.5}, {c.x() + 5, c.y() - 4}});
    } else {
        p.setPen(QPen(alpha(ink, 0.85), 2));
        p.setBrush(Qt::NoBrush);
        // The two-pixel ring is inset by 1 so that its outer edge matches the filled disc: 20 + 2
        // = 22 pixels.
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    }
}

// ---- workspace row ----------------------------------------------------------------------------

InstitutionWorkspaceRow::Layout InstitutionWorkspaceRow::layoutFor(int width, double textScale) {
    // Larger text needs more room, so width and scale both have to fit. A width of 1100 at scale
    // 1.3 misses wide but fits medium; above 1.4 the layout is narrow at any width.
    if (width >= 1000 && textScale <= 1.2)
        return Layout::wide;
    if (width >= 650 && textScale <= 1.4)
        return Layout::medium;
    return Layout::narrow;
}

InstitutionWorkspaceRow::InstitutionWorkspaceRow(const widgets::LearnerComponentServices& services,
                                                 Inputs inputs, QWidget* parent)
    : QWidget(parent), services_(services), in_(std::move(inputs)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    identity_ = new QWidget(this);
    auto* idRow = new QHBoxLayout(identity_);
    idRow->setContentsMargins(0, 0, 0, 0);
    idRow->setSpacing(10);
    // Without onSelect there is no check box, so later code tests check_ first.
    if (in_.onSelect) {
        check_ = new QCheckBox(identity_);
        check_->setChecked(in_.selected);
        // clicked, unlike toggled, is not emitted by setChecked, so setRowSelected can update the
        // box without calling onSelect again.
        connect(check_, &QCheckBox::clicked, this, [cb = in_.onSelect](bool) { cb(); });
        bindPillCopy(check_, [this](const PillCopy& c) {
            // The pattern is kept so that setLearner can rename the box without waiting for a
            // language change. The lambda reads in_.name when it runs, so it uses the learner
            // shown at that time.
            selectPattern_ = c.text("pill.select");
            check_->setAccessibleName(selectPattern_.arg(in_.name));
        });
        idRow->addWidget(check_);
    }
    avatar_ =
        new widgets::PlayerAvatar(services, in_.learnerKey, in_.avatar, in_.name, 44, identity_);
    idRow->addWidget(avatar_);
    identityLine_ =
        new widgets::PlayerIdentity(services, in_.learnerKey, in_.name, true, identity_);
    idRow->addWidget(identityLine_, 1);
    // Names the pair now on show, so setLearner can park it under the right key.
    identityKey_ = keptIdentityKey(in_.learnerKey, in_.avatar, in_.name);

    details_ = new QWidget(this);
    auto* column = new QVBoxLayout(details_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // A blank text gets no label at all, and setDetails later refuses a text it has no label for.
    if (!blank(in_.title)) {
        title_ = wrappedLabel(in_.title, details_);
        QFont f = title_->font();
        f.setBold(true);
        title_->setFont(f);
        column->addWidget(title_);
    }
    if (!blank(in_.subtitle)) {
        subtitle_ = wrappedLabel(in_.subtitle, details_);
        column->addWidget(subtitle_);
    }
    if (QWidget* badges = badgeRow(in_.badgeChip, in_.badges, details_))
        column->addWidget(badges);

    if (!in_.actions.isEmpty()) {
        actions_ = new QWidget(this);
        auto* box = new QVBoxLayout(actions_);
        box->setContentsMargins(0, 0, 0, 0);
        // This flow is the one item of the box; arrange fetches it back with itemAt(0) to change
        // the end it keeps to.
        box->addWidget(endAlignedFlow(in_.actions, actions_, true));
        if (in_.actionsKey)
            in_.actionsKey->bind(actions_);
        // The divider is made together with the actions, which is why arrange adds it after
        // testing actions_ alone.
        divider_ = new QWidget(this);
        divider_->setFixedHeight(1);
    }
    dashboardLookChanged();
    // The width is provisional before the first resize; resizeEvent arranges again when the real
    // width calls for another layout.
    arrange(layoutFor(width(), platform::textScaleFactor()));
}

void InstitutionWorkspaceRow::dashboardLookChanged() {
    // Records the look so that showEvent does not repeat this work. The identity line is not told
    // here; showEvent passes the change on to it.
    look_.mark(this);
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    if (title_)
        title_->setInk(palette.textPrimary);
    if (subtitle_)
        subtitle_->setInk(palette.textSecondary);
    if (divider_)
        divider_->setStyleSheet(
            QStringLiteral("background: %1;").arg(css(alpha(palette.panelBorder, 0.8))));
    update();
}

// False means nothing was changed: a row built with a blank subtitle cannot show one later. A
// label that exists is hidden for a blank text and shown again for a new one.
bool InstitutionWorkspaceRow::setDetails(const QString& title, const QString& subtitle) {
    // A row made without a title or a subtitle has no label for one.
    if ((!title_ && !blank(title)) || (!subtitle_ && !blank(subtitle)))
        return false;
    const auto fill = [](QLabel* label, const QString& text) {
        if (!label)
            return;
        label->setText(text); // a label keeps a text it already shows
        // isHidden gives the label's own state even while the row is off screen, where isVisible
        // would be false whatever the text. Acting only on a change avoids needless layout work.
        if (label->isHidden() != blank(text))
            label->setVisible(!blank(text));
    };
    fill(title_, title);
    fill(subtitle_, subtitle);
    in_.title = title;
    in_.subtitle = subtitle;
    return true;
}

void InstitutionWorkspaceRow::setLearner(const QString& learnerKey,
                                         const std::optional<QString>& avatar,
                                         const QString& name) {
    if (learnerKey == in_.learnerKey && avatar == in_.avatar && name == in_.name)
        return;
    in_.learnerKey = learnerKey;
    in_.avatar = avatar;
    in_.name = name;
    if (check_ && !selectPattern_.isEmpty())
        check_->setAccessibleName(selectPattern_.arg(name));
    // The portrait and the honours line take a learner only when they are made; the row keeps
    // the last few, so a keystroke back to a learner shown a moment ago makes none. Kept ones
    // stay visible but are parked outside the row: showing and hiding them again costs more
    // than the rest of the keystroke.
    KeptIdentity next;
    const QString key = keptIdentityKey(learnerKey, avatar, name);
    // A kept pair leaves the list when it is taken up, so no pair is both parked and in the
    // layout.
    for (qsizetype i = 0; i < keptIdentities_.size(); ++i) {
        if (keptIdentities_[i].key == key) {
            next = keptIdentities_.takeAt(i);
            break;
        }
    }
    // None kept for this learner: the oldest kept pair, which would go now, takes them instead
    // of a new pair being made.
    constexpr int kKeptIdentities = 3;
    // Newer pairs go in front, so the last is the oldest. Going through A, B, C and D leaves C, B,
    // A parked; E then refills A's widgets and leaves D, C, B. Going back to C takes its pair
    // unchanged.
    if (!next.avatar && keptIdentities_.size() >= kKeptIdentities) {
        next = keptIdentities_.takeLast();
        next.key = key;
        next.avatar->setLearner(learnerKey, in_.avatar, name);
        next.identity->setLearner(learnerKey, name);
    }
    // Only a new pair has to be shown, since a kept or refilled one stayed visible while parked.
    const bool made = !next.avatar;
    if (made) {
        next.key = key;
        next.avatar =
            new widgets::PlayerAvatar(services_, learnerKey, in_.avatar, name, 44, identity_);
        next.identity = new widgets::PlayerIdentity(services_, learnerKey, name, true, identity_);
    }
    // Showing a widget lays out each shown ancestor whose layout is out of date at once: the
    // identity line is held off while the new ones show and take their places, and laid out
    // once when they have.
    QLayout* idRow = identity_->layout();
    idRow->setEnabled(false);
    if (made) {
        next.avatar->show();
        next.identity->show();
    }
    // replaceWidget hands back the old layout item, which the caller has to delete. The widget it
    // held is untouched and remains a child of identity_.
    delete idRow->replaceWidget(avatar_, next.avatar);
    delete idRow->replaceWidget(identityLine_, next.identity);
    idRow->setEnabled(true);
    constexpr int kParked = -100000;
    // The old pair moves only after the swap: while still in the layout, it would be put back in
    // the line.
    avatar_->move(kParked, 0);
    identityLine_->move(kParked, 0);
    // The outgoing pair is filed under the key it was shown with, before identityKey_ takes the
    // new one.
    keptIdentities_.prepend({identityKey_, avatar_, identityLine_});
    while (keptIdentities_.size() > kKeptIdentities) {
        const KeptIdentity old = keptIdentities_.takeLast();
        old.avatar->deleteLater();
        old.identity->deleteLater();
    }
    identityKey_ = next.key;
    avatar_ = next.avatar;
    identityLine_ = next.identity;
    DashboardViewScope::of(identityLine_); // it hears of the scope's next look
}

void InstitutionWorkspaceRow::setRowSelected(bool selected) {
    // A click flips the box before onSelect runs, so the box can differ from in_.selected. It is
    // compared first, because the early return below would otherwise leave a wrong tick in place.
    if (check_ && check_->isChecked() != selected)
        check_->setChecked(selected);
    if (selected == in_.selected)
        return;
    in_.selected = selected;
    update();
}

void InstitutionWorkspaceRow::arrange(Layout layout) {
    // arranged_ lets the first call through even if layout_ already holds the same value.
    if (arranged_ && layout == layout_)
        return;
    arranged_ = true;
    layout_ = layout;
    // A widget takes no second layout while it has one, so the old one goes first. Deleting it
    // leaves the child widgets alive, as they belong to the row.
    delete QWidget::layout();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 12, 14, 12);
    outer->setSpacing(10);
    // In the wide arrangement the divider is in no layout, so it has to be hidden.
    if (divider_)
        divider_->setVisible(layout != Layout::wide);
    auto* actionsBox = actions_ ? qobject_cast<QVBoxLayout*>(actions_->layout()) : nullptr;
    switch (layout) {
    case Layout::wide: {
        auto* line = new QHBoxLayout;
        line->setSpacing(14);
        line->addWidget(identity_, 3);
        line->addWidget(details_, 4);
        if (actions_) {
            // setFixedWidth sets both minimum and maximum, so the other arrangements reset both
            // further down.
            actions_->setFixedWidth(340);
            line->addWidget(actions_, 0, Qt::AlignRight | Qt::AlignVCenter);
        }
        outer->addLayout(line);
        break;
    }
    case Layout::medium: {
        auto* line = new QHBoxLayout;
        line->setSpacing(14);
        line->addWidget(identity_, 1);
        line->addWidget(details_, 1);
        outer->addLayout(line);
        break;
    }
    case Layout::narrow:
        outer->addWidget(identity_);
        outer->addWidget(details_);
        break;
    }
    if (actions_ && layout != Layout::wide) {
        actions_->setMinimumWidth(0);
        actions_->setMaximumWidth(QWIDGETSIZE_MAX);
        outer->addWidget(divider_);
        outer->addWidget(actions_);
    }
    // The flow inside keeps to the end, or to the start in the narrow layout.
    if (actionsBox && actionsBox->count() > 0) {
        QWidget* flow = actionsBox->itemAt(0)->widget();
        if (auto* row = flow ? qobject_cast<QHBoxLayout*>(flow->layout()) : nullptr) {
            const bool toEnd = layout != Layout::narrow;
            QLayoutItem* first = row->itemAt(0);
            // The place of the spacer tells how the flow is aligned now. From medium to narrow,
            // the order spacer, flow becomes flow, spacer. takeAt gives up ownership, so the old
            // spacer is deleted here.
            const bool stretchFirst = first && first->spacerItem();
            if (stretchFirst != toEnd) {
                QLayoutItem* item = row->takeAt(stretchFirst ? 0 : row->count() - 1);
                delete item;
                if (toEnd)
                    row->insertStretch(0, 1);
                else
                    row->addStretch(1);
            }
        }
    }
    // Lays the children out now instead of waiting for the next layout request.
    outer->activate();
}

void InstitutionWorkspaceRow::showEvent(QShowEvent* event) {
    // Built before it stood in a look's scope: take the scope's look now.
    if (look_.differs(this)) {
        dashboardLookChanged();
        if (identityLine_)
            identityLine_->dashboardLookChanged();
    } else if (identityLine_) {
        DashboardViewScope::of(identityLine_); // it hears of the scope's next look
    }
    QWidget::showEvent(event);
}

void InstitutionWorkspaceRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The text scale is read afresh at each resize, and arrange returns at once while the choice
    // stays the same.
    arrange(layoutFor(width(), platform::textScaleFactor()));
}

void InstitutionWorkspaceRow::paintEvent(QPaintEvent*) {
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    QPainter p(this);
    const bool selected = in_.selected;
    const double border = selected ? 2 : 1;
    // Insetting by half the border keeps the whole stroke inside the widget; on the bare edge a 2
    // pixel line would lose its outer half.
    const QRectF r = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    // The selection goes into the key because it decides the border width and both colours.
    drawKept(p, this, QStringLiteral("centre-row|%1|%2").arg(int(selected)).arg(lookKey(palette)),
             [&](QPainter& q) {
                 if (selected) {
                     q.setPen(QPen(palette.accent, border));
                     q.setBrush(palette.surfaceFor(palette.accent, 0.14));
                 } else {
                     q.setPen(QPen(palette.panelBorder, border));
                     q.setBrush(palette.cardSurface);
                 }
                 q.drawRoundedRect(r, 16, 16);
             });
}

// ---- learner pill -----------------------------------------------------------------------------

bool InstitutionStudentActionPill::actionsBeside(int actionCount, int width) {
    // Four actions at a width of 430 still sit beside the identity; a fifth action or one pixel
    // less moves them below it.
    return actionCount < 5 && width >= 430;
}

InstitutionLabelChip* InstitutionStudentActionPill::buildChip(const QString& label,
                                                              const QColor& colour, bool dense) {
    return _buildChip(label, colour, dense);
}

InstitutionLabelChip* InstitutionStudentActionPill::_buildChip(const QString& label,
                                                               const QColor& colour, bool dense) {
    // The chip has no parent yet, so whoever asked for it has to place it in a widget or delete
    // it.
    return new InstitutionLabelChip(label, colour, dense);
}

InstitutionActionOrb* InstitutionStudentActionPill::buildActionOrb(const QColor& colour,
                                                                   const QString& icon,
                                                                   std::function<void()> onPressed,
                                                                   const QString& tooltip, int size,
                                                                   int iconSize) {
    // Like the chip, the orb comes without a parent and is the caller's until it is placed.
    return new InstitutionActionOrb(colour, icon, std::move(onPressed), tooltip, size, iconSize);
}

InstitutionStudentActionPill::InstitutionStudentActionPill(
    const widgets::LearnerComponentServices& services, Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The badge colour falls back to the accent. The chip gets its parent later, from the row's
    // flow in list mode or from identity_ in the card.
    if (!blank(in_.badgeLabel))
        badge_ = _buildChip(in_.badgeLabel, in_.badgeColour.value_or(in_.accent), false);

    // List mode ends the constructor early: the card's identity, marker and animation are not
    // made, and the row arranges and paints itself. resizeEvent must not call arrange in this
    // mode, as that would delete the layout holding the row.
    if (in_.listMode) {
        InstitutionWorkspaceRow::Inputs r;
        r.name = in_.name;
        r.learnerKey = in_.learnerKey;
        r.avatar = in_.avatar;
        r.title = in_.title;
        r.subtitle = in_.subtitle;
        r.badgeChip = badge_;
        r.badges = in_.badges;
        r.actions = in_.actions;
        r.actionsKey = in_.actionsKey;
        r.selected = in_.selected;
        r.onSelect = in_.onSelect;
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        row_ = new InstitutionWorkspaceRow(services, std::move(r), this);
        box->addWidget(row_);
        actions_ = row_->actionsArea();
        return;
    }

    setMinimumWidth(260);
    setMaximumWidth(540);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // These are the same widths as the targets in setSelected, so its first animation starts from
    // what is shown.
    border_ = in_.selected ? 1.5 : 1.1;
    animation_ = new QVariantAnimation(this);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        border_ = v.toDouble();
        update();
    });

    identity_ = new QWidget(this);
    auto* line = new QHBoxLayout(identity_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    if (in_.onSelect) {
        marker_ = new PillSelectMarker(in_.selected, identity_);
        connect(marker_, &QAbstractButton::clicked, this, [cb = in_.onSelect] { cb(); });
        bindPillCopy(marker_, [m = marker_, name = in_.name](const PillCopy& c) {
            m->setAccessibleName(c.text("pill.select").arg(name));
        });
        line->addWidget(marker_, 0, Qt::AlignVCenter);
    }
    line->addWidget(
        new widgets::PlayerAvatar(services, in_.learnerKey, in_.avatar, in_.name, 56, identity_), 0,
        Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    identityLine_ =
        new widgets::PlayerIdentity(services, in_.learnerKey, in_.name, true, identity_);
    column->addWidget(identityLine_);
    if (badge_) {
        badge_->setParent(identity_);
        column->addWidget(badge_, 0, Qt::AlignLeft);
    }
    if (!blank(in_.subtitle)) {
        subtitle_ = new ui::TextLabel(in_.subtitle, 2, identity_);
        subtitle_->setObjectName(QStringLiteral("pill-subtitle"));
        QFont f = subtitle_->font();
        f.setPixelSize(12);
        subtitle_->setFont(f);
        column->addWidget(subtitle_);
    }
    // The chip is passed as null because badge_ already has its own line above.
    if (QWidget* badges = badgeRow(nullptr, in_.badges, identity_))
        column->addWidget(badges);
    line->addLayout(column, 1);

    if (!in_.actions.isEmpty()) {
        actions_ = endAlignedFlow(in_.actions, this, true);
        if (in_.actionsKey)
            in_.actionsKey->bind(actions_);
    }
    arrange(actionsBeside(int(in_.actions.size()), width()));
}

void InstitutionStudentActionPill::arrange(bool beside) {
    if (arranged_ && beside == beside_)
        return;
    arranged_ = true;
    beside_ = beside;
    // As in the row, the old layout has to go before a new one can be set, and the children stay
    // with the pill.
    delete layout();
    QBoxLayout* box = beside ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                             : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    box->setContentsMargins(14, 12, 14, 12);
    box->setSpacing(10);
    box->addWidget(identity_, 1);
    // Beside the identity the actions keep their own height and are centred; below it, the empty
    // alignment lets them fill the width.
    if (actions_)
        box->addWidget(actions_, 0, beside ? Qt::AlignVCenter : Qt::Alignment());
    box->activate();
}

void InstitutionStudentActionPill::dashboardLookChanged() {
    look_.mark(this);
    if (subtitle_)
        subtitle_->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(css(DashboardViewScope::paletteOf(this).chipForeground())));
    update();
}

void InstitutionStudentActionPill::showEvent(QShowEvent* event) {
    if (look_.differs(this)) {
        dashboardLookChanged();
        if (identityLine_)
            identityLine_->dashboardLookChanged();
    } else if (identityLine_) {
        DashboardViewScope::of(identityLine_); // it hears of the scope's next look
    }
    QWidget::showEvent(event);
}

void InstitutionStudentActionPill::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!in_.listMode)
        arrange(actionsBeside(int(in_.actions.size()), width()));
}

void InstitutionStudentActionPill::setSelected(bool selected) {
    if (selected == in_.selected)
        return;
    in_.selected = selected;
    if (row_ || !animation_)
        return;
    const double target = selected ? 1.5 : 1.1;
    const int ms = pillAnimationMs();
    animation_->stop();
    if (ms == 0) {
        border_ = target;
        update();
        return;
    }
    animation_->setDuration(ms);
    // Starting from the current width lets a change midway turn round without a jump: from 1.3 it
    // goes straight back to 1.1.
    animation_->setStartValue(border_);
    animation_->setEndValue(target);
    animation_->start();
}

void InstitutionStudentActionPill::paintEvent(QPaintEvent*) {
    // In list mode the row inside paints its own ground, so the card is left out.
    if (in_.listMode)
        return;
    const shared::DashboardLook look = DashboardViewScope::of(this);
    const DashboardPalette& palette = *look.palette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = 26;
    // The inset leaves room for the shadow, more below than above because paintShadow shifts it
    // down.
    const QRectF card = QRectF(rect()).adjusted(5, 4, -5, -7);
    const bool colourful = look.mode == DashboardViewMode::colourful;
    // The shadow is drawn first so that the card covers its middle. Selection widens the spread
    // from 3 to 6.
    paintShadow(p, card, radius, alpha(colourful ? in_.accent.darker(160) : palette.shadow, 0.5),
                in_.selected ? 6 : 3);
    if (colourful) {
        // The colourful look writes in light ink: the tone is laid over a deep ground so the
        // name, title and rank stay readable on every tone of the palette.
        QLinearGradient fill(card.topLeft(), card.bottomRight());
        // darker divides the brightness: a tone at 222 runs from 222 / 1.85 = 120 to 222 / 3 = 74
        // across the card.
        fill.setColorAt(0, alpha(in_.accent.darker(185), 0.94));
        fill.setColorAt(1, alpha(in_.accent.darker(300), 0.94));
        p.setBrush(fill);
    } else {
        p.setBrush(palette.cardSurface);
    }
    // A selected card takes one edge colour for its look; otherwise the edge follows the accent
    // given in the inputs.
    const QColor edge = in_.selected ? (colourful ? QColor(0xF5, 0xF7, 0xFF) : palette.accent)
                                     : palette.borderFor(in_.accent, 0.45);
    p.setPen(QPen(edge, border_));
    p.drawRoundedRect(card, radius, radius);
}

// ---- kept face ----------------------------------------------------------------------------------

KeptFacePushButton::KeptFacePushButton(QWidget* parent) : QPushButton(parent) {
    // A new object name arrives as a signal and not through changeEvent, yet style sheets can
    // select on it, so the key is dropped here.
    connect(this, &QObject::objectNameChanged, this, [this] { lookKey_.clear(); });
}

KeptFacePushButton::KeptFacePushButton(const QString& text, QWidget* parent)
    : KeptFacePushButton(parent) {
    setText(text);
}

void KeptFacePushButton::changeEvent(QEvent* event) {
    // An empty lookKey_ means the key has to be built again. Each of these events touches
    // something that lookKey reads, such as the sheets above the button after a new parent.
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::ParentChange:
    case QEvent::LayoutDirectionChange:
        lookKey_.clear();
        break;
    default:
        break;
    }
    QPushButton::changeEvent(event);
}

bool KeptFacePushButton::event(QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange)
        lookKey_.clear(); // a sheet may select on it
    return QPushButton::event(event);
}

// Builds a text of what decides the button's look apart from size, pixel ratio, state, icon and
// text, which paintEvent adds. Class name, object name and dynamic properties are in it because
// sheet selectors can match them. The result is kept until a change clears it, so an ordinary
// repaint does not walk up the parents or hash the palette again.
const QString& KeptFacePushButton::lookKey() {
    if (!lookKey_.isEmpty())
        return lookKey_;
    QString key = QString::fromLatin1(metaObject()->className()) + u'#' + objectName();
    for (const QByteArray& name : dynamicPropertyNames())
        key +=
            u'[' + QString::fromLatin1(name) + u'=' + property(name.constData()).toString() + u']';
    // The sheets of the button, of every widget above it and of the application all apply.
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            key += u'|' + w->styleSheet();
    key += u'|' + qApp->styleSheet() + u'|' + style()->name() + u'|' + font().key() + u'|' +
           QString::number(int(layoutDirection()));
    const QPalette& colours = palette();
    // Each brush is hashed together with the seed so far, so the same colours in other roles give
    // another key.
    size_t seed = 0;
    for (int g = 0; g < int(QPalette::NColorGroups); ++g)
        for (int r = 0; r < int(QPalette::NColorRoles); ++r) {
            const QBrush& b = colours.brush(QPalette::ColorGroup(g), QPalette::ColorRole(r));
            seed = qHashMulti(seed, b.color().rgba64(), int(b.style()));
        }
    key += u'|' + QString::number(seed, 16);
    lookKey_ = key;
    return lookKey_;
}

void KeptFacePushButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    // Hovered, pressed and disabled buttons differ in option.state and so get pictures of their
    // own. cacheKey tells icons apart without comparing their pixels.
    const QString key = lookKey() +
                        QStringLiteral("|%1x%2@%3|%4|%5|%6|%7x%8|")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(int(option.state))
                            .arg(int(option.features))
                            .arg(option.icon.cacheKey())
                            .arg(option.iconSize.width())
                            .arg(option.iconSize.height()) +
                        option.text;
    QPixmap face;
    if (!QPixmapCache::find(key, &face)) {
        // As in drawKept, the pixmap is sized in device pixels and rounded up, while painting
        // stays in widget coordinates.
        face = QPixmap(QSize(qCeil(width() * ratio), qCeil(height() * ratio)));
        face.setDevicePixelRatio(ratio);
        face.fill(Qt::transparent);
        QPainter q(&face);
        // What a painter on the widget itself would start with.
        q.setPen(palette().color(foregroundRole()));
        q.setBrush(palette().brush(backgroundRole()));
        q.setFont(font());
        q.setLayoutDirection(layoutDirection());
        // Passing the widget lets a style that applies sheets find the rules for this button.
        // QPushButton's own paintEvent is not called, so the whole face comes from this picture.
        style()->drawControl(QStyle::CE_PushButton, &option, &q, this);
        q.end();
        QPixmapCache::insert(key, face);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, face);
}

// ---- row action and menu ----------------------------------------------------------------------

InstitutionRowAction::InstitutionRowAction(QString label, QString icon,
                                           std::function<void()> onPressed, bool primary,
                                           bool destructive, QWidget* parent)
    : KeptFacePushButton(parent), label_(std::move(label)), primary_(primary),
      destructive_(destructive) {
    // replace works in place, so it is done on a copy and label_ stays as given for the tooltip
    // and the accessible name. Qt reads a single & as a shortcut mark: "Tests & marks" is set as
    // "Tests && marks" and shows one &.
    QString shown = label_;
    setText(icon + QStringLiteral("  ") + shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
    setToolTip(label_);
    setAccessibleName(label_);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [cb = std::move(onPressed)] {
        if (cb)
            cb();
    });
    // Gives the button a look before it is first shown; showEvent restyles it if it has come under
    // another look since.
    restyle();
}

void InstitutionRowAction::showEvent(QShowEvent* event) {
    if (look_.differs(this))
        restyle();
    KeptFacePushButton::showEvent(event);
}

void InstitutionRowAction::restyle() {
    look_.mark(this);
    const shared::DashboardLook look = DashboardViewScope::of(this);
    const DashboardPalette& palette = *look.palette;
    QColor ink = palette.textPrimary;
    QColor ground = palette.inputFill;
    QColor border = palette.inputBorder;
    // The destructive colours win when both flags are set.
    if (destructive_) {
        ink = look.mode == DashboardViewMode::classic ? QColor(0xB7, 0x1C, 0x1C)
                                                      : QColor(0xFF, 0xB4, 0xC2);
        border = alpha(ink, 0.5);
    } else if (primary_) {
        ink = Qt::white;
        ground = palette.accent;
        border = palette.accent;
    }
    const QString sheet =
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                       "border-radius: 12px; padding: 7px 14px; font-weight: 600; } "
                       "QPushButton:hover { border-color: %1; }")
            .arg(css(ink), css(ground), css(border));
    // Setting a sheet makes Qt polish the widget anew, and the StyleChange that follows clears the
    // kept key, so an unchanged sheet is skipped.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

InstitutionRowMenu::InstitutionRowMenu(QList<InstitutionMenuAction> actions, QWidget* parent)
    : QToolButton(parent), actions_(std::move(actions)) {
    // A press opens the menu at once, so the button needs no clicked handler of its own.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setMinimumHeight(44);
    setCursor(Qt::PointingHandCursor);
    auto* menu = new QMenu(this);
    // The name has to match the QMenu#row-menu rule in restyle, or the item sizes set there are
    // lost.
    menu->setObjectName(QStringLiteral("row-menu"));
    setMenu(menu);
    fillMenu();
    bindPillCopy(this, [this](const PillCopy& c) {
        setText(c.text("menu.more") + QStringLiteral("  ⌄"));
        setToolTip(c.text("menu.tooltip"));
        setAccessibleName(c.text("menu.tooltip"));
    });
    restyle();
}

void InstitutionRowMenu::fillMenu() {
    QMenu* menu = this->menu();
    // clear deletes the actions the menu owns and their connections with them, so entries do not
    // pile up on a refill.
    menu->clear();
    for (int i = 0; i < actions_.size(); ++i) {
        const InstitutionMenuAction& a = actions_[i];
        const QColor ink = a.destructive ? QColor(0xB3, 0x26, 0x1E) : QColor(0x42, 0x42, 0x4A);
        QString label = a.label;
        QAction* action =
            menu->addAction(glyphIcon(a.icon, ink, 18), label.replace('&', QStringLiteral("&&")));
        // The entry holds its index and not its callback, so setEntries can replace callbacks
        // without rebuilding the menu.
        connect(action, &QAction::triggered, this, [this, i] { choose(i); });
    }
}

// Callbacks cannot be compared, so only labels, icons and flags decide on a rebuild. The new list
// is stored in either case: when those are equal the menu stays as it is, and choose runs the new
// callbacks. The size test comes first, so the loop does not read past the shorter list.
void InstitutionRowMenu::setEntries(QList<InstitutionMenuAction> actions) {
    bool same = actions.size() == actions_.size();
    for (qsizetype i = 0; same && i < actions.size(); ++i)
        same = actions[i].label == actions_[i].label && actions[i].icon == actions_[i].icon &&
               actions[i].destructive == actions_[i].destructive;
    actions_ = std::move(actions);
    if (!same)
        fillMenu();
}

void InstitutionRowMenu::choose(int index) {
    // An index outside the list is ignored, as is an entry without a callback.
    if (index < 0 || index >= actions_.size())
        return;
    if (const auto& cb = actions_[index].onSelected)
        cb();
}

void InstitutionRowMenu::showEvent(QShowEvent* event) {
    if (look_.differs(this))
        restyle();
    QToolButton::showEvent(event);
}

void InstitutionRowMenu::restyle() {
    look_.mark(this);
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    // The sheet also reaches the menu, which is a child of the button. The indicator rule removes
    // Qt's own arrow, as the button's text already ends in one.
    const QString sheet =
        QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; "
                       "border-radius: 12px; padding: 6px 14px; font-weight: 600; } "
                       "QToolButton::menu-indicator { image: none; width: 0; } "
                       "QMenu#row-menu::item { min-height: 40px; padding: 4px 18px 4px 10px; }")
            .arg(css(palette.textPrimary), css(palette.inputFill), css(palette.inputBorder));
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

} // namespace tessaly::institution
