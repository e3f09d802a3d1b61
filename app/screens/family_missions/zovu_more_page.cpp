/*
 * Builds the tiles of one hub tab and carries out the operations behind them, several of which
 * other pages call as well. Short operations test the hub's state, then push a screen or open a
 * detail sheet. Longer ones run as coroutines started with async::detach and hold the hub through
 * a QPointer, since the hub can be destroyed while they wait. After a wait they test that pointer,
 * and where family data is used next also the lock, before they touch the hub again. Playing on
 * this phone spans two functions: the launching flag is set before the coroutine starts, and
 * finishLaunch() is called at its end.
 */
#include "app/screens/family_missions/zovu_more_page.h"

#include "app/core/detach.h"
#include "app/features/family_hub/family_hub_controller.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/screens/family_devices/player_devices_screen.h"
#include "app/screens/family_kid_mode/shared_phone_actions.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/zovu_hub_sheet.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_missions/zovu_catalogue_sheet.h"
#include "app/screens/family_missions/zovu_hub.h"
#include "app/screens/family_missions/zovu_hub_parts.h"
#include "app/services/scope_changes.h"
#include "app/session/local_session_cleanup.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <algorithm>

namespace tessaly::family {

namespace {

// Second half of zovuPlayOnThisPhone(). The ids and the name are taken by value, because the
// coroutine goes on after the caller has returned and the child in view may change meanwhile.
QCoro::Task<void> moreSharedPhone(QPointer<ZovuHub> hub, QString familyId, QString playerId,
                                  QString name) {
    // The exception is kept here instead of leaving the catch block at once, so that
    // finishLaunch() runs after a failed start as well as after a good one.
    std::exception_ptr failure;
    try {
        auto hand = startSharedPhone(hub, familyId, playerId, name);
        co_await std::move(hand);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is null if the hub was destroyed during the wait; then there is no launch state
    // left to end.
    if (hub)
        hub->finishLaunch();
    // Thrown again only after the launch has ended, so the detached task still ends with the
    // original failure.
    if (failure)
        std::rethrow_exception(failure);
}

// Waits until the pushed family screen is closed, then loads the children again, because the
// family may have been changed there. The value the route returns is not used.
QCoro::Task<void> moreManaged(QPointer<ZovuHub> hub, QCoro::Task<QVariant> closed) {
    co_await std::move(closed);
    // The hub may have been destroyed or locked while the other screen lay on top of it; in both
    // cases nothing is loaded.
    if (!hub || hub->controller().locked())
        co_return;
    auto reload = hub->controller().loadChildren();
    co_await std::move(reload);
}

// Clears the local session first and leaves afterwards. The navigator is looked up after the wait,
// through a hub that still exists, and every earlier route is removed, so Back cannot return to
// the family's pages.
QCoro::Task<void> moreSignOut(QPointer<ZovuHub> hub) {
    try {
        auto clear = LocalSessionCleanup::clear();
        co_await std::move(clear);
    } catch (...) {
        // The local clean-up has run; the sign-in page is still the way on.
    }
    if (hub)
        if (app::Navigator* nav = app::Navigator::of(hub))
            nav->pushNamedAndRemoveAll(QStringLiteral("/apiLogin"));
}

// A draft made for another child is sent for that child: the hub selects the child first and
// shows the child's rewards while the command goes.
QCoro::Task<void> moreIdeas(QPointer<ZovuHub> hub, ZovuCatalogueSheetInputs inputs) {
    // Taken before the first wait and compared after both waits. A different number means that the
    // sign-in scope changed meanwhile, and a draft made under the earlier scope must not be sent
    // under the new one.
    const int revision = SessionScopeChanges::revision();
    auto open = ZovuCatalogueSheet::open(hub, std::move(inputs));
    const std::optional<ZovuDraft> draft = co_await std::move(open);
    // A sheet closed without a draft ends here silently, as does a hub that is gone or locked.
    if (!draft || !hub || hub->controller().locked() || SessionScopeChanges::revision() != revision)
        co_return;
    if (hub->controller().playerId() != draft->playerId) {
        // The family as it is now: a child may have left it while the sheet was open.
        const QList<FamilyPlayer> players = hub->controller().players();
        // The search runs over a local copy of the list, so the iterator stays valid through the
        // wait below even if the controller replaces its own list.
        const auto player =
            std::find_if(players.begin(), players.end(),
                         [&](const FamilyPlayer& p) { return p.playerId == draft->playerId; });
        // The draft is dropped with a notice. Going on would send it for the child in view, who is
        // not the one it was made for.
        if (player == players.end()) {
            if (auto* host = ui::SnackBarHost::of(hub))
                host->showNotice(hub->tr(QStringLiteral("That player is no longer in your family. "
                                                        "The reward was not added.")),
                                 4000);
            co_return;
        }
        // The sheet the ideas were opened from belongs to the child in view before.
        if (ZovuHubSheet* sheet = hub->openSheet())
            sheet->close(false);
        auto selecting = hub->controller().select(*player);
        co_await std::move(selecting);
        // The child is compared too: the selection may have failed or been overtaken by another
        // one during the wait, and the command would then go to the wrong child.
        if (!hub || hub->controller().locked() || SessionScopeChanges::revision() != revision ||
            hub->controller().playerId() != draft->playerId)
            co_return;
    }
    // Asked last, because the answer has to hold for the child now selected and not for the one in
    // view when the sheet was opened.
    if (!hub->controller().canAct())
        co_return;
    hub->go(zovu_tab::kRewards);
    hub->send(draft->command);
}

// The tiles keep a reference to the hub in their callbacks and so must not outlive it. Which tiles
// appear and which can be tapped is settled when items() runs; a later change shows after the next
// rebuild.
class ZovuMorePage : public ZovuHubPage {
public:
    std::vector<QWidget*> items(ZovuHub& hub) override {
        const ZovuHubArguments& a = hub.arguments();
        const ZovuController& c = hub.controller();
        std::vector<QWidget*> out;
        out.push_back(zovuHeading(QStringLiteral("Your family, your way."), 24));
        // While the controller is locked the tile gets an empty function and so no action.
        // zovuMessages() tests the lock again, since it may be set after the tile was built.
        out.push_back(zovuTile(
            QStringLiteral("more-messages"), QStringLiteral("Encourage ") + hub.childName(),
            QStringLiteral("A little love from home"),
            c.locked() ? std::function<void()>() : [&hub] { zovuMessages(hub); }, zovu::kPeach,
            QStringLiteral("kindness")));
        out.push_back(zovuTile(
            QStringLiteral("more-progress"), QStringLiteral("Tessaly progress"),
            QStringLiteral("Learning XP, achievements and Razur · separate "
                           "from Raviz"),
            [&hub] { zovuProgressDetail(hub); }, zovu::kSky, QStringLiteral("practice")));
        out.push_back(zovuTile(
            QStringLiteral("more-history"), QStringLiteral("Activity history"),
            QStringLiteral("Confirmed family moments"), [&hub] { zovuHistory(hub); },
            zovu::kLavender, QStringLiteral("calendar")));
        out.push_back(zovuTile(
            QStringLiteral("more-devices"), hub.tr(QStringLiteral("Player login & devices")),
            QStringLiteral("Connect their device or remove one device"),
            [&hub] { zovuDevices(hub); }, zovu::kMint, QStringLiteral("screen_time")));
        // The tile appears if the host gave its own callback or allows linking players. The host's
        // callback wins; otherwise zovuManageFamily() is used, which does nothing without a family
        // id.
        if (a.onManageFamily || a.canLinkPlayers)
            out.push_back(zovuTile(
                QStringLiteral("more-team"), hub.tr(QStringLiteral("Team members")),
                QStringLiteral("Family-level links and settings"),
                a.onManageFamily ? a.onManageFamily
                                 : std::function<void()>([&hub] { zovuManageFamily(hub); }),
                zovu::kLavender, QStringLiteral("playdate")));
        out.push_back(zovuTile(
            QStringLiteral("more-wallet"), hub.tr(QStringLiteral("Parent Zovu wallet")),
            hub.tr(QStringLiteral("See your parent budget and this player’s earned balance.")),
            [&hub] { hub.go(zovu_tab::kZovu); }, zovu::kLime, QStringLiteral("star")));
        // Two separate questions: zovuCanPlayOnThisPhone() decides whether the tile exists, while
        // blocked commands or a running launch merely take away its action.
        if (zovuCanPlayOnThisPhone(hub)) {
            const bool can = !hub.commandsBlocked() && !hub.launching();
            out.push_back(zovuTile(QStringLiteral("more-play-as"),
                                   QStringLiteral("Play as ") + hub.childName(),
                                   QStringLiteral("Open Kid Mode for this player."),
                                   can ? std::function<void()>([&hub] { zovuPlayOnThisPhone(hub); })
                                       : std::function<void()>(),
                                   zovu::kLime, QStringLiteral("gaming")));
        }
        out.push_back(zovuTile(
            QStringLiteral("more-sign-out"), QStringLiteral("Sign out"),
            QStringLiteral("Sign out of this device only"), [&hub] { zovuLogoutParent(hub); },
            zovu::kOutline, QStringLiteral("outing")));
        return out;
    }
};

} // namespace

std::unique_ptr<ZovuHubPage> zovuMorePage() {
    return std::make_unique<ZovuMorePage>();
}

// Opens the engagement screen at its messages section. A missing navigator or a locked controller
// makes the call do nothing. In kid mode "childView" is true, so the screen is told who is
// looking.
void zovuMessages(ZovuHub& hub) {
    const ZovuController& c = hub.controller();
    if (c.locked())
        return;
    auto* nav = app::Navigator::of(&hub);
    if (!nav)
        return;
    QVariantMap o;
    o.insert(QStringLiteral("familyId"), hub.arguments().familyId.value_or(QString()));
    o.insert(QStringLiteral("playerId"), c.playerId());
    o.insert(QStringLiteral("playerName"), hub.childName());
    o.insert(QStringLiteral("childView"), hub.kidMode());
    o.insert(QStringLiteral("initialSection"), QStringLiteral("messages"));
    nav->pushScreen(QStringLiteral("FamilyEngagementScreen"), o);
}

// With a family id the practice workspace takes over and the sheet below is not used. Without one,
// the sheet reads the controller's home each time its contents are built.
void zovuProgressDetail(ZovuHub& hub) {
    if (hub.arguments().familyId) {
        hub.practiceWorkspace(std::nullopt, false, 2);
        return;
    }
    hub.detail(QStringLiteral("Tessaly progress"), [&hub] {
        const auto& h = hub.controller().home();
        std::vector<QWidget*> out;
        // Figures from another source are treated like a missing home, so only amounts of the
        // rewards account are shown as confirmed.
        if (!h || h->progress.source != QStringLiteral("rewards_account")) {
            out.push_back(new ZovuEmpty(QStringLiteral("Their learning stays with them"),
                                        QStringLiteral("Connect to view confirmed Tessaly "
                                                       "achievements.")));
            return out;
        }
        const ZovuProgress& p = h->progress;
        auto* razur = new QWidget;
        auto* row = new QHBoxLayout(razur);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(familyRazurCoin(34, razur));
        QWidget* amount = zovuHeading((p.balanceRazurUnits
                                           ? arcade::DodarAderur::formatUnits(*p.balanceRazurUnits)
                                           : QStringLiteral("—")) +
                                          QStringLiteral(" Razur"),
                                      21);
        amount->setObjectName(QStringLiteral("progress-razur"));
        row->addWidget(amount, 1);
        auto* panel = new ZovuPanel(razur, QColor::fromRgba(zovu::kMint));
        panel->setObjectName(QStringLiteral("progress-razur-panel"));
        out.push_back(panel);
        // An unknown figure shows as a dash and not as 0. With 120 XP and no streak the line reads
        // "120 learning XP · — day streak".
        out.push_back(zovuMuted((p.xp ? QString::number(*p.xp) : QStringLiteral("—")) +
                                QStringLiteral(" learning XP · ") +
                                (p.streak ? QString::number(*p.streak) : QStringLiteral("—")) +
                                QStringLiteral(" day streak")));
        out.push_back(zovuMuted(QStringLiteral("Earned in Tessaly learning and games. Raviz never "
                                               "change Razur, learning XP or mastery.")));
        return out;
    });
}

// Device management is for the parent: in kid mode, while locked or for a removed child the call
// returns without a message.
void zovuDevices(ZovuHub& hub) {
    const ZovuController& c = hub.controller();
    if (c.locked() || c.removed() || hub.kidMode())
        return;
    auto* nav = app::Navigator::of(&hub);
    if (!nav)
        return;
    QVariantMap o;
    o.insert(QStringLiteral("familyId"), hub.arguments().familyId.value_or(QString()));
    o.insert(QStringLiteral("playerId"), c.playerId());
    o.insert(QStringLiteral("playerName"), hub.childName());
    o.insert(QStringLiteral("issueCode"), false);
    // Hands over the controller's own repository, so the device screen works through the same one
    // as the hub.
    ui::putScreenArgument(o, kDevicesRepository, c.repository());
    nav->pushScreen(QStringLiteral("PlayerDevicesScreen"), o);
}

void zovuManageFamily(ZovuHub& hub) {
    auto* nav = app::Navigator::of(&hub);
    if (!nav || !hub.arguments().familyId)
        return;
    // The id is the one field filled in; the rest of the summary keeps its defaults, because the
    // hub does not pass more about the family here.
    FamilyHubInput input;
    FamilySummary family;
    family.id = *hub.arguments().familyId;
    input.family = family;
    QVariantMap o;
    ui::putScreenArgument(o, kFamilyHubArguments, input);
    const app::RouteHandle route = nav->pushScreen(QStringLiteral("FamilyHubScreen"), o);
    async::detach(QStringLiteral("zovu.manageFamily"),
                  moreManaged(QPointer<ZovuHub>(&hub), route.result()));
}

// Tells whether the offer exists at all. Passing obstacles such as a running launch are left to
// the callers.
bool zovuCanPlayOnThisPhone(const ZovuHub& hub) {
    return !hub.kidMode() && hub.arguments().allowPlayOnThisPhone;
}

// Repeats the tile's conditions, because the state can change between building the tile and the
// tap, and other pages may call this directly.
void zovuPlayOnThisPhone(ZovuHub& hub) {
    if (!zovuCanPlayOnThisPhone(hub) || hub.commandsBlocked() || hub.launching() ||
        !hub.arguments().familyId)
        return;
    // Set and shown before the coroutine starts, so that a second tap meets the launching() test
    // above and cannot begin another hand-over.
    hub.setLaunching(true);
    hub.rebuild();
    async::detach(QStringLiteral("zovu.playOnThisPhone"),
                  moreSharedPhone(QPointer<ZovuHub>(&hub), *hub.arguments().familyId,
                                  hub.controller().playerId(), hub.childName()));
}

void zovuLogoutParent(ZovuHub& hub) {
    async::detach(QStringLiteral("zovu.signOut"), moreSignOut(QPointer<ZovuHub>(&hub)));
}

void zovuRewardIdeas(ZovuHub& hub) {
    const ZovuController& c = hub.controller();
    if (hub.kidMode() || hub.commandsBlocked() || !hub.arguments().familyId)
        return;
    // Without the catalogue capability the parent gets a notice and the custom reward form, so the
    // tap still leads somewhere.
    if (!c.home() || !c.home()->capabilities.catalogue) {
        if (auto* host = ui::SnackBarHost::of(&hub))
            host->showNotice(QStringLiteral("Catalogue ideas need the Family update. Your custom "
                                            "missions and rewards still work."),
                             4000);
        hub.createReward();
        return;
    }
    // The inputs are gathered now and moved into the coroutine. The sheet therefore starts from
    // the child and the family list of this moment, and moreIdeas() checks both again later.
    ZovuCatalogueSheetInputs in;
    in.repository = c.repository();
    in.familyId = *hub.arguments().familyId;
    in.initialPlayerId = c.playerId();
    in.timeZone = c.home() && c.home()->timeZone ? *c.home()->timeZone : QString();
    in.players = c.players();
    async::detach(QStringLiteral("zovu.rewardIdeas"),
                  moreIdeas(QPointer<ZovuHub>(&hub), std::move(in)));
}

} // namespace tessaly::family
