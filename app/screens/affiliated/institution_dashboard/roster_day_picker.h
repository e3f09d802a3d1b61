#pragma once

#include "app/widgets/modal_layer.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <memory>
#include <optional>

class QCalendarWidget;
class QPushButton;

namespace tessaly::institution {

// The roster's calendar: the shown day chosen, the dates of the year before to the year after
// offered. Answers 1 for "OK" with the chosen date; nothing when cancelled.
class RosterDayPicker : public support::ModalLayer {
    Q_OBJECT
public:
    RosterDayPicker(QWidget* page, const QDate& shownDay, bool afrikaans);

    QCalendarWidget* calendar() const { return calendar_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // What "OK" took, kept past the layer's end.
    std::shared_ptr<QDate> chosen() const { return chosen_; }

protected:
    void placeContent() override;

private:
    QWidget* box_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::shared_ptr<QDate> chosen_ = std::make_shared<QDate>();
};

// Opens the picker over the page and answers the date picked, none when cancelled.
QCoro::Task<std::optional<QDate>> pickRosterDay(QWidget* page, QDate shownDay, bool afrikaans);

} // namespace tessaly::institution
