/*
 * Drives the perceptual reading screen from its route arguments to its result and checks what is
 * paced, shown, stored and claimed. No test waits out a reading time: the clock is set by hand and
 * the completion timer is fired by hand, so the clock has to move before the ending is triggered.
 * Story text is swapped in by path, and the outcome is read back from the results table, the
 * recorded settings saves and the visible text. The argument reader and the text cleaner are also
 * called directly, apart from a running screen.
 */
#include "app/features/gamification/rewards/section_arguments.h"
#include "app/features/play/hub/zave_dovudu_state.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "tests/reading/perception_fixture.h"

#include <QGuiApplication>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::reading;
using namespace tessaly::reading::test;
using namespace std::chrono_literals;

namespace {

const QString kStory = QStringLiteral("assets/PERSEP/Preading/ML51.TXT");

// Six words go on a line, with a two-space indent and CRLF breaks, so the pace cases count words
// across raw line ends. words(60) gives ten full lines and no remainder; words(8) would give one
// full line and a second line of two words without the indent.
QString words(int n) {
    QStringList lines;
    QStringList line;
    for (int i = 0; i < n; ++i) {
        line << s("moo");
        if (line.size() == 6) {
            lines << s("  ") + line.join(u' ');
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines << line.join(u' ');
    return lines.join(s("\r\n"));
}

// The fixture's clock is a bare count of microseconds. Seconds convert implicitly on the call, so
// micros(30s) is 30000000.
qint64 micros(std::chrono::microseconds d) {
    return d.count();
}

struct PerceptReading : PerceptionScreens {
    int claims = 0;

    QVariantMap lesson(QVariantMap extra = {}) {
        QVariantMap a{
            {s("story"), s("ML51")}, {s("student_slug"), s("kid")}, {s("session_id"), s("s1")}};
        // The claim callback counts its calls in the fixture, so a test can tell one claim from a
        // repeated one. It holds a pointer to the fixture and must not run after the fixture is
        // gone.
        ui::putScreenArgument(a, gamification::kSectionCompletedArgument,
                              [this]() -> QCoro::Task<gamification::SectionRewardFeedback> {
                                  ++claims;
                                  co_return gamification::SectionRewardFeedback(s("Section saved"));
                              });
        // insert replaces a key that is already there, so a test can override a default as well as
        // add an argument.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            a.insert(it.key(), it.value());
        return a;
    }
    PerceptReadingScreen* read(const QVariantMap& args) {
        auto* screen = open<PerceptReadingScreen>(s("/perceptReading"), args);
        EXPECT_NE(screen, nullptr);
        // An empty story can finish before it is ever seen running, so either state ends the wait.
        // A story that cannot be read reaches neither, which is why that test opens the screen
        // without this helper.
        EXPECT_TRUE(tessaly::test::waitUntil(
            [screen] { return screen->readingRunning() || screen->finished(); }));
        return screen;
    }
    void endTimer(PerceptReadingScreen* screen, std::chrono::microseconds at) {
        // The clock moves first, so the reading time has already passed when the timer's handler
        // runs.
        now = micros(at);
        screen->completionTimer().fire();
        tessaly::test::pump(20);
    }
    QString panelText() {
        auto* panel = nav->currentPage()->findChild<play::LessonResultPanel*>();
        return panel ? harness->visibleText() : QString();
    }
};

} // namespace

// A measured pace is the word count times 60 over the seconds read. The cases share one fixture
// and one database, so they stay independent through the resets at the top of the loop and the
// route closed at its end.
TEST_F(PerceptReading, PacesTimesAndWhatEachEndingWrites) {
    struct Case {
        const char* name;
        QVariantMap args;
        QString text;
        std::function<void(PerceptReading&, PerceptReadingScreen*)> act;
        std::optional<int> rowPace; // none: no row
        // Set where the learner's key press ended the reading and so measured a pace. A timer that
        // runs out leaves the settings alone.
        std::optional<int> settingsPace;
        const char* shown;
        // True for a timed reading cut short. An untimed one has no set end to be ahead of, so a
        // key press there is a normal finish.
        bool early;
    };
    const Case cases[] = {
        {"the timer ends 60 words at 120 wpm after 30 s",
         lesson({{s("readingWpm"), 120}, {s("ms"), 1}}), words(60),
         [](PerceptReading& f, PerceptReadingScreen* screen) {
             // 60 words at 120 a minute take half a minute, hence 30000 ms.
             EXPECT_EQ(screen->completionTimer().interval(), 30000);
             f.endTimer(screen, 30s);
         },
         120, std::nullopt, "120 WPM", false},
        {"ended by the learner at 20 s measures 180",
         lesson({{s("readingWpm"), 120}, {s("ms"), 1}}), words(60),
         [](PerceptReading& f, PerceptReadingScreen* screen) {
             // 60 words in 20 s are three words a second, or 180 a minute. This replaces the
             // requested 120 in the row and also goes to the settings.
             f.now = micros(20s);
             f.key(screen, Qt::Key_Return);
         },
         180, 180, "180 WPM", true},
        {"ms 0 with a pace reads untimed", lesson({{s("readingWpm"), 120}, {s("ms"), 0}}),
         words(60),
         [](PerceptReading& f, PerceptReadingScreen* screen) {
             // The requested pace is still shown when untimed, but the button speaks of saving the
             // time, since the key press is what ends the reading.
             EXPECT_EQ(screen->subtitleText(), s("120 WPM \u2022 Full page"));
             EXPECT_EQ(screen->finishButtonText(), s("Finish reading & save time"));
             // 60 words in 15 s give 240. Key_Enter is the keypad key, so both Enter keys are
             // covered between this case and the one before.
             f.now = micros(15s);
             f.key(screen, Qt::Key_Enter);
         },
         240, 240, "240 WPM", false},
        {"10 s in the background end 10 s later", lesson({{s("wpm"), s("120")}}), words(60),
         [](PerceptReading& f, PerceptReadingScreen* screen) {
             // Five of the 30 seconds are used before the pause. The timer must stop here, or it
             // would run out while the page is out of sight.
             f.now = micros(5s);
             screen->applicationStateChanged(Qt::ApplicationInactive);
             EXPECT_TRUE(screen->paused());
             EXPECT_FALSE(screen->completionTimer().active());
             f.now = micros(15s);
             screen->applicationStateChanged(Qt::ApplicationActive);
             // The remaining 25 s start again at 15 s, so the end falls at 40 s. The row still
             // holds 120; counting the pause as reading time would give 60 words in 40 s, or 90.
             EXPECT_EQ(screen->completionTimer().interval(), 25000);
             f.endTimer(screen, 40s);
         },
         120, std::nullopt, "120 WPM", false},
        {"an empty story ends at once with the pace", lesson({{s("readingWpm"), 90}, {s("ms"), 1}}),
         QString(), [](PerceptReading&, PerceptReadingScreen*) {}, 90, std::nullopt, "90 WPM",
         false},
        {"without a slug nothing is written",
         [&] {
             // The learner's slug is removed after lesson() has put it in. The result panel still
             // appears, but there is no row, no settings save and no claim.
             QVariantMap a = lesson({{s("readingWpm"), 120}});
             a.remove(s("student_slug"));
             return a;
         }(),
         words(60),
         [](PerceptReading& f, PerceptReadingScreen* screen) { f.endTimer(screen, 30s); },
         std::nullopt, std::nullopt, "120 WPM", false},
    };
    for (const Case& c : cases) {
        // Rows, saves and claims left by the previous case would otherwise be counted in this one.
        db.exec(s("DELETE FROM results"));
        saved.clear();
        claims = 0;
        texts[kStory] = c.text;
        auto* screen = read(c.args);
        ASSERT_NE(screen, nullptr) << c.name;
        c.act(*this, screen);
        ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->finished(); })) << c.name;
        // The finish is visible before the writes behind it have settled. The extra turns of the
        // event loop also give an unwanted write the chance to show up.
        tessaly::test::pump(30);
        EXPECT_EQ(screen->finishedEarly(), c.early) << c.name;
        EXPECT_TRUE(screen->pageText().isEmpty()) << c.name;
        // The claim and its message arrive asynchronously after the finish, so they are waited for
        // before the counts are checked.
        if (c.rowPace) {
            EXPECT_TRUE(tessaly::test::waitUntil([this] {
                return claims == 1 && harness->visibleText().contains(s("Section saved"));
            })) << c.name;
        }
        const QList<QVariantMap> written = rows(s("perceptual_reading"));
        if (c.rowPace) {
            ASSERT_EQ(written.size(), 1) << c.name;
            EXPECT_EQ(written[0].value(s("reading_wpm")).toInt(), *c.rowPace) << c.name;
            EXPECT_DOUBLE_EQ(written[0].value(s("score")).toDouble(), *c.rowPace) << c.name;
            EXPECT_TRUE(written[0].value(s("lpm")).isNull()) << c.name;
            EXPECT_EQ(written[0].value(s("story")), s("ML51")) << c.name;
            EXPECT_EQ(written[0].value(s("session_id")), s("s1")) << c.name;
            EXPECT_EQ(claims, 1) << c.name;
            EXPECT_TRUE(harness->visibleText().contains(s("Section saved"))) << c.name;
        } else {
            EXPECT_TRUE(written.isEmpty()) << c.name;
            EXPECT_EQ(claims, 0) << c.name;
        }
        if (c.settingsPace) {
            ASSERT_EQ(saved.size(), 1) << c.name;
            EXPECT_EQ(saved[0].first, s("kid"));
            // Both settings keys take the same measured pace, and the whole object is compared, so
            // an extra key would fail the case.
            EXPECT_EQ(saved[0].second, (Json{{"percepReadingSpeed", *c.settingsPace},
                                             {"testedPercepReadingWpm", *c.settingsPace}}))
                << c.name;
        } else {
            EXPECT_TRUE(saved.empty()) << c.name;
        }
        const QString text = harness->visibleText();
        EXPECT_TRUE(text.contains(s(c.shown))) << c.name;
        // The heading tells a measured speed from a pace that was merely set.
        EXPECT_TRUE(text.contains(c.settingsPace ? s("Your reading speed") : s("Reading pace")))
            << c.name;
        EXPECT_TRUE(text.contains(c.early ? s("You finished early. Keep building that focus!")
                                          : s("One more reading round complete. Nicely done!")))
            << c.name;
        EXPECT_TRUE(text.contains(s("Moo-ment of focus!"))) << c.name;
        // Enter after the result changes nothing; "Back to lesson" closes with true.
        key(screen, Qt::Key_Return);
        EXPECT_FALSE(lastRoute.finished()) << c.name;
        EXPECT_EQ(rows(s("perceptual_reading")).size(), written.size()) << c.name;
        ASSERT_TRUE(click(s("backToLesson"))) << c.name;
        EXPECT_EQ(closedWith(), QVariant(true)) << c.name;
    }
}

