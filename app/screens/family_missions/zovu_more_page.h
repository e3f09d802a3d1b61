#pragma once

#include <memory>

namespace tessaly::family {

class ZovuHub;
class ZovuHubPage;

// The parent's "More" tab: messages, progress, history, devices, team members, the parent's
// wallet, playing on this phone and signing out.
std::unique_ptr<ZovuHubPage> zovuMorePage();

// The operations behind it, which other pages reach too.
void zovuMessages(ZovuHub& hub);
void zovuProgressDetail(ZovuHub& hub);
void zovuDevices(ZovuHub& hub);
void zovuManageFamily(ZovuHub& hub);
bool zovuCanPlayOnThisPhone(const ZovuHub& hub);
void zovuPlayOnThisPhone(ZovuHub& hub);
void zovuLogoutParent(ZovuHub& hub);
// The reward ideas sheet over the hub; its draft is sent through the controller.
void zovuRewardIdeas(ZovuHub& hub);

} // namespace tessaly::family
