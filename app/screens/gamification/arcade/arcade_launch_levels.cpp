/*
 * Shows one arcade game's map of 5 levels with 3 stages each, and registers it and the stage
 * result as pushed screens. The widget keeps its state in members, and render() builds a whole new
 * page from them after each change instead of updating widgets in place. load() fills the
 * progress, grade and choices. Playing a stage, choosing a grade and changing language share one
 * pattern: refuse if busy_, set busy_ and render so the controls are disabled, run a coroutine
 * that reloads on success, then clear busy_ and render again.
 */
#include "app/screens/gamification/arcade/arcade_launch_levels.h"

#include "app/core/errors.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/screens/gamification/arcade/arcade_stage_result.h"
#include "app/screens/gamification/arcade/widgets/stage_visuals.h"
#include "app/ui/navigator.h"
#include "app/ui/route_close.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaly::arcade {

namespace {

QLabel* levelsLabel(const QString& text, int px, const char* colour, bool bold, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;%3background:transparent;")
                         .arg(QLatin1String(colour))
                         .arg(px)
                         .arg(bold ? QStringLiteral("font-weight:800;") : QString()));
    return l;
}

// The style is bound to the widget's object name, so its border and background do not cascade to
// the labels inside. The name must therefore be valid as a style sheet id. Passing both texts to
// one arg() call also means that a percent sign in the style is not taken for a placeholder.
QWidget* panel(QWidget* parent, const QString& name, const QString& style) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#%1{%2}").arg(name, style));
    return w;
}

// The game's tile picture behind its card, darkened towards the text; a plain panel without.
class GameCardBackground : public QWidget {
public:
    GameCardBackground(QPixmap art, QWidget* parent) : QWidget(parent), art_(std::move(art)) {
        setObjectName(QStringLiteral("arcade-levels-game"));
    }

protected:
    // Layers are painted from back to front inside a rounded clip: base colour, picture, then
    // shade. The clip has to be set first, or the square corners of the picture would show.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 22, 22);
        p.setClipPath(clip);
        p.fillRect(rect(), QColor(0x1B, 0x24, 0x4D));
        if (!art_.isNull()) {
            // The picture is enlarged until it covers the card, and the overflow is cut evenly on
            // both sides. A 400 by 400 picture on a card of 700 by 190 becomes 700 by 700 and is
            // drawn at y = (190 - 700) / 2 = -255.
            const QPixmap scaled =
                art_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        }
        QLinearGradient shade(0, 0, width(), 0);
        shade.setColorAt(0, QColor(11, 16, 37, 235));
        // With a picture the shade thins from 235 on the left, where the text starts, to 90 on the
        // right. Without one both ends are 235, so the panel is even.
        shade.setColorAt(1, QColor(11, 16, 37, art_.isNull() ? 235 : 90));
        p.fillRect(rect(), shade);
    }

private:
    QPixmap art_;
};

// Rows are levels, indexed by level - 1; column 0 is English and column 1 Afrikaans. Level 3 in
// Afrikaans is kLevelNames[2][1], "Uitdager". The loop in render() that draws levels 1 to 5 must
// not run past these rows.
const char* const kLevelNames[5][2] = {{"Rookie", "Nuweling"},
                                       {"Explorer", "Verkenner"},
                                       {"Challenger", "Uitdager"},
                                       {"Expert", "Kenner"},
                                       {"Master", "Meester"}};

