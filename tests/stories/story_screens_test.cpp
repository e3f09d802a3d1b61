/*
 * Drives the story builder and editor through real widget clicks and checks what the user sees
 * against what the story store and cloud fake hold. A fixture wires fake screen services into a
 * registry and a navigator, and the tests push screens by name, press buttons found by object
 * name, and read back dialogs, notices, saved files and store records. The fakes read fixture
 * fields when they are called, so a test sets those fields before the step that uses them. Screens
 * work asynchronously, so results are awaited with waitUntil before they are checked; asserting
 * straight after a press would race with the work it started.
 */
#include "app/features/stories/story_formats.h"
#include "app/screens/stories/story_builder_screen.h"
#include "app/screens/stories/story_dialogs.h"
#include "app/screens/stories/story_editor_screen.h"
#include "app/screens/stories/story_screens.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "tests/stories/story_store_fixture.h"
#include "tests/support/coro.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaly::stories::test {
namespace {

using tessaly::cloud::CloudFault;
using tessaly::test::pump;
using tessaly::test::waitUntil;

// Adds a shown navigator and faked services to the store fixture. Helpers that return a pointer
// give null when nothing turned up in time, so tests assert on the result before using it.
class StoryScreensTest : public StoryStoreTest {
protected:
    // The base set-up runs first because repo() and the cloud fake come from it. The services are
    // then registered before any screen is pushed, as a screen gets them through the context when
    // it is built.
    void SetUp() override {
        StoryStoreTest::SetUp();
        clock = QDateTime::currentDateTime();
        auto made = std::make_shared<StoryScreenServices>();
        StoryScreenServices* s = made.get();
        store = repo();
        s->store = store;
        // This identity ends up in saved records: the Afrikaans test reads "Nomsa Dube" and
        // "admin" back from the JSON file.
        s->editor = []() -> QCoro::Task<StoryEditorIdentity> {
            co_return StoryEditorIdentity{tessaly::s("staff-1"), tessaly::s("Nomsa Dube"),
                                          tessaly::s("admin")};
        };
        // Ignores both arguments and returns the whole map, so a test gets the same built-in
        // stories whatever language and level the editor asks for.
        s->builtInStories = [this](QString,
                                   QString) -> QCoro::Task<QMap<QString, BuiltInStoryFiles>> {
            QMap<QString, BuiltInStoryFiles> stories = builtIns;
            co_return stories;
        };
        // A path without an entry throws, which is how a test makes an asset unreadable: list it
        // in builtIns but leave it out of builtInTexts.
        s->readStoryFile = [this](QString path) -> QCoro::Task<QString> {
            if (!builtInTexts.contains(path))
                throw TessalyException(tessaly::s("Unable to load asset: ") + path);
            QString text = builtInTexts.value(path);
            co_return text;
        };
        // Paths resolve only when listed in resolvable, and then gain a "/disk/" prefix:
        // "assets/LEVEL2/ RIVER .TXT" becomes "/disk/assets/LEVEL2/ RIVER .TXT". The prefix lets a
        // test tell a resolved path from the asset path it came from.
        s->resolveSourcePath = [this](QString path) -> std::optional<QString> {
            return resolvable.contains(path) ? std::optional<QString>(tessaly::s("/disk/") + path)
                                             : std::nullopt;
        };
        s->revealFile = [this](QString path) -> QCoro::Task<void> {
            revealed << path;
            co_return;
        };
        // Records the path, then reports failure, so pressing Open in these tests leads to the
        // "Could not open" notice and starts no outside program.
        s->openFile = [this](QString path) {
            opened << path;
            return false;
        };
        // Stands in for the file picker: whatever a test put in picked counts as the user's
        // choice, and no native dialog blocks the run.
        s->chooseFiles = [this](QString) { return picked; };
        services = made;
        registerStoryScreens(registry);
        screenServices.put(kStoryScreenServices, services);
        // The context keeps a plain pointer to a fixture member, so screens must be gone before
        // the fixture is. TearDown sees to that.
        context.services = &screenServices;
        // The second factory builds screens by registered name. It dereferences the lookup without
        // a check, so a test may push only names that registerStoryScreens has put in the
        // registry.
        nav = std::make_unique<app::Navigator>(
            [](const app::RouteSettings&) { return new QWidget; },
            [this](const QString& screen, const QVariantMap& options) {
                return (*registry.find(screen))(context, options);
            });
        // A blank page lies at the bottom so that an editor pushed directly has something to
        // return to; tests detect a finished save by the current page no longer being the editor.
        nav->push([] { return new QWidget; });
        nav->resize(1280, 720);
        // The window has to be shown, since dialog() and several checks rely on isVisible(), which
        // is false for children of a hidden window.
        nav->show();
    }
    // The scope goes first because it may hold the navigator. The short pump then lets queued
    // events run while the store and the cloud fake still exist, before the base class takes them
    // down.
    void TearDown() override {
        scope.reset();
        nav.reset();
        pump(20);
        StoryStoreTest::TearDown();
    }

