/*
 * Shows family and store rewards as priced tiles, and sends the one the child confirms. State
 * lives in the members, and a change to it ends in rebuild(), which throws the whole widget tree
 * away and builds it again from the input, the store items, the filter and the flags. Two
 * coroutines do the slow work: one reads the store items, the other asks the question and sends
 * the request. The session scope's revision is taken once at construction, and current() checks it
 * after each wait, so a result that comes back under another session is not stored.
 */
#include "app/screens/family_presentation/reward_galaxy.h"

#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_presentation/player_section_rules.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_kit/zovu_wallet.h"
#include "app/screens/family_presentation/kid_stuff_screen.h"
#include "app/services/scope_changes.h"
#include "app/ui/screen_task.h"
#include "app/ui/zovu_look.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/modal_layer.h"
#include "app/widgets/store_asset_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// Tiles in one column, or two from 650 wide, 14 apart.
class RewardGalaxyGrid : public QWidget {
public:
    // The tiles become the grid's children. The layout calls place() for arranging as well as for
    // measuring, and the policy's height-for-width flag tells the parent layout that the height
    // depends on the width.
    RewardGalaxyGrid(std::vector<QWidget*> tiles, QWidget* parent)
        : QWidget(parent), tiles_(std::move(tiles)) {
        setObjectName(QStringLiteral("reward-galaxy-grid"));
        auto* layout = new widgets::ArrangedLayout(
            this, [this](const QRect& area, bool apply) { return place(area.width(), apply); },
            640);
        for (QWidget* t : tiles_) {
            t->setParent(this);
            layout->addWidget(t);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // A grid narrower than 320, such as one not laid out yet, is measured as if it were 320 wide,
    // so the hint is not blown up by wrapped text.
    QSize sizeHint() const override { return {640, heightForWidth(std::max(width(), 320))}; }
    QSize minimumSizeHint() const override { return {200, heightForWidth(std::max(width(), 200))}; }

private:
    // Measures the tiles row by row and, with apply, also places them; one function for both keeps
    // the reported height equal to the height used. A row is as tall as its tallest tile, and the
    // others are stretched to it. Rows of 200 and 180 put y at 0, then 214, then 408, and 394 is
    // returned because the last gap is taken off.
    int place(int width, bool apply) const {
        const int columns = rewardGalaxyColumns(width);
        const double tileWidth = rewardGalaxyTileWidth(width, columns);
        // At least 1, so that a tile is not asked for its height at no width.
        const int w = std::max(1, int(tileWidth));
        int y = 0;
        for (std::size_t i = 0; i < tiles_.size(); i += std::size_t(columns)) {
            int rowHeight = 0;
            for (int c = 0; c < columns && i + std::size_t(c) < tiles_.size(); ++c) {
                QWidget* t = tiles_[i + std::size_t(c)];
                rowHeight = std::max(rowHeight, t->hasHeightForWidth() ? t->heightForWidth(w)
                                                                       : t->sizeHint().height());
            }
            if (apply)
                for (int c = 0; c < columns && i + std::size_t(c) < tiles_.size(); ++c)
                    tiles_[i + std::size_t(c)]->setGeometry(int(c * (tileWidth + 14)), y, w,
                                                            rowHeight);
            y += rowHeight + 14;
        }
        return tiles_.empty() ? 0 : y - 14;
    }

    std::vector<QWidget*> tiles_;
};

// The question before a reward is sent: "Not now" answers 0, the second button 1, a dismissal
// nothing.
class RewardGalaxyDialog : public support::ModalLayer {
public:
    RewardGalaxyDialog(QWidget* page, const RewardGalaxyQuestion& q)
        : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 138), true, true}) {
        setObjectName(QStringLiteral("galaxy-dialog"));
        box_ = new QFrame(this);
        box_->setObjectName(QStringLiteral("galaxy-dialog-box"));
        box_->setStyleSheet(QStringLiteral("#galaxy-dialog-box { background: #20283D; "
                                           "border-radius: 24px; } QLabel { color: #F5F6FF; }"));
        auto* column = new QVBoxLayout(box_);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(12);
        auto* heading = bits::plainLabel(q.title, box_);
        heading->setObjectName(QStringLiteral("galaxy-dialog-title"));
        heading->setFont(bits::familyFont(19, QFont::Bold));
        column->addWidget(heading);
        auto* text = bits::plainLabel(q.text, box_);
        text->setObjectName(QStringLiteral("galaxy-dialog-text"));
        column->addWidget(text);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        auto* no = new QPushButton(QStringLiteral("Not now"), box_);
        no->setObjectName(QStringLiteral("galaxy-dialog-no"));
        connect(no, &QPushButton::clicked, this, [this] { finish(0); });
        buttons->addWidget(no);
        auto* yes = new QPushButton(q.yes, box_);
        yes->setObjectName(QStringLiteral("galaxy-dialog-yes"));
        yes->setDefault(true);
        connect(yes, &QPushButton::clicked, this, [this] { finish(1); });
        buttons->addWidget(yes);
        column->addLayout(buttons);
    }

