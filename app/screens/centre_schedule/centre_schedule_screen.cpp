/*
 * Builds the parent's page of class times for this week or next, with attendance answers, calendar
 * links, an .ics export and a fridge roster. The controller holds the data, and its changed signal
 * makes the page throw away its scroll column and build a new one from the current state. Two
 * things are carried across such a rebuild: the reader's scroll position and the screen places of
 * the answer buttons. Calendar, export and roster actions run between the controller's beginBusy
 * and endBusy. The constructor draws the page once and then starts the controller from the event
 * loop.
 */
#include "app/screens/centre_schedule/centre_schedule_screen.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/features/centre_schedule/centre_schedule_services.h"
#include "app/screens/centre_schedule/schedule_components.h"
#include "app/screens/family_presentation/collection_gallery.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/snack_bar.h"
#include "app/widgets/pull_to_refresh.h"
#include "plugins/share.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace tessaly::centre_schedule {

namespace {

// fromRgba keeps the alpha channel; the QColor constructor that takes a QRgb would make the colour
// opaque.
const QColor kGold = QColor::fromRgba(arcade::space::kGold);
const QColor kMuted = QColor::fromRgba(arcade::space::kMuted);
constexpr int kNoticeMs = 4000;
constexpr int kMaxWidth = 1240;

// These stay in English until showNotice passes them through scheduleText, so a notice comes out
// in the page's language at the moment it is shown.
const QString kCouldNotOpenCalendar =
    QStringLiteral("Couldn’t open your calendar. Try exporting the weekly schedule instead.");
const QString kCouldNotExport = QStringLiteral("Couldn’t export your calendar. Please try again.");
const QString kCouldNotRoster =
    QStringLiteral("Couldn’t generate your fridge roster. Please try again.");

// The filled style has no border and the outlined one has a 1px border, so their vertical paddings
// differ by that pixel: 9 against 8 + 1. Both kinds of button then stand equally high in a row.
// Changing one padding means changing the other.
QString buttonStyle(bool filled) {
    return filled
               ? QStringLiteral("QPushButton { color: #211B40; background: #FFD782; border: none;"
                                " border-radius: 16px; padding: 9px 18px; font-weight: 700; }"
                                "QPushButton:disabled { color: #8C87A8; background: #3A3660; }")
               : QStringLiteral(
                     "QPushButton { color: white; background: transparent;"
                     " border: 1px solid #C1BDD7; border-radius: 16px; padding: 8px 16px; }"
                     "QPushButton:disabled { color: #6F6A8C; border-color: #4A4668; }");
}

// The checked state recolours the border to match its fill instead of removing it, so a chip keeps
// its size when it is picked.
QString chipStyle() {
    return QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,0.06);"
        " border: 1px solid rgba(255,255,255,0.2); border-radius: 15px; padding: 6px 16px; }"
        "QPushButton:checked { color: #211B40; background: #B9A7F5; border-color: #B9A7F5; }");
}

QPushButton* pageButton(const QString& text, const QString& name, bool filled, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setStyleSheet(buttonStyle(filled));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QProgressBar* thinProgress(const QString& name, QWidget* parent) {
    auto* p = new QProgressBar(parent);
    p->setObjectName(name);
    // A range of 0 to 0 turns the bar into Qt's moving busy indicator, since no measure of
    // progress is available here.
    p->setRange(0, 0);
    p->setMaximumHeight(4);
    p->setTextVisible(false);
    return p;
}

// Object names for the labels are derived from the panel's: "scheduleFailed" gives
// "scheduleFailedTitle" and "scheduleFailedText". An empty text leaves out the second label
// altogether. The layout has to stay a QVBoxLayout, because learnerSection casts it to that type
// to add its retry button.
arcade::SpacePanel* messagePanel(const QString& name, const QString& title, const QString& text,
                                 QWidget* parent) {
    auto* panel = new arcade::SpacePanel(18, std::nullopt, std::nullopt, parent);
    panel->setObjectName(name);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 18, 20, 18);
    column->addWidget(
        scheduleLabel(title, name + QStringLiteral("Title"), Qt::white, 16, true, panel));
    if (!text.isEmpty())
        column->addWidget(
            scheduleLabel(text, name + QStringLiteral("Text"), kMuted, 14, false, panel));
    return panel;
}

// Answer buttons are known by object name alone. rebuild uses this to decide which buttons get the
// event filter, and answerPlaces to decide which places are recorded, so a renamed button would
// drop out of both.
bool answerButton(const QObject* o) {
    return o->objectName() == QLatin1String("attendingButton") ||
           o->objectName() == QLatin1String("homeLessonButton");
}

// An answer button by its lesson and kind: the same answer in a rebuilt column has the same name.
QString answerId(const QWidget* button) {
    // Just the direct parent is asked for the lesson key, which lessonCard sets as a property on
    // the card. A lesson with key "k1" gives "k1#attendingButton". With an extra widget between
    // button and card the key would read as empty, and different lessons would share one id.
    const QWidget* card = button->parentWidget();
    return (card ? card->property("lessonKey").toString() : QString()) + u'#' +
           button->objectName();
}

