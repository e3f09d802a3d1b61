#pragma once

#include "app/core/errors.h"
#include "app/core/screen_keys.h"
#include "app/features/family_school_records/school_file.h"
#include "app/features/family_school_records/school_report_draft.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace tessaly::family {

class SchoolReportProgram;

// Why a report could not be read: "report_reader_busy", "invalid_report", "report_read_timeout",
// "report_output_limit", "report_read_failed", "report_reader_missing" (the program did not
// start) or "report_input_refused" (it ended before taking the whole document). For the log
// only: a screen shows its own text for every failure of a read.
class SchoolReportError : public TessalyException {
public:
    explicit SchoolReportError(QString code) : TessalyException(std::move(code), NotForUsers{}) {}
    const QString& code() const { return message(); }
};

// Reads a school report on the device and suggests its marks: the file is checked, the reading
// program turns it into rows, and the rows are checked before they become a draft (at most 1500
// rows on pages 1 to 12, 2000 characters a row, 120000 in all, confidences within 0 and 1).
// Every failure reaches the caller; nothing partial is returned.
class SchoolReportReader {
public:
    explicit SchoolReportReader(std::shared_ptr<SchoolReportProgram> program);
    virtual ~SchoolReportReader() = default;

    // Virtual so a screen test can answer in its place.
    virtual QCoro::Task<SchoolReportDraft> read(SchoolFile file);

    static constexpr int kMaxRows = 1500;
    static constexpr int kMaxPage = 12;
    static constexpr int kMaxRowText = 2000;
    static constexpr int kMaxText = 120000;

private:
    std::shared_ptr<SchoolReportProgram> program_;
};

// What the school screens take from the screen context: the one reader of the application.
struct SchoolReportServices {
    std::shared_ptr<SchoolReportReader> reader;
};
inline const ui::ScreenServiceKey<SchoolReportServices> kSchoolReportServices{"school-report"};

// The reader over the reading program that ships with the application.
std::shared_ptr<const SchoolReportServices> standardSchoolReportServices();

} // namespace tessaly::family
