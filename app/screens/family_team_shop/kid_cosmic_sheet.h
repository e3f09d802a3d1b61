#pragma once

#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/screens/family_team_shop/kid_cosmic_shelf.h"
#include "app/widgets/modal_layer.h"
#include "app/widgets/player_portrait.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <functional>
#include <optional>

class QPushButton;

namespace tessaly::family {

class SessionScopedContent;

struct KidCosmicSheetInput {
    KidCosmicGoodie goodie;
    std::optional<arcade::DodarAderur> wallet;
    QColor colour;
    std::function<void(arcade::ArcadeCosmetic)> onBuy;
};

// The detail sheet of one goodie at the bottom of the page: preview, name, description, status,
// what it means, the buy button in the Razur mode and "Keep exploring". Its content shows only
// while the scope it was opened for holds.
class KidCosmicSheet : public support::ModalLayer {
    Q_OBJECT
public:
    KidCosmicSheet(QWidget* page, int revision, const widgets::LearnerComponentServices& services,
                   KidCosmicSheetInput input);

    QFrame* panel() const { return panel_; }
    SessionScopedContent* scoped() const { return scoped_; }
    QPushButton* buyButton() const { return buy_; }
    QPushButton* keepExploring() const { return keep_; }

protected:
    void placeContent() override;
    bool onContent(const QPoint& point) const override;

private:
    QFrame* panel_;
    SessionScopedContent* scoped_;
    QPushButton* buy_ = nullptr;
    QPushButton* keep_;
};

// "Buy <name>?" over the page, inside the frame of the given scope: true for "Buy for …",
// false for "Not now", a close or a scope change.
class KidRazurConfirm : public support::ModalLayer {
    Q_OBJECT
public:
    KidRazurConfirm(QWidget* page, int revision, const arcade::ArcadeCosmetic& look);
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* notNowButton() const { return notNow_; }

protected:
    void placeContent() override;
    bool onContent(const QPoint& point) const override;

private:
    QFrame* panel_;
    QPushButton* confirm_;
    QPushButton* notNow_;
};

QCoro::Task<bool> confirmRazurLook(QWidget* page, int revision, arcade::ArcadeCosmetic look);

} // namespace tessaly::family
