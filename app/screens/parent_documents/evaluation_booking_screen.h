#pragma once

#include "app/core/owned_task.h"
#include "app/features/report_cards/evaluation_booking.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tessaly::ui {
class ScreenRegistry;
class SnackBarHost;
} // namespace tessaly::ui

namespace tessaly::parent_documents {

// A parent's request for a learner's reading assessment, kept only in this device's database:
// nothing reads or sends the row yet, and the page says so. A save closes the route with true.
class EvaluationBookingScreen : public QWidget {
    Q_OBJECT
public:
    // Writes the row and answers its id; blank notes come as a null text.
    using Insert =
        std::function<QCoro::Task<qint64>(QString franchiseId, std::optional<QString> notes,
                                          qint64 parentId, QString preferredDatetime)>;
    // Both answer none when the parent cancels.
    using DatePicker =
        std::function<std::optional<QDate>(QWidget* over, QDate initial, QDate first, QDate last)>;
    using TimePicker = std::function<std::optional<QTime>(QWidget* over, QTime initial)>;

    struct Args {
        report_cards::EvaluationBookingInput input;
        // Empty ones take the process-wide database, the dialogs and the wall clock.
        Insert insert;
        DatePicker pickDate;
        TimePicker pickTime;
        std::function<QDateTime()> now;
    };

    explicit EvaluationBookingScreen(Args args, QWidget* parent = nullptr);

    void pickDate();
    void pickTime();
    void save();

    const std::optional<QDateTime>& chosen() const { return chosen_; }
    bool saving() const { return saving_; }
    QString noticeText() const;

signals:
    void requestSaved(qint64 rowId);

private:
    async::OwnedTask saveRow(qint64 parentId, QString when, std::optional<QString> notes);
    void showChosen();
    void setSaving(bool saving);
    void notice(const QString& text);

    Args args_;
    std::optional<QDateTime> chosen_;
    bool saving_ = false;
    QPushButton* dateButton_;
    QPushButton* timeButton_;
    QPlainTextEdit* notes_;
    QPushButton* saveButton_;
    QProgressBar* spinner_;
    ui::SnackBarHost* notices_;
};

// "EvaluationBookingScreen": "parentId", "franchiseId", "franchiseName", "playerSlug",
// "playerName" (the "/evaluationBooking" route passes no learner).
void registerEvaluationBookingScreen(ui::ScreenRegistry& registry);

} // namespace tessaly::parent_documents
