/*
 * Builds the body of the sheet on which a parent picks how many of one reward to buy and sees the
 * cost before confirming. The constructor makes the lasting widgets and then passes its own input
 * through setInput, so first fill and later updates share one path. What is shown depends on two
 * pieces of state, input_ and quantity_; setInput changes the first, setQuantity the second, and
 * both end in refresh, which rewrites the variable texts and the button state. The purchase itself
 * is left to the input's onConfirm callback, which gets the quantity. open frames a finished body
 * in a ZovuSheet.
 */
#include "app/screens/family_team_shop/team_stock_sheet.h"

#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_team_shop/team_reward_tiles.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::family {

namespace {

// Starts with empty text, which the caller or refresh fills in. QColor::name() gives #rrggbb, so
// any alpha in `colour` is dropped.
QLabel* stockSheetLabel(const QString& name, double size, int weight, QRgb colour,
                        QWidget* parent) {
    QLabel* label = bits::plainLabel(QString(), parent);
    label->setObjectName(name);
    label->setFont(bits::familyFont(size, weight));
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(colour).name()));
    return label;
}

// A small shopping cart, drawn here so the button needs no icon theme.
QIcon stockCartIcon(QColor colour) {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // One open stroke: handle, slanted back, bottom, front, then the rim back to (13, 14), close
    // enough to the slanted back to look closed. It must be drawn while the brush is off, or the
    // basket would be filled.
    QPainterPath basket;
    basket.moveTo(4, 8);
    basket.lineTo(11, 8);
    basket.lineTo(16, 30);
    basket.lineTo(38, 30);
    basket.lineTo(43, 14);
    basket.lineTo(13, 14);
    p.drawPath(basket);
    p.setBrush(colour);
    p.drawEllipse(QPointF(18, 39), 3.5, 3.5);
    p.drawEllipse(QPointF(35, 39), 3.5, 3.5);
    // Painting ends before the pixmap is copied into the icon, since a pixmap should not be shared
    // while a painter is active on it.
    p.end();
    return QIcon(pixmap);
}

} // namespace

TeamStockSheet::TeamStockSheet(TeamStockSheetInput input, QWidget* parent)
    : QWidget(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("team-stock-sheet"));
    const FamilyV3Copy copy = FamilyV3Copy::of(parent);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);

    // A fixed place at the top of the column: setInput can swap the picture inside it without
    // disturbing the order of the rows below.
    pictureHolder_ = new QWidget(this);
    auto* pictureColumn = new QVBoxLayout(pictureHolder_);
    pictureColumn->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(pictureHolder_);

    title_ = stockSheetLabel(QStringLiteral("team-stock-title"), 22, QFont::ExtraBold, zovu::kText,
                             this);
    description_ = stockSheetLabel(QStringLiteral("team-stock-description"), 14, QFont::Normal,
                                   zovu::kMuted, this);
    column_->addWidget(title_);
    column_->addWidget(description_);

    QLabel* howMany = stockSheetLabel(QStringLiteral("team-stock-quantity-label"), 13,
                                      QFont::DemiBold, zovu::kMuted, this);
    howMany->setText(copy.text(QStringLiteral("How many rewards?")));
    column_->addWidget(howMany);
    quantityBox_ = new QComboBox(this);
    quantityBox_->setObjectName(QStringLiteral("team-stock-quantity"));
    quantityBox_->setAccessibleName(howMany->text());
    howMany->setBuddy(quantityBox_);
    // The box and its list carry their own colours: the application's field style gives a white
    // box, on which the family look's light text cannot be read.
    quantityBox_->setMinimumHeight(40);
    quantityBox_->setStyleSheet(
        QStringLiteral("QComboBox { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 12px; padding: 6px 12px; }"
                       " QComboBox:focus { border-color: %4; }"
                       " QComboBox QAbstractItemView { color: %1; background: %2;"
                       " border: 1px solid %3; selection-color: %5;"
                       " selection-background-color: %4; outline: none; }")
            .arg(QColor::fromRgba(zovu::kText).name(), QColor::fromRgba(zovu::kSurface).name(),
                 QColor::fromRgba(zovu::kOutline).name(), QColor::fromRgba(zovu::kLavender).name(),
                 QColor::fromRgba(zovu::kDeep).name()));
    // Index n - 1 holds quantity n, and refresh relies on this when it selects the row: quantity 3
    // is index 2.
    for (int n = 1; n <= kMaxQuantity; ++n)
        quantityBox_->addItem(QString::number(n), n);
    // `activated` fires only when the user picks a row, so the setCurrentIndex call in refresh
    // does not come back into setQuantity.
    connect(quantityBox_, &QComboBox::activated, this,
            [this](int index) { setQuantity(quantityBox_->itemData(index).toInt()); });
    column_->addWidget(quantityBox_);

    auto* lines = new QWidget;
    auto* linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(6);
    pay_ =
        stockSheetLabel(QStringLiteral("team-stock-pay"), 17, QFont::ExtraBold, zovu::kText, lines);
    after_ =
        stockSheetLabel(QStringLiteral("team-stock-after"), 14, QFont::Normal, zovu::kText, lines);
    child_ =
        stockSheetLabel(QStringLiteral("team-stock-child"), 14, QFont::Normal, zovu::kMuted, lines);
    linesColumn->addWidget(pay_);
    linesColumn->addWidget(after_);
    linesColumn->addWidget(child_);
    column_->addWidget(new ZovuPanel(lines, QColor::fromRgba(zovu::kLavender), 16, this));

    QLabel* small = stockSheetLabel(QStringLiteral("team-stock-small-print"), 12, QFont::Normal,
                                    zovu::kMuted, this);
    small->setText(copy.text(QStringLiteral(
        "You provide the reward and approve each request. Stock purchases use your parent budget; "
        "hiding a reward does not refund that purchase.")));
    column_->addWidget(small);
    short_ = stockSheetLabel(QStringLiteral("team-stock-short"), 14, QFont::DemiBold, zovu::kPeach,
                             this);
    short_->setText(copy.text(QStringLiteral("Not enough parent Raviz for this quantity.")));
    column_->addWidget(short_);

    // Not added to column_: open hands this button to the sheet as its main button.
    confirm_ = new QPushButton(this);
    confirm_->setObjectName(QStringLiteral("confirm-team-stock"));
    confirm_->setIcon(stockCartIcon(QColor::fromRgba(zovu::kDeep)));
    confirm_->setDefault(true);
    confirm_->setMinimumHeight(48);
    // The disabled background goes through bits::rgba because name() would lose its 0.25 alpha.
    confirm_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 24px;"
                       " font-weight: 800; padding: 0 20px; }"
                       " QPushButton:disabled { background: %3; color: %4; }")
            .arg(QColor::fromRgba(zovu::kLavender).name(), QColor::fromRgba(zovu::kDeep).name(),
                 bits::rgba(bits::withAlpha(QColor::fromRgba(zovu::kLavender), 0.25)),
                 QColor::fromRgba(zovu::kMuted).name()));
    // The quantity is read at the moment of the click, so the callback gets the latest choice.
    // Without a callback the click does nothing.
    connect(confirm_, &QPushButton::clicked, this, [this] {
        if (input_.onConfirm && confirm_->isEnabled())
            input_.onConfirm(quantity_);
    });

    // Moved out first because setInput compares its argument with input_ and then assigns to it.
    // The comparison means nothing on this first call, but the empty picture layout makes setInput
    // build the picture anyway.
    TeamStockSheetInput first = std::move(input_);
    setInput(std::move(first));
}

