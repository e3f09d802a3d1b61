/*
 * Keeps the grade a learner practises at, the grades open to them and the evidence of finished
 * rounds, as named checkpoints of one journal. The school grade and the track confirmed by the
 * server give the earning grade; a stored choice replaces it for practice while the school grade
 * stays the same. A sync stores the confirmed track, then moves the practice choice if that track
 * changed, and last merges the confirmed stars. The methods that wait copy the object or its
 * journal first, so they do not depend on the caller's object afterwards.
 */
#include "app/features/gamification/arcade/stages/arcade_practice_grades.h"

#include "app/core/async.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/factory/factory_catalogue.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress_format.h"
#include "app/features/gamification/reward_account_store.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace tessaly::arcade {

namespace {

// Pass a named optional. A plain Json would be converted to a temporary one, and the returned
// reference would dangle.
const Json& gradeMember(const std::optional<Json>& object, const char* key) {
    static const Json kNull; // an absent member reads as null
    if (!object || !object->is_object())
        return kNull;
    const auto it = object->find(key);
    return it == object->end() ? kNull : *it;
}

std::optional<int> integerMember(const std::optional<Json>& object, const char* key) {
    return json::asWhole<int>(gradeMember(object, key));
}

// Null records that there was no school grade, which selected can later compare with the present
// state.
Json gradeOrNull(const std::optional<int>& grade) {
    return grade ? Json(*grade) : Json();
}

// The selected grade is added to the unlocked ones if it is missing, so a record cannot point at a
// grade its own list lacks.
Json choiceRecord(const std::optional<int>& schoolGrade, int selected, QList<int> unlocked) {
    if (!unlocked.contains(selected))
        unlocked.append(selected);
    Json list = Json::array();
    for (int g : unlocked)
        list.push_back(g);
    Json out = Json::object();
    out["schoolGrade"] = gradeOrNull(schoolGrade);
    out["selected"] = selected;
    out["unlocked"] = list;
    return out;
}

// The session's own accuracy comes first; otherwise 7 correct of 8 attempts gives 0.875. No
// attempts gives none and avoids dividing by zero.
std::optional<double> roundShare(const ArcadeGameSession& s) {
    if (s.accuracy)
        return s.accuracy;
    if (s.attempts != 0)
        return double(s.correct) / double(s.attempts);
    return std::nullopt;
}

// Works out the next evidence record from the stored one without writing it. Parameters are taken
// by value because a coroutine may outlive its caller's arguments.
QCoro::Task<Json> evidenceUpdate(ArcadeGameSession s, std::optional<Json> current) {
    // Microseconds become milliseconds, the unit kept in latestAt: 5000999 is stored as 5000.
    const qint64 at = s.completedAt.micros() / 1000;
    const Json& seenList = gradeMember(current, "seen");
    QStringList seen = seenList.is_array() ? json::stringsOf(seenList) : QStringList();
    const Json& latest = gradeMember(current, "latestAt");
    const qint64 latestAt = json::asWhole<qint64>(latest).value_or(0);
    // A round already counted, or one older than the latest, leaves the record as it was, so
    // recording a round twice does no harm. A round with an equal time still counts.
    if (seen.contains(s.sessionId) || at < latestAt) {
        Json same = current ? *current : Json::object();
        co_return same;
    }
    seen.append(s.sessionId);
    // The list holds the newest 64 ids; the oldest leave first.
    while (seen.size() > 64)
        seen.removeFirst();
    const bool matched = s.metric(QStringLiteral("gradeMatched")) == 1.0;
    const std::optional<double> share = roundShare(s);
    // A round whose grade did not match counts as 0, as does one with no finite share. It still
    // takes a place in the recent list.
    const double accuracy = matched && share && std::isfinite(*share) ? *share : 0.0;
    Json recent = Json::array();
    const Json& before = gradeMember(current, "recent");
    if (before.is_array())
        for (const Json& r : before)
            recent.push_back(r);
    recent.push_back(Json{{"id", json::toStd(s.sessionId)}, {"accuracy", accuracy}});
    // Two rounds are kept, so a third pushes out the oldest.
    while (recent.size() > 2)
        recent.erase(recent.begin());
    const Json& passedBefore = gradeMember(current, "passed");
    QStringList passed = passedBefore.is_array() ? json::stringsOf(passedBefore) : QStringList();
    const ArcadeStage stage{int(s.metric(QStringLiteral("launchLevel")).value_or(0)),
                            int(s.metric(QStringLiteral("launchStage")).value_or(0))};
    // A stage is added once, and a later failed round does not take it away again.
    if (matched && ArcadeLaunchProgress::completionPassed(s) && !passed.contains(stage.key()))
        passed.append(stage.key());
    Json out = Json::object();
    Json seenJson = Json::array();
    for (const QString& id : seen)
        seenJson.push_back(json::toStd(id));
    out["seen"] = seenJson;
    out["latestAt"] = at;
    Json passedJson = Json::array();
    for (const QString& key : passed)
        passedJson.push_back(json::toStd(key));
    out["passed"] = passedJson;
    out["recent"] = recent;
    // Each newly counted round resets this flag.
    out["dismissed"] = false;
    co_return out;
}

} // namespace

