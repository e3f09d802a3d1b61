/*
 * Runs the form on which one story is created or edited. The constructor builds the widgets once;
 * after that the screen's state lives in members such as language_, level_, override_, source_,
 * selectedBuiltIn_ and questions_, and in the text fields themselves. render() copies the state to
 * the widgets, while renderQuestions() redraws the question cards and has to be called whenever
 * questions_ changes. The longer jobs are coroutines started with ui::runOn: loading and importing
 * fill the form, and saveStory() reads it back, sends it to the store and pops the page. Several
 * of them raise a flag such as loading_, importing_ or saving_ around their work, and render()
 * turns those flags into busy texts and disabled buttons.
 */
#include "app/screens/stories/story_editor_screen.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/features/stories/story_draft.h"
#include "app/features/stories/story_formats.h"
#include "app/screens/stories/stories_copy.h"
#include "app/screens/stories/story_dialogs.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::stories {

namespace {

// Put in front of most log lines written here, so that they can be found in a shared log.
const QString kEditorLog = QStringLiteral("[story-editor] ");

// Height follows the field's font: line spacing times the number of lines, plus 20 pixels. With a
// spacing of 16, the story field (8 to 18 lines) may stand between 148 and 308 pixels high. It is
// computed once, so a later change of font does not resize the field.
QPlainTextEdit* textArea(const QString& name, int minLines, int maxLines, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    // Tab moves on to the next field instead of putting a tab character into the text.
    field->setTabChangesFocus(true);
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line * minLines + 20);
    field->setMaximumHeight(line * maxLines + 20);
    return field;
}

// Turns one warning of the draft check into a line for the warnings dialog. Warnings about a
// single question carry its number; the others speak about the story as a whole.
QString warningText(const QWidget* context, const StoryDraftWarning& w) {
    using Kind = StoryDraftWarning::Kind;
    // Wraps the question number between two pieces of copy, the shared beginning and the ending
    // for this kind of warning. The number is printed as the warning holds it, with nothing added.
    const auto numbered = [&](const char* key) {
        return storyText(context, "warning.question") + QString::number(w.question) +
               storyText(context, key);
    };
    switch (w.kind) {
    case Kind::NoSpellingWords:
        return storyText(context, "warning.no.words");
    case Kind::DuplicateSpellingWords:
        return storyText(context, "warning.duplicate.words") + w.words.join(QStringLiteral(", "));
    case Kind::NoQuestions:
        return storyText(context, "warning.no.questions");
    case Kind::MissingPrompt:
        return numbered("warning.missing.prompt");
    case Kind::TooFewOptions:
        return numbered("warning.few.options");
    case Kind::BlankOption:
        return numbered("warning.blank.option");
    case Kind::DuplicateOptions:
        return numbered("warning.duplicate.options");
    case Kind::RepeatedSpaces:
        return storyText(context, "warning.spaces");
    case Kind::LargeGaps:
        return storyText(context, "warning.gaps");
    }
    // The switch has no default, so a compiler can point out a kind that was added but not handled
    // here. A value outside the enum ends up here and gives an empty line.
    return {};
}

// Drops the folders: "/home/a/kite.txt" becomes "kite.txt". importFiles() uses this short name
// both to spot duplicates and to hand the file to the parser.
QString fileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

