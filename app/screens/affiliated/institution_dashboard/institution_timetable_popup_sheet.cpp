/*
 * Shows a timetable as a sheet along the bottom of the window, with teaching spaces and class
 * sessions as bubble tiles carrying small action chips. The constructor lays out the fixed header,
 * buttons and scroll area, then attaches to the controller the registry leases for the franchise.
 * From then on the controller's states go to render, which throws the body away and builds it
 * again, so tiles hold no state that must be kept in step. Taps leave by two ways: a space tile
 * selects through the controller, while chips, buttons and session tiles start the caller's
 * callbacks as detached tasks.
 */
#include "app/screens/affiliated/institution_dashboard/institution_timetable_popup_sheet.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/screens/affiliated/institution_dashboard/centre_widgets_copy.h"
#include "app/ui/language_scope.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/text_label.h"
#include "app/widgets/dashboard_furniture.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/widget_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::institution {

using affiliated::_parseColor;
using affiliated::readableForeground;
using contract::ClassSession;
using contract::TeachingSpace;

namespace {

// The colours are written as 0xAARRGGBB, so the leading FF makes them opaque. The two fallbacks
// below are handed to the colour parser along with a space's or session's own colour text.
const QColor kViolet = QColor::fromRgba(0xFF8F7BFF);
const QColor kSpaceFallback = QColor::fromRgba(0xFF673AB7);
const QColor kSessionFallback = QColor::fromRgba(0xFF5FBF3F);

// The chips' tasks are made by the screen's callbacks; a chip whose callback is missing does
// nothing.
QCoro::Task<void> nothingToDo() {
    // The co_return is what makes this a coroutine; it gives the chips' conditional expressions a
    // finished task of the same type as a real callback's.
    co_return;
}

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #F4FBFF; font-weight: 700; font-size: 15px;"));
    return l;
}

QLabel* placeholderChip(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("timetable-placeholder"));
    l->setStyleSheet(QStringLiteral("QLabel { color: #F4FBFF; background: rgba(255,255,255,0.08); "
                                    "border: 1px solid rgba(255,255,255,0.18); border-radius: "
                                    "14px; padding: 6px 14px; }"));
    return l;
}

} // namespace

// ---- chip -------------------------------------------------------------------------------------

MiniActionChip::MiniActionChip(QString icon, QString label,
                               std::function<QCoro::Task<void>()> onTap, bool highlighted,
                               bool destructive, QWidget* parent)
    : QPushButton(parent), label_(std::move(label)), highlighted_(highlighted),
      destructive_(destructive) {
    // The icon is part of the visible text only; the accessible name is the bare label, so a
    // screen reader does not read out the symbol.
    setText(icon + QStringLiteral(" ") + label_);
    setAccessibleName(label_);
    setCursor(Qt::PointingHandCursor);
    QString ink = QStringLiteral("#F4FBFF"), ground = QStringLiteral("rgba(255,255,255,0.10)"),
            border = QStringLiteral("rgba(255,255,255,0.16)");
    // Highlighted is tested first and wins if a chip is destructive as well; with neither flag the
    // pale defaults above stay.
    if (highlighted_) {
        ink = QStringLiteral("#FFFFFF");
        ground = css(kViolet);
        border = css(kViolet.lighter(120));
    } else if (destructive_) {
        ink = QStringLiteral("#FFD4D4");
        ground = QStringLiteral("#5B1E26");
        border = QStringLiteral("#8F3342");
    }
    // The three colours go in with one arg call, which fills the markers in a single pass.
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                                 "border-radius: 11px; padding: 3px 9px; font-size: 11px; "
                                 "font-weight: 600; }")
                      .arg(ink, ground, border));
    // The callback is moved into the connection and lives as long as the chip. An empty one is
    // skipped, since calling an empty std::function throws; otherwise the task is started and the
    // click handler returns without waiting for it.
    connect(this, &QPushButton::clicked, this, [tap = std::move(onTap)] {
        if (tap)
            async::detach(QStringLiteral("timetable.chip"), tap());
    });
}

// ---- bubble -----------------------------------------------------------------------------------

