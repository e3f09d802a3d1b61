#pragma once

#include "app/features/gamification/arcade/platform/services/arcade_hub_services.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QVBoxLayout;

namespace tessaly::arcade {

class ArcadeHubPages;
class ArcadePlayerWatch;
class KidGameLibrary;

// The arcade hub of one player: the presentation its inputs choose (an assigned practice, the
// opening of an activity or of a pack or check, the mission choice, a library shell or the full
// hub), its pages and navigation, the restricted mode of a child, the player's own language,
// the profile dialog and what a change of account does.
class ArcadePlatformScreen : public QWidget {
    Q_OBJECT
public:
    static const QString kGettingReady;   // "Your Arcade is getting ready."
    static const QString kGuardianNotice; // "Ask your guardian to manage ..."

    ArcadePlatformScreen(std::shared_ptr<const ArcadeHubServices> services, ArcadeHubInputs inputs,
                         QWidget* parent = nullptr);
    ~ArcadePlatformScreen() override;

    ArcadeHubState& state() { return *state_; }
    ArcadePresentation presentation() const { return state_->inputs().presentation(); }
    // The opener rebuilt the hub with new inputs.
    void setInputs(ArcadeHubInputs inputs);

    // What is shown, for tests and the walk.
    QString shownTitle() const { return shownTitle_; }
    QStringList menuEntries() const;
    bool hasStoreButton() const;
    QString subtitle() const { return shownSubtitle_; }
    QString pageText() const;
    KidGameLibrary* library() const;
    // The builder of the hub's pages; it keeps the play page's filter and search.
    ArcadeHubPages* pages();
    ArcadePlayerWatch* watch() const { return watch_; }

    // The profile dialog; it needs a loaded snapshot.
    void editProfile();
    void selectArcadeLanguage(const QString& code);

private:
    void scheduleRebuild();
    void rebuild();
    // What the shown view is built from; without the busy flag and the wallet when not
    // `withBusy` (the store page follows those in place).
    QString viewKey(bool withBusy = true) const;
    QString copyLanguage() const;
    QWidget* buildAssignedPractice();
    QWidget* buildOpeningActivity();
    QWidget* buildOpeningContent();
    QWidget* buildMissionChoice();
    QWidget* buildLibrary();
    QWidget* buildFullHub();
    QWidget* content();
    QWidget* libraryBody();
    QWidget* waitingOrPage(bool libraryShell);
    void leave();
    void showNotice(const QString& text);

    std::shared_ptr<const ArcadeHubServices> services_;
    ArcadeHubState* state_;
    ArcadePlayerWatch* watch_ = nullptr;
    QWidget* holder_ = nullptr;
    QVBoxLayout* holderLayout_ = nullptr;
    QWidget* shown_ = nullptr;
    QString shownKey_;
    QString shownStableKey_;
    QString shownTitle_;
    QString shownSubtitle_;
    bool rebuildQueued_ = false;
    ArcadeHubPages* pages_ = nullptr;
};

} // namespace tessaly::arcade
