/*
 * Drives the lesson widgets as a learner would, with keys, clicks and slider moves, and reads the
 * outcome back from child widgets found by object name. A shared fixture registers the fonts and
 * pins the UI settings around each test. The answer panel tests hand the panel a check that waits
 * on a gate, so the panel can be examined before, during and after a submit. Other tests feed
 * tables of edge values to the headers, letter slots, step cards and speed adjuster. The last test
 * only renders pages to image files, and is skipped unless a folder is given.
 */
#include "app/core/async.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/play/flash_speed_adjuster.h"
#include "app/screens/play/lesson_widgets.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QAccessible>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::play;

namespace {

// The UI settings are overridden for the whole process, so TearDown has to withdraw them or they
// would carry over into whichever test runs next.
class LessonWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        registerLessonFonts(test::binDir() + QStringLiteral("/data"));
        platform::overrideUiSettings(1.0, true);
    }
    void TearDown() override { platform::overrideUiSettings(std::nullopt, std::nullopt); }
};

QString slotText(QWidget* w, int i) {
    auto* slot = w->findChild<QLabel*>(QStringLiteral("letter-slot-%1").arg(i));
    return slot ? slot->text() : QStringLiteral("<none>");
}

// A check the test finishes by hand, to look at the panel while it waits.
struct PendingCheck {
    int calls = 0;
    // Shared, because the running check keeps its own copy of the pointer and so holds the gate
    // alive while it waits.
    std::shared_ptr<async::Gate> gate = std::make_shared<async::Gate>();
    bool fail = false;

    // The returned function captures this, and fail is read after the wait. The PendingCheck must
    // therefore stay in place until its tasks have ended, which is why the tests declare it before
    // the panel that uses it.
    std::function<QCoro::Task<void>()> fn() {
        return [this]() -> QCoro::Task<void> {
            // Counted before the wait, so calls is already 1 while the check is still pending.
            ++calls;
            auto g = gate;
            co_await g->wait();
            if (fail)
                throw std::runtime_error("check failed");
        };
    }
};

} // namespace

TEST_F(LessonWidgets, FontsAreReachedByTheirLessonNames) {
    // QFontInfo reports the family that was really picked, not the one asked for, so a substituted
    // font would show here under its own name.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Kids"))).family(), u"Comfortaa");
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Sen"))).family(), u"Open Sans");
}

TEST_F(LessonWidgets, RoundHeaderShowsTheWordsFinishedBeforeThisOne) {
    struct Case {
        int round, total;
        double progress;
    };
    // Progress is (round - 1) / total, held between 0 and 1: round 10 of 10 gives 0.9, round 12 of
    // 10 would give 1.1 and becomes 1.0, and round 0 of 4 would fall below zero and becomes 0.0. A
    // total of 0 gives 0.0 and must not divide.
    for (const Case c : {Case{1, 10, 0.0}, Case{10, 10, 0.9}, Case{3, 0, 0.0}, Case{12, 10, 1.0},
                         Case{0, 4, 0.0}}) {
        LessonRoundHeader header(c.round, c.total,
                                 QStringLiteral("Watch \u2022 remember \u2022 spell"));
        EXPECT_DOUBLE_EQ(header.progress(), c.progress) << c.round << "/" << c.total;
        // The counter text is not held to the range: round 12 of 10 reads "12 / 10".
        EXPECT_EQ(header.findChild<QLabel*>("lesson-round-counter")->text(),
                  QStringLiteral("%1 / %2").arg(c.round).arg(c.total));
    }
}

