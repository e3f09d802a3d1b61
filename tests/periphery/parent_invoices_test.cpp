/*
 * Tests the parent's side of invoices: listing them for a student, marking a notice as viewed,
 * downloading the PDF and naming the saved file. A repository over a fake server handles the
 * requests, and the checks look both at what it returns and at what it sent. Bad content inside a
 * successful answer is expected to raise a format error with a fixed message. The naming and
 * notice rules are also tested directly, without a server.
 */
#include "app/api/node_api_client.h"
#include "app/features/invoices/parent_invoice_repository.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::invoices;
using test::FakeResponse;

namespace {

struct InvoiceFixture : test::ApiFixture {
    // The lambda runs while the member is being initialised. The ApiFixture base is complete by
    // then, so its tokens, config and links can be used, and the token is in place before the
    // client exists.
    ParentInvoiceRepository repo{[this] {
        tokens->node = QStringLiteral("a.b.c");
        api::NodeApiClient::Options o;
        o.config = config();
        o.links = links();
        return std::make_shared<api::NodeApiClient>(o);
    }()};
};

// Other exception types pass through and fail the test, so a transport error cannot be mistaken
// for a format error.
template <class F> QString formatErrorOf(F run) {
    try {
        run();
    } catch (const InvoiceFormatError& e) {
        return e.message();
    }
    return QStringLiteral("no format error");
}

ParentInvoice paid(std::optional<QString> share) {
    ParentInvoice inv = ParentInvoice::fromJson(
        {{"slug", "inv-1"}, {"status", "Paid"}, {"isUnread", true}}, QStringLiteral("ana"));
    // Set directly so that callers can tell an absent version from an empty one.
    inv.shareVersion = std::move(share);
    return inv;
}

QByteArray realPdf() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter is destroyed first, then the writer, and the PDF is
        // complete only after that. Reading the buffer inside the block would give a cut-off
        // document.
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Invoice 42"));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Invoice 42"));
    }
    return buffer.data();
}

} // namespace

TEST(ParentInvoiceRepository, ListsWhatTheParentMaySee) {
    InvoiceFixture f;
    // One of four entries survives. Both pending ones are hidden, the second after trimming and
    // lower-casing its status, and the plain text is skipped. The route is registered with a bare
    // space although the request carries %20.
    f.server.on(
        "GET", "/v1/app/students/ana 1/invoices",
        FakeResponse::json(
            200, Json{{"invoices",
                       Json::array(
                           {Json{{"slug", "a"}, {"status", "pending"}},
                            Json{{"slug", "b"}, {"status", " Pending "}}, "not an invoice",
                            Json{{"slug", "c"},
                                 {"number", " 42 "},
                                 {"status", " PAID "},
                                 {"total", 100},
                                 {"isUnread", "true"},
                                 {"shareVersion", 3},
                                 {"line_items", Json::array({Json{{"amount", "10.00"}}, 1})}}})}}));
    const auto invoices = test::runTask(f.repo.listForStudent(" ana 1 "));
    ASSERT_EQ(invoices.size(), 1);
    const ParentInvoice& c = invoices[0];
    EXPECT_EQ(c.studentSlug, "ana 1") << "the requested slug without student_slug";
    EXPECT_EQ(c.number, "42");
    EXPECT_EQ(c.status, "paid");
    EXPECT_EQ(c.total, "100");
    EXPECT_FALSE(c.isUnread) << "text is not the boolean true";
    EXPECT_EQ(c.shareVersion, "3");
    // The second line item is the number 1, not an object, and is dropped. The first has no
    // description and gets the default.
    ASSERT_EQ(c.lineItems.size(), 1);
    EXPECT_EQ(c.lineItems[0].description, "Item");
    const auto sent = f.server.requests().last();
    EXPECT_TRUE(sent.rawTarget.startsWith("/v1/app/students/ana%201/invoices"));
    EXPECT_EQ(sent.header("Accept"), "application/json");

    // A stray entry in the list is skipped, but a wrong outer shape fails the whole call, even
    // with status 200.
    for (const Json& bad : {Json::array(), Json{{"invoices", Json::object()}}, Json("text")}) {
        f.server.on("GET", "/v1/app/students/ana/invoices", FakeResponse::json(200, bad));
        EXPECT_EQ(formatErrorOf([&] { test::runTask(f.repo.listForStudent("ana")); }),
                  ParentInvoiceRepository::kInvalidResponse)
            << bad.dump();
    }
}

