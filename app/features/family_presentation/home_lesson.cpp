/*
 * Decides which centre lesson a child's home offers and how its card reads. The home document is
 * cut down to its object entries, one lesson is picked and reduced to a small map of flags, and
 * the card view is then worked out from that map and the page's own state. Completed ranks above
 * pending, and pending above playable, at each step. The status helpers are shared by picking and
 * mapping, so both judge an assignment alike.
 */
#include "app/features/family_presentation/home_lesson.h"

#include "app/core/utf8_text.h"
#include "app/features/family_presentation/presentation_values.h"

#include <QSet>

namespace tessaly::family {

namespace {

bool homeLessonFlag(const Json& map, const char* key) {
    const Json& value = json::member(map, key);
    // Only a JSON true counts; a number 1 or the text "true" reads as false.
    return value.is_boolean() && value.get<bool>();
}

QString homeLessonId(const Json& assignment) {
    const Json& id = json::member(assignment, "id");
    // The fallback is for a null id only; an id that is present but blank is still the one used.
    if (!id.is_null())
        return presentationValueText(id);
    return presentationValueText(json::member(assignment, "assignmentId"));
}

bool homeLessonOpen(const QString& status) {
    // An assignment with an empty status is open, while a status not listed here is closed.
    static const QSet<QString> kOpen = {QString(),
                                        QStringLiteral("assigned"),
                                        QStringLiteral("sent"),
                                        QStringLiteral("pending"),
                                        QStringLiteral("viewed"),
                                        QStringLiteral("opened"),
                                        QStringLiteral("started"),
                                        QStringLiteral("in_progress")};
    return kOpen.contains(status);
}

bool homeLessonStarted(const QString& status) {
    return status == QStringLiteral("started") || status == QStringLiteral("in_progress");
}

} // namespace

QString homeLessonStatus(const Json& assignment) {
    // Trimming and lower-casing let " Started " match the lower-case names the other helpers
    // compare with.
    return presentationValueText(json::member(assignment, "status")).trimmed().toLower();
}

bool homeLessonSubmitted(const Json& assignment) {
    // The flag alone is enough, whatever the status says.
    if (homeLessonFlag(assignment, "completed"))
        return true;
    const QString status = homeLessonStatus(assignment);
    return status == QStringLiteral("completed") || status == QStringLiteral("submitted");
}

bool homeLessonPlayable(const Json& assignment) {
    if (homeLessonSubmitted(assignment) || homeLessonFlag(assignment, "submissionPending"))
        return false;
    return homeLessonOpen(homeLessonStatus(assignment));
}

PlayerHomeLesson PlayerHomeLesson::fromPlayerHome(const Json& home) {
    const auto objects = [&home](const char* key) {
        std::vector<Json> out;
        const Json& list = json::member(home, key);
        if (list.is_array())
            for (const Json& entry : list)
                if (entry.is_object())
                    out.push_back(entry);
        return out;
    };
    const std::vector<Json> candidates = objects("assignments");
    PlayerHomeLesson facts;
    facts.card.provider = LearningProviderIdentity::fromPlayerHome(home);
    facts.card.homeLesson = homeLessonPresentation(candidates, objects("recent"));
    facts.centreId = json::toQString(json::member(json::member(home, "learningWorld"), "centreId"));
    if (const std::optional<Json>& lesson = facts.card.homeLesson) {
        // Both flags are needed: a lesson under way is available but not new, and one with a
        // closed status can be new but not available.
        facts.ready = json::member(*lesson, "isNew") == Json(true) &&
                      json::member(*lesson, "available") == Json(true);
        facts.assignmentId = json::toQString(json::member(*lesson, "assignmentId"));
        // Only the "assignments" entries are searched, so a lesson taken from "recent" gets these
        // two fields only if its id is listed there too. With duplicate ids the last match wins.
        for (const Json& candidate : candidates)
            if (json::toQString(json::member(candidate, "id")) == facts.assignmentId) {
                facts.franchiseId = json::toQString(json::member(candidate, "franchiseId"));
                facts.assignmentDay = json::toQString(json::member(candidate, "assignmentDay"));
            }
    }
    return facts;
}

std::optional<Json> homeLessonPresentation(const std::vector<Json>& candidates,
                                           const std::vector<Json>& recent) {
    QSet<QString> recentIds;
    for (const Json& entry : recent)
        recentIds.insert(homeLessonId(entry));
    // Empty ids are no identity: left in, one recent entry without an id would hide every
    // candidate without one.
    recentIds.remove(QString());

    const Json* picked = nullptr;
    for (const Json& candidate : candidates) {
        // The first candidate that is playable and not among the recent ones wins, so the order of
        // the input list matters.
        if (!recentIds.contains(homeLessonId(candidate)) && homeLessonPlayable(candidate)) {
            picked = &candidate;
            break;
        }
    }
    // With nothing new to play, the first recent entry is shown, often to report its outcome. It
    // may still come out as available if its own status is open.
    if (!picked && !recent.empty())
        picked = &recent.front();
    if (!picked)
        return std::nullopt;

    // At most one of completed and pending is true, and either one switches off available and
    // isNew.
    const bool completed = homeLessonSubmitted(*picked);
    const bool pending = !completed && homeLessonFlag(*picked, "submissionPending");
    const bool settled = completed || pending;
    Json map = Json::object();
    map["assignmentId"] = json::str(homeLessonId(*picked));
    map["available"] = !settled && homeLessonPlayable(*picked);
    map["completed"] = completed;
    map["submissionPending"] = pending;
    // This rules out only started lessons: "viewed" still counts as new, and so does an unknown
    // status, for which available is false. Read isNew together with available.
    map["isNew"] = !settled && !homeLessonStarted(homeLessonStatus(*picked));
    return map;
}

HomeLessonCardView homeLessonCardView(const std::optional<Json>& homeLesson, bool hasPlay,
                                      bool showingSaved, bool preparing) {
    // Both branches of the choice below are const lvalues, so the reference binds without a copy;
    // this object must live as long as the map is read.
    const Json empty = Json::object();
    const Json& map = homeLesson ? *homeLesson : empty;
    HomeLessonCardView view;
    const bool unavailable = homeLessonFlag(map, "unavailable");
    // isNew is looked at only once available holds. A map with available true and isNew false, as
    // for "in_progress", gives the "Continue lesson" card.
    if (homeLessonFlag(map, "completed"))
        view.state = HomeLessonState::Submitted;
    else if (homeLessonFlag(map, "submissionPending"))
        view.state = HomeLessonState::Pending;
    else if (homeLessonFlag(map, "available"))
        view.state =
            homeLessonFlag(map, "isNew") ? HomeLessonState::New : HomeLessonState::Available;

    // The card's texts are English in both interface languages.
    switch (view.state) {
    case HomeLessonState::Submitted:
        view.title = QStringLiteral("Submitted");
        break;
    case HomeLessonState::Pending:
        view.title = QStringLiteral("Submission pending");
        break;
    case HomeLessonState::New:
        view.title = QStringLiteral("New lesson");
        break;
    case HomeLessonState::Available:
        view.title = QStringLiteral("Continue lesson");
        break;
    case HomeLessonState::Idle:
        view.title = QStringLiteral("Your centre lesson");
        break;
    }

    // The order sets which message wins. Preparing covers everything, and pending comes before the
    // saved-copy notice, so a child who is offline still reads that the results are kept.
    if (preparing)
        view.message = s("Getting your centre lesson ready…");
    else if (view.state == HomeLessonState::Pending)
        view.message = QStringLiteral("Well done! Your results are saved and waiting to send. "
                                      "Connect to finish submitting.");
    else if (showingSaved)
        view.message = s("Last saved update · connect to refresh your lesson.");
    else if (view.state == HomeLessonState::Submitted)
        view.message = QStringLiteral("Your results have been sent to your centre.");
    else if (view.state == HomeLessonState::New)
        view.message = QStringLiteral("A new adventure from your centre! Ready, set, learn!");
    else if (view.state == HomeLessonState::Available)
        view.message = s("Lesson from your centre · ready for you to play.");
    else if (unavailable)
        view.message = QStringLiteral("Connect and refresh to check your lesson.");
    else
        view.message = QStringLiteral("Open your current lesson from your centre.");

    const bool available =
        view.state == HomeLessonState::New || view.state == HomeLessonState::Available;
    view.showsButton = available;
    if (available) {
        view.buttonLabel = view.state == HomeLessonState::New ? QStringLiteral("Play lesson")
                                                              : QStringLiteral("Continue lesson");
        // The button stays visible but disabled while a saved copy is shown, the lesson is being
        // prepared or no play action exists.
        view.buttonEnabled = hasPlay && !showingSaved && !preparing && !unavailable;
        // The spinner belongs to the button, so preparing without an available lesson changes only
        // the message.
        view.spinning = preparing;
    }
    view.muted = view.state == HomeLessonState::Submitted || view.state == HomeLessonState::Pending;
    view.glowing = view.state == HomeLessonState::New;
    return view;
}

} // namespace tessaly::family
