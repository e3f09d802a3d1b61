/*
 * Builds a calendar in a modal layer and turns its outcome into an optional date. The coroutine at
 * the end opens the layer and waits. OK, a double click or Enter stores a date in the shared
 * `chosen_` and finishes with 1, while Cancel finishes with no answer. The date must be stored
 * before `finish(1)`, because the waiting side reads it once the answer is there.
 */
#include "app/screens/affiliated/institution_dashboard/roster_day_picker.h"

#include "app/features/affiliated/institution_dashboard/dashboard/day_navigation.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_copy.h"
#include "app/screens/support/copy_lookup.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace tessaly::institution {

namespace {

// The ids match object names set in the constructor, so a rename there silently drops its rule.
// Those beginning with `qt_calendar_` are names Qt gives to the calendar's own inner widgets.
const char* kPickerStyle = R"(
#roster-day-picker-box { background: #FFFFFF; border-radius: 22px; }
#roster-day-picker-box QLabel { color: #1F2937; background: transparent; }
#roster-day-picker-title { font-size: 17px; font-weight: 700; }
#roster-day-picker-box QPushButton { border-radius: 12px; padding: 8px 16px; font-weight: 700; }
#roster-day-picker-cancel { background: #E5E7EB; color: #111827; }
#roster-day-picker-ok { background: #6C63FF; color: #FFFFFF; }
#qt_calendar_navigationbar { background: #0F766E; }
#qt_calendar_navigationbar QToolButton { color: #FFFFFF; background: transparent;
    font-weight: 700; padding: 4px 8px; }
#qt_calendar_navigationbar QToolButton:hover { background: rgba(255, 255, 255, 0.18); }
#qt_calendar_yearedit { color: #1F2937; background: #FFFFFF; }
#qt_calendar_calendarview { color: #1F2937; background: #FFFFFF;
    selection-background-color: #0F766E; selection-color: #FFFFFF; }
)";

} // namespace

RosterDayPicker::RosterDayPicker(QWidget* page, const QDate& shownDay, bool afrikaans)
    : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 138), true, true}) {
    setObjectName(QStringLiteral("roster-day-picker"));
    const support::CopyLookup copy(institutionDashboardCopyRows(), afrikaans);
    box_ = new QWidget(this);
    box_->setObjectName(QStringLiteral("roster-day-picker-box"));
    box_->setAttribute(Qt::WA_StyledBackground);
    box_->setStyleSheet(QString::fromUtf8(kPickerStyle));
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(12);
    auto* title = new QLabel(copy.text("picker.title"), box_);
    title->setObjectName(QStringLiteral("roster-day-picker-title"));
    column->addWidget(title);

    calendar_ = new QCalendarWidget(box_);
    calendar_->setObjectName(QStringLiteral("roster-day-picker-calendar"));
    if (afrikaans)
        calendar_->setLocale(QLocale(QLocale::Afrikaans, QLocale::SouthAfrica));
    // Set after the locale, which brings a first weekday of its own, so weeks begin on Monday in
    // either language.
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setGridVisible(true);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const DayPickRange range = dayPickRange(shownDay);
    // The range goes first: it pulls the current selection inside its bounds, and the shown day is
    // then chosen within them.
    calendar_->setDateRange(range.first, range.last);
    calendar_->setSelectedDate(shownDay);
    column->addWidget(calendar_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(copy.text("picker.cancel"), box_);
    cancel_->setObjectName(QStringLiteral("roster-day-picker-cancel"));
    ok_ = new QPushButton(copy.text("picker.ok"), box_);
    ok_->setObjectName(QStringLiteral("roster-day-picker-ok"));
    for (QPushButton* b : {cancel_, ok_}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    connect(cancel_, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    connect(ok_, &QPushButton::clicked, this, [this] {
        *chosen_ = calendar_->selectedDate();
        finish(1);
    });
    // A double click or Enter on a date picks it at once.
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate date) {
        *chosen_ = date;
        finish(1);
    });
    column->addLayout(buttons);
}

// Centres the box, which no layout places. A layer 400 wide gives min(420, 368) = 368 and a left
// edge of 16; in one narrower than 32 the width would turn negative, so it is held at 0.
void RosterDayPicker::placeContent() {
    const int w = std::min(420, width() - 32);
    const int h = std::min(box_->sizeHint().height() + 20, height() - 48);
    box_->setGeometry((width() - w) / 2, (height() - h) / 2, std::max(0, w), std::max(0, h));
}

QCoro::Task<std::optional<QDate>> pickRosterDay(QWidget* page, QDate shownDay, bool afrikaans) {
    auto* picker = new RosterDayPicker(page, shownDay, afrikaans);
    // Held apart from the picker, which is not touched again after the wait and may be gone by
    // then.
    const std::shared_ptr<QDate> chosen = picker->chosen();
    picker->open();
    auto answered = support::ModalLayer::wait(picker->state());
    const std::optional<int> answer = co_await std::move(answered);
    // An empty answer also differs from 1, so Cancel ends here. The date starts out invalid and
    // counts as no choice until a handler has stored one.
    if (answer != 1 || !chosen->isValid())
        co_return std::nullopt;
    const QDate picked = *chosen;
    co_return picked;
}

} // namespace tessaly::institution