// Three games have their own wording, and any other id falls through to the general question rule.
// A new game that is not scored by answered questions needs its own branch here.
QString scoringRule(const QString& game, bool af) {
    if (game == QLatin1String("memory_match"))
        return af ? QStringLiteral("Vind elke paar. Jou telling is pare gevind \u00F7 beurte "
                                   "gebruik. Minder ekstra beurte verdien meer sterre.")
                  : QStringLiteral("Match every pair. Your score is pairs found \u00F7 turns "
                                   "taken. Fewer extra turns earn more stars.");
    if (game == QLatin1String("hangman"))
        return af ? QStringLiteral("Voltooi die hele woord. Regte letterraaiskote \u00F7 al jou "
                                   "raaiskote bepaal jou sterre.")
                  : QStringLiteral("Solve the whole word. Correct letter guesses \u00F7 all "
                                   "guesses determines your stars.");
    if (game == QLatin1String("spelling_bee"))
        return af ? QStringLiteral("Spel die woorde reg sonder om die antwoorde te wys. Elke "
                                   "gewysde antwoord tel as \u2019n verkeerde woord.")
                  : QStringLiteral("Spell the words correctly without revealing the answers. "
                                   "Each revealed answer costs a correct word.");
    return af ? QStringLiteral("Beantwoord die rondte se vrae reg. Vrae wat jy oorslaan of te laat "
                               "beantwoord, tel as verkeerd.")
              : QStringLiteral("Answer the round\u2019s questions correctly. Skipped answers and "
                               "timeouts count as incorrect.");
}

// Only the plain style has a disabled look. A highlighted button keeps its colours while busy_
// disables it.
QString stageButtonStyle(bool highlighted) {
    return highlighted
               ? QStringLiteral("QPushButton{background:#72F2CE;color:#0B1025;border:none;"
                                "border-radius:16px;font-size:14px;font-weight:800;padding:10px;}")
               : QStringLiteral("QPushButton{background:rgba(255,255,255,0.08);color:#FFFFFF;"
                                "border:1px solid rgba(255,255,255,0.14);border-radius:16px;"
                                "font-size:14px;font-weight:700;padding:10px;}"
                                "QPushButton:disabled{color:#5C6688;"
                                "background:rgba(255,255,255,0.03);}");
}

} // namespace

// Renders once before loading, so the page and its progress bar are there while the first load
// runs. The load starts last because it ends in render(), which needs scroll_.
ArcadeLaunchLevels::ArcadeLaunchLevels(ArcadeLaunchLevelsInputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), language_(in_.language) {
    setObjectName(QStringLiteral("arcade-launch-levels"));
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:#0B1025;border:none;}"));
    root_->addWidget(scroll_);
    render();
    ui::runOn(this, initialLoad());
}

// Any language code other than "af" gives the English text.
QString ArcadeLaunchLevels::tr2(const QString& en, const QString& af) const {
    return language_ == QLatin1String("af") ? af : en;
}

// Looks in the current page only, by object name. The next render() replaces that page, so the
// returned pointer should not be kept.
QPushButton* ArcadeLaunchLevels::button(const QString& key) const {
    return page_ ? page_->findChild<QPushButton*>(key) : nullptr;
}

// Collects the label and button texts of the current page, leaving out empty ones.
QStringList ArcadeLaunchLevels::texts() const {
    QStringList out;
    if (!page_)
        return out;
    for (const QWidget* w : page_->findChildren<QWidget*>()) {
        // Visibility is judged relative to the page, so texts are found even while the screen
        // itself is not shown.
        if (!w->isVisibleTo(page_))
            continue;
        if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
            out.append(l->text());
        else if (const auto* b = qobject_cast<const QPushButton*>(w); b && !b->text().isEmpty())
            out.append(b->text());
    }
    return out;
}

// Loads twice: first from what is at hand, so the map appears without waiting for the sync, then
// again to pick up what the sync brought. The second load is made even when the sync failed.
async::OwnedTask ArcadeLaunchLevels::initialLoad() {
    auto first = load();
    co_await std::move(first);
    if (!in_.onSync)
        co_return;
    try {
        auto syncing = in_.onSync();
        co_await std::move(syncing);
    } catch (...) {
        // The map still shows what the device holds.
    }
    // Quiet, so a failure here neither replaces the map already shown nor adds an error message
    // over it.
    auto second = load(true);
    co_await std::move(second);
}

