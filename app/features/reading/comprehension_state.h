#pragma once

#include "app/db_helper/learner_row.h"
#include "app/features/stories/bgp_questions.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace tessaly::reading {

// The learner's answers of one round: immutable, every change a new value.
struct ComprehensionUiState {
    QList<stories::BgpQuestion> questions;
    // Question index to the letter chosen, as it was given.
    QMap<int, QString> selectedAnswers;
    // Question index to the highlighted option, counted in the letters' alphabetical order.
    QMap<int, int> highlightedOptionIndex;
    int index = 0;
    bool practiceRound = false;
};

// The question's option letters, upper-cased and sorted.
QStringList sortedOptionKeys(const stories::BgpQuestion& question);

// Taps, swipes, buttons and keys all change the answers through these operations.
class ComprehensionUiController : public QObject {
    Q_OBJECT
public:
    explicit ComprehensionUiController(QObject* parent = nullptr) : QObject(parent) {}

    const ComprehensionUiState& state() const { return state_; }

    void setQuestions(QList<stories::BgpQuestion> questions);
    void startRedo(QList<stories::BgpQuestion> questions);
    QStringList currentOptionKeys() const;
    void selectOption(int questionIndex, const QString& letter);
    void moveQuestion(int delta);
    void setQuestionIndex(int index);
    void ensureHighlightForQuestion(int index);
    void moveHighlight(int delta);
    std::optional<QString> currentHighlightedAnswer() const;

Q_SIGNALS:
    void changed();

private:
    void publish(ComprehensionUiState next);
    ComprehensionUiState state_;
};

// What a key does on the questions page.
enum class ComprehensionKey {
    pass,
    consume,
    submit,
    highlightNext,
    highlightPrevious,
    previous,
    choose
};
struct ComprehensionKeyAction {
    ComprehensionKey action = ComprehensionKey::pass;
    QString letter; // with choose
};
// `busy`: the answers are being submitted or the completion dialog is open.
ComprehensionKeyAction comprehensionKeyAction(int key, Qt::KeyboardModifiers modifiers, bool busy);

// The completion dialog's keys over its actions; the current action moves in place. The index
// of the action chosen, or none.
std::optional<int> completionDialogKey(int key, Qt::KeyboardModifiers modifiers, int actionCount,
                                       int& current);

// "Story1" gives "STORY1.BGP"; a name already ending in ".BGP" stays as it is.
QString questionFileName(const QString& story);
// "assets/VLAK<level>" when the language argument contains "afr", else "assets/LEVEL<level>".
QString questionFolder(const QString& languageArgument, const QString& level);
// The language argument, else the learner's language, online language or learning language.
bool comprehensionAfrikaans(const QVariantMap& arguments,
                            const std::optional<db::LearnerRow>& student);

// Questions whose chosen letter is their answer letter.
int scoreRound(const QList<stories::BgpQuestion>& questions, const QMap<int, QString>& selected);
// Indexes of the questions not answered right, in order.
QList<int> wrongIndexes(const QList<stories::BgpQuestion>& questions,
                        const QMap<int, QString>& selected);
QVariantList wrongAnswerMaps(const QList<stories::BgpQuestion>& questions,
                             const QMap<int, QString>& selected);

struct ReviewTile {
    QString title;
    QString body;
    bool correct = false;
};
QList<ReviewTile> reviewTiles(const QList<stories::BgpQuestion>& questions,
                              const QMap<int, QString>& selected, bool afrikaans);

// 0 without questions; not rounded.
double scorePercentage(int correct, int total);

QVariantMap evaluationComprehensionResult(int correct, int total, bool redoCompleted);
QVariantMap lessonComprehensionResult(int correct, int total, bool redoCompleted,
                                      const QVariantList& wrongAnswers);

} // namespace tessaly::reading