ArcadePracticeGrades::ArcadePracticeGrades(ArcadePlatformStore journal,
                                           std::optional<int> schoolGrade)
    : journal_(std::move(journal)), schoolGrade_(schoolGrade) {}

// There is no language in this name: the confirmed track is shared by both languages, while
// choices and evidence are kept for each.
QString ArcadePracticeGrades::confirmedTrackId(const QString& gameId) {
    return QStringLiteral("arcade_confirmed_track_v3_") + gameId;
}

QString ArcadePracticeGrades::choiceId(const QString& gameId, const QString& language) {
    return QStringLiteral("arcade_practice_grade_v1_") + gameId + u'_' + language;
}

QString ArcadePracticeGrades::evidenceId(const QString& gameId, const QString& language,
                                         int grade) {
    return choiceId(gameId, language) + QStringLiteral("_evidence_") + QString::number(grade);
}

// A school grade outside 1 to 10 is treated as none, and so is any grade for a game without
// grades.
std::optional<int> ArcadePracticeGrades::baseGrade(const QString& gameId) const {
    if (!isGradedGame(gameId) || !schoolGrade_ || *schoolGrade_ < 1 || *schoolGrade_ > 10)
        return std::nullopt;
    return schoolGrade_;
}

QCoro::Task<std::optional<int>> ArcadePracticeGrades::earningGrade(QString gameId) const {
    if (!isGradedGame(gameId))
        co_return std::nullopt;
    const std::optional<int> base = baseGrade(gameId);
    const ArcadePlatformStore journal = journal_;
    auto reading = journal.factoryCheckpoint(confirmedTrackId(gameId));
    const std::optional<Json> confirmed = co_await std::move(reading);
    const std::optional<int> current = integerMember(confirmed, "current");
    // The higher one wins: school grade 4 with confirmed 6 gives 6, and 5 with 3 gives 5. If one
    // is missing, the other is used.
    if (base && current)
        co_return std::max(*base, *current);
    co_return base ? base : current;
}

// Reads the same checkpoint as earningGrade. In a game without grades its "current" number is a
// tier, and 1 is the tier before anything is confirmed.
QCoro::Task<int> ArcadePracticeGrades::challengeTier(QString gameId) const {
    const ArcadePlatformStore journal = journal_;
    auto reading = journal.factoryCheckpoint(confirmedTrackId(gameId));
    const std::optional<Json> confirmed = co_await std::move(reading);
    co_return integerMember(confirmed, "current").value_or(1);
}

QCoro::Task<std::optional<int>> ArcadePracticeGrades::selected(QString gameId,
                                                               QString language) const {
    const ArcadePracticeGrades self = *this;
    if (!isGradedGame(gameId))
        co_return std::nullopt;
    auto earning = self.earningGrade(gameId);
    const std::optional<int> earns = co_await std::move(earning);
    if (!earns)
        co_return std::nullopt;
    auto reading = self.journal_.factoryCheckpoint(choiceId(gameId, language));
    const std::optional<Json> choice = co_await std::move(reading);
    const Json& stored = gradeMember(choice, "schoolGrade");
    const std::optional<int> storedGrade = json::asWhole<int>(stored);
    // A choice holds only for the school grade it was made under. A pick of 5 made in grade 4 is
    // dropped once the school grade is 5. The first test keeps a malformed stored value, which
    // also reads as none, from matching a missing school grade.
    const bool sameSchool =
        (stored.is_null() || storedGrade) && storedGrade == self.baseGrade(gameId);
    const std::optional<int> pick = integerMember(choice, "selected");
    if (choice && sameSchool && pick && *pick >= 1 && *pick <= 10)
        co_return pick;
    co_return earns;
}

