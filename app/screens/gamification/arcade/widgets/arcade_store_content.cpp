/*
 * Draws the store page from two catalogues, the wallet's own and the one the server sent, which
 * are merged, filtered and sorted into items_. Input, filter and catalogue changes go through
 * rebuild(), which makes items_ afresh and then redraws the texts, chips and card grids; a page
 * change touches only the collection grid and the pager. A refresh is a coroutine that shows the
 * cached catalogue first and then the guarded load. It carries a number taken from generation_,
 * and a newer refresh, a scope change or the destructor raises that number, so late results are
 * dropped.
 */
#include "app/screens/gamification/arcade/widgets/arcade_store_content.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/screens/gamification/arcade/arcade_store_copy.h"
#include "app/screens/gamification/arcade/cosmetic_preview.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/support/copy_lookup.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/outside_text.h"
#include "app/ui/screen_task.h"
#include "app/ui/text_label.h"
#include "app/widgets/flow_layout.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::arcade {

namespace {

constexpr int kCardGap = 16;
const QString kCategoryPrefix = QStringLiteral("category:");
const QString kUnlockOnly = QStringLiteral("UNLOCK_ONLY");

// These names are the filter keys that chips() offers, so the two lists must stay in step. Gadget
// leaves the switch and shares the final return, which gives every path a result.
QString storeCollectionName(CollectionKind kind) {
    switch (kind) {
    case CollectionKind::character:
        return QStringLiteral("character");
    case CollectionKind::skin:
        return QStringLiteral("skin");
    case CollectionKind::badge:
        return QStringLiteral("badge");
    case CollectionKind::key:
        return QStringLiteral("key");
    case CollectionKind::planet:
        return QStringLiteral("planet");
    case CollectionKind::gadget:
        break;
    }
    return QStringLiteral("gadget");
}

// Retired avatars are hidden under every filter, even when none is set. After a category match, an
// item with a collection kind is judged by that kind alone; its cosmetic kind counts only when it
// has no collection kind.
bool passesStoreFilter(const ArcadeCosmetic& item, const std::optional<QString>& filter) {
    if (retiredAvatar(item))
        return false;
    if (!filter)
        return true;
    // The prefix keeps a category apart from a kind of the same name: a category called "skin" has
    // the key "category:skin", while the kind has "skin".
    if (item.category && kCategoryPrefix + *item.category == *filter)
        return true;
    const auto collection = collectionKindOf(item);
    if (collection)
        return storeCollectionName(*collection) == *filter;
    return cosmeticKindName(item.kind) == *filter;
}

// Equal sort orders: Vessa first, then priced looks by price, then free ones.
int storeTieRank(const ArcadeCosmetic& item) {
    if (item.id == QLatin1String("avatar_profile"))
        return 0;
    return item.price > 0 ? 1 : 2;
}

// Fonts and palettes rather than style sheets: a page of cards is built at every page change,
// and a style sheet per label costs more than the whole card.
template <class Label> Label* styled(Label* label, int size, bool bold, QColor colour);

QLabel* storeLabel(const QString& name, int size, bool bold, QColor colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return styled(label, size, bold, colour);
}

// An item's own words come from the catalogue: isolated and cut to the card, however long.
ui::TextLabel* storeOutsideLabel(const QString& name, int maxLines, int size, bool bold,
                                 QColor colour, QWidget* parent) {
    auto* label = new ui::TextLabel(ui::TextLabel::Outside{maxLines}, parent);
    label->setObjectName(name);
    return styled(label, size, bold, colour);
}

// The palette is copied and one role changed, so the label's other colours stay. Returning the
// label in its own type lets both helpers above pass it straight on.
template <class Label> Label* styled(Label* label, int size, bool bold, QColor colour) {
    QFont font(space::kFont);
    font.setPixelSize(size);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QString storeChipStyle(bool selected) {
    return QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:"
                          "15px;padding:5px 12px;font-family:'%4';font-weight:bold;}")
        .arg(selected ? QColor::fromRgba(space::kGold).name() : QStringLiteral("transparent"),
             selected ? QColor::fromRgba(space::kInk).name() : QStringLiteral("white"),
             QColor::fromRgba(space::kPanelBorder).name(), space::kFont);
}

QString storeTextButtonStyle() {
    return QStringLiteral("QPushButton{background:transparent;color:white;border:none;font-family:"
                          "'%1';font-weight:bold;padding:6px;}QPushButton:disabled{color:%2;}")
        .arg(space::kFont, QColor::fromRgba(space::kMuted).name());
}

// takeAt() hands the item over, so it is deleted here. The widgets are hidden now but deleted
// later, because one of them may be the chip whose click led to this call through setFilter() and
// rebuild().
void clearStoreLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

ArcadeStoreContent::ArcadeStoreContent(ArcadeStoreServices services, ArcadeStoreInputs inputs,
                                       const QString& languageCode, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("arcadeStore"));
    // runRefresh() calls the guard without testing it, so a page without one is refused before
    // anything is built. The scope resolver and the cache are tested before use and may be absent.
    if (!services_.guardedLoad)
        throw TessalyException(QStringLiteral("The store page needs its catalogue guard."));
    ui::opensInLanguage(this, languageCode);
    // A host that names the language (the hub: its player's) keeps it; otherwise the page
    // follows the interface language around it.
    const bool ownLanguage = !languageCode.isEmpty();
    afrikaans_ =
        ownLanguage ? languageCode == QLatin1String("af") : support::CopyLookup::afrikaansFor(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("storeScroll"));
    // The body takes the viewport's width, so wrapped labels and the grids follow a resize instead
    // of keeping their own width.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > "
                                          "#storeBody { background: transparent; }"));
    outer->addWidget(scroll_);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("storeBody"));
    scroll_->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(16);

    auto* refreshRow = new QHBoxLayout;
    refreshRow->addStretch();
    refresh_ = new QPushButton(body);
    refresh_->setObjectName(QStringLiteral("storeRefresh"));
    refresh_->setCursor(Qt::PointingHandCursor);
    refresh_->setStyleSheet(storeTextButtonStyle());
    connect(refresh_, &QPushButton::clicked, this, [this] { refresh(); });
    refreshRow->addWidget(refresh_);
    column->addLayout(refreshRow);
    error_label_ =
        storeLabel(QStringLiteral("storeError"), 14, false, QColor::fromRgba(space::kGold), body);
    column->addWidget(error_label_);

    auto* header = new SpacePanel(24, std::nullopt, std::nullopt, body);
    header->setObjectName(QStringLiteral("storeHeader"));
    headerBlocks_ = new QBoxLayout(QBoxLayout::LeftToRight, header);
    headerBlocks_->setContentsMargins(24, 24, 24, 24);
    headerBlocks_->setSpacing(20);
    auto* intro = new QVBoxLayout;
    intro->setSpacing(6);
    // Stores the English text as the lookup key and remembers the label. The label stays empty
    // until rebuildChrome() puts the translated text in, and that is also how it follows a change
    // of language. Remembered labels must live as long as the page.
    const auto fixed = [this](QLabel* label, const char* key) {
        label->setProperty("copyKey", QString::fromUtf8(key));
        fixedTexts_.append(label);
        return label;
    };
    intro->addWidget(fixed(storeLabel(QStringLiteral("storeEyebrow"), 12, true,
                                      QColor::fromRgba(space::kGold), header),
                           "THE RAZUR STORE"));
    intro->addWidget(fixed(storeLabel(QStringLiteral("storeTitle"), 26, true, Qt::white, header),
                           "Build your Lumarok collection."));
    intro->addWidget(fixed(
        storeLabel(QStringLiteral("storeLead"), 15, false, QColor::fromRgba(space::kMuted), header),
        "Start with Vessa. Collect friends, looks and treasures."));
    headerBlocks_->addLayout(intro, 3);
    walletBlock_ = new QVBoxLayout;
    walletBlock_->setSpacing(6);
    walletBlock_->addWidget(fixed(storeLabel(QStringLiteral("walletEyebrow"), 12, true,
                                             QColor::fromRgba(space::kGold), header),
                                  "YOUR WALLET"));
    walletLine_ = storeLabel(QStringLiteral("walletLine"), 14, false,
                             QColor::fromRgba(space::kMuted), header);
    walletBlock_->addWidget(walletLine_);
    headerBlocks_->addLayout(walletBlock_, 2);
    column->addWidget(header);

    notice_ =
        storeLabel(QStringLiteral("storeNotice"), 14, false, QColor::fromRgba(space::kGold), body);
    column->addWidget(notice_);
    column->addWidget(fixed(storeLabel(QStringLiteral("storeRule"), 14, false, Qt::white, body),
                            "XP builds your rank. RAZUR buys rewards. Spending RAZUR never spends "
                            "your XP."));

    realSection_ = new QWidget(body);
    realSection_->setObjectName(QStringLiteral("realRewards"));
    auto* real = new QVBoxLayout(realSection_);
    real->setContentsMargins(0, 0, 0, 0);
    real->setSpacing(12);
    real->addWidget(
        fixed(storeLabel(QStringLiteral("realHeading"), 20, true, Qt::white, realSection_),
              "Vessa's real rewards"));
    real->addWidget(fixed(storeLabel(QStringLiteral("realLead"), 14, false,
                                     QColor::fromRgba(space::kMuted), realSection_),
                          "Real treats for your hard work! Redeem with Razur and collect at your "
                          "centre. One of each reward per learner."));
    // This grid lies inside the section's layout, so fillGrid() finds the section as the parent
    // for its cards, and hiding the section hides them too.
    realGrid_ = new QGridLayout;
    realGrid_->setSpacing(kCardGap);
    real->addLayout(realGrid_);
    real->addWidget(
        fixed(storeLabel(QStringLiteral("collectionHeading"), 20, true, Qt::white, realSection_),
              "Your Lumarok collection"));
    column->addWidget(realSection_);

    auto* chips = new QWidget(body);
    chips->setObjectName(QStringLiteral("storeChips"));
    chipRow_ = new widgets::FlowLayout(chips, 8);
    column->addWidget(chips);
    grid_ = new QGridLayout;
    grid_->setSpacing(kCardGap);
    column->addLayout(grid_);

    pager_ = new QWidget(body);
    pager_->setObjectName(QStringLiteral("storePager"));
    auto* pager = new QHBoxLayout(pager_);
    pager->setContentsMargins(0, 0, 0, 0);
    previous_ = new QPushButton(pager_);
    previous_->setObjectName(QStringLiteral("storePrevious"));
    previous_->setStyleSheet(storeTextButtonStyle());
    // The step starts from the page on view, not from page_, which may lie past the end once the
    // list has shrunk. With page_ at 5 and the last page 2, Previous leads to 1; counting from
    // page_ would give 4, which still shows 2.
    connect(previous_, &QPushButton::clicked, this, [this] { setPage(shownPage() - 1); });
    next_ = new QPushButton(pager_);
    next_->setObjectName(QStringLiteral("storeNext"));
    next_->setStyleSheet(storeTextButtonStyle());
    connect(next_, &QPushButton::clicked, this, [this] { setPage(shownPage() + 1); });
    pageLine_ = storeLabel(QStringLiteral("storePage"), 14, false, Qt::white, pager_);
    pageLine_->setWordWrap(false);
    pager->addWidget(previous_);
    pager->addStretch();
    pager->addWidget(pageLine_);
    pager->addStretch();
    pager->addWidget(next_);
    column->addWidget(pager_);
    footnote_ = storeLabel(QStringLiteral("storeFootnote"), 13, false,
                           QColor::fromRgba(space::kMuted), body);
    column->addWidget(footnote_);
    column->addStretch();

    // Nothing is redrawn when the host named the language or when the language is the one already
    // shown.
    ui::bindLanguage(this, [this, ownLanguage](const ui::TessalyCopy& copy) {
        if (ownLanguage || copy.isAfrikaans() == afrikaans_)
            return;
        afrikaans_ = copy.isAfrikaans();
        rebuild();
    });
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this] { scopeChanged(); });
    // The first rebuild shows the wallet's own catalogue while the refresh runs. It is also needed
    // by itself, because refresh() returns at once for a wallet without a reward account.
    rebuild();
    refresh();
}

