#pragma once

namespace tessaly::evaluations {
class EvaluationServer;
}

namespace tessaly::devbackend {

// The seeded learners' school grades as the learner-evaluations list answers them, and one
// remote evaluation for Thandi, so her next assessment is sent through the replacement choice.
void seedEvaluations(evaluations::EvaluationServer& server);

} // namespace tessaly::devbackend
