/*
 * Builds a parent's page for one player, with sections for progress, practice and, for a student,
 * centre work, one visible at a time. The first show event draws the frame and calls refresh(),
 * whose coroutine reads the plan, draws it, then asks for suggestions and draws again. render()
 * makes the frame when there is none and otherwise refills what is inside it, so long-lived
 * widgets keep their state. generation_ and current() tell a resumed read whether it still counts.
 * Taps that start play become a ChildLearningIntent and pass through play().
 */
#include "app/screens/family_learning/parent_learning_plan.h"

#include "app/core/log.h"
#include "app/features/family_core/family_device_services.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/learning_paths.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_home/family_card_action_flow.h"
#include "app/features/family_learning/learning_plan_reads.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal_services.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/screens/family_kid_mode/shared_phone_actions.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_learning/learning_assignments_panel.h"
#include "app/screens/family_learning/learning_story_overview.h"
#include "app/screens/family_learning/parent_arcade_insights.h"
#include "app/screens/family_school_records/school_widgets.h"
#include "app/screens/gamification/arcade/widgets/upcoming_learning_showcase.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/theme.h"
#include "app/ui/zovu_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::family {

using namespace school_ui;

namespace {

const QString kPlanAccountChanged = QStringLiteral("Your account changed. Reopen this player.");
const QString kPlanFailed =
    QStringLiteral("Could not refresh this learning plan. Reconnect and try again.");
const QString kPlanNoSuggestions =
    QStringLiteral("Open Daveve Dezodo to see your latest suggestions.");

// Player names and messages pass through here, and plain text keeps any markup in them from being
// read as formatting.
QLabel* planPlain(QLabel* l) {
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

// Empties a column, rows of widgets included.
void planClear(QLayout* column) {
    while (QLayoutItem* item = column->takeAt(0)) {
        // A nested layout is itself the item that takeAt() handed over, so deleting the row
        // deletes the item too; without the continue it would be deleted a second time below.
        if (QLayout* row = item->layout()) {
            planClear(row);
            delete row;
            continue;
        }
        if (QWidget* w = item->widget()) {
            // It may be the button whose click runs this.
            w->hide();
            w->deleteLater();
        }
        // This frees only the layout's entry, for a widget or a spacer. The widget is not owned by
        // it and goes by its own deleteLater().
        delete item;
    }
}

} // namespace

void registerParentLearningPlanScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("ParentLearningPlan"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               // Stays null when the context has no services or no arcade
                               // journals. The page is made all the same and hands the null on to
                               // the suggestions and the results page.
                               std::shared_ptr<arcade::ArcadeJournals> journals;
                               if (c.services)
                                   if (const auto held = c.service(arcade::kArcadeJournalServices))
                                       journals = held->journals;
                               auto* page = new ParentLearningPlan(
                                   ui::screenArgument(o, kParentLearningPlanArguments),
                                   std::move(journals),
                                   c.service(kFamilyDeviceServices)->preferences);
                               ui::opensInLanguage(page, c.languageCode());
                               return page;
                           });
}

ParentLearningPlan::ParentLearningPlan(ParentLearningPlanArguments arguments,
                                       std::shared_ptr<arcade::ArcadeJournals> journals,
                                       Preferences* preferences, QWidget* parent)
    : QWidget(parent), in_(std::move(arguments)), journals_(std::move(journals)),
      preferences_(preferences), revision_(SessionScopeChanges::revision()) {
    setObjectName(QStringLiteral("ParentLearningPlan"));
    applyLook(this);
    // The later code, such as openPacks(), uses the repository without a null test, so one is made
    // when the caller gave none.
    if (!in_.repository)
        in_.repository = std::make_shared<FamilyRepository>();
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) { invalidate(); });
    // A new app language draws the page again in its words; what was loaded stays.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) {
        // Before the first show there is no frame, and showEvent() will draw it in the language
        // that holds by then.
        if (!frame_)
            return;
        outer_->removeWidget(frame_);
        frame_->hide();
        frame_->deleteLater();
        frame_ = nullptr;
        // These widgets go with the old frame, so their pointers are cleared. render() tests
        // story_ to choose between reusing and making; pointers not listed here, such as stack_
        // and the section columns, are set again when it builds the new frame.
        shell_ = nullptr;
        scroll_ = nullptr;
        story_ = nullptr;
        assignments_ = nullptr;
        // No load carries the number -1, so renderCentre() takes the assignments panel as out of
        // date and makes it again in the new frame, although nothing was read anew.
        assignmentsLoads_ = -1;
        render();
    });
}

