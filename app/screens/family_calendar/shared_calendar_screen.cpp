/*
 * Shows a child's shared calendar as cards that can be filtered, stepped by day, week or month,
 * and acted on. SharedCalendarStore holds the entries and the queue of unsynced changes; the page
 * itself keeps the chosen view, period, day and the keys of busy cards. A change of period or day
 * repaints at once through rebuild() and then fetches through load(), while changes in the store
 * come back through storeChanged(). Card buttons go through startAction(), and most of that work
 * runs inside run(), which blocks a second action on the same card until the first has ended.
 */
#include "app/screens/family_calendar/shared_calendar_screen.h"

#include "app/core/detach.h"
#include "app/features/family_calendar/calendar_client.h"
#include "app/features/family_calendar/calendar_dates.h"
#include "app/features/family_calendar/family_calendar_client.h"
#include "app/features/family_calendar/shared_calendar_store.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/services/device_token_service.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/zovu_look.h"
#include "app/widgets/modal_layer.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// These labels are also state values: period_ holds one of them, and selectView() and
// selectPeriod() compare against them. Text altered only where a chip is shown would not disturb
// that, but the value passed to those methods has to stay one of these constants.
const QString kViewAll = QStringLiteral("All");
const QString kViewPlans = QStringLiteral("Parent plans");
const QString kViewLearning = QStringLiteral("My Vadevera Varuv");
const QString kToday = QStringLiteral("Today");
const QString kComingUp = QStringLiteral("Coming up");
const QString kThisWeek = QStringLiteral("This week");
const QString kCompleted = QStringLiteral("Completed");
const QColor kAmber(0xFF, 0xC4, 0x6B);

bool learningEntry(const CalendarEntry& e) {
    return e.source == QLatin1String("learning");
}
bool missionEntry(const CalendarEntry& e) {
    return e.missionId.has_value();
}
// Mission entries that the child ticks off, as opposed to missions that are opened. The answer
// decides which button card() offers and which store call startAction() makes, so both must keep
// using this one test.
bool missionTask(const CalendarEntry& e) {
    return missionEntry(e) && (e.kind == QLatin1String("player_task") ||
                               (e.activity && e.activity->kind == QLatin1String("home")));
}
// A learning source alone is not enough: a lesson with source "learning" and no mission id belongs
// to the learning view, while the same lesson with a mission id is listed among the parent plans.
// visibleEntries() and storeChanged() share this rule.
bool learningViewMember(const CalendarEntry& e) {
    return learningEntry(e) && e.kind != QLatin1String("mission") && !missionEntry(e);
}

// The picture reads the activity's kind and game.
FamilyPictureActivity pictureActivity(const CalendarEntry& e) {
    // An entry without an activity gives a default-constructed value, so the optional is never
    // read while empty.
    if (!e.activity)
        return {};
    return {e.activity->kind, e.activity->game};
}

// One arg() call fills both places marked %1, so the background and the border of a checked chip
// get the same accent.
QString chipStyle(const QColor& accent) {
    return QStringLiteral(
               "QPushButton { color: #F5F6FF; background: rgba(255,255,255,0.06); border: 1px "
               "solid rgba(255,255,255,0.18); border-radius: 15px; padding: 5px 14px; }"
               "QPushButton:checked { color: #101425; background: %1; border-color: %1; "
               "}")
        .arg(accent.name());
}

QString actionStyle(bool filled) {
    return filled
               ? QStringLiteral("QPushButton { color: #101425; background: #D4F787; border: none; "
                                "border-radius: 16px; padding: 7px 16px; font-weight: 600; }"
                                "QPushButton:disabled { color: #6A7183; background: #3A4256; }")
               : QStringLiteral(
                     "QPushButton { color: #F5F6FF; background: transparent; border: 1px "
                     "solid #64738D; border-radius: 16px; padding: 6px 14px; }"
                     "QPushButton:disabled { color: #6A7183; border-color: #3A4256; }");
}

// A bottom sheet of reminder choices: the answer is the index of the choice.
class CalendarReminderSheet : public support::ModalLayer {
public:
    // The sheet finishes with the index of the pressed row, not with minutes; remind() turns that
    // index into minutes.
    explicit CalendarReminderSheet(QWidget* page)
        : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 138), true, true}) {
        setObjectName(QStringLiteral("calendar-reminder-sheet"));
        panel_ = new QFrame(this);
        panel_->setObjectName(QStringLiteral("calendar-reminder-panel"));
        panel_->setStyleSheet(QStringLiteral(
            "#calendar-reminder-panel { background: #20283D; border-top-left-radius: 24px; "
            "border-top-right-radius: 24px; } QLabel { color: #F5F6FF; }"));
        auto* column = new QVBoxLayout(panel_);
        column->setContentsMargins(24, 20, 24, 24);
        column->setSpacing(6);
        auto* title = bits::plainLabel(QStringLiteral("Remind me"), panel_);
        title->setFont(bits::familyFont(22, QFont::Bold));
        column->addWidget(title);
        // The order of these labels must match the values array in remind(). Index 2 is "10
        // minutes before" here and 10 there, so a row added or moved on one side alone would set
        // the wrong reminder.
        const QStringList labels{QStringLiteral("No reminder"), QStringLiteral("At the time"),
                                 QStringLiteral("10 minutes before"),
                                 QStringLiteral("30 minutes before"),
                                 QStringLiteral("60 minutes before")};
        for (int i = 0; i < labels.size(); ++i) {
            auto* choice = new QPushButton(labels.at(i), panel_);
            choice->setObjectName(QStringLiteral("calendar-reminder-%1").arg(i));
            choice->setStyleSheet(QStringLiteral(
                "QPushButton { color: #F5F6FF; background: transparent; border: none; "
                "text-align: left; padding: 10px 6px; font-size: 15px; }"
                "QPushButton:hover { background: rgba(255,255,255,0.08); }"));
            choice->setIcon(style()->standardIcon(i == 0 ? QStyle::SP_DialogCancelButton
                                                         : QStyle::SP_MessageBoxInformation));
            connect(choice, &QPushButton::clicked, this, [this, i] { finish(i); });
            column->addWidget(choice);
        }
    }

protected:
    // The panel is centred on the bottom edge and at most 560 wide. On a page 800 wide it starts
    // at x = 120; on a page 400 wide it fills the whole width. A panel taller than the page is cut
    // to the page's height.
    void placeContent() override {
        const int w = std::min(width(), 560);
        const int h = std::min(panel_->sizeHint().height(), height());
        panel_->setGeometry((width() - w) / 2, height() - h, w, h);
    }
    // The panel is a direct child of this layer, so its geometry and the point are compared in the
    // layer's own coordinates.
    bool onContent(const QPoint& point) const override {
        return panel_->geometry().contains(point);
    }