// Builds the whole widget tree, seeds the fields and only then renders, because render() touches
// nearly every widget made here and would meet null pointers earlier. Throws std::invalid_argument
// without services or without a store. A story passed in as existing is shown from its metadata
// first, and its full content follows through loadExisting().
StoryEditorScreen::StoryEditorScreen(std::shared_ptr<const StoryScreenServices> services,
                                     StoryEditorInput input, QString languageCode, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), input_(std::move(input)) {
    // Tests the member and not the parameter, which has been moved from and is empty by now.
    if (!services_ || !services_->store)
        throw std::invalid_argument("StoryEditorScreen needs its services");
    ui::opensInLanguage(this, languageCode);
    setObjectName(QStringLiteral("story-editor"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(storyPageStyle(objectName()));

    // The metadata of an existing story wins over the language, level and grade of the input;
    // those serve only a new story.
    const std::optional<CentreStoryMeta>& meta = input_.existing;
    language_ = normalizeStoryLanguage(meta ? meta->language : input_.language);
    level_ = meta ? meta->level : input_.level;
    // A level is needed to select an entry in the level box, to look up built-in stories and to
    // save, so a blank one becomes "1".
    if (level_.isEmpty())
        level_ = QStringLiteral("1");
    // A new story starts as no override and without a source. Importing a built-in story sets both
    // later on.
    override_ = meta ? meta->isBuiltInOverride : false;
    source_ = meta ? meta->sourceStorySlug : std::nullopt;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 12, 16, 8);
    back_ = new QPushButton(this);
    back_->setObjectName(QStringLiteral("story-editor-back"));
    // Pops only while this screen is the page on top, so a click that arrives when another page is
    // current does not close that other page.
    connect(back_, &QPushButton::clicked, this, [this] {
        if (auto* nav = app::Navigator::of(this); nav && nav->currentPage() == this)
            nav->pop();
    });
    title_ = storyLabel(QStringLiteral("story-editor-title"), this, "heading");
    help_ = new QPushButton(QStringLiteral("?"), this);
    help_->setObjectName(QStringLiteral("story-editor-help"));
    connect(help_, &QPushButton::clicked, this, [this] { ui::runOn(this, showEditorHelp()); });
    bar->addWidget(back_);
    bar->addWidget(title_, 1);
    bar->addWidget(help_);
    root->addLayout(bar);

    // The order of the pages matters: the busy page is added first and has index 0, the form has
    // index 1, and render() selects them by these numbers.
    body_ = new QStackedWidget(this);
    auto* busy = new QWidget;
    auto* busyColumn = new QVBoxLayout(busy);
    auto* spinner = new QProgressBar(busy);
    spinner->setObjectName(QStringLiteral("story-editor-loading"));
    // A range from 0 to 0 makes the progress bar run without an end, as no amount of progress is
    // known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(240);
    busyColumn->addStretch(1);
    busyColumn->addWidget(spinner, 0, Qt::AlignCenter);
    busyColumn->addStretch(1);
    body_->addWidget(busy);

    // Created without a parent; the stack takes ownership when the widget is added to it a few
    // lines below.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("story-editor-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("story-editor-page"));
    // The selector names this one widget. A bare background rule would pass down to the panels and
    // fields inside and make them transparent as well.
    page->setStyleSheet(QStringLiteral("QWidget#story-editor-page { background: transparent; }"));
    scroll->setWidget(page);
    // Without this the viewport could paint its own palette colour over the background of the
    // screen.
    scroll->viewport()->setAutoFillBackground(false);
    body_->addWidget(scroll);
    root->addWidget(body_, 1);

    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 8, 16, 24);
    auto* form = new QWidget(page);
    form->setMaximumWidth(980);
    // Aligned to the top, the form keeps its natural height when the window is taller, instead of
    // stretching its panels. Its width grows with the window up to 980 pixels.
    centre->addWidget(form, 1, Qt::AlignTop);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // Story Setup.
    auto* setup = storyPanel(QStringLiteral("story-editor-setup"), form);
    auto* setupColumn = new QVBoxLayout(setup);
    setupColumn->setContentsMargins(20, 16, 20, 18);
    setupColumn->setSpacing(8);
    setupHeading_ = storyLabel(QStringLiteral("story-editor-setup-heading"), setup, "heading");
    setupColumn->addWidget(setupHeading_);
    storyLine_ = storyLabel(QStringLiteral("story-editor-story-line"), setup);
    storyLine_->setStyleSheet(QStringLiteral("background: #1B2754; border-radius: 10px; "
                                             "padding: 10px 12px;"));
    setupColumn->addWidget(storyLine_);
    nameLabel_ = storyLabel(QStringLiteral("story-editor-name-label"), setup, "muted");
    name_ = new QLineEdit(setup);
    name_->setObjectName(QStringLiteral("story-editor-name"));
    nameError_ = storyLabel(QStringLiteral("story-editor-name-error"), setup, "error");
    nameError_->hide();
    setupColumn->addWidget(nameLabel_);
    setupColumn->addWidget(name_);
    setupColumn->addWidget(nameError_);
    gradeLabel_ = storyLabel(QStringLiteral("story-editor-grade-label"), setup, "muted");
    grade_ = new QLineEdit(setup);
    grade_->setObjectName(QStringLiteral("story-editor-grade"));
    setupColumn->addWidget(gradeLabel_);
    setupColumn->addWidget(grade_);

    // The two boxes share one host widget, so that render() can hide them with their labels in a
    // single call.
    choices_ = new QWidget(setup);
    auto* choiceRow = new QHBoxLayout(choices_);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    auto* languageColumn = new QVBoxLayout;
    languageLabel_ = storyLabel(QStringLiteral("story-editor-language-label"), choices_, "muted");
    languageBox_ = new QComboBox(choices_);
    languageBox_->setObjectName(QStringLiteral("story-editor-language"));
    languageColumn->addWidget(languageLabel_);
    languageColumn->addWidget(languageBox_);
    auto* levelColumn = new QVBoxLayout;
    levelLabel_ = storyLabel(QStringLiteral("story-editor-level-label"), choices_, "muted");
    levelBox_ = new QComboBox(choices_);
    levelBox_->setObjectName(QStringLiteral("story-editor-level"));
    levelColumn->addWidget(levelLabel_);
    levelColumn->addWidget(levelBox_);
    choiceRow->addLayout(languageColumn, 1);
    choiceRow->addLayout(levelColumn, 1);
    setupColumn->addWidget(choices_);
    // QComboBox emits activated only when the user picks an entry, not when code sets the index.
    // render() can therefore refill the box without coming back here. The item data holds the
    // language value, while the visible text is translated.
    connect(languageBox_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            chooseLanguage(languageBox_->itemData(index).toString());
    });
    connect(levelBox_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            chooseLevel(levelBox_->itemData(index).toString());
    });

    picker_ = storyPanel(QStringLiteral("story-editor-picker"), setup);
    auto* pickerColumn = new QVBoxLayout(picker_);
    pickerColumn->setContentsMargins(14, 12, 14, 12);
    pickerTitle_ = storyLabel(QStringLiteral("story-editor-picker-title"), picker_, "heading");
    pickerBusy_ = new QProgressBar(picker_);
    pickerBusy_->setObjectName(QStringLiteral("story-editor-picker-loading"));
    pickerBusy_->setRange(0, 0);
    pickerBusy_->setTextVisible(false);
    pickerBusy_->setMaximumHeight(6);
    pickerEmpty_ = storyLabel(QStringLiteral("story-editor-picker-empty"), picker_, "muted");
    pickerEmpty_->setStyleSheet(QStringLiteral("background: #1B2754; border-radius: 10px; "
                                               "padding: 10px;"));
    pickerChoice_ = new QWidget(picker_);
    auto* choiceColumn = new QVBoxLayout(pickerChoice_);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    builtInLabel_ =
        storyLabel(QStringLiteral("story-editor-builtin-label"), pickerChoice_, "muted");
    builtInBox_ = new QComboBox(pickerChoice_);
    builtInBox_->setObjectName(QStringLiteral("story-editor-builtin"));
    pickerHint_ = storyLabel(QStringLiteral("story-editor-builtin-hint"), pickerChoice_, "muted");
    choiceColumn->addWidget(builtInLabel_);
    choiceColumn->addWidget(builtInBox_);
    choiceColumn->addWidget(pickerHint_);
    // Picking a story only notes its name and puts it into the name field. The content of the form
    // stays as it is until the load button is pressed.
    connect(builtInBox_, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        selectedBuiltIn_ = builtInBox_->itemText(index);
        name_->setText(*selectedBuiltIn_);
        render();
    });
    auto* pickerButtons = new QHBoxLayout;
    reveal_ = new QPushButton(picker_);
    reveal_->setObjectName(QStringLiteral("story-editor-reveal"));
    loadBuiltIn_ = new QPushButton(picker_);
    loadBuiltIn_->setObjectName(QStringLiteral("story-editor-load-builtin"));
    connect(reveal_, &QPushButton::clicked, this,
            [this] { ui::runOn(this, showBuiltInSourceFiles()); });
    connect(loadBuiltIn_, &QPushButton::clicked, this,
            [this] { ui::runOn(this, importSelectedBuiltInStory()); });
    pickerButtons->addWidget(reveal_);
    pickerButtons->addWidget(loadBuiltIn_);
    pickerButtons->addStretch(1);
    // The list needs a single element type to be deduced, and the labels and the bar are different
    // classes; the casts bring them all to QWidget*.
    for (QWidget* w : {static_cast<QWidget*>(pickerTitle_), static_cast<QWidget*>(pickerBusy_),
                       static_cast<QWidget*>(pickerEmpty_), pickerChoice_})
        pickerColumn->addWidget(w);
    pickerColumn->addLayout(pickerButtons);
    setupColumn->addWidget(picker_);

    overrideNotice_ = storyLabel(QStringLiteral("story-editor-override"), setup);
    overrideNotice_->setStyleSheet(QStringLiteral("background: #3B2F0B; color: #FFE29A; "
                                                  "border: 1px solid #8A6D1A; border-radius: "
                                                  "10px; padding: 10px 12px;"));
    setupColumn->addWidget(overrideNotice_);
    undo_ = new QPushButton(setup);
    undo_->setObjectName(QStringLiteral("story-editor-undo"));
    // Undo is the same import as the load button. It fetches the built-in story in
    // selectedBuiltIn_ again and replaces the text, words, note and questions, so edits made since
    // then are lost.
    connect(undo_, &QPushButton::clicked, this,
            [this] { ui::runOn(this, importSelectedBuiltInStory()); });
    setupColumn->addWidget(undo_, 0, Qt::AlignLeft);
    column->addWidget(setup);

    // Story Content.
    auto* content = storyPanel(QStringLiteral("story-editor-content"), form);
    auto* contentColumn = new QVBoxLayout(content);
    // Same margins as the other two panels, which keeps their headings on one line down the page.
    contentColumn->setContentsMargins(20, 16, 20, 18);
    contentColumn->setSpacing(8);
    contentHeading_ =
        storyLabel(QStringLiteral("story-editor-content-heading"), content, "heading");
    upload_ = new QPushButton(content);
    upload_->setObjectName(QStringLiteral("story-editor-upload"));
    connect(upload_, &QPushButton::clicked, this, [this] { ui::runOn(this, importFiles()); });
    storyLabel_ = storyLabel(QStringLiteral("story-editor-text-label"), content, "muted");
    story_ = textArea(QStringLiteral("story-editor-text"), 8, 18, content);
    storyError_ = storyLabel(QStringLiteral("story-editor-text-error"), content, "error");
    storyError_->hide();
    spellingLabel_ = storyLabel(QStringLiteral("story-editor-words-label"), content, "muted");
    spelling_ = textArea(QStringLiteral("story-editor-words"), 4, 10, content);
    spellingHint_ = storyLabel(QStringLiteral("story-editor-words-hint"), content, "muted");
    noteLabel_ = storyLabel(QStringLiteral("story-editor-note-label"), content, "muted");
    note_ = textArea(QStringLiteral("story-editor-note"), 2, 4, content);
    noteHint_ = storyLabel(QStringLiteral("story-editor-note-hint"), content, "muted");
    contentColumn->addWidget(contentHeading_);
    contentColumn->addWidget(upload_, 0, Qt::AlignLeft);
    for (QWidget* w : {static_cast<QWidget*>(storyLabel_), static_cast<QWidget*>(story_),
                       static_cast<QWidget*>(storyError_), static_cast<QWidget*>(spellingLabel_),
                       static_cast<QWidget*>(spelling_), static_cast<QWidget*>(spellingHint_),
                       static_cast<QWidget*>(noteLabel_), static_cast<QWidget*>(note_),
                       static_cast<QWidget*>(noteHint_)})
        contentColumn->addWidget(w);
    column->addWidget(content);

    // Comprehension Questions.
    auto* questions = storyPanel(QStringLiteral("story-editor-questions"), form);
    auto* questionsColumn = new QVBoxLayout(questions);
    questionsColumn->setContentsMargins(20, 16, 20, 18);
    auto* questionsBar = new QHBoxLayout;
    questionsHeading_ =
        storyLabel(QStringLiteral("story-editor-questions-heading"), questions, "heading");
    addQuestion_ = new QPushButton(questions);
    addQuestion_->setObjectName(QStringLiteral("story-editor-add-question"));
    // An empty index means a new question, which editQuestion() appends; the cards pass the
    // position of their question instead.
    connect(addQuestion_, &QPushButton::clicked, this,
            [this] { ui::runOn(this, editQuestion(std::nullopt)); });
    questionsBar->addWidget(questionsHeading_, 1);
    questionsBar->addWidget(addQuestion_);
    questionsColumn->addLayout(questionsBar);
    auto* listHost = new QWidget(questions);
    questionList_ = new QVBoxLayout(listHost);
    questionList_->setContentsMargins(0, 4, 0, 0);
    questionList_->setSpacing(8);
    questionsColumn->addWidget(listHost);
    column->addWidget(questions);

    save_ = new QPushButton(form);
    save_->setObjectName(QStringLiteral("story-editor-save"));
    save_->setProperty("primary", true);
    save_->setMinimumHeight(48);
    connect(save_, &QPushButton::clicked, this, [this] { ui::runOn(this, saveStory()); });
    column->addWidget(save_);

    // The fields are filled before the first render(), which reads the name field for the story
    // line and for the override notice.
    name_->setText(meta ? meta->name : QString());
    grade_->setText(meta ? meta->grade : input_.grade);
    note_->setPlainText(meta ? meta->changeSummary : QString());

    // A change of language has to reach both halves of the screen: render() sets the fixed texts,
    // but the texts on the question cards are set only by renderQuestions().
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) {
        render();
        renderQuestions();
    });
    render();
    renderQuestions();
    if (meta)
        ui::runOn(this, loadExisting());
    // After the first frame, for every story, shown tools or not.
    QTimer::singleShot(0, this, [this] { ui::runOn(this, loadBuiltInStoryOptions()); });
}