ParentLearningPlan::~ParentLearningPlan() = default;

bool ParentLearningPlan::current() const {
    // Nothing in the page sets changed_ back to false, so once the account has changed, reads,
    // play and navigation stay off until the page is opened again.
    return !changed_ && sessionScopeStillHolds(revision_, currentSessionScopeState());
}

// error_ and suggestionsMessage_ are kept in English and passed through here only when drawn, so a
// message already on the page follows a change of language.
QString ParentLearningPlan::say(const QString& english) const {
    return FamilyV3Copy::of(this).text(english);
}

QString ParentLearningPlan::language() const {
    // The language of the player as last read wins over the one the page was opened with, which
    // serves until a read succeeds and again after one fails.
    return learningPlanLanguage(loadedPlayer_ ? loadedPlayer_->language : in_.player.language);
}

void ParentLearningPlan::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show loads. Coming back from a page pushed on top keeps what is there, and
    // the parent refreshes by hand.
    if (shown_)
        return;
    shown_ = true;
    render();
    refresh();
    // Pushing another page waits for the event loop, so this show event finishes first. With this
    // page as the timer's context, the call is dropped if the page is deleted before then.
    if (in_.openResultsFirst)
        QTimer::singleShot(0, this, [this] {
            if (current())
                openResults();
        });
}

void ParentLearningPlan::invalidate() {
    // A read still under way holds the older number, so it fails its active() test when it resumes
    // and cannot put back the fields emptied here.
    ++generation_;
    changed_ = true;
    loadedPlayer_.reset();
    results_.reset();
    suggestions_.clear();
    error_ = kPlanAccountChanged;
    render();
}

void ParentLearningPlan::refresh() {
    // loading_ stays true until the suggestions have arrived as well, so a second tap in that time
    // starts nothing.
    if (!current() || loading_)
        return;
    ui::runOn(this, runRefresh());
}

async::OwnedTask ParentLearningPlan::runRefresh() {
    loading_ = true;
    error_.reset();
    suggestionsMessage_.reset();
    // Only the messages are reset. The player, results and suggestions of the last read stay on
    // the page while the new one runs, with the story marked stale.
    resultsFailed_ = false;
    const int g = ++generation_;
    render();
    // Asked after each wait. If this read took number 4 and invalidate() has since moved
    // generation_ to 5, the read is outdated and must leave every field alone.
    const auto active = [this, g] { return current() && generation_ == g; };
    std::optional<LearningPlanRead> read;
    try {
        auto reading = readLearningPlan(in_.repository, in_.family.id, in_.player.playerId);
        LearningPlanRead got = co_await std::move(reading);
        read = std::move(got);
    } catch (...) {
        // The error is only logged here; read stays empty, and the test below handles that
        // together with an answer for the wrong player.
        debugLog(QStringLiteral("[family.learning-plan] ") +
                 logErrorText(std::current_exception()));
    }
    if (!active())
        co_return;
    // An answer that names another player counts as a failure, so one child's plan is not drawn on
    // another's page. The earlier data goes too, leaving the error and its retry button.
    if (!read || read->player.playerId != in_.player.playerId) {
        loadedPlayer_.reset();
        results_.reset();
        suggestions_.clear();
        error_ = kPlanFailed;
        loading_ = false;
        render();
        co_return;
    }
    // Counts successful reads only. renderCentre() compares it with assignmentsLoads_ to see
    // whether its panel is older than the plan.
    ++loads_;
    loadedPlayer_ = read->player;
    results_ = read->results;
    resultsFailed_ = read->resultsFailed;
    // Drawn before the suggestions are asked for, so the results do not wait for them. loading_ is
    // still true, which keeps the busy bar up and the refresh button off.
    render();
    std::optional<QList<arcade::ArcadeRecommendation>> found;
    try {
        auto suggesting = learningPlanSuggestions(journals_, *loadedPlayer_);
        QList<arcade::ArcadeRecommendation> list = co_await std::move(suggesting);
        found = std::move(list);
    } catch (...) {
        debugLog(QStringLiteral("[family.learning-plan] suggestions: ") +
                 logErrorText(std::current_exception()));
    }
    // The second wait gives the account another chance to change, so the test is made again before
    // anything is stored.
    if (!active())
        co_return;
    // Failing here costs only the suggestions: the plan already loaded stays, with a message in
    // the practice section. An empty list is a success and leaves no message.
    if (found) {
        suggestions_ = std::move(*found);
    } else {
        suggestions_.clear();
        suggestionsMessage_ = kPlanNoSuggestions;
    }
    loading_ = false;
    render();
}

