#include "app/features/gamification/progress_changes.h"

namespace tessaly::gamification {

ProgressChanges& ProgressChanges::instance() {
    static ProgressChanges changes;
    return changes;
}

void ProgressChanges::notify(const QString& studentSlug, bool fromCloud) {
    QMetaObject::invokeMethod(
        this,
        [this, studentSlug, fromCloud] {
            emit changed(studentSlug);
            if (!fromCloud)
                emit localChanged(studentSlug);
        },
        Qt::QueuedConnection);
}

} // namespace tessaly::gamification