    // Where dialogs and notices go: the window of the shown screens.
    QWidget* root() const { return scope ? scope.get() : static_cast<QWidget*>(nav.get()); }
    // Opens the builder without a language or level, so it starts on its defaults, English and
    // level 1, and returns once the first listing has ended. EXPECT is used because a gtest ASSERT
    // cannot appear in a function that returns a value.
    StoryBuilderScreen* openBuilder() {
        nav->pushScreen(s("StoryBuilderScreen"), {{s("franchiseId"), kCentre}});
        auto* builder = qobject_cast<StoryBuilderScreen*>(nav->currentPage());
        EXPECT_TRUE(builder);
        EXPECT_TRUE(waitUntil([&] { return !builder->isLoading(); }));
        return builder;
    }
    // The editor may be pushed some event loop turns after the click, so this polls. The predicate
    // assigns and tests in one go, leaving the last cast result in editor, or null on a timeout.
    StoryEditorScreen* editorOnTop() {
        StoryEditorScreen* editor = nullptr;
        waitUntil([&] { return (editor = qobject_cast<StoryEditorScreen*>(nav->currentPage())); });
        return editor;
    }
    // Polls for a visible widget of this type and name. The visibility check matters when a test
    // opens the same dialog twice: a closed one may still be in the widget tree and must not be
    // taken for the new one.
    template <class T = StoryDialog> T* dialog(const QString& name) {
        T* found = nullptr;
        waitUntil([&] {
            for (T* d : root()->findChildren<T*>(name))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    // The text of the current snack bar, or an empty string when no host exists yet, so polling it
    // is fine before the first notice.
    QString notice() {
        auto* host = root()->findChild<ui::SnackBarHost*>();
        return host ? host->currentText() : QString();
    }
    // Selects by item data, not by label, so it works in both languages. setCurrentIndex does not
    // emit activated, the signal Qt sends for a user's choice, so it is emitted by hand. A failed
    // ASSERT here leaves just this helper, and the test goes on.
    static void choose(QComboBox* box, const QString& data) {
        const int index = box->findData(data);
        ASSERT_GE(index, 0) << data.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
        pump(0);
    }
    // Clicks the middle of the widget through Qt's event path and then runs the events already
    // queued. Work that takes longer, such as a save or a cloud call, still needs a waitUntil.
    static void press(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        pump(0);
    }
    // Writes straight to the store without the editor, with one spelling word. isOverride marks
    // the record as a replacement for a built-in story, which the builder is expected to leave out
    // of its list.
    void saveQuick(const QString& slug, const QString& name, const QString& level,
                   bool isOverride = false) {
        auto r = request(meta(slug, name, level), s("text"), {s("a")});
        r.audit.isBuiltInOverride = isOverride;
        run(store->saveStory(r));
    }
    // A clean draft: a name, a text, a word and one question.
    void fillDraft(StoryEditorScreen* editor, const QString& name) {
        // The values are picked to raise no warning: single spaces, two different words, and one
        // question added below. With any of these broken, Save would stop at the warnings dialog
        // and callers waiting for the editor to close would time out.
        editor->nameField()->setText(name);
        editor->storyField()->setPlainText(s("The red kite flew."));
        editor->spellingField()->setPlainText(s("kite\nred"));
        press(editor->findChild<QPushButton*>(s("story-editor-add-question")));
        auto* q = dialog<StoryQuestionDialog>(s("story-question-dialog"));
        ASSERT_TRUE(q);
        q->promptField()->setPlainText(s("What flew?"));
        q->optionField(0)->setText(s("A kite"));
        q->optionField(1)->setText(s("A cat"));
        // In these dialogs button 0 cancels and button 1 confirms. The question reaches the editor
        // after the dialog closes, hence the wait.
        press(q->button(1));
        ASSERT_TRUE(waitUntil([&] { return editor->questions().size() == 1; }));
    }

    // Shared with the services, so a test can save or load directly and see the same data as the
    // screens.
    std::shared_ptr<CentreStoryRepo> store;
    std::shared_ptr<StoryScreenServices> services;
    ui::ScreenRegistry registry;
    ui::ScreenServices screenServices;
    ui::ScreenContext context;
    // Declared after the registry, services and context it uses. Members are destroyed in reverse
    // order, so it goes before them even if TearDown did not reset it.
    std::unique_ptr<app::Navigator> nav;
    std::unique_ptr<QWidget> scope; // holds the navigator when a test wants a language
    // Maps a story name to its asset paths by type: TXT for the text, BGP for the questions, SPL
    // for the spelling words.
    QMap<QString, BuiltInStoryFiles> builtIns;
    QMap<QString, QString> builtInTexts;
    QStringList resolvable, revealed, opened, picked;
};

TEST_F(StoryScreensTest, TheBuilderListsTheCentresOwnStoriesOfOneLevel) {
    saveQuick(s("KITE"), s("Kite"), s("1"));
    // Saved at the same level as KITE, so only the override flag can explain its absence from the
    // list.
    saveQuick(s("RIVER"), s("River"), s("1"), true);
    StoryBuilderScreen* builder = openBuilder();
    ASSERT_EQ(builder->stories().size(), 1) << "the built-in override is not listed";
    EXPECT_EQ(builder->stories()[0].slug, s("KITE"));
    auto* card = builder->findChild<QWidget*>(s("story-card-0"));
    ASSERT_TRUE(card);
    // Chips are collected by name prefix and compared as a whole list, so an extra chip, such as
    // one for a missing grade, fails the test as much as a lost one.
    QStringList chips;
    for (auto* l : card->findChildren<QLabel*>())
        if (l->objectName().startsWith(s("story-card-chip-")))
            chips << l->text();
    EXPECT_EQ(chips, (QStringList{s("English"), s("Level 1")})) << "no grade, no grade chip";
    EXPECT_EQ(card->findChild<QLabel*>(s("story-card-slug"))->text(), s("Slug: KITE"));

    // No story was saved at level 0, so the switch must clear the old card and put the empty state
    // in its place.
    choose(builder->levelChoice(), s("0"));
    ASSERT_TRUE(waitUntil([&] { return !builder->isLoading(); }));
    EXPECT_EQ(builder->level(), s("0"));
    EXPECT_TRUE(builder->stories().isEmpty());
    EXPECT_TRUE(builder->findChild<QWidget*>(s("story-builder-empty")));
}

TEST_F(StoryScreensTest, OnlyTheLastOfTwoQuickLevelSwitchesIsShown) {
    saveQuick(s("TWO"), s("Two"), s("2"));
    saveQuick(s("THREE"), s("Three"), s("3"));
    StoryBuilderScreen* builder = openBuilder();
    // The fault applies to the next listing request alone: level 2 takes it and waits 700 ms,
    // while level 3, asked for right after, is answered at once. It is set after openBuilder so
    // that the first listing does not use it up.
    server.failNext("GET", "centre_stories", CloudFault::delay(700));
    choose(builder->levelChoice(), s("2"));
    choose(builder->levelChoice(), s("3"));
    ASSERT_TRUE(waitUntil([&] { return !builder->isLoading(); }));
    // Waiting 900 ms outlasts the 700 ms delay, so the late level 2 answer has come in before the
    // checks. Without this wait the test would pass even if that answer later replaced level 3's
    // list.
    pump(900); // the slow listing of level 2 ends now
    ASSERT_EQ(builder->stories().size(), 1);
    EXPECT_EQ(builder->stories()[0].slug, s("THREE"));
    EXPECT_FALSE(builder->isLoading());
}

TEST_F(StoryScreensTest, DeletingAsksFirstAndCancelKeepsEverything) {
    saveQuick(s("KITE"), s("Kite"), s("1"));
    StoryBuilderScreen* builder = openBuilder();
    // The text file on disk is the proof of deletion: it must survive both ways of cancelling and
    // disappear only after the confirm button.
    const QString txt = QDir(storyFolder(s("EN"), s("1"))).filePath(s("KITE.TXT"));

    press(builder->findChild<QPushButton*>(s("story-card-delete")));
    StoryDialog* ask = dialog(s("story-delete-dialog"));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->titleLabel()->text(), s("Delete story?"));
    EXPECT_EQ(ask->findChild<QLabel*>(s("story-delete-dialog-text"))->text(),
              s("Remove \"Kite\" and its files? This cannot be undone."));
    press(ask->button(0));
    pump(50);
    EXPECT_TRUE(QFileInfo::exists(txt));
    ask = nullptr;

    press(builder->findChild<QPushButton*>(s("story-card-delete")));
    ask = dialog(s("story-delete-dialog"));
    ASSERT_TRUE(ask);
    QTest::keyClick(ask, Qt::Key_Escape);
    pump(50);
    EXPECT_TRUE(QFileInfo::exists(txt)) << "closing it another way is a cancel";

    press(builder->findChild<QPushButton*>(s("story-card-delete")));
    ask = dialog(s("story-delete-dialog"));
    ASSERT_TRUE(ask);
    press(ask->button(1));
    // Two waits, because the file goes first and the builder lists again afterwards; checking the
    // list straight away could still see the old card.
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(txt); }));
    ASSERT_TRUE(waitUntil([&] { return builder->stories().isEmpty() && !builder->isLoading(); }));
    EXPECT_EQ(notice(), s("Deleted Kite"));
}

