#pragma once

#include <QString>
#include <optional>

namespace tessaly::evaluation {

// Whether an evaluation saved on this device belongs to the learner with the canonical slug:
// its learner id or its remote learner slug is that slug, compared exactly. An empty slug, or
// one of digits only (a learner number, shared across centres), matches nothing.
bool matchesCanonicalEvaluation(const QString& canonicalSlug,
                                const std::optional<QString>& corvantaStudentSlug,
                                const QString& studentId);

} // namespace tessaly::evaluation
