/*
 * Runs a check made of several game modules: each is played on its own pushed page, its round
 * comes back through a sink, and the complete result is saved in one call. The state lives in
 * capture_, result_ and a few flags, and rebuild() redraws the body from them, so a step changes
 * state first and calls rebuild() afterwards. playModule() fills capture_ one position at a time
 * and builds result_ once all modules are captured; saveCheck() then hands result_ to the
 * launcher's onSave. The captured player guard is tested again after each wait for a module or a
 * save, because the inputs can change meanwhile. Leaving goes through closeWith(), which acts only
 * once.
 */
#include "app/screens/gamification/arcade/arcade_assessment_screen.h"

#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/insights/arcade_rounding.h"
#include "app/features/gamification/arcade/platform/data/arcade_skills.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/check_page_parts.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"

#include <QLabel>
#include <QProgressBar>
#include <QUuid>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::arcade {

// launch_ is declared before capture_, so it is already filled when capture_ reads launch_.inputs.
// Reading the launch parameter there instead would see an object that has been moved from. Each
// screen gives its capture a fresh UUID.
ArcadeAssessmentScreen::ArcadeAssessmentScreen(ArcadeAssessmentLaunch launch, QWidget* parent)
    : QWidget(parent), launch_(std::move(launch)),
      capture_(launch_.inputs, QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    setObjectName(QStringLiteral("arcadeAssessmentScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The back label is chosen here once, while the texts made in rebuild() follow the current
    // language on each redraw.
    frame_ = new CheckPageFrame(
        say("Back to Arcade", "Terug na Arcade"), [this] { leave(); }, 680, this);
    frame_->backButton()->setObjectName(QStringLiteral("assessmentBack"));
    frame_->setTitle(capture_.inputs().definition.title);
    outer->addWidget(frame_);
    rebuild();
}

// Both texts are decoded as UTF-8, which the literals need for characters such as … and ’.
QString ArcadeAssessmentScreen::say(const char* en, const char* af) const {
    return QString::fromUtf8(afrikaans() ? af : en);
}

// Redraws only when the guard flips, in either direction. Other changes in the inputs show up at
// the next rebuild().
void ArcadeAssessmentScreen::setInputs(const ArcadeCheckInputs& inputs) {
    const bool held = capture_.guardHolds();
    capture_.follow(inputs);
    if (held != capture_.guardHolds())
        rebuild();
}

// Makes a completely new page each time instead of updating widgets, so no pointer to a label or
// button may be kept between calls. Once closing_ is set it does nothing, which lets the
// coroutines call it freely after a wait.
void ArcadeAssessmentScreen::rebuild() {
    if (closing_)
        return;
    frame_->setBackEnabled(!saving_);
    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    // With the guard lost, the page holds just this message and no action button. The back button
    // stays, and leave() then closes without asking.
    if (!capture_.guardHolds()) {
        auto* changed = checkText(say("Your player changed. Reopen this check from Arcade.",
                                      "Jou speler het verander. Maak hierdie toets weer vanaf "
                                      "Arcade oop."),
                                  18, page, true, QStringLiteral("white"), Qt::AlignCenter);
        changed->setObjectName(QStringLiteral("assessmentPlayerChanged"));
        box->addWidget(changed);
        frame_->setBody(page);
        return;
    }
    const ArcadeAssessmentDefinition& d = capture_.inputs().definition;
    const int captured = int(capture_.captured().size());
    const int total = capture_.moduleCount();
    box->addWidget(checkText(saved_ ? QStringLiteral("✔") : QStringLiteral("🧭"), 30, page, false,
                             QStringLiteral("#FFD782"), Qt::AlignCenter));
    auto* heading = checkText(saved_ ? say("Your check is saved", "Jou toets is gestoor") : d.title,
                              22, page, true, QStringLiteral("white"), Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("assessmentHeading"));
    box->addWidget(heading);
    box->addWidget(
        checkText(d.description, 15, page, false, QStringLiteral("#D5DFEF"), Qt::AlignCenter));
    auto* progress = checkText(
        QString::number(captured) + say(" of ", " van ") + QString::number(total) +
            say(" activities completed · Difficulty ", " aktiwiteite voltooi · Moeilikheid ") +
            QString::number(capture_.inputs().difficulty),
        14, page, true, QStringLiteral("#FFD782"));
    progress->setObjectName(QStringLiteral("assessmentProgress"));
    box->addWidget(progress);
    auto* bar = new QProgressBar(page);
    // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, so a check with
    // no modules gets the range 0 to 1 and an empty bar.
    bar->setRange(0, std::max(1, total));
    bar->setValue(captured);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(
        QStringLiteral("QProgressBar{background:#3A365F;border:none;border-radius:4px;}"
                       "QProgressBar::chunk{background:#FFD782;border-radius:4px;}"));
    box->addWidget(bar);
    // Modules are played in order, so the count alone tells which are done: with 2 of 4 captured,
    // indexes 0 and 1 get the tick and 2 and 3 the circle. A module id the repository doesn't know
    // is shown as it is.
    for (int i = 0; i < total; ++i) {
        const ArcadeGameDefinition* game = ArcadeGameRepository::byId(d.modules.at(i));
        box->addWidget(checkText((i < captured ? QStringLiteral("✔  ") : QStringLiteral("○  ")) +
                                     (game ? game->title : d.modules.at(i)),
                                 16, page, i < captured, QStringLiteral("white")));
    }
    // result_ is set only after the last module, so no percentages appear while activities remain.
    if (result_) {
        for (const ArcadeGameSession& module : result_->modules) {
            const ArcadeGameDefinition* game = ArcadeGameRepository::byId(module.gameId);
            box->addWidget(checkText(game ? game->title : module.gameId, 16, page, true,
                                     QStringLiteral("#8CDFF7")));
            for (const auto& [skill, value] : module.skillResults) {
                const ArcadeSkillDefinition* s = arcadeSkillById(skill);
                box->addWidget(checkText((s ? s->label : skill) + QStringLiteral(": ") +
                                             QString::number(arcadePercent(value)) +
                                             QStringLiteral("%"),
                                         15, page));
            }
        }
    }
    box->addWidget(checkText(
        say("These activities describe performance today. They are not diagnostic scores. Each "
            "activity returns here; save the full check when all are complete.",
            "Hierdie aktiwiteite beskryf vandag se prestasie. Dit is nie diagnostiese tellings "
            "nie. "
            "Elke aktiwiteit bring jou hier terug; stoor die volle toets wanneer almal voltooi "
            "is."),
        13, page, false, QStringLiteral("#C1BDD7")));
    if (error_) {
        auto* error = checkText(*error_, 15, page, true, QStringLiteral("#FFB4A8"));
        error->setObjectName(QStringLiteral("assessment-save-error"));
        box->addWidget(error);
    }
    SpaceButton* button = nullptr;
    // One button serves the whole flow. With 3 modules, 0 captured gives "Start check", 1 or 2
    // give "Next activity", and a built result gives the save button until saved_ turns it into
    // the way back.
    if (!result_ && captured < total) {
        button = new SpaceButton(
            captured == 0 ? say("Start check", "Begin toets")
                          : say("Next activity", "Volgende aktiwiteit"),
            [this] { nextModule(); }, QStringLiteral("▶"), QColor::fromRgba(space::kGold), 16,
            page);
        button->setObjectName(QStringLiteral("assessment-next-module"));
        button->setEnabled(!capture_.moduleRunning());
    } else if (saved_) {
        button = new SpaceButton(
            say("Back to Arcade", "Terug na Arcade"), [this] { closeWith(result_); },
            QStringLiteral("←"), QColor::fromRgb(0xB7A0FF), 16, page);
        button->setObjectName(QStringLiteral("assessment-done"));
    } else {
        const QString label = saving_  ? say("Saving your check…", "Jou toets word gestoor…")
                              : error_ ? say("Retry save", "Probeer weer stoor")
                                       : say("Save my check", "Stoor my toets");
        button = new SpaceButton(
            label, [this] { save(); }, QStringLiteral("✔"), QColor::fromRgba(space::kGold), 16,
            page);
        button->setObjectName(QStringLiteral("assessment-save"));
        button->setEnabled(!saving_);
    }
    box->addWidget(button);
    frame_->setBody(page);
}

// Repeats the conditions behind the button, since this is public and can be called without it. A
// second call during a running module is dropped, so two module pages never share a position.
void ArcadeAssessmentScreen::nextModule() {
    if (closing_ || capture_.moduleRunning() || saving_ || result_ || !capture_.guardHolds() ||
        capture_.allCaptured())
        return;
    ui::runOn(this, playModule());
}

// Static and given a QPointer, because the module page holds the sink and may call it when this
// screen no longer exists. A throw here reaches whoever awaits the sink, so the module page learns
// that its round was not taken.
QCoro::Task<qint64> ArcadeAssessmentScreen::captureInto(QPointer<ArcadeAssessmentScreen> screen,
                                                        int position, ArcadeGameSession session) {
    if (!screen || screen->closing_)
        throw ArcadeStateError(ArcadeCheckCapture::kPlayerChanged);
    screen->capture_.capture(session, position, true);
    co_return 0;
}

async::OwnedTask ArcadeAssessmentScreen::playModule() {
    // The position is fixed before the page opens and travels inside the sink, tying the round to
    // the slot it was played for. With 2 rounds captured, the new one goes to position 2.
    const int position = int(capture_.captured().size());
    // Set before rebuild(), so the redrawn button is already disabled while the page is being
    // pushed.
    capture_.setModuleRunning(true);
    error_.reset();
    rebuild();
    try {
        const ArcadeGameDefinition game = *capture_.nextModule();
        app::Navigator* nav = app::Navigator::of(this);
        if (!nav || !launch_.moduleBuilder)
            throw ArcadeStateError(QStringLiteral("No page for this check module."));
        const QPointer<ArcadeAssessmentScreen> self(this);
        ArcadeCheckSink sink = [self, position](ArcadeGameSession session) {
            return captureInto(self, position, std::move(session));
        };
        // Copied so that the page factory holds the builder itself and does not reach through this
        // screen.
        const auto builder = launch_.moduleBuilder;
        const app::RouteHandle route =
            nav->push([builder, game, sink] { return builder(game, sink); }, game.id);
        auto closed = route.result();
        co_await std::move(closed);
        // The wait lasts as long as the module page is open, so both conditions may have changed
        // since nextModule() tested them. No result is built for a closed screen or a changed
        // player.
        if (closing_ || !capture_.guardHolds()) {
            capture_.setModuleRunning(false);
            rebuild();
            co_return;
        }
        // A page closed without delivering a round leaves the captured count as it was, and the
        // next-activity button comes back. buildResult() sits inside the try, so a refusal ends in
        // error_ as well.
        if (capture_.allCaptured())
            result_ = capture_.buildResult();
    } catch (...) {
        debugLog(QStringLiteral("[arcade.check] module failed: ") +
                 logErrorText(std::current_exception()));
        error_ = say("This module could not be recorded. Return to Arcade and start a fresh check.",
                     "Hierdie module kon nie aangeteken word nie. Gaan terug na Arcade en begin ’n "
                     "nuwe toets.");
        resultRefused_ = capture_.allCaptured();
    }
    // Reached after success and after failure alike; left set, it would keep the next button
    // disabled and make nextModule() refuse.
    capture_.setModuleRunning(false);
    rebuild();
}

// Needs a built result and runs one save at a time. After a failed save result_ is still there, so
// the same call serves as the retry.
void ArcadeAssessmentScreen::save() {
    if (closing_ || !result_ || saving_ || saved_ || !capture_.guardHolds() || resultRefused_)
        return;
    ui::runOn(this, saveCheck());
}

async::OwnedTask ArcadeAssessmentScreen::saveCheck() {
    // Set before rebuild(), which disables both the save and back buttons; leave() refuses too
    // while it holds.
    saving_ = true;
    error_.reset();
    rebuild();
    try {
        if (!launch_.onSave)
            throw ArcadeStateError(QStringLiteral("Nothing stores this check."));
        auto saving = launch_.onSave(*result_);
        co_await std::move(saving);
        // If the player changed during the save, neither saved_ nor error_ is set, and the rebuild
        // below shows the player-changed message.
        if (capture_.guardHolds())
            saved_ = true;
    } catch (...) {
        debugLog(QStringLiteral("[arcade.check] save failed: ") +
                 logErrorText(std::current_exception()));
        if (capture_.guardHolds())
            error_ = say("Could not save your check. Your completed modules are still here. Try "
                         "again.",
                         "Jou toets kon nie gestoor word nie. Jou voltooide modules is nog hier. "
                         "Probeer weer.");
    }
    saving_ = false;
    rebuild();
}

// Ignored during a save or while the question is already open. The check closes at once when it is
// saved, when nothing has been captured or when the player changed.
void ArcadeAssessmentScreen::leave() {
    if (closing_ || asking_ || saving_)
        return;
    // A check with a captured module asks first: leaving throws those modules away.
    if (!saved_ && !capture_.captured().isEmpty() && capture_.guardHolds()) {
        ui::runOn(this, askToLeave());
        return;
    }
    // result_ may exist without having been saved, so it is passed on only when saved_ is set.
    closeWith(saved_ ? result_ : std::nullopt);
}

// Refuses the route's own close in every case and starts leave() instead, so the question and the
// returned result are not bypassed. The actual closing happens in closeWith().
bool ArcadeAssessmentScreen::routeMayClose() {
    if (!closing_)
        leave();
    return false;
}

async::OwnedTask ArcadeAssessmentScreen::askToLeave() {
    asking_ = true;
    auto asked = confirmLeavingUnsaved(this, afrikaans());
    const bool leaving = co_await std::move(asked);
    // Cleared whatever the answer, so a parent or child who stays can ask to leave again later.
    asking_ = false;
    // State is read afresh after the answer: a running save blocks the close, and one that
    // finished meanwhile makes the screen close with its result.
    if (leaving && !saving_)
        closeWith(saved_ ? result_ : std::nullopt);
}

void ArcadeAssessmentScreen::closeWith(std::optional<ArcadeAssessmentResult> result) {
    if (closing_)
        return;
    // Set before the callback or pop runs, so a call that comes back in here returns at once and
    // the result is delivered a single time.
    closing_ = true;
    // A close action set by the owner replaces the navigator pop. Without one, a missing result is
    // popped as an invalid QVariant.
    if (close_) {
        close_(std::move(result));
        return;
    }
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop(result ? QVariant::fromValue(*result) : QVariant());
}

void registerArcadeAssessmentScreen(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("ArcadeAssessmentScreen"),
                           [](const ui::ScreenContext&, const QVariantMap& o) -> QWidget* {
                               return new ArcadeAssessmentScreen(
                                   ui::screenArgument(o, kArcadeAssessmentLaunch));
                           });
}

} // namespace tessaly::arcade
