#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The documents of the learning API as the learning views read them. Back-end texts are plain
// text, never markup.
namespace tessaly::family {

struct LearningCatalogueEntry {
    QString id;
    QString kind; // "pack" or "check"
    QString title;
    bool operator==(const LearningCatalogueEntry&) const = default;
};

// A saved practice pick.
struct LearningFocusPick {
    QString gameId;
    int band = 1;
    QString language; // "en" or "af"
    bool operator==(const LearningFocusPick&) const = default;
};

// The answer of the learning path.
struct LearningDocument {
    QStringList activated;
    QList<LearningCatalogueEntry> catalogue;
    bool canManage = false;
    QString version;
    QString playerId;
    std::optional<QString> learnerId;
    QStringList learnerAliases;
};

// The learning object of the child's home and Zovu home documents.
struct LearningHomeObject {
    QStringList activated;
    QList<LearningCatalogueEntry> catalogue;
    QList<LearningFocusPick> focusPlan;
    bool available = true;
};

struct LearningLeaderboardEntry {
    QString rank;
    std::optional<QString> alias;
    double lessonXp = 0;
};

// The answer of "/results". Its rows stay as sent until the progress summary checks them.
class LearningResultsDocument {
public:
    bool hasMore = false; // the boolean true only
    QString learnerId;
    QString playerId;
    std::optional<QString> centreId;
    bool centreSharing = false;
    bool shared = false;
    QList<LearningFocusPick> focusPlan;

    // The number of elements of "items"; 0 when it is missing or no list.
    int itemCount() const;

private:
    friend struct LearningResultsWire;
    friend class LearningProgressSummary;
    Json items_; // the "items" list as sent; null when it was missing or no list
};

} // namespace tessaly::family