ArcadeStoreContent::~ArcadeStoreContent() {
    // Refreshes still running drop their results.
    ++generation_;
}

QString ArcadeStoreContent::t(const QString& key,
                              const QList<QPair<QString, QString>>& values) const {
    // The English text is the key, and each value is paired with a name in braces, such as "page"
    // for {page}.
    return arcadeStoreText(key, afrikaans_, values);
}

bool ArcadeStoreContent::settled() const {
    // No credential change under way, no sign-out and no protected return pending.
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// ---- state
// ---------------------------------------------------------------------------------------

void ArcadeStoreContent::setInputs(ArcadeStoreInputs inputs) {
    // These comparisons need the old inputs, so they must come before the move below.
    const bool otherLearner = inputs.studentSlug != inputs_.studentSlug;
    const bool otherScheme =
        inputs.wallet.usesRewardAccount() != inputs_.wallet.usesRewardAccount();
    const bool idleAgain = inputs_.busy && !inputs.busy;
    inputs_ = std::move(inputs);
    // The server's catalogue belongs to the learner and scheme it was loaded for, so a change of
    // either drops it. scopeChanged() rebuilds and refreshes by itself, and returning here avoids
    // doing both twice.
    if (otherLearner || otherScheme) {
        scopeChanged();
        return;
    }
    rebuild();
    // Only the step from busy to idle loads the catalogue again; other changes to the inputs just
    // redraw.
    if (idleAgain)
        refresh();
}

// Drops everything that belongs to the former scope, but keeps the chosen filter. The generation
// is raised here as well as in refresh(), because refresh() may return early and a load still
// running could then fill server_ again. loading_ is cleared for the same reason: a dropped
// refresh no longer clears it.
void ArcadeStoreContent::scopeChanged() {
    ++generation_;
    server_ = StoreCatalogue();
    page_ = 0;
    error_.clear();
    loading_ = false;
    rebuild();
    refresh();
}

void ArcadeStoreContent::refresh() {
    if (!inputs_.wallet.usesRewardAccount())
        return;
    // Takes a new number, which makes any refresh still running out of date. The button is
    // disabled while loading, but setInputs() or a scope change can still start a second one.
    const int generation = ++generation_;
    loading_ = true;
    error_.clear();
    // The items have not changed yet, so only the button and the error line need redrawing and the
    // cards stay.
    rebuildChrome();
    ui::runOn(this, runRefresh(generation));
}

async::OwnedTask ArcadeStoreContent::runRefresh(int generation) {
    // Copied before the first wait, because inputs_ may be replaced while this is suspended. The
    // cache is then read and written for the learner the refresh began with.
    const QString slug = inputs_.studentSlug;
    std::optional<QString> scope;
    if (services_.resolveScope) {
        auto resolve = services_.resolveScope();
        scope = co_await std::move(resolve);
    }
    if (scope && services_.cache) {
        auto read = services_.cache->read(*scope, slug);
        StoreCatalogue cached = co_await std::move(read);
        // The page may have moved on during the wait, so the number and the session are both
        // tested again before a result is used. Without this, one learner's catalogue could appear
        // on another's page.
        if (generation == generation_ && settled()) {
            server_ = std::move(cached);
            // loading_ is still true here, so the cached items appear while the button goes on
            // saying that the store is refreshing.
            rebuild();
        }
    }
    // Stays empty when the load throws, so the block that takes the catalogue is skipped while the
    // closing step still runs.
    std::optional<GuardedCatalogue> loaded;
    try {
        // Works on a copy, so new inputs cannot replace the function during the load. A missing
        // one is replaced by a fetch that gives an empty catalogue, and the guard still runs.
        CatalogueFetch fetch = inputs_.loadCatalogue;
        if (!fetch)
            fetch = []() -> QCoro::Task<StoreCatalogue> { co_return StoreCatalogue(); };
        auto load = services_.guardedLoad(std::move(fetch));
        loaded = co_await std::move(load);
    } catch (...) {
        // Every failure is logged, but only the current refresh may show its message. server_ is
        // left alone, so items already on view stay there.
        debugLog(QStringLiteral("[arcade-store] refresh failed: ") +
                 logErrorText(std::current_exception()));
        if (generation == generation_)
            error_ = t(QStringLiteral(
                "Could not refresh the store. Your saved collection is still available."));
    }
    if (loaded && generation == generation_ && settled()) {
        server_ = loaded->catalogue;
        // Only what the store sent is cached, and only for the scope that is still current.
        if (loaded->fetched && scope && services_.cache && services_.resolveScope) {
            // The scope may change during the load, so it is resolved a second time, and the
            // catalogue is written only if it equals the scope from the start. The generation is
            // tested again because this wait, too, lets other work run.
            auto again = services_.resolveScope();
            const std::optional<QString> now = co_await std::move(again);
            if (now == scope && generation == generation_) {
                auto write = services_.cache->write(*scope, slug, server_);
                co_await std::move(write);
            }
        }
    }
    // Also reached after a failure or with an unsettled session, so the button becomes usable
    // again. An outdated refresh leaves loading_ to the one that replaced it. A loaded catalogue
    // is drawn here, after any cache write.
    if (generation == generation_) {
        loading_ = false;
        rebuild();
    }
}

// No value means everything. The page goes back to the first, because the old page number counted
// through a different list.
void ArcadeStoreContent::setFilter(std::optional<QString> filter) {
    filter_ = std::move(filter);
    page_ = 0;
    rebuild();
}

void ArcadeStoreContent::setPage(int page) {
    // Only the lower bound is applied here. shownPage() applies the upper one at each use, since
    // the list can shrink later.
    page_ = std::max(0, page);
    // Only the collection grid and the pager change.
    fillCollection();
    updatePager();
}

// Pages count from 0, and physical rewards are left out because they have a grid of their own
// without pages. Exactly kPageSize items give 0 and one more gives 1. An empty collection also
// gives 0, so shownPage() has a valid range to clamp to.
int ArcadeStoreContent::lastPage() const {
    int collection = 0;
    for (const ArcadeCosmetic& item : items_)
        if (!physicalReward(item))
            ++collection;
    return collection == 0 ? 0 : (collection - 1) / kPageSize;
}

int ArcadeStoreContent::shownPage() const {
    return std::clamp(page_, 0, lastPage());
}

QList<ArcadeCosmetic> ArcadeStoreContent::pageItems() const {
    QList<ArcadeCosmetic> collection;
    for (const ArcadeCosmetic& item : items_)
        if (!physicalReward(item))
            collection.append(item);
    // The last page may be short: mid() returns what is left. The page is widened before the
    // multiplication so that the product is not worked out in int.
    return collection.mid(qsizetype(shownPage()) * kPageSize, kPageSize);
}

// These come from items_ too, so the chosen filter applies to them as it does to the collection.
QList<ArcadeCosmetic> ArcadeStoreContent::realRewards() const {
    QList<ArcadeCosmetic> real;
    for (const ArcadeCosmetic& item : items_)
        if (physicalReward(item))
            real.append(item);
    return real;
}

// Each pair is a label and its filter key; the empty key stands for no filter. Categories are
// listed once, in sorted order and in the store's own words, while the fixed kinds are translated.
// The kind keys must match the names that passesStoreFilter() compares with.
QList<QPair<QString, QString>> ArcadeStoreContent::chips() const {
    QList<QPair<QString, QString>> out{{t(QStringLiteral("Everything")), QString()}};
    QStringList categories;
    for (const ArcadeCosmetic& item : items_)
        if (item.category && !item.category->isEmpty() && !categories.contains(*item.category))
            categories.append(*item.category);
    std::sort(categories.begin(), categories.end());
    for (const QString& category : categories)
        out.append({category, kCategoryPrefix + category});
    const std::pair<const char*, const char*> kinds[] = {
        {"Characters", "character"}, {"Skins", "skin"},
        {"Badges", "badge"},         {"Keys", "key"},
        {"Planets", "planet"},       {"Gadgets", "gadget"},
        {"Colours", "theme"},        {"Titles", "title"}};
    for (const auto& [label, key] : kinds)
        out.append({t(QString::fromUtf8(label)), QString::fromUtf8(key)});
    return out;
}

// Static and free of page state: the same wallet, catalogue and filter are all it works from.
// Ownership is passed into the merge as a test, so the merge can take account of what the player
// already has.
QList<ArcadeCosmetic> ArcadeStoreContent::visibleItems(const DodarAderur& wallet,
                                                       const StoreCatalogue& server,
                                                       const std::optional<QString>& filter) {
    const QList<ArcadeCosmetic> merged =
        mergeStoreCatalogue(wallet.catalogue(), server,
                            [&wallet](const ArcadeCosmetic& item) { return wallet.owns(item); });
    QList<ArcadeCosmetic> shown;
    shown.reserve(merged.size());
    for (const ArcadeCosmetic& item : merged)
        if (passesStoreFilter(item, filter))
            shown.append(item);
    // Items that compare equal keep their merged order. With one sort order for all,
    // avatar_profile comes first, then prices 50 and 200, then the items with price 0.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ArcadeCosmetic& a, const ArcadeCosmetic& b) {
                         if (a.sortOrder != b.sortOrder)
                             return a.sortOrder < b.sortOrder;
                         const int ra = storeTieRank(a);
                         const int rb = storeTieRank(b);
                         if (ra != rb)
                             return ra < rb;
                         // Price decides only between two priced items. Others of equal rank count
                         // as equal, which keeps the comparison consistent in both directions, as
                         // the sort requires.
                         return ra == 1 && a.price < b.price;
                     });
    return shown;
}

