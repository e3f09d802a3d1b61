/*
 * Pushes the lesson page and builds what it shows. pushChildLessonPage() puts the launch into the
 * screen options, and the factory set up by registerChildLessonScreens() reads it back and wraps a
 * ChildLessonPreparationPage in a ChildLessonLaunchPage. Both pages choose the visible child of a
 * QStackedLayout in their own refresh(): the outer one compares the session revision with the
 * launch's, the inner one follows the state of its ChildLessonPreparation. The preparation starts
 * when its page is first shown, not when it is built.
 */
#include "app/screens/family_kid_mode/child_lesson_page.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/family_core/family_device_services.h"
#include "app/features/family_player_home/child_lesson_copy.h"
#include "app/features/play/hub/play_hub_services.h"
#include "app/screens/family_kid_mode/kid_launch_overlay.h"
#include "app/screens/family_kid_mode/kid_mode_copy.h"
#include "app/screens/family_kid_mode/kid_rocket_launch.h"
#include "app/screens/play/hub/zave_dovudu.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/tessaly_copy.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaly::family {

namespace {

// Registration and push both use this name, so they cannot drift apart.
const QString kChildLessonScreen = QStringLiteral("ChildLessonLaunch");

// Shared by the failed page and the player-changed page. The selectors go by object name, so
// renaming a widget below without changing this sheet drops its styling.
const char* const kChildLessonStyle = R"(
QWidget#childLessonFailed, QWidget#childLessonPlayerChanged { background: #10102D; }
QLabel { color: #FFFFFF; background: transparent; }
QLabel#childLessonTitle, QLabel#childLessonChangedTitle { font-size: 22px; font-weight: 700; }
QLabel#childLessonCentre { color: #BFC6FF; }
QLabel#childLessonStatus, QLabel#childLessonChangedLine { font-size: 15px; }
QPushButton { min-height: 44px; padding: 0 22px; border-radius: 22px; font-weight: 600; }
QPushButton#childLessonRetry { background: #76E2FF; color: #10102D; border: none; }
QPushButton#childLessonBack, QPushButton#childLessonChangedBack {
    background: transparent; color: #FFFFFF; border: 1px solid #8A8FD6; }
)";

// An open book, drawn so it needs no picture font.
QPixmap childLessonBookIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Every measure is a fraction of the size, so the book scales as a whole: at 72 the pen is 4.5
    // wide and the spine stands at x = 36.
    const double w = size;
    QPen pen(QColor(0x76, 0xE2, 0xFF), w / 16.0);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(QColor(0x76, 0xE2, 0xFF, 60));
    // Side -1 draws the left page and 1 its mirror image. At size 72 the outer edges fall at 36 -
    // 30.24 = 5.76 and 36 + 30.24 = 66.24, which leaves room for the pen.
    for (const int side : {-1, 1}) {
        QPainterPath page;
        const double mid = w / 2;
        page.moveTo(mid, w * 0.28);
        page.cubicTo(mid + side * w * 0.12, w * 0.2, mid + side * w * 0.3, w * 0.2,
                     mid + side * w * 0.42, w * 0.26);
        page.lineTo(mid + side * w * 0.42, w * 0.78);
        page.cubicTo(mid + side * w * 0.3, w * 0.72, mid + side * w * 0.12, w * 0.72, mid, w * 0.8);
        page.closeSubpath();
        p.drawPath(page);
    }
    return pixmap;
}

QLabel* childLessonLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text keeps Qt from guessing that a string is rich text and reading its characters as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The page serves to find the navigator; what goes is the navigator's top page. With nothing to
// pop back to, the call does nothing.
void leaveChildLessonPage(QWidget* page) {
    if (app::Navigator* nav = app::Navigator::of(page); nav && nav->canPop())
        nav->pop();
}

} // namespace

// ---- preparation page ------------------------------------------------------------------------

