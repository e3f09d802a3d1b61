/*
 * Builds the root widget in one pass: it checks the services, makes the navigator with its two
 * page builders, applies fonts and theme, nests the wrappers around the navigator and finally
 * pushes the first route. The page builders read the root's screen context when a page is built,
 * so what is set on the context during construction reaches the pages pushed afterwards.
 */
#include "app/main/my_app.h"

#include "app/features/family_kid_mode/shared_phone_session.h"
#include "app/features/play/lesson_fonts.h"
#include "app/main/app_nav.h"
#include "app/main/app_screens.h"
#include "app/main/global_errors.h"
#include "app/screens/family_kid_mode/shared_phone_boundary.h"
#include "app/ui/snack_bar.h"
#include "app/ui/theme.h"
#include "app/utils/student_asset_utils.h"

#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaly::app {

namespace {

// Called from the initializer list so that null services throw before the later initializers
// dereference them.
std::shared_ptr<const AppServices> required(std::shared_ptr<const AppServices> services) {
    if (!services)
        throw std::logic_error("the application root needs its services");
    return services;
}

} // namespace

// Members are initialized in the order the class declares them, and that order matters: the screen
// services are made from the services, the context points into both, and the navigator's builders
// use the context. Moving a declaration in the header can leave one of them reading an object that
// does not exist yet.
MyApp::MyApp(std::optional<arcade::ContentPackBinding> binding, NavigatorKey& navigatorKey,
             std::shared_ptr<const AppServices> services,
             ui::TessalyLanguageScope::Options language, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), services_(required(std::move(services))),
      screenServices_(screenServices(*services_)), context_{&navigatorKey, &services_->copy,
                                                            &screenServices_},
      navigator_(new Navigator(
          [this](const RouteSettings& s) {
              return buildNamedRoute(services_->screens, context_, s.name, s.arguments);
          },
          [this](const QString& screen, const QVariantMap& options) {
              return buildScreen(services_->screens, context_, screen, options);
          },
          &navigatorKey)) {
    // The handler holds its own share of the error sink and does not refer to this widget.
    navigator_->setBuildFailureHandler(
        [errors = services_->errors](std::exception_ptr error) { errors->report(error); });
    setObjectName(QStringLiteral("my-app"));
    setWindowTitle(QStringLiteral("Tessaly"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    play::registerLessonFonts(utils::AssetManifestCache::bundleFolder());
    ui::applyApplicationTheme(ui::ThemeOptions::current());

    // From the outside in: content pack, language, shared phone, then the pages; one language
    // scope for all pages.
    auto* phone = new family::SharedPhoneBoundary(navigatorKey, navigator_);
    // A cloud parent's return signs the parent back in to the application's cloud sign-in.
    if (services_->cloudAuth)
        phone->setCloudSession(std::make_shared<family::CloudParentSession>(services_->cloudAuth));
    family::SharedPhoneNavigation phoneRoutes;
    phoneRoutes.toLogin = [](NavigatorKey& key) { AppNav::toApiLoginGlobal(key); };
    phoneRoutes.toParentDashboard = [](QWidget* context, bool showAffiliationCard,
                                       std::optional<QString> franchiseId) {
        ParentDashboardNav options;
        options.franchiseId = std::move(franchiseId);
        options.clearStack = true;
        AppNav::toParentDashboard(context, showAffiliationCard, options);
    };
    phone->setNavigation(std::move(phoneRoutes));
    language_ = new ui::TessalyLanguageScope(phone, std::move(language));
    // Qt may delete the scope while a copy of this callback is still held. The QPointer then reads
    // as null and the code is an empty string.
    context_.language = [scope = QPointer<ui::TessalyLanguageScope>(language_)] {
        return scope ? scope->code() : QString();
    };
    auto* pack = new arcade::ContentPackIntegrationScope(binding_, language_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pack);

    new ui::SnackBarHost(this);
    // Pushed last, because building the first page may already need the failure handler, the
    // language callback and the shared phone's navigation set above.
    navigator_->pushNamed(kInitialRoute);
}

} // namespace tessaly::app
