/*
 * Passes a content-pack binding down the widget tree: a scope widget stores it, and widgets below
 * find it by walking up their parents.
 */
#include "app/widgets/content_pack.h"

#include <QVBoxLayout>

namespace tessaly::arcade {

QCoro::Task<std::optional<ContentPackBinding>> normalContentPackBinding() {
    co_return std::nullopt;
}

ContentPackIntegrationScope::ContentPackIntegrationScope(std::optional<ContentPackBinding> binding,
                                                         QWidget* child, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)) {
    setObjectName(QStringLiteral("content-pack-scope"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

std::optional<ContentPackBinding> ContentPackIntegrationScope::of(const QWidget* widget) {
    // Starts at the widget itself. The nearest scope decides even when its binding is empty,
    // hiding one further out.
    for (auto* w = widget; w; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<const ContentPackIntegrationScope*>(w))
            return scope->binding();
    }
    return std::nullopt;
}

} // namespace tessaly::arcade