// May be called again while the sheet is open. The chosen quantity is kept, and the picture is
// rebuilt only when its visualId differs, so a change of budget alone leaves it in place. The
// comparison has to come before input_ is overwritten.
void TeamStockSheet::setInput(TeamStockSheetInput input) {
    const bool pictureChanged =
        !pictureHolder_->layout()->count() || input.offer.visualId != input_.offer.visualId;
    input_ = std::move(input);
    if (pictureChanged) {
        bits::clearLayout(pictureHolder_->layout());
        auto* picture = new TeamRewardPicture(input_.offer.visualId, pictureHolder_);
        picture->setFixedPictureHeight(180);
        picture->setCornerRadius(18, false);
        pictureHolder_->layout()->addWidget(picture);
    }
    refresh();
}

// Clamping keeps quantity_ - 1 a valid row of the box: 0 becomes 1, and anything above
// kMaxQuantity becomes kMaxQuantity.
void TeamStockSheet::setQuantity(int quantity) {
    quantity_ = std::clamp(quantity, 1, kMaxQuantity);
    refresh();
}

// Changes no state, so it can be repeated freely.
void TeamStockSheet::refresh() {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    const QString amount = QString::number(total());
    title_->setText(copy.text(input_.offer.title));
    description_->setText(copy.text(input_.offer.description));
    quantityBox_->setCurrentIndex(quantity_ - 1);
    pay_->setText(copy.format(QStringLiteral("You pay {amount} Raviz now"),
                              {{QStringLiteral("amount"), amount}}));
    // With a budget of 50, a total of 30 shows 20 left, while a total of 60 shows a dash instead
    // of a negative amount. When stocking is not possible at all, the input's note takes this
    // line.
    if (input_.canStock) {
        const QString left =
            affordable() ? QString::number(input_.budget - total()) : QStringLiteral("—");
        after_->setText(copy.format(QStringLiteral("After purchase: {amount} Raviz left"),
                                    {{QStringLiteral("amount"), left}}));
    } else {
        after_->setText(input_.note);
    }
    // This is the price of a single reward, so it stays the same whatever quantity is chosen.
    child_->setText(
        copy.format(QStringLiteral("Your child pays {amount} earned Raviz for one reward."),
                    {{QStringLiteral("amount"), QString::number(input_.offer.price)}}));
    // Shown only when money is the one obstacle; if canStock is false, the note above already
    // takes the place of the balance. The button needs both conditions, so a total of 60 against a
    // budget of 50 disables it and shows this line.
    short_->setVisible(input_.canStock && !affordable());
    confirm_->setText(copy.format(QStringLiteral("Buy stock · {amount} Raviz"),
                                  {{QStringLiteral("amount"), amount}}));
    confirm_->setEnabled(input_.canStock && affordable());
}

ZovuSheet* TeamStockSheet::open(QWidget* page, TeamStockSheet* body) {
    const FamilyV3Copy copy = FamilyV3Copy::of(page);
    ZovuSheetOptions options;
    options.title = copy.text(QStringLiteral("Stock your Team shop"));
    options.subtitle = copy.text(QStringLiteral("A real treat. A clear promise."));
    options.content = {body};
    options.mainButton = body->confirmButton();
    auto* sheet = new ZovuSheet(page, std::move(options));
    sheet->setObjectName(QStringLiteral("team-stock-sheet-frame"));
    // refresh looks up the copy through the body itself, so its texts are written again now that
    // the sheet has been built around it. Labels with fixed text keep what the constructor gave
    // them.
    body->refresh();
    return sheet;
}

} // namespace tessaly::family