QCoro::Task<ArcadeLaunchProgressStore> ArcadePracticeGrades::progress(QString gameId,
                                                                      QString language) const {
    const ArcadePracticeGrades self = *this;
    auto choosing = self.selected(gameId, language);
    const std::optional<int> grade = co_await std::move(choosing);
    int tier = 1;
    // Games without tiers keep tier 1, and the confirmed track is not read for them.
    if (isTieredGame(gameId)) {
        auto tiering = self.challengeTier(gameId);
        tier = co_await std::move(tiering);
    }
    co_return ArcadeLaunchProgressStore(self.journal_, grade, tier, language);
}

QCoro::Task<QList<int>> ArcadePracticeGrades::choices(QString gameId, QString language) const {
    const ArcadePracticeGrades self = *this;
    std::optional<int> floor = self.baseGrade(gameId);
    // The school grade is the floor even when the learner earns at a higher one. The confirmed
    // track steps in if there is no school grade.
    if (!floor) {
        auto earning = self.earningGrade(gameId);
        floor = co_await std::move(earning);
    }
    if (!floor)
        co_return QList<int>();
    auto reading = self.journal_.factoryCheckpoint(choiceId(gameId, language));
    const std::optional<Json> choice = co_await std::move(reading);
    QList<int> out{*floor};
    const Json& unlocked = gradeMember(choice, "unlocked");
    // Stored grades outside 1 to 10 and repeats are skipped. With floor 4 and stored 6, 4 and 5,
    // the result is 4, 5, 6.
    if (unlocked.is_array())
        for (const Json& g : unlocked)
            if (const std::optional<int> grade = json::asWhole<int>(g);
                grade && *grade >= 1 && *grade <= 10 && !out.contains(*grade))
                out.append(*grade);
    std::sort(out.begin(), out.end());
    co_return out;
}

QCoro::Task<void> ArcadePracticeGrades::choose(QString gameId, QString language, int grade) const {
    const ArcadePracticeGrades self = *this;
    auto listing = self.choices(gameId, language);
    const QList<int> allowed = co_await std::move(listing);
    if (!allowed.contains(grade))
        throw ArcadeStateError(
            QStringLiteral("Complete and review this grade before trying the next one."));
    // The whole list is written back with the pick, so choosing a lower grade does not lock the
    // higher ones.
    auto writing = self.journal_.saveFactoryCheckpoint(
        choiceId(gameId, language), choiceRecord(self.baseGrade(gameId), grade, allowed));
    co_await std::move(writing);
}

QCoro::Task<void> ArcadePracticeGrades::availability(QString gameId, QString language, int grade,
                                                     bool available) const {
    const ArcadePlatformStore journal = journal_;
    Json record = Json::object();
    record["available"] = available;
    record["at"] = QDateTime::currentMSecsSinceEpoch();
    // Kept under its own name beside the evidence, so writing it leaves the recorded rounds alone.
    auto writing = journal.saveFactoryCheckpoint(
        evidenceId(gameId, language, grade) + QStringLiteral("_availability"), record);
    co_await std::move(writing);
}

QCoro::Task<void> ArcadePracticeGrades::record(ArcadeGameSession s) const {
    const ArcadePlatformStore journal = journal_;
    const std::optional<double> gradeMetric = s.metric(QStringLiteral("contentGrade"));
    // A missing metric becomes 0, which the range test below rejects.
    const int grade = gradeMetric ? int(*gradeMetric) : 0;
    const ArcadeStage stage{int(s.metric(QStringLiteral("launchLevel")).value_or(0)),
                            int(s.metric(QStringLiteral("launchStage")).value_or(0))};
    // Rounds of another player, without a valid stage or without attempts are passed over quietly,
    // with no exception.
    if (grade < 1 || grade > 10 || s.playerId != journal.playerSlug() || !stage.valid() ||
        s.attempts <= 0)
        co_return;
    // The lambda holds its own copy of the session, and the new record is built from whatever the
    // store passes in.
    auto writing = journal.updateFactoryCheckpoint(
        evidenceId(s.gameId, s.language, grade),
        [s](std::optional<Json> current) { return evidenceUpdate(s, std::move(current)); });
    co_await std::move(writing);
}

