#pragma once

#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/checks/arcade_check_capture.h"
#include "app/ui/route_close.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::arcade {

class CheckPageFrame;

// Stores a module's finished round in the check and answers the practice XP (always 0).
using ArcadeCheckSink = std::function<QCoro::Task<qint64>(ArcadeGameSession)>;

// A module check as its opener launches it.
struct ArcadeAssessmentLaunch {
    ArcadeCheckInputs inputs;
    // Stores the complete check.
    std::function<QCoro::Task<void>(ArcadeAssessmentResult)> onSave;
    // The page one module is played on; it hands its finished round to the sink once.
    std::function<QWidget*(const ArcadeGameDefinition&, ArcadeCheckSink)> moduleBuilder;
};
inline constexpr ui::ScreenArgumentKey<ArcadeAssessmentLaunch> kArcadeAssessmentLaunch{
    "arcadeAssessment"};

// The page of a module check: its modules played one after another on pages of their own,
// each round captured and held to the check's protocol, then the whole check saved at once.
// It closes with the saved result, or with none when left before saving.
class ArcadeAssessmentScreen : public QWidget, public app::RouteCloseGuard {
    Q_OBJECT
public:
    // ArcadeArgumentError "This Arcade check is not available." for a check that cannot run.
    explicit ArcadeAssessmentScreen(ArcadeAssessmentLaunch launch, QWidget* parent = nullptr);

    const ArcadeCheckCapture& capture() const { return capture_; }
    const std::optional<ArcadeAssessmentResult>& result() const { return result_; }
    bool saving() const { return saving_; }
    bool saved() const { return saved_; }
    const std::optional<QString>& error() const { return error_; }
    bool afrikaans() const { return capture_.inputs().language == u"af"; }

    // The opener rebuilt the page with these inputs (its player may have changed).
    void setInputs(const ArcadeCheckInputs& inputs);
    void nextModule();
    void save();
    void leave();
    void setCloseAction(std::function<void(std::optional<ArcadeAssessmentResult>)> close) {
        close_ = std::move(close);
    }
    bool routeMayClose() override;

    static QCoro::Task<qint64> captureInto(QPointer<ArcadeAssessmentScreen> screen, int position,
                                           ArcadeGameSession session);

private:
    void rebuild();
    QString say(const char* en, const char* af) const;
    async::OwnedTask playModule();
    async::OwnedTask saveCheck();
    async::OwnedTask askToLeave();
    void closeWith(std::optional<ArcadeAssessmentResult> result);

    ArcadeAssessmentLaunch launch_;
    ArcadeCheckCapture capture_;
    CheckPageFrame* frame_ = nullptr;
    std::optional<ArcadeAssessmentResult> result_;
    bool saving_ = false;
    bool saved_ = false;
    bool resultRefused_ = false;
    bool asking_ = false;
    bool closing_ = false;
    std::optional<QString> error_;
    std::function<void(std::optional<ArcadeAssessmentResult>)> close_;
};

void registerArcadeAssessmentScreen(ui::ScreenRegistry& registry);

} // namespace tessaly::arcade

Q_DECLARE_METATYPE(tessaly::arcade::ArcadeAssessmentResult)
