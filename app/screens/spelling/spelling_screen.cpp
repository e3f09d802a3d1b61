/*
 * Runs one spelling session as a page that is redrawn from the state of a
 * SpellingSessionController. Route arguments are read into a session first; without a story there
 * is no controller and only a notice is shown. Each change passes through stateChanged(), which
 * starts the section report and the result video when a round ends, and then through rebuild(),
 * which replaces the page only when viewKey() differs. Answers travel from the answer panel to the
 * controller and on to the feedback dialog, after which the controller is told to resume. Leaving
 * the results pops the page with a completion payload.
 */
#include "app/screens/spelling/spelling_screen.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/features/gamification/rewards/section_arguments.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_adventure.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "app/screens/play/presentation/lesson_word_feedback.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/widgets/video_assets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::spelling {

namespace P = play::LessonPalette;

namespace {

const QString kResultNotSaved = s("Your spelling result could not be saved on this device.");
const QString kResultNotSavedAf =
    s("Jou speltoetsuitslag kon nie op hierdie toestel gestoor word nie.");

// Missing and null values give nullopt, but an empty text is a value. A language of "" therefore
// stays empty and does not become the default "eng".
std::optional<QString> textOf(const QVariantMap& a, const char* key) {
    const QVariant v = a.value(s(key));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// Booleans and floating-point values are left out on purpose of the type list, since
// QVariant::toInt() would convert them as well.
bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The first of the three keys with a value: an integer, or a text that reads as one.
int flashMsOf(const QVariantMap& a) {
    for (const char* key : {"spellingMs", "flashMs", "ms"}) {
        const QVariant v = a.value(s(key));
        if (!v.isValid() || v.isNull())
            continue;
        if (isInteger(v))
            return v.toInt();
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const int ms = v.toString().toInt(&ok);
            if (ok)
                return ms;
        }
        // The first key that holds a value decides, even when it cannot be read. With spellingMs
        // "abc" and flashMs 500 the result is 2000, not 500; a spellingMs of "1500" gives 1500.
        return 2000;
    }
    return 2000;
}

// Made without a parent, so the caller has to hand it to a layout or container that takes
// ownership. The colour is written with its alpha part, which keeps translucent colours
// translucent.
QLabel* label(const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(align);
    l->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

// The shared pointer is taken by value and lives in the coroutine, so the controller outlasts the
// wait even if the screen drops its own reference.
QCoro::Task<void> playLooping(std::shared_ptr<shared::AppVideoController> video) {
    video->setLooping(true);
    auto play = video->play();
    co_await std::move(play);
}

QCoro::Task<void> disposeVideo(std::shared_ptr<shared::AppVideoController> video) {
    auto dispose = video->dispose();
    co_await std::move(dispose);
}

// A round is over when the index has moved past the last word and each word has a result: three
// words need index 3 and three results. The checks for empty lists keep a session without words
// from counting as finished.
bool roundComplete(const std::optional<SpellingSessionState>& st) {
    return st && !st->wordList.isEmpty() && !st->results.isEmpty() &&
           st->currentWordIndex >= st->wordList.size() && st->results.size() == st->wordList.size();
}

} // namespace

// Turns loosely typed route options into session arguments. Without a story no session is
// returned, yet the completion callback is still passed on.
SpellingRouteArguments readSpellingArguments(const QVariantMap& a) {
    SpellingRouteArguments out;
    if (auto f = gamification::sectionCompletionArgument(a))
        out.onSectionCompleted = f;
    const QString story = textOf(a, "story").value_or(QString());
    if (story.isEmpty())
        return out;
    SpellingSessionArgs args;
    args.story = story;
    args.language = textOf(a, "language").value_or(s("eng"));
    args.level = textOf(a, "level").value_or(s("1"));
    const QVariant practice = a.value(s("practice"));
    // Only a real boolean switches practice on; a text such as "true" leaves it off.
    args.practice = practice.typeId() == QMetaType::Bool && practice.toBool();
    args.sessionId = textOf(a, "session_id");
    args.flashMs = flashMsOf(a);
    const QVariant student = a.value(s("student"));
    if (student.typeId() == QMetaType::QVariantMap)
        args.student = student.toMap();
    const QString given = textOf(a, "student_slug").value_or(QString());
    // A separate student_slug only fills a gap. A slug already inside the student map wins.
    if (!given.isEmpty() && args.student.value(s("slug")).toString().isEmpty())
        args.student.insert(s("slug"), given);
    const QVariant spl = a.value(s("splPath"));
    if (spl.typeId() == QMetaType::QString)
        args.splPath = spl.toString();
    args.storyLabel = textOf(a, "storyLabel");
    args.rewardAttempt = gamification::rewardAttemptArgument(a);
    out.session = std::move(args);
    return out;
}

// Builds the result the lesson receives when the page closes. A rewarded session is always
// described by its original words and reward answers, even after a redo round; otherwise the
// current round counts.
QVariantMap spellingCompletionPayload(const SpellingSessionState& st,
                                      const QStringList& rewardAnswers, bool rewarded) {
    const QStringList words = rewarded ? st.originalWordList : st.wordList;
    const QStringList answers = rewarded ? rewardAnswers : st.userAnswers;
    // For a rewarded session the marks are worked out again from the words and answers chosen
    // above, because st.results belongs to the current round and may have another length.
    const QList<bool> results = rewarded ? spellingMarks(words, answers) : st.results;
    QVariantList wrong;
    // value(i) gives an empty text when a list is shorter than the results, so a missing answer is
    // reported as empty and does not read out of range.
    for (int i = 0; i < results.size(); ++i)
        if (!results[i])
            wrong.append(QVariantMap{{s("word"), words.value(i)}, {s("answer"), answers.value(i)}});
    return {
        {s("completed"), true},
        {s("section"), s("spelling")},
        {s("correctCount"), int(results.count(true))},
        {s("totalQuestions"), int(results.size())},
        {s("redoCompleted"), st.redoMode},
        {s("wrongItems"), wrong},
    };
}

// The happy video needs at least 70 percent: 7 of 10 reaches it, 2 of 3 does not because 2 is
// below 2.1. With no results the total is taken as 1, so 0 is compared with 0.7 and the unhappy
// one is chosen.
QString spellingResultVideo(const QList<bool>& results) {
    const int correct = int(results.count(true));
    const int total = results.isEmpty() ? 1 : int(results.size());
    return correct >= total * 0.7 ? s("assets/png/happy_cow.mp4") : s("assets/png/unhappy_cow.mp4");
}

// Decides the language of the page texts by exact match after trimming, so " Afr " counts but
// "af-ZA" does not.
bool spellingPageAfrikaans(const QString& language) {
    const QString l = language.trimmed().toLower();
    return l == u"afrikaans" || l == u"af" || l == u"afr";
}

// Decides the language of the feedback dialog by prefix, so "af-ZA" counts here. The text is not
// trimmed first.
bool spellingFeedbackAfrikaans(const QString& language) {
    return language.toLower().startsWith(QLatin1String("af"));
}

SpellingScreen::SpellingScreen(std::shared_ptr<const SpellingServices> services,
                               QVariantMap arguments, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), args_(readSpellingArguments(arguments)) {
    services_->check();
    setObjectName(s("SpellingScreen"));
    // Lets the page itself take keyboard focus, so keyPressEvent() can receive Escape on views
    // without an input field.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    body_ = new QStackedWidget;
    layout->addWidget(body_);
    if (args_.session) {
        afrikaans_ = spellingPageAfrikaans(args_.session->language);
        feedbackAfrikaans_ = spellingFeedbackAfrikaans(args_.session->language);
        // The words may be ready before anything listens: the first change is taken from the
        // initial state.
        seen_ = SpellingSessionState::initial(*args_.session);
        controller_ = new SpellingSessionController(services_->session, *args_.session, this);
        connect(controller_, &SpellingSessionController::changed, this,
                &SpellingScreen::stateChanged);
        // Run once by hand, because a change made while the controller was being built came before
        // the connection. This call also draws the first page.
        stateChanged();
        return;
    }
    rebuild();
}

// The video needs an asynchronous dispose, which a destructor cannot wait for. The detached task
// takes over the reference and finishes after the screen is gone.
SpellingScreen::~SpellingScreen() {
    if (video_)
        async::detach(s("spelling.video"), disposeVideo(std::move(video_)));
}

QString SpellingScreen::t(const char* english, const char* afrikaans) const {
    return afrikaans_ ? s(afrikaans) : s(english);
}

// The text is logged in either case, so it leaves a trace even when no snack bar host is found.
void SpellingScreen::notice(const QString& text) {
    if (ui::SnackBarHost* host = ui::SnackBarHost::of(this))
        host->showNotice(text, ui::kFailureNoticeMs);
    debugLog(s("[spelling] ") + text);
}

// Compares the new state with the last one seen, so the follow-up work starts on a transition and
// not on each change signal. seen_ is a copy, since the controller's state is read by reference
// and would otherwise show the new values on both sides.
void SpellingScreen::stateChanged() {
    const std::optional<SpellingSessionState> previous = seen_;
    const SpellingSessionState& next = controller_->state();
    seen_ = next;
    const bool wasComplete = roundComplete(previous);
    const bool isComplete = roundComplete(seen_);
    // Only the first round reports the section. A redo round also becomes complete, but redoMode
    // keeps it from reporting again.
    if (!wasComplete && isComplete && !next.redoMode)
        ui::runOn(this, reportSection());
    // Either sign of a finished round starts the video: the results being opened, or the last
    // result arriving. If they come in separate changes, prepareVideo() ignores a call made while
    // it is still creating one.
    if ((previous && !previous->showResults && next.showResults) || (!wasComplete && isComplete))
        ui::runOn(this, prepareVideo());
    rebuild();
}

// Tells the lesson that the section is done and keeps the reply for the result card. reporting_
// stays set after a success, which blocks a repeat; only a failure clears it and shows the pending
// text in place of a reward.
async::OwnedTask SpellingScreen::reportSection() {
    if (!args_.onSectionCompleted || reporting_)
        co_return;
    reporting_ = true;
    ++sectionReports_;
    try {
        auto report = (*args_.onSectionCompleted)();
        const gamification::SectionRewardFeedback feedback = co_await std::move(report);
        sectionMessage_ = feedback.message();
        sectionFeedback_ = feedback;
    } catch (...) {
        debugLog(s("[spelling] section not reported: ") + logErrorText(std::current_exception()));
        reporting_ = false;
        sectionMessage_ = kSectionPending;
    }
    // The section message is not part of viewKey(), so the key is cleared to force a redraw.
    // viewKey() never returns an empty text, so the comparison in rebuild() is sure to differ.
    shownKey_.clear();
    rebuild();
}

// Creates the mascot video for the score at the moment of the call. Without a video service, or
// when no controller comes back, the results simply stay without a mascot.
async::OwnedTask SpellingScreen::prepareVideo() {
    if (preparingVideo_ || !controller_)
        co_return;
    preparingVideo_ = true;
    const QString asset = spellingResultVideo(controller_->state().results);
    std::shared_ptr<shared::AppVideoController> made;
    if (services_->videos) {
        auto create = services_->videos->createInitializedController(asset);
        made = co_await std::move(create);
    }
    preparingVideo_ = false;
    if (!made)
        co_return;
    // The earlier video, for example from the first round before a redo, is given up only once its
    // successor exists.
    if (video_)
        async::detach(s("spelling.video"), disposeVideo(std::move(video_)));
    video_ = made;
    videoAsset_ = asset;
    async::detach(s("spelling.video"), playLooping(made));
    // The results may already be on screen without the mascot, and the video is not part of the
    // key, so the redraw has to be forced.
    shownKey_.clear();
    rebuild();
}

// Names the view that the state calls for; equal keys mean the shown page can stay. The third word
// of the first round gives "answer:first2" in the input phase. A state value that must redraw the
// page by itself has to be added here.
QString SpellingScreen::viewKey() const {
    if (!controller_)
        return s("missing");
    const SpellingSessionState& st = controller_->state();
    if (st.isLoading)
        return s("loading");
    if (st.errorMessage)
        return s("error");
    const QString round = st.redoMode ? s("redo") : s("first");
    if (st.currentWord() && !st.showResults)
        return (st.inputPhase ? s("answer:") : s("flash:%1:").arg(st.showWord)) + round +
               QString::number(st.currentWordIndex);
    return s("results:%1:%2:%3:%4")
        .arg(round)
        .arg(st.results.size())
        .arg(st.resultSaveFailed)
        .arg(st.isSavingResult);
}

void SpellingScreen::rebuild() {
    const QString key = viewKey();
    // Typing changes the user input but not the key, so the answer panel survives with its cursor
    // and focus. A rebuild on each letter would replace the field under the user's hands.
    if (key == shownKey_ && page_)
        return;
    shownKey_ = key;
    QWidget* next = nullptr;
    if (!controller_) {
        next = centred(s("Spelling session arguments missing"), s("argumentsMissing"));
    } else {
        const SpellingSessionState& st = controller_->state();
        if (st.isLoading) {
            next = centred(s("\u23F3"), s("loadingIndicator"));
        } else if (st.errorMessage) {
            auto* error = centred(*st.errorMessage, s("sessionError"));
            next = new play::LessonScaffold(error, titleBar(t("Spelling Test", "Speltoets")));
        } else if (st.currentWord() && !st.showResults) {
            next = new play::LessonScaffold(buildTest(), titleBar(t("Spelling Test", "Speltoets")));
        } else {
            next = new play::LessonScaffold(
                buildResults(), titleBar(t("Spelling Test Results", "Speltoets Uitslae")));
        }
    }
    body_->addWidget(next);
    body_->setCurrentWidget(next);
    // The new page is already current before the old one is removed, so the stack is not left
    // empty. deleteLater() is used because the change may have been triggered from a widget inside
    // the old page.
    if (page_) {
        body_->removeWidget(page_);
        page_->deleteLater();
    }
    page_ = next;
}

QWidget* SpellingScreen::centred(const QString& text, const QString& name) {
    auto* l = label(text, play::lessonFont(s("Sen"), 20, 600), P::navy, Qt::AlignCenter);
    l->setObjectName(name);
    return l;
}

QWidget* SpellingScreen::titleBar(const QString& title) {
    return play::LessonScaffold::backBar(title, t("Back", "Terug"), [this] { requestBack(); });
}

QWidget* SpellingScreen::buildTest() {
    const SpellingSessionState& st = controller_->state();
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new play::LessonRoundHeader(st.currentWordIndex + 1, int(st.wordList.size()),
                                                  s("Watch \u2022 remember \u2022 spell")));
    const QString word = st.currentWord().value_or(QString());
    if (st.inputPhase) {
        play::LessonAnswerPanel::Inputs in;
        // At least one letter slot is requested, even if the word is empty.
        in.letterCount = std::max(1, int(play::LessonLetterSlots::characters(word).size()));
        in.initialText = st.userInput;
        in.prompt = t("What did you see?", "Wat het jy gesien?");
        in.submitLabel = t("Check answer", "Kontroleer antwoord");
        // The panel's callbacks hold a guarded pointer, which becomes null when the screen is
        // destroyed, so a late call does nothing.
        QPointer<SpellingScreen> self(this);
        in.onChanged = [self](const QString& text) {
            if (self && self->controller_)
                self->controller_->updateUserInput(text);
        };
        in.onSubmit = [self]() -> QCoro::Task<void> {
            if (self)
                return self->submitFromPanel();
            // The caller awaits a task in either case, so a task that is already finished stands
            // in when the screen is gone.
            return []() -> QCoro::Task<void> { co_return; }();
        };
        auto* panel = new play::LessonAnswerPanel(std::move(in));
        panel->setObjectName(s("answerPanel"));
        layout->addWidget(panel);
    } else {
        auto* flash = new play::LessonFlashPanel(st.showWord, word);
        flash->setObjectName(s("flashPanel"));
        layout->addWidget(flash);
    }
    layout->addStretch(1);
    return new play::LessonViewport(column, 620);
}

