/*
 * Drives the section screens by clicks, key presses and hand-fired timer ticks, then checks what
 * they show and what they report. Some tests open a whole journey, where an edit goes from the
 * widget to the notifier's state and back into the page; settle(j) has to run before that state or
 * the refreshed widgets are read. Others build one screen with recording callbacks, to see exactly
 * which values it sends. Widgets are found by object names made of a prefix, a kind and an input
 * index, so those names are part of what is tested.
 */
#include "app/screens/evaluation/domain_section_screens.h"
#include "app/screens/evaluation/section_screens.h"
#include "app/screens/evaluation/section_widgets.h"
#include "tests/evaluation/journey_fixture.h"
#include "tests/support/printers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
using namespace tessaly::evaluation::test;
namespace tt = tessaly::test;
using T = EvaluationSectionType;

namespace {

struct SectionPages : JourneyFixture {
    // A page of another type gives null and a recorded failure. ASSERT macros need a function
    // returning void, hence the EXPECT here.
    DomainSectionScreen* domain(EvaluationLinearScreen* j, int page) {
        auto* screen = qobject_cast<DomainSectionScreen*>(j->page(page));
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    QStringList chartTitles(DomainSectionScreen* s) {
        QStringList keys;
        for (const SectionChart& c : s->charts())
            keys << c.key;
        return keys;
    }
    // The highest chip a chart offers.
    int topChip(DomainSectionScreen* s, int start) {
        // Chips are named by the input index of their chart and their value. -1 means that no chip
        // was found, and the search ends at 10, the highest chart maximum in use.
        int top = -1;
        for (int v = 0; v <= 10; ++v)
            if (s->findChild<QPushButton*>(
                    QStringLiteral("%1-chip-%2-%3").arg(s->prefix()).arg(start).arg(v)))
                top = v;
        return top;
    }
    void type(EvaluationLinearScreen* j, QLineEdit* field, const QString& text) {
        field->setFocus();
        // Selecting everything makes the typed keys replace the old text. Empty text needs a
        // Backspace, since keyClicks with an empty string presses nothing.
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        settle(j);
    }
};

} // namespace

TEST_F(SectionPages, DomainPagesByGrade) {
    struct Case {
        int grade;
        QStringList formCharts;
        int formMax, sequenceCharts, sequenceTop, spacialCharts, spacialMax;
    };
    const std::vector<Case> cases{
        {0, {"A", "B"}, 14, 1, 10, 2, 10},
        {3, {"A", "B"}, 14, 1, 10, 2, 10},
        {4, {"A", "B", "C", "D"}, 21, 4, 6, 3, 16},
        {12, {"A", "B", "C", "D"}, 21, 4, 6, 3, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        const QString learner = QStringLiteral("g%1").arg(c.grade);
        addLearner(learner, {{QStringLiteral("online_language"), QStringLiteral("English")}});
        EvaluationLinearScreen* j = open(learner, c.grade);
        // Page numbers are fixed by the journey: 2 form, 3 sequence, 4 auditory, 5 spatial.
        DomainSectionScreen* form = domain(j, 2);
        DomainSectionScreen* sequence = domain(j, 3);
        DomainSectionScreen* auditory = domain(j, 4);
        DomainSectionScreen* spacial = domain(j, 5);

        // Nothing entered: 0 and "-" in every summary; the manual field empty but on form.
        EXPECT_EQ(chartTitles(form), c.formCharts);
        EXPECT_EQ(form->summaryTotalText(), QStringLiteral("Total: 0 / %1").arg(c.formMax));
        EXPECT_EQ(form->manualTotal()->labelText(),
                  QStringLiteral("Enter total / %1").arg(c.formMax));
        EXPECT_EQ(form->manualTotal()->field()->text(), QStringLiteral("0"));
        // "-" means that nothing was entered. An entered total of 0 would have a band of its own,
        // "-1", so the total text alone cannot show the difference.
        for (DomainSectionScreen* s : {form, sequence, auditory, spacial})
            EXPECT_EQ(s->summaryBandText(), QStringLiteral("Band: -")) << s->prefix().toStdString();
        for (DomainSectionScreen* s : {sequence, auditory, spacial})
            EXPECT_EQ(s->manualTotal()->field()->text(), QString()) << s->prefix().toStdString();
        EXPECT_EQ(auditory->summaryTotalText(), QStringLiteral("Total: 0 / 36"));

        // Sequence: one chart of 0..10 or four of 0..6; untouched charts show their 0 chip.
        EXPECT_EQ(sequence->charts().size(), c.sequenceCharts);
        EXPECT_EQ(topChip(sequence, 0), c.sequenceTop);
        EXPECT_TRUE(find(sequence, QStringLiteral("sequence-chip-0-0"))->isChecked());
        // Index 7 is the eighth auditory step, whose maximum is 6.
        EXPECT_TRUE(find(auditory, QStringLiteral("auditory-chip-7-0"))->isChecked());
        EXPECT_EQ(topChip(auditory, 7), 6);

        // Spatial relations: tiles labelled from 1 in each chart.
        ASSERT_EQ(spacial->charts().size(), c.spacialCharts);
        EXPECT_EQ(spacial->summaryTotalText(), QStringLiteral("Total: 0 / %1").arg(c.spacialMax));
        // Object names count through the whole domain while labels restart in each chart. Index 5
        // is the first tile of the second chart and therefore labelled 1.
        EXPECT_EQ(find(spacial, QStringLiteral("spacial-tile-5"))->property("tileLabel"),
                  QVariant(QStringLiteral("1")));
        // Spatial tiles keep their mark in a "marked" property instead of the button's checked
        // state, unlike the form boxes below.
        EXPECT_FALSE(find(spacial, QStringLiteral("spacial-tile-0"))->isCheckable());
        if (c.spacialCharts == 3) {
            QPushButton* first3 = find(spacial, QStringLiteral("spacial-tile-10"));
            EXPECT_EQ(first3->property("tileLabel"), QVariant(QStringLiteral("1")));
            EXPECT_EQ(find(spacial, QStringLiteral("spacial-tile-15"))->property("tileLabel"),
                      QVariant(QStringLiteral("6")));
            // The click must reach input 10, the tile's index, and not input 1, its label.
            first3->click();
            settle(j);
            EXPECT_EQ(j->notifier().state().spacialRelationsInputs().value(10), 1);
        }

        // Form perception: the boxes are toggle buttons; a tap marks, a second clears.
        QPushButton* box = find(form, QStringLiteral("form-tile-1"));
        EXPECT_TRUE(box->isCheckable());
        box->click();
        settle(j);
        EXPECT_EQ(j->notifier().state().formPerceptionInputs().value(1), 1);
        EXPECT_TRUE(box->isChecked());
        box->click();
        settle(j);
        EXPECT_EQ(j->notifier().state().formPerceptionInputs().value(1), 0);
        // The box was cleared again just before, so the total is the chip value alone: 7 + 0 = 7.
        find(form, QStringLiteral("form-chip-0-7"))->click();
        settle(j);
        EXPECT_EQ(j->notifier().state().formPerceptionTotal(), 7);
        EXPECT_TRUE(find(form, QStringLiteral("form-chip-0-7"))->isChecked());
        EXPECT_FALSE(find(form, QStringLiteral("form-chip-0-0"))->isChecked());
        EXPECT_EQ(form->manualTotal()->field()->text(), QStringLiteral("7"));

        // The manual total echoes the notifier's clamp; letters or a cleared field send nothing.
        QLineEdit* manual = auditory->manualTotal()->field();
        // Auditory ends at 36, so 40 is stored as 36 and the field is rewritten to match. Clearing
        // it or typing letters leaves the stored 36 alone instead of setting 0.
        type(j, manual, QStringLiteral("40"));
        EXPECT_EQ(j->notifier().state().auditoryTotal(), 36);
        EXPECT_EQ(manual->text(), QStringLiteral("36"));
        EXPECT_NE(auditory->summaryBandText(), QStringLiteral("Band: -"));
        type(j, manual, QString());
        EXPECT_EQ(j->notifier().state().auditoryTotal(), 36);
        type(j, manual, QStringLiteral("ab"));
        EXPECT_EQ(j->notifier().state().auditoryTotal(), 36);
        // Each grade opens its own journey; the page and button pointers of this round are not
        // used after this point.
        harness.reset();
    }
}

TEST_F(SectionPages, StoredValuesAreShownNormalised) {
    // Declared before the screens, because their callbacks write into it by reference and it has
    // to outlive them.
    std::vector<std::pair<int, int>> sent;
    DomainSectionCallbacks record{[&sent](int i, int v) { sent.emplace_back(i, v); }, {}};
    // Total 3 and band "2" deliberately do not follow from the inputs {2, 1}: the summary shows
    // what it is given and does not calculate again.
    SpacialRelationsSectionScreen spacial(4, {AppLanguage::af, {2, 1}, 3, QStringLiteral("2")},
                                          record, ticks.factory());
    EXPECT_EQ(spacial.shownInputs().mid(0, 3), QList<int>({1, 1, 0}));
    QPushButton* stored2 = spacial.findChild<QPushButton*>(QStringLiteral("spacial-tile-0"));
    EXPECT_TRUE(stored2->property("marked").toBool());
    // The tile is shown as 1, so a tap sends 0. Working from the stored 2 would send 1 and the
    // tile could not be cleared. The untouched tile 2 sends 1.
    stored2->click();
    spacial.findChild<QPushButton*>(QStringLiteral("spacial-tile-2"))->click();
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}}));
    EXPECT_EQ(spacial.summaryTotalText(), QStringLiteral("Totaal: 3 / 16"));
    EXPECT_EQ(spacial.summaryBandText(), QStringLiteral("Band: 2"));

    // The selected chip sends again; it cannot be cleared.
    sent.clear();
    // The stored 9 is above the senior chart maximum, so chip 6 is the one shown as selected.
    SequenceSectionScreen sequence(4, {AppLanguage::en, {9, 3}, {}, {}}, record, ticks.factory());
    EXPECT_TRUE(sequence.findChild<QPushButton*>(QStringLiteral("sequence-chip-0-6"))->isChecked());
    QPushButton* three = sequence.findChild<QPushButton*>(QStringLiteral("sequence-chip-1-3"));
    three->click();
    EXPECT_TRUE(three->isChecked());
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{1, 3}}));
}

