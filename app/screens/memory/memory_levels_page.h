#pragma once

#include "app/core/owned_task.h"
#include "app/screens/memory/memory_game_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::screens {

// The Daroru Vera's twenty levels, from 2 × 2 cards to 8 × 8: level 1 is open, each finished
// level opens the next. A level opens its board (the saved picture board when there is one)
// as a new page; the page list reloads when the board closes. Route "/memoryLevels" with
// `studentSlug` and `playerName`; the arcade's launcher gives the result callback, a wrapper for
// the boards it opens and the practice-only flag.
class MemoryLevelsPage : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        MemoryGameScreen::ResultCallback onResult;
        std::function<QWidget*(QWidget* game)> wrap;
        bool practiceOnly = false;
    };

    MemoryLevelsPage(std::shared_ptr<const MemoryGameServices> services, QVariantMap arguments,
                     Inputs inputs, QWidget* parent = nullptr);

    // The route's player: its `studentSlug`, else the guest.
    static QString playerOf(const QVariantMap& arguments);
    const QString& playerSlug() const { return player_; }
    const memory::MemoryProgressSnapshot& progress() const { return snapshot_; }
    bool loaded() const { return loaded_; }
    // Opens a level's board as the level buttons do; nothing for a locked level.
    void openLevel(int level);
    void reload();

private:
    async::OwnedTask load();
    void showLevels();
    QString bi(const char* english, const char* afrikaans) const;

    std::shared_ptr<const MemoryGameServices> services_;
    QVariantMap arguments_;
    Inputs inputs_;
    QString player_;
    QString name_;
    bool afrikaans_ = false;
    std::shared_ptr<memory::MemoryProgressStore> store_;
    memory::MemoryProgressSnapshot snapshot_;
    bool loaded_ = false;
    int generation_ = 0;
    QLabel* heading_ = nullptr;
    QLabel* notice_ = nullptr;
    QGridLayout* grid_ = nullptr;
};

} // namespace tessaly::screens
