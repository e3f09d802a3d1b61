/*
 * Holds family and player pairs that belong to one revision of the session scope. Reading and
 * writing both start with the scope check, which empties the list once the revision has moved or
 * the scope is unsettled. Stale entries thus go at the next call, without a listener for scope
 * changes.
 */
#include "app/features/family_missions/zovu_family_selection.h"

#include "app/features/family_core/session_scope_rules.h"

#include <QList>
#include <QPair>

namespace tessaly::family {
namespace {

// Oldest family first; at most 20, so a list walk is cheap.
struct SelectionMemory {
    QList<QPair<QString, QString>> players;
    int revision = -1;
};

SelectionMemory& selectionMemory() {
    static SelectionMemory memory;
    return memory;
}

// Empties the memory when the scope it belongs to is gone; true while the scope is settled.
bool checkSelectionScope() {
    auto& m = selectionMemory();
    const SessionScopeState s = currentSessionScopeState();
    const bool unsettled =
        s.pendingCredentialChanges > 0 || s.signedOut || s.protectedReturnPending;
    if (m.revision != s.revision || unsettled) {
        m.players.clear();
        m.revision = s.revision;
    }
    return !unsettled;
}

} // namespace

void ZovuFamilySelection::remember(const QString& familyKey, const QString& playerId) {
    if (!checkSelectionScope())
        return;
    auto& m = selectionMemory();
    for (auto& entry : m.players) {
        if (entry.first == familyKey) {
            entry.second = playerId;
            return;
        }
    }
    m.players.append({familyKey, playerId});
    // With 20 families held, a 21st pushes out the entry at the front. Updating a family in place
    // above doesn't renew its position.
    while (m.players.size() > kMaxFamilies)
        m.players.removeFirst();
}

std::optional<QString> ZovuFamilySelection::last(const QString& familyKey) {
    // The result can be ignored: an unsettled scope has just emptied the list, so the search below
    // finds nothing.
    checkSelectionScope();
    for (const auto& entry : selectionMemory().players)
        if (entry.first == familyKey)
            return entry.second;
    return std::nullopt;
}

void ZovuFamilySelection::resetForTests() {
    auto& m = selectionMemory();
    m.players.clear();
    m.revision = -1;
}

} // namespace tessaly::family