TEST_F(LessonWidgets, LetterSlotsCountUserPerceivedCharacters) {
    struct Case {
        const char* name;
        QString text;
        int count;
        int filled;
        QStringList shown;
    };
    // The same letter in two forms: one code unit here, and below an e followed by a combining
    // accent, which makes two. The thumb with its skin tone takes four UTF-16 units. Each must
    // fill exactly one slot, so counting with QString::size() would fail these cases.
    const QString composed = QStringLiteral("\u00e9");
    const QString decomposed = QStringLiteral("e\u0301");
    const QString thumbs = QString::fromUtf8("\U0001F44D\U0001F3FD");
    const Case cases[] = {
        {"empty", "", 3, 0, {"_", "_", "_"}},
        {"longer than the slots", "catch", 3, 3, {"c", "a", "t"}},
        {"composed", composed + "t", 2, 2, {composed, "t"}},
        {"decomposed", decomposed + "t", 2, 2, {decomposed, "t"}},
        {"emoji with skin tone", thumbs + "a", 3, 2, {thumbs, "a", "_"}},
    };
    for (const Case& c : cases) {
        LessonLetterSlots row(c.count, c.text);
        EXPECT_EQ(row.filled(), c.filled) << c.name;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(slotText(&row, i), c.shown.at(i)) << c.name << " slot " << i;
        EXPECT_EQ(row.accessibleName(),
                  QStringLiteral("%1 letters, %2 filled").arg(c.count).arg(c.filled))
            << c.name;
    }
}

