/*
 * Runs a letter drill: a ticket is flashed, then the learner types its letter. loadTicketRide()
 * turns a group or a verified attempt into letters, applyRide() turns those into image paths and
 * state, and startFlashCycle() times the blank, the flash and the answer. handleInputSubmit()
 * judges and moves on until completeRound() stores the result, while keepRidingTask() and
 * openSettingsTask() lead back into the cycle. State lives in the fields, and refresh() rebuilds
 * the content from them after a change. Flags such as saving_, settingsOpen_ and reloading_ keep
 * the coroutines from overlapping at their awaits.
 */
#include "app/screens/reading/ticket_screen.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/db_helper/result_row.h"
#include "app/features/gamification/rewards/section_arguments.h"
#include "app/features/gamification/rewards/spelling_reward_attempt.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/play/lesson_feedback.h"
#include "app/features/reading/perception_values.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_word_feedback.h"
#include "app/screens/play/presentation/ticket_components.h"
#include "app/screens/reading/perception_widgets.h"
#include "app/screens/reading/reading_copy.h"
#include "app/screens/reading/reading_result_panel.h"
#include "app/screens/reading/ticket_settings_dialog.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/flow_layout.h"

#include <QDateTime>
#include <QDir>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <chrono>
#include <random>

namespace tessaly::reading {

namespace P = play::LessonPalette;

namespace {

const QString kNotVerified = QStringLiteral(
    "This Ticket assessment could not be verified. Return to the lesson and refresh.");
const QString kSaveFailed = QStringLiteral("Your answer could not be saved. Please retry.");
const QString kAssigned = QStringLiteral("This lesson uses its assigned Ticket settings. Adjust "
                                         "settings before starting a new lesson.");
// The second sentence holds because applyRide() returns before touching tickets_ when a load has
// failed.
const QString kGroupFailed =
    QStringLiteral("This group could not be loaded. Your previous ride is unchanged.");
const QString kBackground = QStringLiteral("assets/ticket/farm_train_background.png");

// Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both have to be tested.
bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A ticket's picture, fitted in a box 180 high and drawn at the pop-in's scale.
class TicketPicture : public QWidget {
public:
    explicit TicketPicture(QPixmap pixmap) : pixmap_(std::move(pixmap)) {
        setObjectName(s("ticketPicture"));
        setFixedHeight(180);
        setMinimumWidth(180);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setScale(double scale) {
        scale_ = scale;
        update();
    }
    double scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent*) override {
        // picture() may hand over a null pixmap for a file that did not load; the box then stays
        // empty but keeps its height.
        if (pixmap_.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fits first, then scales, then centres. A 200 x 200 picture in a widget 300 wide fits as
        // 180 x 180; at scale 0.8 it is drawn 144 x 144, with its corner at (78, 18).
        const QSizeF fitted =
            QSizeF(pixmap_.size()).scaled(QSizeF(width(), 180), Qt::KeepAspectRatio);
        const QSizeF drawn = fitted * scale_;
        const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2),
                            drawn);
        p.drawPixmap(target, pixmap_, QRectF(pixmap_.rect()));
    }

private:
    QPixmap pixmap_;
    double scale_ = 1.0;
};

} // namespace

// The sky, the farm train fitted at bottom centre, the steam and the scrolling ride on top.
class TicketStage : public QWidget {
public:
    explicit TicketStage(QPixmap background) : background_(std::move(background)) {
        setObjectName(s("ticketStage"));
        steam_ = new play::TicketTrainSteam(this);
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setFocusPolicy(Qt::NoFocus);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setStyleSheet(s("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget"
                                 " { background: transparent; }"));
        holder_ = new QWidget;
        // The layout is set on holder_ before setWidget(), as QScrollArea requires; from then on
        // the scroll area owns holder_.
        column_ = new QVBoxLayout(holder_);
        scroll_->setWidget(holder_);
        auto* layers = new widgets::OverlayLayout(this);
        layers->addWidget(steam_);
        layers->addWidget(scroll_);
    }
    play::TicketTrainSteam* steam() const { return steam_; }
    // The steam and the background both take their fit from here, so that they are placed by the
    // same rule and stay together when the width crosses 600.
    play::TicketTrainSteam::Fit fit() const {
        return width() < 600 ? play::TicketTrainSteam::Fit::fitWidth
                             : play::TicketTrainSteam::Fit::cover;
    }
    void setChild(QWidget* child, bool complete, int ridesCompleted) {
        // Later: the old view may be the one whose signal brought us here.
        while (QLayoutItem* old = column_->takeAt(0)) {
            if (QWidget* w = old->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete old;
        }
        // Has to be set before alignment() is called below, which reads it.
        complete_ = complete;
        child->setMaximumWidth(480);
        column_->addWidget(child, 0, alignment());
        column_->addStretch(1);
        child->show();
        // Kept so that resizeEvent() can update the steam without being given a new child.
        rides_ = ridesCompleted;
        steam_->update(rides_, fit());
        fitColumn();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        fitColumn();
        steam_->update(rides_, fit());
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xBF, 0xE6, 0xFF));
        if (background_.isNull())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // src is measured in the art's own units, not in pixels of the loaded file, so it is
        // scaled before drawing. For a file twice as wide as kArtWidth, sx is 2 and a left edge of
        // 10 becomes pixel 20.
        const auto [src, dst] = play::TicketTrainSteam::artPlacement(size(), fit());
        const double sx = background_.width() / play::TicketTrainSteam::kArtWidth;
        const double sy = background_.height() / play::TicketTrainSteam::kArtHeight;
        p.drawPixmap(dst, background_,
                     QRectF(src.left() * sx, src.top() * sy, src.width() * sx, src.height() * sy));
    }