QString StoryEditorScreen::text(const char* key) const {
    return storyText(this, key);
}

// The word follows the language of the story, not that of the interface. With an Afrikaans story
// at level 3 the box shows "VLAK 3", whichever language the screen itself uses; for other story
// languages the word comes from the translated copy.
QString StoryEditorScreen::levelLabel() const {
    return language_.toLower() == QLatin1String("afrikaans") ? QStringLiteral("VLAK")
                                                             : text("level.word");
}

// The story picked in the box comes first, then the story this one was derived from. Blank names
// count as none: a selection of two spaces with the source "Kite" gives "Kite". The result is
// trimmed, and is empty when neither name is usable.
std::optional<QString> StoryEditorScreen::currentBuiltInStory() const {
    if (const QString s = selectedBuiltIn_.value_or(QString()).trimmed(); !s.isEmpty())
        return s;
    if (const QString s = source_.value_or(QString()).trimmed(); !s.isEmpty())
        return s;
    return std::nullopt;
}

// Reuses the notice host found from this screen or creates one on the window. The window is used,
// and not this page, because saveStory() shows its notice just before it pops the page. Successes
// and failures stay up equally long.
void StoryEditorScreen::showNotice(const QString& notice) {
    QWidget* top = window() ? window() : this;
    ui::SnackBarHost* host = ui::SnackBarHost::of(this);
    if (!host)
        host = new ui::SnackBarHost(top);
    host->showNotice(notice, ui::kFailureNoticeMs);
}

