/*
 * Draws the parent's home: a navigation with four entries, a header with the unread badge, and the
 * open tab in one scroll area. setInput(), showTab(), a language change and a revision change all
 * end in rebuild(), which compares what is shown with input_ and keeps what it can: the shell, the
 * header, the Home tab's frame, child cards and feed parts. String keys stand for what a kept part
 * shows, so anything newly drawn has to enter its key or be updated separately, as the badge and
 * portraits are. Replaced parts are hidden at once and deleted later.
 */
#include "app/screens/family_home/parent_family_home.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/family_home/parent_feedback.h"
#include "app/screens/family_home/home_feed_tile.h"
#include "app/screens/family_home/home_measured.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_look.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/learning_worlds.h"
#include "app/screens/family_presentation/provider_mark.h"
#include "app/screens/support/learning_world_guide.h"
#include "app/services/scope_changes.h"
#include "app/ui/laid_out_button.h"
#include "app/ui/language_scope.h"
#include "app/ui/outside_text.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/text_label.h"
#include "app/ui/theme.h"
#include "app/ui/zovu_look.h"
#include "app/widgets/flow_layout.h"

#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <utility>

namespace tessaly::family {

namespace {

// Each string is a tab's id and its copy key at once: tab_ is compared with these constants, and
// buildHeader() passes tab_ to copy.text() for the title. A changed word therefore needs a
// matching entry in the copy.
const QString kHomeTab = QStringLiteral("Home");
const QString kCalendarTab = QStringLiteral("Calendar");
const QString kPlayersTab = QStringLiteral("Players");
const QString kTeamTab = QStringLiteral("My Team");

QLabel* homeLine(const QString& text, QRgb colour, const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Without this a QLabel guesses the format, and text that looks like markup would be drawn as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    label->setObjectName(name);
    // name() gives the colour as #RRGGBB, so any transparency in `colour` is dropped here.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name()));
    return label;
}

// A line that holds outside text (a name): cut to its column in at most `lines` lines.
QLabel* homeOutsideLine(const QString& text, QRgb colour, const QString& name, int lines,
                        QWidget* parent) {
    auto* label = new ui::TextLabel(ui::TextLabel::Outside{lines}, parent);
    label->setText(text);
    label->setObjectName(name);
    label->setInk(QColor::fromRgba(colour));
    return label;
}

QPushButton* homeTextButton(const QString& text, const QString& name, std::function<void()> onTap,
                            QWidget* parent, const QIcon& icon = {}) {
    // A button reads "&" as a shortcut mark; these texts mean the character.
    auto* button = new QPushButton(icon, QString(text).replace(u'&', QStringLiteral("&&")), parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-align: left; border: none; "
                                         "padding: 8px 4px; font-weight: 600; }")
                              .arg(QColor::fromRgba(zovu::kLavender).name()));
    // An empty callback leaves a button that can be clicked and does nothing. The button is also
    // the connection's context, so the stored callback goes with it.
    QObject::connect(button, &QPushButton::clicked, button, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return button;
}

// The bell's count at the bell's top right corner.
void placeBadge(QLabel* badge, qint64 unread) {
    if (!badge)
        return;
    badge->setText(ParentFamilyHome::badgeText(unread));
    badge->adjustSize();
    // The bell is 44 wide (see buildHeader()), so the badge's right edge meets the bell's: 16 wide
    // it stands at x = 28, and 30 wide at x = 14. adjustSize() has to come first, since the
    // position depends on the width of the new text. A count of zero or less gives an empty text
    // and hides the badge.
    badge->move(44 - qMax(16, badge->width()), 0);
    badge->setVisible(unread > 0);
}

std::optional<QString> homeGradeLine(const FamilyChildSummary& child) {
    return schoolGradeLabel(child.schoolGrade);
}

QColor homeAccent(const FamilyChildSummary& child) {
    return child.world ? child.world->colour : QColor::fromRgba(zovu::kSky);
}

// A part of the page made inside the slot that measures it for the page's layout.
template <typename Make> HomeMeasured* measured(QWidget* parent, Make&& make) {
    // `make` gets the slot as the parent for its widget, so the part is built where it will stay
    // and hold() has nothing to move. A null from `make` would leave the slot empty.
    auto* slot = new HomeMeasured(parent);
    slot->hold(make(static_cast<QWidget*>(slot)));
    return slot;
}

// The parent's home columns: side by side from the desktop workspace on.
QWidget* homeStack(const std::vector<QWidget*>& widgets, int spacing, QWidget* parent) {
    // Stacks the widgets from top to bottom in the given order. Nulls are skipped, so a caller may
    // pass a factory's result unchecked, and an empty list gives an empty box to be filled
    // afterwards, as buildHeader() does.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* w : widgets)
        if (w)
            column->addWidget(w);
    return box;
}

// The family backdrop kept as a picture: its gradient over the whole window is the largest fill
// of a frame, and every rebuild of a tab repaints it.
class HomeBackdrop : public ZovuBackdrop {
public:
    using ZovuBackdrop::ZovuBackdrop;

protected:
    void paintEvent(QPaintEvent* event) override {
        const qreal ratio = devicePixelRatioF();
        // Rounded up so that the picture covers the last partial pixel: a width of 801 at a ratio
        // of 1.25 is 1001.25 pixels and needs 1002. The picture is painted again only when this
        // size or the ratio changes, so repaints at the same size are plain copies.
        const QSize pixels(qCeil(width() * ratio), qCeil(height() * ratio));
        if (picture_.size() != pixels || picture_.devicePixelRatio() != ratio) {
            picture_ = QPixmap(pixels);
            // Set before the painter opens, so that the gradient and rect() below can use the
            // widget's own units and still fill every pixel of the picture.
            picture_.setDevicePixelRatio(ratio);
            QPainter p(&picture_);
            QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
            gradient.setColorAt(0.0, QColor::fromRgba(kStops[0]));
            gradient.setColorAt(0.5, QColor::fromRgba(kStops[1]));
            gradient.setColorAt(1.0, QColor::fromRgba(kStops[2]));
            p.fillRect(rect(), gradient);
        }
        // Only the exposed rectangle is copied. The source is counted in the picture's pixels and
        // the target in widget units, hence the ratio: at ratio 2, an exposed area of 100 by 50 at
        // (10, 20) is read from 200 by 100 pixels at (20, 40).
        QPainter p(this);
        p.drawPixmap(
            event->rect(), picture_,
            QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
    }

private:
    QPixmap picture_;
};

// The learning-team panels: two a row from 800 wide at a text scale below 1.5, 16 apart.
class TeamPanelFlow : public QWidget {
public:
    explicit TeamPanelFlow(std::vector<QWidget*> panels, QWidget* parent)
        : QWidget(parent), panels_(std::move(panels)) {
        setObjectName(QStringLiteral("parent-family-team-panels"));
        // The layout gets the same arrange() for measuring and for placing, told apart by `apply`,
        // so the height it reports and the positions it sets come from one calculation.
        auto* layout = new widgets::ArrangedLayout(
            this, [this](const QRect& area, bool apply) { return arrange(area.width(), apply); },
            640);
        for (QWidget* panel : panels_) {
            panel->setParent(this);
            layout->addWidget(panel);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    static int columnsFor(int width) {
        return width >= 800 && platform::textScaleFactor() < 1.5 ? 2 : 1;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // The cast holds because arrange() with `apply` false only asks the panels for their
        // heights; setGeometry() is reached only when `apply` is true.
        return const_cast<TeamPanelFlow*>(this)->arrange(width, false);
    }
    QSize sizeHint() const override { return QSize(640, heightForWidth(640)); }
    // The floor of 320 keeps a very small present width from asking for the height of texts
    // wrapped almost word by word.
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(qMax(width(), 320))); }

private:
    // Fills the rows from left to right and returns the total height. At 800 wide two columns give
    // cells of (800 - 16) / 2 = 392, the second one at x = 408. A row is as tall as its tallest
    // panel, and a shorter neighbour keeps its own height. The gap after the last row is taken off
    // again: rows of 200 and 150 add up to 382 and return 366. Without panels the sum is -16,
    // which becomes 0.
    int arrange(int width, bool apply) {
        const int columns = columnsFor(width);
        const int cell = (width - 16 * (columns - 1)) / columns;
        int y = 0;
        for (size_t i = 0; i < panels_.size(); i += size_t(columns)) {
            int rowHeight = 0;
            for (int c = 0; c < columns && i + size_t(c) < panels_.size(); ++c) {
                QWidget* panel = panels_[i + size_t(c)];
                const int h = panel->hasHeightForWidth() ? panel->heightForWidth(cell)
                                                         : panel->sizeHint().height();
                rowHeight = qMax(rowHeight, h);
                if (apply)
                    panel->setGeometry(c * (cell + 16), y, cell, h);
            }
            y += rowHeight + 16;
        }
        return qMax(0, y - 16);
    }