TEST_F(SectionPages, OneMinuteCountdownOnTheSectionFrame) {
    const auto& definition = evaluationSectionDefinition(T::oneMinuteReading);
    std::vector<double> sent;
    EvaluationSectionScreen::Callbacks callbacks{[&sent](int, double v) { sent.push_back(v); }, {}};
    auto* screen = new EvaluationSectionScreen(EvaluationSectionData::empty(T::oneMinuteReading),
                                               definition, AppLanguage::en, callbacks,
                                               ticks.factory(), [this] { ++alerts; });
    tt::WidgetHarness h(screen);
    // QApplication::focusWidget reports a widget only for the active window, and the focus is
    // checked below.
    screen->activateWindow();
    SectionCountdown* countdown = screen->countdown();
    EXPECT_EQ(screen->subtotalText(), QStringLiteral("Subtotal: 0.00"));
    EXPECT_EQ(screen->warningText(), QString());
    EXPECT_EQ(screen->completeText(), QStringLiteral("✓ Mark Completed"));
    EXPECT_EQ(countdown->secondsLeft(), 60);
    EXPECT_FALSE(screen->urgent());

    // Running out: the alert, 0 in the urgent style and the focus in the field.
    ASSERT_TRUE(h.click(QStringLiteral("section-timer-start")));
    // The alert belongs to the step from 1 to 0: after 59 ticks it is still silent, after one more
    // it has sounded once.
    ticks.fire(59);
    EXPECT_EQ(countdown->secondsLeft(), 1);
    EXPECT_EQ(alerts, 0);
    ticks.fire();
    EXPECT_EQ(countdown->secondsLeft(), 0);
    EXPECT_FALSE(countdown->running());
    EXPECT_EQ(alerts, 1);
    EXPECT_TRUE(screen->urgent());
    EXPECT_EQ(QApplication::focusWidget(), screen->fields().first());

    // A stop at 35 stays calm and the next start begins at 60; urgent from 10 left.
    ASSERT_TRUE(h.click(QStringLiteral("section-timer-start")));
    ticks.fire(25);
    ASSERT_TRUE(h.click(QStringLiteral("section-timer-stop")));
    // Ticks after the stop must not count, so 60 - 25 = 35 stays. The next start does not resume
    // from there but goes back to 60.
    ticks.fire(5);
    EXPECT_EQ(countdown->secondsLeft(), 35);
    EXPECT_FALSE(screen->urgent());
    EXPECT_TRUE(h.find<QPushButton>(QStringLiteral("section-timer-start"))->isEnabled());
    ASSERT_TRUE(h.click(QStringLiteral("section-timer-start")));
    EXPECT_EQ(countdown->secondsLeft(), 60);
    // 60 - 50 = 10 is the first value shown in the urgent style.
    ticks.fire(50);
    EXPECT_TRUE(screen->urgent());

    // Submitting the field stops the countdown.
    QLineEdit* field = screen->fields().first();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(countdown->running());
    EXPECT_EQ(countdown->secondsLeft(), 10);

    // The field takes digits only; a cleared field reports 0.
    QTest::keyClicks(field, QStringLiteral("2a5"));
    EXPECT_EQ(field->text(), QStringLiteral("25"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    // Each accepted change is reported at once: 2, then 25, then 2 and 0 for the two Backspaces.
    // The rejected "a" and the earlier Return on the empty field add nothing.
    EXPECT_EQ(sent, (std::vector<double>{2, 25, 2, 0}));
    // Data set from outside updates the warning and the completed text together; 25 lies below the
    // lower end of 38.
    screen->setData(EvaluationSectionData(T::oneMinuteReading, {25}, 25, true), AppLanguage::en);
    EXPECT_EQ(screen->warningText(),
              QStringLiteral("Score is outside the expected range (38-130)."));
    EXPECT_EQ(screen->completeText(), QStringLiteral("✓ Completed"));
}

TEST_F(SectionPages, ChartATimerAndLeavingThePage) {
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4);
    goTo(j, 2);
    ChartAHeader* header = domain(j, 2)->chartAHeader();
    // The header can be null and is used right below, so the test must stop here in that case.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->pillText(), QStringLiteral("1:00"));
    EXPECT_EQ(header->button()->text(), QStringLiteral("Start 1 min"));
    header->button()->click();
    EXPECT_EQ(header->button()->text(), QStringLiteral("Stop"));
    ticks.fire(60);
    EXPECT_EQ(header->pillText(), QStringLiteral("0:00"));
    EXPECT_EQ(header->button()->text(), QStringLiteral("Start 1 min"));
    header->button()->click();
    ticks.fire(18);
    header->button()->click();
    // The three ticks after the stop change nothing: 60 - 18 = 42.
    ticks.fire(3);
    EXPECT_EQ(header->pillText(), QStringLiteral("0:42"));
    header->button()->click();
    EXPECT_TRUE(header->countdown()->running());
    // Leaving the page has to stop the countdown and release its ticker, or it would go on running
    // behind another page.
    goTo(j, 3);
    EXPECT_FALSE(header->countdown()->running());
    EXPECT_EQ(ticks.running(), 0);
}

TEST_F(SectionPages, DominanceAndSpellingPages) {
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4);
    QWidget* dominance = j->page(6);
    // The section is looked up anew at each call, since every edit may change the state, and a
    // section not found counts as not completed.
    const auto completed = [j] {
        const EvaluationSectionData* s =
            j->notifier().state().sections().find(T::dominanceEyeMovement);
        return s && s->completed();
    };
    for (const char* chip :
         {"dominance-eye-first", "dominance-ear-second", "dominance-hand-first"}) {
        find(dominance, QString::fromLatin1(chip))->click();
        settle(j);
        EXPECT_FALSE(completed()) << chip;
    }
    QLineEdit* note = find<QLineEdit>(dominance, QStringLiteral("dominance-note"));
    type(j, note, QStringLiteral("   "));
    find(dominance, QStringLiteral("dominance-cross-first"))->click();
    settle(j);
    // All four choices are made by now, so the blank note is the only thing that keeps the section
    // open.
    EXPECT_FALSE(completed()); // a note of blanks
    QTest::keyClicks(note, QStringLiteral("x"));
    settle(j);
    EXPECT_TRUE(completed());
    // Blanks are ignored when completion is decided, but the note is stored just as typed.
    EXPECT_EQ(j->notifier().state().eyeMovementNote(), QStringLiteral("   x"));
    find(dominance, QStringLiteral("dominance-eye-second"))->click();
    settle(j);
    const EvaluationSession& s = j->notifier().state();
    // The order is eye, ear, hand, cross, with 1 for a first chip and 2 for a second one. The eye
    // changed from 1 to 2 above, and the new choice replaced the old one.
    EXPECT_EQ(s.sections().find(T::dominanceEyeMovement)->inputs(), QList<double>({2, 2, 1, 1}));

    // The selected chip sends again, and the Wilkins choice cannot go back to none.
    std::vector<bool> wilkins;
    // The last value is left unset, so neither chip is checked: no answer is kept apart from a
    // "no".
    SpellingSectionScreen spelling({AppLanguage::af, QStringLiteral("3"), QStringLiteral("2"), {}},
                                   {{}, {}, [&wilkins](bool v) { wilkins.push_back(v); }});
    EXPECT_FALSE(spelling.yesChip()->isChecked());
    EXPECT_FALSE(spelling.noChip()->isChecked());
    EXPECT_EQ(spelling.yesChip()->text(), QStringLiteral("Ja"));
    spelling.noChip()->click();
    // Clicking the selected chip reports false a second time instead of withdrawing the answer.
    spelling.noChip()->click();
    EXPECT_EQ(wilkins, (std::vector<bool>{false, false}));

    // An outside change moves into the field with the caret at its end.
    spelling.setValues({AppLanguage::af, QStringLiteral("3"), QStringLiteral("Kwartaal 4"), false});
    EXPECT_EQ(spelling.termField()->text(), QStringLiteral("Kwartaal 4"));
    // "Kwartaal 4" has 10 characters, so position 10 is behind the last one.
    EXPECT_EQ(spelling.termField()->cursorPosition(), 10);
    EXPECT_TRUE(spelling.noChip()->isChecked());
    DominanceEyeMovementSectionScreen page({AppLanguage::en, {}, {}, {}, {}, QStringLiteral("a")},
                                           {});
    page.setValues({AppLanguage::en, {}, {}, {}, {}, QStringLiteral("jerky left")});
    EXPECT_EQ(page.noteField()->text(), QStringLiteral("jerky left"));
    EXPECT_EQ(page.noteField()->cursorPosition(), 10);

    // Typing letter by letter through the journey reports each text.
    QWidget* spellingPage = j->page(7);
    QLineEdit* grade = find<QLineEdit>(spellingPage, QStringLiteral("spelling-grade"));
    grade->setFocus();
    QTest::keyClicks(grade, QStringLiteral("4b"));
    settle(j);
    // "4b" also shows that the echo of the state after the first letter, if it comes between the
    // keys, neither drops that letter nor moves the caret in front of it.
    EXPECT_EQ(j->notifier().state().spellingGrade(), QStringLiteral("4b"));
}
