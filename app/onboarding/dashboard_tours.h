#pragma once

#include "app/onboarding/coachmark_runner.h"
#include "app/onboarding/tours_copy.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tessaly::onboarding {

// The assistant's menu actions, in declaration order.
enum class VessaMenuAction {
    roster,
    connectedData,
    rosterSync,
    homeLessons,
    students,
    catchup,
    readingReports,
    evaluate,
    uploadStories,
    studentDashboard,
    fullTour,
};

struct VessaGuideEntry {
    VessaMenuAction action;
    QString title;
    QString description;
    QString icon;
    std::optional<int> tab;
    QStringList keywords;
};

// Where the user is, as a screen tells the assistant.
struct VessaAreaSummary {
    QString title;
    QString description;
    QString icon;
    std::optional<VessaMenuAction> action;
};

// The keys the centre dashboard binds to the controls its tours point at. Tabs: 0 roster,
// 1 students, 2 catch-up, 3 reports and report card, 4 story builder.
struct DashboardTourTargets {
    TargetKey storyBuilderButton;
    TargetKey rosterDate;
    TargetKey rosterSpace;
    TargetKey rosterSlots;
    TargetKey rosterEdit;
    TargetKey rosterPlay;
    TargetKey rosterCatchUp;
    TargetKey rosterHome;
    TargetKey rosterRemove;
    TargetKey studentSearch;
    TargetKey studentRecords;
    TargetKey studentDashboardButton;
    TargetKey studentEvaluate;
    TargetKey studentDelete;
    TargetKey studentPlay;
    TargetKey catchupClassTodo;
    TargetKey catchupStartClass;
    TargetKey catchupClassDone;
    TargetKey catchupHomeTodo;
    TargetKey catchupHomeDone;
    TargetKey catchupViewReport;
    TargetKey reportsSharing;
    TargetKey reportsSearch;
    TargetKey reportsFilters;
    TargetKey reportsSelect;
    TargetKey recordsActions;
    TargetKey recordsSearch;
    TargetKey recordsFilters;
    TargetKey recordsSelect;
};

struct DashboardTargetField {
    const char* name;
    TargetKey DashboardTourTargets::*key;
    int tab;
};
// The 29 keys with their names and tabs, in table order.
const std::vector<DashboardTargetField>& dashboardTargetFields();

class TourRegistry {
public:
    // Always 11 entries, starting with the full centre tour.
    static std::vector<VessaGuideEntry> allEntries(const ToursCopy& copy = toursCopy());
    static std::optional<VessaGuideEntry> entryFor(VessaMenuAction action,
                                                   const ToursCopy& copy = toursCopy());
    static std::vector<VessaMenuAction> recommendedActionsForTab(int tab);
    static VessaAreaSummary currentAreaForTab(int tab, const ToursCopy& copy = toursCopy());
    // The steps of a tour with a definition (none for the full tour and the hand-over).
    static std::optional<std::vector<CoachmarkStep>>
    stepsFor(VessaMenuAction action, const DashboardTourTargets& targets, const ToursCopy& copy);
};

// Set when the user finishes the centre tour's hand-over step; the student dashboard reads and
// clears it when it opens and then runs its guide. False at start and again after a sign-in or
// sign-out.
class PendingStudentGuide {
public:
    static bool isSet();
    static void set();
    // Reads and clears.
    static bool consume();
};

// Runs the dashboard's tours: the dashboard supplies the tab change (animates to the tab,
// completes 350 ms later) and the reveal (scrolls the current tab's list until a key exists).
class DashboardTourController {
public:
    using TabChange = std::function<QCoro::Task<void>(int tab)>;
    using Reveal = std::function<QCoro::Task<void>(TargetKey key)>;

    // Both actions are required: a missing one is refused (std::invalid_argument).
    DashboardTourController(DashboardTourTargets targets, TabChange tabChange, Reveal reveal);

    const DashboardTourTargets& targets() const { return targets_; }
    // What a step does before it points at its key: the dashboard's reveal.
    QCoro::Task<void> reveal(TargetKey key) const { return reveal_(std::move(key)); }

    // Completes when the tour ends, however it ends.
    QCoro::Task<void> runTour(QWidget* context, VessaMenuAction action) const;
    // The same, telling whether the user finished it.
    QCoro::Task<bool> run(QWidget* context, VessaMenuAction action) const;

private:
    // Each run holds its own copy: the page that made the controller may go meanwhile.
    static QCoro::Task<bool> runChain(DashboardTourController self, QWidget* context,
                                      VessaMenuAction action);
    static QCoro::Task<bool> runOne(DashboardTourController self, QWidget* context,
                                    VessaMenuAction action);
    static QCoro::Task<bool> runHandOver(DashboardTourController self, QWidget* context);

    DashboardTourTargets targets_;
    TabChange tabChange_;
    Reveal reveal_;
};

} // namespace tessaly::onboarding
