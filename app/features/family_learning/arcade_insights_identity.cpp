/*
 * Works out which arcade journal belongs to a family player and reads a skill report from it. The
 * player's progress record decides the route: a student is answered from that record and the
 * host's slug, while a personal player may need a second request for its learning document.
 * Answers that contradict each other raise a format error before a journal is opened, because
 * guessing could show one child another child's results. The request's current callback is asked
 * again after each wait, and a false answer ends the work with an empty result instead of an
 * error.
 */
#include "app/features/family_learning/arcade_insights_identity.h"

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/learning_paths.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/features/gamification/reward_account_snapshot.h"

#include <QRegularExpression>
#include <QSet>

namespace tessaly::family {
namespace {

FamilyFormatError insightsIdentityRefused(const char* why) {
    return FamilyFormatError(QString::fromLatin1(why));
}

// The journal a personal player's learning document names: its one home reward id, else the
// learner id itself. Anything else among the aliases could be another child's journal.
QString learningIdentitySlug(const Json& document, const QString& playerId) {
    const QString learnerId = QStringLiteral("family_player:") + playerId;
    // Gives nothing for a missing or non-string member, so the comparisons below fail on it just
    // as they do on a wrong value.
    const auto text = [&](const char* key) -> std::optional<QString> {
        if (!document.is_object())
            return std::nullopt;
        const auto it = document.find(key);
        if (it == document.end() || !it->is_string())
            return std::nullopt;
        return json::toQString(*it);
    };
    const auto aliases = document.is_object() ? document.find("learnerAliases") : document.end();
    // The end test must stand before the uses of aliases, since the iterator may only be
    // dereferenced once the member is known to exist. A list of 32 entries still passes; 33 is
    // refused.
    if (text("version") != kLearningVersion || text("playerId") != playerId ||
        text("learnerId") != learnerId || aliases == document.end() || !aliases->is_array() ||
        aliases->size() > 32)
        throw insightsIdentityRefused("Invalid learning identity");
    bool listsLearner = false;
    // A set, so the same home id listed twice counts once. Two different home ids make the
    // identity ambiguous, as neither can be preferred.
    QSet<QString> homes;
    for (const Json& alias : *aliases) {
        if (!alias.is_string())
            throw insightsIdentityRefused("Invalid learning identity");
        const QString id = json::toQString(alias);
        if (id == learnerId)
            listsLearner = true;
        else if (gamification::isHomeRewardPlayer(id))
            homes.insert(id);
        else
            throw insightsIdentityRefused("Invalid learning identity");
    }
    // The learner's own id must be in the list even when a home id is there too; a home id alone
    // does not prove that the document is about this player.
    if (!listsLearner)
        throw insightsIdentityRefused("Invalid learning identity");
    if (homes.size() > 1)
        throw insightsIdentityRefused("Ambiguous learning identity");
    return homes.isEmpty() ? learnerId : *homes.cbegin();
}

} // namespace

std::optional<QString> studentInsightsSlug(const FamilyPlayer& player,
                                           const std::optional<QString>& arcadeSlug) {
    if (player.sourceKind != u"student" || !player.studentSlug || player.studentSlug->isEmpty())
        return std::nullopt;
    // With student slug "a" and aliases {"b"}, a host slug "b" is returned as it stands, while "c"
    // is ignored and "a" is returned. A foreign host slug is therefore no error.
    if (arcadeSlug &&
        (*arcadeSlug == *player.studentSlug || player.studentAliases.contains(*arcadeSlug)))
        return *arcadeSlug;
    return *player.studentSlug;
}

QCoro::Task<std::optional<QString>> resolveArcadeInsightsSlug(ArcadeInsightsIdentityRequest r) {
    auto reading = r.repository->progress(r.familyId, r.playerId);
    const FamilyPlayer player = co_await std::move(reading);
    // Tested before the answer is judged, so an asker that has gone gets an empty result even if
    // the answer would have been refused.
    if (!r.current())
        co_return std::nullopt;
    if (player.playerId != r.playerId)
        throw insightsIdentityRefused("Another player answered");
    // A student is settled here without the second request; the learning document is read for
    // personal players only.
    if (player.sourceKind == u"student") {
        auto slug = studentInsightsSlug(player, r.arcadeSlug);
        if (!slug)
            throw insightsIdentityRefused("A student without a slug");
        co_return slug;
    }
    if (player.sourceKind != u"personal")
        throw insightsIdentityRefused("Unknown player source");
    // Needs at least one digit after the colon: "arcade_player:12" matches, "arcade_player:" does
    // not. Being static, the pattern is built once.
    static const QRegularExpression arcadePlayer(QStringLiteral("^arcade_player:\\d+$"));
    // The host's slug is taken directly only if the host and the progress record name the same
    // personal player. The leading test keeps an absent host id from counting as a match.
    if (r.personalLocalId && player.personalLocalId == r.personalLocalId && r.arcadeSlug &&
        arcadePlayer.match(*r.arcadeSlug).hasMatch()) {
        std::optional<QString> own = r.arcadeSlug;
        co_return own;
    }
    auto asking = r.repository->request(learningParentPath(r.familyId, r.playerId));
    const Json document = co_await std::move(asking);
    if (!r.current())
        co_return std::nullopt;
    std::optional<QString> named = learningIdentitySlug(document, r.playerId);
    co_return named;
}

QCoro::Task<std::optional<ArcadeInsightsRead>>
readArcadeInsights(ArcadeInsightsIdentityRequest request,
                   std::shared_ptr<arcade::ArcadeJournals> journals) {
    // Copied out first, because the request is moved into the resolver on the next line and the
    // callback is still needed after each later wait.
    const std::function<bool()> current = request.current;
    auto resolving = resolveArcadeInsightsSlug(std::move(request));
    const std::optional<QString> slug = co_await std::move(resolving);
    // An empty slug here means that the asker stopped being current while resolving; identity
    // problems arrive as exceptions and pass through to the caller.
    if (!slug || !current())
        co_return std::nullopt;
    auto opening = arcade::ArcadePlatformStore::forPlayer(journals, *slug);
    const arcade::ArcadePlatformStore store = co_await std::move(opening);
    if (!current())
        co_return std::nullopt;
    auto reading = store.load();
    arcade::ArcadePlatformSnapshot snapshot = co_await std::move(reading);
    if (!current())
        co_return std::nullopt;
    // The report has to be made before the snapshot is moved into the shared pointer below; after
    // the move there would be nothing dependable left to report on.
    auto report = arcade::ArcadeSkillInsightsService::report(
        arcade::ArcadeInsightScope(store.ownerScope(), store.playerSlug()), snapshot);
    std::optional<ArcadeInsightsRead> read = ArcadeInsightsRead{
        *slug, std::make_shared<const arcade::ArcadePlatformSnapshot>(std::move(snapshot)),
        std::move(report)};
    co_return read;
}

} // namespace tessaly::family
