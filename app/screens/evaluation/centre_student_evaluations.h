#pragma once

#include "app/core/owned_task.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tessaly::evaluation {

class EvaluationReportList;
class EvaluationScope;
struct CentreIndexLoad;

// A learner's evaluations in Corvanta (open one, enter the first, refresh) and, below them, the
// evaluations saved on this device for the learner's canonical slug. Recording a new assessment
// runs the action it was given.
class CentreStudentEvaluations : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::shared_ptr<const SavedEvaluationServices> services;
        QString studentId; // the learner's slug
        QString displayName;
        std::shared_ptr<CorvantaStudentApi> api; // none: a default one, made on first use
        std::function<void()> onRecordAssessment;
    };
    static constexpr int kPage = 20;

    explicit CentreStudentEvaluations(Args args, QWidget* parent = nullptr);
    ~CentreStudentEvaluations() override;

    // Another learner: the index is forgotten and the list starts again at 20.
    void setStudent(QString studentId, QString displayName);

    bool current() const;
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<EvaluationIndex>& index() const { return index_; }
    int visibleCount() const { return visible_; }
    int loadCounter() const { return counter_; }
    EvaluationReportList* savedList() const { return savedList_; }
    // The subtitle of a listed evaluation.
    static QString rowSubtitle(const StudentEvaluation& evaluation);

    void reload();
    void showMore();
    void open(int index);
    void enterFirst();
    void recordAssessment();

private:
    async::OwnedTask _load();
    int beginLoad();
    void applyLoad(int mine, CentreIndexLoad loaded);
    async::OwnedTask _open(StudentEvaluation evaluation);
    async::OwnedTask _new();
    std::shared_ptr<CorvantaStudentApi> client();
    void scopeChanged();
    void rebuild();

    Args args_;
    std::unique_ptr<EvaluationScope> scope_;
    int counter_ = 0;
    int visible_ = kPage;
    std::optional<EvaluationIndex> index_;
    bool loading_ = true;
    std::optional<QString> error_;
    bool accountChanged_ = false;

    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    EvaluationReportList* savedList_ = nullptr;
    QString savedListSlug_;
    QWidget* savedScope_ = nullptr;
};

// Opens the evaluations dialog over the screen of the context: true when the therapist chose to
// record an assessment in Tessaly, nothing when it was closed otherwise.
QCoro::Task<std::optional<bool>> showCentreStudentEvaluations(
    QWidget* context, std::shared_ptr<const SavedEvaluationServices> services,
    std::shared_ptr<CorvantaStudentApi> client, QString displayName, QString studentId);

} // namespace tessaly::evaluation
