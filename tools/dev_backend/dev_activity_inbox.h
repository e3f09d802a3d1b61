#pragma once

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <nlohmann/json.hpp>

namespace tessaly::devbackend {

// The demo centres' activity inbox: per centre two home catch-ups done, a family's updated
// schedule request for a day of this week, a home lesson already read and an arcade invitation.
// Reads are kept for the run.
class ActivityInbox {
public:
    using Json = nlohmann::ordered_json;

    // GET /v1/app/activity-inbox?institution=…: {"items": [...]}, newest first. The family's
    // inbox (institution false) is empty for now.
    Json list(const QString& centre, bool institution, const Json& learners,
              const QDate& today) const;
    // POST /v1/app/activity-inbox/{id}/read: false for an id the centre's inbox does not list.
    bool markRead(const QString& centre, const QString& id, const Json& learners,
                  const QDate& today);

private:
    QHash<QString, QSet<QString>> read_; // centre -> ids read this run
};

} // namespace tessaly::devbackend
