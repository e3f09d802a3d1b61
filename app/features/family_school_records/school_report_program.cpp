/*
 * Reads a report document by running a separate scanner program and checking the JSON it prints. A
 * read joins the run already working on the same document or starts a detached one, then waits on
 * a gate that opens when the run ends. The run passes the document through standard input,
 * collects standard output under a size and a time limit, and maps a bad ending to an error code.
 * State and outcome are shared, so a run goes on to its end even when the object that started it
 * is gone.
 */
#include "app/features/family_school_records/school_report_program.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_school_records/school_report_answer.h"
#include "app/features/family_school_records/school_report_reader.h"

#include <QCoreApplication>
#include <QCoro/QCoroProcess>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <optional>

namespace tessaly::family {
namespace {

const QString kReaderBusy = QStringLiteral("report_reader_busy");
const QString kReaderInvalidReport = QStringLiteral("invalid_report");
const QString kReaderTimeout = QStringLiteral("report_read_timeout");
const QString kReaderOutputLimit = QStringLiteral("report_output_limit");
const QString kReaderFailed = QStringLiteral("report_read_failed");
const QString kReaderMissing = QStringLiteral("report_reader_missing");
const QString kReaderRefused = QStringLiteral("report_input_refused");

bool readableReportType(const QString& type) {
    return type == QLatin1String("application/pdf") || type == QLatin1String("image/png") ||
           type == QLatin1String("image/jpeg");
}

// Shared by a run and everyone waiting on it. Either value or error is set before done opens, so a
// waiter checks error first and may then take value.
struct ReadOutcome {
    std::optional<Json> value;
    std::exception_ptr error;
    async::Gate done;
};

// One run of the program: its process, its timer and what it gave back.
class ProgramRun : public QObject {
public:
    QProcess process;
    QTimer timer;
    QByteArray output;
    qint64 written = 0;
    bool timedOut = false;
    bool overLimit = false;
    bool startFailed = false;
    async::Gate ended;

    // Keeps emptying the pipe after the limit is passed, but drops what it reads. A chunk that
    // would go over is not kept in part; output of exactly kOutputLimit bytes is accepted.
    void collect() {
        const QByteArray chunk = process.readAllStandardOutput();
        if (overLimit)
            return;
        if (output.size() + chunk.size() <= SchoolReportProgram::kOutputLimit) {
            output += chunk;
            return;
        }
        overLimit = true;
        process.kill();
    }
};

} // namespace

Json schoolReportAnswer(const QByteArray& output) {
    // Stateless makes a character cut off at the end an error instead of a remainder held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: the conversion to QString does the work, so hasError() means something
    // only after it. The byte-order mark is looked for in the raw bytes because the decoder drops
    // it.
    const QString decoded = utf8.decode(output);
    if (utf8.hasError() || output.startsWith("\xEF\xBB\xBF"))
        throw FamilyFormatError(QStringLiteral("report answer: not UTF-8"));
    (void)decoded;
    auto parsed = json::parse(output);
    if (!parsed || !parsed->is_object())
        throw FamilyFormatError(QStringLiteral("report answer: not a JSON object"));
    return std::move(*parsed);
}

namespace {

QCoro::Task<Json> runReportProgram(SchoolReportProgramOptions options, QByteArray document,
                                   QString contentType) {
    const QString program =
        options.program.isEmpty() ? SchoolReportProgram::defaultProgram() : options.program;
    // The document follows its length as four little-endian bytes: 300 bytes are announced as 2C
    // 01 00 00 and make a frame of 304.
    QByteArray frame(4, '\0');
    qToLittleEndian(quint32(document.size()), frame.data());
    frame += document;
    document = QByteArray();
    const qint64 toWrite = frame.size();

    auto run = std::make_unique<ProgramRun>();
    ProgramRun* r = run.get();
    QProcess& p = r->process;
    p.setProgram(program);
    p.setArguments({contentType});
    p.setWorkingDirectory(QFileInfo(program).absolutePath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Holds OpenMP in the program to one thread; the rest of the environment is inherited.
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    // Drained by the system: what the program says there is never read.
    p.setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(&p, &QProcess::readyReadStandardOutput, r, [r] { r->collect(); });
    QObject::connect(&p, &QProcess::bytesWritten, r, [r](qint64 n) { r->written += n; });
    // A program that cannot start never emits finished, so the gate is opened here. A crash is
    // followed by finished and is left to that handler.
    QObject::connect(&p, &QProcess::errorOccurred, r, [r](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            r->startFailed = true;
            r->ended.open();
        }
    });
    QObject::connect(&p, &QProcess::finished, r, [r] {
        // Picks up output still unread when the process ends, before the waiting coroutine goes
        // on.
        r->collect();
        r->ended.open();
    });
    QObject::connect(&p, &QProcess::started, r, [r, frame] {
        r->process.write(frame);
        // Takes effect once the queued frame is written, and gives the program its end of input.
        r->process.closeWriteChannel();
    });
    r->timer.setSingleShot(true);
    QObject::connect(&r->timer, &QTimer::timeout, r, [r] {
        r->timedOut = true;
        r->process.kill();
    });
    // Started before the process, so launching counts towards the limit.
    r->timer.start(options.timeLimit);
    p.start(QIODevice::ReadWrite);
    co_await r->ended.wait();

    r->timer.stop();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        co_await qCoro(p).waitForFinished(std::chrono::seconds(30));
    }
    // The order matters: a kill for time or size also leaves an abnormal exit and perhaps an
    // unfinished write, so the real cause has to be tested first.
    if (r->timedOut)
        throw SchoolReportError(kReaderTimeout);
    if (r->overLimit)
        throw SchoolReportError(kReaderOutputLimit);
    if (r->startFailed)
        throw SchoolReportError(kReaderMissing);
    // A program that stops before taking the whole frame counts as refusing it, whatever its exit
    // code.
    if (r->written < toWrite)
        throw SchoolReportError(kReaderRefused);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw SchoolReportError(kReaderFailed);
    Json answer = schoolReportAnswer(r->output);
    co_return answer;
}

} // namespace

