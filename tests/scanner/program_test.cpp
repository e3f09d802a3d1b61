/*
 * Runs the built scanner as a separate process and checks its exit code and its standard output. A
 * test frames a document, runProgram feeds it to standard input and collects the Result, and
 * rowsOf and expectRows check the JSON rows. The cases cover refused input, missing language data,
 * real reports in two languages and a CPU limit.
 */
#include "scanner/limits.h"
#include "tests/scanner/fixtures.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTransform>
#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tessaly::scanner {
namespace {

using test::PdfPageSpec;

// The folder holds the program and its tessdata; dataFolder links to the language files from here.
QString programDir() {
    return tessaly::test::binDir() + QStringLiteral("/data/school_reader");
}

// The defaults also stand for a run that did not start or did not finish in time: code -1 matches
// no expected exit code, while crashed stays false.
struct Result {
    int code = -1;
    bool crashed = false;
    std::string out;
};

// Runs the program as the client does: its folder as working directory unless told otherwise.
// `shellLimits`, when given, are ulimit options set before the program starts.
Result runProgram(const QStringList& arguments, const std::string& input,
                  const QString& workingDir = programDir(), bool threadLimit = true,
                  const QString& shellLimits = {}) {
    QProcess process;
    const QString program = programDir() + QStringLiteral("/tessaly_scanner");
    if (shellLimits.isEmpty()) {
        process.setProgram(program);
        process.setArguments(arguments);
    } else {
        process.setProgram(QStringLiteral("/bin/sh"));
        // The shell receives the program as $0 and its arguments as "$@", so nothing needs
        // quoting. exec replaces the shell, which keeps the limits and makes the exit status seen
        // here the program's own.
        process.setArguments(QStringList{QStringLiteral("-c"),
                                         QStringLiteral("ulimit ") + shellLimits +
                                             QStringLiteral(" && exec \"$0\" \"$@\""),
                                         program} +
                             arguments);
    }
    process.setWorkingDirectory(workingDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed first, so that a value inherited from the test environment cannot set the limit in a
    // run that asks for none.
    env.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    if (threadLimit) {
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    }
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(10000)) {
        return {};
    }
    // The program may stop reading early (a refused frame): what it leaves unread is dropped.
    process.write(input.data(), static_cast<qint64>(input.size()));
    // Closing the channel gives the program its end of input. Without it, a frame shorter than
    // announced would leave the program waiting until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        // After the kill, the second wait lets the process end before its QProcess is destroyed.
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    Result result;
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.code = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    return result;
}

// A working directory whose tessdata folder holds only the named languages.
std::unique_ptr<QTemporaryDir> dataFolder(const QStringList& languages) {
    // The directory is deleted together with the returned object, so the caller must keep that
    // object alive while the program runs in it.
    auto dir = std::make_unique<QTemporaryDir>();
    // An empty list leaves out the tessdata folder itself, not just the files in it.
    if (!languages.isEmpty()) {
        QDir(dir->path()).mkdir(QStringLiteral("tessdata"));
    }
    for (const QString& language : languages) {
        const QString name =
            QStringLiteral("/tessdata/") + language + QStringLiteral(".traineddata");
        // The link needs the absolute path of the real file, since a relative target would be
        // looked up from the temporary folder.
        QFile::link(QFileInfo(programDir() + name).canonicalFilePath(), dir->path() + name);
    }
    return dir;
}

// Lowest byte first, whatever the byte order of the machine: 100 becomes 64 00 00 00.
std::string le32(std::uint32_t n) {
    return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
}

std::string whitePng() {
    // Gray, so a row of 64 pixels is 64 bytes; the JPEG below has three bytes per pixel.
    return test::writePng(test::pngSpec(64, 32, 0),
                          [](std::uint32_t, std::uint8_t* r) { std::memset(r, 255, 64); });
}

std::string whiteJpeg() {
    return test::writeJpeg(test::jpegSpec(64, 32, 3),
                           [](std::uint32_t, std::uint8_t* r) { std::memset(r, 255, 64 * 3); });
}

// The output is compared as a whole string, so a changed key order, a space or a trailing newline
// would fail the cases that use it.
constexpr const char* kNoRows = R"({"version":1,"rows":[]})";

TEST(ScannerProgram, ExitCodes) {
    const std::string png = whitePng();
    const std::string pdf = test::plainPdf(std::vector<PdfPageSpec>(1));
    std::string padded = png;
    // Brings the document to exactly the largest accepted length, while another case announces one
    // byte more.
    padded.resize(kMaxDocumentBytes, '\0'); // a decoder reads nothing after the image's end
    // Pages 1 and 2 hold text; page 3 of the 5 that the page tree claims cannot be loaded.
    const std::string failsOnPage3 =
        test::plainPdf({{612, 792, 0, "BT /F1 40 Tf 72 650 Td (Mathematics 78) Tj ET"},
                        {612, 792, 0, "BT /F1 40 Tf 72 650 Td (Science 64) Tj ET"}},
                       5);

    const auto noData = dataFolder({});
    // Holds English but no Afrikaans, to show that one missing language is enough for a refusal.
    const auto englishOnly = dataFolder({QStringLiteral("eng")});
    const QString here = programDir();

    struct Case {
        const char* name;
        QStringList arguments;
        std::string input;
        QString workingDir;
        int code;
        const char* output = nullptr; // checked when given
    };
    const QStringList asPng{QStringLiteral("image/png")};
    const QStringList asPdf{QStringLiteral("application/pdf")};
    // Code 2 is expected for bad arguments, frames and document types, 3 for missing language
    // data, 4 for 0 or 13 pages, and 5 for a document that fails while being read. Among images
    // the bytes decide and not the announced type, so a JPEG sent as PNG is still read. Where two
    // causes meet, as with 13 pages and no tessdata, the expected code shows which check comes
    // first.
    const std::vector<Case> cases = {
        {"no argument", {}, test::frame(png), here, 2},
        {"two arguments",
         {QStringLiteral("image/png"), QStringLiteral("image/png")},
         test::frame(png),
         here,
         2},
        {"no input", asPng, "", here, 2},
        {"three length bytes", asPng, std::string(3, '\x10'), here, 2},
        {"length 0", asPng, le32(0), here, 2},
        {"length over the limit", asPng, le32(kMaxDocumentBytes + 1) + png, here, 2},
        {"length at the limit", asPng, test::frame(padded), here, 0, kNoRows},
        {"fewer bytes than announced", asPng, le32(100) + std::string(99, 'x'), here, 2},
        {"MIME type in capitals", {QStringLiteral("Application/PDF")}, test::frame(pdf), here, 2},
        {"image/jpg", {QStringLiteral("image/jpg")}, test::frame(whiteJpeg()), here, 2},
        {"image/gif", {QStringLiteral("image/gif")}, test::frame(png), here, 2},
        {"4-byte %PDF", asPdf, test::frame("%PDF"), here, 2},
        {"PNG body announced as PDF", asPdf, test::frame(png), here, 2},
        {"PDF body announced as PNG", asPng, test::frame(pdf), here, 5},
        {"JPEG body announced as PNG", asPng, test::frame(whiteJpeg()), here, 0, kNoRows},
        {"bytes after the document", asPng, test::frame(png) + "more", here, 0, kNoRows},
        {"blank PDF page", asPdf, test::frame(pdf), here, 0, kNoRows},
        {"encrypted PDF", asPdf, test::frame(test::encryptedPdf()), here, 5},
        {"PDF without pages", asPdf, test::frame(test::plainPdf({})), here, 4},
        {"13 pages", asPdf, test::frame(test::plainPdf(std::vector<PdfPageSpec>(13))), here, 4},
        {"tessdata missing", asPng, test::frame(png), noData->path(), 3},
        {"tessdata missing wins over the page count", asPdf,
         test::frame(test::plainPdf(std::vector<PdfPageSpec>(13))), noData->path(), 3},
        {"Afrikaans data missing", asPng, test::frame(png), englishOnly->path(), 3},
        {"failure on a middle page", asPdf, test::frame(failsOnPage3), here, 5},
    };
    for (const Case& c : cases) {
        const Result r = runProgram(c.arguments, c.input, c.workingDir);
        EXPECT_FALSE(r.crashed) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        // A failed run must print nothing. For the failure on page 3 this means that rows already
        // read from pages 1 and 2 are not printed either.
        if (c.code != 0) {
            EXPECT_EQ(r.out, "") << c.name;
        } else if (c.output != nullptr) {
            EXPECT_EQ(r.out, c.output) << c.name;
        }
    }
    // Without the missing pages the same document is read: the failure came after real work.
    const std::string twoPages =
        test::plainPdf({{612, 792, 0, "BT /F1 40 Tf 72 650 Td (Mathematics 78) Tj ET"},
                        {612, 792, 0, "BT /F1 40 Tf 72 650 Td (Science 64) Tj ET"}});
    const Result whole = runProgram(asPdf, test::frame(twoPages));
    EXPECT_EQ(whole.code, 0);
    // The match stops after the page number, because the confidence in a row is not a fixed value.
    EXPECT_NE(whole.out.find(R"({"text":"Mathematics 78","page":1,)"), std::string::npos)
        << whole.out;
    EXPECT_NE(whole.out.find(R"({"text":"Science 64","page":2,)"), std::string::npos) << whole.out;
}

struct Row {
    std::string text;
    int page;
};

// Empty or malformed output makes the parser throw, which fails the test. The checks use EXPECT
// because the ASSERT macros need a function that returns void. Confidence has to be a fraction
// from 0 to 1, not a percentage.
std::vector<Row> rowsOf(const Result& r) {
    std::vector<Row> rows;
    const auto json = nlohmann::json::parse(r.out); // strict: throws on anything else
    EXPECT_EQ(json.at("version"), 1);
    for (const auto& row : json.at("rows")) {
        const double confidence = row.at("confidence").get<double>();
        EXPECT_GE(confidence, 0.0);
        EXPECT_LE(confidence, 1.0);
        rows.push_back({row.at("text").get<std::string>(), row.at("page").get<int>()});
    }
    return rows;
}

// Looks for each line as the full text of a row on the given page, compared as UTF-8. Extra rows
// and the order of rows are not checked.
void expectRows(const std::vector<Row>& rows, const QStringList& lines, int page) {
    for (const QString& line : lines) {
        const std::string text = line.toStdString();
        const bool found = std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
            return r.text == text && r.page == page;
        });
        EXPECT_TRUE(found) << "missing on page " << page << ": " << text;
    }
}

