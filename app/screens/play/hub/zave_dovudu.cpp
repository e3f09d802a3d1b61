/*
 * Draws the lesson hub page from a shared state object and gives that state a way back to the
 * screen. The state reaches the page only through the host object defined first, which opens
 * routes, dialogs and notices and plays cues; the page listens to the state's changed signal and
 * answers it by building a new page widget and dropping the old one. Button presses travel the
 * other way, as detached tasks started on the state. Widget pointers kept as members therefore
 * last only until the next rebuild, while guide targets, the audio controller and the state
 * survive it. The constructor wires everything and draws once, and the first show event starts the
 * loading. The last function registers the hub and the eye exercise screen with the screen
 * registry.
 */
#include "app/screens/play/hub/zave_dovudu.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/play/game_audio_controller.h"
#include "app/onboarding/lesson_guides.h"
#include "app/screens/play/flash_speed_adjuster.h"
#include "app/screens/play/hub/eye_kinetics_screen.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_adventure.h"
#include "app/screens/play/presentation/lesson_earnings_counter.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "app/screens/support/vessa_help.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/text_label.h"
#include "app/widgets/player_portrait.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::play {

namespace {

const char* kPage = "background: #0B1033; color: white;";

// One row of fixed card text. The section ties the row to a progress index, and through that index
// to its place in the required list and its done flag.
struct StepText {
    LessonSection section;
    const char* title;
    const char* description;
    QStyle::StandardPixmap icon;
    const char* primary;
};

// Row order is the order in which cards are laid out, while the number printed on a card comes
// from its position in the state's required list. A section missing from this table gets no card
// even if it is required.
const StepText kStepTexts[] = {
    {LessonSection::eyes, "Eye Kinetics", "Warm up your eyes with this week’s activities.",
     QStyle::SP_DesktopIcon, "Let’s go"},
    {LessonSection::perceptReading, "Perceptual Reading", "Spot it. Read it. Build your focus.",
     QStyle::SP_FileDialogContentsView, "Let’s go"},
    {LessonSection::perceptSpelling, "Perceptual Spelling",
     "Catch the word, then type what you saw.", QStyle::SP_MediaSeekForward, "Let’s go"},
    {LessonSection::writing, "Write Words", "Grab your book and practise writing your words.",
     QStyle::SP_FileDialogDetailedView, "Let’s go"},
    {LessonSection::spelling, "Spelling", "A quick flash. A little memory. Your best spelling.",
     QStyle::SP_DialogApplyButton, "Let’s go"},
    {LessonSection::ticket, "Ticket Flash", "Watch the ticket and find the matching letter.",
     QStyle::SP_FileIcon, "Let’s go"},
    {LessonSection::reading, "Reading & Comprehension",
     "Read your story, then show what you understood.", QStyle::SP_DirOpenIcon, "Let’s go"},
    {LessonSection::practice, "Practice Spelling",
     "Try your words again at your own practice speed.", QStyle::SP_BrowserReload,
     "Adjust & Start"},
    {LessonSection::kito, "K.I.T.O.s (Sight Words)", "Power up your instant word recognition.",
     QStyle::SP_MediaPlay, "Adjust & Start"},
};

// A line "label: value"; without `keep` an empty or "N/A" value drops it.
void statLine(QStringList& lines, const char* label, const QString& value, bool keep = false) {
    // Blank is judged on the trimmed text, but "N/A" is compared exactly, so "  " is dropped while
    // " N/A" with a leading space is kept.
    if (!keep && (value.trimmed().isEmpty() || value == s("N/A")))
        return;
    lines.append(s(label) + s(": ") + value);
}

// Opens the dialog and answers its result, then deletes it. Not deleted on close: that
// deletion runs before the queued resumption of its finished signal, which then never comes.
QCoro::Task<int> dialogAnswer(QDialog* dialog) {
    // open() returns at once, so the event loop keeps running and the coroutine sleeps until
    // finished delivers the result code.
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    dialog->deleteLater();
    co_return result;
}

// Only a missing or zero-length value becomes "N/A"; a string of spaces is returned as it is.
QString orNa(const std::optional<QString>& v) {
    return v && !v->isEmpty() ? *v : s("N/A");
}

// Routes, dialogs, notices and audio of one hub page.
class ScreenHost : public PlayHubHost {
public:
    explicit ScreenHost(ZaveDovudu* screen) : screen_(screen) {}
    void setAudio(GameAudioController* audio) { audio_ = audio; }