// Brings the widgets in line with the state and may be called at any time. It leaves the text the
// user has typed alone and starts no loading. Question cards are not part of it, so a change to
// questions_ needs renderQuestions() as well.
void StoryEditorScreen::render() {
    const bool existing = isEditingExisting();
    const bool selection = isBuiltInSelectionMode();
    const bool tools = showsBuiltInTools();
    back_->setText(QStringLiteral("\u2190 ") + text("common.back"));
    back_->setAccessibleName(text("common.back"));
    title_->setText(text(existing ? "editor.edit" : "editor.create"));
    help_->setToolTip(text("common.help"));
    help_->setAccessibleName(text("common.help"));
    // Index 0 is the busy page and index 1 the form, in the order in which the constructor added
    // them.
    body_->setCurrentIndex(loading_ ? 0 : 1);

    setupHeading_->setText(text("editor.setup"));
    const QString name = name_->text().trimmed();
    if (existing) {
        // The first name that exists is shown: the name field, then the selected built-in story,
        // then a text that asks to load a story first.
        const QString shown = !name.isEmpty() ? name
                                              : (!selectedBuiltIn_.value_or(QString()).isEmpty()
                                                     ? *selectedBuiltIn_
                                                     : text("editor.load.first"));
        storyLine_->setText(text("editor.story") + shown + QLatin1Char('\n') +
                            text("editor.language") + language_ + text("editor.level") + level_);
    } else if (selection) {
        // Both branches are turned into QString because a conditional needs one common type, and
        // with QStringBuilder each concatenation has a type of its own.
        storyLine_->setText(!name.isEmpty() ? QString(text("editor.loaded") + name)
                                            : QString(text("editor.select.before") + levelLabel() +
                                                      text("editor.select.after")));
    }
    storyLine_->setVisible(existing || selection);
    nameLabel_->setText(text("editor.name"));
    nameLabel_->setVisible(!existing && !selection);
    name_->setVisible(!existing && !selection);
    // An error left from an earlier check would otherwise stay under a field that is no longer
    // shown. render() only ever hides this label; validateForm() is what shows it.
    if (existing || selection)
        nameError_->hide();
    nameError_->setText(text("editor.name.required"));
    gradeLabel_->setText(text("editor.grade"));

    // The boxes are offered only for a new story. An existing one keeps the language and level it
    // was stored under, which loadExisting() uses to find it.
    choices_->setVisible(!existing);
    languageLabel_->setText(text("editor.language.choice"));
    levelLabel_->setText(levelLabel());
    {
        // Emptying and refilling the box moves its current index several times; the blocker keeps
        // the signals of those steps from going out.
        const QSignalBlocker block(languageBox_);
        languageBox_->clear();
        // The entry shows the translated name, looked up under a key such as "language.Afrikaans",
        // and carries the plain English word as data. That word is what goes into language_ and
        // what findData() compares below.
        for (const char* language : {"English", "Afrikaans"})
            languageBox_->addItem(storyText(this, (std::string("language.") + language).c_str()),
                                  QString::fromLatin1(language));
        languageBox_->setCurrentIndex(languageBox_->findData(language_));
    }
    {
        const QSignalBlocker block(levelBox_);
        levelBox_->clear();
        // Levels run from 0 to 13, which makes 14 entries. The data is the bare number as text, so
        // a level_ of "3" selects its entry, while a value outside the list such as "14" finds
        // nothing and leaves the box without a selection.
        for (int n = 0; n <= 13; ++n)
            levelBox_->addItem(levelLabel() + QLatin1Char(' ') + QString::number(n),
                               QString::number(n));
        levelBox_->setCurrentIndex(levelBox_->findData(level_));
    }

    picker_->setVisible(tools);
    renderPicker();
    // The notice names the source story, or the name in the field when no source is set. Here
    // source_ may be dereferenced, because a non-blank value has just been found in it.
    const QString overrideOf =
        source_.value_or(QString()).trimmed().isEmpty() ? name : source_->trimmed();
    overrideNotice_->setText(text("editor.override.before") + overrideOf +
                             text("editor.override.after"));
    overrideNotice_->setVisible(override_);
    undo_->setText(text("editor.undo"));
    undo_->setVisible(tools);

    contentHeading_->setText(text("editor.content"));
    upload_->setText(text(importing_ ? "editor.reading" : "editor.upload"));
    // The same three conditions make importFiles() return at once, so the button and the method
    // agree.
    upload_->setEnabled(!saving_ && !importing_ && !loading_);
    storyLabel_->setText(text("editor.text"));
    storyError_->setText(text("editor.text.required"));
    spellingLabel_->setText(text("editor.words"));
    spellingHint_->setText(text("editor.words.hint"));
    noteLabel_->setText(text("editor.note"));
    noteHint_->setText(text("editor.note.hint"));
    questionsHeading_->setText(text("editor.questions"));
    addQuestion_->setText(QStringLiteral("+ ") + text("editor.add"));
    save_->setText(text(saving_ ? "editor.saving" : "editor.save"));
    // Only a running save disables the button. saveStory() also turns back while files are being
    // imported, so a press during that time does nothing.
    save_->setEnabled(!saving_);
}

// Shows one of three states: the bar while names are loading, the empty notice when none were
// found, or the box with its hint. loadingBuiltIns_ hides the other two, so an old list does not
// stay on view during a reload. It is called by render() and, on its own, when a load of the names
// starts.
void StoryEditorScreen::renderPicker() {
    pickerTitle_->setText(text("builtin.title"));
    pickerBusy_->setVisible(loadingBuiltIns_);
    pickerEmpty_->setText(text("builtin.none"));
    pickerEmpty_->setVisible(!loadingBuiltIns_ && builtInOptions_.isEmpty());
    pickerChoice_->setVisible(!loadingBuiltIns_ && !builtInOptions_.isEmpty());
    builtInLabel_->setText(text("builtin.story"));
    {
        const QSignalBlocker block(builtInBox_);
        builtInBox_->clear();
        builtInBox_->addItems(builtInOptions_);
        // With the options "Ant" and "Bee" and "Bee" selected, the index is 1. A selection that is
        // not in the list shows the first entry, and an empty list shows none (-1). This affects
        // only the box; selectedBuiltIn_ itself is settled in loadBuiltInStoryOptions().
        const qsizetype at =
            selectedBuiltIn_ ? builtInOptions_.indexOf(*selectedBuiltIn_) : qsizetype(-1);
        builtInBox_->setCurrentIndex(at >= 0 ? int(at) : (builtInOptions_.isEmpty() ? -1 : 0));
    }
    pickerHint_->setText(text("builtin.hint.before") + language_ + QLatin1Char(' ') + levelLabel() +
                         QLatin1Char(' ') + level_ + text("builtin.hint.after"));
    reveal_->setText(text("builtin.reveal"));
    loadBuiltIn_->setText(text("builtin.load"));
}

