#pragma once

#include "app/api/node_api_client.h"
#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace tessaly::parent {

// The result rows of one completed home lesson in the local result-row shape, marked as remote
// (`source` "remote_home_task", ids "remote:<assignment>:<n>"): the report rows it carries, or
// one row built from its result. Malformed parts give empty values, never a failure.
QList<Json> buildHomeTaskResultRows(const Json& assignment);

// The rows of every completed home lesson of the learner (of every learner the account sees when
// the slug is empty), in the gateway's order, over a fresh application-API client built with the
// options. Any failure answers an empty list unless throwOnError is set.
QCoro::Task<QList<Json>> loadCompletedHomeResults(api::NodeApiClient::Options client,
                                                  QString studentSlug, bool throwOnError = false);

} // namespace tessaly::parent
