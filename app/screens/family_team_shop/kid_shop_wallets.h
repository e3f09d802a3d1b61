#pragma once

#include "app/features/gamification/arcade/razur_wallet.h"

#include <QFrame>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tessaly::family {

struct KidShopWalletsInput {
    std::optional<arcade::DodarAderur> wallet; // the child's Razur wallet
    std::optional<qint64> available;           // Raviz to spend in the family shop
    std::optional<qint64> spent;               // Raviz spent
    std::optional<qint64> held;                // Raviz reserved for requested rewards
    std::optional<qint64> xp;                  // the child's total XP when the caller knows it
    bool checking = false; // the values are the last confirmed ones while the shop refreshes
};

// One wallet: glyph and title in its colour, the value large, the caption small.
class KidWalletCard : public QFrame {
    Q_OBJECT
public:
    enum class Glyph { star, coin, lightning };

    KidWalletCard(QString id, Glyph glyph, QColor colour, QString title, QWidget* parent = nullptr);
    void setValues(const QString& value, const QString& caption);
    void setTitle(const QString& title);
    QString value() const;
    QString caption() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph glyph_;
    QColor colour_;
    QLabel* title_;
    QLabel* value_;
    QLabel* caption_;
};

// The header of the child's shop: the guide's greeting and the Raviz, Razur and XP wallets.
class KidShopWallets : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 10;

    explicit KidShopWallets(KidShopWalletsInput input, QWidget* parent = nullptr);
    void setInput(KidShopWalletsInput input);

    // Three from 600 wide, two from 330, else one.
    static int columnsFor(int width);
    // The columns the cards stand in at their current width.
    int columns() const;
    const std::vector<KidWalletCard*>& cards() const { return cards_; }
    // Shown only while checking.
    QLabel* checkingLine() const { return checking_; }

protected:
    // The language is the page's once it stands in one.
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    KidShopWalletsInput input_;
    QLabel* hello_;
    QLabel* line_;
    QWidget* cardArea_;
    std::vector<KidWalletCard*> cards_;
    QLabel* checking_;
};

} // namespace tessaly::family