protected:
    void placeContent() override {
        // The box keeps 24 free on each side: on a page 400 wide it is 352 wide and starts at 24.
        // On a page smaller than the margins the size would be negative, so it is held at 0 below.
        const int w = std::min(460, width() - 48);
        // The wrapped question is as tall as the box's width makes it.
        const int wanted = box_->layout()->hasHeightForWidth()
                               ? box_->layout()->totalHeightForWidth(w)
                               : box_->sizeHint().height();
        const int h = std::min(wanted, height() - 48);
        box_->setGeometry((width() - w) / 2, (height() - h) / 2, std::max(0, w), std::max(0, h));
    }
    bool onContent(const QPoint& point) const override { return box_->geometry().contains(point); }

private:
    QFrame* box_;
};

// Empties a layout, nested layouts included. The widgets are deleted later and not here, because a
// rebuild often starts in the click handler of a button that is itself being removed. They are
// hidden and detached first, so they vanish at once and are no longer found among the children.
void rewardGalaxyClear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            rewardGalaxyClear(inner);
        }
        // For a nested layout the item is the layout itself, so this deletes it too, after its own
        // items have been cleared.
        delete item;
    }
}

QString rewardGalaxyButtonStyle(const QColor& accent) {
    return QStringLiteral("QPushButton { background: %1; color: #101425; border: none; "
                          "border-radius: 14px; padding: 8px 12px; font-weight: 700; } "
                          "QPushButton:disabled { background: %2; color: #BCC6D9; }")
        .arg(accent.name(), bits::rgba(bits::withAlpha(accent, 0.22)));
}

} // namespace

// The first rebuild() shows the family rewards without waiting for the store; load() then draws
// again as the read starts and ends. The revision is not renewed later, so a new session needs a
// new widget.
RewardGalaxy::RewardGalaxy(const widgets::LearnerComponentServices& services,
                           RewardGalaxyInput input, QWidget* parent)
    : QWidget(parent), services_(services), input_(std::move(input)),
      revision_(SessionScopeChanges::revision()) {
    setObjectName(QStringLiteral("reward-galaxy"));
    holder_ = new QVBoxLayout(this);
    holder_->setContentsMargins(0, 0, 0, 0);
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &RewardGalaxy::invalidate);
    rebuild();
    load();
}

RewardGalaxy::~RewardGalaxy() {
    // Makes current() false for anything that still asks while the object is torn down.
    disposed_ = true;
}

// The one test for whether this widget may still show or store anything. It must be asked again
// after every co_await, since the session can change during the wait.
bool RewardGalaxy::current() const {
    return !disposed_ && sessionScopeStillHolds(revision_, currentSessionScopeState());
}

void RewardGalaxy::setInput(RewardGalaxyInput input) {
    // Read before the input is replaced. The store is loaded only when a loader appears where
    // there was none; a new balance or reward list just redraws, with the items already read.
    const bool hadLoader = bool(input_.loadStoreItems);
    input_ = std::move(input);
    rebuild();
    if (!hadLoader && input_.loadStoreItems)
        load();
}

void RewardGalaxy::setFilter(const QString& filter) {
    filter_ = filter;
    // A new filter gives another list, so paging starts again at the first page.
    visibleCount_ = kPage;
    rebuild();
}

void RewardGalaxy::showMore() {
    visibleCount_ += kPage;
    rebuild();
}

