#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>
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

} // namespace tessaly::family
