#pragma once

#include "app/features/family_core/child_learning_intent.h"
#include "app/features/family_kid_mode/shared_phone_session.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

namespace tessaly::family {

// What the start action runs; the defaults are the shared-phone session's own.
struct StartSharedPhoneOptions {
    std::function<QCoro::Task<void>(QString familyId, QString playerId,
                                    SharedPhoneEnterOptions options)>
        enter;
    // The child's learning intent, passed on to the Kid Mode home.
    std::optional<ChildLearningIntent> learningIntent;
};

// What the return action runs; the defaults are the shared-phone session's own.
struct ExitSharedPhoneOptions {
    std::function<QCoro::Task<void>(std::optional<QString> pin)> unlock;
    std::function<QCoro::Task<bool>()> requiresParentPin;
    // Brings the shell's session up to the restored parent; none: the bound session manager's
    // initialize(), when there is one.
    std::function<QCoro::Task<void>()> reinitialiseSession;
};

// "Play as kid": asks how the return is protected, sets the parent PIN when the family has none,
// enters Kid Mode for the child under the rocket scene and opens the Kid Mode home as the only
// route, fading in over the scene. Reports its failures itself on the page; a second call while
// one runs on the same navigator does nothing.
QCoro::Task<void> startSharedPhone(QWidget* context, QString familyId, QString playerId,
                                   QString childName, StartSharedPhoneOptions options = {});

// "Parent Mode": asks for the parent PIN when the return needs it, gives the phone back to the
// parent under the returning rocket scene and opens the parent dashboard as the only route.
// Reports its failures itself and never fails; a second call while one runs on the same navigator
// does nothing.
QCoro::Task<void> exitSharedPhone(QWidget* context, ExitSharedPhoneOptions options = {});

// The parent PIN, six digits; nothing when cancelled. `setup` asks for it twice.
QCoro::Task<std::optional<QString>> parentPinDialog(QWidget* context, bool setup = false);

// How the return from Kid Mode is protected: true with the parent PIN, false with one tap,
// nothing when cancelled.
QCoro::Task<std::optional<bool>> kidModeProtectionDialog(QWidget* context);

// The message a failed return shows.
QString sharedPhoneReturnMessage(std::exception_ptr error, bool afrikaans);

} // namespace tessaly::family
