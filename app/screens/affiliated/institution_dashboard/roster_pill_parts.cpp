/*
 * Makes the small painted parts of a roster pill, its badges and its drag picture, and runs the
 * drag itself. The badge functions turn a request into a tone, a glyph and a label and hand these
 * to `PillBadge`, which measures and paints with one shared font so that size and text agree. The
 * drag picture is drawn into a pixmap by `compactDragChip()`, and the caller passes it on to
 * `startCompactRosterDrag()`.
 */
#include "app/screens/affiliated/institution_dashboard/roster_pill_parts.h"

#include "app/features/affiliated/timetable_models.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_copy.h"
#include "app/ui/outside_text.h"
#include "app/widgets/player_portrait.h"
#include "app/widgets/roster_card.h"

#include <QDrag>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tessaly::institution::roster_pill {

namespace {

// The leading FF is the alpha byte. These are read with `QColor::fromRgba()`, which takes alpha
// from the value, so a colour written without it would be invisible.
constexpr QRgb kBadgeTeal = 0xFF00897B;
constexpr QRgb kBadgeGreen = 0xFF2E7D32;
constexpr QRgb kBadgeOrange = 0xFFEF6C00;
constexpr QRgb kBadgeRed = 0xFFD32F2F;
constexpr int kBadgeHeightPad = 4;
constexpr int kBadgeSidePad = 9;
// A face of 28 in a chip of 40 leaves 6 above and below, matching the 6 at the chip's left edge.
constexpr int kChipAvatar = 28;
constexpr int kChipHeight = 40;

// Replaces the colour's alpha rather than scaling it, and works on a copy, so the caller's colour
// stays as it was.
QColor faded(QColor c, double a) {
    c.setAlphaF(std::clamp(a, 0.0, 1.0));
    return c;
}

} // namespace

// The width may shrink below the hint but not grow past it, while the height is fixed. Since a
// narrow badge cuts its text, the tooltip and accessible name carry the label in full, without the
// glyph.
PillBadge::PillBadge(QString glyph, QString label, QColor colour, double pixelSize, double spacing,
                     QWidget* parent)
    : QWidget(parent), glyph_(std::move(glyph)), label_(std::move(label)),
      colour_(std::move(colour)), pixelSize_(pixelSize), spacing_(spacing) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(label_);
    setToolTip(label_);
}

QFont PillBadge::badgeFont() const {
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(std::max(1, int(std::lround(pixelSize_))));
    if (spacing_ > 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing_);
    return f;
}

QString PillBadge::text() const {
    return glyph_.isEmpty() ? label_ : glyph_ + QStringLiteral(" ") + label_;
}

// The extra 2 covers the half pixel `paintEvent()` trims from each side, so text at full width
// isn't elided. An advance of 50.3 gives 51 + 18 + 2 = 71, and painting then has 71 - 1 - 18 = 52
// to fill.
QSize PillBadge::sizeHint() const {
    const QFontMetricsF m(badgeFont());
    return {int(std::ceil(m.horizontalAdvance(text()))) + 2 * kBadgeSidePad + 2,
            int(std::ceil(m.height())) + 2 * kBadgeHeightPad};
}

QSize PillBadge::minimumSizeHint() const {
    const QFontMetricsF m(badgeFont());
    // Room for the glyph and an ellipsis at least.
    return {int(std::ceil(m.horizontalAdvance(glyph_ + QStringLiteral(" W…")))) + 2 * kBadgeSidePad,
            sizeHint().height()};
}

