#pragma once

#include "app/api/session_links.h"
#include "app/core/owned_task.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/models/reading_report_info.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/features/report_cards/report_card_record.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/report_sources.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tessaly::report_cards {

class ReadingReportEditor;
class ReportFieldControls;

// The text a person reads for a failed report action: reportFailure's message.
QString reportActionError(const std::exception_ptr& error);

// Hands a report's PDF to a print dialog under a job name: true once the pages went to the
// printer, false when the person cancelled. A failure to print throws.
using ReportPrinter =
    std::function<QCoro::Task<bool>(QByteArray pdf, QString jobName, QPointer<QWidget> over)>;
// The platform's print dialog with every page of the document fitted on the chosen paper.
QCoro::Task<bool> printReportWithDialog(QByteArray pdf, QString jobName, QPointer<QWidget> over);

// Opens the learner-evaluation editor for an existing evaluation: the saved evaluation, or none
// when it was closed without saving.
struct EvaluationEdit {
    std::shared_ptr<evaluation::CorvantaStudentApi> api;
    std::shared_ptr<api::SessionScopeLink> scope;
    QString studentSlug;
    QString studentName;
    int grade = 0;
    QString gradeLabel;
    evaluation::StudentEvaluation evaluation;
};
using EvaluationEditorOpener =
    std::function<QCoro::Task<std::optional<evaluation::StudentEvaluation>>(
        EvaluationEdit edit, QPointer<QWidget> over)>;
// The editor in a dialog of its own over `over`.
QCoro::Task<std::optional<evaluation::StudentEvaluation>>
editEvaluationInDialog(EvaluationEdit edit, QPointer<QWidget> over);

// What the opener hands the review dialog.
struct ReportReviewInputs {
    ReportStudent student;
    ManagedReportType type = ManagedReportType::reading;
    std::shared_ptr<ReportManagementService> service;
    std::optional<ReportCardRecord> record;
    QList<ReportCardRecord> saved;
    QString term; // blank for none
    std::optional<int> year;
    std::optional<QString> selectedEvaluationSlug;
    std::optional<ReportSubmission> pending;
    std::optional<QString> position; // the learner's place in a run
    // Throws the opener's own text once its account is no longer current.
    ReportCheck check;
    std::function<void(const ReportCardRecord&)> replace;
    std::function<void(const QList<ReportSource>&)> cacheSources;
    // Given: the opener runs the submission (the dialog only validates and hands it over).
    // Absent: the dialog runs it and stays open, busy, until it is done.
    std::function<void(const ReportSubmission&)> submit;
    ReportPrinter printer = printReportWithDialog;
    EvaluationEditorOpener editEvaluation = editEvaluationInDialog;
    std::shared_ptr<api::SessionScopeLink> scope; // for the evaluation editor
};

