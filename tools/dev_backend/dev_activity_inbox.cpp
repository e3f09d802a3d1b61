/*
 * Builds a fixed set of inbox items afresh on every call from the centre, its learners and the
 * given day, and overlays them with the ids read so far. Only those ids are stored; the items are
 * not. markRead() runs list() to learn which ids exist, so the two cannot disagree about them.
 */
#include "tools/dev_backend/dev_activity_inbox.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace tessaly::devbackend {

namespace {

// nlohmann::json expects its strings in UTF-8, which is what toStdString() produces.
std::string inboxU8(const QString& text) {
    return text.toStdString();
}

// The index wraps round the list, so with a single learner indexes 0 and 1 name the same one. A
// learner without a name goes by the slug. Each entry must be a JSON object, because value()
// throws on anything else.
QString learnerNameAt(const ActivityInbox::Json& learners, std::size_t index) {
    if (!learners.is_array() || learners.empty())
        return QStringLiteral("A learner");
    const ActivityInbox::Json& l = learners[index % learners.size()];
    QString name = QString::fromStdString(l.value("name", std::string()));
    if (name.isEmpty())
        name = QString::fromStdString(l.value("student_slug", std::string()));
    return name;
}

// Wraps exactly as learnerNameAt() does, so the same index gives the name and slug of one learner.
// With no learners the slug is empty while the name is still "A learner".
QString learnerSlugAt(const ActivityInbox::Json& learners, std::size_t index) {
    if (!learners.is_array() || learners.empty())
        return {};
    return QString::fromStdString(
        learners[index % learners.size()].value("student_slug", std::string()));
}

} // namespace

ActivityInbox::Json ActivityInbox::list(const QString& centre, bool institution,
                                        const Json& learners, const QDate& today) const {
    // Made an array explicitly, so an empty inbox is sent as [] and not as null.
    Json items = Json::array();
    if (!institution)
        return Json{{"items", items}};
    // The prefix keeps ids apart between centres: centre "oak" gets "oak-catchup-1".
    const QString p = centre + u'-';
    // A fixed time of day keeps the createdAt values the same for every call on one day.
    const QDateTime at(today, QTime(7, 0), QTimeZone::utc());
    // A day of this week: Wednesday, whatever day it is.
    const QDate wednesday = today.addDays(3 - today.dayOfWeek());
    // Counts back from 07:00 UTC, so stamp(20) is 06:40 and stamp(240) is 03:00 on the same day.
    const auto stamp = [&](int minutesAgo) {
        return inboxU8(at.addSecs(-60 * minutesAgo).toString(Qt::ISODateWithMs));
    };
    const auto add = [&](Json item) {
        const QString id = QString::fromStdString(item["id"].get<std::string>());
        // value() returns an empty set for a centre with no reads and inserts nothing, which this
        // const method needs. An item that brings its own readAt counts as read from the start and
        // keeps that time.
        const bool read = read_.value(centre).contains(id) || item.contains("readAt");
        item["isNew"] = !read;
        if (read && !item.contains("readAt"))
            item["readAt"] = inboxU8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        items.push_back(item);
    };
    const QString first = learnerNameAt(learners, 0);
    const QString second = learnerNameAt(learners, 1);
    // Nothing sorts the items: newest first holds because these calls run in order of growing age,
    // 20, 45, 90, 180 and 240 minutes. A new item must go in at its place by age.
    add(Json{{"id", inboxU8(p + QStringLiteral("catchup-1"))},
             {"type", "catchup_home_completed"},
             {"destination", "lesson_result"},
             {"title", inboxU8(first + QStringLiteral(" finished a home catch-up"))},
             {"body", "The catch-up lesson was completed at home."},
             {"studentName", inboxU8(first)},
             {"studentSlug", inboxU8(learnerSlugAt(learners, 0))},
             {"createdAt", stamp(20)}});
    add(Json{{"id", inboxU8(p + QStringLiteral("catchup-2"))},
             {"type", "catchup_home_completed"},
             {"destination", "lesson_result"},
             {"title", inboxU8(second + QStringLiteral(" finished a home catch-up"))},
             {"body", "The catch-up lesson was completed at home."},
             {"studentName", inboxU8(second)},
             {"studentSlug", inboxU8(learnerSlugAt(learners, 1))},
             {"createdAt", stamp(45)}});
    // Qt numbers Monday as 1 and Sunday as 7, so on a Friday the offset is 3 - 5 and the day lies
    // two days back. "day" carries the ISO date, while the title spells it in English whatever the
    // system's locale.
    add(Json{
        {"id", inboxU8(p + QStringLiteral("schedule-1"))},
        {"type", "schedule_request_updated"},
        {"destination", "schedule"},
        {"day", inboxU8(wednesday.toString(Qt::ISODate))},
        {"title",
         inboxU8(QStringLiteral("A family updated a lesson request for ") +
                 QLocale(QLocale::English).toString(wednesday, QStringLiteral("dddd d MMMM")))},
        {"body", "Open the roster of that day to see the answer."},
        {"studentName", inboxU8(first)},
        {"createdAt", stamp(90)}});
    // Read at 05:20, after its creation at 04:00, so it is listed with isNew false before any
    // markRead().
    add(Json{{"id", inboxU8(p + QStringLiteral("lesson-1"))},
             {"type", "lesson_completed"},
             {"completionOrigin", "home"},
             {"destination", "lesson_result"},
             {"title", inboxU8(second + QStringLiteral(" completed a lesson at home"))},
             {"body", "Already seen."},
             {"studentName", inboxU8(second)},
             {"readAt", stamp(100)},
             {"createdAt", stamp(180)}});
    add(Json{{"id", inboxU8(p + QStringLiteral("game-1"))},
             {"type", "lesson_completed"},
             {"completionOrigin", "home"},
             {"destination", "game"},
             {"title", inboxU8(first + QStringLiteral(" invited the centre to an arcade game"))},
             {"body", "Arcade invitations open from the arcade."},
             {"studentName", inboxU8(first)},
             {"createdAt", stamp(240)}});
    return Json{{"items", items}};
}

bool ActivityInbox::markRead(const QString& centre, const QString& id, const Json& learners,
                             const QDate& today) {
    // Ids depend only on the centre and fixed suffixes, so a read still holds when the learners or
    // the day change.
    const Json listed = list(centre, true, learners, today);
    for (const Json& item : listed["items"])
        if (QString::fromStdString(item["id"].get<std::string>()) == id) {
            // Creates the centre's set on its first read. Marking the same id again changes
            // nothing and still returns true.
            read_[centre].insert(id);
            return true;
        }
    return false;
}

} // namespace tessaly::devbackend
