/*
 * Checks how school marks become timelines and series, using records, drafts built from text lines
 * and points added by hand. In the timeline tests, describe() folds most of a timeline into one
 * string, so a single comparison covers periods, subjects, marks, changes and their order. Records
 * go through fromRecords(), drafts through fromDraft(), and the last test calls add() directly
 * while it rearranges the subjects. The SchoolReportInsights tests take drafts through
 * schoolPdfSeries() instead and look at the change over a whole series, not between neighbouring
 * periods.
 */
#include "app/features/family_school_records/school_progress_timeline.h"
#include "tests/family/school_progress_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tessaly::family::timeline_test {
namespace {

using namespace test_school;

// One line per timeline: its key, periods and flags, then each subject with its cells (the
// single point's percent or symbol, "_" for none, "xN" for several) and its changes.
QString describe(const SchoolProgressTimeline& t) {
    QStringList subjects;
    for (const SchoolProgressSubject& s : t.subjects) {
        // The total is added for scores because two subjects may share name and kind and differ
        // only in it, such as Maths out of 50 and Maths out of 40.
        QString kind = s.measure.kindName();
        if (s.measure.kind == SchoolMeasureKind::Score)
            kind += u'/' + s.measure.outOf.text();
        QStringList cells, changes;
        for (int i = 0; i < s.points.size(); ++i) {
            const SchoolProgressPoint* p = s.at(i);
            // Testing the size before the pointer makes a period with several marks print as "xN"
            // whatever at() returns for it; "_" is then left for a period without a point.
            if (s.points[i].size() > 1)
                cells << QStringLiteral("x%1").arg(s.points[i].size());
            else if (!p)
                cells << QStringLiteral("_");
            else if (const auto v = p->percent())
                cells << QString::number(*v, 'f', 1);
            else
                cells << p->measure.text;
            const auto c = s.changeAt(i);
            changes << (c ? QString::number(*c, 'f', 1) : QStringLiteral("_"));
        }
        subjects << s.name + u'[' + kind + QStringLiteral("] ") + cells.join(u',') +
                        QStringLiteral(" d") + changes.join(u',');
    }
    QString head = t.key + QStringLiteral(" @") + t.periods.join(u',');
    if (t.draft)
        head += QStringLiteral(" draft");
    // The flag sits on the subjects but is printed once for the timeline, read from the first one.
    // The empty check has to come first, as first() may not be called on an empty list.
    if (!t.subjects.isEmpty() && t.subjects.first().firstPeriodUnlabelled)
        head += QStringLiteral(" unlabelled-first");
    return head + QStringLiteral(" :: ") + subjects.join(QStringLiteral(" ; "));
}

QStringList describe(const QList<SchoolProgressTimeline>& timelines) {
    QStringList out;
    for (const auto& t : timelines)
        out << describe(t);
    return out;
}

// Key expected for records whose school, grade and other context fields are left as schoolRecord()
// sets them. Changing those fixture defaults breaks each case that uses it.
const QString kGreenfield = QStringLiteral(R"(["school","Greenfield","4","en","CAPS"])");

TEST(SchoolProgressTimeline, GroupsRecordsAndComparesNeighbouringPeriods) {
    SchoolRecord trailing = schoolRecord("b", "2024-06-01", {schoolPct("English", 72)});
    // The school goes into the key exactly as typed, so this one blank is enough to split the
    // record from "Greenfield".
    trailing.school = QStringLiteral("Greenfield ");
    SchoolRecord noGrade = schoolRecord("c", "2024-06-01", {schoolPct("English", 72)});
    // A grade of blanks counts as none. The record then gets the key "incomplete:" plus its id,
    // here "incomplete:c", and joins no other record.
    noGrade.grade = QStringLiteral("  ");
    // The three records that must be left out carry a mark of 10 and a date later than the other
    // records. If one slipped through, it would show as an extra 2024-09-01 period with 10.0.
    SchoolRecord archived = schoolRecord("x", "2024-09-01", {schoolPct("English", 10)});
    archived.status = QStringLiteral("archived");
    SchoolRecord corrected = schoolRecord("y", "2024-09-01", {schoolPct("English", 10)});
    corrected.supersededBy = QStringLiteral("z");
    SchoolRecord waiting = schoolRecord("w", "2024-09-01", {schoolPct("English", 10)});
    waiting.status = QStringLiteral("pending-file");
    SchoolRecord older = schoolRecord("o", "2023-01-10", {schoolPct("English", 50)});
    older.school = QStringLiteral("Hillview");

    struct Case {
        const char* name;
        QList<SchoolRecord> records;
        QStringList timelines;
    };
    // Timelines are expected newest last period first, periods by date, and subjects by name with
    // capitals before small letters. Subjects of one name keep the order of their marks: Maths out
    // of 50 comes before Maths out of 40. Changes are taken on percents within one subject: 40/50
    // is 80.0 and 45/50.0 is 90.0, giving 10.0, while 34/40 has no partner. Marks of 60 and 64 on
    // one date give "x2", and the 70 after them has no single mark to be compared with.
    const Case cases[] = {
        {"nothing current", {archived, corrected, waiting}, {}},
        {"one context over two dates, in date order whatever the list order",
         {schoolRecord("2", "2024-06-01", {schoolPct("English", 72)}),
          schoolRecord("1", "2024-03-01", {schoolPct("English", 60)})},
         {kGreenfield + QStringLiteral(" @2024-03-01,2024-06-01 :: "
                                       "English[percentage] 60.0,72.0 d_,12.0")}},
        {"an unchanged mark is a change of zero",
         {schoolRecord("1", "2024-03-01", {schoolPct("English", 72)}),
          schoolRecord("2", "2024-06-01", {schoolPct("English", 72)})},
         {kGreenfield + QStringLiteral(" @2024-03-01,2024-06-01 :: "
                                       "English[percentage] 72.0,72.0 d_,0.0")}},
        {"a trailing blank after the school is another context",
         {schoolRecord("a", "2024-03-01", {schoolPct("English", 60)}), trailing},
         {QStringLiteral(R"(["school","Greenfield ","4","en","CAPS"] @2024-06-01 :: )"
                         "English[percentage] 72.0 d_"),
          kGreenfield + QStringLiteral(" @2024-03-01 :: English[percentage] 60.0 d_")}},
        {"a blank grade stands alone",
         {schoolRecord("a", "2024-03-01", {schoolPct("English", 60)}), noGrade},
         {QStringLiteral("incomplete:c @2024-06-01 :: English[percentage] 72.0 d_"),
          kGreenfield + QStringLiteral(" @2024-03-01 :: English[percentage] 60.0 d_")}},
        {"two records of one date share the period, and its marks no single point",
         {schoolRecord("1", "2024-03-01", {schoolPct("English", 60)}),
          schoolRecord("2", "2024-03-01", {schoolPct("English", 64)}),
          schoolRecord("3", "2024-06-01", {schoolPct("English", 70)})},
         {kGreenfield + QStringLiteral(" @2024-03-01,2024-06-01 :: "
                                       "English[percentage] x2,70.0 d_,_")}},
        {"a percentage, a score of 50 and one of 40 are three subjects; 50 and 50.0 one",
         {schoolRecord(
              "1", "2024-03-01",
              {schoolPct("Maths", 60), schoolScore("Maths", 40, 50), schoolScore("Maths", 34, 40)}),
          schoolRecord("2", "2024-06-01",
                       {{QStringLiteral("Maths"),
                         SchoolMeasure::score(SchoolNumber::integer(45), SchoolNumber::integer(50)),
                         {}}})},
         {kGreenfield + QStringLiteral(" @2024-03-01,2024-06-01 :: "
                                       "Maths[percentage] 60.0,_ d_,_ ; "
                                       "Maths[score/50.0] 80.0,90.0 d_,10.0 ; "
                                       "Maths[score/40.0] 85.0,_ d_,_")}},
        {"symbols are never numbers; subjects by name, case-sensitive",
         {schoolRecord("1", "2024-03-01",
                       {schoolSymbol("art", "B"), schoolSymbol("Art", "A"), schoolPct("Zulu", 50)}),
          schoolRecord("2", "2024-06-01", {schoolSymbol("Art", "B")})},
         {kGreenfield + QStringLiteral(" @2024-03-01,2024-06-01 :: "
                                       "Art[symbol] A,B d_,_ ; Zulu[percentage] 50.0,_ d_,_ ; "
                                       "art[symbol] B,_ d_,_")}},
        {"the timeline with the newest report comes first",
         {older, schoolRecord("1", "2024-03-01", {schoolPct("English", 60)}), archived},
         {kGreenfield + QStringLiteral(" @2024-03-01 :: English[percentage] 60.0 d_"),
          QStringLiteral(R"(["school","Hillview","4","en","CAPS"] @2023-01-10 :: )"
                         "English[percentage] 50.0 d_")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(SchoolProgressTimeline::fromRecords(c.records)), c.timelines);
    }
}

TEST(SchoolProgressTimeline, KeepsTheLatestContextAndTheSourceRecord) {
    SchoolRecord later = schoolRecord("2", "2024-06-01", {schoolPct("English", 72)});
    later.stage = QStringLiteral("school");
    const auto timelines = SchoolProgressTimeline::fromRecords(
        {later, schoolRecord("1", "2024-03-01", {schoolPct("English", 60)})});
    // Fatal on purpose: first() below needs an element.
    ASSERT_EQ(timelines.size(), 1);
    const SchoolProgressTimeline& t = timelines.first();
    EXPECT_EQ(t.label, QStringLiteral("Greenfield · school · 4 · en · CAPS"));
    EXPECT_EQ(t.context.value(QStringLiteral("curriculum")), QStringLiteral("CAPS"));
    EXPECT_EQ(t.context.value(QStringLiteral("stage")), QStringLiteral("school"));
    ASSERT_TRUE(t.subjects.first().at(1));
    // Index 1 is the June period, so the id is "2" although that record was passed in first. The
    // pointer is asserted beforehand because it is dereferenced here.
    EXPECT_EQ(t.subjects.first().at(1)->sourceRecord->id, QStringLiteral("2"));
    EXPECT_FALSE(t.subjects.first().at(1)->sourcePage);
    EXPECT_EQ(t.subjects.first().key, QStringLiteral(R"(["English","percentage",null,null])"));
}

// A grade typed with its word joins the series of the same grade typed bare, and the series
// names it once.
TEST(SchoolProgressTimeline, AGradeTypedWithItsWordIsTheSameSeries) {
    SchoolRecord later = schoolRecord("2", "2024-06-01", {schoolPct("English", 72)});
    later.grade = QStringLiteral("Grade 4");
    const auto timelines = SchoolProgressTimeline::fromRecords(
        {later, schoolRecord("1", "2024-03-01", {schoolPct("English", 60)})});
    ASSERT_EQ(timelines.size(), 1);
    // The later record was typed "Grade 4", yet the context holds the bare "4", the same value
    // that lets both records share a key.
    EXPECT_EQ(timelines.first().context.value(QStringLiteral("grade")), QStringLiteral("4"));
    EXPECT_EQ(timelines.first().label, QStringLiteral("Greenfield · school · 4 · en · CAPS"));
    // 72 after 60 gives 12.0. An empty result would compare unequal as well, so no separate check
    // for a value is needed.
    EXPECT_EQ(timelines.first().subjects.first().changeAt(1), 12.0);
}

TEST(SchoolProgressTimeline, ADraftHasItsTermsWithTheUnlabelledMarksFirst) {
    struct Case {
        const char* name;
        QStringList lines;
        QString timeline;
    };
    // Periods are the term numbers as text, and marks without a term go under an empty label in
    // front, hence "@,1,3". Terms 1 and 3 are neighbours here although term 2 is absent: "72,5"
    // reads as 72.5, and 72.5 minus 60 is 12.5. When the empty label is the only period, the
    // timeline has no "unlabelled-first" flag.
    const Case cases[] = {
        {"terms 1 and 3 with a free line in front",
         {QStringLiteral("History 55%"), QStringLiteral("Subject Term 1 (%) Term 3 (%)"),
          QStringLiteral("English 60 72,5")},
         QStringLiteral("draft @,1,3 draft unlabelled-first :: "
                        "English[percentage] _,60.0,72.5 d_,_,12.5 ; "
                        "History[percentage] 55.0,_,_ d_,_,_")},
        {"a term table alone",
         {QStringLiteral("Subject Term 1 (%) Term 2 (%)"), QStringLiteral("English 60 60")},
         QStringLiteral("draft @1,2 draft :: English[percentage] 60.0,60.0 d_,0.0")},
        {"marks without a term only",
         {QStringLiteral("Mathematics 75%"), QStringLiteral("Life Skills B+")},
         QStringLiteral("draft @ draft :: Life Skills[symbol] B+ d_ ; "
                        "Mathematics[percentage] 75.0 d_")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SchoolProgressTimeline t =
            SchoolProgressTimeline::fromDraft(schoolDraft(c.lines, 0.9, 2));
        EXPECT_EQ(describe(t), c.timeline);
        // describe() prints neither label nor context, so both are checked on their own.
        EXPECT_TRUE(t.label.isEmpty());
        EXPECT_TRUE(t.context.isEmpty());
        for (const auto& period : t.subjects.first().points)
            for (const SchoolProgressPoint& p : period) {
                // Points from a draft carry the page given to schoolDraft() and no record, the
                // reverse of points made by fromRecords().
                EXPECT_EQ(p.sourcePage, 2);
                EXPECT_FALSE(p.sourceRecord);
            }
    }
    // The unlabelled period compares with nothing, even with a mark on both sides.
    const SchoolProgressTimeline t = SchoolProgressTimeline::fromDraft(
        schoolDraft({QStringLiteral("English 50%"), QStringLiteral("Subject Term 1 (%) Term 2 (%)"),
                     QStringLiteral("English 60 70")}));
    // 50.0 and 60.0 stand side by side, yet the second change is "_" and not 10.0. Only the step
    // from term 1 to term 2, 60.0 to 70.0, yields a number.
    EXPECT_EQ(describe(t), QStringLiteral("draft @,1,2 draft unlabelled-first :: "
                                          "English[percentage] 50.0,60.0,70.0 d_,_,10.0"));
}

// value() returns a default-constructed series when the index is out of range, so a draft without
// series does not crash the test.
SchoolPdfSeries seriesOf(const QStringList& lines, int index = 0) {
    return schoolPdfSeries(schoolDraft(lines)).value(index);
}

TEST(SchoolReportInsights, SeriesKeepSubjectKindAndTotalApart) {
    const auto series =
        schoolPdfSeries(schoolDraft({QStringLiteral("Maths 60%"), QStringLiteral("Maths 12/20"),
                                     QStringLiteral("Maths 30/40"), QStringLiteral("English 50%"),
                                     QStringLiteral("Maths 14/20"), QStringLiteral("Maths 70%")}));
    QStringList keys;
    QList<int> sizes;
    for (const auto& s : series) {
        // The parts of the key are joined by NUL characters, swapped for "|" to keep the expected
        // text readable. The swap works on a copy because replace() edits in place and the series
        // is const. A percentage has an empty last part where a score has its total.
        keys << QString(s.key).replace(QChar(u'\0'), u'|');
        sizes << int(s.marks.size());
    }
    EXPECT_EQ(
        keys,
        (QStringList{QStringLiteral("Maths|percentage|"), QStringLiteral("Maths|score|20.0"),
                     QStringLiteral("Maths|score|40.0"), QStringLiteral("English|percentage|")}));
    // Series come in order of first appearance, and later marks join the one with their key: 60%
    // and 70% are together despite the lines between them, as are 12/20 and 14/20, while 30/40
    // stays alone.
    EXPECT_EQ(sizes, (QList<int>{2, 2, 1, 1}));
    EXPECT_DOUBLE_EQ(*schoolPdfValue(series[1].marks[0]), 60.0);
}

TEST(SchoolReportInsights, ChangeRunsFromTheFirstToTheLastLabelledTerm) {
    const QString header3 = QStringLiteral("Subject Term 1 (%) Term 3 (%)");
    struct Case {
        const char* name;
        QStringList lines;
        // No value means that no change can be given, which differs from "+0.0" for two equal
        // marks.
        std::optional<QString> change;
    };
    // A change needs marks in two different labelled terms. With "50%" outside a term and "-" for
    // term 3, only the 60 of term 1 counts, so there is none. Marks of 60 and 70 both in term 2
    // give none either, and symbols have no number to subtract.
    const Case cases[] = {
        {"terms 1 and 3", {header3, QStringLiteral("English 60 72,5")}, QStringLiteral("+12.5")},
        {"no change is a change",
         {QStringLiteral("Subject Term 2 (%) Term 4 (%)"), QStringLiteral("English 70 70")},
         QStringLiteral("+0.0")},
        {"a fall", {header3, QStringLiteral("English 72 60")}, QStringLiteral("-12.0")},
        {"one mark", {QStringLiteral("English 60%")}, std::nullopt},
        {"one labelled, one not",
         {QStringLiteral("English 50%"), header3, QStringLiteral("English 60 -")},
         std::nullopt},
        {"the same term twice",
         {QStringLiteral("Subject Term 2 (%) Term 3 (%)"), QStringLiteral("English 60 -"),
          QStringLiteral("Subject Term 2 (%) Term 3 (%)"), QStringLiteral("English 70 -")},
         std::nullopt},
        {"symbols", {QStringLiteral("Term 1 Term 2"), QStringLiteral("English B C")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto change = schoolPdfChange(seriesOf(c.lines));
        // The explicit optional type is needed because a QString and std::nullopt have no common
        // type for the conditional operator.
        EXPECT_EQ(change ? std::optional<QString>(schoolSignedChange(*change)) : std::nullopt,
                  c.change);
    }
}

} // namespace
} // namespace tessaly::family::timeline_test

namespace tessaly::family::timeline_test {
namespace {

// Filing goes by the subject key whatever was done to the subjects between: reordered, one
// taken out.
TEST(SchoolProgressTimeline, FilesUnderTheSubjectKeyAfterTheSubjectsChanged) {
    // The first argument of add() is an index into these three periods, so 0 files under "a" and 2
    // under "c".
    SchoolProgressTimeline t(QStringLiteral("k"), QString(), {"a", "b", "c"});
    const auto pct = [](double v) {
        return SchoolProgressPoint{SchoolMeasure::percentage(SchoolNumber::real(v)), nullptr,
                                   std::nullopt};
    };
    const auto score = [](double e, double of) {
        return SchoolProgressPoint{
            SchoolMeasure::score(SchoolNumber::real(e), SchoolNumber::real(of)), nullptr,
            std::nullopt};
    };
    const QString maths = QStringLiteral("Maths"), english = QStringLiteral("English");
    t.add(0, maths, pct(50));
    t.add(0, english, pct(60));
    t.add(0, english, score(30, 50));
    t.add(0, english, score(30, 40));
    // The four subjects now stand as English out of 40, English out of 50, English percentage,
    // Maths. A position remembered from the first adds would point at the wrong subject from here
    // on.
    std::reverse(t.subjects.begin(), t.subjects.end());
    t.add(1, maths, pct(55));
    t.add(1, english, score(35, 50));
    t.subjects.removeAt(0); // English out of 40
    // The subject for this key was just removed, so add() appends a new one at the end. Its first
    // cell is "_" because the 30 out of 40 went with the old subject, and 20 out of 40 shows as
    // 50.0.
    t.add(2, english, score(20, 40));
    t.add(2, english, pct(70));
    // The order is that of the list after the edits, as add() does not sort by name. English
    // percentage has 60.0 in "a" and 70.0 in "c" but nothing in "b", so it shows no change: a gap
    // is not bridged. English out of 50 goes from 60.0 to 70.0 in adjoining periods and gets 10.0.
    EXPECT_EQ(describe(t), QStringLiteral("k @a,b,c :: English[score/50.0] 60.0,70.0,_ d_,10.0,_ ; "
                                          "English[percentage] 60.0,_,70.0 d_,_,_ ; "
                                          "Maths[percentage] 50.0,55.0,_ d_,5.0,_ ; "
                                          "English[score/40.0] _,_,50.0 d_,_,_"));
}

} // namespace
} // namespace tessaly::family::timeline_test
