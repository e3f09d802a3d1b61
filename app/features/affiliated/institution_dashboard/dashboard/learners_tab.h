#pragma once

#include "app/core/json.h"
#include "app/db_helper/learner_row.h"
#include "app/features/affiliated/institution_dashboard/dashboard/centre_day_services.h"
#include "app/features/affiliated/institution_dashboard/roster/centre_learner_loader.h"
#include "app/features/schedule/attendance_response.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace tessaly::institution {

class InstitutionDashboardController;

// The texts a learner tile's summary line is made of; English unless the screen gives others.
struct LearnerSummaryWords {
    QString levelNotSet = QStringLiteral("Level: Not set");
    QString story = QStringLiteral("Story: ");
    QString speed = QStringLiteral("Speed: ");
    QString notSet = QStringLiteral("Not set");
    QString wpm = QStringLiteral(" WPM");
    QString number = QStringLiteral("Student #: ");
    QString scheduled = QStringLiteral("Scheduled ");
};

namespace learners {

// The first of the keys whose trimmed text is neither empty nor "null" (any case); else "".
QString firstStudentValue(const QVariantMap& row, const QStringList& keys);
// "online_reading_speed", then "readingWpm": the first that reads as a number above 0, whole
// numbers without decimals (120.0 gives 120), others in their shortest form (95.5); else "".
QString configuredReadingSpeed(const QVariantMap& row);
// "Level 2", or "Vlak 2" for a learner whose lesson language starts with "afr"; a level without
// digits as it is; "" without a level.
QString lessonLevelLabel(const QVariantMap& row);
// Level, story and speed joined by "  •  ".
QString lessonSettingsSummary(const QVariantMap& row, const LearnerSummaryWords& words = {});
// The number shown on a tile: "studentNumber", else "slug", as text.
QString shownNumber(const QVariantMap& row);
// "Student #: 12  •  <summary>" and, for a learner placed on the shown day, "  •  Scheduled 08:15".
QString tileSubtitle(const QVariantMap& row, const LearnerSummaryWords& words = {});

} // namespace learners

// One learner tile as the Students tab draws it.
struct StudentTileModel {
    db::LearnerRow learner;
    QString key; // "slug", else "studentNumber"; may be empty
    QString name;
    std::optional<QString> avatar;
    QString subtitle;
    QString scheduledSlot;
    bool homeLessons = false;
    std::optional<schedule::AttendanceResponse> attendance;
    bool online = false;
};

namespace learners {
// The learners the Students tab lists: the learners tab's shown list, or, on a dashboard without
// that tab, the loaded list.
QList<db::LearnerRow> shownLearners(const InstitutionDashboardController& dashboard);
// A tile with no learners tab behind it: the key, the name and the summary line.
StudentTileModel plainTile(const db::LearnerRow& learner, const LearnerSummaryWords& words = {});
} // namespace learners

// The presence rows that have not expired at one moment, read once for a whole redraw.
struct LivePresence {
    QList<Json> rows;
    QDateTime now;
};

// The Students tab of one dashboard: its shared cells (source, search, filter, loading), the
// parents' attendance answers of the shown day, the tiles' contents and the tile actions.
class LearnersTab : public QObject {
    Q_OBJECT
public:
    LearnersTab(InstitutionDashboardController& dashboard,
                std::shared_ptr<const CentreDayServices> services, CentreDayHooks hooks);
    ~LearnersTab() override;

    screens::InstitutionStudentsProviders& cells() const { return *cells_; }
    // The filtered list; the whole list while the cells still catch up with a load.
    QList<db::LearnerRow> shownStudents() const;
    bool loading() const;
    QString searchText() const;

    LivePresence livePresence() const;
    StudentTileModel tile(const db::LearnerRow& learner, const LivePresence& presence,
                          const LearnerSummaryWords& words = {}) const;
    // The parent's latest answer for the booking of that learner in that slot of the day.
    std::optional<schedule::AttendanceResponse>
    scheduleRequestFor(const QString& day, const QString& slot, const QVariantMap& row) const;
    bool homeLessonsFor(const QString& key) const;

    const QList<schedule::AttendanceResponse>& attendanceResponses() const;
    QCoro::Task<void> refreshAttendanceResponses();

    // The search text, written at once.
    void filterStudents(const QString& text);
    // The learner list reloaded, the centre's roster reconciled and merged in.
    QCoro::Task<void> refreshStudentsByFranchise(bool showFeedback);
    // The learner's dashboard, looked up by its key; a notice when no saved row has it.
    QCoro::Task<void> openDashboard(db::LearnerRow learner);
    // After the question; a learner without a slug deletes nothing.
    QCoro::Task<void> deleteStudent(db::LearnerRow learner);

signals:
    void attendanceChanged();

private:
    void syncCells();
    void publishRows(const QList<QVariantMap>& rows);

    InstitutionDashboardController& dashboard_;
    std::shared_ptr<const CentreDayServices> services_;
    CentreDayHooks hooks_;
    std::shared_ptr<screens::InstitutionStudentsProviders> cells_;
    std::unique_ptr<dashboard::AttendanceResponses> attendance_;
    bool loadingPublished_ = false;
    int searchResetsSeen_ = 0;
};

} // namespace tessaly::institution
