#pragma once

#include "app/features/gamification/arcade/arcade_mission_trial.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;

namespace tessaly::arcade {

class MissionOptionButton;

// What a mission board shows and what it reports.
struct MissionBoardInputs {
    ArcadeMissionTrial trial;
    QString gameId;
    QString language;
    int roundIndex = 0; // answers already given
    int total = 8;
    bool preview = false; // the sequence is being shown to be remembered
    bool pending = false; // an answer waits to be saved
    bool saving = false;  // an answer is being saved
    std::function<void(QString option)> onAnswer;
    std::function<void()> onRetry;

    bool afrikaans() const { return language == QLatin1String("af"); }
    QString tr(const QString& english, const QString& afrikaans) const {
        return this->afrikaans() ? afrikaans : english;
    }
};

// The answer buttons of a board in one or two columns, by a rule of the width.
class MissionOptionGrid : public QWidget {
    Q_OBJECT
public:
    MissionOptionGrid(QList<MissionOptionButton*> buttons, std::function<int(int width)> columns,
                      QWidget* parent = nullptr);
    const QList<MissionOptionButton*>& buttons() const { return buttons_; }
    int columnsAt(int width) const { return columns_(width); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int arrange(int width, bool apply) const;
    QList<MissionOptionButton*> buttons_;
    std::function<int(int)> columns_;
};

// A thin busy bar while an answer is saved.
QProgressBar* missionBusyBar(QWidget* parent);
// A label in the board's look.
QLabel* missionLabel(const QString& text, const QString& style, QWidget* parent,
                     Qt::Alignment alignment = Qt::AlignCenter);
// Announces a label as a live region: its name changes, which screen readers read.
void announce(QWidget* region, const QString& text);

} // namespace tessaly::arcade
