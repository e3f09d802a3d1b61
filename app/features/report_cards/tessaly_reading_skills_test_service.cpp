/*
 * Builds the skills test document in one pass: scoreRows turns the evaluation into text cells, and
 * buildNow lays these out with the legend, the term and the discussion texts. The helpers in the
 * unnamed namespace settle how a blank or unset value prints, so the drawing code gets finished
 * strings. build is a coroutine front for buildNow and adds no steps of its own. The object holds
 * only its options; the pictures and fonts belong to a single buildNow call and must outlive the
 * drawing done in it.
 */
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"

#include "app/features/evaluation/engine/grade_mapping.h"

namespace tessaly::report_cards {

using documents::PdfPages;
using documents::PdfPanelStyle;
using documents::PdfTable;
using documents::PdfTableColumn;
using documents::PdfText;
using documents::sized;

namespace {

// Text of nothing but spaces counts as blank, so "  " prints as "--" and " 4 " as "4".
QString textOrDash(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("--") : t;
}

// Three outcomes: an unset answer prints "--", which keeps "not tested" apart from a tested "No".
QString yesNo(std::optional<bool> value) {
    if (!value)
        return QStringLiteral("--");
    return *value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Joins the three sides in the fixed order eye, hand, ear. A missing part keeps its place as a
// single dash so the others cannot be misread: eye "R", no hand and ear "L" give "R / - / L". With
// all three missing the cell is the same "--" as in the other rows.
QString dominanceTriplet(const evaluation::EvaluationSession& s) {
    const auto part = [](const std::optional<QString>& v) {
        return v.value_or(QString()).trimmed();
    };
    const QString eye = part(s.dominantEye());
    const QString hand = part(s.dominantHand());
    const QString ear = part(s.dominantEar());
    if (eye.isEmpty() && hand.isEmpty() && ear.isEmpty())
        return QStringLiteral("--");
    const auto shown = [](const QString& v) { return v.isEmpty() ? QStringLiteral("-") : v; };
    return shown(eye) + QStringLiteral(" / ") + shown(hand) + QStringLiteral(" / ") + shown(ear);
}

// Plain char literals holding UTF-8 text such as "Ë" and "ê", so they have to be decoded as UTF-8;
// a Latin-1 conversion would garble those letters. Adjacent literals without a comma form one
// entry, and a comma ends a paragraph.
const char* const kAfrikaansDiscussion[] = {
    "BESPREKING VAN LEESVAARDIGHEIDSTOETS",
    "1. RUIMTELIKE ORIËNTASIE - verwys na die kind se vermoë om iets van een posisie in die ruimte "
    "na 'n ander posisie in die ruimte te verskuif.",
    "2. VORMWAARNEMING - verwys na die kind se vermoë om letters en woorde van mekaar te "
    "onderskei.",
    "3. OPEENVOLGING - verwys na die kind se spelvermoë. Dit wys dikwels of 'n kind sy of haar "
    "spelreëls verstaan.",
    "4. OUDITIEWE DISKRIMINASIE - verwys na die kind se vermoë om te luister. Dit het niks met "
    "gehoor te doen nie.",
    "5. OOGSPIERBEWEGING - verwys na die oogspierbewegings wat van kardinale belang in die "
    "leesaksie is.",
    "6. WILKINS TOETS - wys 'n voorgrond-agtergrond probleem uit indien dit bestaan.",
    "7. DOMINANSIE - indien daar 'n gekruiste dominansie bestaan, kan dit omkerings in spelling, "
    "lees en skryf tot gevolg hê.",
};

// Numbered 1 to 7 in step with the Afrikaans array, so a point added or moved in one needs the
// same change in the other.
const char* const kEnglishDiscussion[] = {
    "DISCUSSION OF READING TEST SKILLS",
    "1. SPATIAL RELATIONS - refers to the student's ability to move something from one position "
    "in space to another.",
    "2. FORM PERCEPTION - refers to the student's ability to differentiate between words and "
    "letters.",
    "3. SEQUENCING - refers to the student's ability to spell and to apply spelling rules "
    "consistently.",
    "4. AUDITORY DISCRIMINATION - refers to the student's ability to listen. It has nothing to do "
    "with hearing.",
    "5. EYE MUSCLE MOVEMENT - refers to the eye muscle movements which are important in reading.",
    "6. WILKINS TEST - confirms whether a foreground-background problem exists.",
    "7. DOMINANCE - crossed dominance can result in reversals in reading, spelling and writing.",
};

// N is deduced from the array, so the loop covers each entry without a separate count, and a new
// paragraph needs no change here. Entries are joined by a single newline, with none after the
// last.
template <std::size_t N> QString discussionBody(const char* const (&lines)[N]) {
    QStringList out;
    for (const char* line : lines)
        out << QString::fromUtf8(line);
    return out.join(QLatin1Char('\n'));
}

// Shared by the legend and the text blocks, so a change of colour, radius or padding here reaches
// all of them.
PdfPanelStyle skillsPanel() {
    PdfPanelStyle style;
    style.fill = report_colours::kPanel;
    style.border = report_colours::kPanelBorder;
    style.radius = 8;
    style.padding = 9;
    return style;
}

} // namespace

TessalyReadingSkillsTestService::TessalyReadingSkillsTestService(ReportDocumentOptions options)
    : options_(std::move(options)) {}

QString TessalyReadingSkillsTestService::heading(const QString& title,
                                                 const std::optional<QString>& term,
                                                 std::optional<int> year) {
    return reportHeading(title, term, year, QStringLiteral("Reading Skills Test"));
}

QString TessalyReadingSkillsTestService::fileName(const QString& studentName,
                                                  const std::optional<QString>& term,
                                                  std::optional<int> year) {
    return reportFileName(studentName, term, year, QStringLiteral("tessaly-reading-skills-test"));
}

// The term wins over the year: " Term 2 " with 2025 gives "Term 2", a blank term with 2025 gives
// "2025", and neither gives "--".
QString TessalyReadingSkillsTestService::termText(const std::optional<QString>& term,
                                                  std::optional<int> year) {
    const QString t = term.value_or(QString()).trimmed();
    if (!t.isEmpty())
        return t;
    return year ? QString::number(*year) : QStringLiteral("--");
}

// Each row has exactly three cells, matching the three columns that buildNow sets up. The first
// four codes come from the score engine and the last two from the evaluation's spelling values;
// only the four rows between them can be replaced through fields.
QList<QStringList>
TessalyReadingSkillsTestService::scoreRows(const QMap<QString, QString>& fields,
                                           const evaluation::EvaluationSession& s) {
    // A domain without a total scores 1 here; the callers refuse such an evaluation first.
    const evaluation::FinalPointScores scores = evaluation::FinalPointScoreEngine::fromSession(s);
    // Tests for the key, not for a non-empty value: an entry "wilkins_test" holding an empty
    // string prints an empty cell, while a missing entry falls back to the evaluation, which gives
    // "--" when unset. The fallback text is worked out before the call in either case.
    const auto field = [&fields](const char* key, const QString& otherwise) {
        const QString k = QString::fromLatin1(key);
        return fields.contains(k) ? fields.value(k) : otherwise;
    };
    return {
        {QString::fromUtf8("Ruimtelike Oriëntasie"), QStringLiteral("Spatial Orientation"),
         QString::number(scores.spacialRelations)},
        {QStringLiteral("Vormwaarneming"), QStringLiteral("Form Perception"),
         QString::number(scores.formPerception)},
        {QStringLiteral("Opeenvolging"), QStringLiteral("Sequence"),
         QString::number(scores.sequence)},
        {QStringLiteral("Ouditief"), QStringLiteral("Auditory"), QString::number(scores.auditory)},
        {QStringLiteral("Oogspierbeweging"), QStringLiteral("Eye muscle movement"),
         field("eye_muscle_movement", textOrDash(s.eyeMovementNote()))},
        {QStringLiteral("Wilkins Toets"), QStringLiteral("Wilkins Test"),
         field("wilkins_test", yesNo(s.wilkinsTest()))},
        {QStringLiteral("Dominansie (Oog/Hand/Oor)"), QStringLiteral("Dominance (Eye/Hand/Ear)"),
         field("eye_hand_ear", dominanceTriplet(s))},
        {QStringLiteral("Gekruiste Dominansie"), QStringLiteral("Cross Dominance"),
         field("cross_dominance", yesNo(s.crossDominance()))},
        {QStringLiteral("Spelling Graad"), QStringLiteral("Spelling Grade"),
         textOrDash(s.spellingGrade())},
        {QStringLiteral("Spelling Termyn"), QStringLiteral("Spelling Term"),
         textOrDash(s.spellingTerm())},
    };
}

// Takes the inputs by value, so the coroutine owns them whatever the caller does with its own
// copy. Nothing is awaited inside, so the document is made in one uninterrupted run, and an
// exception from buildNow reaches whoever awaits the task.
QCoro::Task<GeneratedTessalyReadingSkillsTest>
TessalyReadingSkillsTestService::build(ReadingSkillsTestInputs inputs) const {
    GeneratedTessalyReadingSkillsTest test = buildNow(inputs);
    co_return test;
}

GeneratedTessalyReadingSkillsTest
TessalyReadingSkillsTestService::buildNow(const ReadingSkillsTestInputs& in) const {
    // Owns the pictures and fonts for this document. The header keeps a plain pointer to them and
    // the body lambda a reference, so this must stay alive until renderPdf has returned.
    const std::unique_ptr<ReportAssets> assets =
        loadReportAssets(resolvedBundleFolder(options_), in.avatar);
    const ReportAssets& a = *assets;
    // Worked out before any drawing, so the body only places finished values.
    const QList<QStringList> rows = scoreRows(in.fields, in.evaluation);
    const QDate today = reportNow(options_).date();
    // The plain heading for the PDF's own title, built without the isolation that the printed
    // heading asks for.
    const QString title = heading(in.title, in.term, in.year);

    ReportHeader header;
    header.assets = &a;
    header.centreName = in.centreName;
    // The title and the term come from outside: isolated, neither turns the other round.
    header.heading =
        reportHeading(in.title, in.term, in.year, QStringLiteral("Reading Skills Test"), true);
    header.subtitle = reportSubtitle(in.term, in.year, today);
    header.studentName = in.studentName;

    documents::PdfPageSetup setup;
    setup.title = title;
    setup.margins = QMarginsF(28, 28, 28, 28);
    // Captures by reference the header, rows and assets that are locals of this method, so it may
    // run only while buildNow is active and must not be stored. The order of the calls is the
    // order on the page, with a space of 10 between blocks.
    const auto body = [&](PdfPages& pages) {
        drawReportHeader(pages, header);

        PdfTable table;
        // The two name columns weigh 2.2 each against 1.0 for the code column, as skill names are
        // much longer than most codes.
        for (double w : {2.2, 2.2, 1.0}) {
            PdfTableColumn c;
            c.weight = w;
            table.columns.append(c);
        }
        // Index 2 exists only once the loop has appended all three columns, so this has to come
        // after it.
        table.columns[2].align = Qt::AlignHCenter;
        table.head = QStringList{QStringLiteral("Afrikaans"), QStringLiteral("English"),
                                 QStringLiteral("Kode / Code")};
        table.rows = rows;
        table.headFont = sized(a.bold, 9);
        table.bodyFont = sized(a.base, 9);
        table.headFill = report_colours::kHeadFill;
        table.headText = report_colours::kNavy;
        table.bodyText = report_colours::kInk;
        table.rule = report_colours::kRule;
        table.ruleWidth = 0.5;
        table.padY = 3;
        pages.table(table);
        pages.space(10);

        const QFont line = sized(a.base, 8.5);
        // Explains the number codes of the first four table rows, from 4 down to 1. The last line
        // leaves alignment and the closing number at their defaults.
        pages.panel(
            skillsPanel(),
            {{QStringLiteral("Beskrywing van Assessering / Description of Assessment"),
              sized(a.bold, 9), report_colours::kNavy, Qt::AlignLeft, 4},
             {QStringLiteral("4  Uitsonderlike prestasie / Exceptional performance"), line,
              report_colours::kInk, Qt::AlignLeft, 1.5},
             {QStringLiteral("3  Voldoende prestasie / Adequate performance"), line,
              report_colours::kInk, Qt::AlignLeft, 1.5},
             {QStringLiteral("2  Gedeeltelik bereik / Partially achieved"), line,
              report_colours::kInk, Qt::AlignLeft, 1.5},
             {QStringLiteral("1  Nie bereik nie / Not achieved"), line, report_colours::kInk}});
        pages.space(10);

        // One titled panel and the space below it. The parameter named heading hides the static
        // method of that name inside this lambda.
        const auto block = [&](const QString& heading, const QString& text) {
            pages.panel(skillsPanel(),
                        {{heading, sized(a.bold, 9.5), report_colours::kNavy, Qt::AlignLeft, 4},
                         {text, sized(a.base, 8.5), report_colours::kInk}});
            pages.space(10);
        };
        // The term goes through termText, so this panel shows the year or "--" rather than staying
        // empty.
        block(QStringLiteral("Termyn/Term"), termText(in.term, in.year));
        block(QStringLiteral("BESPREKING VAN LEESVAARDIGHEIDSTOETS"),
              discussionBody(kAfrikaansDiscussion));
        block(QStringLiteral("DISCUSSION OF READING TEST SKILLS"),
              discussionBody(kEnglishDiscussion));
    };

    GeneratedTessalyReadingSkillsTest out;
    // Runs before the file name is set; if it throws, no half-filled result is returned.
    out.bytes = documents::renderPdf(setup, body);
    out.fileName = fileName(in.studentName, in.term, in.year);
    return out;
}

} // namespace tessaly::report_cards
