/*
 * Shows a ReadingReportEditor in a widget harness and checks the texts it derives from its fields.
 * The field texts live in ReportFieldControls, outside the editor, so a test can set them before
 * the editor exists, change them behind it or read back what was typed. Tested values come from
 * the session; lesson values, manual keys and the editable flag come from
 * ReadingReportEditorState. Edits and the request for the latest results leave through two
 * callbacks, which EditorBench records. Widgets are found by a prefix and the field key, as in
 * report-current_wpm or progress-current_wpm.
 */
#include "app/core/platform/ui_platform.h"
#include "app/screens/report_cards/reading_report_editor.h"
#include "app/screens/report_cards/report_field_controls.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using evaluation::EvaluationSession;

namespace {

// The speed of 120.5 is shown as 121, so the expected differences below count from 121. Without
// the sequence total there is no sequence score to show.
EvaluationSession editorSession(bool withSequence = true) {
    EvaluationSession::Changes c;
    c.gradedReadingSpeed = 120.5;
    c.comprehensionScore = 80.0;
    c.readingLevelUsed = 3;
    c.formPerceptionTotal = 20;
    c.auditoryTotal = 10;
    c.spacialRelationsTotal = 12;
    if (withSequence)
        c.sequenceTotal = 8;
    return EvaluationSession::initial(QStringLiteral("s-1"), QStringLiteral("thandi"), 4)
        .copyWith(c);
}

ReadingReportProgress lessons(std::optional<int> speed, std::optional<int> comprehension,
                              std::optional<int> level) {
    ReadingReportProgress p;
    p.lessonCount = 3;
    p.latestReadingSpeed = speed;
    p.latestComprehension = comprehension;
    p.latestLevel = level;
    return p;
}

// The dialog's side of the editor: its controls, the manual keys and the callbacks' record.
struct EditorBench {
    ReportFieldControls controls;
    QStringList edited;
    int useLatest = 0;
    ReadingReportEditorState state;

    EditorBench() {
        for (const QString& key : ReadingReportEditor::fieldKeys())
            controls.ensure(key);
    }

    // The editor gets a pointer to controls and callbacks that hold this, so the bench has to
    // outlive it. The tests declare the bench before the harness, which is then destroyed first.
    ReadingReportEditor* make(EvaluationSession session = editorSession()) {
        return new ReadingReportEditor(
            std::move(session), &controls,
            [this](const QString& key) {
                edited.append(key);
                state.manualKeys.insert(key);
            },
            [this] { ++useLatest; }, state);
    }
};

// A missing widget gives a marker text with its name instead of a null pointer, so the failed
// comparison says what was looked for.
QString textOf(const test::WidgetHarness& h, const QString& name) {
    if (auto* label = h.find<QLabel>(name))
        return label->text();
    if (auto* edit = h.find<QLineEdit>(name))
        return edit->text();
    return QStringLiteral("<missing %1>").arg(name);
}

// The shown labels whose whole text is this.
int labelsReading(const test::WidgetHarness& h, const char* text) {
    int n = 0;
    for (QLabel* l : h.widget()->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == QString::fromUtf8(text))
            ++n;
    return n;
}

} // namespace

