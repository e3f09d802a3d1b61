#pragma once

#include "app/core/owned_task.h"
#include "app/features/evaluation/models/evaluation_report.h"
#include "app/features/reading/pacing_clock.h"
#include "app/features/reading/reading_pacer.h"
#include "app/features/reading/reading_pages.h"
#include "app/features/reading/reading_services.h"
#include "app/features/reading/reading_session.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tessaly::reading {

class ReadingPageView;

// The paced reading of one story: word by word, line by line or a full page at a pace, or the
// manual full-page speed test; then the finished panel, which saves the reading and opens the
// comprehension questions.
class ReadingScreen : public QWidget {
    Q_OBJECT
public:
    ReadingScreen(std::shared_ptr<const ReadingServices> services, QVariantMap arguments,
                  QWidget* parent = nullptr);
    ~ReadingScreen() override;

    const ReadingArguments& arguments() const { return args_; }
    ReadingPacer& pacer() { return *pacer_; }
    const QString& storyText() const { return storyText_; }
    bool storyLoaded() const { return storyLoaded_; }
    bool started() const { return started_; }
    bool completed() const { return completed_; }
    bool resultSaved() const { return resultSaved_; }
    bool manualTestFinished() const { return manualTestFinished_; }
    // The pace, or the measured speed once the test has finished.
    qint64 wpm() const { return wpm_; }
    PacingClock& manualClock() { return manual_; }
    const std::optional<db::LearnerRow>& student() const { return student_; }
    bool showsHud() const;
    QString hudText() const;
    ReadingPageView* pageView() const { return view_; }

    void beginReading();
    void openComprehension();
    // Application lifecycle: not active pauses every clock and timer, active resumes them.
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    async::OwnedTask loadStory();
    void applyStoryText(const QString& raw);
    void startManualFullPageTest();
    void advanceManualFullPageTest();
    void goToPreviousManualFullPage();
    async::OwnedTask finishManualWpmTest();
    async::OwnedTask readingFinished();
    QCoro::Task<void> saveReadingResult();
    async::OwnedTask handOff();
    QCoro::Task<void> persistEvaluationReadingProgress(double speed);
    async::OwnedTask persistMeasuredWpm(qint64 wpm);
    async::OwnedTask persistTestedReadingSpeed(qint64 wpm);
    QCoro::Task<evaluation::ReadingEvaluationResult> buildEvaluationResultFromDb();
    void complete();
    void turnPage(int delta);
    void syncPagination();
    bool onLastManualPage() const;
    void refresh();
    void buildPage();
    QWidget* buildStartGate();
    QWidget* buildFinishedPanel();
    void placeHud();
    void focusAfterFrame();
    QString slugForHandOff() const;
    // A text of the screen in the learner's language, as the finished panel speaks it.
    QString text(const char* key, const QList<QPair<QString, QString>>& values = {}) const;

    std::shared_ptr<const ReadingServices> services_;
    ReadingArguments args_;
    std::optional<db::LearnerRow> student_;
    std::optional<QString> studentSlug_;
    qint64 wpm_ = 0;
    QString storyText_;
    int wordCount_ = 0;
    QStringList lines_;
    bool storyLoaded_ = false;
    bool started_ = false;
    bool completed_ = false;
    bool resultSaved_ = false;
    bool manualTestFinished_ = false;
    bool pausedForLifecycle_ = false;
    bool handingOff_ = false;
    ReadingPacer* pacer_;
    PacingClock manual_;
    PaginationCache pagination_;
    int storedLinesPerPage_ = -1;
    int storedPageCount_ = -1;

    QStackedWidget* body_ = nullptr;
    QWidget* finishedHolder_ = nullptr;
    ReadingPageView* view_ = nullptr;
    QWidget* hud_ = nullptr;
    QLabel* hudMode_ = nullptr;
    QLabel* hudWords_ = nullptr;
    QLabel* hudNext_ = nullptr;
    QWidget* barActions_ = nullptr;
    QWidget* hudStrip_ = nullptr;
    QLabel* gateMode_ = nullptr;
    QPushButton* previousPage_ = nullptr;
    QPushButton* nextPage_ = nullptr;
};

// Draws the current page of a running reading as its mode asks: the visible line, the word
// lens or the page's sentences.
class ReadingPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReadingPageView(QWidget* parent = nullptr) : QWidget(parent) {}

    struct Drawing {
        QString text;
        // Ranges drawn in black (or black at 87 %); the rest keeps its place, unseen.
        QList<std::pair<qsizetype, qsizetype>> visible;
        bool soft = false;
        double textScale = 1.0;
    };
    void setDrawing(Drawing drawing);
    const Drawing& drawing() const { return drawing_; }
    // The text a person sees.
    QString visibleText() const;

Q_SIGNALS:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Drawing drawing_;
};

} // namespace tessaly::reading
