#pragma once

#include "app/features/family_core/child_lesson_launch.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace tessaly::family {

class PlayerHomeController;

struct ChildLessonOpenerHooks {
    // Shows the mission launch scene over everything; the answer closes it. None: no scene.
    std::function<std::function<void()>()> showLaunchScene;
    // Pushes the lesson page and completes once it has been closed. Required.
    std::function<QCoro::Task<void>(ChildLessonLaunch launch)> openLessonPage;
    // The outbox state of a home lesson's completion; none: the process-wide NodeSyncService.
    std::function<QCoro::Task<std::optional<QString>>(QString assignmentId)> submission;
    // Marks the shared calendar's recent answers stale; none: SharedCalendarStore.
    std::function<void()> invalidateRecent;
};

// The Kid Mode home's way into a centre lesson: checks that the lesson can be played, asks the
// player service to start it under the mission launch scene, opens the lesson page and, when
// it closes, reloads the home so the queued or sent completion shows. One open at a time: the
// home is busy from the first check until the reload after the page.
class ChildLessonOpener : public QObject {
    Q_OBJECT
public:
    // Throws std::invalid_argument without openLessonPage.
    ChildLessonOpener(PlayerHomeController& home, ChildLessonOpenerHooks hooks,
                      QObject* parent = nullptr);

    // The home lesson without an id, else that centre assignment. Never fails: every failure
    // becomes a notice.
    QCoro::Task<void> openLesson(std::optional<QString> assignmentId = std::nullopt);

    static constexpr int kNoticeMs = 4000;

Q_SIGNALS:
    void noticeRequested(const QString& text, int ms);

private:
    static QCoro::Task<void> run(QPointer<ChildLessonOpener> self,
                                 QPointer<PlayerHomeController> home,
                                 std::optional<QString> assignmentId);
    std::function<QCoro::Task<std::optional<QString>>(QString)> submissionSource() const;

    QPointer<PlayerHomeController> home_;
    ChildLessonOpenerHooks hooks_;
};

// The notice of a failed open: the "no longer available" text for a refused or foreign lesson
// (a format error, or a refusal with 403, 404 or 409), else the "could not open" text.
QString childLessonFailureText(std::exception_ptr failure);

} // namespace tessaly::family
