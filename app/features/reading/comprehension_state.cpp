/*
 * Holds one round of multiple-choice answers, maps keys to actions and turns the finished round
 * into scores, review tiles and result maps. Each controller operation copies the current state,
 * changes the copy and publishes it, so listeners see whole values. The free functions keep no
 * state: they take the questions with the selected letters, joined by zero-based question index,
 * and an index absent from the selection means unanswered.
 */
#include "app/features/reading/comprehension_state.h"

#include "app/core/utf8_text.h"

#include <algorithm>

namespace tessaly::reading {

namespace {

// Matches the letter exactly, case included; a letter that no option carries gives no text.
std::optional<QString> optionText(const stories::BgpQuestion& q, const QString& letter) {
    for (const auto& [key, text] : q.options)
        if (key == letter)
            return text;
    return std::nullopt;
}

} // namespace

QStringList sortedOptionKeys(const stories::BgpQuestion& question) {
    QStringList keys;
    for (const auto& [key, text] : question.options)
        keys << key.toUpper();
    keys.sort();
    return keys;
}

// The state is replaced before the signal, so a directly connected slot already reads the new
// value.
void ComprehensionUiController::publish(ComprehensionUiState next) {
    state_ = std::move(next);
    Q_EMIT changed();
}

// Starting from a fresh value drops earlier answers, highlights and position. The questions must
// be published before the highlight is ensured, because that step reads the stored state;
// listeners are therefore signalled twice when the first question has options.
void ComprehensionUiController::setQuestions(QList<stories::BgpQuestion> questions) {
    ComprehensionUiState next;
    next.questions = std::move(questions);
    publish(std::move(next));
    ensureHighlightForQuestion(0);
}

void ComprehensionUiController::startRedo(QList<stories::BgpQuestion> questions) {
    ComprehensionUiState next;
    next.questions = std::move(questions);
    next.practiceRound = true;
    publish(std::move(next));
    ensureHighlightForQuestion(0);
}

QStringList ComprehensionUiController::currentOptionKeys() const {
    if (state_.index < 0 || state_.index >= state_.questions.size())
        return {};
    return sortedOptionKeys(state_.questions[state_.index]);
}

// The answer is stored in the case it came in, whereas the highlight is looked up upper-cased: "b"
// among A to D is kept as "b" and highlights position 1. A letter outside the options leaves the
// highlight alone.
void ComprehensionUiController::selectOption(int questionIndex, const QString& letter) {
    ComprehensionUiState next = state_;
    next.selectedAnswers.insert(questionIndex, letter);
    if (questionIndex >= 0 && questionIndex < next.questions.size()) {
        const int position =
            int(sortedOptionKeys(next.questions[questionIndex]).indexOf(letter.toUpper()));
        if (position >= 0)
            next.highlightedOptionIndex.insert(questionIndex, position);
    }
    publish(std::move(next));
}

void ComprehensionUiController::moveQuestion(int delta) {
    // With no questions the upper bound below would be -1, under the lower bound, which std::clamp
    // does not allow.
    if (state_.questions.isEmpty())
        return;
    ComprehensionUiState next = state_;
    // Stops at both ends instead of wrapping: from index 2 of 3 questions, a delta of 1 stays at
    // 2.
    next.index = std::clamp(state_.index + delta, 0, int(state_.questions.size()) - 1);
    publish(std::move(next));
    ensureHighlightForQuestion(state_.index);
}

// The index is stored as given, without the clamping of moveQuestion; outside the list,
// currentOptionKeys returns nothing.
void ComprehensionUiController::setQuestionIndex(int index) {
    ComprehensionUiState next = state_;
    next.index = index;
    publish(std::move(next));
    ensureHighlightForQuestion(index);
}

// A chosen answer wins over any earlier highlight. Without one, an existing highlight is kept and
// nothing is signalled, and a question seen for the first time starts at its first option.
void ComprehensionUiController::ensureHighlightForQuestion(int index) {
    if (index < 0 || index >= state_.questions.size())
        return;
    const QStringList keys = sortedOptionKeys(state_.questions[index]);
    if (keys.isEmpty())
        return;
    ComprehensionUiState next = state_;
    const auto chosen = state_.selectedAnswers.constFind(index);
    const int position =
        chosen == state_.selectedAnswers.constEnd() ? -1 : int(keys.indexOf(chosen->toUpper()));
    if (position >= 0)
        next.highlightedOptionIndex.insert(index, position);
    else if (!next.highlightedOptionIndex.contains(index))
        next.highlightedOptionIndex.insert(index, 0);
    else
        return;
    publish(std::move(next));
}

void ComprehensionUiController::moveHighlight(int delta) {
    const QStringList keys = currentOptionKeys();
    if (keys.isEmpty())
        return;
    const int count = int(keys.size());
    const int now = state_.highlightedOptionIndex.value(state_.index, 0);
    ComprehensionUiState next = state_;
    // Wraps both ways. The count is added because % keeps the sign in C++: from 0 of 4 with delta
    // -1, -1 % 4 is -1, plus 4 is 3, the last option.
    next.highlightedOptionIndex.insert(state_.index, ((now + delta) % count + count) % count);
    publish(std::move(next));
}

std::optional<QString> ComprehensionUiController::currentHighlightedAnswer() const {
    const QStringList keys = currentOptionKeys();
    if (keys.isEmpty())
        return std::nullopt;
    // The empty case has returned above, so the upper bound is at least 0.
    const int at =
        std::clamp(state_.highlightedOptionIndex.value(state_.index, 0), 0, int(keys.size()) - 1);
    return keys[at];
}

ComprehensionKeyAction comprehensionKeyAction(int key, Qt::KeyboardModifiers modifiers, bool busy) {
    using K = ComprehensionKey;
    // While busy, every key is consumed, including those that would otherwise pass.
    if (busy)
        return {K::consume, {}};
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {K::submit, {}};
    case Qt::Key_Right:
    case Qt::Key_Down:
        return {K::highlightNext, {}};
    case Qt::Key_Left:
    case Qt::Key_Up:
        return {K::highlightPrevious, {}};
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        return {K::previous, {}};
    case Qt::Key_A:
    case Qt::Key_B:
    case Qt::Key_C:
    case Qt::Key_D:
        // Relies on the Qt key codes A to D being consecutive: Key_C is 2 past Key_A, giving "C".
        return {K::choose, QString(QChar(u'A' + (key - Qt::Key_A)))};
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
        // Only the main row's digits choose an option; the same digits on the keypad pass.
        if (keypad)
            return {K::pass, {}};
        return {K::choose, QString(QChar(u'A' + (key - Qt::Key_1)))};
    default:
        return {K::pass, {}};
    }
}

