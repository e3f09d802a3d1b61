/*
 * Builds the shared widgets of a dark-themed family screen kit: a page shell, panels, section
 * headings, notices, tappable rows and orbs, and a bottom sheet. The shell assembles its widget
 * tree once, and relayout() then adapts it to the window, replacing the title when the compact
 * state changes and choosing between rail and bottom bar. The card-like pieces rest on ZovuPanel
 * and its paint function, while the orb paints itself from two animated numbers, one for the press
 * and one for the selection. Small local helpers supply glyphs and tinted icons, so colours come
 * from one palette instead of from the icon files.
 */
#include "app/screens/family_kit/zovu_kit.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/family_presentation/family_layout.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/ui/language_picker.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/text_label.h"
#include "app/ui/zovu_look.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtMath>

namespace tessaly::family {

using bits::familyFont;
using bits::plainLabel;
using bits::withAlpha;

namespace {

// Goes through fromRgba because the plain QColor(QRgb) constructor drops the alpha byte and would
// turn a translucent palette entry opaque.
QColor zovuColor(QRgb rgba) {
    return QColor::fromRgba(rgba);
}

// zovuGlyph handles each value in a switch without a default, so a value added here without a case
// there yields a blank transparent pixmap.
enum class ZovuGlyph { Back, Forward, Close, Info, Rocket, Sparkle };

// The kit's few line glyphs, drawn so they look the same wherever the fonts differ.
QPixmap zovuGlyph(ZovuGlyph glyph, int size, const QColor& color) {
    // The bitmap holds two pixels per logical unit. For size 22 it is 44 by 44 pixels but still
    // paints as 22 wide, so the lines stay sharp on dense screens. The ratio has to be set before
    // the painter opens, as the coordinates below are logical ones.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are given on a 24-unit grid and scaled by s. At size 22, s is about 0.917, so the 2.2
    // pen becomes about 2 pixels and the arrow tip at x = 5 lands near 4.6.
    const double s = size / 24.0;
    QPen pen(color, 2.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (glyph) {
    case ZovuGlyph::Back:
        p.drawLine(QPointF(19 * s, 12 * s), QPointF(5 * s, 12 * s));
        p.drawLine(QPointF(11 * s, 6 * s), QPointF(5 * s, 12 * s));
        p.drawLine(QPointF(11 * s, 18 * s), QPointF(5 * s, 12 * s));
        break;
    case ZovuGlyph::Forward:
        p.drawLine(QPointF(5 * s, 12 * s), QPointF(19 * s, 12 * s));
        p.drawLine(QPointF(13 * s, 6 * s), QPointF(19 * s, 12 * s));
        p.drawLine(QPointF(13 * s, 18 * s), QPointF(19 * s, 12 * s));
        break;
    case ZovuGlyph::Close:
        p.drawLine(QPointF(6 * s, 6 * s), QPointF(18 * s, 18 * s));
        p.drawLine(QPointF(18 * s, 6 * s), QPointF(6 * s, 18 * s));
        break;
    case ZovuGlyph::Rocket: {
        QPainterPath body;
        body.moveTo(12 * s, 2.5 * s);
        body.cubicTo(16.5 * s, 6 * s, 17 * s, 11 * s, 15.5 * s, 16 * s);
        body.lineTo(8.5 * s, 16 * s);
        body.cubicTo(7 * s, 11 * s, 7.5 * s, 6 * s, 12 * s, 2.5 * s);
        p.setBrush(Qt::NoBrush);
        p.drawPath(body);
        p.drawLine(QPointF(8.5 * s, 13 * s), QPointF(5.5 * s, 17 * s));
        p.drawLine(QPointF(15.5 * s, 13 * s), QPointF(18.5 * s, 17 * s));
        p.drawLine(QPointF(12 * s, 18 * s), QPointF(12 * s, 21.5 * s));
        p.drawEllipse(QPointF(12 * s, 9 * s), 1.6 * s, 1.6 * s);
        break;
    }
    case ZovuGlyph::Sparkle: {
        // A four-pointed star: each curve runs from one tip to the next and is pulled in towards
        // the centre by its control point. It is filled, not stroked, so its tips stay sharp
        // instead of getting the pen's round joins.
        QPainterPath star;
        star.moveTo(12 * s, 2 * s);
        star.quadTo(13.5 * s, 10.5 * s, 22 * s, 12 * s);
        star.quadTo(13.5 * s, 13.5 * s, 12 * s, 22 * s);
        star.quadTo(10.5 * s, 13.5 * s, 2 * s, 12 * s);
        star.quadTo(10.5 * s, 10.5 * s, 12 * s, 2 * s);
        p.setPen(Qt::NoPen);
        p.fillPath(star, color);
        break;
    }
    case ZovuGlyph::Info:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12 * s, 12 * s), 9.5 * s, 9.5 * s);
        p.drawLine(QPointF(12 * s, 11 * s), QPointF(12 * s, 17 * s));
        // The dot of the "i" is a single point; the round cap of this wider pen is what gives it a
        // circular shape.
        p.setPen(QPen(color, 3 * s, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(QPointF(12 * s, 7.5 * s));
        break;
    }
    return pm;
}

QString zovuCss(const QColor& c) {
    return bits::rgba(c);
}

} // namespace

ui::TextLabel* zovuLabel(const QString& text, QWidget* parent, ZovuText role) {
    auto* label = new ui::TextLabel({}, parent);
    // The format is fixed before the text goes in, so a name or message that contains angle
    // brackets is shown as typed and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    ZovuLook::styleLabel(label, role);
    return label;
}

QString zovuPlainTip(const QString& text) {
    // Tooltips detect rich text by themselves, so a label that looks like markup would be rendered
    // as such. Such text is escaped and wrapped in a paragraph, which makes the tooltip read it as
    // rich text and turn the entities back into the original characters. Other text passes through
    // unchanged.
    return Qt::mightBeRichText(text)
               ? QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>")
               : text;
}

bool zovuShownOnTop(const QWidget* widget) {
    // Each step yields null when the one before it did, so a null widget, a widget without a
    // navigator and a navigator without a page all give false.
    app::Navigator* nav = widget ? app::Navigator::of(widget) : nullptr;
    QWidget* page = nav ? nav->currentPage() : nullptr;
    // The equality test is needed because isAncestorOf does not count a widget as its own
    // ancestor. A widget that sits in a separate window below the page does not count either.
    return page && (page == widget || page->isAncestorOf(widget));
}

// --- shell ----------------------------------------------------------------------------------

ZovuShell::ZovuShell(ZovuShellOptions options, QWidget* parent)
    : ui::WindowSizeFollower(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("zovu-shell"));
    // With lookOnBody the style sheet covers the shell and everything in it. Otherwise the shell
    // gets just the palette, and the app bar, header, navigation and rail are given the look one
    // by one further down, which leaves the body unstyled.
    if (options_.lookOnBody)
        ZovuLook::applyTo(this);
    else
        setPalette(ZovuLook::theme().palette);
    // Built from the outside in, every widget made where it stays: under the look's style sheet
    // each move into another parent would work out the style of everything inside it again.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Made without content; the inner widget is then put into the layout the backdrop already has.
    auto* backdrop = new ZovuBackdrop(nullptr, this);
    outer->addWidget(backdrop);
    auto* inner = new QWidget(backdrop);
    backdrop->layout()->addWidget(inner);
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    innerColumn->setSpacing(0);
    auto* page = new QWidget(inner);
    auto* main = new QVBoxLayout(page);
    // A window has no status bar above the app bar: this inset keeps its title off the top
    // edge, as the other pages' headers are.
    main->setContentsMargins(0, kZovuShellTopInset, 0, 0);
    main->setSpacing(0);

