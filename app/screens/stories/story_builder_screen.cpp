/*
 * Shows a centre's own stories for one language and level, and lets the user create, edit and
 * delete them. The centre, the two filters, the list, an error and a loading flag are kept as
 * fields, and render and renderList draw the widgets from them. A change of centre or filter, a
 * saved story and a deletion all end in reload, which runs loadStories as a coroutine; a
 * generation counter makes a load that has been overtaken drop its result. The editor, the delete
 * question and the guides are coroutines too, started through ui::runOn.
 */
#include "app/screens/stories/story_builder_screen.h"

#include "app/core/log.h"
#include "app/core/screen_keys.h"
#include "app/core/user_errors.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/features/stories/story_draft.h"
#include "app/onboarding/assistant_widget.h"
#include "app/onboarding/coachmark_runner.h"
#include "app/screens/stories/stories_copy.h"
#include "app/screens/stories/story_dialogs.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::stories {

namespace {

// Tag put in square brackets before this screen's log lines, as in "[story-builder] delete failed:
// ".
const QString kBuilderLog = QStringLiteral("story-builder");

// A coroutine with nothing to wait for. The help actions must return a task, and this one lets
// them report back at once while the guide itself runs separately.
QCoro::Task<void> started() {
    co_return;
}

} // namespace

