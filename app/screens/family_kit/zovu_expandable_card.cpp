#include "app/screens/family_kit/zovu_expandable_card.h"

#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/ui/text_label.h"
#include "app/ui/zovu_look.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace tessaly::family {
namespace {

// Wrapped titles and states keep their heights per width while the page settles. The font is
// set as a style sheet would set it (size and weight only, the rest inherited); under the look
// the colour is the label's ink, since the look's own label colour would override a palette.
QLabel* cardLabel(const QString& text, int size, int weight, const QString& colour,
                  const char* name, bool underLook, int lines, QWidget* parent) {
    // At most `lines` lines, cut with an ellipsis: a title from outside never widens the card.
    // 0: as many as the text has (its own line breaks kept).
    auto* label =
        lines > 0 ? new ui::TextLabel(text, lines, parent) : new ui::TextLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText); // titles and states come from the server
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font;
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    if (underLook) {
        label->setInk(QColor(colour));
    } else {
        // The text's colours, as a sheet's colour sets them (a label in a button draws with the
        // button's text colour); the rest of the palette is still inherited.
        QPalette palette;
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, QColor(colour));
        label->setPalette(palette);
    }
    return label;
}

// The title and state are held to two lines of the application's label font, as measured before
// either label takes its own.
int cardTwoLines(const QLabel* label) {
    return QFontMetrics(QApplication::font(label)).lineSpacing() * 2 + 4;
}

constexpr int kCardBadge = 44;
// The toggle's tap target, and the padding its glyph keeps inside it.
constexpr int kCardToggle = 48;
constexpr int kCardTogglePadX = 10;
constexpr int kCardTogglePadY = 6;
// The accent at 13 %.
constexpr int kCardBadgeAlpha = 33;

} // namespace

ZovuCardToggle::ZovuCardToggle(QColor ink, bool underLook, QWidget* parent)
    : QAbstractButton(parent), ink_(std::move(ink)),
      leastContents_(underLook ? QSize(26, 34) : QSize()) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(kCardToggle, kCardToggle);
}

QFont ZovuCardToggle::glyphFont() const {
    // The size and weight its own, the family inherited.
    QFont glyph = font();
    glyph.setPixelSize(20);
    glyph.setWeight(QFont::ExtraBold);
    return glyph;
}

QSize ZovuCardToggle::sizeHint() const {
    // As a tool button of this padding measures its text: a space either side, at least the
    // look's least contents, and three pixels more each way.
    const QFontMetrics metrics(glyphFont());
    const QSize text = (metrics.size(Qt::TextShowMnemonic, this->text()) +
                        QSize(2 * metrics.horizontalAdvance(u' '), 0))
                           .expandedTo(leastContents_);
    return QSize(std::max(kCardToggle, text.width() + 3 + 2 * kCardTogglePadX),
                 std::max(kCardToggle, text.height() + 3 + 2 * kCardTogglePadY));
}

QSize ZovuCardToggle::minimumSizeHint() const {
    return sizeHint();
}

void ZovuCardToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(glyphFont());
    painter.setPen(ink_);
    painter.drawText(
        rect().adjusted(kCardTogglePadX, kCardTogglePadY, -kCardTogglePadX, -kCardTogglePadY),
        Qt::AlignCenter, text());
}

namespace {

// The header as a button whose open state is the accessible "expanded" state.
class ZovuCardHeaderAccessible : public QAccessibleWidget {
public:
    explicit ZovuCardHeaderAccessible(ZovuCardHeader* header)
        : QAccessibleWidget(header, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const auto* header = static_cast<const ZovuCardHeader*>(widget());
        s.expandable = true;
        s.expanded = header->expanded();
        s.collapsed = !header->expanded();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && widget()->isEnabled())
            static_cast<ZovuCardHeader*>(widget())->click();
    }
};

QAccessibleInterface* zovuCardHeaderAccessible(const QString&, QObject* object) {
    if (auto* header = qobject_cast<ZovuCardHeader*>(object))
        return new ZovuCardHeaderAccessible(header);
    return nullptr;
}

} // namespace