    appBar_ = new QFrame(page);
    appBar_->setObjectName(QStringLiteral("zovu-shell-app-bar"));
    // Without the look over the whole page, the bar carries it for its own controls.
    appBar_->setStyleSheet(
        (options_.lookOnBody ? QString() : ZovuLook::theme().styleSheet) +
        QStringLiteral("QFrame#zovu-shell-app-bar { background: transparent; }"));
    main->addWidget(appBar_);
    auto* bar = new QHBoxLayout(appBar_);
    bar->setContentsMargins(8, 0, 12, 0);
    bar->setSpacing(8);
    if (options_.showBack) {
        auto* back = new QToolButton(appBar_);
        back->setObjectName(QStringLiteral("zovu-shell-back"));
        back->setIcon(QIcon(zovuGlyph(ZovuGlyph::Back, 22, zovuColor(zovu::kText))));
        back->setIconSize(QSize(22, 22));
        // The icon is 22 pixels, but the button keeps a 48-pixel target around it.
        back->setMinimumSize(48, 48);
        const QString label = FamilyV3Copy::of(this).text(QStringLiteral("Back"));
        back->setToolTip(label);
        back->setAccessibleName(label);
        connect(back, &QToolButton::clicked, this, &ZovuShell::goBack);
        bar->addWidget(back);
    }
    // Holds just the subtitle at first. relayout() makes the title and inserts it at index 0,
    // above the subtitle.
    titleColumn_ = new QVBoxLayout;
    titleColumn_->setSpacing(2);
    titleColumn_->setContentsMargins(8, 0, 0, 0);
    bar->addLayout(titleColumn_, 1);
    // Has to exist before the language binding and relayout() below, since both lead to
    // applyLanguage(), which writes to it without a null check.
    subtitle_ = plainLabel({}, appBar_, false);
    subtitle_->setObjectName(QStringLiteral("zovu-shell-subtitle"));
    QFont subFont = familyFont(11, QFont::Bold);
    subFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    subtitle_->setFont(subFont);
    subtitle_->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(zovuCss(zovuColor(options_.childMode ? zovu::kLime : zovu::kLavender))));
    titleColumn_->addWidget(subtitle_);
    // The subtitle follows a language switch; the body's words are its owner's.
    ui::bindLanguage(subtitle_, [this](const ui::TessalyCopy&) { applyLanguage(); });
    for (QWidget* action : options_.actions)
        bar->addWidget(action);
    // The language choice is always the last action.
    bar->addWidget(new ui::TessalyLanguagePicker(appBar_));

