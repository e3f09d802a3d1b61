#pragma once

#include "app/core/owned_task.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tessaly::evaluation {

class EvaluationScope;

// One of a learner's evaluations as Corvanta keeps it: its values by group, the three reports
// Corvanta makes (previewed with print), and editing or deleting it. Leaving by the back button
// answers whether it was edited; a delete answers true.
class StudentEvaluationDetail : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::shared_ptr<const SavedEvaluationServices> services;
        std::shared_ptr<CorvantaStudentApi> api;
        QString studentSlug;
        QString displayName;
        QString gradeLabel;
        StudentEvaluation evaluation; // as listed
        std::optional<int> grade;     // the learner's school grade; none: unknown
    };

    explicit StudentEvaluationDetail(Args args, QWidget* parent = nullptr);
    ~StudentEvaluationDetail() override;

    // What the page is at now.
    const std::optional<StudentEvaluation>& evaluation() const { return evaluation_; }
    const std::optional<QString>& error() const { return error_; }
    bool loading() const { return loading_; }
    bool deleting() const { return deleting_; }
    bool changed() const { return changed_; }
    const std::optional<QString>& reportLoading() const { return reportLoading_; }
    bool current() const;

    void refresh();
    void openReport(const QString& kind);
    void edit();
    void remove();
    void back();

    // The reports Corvanta makes, in button order: kind and label.
    static const QList<std::pair<QString, QString>>& reports();

private:
    async::OwnedTask _load();
    async::OwnedTask _report(QString kind, QString label);
    async::OwnedTask _delete();
    async::OwnedTask _edit();
    void scopeChanged();
    void rebuild();
    void close(QVariant result);

    Args args_;
    std::unique_ptr<EvaluationScope> scope_;
    std::optional<StudentEvaluation> evaluation_;
    std::optional<QString> error_;
    bool loading_ = true;
    bool deleting_ = false;
    bool changed_ = false;
    bool accountChanged_ = false;
    bool closing_ = false;
    std::optional<QString> reportLoading_;

    QToolButton* back_ = nullptr;
    QLabel* name_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
};

} // namespace tessaly::evaluation
