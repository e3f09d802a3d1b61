#pragma once

#include <QFrame>
#include <QIcon>
#include <QLayout>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QLabel;

namespace tessaly::ui {

// The desktop workspace needs a window of at least 1100 by 600 logical pixels and a text
// scale of at most 1.6.
bool desktopWorkspaceAvailableFor(QSize windowSize, double textScale);
bool desktopWorkspaceAvailable(const QWidget* context);

// Publishes whether the enclosing desktop workspace is active (false outside any workspace).
class DesktopWorkspaceScope : public QWidget {
    Q_OBJECT
public:
    explicit DesktopWorkspaceScope(QWidget* parent = nullptr) : QWidget(parent) {}

    static bool of(const QWidget* context);
    static DesktopWorkspaceScope* find(const QWidget* context);
    bool active() const { return active_; }

Q_SIGNALS:
    void activeChanged(bool active);

private:
    friend class DesktopWorkspace;
    void setActive(bool active);
    bool active_ = false;
};

// Base for widgets whose layout follows the window's size: they are told when the window they
// sit in is resized or when they move to another window.
class WindowSizeFollower : public QWidget {
    Q_OBJECT
public:
    explicit WindowSizeFollower(QWidget* parent = nullptr);

protected:
    virtual void windowChanged() = 0;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    QPointer<QWidget> watched_;
};

// Two panes on a large window: the navigation in a 236-pixel column, a divider, the content.
// Otherwise, or when disabled, the content above the navigation.
class DesktopWorkspace : public WindowSizeFollower {
    Q_OBJECT
public:
    static constexpr int kRailWidth = 236;

    DesktopWorkspace(QWidget* content, QWidget* navigation, bool enabled = true,
                     QWidget* parent = nullptr);

    bool isActive() const { return scope_->active(); }
    DesktopWorkspaceScope* scope() const { return scope_; }

protected:
    void windowChanged() override;

private:
    void relayout(bool active);

    bool enabled_;
    DesktopWorkspaceScope* scope_;
    QWidget* content_;
    QWidget* navHolder_;
    QFrame* divider_;
    bool laidOut_ = false;
};

// Two columns side by side when the workspace is available and the width offered is at least
// 780; otherwise stacked.
class DesktopColumns : public WindowSizeFollower {
    Q_OBJECT
public:
    DesktopColumns(QWidget* first, QWidget* second, int firstFlex = 1, int secondFlex = 1,
                   QWidget* parent = nullptr);

    // As last laid out.
    bool sideBySide() const { return sideBySide_; }
    // Whether a width of the columns puts them side by side in this window.
    bool sideBySideAt(int width) const;

protected:
    void windowChanged() override;

private:
    friend class DesktopColumnsLayout;
    bool sideBySide_ = false;
};

// Tiles per row: two at a width of at least 600 with a text scale of at most 1.3, else one.
int actionGridColumns(double width, double textScale);
// (width - (columns - 1) * 16) / columns.
double actionGridTileWidth(double width, int columns);

// Lays tiles out left to right, 16 pixels apart in a row and 4 between rows.
class ActionGridLayout : public QLayout {
public:
    static constexpr int kTileGap = 16;
    static constexpr int kRowGap = 4;

    explicit ActionGridLayout(QWidget* parent = nullptr);
    ~ActionGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    std::vector<QLayoutItem*> items_;
};

class DesktopActionGrid : public QWidget {
    Q_OBJECT
public:
    explicit DesktopActionGrid(const std::vector<QWidget*>& tiles, QWidget* parent = nullptr);
};

// The family pages' navigation: a dark rail of entries on the desktop workspace, a bottom bar
// of the same entries elsewhere. Each entry is "family-nav-" + its label.
class DesktopDestinationRail : public QFrame {
    Q_OBJECT
public:
    struct Entry {
        QString label;
        QIcon icon;
    };

    DesktopDestinationRail(QString title, QString selectedLabel, std::vector<Entry> entries,
                           std::function<void(const QString&)> onSelected,
                           QWidget* parent = nullptr);

    void setSelectedLabel(const QString& label);
    const QString& selectedLabel() const { return selected_; }
    bool showsRail() const { return rail_; }

protected:
    bool event(QEvent* event) override;

private:
    void follow(DesktopWorkspaceScope* scope);
    void arrange(bool rail);
    void refreshSelection();

    QString title_;
    QString selected_;
    std::vector<Entry> entries_;
    std::function<void(const QString&)> onSelected_;
    std::vector<QAbstractButton*> buttons_;
    QLabel* rocket_;
    QLabel* titleLabel_;
    QPointer<DesktopWorkspaceScope> scope_;
    bool rail_ = false;
    bool arranged_ = false;
};

} // namespace tessaly::ui
