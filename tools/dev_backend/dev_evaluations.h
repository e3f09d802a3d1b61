#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::evaluations {
class EvaluationServer;
}

namespace tessaly::devbackend {

// The seeded learners' school grades as the learner-evaluations list answers them; Thandi's
// remote evaluations (the first one means her next assessment is sent through the replacement
// choice; one lacks grade and language, one is a basic-skills check with untested reading
// fields), one of Pieter's, and Riverside's: one each of Kiran's and Maya's, two of Lwazi's.
void seedEvaluations(evaluations::EvaluationServer& server);

// Thandi's and Lwazi's lesson results in the cloud (three finished lessons each), so the
// report-card details find lesson progress that is not on the device: document id and the
// result row it keeps.
std::vector<std::pair<std::string, nlohmann::ordered_json>> demoCloudResults();
// The cloud folder a result row of demoCloudResults() is kept in ("tenants/.../results/").
std::string demoCloudResultsFolder(const nlohmann::ordered_json& row);

} // namespace tessaly::devbackend
