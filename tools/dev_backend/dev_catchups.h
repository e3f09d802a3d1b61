#pragma once

#include <QDate>
#include <QString>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

namespace tessaly::devbackend {

// A demo centre's catch-ups for the board's trial: per learner a home and a centre lesson, some
// assigned, some in progress, some completed with results (xpAwarded, rudovIzuzoveDaded), and
// the results of the completed home lessons.
struct CatchupSeed {
    nlohmann::ordered_json assignments = nlohmann::ordered_json::array();
    nlohmann::ordered_json homeResults = nlohmann::ordered_json::array();
};
CatchupSeed seedCatchups(const QString& centreId, const nlohmann::ordered_json& learners,
                         const QDate& today);

// The assignments a list call asks for: by "status" and "studentSlug" when given.
nlohmann::ordered_json listedAssignments(const nlohmann::ordered_json& assignments,
                                         const QUrlQuery& query);

} // namespace tessaly::devbackend
