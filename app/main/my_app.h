#pragma once

#include "app/arcade/content_pack.h"
#include "app/main/navigator.h"
#include "app/ui/language_scope.h"

#include <QWidget>
#include <optional>

namespace tessaly::app {

// The application root: title "Tessaly", the theme, English (United States), the wrappers
// around the pages and the navigator with the route table, starting on "/apiLogin".
class MyApp : public QWidget {
    Q_OBJECT
public:
    MyApp(std::optional<arcade::ContentPackBinding> binding, NavigatorKey& navigatorKey,
          ui::TessalyLanguageScope::Options language = {}, QWidget* parent = nullptr);

    static inline const QString kInitialRoute = QStringLiteral("/apiLogin");

    Navigator* navigator() const { return navigator_; }
    ui::TessalyLanguageScope* languageScope() const { return language_; }
    const std::optional<arcade::ContentPackBinding>& binding() const { return binding_; }

private:
    std::optional<arcade::ContentPackBinding> binding_;
    Navigator* navigator_;
    ui::TessalyLanguageScope* language_ = nullptr;
};

} // namespace tessaly::app
