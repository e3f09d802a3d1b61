/*
 * Turns a raw results document into the rows, groups and counts of a progress report.
 * fromResponse() validates each record, settles duplicates, cuts to the period, sorts newest first
 * and groups like practice rounds, then asks LearningObservationInsights for each group's
 * evidence. The sort order is shared ground: latest(), chartRows() and project() all rely on it.
 * Checks stay in the rows but are left out of groups and practice counts.
 */
#include "app/features/family_learning/learning_progress_summary.h"

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/insights/arcade_rounding.h"
#include "app/features/gamification/arcade/platform/models/arcade_time.h"

#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace tessaly::family {

namespace {

// Twelve hours: 12 * 60 * 60 * 1000.
constexpr qint64 kLearningMaxDurationMs = 43200000;

// A text of an ISO-8601 date and time, with or without fractions; without a zone it is local.
std::optional<QDateTime> learningTime(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    const QString text = json::toQString(value);
    // A bare date such as "2024-05-01" would otherwise parse as midnight and pass for a measured
    // time.
    if (!text.contains(u'T'))
        return std::nullopt;
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<QString> learningNonBlank(const Json& record, const char* key) {
    const Json& v = json::member(record, key);
    if (!v.is_string())
        return std::nullopt;
    // Only the blank test trims; the text is returned with its spaces, so ids are compared exactly
    // as sent.
    QString text = json::toQString(v);
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// Integer kinds only: 3.0 is refused.
std::optional<qint64> learningCount(const Json& record, const char* key) {
    const std::optional<qint64> n = json::asWhole<qint64>(json::member(record, key));
    if (!n || *n < 0)
        return std::nullopt;
    return n;
}

bool learningIsAssessment(const arcade::ArcadeGameDefinition& game) {
    return game.check;
}

// All or nothing: one bad required field refuses the whole record, which the caller counts as
// rejected. Optional fields may be null, but accuracy and adaptive must be well formed when
// present.
std::optional<LearningResultRow> learningValidRow(const Json& r, const QString& learnerId,
                                                  const QDateTime& now) {
    if (!r.is_object())
        return std::nullopt;
    LearningResultRow row;
    const auto id = learningNonBlank(r, "id");
    const auto game = learningNonBlank(r, "gameId");
    const auto content = learningNonBlank(r, "contentVersion");
    const auto protocol = learningNonBlank(r, "protocol");
    if (!id || !game || !content || !protocol)
        return std::nullopt;
    row.id = *id;
    row.gameId = *game;
    row.contentVersion = *content;
    row.protocol = *protocol;
    const Json& kind = json::member(r, "kind");
    const Json& language = json::member(r, "language");
    if (!kind.is_string() || !language.is_string())
        return std::nullopt;
    row.kind = json::toQString(kind);
    row.language = json::toQString(language);
    if (row.kind != u"practice" && row.kind != u"check")
        return std::nullopt;
    if (row.language != u"en" && row.language != u"af")
        return std::nullopt;
    // Either owner field may be null, but one that is given must name this learner, so another
    // learner's round cannot slip into the report.
    for (const char* key : {"learnerId", "playerId"}) {
        const Json& v = json::member(r, key);
        if (v.is_null())
            continue;
        if (!v.is_string() || json::toQString(v) != learnerId)
            return std::nullopt;
    }
    const auto correct = learningCount(r, "correct");
    const auto incorrect = learningCount(r, "incorrect");
    const auto attempts = learningCount(r, "attempts");
    const auto duration = learningCount(r, "durationMs");
    const auto difficulty = learningCount(r, "difficulty");
    if (!correct || !incorrect || !attempts || !duration || !difficulty)
        return std::nullopt;
    // Unanswered attempts are allowed: 6 correct and 2 incorrect of 10 pass, 7 and 4 of 10 do not.
    if (*difficulty < 1 || *correct + *incorrect > *attempts)
        return std::nullopt;
    row.correct = *correct;
    row.incorrect = *incorrect;
    row.attempts = *attempts;
    row.durationMs = *duration;
    row.difficulty = *difficulty;
    const auto started = learningTime(json::member(r, "startedAt"));
    const auto completed = learningTime(json::member(r, "completedAt"));
    // A round must end no earlier than it began and not after the caller's now; equal times pass.
    if (!started || !completed || *completed < *started || *completed > now)
        return std::nullopt;
    row.startedAt = *started;
    row.completedAt = *completed;
    // Play time may be shorter than the span between the times, but at most one second longer: a
    // round from 10:00:00 to 10:01:00 may claim up to 61000 ms.
    if (row.durationMs > kLearningMaxDurationMs ||
        row.durationMs > started->msecsTo(*completed) + 1000)
        return std::nullopt;
    const Json& accuracy = json::member(r, "accuracy");
    if (!accuracy.is_null()) {
        if (!accuracy.is_number())
            return std::nullopt;
        const double a = accuracy.get<double>();
        // Accuracy is a fraction, so 0.8 passes and 80 is refused.
        if (!std::isfinite(a) || a < 0 || a > 1)
            return std::nullopt;
        row.accuracy = a;
    }
    const Json& adaptive = json::member(r, "adaptive");
    if (!adaptive.is_null()) {
        if (!adaptive.is_boolean())
            return std::nullopt;
        row.adaptive = adaptive.get<bool>();
    }
    // For a game in the repository, the record's kind must agree with the game's own. An unknown
    // game id passes, and the row is then shown under its id.
    if (const arcade::ArcadeGameDefinition* def = arcade::ArcadeGameRepository::byId(row.gameId))
        if (row.isCheck() != learningIsAssessment(*def))
            return std::nullopt;
    const Json& reaction = json::member(r, "reactionTimeMedian");
    // Unlike the fields above, a reaction time of the wrong type is just left out and the row is
    // kept.
    if (reaction.is_number())
        row.reactionTimeMedian = reaction.get<double>();
    return row;
}

Json learningField(const Json& r, const char* key) {
    return json::member(r, key);
}

QString learningSignature(const Json& r) {
    // Values are taken from the raw record in a fixed key order, so two copies with their members
    // in a different order still match. learnerId and playerId are not part of it. A field missing
    // from this list can differ between copies without being noticed.
    Json values = Json::array();
    for (const char* key :
         {"kind", "id", "gameId", "startedAt", "completedAt", "durationMs", "difficulty", "correct",
          "incorrect", "attempts", "accuracy", "language", "contentVersion", "protocol", "adaptive",
          "reactionTimeMedian"})
        values.push_back(learningField(r, key));
    return QString::fromUtf8(json::dump(values));
}

QString learningGroupKey(const LearningResultRow& row) {
    // Rounds are compared only when all of these agree, so 10 and 20 attempts of the same game
    // form two groups. Dumping an array keeps the borders between texts clear, and an unknown
    // adaptive becomes null, apart from both true and false.
    Json values = Json::array();
    values.push_back(json::str(row.gameId));
    values.push_back(json::str(row.language));
    values.push_back(row.difficulty);
    values.push_back(json::str(row.contentVersion));
    values.push_back(json::str(row.protocol));
    values.push_back(row.attempts);
    if (row.adaptive)
        values.push_back(*row.adaptive);
    else
        values.push_back(nullptr);
    return QString::fromUtf8(json::dump(values));
}

} // namespace

bool LearningProgressGroup::comparable() const {
    // rows must not be empty; fromResponse() creates a group only when it has a row to add. The
    // first row speaks for all, since adaptive is part of the group key. An unknown adaptive
    // counts as not comparable.
    const LearningResultRow& first = rows.first();
    return first.adaptive.has_value() && !*first.adaptive && evidence.has_value() &&
           evidence->fixedProtocol;
}

std::optional<double> LearningProgressGroup::trend() const {
    if (!comparable())
        return std::nullopt;
    return evidence->change;
}

QList<LearningResultRow> LearningProgressGroup::chartRows() const {
    QList<LearningResultRow> out;
    if (!comparable())
        return out;
    // Only sessions the evidence was built on are charted, so the chart and the trend rest on the
    // same rounds.
    const QSet<QString> matching(evidence->sessionIds.begin(), evidence->sessionIds.end());
    for (const LearningResultRow& row : rows) {
        if (!matching.contains(row.id))
            continue;
        // rows run newest first, so prepending gives a chart from oldest to newest. With eight
        // matches A (oldest) to H, it takes H back to C, stops at six and returns C to H.
        out.prepend(row);
        if (out.size() == 6)
            break;
    }
    return out;
}

bool LearningProgressGroup::canPractice() const {
    const LearningResultRow& first = rows.first();
    const arcade::ArcadeGameDefinition* def = arcade::ArcadeGameRepository::byId(first.gameId);
    if (!def || !def->playable() || def->check)
        return false;
    if (first.language != u"en" && first.language != u"af")
        return false;
    const arcade::DevelopmentalActivity& activity = arcade::DevelopmentalCatalogue::byId(def->id);
    // The game may still be playable while this difficulty is no longer one of its steps; practice
    // is then not offered.
    return activity.steps.contains(int(first.difficulty));
}

QString LearningProgressGroup::title() const {
    const arcade::ArcadeGameDefinition* def = arcade::ArcadeGameRepository::byId(gameId());
    return def ? def->title : gameId();
}

std::optional<arcade::DevelopmentalSection> LearningProgressGroup::section() const {
    const arcade::ArcadeGameDefinition* def = arcade::ArcadeGameRepository::byId(gameId());
    if (!def)
        return std::nullopt;
    return arcade::DevelopmentalCatalogue::byId(def->id).section;
}

LearningProgressSummary
LearningProgressSummary::fromResponse(const LearningResultsDocument& document,
                                      std::optional<int> days, const QString& learnerId,
                                      const QDateTime& now) {
    // A blank learner would make the owner check in learningValidRow() meaningless, so it is an
    // error and not an empty report.
    if (learnerId.trimmed().isEmpty())
        throw arcade::ArcadeArgumentError(QStringLiteral("Learner scope is required"));
    LearningProgressSummary summary;
    summary.hasMore = document.hasMore;
    // Without an item list the summary is empty, yet still carries hasMore.
    if (!document.items_.is_array())
        return summary;

    // The first accepted copy of a round, with the signature that later copies must match.
    struct Held {
        QString signature;
        LearningResultRow row;
    };
    QHash<QString, Held> held;
    QList<QString> order; // identities in the order first held
    QSet<QString> contradictory;
    for (const Json& record : document.items_) {
        const std::optional<LearningResultRow> row = learningValidRow(record, learnerId, now);
        if (!row) {
            ++summary.rejected;
            continue;
        }
        // The kind is part of the identity, so practice "17" and check "17" are two rounds.
        const QString identity = row->kind + u':' + row->id;
        // For copies A, B, A of one identity, B conflicts with A, both are dropped and rejected
        // rises by one. Without this set the third copy would be taken in as if it were new.
        if (contradictory.contains(identity))
            continue;
        const QString signature = learningSignature(record);
        auto it = held.find(identity);
        if (it == held.end()) {
            held.insert(identity, {signature, *row});
            order.append(identity);
        } else if (it->signature == signature) {
            it->row = *row;
        } else {
            // The identity stays in order, which is why the pass below skips those no longer held.
            held.erase(it);
            contradictory.insert(identity);
            ++summary.rejected;
        }
    }

    std::optional<QDateTime> start;
    if (days) {
        const QDate today = now.toLocalTime().date();
        // The period includes today: 7 days on 10 May start at local midnight on 4 May. Without
        // days there is no lower limit.
        start = QDateTime(today.addDays(-(qint64(*days) - 1)), QTime(0, 0));
    }
    for (const QString& identity : order) {
        const auto it = held.constFind(identity);
        if (it == held.constEnd())
            continue;
        if (start && it->row.completedAt.toLocalTime() < *start)
            continue;
        summary.rows.append(it->row);
    }
    std::stable_sort(summary.rows.begin(), summary.rows.end(),
                     [](const LearningResultRow& a, const LearningResultRow& b) {
                         // Newest first, with ties broken by id so that the order does not depend
                         // on how the answer was sorted.
                         if (a.completedAt != b.completedAt)
                             return a.completedAt > b.completedAt;
                         return a.id < b.id;
                     });

    // Holds indexes and not pointers, because appending to groups may move its elements. Groups
    // come out in the order of their newest round.
    QHash<QString, int> groupAt;
    for (const LearningResultRow& row : summary.rows) {
        if (row.isCheck())
            continue;
        const QString key = learningGroupKey(row);
        auto it = groupAt.constFind(key);
        if (it == groupAt.constEnd()) {
            LearningProgressGroup group;
            group.key = key;
            groupAt.insert(key, int(summary.groups.size()));
            summary.groups.append(group);
            it = groupAt.constFind(key);
        }
        summary.groups[*it].rows.append(row);
    }
    for (LearningProgressGroup& group : summary.groups) {
        // A group has a single game, so its id finds the one entry of interest. No entry leaves
        // evidence empty, and comparable() then says no.
        const QHash<QString, arcade::ArcadeActivityEvidence> evidence =
            LearningObservationInsights::project(group.rows, learnerId);
        const auto found = evidence.constFind(group.gameId());
        if (found != evidence.constEnd())
            group.evidence = *found;
    }
    return summary;
}

std::optional<QDateTime> LearningProgressSummary::latest() const {
    if (rows.isEmpty())
        return std::nullopt;
    // The newest row of either kind, so a check can supply this date.
    return rows.first().completedAt.toLocalTime();
}

int LearningProgressSummary::checks() const {
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const LearningResultRow& r) { return r.isCheck(); }));
}

