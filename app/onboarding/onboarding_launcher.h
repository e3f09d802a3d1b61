#pragma once

#include "app/onboarding/dashboard_tours.h"
#include "app/widgets/modal_layer.h"

#include <QCoro/QCoroTask>
#include <QString>

class QLabel;

namespace tessaly {
class Preferences;
}

namespace tessaly::onboarding {

// Remembers, per key (a centre's slug or id), that the first-run onboarding was done.
class OnboardingService {
public:
    static inline const QString kCompletedPrefix = QStringLiteral("onboarding_completed_");
    static inline const QString kVersionPrefix = QStringLiteral("onboarding_version_");
    static constexpr int kVersion = 1;

    explicit OnboardingService(Preferences& preferences) : preferences_(preferences) {}

    // Completed only with the flag true and a stored version of at least 1.
    QCoro::Task<bool> isCompleted(QString key);
    QCoro::Task<void> markCompleted(QString key);

private:
    Preferences& preferences_;
};

// The welcome dialog: only its two buttons close it (answer 1 for "Start Tour", 0 for "Skip").
class WelcomeDialog : public support::ModalLayer {
    Q_OBJECT
public:
    explicit WelcomeDialog(QWidget* page);

protected:
    void placeContent() override;

private:
    QWidget* box_ = nullptr;
};

// The assistant's introduction as a bottom sheet: dragged between 40 % and 95 % of the window
// height (dragged below 40 % it goes away), opening at 60 %. A choice closes it with the index
// of its menu action in introductionChoices(); a press outside or Escape closes it without.
class IntroductionSheet : public support::ModalLayer {
    Q_OBJECT
public:
    static constexpr double kMinFraction = 0.40;
    static constexpr double kMaxFraction = 0.95;
    static constexpr double kInitialFraction = 0.60;

    explicit IntroductionSheet(QWidget* page);

    double fraction() const { return fraction_; }
    // Where a drag leaves the sheet; below the minimum it closes without a choice.
    void dragTo(double fraction);
    void releaseDrag();

protected:
    void placeContent() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* panel_ = nullptr;
    QWidget* handle_ = nullptr;
    double fraction_ = kInitialFraction;
    int dragStartY_ = 0;
    double dragStartFraction_ = 0;
    bool dragging_ = false;
};

// The six first tours the introduction offers, in button order.
const std::vector<VessaMenuAction>& introductionChoices();

// Welcomes the staff of a centre once and runs the first tour they choose.
class OnboardingLauncher {
public:
    explicit OnboardingLauncher(OnboardingService& service) : service_(service) {}

    // Completes when the onboarding is over or skipped. Marks it done under the key only after
    // the user answered the welcome while the page was still there; done under any of the
    // earlier keys counts as done too.
    QCoro::Task<void> maybeStart(QWidget* context, QString key, DashboardTourController controller,
                                 QStringList earlierKeys = {});

private:
    OnboardingService& service_;
};

} // namespace tessaly::onboarding
