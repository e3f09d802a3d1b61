/*
 * Wires a ChildLessonOpener to the Kid Mode home and waits until the launch it runs has ended. The
 * opener gets hooks for the scene, the lesson page and the submission state; its notices come back
 * as signals, are put into the page's language and go to the host's callback. Nothing happens when
 * the page or the home is already gone.
 */
#include "app/screens/family_kid_mode/child_lesson_open.h"

#include "app/features/family_player_home/child_lesson_copy.h"
#include "app/features/family_player_home/child_lesson_opener.h"
#include "app/features/family_player_home/player_home_state.h"
#include "app/screens/family_kid_mode/child_lesson_page.h"
#include "app/ui/tessaly_copy.h"

#include <memory>

namespace tessaly::family {

QCoro::Task<void> openChildLesson(ChildLessonHost host, std::optional<QString> assignmentId) {
    if (!host.page || !host.home)
        co_return;
    const QPointer<PlayerHomeController> home = host.home;
    // The hooks can run after a suspension, when the page may be gone, so they hold a QPointer.
    const QPointer<QWidget> page = host.page;
    ChildLessonOpenerHooks hooks;
    hooks.showLaunchScene = [page] { return showChildLessonScene(page.data()); };
    hooks.openLessonPage = [page](ChildLessonLaunch launch) {
        return pushChildLessonPage(page, std::move(launch));
    };
    hooks.submission = host.submission;
    // The coroutine frame keeps the opener alive across the await below. The notice connection
    // names no receiver, so it lasts as long as the opener.
    auto opener = std::make_shared<ChildLessonOpener>(*home, std::move(hooks));
    const std::function<void(const QString&, int)> notice = host.notice;
    QObject::connect(opener.get(), &ChildLessonOpener::noticeRequested,
                     [page, notice](const QString& key, int ms) {
                         if (!page || !notice)
                             return;
                         notice(childLessonText(key, ui::TessalyCopy::of(page).isAfrikaans()), ms);
                     });
    auto opening = opener->openLesson(std::move(assignmentId));
    co_await std::move(opening);
}

} // namespace tessaly::family
