/*
 * Runs a reading comprehension round: it loads a story's questions, lets the learner answer them
 * by tap or key, scores and saves the round, and closes with a result for the caller. The answers
 * live in the ComprehensionUiController; its changed signal leads to rebuild(), which draws the
 * pages anew from that state. The path is start(), then selectOption() and goNext() for each
 * question, then submitAnswers(), which shows the dialog and either begins a practice round or
 * ends in returnToCaller(). With a reward attempt the questions are checked first, and the first
 * round's answers are journalled and then locked. The flags submitting_ and dialogOpen_ keep taps
 * and keys from interfering while a round is being submitted.
 */
#include "app/screens/reading/comprehension_screen.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/db_helper/result_row.h"
#include "app/features/gamification/rewards/section_arguments.h"
#include "app/features/gamification/rewards/spelling_reward_attempt.h"
#include "app/features/reading/reading_session.h"
#include "app/features/stories/story_file_loader.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_adventure.h"
#include "app/screens/reading/reading_copy.h"
#include "app/screens/reading/reading_result_panel.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::reading {

namespace P = play::LessonPalette;
using stories::BgpQuestion;

namespace {

// Writes the colour as #AARRGGBB, a form style sheets read, so a translucent colour keeps its
// alpha. An opaque 2E7D32 becomes "#ff2e7d32".
QString rgb(const QColor& c) {
    return c.name(QColor::HexArgb);
}

const QString kVerificationFailed =
    s("This comprehension assessment could not be verified. Return to the lesson and refresh.");

// The label has no parent yet; the layout it is added to gives it one. Its background is
// transparent so that the card or tile behind shows through.
QLabel* label(const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(align);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgb(colour)));
    return l;
}

// A navy bar with the back control and a title.
QWidget* appBar(const QString& title, QWidget* screen) {
    // The navigator is looked up at the press, not here, because the bar is built in the screen's
    // constructor, before the screen need have its place in the window. Going back this way hands
    // over no result.
    return play::LessonScaffold::backBar(title, s("Back"), [screen] {
        if (app::Navigator* nav = app::Navigator::of(screen))
            nav->pop();
    });
}