// With the cloud away the story goes from this device only, and the builder says the centre
// will show it again.
TEST_F(StoryScreensTest, ADeletionTheCentreMissedSaysItWillShowAgain) {
    saveQuick(s("KITE"), s("Kite"), s("1"));
    StoryBuilderScreen* builder = openBuilder();
    ASSERT_TRUE(waitUntil([&] { return builder->stories().size() == 1; }));
    // The cloud is turned off only after the story was saved and listed, so a copy exists in both
    // places and the deletion can reach just the local one.
    cloudReady = false;
    press(builder->findChild<QPushButton*>(s("story-card-delete")));
    StoryDialog* ask = dialog(s("story-delete-dialog"));
    ASSERT_TRUE(ask);
    press(ask->button(1));
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), s("Deleted on this device; the centre's copy could not be removed, so it "
                          "will show again when the centre is reachable."));
    // The three checks pin the split state: the cloud copy remains, the local file is gone, and
    // the list is empty as long as the cloud cannot supply the story.
    EXPECT_TRUE(stored(cloudStoryPath(s("KITE"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(storyFolder(s("EN"), s("1"))).filePath(s("KITE.TXT"))));
    ASSERT_TRUE(waitUntil([&] { return !builder->isLoading(); }));
    EXPECT_TRUE(builder->stories().isEmpty());

    // Back online the centre's copy is listed again, as the message said.
    cloudReady = true;
    // Nothing is saved again before the refresh, so the one story that reappears can only come
    // from the cloud copy.
    press(builder->findChild<QPushButton*>(s("story-builder-refresh")));
    ASSERT_TRUE(waitUntil([&] { return !builder->isLoading() && builder->stories().size() == 1; }));
}

// The builder opens on English level 1, but after the save it must show the language and level
// chosen in the editor. Otherwise the new story would be missing from the list the user returns
// to.
TEST_F(StoryScreensTest, AStorySavedUnderAfrikaansLevelThreeComesBackThere) {
    StoryBuilderScreen* builder = openBuilder();
    press(builder->createTile());
    StoryEditorScreen* editor = editorOnTop();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->findChild<QLabel*>(s("story-editor-title"))->text(), s("Create Story"));
    choose(editor->languageChoice(), s("Afrikaans"));
    choose(editor->levelChoice(), s("3"));
    EXPECT_EQ(editor->levelChoice()->currentText(), s("VLAK 3"));
    fillDraft(editor, s("Die Rooi Vlieër"));
    press(editor->saveButton());
    ASSERT_TRUE(waitUntil([&] { return nav->currentPage() == builder; }));
    ASSERT_TRUE(waitUntil([&] { return !builder->isLoading() && builder->stories().size() == 1; }));
    EXPECT_EQ(builder->language(), s("Afrikaans"));
    EXPECT_EQ(builder->levelChoice()->currentText(), s("VLAK 3"));
    EXPECT_EQ(builder->stories()[0].name, s("Die Rooi Vlieër"));
    // The slug is the centre's prefix, the level and the name in capitals, with characters outside
    // plain letters replaced by underscores: "Die Rooi Vlieër" at level 3 gives
    // RIVERSIDE_L3_DIE_ROOI_VLIE_R, where the ë has become "_". The display name above keeps its
    // ë.
    EXPECT_EQ(builder->stories()[0].slug, s("RIVERSIDE_L3_DIE_ROOI_VLIE_R"));
    EXPECT_EQ(notice(), s("Saved Die Rooi Vlieër"));
    const Json record = Json::parse(fileBytes(
        QDir(storyFolder(s("AF"), s("3"))).filePath(s("RIVERSIDE_L3_DIE_ROOI_VLIE_R.JSON"))));
    EXPECT_EQ(record["last_edited_by_name"], "Nomsa Dube");
    EXPECT_EQ(record["last_edited_by_role"], "admin");
}

