/*
 * Turns what is typed into a story draft into stored values, and reports what is missing or odd
 * about it. The spelling field is split into words first, and the draft check then works on those
 * words, the questions and the raw story text. A question's fields either make a question or make
 * none, and a separate check with the same conditions tells which field is to blame. Problems come
 * back as values and not as exceptions, so the caller decides whether to go on.
 */
#include "app/features/stories/story_draft.h"

#include "app/features/stories/centre_story_repo.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tessaly::stories {

QString normalizeStoryLanguage(const QString& language) {
    return language.toLower().startsWith(QStringLiteral("afr")) ? QStringLiteral("Afrikaans")
                                                                : QStringLiteral("English");
}

QStringList normalizedSpellingWords(const QString& field) {
    static const QRegularExpression breaks(QStringLiteral("\r?\n"));
    QStringList out;
    for (const QString& line : field.split(breaks)) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            out.append(word);
    }
    return out;
}

QList<StoryDraftWarning> validateStoryDraft(const QString& storyText,
                                            const QStringList& spellingWords,
                                            const QList<CentreStoryQuestion>& questions) {
    using Kind = StoryDraftWarning::Kind;
    QList<StoryDraftWarning> out;
    if (spellingWords.isEmpty())
        out.append({Kind::NoSpellingWords});
    QSet<QString> seen;
    QStringList repeats;
    for (const QString& word : spellingWords) {
        // Only case is folded here, so the words must already be trimmed, as
        // normalizedSpellingWords leaves them.
        const QString key = word.toLower();
        if (seen.contains(key)) {
            // The first spelling of a word is not listed, only later ones: Cat, cat, CAT, cat
            // gives cat and CAT, and the sort then puts CAT first because capitals have lower code
            // units.
            if (!repeats.contains(word))
                repeats.append(word);
        } else {
            seen.insert(key);
        }
    }
    if (!repeats.isEmpty()) {
        std::sort(repeats.begin(), repeats.end());
        out.append({Kind::DuplicateSpellingWords, 0, repeats});
    }
    if (questions.isEmpty())
        out.append({Kind::NoQuestions});
    for (int i = 0; i < questions.size(); ++i) {
        const CentreStoryQuestion& q = questions[i];
        const int n = i + 1;
        if (q.prompt.trimmed().isEmpty())
            out.append({Kind::MissingPrompt, n});
        if (q.options.size() < 2)
            out.append({Kind::TooFewOptions, n});
        QSet<QString> options;
        for (const QString& option : q.options) {
            const QString key = option.trimmed().toLower();
            if (key.isEmpty()) {
                out.append({Kind::BlankOption, n});
                continue;
            }
            // Options are compared trimmed and lower-cased, so " Red" repeats "red". Stopping at
            // the first repeat keeps this to one warning for a question.
            if (options.contains(key)) {
                out.append({Kind::DuplicateOptions, n});
                break;
            }
            options.insert(key);
        }
    }
    if (storyText.contains(QStringLiteral("  ")))
        out.append({Kind::RepeatedSpaces});
    // Three line breaks in a row leave two empty lines. The usual single empty line between
    // paragraphs is two breaks and raises nothing, and a space on an empty line interrupts the
    // run.
    static const QRegularExpression gaps(QStringLiteral("(?:\r?\n){3,}"));
    if (gaps.match(storyText).hasMatch())
        out.append({Kind::LargeGaps});
    return out;
}

std::optional<CentreStoryQuestion> questionFromFields(const QString& prompt,
                                                      const std::array<QString, 4>& options,
                                                      int chosen, const QString& explanation) {
    CentreStoryQuestion q;
    q.prompt = prompt.trimmed();
    std::optional<int> index;
    for (int i = 0; i < int(options.size()); ++i) {
        const QString option = options[std::size_t(i)].trimmed();
        if (option.isEmpty())
            continue;
        // The index must be taken before the append, while the size is still the position this
        // option will get. Red, blank, Blue, Green with chosen 2 gives index 1, because the blank
        // field is skipped.
        if (i == std::clamp(chosen, 0, 3))
            index = int(q.options.size());
        q.options.append(option);
    }
    // The index stays unset when the chosen field was blank, so no other option is silently marked
    // correct in its place.
    if (q.prompt.isEmpty() || q.options.size() < 2 || !index)
        return std::nullopt;
    q.correctIndex = *index;
    if (const QString e = explanation.trimmed(); !e.isEmpty())
        q.explanation = e;
    return q;
}

QuestionFieldsProblem questionFieldsProblem(const QString& prompt,
                                            const std::array<QString, 4>& options, int chosen) {
    // These conditions must stay in step with questionFromFields: None is returned exactly when
    // that function would make a question from the same fields.
    const auto filled = std::count_if(options.begin(), options.end(),
                                      [](const QString& o) { return !o.trimmed().isEmpty(); });
    if (prompt.trimmed().isEmpty() || filled < 2)
        return QuestionFieldsProblem::PromptOrOptions;
    if (options[std::size_t(std::clamp(chosen, 0, 3))].trimmed().isEmpty())
        return QuestionFieldsProblem::BlankCorrectOption;
    return QuestionFieldsProblem::None;
}

QString newStorySlug(const CentreStoryRepo& store, bool isOverride,
                     const std::optional<QString>& sourceStory, const QString& franchiseId,
                     const QString& level, const QString& name) {
    const QString source = sourceStory.value_or(QString()).trimmed();
    // An override without a named source falls through to a generated slug, like any new story.
    if (isOverride && !source.isEmpty())
        return source.toUpper();
    return store.generateSlug(franchiseId, level, name);
}

} // namespace tessaly::stories
