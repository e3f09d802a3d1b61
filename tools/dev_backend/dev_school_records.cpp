#include "tools/dev_backend/dev_school_records.h"

#include "tools/dev_backend/dev_text.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace tessaly::devbackend {
namespace {

using Json = DevSchoolRecords::Json;

const char* const kSchoolVersion = "school-records-v1";

DevSchoolRecords::Reply schoolReply(int status, const Json& body) {
    DevSchoolRecords::Reply r;
    r.status = status;
    r.body = QByteArray::fromStdString(body.dump());
    return r;
}

DevSchoolRecords::Reply schoolRefused(int status, const char* message, const char* code = nullptr) {
    Json body{{"message", message}};
    if (code)
        body["code"] = code;
    return schoolReply(status, body);
}

const QRegularExpression& schoolFamilyRoute() {
    static const QRegularExpression re(
        QStringLiteral("^/v1/families/([^/]+)/players/([^/]+)/school-records-v1(/[^/]+/file)?$"));
    return re;
}

const QRegularExpression& schoolStaffRoute() {
    static const QRegularExpression re(
        QStringLiteral("^/v1/app/arcade/students/([^/]+)/school-records-v1(/[^/]+/file)?$"));
    return re;
}

bool schoolRequestIdShape(const QString& id) {
    static const QRegularExpression re(QStringLiteral("^[0-9a-fA-F-]{36}$"));
    return re.match(id).hasMatch();
}

Json seedEntry(const char* subject, Json measure, const char* notes = "") {
    return Json{{"subject", subject}, {"measure", std::move(measure)}, {"notes", notes}};
}

Json seedPercent(int value) {
    return Json{{"kind", "percentage"}, {"value", value}};
}

Json seedObserved(const char* value) {
    return Json{{"kind", "observation"}, {"value", value}, {"scale", "Preschool checklist"}};
}

Json seedRecord(const char* id, const char* stage, const char* title, const char* date,
                const char* period, const char* school, const char* grade, const char* curriculum,
                Json entries, const char* notes = "") {
    return Json{{"version", kSchoolVersion},
                {"id", id},
                {"status", "saved"},
                {"supersededBy", nullptr},
                {"stage", stage},
                {"language", "en"},
                {"title", title},
                {"date", date},
                {"period", period},
                {"school", school},
                {"grade", grade},
                {"curriculum", curriculum},
                {"notes", notes},
                {"entries", std::move(entries)},
                {"attachment", nullptr},
                {"hasFile", false}};
}

// The term table of the sample report, in its drawn order.
struct TermRow {
    const char* subject;
    int term1;
    int term2;
};
const TermRow kTermTable[] = {{"English Home Language", 68, 74},
                              {"Mathematics", 72, 79},
                              {"Afrikaans First Additional Language", 61, 66},
                              {"Life Skills", 80, 83}};

// The checks a save's record must pass before anything is kept.
bool validSchoolBody(const Json& r) {
    if (!r.is_object())
        return false;
    for (const char* key : {"title", "school", "grade", "period", "date", "curriculum", "notes"})
        if (!r.contains(key) || !r[key].is_string())
            return false;
    static const QRegularExpression date(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!date.match(stringAt(r, "date")).hasMatch())
        return false;
    const QString stage = stringAt(r, "stage");
    const QString language = stringAt(r, "language");
    if ((stage != u"school" && stage != u"preschool") || (language != u"en" && language != u"af"))
        return false;
    const Json entries = r.value("entries", Json());
    if (!entries.is_array() || entries.size() > 30)
        return false;
    for (const Json& e : entries) {
        if (!e.is_object() || !e.value("subject", Json()).is_string() ||
            !e.value("notes", Json()).is_string() || !e.value("measure", Json()).is_object())
            return false;
        const QString kind = stringAt(e["measure"], "kind");
        if (kind != u"percentage" && kind != u"score" && kind != u"symbol" &&
            kind != u"observation")
            return false;
    }
    const Json attachment = r.value("attachment", Json());
    if (!attachment.is_null() &&
        (!attachment.is_object() || !attachment.value("fileName", Json()).is_string() ||
         !attachment.value("contentType", Json()).is_string() ||
         !attachment.value("bytes", Json()).is_number_integer() ||
         !attachment.value("sha256", Json()).is_string()))
        return false;
    const Json replaces = r.value("replacesId", Json());
    return replaces.is_null() || replaces.is_string();
}

Json* recordById(QList<Json>& records, const QString& id) {
    for (Json& r : records)
        if (stringAt(r, "id") == id)
            return &r;
    return nullptr;
}

// A saved correction takes the place of the record it corrects.
void supersedeRecord(QList<Json>& records, const Json& saved) {
    const QString replaces = stringAt(saved, "replacesId");
    if (replaces.isEmpty())
        return;
    if (Json* old = recordById(records, replaces))
        (*old)["supersededBy"] = saved["id"];
}

} // namespace