    // Finds the navigator from the page's place in the widget tree and waits until the pushed
    // route is closed with a result. If the page is gone or sits under no navigator it throws, and
    // since this is a coroutine the exception reaches the caller when the task is awaited.
    QCoro::Task<QVariant> pushRoute(QString route, QVariantMap arguments) override {
        app::Navigator* nav = screen_ ? app::Navigator::of(screen_) : nullptr;
        if (!nav)
            throw TessalyException(s("The lesson is not on screen."));
        app::RouteHandle handle = nav->pushNamed(route, arguments);
        // The result task is kept in a local so that it lives in the coroutine frame for as long
        // as the pushed route is open.
        auto result = handle.result();
        QVariant answer = co_await std::move(result);
        co_return answer;
    }
    // Works like pushRoute but also has to carry a callback. The callback is wrapped in a QVariant
    // under "onCompleted", replacing any entry of that name, and the factory in
    // registerPlayHubScreens unwraps it under the same key, so the two spellings must stay equal.
    QCoro::Task<QVariant> openEyeKinetics(QVariantMap arguments,
                                          SectionCompletion onCompleted) override {
        app::Navigator* nav = screen_ ? app::Navigator::of(screen_) : nullptr;
        if (!nav)
            throw TessalyException(s("The lesson is not on screen."));
        arguments.insert(s("onCompleted"), QVariant::fromValue(onCompleted));
        app::RouteHandle handle = nav->pushScreen(s("EyeKineticsScreen"), arguments);
        auto result = handle.result();
        QVariant answer = co_await std::move(result);
        co_return answer;
    }
    // Shows the word list and reports which button ended the dialog. The dialog's own result code
    // is ignored: the answer is read from a shared value that starts as Close, so the Close
    // button, Escape and closing the window all give Close without extra handling.
    QCoro::Task<WritingChoice> writingPrompt(QString title, QStringList words,
                                             bool offerSpelling) override {
        if (!screen_)
            co_return WritingChoice::Close;
        auto* dialog = new QDialog(screen_);
        dialog->setWindowTitle(title);
        dialog->setObjectName(s("WritingPrompt"));
        auto* layout = new QVBoxLayout(dialog);
        auto* heading = new QLabel(title, dialog);
        heading->setFont(lessonFont(s("Sen"), 18, 800));
        layout->addWidget(heading);
        if (words.isEmpty()) {
            layout->addWidget(new QLabel(s("No words found in the spelling file."), dialog));
        } else {
            auto* list = new QListWidget(dialog);
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            for (const QString& word : words)
                list->addItem(s("☐  ") + word);
            const QScreen* screen = QGuiApplication::primaryScreen();
            // The list takes at least 45 percent of the free screen height, so 800 pixels give
            // int(360.0) = 360; with no screen known it falls back to 300.
            list->setMinimumHeight(screen ? int(screen->availableSize().height() * 0.45) : 300);
            layout->addWidget(list);
        }
        auto* buttons = new QHBoxLayout;
        auto* close = new QPushButton(s("Close"), dialog);
        buttons->addWidget(close);
        // Shared between the button handlers and this coroutine, because the handlers belong to
        // the dialog and the value is read after the dialog has been handed over for deletion.
        auto choice = std::make_shared<WritingChoice>(WritingChoice::Close);
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
        if (offerSpelling) {
            auto* spelling = new QPushButton(s("Open Spelling"), dialog);
            QObject::connect(spelling, &QPushButton::clicked, dialog, [dialog, choice] {
                *choice = WritingChoice::OpenSpelling;
                // accept() must follow the assignment, since it emits the finished signal that
                // lets the waiting coroutine go on to read the choice.
                dialog->accept();
            });
            buttons->addWidget(spelling);
        }
        auto* done = new QPushButton(s("Mark as Completed"), dialog);
        done->setObjectName(s("MarkCompleted"));
        QObject::connect(done, &QPushButton::clicked, dialog, [dialog, choice] {
            *choice = WritingChoice::Completed;
            dialog->accept();
        });
        buttons->addWidget(done);
        layout->addLayout(buttons);
        auto answer = dialogAnswer(dialog);
        co_await std::move(answer);
        const auto picked = *choice;
        co_return picked;
    }
    // Waits until the result panel has been closed. The builder is handed a close function and
    // moves it into the panel's only action, so that button is what ends the wait from inside the
    // panel.
    QCoro::Task<void> writingResult(gamification::SectionRewardFeedback feedback,
                                    int wordCount) override {
        if (!screen_)
            co_return;
        auto show =
            showLessonResultDialog(screen_, [feedback, wordCount](std::function<void()> close) {
                LessonResultPanel::Inputs in;
                in.title = s("Write words");
                in.headline = s("Words worth celebrating!");
                in.message = s("Writing practice complete. Keep those words growing!");
                in.statusText = feedback.message();
                in.rewardFeedback = feedback;
                in.metricValue = QString::number(wordCount);
                in.metricLabel = s("Words in this lesson");
                auto* back = LessonResultAction::closing(
                    s("Back to lesson"), std::move(close),
                    QApplication::style()->standardIcon(QStyle::SP_ArrowForward));
                back->setObjectName(s("BackToLesson"));
                in.actions = {back};
                return new LessonResultPanel(std::move(in));
            });
        co_await std::move(show);
    }
    // Asks for a flash time in milliseconds. An empty result means the learner cancelled or the
    // page is gone; accepting without touching the adjuster returns initialMs, because the shared
    // value is seeded with it.
    QCoro::Task<std::optional<qint64>> practiceSpeed(qint64 initialMs) override {
        if (!screen_)
            co_return std::nullopt;
        auto* dialog = new QDialog(screen_);
        dialog->setWindowTitle(s("Practice Spelling Speed"));
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(new QLabel(s("Practice Spelling Speed"), dialog));
        auto chosen = std::make_shared<qint64>(initialMs);
        auto* adjuster = new FlashSpeedAdjuster(
            int(initialMs), [chosen](int ms) { *chosen = ms; }, dialog);
        layout->addWidget(adjuster);
        auto* buttons = new QDialogButtonBox(dialog);
        buttons->addButton(s("Cancel"), QDialogButtonBox::RejectRole);
        auto* start = buttons->addButton(s("Start Practice"), QDialogButtonBox::AcceptRole);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        // The click is handled here and the button box's accepted signal is left unconnected, so
        // the dialog closes only after the adjuster has validated its input. Wiring accepted to
        // accept() as well would bypass that check.
        QObject::connect(start, &QPushButton::clicked, dialog, [dialog, adjuster] {
            if (adjuster->validate())
                dialog->accept();
        });
        layout->addWidget(buttons);
        auto answer = dialogAnswer(dialog);
        const int result = co_await std::move(answer);
        if (result != QDialog::Accepted)
            co_return std::nullopt;
        const qint64 picked = *chosen;
        co_return picked;
    }
    // Combines a file choice with a flash time in one dialog. Both parts live in one shared choice
    // seeded with the incoming values, so whatever the learner leaves alone comes back unchanged;
    // cancelling returns nothing at all, even if something was altered first.
    QCoro::Task<std::optional<SightWordsChoice>>
    sightWordsSetup(QStringList choices, QString selected, qint64 initialMs) override {
        if (!screen_)
            co_return std::nullopt;
        auto* dialog = new QDialog(screen_);
        dialog->setWindowTitle(s("K.I.T.O.s (Sight Words)"));
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(new QLabel(s("K.I.T.O.s (Sight Words)"), dialog));
        layout->addWidget(new QLabel(s("Sight words file"), dialog));
        auto* files = new QComboBox(dialog);
        files->addItems(choices);
        files->setCurrentText(selected);
        layout->addWidget(files);
        auto choice = std::make_shared<SightWordsChoice>(SightWordsChoice{selected, initialMs});
        // Connected after the list has been filled, so filling it does not touch the seeded
        // choice. A blank entry is ignored and the last usable file name stays.
        QObject::connect(files, &QComboBox::currentTextChanged, dialog, [choice](const QString& f) {
            if (!f.trimmed().isEmpty())
                choice->file = f;
        });
        auto* adjuster = new FlashSpeedAdjuster(
            int(initialMs), [choice](int ms) { choice->ms = ms; }, dialog);
        layout->addWidget(adjuster);
        auto* buttons = new QDialogButtonBox(dialog);
        buttons->addButton(s("Cancel"), QDialogButtonBox::RejectRole);
        auto* start = buttons->addButton(s("Start K.I.T.O.s"), QDialogButtonBox::AcceptRole);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        // As in practiceSpeed, acceptance goes through the adjuster's validation, and a refusal
        // leaves the dialog open.
        QObject::connect(start, &QPushButton::clicked, dialog, [dialog, adjuster] {
            if (adjuster->validate())
                dialog->accept();
        });
        layout->addWidget(buttons);
        auto answer = dialogAnswer(dialog);
        const int result = co_await std::move(answer);
        if (result != QDialog::Accepted)
            co_return std::nullopt;
        const auto picked = *choice;
        co_return picked;
    }
    // The text is dropped without an error when the page no longer exists, because the state can
    // still be finishing work at that point.
    void notice(QString text) override {
        if (screen_)
            screen_->showNotice(text);
    }
    // The callback is passed on to the page and runs only if the learner takes the offer; with the
    // page gone it is discarded.
    void practiceOffer(QString text, std::function<void()> onPractice) override {
        if (screen_)
            screen_->showPracticeOffer(text, std::move(onPractice));
    }
    // A cue needs both a living page and an audio controller, so a hub opened without an audio
    // service stays silent.
    void cue(QString name) override {
        if (screen_ && audio_)
            audio_->cue(name);
    }
    // The interface call returns at once, so the audio task is detached under a name instead of
    // being awaited.
    void setAudioActive(bool active) override {
        if (screen_ && audio_)
            async::detach(s("ZaveDovudu.audio"), audio_->setActive(active));
    }
    // Shows the celebration and waits for it to close. The captured inputs are copied for each
    // build and onDone is overwritten with the dialog's own close function, so a handler the
    // caller put there does not run.
    QCoro::Task<void> missionComplete(LessonCelebrationInputs inputs) override {
        if (!screen_)
            co_return;
        auto show = showLessonCelebration(screen_, [inputs](std::function<void()> close) {
            LessonCelebrationInputs in = inputs;
            in.onDone = std::move(close);
            return in;
        });
        co_await std::move(show);
    }
    // Pops the page with the given result; does nothing when the page is gone or has no navigator.
    void closeRoute(QVariant result) override {
        if (!screen_)
            return;
        if (app::Navigator* nav = app::Navigator::of(screen_))
            nav->pop(result);
    }

private:
    // A guarded pointer, because the state shares ownership of this host and can outlive the page.
    // Methods here test it before use, and the coroutines do not touch it again after they have
    // waited.
    QPointer<ZaveDovudu> screen_;
    // Borrowed from the page's unique pointer and null until setAudio is called. It is used only
    // behind a test of screen_, since the controller goes away with the page.
    GameAudioController* audio_ = nullptr;
};

} // namespace

