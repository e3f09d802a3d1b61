/*
 * Runs a spelling lesson in which a word flashes up, disappears and is then typed from memory. The
 * route arguments are parsed once, loadWords fills the round, and from then on startFlashCycle and
 * handleInputSubmit hand over to each other, word by word, until the result view appears. That
 * loop shares roundWords_, index_, answers_ and results_, which are reset together when a new
 * round begins, while listWords_ and firstResults_ keep the first round for saving. Views hold no
 * lesson state: code changes the fields and calls refresh, which rebuilds the visible page from
 * them. The sight-word screen reuses all this and differs in its titles, its saved type, and how
 * it starts practice and closes.
 */
#include "app/screens/reading/percept_spelling_screen.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/db_helper/result_row.h"
#include "app/features/gamification/rewards/section_arguments.h"
#include "app/features/gamification/rewards/spelling_reward_attempt.h"
#include "app/features/play/lesson_feedback.h"
#include "app/features/reading/perception_values.h"
#include "app/features/stories/word_loader.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_dialog.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "app/screens/play/presentation/lesson_word_feedback.h"
#include "app/screens/reading/perception_widgets.h"
#include "app/screens/reading/reading_copy.h"
#include "app/screens/reading/reading_result_panel.h"
#include "app/screens/reading/ticket_settings_dialog.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/widgets/video_assets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

namespace tessaly::reading {

namespace P = play::LessonPalette;

namespace {

// Pause with an empty panel before each word appears, in milliseconds.
constexpr int kBlankMs = 1000;

QWidget* centredSpinner() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    auto* bar = new QProgressBar;
    bar->setObjectName(s("loadingIndicator"));
    // A range of 0 to 0 puts the bar in its busy state, with no percentage to show.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(240);
    column->addStretch(1);
    column->addWidget(bar, 0, Qt::AlignCenter);
    column->addStretch(1);
    return box;
}

// The redo question: a press beside its card dismisses it without an answer.
class RedoQuestion : public DismissibleLessonDialog {
public:
    // The answer is written through a shared pointer, so the caller can still read it once the
    // dialog has closed. It stays empty unless one of the two buttons is pressed.
    RedoQuestion(QWidget* page, bool afrikaans, std::shared_ptr<std::optional<QString>> answer)
        : DismissibleLessonDialog(page, options()), answer_(std::move(answer)) {
        const auto text = [afrikaans](const char* key) {
            return readingText(reading_copy::perceptSpelling(), key, afrikaans);
        };
        setObjectName(s("redoQuestion"));
        auto* card = new QFrame;
        card->setObjectName(s("redoCard"));
        card->setStyleSheet(s("#redoCard { background: white; border-radius: 18px; }"));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(20, 20, 20, 16);
        column->setSpacing(12);
        column->addWidget(lessonLabel(text("redo.title"), play::lessonFont(s("Kids"), 22), P::navy,
                                      Qt::AlignLeft));
        column->addWidget(lessonLabel(text("redo.text"), play::lessonFont(s("Sen"), 15), P::slate,
                                      Qt::AlignLeft));
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        for (const auto& [key, value, name] : {std::tuple{"redo.back", "back", "redoBack"},
                                               std::tuple{"redo.same", "same", "redoSame"}}) {
            // A single "&" would mark a shortcut instead of showing.
            auto* b = new QPushButton(text(key).replace(u'&', s("&&")));
            b->setObjectName(s(name));
            b->setFocusPolicy(Qt::NoFocus);
            const QString v = s(value);
            connect(b, &QPushButton::clicked, this, [this, v] {
                *answer_ = v;
                // Must come after the answer is stored: closing is what lets askRedoOption carry
                // on and read it.
                close();
            });
            row->addWidget(b);
        }
        column->addLayout(row);
        setContent(card);
    }

private:
    static Options options() {
        Options o;
        o.maxWidth = 460;
        return o;
    }
    std::shared_ptr<std::optional<QString>> answer_;
};

} // namespace

