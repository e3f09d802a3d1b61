/*
 * Turns a static table of dashboard tours into menu entries and coachmark steps, and runs those
 * steps on the dashboard page. The registry functions join table rows with text looked up by key
 * in a ToursCopy and, for steps, with the target keys the dashboard supplied. A run passes from
 * run through runChain, which plays one tour or a fixed series, to runOne, which opens the tab,
 * gives the steps their reveal and hands them to CoachmarkRunner. The hand-over tour has its own
 * path and, when finished, raises a session flag that PendingStudentGuide::consume reads and
 * clears.
 */
#include "app/onboarding/dashboard_tours.h"

#include "app/services/session_flag.h"

#include <QPointer>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tessaly::onboarding {
namespace {

using T = DashboardTourTargets;

// The returned string is part of the copy keys: roster leads to entry.roster.title and
// tour.roster.1.title. Changing a string here cuts the action off from its text unless the copy
// keys change with it.
const char* actionName(VessaMenuAction action) {
    switch (action) {
    case VessaMenuAction::roster:
        return "roster";
    case VessaMenuAction::connectedData:
        return "connectedData";
    case VessaMenuAction::rosterSync:
        return "rosterSync";
    case VessaMenuAction::homeLessons:
        return "homeLessons";
    case VessaMenuAction::students:
        return "students";
    case VessaMenuAction::catchup:
        return "catchup";
    case VessaMenuAction::readingReports:
        return "readingReports";
    case VessaMenuAction::evaluate:
        return "evaluate";
    case VessaMenuAction::uploadStories:
        return "uploadStories";
    case VessaMenuAction::studentDashboard:
        return "studentDashboard";
    case VessaMenuAction::fullTour:
        return "fullTour";
    }
    // Reached only by a value outside the enumerators. As the switch has no default label, a
    // compiler can warn when a new action has no case.
    return "";
}

struct StepDef {
    // A pointer to member rather than a key, so one static table serves any set of targets;
    // stepsFor applies it to the targets it is given.
    TargetKey T::*key;
    int missing; // M1 to M5
};

struct TourDef {
    VessaMenuAction action;
    // The tab to open before the steps are shown. It is empty for the full tour, where each tour
    // in the series opens its own, and for the hand-over, which names its tab in runHandOver.
    std::optional<int> tab;
    const char* icon;
    QStringList keywords;
    std::vector<StepDef> steps; // empty: no definition of its own
};

// The registry's tours, in the order allEntries lists them; built on first use.
const std::vector<TourDef>& tours() {
    // A step's position in its row is part of its copy key, so inserting a step renumbers the text
    // of those after it. The two rosterSync steps share one target and differ only in text,
    // tour.rosterSync.1 and tour.rosterSync.2.
    static const std::vector<TourDef> defs{
        {VessaMenuAction::fullTour, std::nullopt, "🧭", {}, {}},
        {VessaMenuAction::connectedData,
         1,
         "🔗",
         {},
         {{&T::studentSearch, 1}, {&T::studentRecords, 1}}},
        {VessaMenuAction::roster,
         0,
         "📅",
         {},
         {{&T::rosterDate, 1},
          {&T::rosterSpace, 1},
          {&T::rosterSlots, 1},
          {&T::rosterEdit, 3},
          {&T::rosterPlay, 3},
          {&T::rosterCatchUp, 1},
          {&T::rosterHome, 1},
          {&T::rosterRemove, 1}}},
        {VessaMenuAction::rosterSync,
         0,
         "🔄",
         {QStringLiteral("offline"), QStringLiteral("sync"), QStringLiteral("Corvanta"),
          QStringLiteral("mismatch"), QStringLiteral("calendar"), QStringLiteral("PDF"),
          QStringLiteral("download"), QStringLiteral("rooster")},
         {{&T::rosterSpace, 1}, {&T::rosterSpace, 1}}},
        {VessaMenuAction::homeLessons,
         0,
         "🏠",
         {QStringLiteral("payload"), QStringLiteral("settings"), QStringLiteral("parent"),
          QStringLiteral("homework"), QStringLiteral("Kid Mode"), QStringLiteral("notification"),
          QStringLiteral("finished"), QStringLiteral("huiswerk")},
         {{&T::rosterEdit, 2}, {&T::rosterHome, 1}}},
        {VessaMenuAction::students,
         1,
         "🧑‍🎓",
         {},
         {{&T::studentSearch, 1},
          {&T::studentDashboardButton, 4},
          {&T::studentEvaluate, 4},
          {&T::studentPlay, 4},
          {&T::studentDelete, 4}}},
        {VessaMenuAction::studentDashboard, std::nullopt, "📊", {}, {}},
        {VessaMenuAction::catchup,
         2,
         "⏪",
         {},
         {{&T::catchupClassTodo, 1},
          {&T::catchupStartClass, 5},
          {&T::catchupClassDone, 1},
          {&T::catchupHomeTodo, 1},
          {&T::catchupHomeDone, 1},
          {&T::catchupViewReport, 5}}},
        {VessaMenuAction::readingReports,
         3,
         "📖",
         {},
         {{&T::reportsSearch, 1},
          {&T::reportsFilters, 1},
          {&T::reportsSelect, 1},
          {&T::reportsSharing, 1}}},
        {VessaMenuAction::evaluate,
         3,
         "📝",
         {},
         {{&T::recordsSearch, 1},
          {&T::recordsFilters, 1},
          {&T::recordsSelect, 1},
          {&T::recordsActions, 1}}},
        {VessaMenuAction::uploadStories, 4, "✏️", {}, {{&T::storyBuilderButton, 1}}},
    };
    return defs;
}

// Linear search over the table. The pointer stays valid because the vector is static and const;
// null means that the action has no row.
const TourDef* defOf(VessaMenuAction action) {
    for (const TourDef& d : tours()) {
        if (d.action == action)
            return &d;
    }
    return nullptr;
}

QString key(const char* prefix, const QString& rest) {
    return QString::fromUtf8(prefix) + rest;
}

// A missing title falls back to the action name, so the entry still has a label, while a missing
// description becomes an empty string. For catchup the keys are entry.catchup.title and
// entry.catchup.description.
VessaGuideEntry entryOf(const TourDef& d, const ToursCopy& copy) {
    const QString name = QString::fromUtf8(actionName(d.action));
    return {d.action,
            copy.find(key("entry.", name + QStringLiteral(".title"))).value_or(name),
            copy.find(key("entry.", name + QStringLiteral(".description"))).value_or(QString()),
            QString::fromUtf8(d.icon),
            d.tab,
            d.keywords};
}

} // namespace

