/*
 * Checks the rules of school records, their commands and their report files without any widget.
 * Most tests start from a valid record or file, change one thing and see whether it is accepted,
 * or compare the text or JSON made from it. Parsing a record reports a broken rule by an
 * exception, and small helpers turn that into true or false so that the tables can list
 * expectations. The JSON texts are compared whole, so the order of keys and the form of numbers
 * are fixed along with the values.
 */
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_school_records/school_file.h"
#include "app/features/family_school_records/school_record.h"
#include "app/features/family_school_records/school_record_json.h"
#include "tests/support/printers.h"

#include <QCryptographicHash>
#include <functional>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

Json entry(Json measure) {
    return Json{{"subject", "English"}, {"notes", ""}, {"measure", std::move(measure)}};
}

// Holds one percentage entry and no attachment or supersededBy. Several tests expect exactly these
// values, among them the full text of a correction, so a change here has to be carried over to
// them.
Json validRecord() {
    return Json{{"version", "school-records-v1"},
                {"id", "r-1"},
                {"status", "saved"},
                {"stage", "school"},
                {"language", "en"},
                {"title", "Term 1"},
                {"date", "2024-03-01"},
                {"period", "Term 1"},
                {"school", "Greenfield Primary"},
                {"grade", "4"},
                {"curriculum", "CAPS"},
                {"notes", ""},
                {"entries", Json::array({entry(Json{{"kind", "percentage"}, {"value", 72}})})}};
}

// Builds a list of a given length from valid entries, so a refusal can come only from their
// number. The empty scale is accepted; leaving the key out is not.
Json entries(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(entry(Json{{"kind", "symbol"}, {"value", "B"}, {"scale", ""}}));
    return list;
}

// Only a format error counts as a refusal. Another exception leaves the function and fails the
// test, so a crash in parsing cannot pass for a rejected record.
bool accepted(const Json& record) {
    try {
        schoolRecordFromJson(record);
        return true;
    } catch (const FamilyFormatError&) {
        return false;
    }
}

// Limits are tested on both sides: 30 entries and 31, 100.0 percent and 100.5, a score of 20 out
// of 20 and 21 out of 20. For texts, empty is a value while null or a missing key is an error. An
// attachment of the wrong shape does not reject the record.
TEST(SchoolRecordChecks, AcceptOnlyRecordsThatKeepEveryRule) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool ok;
    };
    const Case cases[] = {
        {"as sent", [](Json&) {}, true},
        {"30 entries", [](Json& r) { r["entries"] = entries(30); }, true},
        {"31 entries", [](Json& r) { r["entries"] = entries(31); }, false},
        {"no entries list", [](Json& r) { r.erase("entries"); }, false},
        {"percentage 0", [](Json& r) { r["entries"][0]["measure"]["value"] = 0; }, true},
        {"percentage 100", [](Json& r) { r["entries"][0]["measure"]["value"] = 100.0; }, true},
        {"percentage 100.5", [](Json& r) { r["entries"][0]["measure"]["value"] = 100.5; }, false},
        {"percentage -1", [](Json& r) { r["entries"][0]["measure"]["value"] = -1; }, false},
        {"percentage as text", [](Json& r) { r["entries"][0]["measure"]["value"] = "72"; }, false},
        {"score 20/20",
         [](Json& r) {
             r["entries"][0]["measure"] = Json{{"kind", "score"}, {"earned", 20}, {"outOf", 20}};
         },
         true},
        {"score out of 0",
         [](Json& r) {
             // Earned is not above outOf here, so the comparison alone would let it through; outOf
             // itself must be more than zero.
             r["entries"][0]["measure"] = Json{{"kind", "score"}, {"earned", 0}, {"outOf", 0}};
         },
         false},
        {"score 21/20",
         [](Json& r) {
             r["entries"][0]["measure"] = Json{{"kind", "score"}, {"earned", 21}, {"outOf", 20}};
         },
         false},
        {"observation known",
         [](Json& r) {
             r["entries"][0]["measure"] =
                 Json{{"kind", "observation"}, {"value", "practising"}, {"scale", ""}};
         },
         true},
        {"observation unknown",
         [](Json& r) {
             // Observations come from a fixed set of values, unlike symbols, where the text is
             // free.
             r["entries"][0]["measure"] =
                 Json{{"kind", "observation"}, {"value", "often"}, {"scale", ""}};
         },
         false},
        {"symbol without scale",
         [](Json& r) {
             // The scale must be present even when there is nothing to say; entries() sends it
             // empty and is accepted.
             r["entries"][0]["measure"] = Json{{"kind", "symbol"}, {"value", "B"}};
         },
         false},
        {"unknown kind",
         [](Json& r) {
             r["entries"][0]["measure"] = Json{{"kind", "grade"}, {"value", "B"}};
         },
         false},
        {"entry not an object", [](Json& r) { r["entries"][0] = "English 72"; }, false},
        {"title null", [](Json& r) { r["title"] = nullptr; }, false},
        {"title missing", [](Json& r) { r.erase("title"); }, false},
        {"title empty", [](Json& r) { r["title"] = ""; }, true},
        {"curriculum null", [](Json& r) { r["curriculum"] = nullptr; }, false},
        {"notes missing", [](Json& r) { r.erase("notes"); }, false},
        {"date 2024-3-01", [](Json& r) { r["date"] = "2024-3-01"; }, false},
        {"date with a trailing line end", [](Json& r) { r["date"] = "2024-03-01\n"; }, false},
        {"status unknown", [](Json& r) { r["status"] = "draft"; }, false},
        {"stage unknown", [](Json& r) { r["stage"] = "college"; }, false},
        {"language unknown", [](Json& r) { r["language"] = "de"; }, false},
        {"version other", [](Json& r) { r["version"] = "school-records-v2"; }, false},
        {"id missing", [](Json& r) { r.erase("id"); }, false},
        {"attachment of any shape", [](Json& r) { r["attachment"] = "x"; }, true},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so changes do not add up.
        Json record = validRecord();
        c.change(record);
        EXPECT_EQ(accepted(record), c.ok) << c.name;
    }
}

