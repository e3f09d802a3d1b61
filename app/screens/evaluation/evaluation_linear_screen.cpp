/*
 * Leads a therapist through the evaluation's section pages one at a time, with the session held by
 * a shared notifier and not by the widgets. The constructor builds a restoring view and a ready
 * view, then _initializeJourney loads the session and builds the pages. An edit on a page goes to
 * the notifier as a detached task, and the notifier's change signal runs rebuild, which writes the
 * session's values back into the pages. Moving to another page, opening the results, starting the
 * reading test and leaving all save through _saveProgress first and stop if that fails. The flags
 * restoring_, pageChanging_, dialogOpen_ and readingTest_ keep these asynchronous steps from
 * overlapping, so each path has to clear the flag it set.
 */
#include "app/screens/evaluation/evaluation_linear_screen.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/user_errors.h"
#include "app/db_helper/student_rows.h"
#include "app/features/evaluation/engine/grade_mapping.h"
#include "app/features/evaluation/journey/evaluation_screens_copy.h"
#include "app/features/evaluation/journey/section_models.h"
#include "app/features/evaluation/providers/evaluation_notifier.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/onboarding/assistant_widget.h"
#include "app/screens/evaluation/domain_section_screens.h"
#include "app/screens/evaluation/evaluation_results_screen.h"
#include "app/screens/evaluation/section_screens.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "app/ui/text_label.h"
#include "app/utils/avatar_assets.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/modal_layer.h"

#include <QApplication>
#include <QBitmap>
#include <QDir>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace tessaly::evaluation {

using T = EvaluationSectionType;

namespace {

const QString kEvaluationLinearScreenLog = QStringLiteral("evaluation.journey");

// A task that is complete as soon as it runs, for callbacks that have to return a task but have
// nothing to wait for, such as the assistant's help actions.
QCoro::Task<void> done() {
    co_return;
}

// An edit goes to the notifier without waiting; the task keeps the notifier while it saves.
QCoro::Task<void> runEdit(std::shared_ptr<EvaluationNotifier> notifier,
                          std::function<QCoro::Task<void>(EvaluationNotifier&)> edit) {
    // Both parameters are taken by value, so the coroutine's frame owns the callable and a share
    // of the notifier until the edit is finished, even if the screen is destroyed in between.
    auto step = edit(*notifier);
    co_await std::move(step);
}

// Holds the page stack and slides it sideways while a page changes. Its layout asks for no
// size: the journey's column gives it the room left.
class SlideHost : public QWidget {
public:
    // The layout calls back with apply false when it only measures and with true when it really
    // places. Returning 0 in both cases keeps the pages' own height out of the surrounding column,
    // which hands the host its room through a stretch factor.
    explicit SlideHost(QWidget* parent) : QWidget(parent) {
        new widgets::ArrangedLayout(
            this,
            [this](const QRect& area, bool apply) {
                if (apply)
                    place(area);
                return 0;
            },
            0, false);
    }
    // The child is placed at once with the current offset, so it has a geometry before the first
    // layout pass. The host holds one child, the stack of pages, and not the pages themselves.
    void setChild(QWidget* child) {
        child_ = child;
        child_->setParent(this);
        layout()->addWidget(child_);
        place(rect());
    }
    void setOffset(int offset) {
        offset_ = offset;
        place(rect());
    }

private:
    // Only the position moves; the size stays that of the host, so the page is not laid out anew
    // on each step of the slide. In a host 800 wide, an offset of 800 puts the child just beyond
    // the right edge, where the host clips it, and -800 puts it beyond the left edge.
    void place(const QRect& area) {
        if (child_)
            child_->setGeometry(area.translated(offset_, 0));
    }
    QWidget* child_ = nullptr;
    int offset_ = 0;
};

// A dialog over the journey: a white card in the middle of a dimmed window.
class JourneyDialogLayer : public support::ModalLayer {
public:
    JourneyDialogLayer(QWidget* page, support::ModalLayerOptions options, QWidget* content)
        : ModalLayer(page, options), content_(content) {
        // The layer becomes the card's parent and therefore deletes it along with itself.
        content_->setParent(this);
    }

protected:
    // The card is 560 wide, or the window less 48 when that is smaller: a window 1000 wide gives
    // 560, one 500 wide gives 452. The width is fixed before the height is asked for, because the
    // height of the wrapped texts depends on it.
    void placeContent() override {
        const int w = std::min(560, width() - 48);
        content_->setFixedWidth(w);
        content_->adjustSize();
        // Qt answers -1 when a widget's height does not depend on its width; the plain size hint
        // is used then.
        const int h = content_->heightForWidth(w) > 0 ? content_->heightForWidth(w)
                                                      : content_->sizeHint().height();
        content_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }

private:
    QWidget* content_;
};

// Shows a dialog with a title, a text and up to two buttons; 1 for the confirming button,
// 0 for the other, nothing when it was closed otherwise.
QCoro::Task<std::optional<int>> askOver(QWidget* page, QString title, QString text, QString cancel,
                                        QString confirm, bool outsideCloses) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("journey-dialog"));
    // The selector carries the object name because QLabel is itself a QFrame. A bare QFrame rule
    // would also give the title and the text the card's background and rounded corners.
    card->setStyleSheet(QStringLiteral("QFrame#journey-dialog { background: white; "
                                       "border-radius: 16px; }"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    auto* heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("journey-dialog-title"));
    QFont f = heading->font();
    f.setPointSizeF(15);
    f.setBold(true);
    heading->setFont(f);
    heading->setWordWrap(true);
    auto* body = new QLabel(text, card);
    body->setObjectName(QStringLiteral("journey-dialog-text"));
    body->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    support::ModalLayerOptions options;
    options.barrier = QColor(9, 15, 35, 150);
    options.barrierDismisses = outsideCloses;
    // Escape closes the dialog whatever outsideCloses says, so a caller always has to handle an
    // empty answer, even for a dialog that ignores clicks beside it.
    options.escapeDismisses = true;
    auto* layer = new JourneyDialogLayer(page, options, card);
    // The buttons hold a guarded pointer, so a click that arrives after the layer is gone does
    // nothing.
    QPointer<JourneyDialogLayer> l(layer);
    // With an empty cancel text there is no second button, and the dialog can only end with 1 or
    // with no answer. The tips of the assistant use this form.
    if (!cancel.isEmpty()) {
        auto* b = new QPushButton(cancel, card);
        b->setObjectName(QStringLiteral("journey-dialog-cancel"));
        b->setStyleSheet(
            QStringLiteral("QPushButton { padding: 8px 14px; border-radius: 8px; "
                           "border: 1px solid #9aa8b6; background: #f4f6f8; color: #1f2937; }"));
        QObject::connect(b, &QPushButton::clicked, layer, [l] {
            if (l)
                l->finish(0);
        });
        buttons->addWidget(b);
    }
    auto* ok = new QPushButton(confirm, card);
    ok->setObjectName(QStringLiteral("journey-dialog-confirm"));
    ok->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; border-radius: 8px; "
                                     "border: none; background: #0f766e; color: white; "
                                     "font-weight: bold; }"));
    QObject::connect(ok, &QPushButton::clicked, layer, [l] {
        if (l)
            l->finish(1);
    });
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    layer->open();
    auto wait = support::ModalLayer::wait(layer->state());
    // The coroutine sleeps here until the layer is finished. After it resumes it uses neither the
    // page nor the layer, so the dialog itself does not depend on them still being there; the
    // caller has to look after its own members.
    std::optional<int> answer = co_await std::move(wait);
    co_return answer;
}

QToolButton* barButton(const QString& text, const QString& tip, const QString& name,
                       QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    // The visible text of these buttons is a single symbol, so the tip also serves as the name a
    // screen reader speaks. Where the tip depends on the session's language, the caller passes an
    // empty one and rebuild fills in both.
    b->setAccessibleName(tip);
    b->setMinimumSize(40, 40);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 20px; color: #1b2a3a; "
                                    "border-radius: 20px; } QToolButton:hover { background: "
                                    "#e8edf2; }"));
    return b;
}

