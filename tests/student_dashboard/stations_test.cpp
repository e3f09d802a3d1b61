// The stations' settings: what each choice offers and shows, the deferred defaults, the language
// change carrying the sight-word list and a stored level kept until one is chosen.

#include "app/core/utf8_text.h"
#include "app/screens/student_dashboard/student_dashboard_identity.h"
#include "app/screens/student_dashboard/student_dashboard_stations.h"
#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "tests/student_dashboard/page_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::screens;

namespace {

// Keeps the order of the items, so a comparison with the result checks the order as well as the
// texts.
QStringList labels(const StationChoices& c) {
    QStringList out;
    for (const StationChoice& i : c.items)
        out << i.label;
    return out;
}

} // namespace

TEST(StationChoicesTest, ListsOfferWhatTheirRulesKeep) {
    // Holds one name for each rule: "l1abc" repeats L1ABC in another case, "L" has no group number
    // and DA1 belongs to neither category. Letters, group 1 therefore keeps L1ABC alone, and group
    // 2 keeps l2x in its own spelling.
    const QStringList spelling{s("L1ABC"), s("l2x"), s("N1Y"), s("L"), s("l1abc"), s("DA1")};
    struct Case {
        const char* category;
        const char* group;
        QStringList kept;
    };
    const Case cases[] = {{"letters", "1", {s("L1ABC")}},
                          {"letters", "2", {s("l2x")}},
                          {"numbers", "1", {s("N1Y")}},
                          {"numbers", "3", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(perceptSpellingChoices(spelling, s(c.category), s(c.group)), c.kept)
            << c.category << c.group;

    // Sorted, with names that differ only in case offered once: DE1 comes before de1 in the input
    // and is the spelling that stays.
    EXPECT_EQ(sightWordChoices({s("DE3"), s("DE1"), s("de1"), s("DE2")}),
              (QStringList{s("DE1"), s("DE2"), s("DE3")}));
    // The match ignores blanks and case but returns the list's spelling, so " de2 " gives DE2.
    // Without a wanted value the first item is shown, and an empty list shows nothing.
    EXPECT_EQ(shownOf({s("DE1"), s("DE2")}, s(" de2 ")), s("DE2"));
    EXPECT_EQ(shownOf({s("DE1"), s("DE2")}, std::nullopt), s("DE1"));
    EXPECT_FALSE(shownOf({}, s("DE1")));

    EXPECT_EQ(*languageChoices(s("afr")).shown, s("Afrikaans"));
    EXPECT_EQ(*languageChoices(s("Zulu")).shown, s("English"));
    EXPECT_EQ(labels(languageChoices(s("English"))), (QStringList{s("English"), s("Afrikaans")}));

    // An item's text is its DISPLAY, else its LABEL, else its key, as CAT, DOG and EGG show in
    // turn. The later "cat" neither adds a fourth item nor changes the text of the first.
    StoryFileMap stories;
    stories.add(s("CAT"), {{s("LABEL"), s("Cat")}, {s("DISPLAY"), s("Cat (Centre)")}});
    stories.add(s("DOG"), {{s("LABEL"), s("Dog")}});
    stories.add(s("EGG"), {});
    stories.add(s("cat"), {{s("LABEL"), s("Again")}});
    const StationChoices story = storyChoices(stories, s("DOG"));
    EXPECT_EQ(labels(story), (QStringList{s("Cat (Centre)"), s("Dog"), s("EGG")}));
    EXPECT_EQ(*story.shown, s("DOG"));
}

// ---- On the screen ----

using test::runTask;
using test::waitUntil;

namespace {

// Adds to the page fixture the two steps the tests repeat: opening a station and choosing from a
// box as a user would.
class Stations : public test::PageFixture {
protected:
    // Opens the station and waits for its body.
    static void openStation(StudentDashboard* screen, const char* section) {
        // A station's body is built only after it is revealed, so looking up its controls before
        // this helper has run can find nothing.
        auto* panel = screen->page()->station(QString::fromLatin1(section));
        ASSERT_TRUE(panel);
        panel->reveal();
        ASSERT_TRUE(waitUntil([panel] { return panel->bodyBuilt(); }));
    }
    static void choose(QComboBox* box, const QString& value) {
        // Searches by the stored value, not the visible text, so a choice works in either
        // interface language.
        const int at = box->findData(value);
        ASSERT_GE(at, 0) << value.toStdString();
        box->setCurrentIndex(at);
        // Qt emits activated only when a user picks an item, not from setCurrentIndex, so the
        // signal is sent by hand.
        Q_EMIT box->activated(at);
    }
};

} // namespace

TEST_F(Stations, AStoredLevelStaysUntilChosenAndALanguageChangeCarriesTheSightWordList) {
    addLearnerRow("ana", {{"online_level", "12"}, {"online_percep_spelling_adv", "DE3"}});
    auto h = open(test::kPageLearner, false);
    StudentDashboard* screen = dashboard(*h);
    openStation(screen, "reading");
    openStation(screen, "sight");
    auto* level = h->find<QComboBox>("studentDashboardLevel");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->currentText(), "Level 12") << "not Level 0";
    EXPECT_EQ(level->count(), 8);
    // Saving without touching the box must write 12 back; a save that took its value from the
    // offered levels could replace it.
    ASSERT_TRUE(runTask(screen->saveSettings()));
    EXPECT_EQ(row().value("online_level").toString(), "12") << "saved unchanged";
    auto* sight = h->find<QComboBox>("studentDashboardSightFile");
    // The manifest holds two English names, DE1 and DE3, and two Afrikaans ones, DA1 and DA3. The
    // count alone can't tell the languages apart, so the text is checked too.
    EXPECT_TRUE(waitUntil([&] { return sight->count() == 2 && sight->currentText() == "DE3"; }))
        << h->find<QLabel>("studentDashboardSightFileMessage")->text().toStdString();

    // A new language starts at level 1 without files; the sight-word list follows it.
    choose(h->find<QComboBox>("studentDashboardLanguage"), "Afrikaans");
    EXPECT_EQ(screen->state().selectedLanguage, "Afrikaans");
    // The number is carried over and only the language part changes, DE3 to DA3; going back to
    // English gives DE3 again. The state changes at once, while the boxes follow later and are
    // waited for.
    EXPECT_EQ(screen->state().selectedPerceptSpellingAdvStory, "DA3");
    EXPECT_TRUE(waitUntil([&] { return level->itemText(0) == "Vlak 0"; }));
    EXPECT_EQ(level->currentText(), "Vlak 1");
    EXPECT_TRUE(waitUntil([&] {
        return sight->count() == 2 && sight->itemText(0) == "DA1" && sight->currentText() == "DA3";
    })) << "the Afrikaans lists, sorted: "
        << sight->count() << " " << sight->itemText(0).toStdString() << " "
        << sight->currentText().toStdString();
    choose(h->find<QComboBox>("studentDashboardLanguage"), "English");
    EXPECT_EQ(screen->state().selectedPerceptSpellingAdvStory, "DE3");
    choose(level, "4");
    EXPECT_EQ(screen->state().selectedLevel, "4");
    EXPECT_FALSE(screen->state().selectedStory) << "a new level clears the story";
}

TEST_F(Stations, TestSpeedLocksTheSliderAndTheWordModesAndSpeedsShowWithinBounds) {
    // A stored reading speed of 0 stands for Test Speed, and 1500 lies above the limit, so one row
    // covers both ends of the range.
    addLearnerRow("ana", {{"online_reading_speed", "0"}, {"online_percep_reading_speed", "1500"}});
    auto h = open(test::kPageLearner, false);
    StudentDashboard* screen = dashboard(*h);
    openStation(screen, "reading");
    openStation(screen, "perceptReading");
    EXPECT_EQ(h->find<QLabel>("studentDashboardReadingSpeedLine")->text(),
              "Reading Speed (WPM): Test Speed");
    auto* test = h->find<QCheckBox>("studentDashboardReadingTest");
    EXPECT_TRUE(test->isChecked());
    auto* reading = qobject_cast<SpeedControl*>(screen->guideControl("readingSpeed").widget());
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->slider()->isEnabled());
    // The locked slider rests at 10 while the state holds 0, and 10 is also the speed that
    // unticking the box sets.
    EXPECT_EQ(reading->shownValue(), 10);
    EXPECT_TRUE(h->find<QRadioButton>("studentDashboardModeFull")->isEnabled());
    // At Test Speed only the full mode can be chosen; the other two become usable once there is a
    // real speed, as the later click on Word-for-word shows.
    EXPECT_FALSE(h->find<QRadioButton>("studentDashboardModeWord-for-word")->isEnabled());
    EXPECT_FALSE(h->find<QRadioButton>("studentDashboardModeLine-by-line")->isEnabled());

    test->click();
    EXPECT_EQ(screen->state().selectedReadingWpm, 10);
    EXPECT_TRUE(reading->slider()->isEnabled());
    EXPECT_EQ(h->find<QLabel>("studentDashboardReadingSpeedLine")->text(),
              "Reading Speed (WPM): 10");
    h->find<QRadioButton>("studentDashboardModeWord-for-word")->click();
    EXPECT_EQ(screen->state().readingModeLabel, "Word-for-word");

    EXPECT_EQ(h->find<QLabel>("studentDashboardPerceptSpeedLine")->text(),
              "Perceptual Reading Speed (WPM): 1000");
    auto* percept =
        qobject_cast<SpeedControl*>(screen->guideControl("perceptReadingSpeed").widget());
    ASSERT_TRUE(percept);
    EXPECT_EQ(percept->shownValue(), 1000);
}