// Global coordinates let a button in the old column be compared with its successor in the new one,
// and they take scrolling into account.
QRect onScreen(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

template <class Value>
std::optional<Value> typedArgument(const QVariantMap& options, ui::ScreenArgumentKey<Value> key) {
    // The stored type is checked before ui::screenArgument is called, so plain data under the same
    // name, or no entry at all, gives nullopt and lets the caller fall back.
    const QVariant value = options.value(QString::fromLatin1(key.name));
    if (value.metaType() != QMetaType::fromType<std::shared_ptr<const Value>>())
        return std::nullopt;
    return ui::screenArgument(options, key);
}

// A learner handed over as a plain map (the not-built page's arguments, a route).
ParentScheduleStudent studentFromMap(const QVariantMap& m) {
    // Absent keys become empty strings or an empty list, so a partial map still yields a learner.
    ParentScheduleStudent s;
    s.linkedStudentId = m.value(QStringLiteral("linkedStudentId")).toString();
    s.name = m.value(QStringLiteral("name")).toString();
    s.avatar = m.value(QStringLiteral("avatar")).toString();
    s.aliases = m.value(QStringLiteral("aliases")).toStringList();
    s.centreId = m.value(QStringLiteral("centreId")).toString();
    return s;
}

} // namespace

// Accepts arguments in two forms: typed values handed over by other code, and plain values such as
// a route can carry. A typed learner list wins; the plain "students" list is read only when there
// is none.
ParentCentreScheduleArgs scheduleArgsFrom(const QVariantMap& o) {
    ParentCentreScheduleArgs args;
    if (auto students = typedArgument(o, kScheduleStudents))
        args.students = *students;
    else
        for (const QVariant& entry : o.value(QStringLiteral("students")).toList())
            args.students << studentFromMap(entry.toMap());
    // The day may arrive as a QDate or as year-month-day text. An absent entry converts to an
    // empty string, which parses to an invalid date, so absent and malformed days both leave
    // initialDay as it was.
    const QVariant day = o.value(QStringLiteral("initialDay"));
    const QDate initial = day.typeId() == QMetaType::QDate
                              ? day.toDate()
                              : QDate::fromString(day.toString(), QStringLiteral("yyyy-MM-dd"));
    if (initial.isValid())
        args.initialDay = initial;
    args.fridgeRoster = o.value(QStringLiteral("fridgeRoster")).toBool();
    args.readOnly = o.value(QStringLiteral("readOnly")).toBool();
    args.centreName = o.value(QStringLiteral("centreName")).toString();
    // Branding and repository have no plain form. Without a typed value the defaults of the args
    // stay in place.
    if (auto branding = typedArgument(o, kScheduleBranding))
        args.branding = *branding;
    if (auto repository = typedArgument(o, kScheduleRepository))
        args.repository = *repository;
    return args;
}

void registerCentreScheduleScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("ParentCentreScheduleScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               // Just the language is set here; the remaining options keep their
                               // defaults, so a page opened through the registry gets the roster
                               // opener that the constructor supplies.
                               ParentCentreScheduleScreen::Options options;
                               options.languageCode = c.languageCode();
                               return new ParentCentreScheduleScreen(
                                   scheduleArgsFrom(o), c.service(kCentreScheduleScreenServices),
                                   std::move(options));
                           });
}

