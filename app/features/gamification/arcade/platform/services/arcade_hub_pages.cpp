/*
 * Turns saved sessions, catalogue entries and a wallet into the lists and texts of the hub's
 * pages. The functions keep no state apart from constant tables built on first use, and they hand
 * back new values rather than changing their arguments. For badges, confirmedEarnedUnits feeds
 * earnedAchievements, both feed badgeProgress, and almostUnlocked and badgeStatus work on its
 * entries. Sessions are taken to be stored oldest first, so functions that want the latest rounds
 * walk the list from its end.
 */
#include "app/features/gamification/arcade/platform/services/arcade_hub_pages.h"

#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"
#include "app/features/gamification/arcade/platform/services/arcade_challenge_service.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal.h"

#include <algorithm>
#include <cmath>

namespace tessaly::arcade {

// The integer division has to come before the multiplication to round down to a multiple of five.
// A count that sits on a milestone already points to the next one: 5 gives "5 to your 10-mission
// milestone", so the remainder runs from 5 down to 1 and is never 0.
QString ArcadeMilestone::line() const {
    return QStringLiteral("%1 missions \u00b7 %2 to your %3-mission milestone")
        .arg(count)
        .arg(5 - count % 5)
        .arg(count / 5 * 5 + 5);
}

const QStringList& ArcadeHubPageRules::missionGames() {
    static const QStringList games = {
        QStringLiteral("word_rocket"),      QStringLiteral("story_detective"),
        QStringLiteral("space_radar"),      QStringLiteral("meteor_maths"),
        QStringLiteral("mission_supplies"), QStringLiteral("alien_riddles"),
        QStringLiteral("colour_clash"),     QStringLiteral("cargo_recall"),
        QStringLiteral("space_scan")};
    return games;
}

// Built from missionGames(), so a game added there becomes a stage game too, ahead of the three
// that are not missions.
const QStringList& ArcadeHubPageRules::stageGames() {
    static const QStringList games =
        missionGames() + QStringList{QStringLiteral("hangman"), QStringLiteral("spelling_bee"),
                                     QStringLiteral("memory_match")};
    return games;
}

const QStringList& ArcadeHubPageRules::starTrail() {
    static const QStringList stops = {QStringLiteral("word_rocket"), QStringLiteral("meteor_maths"),
                                      QStringLiteral("alien_riddles")};
    return stops;
}

// The order here is the order of the strands. Only the first id list of a strand enters
// strandLine's count; the planned ids do not, so a strand with nothing but planned activities
// reads 0/0.
const QList<ArcadeSchoolStrand>& ArcadeHubPageRules::schoolStrands() {
    static const QList<ArcadeSchoolStrand> strands = {
        {QStringLiteral("look_match"),
         QStringLiteral("Look & Match"),
         {QStringLiteral("space_scan")},
         {QStringLiteral("colours"), QStringLiteral("same_different"),
          QStringLiteral("matching_variants"), QStringLiteral("big_small"),
          QStringLiteral("position"), QStringLiteral("left_right")}},
        {QStringLiteral("remember_sequence"),
         QStringLiteral("Remember & Sequence"),
         {QStringLiteral("memory_match"), QStringLiteral("cargo_recall")},
         {QStringLiteral("visual_sequence"), QStringLiteral("auditory_memory")}},
        {QStringLiteral("listen_follow"),
         QStringLiteral("Listen & Follow"),
         {},
         {QStringLiteral("sound_match"), QStringLiteral("alien_orders")}},
        {QStringLiteral("words_sounds"),
         QStringLiteral("Words & Sounds"),
         {},
         {QStringLiteral("first_sound"), QStringLiteral("syllables"), QStringLiteral("rhyme"),
          QStringLiteral("blending")}},
        {QStringLiteral("count_compare"),
         QStringLiteral("Count & Compare"),
         {},
         {QStringLiteral("counting_1_10"), QStringLiteral("quantity_matching"),
          QStringLiteral("more_less")}},
        {QStringLiteral("notice_respond"),
         QStringLiteral("Notice & Respond"),
         {},
         {QStringLiteral("guided_notice_respond")}},
        {QStringLiteral("patterns_sorting"),
         QStringLiteral("Patterns & Sorting"),
         {QStringLiteral("alien_riddles")},
         {QStringLiteral("sorting")}},
    };
    return strands;
}

const QList<DevelopmentalSection>& ArcadeHubPageRules::sections() {
    static const QList<DevelopmentalSection> order = {
        DevelopmentalSection::language, DevelopmentalSection::maths,
        DevelopmentalSection::visual,   DevelopmentalSection::auditory,
        DevelopmentalSection::memory,   DevelopmentalSection::attention,
        DevelopmentalSection::reasoning};
    return order;
}

QList<ArcadeGameDefinition>
ArcadeHubPageRules::playCandidates(const QString& query,
                                   std::optional<DevelopmentalSection> section, bool missionForm) {
    const QString q = query.trimmed().toLower();
    QList<ArcadeGameDefinition> out;
    for (const DevelopmentalActivity& a : DevelopmentalCatalogue::activities()) {
        const ArcadeGameDefinition& g = a.definition;
        // The section test uses countsFor, which is wider than the primary section: a game can
        // pass here and still be dropped by an unfiltered sectionGames.
        if (g.check || (missionForm && !missionGames().contains(g.id)) ||
            (section && !a.countsFor(*section)))
            continue;
        // The activity's own title and description win over the game's where they are set. The
        // parts are joined by spaces into one text, so a query may also match across the end of
        // the title and the start of the description. Both sides are lower-cased, which makes the
        // search ignore case.
        const QString haystack = (a.title.value_or(g.title) + u' ' +
                                  a.description.value_or(g.description) + u' ' + a.facet)
                                     .toLower();
        if (!q.isEmpty() && !haystack.contains(q))
            continue;
        out.append(g);
    }
    return out;
}

// Tells two kinds of nothing apart. No value means that no candidate counts for the section; an
// empty list means that some do, but each has its primary section elsewhere and no filter is on.
std::optional<QList<ArcadeGameDefinition>>
ArcadeHubPageRules::sectionGames(const QList<ArcadeGameDefinition>& candidates,
                                 DevelopmentalSection section, bool filtered) {
    bool any = false;
    QList<ArcadeGameDefinition> out;
    for (const ArcadeGameDefinition& g : candidates) {
        // There is no branch for an id without an activity, so candidates should carry catalogue
        // ids, as those from playCandidates do.
        const DevelopmentalActivity& a = DevelopmentalCatalogue::byId(g.id);
        if (!a.countsFor(section))
            continue;
        // Set before the primary section is compared. A memory game that also counts for
        // attention, as the sole candidate, makes the unfiltered attention section an empty list
        // rather than no value.
        any = true;
        if (filtered || a.section == section)
            out.append(g);
    }
    if (!any)
        return std::nullopt;
    return out;
}

int ArcadeHubPageRules::gridColumns(int width) {
    return width >= 750 ? 3 : width >= 460 ? 2 : 1;
}

bool ArcadeHubPageRules::starTrailDone(const ArcadePlatformSnapshot& snapshot,
                                       const QString& gameId) {
    // One matching session among all the saved ones is enough, so a later round without the mark
    // does not undo a finished stop.
    for (const ArcadeGameSession& s : snapshot.sessions)
        if (s.gameId == gameId && s.metric(QStringLiteral("vessaStarTrail")) == 1.0)
            return true;
    return false;
}

QString ArcadeHubPageRules::starTrailStatus(const ArcadePlatformSnapshot& snapshot,
                                            const QString& gameId) {
    return starTrailDone(snapshot, gameId) ? QStringLiteral("Mission completed \u00b7 play again")
                                           : QStringLiteral("Ready to explore");
}

QString ArcadeHubPageRules::strandLine(const ArcadeSchoolStrand& strand,
                                       const QList<DevelopmentalProgress>& development,
                                       const QString& language) {
    int practised = 0;
    // Each game adds at most one, however many progress records it has, and a record without
    // evidence or in another language adds nothing. The total is therefore never above the number
    // of games.
    for (const QString& game : strand.games)
        if (std::any_of(
                development.begin(), development.end(), [&](const DevelopmentalProgress& p) {
                    return p.gameId == game && p.language == language && p.evidenceCount > 0;
                }))
            ++practised;
    return QStringLiteral("%1/%2 available activities practised")
        .arg(practised)
        .arg(strand.games.size());
}

QList<ArcadeMilestone> ArcadeHubPageRules::milestones(const QList<ArcadeGameSession>& sessions,
                                                      const QString& language) {
    QList<ArcadeMilestone> out;
    // The category order fixes the order of the result, and the sessions are scanned once per
    // category.
    for (ArcadeCategory c : arcadeCategories()) {
        int count = 0;
        for (const ArcadeGameSession& s : sessions) {
            if (s.language != language || !ArcadeChallengeService::isQualifyingMission(s))
                continue;
            // A session whose game is not in the repository has no category and counts towards no
            // milestone.
            const ArcadeGameDefinition* g = ArcadeGameRepository::byId(s.gameId);
            if (g && g->category == c)
                ++count;
        }
        if (count > 0)
            out.append({c, count});
    }
    return out;
}

QList<ArcadeGameSession> ArcadeHubPageRules::recent(const QList<ArcadeGameSession>& sessions,
                                                    int limit) {
    QList<ArcadeGameSession> out;
    // The signed index lets the loop end at -1, which is also where it starts for an empty list.
    // Ten sessions with a limit of 3 give indices 9, 8 and 7.
    for (qsizetype i = sessions.size() - 1; i >= 0 && out.size() < limit; --i)
        out.append(sessions.at(i));
    return out;
}

QList<ArcadeGameSession> ArcadeHubPageRules::bests(const ArcadePlatformSnapshot& snapshot,
                                                   int limit) {
    QList<ArcadeGameSession> out;
    for (const auto& [key, session] : ArcadeSnapshotFigures::personalBests(snapshot)) {
        // Checked before appending, so a limit of 0 gives an empty list. The order is the one
        // personalBests iterates in.
        if (out.size() >= limit)
            break;
        out.append(session);
    }
    return out;
}

QString ArcadeHubPageRules::resultTitle(const ArcadeGameSession& session) {
    const ArcadeGameDefinition* g = ArcadeGameRepository::byId(session.gameId);
    // The generic title keeps a saved round presentable when its game id is unknown.
    return g ? g->title : QStringLiteral("Arcade mission");
}

QString ArcadeHubPageRules::resultSubtitle(const ArcadeGameSession& session) {
    // Converted to local time before the date is taken: a round completed at 23:30 UTC on the 4th
    // shows the 5th in a zone one hour ahead.
    const QDate day = session.completedAt.toDateTime().toLocalTime().date();
    return QStringLiteral("Difficulty %1 \u00b7 %2 sec \u00b7 %3/%4")
        .arg(session.difficulty)
        .arg(std::llround(double(session.durationMs) / 1000.0))
        .arg(day.day())
        .arg(day.month());
}

QString ArcadeHubPageRules::resultFigure(const ArcadeGameSession& session) {
    const std::optional<double> accuracy = ArcadeSnapshotFigures::effectiveAccuracy(session);
    if (!accuracy)
        return QStringLiteral("Saved");
    // Accuracy is a fraction, so 0.875 becomes 87.5 and reads 88%. A round without an accuracy has
    // already returned "Saved" instead of a misleading 0%.
    return QString::number(std::llround(*accuracy * 100.0)) + u'%';
}

QStringList ArcadeHubPageRules::resultLines(const ArcadeGameSession& s) {
    QStringList lines = {
        QStringLiteral("Saved on this device"),
        QStringLiteral("%1 correct \u00b7 %2 incorrect").arg(s.correct).arg(s.incorrect),
        QStringLiteral("%1 attempts \u00b7 difficulty %2").arg(s.attempts).arg(s.difficulty),
        QStringLiteral("%1 practice XP").arg(s.practiceXp)};
    // Confirmed earnings appear only when the session carries this mark; the practice XP above is
    // listed either way.
    if (s.metric(QStringLiteral("rewardConfirmed")) == 1.0)
        lines << QStringLiteral("%1 confirmed XP \u00b7 %2 confirmed Razur")
                     .arg(s.xpEarned)
                     .arg(DodarAderur::formatUnits(s.razurEarnedUnits));
    if (s.reactionTimeMedian)
        lines << QStringLiteral("Median response: %1 ms").arg(std::llround(*s.reactionTimeMedian));
    // Tests whether a figure was recorded, not whether it is above zero, so a recorded 0 still
    // gets its line. The same holds for the checks on either side.
    if (s.omissionErrors)
        lines << QStringLiteral("Missed signals: %1").arg(*s.omissionErrors);
    if (s.commissionErrors)
        lines << QStringLiteral("Distractor responses: %1").arg(*s.commissionErrors);
    return lines;
}

std::optional<qint64> ArcadeHubPageRules::confirmedEarnedUnits(const DodarAderur& wallet) {
    // No value stands for "not known", which callers must keep apart from a confirmed total of 0.
    if (!wallet.usesRewardAccount() || wallet.unavailable())
        return std::nullopt;
    return wallet.earnedUnits();
}

QSet<QString> ArcadeHubPageRules::earnedAchievements(const ArcadePlatformSnapshot& snapshot,
                                                     const DodarAderur& wallet) {
    QSet<QString> codes = snapshot.achievements;
    // A thousand units make one Razur, so 1,000,000 units reach the 1,000 mark and 999,999 do not.
    // Without a confirmed total nothing is added, but a code already recorded in the snapshot
    // stays.
    if (const auto units = confirmedEarnedUnits(wallet); units && *units >= 1000000)
        codes.insert(QStringLiteral("RAZUR_1000"));
    return codes;
}

QList<ArcadeAchievementProgress>
ArcadeHubPageRules::badgeProgress(const ArcadePlatformSnapshot& snapshot,
                                  const DodarAderur& wallet) {
    QList<ArcadeSessionFacts> facts;
    for (const ArcadeGameSession& s : snapshot.sessions)
        facts.append(ArcadeChallengeService::factsOf(s));
    return ArcadeStatsService::achievementProgress(facts, snapshot.bestStreak,
                                                   confirmedEarnedUnits(wallet),
                                                   earnedAchievements(snapshot, wallet));
}

QList<ArcadeAchievementProgress>
ArcadeHubPageRules::almostUnlocked(const QList<ArcadeAchievementProgress>& badges) {
    QList<ArcadeAchievementProgress> out;
    for (const ArcadeAchievementProgress& b : badges)
        if (!b.earned && b.fraction() && *b.fraction() > 0)
            out.append(b);
    // The stable sort keeps badges with equal fractions in their incoming order; 0.8 comes before
    // 0.6.
    std::stable_sort(out.begin(), out.end(),
                     [](const ArcadeAchievementProgress& a, const ArcadeAchievementProgress& b) {
                         return *a.fraction() > *b.fraction();
                     });
    return out;
}

QString ArcadeHubPageRules::badgeStatus(const ArcadeAchievementProgress& badge) {
    // Asked first, so an earned badge says so even when its current figure is missing.
    if (badge.earned)
        return QStringLiteral("Badge earned");
    if (!badge.current)
        return QStringLiteral(
            "Confirmed lifetime Razur appears when your rewards account is available.");
    return QStringLiteral("%1 / %2").arg(*badge.current).arg(badge.target);
}

DodarAderur ArcadeHubPageRules::unknownWallet(const DodarAderur& wallet) {
    DodarAderur::Fields f;
    // The zeros are placeholders: unavailable is set below whatever the source wallet said, and it
    // is what marks them as not real totals. Purchases, equipped items and store items are carried
    // over, so the collection can still be shown.
    f.accountEarnedUnits = 0;
    f.accountSpentUnits = 0;
    f.accountBalanceUnits = 0;
    f.usesRewardAccount = wallet.usesRewardAccount();
    f.unavailable = true;
    f.canPurchase = false;
    f.canEquip = false;
    f.purchases = wallet.purchases();
    f.equipped = wallet.equipped();
    f.storeItems = wallet.storeItems();
    return DodarAderur(std::move(f));
}

DodarAderur ArcadeHubPageRules::restrictedWallet(const DodarAderur& wallet) {
    DodarAderur::Fields f;
    // Only the unit figures, account state and collection are taken over; legacy earnings and
    // total XP are set to 0, so do not read XP from this wallet.
    f.legacyEarned = 0;
    f.accountEarnedUnits = wallet.earnedUnits();
    f.accountSpentUnits = wallet.spentUnits();
    f.accountBalanceUnits = wallet.balanceUnits();
    f.usesRewardAccount = wallet.usesRewardAccount();
    f.unavailable = wallet.unavailable();
    f.canPurchase = false;
    f.canEquip = false;
    f.purchases = wallet.purchases();
    f.equipped = wallet.equipped();
    f.storeItems = wallet.storeItems();
    f.totalXp = 0;
    return DodarAderur(std::move(f));
}

QList<ArcadeGameDefinition>
ArcadeHubPageRules::keepExploring(const QList<ArcadeGameSession>& sessions) {
    QList<ArcadeGameDefinition> out;
    // Counts games found, not rounds visited: an unknown game is passed over and the walk goes on
    // to older rounds until three are found or the list ends. A game played twice among them is
    // listed twice.
    for (qsizetype i = sessions.size() - 1; i >= 0 && out.size() < 3; --i)
        if (const ArcadeGameDefinition* g = ArcadeGameRepository::byId(sessions.at(i).gameId))
            out.append(*g);
    return out;
}

ArcadeLevelProgress ArcadeHubPageRules::levelFor(qint64 xp) {
    return ArcadeProgressionService::levelForXp(xp);
}

QList<ArcadeGameDefinition> ArcadeHubPageRules::newGames() {
    QList<ArcadeGameDefinition> out;
    // The cap sits in the condition, so the first five new games in the order of playable() are
    // kept and later ones are passed over.
    for (const ArcadeGameDefinition& g : ArcadeCatalogueFilters::playable())
        if (g.isNew && out.size() < 5)
            out.append(g);
    return out;
}

} // namespace tessaly::arcade
