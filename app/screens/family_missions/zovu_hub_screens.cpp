/*
 * Registers the route "ZovuHub" as one that can only be pushed, and picks between the real hub and
 * a plain page asking for a player. The factory tests for the argument, then for an empty player
 * id, and looks up services only after both pass. A push without a player therefore still gets a
 * page, and no service is touched for it.
 */
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_missions/parent_surface.h"
#include "app/screens/family_missions/zovu_hub.h"
#include "app/ui/language_scope.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/player_portrait.h"

#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// A hub pushed without a player: it says so and sends nothing.
QWidget* zovuHubWithoutPlayer(const QString& languageCode) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ZovuHub"));
    ui::opensInLanguage(page, languageCode);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 32);
    auto* empty = new ZovuEmpty(QStringLiteral("No player chosen"),
                                QStringLiteral("Open the missions hub from My Team or a child’s "
                                               "card to choose a player."));
    empty->setObjectName(QStringLiteral("zovu-hub-no-player"));
    column->addWidget(empty);
    // The stretch takes the spare height, so the message stays at the top of the body.
    column->addStretch(1);
    ZovuShellOptions shell;
    shell.title = QStringLiteral("My Team");
    shell.body = body;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZovuShell(std::move(shell), page));
    return page;
}

} // namespace

void registerZovuScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("ZovuHub"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               // Looked for before the typed read below, so a push with no hub
                               // arguments ends here.
                               if (!o.contains(QString::fromLatin1(kZovuHubArguments.name)))
                                   return zovuHubWithoutPlayer(c.languageCode());
                               ZovuHubArguments args = ui::screenArgument(o, kZovuHubArguments);
                               // Arguments can be present and still carry an empty id; both cases
                               // lead to the same page.
                               if (args.playerId.isEmpty())
                                   return zovuHubWithoutPlayer(c.languageCode());
                               const auto services = c.service(kZovuHubServices);
                               const auto learners = c.service(widgets::kLearnerComponents);
                               // The learner components go in as a raw pointer that may be null:
                               // the kid pages test hub.learners() before they use it.
                               return new ZovuHub(std::move(args), *services, learners.get(),
                                                  c.languageCode());
                           });
}

} // namespace tessaly::family