namespace hub_text {

// Accepts both slash styles and cuts after whichever comes last. For "a/b\c.txt" the slashes are
// at 1 and 3, so the cut is 3 and the result is "c.txt". With no slash both searches give -1 and
// the whole text is returned. A blank path gives no value, but a path ending in a slash gives an
// empty string.
std::optional<QString> fileName(const std::optional<QString>& path) {
    if (!path || path->trimmed().isEmpty())
        return std::nullopt;
    const QString p = path->trimmed();
    const qsizetype cut =
        std::max(p.lastIndexOf(QLatin1Char('/')), p.lastIndexOf(QLatin1Char('\\')));
    return p.mid(cut + 1);
}

// Adds a percent sign without rescaling, so the number is taken to be on a percent scale already:
// "85" and "85.0" become "85%", "82.46" becomes "82.5%" and "0.5" becomes "0.5%". Blank text,
// "N/A", text that already ends in a percent sign and text that is not a number come back trimmed
// but otherwise unchanged.
QString formatPercent(const QString& value) {
    const QString v = value.trimmed();
    if (v.isEmpty() || v == s("N/A") || v.endsWith(QLatin1Char('%')))
        return v;
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (!ok)
        return v;
    if (n == std::floor(n))
        return QString::number(qint64(n)) + s("%");
    return QString::number(n, 'f', 1) + s("%");
}

// Anything other than the two known modes, including an empty string, reads as full page.
QString readingModeLabel(const QString& mode) {
    if (mode == s("word"))
        return s("Word-by-word");
    if (mode == s("line"))
        return s("Line-by-line");
    return s("Full page");
}

// Only the exact code "af-ZA" gives Afrikaans; every other value, including an empty one, is shown
// as South African English.
QString narrationLanguageLabel(const QString& language) {
    return language == s("af-ZA") ? s("Afrikaans") : s("English (South Africa)");
}

// Trimming first guarantees that the first piece of the split is not empty: "  Star Pilot " gives
// "Star". A blank name becomes "Explorer".
QString firstName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return s("Explorer");
    return trimmed.split(QLatin1Char(' ')).first();
}

} // namespace hub_text

// Order matters here. The services are moved into the member first, so the body must read
// services_ and not the parameter. The host exists before the state that receives it, the stack
// before the first rebuild, and the signals are connected before anything can change. Loading is
// not started here; that waits for the first show event.
ZaveDovudu::ZaveDovudu(const ui::ScreenContext& context, PlayHubServices services,
                       ZaveDovuduOpening opening, QWidget* parent)
    : QWidget(parent), context_(context), services_(std::move(services)) {
    setObjectName(s("ZaveDovudu"));
    auto host = std::make_shared<ScreenHost>(this);
    // Fetched once and kept, so that the state and the earnings counter in the bottom bar work
    // with the same rewards object.
    rewards_ = services_.rewards();
    ZaveDovuduState::Deps deps{services_.gateway(), rewards_, host, services_.preferences,
                               services_.progress};
    deps.completion = services_.completion;
    state_ = std::make_shared<ZaveDovuduState>(std::move(opening), deps);
    // Audio is optional. Without a service audio_ stays null, cues are dropped by the host and the
    // two sound buttons are shown disabled.
    if (services_.audio) {
        audioService_ = services_.audio();
        // The callbacks below capture this shared pointer by value, so the audio service lives at
        // least as long as a controller that may still call it.
        std::shared_ptr<ArcadeAudioService> sound = audioService_;
        audio_ = std::make_unique<GameAudioController>(
            [sound](QString cue) { return sound->playLessonCue(cue); },
            [sound] { return sound->playLessonMusic(); }, s("lesson_audio"),
            [sound] { return sound->stopMusic(); }, services_.preferences, false);
        // The state already holds the host by now; until this line runs, cues and audio activity
        // requests are ignored.
        host->setAudio(audio_.get());
        // Connected before load() is started, so a change signalled while loading already reaches
        // the buttons.
        connect(audio_.get(), &GameAudioController::changed, this,
                &ZaveDovudu::refreshAudioButtons);
        async::detach(s("ZaveDovudu.audio"), audio_->load());
    }
    stack_ = new QStackedLayout(this);
    setStyleSheet(s(kPage));
    // Any change in the state redraws the whole page; nothing is patched in place.
    connect(state_.get(), &ZaveDovuduState::changed, this, &ZaveDovudu::rebuild);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState st) { state_->applicationStateChanged(st); });
    // Gives the stack a page right away, so the window is not empty before loading starts.
    rebuild();
}

// The state is disposed of explicitly because its last reference may not be this one: a save
// started by leave() holds it until the write has finished.
ZaveDovudu::~ZaveDovudu() {
    state_->dispose();
    if (audio_)
        audio_->dispose();
}

