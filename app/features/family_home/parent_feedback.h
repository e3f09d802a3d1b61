#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

namespace tessaly::family {

using ParentFeedbackCue = std::function<QCoro::Task<void>()>;

// The soft click of the parent's family pages, on while the parent has turned interface sounds
// on. One state for the whole run, shared by every home and child overview.
class ParentFeedback : public QObject {
    Q_OBJECT
public:
    static inline const QString kPreference = QStringLiteral("parent.interfaceSounds");

    // Where enabledChanged is told.
    static ParentFeedback& notifier();
    static bool enabled();

    // Plays the cue while sounds are on; never fails.
    static QCoro::Task<void> tap();
    // Reads the preference once it has been read successfully; a failed read is tried again by
    // the next load or setEnabled.
    static QCoro::Task<void> load();
    // Fails when the preference cannot be read or written; then nothing changes.
    static QCoro::Task<void> setEnabled(bool on);

    // In place of the factory cue "press" at volume 18 and the factory audio's stop.
    static void setCuesForTests(ParentFeedbackCue play, ParentFeedbackCue stop);
    static void resetForTests();

Q_SIGNALS:
    void enabledChanged(bool on);

private:
    ParentFeedback() = default;
    struct Cues;
};

} // namespace tessaly::family
