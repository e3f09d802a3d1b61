/*
 * Builds the guides for lessons and for the student dashboard from tables of sections, topics and
 * points. The tables hold ids and copy keys; lessonStep and GuidePoint::bind join them with text
 * and target keys when steps are built. The steps are then returned, run directly as the dashboard
 * guide, or wrapped by runSteps in help actions that a page can start later. Control ids must
 * agree between the id list, the topic table and the target map, as they are matched only as
 * strings at run time.
 */
#include "app/onboarding/lesson_guides.h"

#include "app/core/utf8_text.h"

#include <QPointer>

namespace tessaly::onboarding {
namespace {

QStringList words(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* w : list)
        out << s(w);
    return out;
}

// The key finds the section's target and copy, so it must equal the id the page registers. The
// label is display text, used as the title when the copy has none.
struct SectionInfo {
    LessonSection section;
    const char* key;
    const char* label;
};

// Keys do not always follow the enumerator names: practice has practice_spelling and kito has
// perceptual_spelling_adv. They have to be looked up here, not derived.
const SectionInfo kSections[] = {
    {LessonSection::eyes, "eye_kinetics", "Eye Kinetics"},
    {LessonSection::perceptReading, "perceptual_reading", "Perceptual Reading"},
    {LessonSection::perceptSpelling, "perceptual_spelling", "Perceptual Spelling"},
    {LessonSection::writing, "writing", "Write Words"},
    {LessonSection::spelling, "spelling", "Spelling"},
    {LessonSection::ticket, "ticket", "Ticket"},
    {LessonSection::reading, "reading", "Reading & Comprehension"},
    {LessonSection::practice, "practice_spelling", "Practice Spelling"},
    {LessonSection::kito, "perceptual_spelling_adv", "K.I.T.O.s (Sight Words)"},
};

const SectionInfo& infoOf(LessonSection section) {
    for (const SectionInfo& i : kSections) {
        if (i.section == section)
            return i;
    }
    // A section without a row is treated as the first one, eyes, so a new enumerator needs its own
    // row to get its own key and label.
    return kSections[0];
}

// The copy key defaults to the id; the third argument gives one control a second text. The builder
// control reads point.builder in topic 1 and point.builder.ticket in topic 8.
GuidePoint point(const char* id, const char* section, const char* copyKey = nullptr) {
    return {s(id), s(section), s("point.") + s(copyKey ? copyKey : id)};
}

// A lesson journey step: keyed by its id when the page registered one, revealed before it.
CoachmarkStep lessonStep(const QString& id, const std::map<QString, TargetKey>& keys,
                         const LessonReveal& reveal, const QString& copyBase, const ToursCopy& copy,
                         std::optional<QString> tip = std::nullopt) {
    CoachmarkStep step;
    const auto it = keys.find(id);
    if (it != keys.end()) {
        // Copied out of the map, because prepare may run after the map is gone.
        const TargetKey key = it->second;
        step.target = key;
        // Without a reveal function the step keeps its target but gets no prepare action.
        if (reveal)
            step.prepare = [reveal, key] { return reveal(key); };
    } else {
        // The page has no such control in this lesson: an empty key, so the card says so.
        step.target = TargetKey();
    }
    step.title = copy.find(copyBase + s("title"));
    step.body = copy.find(copyBase + s("body")).value_or(QString());
    step.source = copy.find(copyBase + s("source"));
    // A tip passed in wins over the step's own. The section steps use this to share the
    // lesson.sectionTip text.
    step.tip = tip ? tip : copy.find(copyBase + s("tip"));
    step.missingText = copy.text("lesson.missing");
    return step;
}

// The returned function can be started more than once: each call copies the captured steps, and
// the runner consumes only that copy. Whether the user finished is not passed on.
std::function<QCoro::Task<void>(QWidget*)> runSteps(std::vector<CoachmarkStep> steps) {
    return [steps = std::move(steps)](QWidget* context) -> QCoro::Task<void> {
        // The coroutine is this inner lambda, which captures nothing and takes its data as
        // parameters. Parameters live in the coroutine frame, while captures live in the lambda
        // object, which may be destroyed while the sequence is suspended.
        return [](QWidget* page, std::vector<CoachmarkStep> all) -> QCoro::Task<void> {
            auto run = CoachmarkRunner::runSequence(page, std::move(all));
            co_await std::move(run);
        }(context, steps);
    };
}

} // namespace