// A navigation button; without an action it shows dimmed and does nothing.
void setNavAction(QPushButton* button, bool hasAction) {
    button->setEnabled(hasAction);
    // The effect is made once and then reused, since rebuild comes through here on every change of
    // the session. The button owns it.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(button);
        button->setGraphicsEffect(effect);
    }
    effect->setOpacity(hasAction ? 1.0 : 0.45);
}

QPushButton* navButton(const QString& name, bool primary, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setMinimumHeight(46);
    b->setCursor(Qt::PointingHandCursor);
    // The button never takes the keyboard focus, so after a click Enter still reaches the screen's
    // keyPressEvent instead of pressing the button again.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(primary ? QStringLiteral("QPushButton { background: #12263a; color: white; "
                                              "border: none; border-radius: 12px; "
                                              "font-weight: bold; font-size: 15px; }")
                             : QStringLiteral("QPushButton { background: #eef2f6; color: #12263a; "
                                              "border: 1px solid #c9d3dd; border-radius: 12px; "
                                              "font-size: 15px; }"));
    return b;
}

// Draws the picture into a transparent square through a circular clip. The tinted disc is painted
// first, so it shows through transparent parts of the picture and stands alone when the file
// cannot be loaded.
QPixmap roundAvatar(const QString& asset, int size) {
    QPixmap source(QDir(utils::AssetManifestCache::bundleFolder()).filePath(asset));
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(0, 0, size, size);
    p.setClipPath(clip);
    p.fillRect(0, 0, size, size, QColor(0xe0, 0xf2, 0xf1));
    if (!source.isNull())
        p.drawPixmap(
            0, 0,
            source.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return out;
}

// A missing band stays missing and is not turned into the text "0" or an empty text.
std::optional<QString> bandText(std::optional<int> band) {
    return band ? std::optional<QString>(QString::number(*band)) : std::nullopt;
}

} // namespace

EvaluationLinearScreen::EvaluationLinearScreen(
    std::shared_ptr<const EvaluationJourneyServices> services, QString studentId, int grade,
    std::optional<QString> sessionId, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), studentId_(std::move(studentId)),
      grade_(grade), sessionId_(std::move(sessionId)) {
    // The services are tested before anything reads through the pointer, so a screen opened
    // without them fails here with a clear exception instead of at its first use.
    if (!services_)
        throw std::invalid_argument("EvaluationLinearScreen needs its services");
    services_->check();
    setObjectName(QStringLiteral("evaluation-journey"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#evaluation-journey { background: #f4f7fa; }"));
    // The notifier and the save status are looked up with the same student and grade, so both
    // describe the same evaluation. The screen keeps a share of each for its whole life, because
    // its signal connections and its tasks use them.
    const EvaluationSessionArgs key{studentId_, grade_};
    notifier_ = services_->evaluation->notifier(key);
    saveStatus_ = services_->evaluation->saveStatus(key);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    views_ = new QStackedWidget(this);
    layout->addWidget(views_);
    // The order of these two calls fixes the indexes in views_: 0 is the restoring view and 1 the
    // ready view, which showRestoring and showReady rely on.
    buildRestoringView();
    buildReadyView();
    snack_ = new ui::SnackBarHost(this);

    connect(notifier_.get(), &EvaluationNotifier::stateChanged, this,
            &EvaluationLinearScreen::rebuild);
    connect(saveStatus_.get(), &EvaluationSaveStatusHolder::changed, this,
            &EvaluationLinearScreen::refreshStatus);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &EvaluationLinearScreen::handleApplicationState);
    showRestoring();
    // The start is put off to the next turn of the event loop, so the constructor has returned and
    // its caller can put the screen in place before loading begins. The screen is the timer's
    // context, so nothing starts if it is deleted first.
    QTimer::singleShot(0, this,
                       [this] { async::detach(kEvaluationLinearScreenLog, _initializeJourney()); });
}

EvaluationLinearScreen::~EvaluationLinearScreen() = default;

// ---- views ------------------------------------------------------------------------------------

void EvaluationLinearScreen::buildRestoringView() {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    restoreBack_ = barButton(QStringLiteral("←"), QStringLiteral("Back"),
                             QStringLiteral("journey-restore-back"), view);
    // Leaves without a dialog and without saving, as no session is open for editing yet. The check
    // on the current route keeps a late click from popping a page that lies above this one.
    connect(restoreBack_, &QToolButton::clicked, this, [this] {
        if (auto* nav = app::Navigator::of(this); nav && isCurrentRoute())
            nav->pop();
    });
    bar->addWidget(restoreBack_);
    auto* title = new QLabel(QStringLiteral("Restoring evaluation"), view);
    title->setObjectName(QStringLiteral("journey-restore-title"));
    QFont f = title->font();
    f.setPointSizeF(16);
    f.setBold(true);
    title->setFont(f);
    bar->addWidget(title, 1);
    column->addLayout(bar);
    column->addStretch(1);
    restoreSpinner_ = new QLabel(QStringLiteral("◌"), view);
    restoreSpinner_->setObjectName(QStringLiteral("journey-restore-spinner"));
    restoreSpinner_->setAlignment(Qt::AlignCenter);
    restoreSpinner_->setStyleSheet(QStringLiteral("font-size: 40px; color: #0f766e;"));
    // The timer is a child of the label it animates, so it ends with that label.
    auto* spin = new QTimer(restoreSpinner_);
    spin->setInterval(150);
    connect(spin, &QTimer::timeout, restoreSpinner_, [this] {
        static const QString phases[] = {QStringLiteral("◐"), QStringLiteral("◓"),
                                         QStringLiteral("◑"), QStringLiteral("◒")};
        // A counter kept as a property on the label picks the symbol. The property is missing at
        // first and reads as 0, so the first tick shows phase 1, followed by 2, 3 and 0; four
        // ticks of 150 ms make one turn in 600 ms.
        restoreSpinner_->setProperty("phase", restoreSpinner_->property("phase").toInt() + 1);
        restoreSpinner_->setText(phases[restoreSpinner_->property("phase").toInt() % 4]);
    });
    spin->start();
    column->addWidget(restoreSpinner_);
    restoreErrorLabel_ = new QLabel(view);
    restoreErrorLabel_->setObjectName(QStringLiteral("journey-restore-error"));
    restoreErrorLabel_->setAlignment(Qt::AlignCenter);
    restoreErrorLabel_->setWordWrap(true);
    column->addWidget(restoreErrorLabel_);
    auto* retryRow = new QHBoxLayout;
    retry_ = new QPushButton(QStringLiteral("Retry"), view);
    retry_->setObjectName(QStringLiteral("journey-restore-retry"));
    // Runs the whole start-up again, from loading the session to building the pages. A failed
    // start leaves nothing half done that would have to be undone here.
    connect(retry_, &QPushButton::clicked, this,
            [this] { async::detach(kEvaluationLinearScreenLog, _initializeJourney()); });
    retryRow->addStretch(1);
    retryRow->addWidget(retry_);
    retryRow->addStretch(1);
    column->addLayout(retryRow);
    column->addStretch(2);
    views_->addWidget(view);
}

// Stacks the app bar, the status and student block, the pages and the bottom bar. Only the page
// host has a stretch factor, so it takes the height the others leave. The stack of pages stays
// empty until buildPages runs, which needs the loaded session for its grade and language.
void EvaluationLinearScreen::buildReadyView() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar(content));
    auto* top = new QWidget(content);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(16, 8, 16, 4);
    topColumn->setSpacing(8);
    addSaveStatus(top, topColumn);
    addStudentHeader(top, topColumn);
    column->addWidget(top);
    auto* host = new SlideHost(content);
    // pageHost_ is declared without the type SlideHost, which is local to this file, and is cast
    // back where the offset is set. It must therefore never point to any other kind of widget.
    pageHost_ = host;
    pages_ = new QStackedWidget;
    pages_->setObjectName(QStringLiteral("journey-pages"));
    host->setChild(pages_);
    column->addWidget(host, 1);
    column->addWidget(buildBottomBar(content));
    buildPageSlide();
    buildAssistant(content);
}