void ParentLearningPlan::showSection(int index) {
    // Section 2 exists for students only. The same condition decides whether its chip and tile are
    // made, so the three places must change together.
    if (index < 0 || index > 2 || (index == 2 && in_.player.sourceKind != u"student"))
        return;
    shownSection_ = index;
    // Stays set once the section has been opened. Until then render() skips renderCentre(), and no
    // assignments panel is made for a parent who never looks at it.
    if (index == 2)
        centreOpened_ = true;
    render();
    // All sections share one scroll area, so without this a new section would open at the depth
    // the last one was scrolled to.
    if (scroll_)
        scroll_->verticalScrollBar()->setValue(0);
}

void ParentLearningPlan::play(ChildLearningIntent intent) {
    if (!current())
        return;
    ui::runOn(this, runPlay(std::move(intent)));
}

async::OwnedTask ParentLearningPlan::runPlay(ChildLearningIntent intent) {
    // A caller's onPlay takes over completely. Without one, the shared phone is started for this
    // player with the intent among its options.
    if (in_.onPlay) {
        auto playing = in_.onPlay(std::move(intent));
        co_await std::move(playing);
        co_return;
    }
    StartSharedPhoneOptions options;
    options.learningIntent = std::move(intent);
    auto starting = startSharedPhone(this, in_.family.id, in_.player.playerId,
                                     in_.player.displayName, std::move(options));
    co_await std::move(starting);
}

ChildLearningIntent ParentLearningPlan::gameIntent(const QString& gameId, int difficulty,
                                                   const QString& language) const {
    ChildLearningIntent intent;
    intent.target = ChildLearningDestination::game;
    intent.gameId = gameId;
    intent.difficulty = difficulty;
    intent.language = language;
    return intent;
}

ChildLearningIntent
ParentLearningPlan::suggestedIntent(const arcade::ArcadeGameDefinition& game) const {
    // A suggested game starts at its suggested step: with step 3 in the list the intent gets
    // difficulty 3. A game that is not in the list starts at 1.
    int step = 1;
    for (const auto& s : suggestions_)
        if (s.game.id == game.id) {
            step = s.step;
            break;
        }
    return gameIntent(game.id, step, language());
}

void ParentLearningPlan::openPacks(const QString& tab) {
    // There may be no navigator above this page, and the tap then does nothing.
    app::Navigator* navigator = app::Navigator::of(this);
    if (!navigator || !current())
        return;
    // The hub is opened by its registered name, so it gets plain values, not the repository
    // object. The tab, such as \"packs\" or \"checks\", becomes the section it opens at.
    navigator->pushScreen(
        QStringLiteral("LearningHubScreen"),
        learningHubOptions(in_.repository->basePath(), in_.family.id, in_.player.playerId, tab));
}

