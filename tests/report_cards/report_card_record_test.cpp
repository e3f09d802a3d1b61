/*
 * Pins down how a report-card record is read from JSON, what its state questions answer and how it
 * is written back. Most fields are read leniently: numbers, texts and dates are converted where
 * possible and otherwise left at a default, while a reviewer or session of the wrong type is an
 * error. Most state cases start from one fully approved and shared record and change a single
 * value, so each shows what that value decides. The last test reads, writes and reads again, and
 * fixes the order of the written keys.
 */
#include "app/features/report_cards/report_card_record.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

ReportCardRecord read(const Json& j) {
    return ReportCardRecord::fromJson(j);
}

// Published, visible, with a file at its current revision, approved and newly shared.
Json ready() {
    // Answers yes to hasCurrentFile, isApproved and hasNewShare. The three revisions agree at 3; a
    // case that changes one of them breaks that match.
    return Json{{"id", "r1"},
                {"status", "published"},
                {"visibleToParents", true},
                {"storagePath", "cards/r1.pdf"},
                {"reportType", "reading-report"},
                {"reviewManaged", true},
                {"contentRevision", 3},
                {"fileRevision", 3},
                {"approvedRevision", 3},
                {"approvedBy", "Ms Dube"},
                {"isUnread", true},
                {"shareVersion", "s-1"}};
}

// Takes the object by value, so the caller's copy stays as it was. An existing key is overwritten
// and a new one is added.
Json with(Json j, const char* key, Json value) {
    j[key] = std::move(value);
    return j;
}

} // namespace