// Reads the route arguments leniently: a wrong type or missing key leaves the member's default
// instead of failing. Without a "story" key it returns before hasStory is set, and initFromArgs
// then loads nothing.
PerceptSpellingArguments PerceptSpellingArguments::read(const QVariant& arguments) {
    PerceptSpellingArguments r;
    if (arguments.typeId() != QMetaType::QVariantMap)
        return r;
    const QVariantMap a = arguments.toMap();
    if (!a.contains(s("story")))
        return r;
    r.hasStory = true;
    r.story = textForm(a.value(s("story")));
    const QVariant student = a.value(s("student"));
    if (student.typeId() == QMetaType::QVariantMap && student.toMap().contains(s("slug")))
        r.slug = textForm(student.toMap().value(s("slug")));
    // The slug inside the nested student map wins. The flat keys are consulted just when that gave
    // nothing, so a caller may pass either shape.
    if (r.slug.isEmpty())
        if (const auto slug = firstPresent(a, {"student_slug", "slug", "studentNumber"}))
            r.slug = textForm(*slug);
    r.attempt = gamification::rewardAttemptArgument(a);
    if (a.contains(s("session_id")) && !a.value(s("session_id")).isNull())
        r.sessionId = textForm(a.value(s("session_id")));
    // Integers are taken as they are and strings are parsed after trimming: " 450 " gives 450,
    // while "fast" gives 600. A value of another type, such as a double, leaves the default flash
    // time.
    if (const auto ms = firstPresent(a, {"spellingMs", "flashMs", "ms"})) {
        const int type = ms->typeId();
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
            type == QMetaType::ULongLong) {
            r.flashMs = ms->toInt();
        } else if (type == QMetaType::QString) {
            bool ok = false;
            const int n = ms->toString().trimmed().toInt(&ok);
            r.flashMs = ok ? n : 600;
        }
    }
    r.language = a.value(s("language"));
    return r;
}

// Matches on the prefix, ignoring case, so "af", "af-ZA" and "Afrikaans" all count.
bool PerceptSpellingArguments::afrikaans() const {
    return textForm(language).toLower().startsWith(s("af"));
}

// -- the screen
// ------------------------------------------------------------------------------------

PerceptSpellingScreen::PerceptSpellingScreen(std::shared_ptr<const PerceptionServices> services,
                                             QVariant arguments, QWidget* parent)
    : PerceptSpellingScreen(std::move(services), std::move(arguments), Kind::perceptual, parent) {}

// Shared by both screens; the kind chooses the object name here, and later the titles and the type
// of the saved row. The arguments must be read before build(), because text() picks its language
// from args_.
PerceptSpellingScreen::PerceptSpellingScreen(std::shared_ptr<const PerceptionServices> services,
                                             QVariant arguments, Kind kind, QWidget* parent)
    : QWidget(parent), kind_(kind), services_(std::move(services)), timer_(new OneShot(this)) {
    services_->check();
    setObjectName(kind == Kind::perceptual ? s("PerceptSpellingScreen")
                                           : s("PerceptSpellingAdvancedScreen"));
    args_ = PerceptSpellingArguments::read(arguments);
    build();
    QPointer<PerceptSpellingScreen> self(this);
    // Loading waits for the event loop, so it starts after the derived constructor has finished
    // too and not on a half-built object.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->initFromArgs();
    });
}

PerceptSpellingScreen::~PerceptSpellingScreen() {
    // The timer callbacks capture this, so a pending flash step has to be dropped before the
    // members go. The video's disposal is asynchronous and a destructor cannot await it, hence the
    // detached task.
    timer_->cancel();
    if (video_)
        async::detach(s("perceptSpelling.videoDispose"), video_->dispose());
}

QString PerceptSpellingScreen::title() const {
    return text(kind_ == Kind::perceptual ? "title.perceptual" : "title.sightWords");
}

QString PerceptSpellingScreen::text(const char* key) const {
    return readingText(reading_copy::perceptSpelling(), key, args_.afrikaans());
}

