/*
 * Builds the modal dialogs of the story pages and the styling and layout helpers that go with
 * them. A dialog is a layer over the page holding one centred or bottom-aligned box with a title,
 * a scrolling body and a row of buttons, and a button's index is the answer it stands for. The
 * coroutines at the end of each dialog's code create it, open it and wait on its state, so callers
 * simply await an optional value. The question form validates on save and stays open until the
 * fields make a question; its result is written before the layer finishes, because the waiting
 * coroutine reads it on resuming.
 */
#include "app/screens/stories/story_dialogs.h"

#include "app/features/stories/story_draft.h"
#include "app/screens/stories/stories_copy.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::stories {

// Every selector starts with the root id, including each part of a comma list, so the rules reach
// only descendants of the widget with that object name. Variants are picked by the dynamic
// properties primary, panel, muted, heading and error. For a label carrying both muted and error,
// the error colour wins because its rule comes last.
QString storyPageStyle(const QString& objectName) {
    const QString root = QStringLiteral("QWidget#") + objectName;
    return root +
           QStringLiteral(" { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #0B1430, "
                          "stop:1 #111C3D); }") +
           root + QStringLiteral(" QLabel { color: #E6ECFF; background: transparent; }") + root +
           QStringLiteral(" QLineEdit, ") + root + QStringLiteral(" QPlainTextEdit, ") + root +
           QStringLiteral(" QComboBox { background: #1B2754; color: #F4F7FF; border: 1px solid "
                          "#2E3D73; border-radius: 10px; padding: 6px 10px; font-size: 14px; }") +
           root +
           QStringLiteral(" QComboBox QAbstractItemView { background: #1B2754; color: "
                          "#F4F7FF; selection-background-color: #3B5BDB; }") +
           root +
           QStringLiteral(" QPushButton { background: #24336B; color: #F4F7FF; border: "
                          "1px solid #3A4C8C; border-radius: 10px; padding: 7px 14px; "
                          "font-weight: 600; }") +
           root + QStringLiteral(" QPushButton:hover { border-color: #8FA8FF; }") + root +
           QStringLiteral(" QPushButton:disabled { color: #7C88B0; background: #1A2550; }") + root +
           QStringLiteral(" QPushButton[primary=\"true\"] { background: #4C6EF5; border: "
                          "none; }") +
           root +
           QStringLiteral(" QPushButton[primary=\"true\"]:disabled { background: #3B4F9E; "
                          "color: #D5DCF7; }") +
           root +
           QStringLiteral(" QFrame[panel=\"true\"] { background: rgba(255,255,255,0.05); "
                          "border: 1px solid rgba(255,255,255,0.10); border-radius: 16px; "
                          "}") +
           root + QStringLiteral(" QLabel[muted=\"true\"] { color: #9FB0E0; }") + root +
           QStringLiteral(" QLabel[heading=\"true\"] { font-size: 18px; font-weight: 800; }") +
           root + QStringLiteral(" QLabel[error=\"true\"] { color: #FF9AA8; }");
}

// The role is the name of a boolean property matched by storyPageStyle, such as "muted"; null
// leaves the label with the base look. Plain text format keeps markup in story content from being
// interpreted.
QLabel* storyLabel(const QString& objectName, QWidget* parent, const char* role) {
    auto* l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (role)
        l->setProperty(role, true);
    return l;
}

QFrame* storyPanel(const QString& objectName, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(objectName);
    f->setProperty("panel", true);
    f->setAttribute(Qt::WA_StyledBackground);
    return f;
}

// Empties the layout but leaves the layout itself usable. Only widgets placed directly in it are
// removed: a nested layout is deleted as an item, while its widgets stay with their parent.
void clearStoryLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the widget is hidden now to keep it from
            // showing beside its replacements. The delay also lets a widget be cleared from within
            // its own signal handler.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