// App bar with the progress under its title.
QFrame* EvaluationLinearScreen::buildAppBar(QWidget* content) {
    auto* bar = new QFrame(content);
    bar->setObjectName(QStringLiteral("journey-app-bar"));
    bar->setStyleSheet(QStringLiteral("QFrame#journey-app-bar { background: white; "
                                      "border-bottom: 1px solid #dde3ea; }"));
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(12, 6, 12, 8);
    auto* barRow = new QHBoxLayout;
    // The arrow and the save button next to the title lead to the same saveAndExit, so neither can
    // leave without asking and saving. Their texts are left empty here because they depend on the
    // session's language; rebuild sets them.
    back_ = barButton(QStringLiteral("←"), QString(), QStringLiteral("journey-back"), bar);
    connect(back_, &QToolButton::clicked, this, &EvaluationLinearScreen::saveAndExit);
    titleLabel_ = new QLabel(bar);
    titleLabel_->setObjectName(QStringLiteral("journey-title"));
    QFont tf = titleLabel_->font();
    tf.setPointSizeF(16);
    tf.setBold(true);
    titleLabel_->setFont(tf);
    startAnother_ =
        barButton(QStringLiteral("⊕"), QString(), QStringLiteral("journey-start-another"), bar);
    connect(startAnother_, &QToolButton::clicked, this,
            &EvaluationLinearScreen::startNewEvaluation);
    saveExit_ = new QPushButton(bar);
    saveExit_->setObjectName(QStringLiteral("journey-save-exit"));
    saveExit_->setFocusPolicy(Qt::NoFocus);
    saveExit_->setCursor(Qt::PointingHandCursor);
    saveExit_->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: #0f766e; "
                       "font-weight: bold; padding: 6px 10px; }"));
    connect(saveExit_, &QPushButton::clicked, this, &EvaluationLinearScreen::saveAndExit);
    barRow->addWidget(back_);
    barRow->addWidget(titleLabel_, 1);
    barRow->addWidget(startAnother_);
    barRow->addWidget(saveExit_);
    barColumn->addLayout(barRow);
    progress_ = new QProgressBar(bar);
    progress_->setObjectName(QStringLiteral("journey-progress"));
    // rebuild sets the value to currentPage_ + 1, so the first page already shows one step and the
    // last page fills the bar.
    progress_->setRange(0, kPageCount);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    progress_->setStyleSheet(QStringLiteral("QProgressBar { background: #e3e9ef; border: none; "
                                            "border-radius: 3px; } QProgressBar::chunk { "
                                            "background: #0f766e; border-radius: 3px; }"));
    auto* progressText = new ui::TextLabel({}, bar);
    progressLabel_ = progressText;
    progressLabel_->setObjectName(QStringLiteral("journey-progress-text"));
    progressText->setInk(QColor::fromRgb(0x51606F));
    barColumn->addWidget(progress_);
    barColumn->addWidget(progressLabel_);
    return bar;
}

// Save status: a line, or the banner while the last save failed.
void EvaluationLinearScreen::addSaveStatus(QWidget* top, QVBoxLayout* topColumn) {
    auto* statusText = new ui::TextLabel({}, top);
    statusLine_ = statusText;
    statusLine_->setObjectName(QStringLiteral("journey-save-status"));
    statusText->setInk(QColor::fromRgb(0x51606F));
    topColumn->addWidget(statusLine_);
    statusBanner_ = new QFrame(top);
    statusBanner_->setObjectName(QStringLiteral("journey-save-banner"));
    statusBanner_->setStyleSheet(
        QStringLiteral("QFrame#journey-save-banner { background: #fdecea; "
                       "border: 1px solid #d32f2f; border-radius: 10px; }"));
    auto* bannerRow = new QHBoxLayout(statusBanner_);
    statusBannerText_ = new QLabel(kSaveBanner, statusBanner_);
    statusBannerText_->setWordWrap(true);
    retrySave_ = new QPushButton(QStringLiteral("Retry save"), statusBanner_);
    retrySave_->setObjectName(QStringLiteral("journey-retry-save"));
    // Keeps the focus where the user was typing when the button is clicked, as with the other
    // buttons of this screen.
    retrySave_->setFocusPolicy(Qt::NoFocus);
    connect(retrySave_, &QPushButton::clicked, this, &EvaluationLinearScreen::retrySave);
    bannerRow->addWidget(statusBannerText_, 1);
    bannerRow->addWidget(retrySave_);
    topColumn->addWidget(statusBanner_);
}

// Who is assessed, and on which path.
void EvaluationLinearScreen::addStudentHeader(QWidget* top, QVBoxLayout* topColumn) {
    auto* header = new QFrame(top);
    header->setObjectName(QStringLiteral("journey-student-header"));
    header->setStyleSheet(QStringLiteral("QFrame#journey-student-header { background: white; "
                                         "border: 1px solid #dde3ea; border-radius: 14px; }"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 10, 12, 10);
    avatar_ = new QLabel(header);
    avatar_->setObjectName(QStringLiteral("journey-avatar"));
    avatar_->setFixedSize(52, 52);
    headerRow->addWidget(avatar_);
    auto* who = new QVBoxLayout;
    name_ = new QLabel(header);
    name_->setObjectName(QStringLiteral("journey-student-name"));
    QFont nf = name_->font();
    nf.setPointSizeF(14);
    nf.setBold(true);
    name_->setFont(nf);
    who->addWidget(name_);
    auto* chips = new QHBoxLayout;
    // The three chips are filled by position in rebuild: 0 is the language, 1 the grade and 2 the
    // path. Changing the order here means changing it there too.
    for (int i = 0; i < 3; ++i) {
        chips_[i] = new QLabel(header);
        chips_[i]->setObjectName(QStringLiteral("journey-info-chip-%1").arg(i));
        chips_[i]->setStyleSheet(
            QStringLiteral("QLabel { background: #eef2f6; border-radius: 10px; "
                           "padding: 3px 10px; color: #1b2a3a; }"));
        chips->addWidget(chips_[i]);
    }
    chips->addStretch(1);
    who->addLayout(chips);
    headerRow->addLayout(who, 1);
    topColumn->addWidget(header);

    // The banner gets no colour and no text here. rebuild sets both once the session's path is
    // known and remembers the path in a property of this frame.
    pathBanner_ = new QFrame(top);
    pathBanner_->setObjectName(QStringLiteral("journey-path-banner"));
    auto* pathRow = new QHBoxLayout(pathBanner_);
    pathRow->setContentsMargins(12, 6, 12, 6);
    pathText_ = new QLabel(pathBanner_);
    pathText_->setObjectName(QStringLiteral("journey-path-text"));
    pathText_->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    pathRow->addWidget(pathText_, 1);
    topColumn->addWidget(pathBanner_);
}

QFrame* EvaluationLinearScreen::buildBottomBar(QWidget* content) {
    auto* bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("journey-bottom-bar"));
    bottom->setStyleSheet(QStringLiteral("QFrame#journey-bottom-bar { background: white; "
                                         "border-top: 1px solid #dde3ea; }"));
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 10, 16, 10);
    previous_ = navButton(QStringLiteral("journey-previous"), false, bottom);
    next_ = navButton(QStringLiteral("journey-next"), true, bottom);
    connect(previous_, &QPushButton::clicked, this, &EvaluationLinearScreen::goPrevious);
    // On the last page the same button opens the results. The page is looked at when the click
    // comes, so this one connection serves every page and only the button's text has to change.
    connect(next_, &QPushButton::clicked, this, [this] {
        if (currentPage_ == kPageCount - 1)
            async::detach(kEvaluationLinearScreenLog, _openResults());
        else
            goNext();
    });
    bottomRow->addWidget(previous_, 1);
    bottomRow->addWidget(next_, 2);
    return bottom;
}

