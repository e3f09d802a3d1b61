/*
 * Checks how text is split into words and how word counts and reading speed are turned into times.
 * Most tests are tables or single calls with exact expected values, chosen at rounding limits and
 * at empty, zero or negative input. The last test runs the word pattern in a python3 process and
 * compares its output with wordsIn, so it needs that program on the path and is skipped without
 * it.
 */
#include "app/utils/reading_timing.h"
#include "tests/support/printers.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tessaly::utils;
using namespace std::chrono_literals;
namespace RT = ReadingTiming;

TEST(ReadingTiming, Words) {
    struct Case {
        const char* text;
        QStringList words;
    };
    const Case cases[] = {
        {"Don\u2019t stop\u2014run!", {"Don\u2019t", "stop", "run"}},
        {"well-known 3-D", {"well-known", "3-D"}},
        {"\u2019n Kat", {"n", "Kat"}},
        {"", {}},
        {"--a--b-- c'", {"a", "b", "c"}},
        {"Caf\u00e9 na\u00efve \u00d7 \u00f7 \u015fi", {"Caf\u00e9", "na\u00efve", "i"}},
        {"It's 12'3", {"It's", "12'3"}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(RT::wordsIn(text), c.words) << c.text;
        EXPECT_EQ(RT::countWords(text), c.words.size()) << c.text;
    }
    // The number in a span is the offset of its first character: two spaces put "ab" at 2, and two
    // letters and two more spaces put "cd" at 6.
    const auto spans = RT::wordSpansIn(QStringLiteral("  ab  cd"));
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (ReadingWord{QStringLiteral("ab"), 2}));
    EXPECT_EQ(spans[1], (ReadingWord{QStringLiteral("cd"), 6}));
}