TEST_F(Stations, FileChoicesFilterAndMissingFilesAreFilledAfterTheFrame) {
    // The empty reading file is what the last check is about: it must be filled from the shown one
    // without any choice being made.
    addLearnerRow("ana", {{"online_percep_reading", ""}});
    auto h = open(test::kPageLearner, false);
    StudentDashboard* screen = dashboard(*h);
    openStation(screen, "perceptSpelling");
    openStation(screen, "perceptReading");
    auto* files = h->find<QComboBox>("studentDashboardPerceptSpellingFile");
    ASSERT_TRUE(waitUntil([&] { return files->count() == 1; }));
    EXPECT_EQ(files->itemText(0), "L1ABC");
    // The state is filled after the box shows its file, so this needs its own wait even though the
    // box is already right.
    EXPECT_TRUE(waitUntil([&] { return screen->state().selectedPerceptSpellingStory == "L1ABC"; }))
        << "a file not among the kept ones is replaced by the shown one";
    choose(h->find<QComboBox>("studentDashboardPerceptGroup"), "2");
    EXPECT_TRUE(waitUntil([&] { return files->itemText(0) == "L2X"; }));
    choose(h->find<QComboBox>("studentDashboardPerceptCategory"), "numbers");
    // The manifest has no name for the numbers category, so the message takes the place of the
    // files. The label is looked up on each try because it may not exist at first.
    EXPECT_TRUE(waitUntil([&] {
        auto* m = h->find<QLabel>("studentDashboardPerceptSpellingFileMessage");
        return m && m->isVisible() && m->text() == "No files for this category/group.";
    }));
    EXPECT_FALSE(screen->state().selectedPerceptReadingStory.value_or(QString()).isEmpty())
        << "the shown perceptual reading file became the learner's";
}

