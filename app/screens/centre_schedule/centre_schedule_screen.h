#pragma once

#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/centre_schedule/centre_schedule_controller.h"
#include "app/screens/centre_schedule/fridge_roster_page.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace tessaly::ui {
class ScreenRegistry;
class SnackBarHost;
} // namespace tessaly::ui

namespace tessaly::centre_schedule {

struct CentreScheduleScreenServices;

// The typed arguments the page is pushed with; "initialDay" (YYYY-MM-DD), "fridgeRoster",
// "readOnly" and "centreName" are plain values.
inline constexpr ui::ScreenArgumentKey<QList<ParentScheduleStudent>> kScheduleStudents{"students"};
inline constexpr ui::ScreenArgumentKey<ParentScheduleBranding> kScheduleBranding{"branding"};
inline constexpr ui::ScreenArgumentKey<std::shared_ptr<ParentCentreScheduleRepository>>
    kScheduleRepository{"repository"};

// The arguments of a push as the page reads them.
ParentCentreScheduleArgs scheduleArgsFrom(const QVariantMap& options);

// "ParentCentreScheduleScreen", pushed by name.
void registerCentreScheduleScreens(ui::ScreenRegistry& registry);

// The family's view of the centre timetable: this week and next of every linked learner, the
// attendance answers, a lesson in Google Calendar, the week as an iCalendar file and the fridge
// roster. Refreshes every 30 seconds while it is the top page and the application is active.
struct ParentCentreScheduleScreenOptions {
    // none: the fridge roster's own page.
    std::function<QCoro::Task<void>(QPointer<QWidget>, FridgeRosterRequest)> openRoster;
    // The page's own repository when the arguments bring none (tests).
    ParentCentreScheduleController::RepositoryFactory makeRepository;
    // The interface language the page opens in ("en", "af"; empty: its scope's).
    QString languageCode;
    int refreshMs = 30000;
    // How long after a reload a press counts only on an answer button that stood there before it.
    int answerSettleMs = 400;
};

class ParentCentreScheduleScreen : public QWidget {
    Q_OBJECT
public:
    using OpenRoster = std::function<QCoro::Task<void>(QPointer<QWidget>, FridgeRosterRequest)>;
    using Options = ParentCentreScheduleScreenOptions;

    ParentCentreScheduleScreen(ParentCentreScheduleArgs args,
                               std::shared_ptr<const CentreScheduleScreenServices> services,
                               Options options = {}, QWidget* parent = nullptr);
    ~ParentCentreScheduleScreen() override;

    ParentCentreScheduleController& controller() const { return *controller_; }
    const QTimer& refreshTimer() const { return timer_; }
    // The notice on show, empty when none.
    QString noticeText() const;
    // The path of the last saved export, empty when none.
    const QString& savedPath() const { return savedPath_; }

    // One tick of the 30-second refresh.
    void tick();
    // The application went active, inactive or to the background.
    void applicationStateChanged(Qt::ApplicationState state);

    static inline const QString kFileName = QStringLiteral("tessaly-lessons.ics");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // The answer buttons shown now, by lesson and kind, with their places on the screen.
    QHash<QString, QRect> answerPlaces() const;
    QWidget* buildColumn(bool af);
    QWidget* learnerSection(const ParentScheduleStudent& student, bool af, QWidget* parent);
    QWidget* lessonCard(const ParentCentreLesson& lesson, const ParentScheduleStudent& student,
                        bool respond, bool af, QWidget* parent);
    bool topMost() const;
    void showNotice(const QString& english);
    void addToCalendar(const ParentCalendarEvent& event);
    void exportWeek();
    void showSaved(const QString& path, const QString& folder);
    void openSaved();
    async::OwnedTask openRoster();

    std::shared_ptr<const CentreScheduleScreenServices> services_;
    OpenRoster openRoster_;
    ParentCentreScheduleController* controller_;
    QTimer timer_;
    bool lifecycleKnown_ = false;
    Qt::ApplicationState lifecycle_ = Qt::ApplicationActive;
    QString savedPath_;
    // The scroll position to restore once a rebuilt column is tall enough; -1 for none.
    int pendingScroll_ = -1;
    int answerSettleMs_;
    // When the column was last rebuilt, and where the answers stood before that run of reloads.
    QElapsedTimer rebuiltAt_;
    QHash<QString, QRect> settledAnswers_;

    QLabel* title_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* ended_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> column_;
    QWidget* saved_ = nullptr;
    QLabel* savedText_ = nullptr;
    QPushButton* savedOpen_ = nullptr;
    ui::SnackBarHost* notices_ = nullptr;
};

} // namespace tessaly::centre_schedule
