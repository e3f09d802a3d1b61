#pragma once

#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/db_helper/learner_row.h"
#include "app/features/report_cards/report_card_area.h"
#include "app/features/report_cards/report_card_generation.h"
#include "app/features/report_cards/report_card_sections.h"
#include "app/onboarding/coachmark_runner.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tessaly::evaluation {
struct SavedEvaluationServices;
class EvaluationSession;
} // namespace tessaly::evaluation
namespace tessaly::gamification {
struct StudentGameSummary;
template <class T> class RewardsDisplayState;
} // namespace tessaly::gamification
namespace tessaly::report_cards {
struct ReportReviewInputs;
struct LessonHistoryServices;
class ReportCardFileService;
class ReportManagementService;
class TessalyReadingReportService;
class TessalyReadingSkillsTestService;
} // namespace tessaly::report_cards
namespace tessaly::shared {
class DashboardViewModeController;
class DashboardViewScope;
struct DashboardPalette;
} // namespace tessaly::shared
namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::report_card {

struct SharedReportsLinks;
struct SharedReportsSelection;

using GameSummaryState = gamification::RewardsDisplayState<gamification::StudentGameSummary>;

// What the report area uses, built once by the composition root.
struct ReportCardScreenServices {
    std::shared_ptr<report_cards::ReportCardProviders> providers;
    std::shared_ptr<const report_cards::LessonHistoryServices> lessonHistory;
    report_cards::ReportCardLearnerSources learner;
    // The learner's centre row (by the learner, else by its franchise id); none when unknown.
    std::function<QCoro::Task<std::optional<QVariantMap>>(QString slug, QString franchiseId)>
        franchise;
    // The stored login session's centre name.
    std::function<QCoro::Task<QString>()> sessionCentreName;
    report_cards::ResultDeleter deleteResult;
    // The learner's game summary; none: the figures stay "--".
    std::function<std::shared_ptr<GameSummaryState>(QString slug)> gameSummary;
    std::shared_ptr<shared::DashboardViewModeController> look;
    // The assessments view and the report card info editor; none: both say so.
    std::shared_ptr<const evaluation::SavedEvaluationServices> evaluations;
    // The report files on this computer: the shared reports' copies; none: viewing and saving
    // say they are not available.
    std::shared_ptr<report_cards::ReportCardFileService> files;
    // Makes the report management service behind "Review / approve"; the screen makes it once,
    // when first asked, and keeps it. None: the screen offers no review.
    std::function<std::shared_ptr<report_cards::ReportManagementService>()> reports;
    // The bundle folder generated documents read their fonts and pictures from; empty: the
    // application's own.
    QString documentBundle;
    // Scroll positions and the open state of "Games and rewards", kept for the run.
    std::shared_ptr<QHash<QString, int>> remembered = std::make_shared<QHash<QString, int>>();
};
inline constexpr ui::ScreenServiceKey<ReportCardScreenServices> kReportCardScreenServices{
    "reportCardScreen"};

// One learner's report area for centre staff: header, navigation between five views, load status
// and the chosen view's content.
class ReportCardScreen : public QWidget {
    Q_OBJECT
public:
    ReportCardScreen(std::shared_ptr<const ReportCardScreenServices> services, QString studentId,
                     const QString& languageCode = {}, QWidget* parent = nullptr);
    ~ReportCardScreen() override;

    const QString& studentId() const { return studentId_; }
    const QString& segment() const { return segment_; }
    QString viewKey() const { return report_cards::reportViewKey(segment_); }
    const std::optional<QString>& typeFilter() const { return typeFilter_; }
    const QStringList& selectedSessionKeys() const { return selected_; }
    const std::optional<db::LearnerRow>& student() const { return student_; }
    QString studentDisplayName() const;
    bool refreshing() const;
    bool issue() const;
    // The rows as shown: all newest first, and the play sessions.
    const db::SqlRows& allRows() const { return rows_; }
    const QList<report_cards::PlaySession>& sessions() const { return sessions_; }

    void setSegment(const QString& viewKey);
    void setTypeFilter(std::optional<QString> key);
    void toggleSession(const QString& key);
    void selectAllSessions();
    void clearSessions();
    void refreshReportCard();
    // The four help guides in order: title, and the action that runs it.
    struct HelpGuide {
        QString title, description, icon;
        std::function<void()> run;
    };
    QList<HelpGuide> helpGuides();
    // Switches to the guide's view first, then shows its step.
    async::OwnedTask runGuide(int index);

    // The widgets tours and tests find.
    QWidget* headerCard() const { return header_; }
    QWidget* sharedReportsPanel() const { return sharedPanel_; }
    QWidget* evaluationsPanel() const { return evaluationsPanel_; }

    // The actions behind the buttons; each asks, deletes, reloads and says what happened.
    async::OwnedTask deleteResult(QVariantMap row);
    async::OwnedTask deleteLesson(db::SqlRows rows);
    async::OwnedTask deleteSelectedSessions();
    void showTypeDetails(const QString& title, const db::SqlRows& rows, const QString& filterKey);
    async::OwnedTask updateReportCardInfo();
    // The generators of the shared reports: each lists the learner's evaluations, asks, builds,
    // stores and says what happened.
    async::OwnedTask generateReadingReport();
    async::OwnedTask generateSkillsTest();
    async::OwnedTask generateFromCorvanta();
    // Throws "The active account changed. ..." once the account or centre is not the one the
    // screen opened with; the review dialog and the info editor use it too.
    void checkGeneratorScope() const;
    bool generatorScopeCurrent() const;
    const report_cards::GeneratorSources& generatorSources() const { return generatorSources_; }
    report_cards::ReportStudent generatorStudent() const;

signals:
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString text(const char* key) const;
    QString shown(const QString& english) const;
    const shared::DashboardPalette& dashboardPalette() const;
    void watchSources();
    void resultsArrived(const report_cards::ResultsSection& section);
    void learnerArrived(const QVariantMap& map);
    void rebuildSoon();
    void rebuild();
    void rememberScroll();
    void restoreScroll();
    void extendLazyList();
    QWidget* statusPanel(QWidget* parent);
    QWidget* navigationCard(QWidget* parent);
    QWidget* headerSummary(QWidget* parent);
    QWidget* gamesSection(QWidget* parent);
    void addResultsRegion(QVBoxLayout* column, QWidget* parent, bool overview);
    void addSessionsRegion(QVBoxLayout* column, QWidget* parent);
    void addSharedRegion(QVBoxLayout* column, QWidget* parent);
    void addEvaluationsRegion(QVBoxLayout* column, QWidget* parent);
    QWidget* resultCard(const QVariantMap& row, QWidget* parent);
    QWidget* sessionCard(const report_cards::PlaySession& session, int number, QWidget* parent);
    QCoro::Task<bool> confirm(QString name, QString title, QString body);
    QCoro::Task<void> lessonDeletion(db::SqlRows rows);
    void notice(const QString& text, int ms = 4000);
    async::OwnedTask loadStudent();
    async::OwnedTask streamLearner();
    QCoro::Task<std::optional<evaluation::EvaluationSession>>
    editReportCardInfo(evaluation::EvaluationSession session);
    QCoro::Task<std::optional<evaluation::EvaluationSession>>
    pickEvaluation(QList<evaluation::EvaluationSession> sessions);
    QCoro::Task<QList<evaluation::EvaluationSession>> availableGeneratorSessions();
    QCoro::Task<void> generateReadingReportFromSession(evaluation::EvaluationSession session,
                                                       bool refreshCurrent);
    QCoro::Task<std::optional<report_cards::ReportCardDraftInput>>
    showCreateReportDialog(QString reportType, QString defaultTitle);
    QCoro::Task<report_cards::ReadingReportProgress>
    reportCardProgress(evaluation::EvaluationSession session);
    report_cards::GeneratedReportStore generatedReportStore() const;
    std::shared_ptr<report_cards::ReportManagementService> reportService();
    QCoro::Task<void> openReview(report_cards::ReportReviewInputs in);
    report_cards::GeneratorSources generatorSources_;
    std::optional<QString> generatorMessage_;
    std::shared_ptr<const report_cards::TessalyReadingReportService> readingPdf_;
    std::shared_ptr<const report_cards::TessalyReadingSkillsTestService> skillsPdf_;

    std::shared_ptr<const ReportCardScreenServices> services_;
    QString studentId_;
    // The shared reports' links and their selection, kept across rebuilds.
    std::shared_ptr<SharedReportsLinks> sharedLinks_;
    std::shared_ptr<SharedReportsSelection> sharedSelection_;
    std::shared_ptr<SharedReportsLinks> sharedReportsLinks();
    std::shared_ptr<report_cards::ReportManagementService> reports_;
    bool reviewing_ = false;
    async::OwnedTask reviewReport(report_cards::ReportCardRecord record);
    int scopeRevision_;
    bool afrikaans_ = false;
    QString segment_ = QStringLiteral("Both");
    std::optional<QString> typeFilter_;
    QStringList selected_;
    // The learner as last streamed, else as the file had it.
    std::optional<db::LearnerRow> student_;
    std::optional<QVariantMap> franchise_;
    QString sessionCentreName_;

    std::unique_ptr<report_cards::ReportCardProviders::ResultsWatch> resultsWatch_;
    std::unique_ptr<report_cards::ReportCardProviders::ListWatch> sharedWatch_;
    std::optional<report_cards::ResultsSection> results_;
    std::optional<report_cards::ListSection> shared_;
    db::SqlRows rows_;
    // The learner's metrics over rows_, built once per change of the rows or the learner.
    mutable std::optional<db::StudentResultMetrics> metrics_;
    const db::StudentResultMetrics& metrics() const;
    db::LearnerRow learnerForHeader() const;
    std::optional<QVariantMap> studentRow() const;
    QList<report_cards::PlaySession> sessions_;
    std::shared_ptr<GameSummaryState> game_;
    int learnerGeneration_ = 0;
    onboarding::TargetKey headerKey_, sharedKey_, evaluationsKey_;
    QPointer<QWidget> refresh_;
    bool restoring_ = false;
    // An issue seen before a refresh stays shown until the refresh has its answer.
    bool staleIssue_ = false;

    shared::DashboardViewScope* scope_ = nullptr;
    QWidget* page_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* sharedPanel_ = nullptr;
    QWidget* evaluationsPanel_ = nullptr;
    ui::SnackBarHost* notices_ = nullptr;
    bool rebuildQueued_ = false;
    int builtWidth_ = 0;
    // The lazily built list of the view: what is left to build and where it goes.
    struct LazyList {
        QPointer<QVBoxLayout> layout;
        QPointer<QWidget> parent;
        std::function<QWidget*(int index, QWidget* parent)> build;
        int count = 0;
        int built = 0;
    } lazy_;
};

} // namespace tessaly::report_card
