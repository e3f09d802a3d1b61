/*
 * Draws the round centre badge with three action buttons along its lower edge, and the settings
 * sheet that slides up from the bottom of a page. The badge places its buttons with
 * avatarOrbitPosition() and connects each to a callback from its owner; a click elsewhere on the
 * badge edits the centre. Badge and buttons look up the dashboard look at every paint, while the
 * sheet asks its mode callback and rebuilds its style sheet in refreshLook(). The sheet's height
 * is a fraction of its own, changed by dragging and applied by placeContent().
 */
#include "app/screens/affiliated/institution_dashboard/centre_badge.h"

#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace tessaly::institution {

namespace {

// Measured from kBadgeCentre to the middle of a button. The badge circle has a radius of 102, so
// 116 puts that middle 14 pixels beyond such a radius. The centre's y of 102 is half of
// kBadgeCircle, which fits a circle drawn from the top edge.
constexpr double kOrbitRadius = 116;
constexpr QPoint kBadgeCentre{140, 102};
constexpr int kBadgeCircle = 204;
const QColor kDotRed(0xFF, 0x4D, 0x6D);

// Gives the badge image scaled to fit a square of this side, or a null pixmap if the file cannot
// be loaded. paintEvent() calls it at each paint, so the cache spares it reading and scaling the
// file again.
QPixmap badgePicture(int side) {
    // The side is part of the key, so pictures of different sizes do not replace each other.
    const QString key = QStringLiteral("centre-badge-orbit|%1").arg(side);
    QPixmap out;
    if (QPixmapCache::find(key, &out))
        return out;
    const QImage image(QDir(utils::AssetManifestCache::bundleFolder())
                           .filePath(QStringLiteral("assets/images/centre_badge.png")));
    // A failure is not cached, so the next paint tries the file again.
    if (image.isNull())
        return out;
    // The proportions are kept, so the result may be smaller than the square: 400 by 200 at side
    // 192 becomes 192 by 96. The caller centres it for that reason.
    out =
        QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QPixmapCache::insert(key, out);
    return out;
}

// Writes the alpha as a fraction with three decimals: an opaque colour of 56, 189, 248 becomes
// "rgba(56,189,248,1.000)".
QString cssColour(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

} // namespace

// Returns the top left corner for move(), hence the half button size taken off. Since y grows
// downwards, angles run clockwise from the right and 90 is straight below: the button's middle
// lands at 140, 218. At 60 degrees it is at about 198, 202, and at 120 at about 82, 202.
QPoint avatarOrbitPosition(double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double half = kOrbitActionSize / 2.0;
    return QPoint(int(std::lround(std::cos(a) * kOrbitRadius + kBadgeCentre.x() - half)),
                  int(std::lround(std::sin(a) * kOrbitRadius + kBadgeCentre.y() - half)));
}

CentreOrbitAction::CentreOrbitAction(QString icon, QColor accent, QString label, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), accent_(accent) {
    // Must stay the size that avatarOrbitPosition() halves, or the buttons would sit off their
    // circle.
    setFixedSize(kOrbitActionSize, kOrbitActionSize);
    // The button paints only an icon, so the label reaches the user as the tooltip and assistive
    // tools as the accessible name.
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
}

void CentreOrbitAction::setShowDot(bool on) {
    // An unchanged value causes no repaint, so callers may set the dot as often as they like.
    if (dot_ == on)
        return;
    dot_ = on;
    update();
}

// Paints from back to front: the face, a veil while pressed, the icon, then the dot, so the icon
// and dot stay clear of the veil.
void CentreOrbitAction::paintEvent(QPaintEvent*) {
    const shared::DashboardLook look = shared::DashboardViewScope::of(this);
    const shared::DashboardPalette& palette = *look.palette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The two pixel inset keeps the 1.5 pixel outline inside the widget and leaves room for the
    // glow in the colourful look.
    const QRectF face = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (look.mode == shared::DashboardViewMode::classic) {
        p.setBrush(palette.orbSurfaceFor(accent_));
        p.setPen(QPen(palette.borderFor(accent_, 0.24), 1.5));
        p.drawEllipse(face);
    } else {
        QColor glow = accent_;
        glow.setAlphaF(0.35);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        // The glow fills the whole widget and the face then covers all but a thin ring of it.
        p.drawEllipse(QRectF(rect()));
        QLinearGradient g(face.topLeft(), face.bottomRight());
        g.setColorAt(0, accent_.lighter(130));
        g.setColorAt(0.5, accent_);
        g.setColorAt(1, accent_.darker(130));
        p.setBrush(g);
        p.drawEllipse(face);
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawEllipse(QRectF(face.left() + 10, face.top() + 7, 12, 8));
    }
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(face);
    }
    QFont f = font();
    f.setPixelSize(22);
    p.setFont(f);
    // The pen has to be set again here: the colourful face and the pressed veil leave it at NoPen,
    // and text is drawn with the pen.
    p.setPen(palette.chipForeground());
    p.drawText(rect(), Qt::AlignCenter, icon_);
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(kDotRed);
        // Sits in the top right corner, wholly inside the widget, because painting outside it
        // would be cut off.
        p.drawEllipse(QRectF(width() - 11, 0, 11, 11));
    }
}

