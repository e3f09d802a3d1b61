/*
 * Provides the building blocks of the centre dashboard: the header with its tabs, the learners
 * panel, the learner tile, the ticket button and a scrolling list that builds its items as they
 * are needed. The panel puts the list under a search row and hands it the item builder and scroll
 * controller it was given, and the controller carries the scroll offset from one list to the next.
 * Texts are set through bindCentreCopy, while colours come from the DashboardViewScope around a
 * widget, so they are read again when the widget is shown. Refreshes run as detached coroutines
 * that check whether their widget still exists before touching it.
 */
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/variant_kind.h"
#include "app/screens/affiliated/institution_dashboard/centre_widgets_copy.h"
#include "app/ui/navigator.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/widget_colours.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>

namespace tessaly::institution {

using shared::DashboardPalette;
using shared::DashboardViewMode;
using shared::DashboardViewScope;

namespace {

// "Welcome, X Centre", unless X already ends in the word: a centre called "… Learning Centre"
// is not greeted as "… Centre Centre".
QString headerWelcomeLine(const support::CopyLookup& c, const QString& centreName) {
    // Surrounding spaces would make the last word come out empty, so they go before the word is
    // cut off.
    const QString name = centreName.trimmed();
    // Takes the part after the last space and then the part after the last hyphen: "Oak
    // Learning-Centre" gives "Learning-Centre" and then "Centre".
    const QString last = name.section(QLatin1Char(' '), -1).section(QLatin1Char('-'), -1);
    static const QStringList words{QStringLiteral("centre"), QStringLiteral("center"),
                                   QStringLiteral("sentrum")};
    // The space is required so that a name that is nothing but the word, such as "Centre", still
    // gets the plain welcome. "Oak Learning Centre" and "Klein Sentrum" take the named form,
    // whatever their capitals.
    if (name.contains(QLatin1Char(' ')) && words.contains(last.toLower()))
        return c.text("header.welcomeNamed").arg(name);
    return c.text("header.welcome").arg(centreName);
}

// A single ampersand in a button's text marks a shortcut letter and is not drawn; doubled, it
// shows as one. "A & B" becomes "A && B". Use it for the drawn text only, as an accessible name
// needs no escaping.
QString escapeAmpersands(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

constexpr int kAnimationMs = 200;
const QColor kRowPurple = QColor::fromRgba(0xFF4A148C);
const QColor kRowTeal = QColor::fromRgba(0xFF00897B);
const QColor kOnlineGreen = QColor::fromRgba(0xFF2E7D32);

} // namespace

// ---- ticket -----------------------------------------------------------------------------------

bool studentHasTicket(const db::LearnerRow& learner) {
    // A present column decides alone: 1 or any other non-zero number means a ticket, 0 means none,
    // and the extra values are not looked at.
    if (learner.onlineTicketSelected.present)
        return learner.onlineTicketSelected.valueOr(0) != 0;
    // What no whole number holds ("yes", 2.5) is kept beside the columns under the name.
    const QVariant v = learner.extra.value(QStringLiteral("online_ticket_selected"));
    // A key that is missing from the extra values comes back as an invalid variant, which counts
    // as no ticket.
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Fractions land here, so 2.5 means a ticket and 0.0 does not.
    if (isNumberValue(v))
        return v.toDouble() != 0;
    // Text is compared without regard to case or outer spaces: " Yes " counts, while "no", "on"
    // and an empty text do not.
    const QString text = v.toString().trimmed().toLower();
    return text == u"1" || text == u"true" || text == u"yes";
}

// Collects what the "/ticket" route is pushed with. Columns without a value get a stand-by here,
// so the keys are there for any learner: group "1", mode "words", ticketMs 2000, and the student
// number in place of a missing slug.
QVariantMap ticketRouteArguments(const db::LearnerRow& learner) {
    const auto text = [](const db::Given<QString>& column, const char* fallback) {
        return column.valueOr(QString::fromLatin1(fallback));
    };
    QVariantMap a;
    a.insert(QStringLiteral("student"), learner.toRow());
    a.insert(QStringLiteral("student_slug"), learner.slug.isSet()
                                                 ? *learner.slug.value
                                                 : db::LearnerRow::text(learner.studentNumber));
    a.insert(QStringLiteral("group"), text(learner.onlineTicketGroup, "1"));
    a.insert(QStringLiteral("mode"), text(learner.onlineTicketType, "words"));
    // Both branches are wrapped in QVariant because the conditional operator needs one common
    // type.
    a.insert(QStringLiteral("ticketMs"), learner.onlineTicketSpeed.isSet()
                                             ? QVariant(*learner.onlineTicketSpeed.value)
                                             : QVariant(2000));
    // The online language goes before the learning language. With neither set, the key is still
    // inserted, holding an invalid variant, so the receiver has to expect a language without a
    // value.
    QVariant language;
    if (learner.onlineLanguage.isSet())
        language = *learner.onlineLanguage.value;
    else if (learner.learningLanguage.isSet())
        language = *learner.learningLanguage.value;
    a.insert(QStringLiteral("language"), language);
    return a;
}

// The button keeps its own learner row from construction on; a row that changes later needs a new
// button, or the route opens with the old values.
StudentTicketAction::StudentTicketAction(db::LearnerRow learner, QWidget* parent)
    : KeptFacePushButton(parent), learner_(std::move(learner)) {
    // The style sheet below selects by this name, so the two must change together.
    setObjectName(QStringLiteral("student-ticket"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral(
        "QPushButton#student-ticket { background: #FFC928; color: #1F1A0A; border: none; "
        "border-radius: 12px; padding: 7px 14px; font-weight: 700; } "
        "QPushButton#student-ticket:hover { background: #FFD54F; }"));
    bindCentreCopy(this, [this](const support::CopyLookup& c) {
        setText(QStringLiteral("🎟  ") + c.text("ticket.label"));
        setAccessibleName(c.text("ticket.label"));
    });
    connect(this, &QPushButton::clicked, this, [this] {
        // The navigator is looked up at the click and not at construction, when the button may not
        // yet stand in its final place in the widget tree. Without a navigator the click does
        // nothing.
        if (app::Navigator* nav = app::Navigator::of(this))
            nav->pushNamed(QStringLiteral("/ticket"), ticketRouteArguments(learner_));
    });
}

// ---- lazy list --------------------------------------------------------------------------------

void ListScrollController::setOffset(int offset) {
    // Stores the offset without a signal, which lets the list report its own scrolling here
    // without being told to jump in return.
    offset_ = std::max(0, offset);
}

// Stores first and then signals, so a list that is not connected yet can still pick the offset up
// when it is first shown. Listeners get the clamped value: jumpTo(-5) sends 0.
void ListScrollController::jumpTo(int offset) {
    setOffset(offset);
    emit jumpRequested(offset_);
}

LazyWidgetList::LazyWidgetList(int count, Builder builder, ListScrollController* controller,
                               QWidget* parent)
    : QScrollArea(parent), count_(std::max(0, count)), builder_(std::move(builder)),
      controller_(controller), content_(new QWidget), column_(new QVBoxLayout(content_)),
      indicator_(new QProgressBar(this)) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; } "
        "QScrollArea > #qt_scrollarea_viewport > QWidget { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    // The stretch stays last in the column and pushes the items to the top while they do not fill
    // the viewport; items are inserted in front of it.
    column_->addStretch(1);
    setWidget(content_);
    // A range from 0 to 0 turns the bar into a busy mark without a percentage.
    indicator_->setRange(0, 0);
    indicator_->setTextVisible(false);
    indicator_->setFixedHeight(3); // the stroke of the refresh mark
    indicator_->hide();
    // The stroke lies along the top edge, over the list; the scroll area places its own
    // viewport and bars.
    auto* edge = new widgets::ArrangedLayout(
        this,
        [this](const QRect& area, bool apply) {
            // Only the applying pass moves the bar. The area answers with a height of 0, so the
            // overlay asks for no room of its own.
            if (apply)
                indicator_->setGeometry(area.x(), area.y(), area.width(), indicator_->height());
            return 0;
        },
        0, false);
    edge->addWidget(indicator_);
    if (controller_)
        connect(controller_, &ListScrollController::jumpRequested, this, [this](int offset) {
            // A jump builds further before it scrolls, because the scroll bar cannot go past the
            // items that exist. With 30 of 100 items built, index 50 is asked for, so 51 stand
            // afterwards; an empty list asks for -1 and builds nothing.
            buildUpTo(count_ - 1 < 0 ? -1 : std::min(count_ - 1, int(items_.size()) + 20));
            verticalScrollBar()->setValue(offset);
        });
}

namespace {

// What an item takes of the column at that width; one hidden on purpose takes nothing (one not
// shown yet is hidden too, until the column shows it).
int lazyItemHeight(const QWidget* w, int width, int spacing) {
    if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
        return 0;
    // An item that reports no height still counts as 1 plus the spacing, so with the spacing of 10
    // it adds 11, and one of 72 adds 82.
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return std::max(1, h) + spacing;
}

} // namespace

// Builds in order from the first missing item up to and including index, cut off at the last item.
// Indices already built, and -1, change nothing, so it may be called freely.
void LazyWidgetList::buildUpTo(int index) {
    index = std::min(index, count_ - 1);
    while (int(items_.size()) <= index) {
        // A blank widget takes the place of an item the builder does not deliver, which keeps the
        // position in items_ equal to the item's index.
        QWidget* w = builder_ ? builder_(int(items_.size())) : nullptr;
        if (!w)
            w = new QWidget;
        column_->insertWidget(int(items_.size()), w);
        items_.push_back(w);
        builtHeight_ += lazyItemHeight(w, std::max(1, viewport()->width()), column_->spacing());
    }
}

// Heights are added up as items are built and go stale when an item later hides, shrinks or wraps
// at another width; this counts them all afresh at the present width.
void LazyWidgetList::measureBuilt() {
    const int vw = std::max(1, viewport()->width());
    builtHeight_ = 0;
    for (const QWidget* w : items_)
        builtHeight_ += lazyItemHeight(w, vw, column_->spacing());
}

bool LazyWidgetList::eventFilter(QObject* watched, QEvent* event) {
    // The scroll area watches its widget already. An item that shrank or hid asks the column to
    // lay out again; without building on, the items after it could never be scrolled to.
    if (watched == content_ && event->type() == QEvent::LayoutRequest &&
        int(items_.size()) < count_ && isVisible()) {
        // The order matters, as fill() trusts builtHeight_. New items ask for another layout and
        // bring the event back here, but that ends once the heights pass the wanted mark or no
        // items are left.
        measureBuilt();
        fill();
    }
    return QScrollArea::eventFilter(watched, event);
}

void LazyWidgetList::fill() {
    // Items until their heights reach one viewport past the visible bottom.
    const int wanted = verticalScrollBar()->value() + 2 * std::max(200, viewport()->height());
    while (int(items_.size()) < count_ && builtHeight_ <= wanted)
        buildUpTo(int(items_.size()));
}

void LazyWidgetList::reveal(int index) {
    buildUpTo(index);
    // A freshly inserted item has no position until the column is laid out, and scrolling to it
    // would go by stale geometry.
    column_->activate();
    if (QWidget* w = item(index))
        ensureWidgetVisible(w);
}

// Starts again with a new count while the same builder stays in use and is called from index 0
// once more. A list that is not visible builds nothing here; showEvent() fills it later.
void LazyWidgetList::reset(int count) {
    for (QWidget* w : items_) {
        column_->removeWidget(w);
        // Leaving the layout does not hide a widget: without this the old items would stay drawn
        // where they last stood, under the new ones.
        w->hide();
    }
    items_.clear();
    builtHeight_ = 0;
    count_ = std::max(0, count);
    if (isVisible())
        fill();
}

void LazyWidgetList::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    fill();
    // The kept offset is applied at the first show only; later shows leave the list where the user
    // scrolled it.
    if (controller_ && !restored_) {
        restored_ = true;
        // Read before the timer runs: from here on scrollContentsBy() writes to the controller,
        // and a scroll in between could replace the kept offset.
        const int offset = controller_->offset();
        // Waits for the next turn of the event loop, after the show has been dealt with. Batches
        // of 11 items are then built and laid out until the bar reaches the offset or the items
        // run out; in a list that has become shorter, setValue() stops at the end.
        QTimer::singleShot(0, this, [this, offset] {
            while (verticalScrollBar()->maximum() < offset && int(items_.size()) < count_) {
                buildUpTo(int(items_.size()) + 10);
                column_->activate();
                content_->adjustSize();
            }
            verticalScrollBar()->setValue(offset);
        });
    }
}

