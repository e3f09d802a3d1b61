/*
 * Gives spelling tests a session whose time, storage, assets and owner scope are all under the
 * test's control. Timers made by services() land on one shared TimerBoard, so nothing elapses
 * until the test calls fire(). For reward lessons, rewardSession() registers the word list and
 * stores the lesson in the journal, and attempt() then wraps that session with callbacks that read
 * the fixture's fields at the moment they run. Those callbacks capture the fixture, so nothing
 * built from them may run after it is gone.
 */
#pragma once

#include "app/core/async.h"
#include "app/core/utf8_text.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "app/features/gamification/rewards/spelling_reward_attempt.h"
#include "app/features/spelling/state/spelling_session.h"
#include "app/features/stories/word_loader.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"
#include "tests/support/lesson_reward_documents.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tessaly::spelling::test {

// Timers the test fires by hand, in the order they were started.
struct TimerBoard {
    struct Pending {
        // Serves as an identity only: drop() compares the address and does not read through it.
        const void* owner;
        int ms;
        std::function<void()> fire;
    };
    std::vector<Pending> pending;
    // Keeps the length of each timer started, also after it fired or was dropped, so a test can
    // check the whole sequence of starts.
    std::vector<int> started;

    void drop(const void* owner) {
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [owner](const Pending& p) { return p.owner == owner; }),
                      pending.end());
    }
    // The next pending timer's length, or -1.
    int next() const { return pending.empty() ? -1 : pending.front().ms; }
    // Runs the timer that was started first, whatever its length: with 500 started before 100, the
    // 500 goes first. Returns false when nothing is pending.
    bool fire() {
        if (pending.empty())
            return false;
        // The callback is moved out and its entry erased before the call, because the callback may
        // itself start or cancel timers and so change the vector. A timer it starts joins the end
        // of the queue.
        auto fire = std::move(pending.front().fire);
        pending.erase(pending.begin());
        fire();
        return true;
    }
};

class BoardTimer : public SpellingTimer {
public:
    explicit BoardTimer(std::shared_ptr<TimerBoard> board) : board_(std::move(board)) {}
    // Without this drop the board would keep a callback for a timer that no longer exists, and a
    // later fire() would run it.
    ~BoardTimer() override { board_->drop(this); }
    void start(int ms, std::function<void()> fire) override {
        // A restart replaces the earlier wait, so one timer has at most one pending entry, and it
        // moves to the back of the order.
        board_->drop(this);
        board_->pending.push_back({this, ms, std::move(fire)});
        board_->started.push_back(ms);
    }
    void cancel() override { board_->drop(this); }

private:
    std::shared_ptr<TimerBoard> board_;
};

const QString kOwner = QStringLiteral(R"(["u1","t1","c1"])");

// A temporary database and asset folder, timers the test fires, the answer cues heard, and a
// reward lesson over the real journal whose spelling list the test gives.
struct SpellingFixture : tessaly::test::ProcessStateFixture {
    tessaly::test::TempDatabase db;
    QTemporaryDir bundle;
    std::shared_ptr<TimerBoard> timers = std::make_shared<TimerBoard>();
    QList<bool> cues;
    std::unique_ptr<gamification::LessonRewardJournal> journal;
    QHash<QString, QByteArray> assets;
    // What the attempt's scope check reports. It starts as the owner the session is saved under; a
    // test can change it to let the attempt see another one.
    QString scope = kOwner;
    int submits = 0;
    // While set, the attempt's scope check waits for it to open.
    std::shared_ptr<async::Gate> hold;

    // The database must be open and its game progress table ensured before the journal is built
    // over the same helper.
    void SetUp() override {
        tessaly::test::ProcessStateFixture::SetUp();
        utils::AssetManifestCache::setBundleFolder(bundle.path());
        tessaly::test::runTask(db.helper().open());
        tessaly::test::runTask(db.helper().ensureGameProgressTable());
        journal = std::make_unique<gamification::LessonRewardJournal>(db.helper(), nullptr);
    }
    void TearDown() override {
        // The journal goes first because it was built on the database helper, which is a member
        // and lives until the fixture itself is destroyed.
        journal.reset();
        utils::AssetManifestCache::resetForTests();
        tessaly::test::ProcessStateFixture::TearDown();
    }

