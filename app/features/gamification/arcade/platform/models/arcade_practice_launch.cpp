/*
 * Checks an assigned practice while it is being constructed, so a caller holds a launch only after
 * the game, language and step tests have passed; each failure throws the same message.
 */
#include "app/features/gamification/arcade/platform/models/arcade_practice_launch.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"

namespace tessaly::arcade {

const QString ArcadePracticeLaunch::kUnavailable =
    QStringLiteral("This assigned Arcade activity is unavailable.");

ArcadePracticeLaunch::ArcadePracticeLaunch(int level, QString gameId, QString label,
                                           QString language)
    : gameId_(std::move(gameId)), level_(level), language_(std::move(language)),
      label_(std::move(label)) {
    // The tests read the members, since gameId and language were moved from in the initialiser
    // list.
    const ArcadeGameDefinition* game = ArcadeGameRepository::byId(gameId_);
    if (!game || !game->playable() || game->check)
        throw ArcadeFormatError(kUnavailable);
    if (language_ != u"en" && language_ != u"af")
        throw ArcadeFormatError(kUnavailable);
    // The step lookup comes last, so it is asked only about a game the repository knows.
    if (!DevelopmentalCatalogue::byId(gameId_).steps.contains(level_))
        throw ArcadeFormatError(kUnavailable);
}

} // namespace tessaly::arcade
