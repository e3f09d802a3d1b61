#pragma once

#include "app/core/json.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/family_repository.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

struct FamilyStarsOptions {
    // The family client the controller makes and owns; defaults as the application's.
    FamilyRepositoryOptions repository;
    // none: the current local time.
    std::function<QDateTime()> clock;
};

// The parent's families and the selected family's players, without the centre learners the
// signed-in guardian is not linked to. It serves the one scope it was made in: the first change
// of the session scope revision empties it for good, and its owner makes a new one.
class FamilyStarsController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kStaleMs = 30000;

    explicit FamilyStarsController(FamilyStarsOptions options = {}, QObject* parent = nullptr);
    ~FamilyStarsController() override;

    // A fresh list on every call: the selected family's players that pass the linked-learner
    // filter, in their order.
    QList<FamilyPlayer> players() const;
    std::optional<FamilySummary> selectedFamily() const;
    bool loading() const;
    bool loaded() const;
    bool failed() const;

    // Never fails. A load asked for while one runs is dropped; after a completed load only a
    // forced one runs.
    QCoro::Task<void> load(bool force = false);
    // A forced load once the data is 30 s old.
    QCoro::Task<void> refreshIfStale();
    // The guardian's linked centre and learner records (maps as the dashboard holds them).
    void setLinkedStudents(const QString& centreId, const QList<Json>& students);
    void dispose();

    // The identifiers a guardian's learner records name, "rawPayload" maps included.
    static QSet<QString> linkedStudentIdentifiers(const QList<Json>& students);
    // Whether the filter keeps a player; no ids: nothing linked yet, every player shows.
    static bool keepsPlayer(const FamilyPlayer& player, const std::optional<QString>& centreId,
                            const std::optional<QSet<QString>>& ids);

    struct State;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::family