std::optional<DevSchoolRecords::Target> DevSchoolRecords::target(const QString& path) {
    if (const auto m = schoolFamilyRoute().match(path); m.hasMatch())
        return Target{m.captured(1), m.captured(2), true, m.captured(3)};
    if (const auto m = schoolStaffRoute().match(path); m.hasMatch())
        return Target{QString(), m.captured(1), false, m.captured(2)};
    return std::nullopt;
}

QByteArray DevSchoolRecords::sampleReportPdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Term 2 report"));
        writer.setCreator(QStringLiteral("Riverside Primary School"));
        QPainter p(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(20);
        font.setBold(true);
        p.setFont(font);
        p.drawText(180, 300, QStringLiteral("Riverside Primary School"));
        font.setPointSizeF(14);
        font.setBold(false);
        p.setFont(font);
        p.drawText(180, 450, QStringLiteral("Learner: Kiran Naidoo"));
        p.drawText(180, 580, QStringLiteral("Second term progress report 2024"));
        const int columns[] = {180, 1500, 1950};
        int y = 820;
        p.drawText(columns[0], y, QStringLiteral("Subject"));
        p.drawText(columns[1], y, QStringLiteral("Term 1 (%)"));
        p.drawText(columns[2], y, QStringLiteral("Term 2 (%)"));
        for (const TermRow& row : kTermTable) {
            y += 150;
            p.drawText(columns[0], y, QString::fromUtf8(row.subject));
            p.drawText(columns[1], y, QString::number(row.term1));
            p.drawText(columns[2], y, QString::number(row.term2));
        }
        p.drawText(180, y + 260, QStringLiteral("Keep reading every evening."));
    }
    return bytes;
}

DevSchoolRecords::DevSchoolRecords() {
    const char* const school = "Riverside Primary School";
    Json term1 = Json::array();
    Json term2 = Json::array();
    for (const TermRow& row : kTermTable) {
        term1.push_back(seedEntry(row.subject, seedPercent(row.term1)));
        term2.push_back(seedEntry(row.subject, seedPercent(row.term2)));
    }
    Learner& kiran = learners_[QStringLiteral("kiran-naidoo")];
    Json second =
        seedRecord("5c0a1e2b-2000-4000-8000-000000000002", "school", "Term 2 report", "2024-06-28",
                   "Term 2", school, "3", "CAPS", term2, "Reads with more expression.");
    sample_ = sampleReportPdf();
    const QByteArray& pdf = sample_;
    second["attachment"] =
        Json{{"fileName", "riverside-term-2-2024.pdf"},
             {"contentType", "application/pdf"},
             {"bytes", pdf.size()},
             {"sha256",
              QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex().toStdString()}};
    second["hasFile"] = true;
    kiran.files.insert(stringAt(second, "id"), pdf);
    kiran.records = {
        second,
        seedRecord("5c0a1e2b-1000-4000-8000-000000000001", "school", "Term 1 report", "2024-03-27",
                   "Term 1", school, "3", "CAPS", term1),
        seedRecord(
            "5c0a1e2b-0000-4000-8000-000000000003", "preschool", "Year-end observations",
            "2021-11-30", "Year end", "Little Acorns Preschool", "Sunflowers", "",
            Json::array({seedEntry("Fine motor skills", seedObserved("consistent")),
                         seedEntry("Listening to a story", seedObserved("practising")),
                         seedEntry("Counting to 20", seedObserved("not-yet"), "Counts to 12.")})),
    };
    Learner& thandi = learners_[QStringLiteral("thandi-dlamini")];
    thandi.records = {seedRecord(
        "7d1b2c3d-1000-4000-8000-000000000001", "school", "Term 1 report", "2024-03-27", "Term 1",
        "Hillcrest Primary School", "4", "CAPS",
        Json::array({seedEntry("English Home Language", seedPercent(71)),
                     seedEntry("Mathematics", seedPercent(64)),
                     seedEntry("Life Skills",
                               Json{{"kind", "symbol"}, {"value", "B"}, {"scale", "A-E"}})}))};
}

DevSchoolRecords::Reply DevSchoolRecords::handle(const QString& method, const Target& target,
                                                 const QUrlQuery& query, const QByteArray& body,
                                                 const QByteArray& contentType, bool allowed) {
    if (!allowed)
        return schoolRefused(403, "This Family or Player is no longer available to your account.");
    Learner& l = learners_[target.learner];
    const QString id = target.rest.section(u'/', 1, 1);
    if (method == u"GET" && target.rest.isEmpty())
        return list(l, query, target.family);
    if (method == u"GET")
        return download(l, id);
    if (!target.family)
        return schoolRefused(403, "Centre staff read school records only.");
    if (method == u"POST" && target.rest.isEmpty()) {
        const Json parsed = Json::parse(body.toStdString(), nullptr, false);
        if (!parsed.is_object())
            return schoolRefused(400, "The body is not JSON.");
        return command(l, parsed);
    }
    if (method == u"PUT" && !target.rest.isEmpty())
        return upload(l, id, body, contentType);
    return schoolRefused(404, "Cannot handle this school records request.");
}

