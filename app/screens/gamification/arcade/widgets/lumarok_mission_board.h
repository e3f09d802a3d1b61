#pragma once

#include "app/features/gamification/arcade/lumarok_expedition.h"
#include "app/screens/gamification/arcade/widgets/mission_board_parts.h"

#include <QWidget>

namespace tessaly::arcade {

// One trial of a mission that is no cognitive trial, in its expedition's look: the crew member,
// the route, the instrument panel with the story, rule, cargo or prompt, and the answers.
class LumarokMissionBoard : public QWidget {
    Q_OBJECT
public:
    LumarokMissionBoard(LumarokExpedition expedition, MissionBoardInputs inputs,
                        QWidget* parent = nullptr);

    // Two columns for exactly four options shorter than 19 characters in at least 280 of width,
    // while the text scale keeps 14 at 21 or less; else one.
    static int columns(const QStringList& options, int width, double textScale);

    MissionOptionGrid* options() const { return options_; }
    QWidget* prompt() const { return prompt_; }

private:
    QWidget* makePrompt(QWidget* parent);

    LumarokExpedition expedition_;
    MissionBoardInputs inputs_;
    MissionOptionGrid* options_ = nullptr;
    QWidget* prompt_ = nullptr;
};

} // namespace tessaly::arcade
