/*
 * Loads the child's home from the player repository and turns it, together with the wallet held by
 * the appearance controller, into the input of a RewardGalaxy. load() fills home_ and playerId_
 * before anything else, because showGalaxy() reads both. From then on a changed signal of the
 * controller runs showGalaxy() again, which hands the existing galaxy a new input instead of
 * building a second widget. The callbacks in that input carry copied ids and guarded pointers, so
 * they can outlast the page.
 */
#include "app/screens/family_presentation/reward_galaxy_page.h"

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/core/user_errors.h"
#include "app/features/family_core/player_client.h"
#include "app/features/family_presentation/kid_appearance_controller.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/store_catalogue.h"
#include "app/features/gamification/reward_command_store.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/reward_galaxy.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/zovu_look.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// The id is taken by value so that the coroutine's frame owns it while the catalogue is being
// read.
QCoro::Task<QList<arcade::ArcadeCosmetic>> galaxyPageStore(QString playerId) {
    auto read = arcade::ArcadeCloudService::instance().storeCatalogue(playerId);
    const arcade::StoreCatalogue catalogue = co_await std::move(read);
    QList<arcade::ArcadeCosmetic> items(catalogue.items().begin(), catalogue.items().end());
    co_return items;
}

QCoro::Task<void> galaxyPageChoose(QString playerId, arcade::ArcadeCosmetic item, bool owned,
                                   QPointer<KidAppearanceController> appearance) {
    // The price goes out multiplied by 1000: an item priced 5 is sent as 5000. The owned flag
    // tells the service which of the two cases, buying or using, this is.
    auto send = arcade::ArcadeCloudService::instance().selectRewardCosmetic(
        playerId, item.id, owned, item.price * 1000);
    // A failure is thrown from here to the galaxy, and the refresh below is then skipped.
    co_await std::move(send);
    // The page, and the controller with it, may have been closed while the request ran.
    if (appearance) {
        auto again = appearance->refresh(true);
        co_await std::move(again);
    }
}

// This page has no player: the request is not sent, and the hub it opens says why.
QCoro::Task<void> galaxyPageAskFamily(QPointer<QWidget> page) {
    if (page)
        if (app::Navigator* nav = app::Navigator::of(page))
            nav->pushScreen(QStringLiteral("ZovuHub"));
    // Thrown even when the hub was opened, so the caller never takes the request as sent.
    throw TessalyException(QStringLiteral("Family rewards are asked for from a player's hub."));
    // Not reached, but it makes this function a coroutine: the exception then travels in the
    // returned task instead of leaving the call itself.
    co_return;
}

} // namespace

RewardGalaxyPage::RewardGalaxyPage(const widgets::LearnerComponentServices& services,
                                   QWidget* parent)
    : QWidget(parent), services_(services), repository_(std::make_unique<PlayerRepository>()) {
    setObjectName(QStringLiteral("reward-galaxy-page"));
    auto* content = new QWidget;
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(20, 16, 20, 0);
    status_ = bits::inkedPlainLabel(QStringLiteral("Loading your rewards…"),
                                    QColor::fromRgb(0xBCC6D9), content);
    status_->setObjectName(QStringLiteral("reward-galaxy-page-status"));
    body_->addWidget(status_);
    ZovuShellOptions shell;
    shell.title = QStringLiteral("Rewards");
    shell.childMode = true;
    shell.body = content;
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new ZovuBackdrop(new ZovuShell(std::move(shell))));
    ZovuLook::applyTo(this);
    // Started last, because load() writes to status_ and body_.
    ui::runOn(this, load());
}

RewardGalaxyPage::~RewardGalaxyPage() {
    // The controller is a child widget's object and is deleted later, by the base destructor; it
    // is told to stop while this page is still whole.
    if (appearance_)
        appearance_->dispose();
    if (repository_)
        repository_->close();
}

async::OwnedTask RewardGalaxyPage::load() {
    try {
        auto read = repository_->request(QStringLiteral("/zovu"));
        home_ = RewardGalaxyHome::fromJson(co_await std::move(read));
    } catch (...) {
        // A failed request and an unreadable answer both end here. The galaxy is not built, and
        // the status label stays up with the error.
        status_->setText(userErrorText(std::current_exception()));
        co_return;
    }
    playerId_ = home_.playerId;
    if (KidAppearanceController::canHaveAccount(playerId_)) {
        appearance_ = new KidAppearanceController(playerId_, {}, this);
        connect(appearance_, &KidAppearanceController::changed, this,
                &RewardGalaxyPage::showGalaxy);
        // Shows the family rewards at once, before the wallet has been refreshed.
        showGalaxy();
        auto refresh = appearance_->refresh(true);
        co_await std::move(refresh);
    }
    // Runs for a player without an account too; appearance_ is then null and the galaxy gets no
    // wallet and no store callbacks.
    showGalaxy();
}

void RewardGalaxyPage::showGalaxy() {
    RewardGalaxyInput in;
    in.familyRewards = home_.familyRewards;
    in.zovuBalance = home_.zovuBalance;
    in.canAct = true;
    if (home_.razurUnits)
        in.razurText = arcade::DodarAderur::formatUnits(*home_.razurUnits);
    if (appearance_ && appearance_->wallet()) {
        in.wallet = appearance_->wallet();
        // The store is read and changed only for a wallet of the rewards account.
        if (in.wallet->usesRewardAccount()) {
            // The lambdas below are not coroutines themselves; they pass copies to free
            // coroutines. A running read or purchase therefore keeps its own id even if setInput()
            // replaces the lambda meanwhile.
            const QString id = playerId_;
            in.loadStoreItems = [id] { return galaxyPageStore(id); };
            const QPointer<KidAppearanceController> appearance = appearance_;
            const std::optional<arcade::DodarAderur> wallet = in.wallet;
            in.onChooseRazur = [id, appearance, wallet](arcade::ArcadeCosmetic item) {
                // Ownership is judged by the wallet as it was when this input was built; the next
                // showGalaxy() captures a newer one.
                const bool owned = wallet && wallet->owns(item);
                return galaxyPageChoose(id, std::move(item), owned, appearance);
            };
        }
    }
    const QPointer<RewardGalaxyPage> self(this);
    in.onRequestFamily = [self](Json) {
        return galaxyPageAskFamily(QPointer<QWidget>(self.data()));
    };
    status_->hide();
    if (!galaxy_) {
        galaxy_ = new RewardGalaxy(services_, std::move(in));
        body_->addWidget(galaxy_, 1);
    } else {
        galaxy_->setInput(std::move(in));
    }
}

void registerRewardGalaxyPage(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(kRewardGalaxyPage, [](const ui::ScreenContext& c, const QVariantMap&) {
        return new RewardGalaxyPage(*c.service(widgets::kLearnerComponents));
    });
}

} // namespace tessaly::family
