/*
 * Wraps a child widget in a container without margins that code further down can find by walking
 * up its parents, starting at the given widget; a null context gives null.
 */
#include "app/ui/provider_scope.h"

#include <QVBoxLayout>

namespace tessaly::providers {

ProviderScope::ProviderScope(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("provider-scope"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

ProviderScope* ProviderScope::of(const QWidget* context) {
    for (auto* w = context; w; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<const ProviderScope*>(w))
            return const_cast<ProviderScope*>(scope);
    }
    return nullptr;
}

} // namespace tessaly::providers
