/*
 * Hosts one page in a layout without margins, so the wrapper adds no space around it, and keeps
 * the navigator key by reference, so the key must outlive it.
 */
#include "app/screens/family/kid_mode/shared_phone_boundary.h"

#include <QVBoxLayout>

namespace tessaly::family {

SharedPhoneBoundary::SharedPhoneBoundary(app::NavigatorKey& navigatorKey, QWidget* child,
                                         QWidget* parent)
    : QWidget(parent), key_(navigatorKey) {
    setObjectName(QStringLiteral("shared-phone-boundary"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child ? child : new QWidget);
}

} // namespace tessaly::family
