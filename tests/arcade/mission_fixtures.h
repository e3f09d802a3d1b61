/*
 * Lets a test drive a mission step by step without real time or a network, through a clock moved
 * by hand, a reward round that can be held or made to fail, and a harness that supplies inputs and
 * callbacks. The harness gives its clock to each mission it makes, so advancing the clock runs the
 * mission's timers. Cues, audio switches and stored sessions collect in the harness, reward calls
 * in the fake. The harness must outlive the missions it makes, because their callbacks point into
 * it.
 */
#pragma once

#include "app/core/async.h"
#include "app/core/errors.h"
#include "app/features/gamification/arcade/missions/mission_flow.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace tessaly::test {

// A clock that moves only when told; the pending timer fires when its time is reached.
class ManualMissionClock : public arcade::MissionClock {
public:
    qint64 nowMs() const override { return now_; }
    void schedule(qint64 delayMs, std::function<void()> fire) override {
        // One timer at most is pending: a new one replaces the old. A negative delay counts as
        // zero, so it is due at once but still waits for the next advance.
        due_ = now_ + std::max<qint64>(0, delayMs);
        fire_ = std::move(fire);
    }
    void cancel() override {
        due_.reset();
        fire_ = nullptr;
    }
    bool scheduled() const override { return due_.has_value(); }
    arcade::ArcadeTime wallNow() const override {
        return arcade::ArcadeTime::fromMicros(1'767'225'600'000'000 + now_ * 1000);
    }
    // The time left on the pending timer.
    std::optional<qint64> remaining() const {
        return due_ ? std::optional<qint64>(*due_ - now_) : std::nullopt;
    }
    void advance(qint64 ms) {
        const qint64 target = now_ + ms;
        // Runs each timer due by the target, including ones a callback schedules on the way.
        // During a callback the clock shows that timer's due time: from 0 with a timer at 1840,
        // advance(2000) fires at 1840, and a new 100 ms timer then fires at 1940 in the same call.
        while (due_ && *due_ <= target) {
            now_ = *due_;
            // Cleared before the callback runs, since the callback may schedule the next timer and
            // must not have it wiped afterwards.
            due_.reset();
            const auto fire = std::exchange(fire_, nullptr);
            fire();
        }
        now_ = target;
    }

private:
    qint64 now_ = 0;
    std::optional<qint64> due_;
    std::function<void()> fire_;
};

// A reward round whose every step can be held or made to fail.
class FakeMissionRewards : public arcade::MissionRewards {
public:
    QList<arcade::ArcadeMissionTrial> trials; // issued when not empty
    std::optional<arcade::MissionRewardResult> reward;
    std::optional<QString> rewardNotice;
    int failPrepare = 0;
    int failRecord = 0;
    std::optional<QString> failFinishWith;
    std::shared_ptr<async::Gate> holdPrepare;
    std::shared_ptr<async::Gate> holdFinish;
    std::vector<std::tuple<int, QString, std::optional<QString>>> recorded;
    int prepares = 0;
    int finishes = 0;
    int recoveries = 0;

    QCoro::Task<void> prepare(QString, arcade::MissionSelection selection) override {
        ++prepares;
        selections.push_back(selection);
        issued_ = false;
        settled_.reset();
        // The local copy keeps the gate alive while waiting, even if the test resets holdPrepare
        // meanwhile. A failure is thrown only after the gate opens, so both can be combined.
        if (const auto gate = holdPrepare) {
            auto opened = gate->wait();
            co_await std::move(opened);
        }
        if (failPrepare > 0) {
            --failPrepare;
            throw TessalyException(QStringLiteral("offline"));
        }
        issued_ = !trials.isEmpty();
    }
    QCoro::Task<void> record(int index, QString trialId, std::optional<QString> choice) override {
        // Logged before the failure check, so a refused attempt and its retry both appear in the
        // list.
        recorded.emplace_back(index, trialId, choice);
        if (failRecord > 0) {
            --failRecord;
            throw TessalyException(QStringLiteral("journal full"));
        }
        co_return;
    }
    QCoro::Task<void> finish() override {
        ++finishes;
        if (const auto gate = holdFinish) {
            auto opened = gate->wait();
            co_await std::move(opened);
        }
        if (failFinishWith) {
            const QString text = *failFinishWith;
            // Used up by one failure, so a second finish goes through and sets the result.
            failFinishWith.reset();
            throw TessalyException(text);
        }
        settled_ = reward;
        co_return;
    }
    void recoverInBackground() override { ++recoveries; }
    bool issued() const override { return issued_; }
    QList<arcade::ArcadeMissionTrial> issuedTrials() const override { return trials; }
    QStringList issuedTrialIds() const override {
        QStringList ids;
        for (qsizetype i = 0; i < trials.size(); ++i)
            ids << QStringLiteral("trial_") + QString::number(i);
        return ids;
    }
    std::optional<arcade::MissionRewardResult> result() const override { return settled_; }
    std::optional<QString> notice() const override { return rewardNotice; }

    std::vector<arcade::MissionSelection> selections;

private:
    bool issued_ = false;
    std::optional<arcade::MissionRewardResult> settled_;
};

// A mission with a manual clock, a seeded source and a log of its cues.
struct MissionHarness {
    std::shared_ptr<ManualMissionClock> clock = std::make_shared<ManualMissionClock>();
    // Fixed seed, so what is drawn from this source repeats on each run.
    QRandomGenerator random{42};
    QStringList cues;
    QList<bool> audio;
    bool reduceMotion = false;
    std::vector<arcade::ArcadeGameSession> stored;
    int failSaves = 0;
    qint64 practiceXp = 12;

    arcade::MissionInputs inputs(const QString& game, int level = 2) {
        arcade::MissionInputs in;
        in.gameId = game;
        in.skills = {QStringLiteral("inhibition")};
        in.studentSlug = QStringLiteral("kiran-naidoo");
        in.level = level;
        // A failed save stores nothing and uses up one of failSaves, so stored holds only the
        // sessions whose save succeeded.
        in.onFinished = [this](arcade::ArcadeGameSession s) -> QCoro::Task<qint64> {
            if (failSaves > 0) {
                --failSaves;
                throw TessalyException(QStringLiteral("disk full"));
            }
            stored.push_back(s);
            co_return practiceXp;
        };
        return in;
    }
    arcade::MissionRuntime runtime() {
        arcade::MissionRuntime r;
        r.clock = clock;
        r.random = &random;
        r.reduceMotion = [this] { return reduceMotion; };
        r.cue = [this](const QString& cue) { cues << cue; };
        r.setAudioActive = [this](bool on) { audio << on; };
        return r;
    }
    std::unique_ptr<arcade::MissionFlow> flow(arcade::MissionInputs in) {
        return std::make_unique<arcade::MissionFlow>(std::move(in), runtime());
    }
};

// Eight issued trials of the colour game: the answer is the option "right".
inline QList<arcade::ArcadeMissionTrial> issuedTrials(int count = 8) {
    QList<arcade::ArcadeMissionTrial> trials;
    for (int i = 0; i < count; ++i) {
        arcade::ArcadeMissionTrial t;
        t.prompt = QStringLiteral("Which is right? ") + QString::number(i);
        t.options = {QStringLiteral("right"), QStringLiteral("wrong")};
        t.answer = QStringLiteral("right");
        trials.append(t);
    }
    return trials;
}

} // namespace tessaly::test