// Qt sends a show event each time the page is shown again, for example after another window
// covered it and was closed. The flag makes the loading run once for the lifetime of the page.
void ZaveDovudu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_)
        return;
    // Set before the start call, so a show event that arrives while loading is under way cannot
    // start it a second time.
    started_ = true;
    async::detach(s("ZaveDovudu.start"), state_->initFromArgs());
    // The controller may be null, in which case only the state's own signal leads to later
    // rebuilds.
    if (auto controller = state_->progressCtrl())
        connect(controller.get(), &PlayProgressController::changed, this, &ZaveDovudu::rebuild,
                Qt::UniqueConnection);
}

// Card widths are fixed values worked out from the viewport, so they have to be computed again
// whenever the page changes size.
void ZaveDovudu::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

// Builds the key on first use and returns the stored one afterwards: "finish" always gives
// "lesson-guide-finish", so a name stays stable across rebuilds.
QString ZaveDovudu::lessonGuideKey(const QString& name) {
    auto it = guideKeys_.find(name);
    if (it == guideKeys_.end())
        it = guideKeys_.insert(name, s("lesson-guide-") + name);
    return it.value();
}

// Looking a name up creates its target if there is none yet, so the help can ask for a section
// that currently has no widget. The target is returned by value and anchor() binds through that
// copy, so copies must share one binding.
onboarding::TargetKey ZaveDovudu::guideTarget(const QString& name) {
    lessonGuideKey(name);
    return guideTargets_[name];
}

// Points the named guide target at a freshly built widget and returns the key for the caller to
// store on it. It has to be called again in each rebuild, because the targets outlive the widgets
// they were bound to.
QString ZaveDovudu::anchor(QWidget* widget, const QString& name) {
    guideTarget(name).bind(widget);
    return lessonGuideKey(name);
}

// Shows the text for four seconds, or writes it to the log when the page has no snack bar host.
// The text is remembered in both cases.
void ZaveDovudu::showNotice(const QString& text) {
    if (ui::SnackBarHost* bar = ui::SnackBarHost::of(this))
        bar->showNotice(text, 4000);
    else
        debugLog(s("ZaveDovudu notice: ") + text);
    lastNotice_ = text;
}

// Puts a small frame with one button over the page. Waiting notices are cleared and an earlier
// offer is deleted first, so offers do not pile up. The learner's action is passed in as a
// callback, which may be empty.
void ZaveDovudu::showPracticeOffer(const QString& text, std::function<void()> onPractice) {
    if (ui::SnackBarHost* bar = ui::SnackBarHost::of(this))
        bar->clearNotices();
    delete offer_;
    offer_ = new QFrame(this);
    offer_->setObjectName(s("PracticeOffer"));
    offer_->setStyleSheet(s("#PracticeOffer { background: #1F2A5C; border-radius: 12px; }"));
    auto* row = new QHBoxLayout(offer_);
    auto* label = new QLabel(text, offer_);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    auto* action = new QPushButton(s("Practice without rewards"), offer_);
    action->setObjectName(s("PracticeWithoutRewards"));
    // The click and the timer can both try to remove the frame, in either order; the guarded
    // pointer turns the later attempt into nothing.
    QPointer<QWidget> box = offer_;
    connect(action, &QPushButton::clicked, this, [onPractice, box] {
        // Deletion is postponed because the button now emitting its signal is a child of this
        // frame; deleting the frame directly would destroy the button in the middle of its own
        // click.
        if (box)
            box->deleteLater();
        if (onPractice)
            onPractice();
    });
    row->addWidget(action);
    // The frame is placed by hand, outside the stacked layout. In a page 360 wide and 600 high it
    // starts at x 16 and y 504, is 328 wide and 80 high, and leaves 16 pixels free at the bottom.
    offer_->setGeometry(16, height() - 96, std::max(200, width() - 32), 80);
    offer_->show();
    // The frame is a sibling of the stacked page, so it is raised to be drawn above it.
    offer_->raise();
    // The offer stays until it is taken or dismissed; after 10 s it goes by itself.
    QTimer::singleShot(10000, offer_, [box] {
        if (box)
            box->deleteLater();
    });
}

// One of three conditions is enough: the required activities are done, the last earned XP is at
// least 180, or two quests were completed today. The arcade can therefore be open while activities
// remain, and 179 XP alone does not open it.
bool ZaveDovudu::arcadeUnlocked() const {
    const PlayProgressState& p = state_->progressRead();
    return areLessonActivitiesComplete(p.done, state_->requiredProgressIndices()) ||
           p.lastXpEarned >= 180 || p.questsCompletedToday >= 2;
}

// Returns null when the section has no card at the moment. The pointer must not be kept, because
// the next rebuild replaces the card.
QWidget* ZaveDovudu::card(LessonSection section) const {
    return cards_.value(lessonSectionProgressIndex(section), nullptr);
}