    std::vector<QWidget*> panels_;
};

} // namespace

ParentFamilyHome::ParentFamilyHome(ParentFamilyHomeInput input,
                                   widgets::LearnerComponentServices services, QWidget* parent)
    : ui::WindowSizeFollower(parent), input_(std::move(input)), services_(std::move(services)),
      revision_(SessionScopeChanges::revision()) {
    setObjectName(QStringLiteral("parent-family-home"));
    holder_ = new QVBoxLayout(this);
    holder_->setContentsMargins(0, 0, 0, 0);
    // Started without waiting for it: the page does not need the preference to be drawn, and
    // createMenu() asks for the current state each time the menu opens.
    async::detach(QStringLiteral("family.sounds"), ParentFeedback::load());
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this] { rebuild(); });
    // The shortcut belongs to this widget rather than to the body, so it outlives every rebuild.
    // It reads input_ when pressed, and once the session has changed it starts nothing.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] {
        if (!changed_ && input_.onRefresh)
            async::detach(QStringLiteral("family.home.refresh"), input_.onRefresh());
    });
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { rebuild(); });
}

// The old input ends here, and with it every reference into it, such as a child or a feed item.
// Code that may lead here through a callback has to work from a copy, as openChild() does.
void ParentFamilyHome::setInput(ParentFamilyHomeInput input) {
    input_ = std::move(input);
    rebuild();
}

// The second entry is Calendar when there is at least one world and a schedule to open, otherwise
// Players. Calendar is not a tab of this page, as choose() hands it to a callback. Players stays
// reachable through the "All players" button even while the navigation shows Calendar, so tab_ can
// hold an id that is not in this list.
QStringList ParentFamilyHome::tabEntries(const ParentFamilyHomeInput& input) {
    const bool calendar = !input.worlds.empty() && bool(input.onOpenSchedule);
    return {kHomeTab, calendar ? kCalendarTab : kPlayersTab, kTeamTab, QStringLiteral("You")};
}

// Zero and negative counts give an empty text, 1 to 99 the number itself, and 100 or more "99+".
QString ParentFamilyHome::badgeText(qint64 unread) {
    if (unread <= 0)
        return QString();
    return unread > 99 ? QStringLiteral("99+") : QString::number(unread);
}

// Takes an id from the navigation. Calendar is dealt with before the comparison with tab_, because
// it never becomes the open tab and so may be chosen repeatedly. Choosing the tab that is already
// open gives neither a sound nor a rebuild.
void ParentFamilyHome::choose(const QString& entry) {
    if (changed_)
        return;
    if (entry == kCalendarTab) {
        if (input_.onOpenSchedule)
            input_.onOpenSchedule();
        return;
    }
    if (entry == tab_)
        return;
    showTab(entry, true);
}

// Has no check of changed_ of its own: rebuild() compares the revision first, so a switch after a
// change of session ends in the message and not in the tab.
void ParentFamilyHome::showTab(const QString& tab, bool sound) {
    if (sound)
        async::detach(QStringLiteral("family.sounds"), ParentFeedback::tap());
    tab_ = tab;
    rebuild();
}

QIcon ParentFamilyHome::glyph(const QString& text, QColor colour) {
    // An invalid colour stands for the normal text colour. It is settled before the key is made,
    // so asking with and without that colour finds the same icon. The application font is part of
    // the key too, as another font draws another glyph.
    if (!colour.isValid())
        colour = QColor::fromRgba(zovu::kText);
    // Drawing a glyph looks its font up each time; every rebuild draws the same few again.
    const QString key =
        text + u'|' + colour.name(QColor::HexArgb) + u'|' + QApplication::font().key();
    auto found = glyphs_.constFind(key);
    if (found == glyphs_.cend())
        found = glyphs_.insert(key, ui::glyphIcon(text, 24, colour));
    return *found;
}

void ParentFamilyHome::windowChanged() {
    fitWidth();
}

// Worked through with the wide limit of 1360: a viewport of 1600 leaves (1600 - 1360) / 2 = 120 on
// each side, while one of 1300 gives -30 and falls back to 20. The check above the sum is needed
// because window and resize events can arrive while there is no shell or no content in it.
void ParentFamilyHome::fitWidth() {
    if (!column_ || !scroll_)
        return;
    // The content keeps its limit and stands centred: the side margins take the rest.
    const int limit = ui::desktopWorkspaceAvailable(this) ? 1360 : 960;
    const int side = qMax(20, (scroll_->viewport()->width() - limit) / 2);
    column_->layout()->setContentsMargins(side, 16, side, 24);
}

// The viewport is watched and not this widget, since it also changes its width when the scroll bar
// comes or goes, with this widget's size staying the same. The event is passed on to the base
// class in either case.
bool ParentFamilyHome::eventFilter(QObject* watched, QEvent* event) {
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize)
        fitWidth();
    return ui::WindowSizeFollower::eventFilter(watched, event);
}

