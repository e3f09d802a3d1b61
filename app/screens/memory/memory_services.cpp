/*
 * Two adapters give the Memory game its audio and its XP booking. The audio controller passes its
 * actions to the shared game controller together with Memory's settings key. The booking forwards
 * each finished board to the arcade XP store, which it shares and keeps alive.
 */
#include "app/screens/memory/memory_services.h"

#include "app/features/gamification/arcade/razur_store.h"

#include <stdexcept>

namespace tessaly::screens {

MemoryAudioController::MemoryAudioController(CueAction playCue, Action startMusic, Action stopMusic,
                                             std::shared_ptr<Preferences> preferences,
                                             QObject* parent)
    : play::GameAudioController(std::move(playCue), std::move(startMusic), kSettingsKey,
                                std::move(stopMusic), std::move(preferences), true, parent) {}

namespace {

class ArcadeMemoryXpBooking : public memory::MemoryXpBooking {
public:
    explicit ArcadeMemoryXpBooking(std::shared_ptr<arcade::ArcadeXpStore> xp) : xp_(std::move(xp)) {
        // Tests the member, since the parameter has already been moved from here.
        if (!xp_)
            throw std::invalid_argument("the Memory booking needs the arcade XP store");
    }

private:
    QCoro::Task<bool> book(QString eventId, QString playerSlug, Json metrics,
                           db::DBHelper::GameProgressUpdate update, qint64 xp) override {
        // The game id is fixed here; the rest goes on unchanged. The store's answer is returned as
        // it is, and its exceptions reach the caller.
        auto award =
            xp_->applyEvent(memory::MemoryProgressStore::kGameId, std::move(metrics),
                            std::move(eventId), std::move(playerSlug), std::move(update), xp);
        const bool added = co_await std::move(award);
        co_return added;
    }

    std::shared_ptr<arcade::ArcadeXpStore> xp_;
};

} // namespace

std::shared_ptr<memory::MemoryXpBooking>
arcadeMemoryXpBooking(std::shared_ptr<arcade::ArcadeXpStore> xp) {
    return std::make_shared<ArcadeMemoryXpBooking>(std::move(xp));
}

} // namespace tessaly::screens