    void writeAsset(const QString& path, const QByteArray& bytes) {
        const QString file = QDir(bundle.path()).filePath(path);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        // A failed assertion here leaves only this helper; the calling test goes on, with the
        // failure recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray listOf(const QStringList& words) {
        return words.join(QLatin1Char('\n')).toUtf8();
    }

    SpellingSessionServices services() {
        SpellingSessionServices s;
        // Each call makes a new store over the same database, so results written through one can
        // be seen through rows().
        s.results = [this]() -> std::shared_ptr<SpellingResultStore> {
            return std::make_shared<DatabaseSpellingResults>(db.helper());
        };
        s.loadWords = &loadWordsFromSplFile;
        s.answerCue = [this](bool correct) { cues.append(correct); };
        // The factory holds its own share of the board rather than going through the fixture, so
        // the timers it makes keep the board alive.
        std::shared_ptr<TimerBoard> board = timers;
        s.timers = [board] { return std::make_unique<BoardTimer>(board); };
        return s;
    }

    // A reward lesson on "KITE" whose spelling list is `words` with as many questions.
    gamification::LessonRewardSession rewardSession(const QStringList& words,
                                                    const std::string& id = "s1") {
        const Json manifest = tessaly::test::lessonManifest({"spelling"});
        const QByteArray list = listOf(words);
        // The stored bytes are the very ones hashed below, so the document's checksum matches what
        // the attempt's asset lookup returns.
        assets.insert(gamification::lessonAssetPath(manifest, s("spelling")), list);
        Json doc = tessaly::test::serverLessonSession(manifest, id);
        doc["assessments"]["spelling"]["assetSha256"] =
            QCryptographicHash::hash(list, QCryptographicHash::Sha256).toHex().toStdString();
        // Counts the words as given, repeats included: {"cat", "Cat"} gives 2 although the two
        // differ only in case.
        doc["assessments"]["spelling"]["questionCount"] = words.size();
        const auto account = gamification::RewardAccountSnapshot::fromJson(
            tessaly::test::rewardAccountDocument(), "ana", "t1");
        auto session = gamification::LessonRewardSession::parse(
            doc, account, std::nullopt, manifest, kOwner, QString::fromStdString(id));
        // The journal holds the session before the caller gets it, under the same owner, student
        // name and id used to parse it.
        tessaly::test::runTask(
            journal->save(kOwner, "ana", QString::fromStdString(id), session.toJson()));
        return session;
    }
    std::shared_ptr<gamification::SpellingRewardAttempt>
    attempt(const gamification::LessonRewardSession& session) {
        return std::make_shared<gamification::SpellingRewardAttempt>(
            *journal,
            [this](QString) -> QCoro::Task<gamification::SectionRewardFeedback> {
                ++submits;
                co_return gamification::SectionRewardFeedback(s("Spelling section saved"));
            },
            session, "ana",
            [this]() -> QCoro::Task<std::optional<QString>> {
                // The local copy keeps the gate alive while the coroutine waits, even if the test
                // clears or replaces hold in the meantime.
                if (std::shared_ptr<async::Gate> gate = hold)
                    co_await gate->wait();
                // Read after the wait, so a scope the test changes while the gate is closed is the
                // one reported.
                const std::optional<QString> key = scope;
                co_return key;
            },
            [this](QString key) -> QCoro::Task<std::optional<QByteArray>> {
                // A path that was not registered gives nullopt, which stays distinct from a
                // registered list with no bytes.
                const auto it = assets.constFind(key);
                const std::optional<QByteArray> bytes =
                    it == assets.constEnd() ? std::nullopt : std::optional(*it);
                co_return bytes;
            });
    }

    QList<QVariantMap> rows() {
        return db.rows(s("SELECT * FROM results WHERE type = 'spelling' ORDER BY id"));
    }
};

} // namespace tessaly::spelling::test