    // These parts lie outside the app bar, so the style sheet set on the bar does not reach them.
    if (!options_.lookOnBody) {
        for (QWidget* part : {options_.header, options_.bottomNavigation, options_.desktopRail})
            if (part)
                ZovuLook::applyTo(part);
    }
    if (options_.header)
        main->addWidget(options_.header);
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(16, 0, 16, 0);
    main->addLayout(centre, 1);
    centre->addStretch(0);
    // Wraps the body so that relayout() can cap the width of the content without touching a widget
    // that belongs to the caller.
    bodyHolder_ = new QWidget(page);
    bodyHolder_->setObjectName(QStringLiteral("zovu-shell-content"));
    centre->addWidget(bodyHolder_, 1);
    centre->addStretch(0);
    auto* holder = new QVBoxLayout(bodyHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    if (options_.body)
        holder->addWidget(options_.body);

    // The rail comes after the page, in the same window, so the tab order runs through the
    // page first.
    if (options_.desktopRail) {
        // Page and rail are handed over together here; whether the rail is visible is decided in
        // relayout().
        workspace_ = new ui::DesktopWorkspace(page, options_.desktopRail, true, inner);
        innerColumn->addWidget(workspace_, 1);
    } else {
        innerColumn->addWidget(page, 1);
    }
    if (options_.bottomNavigation)
        innerColumn->addWidget(options_.bottomNavigation);
    // Comes last because it uses the app bar, title column, subtitle, body holder, rail and bottom
    // bar set up above. This first call also creates the title.
    relayout();
}

int ZovuShell::appBarHeight() const {
    // Depends on compact_, so relayout() stores the new compact state before it asks for the
    // height.
    return zovuAppBarHeight(compact_, platform::textScaleFactor());
}

int ZovuShell::contentWidthLimit() const {
    // Off the desktop layout the cap is 980 whatever the options say. On the desktop a shell with
    // a rail may grow to 1440, and one without a rail uses the caller's maxContentWidth.
    if (!desktop_)
        return 980;
    return options_.desktopRail ? 1440 : options_.maxContentWidth;
}

QString ZovuShell::subtitleLine() const {
    // Reports the line as the user sees it: empty in compact mode, where relayout() hides the
    // label although the label keeps its text.
    return compact_ ? QString() : subtitle_->text();
}

int ZovuShell::titleLines() const {
    return title_ ? title_->maxLines() : 0;
}

bool ZovuShell::event(QEvent* event) {
    // The base class handles the event first, so its own work is done before the layout is worked
    // out again.
    const bool handled = ui::WindowSizeFollower::event(event);
    // Made inside a page that is placed later, the shell first sees the window when it is
    // polished, before it is laid out and shown: the bar is then built for that window once.
    if (event->type() == QEvent::Polish)
        relayout();
    return handled;
}

void ZovuShell::windowChanged() {
    relayout();
}

// Recomputes everything that depends on the window: title lines, subtitle, bar height, content
// width and navigation. It can be called repeatedly, as the title is rebuilt just when needed and
// the rest is simply set again.
void ZovuShell::relayout() {
    QWidget* top = window();
    const int height = top ? top->height() : 800;
    // The desktop keeps no on-screen keyboard inset.
    const bool compact = zovuCompact(height);
    const bool desktop = ui::desktopWorkspaceAvailable(this);
    // laidOut_ forces the title to be made on the first run, when compact_ may already equal the
    // computed value and the comparison alone would leave title_ null.
    const bool titleChanged = !laidOut_ || compact != compact_;
    compact_ = compact;
    desktop_ = desktop;
    laidOut_ = true;
    if (titleChanged) {
        // The line limit, 1 in compact mode and 2 otherwise, is passed to the label's constructor,
        // so a change of mode makes a new label. On the first run title_ is null and the delete
        // does nothing. Pointers to the old title must not be kept across a relayout.
        delete title_;
        // A title that holds a name is cut to the bar, each line clipped to its own.
        title_ = new ui::TextLabel(ui::TextLabel::Outside{compact_ ? 1 : 2}, appBar_);
        title_->setText(options_.title);
        title_->setObjectName(QStringLiteral("zovu-shell-title"));
        title_->setFont(familyFont(20, QFont::ExtraBold));
        title_->setAccessibleName(options_.title);
        titleColumn_->insertWidget(0, title_);
    }
    applyLanguage();
    subtitle_->setVisible(!compact_);
    appBar_->setFixedHeight(appBarHeight());
    // The holder has stretch 1 in its row between two stretches of 0, so it takes the free width
    // up to this cap, and what remains is left at the sides.
    bodyHolder_->setMaximumWidth(contentWidthLimit());
    // The rail replaces the bottom bar on the desktop layout; elsewhere the rail stays hidden.
    const bool railShown = options_.desktopRail && desktop_;
    if (options_.desktopRail)
        options_.desktopRail->setVisible(railShown);
    // Without a rail in the options railShown is false, so the bottom bar stays visible even on
    // the desktop layout.
    if (options_.bottomNavigation)
        options_.bottomNavigation->setVisible(!railShown);
}

void ZovuShell::setTitle(const QString& title) {
    // Stored in the options as well, because relayout() reads the title from there when it makes a
    // new label; otherwise a change of compact state would bring back the old title.
    options_.title = title;
    if (!title_)
        return;
    title_->setText(title);
    title_->setAccessibleName(title);
}

void ZovuShell::applyLanguage() {
    // The chosen line is looked up in the current language each time, so it starts from the source
    // text and not from what the label shows. A subtitle from the options wins over the two
    // defaults and goes through the same lookup.
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    const QString line = options_.subtitle
                             ? *options_.subtitle
                             : (options_.childMode ? QStringLiteral("Tessaly · Player")
                                                   : QStringLiteral("Tessaly · My Team"));
    subtitle_->setText(copy.text(line));
}

void ZovuShell::goBack() {
    // A connected listener takes over the back action completely, and the shell does not pop as
    // well, which would go back twice if the listener navigates itself. With no listener the
    // nearest navigator pops the page, and without a navigator nothing happens.
    if (isSignalConnected(QMetaMethod::fromSignal(&ZovuShell::backRequested))) {
        Q_EMIT backRequested();
        return;
    }
    if (auto* navigator = app::Navigator::of(this))
        navigator->pop();
}

// --- panel ----------------------------------------------------------------------------------

ZovuPanel::ZovuPanel(QWidget* content, QColor accent, int padding, QWidget* parent)
    : QFrame(parent), accent_(accent) {
    setObjectName(QStringLiteral("zovu-panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    // Adding the content to the layout makes it a child of the panel, which from then on owns it.
    // A null content leaves an empty padded frame.
    if (content)
        layout->addWidget(content);
}

void paintZovuPanel(QPainter& p, const QRect& rect, const QColor& accent) {
    // The painter belongs to the caller, so its pen, brush and render hints are put back at the
    // end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor surface = zovuColor(zovu::kSurface);
    // The accent at 6 % laid over the surface, fading to the plain surface.
    QColor tinted;
    // Each channel is 94 % surface plus 6 % accent. With a surface red of 0.10 and an accent red
    // of 1.0 the result is 0.094 + 0.06 = 0.154. No alpha is passed, so the tint is opaque even
    // for a translucent accent.
    tinted.setRgbF(surface.redF() * 0.94f + accent.redF() * 0.06f,
                   surface.greenF() * 0.94f + accent.greenF() * 0.06f,
                   surface.blueF() * 0.94f + accent.blueF() * 0.06f);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0.0, tinted);
    gradient.setColorAt(1.0, surface);
    p.setPen(QPen(withAlpha(accent, 0.19), 1));
    p.setBrush(gradient);
    // A pen 1 pixel wide is centred on its path, so the half-pixel inset puts the border on whole
    // pixels and keeps it inside the rectangle.
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 26, 26);
    p.restore();
}

void paintZovuPanel(QWidget* widget, const QColor& accent) {
    // The key carries the accent with its alpha in hex, for example "zovu-panel:ffb6a0ff", so
    // panels of different accents do not share a key. The drawing function refers to accent by
    // reference and is valid only while this call runs.
    paintShared(widget, QStringLiteral("zovu-panel:") + QString::number(accent.rgba(), 16),
                [widget, &accent](QPainter& p) { paintZovuPanel(p, widget->rect(), accent); });
}

void ZovuPanel::paintEvent(QPaintEvent*) {
    // Drawn straight, as the tiles drawn to look like it draw theirs.
    QPainter p(this);
    paintZovuPanel(p, rect(), accent_);
}

// --- section --------------------------------------------------------------------------------

ZovuSection::ZovuSection(QString title, std::optional<QString> actionLabel,
                         std::function<void()> action, QWidget* parent)
    : QWidget(parent), title_(zovuLabel(title, this)) {
    setObjectName(QStringLiteral("zovu-section"));
    title_->setObjectName(QStringLiteral("zovu-section-title"));
    title_->setFont(familyFont(18, QFont::ExtraBold));
    title_->setInk(QColor::fromRgba(zovu::kText));
    title_->setAccessibleName(title);
    title_->setAccessibleDescription(QStringLiteral("heading"));
    // The button exists only when there is an action, so a label passed without one is ignored and
    // action_ stays null. place() checks for that.
    if (action) {
        // The kit's own "See all" is not translated.
        action_ = new QPushButton(actionLabel.value_or(QStringLiteral("See all")), this);
        action_->setObjectName(QStringLiteral("zovu-section-action"));
        action_->setFlat(true);
        action_->setMinimumHeight(48);
        action_->setCursor(Qt::PointingHandCursor);
        action_->setStyleSheet(QStringLiteral(
            "QPushButton { background: transparent; color: #B6A0FF; font-weight: 700; "
            "border: none; padding: 0 12px; }"));
        connect(action_, &QPushButton::clicked, this, [action] { action(); });
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 10);
    column->setSpacing(0);
    // The width is not known yet, so the section starts side by side and resizeEvent() corrects
    // it. The column has to be installed first, because place() fetches it through layout().
    place(false);
}

void ZovuSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both text scale and width count, as larger text needs stacking at a greater width. The scale
    // is read at this point, so a change of scale takes effect with the next resize.
    place(zovuSectionStacked(platform::textScaleFactor(), width()));
}