// Deletes the old cards and builds one for each question, or a single muted line if there are
// none. The buttons of a card remember its position in questions_, so the list has to be redrawn
// after an insertion or removal, or later cards would act on the wrong question.
void StoryEditorScreen::renderQuestions() {
    clearStoryLayout(questionList_);
    QWidget* host = questionList_->parentWidget();
    if (questions_.isEmpty()) {
        auto* none = storyLabel(QStringLiteral("story-editor-no-questions"), host, "muted");
        none->setText(text("editor.no.questions"));
        questionList_->addWidget(none);
        return;
    }
    for (int i = 0; i < questions_.size(); ++i) {
        const CentreStoryQuestion& q = questions_[i];
        auto* card = storyPanel(QStringLiteral("story-question-card-%1").arg(i), host);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 10, 10, 10);
        auto* lines = new QVBoxLayout;
        auto* prompt = storyLabel(QStringLiteral("story-question-card-prompt"), card);
        prompt->setText(q.prompt);
        auto* correct = storyLabel(QStringLiteral("story-question-card-correct"), card, "muted");
        // The index becomes a letter: 0 gives A and 2 gives C. A negative index is raised to 0
        // first, as the sum would otherwise fall on a character before A.
        correct->setText(text("editor.correct") + QChar(u'A' + std::max(0, q.correctIndex)));
        lines->addWidget(prompt);
        lines->addWidget(correct);
        row->addLayout(lines, 1);
        auto* edit = new QPushButton(QStringLiteral("\u270E"), card);
        edit->setObjectName(QStringLiteral("story-question-card-edit"));
        edit->setToolTip(text("editor.question.edit"));
        edit->setAccessibleName(text("editor.question.edit"));
        auto* remove = new QPushButton(QStringLiteral("\U0001F5D1"), card);
        remove->setObjectName(QStringLiteral("story-question-card-delete"));
        remove->setToolTip(text("editor.question.delete"));
        remove->setAccessibleName(text("editor.question.delete"));
        // The position is captured by value, since the loop variable is gone when the click comes.
        // The called methods check it against the list again.
        connect(edit, &QPushButton::clicked, this, [this, i] { ui::runOn(this, editQuestion(i)); });
        connect(remove, &QPushButton::clicked, this, [this, i] { removeQuestion(i); });
        row->addWidget(edit, 0, Qt::AlignTop);
        row->addWidget(remove, 0, Qt::AlignTop);
        questionList_->addWidget(card);
    }
}

// Keeps everything the user has typed and changes only the language, which also decides the level
// word. Built-in stories are looked up by language and level, so their list is fetched again, but
// only when the tools that show it are visible.
void StoryEditorScreen::chooseLanguage(const QString& language) {
    if (language.isEmpty())
        return;
    language_ = language;
    render();
    if (showsBuiltInTools())
        queueBuiltInStoryOptionsReload();
}

// Works like chooseLanguage(): the state first, then render(), then a delayed reload of the
// built-in names for the new level.
void StoryEditorScreen::chooseLevel(const QString& level) {
    if (level.isEmpty())
        return;
    level_ = level;
    render();
    if (showsBuiltInTools())
        queueBuiltInStoryOptionsReload();
}

// Replaces the values seeded from the metadata with the stored story. If the store has no such
// story, or the load throws, the seeded values stay; a thrown error is also written to the log. In
// each case the form is shown again at the end. The name field is not touched and keeps the name
// passed in.
async::OwnedTask StoryEditorScreen::loadExisting() {
    loading_ = true;
    render();
    // A copy held in the coroutine, so that its slug does not depend on input_ while the load is
    // under way.
    const CentreStoryMeta meta = *input_.existing;
    try {
        auto load = services_->store->loadStory(input_.franchiseId, language_, level_, meta.slug);
        const std::optional<CentreStoryLoad> story = co_await std::move(load);
        if (story) {
            language_ = normalizeStoryLanguage(story->meta.language);
            level_ = story->meta.level;
            grade_->setText(story->meta.grade);
            story_->setPlainText(story->storyText);
            // One word per line, the form in which the field is edited; saveStory() splits and
            // normalizes the text again.
            spelling_->setPlainText(story->spellingWords.join(QLatin1Char('\n')));
            note_->setPlainText(story->meta.changeSummary);
            override_ = story->meta.isBuiltInOverride;
            source_ = story->meta.sourceStorySlug;
            questions_ = story->questions;
        }
    } catch (...) {
        debugLog(kEditorLog + QStringLiteral("loading the story failed: ") +
                 logErrorText(std::current_exception()));
    }
    // Placed after the try block, so that the busy page gives way to the form after a failure too.
    // The cards are drawn separately because the loaded questions are not covered by render().
    loading_ = false;
    render();
    renderQuestions();
}

// Opens the question dialog with a copy of the question, or blank for a new one. Nothing in
// questions_ changes until the dialog has returned a saved question; cancelling leaves the list as
// it was.
async::OwnedTask StoryEditorScreen::editQuestion(std::optional<int> index) {
    std::optional<CentreStoryQuestion> current;
    if (index && *index >= 0 && *index < questions_.size())
        current = questions_[*index];
    auto ask = askStoryQuestion(this, current);
    const std::optional<CentreStoryQuestion> saved = co_await std::move(ask);
    if (saved) {
        // The index is checked a second time because the list may have changed while the dialog
        // was open. If question 2 was being edited and only two questions remain, the position no
        // longer exists and the saved question is appended as the last one.
        if (!index || *index < 0 || *index >= questions_.size())
            questions_.append(*saved);
        else
            questions_[*index] = *saved;
    }
    renderQuestions();
}

// The index comes from a card and is checked before use. Redrawing is required afterwards: when
// the first of three questions goes, the question at position 1 moves to 0 and its card must carry
// the new number.
void StoryEditorScreen::removeQuestion(int index) {
    if (index < 0 || index >= questions_.size())
        return;
    questions_.removeAt(index);
    renderQuestions();
}

// Checks both fields before returning, so that both errors appear at once, and hides the error of
// a field that has been corrected. The name is required only while its field is visible, since the
// user could not fill in a hidden one. Text made only of spaces or line breaks counts as empty.
bool StoryEditorScreen::validateForm() {
    const bool nameShown = !isEditingExisting() && !isBuiltInSelectionMode();
    const bool nameOk = !nameShown || !name_->text().trimmed().isEmpty();
    const bool textOk = !story_->toPlainText().trimmed().isEmpty();
    nameError_->setVisible(nameShown && !nameOk);
    storyError_->setVisible(!textOk);
    return nameOk && textOk;
}