void EvaluationLinearScreen::buildPageSlide() {
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(kPageChangeMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // A static cast is needed because SlideHost has no Q_OBJECT macro and qobject_cast cannot
        // tell it apart. buildReadyView makes the host before it calls this method.
        static_cast<SlideHost*>(pageHost_)->setOffset(v.toInt());
    });
    // The end of the slide is what releases pageChanging_. stop() does not emit this signal, so a
    // slide that is only stopped would leave the page change open.
    connect(slide_, &QVariantAnimation::finished, this, &EvaluationLinearScreen::finishPageChange);
}

// Help tips of the floating assistant.
void EvaluationLinearScreen::buildAssistant(QWidget* content) {
    std::vector<support::VessaScreenHelpAction> actions;
    struct Tip {
        const char* title;
        const char* description;
        const char* icon;
        const char* text;
    };
    static const Tip tips[] = {
        {"Evaluation Journey",
         "Learn how this screen moves section by section through the assessment.", "⤳",
         "This screen guides the therapist through each evaluation section in order. Work "
         "through the sections carefully so the final results and reports stay accurate."},
        {"Section Navigation",
         "Understand how to move through the sections and use the progress bar.", "»",
         "Use Back and Next to move through the evaluation. The progress bar at the top shows "
         "where you are in the full assessment journey."},
        {"Student Header", "See why the student profile at the top matters before scoring.", "🪪",
         "The student header keeps the therapist anchored to the correct student, grade, and "
         "evaluation path while entering the assessment data."},
        {"What Happens Next", "Understand how this journey leads into results and reporting.", "📋",
         "After the sections are completed, the results screen is used to review the outcome, "
         "sync the evaluation, and continue into report-card and reading-report workflows."},
    };
    // The actions are kept by the assistant and run later, so they hold a guarded pointer to the
    // screen and their own copies of the texts.
    QPointer<EvaluationLinearScreen> self(this);
    for (const Tip& tip : tips) {
        const QString title = QString::fromUtf8(tip.title);
        const QString text = QString::fromUtf8(tip.text);
        actions.push_back({title,
                           QString::fromUtf8(tip.description),
                           QString::fromUtf8(tip.icon),
                           [self, title, text](QWidget*) {
                               if (self)
                                   self->_showEvaluationJourneyTip(title, text);
                               // The tip's dialog runs as a detached task, so the action is
                               // finished at once and does not wait for the dialog to close.
                               return done();
                           },
                           {}});
    }
    onboarding::VessaAssistantWidget::Options o;
    o.area = onboarding::VessaAreaSummary{
        QStringLiteral("Evaluation Journey"),
        QStringLiteral("This screen guides therapists through the full student evaluation step "
                       "by step."),
        QStringLiteral("✅"), std::nullopt};
    o.helpSubtitle = QStringLiteral(
        "Helpful guidance for completing the evaluation clearly and in the right order.");
    o.helpActions = std::move(actions);
    o.right = 20;
    // The distance grows with the user's text size: 136 at a scale of 1 and 156 at 1.5.
    o.bottom = 40 * platform::textScaleFactor() + 96;
    // The assistant is given the ready view's content and is itself what goes into views_,
    // becoming index 1.
    assistant_ = new onboarding::VessaAssistantWidget(content, std::move(o));
    views_->addWidget(assistant_);
}

// Makes all section pages anew for the session's current grade. Several sections take the grade in
// their constructor and cannot change it later, which is why rebuild comes here when the grade
// differs from pagesGrade_. Most pages start with empty values, so a call to this method has to be
// followed by the part of rebuild that sets them.
void EvaluationLinearScreen::buildPages() {
    const EvaluationSession& s = notifier_->state();
    pagesGrade_ = s.grade();
    while (pages_->count() > 0) {
        QWidget* old = pages_->widget(0);
        pages_->removeWidget(old);
        // The old pages are deleted later and not at once, because this can run inside a signal
        // that one of them sent: an edit changes the session, and the change leads here through
        // rebuild.
        old->deleteLater();
    }
    // The one way from a page to the notifier. The edit runs detached with its own share of the
    // notifier, so typing does not wait for a save; the result comes back through stateChanged.
    // The callbacks below copy this small function and pass their values by copy too, since the
    // edit may outlast the call.
    const auto edit = [this](std::function<QCoro::Task<void>(EvaluationNotifier&)> f) {
        async::detach(QStringLiteral("evaluation.edit"), runEdit(notifier_, std::move(f)));
    };
    const auto& definition = evaluationSectionDefinition(T::oneMinuteReading);
    const EvaluationSectionData* one = s.sections().find(T::oneMinuteReading);
    // A session without an entry for this section gets an empty one, so the page has valid data to
    // show from the start. rebuild makes the same choice on each change.
    oneMinute_ = new EvaluationSectionScreen(
        one ? *one : EvaluationSectionData::empty(T::oneMinuteReading), definition, s.language(),
        {[edit](int, double value) {
             // This section has a single input, so the index the page passes is ignored. The
             // notifier takes whole words only: 42.5 is stored as 43.
             const int whole = int(std::round(value)); // halves away from zero
             edit([whole](EvaluationNotifier& n) { return n.updateOneMinuteReading(whole); });
         },
         [edit] {
             edit(
                 [](EvaluationNotifier& n) { return n.markSectionCompleted(T::oneMinuteReading); });
         }},
        services_->tickers, services_->alert);
    // This page edits nothing itself. Its button starts the reading test, and the result reaches
    // the session through _applyReadingResult.
    reading_ = new GradeReadingSection([this] { startGradeReadingTest(); });
    const int grade = s.grade();
    form_ = new FormPerceptionSectionScreen(
        grade, {s.language(), {}, {}, {}},
        {[edit](int i, int v) {
             edit([i, v](EvaluationNotifier& n) { return n.updateFormPerceptionInput(i, v); });
         },
         [edit](int t) {
             edit([t](EvaluationNotifier& n) { return n.overrideFormPerceptionTotal(t); });
         }},
        services_->tickers);
    sequence_ = new SequenceSectionScreen(
        grade, {s.language(), {}, {}, {}},
        {[edit](int i, int v) {
             edit([i, v](EvaluationNotifier& n) { return n.updateSequenceInput(i, v); });
         },
         [edit](int t) {
             edit([t](EvaluationNotifier& n) { return n.overrideSequenceTotal(t); });
         }},
        services_->tickers);
    auditory_ = new AuditorySectionScreen(
        {s.language(), {}, {}, {}},
        {[edit](int i, int v) {
             edit([i, v](EvaluationNotifier& n) { return n.updateAuditoryInput(i, v); });
         },
         [edit](int t) {
             edit([t](EvaluationNotifier& n) { return n.overrideAuditoryTotal(t); });
         }},
        services_->tickers);
    spacial_ = new SpacialRelationsSectionScreen(
        grade, {s.language(), {}, {}, {}},
        {[edit](int i, int v) {
             edit([i, v](EvaluationNotifier& n) { return n.updateSpacialRelationsInput(i, v); });
         },
         [edit](int t) {
             edit([t](EvaluationNotifier& n) { return n.overrideSpacialRelationsTotal(t); });
         }},
        services_->tickers);
    using Sel = EvaluationNotifier::DominanceSelections;
    // Each callback fills only its own field of a fresh selection and leaves the others at their
    // defaults, so one answer changed on the page is sent alone and not together with values that
    // may be out of date.
    dominance_ = new DominanceEyeMovementSectionScreen(
        {s.language(), s.dominantEye(), s.dominantEar(), s.dominantHand(), s.crossDominance(),
         s.eyeMovementNote()},
        {[edit](const QString& v) {
             edit([v](EvaluationNotifier& n) {
                 Sel sel;
                 sel.dominantEye = v;
                 return n.updateDominanceSelections(sel);
             });
         },
         [edit](const QString& v) {
             edit([v](EvaluationNotifier& n) {
                 Sel sel;
                 sel.dominantEar = v;
                 return n.updateDominanceSelections(sel);
             });
         },
         [edit](const QString& v) {
             edit([v](EvaluationNotifier& n) {
                 Sel sel;
                 sel.dominantHand = v;
                 return n.updateDominanceSelections(sel);
             });
         },
         [edit](bool v) {
             edit([v](EvaluationNotifier& n) {
                 Sel sel;
                 sel.crossDominance = v;
                 return n.updateDominanceSelections(sel);
             });
         },
         [edit](const QString& note) {
             edit([note](EvaluationNotifier& n) { return n.updateEyeMovementNote(note); });
         }});
    using Info = EvaluationNotifier::SpellingInfo;
    // Works like the dominance page: grade, term and the Wilkins test are sent one at a time, each
    // in its own otherwise untouched record.
    spelling_ = new SpellingSectionScreen(
        {s.language(), s.spellingGrade(), s.spellingTerm(), s.wilkinsTest()},
        {[edit](const QString& v) {
             edit([v](EvaluationNotifier& n) {
                 Info info;
                 info.spellingGrade = v;
                 return n.updateSpellingInfo(info);
             });
         },
         [edit](const QString& v) {
             edit([v](EvaluationNotifier& n) {
                 Info info;
                 info.spellingTerm = v;
                 return n.updateSpellingInfo(info);
             });
         },
         [edit](bool v) {
             edit([v](EvaluationNotifier& n) {
                 Info info;
                 info.wilkinsTest = v;
                 return n.updateSpellingInfo(info);
             });
         }});
    // The order here is the order of the journey. It has to agree with kJourneySectionTypes,
    // because Enter marks the section found there under the current page's number; a page moved in
    // one place only would mark the wrong section as completed.
    for (QWidget* p : std::initializer_list<QWidget*>{oneMinute_, reading_, form_, sequence_,
                                                      auditory_, spacial_, dominance_, spelling_})
        pages_->addWidget(p);
    // Emptying the stack lost its position, so the page the user was on is selected again.
    pages_->setCurrentIndex(currentPage_);
}