ZovuCardHeader::ZovuCardHeader(QWidget* parent) : QAbstractButton(parent) {
    static const bool accessible = [] {
        QAccessible::installFactory(zovuCardHeaderAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("zovu-card-header"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(48);
}

QSize ZovuCardHeader::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize(200, 48);
}

QSize ZovuCardHeader::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(48, 48);
}

void ZovuCardHeader::setExpanded(bool expanded) {
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ZovuCardHeader::setBadge(QSpacerItem* place, QColor fill, QPixmap icon) {
    badge_ = place;
    badgeFill_ = fill;
    badgeIcon_ = std::move(icon);
    update();
}

void ZovuCardHeader::paintEvent(QPaintEvent*) {
    if (!hasFocus() && !badge_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (badge_) {
        // Centred in its cell as the layout would centre a widget of that size.
        const QRect cell = badge_->geometry();
        const QRect disc(cell.x(), cell.y() + (cell.height() - kCardBadge) / 2, kCardBadge,
                         kCardBadge);
        painter.setPen(Qt::NoPen);
        painter.setBrush(badgeFill_);
        painter.drawEllipse(QRectF(disc));
        if (!badgeIcon_.isNull())
            painter.drawPixmap(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter,
                                                   badgeIcon_.deviceIndependentSize().toSize(),
                                                   disc)
                                   .topLeft(),
                               badgeIcon_);
    }
    if (!hasFocus())
        return;
    painter.setPen(QPen(QColor::fromRgba(0xFFB6A0FF), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 26, 26);
}

ZovuExpandableCard::ZovuExpandableCard(ZovuExpandableCardOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), group_(options_.group) {
    setObjectName(QStringLiteral("zovu-card-") + options_.id);
    const QColor accent =
        options_.accent.isValid() ? options_.accent : QColor::fromRgba(0xFFB6A0FF);
    const QString accentName = accent.name(QColor::HexRgb);
    accent_ = accent;

    // The card paints its own panel, and every widget is made in its final parent: under the
    // look's style sheet each widget costs a polish, and a move into another parent would work
    // out the style of everything inside it again.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new ZovuCardHeader(this);
    toggle_ = new ZovuCardToggle(QColor(accentName), options_.underLook, header_);
    toggle_->setObjectName(QStringLiteral("zovu-card-toggle"));
    toggle_->setCursor(Qt::PointingHandCursor);

    QWidget* mark = options_.picture;
    if (options_.featureLayout) {
        auto* stack = new QVBoxLayout(header_);
        stack->setContentsMargins(18, 18, 18, 12);
        stack->setSpacing(6);
        if (mark) {
            mark->setParent(header_);
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            stack->addWidget(mark, 0, Qt::AlignHCenter);
        }
        QLabel* title = cardLabel(options_.title, 23, 800, QStringLiteral("#F5F6FF"),
                                  "zovu-card-title", options_.underLook, 4, header_);
        title->setAlignment(Qt::AlignCenter);
        stack->addWidget(title);
        QLabel* status = cardLabel(options_.status, 16, 700, accentName, "zovu-card-status",
                                   options_.underLook, 0, header_);
        status->setAlignment(Qt::AlignCenter);
        stack->addWidget(status);
        stack->addWidget(toggle_, 0, Qt::AlignHCenter);
    } else {
        auto* row = new QHBoxLayout(header_);
        row->setContentsMargins(16, 12, 8, 12);
        row->setSpacing(12);
        if (mark) {
            mark->setParent(header_);
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(mark, 0, Qt::AlignVCenter);
        } else {
            // Painted by the header rather than made a widget of its own: one widget less to
            // style and lay out on every card.
            auto* badge =
                new QSpacerItem(kCardBadge, kCardBadge, QSizePolicy::Fixed, QSizePolicy::Fixed);
            row->addItem(badge);
            // A spacer takes no spacing after it, as a widget would.
            row->addSpacing(row->spacing());
            QColor fill = accent;
            fill.setAlpha(kCardBadgeAlpha);
            header_->setBadge(badge, fill,
                              options_.icon.isNull() ? QPixmap() : options_.icon.pixmap(23, 23));
        }
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = cardLabel(options_.title, 15, 800, QStringLiteral("#F5F6FF"),
                                  "zovu-card-title", options_.underLook, 2, header_);
        texts->addWidget(title);
        QLabel* status = cardLabel(options_.status, 12, 400, QStringLiteral("#BCC6D9"),
                                   "zovu-card-status", options_.underLook, 0, header_);
        status->setMaximumHeight(cardTwoLines(status));
        texts->addWidget(status);
        row->addLayout(texts, 1);
        row->addWidget(toggle_, 0, Qt::AlignVCenter);
    }
    column->addWidget(header_);

    if (options_.action) {
        options_.action->setParent(this);
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(16, 0, 16, 14);
        holder->addWidget(options_.action);
        column->addLayout(holder);
    }

    if (options_.details)
        region();

    auto tap = [this] {
        if (group_)
            group_->toggle(options_.id, this);
    };
    connect(header_, &QAbstractButton::clicked, this, tap);
    connect(toggle_, &QAbstractButton::clicked, this, tap);
    if (group_)
        connect(group_, &ZovuCardGroup::changed, this, [this] { follow(true); });
    follow(false);
}

QWidget* ZovuExpandableCard::region() {
    if (region_)
        return region_;
    region_ = new QWidget(this);
    region_->setObjectName(QStringLiteral("zovu-card-region"));
    auto* regionLayout = new QVBoxLayout(region_);
    regionLayout->setContentsMargins(16, 0, 16, 16);
    if (options_.details) {
        if (options_.details->parentWidget() != region_)
            options_.details->setParent(region_);
        regionLayout->addWidget(options_.details);
    }
    region_->setMaximumHeight(0);
    region_->hide();
    // Always last in the card, under its header and action.
    layout()->addWidget(region_);

    grow_ = new QPropertyAnimation(region_, "maximumHeight", this);
    grow_->setEasingCurve(QEasingCurve::OutCubic);
    connect(grow_, &QPropertyAnimation::finished, this, [this] {
        if (!open_)
            region_->hide();
        else
            region_->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    return region_;
}

QWidget* ZovuExpandableCard::detailsParent() {
    return region();
}

void ZovuExpandableCard::setDetails(QWidget* details) {
    if (!details || options_.details)
        return;
    options_.details = details;
    QWidget* holder = region();
    if (details->parentWidget() != holder)
        details->setParent(holder);
    holder->layout()->addWidget(details);
}

void ZovuExpandableCard::paintEvent(QPaintEvent*) {
    paintZovuPanel(this, accent_);
}

void ZovuExpandableCard::follow(bool animate) {
    const bool open = group_ && group_->openId() == options_.id;
    const bool changed = open != open_;
    open_ = open;

    const QString& title = options_.title;
    header_->setAccessibleName(title +
                               (open_ ? QStringLiteral(", collapse") : QStringLiteral(", expand")));
    header_->setExpanded(open_);
    const QString tip = (open_ ? QStringLiteral("Collapse ") : QStringLiteral("Expand ")) + title;
    toggle_->setToolTip(zovuPlainTip(tip));
    toggle_->setAccessibleName(tip);
    if (options_.featureLayout)
        toggle_->setText(open_ ? QStringLiteral("\u2303") : QStringLiteral("\u2304"));
    else
        toggle_->setText(open_ ? QStringLiteral("\u00d7") : QStringLiteral("+"));
    if (options_.action)
        options_.action->setVisible(!open_);
    if (!changed && animate)
        return;

    if (open_) {
        // An open card shows its region, details or none (its margin still opens it a little).
        QWidget* holder = region();
        if (!options_.details && options_.makeDetails)
            setDetails(options_.makeDetails(holder));
    }
    // A closed card that never opened has no region to hide.
    if (!region_)
        return;
    const int duration = animate ? ZovuLook::motion(this, 180) : 0;
    grow_->stop();
    if (duration <= 0) {
        region_->setVisible(open_);
        region_->setMaximumHeight(open_ ? QWIDGETSIZE_MAX : 0);
        return;
    }
    // Measured only here: a closed card never needs its hidden details' size. Details made just
    // now are measured with the style they will be shown with.
    region_->ensurePolished();
    const int full = region_->layout() ? region_->layout()->sizeHint().height() : 0;
    region_->show();
    grow_->setDuration(duration);
    grow_->setStartValue(open_ ? 0 : region_->height());
    grow_->setEndValue(open_ ? full : 0);
    grow_->start();
}

} // namespace tessaly::family