ChildLessonPreparationPage::ChildLessonPreparationPage(ChildLessonPreparationOptions options,
                                                       ChildLessonHubBuilder builder,
                                                       QWidget* parent)
    : QWidget(parent), preparation_(std::make_unique<ChildLessonPreparation>(std::move(options))),
      builder_(std::move(builder)) {
    setObjectName(QStringLiteral("childLessonPreparation"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    // Made without a parent: adding it to the stack below hands it to this page, which then
    // deletes it.
    failed_ = new QWidget;
    failed_->setObjectName(QStringLiteral("childLessonFailed"));
    failed_->setAttribute(Qt::WA_StyledBackground);
    failed_->setStyleSheet(QString::fromUtf8(kChildLessonStyle));
    auto* column = new QVBoxLayout(failed_);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(14);
    column->addStretch(1);
    title_ = childLessonLabel("childLessonTitle", failed_);
    column->addWidget(title_);
    auto* icon = new QLabel(failed_);
    icon->setObjectName(QStringLiteral("childLessonIcon"));
    icon->setPixmap(childLessonBookIcon(72));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    centre_ = childLessonLabel("childLessonCentre", failed_);
    column->addWidget(centre_);
    // No alignment flag: a word-wrapped label keeps its height for the width it gets.
    status_ = childLessonLabel("childLessonStatus", failed_);
    column->addWidget(status_);
    retry_ = new QPushButton(failed_);
    retry_->setObjectName(QStringLiteral("childLessonRetry"));
    retry_->setCursor(Qt::PointingHandCursor);
    column->addWidget(retry_, 0, Qt::AlignHCenter);
    back_ = new QPushButton(failed_);
    back_->setObjectName(QStringLiteral("childLessonBack"));
    back_->setCursor(Qt::PointingHandCursor);
    column->addWidget(back_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    stack_->addWidget(failed_);

    // A click handler cannot await, so the retry runs detached and its outcome comes back through
    // the changed signal.
    connect(retry_, &QPushButton::clicked, this, [this] {
        async::detach(QStringLiteral("child_lesson.retry"), preparation_->prepare());
    });
    connect(back_, &QPushButton::clicked, this, &ChildLessonPreparationPage::leave);
    connect(preparation_.get(), &ChildLessonPreparation::changed, this,
            &ChildLessonPreparationPage::refresh);
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { applyTexts(); });
    // Picks the first visible page from the present state, without waiting for a changed signal.
    refresh();
}

// Members are destroyed after this body in reverse order of declaration, so preparation_ goes
// after the strings and pointers that refresh() uses.
ChildLessonPreparationPage::~ChildLessonPreparationPage() {
    // The preparation goes first so its changes reach no half-destroyed page.
    disconnect(preparation_.get(), nullptr, this, nullptr);
}

// A page can be shown many times, for example when one above it leaves, but the preparation starts
// once. If the session has changed before the first show, the launch page keeps this one hidden
// and nothing starts.
void ChildLessonPreparationPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    preparation_->start();
}

void ChildLessonPreparationPage::leave() {
    leaveChildLessonPage(this);
}

// Runs on a language change and whenever refresh() falls back to the failed page, since the status
// line depends on both the language and whether the child is still current.
void ChildLessonPreparationPage::applyTexts() {
    const bool af = ui::TessalyCopy::of(this).isAfrikaans();
    title_->setText(childLessonText(child_lesson_text::kPageTitle, af));
    centre_->setText(childLessonText(child_lesson_text::kCentreName, af));
    retry_->setText(childLessonText(child_lesson_text::kTryAgain, af));
    back_->setText(childLessonText(child_lesson_text::kBack, af));
    const bool current = preparation_->current();
    const QString line =
        childLessonText(current ? child_lesson_text::kNotReady : child_lesson_text::kStale, af);
    status_->setText(line);
    // A refresh that leaves the line as it was sends no event, so a screen reader is not made to
    // repeat it. A move from kNotReady to kStale is announced.
    if (line != shownStatus_) {
        shownStatus_ = line;
        // Read out like a live region: a screen reader hears the new name.
        status_->setAccessibleName(line);
        QAccessibleEvent announced(status_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&announced);
    }
}

// Chooses between hub, rocket and failed page, in that order, from the preparation's state alone.
// It runs on every changed signal, so each branch must cope with being entered again in the same
// state.
void ChildLessonPreparationPage::refresh() {
    const ChildLessonPreparation& p = *preparation_;
    const bool current = p.current();
    if (p.ready() && current) {
        // Later signals in the ready state keep the hub that is there, and with it whatever the
        // child is doing. With no builder, or one that returns null, the code falls through to the
        // checks below.
        if (!hub_) {
            hub_ = builder_ ? builder_() : nullptr;
            if (hub_)
                stack_->addWidget(hub_);
        }
        if (hub_) {
            stack_->setCurrentWidget(hub_);
            if (rocket_)
                rocket_->deleteLater();
            return;
        }
    }
    // Out of the ready state the hub is dropped: it never runs under a stale child.
    if (hub_ && !(p.ready() && current)) {
        // deleteLater() acts on a later turn, so the hub is taken out of the stack and the pointer
        // cleared now. A return to the ready state then builds a new hub instead of finding the
        // old one.
        stack_->removeWidget(hub_);
        hub_->deleteLater();
        hub_ = nullptr;
    }
    if (p.preparing() && current) {
        // Repeated signals during one preparation reuse the rocket, so its animation does not
        // start over.
        if (!rocket_) {
            KidRocketLaunchOptions o;
            o.label = kidModeText(this, child_lesson_text::kRocketLabel);
            o.reduceMotion = platform::reduceMotion();
            rocket_ = new KidRocketLaunch(nullptr, std::move(o));
            stack_->addWidget(rocket_);
        }
        stack_->setCurrentWidget(rocket_);
        return;
    }
    if (rocket_) {
        stack_->removeWidget(rocket_);
        rocket_->deleteLater();
        rocket_ = nullptr;
    }
    applyTexts();
    // A retry makes sense for the same child only. Once the preparation is stale the button is
    // hidden and Back is what remains.
    retry_->setVisible(current && !p.preparing());
    stack_->setCurrentWidget(failed_);
}

// ---- launch page -------------------------------------------------------------------------------

ChildLessonLaunchPage::ChildLessonLaunchPage(const ChildLessonLaunch& launch,
                                             gamification::RewardAccountStore* accounts,
                                             ChildLessonHubBuilder builder,
                                             const QString& languageCode, QWidget* parent)
    : QWidget(parent), launch_(launch) {
    ui::opensInLanguage(this, languageCode);
    setObjectName(QStringLiteral("childLessonLaunch"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    ChildLessonPreparationOptions options;
    // Student and revision come from the same launch, which ties the preparation to the child and
    // session the lesson was opened under.
    options.studentId = launch.studentId();
    options.revision = launch.revision();
    options.takeRewardAccount(launch);
    options.accounts = accounts;
    preparation_ = new ChildLessonPreparationPage(std::move(options), std::move(builder));
    stack_->addWidget(preparation_);

    changed_ = new QWidget;
    changed_->setObjectName(QStringLiteral("childLessonPlayerChanged"));
    changed_->setAttribute(Qt::WA_StyledBackground);
    changed_->setStyleSheet(QString::fromUtf8(kChildLessonStyle));
    auto* column = new QVBoxLayout(changed_);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(14);
    column->addStretch(1);
    QLabel* title = childLessonLabel("childLessonChangedTitle", changed_);
    column->addWidget(title);
    QLabel* line = childLessonLabel("childLessonChangedLine", changed_);
    column->addWidget(line);
    // Without it the page would be a dead end: the home below is disconnected anyway.
    auto* back = new QPushButton(changed_);
    back->setObjectName(QStringLiteral("childLessonChangedBack"));
    back->setCursor(Qt::PointingHandCursor);
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    stack_->addWidget(changed_);
    connect(back, &QPushButton::clicked, this, [this] { leaveChildLessonPage(this); });
    // Title, line and button do not depend on any state, so this binding is the one place that
    // sets their texts.
    ui::bindLanguage(this, [title, line, back](const ui::TessalyCopy& copy) {
        const bool af = copy.isAfrikaans();
        title->setText(childLessonText(child_lesson_text::kPlayerChanged, af));
        line->setText(childLessonText(child_lesson_text::kReopen, af));
        back->setText(childLessonText(child_lesson_text::kBack, af));
    });
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &ChildLessonLaunchPage::refresh);
    // Catches a session that changed between opening the lesson and building this page, for which
    // no further signal may come.
    refresh();
}

bool ChildLessonLaunchPage::showsPreparation() const {
    return stack_->currentWidget() == preparation_;
}

// Any difference counts, not just a newer number: a launch made at revision 7 shows the
// preparation while the session is at 7 and the changed page at 8. The preparation page is hidden
// here, not deleted; its own refresh() drops the hub once it is no longer current.
void ChildLessonLaunchPage::refresh() {
    const bool holds = SessionScopeChanges::revision() == launch_.revision();
    stack_->setCurrentWidget(holds ? static_cast<QWidget*>(preparation_) : changed_);
}

// ---- opening from the home ---------------------------------------------------------------------

std::function<void()> showChildLessonScene(QWidget* context) {
    // An empty function object would throw when called, so the caller gets one that does nothing.
    if (!context)
        return [] {};
    std::shared_ptr<KidMissionLaunch> scene =
        KidMissionLaunch::show(context, kidModeText(context, child_lesson_text::kSceneLabel));
    // The returned function shares ownership of the scene. Dropping its last copy closes the scene
    // too, through the destructor, so the caller must keep it for as long as the scene should
    // stay. Calling it twice is harmless because close() returns early the second time.
    return [scene] {
        if (scene)
            scene->close();
    };
}

// The arguments are taken by value because the coroutine outlives the call. Both failures are
// thrown, so they reach whoever awaits the task, and a normal end means that the page was really
// opened and has left again.
QCoro::Task<void> pushChildLessonPage(QPointer<QWidget> from, ChildLessonLaunch launch) {
    app::Navigator* nav = from ? app::Navigator::of(from) : nullptr;
    if (!nav)
        throw std::runtime_error("the lesson page has no navigator to open on");
    QVariantMap options;
    // The factory below reads the launch back under this same key.
    ui::putScreenArgument(options, kChildLessonLaunchArgument, std::move(launch));
    const app::RouteHandle route = nav->pushScreen(kChildLessonScreen, std::move(options));
    if (!route.pushed())
        throw std::runtime_error("the lesson page could not be opened");
    auto closing = route.result();
    co_await std::move(closing);
}

void registerChildLessonScreens(ui::ScreenRegistry& r) {
    r.addPushedOnly(kChildLessonScreen, [](const ui::ScreenContext& c, const QVariantMap& o) {
        const ChildLessonLaunch launch = ui::screenArgument(o, kChildLessonLaunchArgument);
        const play::ZaveDovuduOpening opening = launch.hubOpening();
        // The builder usually runs after this factory has returned, and again if a dropped hub is
        // needed once more. It therefore holds copies of the context and the opening, and makes a
        // new hub on each call; the preparation page's stack becomes its parent.
        ChildLessonHubBuilder hub = [c, opening]() -> QWidget* {
            return new play::ZaveDovudu(c, *c.service(play::kPlayHubServices), opening);
        };
        return new ChildLessonLaunchPage(launch, c.service(kFamilyDeviceServices)->accounts,
                                         std::move(hub), c.languageCode());
    });
}

} // namespace tessaly::family
