#include "app/features/gamification/progress_changes.h"

namespace tessaly::gamification {

ProgressChanges& ProgressChanges::instance() {
    static ProgressChanges changes;
    return changes;
}

ProgressChanges::ProgressChanges() {
    // The first listener: a broadcast sent without notify moves the revision too, before anyone
    // else hears of it.
    connect(this, &ProgressChanges::changed, this,
            [this](const QString& studentSlug) { ++revisions_[studentSlug.trimmed()]; });
}

void ProgressChanges::notify(const QString& studentSlug, bool fromCloud) {
    ++revisions_[studentSlug.trimmed()];
    QMetaObject::invokeMethod(
        this,
        [this, studentSlug, fromCloud] {
            emit changed(studentSlug);
            if (!fromCloud)
                emit localChanged(studentSlug);
        },
        Qt::QueuedConnection);
}

quint64 ProgressChanges::revisionOf(const QString& studentSlug) const {
    return revisions_.value(studentSlug.trimmed());
}

} // namespace tessaly::gamification