void LazyWidgetList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Deferred so that the fill measures the viewport after the resize has settled. The timer is
    // tied to this list and lapses if the list is destroyed first.
    if (isVisible())
        QTimer::singleShot(0, this, [this] { fill(); });
}

void LazyWidgetList::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    // Nothing is stored before the first show has read the kept offset; the scrolling of an
    // unfinished list would otherwise overwrite it with 0.
    if (controller_ && restored_)
        controller_->setOffset(verticalScrollBar()->value());
    // Filling on each scroll keeps about one viewport of built items below the visible ones.
    fill();
}

void LazyWidgetList::setRefresh(std::function<QCoro::Task<void>()> refresh) {
    refresh_ = std::move(refresh);
}

// The wheel, F5 and a drag all end here. A call without a refresh set, or while one is still
// running, is dropped, so two refreshes of this list never overlap.
void LazyWidgetList::pullToRefresh() {
    if (!refresh_ || refreshing_)
        return;
    refreshing_ = true;
    indicator_->show();
    indicator_->raise();
    // The list may be destroyed while the refresh is awaited, so the coroutine holds a guarded
    // pointer and looks at it before it resets the flag and the mark.
    QPointer<LazyWidgetList> self(this);
    // The lambda takes its values as parameters and captures nothing: parameters are copied into
    // the coroutine's frame, whereas captures would die with the lambda object while the coroutine
    // is still waiting.
    auto run = [](QPointer<LazyWidgetList> list,
                  std::function<QCoro::Task<void>()> refresh) -> QCoro::Task<void> {
        try {
            co_await refresh();
        } catch (...) {
            // The refresh reports its own failure; the mark only stops.
        }
        if (list) {
            list->refreshing_ = false;
            list->indicator_->hide();
        }
    };
    async::detach(QStringLiteral("list.refresh"), run(self, refresh_));
}