// Submits the typed answer. A failure to journal it is logged and shown as a notice, and
// afterSubmit() is not run, so the round does not go on from here.
QCoro::Task<void> SpellingScreen::submitFromPanel() {
    QPointer<SpellingScreen> self(this);
    SpellingSubmitResult result;
    try {
        auto submit = controller_->submitAnswer();
        result = co_await std::move(submit);
    } catch (...) {
        debugLog(s("[spelling] answer not journalled: ") + logErrorText(std::current_exception()));
        if (self)
            self->notice(kAnswerNotSaved);
        co_return;
    }
    // Started as a separate task, so the panel's submit ends here and does not wait for the
    // feedback dialog to close.
    if (self)
        ui::runOn(self, self->afterSubmit(result));
}

// Shows the feedback, where wanted, between a submitted answer and the next step. An answer that
// was not accepted changes nothing; on both accepted paths the controller is told to resume,
// either at once or after the dialog has closed.
async::OwnedTask SpellingScreen::afterSubmit(SpellingSubmitResult result) {
    if (!result.accepted)
        co_return;
    if (!result.showFeedback) {
        controller_->resumeAfterResultVideo();
        co_return;
    }
    const SpellingSessionState& st = controller_->state();
    play::LessonWordFeedbackInputs in;
    in.correct = result.isCorrect;
    in.word = result.expectedWord;
    in.answer = result.answer;
    // After the submit the index already points past the answered word. With five words it is 5
    // after the last answer, which marks the last word, and 4 after the one before.
    in.isLastWord = st.currentWordIndex >= st.wordList.size();
    in.afrikaans = feedbackAfrikaans_;
    feedbackOpen_ = true;
    // The Enter press that checked the answer is handled before the dialog that Enter closes.
    auto settle = async::delay(std::chrono::milliseconds(0));
    co_await std::move(settle);
    auto dialog = play::showLessonWordFeedback(this, in);
    co_await std::move(dialog);
    feedbackOpen_ = false;
    controller_->resumeAfterResultVideo();
}

