#include "tools/dev_backend/dev_evaluations.h"

#include "tests/support/evaluation_server/evaluation_server.h"

namespace tessaly::devbackend {

void seedEvaluations(evaluations::EvaluationServer& server) {
    const std::pair<const char*, int> grades[] = {{"thandi-dlamini", 4},
                                                  {"pieter-botha", 2},
                                                  {"kiran-naidoo", 3},
                                                  {"maya-naidoo", 1},
                                                  {"lwazi-mokoena", 5}};
    for (const auto& [slug, grade] : grades)
        server.setStudent(slug, {grade, "Grade " + std::to_string(grade), std::string(slug)});
    evaluations::RemoteEvaluation earlier;
    earlier.path = "scientific";
    earlier.grade = 4;
    earlier.createdAt = "2026-02-10T09:30:00Z";
    earlier.fields = {{"name", "Thandi Dlamini · February assessment"},
                      {"language", "english"},
                      {"one_minute_reading", 62},
                      {"speed_reading", 118},
                      {"comprehension", 70},
                      {"form_perception", 15},
                      {"sequence", 18},
                      {"spacial_relations", 12},
                      {"auditory", 30},
                      {"eye_hand_ear", "R/R/R"},
                      {"cross_dominance", "No"},
                      {"wilkins_test", "No"}};
    server.add("thandi-dlamini", earlier);

    // For the term reports: an intake whose grade and language were never recorded (only an
    // Evaluation Report can be made of it), and a basic-skills check whose reading speed and
    // comprehension were not tested and hold the back-end's default 0.
    evaluations::RemoteEvaluation intake;
    intake.path = "scientific";
    intake.createdAt = "2026-01-20T08:00:00Z";
    intake.fields = {{"name", "Thandi Dlamini · Intake (grade and language not recorded)"},
                     {"one_minute_reading", 48},
                     {"form_perception", 11},
                     {"sequence", 14}};
    server.add("thandi-dlamini", intake);
    evaluations::RemoteEvaluation basics;
    basics.path = "basicSkills";
    basics.grade = 4;
    basics.createdAt = "2026-03-12T10:00:00Z";
    basics.fields = {{"name", "Thandi Dlamini · Basic skills check"},
                     {"language", "english"},
                     {"one_minute_reading", 66},
                     {"speed_reading", 0},
                     {"comprehension", 0},
                     {"form_perception", 16},
                     {"sequence", 19},
                     {"spacial_relations", 13},
                     {"auditory", 31},
                     {"eye_muscle_movement", "Smooth"}};
    basics.unassessed = nlohmann::ordered_json::array({"speed_reading", "comprehension"});
    server.add("thandi-dlamini", basics);

    // Pieter has no linked parent: his reports are made, but sharing them is refused.
    evaluations::RemoteEvaluation pieter;
    pieter.path = "scientific";
    pieter.grade = 2;
    pieter.createdAt = "2026-02-18T09:00:00Z";
    pieter.fields = {{"name", "Pieter Botha · February assessment"},
                     {"language", "afrikaans"},
                     {"one_minute_reading", 41},
                     {"speed_reading", 72},
                     {"comprehension", 60},
                     {"form_perception", 9},
                     {"sequence", 7},
                     {"spacial_relations", 6},
                     {"auditory", 20}};
    server.add("pieter-botha", pieter);
}

std::vector<std::pair<std::string, nlohmann::ordered_json>> demoCloudResults() {
    std::vector<std::pair<std::string, nlohmann::ordered_json>> out;
    const int speeds[] = {104, 112, 121};
    const int comprehension[] = {68, 74, 80};
    for (int i = 0; i < 3; ++i) {
        const std::string session = "cloud-lesson-" + std::to_string(i + 1);
        const std::string day = "2026-03-0" + std::to_string(2 + i * 2);
        const std::string level = std::to_string(7 + i);
        out.push_back({session + "-reading",
                       {{"student_slug", "thandi-dlamini"},
                        {"type", "reading"},
                        {"session_id", session},
                        {"date_taken", day + "T09:10:00"},
                        {"reading_wpm", speeds[i]},
                        {"score", speeds[i]},
                        {"level", level}}});
        out.push_back({session + "-comprehension",
                       {{"student_slug", "thandi-dlamini"},
                        {"type", "comprehension"},
                        {"session_id", session},
                        {"date_taken", day + "T09:20:00"},
                        {"score", comprehension[i]},
                        {"level", level}}});
        out.push_back({session + "-done",
                       {{"student_slug", "thandi-dlamini"},
                        {"type", "lesson_done"},
                        {"session_id", session},
                        {"date_taken", day + "T09:30:00"},
                        {"level", level}}});
    }
    return out;
}

} // namespace tessaly::devbackend