TEST_F(PerceptReading, ArgumentsChooseThePaceTheModeAndTheStory) {
    struct Case {
        const char* name;
        QVariantMap args;
        qint64 pace;
        // A timing switch decides this when given: 0 means untimed even with a pace of 60, and 1
        // means timed even with a pace of 0. Without a switch, a pace above 0 is timed and a pace
        // of 0 is not.
        bool untimed;
        const char* story;
    };
    const QVariantMap student{{s("online_percep_reading_speed"), s("95")}};
    // Pace keys are tried in order, so wpm 80 beats lpm 200, and both rank above the learner's
    // stored speed. Fractions are cut, not rounded: 99.9 becomes 99.
    const Case cases[] = {
        {"nothing: untimed test speed", {}, 0, true, "N/A"},
        {"the first pace key wins", {{s("wpm"), 80}, {s("lpm"), 200}}, 80, false, "N/A"},
        {"a real pace is cut", {{s("readingWpm"), 99.9}}, 99, false, "N/A"},
        {"a text that does not parse keeps 0", {{s("readingWpm"), s("fast")}}, 0, true, "N/A"},
        {"a negative pace is 0", {{s("readingWpm"), -5}, {s("ms"), 1}}, 0, false, "N/A"},
        {"the learner's speed", {{s("student"), student}}, 95, false, "N/A"},
        {"a pace key wins over the learner",
         {{s("lpm"), 70}, {s("student"), student}},
         70,
         false,
         "N/A"},
        {"a text timing switch",
         {{s("readingWpm"), 60}, {s("perceptMs"), s("0")}},
         60,
         true,
         "N/A"},
        {"the story, else its name",
         {{s("story"), s("")}, {s("story_name"), s("ML52")}},
         0,
         true,
         "N/A"},
        {"the title", {{s("title"), s("ML53")}}, 0, true, "ML53"},
    };
    for (const Case& c : cases) {
        const auto a = PerceptReadingArguments::read(c.args);
        EXPECT_EQ(a.pace, c.pace) << c.name;
        EXPECT_EQ(a.untimed, c.untimed) << c.name;
        EXPECT_EQ(a.story, s(c.story)) << c.name;
    }
    // Arguments that are not a map are read as if none were given.
    EXPECT_EQ(PerceptReadingArguments::read(QVariant(5)).story, s("N/A"));
    EXPECT_EQ(PerceptReadingArguments::read(QVariantMap()).slug, QString());
}