// One entry too many in the second record makes the whole page throw; the valid first record is
// not returned alone.
TEST(SchoolRecordChecks, OneBadRecordRejectsTheWholeList) {
    Json bad = validRecord();
    bad["entries"] = entries(31);
    const Json answer{{"version", "school-records-v1"},
                      {"items", Json::array({validRecord(), bad})},
                      {"nextCursor", nullptr},
                      {"canManage", true}};
    EXPECT_THROW(schoolRecordsPageFromJson(answer), FamilyFormatError);

    Json good = answer;
    // Removes the bad record, after which the same answer parses.
    good["items"].erase(1);
    // A text is not an error here but simply no permission, so a malformed answer cannot grant it.
    good["canManage"] = "true"; // only the value true counts
    good["nextCursor"] = "c2";
    const SchoolRecordsPage page = schoolRecordsPageFromJson(good);
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_FALSE(page.canManage);
    EXPECT_EQ(page.nextCursor, QStringLiteral("c2"));
    good["items"] = Json::object();
    EXPECT_THROW(schoolRecordsPageFromJson(good), FamilyFormatError);
}

// A record must pass both conditions: the second case is saved but has a successor, the last two
// have none but are not saved.
TEST(SchoolRecordChecks, CurrentMeansSavedAndNotCorrected) {
    struct Case {
        const char* status;
        Json supersededBy;
        bool current;
    };
    const Case cases[] = {{"saved", nullptr, true},
                          {"saved", "r-2", false},
                          {"archived", nullptr, false},
                          {"pending-file", nullptr, false}};
    for (const Case& c : cases) {
        Json r = validRecord();
        r["status"] = c.status;
        // Left out instead of sent as null, so the cases without a successor also show that the
        // key is optional.
        if (!c.supersededBy.is_null())
            r["supersededBy"] = c.supersededBy;
        EXPECT_EQ(schoolRecordFromJson(r).current(), c.current) << c.status;
    }
}

