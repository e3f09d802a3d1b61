/*
 * Draws and drives two widgets: a button that shows the state of one report, and a card that lists
 * how the entries of a batch ended. The button derives its words, icon and colours from its type
 * and its ready and busy flags; refresh() rewrites the words, while paintEvent() works out the
 * look and keeps the drawn face in Qt's shared pixmap cache. The card keeps a copy of the batch
 * result and rebuilds its lines from it whenever a new one is set, leaving the fold as it was.
 * Both look up the language when they build their own texts and register with bindLanguage() for
 * changes.
 */
#include "app/screens/report_cards/report_batch_controls.h"

#include "app/screens/report_cards/report_library_copy.h"
#include "app/ui/language_scope.h"
#include "app/ui/text_label.h"
#include "app/ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace tessaly::report_cards {

namespace {

// The pixmap's side, the gap the constructor reserves and the vertical centring in paintEvent()
// all depend on it. The icon shapes use many fixed offsets inside a box of 18 (22 less 2 at either
// side), so changing it alone does not scale them.
constexpr int kStatusIconSize = 22;

QColor statusTeal() {
    return QColor::fromRgba(ui::colors::primary);
}

// Only the base hue of a button; backgroundColor() thins it to a faint wash.
QColor typeTint(ManagedReportType type) {
    switch (type) {
    case ManagedReportType::evaluation:
        return QColor(0x40, 0xC4, 0xFF); // light blue accent
    case ManagedReportType::reading:
        return QColor(0xFF, 0xC1, 0x07); // amber
    case ManagedReportType::skills:
        return QColor(0xFF, 0x40, 0x81); // pink accent
    }
    // Reached only by a value outside the three cases, which then looks like a reading report.
    return QColor(0xFF, 0xC1, 0x07);
}

// Simple line drawings, so the shapes read the same on every platform's fonts.
QPixmap statusIconPixmap(ReportStatusIcon icon, const QColor& colour, qreal ratio) {
    const int side = kStatusIconSize;
    // The pixmap is sized in device pixels but drawn in logical ones: at a ratio of 1.5 it holds
    // 33 x 33 pixels, and setting the ratio before the painter opens keeps the coordinates below
    // on the 22-unit grid.
    QPixmap pixmap(int(side * ratio), int(side * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QRectF box(2, 2, side - 4, side - 4);
    switch (icon) {
    case ReportStatusIcon::hourglass: {
        QPainterPath top;
        top.moveTo(box.left() + 3, box.top());
        top.lineTo(box.right() - 3, box.top());
        top.lineTo(box.center());
        top.closeSubpath();
        QPainterPath bottom;
        bottom.moveTo(box.center());
        bottom.lineTo(box.right() - 3, box.bottom());
        bottom.lineTo(box.left() + 3, box.bottom());
        bottom.closeSubpath();
        // The filled upper half and the outlined lower half meet at the centre; the brush must be
        // cleared between them or both would be solid.
        p.setBrush(colour);
        p.drawPath(top);
        p.setBrush(Qt::NoBrush);
        p.drawPath(bottom);
        break;
    }
    case ReportStatusIcon::readyCheck: {
        p.setBrush(colour);
        p.drawEllipse(box);
        // The tick needs a pen of its own, because in the icon's colour it would vanish on the
        // filled disc.
        QPen white(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(white);
        p.drawPolyline(QPolygonF({QPointF(box.left() + 4.5, box.center().y()),
                                  QPointF(box.center().x() - 1, box.bottom() - 5),
                                  QPointF(box.right() - 4, box.top() + 5)}));
        break;
    }
    case ReportStatusIcon::cloudCheck: {
        QPainterPath cloud;
        cloud.addEllipse(QRectF(box.left(), box.top() + 6, 9, 9));
        cloud.addEllipse(QRectF(box.left() + 4, box.top() + 2, 11, 11));
        cloud.addEllipse(QRectF(box.right() - 8, box.top() + 6, 8, 8));
        cloud.addRect(QRectF(box.left() + 4, box.top() + 9, box.width() - 8, 6));
        p.drawPath(cloud.simplified());
        p.drawPolyline(QPolygonF({QPointF(box.left() + 6, box.top() + 11),
                                  QPointF(box.left() + 8.5, box.top() + 13.5),
                                  QPointF(box.left() + 13, box.top() + 8.5)}));
        break;
    }
    case ReportStatusIcon::openBook: {
        const QPointF spineTop(box.center().x(), box.top() + 3);
        const QPointF spineBottom(box.center().x(), box.bottom() - 1);
        p.drawPolygon(QPolygonF({spineTop, QPointF(box.left(), box.top() + 1),
                                 QPointF(box.left(), box.bottom() - 3), spineBottom}));
        p.drawPolygon(QPolygonF({spineTop, QPointF(box.right(), box.top() + 1),
                                 QPointF(box.right(), box.bottom() - 3), spineBottom}));
        break;
    }
    case ReportStatusIcon::checklist: {
        p.drawRoundedRect(box.adjusted(1, 0, -1, 0), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(box.left() + 4, box.top() + 6),
                                  QPointF(box.left() + 5.5, box.top() + 7.5),
                                  QPointF(box.left() + 8, box.top() + 4.5)}));
        p.drawLine(QPointF(box.left() + 10, box.top() + 6),
                   QPointF(box.right() - 3, box.top() + 6));
        p.drawLine(QPointF(box.left() + 4, box.top() + 12),
                   QPointF(box.right() - 3, box.top() + 12));
        break;
    }
    }
    return pixmap;
}

// The outlined circle of a batch line with its sign inside.
QPixmap resultIconPixmap(ReportBatchStatus status, const QColor& colour, qreal ratio) {
    const int side = 20;
    QPixmap pixmap(int(side * ratio), int(side * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The box runs from 2 to 18 with its centre at (10, 10), so the tick of a succeeded line goes
    // through (6, 10), (9, 13) and (14, 7).
    const QRectF box(2, 2, side - 4, side - 4);
    const QPointF c = box.center();
    switch (status) {
    case ReportBatchStatus::succeeded:
        p.drawEllipse(box);
        p.drawPolyline(QPolygonF({QPointF(c.x() - 4, c.y()), QPointF(c.x() - 1, c.y() + 3),
                                  QPointF(c.x() + 4, c.y() - 3)}));
        break;
    case ReportBatchStatus::failed:
        p.drawEllipse(box);
        p.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 1));
        // The pen's round cap turns this single point into the dot of the exclamation mark.
        p.drawPoint(QPointF(c.x(), c.y() + 4));
        break;
    case ReportBatchStatus::skipped:
        // Skipped is the one status without the circle: a triangle pointing at a vertical bar.
        p.drawPolygon(QPolygonF({QPointF(box.left() + 2, box.top() + 3), QPointF(c.x() + 3, c.y()),
                                 QPointF(box.left() + 2, box.bottom() - 3)}));
        p.drawLine(QPointF(box.right() - 3, box.top() + 3),
                   QPointF(box.right() - 3, box.bottom() - 3));
        break;
    case ReportBatchStatus::cancelled:
        p.drawEllipse(box);
        p.drawLine(QPointF(c.x() - 3, c.y() - 3), QPointF(c.x() + 3, c.y() + 3));
        p.drawLine(QPointF(c.x() + 3, c.y() - 3), QPointF(c.x() - 3, c.y() + 3));
        break;
    }
    return pixmap;
}

} // namespace

// The labels are created before setEnabled() and refresh(), which both reach into them. The
// handler may be empty; a click then does nothing.
ReportStatusButton::ReportStatusButton(ManagedReportType type, bool ready, bool enabled, bool busy,
                                       std::function<void()> onPressed, QWidget* parent)
    : QPushButton(parent), type_(type), ready_(ready), busy_(busy),
      onPressed_(std::move(onPressed)) {
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    // Makes Qt repaint when the pointer enters or leaves, which the stronger hover fill in
    // paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 14, 8);
    row->setSpacing(10);
    // Keeps the words clear of the icon, which is no widget: paintEvent() draws it at x = 12, the
    // same as the left margin.
    row->addSpacing(kStatusIconSize);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(1);
    // Plain texts, shaped once for their measures and their paint.
    label_ = new ui::TextLabel(QString(), this);
    ui::setTextSize(label_, 13, true);
    state_ = new ui::TextLabel(QString(), this);
    ui::setTextSize(state_, 12, false);
    for (QLabel* l : {label_, state_}) {
        l->setTextFormat(Qt::PlainText);
        // Mouse events over the words go to the button beneath, not to the labels.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    lines->addWidget(label_);
    lines->addWidget(state_);
    row->addLayout(lines, 1);
    // The handler is read from the member at each click, so setPressHandler() can replace it
    // without connecting again.
    connect(this, &QPushButton::clicked, this, [this] {
        if (isEnabled() && onPressed_)
            onPressed_();
    });
    setEnabled(enabled);
    refresh();
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { refresh(); });
}

// The comparison uses the button's own disabled flag and not isEnabled(), which is also false when
// merely a parent is disabled. Inside a disabled card, a button that was itself left enabled still
// counts as enabled here.
void ReportStatusButton::setState(bool ready, bool enabled, bool busy) {
    // Asked again with what it shows, it does nothing: the workspace refills its cards often.
    if (ready == ready_ && busy == busy_ && enabled == !testAttribute(Qt::WA_ForceDisabled))
        return;
    ready_ = ready;
    busy_ = busy;
    setEnabled(enabled);
    refresh();
}

void ReportStatusButton::setPressHandler(std::function<void()> onPressed) {
    onPressed_ = std::move(onPressed);
}

QString ReportStatusButton::labelText() const {
    return label(type_, support::CopyLookup::afrikaansFor(this));
}

// Busy comes before ready: a report that is ready and being prepared again reads as preparing.
// iconKind() tests in the same order, so words and icon agree.
QString ReportStatusButton::stateText() const {
    const support::CopyLookup copy = reportLibraryCopy(support::CopyLookup::afrikaansFor(this));
    if (busy_)
        return copy.text("status.preparing");
    if (ready_)
        return copy.text("status.ready");
    return copy.text("status.viewEdit");
}

// The type decides the icon only while the button is neither busy nor ready.
ReportStatusIcon ReportStatusButton::iconKind() const {
    if (busy_)
        return ReportStatusIcon::hourglass;
    if (ready_)
        return ReportStatusIcon::readyCheck;
    switch (type_) {
    case ManagedReportType::evaluation:
        return ReportStatusIcon::cloudCheck;
    case ManagedReportType::reading:
        return ReportStatusIcon::openBook;
    case ManagedReportType::skills:
        return ReportStatusIcon::checklist;
    }
    return ReportStatusIcon::openBook;
}

// Follows ready alone, unlike the icon's shape: with busy and ready both set, the hourglass is
// drawn in teal.
QColor ReportStatusButton::iconColor() const {
    return ready_ ? statusTeal() : QColor::fromRgba(ui::colors::text);
}

QColor ReportStatusButton::borderColor() const {
    // The theme's outline-variant role is its border colour.
    return ready_ ? statusTeal() : QColor::fromRgba(ui::colors::border);
}

// The resting strength, 8 percent. paintEvent() raises the alpha to 16 percent under the pointer.
QColor ReportStatusButton::backgroundColor() const {
    QColor tint = typeTint(type_);
    tint.setAlphaF(0.08);
    return tint;
}

// Must run after each change of state or language. New words can change the width the layout
// wants, hence updateGeometry(), and the icon and colours are only read again on a repaint, hence
// update().
void ReportStatusButton::refresh() {
    label_->setText(labelText());
    state_->setText(stateText());
    setAccessibleName(labelText() + QStringLiteral(", ") + stateText());
    updateGeometry();
    update();
}

// Also runs inside the constructor's setEnabled() call when that disables the button, so both
// labels must exist by then.
void ReportStatusButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        const bool on = isEnabled();
        for (QLabel* l : {label_, state_})
            l->setEnabled(on);
    }
}

