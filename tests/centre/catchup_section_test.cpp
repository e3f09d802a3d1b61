/*
 * Checks when the centre's catch-up section shows its board and watches its data, and when it
 * gives both up. The fixture builds the providers on an API client and a test database, then puts
 * the section on a page in a navigator. The tests take away one condition for being seen, wait
 * until board, watch and workflow entry are gone, restore it and wait for the board again.
 */
#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/features/affiliated/institution_dashboard/providers/catchup_workflow_providers.h"
#include "app/features/report_cards/report_card_tables.h"
#include "app/screens/affiliated/institution_dashboard/institution_catchup_board.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "app/widgets/modal_layer.h"
#include "tests/centre/centre_fixture.h"
#include "tests/components/components_fixture.h"
#include "tests/support/coro.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using institution::CentreCatchupSection;
using report_cards::RowsSection;

namespace {

class CatchupSection : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        api::NodeApiClient::Options o;
        o.config = out.gateway.config();
        o.links = links();
        screens::CatchupProviderDeps d;
        d.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
        d.database = &out.tmp.helper();
        d.sections = report_cards::databaseSections(out.tmp.helper());
        d.currentSyncScope = [] { return std::optional<QString>(QStringLiteral("[\"u\"]")); };
        d.resolveSyncScope = []() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("[\"u\"]");
        };
        d.clock = [] { return QDateTime::currentDateTime(); };
        // With no keep-alive the workflow entry can go as soon as nobody watches it, which
        // hidden() waits for.
        d.keepAlive = std::chrono::milliseconds(0);
        d.sourceLimit = std::chrono::milliseconds(400);
        providers = std::make_unique<screens::CatchupWorkflowProviders>(d);
        nav =
            std::make_unique<app::Navigator>([](const app::RouteSettings&) { return new QWidget; });
        page = new QWidget;
        auto* box = new QVBoxLayout(page);
        section = new CentreCatchupSection(
            providers.get(), components.services(), kCentre, true,
            [this](const RowsSection& s) {
                ++builds;
                institution::InstitutionCatchupBoard::Inputs in;
                in.section = s;
                return in;
            },
            page);
        // The section reads state through this function, but changing the member tells it nothing,
        // so a test has to call reevaluate() afterwards.
        section->setApplicationState([this] { return state; });
        box->addWidget(section);
        nav->push([this] { return page; });
        nav->resize(1000, 800);
        nav->show();
    }
    void TearDown() override {
        // The section was given a bare pointer to the providers, so the navigator with its page
        // goes first. The providers in turn point at the database helper in out, so they go before
        // the base teardown.
        nav.reset();
        providers.reset();
        pump(20);
        CentreTest::TearDown();
    }
    bool showsBoard() const { return section->board() && section->watching(); }
    // Stricter than the opposite of showsBoard(): board and watch must both be gone, and the
    // provider's entry for the centre as well.
    bool hidden() const {
        return !section->board() && !section->watching() && !providers->workflowAlive(kCentre);
    }

    Components components;
    std::unique_ptr<screens::CatchupWorkflowProviders> providers;
    std::unique_ptr<app::Navigator> nav;
    QWidget* page = nullptr;
    CentreCatchupSection* section = nullptr;
    Qt::ApplicationState state = Qt::ApplicationActive;
    int builds = 0;
};

} // namespace

// The board is brought back after each change, so each hidden state can be put down to one cause.
TEST_F(CatchupSection, WatchesOnlyWhileTheTabCanBeSeen) {
    ASSERT_TRUE(waitUntil([&] { return showsBoard(); }));
    EXPECT_TRUE(providers->workflowAlive(kCentre));
    EXPECT_GE(builds, 1);

    section->setActive(false);
    EXPECT_TRUE(waitUntil([&] { return hidden(); })) << "another tab";
    section->setActive(true);
    ASSERT_TRUE(waitUntil([&] { return showsBoard(); }));

    state = Qt::ApplicationSuspended;
    section->reevaluate();
    EXPECT_TRUE(waitUntil([&] { return hidden(); })) << "the application is not resumed";
    state = Qt::ApplicationActive;
    section->reevaluate();
    ASSERT_TRUE(waitUntil([&] { return showsBoard(); }));

    // Begin and end form a pair, and the board is expected back only after the end call.
    SessionScopeChanges::beginCredentialChange();
    EXPECT_TRUE(waitUntil([&] { return hidden(); })) << "a credential change under way";
    SessionScopeChanges::endCredentialChange(EndCredentialChange{true, true, false});
    ASSERT_TRUE(waitUntil([&] { return showsBoard(); })) << "back with a fresh entry";

    nav->push([] { return new QWidget; });
    EXPECT_TRUE(waitUntil([&] { return hidden(); })) << "a page over the dashboard";
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return showsBoard(); }));
}

TEST_F(CatchupSection, ALayerOverTheDashboardDiscardsTheCardsState) {
    ASSERT_TRUE(waitUntil([&] { return showsBoard(); }));
    // This pointer belongs to the present board. Hiding drops that board, so the card is looked up
    // again at the end, and its empty search shows that no state was carried over.
    institution::InstitutionCatchupSectionCard* card = section->board()->cards()[1];
    card->setSearch(QStringLiteral("ann"));
    auto* layer = new support::ModalLayer(page, {});
    layer->open();
    EXPECT_TRUE(waitUntil([&] { return hidden(); })) << "a dialog over the dashboard";
    layer->finish(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return showsBoard(); }));
    EXPECT_TRUE(section->board()->cards()[1]->searchText().isEmpty()) << "a fresh card";
}
