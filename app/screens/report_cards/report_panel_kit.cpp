/*
 * Turns a dashboard palette into colours and builds the small widgets that use them: panels,
 * figure tiles, badges, pills, chips, a round avatar and a grid that flows tiles into columns. Two
 * colour schemes exist, and one mode test picks between them for the shared colour functions at
 * the top. Those functions feed style sheets or painter colours that most constructors fix once,
 * so a widget built under one look keeps its colours until it is built again. The avatar takes no
 * dashboard palette and reads the widget's own highlight colour at each paint. The grid measures
 * and positions its cells with one routine, so the height it reports and the layout it applies
 * follow the same arithmetic.
 */
#include "app/screens/report_cards/report_panel_kit.h"

#include "app/core/platform/ui_platform.h"
#include "app/utils/student_asset_utils.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tessaly::report_card {

namespace {

// Every mode other than classic falls into the second scheme, with white text over dark
// translucent surfaces, so a new mode would get that scheme by default.
bool kitClassic(const DashboardPalette& p) {
    return p.mode == shared::DashboardViewMode::classic;
}

// Replaces the colour's own alpha rather than scaling it: a tone that arrives half transparent and
// is given 0.14 ends at 0.14, not 0.07.
QColor kitAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

QColor reportPanelColor(const DashboardPalette& p) {
    return kitClassic(p) ? p.cardSurface : QColor(15, 23, 42, 224);
}

QColor reportPanelBorderColor(const DashboardPalette& p) {
    return kitClassic(p) ? p.panelBorder : kitAlpha(Qt::white, 0.14);
}

QColor reportSecondaryTextColor(const DashboardPalette& p) {
    return kitClassic(p) ? p.textSecondary : kitAlpha(Qt::white, 0.70);
}

// Each scheme has its own strength because the same tint reads differently on a light theme and on
// a dark one; only the alpha of the scheme in force is used.
QColor reportSoftSurface(const DashboardPalette& p, const QColor& tone, double classicAlpha,
                         double colourfulAlpha) {
    return kitClassic(p) ? p.surfaceFor(tone, classicAlpha) : kitAlpha(tone, colourfulAlpha);
}

QColor reportTextColor(const DashboardPalette& p) {
    return kitClassic(p) ? p.textPrimary : QColor(Qt::white);
}

// The alpha is written as a fraction with three decimals and a point, whatever the locale. The
// dark panel colour, with alpha 224 of 255, becomes "rgba(15, 23, 42, 0.878)".
QString reportCss(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

// ---- panels ------------------------------------------------------------------------------------

ReportPanelCard::ReportPanelCard(const DashboardPalette& palette, QWidget* child, QWidget* parent)
    : QFrame(parent), fill_(reportPanelColor(palette)), border_(reportPanelBorderColor(palette)),
      child_(child) {
    setObjectName(QStringLiteral("report-panel"));
    auto* column = new QVBoxLayout(this);
    // Room below for the shadow.
    column->setContentsMargins(14, 12, 14, 16);
    // Adding the child to the layout also makes it a child of this panel, which then owns it. A
    // null child leaves an empty panel.
    if (child_)
        column->addWidget(child_);
}

// An empty optional brings back the border colour chosen at construction; a colour also thickens
// the line from 1 to 2 pixels.
void ReportPanelCard::setHighlight(std::optional<QColor> border) {
    highlight_ = border;
    update();
}

void ReportPanelCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 4 pixels below and 1 on the other sides. In a panel 100 high the box ends at 96 and
    // the lowest shadow layer, moved down by 3, ends at 99, so nothing is cut off. The 1 pixel
    // also holds the outer half of the 2-pixel highlight line.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -4);
    // Three faint layers overlap, so the shadow is darkest next to the box and fades downwards.
    // They must be drawn before the box, which covers them except along its lower edge.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(box.translated(0, i), 18, 18);
    }
    p.setBrush(fill_);
    p.setPen(QPen(highlight_.value_or(border_), highlight_ ? 2 : 1));
    p.drawRoundedRect(box, 18, 18);
}

