/*
 * Holds two widgets on the child's way into the arcade. ChildArcadeHandOff pushes the arcade
 * screen on top of itself once it is shown, waits for that screen to close and then pops itself.
 * ChildArcadePreparation owns a run and listens to its changed signal; each change goes through
 * apply(), which chooses between the arcade, a preparing page and a waiting page and swaps the
 * single shown widget. Both set their language before they build any text.
 */
#include "app/screens/family_kid_mode/child_arcade_page.h"

#include "app/core/detach.h"
#include "app/features/family_player_home/player_home_copy.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/tessaly_copy.h"

#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// Takes the language from the context widget, so the text depends on where that widget sits or
// which language it was opened in.
QString arcadePageText(const QWidget* context, const QString& english) {
    return playerHomeText(english, ui::TessalyCopy::of(context).isAfrikaans());
}

// The widget sits on the navigator's top page.
bool arcadeOnTop(app::Navigator* nav, const QWidget* widget) {
    // isAncestorOf() is false for the widget itself, so being the page and sitting inside it are
    // tested apart. Without a navigator or a current page the answer is false.
    QWidget* page = nav ? nav->currentPage() : nullptr;
    return page && (page == widget || page->isAncestorOf(widget));
}

} // namespace

// ---- the hand-off to the arcade screen ----

ChildArcadeHandOff::ChildArcadeHandOff(ChildArcadeLaunch launch,
                                       std::function<QCoro::Task<bool>(QString)> learningActivated,
                                       const QString& languageCode, QWidget* parent)
    : QWidget(parent), launch_(std::move(launch)),
      learningActivated_(std::move(learningActivated)) {
    setObjectName(QStringLiteral("child-arcade-hand-off"));
    // Has to come before the label, whose text is looked up through this widget.
    ui::opensInLanguage(this, languageCode);
    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel(arcadePageText(this, QStringLiteral("Opening Lumarok…")), this);
    label->setObjectName(QStringLiteral("child-arcade-hand-off-text"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 1);
}

// Runs on every show, including the one when the arcade above closes, so handedOff_ keeps the
// arcade from being pushed again.
void ChildArcadeHandOff::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (handedOff_)
        return;
    // From the next turn: the navigator has installed this page by then.
    QPointer<ChildArcadeHandOff> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            app::Navigator* navigator = self ? app::Navigator::of(self) : nullptr;
            if (!navigator || self->handedOff_ || !arcadeOnTop(navigator, self))
                return;
            // Set before the push, so that a second queued call from an earlier show stops at the
            // test above. When the page isn't on top the flag stays false and a later show tries
            // again.
            self->handedOff_ = true;
            QVariantMap options = self->launch_.screenOptions();
            if (self->learningActivated_)
                ui::putScreenArgument(options, kArcadeLearningActivated, self->learningActivated_);
            // This page stays under the arcade; the arcade's exit closes both.
            const app::RouteHandle arcade = navigator->pushScreen(kArcadePlatformScreen, options);
            // The wait goes on long after this call returns, so it runs detached and holds the
            // page only through a guarded pointer.
            async::detach(QStringLiteral("player_home.arcade"),
                          waitForArcade(self, arcade.result()));
        },
        Qt::QueuedConnection);
}

// Static, with its arguments by value, so nothing relies on the page still existing when the
// arcade closes.
QCoro::Task<void> ChildArcadeHandOff::waitForArcade(QPointer<ChildArcadeHandOff> self,
                                                    QCoro::Task<QVariant> closed) {
    co_await std::move(closed);
    if (!self)
        co_return;
    app::Navigator* nav = app::Navigator::of(self);
    // Pops only while this page is on top; otherwise pop() would close some other page.
    if (arcadeOnTop(nav, self))
        nav->pop();
}

// ---- the preparation page ----

ChildArcadePreparation::ChildArcadePreparation(ChildArcadePreparationInput input, QWidget* parent)
    : QWidget(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("child-arcade-preparation"));
    ui::opensInLanguage(this, input_.language);
    holder_ = new QVBoxLayout(this);
    holder_->setContentsMargins(0, 0, 0, 0);
    // The order matters: the signal is connected before start() so no change is missed, and the
    // first apply() gives the page content before the run begins.
    run_ = new ChildArcadePreparationRun(input_.playerId, input_.revision, input_.deps, this);
    connect(run_, &ChildArcadePreparationRun::changed, this, &ChildArcadePreparation::apply);
    apply();
    run_->start();
}