TEST(ParentInvoiceRepository, OnlyANewNoticeIsMarkedViewed) {
    InvoiceFixture f;
    f.server.on("POST", "/v1/app/students/ana/invoices/inv-1/viewed",
                FakeResponse::json(200, Json::object()));
    test::runTask(f.repo.markViewed(paid(std::nullopt)));
    test::runTask(f.repo.markViewed(paid(QString())));
    // This invoice has a share version and is unread, so its status alone keeps the request from
    // being sent.
    ParentInvoice pending = paid(QStringLiteral("v1"));
    pending.status = QStringLiteral("draft");
    test::runTask(f.repo.markViewed(pending));
    // Checked once after three calls: no version, an empty version and a status other than paid.
    EXPECT_TRUE(f.server.requests().isEmpty());

    test::runTask(f.repo.markViewed(paid(QStringLiteral("v2"))));
    ASSERT_EQ(f.server.requests().size(), 1);
    EXPECT_EQ(f.server.requests()[0].json(), (Json{{"shareVersion", "v2"}}));
}

TEST(ParentInvoiceRepository, DownloadsARealPdfByteForByte) {
    InvoiceFixture f;
    const QByteArray pdf = realPdf();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    FakeResponse answer = FakeResponse::text(200, pdf);
    answer.headers = {{"Content-Type", "application/pdf"},
                      {"Content-Disposition", "attachment; filename=\"Invoice%2042.pdf\""}};
    f.server.on("GET", "/v1/app/students/ana/invoices/inv-1/download", answer);

    // No share version is given, so a download does not depend on one. The %20 in the header's
    // file name comes back as a space.
    const auto file = test::runTask(f.repo.downloadPdf(paid(std::nullopt)));
    EXPECT_EQ(file.fileName, "Invoice 42.pdf");
    EXPECT_EQ(file.bytes, pdf);
    EXPECT_EQ(f.server.requests().last().header("Accept"), "application/pdf");

    QTemporaryDir dir;
    const QString path = dir.filePath(file.fileName);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.bytes);
    out.close();
    // An outside reader confirms that the bytes on disk form a readable PDF, which comparing them
    // with the source cannot show. waitForFinished also returns false when the program cannot be
    // started.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished(20000)) << "pdfinfo (poppler-utils) is needed";
    EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:"));

    // Empty, one character short of the marker, and the marker not at the start: a status of 200
    // is not enough, the content must begin with %PDF.
    for (const QByteArray& bad : {QByteArray(), QByteArray("%PD"), QByteArray("<html>%PDF")}) {
        f.server.on("GET", "/v1/app/students/ana/invoices/inv-1/download",
                    FakeResponse::text(200, bad));
        EXPECT_EQ(formatErrorOf([&] { test::runTask(f.repo.downloadPdf(paid(std::nullopt))); }),
                  ParentInvoiceRepository::kPdfUnavailable)
            << bad.toStdString();
    }
}

TEST(ParentInvoice, FileNamesAreSafeBaseNames) {
    // The header's name is tried first, then the number, then the slug. Both kinds of slash
    // separate folders, so "../../x" leaves x, and .pdf is added when missing, even after .exe.
    // Control characters and a leading dot are dropped. When nothing usable remains, as with
    // "../..", the number is used and cleaned the same way: "../7" gives Invoice-7.pdf.
    struct Case {
        const char* header;
        const char* number;
        const char* expected;
    } cases[] = {
        {"attachment; filename=\"a%20b.pdf\"", "7", "a b.pdf"},
        {"attachment; FILENAME*=UTF-8''x.pdf", "7", "x.pdf"},
        {"", "7", "Invoice-7.pdf"},
        {"inline", "", "Invoice-inv-1.pdf"},
        {"attachment; filename=../../x", "7", "x.pdf"},
        {"attachment; filename=\"..\\evil.exe\"", "7", "evil.exe.pdf"},
        {"attachment; filename=\"bad\x01name.pdf\"", "7", "badname.pdf"},
        {"attachment; filename=\"\"; size=3", "7", "Invoice-7.pdf"},
        {"attachment; filename=\"../..\"", "../7", "Invoice-7.pdf"},
        {"attachment; filename=.hidden", "7", "hidden.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invoiceFileName(QString::fromLatin1(c.header), QString::fromLatin1(c.number),
                                  QStringLiteral("inv-1")),
                  c.expected)
            << c.header;
}

TEST(ParentInvoice, NoticesAndVisibility) {
    EXPECT_TRUE(paid(QStringLiteral("v1")).hasNewNotice());
    EXPECT_FALSE(paid(std::nullopt).hasNewNotice());
    // An empty version is present as a value but counts the same as none.
    EXPECT_FALSE(paid(QString()).hasNewNotice());
    // The upper-case status is still recognised, so callers need not normalise it first.
    EXPECT_FALSE(ParentInvoice::fromJson({{"status", "PENDING"}}, "a").visibleToParent());
    EXPECT_EQ(ParentInvoiceStudent::of("s", "").name, "Your child");
}
