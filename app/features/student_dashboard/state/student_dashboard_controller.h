#pragma once

#include "app/core/async.h"
#include "app/features/student_dashboard/state/student_dashboard_state.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tessaly::db {
class DBHelper;
}
namespace tessaly::repositories {
class SettingsRepository;
struct SettingsSaveResult;
} // namespace tessaly::repositories
namespace tessaly::student_sync {
class StudentCloudMigrationService;
class StudentResultsCloudRepository;
class StudentReportCardSyncRepository;
} // namespace tessaly::student_sync
namespace tessaly::stories {
class CentreStoryRepo;
}

namespace tessaly::student_dashboard {

// What a dashboard is opened for: equal by slug, so one controller serves one learner.
struct StudentDashboardArgs {
    QString slug;
    QVariantMap student;
    bool operator==(const StudentDashboardArgs& other) const { return slug == other.slug; }
};

// The services a dashboard controller works over; the composition root fills them once.
struct StudentDashboardServices {
    db::DBHelper* database = nullptr;                           // required
    std::shared_ptr<repositories::SettingsRepository> settings; // required
    std::shared_ptr<student_sync::StudentCloudMigrationService> migration;
    std::shared_ptr<student_sync::StudentResultsCloudRepository> cloudResults;
    std::shared_ptr<student_sync::StudentReportCardSyncRepository> reportCards;
    // The rows of the learner's completed home lessons; an empty list when they cannot be read.
    std::function<QCoro::Task<QList<QVariantMap>>(QString slug)> homeResults;
    std::shared_ptr<stories::CentreStoryRepo> centreStories;
    // Makes every screen that shows the shared learners list read it again.
    std::function<void()> invalidateStudents;
    std::chrono::milliseconds reconcileLimit{std::chrono::seconds(6)};
    std::chrono::milliseconds cloudResultsLimit{std::chrono::seconds(4)};
    std::chrono::milliseconds homeResultsLimit{std::chrono::seconds(4)};
};

struct SaveSettingsResult {
    bool success = false;
};

struct StorySelectionResult {
    QString onlineStory;
    QString onlineStoryLabel;
};
// The story code and label of a story text ("Lion King - Level 2" gives LIONKING).
StorySelectionResult parseStorySelection(const QString& text);

// Owns one learner's dashboard state: fills it from the learner row, the saved activity files,
// the settings copies, the results and the centre's story names; edits it; saves it. Every
// operation replaces the whole state. Each coroutine keeps the controller alive until it ends.
class StudentDashboardController : public QObject,
                                   public std::enable_shared_from_this<StudentDashboardController> {
    Q_OBJECT
public:
    using Listener = std::function<void(const StudentDashboardState& previous,
                                        const StudentDashboardState& next)>;

    // Throws std::invalid_argument without a database or a settings repository.
    explicit StudentDashboardController(StudentDashboardServices services);
    ~StudentDashboardController() override;

    // The first state; the five loads start after it returns. Once per controller.
    StudentDashboardState build(StudentDashboardArgs args);
    const StudentDashboardState& state() const { return state_; }
    const StudentDashboardArgs& args() const { return args_; }
    // The learner's slug; empty for a learner not stored yet (a "__new_" slug).
    QString slug() const;

    int listen(Listener listener);
    void unlisten(int id);

    // Loading.
    QCoro::Task<void> refreshStudentFromDb();
    QCoro::Task<void> refreshResults();
    QCoro::Task<void> refreshDashboardSync();
    void applySettingsToState(const QVariantMap& settings);
    // Settles when every load that build started has ended, with the cloud results refresh and
    // the report-card refresh they started (benchmarks, tests).
    QCoro::Task<void> startLoadsSettled();
    bool cloudRefreshPending() const { return cloudRefresh_.has_value(); }

    // Editing.
    void setLanguage(const QString& language);
    void setLevel(const QString& level);
    void setStorySelection(std::optional<QString> bgp, std::optional<QString> spl,
                           std::optional<QString> story, std::optional<QString> txt,
                           std::optional<QString> label = std::nullopt);
    void setReadingModeLabel(const QString& label);
    void setReadingWpm(int wpm);
    void setSpellingFlashSpeed(int ms);
    void setPerceptWpm(int wpm);
    void setPerceptReadingStory(const QString& story);
    void setPerceptSpellingStory(const QString& list);
    void setPerceptGroup(const QString& group);
    void setPerceptCategory(const QString& category);
    void setPerceptSpellingMs(double ms);
    void setAdvPerceptSpeed(int ms);
    void setAdvPerceptStory(const QString& list);
    void setTicketGroup(const QString& group);
    void setTicketMode(const QString& mode);
    void setTicketSpeed(double ms);
    void setHangmanLevel(const QString& level);
    void setLessonSections(const QVariant& sections);

    // Saving.
    QCoro::Task<SaveSettingsResult> saveSettings(QString name);
    QCoro::Task<bool> saveSettingsQuick(QString name);
    QCoro::Task<void> saveTicketSettings();
    QCoro::Task<void> persistAdvPercepSelection();
    // The learner-row columns a full or quick save writes.
    QVariantMap buildUpdatePayload(const QString& name) const;

    // Adjustment proposals.
    QCoro::Task<void> ensureAdjustments(AdjustmentsInput input);
    QCoro::Task<QVariantMap> computeAdjustments(bool perceptReadingByWpm,
                                                double comprehensionAccuracy,
                                                double perceptSpellingAccuracy,
                                                double spellingAccuracy);
    int readingSpeedCandidate() const;
    int perceptReadingSpeedCandidate() const;

    // Used by the dashboard's lists too.
    static QVariantMap normalizeStudent(const QVariantMap& student);

Q_SIGNALS:
    // A start load or the cloud results refresh ended.
    void loadsChanged();

private:
    void replaceState(StudentDashboardState next);
    void updateStudent(const QVariantMap& updates);
    QVariantMap withUpdates(const QVariantMap& updates) const;
    ResultRows mergeResults(const ResultRows& a, const ResultRows& b) const;
    QCoro::Task<void> loadSavedSelections();
    QCoro::Task<void> loadResults();
    QCoro::Task<void> loadCentreStoryLabels();
    QCoro::Task<void> loadSettingsFromIdentity();
    QCoro::Task<void> startLoad(int which);
    void scheduleRemoteResultsRefresh(const QString& slug, const QVariantMap& student);
    QCoro::Task<void> refreshResultsFromCloud(QString slug, QVariantMap student, int token);
    QCoro::Task<void> refreshReportCard(QList<QVariantMap> rows, QString slug);
    void applySaveResult(const repositories::SettingsSaveResult& result);
    QCoro::Task<bool> saveSteps(QString name, bool quick);

    StudentDashboardServices services_;
    StudentDashboardArgs args_;
    bool built_ = false;
    StudentDashboardState state_;
    std::map<int, Listener> listeners_;
    int nextListener_ = 0;
    // The cloud results refresh running, by slug and its token.
    std::optional<QString> cloudRefresh_;
    int cloudRefreshToken_ = 0;
    int loadsRunning_ = 0;
    int snapshotsRunning_ = 0;
    // Opened when no start load nor cloud refresh runs any more.
    std::shared_ptr<async::Gate> settled_;
    void noteLoadEnded();
};

// One controller per learner slug, kept while some screen holds it.
class StudentDashboardControllers {
public:
    explicit StudentDashboardControllers(StudentDashboardServices services);

    // The learner's controller, built with these args when none is held.
    std::shared_ptr<StudentDashboardController> watch(const StudentDashboardArgs& args);
    // The controller held for a slug, or null.
    std::shared_ptr<StudentDashboardController> find(const QString& slug) const;

private:
    StudentDashboardServices services_;
    QHash<QString, std::weak_ptr<StudentDashboardController>> held_;
};

} // namespace tessaly::student_dashboard