private:
    // The summary of a finished ride moves to the left on a stage at least 900 wide; a running
    // ride, or a narrower stage, keeps its child centred.
    Qt::Alignment alignment() const {
        return complete_ && width() >= 900 ? Qt::AlignTop | Qt::AlignLeft
                                           : Qt::AlignTop | Qt::AlignHCenter;
    }
    // Item 0 is the child and item 1 the stretch below it, so only the child is sized; before the
    // first setChild() there is neither. A stage 400 wide gives the child 400 - 32 = 368, one 1000
    // wide gives 480, and one narrower than 32 gives 0 instead of a negative width.
    void fitColumn() {
        const int top = width() < 600 ? 16 : 28;
        column_->setContentsMargins(16, top, 16, 28);
        if (column_->count() > 0) {
            QWidget* child = column_->itemAt(0)->widget();
            // As wide as the stage allows up to 480: an aligned child would keep its hint.
            child->setMinimumWidth(std::clamp(width() - 32, 0, 480));
            column_->setAlignment(child, alignment());
        }
    }

    QPixmap background_;
    play::TicketTrainSteam* steam_;
    QScrollArea* scroll_;
    QWidget* holder_;
    QVBoxLayout* column_;
    bool complete_ = false;
    int rides_ = 0;
};

// -- the rules
// -------------------------------------------------------------------------------------

int ticketFlashMs(const std::optional<QVariant>& value) {
    // Used when the value is absent, is neither a number nor a string, or cannot be read as a
    // whole number.
    int ms = 2000;
    if (!value) {
        debugLog(s("Warning: No flash duration received, defaulting to 2000 ms"));
    } else if (isNumberValue(*value)) {
        // Bounded before the cast, because a 64-bit value may not fit an int. 5000000000 becomes
        // 1000000 here and 2500 at the end.
        ms = int(std::clamp<qint64>(wholeNumberOf(*value).value_or(2000), -1000000, 1000000));
    } else if (value->typeId() == QMetaType::QString) {
        bool ok = false;
        // The trimmed string must be an integer as a whole: " 750 " gives 750, while "1.5" or an
        // empty string falls back to 2000.
        const int n = value->toString().trimmed().toInt(&ok);
        ms = ok ? n : 2000;
    } else {
        debugLog(s("Warning: unexpected flash duration, defaulting to 2000 ms"));
    }
    // Holds for every source, so the flash timer gets neither zero nor a negative time: 3 becomes
    // 10 and 3000 becomes 2500.
    return std::clamp(ms, 10, 2500);
}

// Blank lines are dropped, so group numbers count only the lines with text. "AB", an empty line
// and " CD " give two entries, and group 2 is "CD". Trimming also removes a carriage return left
// at a line's end.
QStringList ticketGroupLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

// Returns no value when the group names no line, which the caller must tell apart from a list. A
// numbered group keeps its line's order and repeated letters; a random one holds each letter once.
std::optional<QStringList> ticketLettersFor(const QStringList& lines, const QString& group,
                                            quint64 seed) {
    const QString g = group.trimmed().toLower();
    QStringList letters;
    // Tested before the number is parsed, so "6" means six random letters and never the sixth
    // line.
    if (g == s("6") || g.contains(s("random"))) {
        for (const QString& line : lines)
            for (const QChar c : line)
                if (!letters.contains(QString(c)))
                    letters << QString(c);
        // The same lines and seed give the same draw. With fewer than six different letters, mid()
        // returns all of them.
        std::mt19937_64 random(seed);
        std::shuffle(letters.begin(), letters.end(), random);
        return letters.mid(0, 6);
    }
    bool ok = false;
    const int n = g.toInt(&ok);
    // Groups count from 1: with four lines, "4" reads lines[3], while "0", "5" and text that is no
    // number are unknown groups.
    if (!ok || n < 1 || n > lines.size())
        return std::nullopt;
    for (const QChar c : lines[n - 1])
        letters << QString(c);
    return letters;
}

// Undoes ticketPicturePath() in either mode: "assets/ticket/LETTERS/B_L.png" is cut to "B_L.png",
// then "B_L", then "b". The screen stores only paths, so expected answers and a change of mode
// both depend on the two functions staying in step.
QString ticketLetterFor(const QString& path) {
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.left(dot);
    return name.remove(s("_L")).toLower();
}

// Any mode other than "words" gives the picture. The letter is put in upper case, as the asset
// names are: "b" gives "B_L.png" or "B.png".
QString ticketPicturePath(const QString& letter, const QString& mode) {
    return mode == s("words") ? s("assets/ticket/LETTERS/") + letter.toUpper() + s("_L.png")
                              : s("assets/ticket/PICTURES/") + letter.toUpper() + s(".png");
}

