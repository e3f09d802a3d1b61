#pragma once

#include "app/core/json.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/family_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tessaly::family {

// The parent profile's family, the profile the family service keeps for the parent (its avatar
// and, when the service sends one, the parent ID), and the last failure. One request runs at a
// time: an operation asked for while another runs returns at once. It owns its family client and
// closes it when disposed.
class ParentProfileController : public QObject {
    Q_OBJECT
public:
    // The failures, as the page shows them (English keys of the profile's copy table).
    static inline const QString kLoadFailed =
        QStringLiteral("Connect to refresh your profile and Zovu wallet.");
    static inline const QString kSaveFailed =
        QStringLiteral("Your avatar could not be saved. Please try again.");
    static inline const QString kCreateFailed =
        QStringLiteral("Your family could not be created. Please try again.");

    // The six avatars a parent may choose, in display order.
    static const QStringList& avatarIds();
    // The profile's "avatar" when it is one of the six, else "zovu".
    static QString avatarOf(const std::optional<Json>& profile);
    // The profile's own "parentId" when it is a non-empty text.
    static std::optional<QString> parentIdOf(const std::optional<Json>& profile);
    // "/<family>/parent-profile" below the base path, the id percent-encoded.
    static QString profilePath(const QString& familyId);

    explicit ParentProfileController(std::optional<FamilySummary> family,
                                     FamilyRepositoryOptions repository = {},
                                     QObject* parent = nullptr);
    ~ParentProfileController() override;

    const std::optional<FamilySummary>& family() const;
    const std::optional<Json>& profile() const;
    const std::optional<QString>& error() const;
    bool busy() const;
    bool disposed() const;

    // Finds the family when none is known, then reads its parent profile. On a failure the
    // family and the profile keep their values and the error is kLoadFailed.
    QCoro::Task<void> load();
    // Saves one of the six avatars; true when the family service took it. The answer is laid
    // over the profile. False at once while busy, without a family or for another id.
    QCoro::Task<bool> avatar(QString id);
    // Creates the family, then loads its profile.
    QCoro::Task<void> createFamily();

    // Tells the listeners, unless disposed.
    void emitChanged();
    // Final: closes the family client; nobody is told anything afterwards.
    void dispose();

    struct State;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::family
