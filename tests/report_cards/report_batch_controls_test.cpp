/*
 * Checks the report status button, the card that lists the results of a batch, and the table of
 * bilingual texts. The button works out its icon, text and colours from the report type and the
 * ready, enabled and busy flags, which setState can replace later. The card turns each batch entry
 * into a title and subtitle line and sums the entries up in one counts line. Looks are checked
 * through the widgets' own getters, and where those cannot tell, through rendered images or the
 * palette a label really draws with.
 */
#include "app/screens/report_cards/report_batch_controls.h"
#include "app/screens/report_cards/report_library_copy.h"
#include "app/ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

// The theme stores its colours as RGBA numbers. Here this one marks a ready report and a line that
// succeeded.
const QColor kTeal = QColor::fromRgba(ui::colors::primary);

} // namespace

TEST(ReportStatusButton, ShowsWhatTheWorkspaceSaysAndPressesOnlyWhileEnabled) {
    // The flags act separately. Busy picks the hourglass and "Preparing" even when the report is
    // ready, ready alone decides the teal, and the type picks the icon only when neither is set.
    // Being disabled changes none of these, only whether a press counts.
    struct Case {
        const char* name;
        ManagedReportType type;
        bool ready, enabled, busy;
        ReportStatusIcon icon;
        const char* state;
        bool teal; // icon and border
    } cases[] = {
        {"busy and ready", ManagedReportType::reading, true, true, true,
         ReportStatusIcon::hourglass, "Preparing\u2026", true},
        {"busy only", ManagedReportType::skills, false, true, true, ReportStatusIcon::hourglass,
         "Preparing\u2026", false},
        {"ready", ManagedReportType::evaluation, true, true, false, ReportStatusIcon::readyCheck,
         "Ready", true},
        {"evaluation to make", ManagedReportType::evaluation, false, true, false,
         ReportStatusIcon::cloudCheck, "View & edit", false},
        {"reading to make", ManagedReportType::reading, false, true, false,
         ReportStatusIcon::openBook, "View & edit", false},
        {"skills to make", ManagedReportType::skills, false, true, false,
         ReportStatusIcon::checklist, "View & edit", false},
        {"disabled ready", ManagedReportType::reading, true, false, false,
         ReportStatusIcon::readyCheck, "Ready", true},
        {"disabled busy", ManagedReportType::skills, false, false, true,
         ReportStatusIcon::hourglass, "Preparing\u2026", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int presses = 0;
        // The handler holds a reference to presses, so the counter is declared first and outlives
        // the button.
        ReportStatusButton button(c.type, c.ready, c.enabled, c.busy, [&presses] { ++presses; });
        button.resize(200, 56);
        EXPECT_EQ(button.labelText(), label(c.type));
        EXPECT_EQ(button.stateText(), QString::fromUtf8(c.state));
        EXPECT_EQ(button.iconKind(), c.icon);
        // Comparing two booleans checks both ways: teal where it is expected and not teal
        // elsewhere.
        EXPECT_EQ(button.iconColor() == kTeal, c.teal);
        EXPECT_EQ(button.borderColor() == kTeal, c.teal);
        // The margin allows for rounding of the stored alpha; in 8 bits 0.08 becomes 20/255, about
        // 0.078.
        EXPECT_NEAR(button.backgroundColor().alphaF(), 0.08, 0.01);
        EXPECT_EQ(button.isEnabled(), c.enabled);
        // Qt ignores click() on a disabled button. A busy button that is enabled still calls its
        // handler.
        button.click();
        EXPECT_EQ(presses, c.enabled ? 1 : 0);
        // Grabbing runs the paint code without the button being shown on a screen.
        EXPECT_FALSE(button.grab().isNull());
    }
    // The workspace's new values replace the old ones; the handler stays.
    int presses = 0;
    ReportStatusButton button(ManagedReportType::reading, false, false, false,
                              [&presses] { ++presses; });
    // The button starts disabled, so the single press counted below also shows that setState
    // enabled it.
    button.setState(true, true, true);
    EXPECT_EQ(button.iconKind(), ReportStatusIcon::hourglass);
    EXPECT_EQ(button.borderColor(), kTeal);
    button.click();
    EXPECT_EQ(presses, 1);
    // The face (outline and icon, left of the texts) is kept per state: a state drawn again
    // looks as it did, another looks otherwise.
    ReportStatusButton face(ManagedReportType::skills, false, true, false, {});
    face.resize(200, 56);
    const auto icon = [&face] { return face.grab(QRect(0, 0, 40, 56)).toImage(); };
    const QImage toMake = icon();
    face.setState(true, true, false);
    const QImage ready = icon();
    EXPECT_NE(ready, toMake);
    face.setState(true, false, false);
    // Only the enabled flag differs from the ready face, so a kept face must be told apart by that
    // flag as well.
    EXPECT_NE(icon(), ready) << "disabled";
    face.setState(false, true, false);
    EXPECT_EQ(icon(), toMake);
    // The three types have their own tints.
    const QColor a =
        ReportStatusButton(ManagedReportType::evaluation, false, true, false, {}).backgroundColor();
    const QColor b =
        ReportStatusButton(ManagedReportType::reading, false, true, false, {}).backgroundColor();
    const QColor s =
        ReportStatusButton(ManagedReportType::skills, false, true, false, {}).backgroundColor();
    EXPECT_NE(a, b);
    EXPECT_NE(b, s);
    EXPECT_NE(a, s);
}

TEST(ReportBatchResults, OneLinePerEntryWithItsIconCodeAndTheCountsLine) {
    const ReportBatchIdentity thandi{
        QStringLiteral("Thandi Dlamini"), QStringLiteral("Feb assessment"),
        QStringLiteral("Term 2 2025"), QStringLiteral("Share to Parents")};
    const ReportBatchIdentity pieter{QStringLiteral("Pieter Botha"), QString(), QString(),
                                     QStringLiteral("Share to Parents")};
    // A failure with the code kNoLinkedParent is counted under "no linked parent" and not again
    // under "failed", so the mixed case reads 1 and 0. The cancelled count appears only when there
    // is one, unlike the other four, which are shown even at zero. A subtitle is the action, the
    // message and then the code in brackets if the entry has one.
    struct Case {
        const char* name;
        QList<ReportBatchEntry> entries;
        const char* counts;
        QStringList subtitles;
        QList<ReportBatchStatus> statuses;
    } cases[] = {
        {"no entries",
         {},
         "0 completed \u00B7 0 no linked parent \u00B7 0 failed \u00B7 0 skipped",
         {},
         {}},
        {"one of each",
         {{thandi, ReportBatchStatus::succeeded, QStringLiteral("Shared"), std::nullopt},
          {pieter, ReportBatchStatus::failed, QStringLiteral("No parent is linked."),
           report_codes::kNoLinkedParent},
          {thandi, ReportBatchStatus::skipped, QStringLiteral("Stopped."),
           report_codes::kBatchStopped},
          {pieter, ReportBatchStatus::cancelled, QStringLiteral("Printing was cancelled."),
           report_codes::kPrintCancelled}},
         "1 completed \u00B7 1 no linked parent \u00B7 0 failed \u00B7 1 skipped \u00B7 1 "
         "cancelled",
         {QStringLiteral("Share to Parents \u00B7 Shared"),
          QStringLiteral("Share to Parents \u00B7 No parent is linked. (NO_LINKED_PARENT)"),
          QStringLiteral("Share to Parents \u00B7 Stopped. (BATCH_STOPPED)"),
          QStringLiteral("Share to Parents \u00B7 Printing was cancelled. (PRINT_CANCELLED)")},
         {ReportBatchStatus::succeeded, ReportBatchStatus::failed, ReportBatchStatus::skipped,
          ReportBatchStatus::cancelled}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportBatchResults card(ReportBatchResult{c.entries});
        EXPECT_EQ(card.titleText(), QStringLiteral("Results for each report"));
        EXPECT_EQ(card.subtitleText(), QString::fromUtf8(c.counts));
        EXPECT_TRUE(card.unfolded());
        // Stops the test before the loop uses the line count to index entries, subtitles and
        // statuses, which must all have the same length.
        ASSERT_EQ(card.lineCount(), c.subtitles.size());
        for (int i = 0; i < card.lineCount(); ++i) {
            EXPECT_EQ(card.lineTitle(i), c.entries[i].identity.description());
            EXPECT_EQ(card.lineSubtitle(i), c.subtitles[i]);
            const bool ok = c.statuses[i] == ReportBatchStatus::succeeded;
            // Only success is teal; failed, skipped and cancelled lines share the error colour.
            EXPECT_EQ(ReportBatchResults::statusColor(c.statuses[i]),
                      ok ? kTeal : QColor::fromRgba(ui::colors::error));
        }
        card.setUnfolded(false);
        EXPECT_FALSE(card.unfolded());
    }
    // The line titles above are compared with description() itself, so its wording is pinned down
    // once here.
    EXPECT_EQ(thandi.description(),
              QStringLiteral("Thandi Dlamini \u00B7 Feb assessment \u00B7 Term 2 2025"));
    EXPECT_EQ(ReportBatchResults::statusGlyph(ReportBatchStatus::skipped), "skip_next");
}

// The centre dashboard's colourful look writes light text on its dark page; the card stays
// light, so its title, counts line and every line must stay dark on it, set by a page's palette
// or by its style sheet.
TEST(ReportBatchResults, ItsWordsStayReadableOnADarkPageWithLightText) {
    const ReportBatchIdentity kiran{QStringLiteral("Kiran Naidoo"), QStringLiteral("Reading"),
                                    QStringLiteral("Term 1 2026"), QStringLiteral("Generate")};
    // Light text can reach the card by two routes, and Qt handles them differently: a style sheet
    // rule applies to all matching widgets below the page, while palette colours are inherited
    // from parent to child. Holding out against one does not prove the other.
    for (const bool bySheet : {false, true}) {
        SCOPED_TRACE(bySheet ? "style sheet" : "palette");
        QWidget page;
        if (bySheet) {
            page.setStyleSheet(QStringLiteral("QLabel, QToolButton { color: white; }"));
        } else {
            QPalette light = page.palette();
            for (QPalette::ColorRole role :
                 {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                light.setColor(role, Qt::white);
            page.setPalette(light);
        }
        auto* column = new QVBoxLayout(&page);
        // The page owns the card through the parent argument and deletes it at the end of each
        // round.
        auto* card = new ReportBatchResults(
            ReportBatchResult{
                {{kiran, ReportBatchStatus::succeeded, QStringLiteral("Saved"), std::nullopt},
                 {kiran, ReportBatchStatus::failed, QStringLiteral("No PDF"), std::nullopt}}},
            &page);
        column->addWidget(card);
        page.resize(600, 400);
        // Style sheet colours reach a widget's palette only when it is polished, so the page is
        // shown and its events handled before any colour is read.
        page.show();
        QApplication::processEvents();
        QStringList shown;
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue; // the status icons
            shown << label->text();
            // foregroundRole() names the palette entry the label draws its text with, so this
            // reads the colour in use. A lightness under one half counts as dark.
            EXPECT_LT(label->palette().color(label->foregroundRole()).lightnessF(), 0.5)
                << label->text().toStdString();
        }
        // That is 1 + 2 × 2 for two entries. The card's title is a tool button, so it is not among
        // the labels and is checked separately below.
        EXPECT_EQ(shown.size(), 5) << "the counts line and a title and subtitle per entry";
        auto* title = card->findChild<QToolButton*>();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Results for each report"));
        EXPECT_LT(title->palette().color(QPalette::ButtonText).lightnessF(), 0.5);
    }
}

TEST(ReportLibraryCopy, EveryKeyOnceInBothLanguages) {
    QSet<QString> keys;
    for (const ui::CopyRow& row : reportLibraryCopyRows()) {
        const QString key = QString::fromUtf8(row.key);
        // The key is looked up before it is inserted, otherwise every row would count as its own
        // duplicate.
        EXPECT_FALSE(keys.contains(key)) << key.toStdString();
        keys.insert(key);
        EXPECT_FALSE(QString::fromUtf8(row.english).isEmpty()) << key.toStdString();
        EXPECT_FALSE(QString::fromUtf8(row.afrikaans).isEmpty()) << key.toStdString();
    }
    // Passing true selects the Afrikaans text.
    EXPECT_EQ(reportLibraryCopy(true).text("status.preparing"), "Word voorberei\u2026");
}
