/*
 * Tests the reader and its program wrapper with shell scripts that play the reading program. A
 * script gets the document on its input behind a four-byte length, and its JSON answer must pass a
 * set of limits before it becomes a draft. failureOf turns exceptions into short codes, so tables
 * of cases can compare them as text. A run must leave the program object idle, whatever its
 * outcome, since it works on one document at a time and only the same document may join a run.
 */
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_school_records/school_report_program.h"
#include "app/features/family_school_records/school_report_reader.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

using namespace std::chrono_literals;
using test::runTask;

const QString kPdf = QStringLiteral("application/pdf");

// The tail makes documents differ, and size pads with blanks but never cuts. A document of 4 MiB
// is more than a pipe normally holds, so a script that stops reading can't go unnoticed.
SchoolFile pdf(const QByteArray& tail = "hello", qsizetype size = 0) {
    QByteArray bytes = QByteArray("%PDF-1.4 ") + tail;
    if (size > bytes.size())
        bytes.resize(size, ' ');
    return SchoolFile(QStringLiteral("report.pdf"), kPdf, bytes);
}

// "format", "file", the reader's code, or "" for a read that succeeded.
template <class T> QString failureOf(QCoro::Task<T> task) {
    // A SchoolReportError is reported by its own code, the two other known types by a fixed word.
    // The last clause turns an unexpected exception into a mismatch that names its case, so the
    // rest of the table still runs.
    try {
        runTask(std::move(task));
    } catch (const SchoolReportError& e) {
        return e.code();
    } catch (const FamilyFormatError&) {
        return QStringLiteral("format");
    } catch (const SchoolFileError&) {
        return QStringLiteral("file");
    } catch (...) {
        return QStringLiteral("other");
    }
    return QString();
}

// Small stand-ins for the reading program: shell scripts in a folder of their own.
class SchoolReportReaderTest : public test::ProcessStateFixture {
protected:
    // Holds the scripts, their answers and the list of runs. It is removed with the fixture, so
    // each test starts with an empty folder.
    QTemporaryDir dir;

    QString script(const QString& name, const QByteArray& body) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        // Closing writes out the buffered text, and Linux can refuse to run a file that is still
        // open for writing.
        f.close();
        // A newly written file is not executable, so the owner's permission is added here; without
        // it the script could not be started.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A program that takes its whole input, then writes the answer and ends with the code.
    QString answering(const QByteArray& answer, int code = 0) {
        // The number goes into both names, so each script stays paired with its own answer.
        // Keeping the answer in a file avoids shell quoting: quotes, raw bytes and 2 MiB of
        // padding reach the output unchanged.
        const QString file = dir.filePath(QStringLiteral("answer-%1.json").arg(++answers_));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(answer);
        f.close();
        // The script reads its input to the end before it answers. If it did not, writing the
        // document could fail, and the case would report report_input_refused instead of the fault
        // it is about.
        return script(QStringLiteral("answer-%1.sh").arg(answers_), "cat >/dev/null\ncat '" +
                                                                        file.toUtf8() + "'\nexit " +
                                                                        QByteArray::number(code));
    }

    // Replaces program_ on each call, so a later busy() asks about the program made last. The
    // default limit is far more than these scripts need; the timeout cases pass a short one.
    SchoolReportReader reader(const QString& program, std::chrono::milliseconds limit = 20s) {
        SchoolReportProgram::Options o;
        o.program = program;
        o.timeLimit = limit;
        program_ = std::make_shared<SchoolReportProgram>(o);
        return SchoolReportReader(program_);
    }

    std::shared_ptr<SchoolReportProgram> program_;

private:
    int answers_ = 0;
};

// Wraps rows in a valid version 1 answer. Cases that break this outer shape write their JSON by
// hand.
Json rowsAnswer(Json rows) {
    return Json{{"version", 1}, {"rows", std::move(rows)}};
}

Json rows(int count, const Json& row) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(row);
    return list;
}

// Blanks after JSON are legal white space, so the answer grows but stays valid and only the byte
// limit is tested: 2 * 1024 * 1024 = 2097152 passes and one more blank fails. The size must not be
// below the length of the answer, or the JSON would be cut.
QByteArray padded(const QByteArray& answer, qsizetype size) {
    QByteArray out = answer;
    out.resize(size, ' ');
    return out;
}

