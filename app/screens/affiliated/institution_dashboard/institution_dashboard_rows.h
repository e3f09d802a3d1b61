#pragma once

#include "app/db_helper/learner_row.h"
#include "app/ui/target_key.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/institution_student_action_pill.h"
#include "app/widgets/player_portrait.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace tessaly::institution {

// Whether the learner's lesson settings select the ticket activity.
bool studentHasTicket(const db::LearnerRow& learner);

// What the ticket button hands to "/ticket".
QVariantMap ticketRouteArguments(const db::LearnerRow& learner);

// "Ticket": opens the learner's ticket activity.
class StudentTicketAction : public KeptFacePushButton {
    Q_OBJECT
public:
    explicit StudentTicketAction(db::LearnerRow learner, QWidget* parent = nullptr);
    const db::LearnerRow& learner() const { return learner_; }

private:
    db::LearnerRow learner_;
};

// Where a list keeps its place, so a list built again opens where the last one stood.
class ListScrollController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int offset() const { return offset_; }
    void setOffset(int offset);

signals:
    void jumpRequested(int offset);

public slots:
    void jumpTo(int offset);

private:
    int offset_ = 0;
};

// A vertical list whose items are built by index as they come near the visible area. Pulling
// past its top (a drag or the wheel) or F5 asks for a refresh when one is given.
class LazyWidgetList : public QScrollArea {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(int index)>;
    LazyWidgetList(int count, Builder builder, ListScrollController* controller = nullptr,
                   QWidget* parent = nullptr);

    int count() const { return count_; }
    // How many items are built so far (from index 0).
    int built() const { return int(items_.size()); }
    QWidget* item(int index) const { return index < int(items_.size()) ? items_[index] : nullptr; }
    // Builds every item up to the index and scrolls it into view.
    void reveal(int index);
    // Starts again with that many items: the built ones leave the list hidden, still its
    // content's children, for the builder to hand back (shown) or their owner to delete.
    void reset(int count);
    void setRefresh(std::function<QCoro::Task<void>()> refresh);
    bool refreshing() const { return refreshing_; }
    // What the pull, the wheel and F5 do.
    void pullToRefresh();
    QProgressBar* refreshIndicator() const { return indicator_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void buildUpTo(int index);
    // The built items' heights as they stand now: one that shrank or hid leaves room below.
    void measureBuilt();

    int count_;
    Builder builder_;
    QPointer<ListScrollController> controller_;
    QWidget* content_;
    QVBoxLayout* column_;
    std::vector<QWidget*> items_;
    std::function<QCoro::Task<void>()> refresh_;
    bool refreshing_ = false;
    int overscroll_ = 0;
    std::optional<QPoint> dragFrom_;
    QProgressBar* indicator_;
    bool restored_ = false;
    int builtHeight_ = 0;
};

// A tab button of the dashboard header: a rounded square with the icon and the label under it.
class DashboardActionIcon : public QAbstractButton, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    DashboardActionIcon(QString icon, QString label, std::function<void()> onTap, bool selected,
                        std::optional<onboarding::TargetKey> key = std::nullopt,
                        QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    const QString& label() const { return label_; }
    void setLabel(QString label);
    // Shown with the 200 ms change of the square.
    void setSelected(bool selected);
    double highlight() const { return highlight_; }
    QSize sizeHint() const override { return {104, 92}; }
    QSize minimumSizeHint() const override { return {84, 88}; }
    void dashboardLookChanged() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QString label_;
    bool selected_;
    double highlight_;
    QVariantAnimation* animation_;
};

// The dashboard's header: greeting, the guide and leaderboard buttons and the five tabs. On a
// wide header all three stand beside the badge, so a short window keeps its room for the page.
class InstitutionDashboardHeader : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    struct Inputs {
        QString centreName;
        QString subtitle;
        QWidget* avatar = nullptr;
        int selectedIndex = 0;
        std::function<void(int)> onTab;
        std::function<void()> onGuide;
        std::function<void()> onLeaderboard;
        std::array<std::optional<onboarding::TargetKey>, 5> tabKeys;
    };
    explicit InstitutionDashboardHeader(Inputs inputs, QWidget* parent = nullptr);

