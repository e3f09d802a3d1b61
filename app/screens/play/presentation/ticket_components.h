#pragma once

#include "app/features/gamification/rewards/section_reward_feedback.h"

#include <QFrame>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace tessaly::play {

// The panel above a ride's tickets: the train's call, the progress strip and the stars.
class TicketAdventureHeader : public QFrame {
    Q_OBJECT
public:
    enum class Segment { done, current, toCome };

    TicketAdventureHeader(int ticketNumber, int ticketCount, int stars, bool answering,
                          QWidget* parent = nullptr);

    const QList<Segment>& segments() const { return segments_; }
    // What screen readers read instead of the segments.
    QString stripLabel() const;
    QString promptText() const;
    QString countText() const;

private:
    QList<Segment> segments_;
    int ticketNumber_;
    int ticketCount_;
    int stars_;
    bool answering_;
};

// The card shown when a pass is over: the summary, the reward, the stars, the score and the
// three ways on.
class TicketRideComplete : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<QString> message;
        std::optional<gamification::SectionRewardFeedback> rewardFeedback;
        bool practice = false;
        int correct = 0;
        int total = 0;
        std::function<void()> keepRiding;
        std::function<void()> adjust;
        std::function<void()> back;
    };
    explicit TicketRideComplete(Inputs inputs, QWidget* parent = nullptr);

    static int percentage(int correct, int total);
    QString summaryText() const;
    QString scoreLine() const;
    bool showsPracticeLine() const { return in_.practice; }
    int filledStars() const { return in_.correct; }
    int outlinedStars() const { return std::max(0, in_.total - in_.correct); }
    // What screen readers read instead of the stars.
    QString starsLabel() const;

private:
    Inputs in_;
};

// The steam over the farm-train background: ten puffs from the chimney for 3.2 s each time the
// count of completed passes rises; none under reduced motion. Takes no input.
class TicketTrainSteam : public QWidget {
    Q_OBJECT
public:
    enum class Fit { fitWidth, cover };
    struct Puff {
        QPointF centre;
        double radius;
        double opacity;
    };
    static constexpr double kArtWidth = 1536;
    static constexpr double kArtHeight = 1024;
    static constexpr QPointF kChimney{1030, 458};
    static constexpr int kDurationMs = 3200;

    explicit TicketTrainSteam(QWidget* parent = nullptr);
    ~TicketTrainSteam() override;

    // A new build of the layer: the steam starts when the count differs from the previous one.
    void update(int trigger, Fit fit);
    double value() const;
    bool running() const;
    // Moves the steam to v (tests and frame benchmarks).
    void setValue(double v);

    // Where the art's 1536 x 1024 lands in a layer, drawn at bottom centre with the fit: the
    // source rectangle of the art and the target rectangle of the layer.
    static std::pair<QRectF, QRectF> artPlacement(QSizeF layer, Fit fit);
    // The puffs drawn at value v; none unless 0 < v < 1.
    static QList<Puff> puffs(QSizeF layer, Fit fit, double v);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QVariantAnimation* controller();

    QVariantAnimation* controller_ = nullptr;
    std::optional<int> trigger_;
    Fit fit_ = Fit::cover;
    double value_ = 0;
};

} // namespace tessaly::play