// The layout's wish with a floor of 150 x 48: a hint of 130 x 52 becomes 150 x 52. The 160 x 48
// serves only when there is no layout.
QSize ReportStatusButton::sizeHint() const {
    const QSize inner = layout() ? layout()->sizeHint() : QSize(160, 48);
    return inner.expandedTo(QSize(150, 48));
}

void ReportStatusButton::paintEvent(QPaintEvent*) {
    // The face (fill, outline and icon) is the same for every button of a size and state, and a
    // page of cards paints dozens: it is drawn once and copied.
    QColor fill = backgroundColor();
    // A disabled button keeps the resting fill under the pointer, so it does not look pressable.
    if (underMouse() && isEnabled())
        fill.setAlphaF(0.16);
    QColor edge = borderColor();
    if (!isEnabled())
        edge.setAlphaF(0.45);
    QColor ink = iconColor();
    if (!isEnabled())
        ink.setAlphaF(0.4);
    const qreal ratio = devicePixelRatioF();
    // The key must hold everything the face depends on, or one button would be given another's
    // picture. Ready is listed because it sets the outline's width, and the ratio because the same
    // logical size needs different pixels on another screen. Anything new drawn into the face
    // belongs here too.
    const QString key = QStringLiteral("report-status-face|%1x%2@%3|%4|%5|%6|%7|%8")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(fill.rgba64(), 0, 16)
                            .arg(edge.rgba64(), 0, 16)
                            .arg(ink.rgba64(), 0, 16)
                            .arg(int(ready_))
                            .arg(int(iconKind()));
    QPixmap face;
    if (!QPixmapCache::find(key, &face)) {
        // Rounded up so that the last part of a pixel is covered: a width of 151 at a ratio of 1.5
        // gives 226.5, so 227 pixels.
        face = QPixmap(QSize(qCeil(width() * ratio), qCeil(height() * ratio)));
        face.setDevicePixelRatio(ratio);
        face.fill(Qt::transparent);
        QPainter q(&face);
        q.setRenderHint(QPainter::Antialiasing);
        q.setBrush(fill);
        q.setPen(QPen(edge, ready_ ? 1.5 : 1.0));
        // Moved in by half of the wider 1.5 pen, since a stroke is centred on its path and would
        // otherwise be cut at the widget's edge.
        q.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
        q.drawPixmap(12, (height() - kStatusIconSize) / 2,
                     statusIconPixmap(iconKind(), ink, ratio));
        q.end();
        QPixmapCache::insert(key, face);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, face);
    // Drawn over the copied face and kept out of the cache, so buttons with and without focus
    // share one entry.
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(statusTeal(), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2.75, 2.75, -2.75, -2.75), 8, 8);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