QCoro::Task<void> ArcadePracticeGrades::syncConfirmed(QString gameId, QString language,
                                                      const FactoryCatalogueApi& api) const {
    const ArcadePracticeGrades self = *this;
    const ArcadePlatformStore journal = journal_;
    const QString path = QStringLiteral("/arcade") +
                         gamification::rewardPlayerPath(journal.playerSlug()) +
                         QStringLiteral("/rewards/progression/") + gameId;
    auto fetching = async::withTimeout(api.get(path), std::chrono::seconds(5),
                                       QStringLiteral("arcade progression"));
    const Json response = co_await std::move(fetching);
    auto owner = journal.checkOwner();
    co_await std::move(owner);

    const bool graded = isGradedGame(gameId);
    const Json& track = response.contains("track") ? response["track"] : Json();
    const qint64 trackNumber = json::asWhole<qint64>(track).value_or(0);
    // Everything is checked before the first write, so a bad reply leaves the stored state alone.
    // The track may reach 10 for a graded game and 5 for others, and the kind must agree.
    const bool valid = response.value("version", Json()) == 3 &&
                       response.value("game", Json()) == json::toStd(gameId) && trackNumber >= 1 &&
                       trackNumber <= (graded ? 10 : 5) &&
                       response.value("kind", Json()) == (graded ? "grade" : "difficulty");
    if (!valid)
        throw ArcadeFormatError(QStringLiteral("Invalid game progression"));
    const int confirmedTrack = int(trackNumber);
    // The reply is put into the form of a stored record so that parseLaunchProgress applies the
    // same rules to stars and passed stages.
    Json stored = Json::object();
    stored["format"] = "arcade-launch-progress-v2";
    stored["gameId"] = json::toStd(gameId);
    stored["stars"] = response.value("stars", Json());
    stored["passed"] = response.value("passed", Json());
    const ArcadeLaunchProgress confirmed = parseLaunchProgress(gameId, stored);

    // Read before the write below, which would otherwise hide whether the track has changed.
    auto previousRead = journal.factoryCheckpoint(confirmedTrackId(gameId));
    const std::optional<Json> previous = co_await std::move(previousRead);
    auto trackWrite =
        journal.saveFactoryCheckpoint(confirmedTrackId(gameId), Json{{"current", confirmedTrack}});
    co_await std::move(trackWrite);

    // A first confirmation counts as a change too, since no earlier number differs from any track.
    // An unchanged track leaves the learner's own choice in place.
    if (graded && integerMember(previous, "current") != confirmedTrack) {
        for (const QString& lang : {QStringLiteral("en"), QStringLiteral("af")}) {
            // Must follow the track write: without a school grade, choices takes its floor from
            // the track just stored. Grades opened earlier stay open, and the confirmed one is
            // added and selected.
            auto listing = self.choices(gameId, lang);
            const QList<int> unlocked = co_await std::move(listing);
            auto writing = journal.saveFactoryCheckpoint(
                choiceId(gameId, lang),
                choiceRecord(self.baseGrade(gameId), confirmedTrack, unlocked));
            co_await std::move(writing);
        }
    }
    // The track goes in as the grade for a graded game, with tier 1, and as the tier for any
    // other.
    const ArcadeLaunchProgressStore store(
        journal, graded ? std::optional<int>(confirmedTrack) : std::nullopt,
        graded ? 1 : confirmedTrack, language);
    ArcadeConfirmedProgress merged;
    merged.version = 3;
    merged.game = gameId;
    merged.stars = confirmed.stars();
    merged.passed = confirmed.passed();
    merged.contentGrade = graded ? std::optional<int>(confirmedTrack) : std::nullopt;
    auto merging = store.mergeConfirmed(gameId, merged);
    co_await std::move(merging);
}

} // namespace tessaly::arcade
