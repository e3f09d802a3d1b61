/*
 * Shows whether the server has confirmed the stars for one finished mission, and asks it when that
 * is not yet known. A check is queued at construction, after progress for the learner and on
 * controller changes, or started by the button; the answer passes through accept(), which alone
 * sets the confirmed amount. rebuild() then turns the state into one of three views: hidden,
 * pending or confirmed. Everything depends on current(), which ties the widget to the player and
 * session it was built for, so it is asked again after each wait.
 */
#include "app/screens/family_missions/zovu_mission_completion.h"

#include "app/core/app_performance.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/features/gamification/progress_changes.h"
#include "app/screens/family_kit/zovu_award_burst.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/services/scope_changes.h"
#include "app/ui/zovu_look.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

QString completionText(bool afrikaans, const char* english, const char* afrikaansText) {
    return afrikaans ? QString::fromUtf8(afrikaansText) : QString::fromUtf8(english);
}

// A missing amount, zero and a negative one all count as no award.
bool completionPositive(const std::optional<qint64>& stars) {
    return stars && *stars > 0;
}

} // namespace

// The session revision is recorded here and the player just below; current() compares against both
// for the life of the widget. The pending card is built before the first check is queued.
ZovuMissionCompletion::ZovuMissionCompletion(ZovuMissionCompletionInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), revision_(SessionScopeChanges::revision()),
      afrikaans_(inputs_.language == u"af") {
    setObjectName(QStringLiteral("zovu-mission-completion"));
    ZovuLook::applyTo(this);
    setFont(ZovuLook::font(ZovuText::BodyLarge));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    debounce_ = new QTimer(this);
    // Each start() restarts a running single-shot timer, so three progress signals in quick
    // succession lead to one check, counted from the last.
    debounce_->setSingleShot(true);
    debounce_->setInterval(kProgressDebounceMs);
    debounce_->setTimerType(Qt::PreciseTimer);
    connect(debounce_, &QTimer::timeout, this, &ZovuMissionCompletion::debounced);

    if (inputs_.controller) {
        player_ = inputs_.controller->playerId();
        connect(inputs_.controller, &ZovuController::changed, this,
                &ZovuMissionCompletion::changed);
    }
    connect(&gamification::ProgressChanges::instance(), &gamification::ProgressChanges::changed,
            this, &ZovuMissionCompletion::progressed);
    rebuild();
    queueCheck();
}

ZovuMissionCompletion::~ZovuMissionCompletion() = default;

// True only while the controller exists, is usable, still holds the same player, and the session
// has not changed. A widget built at revision 4 stops being current at revision 5, even if the
// same child is shown.
bool ZovuMissionCompletion::current() const {
    const ZovuController* c = inputs_.controller.data();
    return c && !c->locked() && !c->removed() && c->playerId() == player_ &&
           !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending() &&
           SessionScopeChanges::revision() == revision_;
}

// Only missions the server itself verifies, with a positive award, get a card or a check; for
// others the widget stays hidden.
bool ZovuMissionCompletion::eligible() const {
    return inputs_.mission.verification == u"server_completion" &&
           completionPositive(inputs_.mission.stars);
}

// A missing occurrence counts as 0 on both sides, so an answer without one matches a mission
// without one.
bool ZovuMissionCompletion::matches(const QString& id, std::optional<qint64> occurrence) const {
    return id == inputs_.mission.id && occurrence.value_or(0) == inputs_.mission.occurrenceOrZero();
}

// Kind, mission and occurrence must all agree. This keeps a held command for another mission, or
// for another round of this one, from being resent or read as this one's result.
bool ZovuMissionCompletion::verifyOfThisMission(const std::optional<ZovuCommand>& command) const {
    return command && command->kind() == u"mission_verify" &&
           command->missionId() == std::optional<QString>(inputs_.mission.id) &&
           command->occurrence() == inputs_.mission.occurrenceOrZero();
}

// The single gate to the confirmed state. It refuses once an amount is held, so onConfirmed runs
// once even if the home list and a command's answer both report the approval. If the mission
// offers 5 and the server approved 3, 3 is kept.
bool ZovuMissionCompletion::accept(const QString& id, std::optional<qint64> occurrence,
                                   const QString& status, std::optional<qint64> stars,
                                   bool animate) {
    if (!current() || !eligible() || stars_ || !matches(id, occurrence) || status != u"APPROVED" ||
        !completionPositive(stars))
        return false;
    // The amount the server approved, which may differ from the mission's own.
    stars_ = *stars;
    animate_ = animate;
    if (inputs_.onConfirmed)
        inputs_.onConfirmed();
    return true;
}