// Collects the form, lets the user decide about any warnings, then sends the request and closes
// the page. Cancelling the warnings leaves the page open without a notice; an error leaves it open
// with one. In both cases saving_ falls again at the end and the button becomes usable.
// validateForm() comes last in the guard because it changes the error labels.
async::OwnedTask StoryEditorScreen::saveStory() {
    if (importing_ || saving_ || !validateForm())
        co_return;
    saving_ = true;
    render();
    // Its own shared reference keeps the store alive across the awaits below.
    const std::shared_ptr<CentreStoryRepo> store = services_->store;
    const QString name = name_->text().trimmed();
    const QString grade = grade_->text().trimmed();
    CentreStoryMeta meta;
    // An existing story keeps its slug, times and review status from the metadata passed in. A new
    // one gets a fresh slug, and both of its times come from the same clock reading, so they are
    // equal.
    if (input_.existing) {
        meta = *input_.existing;
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        meta.slug =
            newStorySlug(*store, override_, source_, input_.franchiseId, level_, name_->text());
        meta.createdAt = now;
        meta.updatedAt = now;
        meta.reviewStatus = review_status::localOnly;
    }
    meta.name = name;
    meta.language = language_;
    meta.level = level_;
    meta.grade = grade;
    // Written only when a source is known, so the copied metadata of an existing story does not
    // lose the source it already has.
    if (source_)
        meta.sourceStorySlug = source_;
    meta.isBuiltInOverride = override_;

    std::optional<QString> failure;
    try {
        // Inside the try block, so that an error while building or checking the content reaches
        // the user as a failed save. Text and words are read once, before the dialog, which means
        // that the warnings speak about the same text and words that are sent.
        const QString bgp = BgpWriter::build(questions_);
        const QString storyText = story_->toPlainText();
        const QStringList words = normalizedSpellingWords(spelling_->toPlainText());
        const QList<StoryDraftWarning> warnings = validateStoryDraft(storyText, words, questions_);
        bool go = true;
        // Without warnings there is no dialog and the save goes straight on.
        if (!warnings.isEmpty()) {
            QStringList lines;
            for (const StoryDraftWarning& w : warnings)
                lines << warningText(this, w);
            auto ask = askStoryDialog(this, QStringLiteral("story-warnings-dialog"),
                                      text("warnings.title"), lines.join(QStringLiteral("\n\n")),
                                      {text("common.cancel"), text("warnings.save")});
            const std::optional<int> answer = co_await std::move(ask);
            // Button 1 is "save anyway" in the list above. Button 0 cancels, and Escape or a press
            // outside gives an empty answer; neither equals 1, so both stop the save.
            go = answer == 1;
        }
        if (go) {
            // The identity of the editor is asked for only after the user has agreed to go on, and
            // goes into the audit part of the request.
            auto who = services_->editor();
            const StoryEditorIdentity editor = co_await std::move(who);
            CentreStorySaveRequest request;
            request.audit.editorId = editor.slug;
            request.audit.editorName = editor.displayName;
            request.audit.editorRole = editor.role;
            request.audit.changeNote = note_->toPlainText().trimmed();
            request.audit.sourceStorySlug = source_;
            request.audit.isBuiltInOverride = override_;
            request.bgpContent = bgp;
            request.franchiseId = input_.franchiseId;
            meta.spellingWords = words;
            request.meta = meta;
            request.questions = questions_;
            request.spellingWords = words;
            request.storyText = storyText;
            auto save = store->saveStory(std::move(request));
            const CentreStorySaved saved = co_await std::move(save);
            // Three outcomes have their own text: kept only on this device, shared with the
            // centre, and shared while the review was not sent, where a remark is added after the
            // name.
            if (!saved.sharedWithCentre)
                showNotice(text("editor.saved.local"));
            else
                showNotice(text("editor.saved") + name +
                           (saved.reviewSent ? QString() : text("review.unsent")));
            // This path returns before the common ending below, so it has to lower the flag
            // itself.
            saving_ = false;
            // Hands the language and level of the saved story to whoever opened the page. As with
            // the back button, nothing is popped if another page has come on top in the meantime.
            if (auto* nav = app::Navigator::of(this); nav && nav->currentPage() == this)
                nav->pop(QVariant::fromValue(StoryBuilderSaveResult{meta.language, meta.level}));
            co_return;
        }
    } catch (...) {
        // The exception is fetched once and used twice: in detail for the log and as a readable
        // message for the notice.
        const auto e = std::current_exception();
        debugLog(kEditorLog + QStringLiteral("save failed: ") + logErrorText(e));
        failure = userErrorText(e);
    }
    if (failure)
        showNotice(text("editor.save.failed") + storyMessage(this, *failure));
    saving_ = false;
    render();
}

// Reads the chosen files, says what was found in them and changes the form only after the user
// confirms. Until then an error or a cancel leaves the form exactly as it was. It does not start
// during a save, another import or the first load, since these work on the same fields.
async::OwnedTask StoryEditorScreen::importFiles() {
    if (saving_ || importing_ || loading_)
        co_return;
    importing_ = true;
    render();
    std::optional<QString> failure;
    try {
        // Without a file chooser the list is empty, which counts the same as a user who picked
        // nothing: the import ends without a notice.
        const QStringList paths = services_->chooseFiles
                                      ? services_->chooseFiles(text("editor.choose.files"))
                                      : QStringList();
        if (!paths.isEmpty()) {
            QList<std::pair<QString, QByteArray>> files;
            QSet<QString> names;
            for (const QString& path : paths) {
                const QString name = fileNameOf(path);
                // Tested before the file is opened, so an oversized file costs no reading. A file
                // of exactly kMaxFileBytes is still accepted.
                if (QFileInfo(path).size() > StoryFileImport::kMaxFileBytes)
                    throw StoryFormatError(QStringLiteral("Each file must be 1 MB or smaller."));
                // Names are compared without their folders and with regard to case: "a/kite.txt"
                // and "b/kite.txt" clash, while "Kite.txt" and "kite.txt" do not.
                if (names.contains(name))
                    throw StoryFormatError(QStringLiteral("Choose only one file of each type."));
                names.insert(name);
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    throw std::runtime_error("a picked file could not be read");
                // Reads at most one byte beyond the limit. A file that has grown since the size
                // check is therefore not read whole, yet its data is still longer than the limit
                // allows.
                files.append({name, file.read(StoryFileImport::kMaxFileBytes + 1)});
            }
            const StoryFileImport found = StoryFileImport::parse(files);
            QStringList lines;
            // Only the parts that were found get a line. The count is QString::size(), which
            // counts UTF-16 units, so most emoji count as two characters.
            if (found.storyText)
                lines << text("import.text") + QString::number(found.storyText->size()) +
                             text("import.characters");
            if (found.spellingWords)
                lines << text("import.spelling") + QString::number(found.spellingWords->size()) +
                             text("import.words");
            if (found.questions)
                lines << text("import.questions") + QString::number(found.questions->size());
            // The empty entry becomes a blank line between the findings and the closing note once
            // the lines are joined.
            lines << QString() << text("import.note");
            auto ask = askStoryDialog(this, QStringLiteral("story-import-dialog"),
                                      text("import.title"), lines.join(QLatin1Char('\n')),
                                      {text("common.cancel"), text("import.confirm")});
            const std::optional<int> answer = co_await std::move(ask);
            // Only the second button confirms; the first one, Escape and a press outside all leave
            // the form alone.
            if (answer == 1) {
                // The title is taken only when the name field is blank, so it never overwrites a
                // name the user has given. Text, words and questions do replace what is there, but
                // only those parts the files contained.
                if (found.title && name_->text().trimmed().isEmpty())
                    name_->setText(*found.title);
                if (found.storyText)
                    story_->setPlainText(*found.storyText);
                if (found.spellingWords)
                    spelling_->setPlainText(found.spellingWords->join(QLatin1Char('\n')));
                if (found.questions)
                    questions_ = *found.questions;
                renderQuestions();
            }
        }
    } catch (const StoryFormatError& e) {
        // A format error carries a message meant for the user, which is shown in their language.
        // It has to be caught before the general handler, which would log it and show just the
        // general failure text.
        failure = storyMessage(this, e.message());
    } catch (...) {
        debugLog(kEditorLog + QStringLiteral("import failed: ") +
                 logErrorText(std::current_exception()));
        failure = text("import.failed");
    }
    if (failure)
        showNotice(*failure);
    // Reached after success, cancel and failure alike; otherwise the upload button would stay
    // disabled and saving would remain blocked.
    importing_ = false;
    render();
}