TEST_F(SchoolReportReaderTest, AcceptsOnlyAnswersWithinTheirLimits) {
    const Json line{{"text", "Mathematics 75%"}, {"page", 1}, {"confidence", 0.9}};
    const QByteArray empty = R"({"version":1,"rows":[]})";
    struct Case {
        const char* name;
        QByteArray answer;
        int code;
        const char* failure;
    };
    // Many cases sit in pairs around a limit: 1500 and 1501 rows, page 12 and 13, 2000 and 2001
    // characters. Page 1.0 is refused although its value is whole, because the JSON number is a
    // float. Broken content gives "format", while too many bytes and a bad exit code have codes of
    // their own, and exit 3 fails even with a good answer.
    const Case cases[] = {
        {"2 MiB exactly", padded(empty, 2097152), 0, ""},
        {"2 MiB and a byte", padded(empty, 2097153), 0, "report_output_limit"},
        {"exit 3 with a good answer", empty, 3, "report_read_failed"},
        {"invalid UTF-8",
         R"({"version":1,"rows":[{"text":")" + QByteArray("\xff\xfe") + R"(","page":1}]})", 0,
         "format"},
        {"an encoded surrogate",
         R"({"version":1,"rows":[{"text":")" + QByteArray("\xed\xa0\x80") + R"(","page":1}]})", 0,
         "format"},
        {"a byte-order mark", "\xEF\xBB\xBF" + empty, 0, "format"},
        {"no JSON", "rows", 0, "format"},
        {"an array", "[]", 0, "format"},
        {"version 2", R"({"version":2,"rows":[]})", 0, "format"},
        {"1500 rows", json::dump(rowsAnswer(rows(1500, line))), 0, ""},
        {"1501 rows", json::dump(rowsAnswer(rows(1501, line))), 0, "format"},
        {"page 0", json::dump(rowsAnswer(rows(1, Json{{"text", "a"}, {"page", 0}}))), 0, "format"},
        {"page 12", json::dump(rowsAnswer(rows(1, Json{{"text", "a"}, {"page", 12}}))), 0, ""},
        {"page 13", json::dump(rowsAnswer(rows(1, Json{{"text", "a"}, {"page", 13}}))), 0,
         "format"},
        {"page 1.0", json::dump(rowsAnswer(rows(1, Json{{"text", "a"}, {"page", 1.0}}))), 0,
         "format"},
        {"text of 2000",
         json::dump(rowsAnswer(rows(1, Json{{"text", std::string(2000, 'a')}, {"page", 1}}))), 0,
         ""},
        {"text of 2001",
         json::dump(rowsAnswer(rows(1, Json{{"text", std::string(2001, 'a')}, {"page", 1}}))), 0,
         "format"},
        {"confidence 1.2",
         json::dump(rowsAnswer(rows(1, Json{{"text", "a"}, {"page", 1}, {"confidence", 1.2}}))), 0,
         "format"},
        {"confidence -0.1",
         json::dump(rowsAnswer(rows(1, Json{{"text", "a"}, {"page", 1}, {"confidence", -0.1}}))), 0,
         "format"},
        {"confidence NaN", R"({"version":1,"rows":[{"text":"a","page":1,"confidence":NaN}]})", 0,
         "format"},
        {"confidence beyond a double",
         R"({"version":1,"rows":[{"text":"a","page":1,"confidence":1e400}]})", 0, "format"},
        {"confidence as text", R"({"version":1,"rows":[{"text":"a","page":1,"confidence":"0.5"}]})",
         0, "format"},
        {"120000 characters in all",
         json::dump(rowsAnswer(rows(60, Json{{"text", std::string(2000, 'a')}, {"page", 1}}))), 0,
         ""},
        {"120001 characters in all", json::dump(rowsAnswer([] {
             // 60 rows of 2000 characters make exactly the 120000 of the case before. The extra
             // row passes the total by one character while row count and row length stay within
             // their own limits. It is on page 2, so the total counts across pages.
             Json r = rows(60, Json{{"text", std::string(2000, 'a')}, {"page", 1}});
             r.push_back(Json{{"text", "b"}, {"page", 2}});
             return r;
         }())),
         0, "format"},
    };
    for (const Case& c : cases) {
        // Each case gets a new reader and script. The idle check follows failures as well as
        // successes, because a failed run that kept the program busy would block later documents.
        auto r = reader(answering(c.answer, c.code));
        EXPECT_EQ(failureOf(r.read(pdf())), QString::fromLatin1(c.failure)) << c.name;
        EXPECT_FALSE(program_->busy()) << c.name;
    }
}

