#pragma once

#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/evaluation/models/reading_report_info.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace tessaly::evaluation {

// The texts of the report-card details dialog, field by field.
struct ReportCardDetailsTexts {
    QString currentSpeed, currentComprehension, currentLevel;
    QString progressSpeed, progressComprehension, progressLevel;
    QString testLevel, classes, comment;
    TextMap manual; // the nineteen manual report keys

    friend bool operator==(const ReportCardDetailsTexts&, const ReportCardDetailsTexts&) = default;
};

// The tested values of a session: the graded speed and comprehension rounded, the level used in
// the reading test (else the test level).
struct TestedValues {
    std::optional<int> speed, comprehension, level;
    static TestedValues of(const EvaluationSession& session);
};

// The texts the dialog opens with.
ReportCardDetailsTexts initialReportCardTexts(const report_cards::ReadingReportInfo& info);
// The three Progress texts for the Current texts typed.
void updateReportCardProgress(ReportCardDetailsTexts& texts, const TestedValues& tested);
// The session as Save stores it: a value that does not read clears its field.
EvaluationSession savedReportCardSession(const EvaluationSession& session,
                                         const ReportCardDetailsTexts& texts, const QDateTime& now);
// The notice after sending a status of the linked session.
QString reportCardSyncFeedback(const QString& status);

// The dialog's card: the summary, the metrics and terms grids, the charts and the comment.
class ReportCardDetailsForm : public QWidget {
    Q_OBJECT
public:
    ReportCardDetailsForm(const report_cards::ReadingReportInfo& info, ReportCardDetailsTexts texts,
                          bool reviewMode, QColor tone, QWidget* parent = nullptr);

    ReportCardDetailsTexts texts() const;
    QLineEdit* field(const QString& name) const { return fields_.value(name); }
    QPlainTextEdit* comment() const { return comment_; }
    // The charts rebuilt on every change of an Aim.
    QWidget* charts() const { return charts_; }

signals:
    void answered(bool save);

private:
    void currentChanged();
    void rebuildCharts();
    QLineEdit* addField(const QString& name, const QString& text, const QString& hint,
                        bool readOnly);

    report_cards::ReadingReportProgress progress_;
    TestedValues tested_;
    QHash<QString, QLineEdit*> fields_;
    QPlainTextEdit* comment_ = nullptr;
    QVBoxLayout* chartsHolder_ = nullptr;
    QWidget* charts_ = nullptr;
};

// What the action needs of the list it runs from.
struct ReportCardDetailsHooks {
    QPointer<QWidget> list; // the action touches nothing once it is gone
    std::function<void()> refresh;
    std::function<void(EvaluationSession)> openResults;
    std::function<void(QString)> notice;
    QColor tone;
};

inline const QString kReportCardLoadFailed =
    QStringLiteral("Could not load this learner's results. Try again.");
inline const QString kReportCardSaveFailed =
    QStringLiteral("Could not save the report card details. Your entries are kept.");

// Loads the learner's name and lesson progress, opens "Update Report Card Info" for the saved
// session, saves what was typed and sends it on (a linked session at once, any other through the
// results screen). A failed load or save is shown, never lost: a failed save opens the dialog
// again as typed.
QCoro::Task<void> syncCurrentProgressInfo(std::shared_ptr<const SavedEvaluationServices> services,
                                          EvaluationSession session, ReportCardDetailsHooks hooks);

} // namespace tessaly::evaluation
