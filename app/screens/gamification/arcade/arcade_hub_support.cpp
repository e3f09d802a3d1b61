/*
 * Supplies the hub's pages with their support views: the insights view, the support page and the
 * rule for suggesting support. joinArcadeHubSupport hangs one keeper object on the pages and fills
 * three of their callbacks, two of which lead back to it. When a callback runs, the keeper
 * refreshes its shared copy of the hub's snapshot if needed and builds the view from that copy,
 * the hub's inputs and the handoffs. The callbacks hold QPointers to the hub objects they use, so
 * one that fires after the hub has gone does nothing or gives a neutral answer.
 */
#include "app/screens/gamification/arcade/arcade_hub_support.h"

#include "app/features/gamification/arcade/insights/arcade_referral_service.h"
#include "app/features/gamification/arcade/insights/arcade_skill_insights_service.h"
#include "app/screens/gamification/arcade/arcade_support_page.h"
#include "app/screens/gamification/arcade/pages/arcade_hub_pages.h"
#include "app/screens/gamification/arcade/widgets/arcade_skill_insights.h"

#include <QPointer>

namespace tessaly::arcade {

namespace {

// What the hub's support views derive from its snapshot, kept until the hub loads another one:
// a shared copy of the snapshot and the insights report over it.
class HubSupportKeeper : public QObject {
public:
    // The pages own the keeper as a QObject child, so nothing else has to delete it.
    HubSupportKeeper(ArcadeHubPages& pages, std::shared_ptr<const ArcadeHubHandoffs> handoffs)
        : QObject(&pages), pages_(&pages), handoffs_(std::move(handoffs)) {
        setObjectName(QStringLiteral("arcadeHubSupport"));
    }

    // Hands out a shared copy instead of the hub's own snapshot, so a view built earlier keeps
    // valid data after the hub loads another. Null when the pages are gone or nothing is loaded.
    std::shared_ptr<const ArcadePlatformSnapshot> snapshot() {
        if (!pages_)
            return nullptr;
        const ArcadeHubState& state = *pages_->state();
        // The second test catches a snapshot that turns up under a revision already noted: if
        // revision 0 was seen while the hub held none, shared_ stayed null, and the copy is still
        // made once one exists at 0.
        if (state.snapshotRevision() != revision_ || (!shared_ && state.snapshot())) {
            revision_ = state.snapshotRevision();
            shared_ = state.snapshot()
                          ? std::make_shared<const ArcadePlatformSnapshot>(*state.snapshot())
                          : nullptr;
        }
        return shared_;
    }

    // The name, language and parent flag are fixed when this is called, while the callbacks ask
    // the hub afresh on each run.
    ArcadeSupportHost host() {
        ArcadeHubState* state = pages_->state();
        const ArcadeHubInputs& in = state->inputs();
        QPointer<HubSupportKeeper> self(this);
        QPointer<ArcadeHubState> hub(state);
        ArcadeSupportHost h;
        h.snapshot = [self] { return self ? self->snapshot() : nullptr; };
        h.studentName = in.studentName;
        h.uiLanguage = pages_->copyLanguage ? pages_->copyLanguage() : QString();
        h.parentView = in.parentView;
        // A hub that went away counts as lost: nothing more is asked of it.
        h.restricted = [hub] { return !hub || hub->restricted(); };
        h.scopeLost = [hub] { return !hub || hub->scopeLost(); };
        h.identity = &state->identity();
        h.onRequestProfessionalAssessment = in.onRequestProfessionalAssessment;
        const std::shared_ptr<const ArcadeHubHandoffs> out = handoffs_;
        // Without a handoff for this question, the answer comes from arcadeParentSignedIn().
        h.parentSignedIn = [out] {
            return out && out->parentSignedIn ? out->parentSignedIn() : arcadeParentSignedIn();
        };
        QPointer<QWidget> over(pages_->host());
        h.toParentDashboard = [out, over] {
            if (out && out->toParentDashboard && over)
                out->toParentDashboard(over);
        };
        h.toPublicLogin = [out, over] {
            if (out && out->toPublicLogin && over)
                out->toPublicLogin(over);
        };
        h.openSkillPacks = [hub] {
            if (hub)
                hub->go(ArcadePlatformPage::skillPacks);
        };
        return h;
    }