TEST_F(SchoolReportReaderTest, RowsKeepTheirTextPageAndConfidence) {
    // A missing confidence and an explicit null both mean none, and the integer 1 is read as 1.0.
    // "Greenfield Primary" and "Perfect" are kept as rows but give no mark, hence four rows and
    // two suggestions.
    const Json answer = rowsAnswer(
        Json::array({Json{{"text", "Greenfield Primary"}, {"page", 1}, {"confidence", 0.5}},
                     Json{{"text", "Mathematics 75%"}, {"page", 2}},
                     Json{{"text", "Life Skills B+"}, {"page", 2}, {"confidence", nullptr}},
                     Json{{"text", "Perfect"}, {"page", 2}, {"confidence", 1}}}));
    auto r = reader(answering(json::dump(answer)));
    const SchoolReportDraft draft = runTask(r.read(pdf()));
    ASSERT_EQ(draft.rows().size(), 4);
    EXPECT_EQ(draft.rows()[0].confidence, 0.5);
    EXPECT_EQ(draft.rows()[1].page, 2);
    EXPECT_FALSE(draft.rows()[1].confidence);
    EXPECT_FALSE(draft.rows()[2].confidence);
    EXPECT_EQ(draft.rows()[3].confidence, 1.0);
    ASSERT_EQ(draft.suggestions().size(), 2);
    EXPECT_EQ(draft.suggestions()[0].subject, QStringLiteral("Mathematics"));

    // An answer without rows is valid, not a failure; it gives an empty draft.
    auto none = reader(answering(R"({"version":1,"rows":[]})"));
    const SchoolReportDraft empty = runTask(none.read(pdf()));
    EXPECT_TRUE(empty.rows().isEmpty());
    EXPECT_TRUE(empty.suggestions().isEmpty());
}

