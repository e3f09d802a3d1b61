/*
 * Collects the module rounds of one check in order and turns them into a single result. The caller
 * reports its current inputs through follow and marks a module as running before it hands a round
 * to capture. There the round is matched with the check, normalised, tested against the protocol
 * and appended. The number of captured rounds doubles as the index of the next module, so
 * nextModule, capture and buildResult all depend on the list being filled from the front without
 * gaps.
 */
#include "app/features/gamification/arcade/checks/arcade_check_capture.h"

#include "app/features/gamification/arcade/arcade_errors.h"

#include <cmath>

namespace tessaly::arcade {

namespace {

constexpr double kShareTolerance = 0.000001;
constexpr qint64 kLongestModuleMs = 3'600'000;
// Four hours in microseconds, a value too large for 32 bits.
constexpr qint64 kLongestCheckMicros = 14'400'000'000;

[[noreturn]] void refuseProtocol() {
    throw ArcadeFormatError(ArcadeCheckCapture::kProtocol);
}

} // namespace

// The app version is left out, so a difference there does not break the guard.
bool ArcadeCheckInputs::samePlayer(const ArcadeCheckInputs& other) const {
    return playerId == other.playerId && definition.id == other.definition.id &&
           language == other.language && difficulty == other.difficulty;
}

ArcadeCheckCapture::ArcadeCheckCapture(ArcadeCheckInputs inputs, QString resultId)
    : inputs_(std::move(inputs)), resultId_(std::move(resultId)) {
    const ArcadeAssessmentDefinition* known =
        ArcadeAssessmentRepository::byId(inputs_.definition.id);
    if (!known || !known->playable() || !known->isBattery() ||
        (inputs_.language != u"en" && inputs_.language != u"af") || inputs_.difficulty < 1 ||
        inputs_.difficulty > 5 || inputs_.playerId.isEmpty())
        throw ArcadeArgumentError(kUnavailable);
    // Only the id of the caller's definition counts; the module list and protocol version used
    // from here on come from the catalogue.
    inputs_.definition = *known;
}

std::optional<ArcadeGameDefinition> ArcadeCheckCapture::nextModule() const {
    if (allCaptured())
        return std::nullopt;
    const ArcadeGameDefinition* game =
        ArcadeGameRepository::byId(inputs_.definition.modules.at(captured_.size()));
    if (!game)
        throw ArcadeStateError(QStringLiteral("No element"));
    return *game;
}

void ArcadeCheckCapture::follow(const ArcadeCheckInputs& current) {
    // Nothing sets the guard back, so returning to the first player does not revive the check.
    if (!inputs_.samePlayer(current))
        guard_ = false;
}

ArcadeGameSession ArcadeCheckCapture::normalised(const ArcadeGameSession& session,
                                                 const QString& gameId) const {
    ArcadeGameSession s = session;
    // Built from fixed parts, "r1" and "g1" giving "r1:g1", so a repeated round normalises to the
    // same form and capture can recognise it.
    s.sessionId = resultId_ + u':' + gameId;
    s.appVersion = inputs_.appVersion;
    s.extraMetrics.insert(QStringLiteral("assessmentModule"), ArcadeNumber(qint64(1)));
    return s.validated();
}

void ArcadeCheckCapture::testProtocol(const ArcadeGameSession& s, int position) const {
    const qint64 level = inputs_.difficulty;
    // Eight answers are required and the accuracy must follow from them: 6 correct means 0.75.
    if (s.attempts != 8 || s.correct + s.incorrect != s.attempts || !s.accuracy ||
        std::abs(*s.accuracy - double(s.correct) / 8.0) > kShareTolerance)
        refuseProtocol();
    if (s.durationMs <= 0 || s.durationMs > kLongestModuleMs)
        refuseProtocol();
    // One second of slack between clock and timer: a round spanning 60000 ms may claim up to 61000
    // ms.
    if (s.startedAt.millisecondsTo(s.completedAt) + 1000 < s.durationMs)
        refuseProtocol();
    if (s.measurementVersion != u"arcade-assessment-fixed-v1")
        refuseProtocol();
    if (s.metric(QStringLiteral("adaptiveDifficulty")) != 0.0 ||
        s.metric(QStringLiteral("finalDifficulty")) != double(level) || s.level != level)
        refuseProtocol();
    if (s.contentVersion != s.gameId + QStringLiteral("-v1"))
        refuseProtocol();
    const ArcadeGameDefinition* game = ArcadeGameRepository::byId(s.gameId);
    if (!game || s.skillResults.size() != game->skills.size())
        refuseProtocol();
    // The round has one accuracy, and every skill of the game must carry that same value.
    for (const QString& skill : game->skills) {
        const double* value = s.skillResults.find(skill);
        if (!value || std::abs(*value - *s.accuracy) > kShareTolerance)
            refuseProtocol();
    }
    if (position > 0 && !captured_.isEmpty()) {
        // The order of positions is checked only later in capture, so the index is capped. With
        // two rounds captured, position 1 compares with round 0 and position 5 with round 1.
        const qsizetype before = std::min<qsizetype>(position, captured_.size()) - 1;
        if (s.startedAt < captured_.at(before).completedAt)
            refuseProtocol();
        // The four hours run from the start of the first module to the end of this one, pauses
        // included.
        if (s.completedAt > captured_.front().startedAt.plusMicros(kLongestCheckMicros))
            refuseProtocol();
    }
}

void ArcadeCheckCapture::capture(const ArcadeGameSession& session, int position, bool screenOpen) {
    if (!screenOpen || !guard_ || !running_)
        throw ArcadeStateError(kPlayerChanged);
    if (position < 0 || position >= moduleCount())
        throw ArcadeFormatError(kMismatch);
    const QString& gameId = inputs_.definition.modules.at(position);
    if (session.gameId != gameId || session.playerId != inputs_.playerId ||
        session.language != inputs_.language)
        throw ArcadeFormatError(kMismatch);
    // Check rounds earn nothing, so a round carrying XP or currency is refused.
    if (session.difficulty != inputs_.difficulty || session.practiceXp != 0 ||
        session.xpEarned != 0 || session.razurEarnedUnits != 0)
        refuseProtocol();
    ArcadeGameSession s;
    try {
        s = normalised(session, gameId);
    } catch (const ArcadeFormatError&) {
        refuseProtocol();
    }
    // Runs before the position is looked at, so a faulty repeat gets the protocol error and not
    // kAlreadyDone.
    testProtocol(s, position);
    if (position < captured_.size()) {
        // Compared by saved form, which makes handing in the same round twice harmless while a
        // different round cannot replace the first.
        if (s.toJson().dump() == captured_.at(position).toJson().dump())
            return;
        throw ArcadeStateError(kAlreadyDone);
    }
    if (position > captured_.size())
        throw ArcadeStateError(kOutOfOrder);
    captured_.append(s);
}

ArcadeAssessmentResult ArcadeCheckCapture::buildResult() const {
    // The second test covers an empty module list, for which allCaptured would be true with 0 >=
    // 0.
    if (!allCaptured() || captured_.isEmpty())
        throw ArcadeStateError(QStringLiteral("Complete every check module first."));
    ArcadeAssessmentResult r;
    r.resultId = resultId_;
    r.playerId = inputs_.playerId;
    r.assessmentId = inputs_.definition.id;
    r.protocolVersion = inputs_.definition.protocolVersion;
    r.completedAt = captured_.back().completedAt;
    r.modules = captured_;
    return r.validated();
}

} // namespace tessaly::arcade