QString lessonSectionKey(LessonSection section) {
    return s(infoOf(section).key);
}
QString lessonSectionLabel(LessonSection section) {
    return s(infoOf(section).label);
}

// Fills the target map in create. A control id used in the topic table must also appear here, or
// bind finds no key for it in a map built that way.
const QStringList& studentDashboardGuideControlIds() {
    static const QStringList ids = words({"avatar",
                                          "stats",
                                          "play",
                                          "save",
                                          "home",
                                          "evaluate",
                                          "report",
                                          "refresh",
                                          "dataReading",
                                          "dataComp",
                                          "dataSpelling",
                                          "dataPerceptReading",
                                          "dataPerceptSpelling",
                                          "dataMissions",
                                          "dataXp",
                                          "language",
                                          "level",
                                          "story",
                                          "readingSpeed",
                                          "readingTest",
                                          "readingMode",
                                          "spellingSpeed",
                                          "perceptReadingFile",
                                          "perceptReadingTest",
                                          "perceptReadingSpeed",
                                          "perceptSpellingFile",
                                          "perceptCategory",
                                          "perceptGroup",
                                          "perceptSpellingSpeed",
                                          "sightFile",
                                          "sightSpeed",
                                          "hangmanLevel",
                                          "ticketMode",
                                          "ticketGroup",
                                          "ticketSpeed",
                                          "builder"});
    return ids;
}

// Enters each known id in the map, so bind finds an entry for each point of the topic table. An
// empty reveal function is accepted; bind then leaves prepare unset.
StudentDashboardGuideTargets
StudentDashboardGuideTargets::create(std::function<QCoro::Task<void>(QString)> reveal) {
    StudentDashboardGuideTargets targets;
    for (const QString& id : studentDashboardGuideControlIds())
        targets.keys.emplace(id, TargetKey());
    targets.revealSection = std::move(reveal);
    return targets;
}

// An id that is not in the map leaves the target unset, whereas lessonStep sets an empty key in
// that case. The copy key, not the id, selects the text, so two points on one control can read
// differently.
CoachmarkStep GuidePoint::bind(const StudentDashboardGuideTargets& targets,
                               const ToursCopy& copy) const {
    CoachmarkStep step;
    const auto it = targets.keys.find(controlId);
    if (it != targets.keys.end())
        step.target = it->second;
    // Of the optional texts, only the body falls back to an empty string; title, source and tip
    // stay unset when not found.
    step.title = copy.find(copyKey + s(".title"));
    step.body = copy.find(copyKey + s(".body")).value_or(QString());
    step.source = copy.find(copyKey + s(".source"));
    step.tip = copy.find(copyKey + s(".tip"));
    step.missingText = copy.text("point.missing");
    // Always asked, also without a section: the dashboard then only waits for the frame.
    if (targets.revealSection) {
        // Local copies keep the lambda from referring to the targets or to this point, since the
        // step may be prepared after the caller's targets are gone.
        const auto reveal = targets.revealSection;
        const QString section = this->section;
        step.prepare = [reveal, section] { return reveal(section); };
    }
    return step;
}