QWidget* EvaluationLinearScreen::page(int index) const {
    return pages_->widget(index);
}

// Looks the text up in the language of the session, not of the application. The texts therefore
// have to be set again in rebuild whenever the session's language changes.
QString EvaluationLinearScreen::_t(const char* key) const {
    return evaluationText(evaluation_copy::journey(), key, notifier_->state().language());
}

// Works out the band from the total and the grade on the spot, so it follows each input without
// being stored. Without a total there is nothing to map and the text stays empty. The form
// perception page does not use this; it shows the band held in the session.
QString EvaluationLinearScreen::_liveBand(const EvaluationSession& session, EvaluationDomain domain,
                                          std::optional<int> total) const {
    if (!total)
        return {};
    return GradeMappingEngine::mapScore(domain, session.grade(), *total);
}

// Shows either the spinner or the error with its retry button, depending on whether restoreError_
// is set. Callers set the error first and then call this.
void EvaluationLinearScreen::showRestoring() {
    views_->setCurrentIndex(0);
    const bool failed = restoreError_.has_value();
    restoreSpinner_->setVisible(!failed);
    restoreErrorLabel_->setVisible(failed);
    restoreErrorLabel_->setText(restoreError_.value_or(QString()));
    retry_->setVisible(failed);
    // Leaving is blocked while the spinner shows; after a failure the usual back is offered.
    restoreBack_->setVisible(failed);
}

void EvaluationLinearScreen::showReady() {
    views_->setCurrentIndex(1);
    // The screen itself takes the focus, so Enter and Escape reach keyPressEvent before the user
    // has clicked into any field.
    setFocus(Qt::OtherFocusReason);
}

// Writes the whole session into the widgets. It runs on every change of the notifier and after
// each change of page or flag, so it has to be cheap to repeat and must not edit the session
// itself.
void EvaluationLinearScreen::rebuild() {
    // While the session is loading, the notifier may already signal changes although the pages do
    // not exist yet; the section pointers used below would not be valid. _initializeJourney calls
    // this method once they are.
    if (restoring_)
        return;
    const EvaluationSession& s = notifier_->state();
    if (pagesGrade_ != s.grade())
        buildPages();
    const AppLanguage lang = s.language();

    titleLabel_->setText(_t("title"));
    back_->setToolTip(_t("backTooltip"));
    back_->setAccessibleName(_t("backTooltip"));
    startAnother_->setToolTip(_t("startAnotherTooltip"));
    startAnother_->setAccessibleName(_t("startAnotherTooltip"));
    saveExit_->setText(QStringLiteral("💾 ") + _t("saveAndExit"));
    progress_->setValue(currentPage_ + 1);
    progressLabel_->setText(
        QStringLiteral("Section %1 of %2").arg(currentPage_ + 1).arg(kPageCount));

    // Without a student row the resolver is asked with no avatar, and what it returns is shown.
    std::optional<QString> avatar;
    if (learnerRow_)
        avatar = learnerRow_->avatar.value;
    const QString asset = utils::resolveStudentAvatarAsset(avatar);
    // The picture is read from disk and scaled, so this is done only when the asset differs from
    // the one noted on the label, and not on every edit.
    if (avatar_->property("asset").toString() != asset) {
        avatar_->setProperty("asset", asset);
        avatar_->setPixmap(roundAvatar(asset, 52));
    }
    // A session without a name still shows whom it belongs to, by the student's id.
    name_->setText(s.studentName().isEmpty() ? s.studentId() : s.studentName());
    chips_[0]->setText(
        _t("language") + QStringLiteral(": ") +
        (lang == AppLanguage::en ? QStringLiteral("English") : QStringLiteral("Afrikaans")));
    chips_[1]->setText(_t("grade") + QStringLiteral(": ") + QString::number(s.grade()));
    const bool scientific = s.path() == EvaluationPath::scientific;
    chips_[2]->setText(_t("path") + QStringLiteral(": ") +
                       _t(scientific ? "scientific" : "basicSkills"));
    // An unset property reads as false, the same as the basic skills path. Without the second test
    // the banner of such a session would never get its colour and text the first time. Afterwards
    // the style sheet is set only when the path really changes.
    if (pathBanner_->property("scientific").toBool() != scientific ||
        !pathBanner_->property("scientific").isValid()) {
        pathBanner_->setProperty("scientific", scientific);
        pathBanner_->setStyleSheet(scientific
                                       ? QStringLiteral("QFrame#journey-path-banner { background: "
                                                        "#00897b; border-radius: 10px; }")
                                       : QStringLiteral("QFrame#journey-path-banner { background: "
                                                        "#ef6c00; border-radius: 10px; }"));
        pathText_->setText(scientific ? QStringLiteral("🔬 Scientific evaluation path activated")
                                      : QStringLiteral("📖 Basic Skills pathway activated"));
    }

    previous_->setText(QStringLiteral("← ") + _t("previous"));
    // The first page has nothing before it, so the button is dimmed there. The next button stays
    // active on every page, because on the last one it opens the results.
    setNavAction(previous_, currentPage_ > 0);
    next_->setText(currentPage_ == kPageCount - 1 ? QStringLiteral("📊 ") + _t("review")
                                                  : _t("next") + QStringLiteral(" →"));
    setNavAction(next_, true);
    refreshStatus();

    const EvaluationSectionData* one = s.sections().find(T::oneMinuteReading);
    oneMinute_->setData(one ? *one : EvaluationSectionData::empty(T::oneMinuteReading), lang);
    // The running test is passed along with the session, which is why the test calls rebuild right
    // after it sets or clears readingTest_.
    reading_->setValues(s, readingTest_);
    form_->setValues({lang, s.formPerceptionInputs(), s.formPerceptionTotal(),
                      bandText(s.formPerceptionBand())});
    // The bands of the sequence, auditory and spacial pages are worked out here from the totals,
    // while the form perception page above gets the number stored in the session.
    sequence_->setValues({lang, s.sequenceInputs(), s.sequenceTotal(),
                          _liveBand(s, EvaluationDomain::sequence, s.sequenceTotal())});
    auditory_->setValues({lang, s.auditoryInputs(), s.auditoryTotal(),
                          _liveBand(s, EvaluationDomain::auditory, s.auditoryTotal())});
    spacial_->setValues(
        {lang, s.spacialRelationsInputs(), s.spacialRelationsTotal(),
         _liveBand(s, EvaluationDomain::spacialRelations, s.spacialRelationsTotal())});
    dominance_->setValues({lang, s.dominantEye(), s.dominantEar(), s.dominantHand(),
                           s.crossDominance(), s.eyeMovementNote()});
    spelling_->setValues({lang, s.spellingGrade(), s.spellingTerm(), s.wilkinsTest()});
}