// Reads everything for one game and language, then renders. With quiet set, a failure changes
// nothing on the page. Otherwise it sets error_ but keeps the progress_ of an earlier load, so the
// map can stay visible below the message.
QCoro::Task<void> ArcadeLaunchLevels::load(bool quiet) {
    const QPointer<ArcadeLaunchLevels> self(this);
    if (!in_.grades)
        co_return;
    // Copied before the first wait, so the three reads use the same grades, game and language
    // whatever happens to the members while the coroutine is suspended.
    const ArcadePracticeGrades grades = *in_.grades;
    const QString game = in_.game.id;
    const QString language = language_;
    try {
        auto tracking = grades.progress(game, language);
        const ArcadeLaunchProgressStore store = co_await std::move(tracking);
        auto loading = store.load(game);
        const ArcadeLaunchProgress progress = co_await std::move(loading);
        auto listing = grades.choices(game, language);
        const QList<int> choices = co_await std::move(listing);
        // The screen may have been closed during the waits, so no member may be touched before
        // this test. Since the assignments come after the last wait, a failure in any of the reads
        // leaves the old values together instead of a mixture.
        if (!self)
            co_return;
        progress_ = progress;
        contentGrade_ = store.contentGrade();
        tier_ = store.challengeTier();
        choices_ = choices;
        error_.clear();
    } catch (...) {
        // The test for a closed screen comes first because the lines after it write to members.
        if (!self || quiet)
            co_return;
        error_ = tr2(QStringLiteral("Could not load progress. Please try again."),
                     QStringLiteral("Vordering kon nie laai nie. Probeer weer."));
    }
    render();
}

async::OwnedTask ArcadeLaunchLevels::reload() {
    auto loading = load();
    co_await std::move(loading);
}

// Repeats the load, whichever step left the message. A failed grade or language change is not
// tried again; the successful load just clears error_.
void ArcadeLaunchLevels::retry() {
    ui::runOn(this, reload());
}

// Checks canPlay() here as well as on the buttons, because the main button plays the latest stage
// without a check of its own.
void ArcadeLaunchLevels::play(ArcadeStage stage) {
    if (busy_ || !progress_ || !progress_->canPlay(stage))
        return;
    // Set before render(), because the buttons read busy_ when they are built. Setting it
    // afterwards would leave the new page clickable and let a second play start.
    busy_ = true;
    render();
    ui::runOn(this, runPlay(stage));
}

