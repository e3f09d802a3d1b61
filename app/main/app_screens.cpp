#include "app/main/app_screens.h"

#include "app/features/gamification/rewards_copy.h"
#include "app/features/legal/legal_policies_screen.h"
#include "app/features/support/support_copy.h"
#include "app/main/app_services.h"
#include "app/onboarding/registration_copy.h"
#include "app/onboarding/registration_screens.h"
#include "app/onboarding/tours_copy.h"
#include "app/screens/account/account_copy.h"
#include "app/screens/account/account_screens.h"
#include "app/screens/auth/auth_copy.h"
#include "app/screens/auth/auth_feedback.h"
#include "app/screens/auth/auth_screen.h"
#include "app/screens/auth/auth_welcome_copy.h"
#include "app/screens/not_built_page.h"
#include "app/screens/shell_screens.h"
#include "app/session/local_session_cleanup.h"

#include <QVariant>
#include <QWidget>
#include <stdexcept>

namespace tessaly::app {
namespace {

// The features that bring screens or copy. A feature that lands adds its registration here.
using ScreenList = void (*)(ui::ScreenRegistry&);
using CopyList = void (*)(ui::CopyCatalog&);
constexpr ScreenList kFeatureScreens[] = {screens::registerShellScreens};
// Features whose screens take services built by AppServices.
using ServiceScreenList = void (*)(ui::ScreenRegistry&, const AppServices&);
constexpr ServiceScreenList kServiceScreens[] = {
    [](ui::ScreenRegistry& r, const AppServices& s) {
        screens::registerAccountScreens(r, s.learners);
    },
    [](ui::ScreenRegistry& r, const AppServices& s) { screens::registerAuthScreens(r, s.auth); },
    [](ui::ScreenRegistry& r, const AppServices& s) {
        onboarding::registerRegistrationScreens(r, s.registration);
    },
};
constexpr CopyList kFeatureCopy[] = {
    ui::registerShellCopy,        gamification::registerRewardsCopy,
    support::registerSupportCopy, onboarding::registerToursCopy,
    screens::registerAccountCopy, screens::registerAuthWelcomeCopy,
    screens::registerAuthCopy,    onboarding::registerRegistrationCopy,
    legal::registerLegalCopy,     screens::registerNotBuiltCopy,
    app::registerAuthFeedbackCopy};

} // namespace

ui::ScreenRegistry appScreens(const AppServices& services) {
    ui::ScreenRegistry registry;
    for (ScreenList add : kFeatureScreens)
        add(registry);
    for (ServiceScreenList add : kServiceScreens)
        add(registry, services);
    return registry;
}

ui::CopyCatalog appCopy() {
    ui::CopyCatalog catalog;
    for (CopyList add : kFeatureCopy)
        add(catalog);
    return catalog;
}

const QStringList& notBuiltScreens() {
    static const QStringList names{
        QStringLiteral("ParentDashboardScreen"),
        QStringLiteral("EvaluationBookingScreen"),
        QStringLiteral("ArcadeScreen"),
        QStringLiteral("MemoryLevelsPage"),
        QStringLiteral("InstitutionDashboard"),
        QStringLiteral("StudentDashboard"),
        QStringLiteral("EvaluationLinearScreen"),
        QStringLiteral("ReportCardScreen"),
        QStringLiteral("ParentReportsScreen"),
        QStringLiteral("ZaveDovudu"),
        QStringLiteral("ReadingScreen"),
        QStringLiteral("SpellingScreen"),
        QStringLiteral("ComprehensionScreen"),
        QStringLiteral("PerceptReadingScreen"),
        QStringLiteral("PerceptSpellingScreen"),
        QStringLiteral("PerceptSpellingAdvancedScreen"),
        QStringLiteral("HangmanScreen"),
        QStringLiteral("SpellingBeeScreen"),
        QStringLiteral("TicketScreen"),
        QStringLiteral("RRMainMenuScreen"),
        QStringLiteral("RRLevelSelectScreen"),
        QStringLiteral("RRCalibrationScreen"),
        QStringLiteral("RRGameScreen"),
        QStringLiteral("RRResultsScreen"),
        QStringLiteral("RocketMissionOverviewScreen"),
    };
    return names;
}

QWidget* signedInNotBuiltPage(const QString& routeName, const QString& screen) {
    return new screens::NotBuiltPage(routeName, screen,
                                     [] { return LocalSessionCleanup::clear(); });
}

QWidget* buildRoutePage(const ui::ScreenRegistry& screens, const ui::ScreenContext& context,
                        const QString& routeName, const RoutePage& page) {
    if (const ui::ScreenBuilder* build = screens.find(page.screen))
        return (*build)(context, page.options);
    if (notBuiltScreens().contains(page.screen))
        return signedInNotBuiltPage(routeName, page.screen);
    throw std::logic_error("route " + routeName.toStdString() + " opens the unknown screen " +
                           page.screen.toStdString());
}

QWidget* buildNamedRoute(const ui::ScreenRegistry& screens, const ui::ScreenContext& context,
                         const QString& routeName, const QVariant& arguments) {
    const auto page = resolveRoute(routeName, arguments);
    if (!page)
        return nullptr;
    return buildRoutePage(screens, context, routeName, *page);
}

} // namespace tessaly::app