// The order of the steps carries the result: the session check, the shell, saving the scroll
// position, the header, the tab, the notice, showing the new parts, and last the scroll position
// again. Calling it with unchanged input is allowed; on the Home tab it then keeps the header, the
// cards and the feed parts whose keys match.
void ParentFamilyHome::rebuild() {
    changed_ = revision_ != SessionScopeChanges::revision();
    if (changed_) {
        if (body_) {
            holder_->removeWidget(body_);
            body_->hide();
            body_->deleteLater();
        }
        // With scroll_ cleared, fitWidth() and eventFilter() ignore the page that is on its way
        // out, and a later rebuild that gets past this check makes a new shell.
        scroll_ = nullptr;
        navigation_ = nullptr;
        // Not translated: the scope that chose the language has gone.
        auto* centre = new QWidget(this);
        auto* column = new QVBoxLayout(centre);
        auto* text = homeLine(QStringLiteral("Your account changed. Please reopen My Team."),
                              zovu::kText, QStringLiteral("parent-family-changed"), centre);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text, 1, Qt::AlignCenter);
        auto* page = new ZovuBackdrop(centre);
        ZovuLook::applyTo(page);
        body_ = page;
        holder_->addWidget(page);
        return;
    }

    // The shell (look, navigation, scroll area) outlives a data refresh; only the content
    // under it is rebuilt, which keeps a refresh to the cost of the tab itself.
    const QStringList entries = tabEntries(input_);
    const bool afrikaans = ui::TessalyCopy::of(this).isAfrikaans();
    // Besides a missing shell, only a change of the entries, Players to Calendar or back, asks for
    // a new one. Other new input and a new language leave it standing.
    if (!body_ || !scroll_ || !navigation_ || entries != navigationEntries_) {
        buildShell(entries);
    } else {
        if (afrikaans != navigationAfrikaans_) {
            // The navigation takes its labels again only on a language event, and the rail
            // finds the selected row by its label in the new language.
            QEvent changed(QEvent::LanguageChange);
            // sendEvent() delivers before it returns, so the new labels are there when
            // setSelectedId() runs.
            QCoreApplication::sendEvent(navigation_, &changed);
        }
        navigation_->setSelectedId(tab_);
    }
    navigationAfrikaans_ = afrikaans;

    // The position is filed under shownTab_, so this has to come before shownTab_ takes the new
    // tab and before the content changes its height. After buildShell() it does nothing: that
    // method has saved the position itself and cleared column_, so the new bar's 0 does not
    // overwrite the saved value.
    keepScrollPosition();
    const QString previousTab = shownTab_;
    shownTab_ = tab_;

    QPointer<ParentFamilyHome> self(this);
    // The content widget lives as long as the shell and only its parts are made again: a new
    // content widget had the scroll area measure the whole page before its polish, and taking
    // the old one out restyled all of it on its way to deletion.
    QWidget* content = column_;
    if (!content) {
        content = new QWidget(stage());
        content->setObjectName(QStringLiteral("parent-family-content"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 16, 20, 24);
        column->setSpacing(16);
        column_ = content;
        // Sized already, the scroll area skips measuring the content's preferred size.
        content->resize(scroll_->viewport()->size());
        scroll_->setWidget(content);
        // QScrollArea::setWidget() switches the background fill on, so it is switched off after
        // that call; otherwise the content would cover the backdrop.
        content->setAutoFillBackground(false);
        fitWidth();
    }
    auto* column = static_cast<QVBoxLayout*>(content->layout());
    const bool sameTab = previousTab == tab_;
    const QString headerKey = this->headerKey();
    // The unread count is missing from the key on purpose of cost alone: a kept header gets it
    // through placeBadge() below. A change of tab always makes a new header, as the title depends
    // on the tab.
    const bool keepHeader = headerSlot_ && sameTab && headerKey == headerKey_;
    const bool keepHome = tab_ == kHomeTab && sameTab && homeTab_ && playersSlot_ && feedSlot_;
    // The old parts may own the button whose click led here, so they go later.
    while (QLayoutItem* item = column->takeAt(0)) {
        // takeAt() and the delete below concern the layout's item, not the widget, which stays a
        // child of the content. That is how the header and the Home tab can leave the layout here
        // and be added again further down. The stretch at the end has no widget, hence the null
        // check.
        QWidget* old = item->widget();
        if (old && old != headerSlot_ && !(keepHome && old == homeTab_)) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    std::vector<QWidget*> parts;
    const auto add = [&](QWidget* part, Qt::Alignment alignment = {}) {
        column->addWidget(part, 0, alignment);
        // A part that was already shown or hidden explicitly is left alone. This matters for a
        // HomeMeasured that has hidden itself along with its part: showing it below would open an
        // empty slot.
        if (!part->testAttribute(Qt::WA_WState_ExplicitShowHide))
            parts.push_back(part);
    };
    // Each part is made inside the content it stays in: a widget moved to another parent has
    // its style worked out again, with everything inside it.
    if (!headerSlot_)
        headerSlot_ = new HomeMeasured(content);
    if (keepHeader) {
        placeBadge(header_->findChild<QLabel*>(QStringLiteral("home-inbox-badge")),
                   input_.unreadCount);
    } else {
        header_ = buildHeader(headerSlot_);
        headerSlot_->hold(header_);
        headerKey_ = headerKey;
    }
    add(headerSlot_);
    if (keepHome) {
        // On a kept Home tab both columns are updated inside their slots. The feed's own widget
        // stays and only its children change, so the slot needs no new hold().
        refreshPlayers();
        fillFeed(feedSlot_->part());
        add(homeTab_);
    } else {
        // Cleared before the tab is built, because only buildHomeTab() sets it again. On another
        // tab it stays null, so the way back to Home builds the columns anew instead of keeping
        // ones already marked for deletion.
        homeTab_ = nullptr;
        add(buildTab(content));
    }
    // The notice and its retry button come below the content of whichever tab is open and are made
    // again at every rebuild. The button looks up onRetry when it is clicked.
    if (input_.notice) {
        const FamilyV3Copy copy = FamilyV3Copy::of(this);
        auto* notice = new ZovuNotice(*input_.notice, content);
        notice->setObjectName(QStringLiteral("parent-family-notice"));
        add(notice);
        add(homeTextButton(
                copy.text(QStringLiteral("Try again")), QStringLiteral("parent-family-retry"),
                [self] {
                    if (self && self->input_.onRetry)
                        self->input_.onRetry();
                },
                content),
            Qt::AlignLeft);
    }
    column->addStretch(1);
    // A part added to a shown page would show only on the next turn of the loop, after the
    // frame that no longer has the old ones.
    if (content->isVisible())
        for (QWidget* part : parts)
            part->show();

    // A tab not seen before starts at 0. The value is set from a timer because the bar gets its
    // new range only once the content is laid out. Until then pendingScroll_ holds it, so a second
    // rebuild in between saves the wanted position and not the bar's passing one. The timer gives
    // up when the shell was replaced or another position is pending; of two timers for the same
    // position, the first sets it and the second finds nothing pending.
    const int position = scrollPositions_.value(tab_, 0);
    pendingScroll_ = position;
    QPointer<QScrollArea> kept(scroll_);
    QTimer::singleShot(0, scroll_, [self, kept, position] {
        if (!kept || !self || self->scroll_ != kept || self->pendingScroll_ != position)
            return;
        self->pendingScroll_.reset();
        kept->verticalScrollBar()->setValue(position);
    });
}

QWidget* ParentFamilyHome::stage() {
    // Built inside the styled shell, a widget is polished once rather than again on the move.
    return scroll_ ? scroll_->viewport() : static_cast<QWidget*>(this);
}

// Saves under shownTab_ and not tab_, which showTab() has already moved to the next tab. There is
// nothing to save before the first content or while the session message is shown.
void ParentFamilyHome::keepScrollPosition() {
    if (!scroll_ || !column_ || shownTab_.isEmpty())
        return;
    scrollPositions_.insert(shownTab_, pendingScroll_ ? *pendingScroll_
                                                      : scroll_->verticalScrollBar()->value());
    pendingScroll_.reset();
}

void ParentFamilyHome::buildShell(const QStringList& entries) {
    if (body_) {
        keepScrollPosition();
        holder_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    // These three live inside the body that was just marked for deletion. With null in them,
    // rebuild() makes the content, the header slot and the Home tab again under the new viewport.
    column_ = nullptr;
    headerSlot_ = nullptr;
    homeTab_ = nullptr;
    navigationEntries_ = entries;
    // The order has to follow tabEntries(). Just the second place varies, so it alone is read from
    // `entries`.
    std::vector<FamilyNavItem> items{
        {kHomeTab, glyph(QStringLiteral("⌂"))},
        {entries[1], glyph(entries[1] == kCalendarTab ? QStringLiteral("▦") : QStringLiteral("☺"))},
        {kTeamTab, glyph(QStringLiteral("♥"))},
        {QStringLiteral("You"), glyph(QStringLiteral("●"))}};
    QPointer<ParentFamilyHome> self(this);
    // The choice is put off to the next turn of the loop, because choose() may replace the shell
    // and with it the navigation that is still handling this click. The pointer is checked again
    // there, as the page may go in between.
    auto* navigation = new FamilyNavigation(tab_, items, [self](const QString& id) {
        if (self)
            QTimer::singleShot(0, self, [self, id] {
                if (self)
                    self->choose(id);
            });
    });
    navigation_ = navigation;

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("parent-family-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->viewport()->installEventFilter(this);
    scroll_ = scroll;

    auto* workspace = new ui::DesktopWorkspace(scroll, navigation);
    auto* page = new HomeBackdrop(workspace);
    ZovuLook::applyTo(page);
    body_ = page;
    holder_->addWidget(page);
}

QWidget* ParentFamilyHome::buildHeader(QWidget* parent) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("parent-family-header"));
    const bool home = tab_ == kHomeTab;
    const QString name = input_.guardianName.trimmed();
    // A guardian's name made of spaces counts as none and gives the general greeting. On the other
    // tabs the tab's id is looked up as the title's copy key.
    const QString title =
        home ? (name.isEmpty() ? copy.text(QStringLiteral("Welcome home"))
                               : copy.format(QStringLiteral("Hello, {name}"),
                                             {{QStringLiteral("name"),
                                               ui::isolatedOutsideText(input_.guardianName)}}))
             : copy.text(tab_);
    // Made empty first, so that the labels below can be built inside it instead of being moved
    // into it.
    QWidget* titles = homeStack({}, 4, header);
    auto* titleLabel =
        homeOutsideLine(title, zovu::kText, QStringLiteral("parent-family-title"), 2, titles);
    QFont font = titleLabel->font();
    font.setPixelSize(26);
    font.setWeight(QFont::Bold);
    titleLabel->setFont(font);
    titles->layout()->addWidget(titleLabel);
    if (home)
        titles->layout()->addWidget(
            homeLine(copy.text(QStringLiteral("A little progress, every day.")), zovu::kMuted,
                     QStringLiteral("parent-family-subtitle"), titles));

    QPointer<ParentFamilyHome> self(this);
    auto* actions = new QWidget(header);
    auto* bell = new QToolButton(actions);
    bell->setObjectName(QStringLiteral("parent-family-bell"));
    bell->setToolTip(copy.text(QStringLiteral("All updates")));
    bell->setAccessibleName(copy.text(QStringLiteral("All updates")));
    bell->setIcon(glyph(QStringLiteral("🔔")));
    bell->setFixedSize(44, 44);
    bell->setAutoRaise(true);
    connect(bell, &QToolButton::clicked, this, [self] {
        if (self && self->input_.onOpenUpdates)
            self->input_.onOpenUpdates();
    });
    auto* badge = new QLabel(bell);
    // rebuild() finds the badge by this name when it keeps the header. The badge lies on the bell
    // outside any layout, so placeBadge() sets its position by hand.
    badge->setObjectName(QStringLiteral("home-inbox-badge"));
    badge->setTextFormat(Qt::PlainText);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; color: #101425; border-radius: 8px; "
                                        "font-size: 10px; font-weight: 700; padding: 0 4px;")
                             .arg(QColor::fromRgba(zovu::kPeach).name()));
    badge->setMinimumWidth(16);
    placeBadge(badge, input_.unreadCount);

    auto* more = new QToolButton(actions);
    more->setObjectName(QStringLiteral("parent-family-menu"));
    more->setToolTip(copy.text(QStringLiteral("More options")));
    more->setAccessibleName(copy.text(QStringLiteral("More options")));
    more->setIcon(glyph(QStringLiteral("⋮")));
    more->setFixedSize(44, 44);
    more->setAutoRaise(true);
    // The menu is made at each opening and deleted when it closes, so the checked language and the
    // wording of the sound entry fit the present state. `more` is the button that sends the signal
    // and so exists while this runs. The shift to the left lines up the right edges: for a button
    // 44 wide and a menu 240 wide it is 44 - 240 = -196.
    connect(more, &QToolButton::clicked, this, [self, more] {
        if (!self)
            return;
        QMenu* menu = self->createMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Right-aligned under the button, so it stays inside the window.
        menu->popup(
            more->mapToGlobal(QPoint(more->width() - menu->sizeHint().width(), more->height())));
    });

    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    actionRow->addWidget(bell);
    actionRow->addWidget(more);

    // Narrow and large text: the actions right-aligned above the title.
    const bool stacked = platform::textScaleFactor() > 1.5 && width() > 0 && width() < 360 + 40;
    // headerKey() repeats this test and must stay equal to it, or a kept header would hold on to
    // the wrong arrangement. At a text scale of 1.6 a width of 399 is stacked and 400 is not. A
    // width of 0 counts as wide.
    if (stacked) {
        auto* columnLayout = new QVBoxLayout(header);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->addWidget(actions, 0, Qt::AlignRight);
        columnLayout->addWidget(titles);
    } else {
        auto* rowLayout = new QHBoxLayout(header);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(titles, 1);
        rowLayout->addWidget(actions, 0, Qt::AlignTop);
    }
    return header;
}

