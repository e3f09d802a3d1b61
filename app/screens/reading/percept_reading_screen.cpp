/*
 * Shows a whole story page in fixed letter cells, measures or limits the time spent on it, and
 * then swaps in a result panel. The arguments are read once and decide between a timed reading,
 * which ends by countdown or an early finish, and an untimed one, which runs until the reader
 * finishes it. Control goes from the constructor through loadStory to startFullPageMode, then over
 * one of the finish paths to showResult. Saving, the reward claim and the video run as coroutines
 * beside this, so the panel is rebuilt when one of them brings something after the reading has
 * ended. The flags finished_, rowSaved_, rearm_ and paused_ keep these paths from ending, saving
 * or resuming a reading at the wrong moment.
 */
#include "app/screens/reading/percept_reading_screen.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/db_helper/result_row.h"
#include "app/features/gamification/rewards/section_arguments.h"
#include "app/features/play/hub/zave_dovudu_state.h"
#include "app/features/reading/perception_values.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "app/screens/reading/perception_widgets.h"
#include "app/screens/reading/reading_result_panel.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/utils/reading_timing.h"
#include "app/widgets/video_assets.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tessaly::reading {

namespace P = play::LessonPalette;
namespace RT = utils::ReadingTiming;

namespace {

// Handed to replaceResultForSession as the types of the row being replaced; the row written here
// has the first of them.
const QStringList kPerceptReadingTypes{QStringLiteral("perceptual_reading"),
                                       QStringLiteral("perceptual_reading_lpm")};

// A pace value: a number cut to an integer, a text read as one; anything else keeps `previous`.
qint64 paceFrom(const QVariant& value, qint64 previous) {
    if (auto n = wholeNumberOf(value))
        return *n;
    return previous;
}

// Fallback for the pace: gives nothing when the student argument is no map or has no readable
// speed, and the default pace then stays.
std::optional<qint64> studentPerceptWpm(const QVariant& student) {
    if (student.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const auto value =
        firstPresent(student.toMap(), {"online_percep_reading_speed", "percep_reading_wpm",
                                       "tested_percep_reading_wpm"});
    if (!value)
        return std::nullopt;
    return wholeNumberOf(*value);
}

QFont cellFont() {
    QFont f = play::lessonFont(s("Sen"), 22, 700);
    // A size in pixels does not vary with the screen's dots per inch, which keeps the letters in
    // proportion to the fixed cells.
    f.setPixelSize(22);
    return f;
}

} // namespace

PerceptReadingArguments PerceptReadingArguments::read(const QVariant& arguments) {
    const QVariantMap a =
        arguments.typeId() == QMetaType::QVariantMap ? arguments.toMap() : QVariantMap();
    PerceptReadingArguments r;
    // A null session id counts as absent, so sessionId stays unset instead of holding the text
    // form of a null.
    if (a.contains(s("session_id")) && !a.value(s("session_id")).isNull())
        r.sessionId = textForm(a.value(s("session_id")));
    r.slug = textForm(a.value(s("student_slug")));
    r.onSectionCompleted = gamification::sectionCompletionArgument(a);
    // A pace given directly wins over the student's own: with wpm 120 and a student speed of 90
    // the pace is 120. A direct value that cannot be read keeps the default and does not fall back
    // to the student.
    if (const auto pace = firstPresent(a, {"readingWpm", "wpm", "percep_reading_wpm", "lpm"}))
        r.pace = paceFrom(*pace, r.pace);
    else if (const auto fromStudent = studentPerceptWpm(a.value(s("student"))))
        r.pace = *fromStudent;
    // A negative pace becomes 0, and this has to happen before the untimed test below, which
    // compares the pace with 0.
    r.pace = std::max<qint64>(0, r.pace);
    std::optional<qint64> timing;
    if (const auto ms = firstPresent(a, {"ms", "readingMs", "perceptMs"}))
        timing = wholeNumberOf(*ms);
    // A readable timing argument decides alone: 0 makes the reading untimed even at pace 120, and
    // 500 makes it timed even at pace 0. With no timing, or one that cannot be read, pace 0 means
    // untimed.
    r.untimed = timing ? *timing == 0 : r.pace == 0;
    if (const auto story = firstPresent(a, {"story", "story_name", "title"}))
        if (story->typeId() == QMetaType::QString && !story->toString().isEmpty())
            r.story = story->toString();
    return r;
}

// Brings line ends and blanks to one form, since every character left takes up a cell on the page.
// "\tThe cat\r\n sat" becomes "The cat\nsat"; a tab inside a line turns into four spaces and so
// four cells.
QString cleanPerceptText(const QString& raw) {
    static const QRegularExpression leading(QStringLiteral("^[ \\t]+"),
                                            QRegularExpression::MultilineOption);
    QString text = raw;
    // The pair goes first: replacing a lone "\r" before it would turn each "\r\n" into two line
    // breaks and add blank rows.
    text.replace(s("\r\n"), s("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\t'), s("    "));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    // Runs after tabs and no-break spaces have become plain spaces, so those are stripped from
    // line starts too. The multiline option lets ^ match at the start of each line, not just of
    // the text.
    text.remove(leading);
    return text.trimmed();
}

// -- the letter cells ----------------------------------------------------------------------------

LetterCellPage::LetterCellPage(QWidget* parent) : QWidget(parent) {
    setObjectName(s("letterCells"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void LetterCellPage::setText(const QString& text) {
    // Splitting an empty string gives one empty row, which would still take a row's height; the
    // explicit empty list makes the page truly blank.
    rows_ = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    updateGeometry();
    update();
}

// Shrink factor that fits a row into the width, at most 1, so short rows are not enlarged. A row
// of natural width 800 in 600 pixels gets 0.75. A blank row, a row number out of range or a width
// of 0 gives 1, which also keeps blank lines at full height.
double LetterCellPage::scaleFor(int row, int width) const {
    const qsizetype cells = rows_.value(row).size();
    if (cells == 0 || width <= 0)
        return 1.0;
    const double natural = double(cells) * kCellWidth;
    return natural > width ? width / natural : 1.0;
}

double LetterCellPage::rowScale(int row) const {
    return scaleFor(row, width());
}

// Adds up the row heights by the same scaling that paintEvent uses to move down, so the two must
// change together. The sum is rounded up so that the last row is not cut by a fraction of a pixel.
int LetterCellPage::heightForWidth(int width) const {
    double h = 0;
    for (int i = 0; i < rows_.size(); ++i)
        h += kCellHeight * scaleFor(i, width);
    return int(std::ceil(h));
}

// The size at full scale: the longest row sets the width, and no shrinking is counted.
QSize LetterCellPage::sizeHint() const {
    qsizetype widest = 0;
    for (const QString& row : rows_)
        widest = std::max(widest, row.size());
    return {int(widest * kCellWidth), int(rows_.size() * kCellHeight)};
}

void LetterCellPage::paintEvent(QPaintEvent*) {
    if (rows_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(0x1F, 0x2A, 0x56));
    const QFont font = cellFont();
    double y = 0;
    for (int i = 0; i < rows_.size(); ++i) {
        const QString& row = rows_[i];
        const double scale = scaleFor(i, width());
        const double rowWidth = row.size() * kCellWidth * scale;
        // Centres a row narrower than the page: 400 pixels in 600 start at 100. A shrunk row fills
        // the width, and the lower bound keeps rounding from pushing it past the left edge.
        const double left = std::max(0.0, (width() - rowWidth) / 2);
        painter.save();
        // Moving comes before scaling, so left and y are in widget pixels while the letters below
        // are placed in unscaled cell units.
        painter.translate(left, y);
        painter.scale(scale, scale);
        painter.setFont(font);
        // Blanks are not drawn, but their index still counts, so they leave an empty cell between
        // words.
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (row[c].isSpace())
                continue;
            painter.drawText(QRectF(c * kCellWidth, 0, kCellWidth, kCellHeight), Qt::AlignCenter,
                             QString(row[c]));
        }
        painter.restore();
        y += kCellHeight * scale;
    }
}

// -- the screen
// ------------------------------------------------------------------------------------

PerceptReadingScreen::PerceptReadingScreen(std::shared_ptr<const PerceptionServices> services,
                                           QVariant arguments, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      timed_(services_ ? services_->clock : steadyMicros()), completion_(new OneShot(this)) {
    services_->check();
    setObjectName(s("PerceptReadingScreen"));
    setFocusPolicy(Qt::StrongFocus);
    args_ = PerceptReadingArguments::read(arguments);

    auto* reading = new QWidget;
    auto* column = new QVBoxLayout(reading);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    heading_ = lessonLabel(args_.story, play::lessonFont(s("Kids"), 26), P::navy);
    heading_->setObjectName(s("storyHeading"));
    column->addWidget(heading_);
    subtitle_ = lessonLabel(subtitleText(), play::lessonFont(s("Sen"), 16, 600), P::slate);
    subtitle_->setObjectName(s("readingSubtitle"));
    column->addWidget(subtitle_);
    auto* box = new QFrame;
    box->setObjectName(s("letterBox"));
    box->setStyleSheet(s("#letterBox { background: white; border-radius: 18px; }"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the scroll area nor the finish button takes focus, so Return and Enter keep reaching
    // the screen's keyPressEvent.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(s("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget"
                            " { background: white; }"));
    page_ = new LetterCellPage;
    scroll->setWidget(page_);
    boxLayout->addWidget(scroll);
    column->addWidget(box, 1);
    // A button reads "&" as a shortcut mark.
    finishButton_ = new QPushButton(glyphIcon(s("\u2714"), Qt::white),
                                    finishButtonText().replace(QLatin1Char('&'), s("&&")));
    finishButton_->setObjectName(s("finishReading"));
    finishButton_->setFocusPolicy(Qt::NoFocus);
    finishButton_->setMinimumHeight(52);
    finishButton_->setFont(play::lessonFont(s("Sen"), 17, 800));
    finishButton_->setStyleSheet(s("QPushButton { background: %1; color: white; border: none;"
                                   " border-radius: 16px; padding: 10px; }")
                                     .arg(P::mint.name()));
    connect(finishButton_, &QPushButton::clicked, this, [this] { finishPressed(); });
    column->addWidget(finishButton_);

    resultHolder_ = new QWidget;
    auto* resultColumn = new QVBoxLayout(resultHolder_);
    resultColumn->setContentsMargins(0, 0, 0, 0);

    body_ = new QStackedWidget;
    // The order matters: the reading page is index 0 and the result holder index 1, the index
    // showResult switches to.
    body_->addWidget(reading);
    body_->addWidget(resultHolder_);
    // Becomes null when the screen is destroyed, so a late callback does nothing instead of using
    // a dead object.
    QPointer<PerceptReadingScreen> self(this);
    auto* bar = play::LessonScaffold::backBar(s("Perceptual Reading"), s("Back"), [self] {
        if (self)
            self->backRequested();
    });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new play::LessonScaffold(body_, bar));

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationStateChanged(state); });
    // Video and story load independently and may finish in either order; the reading does not wait
    // for the video.
    async::detach(s("perceptReading.video"), initVideo());
    ui::runOn(this, loadStory());
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->setFocus(Qt::OtherFocusReason);
    });
}

// Ends the countdown and the clock first. Disposing of the video is asynchronous and a destructor
// cannot await it, so it is detached.
PerceptReadingScreen::~PerceptReadingScreen() {
    completion_->cancel();
    timed_.stop();
    if (video_)
        async::detach(s("perceptReading.videoDispose"), video_->dispose());
}

// Pace 120 reads "120 WPM • Full page"; pace 0 reads "Test speed • Full page".
QString PerceptReadingScreen::subtitleText() const {
    const QString pace = args_.pace > 0 ? QString::number(args_.pace) + s(" WPM") : s("Test speed");
    return pace + s(" \u2022 ") + s("Full page");
}

QString PerceptReadingScreen::finishButtonText() const {
    return args_.untimed ? s("Finish reading & save time") : s("Finished reading early");
}

// Tells applicationStateChanged whether there is a clock to pause. The untimed clock does not
// exist until startFullPageMode creates it, hence the null test.
bool PerceptReadingScreen::readingRunning() const {
    return timed_.running() || (args_.untimed && untimedClock_ && untimedClock_->running());
}

async::OwnedTask PerceptReadingScreen::initVideo() {
    if (!services_->video)
        co_return;
    auto prepare = services_->video(s("assets/png/happy_cow.mp4"));
    std::shared_ptr<shared::AppVideoController> controller = co_await std::move(prepare);
    video_ = controller;
    videoReady_ = bool(controller);
    // The reading ended before the video was ready, so showResult could neither play nor show it;
    // both are made up for here.
    if (videoReady_ && finished_) {
        async::detach(s("perceptReading.videoPlay"), video_->play());
        rebuildResult();
    }
}

async::OwnedTask PerceptReadingScreen::loadStory() {
    try {
        // The file name is the story in capitals: "Red hen" is looked up as "RED HEN.TXT".
        auto resolving = services_->resolveAsset(s("assets/PERSEP/Preading/") +
                                                 args_.story.toUpper() + s(".TXT"));
        const QString path = co_await std::move(resolving);
        auto reading = services_->readAsset(path);
        const QString raw = co_await std::move(reading);
        pageText_ = cleanPerceptText(raw);
        words_ = RT::wordsIn(pageText_);
        page_->setText(pageText_);
    } catch (...) {
        // A failed load is logged and ends here, so startFullPageMode is not scheduled and no
        // clock starts.
        debugLog(s("Error loading story: ") + logErrorText(std::current_exception()));
        co_return;
    }
    QPointer<PerceptReadingScreen> self(this);
    // Starting from a later turn of the event loop keeps the clock from running before this
    // coroutine has set the text and returned.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->startFullPageMode();
    });
}

