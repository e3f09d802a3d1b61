/*
 * Shows a list of assignments from a controller's document, and lets staff create and cancel them.
 * Each changed signal from the controller empties the column and draws it again, so the widgets
 * hold no state that has to be kept in step. Staff actions open a dialog whose accepted signal
 * leads to send(), which passes the command to the controller and loads the list again after
 * success. The new-assignment form and the cancel question share dialog_, so neither opens while
 * the other is visible. The controller comes from the host or is made here, and only one made here
 * is disposed of here.
 */
#include "app/screens/family_learning/learning_assignments_panel.h"

#include "app/core/detach.h"
#include "app/features/family_learning/learning_assignment_controller.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_school_records/school_widgets.h"
#include "app/ui/navigator.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tessaly::family {

using namespace school_ui;

namespace {

// The line edit enforces the title limit itself. QPlainTextEdit has no maximum length, so the form
// cuts the message in its textChanged handler.
constexpr int kAssignmentTitleMax = 100;
constexpr int kAssignmentMessageMax = 400;
const QColor kAssignmentDone(0x6E, 0xE7, 0xA8);
const QColor kAssignmentOpen(0x7C, 0xB8, 0xFF);

// An id the local registry does not know is shown as it is, so an assignment for such a game still
// has a name on its card.
QString assignmentGameTitle(const QString& gameId) {
    const auto* game = arcade::ArcadeGameRepository::byId(gameId);
    return game ? game->title : gameId;
}

QString assignmentLanguageName(const QString& language) {
    return language == QLatin1String("af") ? QStringLiteral("Afrikaans")
                                           : QStringLiteral("English");
}

QString assignmentCount(const std::optional<double>& value) {
    if (!value)
        return QStringLiteral("0");
    return QString::number(*value, 'g', 10);
}

// A due moment shown in local time; a text that is no date-time is shown as it came.
QString assignmentDueText(const QString& dueAt) {
    const QDateTime at = QDateTime::fromString(dueAt, Qt::ISODateWithMs);
    if (!at.isValid())
        return dueAt;
    // The offset in the text decides the shift: 22:30 marked as UTC is shown as 00:30 of the next
    // day on a device two hours ahead.
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void assignmentPlain(QLabel* label) {
    // Titles, names and messages come from the document. QLabel's automatic format would render
    // text that looks like HTML, while plain text shows the characters as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
}

} // namespace

// --- the form

LearningAssignmentForm::LearningAssignmentForm(QList<LearningAssignmentActivity> activities,
                                               int revision, QWidget* parent)
    : QDialog(parent), activities_(std::move(activities)), requestId_(newAssignmentRequestId()) {
    setObjectName(QStringLiteral("assignment-form"));
    setModal(true);
    applyLook(this);
    resize(520, 600);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget;
    column->addWidget(pages_, 1);

    // Editing.
    auto* editing = new QWidget;
    auto* fields = new QVBoxLayout(editing);
    fields->setSpacing(8);
    const auto caption = [&](const QString& english) {
        fields->addWidget(label(say(english), Text::muted));
    };
    caption(QStringLiteral("Assignment title"));
    title_ = new QLineEdit;
    title_->setObjectName(QStringLiteral("assignment-title"));
    title_->setMaxLength(kAssignmentTitleMax);
    title_->setAccessibleName(say(QStringLiteral("Assignment title")));
    fields->addWidget(title_);
    caption(QStringLiteral("Game"));
    game_ = new QComboBox;
    game_->setObjectName(QStringLiteral("assignment-game"));
    game_->setAccessibleName(say(QStringLiteral("Game")));
    // Items are added in the order of activities_, so a combo box index is also an index into that
    // list. chooseGame() relies on this; sorting the box alone would pick the wrong levels.
    for (const auto& a : activities_)
        game_->addItem(assignmentGameTitle(a.gameId), a.gameId);
    fields->addWidget(game_);
    caption(QStringLiteral("Level"));
    level_ = new QComboBox;
    level_->setObjectName(QStringLiteral("assignment-level"));
    level_->setAccessibleName(say(QStringLiteral("Level")));
    fields->addWidget(level_);
    caption(QStringLiteral("Language"));
    language_ = new QComboBox;
    language_->setObjectName(QStringLiteral("assignment-language"));
    language_->setAccessibleName(say(QStringLiteral("Language")));
    // The visible name is for the user; the attached code is what body() puts in the command.
    language_->addItem(QStringLiteral("English"), QStringLiteral("en"));
    language_->addItem(QStringLiteral("Afrikaans"), QStringLiteral("af"));
    fields->addWidget(language_);
    caption(QStringLiteral("Completed rounds"));
    rounds_ = new QComboBox;
    rounds_->setObjectName(QStringLiteral("assignment-rounds"));
    rounds_->setAccessibleName(say(QStringLiteral("Completed rounds")));
    // The attached number is what the preview and body() read. The first entry is selected by
    // default, so an untouched form asks for 1 round.
    for (int n = 1; n <= 20; ++n)
        rounds_->addItem(QString::number(n), n);
    fields->addWidget(rounds_);
    caption(QStringLiteral("Message (optional)"));
    message_ = new QPlainTextEdit;
    message_->setObjectName(QStringLiteral("assignment-message"));
    message_->setAccessibleName(say(QStringLiteral("Message (optional)")));
    // Room for three lines of text plus 16 pixels for frame and margins: a line spacing of 17
    // gives a height of 67.
    message_->setFixedHeight(message_->fontMetrics().lineSpacing() * 3 + 16);
    fields->addWidget(message_);
    due_ = button(QString(), QStringLiteral("assignment-due"), Button::text);
    fields->addWidget(due_, 0, Qt::AlignLeft);
    removeDue_ = button(say(QStringLiteral("Remove due date")),
                        QStringLiteral("assignment-remove-due"), Button::text);
    fields->addWidget(removeDue_, 0, Qt::AlignLeft);
    fields->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(editing);
    // The dialog's own background shows through the scrolling fields.
    scroll->viewport()->setAutoFillBackground(false);
    editing->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    editing->setObjectName(QStringLiteral("assignment-fields"));
    editing->setStyleSheet(QStringLiteral("#assignment-fields { background: transparent; }"));
    // The order of the pages matters: showPreview() selects the editing page as index 0 and the
    // preview as index 1.
    pages_->addWidget(scroll);

    // Preview.
    auto* preview = new QWidget;
    auto* previewColumn = new QVBoxLayout(preview);
    previewText_ = label(QString(), Text::body, QStringLiteral("assignment-preview"));
    assignmentPlain(previewText_);
    previewColumn->addWidget(previewText_);
    previewColumn->addStretch(1);
    pages_->addWidget(preview);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    close_ = button(say(QStringLiteral("Close")), QStringLiteral("assignment-close"), Button::text);
    edit_ = button(say(QStringLiteral("Edit")), QStringLiteral("assignment-edit"), Button::text);
    primary_ = button(QString(), QStringLiteral("assignment-primary"), Button::filled);
    actions->addWidget(close_);
    actions->addWidget(edit_);
    actions->addWidget(primary_);
    column->addLayout(actions);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    // The wrapper takes in the fields, the preview and the action buttons together, along with the
    // controller revision that was current when the form was made.
    outer->addWidget(new SessionScopedContent(revision, content));

    // The primary button is enabled only for a title that is not blank, so it has to be checked
    // again at each keystroke.
    connect(title_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = message_->toPlainText();
        // setPlainText() raises textChanged again, but by then the text fits and the nested call
        // does nothing. Pasting 405 characters leaves 400. Length is counted in UTF-16 units, so
        // some emoji count as two or more.
        if (text.size() > kAssignmentMessageMax) {
            message_->setPlainText(text.left(kAssignmentMessageMax));
            // Replacing the text puts the cursor at the start; moving it to the end lets typing go
            // on from there.
            message_->moveCursor(QTextCursor::End);
        }
    });
    // The activated signal comes from a user's choice only, so the setCurrentIndex() call inside
    // chooseGame() does not call it again.
    connect(game_, &QComboBox::activated, this, [this](int index) { chooseGame(index); });
    connect(due_, &QPushButton::clicked, this, [this] { pickDate(); });
    connect(removeDue_, &QPushButton::clicked, this, [this] {
        dueAt_.reset();
        refresh();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(edit_, &QPushButton::clicked, this, [this] { showPreview(false); });
    connect(primary_, &QPushButton::clicked, this, [this] {
        // The same button first opens the preview and then, from the preview, accepts the dialog.
        // A title of spaces only stops both steps.
        if (title_->text().trimmed().isEmpty())
            return;
        if (previewing_)
            accept();
        else
            showPreview(true);
    });
    // Fills the level box for the first game; until chooseGame() runs it has no entries.
    // showPreview() then sets the window title and, through refresh(), the texts of the buttons.
    chooseGame(0);
    showPreview(false);
}

QString LearningAssignmentForm::say(const QString& english) const {
    return FamilyV3Copy::of(this).text(english);
}

int LearningAssignmentForm::level() const {
    // An empty box has no data and gives 0, so the levels must be filled before this value is
    // used.
    return level_->currentData().toInt();
}

void LearningAssignmentForm::chooseGame(int index) {
    if (index < 0 || index >= activities_.size())
        return;
    activityIndex_ = index;
    game_->setCurrentIndex(index);
    // The old game's levels go first, and the choice returns to the first level of the new game.
    // Going from level 3 of one game to a game with levels 1 and 2 selects 1.
    level_->clear();
    for (int l : activities_[index].levels)
        level_->addItem(QString::number(l), l);
    level_->setCurrentIndex(0);
}

void LearningAssignmentForm::pickDueDay(const QDate& day) {
    // The calendar gives only a day; assignmentDueAt() makes it the date-time the command carries.
    // The refresh is needed because the due button's text and the remove button both depend on
    // dueAt_.
    dueAt_ = assignmentDueAt(day);
    refresh();
}

void LearningAssignmentForm::pickDate() {
    auto* picker = new QDialog(this);
    picker->setObjectName(QStringLiteral("assignment-date-picker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(picker);
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("assignment-calendar"));
    const QDate today = QDate::currentDate();
    // Days before today and more than a year ahead cannot be chosen here.
    calendar->setMinimumDate(today);
    calendar->setMaximumDate(today.addYears(1));
    // Opening the picker again starts from the day chosen earlier, or from today when no due date
    // is set.
    calendar->setSelectedDate(dueAt_ ? dueAt_->date() : today);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, picker, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, picker, &QDialog::reject);
    // Double-clicking a day or pressing Enter on it accepts at once, just like the OK button.
    connect(calendar, &QCalendarWidget::activated, picker, &QDialog::accept);
    QPointer<LearningAssignmentForm> self(this);
    // The calendar belongs to the picker, but can still be read here: deletion on close is
    // deferred until control is back in the event loop, after accepted has been sent.
    connect(picker, &QDialog::accepted, this, [self, calendar] {
        if (self)
            self->pickDueDay(calendar->selectedDate());
    });
    picker->open();
}

void LearningAssignmentForm::showPreview(bool on) {
    // Set before refresh(), which reads it to choose the button texts and to decide whether to
    // write the preview. Switching pages leaves the fields alone, so Edit brings back what was
    // typed.
    previewing_ = on;
    pages_->setCurrentIndex(on ? 1 : 0);
    setWindowTitle(
        say(on ? QStringLiteral("Preview assignment") : QStringLiteral("Assign practice")));
    refresh();
}

// Derives the buttons and the preview from the current fields and dueAt_. Any code that changes
// dueAt_ or previewing_ has to call it afterwards.
void LearningAssignmentForm::refresh() {
    due_->setText(dueAt_ ? say(QStringLiteral("Due")) + QLatin1Char(' ') +
                               dueAt_->toString(QStringLiteral("yyyy-MM-dd"))
                         : say(QStringLiteral("Add due date (optional)")));
    removeDue_->setVisible(dueAt_.has_value());
    edit_->setVisible(previewing_);
    primary_->setText(
        say(previewing_ ? QStringLiteral("Assign practice") : QStringLiteral("Preview")));
    primary_->setEnabled(!title_->text().trimmed().isEmpty());
    // The preview text is written only on entering or refreshing the preview. Its fields sit on
    // the other page, so they cannot be edited while it is showing.
    if (!previewing_)
        return;
    QStringList lines;
    lines << title_->text();
    lines << assignmentGameTitle(activity().gameId) + QStringLiteral(" · ") +
                 say(QStringLiteral("Level")) + QLatin1Char(' ') + QString::number(level()) +
                 QStringLiteral(" · ") +
                 assignmentLanguageName(language_->currentData().toString());
    lines << QString::number(rounds_->currentData().toInt()) + QLatin1Char(' ') +
                 say(QStringLiteral("rounds"));
    // An empty message still adds its line, which shows as a blank one in the preview.
    lines << message_->toPlainText();
    // The preview gives the full moment down to milliseconds, while the due button shows the day
    // alone.
    if (dueAt_)
        lines << say(QStringLiteral("Due")) + QLatin1Char(' ') +
                     dueAt_->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    lines << say(QStringLiteral("Only matching completed practice after assignment counts. Normal "
                                "game rewards stay unchanged."));
    previewText_->setText(lines.join(QLatin1Char('\n')));
}

// Reads the fields themselves, not the preview text. The request id was made together with the
// form, so calling this twice on one form gives commands with the same id. The title is handed
// over as typed; trimming serves only the test for a blank one.
LearningAssignmentCommand LearningAssignmentForm::body() const {
    LearningAssignmentCommand::Create f;
    f.title = title_->text();
    f.message = message_->toPlainText();
    f.gameId = activity().gameId;
    f.difficulty = level();
    f.language = language_->currentData().toString();
    f.targetRounds = rounds_->currentData().toInt();
    f.dueAt = dueAt_;
    return LearningAssignmentCommand::create(requestId_, f);
}

// --- the panel

LearningAssignmentsPanel::LearningAssignmentsPanel(LearningAssignmentsPanelOptions options,
                                                   QWidget* parent)
    : QWidget(parent), o_(std::move(options)) {
    setObjectName(QStringLiteral("LearningAssignmentsPanel"));
    // Hosts place it on pages of their own look; it carries the family look itself.
    applyLook(this);
    // A controller from the host is used as it is, and the repository, preferences and scope
    // options then play no part here. The path option still matters, because the links to results
    // are built from it.
    controller_ = o_.controller;
    if (!controller_) {
        LearningAssignmentController::Options co;
        co.client = o_.repository;
        co.path = o_.path;
        co.preferences = o_.preferences;
        co.scope = o_.scope;
        // The panel is the parent, so Qt deletes this controller after the panel's destructor
        // body, where dispose() has already run.
        controller_ = new LearningAssignmentController(std::move(co), this);
        owned_ = true;
    }
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    // Connected before the load starts, so that no change it signals is missed. The direct
    // rebuild() draws the controller's present state without waiting for a signal.
    connect(controller_, &LearningAssignmentController::changed, this, [this] { rebuild(); });
    rebuild();
    // A host's controller that already has a document is shown without another load.
    if (owned_ || !controller_->document())
        async::detach(QStringLiteral("assignments.load"), controller_->load());
}

LearningAssignmentsPanel::~LearningAssignmentsPanel() {
    // A host's controller may serve other widgets and outlive this panel, so it is left running.
    if (owned_)
        controller_->dispose();
}

QString LearningAssignmentsPanel::say(const QString& english) const {
    return FamilyV3Copy::of(this).text(english);
}

double LearningAssignmentsPanel::progress(const LearningAssignment& item) {
    // Missing counts and a target of zero or less give 0, which also avoids dividing by zero.
    // Otherwise the share is kept within 0 and 1: 3 of 4 rounds gives 0.75, and 6 of 4 gives 1.
    if (!item.completedRounds || !item.targetRounds || *item.targetRounds <= 0)
        return 0;
    return std::clamp(*item.completedRounds / *item.targetRounds, 0.0, 1.0);
}

QString LearningAssignmentsPanel::resultsPath(const LearningAssignment& item) const {
    return assignmentResultsPath(o_.path, item.id);
}

void LearningAssignmentsPanel::rebuild() {
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the tree now: the old controls must not answer lookups or clicks.
            w->hide();
            w->setParent(nullptr);
            // Deletion has to wait, because a rebuild can be set off from the click handler of one
            // of these very buttons.
            w->deleteLater();
        }
        // takeAt() passes the layout item to the caller, and deleting the item does not delete its
        // widget. Both need their own clean-up.
        delete item;
    }
    // Once the controller no longer counts as current, the notice replaces everything else, the
    // list and the refresh button included.
    if (!controller_->current()) {
        auto* changed = label(say(assignment_text::kAccountChanged), Text::body,
                              QStringLiteral("assignments-account-changed"));
        assignmentPlain(changed);
        column_->addWidget(changed);
        return;
    }
    const bool staff = o_.view == AssignmentsView::staff;
    const bool child = o_.view == AssignmentsView::child;
    const auto& doc = controller_->document();

