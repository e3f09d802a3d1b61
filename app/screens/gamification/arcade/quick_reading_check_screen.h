#pragma once

#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/checks/quick_reading_check_run.h"
#include "app/ui/route_close.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::arcade {

class CheckPageFrame;

// The quick reading check as its opener launches it.
struct QuickReadingCheckLaunch {
    QuickReadingCheckInputs inputs;
    // The opener closes the page, then opens the Reading Booster pack.
    std::function<void()> onOpenPractice;
};
inline constexpr ui::ScreenArgumentKey<QuickReadingCheckLaunch> kQuickReadingCheckLaunch{
    "quickReadingCheck"};

// The full-screen page of the quick reading check: introduction, self-timed reading, the
// questions, then the results with their save. It closes with the result, saved or not, or with
// none when left before the last answer.
class QuickReadingCheckScreen : public QWidget, public app::RouteCloseGuard {
    Q_OBJECT
public:
    // Without a clock the system's; without a source the global generator.
    QuickReadingCheckScreen(QuickReadingCheckLaunch launch,
                            std::shared_ptr<ReadingCheckClock> clock = {},
                            QRandomGenerator* random = nullptr, QWidget* parent = nullptr);
    ~QuickReadingCheckScreen() override;

    QuickReadingCheckRun& run() const { return *run_; }
    // The header's back button.
    void leave();
    // Runs when the page closes, with the result there is; by default the navigator pops.
    void setCloseAction(std::function<void(std::optional<QuickReadingCheckResult>)> close) {
        close_ = std::move(close);
    }
    bool routeMayClose() override;

private:
    void rebuild();
    QWidget* introduction();
    QWidget* reading();
    QWidget* questions();
    QWidget* results();
    QString say(const char* en, const char* af) const;
    void closeWith(std::optional<QuickReadingCheckResult> result);
    async::OwnedTask askToLeave();

    QuickReadingCheckLaunch launch_;
    QuickReadingCheckRun* run_ = nullptr;
    CheckPageFrame* frame_ = nullptr;
    std::function<void(std::optional<QuickReadingCheckResult>)> close_;
    bool closing_ = false;
    bool asking_ = false;
};

void registerQuickReadingCheckScreen(ui::ScreenRegistry& registry);

} // namespace tessaly::arcade

Q_DECLARE_METATYPE(tessaly::arcade::QuickReadingCheckResult)
