#pragma once

#include "app/onboarding/dashboard_tours.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QWidget>
#include <vector>

namespace tessaly::test {

// A stand-in for the centre dashboard: five tabs, each a scrolling column with a keyed button
// for each of its tour targets. Keys named in `unbound` stay empty (their control is missing).
class TourTestPage : public QWidget {
public:
    explicit TourTestPage(QStringList unbound = {}, int tabDelayMs = 0);

    onboarding::DashboardTourTargets targets;
    QTabWidget* tabs = nullptr;
    std::vector<QScrollArea*> lists;
    std::vector<int> tabChanges; // every tab asked for, in order
    int tabDelayMs;

    onboarding::DashboardTourController controller();
};

// Runs a coroutine that was started eagerly to its end; the caller drives the UI meanwhile.
struct OverlayDriver {
    explicit OverlayDriver(QWidget* window) : window(window) {}
    QWidget* window;

    // The one open coach-mark overlay, or null.
    onboarding::CoachmarkOverlay* overlay() const;
    bool waitForOverlay(int timeoutMs = 3000) const;
    // The open card's title, or empty.
    QString title() const;
    QString progress() const;
    bool has(const char* objectName) const;
    // Clicks a button of the open card ("rezi-guide-next", "rezi-guide-back", "rezi-guide-exit")
    // and waits until that overlay has gone.
    void press(const char* objectName) const;
    void escape() const;
};

} // namespace tessaly::test