    auto* head = new QHBoxLayout;
    head->addWidget(label(say(staff   ? QStringLiteral("Assigned Arcade practice")
                              : child ? QStringLiteral("Missions from your centre")
                                      : QStringLiteral("Games your centre assigned")),
                          Text::title, QStringLiteral("assignments-heading")),
                    1);
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("assignments-refresh"));
    refresh->setText(QStringLiteral("↻"));
    refresh->setMinimumSize(44, 44);
    QFont glyph = refresh->font();
    glyph.setPixelSize(20);
    refresh->setFont(glyph);
    refresh->setToolTip(zovuPlainTip(say(QStringLiteral("Refresh assignments"))));
    refresh->setAccessibleName(say(QStringLiteral("Refresh assignments")));
    refresh->setEnabled(!controller_->busy());
    connect(refresh, &QToolButton::clicked, this,
            [this] { async::detach(QStringLiteral("assignments.load"), controller_->load()); });
    head->addWidget(refresh);
    // The row is wrapped in a widget because the loop at the top of rebuild() removes only
    // widgets. A bare layout in the column would leave its label and button behind at the next
    // rebuild.
    auto* headHolder = new QWidget;
    head->setContentsMargins(0, 0, 0, 0);
    headHolder->setLayout(head);
    column_->addWidget(headHolder);

    const auto addText = [this](const QString& text, const char* name, Text kind = Text::body) {
        auto* l = label(text, kind, QString::fromLatin1(name));
        assignmentPlain(l);
        column_->addWidget(l);
    };
    if (!staff)
        addText(say(child ? QStringLiteral("Your teacher or therapist chose these games for you. "
                                           "Try the rounds at your own pace.")
                          : QStringLiteral("Each assignment names who sent it, the game and the "
                                           "rounds to complete. Results appear after matching "
                                           "play is recorded.")),
                "assignments-intro", Text::muted);
    if (controller_->busy()) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("assignments-busy"));
        // Equal minimum and maximum of 0 make Qt show a moving bar without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(6);
        column_->addWidget(bar);
    }
    // An error does not end the drawing: a document the controller still has is listed below it.
    if (controller_->error())
        addText(say(*controller_->error()), "assignments-error", Text::warning);
    if (staff && controller_->pending()) {
        auto* retry = button(QStringLiteral("↻ ") + say(QStringLiteral("Retry saved assignment")),
                             QStringLiteral("assignments-retry"), Button::outlined);
        retry->setEnabled(!controller_->busy() && !controller_->blocked());
        connect(retry, &QPushButton::clicked, this, [this] {
            // Looked up again at the click, since the pending command may be gone since the button
            // was drawn. The command the controller holds is sent itself, not one built anew from
            // a form.
            if (controller_->pending())
                async::detach(QStringLiteral("assignments.retry"), send(*controller_->pending()));
        });
        column_->addWidget(retry, 0, Qt::AlignLeft);
    }
    if (staff && doc && !doc->shared)
        addText(say(QStringLiteral(
                    "Ask the parent to enable Arcade guidance sharing in Synced activity.")),
                "assignments-sharing", Text::muted);
    // A missing document and an empty one differ: before a first load has succeeded, nothing
    // claims that there are no assignments.
    if (doc && doc->items.isEmpty())
        addText(say(child ? QStringLiteral("No centre game missions yet. You can still explore "
                                           "your favourite games.")
                          : QStringLiteral(
                                "No assigned Arcade practice yet. You can still explore games.")),
                "assignments-empty", Text::muted);
    if (doc && doc->hasMore)
        addText(say(QStringLiteral("Showing recent assignments. Earlier records are preserved.")),
                "assignments-more", Text::muted);
    if (doc)
        for (int i = 0; i < doc->items.size(); ++i)
            column_->addWidget(card(doc->items[i], i));
    if (staff && doc && doc->canAssign) {
        auto* assign = button(QStringLiteral("+ ") + say(QStringLiteral("Assign practice")),
                              QStringLiteral("assignments-assign"), Button::filled);
        // Two conditions apply: the document's canAssign decides whether the button exists, and
        // the controller's canAssign() whether it can be pressed now.
        assign->setEnabled(controller_->canAssign());
        connect(assign, &QPushButton::clicked, this, [this] { create(); });
        column_->addWidget(assign, 0, Qt::AlignLeft);
    }
}

