#pragma once

#include <QHash>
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
    ProgressChanges();

    // Never fails; returns at once.
    void notify(const QString& studentSlug, bool fromCloud = false);
    // The changes of the learner told so far. It moves at once, before the broadcast goes out,
    // so that what was read of the learner before a change is known to be out of date even
    // while its broadcast waits.
    quint64 revisionOf(const QString& studentSlug) const;

signals:
    void changed(const QString& studentSlug);
    void localChanged(const QString& studentSlug);

private:
    QHash<QString, quint64> revisions_;
};

} // namespace tessaly::gamification
