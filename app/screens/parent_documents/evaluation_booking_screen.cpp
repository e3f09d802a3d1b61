/*
 * Lets a parent choose a date and time, add notes and store an evaluation request. The insert, the
 * two pickers and the clock are functions in the arguments; the constructor gives each empty one a
 * default, so later code calls them without a test. Both pickers write to chosen_, which
 * showChosen() puts on the buttons. save() shows a refusal or locks the page and starts saveRow(),
 * which stores the row, announces it and pops the page, or shows the error and unlocks the page
 * for another try. The rules for dates and refusals are in report_cards.
 */
#include "app/screens/parent_documents/evaluation_booking_screen.h"

#include "app/db_helper/db_helper.h"
#include "app/features/report_cards/parent_document_copy.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/tessaly_shell.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tessaly::parent_documents {

namespace {

// Shared by the page's own notices and the one left on the page below after a save.
constexpr int kBookingNoticeMs = 4000;

// Looks a text up by key, such as "assessment.save", whereas bookingText() is given the English
// words themselves; the two kinds of argument are not interchangeable.
QString bookingCopy(const QWidget* w, const char* key) {
    return ui::TessalyCopy::of(w).text(QString::fromLatin1(key));
}

QString bookingText(const QWidget* w, const char* english) {
    return report_cards::parentDocumentText(QString::fromUtf8(english),
                                            ui::TessalyCopy::of(w).isAfrikaans());
}

// The language is read from the widget under the dialog, so the dialog needs a parent. The two
// roles are what make the box emit accepted and rejected, and the dialog owns the box.
QDialogButtonBox* bookingButtons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(bookingText(dialog->parentWidget(), "Choose"), QDialogButtonBox::AcceptRole);
    buttons->addButton(bookingText(dialog->parentWidget(), "Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The default date picker. exec() runs its own event loop until the dialog ends, so other work,
// even the closing of the page, can happen before it returns. Cancel, Escape and closing the
// window all give none.
std::optional<QDate> dialogDate(QWidget* over, QDate initial, QDate first, QDate last) {
    QDialog dialog(over);
    dialog.setObjectName(QStringLiteral("evaluation-date-dialog"));
    dialog.setWindowTitle(bookingCopy(over, "assessment.pickDate"));
    auto* calendar = new QCalendarWidget(&dialog);
    // The range goes in before the selection, so the initial day is set with the limits already in
    // force. Both ends can be chosen.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    layout->addWidget(bookingButtons(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

// Works like dialogDate(), but sets no limits: the parent can pick any time of day, whatever the
// date.
std::optional<QTime> dialogTime(QWidget* over, QTime initial) {
    QDialog dialog(over);
    dialog.setObjectName(QStringLiteral("evaluation-time-dialog"));
    dialog.setWindowTitle(bookingCopy(over, "assessment.pickTime"));
    auto* edit = new QTimeEdit(initial, &dialog);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(bookingButtons(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->time();
}

// The default insert. The arguments are taken by value so that they live in the coroutine while it
// waits; the result is the id that requestSaved() later carries.
QCoro::Task<qint64> insertIntoLocalDatabase(QString franchiseId, std::optional<QString> notes,
                                            qint64 parentId, QString preferredDatetime) {
    auto run = db::DBHelper::instance().insertEvaluationRequest(
        std::move(franchiseId), std::move(notes), parentId, std::move(preferredDatetime));
    const qint64 id = co_await std::move(run);
    co_return id;
}

// A missing key and a null value both count as none. That is when value_or() in the builder below
// puts in "Centre"; a text that is present is used as it is.
std::optional<QString> bookingOption(const QVariantMap& options, const char* key) {
    const QVariant value = options.value(QString::fromLatin1(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// Turns the option map into Args for the screen registry. The function members stay empty, so the
// constructor fills in the real database, dialogs and clock. The page is returned without a
// parent.
QWidget* buildEvaluationBooking(const ui::ScreenContext&, const QVariantMap& options) {
    EvaluationBookingScreen::Args args;
    const QVariant parent = options.value(QStringLiteral("parentId"));
    bool ok = false;
    const qint64 parentId = parent.toLongLong(&ok);
    // A failed conversion yields 0, which must not pass for a real id. So "12" gives 12, while
    // "abc" or a missing option leaves the id unset.
    if (parent.isValid() && ok)
        args.input.parentId = parentId;
    args.input.franchiseId = options.value(QStringLiteral("franchiseId")).toString();
    args.input.franchiseName =
        bookingOption(options, "franchiseName").value_or(QStringLiteral("Centre"));
    args.input.playerSlug = bookingOption(options, "playerSlug");
    args.input.playerName = bookingOption(options, "playerName");
    return new EvaluationBookingScreen(std::move(args));
}

} // namespace

EvaluationBookingScreen::EvaluationBookingScreen(Args args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("EvaluationBookingScreen"));
    if (!args_.insert)
        args_.insert = insertIntoLocalDatabase;
    if (!args_.pickDate)
        args_.pickDate = dialogDate;
    if (!args_.pickTime)
        args_.pickTime = dialogTime;
    if (!args_.now)
        args_.now = [] { return QDateTime::currentDateTime(); };

    // The widgets below are made without a parent; adding them to a layout installed on a widget
    // makes that widget their owner.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("evaluation-booking-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* localOnly = new QLabel;
    localOnly->setObjectName(QStringLiteral("evaluation-local-only"));
    localOnly->setWordWrap(true);
    localOnly->setTextFormat(Qt::PlainText);
    column->addWidget(localOnly);

    if (const auto summary = report_cards::evaluationPlayerSummary(args_.input)) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("evaluation-player-summary"));
        box->setStyleSheet(
            QStringLiteral("#evaluation-player-summary { background: rgba(120, 160, 255, 0.16); "
                           "border-radius: 12px; }"));
        auto* row = new QHBoxLayout(box);
        auto* pin = new QLabel(QStringLiteral("\U0001F4CD"));
        row->addWidget(pin);
        auto* name = new QLabel(*summary);
        name->setObjectName(QStringLiteral("evaluation-player-name"));
        // The summary is built from values passed to the page, so any markup in it is shown as
        // written.
        name->setTextFormat(Qt::PlainText);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        row->addWidget(name, 1);
        column->addWidget(box);
    }

    auto* heading = new QLabel;
    heading->setObjectName(QStringLiteral("evaluation-date-heading"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    column->addWidget(heading);

    auto* pickers = new QHBoxLayout;
    dateButton_ = new QPushButton;
    dateButton_->setObjectName(QStringLiteral("evaluation-pick-date"));
    timeButton_ = new QPushButton;
    timeButton_->setObjectName(QStringLiteral("evaluation-pick-time"));
    pickers->addWidget(dateButton_, 1);
    pickers->addWidget(timeButton_, 1);
    column->addLayout(pickers);
    connect(dateButton_, &QPushButton::clicked, this, &EvaluationBookingScreen::pickDate);
    connect(timeButton_, &QPushButton::clicked, this, &EvaluationBookingScreen::pickTime);

    auto* notesLabel = new QLabel;
    notesLabel->setObjectName(QStringLiteral("evaluation-notes-label"));
    column->addWidget(notesLabel);
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("evaluation-notes"));
    // Limits the box to about three lines plus 16 pixels: a line spacing of 17 gives 17 * 3 + 16 =
    // 67. Longer notes scroll inside it.
    const int line = QFontMetrics(notes_->font()).lineSpacing();
    notes_->setMaximumHeight(line * 3 + 16);
    // The prepared line is ordinary editable text. What the parent leaves in the box is what
    // save() reads.
    if (const auto noteLine = report_cards::evaluationPlayerNoteLine(args_.input))
        notes_->setPlainText(*noteLine);
    column->addWidget(notes_);

    saveButton_ = new QPushButton;
    saveButton_->setObjectName(QStringLiteral("evaluation-save"));
    spinner_ = new QProgressBar;
    spinner_->setObjectName(QStringLiteral("evaluation-saving"));
    // An equal minimum and maximum of 0 turns the bar into a busy indicator, since an insert has
    // no progress to measure.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setMaximumHeight(6);
    spinner_->hide();
    column->addWidget(saveButton_);
    column->addWidget(spinner_);
    column->addStretch(1);
    connect(saveButton_, &QPushButton::clicked, this, &EvaluationBookingScreen::save);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* shell = new ui::TessalyShell(bookingCopy(this, "assessment.draft"),
                                       args_.input.franchiseName, scroll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    notices_ = new ui::SnackBarHost(this);

    // The labels and buttons above are created empty and take their texts here. The title belongs
    // to the shell, so it is found by object name and skipped if absent. showChosen() is part of
    // this because the picker buttons carry translated prompts until a moment is chosen.
    ui::bindLanguage(this, [this, shell, localOnly, heading, notesLabel](const ui::TessalyCopy&) {
        if (auto* title = shell->findChild<QLabel*>(QStringLiteral("tessaly-shell-title")))
            title->setText(bookingCopy(this, "assessment.draft"));
        localOnly->setText(bookingCopy(this, "assessment.localOnly"));
        heading->setText(bookingCopy(this, "assessment.date"));
        notesLabel->setText(bookingCopy(this, "assessment.notes"));
        saveButton_->setText(bookingCopy(this, "assessment.save"));
        showChosen();
    });
}

QString EvaluationBookingScreen::noticeText() const {
    return notices_->currentText();
}

void EvaluationBookingScreen::notice(const QString& text) {
    notices_->showNotice(text, kBookingNoticeMs);
}

// The date and the time are two views of one value, so both buttons change together: once either
// pick has set chosen_, neither shows its prompt any more.
void EvaluationBookingScreen::showChosen() {
    dateButton_->setText(chosen_ ? chosen_->toString(QStringLiteral("yyyy-MM-dd"))
                                 : bookingCopy(this, "assessment.pickDate"));
    timeButton_->setText(chosen_ ? chosen_->toString(QStringLiteral("HH:mm"))
                                 : bookingCopy(this, "assessment.pickTime"));
}

void EvaluationBookingScreen::pickDate() {
    // Read once, before the dialog opens, so the allowed range and the resulting moment rest on
    // the same instant even if the dialog stays open past midnight.
    const QDateTime now = args_.now();
    const auto [first, last] = report_cards::evaluationDateRange(now.date());
    QPointer<EvaluationBookingScreen> self(this);
    const std::optional<QDate> day = args_.pickDate(this, first, first, last);
    // The page may have been destroyed while the picker ran, so the guard is tested before a
    // member is touched. A cancelled pick leaves the earlier choice as it was.
    if (!self || !day)
        return;
    chosen_ = report_cards::evaluationWithDate(chosen_, *day, now);
    showChosen();
}

// Follows the order of pickDate(): clock, guard, picker, test, then the change. The picker starts
// at the current time, and the helper gets the earlier choice along with the new time.
void EvaluationBookingScreen::pickTime() {
    const QDateTime now = args_.now();
    QPointer<EvaluationBookingScreen> self(this);
    const std::optional<QTime> time = args_.pickTime(this, now.time());
    if (!self || !time)
        return;
    chosen_ = report_cards::evaluationWithTime(chosen_, *time, now);
    showChosen();
}

// The button and the busy bar trade places. The flag is set along with them because save() tests
// it and not the state of the button.
void EvaluationBookingScreen::setSaving(bool saving) {
    saving_ = saving;
    saveButton_->setEnabled(!saving);
    saveButton_->setVisible(!saving);
    spinner_->setVisible(saving);
}

void EvaluationBookingScreen::save() {
    if (saving_)
        return;
    // The parent id and the moment are dereferenced below without a test, so evaluationRefusal()
    // must give a reason whenever either is missing.
    if (const auto refused = report_cards::evaluationRefusal(args_.input, chosen_)) {
        notice(*refused);
        return;
    }
    // Set before the coroutine starts, so a second call during the insert returns at the top and
    // does not add another row.
    setSaving(true);
    // The moment and the notes are passed as values, so nothing typed or picked during the save
    // changes the row being written.
    saveRow(*args_.input.parentId, report_cards::evaluationMomentText(*chosen_),
            report_cards::evaluationNotes(notes_->toPlainText()))
        .start([](const QString&) {});
}

async::OwnedTask EvaluationBookingScreen::saveRow(qint64 parentId, QString when,
                                                  std::optional<QString> notes) {
    // Owned by the page: when it closes meanwhile, nothing below runs.
    QString failure;
    // The database keeps a missing note as an empty text; a null text is what it stores as
    // NULL, so blank notes are kept as no notes at all.
    if (!notes)
        notes = QString();
    try {
        auto insert =
            args_.insert(args_.input.franchiseId, std::move(notes), parentId, std::move(when));
        const qint64 id = co_await std::move(insert);
        setSaving(false);
        notice(bookingCopy(this, "assessment.saved"));
        // Sent while the page is still open, so receivers get the row's id before the navigator
        // takes the page away.
        emit requestSaved(id);
        if (auto* navigator = app::Navigator::of(this)) {
            // The notice outlives the page on the snack bar of the page below.
            if (auto* below = ui::SnackBarHost::of(navigator))
                below->showNotice(bookingCopy(this, "assessment.saved"), kBookingNoticeMs);
            // Gives true to the navigator as the page's result. It comes last because the page may
            // not outlive it, and no member is used afterwards. With no navigator around it, the
            // page stays open with its own notice.
            navigator->pop(true);
        }
        co_return;
    } catch (const std::exception& e) {
        // The text is copied because the exception ends with this block. Success has already
        // returned, so the lines after it run for a failure; the page is unlocked and keeps the
        // chosen moment and the notes.
        failure = QString::fromUtf8(e.what());
    }
    setSaving(false);
    notice(QStringLiteral("Failed to save: ") + failure);
}

// Ties the screen's name to its builder; the name must match the one that callers use to open the
// page.
void registerEvaluationBookingScreen(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("EvaluationBookingScreen"), buildEvaluationBooking);
}

} // namespace tessaly::parent_documents
