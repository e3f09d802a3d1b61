#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::devbackend {

// A learner's results in the cloud as the student dashboard reads them: tenant, learner, document
// id and the result row it keeps. Thandi (English) adds spelling and perceptual scores to her
// lessons, and February records for her lesson history: a lesson left part-way, a session whose
// rows name class and home, and a practice row outside any session. Pieter (Afrikaans) has a
// reading trail and scores of his own.
struct DashboardResult {
    std::string tenant;
    std::string slug;
    std::string id;
    nlohmann::ordered_json row;
};
std::vector<DashboardResult> demoDashboardResults();

// The same lessons of a learner (with Thandi's evaluation lessons) as completed home lessons
// whose results came back: a centre's staff sign in without a cloud user, so the centre's device
// reads a learner's results from the lessons it ran itself and from these. Rows outside a
// session are left out; a lesson left part-way comes back with its sections.
nlohmann::ordered_json demoReportedLessons(const std::string& slug);

// The sight-word list a seeded learner practises: "DA…" in Afrikaans, "DE…" in English.
const char* demoSightWords(bool afrikaans);

} // namespace tessaly::devbackend
