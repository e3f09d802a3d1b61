#pragma once

#include "app/features/stories/centre_story_records.h"
#include "app/widgets/modal_layer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::stories {

// The look the story pages share: dark navy, light text, filled rounded fields.
QString storyPageStyle(const QString& objectName);
// A plain, wrapping label; `role` names the style property it takes ("heading", "muted",
// "error").
QLabel* storyLabel(const QString& objectName, QWidget* parent, const char* role = nullptr);
// A rounded panel of the page.
QFrame* storyPanel(const QString& objectName, QWidget* parent);
// Removes and deletes every item of the layout.
void clearStoryLayout(QLayout* layout);

// A dark box over the window with a title, a scrolling body and a row of buttons; a button
// closes it with its index, Escape or a press outside with nothing. As a sheet it stands at
// the bottom of the window.
class StoryDialog : public support::ModalLayer {
    Q_OBJECT
public:
    StoryDialog(QWidget* page, const QString& objectName, const QString& title,
                const QStringList& buttons, bool sheet = false);

    QVBoxLayout* body() const { return body_; }
    QPushButton* button(int index) const;
    QLabel* titleLabel() const { return title_; }
    // A body of plain text.
    QLabel* addText(const QString& text, const QString& objectName);

protected:
    void placeContent() override;
    bool onContent(const QPoint& point) const override;
    // What a button does; closing with its index unless a dialog checks first.
    virtual void pressed(int index) { finish(index); }

private:
    QFrame* box_ = nullptr;
    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QList<QPushButton*> buttons_;
    bool sheet_ = false;
};

// Shows a dialog of text and completes with the index of the button pressed, or nothing.
QCoro::Task<std::optional<int>> askStoryDialog(QPointer<QWidget> page, QString objectName,
                                               QString title, QString text, QStringList buttons);

// The question dialog: a prompt, four option fields, the correct option and an explanation.
// "Save" closes it only for a question that holds (a prompt, two options, a chosen option that
// is not blank); otherwise it says what is missing for four seconds and stays open.
class StoryQuestionDialog : public StoryDialog {
    Q_OBJECT
public:
    StoryQuestionDialog(QWidget* page, const std::optional<CentreStoryQuestion>& question);

    QPlainTextEdit* promptField() const { return prompt_; }
    QLineEdit* optionField(int i) const { return options_[std::size_t(i)]; }
    QComboBox* correctChoice() const { return correct_; }
    QLineEdit* explanationField() const { return explanation_; }
    QLabel* notice() const { return notice_; }
    // The question built when Save closed the dialog; it outlives the dialog.
    std::shared_ptr<std::optional<CentreStoryQuestion>> result() const { return result_; }

protected:
    void pressed(int index) override;

private:
    QPlainTextEdit* prompt_ = nullptr;
    std::array<QLineEdit*, 4> options_{};
    QComboBox* correct_ = nullptr;
    QLineEdit* explanation_ = nullptr;
    QLabel* notice_ = nullptr;
    QTimer noticeTimer_;
    std::shared_ptr<std::optional<CentreStoryQuestion>> result_ =
        std::make_shared<std::optional<CentreStoryQuestion>>();
};

// Shows the question dialog and completes with the question saved, or nothing on cancel.
QCoro::Task<std::optional<CentreStoryQuestion>>
askStoryQuestion(QPointer<QWidget> page, std::optional<CentreStoryQuestion> question);

} // namespace tessaly::stories