// The order matters: studentDashboardGuideSteps picks topics by number and some points by
// position, so moving a topic or a point can change the guide. Appending a topic at the end does
// not. The second argument of each point is the section handed to the reveal function.
const std::vector<GuideTopic>& studentDashboardGuideTopics() {
    static const std::vector<GuideTopic> topics{
        {s("topic.1"),
         s("🚀"),
         words({"begin", "launch", "finish", "journey", "game", "arcade"}),
         {point("play", ""), point("builder", "ticket")}},
        {s("topic.2"),
         s("🪐"),
         words({"difficulty", "curriculum", "reading", "pace"}),
         {point("language", "reading"), point("level", "reading"), point("story", "reading"),
          point("readingTest", "reading"), point("readingSpeed", "reading"),
          point("readingMode", "reading")}},
        {s("topic.3"),
         s("🔤"),
         words({"spelling", "flash", "milliseconds"}),
         {point("spellingSpeed", "spelling")}},
        {s("topic.4"),
         s("🦅"),
         words({"perception", "perceptual", "reading", "eyes"}),
         {point("perceptReadingFile", "perceptReading"),
          point("perceptReadingTest", "perceptReading"),
          point("perceptReadingSpeed", "perceptReading")}},
        {s("topic.5"),
         s("☄️"),
         words({"perceptual", "spelling", "letters", "numbers", "group", "memory"}),
         {point("perceptSpellingFile", "perceptSpelling"),
          point("perceptCategory", "perceptSpelling"), point("perceptGroup", "perceptSpelling"),
          point("perceptSpellingSpeed", "perceptSpelling")}},
        {s("topic.6"),
         s("⭐"),
         words({"kito", "sight words", "advanced", "flash"}),
         {point("sightFile", "sight"), point("sightSpeed", "sight")}},
        {s("topic.7"),
         s("🛟"),
         words({"hangman", "game", "guess", "letters"}),
         {point("hangmanLevel", "hangman")}},
        {s("topic.8"),
         s("🎟️"),
         words({"ticket", "group", "picture", "words", "builder", "missing activities"}),
         {point("ticketMode", "ticket"), point("ticketGroup", "ticket"),
          point("ticketSpeed", "ticket"), point("builder", "ticket", "builder.ticket")}},
        {s("topic.9"),
         s("📈"),
         words({"stats", "statistics", "scores", "accuracy", "xp", "razur"}),
         {point("stats", ""), point("dataReading", ""), point("dataComp", ""),
          point("dataSpelling", ""), point("dataPerceptReading", ""),
          point("dataPerceptSpelling", ""), point("dataMissions", ""), point("dataXp", "")}},
        {s("topic.10"),
         s("🪪"),
         words({"corvanta", "parent", "import", "data", "source", "sync", "offline", "avatar"}),
         {point("avatar", ""), point("refresh", "")}},
        {s("topic.11"), s("💾"), words({"save", "crew tools"}), {point("save", "crew")}},
        {s("topic.12"),
         s("🏠"),
         words({"parent", "send online", "homework"}),
         {point("home", "crew")}},
        {s("topic.13"),
         s("📝"),
         words({"evaluation", "assessment", "test"}),
         {point("evaluate", "crew")}},
        {s("topic.14"), s("📄"), words({"reports", "reporting"}), {point("report", "crew")}},
    };
    return topics;
}

// Returns the overview action followed by one action per section, in the order given; repeated
// sections are kept, and an empty list leaves just the overview. The steps are built during the
// call, so copy need not outlive it.
std::vector<support::VessaScreenHelpAction>
lessonJourneyHelpActions(std::map<QString, TargetKey> keys, LessonReveal reveal,
                         std::vector<LessonSection> sections, const ToursCopy& copy) {
    std::vector<support::VessaScreenHelpAction> actions;
    std::vector<CoachmarkStep> overview;
    // Each id is also part of the copy key, so header reads lesson.header.title. Unregistered
    // controls still get a card, which keeps the overview at five steps.
    for (const char* id : {"header", "details", "finish", "arcade", "rewards"})
        overview.push_back(lessonStep(s(id), keys, reveal, s("lesson.") + s(id) + s("."), copy));
    actions.push_back(
        {copy.text("lesson.overview.title"), copy.text("lesson.overview.description"), s("🧭"),
         runSteps(std::move(overview)),
         words({"finish", "save", "corvanta", "progress", "missing", "arcade", "xp", "razur"})});
    for (LessonSection section : sections) {
        // For eyes, the key is eye_kinetics and the base is lesson.eye_kinetics., which serves
        // both the step's text and the action's description.
        const QString key = lessonSectionKey(section);
        const QString base = s("lesson.") + key + s(".");
        std::vector<CoachmarkStep> one{
            lessonStep(key, keys, reveal, base, copy, copy.text("lesson.sectionTip"))};
        // For eyes, the title is section.eye_kinetics from the copy, or else the built-in label
        // Eye Kinetics. The description repeats the body of the step.
        actions.push_back({copy.find(s("section.") + key).value_or(lessonSectionLabel(section)),
                           copy.find(base + s("body")).value_or(QString()), s("🎮"),
                           runSteps(std::move(one)),
                           QStringList{key, s("game"), s("how to play")}});
    }
    return actions;
}