QWidget* SpellingScreen::buildResults() {
    const SpellingSessionState& st = controller_->state();
    const int correct = int(st.results.count(true));
    const int total = int(st.wordList.size());
    // Practice ignores a reward attempt even if the route passed one.
    const std::shared_ptr<gamification::SpellingRewardAttempt> attempt =
        st.practice ? nullptr : args_.session->rewardAttempt;
    play::LessonResultPanel::Inputs in;
    in.title = st.practice ? t("Practice spelling", "Speloefening") : t("Spelling", "Speltoets");
    in.correct = correct;
    in.total = total;
    in.afrikaans = afrikaans_;
    std::optional<gamification::SectionRewardFeedback> feedback =
        attempt ? attempt->feedback() : std::nullopt;
    // Feedback from the reward attempt takes precedence over the reply to the section report,
    // which fills the card only when the attempt has none.
    if (feedback) {
        in.message = feedback->message();
        in.rewardFeedback = feedback;
    } else {
        in.message = sectionMessage_;
        in.rewardFeedback = sectionFeedback_;
    }
    if (video_)
        in.mascot = video_->buildView();
    if (st.resultSaveFailed) {
        auto* failed =
            label(afrikaans_ ? kResultNotSavedAf : kResultNotSaved,
                  play::lessonFont(s("Sen"), 14, 700), QColor(0xC6, 0x28, 0x28), Qt::AlignCenter);
        failed->setObjectName(s("resultNotSaved"));
        in.details = failed;
    }
    QPointer<SpellingScreen> self(this);
    // The redo is offered once, after a first round with mistakes: 4 of 5 shows it, while 5 of 5
    // or a finished redo round does not.
    if (!st.redoMode && correct != total) {
        auto* redo = new play::LessonResultAction(
            t("Practise the tricky words", "Oefen die moeilike woorde"),
            [self]() -> QCoro::Task<void> {
                if (self && self->controller_)
                    return self->controller_->redoIncorrectWords();
                return []() -> QCoro::Task<void> { co_return; }();
            },
            {}, true);
        redo->setObjectName(s("redoAction"));
        in.actions << redo;
    }
    auto* back = new play::LessonResultAction(
        t("Back to lesson", "Terug na les"), [self]() -> QCoro::Task<void> {
            // The completion is awaited only when leaving the first round, the same rule that
            // requestBack() applies.
            if (self)
                ui::runOn(self, self->backToLesson(!self->controller_->state().redoMode));
            co_return;
        });
    back->setObjectName(s("backToLessonAction"));
    in.actions << back;
    auto* panel = new play::LessonResultPanel(std::move(in));
    panel->setObjectName(s("spellingResults"));
    // The result card is drawn for the lesson's night backdrop.
    return new play::LessonAdventureBackdrop(new play::LessonViewport(panel, 620));
}