QList<RewardGalaxyTile> RewardGalaxy::tiles() const {
    RewardGalaxyTileInput in;
    in.familyRewards = input_.familyRewards;
    in.zovuBalance = input_.zovuBalance;
    in.canAct = input_.canAct;
    in.requestedRewardIds = input_.requestedRewardIds;
    in.wallet = input_.wallet;
    // The tile rules learn only whether a store action exists, not the action itself.
    in.canChooseRazur = bool(input_.onChooseRazur);
    in.storeItems = storeItems_;
    in.filter = filter_;
    in.busy = busy_;
    return rewardGalaxyTiles(in);
}

int RewardGalaxy::columns() const {
    // The 8 is the page's right margin in rebuild(), so the count is worked out from the width the
    // grid gets. Without a scroll area the widget's own width is used.
    return rewardGalaxyColumns(scroll_ ? scroll_->viewport()->width() - 8 : width());
}

// Runs when the session scope's revision changes. The store items are dropped first; if the scope
// no longer holds, rebuild() then leaves the widget empty, family rewards included.
void RewardGalaxy::invalidate() {
    if (disposed_)
        return;
    storeItems_.clear();
    rebuild();
}

void RewardGalaxy::load() {
    // One read at a time: the refresh button, setInput() and the constructor all come through
    // here, and a call during a read is ignored.
    if (!current() || loading_ || !input_.loadStoreItems)
        return;
    ui::runOn(this, runLoad());
}

async::OwnedTask RewardGalaxy::runLoad() {
    // Set before the redraw, so the refresh button comes back disabled and with its waiting text.
    loading_ = true;
    rebuild();
    try {
        auto read = input_.loadStoreItems();
        QList<arcade::ArcadeCosmetic> items = co_await std::move(read);
        // The items were asked for under the old scope; if it has ended they are thrown away. A
        // good read also clears the last error.
        if (current()) {
            storeItems_ = std::move(items);
            error_.reset();
        }
    } catch (...) {
        // The items from an earlier read stay, so a failed refresh takes no tile away.
        if (current())
            error_ = QStringLiteral(
                "Tessaly rewards could not refresh. Your family rewards are still here.");
    }
    if (current())
        loading_ = false;
    // Runs in every case: it shows the items or the error, or clears the widget when the scope has
    // ended.
    rebuild();
}

void RewardGalaxy::choose(const RewardGalaxyTile& tile) {
    if (!current() || busy_ || !input_.canAct)
        return;
    ui::runOn(this, runChoose(tile));
}

// The tile is taken by value because the button that holds the original is deleted by the next
// rebuild, which can happen while the question is open.
async::OwnedTask RewardGalaxy::runChoose(RewardGalaxyTile tile) {
    RewardGalaxyTile asked = tile;
    // Ownership is looked up in the wallet as it is now, and only for store items, so the question
    // does not rest on what was true when the tile was drawn.
    asked.owned = !tile.family && input_.wallet && input_.wallet->owns(tile.item);
    // The dialog is not put into holder_, so a rebuild while it is open does not clear it away.
    auto* dialog = new RewardGalaxyDialog(this, rewardGalaxyQuestion(asked));
    dialog->open();
    auto answered = support::ModalLayer::wait(dialog->state());
    const std::optional<int> answer = co_await std::move(answered);
    // Both 0 and a dismissal, which gives no value, stop here. The scope and the right to act are
    // checked again because either may have changed while the child was deciding.
    if (answer != 1 || !current() || !input_.canAct)
        co_return;
    // Set before the redraw and before the request goes out: choose() refuses another tile while
    // it is set, the refresh button is disabled, and the tile rules are told of it.
    busy_ = true;
    rebuild();
    try {
        if (tile.family) {
            if (!input_.onRequestFamily)
                throw std::runtime_error("no family request action");
            auto send = input_.onRequestFamily(tile.reward);
            co_await std::move(send);
        } else {
            if (!input_.onChooseRazur)
                throw std::runtime_error("no store action");
            auto send = input_.onChooseRazur(tile.item);
            co_await std::move(send);
        }
    } catch (...) {
        if (current())
            error_ = QStringLiteral(
                "That reward was not confirmed. Connect and retry the same request.");
    }
    // This comes after the catch, so a failed request frees the tiles for another try as well.
    if (current())
        busy_ = false;
    rebuild();
}

