/*
 * Answers a family account's parent requests from fixed demo data: home lessons, the activity
 * inbox, invoices and the guardian mapping. A caller asks handles first and then handle, whose
 * later branches rely on that check and do not look at the method again. The lists are rebuilt for
 * each request from the learner slugs, today's date and the sets of read notices, viewed invoices
 * and completed lessons. Those sets only grow while the object lives, so a notice marked by one
 * POST is no longer new in the next GET.
 */
#include "tools/dev_backend/dev_parent.h"

#include "tools/dev_backend/dev_player_home.h"
#include "tools/dev_backend/dev_text.h"

#include <QRegularExpression>

namespace tessaly::devbackend {

namespace {

using ParentJson = nlohmann::ordered_json;

// One pattern serves two routes. ".../maya-naidoo/invoices" leaves group 2 empty and means the
// list; ".../maya-naidoo/invoices/inv-maya-0011/viewed" captures the invoice slug there. A segment
// needs at least one character, so an empty group 2 cannot come from a "viewed" path.
const QRegularExpression& parentInvoicesPath() {
    static const QRegularExpression pattern(
        QStringLiteral("^/v1/app/students/([^/]+)/invoices(?:/([^/]+)/viewed)?$"));
    return pattern;
}

const QRegularExpression& parentReadPath() {
    static const QRegularExpression pattern(
        QStringLiteral("^/v1/app/activity-inbox/([^/]+)/read$"));
    return pattern;
}

bool isGuardianAttach(const QString& path) {
    return path == QLatin1String("/mappings/guardian/attach") ||
           path == QLatin1String("/v1/mappings/guardian/attach");
}

// Counts whole hours from midnight UTC, where no clock change can shift them: 2026-12-01 with hour
// 14 gives "2026-12-01T14:00:00Z".
std::string parentStamp(const QDate& day, int hour) {
    return day.startOfDay(Qt::UTC).addSecs(hour * 3600).toString(Qt::ISODate).toStdString();
}

} // namespace

bool DevParent::handles(const QString& method, const QString& path) {
    const bool get = method == QLatin1String("GET");
    const bool post = method == QLatin1String("POST");
    if (get && (path == QLatin1String("/v1/app/catchup-assignments") ||
                path == QLatin1String("/v1/app/activity-inbox")))
        return true;
    if (post && (parentReadPath().match(path).hasMatch() || isGuardianAttach(path)))
        return true;
    // The optional group picks the method: the list takes GET and the "viewed" mark takes POST.
    // The opposite pairings are not handled here.
    const auto invoices = parentInvoicesPath().match(path);
    return invoices.hasMatch() && (invoices.captured(2).isEmpty() ? get : post);
}

// Expects a request that handles has accepted. A path that fits none of the branches would reach
// the invoice part with an empty slug and be answered as an unknown student.
DevParent::Answer DevParent::handle(const QString& method, const QString& path,
                                    const QString& guardian, const QStringList& learners,
                                    const QDate& today) {
    const bool get = method == QLatin1String("GET");
    if (get && path == QLatin1String("/v1/app/catchup-assignments"))
        return {200, homeTasks(learners, today)};
    if (get && path == QLatin1String("/v1/app/activity-inbox"))
        return {200, notices(learners, today)};
    // Attaching twice is harmless: the guardian is listed once, in the order of first attachment,
    // and the answer is the same both times.
    if (isGuardianAttach(path)) {
        if (!attached_.contains(guardian))
            attached_.append(guardian);
        return {200, ParentJson{{"ok", true}}};
    }
    // The id is looked up in the notices built for these learners, so an account that does not see
    // Maya gets 404 for "notice-result-maya" and leaves no mark. Reading the same notice again
    // succeeds and changes nothing.
    if (const auto read = parentReadPath().match(path); read.hasMatch()) {
        const QString id = read.captured(1);
        const ParentJson list = notices(learners, today);
        for (const ParentJson& notice : list)
            if (stringAt(notice, "id") == id) {
                read_.insert(id);
                return {200, ParentJson{{"ok", true}}};
            }
        return {404, ParentJson{{"message", "Notification not found."}}};
    }
    const auto invoices = parentInvoicesPath().match(path);
    const QString slug = invoices.captured(1);
    // Must come before invoicesOf, which checks no slug and gives Maya's invoices for every slug
    // but Kiran's.
    if (!learners.contains(slug))
        return {404, ParentJson{{"message", "Student not found."}}};
    // A pending invoice is refused with the same 404 as an unknown one, even though the list shows
    // it.
    if (!invoices.captured(2).isEmpty()) {
        // Only an invoice of this learner that parents see gets the mark.
        for (const ParentJson& invoice : invoicesOf(slug))
            if (stringAt(invoice, "slug") == invoices.captured(2) &&
                stringAt(invoice, "status") != QLatin1String("pending")) {
                // Marks are kept by invoice slug without the learner, so slugs have to stay unique
                // across the children.
                viewedInvoices_.insert(invoices.captured(2));
                return {200, ParentJson{{"ok", true}}};
            }
        return {404, ParentJson{{"message", "Invoice not found."}}};
    }
    return {200, ParentJson{{"student_slug", u8(slug)}, {"invoices", invoicesOf(slug)}}};
}

DevParent::Json DevParent::homeTasks(const QStringList& learners, const QDate& today) const {
    ParentJson items = ParentJson::array();
    if (learners.contains(QLatin1String(kKiran))) {
        // Sharing the constant with the Kid Mode home keeps the lesson's id the same on both
        // sides, which completeLesson depends on to find it.
        const char* const id = DevPlayerHome::kKiranLesson;
        ParentJson lesson{{"id", id},
                          {"assignmentId", id},
                          {"studentSlug", kKiran},
                          {"student_slug", kKiran},
                          {"status", "assigned"},
                          {"task_type", "catchup_lesson"},
                          {"title", DevPlayerHome::kKiranLessonTitle},
                          {"assigned_at", parentStamp(today.addDays(-1), 14)},
                          {"created_at", parentStamp(today.addDays(-1), 14)},
                          {"target", "home"},
                          {"payload", ParentJson{{"target", "home"}}}};
        // The status is overwritten in place and the two completion fields exist only once the
        // lesson is done. The time is 09:00 UTC of the day asked about, not the moment the child
        // finished.
        if (completed_.contains(QString::fromLatin1(id))) {
            lesson["status"] = "completed";
            lesson["completed"] = true;
            lesson["completed_at"] = parentStamp(today, 9);
        }
        items.push_back(std::move(lesson));
    }
    // Maya's lesson is fixed as done and does not consult completed_: assigned three days before
    // today, finished two days before.
    if (learners.contains(QLatin1String(kMaya)))
        items.push_back(ParentJson{{"id", "home-maya-1"},
                                   {"assignmentId", "home-maya-1"},
                                   {"studentSlug", kMaya},
                                   {"student_slug", kMaya},
                                   {"status", "completed"},
                                   {"completed", true},
                                   {"task_type", "catchup_lesson"},
                                   {"title", "Home reading lesson"},
                                   {"assigned_at", parentStamp(today.addDays(-3), 14)},
                                   {"created_at", parentStamp(today.addDays(-3), 14)},
                                   {"completed_at", parentStamp(today.addDays(-2), 17)},
                                   {"target", "home"}});
    return ParentJson{{"items", items}};
}

DevParent::Json DevParent::notices(const QStringList& learners, const QDate& today) const {
    ParentJson list = ParentJson::array();
    // Adds the read state to a notice just before it joins the list, so the entries below carry no
    // "isNew" or "readAt" of their own. The id must be present by then, as it is the key into
    // read_.
    auto add = [&](ParentJson notice) {
        const QString id = stringAt(notice, "id");
        const bool seen = read_.contains(id);
        notice["isNew"] = !seen;
        // Both branches are wrapped as JSON values because a string and a null share no type. An
        // unread notice gets a null "readAt"; a read one gets 08:00 UTC of the day asked about.
        notice["readAt"] = seen ? ParentJson(parentStamp(today, 8)) : ParentJson();
        list.push_back(std::move(notice));
    };
    const bool kiran = learners.contains(QLatin1String(kKiran));
    const bool maya = learners.contains(QLatin1String(kMaya));
    // Notices run from newest to oldest within one child, but the children are not merged by time:
    // Maya's from 05:00 today follows Kiran's from 14:00 yesterday.
    if (kiran) {
        add({{"id", "notice-report-kiran"},
             {"type", "report_card_shared"},
             {"destination", "report"},
             {"studentSlug", kKiran},
             {"refId", "rc-kiran-term2"},
             {"title", "A new report for Kiran"},
             {"createdAt", parentStamp(today, 7)}});
        // The "refId" has to equal the slug of Kiran's approved invoice in invoicesOf, or the
        // notice points at nothing.
        add({{"id", "notice-invoice-kiran"},
             {"type", "invoice_shared"},
             {"destination", "invoice"},
             {"studentSlug", kKiran},
             {"refId", "inv-kiran-0012"},
             {"title", "A shared invoice is available"},
             {"createdAt", parentStamp(today, 6)}});
        add({{"id", "notice-lesson-kiran"},
             {"type", "home_lesson_assigned"},
             {"destination", "lesson"},
             {"studentSlug", kKiran},
             {"assignmentId", DevPlayerHome::kKiranLesson},
             {"refId", DevPlayerHome::kKiranLesson},
             {"title", "A home lesson for Kiran"},
             {"createdAt", parentStamp(today.addDays(-1), 14)}});
    }
    if (maya) {
        add({{"id", "notice-schedule-maya"},
             {"type", "schedule_updated"},
             {"destination", "schedule"},
             {"studentSlug", kMaya},
             {"day", today.addDays(2).toString(Qt::ISODate).toStdString()},
             {"title", "A schedule update for Maya"},
             {"createdAt", parentStamp(today, 5)}});
        // Tells of the lesson homeTasks lists as done: the same assignment id, and the same time
        // as its "completed_at", two days back at 17:00.
        add({{"id", "notice-result-maya"},
             {"type", "lesson_result"},
             {"destination", "lesson_result"},
             {"studentSlug", kMaya},
             {"assignmentId", "home-maya-1"},
             {"title", "Maya finished her home lesson"},
             {"createdAt", parentStamp(today.addDays(-2), 17)}});
    }
    return list;
}

// Kiran gets two invoices and any other slug gets Maya's three, so a caller has to check the slug
// first.
DevParent::Json DevParent::invoicesOf(const QString& slug) const {
    const bool kiran = slug == QLatin1String(kKiran);
    const std::string shared = kiran ? "inv-kiran-0012" : "inv-maya-0011";
    ParentJson invoices = ParentJson::array();
    // The amounts are ready-made text and nothing here adds them up, so they must be kept
    // consistent by hand: 1 260.87 plus 189.13 makes 1 450.00. Kiran's invoice is unread until its
    // slug is in viewedInvoices_; Maya's is read from the start.
    invoices.push_back(ParentJson{
        {"slug", shared},
        {"number", kiran ? "INV-0012" : "INV-0011"},
        {"status", kiran ? "approved" : "paid"},
        {"total", "R 1 450.00"},
        {"balance", kiran ? "R 1 450.00" : "R 0.00"},
        {"invoice_date", "2026-12-01"},
        {"sub_total", "R 1 260.87"},
        {"tax_total", "R 189.13"},
        {"line_items", ParentJson::array({ParentJson{{"description", "Reading lessons (December)"},
                                                     {"amount", "R 1 450.00"}}})},
        {"shareVersion", "v1"},
        {"isUnread", kiran && !viewedInvoices_.contains(QString::fromStdString(shared))}});
    // Half of this one is paid: 725.00 is left of 1 450.00.
    if (!kiran)
        invoices.push_back(
            ParentJson{{"slug", "inv-maya-0009"},
                       {"number", "INV-0009"},
                       {"status", "partial"},
                       {"total", "R 1 450.00"},
                       {"balance", "R 725.00"},
                       {"invoice_date", "2026-11-01"},
                       {"line_items",
                        ParentJson::array({ParentJson{{"description", "Reading lessons (November)"},
                                                      {"amount", "R 1 450.00"}}})},
                       {"shareVersion", "v1"},
                       {"isUnread", false}});
    // Stays unread for the whole run, since handle does not accept a viewed mark for a "pending"
    // invoice.
    invoices.push_back(ParentJson{{"slug", kiran ? "inv-kiran-0013" : "inv-maya-0013"},
                                  {"number", kiran ? "INV-0013" : "INV-0014"},
                                  {"status", "pending"},
                                  {"total", "R 1 450.00"},
                                  {"balance", "R 1 450.00"},
                                  {"invoice_date", "2027-01-01"},
                                  {"isUnread", true}});
    return invoices;
}

// Sets these two names over any already there and leaves the other bootstrap keys alone.
void DevParent::addFamilyWorld(Json& bootstrap) {
    bootstrap["tenantName"] = "Riverside Reading Centre";
    bootstrap["centreName"] = "Riverside Reading Centre";
}

// Branding is changed key by key, so its other entries survive, while "modules" is replaced as a
// whole.
void DevParent::addTenantConfig(Json& tenantConfig) {
    tenantConfig["name"] = "Riverside Reading Centre";
    tenantConfig["branding"]["primaryColor"] = "#1d4ed8";
    // A bundled picture: the fridge roster takes "assets/…" logos as well as https ones.
    tenantConfig["branding"]["logoUrl"] = "assets/images/centre_badge.png";
    tenantConfig["modules"] =
        ParentJson{{"lessonsEnabled", true}, {"rosterEnabled", true}, {"evaluationsEnabled", true}};
}

} // namespace tessaly::devbackend