// Starts the reload 32 milliseconds later, so the redraw for the new choice is not held up by it.
// Language and level are read when the timer fires, not when it is set. The timer is tied to this
// screen and the pointer is checked as well, so nothing runs once the screen has been destroyed.
void StoryEditorScreen::queueBuiltInStoryOptionsReload() {
    QPointer<StoryEditorScreen> self(this);
    QTimer::singleShot(32, this, [self] {
        if (self)
            ui::runOn(self, self->loadBuiltInStoryOptions());
    });
}

// Fetches the names of the built-in stories for the current language and level and settles which
// one is selected. A failure is logged and leaves an empty list without a selection, which the
// picker shows like a level that has no stories.
async::OwnedTask StoryEditorScreen::loadBuiltInStoryOptions() {
    loadingBuiltIns_ = true;
    // Only the picker has changed so far, so the rest of the screen is not redrawn yet.
    renderPicker();
    QStringList names;
    bool failed = false;
    try {
        auto load = services_->builtInStories(language_, level_);
        const QMap<QString, BuiltInStoryFiles> stories = co_await std::move(load);
        names = stories.keys();
        std::sort(names.begin(), names.end());
    } catch (...) {
        debugLog(kEditorLog + QStringLiteral("built-in stories failed: ") +
                 logErrorText(std::current_exception()));
        failed = true;
    }
    if (failed) {
        builtInOptions_.clear();
        selectedBuiltIn_.reset();
    } else {
        builtInOptions_ = names;
        const QString source = source_.value_or(QString());
        // Without a selection, the source story is chosen if it is on offer. Otherwise a selection
        // that is still on offer stays, and one that is not gives way to the first name: with
        // "Ant" and "Bee" on offer, "Cat" becomes "Ant". An empty list clears the selection.
        if (!source.isEmpty() && names.contains(source) &&
            selectedBuiltIn_.value_or(QString()).isEmpty())
            selectedBuiltIn_ = source;
        else if (!selectedBuiltIn_ || !names.contains(*selectedBuiltIn_))
            selectedBuiltIn_ = names.isEmpty() ? std::nullopt : std::optional<QString>(names[0]);
        // The name field is hidden for an existing story, yet saveStory() reads the name from it.
        // A blank one is therefore filled with the selected built-in story.
        if (isEditingExisting() && name_->text().trimmed().isEmpty() &&
            !selectedBuiltIn_.value_or(QString()).isEmpty())
            name_->setText(*selectedBuiltIn_);
    }
    loadingBuiltIns_ = false;
    // A full render, because the name and the selection also appear in the story line above the
    // picker.
    render();
}

// Replaces the form with the selected built-in story; both the load and the undo button run it.
// The files are read and the questions parsed before anything in the form is touched, so a failure
// on the way leaves the user's work in place. The outcome is kept in notice and shown at the end.
async::OwnedTask StoryEditorScreen::importSelectedBuiltInStory() {
    std::optional<QString> notice;
    try {
        auto load = services_->builtInStories(language_, level_);
        const QMap<QString, BuiltInStoryFiles> stories = co_await std::move(load);
        // Read after the await, so a choice made while the list was loading counts. The trimmed
        // copy only serves the test for a blank name; the lookup uses the name as it was selected.
        const QString selected = selectedBuiltIn_.value_or(QString()).trimmed();
        if (stories.isEmpty()) {
            notice = text("builtin.no.stories");
        } else if (selected.isEmpty()) {
            notice = text("builtin.select.first");
        } else if (stories.contains(*selectedBuiltIn_)) {
            // A copy, because the user may pick another story while the files below are being
            // read; the name, the source and the notice must all refer to the story that was
            // loaded.
            const QString chosen = *selectedBuiltIn_;
            const BuiltInStoryFiles files = stories.value(chosen);
            // The story text and the questions are required. The spelling words in "SPL" are
            // optional and are dealt with further down.
            if (!files.contains(QStringLiteral("TXT")) || !files.contains(QStringLiteral("BGP"))) {
                notice = text("builtin.missing");
            } else {
                auto readText = services_->readStoryFile(files.value(QStringLiteral("TXT")));
                const QString storyText = co_await std::move(readText);
                auto readBgp = services_->readStoryFile(files.value(QStringLiteral("BGP")));
                const QString bgp = co_await std::move(readBgp);
                QString words;
                if (files.contains(QStringLiteral("SPL"))) {
                    // A try block of its own: if the spelling file cannot be read, the import goes
                    // on with no words instead of failing as a whole. The notice at the end then
                    // uses the wording for a story without words.
                    try {
                        auto readSpl = services_->readStoryFile(files.value(QStringLiteral("SPL")));
                        words = co_await std::move(readSpl);
                    } catch (...) {
                        words.clear();
                    }
                }
                const QList<CentreStoryQuestion> parsed = BgpParser::parseToCentreQuestions(bgp);
                // Checked before the first field is changed, so a file without usable questions
                // does not wipe the form.
                if (parsed.isEmpty()) {
                    notice = text("builtin.unparsed");
                } else {
                    name_->setText(chosen);
                    story_->setPlainText(storyText);
                    spelling_->setPlainText(words);
                    note_->clear();
                    // From here on the story counts as an override of the built-in one.
                    // saveStory() passes both values on in the metadata and the audit, and
                    // render() shows the override notice because of them.
                    override_ = true;
                    source_ = chosen;
                    questions_ = parsed;
                    render();
                    renderQuestions();
                    notice =
                        text("builtin.loaded") + chosen +
                        text(words.isEmpty() ? "builtin.loaded.words" : "builtin.loaded.assets");
                }
            }
        }
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(kEditorLog + QStringLiteral("built-in import failed: ") + logErrorText(e));
        notice = text("builtin.import.failed") + userErrorText(e);
    }
    if (notice)
        showNotice(*notice);
}