CentreBadge::CentreBadge(Actions actions, Labels labels, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("institution-dashboard-avatar"));
    setFixedSize(kCentreBadgeArea, kCentreBadgeArea);
    setCursor(Qt::PointingHandCursor);
    // Names a button, moves it to its angle, connects its click and returns it, so the three calls
    // below can store the result directly.
    const auto place = [this](CentreOrbitAction* action, double degrees, const char* name,
                              std::function<void()> run) {
        action->setObjectName(QString::fromLatin1(name));
        action->move(avatarOrbitPosition(degrees));
        // The callback is copied into the connection. An empty one is allowed: the button still
        // shows, and a click does nothing.
        connect(action, &QAbstractButton::clicked, this, [run] {
            if (run)
                run();
        });
        return action;
    };
    // The angles 120, 90 and 60 put notifications at the lower left, settings at the bottom and
    // editing at the lower right.
    notifications_ = place(new CentreOrbitAction(QStringLiteral("🔔"), QColor(0x38, 0xBD, 0xF8),
                                                 labels.notifications, this),
                           120, "centre-badge-notifications", actions_.notifications);
    settings_ = place(new CentreOrbitAction(QStringLiteral("🎛️"), QColor(0xF5, 0x9E, 0x0B),
                                            labels.settings, this),
                      90, "centre-badge-settings", actions_.settings);
    edit_ = place(new CentreOrbitAction(QStringLiteral("🪄"), QColor(0xF4, 0x72, 0xB6),
                                        labels.editCentre, this),
                  60, "centre-badge-edit", actions_.editCentre);
}

void CentreBadge::setNotificationDot(bool on) {
    notifications_->setShowDot(on);
}

void CentreBadge::paintEvent(QPaintEvent*) {
    const shared::DashboardLook look = shared::DashboardViewScope::of(this);
    const shared::DashboardPalette& palette = *look.palette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred across the widget and touching its top edge, which leaves the space below for the
    // buttons.
    const QRectF circle((width() - kBadgeCircle) / 2.0, 0, kBadgeCircle, kBadgeCircle);
    if (look.mode == shared::DashboardViewMode::classic) {
        p.setBrush(palette.cardSurface);
        p.setPen(QPen(palette.panelBorder, 1.5));
    } else {
        // The gradient laid over this glow is translucent, so the glow shows through the circle as
        // well as around it.
        QColor glow(0x8B, 0x5C, 0xF6, 50);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(circle.adjusted(-6, -6, 6, 6));
        QLinearGradient g(circle.topLeft(), circle.bottomRight());
        g.setColorAt(0, QColor(0x38, 0xBD, 0xF8, 90));
        g.setColorAt(0.5, QColor(0x8B, 0x5C, 0xF6, 90));
        g.setColorAt(1, QColor(0xF4, 0x72, 0xB6, 90));
        p.setBrush(g);
        p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    }
    // Both looks have only chosen a pen and brush for the circle by now, so it is drawn once for
    // either.
    p.drawEllipse(circle);
    // 204 less 12 is 192, the width of the clip below, which is inset by 6 on each side.
    const int inner = kBadgeCircle - 12;
    const QPixmap badge = badgePicture(inner);
    if (!badge.isNull()) {
        // The clip rounds off the corners of the picture. It stays set on the painter, so anything
        // drawn after it would be cut to the circle too.
        QPainterPath clip;
        clip.addEllipse(circle.adjusted(6, 6, -6, -6));
        p.setClipPath(clip);
        p.drawPixmap(QPointF(circle.center().x() - badge.width() / 2.0,
                             circle.center().y() - badge.height() / 2.0),
                     badge);
    }
}

// The whole square counts, corners included. Dragging off the badge before letting go does
// nothing, because the release point must lie inside.
void CentreBadge::mouseReleaseEvent(QMouseEvent* event) {
    // A tap anywhere on the area that no orbit action took edits the centre.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        actions_.editCentre)
        actions_.editCentre();
    QWidget::mouseReleaseEvent(event);
}

// ---- The settings sheet ----

