/*
 * Gives the hub's home tab a page whose single item is an empty-state message about the child's
 * pages.
 */
#include "app/screens/family/missions/zovu_hub.h"
#include "app/screens/family/missions/zovu_kit.h"

namespace tessaly::family {

namespace {

class ZovuKidStandInPage : public ZovuHubPage {
public:
    // Creates a fresh widget on each call, without a parent, and names it so that it can be found.
    std::vector<QWidget*> items(ZovuHub&) override {
        auto* empty = new ZovuEmpty(QStringLiteral("Family missions"),
                                    QStringLiteral("The child’s pages of the missions hub are not "
                                                   "built yet."));
        empty->setObjectName(QStringLiteral("kid-pages-not-built"));
        return {empty};
    }
};

} // namespace

void installZovuKidPages(ZovuHub& hub) {
    hub.setPage(zovu_tab::kHome, std::make_unique<ZovuKidStandInPage>());
}

} // namespace tessaly::family
