#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace tessaly::family {

// The round Zovu coin; decorative.
class ZovuCoin : public QWidget {
    Q_OBJECT
public:
    explicit ZovuCoin(int size = 58, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

struct ZovuWalletInput {
    std::optional<qint64> amount; // whole Raviz; none when not known
    bool parentWallet = false;    // the parent's Raviz to give, else a player's to use
    bool lastConfirmed = false;   // the amount is the last confirmed one, not confirmed since
    std::optional<QString> title; // a player's wallet only, shown as it stands
    std::optional<QString> note;
};

// The large Raviz wallet card of the parent or a player; it only shows what it is given.
class ZovuWalletCard : public QFrame {
    Q_OBJECT
public:
    explicit ZovuWalletCard(ZovuWalletInput input, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();

    ZovuWalletInput input_;
    bool builtAfrikaans_ = false;
};

struct ParentZovuBudgetInput {
    std::optional<qint64> budget; // the Raviz the parent can still give; none when not known
    std::optional<qint64> earned; // the child's Raviz to spend; none when not known
    QString childName;            // shown as it stands
    bool lastConfirmed = false;   // as on the wallet card
    std::function<void()> onTap;
};

// The parent's summary of the budget and what the child has earned: one tap target.
class ParentZovuBudgetBanner : public QAbstractButton {
    Q_OBJECT
public:
    explicit ParentZovuBudgetBanner(ParentZovuBudgetInput input, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();

    ParentZovuBudgetInput input_;
    QWidget* panel_ = nullptr;
    bool builtAfrikaans_ = false;
};

} // namespace tessaly::family
