#pragma once

#include "app/features/family_team_shop/team_reward_offer.h"

#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessaly::family {

class ZovuSheet;

struct TeamStockSheetInput {
    TeamRewardOffer offer;
    qint64 budget = 0; // the parent's Zovu balance, 0 when the shop has none
    bool canStock = false;
    QString note; // in place of the balance-after line while canStock is off, shown unchanged
    std::function<void(int quantity)> onConfirm;
};

// The body of the sheet in which a parent chooses how many of a ready-made reward to stock.
// It never closes itself: the confirm button reports the quantity, and the caller closes.
class TeamStockSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxQuantity = 10;

    explicit TeamStockSheet(TeamStockSheetInput input, QWidget* parent = nullptr);

    // A refreshed balance or offer; the chosen quantity stays.
    void setInput(TeamStockSheetInput input);
    int quantity() const { return quantity_; }
    void setQuantity(int quantity);
    qint64 total() const { return qint64(quantity_) * input_.offer.stockPrice; }
    bool affordable() const { return input_.budget >= total(); }
    // "confirm-team-stock", placed by the sheet frame under the content.
    QPushButton* confirmButton() const { return confirm_; }

    // The sheet frame over the page, with this body and its button.
    static ZovuSheet* open(QWidget* page, TeamStockSheet* body);

private:
    void refresh();

    TeamStockSheetInput input_;
    int quantity_ = 1;
    QVBoxLayout* column_;
    QWidget* pictureHolder_;
    QLabel* title_;
    QLabel* description_;
    QComboBox* quantityBox_;
    QLabel* pay_;
    QLabel* after_;
    QLabel* child_;
    QLabel* short_;
    QPushButton* confirm_;
};

} // namespace tessaly::family
