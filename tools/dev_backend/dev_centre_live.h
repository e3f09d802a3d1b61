#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

namespace tessaly::devbackend {

// The centre dashboard's live reads for the demo centres: which learners are in a lesson now, as
// heard from the play hub's presence pings, and the app-contract snapshot of a centre (its
// learners, open catch-ups and the asked day's roster) that seeds a dashboard's first frames.
class CentreLive {
public:
    using Json = nlohmann::ordered_json;

    // How long one ping keeps a learner listed: the hub pings well within it.
    static constexpr int kPresenceSeconds = 60;

    // A ping of a learner of the centre (POST /v1/app/students/{slug}/presence): "active" keeps
    // the learner listed until kPresenceSeconds after now, with its "activity"; a ping with
    // "active" off takes the learner off at once.
    void ping(const QString& centre, const QString& slug, const Json& body, const QDateTime& now);

    // GET /v1/app/institution/student-presence: {"items": [{"studentSlug", "aliases",
    // "activity", "sessionId", "expiresAt"}], "serverTime"}, the learners whose pings have not
    // run out, in slug order. aliasesOf gives the other ids a learner is known by.
    Json presence(const QString& centre, const QDateTime& now, const Json& learners) const;

    // GET /app/institution/dashboard: the summary, the centre's learners as the contract lists
    // them ("slug", "display_name"), the open catch-ups and the roster day as given.
    static Json snapshot(const QString& title, const QString& day, const Json& learners,
                         const Json& catchups, const Json& rosterDay);

private:
    struct Seen {
        QDateTime expiresAt;
        QString activity;
        QString sessionId;
    };
    QHash<QString, QHash<QString, Seen>> seen_; // centre -> slug -> last ping
};

} // namespace tessaly::devbackend
