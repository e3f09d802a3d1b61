#pragma once

#include "app/features/family_core/learning_documents.h"
#include "app/features/family_learning/learning_progress_summary.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

class FamilyRepository;

namespace learning_hub_text {
inline const QString kAccountChanged = QStringLiteral("Your account changed. Reopen this page.");
inline const QString kRouteMissing = QStringLiteral(
    "Learning activation needs the Tessaly service update. You can browse the packs and checks "
    "below.");
inline const QString kReadFailed =
    QStringLiteral("Learning could not refresh. Your saved practice is safe.");
inline const QString kNotConfirmed =
    QStringLiteral("That change was not confirmed. Please try again.");
inline const QString kOtherPlayer =
    QStringLiteral("These results are not available for this player.");
inline const QString kRoundFailed =
    QStringLiteral("That adventure could not open. Try again when you are ready.");
} // namespace learning_hub_text

// What one learning hub shows, fixed for its life.
struct LearningHubSettings {
    std::shared_ptr<FamilyRepository> repository;
    QString path;
    QString section = QStringLiteral("packs"); // "packs", "checks", "insights" or "leaderboard"
    bool parentView = false;
    bool centreView = false;
    bool ownsRepository = false;
    bool childView = false;
    std::optional<QString> playerId;
    std::optional<QString> playerName;
};

// The hub's document and its state over one learning path: loads the section's document,
// keeps the last confirmed one in the presentation cache, sends the parent's activation and
// centre-sharing commands and reloads after a child's round. Bound to the session scope it was
// made in: once the revision moves on it is dead for good. UI thread only.
class LearningHubController : public QObject {
    Q_OBJECT
public:
    explicit LearningHubController(LearningHubSettings settings, QObject* parent = nullptr);
    ~LearningHubController() override;

    const LearningHubSettings& settings() const { return settings_; }
    // "learning:" + base path + ":" + path + ":" + section + ":" + parent + ":" + centre, and
    // ":child:" + player in the child view.
    QString cacheKey() const;
    bool catalogueMode() const;
    bool current() const;

    bool hasData() const { return data_.has_value(); }
    const std::optional<QString>& error() const { return error_; }
    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    bool accountChanged() const { return accountChanged_; }
    bool refused() const { return refused_; }

    // The catalogue shown: the document's, else the built-in one (packs, then the checks that
    // can be played).
    QList<LearningCatalogueEntry> catalogue() const;
    QStringList activated() const;
    bool canManage() const;
    LearningResultsDocument results() const;
    std::optional<QString> learnerId() const;
    std::optional<QString> centreId() const;
    bool centreSharing() const;
    bool shared() const;
    QList<LearningLeaderboardEntry> leaderboard() const;

    static QList<LearningCatalogueEntry> bundledCatalogue();

    QCoro::Task<void> load();
    QCoro::Task<void> setActive(QString contentId, bool active);
    QCoro::Task<void> setCentreSharing(bool enabled);
    // Plays a round through the host, then reloads.
    QCoro::Task<void> playChildRound(LearningResultRow row,
                                     std::function<QCoro::Task<void>(LearningResultRow)> play);
    void invalidate();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> command(Json body);
    void refuse();
    void failLoad(std::exception_ptr error);

    LearningHubSettings settings_;
    int revision_ = 0;
    std::optional<Json> data_;
    std::optional<QString> error_;
    bool inFlight_ = false;
    bool loading_ = true;
    bool busy_ = false;
    bool accountChanged_ = false;
    bool refused_ = false;
};

} // namespace tessaly::family
