#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::arcade {

// Whether the player has finished mission rounds of the reward scope whose reward the service
// has not settled yet.
QCoro::Task<bool> missionRewardsPending(db::DBHelper& database, QString scopeKey, QString slug);

} // namespace tessaly::arcade
