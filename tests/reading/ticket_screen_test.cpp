/*
 * Takes the ticket game from its plain rules to whole rides on a real screen with a results table
 * behind it. The rules turn a group file into letters and the letters into picture paths; the
 * rides then run through pause, flash, answer and feedback until the round is complete. The tests
 * fire the screen's timers by hand, in that order, so little real time passes. Most rides read
 * their group from the shared texts map, which has to be filled before the screen opens. Other
 * tests cover a refused row, a journalled attempt that resumes, and the settings dialog in the
 * middle of a ride.
 */
#include "app/screens/play/flash_speed_adjuster.h"
#include "app/screens/play/presentation/ticket_components.h"
#include "app/screens/reading/ticket_settings_dialog.h"
#include "tests/reading/perception_rewards.h"
#include "tests/support/section_arguments.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::reading;
using namespace tessaly::reading::test;

namespace {

// The key under which the tests put their group file into the texts map.
const QString kGroups = QStringLiteral("assets/ticket/GROUPS.CKT");

// Helpers that open a ride and play it the way a learner would, on top of the fixture that
// supplies sessions, attempts and submits.
struct Ticket : RewardedPerception {
    // Arguments for an ordinary ride by the learner "kid" in group 1 with a 300 ms flash. An entry
    // in extra replaces the one with the same key, so ride({{s("group"), s("2")}}) changes the
    // group and keeps the rest.
    QVariantMap ride(QVariantMap extra = {}) {
        QVariantMap a{{s("group"), s("1")},
                      {s("student"), QVariantMap{{s("slug"), s("kid")}}},
                      {s("session_id"), s("s1")},
                      {s("ticketMs"), 300}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            a.insert(it.key(), it.value());
        return a;
    }
    // Opens the screen and waits until it has tickets or an error to show. The outcome of the wait
    // is not checked here, so a test has to assert which of the two it got.
    TicketScreen* visit(const QVariantMap& args) {
        auto* screen = open<TicketScreen>(s("/ticket"), args);
        EXPECT_NE(screen, nullptr);
        tessaly::test::waitUntil(
            [screen] { return !screen->tickets().isEmpty() || screen->errorText(); }, 2000);
        return screen;
    }
    // Plays one ticket from wherever the ride stands, through to the next one. The asserts leave
    // this helper alone: after a failure here the calling test still goes on to its next line.
    void answer(TicketScreen* screen, const QString& letter) {
        // A ride may still be between tickets, so this waits for one of the two states the helper
        // can start from: a card open for the answer, or the pause before a flash.
        tessaly::test::waitUntil(
            [screen] { return screen->answerOpen() || screen->preFlashTimer().active(); });
        if (!screen->answerOpen()) {
            // The order matters: the end of the pause shows the ticket, and the end of the flash
            // hides it and opens the answer card.
            screen->preFlashTimer().fire();
            ASSERT_TRUE(screen->ticketVisible());
            screen->flashTimer().fire();
        }
        ASSERT_TRUE(screen->answerOpen());
        screen->typeAnswer(letter);
        tessaly::test::waitUntil([screen] { return !screen->saving(); });
        tessaly::test::pump(5);
        // A card still open after saving means the answer was not accepted. No feedback follows in
        // that case, so waiting for it would be in vain; the test can read the notice and answer
        // again.
        if (screen->answerOpen())
            return; // refused
        // On a loaded machine the feedback may open, and the ride move on, some turns later.
        tessaly::test::waitUntil([this] { return feedback() != nullptr; });
        dismissFeedback();
        // The next ticket is set up once the feedback has gone. Returning sooner could let the
        // next call find the old state.
        tessaly::test::waitUntil([screen] { return !screen->feedbackShowing(); });
        tessaly::test::pump(5);
    }
    void answerAll(TicketScreen* screen, const QStringList& letters) {
        for (const QString& l : letters)
            answer(screen, l);
    }
    // Reads the letters back from the picture paths, so it works in both modes: A_L.png and A.png
    // both give "a".
    QStringList letters(TicketScreen* screen) {
        QStringList out;
        for (const QString& path : screen->tickets())
            out << ticketLetterFor(path);
        return out;
    }
    // Opens the dialog and returns it, or null if it did not appear. Each opening needs a fresh
    // call, since the dialog is gone once it has been saved or cancelled.
    TicketSettingsDialog* settings(TicketScreen* screen) {
        screen->openSettings();
        tessaly::test::waitUntil([screen] { return screen->settingsDialog() != nullptr; });
        return screen->settingsDialog();
    }
};

} // namespace

// The pure functions under the screen, tried without one.
TEST(TicketRules, FlashTimesLettersAndPaths) {
    // The time is cut and not rounded, so 1500.9 gives 1500. It is held between 10 and 2500, and a
    // number written as text is accepted with spaces around it. A missing value, a word or a list
    // gives 2000.
    const std::pair<std::optional<QVariant>, int> flashes[] = {
        {std::nullopt, 2000},           {QVariant(1500.9), 1500}, {QVariant(s("soon")), 2000},
        {QVariant(4000), 2500},         {QVariant(0), 10},        {QVariant(s(" 700 ")), 700},
        {QVariant(QStringList()), 2000}};
    for (const auto& [value, ms] : flashes)
        EXPECT_EQ(ticketFlashMs(value), ms)
            << (value ? value->toString() : s("none")).toStdString();
    EXPECT_EQ(ticketLetterFor(s("assets/ticket/LETTERS/A_L.png")), s("a"));
    EXPECT_EQ(ticketLetterFor(s("assets/ticket/PICTURES/Q.png")), s("q"));
    EXPECT_EQ(ticketPicturePath(s("b"), s("words")), s("assets/ticket/LETTERS/B_L.png"));
    EXPECT_EQ(ticketPicturePath(s("b"), s("pictures")), s("assets/ticket/PICTURES/B.png"));
    // Line ends of both kinds, outer spaces and blank lines are dropped. Blank lines do not count
    // as groups, so "xyz" is group 2 here although it stands on the third line.
    const QStringList lines = ticketGroupLines(s("abca\r\n\n  xyz \nmno\n"));
    EXPECT_EQ(lines, (QStringList{"abca", "xyz", "mno"}));
    // Groups count from 1, and a letter that occurs twice in the line stays twice. " 03" still
    // means group 3. A number outside the file, zero or a word gives nullopt and not an empty
    // list.
    EXPECT_EQ(ticketLettersFor(lines, s("1"), 1), (QStringList{"a", "b", "c", "a"}));
    EXPECT_EQ(ticketLettersFor(lines, s(" 03"), 1), (QStringList{"m", "n", "o"}));
    EXPECT_EQ(ticketLettersFor(lines, s("4"), 1), std::nullopt);
    EXPECT_EQ(ticketLettersFor(lines, s("0"), 1), std::nullopt);
    EXPECT_EQ(ticketLettersFor(lines, s("two"), 1), std::nullopt);
    // Group 6, or a name containing "random" in any case, draws from the letters of all lines. The
    // three lines hold nine different letters, and six are drawn without a repeat.
    for (const char* random : {"6", "RaNdOm", "my random ride"}) {
        const QStringList drawn = *ticketLettersFor(lines, s(random), 7);
        EXPECT_EQ(drawn.size(), 6) << random;
        EXPECT_EQ(QSet<QString>(drawn.begin(), drawn.end()).size(), 6) << random;
    }
    // "ab" and "ba" hold two different letters between them, so the draw stops at two instead of
    // repeating letters to reach six.
    EXPECT_EQ(ticketLettersFor({s("ab"), s("ba")}, s("6"), 3)->size(), 2);
}

// Follows one visit through a first ride, a practice of the missed ticket and a fresh ride, to
// show that the first pass alone decides the stored row.
TEST_F(Ticket, ARideIsJudgedRecordedAndRiddenAgain) {
    texts[kGroups] = s("abca\nxyz\n");
    auto* screen = visit(ride({{s("mode"), s("Letters")}}));
    // "Letters" is another name for the mode kept as "words", the one that shows the _L pictures.
    EXPECT_EQ(screen->mode(), s("words"));
    EXPECT_EQ(letters(screen), (QStringList{"a", "b", "c", "a"}));
    EXPECT_TRUE(screen->waitingForStart());
    EXPECT_TRUE(harness->visibleText().contains(s("Press Play (or Enter) to begin")));
    key(screen, Qt::Key_Return);
    EXPECT_FALSE(screen->waitingForStart());
    // One second of pause comes before a flash; the flash itself then lasts the 300 ms from the
    // arguments.
    EXPECT_EQ(screen->preFlashTimer().interval(), 1000);
    screen->preFlashTimer().fire();
    EXPECT_EQ(screen->flashTimer().interval(), 300);
    EXPECT_EQ(screen->rideLabel(), s("Ride 1 \u2022 Group 1 \u2022 300 ms"));
    // Capitals and outer spaces do not matter in an answer. The "x" further down misses the letter
    // c, which makes it the one ticket to practise later.
    answer(screen, s("A"));
    answer(screen, s(" b "));
    answer(screen, s("x"));
    // Leaving in the middle of the first ride answers no.
    EXPECT_FALSE(screen->returnValue());
    answer(screen, s("a"));
    ASSERT_TRUE(screen->roundComplete());
    EXPECT_EQ(screen->results(), (QList<bool>{true, true, false, true}));
    // The row is written after the round completes, so the test has to wait for it instead of
    // reading at once.
    ASSERT_TRUE(tessaly::test::waitUntil([this] { return rows(s("ticket")).size() == 1; }));
    QVariantMap row = rows(s("ticket"))[0];
    EXPECT_EQ(row.value(s("total_questions")).toInt(), 4);
    EXPECT_EQ(row.value(s("correct_answers")).toInt(), 3);
    // Three of four tickets: 3 / 4 is 75 percent.
    EXPECT_DOUBLE_EQ(row.value(s("score")).toDouble(), 75.0);
    EXPECT_EQ(row.value(s("story")), s("1"));
    EXPECT_EQ(screen->ridesCompleted(), 1);
    EXPECT_TRUE(harness->visibleText().contains(s("3 / 4 tickets collected \u00B7 75%")));
    // Keep riding: the missed ticket again, as practice; the row keeps the first pass.
    ASSERT_TRUE(click(s("keepRiding")));
    EXPECT_TRUE(screen->redoPass());
    EXPECT_EQ(screen->delayTimer().interval(), 500);
    screen->delayTimer().fire();
    // The practice pass holds the missed ticket alone, out of the four.
    EXPECT_EQ(letters(screen), QStringList{s("c")});
    answer(screen, s("c"));
    ASSERT_TRUE(screen->roundComplete());
    EXPECT_TRUE(
        harness->visibleText().contains(s("Practice round \u00B7 Original result unchanged")));
    // The practice counts as a completed ride but takes no ride number of its own, which is why
    // the fresh ride below is still ride 2.
    EXPECT_EQ(screen->ridesCompleted(), 2);
    // Then a fresh ride of the whole group, ride 2.
    ASSERT_TRUE(click(s("keepRiding")));
    // The group is loaded again for a fresh ride. Until that has finished the ticket list may
    // still be the old one.
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return !screen->reloading(); }));
    EXPECT_EQ(letters(screen), (QStringList{"a", "b", "c", "a"}));
    EXPECT_EQ(screen->rideNumber(), 2);
    EXPECT_TRUE(screen->extraRide());
    answer(screen, s("a"));
    // With a row recorded, leaving mid-ride answers yes.
    EXPECT_TRUE(screen->returnValue());
    // Neither the practice nor the extra ride adds a row or changes the three correct answers of
    // the first.
    ASSERT_EQ(rows(s("ticket")).size(), 1);
    EXPECT_EQ(rows(s("ticket"))[0].value(s("correct_answers")).toInt(), 3);
    screen->backToLesson();
    EXPECT_EQ(closedWith(), QVariant(true));
}

