#pragma once

#include "app/features/gamification/arcade/arcade_game_result.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

namespace tessaly::play {
class GameAudioController;
}

namespace tessaly::quandra {

class QuandraController;

// The word game's page behind everything: a pale cream wash with soft hills.
class QuandraBackdrop : public QWidget {
public:
    explicit QuandraBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A round button with an icon character and a label for assistive tools.
class QuandraRoundIconButton : public QPushButton {
public:
    QuandraRoundIconButton(const QString& icon, const QString& label, std::function<void()> action,
                           QWidget* parent = nullptr);
};

// The music and sound-effect switches of the game's audio.
class QuandraAudioToggles : public QWidget {
public:
    explicit QuandraAudioToggles(play::GameAudioController* audio, QWidget* parent = nullptr);

private:
    void refresh();
    play::GameAudioController* audio_;
    QPushButton* music_;
    QPushButton* effects_;
};

// A light rounded panel.
class QuandraLightPanel : public QFrame {
public:
    explicit QuandraLightPanel(QWidget* parent = nullptr);
};

// The large play button.
class QuandraPlayButton : public QPushButton {
public:
    QuandraPlayButton(const QString& label, std::function<void()> action,
                      QWidget* parent = nullptr);
};

// The play area: the hidden word, the misses left and the letter keys.
class QuandraGameContent : public QWidget {
public:
    explicit QuandraGameContent(QuandraController* game, QWidget* parent = nullptr);

private:
    void refresh();
    QuandraController* game_;
    QLabel* word_;
    QLabel* misses_;
    QLabel* tried_;
    QList<QPushButton*> keys_;
};

// The card of a finished word.
class QuandraResultCard : public QuandraLightPanel {
public:
    struct Actions {
        std::function<QWidget*()> extraContent;
        std::function<void()> retryStage; // shown only when given
        QString nextLabel;
        std::function<void()> next;
        std::function<void()> exit;
    };
    QuandraResultCard(const arcade::ArcadeGameResult& result, qint64 xpTotal,
                      const std::optional<QString>& message, Actions actions,
                      QWidget* parent = nullptr);
};

} // namespace tessaly::quandra
