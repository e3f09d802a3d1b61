/*
 * Shows one skill pack and runs its activities, one round at a time, through the callbacks in the
 * launch. The journal snapshot is the single source of progress: the current run, its count and
 * all figures are derived from it, and nothing is counted on the page itself. The constructor
 * draws a waiting page and starts load(); play() and check() then start a coroutine that awaits
 * the opener's callback and reads the journal again. Each change of snapshot_, loadError_ or busy_
 * must be followed by rebuild(), which replaces the whole page from those fields.
 */
#include "app/screens/gamification/arcade/skill_pack_screen.h"

#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/platform/services/skill_pack_progress_service.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/check_page_parts.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/widgets/flow_layout.h"

#include <QLabel>
#include <QProgressBar>
#include <QUuid>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::arcade {

// The language has to pass two tests, the fixed pair here and the game's own list, so a game that
// lists "fr" is still refused for "fr". The codes are compared exactly: "en-GB" does not count as
// "en".
bool arcadeGameAvailableIn(const ArcadeGameDefinition& game, const QString& language) {
    return game.playable() && (language == u"en" || language == u"af") &&
           game.languages.contains(language);
}

// The frame has to exist before the first rebuild(), which writes its title and body. As snapshot_
// is still empty then, that first page is the spinner, and load() replaces it.
SkillPackScreen::SkillPackScreen(SkillPackLaunch launch, QWidget* parent)
    : QWidget(parent), launch_(std::move(launch)) {
    setObjectName(QStringLiteral("skillPackScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(launch_.language);
    frame_ = new CheckPageFrame(
        copy.afrikaans() ? QStringLiteral("Terug na Arcade") : QStringLiteral("Back to Arcade"),
        [this] {
            // While a round or a check is awaited the back button does nothing, so it cannot pop
            // the page from under the running coroutine. The navigator is looked up at the press,
            // not when the page is built.
            if (app::Navigator* nav = app::Navigator::of(this); nav && !busy_)
                nav->pop();
        },
        720, this);
    frame_->backButton()->setObjectName(QStringLiteral("skillPackBack"));
    outer->addWidget(frame_);
    rebuild();
    ui::runOn(this, load());
}

// The profile's language wins as soon as a snapshot is there, so the texts may change language
// between the waiting page and the first full one.
QString SkillPackScreen::language() const {
    return snapshot_ ? snapshot_->profile.language : launch_.language;
}

std::optional<SkillPackRun> SkillPackScreen::currentRun() const {
    if (!snapshot_)
        return std::nullopt;
    const SkillPackProgress progress =
        SkillPackProgressService::progress(launch_.pack, snapshot_->sessions);
    // Walks from the last run to the first and skips runs in another language. With an unfinished
    // English run followed by an unfinished Afrikaans one, an English profile continues the
    // English run, though it is the earlier of the two.
    for (qsizetype i = progress.runs.size() - 1; i >= 0; --i) {
        const SkillPackRun& run = progress.runs.at(i);
        if (run.resumable() && run.sessions.front().language == snapshot_->profile.language)
            return run;
    }
    return std::nullopt;
}

// The count is also the index of the next activity: with two sessions saved, rows 0 and 1 are
// ticked and playNext() plays index 2.
int SkillPackScreen::done() const {
    const std::optional<SkillPackRun> run = currentRun();
    return run ? int(run->sessions.size()) : 0;
}

// One unknown or unavailable activity blocks the whole pack, even when it is not the next one to
// be played.
bool SkillPackScreen::canPlay() const {
    const QString lang = language();
    for (const QString& id : launch_.pack.activities) {
        const ArcadeGameDefinition* game = ArcadeGameRepository::byId(id);
        if (!game || !arcadeGameAvailableIn(*game, lang))
            return false;
    }
    return true;
}

// Failures of the first reading end here as text on the page, whereas playNext() and takeCheck()
// pass theirs on. snapshot_ is assigned only after the await has succeeded, so it never holds half
// a result.
async::OwnedTask SkillPackScreen::load() {
    try {
        if (!launch_.load)
            throw std::runtime_error("no journal");
        auto reading = launch_.load();
        ArcadePlatformSnapshot snapshot = co_await std::move(reading);
        snapshot_ = std::move(snapshot);
        loadError_.reset();
    } catch (...) {
        debugLog(QStringLiteral("[arcade.pack] load failed: ") +
                 logErrorText(std::current_exception()));
        // No snapshot has been stored at this point, so the message comes in the launch's
        // language.
        loadError_ = ArcadeV3Copy::forLanguage(language()).text(QStringLiteral("setLoadError"));
    }
    rebuild();
}

// The snapshot is required because without it currentRun() finds nothing, and playNext() would
// open a new run beside one that may be unfinished.
void SkillPackScreen::play() {
    if (busy_ || !snapshot_ || !canPlay())
        return;
    ui::runOn(this, playNext());
}

async::OwnedTask SkillPackScreen::playNext() {
    // Index and key are settled before anything is awaited. An unfinished run with two sessions
    // gives index 2 and its own key, which ties the new round to that run; without one, index 0
    // and a fresh UUID start a run.
    const std::optional<SkillPackRun> run = currentRun();
    const int index = run ? int(run->sessions.size()) : 0;
    const QString key = run ? run->key : QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Set before rebuild(), which reads it to disable the buttons and to show the saving label.
    busy_ = true;
    rebuild();
    try {
        auto playing = launch_.onPlay(launch_.pack.activities.at(index), key, index);
        co_await std::move(playing);
        // The round's outcome is learned only by reading the journal again. If no session was
        // added to the run, the count stays the same and the same activity is offered once more.
        auto reading = launch_.load();
        ArcadePlatformSnapshot snapshot = co_await std::move(reading);
        snapshot_ = std::move(snapshot);
        loadError_.reset();
    } catch (...) {
        // Passed on to the screen's notice, with the button usable again.
        busy_ = false;
        // snapshot_ keeps its last value and loadError_ is not set, so the page returns to the
        // earlier figures instead of the error page.
        rebuild();
        throw;
    }
    busy_ = false;
    rebuild();
}

// Unlike play(), this does not ask canPlay(): the check can be taken even when an activity of the
// pack is unavailable.
void SkillPackScreen::check() {
    if (busy_ || !launch_.pack.checkId || !launch_.onCheck)
        return;
    ui::runOn(this, takeCheck());
}

// Follows the course of playNext(): busy, callback, fresh journal, then idle on success and
// failure alike. It dereferences checkId without a test and so must be started through check().
async::OwnedTask SkillPackScreen::takeCheck() {
    busy_ = true;
    rebuild();
    try {
        auto checking = launch_.onCheck(*launch_.pack.checkId);
        co_await std::move(checking);
        auto reading = launch_.load();
        ArcadePlatformSnapshot snapshot = co_await std::move(reading);
        snapshot_ = std::move(snapshot);
        loadError_.reset();
    } catch (...) {
        busy_ = false;
        rebuild();
        throw;
    }
    busy_ = false;
    rebuild();
}

// The new page is created without a parent, and every way out hands it to the frame. No widget of
// the page is kept in a field, so a rebuild leaves no stale pointer here.
void SkillPackScreen::rebuild() {
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(language());
    const SkillPackDefinition& pack = launch_.pack;
    frame_->setTitle(copy.pack(pack));
    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    // Tested before the missing snapshot: after a failed first reading both hold, and the spinner
    // would otherwise turn for good.
    if (loadError_) {
        auto* error =
            checkText(*loadError_, 16, page, true, QStringLiteral("white"), Qt::AlignCenter);
        error->setObjectName(QStringLiteral("skillPackLoadError"));
        box->addWidget(error);
        frame_->setBare(page);
        return;
    }
    if (!snapshot_) {
        auto* spinner = new QProgressBar(page);
        spinner->setObjectName(QStringLiteral("skillPackLoading"));
        // An empty range makes Qt draw a moving busy bar instead of a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedHeight(6);
        box->addWidget(spinner);
        frame_->setBare(page);
        return;
    }
    const SkillPackProgress progress =
        SkillPackProgressService::progress(pack, snapshot_->sessions);
    // runsDone counts finished runs over the whole journal, while doneNow counts activities within
    // the current run only.
    const int runsDone = int(progress.completed().size());
    const int doneNow = done();
    const int activities = int(pack.activities.size());

    box->addWidget(checkText(copy.packSummary(pack), 16, page, false, QStringLiteral("#D5DFEF")));

    auto* panel = new SpacePanel(18, std::nullopt, std::nullopt, page);
    panel->setObjectName(QStringLiteral("skillPackProgress"));
    auto* figures = new QVBoxLayout(panel);
    figures->setSpacing(6);
    figures->addWidget(checkText(copy.text(QStringLiteral("setProgress")), 13, panel, true,
                                 QStringLiteral("#FFD782")));
    auto* summary =
        checkText(copy.text(QStringLiteral("setSummary"),
                            {{QStringLiteral("sessions"), QString::number(runsDone)},
                             {QStringLiteral("minutes"), QString::number(progress.minutes())}}),
                  16, panel, true);
    summary->setObjectName(QStringLiteral("skillPackSummary"));
    figures->addWidget(summary);
    auto* days =
        checkText(copy.text(QStringLiteral("practiceDays"),
                            {{QStringLiteral("count"), QString::number(progress.practiceDays())}}),
                  15, panel);
    days->setObjectName(QStringLiteral("skillPackDays"));
    figures->addWidget(days);
    auto* trend = checkText(copy.text(skillPackTrendKey(progress.trendKind())), 15, panel, false,
                            QStringLiteral("#8CDFF7"));
    trend->setObjectName(QStringLiteral("skillPackTrend"));
    figures->addWidget(trend);
    if (const std::optional<double> before = progress.baseline()) {
        // Without a later figure the baseline stands in for it, so 0.6 alone reads as 60 before
        // and 60 after. With no baseline the line is left out.
        const double after = progress.latest().value_or(*before);
        auto* accuracy = checkText(
            copy.text(QStringLiteral("setAccuracy"),
                      {{QStringLiteral("before"), QString::number(std::llround(*before * 100))},
                       {QStringLiteral("after"), QString::number(std::llround(after * 100))}}),
            15, panel);
        accuracy->setObjectName(QStringLiteral("skillPackAccuracy"));
        figures->addWidget(accuracy);
    }
    auto* bar = new QProgressBar(panel);
    bar->setObjectName(QStringLiteral("skillPackBar"));
    // The upper end is at least 1, since a range of 0 to 0 would turn the bar into a busy
    // indicator for a pack without activities.
    bar->setRange(0, std::max(1, activities));
    bar->setValue(doneNow);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(
        QStringLiteral("QProgressBar{background:#3A365F;border:none;border-radius:4px;}"
                       "QProgressBar::chunk{background:#FFD782;border-radius:4px;}"));
    figures->addWidget(bar);
    box->addWidget(panel);

    // The number is that of the run to play now: after three finished runs it is 4, and it stays 4
    // while that run is partly done.
    auto* session = checkText(copy.text(QStringLiteral("session"),
                                        {{QStringLiteral("count"), QString::number(runsDone + 1)}}),
                              20, page, true);
    session->setObjectName(QStringLiteral("skillPackSession"));
    box->addWidget(session);
    box->addWidget(
        checkText(copy.text(QStringLiteral("setSchedule"),
                            {{QStringLiteral("sessions"), QString::number(pack.sessionsPerWeek)},
                             {QStringLiteral("weeks"), QStringLiteral("4")}}),
                  14, page, false, QStringLiteral("#D5DFEF")));
    box->addWidget(checkText(copy.text(QStringLiteral("skillsTrained")), 13, page, true,
                             QStringLiteral("#FFD782")));
    auto* chips = new QWidget(page);
    chips->setAttribute(Qt::WA_TranslucentBackground);
    auto* chipFlow = new widgets::FlowLayout(chips, 8);
    for (const QString& skill : pack.skills) {
        auto* chip = checkText(copy.skill(skill), 13, chips, true, QStringLiteral("white"));
        chip->setWordWrap(false);
        // Appended to the sheet the chip already has, because setStyleSheet() replaces the old
        // text as a whole.
        chip->setStyleSheet(
            chip->styleSheet() +
            QStringLiteral("background:#302D53;border-radius:12px;padding:4px 10px;"));
        chipFlow->addWidget(chip);
    }
    box->addWidget(chips);
    box->addWidget(checkText(copy.text(QStringLiteral("activities")), 13, page, true,
                             QStringLiteral("#FFD782")));
    int roundMinutes = 0;
    for (int i = 0; i < activities; ++i) {
        const ArcadeGameDefinition* game = ArcadeGameRepository::byId(pack.activities.at(i));
        // Adds up the full round, including activities already saved. An unknown game adds
        // nothing, and its row shows the bare id.
        roundMinutes += game ? game->estimatedMinutes : 0;
        // Ticks go by position, which relies on activities being played in list order, as
        // playNext() does.
        const bool saved = i < doneNow;
        auto* row = new QWidget(page);
        row->setObjectName(QStringLiteral("skillPackActivity%1").arg(i));
        row->setAttribute(Qt::WA_TranslucentBackground);
        auto* rowBox = new QHBoxLayout(row);
        rowBox->setContentsMargins(0, 0, 0, 0);
        rowBox->addWidget(checkText(saved ? QStringLiteral("✔") : QStringLiteral("▷"), 18, row,
                                    true,
                                    saved ? QStringLiteral("#FFD782") : QStringLiteral("#8E8AA8")));
        auto* texts = new QVBoxLayout;
        texts->addWidget(checkText(QString::number(i + 1) + QStringLiteral(". ") +
                                       (game ? copy.game(*game) : pack.activities.at(i)),
                                   16, row, true));
        texts->addWidget(checkText(
            copy.text(saved ? QStringLiteral("saved") : QStringLiteral("roundThenReturn")), 13, row,
            false, QStringLiteral("#C1BDD7")));
        rowBox->addLayout(texts, 1);
        box->addWidget(row);
    }
    box->addWidget(
        checkText(copy.text(QStringLiteral("minutes"),
                            {{QStringLiteral("minutes"), QString::number(roundMinutes)}}),
                  14, page, false, QStringLiteral("#D5DFEF")));
    auto* start = new SpaceButton(
        copy.text(busy_         ? QStringLiteral("saving")
                  : doneNow > 0 ? QStringLiteral("continueSession")
                                : QStringLiteral("startSession")),
        [this] { play(); }, QStringLiteral("▶"), QColor::fromRgba(space::kGold), 16, page);
    start->setObjectName(QStringLiteral("skillPackStart"));
    // Must come after construction, because SpaceButton enables itself when it is given an action.
    start->setEnabled(!busy_ && canPlay());
    box->addWidget(start);
    if (pack.checkId) {
        const ArcadeGameDefinition* check = ArcadeGameRepository::byId(*pack.checkId);
        if (check && arcadeGameAvailableIn(*check, language())) {
            // The local variable check hides the method of that name, hence the explicit this in
            // the action.
            auto* checkButton = new SpaceButton(
                copy.text(QStringLiteral("setCheck")), [this] { this->check(); },
                QStringLiteral("☑"), QColor::fromRgb(0x8CDFF7), 14, page);
            checkButton->setObjectName(QStringLiteral("skillPackCheck"));
            checkButton->setEnabled(!busy_);
            box->addWidget(checkButton);
            box->addWidget(checkText(copy.text(QStringLiteral("checkCompare")), 13, page, false,
                                     QStringLiteral("#C1BDD7")));
        }
    }
    frame_->setBody(page);
}

// The factory leaves the screen context unused: all the page needs travels in the launch stored
// under kSkillPackLaunch.
void registerSkillPackScreen(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("SkillPackScreen"),
                           [](const ui::ScreenContext&, const QVariantMap& o) -> QWidget* {
                               return new SkillPackScreen(ui::screenArgument(o, kSkillPackLaunch));
                           });
}

} // namespace tessaly::arcade