// The card is always the light surface, so its words carry their own ink: the page around it
// may be a dark dashboard whose light text would vanish on it.
QString resultsInk(bool muted) {
    // Returns bare declarations, which a label takes as they are and the header wraps in its
    // QToolButton rule. name() writes the colour as #rrggbb, without alpha.
    return QStringLiteral("color: %1; background: transparent;")
        .arg(QColor::fromRgba(muted ? ui::colors::mutedText : ui::colors::text).name());
}

} // namespace

// The header is checked before its signal is connected, and the connection comes after the list
// exists, because setUnfolded() uses the list.
ReportBatchResults::ReportBatchResults(ReportBatchResult result, QWidget* parent)
    : QFrame(parent), result_(std::move(result)) {
    ui::setRole(this, "card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    header_ = new QToolButton(this);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setAutoRaise(true);
    header_->setCheckable(true);
    header_->setChecked(true);
    header_->setArrowType(Qt::DownArrow);
    ui::setTextSize(header_, 14, true);
    header_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 4px 0; %1 }").arg(resultsInk(false)));
    subtitle_ = new QLabel(this);
    ui::setRole(subtitle_, "muted");
    subtitle_->setStyleSheet(resultsInk(true));
    subtitle_->setWordWrap(true);
    list_ = new QWidget(this);
    lines_ = new QVBoxLayout(list_);
    lines_->setContentsMargins(4, 6, 0, 0);
    lines_->setSpacing(6);
    column->addWidget(header_);
    column->addWidget(subtitle_);
    column->addWidget(list_);
    connect(header_, &QToolButton::toggled, this, [this](bool on) { setUnfolded(on); });
    rebuild();
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { header_->setText(titleText()); });
}

