/*
 * Lets a parent describe a problem and posts it together with the place it was opened from. The
 * `sending_` flag drives the screen: send() sets it, render() turns it into disabled buttons and a
 * read-only editor, and goBack() refuses to leave while it is set. An empty description or a
 * failed post shows a message and keeps the screen open with the typed text. A successful post
 * closes the screen with the result true.
 */
#include "app/screens/support/parent_bug_report_screen.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/screens/support/problem_report_copy.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaly::support {

namespace {

QLabel* reportLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text keeps markup in a value such as the context from being rendered; Qt labels
    // otherwise detect rich text by themselves.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

ParentBugReportScreen::ParentBugReportScreen(
    std::shared_ptr<const notifications::ProblemReportServices> services, QString context,
    QString languageCode, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), context_(context.trimmed()) {
    // Checked before any widget is built, so a screen that could not send anything fails at once
    // and not when the parent presses send.
    if (!services_ || !services_->post)
        throw std::invalid_argument("ParentBugReportScreen needs its services");
    // text() asks this widget for its language, so the language is set before the first render().
    ui::opensInLanguage(this, languageCode);
    setObjectName(QStringLiteral("parent-bug-report"));
    // A QWidget subclass doesn't paint a style sheet background by itself; without this attribute
    // the dark fill would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "QWidget#parent-bug-report { background: #101425; }"
        "QWidget#parent-bug-report QLabel { color: #E2E8F0; background: transparent; }"
        "QWidget#parent-bug-report QLabel#bug-report-title { font-size: 22px; font-weight: 800; "
        "color: white; }"
        "QWidget#parent-bug-report QLabel#bug-report-where { color: #9BDCFF; font-weight: 600; }"
        "QWidget#parent-bug-report QLabel#bug-report-status { color: #FCA5A5; }"
        "QPlainTextEdit#bug-report-description { background: #171B2E; color: #F5F6FF; "
        "border: 1px solid rgba(255,255,255,0.18); border-radius: 12px; padding: 8px; "
        "font-size: 15px; }"
        "QPushButton#bug-report-send { background: #D4F787; color: #101425; border: none; "
        "border-radius: 18px; padding: 10px 22px; font-weight: 700; }"
        "QPushButton#bug-report-send:disabled { background: #5B6478; color: #1E2433; }"
        "QPushButton#bug-report-back { background: transparent; color: #9BDCFF; "
        "border: 1px solid rgba(155,220,255,0.5); border-radius: 14px; padding: 6px 14px; }"));

    auto* outer = new QHBoxLayout(this);
    auto* column = new QWidget(this);
    column->setMaximumWidth(720);
    outer->addStretch();
    outer->addWidget(column, 1);
    outer->addStretch();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    back_ = new QPushButton(column);
    back_->setObjectName(QStringLiteral("bug-report-back"));
    connect(back_, &QPushButton::clicked, this, &ParentBugReportScreen::goBack);
    header->addWidget(back_);
    header->addStretch(1);
    layout->addLayout(header);

    title_ = reportLabel(column, QStringLiteral("bug-report-title"));
    where_ = reportLabel(column, QStringLiteral("bug-report-where"));
    hint_ = reportLabel(column, QStringLiteral("bug-report-hint"));
    description_ = new QPlainTextEdit(column);
    description_->setObjectName(QStringLiteral("bug-report-description"));
    description_->setMinimumHeight(180);
    // Tab moves on to the next control instead of typing a tab, so the send button can be reached
    // from the keyboard.
    description_->setTabChangesFocus(true);
    status_ = reportLabel(column, QStringLiteral("bug-report-status"));
    status_->hide();
    send_ = new QPushButton(column);
    send_->setObjectName(QStringLiteral("bug-report-send"));
    connect(send_, &QPushButton::clicked, this, [this] {
        if (!sending_)
            ui::runOn(this, send());
    });
    // Typing clears only the message about an empty description, and only once there is more than
    // white space. A message about a failed post stays, as editing doesn't resolve it.
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        if (!status_->isHidden() && !description_->toPlainText().trimmed().isEmpty() &&
            status_->text() == text("report.empty"))
            status_->hide();
    });

    layout->addWidget(title_);
    layout->addWidget(where_);
    layout->addWidget(hint_);
    layout->addWidget(description_, 1);
    layout->addWidget(status_);
    layout->addWidget(send_, 0, Qt::AlignRight);
    layout->addStretch();

    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { render(); });
    render();
}

QString ParentBugReportScreen::text(const char* key) const {
    return problemReportCopy(CopyLookup::afrikaansFor(this)).text(key);
}

QString ParentBugReportScreen::statusText() const {
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the whole screen isn't shown yet, and would lose a message already set.
    return status_->isHidden() ? QString() : status_->text();
}

// Derives the texts and enabled states from the language, `context_` and `sending_`, so it can be
// repeated at any time and must follow each change of `sending_`. It leaves the status label
// alone; send() controls that.
void ParentBugReportScreen::render() {
    back_->setText(text("report.back"));
    back_->setEnabled(!sending_);
    title_->setText(text("report.title"));
    where_->setText(text("report.where") + context_);
    where_->setVisible(!context_.isEmpty());
    hint_->setText(text("report.hint"));
    description_->setPlaceholderText(text("report.placeholder"));
    description_->setReadOnly(sending_);
    send_->setText(text(sending_ ? "report.sending" : "report.send"));
    send_->setEnabled(!sending_);
}

// The back button and Escape both come through here, so neither can leave during a post. This pop
// carries no result, unlike the one after a successful post.
void ParentBugReportScreen::goBack() {
    if (sending_)
        return;
    if (app::Navigator* navigator = app::Navigator::of(this))
        navigator->pop();
}

void ParentBugReportScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        goBack();
        // Escape is accepted even when goBack() refuses, so it doesn't travel on to a parent
        // widget that might act on it.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

async::OwnedTask ParentBugReportScreen::send() {
    if (sending_)
        co_return;
    // The report is a copy taken before the post starts. Trimming serves only the check for
    // emptiness; the description goes out as typed.
    const notifications::ProblemReport report{context_, description_->toPlainText()};
    if (report.description.trimmed().isEmpty()) {
        status_->setText(text("report.empty"));
        status_->show();
        description_->setFocus();
        co_return;
    }
    // Set before the first suspension, so a second call made while the post is under way returns
    // at the top.
    sending_ = true;
    status_->hide();
    render();
    bool sent = false;
    try {
        auto post = notifications::sendProblemReport(services_, report);
        co_await std::move(post);
        sent = true;
    } catch (...) {
        // The failure's detail only: the description stays out of the log.
        debugLog(QStringLiteral("[problem_report] sending failed: ") +
                 logErrorText(std::current_exception()));
    }
    // Reached after success and failure alike, since the catch swallows the exception. Without
    // this reset a failed post would leave the editor locked and the screen impossible to leave.
    sending_ = false;
    render();
    if (!sent) {
        status_->setText(text("report.failed"));
        status_->show();
        co_return;
    }
    // The true result lets the opener tell a sent report from a cancelled one.
    if (app::Navigator* navigator = app::Navigator::of(this))
        navigator->pop(true);
}

void registerProblemReportScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(kParentBugReportScreen,
                           [](const ui::ScreenContext& c, const QVariantMap& options) -> QWidget* {
                               // A missing "context" option becomes an empty string, which hides
                               // the line about the place. A missing service makes the constructor
                               // throw.
                               return new ParentBugReportScreen(
                                   c.service(notifications::kProblemReportServices),
                                   options.value(QStringLiteral("context")).toString(),
                                   c.languageCode());
                           });
}

} // namespace tessaly::support