// Expects current to lie within 0 to actionCount - 1, since Enter and Space return it as it
// stands. Arrows and Tab only move it and return none.
std::optional<int> completionDialogKey(int key, Qt::KeyboardModifiers modifiers, int actionCount,
                                       int& current) {
    // Also keeps the remainders below from dividing by zero.
    if (actionCount < 1)
        return std::nullopt;
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Adding the count first keeps the value from going negative: from 0 of 2, (0 - 1 + 2) % 2
        // is 1.
        current = (current - 1 + actionCount) % actionCount;
        return std::nullopt;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Tab:
        current = (current + 1) % actionCount;
        return std::nullopt;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return current;
    case Qt::Key_1:
        if (!keypad && actionCount == 2)
            return 0;
        return std::nullopt;
    // Takes the last action, so a lone action answers to 2, giving index 0, while 1 does nothing
    // there.
    case Qt::Key_2:
        if (!keypad)
            return actionCount - 1;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QString questionFileName(const QString& story) {
    QString name = story;
    // Quotes go first, so a quoted name ending in .BGP is still recognised by its ending.
    name.remove(QLatin1Char('"'));
    if (!name.endsWith(s(".BGP")))
        name = name.toUpper() + s(".BGP");
    return name;
}

QString questionFolder(const QString& languageArgument, const QString& level) {
    return (languageArgument.contains(u"afr") ? s("assets/VLAK") : s("assets/LEVEL")) + level;
}

bool comprehensionAfrikaans(const QVariantMap& arguments,
                            const std::optional<db::LearnerRow>& student) {
    // A key holding null counts as absent, so the next source is tried.
    const auto present = [](const QVariantMap& m, const char* key) {
        const QVariant v = m.value(s(key));
        return v.isValid() && !v.isNull();
    };
    // Stands when no source names a language, which makes the result false.
    QString language = s("eng");
    if (present(arguments, "language"))
        language = arguments.value(s("language")).toString();
    else if (student && present(student->extra, "language"))
        language = student->extra.value(s("language")).toString();
    else if (student && student->onlineLanguage.isSet())
        language = *student->onlineLanguage.value;
    else if (student && student->learningLanguage.isSet())
        language = *student->learningLanguage.value;
    return language.toLower().contains(u"afr");
}

// Walks the questions, not the selection, so entries beyond the list count for nothing and
// unanswered questions score nothing.
int scoreRound(const QList<stories::BgpQuestion>& questions, const QMap<int, QString>& selected) {
    int correct = 0;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const auto chosen = selected.constFind(int(i));
        if (chosen != selected.constEnd() && *chosen == questions[i].answer)
            ++correct;
    }
    return correct;
}