void ParentLearningPlan::openResults() {
    app::Navigator* navigator = app::Navigator::of(this);
    if (!navigator || !current())
        return;
    QPointer<ParentLearningPlan> self(this);
    navigator->push(
        [self]() -> QWidget* {
            ParentArcadeInsightsInputs ii;
            // The navigator holds this builder, and it may run after the plan page has gone. The
            // insights then get empty inputs, and the title stays in English because there is no
            // page to translate it.
            if (self) {
                ii.repository = self->in_.repository;
                ii.journals = self->journals_;
                ii.familyId = self->in_.family.id;
                ii.playerId = self->in_.player.playerId;
                // The results page does not belong to this one, so each callback looks whether the
                // plan page is still there. play() and openPacks() then check the account
                // themselves.
                ii.onPlayGame = [self](const arcade::ArcadeGameDefinition& game) {
                    if (self)
                        self->play(self->suggestedIntent(game));
                };
                ii.onPractise = [self](const LearningResultRow& row) {
                    // Practising a result repeats that row's own difficulty and language, not the
                    // suggested step or the plan's language.
                    if (self)
                        self->play(self->gameIntent(row.gameId, int(row.difficulty), row.language));
                };
                ii.onOpenPacks = [self] {
                    if (self)
                        self->openPacks(QStringLiteral("packs"));
                };
                ii.onOpenChecks = [self] {
                    if (self)
                        self->openPacks(QStringLiteral("checks"));
                };
            }
            auto* insights = new ParentArcadeInsights(std::move(ii));
            ZovuShellOptions so;
            so.title = self ? self->say(QStringLiteral("Recent results"))
                            : QStringLiteral("Recent results");
            so.body = insights;
            auto* page = new ZovuShell(std::move(so));
            page->setObjectName(QStringLiteral("learning-plan-results"));
            if (self)
                self->resultsPage_ = page;
            return page;
        },
        QStringLiteral("ParentLearningPlanResults"));
}

QWidget* ParentLearningPlan::action(const QString& title, const QString& subtitle,
                                    const QString& glyph, const QString& key,
                                    std::function<void()> tap) {
    // Title and subtitle are translated here, so callers pass the English texts and must not call
    // say() on them first.
    auto* tile = new ZovuDestination(say(title), say(subtitle),
                                     ui::glyphIcon(glyph, 22, QColor::fromRgba(zovu::kLavender)),
                                     QColor::fromRgba(zovu::kLavender), std::move(tap));
    tile->setObjectName(key);
    return tile;
}

