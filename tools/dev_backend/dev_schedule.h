#pragma once

#include <QDate>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <nlohmann/json.hpp>

namespace tessaly::devbackend {

// The families' view of the centre timetable: Kiran's and Maya's booked lessons this week and
// next on the centre's clock, and the guardians' attendance answers, kept for the run so the
// centre's list of requests shows them too.
class DevSchedule {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    // GET ".../students/<id>/centre-schedule" and ".../schedule-mirror", POST
    // "/v1/app/schedule-requests" (the GET of that path is the centre's list).
    static bool handles(const QString& method, const QString& path);
    // sees: whether the signed-in account may read the learner.
    Answer handle(const QString& method, const QString& path, const QUrlQuery& query,
                  const Json& body, bool family, const std::function<bool(const QString&)>& sees);
    // The guardians' answers of one centre and day, in the centre list's shape.
    Json requestsOn(const QString& centreId, const QString& day) const;

    // The lessons of the fortnight that holds the given centre day.
    static Json lessonsAround(const QDate& centreDay);

private:
    Json requests_ = Json::array();
};

} // namespace tessaly::devbackend
