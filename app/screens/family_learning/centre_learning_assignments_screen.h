#pragma once

#include "app/features/family_core/family_repository.h"
#include "app/ui/screen_registry.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::family {

class LearningAssignmentsPanel;

// What tests change of the screen's own parts: the client's options (its base path is always
// "/app/arcade"), the preferences and the scope.
struct CentreAssignmentsHooks {
    FamilyRepositoryOptions repository;
    Preferences* preferences = nullptr;
    std::function<QCoro::Task<std::optional<QString>>()> scope;
};

// "CentreLearningAssignmentsScreen", pushed by the student dashboard with "studentSlug" and
// "studentName".
void registerCentreLearningAssignmentsScreens(ui::ScreenRegistry& registry);

// A learner's assigned Arcade practice for the centre's staff. It owns its client on
// "/app/arcade" from opening to closing; the panel owns the controller.
class CentreLearningAssignmentsScreen : public QWidget {
    Q_OBJECT
public:
    CentreLearningAssignmentsScreen(QString slug, QString name, const QString& languageCode = {},
                                    CentreAssignmentsHooks hooks = {}, QWidget* parent = nullptr);
    ~CentreLearningAssignmentsScreen() override;

    LearningAssignmentsPanel* panel() const { return panel_; }
    const QString& title() const { return title_; }

private:
    std::shared_ptr<FamilyRepository> api_;
    LearningAssignmentsPanel* panel_ = nullptr;
    QString title_;
};

} // namespace tessaly::family
