#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace tessaly::onboarding {

// A handle a page binds to one of its controls when it builds it. Copies share the binding, so
// a step can name a control of a list row that is not built yet: the key stays empty until the
// row binds it, and empties again when the control goes away.
class TargetKey {
public:
    TargetKey() : slot_(std::make_shared<QPointer<QWidget>>()) {}

    void bind(QWidget* widget) const { *slot_ = widget; }
    QWidget* widget() const { return slot_->data(); }
    bool isMounted() const { return widget() != nullptr; }

    friend bool operator==(const TargetKey& a, const TargetKey& b) { return a.slot_ == b.slot_; }

private:
    std::shared_ptr<QPointer<QWidget>> slot_;
};

} // namespace tessaly::onboarding