// Collects the text for one card's details sheet from the saved settings and the learner's last
// results. Settings are passed with keep set, so they show even when empty, while history and
// optional files vanish when there is nothing to show. It runs when the sheet is opened, so it
// reflects the settings of that moment.
QStringList ZaveDovudu::detailLines(LessonSection section) const {
    const PlayHubSettings& st = state_->settings();
    const LearnerLessonHistory last = LearnerLessonHistory::of(state_->student());
    const QString story = state_->displayStory();
    const QString spl = hub_text::fileName(st.splPath).value_or(QString());
    QStringList l;
    // Appends to the list through a reference, so the place where a case calls it decides where
    // the two lines appear.
    const auto lang = [&] {
        statLine(l, "Language", st.language, true);
        statLine(l, "Level", st.level, true);
    };
    switch (section) {
    case LessonSection::eyes:
        statLine(l, "Program", last.eyeProgram);
        statLine(l, "Last logged", last.eyeLastLogged);
        break;
    case LessonSection::perceptReading:
        lang();
        statLine(l, "Prev file", last.perceptReadingFile);
        statLine(l, "Current file", orNa(st.perceptReadingStory), true);
        // The fallback applies only when no value is stored. With nothing stored the sheet reads
        // "Current file: N/A" and the launch title is the displayed story; with an empty string
        // stored the file still reads "N/A", but the launch title line is dropped.
        statLine(l, "Launch title", st.perceptReadingStory.value_or(story));
        statLine(l, "Speed", QString::number(st.perceptReadingWpm) + s(" WPM"), true);
        statLine(l, "Page mode", s("Full page"), true);
        statLine(l, "Last score", last.perceptReadingScore);
        break;
    case LessonSection::perceptSpelling:
        lang();
        statLine(l, "Prev file", last.perceptSpellingFile);
        statLine(l, "Current file", orNa(st.perceptSpellingFile), true);
        statLine(l, "Launch title", st.perceptSpellingFile.value_or(s("DA1")));
        statLine(l, "Flash", QString::number(st.perceptSpellingMs) + s(" ms"), true);
        statLine(l, "Last score", last.perceptSpellingScore);
        break;
    case LessonSection::writing:
        lang();
        statLine(l, "Story words", story, true);
        statLine(l, "Word list", spl);
        statLine(l, "Reading story", orNa(st.story), true);
        statLine(l, "Last logged", last.writingLastLogged);
        break;
    case LessonSection::spelling:
        lang();
        statLine(l, "Story", story, true);
        statLine(l, "Flash", QString::number(st.spellingMs) + s(" ms"), true);
        statLine(l, "SPL file", spl);
        statLine(l, "Last score", last.spellingScore);
        break;
    case LessonSection::ticket:
        statLine(l, "Enabled", st.ticketSelected ? s("Yes") : s("No"), true);
        statLine(l, "Group", st.ticketGroup, true);
        statLine(l, "Mode", st.ticketType, true);
        statLine(l, "Flash", QString::number(st.ticketSpeedMs) + s(" ms"), true);
        break;
    case LessonSection::reading: {
        lang();
        statLine(l, "Story", story, true);
        statLine(l, "Story slug", orNa(st.story), true);
        statLine(l, "TXT file", hub_text::fileName(st.txtPath).value_or(QString()));
        statLine(l, "BGP file", hub_text::fileName(st.bgpPath).value_or(QString()));
        statLine(l, "Mode", hub_text::readingModeLabel(st.readingMode), true);
        statLine(l, "WPM", QString::number(st.readingWpm) + s(" WPM"), true);
        // Narration has its own speed, preferredWpm, separate from readingWpm in the line above.
        // Switched on with af-ZA and 120 it reads "On • Afrikaans • 120 WPM".
        const QString narration = st.narrationEnabled
                                      ? s("On • ") +
                                            hub_text::narrationLanguageLabel(st.narrationLanguage) +
                                            s(" • ") + QString::number(st.preferredWpm) + s(" WPM")
                                      : s("Off");
        statLine(l, "Narration", narration, true);
        statLine(l, "Last reading score", last.readingScore);
        // An empty score or "N/A" passes through formatPercent unchanged, so statLine still
        // recognises it and leaves the line out.
        statLine(l, "Last comprehension", hub_text::formatPercent(last.comprehensionScore));
        break;
    }
    case LessonSection::practice:
        lang();
        statLine(l, "Speed", QString::number(st.practiceSpellingMs) + s(" ms"), true);
        statLine(l, "Story", story, true);
        statLine(l, "Word list", spl);
        break;
    // This section has no settings named after it; it reads the perceptSpellingAdv values, apart
    // from the previous file, which comes from the learner's history.
    case LessonSection::kito:
        lang();
        statLine(l, "Prev file", last.kitoFile);
        statLine(l, "Current file", orNa(st.perceptSpellingAdvFile), true);
        statLine(l, "Launch title", st.perceptSpellingAdvFile.value_or(s("DA1")));
        statLine(l, "Flash", QString::number(st.perceptSpellingAdvMs) + s(" ms"), true);
        break;
    }
    return l;
}

// Builds the short summaries for the setup sheet. Language with level and the story are always
// present; the others appear only when their activity is required. The literal numbers are
// progress indices of the same kind lessonSectionProgressIndex gives, so a change in that mapping
// must be repeated here.
QStringList ZaveDovudu::setupPills() const {
    const PlayHubSettings& st = state_->settings();
    const QList<int> required = state_->requiredProgressIndices();
    QStringList pills{st.language + s(" • Level ") + st.level, state_->displayStory()};
    if (required.contains(4)) {
        pills << s("Read ") + QString::number(st.readingWpm) + s(" WPM")
              << hub_text::readingModeLabel(st.readingMode);
    }
    if (required.contains(1))
        pills << s("Perc Read ") + QString::number(st.perceptReadingWpm) + s(" WPM");
    if (required.contains(2))
        pills << s("Spell ") + QString::number(st.spellingMs) + s(" ms");
    if (required.contains(5))
        pills << s("Perc Spell ") + QString::number(st.perceptSpellingMs) + s(" ms");
    // Index 4 is tested a second time only to place the narration pill after the speed pills.
    if (required.contains(4)) {
        const QString narration = st.narrationEnabled
                                      ? s("On • ") +
                                            hub_text::narrationLanguageLabel(st.narrationLanguage) +
                                            s(" • ") + QString::number(st.preferredWpm) + s(" WPM")
                                      : s("Off");
        pills << s("Narration ") + narration;
    }
    if (required.contains(8))
        pills << s("Ticket ") + st.ticketGroup + s(" • ") + st.ticketType + s(" • ") +
                     QString::number(st.ticketSpeedMs) + s(" ms");
    return pills;
}

// Builds the next page completely before removing the old one, then restores the scroll position
// and sizes the cards. It can run while a button of the old page is still handling its click,
// since such a click may change the state.
void ZaveDovudu::rebuild() {
    // Keep the list where the learner scrolled it.
    const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    // The map and the holder refer to widgets of the page about to go. Clearing them first keeps
    // card() and layoutCards() from reaching those widgets when the next page has no cards.
    cards_.clear();
    cardHolder_ = nullptr;
    QWidget* next = nullptr;
    // Loading is tested first, because the story may simply not have arrived yet and the missing
    // story page would then appear too early.
    if (state_->loading())
        next = buildWaiting();
    else if (!state_->settings().story || state_->settings().story->trimmed().isEmpty())
        next = buildMissingStory();
    else
        next = buildHub();
    if (page_) {
        stack_->removeWidget(page_);
        // Deletion is left to the event loop, since the signal that led here may come from a
        // widget inside this page.
        page_->deleteLater();
    }
    page_ = next;
    stack_->addWidget(page_);
    stack_->setCurrentWidget(page_);
    if (scroll_)
        scroll_->verticalScrollBar()->setValue(scrolled);
    layoutCards();
}