// Covers openings that cannot give a ride, and then a ride with nobody to record it for.
TEST_F(Ticket, StartUpFailuresAndTheLearnerlessRide) {
    texts[kGroups] = s("abc\n");
    struct Case {
        const char* name;
        // A QVariant and not a map, because the first case passes a plain number as the arguments.
        QVariant args;
        const char* message; // nullptr: the ride loads
    };
    const char* english = "The questions could not be loaded.";
    // A group is looked for under "ticket" first and then under "group". With ticket 1 and group 9
    // the ride loads, although the file has one line. The language argument decides in which
    // language the failure is told.
    const Case cases[] = {
        {"no map", QVariant(3), english},
        {"no group key", QVariantMap{{s("mode"), s("words")}}, english},
        {"an empty group", QVariantMap{{s("ticket"), s("")}}, english},
        {"a group beyond the file", QVariantMap{{s("group"), s("2")}}, english},
        {"a group beyond the file, in Afrikaans",
         QVariantMap{{s("group"), s("2")}, {s("language"), s("Afrikaans")}},
         "Die vrae kon nie gelaai word nie."},
        {"ticket wins over group", QVariantMap{{s("ticket"), s("1")}, {s("group"), s("9")}},
         nullptr},
    };
    for (const Case& c : cases) {
        // Opened directly, since visit() accepts nothing but a map.
        auto* screen = open<TicketScreen>(s("/ticket"), c.args);
        tessaly::test::pump(60);
        EXPECT_EQ(screen->tickets().isEmpty(), c.message != nullptr) << c.name;
        EXPECT_EQ(screen->loadFailed(), c.message != nullptr) << c.name;
        if (c.message) {
            // Said instead of a wait without end.
            EXPECT_EQ(screen->findChild<QWidget*>(s("loadingIndicator")), nullptr) << c.name;
            auto* shown = screen->findChild<QLabel*>(s("questionsNotLoaded"));
            ASSERT_NE(shown, nullptr) << c.name;
            EXPECT_EQ(shown->text(), s(c.message)) << c.name;
        }
        nav->pop();
    }
    // Without a learner the ride runs and writes nothing; yes only while it is complete.
    auto* screen = visit(QVariantMap{{s("group"), s("1")}});
    screen->beginRide();
    answerAll(screen, {s("a"), s("b"), s("c")});
    ASSERT_TRUE(screen->roundComplete());
    EXPECT_TRUE(screen->returnValue());
    // There is nothing to wait for when no row is expected, so a short run of the event loop gives
    // a late write the chance to show up.
    tessaly::test::pump(30);
    EXPECT_TRUE(rows(s("ticket")).isEmpty());
    ASSERT_TRUE(click(s("keepRiding")));
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return !screen->reloading(); }));
    // The fresh ride is incomplete and nothing was stored before it, so the answer goes back to
    // no. With a recorded row it would have stayed yes.
    EXPECT_FALSE(screen->returnValue());
}