// The same texts split by Python's regex \X: both must see the same characters.
TEST_F(LessonWidgets, GraphemesAgreeWithPythonRegex) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess probe;
    probe.start(python, {"-c", "import regex"});
    // A missing interpreter, a missing regex module (non-zero exit) or no answer within five
    // seconds skips the test and does not fail it.
    if (python.isEmpty() || !probe.waitForFinished(5000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3 with regex not found";
    // No sample may contain a line break, since that is what separates them on the way to Python.
    // The two regional indicators form one flag, and the zero-width joiner binds two people into
    // one character, so that sample counts 5 with " kat".
    const QStringList samples = {
        QStringLiteral("\u00e9t\u00e9"),
        QStringLiteral("e\u0301te\u0301"),
        QString::fromUtf8("\U0001F44D\U0001F3FDok"),
        QString::fromUtf8("\U0001F1FF\U0001F1E6!"),
        QString::fromUtf8("\U0001F469\u200D\U0001F467 kat"),
        QStringLiteral("\u2019n Kat"),
    };
    // One text a line on standard input; one count a line back.
    QProcess p;
    p.start(python, {"-c", "import regex,sys\n"
                           "for line in sys.stdin.buffer.read().decode('utf-8').split('\\n'):\n"
                           "    print(len(regex.findall(r'\\X', line)))"});
    p.write(samples.join(u'\n').toUtf8());
    // The script reads until end of input, so without closing the channel it would never print and
    // the wait below would time out.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    // Trimming drops the last line break, which would otherwise add an empty entry and upset the
    // size check. That check in turn keeps counts[i] within bounds.
    const QList<QByteArray> counts = p.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(counts.size(), samples.size()) << p.readAllStandardError().toStdString();
    for (int i = 0; i < samples.size(); ++i)
        EXPECT_EQ(LessonLetterSlots::characters(samples[i]).size(), counts[i].trimmed().toInt())
            << samples[i].toStdString();
}

TEST_F(LessonWidgets, AnswerPanelSubmitsOnceAndOnlyWithAnAnswer) {
    PendingCheck check;
    QStringList changes;
    LessonAnswerPanel::Inputs in;
    in.letterCount = 3;
    in.prompt = QStringLiteral("What did you see?");
    in.submitLabel = QStringLiteral("Check answer");
    in.onChanged = [&](const QString& t) { changes.append(t); };
    in.onSubmit = check.fn();
    test::WidgetHarness h(new LessonAnswerPanel(in));
    auto* panel = static_cast<LessonAnswerPanel*>(h.widget());
    // Focus arrives through the event loop, so events have to run before it is checked.
    test::pump(20);
    EXPECT_EQ(panel->focusWidget(), panel->field()); // focused as soon as it is shown

    // Enter and the button with an empty field do nothing.
    QTest::keyClick(panel->field(), Qt::Key_Return);
    EXPECT_FALSE(panel->checkButton()->isEnabled());
    // Calls submit() directly, past the field and the disabled button, to show that the method
    // itself refuses an empty answer.
    test::runTask(panel->submit());
    EXPECT_EQ(check.calls, 0);

    QTest::keyClicks(panel->field(), QStringLiteral("cats"));
    EXPECT_EQ(panel->field()->text(), u"cat"); // at most three characters
    EXPECT_EQ(changes.last(), u"cat");
    EXPECT_EQ(panel->letterSlots()->filled(), 3);
    QTest::keyClick(panel->field(), Qt::Key_Return);
    // The check starts within the key press itself; no events are pumped in between. It then stays
    // at the closed gate, which holds the panel in its submitting state for the lines below.
    EXPECT_EQ(check.calls, 1);
    EXPECT_TRUE(panel->submitting());
    EXPECT_FALSE(panel->field()->isEnabled());
    EXPECT_FALSE(panel->checkButton()->isEnabled());
    EXPECT_EQ(panel->checkButton()->text(), QStringLiteral("Checking\u2026"));
    // Neither a click nor a direct submit() may start a second check while the first one waits, so
    // calls stays at 1.
    QTest::mouseClick(panel->checkButton(), Qt::LeftButton);
    test::runTask(panel->submit());
    EXPECT_EQ(check.calls, 1);

    check.gate->open();
    // Polls, since the panel is released only once the waiting check has resumed and finished.
    ASSERT_TRUE(test::waitUntil([&] { return !panel->submitting(); }));
    EXPECT_TRUE(panel->field()->isEnabled());
    EXPECT_EQ(panel->checkButton()->text(), u"Check answer");
    EXPECT_EQ(panel->field()->text(), u"cat"); // the panel never clears the answer
}

TEST_F(LessonWidgets, AFailedCheckFreesThePanelAndReachesTheCaller) {
    PendingCheck check;
    check.fail = true;
    // Opened beforehand, so the check does not wait and goes straight to its exception.
    check.gate->open();
    LessonAnswerPanel::Inputs in;
    in.letterCount = 2;
    in.initialText = QStringLiteral("ab");
    in.submitLabel = QStringLiteral("Kontroleer antwoord");
    in.onSubmit = check.fn();
    LessonAnswerPanel panel(in);
    // The exception has to pass through submit() to the caller, and the submitting state must
    // still be undone on the way out, or the panel would stay locked after one failed check.
    EXPECT_THROW(test::runTask(panel.submit()), std::runtime_error);
    EXPECT_FALSE(panel.submitting());
    EXPECT_TRUE(panel.checkButton()->isEnabled());
}

TEST_F(LessonWidgets, AutoSubmitCountsCodeUnits) {
    struct Case {
        const char* name;
        QString typed;
        int calls;
    };
    // Auto submit compares the text's length in code units with letterCount. "k" is 1 unit and
    // matches 1; the decomposed letter is 2 units and does not, although the slots count it as one
    // filled character.
    const Case cases[] = {
        {"one letter", "k", 1},
        {"decomposed letter is two units", QStringLiteral("e\u0301"), 0},
    };
    for (const Case& c : cases) {
        PendingCheck check;
        check.gate->open();
        LessonAnswerPanel::Inputs in;
        in.letterCount = 1;
        in.autoSubmit = true;
        in.prompt = QStringLiteral("Type your ticket letter");
        in.onSubmit = check.fn();
        test::WidgetHarness h(new LessonAnswerPanel(in));
        auto* panel = static_cast<LessonAnswerPanel*>(h.widget());
        // insert() adds the whole text in one change. Typed key by key, the bare "e" would be one
        // unit long for a moment and would submit.
        panel->field()->insert(c.typed);
        test::pump(20);
        EXPECT_EQ(check.calls, c.calls) << c.name;
        EXPECT_EQ(panel->letterSlots()->filled(), 1) << c.name;
    }
}

TEST_F(LessonWidgets, FlashPanelShowsWordPictureOrSparkle) {
    // Shown but without a word, the panel stays blank. The sparkle stands for a hidden word, not
    // for a missing one.
    LessonFlashPanel empty(true);
    EXPECT_FALSE(empty.showsSparkle());
    EXPECT_EQ(empty.shownWord(), u"");
    LessonFlashPanel word(true, QStringLiteral("giraffe"));
    EXPECT_EQ(word.shownWord(), u"giraffe");
    LessonFlashPanel hidden(false, QStringLiteral("giraffe"));
    EXPECT_TRUE(hidden.showsSparkle());
    EXPECT_EQ(hidden.shownWord(), u"");
    EXPECT_NE(hidden.findChild<QWidget*>("lesson-flash-sparkle"), nullptr);
    auto* picture = new QLabel(QStringLiteral("T"));
    // A picture takes the place of the word. It also becomes a child of the panel, which then
    // deletes it, so it must not be deleted here.
    LessonFlashPanel withPicture(true, QStringLiteral("ignored"), picture);
    EXPECT_EQ(withPicture.shownWord(), u"");
    EXPECT_EQ(picture->parentWidget(), &withPicture);
}

TEST_F(LessonWidgets, StepCardAccentsLabelsAndButtons) {
    // Four accents repeat, counted from step 1: 1, 5 and 9 share a colour. The cycle also has to
    // run backwards, where a plain % gives negative remainders in C++: -3 lands on lilac like 1,
    // and 0 on amber like 4.
    for (const int n : {1, 5, 9, -3})
        EXPECT_EQ(stepAccent(n), LessonPalette::lilac) << n;
    EXPECT_EQ(stepAccent(2), LessonPalette::sky);
    EXPECT_EQ(stepAccent(3), LessonPalette::mint);
    EXPECT_EQ(stepAccent(4), LessonPalette::amber);
    EXPECT_EQ(stepAccent(0), LessonPalette::amber);

    struct Case {
        bool completed, busy;
        const char* eyebrow;
        const char* button;
    };
    // The two flags work apart: completed changes the eyebrow and the button text, while busy only
    // disables the start button.
    for (const Case c : {Case{false, false, "ACTIVITY 5", "Start reading"},
                         Case{true, false, "\u2713 COMPLETED", "Play again"},
                         Case{true, true, "\u2713 COMPLETED", "Play again"},
                         Case{false, true, "ACTIVITY 5", "Start reading"}}) {
        // Fresh counters for each card, declared before it because its callbacks hold references
        // to them.
        int starts = 0;
        int details = 0;
        // Designated initialisers have to follow the order in which the struct declares its
        // fields.
        LessonStepCard card({.title = QStringLiteral("Reading"),
                             .description = QStringLiteral("Read the story at your pace."),
                             .primaryLabel = QStringLiteral("Start reading"),
                             .number = 5,
                             .completed = c.completed,
                             .busy = c.busy,
                             .onStart = [&] { ++starts; },
                             .onDetails = [&] { ++details; }});
        EXPECT_EQ(card.findChild<QLabel*>("lesson-step-eyebrow")->text(),
                  QString::fromUtf8(c.eyebrow));
        EXPECT_EQ(card.startButton()->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(card.startButton()->isEnabled(), !c.busy);
        EXPECT_EQ(card.detailsButton()->toolTip(), u"Reading details");
        // click() does nothing on a disabled button, so a busy card counts no start. Its details
        // button keeps working.
        card.startButton()->click();
        card.detailsButton()->click();
        EXPECT_EQ(starts, c.busy ? 0 : 1);
        EXPECT_EQ(details, 1);
    }
}

TEST_F(LessonWidgets, JourneyHeaderProgress) {
    struct Case {
        int done, total;
        double progress;
    };
    // 0 of 0 has to give 0.0; a plain division would give NaN, which equals nothing.
    for (const Case c : {Case{0, 0, 0.0}, Case{2, 8, 0.25}, Case{8, 8, 1.0}}) {
        LessonJourneyHeader header(nullptr, QStringLiteral("Lina"), QStringLiteral("Farm Trip"),
                                   QStringLiteral("Level 3"), c.done, c.total);
        const QString line =
            QStringLiteral("%1 of %2 activities complete").arg(c.done).arg(c.total);
        EXPECT_EQ(header.findChild<QLabel*>("lesson-journey-count")->text(), line);
        EXPECT_DOUBLE_EQ(header.progress(), c.progress);
        EXPECT_EQ(header.findChild<QWidget*>("lesson-journey-progress")->accessibleName(),
                  u"Lesson progress: " + line);
        EXPECT_EQ(header.findChild<QLabel*>("lesson-journey-greeting")->text(),
                  QStringLiteral("Let\u2019s go, Lina!"));
    }
}

TEST_F(LessonWidgets, ViewportCentresAShortPanelAndForcesNoHeightWhenUnbounded) {
    auto* panel = new QLabel(QStringLiteral("short"));
    panel->setFixedHeight(100);
    test::WidgetHarness h(new LessonViewport(panel, 620));
    test::pump(20);
    // mapTo() needs the harness widget to be an ancestor of the panel. The expected point (640,
    // 360) is the middle of a 1280 by 720 window, with 4 pixels of leeway on each axis.
    const QPoint centre = panel->mapTo(h.widget(), panel->rect().center());
    EXPECT_NEAR(centre.y(), 360, 4);
    EXPECT_NEAR(centre.x(), 640, 4);
    EXPECT_LE(panel->width(), 620);

    // Inside another scroll area (unbounded height) it asks only for its panel and padding.
    auto* outer = new QScrollArea;
    auto* inner = new QLabel(QStringLiteral("inner"));
    inner->setFixedHeight(100);
    auto* viewport = new LessonViewport(inner, 620);
    outer->setWidget(viewport);
    // Keeps the outer area from stretching the viewport to its own height. adjustSize() then uses
    // the viewport's own size hint, so a height under 200 means the 100 pixel panel plus modest
    // padding.
    outer->setWidgetResizable(false);
    test::WidgetHarness h2(outer);
    viewport->adjustSize();
    test::pump(20);
    EXPECT_LT(viewport->height(), 200);
}

TEST_F(LessonWidgets, FlashSpeedAdjusterEdges) {
    QList<int> reported;
    // The list is cleared before the widget is built, so anything reported during construction
    // would be seen. The callback refers to the list, which therefore has to outlive each
    // adjuster.
    auto make = [&](int initial) {
        reported.clear();
        return std::make_unique<FlashSpeedAdjuster>(initial, [&](int v) { reported.append(v); });
    };
    struct Start {
        int initial, shown;
    };
    // Start values are pulled into 10 to 2500, and this correction is not reported to the
    // callback.
    for (const Start s : {Start{5, 10}, Start{3000, 2500}, Start{600, 600}}) {
        auto a = make(s.initial);
        EXPECT_EQ(a->field()->text(), QString::number(s.shown));
        EXPECT_EQ(a->slider()->value(), s.shown);
        EXPECT_TRUE(reported.isEmpty());
    }

    struct Step {
        const char* fieldText;
        int step;
        int want;
    };
    // The button subtracts from the number in the field and stops at 10: 12 - 5 = 7 becomes 10.
    // Even a field value out of range is the base, so "5" with step 3 gives 10. An empty field
    // falls back to the last accepted value: 400 - 3 = 397.
    for (const Step s : {Step{"600", 10, 590}, Step{"12", 5, 10}, Step{"10", 5, 10},
                         Step{"5", 3, 10}, Step{"", 3, 397}}) {
        auto a = make(400);
        QTest::keyClick(a->field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(a->field(), Qt::Key_Backspace);
        QTest::keyClicks(a->field(), QString::fromLatin1(s.fieldText));
        // Typing "600" has already reported 60 and 600. Clearing leaves just the click, which must
        // report exactly once, even when the value stays at 10.
        reported.clear();
        a->stepButton(s.step)->click();
        EXPECT_EQ(a->field()->text(), QString::number(s.want)) << s.fieldText;
        EXPECT_EQ(reported, QList<int>{s.want}) << s.fieldText;
        EXPECT_TRUE(a->errorText().isEmpty()) << s.fieldText;
    }

    struct Typed {
        const char* text;
        bool accepted;
    };
    for (const Typed t : {Typed{"2501", false}, Typed{"9", false}, Typed{"2500", true},
                          Typed{"10", true}, Typed{"603", true}, Typed{"6a0", true}}) {
        auto a = make(400);
        a->field()->clear();
        reported.clear();
        QTest::keyClicks(a->field(), QString::fromLatin1(t.text));
        const QString kept = QString::fromLatin1(t.text).remove(u'a');
        EXPECT_EQ(a->field()->text(), kept) << t.text; // letters are dropped as typed
        // Typing reports every whole prefix in range ("250" on the way to "2501").
        EXPECT_EQ(a->ms() == kept.toInt(), t.accepted) << t.text;
        EXPECT_EQ(!reported.isEmpty() && reported.last() == kept.toInt(), t.accepted) << t.text;
        // A lone digit is below 10 and has no accepted prefix, so the start value stays.
        if (kept.size() == 1)
            EXPECT_EQ(a->ms(), 400) << t.text;
        EXPECT_EQ(a->errorText().isEmpty(), t.accepted) << t.text;
        // The adjuster itself is never shown, so isVisible() would be false in every case.
        // isVisibleTo() tells whether the label would show along with its parent.
        EXPECT_EQ(a->findChild<QLabel*>("flash-speed-error")->isVisibleTo(a.get()), !t.accepted);
    }
    auto a = make(400);
    a->field()->clear();
    QTest::keyClicks(a->field(), QStringLiteral("603"));
    EXPECT_EQ(a->slider()->value(), 603); // between two 5 ms steps
    reported.clear();
    // Typed values are kept exactly, but a slider move snaps to the 5 ms steps: 1002 becomes 1000,
    // reported once and copied to the field.
    a->slider()->setValue(1002);
    EXPECT_EQ(reported, QList<int>{1000});
    EXPECT_EQ(a->field()->text(), u"1000");
}

// Pictures of the components for a person to look at; only when TESSALY_SCREENSHOT_DIR names a
// folder.
TEST_F(LessonWidgets, Screenshots) {
    const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    // Stacks the widgets from top to bottom. Adding them to the holder's layout makes them its
    // children, so they are deleted with it.
    auto column = [](std::initializer_list<QWidget*> parts) {
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        for (QWidget* w : parts)
            layout->addWidget(w);
        return holder;
    };
    // "gir" fills three of the seven slots, so one picture shows both filled and empty ones.
    auto flashPage = [&](bool afrikaans, bool showWord) {
        LessonAnswerPanel::Inputs in;
        in.letterCount = 7;
        in.initialText = QStringLiteral("gir");
        in.prompt =
            afrikaans ? QStringLiteral("Wat het jy gesien?") : QStringLiteral("What did you see?");
        in.submitLabel =
            afrikaans ? QStringLiteral("Kontroleer antwoord") : QStringLiteral("Check answer");
        auto* body = column(
            {new LessonRoundHeader(3, 10, QStringLiteral("Watch \u2022 remember \u2022 spell")),
             new LessonFlashPanel(showWord, QStringLiteral("giraffe")), new LessonAnswerPanel(in)});
        return new LessonScaffold(
            new LessonViewport(body, 720),
            LessonScaffold::topBarWithTitle(afrikaans ? QStringLiteral("Spelling")
                                                      : QStringLiteral("Spelling")));
    };
    auto hubPage = [&] {
        auto* avatar = new QLabel(QStringLiteral("L"));
        avatar->setFixedSize(64, 64);
        avatar->setAlignment(Qt::AlignCenter);
        // A radius of 32 on a 64 pixel square gives a circle; change both together.
        avatar->setStyleSheet(
            QStringLiteral("background: #FFC15E; border-radius: 32px; color: #1F2A56;"
                           " font: 700 28px 'Kids';"));
        QIcon icon(QStringLiteral(
            ":/qt-project.org/styles/commonstyle/images/standardbutton-apply-32.png"));
        // The three cards show the completed, ready and busy states next to each other. The
        // header's 2 of 8 is passed in and is not counted from them.
        auto* body = column({
            new LessonJourneyHeader(avatar, QStringLiteral("Lina"), QStringLiteral("The Farm Trip"),
                                    QStringLiteral("Level 3 \u2022 English \u2022 8 activities"), 2,
                                    8),
            new LessonStepCard(
                {.title = QStringLiteral("Eye Kinetics"),
                 .description = QStringLiteral("Follow the moving dot with your eyes."),
                 .primaryLabel = QStringLiteral("Start"),
                 .icon = icon,
                 .number = 1,
                 .completed = true}),
            new LessonStepCard(
                {.title = QStringLiteral("Reading"),
                 .description = QStringLiteral(
                     "Read the story at your own pace, then answer the questions about it."),
                 .primaryLabel = QStringLiteral("Start reading"),
                 .icon = icon,
                 .number = 2}),
            new LessonStepCard({.title = QStringLiteral("Spelling"),
                                .description = QStringLiteral("Watch each word, then spell it."),
                                .primaryLabel = QStringLiteral("Start spelling"),
                                .icon = icon,
                                .number = 3,
                                .busy = true}),
        });
        return new LessonScaffold(
            new LessonViewport(body, 720),
            LessonScaffold::topBarWithTitle(QStringLiteral("Lesson Journey")));
    };
    auto speedPage = [&] {
        auto* card = new QFrame;
        card->setObjectName("card");
        // The #card selector limits the style to the frame named above. Without it the white
        // background and round corners would also apply to the widgets inside.
        card->setStyleSheet("#card { background: white; border-radius: 20px; }");
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(24, 24, 24, 24);
        auto* title = new QLabel(QStringLiteral("Practice Spelling Speed"));
        title->setFont(lessonFont(QStringLiteral("Kids"), 22));
        layout->addWidget(title);
        auto* adjuster = new FlashSpeedAdjuster(603, [](int) {});
        layout->addWidget(adjuster);
        return new LessonScaffold(new LessonViewport(card, 620));
    };
    struct Shot {
        const char* name;
        // Builds a new page on each call, because every size below gets a page and harness of its
        // own.
        std::function<QWidget*()> make;
    };
    const Shot shots[] = {
        {"lesson_flash_en", [&] { return flashPage(false, true); }},
        {"lesson_flash_af", [&] { return flashPage(true, true); }},
        {"lesson_flash_sparkle", [&] { return flashPage(false, false); }},
        {"lesson_hub_components", hubPage},
        {"lesson_flash_speed", speedPage},
    };
    // Five pages in two sizes make ten pictures, such as lesson_flash_en_1280.png. Only the width
    // goes into the name, so two sizes of equal width would overwrite each other. The folder must
    // already exist, as saving does not create it.
    for (const Shot& s : shots)
        for (const QSize size : {QSize(1280, 720), QSize(899, 720)}) {
            test::WidgetHarness h(s.make(), size);
            test::pump(200);
            EXPECT_TRUE(h.grab().save(QDir(folder).filePath(
                QStringLiteral("%1_%2.png").arg(QString::fromLatin1(s.name)).arg(size.width()))));
        }
}