// Works out the button's text, its icon and whether it can be pressed, without changing anything.
// The text comes from the first case that fits, so the order of the cases matters; enabled is
// worked out separately at the end.
StoreItemAction ArcadeStoreContent::actionFor(const ArcadeCosmetic& item, const DodarAderur& wallet,
                                              bool busy) {
    const bool owned = wallet.owns(item);
    const bool showcase = showcaseOnly(item);
    const bool physical = physicalReward(item);
    // A showcase item is never equipped, so the wallet's selection for its kind is not consulted.
    const bool equipped = !showcase && wallet.selected(item.kind).id == item.id;
    // Owning an item changes the question from buying to wearing. An item not yet owned needs a
    // wallet that can purchase as well as an item that is available and purchasable.
    const bool actionable = owned ? wallet.canEquip() && !showcase
                                  : wallet.canPurchase() && item.available && purchasable(item);
    // Prices are whole RAZUR and balances are thousandths: a price of 25 needs 25000 units, and a
    // balance of 10500 leaves 14500 to be shown as missing. An unavailable wallet can afford
    // nothing.
    const bool affordable = !wallet.unavailable() && wallet.balanceUnits() >= item.price * 1000;
    StoreItemAction a;
    // A redeemed physical reward is tested before sold out, so its owner is still told to collect
    // it when none are left. Further down, a missing unlockXp is caught before the value is read.
    // With an unlock at 500 and 320 XP, the text asks for 180 more.
    if (physical && owned)
        a.key = QStringLiteral("Redeemed · collect at your centre");
    else if (soldOut(item))
        a.key = QStringLiteral("Sold out");
    else if (owned && showcase)
        a.key = QStringLiteral("Collected");
    else if (equipped)
        a.key = QStringLiteral("Equipped");
    else if (actionable && owned)
        a.key = QStringLiteral("Use this look");
    else if (actionable && affordable)
        a = {QStringLiteral("Get · {price} RAZUR"), {{"price", QString::number(item.price)}}};
    else if (actionable)
        a = {QStringLiteral("{amount} more RAZUR needed"),
             {{"amount", DodarAderur::formatUnits(item.price * 1000 - wallet.balanceUnits())}}};
    else if (owned)
        a.key = QStringLiteral("In your collection");
    else if (physical)
        a.key = QStringLiteral("Refresh availability");
    else if (item.acquisitionMode == kUnlockOnly && !item.unlockXp)
        a.key = QStringLiteral("Discover with XP");
    else if (item.acquisitionMode == kUnlockOnly && wallet.totalXp() < *item.unlockXp)
        a = {QStringLiteral("Earn {xp} more XP"),
             {{"xp", QString::number(*item.unlockXp - wallet.totalXp())}}};
    else if (item.acquisitionMode == kUnlockOnly)
        a.key = QStringLiteral("Connect to collect");
    else if (item.acquisitionMode == QLatin1String("GRANT_ONLY"))
        a.key = QStringLiteral("Special reward");
    else
        a.key = QStringLiteral("Store preview");
    // Wearing an owned look needs no balance, while a purchase must be affordable. An item the
    // player is short for therefore keeps its text about the missing amount on a button that
    // cannot be pressed.
    const bool mustBuy = !owned || physical;
    a.enabled = !busy && !equipped && actionable && (!mustBuy || affordable);
    a.icon = equipped ? QStringLiteral("✓") : owned ? QStringLiteral("✦") : QStringLiteral("🛍");
    a.gold = !owned;
    return a;
}

