/*
 * Builds the light look of the family pages and the widgets that wear it: the page frame, panels,
 * section headings, the empty state and the navigation. FamilyLook::theme makes the colours, font
 * and style sheet, and applyTo puts them on a widget, whose labels then pick their text size
 * through the familyText property. FamilyNavigation holds the selected id and the items and shows
 * them as a rail or as a bottom bar; follow watches the enclosing workspace scope and arrange does
 * the rebuilding. A press only reports an id through the callback, and the highlight moves when
 * the owner calls setSelectedId.
 */
#include "app/screens/family_kit/family_look.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/family_presentation/family_layout.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/ui/desktop_workspace.h"
#include "app/ui/zovu_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantAnimation>

namespace tessaly::family {

using bits::familyFont;
using bits::plainLabel;

// --- theme ----------------------------------------------------------------------------------

FamilyTheme FamilyLook::theme() {
    // The palette takes its main colours from the FamilyLook constants, but the style sheet below
    // spells the same colours out as text, so a changed constant has to be changed there too.
    FamilyTheme t;
    t.seed = QColor::fromRgba(kSeed);
    t.background = QColor::fromRgba(kBackground);
    t.ink = QColor::fromRgba(kInk);
    t.muted = QColor(0x5F, 0x5A, 0x70);
    t.font = familyFont(15);
    // A light tonal scheme around the seed: the seed for accents, pale tints of it for
    // surfaces, one dark ink for text.
    QPalette& p = t.palette;
    p.setColor(QPalette::Window, t.background);
    p.setColor(QPalette::WindowText, t.ink);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF1, 0xED, 0xF8));
    p.setColor(QPalette::Text, t.ink);
    p.setColor(QPalette::PlaceholderText, t.muted);
    p.setColor(QPalette::Button, QColor(0xE9, 0xE3, 0xF5));
    p.setColor(QPalette::ButtonText, t.ink);
    p.setColor(QPalette::Highlight, t.seed);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, t.ink);
    p.setColor(QPalette::ToolTipText, Qt::white);
    // These two come after the general entries because setColor without a group writes all groups
    // and would overwrite the disabled colours.
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.muted);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.muted);
    // Text sizes are multiplied by the text scale and rounded to whole pixels: at 1.5 the headline
    // 28 becomes 42px, and the body size 15 gives 22.5, which rounds to 23px.
    const double s = platform::textScaleFactor();
    auto px = [s](double size) -> QString {
        return QString::number(qRound(size * s)) + QStringLiteral("px");
    };
    // The marks @h1@ to @h5@ are filled in by the replace calls that follow, so a new mark needs
    // its own replace or it stays in the sheet as text. The button sizes are plain pixels and do
    // not follow the text scale.
    t.styleSheet = QStringLiteral(R"(
QWidget#family-live-frame { background: #FAF8FD; }
QLabel { color: #1E1A2E; }
QLabel[familyText="headline"] { font-size: @h1@; font-weight: 800; }
QLabel[familyText="title"] { font-size: @h2@; font-weight: 800; }
QLabel[familyText="subtitle"] { font-size: @h3@; font-weight: 700; }
QLabel[familyText="body"] { font-size: @h4@; }
QLabel[familyText="muted"] { font-size: @h5@; color: #5F5A70; }
QPushButton { min-width: 48px; min-height: 52px; border-radius: 26px; padding: 0 20px;
  background: #6550A1; color: #FFFFFF; font-weight: 700; border: none; }
QPushButton[flat="true"] { background: transparent; color: #6550A1; border: 1px solid #6550A1; }
)")
                       .replace(QStringLiteral("@h1@"), px(28))
                       .replace(QStringLiteral("@h2@"), px(20))
                       .replace(QStringLiteral("@h3@"), px(16))
                       .replace(QStringLiteral("@h4@"), px(15))
                       .replace(QStringLiteral("@h5@"), px(13));
    return t;
}

// Child widgets inherit the palette, font and sheet, so calling this on the outermost widget is
// enough. The background rule matches only the object name family-live-frame; other widgets get
// just the palette, font and text rules.
void FamilyLook::applyTo(QWidget* widget) {
    const FamilyTheme t = theme();
    // Tells the family components inside that they stand on the light page.
    widget->setProperty("familyTone", QStringLiteral("light"));
    widget->setPalette(t.palette);
    widget->setFont(t.font);
    widget->setStyleSheet(t.styleSheet);
}

// --- frame ----------------------------------------------------------------------------------

FamilyLiveFrame::FamilyLiveFrame(QString title, std::vector<QWidget*> body,
                                 std::vector<QWidget*> actions, QWidget* parent)
    : QWidget(parent), appBar_(new QFrame(this)), scroll_(new QScrollArea(this)),
      content_(new QWidget) {
    // The background rule in the theme's style sheet selects by this exact name.
    setObjectName(QStringLiteral("family-live-frame"));
    // A QWidget subclass does not paint a style sheet background without this attribute, and the
    // page colour would be missing.
    setAttribute(Qt::WA_StyledBackground, true);
    FamilyLook::applyTo(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    appBar_->setObjectName(QStringLiteral("family-live-frame-app-bar"));
    // Fixing the height makes the minimum and maximum equal, which is what appBarHeight tests for.
    appBar_->setFixedHeight(familyAppBarHeight(platform::textScaleFactor()));
    auto* bar = new QHBoxLayout(appBar_);
    bar->setContentsMargins(16, 0, 12, 0);
    bar->setSpacing(8);
    QLabel* titleLabel = plainLabel(title, appBar_, false);
    titleLabel->setObjectName(QStringLiteral("family-live-frame-title"));
    titleLabel->setProperty("familyText", QStringLiteral("title"));
    titleLabel->setAccessibleName(title);
    // The title takes the spare width and so pushes the actions to the right edge. Adding the
    // actions to this layout also gives them the app bar as parent, so the frame owns them from
    // here on.
    bar->addWidget(titleLabel, 1);
    for (QWidget* action : actions)
        bar->addWidget(action);
    outer->addWidget(appBar_);

    scroll_->setObjectName(QStringLiteral("family-live-frame-scroll"));
    // Lets the page follow the width of the viewport; otherwise it would keep its own size and the
    // column would not widen with the window.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 8, 16, 24);
    // Past this width the stretches on both sides share the rest. A page 1400 wide has 1368 inside
    // its margins, so the column takes 1120 and 124 stays free on each side.
    content_->setMaximumWidth(1120);
    content_->setObjectName(QStringLiteral("family-live-frame-content"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The layout makes content_ the parent of the body widgets. content_ has no parent itself
    // until it joins the centre layout below, and the widgets go with it.
    for (QWidget* element : body)
        column->addWidget(element);
    // Takes up the height left over, so a short body stays at the top instead of being spread over
    // the page.
    column->addStretch(1);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addStretch(0);
    centre->addWidget(content_, 1);
    centre->addStretch(0);
    // The page is handed over only once its layout is in place, as QScrollArea expects; the scroll
    // area then owns it.
    scroll_->setWidget(page);
    // The scroll area fills what it holds; the frame's own background shows through.
    page->setAutoFillBackground(false);
    outer->addWidget(scroll_, 1);
}

int FamilyLiveFrame::appBarHeight() const {
    // The constructor fixes the bar's height, so the equal limits give that value without waiting
    // for a layout pass. The size hint answers only for a bar whose height is not fixed.
    return appBar_->height() > 0 && appBar_->minimumHeight() == appBar_->maximumHeight()
               ? appBar_->minimumHeight()
               : appBar_->sizeHint().height();
}

// --- panels ---------------------------------------------------------------------------------

FamilyPanel::FamilyPanel(QWidget* child, QColor background, int padding, QWidget* parent)
    : QFrame(parent) {
    // Set before the style sheet, because the selector there is built from objectName().
    setObjectName(QStringLiteral("family-panel"));
    setAttribute(Qt::WA_StyledBackground, true);
    // Scoped to this frame so a panel inside a panel keeps its own colour.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid rgba(30, 26, 46, "
                                 "0.08); border-radius: 20px; }")
                      .arg(objectName(), bits::rgba(background)));
    // Adding the child makes this panel its parent and owner. A null child is allowed and leaves
    // an empty padded box.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    if (child)
        layout->addWidget(child);
}

FamilySection::FamilySection(QString title, QString subtitle, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("family-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 8);
    layout->setSpacing(4);
    QLabel* heading = plainLabel(title, this);
    heading->setObjectName(QStringLiteral("family-section-title"));
    heading->setProperty("familyText", QStringLiteral("title"));
    // The font is set directly as well, so the heading has this size and weight even under a
    // parent without the theme's style sheet.
    heading->setFont(familyFont(20, QFont::ExtraBold));
    layout->addWidget(heading);
    // An empty subtitle adds no label at all, so no blank line or extra spacing is left under the
    // heading.
    if (!subtitle.isEmpty()) {
        QLabel* sub = plainLabel(subtitle, this);
        sub->setObjectName(QStringLiteral("family-section-subtitle"));
        sub->setProperty("familyText", QStringLiteral("body"));
        layout->addWidget(sub);
    }
}

namespace {

// Returns the column without a parent, so the caller has to place it in a widget that will own it.
// A null icon adds no label and leaves only the two texts.
QWidget* familyEmptyColumn(const QString& title, const QString& message, const QIcon& icon) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(6);
    if (!icon.isNull()) {
        auto* picture = new QLabel(column);
        picture->setObjectName(QStringLiteral("family-empty-icon"));
        picture->setPixmap(icon.pixmap(36, 36));
        picture->setAlignment(Qt::AlignCenter);
        layout->addWidget(picture);
    }
    QLabel* heading = plainLabel(title, column);
    heading->setObjectName(QStringLiteral("family-empty-title"));
    heading->setProperty("familyText", QStringLiteral("subtitle"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    QLabel* body = plainLabel(message, column);
    body->setObjectName(QStringLiteral("family-empty-message"));
    body->setProperty("familyText", QStringLiteral("muted"));
    body->setAlignment(Qt::AlignCenter);
    layout->addWidget(body);
    return column;
}

} // namespace

// The base class takes its child at construction, so the column is built inside this call. The
// texts are passed by reference and stay usable for the accessible name below.
FamilyEmpty::FamilyEmpty(QString title, QString message, QIcon icon, QWidget* parent)
    : FamilyPanel(familyEmptyColumn(title, message, icon), QColor(0xF1, 0xED, 0xF8), 20, parent) {
    // Renaming the frame means the panel's own selector, built from the old name, no longer
    // matches. The style sheet is therefore set again for the new name, and the two must stay in
    // step.
    setObjectName(QStringLiteral("family-empty"));
    setStyleSheet(QStringLiteral("QFrame#family-empty { background: #F1EDF8; border: 1px solid "
                                 "rgba(101, 80, 161, 0.14); border-radius: 20px; }"));
    // Lets the whole state be read out as one phrase: the title "No tasks" with the message "Come
    // back later" gives "No tasks. Come back later".
    setAccessibleName(title + QStringLiteral(". ") + message);
}

// --- navigation -----------------------------------------------------------------------------

namespace {

// One bottom-bar item: the icon in a pill over the short label, drawn lime when selected. Only
// the owner changes the selection, so a press never toggles it.
class FamilyNavButton : public QAbstractButton {
public:
    FamilyNavButton(const FamilyNavItem& item, QString fullLabel, QString shortLabel,
                    QWidget* parent)
        : QAbstractButton(parent), shortLabel_(std::move(shortLabel)), glow_(this) {
        // Named by id and not by label, so the object name stays the same whatever the language.
        setObjectName(QStringLiteral("family-nav-") + item.id);
        setIcon(item.icon);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The printed short label is not read out; the full label is.
        setAccessibleName(fullLabel);
        setProperty("shortLabel", shortLabel_);
        // The label's length must not influence the width: with the hint ignored, the equal column
        // stretches of the bar decide it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        glow_.setStartValue(0.0);
        glow_.setEndValue(1.0);
        // Every step of the animation lands in shownGlow_, which paintEvent draws from and the
        // next change of selection starts from.
        connect(&glow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            shownGlow_ = value.toDouble();
            update();
        });
    }

    void setSelected(bool selected) {
        // Nothing is done only when the check state already fits and the glow is at rest at its
        // end value. A call during a running fade goes on and aims it anew.
        if (selected == isChecked() && glow_.state() != QAbstractAnimation::Running &&
            shownGlow_ == (selected ? 1.0 : 0.0))
            return;
        setChecked(selected);
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        // Stopped first, because start() does nothing on a running animation. The new run begins
        // at the glow now shown: an item deselected at 0.6 fades from 0.6 to 0 without jumping to
        // 1 first.
        glow_.stop();
        glow_.setDuration(ZovuLook::motion(this, 200));
        glow_.setStartValue(shownGlow_);
        glow_.setEndValue(selected ? 1.0 : 0.0);
        // With no duration there is nothing to animate, so the end value is set by hand and drawn
        // at once.
        if (glow_.duration() == 0) {
            shownGlow_ = selected ? 1.0 : 0.0;
            update();
        } else {
            glow_.start();
        }
    }

    QSize sizeHint() const override {
        // The parts follow the drawing in paintEvent: 10 above the pill, the pill, a gap of 4, the
        // label and 8 below. With a pill of 30 that is 52 plus the font height; change both places
        // together.
        const QFontMetrics fm(labelFont());
        return {72, 10 + pillHeight() + 4 + fm.height() + 8};
    }
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    // QAbstractButton calls this on a click to flip the check state. Left empty, it keeps the
    // state while clicked is still sent, so the owner hears the press and decides.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor lime = QColor::fromRgba(FamilyLook::kLime);
        const QColor mutedInk(0xB9, 0xB4, 0xCC);
        // The pill is at most 64 wide and keeps 4 free on each side of a narrow item: a width of
        // 60 gives a pill of 52 starting at 4, a width of 128 gives 64 starting at 32.
        const int pillW = std::min(width() - 8, 64);
        const QRectF pill((width() - pillW) / 2.0, 10, pillW, pillHeight());
        if (shownGlow_ > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(bits::withAlpha(lime, 0.22 * shownGlow_));
            p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        }
        if (hasFocus()) {
            p.setPen(QPen(bits::withAlpha(lime, 0.8), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 12, 12);
        }
        // The ink switches with the check state at once, while the pill behind it fades with
        // shownGlow_.
        const QColor ink = isChecked() ? lime : mutedInk;
        const int iconSize = qRound(pill.height() * 0.7);
        if (!icon().isNull()) {
            QPixmap pm = icon().pixmap(iconSize, iconSize);
            // SourceIn keeps the icon's transparency and replaces its colour with the ink, so one
            // icon serves both states. The painter has to end before the pixmap is drawn.
            QPainter tint(&pm);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pm.rect(), ink);
            tint.end();
            p.drawPixmap(
                QPointF(pill.center().x() - iconSize / 2.0, pill.center().y() - iconSize / 2.0),
                pm);
        }
        p.setPen(ink);
        p.setFont(labelFont());
        // Starts 4 below the pill and ends 2 above the lower edge; a label too long for the width
        // is cut with an ellipsis.
        const QRect text(2, int(pill.bottom()) + 4, width() - 4, height() - int(pill.bottom()) - 6);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                   QFontMetrics(labelFont()).elidedText(shortLabel_, Qt::ElideRight, text.width()));
    }

private:
    // Stays at 30 until the text scale passes about 1.11, then grows with nine tenths of it: a
    // scale of 2 gives 54.
    int pillHeight() const { return qRound(30 * std::max(1.0, platform::textScaleFactor() * 0.9)); }
    QFont labelFont() const { return familyFont(12, isChecked() ? QFont::Bold : QFont::DemiBold); }

    QString shortLabel_;
    QVariantAnimation glow_;
    double shownGlow_ = 0.0;
};

// The dark band of the bottom bar; it places its items in equal boxes, two a row when the text
// is large and the band narrow.
class FamilyNavBar : public QFrame {
public:
    explicit FamilyNavBar(QWidget* parent) : QFrame(parent), grid_(new QGridLayout(this)) {
        setObjectName(QStringLiteral("family-nav-bar"));
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QStringLiteral("QFrame#family-nav-bar { background: #1E1A2E; "
                                     "border-radius: 24px; }"));
        // The same 640 stands in for the width in setItems, place and sizeHint as long as no real
        // width is used there.
        setMaximumWidth(640);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid_->setContentsMargins(8, 4, 8, 4);
        grid_->setSpacing(0);
    }

    void setItems(std::vector<FamilyNavButton*> items) {
        items_ = std::move(items);
        place(divisorFor(width() > 0 ? width() : 640));
    }

    const std::vector<FamilyNavButton*>& items() const { return items_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const int divisor = divisorFor(w);
        // Rounds up, so a part-filled last row counts: five items at three a row give (5 + 2) / 3
        // = 2 rows. An empty bar counts as one row of 64 and never reaches the division.
        const int rows = items_.empty() ? 1 : int((items_.size() + divisor - 1) / divisor);
        const int row = items_.empty() ? 64 : items_.front()->sizeHint().height();
        // The 8 is the layout margin of 4 above and 4 below.
        return rows * row + 8;
    }
    QSize sizeHint() const override { return {640, heightForWidth(640)}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(std::max(width(), 1))}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        // Items are moved only when the number per row changes. The height is compared before it
        // is set, so a resize that changes nothing does not set it again.
        const int divisor = divisorFor(width());
        if (divisor != placed_)
            place(divisor);
        if (minimumHeight() != heightForWidth(width()))
            setFixedHeight(heightForWidth(width()));
    }

private:
    int divisorFor(int w) const {
        return familyNavDivisor(int(items_.size()), w, platform::textScaleFactor());
    }

    void place(int divisor) {
        // removeWidget only takes an item out of the grid; the button lives on and is added again
        // at its new cell below.
        for (FamilyNavButton* item : items_)
            grid_->removeWidget(item);
        // A QGridLayout does not drop columns once used. Going from four a row to two, columns 2
        // and 3 would keep their stretch and take half the width if it were not reset.
        for (int c = 0; c < grid_->columnCount(); ++c)
            grid_->setColumnStretch(c, 0);
        // Fills row by row: at two a row, the item with index 3 goes to row 1, column 1.
        for (size_t i = 0; i < items_.size(); ++i)
            grid_->addWidget(items_[i], int(i) / divisor, int(i) % divisor);
        for (int c = 0; c < divisor; ++c)
            grid_->setColumnStretch(c, 1);
        placed_ = divisor;
        setFixedHeight(heightForWidth(width() > 0 ? width() : 640));
    }

    QGridLayout* grid_;
    std::vector<FamilyNavButton*> items_;
    int placed_ = 0;
};

// The label printed under the icon: the Afrikaans bar says "Missies" where the full label
// would crowd the box.
QString familyNavVisibleLabel(const FamilyV3Copy& copy, const QString& id) {
    const QString full = familyNavFullLabel(id);
    // Tests the label before translation, so rewording the translated text does not affect the
    // match.
    if (copy.isAfrikaans() && full == u"My Missions")
        return QStringLiteral("Missies");
    return copy.text(full);
}

} // namespace

FamilyNavigation::FamilyNavigation(QString selectedId, std::vector<FamilyNavItem> items,
                                   std::function<void(const QString& id)> onSelected,
                                   QWidget* parent)
    : QWidget(parent), selected_(std::move(selectedId)), items_(std::move(items)),
      onSelected_(std::move(onSelected)) {
    setObjectName(QStringLiteral("family-navigation"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Builds the bottom bar at once so there is something to show. The first ParentChange or Show
    // event runs follow, which may swap in the rail.
    arrange(false);
}

QString FamilyNavigation::fullLabel(const QString& id) const {
    return FamilyV3Copy::of(this).text(familyNavFullLabel(id));
}

QString FamilyNavigation::shortLabel(const QString& id) const {
    return familyNavVisibleLabel(FamilyV3Copy::of(this), id);
}

void FamilyNavigation::setSelectedId(const QString& id) {
    // Kept even before the widgets are updated, as a later rebuild in arrange reads the selection
    // from here. The callback is not run, so the owner can call this from inside it.
    selected_ = id;
    if (rail_) {
        rail_->setSelectedLabel(fullLabel(id));
        return;
    }
    // The header knows bar_ only as a QWidget, since the bar's type is private to this source. The
    // cast holds because arrange stores nothing but a FamilyNavBar there.
    if (auto* bar = static_cast<FamilyNavBar*>(bar_)) {
        // Buttons and items_ share their order, as arrange makes one button per item. An id that
        // matches no item leaves all buttons unselected.
        for (size_t i = 0; i < bar->items().size(); ++i)
            bar->items()[i]->setSelected(items_[i].id == selected_);
    }
}

bool FamilyNavigation::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        follow();
        break;
    case QEvent::LanguageChange:
    case QEvent::LocaleChange:
        // The labels come from the copy of the page's language.
        arranged_ = false;
        // With arranged_ cleared, the early return in arrange cannot apply, so the present form is
        // rebuilt with new labels.
        arrange(rail_ != nullptr);
        break;
    default:
        break;
    }
    return handled;
}

void FamilyNavigation::follow() {
    auto* scope = ui::DesktopWorkspaceScope::find(this);
    // Moving to another workspace drops the old connection first, so a scope left behind can no
    // longer switch this widget. scope_ is a QPointer and reads as null once its scope is
    // destroyed.
    if (scope != scope_) {
        if (scope_)
            disconnect(scope_, nullptr, this, nullptr);
        scope_ = scope;
        if (scope_)
            connect(scope_, &ui::DesktopWorkspaceScope::activeChanged, this,
                    [this](bool active) { arrange(active); });
    }
    // Runs even when the scope is the same, because its state or the page's language may differ by
    // now; arrange returns early if neither does.
    arrange(ui::DesktopWorkspaceScope::of(this));
}

void FamilyNavigation::arrange(bool rail) {
    // Built before it was placed, it takes its labels again in its page's language.
    if (arranged_ && rail == (rail_ != nullptr) &&
        FamilyV3Copy::of(this).isAfrikaans() == builtAfrikaans_)
        return;
    arranged_ = true;
    auto* box = static_cast<QHBoxLayout*>(layout());
    bits::clearLayout(box);
    box->setContentsMargins(0, 0, 0, 0);
    // Both pointers are cleared before the rebuild, so exactly one of them is set when arrange
    // returns. showsRail and setSelectedId depend on that.
    rail_ = nullptr;
    bar_ = nullptr;
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    builtAfrikaans_ = copy.isAfrikaans();
    if (rail) {
        std::vector<ui::DesktopDestinationRail::Entry> entries;
        // Filled in the order of items_, so entries[i] and items_[i] are the same destination in
        // the loop below, which is also why entries is not moved into the rail.
        for (const FamilyNavItem& item : items_)
            entries.push_back({copy.text(familyNavFullLabel(item.id)), item.icon});
        // The product name is not a key of the family copy, so it stays as it is.
        rail_ = new ui::DesktopDestinationRail(
            copy.text(QStringLiteral("Tessaly")), copy.text(familyNavFullLabel(selected_)), entries,
            [this](const QString& label) { railTapped(label); }, this);
        // The rail names its rows by label; the family pages key them by id.
        const auto rows = rail_->findChildren<QToolButton*>();
        for (QToolButton* row : rows) {
            for (size_t i = 0; i < items_.size(); ++i) {
                if (row->objectName() == QStringLiteral("family-nav-") + entries[i].label) {
                    row->setObjectName(QStringLiteral("family-nav-") + items_[i].id);
                    break;
                }
            }
        }
        rail_->setSelectedLabel(copy.text(familyNavFullLabel(selected_)));
        box->addWidget(rail_);
        return;
    }
    auto* bar = new FamilyNavBar(this);
    std::vector<FamilyNavButton*> buttons;
    for (const FamilyNavItem& item : items_) {
        auto* button = new FamilyNavButton(item, copy.text(familyNavFullLabel(item.id)),
                                           familyNavVisibleLabel(copy, item.id), bar);
        // The handler outlives this loop, so it keeps its own copy of the id instead of a
        // reference to the item.
        const QString id = item.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            if (onSelected_)
                onSelected_(id);
        });
        button->setSelected(item.id == selected_);
        buttons.push_back(button);
    }
    bar->setItems(std::move(buttons));
    bar_ = bar;
    box->addStretch(0);
    box->addWidget(bar, 1);
    box->addStretch(0);
    // Only the bottom bar has space around it; the rail returned above with the zero margins.
    box->setContentsMargins(8, 6, 8, 8);
}

// Turns the tapped label back into an id by translating each item's label again and comparing, so
// no two items may share a translated label. A label that matches none is ignored.
void FamilyNavigation::railTapped(const QString& label) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    for (const FamilyNavItem& item : items_) {
        if (copy.text(familyNavFullLabel(item.id)) == label) {
            if (onSelected_)
                onSelected_(item.id);
            return;
        }
    }
}

} // namespace tessaly::family
