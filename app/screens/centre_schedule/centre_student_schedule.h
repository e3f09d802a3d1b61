#pragma once

#include "app/features/centre_schedule/centre_student_schedule_state.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::centre_schedule {

// One learner's centre classes for the next seven days on the centre's clock: the saved copy
// at once, then the centre's schedule mirror. No answers, no exports.
class CentreStudentSchedule : public QWidget {
    Q_OBJECT
public:
    CentreStudentSchedule(QString studentSlug, QString studentName,
                          CentreStudentScheduleOptions options = {}, QWidget* parent = nullptr);

    // A new slug drops what is shown and loads again.
    void setStudent(QString studentSlug, QString studentName);
    CentreStudentScheduleState& state() { return *state_; }

private:
    void rebuild();
    QString t(const QString& english) const;

    QString name_;
    CentreStudentScheduleState* state_;
    QWidget* body_;
    QLabel* changed_;
    QLabel* title_;
    QLabel* intro_;
    QPushButton* refresh_;
    QProgressBar* progress_;
    QWidget* lessons_ = nullptr;
    QVBoxLayout* column_;
};

// A modal dialog over the context's window holding the sheet; completes when it closes.
QCoro::Task<void>
showCentreStudentSchedule(QWidget* context, QString studentName,
                          std::shared_ptr<ParentCentreScheduleRepository> repository,
                          QString studentSlug);

// "CentreStudentSchedule", pushed by name with "studentSlug", "studentName" and, optionally,
// kCentreStudentScheduleRepository: the same sheet as a page over a dimmed backdrop, whose
// close button leaves it.
void registerCentreStudentScheduleScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::centre_schedule