void LazyWidgetList::wheelEvent(QWheelEvent* event) {
    const int dy = event->angleDelta().y();
    // Only turning up while already at the top counts towards a refresh. The first notch of 120 is
    // swallowed, the second makes 240 and starts it, and the accepted event does not go on to a
    // scroll area further out.
    if (refresh_ && dy > 0 && verticalScrollBar()->value() == verticalScrollBar()->minimum()) {
        overscroll_ += dy;
        // Two notches past the top.
        if (overscroll_ >= 240) {
            overscroll_ = 0;
            pullToRefresh();
        }
        event->accept();
        return;
    }
    // Scrolling down, or being away from the top, forgets the first notch, so one notch up, one
    // down and one up again does not refresh.
    overscroll_ = 0;
    QScrollArea::wheelEvent(event);
}

void LazyWidgetList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5 && refresh_) {
        pullToRefresh();
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

bool LazyWidgetList::viewportEvent(QEvent* event) {
    if (refresh_) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            // A drag counts only when it starts with the list at its top; one that begins further
            // down leaves dragFrom_ as it is.
            if (verticalScrollBar()->value() == verticalScrollBar()->minimum())
                dragFrom_ = e->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && dragFrom_) {
            auto* e = static_cast<QMouseEvent*>(event);
            // The pointer must come more than 90 pixels below the press. Forgetting the start
            // right away makes one drag refresh once, however far it goes on.
            if (e->position().toPoint().y() - dragFrom_->y() > 90) {
                dragFrom_.reset();
                pullToRefresh();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            dragFrom_.reset();
        }
    }
    // The gesture only watches: presses, moves and releases still reach the scroll area.
    return QScrollArea::viewportEvent(event);
}