TEST(ReadingTiming, Arithmetic) {
    // At 200 words a minute one word takes 60 s / 200 = 0.3 s. Three words at 7 a minute take
    // 25,714,285.7 us, which rounds up. A speed of zero gives zero and no division.
    EXPECT_EQ(RT::durationForWords(1, 200), 300'000us);
    EXPECT_EQ(RT::durationForWords(3, 7), 25'714'286us);
    EXPECT_EQ(RT::durationForWords(1, 8), 7'500'000us);
    EXPECT_EQ(RT::durationForWords(0, 200), 0us);
    EXPECT_EQ(RT::durationForWords(5, 0), 0us);

    // Word 1 starts exactly at 300 ms, and one microsecond earlier it is still word 0. Times past
    // the end stay on the last index, 9 of ten words.
    EXPECT_EQ(RT::wordIndexAtElapsed(300ms, 10, 200), 1);
    EXPECT_EQ(RT::wordIndexAtElapsed(299'999us, 10, 200), 0);
    EXPECT_EQ(RT::wordIndexAtElapsed(10min, 10, 200), 9);
    EXPECT_EQ(RT::wordIndexAtElapsed(-5s, 10, 200), 0);
    EXPECT_EQ(RT::wordIndexAtElapsed(10s, 0, 200), 0);
    EXPECT_EQ(RT::wordIndexAtElapsed(10s, 10, 0), 0);

    EXPECT_EQ(RT::measuredWpm(30s, 100), 200);
    EXPECT_EQ(RT::measuredWpm(0s, 100), 0);
    EXPECT_EQ(RT::measuredWpm(30s, 0), 0);
    EXPECT_EQ(RT::measuredWpm(7s, 1), 9); // 8.57 rounds up

    // The deadline for index 2 is 2 x 300 ms = 600 ms, so 500 ms remain after 100 ms. A deadline
    // already passed gives zero, not a negative delay.
    EXPECT_EQ(RT::delayUntilWordDeadline(2, 100ms, 200), 500ms);
    EXPECT_EQ(RT::delayUntilWordDeadline(2, 900ms, 200), 0us);

    // Part of a second counts as a whole one, so the display reaches 0 only when no time is left.
    EXPECT_EQ(RT::displaySecondsRemaining(1us), 1);
    EXPECT_EQ(RT::displaySecondsRemaining(2s), 2);
    EXPECT_EQ(RT::displaySecondsRemaining(2'000'001us), 3);
    EXPECT_EQ(RT::displaySecondsRemaining(-1s), 0);
}

TEST(ReadingTiming, ParseWpm) {
    struct Case {
        QVariant value;
        qint64 fallback;
        qint64 want;
    };
    // Infinite values fall back whether given as number or text. A bool is not taken as a number,
    // and a null variant falls back even when it carries the int type.
    const Case cases[] = {
        {150.5, 200, 151},
        {-150.5, 200, -151}, // halves away from zero
        {QStringLiteral("  180 "), 200, 180},
        {QStringLiteral("1.5e2"), 200, 150},
        {QStringLiteral("fast"), 200, 200},
        {QStringLiteral(""), 100, 100},
        {QVariant(), 100, 100},
        {QVariant(QMetaType::fromType<int>()), 100, 100},
        {std::numeric_limits<double>::infinity(), 100, 100},
        {QStringLiteral("inf"), 100, 100},
        {qint64(240), 200, 240},
        {true, 200, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RT::parseWpm(c.value, c.fallback), c.want) << c.value.toString().toStdString();
}

// The same pattern in Python's re over sample texts: both must find the same words.
TEST(ReadingTiming, WordsAgreeWithPythonRe) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not found";
    const QStringList samples = {
        QString::fromUtf8("Die kat s\u00ea: \u2019n Muis het \u2019n gat-in-die-muur gevind!"),
        QString::fromUtf8(
            "\u00c0 la carte \u2014 na\u00efve co\u00f6peration, 3.14 and 2,000 m\u00b2"),
        QString::fromUtf8("rock'n'roll -- 'quoted' \u2018single\u2019 \u201cdouble\u201d x\u00d7y "
                          "\u00fe\u00ff\u0100"),
        QString::fromUtf8("line one\nline two\ttab  \u00a0nbsp end-"),
    };
    const QString script = QStringLiteral(
        "import re,sys,json\n"
        "p=re.compile(\"[A-Za-z\\u00C0-\\u00D6\\u00D8-\\u00F6\\u00F8-\\u00FF0-9]+"
        "(?:['\\u2019\\\\-][A-Za-z\\u00C0-\\u00D6\\u00D8-\\u00F6\\u00F8-\\u00FF0-9]+)*\")\n"
        "for t in json.load(sys.stdin): print(json.dumps(p.findall(t)))\n");
    QProcess proc;
    proc.start(python, {QStringLiteral("-c"), script});
    QByteArray input = "[";
    for (int i = 0; i < samples.size(); ++i) {
        QString escaped = samples[i];
        // Backslashes must be doubled first; done later, this would also double those added for
        // the quotes. Line breaks and tabs need escapes because JSON strings may not hold them
        // raw.
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        escaped.replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
        input += (i ? "," : "") + ('"' + escaped + '"').toUtf8();
    }
    input += "]";
    proc.write(input);
    // json.load reads to the end of its input, so without this the process would keep waiting and
    // the wait below would time out.
    proc.closeWriteChannel();
    ASSERT_TRUE(proc.waitForFinished(10000));
    const QList<QByteArray> lines = proc.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), samples.size()) << proc.readAllStandardError().toStdString();
    for (int i = 0; i < samples.size(); ++i) {
        QStringList quoted;
        for (const QString& w : RT::wordsIn(samples[i])) {
            QString e;
            for (const QChar ch : w)
                e += ch.unicode() < 0x80
                         ? QString(ch)
                         : QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            quoted.append(u'"' + e + u'"');
        }
        EXPECT_EQ(QString::fromUtf8(lines[i]), u'[' + quoted.join(QStringLiteral(", ")) + u']')
            << i;
        // Two empty lists would also agree, so this makes sure that words were really found.
        EXPECT_GT(RT::countWords(samples[i]), 3);
    }
}
