#pragma once

#include "app/core/json.h"
#include "app/core/screen_keys.h"
#include "app/features/family_core/child_lesson_launch.h"
#include "app/features/family_player_home/child_lesson_preparation.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::family {

// The launch the "ChildLessonLaunch" page is pushed with.
inline constexpr ui::ScreenArgumentKey<ChildLessonLaunch> kChildLessonLaunchArgument{
    "childLessonLaunch"};

// Makes the lesson hub page once the reward account is in place.
using ChildLessonHubBuilder = std::function<QWidget*()>;

// The waiting page before a child's lesson: the rocket while the reward account is prepared,
// then the lesson hub in its place; the retry page when it could not be prepared, and only
// "Back" once the child's session changed.
class ChildLessonPreparationPage : public QWidget {
    Q_OBJECT
public:
    ChildLessonPreparationPage(ChildLessonPreparationOptions options, ChildLessonHubBuilder builder,
                               QWidget* parent = nullptr);
    ~ChildLessonPreparationPage() override;

    ChildLessonPreparation& preparation() { return *preparation_; }
    // The hub once built, else null.
    QWidget* hub() const { return hub_; }
    QWidget* rocket() const { return rocket_; }
    QLabel* status() const { return status_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* backButton() const { return back_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void applyTexts();
    void leave();

    std::unique_ptr<ChildLessonPreparation> preparation_;
    ChildLessonHubBuilder builder_;
    QStackedLayout* stack_ = nullptr;
    QWidget* failed_ = nullptr;
    QPointer<QWidget> rocket_;
    QPointer<QWidget> hub_;
    QLabel* title_ = nullptr;
    QLabel* centre_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* back_ = nullptr;
    QString shownStatus_;
    bool started_ = false;
};

// The lesson page ("ChildLessonLaunch"): the preparation while the signed-in scope is the one
// the lesson was opened under, else the "Your player changed" page in place of everything.
class ChildLessonLaunchPage : public QWidget {
    Q_OBJECT
public:
    ChildLessonLaunchPage(const ChildLessonLaunch& launch,
                          gamification::RewardAccountStore* accounts, ChildLessonHubBuilder builder,
                          const QString& languageCode, QWidget* parent = nullptr);

    const ChildLessonLaunch& launch() const { return launch_; }
    ChildLessonPreparationPage* preparationPage() const { return preparation_; }
    bool showsPreparation() const;

private:
    void refresh();

    ChildLessonLaunch launch_;
    QStackedLayout* stack_ = nullptr;
    ChildLessonPreparationPage* preparation_ = nullptr;
    QWidget* changed_ = nullptr;
};

// The mission launch scene over the window of `context`; the answer closes it (once).
std::function<void()> showChildLessonScene(QWidget* context);

// Pushes the "ChildLessonLaunch" page on the navigator of `from` and completes once it has left.
QCoro::Task<void> pushChildLessonPage(QPointer<QWidget> from, ChildLessonLaunch launch);

void registerChildLessonScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::family