// Builds one tile: picture, title, source, price and button in a panel. Family rewards take the
// peach accent, store items the sky one. The panel's object name is the tile's key, which lets a
// tile be found again after a rebuild.
QWidget* RewardGalaxy::buildTile(const RewardGalaxyTile& tile) {
    const QColor accent = QColor::fromRgba(tile.family ? zovu::kPeach : zovu::kSky);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QWidget* picture = nullptr;
    if (tile.family) {
        picture = new FamilyPicture(tile.visualId, {}, false, 76, content);
    } else if (tile.item.assetPath && !tile.item.assetPath->isEmpty()) {
        auto* image = new arcade::StoreAssetImage(
            services_.artwork, *tile.item.assetPath, arcade::ImageFit::contain, 76, 76,
            arcade::StoreAssetImage::iconPlaceholder(), content);
        image->setFixedSize(76, 76);
        picture = image;
    } else {
        // A store item without an asset path gets the glyph of its kind, so no tile is left
        // without a picture.
        picture = kidKindGlyph(tile.item.kind, accent, 64, content);
    }
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto* title = bits::inkedPlainLabel(tile.title, QColor::fromRgb(0xF5F6FF), content);
    title->setObjectName(QStringLiteral("galaxy-tile-title"));
    title->setFont(bits::familyFont(16, QFont::Bold));
    column->addWidget(title);
    auto* source = bits::inkedPlainLabel(tile.source, QColor::fromRgb(0xBCC6D9), content);
    source->setObjectName(QStringLiteral("galaxy-tile-source"));
    source->setFont(bits::familyFont(13));
    column->addWidget(source);
    auto* price = bits::inkedPlainLabel(tile.price, QColor(accent.rgb()), content);
    price->setObjectName(QStringLiteral("galaxy-tile-price"));
    price->setFont(bits::familyFont(14, QFont::Bold));
    column->addWidget(price);
    auto* button = new QPushButton(tile.label, content);
    button->setObjectName(QStringLiteral("galaxy-tile-button"));
    // Whether the tile can be pressed, and the button's text, were settled by rewardGalaxyTiles();
    // nothing is decided here.
    button->setEnabled(tile.enabled);
    button->setStyleSheet(rewardGalaxyButtonStyle(accent));
    button->setCursor(Qt::PointingHandCursor);
    // The lambda keeps its own copy of the tile, since the list it came from lives only as long as
    // the rebuild() call.
    connect(button, &QPushButton::clicked, this, [this, tile] { choose(tile); });
    column->addWidget(button);
    auto* panel = new ZovuPanel(content, accent, 16);
    panel->setObjectName(tile.key);
    return panel;
}