TEST_F(Stations, ScrollingPastAChoiceOrASliderChangesNothingUntilItHasTheFocus) {
    addLearnerRow("ana", {{"online_ticket_type", "words"}, {"online_ticket_speed", "2000"}});
    auto h = open(test::kPageLearner, false);
    StudentDashboard* screen = dashboard(*h);
    openStation(screen, "ticket");
    auto* mode = h->find<QComboBox>("studentDashboardTicketMode");
    auto* speed = qobject_cast<SpeedControl*>(screen->guideControl("ticketSpeed").widget());
    ASSERT_TRUE(mode && speed);
    ASSERT_EQ(mode->currentData().toString(), "words");
    // Sends one wheel notch down, an angle of -120, straight to the widget. No pixel distance is
    // given, so the angle is what counts.
    const auto wheelDown = [](QWidget* w) {
        QWheelEvent down(QPointF(w->width() / 2.0, w->height() / 2.0),
                         w->mapToGlobal(QPointF(w->width() / 2.0, w->height() / 2.0)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &down);
    };
    // Several notches, so that a change which needs more than one to show would still be seen.
    for (int i = 0; i < 3; ++i) {
        wheelDown(mode);
        wheelDown(speed->slider());
    }
    test::pump(20);
    EXPECT_EQ(mode->currentData().toString(), "words");
    EXPECT_EQ(screen->state().selectedTicketMode, "words");
    EXPECT_EQ(int(screen->state().ticketSpeedMs), 2000);
    EXPECT_FALSE(mode->hasFocus()) << "the wheel gives no focus";

    // Once chosen to work with, the wheel moves it as usual.
    QApplication::setActiveWindow(mode->window());
    // A widget reports focus only in the active window, which is why the window is activated
    // first. Without focus the notch below would be ignored like the earlier ones.
    mode->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(mode->hasFocus());
    // The same notch that changed nothing before now moves the box one item on, from words to
    // pictures, and the state follows.
    wheelDown(mode);
    EXPECT_EQ(screen->state().selectedTicketMode, "pictures");
}
