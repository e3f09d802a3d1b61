/*
 * Turns the recognised text rows of a school report into suggested marks. A row is first tested as
 * a table heading; a heading sets the columns by which the rows after it are split into a subject
 * and its cells, and outside a table a row is read as one free line. Each cell is rebuilt as
 * "subject cell" and goes through the same line parser, so both paths keep the same limits. The
 * open table is carried from row to row, which makes row order matter. A row that fits no rule
 * adds no mark and raises no error.
 */
#include "app/features/family_school_records/school_report_draft.h"

#include <QRegularExpression>
#include <QSet>

namespace tessaly::family {
namespace {

// The rules are ECMAScript patterns. They are spelt out here so the engine's own defaults play
// no part: white space is ECMAScript's (with the no-break space and the byte-order mark), digits
// are 0-9 only, "." stops at the four line ends, "$" is the end of the text, and letter case is
// folded for ASCII letters alone.
#define SCHOOL_WS                                                                                  \
    "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}" \
    "\\x{3000}\\x{FEFF}]"
#define SCHOOL_ANY "[^\\n\\r\\x{2028}\\x{2029}]"
// At most `whole` digits, then one or two decimals after a point or a comma: "87", "87.5" and
// "87,25" fit, "87.125" does not.
#define SCHOOL_NUMBER(whole) "[0-9]{1," whole "}(?:[.,][0-9]{1,2})?"

// Holds the same set as SCHOOL_WS, so the two must change together. QString::trimmed() is no
// substitute: it would strip U+0085 and leave U+FEFF.
bool ecmaSpaceChar(char16_t c) {
    switch (c) {
    case u'\t':
    case u'\n':
    case 0x0B:
    case u'\f':
    case u'\r':
    case u' ':
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString ecmaTrim(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && ecmaSpaceChar(text[begin].unicode()))
        ++begin;
    while (end > begin && ecmaSpaceChar(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

// A case-caseBlind spelling of an ASCII word: each letter as its two cases.
QString caseBlind(const char* word) {
    // "vak" becomes "[vV][aA][kK]". Anything but a letter passes through unescaped, so the space
    // in "learning area" stays a space and a regex special character would act as one.
    QString out;
    for (const char* p = word; *p; ++p) {
        const QChar c = QLatin1Char(*p);
        if (c.isLetter())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

QRegularExpression ecmaPattern(const QString& text) {
    return QRegularExpression(text);
}

// Group 1 is the subject, group 2 the number. "Maths 45 67%" still matches, with "Maths 45" as its
// subject, and is turned down later by validSubject for its digits.
const QRegularExpression& percentageRule() {
    static const QRegularExpression re = ecmaPattern(QStringLiteral(
        "^(" SCHOOL_ANY "+?)" SCHOOL_WS "+(" SCHOOL_NUMBER("3") ")" SCHOOL_WS "*%\\z"));
    return re;
}

// Groups are subject, earned and total: "Maths 45 / 60" gives "Maths", "45" and "60".
const QRegularExpression& scoreRule() {
    static const QRegularExpression re =
        ecmaPattern(QStringLiteral("^(" SCHOOL_ANY "+?)" SCHOOL_WS "+(" SCHOOL_NUMBER(
            "4") ")" SCHOOL_WS "*/" SCHOOL_WS "*(" SCHOOL_NUMBER("4") ")\\z"));
    return re;
}

const QRegularExpression& symbolRule() {
    static const QRegularExpression re =
        ecmaPattern(QStringLiteral("^(" SCHOOL_ANY "+?)" SCHOOL_WS "+([A-G][+-]?)\\z"));
    return re;
}

// Not anchored, since one heading may name several terms. Group 1 is the term's digit; group 2 is
// filled only when a percent sign follows, as in "Term 1 (%)" or "Kwartaal 2%".
const QRegularExpression& termRule() {
    static const QRegularExpression re = ecmaPattern(
        QStringLiteral("(?:") + caseBlind("term") + QLatin1Char('|') + caseBlind("kwartaal") +
        QStringLiteral(")" SCHOOL_WS "*([1-4])" SCHOOL_WS "*(\\(" SCHOOL_WS "*%" SCHOOL_WS
                       "*\\)|%)?"));
    return re;
}

// The outer group holds the alternatives together, so that whatever a caller appends, such as "?",
// applies to all of them and not just to the last.
QString headingWords() {
    return QLatin1Char('(') + caseBlind("subject") + QLatin1String("(") + caseBlind("s") +
           QLatin1String(")?|") + caseBlind("vak") + QLatin1String("(") + caseBlind("ke") +
           QLatin1String(")?|") + caseBlind("learning area") + QLatin1String("(") + caseBlind("s") +
           QLatin1String(")?|") + caseBlind("leerarea") + QLatin1String("(") + caseBlind("s") +
           QLatin1String(")?)");
}

// The heading word is optional: a heading of terms alone leaves an empty rest and still counts.
const QRegularExpression& subjectHeadingRule() {
    static const QRegularExpression re =
        ecmaPattern(QLatin1Char('^') + headingWords() + QStringLiteral("?\\z"));
    return re;
}

// "Subject %", "Vak Persentasie" and "Subject Mark (%)" fit; "Subject Mark" does not, as nothing
// in it says the numbers are percentages.
const QRegularExpression& percentHeadingRule() {
    static const QRegularExpression re =
        ecmaPattern(QLatin1Char('^') + headingWords() + QStringLiteral(SCHOOL_WS "+(") +
                    caseBlind("percentage") + QLatin1Char('|') + caseBlind("persentasie") +
                    QLatin1Char('|') + caseBlind("mark") + QStringLiteral(SCHOOL_WS "*\\(%\\)|") +
                    caseBlind("punt") + QStringLiteral(SCHOOL_WS "*\\(%\\)|\\(?%\\)?)\\z"));
    return re;
}

// A dash or N/A counts as a cell so that it holds its column's place, though no mark comes of it.
const QRegularExpression& cellRule() {
    static const QRegularExpression re = ecmaPattern(QStringLiteral("^(?:" SCHOOL_NUMBER(
        "4") "(?:%|/" SCHOOL_NUMBER("4") ")?|[A-G][+-]?|[-\\x{2013}\\x{2014}]|N/A)\\z"));
    return re;
}

const QRegularExpression& bareNumberRule() {
    static const QRegularExpression re = ecmaPattern(QStringLiteral("^[0-9]+(?:[.,][0-9]+)?\\z"));
    return re;
}

const QRegularExpression& subjectCharacters() {
    static const QRegularExpression re = ecmaPattern(QStringLiteral("[0-9%/]"));
    return re;
}

// Whole words only: "Term average" is turned down, "Terminology" is not.
const QRegularExpression& subjectWords() {
    static const QRegularExpression re = [] {
        QString words;
        for (const char* w : {"total", "average", "attendance", "absence", "days", "term", "grade",
                              "totaal", "gemiddeld", "bywoning", "dae", "kwartaal", "graad"}) {
            if (!words.isEmpty())
                words += QLatin1Char('|');
            words += caseBlind(w);
        }
        // ECMAScript's \b: the word characters are ASCII letters, digits and "_".
        return ecmaPattern(QStringLiteral("(?<![A-Za-z0-9_])(?:") + words +
                           QStringLiteral(")(?![A-Za-z0-9_])"));
    }();
    return re;
}

const QRegularExpression& spaceRun() {
    static const QRegularExpression re = ecmaPattern(QStringLiteral(SCHOOL_WS "+"));
    return re;
}

const QRegularExpression& spaceBeforePercent() {
    static const QRegularExpression re = ecmaPattern(QStringLiteral(SCHOOL_WS "*%"));
    return re;
}

const QRegularExpression& spaceAroundSlash() {
    static const QRegularExpression re = ecmaPattern(QStringLiteral(SCHOOL_WS "*/" SCHOOL_WS "*"));
    return re;
}

// Takes a copy because the decimal comma is replaced in place: "87,5" becomes 87.5. Callers pass
// text already matched by SCHOOL_NUMBER, so the conversion result is not checked.
double schoolNumberOf(QString text) {
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble();
}

bool validSubject(const QString& text) {
    return text.size() >= 2 && text.size() <= 100 && !subjectCharacters().match(text).hasMatch() &&
           !subjectWords().match(text).hasMatch();
}

// One mark column of the open table. percent says that a bare number under it is a percentage;
// without it such a number has no known scale and gives no mark.
struct ReportColumn {
    std::optional<QString> label;
    bool percent = false;
};

} // namespace

// The first rule whose shape fits decides: when its values are refused, the later rules are not
// tried. "Maths 105%" gives nothing, and neither does "Maths 65/60" or "Maths 5/0", while "Maths
// 60/60" is kept. The period stays empty here; parseReportRows fills it in for table cells.
std::optional<SuggestedSchoolMark> parseReportLine(const ReportTextRow& row) {
    const QString line = ecmaTrim(row.text);
    std::optional<SchoolMeasure> measure;
    QString subject;
    if (const auto m = percentageRule().match(line); m.hasMatch()) {
        subject = ecmaTrim(m.captured(1));
        const double value = schoolNumberOf(m.captured(2));
        if (!validSubject(subject) || value > 100)
            return std::nullopt;
        measure = SchoolMeasure::percentage(SchoolNumber::real(value));
    } else if (const auto s = scoreRule().match(line); s.hasMatch()) {
        subject = ecmaTrim(s.captured(1));
        const double earned = schoolNumberOf(s.captured(2));
        const double outOf = schoolNumberOf(s.captured(3));
        if (!validSubject(subject) || !(outOf > 0) || earned > outOf)
            return std::nullopt;
        measure = SchoolMeasure::score(SchoolNumber::real(earned), SchoolNumber::real(outOf));
    } else if (const auto y = symbolRule().match(line); y.hasMatch()) {
        subject = ecmaTrim(y.captured(1));
        if (!validSubject(subject))
            return std::nullopt;
        measure = SchoolMeasure::symbol(y.captured(2), QString());
    } else {
        return std::nullopt;
    }
    return SuggestedSchoolMark{subject, *measure, row, std::nullopt};
}

QList<SuggestedSchoolMark> parseReportRows(const QList<ReportTextRow>& rows) {
    QList<SuggestedSchoolMark> marks;
    std::optional<QList<ReportColumn>> columns;
    std::optional<int> previousPage;
    for (const ReportTextRow& row : rows) {
        // A table does not run on over a page break; the next page has to repeat its heading.
        if (previousPage && *previousPage != row.page)
            columns.reset();
        previousPage = row.page;
        const QString line = ecmaTrim(row.text).replace(spaceRun(), QStringLiteral(" "));

        // A header naming terms starts a table of one column per term.
        QList<QRegularExpressionMatch> terms;
        for (auto it = termRule().globalMatch(line); it.hasNext();)
            terms.append(it.next());
        if (!terms.isEmpty()) {
            QString rest = line;
            // Removed from the last match to the first, so the positions of the earlier ones stay
            // valid. "Subject Term 1 Term 2 %" leaves "Subject", with only the second column
            // marked as percent.
            for (qsizetype i = terms.size(); i-- > 0;)
                rest.remove(terms[i].capturedStart(), terms[i].capturedLength());
            rest = ecmaTrim(rest);
            QSet<QString> digits;
            for (const auto& t : terms)
                digits.insert(t.captured(1));
            // A term named twice makes the columns ambiguous, and other text around the terms
            // means this is no heading. Both close an open table, and a row naming a term is never
            // read as a mark.
            if (subjectHeadingRule().match(rest).hasMatch() && digits.size() == terms.size()) {
                const QString word = line.toLower().contains(QLatin1String("kwartaal"))
                                         ? QStringLiteral("Kwartaal")
                                         : QStringLiteral("Term");
                QList<ReportColumn> table;
                for (const auto& t : terms)
                    table.append(ReportColumn{word + QLatin1Char(' ') + t.captured(1),
                                              t.capturedLength(2) > 0});
                columns = std::move(table);
            } else {
                columns.reset();
            }
            continue;
        }
        if (percentHeadingRule().match(line).hasMatch()) {
            columns = QList<ReportColumn>{ReportColumn{std::nullopt, true}};
            continue;
        }
        if (!columns) {
            if (auto mark = parseReportLine(row))
                marks.append(std::move(*mark));
            continue;
        }

        QString joined = line;
        // Closes the gaps inside a cell before the split on spaces: "Maths 87 % 45 / 60" becomes
        // "Maths 87% 45/60", a subject and two cells.
        joined.replace(spaceBeforePercent(), QStringLiteral("%"));
        joined.replace(spaceAroundSlash(), QStringLiteral("/"));
        const QStringList tokens = joined.split(QLatin1Char(' '));
        qsizetype cells = 0;
        // Counts cells from the right, as a subject may be several words. With two columns "Life
        // Skills 65 70%" has four tokens and two cells, so d is 2 and the subject "Life Skills".
        for (qsizetype i = tokens.size(); i-- > 0 && cellRule().match(tokens[i]).hasMatch();)
            ++cells;
        const qsizetype d = tokens.size() - cells;
        const QString subject = tokens.mid(0, d).join(QLatin1Char(' '));
        // The cells must fill the columns exactly, or a mark could land under the wrong term. A
        // row that does not fit ends the table and is not tried again as a free line.
        if (d == 0 || d + columns->size() != tokens.size() || !validSubject(subject)) {
            columns.reset();
            continue;
        }
        for (qsizetype j = 0; j < columns->size(); ++j) {
            const ReportColumn& column = (*columns)[j];
            QString cell = tokens[d + j];
            if (column.percent && bareNumberRule().match(cell).hasMatch())
                cell += QLatin1Char('%');
            // This row exists only to run the line parser: "65" in a percent column is read as
            // "Maths 65%". The suggestion keeps the report's own row as its source. A refused cell
            // is skipped without dropping its neighbours.
            ReportTextRow made;
            made.text = subject + QLatin1Char(' ') + cell;
            made.page = row.page;
            if (auto mark = parseReportLine(made))
                marks.append(SuggestedSchoolMark{subject, mark->measure, row, column.label});
        }
    }
    return marks;
}

// Relies on rows_ being declared before suggestions_: members are initialised in that order, so
// the parser reads the list already moved in.
SchoolReportDraft::SchoolReportDraft(QList<ReportTextRow> rows)
    : rows_(std::move(rows)), suggestions_(parseReportRows(rows_)) {}

QStringList SchoolReportDraft::periods() const {
    QStringList out;
    for (const SuggestedSchoolMark& mark : suggestions_) {
        // Column labels are never empty, so "" stands only for marks without a term.
        const QString period = mark.period.value_or(QString());
        if (!out.contains(period))
            out.append(period);
    }
    return out;
}

} // namespace tessaly::family

#undef SCHOOL_WS
#undef SCHOOL_ANY
#undef SCHOOL_NUMBER
