#pragma once

#include "app/onboarding/coachmark_runner.h"
#include "app/onboarding/tours_copy.h"
#include "app/screens/support/vessa_help.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tessaly::onboarding {

// The lesson's activities, each with a key and a display label.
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

QString lessonSectionKey(LessonSection section);
QString lessonSectionLabel(LessonSection section);

// The student dashboard's keys by control id, and the way it expands the section holding a
// control ("reading", "spelling", "perceptReading", "perceptSpelling", "sight", "hangman",
// "ticket", "crew"; empty: nothing to expand, only the end of the frame).
struct StudentDashboardGuideTargets {
    std::map<QString, TargetKey> keys;
    std::function<QCoro::Task<void>(QString section)> revealSection;

    // A key for each control id the guides name, created once.
    static StudentDashboardGuideTargets create(std::function<QCoro::Task<void>(QString)> reveal);
};

// The control ids of the student dashboard's guides: its seven own controls and the 29 more.
const QStringList& studentDashboardGuideControlIds();

// One point of a student dashboard topic, as a coach-mark step against the dashboard's keys.
struct GuidePoint {
    QString controlId;
    QString section; // empty: none
    QString copyKey; // where its texts live; topics own their points
    CoachmarkStep bind(const StudentDashboardGuideTargets& targets, const ToursCopy& copy) const;
};

struct GuideTopic {
    QString copyKey;
    QString icon;
    QStringList keywords;
    std::vector<GuidePoint> points;
};

const std::vector<GuideTopic>& studentDashboardGuideTopics();

using LessonReveal = std::function<QCoro::Task<void>(TargetKey key)>;

// The lesson page's help: "How this lesson works", then one action per selected section.
std::vector<support::VessaScreenHelpAction>
lessonJourneyHelpActions(std::map<QString, TargetKey> keys, LessonReveal reveal,
                         std::vector<LessonSection> sections, const ToursCopy& copy = toursCopy());

// The student dashboard's help: one action per topic, then "Full Dashboard Guide".
std::vector<support::VessaScreenHelpAction>
studentDashboardHelpActions(StudentDashboardGuideTargets targets,
                            const ToursCopy& copy = toursCopy());

// The 16 points of the full student dashboard guide, in order.
std::vector<CoachmarkStep> studentDashboardGuideSteps(const StudentDashboardGuideTargets& targets,
                                                      const ToursCopy& copy);
QCoro::Task<bool> runStudentDashboardGuide(QWidget* context, StudentDashboardGuideTargets targets);

} // namespace tessaly::onboarding