// Page shown while the state is loading. It has no back button and no cards.
QWidget* ZaveDovudu::buildWaiting() {
    // The scroll area belongs to the page being replaced; clearing the pointer makes rebuild()
    // skip restoring the position and layoutCards() return early.
    scroll_ = nullptr;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(s("Lesson Journey"), page);
    title->setFont(lessonFont(s("Kids"), 22));
    layout->addWidget(title);
    auto* busy = new QProgressBar(page);
    // With minimum and maximum both zero Qt draws a moving busy bar instead of a percentage.
    busy->setRange(0, 0);
    busy->setMaximumWidth(200);
    layout->addStretch();
    layout->addWidget(busy, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

// Shown when loading has ended without a story. It tells the learner what to do and prints the
// student slug, which together with the log line shows which learner was looked up.
QWidget* ZaveDovudu::buildMissingStory() {
    scroll_ = nullptr;
    const QString held = db::LearnerRow::text(state_->student().slug);
    // The slug from the learner row is preferred; the one the screen was opened with stands in
    // when the row has none.
    const QString slug = held.isEmpty() ? state_->opening().studentSlug : held;
    // Comparing with a default row tells the two causes apart in the log: no learner found at all,
    // or a learner without a story.
    debugLog(s("⚠️ ZaveDovudu: no story for ") + slug +
             (state_->student() == db::LearnerRow() ? s(" (no learner row)")
                                                    : s(" (learner row present)")));
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(s("Lesson Journey"), page);
    title->setFont(lessonFont(s("Kids"), 22));
    layout->addWidget(title);
    layout->addStretch();
    auto* icon = new QLabel(page);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    layout->addWidget(icon, 0, Qt::AlignCenter);
    for (const QString& text : {s("Student not set up on this device"),
                                s("Open Student Dashboard, choose Level/Story/Speed, press Save, "
                                  "then tap Play again.")}) {
        auto* label = new QLabel(text, page);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    auto* slugLine = new ui::TextLabel(s("Student slug: ") + slug, page);
    slugLine->setInk(QColor(255, 255, 255, 140));
    slugLine->setAlignment(Qt::AlignCenter);
    layout->addWidget(slugLine);
    auto* back = new QPushButton(s("Back"), page);
    // Pops directly instead of going through leave(), so no progress is saved on this path and no
    // result is given.
    connect(back, &QPushButton::clicked, this, [this] {
        if (app::Navigator* nav = app::Navigator::of(this))
            nav->pop();
    });
    layout->addWidget(back, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

// Builds the normal page from top to bottom: bar, scrolling list of cards, bottom buttons. It also
// points the member pointers for the audio buttons, scroll area, card holder and bottom buttons at
// the new widgets. The page is returned without a parent and is adopted when rebuild() adds it to
// the stack.
QWidget* ZaveDovudu::buildHub() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top bar.
    auto* top = new QWidget(page);
    top->setObjectName(s("HubTopBar"));
    auto* bar = new QHBoxLayout(top);
    auto* back = new QToolButton(top);
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setObjectName(s("HubBack"));
    connect(back, &QToolButton::clicked, this, &ZaveDovudu::leave);
    auto* title = new QLabel(s("My lesson"), top);
    title->setFont(lessonFont(s("Kids"), 22));
    auto* help = new QToolButton(top);
    help->setObjectName(s("HubHelp"));
    help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    help->setToolTip(s("How this lesson works · Ask Reze"));
    connect(help, &QToolButton::clicked, this, [this] { ui::runOn(this, showLessonHelp()); });
    music_ = new QToolButton(top);
    music_->setObjectName(s("HubMusic"));
    sounds_ = new QToolButton(top);
    sounds_->setObjectName(s("HubSounds"));
    // Without a controller the buttons are left unconnected, and refreshAudioButtons() below
    // disables them.
    if (audio_) {
        connect(music_, &QToolButton::clicked, this,
                [this] { async::detach(s("ZaveDovudu.music"), audio_->toggleMusic()); });
        connect(sounds_, &QToolButton::clicked, this,
                [this] { async::detach(s("ZaveDovudu.sounds"), audio_->toggleEffects()); });
    }
    bar->addWidget(back);
    bar->addWidget(title, 1);
    bar->addWidget(help);
    bar->addWidget(music_);
    bar->addWidget(sounds_);
    outer->addWidget(top);
    // Called only once both buttons exist, because it returns without doing anything while either
    // is null.
    refreshAudioButtons();

    // Body over the backdrop.
    auto* column = new QWidget;
    // This limit, the 16 pixel margins and the 16 pixel card gap are repeated as plain numbers in
    // layoutCards(), so they must change together.
    column->setMaximumWidth(1040);
    column->setStyleSheet(s("background: transparent;"));
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(16);
    const QString slug = state_->resolvedStudentSlug();
    const QString held = db::LearnerRow::text(state_->student().name).trimmed();
    // A blank name falls back to "Explorer", which also gives the initials label a letter to show.
    const QString name = held.isEmpty() ? s("Explorer") : held;
    QWidget* avatar = nullptr;
    if (services_.avatars) {
        avatar = new widgets::PlayerAvatar(*services_.avatars, slug, state_->student().avatar.value,
                                           name, 64);
    } else {
        auto* initials = new QLabel(name.left(1).toUpper());
        initials->setFixedSize(64, 64);
        initials->setAlignment(Qt::AlignCenter);
        initials->setStyleSheet(s("background: #5EEAD4; color: #0B1033; border-radius: 32px;"));
        avatar = initials;
    }
    const QList<int> required = state_->requiredProgressIndices();
    const PlayProgressState& progress = state_->progressRead();
    int completed = 0;
    // Counts required activities only and treats an index beyond the done list as not done. With
    // required 1, 4 and 8 and a done list of five entries where 1 and 4 are true, the count is 2
    // of 3.
    for (int index : required)
        completed += index < progress.done.size() && progress.done.at(index) ? 1 : 0;
    auto* header = new LessonJourneyHeader(
        avatar, hub_text::firstName(name), state_->displayStory(),
        state_->settings().language + s(" • Level ") + state_->settings().level, completed,
        int(required.size()), column);
    header->setObjectName(anchor(header, s("header")));
    list->addWidget(header);
    auto* guide = new LessonRazurGuide(column);
    // The key goes into a property here, leaving the guide's object name alone, unlike the other
    // anchored widgets.
    guide->setProperty("guideKey", anchor(guide, s("rewards")));
    list->addWidget(guide);
    auto* details = new QPushButton(s("Lesson details"), column);
    details->setObjectName(anchor(details, s("details")));
    details->setFlat(true);
    connect(details, &QPushButton::clicked, this, &ZaveDovudu::openSetup);
    list->addWidget(details, 0, Qt::AlignRight);

    cardHolder_ = new QWidget(column);
    auto* flow = new FlowLayout(16, 16, Qt::AlignLeft, cardHolder_);
    // Taken once for the whole page, so starting one activity marks every card busy, as does
    // submitting the lesson.
    const bool busy = state_->launching() || state_->finishing();
    for (const StepText& step : kStepTexts) {
        const int index = lessonSectionProgressIndex(step.section);
        // The position in the required list both filters and numbers the cards. With required 0,
        // 4, 2 the card for index 4 is at position 1 and shows number 2; an index not in the list
        // gives -1 and the card is skipped.
        const qsizetype position = required.indexOf(index);
        if (position < 0)
            continue;
        LessonStepCard::Inputs in;
        in.title = s(step.title);
        in.description = s(step.description);
        in.primaryLabel = s(step.primary) == s("Start") ? s("Let’s go") : s(step.primary);
        in.icon = style()->standardIcon(step.icon);
        in.number = int(position) + 1;
        in.completed = index < progress.done.size() && progress.done.at(index);
        in.busy = busy;
        // A weak pointer keeps the card from extending the state's life; a click after the state
        // has gone does nothing.
        std::weak_ptr<ZaveDovuduState> weak = state_;
        in.onStart = [weak, index] {
            if (auto hub = weak.lock())
                async::detach(QStringLiteral("ZaveDovudu.step"), hub->startStep(index));
        };
        const LessonSection section = step.section;
        const QString cardTitle = in.title;
        // The lines are computed at the click and not at build time, so only the title is captured
        // as text.
        in.onDetails = [this, section, cardTitle] { openDetails(cardTitle, detailLines(section)); };
        auto* card = new LessonStepCard(in, cardHolder_);
        card->setObjectName(anchor(card, lessonSectionId(step.section)));
        flow->addWidget(card);
        // Keyed by progress index, the same key card() uses for its lookup.
        cards_.insert(index, card);
    }
    list->addWidget(cardHolder_);
    list->addStretch();

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(s("QScrollArea { background: transparent; }"));
    // The scroll area stretches this wrapper to the viewport, and the layout centres the column
    // inside it once the viewport is wider than the column's limit.
    auto* centred = new QWidget;
    centred->setStyleSheet(s("background: transparent;"));
    auto* centre = new QHBoxLayout(centred);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(column);
    scroll_->setWidget(centred);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* backdrop = new LessonAdventureBackdrop(scroll_, page);
    outer->addWidget(backdrop, 1);

    // Bottom bar.
    auto* bottom = new QWidget(page);
    // 1008 is the column limit of 1040 less two margins of 16, so the bar lines up with the cards
    // above it.
    bottom->setMaximumWidth(1008);
    auto* bottomColumn = new QVBoxLayout(bottom);
    std::shared_ptr<PlayHubRewards> rewards = rewards_;
    auto* earnings = new LessonEarningsCounter(
        slug, progress.sessionId,
        [rewards](QString learner, QString session) { return rewards->totals(learner, session); },
        bottom);
    bottomColumn->addWidget(earnings);
    auto* buttons = new QHBoxLayout;
    finish_ = new QPushButton(
        style()->standardIcon(QStyle::SP_DialogApplyButton),
        state_->finishing() ? s("Saving…") : s("Complete and submit my lesson"), bottom);
    finish_->setObjectName(anchor(finish_, s("finish")));
    // One finished required activity is enough to submit. The button is locked while a submission
    // or a launch is running, so neither can overlap with a second submission from here.
    finish_->setEnabled(!state_->finishing() && !state_->launching() && completed > 0);
    finish_->setStyleSheet(
        s("QPushButton { background: #5EEAD4; color: #0B1033; border-radius: 14px;"
          " padding: 12px; font-weight: 800; }"
          " QPushButton:disabled { background: #334155; color: #94A3B8; }"));
    std::weak_ptr<ZaveDovuduState> hub = state_;
    connect(finish_, &QPushButton::clicked, this, [hub] {
        if (auto self = hub.lock())
            async::detach(QStringLiteral("ZaveDovudu.finish"), self->finish(false));
    });
    // Decided once per build and used for the icon, the tooltip and the enabled state, so the
    // three agree.
    const bool unlocked = arcadeUnlocked();
    arcade_ = new QPushButton(
        style()->standardIcon(unlocked ? QStyle::SP_MediaPlay : QStyle::SP_DialogNoButton),
        QString(), bottom);
    arcade_->setObjectName(anchor(arcade_, s("arcade")));
    arcade_->setToolTip(unlocked ? s("Save and open arcade")
                                 : s("Complete your activities to unlock the arcade"));
    arcade_->setEnabled(unlocked && !state_->finishing() && !state_->launching());
    // A bare icon button all but vanished on the dark bar; it gets the finish button's shape.
    arcade_->setMinimumSize(56, 46);
    arcade_->setIconSize(QSize(26, 26));
    arcade_->setStyleSheet(s("QPushButton { background: #FBBF24; border-radius: 14px; }"
                             " QPushButton:disabled { background: #334155; }"));
    // Takes the same path as the finish button, but the argument true asks the state for the
    // variant that the tooltip describes as saving and opening the arcade.
    connect(arcade_, &QPushButton::clicked, this, [hub] {
        if (auto self = hub.lock())
            async::detach(QStringLiteral("ZaveDovudu.finish"), self->finish(true));
    });
    buttons->addWidget(finish_, 1);
    buttons->addSpacing(12);
    buttons->addWidget(arcade_);
    bottomColumn->addLayout(buttons);
    outer->addWidget(bottom, 0, Qt::AlignHCenter);
    // The line exists only while the state holds a notice, and it disappears with the rebuild
    // after the notice is cleared.
    if (const auto notice = state_->rewardNotice()) {
        auto* line = new QLabel(*notice, page);
        line->setObjectName(s("RewardNotice"));
        line->setWordWrap(true);
        outer->addWidget(line);
    }
    return page;
}

// Sets one common card width. A viewport of 1200 is capped at 1040, less 32 for the margins gives
// 1008, and since that is at least 740 two columns of (1008 - 16) / 2 = 496 fit. At 739 there is a
// single column of that width, and no card gets narrower than 120. Pages without cards return
// early.
void ZaveDovudu::layoutCards() {
    if (!cardHolder_ || !scroll_)
        return;
    const int width = std::min(1040, scroll_->viewport()->width()) - 32;
    const int cardWidth = width >= 740 ? (width - 16) / 2 : width;
    for (QWidget* card : std::as_const(cards_))
        card->setFixedWidth(std::max(120, cardWidth));
}

// Shows lines that were prepared beforehand. Deleting on close is fine here because no coroutine
// waits for this dialog's finished signal, unlike those opened through dialogAnswer.
void ZaveDovudu::openDetails(const QString& title, const QStringList& lines) {
    auto* sheet = new QDialog(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setObjectName(s("CardDetails"));
    auto* layout = new QVBoxLayout(sheet);
    auto* heading = new QLabel(title, sheet);
    heading->setFont(lessonFont(s("Kids"), 20));
    layout->addWidget(heading);
    for (const QString& line : lines)
        layout->addWidget(new QLabel(line, sheet));
    sheet->open();
}

// Lists the pills as they are at this moment; an open sheet is not updated. Its parent is the
// screen and not the current page, so a rebuild behind it does not close it.
void ZaveDovudu::openSetup() {
    auto* sheet = new QDialog(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setObjectName(s("LessonSetup"));
    auto* layout = new QVBoxLayout(sheet);
    auto* heading = new QLabel(s("Lesson Setup"), sheet);
    heading->setFont(lessonFont(s("Kids"), 20));
    layout->addWidget(heading);
    layout->addWidget(new QLabel(s("Your saved settings for this lesson."), sheet));
    auto* pills = new QWidget(sheet);
    auto* flow = new FlowLayout(10, 10, Qt::AlignLeft, pills);
    for (const QString& text : setupPills()) {
        auto* pill = new QLabel(text, pills);
        pill->setStyleSheet(
            s("background: #1F2A5C; color: white; border-radius: 12px; padding: 6px 10px;"));
        flow->addWidget(pill);
    }
    layout->addWidget(pills);
    sheet->open();
}

// Offers the help topics in a popup and then runs the chosen walkthrough. It gathers a target for
// each fixed part of the page and each active section, translates the sections into the onboarding
// type, and waits first for the choice and then for the walk.
async::OwnedTask ZaveDovudu::showLessonHelp() {
    const QList<LessonSection> sections = state_->resolvedSections();
    std::map<QString, onboarding::TargetKey> keys;
    // These names must match the ones buildHub() passes to anchor(); a name without a counterpart
    // there would give a target with no widget bound to it.
    for (const char* name : {"header", "details", "finish", "arcade", "rewards"})
        keys[s(name)] = guideTarget(s(name));
    std::vector<onboarding::LessonSection> guided;
    for (const LessonSection section : sections) {
        const QString id = lessonSectionId(section);
        keys[id] = guideTarget(id);
        // The two section enums are matched by their text key and not by value. The loop relies on
        // the onboarding values running without gaps from 0 to kito, so a value added after kito
        // would not be found.
        for (int i = 0; i <= int(onboarding::LessonSection::kito); ++i) {
            const auto candidate = static_cast<onboarding::LessonSection>(i);
            if (onboarding::lessonSectionKey(candidate) == id)
                guided.push_back(candidate);
        }
    }
    QPointer<ZaveDovudu> self(this);
    // The scroll area is looked up each time it is needed, because a rebuild during the walk
    // replaces it.
    auto reveal = onboarding::revealInList(
        [self]() -> QScrollArea* { return self ? self->scroll_ : nullptr; });
    std::vector<support::VessaScreenHelpAction> actions = onboarding::lessonJourneyHelpActions(
        std::move(keys), std::move(reveal), std::move(guided), onboarding::toursCopy(this));
    auto popup = support::showVessaHelpPopup(
        this, s("My lesson"),
        s("Explore each mission with Reze before you play. Learn what to do, how results work "
          "and when the arcade opens."),
        std::move(actions));
    const std::optional<support::VessaScreenHelpAction> chosen = co_await std::move(popup);
    // Nothing was chosen, or the choice has no action to run.
    if (!chosen || !chosen->action)
        co_return;
    co_await async::delay(std::chrono::milliseconds(200));
    // The choice stays in this coroutine's frame until the walk has ended, so an action written as
    // a capturing coroutine still has its captures.
    auto walk = chosen->action(this);
    co_await std::move(walk);
}

// Saves progress and then closes the page. Presses are ignored while a save from an earlier press
// is running or while the lesson is being submitted, so the page is not popped twice.
void ZaveDovudu::leave() {
    if (leaving_ || state_->finishing())
        return;
    leaving_ = true;
    QPointer<ZaveDovudu> self = this;
    // Everything the coroutine needs is passed as a parameter, because parameters are copied into
    // its frame. Captures would live in the lambda object, which is gone as soon as leave()
    // returns, while the save may still be waiting.
    auto save = [](std::shared_ptr<ZaveDovuduState> hub,
                   QPointer<ZaveDovudu> screen) -> QCoro::Task<void> {
        // The shared pointer held in this frame keeps the state alive until the write is done,
        // even if the page is destroyed meanwhile.
        auto write = hub->saveProgress();
        co_await std::move(write);
        if (!screen)
            co_return;
        // Cleared before the pop, so the back button works again if the page stays where it is.
        screen->leaving_ = false;
        if (app::Navigator* nav = app::Navigator::of(screen))
            nav->pop(false);
    };
    async::detach(s("ZaveDovudu.leave"), save(state_, self));
}

// Brings both buttons in line with the controller. The icon shows the present state, while the
// tooltip says what a click will do. The buttons stay disabled until the controller reports that
// it has loaded, and for good when there is no controller. The first test covers signals that
// arrive before the hub page has been built.
void ZaveDovudu::refreshAudioButtons() {
    if (!music_ || !sounds_)
        return;
    const bool loaded = audio_ && audio_->loaded();
    const bool musicOn = audio_ && audio_->musicOn();
    const bool effectsOn = audio_ && audio_->effectsOn();
    music_->setIcon(
        style()->standardIcon(musicOn ? QStyle::SP_MediaVolume : QStyle::SP_MediaVolumeMuted));
    music_->setToolTip(musicOn ? s("Turn lesson music off") : s("Turn lesson music on"));
    sounds_->setIcon(
        style()->standardIcon(effectsOn ? QStyle::SP_MediaVolume : QStyle::SP_MediaVolumeMuted));
    sounds_->setToolTip(effectsOn ? s("Mute lesson sounds") : s("Enable lesson sounds"));
    music_->setEnabled(loaded);
    sounds_->setEnabled(loaded);
}

// Registers the hub as an ordinary screen and the eye exercise screen as one that can only be
// pushed. Both factories dereference the hub services without a test, so these must be available
// in the context before either screen is created.
void registerPlayHubScreens(ui::ScreenRegistry& r) {
    r.add(s("ZaveDovudu"), [](const ui::ScreenContext& c, const QVariantMap& o) {
        return new ZaveDovudu(c, *c.service(kPlayHubServices),
                              ZaveDovuduOpening::fromRouteOptions(o));
    });
    r.addPushedOnly(s("EyeKineticsScreen"), [](const ui::ScreenContext& c, const QVariantMap& o) {
        const PlayHubServices& services = *c.service(kPlayHubServices);
        std::shared_ptr<PlayHubGateway> gateway = services.gateway();
        EyeKineticsScreen::Deps deps;
        deps.preferences = services.preferences;
        // Captures the gateway by shared pointer, so the screen can write its result without
        // depending on the local services reference.
        deps.writeResult = [gateway](QStringList types, QVariantMap row) {
            return gateway->replaceResultForSession(std::move(types), std::move(row));
        };
        deps.loadProgramme = [] { return data::OogKinetikaGenerator::load(); };
        deps.now = [] { return QDateTime::currentDateTime(); };
        // Stays empty when the route was opened without a callback, since a missing entry cannot
        // be converted.
        std::optional<SectionCompletion> onCompleted;
        if (o.value(s("onCompleted")).canConvert<SectionCompletion>())
            onCompleted = o.value(s("onCompleted")).value<SectionCompletion>();
        // The options are copied so that the callback can be taken out; the screen receives it
        // separately, and its arguments hold only the remaining entries.
        QVariantMap arguments = o;
        arguments.remove(s("onCompleted"));
        return new EyeKineticsScreen(std::move(deps), arguments, onCompleted);
    });
}

} // namespace tessaly::play
