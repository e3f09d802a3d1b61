#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace tessaly::arcade {

// One passage of the check-text catalogue, as written.
struct ArcadeCheckText {
    QString id; // "check-v2-" language "-" grade "-" short name
    QString language;
    QString title;
    QString text;
    int grade = 1;
    QList<QStringList> questionItems; // prompt, then four options, the first the correct one
    QList<QStringList> wordItems;     // four words, the first the target
};

// The 30 texts: three per grade 1 to 5 and language, in catalogue order.
const QList<ArcadeCheckText>& arcadeCheckTexts();

struct ArcadeReadingQuestion {
    QString id;
    QString prompt;
    QString correctAnswer;
    QString skill; // "comprehension", "vocabulary" or "word_recognition"
    QStringList options;

    bool operator==(const ArcadeReadingQuestion&) const = default;
};

struct ArcadeReadingPassage {
    QString passageId;
    QString title;
    QString text;
    QString language;
    int grade = 1;
    QList<ArcadeReadingQuestion> questions; // in the order they are asked

    int wordCount() const;

    // The catalogue passage to read next: of the grade and language, the one never used or used
    // longest ago in previousIds (oldest first), catalogue order breaking ties. None of that
    // grade and language: ArcadeArgumentError "Unsupported Reading Check selection.".
    static ArcadeReadingPassage current(int grade, const QString& language,
                                        const QStringList& previousIds);
    // The default story: the garden story above grade 2, else the moon story; Afrikaans for a
    // language beginning "af".
    static ArcadeReadingPassage select(int grade, const QString& language);
    // The passage a saved result names, or ArcadeFormatError "Unknown Reading Check content.".
    static ArcadeReadingPassage restore(const QString& passageId, const QString& language,
                                        int grade);

    bool operator==(const ArcadeReadingPassage&) const = default;
};

// The moon story (grade 1) and the garden story (grade 3), each in English and Afrikaans.
const QList<ArcadeReadingPassage>& arcadeDefaultReadingStories();

struct ArcadeReadingAnswer {
    QString questionId;
    QString input;
    bool correct = false;
    qint64 elapsedMs = 0;

    bool operator==(const ArcadeReadingAnswer&) const = default;
};

using ReadingMicros = std::chrono::microseconds;

// What the screen knows when a check ends.
struct QuickReadingCheckFinish {
    ArcadeTime completedAt;
    QString deviceType;
    qint64 durationMs = 0; // active time of the whole check
    QString playerId;
    ReadingMicros readingDuration{0}; // the self-timed reading
    QString sessionId;
    ArcadeTime startedAt;
};

// A finished check. The saved form is never trusted: fromJson replays the saved answers through
// a fresh engine and recomputes every score, flag and measure.
struct QuickReadingCheckResult {
    ArcadeGameSession session;
    ArcadeReadingPassage passage;
    ReadingMicros readingDuration{0};
    QList<ArcadeReadingAnswer> answers;

    // The share, 0 to 1, of the passage's questions of the skill answered correctly.
    double accuracyFor(const QString& skill) const;
    // Words per minute of the reading, when it took at least five whole seconds.
    std::optional<qint64> selfTimedWpm() const;

    Json toJson() const;
    static QuickReadingCheckResult fromJson(const Json& map);
    // What fromJson makes of this result's toJson, without the form: the same first refusal, or
    // the replayed result, its reading cut to whole milliseconds as the form keeps it.
    QuickReadingCheckResult validated() const;

    bool operator==(const QuickReadingCheckResult&) const = default;
};

// Records the answers of one check in question order.
class QuickReadingCheckEngine {
public:
    explicit QuickReadingCheckEngine(ArcadeReadingPassage passage);

    const ArcadeReadingPassage& passage() const { return passage_; }
    // The question to answer next; only while not complete.
    const ArcadeReadingQuestion& current() const;
    bool complete() const { return answers_.size() >= passage_.questions.size(); }
    QList<ArcadeReadingAnswer> answers() const { return answers_; }

    // ArcadeStateError "Reading check is complete." once every question is answered;
    // ArcadeArgumentError "Invalid reading answer." for an input that is no option of the
    // current question (exactly) or a negative time.
    void answer(const QString& input, qint64 elapsedMs);
    // ArcadeStateError "Finish all questions before saving." until complete.
    QuickReadingCheckResult result(const QuickReadingCheckFinish& finish) const;

private:
    ArcadeReadingPassage passage_;
    QList<ArcadeReadingAnswer> answers_;
};

} // namespace tessaly::arcade