void PerceptSpellingScreen::build() {
    QPointer<PerceptSpellingScreen> self(this);
    const auto back = [self] {
        if (self)
            self->backRequested();
    };
    // The order of insertion matters: refresh() selects the lesson page as index 0 and the error
    // page as index 1. Inside the lesson page, holder_ keeps exactly one view in its layout, at
    // first the spinner, and refresh() swaps that one item.
    pages_ = new QStackedWidget;
    holder_ = new QWidget;
    auto* column = new QVBoxLayout(holder_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(centredSpinner());
    pages_->addWidget(new play::LessonScaffold(
        holder_, play::LessonScaffold::backBar(title(), text("back"), back)));

    auto* errorPage = new QWidget;
    errorPage->setObjectName(s("errorPage"));
    auto* errorColumn = new QVBoxLayout(errorPage);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    // The error page closes with an empty value directly, as there is no result to finish.
    errorColumn->addWidget(play::LessonScaffold::backBar(QString(), text("back"), [self] {
        if (self)
            self->closeWith({});
    }));
    errorLabel_ = lessonLabel(QString(), play::lessonFont(s("Sen"), 17, 600), P::navy);
    errorLabel_->setObjectName(s("errorMessage"));
    errorColumn->addWidget(errorLabel_, 1);
    pages_->addWidget(errorPage);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages_);
    snack_ = new ui::SnackBarHost(this);
}

QString PerceptSpellingScreen::noticeText() const {
    return snack_->currentText();
}

void PerceptSpellingScreen::initFromArgs() {
    if (!args_.hasStory) {
        debugLog(s("No story found in arguments!"));
        return;
    }
    debugLog(s("[perceptSpelling] flash time: ") + QString::number(args_.flashMs) + s(" ms"));
    ui::runOn(this, loadWords());
}

// Fills the round from one of two sources. Without a reward attempt the words come from an asset
// file and the lesson starts at the first word. With one, the attempt supplies the words and the
// answers already recorded, so an interrupted lesson resumes where it stopped.
async::OwnedTask PerceptSpellingScreen::loadWords() {
    if (!args_.attempt) {
        QStringList words;
        try {
            // The story name is upper-cased to form the file name: "a1" asks for
            // assets/PERSEP/Pspelling/A1.SPL.
            auto resolving = services_->resolveAsset(s("assets/PERSEP/Pspelling/") +
                                                     args_.story.toUpper() + s(".SPL"));
            const QString path = co_await std::move(resolving);
            auto reading = services_->readAsset(path);
            const QString text = co_await std::move(reading);
            words = spelling::parseSplWords(text);
        } catch (...) {
            debugLog(s("Error loading SPL file: ") + logErrorText(std::current_exception()));
            co_return;
        }
        if (words.isEmpty())
            co_return;
        roundWords_ = words;
        listWords_ = words;
        index_ = 0;
        answers_.clear();
        results_.clear();
        startFlashCycle();
        co_return;
    }
    QStringList words;
    QStringList restored;
    try {
        auto load = args_.attempt->loadWords();
        words = co_await std::move(load);
        auto restoring = args_.attempt->restore();
        restored = co_await std::move(restoring);
        // The loop below indexes words by answer position, so surplus answers would read past the
        // end. Throwing here sends that case to the same error page as a failed load.
        if (restored.size() > words.size())
            throw std::runtime_error("more answers than questions");
    } catch (...) {
        debugLog(s("[perceptSpelling] ") + logErrorText(std::current_exception()));
        error_ = text("notVerified");
        refresh();
        co_return;
    }
    roundWords_ = words;
    listWords_ = words;
    answers_ = restored;
    // The number of answers is also the index of the next word: with 3 of 10 answered, index_ is 3
    // and the fourth word flashes next.
    index_ = int(restored.size());
    results_.clear();
    // Only answers are restored, so their marks are worked out again, ignoring case and outer
    // blanks. This keeps results_ as long as answers_.
    for (int i = 0; i < restored.size(); ++i)
        results_ << (restored[i].trimmed().toLower() == words[i].trimmed().toLower());
    if (restored.size() < words.size()) {
        startFlashCycle();
        co_return;
    }
    // Everything was answered already, so the result shows at once and without the video.
    // firstResults_ has to be set first, because showResultView counts it for the saved row.
    flashVisible_ = false;
    awaitingInput_ = false;
    firstResults_ = results_;
    showResultView(false);
}

