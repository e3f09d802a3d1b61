/*
 * Greets a first-time user, offers a choice of tours and records that this was done so it does not
 * come back. OnboardingLauncher::maybeStart drives it: it asks OnboardingService whether a key is
 * done, opens WelcomeDialog, opens IntroductionSheet only on answer 1, runs the chosen tour and
 * writes the mark last. Both layers report through finish() with a number. The sheet's number is
 * an index into introductionChoices(), so its labels, buttons and that list must keep one order.
 * The page can vanish during a wait, so it is tested again after each wait that comes before the
 * mark.
 */
#include "app/onboarding/onboarding_launcher.h"

#include "app/core/preferences.h"
#include "app/onboarding/tours_copy.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::onboarding {
namespace {

// Both layers append this to the rule for their own box. The selectors depend on the object names
// and the introChoice property set below, so a renamed widget loses its look without any error.
const char* kLightStyle = R"(
QLabel { color: #0F172A; background: transparent; }
#onboarding-welcome-title, #onboarding-intro-heading { font-size: 18pt; font-weight: 700; }
QPushButton { border-radius: 14px; padding: 10px 18px; font-weight: 600; }
#onboarding-skip { background: transparent; color: #0F766E; border: 1px solid #99F6E4; }
#onboarding-start { background: #0F766E; color: #FFFFFF; border: none; }
QPushButton[introChoice="true"] { background: #F0FDFA; color: #0F172A; border: 1px solid #99F6E4;
  text-align: left; padding: 12px 18px; }
QPushButton[introChoice="true"]:hover { background: #CCFBF1; }
QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget { background: #FFFFFF; border: none; }
)";

// Plain text format shows characters such as "<" literally instead of letting the label detect
// rich text.
QLabel* paragraph(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// Both values must be present and good. A flag of true with no stored version reads as version 0,
// and 0 >= 1 fails, so the onboarding counts as not done. Raising kVersion would therefore show it
// again to users who finished an older one.
QCoro::Task<bool> OnboardingService::isCompleted(QString key) {
    const bool done = preferences_.getBool(kCompletedPrefix + key).value_or(false);
    const qint64 version = preferences_.getInt(kVersionPrefix + key).value_or(0);
    const bool completed = done && version >= kVersion;
    co_return completed;
}

// The flag is written before the version. If the second write never happens, isCompleted() still
// answers false, so a half-written mark shows the onboarding again rather than hiding it. The key
// is taken by value because it is read again after the first wait.
QCoro::Task<void> OnboardingService::markCompleted(QString key) {
    auto flag = preferences_.setBool(kCompletedPrefix + key, true);
    co_await std::move(flag);
    auto version = preferences_.setInt(kVersionPrefix + key, kVersion);
    co_await std::move(version);
}

WelcomeDialog::WelcomeDialog(QWidget* page)
    : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 138), false, false}) {
    setObjectName(QStringLiteral("onboarding-welcome"));
    const ToursCopy copy = toursCopy(page);
    box_ = new QWidget(this);
    box_->setObjectName(QStringLiteral("onboarding-welcome-box"));
    box_->setAttribute(Qt::WA_StyledBackground);
    box_->setStyleSheet(QStringLiteral("#onboarding-welcome-box { background: #FFFFFF; "
                                       "border-radius: 24px; }") +
                        QString::fromUtf8(kLightStyle));
    auto* root = new QVBoxLayout(box_);
    root->setContentsMargins(28, 24, 28, 20);
    root->setSpacing(14);
    auto* title = new QLabel(copy.text("welcome.title"), box_);
    title->setObjectName(QStringLiteral("onboarding-welcome-title"));
    root->addWidget(title);

    auto* scroll = new QScrollArea(box_);
    scroll->setObjectName(QStringLiteral("onboarding-welcome-text"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* text = new QWidget(scroll);
    auto* paragraphs = new QVBoxLayout(text);
    paragraphs->setContentsMargins(0, 0, 0, 0);
    paragraphs->setSpacing(10);
    for (const char* k : {"welcome.p1", "welcome.p2", "welcome.p3", "welcome.p4", "welcome.p5"})
        paragraphs->addWidget(paragraph(copy.text(k), text));
    paragraphs->addStretch(1);
    scroll->setWidget(text);
    // The stretch factor gives the spare height to the text, which scrolls when the box is short,
    // so the buttons below it stay in view.
    root->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* skip = new QPushButton(copy.text("welcome.skip"), box_);
    skip->setObjectName(QStringLiteral("onboarding-skip"));
    auto* start = new QPushButton(copy.text("welcome.start"), box_);
    start->setObjectName(QStringLiteral("onboarding-start"));
    start->setDefault(true);
    buttons->addWidget(skip);
    buttons->addWidget(start);
    root->addLayout(buttons);
    // These numbers are what maybeStart() tests: 1 goes on to the tour choice, 0 goes straight to
    // the mark.
    connect(skip, &QPushButton::clicked, this, [this] { finish(0); });
    connect(start, &QPushButton::clicked, this, [this] { finish(1); });
}

// box_ is null until the constructor has made it, so an earlier call does nothing. In a 1000 by
// 800 window with a size hint of 300, the box is 560 by 420 at (220, 190). In a window narrower
// than 48 the width would turn negative, so it is raised to 0.
void WelcomeDialog::placeContent() {
    if (!box_)
        return;
    const int w = std::min(560, width() - 48);
    const int h = std::min(std::max(box_->sizeHint().height(), 420), height() - 48);
    box_->setGeometry((width() - w) / 2, (height() - h) / 2, std::max(0, w), std::max(0, h));
}

// The position is the contract: button i of the sheet finishes with i, and maybeStart() looks that
// number up here. Index 3 is catchup both here and in the sheet's labels, so a new entry has to be
// added to both lists and to the loop's bound.
const std::vector<VessaMenuAction>& introductionChoices() {
    static const std::vector<VessaMenuAction> choices{
        VessaMenuAction::roster,  VessaMenuAction::students, VessaMenuAction::studentDashboard,
        VessaMenuAction::catchup, VessaMenuAction::evaluate, VessaMenuAction::uploadStories};
    return choices;
}

IntroductionSheet::IntroductionSheet(QWidget* page)
    : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 138), true, true}) {
    setObjectName(QStringLiteral("onboarding-intro"));
    const ToursCopy copy = toursCopy(page);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("onboarding-intro-sheet"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(QStringLiteral("#onboarding-intro-sheet { background: #FFFFFF; "
                                         "border-top-left-radius: 28px; "
                                         "border-top-right-radius: 28px; }") +
                          QString::fromUtf8(kLightStyle));
    auto* root = new QVBoxLayout(panel_);
    root->setContentsMargins(28, 10, 28, 20);
    root->setSpacing(12);
    handle_ = new QWidget(panel_);
    handle_->setObjectName(QStringLiteral("onboarding-intro-handle"));
    handle_->setFixedHeight(22);
    handle_->setCursor(Qt::SizeVerCursor);
    // The drag is handled in eventFilter(), which reacts to this widget alone. The 22 pixel height
    // is the 6 pixel grip plus the row's margins of 8 above and below.
    handle_->installEventFilter(this);
    auto* grip = new QWidget(handle_);
    grip->setAttribute(Qt::WA_StyledBackground);
    grip->setStyleSheet(QStringLiteral("background: #CBD5E1; border-radius: 3px;"));
    grip->setFixedSize(48, 6);
    // Mouse events over the grip go to handle_, the widget the filter watches.
    grip->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* gripRow = new QHBoxLayout(handle_);
    gripRow->setContentsMargins(0, 8, 0, 8);
    gripRow->addStretch(1);
    gripRow->addWidget(grip);
    gripRow->addStretch(1);
    root->addWidget(handle_);

    auto* scroll = new QScrollArea(panel_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* headingLabel = new QLabel(copy.text("intro.heading"), body);
    headingLabel->setObjectName(QStringLiteral("onboarding-intro-heading"));
    column->addWidget(headingLabel);
    column->addWidget(paragraph(
        copy.text("intro.text") + QStringLiteral("\n\n") + copy.text("intro.choose"), body));
    static const char* labels[] = {"intro.roster",  "intro.students", "intro.studentDashboard",
                                   "intro.catchup", "intro.evaluate", "intro.uploadStories"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(copy.text(labels[i]), body);
        b->setObjectName(QStringLiteral("onboarding-intro-choice-%1").arg(i));
        // The style sheet matches this property, so it is set before the button is first shown and
        // styled.
        b->setProperty("introChoice", true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QPushButton::clicked, this, [this, i] { finish(i); });
        column->addWidget(b);
    }
    column->addStretch(1);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);
}

// The sheet stands on the bottom edge, centred and at most 720 wide. In a 1200 by 1000 window at
// fraction 0.60 it is 720 by 600 at (240, 400).
void IntroductionSheet::placeContent() {
    if (!panel_)
        return;
    const int h = int(height() * fraction_);
    const int w = std::min(width(), 720);
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
}

// The lower bound is 0 and not kMinFraction, so the sheet can follow the pointer below 40 %.
// releaseDrag() relies on seeing such a value to close it.
void IntroductionSheet::dragTo(double fraction) {
    fraction_ = std::clamp(fraction, 0.0, kMaxFraction);
    placeContent();
}

// Exactly 0.40 keeps the sheet open; anything less closes it with no choice, which maybeStart()
// still counts as an onboarding that is over.
void IntroductionSheet::releaseDrag() {
    if (fraction_ < kMinFraction) {
        finish(std::nullopt);
        return;
    }
    placeContent();
}

// The event type is tested before the cast, since only the mouse types are QMouseEvent objects,
// and a height above 0 is needed for the division below. Handled events are swallowed; the rest go
// to the base class.
bool IntroductionSheet::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool mouseEvent = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                            type == QEvent::MouseButtonRelease;
    if (watched == handle_ && height() > 0 && mouseEvent) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (type) {
        case QEvent::MouseButtonPress:
            dragging_ = true;
            // Screen coordinates are used because the handle moves with the sheet during the drag,
            // which would shift local ones.
            dragStartY_ = int(mouse->globalPosition().y());
            dragStartFraction_ = fraction_;
            return true;
        case QEvent::MouseMove:
            // Each move is measured from the press, not from the last move, so clamping adds up no
            // error. Up makes the sheet taller: in a window 1000 high, a drag from 0.60 at y 400
            // to y 300 gives 0.70.
            if (dragging_)
                dragTo(dragStartFraction_ +
                       (dragStartY_ - mouse->globalPosition().y()) / double(height()));
            return true;
        case QEvent::MouseButtonRelease:
            if (dragging_) {
                // Cleared before releaseDrag(), which may finish the sheet.
                dragging_ = false;
                releaseDrag();
            }
            return true;
        default:
            break;
        }
    }
    return ModalLayer::eventFilter(watched, event);
}

