// What a person sees of the reading screens, in the program's look: no button may clip its text.
// With TESSALY_SCREENSHOT_DIR set, each state is also saved as a picture to look at.

#include "app/ui/theme.h"
#include "app/utils/reading_timing.h"
#include "tests/reading/reading_screens_fixture.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::reading;
using namespace tessaly::reading::test;
using namespace std::chrono_literals;

namespace {

// Puts the program's theme and an optional picture folder on top of the reading fixture. A test
// opens a screen, brings it to the state it wants and calls look(), which checks the buttons
// whether or not a folder is set.
struct Pictures : ReadingScreens {
    void SetUp() override {
        ReadingScreens::SetUp();
        // Button sizes depend on the theme's fonts and padding, so it goes on before a test opens
        // its screens. Without it the clipping check would measure plain widgets.
        ui::applyApplicationTheme(ui::ThemeOptions::current());
        folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    }
    void TearDown() override {
        // The style sheet belongs to the application object, which outlives the fixture, so it is
        // cleared here or later tests in the same process would inherit it.
        qApp->setStyleSheet({});
        ReadingScreens::TearDown();
    }
    // Checks the page for clipped buttons and, when asked, saves it with any dialog over it.
    void look(const QString& name, QWidget* dialog = nullptr) {
        // Lets the event loop run first, so that pending layout and painting are done before sizes
        // are measured and the page is grabbed.
        tessaly::test::pump(120);
        // Comparing with an empty list makes a failure print the buttons found. EXPECT rather than
        // ASSERT lets the picture still be saved, which helps when a button does clip.
        EXPECT_EQ(tessaly::test::clippedButtons(nav->currentPage()), QStringList())
            << name.toStdString();
        if (dialog)
            EXPECT_EQ(tessaly::test::clippedButtons(dialog), QStringList()) << name.toStdString();
        if (folder.isEmpty())
            return;
        QPixmap picture = harness->widget()->grab();
        if (dialog) {
            // The painter lives in this block, so it has let go of the pixmap before save() reads
            // it.
            QPainter p(&picture);
            // The dialog is grabbed separately from the page, so the dimming behind it is painted
            // by hand: black at 110 of 255, about 43 percent.
            p.fillRect(picture.rect(), QColor(0, 0, 0, 110));
            const QPixmap over = dialog->grab();
            // Centres the dialog: a 400 wide dialog on a 1000 wide page starts at x = (1000 - 400)
            // / 2 = 300.
            p.drawPixmap((picture.width() - over.width()) / 2,
                         (picture.height() - over.height()) / 2, over);
        }
        EXPECT_TRUE(picture.save(QDir(folder).filePath(name + s(".png"))));
    }
    QString folder;
};

} // namespace

TEST_F(Pictures, ReadingInEveryModeAndTheFinishedPanel) {
    struct Case {
        const char* name;
        const char* story;
        const char* level;
        const char* language;
        const char* mode;
        // Zero together with the full mode gives the manual speed test, which has no set pace; the
        // other rows are paced.
        int wpm;
    };
    const Case cases[] = {
        {"reading_word_en", "Storm", "3", "eng", "word", 120},
        {"reading_line_en", "Garden", "7", "eng", "line", 120},
        {"reading_page_en", "Raintank", "14", "eng", "full", 150},
        {"reading_test_en", "Hen", "1", "eng", "full", 0},
        {"reading_word_af", "Skilpad", "3", "afr", "word", 120},
        {"reading_page_af", "Brandpad", "14", "afr", "full", 150},
    };
    for (const Case& c : cases) {
        // The clock is shared by all the cases. Without the reset a second story would start at
        // the 1.3 seconds the first one left behind.
        now = 0;
        auto* screen = open<ReadingScreen>(s("/reading"),
                                           {{s("story"), s(c.story)},
                                            {s("level"), s(c.level)},
                                            {s("language"), s(c.language)},
                                            {s("mode"), s(c.mode)},
                                            {s("readingWpm"), c.wpm},
                                            {s("student"), QVariantMap{{s("slug"), s("kid")}}}});
        ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->storyLoaded(); })) << c.name;
        ASSERT_FALSE(screen->storyText().isEmpty()) << c.name;
        // Taken before Return is pressed, while the gate still stands in front of the text.
        look(s(c.name) + s("_gate"));
        key(screen, Qt::Key_Return);
        tessaly::test::pump(30);
        // The clock counts microseconds, so 1300 ms is stored as 1300000. Setting it draws nothing
        // by itself; tick() makes the pacer act on the new time, so the picture shows reading
        // under way.
        now = std::chrono::microseconds(1'300ms).count();
        screen->pacer().tick();
        look(s(c.name));
        nav->pop();
    }
    for (const char* language : {"eng", "afr"}) {
        const bool af = QString::fromUtf8(language) == u"afr";
        auto* screen = open<ReadingScreen>(s("/reading"), {{s("story"), af ? s("Bal") : s("Hen")},
                                                           {s("language"), s(language)},
                                                           {s("readingWpm"), 95},
                                                           {s("student_slug"), s("kid")}});
        ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->storyLoaded(); }));
        key(screen, Qt::Key_Return);
        // At 95 words a minute 1000 words take about ten and a half minutes, which puts the clock
        // past the end of a shorter story in one step.
        now = utils::ReadingTiming::durationForWords(1000, 95).count();
        // Fires the unit timer by hand until the story is complete. The limit of 50 turns a pacer
        // that does not finish into a failed assertion below instead of a hang.
        for (int i = 0; i < 50 && !screen->completed(); ++i) {
            screen->pacer().fireUnitTimer();
            tessaly::test::pump(5);
        }
        ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->completed(); }));
        look(s("reading_finished_") + s(language));
        nav->pop();
    }
}

TEST_F(Pictures, QuestionsAndTheirDialogInBothLanguages) {
    for (const char* language : {"eng", "afr"}) {
        const bool af = QString::fromUtf8(language) == u"afr";
        auto* screen = open<ComprehensionScreen>(s("/comprehension"),
                                                 {{s("story"), af ? s("SKILPAD") : s("STORM")},
                                                  {s("level"), s("3")},
                                                  {s("language"), s(language)},
                                                  {s("student_slug"), s("kid")}});
        ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->loaded(); }));
        ASSERT_FALSE(screen->answers().state().questions.isEmpty());
        key(screen, Qt::Key_B);
        key(screen, Qt::Key_Down);
        look(s("comprehension_question_") + s(language));
        // Stops as soon as the dialog exists, so no further Return reaches the screen beneath it.
        // If 40 presses do not bring it up, the null check below ends the test before d is used.
        for (int i = 0; i < 40 && !screen->completionDialog(); ++i) {
            key(screen, Qt::Key_Return);
            tessaly::test::pump(10);
        }
        ComprehensionDialog* d = screen->completionDialog();
        ASSERT_NE(d, nullptr);
        look(s("comprehension_dialog_") + s(language), d);
        key(d, Qt::Key_2);
        // Waits for this route to finish closing, so the second language does not open its screen
        // while the first is still on its way out.
        tessaly::test::waitUntil([this] { return lastRoute.finished(); });
    }
}