// Plays one word as a chain of timer steps: blank, word, input. With a flash time of 600 the word
// is visible from 1000 to 1600 ms, and then the answer panel opens. One timer serves both steps,
// so cancelling it first is enough to drop whatever an earlier cycle left pending. typed_ is
// cleared so the new panel does not open with the last answer.
void PerceptSpellingScreen::startFlashCycle() {
    timer_->cancel();
    flashVisible_ = false;
    awaitingInput_ = false;
    typed_.clear();
    refresh();
    timer_->start(kBlankMs, [this] {
        flashVisible_ = true;
        refresh();
        timer_->start(args_.flashMs, [this] {
            flashVisible_ = false;
            awaitingInput_ = true;
            refresh();
        });
    });
}

// Stores the text first, since handleInputSubmit takes the answer from typed_ and not from a
// parameter.
void PerceptSpellingScreen::submitTyped(const QString& text) {
    typed_ = text;
    ui::runOn(this, handleInputSubmit());
}

// Checks one answer, shows the feedback, then chooses between the next word, the result and
// another practice round.
async::OwnedTask PerceptSpellingScreen::handleInputSubmit() {
    // submitting_ blocks a second press while the answer is being recorded; awaitingInput_ blocks
    // it from the feedback until the next word has flashed.
    if (submitting_ || !awaitingInput_ || index_ >= roundWords_.size())
        co_return;
    const QString answer = typed_.trimmed();
    const QString word = roundWords_[index_];
    const bool right = answer.toLower() == word.toLower();
    // First-round answers are recorded before any feedback, so the pupil never sees the right word
    // for an answer that was not stored. Practice answers are not recorded.
    if (args_.attempt && !practiceRound_) {
        submitting_ = true;
        try {
            auto record = args_.attempt->record(index_, answer);
            co_await std::move(record);
        } catch (...) {
            debugLog(s("[perceptSpelling] answer not journalled: ") +
                     logErrorText(std::current_exception()));
            // awaitingInput_ and typed_ are left as they were, so the same answer can be submitted
            // again.
            submitting_ = false;
            snack_->showNotice(text("saveFailed"), ui::kFailureNoticeMs);
            co_return;
        }
        submitting_ = false;
    }
    play::playLessonAnswerFeedback(right);
    // From here the word is settled; the refresh replaces the answer panel with an empty flash
    // panel behind the dialog.
    awaitingInput_ = false;
    refresh();
    play::LessonWordFeedbackInputs in;
    in.correct = right;
    in.word = word;
    in.answer = answer;
    in.isLastWord = index_ + 1 >= roundWords_.size();
    in.afrikaans = args_.afrikaans();
    // The Enter press that checked the answer is handled before the dialog that Enter closes.
    auto settle = async::delay(std::chrono::milliseconds(0));
    co_await std::move(settle);
    auto feedback = play::showLessonWordFeedback(this, std::move(in));
    co_await std::move(feedback);
    // The mark and the answer are added together, after the dialog closes, so both lists keep one
    // entry per finished word.
    results_ << right;
    answers_ << answer;
    const bool more = index_ + 1 < roundWords_.size();
    if (more) {
        ++index_;
        startFlashCycle();
        co_return;
    }
    if (!practiceRound_) {
        flashVisible_ = false;
        awaitingInput_ = false;
        // Moving the index past the last word is what makes showsResult() true. The marks are
        // copied because practice clears results_, while the saved score must stay that of the
        // first round.
        index_ = int(roundWords_.size());
        firstResults_ = results_;
        showResultView();
        co_return;
    }
    // Practice ends only with a round that has no mistakes.
    if (!results_.contains(false)) {
        index_ = int(roundWords_.size());
        debugLog(s("All incorrect words now correct. Ending test."));
        showResultView();
        co_return;
    }
    debugLog(s("Redo round complete with some incorrect answers. Preparing next redo cycle."));
    // The next round holds just the words missed in this one: 2 wrong out of 4 gives a round of 2.
    // The list must be built before results_ is cleared.
    QStringList wrong;
    for (int i = 0; i < roundWords_.size(); ++i)
        if (!results_.value(i))
            wrong << roundWords_[i];
    roundWords_ = wrong;
    index_ = 0;
    answers_.clear();
    results_.clear();
    startFlashCycle();
}

