#pragma once

#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/ui/desktop_workspace.h"
#include "app/widgets/player_portrait.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;

namespace tessaly::family {

// A globe, the learning worlds' glyph, drawn in `colour`.
QIcon familyWorldGlyph(QColor colour);

// A label that remembers its height at the last few widths. While a page settles, its nested
// layouts ask a wrapped label for the same widths again and again, and each answer would lay
// the text out anew.
class FamilyWrappedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FamilyWrappedLabel(const QString& text, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    struct Height {
        int width = -1;
        int height = 0;
    };
    void forget() const;

    mutable std::array<Height, 4> heights_{};
    mutable std::size_t next_ = 0;
    // What the remembered heights were measured with.
    mutable QString text_;
    mutable int margin_ = 0;
    mutable int indent_ = -1;
    mutable bool wrap_ = false;
    mutable Qt::Alignment alignment_;
};

// The tappable dark card of the family hub pages. Without an action it shows a lock, looks dimmer
// and is disabled. Callers set its object name (its key).
class FamilyActionCard : public QAbstractButton {
    Q_OBJECT
public:
    FamilyActionCard(QString title, QString subtitle, QIcon icon, std::function<void()> onTap,
                     QColor accent, QWidget* leading = nullptr, QWidget* parent = nullptr);

    bool locked() const { return !onTap_; }
    bool stacked() const { return stacked_; }
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString subtitle_;
    std::function<void()> onTap_;
    QColor accent_;
    bool stacked_ = false;
};

// A navigation row on a light page: icon, title over subtitle, chevron.
class FamilyDestination : public QAbstractButton {
    Q_OBJECT
public:
    FamilyDestination(QString title, QString subtitle, QIcon icon, std::function<void()> onTap,
                      QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onTap_;
};

// A child identity header: portrait, then the name over the subtitle.
class FamilyIdentity : public QWidget {
    Q_OBJECT
public:
    FamilyIdentity(const widgets::LearnerComponentServices& services, QWidget* portrait,
                   QString name, std::optional<QString> avatarId, QString subtitle,
                   std::optional<arcade::DodarAderur> wallet, QWidget* parent = nullptr);
};

// One column below 680 wide, two from 680 on, 16 between the elements both ways.
class FamilyFlow : public QWidget {
    Q_OBJECT
public:
    explicit FamilyFlow(std::vector<QWidget*> children, QWidget* parent = nullptr);

    int columns() const { return columns_; }
    int cellWidth() const { return cellWidth_; }
    static int columnsFor(int width) { return width >= 680 ? 2 : 1; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(320)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int arrange(int width, bool apply);

    std::vector<QWidget*> children_;
    int columns_ = 1;
    int cellWidth_ = 0;
};

// The child's greeting card: portrait, "MY SPACE", the name and, unless compact, the invitation.
class KidSpaceHero : public QAbstractButton {
    Q_OBJECT
public:
    KidSpaceHero(const widgets::LearnerComponentServices& services, QString name,
                 std::optional<QString> avatarId, std::optional<arcade::DodarAderur> wallet,
                 std::function<void()> onTap, bool compact, QWidget* parent = nullptr);

    bool sideBySide() const { return sideBySide_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* layout_;
    bool sideBySide_ = true;
};

struct KidHomeInput {
    QString name;
    std::optional<QString> avatarId;
    std::optional<arcade::DodarAderur> wallet;
    QString summary;
    std::optional<int> schoolGrade;
    std::optional<qint64> xp;
    std::optional<QString> razurText; // DodarAderur::formatUnits
    bool stale = false;
    std::function<void()> onMissions;
    std::function<void()> onRewards; // also the wallet's tap
    std::function<void()> onHero;
    std::function<void()> onPlay;
    std::function<void()> onWorlds;
    std::function<void()> onCalendar;
};

// The child's Kid Mode home: four cards on the desktop workspace, bubbles everywhere else. The
// layout is chosen again whenever the window changes. Made inside a window that has no size yet
// (a screen built before it is placed), it waits for that window, at the latest until it is
// polished, so it is laid out once.
class KidHome : public ui::WindowSizeFollower {
    Q_OBJECT
public:
    KidHome(KidHomeInput input, widgets::LearnerComponentServices services,
            QWidget* parent = nullptr);

    void setInput(KidHomeInput input);
    bool desktopLayout() const { return desktop_; }
    bool compact() const { return compact_; }

protected:
    bool event(QEvent* event) override;
    void windowChanged() override;

private:
    bool windowSettled() const;
    void rebuild();
    QWidget* buildDesktop();
    QWidget* buildBubbles();

    KidHomeInput input_;
    widgets::LearnerComponentServices services_;
    QWidget* body_ = nullptr;
    bool built_ = false;
    bool desktop_ = false;
    bool compact_ = false;
};

} // namespace tessaly::family