QPixmap guidePortrait(int size) {
    QPixmap picture(QDir(utils::AssetManifestCache::bundleFolder())
                        .filePath(s("assets/images/lumarok/vessa.png")));
    // A missing or unreadable picture gives an empty pixmap, and the header then shows just the
    // white disc.
    if (picture.isNull())
        return {};
    // Expanding makes the shorter side match the size and lets the longer one run over: a 200 by
    // 100 picture asked for at 44 becomes 88 by 44, and the fixed-size label cuts off the rest.
    return picture.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

// One answer option: the letter in a round badge, then the text. A press chooses it.
class OptionTile : public QFrame {
public:
    // A tile never changes its look after this. A new choice or highlight comes as a new tile,
    // made when the screen rebuilds its pages.
    OptionTile(const QString& letter, const QString& text, bool chosen, bool highlighted,
               std::function<void()> onTap)
        : onTap_(std::move(onTap)) {
        setObjectName(s("optionTile_") + letter);
        setCursor(Qt::PointingHandCursor);
        const QColor accent = P::purple;
        // Chosen and highlighted tiles share the accent border; the chosen one differs by its
        // filled background, thicker line and mark.
        const QColor border = chosen ? accent : highlighted ? accent : P::paleGreyBlue;
        // The rule names this tile's own object name, so the border doesn't spread to the labels
        // inside, which are frames as well.
        setStyleSheet(s("#optionTile_%1 { background: %2; border: %3px solid %4;"
                        " border-radius: 16px; }")
                          .arg(letter, chosen ? rgb(accent) : s("white"),
                               QString::number(chosen ? 2 : 1), rgb(border)));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto* badge = new QLabel(letter);
        badge->setFixedSize(34, 34);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFont(play::lessonFont(s("Sen"), 16, 800));
        // The badge swaps its colours on a chosen tile, where the accent is already the
        // background.
        badge->setStyleSheet(
            s("background: %1; color: %2; border-radius: 17px;")
                .arg(chosen ? s("white") : rgb(accent), chosen ? rgb(accent) : s("white")));
        row->addWidget(badge);
        auto* body = label(text, play::lessonFont(s("Sen"), 17, 600), chosen ? Qt::white : P::navy);
        body->setObjectName(s("optionText"));
        row->addWidget(body, 1);
        if (chosen) {
            auto* mark = label(s("\u25C9"), play::lessonFont(s("Sen"), 20, 800), Qt::white);
            mark->setObjectName(s("chosenMark"));
            row->addWidget(mark);
        }
        // Exposes the state as properties, so that it can be read without parsing the style.
        setProperty("chosen", chosen);
        setProperty("highlighted", highlighted);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The base handler leaves the press ignored, so Qt also offers it to the parent widgets.
        QFrame::mousePressEvent(event);
        // The tap comes last because it makes the screen rebuild and schedule this tile for
        // deletion; nothing here should touch the tile afterwards.
        if (onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// -- the completion dialog ----------------------------------------------------------------------

ComprehensionDialog::ComprehensionDialog(Inputs inputs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), in_(std::move(inputs)) {
    setObjectName(s("comprehensionDialog"));
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The last action starts as the current one. The screen puts "back" last, so that is the
    // preset choice even when a practice round is offered.
    current_ = int(in_.actions.size()) - 1;
    // The layout must exist before build(), which fetches it and casts it to this type.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    build();
}

// Makes the whole panel again, at the start and whenever the current action moves. Whatever the
// old panel held is lost, so an opened review list is closed again after such a move.
void ComprehensionDialog::build() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (panel_) {
        layout->removeWidget(panel_);
        panel_->deleteLater();
    }
    ResultPanelSpec spec;
    spec.title = in_.title;
    spec.correct = in_.correct;
    spec.total = in_.total;
    spec.rewardFeedback = in_.rewardFeedback;
    spec.afrikaans = in_.afrikaans;
    // With no tiles to show, the panel gets neither the toggle nor the list.
    if (!in_.tiles.isEmpty()) {
        auto* review = new QWidget;
        auto* column = new QVBoxLayout(review);
        column->setContentsMargins(0, 0, 0, 0);
        auto* toggle = new QToolButton;
        toggle->setObjectName(s("reviewToggle"));
        toggle->setText(in_.afrikaans ? s("Hersien jou antwoorde") : s("Review your answers"));
        toggle->setCheckable(true);
        // Keyboard focus has to stay on the dialog itself, because its keyPressEvent handles the
        // arrows and the choice.
        toggle->setFocusPolicy(Qt::NoFocus);
        toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toggle->setStyleSheet(s("QToolButton { color: white; background: transparent;"
                                " border: none; font-weight: 700; }"));
        column->addWidget(toggle, 0, Qt::AlignLeft);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(s("reviewTiles"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMaximumHeight(220);
        scroll->setStyleSheet(s("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget"
                                " { background: transparent; }"));
        auto* tiles = new QWidget;
        auto* list = new QVBoxLayout(tiles);
        list->setContentsMargins(0, 4, 0, 4);
        const shared::DashboardPalette& palette = shared::DashboardViewScope::paletteOf(this);
        // The classic mode gets the darker green and orange for the answer text, the other modes
        // get light tints of them. Green marks a correct answer, orange a wrong one.
        const bool classic = palette.mode == shared::DashboardViewMode::classic;
        for (const ReviewTile& tile : in_.tiles) {
            auto* box = new QFrame;
            box->setObjectName(s("reviewTile"));
            box->setStyleSheet(s("#reviewTile { background: %1; border: 1px solid %2;"
                                 " border-radius: 12px; }")
                                   .arg(rgb(palette.cardSurface), rgb(palette.panelBorder)));
            auto* inner = new QVBoxLayout(box);
            inner->addWidget(
                label(tile.title, play::lessonFont(s("Sen"), 14, 800), palette.textPrimary));
            const QColor body =
                tile.correct ? (classic ? QColor(0x2E, 0x7D, 0x32) : QColor(0xB9, 0xF6, 0xCA))
                             : (classic ? QColor(0xEF, 0x6C, 0x00) : QColor(0xFF, 0xCC, 0x80));
            inner->addWidget(label(tile.body, play::lessonFont(s("Sen"), 13, 600), body));
            list->addWidget(box);
        }
        scroll->setWidget(tiles);
        // The list starts hidden to match the unchecked toggle; from then on the toggle's state
        // drives it.
        scroll->setVisible(false);
        connect(toggle, &QToolButton::toggled, scroll, &QWidget::setVisible);
        column->addWidget(scroll);
        spec.details = review;
    }
    for (int i = 0; i < in_.actions.size(); ++i) {
        const Action& a = in_.actions[i];
        // The current action is drawn as the main button with an arrow, and the others keep their
        // own glyph as secondary buttons. With "redo" and "back" and current_ at 1, "back" gets
        // the arrow.
        const bool current = i == current_;
        ResultActionSpec action;
        action.label = a.label;
        action.icon = glyphIcon(current ? s("\u2192") : a.glyph, current ? P::navy : Qt::white);
        action.secondary = !current;
        action.objectName = s("dialogAction_") + a.answer;
        // The callback goes into the panel's buttons, so it checks that the dialog still exists
        // before it calls choose().
        QPointer<ComprehensionDialog> self(this);
        action.onPressed = [self, i] {
            return runNow([self, i] {
                if (self)
                    self->choose(i);
            });
        };
        spec.actions << action;
    }
    panel_ = new play::LessonViewport(buildResultPanel(std::move(spec)), 620);
    // A scroll area with focus would use the arrow keys for scrolling, and they would not reach
    // the dialog.
    for (auto* area : panel_->findChildren<QAbstractScrollArea*>())
        area->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(panel_);
    askFocus();
}

// Asks for the focus at once and again after 0, 60 and 160 ms. During the constructor the dialog
// isn't visible, so the first try does nothing and a later one takes effect once it is open. The
// timers are bound to the dialog and end with it.
void ComprehensionDialog::askFocus() {
    QPointer<ComprehensionDialog> self(this);
    const auto focus = [self] {
        if (self && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    };
    focus();
    QTimer::singleShot(0, this, focus);
    QTimer::singleShot(60, this, focus);
    QTimer::singleShot(160, this, focus);
}

void ComprehensionDialog::choose(int action) {
    // The first answer stands: a second press while the dialog is closing is ignored, as is an
    // index outside the list.
    if (action < 0 || action >= in_.actions.size() || !answer_.isEmpty())
        return;
    // The answer must be stored before done(), which emits finished; the screen waits for that
    // signal and then reads the answer.
    answer_ = in_.actions[action].answer;
    done(QDialog::Accepted);
}

void ComprehensionDialog::keyPressEvent(QKeyEvent* event) {
    // A key held down from the question page must not go on to press a dialog button, so repeats
    // are swallowed.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    // The call below may move current_ without choosing anything. Comparing with the old value
    // limits the rebuild to a real move.
    const int before = current_;
    const std::optional<int> chosen =
        completionDialogKey(event->key(), event->modifiers(), int(in_.actions.size()), current_);
    // Each key ends here and none goes to QDialog, so its built-in handling of Escape and Enter
    // doesn't run.
    event->accept();
    if (chosen)
        choose(*chosen);
    else if (current_ != before)
        build();
}

// -- the screen ----------------------------------------------------------------------------------

ComprehensionScreen::ComprehensionScreen(std::shared_ptr<const ReadingServices> services,
                                         QVariantMap arguments, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), args_(std::move(arguments)),
      answers_(new ComprehensionUiController(this)) {
    // The order matters from here on. The language must be known before buildPage() writes the
    // texts, and the widgets must exist before start() runs, since it can call rebuild().
    services_->check();
    setObjectName(s("ComprehensionScreen"));
    setFocusPolicy(Qt::StrongFocus);
    const QVariant student = args_.value(s("student"));
    if (student.typeId() == QMetaType::QVariantMap)
        student_ = db::LearnerRow::fromRow(student.toMap());
    afrikaans_ = comprehensionAfrikaans(args_, student_);
    connect(answers_, &ComprehensionUiController::changed, this, [this] { rebuild(); });
    buildPage();
    requestKeyboardFocus();
    ui::runOn(this, start());
}

ComprehensionScreen::~ComprehensionScreen() {
    if (dialog_)
        dialog_->deleteLater();
}

// Both texts are written at the call and the learner's language picks one. Texts set in
// buildPage() are not written again, so afrikaans_ is settled before it.
QString ComprehensionScreen::t(const char* english, const char* afrikaans) const {
    return afrikaans_ ? s(afrikaans) : s(english);
}

// Without a snack bar host around the screen the text still reaches the log.
void ComprehensionScreen::notice(const QString& text, int ms) {
    if (ui::SnackBarHost* host = ui::SnackBarHost::of(this))
        host->showNotice(text, ms);
    debugLog(s("[comprehension] ") + text);
}

// Creates the fixed frame once; rebuild() later changes only its contents. body_ holds the
// question view at index 0 and the verification message at index 1, and rebuild() uses those
// numbers, so the order of the two addWidget calls counts.
void ComprehensionScreen::buildPage() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    body_ = new QStackedWidget;
    outer->addWidget(body_);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    header_ = new QWidget;
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* portrait = new QLabel;
    portrait->setFixedSize(44, 44);
    portrait->setPixmap(guidePortrait(44));
    portrait->setStyleSheet(s("border-radius: 22px; background: white;"));
    headerRow->addWidget(portrait);
    auto* headerColumn = new QVBoxLayout;
    counter_ = label(QString(), play::lessonFont(s("Sen"), 16, 800), Qt::white);
    counter_->setObjectName(s("questionCounter"));
    headerColumn->addWidget(counter_);
    progress_ = new play::LessonProgressBar(8, 8, P::purple, QColor(0x1F, 0x2A, 0x56, 30));
    headerColumn->addWidget(progress_);
    headerRow->addLayout(headerColumn, 1);
    column->addWidget(header_);

    pager_ = new QStackedWidget;
    pager_->setObjectName(s("questionPager"));
    auto* waiting = new QWidget;
    auto* waitingColumn = new QVBoxLayout(waiting);
    loading_ = label(s("\u23F3"), play::lessonFont(s("Sen"), 40), P::purple, Qt::AlignCenter);
    loading_->setObjectName(s("loadingIndicator"));
    waitingColumn->addWidget(loading_);
    missing_ = label(readingActivityCopy(afrikaans_).text("questionsNotLoaded"),
                     play::lessonFont(s("Sen"), 18, 600), Qt::white, Qt::AlignCenter);
    missing_->setObjectName(s("questionsNotLoaded"));
    missing_->setWordWrap(true);
    // The waiting page holds both the hourglass and this message; rebuild() shows one of them.
    missing_->hide();
    waitingColumn->addWidget(missing_);
    // This page must stay first in the pager, because question n is shown at pager index n + 1.
    pager_->addWidget(waiting);
    column->addWidget(pager_, 1);

    auto* bottom = new QHBoxLayout;
    previous_ = new QPushButton(s("\u2190"));
    previous_->setObjectName(s("previousQuestion"));
    previous_->setToolTip(t("Previous question", "Vorige vraag"));
    // The screen itself handles the keys, so neither button may take the focus on a click.
    previous_->setFocusPolicy(Qt::NoFocus);
    connect(previous_, &QPushButton::clicked, this, [this] { goPrev(); });
    bottom->addWidget(previous_);
    next_ = new QPushButton;
    next_->setObjectName(s("checkAndNext"));
    next_->setFocusPolicy(Qt::NoFocus);
    next_->setFont(play::lessonFont(s("Sen"), 16, 800));
    // One button serves for both "Check & next" and "Finish"; goNext() decides which applies from
    // the question's position.
    connect(next_, &QPushButton::clicked, this, [this] { submitCurrentAnswer(); });
    bottom->addWidget(next_, 1);
    column->addLayout(bottom);

    auto* framed = new play::LessonScaffold(new play::LessonAdventureBackdrop(content),
                                            appBar(t("Story detective", "Storie-speurder"), this));
    body_->addWidget(framed);

    auto* plain = new QWidget;
    auto* plainColumn = new QVBoxLayout(plain);
    plainColumn->setContentsMargins(0, 0, 0, 0);
    plainColumn->addWidget(appBar(QString(), this));
    verificationLabel_ =
        label(QString(), play::lessonFont(s("Sen"), 18, 600), P::navy, Qt::AlignCenter);
    verificationLabel_->setObjectName(s("verificationMessage"));
    plainColumn->addWidget(verificationLabel_, 1);
    body_->addWidget(plain);
    rebuild();
}

// Builds the card for one question from the current state. The index must lie within the question
// list, as it does in rebuild()'s loop. Choice and highlight are both looked up by question index,
// so each page keeps its own.
QWidget* ComprehensionScreen::buildQuestionPage(int index) {
    const ComprehensionUiState& st = answers_->state();
    const BgpQuestion& q = st.questions[index];
    auto* card = new QFrame;
    card->setObjectName(s("questionCard"));
    card->setStyleSheet(s("#questionCard { background: white; border-radius: 24px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(12);
    column->addWidget(label(
        st.practiceRound ? t("Let\u2019s try this one again", "Kom ons probeer weer")
                         : t("Find the clues in your story", "Soek die leidrade in jou storie"),
        play::lessonFont(s("Kids"), 20), P::purple));
    auto* prompt = label(q.prompt, play::lessonFont(s("Sen"), 19, 700), P::navy);
    prompt->setObjectName(s("questionPrompt"));
    column->addWidget(prompt);
    const QStringList keys = sortedOptionKeys(q);
    const QString chosen = st.selectedAnswers.value(index);
    // The highlight is a position among the sorted option keys, not in the order of q.options;
    // with keys A, B and C, 1 marks B. A value of -1 stands for no highlight.
    const int highlight = st.highlightedOptionIndex.value(index, -1);
    for (const auto& [letter, text] : q.options) {
        // Letters are compared without regard to case, and an empty choice selects no tile.
        const bool isChosen = chosen.toUpper() == letter.toUpper() && !chosen.isEmpty();
        const bool isHighlighted = keys.indexOf(letter.toUpper()) == highlight;
        // The tap reports the upper-case letter, whatever case the question file used.
        const QString upper = letter.toUpper();
        // A chosen tile is not also drawn as highlighted. The handler holds copies of the index
        // and letter, as the state may have changed by the time of the tap.
        column->addWidget(new OptionTile(letter, text, isChosen, isHighlighted && !isChosen,
                                         [this, index, upper] { selectOption(index, upper); }));
    }
    column->addWidget(label(t("Take your time. Tap the answer you think fits best.",
                              "Neem jou tyd. Tik op die antwoord wat die beste pas."),
                            play::lessonFont(s("Sen"), 14), P::slate));
    column->addStretch(1);
    auto* page = new play::LessonViewport(card, 720);
    return page;
}

// Brings the whole screen in line with the state, and is called after each change of the answers
// or flags it reads. A failed verification comes before everything else and hides the questions.
void ComprehensionScreen::rebuild() {
    if (verification_) {
        verificationLabel_->setText(*verification_);
        body_->setCurrentIndex(1);
        return;
    }
    body_->setCurrentIndex(0);
    const ComprehensionUiState& st = answers_->state();
    const int count = int(st.questions.size());
    header_->setVisible(count > 0);
    if (count > 0) {
        // The index counts from 0 and the text from 1: index 1 of 4 questions shows "Question 2 of
        // 4" with the bar at one half.
        counter_->setText(t("Question ", "Vraag ") + QString::number(st.index + 1) +
                          t(" of ", " van ") + QString::number(count));
        progress_->setValue(double(st.index + 1) / double(count));
    }
    for (QWidget* page : pages_) {
        pager_->removeWidget(page);
        // Deletion has to wait, because the rebuild often begins inside a press on a tile that
        // belongs to one of these pages.
        page->deleteLater();
    }
    pages_.clear();
    if (count == 0) {
        loading_->setVisible(!questionsMissing());
        missing_->setVisible(questionsMissing());
        pager_->setCurrentIndex(0);
    } else {
        for (int i = 0; i < count; ++i) {
            QWidget* page = buildQuestionPage(i);
            // The keys belong to the page, never to a scroll area that a tap focused.
            for (auto* area : page->findChildren<QAbstractScrollArea*>())
                area->setFocusPolicy(Qt::NoFocus);
            pages_ << page;
            pager_->addWidget(page);
        }
        // Skips the waiting page at 0, so question 0 is pager index 1. The clamp keeps the page
        // valid even if the index lies outside the list.
        pager_->setCurrentIndex(1 + std::clamp(st.index, 0, count - 1));
    }
    const bool last = count > 0 && st.index >= count - 1;
    // A button reads "&" as a shortcut mark; doubled it shows as written.
    QString wide = last ? t("Finish", "Voltooi") : t("Check & next", "Kontroleer & volgende");
    next_->setText(wide.replace(QLatin1Char('&'), s("&&")));
    // Disabled during a submission, so code that clears submitting_ needs a rebuild after it to
    // bring the button back.
    next_->setEnabled(!submitting_ && count > 0);
}

// Asks for the focus in the next turn of the event loop and again 60 ms later, so that it comes
// after focus changes still under way. Each try checks anew that the screen exists and is visible,
// and gives way to an open dialog.
void ComprehensionScreen::requestKeyboardFocus() {
    QPointer<ComprehensionScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->dialogOpen_ || !self->isVisible())
            return;
        self->setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(60, self, [self] {
            if (self && !self->dialogOpen_ && self->isVisible())
                self->setFocus(Qt::OtherFocusReason);
        });
    });
}

void ComprehensionScreen::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    requestKeyboardFocus();
}

void ComprehensionScreen::keyPressEvent(QKeyEvent* event) {
    // While a round is submitted or the dialog is open, the key mapping is told that the screen is
    // busy.
    const ComprehensionKeyAction a =
        comprehensionKeyAction(event->key(), event->modifiers(), submitting_ || dialogOpen_);
    switch (a.action) {
    case ComprehensionKey::pass:
        // A key the screen doesn't use goes on to the base class and returns before accept(), so a
        // parent can still handle it. A consumed key is accepted and has no effect.
        QWidget::keyPressEvent(event);
        return;
    case ComprehensionKey::consume:
        break;
    case ComprehensionKey::submit:
        submitCurrentAnswer();
        break;
    case ComprehensionKey::highlightNext:
        moveHighlight(1);
        break;
    case ComprehensionKey::highlightPrevious:
        moveHighlight(-1);
        break;
    case ComprehensionKey::previous:
        goPrev();
        break;
    case ComprehensionKey::choose:
        selectOption(answers_->state().index, a.letter);
        break;
    }
    event->accept();
}

// Taps, letter keys and the check button all store their choice through here. Once the first round
// is journalled, recorded_ blocks further changes to it, while a practice round stays open.
// start() turns this check off to put the journalled answers back.
void ComprehensionScreen::selectOption(int question, const QString& letter, bool checkLock) {
    if (submitting_)
        return;
    if (checkLock && recorded_ && !answers_->state().practiceRound)
        return;
    answers_->selectOption(question, letter);
    requestKeyboardFocus();
}

void ComprehensionScreen::submitCurrentAnswer() {
    if (submitting_ || dialogOpen_)
        return;
    // The highlighted option counts as the answer, so a learner can move to an option and submit
    // it without choosing it first. With nothing highlighted there is no answer, and the screen
    // stays on the question.
    const std::optional<QString> letter = answers_->currentHighlightedAnswer();
    if (!letter)
        return;
    selectOption(answers_->state().index, *letter);
    // Goes on even if selectOption() refused the change, so a learner can still step through a
    // locked round and finish it.
    goNext();
}

void ComprehensionScreen::goNext() {
    const ComprehensionUiState& st = answers_->state();
    // With three questions, indexes 0 and 1 move on and index 2 submits the round.
    if (st.index < st.questions.size() - 1) {
        answers_->moveQuestion(1);
        requestKeyboardFocus();
        return;
    }
    ui::runOn(this, submitAnswers());
}

void ComprehensionScreen::goPrev() {
    if (answers_->state().index <= 0)
        return;
    answers_->moveQuestion(-1);
    requestKeyboardFocus();
}

void ComprehensionScreen::moveHighlight(int delta) {
    // Before the questions have loaded there are no options to move through.
    if (answers_->currentOptionKeys().isEmpty())
        return;
    answers_->moveHighlight(delta);
    requestKeyboardFocus();
}

// -- loading -----------------------------------------------------------------------------------

async::OwnedTask ComprehensionScreen::start() {
    // Reads the route's arguments, then takes one of two paths: a plain load without a reward
    // attempt, or a verified load with one. On the verified path any failure ends in the message
    // page instead of unverified questions.
    if (loaded_)
        co_return;
    // The student row comes first, then the first of these arguments that has a text. An empty
    // slug_ doesn't stop the screen; saveResult() looks for one again.
    if (student_ && student_->slug.isSet())
        slug_ = *student_->slug.value;
    else
        for (const char* key : {"student_slug", "studentSlug", "studentNumber", "slug"})
            if (auto v = textOf(args_, s(key))) {
                slug_ = *v;
                break;
            }
    sessionId_ = textOf(args_, s("session_id"));
    // Only a real boolean true counts; the text "true" or the number 1 leaves this a normal
    // lesson.
    isEvaluation_ = args_.value(s("isEvaluation")).typeId() == QMetaType::Bool &&
                    args_.value(s("isEvaluation")).toBool();
    attempt_ = gamification::rewardAttemptArgument(args_);
    if (!args_.contains(s("story"))) {
        debugLog(s("❌ No story argument received."));
        // Set before the rebuild, because the redraw has to tell a finished load without questions
        // from one still running.
        loadEnded_ = true;
        rebuild();
        co_return;
    }
    story_ = args_.value(s("story")).toString();
    storyLabel_ = textOf(args_, s("storyLabel")).value_or(story_);
    const QString fileName = questionFileName(story_);
    const QString language = textOf(args_, s("language")).value_or(s("eng")).toLower();
    const QString level = textOf(args_, s("level")).value_or(s("1"));
    const QString folder = questionFolder(language, level);
    // The asset's file name is in capitals, while the log line below shows it as it was derived.
    asset_ = folder + QLatin1Char('/') + fileName.toUpper();
    debugLog(s("📁 Using language: ") + language + s(", level: ") + level);
    debugLog(s("🧠 Loading file: ") + folder + QLatin1Char('/') + fileName);
    const QString bgpPath = textOf(args_, s("bgpPath")).value_or(QString());
    if (!attempt_) {
        auto load = loadBgp(bgpPath, asset_);
        const std::optional<QList<BgpQuestion>> questions = co_await std::move(load);
        // When both sources fail there are no questions, and the screen shows the state of an
        // ended load instead of an error.
        if (questions)
            processBgpContent(*questions);
        loadEnded_ = true;
        rebuild();
        co_return;
    }
    // The verified load: the issued asset, checked, and the journalled first-round answers.
    loaded_ = true;
    // The local share keeps the attempt alive across the waits below.
    std::shared_ptr<gamification::SpellingRewardAttempt> attempt = attempt_;
    QStringList restored;
    try {
        const std::optional<Json> assessment = attempt->assessment();
        if (!assessment)
            throw TessalyException(s("Unexpected assessment."));
        const QString assetPath =
            QString::fromStdString(assessment->value("assetPath", std::string()));
        // A path given by the route must be the one the assessment names; an empty path passes,
        // since the assessment's own text is what gets loaded.
        if (!bgpPath.isEmpty() && bgpPath != assetPath)
            throw TessalyException(s("Different comprehension file."));
        auto read = attempt->loadText();
        const QString text = co_await std::move(read);
        // Restoring stands inside the same try block: if the journal can't be read, the round must
        // not open as if nothing had been answered.
        auto restore = attempt->restore();
        restored = co_await std::move(restore);
        const QList<BgpQuestion> questions = stories::parseBgpQuestions(text, false);
        const Json count = assessment->value("questionCount", Json());
        // The answers are tied to questions by position, so a file with 4 questions for an
        // assessment of 5 is refused.
        if (json::asWhole<qint64>(count) != questions.size())
            throw TessalyException(s("Question count changed."));
        processBgpContent(questions);
    } catch (...) {
        debugLog(s("❌ Failed to verify comprehension assessment: ") +
                 logErrorText(std::current_exception()));
        verification_ = kVerificationFailed;
        rebuild();
        co_return;
    }
    loadEnded_ = true;
    rebuild();
    // Nothing was journalled, so the learner starts with an open first round.
    if (restored.isEmpty())
        co_return;
    // From here the first round is locked, which is why the loop passes false to get past the
    // lock. Blank answers keep their place: "A", "", "C" selects for questions 0 and 2.
    recorded_ = restored;
    for (int i = 0; i < restored.size(); ++i)
        if (!restored[i].isEmpty())
            selectOption(i, restored[i], false);
    // The round was already handed in, so it goes straight on to scoring and the dialog. This must
    // follow the loop, since selectOption() refuses changes during a submission.
    ui::runOn(this, submitAnswers());
}

QCoro::Task<std::optional<QList<BgpQuestion>>> ComprehensionScreen::loadBgp(QString bgpPath,
                                                                            QString asset) {
    // Tries the given path first, or the asset if there is none. Reading and parsing share the try
    // block, so a file that can't be parsed leads to the fallback just like one that can't be
    // read.
    try {
        auto read = stories::StoryFileLoader::loadText(bgpPath.isEmpty() ? asset : bgpPath);
        const QString text = co_await std::move(read);
        const std::optional<QList<BgpQuestion>> questions = stories::parseBgpQuestions(text);
        co_return questions;
    } catch (...) {
        debugLog(s("❌ Failed to load comprehension file: ") +
                 logErrorText(std::current_exception()));
    }
    // Without a given path the asset itself has just failed, and loading it again would gain
    // nothing.
    if (bgpPath.isEmpty())
        co_return std::nullopt;
    try {
        auto read = stories::StoryFileLoader::loadText(asset);
        const QString text = co_await std::move(read);
        const std::optional<QList<BgpQuestion>> questions = stories::parseBgpQuestions(text);
        co_return questions;
    } catch (...) {
        debugLog(s("❌ Failed to load fallback BGP file: ") +
                 logErrorText(std::current_exception()));
    }
    co_return std::nullopt;
}

void ComprehensionScreen::processBgpContent(const QList<BgpQuestion>& questions) {
    answers_->setQuestions(questions);
    loaded_ = true;
    requestKeyboardFocus();
    debugLog(s("📄 File loaded with ") + QString::number(questions.size()) + s(" questions"));
}

// -- submitting ------------------------------------------------------------------------------

async::OwnedTask ComprehensionScreen::submitAnswers() {
    // Carries a round from its last answer to its end: journal, score, save, dialog, then practice
    // or return. The order matters, because a round that can't be journalled must not be scored or
    // shown. submitting_ stays true across the waits, the dialog included, and each way out after
    // that clears it.
    if (submitting_ || dialogOpen_)
        co_return;
    submitting_ = true;
    rebuild();
    // A copy, not a reference: the waits below let other code run, and the redo step still needs
    // these questions while it replaces the controller's list.
    const ComprehensionUiState st = answers_->state();
    const bool practice = st.practiceRound;
    const int total = int(st.questions.size());
    if (attempt_ && !practice) {
        QStringList round;
        // A round that was journalled before is sent again exactly as recorded, not rebuilt from
        // the screen.
        if (recorded_) {
            round = *recorded_;
        } else {
            for (int i = 0; i < total; ++i)
                round << st.selectedAnswers.value(i);
        }
        std::shared_ptr<gamification::SpellingRewardAttempt> attempt = attempt_;
        try {
            auto record = attempt->recordReadingRound(round);
            co_await std::move(record);
        } catch (...) {
            debugLog(s("❌ Failed to journal comprehension answers: ") +
                     logErrorText(std::current_exception()));
            // Opens the round again for another try. recorded_ is not set by this failure, so a
            // first submission's answers can still be changed.
            submitting_ = false;
            rebuild();
            notice(s("Your answers could not be saved. Please retry."), 4000);
            co_return;
        }
        // Set only after the journal has taken the answers; this is what locks the first round.
        recorded_ = round;
    }
    const int score = scoreRound(st.questions, st.selectedAnswers);
    const QList<ReviewTile> tiles = reviewTiles(st.questions, st.selectedAnswers, afrikaans_);
    const QList<int> wrong = wrongIndexes(st.questions, st.selectedAnswers);
    if (attempt_ && !practice) {
        // Keeps the first round's score for returnToCaller(), as a practice round would otherwise
        // replace it.
        firstScore_ = score;
        firstCount_ = total;
    }
    if (!practice) {
        // Taken from the first round only, so a later practice round doesn't change what the
        // lesson is told. A failed save is logged within saveResult() and doesn't hold back the
        // dialog.
        wrongAnswers_ = wrongAnswerMaps(st.questions, st.selectedAnswers);
        auto save = saveResult(score, total);
        co_await std::move(save);
    }
    QList<ReviewTile> review;
    for (const ReviewTile& tile : tiles)
        if (tile.correct != practice)
            review << tile;

    ComprehensionDialog::Inputs in;
    in.title = practice ? t("Comprehension \u2022 Practice round", "Begripstoets \u2022 Oefenronde")
                        : t("Comprehension", "Begripstoets");
    in.correct = score;
    in.total = total;
    in.tiles = review;
    in.afrikaans = afrikaans_;
    if (attempt_)
        in.rewardFeedback = attempt_->feedback();
    // Practice is offered once, after a first round with mistakes. "Back" is added last, which
    // makes it the dialog's preset action.
    if (!practice && !wrong.isEmpty())
        in.actions << ComprehensionDialog::Action{
            t("Practise wrong answers", "Oefen verkeerde antwoorde"), s("\u21BB"), s("redo")};
    in.actions << ComprehensionDialog::Action{t("Back to lesson", "Terug na les"), s("\u2714"),
                                              s("back")};
    // Set before the dialog exists, so that a focus request already waiting in a timer doesn't
    // pull the keyboard back to the screen.
    dialogOpen_ = true;
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    auto* dialog = new ComprehensionDialog(std::move(in), this);
    dialog_ = dialog;
    if (QWidget* w = window())
        dialog->resize(std::min(w->width(), 652), std::min(w->height(), 760));
    // Returns at once; the routine then waits for finished without blocking the event loop.
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    const QString choice = dialog->answer();
    dialog->deleteLater();
    dialogOpen_ = false;

    // Any other outcome, including a dialog closed without an answer, leaves the screen through
    // returnToCaller().
    if (choice == u"redo" && !practice && !wrong.isEmpty()) {
        QList<BgpQuestion> again;
        // Only the missed questions go on, in their old order and numbered anew: misses at 1 and 3
        // become practice questions 0 and 1.
        for (int i : wrong)
            again << st.questions[i];
        // Cleared before startRedo(), so that the redraw for the new round finds the button
        // enabled.
        submitting_ = false;
        answers_->startRedo(again);
        requestKeyboardFocus();
        notice(t("Check the correct answers in your book and complete the second round.",
                 "Kyk die korrekte antwoorde in jou boek na en voltooi die tweede ronde."),
               4000);
        co_return;
    }
    submitting_ = false;
    returnToCaller(score, total, practice);
}

QCoro::Task<void> ComprehensionScreen::saveResult(int score, int total) {
    QString slug = slug_;
    // Falls back to the same sources as start(). Without a slug the result can't be assigned to a
    // learner, so it is logged and skipped, and the round goes on.
    if (slug.isEmpty()) {
        if (student_ && student_->slug.isSet())
            slug = *student_->slug.value;
        else
            for (const char* key : {"student_slug", "studentSlug", "studentNumber", "slug"})
                if (auto v = textOf(args_, s(key))) {
                    slug = *v;
                    break;
                }
    }
    if (slug.isEmpty()) {
        debugLog(s("❗ Cannot save result: missing studentSlug"));
        co_return;
    }
    const QString label = !storyLabel_.isEmpty() ? storyLabel_ : story_;
    db::ResultRow row;
    row.studentSlug = slug;
    row.type = s("comprehension");
    row.story = story_;
    row.storyLabel = label;
    row.totalQuestions = total;
    row.correctAnswers = score;
    row.score = scorePercentage(score, total);
    // Local time with milliseconds, taken at the save and not when the round began.
    row.dateTaken = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    row.sessionId = sessionId_;
    debugLog(s("📝 Saving result: ") + QString::fromStdString(row.toJson().dump()));
    try {
        // The row's own type is the first of the two type names passed here, and the session id
        // travels in the row.
        auto write =
            services_->results->replaceResultForSession({s("comprehension"), s("comp")}, row);
        co_await std::move(write);
    } catch (...) {
        // The error stops here: a failed save costs the learner neither the dialog nor the return
        // to the lesson.
        debugLog(s("🔥 Failed to save comprehension result: ") +
                 logErrorText(std::current_exception()));
    }
}

void ComprehensionScreen::returnToCaller(int correct, int total, bool practice) {
    // With a reward attempt the first round is what counts. After 3 of 5 and then a practice round
    // of 2 of 2, the caller gets 3 of 5, still marked as practice; without an attempt it gets 2 of
    // 2.
    if (attempt_ && firstScore_ && firstCount_) {
        correct = *firstScore_;
        total = *firstCount_;
    }
    // An evaluation's result leaves out the wrong answers, while a lesson's result carries those
    // of the first round.
    const QVariantMap result =
        isEvaluation_ ? evaluationComprehensionResult(correct, total, practice)
                      : lessonComprehensionResult(correct, total, practice, wrongAnswers_);
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop(result);
}

} // namespace tessaly::reading