// Held by shared_ptr, so a detached run can still read the options and clear its slot after the
// SchoolReportProgram is destroyed. running is set from the start of a run to its end and allows
// one at a time.
struct SchoolReportProgram::State {
    Options options;
    struct Running {
        QByteArray key;
        std::shared_ptr<ReadOutcome> outcome;
    };
    std::optional<Running> running;
};

namespace {

QCoro::Task<void> runToEnd(std::shared_ptr<SchoolReportProgram::State> state,
                           std::shared_ptr<ReadOutcome> outcome, QByteArray document,
                           QString contentType) {
    try {
        auto running =
            runReportProgram(state->options, std::move(document), std::move(contentType));
        outcome->value = co_await std::move(running);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    // The slot is cleared before the gate opens, so a resumed caller finds busy() false and can
    // start another read at once.
    if (state->running && state->running->outcome == outcome)
        state->running.reset();
    outcome->done.open();
}

} // namespace

SchoolReportProgram::SchoolReportProgram(Options options) : state_(std::make_shared<State>()) {
    state_->options = std::move(options);
}

SchoolReportProgram::~SchoolReportProgram() = default;

QString SchoolReportProgram::defaultProgram() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("tessaly_scanner.exe");
#else
    const QString name = QStringLiteral("tessaly_scanner");
#endif
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/school_reader/") + name;
}

bool SchoolReportProgram::busy() const {
    return state_->running.has_value();
}

QCoro::Task<Json> SchoolReportProgram::read(QByteArray document, QString contentType) {
    const std::shared_ptr<State> state = state_;
    // The content type is part of the key: the same bytes under another type are a different read.
    const QByteArray key = contentType.toUtf8() + '\n' +
                           QCryptographicHash::hash(document, QCryptographicHash::Sha256);
    std::shared_ptr<ReadOutcome> outcome;
    if (state->running) {
        // The same document again joins the read under way; another one waits its turn.
        if (state->running->key != key)
            throw SchoolReportError(kReaderBusy);
        outcome = state->running->outcome;
    } else {
        // Checked only when a run is to start; while one is under way, a differing document gets
        // the busy code even if it is empty or too large.
        if (document.isEmpty() || document.size() > FamilyRepository::kSchoolFileLimit ||
            !readableReportType(contentType))
            throw SchoolReportError(kReaderInvalidReport);
        outcome = std::make_shared<ReadOutcome>();
        // Set before the task is detached, because the run clears this slot when it ends. The
        // local outcome keeps the result reachable after that.
        state->running = State::Running{key, outcome};
        async::detach(QStringLiteral("school.report-read"),
                      runToEnd(state, outcome, std::move(document), std::move(contentType)));
    }
    co_await outcome->done.wait();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    // Copied, not moved out: other callers may have joined the same outcome.
    Json answer = *outcome->value;
    co_return answer;
}

} // namespace tessaly::family