const QStringList kEnglish = {
    QStringLiteral("Greenfield Primary School"), QStringLiteral("Term 2 Report 2024"),
    QStringLiteral("Mathematics 78%"), QStringLiteral("English Home Language 65%")};
// The accented letters in the last two lines check both the Afrikaans reading and the UTF-8
// output.
const QStringList kAfrikaans = {
    QStringLiteral("Laerskool Eikehof"),   QStringLiteral("Kwartaal 3 Verslag"),
    QStringLiteral("Wiskunde 81%"),        QStringLiteral("Afrikaans Huistaal 74%"),
    QStringLiteral("Leerder: Anri Naudé"), QStringLiteral("Reën het die uitstappie gekanselleer")};

TEST(ScannerProgram, ReadsRealReportsInEnglishAndAfrikaans) {
    // One list becomes one page, and the rows count pages from 1: English is page 1 and Afrikaans
    // page 2.
    const QByteArray pdf = test::reportPdf({kEnglish, kAfrikaans});
    const Result fromPdf =
        runProgram({QStringLiteral("application/pdf")}, test::frame(pdf.toStdString()));
    ASSERT_EQ(fromPdf.code, 0);
    const auto pdfRows = rowsOf(fromPdf);
    expectRows(pdfRows, kEnglish, 1);
    expectRows(pdfRows, kAfrikaans, 2);

    // A photo-like JPEG stored on its side with its EXIF orientation: read upright. Run without
    // the thread limit the client sets.
    const QImage upright = test::reportImage(kAfrikaans);
    // The upright page is turned a quarter counterclockwise before encoding, so 1240 x 1754 is
    // stored as 1754 x 1240. Orientation 6 asks for a quarter turn clockwise, which undoes it; if
    // the tag were ignored, the text would lie on its side.
    const QByteArray sideways = test::withExifOrientation(
        test::encodeImage(upright.transformed(QTransform().rotate(-90)), "JPEG", 92), 6);
    const Result fromJpeg = runProgram({QStringLiteral("image/jpeg")},
                                       test::frame(sideways.toStdString()), programDir(), false);
    ASSERT_EQ(fromJpeg.code, 0);
    expectRows(rowsOf(fromJpeg), kAfrikaans, 1);

    const Result fromPng = runProgram(
        {QStringLiteral("image/png")},
        test::frame(test::encodeImage(test::reportImage(kEnglish), "PNG").toStdString()));
    ASSERT_EQ(fromPng.code, 0);
    expectRows(rowsOf(fromPng), kEnglish, 1);
}

TEST(ScannerProgram, TheCpuLimitEndsTheRunWithTheFailureCode) {
    // A dense page takes seconds of engine time; with one second allowed the run ends with 5,
    // not with the limit's signal, and writes nothing.
    QStringList lines;
    for (int i = 0; i < 60; ++i) {
        // The numbers change from line to line, 40 to 99 for the mark and 1 to 7 for the level, so
        // the lines are not all alike.
        lines << QStringLiteral("Mathematics %1% Level %2 Uitstekende vordering hierdie kwartaal")
                     .arg(40 + i)
                     .arg(i % 7 + 1);
    }
    const QByteArray page = test::encodeImage(test::reportImage(lines, {1800, 2400}), "PNG");
    // -S lowers only the soft limit, and -t counts CPU seconds, not elapsed time. Passing the soft
    // limit raises a signal that a process can handle; the hard limit would kill it with no chance
    // to choose its exit code.
    const Result r = runProgram({QStringLiteral("image/png")}, test::frame(page.toStdString()),
                                programDir(), true, QStringLiteral("-S -t 1"));
    // A process ended by the signal itself would count as crashed, so this line tells a handled
    // limit from an unhandled one.
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.out, "");
}

} // namespace
} // namespace tessaly::scanner
