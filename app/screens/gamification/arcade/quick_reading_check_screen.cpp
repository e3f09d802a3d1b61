/*
 * Shows a short reading check as one widget that moves through an introduction, the passage, the
 * questions and the results. The screen keeps no progress of its own: run_ holds the phase,
 * answers, result and save state, button presses call into it, and its changed signal makes
 * rebuild() put a new page into the frame. Leaving goes through leave(), which asks first if a
 * result is unsaved, and ends in closeWith(), which hands the result to a callback or to the
 * navigator. The closing_ and asking_ flags keep rebuilds, repeated dialogs and a second close
 * from interfering.
 */
#include "app/screens/gamification/arcade/quick_reading_check_screen.h"

#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/check_page_parts.h"
#include "app/screens/gamification/arcade/widgets/stage_visuals.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::arcade {

namespace {

// A relative path, joined to the asset bundle folder when the introduction is built.
const QString kCheckAstronaut = QStringLiteral("assets/images/arcade/astronaut_cow.png");

// Gives back the page and, through the reference argument, its layout, so each page builder starts
// from the same spacing. The page has no parent yet; it gets its place when rebuild() hands it to
// the frame. The translucent background lets whatever the frame paints show through.
QWidget* readingColumn(QVBoxLayout*& box) {
    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TranslucentBackground);
    box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    return page;
}

} // namespace

// A null clock is replaced by the system clock and a null random generator by Qt's global one, so
// a caller needs to pass them only to control timing or chance.
QuickReadingCheckScreen::QuickReadingCheckScreen(QuickReadingCheckLaunch launch,
                                                 std::shared_ptr<ReadingCheckClock> clock,
                                                 QRandomGenerator* random, QWidget* parent)
    : QWidget(parent), launch_(std::move(launch)) {
    setObjectName(QStringLiteral("quickReadingCheckScreen"));
    if (!clock)
        clock = std::make_shared<SystemReadingCheckClock>();
    // run_ must exist before the frame is built, because say() asks run_ for the language and the
    // frame's labels already go through say().
    run_ = new QuickReadingCheckRun(launch_.inputs, std::move(clock),
                                    random ? *random : *QRandomGenerator::global(), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The frame's back button goes through leave(), not straight to closeWith(), so it stays
    // usable after a failed save and still asks about the unsaved result.
    frame_ = new CheckPageFrame(
        say("Back to Arcade", "Terug na Arcade"), [this] { leave(); }, 680, this);
    frame_->backButton()->setObjectName(QStringLiteral("readingCheckBack"));
    frame_->setTitle(say("Quick Reading Check", "Vinnige leestoets"));
    outer->addWidget(frame_);
    connect(run_, &QuickReadingCheckRun::changed, this, [this] { rebuild(); });
    // Only the active state counts as active; inactive, hidden and suspended all reach run_ as
    // false.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                run_->setApplicationActive(state == Qt::ApplicationActive);
            });
    // The first page is built by hand, since no changed signal is needed to bring up the
    // introduction.
    rebuild();
}

// The application object outlives this screen, so its signal is cut before anything is torn down;
// a state change can then no longer reach run_ through the lambda. run_ is closed after that, also
// when the widget is destroyed without passing through closeWith().
QuickReadingCheckScreen::~QuickReadingCheckScreen() {
    disconnect(qGuiApp, nullptr, this, nullptr);
    run_->close();
}

// Picks one of the two texts by the language run_ holds. The literals are read as UTF-8, which the
// Afrikaans apostrophes, dashes and accented letters rely on.
QString QuickReadingCheckScreen::say(const char* en, const char* af) const {
    return run_->tr(QString::fromUtf8(en), QString::fromUtf8(af));
}

// Builds the whole page anew on each change, so anything kept only in a widget, such as an opened
// story, is lost; what must last belongs in run_. Once closing_ is set nothing is rebuilt, which
// matters because closeWith() sets it before it closes run_.
void QuickReadingCheckScreen::rebuild() {
    if (closing_)
        return;
    // The back button is locked for the time of a save, matching leave(), which refuses to act
    // then as well.
    frame_->setBackEnabled(!run_->saving());
    QWidget* body = nullptr;
    switch (run_->phase()) {
    case QuickReadingCheckRun::Phase::intro:
        body = introduction();
        break;
    case QuickReadingCheckRun::Phase::reading:
        body = reading();
        break;
    case QuickReadingCheckRun::Phase::questions:
        body = questions();
        break;
    case QuickReadingCheckRun::Phase::results:
        body = results();
        break;
    }
    frame_->setBody(body);
}

