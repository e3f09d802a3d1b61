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
#include <utility>
#include <vector>

class QBoxLayout;

namespace tessaly::family {

// A globe, the learning worlds' glyph, drawn in `colour`.
QIcon familyWorldGlyph(QColor colour);

// What a wrapped label asks of its layout: its size hint and its smallest size; and the text's
// size on one line when it takes one line (then it takes that line at any width from there).
struct FamilyWrappedHints {
    QSize hint;
    QSize minimum;
    QSize line;
};

// How a FamilyActionCard shows its title and subtitle: in labels of its own, found by whoever
// reads the page's labels, or drawn by the card, for pages that hold many cards.
enum class FamilyCardTexts { labels, painted };

// The tappable dark card of the family hub pages. Without an action it shows a lock, looks dimmer
// and is disabled. Callers set its object name (its key). The card draws its frame, badge and
// chevron itself and places its parts without a layout: child widgets and layouts for each part
// would be styled, laid out and painted one by one. Its texts wrap as wrapped labels do, and are
// measured the same way whether painted or shown in labels.
class FamilyActionCard : public QAbstractButton {
    Q_OBJECT
public:
    FamilyActionCard(QString title, QString subtitle, QIcon icon, std::function<void()> onTap,
                     QColor accent, QWidget* leading = nullptr, QWidget* parent = nullptr,
                     FamilyCardTexts texts = FamilyCardTexts::labels);

    bool locked() const { return !onTap_; }
    bool stacked() const { return stacked_; }
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    // False: the card shows a plain circle where its icon would stand.
    bool hasIcon() const { return !glyph_.isNull(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Where the parts stand at one size.
    struct Parts {
        QRect leading;
        QRect trailing;
        QRect title;
        QRect subtitle;
    };
    QFont titleFont() const;
    QFont subtitleFont() const;
    QSize leadingSize() const;
    const std::pair<FamilyWrappedHints, FamilyWrappedHints>& textHints() const;
    std::pair<int, int> textHeights(int width) const;
    int textsHeight(int width) const;
    void measure() const;
    Parts parts(QSize size) const;
    void place();

    QString title_;
    QString subtitle_;
    std::function<void()> onTap_;
    QColor accent_;
    bool stacked_ = false;
    // The badge's tinted glyph, when no leading widget was given.
    QPixmap glyph_;
    bool badge_ = false;
    QWidget* leading_ = nullptr;
    QWidget* lock_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* subtitleLabel_ = nullptr;
    // The measures, kept until the font or the direction changes: layouts ask for them often.
    struct TextHeights {
        int width = -1;
        int title = 0;
        int subtitle = 0;
    };
    mutable std::array<TextHeights, 4> heights_{};
    mutable std::size_t nextHeight_ = 0;
    mutable QSize hint_;
    mutable QSize minimum_;
    mutable std::optional<std::pair<FamilyWrappedHints, FamilyWrappedHints>> textHints_;
    mutable QSize partsSize_;
    mutable Parts parts_;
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
