#pragma once

#include "app/screens/gamification/arcade/widgets/mission_board_parts.h"

#include <QWidget>

namespace tessaly::arcade {

class CognitivePatternView;

// One generated cognitive trial: its challenge heading, the patterns to remember or compare, the
// rule, frame and flanking words of the colour game, and the answers.
class CognitiveMissionBoard : public QWidget {
    Q_OBJECT
public:
    explicit CognitiveMissionBoard(MissionBoardInputs inputs, QWidget* parent = nullptr);

    // Two columns for exactly four options in at least 260 of width; else one.
    static int columns(int optionCount, int width);
    CognitivePatternView* pattern(const QString& track, int size, QWidget* parent) const;
    QString tr(const QString& english, const QString& afrikaans) const {
        return inputs_.tr(english, afrikaans);
    }

    MissionOptionGrid* options() const { return options_; }
    QWidget* prompt() const { return prompt_; }
    // The target and signal halves of the radar game, or none.
    QWidget* comparison() const { return comparison_; }

private:
    MissionBoardInputs inputs_;
    MissionOptionGrid* options_ = nullptr;
    QWidget* prompt_ = nullptr;
    QWidget* comparison_ = nullptr;
};

} // namespace tessaly::arcade