// ---- tab button -------------------------------------------------------------------------------

DashboardActionIcon::DashboardActionIcon(QString icon, QString label, std::function<void()> onTap,
                                         bool selected, std::optional<onboarding::TargetKey> key,
                                         QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), label_(std::move(label)),
      selected_(selected), highlight_(selected ? 1 : 0), animation_(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (key)
        key->bind(this);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        highlight_ = v.toDouble();
        update();
    });
    // A click only calls back and does not select the button; whoever owns the tabs does that with
    // setSelected().
    connect(this, &QAbstractButton::clicked, this, [cb = std::move(onTap)] {
        if (cb)
            cb();
    });
}

void DashboardActionIcon::setLabel(QString label) {
    label_ = std::move(label);
    setAccessibleName(label_);
    update();
}

// Fades the highlight between 0 and 1. An unchanged value returns early and leaves a running fade
// alone.
void DashboardActionIcon::setSelected(bool selected) {
    if (selected == selected_)
        return;
    selected_ = selected;
    animation_->stop();
    // With reduced motion the end value is set and painted at once, after a fade still under way
    // has been stopped.
    if (platform::reduceMotion()) {
        highlight_ = selected ? 1 : 0;
        update();
        return;
    }
    animation_->setDuration(kAnimationMs);
    // Starting from the present highlight avoids a jump when the choice changes midway: a fade
    // stopped at 0.4 runs back from 0.4 to 0.
    animation_->setStartValue(highlight_);
    animation_->setEndValue(selected ? 1.0 : 0.0);
    animation_->start();
}

void DashboardActionIcon::paintEvent(QPaintEvent*) {
    const shared::DashboardLook look = DashboardViewScope::of(this);
    const DashboardPalette& palette = *look.palette;
    const bool colourful = look.mode == DashboardViewMode::colourful;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = 54;
    // The square is centred across the button and starts 4 below its top: at a width of 100 it
    // spans 23 to 77, and from 4 to 58 in height.
    const QRectF square((width() - side) / 2.0, 4, side, side);
    const double h = highlight_;
    const QColor accent = colourful ? kRowPurple : palette.accent;
    if (h > 0) {
        // The soft shadow is four faint shapes from wide to narrow, darkest where they overlap
        // near the square. They sit 3 lower than it: the widest reaches 4 out at the sides, 1
        // above and 7 below.
        for (int i = 4; i >= 1; --i) {
            QPainterPath shadow;
            shadow.addRoundedRect(square.adjusted(-i, -i + 3, i, i + 3), 16 + i, 16 + i);
            p.fillPath(shadow, alpha(accent, 0.07 * h));
        }
    }
    const QColor plain = colourful ? alpha(Qt::white, 0.14) : palette.inputFill;
    const QColor tint = colourful ? alpha(QColor(0xEDE7F6), 0.92) : palette.surfaceFor(accent, 0.2);
    // Blends each channel, alpha included, by the highlight: at 0 the first colour stands, at 1
    // the second, at 0.5 the middle. The border grows with it from 1 to 2 pixels.
    auto mix = [h](const QColor& a, const QColor& b) {
        return QColor::fromRgbF(
            a.redF() + (b.redF() - a.redF()) * h, a.greenF() + (b.greenF() - a.greenF()) * h,
            a.blueF() + (b.blueF() - a.blueF()) * h, a.alphaF() + (b.alphaF() - a.alphaF()) * h);
    };
    p.setBrush(mix(plain, tint));
    p.setPen(QPen(mix(palette.panelBorder, accent), 1 + h));
    p.drawRoundedRect(square, 16, 16);
    const QColor unselectedIcon = colourful ? QColor(Qt::white) : palette.textSecondary;
    const QColor selectedInk = colourful ? kRowPurple : palette.textPrimary;
    QFont f = font();
    f.setPixelSize(24);
    p.setFont(f);
    // The icon and label switch colour at once with selected_; only the square, its border and the
    // shadow fade.
    p.setPen(selected_ ? selectedInk : unselectedIcon);
    p.drawText(square, Qt::AlignCenter, icon_);
    QFont l = font();
    l.setPixelSize(12);
    l.setBold(selected_);
    p.setFont(l);
    p.setPen(selected_ ? (colourful ? QColor(Qt::white) : palette.textPrimary)
                       : palette.textSecondary);
    const QRectF labelRect(0, square.bottom() + 4, width(), height() - square.bottom() - 4);
    p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label_);
}

