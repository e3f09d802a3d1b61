#pragma once

#include "app/features/gamification/arcade/platform/services/arcade_platform_snapshot.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tessaly::arcade {

class ArcadeRevision;
class ArcadeScopeGuard;

// What the hub hands its support page and actions: the player's snapshot and name, its state
// and the ways out that live above the screens (the hub wires them to the application's
// navigation). Optional ways out may stay empty.
struct ArcadeSupportHost {
    std::function<std::shared_ptr<const ArcadePlatformSnapshot>()> snapshot;
    QString studentName;
    QString uiLanguage; // "af" for Afrikaans texts, else English
    bool parentView = false;
    std::function<bool()> restricted;
    std::function<bool()> scopeLost;
    // The hub's identity revision: it moves when the hub's player changes.
    QPointer<ArcadeRevision> identity;
    // The hub's opener's request for professional support (the parent's own booking), if any.
    std::function<void()> onRequestProfessionalAssessment;
    // Whether the application's session is a signed-in parent (parent or affiliated parent).
    std::function<bool()> parentSignedIn;
    // Pushes the parent dashboard with the affiliation card, over the hub.
    std::function<void()> toParentDashboard;
    // Pushes the login route over the hub.
    std::function<void()> toPublicLogin;
    // Goes to the hub's skill packs page.
    std::function<void()> openSkillPacks;
};

// Whether the bound session is an authenticated parent or affiliated parent.
bool arcadeParentSignedIn();

// "For a parent or responsible adult": prepares the performance summary on the device after
// consent and copies it to the clipboard; nothing is sent. Turns into the scope guard's notice
// when the hub's player changes while it is open.
class ArcadeSummaryDialog : public QDialog {
    Q_OBJECT
public:
    ArcadeSummaryDialog(ArcadeSupportHost host, QWidget* parent = nullptr);

    QCheckBox* consent() const { return consent_; }
    QPushButton* copyButton() const { return copy_; }
    QLabel* summaryLabel() const { return summary_; }
    ArcadeScopeGuard* guard() const { return guard_; }
    // Copies the summary when the player is still the one the dialog opened for.
    void copySummary();

private:
    void showConsent(bool given);
    QString currentSummary() const;

    ArcadeSupportHost host_;
    int revision_;
    ArcadeScopeGuard* guard_;
    QCheckBox* consent_;
    QLabel* summary_;
    QPushButton* copy_;
};

// The hub's support actions: the request for professional support, the hand-off to the
// parent's own area and the performance summary.
class ArcadeSupportActions : public QObject {
    Q_OBJECT
public:
    // `dialogParent` is where the dialogs open.
    ArcadeSupportActions(ArcadeSupportHost host, QWidget* dialogParent);

    // Ignored (silently) once the hub is restricted or its scope lost. In the parent view with
    // the opener's request, that request; otherwise the dialog that offers the parent account.
    void requestProfessionalSupport();
    // The parent dashboard for a signed-in parent, else the login, both over the hub.
    void parentHandoff();
    // Opens the summary dialog and returns it (it deletes itself when closed).
    ArcadeSummaryDialog* prepareSummary();

    const ArcadeSupportHost& host() const { return host_; }

private:
    bool ignored() const;

    ArcadeSupportHost host_;
    QWidget* dialogParent_;
};

// The hub's support page ("For parents"): the cautious suggestion when the referral rule gives
// one, the summary, the support chat, the performance history and professional support.
class ArcadeSupportPage : public QWidget {
    Q_OBJECT
public:
    explicit ArcadeSupportPage(ArcadeSupportHost host, QWidget* parent = nullptr);
    ArcadeSupportActions* actions() const { return actions_; }
    bool suggesting() const { return suggesting_; }

private:
    ArcadeSupportActions* actions_;
    bool suggesting_ = false;
};

} // namespace tessaly::arcade