// Chooses how the reading runs: untimed counts up until the reader finishes, a duration of zero
// goes straight to the result, and anything else starts a countdown. The state of an earlier run
// is reset first.
void PerceptReadingScreen::startFullPageMode() {
    const RT::Micros duration = RT::durationForWords(words_.size(), args_.pace);
    finished_ = false;
    finishedEarly_ = false;
    completion_->cancel();
    if (args_.untimed) {
        if (untimedClock_)
            untimedClock_->stop();
        untimedClock_ = std::make_unique<PacingClock>(services_->clock);
        untimedClock_->restart();
        QPointer<PerceptReadingScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    if (duration.count() == 0) {
        // The result is already up when the row is saved, so a reward that arrives with the save
        // rebuilds the panel. persistResult itself skips a pace of 0.
        showResult(false);
        if (!rowSaved_ && !args_.slug.trimmed().isEmpty())
            async::detach(s("perceptReading.row"), persistResultInBackground(args_.pace));
        return;
    }
    timed_.restart();
    // Marks a countdown as pending, so that returning to the app arms it again; both ways of
    // ending a timed reading clear it.
    rearm_ = true;
    scheduleTimedCompletion();
}

// Works out the time left from the clock rather than from the start, so it serves both the first
// start and a resume: with 60 s allowed and 20 s elapsed, it arms 40000 ms. Time already overdue
// gives 0.
void PerceptReadingScreen::scheduleTimedCompletion() {
    const RT::Micros duration = RT::durationForWords(words_.size(), args_.pace);
    const qint64 left = std::max<qint64>(0, duration.count() - timed_.elapsed().count());
    completion_->cancel();
    // Microseconds are rounded up to milliseconds, 1500 to 2, so that the cut to whole
    // milliseconds cannot end the reading early.
    completion_->start(int((left + 999) / 1000), [this] { finishTimedReading(); });
}

// The countdown ran out. Nothing was measured, so the row gets the set pace, measured_ stays empty
// and the student's settings are left alone. The save is detached so that the result does not wait
// for it.
void PerceptReadingScreen::finishTimedReading() {
    timed_.stop();
    rearm_ = false;
    if (!rowSaved_ && !args_.slug.trimmed().isEmpty())
        async::detach(s("perceptReading.row"), persistResultInBackground(args_.pace));
    showResult(false);
}

void PerceptReadingScreen::finishPressed() {
    if (args_.untimed)
        ui::runOn(this, finishManual());
    else
        ui::runOn(this, finishEarlyTimed());
}

async::OwnedTask PerceptReadingScreen::finishEarlyTimed() {
    // finished_ stays false until the saves below are done; it is the stopped clock that turns
    // away a second press in the meantime.
    if (args_.untimed || finished_ || !timed_.running())
        co_return;
    timed_.stop();
    const qint64 pace = RT::measuredWpm(timed_.elapsed(), words_.size());
    measured_ = double(pace);
    completion_->cancel();
    rearm_ = false;
    auto persist = persistResult(pace);
    co_await std::move(persist);
    auto student = persistToStudent(pace);
    co_await std::move(student);
    // Both saves have been awaited by now, so a reward claimed with the row is already in
    // feedback_ when the panel is built.
    showResult(true);
}

// Ends an untimed reading and measures its pace. The row is saved before the result is shown, and
// the student's settings after it, so the reader does not wait for the second write.
async::OwnedTask PerceptReadingScreen::finishManual() {
    if (!args_.untimed || finished_ || finishing_)
        co_return;
    // Blocks a second press while the row is being saved, since finished_ is not set until
    // showResult; from then on finished_ does the blocking.
    finishing_ = true;
    PacingClock::Micros elapsed{0};
    if (untimedClock_) {
        untimedClock_->stop();
        elapsed = untimedClock_->elapsed();
    }
    const qint64 pace = RT::measuredWpm(elapsed, words_.size());
    measured_ = double(pace);
    auto persist = persistResult(pace);
    co_await std::move(persist);
    showResult(false);
    finishing_ = false;
    auto student = persistToStudent(pace);
    co_await std::move(student);
}

// Saves the row at most once. It does nothing without a student slug or with a pace of 0 or less,
// and errors are logged rather than passed on, so the callers go on to the result either way.
QCoro::Task<void> PerceptReadingScreen::persistResult(qint64 pace) {
    if (rowSaved_ || args_.slug.trimmed().isEmpty() || pace <= 0)
        co_return;
    try {
        auto save = saveResultRow(pace, double(pace));
        co_await std::move(save);
        // Set after the save has succeeded; a failed save leaves it false, so the row does not
        // count as stored.
        rowSaved_ = true;
    } catch (...) {
        debugLog(s("[perceptReading] row not saved: ") + logErrorText(std::current_exception()));
    }
}

// Wraps persistResult for callers that detach the save instead of awaiting it.
async::OwnedTask PerceptReadingScreen::persistResultInBackground(qint64 pace) {
    auto persist = persistResult(pace);
    co_await std::move(persist);
}

// Writes the row with the pace as both score and reading speed, then claims the section reward.
// The claim comes after the write, so a failed write throws before any reward is asked for.
QCoro::Task<void> PerceptReadingScreen::saveResultRow(qint64 pace, double score) {
    const QString slug = args_.slug.trimmed();
    if (slug.isEmpty())
        co_return;
    db::ResultRow row;
    row.studentSlug = slug;
    row.type = s("perceptual_reading");
    row.story = args_.story;
    row.score = score;
    row.lpm = db::Given<qint64>::null();
    row.readingWpm = pace;
    row.totalQuestions = 0;
    row.correctAnswers = 0;
    row.dateTaken = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    row.sessionId = args_.sessionId.value_or(QString());
    auto write = services_->results->replaceResultForSession(kPerceptReadingTypes, row);
    co_await std::move(write);
    // Feedback already received, or no completion callback in the arguments, means there is
    // nothing to claim.
    if (feedback_ || !args_.onSectionCompleted)
        co_return;
    try {
        auto claim = args_.onSectionCompleted();
        gamification::SectionRewardFeedback feedback = co_await std::move(claim);
        feedback_ = feedback;
        // If the panel is already up, it is rebuilt to show the reward; otherwise showResult picks
        // up feedback_ when it builds the panel.
        if (finished_)
            rebuildResult();
    } catch (...) {
        // Caught here so that a failed claim does not reach persistResult, which would then treat
        // the written row as unsaved.
        debugLog(s("[perceptReading] reward claim failed: ") +
                 logErrorText(std::current_exception()));
    }
}

// Stores a measured pace under both speed keys of the student's settings. It is called from the
// two finishes that measure, and a failure is logged without disturbing the result.
QCoro::Task<void> PerceptReadingScreen::persistToStudent(qint64 pace) {
    const QString slug = args_.slug.trimmed();
    if (slug.isEmpty() || pace <= 0)
        co_return;
    try {
        Json values = Json::object();
        values["percepReadingSpeed"] = pace;
        values["testedPercepReadingWpm"] = pace;
        auto save = services_->saveSettings(slug, values);
        co_await std::move(save);
    } catch (...) {
        debugLog(s("[perceptReading] settings not saved: ") +
                 logErrorText(std::current_exception()));
    }
}

void PerceptReadingScreen::showResult(bool early) {
    // Set before the panel is built, because the video and reward coroutines read it to decide
    // whether a rebuild is needed.
    finished_ = true;
    finishedEarly_ = early;
    pageText_.clear();
    page_->setText(QString());
    if (videoReady_ && video_)
        async::detach(s("perceptReading.videoPlay"), video_->play());
    rebuildResult();
    body_->setCurrentIndex(1);
}

// Replaces the whole panel instead of updating it, so it can be called again whenever the reward
// or the video arrives late.
void PerceptReadingScreen::rebuildResult() {
    if (QLayoutItem* old = resultHolder_->layout()->takeAt(0)) {
        // Later: the old view may be the one whose signal brought us here.
        if (QWidget* w = old->widget()) {
            // Deletion waits for the event loop, so the old panel is hidden now to keep it from
            // showing beside the new one.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item to the caller, and deleting the item does not delete its
        // widget, so the two are disposed of separately.
        delete old;
    }
    play::LessonResultPanel::Inputs in;
    in.title = s("Perceptual reading");
    in.headline = s("Moo-ment of focus!");
    in.message = finishedEarly_ ? s("You finished early. Keep building that focus!")
                                : s("One more reading round complete. Nicely done!");
    if (feedback_) {
        in.rewardFeedback = feedback_;
        in.statusText = feedback_->message();
    }
    // A measured pace of 143 shows as "143 WPM" under "Your reading speed"; without a measurement
    // the set pace is shown as "Reading pace".
    if (measured_) {
        in.metricValue = QString::number(std::llround(*measured_)) + s(" WPM");
        in.metricLabel = s("Your reading speed");
    } else {
        in.metricValue = QString::number(args_.pace) + s(" WPM");
        in.metricLabel = s("Reading pace");
    }
    if (videoReady_ && video_)
        in.mascot = video_->buildView();
    QPointer<PerceptReadingScreen> self(this);
    auto* back = new play::LessonResultAction(
        s("Back to lesson"),
        [self] {
            return runNow([self] {
                if (!self)
                    return;
                if (app::Navigator* nav = app::Navigator::of(self))
                    nav->pop(true);
            });
        },
        glyphIcon(s("\u2192"), Qt::white));
    back->setObjectName(s("backToLesson"));
    in.actions << back;
    auto* panel = new play::LessonResultPanel(std::move(in));
    auto* viewport = new play::LessonViewport(panel, 620);
    resultHolder_->layout()->addWidget(viewport);
    viewport->show();
}

// Passes finished_ to the caller, so leaving before the result is up gives false, while the
// panel's own button gives true.
void PerceptReadingScreen::backRequested() {
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop(finished_);
}

void PerceptReadingScreen::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Auto-repeat is left out so that holding the key down counts as one press. Once the result is
    // up the key is still accepted but does nothing.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        if (!finished_)
            finishPressed();
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

// Stops the clock while the app is not active, so that time away does not count as reading. Every
// state other than active counts as away.
void PerceptReadingScreen::applicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
        if (!paused_)
            return;
        paused_ = false;
        if (args_.untimed) {
            if (untimedClock_)
                untimedClock_->start();
        } else {
            // start() rather than the restart() that begins a reading: the time read before the
            // pause has to count, as the new countdown is worked out from it.
            timed_.start();
            if (rearm_)
                scheduleTimedCompletion();
        }
        return;
    }
    // paused_ is set just for a reading that was running, so returning to the app cannot start a
    // clock before the story is ready or after the result.
    if (paused_ || finished_ || !readingRunning())
        return;
    paused_ = true;
    timed_.stop();
    if (untimedClock_)
        untimedClock_->stop();
    // Without this the countdown would go on in the background and end the reading; the resume
    // arms a new one for the time left.
    completion_->cancel();
}

} // namespace tessaly::reading
