#pragma once

#include <QHash>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// The centre dashboard's calls for the demo centres: the roster day (at the origin's root), the
// outbox's day syncs, schedule requests, home lessons, and the timetable's profiles, teaching
// spaces, class sessions and therapists, with the guardians. Each centre is seeded on first use
// with two spaces, three sessions, a roster-time profile, its learners placed on weekdays and a
// guardian link; what the calls change lives for the run.
class CentreDesk {
public:
    using Json = nlohmann::ordered_json;
    struct Answer {
        int status = 200;
        Json body = Json::object();
    };
    // Writes a document of the tenant (path below the documents root, fields in the wire form).
    using PutDocument = std::function<void(const QString& path, const Json& fields)>;

    explicit CentreDesk(PutDocument putDocument);

    // Learners a centre has beyond its demo learners: on the roster only, without results. The
    // gateway lists them with the others; Hillcrest's fill its first room's 08:00 slot.
    static Json rosterOnlyLearners(const QString& centre);

    // Whether the path is one of these calls ("/app/roster/day", "/v1/app/timetable/...").
    static bool handles(const QString& path);
    // The answer for a signed-in member of the centre; its learners as the gateway lists them.
    Answer handle(const QString& method, const QString& path, const QUrlQuery& query,
                  const Json& body, const QString& centre, const QString& tenant,
                  const Json& learners);

private:
    struct Centre {
        Json spaces = Json::array();
        Json sessions = Json::array();
        Json profiles = Json::object();
        Json therapists = Json::array();
        Json guardians = Json::array();
        Json placements = Json::array();  // every weekday
        QHash<QString, Json> days;        // "day|space" -> roster rows sent by a day sync
        Json assignments = Json::array(); // seeded per centre, then what the calls add
        Json homeResults = Json::array();
        Json scheduleRequests = Json::array(); // parents' answers to weekday bookings
        int created = 0;
    };
    Centre& centre(const QString& id, const Json& learners);
    Json rosterDay(Centre& c, const QString& id, const QString& day) const;

    PutDocument putDocument_;
    QHash<QString, Centre> centres_;
};

} // namespace tessaly::devbackend