// 900 gives three columns, 899 and 580 give two, and 579 gives one. The result must stay between 1
// and 3: fillGrid() divides by it and sets the stretch of three columns.
int ArcadeStoreContent::columnsFor(int width) {
    return width >= 900 ? 3 : width >= 580 ? 2 : 1;
}

void ArcadeStoreContent::press(const ArcadeCosmetic& item) {
    ui::runOn(this, runPress(item));
}

// The item is taken by value, because a redraw during the purchase can fill the card for another
// item and replace the handler that held this one. Without a purchase handler the press does
// nothing.
async::OwnedTask ArcadeStoreContent::runPress(ArcadeCosmetic item) {
    if (!inputs_.onPurchase)
        co_return;
    try {
        auto purchase = inputs_.onPurchase(std::move(item));
        co_await std::move(purchase);
    } catch (...) {
        const auto failure = std::current_exception();
        debugLog(QStringLiteral("[arcade-store] ") + logErrorText(failure));
        // The message stays until a refresh starts or the scope changes. The cards do not show it,
        // so only the chrome is redrawn.
        error_ = userErrorText(failure);
        rebuildChrome();
    }
}

// ---- drawing
// -------------------------------------------------------------------------------------

int ArcadeStoreContent::availableWidth() const {
    // The column's width beside a scroll bar; the viewport's own lags behind a resize.
    return std::max(0, width() - scroll_->verticalScrollBar()->sizeHint().width());
}

void ArcadeStoreContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = availableWidth();
    // Below 640 the wallet moves under the intro instead of beside it.
    headerBlocks_->setDirection(width >= 640 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The layout stretches the cards by itself, so the grids are rebuilt only when the column
    // count changes. Going from 700 to 800 keeps two columns and rebuilds nothing.
    if (columnsFor(width) != columns_)
        rebuildGrids();
}

// items_ must be made first, because the chips, the pager and both grids all read it.
void ArcadeStoreContent::rebuild() {
    items_ = visibleItems(inputs_.wallet, server_, filter_);
    rebuildChrome();
    rebuildGrids();
}

// Redraws everything outside the card grids from the current state. It may be called alone when
// only the loading state or the error has changed.
void ArcadeStoreContent::rebuildChrome() {
    const DodarAderur& wallet = inputs_.wallet;
    const bool rewards = wallet.usesRewardAccount();
    refresh_->setVisible(rewards);
    refresh_->setText(QStringLiteral("↻  ") + (loading_ ? t(QStringLiteral("Refreshing store…"))
                                                        : t(QStringLiteral("Refresh store"))));
    refresh_->setEnabled(!loading_ && !inputs_.busy);
    error_label_->setText(error_);
    error_label_->setVisible(!error_.isEmpty());
    for (QLabel* label : std::as_const(fixedTexts_))
        label->setText(t(label->property("copyKey").toString()));

    // The amount is made again only when it changes: its coin is a picture to scale.
    const QString amountKey = QString::number(wallet.balanceUnits()) +
                              (wallet.unavailable() ? QStringLiteral("-") : QString()) +
                              (afrikaans_ ? QStringLiteral("af") : QString());
    // A balance of 12500 gives the key "12500", or "12500-af" for an unavailable wallet on an
    // Afrikaans page. The language is part of the key because the accessible name is translated
    // only when the widget is made.
    if (!walletAmount_ || amountKey != walletAmountKey_) {
        if (walletAmount_) {
            // Taken out of the layout now, since the deletion comes later and the old widget would
            // still hold its place when the new one is inserted.
            walletBlock_->removeWidget(walletAmount_);
            walletAmount_->deleteLater();
        }
        walletAmount_ = new RederIruzav(wallet.balance(), wallet.balanceUnits(),
                                        !wallet.unavailable(), 32, walletLine_->parentWidget());
        walletAmount_->setObjectName(QStringLiteral("walletAmount"));
        if (wallet.unavailable())
            walletAmount_->setAccessibleName(t(QStringLiteral("Razur unavailable")));
        // Index 1 lies between the eyebrow and the line with earned and spent amounts.
        walletBlock_->insertWidget(1, walletAmount_);
        walletAmountKey_ = amountKey;
    }
    walletLine_->setText(
        t(QStringLiteral("{earned} earned · {spent} spent"),
          {{"earned", wallet.formattedEarned()}, {"spent", wallet.formattedSpent()}}));

    // Unavailability comes first, since it outweighs what the wallet may otherwise do. A wallet
    // that is available but has no reward account gets no notice, and the label is hidden.
    QString notice;
    if (wallet.unavailable())
        notice = QStringLiteral("Your new rewards account is unavailable. Connect to refresh your "
                                "XP and Razur.");
    else if (rewards && (wallet.canPurchase() || wallet.canEquip()))
        notice = QStringLiteral("Your collection is saved to your rewards account. Connect to "
                                "buy or change your look. Shopping never spends XP.");
    else if (rewards)
        notice = QStringLiteral("Your new rewards account is ready to view. Store purchases and "
                                "changing your look are not available yet; your collection is "
                                "safe.");
    notice_->setText(notice.isEmpty() ? QString() : t(notice));
    notice_->setVisible(!notice.isEmpty());

    clearStoreLayout(chipRow_);
    for (const auto& [label, key] : chips()) {
        // A category is the store's text: its "&" is shown, not taken as a shortcut mark.
        auto* chip = new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")),
                                     chipRow_->parentWidget());
        chip->setObjectName(QStringLiteral("chip-") +
                            (key.isEmpty() ? QStringLiteral("all") : key));
        chip->setCursor(Qt::PointingHandCursor);
        // "Everything" has an empty key and is selected when no filter is set, so it needs a test
        // of its own; an unset filter equals no key.
        const bool selected = key.isEmpty() ? !filter_ : filter_ == key;
        chip->setCheckable(true);
        // The state comes from filter_, not from the click. Pressing the selected chip would
        // toggle it off, but the rebuild replaces it with a chip that is checked again.
        chip->setChecked(selected);
        chip->setStyleSheet(storeChipStyle(selected));
        // The key is copied into the handler, which outlives the loop. An empty key is turned back
        // into no filter.
        connect(chip, &QPushButton::clicked, this, [this, key = key] {
            setFilter(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
        });
        chipRow_->addWidget(chip);
    }

    updatePager();
    footnote_->setText(
        t(rewards ? QStringLiteral("Confirmed purchases and your equipped look are saved to "
                                   "this rewards account.")
                  : QStringLiteral("Your collection and equipped look are saved for this player "
                                   "on this device.")));
}

