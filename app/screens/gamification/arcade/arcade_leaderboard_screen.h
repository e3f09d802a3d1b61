#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/arcade/arcade_leaderboard.h"
#include "app/widgets/player_portrait.h"

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::arcade {

class ArcadeCloudService;
class SpaceIconButton;

// Registers the centre leaderboard the centre dashboard's header pushes by name
// ("ArcadeLeaderboardScreen", with "rewardsLeaderboard" and "gameId").
void registerArcadeLeaderboardScreens(ui::ScreenRegistry& registry);

// The rewards leaderboard of the signed-in centre, of every branch of its tenant or of every
// centre, as the service ranks it. It reloads every 30 seconds while the application is in the
// foreground and no load is running, and at once on coming back.
class ArcadeLeaderboardScreen : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool centreMode = true;
        QString playerSlug;
        // Instead of the process-wide service.
        ArcadeCloudService* service = nullptr;
        // Opens the rewards guide in its centre wording.
        std::function<void(QWidget*)> openGuide;
        std::chrono::milliseconds refreshInterval{std::chrono::seconds(30)};
    };
    enum class Body { progress, error, loaded };

    ArcadeLeaderboardScreen(widgets::LearnerComponentServices components, Options options,
                            const QString& languageCode = {}, QWidget* parent = nullptr);
    ~ArcadeLeaderboardScreen() override;

    // Another player slug, centre mode or service: back to "My centre" and loaded again.
    void setParameters(bool centreMode, QString playerSlug, ArcadeCloudService* service);
    void chooseScope(LeaderboardScope scope);
    void reload();
    // The application's life cycle: only "active" counts as resumed; becoming resumed reloads.
    void setApplicationState(Qt::ApplicationState state);
    // One tick of the refresh timer: reloads only while resumed and idle.
    void tick();

    LeaderboardScope scope() const { return scope_; }
    bool loading() const { return loading_; }
    bool resumed() const { return resumed_; }
    int loadGeneration() const { return generation_; }
    Body body() const;
    QString titleText() const;
    const std::optional<ArcadeLeaderboard>& board() const { return board_; }
    const QString& errorText() const { return error_; }
    // The rows on screen, each its first line, lines below and figure joined by "\n".
    QStringList rowTexts() const;
    bool refreshLineShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString t(const QString& key, const QList<QPair<QString, QString>>& values = {}) const;
    void applyLanguage(bool afrikaans);
    void buildChrome();
    void showState();
    void elideTitle();
    void fillList();
    QWidget* hero(const ArcadeLeaderboard& board);
    QWidget* row(const LeaderboardEntry& entry, const ArcadeLeaderboard& board);
    QString tenantTitle(const ArcadeLeaderboard* board) const;
    async::OwnedTask fetch(int generation, LeaderboardScope scope);
    void load();

    widgets::LearnerComponentServices components_;
    Options options_;
    bool afrikaans_ = false;
    LeaderboardScope scope_ = LeaderboardScope::centre;
    bool resumed_ = true;
    bool loading_ = false;
    int generation_ = 0;
    std::optional<ArcadeLeaderboard> board_;
    QString error_;
    int pull_ = 0;
    QTimer timer_;

    QLabel* title_ = nullptr;
    SpaceIconButton* back_ = nullptr;
    SpaceIconButton* refresh_ = nullptr;
    QList<QPushButton*> chips_;
    QProgressBar* line_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* errorPage_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QPushButton* retry_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QList<QWidget*> rows_;
};

} // namespace tessaly::arcade