BubbleTile::BubbleTile(bool selected, int size, QString icon, QColor colour, QString title,
                       QString subtitle, std::function<void()> onTap,
                       QList<MiniActionChip*> actions, QWidget* parent)
    : QWidget(parent), selected_(selected), size_(size), colour_(std::move(colour)),
      title_(std::move(title)), subtitle_(std::move(subtitle)), onTap_(std::move(onTap)),
      chips_(std::move(actions)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    // The bubble's callback holds a guarded pointer, which turns null when the tile is destroyed,
    // so a late call does nothing.
    QPointer<BubbleTile> self(this);
    // badge() is called while the tile is still being built: it needs selected_ and subtitle_, set
    // in the initialiser list, and the parent already given to QWidget, whose language it reads.
    auto* bubble = new widgets::GlassBubbleButton(
        icon, colour_,
        [self] {
            if (self)
                self->tap();
        },
        title_, size_, badge(), this);
    // The bubble gets room beyond its nominal size: 94 gives 142 by 104, and 66 gives 114 by 76.
    bubble->setFixedSize(size_ + 48, size_ + 10);
    column->addWidget(bubble, 0, Qt::AlignHCenter);
    const QString ink = css(titleColour());
    auto* name = new ui::TextLabel(title_, 2, this);
    name->setObjectName(QStringLiteral("bubble-title"));
    name->setAlignment(Qt::AlignHCenter);
    name->setFixedWidth(size_ + 20);
    name->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(ink));
    column->addWidget(name, 0, Qt::AlignHCenter);
    auto* sub = new QLabel(subtitle_, this);
    sub->setAlignment(Qt::AlignHCenter);
    sub->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(ink));
    column->addWidget(sub, 0, Qt::AlignHCenter);
    auto* chips = new QWidget(this);
    auto* flow = new widgets::FlowLayout(chips, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    for (MiniActionChip* c : chips_) {
        // The chips arrive without a parent. Putting them under this container gives them an
        // owner, so they are deleted with the tile.
        c->setParent(chips);
        flow->addWidget(c);
    }
    // The floor of 150 decides for both sizes used here, since 94 + 40 = 134 and 66 + 40 = 106;
    // only a size above 110 would widen the row.
    chips->setFixedWidth(std::max(size_ + 40, 150));
    column->addWidget(chips, 0, Qt::AlignHCenter);
}

// A selected tile shows the word for active in the language of its parent; the others repeat the
// subtitle, which is the seats for a space and the code for a session.
QString BubbleTile::badge() const {
    return selected_
               ? centreCopy(ui::TessalyCopy::of(parentWidget()).isAfrikaans()).text("sheet.active")
               : subtitle_;
}

// Used for the subtitle as well as the title; when selected it is derived from the tile's own
// colour instead of plain white.
QColor BubbleTile::titleColour() const {
    return selected_ ? readableForeground(colour_) : QColor(Qt::white);
}

// Common end of both click paths, the glass bubble's callback and a mouse release elsewhere on the
// tile. A tile without a callback ignores the tap.
void BubbleTile::tap() {
    if (onTap_)
        onTap_();
}

// The release must fall inside the tile, so pressing and dragging off it cancels the tap. The tile
// is still used after tap() returns, so whatever the tap sets off must not delete it at once;
// render keeps to this by using deleteLater.
void BubbleTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    QWidget::mouseReleaseEvent(event);
}

// ---- sheet ------------------------------------------------------------------------------------