TEST_F(SchoolReportReaderTest, TheProgramGetsItsArgumentFolderEnvironmentAndFrame) {
    // Set in the test's own process before the run. Seeing it in the script shows that the child
    // inherits the parent's environment, beside an OMP_THREAD_LIMIT of 1.
    qputenv("TESSALY_SCHOOL_READER_MARK", "kept");
    // dd takes the first four bytes and od shows them as hex; wc then counts what is left. The
    // order matters, as both read the same input. The answer packs seven values into the text of
    // one row, parted by bars, because row text is what comes back to the test.
    const QString program = script(
        QStringLiteral("echo.sh"),
        "h=$(dd bs=4 count=1 2>/dev/null | od -An -tx1 | tr -d ' \\n')\n"
        "n=$(wc -c | tr -d ' ')\n"
        "printf '{\"version\":1,\"rows\":[{\"text\":\"%s|%s|%s|%s|%s|%s|%s\",\"page\":1}]}' "
        "\"$#\" \"$1\" \"$(pwd)\" \"$OMP_THREAD_LIMIT\" \"$TESSALY_SCHOOL_READER_MARK\" \"$h\" "
        "\"$n\"");
    auto r = reader(program);
    // 300 is 0x012c, so with the low byte first the header reads 2c 01 00 00. The script must then
    // count 300 bytes as well: the length does not include the header's own four bytes.
    const SchoolFile file = pdf("x", 300);
    const SchoolReportDraft draft = runTask(r.read(file));
    qunsetenv("TESSALY_SCHOOL_READER_MARK");
    ASSERT_EQ(draft.rows().size(), 1);
    const QStringList seen = draft.rows()[0].text.split(u'|');
    ASSERT_EQ(seen.size(), 7);
    // The media type is the only argument. The document comes through the input alone, and its
    // file name is not passed as an argument.
    EXPECT_EQ(seen[0], QStringLiteral("1"));
    EXPECT_EQ(seen[1], kPdf);
    // Both sides are resolved, because the temporary folder can lie behind a symbolic link and pwd
    // may print either path. The run's working folder is the one that holds the program.
    EXPECT_EQ(QDir(seen[2]).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(seen[3], QStringLiteral("1"));
    EXPECT_EQ(seen[4], QStringLiteral("kept"));
    EXPECT_EQ(seen[5], QStringLiteral("2c010000")); // 300, little-endian
    EXPECT_EQ(seen[6], QStringLiteral("300"));
}

TEST_F(SchoolReportReaderTest, EveryFailedRunEndsCleanAndFreesTheReader) {
    const QByteArray good = R"({"version":1,"rows":[]})";
    struct Case {
        const char* name;
        QString program;
        std::chrono::milliseconds limit;
        SchoolFile file;
        const char* failure;
    };
    // The late script would give a good answer after about 2 s, but with a limit of 300 ms that is
    // a timeout all the same. The script half.sh prints a valid answer too, yet it leaves most of
    // its 4 MiB unread, so the run counts as refused input. In the last case the script would
    // answer well, but the document's type is not accepted.
    const Case cases[] = {
        {"a sleeper", script(QStringLiteral("sleeper.sh"), "cat >/dev/null\nexec sleep 30"), 300ms,
         pdf(), "report_read_timeout"},
        {"a sleeper that would end well",
         script(QStringLiteral("late.sh"),
                "cat >/dev/null\nsleep 2\nprintf '" + good + "'\nexit 0"),
         300ms, pdf(), "report_read_timeout"},
        {"a program that ends at once", script(QStringLiteral("gone.sh"), "exit 0"), 20s,
         pdf("x", 4 * 1024 * 1024), "report_input_refused"},
        {"a program that reads only the header",
         script(QStringLiteral("half.sh"),
                "dd bs=4 count=1 >/dev/null 2>&1\nprintf '" + good + "'"),
         20s, pdf("x", 4 * 1024 * 1024), "report_input_refused"},
        {"no program", dir.filePath(QStringLiteral("missing")), 20s, pdf(),
         "report_reader_missing"},
        {"not a report", answering(good), 20s,
         SchoolFile(QStringLiteral("r.txt"), QStringLiteral("text/plain"), "hello"), "file"},
    };
    for (const Case& c : cases) {
        auto r = reader(c.program, c.limit);
        EXPECT_EQ(failureOf(r.read(c.file)), QString::fromLatin1(c.failure)) << c.name;
        // This must hold for the missing program too, where no process ever ran.
        EXPECT_FALSE(program_->busy()) << c.name;
    }
    // The program itself refuses what the reader would not send.
    SchoolReportProgram direct;
    // These calls go past the reader: empty bytes, a type that is not accepted, and 10485761
    // bytes, which is one more than 10 * 1024 * 1024. They share one code and need no script.
    EXPECT_EQ(failureOf(direct.read(QByteArray(), kPdf)), QStringLiteral("invalid_report"));
    EXPECT_EQ(failureOf(direct.read("%PDF-", QStringLiteral("image/gif"))),
              QStringLiteral("invalid_report"));
    EXPECT_EQ(failureOf(direct.read(QByteArray(10485761, 'x'), kPdf)),
              QStringLiteral("invalid_report"));
}

TEST_F(SchoolReportReaderTest, OneReadAtATimeAndTheSameDocumentJoinsIt) {
    // Each run of the script appends a line to this file. It counts the processes started, which
    // the drafts alone can't show.
    const QString runs = dir.filePath(QStringLiteral("runs"));
    // The doubled percent sign is for the shell's printf, which writes it as one. The short sleep
    // comes after the line is written and keeps the run open for a while.
    const QString program =
        script(QStringLiteral("slow.sh"),
               "cat >/dev/null\necho run >> '" + runs.toUtf8() +
                   "'\nsleep 0.3\nprintf '{\"version\":1,\"rows\":[{\"text\":\"Mathematics "
                   "75%%\",\"page\":1}]}'");
    auto r = reader(program);
    // The three calls are made before any result is awaited, so the second and third find the
    // first still running. The same bytes join that run; other bytes do not.
    auto first = r.read(pdf("one"));
    auto joined = r.read(pdf("one"));
    auto other = r.read(pdf("two"));
    EXPECT_TRUE(program_->busy());
    // Nothing is queued: a different document fails while the program is busy and has to be sent
    // again later.
    EXPECT_EQ(failureOf(std::move(other)), QStringLiteral("report_reader_busy"));
    const SchoolReportDraft a = runTask(std::move(first));
    const SchoolReportDraft b = runTask(std::move(joined));
    EXPECT_EQ(a.rows(), b.rows());
    ASSERT_EQ(b.suggestions().size(), 1);
    QFile counted(runs);
    ASSERT_TRUE(counted.open(QIODevice::ReadOnly));
    // A single line proves that the joined read started no second process, though both callers got
    // the same rows.
    EXPECT_EQ(counted.readAll(), QByteArray("run\n"));
    counted.close();
    // Free again: the other document reads now.
    EXPECT_FALSE(program_->busy());
    EXPECT_EQ(runTask(r.read(pdf("two"))).rows().size(), 1);
}

} // namespace
} // namespace tessaly::family
