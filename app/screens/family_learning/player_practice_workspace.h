#pragma once

// "PlayerPracticeWorkspace" is pushed by name with kPracticeWorkspaceInputs.

#include "app/core/screen_keys.h"
#include "app/features/family_learning/practice_workspace.h"
#include "app/ui/screen_registry.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tessaly::arcade {
class ArcadeJournals;
}

namespace tessaly::ui {
class DesktopDestinationRail;
}

class QToolButton;

namespace tessaly::family {

class FamilyRepository;
class PracticeGamePanel;
class ZovuShell;

void registerPracticeWorkspaceScreens(ui::ScreenRegistry& registry);

// How the tabs are offered at a window size and text scale.
enum class WorkspaceTabBar { dropDown, chips, rail };
WorkspaceTabBar workspaceTabBarFor(QSize window, double textScale);

// The parent's practice workspace for one player: an overview, the practice plan with the send
// bar, the insights, Skill Packs and Checks. The screen keeps no state of its own: it draws the
// workspace state after each change.
class PlayerPracticeWorkspace : public QWidget {
    Q_OBJECT
public:
    PlayerPracticeWorkspace(PracticeWorkspaceInputs inputs, PracticeWorkspaceHooks hooks = {},
                            std::shared_ptr<arcade::ArcadeJournals> journals = nullptr,
                            QWidget* parent = nullptr);
    ~PlayerPracticeWorkspace() override;

    PracticeWorkspaceState* state() const { return state_; }
    ZovuShell* shell() const { return shell_; }
    // The tab whose content is shown, and whether a tab's content has been built.
    QWidget* tabContent(int tab) const;
    bool tabBuilt(int tab) const;
    WorkspaceTabBar tabBar() const { return bar_; }
    // The confirmation now open, if any.
    QWidget* confirmation() const { return confirmation_; }
    // The screen's part in a send: the dialog, answered by the parent.
    QCoro::Task<bool> confirmSend(int picks, int raviz);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Page { none, accountChanged, accessLost, main };
    void render();
    void buildFrame(Page page);
    void renderMain();
    void renderTabBar();
    void renderOverview();
    void renderPractice();
    void renderSendBar();
    void buildTab(int tab);
    QWidget* overviewList();
    QWidget* practiceList();
    const QImage& tile(const QString& game);

    std::shared_ptr<arcade::ArcadeJournals> journals_;
    PracticeWorkspaceState* state_ = nullptr;
    bool started_ = false;
    Page page_ = Page::none;
    WorkspaceTabBar bar_ = WorkspaceTabBar::chips;
    int barTab_ = -1;
    ZovuShell* shell_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
    QWidget* barHolder_ = nullptr;
    QVBoxLayout* barColumn_ = nullptr;
    QWidget* status_ = nullptr;
    QVBoxLayout* statusColumn_ = nullptr;
    QStackedWidget* tabs_ = nullptr;
    QWidget* built_[5] = {};
    QWidget* sendBar_ = nullptr;
    QLabel* sendText_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QToolButton* refreshTool_ = nullptr;
    ui::DesktopDestinationRail* rail_ = nullptr;
    QString overviewSignature_;
    QLabel* practiceRaviz_ = nullptr;
    QLabel* practiceLegacy_ = nullptr;
    QVBoxLayout* overviewColumn_ = nullptr;
    QVBoxLayout* practiceColumn_ = nullptr;
    QLabel* practiceHeading_ = nullptr;
    QList<PracticeGamePanel*> games_;
    QWidget* accessPage_ = nullptr;
    QPointer<QWidget> confirmation_;
    QHash<QString, QImage> tiles_;
};

} // namespace tessaly::family