private:
    QFrame* panel_ = nullptr;
};

// A centred dialog: a title, a text and up to two buttons answering 0 and 1.
class CalendarDialog : public support::ModalLayer {
public:
    // The name also prefixes the object names of the buttons, giving "-no" and "-yes". An empty
    // text adds no label, and an empty yes leaves a dialog with one button that can answer only 0.
    CalendarDialog(QWidget* page, const QString& name, const QString& title, const QString& text,
                   const QString& no, const QString& yes)
        : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 138), true, true}) {
        setObjectName(name);
        box_ = new QFrame(this);
        box_->setObjectName(QStringLiteral("calendar-dialog-box"));
        box_->setStyleSheet(QStringLiteral(
            "#calendar-dialog-box { background: #20283D; border-radius: 24px; } QLabel { color: "
            "#F5F6FF; }"));
        auto* column = new QVBoxLayout(box_);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(12);
        auto* heading = bits::plainLabel(title, box_);
        heading->setFont(bits::familyFont(19, QFont::Bold));
        column->addWidget(heading);
        if (!text.isEmpty())
            column->addWidget(bits::plainLabel(text, box_));
        // An empty slot between the text and the buttons, which a caller fills after construction
        // and before open(), as chooseDay() does with its calendar.
        content_ = new QVBoxLayout();
        column->addLayout(content_);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        auto* keep = new QPushButton(no, box_);
        keep->setObjectName(name + QStringLiteral("-no"));
        keep->setStyleSheet(actionStyle(false));
        connect(keep, &QPushButton::clicked, this, [this] { finish(0); });
        buttons->addWidget(keep);
        if (!yes.isEmpty()) {
            auto* go = new QPushButton(yes, box_);
            go->setObjectName(name + QStringLiteral("-yes"));
            go->setStyleSheet(actionStyle(true));
            connect(go, &QPushButton::clicked, this, [this] { finish(1); });
            buttons->addWidget(go);
        }
        column->addLayout(buttons);
    }
    QVBoxLayout* content() const { return content_; }

protected:
    // Leaves 24 pixels free on each side: a page 400 wide gives a box of 352. On a page smaller
    // than 48 the subtraction goes below zero, so the size handed to setGeometry() is held at 0 or
    // more.
    void placeContent() override {
        const int w = std::min(460, width() - 48);
        const int h = std::min(box_->sizeHint().height(), height() - 48);
        box_->setGeometry((width() - w) / 2, (height() - h) / 2, std::max(0, w), std::max(0, h));
    }
    bool onContent(const QPoint& point) const override { return box_->geometry().contains(point); }

private:
    QFrame* box_ = nullptr;
    QVBoxLayout* content_ = nullptr;
};

// The arguments are taken by value because the coroutine still needs them after it has been
// suspended, when the caller's variables may be gone. If the store's action throws, the exception
// leaves at the co_await and the registration is skipped.
QCoro::Task<void> calendarRemindAction(std::shared_ptr<SharedCalendarStore> store,
                                       CalendarEntry entry, Json extra, int minutes,
                                       std::function<void()> registerReminders) {
    auto queued = store->action(QStringLiteral("remind"), entry, extra);
    co_await std::move(queued);
    // Reminders ring through push registration; "No reminder" asks for none.
    if (minutes >= 0 && registerReminders)
        registerReminders();
}

} // namespace