    QWidget* insights() {
        ArcadeHubState* state = pages_->state();
        const std::shared_ptr<const ArcadePlatformSnapshot> shown = snapshot();
        const QString language = pages_->copyLanguage ? pages_->copyLanguage() : QString();
        // A restricted hub is not treated as adult even in parent view, which withholds mission
        // creation and the professional support request below.
        const bool adult = state->inputs().parentView && !state->restricted();
        QPointer<ArcadeHubPages> pages(pages_);
        ArcadeSkillInsightsActions actions;
        actions.onContinue = [pages](const ArcadeGameDefinition& game) {
            if (pages)
                pages->detail(game);
        };
        actions.onTryCheck = actions.onContinue;
        actions.onOpenPack = [pages](const SkillPackDefinition& pack) {
            if (pages)
                pages->state()->openPack(pack).start({}, QStringLiteral("arcade.hub.pack"));
        };
        actions.adultView = adult;
        if (adult)
            actions.onCreateMission = state->inputs().onCreateMission;
        std::optional<ArcadeInsightScope> scope;
        if (state->store())
            try {
                // An exception from either call leaves the scope empty, which is then handled like
                // a hub without a store.
                scope.emplace(state->store()->ownerScope(), state->store()->playerSlug());
            } catch (...) {
                scope.reset();
            }
        if (!scope || !shown) {
            // Nothing loaded for a scoped player yet: the view says the arcade is getting ready.
            return buildArcadeSkillInsights(
                cache_, ArcadeInsightScope(QStringLiteral("none"), QStringLiteral("none")), nullptr,
                std::move(actions), language);
        }
        // The support request runs from an actions object that lives with the view.
        auto ask = std::make_shared<QPointer<ArcadeSupportActions>>();
        // The view needs its actions before it exists, and the support object needs the view. The
        // shared pointer bridges that: it is empty when captured here and filled once the view is
        // built.
        if (adult)
            actions.onProfessionalSupport = [ask] {
                if (*ask)
                    (*ask)->requestProfessionalSupport();
            };
        QWidget* view =
            buildArcadeSkillInsights(cache_, *scope, shown, std::move(actions), language);
        // How often the report was worked out, for the tests.
        setProperty("insightReports", cache_.computations());
        if (adult)
            *ask = new ArcadeSupportActions(host(), view);
        return view;
    }

private:
    QPointer<ArcadeHubPages> pages_;
    std::shared_ptr<const ArcadeHubHandoffs> handoffs_;
    // Outlives the single views, so reopening the insights can reuse the report over the same
    // snapshot.
    ArcadeSkillInsightsCache cache_;
    std::shared_ptr<const ArcadePlatformSnapshot> shared_;
    // Starts at -1 so that a first revision of 0 or more counts as new.
    int revision_ = -1;
};

} // namespace

void joinArcadeHubSupport(ArcadeHubPages& pages,
                          std::shared_ptr<const ArcadeHubHandoffs> handoffs) {
    auto* keeper = new HubSupportKeeper(pages, std::move(handoffs));
    QPointer<HubSupportKeeper> k(keeper);
    pages.shouldSuggestSupport = [](const ArcadePlatformSnapshot& snapshot) {
        return ArcadeReferralService::shouldSuggestSupport(snapshot);
    };
    pages.insightsView = [k](ArcadeHubPages&) -> QWidget* { return k ? k->insights() : nullptr; };
    pages.supportPage = [k](ArcadeHubPages&) -> QWidget* {
        return k ? new ArcadeSupportPage(k->host()) : nullptr;
    };
}

} // namespace tessaly::arcade