// The parameters are taken by value so that the coroutine holds its own share of the services and
// the attempt across its awaits. Failure comes in two kinds: an unknown group only leaves ok
// false, while an exception also sets unusable, which applyRide() turns into the error page when
// there is an attempt.
QCoro::Task<TicketRideLoad>
loadTicketRide(std::shared_ptr<const PerceptionServices> services,
               std::shared_ptr<gamification::SpellingRewardAttempt> verified, QString group) {
    TicketRideLoad load;
    try {
        // A verified attempt supplies its own letters, so group is not consulted and no asset is
        // read. The restored answers belong to these letters by position.
        if (verified) {
            auto words = verified->loadWords();
            load.letters = co_await std::move(words);
            auto restoring = verified->restore();
            load.restored = co_await std::move(restoring);
            load.ok = true;
            co_return load;
        }
        auto resolving = services->resolveAsset(s("assets/ticket/GROUPS.CKT"));
        const QString path = co_await std::move(resolving);
        auto reading = services->readAsset(path);
        const QString text = co_await std::move(reading);
        // Taken from the clock, so a random group is drawn anew on each load.
        const auto seed = quint64(std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count());
        const auto letters = ticketLettersFor(ticketGroupLines(text), group, seed);
        if (!letters) {
            debugLog(s("Group ") + group + s(" not found in GROUPS.CKT"));
            co_return load;
        }
        load.letters = *letters;
        load.ok = true;
    } catch (...) {
        debugLog(s("Error loading GROUPS.CKT file: ") + logErrorText(std::current_exception()));
        // Drops what was already filled in, for example letters whose restore() then threw, so
        // that a failed load carries no half ride.
        load = TicketRideLoad();
        load.unusable = true;
    }
    co_return load;
}

// -- the screen
// ------------------------------------------------------------------------------------

TicketScreen::TicketScreen(std::shared_ptr<const PerceptionServices> services, QVariant arguments,
                           QWidget* parent)
    : QWidget(parent), services_(std::move(services)), preFlash_(new OneShot(this)),
      flash_(new OneShot(this)), delay_(new OneShot(this)) {
    services_->check();
    setObjectName(s("TicketScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // toMap() gives an empty map for any other type, so whether a map was passed at all is noted
    // separately.
    hasArgs_ = arguments.typeId() == QMetaType::QVariantMap;
    args_ = arguments.toMap();
    scaleAnimation_ = new QVariantAnimation(this);
    scaleAnimation_->setDuration(150);
    scaleAnimation_->setStartValue(0.8);
    scaleAnimation_->setEndValue(1.2);
    scaleAnimation_->setEasingCurve(QEasingCurve::OutElastic);
    // The picture is looked up at each tick because refresh() replaces it while the animation may
    // be running. TicketPicture has no Q_OBJECT, hence dynamic_cast and not qobject_cast.
    connect(scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (auto* p = dynamic_cast<TicketPicture*>(shownPicture_.data()))
            p->setScale(v.toDouble());
    });

    // refresh() selects pages by position, so the ride must be added first, as page 0, and the
    // error page second, as page 1.
    pages_ = new QStackedWidget;
    // Plain callbacks are not disconnected by Qt when the screen is destroyed, so they hold this
    // guarded pointer and test it first.
    QPointer<TicketScreen> self(this);
    settingsButton_ = new QPushButton(s("\u2699  Settings"));
    settingsButton_->setObjectName(s("ticketSettingsButton"));
    settingsButton_->setFocusPolicy(Qt::NoFocus);
    settingsButton_->setStyleSheet(s("QPushButton { color: white; background: transparent;"
                                     " border: none; font-weight: 700; }"
                                     " QPushButton:disabled { color: #8890B0; }"));
    connect(settingsButton_, &QPushButton::clicked, this, [this] { openSettings(); });
    auto* bar = play::LessonScaffold::backBar(
        s("Ticket Train"), s("Back to lesson"),
        [self] {
            if (self)
                self->backToLesson();
        },
        settingsButton_);
    QString bundle = utils::AssetManifestCache::bundleFolder();
    stage_ = new TicketStage(QPixmap(QDir(bundle).filePath(kBackground)));
    pages_->addWidget(new play::LessonScaffold(stage_, bar));

    auto* errorPage = new QWidget;
    auto* errorColumn = new QVBoxLayout(errorPage);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->addWidget(play::LessonScaffold::backBar(QString(), s("Back"), [self] {
        if (!self)
            return;
        if (app::Navigator* nav = app::Navigator::of(self))
            nav->pop();
    }));
    auto* errorLabel = lessonLabel(QString(), play::lessonFont(s("Sen"), 17, 600), P::navy);
    errorLabel->setObjectName(s("errorMessage"));
    errorColumn->addWidget(errorLabel, 1);
    pages_->addWidget(errorPage);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages_);
    snack_ = new ui::SnackBarHost(this);
    refresh();
    // The refresh() above shows the loading indicator, as there are no tickets and no failure yet.
    // The arguments are read only once control is back in the event loop, after construction has
    // finished.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->initFromArgs();
    });
}

