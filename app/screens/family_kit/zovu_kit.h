#pragma once

#include "app/ui/desktop_workspace.h"
#include "app/ui/zovu_look.h"
#include "app/widgets/modal_layer.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace tessaly::ui {
class TextLabel;
}

namespace tessaly::family {

// The kit's label: plain, wrapping, laid out once, in the role's style; without a role, in the
// look's default label style (muted body text), so a title names its role.
ui::TextLabel* zovuLabel(const QString& text, QWidget* parent = nullptr,
                         ZovuText role = ZovuLook::kDefaultLabel);

struct ZovuShellOptions {
    QString title;
    std::optional<QString> subtitle;
    QWidget* body = nullptr;
    bool childMode = false; // a page shown to a child
    bool showBack = true;
    std::vector<QWidget*> actions;
    QWidget* header = nullptr;           // above the body, outside its scrolling
    QWidget* bottomNavigation = nullptr; // under the page unless the rail replaces it
    QWidget* desktopRail = nullptr;      // beside the content on the desktop workspace
    int maxContentWidth = 980;
    // The look's style sheet over the body as well as the bar. A body whose every widget styles
    // itself leaves it out: each of its widgets is then spared a match against the look's rules.
    bool lookOnBody = true;
};

// A caller's text as a tooltip that shows it as written: Qt would draw a text that looks like
// markup as rich text.
QString zovuPlainTip(const QString& text);

// Whether the navigator shows `widget` now: its current page is the widget or holds it.
bool zovuShownOnTop(const QWidget* widget);

// The page frame of the family pages: app bar (title, subtitle line, actions and the language
// picker), the body centred at a limited width, and the bottom navigation or the desktop rail.
// The room above a page frame's app bar.
inline constexpr int kZovuShellTopInset = 12;

class ZovuShell : public ui::WindowSizeFollower {
    Q_OBJECT
public:
    explicit ZovuShell(ZovuShellOptions options, QWidget* parent = nullptr);

    bool compact() const { return compact_; }
    bool desktop() const { return desktop_; }
    int appBarHeight() const;
    int contentWidthLimit() const;
    // Where the body goes: a body made here, in its place, when none was given, is styled once.
    QWidget* bodyHolder() const { return bodyHolder_; }
    // The subtitle line as shown; empty while compact.
    QString subtitleLine() const;
    int titleLines() const;
    // A page whose title follows the language it is shown in.
    void setTitle(const QString& title);

Q_SIGNALS:
    // The back control; when nothing listens the page's navigator pops.
    void backRequested();

protected:
    bool event(QEvent* event) override;
    void windowChanged() override;

private:
    void relayout();
    void applyLanguage();
    void goBack();

