/*
 * Opens the arcade for a family practice mission from a page that stays beneath it. The
 * constructor turns the inputs into a practice target and a launch, the first show queues the
 * hand-off, and the hand-off pushes the arcade screen with options built from both. Once the
 * arcade's route ends, the exit callback from the inputs runs. If the constructor throws, the
 * builder returns a page with the error text and a Back button instead.
 */
#include "app/screens/family_missions/zovu_practice_launch.h"

#include "app/core/detach.h"
#include "app/core/json_variant.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"
#include "app/screens/family_kid_mode/child_arcade_page.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/zovu_look.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// The arcade hands a shared session; the frame keeps it alive while the mission binds the round.
QCoro::Task<void>
bindIssuedRound(ZovuRoundIssued bind,
                std::shared_ptr<const gamification::IssuedRewardSession> session) {
    co_await bind(*session);
}

} // namespace

// The members are built in the order the class declares them: inputs_ takes the moved inputs
// first, target_ reads their activity, and launch_ asks target_ for the game. Reordering the
// fields would read values that are not there yet. A throw from either step leaves no page, which
// build() relies on.
ZovuPracticeLaunch::ZovuPracticeLaunch(ZovuPracticeLaunchInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)),
      target_(ZovuPracticeTarget::fromActivity(inputs_.activity)),
      launch_(target_.launch(inputs_.stars)) {
    setObjectName(QStringLiteral("zovu-practice-launch"));
    ui::opensInLanguage(this, inputs_.language);
    ZovuLook::applyTo(this);
    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel(launch_.label(), this);
    label->setObjectName(QStringLiteral("zovu-practice-label"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 1);
}

QWidget* ZovuPracticeLaunch::build(ZovuPracticeLaunchInputs inputs, QWidget* parent) {
    // Copied before the inputs are moved away, because the catch branch still needs the callback
    // when the constructor has already consumed them.
    const std::function<void()> back = inputs.onExit;
    try {
        return new ZovuPracticeLaunch(std::move(inputs), parent);
    } catch (...) {
        return new ZovuLaunchProblem(userErrorText(std::current_exception()), back, parent);
    }
}

QString ZovuPracticeLaunch::practiceSlot() const {
    // Mission m7 at occurrence 3 gives "family_mission:m7:3", so each occurrence of a mission has
    // a slot of its own.
    return QStringLiteral("family_mission:") + inputs_.missionId + u':' +
           QString::number(inputs_.occurrence);
}

QVariantMap ZovuPracticeLaunch::arcadeOptions() const {
    arcade::ArcadeRoutePlayer player =
        arcade::ArcadeRoutePlayer::named(target_.studentId(), inputs_.childName);
    player.student.name = inputs_.childName;
    // Only the code "af" becomes Afrikaans; any other code is sent as English.
    player.student.language =
        target_.language() == u"af" ? QStringLiteral("Afrikaans") : QStringLiteral("English");
    if (target_.centreId())
        player.student.centreId = *target_.centreId();
    QVariantMap o{// Kid Mode hides the parent-only pages and checks the learning plan.
                  {QStringLiteral("childMode"), inputs_.kidMode},
                  {QStringLiteral("learningManaged"), inputs_.kidMode},
                  {QStringLiteral("initialTab"), QStringLiteral("games")},
                  {arcade::kArcadePracticeSlot, practiceSlot()}};
    ui::putScreenArgument(o, arcade::kArcadePlayer, std::move(player));
    ui::putScreenArgument(o, arcade::kArcadeInitialPractice, launch_);
    if (inputs_.onRewardSessionIssued)
        ui::putScreenArgument(
            o, arcade::kArcadeRewardSessionIssued,
            arcade::ArcadeRewardSessionIssued(
                [bind = inputs_.onRewardSessionIssued](
                    std::shared_ptr<const gamification::IssuedRewardSession> session) {
                    return bindIssuedRound(bind, std::move(session));
                }));
    // The panel is built with a null context, so it has no parent and must be placed by whoever
    // asks for it.
    if (inputs_.missionResult)
        ui::putScreenArgument(o, arcade::kArcadeCompletionPanel,
                              arcade::ArcadeCompletionPanel(
                                  [build = inputs_.missionResult] { return build(nullptr); }));
    // The plan check goes along only in Kid Mode; one given outside it is left out.
    if (inputs_.kidMode && inputs_.learningActivated)
        ui::putScreenArgument(o, kArcadeLearningActivated, inputs_.learningActivated);
    return o;
}

void ZovuPracticeLaunch::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The page shows again when the arcade above it closes; without this flag that would open the
    // arcade a second time.
    if (handedOff_)
        return;
    // From the next turn: the navigator has installed this page by then.
    QPointer<ZovuPracticeLaunch> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->handOff();
        },
        Qt::QueuedConnection);
}

void ZovuPracticeLaunch::handOff() {
    app::Navigator* navigator = app::Navigator::of(this);
    // handedOff_ stays false here, so a hand-off that came too early or under another page is
    // tried again at the next show event.
    if (!navigator || handedOff_ || !zovuShownOnTop(this))
        return;
    // Set before the push, so an event raised while the arcade is being installed cannot start
    // another.
    handedOff_ = true;
    // This page stays under the arcade; coming back from it closes this page too.
    const app::RouteHandle arcade = navigator->pushScreen(kArcadeScreen, arcadeOptions());
    async::detach(QStringLiteral("zovu.practice"),
                  waitForArcade(QPointer<ZovuPracticeLaunch>(this), arcade.result()));
}

QCoro::Task<void> ZovuPracticeLaunch::waitForArcade(QPointer<ZovuPracticeLaunch> self,
                                                    QCoro::Task<QVariant> closed) {
    // The page may be destroyed during this wait, which is why the task is static and holds it
    // only weakly.
    co_await std::move(closed);
    if (!self)
        co_return;
    // Copied out because the callback closes the page, and destroying the page would destroy the
    // stored function while it runs.
    const std::function<void()> exit = self->inputs_.onExit;
    if (exit)
        exit();
}

ZovuLaunchProblem::ZovuLaunchProblem(QString message, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), message_(std::move(message)) {
    setObjectName(QStringLiteral("zovu-launch-problem"));
    ZovuLook::applyTo(this);
    // The page lies on the navigator's light page: it paints the look's own backdrop, so that
    // its light text stands on the dark colours it was chosen for.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* backdrop = new ZovuBackdrop(content, this);
    outer->addWidget(backdrop);
    auto* column = new QVBoxLayout(content);
    column->addStretch(1);
    auto* text = new QLabel(message_, content);
    text->setObjectName(QStringLiteral("zovu-launch-problem-text"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(ZovuLook::font(ZovuText::TitleMedium));
    column->addWidget(text);
    auto* back = new QPushButton(QStringLiteral("Back"), content);
    back->setObjectName(QStringLiteral("zovu-launch-problem-back"));
    back->setMinimumSize(48, 48);
    // Without a callback the button still shows but cannot be pressed.
    back->setEnabled(bool(onBack));
    connect(back, &QPushButton::clicked, this, [onBack] {
        if (onBack)
            onBack();
    });
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

} // namespace tessaly::family