void ZovuSection::place(bool stacked) {
    // placed_ lets the first call through even though stacked_ may already hold the requested
    // value. Later calls with the same arrangement return here, so an ordinary resize does not
    // rebuild the row.
    if (placed_ && stacked == stacked_)
        return;
    placed_ = true;
    stacked_ = stacked;
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Title and button are children of the section, not of the row, so they outlive it and move to
    // the next one. removeItem() detaches the row without destroying it, which is why it is
    // deleted here.
    if (row_) {
        row_->removeWidget(title_);
        if (action_)
            row_->removeWidget(action_);
        column->removeItem(row_);
        delete row_;
    }
    // The two branches have different pointer types, so both are cast to the common base to give
    // the expression one type.
    row_ = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout)
                   : static_cast<QBoxLayout*>(new QHBoxLayout);
    row_->setSpacing(stacked ? 4 : 8);
    // Side by side, the stretch lets the title take the spare width and pushes the action to the
    // right edge. Stacked, a stretch would act on the height, so it is 0.
    row_->addWidget(title_, stacked ? 0 : 1);
    if (action_)
        row_->addWidget(action_, 0, stacked ? Qt::AlignLeft : Qt::Alignment());
    column->addLayout(row_);
}

// --- empty ----------------------------------------------------------------------------------

