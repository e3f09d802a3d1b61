#pragma once

#include "app/core/owned_task.h"
#include "app/features/family_presentation/family_records.h"
#include "app/screens/family_home/home_measured.h"
#include "app/ui/desktop_workspace.h"
#include "app/widgets/player_portrait.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::family {

class FamilyNavigation;

// What the parent dashboard hands the family home on every rebuild.
struct ParentFamilyHomeInput {
    // Given only while a learning world is connected: the centre calendar, no day, no learner.
    std::function<void()> onOpenSchedule;
    // Called with the current tab's name.
    std::function<void(const QString& tab)> onReportProblem;
    bool scheduleLoaded = false;
    bool scheduleFailed = false;
    qint64 unreadCount = 0;
    QString guardianName;
    QList<FamilyChildSummary> children;
    // Notices first, then the home schedule's occurrences.
    QList<FamilyAttention> attention;
    bool updatesLoaded = false;
    bool updatesFailed = false;
    std::function<void()> onOpenUpdates;
    std::function<void()> onOpenSettings;
    std::function<void()> onAddPlayer;
    // Appended to My Team.
    std::vector<FamilyComponent> teamExtras;
    // The whole You tab.
    std::vector<FamilyComponent> youPage;
    std::vector<LearningWorld> worlds;
    std::function<void()> onConnectWorld;
    std::optional<QString> notice;
    bool playersLoading = false;
    // Loading the children failed and nothing was saved before.
    bool playersFailed = false;
    std::function<void()> onRetry;
    // The desktop has no pull gesture: the refresh key (F5) asks for it.
    std::function<QCoro::Task<void>()> onRefresh;
};

// The signed-in parent's family home: header with the bell and the menu, four tabs, the
// children as cards, the feed of "Now", "Soon" and "Updates" and the learning worlds. It keeps
// nothing but the selected tab; bound to the scope revision it was made in.
class ParentFamilyHome : public ui::WindowSizeFollower {
    Q_OBJECT
public:
    ParentFamilyHome(ParentFamilyHomeInput input, widgets::LearnerComponentServices services,
                     QWidget* parent = nullptr);

    // A rebuild with new data; the selected tab stays.
    void setInput(ParentFamilyHomeInput input);
    const QString& tab() const { return tab_; }
    // As a tap on the navigation entry does.
    void choose(const QString& entry);
    // The "More options" menu as it opens now; the caller owns it.
    QMenu* createMenu();
    bool showsAccountChanged() const { return changed_; }

    // The tab entries in order: Home, Calendar or Players, My Team, You.
    static QStringList tabEntries(const ParentFamilyHomeInput& input);
    // "" for 0, the count up to 99, "99+" above.
    static QString badgeText(qint64 unread);

protected:
    void windowChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildTab(QWidget* parent);
    QWidget* buildHomeTab(QWidget* parent);
    QWidget* feedBox(QWidget* parent);
    void fillFeed(QWidget* feed);
    QWidget* buildPlayers(bool preview, QWidget* parent);
    QWidget* playersBox(bool preview, QWidget* parent);
    void fillPlayers(QWidget* box, bool preview);
    QWidget* buildChildCard(const FamilyChildSummary& child, int index, QWidget* parent);
    void placePortrait(const FamilyChildSummary& child, QWidget* leading);
    // What the header, the frame of the Home tab's players and one card show, to keep them
    // while it is the same.
    QString headerKey() const;
    QString playersKey() const;
    static QString cardKey(const FamilyChildSummary& child);
    void refreshPlayers();
    QWidget* buildTeamTab(QWidget* parent);
    QWidget* buildTeamPanel(const FamilyChildSummary& child);
    static QString attentionLine(const FamilyAttention& item);
    void openChild(const FamilyChildSummary& child);
    // The child shown at `index` when its card was made, if the input still has it there.
    void openChildAt(int index, const QString& id);
    void showTab(const QString& tab, bool sound);
    async::OwnedTask saveSounds(bool on);
    void fitWidth();
    void buildShell(const QStringList& entries);
    void keepScrollPosition();
    QWidget* stage();
    // In the home's text colour unless another is given.
    QIcon glyph(const QString& text, QColor colour = {});

    ParentFamilyHomeInput input_;
    widgets::LearnerComponentServices services_;
    const int revision_;
    QString tab_ = QStringLiteral("Home");
    bool changed_ = false;
    QVBoxLayout* holder_;
    QPointer<QWidget> body_;
    QPointer<FamilyNavigation> navigation_;
    QStringList navigationEntries_;
    // The language the navigation's labels are in.
    bool navigationAfrikaans_ = false;
    QString shownTab_;
    QPointer<QScrollArea> scroll_;
    QPointer<QWidget> column_;
    QPointer<QWidget> header_;
    // Kept from one rebuild to the next while they would be made the same: the header (its
    // badge follows the count) and, on the Home tab, its columns with the players, whose
    // portraits are made again, and the feed's box, whose parts are kept or updated in place.
    QPointer<HomeMeasured> headerSlot_;
    QString headerKey_;
    QPointer<QWidget> homeTab_;
    QPointer<HomeMeasured> playersSlot_;
    QPointer<HomeMeasured> feedSlot_;
    QString playersKey_;
    // The Home tab's player cards, each with what it shows.
    struct CardSlot {
        QString key;
        QPointer<HomeMeasured> slot;
    };
    std::vector<CardSlot> cardSlots_;
    // The feed's parts as last placed, each with what it shows.
    struct FeedPart {
        QString key;
        QPointer<QWidget> widget;
    };
    std::vector<FeedPart> feedParts_;
    QHash<QString, int> scrollPositions_;
    // A restore not yet applied: the bar still reads 0 until the next turn of the loop.
    std::optional<int> pendingScroll_;
    // Glyph icons drawn for this home, by glyph, colour and application font.
    QHash<QString, QIcon> glyphs_;
};

} // namespace tessaly::family
