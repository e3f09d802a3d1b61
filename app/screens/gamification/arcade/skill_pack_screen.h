#pragma once

#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/checks/skill_pack_progress.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_snapshot.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::arcade {

class CheckPageFrame;

// A skill pack as its opener shows it.
struct SkillPackLaunch {
    SkillPackDefinition pack;
    // Reads the player's journal.
    std::function<QCoro::Task<ArcadePlatformSnapshot>()> load;
    // Plays the game of the id as the activity at the index of the run of the key.
    std::function<QCoro::Task<void>(QString gameId, QString runKey, int index)> onPlay;
    // Takes the pack's check.
    std::function<QCoro::Task<void>(QString checkId)> onCheck;
    // The texts' language until the player's profile is read.
    QString language = QStringLiteral("en");
};
inline constexpr ui::ScreenArgumentKey<SkillPackLaunch> kSkillPackLaunch{"skillPack"};

// A pack's page: its progress figures, the activities of the current run and the button that
// starts a run or continues the one left unfinished.
class SkillPackScreen : public QWidget {
    Q_OBJECT
public:
    explicit SkillPackScreen(SkillPackLaunch launch, QWidget* parent = nullptr);

    const std::optional<ArcadePlatformSnapshot>& snapshot() const { return snapshot_; }
    bool busy() const { return busy_; }
    // The last resumable run in the profile's language, and how many of its activities are done.
    std::optional<SkillPackRun> currentRun() const;
    int done() const;
    // Every activity is a built-in game available in the profile's language.
    bool canPlay() const;
    void play();
    void check();

private:
    QString language() const;
    void rebuild();
    async::OwnedTask load();
    async::OwnedTask playNext();
    async::OwnedTask takeCheck();

    SkillPackLaunch launch_;
    CheckPageFrame* frame_ = nullptr;
    std::optional<ArcadePlatformSnapshot> snapshot_;
    std::optional<QString> loadError_;
    bool busy_ = false;
};

void registerSkillPackScreen(ui::ScreenRegistry& registry);

// A game is available in a language when it is playable and offers the language.
bool arcadeGameAvailableIn(const ArcadeGameDefinition& game, const QString& language);

} // namespace tessaly::arcade