QMenu* ParentFamilyHome::createMenu() {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    const ui::TessalyCopy interfaceCopy = ui::TessalyCopy::of(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("parent-family-menu-list"));
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 32px; padding: 8px 24px; }"));
    QPointer<ParentFamilyHome> self(this);
    const auto language = [self, menu](const QString& code, const QString& label) {
        QAction* action = menu->addAction(label);
        action->setObjectName(QStringLiteral("parent-family-language-") + code);
        action->setCheckable(true);
        // Comparing the two truths checks one entry of the pair: in English "en" gives false ==
        // false, so it is checked, and "af" gives true == false, so it is not.
        action->setChecked(self && (code == u"af") == ui::TessalyCopy::of(self).isAfrikaans());
        QObject::connect(action, &QAction::triggered, menu, [self, code] {
            if (self)
                async::detach(QStringLiteral("family.home.language"),
                              ui::TessalyLanguageScope::select(self, code));
        });
    };
    // The language names stay as they are in both languages.
    language(QStringLiteral("en"), QStringLiteral("English"));
    language(QStringLiteral("af"), QStringLiteral("Afrikaans"));
    QAction* worlds = menu->addAction(interfaceCopy.text(QStringLiteral("worlds.connect")));
    worlds->setObjectName(QStringLiteral("parent-family-connect-world"));
    connect(worlds, &QAction::triggered, this, [self] {
        if (self && self->input_.onConnectWorld)
            self->input_.onConnectWorld();
    });
    menu->addSeparator();
    // A lone "&" would mark a shortcut and vanish from the label.
    QAction* settings = menu->addAction(copy.text(QStringLiteral("Account & settings"))
                                            .replace(QLatin1Char('&'), QStringLiteral("&&")));
    settings->setObjectName(QStringLiteral("parent-family-settings"));
    connect(settings, &QAction::triggered, this, [self] {
        if (self && self->input_.onOpenSettings)
            self->input_.onOpenSettings();
    });
    // The label offers the opposite of the state at opening, while the handler reads the state
    // again when it is chosen and saves the opposite of that.
    const bool on = ParentFeedback::enabled();
    QAction* sounds = menu->addAction(copy.text(on ? QStringLiteral("Turn interface sounds off")
                                                   : QStringLiteral("Turn interface sounds on")));
    sounds->setObjectName(QStringLiteral("parent-family-sounds"));
    connect(sounds, &QAction::triggered, this, [self] {
        if (self)
            ui::runOn(self, self->saveSounds(!ParentFeedback::enabled()));
    });
    QAction* problem = menu->addAction(copy.text(QStringLiteral("Report a problem")));
    problem->setObjectName(QStringLiteral("parent-family-report"));
    connect(problem, &QAction::triggered, this, [self] {
        // The report gets the tab's id, which stays the same in both languages, and not the
        // translated title.
        if (self && self->input_.onReportProblem)
            self->input_.onReportProblem(self->tab_);
    });
    return menu;
}