    const QList<DashboardActionIcon*>& tabs() const { return tabs_; }
    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    // The day under the greeting follows the shown day without building the header again.
    void setSubtitle(const QString& text);
    QPushButton* guideButton() const { return guide_; }
    QPushButton* leaderboardButton() const { return leaderboard_; }
    // Tabs a row at this width.
    static int tabColumns(int width);
    // From this width the buttons and tabs stand beside the badge; narrower, under it.
    static constexpr int kBesideWidth = 700;
    bool besideBadge() const { return beside_; }
    // Room at the top right that something floating over the header keeps (its width from
    // the right edge, its height from the top): the words keep clear of it beside it, or
    // start under it where too little would be left beside it.
    void setFloatingInset(QSize inset);
    // Arranged for the width it is about to be given, so that the first layout of a header
    // put into a page on screen is already the one it keeps.
    void arrangeFor(int width);
    void dashboardLookChanged() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeTabs(int width);
    void arrange() { arrange(width()); }
    void arrange(int width);

    Inputs in_;
    QVBoxLayout* column_;
    QVBoxLayout* side_;
    QWidget* upper_;
    QVBoxLayout* upperBox_;
    QWidget* buttons_;
    QSize inset_;
    bool beside_ = false;
    bool placed_ = false;
    QLabel* title_;
    QLabel* subtitle_;
    QPushButton* guide_;
    QPushButton* leaderboard_;
    QWidget* tabArea_;
    QList<DashboardActionIcon*> tabs_;
    int columns_ = 0;
};

// The Students tab's list: note, search, message, the admin heading and the learners.
class InstitutionStudentsPanel : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    struct Inputs {
        ListScrollController* scrollController = nullptr;
        QLineEdit* searchField = nullptr; // the caller's; the panel shows it
        std::function<void(const QString&)> onSearchChanged;
        std::function<QCoro::Task<void>()> onRefresh;
        QList<db::LearnerRow> students;
        bool loading = false;
        std::optional<QString> message;
        bool admin = false;
        std::optional<onboarding::TargetKey> listKey;
        std::optional<onboarding::TargetKey> searchKey;
        std::function<QWidget*(int index)> itemBuilder;
    };
    explicit InstitutionStudentsPanel(Inputs inputs, QWidget* parent = nullptr);

    // The list shown again for other learners, the rest of the panel as it is; false, and
    // nothing changed, while the panel shows no list (loading or empty) or for no learners.
    bool setStudents(QList<db::LearnerRow> students);
    QToolButton* refreshButton() const { return refresh_; }
    QWidget* listArea() const { return listArea_; }
    LazyWidgetList* list() const { return list_; }
    QProgressBar* progress() const { return progress_; }
    QWidget* messageCard() const { return messageCard_; }
    QLabel* adminHeading() const { return admin_; }
    QLabel* emptyLabel() const { return empty_; }
    bool refreshing() const { return refreshing_; }
    void dashboardLookChanged() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> runRefresh();

    Inputs in_;
    QLabel* note_;
    QToolButton* refresh_;
    QWidget* messageCard_ = nullptr;
    QLabel* messageText_ = nullptr;
    QLabel* admin_ = nullptr;
    QWidget* listArea_;
    LazyWidgetList* list_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* empty_ = nullptr;
    bool refreshing_ = false;
};

// One learner of the Students tab: identity, online mark, details and actions.
class InstitutionStudentListTile : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    InstitutionStudentListTile(const widgets::LearnerComponentServices& services, QString key,
                               QString name, std::optional<QString> avatar, bool online,
                               QWidget* details, QWidget* actions, QWidget* parent = nullptr);

    // Beside the identity from 700 wide.
    static bool actionsBeside(int width) { return width >= 700; }
    bool actionsShownBeside() const { return beside_; }
    QWidget* identityBlock() const { return identity_; }
    QWidget* actionsArea() const { return actions_; }
    QLabel* onlineLabel() const { return online_; }
    void dashboardLookChanged() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void arrange(bool beside);
    widgets::PlayerIdentity* identityLine_ = nullptr;
    QWidget* identity_;
    QWidget* actions_;
    QLabel* online_ = nullptr;
    bool beside_ = false;
    bool arranged_ = false;
};

} // namespace tessaly::institution