namespace {

QWidget* zovuEmptyRow(const QString& title, const QString& message, const QIcon& icon) {
    // Made without a parent; the ZovuPanel that receives the row as its content adopts it.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // With a null icon no label is added, so the texts start at the left edge with no gap in
    // front.
    if (!icon.isNull()) {
        auto* mark = new QLabel(row);
        mark->setObjectName(QStringLiteral("zovu-empty-icon"));
        QPixmap pm = icon.pixmap(26, 26);
        QPainter tint(&pm);
        // SourceIn keeps the icon's alpha and replaces its colour, so an icon of any colour comes
        // out lavender in its own shape.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pm.rect(), zovuColor(zovu::kLavender));
        // The painter has to let go of the pixmap before the label takes it.
        tint.end();
        mark->setPixmap(pm);
        layout->addWidget(mark, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    ui::TextLabel* heading = zovuLabel(title, row);
    heading->setObjectName(QStringLiteral("zovu-empty-title"));
    heading->setFont(familyFont(16, QFont::ExtraBold));
    heading->setInk(QColor::fromRgba(zovu::kText));
    column->addWidget(heading);
    ui::TextLabel* body = zovuLabel(message, row);
    body->setObjectName(QStringLiteral("zovu-empty-message"));
    column->addWidget(body);
    layout->addLayout(column, 1);
    return row;
}

} // namespace

ZovuEmpty::ZovuEmpty(QString title, QString message, QIcon icon, QWidget* parent)
    : ZovuPanel(zovuEmptyRow(title, message, icon), zovuColor(zovu::kLavender), 16, parent) {
    // Replaces the name set by the ZovuPanel constructor, so a style rule or lookup for
    // "zovu-panel" does not match this widget.
    setObjectName(QStringLiteral("zovu-empty"));
    setAccessibleName(title + QStringLiteral(". ") + message);
}

// --- notice ---------------------------------------------------------------------------------

ZovuNotice::ZovuNotice(QString text, QWidget* parent) : QFrame(parent), text_(zovuLabel({}, this)) {
    setObjectName(QStringLiteral("zovu-notice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("zovu-notice-icon"));
    mark->setPixmap(zovuGlyph(ZovuGlyph::Info, 22, zovuColor(zovu::kSky)));
    row->addWidget(mark, 0, Qt::AlignTop);
    text_->setObjectName(QStringLiteral("zovu-notice-text"));
    text_->setFont(familyFont(15));
    text_->setInk(QColor::fromRgba(zovu::kText));
    row->addWidget(text_, 1);
    // The constructor goes through setText() too, so the label and the accessible name agree from
    // the start.
    setText(std::move(text));
}

void ZovuNotice::setText(QString text) {
    text_->setText(text);
    // A live region: the changed accessible name is what gets read out.
    setAccessibleName(text);
}

QString ZovuNotice::text() const {
    // Read back from the label, which holds the single copy of the text.
    return text_->text();
}

void ZovuNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor sky = zovuColor(zovu::kSky);
    // Border and fill are both translucent, so unlike a ZovuPanel the notice lets the page behind
    // it show through.
    p.setPen(QPen(withAlpha(sky, 0.40), 1));
    p.setBrush(withAlpha(sky, 0.08));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

// --- destination ----------------------------------------------------------------------------

namespace {

QWidget* zovuDestinationRow(const QString& title, const QString& subtitle, const QIcon& icon,
                            const QColor& accent) {
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* circle = new QLabel(row);
    circle->setObjectName(QStringLiteral("zovu-destination-icon"));
    circle->setFixedSize(44, 44);
    // 88 pixels at ratio 2 make a disc 44 wide, the fixed size of the label.
    QPixmap disc(88, 88);
    disc.setDevicePixelRatio(2.0);
    disc.fill(Qt::transparent);
    {
        // The inner block ends the painter's life before the pixmap is given to the label.
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(accent, 0.15));
        p.drawEllipse(QRectF(0, 0, 44, 44));
        if (!icon.isNull()) {
            QPixmap pm = icon.pixmap(22, 22);
            QPainter tint(&pm);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pm.rect(), accent);
            tint.end();
            // The icon is centred: (44 - 22) / 2 = 11. The source rectangle is given in the
            // pixmap's own pixels, so an icon delivered at a higher density is still drawn 22
            // wide.
            p.drawPixmap(QRectF(11, 11, 22, 22), pm, QRectF(pm.rect()));
        }
    }
    circle->setPixmap(disc);
    layout->addWidget(circle, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    ui::TextLabel* heading = zovuLabel(title, row);
    heading->setObjectName(QStringLiteral("zovu-destination-title"));
    heading->setFont(familyFont(16, QFont::ExtraBold));
    heading->setInk(QColor::fromRgba(zovu::kText));
    column->addWidget(heading);
    ui::TextLabel* sub = zovuLabel(subtitle, row);
    sub->setObjectName(QStringLiteral("zovu-destination-subtitle"));
    sub->setFont(familyFont(14));
    sub->setInk(QColor::fromRgba(zovu::kMuted));
    column->addWidget(sub);
    layout->addLayout(column, 1);
    auto* arrow = new QLabel(row);
    arrow->setPixmap(zovuGlyph(ZovuGlyph::Forward, 18, zovuColor(zovu::kMuted)));
    layout->addWidget(arrow, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

ZovuDestination::ZovuDestination(QString title, QString subtitle, QIcon icon, QColor accent,
                                 std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent),
      panel_(new ZovuPanel(zovuDestinationRow(title, subtitle, icon, accent), accent, 14, this)) {
    setObjectName(QStringLiteral("zovu-destination"));
    // The button is the widget that must see the press. Without this attribute the panel on top
    // would receive the mouse events; it covers the panel's children as well.
    panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    // The 10 pixels below are part of the button, so destinations stacked without spacing still
    // appear apart.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(panel_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Title and subtitle are read out as one phrase, such as "Games. Play together"; an empty
    // subtitle leaves out the full stop and space.
    setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(". ") + subtitle);
    // A row without an action is disabled, so it takes neither clicks nor focus.
    setEnabled(bool(onTap));
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
    });
}

QSize ZovuDestination::sizeHint() const {
    // The size comes from the panel inside the layout, since the button has no text or icon of its
    // own to measure.
    return layout()->sizeHint();
}

QSize ZovuDestination::minimumSizeHint() const {
    return layout()->minimumSize();
}

void ZovuDestination::paintEvent(QPaintEvent*) {
    // At rest there is nothing to draw here, because panel_ paints the card itself.
    if (!hasFocus() && !isDown())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(panel_->accent(), isDown() ? 0.9 : 0.7), 2));
    p.setBrush(isDown() ? withAlpha(panel_->accent(), 0.08) : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(panel_->geometry()).adjusted(1, 1, -1, -1), 24, 24);
}

// --- orb ------------------------------------------------------------------------------------

namespace {

// Room around the circle for its shadow.
constexpr int kOrbMargin = 14;

} // namespace

ZovuOrb::ZovuOrb(ZovuOrbOptions options, QWidget* parent)
    : QAbstractButton(parent), options_(std::move(options)), press_(new QVariantAnimation(this)),
      look_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("zovu-orb"));
    // A size of 72 gives a widget of 72 + 28 = 100 pixels. A size of 40 is raised to 48 and gives
    // 76, while circle() still draws 40; the difference belongs to the press target that
    // hitButton() accepts.
    const int side = std::max(options_.size, 48) + 2 * kOrbMargin;
    setFixedSize(side, side);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(zovuPlainTip(options_.label));
    setAccessibleName(options_.label);
    // Checked is how a button tells assistive technology it is the selected one.
    setCheckable(true);
    setChecked(options_.selected);
    // Set directly, so an orb that starts out selected appears that way at once instead of
    // animating into it.
    selection_ = options_.selected ? 1.0 : 0.0;
    // Without an action the orb is reported disabled and takes no press.
    setEnabled(bool(options_.onTap));
    if (options_.onTap)
        setCursor(Qt::PointingHandCursor);
    if (!options_.icon.isNull()) {
        const int iconSide = qRound(options_.size * 0.4);
        // Tinted once here and kept, so paintEvent() just draws it. For an orb of 72 the icon side
        // is 28.8, rounded to 29.
        icon_ = options_.icon.pixmap(iconSide, iconSide);
        QPainter tint(&icon_);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(icon_.rect(), zovuColor(zovu::kText));
    }
    if (options_.picture) {
        // The orb becomes the picture's parent and so its owner. Mouse events pass through the
        // picture to the orb, or a press on it would be lost.
        options_.picture->setParent(this);
        options_.picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    press_->setEasingCurve(QEasingCurve::OutCubic);
    connect(press_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        // The picture is a separate child widget that the painter's scaling does not reach, so its
        // geometry follows each step of the press.
        placePicture();
        update();
    });
    look_->setEasingCurve(QEasingCurve::OutCubic);
    connect(look_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        selection_ = value.toDouble();
        update();
    });
    // Both directions start from the current scale_, so a release in the middle of the press
    // shrink grows back from there without a jump.
    connect(this, &QAbstractButton::pressed, this,
            [this] { animate(press_, scale_, kPressedScale, 110); });
    connect(this, &QAbstractButton::released, this, [this] { animate(press_, scale_, 1.0, 110); });
    // A selection click would sound here on a phone; the desktop gives no such feedback.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (options_.onTap)
            options_.onTap();
    });
}

