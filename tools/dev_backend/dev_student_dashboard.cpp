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
    const auto row = [&](const char* type, const char* time) {
        return Json{{"student_slug", slug},
                    {"type", type},
                    {"session_id", session},
                    {"story", story},
                    {"date_taken", day + "T" + time}};
    };
    const auto add = [&](const char* kind, Json r) {
        out.push_back({tenant, slug, session + "-" + kind, std::move(r)});
    };
    Json reading = row("reading", "09:10:00");
    reading["reading_wpm"] = wpm;
    reading["score"] = wpm;
    add("reading", reading);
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
    Json perceptRead = row("perceptual_reading_lpm", "09:35:00");
    perceptRead["reading_wpm"] = perceptWpm;
    add("perceptual-reading", perceptRead);
    Json done = row("lesson_done", "09:40:00");
    add("done", done);
}

} // namespace

std::vector<DashboardResult> demoDashboardResults() {
    std::vector<DashboardResult> out;
    // Thandi's reading and comprehension rows are the evaluation seed's; these add the rest.
    const int thandiSpelling[] = {70, 76, 83};
    for (int i = 0; i < 3; ++i) {
        const std::string session = "cloud-lesson-" + std::to_string(i + 1);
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
    for (int i = 0; i < 5; ++i)
        addLesson(out, "tenant-hillcrest", "pieter-botha", "pieter-lesson-" + std::to_string(i + 1),
                  "2026-02-1" + std::to_string(i * 2), i < 3 ? "KAT" : "FIETS", pieterWpm[i],
                  62 + i * 5, 55 + i * 6, 40 + i * 4, i % 2 ? 70 + i * 3 : -1);
    return out;
}

Json demoReportedLessons(const std::string& slug) {
    std::map<std::string, Json> rowsBySession;
    const auto take = [&](const Json& row) {
        if (row.value("student_slug", "") == slug)
            rowsBySession[row.value("session_id", "")].push_back(row);
    };
    for (const auto& [id, row] : demoCloudResults())
        take(row);
    for (const DashboardResult& r : demoDashboardResults())
        take(r.row);
    Json lessons = Json::array();
    for (auto& [session, rows] : rowsBySession) {
        std::string last;
        for (const Json& row : rows)
            last = std::max(last, row.value("date_taken", std::string()));
        const std::string day = last.substr(0, 10);
        lessons.push_back(Json{{"id", "reported-" + session},
                               {"student_slug", slug},
                               {"day", day},
                               {"slot", ""},
                               {"target", "home"},
                               {"status", "completed"},
                               {"title", "Home reading lesson"},
                               {"completed_at", last + "Z"},
                               {"result", {{"sessionId", session}, {"reportRows", rows}}}});
    }
    return lessons;
}

const char* demoSightWords(bool afrikaans) {
    return afrikaans ? "DA3" : "DE2";
}

} // namespace tessaly::devbackend
