/*
 * Reads numbered question text into questions, writes questions back as such text, and turns a
 * user's picked files into the parts of a draft. The reader gathers the lines of one question into
 * a block and drops a block it can't make sense of without saying so. The import therefore
 * compares the reader's result with its own count of numbered lines, and refuses the file when
 * they differ. An import either succeeds as a whole or throws with a message, so no partly filled
 * result reaches the caller.
 */
#include "app/features/stories/story_formats.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tessaly::stories {

namespace {

const QRegularExpression& importQuestionLine() {
    static const QRegularExpression re(QStringLiteral("^\\d+[.)]"));
    return re;
}

const QRegularExpression& importOptionLine() {
    // The mark after the letter is optional: "B) cat", "b. cat" and "b cat" all give the letter
    // and "cat".
    static const QRegularExpression re(QStringLiteral("^([a-dA-D])[).]?\\s*(.*)$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re;
}

std::optional<CentreStoryQuestion> readImportBlock(const QStringList& lines) {
    QStringList prompt;
    // A letter given twice keeps its later text, since insert replaces the value.
    QMap<QString, QString> options; // by letter, so they come out in letter order
    std::optional<QString> answer;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('@'))) {
            answer = line.mid(1).trimmed().toUpper();
            break;
        }
        const QRegularExpressionMatch option = importOptionLine().match(line);
        if (option.hasMatch()) {
            options.insert(option.captured(1).toUpper(), option.captured(2).trimmed());
            continue;
        }
        // Lines before the first option make up a prompt of several lines; other text after an
        // option has begun is left out. The prompt keeps its leading number, which BgpWriter
        // strips.
        if (options.isEmpty())
            prompt.append(line);
    }
    if (!answer || options.isEmpty() || prompt.isEmpty() || !options.contains(*answer))
        return std::nullopt;
    CentreStoryQuestion q;
    q.prompt = prompt.join(QLatin1Char('\n')).trimmed();
    q.options = options.values();
    // The stored index is a position among the options present and not the letter's place in the
    // alphabet: with A, C and D given, @C becomes 1. Keys and values come out in the same order,
    // so the two match.
    q.correctIndex = int(options.keys().indexOf(*answer));
    return q;
}

[[noreturn]] void refuse(const char* text) {
    throw StoryFormatError(QString::fromUtf8(text));
}

QString fileNameOf(const QString& name) {
    // Both separators are tried whatever the platform. With neither present both searches give -1,
    // and the cut at 0 keeps the whole name.
    const qsizetype cut =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

// ".txt" and the like, lower-cased; empty without a dot.
QString extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot).toLower();
}

int numberedLines(const QString& text) {
    // Must accept the same numbering as importQuestionLine, because the import compares the two
    // counts. The leading spaces are allowed for here since these lines are not trimmed.
    static const QRegularExpression re(QStringLiteral("^\\s*\\d+[.)]"));
    int count = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (re.match(line).hasMatch())
            ++count;
    return count;
}

} // namespace

QList<CentreStoryQuestion> BgpParser::parseToCentreQuestions(const QString& text) {
    QList<CentreStoryQuestion> out;
    std::optional<QStringList> block; // open while a question is read
    // Runs at an answer line, at the next numbered line and at the end of the text. A question
    // still without its answer line is closed too, and readImportBlock then rejects it.
    const auto close = [&] {
        if (block && !block->isEmpty())
            if (auto q = readImportBlock(*block))
                out.append(*q);
        block.reset();
    };
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (importQuestionLine().match(line).hasMatch()) {
            close();
            block = QStringList{line};
            continue;
        }
        // Text before the first number, or between an answer and the next number, belongs to no
        // question.
        if (!block)
            continue;
        block->append(line);
        if (line.startsWith(QLatin1Char('@')))
            close();
    }
    close();
    return out;
}

