// The centre's answers as the family and the parent dashboard read them (lessons, schedule,
// the dashboard's home, invoices, the activity inbox) and the report cards' records, lists and
// file names.
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/core/json_variant.h"
#include "app/features/centre_schedule/centre_lesson.h"
#include "app/features/invoices/parent_invoice_repository.h"
#include "app/features/notifications/activity_inbox.h"
#include "app/features/parent_dashboard/family_child_json.h"
#include "app/features/parent_dashboard/parent_activity_rules.h"
#include "app/features/parent_dashboard/parent_records_json.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_record.h"
#include "app/features/report_cards/report_card_repository.h"
#include "tools/fuzz/fuzz_checks.h"
#include "tools/fuzz/fuzz_readers.h"

namespace tessaly::fuzz {
namespace centre_checks {

// The rows an answer holds: its list under one of the usual keys, or the answer as a list.
std::vector<Json> rowsOf(const Json& answer) {
    // An object may fill several of these keys, and all the lists are gathered. With two rows
    // under "items" and one under "data", the result is those three rows and then the object
    // itself, four in all. A bare number or string gives no rows.
    std::vector<Json> rows;
    if (answer.is_array()) {
        rows.assign(answer.begin(), answer.end());
        return rows;
    }
    for (const char* key : {"items", "lessons", "entries", "notifications", "invoices", "data"}) {
        const Json& list = json::member(answer, key);
        if (list.is_array())
            rows.insert(rows.end(), list.begin(), list.end());
    }
    // The object is added as a row too, so an answer that is a single record is also checked.
    if (answer.is_object())
        rows.push_back(answer);
    return rows;
}

std::string lessons(const std::vector<Json>& rows) {
    using centre_schedule::ParentCentreLesson;
    for (const Json& row : rows) {
        ParentCentreLesson lesson;
        try {
            lesson = ParentCentreLesson::fromJson(row);
        } catch (const TessalyException&) {
            // A refused row does not end the check; the rows after it are still read.
            continue;
        }
        // The cached form is the lesson's JSON: it must read back as the same lesson.
        const Json cached = lesson.toJson();
        ParentCentreLesson back;
        try {
            back = ParentCentreLesson::fromJson(cached);
        } catch (const TessalyException& e) {
            // The JSON comes from a lesson that was accepted, so a refusal here is a fault, while
            // a refusal of the incoming row is not.
            return "a cached centre lesson is refused: " + e.message().toStdString() + ": " +
                   shown(cached);
        }
        if (!(back == lesson))
            return "a centre lesson does not read back as cached: " + shown(cached);
        // The results are dropped; the calls only run the lesson's derived values. They stand
        // outside the try blocks, so an exception leaves the function.
        lesson.key();
        lesson.displayTime();
        lesson.responseLabel();
        for (const QString& type : {QStringLiteral("attending"), QStringLiteral("do_at_home")})
            lesson.withResponse(type).toJson();
    }
    return {};
}

std::string dashboardHome(const std::vector<Json>& rows) {
    using namespace parent;
    for (const Json& row : rows) {
        // The rows arrive unfiltered, and a list may hold numbers, strings or null. Only objects
        // go on to the readers below, which are called without a try.
        if (!row.is_object())
            continue;
        // The records keep the row as read, for what the screens send back.
        if (parentMap(parentFromJson(row)) != row || centreMap(centreFromJson(row)) != row ||
            homeTaskMap(homeTaskFromJson(row)) != row || noticeMap(noticeFromJson(row)) != row)
            return "a dashboard record does not keep its row: " + shown(row);
        // Id and destination are worked out from the row, so they are compared between separate
        // readings to show that they depend on the row alone.
        const ParentNotice notice = noticeFromJson(row);
        if (noticeFromJson(row).id() != notice.id() ||
            noticeFromJson(row).destination() != notice.destination())
            return "a notice read twice reads differently";
        // The same row is read with the flag both ways, since nothing in this check decides which
        // one applies to it. The children are compared through their maps.
        for (const bool student : {true, false}) {
            const FamilyChild child = readFamilyChild(row, student);
            if (familyChildMap(child) != familyChildMap(readFamilyChild(row, student)))
                return "a child read twice reads differently";
            childDisplayName(row, student, QStringLiteral("Your child"));
        }
        // These run only to show that any object can be handled. Their results are dropped, and an
        // exception from one of them is not caught here.
        learnerFromJson(row);
        playerFromJson(row);
        activityAction(row);
        attentionMarksRead(row);
        attentionOpensChildFirst(row);
        noticeDay(row);
        noticeAssignmentId(row);
        lessonTaskId(row);
        lessonTaskOpen(row);
    }
    return {};
}

std::string invoiceRows(const std::vector<Json>& rows) {
    using invoices::ParentInvoice;
    for (const Json& row : rows) {
        try {
            // Both readings get the same second argument, so a difference can only come from the
            // reading itself. The try covers the whole body, so an exception from a later call
            // also moves on to the next row.
            const ParentInvoice invoice = ParentInvoice::fromJson(row, QStringLiteral("ava"));
            const ParentInvoice again = ParentInvoice::fromJson(row, QStringLiteral("ava"));
            if (again.slug != invoice.slug || again.lineItems != invoice.lineItems ||
                again.status != invoice.status)
                return "an invoice read twice reads differently";
            // The reader must have lowered the status already: "Paid" in the row has to arrive as
            // "paid", or it is reported.
            if (invoice.status != invoice.status.toLower())
                return "an invoice status kept its capitals";
            invoice.visibleToParent();
            invoice.hasNewNotice();
        } catch (const TessalyException&) {
        }
    }
    return {};
}

std::string inbox(const std::vector<Json>& rows) {
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        // The notification helpers take a variant map, so the row is converted once and shared by
        // them.
        const QVariantMap item = json::toVariantMap(row);
        const bool work = notifications::isCentreWorkNotification(item);
        // This is a one-way rule: each new centre notice must also be centre work. Centre work
        // that is no new notice passes.
        if (notifications::isCentreNewNotification(item) && !work)
            return "a new centre notice that is no centre work";
        notifications::marksReadOnOpen(item);
        parent::ParentNotice::fromRouteValue(QVariant(item));
    }
    return {};
}

} // namespace centre_checks

