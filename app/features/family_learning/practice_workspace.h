#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

class FamilyRepository;

// The workspace's own texts stay English: the parent's planning page is not translated.
namespace workspace_text {
inline const QString kAccountChanged = QStringLiteral("Your account changed. Reopen this player.");
inline const QString kConnect = QStringLiteral("Connect to load this player’s practice plan.");
inline const QString kLegacyPracticeRefused =
    QStringLiteral("Practice-only plans need the service update. Zovu missions can still be sent "
                   "for eligible games.");
inline const QString kActivityUnavailable =
    QStringLiteral("One selected Zovu activity is unavailable. Refresh its eligibility or choose "
                   "practice without Raviz.");
inline const QString kNextMissionNotConfirmed =
    QStringLiteral("The next mission was not confirmed.");
inline const QString kMissionDescription =
    QStringLiteral("Your parent chose this game for you. Complete the stated target.");
inline const QString kDefaultTimeZone = QStringLiteral("Africa/Johannesburg");
} // namespace workspace_text

// One chosen game. Any change gives it a new requestId and drops its stored mission body, so a
// changed pick is always a new mission while a retry repeats the old one byte for byte.
struct PracticePick {
    QString game; // catalogue id; the word game is "hangman" here
    int band = 1;
    QString language; // "en" or "af"
    int stars = 0;    // Raviz of the attached mission; 0: practice only
    int minimumAccuracyPercent = 0;
    QString requestId;
    bool confirmed = false;
    QByteArray command; // the mission body as first sent; empty until then
};

// A target the Zovu side offers a mission for now.
struct PracticeTarget {
    QString game; // "quandra" for the word game
    int band = 0;
    QString language;
};

struct PracticeWorkspaceInputs {
    std::shared_ptr<FamilyRepository> repository;
    QString familyId;
    QString playerId;
    QString playerName;
    bool closeRepository = false;
    bool missionMode = false;
    int initialTab = 1;                 // 0 Overview … 4 Checks, outside mission mode
    std::optional<QString> initialGame; // "quandra" stands for "hangman"
    std::optional<QString> arcadeSlug;
    std::optional<QString> personalLocalId;
};

// What "PlayerPracticeWorkspace" is pushed with. Without a client the page makes its own on
// "/families" and closes it; pushed without the argument, it opens on such a client for nobody.
inline constexpr ui::ScreenArgumentKey<PracticeWorkspaceInputs> kPracticeWorkspaceInputs{
    "practiceWorkspaceInputs"};

struct PracticeWorkspaceHooks {
    // Asked before a send with the number of picks and the Raviz of this send's missions; none
    // answers yes.
    std::function<QCoro::Task<bool>(int picks, int raviz)> confirm;
    // The time a mission body is built at; none: now.
    std::function<QDateTime()> now;
};

// The parent's practice plan for one player: the picks, what the back-end offers for them, and
// the send of the focus plan and the Zovu missions. Bound to the session scope it was made in;
// once that moves on it shows nothing and sends nothing. UI thread only.
class PracticeWorkspaceState : public QObject {
    Q_OBJECT
public:
    PracticeWorkspaceState(PracticeWorkspaceInputs inputs, PracticeWorkspaceHooks hooks = {},
                           QObject* parent = nullptr);
    // Closes the client when the workspace owns it.
    ~PracticeWorkspaceState() override;

    const PracticeWorkspaceInputs& inputs() const { return in_; }
    // "/<family>/players/<player>", each id one encoded segment.
    const QString& playerPath() const { return base_; }
    QString presentationKey() const;

    // When the page is first shown: the opening tab, the cached document, then a load.
    void start();
    bool current() const;
    bool edit() const;
    int revision() const { return revision_; }

    const QList<PracticePick>& picks() const { return picks_; }
    const PracticePick* pick(const QString& game) const;
    bool hasDocument() const { return doc_.has_value(); }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& notice() const { return notice_; }
    int tab() const { return tab_; }
    bool loading() const { return loading_; }
    bool sending() const { return sending_; }
    bool sent() const { return sent_; }
    bool insightsOpened() const { return insightsOpened_; }
    const QSet<int>& visitedTabs() const { return visited_; }
    bool seeded() const { return seeded_; }
    bool edited() const { return edited_; }
    bool legacyZovu() const { return legacyZovu_; }
    bool practiceListSupported() const { return practiceListSupported_; }
    bool accessLost() const { return accessLost_; }
    int possibleRaviz() const; // every pick's Raviz, confirmed ones too

    // What the document says.
    bool canManage() const;
    QString defaultLanguage() const;
    QString timeZone() const;
    // "—" without an allowance.
    QString allowanceText() const;
    std::optional<qint64> confirmedRazurUnits() const;
    std::optional<qint64> learningXp() const;

    QList<PracticeTarget> options(const PracticePick& pick) const;
    QString availability(const PracticePick& pick) const;

    // Editing.
    void pickGame(const QString& game);
    void unpickGame(const QString& game);
    void setBand(const QString& game, int band);
    void setLanguage(const QString& game, const QString& language);
    void setZovu(const QString& game, bool on);
    void setStars(const QString& game, int stars);
    void setMinimumAccuracy(const QString& game, int percent);
    void adoptGame(const QString& game);
    void adoptActivity(const QString& gameId, int difficulty, const QString& language);
    void selectTab(int tab);
    void showInsights();

    // Started without waiting; each never fails.
    void load();
    void send();
    // After "Refresh / retry safely": a load, then a send when a mission is still unconfirmed.
    void retrySafely();

    // The mission body of a pick as it would be built now.
    QByteArray missionBody(const PracticePick& pick) const;
    // A catalogue game that can be played now.
    static bool playableGame(const QString& id);
    // "quandra" for "hangman", else the id.
    static QString zovuGame(const QString& game);

Q_SIGNALS:
    void changed();

private:
    async::OwnedTask runLoad(int generation, bool thenSend);
    async::OwnedTask runSend();
    void apply(Json document);
    void seed();
    PracticePick fresh(const QString& game, int band, const QString& language) const;
    void place(PracticePick pick);
    PracticePick* find(const QString& game);
    template <class Change> void update(const QString& game, Change change);
    void accountChanged();
    bool unconfirmedMission() const;
    QByteArray focusPlanBody(const QList<PracticePick>& practice) const;
    void notify();

    PracticeWorkspaceInputs in_;
    PracticeWorkspaceHooks hooks_;
    QString base_;
    int revision_ = 0;
    bool gone_ = false;
    QList<PracticePick> picks_;
    std::optional<Json> doc_;
    std::optional<QString> error_;
    std::optional<QString> notice_;
    int tab_ = 0;
    bool loading_ = true;
    bool sending_ = false;
    bool sent_ = false;
    bool insightsOpened_ = false;
    QSet<int> visited_;
    bool seeded_ = false;
    bool edited_ = false;
    bool legacyZovu_ = false;
    bool practiceListSupported_ = true;
    bool accessLost_ = false;
    int generation_ = 0;
};

} // namespace tessaly::family
