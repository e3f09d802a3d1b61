/*
 * Builds fixed demo lesson results and hands them out in two shapes. demoDashboardResults makes a
 * flat list of rows, each with its tenant, learner and document id, and makes it anew on each
 * call, so nothing is shared between callers. demoReportedLessons joins that list with the rows of
 * demoCloudResults, keeps one learner's rows that name a session, and folds each session into one
 * completed home lesson. Session ids and date_taken texts are what tie the two shapes together, so
 * both have to stay consistent across the seeds.
 */
#include "tools/dev_backend/dev_student_dashboard.h"

#include "tools/dev_backend/dev_evaluations.h"

#include <algorithm>
#include <map>

namespace tessaly::devbackend {

namespace {

using Json = nlohmann::ordered_json;

// One lesson's rows: its reading speed, then the scores that follow it.
void addLesson(std::vector<DashboardResult>& out, const char* tenant, const char* slug,
               const std::string& session, const std::string& day, const char* story, int wpm,
               int spelling, int perceptSpelling, int perceptWpm, int comprehension) {
    // Starts a row with the fields that all rows of the lesson share. Day "2026-02-10" and time
    // "09:10:00" give "2026-02-10T09:10:00".
    const auto row = [&](const char* type, const char* time) {
        return Json{{"student_slug", slug},
                    {"type", type},
                    {"session_id", session},
                    {"story", story},
                    {"date_taken", day + "T" + time}};
    };
    // The document id is the session plus the kind, as in "cloud-lesson-1-spelling", so a kind may
    // be used once in a lesson or two rows would share an id.
    const auto add = [&](const char* kind, Json r) {
        out.push_back({tenant, slug, session + "-" + kind, std::move(r)});
    };
    // A reading row's score is its speed, so the same number stands under both keys.
    Json reading = row("reading", "09:10:00");
    reading["reading_wpm"] = wpm;
    reading["score"] = wpm;
    add("reading", reading);
    // A negative comprehension means the lesson had none and leaves the row out; 0 is a real score
    // and gets its row.
    if (comprehension >= 0) {
        Json comp = row("comprehension", "09:20:00");
        comp["score"] = comprehension;
        add("comprehension", comp);
    }
    Json spell = row("spelling", "09:25:00");
    spell["score"] = spelling;
    add("spelling", spell);
    Json perceptSpell = row("perceptual_spelling", "09:30:00");
    perceptSpell["score"] = perceptSpelling;
    add("perceptual-spelling", perceptSpell);
    // This row carries a speed and no score, unlike the other perceptual row.
    Json perceptRead = row("perceptual_reading_lpm", "09:35:00");
    perceptRead["reading_wpm"] = perceptWpm;
    add("perceptual-reading", perceptRead);
    // Its time is the latest of the lesson, so demoReportedLessons takes it as the completion
    // time.
    Json done = row("lesson_done", "09:40:00");
    add("done", done);
}

// Thandi's February records that the lesson history shows apart: a lesson left part-way (its
// comprehension never done), a session whose rows name two contexts, and a spelling practice
// outside any session. They come before her March lessons, so her latest figures stay.
void addHistoryRecords(std::vector<DashboardResult>& out) {
    // Sets student_slug here, so the rows below leave it out; without it the slug filter in
    // demoReportedLessons would drop them.
    const auto add = [&](const std::string& id, Json row) {
        row["student_slug"] = "thandi-dlamini";
        out.push_back({"tenant-hillcrest", "thandi-dlamini", id, std::move(row)});
    };
    // Stored in each row as text through dump, and parsed back into an array by
    // demoReportedLessons.
    const Json sections = Json::array({{{"key", "spelling"}, {"completed", true}},
                                       {{"key", "perceptual_spelling"}, {"completed", true}},
                                       {{"key", "comprehension"}, {"completed", false}}});
    const auto partial = [&](const char* type, const char* time, int score) {
        return Json{{"type", type},
                    {"session_id", "history-partial-lesson"},
                    {"story", "GARDEN"},
                    {"date_taken", std::string("2026-02-24T") + time},
                    {"score", score},
                    {"lesson_context", "home"},
                    {"lesson_status", "partial"},
                    {"lesson_sections_json", sections.dump()}};
    };
    add("history-partial-lesson-spelling", partial("spelling", "15:05:00", 64));
    add("history-partial-lesson-perceptual", partial("perceptual_spelling", "15:12:00", 58));
    // The two rows of this session differ in lesson_context but share the session id, so they end
    // up in one reported lesson, completed at the later time, 16:40.
    add("history-mixed-lesson-comprehension", Json{{"type", "comprehension"},
                                                   {"session_id", "history-mixed-lesson"},
                                                   {"story", "KITE"},
                                                   {"date_taken", "2026-02-26T10:15:00"},
                                                   {"score", 72},
                                                   {"lesson_context", "class"}});
    add("history-mixed-lesson-done", Json{{"type", "lesson_done"},
                                          {"session_id", "history-mixed-lesson"},
                                          {"story", "KITE"},
                                          {"date_taken", "2026-02-26T16:40:00"},
                                          {"lesson_context", "home"},
                                          {"lesson_status", "completed"}});
    // Has no session_id, so it shows in the dashboard results but never in the reported lessons.
    add("history-unlinked-spelling",
        Json{{"type", "spelling"}, {"date_taken", "2026-02-20T11:00:00"}, {"score", 61}});
}

} // namespace

std::vector<DashboardResult> demoDashboardResults() {
    std::vector<DashboardResult> out;
    // Thandi's reading and comprehension rows are the evaluation seed's; these add the rest.
    const int thandiSpelling[] = {70, 76, 83};
    for (int i = 0; i < 3; ++i) {
        const std::string session = "cloud-lesson-" + std::to_string(i + 1);
        // Gives the days 02, 04 and 06. The leading zero is written into the text, so a day past 9
        // would break the date.
        const std::string day = "2026-03-0" + std::to_string(2 + i * 2);
        Json spell{{"student_slug", "thandi-dlamini"},
                   {"type", "spelling"},
                   {"session_id", session},
                   {"date_taken", day + "T09:25:00"},
                   {"score", thandiSpelling[i]}};
        out.push_back({"tenant-hillcrest", "thandi-dlamini", session + "-spelling", spell});
        Json percept{{"student_slug", "thandi-dlamini"},
                     {"type", "perceptual_spelling"},
                     {"session_id", session},
                     {"date_taken", day + "T09:30:00"},
                     {"score", 60 + i * 8}};
        out.push_back({"tenant-hillcrest", "thandi-dlamini", session + "-perceptual", percept});
    }
    const int pieterWpm[] = {48, 55, 52, 61, 66};
    // The days run 10, 12, 14, 16 and 18; a sixth lesson would give "110". Comprehension exists
    // for odd i only: 73 for i = 1 and 79 for i = 3, while the rest pass -1.
    for (int i = 0; i < 5; ++i)
        addLesson(out, "tenant-hillcrest", "pieter-botha", "pieter-lesson-" + std::to_string(i + 1),
                  "2026-02-1" + std::to_string(i * 2), i < 3 ? "KAT" : "FIETS", pieterWpm[i],
                  62 + i * 5, 55 + i * 6, 40 + i * 4, i % 2 ? 70 + i * 3 : -1);
    // Kiran's twenty whole lessons of January and February: the rewards service awards a lesson
    // of these five sections answered well 32 lesson XP, which makes his account's 640.
    for (int i = 0; i < 20; ++i) {
        // Counts days from 1 January: i = 13 gives 31, still January, i = 14 gives 33, which is 2
        // February, and the last, i = 19, gives 43, which is 12 February.
        const int day = 5 + i * 2;
        const std::string month = day <= 31 ? "01" : "02";
        const int dd = day <= 31 ? day : day - 31;
        addLesson(out, "tenant-riverside", "kiran-naidoo", "kiran-lesson-" + std::to_string(i + 1),
                  "2026-" + month + "-" + (dd < 10 ? "0" : "") + std::to_string(dd),
                  i < 10 ? "GARDEN" : "KITE", 70 + i * 2, 65 + i, 60 + i, 45 + i, 70 + i);
    }
    // Appended last although they are older than other rows, so the list is not in date order.
    addHistoryRecords(out);
    return out;
}

Json demoReportedLessons(const std::string& slug) {
    // Sorted by session id as text, so a lesson ending in "-10" comes before one ending in "-2".
    std::map<std::string, Json> rowsBySession;
    // A row outside any session was no lesson.
    const auto take = [&](const Json& row) {
        if (row.value("student_slug", "") == slug && !row.value("session_id", "").empty())
            rowsBySession[row.value("session_id", "")].push_back(row);
    };
    // Rows from both sources that name the same session gather in one lesson, the evaluation rows
    // first.
    for (const auto& [id, row] : demoCloudResults())
        take(row);
    for (const DashboardResult& r : demoDashboardResults())
        take(r.row);
    Json lessons = Json::array();
    for (auto& [session, rows] : rowsBySession) {
        std::string last;
        // The dates share one ISO layout, so comparing them as text compares them in time; a row
        // without a date counts as empty and never wins.
        for (const Json& row : rows)
            last = std::max(last, row.value("date_taken", std::string()));
        const std::string day = last.substr(0, 10);
        Json result{{"sessionId", session}, {"reportRows", rows}};
        // A lesson left part-way says so, with the sections it reached.
        for (const Json& row : rows)
            if (row.value("lesson_status", "") == "partial") {
                result["allStepsDone"] = false;
                // Parsing with exceptions off turns bad text into a discarded value instead of a
                // throw.
                result["sectionStatusSummary"] =
                    Json::parse(row.value("lesson_sections_json", "[]"), nullptr, false);
            }
        // A part-way lesson gets the status "completed" too; only allStepsDone and the section
        // summary in its result set it apart.
        lessons.push_back(Json{{"id", "reported-" + session},
                               {"student_slug", slug},
                               {"day", day},
                               {"slot", ""},
                               {"target", "home"},
                               {"status", "completed"},
                               {"title", "Home reading lesson"},
                               {"completed_at", last + "Z"},
                               {"result", std::move(result)}});
    }
    return lessons;
}

const char* demoSightWords(bool afrikaans) {
    return afrikaans ? "DA3" : "DE2";
}

} // namespace tessaly::devbackend
