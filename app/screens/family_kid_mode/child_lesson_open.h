#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace tessaly::family {

class PlayerHomeController;

// What the lesson launch may use of the Kid Mode home.
struct ChildLessonHost {
    // The home page: its navigator, its language and where notices show.
    QPointer<QWidget> page;
    QPointer<PlayerHomeController> home;
    // A short notice on the home.
    std::function<void(const QString& text, int ms)> notice;
    // The outbox state of a home lesson's completion; none: the process-wide NodeSyncService.
    std::function<QCoro::Task<std::optional<QString>>(QString assignmentId)> submission;
};

// Opens the centre lesson of the home (no assignment id) or of the given assignment, from the
// lesson card, the missions page, a learning page or a handed-over intent. Never fails.
QCoro::Task<void> openChildLesson(ChildLessonHost host, std::optional<QString> assignmentId);

} // namespace tessaly::family
