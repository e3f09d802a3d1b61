/*
 * Turns saved rounds into the finished texts and chart points of the performance history. build()
 * filters the rounds by language and activity, then hands them to chartOf() for the charts and to
 * roundOf() for the recent list. The filtered rounds are taken to run from oldest to newest:
 * charts use the tail of the list, and the recent list walks it backwards. Wording comes from one
 * bilingual table through text(), and nothing is kept between calls.
 */
#include "app/features/gamification/arcade/insights/arcade_performance_history.h"

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/arcade_stats_service.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/insights/arcade_rounding.h"
#include "app/features/gamification/arcade/platform/services/arcade_challenge_service.h"

#include <QSet>
#include <algorithm>

namespace tessaly::arcade {
namespace {

// The key is compared as Latin-1, while both texts are decoded as UTF-8, which the Afrikaans
// letters and the middle dots need.
struct HistoryText {
    const char* key;
    const char* en;
    const char* af;
};

// Many rows are fragments joined around a value, so their leading and trailing spaces matter: "12"
// + " saved rounds" + " in " + "English" gives "12 saved rounds in English".
constexpr HistoryText kHistoryTexts[] = {
    {"title", "Performance history", "Prestasiegeskiedenis"},
    {"intro",
     "Saved on this device. Explore actual rounds, difficulty and accuracy. These are game "
     "performance indicators, not a diagnosis.",
     "Op hierdie toestel gestoor. Verken werklike rondtes, moeilikheidsgraad en akkuraatheid. "
     "Dit is aanwysers van speletjieprestasie, nie ’n diagnose nie."},
    {"language", "Results language", "Taal van resultate"},
    {"activity", "Activity", "Aktiwiteit"},
    {"all", "All activities", "Alle aktiwiteite"},
    {"english", "English", "Engels"},
    {"afrikaans", "Afrikaans", "Afrikaans"},
    {"round", " saved round", " gestoorde rondte"},
    {"rounds", " saved rounds", " gestoorde rondtes"},
    {"in", " in ", " in "},
    {"empty", "Complete an activity in this language to start your history.",
     "Voltooi ’n aktiwiteit in hierdie taal om jou geskiedenis te begin."},
    {"difficultyTitle", "Difficulty played", "Moeilikheidsgraad gespeel"},
    {"difficultySubtitle", "Your actual difficulty in the last 12 saved rounds.",
     "Jou werklike moeilikheidsgraad in die laaste 12 gestoorde rondtes."},
    {"chooseActivity", "Choose an activity to see its difficulty history.",
     "Kies ’n aktiwiteit om sy moeilikheidsgeskiedenis te sien."},
    {"atDifficulty", " · difficulty ", " · moeilikheidsgraad "},
    {"accuracyOf", "Accuracy · ", "Akkuraatheid · "},
    {"comparable", " comparable rounds", " vergelykbare rondtes"},
    {"groupsNote",
     "Accuracy charts compare the same activity, difficulty, language, content and measurement "
     "version. A trend needs six comparable rounds.",
     "Akkuraatheidsgrafieke vergelyk dieselfde aktiwiteit, moeilikheidsgraad, taal, inhoud en "
     "meetweergawe. ’n Tendens het ses vergelykbare rondtes nodig."},
    {"recent", "Recent rounds", "Onlangse rondtes"},
    {"correct", " correct · ", " reg · "},
    {"incorrect", " incorrect · ", " verkeerd · "},
    {"attempts", " attempts", " pogings"},
    {"active", "Active time: ", "Aktiewe tyd: "},
    {"seconds", " seconds", " sekondes"},
    {"accuracyLine", "Accuracy: ", "Akkuraatheid: "},
    {"missed", "Missed signals: ", "Gemiste seine: "},
    {"distractor", "Distractor responses: ", "Reaksies op afleidings: "},
    {"median", "Median response: ", "Mediaan-reaksietyd: "},
    {"variability", "Response variability: ", "Wisseling in reaksietyd: "},
    {"ms", " ms", " ms"},
    {"top", "100%", "100%"},
    {"difficultyTop", "Difficulty ", "Moeilikheidsgraad "},
    {"accuracyChart", "Accuracy chart. ", "Akkuraatheidsgrafiek. "},
    {"difficultyChart", "Difficulty chart. ", "Moeilikheidsgrafiek. "},
    {"percentAccuracy", " percent accuracy", " persent akkuraatheid"},
    {"difficultyPoint", "difficulty ", "moeilikheidsgraad "},
    {"best", "Personal best ", "Persoonlike beste "},
    {"bestSuffix", "% accuracy", "% akkuraatheid"},
    {"trend", " percentage points · three recent rounds compared with three earlier rounds",
     " persentasiepunte · drie onlangse rondtes vergeleke met drie vroeëre rondtes"},
};

// An id the repository doesn't know is shown as it is, so rounds of such a game still get a
// heading and a filter entry.
QString gameName(const QString& id, bool afrikaans) {
    const ArcadeGameDefinition* game = ArcadeGameRepository::byId(id);
    if (!game)
        return id;
    return afrikaans ? ArcadeV3Copy(true).game(*game) : game->title;
}

// The last twelve rounds as chart points.
ArcadeHistoryChart chartOf(const QList<ArcadeGameSession>& rounds, bool accuracy, bool af) {
    const auto t = [af](const char* key) {
        return ArcadePerformanceHistory::text(QString::fromLatin1(key), af);
    };
    ArcadeHistoryChart c;
    c.accuracy = accuracy;
    // With 20 rounds the slice starts at index 8; with 5 the start is held at 0 and all five stay.
    const QList<ArcadeGameSession> last = rounds.mid(std::max<qsizetype>(0, rounds.size() - 12));
    QStringList described;
    for (const ArcadeGameSession& s : last) {
        // Accuracy is scaled from a share to 0–100, and a round without one is plotted as 0. The
        // point keeps its full precision; just the spoken text is rounded, so a share of 0.285
        // reads as 29 percent.
        const double value = accuracy ? ArcadeStatsService::effectiveAccuracy(s).value_or(0) * 100
                                      : double(s.difficulty);
        c.values.append(value);
        c.days.append(ArcadeChallengeService::dayKey(s.completedAt));
        described.append(c.days.back() + QStringLiteral(": ") +
                         (accuracy ? arcadeFixed(value) + t("percentAccuracy")
                                   : t("difficultyPoint") + arcadeFixed(value)));
    }
    if (accuracy) {
        // A fixed top keeps the accuracy charts on one scale, whatever their best round was.
        c.maximum = 100;
        c.topLabel = t("top");
    } else {
        // Starting at 1 keeps the scale above zero even if each difficulty is 0. Rounds at 2, 4
        // and 3 give a maximum of 4 and the label "Difficulty 4".
        c.maximum = 1;
        for (double v : c.values)
            c.maximum = std::max(c.maximum, v);
        c.topLabel = t("difficultyTop") + arcadeFixed(c.maximum);
    }
    c.bottomLabel = QStringLiteral("0");
    // front() and back() need at least one element. A single round shows its day on both sides of
    // the arrow.
    if (!c.days.isEmpty())
        c.dayRange = c.days.front() + QStringLiteral(" → ") + c.days.back();
    // The points are read out one after another, as in "Difficulty chart. (day): difficulty 3;
    // (day): difficulty 4".
    c.accessibleLabel = (accuracy ? t("accuracyChart") : t("difficultyChart")) +
                        described.join(QStringLiteral("; "));
    return c;
}

// The counts and the active time are listed for each round; the other measures get a line only
// when the round holds them. The tests ask for presence, not size, so a recorded 0 missed signals
// is still shown.
ArcadeHistoryRound roundOf(const ArcadeGameSession& s, bool af) {
    const auto t = [af](const char* key) {
        return ArcadePerformanceHistory::text(QString::fromLatin1(key), af);
    };
    ArcadeHistoryRound r;
    r.heading = gameName(s.gameId, af) + t("atDifficulty") + QString::number(s.difficulty);
    r.day = ArcadeChallengeService::dayKey(s.completedAt);
    r.lines << QString::number(s.correct) + t("correct") + QString::number(s.incorrect) +
                   t("incorrect") + QString::number(s.attempts) + t("attempts");
    // Milliseconds become seconds with one decimal: 75250 gives "75.3 seconds".
    r.lines << t("active") + arcadeFixed(double(s.durationMs) / 1000.0, 1) + t("seconds");
    if (const auto accuracy = ArcadeStatsService::effectiveAccuracy(s))
        r.lines << t("accuracyLine") + QString::number(arcadePercent(*accuracy)) + u'%';
    if (s.omissionErrors)
        r.lines << t("missed") + QString::number(*s.omissionErrors);
    if (s.commissionErrors)
        r.lines << t("distractor") + QString::number(*s.commissionErrors);
    if (s.reactionTimeMedian)
        r.lines << t("median") + arcadeFixed(*s.reactionTimeMedian) + t("ms");
    if (s.reactionTimeVariability)
        r.lines << t("variability") + arcadeFixed(*s.reactionTimeVariability) + t("ms");
    return r;
}

} // namespace

// The first row with a matching key wins. An unknown key comes back unchanged, so a mistyped one
// shows up in the text instead of failing.
QString ArcadePerformanceHistory::text(const QString& key, bool afrikaans) {
    for (const HistoryText& row : kHistoryTexts)
        if (key == QLatin1String(row.key))
            return QString::fromUtf8(afrikaans ? row.af : row.en);
    return key;
}

// The activity list and the count are filled before the early return, so the filters can still be
// drawn when no round matches them.
ArcadePerformanceHistoryModel
ArcadePerformanceHistory::build(const QList<ArcadeGameSession>& sessions,
                                const QString& resultsLanguage,
                                const std::optional<QString>& gameId, bool af) {
    const auto t = [af](const char* key) { return text(QString::fromLatin1(key), af); };
    ArcadePerformanceHistoryModel m;
    // Collects each game once from the unfiltered rounds, so choosing a language or an activity
    // doesn't shrink the list of choices.
    QSet<QString> seen;
    for (const ArcadeGameSession& s : sessions)
        if (!seen.contains(s.gameId)) {
            seen.insert(s.gameId);
            m.activities.append({s.gameId, gameName(s.gameId, af)});
        }
    // Sorted by the name in the display language, so the order can change with it. The comparison
    // goes by character code, not by locale rules, and equal names keep the order in which they
    // were first met.
    std::stable_sort(m.activities.begin(), m.activities.end(),
                     [](const ArcadeHistoryActivity& a, const ArcadeHistoryActivity& b) {
                         return a.name < b.name;
                     });

    const QList<ArcadeGameSession> filtered =
        ArcadeStatsService::filteredSessions(sessions, resultsLanguage, gameId);
    m.count = int(filtered.size());
    // The singular is for exactly 1, so an empty result reads "0 saved rounds in English". A
    // results language other than "af" is named as English.
    m.countLine = QString::number(m.count) + (m.count == 1 ? t("round") : t("rounds")) + t("in") +
                  (resultsLanguage == u"af" ? t("afrikaans") : t("english"));
    if (filtered.isEmpty())
        return m;
    // One difficulty line makes sense for one activity only, so without a chosen activity the
    // model carries a hint in place of the chart.
    if (gameId) {
        m.difficulty = chartOf(filtered, false, af);
        m.difficulty->title = t("difficultyTitle");
        m.difficulty->subtitle = t("difficultySubtitle");
    } else {
        m.difficultyHint = t("chooseActivity");
    }
    const QList<ArcadeComparisonGroup> groups =
        ArcadeStatsService::comparableGroups(filtered, gameId, resultsLanguage);
    // Takes the first six groups in the order comparableGroups() returns them; mid() copes with
    // fewer.
    for (const ArcadeComparisonGroup& g : groups.mid(0, 6)) {
        ArcadeHistoryChart c = chartOf(g.sessions, true, af);
        // The latest round lends the chart its game name, difficulty and versions, which stand for
        // the whole group.
        const ArcadeGameSession& latest = g.latest();
        c.title =
            gameName(latest.gameId, af) + t("atDifficulty") + QString::number(latest.difficulty);
        // This counts the whole group, while the chart draws no more than twelve points: a group
        // of 20 says "20 comparable rounds" above 12 points.
        c.subtitle = t("accuracyOf") + QString::number(g.sessions.size()) + t("comparable") +
                     u'\n' + latest.contentVersion + QStringLiteral(" · ") +
                     latest.measurementVersion;
        c.personalBest = t("best") +
                         QString::number(arcadePercent(
                             ArcadeStatsService::effectiveAccuracy(g.personalBest()).value_or(0))) +
                         t("bestSuffix");
        // The trend is a difference between shares, so 0.05 is shown as "+5.0 percentage points".
        // A group without a trend leaves the field unset.
        if (const auto trend = g.accuracyTrend())
            c.trend = arcadeSigned(*trend * 100.0, 1) + t("trend");
        m.accuracy.append(std::move(c));
    }
    // The index has to be signed: after element 0 it becomes -1, which ends the loop.
    for (qsizetype i = filtered.size() - 1; i >= 0 && m.recent.size() < 12; --i)
        m.recent.append(roundOf(filtered[i], af));
    return m;
}

} // namespace tessaly::arcade
