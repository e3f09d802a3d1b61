#pragma once

#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/centre_schedule/centre_lesson.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::centre_schedule {

class ParentCentreScheduleRepository;

struct CentreStudentScheduleOptions {
    // The centre's schedule mirror of the learner; none: one of its own with centreAccess,
    // made on first use and kept for the state's life.
    std::shared_ptr<ParentCentreScheduleRepository> repository;
    // The centre's wall clock; none: centreScheduleNow(). The week starts on its date, so a
    // device in another zone still sees the centre's days.
    std::function<QDateTime()> now;
};

// What a learner's weekly schedule sheet shows: the saved copy at once, then the centre's
// current seven days. Only the newest load changes it, and nothing after the account changed.
class CentreStudentScheduleState : public QObject {
    Q_OBJECT
public:
    using Options = CentreStudentScheduleOptions;

    static inline const QString kAccountChanged = QStringLiteral("The active account changed.");
    static inline const QString kCouldNotRefresh =
        QStringLiteral("Your centre\u2019s schedule could not refresh.");
    static inline const QString kShowingSaved =
        QStringLiteral("Showing the saved schedule. Connect to refresh.");

    CentreStudentScheduleState(QString studentSlug, Options options, QObject* parent = nullptr);
    ~CentreStudentScheduleState() override;

    // Listens to the scope revision and runs the first load.
    void start();
    // Does nothing unless current.
    async::OwnedTask load();
    // A new learner drops what is shown and loads again; the same one changes nothing.
    void setStudentSlug(QString slug);

    // Settled, not signed out and still the revision the state was made in.
    bool current() const;
    bool loading() const { return loading_; }
    bool showingSavedCopy() const { return savedCopy_; }
    const std::optional<ParentCentreSchedule>& schedule() const { return schedule_; }
    // English; the view translates.
    const std::optional<QString>& message() const { return message_; }
    const QString& studentSlug() const { return slug_; }
    int generation() const { return generation_; }

signals:
    void changed();

private:
    void invalidate();
    std::shared_ptr<ParentCentreScheduleRepository> repository();

    QString slug_;
    Options options_;
    int revision_;
    int generation_ = 0;
    bool loading_ = true;
    bool savedCopy_ = false;
    bool listening_ = false;
    std::optional<ParentCentreSchedule> schedule_;
    std::optional<QString> message_;
};

// The sheet's services: the centre's schedule mirror the student dashboard hands in (one
// repository with centreAccess for the run, as its recent answers are keyed by account).
struct CentreStudentScheduleServices {
    std::function<std::shared_ptr<ParentCentreScheduleRepository>()> repository;
};
inline constexpr ui::ScreenServiceKey<CentreStudentScheduleServices> kCentreStudentScheduleServices{
    "centreStudentSchedule"};
// A pusher's own repository, in place of the services' one.
inline constexpr ui::ScreenArgumentKey<std::shared_ptr<ParentCentreScheduleRepository>>
    kCentreStudentScheduleRepository{"scheduleRepository"};

} // namespace tessaly::centre_schedule