int PerceptSpellingScreen::firstRoundRight() const {
    return int(firstResults_.count(true));
}

// True once the index is past the end and each word has its mark. The check for an empty round
// keeps the loading state, where both sizes are 0, from passing as a result.
bool PerceptSpellingScreen::showsResult() const {
    return !roundWords_.isEmpty() && index_ >= roundWords_.size() &&
           results_.size() == roundWords_.size();
}

// Shows the result at once; the video is prepared alongside and refreshes the view when it
// arrives.
void PerceptSpellingScreen::showResultView(bool withVideo) {
    resultShown_ = true;
    const int right = int(results_.count(true));
    if (withVideo)
        ui::runOn(this, prepareResultVideo(right, int(roundWords_.size())));
    // Practice rounds are not saved. The flag goes up before the detached save starts, so a later
    // call, or saveFirstRoundIfNeeded, does not write the first round again.
    if (!practiceRound_ && !rowSaved_) {
        rowSaved_ = true;
        async::detach(s("perceptSpelling.row"),
                      saveResultInBackground(firstRoundRight(), int(listWords_.size())));
    }
    refresh();
}

async::OwnedTask PerceptSpellingScreen::prepareResultVideo(int right, int total) {
    // One preparation at a time; without a video service the result simply has no mascot.
    if (videoPreparing_ || !services_->video)
        co_return;
    videoPreparing_ = true;
    // The happy clip needs at least 70 percent: with 10 words, 7 right is enough and 6 is not.
    videoAsked_ =
        right >= 0.7 * total ? s("assets/png/happy_cow.mp4") : s("assets/png/unhappy_cow.mp4");
    auto prepare = services_->video(videoAsked_);
    std::shared_ptr<shared::AppVideoController> fresh = co_await std::move(prepare);
    // The old controller is kept until the new one has arrived, then disposed of before its
    // pointer is overwritten.
    if (video_)
        async::detach(s("perceptSpelling.videoDispose"), video_->dispose());
    video_ = fresh;
    videoPreparing_ = false;
    if (video_) {
        video_->setLooping(false);
        async::detach(s("perceptSpelling.videoPlay"), video_->play());
    }
    refresh();
}

// Writes one result row. A missing slug or a failed write is logged and goes no further, so
// callers carry on either way.
QCoro::Task<void> PerceptSpellingScreen::saveResult(int right, int total) {
    const QString slug = args_.slug;
    if (slug.trimmed().isEmpty()) {
        debugLog(s("Cannot save perceptual spelling: missing student slug"));
        co_return;
    }
    if (total < 1 && listWords_.isEmpty())
        total = int(roundWords_.size());
    // The two screens save under different types, which keeps their results apart.
    const QString type =
        kind_ == Kind::perceptual ? s("perceptual_spelling") : s("perceptual_spelling_adv");
    db::ResultRow row;
    row.studentSlug = slug;
    row.type = type;
    row.story = args_.story;
    row.totalQuestions = total;
    row.correctAnswers = right;
    // The score is a percentage: 7 of 8 gives 87.5. A total of 0 gives 0 and avoids the division.
    row.score = total < 1 ? 0.0 : double(right) / total * 100.0;
    row.dateTaken = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    row.sessionId = args_.sessionId.value_or(QString());
    try {
        auto write = services_->results->replaceResultForSession({type}, row);
        co_await std::move(write);
        debugLog(s("Perceptual spelling result saved for ") + slug);
    } catch (...) {
        debugLog(s("Failed to save perceptual/spelling mirror result: ") +
                 logErrorText(std::current_exception()));
    }
}

