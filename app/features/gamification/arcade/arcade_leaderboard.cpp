// The rewards leaderboard's record and the texts of its page.

#include "app/features/gamification/arcade/arcade_leaderboard.h"

#include "app/features/gamification/arcade/arcade_leaderboard_document.h"

#include <cmath>

namespace tessaly::arcade {
namespace {

// Keeps "no text" apart from "empty text": a value that is not a string gives nullopt, while ""
// gives a present, empty string. Callers that need a fallback choose it themselves.
std::optional<QString> fieldText(const Json& object, const char* key) {
    const Json& value = json::member(object, key);
    if (!value.is_string())
        return std::nullopt;
    return json::toQString(value);
}

// Reads a count leniently: anything that is not a usable number becomes 0, including a number
// written as a string, such as "120". Reals lose their fraction toward zero, so 12.9 becomes 12.
qint64 fieldWhole(const Json& object, const char* key) {
    const Json& value = json::member(object, key);
    if (value.is_number_integer() || value.is_number_unsigned())
        return json::asInt(value).value_or(0);
    // A real beyond the integers reads as none, as an integer beyond them does: converting it
    // would be undefined.
    if (value.is_number_float() && std::isfinite(value.get<double>()) &&
        std::fabs(value.get<double>()) < 9e18)
        return qint64(value.get<double>());
    return 0;
}

// Builds one row without ever rejecting it; a field with an unexpected type falls back to its
// default. The caller has already made sure that object is a JSON object.
LeaderboardEntry entryFromJson(const Json& object) {
    LeaderboardEntry entry;
    const Json& rank = json::member(object, "rank");
    // The text and the number are kept separately. A numeric rank fills both, a string rank fills
    // only rankText and so never reaches the podium, and any other type leaves both empty, which
    // leaderboardFirstLine shows as a dash.
    if (rank.is_number()) {
        entry.rankText = QString::fromUtf8(json::dump(rank));
        if (rank.is_number_float()) {
            const double value = rank.get<double>();
            // The bound lies just below the largest qint64, about 9.22e18, so the cast is always
            // defined. A real rank of 2.7 counts as 2, while one outside the bound keeps its text
            // but gets no number.
            if (std::isfinite(value) && std::fabs(value) < 9e18)
                entry.rank = qint64(value);
        } else {
            entry.rank = json::asInt(rank);
        }
    } else if (rank.is_string()) {
        entry.rankText = json::toQString(rank);
    }
    entry.displayName = fieldText(object, "displayName").value_or(QString());
    // These three stay optional because the row texts distinguish a missing value from a present
    // one.
    entry.branchName = fieldText(object, "branchName");
    entry.alias = fieldText(object, "alias");
    entry.nickname = fieldText(object, "nickname");
    // Assigned only when the text is present, so that the default id set in LeaderboardEntry
    // survives otherwise.
    if (const auto id = fieldText(object, "avatarId"))
        entry.avatarId = *id;
    if (const auto id = fieldText(object, "frameId"))
        entry.frameId = *id;
    entry.avatar = fieldText(object, "avatar").value_or(QString());
    entry.totalXp = fieldWhole(object, "totalXp");
    entry.earnedRazurUnits = fieldWhole(object, "earnedRazurUnits");
    entry.lessonXp = fieldWhole(object, "lessonXp");
    entry.games = fieldWhole(object, "games");
    entry.gameXp = fieldWhole(object, "gameXp");
    return entry;
}

// Merges missing and blank into one case: both come back as an empty string, so callers need a
// single isEmpty() test.
QString trimmedOr(const std::optional<QString>& value) {
    return value ? value->trimmed() : QString();
}

} // namespace

QList<LeaderboardScope> leaderboardScopes() {
    return {LeaderboardScope::centre, LeaderboardScope::tenant, LeaderboardScope::overall};
}

// The overall scope breaks out of the switch to the final return, which also gives the function a
// result on every path. Its key is "tessaly", unlike its label "Overall", so the two cannot be
// used for each other.
QString leaderboardScopeKey(LeaderboardScope scope) {
    switch (scope) {
    case LeaderboardScope::centre:
        return QStringLiteral("centre");
    case LeaderboardScope::tenant:
        return QStringLiteral("tenant");
    case LeaderboardScope::overall:
        break;
    }
    return QStringLiteral("tessaly");
}

QString leaderboardScopeLabel(LeaderboardScope scope) {
    switch (scope) {
    case LeaderboardScope::centre:
        return QStringLiteral("My centre");
    case LeaderboardScope::tenant:
        return QStringLiteral("All branches");
    case LeaderboardScope::overall:
        break;
    }
    return QStringLiteral("Overall");
}

// A document that is not an object gives the default board: no entries, no label and the game XP
// view. Entries keep the order of the document; nothing is sorted or re-ranked here.
ArcadeLeaderboard leaderboardFromJson(const Json& document) {
    ArcadeLeaderboard board;
    if (!document.is_object())
        return board;
    const Json& entries = json::member(document, "entries");
    if (entries.is_array())
        for (const Json& entry : entries)
            if (entry.is_object())
                board.entries.append(entryFromJson(entry));
    // Comparing an empty optional with a string is false, so a missing metric, or any other value,
    // selects game XP.
    board.lessonMetric = fieldText(document, "metric") == QStringLiteral("confirmed_lesson_xp");
    board.label = fieldText(document, "label");
    return board;
}

// This view and leaderboardNameView can never both hold, since they require different scopes. The
// overall scope and every game XP board have neither.
bool leaderboardBranchView(LeaderboardScope scope, const ArcadeLeaderboard& board) {
    return scope == LeaderboardScope::tenant && board.lessonMetric;
}

bool leaderboardNameView(LeaderboardScope scope, const ArcadeLeaderboard& board) {
    return scope == LeaderboardScope::centre && board.lessonMetric;
}

// Accepts nullptr for a board that has not loaded yet and treats it like a blank label. A label of
// "  North " gives "North leaderboard".
QString leaderboardTenantTitle(const ArcadeLeaderboard* board) {
    const QString label = board ? trimmedOr(board->label) : QString();
    return label.isEmpty() ? QStringLiteral("All branches leaderboard")
                           : label + QStringLiteral(" leaderboard");
}

// Only the tenant scope looks at board, so the other two titles are the same before and after
// loading.
QString leaderboardTitle(LeaderboardScope scope, const ArcadeLeaderboard* board) {
    switch (scope) {
    case LeaderboardScope::centre:
        return QStringLiteral("Centre leaderboard");
    case LeaderboardScope::tenant:
        return leaderboardTenantTitle(board);
    case LeaderboardScope::overall:
        break;
    }
    return QStringLiteral("Overall leaderboard");
}

QString leaderboardHeroCaption(const ArcadeLeaderboard& board) {
    return board.lessonMetric ? QStringLiteral("LUMAROK • LEARNING")
                              : QStringLiteral("LUMAROK • ARCADE");
}

QString leaderboardHeroTitle(LeaderboardScope scope, const ArcadeLeaderboard& board) {
    if (leaderboardBranchView(scope, board))
        return leaderboardTenantTitle(&board);
    // The fallback covers only a missing label; a present one is shown as it came, without the
    // trimming that the tenant title applies.
    return board.label.value_or(QStringLiteral("Your Lumarok crew"));
}

QString leaderboardHeroExplanation(const ArcadeLeaderboard& board) {
    return board.lessonMetric
               ? QStringLiteral("Ranked by confirmed lesson XP. Total XP includes lessons and "
                                "games. Razur earned is your lifetime total; spending it keeps "
                                "your score intact. Offline rewards join after syncing.")
               : QStringLiteral("Lifetime game XP celebrates arcade play. It does not include "
                                "lesson XP and is not an academic ranking. Spending Razur keeps "
                                "your score intact.");
}

QString leaderboardHeading(const ArcadeLeaderboard& board) {
    return board.entries.isEmpty() ? QStringLiteral("The adventure starts here")
                                   : QStringLiteral("Meet the explorers");
}

QString leaderboardInvitation(const ArcadeLeaderboard& board) {
    if (!board.entries.isEmpty())
        return {};
    return board.lessonMetric
               ? QStringLiteral("The board is ready for its first explorers. Complete a lesson "
                                "section and sync your rewards to join.")
               : QStringLiteral("The board is ready for its first explorers. Play a game and "
                                "sync your progress to join.");
}

// Joins a fixed frame with two choices: the metric decides what the explorers are ranked with, and
// the view decides the privacy sentence. A centre board ranked by game XP is not a name view, so
// it gets the general alias sentence.
QString leaderboardFooter(LeaderboardScope scope, const ArcadeLeaderboard& board) {
    QString privacy;
    if (leaderboardBranchView(scope, board))
        privacy = QStringLiteral("Explorer aliases keep student names private. Branches appear "
                                 "when current membership is verified.");
    else if (leaderboardNameView(scope, board))
        privacy = QStringLiteral("Centre students are shown by name when their current "
                                 "membership is verified; otherwise an Explorer alias appears.");
    else
        privacy = QStringLiteral("Explorer aliases keep student names private.");
    return QStringLiteral("Top 50 explorers with ") +
           (board.lessonMetric ? QStringLiteral("confirmed lesson rewards")
                               : QStringLiteral("synced arcade progress")) +
           QStringLiteral(". Equal XP shares the same rank. ") + privacy +
           QStringLiteral(" Refreshes every 30 seconds while open.");
}

// Only the name view may show displayName; in the other views it is ignored even when the service
// sent it, which keeps real names off those boards. After that come alias, nickname and finally
// "Explorer".
QString leaderboardEntryName(const LeaderboardEntry& entry, bool nameView) {
    if (nameView) {
        const QString name = entry.displayName.trimmed();
        if (!name.isEmpty())
            return name;
    }
    if (entry.alias)
        return *entry.alias;
    if (entry.nickname)
        return *entry.nickname;
    return QStringLiteral("Explorer");
}

QString leaderboardFirstLine(const LeaderboardEntry& entry, bool nameView) {
    // An entry without any rank text reads "–. Explorer" if it has no name either.
    return entry.rankText.value_or(QStringLiteral("–")) + QStringLiteral(". ") +
           leaderboardEntryName(entry, nameView);
}

QString leaderboardBranchLine(const LeaderboardEntry& entry) {
    const QString branch = trimmedOr(entry.branchName);
    return branch.isEmpty() ? QStringLiteral("Branch unavailable")
                            : QStringLiteral("Branch: ") + branch;
}

// lessonMetric must be the flag of the board the entry came from, as it decides which fields
// matter. With 1200 total XP and 1500 units the line is "1200 total XP · 1.5 Razur earned".
QString leaderboardDetailLine(const LeaderboardEntry& entry, bool lessonMetric) {
    if (lessonMetric)
        return QString::number(entry.totalXp) + QStringLiteral(" total XP · ") +
               leaderboardRazur(entry.earnedRazurUnits) + QStringLiteral(" Razur earned");
    return QString::number(entry.games) + QStringLiteral(" games played");
}

QString leaderboardFigure(const LeaderboardEntry& entry, bool lessonMetric) {
    return lessonMetric ? QString::number(entry.lessonXp) + QStringLiteral(" lesson XP")
                        : QString::number(entry.gameXp) + QStringLiteral(" XP");
}

bool leaderboardOnPodium(const LeaderboardEntry& entry) {
    // The presence test comes first because the value may only be read when there is one. Ranks
    // can be shared, so more than three entries may qualify.
    return entry.rank && *entry.rank >= 1 && *entry.rank <= 3;
}

QString leaderboardRazur(qint64 units) {
    // Integer arithmetic: a double would round large lifetime totals.
    const bool negative = units < 0;
    // Negating in unsigned arithmetic also works for the lowest qint64, whose positive counterpart
    // does not fit in a qint64.
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString out = QString::number(magnitude / 1000);
    // Padding to three digits keeps the place value: 1050 units leave a remainder of 50, written
    // "050", trimmed to "05" and shown as "1.05". Without the padding it would read "1.5".
    QString decimals = QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    // Whole amounts lose all three zeros, so 2000 gives "2" without a point.
    if (!decimals.isEmpty())
        out += QLatin1Char('.') + decimals;
    return negative && out != QStringLiteral("0") ? QLatin1Char('-') + out : out;
}

} // namespace tessaly::arcade