// Rows follow the declaration order of DashboardTourTargets, so code can walk the targets without
// naming each member. A key added to the struct does not appear here by itself; it needs a row
// with the tab its control is on.
const std::vector<DashboardTargetField>& dashboardTargetFields() {
    static const std::vector<DashboardTargetField> fields{
        {"storyBuilderButton", &T::storyBuilderButton, 4},
        {"rosterDate", &T::rosterDate, 0},
        {"rosterSpace", &T::rosterSpace, 0},
        {"rosterSlots", &T::rosterSlots, 0},
        {"rosterEdit", &T::rosterEdit, 0},
        {"rosterPlay", &T::rosterPlay, 0},
        {"rosterCatchUp", &T::rosterCatchUp, 0},
        {"rosterHome", &T::rosterHome, 0},
        {"rosterRemove", &T::rosterRemove, 0},
        {"studentSearch", &T::studentSearch, 1},
        {"studentRecords", &T::studentRecords, 1},
        {"studentDashboardButton", &T::studentDashboardButton, 1},
        {"studentEvaluate", &T::studentEvaluate, 1},
        {"studentDelete", &T::studentDelete, 1},
        {"studentPlay", &T::studentPlay, 1},
        {"catchupClassTodo", &T::catchupClassTodo, 2},
        {"catchupStartClass", &T::catchupStartClass, 2},
        {"catchupClassDone", &T::catchupClassDone, 2},
        {"catchupHomeTodo", &T::catchupHomeTodo, 2},
        {"catchupHomeDone", &T::catchupHomeDone, 2},
        {"catchupViewReport", &T::catchupViewReport, 2},
        {"reportsSharing", &T::reportsSharing, 3},
        {"reportsSearch", &T::reportsSearch, 3},
        {"reportsFilters", &T::reportsFilters, 3},
        {"reportsSelect", &T::reportsSelect, 3},
        {"recordsActions", &T::recordsActions, 3},
        {"recordsSearch", &T::recordsSearch, 3},
        {"recordsFilters", &T::recordsFilters, 3},
        {"recordsSelect", &T::recordsSelect, 3},
    };
    return fields;
}

std::vector<VessaGuideEntry> TourRegistry::allEntries(const ToursCopy& copy) {
    std::vector<VessaGuideEntry> entries;
    for (const TourDef& d : tours())
        entries.push_back(entryOf(d, copy));
    return entries;
}

// Unlike stepsFor, this also answers for fullTour and studentDashboard, whose rows carry an icon
// but no steps.
std::optional<VessaGuideEntry> TourRegistry::entryFor(VessaMenuAction action,
                                                      const ToursCopy& copy) {
    if (const TourDef* d = defOf(action))
        return entryOf(*d, copy);
    return std::nullopt;
}