// Pages count from 0 inside and from 1 on screen: page 0 with a last page of 2 reads "Page 1 of
// 3". With a single page the whole pager is hidden.
void ArcadeStoreContent::updatePager() {
    const int last = lastPage();
    const int shown = shownPage();
    pager_->setVisible(last > 0);
    previous_->setText(t(QStringLiteral("Previous items")));
    next_->setText(t(QStringLiteral("Next items")));
    previous_->setEnabled(shown > 0);
    next_->setEnabled(shown < last);
    pageLine_->setText(
        t(QStringLiteral("Page {page} of {pages}"),
          {{"page", QString::number(shown + 1)}, {"pages", QString::number(last + 1)}}));
}

void ArcadeStoreContent::fillGrid(QGridLayout* grid, const QList<ArcadeCosmetic>& items) {
    // All three columns are set each time, so after a change from three columns to one the unused
    // two no longer claim any width.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, c < columns_ ? 1 : 0);
    // The cards already in their places are filled again: a page change builds no cards.
    if (grid->property("storeColumns").toInt() != columns_) {
        // A card's cell is fixed when it is added, so another column count empties the grid. The
        // count is stored on each grid, because setPage() fills only one of them. A grid not yet
        // filled reads 0, which differs from every real count.
        clearStoreLayout(grid);
        grid->setProperty("storeColumns", columns_);
    }
    // Surplus cards are taken from the end, so the card at index i stays in the cell for item i.
    // Going from 12 cards to 5 items removes the last seven.
    while (grid->count() > items.size()) {
        QLayoutItem* extra = grid->takeAt(grid->count() - 1);
        if (QWidget* w = extra->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete extra;
    }
    QWidget* parent = grid->parentWidget() ? grid->parentWidget() : scroll_->widget();
    for (int i = 0; i < items.size(); ++i) {
        // Cards are added in item order, so an index below the count already has its card.
        // Otherwise one is added at its cell: with three columns, item 4 goes to row 1, column 1.
        if (i < grid->count())
            fillCard(grid->itemAt(i)->widget(), items.at(i));
        else
            grid->addWidget(card(items.at(i), parent), i / columns_, i % columns_);
    }
}

void ArcadeStoreContent::fillCollection() {
    fillGrid(grid_, pageItems());
}

void ArcadeStoreContent::rebuildGrids() {
    // Must be set before either grid is filled, since fillGrid() places the cards by it.
    columns_ = columnsFor(availableWidth());
    const QList<ArcadeCosmetic> real = realRewards();
    realSection_->setVisible(!real.isEmpty());
    fillGrid(realGrid_, real);
    fillCollection();
}

namespace {

// One item's card. Its parts are made once; a card shown for another item is filled again, and
// a part the item has no use for is hidden, which a layout treats as absent.
class StoreItemCard : public SpacePanel {
public:
    // Builds the parts that every card has. The preview and the progress bar stay null until
    // fillCard() has an item that needs them.
    explicit StoreItemCard(QWidget* parent) : SpacePanel(18, std::nullopt, std::nullopt, parent) {
        setObjectName(QStringLiteral("storeCard"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 18, 18, 18);
        layout->setSpacing(8);
        band = new QWidget(this);
        // A fixed height keeps the names of neighbouring cards level, whatever the size of the
        // preview.
        band->setFixedHeight(104);
        bandLayout = new QHBoxLayout(band);
        bandLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(band);

        auto* nameRow = new QHBoxLayout;
        name = storeOutsideLabel(QStringLiteral("cardName"), 2, 16, true, Qt::white, this);
        nameRow->addWidget(name, 1);
        owned = storeLabel(QStringLiteral("cardOwned"), 16, true, Qt::white, this);
        owned->setWordWrap(false);
        nameRow->addWidget(owned);
        layout->addLayout(nameRow);
        description = storeOutsideLabel(QStringLiteral("cardDescription"), 0, 13, false,
                                        QColor::fromRgba(space::kMuted), this);
        layout->addWidget(description);
        stock =
            storeLabel(QStringLiteral("cardStock"), 13, true, QColor::fromRgba(space::kGold), this);
        layout->addWidget(stock);
        unlock = storeLabel(QStringLiteral("cardUnlock"), 13, true, Qt::white, this);
        layout->addWidget(unlock);
        counts =
            storeLabel(QStringLiteral("cardXp"), 12, false, QColor::fromRgba(space::kMuted), this);
        layout->addWidget(counts);
        // The stretch takes up the spare height, so the buttons in a row line up at the bottom
        // even when the descriptions differ in length.
        layout->addStretch();
        action =
            new SpaceButton(QString(), {}, QString(), QColor::fromRgba(space::kGold), 14, this);
        action->setObjectName(QStringLiteral("cardAction"));
        layout->addWidget(action);
    }

    QWidget* band;
    QHBoxLayout* bandLayout;
    CosmeticPreview* preview = nullptr;
    ui::TextLabel* name;
    QLabel* owned;
    ui::TextLabel* description;
    QLabel* stock;
    QLabel* unlock;
    QProgressBar* progress = nullptr; // made for the first item that unlocks with XP
    QLabel* counts;
    SpaceButton* action;
};

QProgressBar* storeUnlockBar(StoreItemCard* card) {
    auto* bar = new QProgressBar(card);
    bar->setObjectName(QStringLiteral("cardProgress"));
    // The bar counts in thousandths, and fillCard() scales its fraction to match.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setStyleSheet(
        QStringLiteral("QProgressBar{background:%1;border:none;border-radius:3px;}"
                       "QProgressBar::chunk{background:%2;border-radius:3px;}")
            .arg(QColor::fromRgba(space::kIconFill).name(), QColor::fromRgba(space::kGold).name()));
    // Between the unlock line and the counts.
    auto* layout = static_cast<QVBoxLayout*>(card->layout());
    layout->insertWidget(layout->indexOf(card->counts), bar);
    return bar;
}

// Skips the palette change, and the update it brings, when a refilled card already has the colour.
void setStoreLabelColour(QLabel* label, const QColor& colour) {
    if (label->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// A new card is filled by the same code as a reused one, so the two cannot come to look different.
QWidget* ArcadeStoreContent::card(const ArcadeCosmetic& item, QWidget* parent) {
    auto* made = new StoreItemCard(parent);
    fillCard(made, item);
    return made;
}

// The card may still show another item, so each part must be set or hidden here; anything left out
// would carry over from the item before. A widget that is not a store card is left as it is.
void ArcadeStoreContent::fillCard(QWidget* card, const ArcadeCosmetic& item) {
    auto* c = dynamic_cast<StoreItemCard*>(card);
    if (!c)
        return;
    const DodarAderur& wallet = inputs_.wallet;
    const QColor accent = arcadeAccent(wallet);
    const bool owned = wallet.owns(item);
    // The same test as in actionFor(), so the border and the tick agree with the button's text.
    const bool equipped = !showcaseOnly(item) && wallet.selected(item.kind).id == item.id;
    c->setBorderColor(equipped ? std::optional<QColor>(accent) : std::nullopt);
    c->setProperty("itemId", item.id);
    // The preview draws the item's name (a title's badge) in the page's language too.
    const ArcadeV3Copy copy(afrikaans_);
    // Only the copy gets the translated name. Ownership, the button and the purchase keep using
    // the item as it came.
    ArcadeCosmetic shown = item;
    shown.name = copy.cosmeticName(item);
    if (c->preview) {
        c->preview->setCosmetic(shown, wallet, inputs_.avatar);
    } else {
        // The preview needs an item to be built, so it is made at the first fill and given the new
        // item after that.
        c->preview =
            new CosmeticPreview(services_.components, shown, wallet, inputs_.avatar, c->band);
        c->bandLayout->addWidget(c->preview, 0, Qt::AlignCenter);
    }

    c->name->setOutsideText(shown.name);
    c->owned->setVisible(owned);
    if (owned) {
        setStoreLabelColour(c->owned, accent);
        c->owned->setText(equipped ? QStringLiteral("✔") : QStringLiteral("✓"));
    }
    c->description->setOutsideText(copy.cosmeticDescription(item));

    const bool physical = physicalReward(item);
    c->stock->setVisible(physical);
    // An unknown quantity is not the same as zero: without a value the card asks for a refresh,
    // and 0 reads as sold out.
    if (physical)
        c->stock->setText(!item.remainingQuantity
                              ? t(QStringLiteral("Refresh to check availability"))
                          : *item.remainingQuantity == 0
                              ? t(QStringLiteral("Sold out"))
                              : t(QStringLiteral("{n} available across participating centres"),
                                  {{"n", QString::number(*item.remainingQuantity)}}));
    // This tests whether an unlock value is present, not its size, so an unlock at 0 XP still
    // counts.
    const bool unlocking = !owned && item.unlockXp;
    c->unlock->setVisible(unlocking);
    // The bar must exist before the block below sets its value. Once made, it is only hidden for
    // items that have no use for it.
    if (unlocking && !c->progress)
        c->progress = storeUnlockBar(c);
    if (c->progress)
        c->progress->setVisible(unlocking);
    c->counts->setVisible(unlocking);
    if (unlocking) {
        // At least 1, so that an unlock value of 0 does not lead to a division by zero.
        const qint64 need = std::max<qint64>(1, *item.unlockXp);
        c->unlock->setText(
            t(QStringLiteral("Unlocks at {xp} XP"), {{"xp", QString::number(*item.unlockXp)}}));
        // 250 XP towards 500 gives 0.5 and a value of 500. XP beyond the goal is clamped to a full
        // bar of 1000.
        c->progress->setValue(
            int(std::clamp<double>(double(wallet.totalXp()) / double(need), 0, 1) * 1000));
        c->counts->setText(
            t(QStringLiteral("{have} / {need} XP"), {{"have", QString::number(wallet.totalXp())},
                                                     {"need", QString::number(*item.unlockXp)}}));
    }

    const StoreItemAction action = actionFor(item, wallet, inputs_.busy);
    const QString label = t(action.key, action.values);
    c->action->setText(action.icon.isEmpty() ? label : action.icon + QStringLiteral("  ") + label);
    c->action->setColor(action.gold ? QColor::fromRgba(space::kGold) : accent);
    // The handler keeps its own copy of the item. Each fill replaces the handler or clears it, so
    // a reused card cannot buy the item it showed before.
    if (action.enabled)
        c->action->setAction([this, item] { press(item); });
    else
        c->action->setAction({});
}

} // namespace tessaly::arcade
