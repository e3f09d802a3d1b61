#pragma once

#include "app/main/app_services.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/widgets/content_pack.h"

#include <QWidget>
#include <optional>

namespace tessaly::app {

// The application root: title "Tessaly", the theme, English (United States), the wrappers
// around the pages and the navigator with the route table, starting on "/apiLogin".
class MyApp : public QWidget {
    Q_OBJECT
public:
    // The root keeps its share of the services; null ones are a programming error.
    MyApp(std::optional<arcade::ContentPackBinding> binding, NavigatorKey& navigatorKey,
          std::shared_ptr<const AppServices> services,
          ui::TessalyLanguageScope::Options language = {}, QWidget* parent = nullptr);

    static inline const QString kInitialRoute = QStringLiteral("/apiLogin");

    Navigator* navigator() const { return navigator_; }
    ui::TessalyLanguageScope* languageScope() const { return language_; }
    const std::optional<arcade::ContentPackBinding>& binding() const { return binding_; }
    // What every screen of this root is built with.
    const ui::ScreenContext& screenContext() const { return context_; }

private:
    std::optional<arcade::ContentPackBinding> binding_;
    std::shared_ptr<const AppServices> services_;
    ui::ScreenServices screenServices_;
    ui::ScreenContext context_;
    Navigator* navigator_;
    ui::TessalyLanguageScope* language_ = nullptr;
};

} // namespace tessaly::app
