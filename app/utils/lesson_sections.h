#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tessaly::play {

// The section ids of a lesson in their fixed order ("eye_kinetics" first, "perceptual_spelling_adv"
// last).
const QStringList& lessonSectionIds();

// The known sections named in a list (or in the JSON text of one), as ids in lesson order; none
// when the value is no list or names no known section. A section may be named by its id or by
// its short name ("eyes", "perceptReading", ...).
std::optional<QStringList> parseLessonSections(const QVariant& value);

// The lesson settings of a learner row, keyed as the play hub reads them ("language", "level",
// "readingWpm", ...); only keys with a usable value.
QVariantMap lessonSettingsFromStudent(const QVariantMap& row);

} // namespace tessaly::play