// Called when the save status changes and also from rebuild, so the line follows the session's
// language as well.
void EvaluationLinearScreen::refreshStatus() {
    if (restoring_)
        return;
    const EvaluationSaveStatus status = saveStatus_->status();
    statusBanner_->setVisible(status == EvaluationSaveStatus::failed);
    statusLine_->setVisible(status != EvaluationSaveStatus::failed);
    // Every status other than saving reads as saved here. The failed one is set too, but the line
    // is hidden then and the banner stands in its place.
    statusLine_->setText(status == EvaluationSaveStatus::saving ? _t("saving") : _t("saved"));
}

void EvaluationLinearScreen::message(const QString& text) {
    snack_->showNotice(text, kMessageMs);
}

QString EvaluationLinearScreen::messageText() const {
    return snack_->currentText();
}

// Tells whether the user is looking at this screen. Without a navigator the screen stands alone
// and counts as current. The navigator's page may be this widget or a wrapper around it, so both
// are accepted. Code that pops or saves after a delay asks this first, since another page may have
// been opened meanwhile.
bool EvaluationLinearScreen::isCurrentRoute() const {
    const app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        return true;
    const QWidget* top = nav->currentPage();
    return top && (top == this || top->isAncestorOf(this));
}

// Goes to a page directly, with no save and no slide. It is meant for the start and for a new
// evaluation, where the session is already in order; moves by the user go through _changePage. The
// caller passes a valid page number.
void EvaluationLinearScreen::jumpTo(int page) {
    currentPage_ = page;
    pages_->setCurrentIndex(page);
    static_cast<SlideHost*>(pageHost_)->setOffset(0);
    rebuild();
}

// ---- start-up ---------------------------------------------------------------------------------

async::OwnedTask EvaluationLinearScreen::_initializeJourney() {
    // Holds back edits of the view, page changes, dialogs and automatic saves until the session is
    // there. It is cleared only on success, so after a failure the screen stays blocked and Escape
    // can tell that case by restoring_ together with restoreError_.
    restoring_ = true;
    showRestoring();
    std::shared_ptr<EvaluationNotifier> n = notifier_;
    std::shared_ptr<EvaluationLocalDb> store = services_->evaluation->localDb();
    int stored = 0;
    bool ok = true;
    bool resumed = false;
    try {
        // A session id given on opening is loaded as it is and counts as resumed. Otherwise the
        // notifier decides whether to resume or create one, and its answer says which happened.
        if (sessionId_) {
            auto load = n->loadExistingSession(*sessionId_);
            co_await std::move(load);
            resumed = true;
        } else {
            auto resume = n->resumeOrCreateSession();
            resumed = co_await std::move(resume);
        }
        // The page is stored per session, so it can be read only after the session, and with it
        // the id, is known.
        auto pageRead = store->loadJourneyPage(n->state().id());
        stored = co_await std::move(pageRead);
        // Only a newly created session takes language, reading level and name from the student's
        // row. A resumed one keeps what was recorded in it. An error in this step also ends in the
        // restore failure below.
        auto row = _loadStudentRow(!resumed);
        co_await std::move(row);
        // The stored number is not relied on: -1 becomes 0, and a number past the end becomes the
        // last page, kPageCount - 1.
        currentPage_ = std::clamp(stored, 0, kPageCount - 1);
        restoring_ = false;
        restoreError_.reset();
    } catch (...) {
        debugLog(QStringLiteral("[evaluation] the journey could not start: ") +
                 logErrorText(std::current_exception()));
        ok = false;
    }
    if (!ok) {
        restoreError_ = kRestoreFailed;
        showRestoring();
        co_return;
    }
    // The texts go in before the view shows, so its first layout is made with them.
    buildPages();
    // restoring_ has been cleared by now; otherwise this call would return at once and the view
    // would appear empty.
    rebuild();
    showReady();
    const int page = currentPage_;
    QPointer<EvaluationLinearScreen> self(this);
    // Selects the page once more after the ready view has been shown and has had a turn of the
    // event loop, with the offset back at 0 and the values written again.
    QTimer::singleShot(0, this, [self, page] {
        if (self && self->pages_)
            self->jumpTo(page);
    });
    if (resumed)
        message(kRestored);
}

// Looks the student up by slug and then, if that finds nothing, by number. The row is kept for the
// avatar and the reading test's settings; with updateProfile it also fills the session's profile.
// Errors are left to the caller.
QCoro::Task<void> EvaluationLinearScreen::_loadStudentRow(bool updateProfile) {
    if (studentId_.isEmpty())
        co_return;
    // What is needed after the waits is copied out first, and the screen itself is reached only
    // through the guarded pointer, because it may be closed while the database is read.
    QPointer<EvaluationLinearScreen> self(this);
    const std::shared_ptr<EvaluationJourneyStore> store = services_->store;
    const QString id = studentId_;
    const int grade = grade_;
    std::shared_ptr<EvaluationNotifier> n = notifier_;
    auto bySlug = store->studentBySlug(id);
    std::optional<db::LearnerRow> row = co_await std::move(bySlug);
    if (!row) {
        auto byNumber = store->studentByNumber(id);
        const std::optional<db::LearnerRow> found = co_await std::move(byNumber);
        // A row found by number counts only if it has content; an empty one is treated as no
        // student at all.
        if (found && !found->toRow().isEmpty())
            row = found;
    }
    if (!self)
        co_return;
    // Set even when nothing was found, so an earlier row does not linger after a new attempt.
    self->learnerRow_ = row;
    if (!row || !updateProfile)
        co_return;
    const LearnerProfile profile = learnerProfile(*row, grade);
    auto update = n->setStudentProfile(profile.language, profile.readingLevel, profile.name);
    co_await std::move(update);
}

// ---- saving and moving ------------------------------------------------------------------------

QCoro::Task<bool> EvaluationLinearScreen::_saveProgress(std::optional<int> page) {
    QPointer<EvaluationLinearScreen> self(this);
    std::shared_ptr<EvaluationNotifier> n = notifier_;
    std::shared_ptr<EvaluationLocalDb> store = services_->evaluation->localDb();
    // The page is fixed before the first wait. Without an argument it is the page shown at the
    // time of the call, even if the user moves on while the session is being written.
    const int target = page.value_or(currentPage_);
    bool saved = false;
    try {
        // If this fails the page number is not written, so the stored position does not run ahead
        // of answers that were never saved.
        auto flush = n->flushToLocal();
        co_await std::move(flush);
        if (!self)
            co_return false;
        auto write = store->saveJourneyPage(n->state().id(), target);
        co_await std::move(write);
        saved = true;
    } catch (...) {
        debugLog(QStringLiteral("[evaluation] progress not saved: ") +
                 logErrorText(std::current_exception()));
    }
    if (!self)
        co_return false;
    if (!saved)
        self->message(kSaveFailed);
    co_return saved;
}