// A failed write must not lose the first pass: its figures are kept and stored when a later pass
// completes.
TEST_F(Ticket, AStoreThatRefusesTheRowLeavesTheVisitUnrecordedUntilALaterPassIsStored) {
    texts[kGroups] = s("ab\n");
    // The trigger makes the database itself refuse the insert, for ticket rows alone, so the
    // screen goes through its real failure path.
    db.exec(s("CREATE TRIGGER refuse_ticket BEFORE INSERT ON results WHEN NEW.type = 'ticket' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto* screen = visit(ride());
    screen->beginRide();
    // The "x" leaves one ticket missed, which gives the later practice pass something to ask.
    answerAll(screen, {s("a"), s("x")});
    ASSERT_TRUE(screen->roundComplete());
    tessaly::test::pump(50);
    EXPECT_FALSE(screen->resultRecorded());
    EXPECT_TRUE(rows(s("ticket")).isEmpty());
    ASSERT_TRUE(click(s("keepRiding")));
    screen->delayTimer().fire();
    // Mid-way through the practice the visit has nothing recorded to answer yes with.
    EXPECT_FALSE(screen->returnValue());
    // Lifted before the last practice answer, because completing that pass is what brings the next
    // attempt to store the row.
    db.exec(s("DROP TRIGGER refuse_ticket"));
    answer(screen, s("b"));
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->resultRecorded(); }));
    const QList<QVariantMap> written = rows(s("ticket"));
    ASSERT_EQ(written.size(), 1);
    // The stored row is the first pass's, not the practice's.
    EXPECT_EQ(written[0].value(s("total_questions")).toInt(), 2);
    EXPECT_EQ(written[0].value(s("correct_answers")).toInt(), 1);
}

