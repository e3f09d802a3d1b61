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

} // namespace tessaly::devbackend
