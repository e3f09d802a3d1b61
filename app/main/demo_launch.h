#pragma once

#include "app/config/gateway_config.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::providers {
class LegacyProviders;
}

namespace tessaly::app {

class Navigator;

// A development aid for trying a screen directly: a named route pushed over the first screen after
// sign-in, as the screen that opens it would, after an optional refresh of a learner's rewards
// account. Honoured only against a back-end on this machine.
struct DemoLaunch {
    QString route; // empty: only the refresh
    QVariantMap arguments;
    QString refreshRewardsFor; // a learner slug, or empty
    // "/studentDashboard" as the centre dashboard opens it: the learner's row on the device
    // ("slug" of the arguments), marked as opened from the centre.
    bool fromCentre = false;

    // Reads "--open ROUTE", "--args JSON" (an object), "--refresh-rewards SLUG" and
    // "--from-centre"; every other argument is the host's. None without any of them, or when
    // they cannot be used: then `error` says why.
    static std::optional<DemoLaunch> fromArguments(const std::vector<std::string>& arguments,
                                                   QString* error);
};

// Names the route opener takes besides the routes: dialogs and pages over a page of their own.
// "dev:centreStudentEvaluations" opens the centre's evaluations dialog for "studentId" (the
// learner's slug) with "name"; recording an assessment then opens "/evaluate" with "grade".
const QStringList& developmentNames();
// Opens a development name over the navigator's page.
using DevelopmentOpener =
    std::function<void(const QString& name, const QVariantMap& arguments, Navigator* navigator)>;

// Only when every address of the data folder's back-end file is on a loopback host; the build's
// own addresses never qualify.
bool demoLaunchAllowed(const std::optional<config::BackendUrls>& fromBackendFile);

// The routes that sign a person in; the launch waits until the top route is none of these.
bool isSignInRoute(const QString& name);

// On a child's device the Kid Mode home is the bottom of the navigation and a child leaves it
// for the child's own pages only. Empty when `launch` may open there, else why it does not.
QString kidModeRefusal(const DemoLaunch& launch);

// Waits for the first screen after sign-in on `navigator`, then refreshes (awaiting `refresh`),
// brings the learners onto the device (awaiting `learners`, as the dashboard that will host the
// route does) and pushes the route, once. Nothing happens if the navigator goes first. On the
// Kid Mode home it waits for the child's hub (or the home's simple face) and opens only what
// `kidModeRefusal` allows; a refusal, or a home that does not load, is logged.
// `learnerRow` reads a learner's row on the device for `fromCentre`.
using LearnerRowReader = std::function<QCoro::Task<std::optional<QVariantMap>>(QString slug)>;
void installDemoLaunch(DemoLaunch launch, Navigator* navigator,
                       std::function<QCoro::Task<void>(QString slug)> refresh,
                       std::function<QCoro::Task<void>()> learners = {},
                       DevelopmentOpener development = {}, LearnerRowReader learnerRow = {});

// The arcade service's account refresh, as the student dashboard runs it; its outcome is logged.
QCoro::Task<void> refreshRewardsForDemo(QString slug);

// The signed-in account's learners fetched and stored through the shared learner list; how many,
// or why none, is logged.
QCoro::Task<void> loadLearnersForDemo(std::shared_ptr<providers::LegacyProviders> legacy);

} // namespace tessaly::app
