#pragma once

#include "app/core/owned_task.h"
#include "app/features/evaluation/models/evaluation_report.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/evaluation/models/evaluation_types.h"
#include "app/screens/evaluation/evaluation_screens.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

namespace tessaly::ui {
class SnackBarHost;
}
namespace tessaly::onboarding {
class VessaAssistantWidget;
}

namespace tessaly::evaluation {

class DomainSectionScreen;
class DominanceEyeMovementSectionScreen;
class EvaluationNotifier;
class EvaluationSaveStatusHolder;
class EvaluationSectionScreen;
class GradeReadingSection;
class SpellingSectionScreen;

// The therapist's step-by-step assessment of one learner: eight pages in a fixed order over the
// learner's evaluation notifier, which keeps every value on the device as it is typed; the page
// last shown is stored beside the evaluation.
class EvaluationLinearScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageCount = 8;
    static constexpr int kPageChangeMs = 220;
    static constexpr int kMessageMs = 4000;

    static inline const QString kRestoreFailed =
        QStringLiteral("Could not restore the evaluation. Retry before entering scores.");
    static inline const QString kSaveFailed =
        QStringLiteral("Could not save. Keep this evaluation open and retry.");
    static inline const QString kNewSaveFailed =
        QStringLiteral("Could not save the new evaluation. Your previous evaluation is retained. "
                       "Retry saving before continuing.");
    static inline const QString kRestored =
        QStringLiteral("Your saved evaluation has been restored.");
    static inline const QString kSaveBanner =
        QStringLiteral("Progress could not be saved. Keep this evaluation open and retry.");
    static inline const QString kNoStory =
        QStringLiteral("Assign a reading story to this student before testing.");

    EvaluationLinearScreen(std::shared_ptr<const EvaluationJourneyServices> services,
                           QString studentId, int grade, std::optional<QString> sessionId = {},
                           QWidget* parent = nullptr);
    ~EvaluationLinearScreen() override;

    // What the screen is at now.
    bool restoring() const { return restoring_; }
    QString restoreError() const { return restoreError_.value_or(QString()); }
    int currentPage() const { return currentPage_; }
    bool readingTestRunning() const { return readingTest_; }
    bool leavingAllowed() const { return leavingAllowed_; }
    bool pageChanging() const { return pageChanging_; }
    const std::optional<db::LearnerRow>& learnerRow() const { return learnerRow_; }
    EvaluationNotifier& notifier() const { return *notifier_; }
    QString messageText() const;
    // The page widget at an index (null before start-up has finished).
    QWidget* page(int index) const;

    // The buttons' and keys' operations.
    void goNext();
    void goPrevious();
    void startNewEvaluation();
    void saveAndExit();
    void startGradeReadingTest();
    void retrySave();
    // The lifecycle hook; connected to the application's state changes.
    void handleApplicationState(Qt::ApplicationState state);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    async::OwnedTask _initializeJourney();
    QCoro::Task<void> _loadStudentRow(bool updateProfile);
    QCoro::Task<bool> _saveProgress(std::optional<int> page = std::nullopt);
    async::OwnedTask _changePage(int target);
    async::OwnedTask _handleEnterAdvance();
    async::OwnedTask _openResults();
    async::OwnedTask _startNewEvaluation();
    async::OwnedTask _saveAndExit();
    async::OwnedTask _startGradeReadingTest();
    QCoro::Task<void> _applyReadingResult(ReadingEvaluationResult result, QString evaluationId);
    QString _liveBand(const EvaluationSession& session, EvaluationDomain domain,
                      std::optional<int> total) const;
    QString _t(const char* key) const;
    void _showEvaluationJourneyTip(const QString& title, const QString& text);

    void buildRestoringView();
    void buildReadyView();
    QFrame* buildAppBar(QWidget* content);
    void addSaveStatus(QWidget* top, QVBoxLayout* topColumn);
    void addStudentHeader(QWidget* top, QVBoxLayout* topColumn);
    QFrame* buildBottomBar(QWidget* content);
    void buildPageSlide();
    void buildAssistant(QWidget* content);
    void buildPages();
    void rebuild();
    void refreshStatus();
    void showRestoring();
    void showReady();
    void jumpTo(int page);
    void finishPageChange();
    bool isCurrentRoute() const;
    void message(const QString& text);
    void placePages();

    std::shared_ptr<const EvaluationJourneyServices> services_;
    QString studentId_;
    int grade_;
    std::optional<QString> sessionId_;
    std::shared_ptr<EvaluationNotifier> notifier_;
    std::shared_ptr<EvaluationSaveStatusHolder> saveStatus_;

    int currentPage_ = 0;
    bool restoring_ = true;
    std::optional<QString> restoreError_;
    bool readingTest_ = false;
    bool leavingAllowed_ = false;
    bool dialogOpen_ = false;
    bool pageChanging_ = false;
    std::optional<db::LearnerRow> learnerRow_;
    int pagesGrade_ = -1;

    QStackedWidget* views_ = nullptr;
    ui::SnackBarHost* snack_ = nullptr;
    // Restoring view.
    QLabel* restoreSpinner_ = nullptr;
    QLabel* restoreErrorLabel_ = nullptr;
    QPushButton* retry_ = nullptr;
    QToolButton* restoreBack_ = nullptr;
    // Ready view.
    onboarding::VessaAssistantWidget* assistant_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* startAnother_ = nullptr;
    QPushButton* saveExit_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QFrame* statusBanner_ = nullptr;
    QLabel* statusBannerText_ = nullptr;
    QPushButton* retrySave_ = nullptr;
    QLabel* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    std::array<QLabel*, 3> chips_{};
    QFrame* pathBanner_ = nullptr;
    QLabel* pathText_ = nullptr;
    QWidget* pageHost_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QVariantAnimation* slide_ = nullptr;

    EvaluationSectionScreen* oneMinute_ = nullptr;
    GradeReadingSection* reading_ = nullptr;
    DomainSectionScreen* form_ = nullptr;
    DomainSectionScreen* sequence_ = nullptr;
    DomainSectionScreen* auditory_ = nullptr;
    DomainSectionScreen* spacial_ = nullptr;
    DominanceEyeMovementSectionScreen* dominance_ = nullptr;
    SpellingSectionScreen* spelling_ = nullptr;
};

} // namespace tessaly::evaluation