// Picks 16 points from the topic table in an order of its own, from the avatar to the report, and
// binds each to the given targets.
std::vector<CoachmarkStep> studentDashboardGuideSteps(const StudentDashboardGuideTargets& targets,
                                                      const ToursCopy& copy) {
    const auto& topics = studentDashboardGuideTopics();
    // Topic numbers start at 1 like the copy keys, so topic(10) reads index 9. The index is not
    // checked, so n must stay between 1 and the number of topics.
    const auto topic = [&](int n) -> const GuideTopic& { return topics[std::size_t(n - 1)]; };
    // The pointers refer to the static topic table, which outlives this call.
    std::vector<const GuidePoint*> points;
    const auto byId = [&](const GuideTopic& t, const char* id) {
        for (const GuidePoint& p : t.points) {
            if (p.controlId == s(id))
                return &p;
        }
        // An unknown id yields the topic's first point, so the guide keeps its length but shows
        // another control. This needs a topic with at least one point.
        return &t.points.front();
    };
    points.push_back(byId(topic(10), "avatar"));
    // Takes language, level and story. The reading speed comes fifth in the topic, so it is
    // fetched by id afterwards.
    for (int i = 0; i < 3; ++i)
        points.push_back(&topic(2).points[std::size_t(i)]);
    points.push_back(byId(topic(2), "readingSpeed"));
    // One point per topic: spellingSpeed, perceptReadingFile, perceptSpellingFile, sightFile,
    // hangmanLevel and ticketMode.
    for (int n = 3; n <= 8; ++n)
        points.push_back(&topic(n).points.front());
    // This is the builder point; a point added after it in topic 1 would take its place in the
    // guide.
    points.push_back(&topic(1).points.back()); // "Choose which missions appear"
    points.push_back(byId(topic(1), "play"));
    points.push_back(byId(topic(9), "stats"));
    points.push_back(byId(topic(12), "home"));
    points.push_back(byId(topic(14), "report"));
    std::vector<CoachmarkStep> steps;
    for (const GuidePoint* p : points)
        steps.push_back(p->bind(targets, copy));
    return steps;
}

// The context is not used after the await, so no QPointer is kept here. The result tells the
// caller whether the guide was finished.
QCoro::Task<bool> runStudentDashboardGuide(QWidget* context, StudentDashboardGuideTargets targets) {
    std::vector<CoachmarkStep> steps = studentDashboardGuideSteps(targets, toursCopy(context));
    auto run = CoachmarkRunner::runSequence(context, std::move(steps));
    const bool finished = co_await std::move(run);
    co_return finished;
}

// Returns one action per topic in table order, then the full guide, which makes 15 with the
// present table.
std::vector<support::VessaScreenHelpAction>
studentDashboardHelpActions(StudentDashboardGuideTargets targets, const ToursCopy& copy) {
    std::vector<support::VessaScreenHelpAction> actions;
    for (const GuideTopic& topic : studentDashboardGuideTopics()) {
        std::vector<CoachmarkStep> steps;
        for (const GuidePoint& p : topic.points)
            steps.push_back(p.bind(targets, copy));
        // The byte array behind constData is a temporary that lives until the end of this
        // statement, long enough for the call to text. Keeping the pointer in a variable first
        // would leave it dangling.
        actions.push_back({copy.text((topic.copyKey + s(".title")).toUtf8().constData()),
                           copy.text((topic.copyKey + s(".description")).toUtf8().constData()),
                           topic.icon, runSteps(std::move(steps)), topic.keywords});
    }
    // The topic actions carry text taken from copy now, while this one stores only the targets and
    // looks up its text for the page when it is started.
    actions.push_back({copy.text("guide.full.title"),
                       copy.text("guide.full.description"),
                       s("🧭"),
                       [targets](QWidget* context) -> QCoro::Task<void> {
                           // As in runSteps, the coroutine takes the page and targets as
                           // parameters, so it does not depend on the enclosing function object.
                           // The captured targets are copied for each start.
                           return [](QWidget* page,
                                     StudentDashboardGuideTargets t) -> QCoro::Task<void> {
                               auto run = runStudentDashboardGuide(page, std::move(t));
                               co_await std::move(run);
                           }(context, targets);
                       },
                       {}});
    return actions;
}

} // namespace tessaly::onboarding
