#pragma once

#include "app/screens/student_dashboard/student_dashboard_stations.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tessaly::student_dashboard {
class LumarokHero;
class LumarokSettingsPanel;
} // namespace tessaly::student_dashboard

namespace tessaly::screens {

class MissionControlIdentity;
class StudentDashboard;

// One crew action of mission control: its title, subtitle and what it opens.
struct CrewActionEntry {
    QString key; // the named key it carries, or empty
    QString title;
    QString subtitle;
    QString icon;
    std::function<void()> action;
};

// The page of the student dashboard, top to bottom: the app bar, the hero, the shortcut chips,
// the arcade launchpad, the journey, the collection, mission control, the statistics, and the
// mission settings with the eight stations. A state change updates it in place.
class StudentDashboardLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 1180;
    // The side margin of the content column for a window width: (width − 1180) / 2, at least 16.
    static int sideMargin(int width);
    // The hero's avatar follows the width its column has, within 120..260.
    static int heroAvatarSize(int width);

    explicit StudentDashboardLayout(StudentDashboard& dashboard, QWidget* parent = nullptr);
    ~StudentDashboardLayout() override;

    void sync();

    // The crew actions mission control offers (five, or nine from the centre).
    QList<CrewActionEntry> crewActions();
    // "Tick the activities… N of 9 selected. …"
    QString builderText() const;

    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* content() const { return content_; }
    student_dashboard::LumarokSettingsPanel* missionControl() const { return missionControl_; }
    // The stations by their guide section name ("reading", "spelling", …, "ticket"); "eyes" for
    // the eye warm-up.
    student_dashboard::LumarokSettingsPanel* station(const QString& section) const;
    QWidget* missionControlBody() const { return missionBody_; }
    StudentDashboardStations& stations() { return *stations_; }
    // Scrolls the statistics panel or the story station into view (350 ms).
    void scrollToStats();
    void scrollToSettings();
    shared::DashboardViewMode viewMode() const;
    void toggleViewMode();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString text(const char* key) const;
    QWidget* buildAppBar();
    QWidget* buildHero();
    QWidget* buildChips();
    QWidget* buildStats();
    QWidget* buildCollection();
    QWidget* buildMissionControl();
    QWidget* buildMissionBody();
    QWidget* buildSavedSettings(QWidget* parent);
    QWidget* buildMissionSettings();
    void syncHero();
    void syncAppBar();
    void syncSavedSettings();
    void syncCollection();
    void applyLook();
    void scrollTo(QWidget* target);
    void pushScreen(const QString& screen, QVariantMap options);
    QString learnerName(const char* fallbackKey) const;

    StudentDashboard& dashboard_;
    StudentDashboardStations* stations_ = nullptr;
    shared::DashboardViewScope* scope_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QToolButton* viewSwitch_ = nullptr;
    QWidget* heroSlot_ = nullptr;
    student_dashboard::LumarokHero* hero_ = nullptr;
    QStackedWidget* collection_ = nullptr;
    QWidget* collectionView_ = nullptr;
    const void* shownWallet_ = nullptr;
    student_dashboard::LumarokSettingsPanel* missionControl_ = nullptr;
    MissionControlIdentity* identity_ = nullptr;
    QWidget* missionBody_ = nullptr;
    QWidget* stats_ = nullptr;
    QWidget* settingsArea_ = nullptr;
    QLabel* builder_ = nullptr;
    QLabel* savedSource_ = nullptr;
    QLabel* savedSummary_ = nullptr;
    QLabel* savedAvailability_ = nullptr;
    QLabel* syncStatus_ = nullptr;
    QHash<QString, student_dashboard::LumarokSettingsPanel*> stationPanels_;
    shared::DashboardViewMode localMode_ = shared::DashboardViewMode::colourful;
};

} // namespace tessaly::screens