// The order of each list is the order the caller receives. Tab 3 is the one case that leaves out
// the full tour, and an unknown tab gets nothing else.
std::vector<VessaMenuAction> TourRegistry::recommendedActionsForTab(int tab) {
    using A = VessaMenuAction;
    switch (tab) {
    case 0:
        return {A::roster, A::homeLessons, A::rosterSync, A::catchup, A::fullTour};
    case 1:
        return {A::students, A::studentDashboard, A::fullTour};
    case 2:
        return {A::catchup, A::students, A::fullTour};
    case 3:
        return {A::readingReports, A::evaluate, A::studentDashboard};
    case 4:
        return {A::uploadStories, A::fullTour};
    default:
        return {A::fullTour};
    }
}

// Tabs 0 to 4 use numbered keys such as area.2.title, with empty text when a key is not found. Any
// other tab gets the general help text and no action, so callers must handle an empty action.
VessaAreaSummary TourRegistry::currentAreaForTab(int tab, const ToursCopy& copy) {
    using A = VessaMenuAction;
    // Indexed directly by tab number: the rows must stay in tab order, and the range check below
    // must match their count.
    static const struct {
        A action;
        const char* icon;
    } areas[] = {{A::roster, "📅"},
                 {A::students, "🧑‍🎓"},
                 {A::catchup, "⏪"},
                 {A::readingReports, "📖"},
                 {A::uploadStories, "✏️"}};
    if (tab < 0 || tab > 4)
        return {copy.text("area.help.title"), copy.text("area.help.description"),
                QStringLiteral("💡"), std::nullopt};
    const QString n = QString::number(tab);
    return {copy.find(key("area.", n + QStringLiteral(".title"))).value_or(QString()),
            copy.find(key("area.", n + QStringLiteral(".description"))).value_or(QString()),
            QString::fromUtf8(areas[tab].icon), areas[tab].action};
}

// Returns nothing both for an action without a row and for a row without steps, so a returned list
// is never empty. The steps come without a prepare action, because the registry has no access to
// the dashboard's reveal; runOne adds it.
std::optional<std::vector<CoachmarkStep>>
TourRegistry::stepsFor(VessaMenuAction action, const DashboardTourTargets& targets,
                       const ToursCopy& copy) {
    const TourDef* d = defOf(action);
    if (!d || d->steps.empty())
        return std::nullopt;
    const QString name = QString::fromUtf8(actionName(action));
    std::vector<CoachmarkStep> steps;
    int n = 0;
    for (const StepDef& s : d->steps) {
        // Steps count from 1, since n is incremented before use. The fourth roster step,
        // rosterEdit with missing 3, reads tour.roster.4.title and the other tour.roster.4 keys,
        // then missing.M3.
        const QString base = QStringLiteral("tour.%1.%2.").arg(name).arg(++n);
        CoachmarkStep step;
        step.target = targets.*(s.key);
        // Title, source and tip stay unset when the copy lacks them, while body and missing text
        // become empty strings.
        step.title = copy.find(base + QStringLiteral("title"));
        step.body = copy.find(base + QStringLiteral("body")).value_or(QString());
        step.source = copy.find(base + QStringLiteral("source"));
        step.tip = copy.find(base + QStringLiteral("tip"));
        step.missingText =
            copy.find(QStringLiteral("missing.M%1").arg(s.missing)).value_or(QString());
        steps.push_back(std::move(step));
    }
    return steps;
}

namespace {
// The hand-over belongs to the session that finished the tour: a sign-in or sign-out drops it.
SessionFlag pendingStudentGuide;
} // namespace

bool PendingStudentGuide::isSet() {
    return pendingStudentGuide.raised();
}
void PendingStudentGuide::set() {
    pendingStudentGuide.raise();
}
bool PendingStudentGuide::consume() {
    // The value must be read before the flag is lowered. After one set, the first consume returns
    // true and the next returns false, so one hand-over starts the guide at most once.
    const bool pending = pendingStudentGuide.raised();
    pendingStudentGuide.lower();
    return pending;
}

DashboardTourController::DashboardTourController(DashboardTourTargets targets, TabChange tabChange,
                                                 Reveal reveal)
    : targets_(std::move(targets)), tabChange_(std::move(tabChange)), reveal_(std::move(reveal)) {
    // Tests the members, since the parameters have already been moved from. The runs call both
    // functions without checking them again.
    if (!tabChange_ || !reveal_)
        throw std::invalid_argument("a tour controller needs its tab change and reveal actions");
}