// Waits for the stage to be played, then reloads so that new stars and unlocked stages show.
// Without onPlay it only reloads.
async::OwnedTask ArcadeLaunchLevels::runPlay(ArcadeStage stage) {
    // The exception is held back so that busy_ is cleared and the page drawn before it leaves the
    // task. Rethrowing earlier would leave the controls disabled.
    std::exception_ptr failure;
    try {
        if (in_.onPlay) {
            auto playing = in_.onPlay(stage);
            co_await std::move(playing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // This load renders while busy_ is still set, so the controls stay disabled until the
        // render below.
        auto loading = load();
        co_await std::move(loading);
    }
    busy_ = false;
    render();
    if (failure)
        std::rethrow_exception(failure);
}

void ArcadeLaunchLevels::chooseGrade(int grade) {
    if (busy_)
        return;
    busy_ = true;
    render();
    ui::runOn(this, runChooseGrade(grade));
}

// Grade chips exist only after a load has succeeded, and a load needs in_.grades, so it is set
// when a chip leads here.
async::OwnedTask ArcadeLaunchLevels::runChooseGrade(int grade) {
    // A flag carries the failure out of the handler, since C++ does not allow co_await inside a
    // catch block and the reload must wait.
    bool failed = false;
    try {
        auto choosing = in_.grades->choose(in_.game.id, language_, grade);
        co_await std::move(choosing);
    } catch (...) {
        failed = true;
    }
    if (!failed) {
        auto loading = load();
        co_await std::move(loading);
    } else {
        // The old grade and progress stay in place, so the render below checks the old chip again
        // under this message.
        error_ = tr2(QStringLiteral("Could not switch practice grade. Please try again."),
                     QStringLiteral("Die oefengraad kon nie verander nie. Probeer weer."));
    }
    busy_ = false;
    render();
}

// Choosing the language already shown is ignored, so nothing is saved or reloaded for it.
void ArcadeLaunchLevels::changeLanguage(const QString& language) {
    if (busy_ || language == language_)
        return;
    busy_ = true;
    render();
    ui::runOn(this, runChangeLanguage(language));
}

// Takes the language by value: the coroutine outlives the call that started it, and a reference
// could dangle after the first wait.
async::OwnedTask ArcadeLaunchLevels::runChangeLanguage(QString language) {
    bool saved = true;
    try {
        if (in_.onLanguageChanged) {
            auto saving = in_.onLanguageChanged(language);
            co_await std::move(saving);
        }
    } catch (...) {
        saved = false;
    }
    if (saved) {
        // Switched only once saving has succeeded, so a failed save leaves the page, and the error
        // text itself, in the old language. The reload follows because progress and choices are
        // read per language.
        language_ = language;
        error_.clear();
        auto loading = load();
        co_await std::move(loading);
    } else {
        error_ = tr2(QStringLiteral("Could not save your language. Try again."),
                     QStringLiteral("Jou taal kon nie gestoor word nie. Probeer weer."));
    }
    busy_ = false;
    render();
}

// Builds the banner with the game's name and description. A missing tileArt callback gives a null
// pixmap, which the background paints as a plain panel.
QWidget* ArcadeLaunchLevels::gameCard(QWidget* parent) const {
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(language_);
    auto* card = new GameCardBackground(in_.tileArt ? in_.tileArt() : QPixmap(), parent);
    card->setMinimumHeight(190);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(24, 22, 24, 22);
    v->setSpacing(6);
    v->addWidget(levelsLabel(
        tr2(QStringLiteral("YOUR NEXT ADVENTURE"), QStringLiteral("JOU VOLGENDE AVONTUUR")), 12,
        "#72F2CE", true, card));
    auto* title = levelsLabel(copy.game(in_.game), 28, "#FFFFFF", true, card);
    // Caps the title at 76 pixels, so a long name that wraps cannot stretch the card.
    title->setMaximumHeight(2 * 38);
    v->addWidget(title);
    v->addWidget(levelsLabel(copy.text(QStringLiteral("kid.game.") + in_.game.id), 15, "#DCE3FF",
                             false, card));
    v->addStretch(1);
    // The totals follow from each other: 5 levels of 3 stages make 15 stages, and 3 stars for each
    // make 45. The same 15 and 45 are written out in render() and levelCard(), so a change in the
    // number of levels or stages touches all of them.
    v->addWidget(levelsLabel(tr2(QStringLiteral("5 LEVELS  /  15 STAGES  /  45 STARS"),
                                 QStringLiteral("5 VLAKKE  /  15 FASES  /  45 STERRE")),
                             12, "#FFD477", true, card));
    return card;
}

// Names the practice grade if the loaded store gave one, else the difficulty tier, and offers
// chips to change grade.
QWidget* ArcadeLaunchLevels::gradeCard(QWidget* parent) {
    auto* card = panel(parent, QStringLiteral("arcade-levels-grade"),
                       QStringLiteral("background:rgba(183,160,255,0.12);border:1px solid "
                                      "rgba(183,160,255,0.35);border-radius:18px;"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(20, 16, 20, 16);
    const QString heading =
        contentGrade_
            ? tr2(QStringLiteral("GRADE %1 PRACTICE"), QStringLiteral("GRAAD %1 OEFENING"))
                  .arg(*contentGrade_)
            : tr2(QStringLiteral("DIFFICULTY %1"), QStringLiteral("MOEILIKHEID %1")).arg(tier_);
    v->addWidget(levelsLabel(heading, 14, "#B7A0FF", true, card));
    v->addWidget(levelsLabel(
        tr2(QStringLiteral("Your school grade stays the same. Each game keeps its own practice "
                           "progress."),
            QStringLiteral("Jou skoolgraad bly dieselfde. Elke speletjie behou sy eie "
                           "oefenvordering.")),
        13, "#DCE3FF", false, card));
    // With one choice or none there is nothing to switch to, so the chips are left out.
    if (choices_.size() > 1) {
        auto* chips = new QHBoxLayout();
        for (int n : choices_) {
            auto* chip = new QPushButton(
                tr2(QStringLiteral("Grade %1"), QStringLiteral("Graad %1")).arg(n), card);
            chip->setObjectName(QStringLiteral("arcade-grade-%1").arg(n));
            chip->setCheckable(true);
            // An empty contentGrade_ equals no number, so no chip is checked then. A click toggles
            // the chip by itself, but the render that follows sets it again from contentGrade_.
            chip->setChecked(contentGrade_ == n);
            chip->setEnabled(!busy_);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setStyleSheet(QStringLiteral(
                "QPushButton{background:rgba(255,255,255,0.08);color:#FFFFFF;border-radius:14px;"
                "padding:6px 14px;border:1px solid rgba(255,255,255,0.18);}"
                "QPushButton:checked{background:#B7A0FF;color:#0B1025;font-weight:800;}"));
            connect(chip, &QPushButton::clicked, this, [this, n] { chooseGrade(n); });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        v->addLayout(chips);
    }
    return card;
}

// Draws one level from progress_, which must be set: render() calls this only after testing it.
// The level must be 1 to 5, since it also picks the name.
QWidget* ArcadeLaunchLevels::levelCard(int level, QWidget* parent) {
    const ArcadeLaunchProgress& p = *progress_;
    const bool af = language_ == QLatin1String("af");
    const bool unlocked = level <= p.unlockedLevel();
    // Once all 15 stages are completed no level is marked as next, even though latest() still
    // names one.
    const bool current = level == p.latest().level && p.completed() < 15;
    bool cleared = true;
    for (int s = 1; s <= 3; ++s)
        cleared = cleared && p.isComplete(ArcadeStage{level, s});
    auto* card =
        panel(parent, QStringLiteral("arcade-level-%1").arg(level),
              current ? QStringLiteral("background:rgba(114,242,206,0.10);border:2px solid #72F2CE;"
                                       "border-radius:20px;")
                      : QStringLiteral("background:rgba(255,255,255,0.05);border:1px solid "
                                       "rgba(255,255,255,0.10);border-radius:20px;"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(18, 14, 18, 14);
    auto* head = new QHBoxLayout();
    auto* badge = levelsLabel(unlocked ? QString::number(level) : QStringLiteral("\U0001F512"), 16,
                              unlocked ? "#0B1025" : "#8C96B5", true, card);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(36, 36);
    // Appended to the label's own style, which would otherwise be lost with its text colour and
    // size. A radius of 18 on a fixed size of 36 makes the badge a circle.
    badge->setStyleSheet(badge->styleSheet() +
                         (unlocked ? QStringLiteral("background:#FFD477;border-radius:18px;")
                                   : QStringLiteral("background:#232C52;border-radius:18px;")));
    head->addWidget(badge);
    auto* names = new QVBoxLayout();
    names->setSpacing(0);
    names->addWidget(
        levelsLabel(tr2(QStringLiteral("LEVEL "), QStringLiteral("VLAK ")) + QString::number(level),
                    11, "#8C96B5", true, card));
    names->addWidget(levelsLabel(QString::fromUtf8(kLevelNames[level - 1][af ? 1 : 0]), 17,
                                 "#FFFFFF", true, card));
    head->addLayout(names, 1);
    if (cleared)
        head->addWidget(levelsLabel(QStringLiteral("\u2714"), 20, "#72F2CE", true, card));
    else if (current)
        head->addWidget(levelsLabel(tr2(QStringLiteral("UP NEXT"), QStringLiteral("VOLGENDE")), 12,
                                    "#72F2CE", true, card));
    v->addLayout(head);
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    // Each stage becomes a button with its stars below. Passed is tested before playable for the
    // symbol, so a passed stage shows the tick yet remains clickable if canPlay() allows it.
    for (int s = 1; s <= 3; ++s) {
        const ArcadeStage stage{level, s};
        const bool playable = p.canPlay(stage);
        const bool passed = p.isComplete(stage);
        const int stars = p.starsAt(stage);
        auto* cell = new QVBoxLayout();
        cell->setSpacing(4);
        const QString symbol = passed     ? QStringLiteral("\u2714 ")
                               : playable ? QStringLiteral("\u25B6 ")
                                          : QStringLiteral("\U0001F512 ");
        const QString label =
            tr2(QStringLiteral("Stage"), QStringLiteral("Fase")) + u' ' + QString::number(s);
        auto* b = new QPushButton(symbol + label, card);
        // Stage 3 of level 2 is named "arcade-stage-2-3", the key by which button() finds it.
        b->setObjectName(QStringLiteral("arcade-stage-%1-%2").arg(level).arg(s));
        b->setEnabled(playable && !busy_);
        b->setCursor(Qt::PointingHandCursor);
        // Highlights the stage to play next. A latest stage that is already passed keeps the plain
        // look.
        b->setStyleSheet(stageButtonStyle(stage == p.latest() && !passed));
        // Spells out what the symbol and the stars show, for screen readers: for example "Stage 2,
        // 2 stars, playable".
        b->setAccessibleName(
            label + QStringLiteral(", ") + QString::number(stars) + u' ' +
            tr2(QStringLiteral("stars"), QStringLiteral("sterre")) + QStringLiteral(", ") +
            (playable ? tr2(QStringLiteral("playable"), QStringLiteral("speelbaar"))
                      : tr2(QStringLiteral("locked"), QStringLiteral("gesluit"))));
        // The stage is captured by value, because the loop variable is gone by the time of the
        // click.
        connect(b, &QPushButton::clicked, this, [this, stage] { play(stage); });
        cell->addWidget(b);
        auto* starRow = new QHBoxLayout();
        starRow->addStretch(1);
        starRow->addWidget(new ArcadeStars(stars, 18, card));
        starRow->addStretch(1);
        cell->addLayout(starRow);
        // One star means the stage was tried but does not count as complete, so the hint names the
        // 2 stars that open the next one.
        if (stars == 1 && !passed) {
            auto* hint =
                levelsLabel(tr2(QStringLiteral("Try for 2"), QStringLiteral("Kry 2 sterre")), 11,
                            "#FFD477", true, card);
            hint->setAlignment(Qt::AlignHCenter);
            cell->addWidget(hint);
        }
        row->addLayout(cell, 1);
    }
    v->addLayout(row);
    // Points to the level before: a locked level 3 reads "Clear Level 2 to unlock".
    if (!unlocked)
        v->addWidget(levelsLabel(tr2(QStringLiteral("Clear Level %1 to unlock"),
                                     QStringLiteral("Voltooi Vlak %1 om te ontsluit"))
                                     .arg(level - 1),
                                 12, "#8C96B5", false, card));
    return card;
}

// Builds a new page from the members and swaps it into the scroll area. What must survive a
// rebuild has to live in a member, as foldOpen_ does, or be carried over by hand, as the scroll
// position is.
void ArcadeLaunchLevels::render() {
    const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    // The page draws the backdrop itself, so nothing of an earlier page shows through.
    auto* page = new ArcadeLaunchBackdrop();
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(16, 0, 16, 24);
    auto* column = new QWidget(page);
    column->setMaximumWidth(760);
    // The stretches of 1, 100 and 1 give the column nearly the whole width on a narrow window.
    // Once it reaches its 760 pixel limit, the rest is split evenly and the column stays centred.
    outer->addStretch(1);
    outer->addWidget(column, 100);
    outer->addStretch(1);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);

    // The bar.
    auto* bar = new QHBoxLayout();
    auto* back = new QPushButton(QStringLiteral("\u2190"), column);
    back->setObjectName(QStringLiteral("arcade-levels-back"));
    back->setFixedSize(44, 44);
    back->setToolTip(tr2(QStringLiteral("Back to Arcade"), QStringLiteral("Terug na Arcade")));
    back->setAccessibleName(back->toolTip());
    back->setEnabled(!busy_);
    back->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,0.08);"
                                       "color:#FFFFFF;border-radius:22px;font-size:20px;"
                                       "padding:0px;}"));
    // Without a navigator above the screen the click does nothing.
    connect(back, &QPushButton::clicked, this, [this] {
        if (app::Navigator* nav = app::Navigator::of(this))
            app::requestRouteClose(*nav);
    });
    bar->addWidget(back);
    auto* title = levelsLabel(QStringLiteral("ARCADE"), 18, "#FFFFFF", true, column);
    title->setAlignment(Qt::AlignCenter);
    bar->addWidget(title, 1);
    bar->addWidget(new ArcadeLanguageButton(
        language_, [this](QString code) { changeLanguage(code); }, !busy_, column));
    auto* barBox = new QWidget(column);
    barBox->setLayout(bar);
    barBox->setContentsMargins(0, 12, 0, 0);
    v->addWidget(barBox);

    v->addWidget(gameCard(column));
    // The card waits for the first load, since grade and tier come from it. It is then shown for a
    // known practice grade or for a tiered game.
    if (progress_ && (contentGrade_ || isTieredGame(in_.game.id)))
        v->addWidget(gradeCard(column));
    // The message does not exclude the map: after a failed reload both are shown, as progress_ is
    // kept.
    if (!error_.isEmpty()) {
        auto* box = panel(column, QStringLiteral("arcade-levels-error"),
                          QStringLiteral("background:rgba(255,154,173,0.14);border-radius:16px;"));
        auto* h = new QHBoxLayout(box);
        h->addWidget(levelsLabel(error_, 14, "#FF9AAD", true, box), 1);
        auto* again =
            new QPushButton(tr2(QStringLiteral("Try again"), QStringLiteral("Probeer weer")), box);
        again->setObjectName(QStringLiteral("arcade-levels-retry"));
        connect(again, &QPushButton::clicked, this, [this] { retry(); });
        h->addWidget(again);
        v->addWidget(box);
    }
    // Shown only until the first load ends either way; later reloads keep the map on screen
    // instead.
    if (!progress_ && error_.isEmpty()) {
        auto* loading = new QProgressBar(column);
        // A range of 0 to 0 makes the bar run without showing a share done.
        loading->setRange(0, 0);
        loading->setTextVisible(false);
        loading->setFixedHeight(6);
        v->addWidget(loading);
    }
    if (progress_) {
        const ArcadeLaunchProgress& p = *progress_;
        auto* totals = new QHBoxLayout();
        auto* star = levelsLabel(QStringLiteral("\u2605"), 22, "#FFD477", true, column);
        star->setAccessibleName(QString());
        totals->addWidget(star);
        totals->addWidget(levelsLabel(QString::number(p.totalStars()) + QStringLiteral(" / 45"), 18,
                                      "#FFD477", true, column));
        totals->addStretch(1);
        totals->addWidget(
            levelsLabel(QString::number(p.completed()) +
                            tr2(QStringLiteral("/15 cleared"), QStringLiteral("/15 voltooi")),
                        14, "#DCE3FF", true, column));
        v->addLayout(totals);
        auto* main = new QPushButton(
            p.completed() == 15 ? tr2(QStringLiteral("Play again"), QStringLiteral("Speel weer"))
                                : tr2(QStringLiteral("Continue adventure"),
                                      QStringLiteral("Gaan voort met jou avontuur")),
            column);
        main->setObjectName(QStringLiteral("arcade-continue"));
        main->setMinimumHeight(54);
        main->setEnabled(!busy_);
        main->setCursor(Qt::PointingHandCursor);
        main->setStyleSheet(QStringLiteral(
            "QPushButton{background:#72F2CE;color:#0B1025;border:none;border-radius:27px;"
            "font-size:18px;font-weight:800;}"
            "QPushButton:disabled{background:#34415F;color:#8C96B5;}"));
        // Copied for the click, so the button plays the stage this page was drawn for. With all 15
        // completed the label changes but the button still plays latest().
        const ArcadeStage latest = p.latest();
        connect(main, &QPushButton::clicked, this, [this, latest] { play(latest); });
        v->addWidget(main);
        auto* bar15 = new QProgressBar(column);
        bar15->setRange(0, 15);
        bar15->setValue(p.completed());
        bar15->setTextVisible(false);
        bar15->setFixedHeight(8);
        bar15->setStyleSheet(
            QStringLiteral("QProgressBar{background:#232C52;border:none;border-radius:4px;}"
                           "QProgressBar::chunk{background:#FFD477;border-radius:4px;}"));
        v->addWidget(bar15);
    }
    v->addWidget(levelsLabel(
        tr2(QStringLiteral(
                "Earn 2 stars to unlock the next stage. Clear all 3 stages to open a new "
                "level."),
            QStringLiteral("Verdien 2 sterre om die volgende fase te ontsluit. Voltooi al 3 fases "
                           "om \u2019n nuwe vlak oop te maak.")),
        13, "#B7C1E6", false, column));

    auto* fold =
        new QPushButton((foldOpen_ ? QStringLiteral("\u25BE  ") : QStringLiteral("\u25B8  ")) +
                            tr2(QStringLiteral("How to earn your stars"),
                                QStringLiteral("Hoe om jou sterre te verdien")),
                        column);
    fold->setObjectName(QStringLiteral("arcade-levels-how"));
    fold->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:#72F2CE;"
                                       "border:none;text-align:left;font-size:14px;"
                                       "font-weight:700;}"));
    // The click rebuilds the page that holds this very button, which works because the old page is
    // only deleted later.
    connect(fold, &QPushButton::clicked, this, [this] {
        foldOpen_ = !foldOpen_;
        render();
    });
    v->addWidget(fold);
    if (foldOpen_) {
        const bool af = language_ == QLatin1String("af");
        v->addWidget(levelsLabel(
            tr2(QStringLiteral(
                    "Earn 1 Razur per star after completing all 3 stages of a level. Each "
                    "level pays once after online confirmation; daily and monthly limits "
                    "apply."),
                QStringLiteral("Verdien 1 Razur per ster nadat jy al 3 fases van \u2019n vlak "
                               "voltooi het. Elke vlak betaal een keer n\u00E1 aanlyn bevestiging; "
                               "daaglikse en maandelikse perke geld.")),
            13, "#DCE3FF", false, column));
        // These bounds are plain text and are not used to count stars, so they have to match the
        // scoring rule by hand. By them 75% earns 1 star and a retry, while 85% earns 2 and opens
        // the next stage.
        v->addWidget(levelsLabel(
            af ? QStringLiteral("60\u201379%: 1 ster \u00B7 Probeer weer\n80\u201399%: 2 sterre "
                                "\u00B7 Volgende fase ontsluit\n100%: 3 sterre \u00B7 Perfek!")
               : QStringLiteral("60\u201379%: 1 star \u00B7 Try again\n80\u201399%: 2 stars "
                                "\u00B7 Next stage unlocked\n100%: 3 stars \u00B7 Perfect!"),
            13, "#FFD477", true, column));
        v->addWidget(levelsLabel(scoringRule(in_.game.id, af), 13, "#DCE3FF", false, column));
    }
    if (progress_)
        for (int level = 1; level <= 5; ++level)
            v->addWidget(levelCard(level, column));
    v->addStretch(1);

    // The old page may hold the button whose click is rendering now: it goes once that ends.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    // The scroll area takes ownership of the page. The old one has to be taken out first, because
    // setWidget() deletes at once any widget it still holds.
    scroll_->setWidget(page);
    page_ = page;
    // Puts the reader back where they were, so a click further down does not jump to the top. The
    // bar clamps the value to its range, so a position beyond the end of a shorter page is cut
    // back.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// Both screens get all their inputs from one typed argument in the options and ignore the context.
// They are created without a parent, so whoever pushes them has to place them.
void registerArcadeStageScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("ArcadeLaunchLevels"),
                           [](const ui::ScreenContext&, const QVariantMap& o) -> QWidget* {
                               return new ArcadeLaunchLevels(
                                   ui::screenArgument(o, kArcadeLaunchLevels));
                           });
    registry.addPushedOnly(QStringLiteral("ArcadeStageResult"),
                           [](const ui::ScreenContext&, const QVariantMap& o) -> QWidget* {
                               return new ArcadeStageResult(
                                   ui::screenArgument(o, kArcadeStageResult));
                           });
}

} // namespace tessaly::arcade
