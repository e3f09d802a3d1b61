#pragma once

#include <QWidget>

namespace tessaly::providers {

// The state container's scope at the top of the widget tree. Screens own their state objects;
// the scope is where shared ones would be overridden, and start-up overrides nothing.
class ProviderScope : public QWidget {
    Q_OBJECT
public:
    explicit ProviderScope(QWidget* child, QWidget* parent = nullptr);

    static ProviderScope* of(const QWidget* context);
};

} // namespace tessaly::providers