// Builds the widgets once, without most of their texts; render fills those in and runs again on a
// change of language. Throws std::invalid_argument when the services or their store are null, so
// the methods below use services_->store without a check.
StoryBuilderScreen::StoryBuilderScreen(std::shared_ptr<const StoryScreenServices> services,
                                       QString franchiseId, QString languageCode, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), franchiseId_(std::move(franchiseId)) {
    // Tests the member, because the parameter has been moved from and is empty by now.
    if (!services_ || !services_->store)
        throw std::invalid_argument("StoryBuilderScreen needs its services");
    // Comes before the first storyText call, since that looks up the language through this widget.
    ui::opensInLanguage(this, languageCode);
    setObjectName(QStringLiteral("story-builder"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(storyPageStyle(objectName()));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("story-builder-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 12, 16, 8);
    back_ = new QPushButton(content);
    back_->setObjectName(QStringLiteral("story-builder-back"));
    // Pops only while this screen is the page on top, so a click that arrives late cannot close
    // some other page. Without a navigator the button does nothing.
    connect(back_, &QPushButton::clicked, this, [this] {
        if (auto* nav = app::Navigator::of(this); nav && nav->currentPage() == this)
            nav->pop();
    });
    bar->addWidget(back_);
    barTitle_ = storyLabel(QStringLiteral("story-builder-bar-title"), content, "heading");
    bar->addWidget(barTitle_, 1);
    column->addLayout(bar);

    auto* scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("story-builder-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("story-builder-page"));
    // The selector names this one widget; a bare background rule would also apply to the widgets
    // inside it.
    page->setStyleSheet(QStringLiteral("QWidget#story-builder-page { background: transparent; }"));
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(16, 8, 16, 24);
    auto* main = storyPanel(QStringLiteral("story-builder-panel"), page);
    main->setMaximumWidth(980);
    outer->addWidget(main, 1, Qt::AlignTop);
    auto* layout = new QVBoxLayout(main);
    layout->setContentsMargins(22, 20, 22, 22);
    layout->setSpacing(12);

    heading_ = storyLabel(QStringLiteral("story-builder-heading"), main, "heading");
    heading_->setStyleSheet(QStringLiteral("font-size: 24px;"));
    intro_ = storyLabel(QStringLiteral("story-builder-intro"), main, "muted");
    layout->addWidget(heading_);
    layout->addWidget(intro_);

    create_ = new QPushButton(main);
    create_->setObjectName(QStringLiteral("story-builder-create"));
    create_->setCursor(Qt::PointingHandCursor);
    // A QPushButton takes its size hint from its own text and icon and not from a layout placed on
    // it. This one has no text of its own, so the fixed minimum makes the room for the labels.
    create_->setMinimumHeight(84);
    create_->setStyleSheet(QStringLiteral(
        "QPushButton#story-builder-create { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
        "stop:0 #3B5BDB, stop:1 #5F3DC4); border: none; border-radius: 16px; text-align: left; }"
        "QPushButton#story-builder-create:hover { border: 1px solid #C5D0FF; }"));
    auto* tile = new QHBoxLayout(create_);
    tile->setContentsMargins(18, 12, 18, 12);
    auto* icon = storyLabel(QStringLiteral("story-builder-create-icon"), create_);
    icon->setText(QStringLiteral("\U0001F4DD"));
    icon->setStyleSheet(QStringLiteral("font-size: 28px;"));
    tile->addWidget(icon);
    auto* words = new QVBoxLayout;
    createTitle_ = storyLabel(QStringLiteral("story-builder-create-title"), create_, "heading");
    createText_ = storyLabel(QStringLiteral("story-builder-create-text"), create_);
    words->addWidget(createTitle_);
    words->addWidget(createText_);
    tile->addLayout(words, 1);
    auto* arrow = storyLabel(QStringLiteral("story-builder-create-arrow"), create_);
    arrow->setText(QStringLiteral("\u2192"));
    arrow->setStyleSheet(QStringLiteral("font-size: 22px;"));
    tile->addWidget(arrow);
    // Lets the mouse through to the button, so the whole tile reacts as one surface.
    for (QLabel* l : {icon, createTitle_, createText_, arrow})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ties the guide anchor to this button. Both guides point at it, as does the assistant through
    // anchorKey.
    guideAnchor_.bind(create_);
    connect(create_, &QPushButton::clicked, this,
            [this] { ui::runOn(this, openEditor(std::nullopt)); });
    layout->addWidget(create_);

    libraryHeading_ = storyLabel(QStringLiteral("story-builder-library"), main, "heading");
    layout->addSpacing(6);
    layout->addWidget(libraryHeading_);

    auto* filters = new QHBoxLayout;
    languageBox_ = new QComboBox(main);
    languageBox_->setObjectName(QStringLiteral("story-builder-language"));
    levelBox_ = new QComboBox(main);
    levelBox_->setObjectName(QStringLiteral("story-builder-level"));
    refresh_ = new QPushButton(QStringLiteral("\u21BB"), main);
    refresh_->setObjectName(QStringLiteral("story-builder-refresh"));
    filters->addWidget(languageBox_, 1);
    filters->addWidget(levelBox_, 1);
    filters->addWidget(refresh_);
    layout->addLayout(filters);
    // activated comes only from the user's choice and not from setCurrentIndex, so refilling the
    // box in render does not start a load. The item's data is passed on, not its label, because
    // the label changes with the screen's language.
    connect(languageBox_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            selectLanguage(languageBox_->itemData(index).toString());
    });
    connect(levelBox_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            selectLevel(levelBox_->itemData(index).toString());
    });
    connect(refresh_, &QPushButton::clicked, this, [this] { reload(); });

    // The list has a host of its own, so renderList can clear its layout and leave the heading and
    // filters above it alone.
    auto* listHost = new QWidget(main);
    listHost->setObjectName(QStringLiteral("story-builder-list"));
    list_ = new QVBoxLayout(listHost);
    list_->setContentsMargins(0, 4, 0, 0);
    list_->setSpacing(10);
    layout->addWidget(listHost);
    layout->addStretch(1);

    onboarding::VessaAssistantWidget::Options help;
    help.area = onboarding::VessaAreaSummary{storyText(this, "builder.title"),
                                             storyText(this, "builder.area"),
                                             QStringLiteral("\U0001F4DA"), std::nullopt};
    help.helpSubtitle = storyText(this, "builder.help.subtitle");
    // The help actions are stored in the assistant, so they hold a guarded pointer that turns null
    // if the screen is destroyed.
    QPointer<StoryBuilderScreen> self(this);
    // Makes the action for one guide; the number is handed on to runGuide, where 0 means creating
    // a story and 1 means questions and saving.
    const auto guide = [self](int which) {
        return [self, which](QWidget*) {
            // The guide runs on the screen, so it ends with it.
            if (self)
                ui::runOn(self, self->runGuide(which));
            return started();
        };
    };
    help.helpActions = {
        {storyText(this, "builder.create"),
         storyText(this, "builder.help.create.text"),
         QStringLiteral("\U0001F4DD"),
         guide(0),
         {}},
        {storyText(this, "builder.help.questions"),
         storyText(this, "builder.help.questions.text"),
         QStringLiteral("\u2753"),
         guide(1),
         {}},
    };
    help.anchorKey = guideAnchor_;
    assistant_ = new onboarding::VessaAssistantWidget(content, std::move(help), this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(assistant_);

    // Bound only now because render touches the widgets made above. The direct calls after it draw
    // the first state and then start the first load.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { render(); });
    render();
    reload();
}

// Switches to another centre and drops the old centre's stories. The same id is ignored, so
// setting it again does not restart a load.
void StoryBuilderScreen::setFranchiseId(const QString& franchiseId) {
    if (franchiseId == franchiseId_)
        return;
    franchiseId_ = franchiseId;
    // Makes a load still running for the old centre out of date right here, whenever the new load
    // gets its turn to begin.
    ++generation_;
    stories_.clear();
    reload();
}

// Starts a load without waiting for it. Calls may overlap; the newest one decides what is shown.
void StoryBuilderScreen::reload() {
    ui::runOn(this, loadStories());
}

// Ignores an empty value and the language already chosen, so picking the same item again does not
// load twice. render is needed as well as reload, because the level box words its items by the
// story language.
void StoryBuilderScreen::selectLanguage(const QString& language) {
    if (language.isEmpty() || language == language_)
        return;
    language_ = language;
    render();
    reload();
}

void StoryBuilderScreen::selectLevel(const QString& level) {
    if (level.isEmpty() || level == level_)
        return;
    level_ = level;
    render();
    reload();
}

// Loads the stories for the current centre, language and level. It first puts the screen into its
// loading state, then waits for the store, then writes either error_ or stories_ and draws again.
async::OwnedTask StoryBuilderScreen::loadStories() {
    // Takes a number for this load. If load 7 is waiting for level 3 when the user picks level 4,
    // load 8 raises the counter; load 7 then compares 7 with 8 and stops.
    const int g = ++generation_;
    loading_ = true;
    error_.reset();
    stories_.clear();
    renderList();
    // The coroutine keeps its own reference, so the store stays alive through the wait.
    const std::shared_ptr<CentreStoryRepo> store = services_->store;
    QList<CentreStoryMeta> found;
    bool failed = false;
    // A centre the store does not accept is never listed; it goes straight to the error branch,
    // which gives it a text of its own.
    if (!store->acceptsCentre(franchiseId_)) {
        failed = true;
    } else {
        // Covers both the call and the wait, so an error thrown in either ends up in the same
        // handler.
        try {
            auto list = store->listStories(franchiseId_, language_, level_);
            found = co_await std::move(list);
        } catch (...) {
            debugLog(QStringLiteral("[") + kBuilderLog + QStringLiteral("] listing failed: ") +
                     logErrorText(std::current_exception()));
            failed = true;
        }
    }
    // Must come before any field is touched: the later load now owns loading_, error_ and
    // stories_, and will clear the progress bar itself.
    if (g != generation_)
        co_return;
    if (failed) {
        // Asks again whether the centre is accepted, to tell a failed listing from a centre that
        // cannot keep stories here.
        error_ = store->acceptsCentre(franchiseId_) ? storyText(this, "builder.failed")
                                                    : storyText(this, "builder.centre");
    } else {
        // Replacements of built-in stories are left out. If nothing else was found, the list
        // counts as empty and the "no stories yet" panel shows.
        for (const CentreStoryMeta& meta : found)
            if (!meta.isBuiltInOverride)
                stories_.append(meta);
    }
    // Cleared before drawing, because renderList looks at this flag first and would show only the
    // progress bar.
    loading_ = false;
    renderList();
}

// Opens the editor and waits until its page closes. Without a story it creates one under the
// current filters; with one, the story's own language, level and grade are used. The story is
// taken by value because the card that was clicked may be gone before the wait ends.
async::OwnedTask StoryBuilderScreen::openEditor(std::optional<CentreStoryMeta> meta) {
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        co_return;
    QVariantMap options{
        {QStringLiteral("franchiseId"), franchiseId_},
        {QStringLiteral("language"), meta ? meta->language : language_},
        {QStringLiteral("level"), meta ? meta->level : level_},
        {QStringLiteral("grade"), meta ? meta->grade : QString()},
        {QStringLiteral("builtInOverride"), meta ? meta->isBuiltInOverride : false},
    };
    // Only an edit carries the story itself along; a new story has no such entry in the options.
    if (meta)
        ui::putScreenArgument(options, kEditedStory, *meta);
    const app::RouteHandle handle = nav->pushScreen(QStringLiteral("StoryEditorScreen"), options);
    auto closed = handle.result();
    const QVariant result = co_await std::move(closed);
    // An empty result or false means there is nothing new to show, so the list stays as it is. A
    // plain true falls through to the reload.
    if (!result.isValid() || result.isNull() ||
        (result.metaType() == QMetaType::fromType<bool>() && !result.toBool()))
        co_return;
    // Moves the filters to where the story was saved. With English level 3 chosen and a story
    // saved as Afrikaans level 5, the list that follows is Afrikaans level 5. The fields are set
    // directly so that both changes share the one reload below.
    if (result.metaType() == QMetaType::fromType<StoryBuilderSaveResult>()) {
        const auto saved = result.value<StoryBuilderSaveResult>();
        language_ = normalizeStoryLanguage(saved.language);
        level_ = saved.level;
        render();
    }
    reload();
}

// Asks first, then deletes and reports the outcome. The story is a copy held by the coroutine,
// since a redraw during the wait can remove the card it came from.
async::OwnedTask StoryBuilderScreen::deleteStory(CentreStoryMeta meta) {
    auto ask = askStoryDialog(
        this, QStringLiteral("story-delete-dialog"), storyText(this, "builder.delete.title"),
        storyText(this, "builder.delete.before") + QLatin1Char('"') + meta.name + QLatin1Char('"') +
            storyText(this, "builder.delete.after"),
        {storyText(this, "common.cancel"), storyText(this, "common.delete")});
    const std::optional<int> answer = co_await std::move(ask);
    // Answers follow the order of the buttons: 0 is Cancel, 1 is Delete. A dialog closed without
    // an answer gives an empty optional, which also differs from 1, so only Delete goes on.
    if (answer != 1)
        co_return;
    std::optional<QString> failure;
    CentreStoryDeleted deleted;
    try {
        auto remove = services_->store->deleteStory(franchiseId_, meta);
        deleted = co_await std::move(remove);
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(QStringLiteral("[") + kBuilderLog + QStringLiteral("] delete failed: ") +
                 logErrorText(e));
        // Only the text is kept, so the notice can be shown after the handler has ended.
        failure = userErrorText(e);
    }
    if (failure) {
        // Messages of the story store that have a row in the table are translated; others show as
        // they came. The list is not reloaded after a failure.
        showNotice(storyText(this, "builder.delete.failed") + storyMessage(this, *failure));
        co_return;
    }
    // The order matters when both flags are false: that the centre's copy remains, and the story
    // will show again, is told before the unsent review note. All three outcomes go on to the
    // reload.
    if (!deleted.removedFromCentre)
        showNotice(storyText(this, "builder.deleted.local"));
    else if (!deleted.reviewSent)
        showNotice(storyText(this, "builder.deleted") + meta.name +
                   storyText(this, "review.unsent"));
    else
        showNotice(storyText(this, "builder.deleted") + meta.name);
    reload();
}

// Runs a guide of one step on the create button, with the texts chosen by number. They are looked
// up when the guide starts, so they are in the screen's language at that moment.
async::OwnedTask StoryBuilderScreen::runGuide(int which) {
    onboarding::CoachmarkStep step;
    step.target = guideAnchor_;
    step.title = storyText(this, which == 0 ? "builder.create" : "builder.help.questions");
    step.body =
        storyText(this, which == 0 ? "builder.help.create.guide" : "builder.help.questions.guide");
    step.missingText = storyText(this, "builder.help.missing");
    auto run = onboarding::CoachmarkRunner::runSequence(this, {step});
    co_await std::move(run);
}

// Uses the notice host found for this screen, or makes one with the screen as its parent, which
// then deletes it. Good and bad news stay up equally long.
void StoryBuilderScreen::showNotice(const QString& text) {
    ui::SnackBarHost* host = ui::SnackBarHost::of(this);
    if (!host)
        host = new ui::SnackBarHost(this);
    host->showNotice(text, ui::kFailureNoticeMs);
}

// Sets every text that depends on the language and refills both filter boxes from language_ and
// level_. It fetches nothing, so it can run at any time after the widgets exist.
void StoryBuilderScreen::render() {
    back_->setText(QStringLiteral("\u2190 ") + storyText(this, "common.back"));
    barTitle_->setText(storyText(this, "builder.title"));
    heading_->setText(storyText(this, "builder.title"));
    intro_->setText(storyText(this, "builder.intro"));
    createTitle_->setText(storyText(this, "builder.create"));
    createText_->setText(storyText(this, "builder.create.text"));
    // The tile's words are on separate labels, so the button needs a name of its own for screen
    // readers.
    create_->setAccessibleName(storyText(this, "builder.create"));
    libraryHeading_->setText(storyText(this, "builder.library"));
    refresh_->setToolTip(storyText(this, "builder.refresh"));
    refresh_->setAccessibleName(storyText(this, "builder.refresh"));
    {
        // Clearing and refilling would send out index changes for half-built contents. The braces
        // end the blocking as soon as the box is complete.
        const QSignalBlocker block(languageBox_);
        languageBox_->clear();
        for (const char* language : {"English", "Afrikaans"})
            languageBox_->addItem(storyText(this, (std::string("language.") + language).c_str()),
                                  QString::fromLatin1(language));
        // Finds the item by its data, which stays "English" even where the label reads "Engels".
        languageBox_->setCurrentIndex(languageBox_->findData(language_));
    }
    {
        const QSignalBlocker block(levelBox_);
        levelBox_->clear();
        // The level's wording follows the chosen story language first: with Afrikaans stories, an
        // English screen shows "VLAK 3". Otherwise it follows the screen, giving "Level 3" or
        // "Vlak 3".
        const bool afrikaans = language_ == QLatin1String("Afrikaans");
        for (int n = 0; n <= 13; ++n)
            levelBox_->addItem(
                (afrikaans ? QStringLiteral("VLAK") : storyText(this, "level.word")) +
                    QLatin1Char(' ') + QString::number(n),
                QString::number(n));
        // The data are the strings "0" to "13", the same form as level_. For any other value
        // findData gives -1 and the box shows no choice.
        levelBox_->setCurrentIndex(levelBox_->findData(level_));
    }
    renderList();
}

// Draws exactly one of four states, tested in this order: loading, error, empty, cards. The old
// contents are cleared first, so it can be called again at any time.
void StoryBuilderScreen::renderList() {
    clearStoryLayout(list_);
    QWidget* host = list_->parentWidget();
    if (loading_) {
        auto* busy = new QProgressBar(host);
        busy->setObjectName(QStringLiteral("story-builder-loading"));
        // Equal minimum and maximum make the bar a moving busy sign, as the length of the load is
        // not known.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setMaximumHeight(6);
        list_->addWidget(busy);
        return;
    }
    if (error_) {
        auto* box = storyPanel(QStringLiteral("story-builder-error"), host);
        auto* line = new QVBoxLayout(box);
        auto* text = storyLabel(QStringLiteral("story-builder-error-text"), box, "error");
        text->setText(storyText(this, "builder.error") + *error_);
        line->addWidget(text);
        list_->addWidget(box);
        return;
    }
    if (stories_.isEmpty()) {
        auto* box = storyPanel(QStringLiteral("story-builder-empty"), host);
        auto* line = new QVBoxLayout(box);
        line->setContentsMargins(18, 18, 18, 18);
        auto* icon = storyLabel(QStringLiteral("story-builder-empty-icon"), box);
        icon->setText(QStringLiteral("\U0001F4DA"));
        icon->setStyleSheet(QStringLiteral("font-size: 30px;"));
        auto* title = storyLabel(QStringLiteral("story-builder-empty-title"), box, "heading");
        title->setText(storyText(this, "builder.empty"));
        auto* text = storyLabel(QStringLiteral("story-builder-empty-text"), box, "muted");
        text->setText(storyText(this, "builder.empty.text"));
        for (QLabel* l : {icon, title, text})
            line->addWidget(l);
        list_->addWidget(box);
        return;
    }
    for (int i = 0; i < stories_.size(); ++i) {
        // A copy, because the buttons below keep the story while loadStories empties stories_.
        const CentreStoryMeta meta = stories_[i];
        auto* card = storyPanel(QStringLiteral("story-card-%1").arg(i), host);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 12, 12);
        auto* book = storyLabel(QStringLiteral("story-card-icon"), card);
        book->setText(QStringLiteral("\U0001F4D6"));
        book->setStyleSheet(QStringLiteral("font-size: 26px;"));
        row->addWidget(book, 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        auto* name = storyLabel(QStringLiteral("story-card-name"), card, "heading");
        name->setText(meta.name);
        lines->addWidget(name);
        auto* chips = new QHBoxLayout;
        QStringList chipTexts{meta.language, storyText(this, "builder.chip.level") + meta.level};
        // A grade of nothing but spaces gets no chip. An English story at level 3 with grade 4
        // gets three: English, Level 3, Grade 4.
        if (!meta.grade.trimmed().isEmpty())
            chipTexts << storyText(this, "builder.chip.grade") + meta.grade;
        for (int c = 0; c < chipTexts.size(); ++c) {
            auto* chip = storyLabel(QStringLiteral("story-card-chip-%1").arg(c), card);
            chip->setText(chipTexts[c]);
            chip->setWordWrap(false);
            chip->setStyleSheet(QStringLiteral("background: #24336B; color: #DCE4FF; "
                                               "border-radius: 9px; padding: 2px 9px;"));
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        lines->addLayout(chips);
        auto* slug = storyLabel(QStringLiteral("story-card-slug"), card, "muted");
        slug->setText(storyText(this, "builder.slug") + meta.slug);
        slug->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* updated = storyLabel(QStringLiteral("story-card-updated"), card, "muted");
        // Converted to local time before the day is taken: 23:30 UTC shows as the next day two
        // hours further east.
        updated->setText(storyText(this, "builder.updated") +
                         meta.updatedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
        lines->addWidget(slug);
        lines->addWidget(updated);
        row->addLayout(lines, 1);
        auto* edit = new QPushButton(QStringLiteral("\u270E"), card);
        edit->setObjectName(QStringLiteral("story-card-edit"));
        edit->setToolTip(storyText(this, "builder.edit"));
        // Each card's button has the same symbol, so the story's name is added to tell them apart
        // in a screen reader.
        edit->setAccessibleName(storyText(this, "builder.edit") + QStringLiteral(": ") + meta.name);
        auto* remove = new QPushButton(QStringLiteral("\U0001F5D1"), card);
        remove->setObjectName(QStringLiteral("story-card-delete"));
        remove->setToolTip(storyText(this, "builder.delete"));
        remove->setAccessibleName(storyText(this, "builder.delete") + QStringLiteral(": ") +
                                  meta.name);
        // The handlers hold their own copy of the story and hand it to the coroutine by value, so
        // neither relies on its position in the list.
        connect(edit, &QPushButton::clicked, this,
                [this, meta] { ui::runOn(this, openEditor(meta)); });
        connect(remove, &QPushButton::clicked, this,
                [this, meta] { ui::runOn(this, deleteStory(meta)); });
        row->addWidget(edit, 0, Qt::AlignTop);
        row->addWidget(remove, 0, Qt::AlignTop);
        list_->addWidget(card);
    }
}

} // namespace tessaly::stories
