/*
 * Builds the form for adding or correcting a school record and carries it through file attachment,
 * on-device mark reading, review and saving. The constructor creates every widget once; afterwards
 * handlers change plain state (stage, language, attached file, rows, flags, message) and call
 * sync(), which redraws from that state. Row contents live in shared Row objects, so row cards can
 * be thrown away and rebuilt without losing input. Picking, reading and saving are coroutines that
 * exclude one another through picking_, reading_ and the controller's busy state, and they look
 * again at the controller or the attachment after waits. Saving marks missing required fields
 * first, then asks for a record body, and moves focus to the first field at fault.
 */
#include "app/screens/family_school_records/school_record_editor.h"

#include "app/features/family_school_records/school_records_controller.h"
#include "app/features/family_school_records/school_report_reader.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_school_records/school_progress_copy.h"
#include "app/screens/family_school_records/school_report_review.h"
#include "app/screens/family_school_records/school_widgets.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCore/qmath.h>

namespace tessaly::family {

using namespace school_ui;

namespace {

// Caps the rows on the form at the record's own entry limit; the add button, its handler and the
// allowance given to the review page use it.
constexpr int kEditorMaxRows = SchoolRecord::kMaxEntries;

// A multi-line field that keeps to its length.
void limitPlainText(QPlainTextEdit* edit, int max) {
    // This handler is connected before a caller can add its own textChanged handler. Qt runs slots
    // in connection order, so the notes handler in rowCard() runs afterwards and reads the text
    // already cut to length.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, max] {
        const QString text = edit->toPlainText();
        if (text.size() <= max)
            return;
        // Without the blocker, setPlainText() would emit textChanged again from inside this
        // handler.
        const QSignalBlocker block(edit);
        edit->setPlainText(text.left(max));
        // setPlainText() puts the cursor at the start, so it is moved to the end to let typing go
        // on from there.
        QTextCursor end = edit->textCursor();
        end.movePosition(QTextCursor::End);
        edit->setTextCursor(end);
    });
}

// Builds a text area of fixed height: with a line spacing of 16, three lines give 16 * 3 + 22 = 70
// pixels. Longer text scrolls inside it.
QPlainTextEdit* editorTextArea(int lines, int max) {
    auto* edit = new QPlainTextEdit;
    // Tab moves to the next field here, as it does in the single-line fields, instead of typing a
    // tab character.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setFixedHeight(line * lines + 22);
    limitPlainText(edit, max);
    return edit;
}

// Lets callers read a field without knowing whether field() made it single-line or multi-line. A
// null or other widget gives an empty string.
QString editorText(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return line->text();
    if (const auto* area = qobject_cast<const QPlainTextEdit*>(w))
        return area->toPlainText();
    return QString();
}

} // namespace