QString BgpWriter::build(const QList<CentreStoryQuestion>& questions) {
    static const char* const kLetters = "abcd";
    QString out;
    for (int i = 0; i < questions.size(); ++i) {
        const CentreStoryQuestion& q = questions[i];
        if (q.options.isEmpty())
            throw StoryArgumentError(QStringLiteral("A question needs at least one option"));
        // A prompt read from a file begins with its number as written there; the writer numbers
        // the questions itself, so that number is not written a second time.
        static const QRegularExpression number(QStringLiteral("^\\d+[.)]\\s*"));
        // Trimming comes first so that the pattern, tied to the start, finds the number: "3) Who?"
        // as the first question is written as "1) Who?".
        const QString prompt = q.prompt.trimmed().remove(number);
        out += QString::number(i + 1) + QStringLiteral(") ") + prompt + QLatin1Char('\n');
        const int written = int(std::min<qsizetype>(q.options.size(), 4));
        for (int o = 0; o < written; ++o)
            out +=
                QLatin1Char(kLetters[o]) + QStringLiteral(") ") + q.options[o] + QLatin1Char('\n');
        // The letter has to name a written option, or the reader would drop the question. Index 1
        // of three options gives @B, and a negative index gives @A.
        const int answer = std::clamp(q.correctIndex, 0, written - 1);
        out += QLatin1Char('@') + QLatin1Char(char('A' + answer)) + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    return out.trimmed();
}

StoryFileImport StoryFileImport::parse(const QList<std::pair<QString, QByteArray>>& files) {
    StoryFileImport result;
    QSet<QString> seen;
    for (const auto& [name, bytes] : files) {
        const QString fileName = fileNameOf(name);
        const QString extension = extensionOf(fileName);
        if (extension != QLatin1String(".txt") && extension != QLatin1String(".spl") &&
            extension != QLatin1String(".bgp"))
            refuse("Choose TXT, SPL, or BGP files.");
        if (seen.contains(extension))
            refuse("Choose only one file of each type.");
        seen.insert(extension);
        // Size is tested before decoding, so an oversized file is never converted; exactly 1048576
        // bytes still passes.
        if (bytes.size() > kMaxFileBytes)
            refuse("Each file must be 1 MB or smaller.");
        QString text;
        try {
            text = decodeStoryText(bytes, fileName);
        } catch (const StoryFileError&) {
            refuse("Save your files as UTF-8 text, then try again.");
        }
        // Decoding keeps a byte order mark and trimming does not remove it, so it must go here, or
        // a first line such as "1) Who?" would not start with its digit.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        text = text.trimmed();
        if (text.isEmpty() || text.contains(QChar(u'\0')))
            refuse("Files must contain readable, non-empty text.");

        if (extension == QLatin1String(".txt")) {
            // The_Red_Fox.txt gives the title "The Red Fox".
            result.title = fileName.left(fileName.size() - extension.size())
                               .replace(QLatin1Char('_'), QLatin1Char(' '));
            result.storyText = text;
        } else if (extension == QLatin1String(".spl")) {
            static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
            QStringList words;
            for (const QString& line : text.split(breaks)) {
                const QString word = line.trimmed();
                if (!word.isEmpty())
                    words.append(word);
            }
            result.spellingWords = words;
        } else {
            const QList<CentreStoryQuestion> questions = BgpParser::parseToCentreQuestions(text);
            // Five numbered lines but four questions read means one was dropped, so the file is
            // refused. The reader accepts a bare "A)" as an empty option and a question with one
            // option; both are turned away here.
            const bool usable =
                !questions.isEmpty() && questions.size() == numberedLines(text) &&
                std::all_of(questions.begin(), questions.end(), [](const CentreStoryQuestion& q) {
                    return q.options.size() >= 2 &&
                           std::none_of(q.options.begin(), q.options.end(),
                                        [](const QString& o) { return o.isEmpty(); });
                });
            if (!usable)
                refuse("Each BGP question needs options and a valid @ answer.");
            result.questions = questions;
        }
    }
    if (files.isEmpty())
        refuse("Choose a file to import.");
    return result;
}

} // namespace tessaly::stories