namespace {

support::ModalLayerOptions sheetOptions() {
    support::ModalLayerOptions o;
    o.barrier = QColor(0, 0, 0, 90);
    o.barrierDismisses = true;
    o.escapeDismisses = true;
    return o;
}

QPushButton* sheetRow(QWidget* parent, const QString& icon, const QString& text, const char* name) {
    // "&" would mark a shortcut key.
    QString shown = text;
    // A text such as "Terms & Privacy" becomes "Terms && Privacy", which the button shows with a
    // single ampersand.
    shown.replace(u'&', QStringLiteral("&&"));
    auto* b = new QPushButton(icon + QStringLiteral("   ") + shown, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setMinimumHeight(44);
    return b;
}

} // namespace

// The about, legal and logout rows finish the sheet with a result, while choosing a view leaves it
// open. The sheet keeps no view mode of its own: it reads the mode through one callback and
// changes it through the other.
CentreSettingsSheet::CentreSettingsSheet(QWidget* page, CentreSettingsTexts texts,
                                         std::function<shared::DashboardViewMode()> mode,
                                         std::function<void(shared::DashboardViewMode)> chooseMode)
    : support::ModalLayer(page, sheetOptions()), texts_(std::move(texts)), mode_(std::move(mode)),
      chooseMode_(std::move(chooseMode)) {
    setObjectName(QStringLiteral("centre-settings-sheet"));
    // Not in any layout of the sheet; placeContent() sets its geometry by hand.
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("centre-settings-panel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->setSpacing(0);
    handle_ = new QWidget(panel_);
    handle_->setObjectName(QStringLiteral("centre-settings-handle"));
    handle_->setFixedSize(42, 4);
    handle_->setAttribute(Qt::WA_StyledBackground);
    handle_->setCursor(Qt::SizeVerCursor);
    outer->addWidget(handle_, 0, Qt::AlignHCenter);
    // The rows scroll, so they stay within reach when the panel is dragged shorter than its
    // content.
    auto* scroll = new QScrollArea(panel_);
    scroll->setObjectName(QStringLiteral("centre-settings-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("centre-settings-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(6);
    auto* title = new QLabel(texts_.title, content);
    title->setObjectName(QStringLiteral("centre-settings-title"));
    column->addWidget(title);
    QPushButton* about =
        sheetRow(content, QStringLiteral("🔄"), texts_.about, "centre-settings-about");
    connect(about, &QPushButton::clicked, this, [this] { finish(kAbout); });
    column->addWidget(about);
    QPushButton* legal =
        sheetRow(content, QStringLiteral("📜"), texts_.legal, "centre-settings-legal");
    connect(legal, &QPushButton::clicked, this, [this] { finish(kLegal); });
    column->addWidget(legal);
    auto* view = new QFrame(content);
    view->setObjectName(QStringLiteral("centre-settings-view"));
    view->setAttribute(Qt::WA_StyledBackground);
    auto* viewColumn = new QVBoxLayout(view);
    viewColumn->setContentsMargins(14, 10, 14, 12);
    auto* viewTitle = new QLabel(texts_.viewTitle, view);
    viewTitle->setObjectName(QStringLiteral("centre-settings-view-title"));
    auto* viewText = new QLabel(texts_.viewText, view);
    viewText->setObjectName(QStringLiteral("centre-settings-view-text"));
    viewText->setWordWrap(true);
    viewColumn->addWidget(viewTitle);
    viewColumn->addWidget(viewText);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    const auto segment = [&](const QString& label, const char* name, shared::DashboardViewMode m) {
        auto* b = new QPushButton(label, view);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        // Works among buttons with the same parent, and both segments belong to the view frame.
        // Checking one unchecks the other, so refreshLook() has to check only one.
        b->setAutoExclusive(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(38);
        // The choice is passed on first and the mode then read back by refreshLook(). If there is
        // no callback, or the mode did not change, the check mark returns to the mode really in
        // force.
        connect(b, &QPushButton::clicked, this, [this, m] {
            if (chooseMode_)
                chooseMode_(m);
            refreshLook();
        });
        segments->addWidget(b, 1);
        return b;
    };
    colourful_ = segment(QStringLiteral("🎨  ") + texts_.colourful, "centre-settings-colourful",
                         shared::DashboardViewMode::colourful);
    classic_ = segment(QStringLiteral("◐  ") + texts_.classic, "centre-settings-classic",
                       shared::DashboardViewMode::classic);
    viewColumn->addLayout(segments);
    column->addWidget(view);
    QPushButton* logout =
        sheetRow(content, QStringLiteral("🚪"), texts_.logout, "centre-settings-logout");
    connect(logout, &QPushButton::clicked, this, [this] { finish(kLogout); });
    column->addWidget(logout);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // Presses on the handle and on the panel's bare areas reach eventFilter() this way and drag
    // the sheet.
    handle_->installEventFilter(this);
    panel_->installEventFilter(this);
    // Has to follow the creation of both segments, since it checks one of them.
    refreshLook();
}

void CentreSettingsSheet::refreshLook() {
    // Without a mode callback the sheet takes the colourful look.
    const shared::DashboardViewMode mode = mode_ ? mode_() : shared::DashboardViewMode::colourful;
    const shared::DashboardPalette& p = shared::DashboardPalette::forMode(mode);
    (mode == shared::DashboardViewMode::classic ? classic_ : colourful_)->setChecked(true);
    const QColor selected = p.surfaceFor(p.accent, 0.16);
    // The sheet itself has no background: its panel is solid, so the page never shows through.
    const QColor base =
        mode == shared::DashboardViewMode::classic ? QColor(Qt::white) : QColor(0x11, 0x18, 0x27);
    // The panel colour may be translucent, so it is blended over a solid base first.
    const QColor surface = shared::compositeOver(p.panelSurface, p.panelSurface.alphaF(), base);
    // The arguments fill the places in order: %1 panel, %2 borders, %3 handle, %4 main text, %5
    // row under the pointer, %6 view box, %7 explanation, %8 chosen segment. A new colour must
    // keep both lists in step.
    panel_->setStyleSheet(
        QStringLiteral(
            "#centre-settings-panel { background: %1; border-top-left-radius: 24px; "
            "border-top-right-radius: 24px; border: 1px solid %2; }"
            "#centre-settings-handle { background: %3; border-radius: 2px; }"
            "#centre-settings-scroll, #centre-settings-content { background: transparent; }"
            "#centre-settings-title { color: %4; font-size: 20px; font-weight: 700; }"
            "QPushButton { color: %4; text-align: left; padding: 6px 10px; border: none; "
            "border-radius: 12px; font-size: 15px; background: transparent; }"
            "QPushButton:hover { background: %5; }"
            "#centre-settings-view { border: 1px solid %2; border-radius: 16px; "
            "background: %6; }"
            "#centre-settings-view-title { color: %4; font-weight: 700; font-size: 15px; }"
            "#centre-settings-view-text { color: %7; }"
            "#centre-settings-colourful, #centre-settings-classic { text-align: center; "
            "border: 1px solid %2; border-radius: 0; }"
            "#centre-settings-colourful { border-top-left-radius: 12px; "
            "border-bottom-left-radius: 12px; }"
            "#centre-settings-classic { border-top-right-radius: 12px; "
            "border-bottom-right-radius: 12px; }"
            "#centre-settings-colourful:checked, #centre-settings-classic:checked { "
            "background: %8; font-weight: 700; }")
            .arg(cssColour(surface), cssColour(p.panelBorder), cssColour(p.textMuted),
                 cssColour(p.textPrimary), cssColour(p.surfaceFor(p.accent, 0.08)),
                 cssColour(p.cardSurface), cssColour(p.textSecondary), cssColour(selected)));
}

// A positive dy is a drag downwards and shrinks the sheet. At a height of 800, moving 80 down
// takes a fraction of 0.6 to 0.5, as far as the limits allow.
void CentreSettingsSheet::dragBy(int dy) {
    // The height is a divisor below, so a sheet without one ignores the drag.
    if (height() <= 0)
        return;
    fraction_ = std::clamp(fraction_ - double(dy) / height(), kMinFraction, kMaxFraction);
    placeContent();
}

// Keeps the panel at the bottom edge, centred and at most 720 wide. In a sheet of 1000 by 800 with
// fraction 0.5 it gets x 140, y 400, width 720 and height 400.
void CentreSettingsSheet::placeContent() {
    const int w = std::min(720, width());
    const int h = int(std::lround(height() * fraction_));
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
}

// The point is in the sheet's own coordinates, the same ones the panel's geometry uses.
bool CentreSettingsSheet::onContent(const QPoint& point) const {
    return panel_->geometry().contains(point);
}

// A drag is a press, any number of moves and a release, with dragFrom_ set only in between. These
// events are consumed, so they go no further than the filter.
bool CentreSettingsSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == handle_ || watched == panel_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Global positions are needed because the handle and panel move during the drag, which
            // would shift local ones under a still pointer.
            dragFrom_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove && dragFrom_) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            dragBy(at.y() - dragFrom_->y());
            // The start follows the pointer, so each move passes on only its own step: from 500 to
            // 480 to 470 gives -20, then -10. This holds at the height limits too, so turning back
            // takes effect at once.
            dragFrom_ = at;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && dragFrom_) {
            dragFrom_.reset();
            return true;
        }
        // Other events of these two widgets, such as painting, carry on as usual.
        return false;
    }
    return support::ModalLayer::eventFilter(watched, event);
}

} // namespace tessaly::institution