TEST(ReadingReportEditor, ProgressFollowsTheCurrentTextAgainstTheTestedValue) {
    // Progress is typed minus tested, each as a whole number: 126 - 121 = +5. Blanks around a
    // number are ignored, while a negative, fractional or empty text gives a dash.
    // ReadingReportInfo::parseCurrent differs here, as it rounds 87.5 to 88. One level is
    // singular, 0 and 2 are plural.
    struct Case {
        const char* key;
        const char* typed;
        const char* tested;
        const char* progress;
    } cases[] = {
        {"current_wpm", "126", "121 WPM", "+5 WPM"},     {"current_wpm", "121", "121 WPM", "0 WPM"},
        {"current_wpm", " 42 ", "121 WPM", "-79 WPM"},   {"current_wpm", "-5", "121 WPM", "\u2014"},
        {"current_wpm", "12.5", "121 WPM", "\u2014"},    {"current_wpm", "", "121 WPM", "\u2014"},
        {"current_comprehension", "75", "80%", "-5 pp"}, {"current_level", "4", "3", "+1 level"},
        {"current_level", "1", "3", "-2 levels"},        {"current_level", "3", "3", "0 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.typed + "'");
        EditorBench bench;
        test::WidgetHarness h(bench.make(), QSize(900, 1400));
        const QString key = QString::fromLatin1(c.key);
        ASSERT_TRUE(h.type(QStringLiteral("report-") + key, QString::fromUtf8(c.typed)));
        EXPECT_EQ(bench.controls.text(key), QString::fromUtf8(c.typed));
        EXPECT_EQ(textOf(h, QStringLiteral("tested-") + key), QString::fromUtf8(c.tested));
        EXPECT_EQ(textOf(h, QStringLiteral("progress-") + key), QString::fromUtf8(c.progress));
        // Typing an empty text into an empty field changes nothing, so no edit is reported for
        // that case.
        EXPECT_EQ(bench.edited.contains(key), *c.typed != 0);
    }
}

TEST(ReadingReportEditor, ValidationRefusesWhatIsNoCountOrPercentage) {
    // Empty is valid, as a value may be left out. Comprehension may be 100 but not 101, the counts
    // need a whole number of zero or more, and the aim field takes free text.
    struct Case {
        const char* key;
        const char* text;
        const char* message; // null: valid
    } cases[] = {
        {"current_comprehension", "101", "Enter 0\u2013100"},
        {"current_comprehension", "100", nullptr},
        {"current_comprehension", "-1", "Enter 0\u2013100"},
        {"current_wpm", "-5", "Enter zero or more"},
        {"current_wpm", "abc", "Enter zero or more"},
        {"current_level", " 42 ", nullptr},
        {"classes", "1.5", "Enter zero or more"},
        {"current_wpm", "", nullptr},
        {"aim_reading_speed", "anything at all", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.text + "'");
        EditorBench bench;
        const QString key = QString::fromLatin1(c.key);
        bench.controls.setText(key, QString::fromUtf8(c.text));
        test::WidgetHarness h(bench.make(), QSize(900, 1400));
        auto* editor = static_cast<ReadingReportEditor*>(h.widget());
        auto* message = h.find<QLabel>(QStringLiteral("invalid-") + key);
        if (message)
            EXPECT_TRUE(message->isHidden()) << "no message before the dialog validates";
        // validate() returns the verdict and also shows the messages, so a label that was hidden
        // before this call is visible after it.
        EXPECT_EQ(editor->validate(), c.message == nullptr);
        if (c.message) {
            ASSERT_TRUE(message);
            EXPECT_TRUE(message->isVisible());
            EXPECT_EQ(message->text(), QString::fromUtf8(c.message));
        }
    }
}

TEST(ReadingReportEditor, ProvenanceTellsWhereEachCurrentValueCameFrom) {
    // A manual key is decided first and wins even when text and lesson value are equal. Otherwise
    // the text must match the lesson value exactly: 42 with blanks around it doesn't count as 42.
    // With no text and no lesson value there is no result to name.
    struct Case {
        const char* name;
        std::optional<ReadingReportProgress> progress;
        const char* text;
        bool manual;
        const char* provenance;
    } cases[] = {
        {"the lesson value", lessons(95, 70, 4), "95", false, "Latest lesson result"},
        {"blanks around the lesson value", lessons(42, 70, 4), " 42 ", false, "Saved report value"},
        {"a hand edit equal to the lesson value", lessons(95, 70, 4), "95", true,
         "Edited for this report"},
        {"another value", lessons(95, 70, 4), "80", false, "Saved report value"},
        {"nothing", std::nullopt, "", false, "No recorded lesson result"},
        {"no lesson speed", lessons(std::nullopt, 70, 4), "", false, "No recorded lesson result"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorBench bench;
        bench.state.progress = c.progress;
        if (c.manual)
            bench.state.manualKeys.insert(QStringLiteral("current_wpm"));
        bench.controls.setText(QStringLiteral("current_wpm"), QString::fromUtf8(c.text));
        test::WidgetHarness h(bench.make(), QSize(900, 1400));
        EXPECT_EQ(textOf(h, QStringLiteral("provenance-current_wpm")),
                  QString::fromUtf8(c.provenance));
    }
    // The level compares with the online level first.
    EditorBench bench;
    // latestLevel is 4 and onlineLevel 6, so the text 6 matches only if the online level is the
    // one compared.
    ReadingReportProgress p = lessons(95, 70, 4);
    p.onlineLevel = 6;
    bench.state.progress = p;
    bench.controls.setText(QStringLiteral("current_level"), QStringLiteral("6"));
    test::WidgetHarness h(bench.make(), QSize(900, 1400));
    EXPECT_EQ(textOf(h, QStringLiteral("provenance-current_level")),
              QStringLiteral("Latest lesson result"));
}

TEST(ReadingReportEditor, UseLatestLessonResultsAsksTheDialogAndFollowsWhatItWrites) {
    EditorBench bench;
    bench.state.progress = lessons(95, std::nullopt, 4);
    bench.state.manualKeys = {QStringLiteral("current_wpm")};
    bench.controls.setText(QStringLiteral("current_wpm"), QStringLiteral("130"));
    bench.controls.setText(QStringLiteral("current_comprehension"), QStringLiteral("60"));
    test::WidgetHarness h(bench.make(), QSize(900, 1400));
    auto* editor = static_cast<ReadingReportEditor*>(h.widget());
    ASSERT_TRUE(h.click(QStringLiteral("editor-use-latest")));
    EXPECT_EQ(bench.useLatest, 1);
    // What the dialog does on that request: the manual keys go, the lesson values come back.
    ReadingReportEditorState after = editor->state();
    // The click only runs the callback. If the manual key stayed, current_wpm would still read as
    // edited, even with the lesson value 95 back in it.
    after.manualKeys.clear();
    editor->setState(after);
    bench.controls.setText(QStringLiteral("current_wpm"), QStringLiteral("95"));
    bench.controls.setText(QStringLiteral("current_comprehension"), QString());
    // setText goes to the control, and the field, the progress (95 - 121 = -26) and the provenance
    // all follow without a new editor.
    EXPECT_EQ(textOf(h, QStringLiteral("report-current_wpm")), QStringLiteral("95"));
    EXPECT_EQ(textOf(h, QStringLiteral("progress-current_wpm")), QStringLiteral("-26 WPM"));
    EXPECT_EQ(textOf(h, QStringLiteral("provenance-current_wpm")),
              QStringLiteral("Latest lesson result"));
    EXPECT_EQ(textOf(h, QStringLiteral("provenance-current_comprehension")),
              QStringLiteral("No recorded lesson result"));

    // Without lesson progress, or while the dialog is busy, the button stays off.
    for (bool withProgress : {false, true}) {
        EditorBench other;
        if (withProgress)
            other.state.progress = lessons(95, 70, 4);
        other.state.editable = !withProgress;
        test::WidgetHarness g(other.make(), QSize(900, 1400));
        auto* use = g.find<QPushButton>(QStringLiteral("editor-use-latest"));
        ASSERT_TRUE(use);
        EXPECT_FALSE(use->isEnabled());
        auto* speed = g.find<QLineEdit>(QStringLiteral("report-current_wpm"));
        EXPECT_EQ(speed->isEnabled(), !withProgress);
    }
}

TEST(ReadingReportEditor, NarrowLayoutsLabelEveryCell) {
    // Wide needs at least 640 pixels and a text scale below 1.4. The scale has its own limit and
    // isn't merely divided into the width: 900 / 1.4 is about 643, yet that case is narrow.
    struct Case {
        int width;
        double scale;
        bool wide;
    } cases[] = {{900, 1.0, true},
                 {640, 1.0, true},
                 {639, 1.0, false},
                 {900, 1.4, false},
                 {900, 1.39, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 wide at %2").arg(c.width).arg(c.scale).toStdString());
        // The override is global, so it is set before the editor is built and reset after the loop
        // for the tests that follow.
        platform::overrideUiSettings(c.scale, std::nullopt);
        EditorBench bench;
        test::WidgetHarness h(bench.make(editorSession(false)), QSize(c.width, 2000));
        auto* editor = static_cast<ReadingReportEditor*>(h.widget());
        EXPECT_EQ(editor->wide(), c.wide);
        // A wide layout names its columns once in a header; a narrow one repeats the names in its
        // rows. Narrow skill rows put the tested score into a longer text that starts with the
        // skill's name, which the whole-text match doesn't count, so Tested comes to 3.
        EXPECT_EQ(labelsReading(h, "Term 1"), c.wide ? 1 : 4);
        EXPECT_EQ(labelsReading(h, "Current"), c.wide ? 1 : 3);
        EXPECT_EQ(labelsReading(h, "Tested"), c.wide ? 2 : 3);
        EXPECT_EQ(h.find<QLabel>(QStringLiteral("editor-metrics-header")) != nullptr, c.wide);
        // Sequence has no total: no point score.
        if (c.wide) {
            EXPECT_EQ(textOf(h, QStringLiteral("tested-sequence")), QStringLiteral("\u2014"));
            EXPECT_EQ(textOf(h, QStringLiteral("tested-perception")).isEmpty(), false);
        } else {
            EXPECT_EQ(textOf(h, QStringLiteral("tested-sequence")),
                      QStringLiteral("Sequence \u00b7 Tested: \u2014"));
        }
        for (const QString& key : ReadingReportEditor::fieldKeys())
            EXPECT_TRUE(h.find<QWidget>(QStringLiteral("report-") + key)) << key.toStdString();
    }
    platform::overrideUiSettings(std::nullopt, std::nullopt);
}

TEST(ReadingReportEditor, ValuesSurviveALayoutChangeAndFeedbackStopsAt2000Characters) {
    EditorBench bench;
    test::WidgetHarness h(bench.make(), QSize(900, 1400));
    ASSERT_TRUE(h.type(QStringLiteral("report-current_wpm"), QStringLiteral("130")));
    ASSERT_TRUE(h.type(QStringLiteral("report-position_2"), QStringLiteral("improving")));
    // 600 is below the limit of 640, so this switches to the narrow layout. The lookups afterwards
    // go by name and hold whether the widgets were moved or rebuilt.
    h.resize(QSize(600, 2400));
    EXPECT_FALSE(static_cast<ReadingReportEditor*>(h.widget())->wide());
    EXPECT_EQ(textOf(h, QStringLiteral("report-current_wpm")), QStringLiteral("130"));
    EXPECT_EQ(textOf(h, QStringLiteral("report-position_2")), QStringLiteral("improving"));
    EXPECT_EQ(textOf(h, QStringLiteral("progress-current_wpm")), QStringLiteral("+9 WPM"));

    auto* feedback = h.find<QPlainTextEdit>(QStringLiteral("report-feedback"));
    ASSERT_TRUE(feedback);
    // 1999 letters and then two emoji of two code units each: the second emoji is cut whole.
    feedback->setPlainText(QString(1999, u'a') + QStringLiteral("\U0001F600\U0001F600"));
    const QString kept = bench.controls.text(QStringLiteral("feedback"));
    // 1999 letters and one emoji make 2000 characters but 2001 code units, so the limit isn't
    // measured by QString::size(). A cut at 2000 code units would split the surrogate pair.
    EXPECT_EQ(kept, QString(1999, u'a') + QStringLiteral("\U0001F600"));
    EXPECT_EQ(feedback->toPlainText(), kept);
    EXPECT_TRUE(bench.edited.contains(QStringLiteral("feedback")));
    auto* aim = h.find<QLineEdit>(QStringLiteral("report-aim_reading_speed"));
    auto* current = h.find<QLineEdit>(QStringLiteral("report-current_wpm"));
    EXPECT_EQ(aim->maxLength(), 80);
    EXPECT_EQ(current->maxLength(), 10);
}
