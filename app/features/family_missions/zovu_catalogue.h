#pragma once

#include "app/features/family_missions/zovu_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace tessaly::family {

class FamilyRepository;

// One ready-made idea of a child's catalogue as the reward ideas sheet shows it.
struct ZovuCatalogueIdea {
    QString kind; // "mission" marks a mission idea; anything else is a reward idea
    QString name;
    QString description;
    std::optional<QString> visualId;
    std::optional<qint64> suggestedStars;
    std::optional<qint64> minimumStars;
    std::optional<qint64> maximumStars;
    // The idea's activities that are not lessons, in their order.
    QList<ZovuActivity> activities;

    bool missionIdea() const { return kind == u"mission"; }
    // Whether `stars` lies in the idea's range, both ends included.
    bool allows(qint64 stars) const;
    // "Choose a–b Raviz." for the idea's range.
    QString rangeMessage() const;

private:
    friend struct ZovuCatalogueWire;
    friend ZovuCommand catalogueActivation(const ZovuCatalogueIdea& idea, qint64 stars,
                                           const QString& timeZone);
    Json id_;
    Json version_;
};

// What the sheet hands the hub: the child and the command to send for them.
struct ZovuDraft {
    QString playerId;
    ZovuCommand command;
};

inline const QString kZovuCatalogueRefreshFailed = QStringLiteral(
    "The catalogue could not refresh. Your existing custom rewards and missions still work.");

// The reward ideas of one child's catalogue, mission ideas left out, in their order. Fails with
// kZovuCatalogueRefreshFailed when the request fails or the answer is not a list of objects.
QCoro::Task<QList<ZovuCatalogueIdea>> loadZovuRewardIdeas(FamilyRepository& repository,
                                                          QString familyId, QString playerId);

// The "catalogue_activate" command of an idea at `stars`, once, for one award.
ZovuCommand catalogueActivation(const ZovuCatalogueIdea& idea, qint64 stars,
                                const QString& timeZone);

// A price typed by a parent: a whole number of digits with an optional sign, blanks around it
// allowed; none for anything else.
std::optional<qint64> parseZovuPrice(const QString& text);

} // namespace tessaly::family
