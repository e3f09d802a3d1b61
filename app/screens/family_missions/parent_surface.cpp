/*
 * Wraps a page in the family backdrop, applies the family look and keeps the pointer.
 */
#include "app/screens/family_missions/parent_surface.h"

namespace tessaly::family {

ParentSurface::ParentSurface(QWidget* page, QWidget* parent)
    : ZovuBackdrop(page, parent), page_(page) {
    setObjectName(QStringLiteral("parent-surface"));
    ZovuLook::applyTo(this);
}

} // namespace tessaly::family