QWidget* QuickReadingCheckScreen::introduction() {
    QVBoxLayout* box = nullptr;
    QWidget* page = readingColumn(box);
    auto* picture = new QLabel(page);
    const QPixmap astronaut(
        QDir(utils::AssetManifestCache::bundleFolder()).filePath(kCheckAstronaut));
    // If the image cannot be loaded the label stays empty and the rest of the introduction still
    // works.
    if (!astronaut.isNull())
        picture->setPixmap(
            astronaut.scaled(140, 140, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    box->addWidget(picture);
    box->addWidget(checkText(say("Read. Explore. Discover.", "Lees. Verken. Ontdek."), 24, page,
                             true, QStringLiteral("white"), Qt::AlignCenter));
    box->addWidget(checkText(
        say("Read at your own pace. Answer questions about the text and match words. You can look "
            "back at the text. Beginning readers may need an adult to explain the instructions; if "
            "the text is too difficult, stop and practise together instead.",
            "Lees teen jou eie pas. Beantwoord vrae oor die teks en pas woorde. Jy kan weer na die "
            "teks kyk. ’n Volwassene kan die instruksies vir beginnerlesers verduidelik; as die "
            "teks te moeilik is, stop en oefen eerder saam."),
        15, page, false, QStringLiteral("#D5DFEF")));
    box->addWidget(checkText(
        say("Reading time is self-timed. This check measures performance in this activity; it "
            "does not diagnose a condition or measure spoken reading accuracy.",
            "Leestyd word self gemeet. Hierdie toets meet prestasie in hierdie aktiwiteit; dit "
            "diagnoseer nie ’n toestand of meet mondelinge leesakkuraatheid nie."),
        13, page, false, QStringLiteral("#C1BDD7")));
    auto* start = new SpaceButton(
        say("Start reading", "Begin lees"), [this] { run_->startReading(); }, QStringLiteral("▶"),
        QColor::fromRgba(space::kGold), 16, page);
    start->setObjectName(QStringLiteral("startReading"));
    box->addWidget(start);
    return page;
}

QWidget* QuickReadingCheckScreen::reading() {
    QVBoxLayout* box = nullptr;
    QWidget* page = readingColumn(box);
    const ArcadeReadingPassage& passage = run_->passage();
    box->addWidget(checkText(passage.title, 22, page, true));
    auto* text = checkText(passage.text, 19, page);
    text->setObjectName(QStringLiteral("reading-check-passage"));
    // Lets the reader select the text with the mouse, but not edit it.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(text);
    box->addWidget(checkText(say("Take your time. Tap when you have read the whole story.",
                                 "Neem jou tyd. Tik wanneer jy die hele storie gelees het."),
                             14, page, false, QStringLiteral("#C1BDD7")));
    auto* done = new SpaceButton(
        say("Done reading", "Klaar gelees"), [this] { run_->doneReading(); }, QStringLiteral("✓"),
        QColor::fromRgba(space::kGold), 16, page);
    done->setObjectName(QStringLiteral("doneReading"));
    // The paused state is read only while the page is built, so the button follows a pause or
    // resume through the rebuild that a changed signal triggers.
    done->setEnabled(!run_->paused());
    box->addWidget(done);
    return page;
}

QWidget* QuickReadingCheckScreen::questions() {
    QVBoxLayout* box = nullptr;
    QWidget* page = readingColumn(box);
    const int answered = run_->answered();
    const int total = run_->questionCount();
    // The count names the question being asked, while the bar below shows those already answered.
    // With 2 of 5 answered the text reads "Question 3 / 5" and the bar stands at 2 of 5.
    auto* count = checkText(say("Question ", "Vraag ") + QString::number(answered + 1) +
                                QStringLiteral(" / ") + QString::number(total),
                            14, page, true, QStringLiteral("#FFD782"));
    count->setObjectName(QStringLiteral("readingQuestionCount"));
    box->addWidget(count);
    auto* bar = new QProgressBar(page);
    bar->setRange(0, total);
    bar->setValue(answered);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(
        QStringLiteral("QProgressBar{background:#3A365F;border:none;border-radius:4px;}"
                       "QProgressBar::chunk{background:#FFD782;border-radius:4px;}"));
    box->addWidget(bar);
    const ArcadeReadingQuestion& question = run_->question();
    auto* prompt = checkText(question.prompt, 20, page, true);
    prompt->setObjectName(QStringLiteral("reading-question-") + question.id);
    box->addWidget(prompt);
    const QStringList options = run_->options();
    for (qsizetype i = 0; i < options.size(); ++i) {
        // The option is copied into the button's lambda because the list is local and gone by the
        // time the button is pressed. The answer is sent as its text, not its index, so the order
        // shown has no effect on it.
        const QString option = options.at(i);
        auto* button = new SpaceButton(
            option, [this, option] { run_->answer(option); }, QString(), QColor::fromRgb(0x8CDFF7),
            16, page);
        button->setObjectName(QStringLiteral("readingOption%1").arg(i));
        button->setEnabled(!run_->paused());
        box->addWidget(button);
    }
    auto* look = new QToolButton(page);
    look->setObjectName(QStringLiteral("lookBack"));
    look->setText(QStringLiteral("▸ ") + say("Look back at the story", "Kyk weer na die storie"));
    look->setCheckable(true);
    look->setStyleSheet(QStringLiteral("QToolButton{color:#8CDFF7;font-size:14px;font-weight:700;"
                                       "background:transparent;border:none;}"));
    auto* story = checkText(run_->passage().text, 16, page, false, QStringLiteral("#D5DFEF"));
    story->setObjectName(QStringLiteral("lookBackStory"));
    story->setVisible(false);
    // Using the story label as the context object ends the connection when that label is
    // destroyed, so the handler cannot touch it afterwards. The arrow is set again with the text
    // because both share one string.
    connect(look, &QToolButton::toggled, story, [look, story, this](bool open) {
        story->setVisible(open);
        look->setText((open ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) +
                      say("Look back at the story", "Kyk weer na die storie"));
    });
    box->addWidget(look);
    box->addWidget(story);
    return page;
}

QWidget* QuickReadingCheckScreen::results() {
    QVBoxLayout* box = nullptr;
    QWidget* page = readingColumn(box);
    // This page may only be built in a phase where run_ holds a result, since the optional is
    // dereferenced without a test.
    const QuickReadingCheckResult& r = *run_->result();
    const double c = r.accuracyFor(QStringLiteral("comprehension"));
    const double w = r.accuracyFor(QStringLiteral("word_recognition"));
    // Turns a skill's share back into a count of correct answers by multiplying it with the number
    // of questions for that skill. With 3 questions and a share of 0.6667 the product is about 2.0
    // and the row reads "2 / 3". Rounding is needed because a product just under 2 would otherwise
    // be cut to 1.
    const auto skillRow = [&](const QString& skill, const QString& name) {
        int n = 0;
        for (const ArcadeReadingQuestion& q : r.passage.questions)
            n += q.skill == skill ? 1 : 0;
        const double share = r.accuracyFor(skill);
        const qint64 k = std::llround(n * share);
        return checkSkillRow(name, QString::number(k) + QStringLiteral(" / ") + QString::number(n),
                             share, page);
    };
    box->addWidget(
        checkText(QStringLiteral("📖"), 34, page, false, QStringLiteral("white"), Qt::AlignCenter));
    box->addWidget(checkText(say("Your reading check", "Jou leestoets"), 22, page, true));
    box->addWidget(
        skillRow(QStringLiteral("comprehension"), say("Story understanding", "Storiebegrip")));
    box->addWidget(
        skillRow(QStringLiteral("word_recognition"), say("Word matching", "Woordpassing")));
    // The speed is optional: without a value the line explains that the reading time was too
    // short, instead of showing a number.
    const std::optional<qint64> wpm = r.selfTimedWpm();
    auto* speed =
        checkText(wpm ? say("Self-timed reading: ", "Selfgemete lees: ") + QString::number(*wpm) +
                            say(" words per minute", " woorde per minuut")
                      : say("Reading speed was not shown because the reading time was too short to "
                            "interpret.",
                            "Leesspoed word nie gewys nie omdat die leestyd te kort was om te "
                            "interpreteer."),
                  15, page, false, QStringLiteral("#D5DFEF"));
    speed->setObjectName(QStringLiteral("readingSpeedLine"));
    box->addWidget(speed);

    // Names the higher of the two shares, with a tie going to story understanding. If either share
    // reaches 0.7 the named one does too, so the sentence below never praises the weaker skill.
    const QString label = c >= w ? say("Understanding the story", "Om die storie te verstaan")
                                 : say("Matching written words", "Om geskrewe woorde te pas");
    const QString strengths =
        c >= 0.7 || w >= 0.7
            ? say("A strength in this check: ", "’n Sterk punt in hierdie toets: ") + label +
                  QStringLiteral(".")
            : say("You completed the check. Your answers help us choose useful practice.",
                  "Jy het die toets voltooi. Jou antwoorde help ons om nuttige oefening te kies.");
    // Comprehension is looked at first, and word matching only once comprehension reaches 0.8.
    // With c = 0.75 and w = 0.9 the strength is word matching and the advice is about the story;
    // with c = 0.9 and w = 0.75 the advice turns to words; with both at 0.8 or more it suggests
    // another challenge.
    const QString developing =
        c < 0.8 ? say("Try Story Detective in Reading Booster. Look for clues in the text before "
                      "choosing.",
                      "Probeer Story Detective in Reading Booster. Soek leidrade in die teks "
                      "voordat jy kies.")
        : w >= 0.8 ? say("You understood this story well. Try another reading challenge.",
                         "Jy het hierdie storie goed verstaan. Probeer nog ’n leesuitdaging.")
                   : say("Try Quan-dra Words or Spelling Bee to explore similar words.",
                         "Probeer Quan-dra Words of Spelling Bee om soortgelyke woorde te verken.");
    box->addWidget(
        checkText(say("STRENGTHS", "STERK PUNTE"), 13, page, true, QStringLiteral("#FFD782")));
    auto* strengthsLine = checkText(strengths, 15, page);
    strengthsLine->setObjectName(QStringLiteral("readingStrengths"));
    box->addWidget(strengthsLine);
    box->addWidget(checkText(say("DEVELOPING SKILLS", "VAARDIGHEDE OM TE ONTWIKKEL"), 13, page,
                             true, QStringLiteral("#FFD782")));
    auto* developingLine = checkText(developing, 15, page);
    developingLine->setObjectName(QStringLiteral("readingDeveloping"));
    box->addWidget(developingLine);
    // Not every passage has vocabulary questions, so the row is added only if there is at least
    // one; otherwise it would read "0 / 0".
    const bool vocabulary =
        std::any_of(r.passage.questions.begin(), r.passage.questions.end(),
                    [](const ArcadeReadingQuestion& q) { return q.skill == u"vocabulary"; });
    if (vocabulary)
        box->addWidget(skillRow(QStringLiteral("vocabulary"),
                                say("Vocabulary in context", "Woordeskat in konteks")));
    box->addWidget(checkText(say("RECOMMENDED PRACTICE", "AANBEVOLE OEFENING"), 13, page, true,
                             QStringLiteral("#FFD782")));
    box->addWidget(
        checkText(say("Reading Booster: practise words, spelling and story understanding.",
                      "Reading Booster: oefen woorde, spelling en storiebegrip."),
                  15, page));
    // Both the practice button and the lower back button wait for a finished save, so neither can
    // drop the result. After a failed save the ways on are the retry button and the back button in
    // the frame.
    const bool done = run_->saved() && !run_->saving();
    auto* practice = new SpaceButton(
        say("Open Reading Booster", "Maak Reading Booster oop"),
        [this] {
            // The callback is optional, and pressing the button without one does nothing. This
            // screen does not close itself here.
            if (launch_.onOpenPractice)
                launch_.onOpenPractice();
        },
        QStringLiteral("🚀"), QColor::fromRgb(0x8CDFF7), 15, page);
    practice->setObjectName(QStringLiteral("openReadingBooster"));
    practice->setEnabled(done);
    box->addWidget(practice);
    box->addWidget(checkText(
        say("Word matching checks visual matching, not decoding. These few questions are not age "
            "norms. Self-timing does not measure oral fluency or spoken accuracy.",
            "Woordpassing toets visuele passing, nie dekodering nie. Hierdie paar vrae is nie "
            "ouderdomsnorme nie. Selftydmeting meet nie mondelinge vlotheid of "
            "uitspraakakkuraatheid nie."),
        13, page, false, QStringLiteral("#C1BDD7")));
    box->addWidget(checkText(say("Tessaly performance indicators · This is one short activity, not "
                                 "a clinical assessment.",
                                 "Tessaly-prestasieaanwysers · Dit is een kort aktiwiteit, nie ’n "
                                 "kliniese evaluering nie."),
                             12, page, false, QStringLiteral("#C1BDD7")));
    QString status;
    // The order matters: a save in progress hides an earlier error, so a retry shows the saving
    // text and not the old failure.
    if (run_->saving())
        status = say("Saving your reading check…", "Jou leestoets word gestoor…");
    else if (run_->saveError())
        status = *run_->saveError();
    else if (run_->saved())
        status = say("Reading check saved.", "Leestoets gestoor.");
    auto* statusLine = checkText(status, 15, page, true, QStringLiteral("#FFD782"));
    statusLine->setObjectName(QStringLiteral("readingSaveStatus"));
    box->addWidget(statusLine);
    // Retry is offered only when a save has failed and no new one is running, which keeps a second
    // press from starting another save.
    if (run_->saveError() && !run_->saving()) {
        auto* retry = new SpaceButton(
            say("Retry save", "Probeer weer stoor"), [this] { run_->save(); }, QStringLiteral("↻"),
            QColor::fromRgba(space::kGold), 15, page);
        retry->setObjectName(QStringLiteral("retrySave"));
        box->addWidget(retry);
    }
    // The reward appears only after the result is saved and only if the session earned practice
    // points.
    if (run_->saved() && r.session.practiceXp > 0) {
        auto* burst = new ArcadePracticeXpBurst(r.session.practiceXp, run_->afrikaans(), page);
        burst->setObjectName(QStringLiteral("practice-xp-") + run_->sessionId());
        box->addWidget(burst);
    }
    auto* back = new SpaceButton(
        say("Back to Arcade", "Terug na Arcade"), [this] { closeWith(run_->result()); },
        QStringLiteral("←"), QColor::fromRgb(0xB7A0FF), 15, page);
    back->setObjectName(QStringLiteral("backToArcade"));
    back->setEnabled(done);
    box->addWidget(back);
    return page;
}

// The common way out for the frame's back button and the back gesture. Only an unsaved result
// brings up the question; in other cases the screen closes at once with whatever run_ holds, which
// may be no result.
void QuickReadingCheckScreen::leave() {
    if (closing_ || asking_ || run_->saving())
        return;
    if (run_->unsavedResult()) {
        ui::runOn(this, askToLeave());
        return;
    }
    closeWith(run_->result());
}

// Returns false in every case because the screen does its own closing: leave() either pops it
// through closeWith() or starts the question, whose answer comes later.
bool QuickReadingCheckScreen::routeMayClose() {
    // While saving the back gesture is refused; with an unsaved result it asks first.
    if (!closing_)
        leave();
    return false;
}

// asking_ stays set while the dialog is open, so pressing back again cannot open a second one. The
// saving state is tested again after the wait because a save may have begun in the meantime; the
// screen then stays open.
async::OwnedTask QuickReadingCheckScreen::askToLeave() {
    asking_ = true;
    auto asked = confirmLeavingUnsaved(this, run_->afrikaans());
    const bool leaving = co_await std::move(asked);
    asking_ = false;
    if (leaving && !run_->saving())
        closeWith(run_->result());
}

// Runs its work once, however many paths reach it. The result is taken by value, so it does not
// depend on run_ after run_ is closed.
void QuickReadingCheckScreen::closeWith(std::optional<QuickReadingCheckResult> result) {
    if (closing_)
        return;
    closing_ = true;
    run_->close();
    // A close callback takes precedence over the navigator, and then no pop happens here. Without
    // one, the navigator gets the result, or an invalid QVariant if there is none, so a caller
    // must check before converting it.
    if (close_) {
        close_(std::move(result));
        return;
    }
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop(result ? QVariant::fromValue(*result) : QVariant());
}

// Registered as a screen that is only pushed, with its launch data taken from the arguments. The
// clock, random generator and parent are left at the constructor's defaults.
void registerQuickReadingCheckScreen(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("QuickReadingCheckScreen"),
                           [](const ui::ScreenContext&, const QVariantMap& o) -> QWidget* {
                               return new QuickReadingCheckScreen(
                                   ui::screenArgument(o, kQuickReadingCheckLaunch));
                           });
}

} // namespace tessaly::arcade