// Whether a number was written as an integer or a real is kept from the JSON to the text: 75 gives
// "75%" and 75.0 gives "75.0%". In a score the two numbers keep their forms separately.
TEST(SchoolRecordChecks, MeasureTextsKeepTheDocumentsNumbers) {
    struct Case {
        Json measure;
        const char* text;
    };
    const Case cases[] = {
        {Json{{"kind", "symbol"}, {"value", "B+"}, {"scale", "A-E"}}, "B+"},
        {Json{{"kind", "observation"}, {"value", "not-yet"}, {"scale", ""}}, "Not yet observed"},
        {Json{{"kind", "observation"}, {"value", "practising"}, {"scale", ""}},
         "Developing with practice"},
        {Json{{"kind", "observation"}, {"value", "consistent"}, {"scale", ""}},
         "Consistently observed"},
        {Json{{"kind", "percentage"}, {"value", 75.0}}, "75.0%"},
        {Json{{"kind", "percentage"}, {"value", 75}}, "75%"},
        {Json{{"kind", "percentage"}, {"value", 72.5}}, "72.5%"},
        {Json{{"kind", "score"}, {"earned", 18}, {"outOf", 20}}, "18 / 20"},
        {Json{{"kind", "score"}, {"earned", 18.5}, {"outOf", 20.0}}, "18.5 / 20.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schoolMeasureText(schoolMeasureFromJson(c.measure)), QString::fromUtf8(c.text))
            << c.measure.dump();
    // An observation value the checks would refuse still has a text of its own.
    EXPECT_EQ(schoolMeasureText(SchoolMeasure::observation(QStringLiteral("often"))),
              QStringLiteral("Consistently observed"));
    // A suggested mark is a real, written back with its fraction.
    EXPECT_EQ(schoolMeasureJson(SchoolMeasure::percentage(SchoolNumber::real(75))).dump(),
              R"({"kind":"percentage","value":75.0})");
}

// The context is the JSON text of stage, school, grade, language and curriculum, so a quote in the
// school's name is escaped and cannot run into the next field. The correction repeats the record's
// content but names the old record in replacesId instead of carrying its id, status or version.
TEST(SchoolRecordChecks, InsightContextAndCorrection) {
    Json r = validRecord();
    r["school"] = "St \"Mary\"";
    const SchoolRecord record = schoolRecordFromJson(r);
    EXPECT_EQ(schoolInsightContext(record),
              QStringLiteral(R"(["school","St \"Mary\"","4","en","CAPS"])"));

    const SchoolRecordBody c = record.correction();
    EXPECT_EQ(c.replacesId, QStringLiteral("r-1"));
    // The record has no attachment, and the JSON below says so with an explicit null.
    EXPECT_FALSE(c.attachment);
    EXPECT_EQ(c.entries, record.entries);
    EXPECT_EQ(schoolRecordBodyJson(c).dump(),
              R"({"title":"Term 1","school":"St \"Mary\"","grade":"4","period":"Term 1",)"
              R"("date":"2024-03-01","curriculum":"CAPS","notes":"","stage":"school",)"
              R"("language":"en","entries":[{"subject":"English","measure":)"
              R"({"kind":"percentage","value":72},"notes":""}],"attachment":null,)"
              R"("replacesId":"r-1"})");
}

// However a grade is typed it is one grade: the word before it goes, a group's name stays.
TEST(SchoolRecordChecks, AGradeHasOneFormHoweverItIsTyped) {
    // The prefix may be "Grade", "Graad" or "Gr", in any case, with or without a dot or space. It
    // goes only when a grade follows: "Great Oaks" begins with the same letters and stays, and
    // "Grade" alone has nothing behind it. A single letter is raised to "R".
    const struct {
        const char* typed;
        const char* grade;
    } rows[] = {{"Grade 3", "3"},
                {"grade 3", "3"},
                {"3", "3"},
                {"Graad 3", "3"},
                {" GRADE  3 ", "3"},
                {"Gr. 3", "3"},
                {"Gr3", "3"},
                {"Grade R", "R"},
                {"graad r", "R"},
                {"r", "R"},
                {"Grade 10B", "10B"},
                {"Sunflowers", "Sunflowers"},
                {"Great Oaks", "Great Oaks"},
                {"Grade", "Grade"},
                {"", ""}};
    for (const auto& row : rows)
        EXPECT_EQ(schoolGradeText(QString::fromUtf8(row.typed)), QString::fromUtf8(row.grade))
            << row.typed;
    Json a = validRecord();
    Json b = validRecord();
    a["grade"] = "Grade 4";
    b["grade"] = "4";
    // The grade is part of the context, so without the common form the same class would count as
    // two.
    EXPECT_EQ(schoolInsightContext(schoolRecordFromJson(a)),
              schoolInsightContext(schoolRecordFromJson(b)));
}

// Two commands for the same record still differ in their id, so each can be told apart as a
// request.
TEST(SchoolRecordChecks, CommandsCarryAFreshVersionFourRequestId) {
    const SchoolCommand a = SchoolCommand::archive(QStringLiteral("r-1"));
    const SchoolCommand b = SchoolCommand::archive(QStringLiteral("r-1"));
    EXPECT_NE(a.requestId(), b.requestId());
    EXPECT_EQ(a.requestId().size(), 36);
    // A UUID is written in groups of 8, 4, 4, 4 and 12 characters with hyphens between. The third
    // group starts at 8 + 1 + 4 + 1 = 14, and its first character is the version.
    EXPECT_EQ(a.requestId()[14], u'4');
    EXPECT_EQ(a.text(),
              QByteArray(R"({"version":"school-records-v1","kind":"archive","requestId":")") +
                  a.requestId().toUtf8() + R"(","recordId":"r-1"})");
    const auto back = SchoolCommand::fromText(a.text());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind(), QStringLiteral("archive"));
    EXPECT_EQ(back->recordId(), QStringLiteral("r-1"));
    // Valid JSON that is not an object and text that is not JSON both give an empty result, not an
    // exception.
    EXPECT_FALSE(SchoolCommand::fromText("[1]"));
    EXPECT_FALSE(SchoolCommand::fromText("{"));
}

