#pragma once

#include "app/core/owned_task.h"
#include "app/features/play/hub/play_hub_services.h"
#include "app/features/play/hub/zave_dovudu_state.h"
#include "app/ui/screen_registry.h"
#include "app/ui/target_key.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;

namespace tessaly::play {

class GameAudioController;
class LessonEarningsCounter;

// The text helpers of the hub page.
namespace hub_text {
// The part after the last "/" or "\" of a trimmed path; none for a blank path.
std::optional<QString> fileName(const std::optional<QString>& path);
// "87" gives "87%", "87.25" "87.3%"; empty, "N/A", a percent or no number unchanged.
QString formatPercent(const QString& value);
QString readingModeLabel(const QString& mode);
QString narrationLanguageLabel(const QString& language);
QString firstName(const QString& name);
} // namespace hub_text

// The lesson hub of one learner ("/play"): the journey header, one card per lesson section, the
// lesson details, help, audio buttons, the earnings line and the finishing buttons.
class ZaveDovudu : public QWidget {
    Q_OBJECT
public:
    ZaveDovudu(const ui::ScreenContext& context, PlayHubServices services,
               ZaveDovuduOpening opening, QWidget* parent = nullptr);
    ~ZaveDovudu() override;

    ZaveDovuduState& state() { return *state_; }
    // The detail lines of a section's card, as its sheet lists them.
    QStringList detailLines(LessonSection section) const;
    QStringList setupPills() const;
    bool arcadeUnlocked() const;
    // The card of a section, none when the lesson leaves it out.
    QWidget* card(LessonSection section) const;
    QPushButton* finishButton() const { return finish_; }
    QPushButton* arcadeButton() const { return arcade_; }
    // The anchor of a guide name ("header", "details", a section id, ...), made on first use.
    QString lessonGuideKey(const QString& name);
    // The coach marks' handle on that anchor, bound to its control while the hub page shows it.
    onboarding::TargetKey guideTarget(const QString& name);
    // The assistant's help with its walkthroughs (the help button).
    async::OwnedTask showLessonHelp();
    void showNotice(const QString& text);
    void showPracticeOffer(const QString& text, std::function<void()> onPractice);
    const QString& lastNotice() const { return lastNotice_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildWaiting();
    QWidget* buildMissingStory();
    QWidget* buildHub();
    void layoutCards();
    void openDetails(const QString& title, const QStringList& lines);
    void openSetup();
    QString anchor(QWidget* widget, const QString& name);
    void leave();
    void refreshAudioButtons();

    ui::ScreenContext context_;
    PlayHubServices services_;
    std::shared_ptr<PlayHubRewards> rewards_;
    std::shared_ptr<ZaveDovuduState> state_;
    std::shared_ptr<ArcadeAudioService> audioService_;
    std::unique_ptr<GameAudioController> audio_;
    QHash<QString, QString> guideKeys_;
    std::map<QString, onboarding::TargetKey> guideTargets_;
    QHash<int, QWidget*> cards_;
    QStackedLayout* stack_ = nullptr;
    QWidget* page_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* cardHolder_ = nullptr;
    QPushButton* finish_ = nullptr;
    QPushButton* arcade_ = nullptr;
    QToolButton* music_ = nullptr;
    QToolButton* sounds_ = nullptr;
    QWidget* offer_ = nullptr;
    QString lastNotice_;
    bool started_ = false;
    bool leaving_ = false;
};

void registerPlayHubScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::play