InstitutionTimetablePopupSheet::InstitutionTimetablePopupSheet(
    QWidget* page, TimetableControllerRegistry* registry, QString franchiseId,
    TimetableSheetActions actions)
    : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 0x88), true, true}),
      franchiseId_(std::move(franchiseId)), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("timetable-sheet"));
    // The sheet lies over the whole window, outside the page's language scope: its redraws and
    // bubbles read the page's language through the sheet.
    ui::opensInLanguage(this, ui::TessalyCopy::of(page).code());
    // The words of the header and buttons are looked up once, here; render looks its copy up again
    // for each state.
    const support::CopyLookup copy = centreCopy(ui::TessalyCopy::of(page).isAfrikaans());

    // Created without a parent, filled below, and handed to the glass panel once the layout is
    // complete.
    auto* inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    auto* root = new QVBoxLayout(inner);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* badge = new QLabel(QStringLiteral("▦"), inner);
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 22px; "
                                        "font-size: 20px;")
                             .arg(css(kViolet)));
    header->addWidget(badge, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    auto* title = new QLabel(copy.text("sheet.title"), inner);
    title->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 20px; font-weight: 700;"));
    auto* explain = new QLabel(copy.text("sheet.explain"), inner);
    explain->setWordWrap(true);
    explain->setStyleSheet(QStringLiteral("color: rgba(244,251,255,0.8);"));
    words->addWidget(title);
    words->addWidget(explain);
    header->addLayout(words, 1);
    close_ = new QPushButton(QStringLiteral("✕"), inner);
    close_->setObjectName(QStringLiteral("timetable-sheet-close"));
    close_->setToolTip(copy.text("sheet.close"));
    close_->setAccessibleName(copy.text("sheet.close"));
    close_->setCursor(Qt::PointingHandCursor);
    close_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: "
                                         "rgba(255,255,255,0.1); border: none; border-radius: "
                                         "18px; min-width: 36px; min-height: 36px; }"));
    // Closing by the button passes an empty result to finish.
    connect(close_, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    header->addWidget(close_, 0, Qt::AlignTop);
    root->addLayout(header);

    auto* buttonRow = new QHBoxLayout;
    // The table points into actions_, not the actions parameter, which has been moved from by now.
    // The order here is also the order of buttons().
    const struct {
        const char* key;
        std::function<QCoro::Task<void>()>* action;
        bool outlined;
    } specs[] = {{"sheet.addSpace", &actions_.onAddTeachingSpace, false},
                 {"sheet.addSession", &actions_.onAddSession, false},
                 {"sheet.refresh", &actions_.onRefresh, true}};
    for (const auto& s : specs) {
        auto* b = new QPushButton(copy.text(s.key), inner);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(s.outlined
                             ? QStringLiteral("QPushButton { color: #F4FBFF; background: "
                                              "transparent; border: 1px solid rgba(255,255,255,"
                                              "0.5); border-radius: 14px; padding: 7px 16px; }")
                             : QStringLiteral("QPushButton { color: #FFFFFF; background: %1; "
                                              "border: none; border-radius: 14px; padding: 7px "
                                              "16px; font-weight: 600; }")
                                   .arg(css(kViolet)));
        // The callback is copied because the click comes long after the table has gone out of
        // scope. The label can stay a bare pointer, as it refers to a string literal.
        std::function<QCoro::Task<void>()> action = *s.action;
        const char* label = s.key;
        connect(b, &QPushButton::clicked, this, [this, action, label] { run(action, label); });
        buttonRow->addWidget(b);
        buttons_ << b;
    }
    buttonRow->addStretch(1);
    root->addLayout(buttonRow);

    // Hidden explicitly, so loadingShown() is false until a state says otherwise, and stays false
    // if no controller is ever attached. The label and the body below must exist before attach,
    // which may render straight away.
    loading_ = new QLabel(copy.text("sheet.loading"), inner);
    loading_->setObjectName(QStringLiteral("timetable-loading"));
    loading_->setStyleSheet(QStringLiteral("color: rgba(244,251,255,0.85);"));
    loading_->hide();
    root->addWidget(loading_);

    auto* scroll = new QScrollArea(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Both the scroll area and its content are made transparent so that the glass panel shows
    // through.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; } "
        "QScrollArea > #qt_scrollarea_viewport > QWidget { background: transparent; }"));
    content_ = new QWidget;
    body_ = new QVBoxLayout(content_);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(10);
    scroll->setWidget(content_);
    root->addWidget(scroll, 1);

    panel_ = new widgets::PremiumGlassPanel(inner, QMargins(24, 20, 24, 20), 28, this);

    // Without a registry the sheet still has its header and buttons, but the body stays empty,
    // without even the placeholders.
    if (registry) {
        QPointer<InstitutionTimetablePopupSheet> self(this);
        // The lease is kept in a member, so it is held as long as the sheet. The callback takes a
        // guarded pointer and passes the controller it is given to attach, which swaps the
        // listener over.
        lease_ = registry->watch(franchiseId_, [self](const auto& controller) {
            if (self)
                self->attach(controller);
        });
        // The controller the lease holds now is attached directly rather than waiting for the
        // watch callback.
        attach(lease_->controller());
    }
}

// The controller is held weakly and may be gone already, so the listener is removed only if the
// lock succeeds and an id was given.
InstitutionTimetablePopupSheet::~InstitutionTimetablePopupSheet() {
    if (auto c = controller_.lock(); c && listener_ >= 0)
        c->unlisten(listener_);
}

void InstitutionTimetablePopupSheet::attach(
    const std::shared_ptr<InstitutionTimetableController>& controller) {
    // The old listener goes before the new controller is stored; otherwise the sheet would keep
    // drawing the old controller's states too. Attaching the same controller twice therefore still
    // leaves one listener.
    if (auto old = controller_.lock(); old && listener_ >= 0)
        old->unlisten(listener_);
    // Reset before the null check, so that after a null controller there is no stale id to remove
    // later. The body drawn last stays on show in that case.
    listener_ = -1;
    controller_ = controller;
    if (!controller)
        return;
    QPointer<InstitutionTimetablePopupSheet> self(this);
    listener_ = controller->listen([self](const InstitutionTimetableState& state) {
        if (self)
            self->render(state);
    });
    // Draws the present state at once, so the body is filled without waiting for a change.
    render(controller->state());
}

