/*
 * Combines a child's rewards account with the local arcade journal into owned items, unlisted ids
 * and achievements. The free functions compute these lists from a wallet or journal; the
 * controller supplies the inputs and returns empty lists once its session scope no longer holds. A
 * refresh starts the account read and the journal read together and waits for both, and a failed
 * journal read leaves the account part usable. The lists are computed anew on a call, so listeners
 * of changed() ask again instead of keeping them.
 */
#include "app/features/family_presentation/kid_stuff_controller.h"

#include "app/core/json.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/services/scope_changes.h"

#include <QHash>
#include <QPointer>
#include <algorithm>

namespace tessaly::family {

using arcade::ArcadeAchievementDefinition;
using arcade::ArcadeCosmetic;
using arcade::DodarAderur;

QList<ArcadeCosmetic> kidCollection(const DodarAderur& wallet) {
    const Json& purchases = wallet.purchases();
    QList<ArcadeCosmetic> items;
    QHash<QString, qsizetype> placeOf;
    if (!purchases.is_object())
        return items;
    for (const ArcadeCosmetic& item : wallet.catalogue()) {
        if (arcade::retiredAvatar(item) || !purchases.contains(json::toStd(item.id)))
            continue;
        const auto at = placeOf.constFind(item.id);
        // A repeated id keeps the first item's place but takes the later item's data: catalogue A,
        // B, A2, with A2 sharing A's id, gives A2, B.
        if (at != placeOf.constEnd()) {
            items[*at] = item;
            continue;
        }
        placeOf.insert(item.id, items.size());
        items.append(item);
    }
    return items;
}

// Purchases a, b and c with only b in the collection give a and c. Purchases that are not an
// object give an empty list.
QStringList kidUnlistedOwnedIds(const DodarAderur& wallet,
                                const QList<ArcadeCosmetic>& collection) {
    QSet<QString> shown;
    for (const ArcadeCosmetic& item : collection)
        shown.insert(item.id);
    QStringList out;
    const Json& purchases = wallet.purchases();
    if (!purchases.is_object())
        return out;
    for (auto it = purchases.begin(); it != purchases.end(); ++it) {
        const QString id = QString::fromStdString(it.key());
        if (!shown.contains(id))
            out.append(id);
    }
    return out;
}

ArcadeAchievementDefinition kidAchievementDefinition(const QString& code) {
    if (const ArcadeAchievementDefinition* known = arcade::arcadeAchievementDefinition(code))
        return *known;
    QString title = code;
    title.replace(u'_', u' ');
    title = title.toLower();
    // An empty code gives an empty title, which has no first letter to raise.
    if (!title.isEmpty())
        title[0] = title[0].toUpper();
    return {code, title, QString()};
}

// Works without a journal too: the rules then see no sessions, a streak of 0 and no codes, plus
// the earned units if these are known. Being text, STREAK_10 sorts before STREAK_3.
QList<ArcadeAchievementDefinition> kidAchievements(const QSet<QString>& accountCodes,
                                                   const std::optional<KidArcadeJournal>& journal,
                                                   std::optional<qint64> confirmedEarnedUnits) {
    QSet<QString> codes = accountCodes;
    const auto progress = arcade::ArcadeStatsService::achievementProgress(
        journal ? journal->sessions : QList<arcade::ArcadeSessionFacts>(),
        journal ? journal->bestStreak : 0, confirmedEarnedUnits,
        journal ? journal->earnedCodes : QSet<QString>());
    for (const auto& p : progress)
        if (p.earned)
            codes.insert(p.definition.code);
    QStringList sorted(codes.begin(), codes.end());
    // Plain text order: by UTF-16 code units, as the codes are compared elsewhere.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
    QList<ArcadeAchievementDefinition> out;
    out.reserve(sorted.size());
    for (const QString& code : sorted)
        out.append(kidAchievementDefinition(code));
    return out;
}

struct KidStuffController::Core {
    QPointer<KidStuffController> owner;
    std::optional<QString> arcadeId;
    // Has no QObject parent; the core owns it, so it lives on until a running refresh has let go
    // of the core.
    std::unique_ptr<KidAppearanceController> appearance;
    KidArcadeJournalReader journal;
    // Session revision noted at construction; it is not updated, so a controller cannot move on to
    // a new scope.
    int revision = 0;
    bool disposed = false;
    bool invalidated = false;
    bool loading = false;
    bool arcadeFailed = false;
    std::optional<KidArcadeJournal> arcadeSnapshot;
};

namespace {

using StuffCore = KidStuffController::Core;

bool stuffCurrent(const StuffCore& c) {
    return !c.disposed && !c.invalidated &&
           sessionScopeStillHolds(c.revision, currentSessionScopeState());
}

void notifyStuff(const std::shared_ptr<StuffCore>& c) {
    if (c->owner && !c->disposed)
        Q_EMIT c->owner->changed();
}

// A failure keeps the previous snapshot and only raises arcadeFailed; the next successful read
// lowers it. A result that arrives after dispose or a scope change is discarded, good or bad.
QCoro::Task<void> readKidArcade(std::shared_ptr<StuffCore> c) {
    if (!c->arcadeId || !c->journal)
        co_return;
    try {
        auto read = c->journal(*c->arcadeId);
        KidArcadeJournal snapshot = co_await std::move(read);
        if (!stuffCurrent(*c))
            co_return;
        c->arcadeSnapshot = std::move(snapshot);
        c->arcadeFailed = false;
    } catch (...) {
        if (stuffCurrent(*c))
            c->arcadeFailed = true;
    }
}

QCoro::Task<void> refreshKidStuff(std::shared_ptr<StuffCore> c) {
    if (!stuffCurrent(*c) || c->loading)
        co_return;
    c->loading = true;
    notifyStuff(c);
    // Both reads start here and run side by side.
    std::optional<QCoro::Task<void>> account;
    if (c->appearance)
        account.emplace(c->appearance->refresh(true));
    auto journal = readKidArcade(c);
    // Awaiting one after the other only collects the results: QCoro tasks run from their creation,
    // so the total wait is that of the slower read.
    if (account)
        co_await std::move(*account);
    co_await std::move(journal);
    if (!stuffCurrent(*c))
        co_return;
    c->loading = false;
    notifyStuff(c);
}

} // namespace

KidStuffController::KidStuffController(std::optional<QString> arcadeId,
                                       std::optional<QString> rewardPlayerId,
                                       KidStuffOptions options, QObject* parent)
    : QObject(parent), core_(std::make_shared<Core>()) {
    core_->owner = this;
    core_->arcadeId = std::move(arcadeId);
    core_->journal = std::move(options.journal);
    core_->revision = SessionScopeChanges::revision();
    if (rewardPlayerId) {
        core_->appearance = std::make_unique<KidAppearanceController>(
            *rewardPlayerId, std::move(options.appearance));
        // Passes the account's changes on, so a cached account can show before the journal or the
        // service has answered.
        connect(core_->appearance.get(), &KidAppearanceController::changed, this, [this] {
            if (stuffCurrent(*core_))
                Q_EMIT changed();
        });
    }
    // The account controller empties itself on the same signal; here only the journal's part has
    // to go.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this, [this] {
        if (core_->disposed)
            return;
        core_->invalidated = true;
        core_->arcadeSnapshot.reset();
        Q_EMIT changed();
    });
}

