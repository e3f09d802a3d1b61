#pragma once

#include "app/core/screen_keys.h"
#include "app/features/family_presentation/family_records.h"
#include "app/widgets/player_portrait.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::family {

class FamilyBubble;
class LearningProviderMark;

// The world a pushed `LearningWorldScreen` shows.
inline constexpr ui::ScreenArgumentKey<LearningWorld> kLearningWorldArgument{"learningWorld"};
inline const QString kLearningWorldScreen = QStringLiteral("LearningWorldScreen");

// The world's logo mark (72): the provider's mark in the world's colour, its attention flag
// the world's; a world without an identity is drawn from its own name and logo address.
LearningProviderMark* learningWorldMark(const LearningWorld& world,
                                        std::shared_ptr<http::HttpTransport> transport,
                                        int size = 72);

// One bubble per world ("world-" + key). A tap pushes the world's page while the scope the
// bubbles were built in still holds.
class LearningWorldBubbles : public QWidget {
    Q_OBJECT
public:
    LearningWorldBubbles(std::vector<LearningWorld> worlds,
                         widgets::LearnerComponentServices services, QWidget* parent = nullptr);

    const std::vector<FamilyBubble*>& bubbles() const { return bubbles_; }
    // The world of a bubble that the last tap opened; empty when the tap was ignored.
    QString lastOpened() const { return lastOpened_; }

private:
    void open(const LearningWorld& world);

    std::vector<FamilyBubble*> bubbles_;
    widgets::LearnerComponentServices services_;
    int revision_;
    QString lastOpened_;
};

// The "Learning Worlds" section of the parent's family home.
class LearningWorldPortal : public QWidget {
    Q_OBJECT
public:
    LearningWorldPortal(std::vector<LearningWorld> worlds, std::function<void()> onConnect,
                        widgets::LearnerComponentServices services, QWidget* parent = nullptr);

    bool showsChanged() const { return changed_; }
    QPushButton* connectButton() const { return connect_; }

private:
    void rebuild();

    std::vector<LearningWorld> worlds_;
    std::function<void()> onConnect_;
    widgets::LearnerComponentServices services_;
    const int revision_;
    bool changed_ = false;
    QWidget* body_ = nullptr;
    QPushButton* connect_ = nullptr;
};

// The page of one world.
class LearningWorldScreen : public QWidget {
    Q_OBJECT
public:
    LearningWorldScreen(LearningWorld world, widgets::LearnerComponentServices services,
                        QWidget* parent = nullptr);

    bool showsChanged() const { return changed_; }

private:
    void rebuild(bool force = false);
    QWidget* buildWorld();

    LearningWorld world_;
    widgets::LearnerComponentServices services_;
    const int revision_;
    int bodyRevision_;
    bool changed_ = false;
    QVBoxLayout* holder_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* shell_ = nullptr;
};

void registerLearningWorldScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::family
