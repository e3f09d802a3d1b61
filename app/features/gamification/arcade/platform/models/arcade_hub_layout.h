#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace tessaly::arcade {

// The hub's pages, in their fixed order.
enum class ArcadePlatformPage {
    home,
    play,
    skillPacks,
    readyForSchool,
    adventures,
    assess,
    store,
    stats,
    skills,
    achievements,
    razur,
    support
};

QString arcadeEnumText(ArcadePlatformPage page); // "ArcadePlatformPage.home"

// What the hub shows as a whole, chosen from its inputs.
enum class ArcadePresentation {
    assignedPractice, // a practice opened outside the child's library
    openingActivity,  // a practice opened in the child's library
    openingContent,   // a pack or a check opened in the child's library
    missionChoice,
    library,
    fullHub
};

struct ArcadePresentationInputs {
    bool practice = false;
    bool kidLibrary = false;
    bool packOrCheck = false;
    bool familyMissionChoice = false;
    bool studentLibrary = false;
    bool libraryOnly = false;
};

ArcadePresentation chooseArcadePresentation(const ArcadePresentationInputs& inputs);

// "games" opens play in the child's library and home elsewhere; "packs", "checks", "stats" and
// "store" their pages; anything else home.
ArcadePlatformPage arcadeInitialPage(const std::optional<QString>& tab, bool kidLibrary);

// The full hub's "More Arcade options" menu: five entries, and "For parents" when the hub is
// not restricted.
QList<QPair<QString, ArcadePlatformPage>> arcadeMenuEntries(bool restricted);

// The full hub's bottom navigation: home, play, sets, checks, progress.
const QList<ArcadePlatformPage>& arcadeHubNavigationPages();
int arcadeHubNavigationIndex(ArcadePlatformPage page);
// The student library's navigation: play, skill packs, checks, progress, shop.
const QList<ArcadePlatformPage>& arcadeStudentNavigationPages();
int arcadeStudentNavigationIndex(ArcadePlatformPage page);
QStringList arcadeStudentNavigationLabels(const ArcadeV3Copy& copy);

// The library shell's title on a page.
QString arcadeLibraryTitle(ArcadePlatformPage page, bool studentLibrary, const ArcadeV3Copy& copy);

// The opening-content screen's title: the known pack, else the known check or game, else
// "Your adventure".
QString arcadeOpeningContentTitle(const std::optional<QString>& packId,
                                  const std::optional<QString>& checkId, const ArcadeV3Copy& copy);

// The accent of a category (ARGB).
quint32 arcadeCategoryColour(ArcadeCategory category);

} // namespace tessaly::arcade