// Default picker, used when the input supplies none. It resumes once the dialog finishes and
// returns nothing on cancel. The result carries a path and name but neither size nor bytes, which
// makes pick() open the file and measure it itself.
QCoro::Task<std::optional<SchoolPickedFile>> pickSchoolReport(QWidget* parent) {
    // The dialog is a child of the editor and can be destroyed with it during the wait, so a
    // QPointer tracks it and is tested again before each later use.
    QPointer<QFileDialog> dialog = new QFileDialog(
        parent, QString(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStringLiteral("Reports (*.pdf *.png *.jpg *.jpeg *.PDF *.PNG *.JPG *.JPEG)"));
    dialog->setObjectName(QStringLiteral("school-editor-file-dialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once and leaves the event loop running; the coroutine waits on finished
    // instead of blocking.
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<SchoolPickedFile> picked;
    if (dialog && answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        const QString path = dialog->selectedFiles().first();
        picked = SchoolPickedFile{path, QFileInfo(path).fileName(), std::nullopt, std::nullopt};
    }
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

// One entry on the form. The heap address of a Row stays fixed while rows_ grows or shrinks, which
// lets card handlers keep pointers into form. The two widget pointers belong to the current card
// and are null when the record type has no scale field.
struct SchoolRecordEditor::Row {
    SchoolEntryForm form;
    QLineEdit* scale = nullptr;
    QLabel* scaleRequired = nullptr;
};

// The order matters: widgets first, then starting values, then the controller connection, rows and
// first sync(). sync() uses nearly all of the widgets without null checks, so nothing may call it
// before they exist.
SchoolRecordEditor::SchoolRecordEditor(SchoolRecordEditorInput input, QWidget* parent)
    : QWidget(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("SchoolRecordEditor"));
    if (!input_.pick)
        input_.pick = pickSchoolReport;
    std::optional<SchoolRecordBody> correction;
    if (input_.record)
        correction = input_.record->correction();
    // A correction keeps its stored stage; a new record, or a correction with no stage, starts as
    // school.
    stage_ =
        correction && !correction->stage.isEmpty() ? correction->stage : QStringLiteral("school");
    // Report language comes from the correction if it has one, else from the learner's language by
    // prefix: "af-ZA" is lowered and matches "af", while "en-GB" or an empty value gives "en".
    if (correction && !correction->language.isEmpty())
        language_ = correction->language;
    else
        language_ = input_.learnerLanguage.toLower().startsWith(QStringLiteral("af"))
                        ? QStringLiteral("af")
                        : QStringLiteral("en");
    // A correction starts with exactly its stored entries, which may be none. A new record starts
    // with one blank row to type into.
    if (input_.record) {
        for (const SchoolEntry& e : correction->entries)
            rows_.push_back(std::make_shared<Row>(Row{SchoolEntryForm::fromEntry(e)}));
    } else {
        rows_.push_back(std::make_shared<Row>());
    }

    form_ = new QWidget;
    applyLook(form_);
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 8, 0, 24);
    column->setSpacing(10);
    const auto heading = [&](const char* text) {
        column->addWidget(label(say(text), Text::heading));
    };

    heading("1 · Set the context");
    column->addWidget(label(say("Learning stage"), Text::small));
    stageChoice_ = choice(QStringLiteral("school-editor-stage"), stage_,
                          {{QStringLiteral("school"), say("School")},
                           {QStringLiteral("preschool"), say("Preschool")}});
    // activated fires on a user's choice, not on setCurrentIndex(), so setStage() can set the
    // combo itself without calling back into this handler.
    connect(stageChoice_, &QComboBox::activated, this,
            [this](int i) { setStage(stageChoice_->itemData(i).toString()); });
    column->addWidget(stageChoice_);
    column->addWidget(field(QStringLiteral("title"), say("Record title"), 120, 1, true));
    contextHint_ = label(QString(), Text::muted, QStringLiteral("school-editor-context-hint"));
    column->addWidget(contextHint_);
    column->addWidget(
        field(QStringLiteral("school"), say("School / preschool (optional)"), 120, 1, false));
    column->addWidget(
        field(QStringLiteral("grade"), say("Grade / group (optional)"), 40, 1, false));
    column->addWidget(label(say("Report language"), Text::small));
    auto* languageChoice =
        choice(QStringLiteral("school-editor-language"), language_,
               {{QStringLiteral("en"), say("English")}, {QStringLiteral("af"), say("Afrikaans")}});
    // The context hint and the read button follow the report language, so they need a sync() when
    // it changes. Texts made through say() do not depend on it.
    connect(languageChoice, &QComboBox::activated, this, [this, languageChoice](int i) {
        language_ = languageChoice->itemData(i).toString();
        sync();
    });
    column->addWidget(languageChoice);
    column->addWidget(field(QStringLiteral("period"), say("Term / reporting period"), 80, 1, true));
    column->addWidget(field(QStringLiteral("date"), say("Report date (YYYY-MM-DD)"), 10, 1, true));
    column->addWidget(field(QStringLiteral("curriculum"),
                            say("Curriculum / assessment context (optional)"), 100, 1, false));

    heading("2 · Attach the original report");
    column->addWidget(label(say("PDF or photo · up to 10 MB. Marks are read on this device. Review "
                                "them, then save to update progress graphs."),
                            Text::muted));
    auto* fileButtons = new QHBoxLayout;
    pickButton_ = button(QString(), QStringLiteral("school-editor-pick"), Button::outlined);
    readButton_ = button(QString(), QStringLiteral("school-editor-read"), Button::outlined);
    fileButtons->addWidget(pickButton_);
    fileButtons->addWidget(readButton_);
    fileButtons->addStretch(1);
    column->addLayout(fileButtons);
    connect(pickButton_, &QPushButton::clicked, this, [this] { ui::runOn(this, pick()); });
    connect(readButton_, &QPushButton::clicked, this, [this] { ui::runOn(this, readReport()); });
    readingBar_ = busyBar(QStringLiteral("school-editor-reading"));
    column->addWidget(readingBar_);
    fileLine_ = new QWidget;
    auto* fileRow = new QHBoxLayout(fileLine_);
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileText_ = label(QString(), Text::body, QStringLiteral("school-editor-file"));
    removeFile_ =
        button(QStringLiteral("✕"), QStringLiteral("school-editor-remove-file"), Button::text);
    removeFile_->setToolTip(say("Remove file"));
    removeFile_->setAccessibleName(say("Remove file"));
    fileRow->addWidget(fileText_, 1);
    fileRow->addWidget(removeFile_);
    column->addWidget(fileLine_);
    // The attachment must not change while a file is being chosen or read. The button is disabled
    // then as well; this test covers a click that still arrives.
    connect(removeFile_, &QPushButton::clicked, this, [this] {
        if (picking_ || reading_)
            return;
        attached_.reset();
        sync();
    });
    if (input_.record && input_.record->hasFile)
        column->addWidget(label(say("The original report remains with the earlier record. Attach "
                                    "a file here if this correction has its own report."),
                                Text::muted, QStringLiteral("school-editor-earlier-file")));

    heading("3 · Add marks, symbols or observations");
    column->addWidget(label(say("Use the school’s scale. Preschool observations can describe "
                                "progress without a mark."),
                            Text::muted));
    auto* rowsHolder = new QWidget;
    rowsColumn_ = new QVBoxLayout(rowsHolder);
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(10);
    column->addWidget(rowsHolder);
    addRow_ = button(say("Add subject or observation"), QStringLiteral("school-editor-add-row"),
                     Button::outlined);
    // sync() hides this button at the limit, and the handler checks the limit again before it adds
    // a row.
    connect(addRow_, &QPushButton::clicked, this, [this] {
        if (rows_.size() >= size_t(kEditorMaxRows))
            return;
        rows_.push_back(std::make_shared<Row>());
        rebuildRows();
        sync();
    });
    auto* addLine = new QHBoxLayout;
    addLine->addWidget(addRow_);
    addLine->addStretch(1);
    column->addLayout(addLine);
    column->addWidget(field(QStringLiteral("notes"), say("Overall notes / next steps (optional)"),
                            2000, 3, false));
    column->addWidget(label(say("Saved records are visible to currently authorised staff at "
                                "linked Learning Worlds. Independent children can keep records "
                                "too. No XP or Razur is changed."),
                            Text::small));
    messageLabel_ = label(QString(), Text::warning, QStringLiteral("school-editor-message"));
    column->addWidget(messageLabel_);
    saveButton_ = button(QString(), QStringLiteral("school-editor-save"));
    saveButton_->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
    connect(saveButton_, &QPushButton::clicked, this, [this] { ui::runOn(this, save()); });
    column->addWidget(saveButton_);

    // The correction's own values, else today's date and empty fields.
    const std::map<QString, QString> start =
        correction
            ? std::map<QString, QString>{{QStringLiteral("title"), correction->title},
                                         {QStringLiteral("school"), correction->school},
                                         {QStringLiteral("grade"), correction->grade},
                                         {QStringLiteral("period"), correction->period},
                                         {QStringLiteral("date"), correction->date},
                                         {QStringLiteral("curriculum"), correction->curriculum},
                                         {QStringLiteral("notes"), correction->notes}}
            : std::map<QString, QString>{};
    // Fills the widgets that field() registered, so it has to come after all field() calls. An
    // empty date becomes today's, for a correction without a date as well as for a new record;
    // other missing values stay empty.
    for (const auto& [key, w] : fields_) {
        QString value;
        if (const auto it = start.find(key); it != start.end())
            value = it->second;
        if (value.isEmpty() && key == u"date")
            value = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setText(value);
        else if (auto* area = qobject_cast<QPlainTextEdit*>(w))
            area->setPlainText(value);
    }

    auto* scroll = scrollArea(QStringLiteral("school-editor-scroll"));
    scroll_ = scroll;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* centred = new QWidget;
    auto* centre = new QHBoxLayout(centred);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    // With a maximum width and stretches of 1 : 100 : 1, the form takes nearly all of a narrow
    // window and sits centred at 760 pixels in a wide one.
    form_->setMaximumWidth(760);
    centre->addWidget(form_, 100);
    centre->addStretch(1);
    scroll->setWidget(centred);

    ZovuShellOptions o;
    o.title =
        say(input_.record ? "Correct school / preschool record" : "Add school / preschool record");
    o.body = scroll;
    auto* shell = new ZovuShell(std::move(o), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(shell);

    // Sync runs on every controller change, whether or not there is a refusal. The message is
    // replaced when a refusal exists and differs from the one shown; a refusal that goes away does
    // not clear it.
    if (input_.controller)
        connect(input_.controller, &SchoolRecordsController::changed, this, [this] {
            // A right lost while the parent types: the form stays, and says why it cannot save.
            if (const auto why = refusal(); why && message_ != why)
                message_ = why;
            sync();
        });
    rebuildRows();
    // A report handed in with the input skips the picker. It is validated before it is stored, and
    // a bad one leaves the form open with a message and no attachment.
    if (input_.reportFile) {
        try {
            input_.reportFile->validate();
            attached_ = std::make_shared<const SchoolFile>(*input_.reportFile);
            // Reading is put off until control is back in the event loop, since readReport() may
            // open a page through the navigator and the editor is still being constructed here.
            // With this as context, the timer does nothing if the editor is destroyed first.
            QTimer::singleShot(0, this, [this] { ui::runOn(this, readReport()); });
        } catch (const SchoolFileError&) {
            setMessage(say("Choose a PDF, PNG or JPEG up to 10 MB."));
        }
    }
    sync();
}

SchoolRecordEditor::~SchoolRecordEditor() = default;

// Translates by input_.afrikaans, which is separate from language_: a parent using English can
// enter an Afrikaans report, and the labels stay English.
QString SchoolRecordEditor::say(const char* english) const {
    return schoolProgressText(QString::fromUtf8(english), input_.afrikaans);
}

// Makes a label and an edit and registers the edit under key, through which the constructor,
// fieldText() and the fault finders reach it. Keys must be unique, because a second use would
// replace the first edit. A required field also gets a hidden marker that requiredHold() shows or
// hides.
QWidget* SchoolRecordEditor::field(const QString& key, const QString& text, int max, int lines,
                                   bool required) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    col->addWidget(label(text, Text::small));
    QWidget* edit = nullptr;
    // A single-line edit enforces its length itself; QPlainTextEdit has no such setting, so
    // editorTextArea() adds it.
    if (lines > 1) {
        edit = editorTextArea(lines, max);
    } else {
        auto* line = new QLineEdit;
        line->setMaxLength(max);
        edit = line;
    }
    edit->setObjectName(QStringLiteral("school-field-") + key);
    edit->setAccessibleName(text);
    col->addWidget(edit);
    fields_[key] = edit;
    if (required) {
        QLabel* missing =
            label(say("Required"), Text::warning,
                  QStringLiteral("school-field-") + key + QStringLiteral("-required"));
        missing->hide();
        col->addWidget(missing);
        requiredLabels_[key] = missing;
    }
    return box;
}

// Each item shows the translated text and carries the stored value as its data. Handlers read the
// data, so translations never reach the record through a choice.
QComboBox* SchoolRecordEditor::choice(const QString& objectName, const QString& current,
                                      const QList<std::pair<QString, QString>>& options) {
    auto* combo = new Choice;
    combo->setObjectName(objectName);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    for (const auto& [value, text] : options)
        combo->addItem(text, value);
    // findData() returns -1 for a value that is not among the options, which leaves the combo with
    // nothing selected.
    combo->setCurrentIndex(combo->findData(current));
    return combo;
}

// An unknown key reads as an empty string, just like an empty field.
QString SchoolRecordEditor::fieldText(const QString& key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? QString() : editorText(it->second);
}

// Returns copies in card order, so index i here matches the card named school-row-i. checkFault()
// depends on that match.
QList<SchoolEntryForm> SchoolRecordEditor::rows() const {
    QList<SchoolEntryForm> out;
    for (const auto& r : rows_)
        out.append(r->form);
    return out;
}

// Changes the stage and, for a form whose single row has no subject yet, turns that row into an
// observation with a middle value and a ready scale. Once a subject is typed or there are more
// rows, their contents are left alone.
void SchoolRecordEditor::setStage(const QString& stage) {
    stage_ = stage;
    stageChoice_->setCurrentIndex(stageChoice_->findData(stage));
    if (stage == u"preschool" && rows_.size() == 1 &&
        rows_.front()->form.subject.trimmed().isEmpty()) {
        SchoolEntryForm& f = rows_.front()->form;
        f.kind = QStringLiteral("observation");
        f.value = QStringLiteral("practising");
        f.scale = say("Parent observations");
    }
    // The subject label of each card depends on the stage, so the cards are rebuilt even when no
    // row was changed.
    rebuildRows();
    sync();
}

// Replaces all cards from rows_. Names are numbered afresh: after the first of three rows is
// removed, the former school-row-1 becomes school-row-0. Call it after any change to the rows or
// to a row's type.
void SchoolRecordEditor::rebuildRows() {
    // takeAt() hands over the layout item, which must be deleted here. Its widget goes to retire()
    // and is not deleted on the spot, because a rebuild can be started by the type choice or
    // remove button inside that very card.
    while (QLayoutItem* item = rowsColumn_->takeAt(0)) {
        retire(item->widget());
        delete item;
    }
    for (size_t i = 0; i < rows_.size(); ++i)
        rowsColumn_->addWidget(rowCard(rows_[i], int(i)));
}

// Builds the widgets for one row and writes edits straight into row->form. Which fields appear
// depends on the type, so a type change needs a new card. Typing does not call sync(), since
// nothing that sync() shows depends on typed text.
QWidget* SchoolRecordEditor::rowCard(const std::shared_ptr<Row>& row, int index) {
    auto* card = new Panel(QStringLiteral("school-row-%1").arg(index));
    QVBoxLayout* c = card->column();
    const QString name = QStringLiteral("school-row-%1-").arg(index);
    SchoolEntryForm& f = row->form;
    // Handlers hold the row weakly: a card must not keep a removed row alive, and a late signal
    // from an old card then finds nothing to change.
    const std::weak_ptr<Row> weak = row;
    const auto line = [&](const QString& key, const QString& text, int max, QString* target) {
        c->addWidget(label(text, Text::small));
        auto* edit = new QLineEdit(*target);
        edit->setObjectName(name + key);
        edit->setAccessibleName(text);
        edit->setMaxLength(max);
        // target points into the Row's form, so it may be written to only while weak.lock()
        // succeeds.
        connect(edit, &QLineEdit::textChanged, this, [weak, target](const QString& now) {
            if (weak.lock())
                *target = now;
        });
        c->addWidget(edit);
        return edit;
    };
    line(QStringLiteral("subject"),
         say(stage_ == u"preschool" ? "Development area / skill" : "Subject"), 100, &f.subject);
    c->addWidget(label(say("Record type"), Text::small));
    auto* kind = choice(name + QStringLiteral("kind"), f.kind,
                        {{QStringLiteral("percentage"), say("Percentage")},
                         {QStringLiteral("score"), say("Mark out of a total")},
                         {QStringLiteral("symbol"), say("School symbol")},
                         {QStringLiteral("observation"), say("Preschool observation")}});
    connect(kind, &QComboBox::activated, this, [this, weak, kind](int i) {
        const auto r = weak.lock();
        if (!r)
            return;
        r->form.kind = kind->itemData(i).toString();
        // A value from one type makes no sense in another: going from percentage with "78" to
        // symbol empties it, and going to observation sets "practising". The total, scale and
        // notes stay in the form and show again if the new type uses them.
        r->form.value = r->form.kind == u"observation" ? QStringLiteral("practising") : QString();
        rebuildRows();
        sync();
    });
    c->addWidget(kind);
    if (f.kind == u"observation") {
        c->addWidget(label(say("Observation"), Text::small));
        auto* value = choice(name + QStringLiteral("value"), f.value,
                             {{QStringLiteral("not-yet"), say("Not yet observed")},
                              {QStringLiteral("practising"), say("Developing with practice")},
                              {QStringLiteral("consistent"), say("Consistently observed")}});
        connect(value, &QComboBox::activated, this, [weak, value](int i) {
            if (const auto r = weak.lock())
                r->form.value = value->itemData(i).toString();
        });
        c->addWidget(value);
    } else {
        QLineEdit* value =
            line(QStringLiteral("value"),
                 say(f.kind == u"symbol" ? "Symbol exactly as reported" : "Mark"), 24, &f.value);
        // The hint suits on-screen keyboards and does not reject other characters, so letters can
        // still reach the form and are left to the check made on saving.
        if (f.kind != u"symbol")
            value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    if (f.kind == u"score")
        line(QStringLiteral("outof"), say("Out of"), 10, &f.outOf)
            ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The pointers may still refer to widgets of the previous card. They are cleared first and set
    // again only for types with a scale, because requiredHold() and requiredFault() take a
    // non-null pointer to mean that the field is on screen.
    row->scale = nullptr;
    row->scaleRequired = nullptr;
    if (f.kind == u"symbol" || f.kind == u"observation") {
        row->scale =
            line(QStringLiteral("scale"), say("Scale / what these labels mean"), 100, &f.scale);
        row->scaleRequired =
            label(say("Required"), Text::warning, name + QStringLiteral("scale-required"));
        row->scaleRequired->hide();
        c->addWidget(row->scaleRequired);
    }
    c->addWidget(label(say("Teacher / parent notes (optional)"), Text::small));
    auto* notes = editorTextArea(2, 1000);
    notes->setObjectName(name + QStringLiteral("notes"));
    // The stored notes are loaded before the handler is connected, so building a card does not
    // write back to the form.
    notes->setPlainText(f.notes);
    connect(notes, &QPlainTextEdit::textChanged, this, [weak, notes] {
        if (const auto r = weak.lock())
            r->form.notes = notes->toPlainText();
    });
    c->addWidget(notes);
    auto* remove = button(say("Remove entry"), name + QStringLiteral("remove"), Button::text);
    // The row is found by identity, not by index. If it is already gone, r is null, matches no
    // entry and the click does nothing. The last row can be removed too, which leaves just the add
    // button.
    connect(remove, &QPushButton::clicked, this, [this, weak] {
        const auto r = weak.lock();
        const auto it = std::find(rows_.begin(), rows_.end(), r);
        if (it == rows_.end())
            return;
        rows_.erase(it);
        rebuildRows();
        sync();
    });
    auto* removeLine = new QHBoxLayout;
    removeLine->addStretch(1);
    removeLine->addWidget(remove);
    c->addLayout(removeLine);
    return card;
}

// Passing nullopt clears the message and hides its label. It calls sync(), so the widgets must
// already exist.
void SchoolRecordEditor::setMessage(std::optional<QString> message) {
    message_ = std::move(message);
    sync();
}

// The one place where state becomes visible. It changes neither the rows nor the flags, so it can
// be called after any change and as often as needed.
void SchoolRecordEditor::sync() {
    const bool busy = input_.controller && input_.controller->busy();
    // Disabling the form disables everything inside it, so input cannot change while the
    // controller is busy.
    form_->setEnabled(!busy);
    const bool af = language_ == u"af";
    // These texts follow the report language, not the language used by say(), so both versions are
    // written out here.
    contextHint_->setText(
        af ? QStringLiteral("Vul dieselfde skool, graad/groep en kurrikulum op elke verslag in om "
                            "punte oor tyd te vergelyk. Sonder hierdie besonderhede bly dit ’n "
                            "afsonderlike verslag.")
           : QStringLiteral("Enter the same school, grade/group and curriculum on each report to "
                            "compare marks over time. Without those details, it stays a standalone "
                            "report."));
    pickButton_->setText(buttonText(say(picking_ ? "Choosing file…" : "Choose report or photo")));
    pickButton_->setEnabled(!picking_ && !reading_);
    readButton_->setVisible(bool(attached_));
    readButton_->setEnabled(!picking_ && !reading_);
    readButton_->setText(af ? (reading_ ? QStringLiteral("Lees op hierdie toestel…")
                                        : QStringLiteral("Lees en hersien punte"))
                            : (reading_ ? QStringLiteral("Reading on this device…")
                                        : QStringLiteral("Read and review marks")));
    readingBar_->setVisible(reading_);
    fileLine_->setVisible(bool(attached_));
    // The size is rounded up to whole kilobytes: 1500 bytes is about 1.46 KB and shows as 2 KB.
    if (attached_)
        fileText_->setText(attached_->fileName() + QStringLiteral(" · ") +
                           QString::number(qCeil(attached_->bytes().size() / 1024.0)) +
                           QStringLiteral(" KB"));
    removeFile_->setEnabled(!picking_ && !reading_);
    addRow_->setVisible(rows_.size() < size_t(kEditorMaxRows));
    messageLabel_->setVisible(bool(message_));
    messageLabel_->setText(message_.value_or(QString()));
    saveButton_->setText(buttonText(say(busy ? "Saving…" : "Save record & upload report")));
    saveButton_->setEnabled(!busy && !picking_ && !reading_);
}

void SchoolRecordEditor::closeEditor() {
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop();
}

// Lets the user choose a file, checks it and attaches it, then starts reading. The new file is
// stored after the last check, so a cancelled or failed choice keeps the earlier attachment.
async::OwnedTask SchoolRecordEditor::pick() {
    SchoolRecordsController* c = input_.controller;
    if (picking_ || reading_ || !c || !c->canDraft())
        co_return;
    // Set before the first wait, so a second click during the dialog returns at the guard above.
    picking_ = true;
    sync();
    bool attachedNow = false;
    try {
        auto asking = input_.pick(this);
        std::optional<SchoolPickedFile> picked = co_await std::move(asking);
        if (picked) {
            // If the picker reports a size, an oversized file is refused before its content is
            // touched.
            if (picked->size && *picked->size > SchoolFile::kMaxBytes)
                throw SchoolFileError();
            QByteArray bytes;
            if (picked->bytes) {
                bytes = *picked->bytes;
            } else {
                // The dialog gave no content: the length is checked before the file is read.
                QFile f(picked->path);
                if (!f.open(QIODevice::ReadOnly) || f.size() > SchoolFile::kMaxBytes)
                    throw SchoolFileError();
                // One byte more than the limit is requested, so a file that grew after the size
                // test is noticed and refused instead of being silently cut.
                bytes = f.read(SchoolFile::kMaxBytes + 1);
                if (bytes.size() > SchoolFile::kMaxBytes)
                    throw SchoolFileError();
            }
            // The last part of the name decides the type, in any letter case: "term.1.PDF" gives
            // "pdf". Everything other than pdf and png, including a name without a dot, is
            // labelled JPEG before validate() runs.
            const QString extension = picked->name.section(u'.', -1).toLower();
            const QString type = extension == u"pdf"   ? QStringLiteral("application/pdf")
                                 : extension == u"png" ? QStringLiteral("image/png")
                                                       : QStringLiteral("image/jpeg");
            auto file = std::make_shared<const SchoolFile>(picked->name, type, bytes);
            file->validate();
            auto checking = c->check();
            co_await std::move(checking);
            attached_ = file;
            message_.reset();
            attachedNow = true;
        }
    } catch (...) {
        // Every failure above ends here with the same message, be it the picker, the file access,
        // the validation or the controller's check.
        message_ = say("Choose a PDF, PNG or JPEG up to 10 MB.");
    }
    // This has to be cleared before readReport() is started, which returns at once while picking_
    // is set.
    picking_ = false;
    sync();
    if (attachedNow)
        ui::runOn(this, readReport());
}

// Reads the attached report, shows the draft on a review page and adds what the user accepts to
// the rows. Nothing enters the form before the review is closed with an answer. The controller is
// held by QPointer because it may be destroyed during any of the waits.
async::OwnedTask SchoolRecordEditor::readReport() {
    QPointer<SchoolRecordsController> c = input_.controller;
    if (!attached_ || picking_ || reading_ || !c || !c->canDraft())
        co_return;
    // Keeps the file alive for the whole read and serves as a token: results are used only if
    // attached_ is still this same object.
    const std::shared_ptr<const SchoolFile> file = attached_;
    reading_ = true;
    message_.reset();
    sync();
    try {
        auto before = c->check();
        co_await std::move(before);
        if (!input_.reader)
            throw SchoolReportError(QStringLiteral("report_reader_missing"));
        auto reading = input_.reader->read(*file);
        SchoolReportDraft read = co_await std::move(reading);
        if (!c)
            throw CancelledException();
        auto after = c->check();
        co_await std::move(after);
        if (attached_ == file) {
            // Counts the rows in use to work out how many entries may still be added: with 3
            // filled rows, the review is given kEditorMaxRows - 3. The subjects go along for every
            // row, filled or not.
            int filled = 0;
            QStringList subjects;
            for (const auto& r : rows_) {
                filled += r->form.filled() ? 1 : 0;
                subjects << r->form.subject;
            }
            SchoolReportReviewInput review;
            review.file = file;
            review.draft = std::make_shared<const SchoolReportDraft>(std::move(read));
            review.maximum = kEditorMaxRows - filled;
            review.existingSubjects = subjects;
            // The typed period is passed on only when the record already holds filled rows for the
            // imported marks to join.
            if (filled > 0)
                review.recordPeriod = fieldText(QStringLiteral("period"));
            review.afrikaans = language_ == u"af";
            review.reader = input_.reader;
            // Shared between this coroutine and the page's callback, as the page is created by the
            // navigator and lives on its own. It stays empty if the page closes without an import.
            auto answer = std::make_shared<std::optional<SchoolReportImport>>();
            app::Navigator* nav = app::Navigator::of(this);
            if (!nav)
                throw CancelledException();
            // Taken once, before the page opens, so the page factory needs no access to the
            // controller, which may be gone by the time it runs.
            const int revision = c->revision();
            const app::RouteHandle shown = nav->push(
                [review, answer, revision] {
                    auto* page = new SchoolReportReview(
                        review,
                        [answer](std::optional<SchoolReportImport> a) { *answer = std::move(a); });
                    return new SessionScopedContent(revision, page);
                },
                QStringLiteral("SchoolReportReview"));
            // Waits until the review page closes; reading_ stays set all the while, so pick, read,
            // remove and save remain unavailable.
            auto closed = shown.result();
            co_await std::move(closed);
            if (!c)
                throw CancelledException();
            auto again = c->check();
            co_await std::move(again);
            if (*answer && attached_ == file) {
                // Blank rows make way for the imported marks.
                rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                                           [](const auto& r) { return r->form.blank(); }),
                            rows_.end());
                for (const SchoolEntry& e : (*answer)->entries)
                    rows_.push_back(std::make_shared<Row>(Row{SchoolEntryForm::fromEntry(e)}));
                // The period field is overwritten only if the import brings a period; otherwise
                // the typed one stays.
                if ((*answer)->period)
                    if (auto* period = qobject_cast<QLineEdit*>(fields_[QStringLiteral("period")]))
                        period->setText(*(*answer)->period);
                message_ = say("Reviewed marks added. Check the report date, reporting period and "
                               "any symbol scales before saving.");
                rebuildRows();
            }
        }
    } catch (...) {
        // With the controller gone or no longer current, the failure passes without a message.
        if (c && c->current())
            message_ = say("Could not read this report. Try an unlocked PDF of up to 12 pages or a "
                           "clearer photo. You can still enter marks yourself.");
    }
    // Reached after success, cancellation and failure alike; without it the file buttons and
    // saving would stay disabled.
    reading_ = false;
    sync();
}

// Updates every Required marker and tells whether all are satisfied. It does not stop at the first
// gap, so all missing fields are marked together and markers of fields filled since then
// disappear. Spaces alone count as empty.
bool SchoolRecordEditor::requiredHold() {
    bool ok = true;
    for (const auto& [key, missing] : requiredLabels_) {
        const bool empty = fieldText(key).trimmed().isEmpty();
        missing->setVisible(empty);
        ok = ok && !empty;
    }
    for (const auto& r : rows_) {
        if (!r->scaleRequired)
            continue;
        // A scale is demanded only once the row has a subject: "Art" with a blank scale is marked,
        // while a row without a subject is not.
        const bool empty =
            !r->form.subject.trimmed().isEmpty() && r->form.scale.trimmed().isEmpty();
        r->scaleRequired->setVisible(empty);
        ok = ok && !empty;
    }
    return ok;
}

// Finds the first gap that requiredHold() marks, going from the top of the form down. The keys
// must match the fields created as required; one left out here would be marked but never focused.
QWidget* SchoolRecordEditor::requiredFault() const {
    for (const char* key : {"title", "period", "date"})
        if (fieldText(QString::fromLatin1(key)).trimmed().isEmpty())
            return fields_.at(QString::fromLatin1(key));
    for (const auto& r : rows_)
        if (r->scale && !r->form.subject.trimmed().isEmpty() && r->form.scale.trimmed().isEmpty())
            return r->scale;
    return nullptr;
}

// Chooses where to send the user when the fields are complete but no record body could be made. It
// tests the date, then the faulty row, then treats the form as having nothing to save.
QWidget* SchoolRecordEditor::checkFault() const {
    if (!schoolFormDateValid(fieldText(QStringLiteral("date"))))
        return fields_.at(QStringLiteral("date"));
    const QList<SchoolEntryForm> forms = rows();
    const auto named = [this](int row, const char* part) {
        return form_->findChild<QWidget*>(QStringLiteral("school-row-%1-").arg(row) +
                                          QString::fromLatin1(part));
    };
    // Without a subject, the subject gets focus. With one, an observation points to its scale,
    // since its value is a choice. A symbol row "Art" with "B" also points to the scale, because
    // the symbol is there; with no symbol typed, it points to the value.
    if (const std::optional<int> row = schoolFormFaultyRow(forms)) {
        const SchoolEntryForm& f = forms[*row];
        QWidget* at = nullptr;
        if (!f.subject.trimmed().isEmpty())
            at = f.kind == u"observation" ? named(*row, "scale") : named(*row, "value");
        if (at && f.kind == u"symbol" && !f.value.trimmed().isEmpty())
            at = named(*row, "scale");
        return at ? at : named(*row, "subject");
    }
    // Nothing to save: the first mark row, else the way to add one.
    if (QWidget* first = named(0, "subject"))
        return first;
    return addRow_;
}

// Scrolls to the field, leaving 80 pixels of room above and below, and gives it keyboard focus. A
// null field is ignored.
void SchoolRecordEditor::showFault(QWidget* field) {
    if (!field)
        return;
    // The marks just shown move the fields below them: place everything first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scroll_->ensureWidgetVisible(field, 0, 80);
    field->setFocus(Qt::OtherFocusReason);
}

// Explains a lasting loss of the right to save. An empty result does not mean that saving will
// work: a missing, outdated or busy controller gives none either.
std::optional<QString> SchoolRecordEditor::refusal() const {
    const SchoolRecordsController* c = input_.controller;
    if (!c || !c->current() || c->busy() || c->canDraft())
        return std::nullopt;
    if (c->blocked())
        return say("Your access changed. Reopen this child’s profile.");
    // Before the records are loaded, canManage() is not taken as an answer, so the user is not
    // told of a loss too early.
    if (c->loaded() && !c->canManage())
        return say("You can no longer change this child’s school records, so this record cannot be "
                   "saved. Your entries stay on this page.");
    return std::nullopt;
}

// Checks in a fixed order: required fields, access, then the form's content. Each failure leaves
// the editor open with its input intact.
async::OwnedTask SchoolRecordEditor::save() {
    QPointer<SchoolRecordsController> c = input_.controller;
    if (reading_ || picking_ || !c)
        co_return;
    if (!requiredHold()) {
        setMessage(say("Some fields need attention. Fill in the ones marked Required."));
        showFault(requiredFault());
        co_return;
    }
    if (const auto why = refusal()) {
        setMessage(why);
        co_return;
    }
    SchoolRecordFormFields fields{
        fieldText(QStringLiteral("title")), fieldText(QStringLiteral("school")),
        fieldText(QStringLiteral("grade")), fieldText(QStringLiteral("period")),
        fieldText(QStringLiteral("date")),  fieldText(QStringLiteral("curriculum")),
        fieldText(QStringLiteral("notes"))};
    std::optional<SchoolAttachment> attachment;
    if (attached_)
        attachment = attached_->descriptor();
    // A correction names the record it replaces; a new record leaves this empty.
    std::optional<QString> replaces;
    if (input_.record)
        replaces = input_.record->id;
    std::optional<SchoolRecordBody> body =
        schoolRecordFromForm(fields, stage_, language_, rows(), attachment, replaces);
    if (!body) {
        setMessage(say("Check the date, subject names, marks, symbols and scales. Add at least one "
                       "entry or a report."));
        showFault(checkFault());
        co_return;
    }
    // The controller gets its own copy, so attached_ is still there for another try if saving
    // fails.
    std::optional<SchoolFile> file;
    if (attached_)
        file = *attached_;
    auto saving = c->save(*body, std::move(file));
    const bool sent = co_await std::move(saving);
    // If the controller is gone or no longer current after the wait, its result says nothing about
    // this form, so neither message nor closing follows.
    if (!c || !c->current())
        co_return;
    // Access can be lost during the save. When nothing was sent and no draft is held, the reason
    // is shown and the entries stay on the page.
    if (const auto why = refusal(); why && !sent && !c->draft()) {
        setMessage(why);
        co_return;
    }
    // A held draft is enough to close, even if sending failed: sent false with a draft closes the
    // editor. With no draft and an error code, it stays open and shows the message below.
    if (c->draft() || !c->errorCode()) {
        closeEditor();
        co_return;
    }
    setMessage(say("Could not preserve this draft. Check available device storage and try again."));
}

} // namespace tessaly::family