QList<LearningResultRow> LearningProgressSummary::practice() const {
    QList<LearningResultRow> out;
    for (const LearningResultRow& r : rows)
        if (!r.isCheck())
            out.append(r);
    return out;
}

int LearningProgressSummary::games() const {
    QSet<QString> ids;
    for (const LearningResultRow& r : rows)
        if (!r.isCheck())
            ids.insert(r.gameId);
    return int(ids.size());
}

int LearningProgressSummary::activeDays() const {
    QSet<QString> days;
    for (const LearningResultRow& r : rows)
        if (!r.isCheck())
            days.insert(day(r.completedAt));
    return int(days.size());
}

QMap<arcade::DevelopmentalSection, int> LearningProgressSummary::coverage() const {
    QMap<arcade::DevelopmentalSection, int> out;
    for (const LearningResultRow& r : rows) {
        if (r.isCheck())
            continue;
        const arcade::ArcadeGameDefinition* def = arcade::ArcadeGameRepository::byId(r.gameId);
        if (!def || def->check)
            continue;
        // Counts rounds, not different games: three rounds of one game add three to its section.
        // Games that are unknown or have no section add nothing.
        if (const auto section = arcade::DevelopmentalCatalogue::byId(def->id).section)
            ++out[*section];
    }
    return out;
}

