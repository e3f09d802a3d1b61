#pragma once

#include "app/api/session_links.h"
#include "app/core/owned_task.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/models/evaluation_report.h"
#include "app/features/evaluation/models/evaluation_session.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tessaly::evaluation {

class EvaluationScope;

// The choice of the remote evaluation a saved session is to replace: the learner's remote
// evaluations, then the chosen one's current results beside what will replace them. It changes
// nothing itself; confirming closes it with the replacement, each time with a new confirmation
// id. Texts follow the session's language.
class EvaluationReplacementDialog : public QWidget {
    Q_OBJECT
public:
    EvaluationReplacementDialog(EvaluationSession session, std::shared_ptr<CorvantaStudentApi> api,
                                std::shared_ptr<api::SessionScopeLink> scope,
                                QWidget* parent = nullptr);
    ~EvaluationReplacementDialog() override;

    // Closes the dialog: with the replacement, or with none.
    std::function<void(std::optional<EvaluationReplacement>)> onClose;

    // What it holds now.
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const QList<StudentEvaluation>& items() const { return items_; }
    const std::optional<EvaluationReplacementPreview>& preview() const { return preview_; }
    bool current() const;

    // The buttons' operations.
    void choose(int index);
    void chooseDifferent();
    void reload();
    void confirm();
    void cancel();

    static QString labelLine(const QString& label, const std::optional<QString>& value);

private:
    // Each remote call changes the dialog only while it is open and current.
    // Shows the wait and clears the error; false while the dialog is not current.
    bool beginRequest();
    async::OwnedTask _load();
    async::OwnedTask _select(QString evaluationSlug);
    QString failureText(std::exception_ptr failure) const;
    void _scopeChanged();
    void render();
    QString t(const char* en, const char* af) const;

    EvaluationSession session_;
    std::shared_ptr<CorvantaStudentApi> api_;
    std::shared_ptr<api::SessionScopeLink> scopeLink_;
    std::unique_ptr<EvaluationScope> scope_;
    bool af_;
    QList<StudentEvaluation> items_;
    std::optional<EvaluationReplacementPreview> preview_;
    bool loading_ = true;
    std::optional<QString> error_;
    bool closed_ = false;

    QLabel* title_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* different_ = nullptr;
    QPushButton* reload_ = nullptr;
    QPushButton* replace_ = nullptr;
};

// Shows the dialog over the context's window and completes with the confirmed replacement, or
// with nothing when it was cancelled or dismissed.
QCoro::Task<std::optional<EvaluationReplacement>>
chooseEvaluationReplacement(QWidget* context, EvaluationSession session,
                            std::shared_ptr<CorvantaStudentApi> api,
                            std::shared_ptr<api::SessionScopeLink> scope);

} // namespace tessaly::evaluation