// ---- header -----------------------------------------------------------------------------------

namespace {

// Narrower than this beside what floats over the header, the words move under it.
constexpr int kMinWordsWidth = 280;

} // namespace

int InstitutionDashboardHeader::tabColumns(int width) {
    // One column for each full 100 pixels: 350 gives 3, 800 is held at 5, and 60, which divides to
    // 0, is raised to 1.
    return std::clamp(width / 100, 1, 5);
}

InstitutionDashboardHeader::InstitutionDashboardHeader(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    if (in_.avatar) {
        // The header becomes the avatar's parent and so owns it. A header without an avatar starts
        // its words at the left edge.
        in_.avatar->setParent(this);
        top->addWidget(in_.avatar, 0, Qt::AlignTop);
    }
    side_ = new QVBoxLayout;
    side_->setSpacing(14);
    upper_ = new QWidget(this);
    upperBox_ = new QVBoxLayout(upper_);
    upperBox_->setContentsMargins(0, 0, 0, 0);
    upperBox_->setSpacing(14);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    title_ = new QLabel(upper_);
    title_->setWordWrap(true);
    QFont big = title_->font();
    big.setPixelSize(22);
    big.setBold(true);
    title_->setFont(big);
    subtitle_ = new QLabel(in_.subtitle, upper_);
    subtitle_->setWordWrap(true);
    words->addWidget(title_);
    words->addWidget(subtitle_);
    upperBox_->addLayout(words);
    side_->addWidget(upper_);
    side_->addStretch(1);
    top->addLayout(side_, 1);
    column_->addLayout(top);

    auto* buttons = new QWidget(this);
    buttons_ = buttons;
    auto* flow = new widgets::FlowLayout(buttons, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    guide_ = new QPushButton(buttons);
    leaderboard_ = new QPushButton(buttons);
    for (QPushButton* b : {guide_, leaderboard_}) {
        b->setCursor(Qt::PointingHandCursor);
        flow->addWidget(b);
    }
    connect(guide_, &QPushButton::clicked, this, [this] {
        if (in_.onGuide)
            in_.onGuide();
    });
    connect(leaderboard_, &QPushButton::clicked, this, [this] {
        if (in_.onLeaderboard)
            in_.onLeaderboard();
    });
    tabArea_ = new QWidget(this);
    new QGridLayout(tabArea_);
    tabArea_->layout()->setContentsMargins(0, 0, 0, 0);
    // The position in this list is the tab's index. It must agree with the text keys below, with
    // tabKeys and with the index that onTab passes out.
    static const char* const glyphs[] = {"🕘", "👥", "✅", "📊", "📋"};
    for (int i = 0; i < 5; ++i) {
        auto* tab = new DashboardActionIcon(
            QString::fromUtf8(glyphs[i]), QString(),
            [this, i] {
                if (in_.onTab)
                    in_.onTab(i);
            },
            i == in_.selectedIndex, in_.tabKeys[std::size_t(i)], tabArea_);
        tab->setObjectName(QStringLiteral("header-tab-%1").arg(i));
        tabs_ << tab;
    }
    // Comes after the buttons and the tab area have been made, since arrange() is what first puts
    // both into a layout.
    arrange();

    bindCentreCopy(this, [this](const support::CopyLookup& c) {
        title_->setText(headerWelcomeLine(c, in_.centreName));
        // The drawn text doubles its ampersands, while the accessible name on the next line takes
        // the words as they are.
        guide_->setText(QStringLiteral("✨  ") + escapeAmpersands(c.text("header.guide")));
        guide_->setAccessibleName(c.text("header.guide"));
        leaderboard_->setText(QStringLiteral("🏆  ") + c.text("header.leaderboard"));
        static const char* const keys[] = {"tab.roster", "tab.students", "tab.catchup",
                                           "tab.reports", "tab.stories"};
        for (int i = 0; i < tabs_.size(); ++i)
            tabs_[i]->setLabel(c.text(keys[i]));
    });
    dashboardLookChanged();
}

void InstitutionDashboardHeader::setSubtitle(const QString& text) {
    in_.subtitle = text;
    if (subtitle_->text() != text)
        subtitle_->setText(text);
}

void InstitutionDashboardHeader::setFloatingInset(QSize inset) {
    // An unchanged inset ends here, so an owner may report it after every layout pass without
    // starting another one.
    if (inset == inset_)
        return;
    inset_ = inset;
    arrange();
}

// Lays the header out for a width it is about to get, so that its height can be asked for
// beforehand.
void InstitutionDashboardHeader::arrangeFor(int width) {
    if (width == this->width())
        return;
    resize(width, height());
    // Arranged explicitly because Qt holds back the resize event of a hidden widget until it is
    // shown.
    arrange(width);
}

void InstitutionDashboardHeader::arrange(int width) {
    const bool beside = width >= kBesideWidth;
    // placed_ forces the first placement, when beside_ does not yet tell where anything stands.
    // After that the widgets move only when the width crosses kBesideWidth.
    if (beside != beside_ || !placed_) {
        placed_ = true;
        beside_ = beside;
        // Taken out of all three boxes without asking which one holds them; removing a widget from
        // a box that does not have it changes nothing.
        for (QBoxLayout* from : {upperBox_, side_, column_}) {
            from->removeWidget(buttons_);
            from->removeWidget(tabArea_);
        }
        if (beside) {
            upperBox_->addWidget(buttons_);
            // Index 1 lies between the words and the stretch, so the tabs follow directly under
            // the words.
            side_->insertWidget(1, tabArea_);
        } else {
            column_->addWidget(buttons_);
            column_->addWidget(tabArea_);
        }
    }
    // The words keep clear of what floats at the top right, beside it or, with too little
    // room left there, under it; the tabs always start under it.
    // The badge has no size hint of its own, only a minimum width.
    const int left =
        in_.avatar ? std::max({in_.avatar->sizeHint().width(),
                               in_.avatar->minimumSizeHint().width(), in_.avatar->minimumWidth()}) +
                         14
                   : 0;
    // Room beside is judged by what the words' column needs at least: a margin it cannot
    // spare would raise the header's minimum width, widen it, and so widen the inset again.
    const int wordsMinimum = std::max(kMinWordsWidth, upperBox_->minimumSize().width());
    // With a left part of 94, an inset 300 wide and a words' minimum of 280, a header of 700
    // leaves 306 and keeps the words beside; at 600 only 206 is left and they move under.
    const bool roomBeside = inset_.isEmpty() || width - left - inset_.width() >= wordsMinimum;
    // A QSize that was never set is -1 by -1, and a negative margin must not come of it.
    const int insetWidth = std::max(0, inset_.width());
    const int insetHeight = std::max(0, inset_.height());
    upper_->setContentsMargins(0, roomBeside ? 0 : insetHeight, roomBeside ? insetWidth : 0, 0);
    // With the words beside, this minimum height pushes the tabs below the floating part; with the
    // words under it, the top margin already does so.
    upper_->setMinimumHeight(roomBeside ? insetHeight : 0);
    // The tabs' width follows from the header's, not from the tab area's last layout.
    placeTabs(beside ? width - left : width);
}

void InstitutionDashboardHeader::placeTabs(int width) {
    const int columns = tabColumns(width);
    // Most resizes keep the number of columns, and then the grid stays untouched and merely
    // stretches.
    if (columns == columns_)
        return;
    columns_ = columns;
    auto* grid = static_cast<QGridLayout*>(tabArea_->layout());
    for (DashboardActionIcon* t : tabs_)
        grid->removeWidget(t);
    // Fills the grid row by row: with 3 columns, tabs 0 to 2 take the first row and tabs 3 and 4
    // the second.
    for (int i = 0; i < tabs_.size(); ++i)
        grid->addWidget(tabs_[i], i / columns, i % columns);
    // A grid remembers the stretch of columns it no longer uses, so going from 5 columns to 3 has
    // to set the last two back to 0, or they would go on taking width.
    for (int c = 0; c < 5; ++c)
        grid->setColumnStretch(c, c < columns ? 1 : 0);
}

void InstitutionDashboardHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void InstitutionDashboardHeader::showEvent(QShowEvent* event) {
    // The header may have been built before it stood under its look's scope, so the colours are
    // taken again when it is shown.
    dashboardLookChanged();
    QWidget::showEvent(event);
}

void InstitutionDashboardHeader::dashboardLookChanged() {
    const shared::DashboardLook look = DashboardViewScope::of(this);
    const DashboardPalette& palette = *look.palette;
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(css(palette.textPrimary)));
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(css(palette.textSecondary)));
    const QColor tone = look.mode == DashboardViewMode::colourful ? kRowPurple : palette.accent;
    const QString tonal =
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                       "border-radius: 14px; padding: 8px 16px; font-weight: 600; }")
            .arg(css(look.mode == DashboardViewMode::colourful ? QColor(Qt::white)
                                                               : palette.textPrimary),
                 css(palette.surfaceFor(tone, 0.35)), css(palette.borderFor(tone, 0.6)));
    guide_->setStyleSheet(tonal);
    leaderboard_->setStyleSheet(tonal);
    // The tabs read the look while painting and need no style, only a repaint.
    for (DashboardActionIcon* t : tabs_)
        t->update();
}