// Replaces all lines but not the fold: a card the user has closed stays closed.
void ReportBatchResults::setResult(ReportBatchResult result) {
    result_ = std::move(result);
    rebuild();
}

// Serves both code and clicks on the header. Calling setChecked() emits toggled, which enters this
// method once more; by then the header already agrees, so the check ends the recursion.
void ReportBatchResults::setUnfolded(bool unfolded) {
    unfolded_ = unfolded;
    if (header_->isChecked() != unfolded)
        header_->setChecked(unfolded);
    header_->setArrowType(unfolded ? Qt::DownArrow : Qt::RightArrow);
    list_->setVisible(unfolded);
}

QString ReportBatchResults::titleText() const {
    return reportLibraryCopy(support::CopyLookup::afrikaansFor(this)).text("results.title");
}

// Comes from the stored result as it is, so a language change does not retranslate it; the binding
// in the constructor renews only the title.
QString ReportBatchResults::subtitleText() const {
    return result_.message();
}

int ReportBatchResults::lineCount() const {
    return int(result_.entries.size());
}

// An index outside the entries yields the texts of a default entry.
QString ReportBatchResults::lineTitle(int i) const {
    return result_.entries.value(i).identity.description();
}

QString ReportBatchResults::lineSubtitle(int i) const {
    return entrySubtitle(result_.entries.value(i));
}