// Any exception while saving counts as not saved and ends here, so the caller has nothing to
// catch. Success stays silent, since the menu shows the new state the next time it opens.
async::OwnedTask ParentFamilyHome::saveSounds(bool on) {
    bool saved = true;
    try {
        auto save = ParentFeedback::setEnabled(on);
        co_await std::move(save);
    } catch (...) {
        saved = false;
    }
    // Tested after the wait and not before it: the session may have changed in the meantime, and
    // then a message about the old one would be out of place.
    if (saved || changed_ || !header_)
        co_return;
    if (auto* host = ui::SnackBarHost::of(this))
        host->showNotice(FamilyV3Copy::of(this).text(
                             QStringLiteral("Couldn’t save sound preference. Try again.")),
                         4000);
}

QWidget* ParentFamilyHome::buildTab(QWidget* parent) {
    if (tab_ == kHomeTab)
        return buildHomeTab(parent);
    if (tab_ == kPlayersTab)
        return buildPlayers(false, parent);
    if (tab_ == kTeamTab)
        return buildTeamTab(parent);
    // Every id other than the three above lands on this page. A factory may return null, as
    // homeStack() skips it.
    std::vector<QWidget*> parts;
    for (const FamilyComponent& make : input_.youPage)
        if (make)
            parts.push_back(make());
    QWidget* you = homeStack(parts, 12, parent);
    you->setObjectName(QStringLiteral("parent-family-you"));
    return you;
}

QWidget* ParentFamilyHome::buildHomeTab(QWidget* parent) {
    // The two columns take their place empty and are filled there.
    QWidget* players = nullptr;
    QWidget* feed = nullptr;
    auto* playersSlot =
        measured(parent, [&](QWidget* slot) { return players = playersBox(true, slot); });
    auto* feedSlot = measured(parent, [&](QWidget* slot) { return feed = feedBox(slot); });
    auto* columns = new ui::DesktopColumns(playersSlot, feedSlot, 1, 1, parent);
    columns->setObjectName(QStringLiteral("parent-family-home-tab"));
    fillPlayers(players, true);
    // An earlier feed's parts may still exist while they wait for deletion. Left in the list, they
    // would match by key in fillFeed() and be placed in the new feed although their old parent is
    // going.
    feedParts_.clear();
    fillFeed(feed);
    homeTab_ = columns;
    playersSlot_ = playersSlot;
    feedSlot_ = feedSlot;
    // Records the frame just drawn, so that the next refreshPlayers() can tell whether it still
    // fits.
    playersKey_ = playersKey();
    return columns;
}

// Joins whichever parts are present: a detail "A", a world "B" and a time label "Now" give "A · B
// · Now", and a part that is missing leaves no separator behind. A ready time label wins over the
// start time, which is otherwise written in the default locale.
QString ParentFamilyHome::attentionLine(const FamilyAttention& item) {
    // The detail (a child's name) and the world's name come from outside: isolated, so that
    // neither turns the time after them round.
    QStringList line;
    if (!item.detail.isEmpty())
        line << ui::isolatedOutsideText(item.detail);
    if (!item.worldName.isEmpty())
        line << ui::isolatedOutsideText(item.worldName);
    if (item.timeLabel)
        line << *item.timeLabel;
    else if (item.startsAt)
        line << QLocale().toString(*item.startsAt, QStringLiteral("ddd, d MMM · HH:mm"));
    return line.join(QStringLiteral(" · "));
}

QWidget* ParentFamilyHome::feedBox(QWidget* parent) {
    auto* feed = new QWidget(parent);
    feed->setObjectName(QStringLiteral("parent-family-feed"));
    auto* column = new QVBoxLayout(feed);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return feed;
}