// Opens a sheet at the bottom of the window that lists the files behind the current built-in
// story, each with buttons to open it, reveal it or copy its path. The story is settled before the
// load, so a later change of selection does not affect the sheet.
async::OwnedTask StoryEditorScreen::showBuiltInSourceFiles() {
    const std::optional<QString> story = currentBuiltInStory();
    if (!story) {
        showNotice(text("builtin.select.first"));
        co_return;
    }
    BuiltInStoryFiles files;
    try {
        auto load = services_->builtInStories(language_, level_);
        const QMap<QString, BuiltInStoryFiles> stories = co_await std::move(load);
        // value() gives an empty set of files for an unknown name. A failed load leaves the same
        // empty set, so one check below covers both cases.
        files = stories.value(*story);
    } catch (...) {
        debugLog(kEditorLog + QStringLiteral("built-in stories failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (files.isEmpty()) {
        showNotice(text("sources.none.before") + *story + QLatin1Char('.'));
        co_return;
    }
    auto* sheet = new StoryDialog(this, QStringLiteral("story-sources-sheet"),
                                  text("sources.title") + *story, {text("common.close")}, true);
    sheet->addText(text("sources.text"), QStringLiteral("story-sources-text"));
    QPointer<StoryEditorScreen> self(this);
    // The cards appear in this fixed order, and a kind for which the story has no file gets no
    // card.
    for (const char* kind : {"TXT", "BGP", "SPL"}) {
        const QString path = files.value(QString::fromLatin1(kind));
        if (path.isEmpty())
            continue;
        auto* card =
            storyPanel(QStringLiteral("story-source-") + QString::fromLatin1(kind).toLower(),
                       sheet->body()->parentWidget());
        // Set on the card itself, so the rules reach its labels and buttons but nothing else on
        // the sheet.
        card->setStyleSheet(QStringLiteral("QFrame { background: #1B2754; border-radius: 12px; }"
                                           "QLabel { color: #E6ECFF; }"
                                           "QPushButton { background: #24336B; color: #F4F7FF; "
                                           "border: 1px solid #3A4C8C; border-radius: 9px; "
                                           "padding: 6px 12px; }"));
        auto* lines = new QVBoxLayout(card);
        auto* title = storyLabel(QStringLiteral("story-source-title"), card, "heading");
        title->setText(QString::fromLatin1(kind) + text("sources.file"));
        auto* where = storyLabel(QStringLiteral("story-source-path"), card);
        where->setText(path);
        where->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(title);
        lines->addWidget(where);
        auto* buttons = new QHBoxLayout;
        using Action = async::OwnedTask (StoryEditorScreen::*)(QString);
        // Makes one button that runs the given member function with the path of this card. All
        // three actions share one signature, which lets them be passed as a plain member pointer.
        const auto add = [&](const char* key, const QString& name, Action run) {
            auto* b = new QPushButton(text(key), card);
            b->setObjectName(name);
            // The click comes long after this loop step has ended, so the action and the path are
            // captured by value. The guarded pointer stops the call if the screen is gone by then.
            connect(b, &QPushButton::clicked, this, [self, run, path] {
                if (self)
                    ui::runOn(self, (self->*run)(path));
            });
            buttons->addWidget(b);
        };
        add("sources.open", QStringLiteral("story-source-open"),
            &StoryEditorScreen::openSourceFile);
        add("sources.reveal", QStringLiteral("story-source-reveal"),
            &StoryEditorScreen::revealSourceFile);
        add("sources.copy", QStringLiteral("story-source-copy"),
            &StoryEditorScreen::copySourcePath);
        buttons->addStretch(1);
        lines->addLayout(buttons);
        sheet->body()->addWidget(card);
    }
    // Takes up the spare height below the last card, so that the cards stay together at the top.
    sheet->body()->addStretch(1);
    sheet->open();
    // Waits on the state of the sheet and not on the widget, whose pointer is not used again after
    // this. Which button or press closed the sheet makes no difference.
    auto wait = support::ModalLayer::wait(sheet->state());
    co_await std::move(wait);
}

// Prefers the resolved path but falls back to the path as listed, so there is something to copy
// even for a file that cannot be resolved.
async::OwnedTask StoryEditorScreen::copySourcePath(QString path) {
    const std::optional<QString> resolved = services_->resolveSourcePath(path);
    QApplication::clipboard()->setText(resolved.value_or(path));
    showNotice(text("sources.copied"));
    // Nothing is awaited here; the co_return makes this a coroutine, so it returns the same task
    // type as the other two actions of a card.
    co_return;
}

// Stops with a notice when the path cannot be resolved to a real one. If revealing fails, the
// notice gives the resolved path, so the user can still find the file by hand.
async::OwnedTask StoryEditorScreen::revealSourceFile(QString path) {
    const std::optional<QString> resolved = services_->resolveSourcePath(path);
    if (!resolved) {
        showNotice(text("sources.unresolved") + path);
        co_return;
    }
    bool failed = false;
    try {
        auto reveal = services_->revealFile(*resolved);
        co_await std::move(reveal);
    } catch (...) {
        debugLog(QStringLiteral("Reveal source file failed: ") +
                 logErrorText(std::current_exception()));
        failed = true;
    }
    if (failed)
        showNotice(text("sources.path") + *resolved);
}

// Resolves the path as revealSourceFile() does, but here a failure to start is reported by a false
// result instead of an exception. The log and the notice both name the resolved path.
async::OwnedTask StoryEditorScreen::openSourceFile(QString path) {
    const std::optional<QString> resolved = services_->resolveSourcePath(path);
    if (!resolved) {
        showNotice(text("sources.unresolved") + path);
        co_return;
    }
    if (!services_->openFile(*resolved)) {
        debugLog(QStringLiteral("Open source file failed: the default application did not "
                                "start for ") +
                 *resolved);
        showNotice(text("sources.open.failed") + *resolved);
    }
    co_return;
}

// The dialog has a single button, and its answer is dropped because every way of closing it means
// the same.
async::OwnedTask StoryEditorScreen::showEditorHelp() {
    auto ask = askStoryDialog(this, QStringLiteral("story-help-dialog"), text("editor.help.title"),
                              text("editor.help.text"), {text("common.close")});
    co_await std::move(ask);
}

} // namespace tessaly::stories
