#pragma once

#include "app/features/gamification/arcade/insights/arcade_skill_insights_service.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QGridLayout;

namespace tessaly::arcade {

// What the skill insights view calls; the optional ones may stay empty.
struct ArcadeSkillInsightsActions {
    std::function<void(const ArcadeGameDefinition&)> onContinue;
    std::function<void(const ArcadeGameDefinition&)> onTryCheck;
    std::function<void(const SkillPackDefinition&)> onOpenPack;
    // A parent or other adult is looking (never in a hub restricted to the child).
    bool adultView = false;
    std::function<void(const ArcadeGameDefinition&)> onCreateMission;
    std::function<void()> onProfessionalSupport;
};

// The read-only view of a skill insights report: what the evidence means, one panel per area
// with its status, evidence and next steps. Two columns from 740 wide at a normal text size.
class ArcadeSkillInsights : public QWidget {
    Q_OBJECT
public:
    // `uiLanguage` "af" for Afrikaans texts, else English.
    ArcadeSkillInsights(ArcadeSkillInsightsReport report, ArcadeSkillInsightsActions actions,
                        QString uiLanguage, QWidget* parent = nullptr);

    int columns() const { return columns_; }
    // The column count for an available width at the user's text scale.
    static int columnsFor(int width, double textScale);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* sectionPanel(const ArcadeSectionInsight& section);
    void placePanels(int columns);
    void showHelp();

    ArcadeSkillInsightsReport report_;
    ArcadeSkillInsightsActions actions_;
    bool afrikaans_;
    QGridLayout* grid_;
    QList<QWidget*> panels_;
    int columns_ = 0;
};

// The hub's insights for one player: the view over the cached report, or "Your Arcade is
// getting ready." (logged) when the report fails, so nothing throws out of a build.
QWidget* buildArcadeSkillInsights(ArcadeSkillInsightsCache& cache, const ArcadeInsightScope& scope,
                                  std::shared_ptr<const ArcadePlatformSnapshot> snapshot,
                                  ArcadeSkillInsightsActions actions, const QString& uiLanguage,
                                  QWidget* parent = nullptr);

// The notice a view shows in place of insights it could not build.
extern const QString kArcadeGettingReady;

} // namespace tessaly::arcade
