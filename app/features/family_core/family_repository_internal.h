#pragma once

#include "app/features/family_core/family_repository.h"

namespace tessaly::family {

// The client's own multi-step operations hold the shared state, never the repository.
QCoro::Task<Json> familyJsonRequest(std::shared_ptr<FamilyRepository::State> s, QString path,
                                    FamilyCall call, QString stage);
QCoro::Task<http::HttpResponse> familyExchange(std::shared_ptr<FamilyRepository::State> s,
                                               QString path, FamilyCall call, QString stage);

} // namespace tessaly::family