TEST_F(StoryScreensTest, WithTheCloudAwayTheSaveSaysItStayedHere) {
    // Made unreachable before the builder opens, so the first listing and the one after the save
    // both have to manage with local data. The longer 15-second limits leave room for cloud calls
    // that must fail first.
    server.setReachable(false);
    StoryBuilderScreen* builder = openBuilder();
    press(builder->createTile());
    StoryEditorScreen* editor = editorOnTop();
    ASSERT_TRUE(editor);
    fillDraft(editor, s("The Red Kite"));
    press(editor->saveButton());
    ASSERT_TRUE(waitUntil([&] { return nav->currentPage() == builder; }, 15000));
    EXPECT_EQ(notice(), s("Saved on this device; not yet shared with your centre."));
    ASSERT_TRUE(waitUntil([&] { return !builder->isLoading(); }, 15000));
    EXPECT_EQ(builder->stories().size(), 1);
}

TEST_F(StoryScreensTest, WarningsComeInOrderAndSaveAnywaySaves) {
    nav->pushScreen(
        s("StoryEditorScreen"),
        {{s("franchiseId"), kCentre}, {s("language"), s("English")}, {s("level"), s("2")}});
    StoryEditorScreen* editor = editorOnTop();
    ASSERT_TRUE(editor);
    // An empty name and text are hard errors shown beside the fields. They stop the save before it
    // starts, unlike the warnings below, which the user may override.
    press(editor->saveButton());
    EXPECT_TRUE(editor->findChild<QLabel*>(s("story-editor-name-error"))->isVisible());
    EXPECT_TRUE(editor->findChild<QLabel*>(s("story-editor-text-error"))->isVisible());
    EXPECT_FALSE(editor->isSaving());

    // One draft that trips the four warnings together: two spaces after "One", five line breaks in
    // a row, no question, and repeated words. Case is ignored, so words three to five (cat, Dog,
    // cat) are repeats; the message names each spelling once, with Dog ahead of cat.
    editor->nameField()->setText(s("Gaps"));
    editor->storyField()->setPlainText(s("One  two.\n\n\n\n\nEnd"));
    editor->spellingField()->setPlainText(s("Cat\ndog\ncat\nDog\ncat"));
    press(editor->saveButton());
    StoryDialog* warnings = dialog(s("story-warnings-dialog"));
    ASSERT_TRUE(warnings);
    EXPECT_EQ(warnings->titleLabel()->text(), s("Fix Story Before Saving"));
    EXPECT_EQ(warnings->findChild<QLabel*>(s("story-warnings-dialog-text"))->text(),
              s("Remove duplicate spelling words: Dog, cat\n\n"
                "Add at least one comprehension question.\n\n"
                "Story text has repeated spaces. Clean spacing before saving.\n\n"
                "Story text has large blank gaps. Clean spacing before saving."));
    press(warnings->button(0));
    // The save stays in progress while the dialog is open. Waiting for it to end makes sure the
    // store check below looks at the final state, not at a save still on its way.
    ASSERT_TRUE(waitUntil([&] { return !editor->isSaving(); }));
    EXPECT_EQ(nav->currentPage(), editor) << "cancel keeps the draft open";
    EXPECT_TRUE(run(store->listStories(kCentre, s("English"), s("2"))).isEmpty());

    press(editor->saveButton());
    warnings = dialog(s("story-warnings-dialog"));
    ASSERT_TRUE(warnings);
    press(warnings->button(1));
    ASSERT_TRUE(waitUntil([&] { return nav->currentPage() != editor; }));
    // Saving anyway must not tidy the draft: the double space and blank lines come back, and all
    // five spelling words are kept, repeats included.
    const auto loaded =
        run(store->loadStory(kCentre, s("English"), s("2"), s("RIVERSIDE_L2_GAPS")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->storyText, s("One  two.\n\n\n\n\nEnd")) << "saved as typed";
    EXPECT_EQ(loaded->spellingWords.size(), 5);
}

TEST_F(StoryScreensTest, TheQuestionDialogKeepsTheChosenAnswer) {
    nav->pushScreen(s("StoryEditorScreen"), {{s("franchiseId"), kCentre}});
    StoryEditorScreen* editor = editorOnTop();
    ASSERT_TRUE(editor);
    press(editor->findChild<QPushButton*>(s("story-editor-add-question")));
    auto* q = dialog<StoryQuestionDialog>(s("story-question-dialog"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->titleLabel()->text(), s("Add Question"));
    // The spaces around the prompt check trimming. Option 1 is left blank between filled ones and
    // chosen as correct, so there are enough options yet the answer points at nothing.
    q->promptField()->setPlainText(s(" Which? "));
    q->optionField(0)->setText(s("A1"));
    q->optionField(2)->setText(s("C1"));
    q->optionField(3)->setText(s("D1"));
    q->correctChoice()->setCurrentIndex(1);
    press(q->button(1));
    EXPECT_TRUE(q->isVisible()) << "a blank chosen option keeps the dialog open";
    EXPECT_EQ(q->notice()->text(),
              s("The correct option is blank. Fill it in or choose another correct option."));
    // The blank option is still the chosen one here, but the message is now about the prompt, so
    // the prompt and option count are checked before the correct answer.
    q->promptField()->setPlainText(s(" "));
    press(q->button(1));
    EXPECT_EQ(q->notice()->text(), s("Please add a prompt and at least 2 options"));
    q->promptField()->setPlainText(s(" Which? "));
    // Choosing field 2 means C1. Blank field 1 is dropped on saving, leaving A1, C1, D1, so the
    // stored index must move from 2 to 1, shown as "B" on the card. Keeping 2 would mark D1 as
    // correct.
    q->correctChoice()->setCurrentIndex(2);
    press(q->button(1));
    ASSERT_TRUE(waitUntil([&] { return editor->questions().size() == 1; }));
    const CentreStoryQuestion saved = editor->questions()[0];
    EXPECT_EQ(saved.prompt, s("Which?"));
    EXPECT_EQ(saved.options, (QStringList{s("A1"), s("C1"), s("D1")}));
    EXPECT_EQ(saved.correctIndex, 1) << "still C1";
    EXPECT_EQ(editor->findChild<QLabel*>(s("story-question-card-correct"))->text(),
              s("Correct: B"));

    // Editing replaces it in place; the delete button removes it at once.
    press(editor->findChild<QPushButton*>(s("story-question-card-edit")));
    q = dialog<StoryQuestionDialog>(s("story-question-dialog"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->titleLabel()->text(), s("Edit Question"));
    // The dialog reopens with the compacted options, so C1 now sits in field 1 and not in field 2
    // where it was typed.
    EXPECT_EQ(q->optionField(1)->text(), s("C1"));
    q->optionField(1)->setText(s("C2"));
    press(q->button(1));
    ASSERT_TRUE(waitUntil([&] { return editor->questions()[0].options[1] == s("C2"); }));
    EXPECT_EQ(editor->questions().size(), 1);
    press(editor->findChild<QPushButton*>(s("story-question-card-delete")));
    EXPECT_TRUE(editor->questions().isEmpty());
}

TEST_F(StoryScreensTest, ABuiltInStoryMakesTheDraftAnOverride) {
    // Three stories for three outcomes. Broken has both needed assets, but its question text does
    // not parse; NoText has no TXT path at all; river has good text and questions, but its SPL
    // path has no entry in builtInTexts, so reading it throws. The odd spaces in river's paths
    // must be passed on unchanged.
    builtIns = {{s("river"),
                 {{s("TXT"), s("assets/LEVEL2/ RIVER .TXT")},
                  {s("BGP"), s("assets/LEVEL2/ RIVER .BGP")},
                  {s("SPL"), s("assets/LEVEL2/ RIVER .SPL")}}},
                {s("Broken"), {{s("TXT"), s("assets/B.TXT")}, {s("BGP"), s("assets/B.BGP")}}},
                {s("NoText"), {{s("BGP"), s("assets/N.BGP")}}}};
    builtInTexts = {{s("assets/LEVEL2/ RIVER .TXT"), s("The river runs.")},
                    {s("assets/LEVEL2/ RIVER .BGP"), s("1) Where?\na) Sea\nb) Hill\n@A")},
                    {s("assets/B.TXT"), s("t")},
                    {s("assets/B.BGP"), s("no questions")}};
    nav->pushScreen(
        s("StoryEditorScreen"),
        {{s("franchiseId"), kCentre}, {s("level"), s("2")}, {s("builtInOverride"), true}});
    // Cast directly instead of through editorOnTop(), which could run events and let the options
    // arrive. The checks that follow need the state before that.
    auto* editor = qobject_cast<StoryEditorScreen*>(nav->currentPage());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->isBuiltInSelectionMode());
    // Before the options arrive nothing is selected, so "Undo Changes" has nothing to load.
    EXPECT_FALSE(editor->selectedBuiltInStory());
    // Calls the import without the button to reach the moment when nothing is selected; it must
    // end in a notice and leave the draft alone.
    ui::runOn(editor, editor->importSelectedBuiltInStory());
    ASSERT_TRUE(waitUntil([&] { return notice() == s("Select a built-in story first."); }));
    ASSERT_TRUE(waitUntil([&] { return editor->builtInOptions().size() == 3; }));
    EXPECT_EQ(editor->builtInOptions(), (QStringList{s("Broken"), s("NoText"), s("river")}));
    EXPECT_EQ(editor->selectedBuiltInStory(), s("Broken"));
    EXPECT_TRUE(editor->nameField()->text().isEmpty()) << "a new story's blank name stays blank";

    // Like choose(), but finds the entry by its visible text. Picking also fills the blank name
    // field, whereas the automatic first selection left it blank.
    const auto pick = [&](const QString& name) {
        const int at = editor->builtInChoice()->findText(name);
        ASSERT_GE(at, 0);
        editor->builtInChoice()->setCurrentIndex(at);
        Q_EMIT editor->builtInChoice()->activated(at);
        pump(0);
    };
    auto* load = editor->findChild<QPushButton*>(s("story-editor-load-builtin"));
    pick(s("Broken"));
    EXPECT_EQ(editor->nameField()->text(), s("Broken"));
    press(load);
    ASSERT_TRUE(waitUntil([&] { return notice() == s("Could not parse BGP questions."); }));
    // A failed load must change nothing: were the override flag set before parsing succeeded, a
    // later save would be recorded as replacing a built-in story.
    EXPECT_FALSE(editor->isOverride());
    EXPECT_TRUE(editor->storyField()->toPlainText().isEmpty()) << "the draft stays as it was";
    pick(s("NoText"));
    press(load);
    ASSERT_TRUE(waitUntil([&] { return notice() == s("Story is missing TXT or BGP asset"); }));

    // Its spelling list cannot be read: the words stay empty and the notice asks for them.
    pick(s("river"));
    press(load);
    ASSERT_TRUE(waitUntil(
        [&] { return notice() == s("Loaded river. Add spelling words before saving."); }));
    EXPECT_TRUE(editor->isOverride());
    EXPECT_EQ(editor->sourceStory(), s("river"));
    EXPECT_EQ(editor->storyField()->toPlainText(), s("The river runs."));
    EXPECT_EQ(editor->questions().size(), 1);
    auto* overrideNote = editor->findChild<QLabel*>(s("story-editor-override"));
    ASSERT_TRUE(overrideNote && overrideNote->isVisible());
    EXPECT_EQ(overrideNote->text(), s("Saving as a tracked institution override for river. This "
                                      "will be logged for super-user review."));

    // The source files of the current built-in story.
    resolvable = {s("assets/LEVEL2/ RIVER .TXT")};
    // Just the TXT path resolves, so its row covers opening and revealing a local file while the
    // BGP row covers a path with no local file.
    press(editor->findChild<QPushButton*>(s("story-editor-reveal")));
    StoryDialog* sheet = dialog(s("story-sources-sheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleLabel()->text(), s("Source Files · river"));
    auto* txt = sheet->findChild<QWidget*>(s("story-source-txt"));
    auto* bgp = sheet->findChild<QWidget*>(s("story-source-bgp"));
    ASSERT_TRUE(txt && bgp && sheet->findChild<QWidget*>(s("story-source-spl")));
    press(txt->findChild<QPushButton*>(s("story-source-open")));
    ASSERT_TRUE(waitUntil([&] {
        return notice() == s("Could not open source file: /disk/assets/LEVEL2/ RIVER .TXT");
    }));
    // The open was tried with the resolved path, and the notice came from the fake's false result,
    // not from a lookup that failed earlier.
    EXPECT_EQ(opened, QStringList{s("/disk/assets/LEVEL2/ RIVER .TXT")});
    press(txt->findChild<QPushButton*>(s("story-source-reveal")));
    ASSERT_TRUE(waitUntil([&] { return revealed.size() == 1; }));
    press(bgp->findChild<QPushButton*>(s("story-source-reveal")));
    ASSERT_TRUE(waitUntil([&] {
        return notice() == s("Could not resolve a local file for assets/LEVEL2/ RIVER .BGP");
    }));
    // Copying needs no local file: it puts the asset path itself on the clipboard, so it works for
    // the row that could not be revealed.
    press(bgp->findChild<QPushButton*>(s("story-source-copy")));
    ASSERT_TRUE(waitUntil([&] { return notice() == s("Source path copied"); }));
    EXPECT_EQ(QApplication::clipboard()->text(), s("assets/LEVEL2/ RIVER .BGP"));
    press(sheet->button(0));

    // Saved as an override of the source story, whose name is its slug.
    editor->spellingField()->setPlainText(s("river"));
    // The one spelling word fills the gap the load left, so no warnings dialog holds up this save.
    press(editor->saveButton());
    ASSERT_TRUE(waitUntil([&] { return nav->currentPage() != editor; }));
    // The override is stored under RIVER, without the RIVERSIDE_L2_ prefix that a centre's own
    // story gets, while the source field keeps "river" as the built-in list spells it.
    const auto saved = run(store->loadStory(kCentre, s("English"), s("2"), s("RIVER")));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->meta.isBuiltInOverride);
    EXPECT_EQ(saved->meta.sourceStorySlug, s("river"));
    EXPECT_EQ(saved->meta.reviewStatus, s("needs_super_review"));
}

TEST_F(StoryScreensTest, PickedFilesReplaceOnlyTheirParts) {
    QTemporaryDir files;
    // Writes the file and returns its full path, so it can be used directly inside the picked
    // list. The files last as long as the temporary folder object above.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        writeBytes(files.filePath(name), bytes);
        return files.filePath(name);
    };
    nav->pushScreen(s("StoryEditorScreen"), {{s("franchiseId"), kCentre}});
    StoryEditorScreen* editor = editorOnTop();
    ASSERT_TRUE(editor);
    editor->nameField()->setText(s("Typed"));
    editor->storyField()->setPlainText(s("Typed text"));

    // Holds questions only, so the typed name and text must survive the import.
    picked = {write(s("q.bgp"), "1) Who?\na) Sam\nb) Mia\n@B\n2) Why?\na) x\nb) y\n@A")};
    press(editor->uploadButton());
    StoryDialog* ask = dialog(s("story-import-dialog"));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->findChild<QLabel*>(s("story-import-dialog-text"))->text(),
              s("Questions: 2\n\nOnly the selected sections will be replaced. Review your "
                "draft, then save when ready."));
    press(ask->button(1));
    ASSERT_TRUE(waitUntil([&] { return editor->questions().size() == 2; }));
    EXPECT_EQ(editor->nameField()->text(), s("Typed"));
    EXPECT_EQ(editor->storyField()->toPlainText(), s("Typed text"));
    // The questions appear before the import has fully ended. The next upload waits for the end so
    // that it does not start while this one is still running.
    ASSERT_TRUE(waitUntil([&] { return !editor->isImporting(); }));

    // One byte over the limit, the smallest size that must be refused.
    picked = {write(s("big_story.txt"), QByteArray(StoryFileImport::kMaxFileBytes + 1, 'a'))};
    press(editor->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return notice() == s("Each file must be 1 MB or smaller."); }));
    ASSERT_TRUE(waitUntil([&] { return !editor->isImporting(); }));
    // The same path twice still counts as two TXT files; the check is on type, not on whether the
    // files differ.
    picked = {write(s("one.txt"), "a"), files.filePath(s("one.txt"))};
    press(editor->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return notice() == s("Choose only one file of each type."); }));
    ASSERT_TRUE(waitUntil([&] { return !editor->isImporting(); }));

    // With the name cleared, it is taken from the text file's name: "the_new_story.txt" becomes
    // "the new story". The first import had a typed name and left it alone.
    picked = {write(s("the_new_story.txt"), "Once."), write(s("w.spl"), "sun\nmoon")};
    editor->nameField()->clear();
    press(editor->uploadButton());
    ask = dialog(s("story-import-dialog"));
    ASSERT_TRUE(ask);
    // "Once." has five characters and the SPL file two words. Just the start is compared, which
    // leaves the rest of the message open.
    EXPECT_TRUE(ask->findChild<QLabel*>(s("story-import-dialog-text"))
                    ->text()
                    .startsWith(s("Story text: 5 characters\nSpelling: 2 words\n")));
    press(ask->button(1));
    ASSERT_TRUE(waitUntil([&] { return editor->storyField()->toPlainText() == s("Once."); }));
    EXPECT_EQ(editor->nameField()->text(), s("the new story"));
    EXPECT_EQ(editor->spellingField()->toPlainText(), s("sun\nmoon"));
    // Neither file held questions, so the two from the first import must still be there.
    EXPECT_EQ(editor->questions().size(), 2);
}

