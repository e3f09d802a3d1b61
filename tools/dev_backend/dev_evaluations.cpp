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