// Draws everything again from the members. It must run after a member it reads has changed,
// because no widget is updated in place. It emits rebuilt() on both ways out; pointers to the old
// widgets must not be used after it.
void RewardGalaxy::rebuild() {
    // Read before the clear, while scroll_ still points to the old area.
    const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    rewardGalaxyClear(holder_);
    // The old area is only waiting to be deleted; a pointer left here would mislead columns() and
    // the next rebuild.
    scroll_ = nullptr;
    if (!current()) {
        Q_EMIT rebuilt();
        return;
    }
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("reward-galaxy-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(kidStuffScrollStyle());
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 8, 16);
    column->setSpacing(12);

    auto* title =
        bits::inkedPlainLabel(QStringLiteral("Reward Galaxy"), QColor::fromRgb(0xF5F6FF), page);
    title->setObjectName(QStringLiteral("reward-galaxy-title"));
    title->setFont(bits::familyFont(22, QFont::Bold));
    column->addWidget(title);
    auto* line =
        bits::inkedPlainLabel(QStringLiteral("Choose a reward. Its price shows what you need."),
                              QColor::fromRgb(0xBCC6D9), page);
    column->addWidget(line);

    ZovuWalletInput wallet;
    wallet.amount = input_.zovuBalance;
    wallet.lastConfirmed = input_.zovuBalanceStale;
    column->addWidget(new ZovuWalletCard(wallet, page));

    // The wallet's balance wins over the text handed in; with neither, a dash stands for the
    // unknown amount instead of a zero.
    const QString razur = input_.wallet ? input_.wallet->formattedBalance()
                                        : input_.razurText.value_or(QStringLiteral("—"));
    auto* chip = bits::plainLabel(razur + QStringLiteral(" Razur"), page, false);
    chip->setObjectName(QStringLiteral("reward-galaxy-razur"));
    chip->setStyleSheet(
        QStringLiteral("color: #D4F787; background: rgba(212, 247, 135, 0.14); "
                       "border: 1px solid rgba(212, 247, 135, 0.5); "
                       "border-radius: 14px; padding: 5px 12px; font-weight: 700;"));
    auto* chips = new QHBoxLayout();
    chips->setSpacing(8);
    chips->addWidget(chip);
    chips->addSpacing(8);
    for (const QString& f :
         {QStringLiteral("All"), QStringLiteral("Family"), QStringLiteral("Tessaly")}) {
        auto* choice = new QPushButton(f, page);
        choice->setObjectName(QStringLiteral("reward-galaxy-filter-") + f);
        choice->setCheckable(true);
        // The checked state comes from filter_ and not from the click. Pressing the chosen filter
        // again would uncheck it, but the rebuild that follows checks it once more.
        choice->setChecked(filter_ == f);
        choice->setCursor(Qt::PointingHandCursor);
        choice->setStyleSheet(QStringLiteral(
            "QPushButton { color: #F5F6FF; background: transparent; border: 1px solid #64738D; "
            "border-radius: 14px; padding: 5px 14px; } QPushButton:checked { background: "
            "#D4F787; color: #101425; border-color: #D4F787; font-weight: 700; }"));
        connect(choice, &QPushButton::clicked, this, [this, f] { setFilter(f); });
        chips->addWidget(choice);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    // Without a loader there is nothing to refresh, so the button is left out.
    if (input_.loadStoreItems) {
        auto* again = new QPushButton(loading_ ? QStringLiteral("Refreshing rewards…")
                                               : QStringLiteral("Refresh rewards"),
                                      page);
        again->setObjectName(QStringLiteral("reward-galaxy-refresh"));
        again->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
        again->setEnabled(!busy_ && !loading_);
        connect(again, &QPushButton::clicked, this, [this] { load(); });
        column->addWidget(again, 0, Qt::AlignLeft);
    }
    if (error_) {
        auto* warning = bits::inkedPlainLabel(*error_, QColor::fromRgb(0xFFBD9A), page);
        warning->setObjectName(QStringLiteral("reward-galaxy-error"));
        column->addWidget(warning);
    }

    // The full list is worked out, but widgets are built only for the first visibleCount_ tiles.
    // The built ones have no parent until the grid below adopts them; with an empty list none are
    // built.
    const QList<RewardGalaxyTile> all = tiles();
    std::vector<QWidget*> shown;
    for (qsizetype i = 0; i < all.size() && i < visibleCount_; ++i)
        shown.push_back(buildTile(all[i]));
    if (all.isEmpty()) {
        auto* empty = new ZovuEmpty(
            QStringLiteral("New rewards will land here"),
            QStringLiteral(
                "Your parent can add family rewards. Connect to refresh Tessaly rewards."));
        empty->setObjectName(QStringLiteral("reward-galaxy-empty"));
        column->addWidget(empty);
    } else {
        column->addWidget(new RewardGalaxyGrid(std::move(shown), page));
    }
    // Offered only while tiles are held back. With visibleCount_ equal to the list's size
    // everything is shown and the button goes.
    if (all.size() > visibleCount_) {
        auto* more = new QPushButton(QStringLiteral("More rewards"), page);
        more->setObjectName(QStringLiteral("reward-galaxy-more"));
        connect(more, &QPushButton::clicked, this, [this] { showMore(); });
        column->addWidget(more, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    // The scroll area takes the page over and turns on its background filling, so the two calls
    // that turn filling off must stay after this one.
    scroll_->setWidget(page);
    // The scroll area fills what it holds; the page's backdrop shows through instead.
    page->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    holder_->addWidget(scroll_);
    scroll_->verticalScrollBar()->setValue(scrolled);
    // Emitted when the new tree is in place, so a listener can look widgets up by their object
    // names.
    Q_EMIT rebuilt();
}

} // namespace tessaly::family
