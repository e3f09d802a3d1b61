/*
 * Sorts a parent's updates and activities into the home's three lists, and derives the texts and
 * identity that a learning world is drawn with. Everything is computed from the arguments, with no
 * stored state. The provider line feeds the subtitle, so the rule for hiding a repeated provider
 * name sits in one place.
 */
#include "app/features/family_presentation/family_records.h"

#include "app/core/utf8_text.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace tessaly::family {

QString familyAttentionCategoryText(FamilyAttentionCategory category) {
    switch (category) {
    case FamilyAttentionCategory::lesson:
        return QStringLiteral("FamilyAttentionCategory.lesson");
    case FamilyAttentionCategory::message:
        return QStringLiteral("FamilyAttentionCategory.message");
    case FamilyAttentionCategory::report:
        return QStringLiteral("FamilyAttentionCategory.report");
    case FamilyAttentionCategory::invoice:
        return QStringLiteral("FamilyAttentionCategory.invoice");
    case FamilyAttentionCategory::reward:
        return QStringLiteral("FamilyAttentionCategory.reward");
    case FamilyAttentionCategory::schedule:
        return QStringLiteral("FamilyAttentionCategory.schedule");
    }
    // Reached only by a value outside the enum, since each named category returns above.
    return {};
}

FamilyAttentionSections FamilyAttentionSections::compose(const QList<FamilyAttention>& items,
                                                         const QDateTime& time) {
    // Instants are read once per item: comparing zoned date-times again in every sort step
    // costs more than the rest of the rule.
    struct Keyed {
        qint64 at;
        // Points into the caller's list, which stays unchanged during the call, so sorting moves
        // small keys instead of whole records.
        const FamilyAttention* item;
    };
    std::vector<Keyed> soon;
    std::vector<Keyed> updates;
    FamilyAttentionSections sections;
    QSet<QString> seen;
    seen.reserve(items.size());
    const qint64 now = time.toMSecsSinceEpoch();
    const qint64 horizon = now + qint64(7) * 24 * 3600 * 1000;
    // Without a creation time an update counts as 1 January 1970, local time.
    const qint64 epoch =
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    for (const FamilyAttention& item : items) {
        if (seen.contains(item.id))
            continue;
        // The id is marked before any filter runs, so the first item with an id decides: if it is
        // read or already over, a later duplicate is still skipped.
        seen.insert(item.id);
        // Without a start time an item is a notice, not an activity: read ones are dropped, unread
        // lessons go to "Now" in input order, and the rest wait for the newest-first sort.
        if (!item.startsAt) {
            if (!item.unread)
                continue;
            if (item.category == FamilyAttentionCategory::lesson)
                sections.now.append(item);
            else
                updates.push_back(
                    {item.createdAt ? item.createdAt->toMSecsSinceEpoch() : epoch, &item});
            continue;
        }
        const qint64 start = item.startsAt->toMSecsSinceEpoch();
        // An activity without an end counts as over once its start has passed. One that started an
        // hour ago and ends in an hour stays in "Soon".
        const qint64 end = item.endsAt ? item.endsAt->toMSecsSinceEpoch() : start;
        if (end < now)
            continue;
        // The window is half open: a start exactly seven days from now is left out.
        if (start < horizon)
            soon.push_back({start, &item});
    }
    std::stable_sort(soon.begin(), soon.end(),
                     [](const Keyed& a, const Keyed& b) { return a.at < b.at; });
    std::stable_sort(updates.begin(), updates.end(),
                     [](const Keyed& a, const Keyed& b) { return a.at > b.at; });
    sections.soon.reserve(qsizetype(soon.size()));
    for (const Keyed& k : soon)
        sections.soon.append(*k.item);
    sections.updates.reserve(qsizetype(updates.size()));
    for (const Keyed& k : updates)
        sections.updates.append(*k.item);
    return sections;
}

std::optional<QString> schoolGradeLabel(std::optional<int> grade) {
    if (!grade || *grade < 0 || *grade > 12)
        return std::nullopt;
    return QStringLiteral("School grade: Grade ") +
           (*grade == 0 ? QStringLiteral("R") : QString::number(*grade));
}

std::vector<LearningWorld> distinctLearningWorlds(const std::vector<LearningWorld>& worlds) {
    std::vector<LearningWorld> out;
    QHash<QString, std::size_t> places;
    for (const LearningWorld& world : worlds) {
        const auto place = places.constFind(world.key);
        if (place != places.constEnd()) {
            // The later world replaces the earlier one without moving it: keys A, B, A give the
            // second A followed by B.
            out[*place] = world;
            continue;
        }
        places.insert(world.key, out.size());
        out.push_back(world);
    }
    return out;
}

std::optional<QString> learningWorldProviderLine(const LearningWorld& world) {
    if (!world.provider)
        return std::nullopt;
    const QString provider = world.provider->providerName();
    // Trimming only serves the blank test; the comparison with the world's name and the returned
    // text use the name as given.
    if (provider.trimmed().isEmpty() || provider == world.name)
        return std::nullopt;
    return provider;
}

QString learningWorldSubtitle(const LearningWorld& world) {
    const auto provider = learningWorldProviderLine(world);
    if (!provider)
        return world.status;
    return *provider + s(" · ") + world.status;
}

LearningProviderIdentity learningWorldIdentity(const LearningWorld& world) {
    if (world.provider)
        return *world.provider;
    // Without a provider the world's own name and logo stand in, so the mark can be built either
    // way.
    return LearningProviderIdentity(QString(), QString(), world.name, world.logoUrl);
}

} // namespace tessaly::family
