/*
 * Runs the back-end on a temporary directory and checks over HTTP who may fetch invoices, report
 * cards and lesson schedules, and what marking them as viewed changes. Each test starts its own
 * backend, signs in through `familyJwt` or `staffJwt`, and passes the token as bearer to `call`.
 * The sign-ins take their credentials from the backend's account list by way of `accountOf`. A
 * failed request or lookup in a helper surfaces as status 0, an empty string or a null pointer,
 * not as a test failure of its own.
 */
#include "tools/dev_backend/dev_backend.h"

#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace tessaly::devbackend {
namespace {

// raw is kept beside body because a PDF does not parse as JSON, and disposition holds the header
// that names the downloaded file. status is 0 when no HTTP response arrived.
struct Answer {
    int status = 0;
    Json body;
    QByteArray raw;
    QByteArray disposition;
};

// Blocks the caller but keeps this thread's events running. An empty bearer sends no Authorization
// header at all, which is how the "no bearer" case below is made.
Answer call(const QByteArray& method, const QString& url, const Json& body = nullptr,
            const QString& bearer = {}) {
    static QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    // A null body, the default, becomes zero bytes rather than the text "null".
    const QByteArray bytes = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply* reply = nam.sendCustomRequest(request, method, bytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Whichever comes first, the reply or the five seconds, ends the loop.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.raw = reply->readAll();
    // Read from a.raw, since readAll() has already drained the reply.
    a.body = Json::parse(a.raw.toStdString(), nullptr, false);
    a.disposition = reply->rawHeader("Content-Disposition");
    reply->deleteLater();
    return a;
}

QString str(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string()
               ? QString::fromStdString(j[key].get<std::string>())
               : QString();
}

// Finds the nth account of a kind, counting from 0, or a default DevAccount when there are too
// few. The kind is tested first, so nth drops only on a match: with nth 1 the first match compares
// 1 and leaves 0, and the second is returned.
DevAccount accountOf(const DevBackend& b, const QString& kind, int nth = 0) {
    for (const DevAccount& a : b.accounts())
        if (a.kind == kind && nth-- == 0)
            return a;
    return {};
}

// Signs the family in in two steps: the cloud origin trades email and password for an idToken,
// which then goes as bearer to the session route for the tessalyJwt. If the first step fails, the
// second is sent without a bearer; a missing tessalyJwt gives an empty string.
QString familyJwt(const DevBackend& backend) {
    const DevAccount family = accountOf(backend, QStringLiteral("family"));
    const Answer cloud =
        call("POST", backend.cloudOrigin() + "/v1/accounts:signInWithPassword?key=local-api-key",
             Json{{"email", family.email.toStdString()},
                  {"password", family.password.toStdString()},
                  {"returnSecureToken", true}});
    return str(call("POST", backend.origin() + "/v1/app/session", Json{{"accountType", "parent"}},
                    str(cloud.body, "idToken"))
                   .body,
               "tessalyJwt");
}

// Unlike the family's route, the token from the legacy login travels in the exchange's JSON body,
// together with the email, and not as a bearer. nth picks the staff account, and with it the
// centre.
QString staffJwt(const DevBackend& backend, int nth) {
    const DevAccount staff = accountOf(backend, QStringLiteral("centre staff"), nth);
    const Answer login = call(
        "POST", backend.legacyBase() + "/auth/login",
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    return str(call("POST", backend.origin() + "/v1/auth/exchange-corvanta-token",
                    Json{{"sanctumToken", str(login.body, "token").toStdString()},
                         {"email", staff.email.toStdString()}})
                   .body,
               "tessalyJwt");
}

// The text poppler reads out of the bytes; empty when they are no PDF it can read.
QString pdfText(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The file is closed before the tool starts, so that buffered bytes are on disk when it reads
    // them.
    file.write(bytes);
    file.close();
    QProcess tool;
    // The "-" sends the text to standard output. pdftotext must be on the PATH: when it cannot
    // start, waitForFinished() is false and the result is empty, as for an unreadable PDF.
    tool.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return {};
    // simplified() folds line breaks and runs of spaces into single spaces, so expected phrases
    // match however the page was laid out.
    return QString::fromUtf8(tool.readAllStandardOutput()).simplified();
}

// The pointer returned leads into list, so the list must outlive it; callers keep theirs in a
// named variable. An item without the key counts as holding an empty string.
const Json* findBy(const Json& list, const char* key, const char* value) {
    for (const Json& item : list)
        if (item.value(key, std::string()) == value)
            return &item;
    return nullptr;
}

} // namespace

// The family's invoices: a download is a real PDF of that invoice with its file name, given only
// to the family of its learner; opening one marks it viewed.
TEST(DevDocuments, InvoiceDownloadsAndViewedMarks) {
    // dir is declared before backend, so the directory is removed only after the backend is
    // destroyed.
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    const QString family = familyJwt(backend);
    ASSERT_FALSE(family.isEmpty());
    const QString students = backend.origin() + "/v1/app/students/";

    const Json maya = call("GET", students + "maya-naidoo/invoices", nullptr, family).body;
    QStringList statuses;
    for (const Json& invoice : maya["invoices"])
        statuses << str(invoice, "status");
    // Compares the order of the list as well as its statuses.
    EXPECT_EQ(statuses, (QStringList{"paid", "partial", "pending"}));

    const Answer pdf =
        call("GET", students + "kiran-naidoo/invoices/inv-kiran-0012/download", nullptr, family);
    ASSERT_EQ(pdf.status, 200);
    EXPECT_TRUE(pdf.raw.startsWith("%PDF"));
    EXPECT_EQ(pdf.disposition, "attachment; filename=\"Invoice-INV-0012.pdf\"");
    const QString text = pdfText(pdf.raw);
    for (const char* expected : {"Invoice INV-0012", "Reading lessons (December)", "R 1 450.00",
                                 "Riverside Reading Centre"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected)))
            << expected << " in " << text.toStdString();
    EXPECT_EQ(call("GET", students + "maya-naidoo/invoices/inv-maya-0009/download", nullptr, family)
                  .status,
              200);

    struct Refusal {
        const char* name;
        QString url;
        QString bearer;
        int status;
    };
    // The expected statuses tell the cases apart: 404 for an invoice that cannot be had under an
    // allowed learner, 403 for a caller with no right to that learner's invoices, 401 for no
    // sign-in.
    const Refusal refusals[] = {
        {"the pending one", students + "kiran-naidoo/invoices/inv-kiran-0013/download", family,
         404},
        {"an unknown one", students + "kiran-naidoo/invoices/inv-x/download", family, 404},
        {"another learner's slug", students + "kiran-naidoo/invoices/inv-maya-0011/download",
         family, 404},
        {"a learner of another family", students + "lwazi-mokoena/invoices/inv-1/download", family,
         403},
        {"the centre's staff", students + "kiran-naidoo/invoices/inv-kiran-0012/download",
         staffJwt(backend, 0), 403},
        {"no bearer", students + "kiran-naidoo/invoices/inv-kiran-0012/download", QString(), 401},
    };
    for (const Refusal& r : refusals) {
        const Answer refused = call("GET", r.url, nullptr, r.bearer);
        EXPECT_EQ(refused.status, r.status) << r.name;
        // Checked apart from the status, so an error code sent along with the document would still
        // fail.
        EXPECT_FALSE(refused.raw.startsWith("%PDF")) << r.name;
    }

    // Fetches the list anew on each call. It is also false when the invoice is not listed, so the
    // true results below show that it is there before the last check expects false.
    const auto unread = [&] {
        const Json list = call("GET", students + "kiran-naidoo/invoices", nullptr, family).body;
        const Json* invoice = findBy(list["invoices"], "slug", "inv-kiran-0012");
        return invoice && invoice->value("isUnread", false);
    };
    // Still unread after the download above: fetching the PDF does not count as viewing.
    EXPECT_TRUE(unread());
    EXPECT_EQ(call("POST", students + "kiran-naidoo/invoices/inv-maya-0011/viewed",
                   Json{{"shareVersion", "v1"}}, family)
                  .status,
              404)
        << "another learner's invoice";
    // The refused mark must leave Kiran's own invoice untouched.
    EXPECT_TRUE(unread());
    EXPECT_EQ(call("POST", students + "kiran-naidoo/invoices/inv-kiran-0012/viewed",
                   Json{{"shareVersion", "v1"}}, family)
                  .status,
              200);
    EXPECT_FALSE(unread());
}

// The family's reports: the update names a shared report the list holds; its download is the
// stored PDF, a draft's is not given, and reading it clears its mark.
TEST(DevDocuments, SharedReportDownloadsAndTheirReadMark) {
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    const QString family = familyJwt(backend);
    const QString cards = backend.origin() + "/v1/app/students/kiran-naidoo/report-cards";

    const Json inbox =
        call("GET", backend.origin() + "/v1/app/activity-inbox", nullptr, family).body;
    const Json* update = findBy(inbox, "destination", "report");
    ASSERT_NE(update, nullptr);
    const std::string id = update->value("refId", std::string());
    // Returns the items by value, so nothing refers to the temporary Answer once the call is over.
    const auto listed = [&] { return call("GET", cards, nullptr, family).body["items"]; };
    // Kept for the rest of the test because shared points into it.
    const Json before = listed();
    const Json* shared = findBy(before, "id", id.c_str());
    ASSERT_NE(shared, nullptr) << "the update's report " << id;
    EXPECT_EQ((*shared)["isUnread"], true);
    EXPECT_EQ((*shared)["status"], "published");

    const Answer pdf =
        call("GET", cards + "/" + QString::fromStdString(id) + "/download", nullptr, family);
    ASSERT_EQ(pdf.status, 200);
    EXPECT_TRUE(pdfText(pdf.raw).contains("Kiran Naidoo · Term 2 progress report"));
    EXPECT_TRUE(pdf.disposition.contains("Kiran%20Naidoo%20Term%202%20progress%20report.pdf"));
    // A learner outside the family gives 404 here, where the invoice route gives 403.
    EXPECT_EQ(call("GET",
                   backend.origin() + "/v1/app/students/lwazi-mokoena/report-cards/" +
                       QString::fromStdString(id) + "/download",
                   nullptr, family)
                  .status,
              404)
        << "not the family's learner";

    // Sends back the shareVersion exactly as the list gave it.
    EXPECT_EQ(call("POST", cards + "/" + QString::fromStdString(id) + "/viewed",
                   Json{{"shareVersion", (*shared)["shareVersion"]}}, family)
                  .status,
              200);
    const Json after = listed();
    ASSERT_NE(findBy(after, "id", id.c_str()), nullptr);
    EXPECT_EQ((*findBy(after, "id", id.c_str()))["isUnread"], false);
}

// The staff's mirror of a learner's centre lessons: the same seeded lessons the family reads,
// for the learner's own centre only.
TEST(DevDocuments, TheStaffScheduleMirrorServesTheFamilysLessons) {
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    // The day is taken at UTC+2: at 22:30 UTC the date is already the next one.
    const QDate today = QDateTime::currentDateTimeUtc().addSecs(2 * 3600).date();
    // Today plus 6 spans seven dates with both ends counted, so each weekday occurs once and
    // weekly lessons are not doubled.
    const QString range = QStringLiteral("?fromDay=") + today.toString(Qt::ISODate) +
                          QStringLiteral("&toDay=") + today.addDays(6).toString(Qt::ISODate);
    const QString students = backend.origin() + "/v1/app/students/";
    const Answer mirror = call("GET", students + "kiran-naidoo/schedule-mirror" + range, nullptr,
                               staffJwt(backend, 0));
    ASSERT_EQ(mirror.status, 200);
    EXPECT_EQ(mirror.body["source"], "centre_roster");
    const Answer family =
        call("GET", students + "kiran-naidoo/centre-schedule" + range, nullptr, familyJwt(backend));
    EXPECT_EQ(mirror.body["items"], family.body["items"]);
    // Without the count, two empty lists would pass the comparison above.
    EXPECT_EQ(mirror.body["items"].size(), 2u) << "two lessons a week";
    EXPECT_EQ(call("GET", students + "kiran-naidoo/schedule-mirror" + range, nullptr,
                   staffJwt(backend, 1))
                  .status,
              404)
        << "another centre's staff";
    // The learner's own family is refused as well: it reads the same lessons through
    // centre-schedule.
    EXPECT_EQ(
        call("GET", students + "kiran-naidoo/schedule-mirror" + range, nullptr, familyJwt(backend))
            .status,
        403);
}

} // namespace tessaly::devbackend