void EvaluationLinearScreen::retrySave() {
    QPointer<EvaluationLinearScreen> self(this);
    // The lambda captures nothing and gets the screen as a parameter. A parameter is copied into
    // the coroutine's frame, whereas captures would vanish with the lambda when this method
    // returns, while the save is still running.
    auto run = [](QPointer<EvaluationLinearScreen> screen) -> QCoro::Task<void> {
        if (!screen)
            co_return;
        // The result is not looked at, because _saveProgress has already shown the message for a
        // failure.
        auto save = screen->_saveProgress();
        co_await std::move(save);
    };
    async::detach(kEvaluationLinearScreenLog, run(self));
}

// Needs no check for the last page, since _changePage refuses a target beyond it.
void EvaluationLinearScreen::goNext() {
    async::detach(kEvaluationLinearScreenLog, _changePage(currentPage_ + 1));
}

void EvaluationLinearScreen::goPrevious() {
    if (currentPage_ == 0)
        return;
    async::detach(kEvaluationLinearScreenLog, _changePage(currentPage_ - 1));
}

// Saves with the target page first, and only then switches and slides. A failed save leaves the
// user on the old page with the message shown. On success pageChanging_ stays set until the slide
// ends, so a second press during the save or the slide is dropped and not queued.
async::OwnedTask EvaluationLinearScreen::_changePage(int target) {
    if (restoring_ || pageChanging_ || target < 0 || target > kPageCount - 1)
        co_return;
    pageChanging_ = true;
    // A field that is still being edited loses the focus before the save starts, so an input that
    // reports its value on losing the focus does so in time. It also keeps the focus from staying
    // on a page about to be hidden.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
    auto save = _saveProgress(target);
    const bool saved = co_await std::move(save);
    if (!saved) {
        // No slide will run in this case, so the flag has to be released here.
        pageChanging_ = false;
        co_return;
    }
    const int from = currentPage_;
    currentPage_ = target;
    pages_->setCurrentIndex(target);
    rebuild();
    // The width is at least 1, so the slide has a distance to cover even before the host has been
    // given a size.
    const int width = std::max(1, pageHost_->width());
    slide_->stop();
    // Going forward, the new page comes in from the right, going back from the left. In a host 800
    // wide, a move from page 2 to 3 starts at 800 and one from 3 to 2 at -800; both end at 0.
    slide_->setStartValue(target > from ? width : -width);
    slide_->setEndValue(0);
    slide_->start();
}

// Puts the stack exactly in place and lets the next page change begin.
void EvaluationLinearScreen::finishPageChange() {
    static_cast<SlideHost*>(pageHost_)->setOffset(0);
    pageChanging_ = false;
}