bool ZovuMissionCompletion::acceptAnswer(const std::optional<ZovuCommandAnswer>& answer,
                                         bool celebrate) {
    if (!answer || !answer->item)
        return false;
    // An approval that was replayed or already known is still accepted, but without the animation,
    // so the child does not see the same award celebrated again.
    const bool quiet = answer->replayed == true || answer->alreadyConfirmed == true;
    const ZovuAnswerItem& item = *answer->item;
    return accept(item.id, item.occurrence, item.status, item.stars, celebrate && !quiet);
}

// Runs one check at a time; checking_ turns away a second call while this one waits. A retry first
// runs beforeRetry and resends a held command of this mission. Otherwise the loaded home is
// searched, and a verify command goes out only if no approval is found there.
async::OwnedTask ZovuMissionCompletion::check(bool retry) {
    if (!current() || !eligible() || checking_ || stars_)
        co_return;
    checking_ = true;
    attempted_ = true;
    ++checksRun_;
    rebuild();
    try {
        bool go = true;
        std::optional<ZovuCommandAnswer> answer;
        bool answered = false;
        // Limited by retryLimit, so a slow step cannot hold the check open without end.
        if (retry && inputs_.beforeRetry) {
            auto sync = async::withTimeout(inputs_.beforeRetry(), inputs_.retryLimit,
                                           QStringLiteral("zovu.beforeRetry"));
            co_await std::move(sync);
        }
        // The player or session may have changed during the wait above.
        if (retry && !current())
            go = false;
        if (go && retry) {
            const std::optional<ZovuCommand> held = inputs_.controller->pendingCommand();
            // A held verify command is sent again instead of making a new one. Setting answered
            // then skips the search and the second command below.
            if (verifyOfThisMission(held)) {
                auto resend = inputs_.controller->send(*held, true, true);
                answer = co_await std::move(resend);
                answered = true;
            }
        }
        if (go && !answered) {
            ZovuController* c = inputs_.controller.data();
            // Refreshes only when the data is unconfirmed and the controller is neither loading
            // nor holding a command.
            if (!c->confirmed() && !c->loading() && !c->pendingCommand()) {
                auto refresh = c->refresh(true, false);
                co_await std::move(refresh);
            }
            bool taken = false;
            // Asked again because the refresh may have waited, and the controller may no longer
            // allow actions.
            if (current() && inputs_.controller->canAct()) {
                const std::optional<ZovuHome>& home = inputs_.controller->home();
                // An approval already in the list needs no command, and is taken without animation
                // because it was not earned in this moment.
                if (home)
                    for (const ZovuMission& m : home->missions.items)
                        if (accept(m.id, m.occurrence, m.status, m.stars, false)) {
                            taken = true;
                            break;
                        }
                if (!taken) {
                    QPointer<ZovuController> target = inputs_.controller;
                    const ZovuMission mission = inputs_.mission;
                    const auto verify =
                        [target, mission]() -> QCoro::Task<std::optional<ZovuCommandAnswer>> {
                        return target->verifyMission(mission, true);
                    };
                    auto measured =
                        AppPerformance::measure(QStringLiteral("zovu.confirmMission"), verify);
                    answer = co_await std::move(measured);
                    answered = true;
                }
            }
        }
        // An answer that arrives after a change of player or session is dropped.
        if (answered && current())
            acceptAnswer(answer, true);
    } catch (...) {
        // Every failure leaves the pending card and its button; the hub shows the reason.
    }
    // Placed after the catch, so a failed check also clears the flag and the button comes back.
    checking_ = false;
    rebuild();
    // Progress that arrived during the check could not start its own, so it is made up for here.
    // Clearing attempted_ is what lets queueCheck() pass again; a command still pending prevents
    // it.
    if (recheck_) {
        recheck_ = false;
        if (current() && !stars_ && !inputs_.controller->pendingCommand()) {
            attempted_ = false;
            queueCheck();
        }
    }
}

// Allows one automatic check at a time. attempted_ blocks another until new progress clears it, so
// a failed check is not repeated on every controller change.
void ZovuMissionCompletion::queueCheck() {
    if (!current() || !eligible() || queued_ || checking_ || attempted_ || stars_)
        return;
    queued_ = true;
    // After the next frame: the page has drawn the pending card first.
    QTimer::singleShot(0, this, &ZovuMissionCompletion::runQueued);
}

// If the controller cannot act yet, attempted_ stays false and a later change can queue the check
// again.
void ZovuMissionCompletion::runQueued() {
    queued_ = false;
    if (current() && inputs_.controller->canAct() && !attempted_ && !stars_)
        async::detach(QStringLiteral("zovu.completion"), check(false));
}

void ZovuMissionCompletion::progressed(const QString& learner) {
    if (learner != inputs_.learnerId || !current() || stars_)
        return;
    debounce_->start();
}