// An action "Save" with the message "Done" and the code "X1" gives "Save · Done (X1)"; without a
// code the brackets are left out.
QString ReportBatchResults::entrySubtitle(const ReportBatchEntry& entry) {
    QString text = entry.identity.action + QStringLiteral(" \u00B7 ") + entry.message;
    if (entry.code)
        text += QStringLiteral(" (") + *entry.code + QStringLiteral(")");
    return text;
}

// rebuild() uses these names as the icon's accessible name; the picture itself comes from
// resultIconPixmap().
QString ReportBatchResults::statusGlyph(ReportBatchStatus status) {
    switch (status) {
    case ReportBatchStatus::succeeded:
        return QStringLiteral("check_circle");
    case ReportBatchStatus::failed:
        return QStringLiteral("error");
    case ReportBatchStatus::skipped:
        return QStringLiteral("skip_next");
    case ReportBatchStatus::cancelled:
        return QStringLiteral("cancel");
    }
    return QStringLiteral("error");
}

QColor ReportBatchResults::statusColor(ReportBatchStatus status) {
    return status == ReportBatchStatus::succeeded ? statusTeal()
                                                  : QColor::fromRgba(ui::colors::error);
}

void ReportBatchResults::rebuild() {
    header_->setText(titleText());
    subtitle_->setText(subtitleText());
    // takeAt() hands over the layout item but not its widget, so each is released separately.
    // deleteLater() leaves the old line and its child labels to the event loop.
    while (QLayoutItem* item = lines_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const ReportBatchEntry& entry : result_.entries) {
        auto* line = new QWidget(list_);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* icon = new QLabel(line);
        icon->setPixmap(
            resultIconPixmap(entry.status, statusColor(entry.status), devicePixelRatioF()));
        icon->setAccessibleName(statusGlyph(entry.status));
        icon->setAlignment(Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        auto* title = new QLabel(entry.identity.description(), line);
        title->setWordWrap(true);
        ui::setTextSize(title, 13, true);
        title->setStyleSheet(resultsInk(false));
        auto* subtitle = new QLabel(entrySubtitle(entry), line);
        subtitle->setWordWrap(true);
        ui::setRole(subtitle, "muted");
        subtitle->setStyleSheet(resultsInk(true));
        texts->addWidget(title);
        texts->addWidget(subtitle);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addLayout(texts, 1);
        lines_->addWidget(line);
    }
    // Applies the stored fold state again, so filling the list does not open it.
    list_->setVisible(unfolded_);
}

} // namespace tessaly::report_cards
