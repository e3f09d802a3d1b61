/*
 * Pins the canonical JSON writer to exact output bytes. A table of input and output pairs fixes
 * key order, number forms and escapes, and a second test compares the writer with Python's own
 * JSON dump and the fingerprint with the sha256sum tool. The outside tools run as child processes,
 * so that comparison is skipped when Python gives no output.
 */
#include "app/core/canonical_json.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// Dereferences the parse result directly, so the text given here must be valid JSON.
Json parsed(const char* text) {
    return *json::parse(QByteArray(text));
}

QByteArray canonical(const char* text) {
    return json::canonicalText(parsed(text));
}

// Runs a tool with the input on stdin and answers its stdout; empty when the tool is missing.
QByteArray runTool(const QString& program, const QStringList& args, const QByteArray& input) {
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QProcess p;
    p.start(program, args);
    p.write(input);
    // Both tools used here read stdin to its end, so without the close they would wait for more
    // input until the ten seconds below run out.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

} // namespace

TEST(CanonicalJson, WritesTheOneTextOfEachValue) {
    // Integers and floating-point numbers stay distinct: 3 is written as 3 and 3.0 as 3.0.
    // Exponents appear only for very large or very small values, so 123456789012345680000.0 is
    // written out while 1e21 becomes 1e+21, and 0.0000012 is written out while 1e-7 keeps its
    // exponent. Arrays keep their order; only object keys are sorted, at each depth.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"level":3,"game":"bee","language":"en"})",
         R"({"game":"bee","language":"en","level":3})"},
        {R"({"b":{"z":[{"d":1,"c":2}],"a":null},"a":true})",
         R"({"a":true,"b":{"a":null,"z":[{"c":2,"d":1}]}})"},
        {"[3,1,2]", "[3,1,2]"},
        {"3", "3"},
        {"3.0", "3.0"},
        {"2.0", "2.0"},
        {"0.5", "0.5"},
        {"-2.25", "-2.25"},
        {"1e21", "1e+21"},
        {"123456789012345680000.0", "123456789012345680000.0"},
        {"1.5e300", "1.5e+300"},
        {"1e-7", "1e-7"},
        {"0.000001", "0.000001"},
        {"0.0000012", "0.0000012"},
        {"0.1", "0.1"},
        {"100.0", "100.0"},
        {"0.0", "0.0"},
        {"-9007199254740991", "-9007199254740991"},
        {"18446744073709551615", "18446744073709551615"},
        {R"("a/b")", R"("a/b")"},
        {R"("é")", R"("é")"},
        {R"("a\tb")", R"("a\tb")"},
        {R"("\b\f\n\r\"\\")", R"("\b\f\n\r\"\\")"},
        {R"("\u0001\u001f\u007f")", "\"\\u0001\\u001f\x7f\""},
        {"{}", "{}"},
        {"[]", "[]"},
        // UTF-16 order puts U+FF21 after U+1F600 (a surrogate pair starts at 0xD83D).
        {R"({"Ａ":1,"😀":2,"z":3})", R"({"z":3,"😀":2,"Ａ":1})"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(canonical(in), QByteArray(out)) << in;
}

TEST(CanonicalJson, IntegersAndStringsMatchPythonsSortedCompactDump) {
    // The document has no floating-point numbers, because Python writes some of them differently,
    // such as 1e-07 for 1e-7. Its keys are ASCII, where Python's code point order and UTF-16 order
    // agree.
    const QByteArray doc =
        R"({"z":[1,-2,{"y":"a/b\tc\u0001é","x":9007199254740991}],"a":{},"m":[],"k":null,"t":true})";
    const QByteArray python = runTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys; sys.stdout.write(json.dumps(json.load(sys.stdin), "
                        "sort_keys=True, separators=(',', ':'), ensure_ascii=False))")},
        doc);
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QByteArray ours = json::canonicalText(*json::parse(doc));
    EXPECT_EQ(ours, python);

    const QByteArray sum = runTool(QStringLiteral("sha256sum"), {}, ours);
    ASSERT_FALSE(sum.isEmpty());
    // sha256sum prints 64 hex digits before the file name, and only those are compared.
    EXPECT_EQ(json::canonicalFingerprint(*json::parse(doc)), QString::fromLatin1(sum.left(64)));
}