StoryDialog::StoryDialog(QWidget* page, const QString& objectName, const QString& title,
                         const QStringList& buttons, bool sheet)
    : support::ModalLayer(page,
                          [] {
                              support::ModalLayerOptions o;
                              o.barrier = QColor(4, 8, 24, 160);
                              // Besides the buttons, the barrier and Escape can close the layer,
                              // so waiting code must not count on getting a button index.
                              o.barrierDismisses = true;
                              o.escapeDismisses = true;
                              return o;
                          }()),
      sheet_(sheet) {
    setObjectName(objectName);
    // The sheet is set on the layer but rooted at the box, so it styles what is inside the box.
    // The box's own sheet below replaces the page gradient with a flat background.
    setStyleSheet(storyPageStyle(QStringLiteral("story-dialog-box")));
    box_ = new QFrame(this);
    box_->setObjectName(QStringLiteral("story-dialog-box"));
    box_->setAttribute(Qt::WA_StyledBackground);
    box_->setStyleSheet(QStringLiteral("QFrame#story-dialog-box { background: #131D42; border: "
                                       "1px solid #33437E; border-radius: 18px; }"));
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(22, 18, 22, 16);
    column->setSpacing(12);
    title_ = new QLabel(title, box_);
    title_->setObjectName(QStringLiteral("story-dialog-title"));
    title_->setWordWrap(true);
    title_->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: 800; color: #F4F7FF;"));
    column->addWidget(title_);
    scroll_ = new QScrollArea(box_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("story-dialog-body"));
    inner->setStyleSheet(QStringLiteral("QWidget#story-dialog-body { background: transparent; }"));
    body_ = new QVBoxLayout(inner);
    body_->setContentsMargins(0, 0, 6, 0);
    body_->setSpacing(10);
    scroll_->setWidget(inner);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < buttons.size(); ++i) {
        auto* b = new QPushButton(buttons[i], box_);
        b->setObjectName(QStringLiteral("story-dialog-button-%1").arg(i));
        b->setCursor(Qt::PointingHandCursor);
        // The last caption is the main action, so callers list it last: with cancel and save,
        // cancel is 0 and save is 1.
        if (i == buttons.size() - 1)
            b->setProperty("primary", true);
        connect(b, &QPushButton::clicked, this, [this, i] { pressed(i); });
        row->addWidget(b);
        buttons_.append(b);
    }
    column->addLayout(row);
    // Deferred to the event loop so that derived constructors and callers can fill the body before
    // it is measured. Passing this as context drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { placeContent(); });
}

QPushButton* StoryDialog::button(int index) const {
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

QLabel* StoryDialog::addText(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text, body_->parentWidget());
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: #DCE4FF; font-size: 14px;"));
    body_->addWidget(label);
    return label;
}

// Sizes the box to its content within the page; call it again whenever the body's height changes.
// On a 1000 by 700 layer without sheet, a title of 24 and a body of 200 give 18+24+12+200+12+44+16
// = 326, placed at x 220, y 187. A body of 900 would want 1026, is cut to 652, and scrolls.
void StoryDialog::placeContent() {
    const int w = std::min(sheet_ ? 760 : 560, width() - 32);
    if (w <= 0)
        return;
    // Brings the layout up to date so the size hint counts widgets that were just added or shown.
    body_->activate();
    const int inner = body_->totalSizeHint().height();
    // The terms follow the column from top to bottom and repeat its margins and spacing, so they
    // must change together with the constructor. The title wraps at the box width less the two
    // side margins of 22.
    const int wanted = 18 + title_->heightForWidth(w - 44) + 12 + inner + 12 + 44 + 16;
    // The inner max keeps the upper bound at 160 or more on a very low page; std::clamp is
    // undefined when its bounds are reversed.
    const int h = std::clamp(wanted, 160, std::max(160, height() - (sheet_ ? 24 : 48)));
    const int y = sheet_ ? height() - h : (height() - h) / 2;
    box_->setGeometry((width() - w) / 2, y, w, h);
}

// The box is a direct child, so the point must be in the layer's own coordinates.
bool StoryDialog::onContent(const QPoint& point) const {
    return box_->geometry().contains(point);
}

// Arguments are taken by value because they must outlive the suspension in the coroutine frame. A
// page already destroyed gives no answer at once.
QCoro::Task<std::optional<int>> askStoryDialog(QPointer<QWidget> page, QString objectName,
                                               QString title, QString text, QStringList buttons) {
    if (!page)
        co_return std::nullopt;
    auto* dialog = new StoryDialog(page, objectName, title, buttons);
    dialog->addText(text, objectName + QStringLiteral("-text"));
    dialog->body()->addStretch(1);
    dialog->open();
    // The wait is built on the dialog's state, and the dialog pointer is not used again after the
    // suspension.
    auto wait = support::ModalLayer::wait(dialog->state());
    const std::optional<int> answer = co_await std::move(wait);
    co_return answer;
}