QWidget* LearningAssignmentsPanel::card(const LearningAssignment& item, int index) {
    const bool staff = o_.view == AssignmentsView::staff;
    const bool child = o_.view == AssignmentsView::child;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const auto add = [column](QLabel* l) {
        assignmentPlain(l);
        column->addWidget(l);
    };
    add(label(item.title, Text::heading, QStringLiteral("assignment-title")));
    // Only parts with text are joined, so a missing centre or sender leaves no stray separator.
    QStringList from;
    if (!item.centreName.isEmpty())
        from << item.centreName;
    if (!item.assignedBy.isEmpty())
        from << item.assignedBy;
    add(label(from.join(QStringLiteral(" · ")), Text::muted, QStringLiteral("assignment-from")));
    add(label(assignmentGameTitle(item.gameId) + QStringLiteral(" · ") +
                  say(QStringLiteral("Level")) + QLatin1Char(' ') +
                  (item.difficulty ? QString::number(*item.difficulty) : QString()) +
                  QStringLiteral(" · ") + assignmentLanguageName(item.language),
              Text::body, QStringLiteral("assignment-game")));
    if (!item.message.isEmpty())
        add(label(item.message, Text::body, QStringLiteral("assignment-message")));
    // With 2 of 5 rounds done this reads "2/5 rounds · " and then the status, which goes through
    // the copy like the other texts.
    add(label(assignmentCount(item.completedRounds) + QLatin1Char('/') +
                  assignmentCount(item.targetRounds) + QLatin1Char(' ') +
                  say(QStringLiteral("rounds")) + QStringLiteral(" · ") + say(item.status),
              Text::body, QStringLiteral("assignment-rounds")));
    if (child) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("assignment-progress"));
        bar->setAccessibleName(say(QStringLiteral("Mission rounds completed")));
        bar->setRange(0, 1000);
        // The bar counts in thousandths for a finer step than whole rounds: 1 of 3 gives 333.
        bar->setValue(int(std::lround(progress(item) * 1000)));
        bar->setTextVisible(false);
        bar->setMaximumHeight(10);
        column->addWidget(bar);
    }
    if (item.dueAt)
        add(label(say(QStringLiteral("Due")) + QLatin1Char(' ') + assignmentDueText(*item.dueAt),
                  Text::muted, QStringLiteral("assignment-due")));
    add(label(say(child ? QStringLiteral("Play, practise and collect your usual game rewards.")
                        : QStringLiteral("Normal game rewards only. No extra XP or Razur for "
                                         "completing the assignment.")),
              Text::small, QStringLiteral("assignment-reward-note")));
    // Game, level and language are tested together. An open assignment that fails gets the update
    // notice and no play button; one that is no longer open gets neither.
    const bool installed = installedAssignment(item.gameId, item.difficulty, item.language);
    if (item.open() && !installed)
        add(label(say(QStringLiteral("This activity needs an app update.")), Text::warning,
                  QStringLiteral("assignment-update")));
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    // Play needs a view other than staff, a callback from the host, an installed activity and an
    // assignment that is still open.
    if (!staff && o_.onPlay && installed && item.open()) {
        auto* play = button(QStringLiteral("▶ ") + say(QStringLiteral("Play assigned game")),
                            QStringLiteral("assignment-play"), Button::filled);
        play->setEnabled(!controller_->busy());
        // The item is captured by value, because the controller's document may be replaced between
        // drawing the card and the click.
        connect(play, &QPushButton::clicked, this, [this, item] {
            if (o_.onPlay)
                o_.onPlay(item);
        });
        actions->addWidget(play);
    }
    auto* results = button(say(QStringLiteral("View results")),
                           QStringLiteral("assignment-results"), Button::text);
    connect(results, &QPushButton::clicked, this, [this, item] { openResults(item); });
    actions->addWidget(results);
    if (staff && item.open()) {
        auto* cancel = button(say(QStringLiteral("Cancel assignment")),
                              QStringLiteral("assignment-cancel"), Button::text);
        // Cancelling is a command like creating, so it depends on the same controller check as the
        // assign button.
        cancel->setEnabled(controller_->canAssign());
        connect(cancel, &QPushButton::clicked, this, [this, item] { askCancel(item); });
        actions->addWidget(cancel);
    }
    actions->addStretch(1);
    column->addLayout(actions);
    // Only completed() brings the first colour; an assignment in any other state has the second.
    auto* panel = new ZovuPanel(content, item.completed() ? kAssignmentDone : kAssignmentOpen, 18);
    panel->setObjectName(QStringLiteral("assignment-card-%1").arg(index));
    return panel;
}