// Works in three steps: list the wanted parts in feedParts_, taking over old ones where possible;
// fill the layout again if the list differs from it; then remove the old parts nobody took. `feed`
// has to come from feedBox(), as its layout is cast to QVBoxLayout.
void ParentFamilyHome::fillFeed(QWidget* feed) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    const QString language = copy.isAfrikaans() ? QStringLiteral("af") : QStringLiteral("en");
    QPointer<ParentFamilyHome> self(this);
    auto* column = static_cast<QVBoxLayout*>(feed->layout());
    // A part of the last feed is kept while it would be made the same (its key says all it
    // shows; its callbacks reach the current input), and an item's tile takes the next item.
    std::vector<FeedPart> previous = std::move(feedParts_);
    feedParts_.clear();
    // Hands out each old widget at most once: the exchange empties its entry, so a second request
    // for the same key gets the next match or null. Whatever is still set in `previous` at the end
    // was not wanted and is removed.
    const auto kept = [&previous](const QString& key) -> QWidget* {
        for (FeedPart& part : previous)
            if (part.widget && part.key == key)
                return std::exchange(part.widget, nullptr).data();
        return nullptr;
    };
    // `make` runs only when no old part has this key. The key therefore has to hold every text,
    // colour and name that `make` uses, or a kept part would go on showing the old one.
    const auto place = [&](const QString& key, auto&& make) {
        QWidget* widget = kept(key);
        feedParts_.push_back({key, widget ? widget : make()});
    };
    const auto openUpdates = [self] {
        if (self && self->input_.onOpenUpdates)
            self->input_.onOpenUpdates();
    };
    // Each part in a slot that measures it: see HomeMeasured.
    const auto section = [&](const QString& title, std::optional<QString> action = {},
                             std::function<void()> onAction = {}) {
        // The separator keeps title and action apart, so that "ab" with "c" and "a" with "bc"
        // differ. The callback is not in the key and a kept section goes on using its first one.
        // That works for the callbacks passed below because they hold only `self` and read input_
        // when clicked; one that captured data by value would grow stale.
        place(QStringLiteral("section\x1F") + title + u'\x1F' + action.value_or(QString()), [&] {
            return measured(feed, [&](QWidget* slot) {
                return new ZovuSection(title, std::move(action), std::move(onAction), slot);
            });
        });
    };
    const auto status = [&](const QString& text, QRgb colour, const QString& name) {
        place(QStringLiteral("status\x1F") + text + u'\x1F' + QString::number(colour) + u'\x1F' +
                  name,
              [&] {
                  return measured(
                      feed, [&](QWidget* slot) { return homeLine(text, colour, name, slot); });
              });
    };
    section(copy.text(QStringLiteral("For you")), copy.text(QStringLiteral("All updates")),
            openUpdates);
    const FamilyAttentionSections sections =
        FamilyAttentionSections::compose(input_.attention, QDateTime::currentDateTime());
    // One of three lines at most: failure comes first, then loading, and "all caught up" needs
    // loaded updates with nothing under Now or Updates. Items that are soon do not count against
    // it, as their section has its own status line. None of this hides items: the ones already
    // known are still listed further down.
    if (input_.updatesFailed) {
        const QString title = copy.text(QStringLiteral("Updates couldn’t refresh"));
        const QString message = copy.text(
            QStringLiteral("Your players and saved learning are still here. Open updates to "
                           "try again."));
        place(QStringLiteral("failed\x1F") + title + u'\x1F' + message, [&] {
            auto* empty = new ZovuEmpty(title, message, glyph(QStringLiteral("☁")), feed);
            empty->setObjectName(QStringLiteral("parent-family-updates-failed"));
            return empty;
        });
    } else if (!input_.updatesLoaded) {
        status(copy.text(QStringLiteral("Checking for updates…")), zovu::kMuted,
               QStringLiteral("parent-family-status"));
    } else if (sections.now.isEmpty() && sections.updates.isEmpty()) {
        status(copy.text(QStringLiteral("You’re all caught up")), zovu::kMuted,
               QStringLiteral("parent-family-status"));
    }
    const auto addItems = [&](const QList<FamilyAttention>& items) {
        const QColor accent = QColor::fromRgba(zovu::kLavender);
        for (int i = 0; i < items.size() && i < 3; ++i) {
            const FamilyAttention& item = items[i];
            const QString name = QStringLiteral("for-you-") + item.id;
            // All tiles share one key, so any old tile can take any item, in order. With four old
            // tiles and two items, the first two are refilled and the other two stay in `previous`
            // and are removed. The cast holds because nothing but a HomeFeedTile is stored under
            // this key. The object name follows the item, so it is set again on a reused tile.
            if (auto* tile = static_cast<HomeFeedTile*>(kept(QStringLiteral("tile")))) {
                tile->setContent(ui::isolatedOutsideText(item.title), attentionLine(item),
                                 item.icon, accent, item.onOpen);
                tile->setObjectName(name);
                feedParts_.push_back({QStringLiteral("tile"), tile});
                continue;
            }
            auto* tile = new HomeFeedTile(ui::isolatedOutsideText(item.title), attentionLine(item),
                                          item.icon, accent, item.onOpen, feed);
            tile->setObjectName(name);
            feedParts_.push_back({QStringLiteral("tile"), tile});
        }
    };
    if (!sections.now.isEmpty()) {
        section(copy.text(QStringLiteral("Now")));
        addItems(sections.now);
    }
    // The same condition that gives the navigation its Calendar entry in tabEntries().
    if (!input_.worlds.empty() && input_.onOpenSchedule) {
        section(copy.text(QStringLiteral("Soon")), copy.text(QStringLiteral("Full schedule")),
                [self] {
                    if (self && self->input_.onOpenSchedule)
                        self->input_.onOpenSchedule();
                });
        const QString scheduleName = QStringLiteral("parent-family-schedule-status");
        // At most one of the three lines appears. A failure is told even when there are saved
        // times, which then follow as tiles; the waiting line needs an unfinished load without
        // items; "no classes" needs a finished load without a failure or items.
        if (input_.scheduleFailed)
            status(copy.text(QStringLiteral(
                       "Schedule couldn’t refresh. Saved times are shown where available.")),
                   zovu::kPeach, scheduleName);
        else if (!input_.scheduleLoaded && sections.soon.isEmpty())
            status(copy.text(QStringLiteral("Getting your upcoming schedule…")), zovu::kMuted,
                   scheduleName);
        if (sections.soon.isEmpty() && input_.scheduleLoaded && !input_.scheduleFailed)
            status(copy.text(QStringLiteral("No centre classes in the next seven days.")),
                   zovu::kMuted, scheduleName);
        addItems(sections.soon);
    }
    if (!sections.updates.isEmpty()) {
        section(copy.text(QStringLiteral("Updates")));
        addItems(sections.updates);
    }
    // The worlds carry the widgets and callbacks they are drawn with, which cannot be compared:
    // only the portal without a world (its connect button reaches the current input) is kept.
    const auto makePortal = [&] {
        return measured(feed, [&](QWidget* slot) {
            return new LearningWorldPortal(
                input_.worlds,
                [self] {
                    if (self && self->input_.onConnectWorld)
                        self->input_.onConnectWorld();
                },
                services_, slot);
        });
    };
    if (input_.worlds.empty())
        place(QStringLiteral("portal\x1F") + language, makePortal);
    else
        feedParts_.push_back({QStringLiteral("worlds"), makePortal()});
    // The guide has to stay the last part: the code that fills the layout gives the last entry the
    // extra space above it and the left alignment.
    place(QStringLiteral("guide\x1F") + language,
          [&] { return new support::LearningWorldGuideButton(false, feed); });

    // The layout is filled again only when its parts or their order changed.
    bool same = column->count() == int(feedParts_.size()) + 1;
    // The layout holds one item more than there are parts, the space above the guide, so five
    // parts make six items. `at` counts the widgets only and steps over that space. A new feed has
    // no items yet, fails the count and is always filled.
    for (int i = 0, at = 0; same && i < column->count(); ++i) {
        QWidget* shown = column->itemAt(i)->widget();
        if (!shown)
            continue; // the space above the guide
        same = at < int(feedParts_.size()) && shown == feedParts_[size_t(at++)].widget;
    }
    if (!same) {
        // Deleting the items leaves the widgets alive as children of the feed, so the kept ones
        // are simply added again in their new order.
        while (QLayoutItem* item = column->takeAt(0))
            delete item;
        for (size_t i = 0; i < feedParts_.size(); ++i) {
            if (i + 1 == feedParts_.size()) {
                column->addSpacing(16);
                column->addWidget(feedParts_[i].widget, 0, Qt::AlignLeft);
            } else {
                column->addWidget(feedParts_[i].widget);
            }
        }
    }
    // The old parts may own the button whose click led here, so they go later.
    for (FeedPart& part : previous)
        if (part.widget) {
            part.widget->hide();
            part.widget->deleteLater();
        }
    // Made under a shown feed, a part shows only when asked.
    if (feed->isVisible())
        for (const FeedPart& part : feedParts_)
            if (!part.widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                part.widget->show();
}

QWidget* ParentFamilyHome::buildChildCard(const FamilyChildSummary& child, int index,
                                          QWidget* parent) {
    QStringList lines;
    QString first = child.subtitle;
    if (child.lessonReady)
        first += QStringLiteral(" · ") +
                 ui::TessalyCopy::of(this).text(QStringLiteral("provider.lessonReady"));
    lines << first;
    if (const std::optional<QString> grade = homeGradeLine(child))
        lines << *grade;

    // refreshPlayers() finds this box by its name to exchange the portrait, so the name has to
    // stay the same in both places.
    auto* leading = new QWidget(parent);
    leading->setObjectName(QStringLiteral("family-child-portrait"));
    leading->setFixedSize(64, 64);
    placePortrait(child, leading);
    if (child.world && child.world->provider) {
        auto* mark = new LearningProviderMark(*child.world->provider, 25, child.world->colour,
                                              child.lessonReady, services_.transport, leading);
        mark->setObjectName(QStringLiteral("family-child-mark"));
        // 64 - 25 = 39, so the mark fills the bottom right corner of the box and overlaps the
        // portrait. It is raised here, and placePortrait() lowers each portrait it adds, so a
        // portrait exchanged later does not cover it.
        mark->setGeometry(64 - 25, 64 - 25, 25, 25);
        mark->raise();
    }
    QPointer<ParentFamilyHome> self(this);
    // The card may outlive this input (see refreshPlayers): a tap opens the child shown now.
    auto* card = new FamilyActionCard(
        ui::isolatedOutsideText(child.name), lines.join(u'\n'), QIcon(),
        [self, index, id = child.id] {
            if (self)
                self->openChildAt(index, id);
        },
        homeAccent(child), leading, parent);
    card->setObjectName(QStringLiteral("family-child-") + child.id);
    return card;
}

void ParentFamilyHome::placePortrait(const FamilyChildSummary& child, QWidget* leading) {
    if (!child.portrait)
        return;
    if (QWidget* portrait = child.portrait()) {
        portrait->setParent(leading);
        portrait->setMaximumSize(64, 64);
        // Fits the portrait into the box without distorting it and centres it: a hint of 128 by 96
        // becomes 64 by 48 at (0, 8), and one of 32 by 32 grows to 64 by 64.
        const QSize hint = portrait->sizeHint().scaled(64, 64, Qt::KeepAspectRatio);
        portrait->setGeometry((64 - hint.width()) / 2, (64 - hint.height()) / 2, hint.width(),
                              hint.height());
        portrait->lower();
        // A child added under a visible parent stays hidden until shown. In a card that is not on
        // screen yet, it appears together with the card.
        if (leading->isVisible())
            portrait->show();
    }
}