DevSchoolRecords::Reply DevSchoolRecords::list(const Learner& l, const QUrlQuery& query,
                                               bool canManage) const {
    bool ok = true;
    const QString after = query.queryItemValue(QStringLiteral("after"));
    const int from = after.isEmpty() ? 0 : after.mid(QStringLiteral("page-").size()).toInt(&ok);
    if (!ok || from < 0 || (!after.isEmpty() && !after.startsWith(QLatin1String("page-"))))
        return schoolRefused(400, "Unknown cursor.");
    Json items = Json::array();
    for (int i = from; i < l.records.size() && i < from + kPageSize; ++i)
        items.push_back(l.records[i]);
    const int next = from + kPageSize;
    return schoolReply(200, Json{{"version", kSchoolVersion},
                                 {"items", items},
                                 {"nextCursor", next < l.records.size()
                                                    ? Json(u8(QStringLiteral("page-%1").arg(next)))
                                                    : Json()},
                                 {"canManage", canManage}});
}

DevSchoolRecords::Reply DevSchoolRecords::command(Learner& l, const Json& body) {
    const QString requestId = stringAt(body, "requestId");
    const QString kind = stringAt(body, "kind");
    if (stringAt(body, "version") != QLatin1String(kSchoolVersion) ||
        !schoolRequestIdShape(requestId))
        return schoolRefused(422, "Check the command.", "SCHOOL_COMMAND_INVALID");
    // The same request again gets the answer it had.
    if (const auto done = l.answers.find(requestId); done != l.answers.end())
        return schoolReply(200, done->second);
    Json answer;
    if (kind == u"save") {
        const Json& r = body.value("record", Json());
        if (!validSchoolBody(body.value("record", Json())))
            return schoolRefused(422, "Check the marks, symbols, dates and original file.",
                                 "SCHOOL_RECORD_INVALID");
        Json stored{{"version", kSchoolVersion},
                    {"id", u8(requestId)},
                    {"status", "saved"},
                    {"supersededBy", nullptr}};
        for (const auto& [key, value] : r.items())
            stored[key] = value;
        stored["id"] = u8(requestId);
        stored["hasFile"] = false;
        const bool waits = !stored.value("attachment", Json()).is_null();
        stored["status"] = waits ? "pending-file" : "saved";
        if (!waits)
            supersedeRecord(l.records, stored);
        l.records.prepend(stored);
        answer = Json{{"id", u8(requestId)}, {"status", stored["status"]}};
    } else if (kind == u"archive") {
        const QString recordId = stringAt(body, "recordId");
        Json* r = recordById(l.records, recordId);
        if (!r)
            return schoolRefused(404, "This school record was not found.",
                                 "SCHOOL_RECORD_NOT_FOUND");
        (*r)["status"] = "archived";
        answer = Json{{"id", u8(recordId)}, {"status", "archived"}};
    } else {
        return schoolRefused(422, "Check the command.", "SCHOOL_COMMAND_INVALID");
    }
    l.answers[requestId] = answer;
    return schoolReply(200, answer);
}

DevSchoolRecords::Reply DevSchoolRecords::upload(Learner& l, const QString& id,
                                                 const QByteArray& bytes,
                                                 const QByteArray& contentType) {
    Json* r = recordById(l.records, id);
    if (!r || !(*r)["attachment"].is_object())
        return schoolRefused(404, "This school record has no file to receive.",
                             "SCHOOL_RECORD_NOT_FOUND");
    const Json& a = (*r)["attachment"];
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    if (a["bytes"] != Json(bytes.size()) || a["sha256"] != Json(digest.toStdString()) ||
        a["contentType"] != Json(contentType.toStdString()))
        return schoolRefused(422, "Check the marks, symbols, dates and original file.",
                             "SCHOOL_FILE_MISMATCH");
    l.files.insert(id, bytes);
    if ((*r)["status"] == "pending-file") {
        (*r)["status"] = "saved";
        supersedeRecord(l.records, *r);
    }
    (*r)["hasFile"] = true;
    return schoolReply(200, Json{{"id", u8(id)}, {"status", "saved"}});
}

DevSchoolRecords::Reply DevSchoolRecords::download(const Learner& l, const QString& id) const {
    const auto file = l.files.constFind(id);
    if (file == l.files.constEnd())
        return schoolRefused(404, "This school record has no file.", "SCHOOL_FILE_NOT_FOUND");
    for (const Json& r : l.records)
        if (stringAt(r, "id") == id) {
            Reply reply;
            reply.body = *file;
            reply.contentType = QByteArray::fromStdString(r["attachment"].value("contentType", ""));
            return reply;
        }
    return schoolRefused(404, "This school record has no file.", "SCHOOL_FILE_NOT_FOUND");
}

} // namespace tessaly::devbackend
