#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QString>
#include <functional>

class QPushButton;

namespace tessaly::play {

struct LessonWordFeedbackInputs {
    bool correct = false; // the word was spelled right
    QString word;         // the correct word
    QString answer;       // what the learner typed
    bool isLastWord = false;
    bool afrikaans = false;
};

// What the dialog shows after one typed word: right or not, the correct word, what was typed,
// and the button that goes on.
class LessonWordFeedback : public QFrame {
    Q_OBJECT
public:
    LessonWordFeedback(LessonWordFeedbackInputs inputs, std::function<void()> onContinue,
                       QWidget* parent = nullptr);
    QPushButton* continueButton() const { return button_; }

private:
    QPushButton* button_;
};

// Opens the word feedback over the page and completes, without a value, once it has closed.
// Nothing closes it but its button, a tap on it or Enter (either Enter key); a press beside it
// and the back gesture do nothing. Enter presses, repeats and releases stay with the dialog, and
// those that follow its closing (a key held down, a second quick press) never reach the page.
QCoro::Task<void> showLessonWordFeedback(QWidget* page, LessonWordFeedbackInputs inputs);

} // namespace tessaly::play