    ZovuShellOptions options_;
    QFrame* appBar_ = nullptr;
    QLabel* subtitle_ = nullptr;
    ui::TextLabel* title_ = nullptr;
    QVBoxLayout* titleColumn_ = nullptr;
    QWidget* bodyHolder_ = nullptr;
    ui::DesktopWorkspace* workspace_ = nullptr;
    bool compact_ = false;
    bool desktop_ = false;
    bool laidOut_ = false;
};

// Paints the panel's framed, tinted box over the whole of `rect`.
void paintZovuPanel(QPainter& painter, const QRect& rect, const QColor& accent);
// The same box over the whole of `widget`, through a drawn copy shared by every widget of its
// size and accent: a list of like cards draws its rounded, shaded box once. The copy may differ
// from the box drawn straight by a step of anti-aliasing at its edge.
void paintZovuPanel(QWidget* widget, const QColor& accent);

// The framed, tinted box of nearly every card of the family pages.
class ZovuPanel : public QFrame {
    Q_OBJECT
public:
    explicit ZovuPanel(QWidget* content, QColor accent = QColor::fromRgba(zovu::kLavender),
                       int padding = 18, QWidget* parent = nullptr);
    const QColor& accent() const { return accent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
};

// A section heading with an optional action ("See all" unless labelled).
class ZovuSection : public QWidget {
    Q_OBJECT
public:
    ZovuSection(QString title, std::optional<QString> actionLabel = {},
                std::function<void()> action = {}, QWidget* parent = nullptr);
    bool stacked() const { return stacked_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(bool stacked);

    ui::TextLabel* title_;
    QPushButton* action_ = nullptr;
    QBoxLayout* row_ = nullptr;
    bool stacked_ = false;
    bool placed_ = false;
};

// The look's divider: a 1-pixel line in the divider colour, centred in 24 pixels of space.
class ZovuDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpace = 24;
    explicit ZovuDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The empty state: icon beside the title, the message below, in a lavender panel.
class ZovuEmpty : public ZovuPanel {
    Q_OBJECT
public:
    ZovuEmpty(QString title, QString message, QIcon icon = {}, QWidget* parent = nullptr);
};

// A boxed information notice, read out when shown and whenever its text changes.
class ZovuNotice : public QFrame {
    Q_OBJECT
public:
    explicit ZovuNotice(QString text, QWidget* parent = nullptr);
    void setText(QString text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::TextLabel* text_;
};

// A navigation tile: icon in a tinted circle, title over subtitle, forward arrow; one target.
class ZovuDestination : public QAbstractButton {
    Q_OBJECT
public:
    ZovuDestination(QString title, QString subtitle, QIcon icon, QColor accent,
                    std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZovuPanel* panel_;
};

struct ZovuOrbOptions {
    QIcon icon;
    QString label; // for assistive technology and the tooltip
    QColor accent = QColor::fromRgba(zovu::kLavender);
    bool selected = false;
    int size = 64;               // the circle's diameter
    std::function<void()> onTap; // none: the orb is disabled
    QWidget* picture = nullptr;  // taken over; shown inside in place of the icon
};

// A round, selectable button that shrinks a little while pressed (the hub's player selector).
// The caller decides the selection: a tap runs the action and leaves the selection as it is.
class ZovuOrb : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kPressedScale = 0.94;

    explicit ZovuOrb(ZovuOrbOptions options, QWidget* parent = nullptr);

    bool selected() const { return isChecked(); }
    // The look follows over the kit's 180 ms.
    void setSelected(bool selected);
    // The drawn scale: 1, or kPressedScale while pressed, animated between.
    double scale() const { return scale_; }
    // How far the look has gone towards selected, 0 to 1.
    double selection() const { return selection_; }
    QWidget* picture() const { return options_.picture; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override {}

private:
    void animate(QVariantAnimation* animation, double from, double to, int milliseconds);
    void placePicture();
    QRectF circle() const;

    ZovuOrbOptions options_;
    QVariantAnimation* press_;
    QVariantAnimation* look_;
    QPixmap icon_;
    double scale_ = 1.0;
    double selection_ = 0.0;
};

// Names one of the two reward worlds: the arcade's Razur or the family's Raviz.
class ZovuWorldLabel : public QWidget {
    Q_OBJECT
public:
    explicit ZovuWorldLabel(bool arcadeWorld, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* text_;
};

struct ZovuSheetOptions {
    QString title;
    std::optional<QString> subtitle;
    std::vector<QWidget*> content;
    QPushButton* mainButton = nullptr;
};

// The body of a modal bottom sheet over a page: handle, title, subtitle, close button, the
// content scrolling, and the main button fixed under it (or last in the list on a short window).
// The close button finishes without an answer.
class ZovuSheet : public support::ModalLayer {
    Q_OBJECT
public:
    ZovuSheet(QWidget* page, ZovuSheetOptions options);

    QFrame* panel() const { return panel_; }
    bool mainButtonInList() const { return buttonInList_; }

protected:
    void placeContent() override;
    bool onContent(const QPoint& point) const override;

private:
    void placeButton(bool inList);

    QPushButton* mainButton_;
    QFrame* panel_;
    QVBoxLayout* list_;
    QVBoxLayout* panelColumn_;
    bool buttonInList_ = false;
    bool buttonPlaced_ = false;
};

} // namespace tessaly::family