ParentCentreScheduleScreen::ParentCentreScheduleScreen(
    ParentCentreScheduleArgs args, std::shared_ptr<const CentreScheduleScreenServices> services,
    Options options, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), openRoster_(std::move(options.openRoster)) {
    setObjectName(QStringLiteral("ParentCentreScheduleScreen"));
    ui::opensInLanguage(this, options.languageCode);
    // This has to come before the controller is made, since services_->clock is read there.
    // Throwing at this point also means the destructor body, which uses controller_, does not run.
    if (!services_)
        throw std::logic_error("the centre schedule needs its services");
    // Callers may pass their own roster opener; an empty one is replaced here, so openRoster can
    // call openRoster_ without testing it.
    if (!openRoster_)
        openRoster_ = [](QPointer<QWidget> from, FridgeRosterRequest request) {
            return openParentFridgeRoster(std::move(from), std::move(request));
        };
    // The page is the controller's QObject parent and so deletes it. The destructor still calls
    // dispose first, while the page's own members exist.
    controller_ = new ParentCentreScheduleController(std::move(args), services_->clock,
                                                     std::move(options.makeRepository), this);
    answerSettleMs_ = options.answerSettleMs;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* backdrop =
        new arcade::SpaceBackdrop(arcade::DodarAderur::defaultAppearance(), nullptr, this);
    outer->addWidget(backdrop);
    auto* column = new QVBoxLayout(backdrop->content());
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto* bar = new QHBoxLayout;
    back_ = new QToolButton(backdrop->content());
    back_->setObjectName(QStringLiteral("scheduleBack"));
    back_->setText(QStringLiteral("←"));
    back_->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; background: transparent; border: none; font-size: 22px; }"));
    // The page pops itself only while it is the navigator's current page. Otherwise a late click
    // would take away whatever page lies on top of it.
    connect(back_, &QToolButton::clicked, this, [this] {
        if (auto* nav = app::Navigator::of(this); nav && nav->currentPage() == this)
            nav->pop();
    });
    title_ = scheduleLabel(QString(), QStringLiteral("scheduleAppBarTitle"), Qt::white, 20, true,
                           backdrop->content());
    title_->setWordWrap(false);
    // The refresh button forces a load with true, unlike the pull gesture and the return to the
    // foreground, which pass false.
    refresh_ = new arcade::SpaceIconButton(QStringLiteral("⟳"), QString(),
                                           [this] { controller_->load(true); });
    refresh_->setParent(backdrop->content());
    refresh_->setObjectName(QStringLiteral("scheduleRefresh"));
    bar->addWidget(back_);
    bar->addWidget(title_, 1);
    bar->addWidget(refresh_);
    column->addLayout(bar);

    body_ = new QStackedWidget(backdrop->content());
    scroll_ = new QScrollArea(body_);
    scroll_->setObjectName(QStringLiteral("scheduleScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollArea > #qt_scrollarea_viewport > QWidget#scheduleColumn { background: transparent; "
        "}"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(196,176,255,0.35); border-radius: 5px;"
        " min-height: 32px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; "
        "}"));
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    ended_ = scheduleLabel(QString(), QStringLiteral("scheduleAccountChanged"), Qt::white, 18, true,
                           body_);
    ended_->setAlignment(Qt::AlignCenter);
    // A rebuilt column grows to its height over a few layout passes: each pass puts the reader
    // back as near as it allows. The restore holds until the reader scrolls, or the focus moves
    // the page once it is tall enough; a value cut short by a column too short does not end it.
    QScrollBar* scrollBar = scroll_->verticalScrollBar();
    // With a wanted position of 900 and a first maximum of 400, the bar goes to 400. When a later
    // layout pass raises the maximum to 1200, this handler runs again and reaches 900.
    connect(scrollBar, &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (pendingScroll_ >= 0)
            scroll_->verticalScrollBar()->setValue(std::min(pendingScroll_, max));
    });
    // In the same example, the value 400 under a maximum of 400 leaves the restore waiting,
    // because 400 is less than 900. A value of 700 under a maximum of 1200 ends it: there was room
    // for 900, so something else moved the page.
    connect(scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (pendingScroll_ >= 0 && value != pendingScroll_ &&
            scroll_->verticalScrollBar()->maximum() >= pendingScroll_)
            pendingScroll_ = -1;
    });
    // actionTriggered comes from slider actions and not from setValue, so the restores made by
    // this page do not cancel themselves here.
    connect(scrollBar, &QScrollBar::actionTriggered, this, [this] { pendingScroll_ = -1; });
    // A pull asks without forcing: it does nothing while a load runs.
    new widgets::PullToRefresh(this, scroll_, [this] { controller_->load(false); });
    body_->addWidget(scroll_);
    body_->addWidget(ended_);
    column->addWidget(body_, 1);

    saved_ = new arcade::SpacePanel(12, std::nullopt, std::nullopt, backdrop->content());
    saved_->setObjectName(QStringLiteral("scheduleSaved"));
    auto* savedRow = new QHBoxLayout(saved_);
    savedRow->setContentsMargins(16, 10, 16, 10);
    savedText_ =
        scheduleLabel(QString(), QStringLiteral("scheduleSavedText"), Qt::white, 14, false, saved_);
    savedOpen_ = pageButton(QString(), QStringLiteral("scheduleSavedOpen"), true, saved_);
    connect(savedOpen_, &QPushButton::clicked, this, [this] { openSaved(); });
    auto* dismiss = new QToolButton(saved_);
    dismiss->setObjectName(QStringLiteral("scheduleSavedClose"));
    dismiss->setText(QStringLiteral("✕"));
    dismiss->setStyleSheet(QStringLiteral("color: white; background: transparent; border: none;"));
    // Closing the bar just hides it. savedPath_ is kept, and the next export shows the bar again
    // with new text.
    connect(dismiss, &QToolButton::clicked, saved_, &QWidget::hide);
    savedRow->addWidget(savedText_, 1);
    savedRow->addWidget(savedOpen_);
    savedRow->addWidget(dismiss);
    saved_->hide();
    column->addWidget(saved_);

    notices_ = new ui::SnackBarHost(this);
    // A 409's "error" is the server's text: never read as markup.
    if (auto* noticeLabel = notices_->findChild<QLabel*>(QStringLiteral("snack-bar-text")))
        noticeLabel->setTextFormat(Qt::PlainText);

    // A rebuild reads the whole state afresh, so the signal needs to carry no detail about what
    // changed.
    connect(controller_, &ParentCentreScheduleController::changed, this, [this] { rebuild(); });
    connect(controller_, &ParentCentreScheduleController::notice, this,
            [this](const QString& text) { showNotice(text); });
    // The controller can ask for the roster too. That request and the button both end in
    // openRoster, where beginBusy turns away a second one while the first is running.
    connect(controller_, &ParentCentreScheduleController::rosterWanted, this,
            [this] { async::detach(QStringLiteral("centre_schedule.roster"), openRoster()); });
    // Once the controller has ended, periodic reloads stop for good, as the timer is not started
    // again anywhere on this page.
    connect(controller_, &ParentCentreScheduleController::ended, this, [this] { timer_.stop(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationStateChanged(state); });
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { rebuild(); });

    timer_.setInterval(options.refreshMs);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    // The first drawing happens before any load, so the page opens with its header, its week and a
    // progress bar for learners without a schedule.
    rebuild();
    // Once the page is in place: a roster opened by the first load goes over this page.
    QTimer::singleShot(0, controller_, [c = controller_] { c->start(); });
    timer_.start();
}