// The timers' callbacks capture this, so they are cancelled here. Disposing of the audio is a task
// of its own and is detached, since a destructor cannot await it.
TicketScreen::~TicketScreen() {
    preFlash_->cancel();
    flash_->cancel();
    delay_->cancel();
    if (trainAudio_)
        async::detach(s("ticket.audioDispose"), trainAudio_->dispose());
}

TicketSettingsDialog* TicketScreen::settingsDialog() const {
    return dialog_;
}

play::TicketTrainSteam* TicketScreen::steam() const {
    return stage_->steam();
}

// Both conditions are needed: index_ says that no ticket is left to show, and results_ that every
// one has been judged. An empty ride is never complete.
bool TicketScreen::roundComplete() const {
    return !tickets_.isEmpty() && index_ >= tickets_.size() && results_.size() == tickets_.size();
}

QString TicketScreen::rideLabel() const {
    return s("Ride ") + QString::number(rideNumber_) + s(" \u2022 Group ") + group_ +
           s(" \u2022 ") + QString::number(flashMs_) + s(" ms");
}

QString TicketScreen::noticeText() const {
    return snack_->currentText();
}

// openSettingsTask() tests the last three flags again, because the adjust callback of the finished
// ride reaches it without going through this button.
bool TicketScreen::settingsEnabled() const {
    return !tickets_.isEmpty() && !feedbackShowing_ && !settingsOpen_ && !reloading_;
}

// Created on first use and then kept for the destructor to dispose of. The result is null when the
// services offer no factory, so callers must test it.
std::shared_ptr<play::ArcadeAudioService> TicketScreen::trainAudio() {
    if (!trainAudio_ && services_->trainAudio)
        trainAudio_ = services_->trainAudio();
    return trainAudio_;
}

void TicketScreen::initFromArgs() {
    if (!hasArgs_ || (!args_.contains(s("ticket")) && !args_.contains(s("group")))) {
        debugLog(s("No ticket or group found in arguments!"));
        failStart();
        return;
    }
    // "ticket" is used whenever its key is present, even if "group" was passed as well.
    const QString group = args_.contains(s("ticket")) ? textForm(args_.value(s("ticket")))
                                                      : textForm(args_.value(s("group")));
    const QVariant student = args_.value(s("student"));
    if (student.typeId() == QMetaType::QVariantMap && student.toMap().contains(s("slug")))
        slug_ = textForm(student.toMap().value(s("slug")));
    // The slug inside the student map comes first; the flat keys are a fallback. If it stays
    // empty, the ride still runs but completeRound() stores no result.
    if (slug_.isEmpty())
        if (const auto slug = firstPresent(args_, {"student_slug", "slug"}))
            slug_ = textForm(*slug);
    attempt_ = gamification::rewardAttemptArgument(args_);
    if (args_.contains(s("session_id")) && !args_.value(s("session_id")).isNull())
        sessionId_ = textForm(args_.value(s("session_id")));
    const Preferences& prefs = *services_->preferences;
    // The ticket's own setting wins, then the general lesson setting; with neither stored, sounds
    // are on.
    sounds_ = prefs.getBool(s("ticket_audio.effects"))
                  .value_or(prefs.getBool(s("lesson_audio.effects")).value_or(true));
    const QString mode = textForm(args_.value(s("mode"))).toLower();
    // "letters" is accepted as another word for "words"; a missing or different mode means
    // "pictures".
    mode_ = mode == s("words") || mode == s("letters") ? s("words") : s("pictures");
    if (group.isEmpty()) {
        debugLog(s("No ticket or group value provided!"));
        failStart();
        return;
    }
    flashMs_ = ticketFlashMs(firstPresent(args_, {"ticketMs", "flashMs", "ms"}));
    group_ = group;
    ui::runOn(this, start(group));
}

async::OwnedTask TicketScreen::start(QString group) {
    auto load = loadTicketRide(services_, extraRide_ ? nullptr : attempt_, group);
    const TicketRideLoad loaded = co_await std::move(load);
    // The missing card is only for a screen with nothing else to show: applyRide() may already
    // have set error_, which has its own page.
    if (!applyRide(loaded, mode_) && tickets_.isEmpty() && !error_)
        failStart();
}

void TicketScreen::failStart() {
    loadFailed_ = true;
    refresh();
}

// Puts a loaded ride in place of the current one and returns false, with the old ride untouched,
// when the load failed. mode is a parameter because the settings flow applies a ride before it
// stores the chosen mode in mode_.
bool TicketScreen::applyRide(const TicketRideLoad& load, const QString& mode) {
    if (!load.ok) {
        if (load.unusable && attempt_) {
            error_ = kNotVerified;
            refresh();
        }
        return false;
    }
    QStringList paths;
    for (const QString& letter : load.letters)
        paths << ticketPicturePath(letter, mode);
    tickets_ = paths;
    redoPass_ = false;
    answers_ = load.restored;
    // A restored attempt goes on at its first unanswered ticket, with earlier answers judged
    // again. Letters a, b, c with restored answers "a" and "x" give the results true and false and
    // index_ 2, so "c" comes next.
    index_ = int(load.restored.size());
    results_.clear();
    for (int i = 0; i < load.restored.size(); ++i)
        results_ << (load.restored[i].trimmed().toLower() == load.letters.value(i).toLower());
    // The learner began this attempt earlier, so the start card is skipped.
    if (!load.restored.isEmpty())
        waiting_ = false;
    visible_ = false;
    answerOpen_ = false;
    refresh();
    // Reached when all answers were restored. startFlashCycle() below then returns at its own
    // check, as it also does while the start card waits or the settings are open.
    if (roundComplete())
        completeRound();
    startFlashCycle();
    return true;
}

