#pragma once

#include "app/core/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

namespace tessaly::family {

struct SchoolReportProgramOptions {
    // None: the reading program in "data/school_reader" beside the running executable.
    QString program;
    std::chrono::milliseconds timeLimit{std::chrono::seconds(80)};
};

// Runs the report-reading program on one document: no shell, its own folder as working
// directory, the environment plus OMP_THREAD_LIMIT=1, the MIME type as its one argument, the
// 4-byte little-endian length and the document on its input. Its output is held up to 2 MiB and
// must be one strict UTF-8 JSON object; its error output is drained and dropped. One document
// is read at a time: the same bytes asked for again while they are read share that read,
// other bytes fail with "report_reader_busy". UI thread only; one for the whole application,
// built by its composition root.
class SchoolReportProgram {
public:
    using Options = SchoolReportProgramOptions;

    explicit SchoolReportProgram(Options options = {});
    ~SchoolReportProgram();
    SchoolReportProgram(const SchoolReportProgram&) = delete;
    SchoolReportProgram& operator=(const SchoolReportProgram&) = delete;

    static QString defaultProgram();
    static constexpr qint64 kOutputLimit = 2 * 1024 * 1024;

    // The answer object; every failure a SchoolReportError (its code) or a FamilyFormatError.
    QCoro::Task<Json> read(QByteArray document, QString contentType);
    bool busy() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::family