// Pictures for a person to look at, in both languages and at two widths: the builder empty
// and full, the editor, the question dialog, the warnings, the built-in picker and the source
// files; runs only when TESSALY_SCREENSHOT_DIR names a folder.
TEST_F(StoryScreensTest, Screenshots) {
    const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    // Two level 2 stories, one with a grade and one without, so the full builder picture shows
    // both kinds of card.
    saveQuick(s("RIVERSIDE_L2_THE_RED_KITE"), s("The Red Kite"), s("2"));
    CentreStoryMeta graded = meta(s("RIVERSIDE_L2_THE_LANTERN_WALK"), s("The Lantern Walk"));
    graded.grade = s("2");
    run(store->saveStory(request(graded, s("Ava made a lantern."), {s("lantern")})));
    builtIns = {{s("HEN"),
                 {{s("TXT"), s("assets/LEVEL2/HEN.TXT")},
                  {s("BGP"), s("assets/LEVEL2/HEN.BGP")},
                  {s("SPL"), s("assets/LEVEL2/HEN.SPL")}}},
                {s("BOAT"), {{s("TXT"), s("assets/LEVEL2/BOAT.TXT")}}}};
    auto* navigator = nav.release();
    // What each shot shows, by its name and width, in English; the Afrikaans shot differs.
    QMap<QString, QString> english;
    // Gathers the text of the visible labels and buttons in the whole application. Sorting makes
    // two results comparable, because allWidgets() promises no order.
    const auto shown = [] {
        QStringList out;
        for (QWidget* w : QApplication::allWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* l = qobject_cast<QLabel*>(w))
                out << l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                out << b->text();
        }
        out.sort();
        return out.join(u'\n');
    };
    // English has to come first: its texts are stored by name and width, such as "editor1280", and
    // the Afrikaans round is compared with them.
    for (const char* code : {"en", "af"}) {
        for (const int width : {1280, 900}) {
            scope.reset();
            navigator =
                new app::Navigator([](const app::RouteSettings&) { return new QWidget; },
                                   [this](const QString& screen, const QVariantMap& options) {
                                       return (*registry.find(screen))(context, options);
                                   });
            navigator->push([] { return new QWidget; });
            // The language scope wraps the navigator, and from here root() returns the scope, so
            // dialog() searches the tree now on screen.
            scope.reset(new ui::TessalyLanguageScope(navigator, {s(code), nullptr}));
            scope->resize(width, 720);
            scope->show();
            // Lets the screen settle, checks the expected texts, then writes a picture such as
            // stories_editor_af_900.png. An Afrikaans screen whose texts all equal the English
            // ones fails, which catches a screen that ignores the language; a single untranslated
            // label would pass.
            const auto save = [&](const char* name, QStringList showing = {}) {
                pump(60);
                const QString text = shown();
                for (const QString& part : showing)
                    EXPECT_TRUE(text.contains(part))
                        << name << ' ' << code << ' ' << width << ": " << part.toStdString();
                const QString key = s(name) + QString::number(width);
                if (QLatin1String(code) == QLatin1String("en"))
                    english.insert(key, text);
                else
                    EXPECT_NE(text, english.value(key)) << name << " reads the same in Afrikaans";
                EXPECT_TRUE(scope->grab().save(QDir(folder).filePath(
                    QStringLiteral("stories_%1_%2_%3.png").arg(s(name), s(code)).arg(width))));
            };
            const auto top = [&] { return navigator->currentPage(); };
            navigator->pushScreen(s("StoryBuilderScreen"), {{s("franchiseId"), kCentre}});
            auto* builder = qobject_cast<StoryBuilderScreen*>(top());
            ASSERT_TRUE(waitUntil([&] { return !builder->isLoading(); }));
            // The builder starts on level 1, where nothing was saved, so this is the empty state.
            // Level 2 below has both stories.
            save("builder_empty");
            choose(builder->levelChoice(), s("2"));
            ASSERT_TRUE(waitUntil([&] { return builder->stories().size() == 2; }));
            save("builder_full", {s("The Red Kite"), s("The Lantern Walk")});

            press(builder->createTile());
            auto* editor = qobject_cast<StoryEditorScreen*>(top());
            ASSERT_TRUE(editor);
            editor->nameField()->setText(s("The Red Kite"));
            // The double space and the missing spelling words are there to bring up the warnings
            // dialog pictured further down.
            editor->storyField()->setPlainText(s("Tom had a red kite.  The wind took it."));
            save("editor");
            press(editor->findChild<QPushButton*>(s("story-editor-add-question")));
            auto* q = dialog<StoryQuestionDialog>(s("story-question-dialog"));
            ASSERT_TRUE(q);
            q->promptField()->setPlainText(s("What colour was the kite?"));
            q->optionField(0)->setText(s("Red"));
            q->optionField(1)->setText(s("Blue"));
            save("question");
            press(q->button(1));
            ASSERT_TRUE(waitUntil([&] { return editor->questions().size() == 1; }));
            press(editor->saveButton());
            StoryDialog* warnings = dialog(s("story-warnings-dialog"));
            ASSERT_TRUE(warnings);
            save("warnings");
            // Cancelling keeps the editor open and stores nothing, so the next language and width
            // start from the same two stories. The pop then leaves the editor.
            press(warnings->button(0));
            navigator->pop();

            navigator->pushScreen(
                s("StoryEditorScreen"),
                {{s("franchiseId"), kCentre}, {s("level"), s("2")}, {s("builtInOverride"), true}});
            auto* tools = qobject_cast<StoryEditorScreen*>(top());
            ASSERT_TRUE(waitUntil([&] { return tools->builtInOptions().size() == 2; }));
            save("picker");
            press(tools->findChild<QPushButton*>(s("story-editor-reveal")));
            // Waits until the sheet is visible; otherwise the picture could be taken before it
            // opened.
            ASSERT_TRUE(dialog(s("story-sources-sheet")));
            save("sources");
        }
    }
}

} // namespace
} // namespace tessaly::stories::test
