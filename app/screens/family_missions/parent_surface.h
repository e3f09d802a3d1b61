#pragma once

#include "app/ui/zovu_look.h"

namespace tessaly::family {

// A page that brings its own frame, in the family look on the family backdrop.
class ParentSurface : public ZovuBackdrop {
    Q_OBJECT
public:
    explicit ParentSurface(QWidget* page, QWidget* parent = nullptr);

    QWidget* page() const { return page_; }

private:
    QWidget* page_;
};

} // namespace tessaly::family
