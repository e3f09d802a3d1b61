#pragma once

#include "app/features/family/missions/zovu_records.h"
#include "app/features/family/player_home/child_lesson_launch.h"

#include <QString>

namespace tessaly::family {

// The lesson launch of an accepted lesson mission: the activity the mission's start answered,
// for the child the hub plays as. Throws ChildLessonFormatError as the lesson start does.
ChildLessonLaunch zovuLessonLaunch(int revision, const QString& child,
                                   const ZovuActivity& activity);

} // namespace tessaly::family
