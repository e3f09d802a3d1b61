/*
 * Supplies the perception tests with a reward lesson whose section save, owner key and asset bytes
 * are answered in memory, while the journal itself writes to the test database. A test first calls
 * session(), which builds the lesson, registers its asset and stores it, and then passes the
 * result to attempt(). The callbacks given to the attempt read the fixture when they are called,
 * so changing `assets` or `failSubmits` afterwards still takes effect.
 */
#pragma once

#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "app/features/gamification/rewards/spelling_reward_attempt.h"
#include "tests/reading/perception_fixture.h"
#include "tests/support/lesson_reward_documents.h"

#include <QCryptographicHash>
#include <QHash>

namespace tessaly::reading::test {

// A reward lesson over the real journal whose module was issued for a file the test gives; the
// hub's section save counts its calls and fails while `failSubmits` is above zero.
struct RewardedPerception : PerceptionScreens {
    static inline const QString kOwner = QStringLiteral(R"(["u1","t1","c1"])");
    std::unique_ptr<gamification::LessonRewardJournal> journal;
    QHash<QString, QByteArray> assets;
    int submits = 0;
    int failSubmits = 0;

    void SetUp() override {
        PerceptionScreens::SetUp();
        tessaly::test::runTask(db.helper().ensureGameProgressTable());
        journal = std::make_unique<gamification::LessonRewardJournal>(db.helper(), nullptr);
    }
    void TearDown() override {
        // The harness goes before the journal, so no screen is left holding an attempt built on a
        // destroyed journal.
        harness.reset();
        journal.reset();
        PerceptionScreens::TearDown();
    }
    // A session whose `module` was issued for `bytes` with `questions` questions.
    gamification::LessonRewardSession session(const QString& module, const QByteArray& bytes,
                                              int questions) {
        const Json manifest = tessaly::test::lessonManifest({module});
        Json doc = tessaly::test::serverLessonSession(manifest, "s1", questions);
        const std::string m = module.toStdString();
        // The key is the asset path without anything from '#' on, and the asset callback of
        // attempt() must be asked for exactly this key to find the bytes.
        assets.insert(gamification::lessonAssetPath(manifest, module).section(u'#', 0, 0), bytes);
        // Hashing the same bytes that went into `assets` makes the session and the file agree;
        // replacing the entry later produces a mismatch.
        doc["assessments"][m]["assetSha256"] =
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
        doc["assessments"][m]["questionCount"] = questions;
        const auto account = gamification::RewardAccountSnapshot::fromJson(
            tessaly::test::rewardAccountDocument(), "ana", "t1");
        auto s = gamification::LessonRewardSession::parse(doc, account, std::nullopt, manifest,
                                                          kOwner, QStringLiteral("s1"));
        tessaly::test::runTask(journal->save(kOwner, "ana", QStringLiteral("s1"), s.toJson()));
        return s;
    }
    std::shared_ptr<gamification::SpellingRewardAttempt>
    attempt(const gamification::LessonRewardSession& s, const QString& module) {
        return std::make_shared<gamification::SpellingRewardAttempt>(
            *journal,
            [this](QString) -> QCoro::Task<gamification::SectionRewardFeedback> {
                // Counted before the failure check, so failed calls are included: with
                // `failSubmits` at 2, two calls throw, the third succeeds and `submits` is 3.
                ++submits;
                if (failSubmits > 0) {
                    --failSubmits;
                    throw std::runtime_error("the section could not be saved");
                }
                co_return gamification::SectionRewardFeedback(QStringLiteral("Section saved"));
            },
            s, "ana",
            []() -> QCoro::Task<std::optional<QString>> {
                const std::optional<QString> key = kOwner;
                co_return key;
            },
            [this](QString key) -> QCoro::Task<std::optional<QByteArray>> {
                // A key that was never registered gives nullopt, which stands for an absent asset
                // and differs from an empty file.
                const auto it = assets.constFind(key);
                const std::optional<QByteArray> bytes =
                    it == assets.constEnd() ? std::nullopt : std::optional(*it);
                co_return bytes;
            },
            module);
    }
};

} // namespace tessaly::reading::test
