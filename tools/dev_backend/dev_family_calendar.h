#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// The child device's family calendar: GET "/v1/player/calendar" (fromDay, toDay, section,
// after; pages of 20), POST "/v1/player/calendar/commands" (a repeated requestId gets its first
// answer again) and GET
// "/v1/player/calendar/notifications/<id>". Seeded for Kiran: the weekly "Tidy room", a daily
// "Brush teeth", a weekdays "Pack bag", a mission, a home lesson, an approved entry and one of
// Vessa's; beside them the player's centre lessons, from the centre's schedule, and the open Zovu
// missions, on the day they are read. Kept for the run.
class DevFamilyCalendar {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    explicit DevFamilyCalendar(std::function<QDate()> today = {});

    static bool handles(const QString& path);
    // claims: the verified bearer's, none without a valid one.
    Answer handle(const QString& method, const QString& path, const QUrlQuery& query,
                  const Json& body, const std::optional<Json>& claims);
    // The Zovu back-end accepted a mission as done: its calendar entry waits for the parent.
    void missionDone(const QString& missionId);

    // The centre lessons of one learner in a range of days, as the centre's schedule serves
    // them (with the family's booking answers on them); by default the schedule's own seed.
    using CentreLessons = std::function<Json(const QString& studentSlug, QDate from, QDate to)>;
    void setCentreLessons(CentreLessons lessons) { centreLessons_ = std::move(lessons); }
    // A player's Zovu missions, newest first, as the family's Zovu economy holds them.
    using ZovuMissions = std::function<QList<Json>(const QString& playerId)>;
    void setZovuMissions(ZovuMissions missions) { zovuMissions_ = std::move(missions); }
    static constexpr const char* kCentreName = "Riverside Reading Centre";

private:
    struct Item {
        Json item; // the series: id, kind, source, title, timing, stars, ...
    };

    Answer read(const QUrlQuery& query, const QString& playerId);
    Answer command(const Json& body);
    QList<Json> rows(const QDate& from, const QDate& to, const QString& playerId) const;
    QList<Json> lessonRows(const QDate& from, const QDate& to, const QString& playerId) const;
    QList<Json> missionRows(const QDate& from, const QDate& to, const QString& playerId) const;

    std::function<QDate()> today_;
    QDate seededMonday_;
    QList<Item> items_;
    QHash<QString, Json> states_;    // "id|day" -> states
    QHash<QString, Json> reminders_; // "id|day" -> minutes
    QHash<QString, Answer> answers_; // requestId -> first answer
    CentreLessons centreLessons_;
    ZovuMissions zovuMissions_;
};

} // namespace tessaly::devbackend
