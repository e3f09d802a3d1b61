/*
 * Ping and presence share one in-memory map, seen_: a ping stores an entry with a deadline, and
 * presence filters by that deadline when it is read, so no timer has to clear anything. The time
 * comes in as an argument, so both calls must be given the same clock. The snapshot is static and
 * builds its answer from its arguments alone, without looking at the pings.
 */
#include "tools/dev_backend/dev_centre_live.h"

#include "tools/dev_backend/dev_text.h"

#include <QStringList>
#include <algorithm>

namespace tessaly::devbackend {

namespace {

// Converting to UTC first makes Qt end the text with Z: 10:30 at +02:00 on 10 January 2025 becomes
// 2025-01-10T08:30:00.000Z.
QString isoUtc(const QDateTime& at) {
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// The learner's slug and the other ids its rows carry (its number), as the gateway lists them.
QString liveSlugOf(const CentreLive::Json& learner) {
    return trimmedAt(learner, "student_slug");
}

// The number may stand under either spelling; the same value under both is listed once.
QStringList liveAliasesOf(const CentreLive::Json& learner) {
    QStringList out;
    for (const char* key : {"student_number", "studentNumber"}) {
        const QString id = trimmedAt(learner, key);
        if (!id.isEmpty() && !out.contains(id))
            out << id;
    }
    return out;
}

} // namespace

void CentreLive::ping(const QString& centre, const QString& slug, const Json& body,
                      const QDateTime& now) {
    const auto active = body.is_object() ? body.find("active") : body.end();
    // Only a boolean false takes the learner off; a missing or non-boolean "active" counts as on.
    // The order of the tests matters: active may be dereferenced only after it is known to point
    // at a member.
    const bool on =
        !body.is_object() || active == body.end() || !active->is_boolean() || active->get<bool>();
    if (!on) {
        seen_[centre].remove(slug);
        return;
    }
    Seen s;
    s.expiresAt = now.addSecs(kPresenceSeconds);
    s.activity = trimmedAt(body, "activity");
    s.sessionId = trimmedAt(body, "sessionId");
    // The whole entry is replaced, so a ping without an activity drops the one sent before.
    seen_[centre].insert(slug, s);
}

CentreLive::Json CentreLive::presence(const QString& centre, const QDateTime& now,
                                      const Json& learners) const {
    Json items = Json::array();
    const auto it = seen_.constFind(centre);
    if (it != seen_.constEnd()) {
        QStringList slugs = it->keys();
        // QHash gives its keys in no fixed order.
        std::sort(slugs.begin(), slugs.end());
        for (const QString& slug : slugs) {
            const Seen& s = it->value(slug);
            // A ping at 12:00:00 lists the learner up to 12:00:59 and no longer at 12:01:00. The
            // expired entry stays in the map, since this method is const.
            if (s.expiresAt <= now)
                continue;
            Json aliases = Json::array();
            // A pinged slug that matches no learner row is still listed, with empty aliases.
            for (const Json& l : learners)
                if (liveSlugOf(l) == slug)
                    for (const QString& alias : liveAliasesOf(l))
                        aliases.push_back(u8(alias));
            Json item{{"studentSlug", u8(slug)},
                      {"aliases", aliases},
                      {"expiresAt", u8(isoUtc(s.expiresAt))}};
            if (!s.activity.isEmpty())
                item["activity"] = u8(s.activity);
            if (!s.sessionId.isEmpty())
                item["sessionId"] = u8(s.sessionId);
            items.push_back(std::move(item));
        }
    }
    return Json{{"items", items}, {"serverTime", u8(isoUtc(now))}};
}

CentreLive::Json CentreLive::snapshot(const QString& title, const QString& day,
                                      const Json& learners, const Json& catchups,
                                      const Json& rosterDay) {
    Json students = Json::array();
    for (const Json& l : learners) {
        const QString slug = liveSlugOf(l);
        if (slug.isEmpty())
            continue;
        QString name = trimmedAt(l, "name");
        if (name.isEmpty())
            name = QString(trimmedAt(l, "first_name") + u' ' + trimmedAt(l, "surname")).trimmed();
        students.push_back(Json{{"slug", u8(slug)}, {"display_name", u8(name)}});
    }
    Json open = Json::array();
    for (const Json& c : catchups) {
        const QString status = trimmedAt(c, "status");
        // A catch-up without a status counts as open.
        if (!status.isEmpty() && status != u"assigned" && status != u"open")
            continue;
        QString slug = trimmedAt(c, "studentSlug");
        if (slug.isEmpty())
            slug = trimmedAt(c, "student_slug");
        Json item{{"id", c.value("id", Json(""))},
                  {"studentSlug", u8(slug)},
                  {"target", u8(trimmedAt(c, "target"))}};
        for (const char* key : {"day", "slot", "guardianId", "title", "status"})
            if (!trimmedAt(c, key).isEmpty())
                item[key] = u8(trimmedAt(c, key));
        open.push_back(std::move(item));
    }
    // Both totals count what passed the filters above, not the rows given.
    Json summary{{"kind", "institution"},
                 {"title", u8(title)},
                 {"total_students", students.size()},
                 {"total_catchups", open.size()}};
    if (!day.isEmpty())
        summary["active_day_iso"] = u8(day);
    Json out{{"summary", summary}, {"students", students}, {"catchups", open}};
    if (rosterDay.is_object())
        out["rosterDay"] = rosterDay;
    return out;
}

} // namespace tessaly::devbackend
