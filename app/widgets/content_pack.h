#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

namespace tessaly::arcade {

// A content pack the arcade can be bound to. This build ships none.
struct ContentPackBinding {
    QString packId;
};

// The arcade's content-pack hook: asked once at start-up, and in this build it always answers
// that there is no binding.
QCoro::Task<std::optional<ContentPackBinding>> normalContentPackBinding();

// The outermost wrapper of every page: carries the binding start-up obtained to the pages.
class ContentPackIntegrationScope : public QWidget {
    Q_OBJECT
public:
    ContentPackIntegrationScope(std::optional<ContentPackBinding> binding, QWidget* child,
                                QWidget* parent = nullptr);

    const std::optional<ContentPackBinding>& binding() const { return binding_; }
    // The binding of the nearest enclosing scope; none without one.
    static std::optional<ContentPackBinding> of(const QWidget* widget);

private:
    std::optional<ContentPackBinding> binding_;
};

} // namespace tessaly::arcade
