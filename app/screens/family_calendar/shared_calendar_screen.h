#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/family_calendar/calendar_entry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QScrollArea;
class QFrame;

namespace tessaly::family {

class SharedCalendarStore;

// Starts the activity of an entry (the hub launches the home lesson or the mission).
using CalendarOpenActivity = std::function<QCoro::Task<void>(CalendarEntry entry)>;
// Told that the calendar's data changed, so the opener refreshes when the child returns.
using CalendarChanged = std::function<void()>;

inline constexpr ui::ScreenArgumentKey<CalendarOpenActivity> kCalendarOnOpen{"calendarOnOpen"};
inline constexpr ui::ScreenArgumentKey<CalendarChanged> kCalendarOnChanged{"calendarOnChanged"};

struct SharedCalendarScreenInput {
    std::optional<QDate> initialDay;
    std::optional<QString> initialItemId;
    CalendarOpenActivity onOpen;
    CalendarChanged onChanged;
    // Tests hand in a store and a clock; the page makes its store over the player client.
    std::shared_ptr<SharedCalendarStore> store;
    std::function<QDateTime()> now;
    // Asked after a reminder is set (default: the device token service's registration).
    std::function<void()> registerReminders;
};

// The child's "My Schedule": the family calendar of one period as cards of parent plans and
// learning-world items, with reminders, "I did it!", activities and the review of changes the
// back-end refused. Its texts are English in every interface language.
class SharedCalendarScreen : public QWidget {
    Q_OBJECT
public:
    explicit SharedCalendarScreen(SharedCalendarScreenInput input, QWidget* parent = nullptr);
    ~SharedCalendarScreen() override;

    SharedCalendarStore& store() const { return *store_; }
    const QDate& day() const { return day_; }
    int range() const { return range_; }
    const QString& period() const { return period_; }
    bool showAll() const { return showAll_; }
    bool learningView() const { return learning_; }
    const QSet<QString>& busyKeys() const { return busyKeys_; }
    // The entries the page lists now, in their order.
    QList<CalendarEntry> visibleEntries() const;
    // The first and last day of the period.
    std::pair<QDate, QDate> periodDays() const;

    // What the chips and arrows do.
    void selectView(const QString& view); // "All", "Parent plans", "My Vadevera Varuv"
    void selectPeriod(const QString& period);
    void step(int direction);
    void pickDay(const QDate& day);
    // Runs one timer tick now.
    void tick();

    static QString waitingTitle(int count);
    static QString timeLine(const CalendarEntry& entry);
    static QString entryState(const CalendarEntry& entry);

private:
    enum class CardAction { Discard, Remind, Done, Open };

    async::OwnedTask load(bool first = false);
    async::OwnedTask run(QString key, std::function<QCoro::Task<void>()> action);
    async::OwnedTask remind(CalendarEntry entry);
    // None: every rejected change.
    async::OwnedTask discard(std::optional<CalendarEntry> entry);
    async::OwnedTask chooseDay();
    QCoro::Task<void> openActivityAction(CalendarEntry entry);
    void startAction(CardAction action, const CalendarEntry& entry);
    void storeChanged();
    void rebuild();
    QWidget* card(const CalendarEntry& entry);
    bool loading() const;
    bool enabled(const CalendarEntry& entry) const;
    QString playersLine(const CalendarEntry& entry) const;
    void showNotice(const QString& text);
    QDateTime now() const;

    SharedCalendarScreenInput input_;
    std::shared_ptr<SharedCalendarStore> store_;
    QMetaObject::Connection storeConnection_;
    QDate day_;
    int range_ = 0;
    QString period_ = QStringLiteral("Today");
    bool showAll_ = true;
    bool learning_ = false;
    QSet<QString> busyKeys_;
    bool booting_ = true;
    bool focusApplied_ = false;
    int seenRevision_ = 0;
    bool lifecycleKnown_ = false;
    QTimer timer_;

    QToolButton* refresh_ = nullptr;
    QList<QPushButton*> viewChips_;
    QLabel* viewLine_ = nullptr;
    QList<QPushButton*> periodChips_;
    QPushButton* dayLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* loadingLine_ = nullptr;
    QLabel* message_ = nullptr;
    QFrame* waiting_ = nullptr;
    QLabel* waitingTitle_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* discardAll_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* notice_ = nullptr;
    QTimer noticeTimer_;
};

} // namespace tessaly::family
