#pragma once

#include "app/api/session_links.h"
#include "app/core/owned_task.h"
#include "app/features/corvanta_student/corvanta_student_api.h"

#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tessaly::evaluation {

class EvaluationScope;

// Typing a learner's evaluation straight into Corvanta: the first one (create) or an existing
// one (edit). Entries are checked against each field's rule and the learner's school grade before
// anything is sent; nothing is kept on the device. A create carries a request id that stays the
// same across retries unless the back-end refused the entries (400 or 422).
class StudentEvaluationEditor : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::shared_ptr<CorvantaStudentApi> api;
        std::shared_ptr<api::SessionScopeLink> scope;
        QString studentSlug;
        QString displayName;
        int grade = 0; // the learner's school grade, 0 = preschool / Grade R
        QString gradeLabel;
        std::optional<StudentEvaluation> existing; // none: create
    };

    static constexpr qint64 kLargestScore = 9007199254740991; // 2^53 - 1

    explicit StudentEvaluationEditor(Args args, QWidget* parent = nullptr);
    ~StudentEvaluationEditor() override;

    // Where the editor ends: the saved evaluation, or none. Unset, it pops its navigator with the
    // evaluation (or nothing) as the result.
    std::function<void(std::optional<StudentEvaluation>)> onClose;

    // What the editor is at now.
    bool saving() const { return saving_; }
    bool dirty() const { return dirty_; }
    bool accountChanged() const { return accountChanged_; }
    bool unconfirmed() const { return unconfirmed_; }
    const QString& requestId() const { return requestId_; }
    const std::optional<QString>& error() const { return error_; }
    const QHash<QString, QString>& earlierObservations() const { return earlier_; }
    int columns() const { return columns_; }
    // The text a field's own check gives now; none when valid.
    std::optional<QString> validate(const QString& key, const QString& text) const;
    QLineEdit* field(const QString& key) const { return fields_.value(key); }

    void save();
    void leave();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    async::OwnedTask _save();
    async::OwnedTask _leave();
    void edited(const QString& key);
    void scopeChanged();
    void showErrors();
    void relayout();
    void refreshControls();
    void closeWith(std::optional<StudentEvaluation> result);
    void scrollToTop();
    bool current() const;
    std::optional<QString> shownError(const QString& key) const;

    Args args_;
    std::unique_ptr<EvaluationScope> scope_;
    QString requestId_;
    QString language_;
    QHash<QString, QString> earlier_;
    bool saving_ = false;
    bool dirty_ = false;
    bool accountChanged_ = false;
    bool unconfirmed_ = false;
    bool validated_ = false;
    bool closing_ = false;
    std::optional<QString> error_;
    StudentApiFailure::FieldErrors fieldErrors_;
    QSet<QString> touched_;
    int columns_ = 1;

    QToolButton* back_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* nameError_ = nullptr;
    QLabel* nameCounter_ = nullptr;
    QComboBox* languageBox_ = nullptr;
    QHash<QString, QLineEdit*> fields_;
    QHash<QString, QLabel*> errors_;
    QHash<QString, QWidget*> cells_;
    QHash<QString, QGridLayout*> grids_;
    QPushButton* saveButton_ = nullptr;
    QPushButton* backButton_ = nullptr;
};

} // namespace tessaly::evaluation

Q_DECLARE_METATYPE(tessaly::evaluation::StudentEvaluation)