// Holds the tab, the name, the language and the arrangement that buildHeader() draws from. The
// unread count is left out because rebuild() writes it into a kept header; with it in the key,
// each new message would cost a new header.
QString ParentFamilyHome::headerKey() const {
    const bool stacked = platform::textScaleFactor() > 1.5 && width() > 0 && width() < 360 + 40;
    return QStringList{tab_, input_.guardianName,
                       ui::TessalyCopy::of(this).isAfrikaans() ? QStringLiteral("af")
                                                               : QStringLiteral("en"),
                       stacked ? QStringLiteral("stacked") : QString()}
        .join(QChar(0x1F));
}

// Describes the frame around the cards, not the cards themselves. Four and five children both show
// four cards, but five add the "All players" button, hence the separate flag. Going from five to
// six changes nothing here and is left to the comparison of the cards.
QString ParentFamilyHome::playersKey() const {
    QStringList key{ui::TessalyCopy::of(this).isAfrikaans() ? QStringLiteral("af")
                                                            : QStringLiteral("en"),
                    QString::number(input_.children.size() > 4),
                    QString::number(qMin(4, int(input_.children.size()))),
                    QString::number(input_.playersLoading), QString::number(input_.playersFailed)};
    // Whether any child has a world decides the badge note.
    key << QString::number(
        std::any_of(input_.children.begin(), input_.children.end(),
                    [](const FamilyChildSummary& c) { return c.world.has_value(); }));
    return key.join(QChar(0x1F));
}

// Lists what a card draws from the child's data, so a new field on the card has to be added here
// or a kept card will not show it. The portrait is a factory and cannot be compared;
// refreshPlayers() replaces it even when the keys are equal. The tap callback is missing too,
// since openChildAt() looks the child up in the current input.
QString ParentFamilyHome::cardKey(const FamilyChildSummary& c) {
    QStringList key{c.id, c.name, c.subtitle,
                    c.schoolGrade ? QString::number(*c.schoolGrade) : QString(),
                    QString::number(c.lessonReady)};
    if (c.world) {
        key << c.world->colour.name(QColor::HexArgb);
        if (const auto& p = c.world->provider)
            key << p->tenantId() << p->providerName() << p->centreName() << p->logoUrl();
    }
    return key.join(QChar(0x1F));
}

