/*
 * Declares the play hub's two working backends, one for learner data and one for rewards, and the
 * bundle through which screens obtain them. The gateway receives its collaborators in Deps and
 * checks them on construction, while the rewards class borrows the journal and account store by
 * reference and owns a coordinator built over them. PlayHubServices holds factories for what each
 * hub owns itself and shared pointers for what hubs have in common, and screens look it up under
 * kPlayHubServices.
 */
#pragma once

#include "app/core/screen_keys.h"
#include "app/features/play/hub/zave_dovudu_state.h"

#include <functional>
#include <memory>

namespace tessaly::db {
class DBHelper;
}
namespace tessaly::settings {
class StudentSettingsService;
}
namespace tessaly::presence {
class StudentPresence;
}
namespace tessaly::arcade {
class ArcadeCloudService;
}
namespace tessaly::gamification {
class LessonRewardCoordinator;
class RewardAccountStore;
} // namespace tessaly::gamification

namespace tessaly::widgets {
struct LearnerComponentServices;
}

namespace tessaly::play {

class ArcadeAudioService;
using ScopeKeyReader = std::function<QCoro::Task<std::optional<QString>>()>;

// The learner data of the product: the local database, the settings service, the centre's
// stories, the asset bundle and the presence pings.
class StandardPlayHubGateway : public PlayHubGateway {
public:
    // All members but assetFolder are required; the constructor throws std::invalid_argument when
    // one of them is null or empty.
    struct Deps {
        // Not owned: the database has to outlive the gateway and the tasks it has running.
        db::DBHelper* database = nullptr;
        std::shared_ptr<settings::StudentSettingsService> settings;
        std::shared_ptr<stories::CentreStoryRepo> centreStories;
        ScopeKeyReader currentScopeKey;
        // Called on the first startPresence, at most once per gateway. It must return an object,
        // since the result is used straight away.
        std::function<std::unique_ptr<presence::StudentPresence>()> presence;
        QString assetFolder; // the asset bundle's folder (holding "assets/")
    };
    explicit StandardPlayHubGateway(Deps deps);
    ~StandardPlayHubGateway() override;

    // Arguments are taken by value here and below because the bodies are coroutines: the copies
    // live in the coroutine's frame, while references could dangle once the caller moves on during
    // a suspension.
    QCoro::Task<QList<db::LearnerRow>> studentsBySlug(QString slug) override;
    // Gives the learner as read back after the save, or nullopt when the read finds no row.
    QCoro::Task<std::optional<db::LearnerRow>>
    saveAndReadStudent(db::LearnerRow learner, std::optional<QString> franchiseId) override;
    QCoro::Task<std::optional<QVariantMap>> selectedFile(QString feature, QString slug) override;
    QCoro::Task<void> upsertSelectedFile(QString feature, QString fileName, QString language,
                                         QString slug, qint64 speedMs) override;
    QCoro::Task<void> replaceResultForSession(QStringList types, QVariantMap row) override;
    QCoro::Task<std::optional<QVariantMap>> loadStudentSettings(QString slug) override;
    QCoro::Task<NarrationBase> narrationSettings(QString slug) override;
    QCoro::Task<std::optional<QString>> currentScopeKey() override;
    QCoro::Task<std::optional<stories::CentreStoryLoad>>
    centreStory(QString franchiseId, QString language, QString level, QString story) override;
    QString centreStoryRoot() const override;
    QCoro::Task<QStringList> sightWordLists(QString language) override;
    QCoro::Task<QString> readFile(QString path) override;
    QCoro::Task<QString> readAsset(QString path) override;
    void startPresence(QString slug) override;
    void lifecycleChanged(Qt::ApplicationState state) override;
    void disposePresence() override;

private:
    Deps deps_;
    // Null until the first startPresence; lifecycleChanged and disposePresence test it for that
    // reason.
    std::unique_ptr<presence::StudentPresence> presence_;
};

// The rewards engine of the product: one coordinator per hub over the run's one lesson journal.
class StandardPlayHubRewards : public PlayHubRewards {
public:
    StandardPlayHubRewards(gamification::LessonRewardJournal& journal,
                           arcade::ArcadeCloudService& cloud,
                           gamification::RewardAccountStore& accounts, ScopeKeyReader scopeKey,
                           QString assetFolder);
    // Defined in the .cpp, where LessonRewardCoordinator is complete; the unique_ptr below could
    // not be destroyed with only the forward declaration.
    ~StandardPlayHubRewards() override;

    QCoro::Task<std::optional<gamification::RewardAccountState>>
    accountState(QString slug) override;
    QCoro::Task<std::optional<gamification::LessonRewardSession>>
    prepare(QString slug, QString sessionId, std::optional<QString> assignmentId, Json manifest,
            bool progressBegan) override;
    QCoro::Task<std::optional<gamification::LessonRewardResult>>
    completeSection(QString slug, gamification::LessonRewardSession session,
                    QString module) override;
    QCoro::Task<gamification::PendingLessonEstimate>
    pendingEstimate(QString slug, gamification::LessonRewardSession session,
                    QString module) override;
    QCoro::Task<QList<QVariantMap>> sectionRows(QString owner, QString slug,
                                                QString sessionId) override;
    // Returns once the journal's write has finished, so a sectionRows call awaited after it reads
    // the journal after that write.
    QCoro::Task<void> recordSection(QString owner, QString slug, QString sessionId,
                                    QString module) override;
    QCoro::Task<bool> hasJournaledSession(QString owner, QString slug, QString sessionId) override;
    QCoro::Task<void> recover(QString slug) override;
    QCoro::Task<gamification::LessonRewardTotals> totals(QString slug, QString sessionId) override;
    // Not a coroutine, unlike the other overrides here: the handle is returned at once, and
    // onComplete runs only when the attempt submits.
    RewardAttemptHandle attempt(gamification::LessonRewardSession session, QString slug,
                                QString module, SectionCompletion onComplete) override;

    // The same coordinator the methods above use. It is created in the constructor and not
    // replaced, so the reference holds for as long as this object lives.
    gamification::LessonRewardCoordinator& coordinator() { return *coordinator_; }

private:
    // Borrowed, like accounts_: both must outlive this object.
    gamification::LessonRewardJournal& journal_;
    gamification::RewardAccountStore& accounts_;
    // Must stay declared above coordinator_, whose construction reads this member.
    ScopeKeyReader scopeKey_;
    QString assetFolder_;
    std::unique_ptr<gamification::LessonRewardCoordinator> coordinator_;
};

// What the hub's screens take from the screen context: each opened hub gets its own gateway and
// rewards; the progress registry lives for the run.
struct PlayHubServices {
    // A factory and not an object, because a gateway carries per-hub state, namely its presence.
    std::function<std::shared_ptr<PlayHubGateway>()> gateway;
    std::function<std::shared_ptr<PlayHubRewards>()> rewards;
    // Held as a shared object, so hubs that copy this pointer see the same preferences.
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<PlayProgressRegistry> progress;
    // The lesson variant of the music and sound-effect service, one per opened hub.
    std::function<std::shared_ptr<ArcadeAudioService>()> audio;
    // What a finished lesson writes to and asks.
    std::shared_ptr<const LessonCompletionLinks> completion;
    // The learner avatars' sources; none draws initials only.
    std::shared_ptr<const widgets::LearnerComponentServices> avatars;
};
// The key carries the type as well as the name, so a lookup with it is tied to PlayHubServices.
// Being inline, it is one object across the sources that include this header.
inline constexpr ui::ScreenServiceKey<PlayHubServices> kPlayHubServices{"play_hub"};

} // namespace tessaly::play