// The exact complement of scoreRound: its count plus the size of this list equals the number of
// questions.
QList<int> wrongIndexes(const QList<stories::BgpQuestion>& questions,
                        const QMap<int, QString>& selected) {
    QList<int> out;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const auto chosen = selected.constFind(int(i));
        if (chosen == selected.constEnd() || *chosen != questions[i].answer)
            out << int(i);
    }
    return out;
}

// The question number is one-based, so index 2 is reported as 3. An unanswered question keeps its
// selected keys but with invalid variants.
QVariantList wrongAnswerMaps(const QList<stories::BgpQuestion>& questions,
                             const QMap<int, QString>& selected) {
    QVariantList out;
    for (int i : wrongIndexes(questions, selected)) {
        const stories::BgpQuestion& q = questions[i];
        const auto chosen = selected.constFind(i);
        const bool answered = chosen != selected.constEnd();
        const std::optional<QString> chosenText = answered ? optionText(q, *chosen) : std::nullopt;
        const std::optional<QString> correctText = optionText(q, q.answer);
        out << QVariantMap{
            {s("questionNumber"), i + 1},
            {s("question"), q.prompt},
            {s("selectedAnswer"), answered ? QVariant(*chosen) : QVariant()},
            {s("selectedText"), chosenText ? QVariant(*chosenText) : QVariant()},
            {s("correctAnswer"), q.answer},
            {s("correctText"), correctText ? QVariant(*correctText) : QVariant()},
        };
    }
    return out;
}

// One tile for each question, right or wrong. An unanswered one shows "None ()" or "Geen ()" in
// place of a letter and text.
QList<ReviewTile> reviewTiles(const QList<stories::BgpQuestion>& questions,
                              const QMap<int, QString>& selected, bool afrikaans) {
    QList<ReviewTile> tiles;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const stories::BgpQuestion& q = questions[i];
        const auto chosen = selected.constFind(int(i));
        const bool answered = chosen != selected.constEnd();
        const QString letter = answered ? *chosen : (afrikaans ? s("Geen") : s("None"));
        const QString chosenText =
            answered ? optionText(q, *chosen).value_or(QString()) : QString();
        ReviewTile tile;
        tile.title = s("Q") + QString::number(i + 1) + s(": ") + q.prompt;
        tile.body = (afrikaans ? s("Jou antwoord: ") : s("Your answer: ")) + letter + s(" (") +
                    chosenText + s(")\n") +
                    (afrikaans ? s("Korrekte antwoord: ") : s("Correct answer: ")) + q.answer +
                    s(" (") + optionText(q, q.answer).value_or(QString()) + s(")");
        tile.correct = answered && *chosen == q.answer;
        tiles << tile;
    }
    return tiles;
}

double scorePercentage(int correct, int total) {
    // The zero test avoids 0/0, and the casts avoid integer division: 3 of 4 gives 75.0.
    return total == 0 ? 0.0 : double(correct) / double(total) * 100.0;
}

QVariantMap evaluationComprehensionResult(int correct, int total, bool redoCompleted) {
    return {{s("comprehensionPercentage"), scorePercentage(correct, total)},
            {s("correctCount"), correct},
            {s("totalQuestions"), total},
            {s("redoCompleted"), redoCompleted}};
}

// Reports completed and exitReading as true whatever the score.
QVariantMap lessonComprehensionResult(int correct, int total, bool redoCompleted,
                                      const QVariantList& wrongAnswers) {
    return {{s("completed"), true},
            {s("exitReading"), true},
            {s("section"), s("comprehension")},
            {s("correctCount"), correct},
            {s("totalQuestions"), total},
            {s("scorePct"), scorePercentage(correct, total)},
            {s("redoCompleted"), redoCompleted},
            {s("wrongAnswers"), wrongAnswers}};
}

} // namespace tessaly::reading
