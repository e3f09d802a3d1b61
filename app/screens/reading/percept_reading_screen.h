#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/rewards/section_reward_feedback.h"
#include "app/features/reading/pacing_clock.h"
#include "app/features/reading/perception_services.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tessaly::shared {
class AppVideoController;
}

namespace tessaly::reading {

// What the perceptual reading reads of its route arguments.
struct PerceptReadingArguments {
    qint64 pace = 0;
    bool untimed = false;
    QString story = QStringLiteral("N/A");
    std::optional<QString> sessionId;
    QString slug;
    std::function<QCoro::Task<gamification::SectionRewardFeedback>()> onSectionCompleted;

    static PerceptReadingArguments read(const QVariant& arguments);
};

// The story text as the page shows it: line ends unified, tabs widened, no-break spaces plain,
// each line's leading blanks dropped, the whole trimmed.
QString cleanPerceptText(const QString& raw);

// The rows of letter cells: every character in its own cell, a row too wide scaled to fit.
class LetterCellPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 24;
    static constexpr int kCellHeight = 42;

    explicit LetterCellPage(QWidget* parent = nullptr);
    void setText(const QString& text);
    const QStringList& rows() const { return rows_; }
    // The scale a row is drawn at for the current width (1 when it fits).
    double rowScale(int row) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scaleFor(int row, int width) const;
    QStringList rows_;
};

// A perception story read as one page of letter cells, against a pace or with a stopwatch.
class PerceptReadingScreen : public QWidget {
    Q_OBJECT
public:
    PerceptReadingScreen(std::shared_ptr<const PerceptionServices> services, QVariant arguments,
                         QWidget* parent = nullptr);
    ~PerceptReadingScreen() override;

    const PerceptReadingArguments& arguments() const { return args_; }
    const QString& pageText() const { return pageText_; }
    int wordCount() const { return int(words_.size()); }
    bool untimed() const { return args_.untimed; }
    bool finished() const { return finished_; }
    bool finishedEarly() const { return finishedEarly_; }
    bool rowSaved() const { return rowSaved_; }
    bool paused() const { return paused_; }
    bool readingRunning() const;
    std::optional<double> measuredPace() const { return measured_; }
    OneShot& completionTimer() { return *completion_; }
    LetterCellPage* page() const { return page_; }
    QString subtitleText() const;
    QString finishButtonText() const;

    // The finish button and Enter.
    void finishPressed();
    // The top bar's back arrow: closes with the finished flag.
    void backRequested();
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    async::OwnedTask initVideo();
    async::OwnedTask loadStory();
    void startFullPageMode();
    void scheduleTimedCompletion();
    void finishTimedReading();
    async::OwnedTask finishEarlyTimed();
    async::OwnedTask finishManual();
    QCoro::Task<void> persistResult(qint64 pace);
    QCoro::Task<void> saveResultRow(qint64 pace, double score);
    async::OwnedTask persistResultInBackground(qint64 pace);
    QCoro::Task<void> persistToStudent(qint64 pace);
    void showResult(bool early);
    void rebuildResult();

    std::shared_ptr<const PerceptionServices> services_;
    PerceptReadingArguments args_;
    std::optional<gamification::SectionRewardFeedback> feedback_;
    QString pageText_;
    QStringList words_;
    PacingClock timed_;
    std::unique_ptr<PacingClock> untimedClock_;
    OneShot* completion_;
    bool rearm_ = false;
    bool paused_ = false;
    bool finished_ = false;
    bool finishedEarly_ = false;
    bool rowSaved_ = false;
    bool finishing_ = false;
    std::optional<double> measured_;
    std::shared_ptr<shared::AppVideoController> video_;
    bool videoReady_ = false;

    QStackedWidget* body_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* subtitle_ = nullptr;
    LetterCellPage* page_ = nullptr;
    QPushButton* finishButton_ = nullptr;
    QWidget* resultHolder_ = nullptr;
};

} // namespace tessaly::reading
