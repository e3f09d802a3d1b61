/*
 * Turns the service's home document into a PlayerHome, field by field, with a default wherever a
 * value is absent or of the wrong kind. The player record is tried as a whole first and pieced
 * together from single fields if that throws. The lesson and the provider are each placed twice,
 * once for the logic that reads the home and once for the lesson card.
 */
#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_player_home/player_home_json.h"

namespace tessaly::family {

namespace {

QString homeText(const Json& object, const char* key) {
    return json::toQString(json::member(object, key));
}

// Compares with the JSON value true, so the text "true", the number 1 and a missing key all read
// as off.
bool homeSwitch(const Json& object, const char* key) {
    return json::member(object, key) == Json(true);
}

} // namespace

PlayerHome readPlayerHome(const Json& home) {
    PlayerHome read;
    read.playerId = homeText(home, "playerId");
    // Kept apart from an empty text: without an id here the lesson opener refuses to start.
    if (const Json& arcadeId = json::member(home, "arcadeId"); arcadeId.is_string())
        read.arcadeId = json::toQString(arcadeId);
    read.sourceKind = homeText(home, "sourceKind");
    read.centreId = homeText(home, "centreId");
    const Json& capabilities = json::member(home, "capabilities");
    read.hasCapabilities = capabilities.is_object();
    read.capabilities.zovu = homeSwitch(capabilities, "zovu");
    read.capabilities.arcade = homeSwitch(capabilities, "arcade");
    read.capabilities.arcadeRewards = homeSwitch(capabilities, "arcadeRewards");
    read.capabilities.homeLessons = homeSwitch(capabilities, "homeLessons");
    read.capabilities.familyMessages = homeSwitch(capabilities, "familyMessages");
    // A throw leaves read.player at its defaults, because the assignment never happens; the
    // handler then fills it and completePlayer stays false.
    try {
        read.player = FamilyPlayer::fromJson(home);
        read.completePlayer = true;
    } catch (const std::exception&) {
        read.player.playerId = homeText(home, "playerId");
        read.player.displayName = homeText(home, "displayName");
        read.player.language = homeText(home, "language");
        read.player.sourceKind = homeText(home, "sourceKind");
        read.player.avatar = homeText(home, "avatar");
        const Json& progress = json::member(home, "progress");
        // Always an object, so a reader of the fallback player need not handle null or a list.
        read.player.progress = progress.is_object() ? progress : Json::object();
        read.player.raw = home;
    }
    if (const Json& learning = json::member(home, "learning"); learning.is_object())
        read.learning = learningHomeFromJson(learning);
    read.provider = LearningProviderIdentity::fromPlayerHome(home);
    // An empty "homeLesson" object still gives a lesson, one without an id and with both flags
    // off.
    if (const Json& lesson = json::member(home, "homeLesson"); lesson.is_object()) {
        PlayerHomeLessonState own;
        if (const Json& id = json::member(lesson, "assignmentId"); id.is_string())
            own.assignmentId = json::toQString(id);
        own.completed = homeSwitch(lesson, "completed");
        own.submissionPending = homeSwitch(lesson, "submissionPending");
        read.lesson = own;
        // The card gets the document's own object, including the fields that the short state above
        // leaves out.
        read.lessonCard.homeLesson = lesson;
    }
    read.lessonCard.provider = read.provider;
    return read;
}

} // namespace tessaly::family