async::OwnedTask PerceptSpellingScreen::saveResultInBackground(int right, int total) {
    auto save = saveResult(right, total);
    co_await std::move(save);
}

// Does nothing in practice or once showResultView has raised rowSaved_, so it can be called ahead
// of practice or closing without a second row.
QCoro::Task<void> PerceptSpellingScreen::saveFirstRoundIfNeeded() {
    if (practiceRound_ || rowSaved_)
        co_return;
    auto save = saveResult(firstRoundRight(), int(listWords_.size()));
    co_await std::move(save);
    rowSaved_ = true;
}

// Starts a round of the missed words. The save has to come before practiceRound_ is set, because
// saveFirstRoundIfNeeded skips practice rounds.
QCoro::Task<void> PerceptSpellingScreen::startPractice() {
    auto save = saveFirstRoundIfNeeded();
    co_await std::move(save);
    QStringList missed;
    for (int i = 0; i < roundWords_.size(); ++i)
        if (!results_.value(i))
            missed << roundWords_[i];
    // With nothing to practise, the state is left untouched and the result stays on screen.
    if (missed.isEmpty())
        co_return;
    practiceRound_ = true;
    roundWords_ = missed;
    index_ = 0;
    answers_.clear();
    results_.clear();
    startFlashCycle();
}

async::OwnedTask PerceptSpellingScreen::redoIncorrectWords() {
    auto practice = startPractice();
    co_await std::move(practice);
}

async::OwnedTask PerceptSpellingScreen::finish() {
    closeWith(true);
    co_return;
}

void PerceptSpellingScreen::closeWith(QVariant value) {
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop(std::move(value));
}

// After a result, leaving counts as finishing and returns true to the opener; before that it
// closes with an empty value.
void PerceptSpellingScreen::backRequested() {
    if (showsResult())
        ui::runOn(this, finish());
    else
        closeWith({});
}