// The arguments are taken by value so that they live in the coroutine across its waits. An empty
// key returns at once, as there would be nothing to store the mark under.
QCoro::Task<void> OnboardingLauncher::maybeStart(QWidget* context, QString key,
                                                 DashboardTourController controller,
                                                 QStringList earlierKeys) {
    if (key.isEmpty())
        co_return;
    QPointer<QWidget> page(context);
    // From here on the launcher itself is no longer read, only the service, which must outlive the
    // whole run.
    OnboardingService& service = service_;
    // The own key is asked first, then the earlier ones. The first one that is done ends the run,
    // and the mark is not copied to the own key.
    earlierKeys.prepend(key);
    for (const QString& each : earlierKeys) {
        if (each.isEmpty())
            continue;
        auto completed = service.isCompleted(each);
        const bool done = co_await std::move(completed);
        if (done || !page)
            co_return;
    }

    auto* welcome = new WelcomeDialog(page);
    welcome->open();
    auto answered = support::ModalLayer::wait(welcome->state());
    const std::optional<int> answer = co_await std::move(answered);
    if (!page)
        co_return;

    if (answer == 1) {
        auto* sheet = new IntroductionSheet(page);
        sheet->open();
        auto chosen = support::ModalLayer::wait(sheet->state());
        const std::optional<int> choice = co_await std::move(chosen);
        if (!page)
            co_return;
        // A sheet closed without a choice, or an index outside the list, skips the tour but still
        // reaches the mark.
        if (choice && *choice >= 0 && *choice < int(introductionChoices().size())) {
            auto tour = controller.runTour(page, introductionChoices()[std::size_t(*choice)]);
            co_await std::move(tour);
            // Leaving the dashboard mid-tour leaves the onboarding for next time.
            if (!page)
                co_return;
        }
    }
    auto mark = service.markCompleted(key);
    co_await std::move(mark);
}

} // namespace tessaly::onboarding