TEST_F(PerceptReading, ThePageIsTheCleanedStoryInLetterCells) {
    // A tab becomes four spaces, a no-break space becomes a plain one and a lone carriage return
    // becomes a line break. Spaces at the ends of lines and blank lines around the text are
    // dropped.
    EXPECT_EQ(cleanPerceptText(s("\r\n  one\ttwo\u00A0three\r  four \n")),
              s("one    two three\nfour"));
    texts[kStory] = s("The cow\n") + QString(60, u'm');
    auto* screen = read(lesson({{s("readingWpm"), 100}}));
    tessaly::test::pump(50);
    LetterCellPage* page = screen->page();
    ASSERT_EQ(page->rows().size(), 2);
    EXPECT_DOUBLE_EQ(page->rowScale(0), 1.0);
    EXPECT_LT(page->rowScale(1), 1.0);
    // The 60-letter row is shrunk until its cells just fill the page width, while the short row
    // above keeps its full size. Scaling is per row.
    EXPECT_NEAR(page->rowScale(1) * 60 * LetterCellPage::kCellWidth, page->width(), 1.0);
    EXPECT_EQ(screen->subtitleText(), s("100 WPM \u2022 Full page"));
    EXPECT_EQ(screen->finishButtonText(), s("Finished reading early"));
}