// dispose is called here and not left to the deletion of child objects, which happens in the base
// destructor after this class's members are gone. The timer stops first so that no tick can ask
// for another load.
ParentCentreScheduleScreen::~ParentCentreScheduleScreen() {
    timer_.stop();
    controller_->dispose();
}

QString ParentCentreScheduleScreen::noticeText() const {
    return notices_->currentText();
}

// A page that is not inside a navigator counts as being on top, so it still refreshes itself.
bool ParentCentreScheduleScreen::topMost() const {
    const app::Navigator* nav = app::Navigator::of(this);
    return !nav || nav->currentPage() == this;
}

// Until the first state change has been reported the application is taken to be active; otherwise
// a page opened in a running application might not refresh. A tick that fails the test is dropped,
// and the next interval tries again.
void ParentCentreScheduleScreen::tick() {
    const bool resumed = !lifecycleKnown_ || lifecycle_ == Qt::ApplicationActive;
    if (controller_->available() && topMost() && resumed)
        controller_->load(true);
}

// Coming back to the foreground asks for a load at once instead of waiting for the next tick.
// Other states are just recorded, for tick to read.
void ParentCentreScheduleScreen::applicationStateChanged(Qt::ApplicationState state) {
    lifecycleKnown_ = true;
    lifecycle_ = state;
    if (state == Qt::ApplicationActive && controller_->available())
        controller_->load(false);
}

void ParentCentreScheduleScreen::showNotice(const QString& english) {
    notices_->showNotice(scheduleText(english, scheduleAfrikaans(this)), kNoticeMs);
}

// Runs on every controller change and on a language change. The order matters: scroll position and
// answer places are read from the old column, then that column is taken out, the new one goes in,
// and the position is restored last.
void ParentCentreScheduleScreen::rebuild() {
    const bool af = scheduleAfrikaans(this);
    title_->setText(scheduleText(QStringLiteral("Centre Schedule"), af));
    back_->setToolTip(scheduleText(QStringLiteral("Back"), af));
    back_->setAccessibleName(back_->toolTip());
    refresh_->setToolTip(scheduleText(QStringLiteral("Refresh schedule"), af));
    refresh_->setAccessibleName(refresh_->toolTip());
    refresh_->setEnabled(controller_->canRefresh());
    savedOpen_->setText(scheduleText(QStringLiteral("Open"), af));
    // After an account change the page shows just the message. The column is dropped as well as
    // covered, so the former account's lessons do not linger behind it, and returning early keeps
    // a new one from being built.
    if (controller_->accountChanged()) {
        ended_->setText(
            scheduleText(QStringLiteral("Your account changed. Reopen your class schedule."), af));
        body_->setCurrentWidget(ended_);
        saved_->hide();
        if (column_)
            column_->deleteLater();
        return;
    }
    body_->setCurrentWidget(scroll_);
    QScrollBar* bar = scroll_->verticalScrollBar();
    // A restore still waiting for room is where the reader was, not the shorter page between.
    const int scrolled = pendingScroll_ >= 0 ? pendingScroll_ : bar->value();
    // Reloads come in runs (a load's start, each learner, its end): the answers' places before
    // the run are the ones the pointer may be aiming at.
    if (!rebuiltAt_.isValid() || rebuiltAt_.elapsed() >= answerSettleMs_)
        settledAnswers_ = answerPlaces();
    // Restarted on each rebuild, so a run lasts as long as its gaps stay under answerSettleMs_.
    // Take a window of 500 ms and rebuilds at 0, 200 and 400: the places recorded at 0 are kept, a
    // press at 600 is still checked against them, and one at 900 is not.
    rebuiltAt_.start();
    // The old column may hold the button whose click led here: it goes once the click is done.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    column_ = buildColumn(af);
    // The buttons are new after every rebuild, so the filter has to be installed on them each
    // time.
    for (QPushButton* button : column_->findChildren<QPushButton*>())
        if (answerButton(button))
            button->installEventFilter(this);
    scroll_->setWidget(column_);
    // Where the reader was, now if the new column is tall enough, else as near as it allows
    // until it has grown (never the top the new column starts at).
    pendingScroll_ = scrolled;
    // setWidget can move the bar and thereby clear a waiting restore, which is why pendingScroll_
    // is set after it. It also stays set once the position is reached, so further layout passes
    // keep the reader there until the bar moves elsewhere.
    bar->setValue(std::min(scrolled, bar->maximum()));
}