// A running check is not interrupted; recheck_ asks it to queue another when it ends.
void ZovuMissionCompletion::debounced() {
    if (!current())
        return;
    if (checking_) {
        recheck_ = true;
        return;
    }
    attempted_ = false;
    queueCheck();
}

// Once the widget is no longer current, the amount is dropped so that no award stays visible for
// the wrong player or session. Otherwise an acknowledged answer may confirm the mission even when
// another part of the hub sent the command; it is animated only if this widget is checking.
void ZovuMissionCompletion::changed() {
    if (!current()) {
        debounce_->stop();
        stars_.reset();
        animate_ = false;
        rebuild();
        return;
    }
    if (verifyOfThisMission(inputs_.controller->acknowledgedCommand()))
        acceptAnswer(inputs_.controller->acknowledgedAnswer(), checking_);
    rebuild();
    queueCheck();
}

// Can be called at any time: it works out the view from the state, builds only what is missing and
// removes what no longer fits. Going from pending to confirmed adds the award and deletes the
// card; calling it again changes nothing.
void ZovuMissionCompletion::rebuild() {
    View next = View::hidden;
    if (current() && eligible())
        next = stars_ ? View::confirmed : View::pending;
    if (next == View::confirmed && !award_) {
        award_ = new ZovuAwardBurst(*stars_, animate_, afrikaans_, this);
        column_->addWidget(award_);
    }
    if (next != View::confirmed && award_) {
        // deleteLater() waits for the event loop, so the old award is hidden at once to keep it
        // from showing beside the next view.
        award_->deleteLater();
        award_->hide();
        award_ = nullptr;
    }
    if (next == View::pending && !pending_) {
        auto* content = new QWidget;
        auto* col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(8);
        auto* sparkle = new QLabel(QStringLiteral("✦"), content);
        sparkle->setAlignment(Qt::AlignHCenter);
        sparkle->setFont(ZovuLook::font(ZovuText::HeadlineMedium));
        col->addWidget(sparkle);
        auto* title = new QLabel(
            completionText(afrikaans_, "Your Team planet · Raviz", "Jou Spanplaneet · Raviz"),
            content);
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignHCenter);
        title->setFont(ZovuLook::font(ZovuText::TitleMedium));
        col->addWidget(title);
        pendingText_ = new QLabel(content);
        pendingText_->setObjectName(QStringLiteral("zovu-completion-text"));
        pendingText_->setTextFormat(Qt::PlainText);
        pendingText_->setWordWrap(true);
        pendingText_->setAlignment(Qt::AlignHCenter);
        col->addWidget(pendingText_);
        checkButton_ =
            new QPushButton(completionText(afrikaans_, "Check Raviz", "Gaan Raviz na"), content);
        checkButton_->setObjectName(QStringLiteral("zovu-completion-check"));
        checkButton_->setFlat(true);
        checkButton_->setMinimumSize(48, 48);
        connect(checkButton_, &QPushButton::clicked, this,
                [this] { async::detach(QStringLiteral("zovu.completion"), check(true)); });
        col->addWidget(checkButton_, 0, Qt::AlignHCenter);
        pending_ = new ZovuPanel(content, QColor::fromRgba(zovu::kSky), 18, this);
        pending_->setObjectName(QStringLiteral("zovu-completion-pending"));
        column_->addWidget(pending_);
    }
    if (next != View::pending && pending_) {
        pending_->deleteLater();
        pending_->hide();
        // The label and button are children of the panel and go with it, so all three pointers are
        // cleared together.
        pending_ = nullptr;
        pendingText_ = nullptr;
        checkButton_ = nullptr;
    }
    if (pending_) {
        pendingText_->setText(
            checking_ ? completionText(afrikaans_, "Checking your game reward…",
                                       "Jou spelbeloning word nagegaan…")
                      : completionText(afrikaans_,
                                       "Raviz not confirmed yet. Your game result stays saved. "
                                       "Connect and check your mission target.",
                                       "Raviz is nog nie bevestig nie. Jou speluitslag bly "
                                       "gestoor. Koppel en gaan jou missiedoel na."));
        const ZovuController* c = inputs_.controller.data();
        // Hidden during this widget's own check, and disabled while the controller is loading or
        // sending for any reason.
        checkButton_->setVisible(!checking_);
        checkButton_->setEnabled(c && !c->loading() && !c->sending());
    }
    view_ = next;
    // No space at all while hidden; a panel not placed yet must not open as a window.
    if (next == View::hidden) {
        if (!isHidden())
            hide();
    } else if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden()) {
        // With no parent yet, show() would open a top-level window. Clearing the attribute undoes
        // the explicit hide instead, so the widget appears with its parent once it is placed.
        if (parentWidget())
            show();
        else
            setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    }
}

} // namespace tessaly::family