void ParentLearningPlan::render() {
    // Built once and kept: later renders fill top_ and the section columns again, so the scroll
    // area and the showcase are not made anew. Only a change of language clears frame_ and brings
    // this branch back.
    if (!frame_) {
        auto* body = new QWidget;
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(0, 8, 0, 24);
        col->setSpacing(14);
        auto* header = new QWidget;
        auto* hc = new QVBoxLayout(header);
        hc->addWidget(label(QStringLiteral("📊"), Text::title));
        hc->addWidget(planPlain(label(in_.player.displayName, Text::title)));
        hc->addWidget(label(say(QStringLiteral("Learning plan")), Text::muted));
        col->addWidget(new ZovuPanel(header, QColor::fromRgba(zovu::kLavender), 18));
        col->addWidget(new arcade::UpcomingLearningShowcase(
            in_.player.displayName,
            FamilyV3Copy::of(this).isAfrikaans() ? QStringLiteral("af") : QStringLiteral("en")));
        topBox_ = new QWidget;
        top_ = new QVBoxLayout(topBox_);
        top_->setContentsMargins(0, 0, 0, 0);
        top_->setSpacing(10);
        col->addWidget(topBox_);
        // All three sections stand in the same column from the start, and the end of render()
        // shows just one. The third is made for every player but stays hidden and empty unless a
        // student opens it.
        for (int i = 0; i < 3; ++i) {
            sections_[i] = new QWidget;
            sections_[i]->setObjectName(QStringLiteral("learning-section-body-%1").arg(i));
            sectionColumns_[i] = new QVBoxLayout(sections_[i]);
            sectionColumns_[i]->setContentsMargins(0, 0, 0, 0);
            sectionColumns_[i]->setSpacing(12);
            col->addWidget(sections_[i]);
        }
        col->addStretch(1);
        auto* limit = new QWidget;
        auto* lc = new QHBoxLayout(limit);
        lc->setContentsMargins(16, 0, 16, 0);
        // On a wide window the content stops at 1080 pixels; the outer widget around it takes the
        // rest of the width.
        body->setMaximumWidth(1080);
        lc->addWidget(body);
        applyLook(limit);
        scroll_ = new QScrollArea;
        scroll_->setObjectName(QStringLiteral("learning-plan-scroll"));
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidget(limit);
        refreshTool_ = new QToolButton;
        refreshTool_->setObjectName(QStringLiteral("learning-plan-refresh"));
        refreshTool_->setText(QStringLiteral("⟳"));
        refreshTool_->setToolTip(zovuPlainTip(say(QStringLiteral("Refresh"))));
        refreshTool_->setAccessibleName(say(QStringLiteral("Refresh")));
        connect(refreshTool_, &QToolButton::clicked, this, [this] { refresh(); });
        accountChanged_ = planPlain(label(say(kPlanAccountChanged), Text::body,
                                          QStringLiteral("learning-plan-account-changed")));
        accountChanged_->setAlignment(Qt::AlignCenter);
        // The notice is a page beside the scroll area, so an account change switches pages without
        // first having to take the plan apart.
        stack_ = new QStackedWidget;
        stack_->addWidget(scroll_);
        stack_->addWidget(accountChanged_);
        ZovuShellOptions so;
        so.title =
            in_.player.displayName + QStringLiteral(" · ") + say(QStringLiteral("Learning plan"));
        so.body = stack_;
        so.actions.push_back(refreshTool_);
        shell_ = new ZovuShell(std::move(so));
        frame_ = shell_;
        outer_->addWidget(frame_);
    }
    refreshTool_->setEnabled(!loading_);
    if (!current()) {
        // The usual title holds the player's name, which should not stay up after an account
        // change. Nothing further down runs in that case, so the columns are not filled from the
        // emptied fields.
        shell_->setTitle(say(QStringLiteral("Learning plan")));
        refreshTool_->setEnabled(false);
        stack_->setCurrentWidget(accountChanged_);
        return;
    }
    // The top holds no state of its own, so it is emptied and built again on each render.
    planClear(top_);
    if (loading_) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("learning-plan-loading"));
        // With both ends at 0, Qt shows a moving busy bar instead of a percentage.
        bar->setRange(0, 0);
        bar->setMaximumHeight(4);
        bar->setTextVisible(false);
        top_->addWidget(bar);
    }
    if (error_) {
        auto* row = new QHBoxLayout;
        row->addWidget(
            planPlain(label(say(*error_), Text::warning, QStringLiteral("learning-plan-error"))),
            1);
        auto* retry = button(say(QStringLiteral("Retry")), QStringLiteral("learning-plan-retry"),
                             Button::text);
        retry->setEnabled(!loading_);
        connect(retry, &QPushButton::clicked, this, [this] { refresh(); });
        row->addWidget(retry);
        top_->addLayout(row);
    }
    if (loadedPlayer_) {
        auto* chips = new QHBoxLayout;
        // A missing value shows as a dash, not as zero: no XP gives \"⚡ — XP\", while a real 0
        // gives \"⚡ 0 XP\". For the balance a negative number, such as -1, gets the dash too.
        const auto xp = loadedPlayer_->xp();
        const auto units = loadedPlayer_->balanceUnits();
        auto* xpChip =
            chip(QStringLiteral("⚡ ") + (xp ? QString::number(*xp) : QStringLiteral("—")) +
                     QStringLiteral(" XP"),
                 QStringLiteral("learning-plan-xp"), false);
        // This chip only shows a number, so it is disabled; the one beside it opens the store.
        xpChip->setEnabled(false);
        auto* razur = chip(QStringLiteral("👛 ") +
                               (units && *units >= 0 ? arcade::DodarAderur::formatUnits(*units)
                                                     : QStringLiteral("—")) +
                               QStringLiteral(" Razur"),
                           QStringLiteral("learning-plan-razur"), false);
        connect(razur, &QAbstractButton::clicked, this, [this] {
            ChildLearningIntent store;
            store.target = ChildLearningDestination::store;
            play(store);
        });
        chips->addWidget(xpChip);
        chips->addWidget(razur);
        chips->addStretch(1);
        top_->addLayout(chips);
    }
    auto* sectionRow = new QHBoxLayout;
    const QStringList names{QStringLiteral("Progress"), QStringLiteral("Practice next"),
                            QStringLiteral("From your centre")};
    const QStringList glyphs{QStringLiteral("◔ "), QStringLiteral("🚀 "), QStringLiteral("🏫 ")};
    const bool student = in_.player.sourceKind == u"student";
    // Without the student kind the loop stops at 2, so the third name and glyph go unused.
    for (int i = 0; i < (student ? 3 : 2); ++i) {
        auto* c = chip(glyphs[i] + say(names[i]), QStringLiteral("learning-section-%1").arg(i),
                       i == shownSection_);
        connect(c, &QAbstractButton::clicked, this, [this, i] { showSection(i); });
        sectionRow->addWidget(c);
    }
    sectionRow->addStretch(1);
    top_->addLayout(sectionRow);
    // Progress and practice are filled even while hidden, so they always match the fields. The
    // centre section waits for its first opening because its panel reads data of its own.
    renderProgress();
    renderPractice();
    if (student && centreOpened_)
        renderCentre();
    for (int i = 0; i < 3; ++i)
        sections_[i]->setVisible(i == shownSection_);
}