// The bare widget is created without a parent and handed to the base constructor, which adopts it;
// by the time the body runs, child() is ready to carry the row.
ReportEmptyPanel::ReportEmptyPanel(const DashboardPalette& palette, const QString& message,
                                   QWidget* parent)
    : ReportPanelCard(palette, new QWidget, parent) {
    setObjectName(QStringLiteral("report-empty-panel"));
    auto* row = new QHBoxLayout(child());
    row->setContentsMargins(4, 4, 4, 4);
    auto* icon = new QLabel(QStringLiteral("📥"), child());
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;")
                            .arg(reportCss(reportSecondaryTextColor(palette))));
    auto* text = new QLabel(message, child());
    text->setObjectName(QStringLiteral("report-empty-text"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(reportCss(reportTextColor(palette))));
    row->addWidget(icon);
    row->addWidget(text, 1);
}

// Reads the text back from the label by its object name, so that name must stay the same here and
// in the constructor.
QString ReportEmptyPanel::message() const {
    auto* l = findChild<QLabel*>(QStringLiteral("report-empty-text"));
    return l ? l->text() : QString();
}

ReportSectionTitle::ReportSectionTitle(const DashboardPalette& palette, const QString& title,
                                       const QString& icon, QWidget* parent)
    : QLabel(icon.isEmpty() ? title : icon + QStringLiteral("  ") + title, parent) {
    setObjectName(QStringLiteral("report-section-title"));
    setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 800;")
                      .arg(reportCss(reportTextColor(palette))));
}

// ---- tiles -------------------------------------------------------------------------------------

ReportKpiTile::ReportKpiTile(const DashboardPalette& palette, const QString& label,
                             const QString& value, const QString& icon,
                             const std::optional<QString>& subLine, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("report-kpi-tile"));
    setMinimumWidth(kMinWidth);
    setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would also draw the fill and border around each label inside the tile.
    setStyleSheet(QStringLiteral("QFrame#report-kpi-tile { background: %1; border: 1px solid %2;"
                                 " border-radius: 14px; }")
                      .arg(reportCss(reportSoftSurface(palette)),
                           reportCss(reportPanelBorderColor(palette))));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    auto* mark = new QLabel(icon, this);
    mark->setStyleSheet(QStringLiteral("color: #38BDF8; font-size: 16px;"));
    const QString secondary = reportCss(reportSecondaryTextColor(palette));
    label_ = new QLabel(label, this);
    label_->setObjectName(QStringLiteral("report-kpi-label"));
    label_->setStyleSheet(QStringLiteral("color: %1;").arg(secondary));
    label_->setWordWrap(true);
    value_ = new QLabel(value, this);
    value_->setObjectName(QStringLiteral("report-kpi-value"));
    value_->setWordWrap(true);
    value_->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 800;")
                              .arg(reportCss(reportTextColor(palette))));
    // Caps the height at two line spacings plus 8 pixels of slack; a line spacing of 22 gives 52.
    // Longer values wrap but can't make the tile any taller.
    value_->setMaximumHeight(value_->fontMetrics().lineSpacing() * 2 + 8);
    column->addWidget(mark);
    column->addWidget(label_);
    column->addWidget(value_);
    // A sub-line that is present but empty still gets its label; only a missing one leaves sub_
    // null. subLine() returns an empty string in both cases.
    if (subLine) {
        sub_ = new QLabel(*subLine, this);
        sub_->setObjectName(QStringLiteral("report-kpi-sub"));
        sub_->setWordWrap(true);
        sub_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(secondary));
        column->addWidget(sub_);
    }
    column->addStretch(1);
}

QString ReportKpiTile::label() const {
    return label_->text();
}
QString ReportKpiTile::value() const {
    return value_->text();
}
QString ReportKpiTile::subLine() const {
    return sub_ ? sub_->text() : QString();
}

// ---- the grid ----------------------------------------------------------------------------------