void ZovuOrb::setSelected(bool selected) {
    if (selected == isChecked())
        return;
    setChecked(selected);
    animate(look_, selection_, selected ? 1.0 : 0.0, 180);
}

void ZovuOrb::animate(QVariantAnimation* animation, double from, double to, int milliseconds) {
    // Stopped first, so that a run still under way cannot overwrite the value set below or carry
    // on towards its old target.
    animation->stop();
    // The duration passes through the look's motion setting; a result of zero or less means no
    // animation.
    const int duration = ZovuLook::motion(this, milliseconds);
    if (duration <= 0) {
        // Jumps at once: the value is set as the animation's last step would set it.
        (animation == press_ ? scale_ : selection_) = to;
        placePicture();
        update();
        return;
    }
    animation->setDuration(duration);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

QSize ZovuOrb::sizeHint() const {
    return size();
}

QSize ZovuOrb::minimumSizeHint() const {
    return size();
}

QRectF ZovuOrb::circle() const {
    const double d = options_.size;
    // Centred on the widget's current size. The painting and the picture's placement both start
    // from this rectangle and so stay aligned.
    return QRectF((width() - d) / 2.0, (height() - d) / 2.0, d, d);
}

bool ZovuOrb::hitButton(const QPoint& pos) const {
    // The circle, and never less than a 48-pixel target around its centre.
    const QPointF c = QRectF(rect()).center();
    // For size 40 the radius is 24, for size 72 it is 36. Squared distances are compared, which
    // saves a square root, and the corners of the square widget do not count as a press.
    const double radius = std::max(options_.size, 48) / 2.0;
    const QPointF d = QPointF(pos) - c;
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

void ZovuOrb::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placePicture();
}

void ZovuOrb::placePicture() {
    if (!options_.picture)
        return;
    const QRectF c = circle();
    // Leaves 4 pixels on each side, where the ring is drawn: a circle of 72 gives a picture of 64
    // at rest. The press scale shrinks it together with the painted circle.
    const double inner = (c.width() - 8) * scale_;
    const QPointF centre = c.center();
    options_.picture->setGeometry(
        QRectF(centre.x() - inner / 2, centre.y() - inner / 2, inner, inner).toRect());
}

void ZovuOrb::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF c = circle();
    const QPointF centre = c.center();
    // Moving to the centre, scaling and moving back keeps the centre fixed; scaling alone would
    // pull the orb towards the top left corner.
    p.translate(centre);
    p.scale(scale_, scale_);
    p.translate(-centre);
    const double t = selection_;
    // Blends between the unselected and selected look. Halfway through, t is 0.5 and a blur of 12
    // to 22 gives 17. Alphas, ring width and ring colour use the same t, so they change together.
    auto mix = [t](double off, double on) { return off + (on - off) * t; };
    const QColor accent = options_.accent;
    const double r = c.width() / 2;

    // The shadow: 5 pixels below, softer and fainter when not selected.
    const double blur = mix(12, 22);
    QRadialGradient shadow(centre + QPointF(0, 5), r + blur / 2);
    // The colour is constant up to this stop and then fades out at the edge. With r = 36 and blur
    // 12 the outer radius is 42, so the stop lies at 36 / 42 * 0.8, about 0.69. It stays below 1
    // for any positive blur, so the two stops keep their order.
    shadow.setColorAt(r / (r + blur / 2) * 0.8, withAlpha(accent, mix(0.08, 0.23)));
    shadow.setColorAt(1.0, withAlpha(accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(centre + QPointF(0, 5), r + blur / 2, r + blur / 2);

    // Lit from the upper left: the accent fading through a faint tint into the surface.
    QRadialGradient fill(QPointF(centre.x() - 0.45 * r, centre.y() - 0.5 * r), 1.2 * c.width());
    fill.setColorAt(0.0, withAlpha(accent, mix(0.45, 0.90)));
    fill.setColorAt(0.5, withAlpha(accent, 0.14));
    fill.setColorAt(1.0, zovuColor(zovu::kSurface));
    // An opaque disc goes down first, because the gradient's accent stops are translucent and the
    // shadow would otherwise show through the orb.
    p.setBrush(zovuColor(zovu::kSurface));
    p.drawEllipse(c);
    p.setBrush(fill);
    p.drawEllipse(c);

    const QColor from = withAlpha(accent, 0.40);
    const QColor to = zovuColor(zovu::kLime);
    QColor ring;
    // Each channel is blended on its own, alpha included, from the accent at 40 % to the lime of a
    // selected orb.
    ring.setRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                 float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
    const double ringWidth = mix(1, 2);
    p.setPen(QPen(ring, ringWidth));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen width, so the ring grows inwards from 1 to 2 pixels while its outer
    // edge stays on the circle.
    p.drawEllipse(c.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));

    // A picture takes the place of the icon, which is still prepared in the constructor but not
    // drawn.
    if (!options_.picture && !icon_.isNull()) {
        // Measured in logical units, as the pixmap may hold more pixels than its size on screen
        // and would otherwise sit off centre.
        const QSizeF iconSize = icon_.deviceIndependentSize();
        p.drawPixmap(QPointF(centre.x() - iconSize.width() / 2, centre.y() - iconSize.height() / 2),
                     icon_);
    }
    if (hasFocus()) {
        p.setPen(QPen(zovuColor(zovu::kText), 2));
        // The focus ring lies 4 pixels outside the circle, within the margin, and scales with the
        // press since the painter's transform is still in force.
        p.drawEllipse(c.adjusted(-4, -4, 4, 4));
    }
}

// --- world label ----------------------------------------------------------------------------

ZovuWorldLabel::ZovuWorldLabel(bool arcadeWorld, QWidget* parent)
    : QWidget(parent),
      // The worlds' names are not translated.
      text_(plainLabel(arcadeWorld ? QStringLiteral("Lumarok · Razur")
                                   : QStringLiteral("Family Solar System · Raviz"),
                       this)) {
    setObjectName(arcadeWorld ? QStringLiteral("zovu-world-arcade")
                              : QStringLiteral("zovu-world-family"));
    const QColor colour = zovuColor(arcadeWorld ? zovu::kMint : zovu::kLavender);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 10);
    row->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("zovu-world-icon"));
    icon->setPixmap(zovuGlyph(arcadeWorld ? ZovuGlyph::Rocket : ZovuGlyph::Sparkle, 15, colour));
    row->addWidget(icon, 0, Qt::AlignTop);
    text_->setObjectName(QStringLiteral("zovu-world-text"));
    text_->setFont(familyFont(11, QFont::ExtraBold));
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(zovuCss(colour)));
    row->addWidget(text_, 1);
    // Taken from the label, so what is read out matches what is shown in either world.
    setAccessibleName(text_->text());
}