// An attempt carries its own group and its earlier answers, and both count for more than what the
// route arguments say.
TEST_F(Ticket, VerifiedRidesAreJournalledAndResume) {
    const QByteArray file = "satpin\nmerdhc\ngobluk\nfwyvjz\nqxaemo\n";
    const auto s1 = session(s("ticket"), file, 6);
    // Records s, x, t against the letters s, a, t, so the second answer is wrong. Each one is run
    // to its end before the next, which keeps the journal in ticket order.
    for (int i = 0; i < 3; ++i)
        tessaly::test::runTask(
            attempt(s1, s("ticket"))->record(i, i == 1 ? s("x") : QString(QLatin1Char("sat"[i]))));
    // Group 4 is passed on purpose against the attempt, whose letters are the ones that must
    // appear.
    auto* screen = visit(
        ride({tessaly::test::rewardAttemptEntry(attempt(s1, s("ticket"))), {s("group"), s("4")}}));
    // The attempt's group, resumed at the fourth ticket without the start card.
    EXPECT_EQ(letters(screen), (QStringList{"s", "a", "t", "p", "i", "n"}));
    EXPECT_FALSE(screen->waitingForStart());
    // Three answers are in the journal, so the ride goes on at index 3, shown to the learner as
    // ticket 4. Two of the three were right.
    EXPECT_EQ(screen->index(), 3);
    EXPECT_EQ(screen->results().count(true), 2);
    screen->preFlashTimer().fire();
    EXPECT_TRUE(harness->visibleText().contains(s("Ticket 4 / 6")));
    // Settings are the lesson's own.
    screen->openSettings();
    tessaly::test::pump(10);
    EXPECT_EQ(screen->settingsDialog(), nullptr);
    EXPECT_EQ(screen->noticeText(),
              s("This lesson uses its assigned Ticket settings. Adjust settings before starting a "
                "new lesson."));
    // Makes one submit fail. The submit comes with the last answer, so p and i still go through.
    failSubmits = 1;
    answerAll(screen, {s("p"), s("i")});
    answer(screen, s("n"));
    // The card stays open with its notice, so the same answer can be given again without losing
    // the place.
    EXPECT_TRUE(screen->answerOpen());
    EXPECT_EQ(screen->noticeText(), s("Your answer could not be saved. Please retry."));
    answer(screen, s("n"));
    ASSERT_TRUE(screen->roundComplete());
    // The refused submit and the one that succeeded. The five correct answers below are the two
    // from the journal plus p, i and n.
    EXPECT_EQ(submits, 2);
    ASSERT_TRUE(tessaly::test::waitUntil([this] { return rows(s("ticket")).size() == 1; }));
    EXPECT_EQ(rows(s("ticket"))[0].value(s("correct_answers")).toInt(), 5);
    EXPECT_TRUE(harness->visibleText().contains(s("Section saved")));
    nav->pop();
    // Reopened after all answers: the card at once, and the row.
    db.exec(s("DELETE FROM results"));
    auto* again = visit(ride({tessaly::test::rewardAttemptEntry(attempt(s1, s("ticket")))}));
    ASSERT_TRUE(tessaly::test::waitUntil([again] { return again->roundComplete(); }));
    EXPECT_TRUE(tessaly::test::waitUntil([this] { return rows(s("ticket")).size() == 1; }));
    EXPECT_TRUE(again->returnValue());
}