QList<LearningWeekEntry> LearningProgressSummary::week(const QDateTime& now) const {
    QHash<QString, int> counts;
    for (const LearningResultRow& r : rows)
        if (!r.isCheck())
            ++counts[day(r.completedAt)];
    const QDate today = now.toLocalTime().date();
    const QDate first(today.year(), today.month(), 1);
    QList<LearningWeekEntry> out;
    for (int i = 0; i <= 6; ++i) {
        // Counting from the first of the month lets addDays cross its start: on 3 May, i = 0 gives
        // 1 May - 4 = 27 April and i = 6 gives 3 May itself.
        const QDate date = first.addDays(today.day() + i - 6 - 1);
        const QDateTime midnight(date, QTime(0, 0));
        // The lookup uses the same day() text as the counting above; a day without practice gets
        // 0, so the list has seven entries, oldest first.
        out.append({date, counts.value(day(midnight))});
    }
    return out;
}

QString LearningProgressSummary::day(const QDateTime& time) {
    const QDate d = time.toLocalTime().date();
    // Without zero padding, 3 May 2024 is "2024-5-3". That serves for equality but does not sort
    // by date as text.
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

std::optional<int> learningChangePoints(std::optional<double> trend) {
    if (!trend)
        return std::nullopt;
    // A change in fractions becomes whole points: 0.123 gives 12. An absent trend stays absent and
    // is not shown as 0.
    return int(arcade::arcadeRounded(*trend * 100));
}

int learningPercent(double fraction) {
    return int(arcade::arcadeRounded(fraction * 100));
}

qint64 learningSeconds(qint64 durationMs) {
    // 61400 ms gives 61.
    return qint64(arcade::arcadeRounded(double(durationMs) / 1000.0));
}

QString learningFullDate(const QDateTime& time) {
    const QDate d = time.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

QString learningShortDate(const QDateTime& time) {
    const QDate d = time.toLocalTime().date();
    return QStringLiteral("%1/%2").arg(d.day()).arg(d.month());
}

// Recasts the rows as arcade sessions, so the arcade's own insights service judges them, and
// returns its evidence by game id. The rows must come newest first.
QHash<QString, arcade::ArcadeActivityEvidence>
LearningObservationInsights::project(const QList<LearningResultRow>& rows,
                                     const QString& learnerId) {
    QHash<QString, arcade::ArcadeActivityEvidence> out;
    QList<arcade::ArcadeGameSession> sessions;
    for (const LearningResultRow& r : rows) {
        if (r.isCheck() || !r.startedAt.isValid() || !r.completedAt.isValid())
            continue;
        arcade::ArcadeGameSession s;
        s.sessionId = r.id;
        s.playerId = learnerId;
        s.gameId = r.gameId;
        s.startedAt = arcade::ArcadeTime::fromDateTime(r.startedAt);
        s.completedAt = arcade::ArcadeTime::fromDateTime(r.completedAt);
        s.durationMs = r.durationMs;
        s.difficulty = r.difficulty;
        s.correct = r.correct;
        s.incorrect = r.incorrect;
        s.attempts = r.attempts;
        s.accuracy = r.accuracy;
        // Only a known false becomes 0; an unknown adaptive is passed on as adaptive, so it cannot
        // pass for a fixed-difficulty round.
        s.extraMetrics.insert(QStringLiteral("adaptiveDifficulty"),
                              arcade::ArcadeNumber(r.adaptive == false ? 0 : 1));
        s.appVersion = QString();
        s.deviceType = QString();
        s.measurementVersion = r.protocol;
        s.language = r.language;
        s.contentVersion = r.contentVersion;
        sessions.append(s);
    }
    if (sessions.isEmpty())
        return out;
    // The snapshot keeps its sessions oldest first.
    std::reverse(sessions.begin(), sessions.end());
    arcade::ArcadePlatformSnapshot snapshot;
    snapshot.profile.language = sessions.last().language;
    snapshot.profile.preferredDifficulty = 1;
    snapshot.sessions = sessions;
    // The report needs a whole snapshot; these fixed values fill the parts that the rows say
    // nothing about.
    snapshot.practiceXp = 0;
    snapshot.dailyChallenge.id = QStringLiteral("learning-report");
    snapshot.dailyChallenge.dayKey = QStringLiteral("2000-01-01");
    snapshot.dailyChallenge.title = QStringLiteral("Practice");
    try {
        const arcade::ArcadeSkillInsightsReport report = arcade::ArcadeSkillInsightsService::report(
            arcade::ArcadeInsightScope(QStringLiteral("synced-learning"), learnerId), snapshot);
        for (const arcade::ArcadeSectionInsight& section : report.sections)
            for (const arcade::ArcadeActivityEvidence& e : section.evidence)
                out.insert(e.game.id, e);
    } catch (const TessalyException&) {
        // Rounds the arcade refuses as a whole give no evidence; the rows stay shown.
    }
    return out;
}

} // namespace tessaly::family
