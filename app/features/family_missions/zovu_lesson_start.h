#pragma once

#include "app/features/family_core/child_lesson_launch.h"
#include "app/features/family_missions/zovu_records.h"

#include <QString>

namespace tessaly::family {

// The lesson launch of an accepted lesson mission: the activity the mission's start answered,
// for the child the hub plays as. Throws ChildLessonFormatError as the lesson start does.
ChildLessonLaunch zovuLessonLaunch(int revision, const QString& child,
                                   const ZovuActivity& activity);

} // namespace tessaly::family