void ParentLearningPlan::renderProgress() {
    QVBoxLayout* col = sectionColumns_[0];
    // The story keeps its chosen period: it is handed new results, not made again.
    if (story_)
        col->removeWidget(story_);
    // Taking the story out of the column beforehand is what saves it, as planClear() deletes each
    // widget it still finds there.
    planClear(col);
    // The plan itself loaded and only its results did not, so this box appears inside the section
    // and the tiles below remain usable. Its retry reads the whole plan again.
    if (resultsFailed_) {
        auto* box = new QWidget;
        auto* bc = new QVBoxLayout(box);
        bc->addWidget(
            planPlain(label(say(QStringLiteral("Your game results could not refresh. Your "
                                               "other learning tools are still available.")),
                            Text::warning, QStringLiteral("learning-plan-results-failed"))));
        auto* retry = button(say(QStringLiteral("Retry results")),
                             QStringLiteral("learning-plan-retry-results"), Button::text);
        retry->setEnabled(!loading_);
        connect(retry, &QPushButton::clicked, this, [this] { refresh(); });
        bc->addWidget(retry, 0, Qt::AlignLeft);
        col->addWidget(new ZovuPanel(box, QColor::fromRgba(zovu::kPeach), 18));
    }
    if (results_) {
        LearningStoryInputs si;
        si.document = *results_;
        // A document without a learner id falls back to the player this page was opened for.
        si.learnerId = results_->learnerId.isEmpty() ? in_.player.playerId : results_->learnerId;
        si.learnerName = in_.player.displayName;
        si.onPlayRound = [this](LearningResultRow row) {
            play(gameIntent(row.gameId, int(row.difficulty), row.language));
        };
        si.onOpenHistory = [this] { openResults(); };
        // Marks results that may be out of date: a new read is running, or the last one could not
        // refresh them.
        si.stale = loading_ || resultsFailed_;
        if (story_)
            story_->setInputs(std::move(si));
        else
            story_ = new LearningStoryOverview(std::move(si));
        story_->setObjectName(QStringLiteral("story-") + in_.family.id + u'-' +
                              in_.player.playerId);
        // Put back after the failure box and before the tiles, so the order in the column is the
        // same whether the story was kept or made.
        col->addWidget(story_);
    } else if (story_) {
        // No results are left, as after a failed refresh. The story was already taken out of the
        // column, so planClear() did not see it and it has to be deleted here.
        story_->hide();
        story_->deleteLater();
        story_ = nullptr;
    }
    col->addWidget(action(
        QStringLiteral("School / preschool progress"),
        QStringLiteral("Reports, marks, symbols and observations — alongside their game progress."),
        QStringLiteral("🏫"), QStringLiteral("learning-plan-school"), [this] {
            app::Navigator* navigator = app::Navigator::of(this);
            // The tile can outlast the account it was drawn for, so the tap asks again before it
            // opens the school records.
            if (!navigator || !current())
                return;
            QVariantMap o;
            o.insert(QStringLiteral("learnerName"), in_.player.displayName);
            o.insert(QStringLiteral("recordsPath"),
                     familySchoolRecordsPath(in_.family.id, in_.player.playerId));
            o.insert(QStringLiteral("learnerLanguage"), in_.player.language);
            o.insert(QStringLiteral("parentView"), true);
            navigator->pushScreen(QStringLiteral("SchoolProgressScreen"), o);
        }));
    col->addWidget(action(QStringLiteral("Choose the next adventure"),
                          QStringLiteral("Explore suggested practice or choose a favourite game."),
                          QStringLiteral("🚀"), QStringLiteral("learning-plan-next"),
                          [this] { showSection(1); }));
    if (in_.player.sourceKind == u"student")
        col->addWidget(action(
            QStringLiteral("From your Vadevera Varuv"),
            QStringLiteral("Centre lessons and games deliberately assigned by your teacher or "
                           "therapist."),
            QStringLiteral("🏫"), QStringLiteral("learning-plan-centre"),
            [this] { showSection(2); }));
}