TEST(ReportCardRecord, ReadsLooseValuesByItsRules) {
    struct Case {
        const char* name;
        Json input;
        std::function<void(const ReportCardRecord&)> expect;
    };
    // Fractions are cut towards zero: 2024.9 gives 2024 and -3.7 gives -3, not -4. Digits in text
    // count as a number, and words leave the year unset. Flags are stricter: the text "true" and
    // the number 1 both read as false.
    const std::vector<Case> cases = {
        {"empty object", Json::object(),
         [](const ReportCardRecord& r) {
             EXPECT_EQ(r.id, "");
             EXPECT_EQ(r.status, "draft");
             EXPECT_TRUE(r.isDraft());
             EXPECT_EQ(r.contentRevision, 0);
             EXPECT_TRUE(r.parentUserIds.isEmpty());
             EXPECT_TRUE(r.reviewFields.isEmpty());
             // These are unset rather than empty or zero, unlike id and contentRevision above.
             EXPECT_FALSE(r.tenantId || r.term || r.year || r.storagePath || r.createdAt ||
                          r.approvedBy || r.sourceSessionId || r.fileRevision);
         }},
        {"year integer", Json{{"year", 2024}}, [](auto& r) { EXPECT_EQ(r.year, 2024); }},
        {"year real", Json{{"year", 2024.9}}, [](auto& r) { EXPECT_EQ(r.year, 2024); }},
        {"year text", Json{{"year", "2024"}}, [](auto& r) { EXPECT_EQ(r.year, 2024); }},
        {"year words", Json{{"year", "twenty"}}, [](auto& r) { EXPECT_EQ(r.year, std::nullopt); }},
        {"negative real", Json{{"byteSize", -3.7}}, [](auto& r) { EXPECT_EQ(r.byteSize, -3); }},
        {"visible as text", Json{{"visibleToParents", "true"}},
         [](auto& r) { EXPECT_FALSE(r.visibleToParents); }},
        {"unread as 1", Json{{"isUnread", 1}}, [](auto& r) { EXPECT_FALSE(r.isUnread); }},
        {"padded status", Json{{"status", " Published "}},
         [](auto& r) {
             // The state questions ignore case and surrounding blanks, but the status itself is
             // kept and written back exactly as it came.
             EXPECT_TRUE(r.isPublished());
             EXPECT_EQ(r.status, " Published ");
             EXPECT_EQ(r.toJson()["status"], " Published ");
         }},
        {"unknown status", Json{{"status", "pending"}},
         [](auto& r) { EXPECT_FALSE(r.isDraft() || r.isPublished() || r.isArchived()); }},
        {"number as text", Json{{"id", 12}, {"term", 3}},
         [](auto& r) {
             EXPECT_EQ(r.id, "12");
             EXPECT_EQ(r.term, "3");
         }},
        {"parent ids", Json{{"parentUserIds", Json::array({" a ", "", nullptr, 7})}},
         [](auto& r) {
             // Entries are trimmed, the empty one and the null are dropped, and the number 7
             // becomes text. A value that is not a list, as in the next case, gives an empty list.
             EXPECT_EQ(r.parentUserIds, QStringList({"a", "7"}));
         }},
        {"guardians not a list", Json{{"guardianIds", "g1"}},
         [](auto& r) { EXPECT_TRUE(r.guardianIds.isEmpty()); }},
        {"only studentId", Json{{"studentId", "ana"}},
         [](auto& r) {
             // A missing slug is filled from studentId, but the name is not.
             EXPECT_EQ(r.studentSlug, "ana");
             EXPECT_EQ(r.studentName, "");
         }},
        {"only student_slug", Json{{"student_slug", "Ana Smith"}},
         [](auto& r) {
             // The key student_slug supplies only the name, and despite its spelling it fills
             // neither the id nor the slug.
             EXPECT_EQ(r.studentName, "Ana Smith");
             EXPECT_EQ(r.studentId, "");
             EXPECT_EQ(r.studentSlug, "");
         }},
        {"review fields", Json{{"reviewFields", {{"a", nullptr}, {"b", 4}, {"c", "x"}}}},
         [](auto& r) {
             // Values that are not text are kept as their JSON form, so a null becomes the four
             // letters "null" and its key stays.
             EXPECT_EQ(r.reviewFields.value("a"), "null");
             EXPECT_EQ(r.reviewFields.value("b"), "4");
             EXPECT_EQ(r.reviewFields.value("c"), "x");
         }},
        {"dates", Json{{"createdAt", " 2024-03-05T10:00:00+02:00 "}, {"sharedAt", "soon"}},
         [](auto& r) {
             // Fatal because the lines below dereference the value; it leaves only this lambda,
             // and the other cases still run.
             ASSERT_TRUE(r.createdAt);
             EXPECT_EQ(r.createdAt->timeSpec(), Qt::UTC);
             // Times are held in UTC: 10:00 at +02:00 becomes 08:00Z. Blanks around the text do
             // not matter, while text that is no date leaves the field unset.
             EXPECT_EQ(r.createdAt->toString(Qt::ISODate), "2024-03-05T08:00:00Z");
             EXPECT_EQ(r.sharedAt, std::nullopt);
         }},
        {"blank storage path", with(ready(), "storagePath", "   "),
         [](auto& r) {
             // A path of blanks counts as no file, and the other three answers fall with it
             // although the revisions still match.
             EXPECT_FALSE(r.hasFile());
             EXPECT_FALSE(r.hasCurrentFile());
             EXPECT_FALSE(r.isApproved());
             EXPECT_FALSE(r.hasNewShare());
         }},
        {"ready", ready(),
         [](auto& r) {
             // In the cases that follow, the type evaluation-report rules out approval. That type
             // is compared with its case, unlike the status, so Evaluation-Report is approved.
             // Content and file revisions that match at 0 are not enough either, even with a
             // reviewer named.
             EXPECT_TRUE(r.hasCurrentFile());
             EXPECT_TRUE(r.isApproved());
             EXPECT_TRUE(r.hasNewShare());
         }},
        {"evaluation report", with(ready(), "reportType", "evaluation-report"),
         [](auto& r) { EXPECT_FALSE(r.isApproved()); }},
        {"Evaluation-Report is another type", with(ready(), "reportType", "Evaluation-Report"),
         [](auto& r) { EXPECT_TRUE(r.isApproved()); }},
        {"never approved at revision 0",
         Json{{"reviewManaged", true},
              {"storagePath", "x"},
              {"contentRevision", 0},
              {"fileRevision", 0},
              {"approvedBy", "A"}},
         [](auto& r) { EXPECT_FALSE(r.isApproved()); }},
        {"file of an older revision", with(ready(), "fileRevision", 2),
         [](auto& r) {
             // The file is of revision 2 and the content of revision 3: there is a file, but not a
             // current one. Approval is lost too, although approvedRevision is still 3.
             EXPECT_TRUE(r.hasFile());
             EXPECT_FALSE(r.hasCurrentFile());
             EXPECT_FALSE(r.isApproved());
         }},
        {"empty share version", with(ready(), "shareVersion", ""),
         [](auto& r) { EXPECT_FALSE(r.hasNewShare()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.expect(read(c.input));
    }
}

TEST(ReportCardRecord, EffectiveFileName) {
    // The trimmed file name wins, then the trimmed title, then a fixed name. Only a title gains
    // .pdf, and only if it lacks that suffix in any case: "Term 1.PDF" stays, "Term 1" becomes
    // "Term 1.pdf", and the given name notes.txt is left alone.
    const std::vector<std::tuple<Json, QString>> cases = {
        {Json{{"fileName", " given.pdf "}, {"title", "T"}}, "given.pdf"},
        {Json{{"fileName", "  "}, {"title", " Term 1.PDF "}}, "Term 1.PDF"},
        {Json{{"fileName", ""}, {"title", "  "}}, "report-card.pdf"},
        {Json{{"title", "Term 1"}}, "Term 1.pdf"},
        {Json{{"fileName", "notes.txt"}}, "notes.txt"},
    };
    for (const auto& [input, name] : cases)
        EXPECT_EQ(read(input).effectiveFileName(), name) << input.dump();
}

TEST(ReportCardRecord, OnlyTextOrNullIsAReviewerOrSession) {
    // Stricter than the other text fields: id turns the number 12 into "12", but here a 7 is
    // refused.
    for (const char* key : {"approvedBy", "sourceSessionId"}) {
        for (const Json& bad : {Json(7), Json(true), Json::object(), Json::array()}) {
            try {
                read(Json{{"id", "r-9"}, {key, bad}});
                // Reached only when read() did not throw. The try block is used instead of
                // EXPECT_THROW because the message is checked as well.
                ADD_FAILURE() << key << " " << bad.dump();
            } catch (const ReportCardFormatError& e) {
                EXPECT_TRUE(e.message().contains("r-9")) << "the log names the record";
            }
        }
        // Null is accepted, and it is written back as null with its key.
        EXPECT_EQ(read(Json{{key, nullptr}}).toJson()[key], nullptr);
    }
}

TEST(ReportCardRecord, RoundTripsWithItsKeysInOrder) {
    Json full = ready();
    full["tenantId"] = "t";
    full["centreId"] = "c";
    full["studentSlug"] = "ana";
    full["studentName"] = "Ana";
    full["parentUserIds"] = Json::array({"p1"});
    full["title"] = "Term 1";
    full["term"] = "1";
    full["year"] = 2026;
    full["fileName"] = "t.pdf";
    full["byteSize"] = 1200;
    full["createdAt"] = "2026-01-02T03:04:05.006Z";
    // Has neither a zone nor milliseconds, unlike createdAt, so the round trip covers both forms.
    full["updatedAt"] = "2026-01-02T03:04:05";
    full["sourceSessionId"] = "s-7";
    full["reviewFields"] = {{"feedback", "Good"}};
    const ReportCardRecord r = read(full);
    const Json written = r.toJson();
    // Records are compared, not JSON, because the written form also holds keys the input did not
    // have.
    EXPECT_EQ(read(written), r);
    // An empty object is written out with its defaults, and these have to read back as the same
    // record.
    EXPECT_EQ(read(read(Json::object()).toJson()), read(Json::object()));

    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items())
        keys.push_back(key);
    // The input has its keys in another order, so this order comes from toJson. It is not
    // alphabetical, so Json has to be a type that keeps insertion order. Keys the input left out,
    // such as studentId and guardianIds, are written too.
    const std::vector<std::string> expected = {"id",
                                               "tenantId",
                                               "centreId",
                                               "studentId",
                                               "studentSlug",
                                               "studentName",
                                               "parentUserIds",
                                               "guardianIds",
                                               "title",
                                               "term",
                                               "year",
                                               "reportType",
                                               "fileName",
                                               "contentType",
                                               "storagePath",
                                               "byteSize",
                                               "createdAt",
                                               "updatedAt",
                                               "uploadedAt",
                                               "createdBy",
                                               "visibleToParents",
                                               "status",
                                               "source",
                                               "sourceEvaluationSlug",
                                               "sharedAt",
                                               "shareVersion",
                                               "isUnread",
                                               "reviewManaged",
                                               "contentRevision",
                                               "approvedRevision",
                                               "approvedBy",
                                               "fileRevision",
                                               "sourceSessionId",
                                               "reviewFields"};
    EXPECT_EQ(keys, expected);
    // The milliseconds survive both the reading and the writing.
    EXPECT_EQ(written["createdAt"], "2026-01-02T03:04:05.006Z");
    EXPECT_EQ(written["contentRevision"], 3);
    // An unset field is written as null rather than left out, which keeps the list of keys the
    // same for every record.
    EXPECT_TRUE(written["contentType"].is_null());
}
