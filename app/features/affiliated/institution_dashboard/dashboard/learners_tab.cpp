/*
 * Turns the dashboard's learner rows into the contents of the Students tab and carries out the
 * tab's actions. The controller's state holds the loaded list; syncCells copies it into shared
 * cells when the controller signals a change, shownStudents reads the filtered list back out of
 * them, and tile builds the contents for one learner. The text helpers in learners work on a
 * single row and need no tab. Reloading, opening and deleting are coroutines that go through the
 * controller's facade; they hold guarded pointers and test them after a wait, because the
 * dashboard may close in between.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/learners_tab.h"

#include "app/core/detach.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/providers/institution_students_providers.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_day.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/play/student_presence.h"

#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <stdexcept>

namespace tessaly::institution {

namespace learners {

// The order of the keys is their priority. A field holding the word "null" as text counts as
// missing, so the search moves on to the next key instead of showing that word on a tile.
QString firstStudentValue(const QVariantMap& row, const QStringList& keys) {
    for (const QString& key : keys) {
        const QString value = trimmedText(row.value(key));
        if (!value.isEmpty() && value.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
            return value;
    }
    return {};
}

QString configuredReadingSpeed(const QVariantMap& row) {
    for (const char* key : {"online_reading_speed", "readingWpm"}) {
        bool ok = false;
        const double speed = trimmedText(row.value(QLatin1String(key))).toDouble(&ok);
        if (!ok || !std::isfinite(speed) || speed <= 0)
            continue;
        // Below 9.0e15 a double holds whole numbers exactly and they fit a qint64, so the cast
        // loses nothing. Larger ones take the general number format below.
        if (speed == std::floor(speed) && std::abs(speed) < 9.0e15)
            return QString::number(static_cast<qint64>(speed));
        return QString::number(speed, 'g', QLocale::FloatingPointShortest);
    }
    return {};
}

QString lessonLevelLabel(const QVariantMap& row) {
    const QString level =
        firstStudentValue(row, {QStringLiteral("online_level"), QStringLiteral("level")});
    if (level.isEmpty())
        return {};
    // Static, so the pattern is compiled once and not for each tile. Only the first run of digits
    // is used: "Stage 10 part 2" gives 10.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(level);
    if (!match.hasMatch())
        return level;
    const QString language =
        firstStudentValue(row, {QStringLiteral("learning_language"),
                                QStringLiteral("online_language"), QStringLiteral("language")})
            .toLower();
    const QString word = language.startsWith(QLatin1String("afr")) ? QStringLiteral("Vlak")
                                                                   : QStringLiteral("Level");
    return word + u' ' + match.captured(0);
}

QString lessonSettingsSummary(const QVariantMap& row, const LearnerSummaryWords& words) {
    const QString level = lessonLevelLabel(row);
    const QString story = firstStudentValue(
        row, {QStringLiteral("online_story_label"), QStringLiteral("online_story"),
              QStringLiteral("storyLabel"), QStringLiteral("story")});
    const QString speed = configuredReadingSpeed(row);
    const QString bullet = QStringLiteral("  •  ");
    // With the default words an empty row gives "Level: Not set  •  Story: Not set  •  Speed: Not
    // set". The unit is added only to a real speed, and the level carries its own label in both
    // cases, which is why no word stands before it.
    return (level.isEmpty() ? words.levelNotSet : level) + bullet + words.story +
           (story.isEmpty() ? words.notSet : story) + bullet + words.speed +
           (speed.isEmpty() ? words.notSet : speed + words.wpm);
}

QString shownNumber(const QVariantMap& row) {
    const QVariant number = row.value(QStringLiteral("studentNumber"));
    if (isSet(number))
        return number.toString();
    return variantText(row.value(QStringLiteral("slug")));
}

QString tileSubtitle(const QVariantMap& row, const LearnerSummaryWords& words) {
    const QString slot = trimmedText(row.value(QStringLiteral("scheduledSlot")));
    QString line = words.number + shownNumber(row) + QStringLiteral("  •  ") +
                   lessonSettingsSummary(row, words);
    if (!slot.isEmpty())
        line += QStringLiteral("  •  ") + words.scheduled + slot;
    return line;
}

} // namespace learners

namespace {

using Alive = QPointer<InstitutionDashboardController>;

// Both arguments are taken by value because the coroutine frame must own them while it is
// suspended. The controller is tested once, before the request, and nothing here uses it after the
// wait. The exception reaches whoever awaits the task.
QCoro::Task<QList<Json>> dayRequests(Alive alive, QString day) {
    if (!alive)
        throw CancelledException(QStringLiteral("The dashboard has closed"));
    auto read = alive->facade().getScheduleRequests(std::move(day));
    QList<Json> rows = co_await std::move(read);
    co_return rows;
}

// Ids a learner row may appear under in presence rows.
QStringList presenceIds(const QVariantMap& row, const QString& key) {
    QStringList ids{key, learners::shownNumber(row),
                    variantText(row.value(QStringLiteral("externalSlug"))),
                    variantText(row.value(QStringLiteral("student_slug")))};
    // Drops the fields this learner lacks, so that a missing value does not stand as an id.
    // Duplicates may remain, for example when the key and the shown number are both the slug.
    ids.removeAll(QString());
    return ids;
}

} // namespace

// The dashboard is both the QObject parent and the held reference, so it deletes the tab at the
// latest when it is destroyed itself.
LearnersTab::LearnersTab(InstitutionDashboardController& dashboard,
                         std::shared_ptr<const CentreDayServices> services, CentreDayHooks hooks)
    : QObject(&dashboard), dashboard_(dashboard), services_(std::move(services)),
      hooks_(std::move(hooks)) {
    // The argument has been moved from by now, so the member is what gets tested. An empty
    // resolveSyncScope is refused here, before it is handed to the attendance loader below.
    if (!services_ || !services_->resolveSyncScope)
        throw std::invalid_argument("LearnersTab needs its services");
    // Cells given through the services are shared with whoever else holds them, so a search
    // written there shows here as well. Without them the tab makes its own set.
    cells_ = services_->students ? services_->students
                                 : std::make_shared<screens::InstitutionStudentsProviders>();
    Alive alive(&dashboard);
    // The callbacks below capture guarded pointers instead of this or the reference: a request may
    // still be under way when the tab or the dashboard is destroyed, and the guards then read as
    // null.
    QPointer<LearnersTab> self(this);
    dashboard::AttendanceResponses::Deps a;
    a.resolveSyncScope = services_->resolveSyncScope;
    a.scheduleRequests = [alive](QString day) { return dayRequests(alive, std::move(day)); };
    a.selectedDayIso = [alive] {
        return alive ? dashboard::isoDate(alive->state().selectedDay.toLocalTime().date())
                     : QString();
    };
    a.shown = [alive] { return alive && alive->mounted(); };
    a.changed = [self] {
        if (self) {
            emit self->attendanceChanged();
            self->dashboard_.notifyChanged();
        }
    };
    attendance_ = std::make_unique<dashboard::AttendanceResponses>(std::move(a));
    connect(&dashboard, &InstitutionDashboardController::changed, this, &LearnersTab::syncCells);
    // Starts from the current count, so that resets made before this tab existed do not clear the
    // search on the first change signal.
    searchResetsSeen_ = dashboard.state().studentsSearchResets;
}

LearnersTab::~LearnersTab() = default;

void LearnersTab::publishRows(const QList<QVariantMap>& rows) {
    cells_->studentsSource().set(rows);
}

// Runs on each change signal of the controller, whatever changed, so each part compares first and
// writes a cell only when its value differs. Without that, unrelated changes would write the cells
// again.
void LearnersTab::syncCells() {
    const InstitutionDashboardState& s = dashboard_.state();
    // The cell shares the list it was given until a load or a slot tag changes the state's.
    const db::SqlRows& source = cells_->studentsSource().value();
    // The sharing test is a cheap pointer comparison and comes first; the row-by-row comparison
    // runs only when the two lists no longer share their data.
    if (!s.students.isSharedWith(source) && s.students != source)
        publishRows(s.students);
    if (s.studentsLoading != loadingPublished_) {
        loadingPublished_ = s.studentsLoading;
        cells_->studentsLoading().set(s.studentsLoading);
    }
    // A count is compared instead of a flag, so nobody has to clear it. Several resets between two
    // signals lead to one clearing.
    if (s.studentsSearchResets != searchResetsSeen_) {
        searchResetsSeen_ = s.studentsSearchResets;
        // After the frame being built: the list and its search change together.
        QPointer<LearnersTab> self(this);
        // Passing this as the context drops the call if the tab is destroyed first. The mounted
        // test is needed separately, since a dashboard can be closed and still exist.
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->dashboard_.mounted())
                return;
            if (!self->cells_->studentsSearchQuery().value().isEmpty())
                self->cells_->studentsSearchQuery().set(QString());
            if (self->cells_->studentFilterMode().value() != screens::student_filter::kAll)
                self->cells_->studentFilterMode().set(screens::student_filter::kAll);
        });
    }
}

QList<db::LearnerRow> LearnersTab::shownStudents() const {
    const db::SqlRows& filtered = cells_->filteredStudents();
    const InstitutionDashboardState& s = dashboard_.state();
    // An empty result is doubted only when nothing could have filtered it. With 30 learners
    // loaded, a blank search and the filter on all, the 30 are returned; with a search that
    // matches nobody, the empty list is the true answer and stays.
    if (filtered.isEmpty() && !s.students.isEmpty() &&
        cells_->studentsSearchQuery().value().trimmed().isEmpty() &&
        cells_->studentFilterMode().value() == screens::student_filter::kAll)
        return db::LearnerRow::fromRows(s.students);
    return db::LearnerRow::fromRows(filtered);
}

bool LearnersTab::loading() const {
    return cells_->studentsLoading().value();
}

QString LearnersTab::searchText() const {
    return cells_->studentsSearchQuery().value();
}

void LearnersTab::filterStudents(const QString& text) {
    if (!dashboard_.mounted() || cells_->studentsSearchQuery().value() == text)
        return;
    cells_->studentsSearchQuery().set(text);
}

LivePresence LearnersTab::livePresence() const {
    LivePresence live;
    // One moment is taken for the whole pass and handed on in the result, so that all tiles of a
    // redraw judge presence against the same time.
    live.now = dashboard_.now().toUTC();
    for (const QVariantMap& row : dashboard_.state().centrePresence) {
        const QDateTime expires = QDateTime::fromString(
            variantText(row.value(QStringLiteral("expiresAt"))), Qt::ISODateWithMs);
        // A row without a readable expiry is left out, and so is one that expires exactly now.
        // Text without a zone offset is parsed as local time, but the comparison is between
        // instants.
        if (expires.isValid() && expires > live.now)
            live.rows.append(json::fromVariantMap(row));
    }
    return live;
}

bool LearnersTab::homeLessonsFor(const QString& key) const {
    // Exact lookup after trimming and lower-casing the key, so the eligible entries must be stored
    // trimmed and in lower case to be found.
    return dashboard_.state().homeLessonEligibleSlugs.contains(key.trimmed().toLower());
}

StudentTileModel LearnersTab::tile(const db::LearnerRow& learner, const LivePresence& presence,
                                   const LearnerSummaryWords& words) const {
    const QVariantMap row = learner.toRow();
    StudentTileModel t;
    t.learner = learner;
    t.key = roster_card::learnerKey(row);
    const QVariant name = row.value(QStringLiteral("name"));
    t.name = isSet(name) ? name.toString() : QStringLiteral("Student");
    const QString avatar = variantText(row.value(QStringLiteral("avatar")));
    if (!avatar.isEmpty())
        t.avatar = avatar;
    t.homeLessons = homeLessonsFor(t.key);
    t.scheduledSlot = trimmedText(row.value(QStringLiteral("scheduledSlot")));
    // Only a learner with a key and a slot can have a booking to answer for; otherwise attendance
    // stays unset. The day is derived just as in selectedDayIso in the constructor, so the lookup
    // concerns the day whose answers were requested.
    if (!t.key.isEmpty() && !t.scheduledSlot.isEmpty())
        t.attendance = scheduleRequestFor(
            dashboard::isoDate(dashboard_.state().selectedDay.toLocalTime().date()),
            t.scheduledSlot, row);
    t.online = presence::studentIsOnline(presence.rows, presenceIds(row, t.key), presence.now);
    t.subtitle = learners::tileSubtitle(row, words);
    return t;
}

std::optional<schedule::AttendanceResponse>
LearnersTab::scheduleRequestFor(const QString& day, const QString& slot,
                                const QVariantMap& row) const {
    return roster_card::scheduleRequestFor(attendance_->responses(), dashboard_.rosterTimetable(),
                                           dashboard_.state(), day, slot, row);
}

const QList<schedule::AttendanceResponse>& LearnersTab::attendanceResponses() const {
    return attendance_->responses();
}

QCoro::Task<void> LearnersTab::refreshAttendanceResponses() {
    auto refresh = attendance_->refresh();
    co_await std::move(refresh);
}

// Loads the list, has the centre's roster reconciled, then reads the rows again, because only the
// second read can contain what the reconciling changed. Both guards and the mounted state are
// tested after each of the three waits. An exception from a wait goes to the awaiting caller and
// the merge is not reached.
QCoro::Task<void> LearnersTab::refreshStudentsByFranchise(bool showFeedback) {
    QPointer<LearnersTab> self(this);
    Alive alive(&dashboard_);
    const QString centre = dashboard_.args().franchiseId;
    auto load = dashboard_.loadStudentsByFranchise();
    co_await std::move(load);
    if (!self || !alive || !alive->mounted())
        co_return;
    auto reconcile = alive->facade().syncStudentsForFranchise(centre);
    co_await std::move(reconcile);
    if (!self || !alive || !alive->mounted())
        co_return;
    auto read = alive->facade().getStudentsForFranchise(centre);
    const db::SqlRows rows = co_await std::move(read);
    if (!self || !alive || !alive->mounted())
        co_return;
    // Fetched after the last wait: from here to the end nothing suspends, so the merge, the cells
    // and the slot data change in one go.
    InstitutionDashboardState& s = alive->mutableState();
    s.students = dashboard::sharedRosterRows(s.students, rows, s.knownStudentSlugs);
    self->publishRows(s.students);
    s.studentsLoading = false;
    // Kept in step by hand with the cell written next, so that syncCells does not take the loading
    // state for a new change.
    self->loadingPublished_ = false;
    self->cells_->studentsLoading().set(false);
    // Slot tags and the first roster slug derive from the assignments, so they are redone only
    // when the fresh rows changed these. Tagging alters the state's list after it was published;
    // the next syncCells run notices and publishes it again.
    if (dashboard::hydrateSlotAssignmentsWithStudents(s.slotAssignments, s.students)) {
        dashboard::updateStudentScheduledTags(s.students, s.studentSlotIndex, s.slotStarts);
        s.firstRosterSlug = dashboard::computeFirstRosterSlug(s.slotAssignments);
    }
    alive->notifyChanged();
    if (showFeedback)
        alive->showSnackBar(alive->text(QStringLiteral("day.students.synced")));
}

QCoro::Task<void> LearnersTab::openDashboard(db::LearnerRow learner) {
    const QVariantMap row = learner.toRow();
    Alive alive(&dashboard_);
    // Copied into the frame because only the dashboard is guarded here: after the lookup no member
    // of the tab is touched.
    const CentreDayHooks hooks = hooks_;
    auto lookup = dashboard_.facade().getStudentByNumber(roster_card::learnerKey(row).trimmed());
    const std::optional<QVariantMap> found = co_await std::move(lookup);
    if (!alive || !alive->mounted())
        co_return;
    if (!found) {
        alive->showSnackBar(alive->text(QStringLiteral("day.students.notFound")));
        co_return;
    }
    if (hooks.openStudentDashboard) {
        auto open = hooks.openStudentDashboard(*found);
        co_await std::move(open);
    }
}

// Deletes strictly by slug, with no fallback to the student number that otherwise can serve as
// key. Without a confirmation hook nothing is deleted, since the question cannot be asked.
QCoro::Task<void> LearnersTab::deleteStudent(db::LearnerRow learner) {
    const QVariantMap row = learner.toRow();
    Alive alive(&dashboard_);
    const QString slug = trimmedText(row.value(QStringLiteral("slug")));
    if (slug.isEmpty()) {
        dashboard_.showSnackBar(dashboard_.text(QStringLiteral("day.students.noSlug")));
        co_return;
    }
    if (!hooks_.confirmDeleteStudent)
        co_return;
    auto ask = hooks_.confirmDeleteStudent(variantText(row.value(QStringLiteral("name"))));
    const bool confirmed = co_await std::move(ask);
    if (!confirmed || !alive || !alive->mounted())
        co_return;
    auto remove = alive->facade().deleteStudentBySlug(slug);
    co_await std::move(remove);
    if (!alive || !alive->mounted())
        co_return;
    // Detached, so the task ends once the deletion is done and does not wait for the list to
    // reload.
    async::detach(QStringLiteral("dashboard.students"), alive->loadStudentsByFranchise());
}

namespace learners {

QList<db::LearnerRow> shownLearners(const InstitutionDashboardController& dashboard) {
    if (const LearnersTab* tab = dashboard.learnersTab())
        return tab->shownStudents();
    return db::LearnerRow::fromRows(dashboard.state().students);
}

// Leaves avatar, slot, attendance, home lessons and presence at their defaults, as these need the
// tab or the dashboard's state. The default name applies only when the row has no name entry at
// all.
StudentTileModel plainTile(const db::LearnerRow& learner, const LearnerSummaryWords& words) {
    const QVariantMap row = learner.toRow();
    StudentTileModel t;
    t.learner = learner;
    t.key = roster_card::learnerKey(row);
    t.name = row.value(QStringLiteral("name"), QStringLiteral("Student")).toString();
    t.subtitle = tileSubtitle(row, words);
    return t;
}

} // namespace learners

} // namespace tessaly::institution