SharedCalendarScreen::SharedCalendarScreen(SharedCalendarScreenInput input, QWidget* parent)
    : QWidget(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("SharedCalendarScreen"));
    // Empty callbacks get their defaults before anything else uses them. now() calls input_.now
    // without testing it, and the choice of day_ a few lines below already depends on it.
    if (!input_.now)
        input_.now = [] { return QDateTime::currentDateTime(); };
    if (!input_.registerReminders)
        input_.registerReminders = [] {
            async::detach(QStringLiteral("calendar.push"),
                          DeviceTokenService::instance().registerAfterLogin());
        };
    // A store handed in by the caller is used as it is, and the destructor calls dispose() on it
    // just as on one created here.
    store_ = input_.store ? input_.store
                          : SharedCalendarStore::create(FamilyCalendarClient::forPlayer());
    day_ = input_.initialDay.value_or(now().date());
    ZovuLook::applyTo(this);
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor::fromRgba(zovu::kDeep));
    setPalette(dark);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("calendar-app-bar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 12, 16, 12);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("calendar-back"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    // The navigator is looked up at the time of the click, since the page has not been placed
    // under one while it is being constructed. Without a navigator the button does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (auto* nav = app::Navigator::of(this))
            nav->pop();
    });
    barRow->addWidget(back);
    auto* title =
        bits::inkedPlainLabel(QStringLiteral("My Schedule"), QColor::fromRgb(0xF5F6FF), bar, false);
    title->setObjectName(QStringLiteral("calendar-title"));
    title->setFont(bits::familyFont(22, QFont::Bold));
    barRow->addWidget(title, 1);
    refresh_ = new QToolButton(bar);
    refresh_->setObjectName(QStringLiteral("calendar-refresh"));
    refresh_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    refresh_->setToolTip(QStringLiteral("Refresh calendar"));
    refresh_->setAutoRaise(true);
    connect(refresh_, &QToolButton::clicked, this, [this] { ui::runOn(this, load()); });
    barRow->addWidget(refresh_);
    root->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("calendar-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("calendar-body"));
    body->setStyleSheet(
        QStringLiteral("#calendar-body { background: #101425; } QLabel { color: #F5F6FF; }"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(10);

    auto* views = new QHBoxLayout();
    views->setSpacing(8);
    const QStringList viewNames{kViewAll, kViewPlans, kViewLearning};
    const QStringList viewIds{QStringLiteral("all"), QStringLiteral("plans"),
                              QStringLiteral("learning")};
    // The chips must be added in the order all, plans, learning: rebuild() checks them by index 0,
    // 1 and 2, and index 2 gets the learning colour here.
    for (int i = 0; i < viewNames.size(); ++i) {
        auto* chip = new QPushButton(viewNames.at(i), body);
        chip->setObjectName(QStringLiteral("calendar-view-") + viewIds.at(i));
        chip->setCheckable(true);
        chip->setStyleSheet(
            chipStyle(i == 2 ? QColor::fromRgba(zovu::kSky) : QColor::fromRgba(zovu::kLavender)));
        // The lambda takes its own copy of the name, because the list it comes from is local to
        // the constructor.
        const QString name = viewNames.at(i);
        connect(chip, &QPushButton::clicked, this, [this, name] { selectView(name); });
        views->addWidget(chip);
        viewChips_.append(chip);
    }
    views->addStretch(1);
    column->addLayout(views);
    viewLine_ = bits::inkedPlainLabel(QString(), QColor::fromRgb(0xBCC6D9), body);
    viewLine_->setObjectName(QStringLiteral("calendar-view-line"));
    column->addWidget(viewLine_);

    auto* periods = new QHBoxLayout();
    periods->setSpacing(8);
    const QStringList periodNames{kToday, kComingUp, kThisWeek, kCompleted};
    const QStringList periodIds{QStringLiteral("today"), QStringLiteral("coming"),
                                QStringLiteral("week"), QStringLiteral("completed")};
    // rebuild() walks a list of the same four names in the same order to decide which chip is
    // checked, so a new period has to be added in both places.
    for (int i = 0; i < periodNames.size(); ++i) {
        auto* chip = new QPushButton(periodNames.at(i), body);
        chip->setObjectName(QStringLiteral("calendar-period-") + periodIds.at(i));
        chip->setCheckable(true);
        chip->setStyleSheet(chipStyle(QColor::fromRgba(zovu::kLime)));
        const QString name = periodNames.at(i);
        connect(chip, &QPushButton::clicked, this, [this, name] { selectPeriod(name); });
        periods->addWidget(chip);
        periodChips_.append(chip);
    }
    periods->addStretch(1);
    column->addLayout(periods);

    auto* days = new QHBoxLayout();
    auto* previous = new QToolButton(body);
    previous->setObjectName(QStringLiteral("calendar-previous"));
    previous->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    previous->setToolTip(QStringLiteral("Previous"));
    previous->setAutoRaise(true);
    connect(previous, &QToolButton::clicked, this, [this] { step(-1); });
    days->addWidget(previous);
    dayLabel_ = new QPushButton(body);
    dayLabel_->setObjectName(QStringLiteral("calendar-day-label"));
    dayLabel_->setFlat(true);
    dayLabel_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #F5F6FF; border: none; font-size: 16px; font-weight: 600; "
        "padding: 4px 10px; }"));
    connect(dayLabel_, &QPushButton::clicked, this, [this] { ui::runOn(this, chooseDay()); });
    days->addWidget(dayLabel_);
    auto* next = new QToolButton(body);
    next->setObjectName(QStringLiteral("calendar-next"));
    next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    next->setToolTip(QStringLiteral("Next"));
    next->setAutoRaise(true);
    connect(next, &QToolButton::clicked, this, [this] { step(1); });
    days->addWidget(next);
    days->addStretch(1);
    column->addLayout(days);

    progress_ = new QProgressBar(body);
    progress_->setObjectName(QStringLiteral("calendar-progress"));
    // Equal limits of 0 make QProgressBar show a busy animation without a percentage, which suits
    // work whose length is not known.
    progress_->setRange(0, 0);
    progress_->setFixedHeight(2);
    progress_->setTextVisible(false);
    column->addWidget(progress_);
    loadingLine_ = bits::inkedPlainLabel(QString(), QColor::fromRgb(0xBCC6D9), body);
    loadingLine_->setObjectName(QStringLiteral("calendar-loading"));
    column->addWidget(loadingLine_);
    message_ = bits::inkedPlainLabel(QString(), QColor(kAmber.rgb()), body);
    message_->setObjectName(QStringLiteral("calendar-message"));
    column->addWidget(message_);

    // This panel is created once and only shown or hidden later: rebuild() shows it while the
    // store has pending actions, and shows its discard button only when some of them were
    // rejected.
    waiting_ = new QFrame(body);
    waiting_->setObjectName(QStringLiteral("calendar-waiting"));
    waiting_->setStyleSheet(
        QStringLiteral("#calendar-waiting { background: rgba(255,255,255,0.05); border: 1px solid "
                       "rgba(155,220,255,0.35); border-radius: 16px; }"));
    auto* waitingRow = new QHBoxLayout(waiting_);
    waitingRow->setContentsMargins(14, 10, 14, 10);
    auto* cloud = new QLabel(waiting_);
    cloud->setPixmap(style()->standardIcon(QStyle::SP_ArrowUp).pixmap(22, 22));
    waitingRow->addWidget(cloud);
    auto* waitingTexts = new QVBoxLayout();
    waitingTitle_ = bits::plainLabel(QString(), waiting_);
    waitingTitle_->setObjectName(QStringLiteral("calendar-waiting-title"));
    waitingTitle_->setFont(bits::familyFont(15, QFont::DemiBold));
    waitingTexts->addWidget(waitingTitle_);
    auto* subtitle = bits::inkedPlainLabel(
        QStringLiteral(
            "Rewards and centre requests are confirmed only after the server accepts them."),
        QColor::fromRgb(0xBCC6D9), waiting_);
    waitingTexts->addWidget(subtitle);
    waitingRow->addLayout(waitingTexts, 1);
    discardAll_ = new QPushButton(QStringLiteral("Discard rejected"), waiting_);
    discardAll_->setObjectName(QStringLiteral("calendar-discard-rejected"));
    discardAll_->setStyleSheet(actionStyle(false));
    // Passing no entry tells discard() to drop all rejected changes at once; a card's own discard
    // button passes its entry instead.
    connect(discardAll_, &QPushButton::clicked, this,
            [this] { ui::runOn(this, discard(std::nullopt)); });
    waitingRow->addWidget(discardAll_);
    retry_ = new QPushButton(QStringLiteral("Retry"), waiting_);
    retry_->setObjectName(QStringLiteral("calendar-retry"));
    retry_->setStyleSheet(actionStyle(false));
    // This button is the one place here that passes true to retry(); load() and tick() use the
    // default argument. The page doesn't wait for the result, which reaches it through the store's
    // change signal.
    connect(retry_, &QPushButton::clicked, this,
            [this] { async::detach(QStringLiteral("calendar.retry"), store_->retry(true)); });
    waitingRow->addWidget(retry_);
    column->addWidget(waiting_);

    empty_ = new QWidget(body);
    empty_->setObjectName(QStringLiteral("calendar-empty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(0, 40, 0, 40);
    emptyIcon_ = new QLabel(empty_);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon_);
    emptyText_ = bits::plainLabel(QString(), empty_);
    emptyText_->setObjectName(QStringLiteral("calendar-empty-text"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setFont(bits::familyFont(17, QFont::DemiBold));
    emptyColumn->addWidget(emptyText_);
    column->addWidget(empty_);

    // Cards have a layout of their own so that rebuild() can empty it without touching the chips,
    // messages and other lasting controls above it.
    cards_ = new QVBoxLayout();
    cards_->setSpacing(12);
    column->addLayout(cards_);
    column->addStretch(1);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    notice_ = bits::plainLabel(QString(), this);
    notice_->setObjectName(QStringLiteral("calendar-notice"));
    notice_->setStyleSheet(QStringLiteral(
        "background: #F5F6FF; color: #101425; border-radius: 10px; padding: 10px 16px;"));
    notice_->hide();
    root->addWidget(notice_, 0, Qt::AlignHCenter | Qt::AlignBottom);
    // Starting a single-shot timer that is already running begins its wait again, so a second
    // notice is shown for its full time and is not hidden by the first one's timeout.
    noticeTimer_.setSingleShot(true);
    connect(&noticeTimer_, &QTimer::timeout, notice_, &QLabel::hide);

    // The count is read before the signal is connected, so changes already in the store when the
    // page opens are not reported to onChanged as new ones.
    seenRevision_ = store_->changeCount();
    // The connection is kept because the destructor has to cut it before it disposes of the store.
    storeConnection_ =
        connect(store_.get(), &SharedCalendarStore::changed, this, [this] { storeChanged(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Until the first state change arrives, tick() treats the application as active;
                // from then on it trusts the reported state.
                lifecycleKnown_ = true;
                if (state == Qt::ApplicationActive)
                    ui::runOn(this, load());
            });
    timer_.setInterval(30000);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_.start();
    // These two calls must stay last. rebuild() uses the chips, labels and card layout created
    // above without null checks, and load() itself ends in rebuild(). Painting first shows what
    // the store already holds before the load has finished.
    rebuild();
    ui::runOn(this, load(true));
}

// The order matters: with the timer stopped and the signal disconnected, nothing that dispose()
// sets off in the store can call back into a page that is being destroyed.
SharedCalendarScreen::~SharedCalendarScreen() {
    timer_.stop();
    disconnect(storeConnection_);
    store_->dispose();
}

QDateTime SharedCalendarScreen::now() const {
    return input_.now();
}

// Both days are inclusive. "Coming up" runs from day_ to 30 days later, so it covers 31 days.
// "Completed" has range_ 1, just like "This week", and therefore also covers one week.
std::pair<QDate, QDate> SharedCalendarScreen::periodDays() const {
    if (period_ == kComingUp)
        return {day_, day_.addDays(30)};
    if (range_ == 1) {
        // Qt counts Monday as 1 and Sunday as 7. For a Wednesday, 1 - 3 steps back two days to
        // Monday; for a Sunday, 1 - 7 steps back six, so the week always runs from Monday to
        // Sunday.
        const QDate monday = day_.addDays(1 - day_.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    return {day_, day_};
}

// The first call opens the store for the range. Later calls set the range, refresh, and then retry
// the queued actions, in that order; an exception from the refresh therefore skips the retry.
// Either way the method ends by repainting.
async::OwnedTask SharedCalendarScreen::load(bool first) {
    const auto [firstDay, lastDay] = periodDays();
    const QDateTime from(firstDay, QTime(0, 0));
    // The end is the midnight that begins the last day, not the one that closes it. That day is
    // still listed, because visibleEntries() compares whole dates and includes both limits.
    const QDateTime to(lastDay, QTime(0, 0));
    bool failed = false;
    try {
        if (first) {
            auto opening = store_->open(from, to);
            co_await std::move(opening);
        } else {
            store_->setRange(from, to);
            auto refreshing = store_->refresh();
            co_await std::move(refreshing);
            auto sending = store_->retry();
            co_await std::move(sending);
        }
    } catch (...) {
        // Whatever was thrown becomes one fixed message below. It is stored in the store, where
        // rebuild() reads it, so it stays on the page instead of passing like a notice.
        failed = true;
    }
    if (failed)
        store_->setMessage(QStringLiteral("Could not open Calendar. Please sign in again."));
    // Cleared after a failure too. Otherwise loading() would go on returning true for an empty
    // document, and the progress bar would never go away.
    if (first)
        booting_ = false;
    rebuild();
}

// Runs every 30 seconds but does nothing while another page is on top or the application is known
// to be inactive. A page without a navigator counts as the current one.
void SharedCalendarScreen::tick() {
    auto* nav = app::Navigator::of(this);
    const bool currentRoute = !nav || nav->currentPage() == this;
    const bool resumed =
        !lifecycleKnown_ || QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (!currentRoute || !resumed)
        return;
    async::detach(QStringLiteral("calendar.tick"), store_->retry());
    // The retry has been started by now. If it is already sending, or either calendar is still
    // being fetched, the reload is left to a later tick so that requests do not pile up.
    if (!store_->teamBusy() && !store_->learningBusy() && !store_->sending())
        ui::runOn(this, load());
}

void SharedCalendarScreen::storeChanged() {
    // The signal can also arrive while the change count stays the same. In that case the page is
    // repainted but the opener's onChanged is not called.
    if (store_->changeCount() != seenRevision_) {
        seenRevision_ = store_->changeCount();
        if (input_.onChanged)
            input_.onChanged();
    }
    // The initial entry may not be loaded yet, so the search is repeated on each store change
    // until it is found. After that focusApplied_ ends it, so that later changes don't override a
    // view the child has picked.
    if (!focusApplied_ && input_.initialItemId) {
        for (const CalendarEntry& entry : store_->entries()) {
            if (entry.id != *input_.initialItemId)
                continue;
            // The view follows the filter's own rule, so the focused entry is always listed.
            learning_ = learningViewMember(entry);
            showAll_ = false;
            focusApplied_ = true;
            break;
        }
    }
    rebuild();
}

// Changing the view only filters entries the store already holds, so unlike selectPeriod() and
// step() it repaints without loading. A name that is neither of the first two selects the learning
// view.
void SharedCalendarScreen::selectView(const QString& view) {
    if (view == kViewAll) {
        showAll_ = true;
    } else if (view == kViewPlans) {
        showAll_ = false;
        learning_ = false;
    } else {
        showAll_ = false;
        learning_ = true;
    }
    rebuild();
}

// Choosing a period also returns to today, so "This week" means the current week even after the
// child has stepped far ahead. The new range then has to be fetched.
void SharedCalendarScreen::selectPeriod(const QString& period) {
    period_ = period;
    // range_ decides how far the arrows move: 0 is a day, 1 a week, 2 a month. "This week" and
    // "Completed" both get 1, which is why visibleEntries() looks at period_ to tell them apart.
    range_ = period == kToday ? 0 : period == kComingUp ? 2 : 1;
    day_ = now().date();
    rebuild();
    ui::runOn(this, load());
}

void SharedCalendarScreen::step(int direction) {
    if (range_ == 2) {
        // The day is held between 1 and 28 so that it exists in every month. From 31 January one
        // step forward lands on 28 February, and the next on 28 March, not back on the 31st; 15
        // March simply becomes 15 April.
        QDate month = day_.addMonths(direction);
        day_ = QDate(month.year(), month.month(), std::clamp(day_.day(), 1, 28));
    } else {
        // In a weekly range a step of -1 moves back seven days and keeps the weekday; in a daily
        // range it moves back one.
        day_ = day_.addDays(range_ == 1 ? 7 * direction : direction);
    }
    rebuild();
    ui::runOn(this, load());
}

// An invalid date is ignored, which leaves the current day and the loaded range as they were.
void SharedCalendarScreen::pickDay(const QDate& day) {
    if (!day.isValid())
        return;
    day_ = day;
    rebuild();
    ui::runOn(this, load());
}

// Only a count of 1 drops the plural ending: "1 saved action waiting to sync", but "3 saved
// actions waiting to sync". Zero takes the plural too, though the panel is hidden then.
QString SharedCalendarScreen::waitingTitle(int count) {
    return QString::number(count) + QStringLiteral(" saved action") +
           (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" waiting to sync");
}

// An all-day entry ends after "All day" and its times are not read. Otherwise a start of 09:00
// stands alone when there is no end, and becomes "09:00 – 09:45" with one.
QString SharedCalendarScreen::timeLine(const CalendarEntry& entry) {
    QString line = entry.day + QStringLiteral(" · ");
    if (entry.timing.allDay)
        return line + QStringLiteral("All day");
    line += entry.timing.startTime;
    if (entry.timing.endTime)
        line += QStringLiteral(" – ") + *entry.timing.endTime;
    return line;
}

// Reduces the states of several players to one for the whole entry. A single PENDING wins at once;
// APPROVED needs every player to be approved; anything else is ACTIVE. One approved and one active
// player therefore give ACTIVE, as does an entry with no player states.
QString SharedCalendarScreen::entryState(const CalendarEntry& entry) {
    if (entry.states.isEmpty())
        return QStringLiteral("ACTIVE");
    bool allApproved = true;
    for (const CalendarPlayerState& player : entry.states) {
        if (player.state == QLatin1String("PENDING"))
            return QStringLiteral("PENDING");
        allApproved = allApproved && player.state == QLatin1String("APPROVED");
    }
    return allApproved ? QStringLiteral("APPROVED") : QStringLiteral("ACTIVE");
}

// The store's order is kept, apart from the focused entry, which moves to the top. An entry must
// pass the date, view and completion tests to be listed.
QList<CalendarEntry> SharedCalendarScreen::visibleEntries() const {
    const QString fromDay = calendarDate(store_->from().date());
    const QString toDay = calendarDate(store_->to().date());
    QList<CalendarEntry> rows;
    for (const CalendarEntry& entry : store_->entries()) {
        const QString& day = entry.day;
        // The days are compared as text, which gives the right order only as long as both sides
        // use the same form with the year first and zero-padded months and days.
        if (day < fromDay || day > toDay)
            continue;
        if (!showAll_ && learningViewMember(entry) != learning_)
            continue;
        const bool approved = entryState(entry) == QLatin1String("APPROVED");
        // The two sides must agree: "Completed" keeps only approved entries, and every other
        // period drops them. An entry still waiting for the parent therefore stays under "Today"
        // until it is approved.
        if ((period_ == kCompleted) != approved)
            continue;
        rows.append(entry);
    }
    if (input_.initialItemId) {
        // A stable partition brings the focused entry to the front and leaves the others in their
        // order. If the filters have removed that entry, nothing moves.
        std::stable_partition(rows.begin(), rows.end(), [this](const CalendarEntry& e) {
            return e.id == *input_.initialItemId;
        });
    }
    return rows;
}

// Before the first load has ended, an empty document counts as loading whichever view is chosen.
// Afterwards only the calendars that feed the chosen view count, so a slow lesson fetch does not
// show progress over the parent plans.
bool SharedCalendarScreen::loading() const {
    if (booting_ && store_->documentEmpty())
        return true;
    if (showAll_)
        return store_->teamBusy() || store_->learningBusy();
    return learning_ ? store_->learningBusy() : store_->teamBusy();
}

// Card actions are blocked while the entry has a change waiting to sync, while an action on the
// same key is running, and while the store is not available.
bool SharedCalendarScreen::enabled(const CalendarEntry& entry) const {
    return !entry.pending && !busyKeys_.contains(entry.key) && store_->available();
}

// Names follow the order of the store's player list, not that of the entry's ids. Ids with no
// known player are left out, and an empty result makes card() skip the line.
QString SharedCalendarScreen::playersLine(const CalendarEntry& entry) const {
    QStringList names;
    for (const CalendarPlayer& player : store_->players())
        if (entry.playerIds.contains(player.playerId))
            names.append(player.displayName);
    return names.join(QStringLiteral(", "));
}

// The page's own label shows the text whether or not a snack bar host is found, so a failure is
// visible in either case.
void SharedCalendarScreen::showNotice(const QString& text) {
    if (auto* host = ui::SnackBarHost::of(this))
        host->showNotice(text, 4000);
    notice_->setText(text);
    notice_->show();
    noticeTimer_.start(4000);
}

// Repaints from the page's fields and the store as they are now and fetches nothing, so it can be
// called after any change of state, including midway through a running action.
void SharedCalendarScreen::rebuild() {
    viewChips_.at(0)->setChecked(showAll_);
    viewChips_.at(1)->setChecked(!showAll_ && !learning_);
    viewChips_.at(2)->setChecked(!showAll_ && learning_);
    viewLine_->setText(
        showAll_
            ? QStringLiteral("Your mission flight plan: parent plans and centre lessons together.")
        : learning_ ? QStringLiteral("Lessons and activities from your learning world. Your centre "
                                     "manages lesson times.")
                    : QStringLiteral("Your plans and little wins. Finish a task, then ask your "
                                     "parent to approve your Raviz."));
    const QStringList periodNames{kToday, kComingUp, kThisWeek, kCompleted};
    for (int i = 0; i < periodChips_.size(); ++i)
        periodChips_.at(i)->setChecked(periodNames.at(i) == period_);
    const QLocale locale;
    if (range_ == 2)
        dayLabel_->setText(QString::number(day_.year()) + QStringLiteral(" · ") +
                           locale.toString(day_, QStringLiteral("MMMM yyyy")));
    else
        dayLabel_->setText(locale.toString(day_, QStringLiteral("ddd, MMM d")));
    refresh_->setEnabled(!store_->teamBusy());

    const QList<CalendarEntry> rows = visibleEntries();
    const bool isLoading = loading();
    progress_->setVisible(isLoading);
    loadingLine_->setVisible(isLoading);
    if (learning_)
        loadingLine_->setText(rows.isEmpty() ? QStringLiteral("Loading your lessons…")
                                             : QStringLiteral("Updating centre lessons…"));
    else
        loadingLine_->setText(rows.isEmpty() ? QStringLiteral("Loading your plans…")
                                             : QStringLiteral("Updating your calendar…"));
    message_->setVisible(store_->message().has_value());
    message_->setText(store_->message().value_or(QString()));
    const int waiting = int(store_->pending().size());
    waiting_->setVisible(waiting > 0);
    waitingTitle_->setText(waitingTitle(waiting));
    retry_->setEnabled(!store_->sending());
    discardAll_->setVisible(store_->rejectedCount() > 0);
    // The friendly empty text appears only when nothing is loading and the store has no message. A
    // failed load is thus not presented as a free day.
    const bool showEmpty = rows.isEmpty() && !isLoading && !store_->message();
    empty_->setVisible(showEmpty);
    if (showEmpty) {
        emptyText_->setText(learning_ ? QStringLiteral("No lessons in this view.")
                                      : QStringLiteral("A little room in your day!"));
        emptyIcon_->setPixmap(
            familyGlyph(learning_ ? QStringLiteral("book") : QStringLiteral("star"),
                        QColor::fromRgba(learning_ ? zovu::kSky : zovu::kLime), 64));
    }
    // Cards are built afresh; the child keeps its place in the list.
    QScrollBar* bar = scroll_->verticalScrollBar();
    // The position must be read before the cards are removed, because the shorter page would pull
    // the scroll bar back towards the top.
    const int position = bar->value();
    bits::clearLayout(cards_);
    for (const CalendarEntry& entry : rows)
        cards_->addWidget(card(entry));
    // The body is resized before the position is restored, so that the bar's range can follow the
    // new cards. A former position of 900 with a new maximum of 400 ends at 400.
    scroll_->widget()->adjustSize();
    bar->setValue(std::min(position, bar->maximum()));
}

// The frame is created without a parent; adding it to cards_ in rebuild() gives it one. A card is
// not updated in place, so any change of state shows up by building a new one.
QWidget* SharedCalendarScreen::card(const CalendarEntry& entry) {
    const QString& key = entry.key;
    const QString& kind = entry.kind;
    const QString state = entryState(entry);
    const bool learningRow = learningEntry(entry);
    const bool focused = input_.initialItemId && entry.id == *input_.initialItemId;
    auto* frame = new QFrame();
    frame->setObjectName(QStringLiteral("calendar-card-") + key);
    const QColor border = focused       ? QColor::fromRgba(zovu::kLime)
                          : learningRow ? bits::withAlpha(QColor::fromRgba(zovu::kSky), 0.45)
                                        : bits::withAlpha(QColor::fromRgba(zovu::kLavender), 0.45);
    frame->setProperty("borderColour", border.name(QColor::HexArgb));
    // A colon in a style sheet selector would start a pseudo-state, so it is replaced here and in
    // the object name set just below. The two must match: a key "a:1" gives "calendar-card-a_1" in
    // both. The unaltered key stays available in the entryKey property.
    frame->setStyleSheet(QStringLiteral("#%1 { background: #20283D; border: %2px solid %3; "
                                        "border-radius: 20px; } QLabel { color: #F5F6FF; }")
                             .arg(frame->objectName().replace(QLatin1Char(':'), QLatin1Char('_')))
                             .arg(focused ? 2 : 1)
                             .arg(bits::rgba(border)));
    frame->setObjectName(frame->objectName().replace(QLatin1Char(':'), QLatin1Char('_')));
    frame->setProperty("entryKey", key);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);

    auto* top = new QHBoxLayout();
    top->setSpacing(14);
    if (entry.characterId == QLatin1String("vessa")) {
        auto* avatar = new QLabel(frame);
        avatar->setObjectName(QStringLiteral("calendar-vessa"));
        avatar->setFixedSize(56, 56);
        avatar->setAlignment(Qt::AlignCenter);
        const QPixmap picture =
            bits::bundlePixmap(QStringLiteral("assets/images/vessa_avatar.png"), 112);
        // A picture that could not be loaded is null, and a drawn book takes its place so that the
        // space is not left blank.
        if (picture.isNull())
            avatar->setPixmap(
                familyGlyph(QStringLiteral("book"), QColor::fromRgba(zovu::kSky), 48));
        else
            avatar->setPixmap(
                picture.scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        top->addWidget(avatar, 0, Qt::AlignTop);
    } else {
        auto* picture =
            new FamilyPicture(entry.visualId, pictureActivity(entry), !learningRow, 56, frame);
        top->addWidget(picture, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = bits::plainLabel(entry.title, frame);
    title->setFont(bits::familyFont(19, QFont::DemiBold));
    texts->addWidget(title);
    auto* when = bits::inkedPlainLabel(timeLine(entry), QColor::fromRgb(0xBCC6D9), frame);
    when->setObjectName(QStringLiteral("calendar-card-time"));
    texts->addWidget(when);
    const QString players = playersLine(entry);
    if (!players.isEmpty()) {
        auto* who = bits::inkedPlainLabel(players, QColor::fromRgb(0xBCC6D9), frame);
        who->setObjectName(QStringLiteral("calendar-card-players"));
        texts->addWidget(who);
    }
    // The mission test comes first, so an entry from the learning source that carries a mission id
    // is labelled as a mission and shows no world name.
    if (kind == QLatin1String("mission") || missionEntry(entry)) {
        auto* mission = bits::plainLabel(QStringLiteral("Mission from your parent"), frame);
        mission->setFont(bits::familyFont(14, QFont::Bold));
        texts->addWidget(mission);
    } else if (learningRow) {
        QString world = entry.worldName;
        if (world.isEmpty())
            world = QStringLiteral("Tessaly");
        if (entry.characterId == QLatin1String("vessa"))
            world += QStringLiteral(" · Vessa Dravek");
        auto* line = bits::inkedPlainLabel(world, QColor::fromRgb(0x9BDCFF), frame);
        texts->addWidget(line);
    }
    top->addLayout(texts, 1);
    column->addLayout(top);

    const QString& description = entry.description;
    if (!description.isEmpty())
        column->addWidget(bits::plainLabel(description, frame));

    auto* chips = new QHBoxLayout();
    chips->setSpacing(8);
    const double stars = entry.stars;
    const auto chip = [frame](const QString& text, const QString& name, QColor colour) {
        auto* label = bits::plainLabel(text, frame, false);
        label->setObjectName(name);
        label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 11px; "
                                            "padding: 3px 10px;")
                                 .arg(colour.name(), bits::rgba(bits::withAlpha(colour, 0.16))));
        return label;
    };
    // QString::number() writes a double without trailing zeros, so 3.0 appears as "3" and 2.5 as
    // "2.5". Entries worth nothing get no chip.
    if (stars > 0)
        chips->addWidget(
            chip(QStringLiteral("✦ ") + QString::number(stars) + QStringLiteral(" Raviz · ") +
                     (state == QLatin1String("APPROVED") ? QStringLiteral("awarded")
                                                         : QStringLiteral("parent approval")),
                 QStringLiteral("calendar-card-raviz"), QColor::fromRgba(zovu::kLavender)));
    const bool pending = entry.pending;
    // A change that has not reached the server yet outranks the state the entry already has. After
    // that, entryState() can return only PENDING or APPROVED here, because ACTIVE is excluded by
    // the condition, so the last branch means approved.
    if (pending || state != QLatin1String("ACTIVE"))
        chips->addWidget(
            chip(pending                             ? QStringLiteral("Saved · pending sync")
                 : state == QLatin1String("PENDING") ? QStringLiteral("Waiting for parent")
                                                     : QStringLiteral("Completed ✓"),
                 QStringLiteral("calendar-card-status"), QColor::fromRgba(zovu::kLime)));
    chips->addStretch(1);
    column->addLayout(chips);

    if (entry.lessonResponse && !entry.lessonResponse->isEmpty()) {
        auto* line = bits::plainLabel(*entry.lessonResponse, frame);
        line->setObjectName(QStringLiteral("calendar-card-response"));
        column->addWidget(line);
    }
    // The entry's own error takes precedence, and the store's rejection fills in when there is
    // none. The rejection is used again below to decide whether the change can be discarded.
    const auto rejection = store_->rejectionFor(entry);
    std::optional<QString> syncError = entry.syncError;
    if (!syncError && rejection)
        syncError = rejection;
    if (syncError) {
        auto* error = bits::inkedPlainLabel(*syncError, QColor(kAmber.rgb()), frame);
        error->setObjectName(QStringLiteral("calendar-card-error"));
        column->addWidget(error);
    }
    if (busyKeys_.contains(key)) {
        auto* bar = new QProgressBar(frame);
        bar->setObjectName(QStringLiteral("calendar-card-busy"));
        bar->setRange(0, 0);
        bar->setFixedHeight(2);
        bar->setTextVisible(false);
        column->addWidget(bar);
    }

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    const bool on = enabled(entry);
    const auto button = [frame, actions](const QString& text, const QString& name, bool filled,
                                         bool enabledNow) {
        auto* b = new QPushButton(text, frame);
        b->setObjectName(name);
        b->setStyleSheet(actionStyle(filled));
        b->setEnabled(enabledNow);
        actions->addWidget(b);
        return b;
    };
    // This button is enabled even when the others are not. enabled() is false for any pending
    // entry, so using it here would lock the child out of the very change that needs discarding.
    const bool reviewable = (pending && entry.needsReview) || rejection;
    if (reviewable) {
        auto* b = button(QStringLiteral("↶ Discard unsynced change"),
                         QStringLiteral("calendar-action-discard"), false, true);
        // The lambdas hold a copy of the entry because the reference points into a list that
        // rebuild() drops when it returns, long before a click.
        connect(b, &QPushButton::clicked, this,
                [this, entry] { startAction(CardAction::Discard, entry); });
    }
    if (kind == QLatin1String("lesson") || entry.versioned) {
        auto* b = button(QStringLiteral("Remind me"), QStringLiteral("calendar-action-remind"),
                         false, on);
        connect(b, &QPushButton::clicked, this,
                [this, entry] { startAction(CardAction::Remind, entry); });
    }
    // The button disappears once the entry is pending or approved. While the store reports that a
    // completion is already waiting, it stays visible but disabled, so the same task can't be sent
    // twice from here.
    if (state == QLatin1String("ACTIVE") &&
        (kind == QLatin1String("team_task") || missionTask(entry))) {
        auto* b = button(QStringLiteral("✓ I did it!"), QStringLiteral("calendar-action-done"),
                         true, on && !store_->completionWaits(entry));
        connect(b, &QPushButton::clicked, this,
                [this, entry] { startAction(CardAction::Done, entry); });
    }
    // Missions that can be ticked off are excluded, so a card never offers both main buttons. This
    // one stays until approval: a home lesson waiting for the parent can still be opened.
    if ((kind == QLatin1String("home_lesson") ||
         (kind == QLatin1String("mission") && !missionTask(entry))) &&
        state != QLatin1String("APPROVED")) {
        auto* b = button(QStringLiteral("▶ Open activity"), QStringLiteral("calendar-action-open"),
                         true, on);
        connect(b, &QPushButton::clicked, this,
                [this, entry] { startAction(CardAction::Open, entry); });
    }
    actions->addStretch(1);
    column->addLayout(actions);
    return frame;
}

// Discard and Remind first ask a question and so start coroutines of their own; Open and Done go
// straight into run().
void SharedCalendarScreen::startAction(CardAction action, const CalendarEntry& entry) {
    const QString key = entry.key;
    switch (action) {
    case CardAction::Discard:
        ui::runOn(this, discard(entry));
        return;
    case CardAction::Remind:
        ui::runOn(this, remind(entry));
        return;
    case CardAction::Open: {
        auto open = [this, entry] { return openActivityAction(entry); };
        ui::runOn(this, run(key, std::move(open)));
        return;
    }
    case CardAction::Done: {
        // The lambdas below capture this shared pointer instead of the page, so the store stays
        // alive for as long as the action is held.
        std::shared_ptr<SharedCalendarStore> store = store_;
        std::function<QCoro::Task<void>()> done;
        // Mission tasks are reported through a separate store call without a day. Other tasks send
        // the entry's day along with "done".
        if (missionTask(entry)) {
            done = [store, entry] {
                return store->zovuAction(entry, QStringLiteral("mission_done"));
            };
        } else {
            Json extra = Json::object();
            extra["day"] = json::str(entry.day);
            done = [store, entry, extra] {
                return store->action(QStringLiteral("done"), entry, extra);
            };
        }
        ui::runOn(this, run(key, std::move(done)));
        return;
    }
    }
}

// The key and the action are taken by value, so they live in the coroutine until it ends. A second
// tap on a busy card, or a store that is not available, ends the call at once with no notice.
async::OwnedTask SharedCalendarScreen::run(QString key, std::function<QCoro::Task<void>()> action) {
    if (busyKeys_.contains(key) || !store_->available())
        co_return;
    // The card is marked and repainted before the action starts, so its buttons are already
    // disabled while the action is waiting.
    busyKeys_.insert(key);
    rebuild();
    std::optional<QString> failure;
    try {
        auto task = action();
        co_await std::move(task);
    } catch (const CalendarRequestError& e) {
        failure = e.message();
    } catch (...) {
        failure = QStringLiteral("Could not finish. Your calendar is still saved.");
    }
    if (failure)
        showNotice(*failure);
    // Reached after success and failure alike, since both handlers above swallow the exception. A
    // key left in the set would keep the card disabled for the rest of the page's life.
    busyKeys_.remove(key);
    rebuild();
}

QCoro::Task<void> SharedCalendarScreen::openActivityAction(CalendarEntry entry) {
    // The exception is kept rather than passed on at once, because the steps after the try block
    // must also run when opening fails: the activity may have changed something before it broke
    // off. It is thrown again at the end so that run() can show the notice.
    std::exception_ptr failed;
    try {
        // Throwing inside the try block sends a missing opener down the same path as an opener
        // that fails.
        if (!input_.onOpen)
            throw std::logic_error("no activity opener");
        auto opening = input_.onOpen(entry);
        co_await std::move(opening);
    } catch (...) {
        failed = std::current_exception();
    }
    SharedCalendarStore::invalidateRecent();
    if (input_.onChanged)
        input_.onChanged();
    if (failed)
        std::rethrow_exception(failed);
}

async::OwnedTask SharedCalendarScreen::remind(CalendarEntry entry) {
    auto* sheet = new CalendarReminderSheet(this);
    sheet->open();
    auto chosen = support::ModalLayer::wait(sheet->state());
    const std::optional<int> answer = co_await std::move(chosen);
    // No answer means the sheet was closed without a choice. That differs from "No reminder",
    // which answers 0 and is sent to the store.
    if (!answer)
        co_return;
    const int values[] = {-1, 0, 10, 30, 60};
    // Row 3 gives 30 minutes and row 0 gives -1 for no reminder. The clamp keeps the index inside
    // the five values whatever number the sheet returns.
    const int value = values[std::clamp(*answer, 0, 4)];
    Json extra = Json::object();
    extra["day"] = json::str(entry.day);
    // "No reminder" is sent as an empty Json value, while 0 is sent as a number and means a
    // reminder at the time itself, so the two must not be merged.
    extra["minutes"] = value < 0 ? Json() : Json(value);
    std::shared_ptr<SharedCalendarStore> store = store_;
    std::function<void()> registerReminders = input_.registerReminders;
    auto action = [store, entry, extra, value, registerReminders] {
        return calendarRemindAction(store, entry, extra, value, registerReminders);
    };
    // The card was not marked busy while the sheet was open. run() therefore checks the key and
    // the store again before it sends anything.
    ui::runOn(this, run(entry.key, std::move(action)));
}

// Works on one entry, or on all rejected changes when none is given. It does not use run(),
// because the card has to be marked busy before the dialog opens, not only once the work starts.
async::OwnedTask SharedCalendarScreen::discard(std::optional<CalendarEntry> entry) {
    const bool all = !entry;
    const QString key = all ? QString() : entry->key;
    if (!all) {
        // Holding the key while the dialog is open prevents a second dialog for the same card. The
        // call for all changes has no key and marks no card.
        if (busyKeys_.contains(key))
            co_return;
        busyKeys_.insert(key);
        rebuild();
    }
    auto* dialog = new CalendarDialog(
        this, QStringLiteral("calendar-discard-dialog"),
        QStringLiteral("Discard this unsynced change?"),
        QStringLiteral(
            "The server rejected this change. Any previously saved event stays on your calendar."),
        QStringLiteral("Keep"), QStringLiteral("Discard"));
    dialog->open();
    auto answered = support::ModalLayer::wait(dialog->state());
    const std::optional<int> answer = co_await std::move(answered);
    std::optional<QString> failure;
    // An empty optional never equals 1, so closing the dialog without an answer has the same
    // effect as "Keep".
    if (answer == 1) {
        try {
            if (all) {
                auto discarding = store_->discardAllRejected();
                co_await std::move(discarding);
            } else {
                auto discarding = store_->discardRejectedFor(*entry);
                co_await std::move(discarding);
            }
        } catch (const CalendarRequestError& e) {
            failure = e.message();
        } catch (...) {
            failure = QStringLiteral("Could not finish. Your calendar is still saved.");
        }
    }
    if (failure)
        showNotice(*failure);
    // This also runs when nothing was discarded; otherwise "Keep" would leave the card busy.
    if (!all)
        busyKeys_.remove(key);
    rebuild();
}

async::OwnedTask SharedCalendarScreen::chooseDay() {
    auto* dialog = new CalendarDialog(this, QStringLiteral("calendar-day-picker"),
                                      QStringLiteral("Choose a day"), QString(),
                                      QStringLiteral("Cancel"), QStringLiteral("OK"));
    auto* picker = new QCalendarWidget();
    picker->setObjectName(QStringLiteral("calendar-day-picker-calendar"));
    picker->setDateRange(QDate(2020, 1, 1), QDate(2100, 1, 1));
    // The calendar holds its selection within the range set above, so a day_ outside it is shown
    // as the nearest limit.
    picker->setSelectedDate(day_);
    dialog->content()->addWidget(picker);
    // The picker belongs to the dialog, which may be gone by the time the answer arrives. The
    // guarded pointer then turns null, and the day is left unchanged instead of being read from a
    // deleted widget.
    QPointer<QCalendarWidget> kept(picker);
    dialog->open();
    auto answered = support::ModalLayer::wait(dialog->state());
    const std::optional<int> answer = co_await std::move(answered);
    if (answer == 1 && kept)
        pickDay(kept->selectedDate());
}

} // namespace tessaly::family