// --- the report file

QByteArray pdfBytes(qsizetype size) {
    QByteArray b("%PDF-1.7\n");
    b.resize(size, 'x');
    return b;
}

// The length is given because the array holds raw bytes: 8 of PNG signature and 4 more.
const QByteArray kPng("\x89PNG\r\n\x1a\n0000", 12);

bool fileAccepted(const SchoolFile& f) {
    try {
        f.validate();
        return true;
    } catch (const SchoolFileError& e) {
        // Every refusal carries the same message whatever rule was broken, and this checks it for
        // all the refused cases.
        EXPECT_EQ(e.message(), QStringLiteral("Choose a PDF, PNG or JPEG up to 10 MB."));
        return false;
    }
}

// 10485760 is 10 times 1024 times 1024, still accepted; one more byte is not. The name's ending is
// not looked at, as 120 times "a" passes. The type must match the first bytes and is compared with
// case, so "image/PNG" fails. Slashes, backslashes and control characters are refused in names,
// accented letters are not.
TEST(SchoolReportFile, ValidatesSizeNameTypeAndSignature) {
    const QString pdf = QStringLiteral("application/pdf");
    const QString name = QStringLiteral("report.pdf");
    struct Case {
        const char* label;
        SchoolFile file;
        bool ok;
    };
    const Case cases[] = {
        {"10 MiB", SchoolFile(name, pdf, pdfBytes(10485760)), true},
        {"10 MiB and a byte", SchoolFile(name, pdf, pdfBytes(10485761)), false},
        {"empty", SchoolFile(name, pdf, QByteArray()), false},
        {"name of 120", SchoolFile(QString(120, u'a'), pdf, pdfBytes(16)), true},
        {"name of 121", SchoolFile(QString(121, u'a'), pdf, pdfBytes(16)), false},
        {"empty name", SchoolFile(QString(), pdf, pdfBytes(16)), false},
        {"slash", SchoolFile(QStringLiteral("a/b.pdf"), pdf, pdfBytes(16)), false},
        {"backslash", SchoolFile(QStringLiteral("a\\b.pdf"), pdf, pdfBytes(16)), false},
        {"tab", SchoolFile(QStringLiteral("a\tb.pdf"), pdf, pdfBytes(16)), false},
        {"DEL",
         SchoolFile(QStringLiteral("a\x7f"
                                   "b.pdf"),
                    pdf, pdfBytes(16)),
         false},
        {"accented name", SchoolFile(QStringLiteral("verslag-é.pdf"), pdf, pdfBytes(16)), true},
        {"PNG as image/png", SchoolFile(QStringLiteral("p.png"), QStringLiteral("image/png"), kPng),
         true},
        {"PNG as image/jpeg",
         SchoolFile(QStringLiteral("p.png"), QStringLiteral("image/jpeg"), kPng), false},
        {"image/PNG", SchoolFile(QStringLiteral("p.png"), QStringLiteral("image/PNG"), kPng),
         false},
        {"%PDF in four bytes", SchoolFile(name, pdf, QByteArray("%PDF")), false},
        {"%PDF- in five bytes", SchoolFile(name, pdf, QByteArray("%PDF-")), true},
        {"FF D8 FF as JPEG",
         SchoolFile(QStringLiteral("p.jpg"), QStringLiteral("image/jpeg"),
                    QByteArray("\xff\xd8\xff", 3)),
         true},
        {"FF D8 as JPEG",
         SchoolFile(QStringLiteral("p.jpg"), QStringLiteral("image/jpeg"),
                    QByteArray("\xff\xd8", 2)),
         false},
        {"text/plain", SchoolFile(name, QStringLiteral("text/plain"), pdfBytes(16)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileAccepted(c.file), c.ok) << c.label;
}

// The digest is taken over the whole content, padding included, and written as lowercase hex: 32
// bytes give 64 characters. The size of 64 bytes is a separate number that happens to be equal.
TEST(SchoolReportFile, DescriptorNamesTheBytesByTheirDigest) {
    const QByteArray bytes = pdfBytes(64);
    const SchoolAttachment d =
        SchoolFile(QStringLiteral("r.pdf"), QStringLiteral("application/pdf"), bytes).descriptor();
    EXPECT_EQ(d.fileName, QStringLiteral("r.pdf"));
    EXPECT_EQ(d.contentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(d.bytes, 64);
    EXPECT_EQ(d.sha256, QString::fromLatin1(
                            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(d.sha256.size(), 64);
    EXPECT_EQ(schoolAttachmentJson(d).dump(),
              R"({"fileName":"r.pdf","contentType":"application/pdf","bytes":64,"sha256":")" +
                  d.sha256.toStdString() + R"("})");
}

} // namespace
} // namespace tessaly::family