// "View & Edit" of one learner's report of one type: the synced evaluation it is made from, its
// title, term and year, for a Reading Report its figures (current values following the lesson
// progress unless typed), the saved PDF, and Submit, Generate & Share or Generate & Print. Once
// the account changes it empties itself and stays dead until closed.
class ReportReviewDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 850;
    static constexpr int kPreviewHeight = 450;
    static constexpr int kTitleLength = 200;
    static constexpr int kTermLength = 80;

    // The field keys in the order they are filled.
    static const QStringList& fieldKeys();
    // The three values that follow the lesson progress.
    static const QStringList& currentKeys();

    explicit ReportReviewDialog(ReportReviewInputs inputs, QWidget* parent = nullptr);
    ~ReportReviewDialog() override;

    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    bool confirmed() const { return confirmed_; }
    bool unsavedChanges() const { return unsaved_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& notice() const { return notice_; }
    const std::optional<ReportCardRecord>& report() const { return report_; }
    const QList<ReportCardRecord>& saved() const { return saved_; }
    const QList<ReportSource>& sources() const { return sources_; }
    const std::optional<ReportSource>& source() const { return source_; }
    const std::optional<ReadingReportProgress>& lessonProgress() const { return progress_; }
    const QSet<QString>& manualKeys() const { return manual_; }
    ReportFieldControls* fields() const { return fields_; }
    const QByteArray& preview() const { return preview_; }
    QString titleText() const;
    QString termText() const;
    QString yearText() const;
    ReadingReportEditor* editor() const { return editor_; }

    // The dialog is open under the account it was opened for.
    bool current() const;
    // Throws the opener's account text, else the dialog's own, unless current.
    void check() const;

    void chooseSource(const QString& key);
    void runAction(ReportAction action);
    void editEvaluation();
    // The submission the form holds now; none when it does not validate.
    std::optional<ReportSubmission> buildSubmission(ReportAction action);

    void reject() override;

signals:
    // After the first load, an action or an evaluation edit ends (for those who wait on it).
    void settled();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    async::OwnedTask _load();
    void _watchLessonProgress();
    void _applyLessonProgress(bool reset = false);
    void _fillFields();
    async::OwnedTask _preview();
    async::OwnedTask _action(ReportAction action);
    async::OwnedTask _editCorvanta();
    void _scopeChanged();
    void takeReport(const std::optional<ReportCardRecord>& found, bool titleFromSource);
    void setTitleTermYear(const QString& title, const QString& term, const QString& year);
    bool validateForm();
    void dropPreview();
    void setBusy(bool busy);
    void setError(std::optional<QString> text);
    void manualEdit(const QString& key);
    void useLessonProgress();
    void rebuildSource();
    void rebuildEditor();
    void refresh();
    void showPreview();
    void finishWith(bool success);
    QString text(const char* key) const;
    QString typeLabel() const;
    std::function<void()> checker() const;

    ReportReviewInputs in_;
    int revision_;
    bool closed_ = false;
    bool dead_ = false;
    bool afrikaans_ = false;

    std::optional<ReportCardRecord> report_;
    QList<ReportCardRecord> saved_;
    QList<ReportSource> sources_;
    std::optional<ReportSource> source_;
    std::optional<ReadingReportProgress> progress_;
    SectionWatch progressWatch_;
    bool progressLoading_ = false;
    bool progressUnavailable_ = false;
    QSet<QString> manual_;
    bool loading_ = true;
    bool busy_ = false;
    bool unsaved_ = false;
    bool confirmed_ = false;
    std::optional<QString> error_;
    std::optional<QString> notice_;
    QByteArray preview_;
    int previewRun_ = 0;

    ReportFieldControls* fields_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* learner_ = nullptr;
    QToolButton* close_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* intro_ = nullptr;
    QLabel* noticeLabel_ = nullptr;
    QLabel* sourceHeading_ = nullptr;
    QComboBox* sourceChoice_ = nullptr;
    QLabel* noSources_ = nullptr;
    QWidget* sourceDetail_ = nullptr;
    QVBoxLayout* sourceDetailLayout_ = nullptr;
    QWidget* form_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* term_ = nullptr;
    QLineEdit* year_ = nullptr;
    QLabel* titleMessage_ = nullptr;
    QLabel* yearMessage_ = nullptr;
    QVBoxLayout* editorHolder_ = nullptr;
    ReadingReportEditor* editor_ = nullptr;
    QString editorSessionId_;
    QWidget* previewBox_ = nullptr;
    QComboBox* previewFormat_ = nullptr;
    QScrollArea* previewScroll_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* unsavedLabel_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* share_ = nullptr;
    QPushButton* print_ = nullptr;
    bool settingTitle_ = false;
};

// Opens the dialog over `over`: true after a successful action, nothing when it was closed
// otherwise.
QCoro::Task<std::optional<bool>> showReportReviewDialog(QWidget* over, ReportReviewInputs inputs);

} // namespace tessaly::report_cards
