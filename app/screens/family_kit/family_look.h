#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;

namespace tessaly::ui {
class DesktopDestinationRail;
class DesktopWorkspaceScope;
} // namespace tessaly::ui

namespace tessaly::family {

// The light theme of the family pages.
struct FamilyTheme {
    QColor seed;
    QColor background;
    QColor ink;
    QColor muted;
    QPalette palette;
    QFont font; // "Sen" when installed, else the application font
    QString styleSheet;
};

class FamilyLook {
public:
    // A new theme on every call, as each frame builds with it.
    static FamilyTheme theme();
    static void applyTo(QWidget* widget);

    static constexpr QRgb kSeed = 0xFF6550A1;
    static constexpr QRgb kBackground = 0xFFFAF8FD;
    static constexpr QRgb kInk = 0xFF1E1A2E;
    static constexpr QRgb kLime = 0xFFD4F787;
};

// The page frame of the child's family pages: an app bar with the title and actions (never a
// back button) over one scrolling column at most 1120 wide.
class FamilyLiveFrame : public QWidget {
    Q_OBJECT
public:
    FamilyLiveFrame(QString title, std::vector<QWidget*> body, std::vector<QWidget*> actions = {},
                    QWidget* parent = nullptr);

    int appBarHeight() const;
    QWidget* content() const { return content_; }

private:
    QFrame* appBar_;
    QScrollArea* scroll_;
    QWidget* content_;
};

// A rounded box with a faint border around one child.
class FamilyPanel : public QFrame {
    Q_OBJECT
public:
    explicit FamilyPanel(QWidget* child, QColor background = Qt::white, int padding = 16,
                         QWidget* parent = nullptr);
};

// A heading with more space above than below and an optional subtitle.
class FamilySection : public QWidget {
    Q_OBJECT
public:
    explicit FamilySection(QString title, QString subtitle = {}, QWidget* parent = nullptr);
};

// The empty state: icon, title and message centred in a pale panel.
class FamilyEmpty : public FamilyPanel {
    Q_OBJECT
public:
    FamilyEmpty(QString title, QString message, QIcon icon = {}, QWidget* parent = nullptr);
};

struct FamilyNavItem {
    QString id; // an English word; also the item's label before translation
    QIcon icon;
};

// The navigation of the parent's family home and the missions hub: the desktop rail while the
// enclosing desktop workspace is active, a bottom bar otherwise. It never changes its own
// selection; the owner calls setSelectedId after the callback.
class FamilyNavigation : public QWidget {
    Q_OBJECT
public:
    FamilyNavigation(QString selectedId, std::vector<FamilyNavItem> items,
                     std::function<void(const QString& id)> onSelected, QWidget* parent = nullptr);

    void setSelectedId(const QString& id);
    const QString& selectedId() const { return selected_; }
    bool showsRail() const { return rail_ != nullptr; }
    // The translated full label of an id, as read out and shown on the rail.
    QString fullLabel(const QString& id) const;
    // The label printed under the icon on the bottom bar.
    QString shortLabel(const QString& id) const;

protected:
    bool event(QEvent* event) override;

private:
    void follow();
    void arrange(bool rail);
    void railTapped(const QString& label);

    QString selected_;
    std::vector<FamilyNavItem> items_;
    std::function<void(const QString&)> onSelected_;
    QPointer<ui::DesktopWorkspaceScope> scope_;
    ui::DesktopDestinationRail* rail_ = nullptr;
    QWidget* bar_ = nullptr;
    bool arranged_ = false;
    bool builtAfrikaans_ = false;
};

} // namespace tessaly::family