void ParentLearningPlan::renderPractice() {
    QVBoxLayout* col = sectionColumns_[1];
    planClear(col);
    col->addWidget(
        planPlain(label(say(QStringLiteral("A little practice, a new discovery.")), Text::title)));
    col->addWidget(
        planPlain(label(say(QStringLiteral("These are optional suggestions based on recorded "
                                           "play on this device. You choose what fits "
                                           "today.")),
                        Text::body)));
    if (suggestionsMessage_)
        col->addWidget(planPlain(label(say(*suggestionsMessage_), Text::warning,
                                       QStringLiteral("learning-plan-suggestions-message"))));
    const QString lang = language();
    // Only \"af\" is named Afrikaans; any other value of the plan's language is shown as English.
    const QString languageName =
        lang == u"af" ? QStringLiteral("Afrikaans") : QStringLiteral("English");
    // At most four tiles: a list of seven gives tiles 0 to 3, and an empty list gives none.
    for (int i = 0; i < std::min<int>(4, int(suggestions_.size())); ++i) {
        const arcade::ArcadeRecommendation& s = suggestions_[i];
        const QString subtitle = say(QStringLiteral("Explore this skill at your own step")) +
                                 QStringLiteral(" · ") + say(QStringLiteral("Level")) + u' ' +
                                 QString::number(s.step) + QStringLiteral(" · ") + languageName;
        // The id and step are copied into the callback because s refers into suggestions_, which a
        // later refresh replaces. The tap then plays exactly the level its subtitle shows.
        auto* tile = new ZovuDestination(
            s.game.title, subtitle, ui::glyphIcon(QStringLiteral("🧭"), 22),
            QColor::fromRgba(zovu::kSky),
            [this, id = s.game.id, step = s.step, lang] { play(gameIntent(id, step, lang)); });
        tile->setObjectName(QStringLiteral("learning-plan-suggestion-%1").arg(i));
        col->addWidget(tile);
    }
    col->addWidget(action(QStringLiteral("Explore games"),
                          QStringLiteral("Choose freely in Daveve Dezodo."), QStringLiteral("🎮"),
                          QStringLiteral("learning-plan-explore"), [this] {
                              ChildLearningIntent arcade;
                              arcade.target = ChildLearningDestination::arcade;
                              play(arcade);
                          }));
    if (results_ && !results_->focusPlan.isEmpty()) {
        col->addWidget(new ZovuSection(say(QStringLiteral("Your saved practice choices"))));
        // Counts the tiles made, not the picks. Of three picks whose second names an unknown game,
        // the tiles are called saved-0 and saved-1, without a gap.
        int index = 0;
        for (const LearningFocusPick& pick : results_->focusPlan) {
            const auto* game = arcade::ArcadeGameRepository::byId(pick.gameId);
            if (!game)
                continue;
            // The pick is captured by copy, since results_ can be replaced or emptied while the
            // tile is still there. Its own band and language are used, not the plan's.
            auto* tile = new ZovuDestination(
                game->title,
                say(QStringLiteral("Level")) + u' ' + QString::number(pick.band) +
                    QStringLiteral(" · ") + pick.language,
                ui::glyphIcon(QStringLiteral("🔖"), 22), QColor::fromRgba(zovu::kMint),
                [this, pick] { play(gameIntent(pick.gameId, pick.band, pick.language)); });
            tile->setObjectName(QStringLiteral("learning-plan-saved-%1").arg(index++));
            col->addWidget(tile);
        }
    }
    col->addWidget(action(QStringLiteral("Skill Packs"),
                          QStringLiteral("Choose existing practice packs for your child."),
                          QStringLiteral("📖"), QStringLiteral("learning-plan-packs"),
                          [this] { openPacks(QStringLiteral("packs")); }));
    col->addWidget(action(QStringLiteral("Razur & XP"),
                          QStringLiteral("Your Razur store, achievements and discoveries."),
                          QStringLiteral("⚡"), QStringLiteral("learning-plan-store"), [this] {
                              ChildLearningIntent store;
                              store.target = ChildLearningDestination::store;
                              play(store);
                          }));
}