QString ZovuWorldLabel::text() const {
    return text_->text();
}

// --- divider --------------------------------------------------------------------------------

ZovuDivider::ZovuDivider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zovu-divider"));
    // The height includes the space around the line, so the divider brings its own spacing; the
    // paint code puts the 1-pixel line at half of it.
    setFixedHeight(kSpace);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ZovuDivider::sizeHint() const {
    return {kSpace, kSpace};
}

void ZovuDivider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(QRect(0, kSpace / 2, width(), 1), QColor::fromRgba(zovu::kDivider));
}

// --- sheet ----------------------------------------------------------------------------------

ZovuSheet::ZovuSheet(QWidget* page, ZovuSheetOptions options)
    : support::ModalLayer(page, {QColor(0, 0, 0, 150), true, true}),
      mainButton_(options.mainButton), panel_(new QFrame(this)), list_(new QVBoxLayout),
      panelColumn_(new QVBoxLayout(panel_)) {
    setObjectName(QStringLiteral("zovu-sheet-layer"));
    panel_->setObjectName(QStringLiteral("zovu-sheet"));
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    ZovuLook::applyTo(panel_);
    // The look goes on first, because setStyleSheet() replaces the whole sheet and these rules are
    // appended to the one read back. They are scoped to the panel by its object name, yet the
    // label and push button rules apply to the caller's content inside it as well.
    panel_->setStyleSheet(panel_->styleSheet() + QStringLiteral(R"(
QFrame#zovu-sheet { background: #101425; border: 1px solid rgba(255, 255, 255, 0.08);
  border-top-left-radius: 26px; border-top-right-radius: 26px; border-bottom: none; }
QFrame#zovu-sheet QLabel { color: #F5F6FF; }
QFrame#zovu-sheet QLabel#zovu-sheet-subtitle { color: #BCC6D9; }
QFrame#zovu-sheet QPushButton { background: #B6A0FF; color: #101425; border: none;
  border-radius: 18px; min-height: 48px; font-weight: 700; padding: 0 18px; }
QFrame#zovu-sheet QToolButton#zovu-sheet-close { background: transparent; border: none; }
QScrollArea#zovu-sheet-scroll, QWidget#zovu-sheet-list { background: transparent; }
)"));
    panelColumn_->setContentsMargins(18, 10, 18, 18);
    panelColumn_->setSpacing(10);
    auto* handle = new QFrame(panel_);
    handle->setObjectName(QStringLiteral("zovu-sheet-handle"));
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(QStringLiteral("background: #BCC6D9; border-radius: 2px;"));
    panelColumn_->addWidget(handle, 0, Qt::AlignHCenter);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new ui::TextLabel(options.title, 2, panel_);
    title->setObjectName(QStringLiteral("zovu-sheet-title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(familyFont(21, QFont::ExtraBold));
    titles->addWidget(title);
    if (options.subtitle) {
        auto* sub = new ui::TextLabel(*options.subtitle, 2, panel_);
        sub->setObjectName(QStringLiteral("zovu-sheet-subtitle"));
        sub->setTextFormat(Qt::PlainText);
        sub->setFont(familyFont(12));
        titles->addWidget(sub);
    }
    header->addLayout(titles, 1);
    auto* close = new QToolButton(panel_);
    close->setObjectName(QStringLiteral("zovu-sheet-close"));
    const QString closeText = FamilyV3Copy::of(page).text(QStringLiteral("Close"));
    close->setToolTip(closeText);
    close->setAccessibleName(closeText);
    close->setIcon(QIcon(zovuGlyph(ZovuGlyph::Close, 22, zovuColor(zovu::kText))));
    close->setIconSize(QSize(22, 22));
    close->setMinimumSize(48, 48);
    // Closing this way finishes the layer with an empty result.
    connect(close, &QToolButton::clicked, this, [this] { finish(std::nullopt); });
    header->addWidget(close, 0, Qt::AlignTop);
    panelColumn_->addLayout(header);

    auto* scroll = new QScrollArea(panel_);
    scroll->setObjectName(QStringLiteral("zovu-sheet-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* listWidget = new QWidget;
    listWidget->setObjectName(QStringLiteral("zovu-sheet-list"));
    // list_ was created without a parent and gets its owner here; items added afterwards become
    // children of listWidget.
    listWidget->setLayout(list_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    for (QWidget* item : options.content)
        list_->addWidget(item);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    // placeButton() counts on this stretch being the last item.
    list_->addStretch(1);
    scroll->setWidget(listWidget);
    // Has to follow setWidget(), which switches background filling on for the widget it takes;
    // filled, the list would hide the panel's own background.
    listWidget->setAutoFillBackground(false);
    panelColumn_->addWidget(scroll, 1);
    // The button is just adopted here. Its place depends on the height of the layer, so
    // placeContent() settles that through placeButton().
    if (mainButton_)
        mainButton_->setParent(panel_);
}

void ZovuSheet::placeButton(bool inList) {
    // Does nothing without a main button or when it already sits where it should. buttonPlaced_
    // lets the first call through, when buttonInList_ says nothing about a real position yet.
    if (!mainButton_ || (buttonPlaced_ && inList == buttonInList_))
        return;
    buttonPlaced_ = true;
    buttonInList_ = inList;
    // Removing a widget from a layout that does not hold it has no effect, so both are asked
    // without checking where the button was.
    list_->removeWidget(mainButton_);
    panelColumn_->removeWidget(mainButton_);
    if (inList) {
        // Last in the list, 18 below the content (before the closing stretch).
        list_->insertSpacing(list_->count() - 1, 8);
        list_->insertWidget(list_->count() - 1, mainButton_);
    } else {
        panelColumn_->addWidget(mainButton_);
    }
    // Changing a widget's parent hides it, as happened in the constructor, so it has to be shown
    // again.
    mainButton_->show();
}

void ZovuSheet::placeContent() {
    const int h = height();
    placeButton(zovuSheetButtonInList(h));
    // Limited to the layer's height, so that in a low window the top of the sheet with its close
    // button is not pushed out of view.
    const int sheetHeight = std::min(zovuSheetHeight(h), h);
    const int sheetWidth = std::min(width(), 760);
    // Centred across and resting on the bottom edge. A layer 1000 wide gives a sheet of 760 that
    // starts at x = 120; one of 400 is filled from side to side.
    panel_->setGeometry((width() - sheetWidth) / 2, h - sheetHeight, sheetWidth, sheetHeight);
    panel_->raise();
}

bool ZovuSheet::onContent(const QPoint& point) const {
    // The point has to be in the layer's coordinates, as panel_ is its direct child and geometry()
    // is relative to the parent. The test uses the full rectangle, so the rounded top corners
    // count as content.
    return panel_->geometry().contains(point);
}

} // namespace tessaly::family