// ---- learners panel ---------------------------------------------------------------------------

InstitutionStudentsPanel::InstitutionStudentsPanel(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    column->addWidget(note_);

    auto* searchRow = new QWidget(this);
    auto* row = new QHBoxLayout(searchRow);
    row->setContentsMargins(0, 0, 0, 0);
    // A search field handed in is used and becomes a child of this panel's search row; otherwise
    // the panel makes its own.
    QLineEdit* field = in_.searchField ? in_.searchField : new QLineEdit;
    field->setParent(searchRow);
    field->setObjectName(QStringLiteral("students-search"));
    field->setClearButtonEnabled(true);
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (in_.onSearchChanged)
            in_.onSearchChanged(text);
    });
    row->addWidget(field, 1);
    refresh_ = new QToolButton(searchRow);
    refresh_->setText(QStringLiteral("⟳"));
    refresh_->setObjectName(QStringLiteral("students-refresh"));
    connect(refresh_, &QToolButton::clicked, this, [this] {
        if (refreshing_ || !in_.onRefresh)
            return;
        async::detach(QStringLiteral("students.refresh"), runRefresh());
    });
    row->addWidget(refresh_);
    if (in_.searchKey)
        in_.searchKey->bind(searchRow);
    column->addWidget(searchRow);

    // The card exists only if there was a message at construction. dashboardLookChanged() tests
    // the pointer for that reason, as it does for the admin and empty labels.
    if (in_.message) {
        messageCard_ = new QWidget(this);
        messageCard_->setObjectName(QStringLiteral("students-message"));
        messageCard_->setAttribute(Qt::WA_StyledBackground);
        auto* line = new QHBoxLayout(messageCard_);
        auto* icon = new QLabel(QStringLiteral("ℹ"), messageCard_);
        icon->setStyleSheet(QStringLiteral("color: #FB8C00; font-size: 18px;"));
        line->addWidget(icon, 0, Qt::AlignTop);
        messageText_ = new QLabel(*in_.message, messageCard_);
        messageText_->setWordWrap(true);
        line->addWidget(messageText_, 1);
        column->addWidget(messageCard_);
    }
    if (in_.admin) {
        admin_ = new QLabel(this);
        QFont f = admin_->font();
        f.setBold(true);
        admin_->setFont(f);
        column->addWidget(admin_);
    }

    listArea_ = new QWidget(this);
    listArea_->setObjectName(QStringLiteral("students-list"));
    auto* area = new QVBoxLayout(listArea_);
    area->setContentsMargins(0, 0, 0, 0);
    if (in_.listKey)
        in_.listKey->bind(listArea_);
    // Exactly one of three things fills the list area, chosen here for the panel's whole life: the
    // busy bar, a label for no learners, or the list. Loading goes first, so an empty set still on
    // its way is not shown as no learners.
    if (in_.loading) {
        progress_ = new QProgressBar(listArea_);
        progress_->setRange(0, 0);
        progress_->setTextVisible(false);
        progress_->setFixedHeight(6);
        area->addStretch(1);
        area->addWidget(progress_);
        area->addStretch(1);
    } else if (in_.students.isEmpty()) {
        // A message replaces the usual words for an empty list, and the binding below leaves it
        // alone, so it keeps the language it came in.
        empty_ = new QLabel(in_.message.value_or(QString()), listArea_);
        empty_->setWordWrap(true);
        empty_->setAlignment(Qt::AlignCenter);
        area->addWidget(empty_, 1);
    } else {
        list_ = new LazyWidgetList(int(in_.students.size()), in_.itemBuilder, in_.scrollController,
                                   listArea_);
        area->addWidget(list_, 1);
    }
    column->addWidget(listArea_, 1);

    bindCentreCopy(this, [this, field](const support::CopyLookup& c) {
        note_->setText(c.text("panel.note"));
        field->setPlaceholderText(c.text("panel.search"));
        field->setAccessibleName(c.text("panel.search"));
        refresh_->setToolTip(c.text("panel.refresh"));
        refresh_->setAccessibleName(c.text("panel.refresh"));
        if (admin_)
            admin_->setText(c.text("panel.admin"));
        if (empty_ && !in_.message)
            empty_->setText(c.text("panel.empty"));
    });
    dashboardLookChanged();
}

