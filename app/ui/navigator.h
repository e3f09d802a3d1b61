#pragma once

#include "app/core/async.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly::app {

class NavigatorKey;

// The name and the arguments a route was pushed with. Arguments are absent (an invalid
// QVariant) or, by contract, a map with text keys.
struct RouteSettings {
    QString name; // empty for a page pushed directly
    QVariant arguments;
};

// The factories below may make a page as the navigator's child: it is installed where it is,
// and is not styled a second time as a finished tree moved into the stack would be.
// Builds the page of a named route; null when the table has no such name.
using RouteFactory = std::function<QWidget*(const RouteSettings&)>;
using PageBuilder = std::function<QWidget*()>;
// Builds a registered screen by its name with the given options; throws for a name that is not
// one.
using ScreenFactory = std::function<QWidget*(const QString& screen, const QVariantMap& options)>;

namespace detail {
struct RouteState {
    async::Gate done;
    QVariant result;
};
} // namespace detail

// The pusher's view of a route: whether it was pushed, and its result once it has left.
class RouteHandle {
public:
    RouteHandle() = default;
    explicit RouteHandle(std::shared_ptr<detail::RouteState> state) : state_(std::move(state)) {}

    bool pushed() const { return state_ != nullptr; }
    bool finished() const { return state_ && state_->done.isOpen(); }
    // Completes when the route leaves the stack: with the pop's result, or an invalid value
    // when it was removed (or never pushed).
    QCoro::Task<QVariant> result() const;

private:
    std::shared_ptr<detail::RouteState> state_;
};

// The one page stack of the application. Every page is a route: a named route built through
// the route table, or a page pushed directly. Only the top page is shown.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(RouteFactory routes, NavigatorKey* key = nullptr, QWidget* parent = nullptr);
    Navigator(RouteFactory routes, ScreenFactory screens, NavigatorKey* key = nullptr,
              QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator a widget sits in (or the widget itself when it is one).
    static Navigator* of(const QWidget* widget);
    // The settings of the route whose page holds this widget.
    static std::optional<RouteSettings> settingsOf(const QWidget* widget);

    // A name the table lacks is a programming error: it is logged and nothing is pushed.
    RouteHandle pushNamed(const QString& name, QVariant arguments = {});
    RouteHandle pushReplacementNamed(const QString& name, QVariant arguments = {});
    RouteHandle pushNamedAndRemoveAll(const QString& name, QVariant arguments = {});
    // A screen no route opens, by its registered name; the page shows as that name. Without a
    // screen factory it is logged and nothing is pushed.
    RouteHandle pushScreen(const QString& screen, QVariantMap options = {});
    RouteHandle pushScreenAndRemoveAll(const QString& screen, QVariantMap options = {});
    RouteHandle push(PageBuilder page, const QString& label = {});
    RouteHandle pushAndRemoveAll(PageBuilder page, const QString& label = {});

    bool canPop() const { return routes_.size() > 1; }
    // Pops the top route with a result; the bottom route stays.
    bool pop(QVariant result = {});

    int depth() const { return int(routes_.size()); }
    // Route names from the bottom up; a page pushed directly shows as its label.
    QStringList routeNames() const;
    std::optional<RouteSettings> currentSettings() const;
    QWidget* currentPage() const;

    // Where a page whose building threw is reported; the shell hands in its global handler.
    void setBuildFailureHandler(std::function<void(std::exception_ptr)> handler) {
        onBuildFailure_ = std::move(handler);
    }

Q_SIGNALS:
    void stackChanged();

private:
    enum class Mode { Push, Replace, RemoveAll };
    struct Entry {
        RouteSettings settings;
        QString label;
        QPointer<QWidget> page;
        std::shared_ptr<detail::RouteState> state;
    };

    RouteHandle pushNamedWith(Mode mode, const QString& name, QVariant arguments);
    RouteHandle pushScreenWith(Mode mode, const QString& screen, QVariantMap options);
    RouteHandle install(Mode mode, QWidget* page, RouteSettings settings, QString label);
    void finish(Entry& entry, QVariant result);
    QWidget* buildSafely(const std::function<QWidget*()>& build, const QString& what);

    RouteFactory routes_factory_;
    ScreenFactory screen_factory_;
    std::vector<Entry> routes_;
    NavigatorKey* key_ = nullptr;
    std::function<void(std::exception_ptr)> onBuildFailure_;
};

// The global key of the application's navigator: reaches the navigator from anywhere, and is
// empty while no navigator is attached.
class NavigatorKey {
public:
    explicit NavigatorKey(QString debugLabel) : label_(std::move(debugLabel)) {}

    const QString& debugLabel() const { return label_; }
    Navigator* navigator() const { return navigator_; }
    // A widget inside the navigator (the navigator itself), for context-based helpers.
    QWidget* context() const { return navigator_; }

private:
    friend class Navigator;
    QString label_;
    QPointer<Navigator> navigator_;
};

// The application's navigator key (debug label "appNavigator"), created once on first use.
NavigatorKey& appNavigatorKey();

} // namespace tessaly::app