// The centre's answers: lessons and the coming week, the dashboard's home records and notices,
// invoices and the activity inbox.
std::string centreAnswers(const QByteArray& input) {
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    // Rows are not sorted by kind. Each of the four checks gets the whole list, so a lesson row is
    // also tried as an invoice, a notice and a dashboard record.
    const std::vector<Json> rows = centre_checks::rowsOf(*parsed);
    return firstFault(rows, {centre_checks::lessons, centre_checks::dashboardHome,
                             centre_checks::invoiceRows, centre_checks::inbox});
}

namespace report_checks {

using report_cards::ReportCardRecord;

// A bare base name: no folder part, nothing that leaves the chosen folder.
bool bareName(const QString& name) {
    // Both slashes are refused because a backslash separates folders on Windows, and a null
    // character because it would end the path early in C interfaces. So "report.pdf" and "..a"
    // pass, while "a/b", ".." and an empty name do not.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QChar(0));
}

std::string records(const Json& answer) {
    std::vector<Json> rows = centre_checks::rowsOf(answer);
    for (const Json& row : rows) {
        ReportCardRecord record;
        try {
            record = ReportCardRecord::fromJson(row);
        } catch (const TessalyException&) {
            continue;
        }
        // The wire form is also the saved form.
        const Json saved = record.toJson();
        ReportCardRecord back;
        try {
            back = ReportCardRecord::fromJson(saved);
        } catch (const TessalyException& e) {
            return "a saved report card is refused: " + e.message().toStdString();
        }
        // Equality is tested on the records, so a key in the row that the record does not keep is
        // no fault.
        if (!(back == record))
            return "a report card does not read back as saved: " + shown(saved);
        // A record may carry a name such as "a/b.pdf", provided safeFileName turns it into a bare
        // one. A fault needs both forms to fail, and the second is worked out only when the first
        // is not bare.
        if (!bareName(record.effectiveFileName()) &&
            !bareName(
                report_cards::ReportCardFileService::safeFileName(record.effectiveFileName())))
            return "a report card's file name leaves its folder: " +
                   record.effectiveFileName().toStdString();
    }
    try {
        // The repository finds the records in the answer by its own rules, not through rowsOf, so
        // its list is checked separately from the rows above.
        const auto list = report_cards::ReportCardRepository::listResultOf(answer);
        if (!(report_cards::ReportCardRepository::listResultOf(answer) == list))
            return "a report card list read twice reads differently";
        for (const ReportCardRecord& record : list.records) {
            if (!(ReportCardRecord::fromJson(record.toJson()) == record))
                return "a listed report card does not read back as saved";
        }
    } catch (const TessalyException&) {
    }
    report_cards::ReportCardRepository::messageOf(answer);
    return {};
}

} // namespace report_checks

// Report card records and lists, the server's messages, and the names a download is saved as.
std::string reportCards(const QByteArray& input) {
    // This reads the raw bytes before any JSON parsing, so input that is not JSON reaches it too.
    // The call in records takes the parsed answer instead.
    report_cards::ReportCardRepository::messageOf(input);
    // Invalid UTF-8 becomes replacement characters, so any bytes give a usable text for the name
    // checks.
    const QString text = QString::fromUtf8(input);
    // The input is tried as a whole header and as the quoted file name inside one. A quotation
    // mark in the input closes the name early, which tests the header parsing as well.
    const QString quoted = QStringLiteral("attachment; filename=\"") + text + u'"';
    for (const QString& header : {text, quoted}) {
        const QString name = report_cards::ReportCardRepository::downloadFileName(header);
        // There is no second chance through safeFileName here: the name must be bare as returned.
        // Since bareName refuses an empty name, even an empty header has to give some name.
        if (!report_checks::bareName(name))
            return "a download's file name leaves its folder: " + name.toStdString();
    }
    // The same holds for safeFileName, which must turn any text, the empty one included, into a
    // bare name that is not empty.
    if (const QString safe = report_cards::ReportCardFileService::safeFileName(text);
        !report_checks::bareName(safe))
        return "a saved file's name leaves its folder: " + safe.toStdString();
    const auto parsed = json::parse(input);
    // Input that is not JSON stops here, after the name checks have run on it.
    if (!parsed)
        return {};
    return report_checks::records(*parsed);
}

} // namespace tessaly::fuzz
