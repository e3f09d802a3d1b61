/*
 * Refuses slugs that cannot identify a learner before comparing, so an evaluation with learner id
 * "1042" still does not match the slug "1042".
 */
#include "app/features/evaluation/services/evaluation_history_scope.h"

#include <algorithm>

namespace tessaly::evaluation {

bool matchesCanonicalEvaluation(const QString& canonicalSlug,
                                const std::optional<QString>& corvantaStudentSlug,
                                const QString& studentId) {
    if (canonicalSlug.isEmpty())
        return false;
    // Only ASCII digits count; "12a" goes on to the comparison.
    if (std::all_of(canonicalSlug.begin(), canonicalSlug.end(),
                    [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    if (studentId == canonicalSlug)
        return true;
    return corvantaStudentSlug && *corvantaStudentSlug == canonicalSlug;
}

} // namespace tessaly::evaluation