void PillBadge::paintEvent(QPaintEvent*) {
    // Looked up on each paint, so a changed look shows with the next repaint and needs no state
    // here.
    const shared::DashboardLook look = shared::DashboardViewScope::of(this);
    const bool classic = look.mode == shared::DashboardViewMode::classic;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the 1 pixel outline on pixel centres, which keeps it sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    // On the colourful look's tinted pills the badge keeps a light ground of its own.
    if (!classic) {
        p.setPen(Qt::NoPen);
        p.setBrush(faded(Qt::white, 0.72));
        p.drawRoundedRect(box, radius, radius);
    }
    p.setPen(QPen(faded(colour_, 0.7), 1));
    p.setBrush(faded(colour_, classic ? 0.10 : 0.14));
    p.drawRoundedRect(box, radius, radius);
    const QFont f = badgeFont();
    p.setFont(f);
    p.setPen(colour_);
    const QRectF inner = box.adjusted(kBadgeSidePad, 0, -kBadgeSidePad, 0);
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(text(), Qt::ElideRight, inner.width()));
}

// Trims and lowers the type before comparing, so " Home " counts as home. Whatever matches
// nothing, an empty type included, becomes `other`.
RequestTone requestTone(const QString& requestType) {
    const QString type = requestType.trimmed().toLower();
    if (type == schedule::kAttending)
        return RequestTone::attending;
    if (type == schedule::kDoAtHome || type == QLatin1String("do-at-home") ||
        type == QLatin1String("home"))
        return RequestTone::home;
    return RequestTone::other;
}

// Has no glyph, so `text()` returns the bare label without a leading space.
PillBadge* homeLessonEligibilityBadge(bool afrikaans, double fontSize) {
    auto* badge = new PillBadge(QString(), dashboardCopy(afrikaans).text("badge.homeLessons"),
                                QColor::fromRgba(kBadgeTeal), fontSize, 0.4);
    badge->setObjectName(QStringLiteral("roster-badge-home-lessons"));
    return badge;
}

// English wording comes from the response itself; the Afrikaans is put together here from a base
// for the type and, after a refusal, a suffix. Not attending with status "rejected" gives the
// absent text, " · " and the rejected text.
QString scheduleRequestLabel(const schedule::AttendanceResponse& response, bool afrikaans) {
    if (!afrikaans)
        return response.rosterLabel();
    const support::CopyLookup copy = dashboardCopy(true);
    // An approved home request has a wording of its own and returns early. Other approved requests
    // fall through to the plain base text.
    if (response.status == QLatin1String("approved") && response.requestType == schedule::kDoAtHome)
        return copy.text("request.homeApproved");
    QString base = response.requestType == schedule::kAttending ? copy.text("request.attending")
                   : response.requestType == schedule::kNotAttending ? copy.text("request.absent")
                                                                     : copy.text("request.home");
    static const QStringList refusals{QStringLiteral("declined"), QStringLiteral("rejected"),
                                      QStringLiteral("cancelled"), QStringLiteral("canceled")};
    // Both spellings of cancelled end in the last branch and share one text. A status outside the
    // list adds nothing.
    if (refusals.contains(response.status))
        base += QStringLiteral(" · ") +
                copy.text(response.status == QLatin1String("declined")   ? "request.declined"
                          : response.status == QLatin1String("rejected") ? "request.rejected"
                                                                         : "request.cancelled");
    return base;
}

PillBadge* guardianScheduleRequestBadge(const schedule::AttendanceResponse& response,
                                        bool afrikaans) {
    QString glyph;
    // Red is preset for the `other` tone, whose case sets just the glyph.
    QRgb colour = kBadgeRed;
    switch (requestTone(response.requestType)) {
    case RequestTone::attending:
        glyph = QStringLiteral("✓");
        colour = kBadgeGreen;
        break;
    case RequestTone::home:
        glyph = QStringLiteral("⌂");
        colour = kBadgeOrange;
        break;
    case RequestTone::other:
        glyph = QStringLiteral("!");
        break;
    }
    auto* badge = new PillBadge(glyph, scheduleRequestLabel(response, afrikaans),
                                QColor::fromRgba(colour), 10, 0);
    badge->setObjectName(QStringLiteral("roster-badge-request"));
    return badge;
}

