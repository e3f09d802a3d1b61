#pragma once

#include "app/core/owned_task.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/evaluation/store/evaluation_report_list_cache.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::evaluation {

// One report file the list downloads.
struct ReportCardDownloadOption {
    QString label, formatLabel, reportType, format;
    QString name() const { return label + QStringLiteral(" (") + formatLabel + u')'; }
    static const QList<ReportCardDownloadOption>& all();
};

// The label and colour of a stored sync status: the label compares exactly, the colour ignores
// case and blanks.
QString evaluationSyncLabel(const QString& status);
QColor evaluationSyncColour(const QString& status);
QString evaluationPathLabel(EvaluationPath path);
// One colour per learner key.
QColor evaluationRowTone(const QString& key);
// No remote evaluation slug and not synced: the copy on this device is the only one, so deleting
// it leaves none anywhere.
bool isDeviceOnlyEvaluation(const EvaluationSession& session);
// "2024-03-07 09:05", from the stored time without zone conversion.
QString evaluationRowDate(const QDateTime& time);

// "Report Card Records": the evaluation sessions saved on this device for a centre or a learner,
// with search, filters, selection and each session's results, report files, edit, report-card
// details and removal. Nothing is ever deleted on the remote service.
class EvaluationReportList : public QWidget {
    Q_OBJECT
public:
    struct Config {
        std::optional<QString> studentId;
        std::optional<QString> franchiseId;
        bool showStudentNames = true;
        bool canonicalOnly = false;
        bool useDashboardPalette = false;
    };

    EvaluationReportList(std::shared_ptr<const SavedEvaluationServices> services, Config config,
                         QWidget* parent = nullptr);
    ~EvaluationReportList() override;

    // A new scope: the learner lookups are forgotten and the new scope loads afresh.
    void setConfig(Config config);
    const Config& config() const { return config_; }
    EvaluationReportListArgs args() const;

    void refresh();

    // Search, filters and selection as the controls set them.
    void setSearch(const QString& text);
    void setPathFilter(const QString& value);
    void setSyncFilter(const QString& value);
    void setDateOrder(const QString& value);
    void toggleSelected(const QString& sessionId);
    void selectAll();
    void clearSelection();
    void deleteSelected();

    // The row actions.
    void openResults(const QString& sessionId);
    void showReportCardOptions(const QString& sessionId);
    void downloadReportCard(const QString& sessionId, int option);
    void editEvaluation(const QString& sessionId);
    void reportCardDetails(const QString& sessionId);
    void deleteEvaluation(const QString& sessionId);

    // What the list shows now.
    bool loadingShown() const;
    // The scope's list is being loaded (again).
    bool loading() const;
    QString failureText() const;
    QList<EvaluationSession> loaded() const;
    QList<EvaluationSession> filtered() const;
    const QStringList& selection() const { return selection_; }
    QString countText() const;
    QString subtitleText() const;
    QString emptyText() const;
    QString notice() const;
    QString displayName(const EvaluationSession& session) const;
    // The title a row shows with the learner's row (or an empty map while it is looked up).
    QString rowTitle(const EvaluationSession& session) const;
    std::optional<db::LearnerRow> learnerMeta(const QString& sessionId) const;
    QWidget* rowsHost() const { return rowsHost_; }
    // Rows are built as they come into view; the first of shown are built.
    int builtRowCount() const { return builtRows_; }

signals:
    // The rows were laid out again (tests and benchmarks wait for it).
    void rowsBuilt();

private:
    void entryUpdated(const EvaluationReportListArgs& args);
    void rebuild();
    void rebuildRows();
    void buildRows(int until);
    void queueMoreRows();
    QWidget* buildRow(const EvaluationSession& session);
    void startMeta(const EvaluationSession& session);
    std::optional<EvaluationSession> sessionOf(const QString& id) const;
    void showNotice(const QString& text, int ms = 4000);
    QWidget* page() const;

    async::OwnedTask _openResults(EvaluationSession session);
    async::OwnedTask _showReportCardOptions(EvaluationSession session);
    async::OwnedTask _downloadReportCard(EvaluationSession session, int option);
    async::OwnedTask _revealExportedFile(QString path);
    async::OwnedTask _editEvaluation(EvaluationSession session);
    async::OwnedTask _deleteEvaluation(EvaluationSession session);
    async::OwnedTask _deleteSelected();
    async::OwnedTask _loadStudentMeta(EvaluationSession session);

    std::shared_ptr<const SavedEvaluationServices> services_;
    Config config_;
    QStringList selection_;
    QHash<QString, std::optional<db::LearnerRow>> meta_; // none while looked up
    QString search_;
    QString pathFilter_ = QStringLiteral("All");
    QString syncFilter_ = QStringLiteral("All");
    QString dateOrder_ = QStringLiteral("Newest");
    QList<EvaluationSession> shown_;

    QLabel* subtitle_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QToolButton* clearSearch_ = nullptr;
    QToolButton* pathChip_ = nullptr;
    QToolButton* syncChip_ = nullptr;
    QToolButton* dateChip_ = nullptr;
    QPushButton* deleteSelected_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* section_ = nullptr;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QHash<QString, QWidget*> rows_;
    QWidget* rowsTail_ = nullptr;
    int builtRows_ = 0;
    bool moreQueued_ = false;
    ui::SnackBarHost* notices_ = nullptr;
};

} // namespace tessaly::evaluation
