#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/lumarok/lumarok_rule.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::arcade {
class StoreAssetCache;
}

namespace tessaly::gamification {

class DiscoverySky;
class DiscoveryRevealEffect;

// One card of a reveal page: its text and icon.
struct LumarokRewardCard {
    QString text;
    int icon; // a lumarok_look::Icon
};

// The full-screen page that celebrates new discoveries one XP level at a time. It closes with a
// world id (the learner chose to explore it) or with nothing; a change of the session scope
// closes it with nothing.
class LumarokReveal : public QWidget {
    Q_OBJECT
public:
    using Group = QList<LumarokRule>;
    // Records one group as seen; a failure leaves the page on the group.
    using Acknowledge = std::function<QCoro::Task<void>(Group)>;
    static constexpr int kAnimationMs = 1800;
    static constexpr int kMaxWidth = 620;

    LumarokReveal(QList<Group> groups, Acknowledge acknowledge, arcade::StoreAssetCache* artwork,
                  QWidget* parent = nullptr);
    ~LumarokReveal() override;

    // The texts of one group's page.
    static QString counterText(int index, int count);
    static QList<LumarokRewardCard> rewardCards(const Group& group);
    static QString mainLabel(const Group& group, bool last);
    static std::optional<QString> closingWorld(const Group& group);
    // The art's effect value for the animation value t.
    static double effectValue(double t);

    int index() const { return index_; }
    bool busy() const { return busy_; }
    double animationValue() const { return t_; }
    // Sets the animation value; hold also stops the animation there (the benchmark and the
    // screenshots look at one moment).
    void setAnimationValue(double t);
    void hold(double t);
    // The low-power look of the sky (from the capability flag unless set).
    void setLowPower(bool lowPower);
    bool closed() const { return closed_; }
    // The page's result once it closed: a world id or an invalid value.
    QVariant result() const { return result_; }

    void pressMain();
    void pressLater();

signals:
    void finished(QVariant worldId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void play();
    void close(QVariant worldId);
    async::OwnedTask acknowledge(bool later);

    QList<Group> groups_;
    Acknowledge acknowledge_;
    arcade::StoreAssetCache* artwork_ = nullptr;
    int index_ = 0;
    bool busy_ = false;
    bool closed_ = false;
    bool shownOnce_ = false;
    int revision_;
    double t_ = 0;
    int artSize_ = 0;
    QVariant result_;
    QMetaObject::Connection revisionWatch_;
    QVariantAnimation animation_;
    DiscoverySky* sky_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    DiscoveryRevealEffect* effect_ = nullptr;
    QPushButton* main_ = nullptr;
    QPushButton* later_ = nullptr;
};

} // namespace tessaly::gamification