// Paints the picture that follows the pointer: the face, then the name, on a rounded ground in
// `tone`. `pill` may be null, in which case the ratio is 1, the font is the default and the
// portrait is made afresh.
QPixmap compactDragChip(const widgets::LearnerComponentServices& services, QWidget* pill,
                        const QString& key, const std::optional<QString>& avatar,
                        const QString& name, const QColor& tone) {
    const double ratio = pill ? pill->devicePixelRatioF() : 1.0;
    QImage portrait;
    widgets::PlayerPortrait* shown = pill ? pill->findChild<widgets::PlayerPortrait*>() : nullptr;
    // Prefers the portrait already on the pill, so the drag shows the same face. Otherwise a
    // temporary avatar is grabbed into an image before it goes out of scope.
    if (shown && shown->size() > 0) {
        portrait = shown->grab(shown->circle().toAlignedRect()).toImage();
    } else {
        widgets::PlayerAvatar fresh(services, key, avatar, name, kChipAvatar);
        const QRectF circle = fresh.portrait()->circle();
        portrait = fresh.portrait()->grab(circle.toAlignedRect()).toImage();
    }

    QFont bold = pill ? pill->font() : QFont();
    bold.setBold(true);
    const QFontMetricsF metrics(bold);
    // Elided before it is isolated, so the cut falls within the name and can't remove anything the
    // isolation adds.
    const QString shownName =
        ui::isolatedOutsideText(metrics.elidedText(name, Qt::ElideRight, 220));
    // Left edge, face, gap, text and right edge: an advance of 60.2 gives 6 + 28 + 8 + 61 + 14 =
    // 117. The text rectangle below subtracts the same parts and gets its 61 back, so these
    // numbers must change together.
    const int width =
        6 + kChipAvatar + 8 + int(std::ceil(metrics.horizontalAdvance(shownName))) + 14;
    // Allocated in device pixels but painted in logical ones: at a ratio of 2, a chip of 117 by 40
    // has 234 by 80 pixels. A new pixmap's content is undefined, so it is cleared before anything
    // is drawn.
    QPixmap chip(QSize(width, kChipHeight) * ratio);
    chip.setDevicePixelRatio(ratio);
    chip.fill(Qt::transparent);
    QPainter p(&chip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(0.9);
    const QRectF box(0.5, 0.5, width - 1, kChipHeight - 1);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, tone.lighter(108));
    fill.setColorAt(1, tone);
    p.setPen(QPen(tone.darker(125), 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, kChipHeight / 2.0, kChipHeight / 2.0);
    const QRectF face(6, (kChipHeight - kChipAvatar) / 2.0, kChipAvatar, kChipAvatar);
    if (!portrait.isNull()) {
        QPainterPath round;
        round.addEllipse(face);
        // The save and restore confine the round clip to the face; without them the name would be
        // clipped away.
        p.save();
        p.setClipPath(round);
        p.drawImage(face, portrait);
        p.restore();
    }
    p.setFont(bold);
    p.setPen(affiliated::readableForeground(tone));
    ui::drawOutsideLine(p, QRectF(face.right() + 8, 0, width - face.right() - 8 - 14, kChipHeight),
                        Qt::AlignVCenter | Qt::AlignLeft, shownName);
    // The painter has to let go of the pixmap before it is returned.
    p.end();
    return chip;
}

// Blocks until the drop or its cancelling and returns the action taken, `Qt::IgnoreAction` if
// nothing accepted it. The key and source slot travel in the mime data. Qt disposes of the drag
// object after use, so it must be on the heap and not be deleted here.
Qt::DropAction startCompactRosterDrag(QWidget* pill, const QPixmap& chip, const QString& key,
                                      int fromSlot) {
    auto* drag = new QDrag(pill);
    drag->setMimeData(widgets::rosterDragData(key, fromSlot));
    drag->setPixmap(chip);
    // Puts the chip's top left corner at the pointer, so the chip hangs below and to the right of
    // it.
    drag->setHotSpot(QPoint(0, 0));
    return drag->exec(Qt::MoveAction);
}

} // namespace tessaly::institution::roster_pill
