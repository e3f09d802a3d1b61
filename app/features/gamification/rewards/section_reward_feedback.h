#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::gamification {

// The reward state of one finished lesson section: a status line, the confirmed XP and Razur or
// the device's estimate while the confirmation is outstanding, and whether the burst is due.
// Copies share one value (the late `latest` and the flight are seen through every copy). A
// pending feedback and the feedback that replaces it share one flight, so a due celebration
// plays once, by whichever is on screen when the burst asks.
class SectionRewardFeedback {
public:
    // The celebration mark several feedbacks may share.
    struct Flight {
        bool celebrate = false;
    };

    // A plain feedback: no amounts, nothing due, nothing to follow.
    explicit SectionRewardFeedback(QString message);
    static SectionRewardFeedback earned(QString message, qint64 xp, qint64 razurUnits,
                                        bool celebrate);
    // With a confirmation, `next` delivers the confirmed feedback (taking over this one's flight)
    // or, when the confirmation fails, an equal estimate that keeps this one's flight.
    static SectionRewardFeedback
    pending(QString message, qint64 xp, qint64 razurUnits, bool celebrate = false,
            std::optional<QCoro::Task<SectionRewardFeedback>> confirmation = std::nullopt);

    const QString& message() const;
    qint64 xpAwarded() const;
    qint64 rudovIzuzoveDaded() const;
    qint64 pendingXp() const;
    qint64 pendingRazurUnits() const;
    bool isPending() const;
    bool celebrate() const;

    bool hasNext() const;
    // Waits for the follow-up; only when hasNext().
    QCoro::Task<SectionRewardFeedback> next() const;
    std::optional<SectionRewardFeedback> latest() const;

    bool showsBurst() const;
    // True exactly once per flight, and only when the burst shows; clears the mark either way.
    bool takeFlight() const;
    // The identity of the flight, shared with a replacing feedback.
    const Flight* flight() const;
    // The same value (not only equal fields).
    bool sameAs(const SectionRewardFeedback& other) const { return d_ == other.d_; }

    struct Data;

private:
    explicit SectionRewardFeedback(std::shared_ptr<Data> d) : d_(std::move(d)) {}
    // Runs on its own for as long as the confirmation takes; holds only the feedback's data.
    static QCoro::Task<void> listen(std::shared_ptr<Data> d,
                                    QCoro::Task<SectionRewardFeedback> confirmation);
    std::shared_ptr<Data> d_;
};

} // namespace tessaly::gamification
