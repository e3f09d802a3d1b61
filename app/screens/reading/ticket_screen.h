#pragma once

#include "app/core/owned_task.h"
#include "app/features/reading/perception_services.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

class QPushButton;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;

namespace tessaly::gamification {
class SpellingRewardAttempt;
}
namespace tessaly::play {
class ArcadeAudioService;
class TicketTrainSteam;
} // namespace tessaly::play
namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::reading {

class TicketSettingsDialog;
class TicketStage;

// The flash time of a ticket: a whole number unchanged, a real number's integer part, a text
// holding a whole number; 2000 otherwise; then within 10..2500.
int ticketFlashMs(const std::optional<QVariant>& value);
// The group lines of GROUPS.CKT: trimmed, empty ones dropped.
QStringList ticketGroupLines(const QString& text);
// The letters of an unverified ride: "6" or any text holding "random" draws six distinct
// characters of the whole file; else line n. None when the group names no line.
std::optional<QStringList> ticketLettersFor(const QStringList& lines, const QString& group,
                                            quint64 seed);
// The letter of a ticket picture path ("assets/ticket/LETTERS/A_L.png" gives "a").
QString ticketLetterFor(const QString& path);
// The picture of a letter for the card kind ("words": letter cards; else pictures).
QString ticketPicturePath(const QString& letter, const QString& mode);

// What loading a ride found: the letters and the answers journalled earlier, or why not.
struct TicketRideLoad {
    bool ok = false;
    // The file or the verified assessment could not be used (not merely an unknown group).
    bool unusable = false;
    QStringList letters;
    QStringList restored;
};
// Loads a ride's letters: from the attempt when one is given (verified), else from
// GROUPS.CKT; never fails.
QCoro::Task<TicketRideLoad>
loadTicketRide(std::shared_ptr<const PerceptionServices> services,
               std::shared_ptr<gamification::SpellingRewardAttempt> verified, QString group);

// Ticket Train: tickets of a letter group flashed and typed back, ride after ride; the first
// completed pass of a visit is saved as one row.
class TicketScreen : public QWidget {
    Q_OBJECT
public:
    TicketScreen(std::shared_ptr<const PerceptionServices> services, QVariant arguments,
                 QWidget* parent = nullptr);
    ~TicketScreen() override;

    const QStringList& tickets() const { return tickets_; }
    int index() const { return index_; }
    const QStringList& answers() const { return answers_; }
    const QList<bool>& results() const { return results_; }
    const QString& group() const { return group_; }
    const QString& mode() const { return mode_; }
    int flashMs() const { return flashMs_; }
    bool trainSounds() const { return sounds_; }
    const QString& slug() const { return slug_; }
    const std::optional<QString>& errorText() const { return error_; }
    // Start-up found no ride to load: the page says so instead of waiting.
    bool loadFailed() const { return loadFailed_; }
    bool waitingForStart() const { return waiting_; }
    bool ticketVisible() const { return visible_; }
    bool answerOpen() const { return answerOpen_; }
    bool settingsOpen() const { return settingsOpen_; }
    bool feedbackShowing() const { return feedbackShowing_; }
    bool saving() const { return saving_; }
    bool reloading() const { return reloading_; }
    bool redoPass() const { return redoPass_; }
    bool extraRide() const { return extraRide_; }
    bool resultRecorded() const { return recorded_; }
    int rideNumber() const { return rideNumber_; }
    int ridesCompleted() const { return ridesCompleted_; }
    bool roundComplete() const;
    // The value the route closes with now.
    bool returnValue() const { return roundComplete() || recorded_; }
    QString rideLabel() const;
    QString noticeText() const;
    bool settingsEnabled() const;
    OneShot& preFlashTimer() { return *preFlash_; }
    OneShot& flashTimer() { return *flash_; }
    OneShot& delayTimer() { return *delay_; }
    TicketSettingsDialog* settingsDialog() const;
    play::TicketTrainSteam* steam() const;

    void beginRide();
    // A typed letter, as the answer panel hands it on.
    void typeAnswer(const QString& text);
    void keepRiding();
    void openSettings();
    void backToLesson();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void initFromArgs();
    void failStart();
    async::OwnedTask start(QString group);
    // The second half of loading a ride: yes when the ride was replaced and started.
    bool applyRide(const TicketRideLoad& load, const QString& mode);
    void startFlashCycle();
    async::OwnedTask handleInputSubmit();
    void redoIncorrectWords();
    void completeRound();
    async::OwnedTask recordTicketResult(db::ResultRow row);
    async::OwnedTask keepRidingTask();
    async::OwnedTask openSettingsTask();
    void rebuildPaths();
    void refresh();
    QWidget* buildContent();
    QWidget* buildPicture();
    QPixmap picture(const QString& path);
    std::shared_ptr<play::ArcadeAudioService> trainAudio();

    std::shared_ptr<const PerceptionServices> services_;
    QVariantMap args_;
    bool hasArgs_ = false;
    QStringList tickets_;
    int index_ = 0;
    QStringList answers_;
    QList<bool> results_;
    QString group_;
    QString mode_ = QStringLiteral("pictures");
    int flashMs_ = 2000;
    bool sounds_ = true;
    QString slug_;
    std::optional<QString> sessionId_;
    std::shared_ptr<gamification::SpellingRewardAttempt> attempt_;
    std::optional<QString> error_;
    bool loadFailed_ = false;
    bool waiting_ = true;
    bool visible_ = true;
    bool answerOpen_ = false;
    bool settingsOpen_ = false;
    bool feedbackShowing_ = false;
    bool saving_ = false;
    bool reloading_ = false;
    bool redoPass_ = false;
    bool extraRide_ = false;
    bool recorded_ = false;
    bool recording_ = false;
    std::optional<db::ResultRow> unsavedRow_;
    int rideNumber_ = 1;
    int ridesCompleted_ = 0;
    QString typed_;
    OneShot* preFlash_;
    OneShot* flash_;
    OneShot* delay_;
    QVariantAnimation* scaleAnimation_;
    QPointer<QWidget> shownPicture_;
    std::shared_ptr<play::ArcadeAudioService> trainAudio_;
    QHash<QString, QPixmap> pictures_;
    QPointer<TicketSettingsDialog> dialog_;

    QStackedWidget* pages_ = nullptr;
    QWidget* content_ = nullptr;
    TicketStage* stage_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
    ui::SnackBarHost* snack_ = nullptr;
};

} // namespace tessaly::reading