// Puts other learners into the existing list, keeping the search field and its focus. Returns
// false and changes nothing when there is no list to reuse or the new set is empty; the caller
// then needs a newly built panel. The list keeps its item builder, which must answer for the new
// learners' indices.
bool InstitutionStudentsPanel::setStudents(QList<db::LearnerRow> students) {
    if (!list_ || in_.loading || students.isEmpty())
        return false;
    in_.students = std::move(students);
    // A visible list calls the builder straight away, so the new learners must be in place before
    // this.
    list_->reset(int(in_.students.size()));
    return true;
}

QCoro::Task<void> InstitutionStudentsPanel::runRefresh() {
    // After the await the panel may be gone; from then on members are reached only through this
    // pointer.
    QPointer<InstitutionStudentsPanel> self(this);
    refreshing_ = true;
    refresh_->setEnabled(false);
    // A local copy keeps the callback alive in the coroutine even if the panel and its inputs are
    // destroyed while it runs.
    auto refresh = in_.onRefresh;
    try {
        co_await refresh();
    } catch (...) {
        // A failed refresh must free the button as well, or it would stay disabled. The exception
        // then travels on to the detached task, unlike in the list's own refresh, which swallows
        // it.
        if (self) {
            self->refreshing_ = false;
            self->refresh_->setEnabled(true);
        }
        throw;
    }
    if (self) {
        self->refreshing_ = false;
        self->refresh_->setEnabled(true);
    }
}