void PerceptSpellingScreen::refresh() {
    // An error takes precedence over any lesson state, and nothing here clears it.
    if (error_) {
        errorLabel_->setText(*error_);
        pages_->setCurrentIndex(1);
        return;
    }
    pages_->setCurrentIndex(0);
    // takeAt() hands the layout item to the caller without touching its widget, so the two are
    // released separately: the item now, the widget later.
    if (QLayoutItem* old = holder_->layout()->takeAt(0)) {
        // Later: the old view may be the one whose signal brought us here.
        if (QWidget* w = old->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete old;
    }
    // No words yet means still loading; otherwise showsResult() decides between the result and the
    // current word.
    QWidget* content = roundWords_.isEmpty() ? centredSpinner()
                       : showsResult()       ? buildResultView()
                                             : buildRoundView();
    holder_->layout()->addWidget(content);
    content->show();
}

// Shows either the answer panel or the flash panel for the current word. The header counts from 1,
// so index_ is raised by one.
QWidget* PerceptSpellingScreen::buildRoundView() {
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setSpacing(16);
    column->addWidget(new play::LessonRoundHeader(index_ + 1, int(roundWords_.size()),
                                                  s("Watch \u2022 remember \u2022 spell")));
    const QString word = roundWords_.value(index_);
    if (awaitingInput_) {
        play::LessonAnswerPanel::Inputs in;
        in.letterCount = int(play::LessonLetterSlots::characters(word).size());
        // The panel starts from typed_, so a refresh during input brings back the text instead of
        // an empty field.
        in.initialText = typed_;
        in.prompt = text("prompt");
        in.submitLabel = text("check");
        in.autoSubmit = false;
        keepTypedAnswer(in, this, &PerceptSpellingScreen::typed_,
                        &PerceptSpellingScreen::submitTyped);
        auto* panel = new play::LessonAnswerPanel(std::move(in));
        panel->setObjectName(s("answer-%1-%2").arg(practiceRound_).arg(index_));
        column->addWidget(panel);
    } else {
        column->addWidget(new play::LessonFlashPanel(flashVisible_, word));
    }
    column->addStretch(1);
    return new play::LessonViewport(card, 720);
}

QWidget* PerceptSpellingScreen::buildResultView() {
    play::LessonResultPanel::Inputs in;
    if (kind_ == Kind::perceptual)
        in.title = practiceRound_ ? s("Perceptual spelling \u2022 Practice round")
                                  : s("Perceptual spelling");
    else
        in.title = practiceRound_ ? s("Sight words \u2022 Practice round")
                                  : s("K.I.T.O.s \u2022 Sight words");
    if (args_.attempt)
        if (auto feedback = args_.attempt->feedback()) {
            in.rewardFeedback = feedback;
            in.statusText = feedback->message();
        }
    in.correct = int(results_.count(true));
    in.total = int(roundWords_.size());
    if (video_)
        in.mascot = video_->buildView();
    QPointer<PerceptSpellingScreen> self(this);
    // Practice is offered after the first round only, and only if a word was missed. The later
    // practice rounds start by themselves from handleInputSubmit.
    if (!practiceRound_ && results_.contains(false)) {
        auto* redo = new play::LessonResultAction(
            s("Practise the tricky words"),
            [self] {
                return runNow([self] {
                    if (self)
                        ui::runOn(self, self->redoIncorrectWords());
                });
            },
            glyphIcon(s("\u21BB"), Qt::white));
        redo->setObjectName(s("practiseTrickyWords"));
        in.actions << redo;
    }
    auto* back = new play::LessonResultAction(
        s("Back to lesson"),
        [self] {
            return runNow([self] {
                if (self)
                    ui::runOn(self, self->finish());
            });
        },
        glyphIcon(s("\u2192"), Qt::white));
    back->setObjectName(s("backToLesson"));
    in.actions << back;
    return new play::LessonViewport(new play::LessonResultPanel(std::move(in)), 620);
}

// -- sight words ---------------------------------------------------------------------------------

PerceptSpellingAdvancedScreen::PerceptSpellingAdvancedScreen(
    std::shared_ptr<const PerceptionServices> services, QVariant arguments, QWidget* parent)
    : PerceptSpellingScreen(std::move(services), std::move(arguments), Kind::sightWords, parent) {}

// Opens the question and waits for it to close. The result is "back", "same", or empty if the
// dialog was dismissed.
QCoro::Task<std::optional<QString>> PerceptSpellingAdvancedScreen::askRedoOption() {
    auto answer = std::make_shared<std::optional<QString>>();
    auto* dialog = new RedoQuestion(this, arguments().afrikaans(), answer);
    dialog->open();
    auto closed = play::LessonDialog::waitClosed(dialog->state());
    co_await std::move(closed);
    const std::optional<QString> chosen = *answer;
    co_return chosen;
}

async::OwnedTask PerceptSpellingAdvancedScreen::redoIncorrectWords() {
    auto ask = askRedoOption();
    const std::optional<QString> choice = co_await std::move(ask);
    // Only "back" leaves the lesson, returning false where finish() returns true. "same" and a
    // dismissed question both go on to practice.
    if (choice == s("back")) {
        closeWith(false);
        co_return;
    }
    auto practice = startPractice();
    co_await std::move(practice);
}

async::OwnedTask PerceptSpellingAdvancedScreen::finish() {
    // Awaited before closing, so a first-round save started here completes while the screen is
    // still open.
    auto save = saveFirstRoundIfNeeded();
    co_await std::move(save);
    closeWith(true);
    co_return;
}

} // namespace tessaly::reading