// Gives an empty map while no column is visible, as on the first rebuild. Buttons scrolled out of
// view still count as visible to Qt and are recorded too.
QHash<QString, QRect> ParentCentreScheduleScreen::answerPlaces() const {
    QHash<QString, QRect> places;
    if (!column_ || !column_->isVisible())
        return places;
    for (const QPushButton* button : column_->findChildren<QPushButton*>())
        if (answerButton(button) && button->isVisible())
            places.insert(answerId(button), onScreen(button));
    return places;
}

bool ParentCentreScheduleScreen::eventFilter(QObject* watched, QEvent* event) {
    // A press just after a reload lands only on an answer that stood at that place before it:
    // one the reload moved under a resting pointer is not what the parent aimed at.
    if ((event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick) &&
        watched->isWidgetType() && answerButton(watched) && rebuiltAt_.isValid() &&
        rebuiltAt_.elapsed() < answerSettleMs_) {
        // If a button stood at y 400 before the reload and a new panel pushed it to 460, the two
        // rectangles differ and the press is swallowed. The button then never goes down, so the
        // release makes no click. An answer that was not there before has no recorded place and
        // looks up a null rectangle, so it is refused as well. Keyboard presses are not filtered.
        const auto* button = static_cast<const QWidget*>(watched);
        if (settledAnswers_.value(answerId(button)) != onScreen(button))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Turns the controller's current state into a complete column and returns it without placing it in
// the scroll area; rebuild does that. Enabled and checked states are fixed at this moment, so they
// follow the controller only through another rebuild.
QWidget* ParentCentreScheduleScreen::buildColumn(bool af) {
    // Made as the viewport's child: a parentless widget marked translucent would become a window
    // of its own, and the backdrop would never be drawn beneath it.
    auto* holder = new QWidget(scroll_->viewport());
    holder->setObjectName(QStringLiteral("scheduleColumn"));
    holder->setAutoFillBackground(false);
    // Built detached from the page: its children read the page's language through this.
    ui::opensInLanguage(holder, af ? QStringLiteral("af") : QStringLiteral("en"));
    // The content takes the full width up to kMaxWidth, and the side stretches share what is left.
    // A viewport of 1440 leaves 200 pixels to be split between them; one of 1000 leaves none.
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(holder);
    content->setMaximumWidth(kMaxWidth);
    centring->addStretch(0);
    centring->addWidget(content, 1);
    centring->addStretch(0);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 24);
    column->setSpacing(14);

    const ParentCentreScheduleController& c = *controller_;
    const QList<ParentScheduleStudent>& students = c.students();
    // A single learner is named in the heading, and learnerSection then leaves out its own name
    // label. With no learners, or with several, the family heading is used.
    const QString title =
        students.size() == 1
            ? students.first().name + scheduleText(QStringLiteral("’s lessons"), af)
            : scheduleText(QStringLiteral("Your family’s lessons"), af);
    // Trimming serves the emptiness test alone: a name of nothing but spaces falls back to the
    // general wording, while a real name is shown as given.
    const QString centre = c.args().centreName.trimmed().isEmpty()
                               ? scheduleText(QStringLiteral("Your centre"), af)
                               : c.args().centreName;
    column->addWidget(new ParentScheduleHeader(
        title, centre,
        scheduleText(QStringLiteral("Your centre’s class times. Tap a day to filter."), af),
        content));

    auto* chips = new QHBoxLayout;
    const QStringList chipNames{QStringLiteral("scheduleThisWeek"),
                                QStringLiteral("scheduleNextWeek")};
    const QStringList chipTexts{QStringLiteral("This week"), QStringLiteral("Next week")};
    // The loop index is the week offset itself: 0 for this week, 1 for the next. It is captured by
    // value, so each chip keeps its own.
    for (int offset = 0; offset < 2; ++offset) {
        auto* chip = new QPushButton(scheduleText(chipTexts.at(offset), af), content);
        chip->setObjectName(chipNames.at(offset));
        chip->setCheckable(true);
        chip->setChecked(c.weekOffset() == offset);
        chip->setStyleSheet(chipStyle());
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this,
                [this, offset] { controller_->setWeekOffset(offset); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    const QDate start = c.weekStart();
    const QLocale locale = scheduleDateLocale(af);
    // Adding 6 days gives the last of seven: a week starting on the 3rd ends on the 9th. Just the
    // end carries the year.
    column->addWidget(
        scheduleLabel(locale.toString(start, QStringLiteral("d MMM")) + QStringLiteral(" – ") +
                          locale.toString(start.addDays(6), QStringLiteral("d MMM yyyy")),
                      QStringLiteral("scheduleRange"), kMuted, 14, true, content));

    // The callback passes an empty day on to the controller as well; with no selected day,
    // learnerSection shows no message about an empty day.
    column->addWidget(new ParentScheduleWeek(
        start, c.now(), c.selectedDay(), c.dayCounts(),
        [this](std::optional<QDate> day) { controller_->selectDay(day); },
        scheduleText(QStringLiteral("lessons"), af), content));

    // Without learners this panel takes the place of the sections, as the loop below then adds
    // nothing. The action buttons are still built, and the controller decides whether they are
    // enabled.
    if (students.isEmpty())
        column->addWidget(messagePanel(
            QStringLiteral("scheduleNoLearners"),
            scheduleText(
                QStringLiteral("Your centre’s lessons will appear here for your linked children."),
                af),
            QString(), content));
    for (const ParentScheduleStudent& student : students)
        column->addWidget(learnerSection(student, af, content));

    auto* actions = new QHBoxLayout;
    auto* roster = pageButton(scheduleText(QStringLiteral("Generate fridge roster"), af),
                              QStringLiteral("scheduleFridgeRoster"), true, content);
    roster->setEnabled(c.canGenerateRoster());
    connect(roster, &QPushButton::clicked, this,
            [this] { async::detach(QStringLiteral("centre_schedule.roster"), openRoster()); });
    auto* exportButton =
        pageButton(scheduleText(QStringLiteral("Export weekly schedule (.ics)"), af),
                   QStringLiteral("scheduleExport"), false, content);
    exportButton->setEnabled(c.canExport());
    connect(exportButton, &QPushButton::clicked, this, [this] { exportWeek(); });
    actions->addWidget(roster);
    actions->addWidget(exportButton);
    actions->addStretch(1);
    column->addLayout(actions);
    column->addWidget(scheduleLabel(
        scheduleText(QStringLiteral("Calendar entries repeat every week at your centre’s South "
                                    "African time. Update them for holidays or timetable changes."),
                     af),
        QStringLiteral("scheduleCalendarNote"), kMuted, 13, false, content));
    // The busy bar comes after the rest of the content, so its coming and going does not shift the
    // cards or the buttons above it.
    if (c.busy())
        column->addWidget(thinProgress(QStringLiteral("scheduleBusy"), content));
    // Takes up spare height, so a short page stays at the top instead of spreading out.
    column->addStretch(1);
    return holder;
}

// A learner is in one of three states: failed, still loading, or loaded. A failed one can still
// show lessons from an earlier copy, so that case adds its panel and carries on, while loading
// returns early with just a progress bar.
QWidget* ParentCentreScheduleScreen::learnerSection(const ParentScheduleStudent& student, bool af,
                                                    QWidget* parent) {
    const ParentCentreScheduleController& c = *controller_;
    const QString id = student.linkedStudentId;
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("scheduleLearner-") + id);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (c.students().size() != 1)
        column->addWidget(scheduleLabel(student.name, QStringLiteral("scheduleLearnerName"),
                                        Qt::white, 18, true, section));
    const bool failed = c.failedIds().contains(id);
    if (failed) {
        auto* panel = messagePanel(
            QStringLiteral("scheduleFailed"),
            scheduleText(QStringLiteral("We couldn’t load the centre roster"), af),
            scheduleText(QStringLiteral("Check your connection to refresh. Any bookings shown "
                                        "below are the last saved copy; attendance is paused "
                                        "until refreshed."),
                         af),
            section);
        auto* retry = pageButton(scheduleText(QStringLiteral("Try again"), af),
                                 QStringLiteral("scheduleRetry"), true, panel);
        // Disabled while a load runs; the rebuild that follows a controller change sets it again.
        retry->setEnabled(!c.loading());
        connect(retry, &QPushButton::clicked, this, [this] { controller_->load(true); });
        static_cast<QVBoxLayout*>(panel->layout())->addWidget(retry, 0, Qt::AlignLeft);
        column->addWidget(panel);
    }
    // A learner whose load failed and who has no schedule must not stop here, or a progress bar
    // would turn below the failure panel with nothing on its way.
    if (!c.schedules().contains(id) && !failed) {
        column->addWidget(thinProgress(QStringLiteral("scheduleLearnerLoading"), section));
        return section;
    }
    const QList<ParentCentreLesson> week = c.weekLessons(id);
    if (c.savedAnswersWarning(id))
        column->addWidget(scheduleLabel(
            scheduleText(QStringLiteral("Your saved attendance responses aren’t available right "
                                        "now. Refresh to try again."),
                         af),
            QStringLiteral("scheduleSavedAnswersWarning"), kGold, 14, false, section));
    // An empty week is stated as fact only when the load succeeded. After a failure the missing
    // lessons may simply not have arrived.
    if (week.isEmpty() && !failed)
        column->addWidget(messagePanel(
            QStringLiteral("scheduleNoLessons"),
            scheduleText(QStringLiteral("No lessons scheduled this week"), af),
            scheduleText(QStringLiteral("Your centre hasn’t added any bookings for this week. If "
                                        "you were expecting a lesson, please check with your "
                                        "centre."),
                         af),
            section));
    // week holds the learner's whole week and shown what is left after the day filter. Testing
    // both keeps the two messages apart: an empty week gets the panel above, and a week with
    // lessons on other days gets the short line.
    const QList<ParentCentreLesson> shown = c.shownLessons(id);
    if (c.selectedDay() && !week.isEmpty() && shown.isEmpty())
        column->addWidget(scheduleLabel(scheduleText(QStringLiteral("No lessons on this day"), af),
                                        QStringLiteral("scheduleNoLessonsOnDay"), kMuted, 14, false,
                                        section));
    if (!shown.isEmpty()) {
        // Asked once per learner, so the cards in one section all accept answers or all refuse
        // them.
        const bool respond = c.responsesAllowed(id);
        std::vector<QWidget*> cards;
        for (const ParentCentreLesson& lesson : shown)
            cards.push_back(lessonCard(lesson, student, respond, af, section));
        column->addWidget(new family::CollectionGallery(std::move(cards), section));
    }
    return section;
}

// Puts together the calendar action and the answer callback for one lesson, then hands both to the
// card. The calendar slot has three outcomes: a working button, an invisible one that keeps its
// space, or nothing.
QWidget* ParentCentreScheduleScreen::lessonCard(const ParentCentreLesson& lesson,
                                                const ParentScheduleStudent& student, bool respond,
                                                bool af, QWidget* parent) {
    const ParentCentreScheduleController& c = *controller_;
    QList<QWidget*> actions;
    const QString calendarText =
        QStringLiteral("📅 ") + scheduleText(QStringLiteral("Google Calendar"), af);
    QPushButton* room = nullptr;
    if (const std::optional<ParentCalendarEvent> event = c.calendarLink(lesson, student)) {
        auto* google =
            pageButton(calendarText, QStringLiteral("scheduleGoogleCalendar"), false, parent);
        google->setEnabled(!c.busy());
        // The event is copied because the click comes long after this block has ended; the handler
        // needs its own copy.
        const ParentCalendarEvent held = *event;
        connect(google, &QPushButton::clicked, this, [this, held] { addToCalendar(held); });
        // Space is kept only when the learner has loaded and a calendar event can be made from the
        // lesson. In other cases no button is expected back, and a permanent gap would be left.
        actions << google;
    } else if (c.loading() && c.loadedIds().contains(student.linkedStudentId) &&
               ParentCalendarEvent::fromLesson(lesson, student, c.args().centreName)) {
        // The button steps out while a refresh runs but keeps its room, so the cards below do
        // not move up under the pointer and back again.
        room =
            pageButton(calendarText, QStringLiteral("scheduleGoogleCalendarRoom"), false, parent);
        room->setEnabled(false);
        QSizePolicy keep = room->sizePolicy();
        // Qt gives a hidden widget no room in a layout unless its size policy says so, hence this
        // flag before the hide further down.
        keep.setRetainSizeWhenHidden(true);
        room->setSizePolicy(keep);
        actions << room;
    }
    // Stays empty when answers are not allowed, and the card receives the empty function.
    ParentCentreLessonCard::OnRespond onRespond;
    // The lesson is captured by value, since the list it comes from is local to learnerSection and
    // gone by the time of a click.
    if (respond)
        onRespond = [this, lesson](const QString& type) { controller_->respond(lesson, type); };
    auto* card = new ParentCentreLessonCard(lesson, c.now(), c.pendingKeys().contains(lesson.key()),
                                            onRespond, actions, parent);
    // answerId reads this property to tell the same answer apart from others across rebuilds;
    // without it buttons of different lessons would share an id.
    card->setProperty("lessonKey", lesson.key());
    // Hidden explicitly, because a child that is merely not shown yet would appear along with the
    // card.
    if (room)
        room->hide();
    return card;
}

// beginBusy returning false means the action may not start now, and the click is dropped. Once it
// succeeds, endBusy must follow; the catch around the opener sees to that by letting no exception
// leave early.
void ParentCentreScheduleScreen::addToCalendar(const ParentCalendarEvent& event) {
    if (!controller_->beginBusy())
        return;
    bool opened = false;
    try {
        // A missing opener, a false result and an exception all leave opened false and end in the
        // same notice.
        opened = services_->openUrl && services_->openUrl(QUrl(event.googleUrl()));
    } catch (...) {
        debugLog(QStringLiteral("[centre_schedule] calendar link failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (!opened)
        showNotice(kCouldNotOpenCalendar);
    controller_->endBusy();
}

void ParentCentreScheduleScreen::exportWeek() {
    // canExport is tested first, so a refused export does not take the busy state and leave it
    // held.
    if (!controller_->canExport() || !controller_->beginBusy())
        return;
    const QByteArray bytes = buildParentCalendar(controller_->calendarEvents()).toUtf8();
    // There are three results to tell apart: failed brings the error notice, saved brings the bar
    // with its Open button, and a share leaves both unset, so the page adds no message of its own.
    std::optional<SavedScheduleFile> saved;
    bool failed = false;
    try {
        if (canShare(*services_)) {
            // The share window takes a file: a fresh copy under the export's own name.
            const QString folder =
                QDir(services_->temporaryFolder ? services_->temporaryFolder() : QDir::tempPath())
                    .filePath(QStringLiteral("tessaly-share"));
            // mkpath also succeeds when the folder already exists, so repeated exports reuse it.
            if (!QDir().mkpath(folder))
                throw std::runtime_error("no folder for the shared file");
            // QSaveFile writes to a temporary file and replaces the target on commit, so an
            // earlier copy is not left half overwritten. A failed write returns -1 and a short one
            // a smaller count; both differ from bytes.size().
            QSaveFile out(QDir(folder).filePath(kFileName));
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
                !out.commit())
                throw std::runtime_error(out.errorString().toStdString());
            // Called after commit, since the file does not exist under its final name before that.
            // The copy is left in place for the share window to read.
            services_->share->shareFile(out.fileName(), kFileName);
        } else {
            // Downloads comes before documents. A service without one of these functions
            // contributes an empty string in its place.
            const QStringList folders{
                services_->downloadsFolder ? services_->downloadsFolder() : QString(),
                services_->documentsFolder ? services_->documentsFolder() : QString()};
            saved = saveScheduleFile(folders, kFileName, bytes);
        }
    } catch (...) {
        failed = true;
        debugLog(QStringLiteral("[centre_schedule] export failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (failed)
        showNotice(kCouldNotExport);
    else if (saved)
        showSaved(saved->path, saved->folder);
    controller_->endBusy();
}

// Keeps the full path for openSaved, while the text shows the given folder joined with the bare
// file name, in the platform's own separators. A second export replaces both the path and the
// text.
void ParentCentreScheduleScreen::showSaved(const QString& path, const QString& folder) {
    savedPath_ = path;
    const bool af = scheduleAfrikaans(this);
    savedText_->setText(
        scheduleText(QStringLiteral("Weekly schedule saved to "), af) +
        QDir::toNativeSeparators(QDir(folder).filePath(QFileInfo(path).fileName())));
    saved_->show();
}

void ParentCentreScheduleScreen::openSaved() {
    bool opened = false;
    try {
        // An empty path, a missing opener and a refusal give the same result as an exception: a
        // notice, with the bar left standing so the parent can try again.
        opened = !savedPath_.isEmpty() && services_->openFile && services_->openFile(savedPath_);
    } catch (...) {
        opened = false;
    }
    if (!opened)
        showNotice(QStringLiteral("Couldn’t open the saved file."));
}

// Runs as a coroutine, so the page stays responsive while the roster is being opened. The busy
// state is taken before the first suspension and given back at the end, which keeps exports,
// calendar links and a second roster from starting in between.
async::OwnedTask ParentCentreScheduleScreen::openRoster() {
    if (!controller_->beginBusy())
        co_return;
    // The request is filled completely before anything is awaited, so it describes the state at
    // the click and a later reload does not alter it.
    FridgeRosterRequest request;
    request.branding = controller_->args().branding;
    request.centreName = controller_->args().centreName;
    request.students = controller_->students();
    request.weekStart = controller_->weekStart();
    if (services_->rosterSources)
        request.sources = services_->rosterSources();
    // Each learner's full list of items is passed under the learner's id, not cut down to the
    // shown week or day; the week travels separately as weekStart.
    for (auto it = controller_->schedules().constBegin(); it != controller_->schedules().constEnd();
         ++it)
        request.lessons.insert(it.key(), it->items);
    bool failed = false;
    try {
        // The opener gets a QPointer because the page can be closed while the roster is being
        // prepared; it then reads as null. Both the call and the wait are inside the try, so a
        // failure in either is caught.
        auto open = openRoster_(QPointer<QWidget>(this), std::move(request));
        co_await std::move(open);
    } catch (...) {
        failed = true;
        debugLog(QStringLiteral("[centre_schedule] fridge roster failed: ") +
                 logErrorText(std::current_exception()));
    }
    // If the controller has become unavailable during the wait, the failure is just logged.
    if (failed && controller_->available())
        showNotice(kCouldNotRoster);
    controller_->endBusy();
}

} // namespace tessaly::centre_schedule