TEST_F(Ticket, AnAssessmentThatCannotBeVerifiedReplacesTheActivity) {
    const auto s1 = session(s("ticket"), "abcdef\n", 6);
    auto* screen = visit(ride({tessaly::test::rewardAttemptEntry(attempt(s1, s("ticket")))}));
    // Here visit() ends its wait on the error text, as no tickets are expected.
    ASSERT_TRUE(screen->errorText().has_value());
    EXPECT_TRUE(harness->visibleText().contains(
        s("This Ticket assessment could not be verified. Return to the lesson and refresh.")));
}

// Goes through the dialog's outcomes in one visit. Every step builds on the group, place and ride
// number left by the one before, so the order of the blocks cannot be changed freely.
TEST_F(Ticket, TheSettingsDialogChangesTheRide) {
    texts[kGroups] = s("abc\nmnop\nxy\n");
    preferences->setBool(s("lesson_audio.effects"), false);
    auto* screen = visit(ride());
    // The lesson's sound setting was switched off before the screen opened, and the ride follows
    // it until the dialog stores one for tickets.
    EXPECT_FALSE(screen->trainSounds());
    // From the start card: a new group loads and the card stays.
    TicketSettingsDialog* d = settings(screen);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->groupBox()->currentText(), s("Group 1"));
    EXPECT_EQ(d->saveLabel(), s("Save & play"));
    // Qt reads a single & in a button text as the mark of a shortcut. The label "Save & play" has
    // to reach the button with its & escaped, or the sign would vanish.
    EXPECT_TRUE(QKeySequence::mnemonic(d->saveButton()->text()).isEmpty()) << "no shortcut mark";
    d->chooseGroup(s("2"));
    EXPECT_EQ(d->noteText(),
              s("Changing group starts a new ride and clears the unfinished answers."));
    EXPECT_EQ(d->saveLabel(), s("Start new group"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return !screen->settingsOpen(); }));
    EXPECT_EQ(letters(screen), (QStringList{"m", "n", "o", "p"}));
    EXPECT_EQ(screen->group(), s("2"));
    // A new group takes a new ride number even though ride 1 was still waiting on its start card.
    EXPECT_EQ(screen->rideNumber(), 2);
    EXPECT_TRUE(screen->waitingForStart());
    // Mid-ride "Letters": same letters and place, letter cards from the next flash.
    screen->beginRide();
    answer(screen, s("m"));
    d = settings(screen);
    d->chooseMode(s("words"));
    d->soundSwitch()->setChecked(true);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return !screen->settingsOpen(); }));
    // A change of mode alone keeps the answer already given, so the ride stands at the second
    // ticket, n, now with its letter picture.
    EXPECT_EQ(screen->index(), 1);
    EXPECT_EQ(screen->tickets().value(1), s("assets/ticket/LETTERS/N_L.png"));
    // Opening the dialog interrupts the ticket; after saving, the ticket begins again with its
    // full pause.
    EXPECT_TRUE(screen->preFlashTimer().active());
    EXPECT_TRUE(tessaly::test::waitUntil(
        [this] { return preferences->getBool(s("ticket_audio.effects")) == true; }));
    // Mid-ride new group: the unfinished answers go.
    d = settings(screen);
    d->chooseGroup(s("3"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return !screen->settingsOpen(); }));
    EXPECT_EQ(letters(screen), (QStringList{"x", "y"}));
    EXPECT_TRUE(screen->answers().isEmpty());
    EXPECT_EQ(screen->rideNumber(), 3);
    EXPECT_TRUE(screen->preFlashTimer().active());
    // A group the file lacks: the old ride and settings stay.
    d = settings(screen);
    d->chooseGroup(s("5"));
    // The new time is saved together with a group that cannot be loaded. Neither is taken over:
    // the group stays 3 and the flash 300 ms.
    d->speed()->field()->setText(s("900"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return !screen->settingsOpen(); }));
    EXPECT_EQ(screen->noticeText(),
              s("This group could not be loaded. Your previous ride is unchanged."));
    EXPECT_EQ(screen->group(), s("3"));
    EXPECT_EQ(screen->flashMs(), 300);
    EXPECT_EQ(letters(screen), (QStringList{"x", "y"}));
    // Cancelled mid-ride: the current ticket again after its pause.
    d = settings(screen);
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return !screen->settingsOpen(); }));
    EXPECT_TRUE(screen->preFlashTimer().active());
    // On a complete ride, an unchanged save keeps riding.
    answerAll(screen, {s("x"), s("y")});
    ASSERT_TRUE(screen->roundComplete());
    d = settings(screen);
    EXPECT_EQ(d->saveLabel(), s("Save & keep riding"));
    d->chooseGroup(s("1"));
    EXPECT_EQ(d->noteText(),
              s("Start a new ride with this group. Your completed lesson result stays saved."));
    // Back to the group being ridden, after the other one was picked just to read its note. The
    // save then counts as unchanged.
    d->chooseGroup(s("3"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // Both parts are needed: reloading() can be false before the reload has begun, while the
    // finished round is still on show.
    ASSERT_TRUE(tessaly::test::waitUntil(
        [screen] { return !screen->reloading() && !screen->roundComplete(); }));
    EXPECT_EQ(screen->rideNumber(), 4);
}

// Groups outside the numbered lines still need a name in the dialog, and the name must survive a
// save.
TEST_F(Ticket, TheDialogShowsRandomAndUnknownGroups) {
    texts[kGroups] = s("abc\n");
    auto* screen = visit(ride({{s("group"), s("Random")}}));
    TicketSettingsDialog* d = settings(screen);
    // "Random" and group 6 are the same choice, so the dialog shows both names in one entry.
    EXPECT_EQ(d->groupBox()->currentText(), s("Group 6 \u00B7 Random"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return !screen->settingsOpen(); }));
    // Nothing was changed and the ride had not started, so saving does not count as a new ride.
    EXPECT_EQ(screen->rideNumber(), 1);
    // Spaces and leading zeros go, so " 007 " becomes "7"; a name that is no number is kept as it
    // is.
    EXPECT_EQ(TicketSettingsDialog::normalisedGroup(s(" 007 ")), s("7"));
    EXPECT_EQ(TicketSettingsDialog::normalisedGroup(s("vowels")), s("vowels"));
    nav->pop();
    texts[kGroups] = s("abc\n");
    screen = visit(ride({{s("group"), s("1")}}));
    // Shared with the dialog, so the outcome can still be read after the dialog has closed.
    auto outcome = std::make_shared<TicketSettingsDialog::Outcome>();
    auto* odd =
        new TicketSettingsDialog(screen, {s("vowels"), s("pictures"), 500, true}, false, outcome);
    odd->open();
    EXPECT_EQ(odd->groupBox()->currentText(), s("Group vowels"));
    // A press beside the dialog cancels it.
    QTest::mouseClick(odd, Qt::LeftButton, {}, QPoint(2, 2));
    tessaly::test::pump(20);
    EXPECT_FALSE(outcome->saved);
}

// Pictures for a person to look at: the waiting train, a ticket shown, the answer card and the
// steam a moment apart; runs only when TESSALY_SCREENSHOT_DIR names a folder.
TEST_F(Ticket, Screenshots) {
    const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    // Runs the event loop briefly so the latest state is painted, then saves the whole harness and
    // fails the test if the file cannot be written.
    const auto save = [&](const char* name) {
        tessaly::test::pump(30);
        EXPECT_TRUE(harness->grab().save(
            QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    };
    texts[kGroups] = s("abca\nxyz\n");
    auto* screen = visit(ride({{s("mode"), s("pictures")}}));
    save("ticket_waiting");
    key(screen, Qt::Key_Return);
    screen->preFlashTimer().fire();
    save("ticket_flash");
    // The ticket picture has to be taken before this, because the end of the flash replaces the
    // ticket with the answer card.
    screen->flashTimer().fire();
    save("ticket_answer");
    answerAll(screen, {s("a"), s("b"), s("c"), s("a")});
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->roundComplete(); }));
    save("ticket_ride_complete");
    // Real waiting, since the steam moves on by itself and the test fires no timer for it.
    QTest::qWait(400);
    save("ticket_steam_later");
}