void LearningAssignmentsPanel::openResults(const LearningAssignment& item) {
    app::Navigator* navigator = app::Navigator::of(this);
    // Without a navigator above this widget there is nowhere to go, and an empty id would make a
    // path that names no assignment. In both cases the click does nothing.
    if (!navigator || item.id.isEmpty())
        return;
    // The path is the panel's own path with the assignment id added, and basePath follows the
    // view: staff, child, or the families root for the remaining one.
    navigator->pushScreen(QStringLiteral("LearningHubScreen"),
                          {{QStringLiteral("path"), QString(o_.path + QLatin1Char('/') + item.id)},
                           {QStringLiteral("section"), QStringLiteral("insights")},
                           {QStringLiteral("childView"), o_.view == AssignmentsView::child},
                           {QStringLiteral("playerId"), o_.playerId},
                           {QStringLiteral("title"), item.title},
                           {QStringLiteral("basePath"),
                            o_.view == AssignmentsView::staff   ? QStringLiteral("/app/arcade")
                            : o_.view == AssignmentsView::child ? QStringLiteral("/player")
                                                                : QStringLiteral("/families")}});
}

QList<LearningAssignmentActivity>
LearningAssignmentsPanel::formActivities(const QList<LearningAssignmentActivity>& offered) {
    // Narrows what the document offers to what can be played here. If levels 1, 2 and 9 are
    // offered and only 1 and 2 are installed, the form gets 1 and 2.
    QList<LearningAssignmentActivity> kept;
    for (const auto& a : offered) {
        const auto* game = arcade::ArcadeGameRepository::byId(a.gameId);
        // Games that are unknown, disabled, planned or marked as a check are left out, whatever
        // levels they come with.
        if (!game || !game->enabled || game->planned || game->check)
            continue;
        LearningAssignmentActivity copy{a.gameId, {}};
        for (int level : a.levels)
            if (installedAssignment(a.gameId, level, QStringLiteral("en")))
                copy.levels.append(level);
        // A game left without levels is dropped, so the form's level box has an entry for each
        // game that create() passes on.
        if (!copy.levels.isEmpty())
            kept.append(std::move(copy));
    }
    return kept;
}

