#pragma once

#include <QString>

namespace tessaly::cloud {
class CloudServer;
}

namespace tessaly::devbackend {

// Riverside's own stories of English level 2: "The Lantern Walk", which the device holds in an
// older version (written there when a documents folder is given) and the cloud in a newer one,
// and "The Hippo's Bath", which only the cloud has. What earlier runs changed stays.
void seedCentreStories(cloud::CloudServer& cloud, const QString& deviceDocuments);

} // namespace tessaly::devbackend
