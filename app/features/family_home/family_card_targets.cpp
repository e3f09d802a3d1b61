/*
 * Keeps, for the whole run, a short list that leads from a link source map to the family and
 * player found for it. Storing, looking up and listing keys first go through one scope check,
 * which empties the list when the session revision has moved or the scope is unsettled. A target
 * also carries the revision it was made under, so a copy held elsewhere can still be tested with
 * matches(). Lookup compares JSON text, while matches() ignores key order.
 */
#include "app/features/family_home/family_card_targets.h"

#include "app/features/family_core/session_scope_rules.h"

#include <QList>
#include <QPair>

namespace tessaly::family {

namespace {

bool cardScopeSettled(const SessionScopeState& s) {
    return s.pendingCredentialChanges < 1 && !s.signedOut && !s.protectedReturnPending;
}

struct CardTargetMemory {
    int revision = -1;
    // Insertion order is the eviction order; 30 entries make a list search cheap enough.
    QList<QPair<QString, FamilyCardTarget>> entries;
};

CardTargetMemory& cardTargetMemory() {
    static CardTargetMemory memory;
    return memory;
}

// Empties the memory for a new or unsettled scope; true when the scope is settled.
bool checkCardTargetScope() {
    CardTargetMemory& m = cardTargetMemory();
    const SessionScopeState now = currentSessionScopeState();
    const bool settled = cardScopeSettled(now);
    // An unsettled scope empties the list on each call, even when the revision is unchanged.
    if (m.revision != now.revision || !settled) {
        m.entries.clear();
        m.revision = now.revision;
    }
    return settled;
}

} // namespace

FamilyCardTarget::FamilyCardTarget(FamilySummary family, QString playerId, Json arguments)
    : family_(std::move(family)), playerId_(std::move(playerId)), arguments_(std::move(arguments)),
      revision_(currentSessionScopeState().revision) {}

bool FamilyCardTarget::matches(const Json& arguments) const {
    const SessionScopeState now = currentSessionScopeState();
    if (!cardScopeSettled(now) || revision_ != now.revision)
        return false;
    if (!arguments.is_object() || !arguments_.is_object() || arguments.size() != arguments_.size())
        return false;
    // The sizes are equal here, so finding each stored key with an equal value proves both maps
    // the same: {"a":1,"b":2} matches {"b":2,"a":1}.
    for (auto it = arguments_.begin(); it != arguments_.end(); ++it) {
        const auto other = arguments.find(it.key());
        if (other == arguments.end() || *other != it.value())
            return false;
    }
    return true;
}

QString familyCardTargetKey(const Json& arguments) {
    return QString::fromStdString(arguments.dump());
}

void FamilyCardTargets::remember(const FamilyCardTarget& target) {
    if (!checkCardTargetScope())
        return;
    CardTargetMemory& m = cardTargetMemory();
    const QString key = familyCardTargetKey(target.arguments());
    for (auto& entry : m.entries) {
        if (entry.first == key) {
            // Replaced in place: the entry keeps its old position and so its turn to be dropped.
            entry.second = target;
            return;
        }
    }
    m.entries.append({key, target});
    // One call adds at most one entry, so a single removal brings 31 back to 30.
    if (m.entries.size() > kLimit)
        m.entries.removeFirst();
}

std::optional<FamilyCardTarget> FamilyCardTargets::get(const Json& arguments) {
    if (!checkCardTargetScope())
        return std::nullopt;
    const QString key = familyCardTargetKey(arguments);
    for (const auto& entry : cardTargetMemory().entries)
        if (entry.first == key)
            return entry.second;
    return std::nullopt;
}

QStringList FamilyCardTargets::keysForTests() {
    checkCardTargetScope();
    QStringList keys;
    for (const auto& entry : cardTargetMemory().entries)
        keys << entry.first;
    return keys;
}

void FamilyCardTargets::resetForTests() {
    cardTargetMemory() = CardTargetMemory{};
}

} // namespace tessaly::family
