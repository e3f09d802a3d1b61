#pragma once

#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/widgets/player_portrait.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tessaly::family {

class TeamRewardGrid;

struct KidCosmicShelfInput {
    QList<arcade::ArcadeCosmetic> items; // the catalogue as the shop merged it
    // Buys one goodie; none while buying is withheld. Razur mode only.
    std::function<void(arcade::ArcadeCosmetic)> onBuy;
    std::optional<arcade::DodarAderur> wallet;
    std::optional<qint64> xp;
    bool unlocks = false; // false: Razur looks; true: XP discoveries
};

// What one goodie's tile and detail sheet show, worked out from the shelf's inputs.
struct KidCosmicGoodie {
    arcade::ArcadeCosmetic look;
    bool owned = false;
    QString status;
    std::optional<double> progress; // XP mode, not owned, with an effective XP
    QString progressCaption;
    bool offersBuy = false; // Razur mode, not owned, purchasable
    bool buyEnabled = false;
    QString buyLabel;      // the tile's
    QString sheetBuyLabel; // "Keep saving Razur" while the balance falls short
    QString explanation;
};

// One goodie: its preview, name, status line and, by mode, its progress or buy button; tapping
// it opens the detail sheet.
class KidCosmicTile : public QFrame {
    Q_OBJECT
public:
    KidCosmicTile(const widgets::LearnerComponentServices& services, KidCosmicGoodie goodie,
                  const KidCosmicShelfInput& input, QWidget* parent = nullptr);

    const KidCosmicGoodie& goodie() const { return goodie_; }
    int revision() const { return revision_; }
    QPushButton* buyButton() const { return buy_; }
    QProgressBar* progressBar() const { return progress_; }
    // The detail sheet over the page; it shows the goodie only while the tile's scope holds.
    void openDetails();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    widgets::LearnerComponentServices services_;
    KidCosmicGoodie goodie_;
    std::optional<arcade::DodarAderur> wallet_;
    std::function<void(arcade::ArcadeCosmetic)> onBuy_;
    QColor colour_;
    int revision_;
    QPushButton* buy_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

// One shelf of the child's arcade goodies: the Razur looks the child can buy, or the XP
// discoveries that unlock by themselves. It shows what it is given and loads nothing.
class KidCosmicShelf : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPage = 24;

    KidCosmicShelf(const widgets::LearnerComponentServices& services, KidCosmicShelfInput input,
                   QWidget* parent = nullptr);
    // New inputs; the visible count stays.
    void setInput(KidCosmicShelfInput input);

    // The goodies the shelf keeps, in order.
    static QList<arcade::ArcadeCosmetic> shelfItems(const KidCosmicShelfInput& input);
    // The input XP, else the total XP of a wallet that is not unavailable.
    static std::optional<qint64> effectiveXp(const KidCosmicShelfInput& input);
    static KidCosmicGoodie goodieFor(const arcade::ArcadeCosmetic& look,
                                     const KidCosmicShelfInput& input, bool afrikaans);

    const std::optional<arcade::DodarAderur>& wallet() const { return input_.wallet; }
    const std::optional<qint64>& xp() const { return input_.xp; }
    bool unlocks() const { return input_.unlocks; }
    int visibleCount() const { return visible_; }
    QList<KidCosmicTile*> tiles() const;
    QPushButton* moreButton() const { return more_; }
    QLabel* emptyText() const { return empty_; }
    TeamRewardGrid* grid() const { return grid_; }

protected:
    // Built before it stood in a page: built again in the page's language.
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    widgets::LearnerComponentServices services_;
    KidCosmicShelfInput input_;
    int visible_ = kPage;
    bool builtAfrikaans_ = false;
    QVBoxLayout* column_;
    TeamRewardGrid* grid_ = nullptr;
    QPushButton* more_ = nullptr;
    QLabel* empty_ = nullptr;
};

} // namespace tessaly::family