// Shows the ticket at index_ from the beginning: blank for 1000 ms, visible for flashMs_, then
// hidden with the answer open. With flashMs_ at 2000, the answer opens after 3000 ms.
void TicketScreen::startFlashCycle() {
    if (waiting_ || settingsOpen_ || roundComplete())
        return;
    // A cycle can be restarted halfway, so both timers are stopped first; otherwise an old one
    // could open the answer during the new flash.
    preFlash_->cancel();
    flash_->cancel();
    visible_ = false;
    answerOpen_ = false;
    typed_.clear();
    refresh();
    preFlash_->start(1000, [this] {
        visible_ = true;
        // Builds the picture before the animation starts, so that the animation has a widget to
        // scale.
        refresh();
        scaleAnimation_->stop();
        if (!platform::reduceMotion())
            scaleAnimation_->start();
        flash_->start(flashMs_, [this] {
            visible_ = false;
            answerOpen_ = true;
            refresh();
        });
    });
}

// Play and the Enter key both come here. The waiting_ test makes a second press do nothing.
void TicketScreen::beginRide() {
    if (!waiting_ || settingsOpen_ || tickets_.isEmpty())
        return;
    waiting_ = false;
    startFlashCycle();
}

void TicketScreen::typeAnswer(const QString& text) {
    typed_ = text;
    ui::runOn(this, handleInputSubmit());
}

async::OwnedTask TicketScreen::handleInputSubmit() {
    // saving_ turns away a second submission while the first is being recorded, and answerOpen_
    // one that comes during the feedback or the next flash.
    if (saving_ || settingsOpen_ || !answerOpen_ || index_ >= tickets_.size())
        co_return;
    const QString answer = typed_.trimmed();
    const QString expected = ticketLetterFor(tickets_[index_]);
    // Case and outer spaces do not count: " B" matches "b". An empty answer is judged wrong.
    const bool correct = answer.toLower() == expected;
    // Only the first pass of a verified attempt is recorded. Redo passes and extra rides are
    // practice, and their index_ no longer refers to the attempt's own letters.
    if (attempt_ && !redoPass_ && !extraRide_) {
        saving_ = true;
        try {
            auto record = attempt_->record(index_, answer);
            co_await std::move(record);
        } catch (...) {
            debugLog(s("[ticket] answer not journalled: ") +
                     logErrorText(std::current_exception()));
            // answerOpen_ and index_ are left alone, so the learner stays on this ticket and can
            // submit again.
            saving_ = false;
            snack_->showNotice(kSaveFailed, ui::kFailureNoticeMs);
            refresh();
            co_return;
        }
        saving_ = false;
    }
    play::playLessonAnswerFeedback(correct);
    // Closed before the await, so that nothing more can be submitted while the feedback is up;
    // feedbackShowing_ keeps the settings shut for the same time.
    answerOpen_ = false;
    feedbackShowing_ = true;
    refresh();
    play::LessonWordFeedbackInputs in;
    in.afrikaans = textForm(args_.value(s("language"))).toLower().startsWith(s("af"));
    in.answer = answer;
    in.correct = correct;
    in.isLastWord = index_ + 1 >= tickets_.size();
    in.word = expected;
    auto feedback = play::showLessonWordFeedback(this, std::move(in));
    co_await std::move(feedback);
    feedbackShowing_ = false;
    // Added only after the feedback has closed, so the count of right answers and roundComplete()
    // do not change behind it.
    results_ << correct;
    answers_ << answer;
    if (!redoPass_) {
        ++index_;
        if (index_ < tickets_.size())
            startFlashCycle();
        else
            refresh();
        if (roundComplete())
            completeRound();
        co_return;
    }
    if (index_ + 1 < tickets_.size()) {
        ++index_;
        startFlashCycle();
        co_return;
    }
    answerOpen_ = false;
    visible_ = false;
    // A redo pass leaves index_ on its last ticket, so it is moved past the end here;
    // roundComplete() would stay false without it.
    index_ = int(tickets_.size());
    if (!results_.contains(false)) {
        debugLog(s("All incorrect words now correct. Ending test."));
        refresh();
        completeRound();
        co_return;
    }
    debugLog(s("Redo round complete with some incorrect answers. Preparing next redo cycle."));
    // The next pass holds only what was missed in this one: results true, false, true shrink three
    // tickets to one. completeRound() is not called until a pass has no mistakes, so these passes
    // do not count as completed rides.
    QStringList missed;
    for (int i = 0; i < tickets_.size(); ++i)
        if (!results_.value(i))
            missed << tickets_[i];
    tickets_ = missed;
    index_ = 0;
    answers_.clear();
    results_.clear();
    refresh();
    delay_->start(300, [this] { startFlashCycle(); });
}