ReportGridLayout::ReportGridLayout(QWidget* parent) : QLayout(parent) {
    // place() fills the whole rectangle it is given and never looks at margins, so the style's
    // default ones are cleared.
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, not the widgets they wrap, which belong to the parent widget. The
// loop ends when takeAt() returns null on the empty list.
ReportGridLayout::~ReportGridLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

int ReportGridLayout::columnsFor(int width, double textScale) {
    const double s = textScale > 0 ? textScale : 1.0;
    // n columns need n cells of 240 scaled pixels and n - 1 gaps of 12; adding one gap to the
    // width turns that into a plain division. At width 600 and scale 1, 612 / 252 gives 2 columns;
    // at scale 1.5, 612 / 372 gives 1. The clamp keeps one column even at width 0, so callers can
    // divide by the result.
    const int n = int(std::floor((width + 12) / (240.0 * s + 12)));
    return std::clamp(n, 1, 4);
}

// Rounds up: 5 items in 4 columns make 2 rows, and no items make 0. The column count is the one
// from the latest place() call, which may have been a mere height query for another width.
int ReportGridLayout::rows() const {
    return (int(items_.size()) + columns_ - 1) / std::max(1, columns_);
}

void ReportGridLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* ReportGridLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// Prefers four full columns, 4 * 240 plus three gaps of 12, which is 996 pixels. With larger text
// the same width holds fewer columns, and the height is worked out for those.
QSize ReportGridLayout::sizeHint() const {
    return QSize(4 * 240 + 36, heightForWidth(4 * 240 + 36));
}

QSize ReportGridLayout::minimumSize() const {
    return QSize(ReportKpiTile::kMinWidth, 0);
}

int ReportGridLayout::heightForWidth(int width) const {
    return place(QRect(0, 0, width, 0), false);
}

void ReportGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

// With apply false this only measures; with true it also moves the items. Both modes update
// columns_, which is mutable for that reason.
int ReportGridLayout::place(const QRect& rect, bool apply) const {
    const int n = columnsFor(rect.width(), platform::textScaleFactor());
    columns_ = n;
    const int gap = 12;
    // Integer division leaves any spare pixels at the right edge: 1001 wide in 4 columns gives
    // cells of 241 and 1 pixel over.
    const int cell = std::max(1, (rect.width() - gap * (n - 1)) / n);
    int y = rect.y();
    for (int start = 0; start < items_.size(); start += n) {
        // The row's height must be known before any cell is placed, since all its cells take the
        // height of the tallest. Items whose text wraps are asked for their height at the real
        // cell width.
        int h = 0;
        for (int i = start; i < std::min<int>(start + n, items_.size()); ++i) {
            QLayoutItem* item = items_.at(i);
            h = std::max(h, item->hasHeightForWidth() ? item->heightForWidth(cell)
                                                      : item->sizeHint().height());
        }
        if (apply)
            for (int i = start; i < std::min<int>(start + n, items_.size()); ++i)
                items_.at(i)->setGeometry(QRect(rect.x() + (i - start) * (cell + gap), y, cell, h));
        y += h + gap;
    }
    // Each row adds a gap after itself, so the last one is taken off: rows of 80 and 100 give 80 +
    // 12 + 100 = 192. An empty grid returns 0 instead of -12.
    return items_.isEmpty() ? 0 : y - rect.y() - gap;
}

ReportMetricGrid::ReportMetricGrid(const QList<QWidget*>& tiles, QWidget* parent)
    : QWidget(parent), grid_(new ReportGridLayout(this)) {
    setObjectName(QStringLiteral("report-metric-grid"));
    // Adding a tile to the layout also reparents it to this widget, which then owns it.
    for (QWidget* tile : tiles)
        grid_->addWidget(tile);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// ---- badges, pills and chips -------------------------------------------------------------------

ReportValueBadge::ReportValueBadge(const DashboardPalette& palette, const QString& value,
                                   std::optional<QColor> background, std::optional<QColor> text,
                                   QWidget* parent)
    : QLabel(value, parent) {
    setObjectName(QStringLiteral("report-value-badge"));
    // The fallbacks apply separately, so a caller may set only the background and keep the look's
    // text colour.
    const QColor bg = background.value_or(reportSoftSurface(palette, QColor(0x38BDF8), 0.16, 0.22));
    const QColor fg = text.value_or(kitClassic(palette) ? palette.textPrimary : QColor(Qt::white));
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px;"
                                 " padding: 2px 9px; font-size: 11px; font-weight: 700; }")
                      .arg(reportCss(bg), reportCss(fg)));
}