StoryQuestionDialog::StoryQuestionDialog(QWidget* page,
                                         const std::optional<CentreStoryQuestion>& question)
    : StoryDialog(page, QStringLiteral("story-question-dialog"),
                  storyText(page, question ? "question.edit" : "question.add"),
                  {storyText(page, "common.cancel"), storyText(page, "common.save")}) {
    QWidget* inner = body()->parentWidget();
    // This replaces the body's earlier sheet and roots the page style at the body. The transparent
    // rule has to come last, since it overrides the gradient given by the same selector.
    inner->setStyleSheet(storyPageStyle(QStringLiteral("story-dialog-body")) +
                         QStringLiteral("QWidget#story-dialog-body { background: transparent; }"));
    const auto label = [&](const char* key) {
        auto* l = new QLabel(storyText(page, key), inner);
        l->setProperty("muted", true);
        body()->addWidget(l);
    };
    label("question.prompt");
    prompt_ = new QPlainTextEdit(inner);
    prompt_->setObjectName(QStringLiteral("story-question-prompt"));
    // Tab moves on to the first option instead of inserting a tab character.
    prompt_->setTabChangesFocus(true);
    prompt_->setFixedHeight(prompt_->fontMetrics().lineSpacing() * 3 + 20);
    body()->addWidget(prompt_);
    const QString letters = QStringLiteral("ABCD");
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(storyText(page, "question.option") + letters[i], inner);
        l->setProperty("muted", true);
        body()->addWidget(l);
        auto* field = new QLineEdit(inner);
        field->setObjectName(QStringLiteral("story-question-option-%1").arg(i));
        body()->addWidget(field);
        options_[std::size_t(i)] = field;
    }
    label("question.correct");
    correct_ = new QComboBox(inner);
    correct_->setObjectName(QStringLiteral("story-question-correct"));
    // Entries are added in option order, so the current index equals the option's position; "C" is
    // index 2.
    for (int i = 0; i < 4; ++i)
        correct_->addItem(storyText(page, "question.option") + letters[i], i);
    body()->addWidget(correct_);
    label("question.explanation");
    explanation_ = new QLineEdit(inner);
    explanation_->setObjectName(QStringLiteral("story-question-explanation"));
    body()->addWidget(explanation_);
    notice_ = new QLabel(inner);
    notice_->setObjectName(QStringLiteral("story-question-notice"));
    notice_->setProperty("error", true);
    notice_->setWordWrap(true);
    notice_->hide();
    body()->addWidget(notice_);
    body()->addStretch(1);
    noticeTimer_.setSingleShot(true);
    connect(&noticeTimer_, &QTimer::timeout, notice_, &QLabel::hide);

    if (question) {
        prompt_->setPlainText(question->prompt);
        // A question with fewer than four options leaves the remaining fields blank, and options
        // past the fourth are not loaded.
        for (int i = 0; i < 4 && i < question->options.size(); ++i)
            options_[std::size_t(i)]->setText(question->options[i]);
        if (question->explanation)
            explanation_->setText(*question->explanation);
        // Clamping keeps one entry selected for a stored index out of range: -1 becomes 0 and 7
        // becomes 3.
        correct_->setCurrentIndex(std::clamp(question->correctIndex, 0, 3));
    }
}

// Any button but save finishes at once without reading the fields. Save converts them first and
// finishes only if that yields a question; otherwise the dialog stays open with the input intact.
void StoryQuestionDialog::pressed(int index) {
    if (index != 1) {
        finish(index);
        return;
    }
    std::array<QString, 4> options;
    for (int i = 0; i < 4; ++i)
        options[std::size_t(i)] = options_[std::size_t(i)]->text();
    *result_ = questionFromFields(prompt_->toPlainText(), options, correct_->currentIndex(),
                                  explanation_->text());
    if (!*result_) {
        // The fields are checked a second time only to choose the message: a blank option marked
        // as correct has its own text, and other problems share the general one.
        const bool blankCorrect =
            questionFieldsProblem(prompt_->toPlainText(), options, correct_->currentIndex()) ==
            QuestionFieldsProblem::BlankCorrectOption;
        notice_->setText(
            storyText(this, blankCorrect ? "question.blank.correct" : "question.invalid"));
        notice_->show();
        // Starting a running timer restarts it, so another failed save keeps the notice up for a
        // full four seconds more.
        noticeTimer_.start(4000);
        // The notice adds to the body's height, so the box is measured again.
        placeContent();
        return;
    }
    finish(index);
}

QCoro::Task<std::optional<CentreStoryQuestion>>
askStoryQuestion(QPointer<QWidget> page, std::optional<CentreStoryQuestion> question) {
    if (!page)
        co_return std::nullopt;
    auto* dialog = new StoryQuestionDialog(page, question);
    // Taken before opening, so the saved question can be read after the wait without going through
    // the dialog pointer.
    const auto result = dialog->result();
    dialog->open();
    auto wait = support::ModalLayer::wait(dialog->state());
    const std::optional<int> answer = co_await std::move(wait);
    std::optional<CentreStoryQuestion> saved;
    // An empty answer compares unequal to 1, so dismissal and cancel both return no question.
    if (answer == 1)
        saved = *result;
    co_return saved;
}

} // namespace tessaly::stories