void TicketScreen::redoIncorrectWords() {
    QStringList missed;
    for (int i = 0; i < tickets_.size(); ++i)
        if (!results_.value(i))
            missed << tickets_[i];
    // With nothing missed there is no pass to run, and the ride is left standing as complete.
    if (missed.isEmpty()) {
        index_ = int(tickets_.size());
        refresh();
        return;
    }
    // Stays set until applyRide() loads another ride. It changes how handleInputSubmit() ends a
    // pass and keeps the answers out of the attempt's record.
    redoPass_ = true;
    tickets_ = missed;
    index_ = 0;
    answers_.clear();
    results_.clear();
    answerOpen_ = false;
    visible_ = false;
    refresh();
    delay_->start(500, [this] { startFlashCycle(); });
}

void TicketScreen::completeRound() {
    const int correct = int(results_.count(true));
    const int total = int(tickets_.size());
    const double score = total > 0 ? double(correct) / total * 100.0 : 0.0;
    // A first pass with 4 of 5 right gives a row with score 80. If storing it fails, the next
    // completed pass sends that same row again, not its own 100.
    if (!recorded_ && !slug_.trimmed().isEmpty()) {
        // The first completed pass is the visit's result; kept until it is stored.
        if (!unsavedRow_) {
            db::ResultRow row;
            row.studentSlug = slug_;
            row.type = s("ticket");
            row.story = group_.isEmpty() ? s("ticket") : group_;
            row.totalQuestions = total;
            row.correctAnswers = correct;
            row.score = score;
            row.dateTaken = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
            row.sessionId = sessionId_;
            unsavedRow_ = row;
        }
        async::detach(s("ticket.result"), recordTicketResult(*unsavedRow_));
    }
    // Raised before refresh(), which passes the count on to the stage and its steam.
    ++ridesCompleted_;
    refresh();
    if (sounds_)
        if (auto audio = trainAudio()) {
            QPointer<TicketScreen> self(this);
            // Hands over a test and not a fixed answer, so the service can ask whether the screen
            // is still there, visible and set to play sounds.
            async::detach(s("ticket.trainSound"), audio->playTicketTrainComplete([self] {
                return self && self->isVisible() && self->sounds_;
            }));
        }
}

async::OwnedTask TicketScreen::recordTicketResult(db::ResultRow row) {
    // recorded_ allows one stored result per screen, and recording_ stops a second write from
    // starting while the first is under way. After a failure both are false and unsavedRow_ is
    // kept, so completeRound() can try again.
    if (recorded_ || recording_)
        co_return;
    recording_ = true;
    try {
        auto write = services_->results->replaceResultForSession({s("ticket")}, row);
        co_await std::move(write);
        recorded_ = true;
        unsavedRow_.reset();
    } catch (...) {
        debugLog(s("[ticket] result not saved: ") + logErrorText(std::current_exception()));
    }
    recording_ = false;
}

void TicketScreen::keepRiding() {
    ui::runOn(this, keepRidingTask());
}

async::OwnedTask TicketScreen::keepRidingTask() {
    if (reloading_ || settingsOpen_ || !roundComplete())
        co_return;
    // Missed tickets come first: a new ride is loaded only when all results are right.
    if (results_.contains(false)) {
        redoIncorrectWords();
        co_return;
    }
    // Set before the load, so that answers of the new ride are not recorded in the attempt. A
    // numbered group brings the same letters again, a random one a new draw.
    extraRide_ = true;
    reloading_ = true;
    refresh();
    auto load = loadTicketRide(services_, nullptr, group_);
    const TicketRideLoad loaded = co_await std::move(load);
    applyRide(loaded, mode_);
    reloading_ = false;
    ++rideNumber_;
    // applyRide() refreshed while reloading_ was still set; this enables the settings button and
    // shows the new ride number.
    refresh();
}

void TicketScreen::openSettings() {
    ui::runOn(this, openSettingsTask());
}

