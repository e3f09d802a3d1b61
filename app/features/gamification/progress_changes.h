#pragma once

#include <QObject>
#include <QString>

namespace tessaly::gamification {

// The process-wide broadcasts of learners whose progress changed: every change, and the local
// ones (which the arcade cloud service turns into a sync). Listeners hear of a change after the
// task that wrote it has gone on.
class ProgressChanges : public QObject {
    Q_OBJECT
public:
    static ProgressChanges& instance();

    // Never fails; returns at once.
    void notify(const QString& studentSlug, bool fromCloud = false);

signals:
    void changed(const QString& studentSlug);
    void localChanged(const QString& studentSlug);
};

} // namespace tessaly::gamification
