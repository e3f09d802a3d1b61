/*
 * Runs a stack of pages in which each successful push hands back a handle that can be awaited for
 * the page's result. The push methods build the page first, through buildSafely, and install then
 * changes the stack, so a failed build leaves the current pages alone and returns an empty handle.
 * Popped and replaced entries leave through finish, which drops the page and opens the gate that
 * result() waits on. The entry and the handle share one RouteState, so a waiter can still be
 * answered after the entry, or the navigator itself, is gone.
 */
#include "app/ui/navigator.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"

namespace tessaly::app {

QCoro::Task<QVariant> RouteHandle::result() const {
    if (!state_)
        co_return QVariant();
    // Keeps the state alive while waiting, as the handle may be a temporary and the route's entry
    // may be gone by then.
    auto state = state_;
    co_await state->done.wait();
    // A copy: a returned member would be moved from, and a second result() would be empty.
    QVariant result = state->result;
    co_return result;
}

Navigator::Navigator(RouteFactory routes, NavigatorKey* key, QWidget* parent)
    : Navigator(std::move(routes), ScreenFactory(), key, parent) {}

Navigator::Navigator(RouteFactory routes, ScreenFactory screens, NavigatorKey* key, QWidget* parent)
    : QStackedWidget(parent), routes_factory_(std::move(routes)),
      screen_factory_(std::move(screens)), key_(key) {
    onBuildFailure_ = [](std::exception_ptr error) {
        debugLog(QStringLiteral("[nav] ") + logErrorText(error));
    };
    setObjectName(QStringLiteral("app-navigator"));
    if (key_)
        key_->navigator_ = this;
}

Navigator::~Navigator() {
    // Another navigator may have taken over the key since; its registration must not be cleared.
    if (key_ && key_->navigator_ == this)
        key_->navigator_ = nullptr;
    // The pages go with the stack; only those waiting for a result are told.
    for (auto& entry : routes_) {
        // The result stays an invalid QVariant, which is what the waiters receive.
        if (entry.state && !entry.state->done.isOpen())
            entry.state->done.open();
    }
}

Navigator* Navigator::of(const QWidget* widget) {
    for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(w))
            return nav;
    }
    return nullptr;
}

std::optional<RouteSettings> Navigator::settingsOf(const QWidget* widget) {
    for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        // A page is a direct child of the stack, so only that ancestor is compared. A page already
        // taken off the stack matches no entry, and the walk goes on to an outer navigator, if
        // there is one.
        auto* nav = qobject_cast<Navigator*>(w->parentWidget());
        if (!nav)
            continue;
        for (const auto& entry : nav->routes_) {
            if (entry.page == w)
                return entry.settings;
        }
    }
    return std::nullopt;
}

RouteHandle Navigator::pushNamed(const QString& name, QVariant arguments) {
    return pushNamedWith(Mode::Push, name, std::move(arguments));
}

RouteHandle Navigator::pushReplacementNamed(const QString& name, QVariant arguments) {
    return pushNamedWith(Mode::Replace, name, std::move(arguments));
}

RouteHandle Navigator::pushNamedAndRemoveAll(const QString& name, QVariant arguments) {
    return pushNamedWith(Mode::RemoveAll, name, std::move(arguments));
}

RouteHandle Navigator::pushScreen(const QString& screen, QVariantMap options) {
    return pushScreenWith(Mode::Push, screen, std::move(options));
}

RouteHandle Navigator::pushScreenAndRemoveAll(const QString& screen, QVariantMap options) {
    return pushScreenWith(Mode::RemoveAll, screen, std::move(options));
}

RouteHandle Navigator::pushScreenWith(Mode mode, const QString& screen, QVariantMap options) {
    if (!screen_factory_) {
        debugLog(QStringLiteral("[nav] no screen factory for \"") + screen +
                 QStringLiteral("\"; nothing pushed"));
        return {};
    }
    QWidget* built = buildSafely([&] { return screen_factory_(screen, options); }, screen);
    if (!built)
        return {};
    // The settings are empty, so routeNames falls back to the label, here the screen's name.
    return install(mode, built, {}, screen);
}