void EvaluationLinearScreen::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter is accepted even while the session is loading, so it does not travel on to a
        // parent; it just has no effect then.
        if (!restoring_)
            async::detach(kEvaluationLinearScreenLog, _handleEnterAdvance());
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape || key == Qt::Key_Back) {
        // The desktop's back action: it never just closes the journey.
        if (restoring_ && restoreError_) {
            if (auto* nav = app::Navigator::of(this); nav && isCurrentRoute())
                nav->pop();
        } else {
            saveAndExit();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EvaluationLinearScreen::mousePressEvent(QMouseEvent* event) {
    // The back button of the mouse takes the same way out as the arrow in the app bar, with its
    // question and its save.
    if (event->button() == Qt::BackButton) {
        saveAndExit();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Enter completes the current section and moves on. The reading section is the exception: it
// cannot be completed by a key press, so Enter starts the test while no speed is recorded, and
// moves on once there is one.
async::OwnedTask EvaluationLinearScreen::_handleEnterAdvance() {
    if (restoring_)
        co_return;
    const int page = currentPage_;
    // currentPage_ is kept within 0 and kPageCount - 1 by the clamp at the start and the check in
    // _changePage, so the index is valid.
    const EvaluationSectionType section = kJourneySectionTypes[size_t(page)];
    if (section == T::reading) {
        const std::optional<double> speed = notifier_->state().gradedReadingSpeed();
        // A speed of 0 counts as no result, the same as a missing one.
        if (!speed || *speed == 0) {
            startGradeReadingTest();
        } else if (page == kPageCount - 1) {
            async::detach(kEvaluationLinearScreenLog, _openResults());
        } else {
            goNext();
        }
        co_return;
    }
    std::shared_ptr<EvaluationNotifier> n = notifier_;
    auto mark = n->markSectionCompleted(section);
    co_await std::move(mark);
    // The page noted before the wait decides where to go, so the choice fits the section that was
    // just marked.
    if (page == kPageCount - 1)
        async::detach(kEvaluationLinearScreenLog, _openResults());
    else
        goNext();
}

// Saves, opens the results over the journey and waits until they are closed. If the save fails or
// there is no navigator, the user stays where they are.
async::OwnedTask EvaluationLinearScreen::_openResults() {
    auto save = _saveProgress();
    const bool saved = co_await std::move(save);
    if (!saved)
        co_return;
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        co_return;
    QVariantMap options;
    // The results get the session as it is after the save, along with the student and grade this
    // screen was opened with.
    ui::putScreenArgument(options, kResultsSessionArgument, notifier_->state());
    ui::putScreenArgument(options, kResultsSessionArgs, EvaluationSessionArgs{studentId_, grade_});
    const app::RouteHandle handle = nav->pushScreen(kEvaluationResultsScreen, options);
    auto closed = handle.result();
    co_await std::move(closed);
    // The journey shows the notifier's session as it now is.
    rebuild();
}

void EvaluationLinearScreen::startNewEvaluation() {
    async::detach(kEvaluationLinearScreenLog, _startNewEvaluation());
}

async::OwnedTask EvaluationLinearScreen::_startNewEvaluation() {
    // A running page change also blocks this, since it would set its own page after the new
    // evaluation had gone to the first one.
    if (dialogOpen_ || pageChanging_ || restoring_)
        co_return;
    dialogOpen_ = true;
    auto ask = askOver(this, _t("startNewTitle"), _t("startNewText"), _t("startNewKeep"),
                       _t("startNewConfirm"), true);
    const std::optional<int> answer = co_await std::move(ask);
    // Keeping the current evaluation and dismissing the dialog mean the same: only a clear 1 goes
    // on. The flag is released on this early way out as well.
    if (answer != std::optional<int>(1)) {
        dialogOpen_ = false;
        co_return;
    }
    // The old evaluation is saved before it is replaced. If that fails, no new one is started and
    // the user keeps working in the old one.
    auto save = _saveProgress();
    const bool saved = co_await std::move(save);
    if (saved) {
        // A copy, because the notifier's state is replaced while the new session is being set up
        // from these values. The grade comes from grade_, the one the screen was opened with.
        const EvaluationSession current = notifier_->state();
        std::shared_ptr<EvaluationNotifier> n = notifier_;
        bool fresh = true;
        try {
            auto start = n->initializeNewSession(grade_, current.studentId(), current.language(),
                                                 current.studentName());
            co_await std::move(start);
        } catch (...) {
            debugLog(QStringLiteral("[evaluation] the new evaluation was not saved: ") +
                     logErrorText(std::current_exception()));
            fresh = false;
        }
        // Only a new evaluation that was really stored starts at the first page; otherwise the
        // page stays and a message says so.
        if (fresh)
            jumpTo(0);
        else
            message(kNewSaveFailed);
    }
    dialogOpen_ = false;
}

void EvaluationLinearScreen::saveAndExit() {
    async::detach(kEvaluationLinearScreenLog, _saveAndExit());
}

// The question cannot be closed by a click beside it, but Escape still ends it without an answer,
// which means staying. Only a confirmed exit followed by a successful save leaves the journey.
// dialogOpen_ stays set during the save, so a second press does not open another dialog.
async::OwnedTask EvaluationLinearScreen::_saveAndExit() {
    if (dialogOpen_ || restoring_)
        co_return;
    dialogOpen_ = true;
    auto ask =
        askOver(this, _t("exitTitle"), _t("exitText"), _t("exitStay"), _t("exitConfirm"), false);
    const std::optional<int> answer = co_await std::move(ask);
    if (answer == std::optional<int>(1)) {
        auto save = _saveProgress();
        const bool saved = co_await std::move(save);
        if (saved) {
            leavingAllowed_ = true;
            QPointer<EvaluationLinearScreen> self(this);
            // The screen is popped on the next turn of the event loop, after this coroutine has
            // run to its end; popping here could delete the screen while its own code is still
            // running. By then the screen may be gone or covered by another page, so both are
            // checked again.
            QTimer::singleShot(0, this, [self] {
                if (!self)
                    return;
                if (auto* nav = app::Navigator::of(self); nav && self->isCurrentRoute())
                    nav->pop();
            });
        }
    }
    dialogOpen_ = false;
}

// Saves when the application stops being active, for example when the user switches to another
// window. It is skipped while loading, during the reading test and when another page lies on top,
// because the session is then not being edited here.
void EvaluationLinearScreen::handleApplicationState(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive || restoring_ || readingTest_ || !isCurrentRoute())
        return;
    retrySave();
}

void EvaluationLinearScreen::_showEvaluationJourneyTip(const QString& title, const QString& text) {
    // The empty cancel text leaves a single button. The answer is of no interest, so nobody waits
    // for it.
    async::detach(kEvaluationLinearScreenLog,
                  askOver(this, title, text, QString(), QStringLiteral("Close"), true));
}

// ---- the graded reading test ------------------------------------------------------------------

void EvaluationLinearScreen::startGradeReadingTest() {
    async::detach(QStringLiteral("evaluation.readingTest"), _startGradeReadingTest());
}

// Saves the session, opens the reading test on top and takes over its result when it closes.
// readingTest_ is set for the whole time and cleared on success and failure alike.
async::OwnedTask EvaluationLinearScreen::_startGradeReadingTest() {
    if (restoring_)
        co_return;
    auto save = _saveProgress();
    const bool saved = co_await std::move(save);
    if (!saved)
        co_return;
    const EvaluationSession session = notifier_->state();
    // Tested after the save and not before: two quick starts can both be waiting for their save,
    // and the first to get here wins. Nothing is awaited between this test and setting the flag,
    // so the second one sees it set.
    if (readingTest_)
        co_return;
    const ReadingTestSettings settings =
        readingTestSettings(learnerRow_, session.readingLevelUsed(), grade_);
    // Without a story there is nothing to read. The flag is not set yet, so there is nothing to
    // undo.
    if (settings.story.isEmpty()) {
        message(kNoStory);
        co_return;
    }
    readingTest_ = true;
    rebuild();
    std::shared_ptr<EvaluationNotifier> n = notifier_;
    const std::shared_ptr<EvaluationJourneyStore> store = services_->store;
    // The exception is kept and not handled in place, so the flag is cleared and the page redrawn
    // once, for both outcomes, before it is passed on.
    std::exception_ptr failure;
    try {
        // Earlier rows of this session are cleared before the test opens, so the search in the
        // stored rows further down does not find the result of a previous attempt.
        auto clear = store->deleteResultsForSessionTypes(session.studentId(), session.id(),
                                                         {QStringLiteral("reading"),
                                                          QStringLiteral("reading_test"),
                                                          QStringLiteral("comprehension")});
        co_await std::move(clear);
        app::Navigator* nav = app::Navigator::of(this);
        if (!nav)
            throw TessalyException(QStringLiteral("The journey has no navigator to open the "
                                                  "reading test on."));
        const app::RouteHandle handle =
            nav->pushNamed(QStringLiteral("/reading"),
                           readingTestArguments(session.studentId(), learnerRow_, session.grade(),
                                                session.id(), settings));
        auto closed = handle.result();
        const QVariant result = co_await std::move(closed);
        // The test worked on the same session id, so the session is read again before the result
        // is put into it; the notifier's older copy would otherwise be the base.
        auto reload = n->loadExistingSession(session.id());
        co_await std::move(reload);
        // The result can come back in three ways: as a finished value, as a map that is read like
        // JSON, or as anything else, including nothing when the test was closed. In the last case
        // the stored rows are searched for this session and level, and finding none leaves the
        // session as it is.
        if (result.metaType() == QMetaType::fromType<ReadingEvaluationResult>()) {
            const ReadingEvaluationResult r = result.value<ReadingEvaluationResult>();
            auto apply = _applyReadingResult(r, session.id());
            co_await std::move(apply);
            message(readingResultMessage(r));
        } else if (result.metaType() == QMetaType::fromType<QVariantMap>()) {
            const ReadingEvaluationResult r =
                ReadingEvaluationResult::fromJson(db::jsonFromVariant(result));
            auto apply = _applyReadingResult(r, session.id());
            co_await std::move(apply);
        } else {
            auto rowsRead = store->resultsBySlug(session.studentId());
            const QList<QVariantMap> rows = co_await std::move(rowsRead);
            const std::optional<ReadingEvaluationResult> r =
                readingResultFromRows(rows, session.id(), settings.level);
            if (r) {
                auto apply = _applyReadingResult(*r, session.id());
                co_await std::move(apply);
                message(readingResultMessage(*r));
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    readingTest_ = false;
    rebuild();
    // Passed on to the detached task that runs this method, after the screen is usable again.
    if (failure)
        std::rethrow_exception(failure);
}

// The parameters are copies, so they stay valid across both waits. The session is read again after
// the update, so what the pages show is what was stored.
QCoro::Task<void> EvaluationLinearScreen::_applyReadingResult(ReadingEvaluationResult result,
                                                              QString evaluationId) {
    std::shared_ptr<EvaluationNotifier> n = notifier_;
    auto update = n->updateReadingResult(result);
    co_await std::move(update);
    auto reload = n->loadExistingSession(evaluationId);
    co_await std::move(reload);
    // The notifier's change rebuilds the journey.
}

// ---- services and registration ----------------------------------------------------------------

void registerEvaluationScreens(ui::ScreenRegistry& registry) {
    registry.add(kEvaluationLinearScreen, [](const ui::ScreenContext& c, const QVariantMap& o) {
        const QVariant id = o.value(QStringLiteral("evaluationSessionId"));
        std::optional<QString> sessionId;
        // A missing, null or empty id all mean that no session was asked for, and the journey then
        // resumes or creates one. Passing an empty text on would make it try to load a session
        // with no id.
        if (id.isValid() && !id.isNull() && !id.toString().isEmpty())
            sessionId = id.toString();
        // Without a grade the journey opens for grade 1, and without a student id the id is empty,
        // in which case no student row is looked up.
        return new EvaluationLinearScreen(c.service(kEvaluationJourneyServices),
                                          o.value(QStringLiteral("studentId")).toString(),
                                          o.value(QStringLiteral("grade"), 1).toInt(), sessionId);
    });
    registerEvaluationResultsScreens(registry);
}

// Opens the journey on an existing session and completes when it is closed. The option names have
// to match those the registration above reads. A session with an empty id is treated there as none
// given.
QCoro::Task<void> openEvaluationJourney(app::Navigator& navigator, EvaluationSession session) {
    const QVariantMap options{{QStringLiteral("studentId"), session.studentId()},
                              {QStringLiteral("grade"), session.grade()},
                              {QStringLiteral("evaluationSessionId"), session.id()}};
    const app::RouteHandle handle = navigator.pushScreen(kEvaluationLinearScreen, options);
    auto closed = handle.result();
    co_await std::move(closed);
}

} // namespace tessaly::evaluation
