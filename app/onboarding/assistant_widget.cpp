/*
 * Lays a help launcher over a screen widget and turns a click on it into a popup of actions, one
 * of which may then run. Each resize stretches the child over the whole area, places the launcher
 * and works out which margin the child must keep free for it. Opening help reads the title,
 * subtitle and actions from the options at that moment, so a tab set earlier takes effect without
 * a refresh. The popup and the delay after it suspend the coroutine, so the widget is looked up
 * again through a guarded pointer before it is used.
 */
#include "app/onboarding/assistant_widget.h"

#include "app/onboarding/tours_copy.h"

#include <QResizeEvent>
#include <algorithm>
#include <chrono>

namespace tessaly::onboarding {

// The child is adopted and its margins are remembered before anything is added to them; later
// reservations start from these. A null child is allowed and leaves just the launcher.
VessaAssistantWidget::VessaAssistantWidget(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), child_(child), options_(std::move(options)) {
    setObjectName(QStringLiteral("vessa-assistant"));
    if (child_) {
        child_->setParent(this);
        childMargins_ = child_->contentsMargins();
    }
    // The launcher's callback holds a guarded pointer, and gets a task that is already finished if
    // the widget has gone.
    QPointer<VessaAssistantWidget> self(this);
    launcher_ = new support::ReziHelpLauncher(
        [self]() -> QCoro::Task<void> {
            if (!self)
                return []() -> QCoro::Task<void> { co_return; }();
            return self->openHelp();
        },
        options_.anchorKey, options_.top.has_value(), availableLauncherWidth(), this);
    launcher_->raise();
}

// The 12 is the room kept at the left: a launcher as wide as this result starts at x = 12. At a
// width of 1000 with right = 16 it gives 972.
int VessaAssistantWidget::availableLauncherWidth() const {
    // The desktop window has no safe-area padding.
    return int(width() - options_.right - 12);
}

void VessaAssistantWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (child_)
        child_->setGeometry(rect());
    placeLauncher();
}

// The available width is set before the launcher is measured, so its width and height are read for
// the current window. If both top and bottom are given, top wins; with neither, the launcher sits
// at y = 0.
void VessaAssistantWidget::placeLauncher() {
    launcher_->setAvailableWidth(availableLauncherWidth());
    const int w = launcher_->launcherWidth();
    const int h = launcher_->sizeHint().height();
    const int x = int(width() - options_.right - w);
    int y = 0;
    if (options_.top)
        y = int(*options_.top);
    else if (options_.bottom)
        y = int(height() - *options_.bottom - h);
    launcher_->setGeometry(x, y, w, h);
    launcher_->raise();

    // The child still paints its whole area (its backdrop runs on under the launcher); only
    // its layout keeps clear of it.
    QMargins reserved;
    // At a width of 1000, right = 16 and a launcher 200 wide, x is 784 and beside is 228. That
    // leaves 772 for the content, enough for a free column. At a width of 700 only 472 would be
    // left, so a band is reserved instead: below for a launcher placed from the bottom, otherwise
    // above.
    const int beside = width() - x + kGap;
    if (!options_.keepClear)
        reserved = QMargins();
    else if (width() - beside >= kMinContentWidth)
        reserved.setRight(beside);
    else if (options_.bottom && !options_.top)
        reserved.setBottom(height() - y + kGap);
    else
        reserved.setTop(y + h + kGap);
    // Margins are touched only when they change, which spares the child a new layout on most
    // resizes. The sum starts from the child's original margins, so repeated resizes do not pile
    // up.
    if (reserved != reserved_ && child_) {
        reserved_ = reserved;
        child_->setContentsMargins(childMargins_ + reserved_);
    }
}

QString VessaAssistantWidget::popupTitle() const {
    const ToursCopy copy = toursCopy(this);
    // With a tour controller the area follows the tab and the area in the options is ignored. An
    // empty title counts as none.
    const std::optional<VessaAreaSummary> area =
        options_.tourController
            ? std::optional(TourRegistry::currentAreaForTab(options_.tab.value_or(0), copy))
            : options_.area;
    if (area && !area->title.isEmpty())
        return area->title;
    return copy.text("assistant.title");
}

QString VessaAssistantWidget::popupSubtitle() const {
    const ToursCopy copy = toursCopy(this);
    // The area is chosen as for the title. An empty description falls through to the screen's own
    // subtitle, and an empty one there to the general text.
    const std::optional<VessaAreaSummary> area =
        options_.tourController
            ? std::optional(TourRegistry::currentAreaForTab(options_.tab.value_or(0), copy))
            : options_.area;
    if (area && !area->description.isEmpty())
        return area->description;
    if (options_.helpSubtitle && !options_.helpSubtitle->isEmpty())
        return *options_.helpSubtitle;
    return copy.text("assistant.subtitle");
}

std::vector<support::VessaScreenHelpAction> VessaAssistantWidget::popupActions() const {
    if (!options_.tourController)
        return options_.helpActions;
    const ToursCopy copy = toursCopy(this);
    const auto recommended = TourRegistry::recommendedActionsForTab(options_.tab.value_or(0));
    std::vector<VessaGuideEntry> entries = TourRegistry::allEntries(copy);
    // The partition is stable, so both groups keep the registry's order. With entries A, B, C, D
    // and C, A recommended, the result is A, C, B, D: the order of the recommendations themselves
    // plays no part.
    std::stable_partition(entries.begin(), entries.end(), [&](const VessaGuideEntry& e) {
        return std::find(recommended.begin(), recommended.end(), e.action) != recommended.end();
    });
    std::vector<support::VessaScreenHelpAction> actions;
    // A copy goes into each action, so an action can still run after this function, and even the
    // widget, has gone.
    const DashboardTourController controller = *options_.tourController;
    for (const VessaGuideEntry& e : entries) {
        const VessaMenuAction action = e.action;
        actions.push_back(
            {e.title, e.description, e.icon,
             [controller, action](QWidget* context) { return controller.runTour(context, action); },
             e.keywords});
    }
    actions.insert(actions.end(), options_.helpActions.begin(), options_.helpActions.end());
    return actions;
}

QCoro::Task<void> VessaAssistantWidget::openHelp() {
    QPointer<VessaAssistantWidget> self(this);
    auto shown = support::showVessaHelpPopup(this, popupTitle(), popupSubtitle(), popupActions());
    std::optional<support::VessaScreenHelpAction> chosen = co_await std::move(shown);
    // Nothing chosen means the popup was dismissed. The widget may also have been destroyed while
    // the popup was open, hence the second test here and again after the delay.
    if (!chosen || !self)
        co_return;
    auto wait = async::delay(std::chrono::milliseconds(kRunDelayMs));
    co_await std::move(wait);
    if (!self || !chosen->action)
        co_return;
    // The chosen entry lives in this coroutine's frame, so its callable stays alive until the task
    // it returned has finished.
    auto run = chosen->action(self);
    co_await std::move(run);
}

} // namespace tessaly::onboarding
