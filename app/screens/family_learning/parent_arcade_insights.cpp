/*
 * Shows one player's results under two chips: the synced learning hub, or the insights read from
 * the journal on this device. The fields hold the whole state and render() rebuilds the page from
 * them, so code that changes a field calls render() afterwards. load() is the coroutine that fills
 * snapshot_ and report_; it starts when the original view is chosen with nothing loaded, or on a
 * retry. The session revision taken at construction gates it all: once current() is false, reads
 * stop and only the account notice is drawn.
 */
#include "app/screens/family_learning/parent_arcade_insights.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/learning_paths.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_learning/arcade_insights_identity.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_school_records/school_widgets.h"
#include "app/screens/gamification/arcade/widgets/arcade_assessment_history.h"
#include "app/screens/gamification/arcade/widgets/arcade_detailed_stats.h"
#include "app/screens/gamification/arcade/widgets/arcade_skill_insights.h"
#include "app/services/scope_changes.h"
#include "app/ui/screen_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::family {

using namespace school_ui;

namespace {

const QString kInsightsAccountChanged = QStringLiteral("Your account changed. Reopen this player.");
const QString kInsightsCouldNotOpen =
    QStringLiteral("Saved insights could not open. Your existing history is preserved.");

// Some of these texts come from a caught exception, so they are set as plain text and any markup
// in them shows literally.
QLabel* insightsPlain(QLabel* l) {
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

} // namespace

QVariantMap learningHubOptions(const QString& basePath, const QString& familyId,
                               const QString& playerId, const QString& section) {
    QVariantMap o;
    o.insert(QStringLiteral("basePath"), basePath);
    o.insert(QStringLiteral("path"), learningParentPath(familyId, playerId));
    o.insert(QStringLiteral("section"), section);
    o.insert(QStringLiteral("parentView"), true);
    return o;
}

ParentArcadeInsights::ParentArcadeInsights(ParentArcadeInsightsInputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), revision_(SessionScopeChanges::revision()) {
    setObjectName(QStringLiteral("ParentArcadeInsights"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) {
                // Nothing sets changed_ back, so the view stays on the notice until it is made
                // anew. The loaded insights are dropped here at once, and a load() still waiting
                // finds current() false when it resumes and leaves these fields alone.
                changed_ = true;
                snapshot_.reset();
                report_.reset();
                loading_ = false;
                error_ = kInsightsAccountChanged;
                render();
            });
    render();
}

ParentArcadeInsights::~ParentArcadeInsights() = default;

LearningHubBody* ParentArcadeInsights::syncedHub() const {
    return hub_;
}

bool ParentArcadeInsights::current() const {
    // The flag remembers a change that was signalled; the second test compares the revision taken
    // at construction with the session as it is now, so the answer does not rest on the signal
    // alone.
    return !changed_ && sessionScopeStillHolds(revision_, currentSessionScopeState());
}

void ParentArcadeInsights::chooseSynced() {
    synced_ = true;
    render();
}

void ParentArcadeInsights::chooseOriginal() {
    synced_ = false;
    // Nothing is read from the journal until this view is asked for. A snapshot already held is
    // reused, and after a failed read, which leaves none, choosing the view again reads again.
    if (!snapshot_ && !loading_)
        ui::runOn(this, load());
    render();
}

void ParentArcadeInsights::retry() {
    // A click during a read is dropped, not queued.
    if (!loading_)
        ui::runOn(this, load());
}

void ParentArcadeInsights::render() {
    // The synced hub keeps its loaded results while the chips switch: it is moved, not made again.
    if (synced_view_) {
        synced_view_->hide();
        // Moved out before body_ is given up for deletion, or the hub would be deleted along with
        // it as its child.
        synced_view_->setParent(this);
    }
    if (body_) {
        column_->removeWidget(body_);
        // Deleted later because the chip or retry button whose click led here may sit inside body_
        // and still be handling that click.
        body_->deleteLater();
        body_ = nullptr;
    }
    body_ = new QWidget;
    auto* col = new QVBoxLayout(body_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    if (!current()) {
        // The hub holds results of the former account, so here it goes for good. Both QPointers
        // turn null by themselves, hub_ too, because the hub is a child of the scroll area's
        // viewport.
        delete synced_view_.data();
        auto* text = insightsPlain(
            label(kInsightsAccountChanged, Text::body, QStringLiteral("insights-account-changed")));
        text->setAlignment(Qt::AlignCenter);
        col->addStretch(1);
        col->addWidget(text);
        col->addStretch(1);
        column_->addWidget(body_);
        return;
    }
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    auto* original =
        chip(QStringLiteral("Original insights"), QStringLiteral("insights-original"), !synced_);
    auto* synced =
        chip(QStringLiteral("Synced activity"), QStringLiteral("insights-synced"), synced_);
    connect(original, &QAbstractButton::clicked, this, [this] { chooseOriginal(); });
    connect(synced, &QAbstractButton::clicked, this, [this] { chooseSynced(); });
    chips->addWidget(original);
    chips->addWidget(synced);
    chips->addStretch(1);
    col->addLayout(chips);
    if (synced_) {
        QWidget* view = syncedView();
        col->addWidget(view, 1);
        // The view was hidden explicitly at the top of render(), and Qt keeps such a widget hidden
        // when its parent is shown, so it has to be shown by name.
        view->show();
    } else {
        col->addWidget(originalView(), 1);
    }
    column_->addWidget(body_);
}

QWidget* ParentArcadeInsights::syncedView() {
    // The hub is made on the first showing and handed back on later ones, so its repository and
    // callbacks are those of the first call.
    if (synced_view_)
        return synced_view_;
    // The results of every device: the learning hub's insights section for this player.
    LearningHubArguments a;
    a.repository = in_.repository;
    a.path = learningParentPath(in_.familyId, in_.playerId);
    a.section = QStringLiteral("insights");
    a.parentView = true;
    a.embedded = true;
    a.onPractise = in_.onPractise;
    // The hub reports only a game id, so the definition is looked up here. An id that is unknown,
    // not playable or marked as a check does nothing, and neither does a click after this view has
    // gone.
    a.onOpenGame = [self = QPointer<ParentArcadeInsights>(this)](const QString& gameId) {
        const arcade::ArcadeGameDefinition* game = arcade::ArcadeGameRepository::byId(gameId);
        if (!self || !self->in_.onPlayGame || !game || !game->playable() || game->check)
            return;
        self->in_.onPlayGame(*game);
    };
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("insights-synced-view"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page's own look shows behind the hub, not the viewport's default fill.
    scroll->viewport()->setAutoFillBackground(false);
    hub_ = new LearningHubBody(std::move(a), scroll->viewport());
    applyLook(hub_);
    scroll->setWidget(hub_);
    synced_view_ = scroll;
    return scroll;
}

QWidget* ParentArcadeInsights::originalView() {
    // The bar takes the whole view only when there is nothing to show yet; with a snapshot in hand
    // the content below is drawn even during a read.
    if (loading_ && !snapshot_) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("insights-loading"));
        auto* col = new QVBoxLayout(box);
        auto* bar = new QProgressBar;
        // A range of 0 to 0 makes Qt draw a busy bar without a percentage, as the read reports no
        // progress.
        bar->setRange(0, 0);
        bar->setMaximumWidth(160);
        col->addStretch(1);
        col->addWidget(bar, 0, Qt::AlignCenter);
        col->addStretch(1);
        return box;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("insights-original-view"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(18, 18, 18, 18);
    col->setSpacing(12);
    if (error_) {
        col->addWidget(
            insightsPlain(label(*error_, Text::warning, QStringLiteral("insights-error"))));
        auto* again = button(QStringLiteral("Retry insights"), QStringLiteral("insights-retry"),
                             Button::outlined);
        connect(again, &QPushButton::clicked, this, [this] { retry(); });
        auto* row = new QHBoxLayout;
        row->addWidget(again);
        row->addStretch(1);
        col->addLayout(row);
    }
    // The two are set together after a good read and dropped together on failure, so a failed view
    // has just the error and its retry button.
    if (snapshot_ && report_) {
        col->addWidget(insightsPlain(label(
            QStringLiteral("Your original skill insights, check results and performance history."),
            Text::body)));
        col->addWidget(insightsPlain(label(QStringLiteral("Saved on this device. Use Synced "
                                                          "activity for results received from "
                                                          "other devices."),
                                           Text::small)));
        arcade::ArcadeSkillInsightsActions actions;
        actions.adultView = true;
        // The account can change between drawing and clicking, so current() is asked again at the
        // click in each of these callbacks.
        actions.onContinue = [this](const arcade::ArcadeGameDefinition& game) {
            if (in_.onPlayGame && current())
                in_.onPlayGame(game);
        };
        // Which game or pack was picked is not passed on: onOpenChecks and onOpenPacks take no
        // argument.
        actions.onTryCheck = [this](const arcade::ArcadeGameDefinition&) {
            if (in_.onOpenChecks && current())
                in_.onOpenChecks();
        };
        actions.onOpenPack = [this](const arcade::SkillPackDefinition&) {
            if (in_.onOpenPacks && current())
                in_.onOpenPacks();
        };
        col->addWidget(
            new arcade::ArcadeSkillInsights(*report_, std::move(actions), QStringLiteral("en")));
        col->addWidget(label(QStringLiteral("Check results"), Text::heading));
        const QString language = snapshot_->profile.language;
        col->addWidget(new arcade::ArcadeAssessmentHistory(
            snapshot_->assessmentResults, snapshot_->batteryResults, language,
            [this](const arcade::ArcadeGameDefinition&) {
                if (in_.onOpenChecks && current())
                    in_.onOpenChecks();
            }));
        col->addWidget(
            new arcade::ArcadeDetailedStats(snapshot_->sessions, language, QStringLiteral("en")));
    }
    col->addStretch(1);
    applyLook(content);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

async::OwnedTask ParentArcadeInsights::load() {
    if (!current())
        co_return;
    // Set before render() so that the busy bar replaces an earlier error at once.
    loading_ = true;
    error_.reset();
    render();
    std::exception_ptr failure;
    try {
        ArcadeInsightsIdentityRequest request;
        request.repository = in_.repository;
        request.familyId = in_.familyId;
        request.playerId = in_.playerId;
        request.arcadeSlug = in_.arcadeSlug;
        request.personalLocalId = in_.personalLocalId;
        // The read may run on after this view has gone.
        request.current = [self = QPointer<ParentArcadeInsights>(this)] {
            return self && self->current();
        };
        auto reading = readArcadeInsights(std::move(request), in_.journals);
        std::optional<ArcadeInsightsRead> read = co_await std::move(reading);
        // The account may have changed during the wait, so the result is stored only if current()
        // still holds. An empty read stores nothing and leaves the fields as they were.
        if (read && current()) {
            slug_ = read->slug;
            snapshot_ = read->snapshot;
            report_ = std::move(read->report);
        }
    } catch (...) {
        // Only kept here: what the failure means for the page is decided after the account check
        // below, so a read that failed because of an account change does not overwrite the notice.
        failure = std::current_exception();
    }
    if (!current())
        co_return;
    if (failure) {
        snapshot_.reset();
        report_.reset();
        QString message = kInsightsCouldNotOpen;
        // Thrown again just to sort it by type. A family request error brings a message of its own
        // for the parent; anything else goes to the debug log and the parent sees the general
        // text.
        try {
            std::rethrow_exception(failure);
        } catch (const FamilyRequestException& e) {
            message = e.message();
        } catch (...) {
            debugLog(QStringLiteral("[family.insights] ") + logErrorText(failure));
        }
        error_ = message;
    }
    loading_ = false;
    render();
}

} // namespace tessaly::family
