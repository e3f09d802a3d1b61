/*
 * Tests the two steps between a read report and a saved record: picking suggested marks, and
 * checking the rows of the form. SchoolReviewSelection starts from a draft's suggestions and
 * periods, takes choices and ticks in order, and yields an import once canAdd() holds.
 * schoolRecordFromForm turns form rows into a record body or refuses the form as a whole. Tables
 * of cases drive both, with the state or the result flattened to one string. Another test goes the
 * opposite way, from a stored entry to the fields of a form row.
 */
#include "app/features/family_school_records/school_record_form.h"
#include "app/features/family_school_records/school_review_selection.h"
#include "tests/family/school_progress_fixture.h"

#include <gtest/gtest.h>

namespace tessaly::family::review_form_test {
namespace {

using namespace test_school;

// An empty list gives an empty string, so "shown=" followed by a blank in an expected state means
// that nothing is listed.
QString ints(const QList<int>& list) {
    QStringList out;
    for (int i : list)
        out << QString::number(i);
    return out.join(u',');
}

// The derived state of a review in one line.
QString describe(const SchoolReviewSelection& s) {
    // Copied in the selection's own order, which the expected states have as ascending: ticking 3
    // and then 1 must print as 1,3.
    QList<int> selected(s.selection().begin(), s.selection().end());
    const auto yes = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
    // Each flag is printed on its own because they can disagree: a repeated subject or a full
    // record leaves marks selected while canAdd() says no. The numbers are indexes into the
    // suggestions of the draft, not positions in the list on show.
    return QStringLiteral("field=%1 shown=%2 selectable=%3 selected=%4 all=%5 add=%6 unique=%7 "
                          "over=%8")
        .arg(yes(s.offersPeriods()), ints(s.shown()), ints(s.selectable()), ints(selected),
             yes(s.canSelectAll()), yes(s.canAdd()), yes(s.unique()), yes(s.overMaximum()));
}

TEST(SchoolReportReview, ChoosesOneTermAndTicksOnlyWhatMayBeAdded) {
    // Suggestions are numbered row by row: 0 is English in Term 1, 1 is English in Term 2, 2 is
    // Maths in Term 1 and 3 is Maths in Term 2. So choosing Term 1 shows 0,2 and choosing Term 2
    // shows 1,3.
    const QStringList twoTerms{QStringLiteral("Subject Term 1 (%) Term 2 (%)"),
                               QStringLiteral("English 60 70"), QStringLiteral("Maths 50 55")};
    // Index 0 is English and 1 is Maths, both without a period, so they are on show without any
    // term being chosen.
    const QStringList free{QStringLiteral("English 60%"), QStringLiteral("Maths 50%")};
    struct Case {
        const char* name;
        QStringList lines;
        // The number of marks that may still be added. With 0, a single tick is already over the
        // maximum.
        int maximum = 30;
        // Subjects the form already holds. They are matched without regard to case and outer
        // blanks, so "  maths " locks Maths.
        QStringList existing;
        // When unset, no term is locked. When set, marks of another term can't be ticked, while
        // marks without a term stay open.
        std::optional<QString> recordPeriod;
        QStringList steps; // "choose:<period>", "tick:<i>", "untick:<i>", "all", "clear"
        QString state;
        std::optional<QString> period = std::nullopt; // of the import, when it may be added
    };
    // A tick on a locked mark is ignored: with the record period " term 2 ", ticking 0 from Term 1
    // leaves nothing selected. A tick on an open mark is kept even if the result can't be added,
    // so two English marks both stay ticked while unique turns to no. Selecting all is stricter:
    // with two places and three marks it does nothing, and the tick after it leaves just 0
    // selected.
    const Case cases[] = {
        {"no periods: everything at once, the import without a period",
         free,
         30,
         {},
         std::nullopt,
         {QStringLiteral("all")},
         QStringLiteral("field=no shown=0,1 selectable=0,1 selected=0,1 all=yes add=yes "
                        "unique=yes over=no")},
        {"two terms: nothing listed until a term is chosen",
         twoTerms,
         30,
         {},
         std::nullopt,
         {},
         QStringLiteral("field=yes shown= selectable= selected= all=no add=no unique=yes "
                        "over=no")},
        {"choosing the other term empties the selection",
         twoTerms,
         30,
         {},
         std::nullopt,
         {QStringLiteral("choose:Term 1"), QStringLiteral("tick:0"), QStringLiteral("tick:2"),
          QStringLiteral("choose:Term 2")},
         QStringLiteral("field=yes shown=1,3 selectable=1,3 selected= all=yes add=no "
                        "unique=yes over=no")},
        {"a term's ticked marks go with their term",
         twoTerms,
         30,
         {},
         std::nullopt,
         {QStringLiteral("choose:Term 2"), QStringLiteral("tick:3"), QStringLiteral("tick:1")},
         QStringLiteral("field=yes shown=1,3 selectable=1,3 selected=1,3 all=yes add=yes "
                        "unique=yes over=no"),
         QStringLiteral("Term 2")},
        {"the record's period only: another term can't be ticked",
         twoTerms,
         30,
         {},
         QStringLiteral(" term 2 "),
         {QStringLiteral("choose:Term 1"), QStringLiteral("tick:0"), QStringLiteral("all")},
         QStringLiteral("field=yes shown=0,2 selectable= selected= all=no add=no unique=yes "
                        "over=no")},
        {"a lone other term is preset yet locked",
         {QStringLiteral("Subject Term 1 (%) Term 3 (%)"), QStringLiteral("English 60 -")},
         30,
         {},
         QStringLiteral("Term 2"),
         {QStringLiteral("tick:0")},
         QStringLiteral("field=yes shown=0 selectable= selected= all=no add=no unique=yes "
                        "over=no")},
        {"marks without a term stay open beside a record period",
         free,
         30,
         {},
         QStringLiteral("Term 2"),
         {QStringLiteral("tick:1")},
         QStringLiteral("field=no shown=0,1 selectable=0,1 selected=1 all=yes add=yes "
                        "unique=yes over=no")},
        {"one subject twice in a term: both ticked, neither added",
         {QStringLiteral("English 60%"), QStringLiteral("english  70%")},
         30,
         {},
         std::nullopt,
         {QStringLiteral("tick:0"), QStringLiteral("tick:1")},
         QStringLiteral("field=no shown=0,1 selectable=0,1 selected=0,1 all=no add=no "
                        "unique=no over=no")},
        {"a full record takes none",
         free,
         0,
         {},
         std::nullopt,
         {QStringLiteral("tick:0")},
         QStringLiteral("field=no shown=0,1 selectable=0,1 selected=0 all=no add=no unique=yes "
                        "over=yes")},
        {"two places left: three can't be selected at once",
         {QStringLiteral("English 60%"), QStringLiteral("Maths 50%"), QStringLiteral("Art 40%")},
         2,
         {},
         std::nullopt,
         {QStringLiteral("all"), QStringLiteral("tick:0")},
         QStringLiteral("field=no shown=0,1,2 selectable=0,1,2 selected=0 all=no add=yes "
                        "unique=yes over=no")},
        {"a subject the form has, in any case and spacing, can't be ticked",
         free,
         30,
         {QStringLiteral("  maths ")},
         std::nullopt,
         {QStringLiteral("tick:1"), QStringLiteral("all")},
         QStringLiteral("field=no shown=0,1 selectable=0 selected=0 all=yes add=yes unique=yes "
                        "over=no")},
        {"clearing and unticking",
         free,
         30,
         {},
         std::nullopt,
         {QStringLiteral("all"), QStringLiteral("untick:0"), QStringLiteral("clear"),
          QStringLiteral("tick:0")},
         QStringLiteral("field=no shown=0,1 selectable=0,1 selected=0 all=yes add=yes "
                        "unique=yes over=no")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SchoolReportDraft draft = schoolDraft(c.lines);
        SchoolReviewSelection s(draft.suggestions(), draft.periods(), c.maximum, c.existing,
                                c.recordPeriod);
        // The state is read only after the last step. The order of steps counts, because choosing
        // another term drops the ticks made before it.
        for (const QString& step : c.steps) {
            // Takes everything after the first colon: "tick:2" gives "2" and "choose:Term 1" gives
            // "Term 1". For "all" and "clear" it is empty and not used.
            const QString arg = step.section(u':', 1);
            if (step.startsWith(QStringLiteral("choose:")))
                s.choose(arg);
            else if (step.startsWith(QStringLiteral("tick:")))
                s.set(arg.toInt(), true);
            else if (step.startsWith(QStringLiteral("untick:")))
                s.set(arg.toInt(), false);
            else if (step == QStringLiteral("all"))
                s.selectAll();
            else if (step == QStringLiteral("clear"))
                s.clear();
        }
        EXPECT_EQ(describe(s), c.state);
        // A result is asked for only when canAdd() holds, so cases that end in a blocked state
        // check the state string alone.
        if (s.canAdd()) {
            const SchoolReportImport imported = s.result();
            EXPECT_EQ(imported.period, c.period);
            QList<int> selected(s.selection().begin(), s.selection().end());
            // Stops the test on a mismatch, because the loop below indexes the entries by the
            // number of selected marks and would read past the end if there were fewer.
            ASSERT_EQ(imported.entries.size(), selected.size());
            for (int i = 0; i < selected.size(); ++i) {
                // Entries come in the order of the selected indexes, so with 1,3 selected entry 0
                // is suggestion 1 and entry 1 is suggestion 3. Subject and measure go over
                // unchanged, and a suggestion brings no notes.
                EXPECT_EQ(imported.entries[i].subject, s.suggestions()[selected[i]].subject);
                EXPECT_EQ(imported.entries[i].measure, s.suggestions()[selected[i]].measure);
                EXPECT_TRUE(imported.entries[i].notes.isEmpty());
            }
        }
    }
    // The record period allows the unlabelled item and its own, not another.
    SchoolReviewSelection s({}, {}, 30, {}, QStringLiteral("Term 2"));
    EXPECT_TRUE(s.allowedPeriod(QString()));
    EXPECT_TRUE(s.allowedPeriod(QStringLiteral("TERM 2")));
    EXPECT_FALSE(s.allowedPeriod(QStringLiteral("Term 1")));
}

TEST(SchoolReportReview, ARowUnder70PercentConfidenceIsUncertain) {
    // The limit itself is not uncertain: 0.69 is flagged and 0.7 is not. A row without a
    // confidence is not flagged either, as a missing value is not treated as a low one.
    EXPECT_TRUE(SchoolReviewSelection::uncertain({QStringLiteral("x"), 1, 0.69}));
    EXPECT_FALSE(SchoolReviewSelection::uncertain({QStringLiteral("x"), 1, 0.7}));
    EXPECT_FALSE(SchoolReviewSelection::uncertain({QStringLiteral("x"), 1, std::nullopt}));
}

// The fields are text as typed, so a case can hold "7x" or "72,5". The defaults make a plain
// percentage row; outOf is for a score, and scale for a symbol or an observation.
SchoolEntryForm row(const char* subject, const char* value, const char* kind = "percentage",
                    const char* outOf = "", const char* scale = "", const char* notes = "") {
    SchoolEntryForm f;
    f.subject = QString::fromUtf8(subject);
    f.value = QString::fromUtf8(value);
    f.kind = QString::fromLatin1(kind);
    f.outOf = QString::fromUtf8(outOf);
    f.scale = QString::fromUtf8(scale);
    f.notes = QString::fromUtf8(notes);
    return f;
}

// The saved entries as text, or "refused".
QString saved(const QString& date, const QList<SchoolEntryForm>& rows, bool file = false) {
    SchoolRecordFormFields fields;
    // The blanks around the title are trimmed on saving, which the check near the end of this
    // function confirms for each accepted form.
    fields.title = QStringLiteral(" Term 2 ");
    fields.period = QStringLiteral("Term 2");
    fields.date = date;
    std::optional<SchoolAttachment> attachment;
    // What counts for the cases is that a file is there: with one, a record may be saved without
    // any entry.
    if (file)
        attachment = SchoolAttachment{QStringLiteral("r.pdf"), QStringLiteral("application/pdf"),
                                      10, QString(64, u'a')};
    const auto body = schoolRecordFromForm(fields, QStringLiteral("school"), QStringLiteral("en"),
                                           rows, attachment, std::nullopt);
    // One bad row refuses the whole form; the good rows are not saved without it. The cases do not
    // tell one reason for a refusal from another.
    if (!body)
        return QStringLiteral("refused");
    QStringList out;
    for (const SchoolEntry& e : body->entries) {
        QString m = e.measure.kindName() + u' ';
        // Each kind keeps its content in different members: a percentage in value, a score in
        // earned and outOf. Symbols and observations share text and scale, so the default branch
        // serves both.
        switch (e.measure.kind) {
        case SchoolMeasureKind::Percentage:
            // Shows the number as stored, not as typed: "72" comes out as 72.0 and "72,5" as 72.5.
            m += e.measure.value.text();
            break;
        case SchoolMeasureKind::Score:
            m += e.measure.earned.text() + u'/' + e.measure.outOf.text();
            break;
        default:
            m += e.measure.text + u'@' + e.measure.scale;
        }
        // Notes follow a # only when there are some, so "Maths=percentage 72.5#well done" shows
        // that they were kept and lost their outer blanks.
        out << e.subject + u'=' + m + (e.notes.isEmpty() ? QString() : u'#' + e.notes);
    }
    EXPECT_EQ(body->title, QStringLiteral("Term 2"));
    // An accepted form without entries gets its own words, so that it can't be mistaken for a
    // refusal.
    return out.isEmpty() ? QStringLiteral("no entries") : out.join(QStringLiteral("; "));
}

TEST(SchoolRecordEditorRules, SavesOnlyARealDateAndRowsThatHoldTogether) {
    const QString ok = QStringLiteral("2024-06-28");
    // Value and scale are filled but the subject is empty. Such a row counts as blank and is
    // skipped, whereas a percentage row with a note and no subject is refused.
    const SchoolEntryForm observation =
        row("", "practising", "observation", "", "Parent observations");
    struct Case {
        const char* name;
        QString date;
        QList<SchoolEntryForm> rows;
        bool file;
        QString result;
    };
    // Dates need the form yyyy-mm-dd, though outer blanks are allowed: " 2100-12-31 " passes,
    // while 2024-2-3 and 20240203 do not. A day that does not exist is refused and not moved on,
    // so 2024-02-30 does not become 1 March. A subject may appear once in a form, whatever its
    // case or outer blanks. A score may reach its total but not pass it: 40 of 40 is saved, 41 of
    // 40 is refused. Blank rows are dropped without affecting the others.
    const Case cases[] = {
        {"a leap day",
         QStringLiteral("2024-02-29"),
         {row("Maths", "72")},
         false,
         QStringLiteral("Maths=percentage 72.0")},
        {"no leap day",
         QStringLiteral("2023-02-29"),
         {row("Maths", "72")},
         false,
         QStringLiteral("refused")},
        {"before 1900",
         QStringLiteral("1899-12-31"),
         {row("Maths", "72")},
         false,
         QStringLiteral("refused")},
        {"the last day",
         QStringLiteral(" 2100-12-31 "),
         {row("Maths", "72")},
         false,
         QStringLiteral("Maths=percentage 72.0")},
        {"short fields",
         QStringLiteral("2024-2-3"),
         {row("Maths", "72")},
         false,
         QStringLiteral("refused")},
        {"no dashes",
         QStringLiteral("20240203"),
         {row("Maths", "72")},
         false,
         QStringLiteral("refused")},
        {"a day that would roll over",
         QStringLiteral("2024-02-30"),
         {row("Maths", "72")},
         false,
         QStringLiteral("refused")},
        {"Maths and maths",
         ok,
         {row("Maths", "72"), row("maths", "60")},
         false,
         QStringLiteral("refused")},
        {"Maths and Maths with a blank",
         ok,
         {row("Maths", "72"), row("Maths ", "60")},
         false,
         QStringLiteral("refused")},
        {"a decimal comma",
         ok,
         {row(" Maths ", "72,5", "percentage", "", "", " well done ")},
         false,
         QStringLiteral("Maths=percentage 72.5#well done")},
        {"over 100 percent", ok, {row("Maths", "101")}, false, QStringLiteral("refused")},
        {"no number", ok, {row("Maths", "7x")}, false, QStringLiteral("refused")},
        {"not finite", ok, {row("Maths", "1e400")}, false, QStringLiteral("refused")},
        {"negative", ok, {row("Maths", "-1")}, false, QStringLiteral("refused")},
        {"0 out of 0", ok, {row("Maths", "0", "score", "0")}, false, QStringLiteral("refused")},
        {"out of 100001",
         ok,
         {row("Maths", "5", "score", "100001")},
         false,
         QStringLiteral("refused")},
        {"a score equal to its total",
         ok,
         {row("Maths", "40", "score", "40")},
         false,
         QStringLiteral("Maths=score 40.0/40.0")},
        {"a score over its total",
         ok,
         {row("Maths", "41", "score", "40")},
         false,
         QStringLiteral("refused")},
        {"a 25-character symbol",
         ok,
         {row("Art", "ABCDEFGHIJKLMNOPQRSTUVWXY", "symbol", "", "A-E")},
         false,
         QStringLiteral("refused")},
        {"a 24-character symbol",
         ok,
         {row("Art", "ABCDEFGHIJKLMNOPQRSTUVWX", "symbol", "", "A-E")},
         false,
         QStringLiteral("Art=symbol ABCDEFGHIJKLMNOPQRSTUVWX@A-E")},
        {"a symbol without a scale",
         ok,
         {row("Art", "B", "symbol", "", "  ")},
         false,
         QStringLiteral("refused")},
        {"a row with notes needs a subject",
         ok,
         {row("", "", "percentage", "", "", "note")},
         false,
         QStringLiteral("refused")},
        {"an untouched observation alone", ok, {observation}, false, QStringLiteral("refused")},
        {"an untouched observation with a file",
         ok,
         {observation},
         true,
         QStringLiteral("no entries")},
        {"blank rows are skipped",
         ok,
         {row("", ""), row("Maths", "60"), row("  ", " ")},
         false,
         QStringLiteral("Maths=percentage 60.0")},
        {"an observation",
         ok,
         {row("Drawing", "consistent", "observation", "", "Parent observations")},
         false,
         QStringLiteral("Drawing=observation consistent@Parent observations")},
    };
    for (const Case& c : cases) {
        // Names the case for failures inside saved() too, where the title is checked.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(saved(c.date, c.rows, c.file), c.result);
    }
}

TEST(SchoolRecordEditorRules, ARowShowsAnEntryAsTheDocumentWritesIt) {
    struct Case {
        SchoolEntry entry;
        // The expected values stand in this order: value, outOf, scale, kind. They are all
        // strings, so a swapped pair would still compile and only show up as a failed comparison.
        QString value, outOf, scale, kind;
    };
    // A number stored as the integer 72 shows as 72, and one stored as a real as 72.0, so the text
    // keeps the kind of number. Fields that a kind does not use stay empty: only the score fills
    // outOf, with 34.0 of 40.0, and only the symbol fills scale.
    const Case cases[] = {
        {schoolPct("Maths", 72.5), QStringLiteral("72.5"), {}, {}, QStringLiteral("percentage")},
        {{QStringLiteral("Maths"), SchoolMeasure::percentage(SchoolNumber::integer(72)), {}},
         QStringLiteral("72"),
         {},
         {},
         QStringLiteral("percentage")},
        {schoolPct("Maths", 72), QStringLiteral("72.0"), {}, {}, QStringLiteral("percentage")},
        {schoolScore("Maths", 34, 40),
         QStringLiteral("34.0"),
         QStringLiteral("40.0"),
         {},
         QStringLiteral("score")},
        {schoolSymbol("Art", "B", "A-E"),
         QStringLiteral("B"),
         {},
         QStringLiteral("A-E"),
         QStringLiteral("symbol")},
    };
    for (const Case& c : cases) {
        // Goes from an entry back to the text fields of a form row. The subject must come over
        // unchanged, while the measure is spread over value, outOf and scale by its kind.
        const SchoolEntryForm f = SchoolEntryForm::fromEntry(c.entry);
        EXPECT_EQ(f.subject, c.entry.subject);
        EXPECT_EQ(f.value, c.value);
        EXPECT_EQ(f.outOf, c.outOf);
        EXPECT_EQ(f.scale, c.scale);
        EXPECT_EQ(f.kind, c.kind);
    }
}

} // namespace
} // namespace tessaly::family::review_form_test