void ParentLearningPlan::renderCentre() {
    QVBoxLayout* col = sectionColumns_[2];
    // Unlike the other two columns this one is not cleared on each render: the fixed texts are
    // added once per frame, and the assignments panel below them is replaced only when it is out
    // of date.
    if (col->count() == 0) {
        col->addWidget(
            planPlain(label(say(QStringLiteral("From your Vadevera Varuv")), Text::title)));
        col->addWidget(
            planPlain(label(say(QStringLiteral("This is work a teacher or therapist has sent. "
                                               "Playing a game on your own does not create "
                                               "an assignment.")),
                            Text::body)));
        // The tile is made only when the caller gave a way to open the centre's work; otherwise a
        // text tells the parent where to find it.
        if (in_.onOpenLearningWorld)
            col->addWidget(action(QStringLiteral("Centre lessons, reports & schedule"),
                                  QStringLiteral("Open the work and updates shared by your linked "
                                                 "Vadevera Varuv."),
                                  QStringLiteral("📖"), QStringLiteral("learning-plan-world"),
                                  [this] {
                                      if (current())
                                          in_.onOpenLearningWorld();
                                  }));
        else
            col->addWidget(planPlain(label(say(QStringLiteral("Open your Vadevera Varuv from your "
                                                              "child’s profile for centre lessons, "
                                                              "reports and lesson times.")),
                                           Text::body)));
    }
    // Made again, and so read again, after every successful refresh.
    if (!loadedPlayer_ || assignmentsLoads_ == loads_)
        return;
    // If the third load has just finished, loads_ is 3 and this was 2, so the panel is made; the
    // next render finds 3 and 3 and returns above. It is set before the path is built, so a path
    // that fails is tried again after the next load, not on every render.
    assignmentsLoads_ = loads_;
    if (assignments_) {
        col->removeWidget(assignments_);
        assignments_->hide();
        assignments_->deleteLater();
    }
    // Cleared before the path is tried, because the early return below would otherwise leave a
    // pointer to the panel now waiting for deletion.
    assignments_ = nullptr;
    std::optional<QString> path;
    // If building the path throws, the section simply has no assignments panel; the rest of the
    // page is drawn as usual.
    try {
        path = learningParentPath(in_.family.id, in_.player.playerId) +
               QStringLiteral("/assignments-v1");
    } catch (...) {
    }
    if (!path)
        return;
    LearningAssignmentsPanelOptions o;
    o.repository = in_.repository;
    o.path = *path;
    o.view = AssignmentsView::family;
    o.preferences = preferences_;
    o.onPlay = [this](const LearningAssignment& item) {
        // An assignment without a difficulty starts at level 1.
        play(gameIntent(item.gameId, item.difficulty.value_or(1), item.language));
    };
    assignments_ = new LearningAssignmentsPanel(std::move(o));
    // The name carries the load number, so the panel made after the third load is assignments-3
    // and differs from the one it replaced, which may still be waiting for deletion.
    assignments_->setObjectName(QStringLiteral("assignments-%1").arg(loads_));
    col->addWidget(assignments_);
}

} // namespace tessaly::family