// Drops the result of run, so an early end, such as a page that went away, looks the same to the
// caller as a finished tour.
QCoro::Task<void> DashboardTourController::runTour(QWidget* context, VessaMenuAction action) const {
    auto tour = run(context, action);
    co_await std::move(tour);
}

// A plain function, not a coroutine: it copies the controller into runChain's parameter, and the
// run then no longer refers to this object.
QCoro::Task<bool> DashboardTourController::run(QWidget* context, VessaMenuAction action) const {
    return runChain(*this, context, action);
}

// The full tour stops at the first part that reports false, so true means that each part was
// finished. Any other action is a single runOne.
QCoro::Task<bool> DashboardTourController::runChain(DashboardTourController self, QWidget* context,
                                                    VessaMenuAction action) {
    if (action != VessaMenuAction::fullTour) {
        auto one = runOne(self, context, action);
        const bool finished = co_await std::move(one);
        co_return finished;
    }
    QPointer<QWidget> page(context);
    // The series leaves out rosterSync, homeLessons and studentDashboard; those run only when
    // requested by their own action.
    static const VessaMenuAction chain[] = {
        VessaMenuAction::connectedData, VessaMenuAction::roster,         VessaMenuAction::students,
        VessaMenuAction::catchup,       VessaMenuAction::readingReports, VessaMenuAction::evaluate,
        VessaMenuAction::uploadStories};
    for (VessaMenuAction next : chain) {
        // The widget can be destroyed while the previous tour is awaited. QPointer then reads as
        // null, and the series ends instead of passing on a dangling pointer.
        if (!page)
            co_return false;
        auto one = runOne(self, page, next);
        const bool finished = co_await std::move(one);
        if (!finished)
            co_return false;
    }
    co_return true;
}

// False covers an action without steps, a page that went away during the tab change, and a
// sequence that the runner reports as not finished.
QCoro::Task<bool> DashboardTourController::runOne(DashboardTourController self, QWidget* context,
                                                  VessaMenuAction action) {
    if (action == VessaMenuAction::studentDashboard) {
        auto handOver = runHandOver(self, context);
        const bool finished = co_await std::move(handOver);
        co_return finished;
    }
    // The raw context pointer is used only before the first suspension; after that the page is
    // reached through this QPointer.
    QPointer<QWidget> page(context);
    const ToursCopy copy = toursCopy(context);
    std::optional<std::vector<CoachmarkStep>> steps =
        TourRegistry::stepsFor(action, self.targets_, copy);
    if (!steps)
        co_return false;
    // Not null here, because stepsFor returns steps only when defOf found a row for the same
    // action. Each row with steps also names a tab, so 0 is just a fallback.
    const TourDef* d = defOf(action);
    auto tab = self.tabChange_(d->tab.value_or(0));
    co_await std::move(tab);
    if (!page)
        co_return false;
    const Reveal reveal = self.reveal_;
    for (CoachmarkStep& step : *steps) {
        if (step.target) {
            const TargetKey target = *step.target;
            // The lambda owns copies of the reveal function and the key, so it does not depend on
            // this loop or on the list that is moved into the runner.
            step.prepare = [reveal, target] { return reveal(target); };
        }
    }
    auto sequence = CoachmarkRunner::runSequence(page, std::move(*steps));
    const bool finished = co_await std::move(sequence);
    co_return finished;
}

// Shows a single step at the student dashboard button on tab 1. The reveal is awaited directly
// instead of through prepare, and the page is checked after each of the two waits because it may
// go during either.
QCoro::Task<bool> DashboardTourController::runHandOver(DashboardTourController self,
                                                       QWidget* context) {
    QPointer<QWidget> page(context);
    const ToursCopy copy = toursCopy(context);
    const TargetKey button = self.targets_.studentDashboardButton;
    auto tab = self.tabChange_(1);
    co_await std::move(tab);
    if (!page)
        co_return false;
    auto reveal = self.reveal_(button);
    co_await std::move(reveal);
    if (!page)
        co_return false;
    CoachmarkStep step;
    step.target = button;
    step.title = copy.text("handover.title");
    step.body = copy.text("handover.body");
    step.missingText = copy.text("handover.missing");
    std::vector<CoachmarkStep> steps{std::move(step)};
    auto sequence = CoachmarkRunner::runSequence(page, std::move(steps));
    const bool finished = co_await std::move(sequence);
    // An unfinished step leaves the flag as it was; it does not clear one raised earlier.
    if (finished)
        PendingStudentGuide::set();
    co_return finished;
}

} // namespace tessaly::onboarding
