#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tessaly::play {

// The activities of a lesson, in their fixed order.
enum class LessonSection {
    eyes,
    perceptReading,
    perceptSpelling,
    writing,
    spelling,
    ticket,
    reading,
    practice,
    kito,
};

// Every section in lesson order.
const QList<LessonSection>& allLessonSections();
// The stable id stored in the learner's section list and used as the reward module id.
QString lessonSectionId(LessonSection section);
// The name shown beside the section's checkbox ("Include <label> in Play Journey").
QString lessonSectionLabel(LessonSection section);
// The section's slot in the lesson progress record (0..8; not the lesson order).
int lessonSectionProgressIndex(LessonSection section);
std::optional<LessonSection> lessonSectionFromId(const QString& id);

// The section ids of a lesson in their fixed order ("eye_kinetics" first, "perceptual_spelling_adv"
// last).
const QStringList& lessonSectionIds();

// The known sections named in a list (or in the JSON text of one), as ids in lesson order; none
// when the value is no list or names no known section. A section may be named by its id or by
// its short name ("eyes", "perceptReading", ...).
std::optional<QStringList> parseLessonSections(const QVariant& value);

// The sections named by the stored list; without a usable list every section, the ticket only
// when it is selected.
QList<LessonSection> resolveLessonSections(const QVariant& value, bool ticketSelected);

// Every required progress index lies inside `done` and is true there; false when none is
// required.
bool areLessonActivitiesComplete(const QList<bool>& done, const QList<int>& required);

// The lesson settings of a learner row, keyed as the play hub reads them ("language", "level",
// "readingWpm", ...); only keys with a usable value.
QVariantMap lessonSettingsFromStudent(const QVariantMap& row);

// The learner columns a home lesson carries with it ("learning_language" first when set).
QVariantMap homeLessonSettingsSnapshot(const QVariantMap& row);
// Its columns in the order a home lesson's payload carries them.
const QStringList& homeLessonSnapshotColumns();
// A snapshot (or any map of learner columns, lesson keys or playback names) as the play hub's
// overrides, keyed by playback names ("perceptReadingStory", "ticketMode", ...).
QVariantMap homeLessonPlaybackOverrides(const QVariantMap& map);
// The same map as learner columns, typed as the lesson settings type them.
QVariantMap homeLessonStudentSettings(const QVariantMap& map);

// The name of a lesson's progress record: "<slug>:home:<assignment>" for a home lesson,
// "<slug>:lesson:<ids>" for an explicit section list, else the slug.
QString playProgressScope(const QString& slug, const QString& assignmentId,
                          const std::optional<QStringList>& sections);

} // namespace tessaly::play
