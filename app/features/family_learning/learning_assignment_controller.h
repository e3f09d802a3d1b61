#pragma once

#include "app/features/family_learning/learning_assignments.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::family {

class FamilyRepository;

namespace assignment_text {
inline const QString kAccountChanged = QStringLiteral("Your account changed. Reopen this player.");
inline const QString kRouteMissing = QStringLiteral(
    "Centre Arcade assignments need the service update. Existing centre lessons remain available.");
inline const QString kNotAllowed =
    QStringLiteral("Learning assignments are not available to this account.");
inline const QString kReadFailed =
    QStringLiteral("Could not refresh assigned practice. Try again when connected.");
inline const QString kNotConfirmed = QStringLiteral(
    "Assignment not confirmed. Retry the saved request; do not create a second copy.");
inline const QString kRefused =
    QStringLiteral("The centre service refused this assignment. Refresh to see the current list.");
} // namespace assignment_text

struct LearningAssignmentControllerOptions {
    // Not owned in the sense of closing: its creator closes it.
    std::shared_ptr<FamilyRepository> client;
    QString path;
    // Where the waiting command is kept; required.
    Preferences* preferences = nullptr;
    // The current sync scope; none: resolveCurrentSyncScope.
    std::function<QCoro::Task<std::optional<QString>>()> scope;
};

// The centre-assigned practice of one player and the one command this scope and path may have
// waiting: a create or cancel is stored on the device before it is sent and removed only once
// the back-end took it, so a retry (after a restart too) sends the identical body. Bound to the
// session scope it was made in: once the scope revision moves on it shows nothing and sends
// nothing, for good. UI thread only.
class LearningAssignmentController : public QObject {
    Q_OBJECT
public:
    using Options = LearningAssignmentControllerOptions;

    explicit LearningAssignmentController(Options options, QObject* parent = nullptr);
    ~LearningAssignmentController() override;

    const std::optional<LearningAssignmentsDocument>& document() const { return document_; }
    const std::optional<LearningAssignmentCommand>& pending() const { return pending_; }
    // English; the views word it through the family copy.
    const std::optional<QString>& error() const { return error_; }
    bool busy() const { return busy_; }
    bool blocked() const { return blocked_; }
    bool routeUnavailable() const { return routeUnavailable_; }
    const QString& path() const { return o_.path; }
    const std::shared_ptr<FamilyRepository>& client() const { return o_.client; }
    int revision() const { return revision_; }
    // Set by the first check.
    const std::optional<QString>& pendingKey() const { return pendingKey_; }

    bool current() const;
    bool canAssign() const;

    QCoro::Task<void> load();
    // True once the back-end accepted the command and its saved copy is gone. A saved command
    // goes first and the given one is then ignored.
    QCoro::Task<bool> send(LearningAssignmentCommand command);
    // Throws FamilyRequestException "Your account changed. Reopen this player." when the
    // controller is no longer current or the signed-in scope moved.
    QCoro::Task<void> check();
    void invalidate();
    void dispose();

    // "learning_assignment_pending_v1_" + the SHA-256 of the compact JSON text of [scope, path].
    static QString pendingKeyFor(const QString& scope, const QString& path);

Q_SIGNALS:
    void changed();

private:
    Preferences& preferences() const;
    void emitChanged();

    Options o_;
    int revision_ = 0;
    bool disposed_ = false;
    std::optional<QString> scope_;
    std::optional<QString> pendingKey_;
    std::optional<LearningAssignmentsDocument> document_;
    std::optional<LearningAssignmentCommand> pending_;
    std::optional<QString> error_;
    bool busy_ = false;
    bool blocked_ = false;
    bool routeUnavailable_ = false;
};

} // namespace tessaly::family