RouteHandle Navigator::push(PageBuilder page, const QString& label) {
    QWidget* built = buildSafely(page, label);
    if (!built)
        return {};
    return install(Mode::Push, built, {}, label);
}

RouteHandle Navigator::pushAndRemoveAll(PageBuilder page, const QString& label) {
    QWidget* built = buildSafely(page, label);
    if (!built)
        return {};
    return install(Mode::RemoveAll, built, {}, label);
}

RouteHandle Navigator::pushNamedWith(Mode mode, const QString& name, QVariant arguments) {
    RouteSettings settings{name, std::move(arguments)};
    QWidget* page =
        buildSafely([&] { return routes_factory_ ? routes_factory_(settings) : nullptr; }, name);
    if (!page) {
        debugLog(QStringLiteral("[nav] no route named \"") + name +
                 QStringLiteral("\" in the route table; nothing pushed"));
        return {};
    }
    return install(mode, page, std::move(settings), name);
}

QWidget* Navigator::buildSafely(const std::function<QWidget*()>& build, const QString& what) {
    try {
        return build();
    } catch (...) {
        debugLog(QStringLiteral("[nav] building the page of \"") + what +
                 QStringLiteral("\" failed"));
        // The handler can be replaced by an empty one. current_exception must be taken here, while
        // the exception is being handled.
        if (onBuildFailure_)
            onBuildFailure_(std::current_exception());
        return nullptr;
    }
}

// Replace on an empty stack acts as a push. With pages A and B, replacing by C leaves A and C, and
// B's waiters get an invalid value.
RouteHandle Navigator::install(Mode mode, QWidget* page, RouteSettings settings, QString label) {
    std::vector<Entry> removed;
    if (mode == Mode::RemoveAll) {
        removed = std::move(routes_);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        routes_.clear();
    } else if (mode == Mode::Replace && !routes_.empty()) {
        removed.push_back(std::move(routes_.back()));
        routes_.pop_back();
    }
    Entry entry{std::move(settings), std::move(label), page,
                std::make_shared<detail::RouteState>()};
    auto state = entry.state;
    routes_.push_back(std::move(entry));
    addWidget(page);
    // The new page is current before the old ones go, so removing them does not bring another page
    // to the front.
    setCurrentWidget(page);
    for (auto& old : removed)
        finish(old, {});
    Q_EMIT stackChanged();
    return RouteHandle(state);
}

bool Navigator::pop(QVariant result) {
    if (!canPop())
        return false;
    // Moved out first, so that back() below is the page to return to; canPop has made sure there
    // is one.
    Entry top = std::move(routes_.back());
    routes_.pop_back();
    setCurrentWidget(routes_.back().page);
    finish(top, std::move(result));
    Q_EMIT stackChanged();
    return true;
}

void Navigator::finish(Entry& entry, QVariant result) {
    if (entry.page) {
        removeWidget(entry.page);
        // removeWidget leaves the page a child of the stack, so it has to stay hidden until it is
        // deleted.
        entry.page->hide();
        // Later: the page may be the one whose handler asked for the change.
        entry.page->deleteLater();
        entry.page = nullptr;
    }
    if (entry.state && !entry.state->done.isOpen()) {
        // Stored before the gate opens, because result() reads it as soon as it wakes.
        entry.state->result = std::move(result);
        entry.state->done.open();
    }
}

QStringList Navigator::routeNames() const {
    QStringList names;
    for (const auto& entry : routes_)
        names << (entry.settings.name.isEmpty() ? entry.label : entry.settings.name);
    return names;
}

std::optional<RouteSettings> Navigator::currentSettings() const {
    if (routes_.empty())
        return std::nullopt;
    return routes_.back().settings;
}

QWidget* Navigator::currentPage() const {
    return routes_.empty() ? nullptr : routes_.back().page.data();
}

NavigatorKey& appNavigatorKey() {
    static NavigatorKey key(QStringLiteral("appNavigator"));
    return key;
}

} // namespace tessaly::app