ReportMetaPill::ReportMetaPill(const DashboardPalette& palette, const QString& label,
                               const QString& value, QWidget* parent)
    : QLabel(label + QStringLiteral(": ") + value, parent) {
    setObjectName(QStringLiteral("report-meta-pill"));
    setStyleSheet(
        QStringLiteral("QLabel { color: %1; border: 1px solid %2; border-radius: 12px;"
                       " padding: 3px 10px; }")
            .arg(reportCss(reportTextColor(palette)), reportCss(reportPanelBorderColor(palette))));
}

ReportHeaderActionChip::ReportHeaderActionChip(const DashboardPalette& palette, const QString& icon,
                                               const QString& label, const QColor& tone,
                                               std::function<void()> action, QWidget* parent)
    : QPushButton(icon.isEmpty() ? label : icon + QStringLiteral("  ") + label, parent),
      action_(std::move(action)) {
    setObjectName(QStringLiteral("report-action-chip"));
    QColor labelColour = palette.textPrimary;
    if (!kitClassic(palette)) {
        const bool whiteTone = tone.red() == 255 && tone.green() == 255 && tone.blue() == 255;
        // Drops the tone's alpha so that the label stays fully opaque even when the tone is
        // translucent.
        labelColour = whiteTone ? QColor(Qt::white) : QColor(tone.red(), tone.green(), tone.blue());
    }
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 12px; padding: 6px 12px; font-weight: 700; }")
                      .arg(reportCss(reportSoftSurface(palette, tone, 0.14, 0.16)),
                           reportCss(labelColour), reportCss(kitAlpha(tone, 0.45))));
    // A chip without an action returns early and gets neither the hand cursor nor a click
    // connection.
    if (!action_) {
        // Inert: dimmed, and taps go nowhere.
        setEnabled(false);
        auto* dim = new QGraphicsOpacityEffect(this);
        // Must match the 0.45 that opacity() reports for an inert chip.
        dim->setOpacity(0.45);
        setGraphicsEffect(dim);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        if (action_)
            action_();
    });
}

// ---- the avatar --------------------------------------------------------------------------------

ReportStudentAvatarBadge::ReportStudentAvatarBadge(const QString& assetPath, int size,
                                                   QWidget* parent)
    : QWidget(parent), asset_(assetPath) {
    setObjectName(QStringLiteral("report-avatar-badge"));
    setFixedSize(size, size);
    const QString file = utils::AssetManifestCache::bundleFolder() + u'/' + assetPath;
    picture_ = QImage(file);
    // Scaled once here rather than at each paint, to twice the widget's size so that dense screens
    // keep detail: a 512-pixel square becomes 128 for a badge of 64. An image that can't be loaded
    // stays null, while assetPath() still returns its path.
    if (!picture_.isNull())
        picture_ = picture_.scaled(size * 2, size * 2, Qt::KeepAspectRatioByExpanding,
                                   Qt::SmoothTransformation);
}

void ReportStudentAvatarBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The sweep starts at the top and has the same colour at 0 and 1, so the ring closes without a
    // visible seam.
    QConicalGradient ring(outer.center(), 90);
    ring.setColorAt(0, palette().color(QPalette::Highlight).lighter(160));
    ring.setColorAt(0.5, QColor(0xFDE68A));
    ring.setColorAt(1, palette().color(QPalette::Highlight).lighter(160));
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(outer);
    // A badge of 64 has an outer circle 62 wide and an inner one 54 wide, which leaves a ring of 4
    // pixels.
    const QRectF inner = outer.adjusted(4, 4, -4, -4);
    QPainterPath clip;
    clip.addEllipse(inner);
    // The clip has to come after the ring and before the picture, whose rectangle would otherwise
    // paint over the ring at the corners. The pale fill shows when there is no picture or where it
    // is transparent.
    p.setClipPath(clip);
    p.fillRect(inner, QColor(0xE0F2FE));
    if (!picture_.isNull())
        p.drawImage(inner, picture_);
}

} // namespace tessaly::report_card
