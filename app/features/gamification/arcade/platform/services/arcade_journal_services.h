#pragma once

#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/platform/models/arcade_time.h"
#include "app/session/session_scope.h"

#include <functional>
#include <memory>

namespace tessaly {
class Preferences;
}
namespace tessaly::db {
class DBHelper;
}

namespace tessaly::arcade {

class ArcadeJournals;

// What the journals run on. All required.
struct ArcadeJournalLinks {
    db::DBHelper* database = nullptr;
    // Holds the installation id.
    Preferences* preferences = nullptr;
    SyncScopeResolver resolveScope;
    std::function<ArcadeTime()> now;
};

// The run's arcade journals, for the screens that open a player's journal.
struct ArcadeJournalServices {
    std::shared_ptr<ArcadeJournals> journals;
};
inline const ui::ScreenServiceKey<ArcadeJournalServices> kArcadeJournalServices{"arcade_journals"};

// The journals of the run over its links (ArcadeArgumentError when one is missing).
std::shared_ptr<const ArcadeJournalServices> arcadeJournalServices(ArcadeJournalLinks links);

} // namespace tessaly::arcade
