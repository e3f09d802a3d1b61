/*
 * Turns the home's records and the outcome of commands into what the hub displays: titles,
 * filtered lists, status words, amounts, dates and the controls of a mission. The functions keep
 * no state between calls and work only from the values handed in. Missions are looked up by id
 * together with occurrence, which keeps the occurrences of one mission apart. After a command, the
 * helpers near the end read its kind and the resulting status to choose a filter or recognise a
 * verified mission.
 */
#include "app/features/family_missions/zovu_hub_model.h"

#include "app/features/family_missions/zovu_mission_row.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/features/family_visuals/family_star_acknowledgement.h"

#include <QTimeZone>
#include <algorithm>
#include <limits>

namespace tessaly::family {

// A tab with no title of its own is shown under its own key. In the parent view the tab counts
// only once a player is focused.
QString zovuHubTitle(bool kidMode, bool focused, const QString& tab) {
    if (kidMode) {
        if (tab == zovu_tab::kHome)
            return QStringLiteral("My Tessaly");
        if (tab == zovu_tab::kDo)
            return QStringLiteral("My learning missions");
        if (tab == zovu_tab::kWorlds)
            return QStringLiteral("Learning Worlds");
        return tab;
    }
    if (!focused)
        return QStringLiteral("My Team");
    if (tab == zovu_tab::kRewards)
        return QStringLiteral("Family Rewards");
    if (tab == zovu_tab::kZovu)
        return QStringLiteral("Raviz");
    return tab;
}

// Any other filter text, an empty one included, selects the running group.
ZovuMissionGroup zovuFilterGroup(const QString& filter) {
    if (filter == zovu_filter::kCompleted)
        return ZovuMissionGroup::completed;
    if (filter == zovu_filter::kIncomplete)
        return ZovuMissionGroup::incomplete;
    return ZovuMissionGroup::running;
}

QList<ZovuMission> zovuListedMissions(const ZovuHome& home, const QString& filter) {
    const ZovuMissionGroup group = zovuFilterGroup(filter);
    QList<ZovuMission> out;
    // Pending reviews arrive in a list of their own, so both lists are merged before grouping;
    // reading the missions alone would miss a review that isn't among them.
    for (const ZovuMission& m :
         ZovuMissionPresentation::merge(home.missions.items, home.pendingReviews))
        if (ZovuMissionPresentation(m).group() == group)
            out.append(m);
    return out;
}

QString zovuMissionStatusWord(const ZovuMission& mission, bool childView) {
    const QString& s = mission.status;
    if (s == u"PENDING")
        return childView ? QStringLiteral("Waiting for parent approval")
                         : QStringLiteral("Ready for your approval");
    if (s == u"APPROVED")
        return QStringLiteral("Completed");
    if (s == u"EXPIRED")
        return QStringLiteral("Deadline reached");
    if (s == u"CANCELLED")
        return QStringLiteral("Cancelled");
    // Reached by ACTIVE and by any status not named above; only repeatDays then decides the word.
    return mission.repeatDays ? QStringLiteral("Routine") : QStringLiteral("Ready");
}

QString zovuRepeatSuffix(const ZovuMission& mission) {
    if (!mission.repeatDays)
        return {};
    // The suffix brings its own separator, so it can be appended straight to other text: 1 gives "
    // · daily", 7 gives " · every 7 days".
    if (*mission.repeatDays == 1)
        return QStringLiteral(" · daily");
    return QStringLiteral(" · every %1 days").arg(*mission.repeatDays);
}

qint64 zovuOpenMissionTotal(const ZovuHome& home) {
    // Only Raviz of at least 0 count, as an award does; the sum stops at the largest number
    // instead of overflowing on a home that names absurd amounts.
    qint64 total = 0;
    for (const ZovuMission& m : home.missions.items) {
        if (m.status != u"ACTIVE" && m.status != u"PENDING")
            continue;
        const qint64 stars = std::max<qint64>(m.stars.value_or(0), 0);
        // The room left is compared instead of the sum, because total + stars could already
        // overflow. Both values are at least 0, so the subtraction can't. With 3 left below the
        // limit, 5 more stars give the limit itself.
        total = stars > std::numeric_limits<qint64>::max() - total
                    ? std::numeric_limits<qint64>::max()
                    : total + stars;
    }
    return total;
}

QList<ZovuRedemption> zovuPendingRedemptions(const ZovuHome& home) {
    QList<ZovuRedemption> out;
    for (const ZovuRedemption& r : home.redemptions.items)
        if (r.status == u"PENDING")
            out.append(r);
    return out;
}

QString zovuRedemptionStatusText(const QString& status) {
    if (status == u"PENDING")
        return QStringLiteral("Waiting for parent approval");
    if (status == u"APPROVED")
        return QStringLiteral("Reward approved · Raviz spent");
    if (status == u"DECLINED")
        return QStringLiteral("Not approved");
    if (status == u"CANCELLED")
        return QStringLiteral("Request cancelled");
    return QStringLiteral("Refresh to check status");
}

std::optional<QString> zovuHistoryAmount(const ZovuHistoryMoment& moment) {
    const std::optional<ZovuHistoryEntry> earned = moment.earned();
    if (!earned)
        return std::nullopt;
    // Any direction other than debit gets a plus. A debit of 5 reads "−5 Raviz", and a credit
    // without an amount reads "+— Raviz".
    const QString sign = earned->direction == u"debit" ? QStringLiteral("−") : QStringLiteral("+");
    const QString amount = earned->amount ? QString::number(*earned->amount) : QStringLiteral("—");
    return sign + amount + QStringLiteral(" Raviz");
}

std::optional<QString> zovuCompletionMoment(const ZovuMission& mission) {
    const std::optional<QDateTime> at = ZovuMissionPresentation(mission).completedAt();
    if (!at)
        return std::nullopt;
    // Sixteen characters reach as far as the minutes: 2024-05-03T14:07:09 becomes "2024-05-03 ·
    // 14:07". Seconds and any zone suffix are cut off, and the time stays in the zone
    // completedAt() gave it.
    QString text = at->toString(Qt::ISODate).left(16);
    text.replace(u'T', QStringLiteral(" · "));
    return text;
}

std::optional<QString> zovuDueMoment(const ZovuMission& mission,
                                     const std::optional<QString>& timeZone) {
    if (!mission.dueAt)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(*mission.dueAt, Qt::ISODateWithMs);
    // A due text that can't be parsed is shown as it came, not hidden.
    if (!at.isValid())
        return mission.dueAt;
    // An unknown zone name yields an invalid QTimeZone, so the default name is tried next and then
    // a fixed offset, which needs no zone database. At that offset 2024-05-03T22:30:00Z reads
    // "2024-05-04 · 00:30", so the zone can change the day as well as the hour.
    QTimeZone zone(timeZone.value_or(zovu_wire::kDefaultTimeZone).toUtf8());
    if (!zone.isValid())
        zone = QTimeZone(zovu_wire::kDefaultTimeZone.toUtf8());
    // The family's own zone is two hours ahead of UTC all year.
    if (!zone.isValid())
        zone = QTimeZone(2 * 3600);
    return at.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd · HH:mm"));
}

std::optional<ZovuMission> zovuListedMission(const std::optional<ZovuHome>& home, const QString& id,
                                             qint64 occurrence) {
    if (!home)
        return std::nullopt;
    // Missions are searched before pending reviews, so their copy wins when both lists hold the
    // same occurrence.
    for (const QList<ZovuMission>* list : {&home->missions.items, &home->pendingReviews})
        for (const ZovuMission& m : *list)
            if (m.id == id && m.occurrenceOrZero() == occurrence)
                return m;
    return std::nullopt;
}

// Prefers the home's copy, which may carry a newer status; when the home is absent or doesn't list
// the occurrence, the caller's item comes back unchanged.
ZovuMission zovuCurrentMission(const std::optional<ZovuHome>& home, const ZovuMission& item) {
    return zovuListedMission(home, item.id, item.occurrenceOrZero()).value_or(item);
}

ZovuMissionCopy zovuMissionCopyOf(const ZovuMission& mission, bool afrikaans) {
    return ZovuMissionCopy(zovuMissionFacts(zovuMissionJson(mission)), afrikaans);
}

QString zovuSuggestedGame(const QString& game) {
    return game == u"hangman" ? QStringLiteral("quandra") : game;
}

// The order of the tests is the order of the controls. In detail, a child's ACTIVE mission with
// parent review gives start and finished; a parent's ACTIVE one without review gives kidModeNote,
// check and cancel.
QList<ZovuMissionControl> zovuMissionControls(const ZovuMission& mission, bool childView,
                                              bool detail) {
    const QString& status = mission.status;
    const bool review = mission.verification == u"parent_review";
    QList<ZovuMissionControl> out;
    if (childView && status == u"ACTIVE")
        out.append(ZovuMissionControl::start);
    if (childView && status == u"ACTIVE" && review)
        out.append(ZovuMissionControl::finished);
    if (!childView && status == u"ACTIVE")
        out.append(ZovuMissionControl::kidModeNote);
    if (!childView && status == u"PENDING") {
        out.append(ZovuMissionControl::approve);
        out.append(ZovuMissionControl::notYet);
    }
    if (detail && !review && (status == u"ACTIVE" || status == u"EXPIRED"))
        out.append(ZovuMissionControl::check);
    // An approved mission offers cancel only if it repeats; a single one that is approved does
    // not.
    if (detail && !childView &&
        (status == u"ACTIVE" || (status == u"APPROVED" && mission.repeatDays)))
        out.append(ZovuMissionControl::cancel);
    return out;
}

std::optional<QString> zovuFilterAfter(const ZovuCommand& command,
                                       const std::optional<ZovuCommandAnswer>& answer,
                                       const std::optional<ZovuHome>& home) {
    const Json& body = zovuCommandJson(command);
    const std::optional<QString> missionId = command.missionId();
    const Json& occurrence = json::member(body, "occurrence");
    std::optional<QString> status;
    // A mission occurrence is its id with its occurrence, 0 when absent.
    const qint64 occ = json::asWhole<qint64>(occurrence).value_or(0);
    if (home && missionId) {
        for (const ZovuMission& m : home->missions.items) {
            if (m.id == *missionId && m.occurrenceOrZero() == occ) {
                // An empty status leaves the variable unset, so the answer's item is consulted
                // below. Otherwise the home's status takes precedence over the answer's.
                if (!m.status.isEmpty())
                    status = m.status;
                break;
            }
        }
    }
    if (!status && answer && answer->item && !answer->item->status.isEmpty())
        status = answer->item->status;
    if (!status)
        return std::nullopt;
    const QString kind = command.kind();
    // Kind and status must agree before the filter moves: a mission_review that ends in any status
    // but APPROVED returns none, as does every other kind of command.
    if (kind == u"mission_done" && *status == u"PENDING")
        return zovu_filter::kIncomplete;
    if (kind == u"mission_review" && *status == u"APPROVED")
        return zovu_filter::kCompleted;
    return std::nullopt;
}

std::optional<int> zovuAwardToCelebrate(const ZovuCommand& command,
                                        const ZovuCommandAnswer& answer) {
    return acknowledgedFamilyStars(zovuCommandJson(command), zovuAnswerJson(answer));
}

std::optional<ZovuMission> zovuVerifiedMission(const ZovuCommand& command,
                                               const std::optional<ZovuCommandAnswer>& answer) {
    if (command.kind() != u"mission_verify" || !answer)
        return std::nullopt;
    const Json& item = zovu_wire::answerItem(zovuAnswerJson(*answer));
    // The raw status is tested before the item is parsed, so a verification that hasn't led to
    // approval yields no mission.
    if (!item.is_object() || json::member(item, "status") != Json("APPROVED"))
        return std::nullopt;
    return readZovuMission(item);
}

ZovuRewardCopy zovuRewardCopy(const ZovuReward& reward) {
    ZovuRewardCopy copy;
    copy.title = reward.title;
    copy.description = reward.description;
    copy.price = reward.stars;
    // An absent visual and an empty one both take the default picture.
    copy.visualId = reward.visualId && !reward.visualId->isEmpty()
                        ? *reward.visualId
                        : QStringLiteral("reward_ice_cream");
    return copy;
}

} // namespace tessaly::family