TEST_F(PerceptReading, BackBeforeTheEndClosesWithFalseAndAnUnreadableStoryLeavesThePageEmpty) {
    unreadable << kStory;
    // The switch of 1 keeps this reading timed although no pace is given. With no text loaded it
    // never starts, so Enter has nothing to finish.
    auto* screen = open<PerceptReadingScreen>(s("/perceptReading"), lesson({{s("ms"), 1}}));
    tessaly::test::pump(50);
    EXPECT_TRUE(screen->pageText().isEmpty());
    EXPECT_FALSE(screen->readingRunning());
    key(screen, Qt::Key_Return);
    EXPECT_FALSE(screen->finished());
    screen->backRequested();
    EXPECT_EQ(closedWith(), QVariant(false));
    // Untimed, a finish on an empty page measures 0 and writes nothing.
    auto* untimed = open<PerceptReadingScreen>(s("/perceptReading"), lesson());
    tessaly::test::pump(50);
    // Without a pace or a switch the reading is untimed, so here the same key press does finish
    // it.
    key(untimed, Qt::Key_Return);
    ASSERT_TRUE(tessaly::test::waitUntil([untimed] { return untimed->finished(); }));
    EXPECT_TRUE(harness->visibleText().contains(s("0 WPM")));
    EXPECT_TRUE(rows(s("perceptual_reading")).isEmpty());
    EXPECT_TRUE(saved.empty());
}