void InstitutionTimetablePopupSheet::run(const std::function<QCoro::Task<void>()>& action,
                                         const char* label) {
    // The task name joins the prefix and the copy key, so the first button's is
    // "timetable.sheet.addSpace". A missing callback makes the button do nothing.
    if (action)
        async::detach(QStringLiteral("timetable.") + QString::fromLatin1(label), action());
}

// Rebuilds the whole body from one state. Nothing is carried over from the previous render, so the
// order of the steps below is the order on screen.
void InstitutionTimetablePopupSheet::render(const InstitutionTimetableState& state) {
    const support::CopyLookup copy = centreCopy(ui::TessalyCopy::of(this).isAfrikaans());
    loading_->setVisible(state.loading);
    // takeAt hands over the layout item but not its widget, so each is disposed of separately; the
    // closing stretch has no widget. Widgets are hidden at once, so old and new content never show
    // together, and deleted later because a render can start inside a tap on one of these very
    // tiles.
    while (QLayoutItem* item = body_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The tiles are children of the containers just released, so these lists would soon hold
    // dangling pointers.
    spaceTiles_.clear();
    sessionTiles_.clear();
    placeholders_.clear();
    rosterTime_.clear();

    // No active space becomes an empty string, which matches no tile. Trimming here and on each
    // slug lets " lab " match "lab".
    const QString active = state.activeTeachingSpaceSlug.value_or(QString()).trimmed();
    body_->addWidget(sectionLabel(copy.text("sheet.spaces"), content_));
    auto* spaces = new QWidget(content_);
    auto* spaceFlow = new widgets::FlowLayout(spaces, 12);
    spaceFlow->setContentsMargins(0, 0, 0, 0);
    const QList<TeachingSpace> deduped = state.dedupedTeachingSpaces();
    QPointer<InstitutionTimetablePopupSheet> self(this);
    for (const TeachingSpace& space : deduped) {
        const QString slug = space.slug.trimmed();
        // A space with a blank slug could not be selected, so it gets no tile.
        if (slug.isEmpty())
            continue;
        // The callbacks are copied into the chips, which then need neither the sheet nor actions_
        // when clicked.
        auto edit = actions_.onEditTeachingSpace;
        auto remove = actions_.onDeleteTeachingSpace;
        QList<MiniActionChip*> chips{
            new MiniActionChip(QStringLiteral("✎"), copy.text("sheet.edit"),
                               [edit, space] { return edit ? edit(space) : nothingToDo(); }),
            new MiniActionChip(
                QStringLiteral("🗑"), copy.text("sheet.delete"),
                [remove, space] { return remove ? remove(space) : nothingToDo(); }, false, true)};
        // This copies the weak handle, so a tile does not keep the controller alive, and a tap
        // after the controller is gone does nothing.
        auto controller = controller_;
        // Selection is settled when the tile is built; a tap only tells the controller, and the
        // highlight moves when a later state is rendered.
        auto* tile = new BubbleTile(
            !active.isEmpty() && slug == active, 94, QStringLiteral("🏫"),
            _parseColor(space.colour, kSpaceFallback), space.name,
            copy.text("sheet.seats").arg(space.capacity),
            [controller, slug] {
                if (auto c = controller.lock())
                    c->selectTeachingSpace(slug);
            },
            chips, spaces);
        spaceFlow->addWidget(tile);
        spaceTiles_ << tile;
    }
    // Tests the tiles made, not the spaces received, so a list holding only blank slugs also gets
    // the placeholder.
    if (spaceTiles_.isEmpty()) {
        placeholders_ << copy.text("sheet.noSpaces");
        spaceFlow->addWidget(placeholderChip(placeholders_.last(), spaces));
    }
    body_->addWidget(spaces);

    body_->addWidget(sectionLabel(copy.text("sheet.sessions"), content_));
    auto* sessions = new QWidget(content_);
    auto* sessionFlow = new widgets::FlowLayout(sessions, 12);
    sessionFlow->setContentsMargins(0, 0, 0, 0);
    const auto profile = state.activeProfile();
    // Without an active profile the default slug is empty, and then no session is marked.
    const QString defaultSlug = profile ? profile->classSessionSlug.trimmed() : QString();
    for (const ClassSession& session : state.sessionsForActiveTeachingSpace()) {
        // An empty default must not match a session whose own slug is blank. Such a session,
        // unlike a space, still gets its tile.
        const bool selected =
            profile && !defaultSlug.isEmpty() && session.slug.trimmed() == defaultSlug;
        auto setDefault = actions_.onSetDefaultSession;
        auto edit = actions_.onEditSession;
        auto remove = actions_.onDeleteSession;
        auto usage = actions_.onOpenSessionUsage;
        // For the default session the first chip changes its label and is highlighted, yet a click
        // on it still calls the same callback.
        QList<MiniActionChip*> chips{
            new MiniActionChip(
                QStringLiteral("📌"), copy.text(selected ? "sheet.default" : "sheet.setDefault"),
                [setDefault, session] { return setDefault ? setDefault(session) : nothingToDo(); },
                selected),
            new MiniActionChip(QStringLiteral("✎"), copy.text("sheet.edit"),
                               [edit, session] { return edit ? edit(session) : nothingToDo(); }),
            new MiniActionChip(
                QStringLiteral("🗑"), copy.text("sheet.delete"),
                [remove, session] { return remove ? remove(session) : nothingToDo(); }, false,
                true)};
        // Tapping a session opens its usage rather than selecting it. The tile's callback returns
        // nothing, so the task is detached here, whereas a chip detaches its own.
        auto* tile = new BubbleTile(
            selected, 66, QStringLiteral("▣"), _parseColor(session.colour, kSessionFallback),
            session.name, session.code,
            [usage, session] {
                if (usage)
                    async::detach(QStringLiteral("timetable.usage"), usage(session));
            },
            chips, sessions);
        sessionFlow->addWidget(tile);
        sessionTiles_ << tile;
    }
    if (sessionTiles_.isEmpty()) {
        placeholders_ << copy.text("sheet.noSessions");
        sessionFlow->addWidget(placeholderChip(placeholders_.last(), sessions));
    }
    body_->addWidget(sessions);

    // With no active profile the line is left out and rosterTime_ stays empty from the clearing
    // above.
    if (profile) {
        rosterTime_ =
            copy.text("sheet.rosterTime").arg(profile->startTime).arg(profile->durationMinutes);
        auto* line = new QLabel(rosterTime_, content_);
        line->setObjectName(QStringLiteral("timetable-roster-time"));
        line->setStyleSheet(QStringLiteral("color: #F4FBFF; font-weight: 600;"));
        body_->addWidget(line);
    }
    // Takes up the spare height, so a short body sits at the top.
    body_->addStretch(1);
}

// The texts from the latest render only: none, one or two, spaces before sessions.
QStringList InstitutionTimetablePopupSheet::placeholders() const {
    return placeholders_;
}

// isHidden reads the label's own flag, so the answer is right even while the sheet itself is not
// on screen; isVisible would be false then.
bool InstitutionTimetablePopupSheet::loadingShown() const {
    return !loading_->isHidden();
}

QString InstitutionTimetablePopupSheet::rosterTimeText() const {
    return rosterTime_;
}

QList<QPushButton*> InstitutionTimetablePopupSheet::buttons() const {
    return buttons_;
}

void InstitutionTimetablePopupSheet::placeContent() {
    if (!panel_)
        return;
    // Takes 82 percent of the height and at most 1100 of width, centred on the bottom edge. In a
    // layer of 1280 by 800 this gives 1100 by 656 at x 90, y 144.
    const int h = height() * 82 / 100;
    const int w = std::min(width(), 1100);
    const QRect target((width() - w) / 2, height() - h, w, h);
    const bool motion = !platform::reduceMotion();
    // Only the first placement before the sheet is visible slides in. Later calls, or a wish for
    // reduced motion, put the panel straight in place.
    if (placed_ || isVisible() || !motion) {
        panel_->setGeometry(target);
        placed_ = true;
        return;
    }
    placed_ = true;
    // Starts one panel height lower, with its top on the layer's bottom edge: in the example
    // above, y 144 + 656 = 800. The size is already final, so only the position needs animating.
    panel_->setGeometry(target.translated(0, target.height()));
    // No start value is set, so the slide begins from the position just given. The panel owns the
    // animation, which ends with it if the sheet goes early and otherwise deletes itself when
    // done.
    auto* slide = new QPropertyAnimation(panel_, "pos", panel_);
    slide->setDuration(240);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setEndValue(target.topLeft());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

InstitutionTimetablePopupSheet* openTimetablePopupSheet(QWidget* page,
                                                        TimetableControllerRegistry* registry,
                                                        QString franchiseId,
                                                        TimetableSheetActions actions) {
    // The constructor has already attached and drawn any state at hand, so the sheet opens with
    // its content in place.
    auto* sheet = new InstitutionTimetablePopupSheet(page, registry, std::move(franchiseId),
                                                     std::move(actions));
    sheet->open();
    return sheet;
}

} // namespace tessaly::institution