// Only passes the values on. The view follows when the run emits changed.
void ChildArcadePreparation::setInputs(const QString& playerId, int revision) {
    input_.playerId = playerId;
    input_.revision = revision;
    run_->setInputs(playerId, revision);
}

// A run that is ready but no longer current shows the waiting page, not the arcade. A loading run
// gets the preparing page only if a builder for it was given.
void ChildArcadePreparation::apply() {
    const bool current = run_->current();
    View view = View::waiting;
    if (run_->ready() && current)
        view = View::arcade;
    else if (run_->loading() && current && input_.preparingBuilder)
        view = View::preparing;
    // The arcade and the preparing page are built once; the waiting page follows every change.
    if (built_ && view == view_ && view != View::waiting)
        return;
    // While waiting, each change gets here and builds a new page, because status, spinner and
    // retry button are fixed when the page is made.
    built_ = true;
    view_ = view;
    if (shown_) {
        // Deleted later rather than at once, since the change may come from a click on the retry
        // button inside this very page. Hiding it keeps it from showing beside its successor.
        holder_->removeWidget(shown_);
        shown_->hide();
        shown_->deleteLater();
        shown_ = nullptr;
    }
    // Without a builder a ready run falls through to the waiting page. The preparing branch needs
    // no such test, as that view is chosen only when its builder is set.
    if (view == View::arcade && input_.builder)
        shown_ = input_.builder();
    else if (view == View::preparing)
        shown_ = input_.preparingBuilder();
    else
        shown_ = waitingPage();
    if (shown_)
        holder_->addWidget(shown_);
}

// Returns a shell without a parent; apply() adds it to holder_, which gives it one.
QWidget* ChildArcadePreparation::waitingPage() {
    const bool current = run_->current();
    const bool loading = run_->loading() && current;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 48, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    if (loading) {
        auto* spinner = new QProgressBar(body);
        spinner->setObjectName(QStringLiteral("child-arcade-spinner"));
        // An empty range makes the bar a busy indicator with no percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumWidth(220);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    }
    const QString status = arcadePageText(this, run_->statusText());
    auto* line = new QLabel(status, body);
    line->setObjectName(QStringLiteral("child-arcade-status"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    line->setStyleSheet(QStringLiteral("color: #F5F6FF; font-size: 17px;"));
    // Read out as a live region: the name carries the status, and a change is announced.
    line->setAccessibleName(status);
    column->addWidget(line);
    QAccessibleEvent announce(line, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&announce);
    if (run_->error() && current) {
        auto* retry = new QPushButton(arcadePageText(this, QStringLiteral("Try again")), body);
        retry->setObjectName(QStringLiteral("child-arcade-retry"));
        // An error can still be set while a new attempt loads, and the button is then shown
        // disabled.
        retry->setEnabled(!run_->loading());
        retry->setCursor(Qt::PointingHandCursor);
        // Goes straight to the run; the outcome comes back through changed and a rebuilt page.
        connect(retry, &QPushButton::clicked, run_, &ChildArcadePreparationRun::prepare);
        column->addWidget(retry, 0, Qt::AlignHCenter);
    }
    auto* back = new QPushButton(arcadePageText(this, QStringLiteral("Back to learning")), body);
    back->setObjectName(QStringLiteral("child-arcade-back-to-learning"));
    back->setCursor(Qt::PointingHandCursor);
    // onBack is optional, and calling an empty std::function would throw.
    connect(back, &QPushButton::clicked, this, [this] {
        if (input_.onBack)
            input_.onBack();
    });
    column->addWidget(back, 0, Qt::AlignHCenter);
    // One part of the spare height goes above and two below: of 300 spare pixels, 100 and 200.
    column->addStretch(2);

    ZovuShellOptions o;
    o.title = arcadePageText(this, QStringLiteral("Lumarok"));
    o.body = body;
    o.childMode = true;
    o.showBack = true;
    auto* shell = new ZovuShell(std::move(o));
    shell->setObjectName(QStringLiteral("child-arcade-waiting"));
    if (auto* backButton = shell->findChild<QWidget*>(QStringLiteral("zovu-shell-back")))
        backButton->setToolTip(arcadePageText(this, QStringLiteral("Back")));
    // The shell's back button does the same as "Back to learning".
    connect(shell, &ZovuShell::backRequested, this, [this] {
        if (input_.onBack)
            input_.onBack();
    });
    return shell;
}

} // namespace tessaly::family