async::OwnedTask SpellingScreen::backToLesson(bool awaitCompletion) {
    if (leaving_ || !controller_)
        co_return;
    // Set before the first wait and not reset, so a second press during completeSession() cannot
    // pop another page.
    leaving_ = true;
    if (awaitCompletion) {
        auto complete = controller_->completeSession();
        co_await std::move(complete);
    }
    // Read only after the completion, so a save that failed just now is included. The notice is
    // shown before the pop, while this page is still in place to find its host.
    const SpellingSessionState& st = controller_->state();
    if (st.resultSaveFailed)
        notice(afrikaans_ ? kResultNotSavedAf : kResultNotSaved);
    const bool rewarded = !st.practice && args_.session->rewardAttempt != nullptr;
    const QVariantMap payload =
        spellingCompletionPayload(st, controller_->originalRewardAnswers(), rewarded);
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop(payload);
}

// Serves the back bar and Escape. From the results it leaves like the lesson button and delivers
// the payload; from other views it pops without a result, so an unfinished test is not reported as
// completed.
void SpellingScreen::requestBack() {
    // The view is recognised by the "results" prefix that viewKey() writes, so the two have to
    // change together.
    const bool onResults = controller_ && !controller_->state().isLoading &&
                           !controller_->state().errorMessage &&
                           shownKey_.startsWith(QLatin1String("results"));
    if (onResults) {
        ui::runOn(this, backToLesson(!controller_->state().redoMode));
        return;
    }
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop();
}

void SpellingScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        requestBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tessaly::spelling
