#pragma once

#include "app/features/family_core/family_repository.h"
#include "app/features/family_hub/family_hub_controller.h"
#include "app/ui/screen_registry.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QScrollArea;
class QToolButton;

namespace tessaly::family {

class CollectionGallery;

// "FamilyHubScreen", pushed by name with kFamilyHubArguments.
void registerFamilyHubScreens(ui::ScreenRegistry& registry);

// The parent's "Team members" page: the account's families, the selected family's members,
// creating the first family and linking an existing learner or player. Shown under the page
// name "/family/home".
class FamilyHubScreen : public QWidget {
    Q_OBJECT
public:
    explicit FamilyHubScreen(FamilyHubInput input, FamilyRepositoryOptions repository = {},
                             const QString& languageCode = {}, QWidget* parent = nullptr);
    ~FamilyHubScreen() override;

    FamilyHubController& hub() const { return *hub_; }

    static inline const QString kPageName = QStringLiteral("/family/home");

private:
    // The missions hub on the family's remembered player, else its first.
    void openMissions();
    void render();
    // Fills the parts above and below the members; yields whether the members show.
    bool buildParts(QWidget* top, QWidget* below);
    CollectionGallery* membersGallery();
    QString t(const QString& english) const;

    FamilyHubController* hub_;
    QScrollArea* scroll_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<QWidget> top_;
    QPointer<QWidget> bottom_;
    QPointer<CollectionGallery> gallery_;
    QString galleryKey_;
    bool afrikaans_ = false;
};

} // namespace tessaly::family