void ParentFamilyHome::refreshPlayers() {
    const QString key = playersKey();
    if (key != playersKey_) {
        // The new box is built and filled inside the slot before hold() exchanges it for the old
        // one. fillPlayers() clears cardSlots_ first, so the list then describes the new cards.
        QWidget* players = playersBox(true, playersSlot_);
        fillPlayers(players, true);
        playersSlot_->hold(players);
        playersKey_ = key;
        return;
    }
    // The same frame around the cards: a changed child's card is made again in its place, and
    // an unchanged one only takes the new portrait.
    for (int i = 0; i < qMin(4, int(input_.children.size())) && i < int(cardSlots_.size()); ++i) {
        const FamilyChildSummary& child = input_.children[i];
        HomeMeasured* slot = cardSlots_[size_t(i)].slot;
        if (!slot)
            continue;
        const QString card = cardKey(child);
        // Cards are compared by position. When two children change places, the id in both keys
        // differs and both cards are made again.
        if (card != cardSlots_[size_t(i)].key) {
            slot->hold(buildChildCard(child, i, slot));
            cardSlots_[size_t(i)].key = card;
            continue;
        }
        auto* leading =
            slot->part()
                ? slot->part()->findChild<QWidget*>(QStringLiteral("family-child-portrait"))
                : nullptr;
        if (!leading)
            continue;
        // The direct children are the provider mark and the portrait, so everything but the mark
        // is an old portrait. A search through all levels would also pick up the widgets inside
        // the portrait, which go with it anyway.
        for (QWidget* old : leading->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (old->objectName() != u"family-child-mark") {
                old->hide();
                old->deleteLater();
            }
        placePortrait(child, leading);
    }
}

// The index alone could mean another child after a refresh, so the id has to match as well. If it
// does not, the tap does nothing.
void ParentFamilyHome::openChildAt(int index, const QString& id) {
    if (index >= 0 && index < input_.children.size() && input_.children[index].id == id)
        openChild(input_.children[index]);
}

void ParentFamilyHome::openChild(const FamilyChildSummary& child) {
    async::detach(QStringLiteral("family.sounds"), ParentFeedback::tap());
    // Called from a copy: `child` may lie in the input that a refresh from this tap replaces.
    if (const std::function<void()> open = child.onOpen)
        open();
}

// Makes and fills the list in one go, for the Players tab and for a team without children. The
// Home tab calls the two steps separately, so that its box already stands in the columns when it
// is filled.
QWidget* ParentFamilyHome::buildPlayers(bool preview, QWidget* parent) {
    QWidget* box = playersBox(preview, parent);
    fillPlayers(box, preview);
    return box;
}

QWidget* ParentFamilyHome::playersBox(bool preview, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(preview ? QStringLiteral("parent-family-players-preview")
                               : QStringLiteral("parent-family-players"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return box;
}

void ParentFamilyHome::fillPlayers(QWidget* box, bool preview) {
    // cardSlots_ describes the preview only, which refreshPlayers() updates in place. The full
    // list is built again at every rebuild and needs no record.
    if (preview)
        cardSlots_.clear();
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    const ui::TessalyCopy interfaceCopy = ui::TessalyCopy::of(this);
    QPointer<ParentFamilyHome> self(this);
    auto* column = static_cast<QVBoxLayout*>(box->layout());
    column->addWidget(measured(box, [&](QWidget* slot) {
        return new ZovuSection(copy.text(QStringLiteral("Your players")), {}, {}, slot);
    }));
    const bool anyWorld =
        std::any_of(input_.children.begin(), input_.children.end(),
                    [](const FamilyChildSummary& c) { return c.world.has_value(); });
    // playersKey() makes the same test, so the first world to arrive, or the last to go, redraws
    // the frame with or without this line.
    if (anyWorld) {
        auto* help = homeLine(interfaceCopy.text(QStringLiteral("provider.badgeHelp")),
                              zovu::kMuted, QStringLiteral("parent-family-badge-help"), box);
        QFont small = help->font();
        small.setPixelSize(12);
        help->setFont(small);
        column->addWidget(help);
    }
    // The empty states apply only when there are no children at all: loading is told before a
    // failure, and the invitation is left for a finished load without players. Known children stay
    // visible through a reload or a failure.
    if (input_.children.isEmpty()) {
        ZovuEmpty* empty = nullptr;
        if (input_.playersLoading)
            empty = new ZovuEmpty(
                copy.text(QStringLiteral("Getting your players ready")),
                copy.text(QStringLiteral("Your saved details will appear as they load.")),
                glyph(QStringLiteral("☺")), box);
        else if (input_.playersFailed)
            empty = new ZovuEmpty(
                copy.text(QStringLiteral("Your players couldn’t refresh")),
                copy.text(QStringLiteral("Please try again. Your saved learning is safe.")),
                glyph(QStringLiteral("☁")), box);
        else
            empty = new ZovuEmpty(
                copy.text(QStringLiteral("Your team starts here")),
                copy.text(QStringLiteral("Add a player or connect an existing learner.")),
                glyph(QStringLiteral("✦")), box);
        empty->setObjectName(QStringLiteral("parent-family-players-empty"));
        column->addWidget(empty);
    } else {
        auto* grid = new ui::DesktopActionGrid({}, box);
        grid->setObjectName(QStringLiteral("parent-family-cards"));
        // With six children the preview shows four cards and the "All players" button; with four
        // it shows them all and no button.
        const int shown =
            preview ? qMin(4, int(input_.children.size())) : int(input_.children.size());
        for (int i = 0; i < shown; ++i) {
            HomeMeasured* slot = measured(
                grid, [&](QWidget* slot) { return buildChildCard(input_.children[i], i, slot); });
            grid->layout()->addWidget(slot);
            if (preview)
                cardSlots_.push_back({cardKey(input_.children[i]), slot});
        }
        column->addWidget(grid);
        if (preview && input_.children.size() > 4)
            column->addWidget(homeTextButton(
                                  copy.text(QStringLiteral("All players")),
                                  QStringLiteral("parent-family-all-players"),
                                  [self] {
                                      // Put off until the click has ended, since the switch hides
                                      // the page this button stands on. tab_ is compared again at
                                      // that point, so a second click waiting in the queue does
                                      // not rebuild the Players tab. The switch is made without
                                      // the tap sound.
                                      if (self)
                                          QTimer::singleShot(0, self, [self] {
                                              if (self && self->tab_ != kPlayersTab)
                                                  self->showTab(kPlayersTab, false);
                                          });
                                  },
                                  box),
                              0, Qt::AlignLeft);
    }
    column->addWidget(homeTextButton(
                          copy.text(QStringLiteral("Add a player")),
                          QStringLiteral("parent-family-add-player"),
                          [self] {
                              if (self && self->input_.onAddPlayer)
                                  self->input_.onAddPlayer();
                          },
                          box, glyph(QStringLiteral("+"), QColor::fromRgba(zovu::kLavender))),
                      0, Qt::AlignLeft);
}

QWidget* ParentFamilyHome::buildTeamPanel(const FamilyChildSummary& child) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    QPointer<ParentFamilyHome> self(this);
    // Built under the styled viewport because the panel that takes it in is made only at the end,
    // around the finished content.
    auto* inner = new QWidget(stage());
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Sized by what it holds, so the portrait and a long name are never cut.
    auto* identity = new ui::LaidOutButton(inner);
    identity->setObjectName(QStringLiteral("team-open-") + child.id);
    identity->setFlat(true);
    identity->setCursor(Qt::PointingHandCursor);
    identity->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
    auto* identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(0, 0, 0, 0);
    if (child.portrait)
        if (QWidget* portrait = child.portrait()) {
            portrait->setParent(identity);
            // Lets clicks through to the button underneath, which would otherwise miss those on
            // the portrait. The text column and the chevron need the same, and on the column it
            // covers the labels inside it too.
            portrait->setAttribute(Qt::WA_TransparentForMouseEvents);
            identityRow->addWidget(portrait);
        }
    std::vector<QWidget*> texts{
        homeOutsideLine(ui::isolatedOutsideText(child.name), zovu::kText,
                        QStringLiteral("team-name"), 2, identity),
        homeLine(child.subtitle, zovu::kMuted, QStringLiteral("team-subtitle"), identity)};
    if (const std::optional<QString> grade = homeGradeLine(child))
        texts.push_back(homeLine(*grade, zovu::kMuted, QStringLiteral("team-grade"), identity));
    // texts[0] is the name only because it comes first in the list above; a line put before it
    // would take the bold font instead.
    QFont bold = texts[0]->font();
    bold.setWeight(QFont::Bold);
    bold.setPixelSize(18);
    texts[0]->setFont(bold);
    QWidget* textColumn = homeStack(texts, 2, identity);
    textColumn->setAttribute(Qt::WA_TransparentForMouseEvents);
    identityRow->addWidget(textColumn, 1);
    auto* chevron =
        homeLine(QStringLiteral("›"), zovu::kMuted, QStringLiteral("team-chevron"), identity);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    identityRow->addWidget(chevron);
    identity->setMinimumHeight(72);
    // The child is captured by value here, unlike on the Home cards: a panel is never kept over a
    // rebuild, so its copy is as recent as the panel itself.
    connect(identity, &QPushButton::clicked, this, [self, child] {
        if (self)
            self->openChild(child);
    });
    column->addWidget(identity);

    if (child.lessonReady) {
        auto* ready = homeLine(copy.text(QStringLiteral("A new centre lesson is ready")),
                               zovu::kLime, QStringLiteral("team-lesson-ready"), inner);
        QFont strong = ready->font();
        strong.setWeight(QFont::Bold);
        ready->setFont(strong);
        column->addWidget(ready);
    }
    auto* explore = new QPushButton(copy.text(QStringLiteral("Explore progress")), inner);
    explore->setObjectName(QStringLiteral("team-insights-") + child.id);
    explore->setCursor(Qt::PointingHandCursor);
    explore->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: #101425; border: none; "
                       "border-radius: 18px; padding: 9px 18px; font-weight: 700; }")
            .arg(homeAccent(child).name()));
    // Copied out, because `child` refers into input_, which may be replaced while the button still
    // exists.
    const auto explored = child.onExploreProgress;
    connect(explore, &QPushButton::clicked, this, [explored] {
        if (explored)
            explored();
    });
    column->addWidget(explore, 0, Qt::AlignLeft);
    auto* links = new QWidget(inner);
    auto* linkRow = new QHBoxLayout(links);
    linkRow->setContentsMargins(0, 0, 0, 0);
    const auto school = child.onSchool;
    linkRow->addWidget(homeTextButton(
        copy.text(QStringLiteral("School & preschool")), QStringLiteral("team-school-") + child.id,
        [school] {
            if (school)
                school();
        },
        links));
    // Opens the same page as a tap on the identity row above, through openChild() and with its
    // sound.
    linkRow->addWidget(homeTextButton(
        copy.text(QStringLiteral("Profile & learning worlds")),
        QStringLiteral("team-profile-") + child.id,
        [self, child] {
            if (self)
                self->openChild(child);
        },
        links));
    linkRow->addStretch(1);
    column->addWidget(links);

    auto* panel = new ZovuPanel(inner, homeAccent(child), 18);
    panel->setObjectName(QStringLiteral("family-child-") + child.id);
    return panel;
}

QWidget* ParentFamilyHome::buildTeamTab(QWidget* parent) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("parent-family-team"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (input_.children.isEmpty()) {
        // The players list brings its own empty state and its own "Add a player" button, which is
        // why the button further down belongs to the other branch only.
        column->addWidget(buildPlayers(false, box));
    } else {
        auto* heading =
            homeLine(copy.text(QStringLiteral("Every child. Their own learning story.")),
                     zovu::kText, QStringLiteral("parent-family-team-heading"), box);
        QFont big = heading->font();
        big.setPixelSize(20);
        big.setWeight(QFont::Bold);
        heading->setFont(big);
        column->addWidget(heading);
        column->addWidget(
            homeLine(copy.text(QStringLiteral(
                         "Choose a child to explore progress, understand their practice "
                         "and see what comes next.")),
                     zovu::kMuted, QStringLiteral("parent-family-team-intro"), box));
        std::vector<QWidget*> panels;
        for (const FamilyChildSummary& child : input_.children)
            panels.push_back(buildTeamPanel(child));
        column->addWidget(new TeamPanelFlow(std::move(panels), box));
        QPointer<ParentFamilyHome> self(this);
        column->addWidget(homeTextButton(
                              copy.text(QStringLiteral("Add a player")),
                              QStringLiteral("parent-family-add-player"),
                              [self] {
                                  if (self && self->input_.onAddPlayer)
                                      self->input_.onAddPlayer();
                              },
                              box),
                          0, Qt::AlignLeft);
    }
    // The extras follow in both cases, with or without children. An empty factory or a null result
    // adds nothing.
    for (const FamilyComponent& make : input_.teamExtras)
        if (make)
            if (QWidget* extra = make())
                column->addWidget(extra);
    return box;
}

} // namespace tessaly::family
