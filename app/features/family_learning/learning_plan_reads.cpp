/*
 * Gathers what a parent's learning plan shows from two sources. readLearningPlan() asks the
 * repository for progress and results at the same time and treats only progress as essential,
 * while learningPlanSuggestions() works from the local arcade journal and lets its failures reach
 * the caller.
 */
#include "app/features/family_learning/learning_plan_reads.h"

#include "app/core/errors.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_core/learning_paths.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"

namespace tessaly::family {

namespace {

QCoro::Task<std::optional<LearningResultsDocument>>
learningPlanResults(std::shared_ptr<FamilyRepository> repository, QString path) {
    // Request and parsing failures alike become an empty result, so the caller can await this task
    // without a handler of its own.
    try {
        auto asking = repository->request(learningResultsPath(path));
        const Json answer = co_await std::move(asking);
        std::optional<LearningResultsDocument> read = learningResultsFromJson(answer);
        co_return read;
    } catch (...) {
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<LearningPlanRead> readLearningPlan(std::shared_ptr<FamilyRepository> repository,
                                               QString familyId, QString playerId) {
    const QString path = learningParentPath(familyId, playerId);
    // Both start now; the results are awaited only after the progress.
    auto results = learningPlanResults(repository, path);
    auto progress = repository->progress(familyId, playerId);
    // The failure is kept instead of thrown at once, so the results task is also finished before
    // the caller hears of it. A progress error wins over whatever the results gave.
    std::exception_ptr failure;
    LearningPlanRead read;
    try {
        read.player = co_await std::move(progress);
    } catch (...) {
        failure = std::current_exception();
    }
    read.results = co_await std::move(results);
    if (failure)
        std::rethrow_exception(failure);
    read.resultsFailed = !read.results.has_value();
    co_return read;
}

QString learningPlanLanguage(const QString& playerLanguage) {
    const QString l = playerLanguage.toLower();
    // "AF" and "Afrikaans" give "af"; an empty or unknown language gives "en".
    return l == u"af" || l == u"afrikaans" ? QStringLiteral("af") : QStringLiteral("en");
}

QCoro::Task<QList<arcade::ArcadeRecommendation>>
learningPlanSuggestions(std::shared_ptr<arcade::ArcadeJournals> journals, FamilyPlayer player) {
    // A student is found by slug, other players by a prefixed id: playerId "p7" gives
    // "family_player:p7".
    const QString slug = player.sourceKind == u"student"
                             ? player.studentSlug.value_or(QString())
                             : QStringLiteral("family_player:") + player.playerId;
    // The prefix makes the slug non-empty even without an id, so playerId is tested by itself.
    if (slug.isEmpty() || player.playerId.isEmpty() || !journals)
        throw FamilyFormatError(QStringLiteral("learning plan: no journal for this player"));
    auto opening = arcade::ArcadePlatformStore::forPlayer(journals, slug);
    const arcade::ArcadePlatformStore store = co_await std::move(opening);
    const auto progress = arcade::DevelopmentalProgressStore::besideJournal(journals, store);
    auto loading = progress.load();
    const QList<arcade::DevelopmentalProgress> rows = co_await std::move(loading);
    arcade::ArcadeProfile profile;
    // The profile is built here from the player's language and a fixed difficulty of 1; what sets
    // players apart beyond that is their progress rows.
    profile.language = learningPlanLanguage(player.language);
    profile.preferredDifficulty = 1;
    QList<arcade::ArcadeRecommendation> found =
        arcade::DevelopmentalSelector::recommend(profile, rows, 100);
    co_return found;
}

} // namespace tessaly::family
