#pragma once

#include "app/features/stories/centre_story_records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tessaly::stories {

class CentreStoryRepo;

// "Afrikaans" for a language beginning with "afr" in any letter case, else "English".
QString normalizeStoryLanguage(const QString& language);

// The spelling field's lines, trimmed, blanks dropped; order, case and repeats kept.
QStringList normalizedSpellingWords(const QString& field);

// One thing the editor asks the user to look at before saving.
struct StoryDraftWarning {
    enum class Kind {
        NoSpellingWords,
        DuplicateSpellingWords, // words: each repeating entry as typed, once, sorted
        NoQuestions,
        MissingPrompt,    // question: its number from 1
        TooFewOptions,    // question
        BlankOption,      // question; once for each blank option
        DuplicateOptions, // question; once
        RepeatedSpaces,
        LargeGaps,
    };
    Kind kind;
    int question = 0;
    QStringList words;

    bool operator==(const StoryDraftWarning&) const = default;
};

// The warnings of a draft in the order they are shown; none for a clean draft. The story text
// is tested as typed.
QList<StoryDraftWarning> validateStoryDraft(const QString& storyText,
                                            const QStringList& spellingWords,
                                            const QList<CentreStoryQuestion>& questions);

// The question the dialog's fields make: the prompt and options trimmed, blank options dropped,
// the chosen option keeping its answer where the others moved up. None when the prompt is
// blank, fewer than two options remain, or the chosen option is blank.
std::optional<CentreStoryQuestion> questionFromFields(const QString& prompt,
                                                      const std::array<QString, 4>& options,
                                                      int chosen, const QString& explanation);

// Why the dialog's fields make no question: a blank prompt or fewer than two options first,
// then a chosen option that is blank.
enum class QuestionFieldsProblem { None, PromptOrOptions, BlankCorrectOption };
QuestionFieldsProblem questionFieldsProblem(const QString& prompt,
                                            const std::array<QString, 4>& options, int chosen);

// A new story's slug: the built-in story it overrides, in capitals, when there is one; else
// the store's slug of the centre, level and name.
QString newStorySlug(const CentreStoryRepo& store, bool isOverride,
                     const std::optional<QString>& sourceStory, const QString& franchiseId,
                     const QString& level, const QString& name);

} // namespace tessaly::stories