KidStuffController::~KidStuffController() {
    dispose();
}

bool KidStuffController::loading() const {
    return core_->loading;
}
bool KidStuffController::arcadeFailed() const {
    return core_->arcadeFailed;
}
bool KidStuffController::readsJournal() const {
    return bool(core_->journal);
}
KidAppearanceController* KidStuffController::appearance() const {
    return core_->appearance.get();
}

bool KidStuffController::current() const {
    return stuffCurrent(*core_);
}

std::optional<DodarAderur> KidStuffController::wallet() const {
    if (!current() || !core_->appearance)
        return std::nullopt;
    return core_->appearance->wallet();
}

QList<ArcadeCosmetic> KidStuffController::collection() const {
    const auto w = wallet();
    return w ? kidCollection(*w) : QList<ArcadeCosmetic>();
}

// Builds the collection from the same wallet copy, so an owned id lands in exactly one of the two
// lists.
QStringList KidStuffController::unlistedOwnedIds() const {
    const auto w = wallet();
    return w ? kidUnlistedOwnedIds(*w, kidCollection(*w)) : QStringList();
}

QList<ArcadeAchievementDefinition> KidStuffController::achievements() const {
    if (!current())
        return {};
    QSet<QString> codes;
    if (core_->appearance && core_->appearance->snapshot())
        codes = core_->appearance->snapshot()->achievements();
    std::optional<qint64> units;
    // An unavailable wallet leaves the units absent instead of 0, so the rules can tell unknown
    // from none.
    if (const auto w = wallet(); w && !w->unavailable())
        units = w->earnedUnits();
    return kidAchievements(codes, core_->arcadeSnapshot, units);
}

QCoro::Task<void> KidStuffController::refresh() {
    return refreshKidStuff(core_);
}

// Forwarding is cut before the account controller is disposed. The core itself may live longer,
// held by a suspended refresh, which then stops at stuffCurrent.
void KidStuffController::dispose() {
    if (core_->disposed)
        return;
    core_->disposed = true;
    disconnect(&SessionScopeChanges::instance(), nullptr, this, nullptr);
    if (core_->appearance) {
        disconnect(core_->appearance.get(), nullptr, this, nullptr);
        core_->appearance->dispose();
    }
}

} // namespace tessaly::family
