/*
 * Turns the answer of the reading program into a report draft, refusing the whole answer at the
 * first value out of bounds. A read validates the file, awaits the program's JSON, passes it
 * through the row check and builds the draft from the rows. The row check keeps no state, so it
 * can run on an answer without a reader or a program.
 */
#include "app/features/family_school_records/school_report_reader.h"

#include "app/core/json.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_school_records/school_report_answer.h"
#include "app/features/family_school_records/school_report_program.h"

#include <cmath>

namespace tessaly::family {
namespace {

FamilyFormatError rowsError(const char* what) {
    return FamilyFormatError(QStringLiteral("report rows: ") + QString::fromLatin1(what));
}

} // namespace

// Builds the list in the answer's order and throws on the first bad value, so a caller gets either
// all rows or none. An empty "rows" array is accepted and gives an empty list.
QList<ReportTextRow> schoolReportRows(const Json& answer) {
    const Json& version = json::member(answer, "version");
    // Compared as a double, so both 1 and 1.0 pass while 1.5 or the text "1" fails.
    if (!version.is_number() || version.get<double>() != 1)
        throw rowsError("version");
    const Json& rows = json::member(answer, "rows");
    if (!rows.is_array() || rows.size() > std::size_t(SchoolReportReader::kMaxRows))
        throw rowsError("rows");
    QList<ReportTextRow> out;
    out.reserve(qsizetype(rows.size()));
    qsizetype total = 0;
    for (const Json& row : rows) {
        const Json& text = json::member(row, "text");
        const Json& page = json::member(row, "page");
        if (!row.is_object() || !text.is_string() || !page.is_number_integer())
            throw rowsError("row");
        // A page that does not fit qint64 becomes kMaxPage + 1, here 13, and so fails the range
        // check below. The narrowing to int further down relies on that check.
        const qint64 number =
            json::asWhole<qint64>(page).value_or(SchoolReportReader::kMaxPage + 1);
        if (number < 1 || number > SchoolReportReader::kMaxPage)
            throw rowsError("page");
        ReportTextRow r;
        r.text = json::toQString(text);
        r.page = int(number);
        if (r.text.size() > SchoolReportReader::kMaxRowText)
            throw rowsError("text");
        const Json& confidence = json::member(row, "confidence");
        // A missing or null confidence leaves the field unset, which is different from 0.
        if (!confidence.is_null()) {
            if (!confidence.is_number())
                throw rowsError("confidence");
            const double c = confidence.get<double>();
            // NaN is neither below 0 nor above 1, so the range comparisons alone would let it
            // through.
            if (!std::isfinite(c) || c < 0 || c > 1)
                throw rowsError("confidence");
            r.confidence = c;
        }
        // The row limits alone would allow 1500 x 2000 = 3000000 characters, so the sum needs its
        // own limit. Sizes are QString sizes, in UTF-16 units: a character outside the basic plane
        // counts as two.
        total += r.text.size();
        if (total > SchoolReportReader::kMaxText)
            throw rowsError("total");
        out.append(std::move(r));
    }
    return out;
}

SchoolReportReader::SchoolReportReader(std::shared_ptr<SchoolReportProgram> program)
    : program_(std::move(program)) {}

QCoro::Task<SchoolReportDraft> SchoolReportReader::read(SchoolFile file) {
    file.validate();
    // The local pointer keeps the program alive while the coroutine is suspended, even if the
    // reader is destroyed meanwhile. Nothing after the co_await uses a member, and that must stay
    // so.
    const std::shared_ptr<SchoolReportProgram> program = program_;
    auto reading = program->read(file.bytes(), file.contentType());
    const Json answer = co_await std::move(reading);
    SchoolReportDraft draft(schoolReportRows(answer));
    co_return draft;
}

// Each call builds a new program and a new reader, so callers meant to share one reader must share
// this result.
std::shared_ptr<const SchoolReportServices> standardSchoolReportServices() {
    auto s = std::make_shared<SchoolReportServices>();
    s->reader = std::make_shared<SchoolReportReader>(std::make_shared<SchoolReportProgram>());
    return s;
}

} // namespace tessaly::family
