/*
 * Puts the mission's activity back into JSON under "activity", the answer form ChildLessonLaunch
 * takes; an error thrown by its constructor passes through to the caller.
 */
#include "app/features/family_missions/zovu_lesson_start.h"

#include "app/features/family_missions/zovu_wire.h"

namespace tessaly::family {

ChildLessonLaunch zovuLessonLaunch(int revision, const QString& child,
                                   const ZovuActivity& activity) {
    Json answer = Json::object();
    answer["activity"] = zovuActivityJson(activity);
    return ChildLessonLaunch(revision, child, answer);
}

} // namespace tessaly::family