void LearningAssignmentsPanel::create() {
    if (!controller_->document() || (dialog_ && dialog_->isVisible()))
        return;
    const auto activities = formActivities(controller_->document()->activities);
    // The form reads its first activity straight away and has nothing to assign without one, so it
    // is not opened for an empty list.
    if (activities.isEmpty())
        return;
    auto* form = new LearningAssignmentForm(activities, controller_->revision(), this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    dialog_ = form;
    QPointer<LearningAssignmentsPanel> self(this);
    connect(form, &QDialog::accepted, this, [self, form] {
        // Checked again here, because the controller's state may have changed while the form was
        // open.
        if (!self || !self->controller_->canAssign())
            return;
        // body() has to be read inside this handler: the form deletes itself after closing, and
        // the command is then passed on by value.
        async::detach(QStringLiteral("assignments.create"), self->send(form->body()));
    });
    // open() returns at once, so the outcome arrives only through the accepted signal.
    form->open();
}

void LearningAssignmentsPanel::askCancel(const LearningAssignment& item) {
    if (dialog_ && dialog_->isVisible())
        return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("assignment-cancel-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(say(QStringLiteral("Cancel this assignment?")));
    applyLook(dialog);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(label(say(QStringLiteral("Cancel this assignment?")), Text::heading));
    auto* name = label(item.title, Text::body, QStringLiteral("assignment-cancel-title"));
    assignmentPlain(name);
    column->addWidget(name);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* keep =
        button(say(QStringLiteral("Keep")), QStringLiteral("assignment-keep"), Button::text);
    auto* yes = button(say(QStringLiteral("Cancel assignment")),
                       QStringLiteral("assignment-cancel-confirm"), Button::filled);
    row->addWidget(keep);
    row->addWidget(yes);
    column->addLayout(row);
    connect(keep, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog_ = dialog;
    QPointer<LearningAssignmentsPanel> self(this);
    // The id is all that the handler needs, and a copy stays valid even if a rebuild replaces the
    // card and its item while the question is open.
    const QString id = item.id;
    connect(dialog, &QDialog::accepted, this, [self, id] {
        if (!self)
            return;
        // The request id is made at the moment of confirming, so choosing Keep creates no command
        // at all.
        async::detach(QStringLiteral("assignments.cancel"),
                      self->send(LearningAssignmentCommand::cancel(newAssignmentRequestId(), id)));
    });
    dialog->open();
}

QCoro::Task<void> LearningAssignmentsPanel::send(LearningAssignmentCommand command) {
    // The panel, or a controller owned by the host, may be destroyed while the send is awaited.
    // These pointers then become null, where the members could no longer be read. The command is a
    // by-value parameter, so it stays with the coroutine even if the controller drops its pending
    // one.
    QPointer<LearningAssignmentsPanel> self(this);
    QPointer<LearningAssignmentController> controller(controller_);
    auto sending = controller_->send(std::move(command));
    const bool sent = co_await std::move(sending);
    // The list is loaded again only after success. After a failed send nothing more is requested
    // here, and the panel keeps drawing whatever the controller reports.
    if (sent && self && controller) {
        auto loading = controller->load();
        co_await std::move(loading);
    }
}

} // namespace tessaly::family