async::OwnedTask TicketScreen::openSettingsTask() {
    // An assigned attempt has fixed settings, so the dialog is not opened and a notice says why.
    if (attempt_) {
        snack_->showNotice(kAssigned, ui::kFailureNoticeMs);
        co_return;
    }
    if (settingsOpen_ || feedbackShowing_ || reloading_)
        co_return;
    // Noted before anything changes, since a new group replaces the ride and roundComplete() would
    // then answer for that one.
    const bool wasComplete = roundComplete();
    if (QWidget* focused = window()->focusWidget())
        focused->clearFocus();
    // Stops the cycle so that no flash runs or answer opens behind the dialog; startFlashCycle()
    // later shows the current ticket again from the beginning.
    preFlash_->cancel();
    flash_->cancel();
    settingsOpen_ = true;
    visible_ = false;
    answerOpen_ = false;
    refresh();
    // Shared with the dialog, so the choices can still be read here after it has closed.
    auto outcome = std::make_shared<TicketSettingsDialog::Outcome>();
    TicketSettingsDialog::Values values{group_, mode_, flashMs_, sounds_};
    dialog_ = new TicketSettingsDialog(this, values, wasComplete, outcome);
    const QString opening = dialog_->openingGroup();
    dialog_->open();
    auto closed = play::LessonDialog::waitClosed(dialog_->state());
    co_await std::move(closed);
    if (waiting_)
        setFocus(Qt::OtherFocusReason);
    const TicketSettingsDialog::Values chosen = outcome->values;
    const bool saved = outcome->saved;
    // Compared with the group the dialog opened with, as the dialog itself reports it, and not
    // with group_.
    const bool groupChanged = saved && chosen.group != opening;
    if (groupChanged) {
        auto load = loadTicketRide(services_, nullptr, chosen.group);
        const TicketRideLoad loaded = co_await std::move(load);
        if (!applyRide(loaded, chosen.mode)) {
            // The other choices made in the dialog are dropped too: mode, flash time and sounds
            // are assigned only further down. An unfinished ride goes on at its current ticket.
            settingsOpen_ = false;
            refresh();
            snack_->showNotice(kGroupFailed, ui::kFailureNoticeMs);
            if (!wasComplete)
                startFlashCycle();
            co_return;
        }
    }
    if (saved) {
        if (groupChanged) {
            group_ = chosen.group;
            ++rideNumber_;
        }
        flashMs_ = chosen.flashMs;
        mode_ = chosen.mode;
        sounds_ = chosen.sounds;
        // Needed when only the mode changed, as the ride's paths still point to the old kind of
        // image.
        rebuildPaths();
    }
    // Cleared only after all choices are stored. Until then startFlashCycle() does nothing, even
    // when applyRide() calls it, so no flash can start with the old duration.
    settingsOpen_ = false;
    refresh();
    if (saved)
        async::detach(s("ticket.sounds"),
                      services_->preferences->setBool(s("ticket_audio.effects"), sounds_));
    // A new or unfinished ride flashes its current ticket. Saving the same group after a finished
    // ride counts as keeping on riding, and cancelling there leaves the summary as it is.
    if (groupChanged || !wasComplete)
        startFlashCycle();
    else if (saved)
        keepRiding();
}

void TicketScreen::rebuildPaths() {
    // Goes through the letter: "assets/ticket/PICTURES/B.png" gives "b" and, in words mode,
    // "assets/ticket/LETTERS/B_L.png". Order and results stay valid.
    for (QString& path : tickets_)
        path = ticketPicturePath(ticketLetterFor(path), mode_);
}

void TicketScreen::backToLesson() {
    if (QWidget* focused = window()->focusWidget())
        focused->clearFocus();
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop(returnValue());
}

