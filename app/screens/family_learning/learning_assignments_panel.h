#pragma once

#include "app/features/family_learning/learning_assignments.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tessaly {
class Preferences;
}

namespace tessaly::family {

class FamilyRepository;
class LearningAssignmentController;

enum class AssignmentsView { family, staff, child };

struct LearningAssignmentsPanelOptions {
    std::shared_ptr<FamilyRepository> repository;
    QString path;
    AssignmentsView view = AssignmentsView::family;
    QString playerId;
    // The host's play action, given a copy of the assignment; none: no play button.
    std::function<void(const LearningAssignment&)> onPlay;
    // A controller the host made on the same repository and path and disposes itself; none:
    // the panel makes its own, reads on every opening and disposes it when it goes.
    LearningAssignmentController* controller = nullptr;
    // For an owned controller: the preferences (required) and the scope (none: the current one).
    Preferences* preferences = nullptr;
    std::function<QCoro::Task<std::optional<QString>>()> scope;
};

// The staff's form for one new assignment: a game, level, language, rounds, message and due
// date, then a preview. Its requestId is made when it opens and lives as long as it does.
class LearningAssignmentForm : public QDialog {
    Q_OBJECT
public:
    LearningAssignmentForm(QList<LearningAssignmentActivity> activities, int revision,
                           QWidget* parent = nullptr);

    const QString& requestId() const { return requestId_; }
    bool previewing() const { return previewing_; }
    const LearningAssignmentActivity& activity() const { return activities_[activityIndex_]; }
    int level() const;
    const std::optional<QDateTime>& dueAt() const { return dueAt_; }
    // The create command of the form as it stands.
    LearningAssignmentCommand body() const;

    QLineEdit* titleField() const { return title_; }
    QComboBox* gameBox() const { return game_; }
    QComboBox* levelBox() const { return level_; }
    QComboBox* languageBox() const { return language_; }
    QComboBox* roundsBox() const { return rounds_; }
    QPlainTextEdit* messageField() const { return message_; }
    QPushButton* primaryButton() const { return primary_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* dueButton() const { return due_; }
    QPushButton* removeDueButton() const { return removeDue_; }
    QLabel* previewText() const { return previewText_; }
    // As a day picked in the date picker would: that day at 23:59 local time.
    void pickDueDay(const QDate& day);

private:
    QString say(const QString& english) const;
    void chooseGame(int index);
    void refresh();
    void showPreview(bool on);
    void pickDate();

    QList<LearningAssignmentActivity> activities_;
    QString requestId_;
    int activityIndex_ = 0;
    bool previewing_ = false;
    std::optional<QDateTime> dueAt_;
    QStackedWidget* pages_ = nullptr;
    QLineEdit* title_ = nullptr;
    QComboBox* game_ = nullptr;
    QComboBox* level_ = nullptr;
    QComboBox* language_ = nullptr;
    QComboBox* rounds_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QPushButton* due_ = nullptr;
    QPushButton* removeDue_ = nullptr;
    QLabel* previewText_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* primary_ = nullptr;
};

// The centre-assigned practice of one player, in the staff, family or child view: a card per
// assignment with its rounds, due date and actions; staff assign and cancel, the family and
// the child play through their host. Rebuilds whenever the controller changes.
class LearningAssignmentsPanel : public QWidget {
    Q_OBJECT
public:
    explicit LearningAssignmentsPanel(LearningAssignmentsPanelOptions options,
                                      QWidget* parent = nullptr);
    ~LearningAssignmentsPanel() override;

    LearningAssignmentController* controller() const { return controller_; }
    bool ownsController() const { return owned_; }
    // The assignment form or cancel dialog now open, if any.
    QDialog* openDialog() const { return dialog_; }

    // Staff: the form over the playable offered activities; nothing when none is left.
    void create();
    void askCancel(const LearningAssignment& item);
    QCoro::Task<void> send(LearningAssignmentCommand command);
    // What "View results" opens: the assignment's results path.
    QString resultsPath(const LearningAssignment& item) const;

    // Offered activities kept for the form: playable games, levels installed in English.
    static QList<LearningAssignmentActivity>
    formActivities(const QList<LearningAssignmentActivity>& offered);
    // The child's bar: completed ÷ target within 0…1, 0 without both or a target below 1.
    static double progress(const LearningAssignment& item);

private:
    QString say(const QString& english) const;
    void rebuild();
    QWidget* card(const LearningAssignment& item, int index);
    void openResults(const LearningAssignment& item);

    LearningAssignmentsPanelOptions o_;
    LearningAssignmentController* controller_ = nullptr;
    bool owned_ = false;
    QVBoxLayout* column_ = nullptr;
    QPointer<QDialog> dialog_;
};

} // namespace tessaly::family