void InstitutionStudentsPanel::showEvent(QShowEvent* event) {
    dashboardLookChanged();
    QWidget::showEvent(event);
}

void InstitutionStudentsPanel::dashboardLookChanged() {
    const shared::DashboardLook look = DashboardViewScope::of(this);
    const DashboardPalette& palette = *look.palette;
    note_->setStyleSheet(QStringLiteral("color: %1;").arg(css(palette.textSecondary)));
    if (messageCard_) {
        messageCard_->setStyleSheet(
            QStringLiteral("#students-message { background: %1; border: 1px solid %2; "
                           "border-radius: 14px; } QLabel { color: %3; }")
                .arg(css(palette.cardSurface), css(palette.panelBorder), css(palette.textPrimary)));
        messageText_->setStyleSheet(QStringLiteral("color: %1;").arg(css(palette.textPrimary)));
    }
    if (admin_)
        admin_->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(css(look.mode == DashboardViewMode::classic ? palette.accent : kRowTeal)));
    if (empty_)
        empty_->setStyleSheet(QStringLiteral("color: %1;").arg(css(palette.textSecondary)));
    // The constructor keeps no pointer to the field, so it is found by its object name; a field
    // that has since moved to another parent is not found and is skipped.
    if (auto* field = findChild<QLineEdit*>(QStringLiteral("students-search")))
        field->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: "
                           "14px; padding: 9px 14px; color: %3; }")
                .arg(css(palette.inputFill), css(palette.inputBorder), css(palette.textPrimary)));
    // Transparent: the application's look would fill the button white under a light glyph.
    refresh_->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; "
                                           "font-size: 18px; border: none; padding: 6px; }")
                                .arg(css(palette.textPrimary)));
}

// ---- learner tile -----------------------------------------------------------------------------

InstitutionStudentListTile::InstitutionStudentListTile(
    const widgets::LearnerComponentServices& services, QString key, QString name,
    std::optional<QString> avatar, bool online, QWidget* details, QWidget* actions, QWidget* parent)
    : QWidget(parent), identity_(new QWidget(this)), actions_(actions) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* line = new QHBoxLayout(identity_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new widgets::PlayerAvatar(services, key, avatar, name, 48, identity_), 0,
                    Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    identityLine_ = new widgets::PlayerIdentity(services, key, name, true, identity_);
    column->addWidget(identityLine_);
    if (online) {
        online_ = new QLabel(identity_);
        online_->setObjectName(QStringLiteral("tile-online"));
        // Bound to the label itself and holding only the label's pointer, so this text does not
        // depend on the tile.
        bindCentreCopy(online_, [label = online_](const support::CopyLookup& c) {
            label->setText(QStringLiteral("● ") + c.text("tile.online"));
        });
        online_->setStyleSheet(
            QStringLiteral("color: %1; font-weight: 700;").arg(css(kOnlineGreen)));
        column->addWidget(online_);
    }
    // Details become part of the identity block, above the actions when the tile is narrow and
    // left of them when it is wide. The actions belong to the tile directly, because they change
    // sides.
    if (details) {
        details->setParent(identity_);
        column->addWidget(details);
    }
    line->addLayout(column, 1);
    if (actions_)
        actions_->setParent(this);
    arrange(actionsBeside(width()));
}

void InstitutionStudentListTile::arrange(bool beside) {
    // Called on every resize, so it returns unless the actions have to change sides. arranged_
    // lets the first call through.
    if (arranged_ && beside == beside_)
        return;
    // On the first call there is no layout yet and this is null; the block below then creates the
    // one layout that later calls only turn round.
    auto* box = static_cast<QBoxLayout*>(layout());
    if (!arranged_) {
        box = new QBoxLayout(QBoxLayout::TopToBottom, this);
        box->setContentsMargins(14, 12, 14, 12);
        box->setSpacing(10);
        box->addWidget(identity_, 1);
        if (actions_)
            box->addWidget(actions_);
    }
    arranged_ = true;
    beside_ = beside;
    box->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (actions_)
        box->setAlignment(actions_, beside ? Qt::AlignVCenter | Qt::AlignRight : Qt::AlignRight);
    // Applies the new direction at once, so the tile is not drawn with the old arrangement at its
    // new size.
    box->activate();
}

void InstitutionStudentListTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(actionsBeside(width()));
}

void InstitutionStudentListTile::dashboardLookChanged() {
    // Card and border colours are read in paintEvent(), so a repaint is enough.
    update();
}

void InstitutionStudentListTile::showEvent(QShowEvent* event) {
    // Built before it stood in a look's scope: take the scope's look now.
    if (identityLine_)
        identityLine_->dashboardLookChanged();
    QWidget::showEvent(event);
}

void InstitutionStudentListTile::paintEvent(QPaintEvent*) {
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette.panelBorder, 1));
    p.setBrush(palette.cardSurface);
    // A pen 1 wide is centred on the outline; half a pixel inwards puts it on whole pixels inside
    // the tile. At a width of 200 the outline runs from 0.5 to 199.5, and nothing is cut off at
    // the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace tessaly::institution