void TicketScreen::keyPressEvent(QKeyEvent* event) {
    // Repeats of a held key are ignored, so Enter starts the ride only on a fresh press.
    if (isEnterKey(event->key()) && waiting_ && !event->isAutoRepeat()) {
        beginRide();
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

// refresh() builds new widgets each time, so pixmaps are kept by path and each file is read once.
// A failed load is kept as well and is not tried again.
QPixmap TicketScreen::picture(const QString& path) {
    const auto it = pictures_.constFind(path);
    if (it != pictures_.constEnd())
        return *it;
    const QPixmap pixmap(QDir(utils::AssetManifestCache::bundleFolder()).filePath(path));
    pictures_.insert(path, pixmap);
    return pixmap;
}

void TicketScreen::refresh() {
    // An error takes precedence over any ride: the ride page is neither shown nor rebuilt while
    // error_ is set.
    if (error_) {
        if (auto* label = pages_->widget(1)->findChild<QLabel*>(s("errorMessage")))
            label->setText(*error_);
        pages_->setCurrentIndex(1);
        return;
    }
    pages_->setCurrentIndex(0);
    settingsButton_->setEnabled(settingsEnabled());
    stage_->setChild(buildContent(), roundComplete(), ridesCompleted_);
}

QWidget* TicketScreen::buildPicture() {
    auto* p = new TicketPicture(picture(tickets_.value(index_)));
    // The pop-in ends, and the ticket stays, at 1.2; without motion it stands at 1.
    const bool popping = scaleAnimation_->state() == QAbstractAnimation::Running;
    p->setScale(platform::reduceMotion() ? 1.0
                : popping                ? scaleAnimation_->currentValue().toDouble()
                                         : 1.2);
    // The animation scales whichever picture was built last, so this must follow every rebuild.
    shownPicture_ = p;
    return p;
}

// Builds the content for the current state. The order of the tests matters: failed and loading
// both mean no tickets, and a complete ride must be caught before the header, where index_ + 1
// would exceed the total.
QWidget* TicketScreen::buildContent() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    QPointer<TicketScreen> self(this);
    if (tickets_.isEmpty() && loadFailed_) {
        const bool afrikaans = textForm(args_.value(s("language"))).toLower().startsWith(s("af"));
        auto* card = new QFrame;
        card->setObjectName(s("ticketMissingCard"));
        card->setStyleSheet(s("#ticketMissingCard { background: white; border-radius: 24px; }"));
        auto* c = new QVBoxLayout(card);
        c->setContentsMargins(20, 24, 20, 24);
        auto* message = lessonLabel(readingActivityCopy(afrikaans).text("questionsNotLoaded"),
                                    play::lessonFont(s("Sen"), 17, 700), P::navy);
        message->setObjectName(s("questionsNotLoaded"));
        message->setWordWrap(true);
        c->addWidget(message);
        column->addWidget(card);
        return box;
    }
    if (tickets_.isEmpty()) {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(s("loadingIndicator"));
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        column->addWidget(spinner);
        return box;
    }
    if (roundComplete()) {
        play::TicketRideComplete::Inputs in;
        in.correct = int(results_.count(true));
        in.total = int(tickets_.size());
        // Marks a redo or an extra ride, whose score is not the result that completeRound() keeps.
        in.practice = redoPass_ || extraRide_;
        if (attempt_)
            if (auto feedback = attempt_->feedback()) {
                in.rewardFeedback = feedback;
                in.message = feedback->message();
            }
        in.keepRiding = [self] {
            if (self)
                self->keepRiding();
        };
        in.adjust = [self] {
            if (self)
                self->openSettings();
        };
        in.back = [self] {
            if (self)
                self->backToLesson();
        };
        column->addWidget(new play::TicketRideComplete(std::move(in)));
        return box;
    }
    if (!waiting_)
        column->addWidget(new play::TicketAdventureHeader(index_ + 1, int(tickets_.size()),
                                                          int(results_.count(true)), answerOpen_));
    if (waiting_) {
        auto* card = new QFrame;
        card->setObjectName(s("ticketStartCard"));
        card->setAccessibleName(s("Ticket start"));
        card->setStyleSheet(s("#ticketStartCard { background: white; border-radius: 24px; }"));
        auto* c = new QVBoxLayout(card);
        c->setContentsMargins(20, 24, 20, 24);
        c->setSpacing(14);
        c->addWidget(lessonLabel(s("Press Play (or Enter) to begin"),
                                 play::lessonFont(s("Sen"), 17, 700), P::navy));
        auto* play = new QPushButton(glyphIcon(s("\u25B6"), Qt::white), s("Play"));
        play->setObjectName(s("ticket-play"));
        play->setFocusPolicy(Qt::NoFocus);
        play->setMinimumHeight(48);
        play->setFont(play::lessonFont(s("Sen"), 17, 800));
        play->setStyleSheet(s("QPushButton { background: %1; color: white; border: none;"
                              " border-radius: 16px; padding: 8px 24px; }")
                                .arg(P::mint.name()));
        connect(play, &QPushButton::clicked, this, [this] { beginRide(); });
        c->addWidget(play, 0, Qt::AlignCenter);
        column->addWidget(card);
        // The box joins the stage only after this method returns, so focus waits for the event
        // loop. The screen needs it to receive Enter, as the Play button takes none; the state is
        // tested again because the ride may have begun meanwhile.
        QTimer::singleShot(0, this, [self] {
            if (self && self->waiting_ && !self->settingsOpen_)
                self->setFocus(Qt::OtherFocusReason);
        });
    } else if (answerOpen_) {
        play::LessonAnswerPanel::Inputs in;
        in.letterCount = 1;
        in.prompt = s("Type your ticket letter");
        in.submitLabel = s("Check answer");
        in.autoSubmit = true;
        // typed_ lives in the screen because the panel is thrown away at each refresh().
        // typeAnswer() is the way from the panel to handleInputSubmit().
        keepTypedAnswer(in, this, &TicketScreen::typed_, &TicketScreen::typeAnswer);
        auto* panel = new play::LessonAnswerPanel(std::move(in));
        // Pass and position make the name: the third ticket of a first pass is
        // "ticket-answer-0-2".
        panel->setObjectName(s("ticket-answer-%1-%2").arg(redoPass_).arg(index_));
        // On a card, as the start card and the flash are: bare, the field and its button sat
        // over the train.
        auto* card = new QFrame;
        card->setObjectName(s("ticketAnswerCard"));
        card->setStyleSheet(s("#ticketAnswerCard { background: white; border-radius: 24px; }"));
        auto* c = new QVBoxLayout(card);
        c->setContentsMargins(20, 20, 20, 20);
        c->addWidget(panel);
        column->addWidget(card);
    } else {
        // Covers the blank before the flash, the flash itself and the time under the feedback; a
        // picture is built only while visible_ is set.
        column->addWidget(
            new play::LessonFlashPanel(visible_, QString(), visible_ ? buildPicture() : nullptr));
    }
    auto* pill = lessonLabel(rideLabel(), play::lessonFont(s("Sen"), 13, 700), P::navy);
    pill->setObjectName(s("ticketRideLabel"));
    // One line: a wrapped pill measured its height for a narrower width and cut its second line.
    pill->setWordWrap(false);
    pill->setStyleSheet(s("color: #1F2A56; background: rgba(255,255,255,0.85);"
                          " border-radius: 14px; padding: 6px 14px;"));
    column->addWidget(pill, 0, Qt::AlignHCenter);
    return box;
}

} // namespace tessaly::reading
