#pragma once

#include "app/features/memory/memory_records.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::arcade {
class ArcadeCloudService;
}

namespace tessaly::gamification {

// The Daroru Vera's reward flow over the arcade cloud service's Memory rounds and journal: a
// board issued for the player's rewards account (its scope read with `scope`), its turns
// journalled, settled. `arcadeStage` and `nativeContent` are the stage binding and content
// reference of a staged board as compact JSON, empty for none (RewardFormatError when they are
// no JSON object).
std::shared_ptr<memory::MemoryRewards>
cloudMemoryRewards(QString player, arcade::ArcadeCloudService& cloud,
                   std::function<QCoro::Task<std::optional<QString>>()> scope, QString arcadeStage,
                   QString nativeContent);

} // namespace tessaly::gamification
