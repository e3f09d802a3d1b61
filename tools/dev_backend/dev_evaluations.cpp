/*
 * Supplies fixed demo data: school grades and evaluations put straight into the evaluation server,
 * and lesson result rows handed back to the caller. demoCloudResults gives each row with its
 * document id, and demoCloudResultsFolder works out from such a row which folder it belongs in, so
 * the two are used together. The parts share learner slugs, and the dates fit each other: the
 * lessons of a learner fall between the first assessment and the later basic-skills check.
 */
#include "tools/dev_backend/dev_evaluations.h"

#include "tests/support/evaluation_server/evaluation_server.h"

namespace tessaly::devbackend {

// The five learners given a grade here are the same five who get evaluations below, and each
// evaluation that sets a grade uses the learner's grade from this list. Change both together.
void seedEvaluations(evaluations::EvaluationServer& server) {
    const std::pair<const char*, int> grades[] = {{"thandi-dlamini", 4},
                                                  {"pieter-botha", 2},
                                                  {"kiran-naidoo", 3},
                                                  {"maya-naidoo", 1},
                                                  {"lwazi-mokoena", 5}};
    // The number is also spelt out as a label: 4 gives "Grade 4".
    for (const auto& [slug, grade] : grades)
        server.setStudent(slug, {grade, "Grade " + std::to_string(grade), std::string(slug)});
    // One of the two fullest records. Scores are JSON numbers and findings such as eye_hand_ear
    // are strings, and the records below keep to the same types.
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
    // The grade is not set and no language key is written at all. Filling in either would turn
    // this into an ordinary assessment and lose the case it is here for.
    intake.path = "scientific";
    // Three weeks before the February assessment, although it is added after it: the order of
    // adding is not the order of dates.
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
    // A 0 in fields looks the same as a real score of 0, so the untested ones are named here,
    // spelt exactly as their keys in fields.
    basics.unassessed = nlohmann::ordered_json::array({"speed_reading", "comprehension"});
    server.add("thandi-dlamini", basics);

    // Pieter has no linked parent: his reports are made, but sharing them is refused.
    evaluations::RemoteEvaluation pieter;
    pieter.path = "scientific";
    pieter.grade = 2;
    pieter.createdAt = "2026-02-18T09:00:00Z";
    // The three text findings of the fullest record (eye_hand_ear, cross_dominance, wilkins_test)
    // are left out, so a record without them is there to try as well.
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

    // Riverside's learners, so a term report can be made at either centre: Kiran's full
    // assessment, Maya's Afrikaans one and Lwazi's assessment with a later basic-skills check.
    evaluations::RemoteEvaluation kiran;
    kiran.path = "scientific";
    kiran.grade = 3;
    kiran.createdAt = "2026-02-12T09:00:00Z";
    // The one record with cross_dominance "Yes" and a mixed eye_hand_ear, so that both answers
    // occur in the data.
    kiran.fields = {{"name", "Kiran Naidoo · February assessment"},
                    {"language", "english"},
                    {"one_minute_reading", 55},
                    {"speed_reading", 84},
                    {"comprehension", 65},
                    {"form_perception", 13},
                    {"sequence", 15},
                    {"spacial_relations", 10},
                    {"auditory", 26},
                    {"eye_hand_ear", "R/R/L"},
                    {"cross_dominance", "Yes"},
                    {"wilkins_test", "No"}};
    server.add("kiran-naidoo", kiran);
    evaluations::RemoteEvaluation maya;
    maya.path = "scientific";
    maya.grade = 1;
    maya.createdAt = "2026-02-19T10:30:00Z";
    maya.fields = {{"name", "Maya Naidoo · February assessment"},
                   {"language", "afrikaans"},
                   {"one_minute_reading", 22},
                   {"speed_reading", 35},
                   {"comprehension", 50},
                   {"form_perception", 8},
                   {"sequence", 9},
                   {"spacial_relations", 7},
                   {"auditory", 18}};
    server.add("maya-naidoo", maya);
    evaluations::RemoteEvaluation lwazi;
    lwazi.path = "scientific";
    lwazi.grade = 5;
    lwazi.createdAt = "2026-01-28T08:30:00Z";
    // The starting point for this learner's later check: sequence is 20 here and 21 there,
    // auditory 33 and then 34, so a report over both has growth to show.
    lwazi.fields = {{"name", "Lwazi Mokoena · January assessment"},
                    {"language", "english"},
                    {"one_minute_reading", 74},
                    {"speed_reading", 110},
                    {"comprehension", 72},
                    {"form_perception", 17},
                    {"sequence", 20},
                    {"spacial_relations", 14},
                    {"auditory", 33}};
    server.add("lwazi-mokoena", lwazi);
    evaluations::RemoteEvaluation lwaziBasics;
    lwaziBasics.path = "basicSkills";
    lwaziBasics.grade = 5;
    lwaziBasics.createdAt = "2026-03-16T11:00:00Z";
    // The same pattern as the other basic-skills check: both reading fields hold 0 and are listed
    // in unassessed below.
    lwaziBasics.fields = {{"name", "Lwazi Mokoena · Basic skills check"},
                          {"language", "english"},
                          {"one_minute_reading", 80},
                          {"speed_reading", 0},
                          {"comprehension", 0},
                          {"form_perception", 18},
                          {"sequence", 21},
                          {"spacial_relations", 15},
                          {"auditory", 34},
                          {"eye_muscle_movement", "Smooth"}};
    lwaziBasics.unassessed = nlohmann::ordered_json::array({"speed_reading", "comprehension"});
    server.add("lwazi-mokoena", lwaziBasics);
}

// The row carries no tenant, so it is chosen by slug: only lwazi-mokoena goes to Riverside, and
// any other slug falls to Hillcrest. A further Riverside learner has to be added here. The row
// must be a JSON object, since value() throws on anything else. A row of thandi-dlamini gives
// "tenants/tenant-hillcrest/students/thandi-dlamini/results/".
std::string demoCloudResultsFolder(const nlohmann::ordered_json& row) {
    const std::string slug = row.value("student_slug", std::string());
    const std::string tenant = slug == "lwazi-mokoena" ? "tenant-riverside" : "tenant-hillcrest";
    return "tenants/" + tenant + "/students/" + slug + "/results/";
}

// Each lesson becomes three rows (reading, comprehension, done), so the six lessons give 18 pairs
// in the order of the table.
std::vector<std::pair<std::string, nlohmann::ordered_json>> demoCloudResults() {
    std::vector<std::pair<std::string, nlohmann::ordered_json>> out;
    // Each lesson is read at the level the learner had then; the last one is the learner's
    // level now (Thandi 5, Lwazi 7), so the report's current level tops the history.
    struct Lesson {
        const char* learner;
        // Differs between the learners because the numbering restarts for each one; with a shared
        // prefix two learners would get the same session and document ids.
        const char* prefix;
        const char* day;
        int speed;
        int comprehension;
        int level;
    };
    // Keep the rows of one learner together and in date order: the numbering below restarts
    // whenever the learner changes from one row to the next, so mixed rows would repeat session
    // ids.
    constexpr Lesson lessons[] = {
        {"thandi-dlamini", "cloud-lesson-", "2026-03-02", 104, 68, 3},
        {"thandi-dlamini", "cloud-lesson-", "2026-03-04", 112, 74, 4},
        {"thandi-dlamini", "cloud-lesson-", "2026-03-06", 121, 80, 5},
        {"lwazi-mokoena", "lwazi-cloud-lesson-", "2026-03-03", 112, 70, 6},
        {"lwazi-mokoena", "lwazi-cloud-lesson-", "2026-03-05", 118, 76, 6},
        {"lwazi-mokoena", "lwazi-cloud-lesson-", "2026-03-09", 126, 81, 7},
    };
    int n = 0;
    std::string learner;
    for (const Lesson& l : lessons) {
        // Counts 1, 2, 3 for the first learner and starts at 1 again on the fourth row. The empty
        // start value differs from the first slug, so the first row gets 1 too. A std::string is
        // compared here, so the text counts and not the pointer.
        n = learner == l.learner ? n + 1 : 1;
        learner = l.learner;
        const std::string session = l.prefix + std::to_string(n);
        const std::string day = l.day;
        // The level is stored as text, while the speed and the comprehension score stay numbers.
        const std::string level = std::to_string(l.level);
        // For the first lesson the id is "cloud-lesson-1-reading". The speed is written twice, as
        // reading_wpm and as the general score that the comprehension row has too.
        out.push_back({session + "-reading",
                       {{"student_slug", l.learner},
                        {"type", "reading"},
                        {"session_id", session},
                        {"date_taken", day + "T09:10:00"},
                        {"reading_wpm", l.speed},
                        {"score", l.speed},
                        {"level", level}}});
        out.push_back({session + "-comprehension",
                       {{"student_slug", l.learner},
                        {"type", "comprehension"},
                        {"session_id", session},
                        {"date_taken", day + "T09:20:00"},
                        {"score", l.comprehension},
                        {"level", level}}});
        // Carries no score, only the level. The shared session_id joins it to the two rows before
        // it, and its time, 09:30, comes after theirs.
        out.push_back({session + "-done",
                       {{"student_slug", l.learner},
                        {"type", "lesson_done"},
                        {"session_id", session},
                        {"date_taken", day + "T09:30:00"},
                        {"level", level}}});
    }
    return out;
}

} // namespace tessaly::devbackend
