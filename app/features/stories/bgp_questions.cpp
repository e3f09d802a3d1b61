/*
 * Splits a question file into blocks and turns each into a prompt, lettered options and an answer.
 * parseBgpQuestions() cleans the text and gathers the lines from a numbered line up to the "@"
 * line; parseQuestionBlock() then takes the block apart. In strict mode both throw through fail()
 * where tolerant reading skips the block or carries on.
 */
#include "app/features/stories/bgp_questions.h"

#include "app/core/text_lines.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace tessaly::stories {

namespace {

constexpr int kMaxQuestions = 200;
constexpr qsizetype kMaxTextLength = 4096;

[[noreturn]] void fail(const char* message) {
    throw StoryFormatError(QString::fromLatin1(message));
}

// Matches "3)", "3 ." and "* 3)"; the captured digits are used for the strict order check.
const QRegularExpression& questionLine() {
    static const QRegularExpression re(QStringLiteral("^(?:\\*\\s*)?(\\d+)\\s*[.)]"));
    return re;
}

const QRegularExpression& optionLine() {
    // "a." counts, "a..." (an ellipsis) does not.
    static const QRegularExpression re(QStringLiteral("^([a-dA-D])(?:\\)|\\.(?!\\.))\\s*"));
    return re;
}

std::optional<BgpQuestion> parseQuestionBlock(const QStringList& block, bool strict) {
    QStringList promptLines;
    QList<std::pair<QString, QString>> options;
    // Index of the option that takes continuation lines; -1 while the lines still belong to the
    // prompt.
    qsizetype current = -1;
    std::optional<QString> answer;
    for (const QString& line : block) {
        const QString t = text::trimmedLine(line);
        if (t.startsWith(QLatin1Char('@'))) {
            // Capitals make "@ b" equal to the option letter "B", which is stored in capitals too.
            answer = text::trimmedLine(t.mid(1)).toUpper();
            break;
        }
        if (const auto m = optionLine().match(t); m.hasMatch()) {
            const QString letter = m.captured(1).toUpper();
            const QString body = t.mid(m.capturedEnd());
            qsizetype found = -1;
            for (qsizetype i = 0; i < options.size(); ++i)
                if (options.at(i).first == letter)
                    found = i;
            // In tolerant reading a repeated letter replaces the earlier text but keeps its place
            // in the order.
            if (found >= 0) {
                if (strict)
                    fail("Duplicate comprehension option.");
                options[found].second = body;
                current = found;
            } else {
                options.append({letter, body});
                current = options.size() - 1;
            }
            continue;
        }
        // "a) red" followed by "blue" gives the option text "red", a line feed and "blue".
        if (current < 0)
            promptLines.append(line);
        else if (!t.isEmpty())
            options[current].second += QLatin1Char('\n') + t;
    }
    const QString prompt = text::trimmedLine(promptLines.join(QLatin1Char('\n')));
    if (strict) {
        bool valid = answer.has_value() && options.size() >= 2 && !prompt.isEmpty() &&
                     prompt.size() <= kMaxTextLength;
        bool answerIsOption = false;
        for (const auto& [letter, body] : options) {
            if (body.isEmpty() || body.size() > kMaxTextLength)
                valid = false;
            if (answer && letter == *answer)
                answerIsOption = true;
        }
        if (!valid || !answerIsOption)
            fail("Invalid comprehension answer or options.");
    }
    // Tolerant reading accepts a single option, and an answer that matches none of the options.
    if (!answer || options.isEmpty() || prompt.isEmpty())
        return std::nullopt;
    return BgpQuestion{prompt, options, *answer};
}

} // namespace

QList<BgpQuestion> parseBgpQuestions(const QString& text, bool strict) {
    // Old editors close a file with SUB characters.
    static const QRegularExpression endMark(QStringLiteral("\\x{1a}+[ \\t\\r\\n]*$"));
    static const QRegularExpression refused(
        QStringLiteral("[\\x{0}-\\x{8}\\x{b}\\x{c}\\x{e}-\\x{1f}\\x{fffd}]"));
    QString body = text;
    // Must come before the check for refused characters, since U+001A is one of them.
    if (const auto m = endMark.match(body); m.hasMatch())
        body.truncate(m.capturedStart());
    if (body.contains(refused))
        fail("Invalid comprehension file content.");

    QList<BgpQuestion> questions;
    QStringList block;
    bool open = false;
    auto readBlock = [&] {
        if (auto q = parseQuestionBlock(block, strict))
            questions.append(std::move(*q));
        block.clear();
    };
    for (const QString& line : body.split(QLatin1Char('\n'))) {
        const QString t = text::trimmedLine(line);
        if (t.isEmpty())
            continue;
        if (const auto m = questionLine().match(t); m.hasMatch()) {
            if (strict && open)
                fail("Missing comprehension answer.");
            if (strict) {
                bool ok = false;
                // After two questions the next number must be 3; digits too large for the type
                // clear ok and are refused as well.
                const qlonglong number = m.captured(1).toLongLong(&ok);
                if (!ok || number != questions.size() + 1)
                    fail("Invalid comprehension question order.");
            }
            // Reached in tolerant reading when the previous question had no "@" line; the block
            // parser then drops it for want of an answer.
            if (!block.isEmpty())
                readBlock();
            open = true;
        }
        // Text before the first question, or between an answer and the next question, is passed
        // over even in strict mode, unless it starts with "@".
        if (!open) {
            if (strict && t.startsWith(QLatin1Char('@')))
                fail("Comprehension answer has no question.");
            continue;
        }
        block.append(line);
        if (t.startsWith(QLatin1Char('@'))) {
            readBlock();
            open = false;
        }
    }
    // Lines left here had no "@" line, since that line would have emptied the block.
    if (!block.isEmpty()) {
        if (strict)
            fail("Missing comprehension answer.");
        readBlock();
    }
    if (strict && (questions.isEmpty() || questions.size() > kMaxQuestions))
        fail("Invalid comprehension question count.");
    return questions;
}

} // namespace tessaly::stories
