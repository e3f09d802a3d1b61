/*
 * Shows the invoice and report screens in a widget harness, with the fake requests behind them,
 * and checks what a parent sees: titles, counts, wording, language and the state after a sign-out.
 * Other tests compare label measurements and panel pixels with plainly built twins, and check that
 * a long list makes its cards while scrolling. Tests wait until the page has stopped refreshing
 * and then pump before reading widgets, because the screen follows the page's state. Widgets are
 * found by object name, so renaming one in a screen breaks these tests.
 */
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/parent_documents/parent_documents_screens.h"
#include "app/screens/parent_documents/parent_invoices_screen.h"
#include "app/screens/parent_documents/parent_reports_screen.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "tests/parent_documents/document_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tessaly::parent_documents_test {
namespace {
using namespace tessaly::test;

// Has no saved language and drops what is written, so the locale handed to the scope decides and
// no choice leaks between tests.
struct NoLanguageStore : ui::LanguagePreference {
    QCoro::Task<std::optional<QString>> read() override { co_return std::nullopt; }
    QCoro::Task<void> write(QString) override { co_return; }
};

// Wraps the screen in a language scope and returns the wrapper, which goes to the harness in place
// of the screen. Tests keep their own pointer to the screen to reach its page.
QWidget* inLanguage(QWidget* child, const char* locale) {
    return new ui::TessalyLanguageScope(
        child, {QString::fromLatin1(locale), std::make_shared<NoLanguageStore>()});
}

// Returns the concrete type so that tests can ask screen->page() about refreshing and order, which
// the widgets alone don't tell.
parent_documents::ParentInvoicesScreen* invoicesScreen(std::shared_ptr<FakeDocuments> f,
                                                       QList<invoices::ParentInvoiceStudent> s,
                                                       parent_documents::InitialInvoices initial) {
    parent_documents::ParentInvoicesScreen::Args args;
    args.deps = invoiceDeps(f);
    args.students = std::move(s);
    args.initialInvoices = std::move(initial);
    return new parent_documents::ParentInvoicesScreen(std::move(args));
}

struct DocumentScreenTest : ::testing::Test {
    void SetUp() override { SessionScopeChanges::resetForTests(); }
    std::shared_ptr<FakeDocuments> f = std::make_shared<FakeDocuments>();
};

TEST_F(DocumentScreenTest, InvoicesTitleAndNewLineFollowTheLearnersAndNotices) {
    struct Case {
        QList<invoices::ParentInvoiceStudent> students;
        int newInvoices;
        QString title;
        QString newLine; // empty: none shown
    };
    const QList<Case> cases{
        {{{"kiran", "Kiran"}}, 1, "Kiran\u2019s invoices", "1 new invoice to view"},
        {{{"kiran", "Kiran"}, {"maya", "Maya"}},
         2,
         "Your family\u2019s invoices",
         "2 new invoices to view"},
        {{{"kiran", "Kiran"}}, 0, "Kiran\u2019s invoices", ""},
    };
    // Kiran gets two invoices and the first newInvoices of them are unread: with 1, invoice 0 is
    // new and invoice 1 isn't. Each case needs its own fake because items are appended.
    for (const Case& c : cases) {
        auto fake = std::make_shared<FakeDocuments>();
        for (int i = 0; i < 2; ++i)
            fake->invoiceAnswers["kiran"].items.append(
                invoice("kiran", QString::number(i), "approved", "2024-03-05", i < c.newInvoices));
        // Scripted even when maya isn't among the learners, so the check on her name below shows
        // that the screen keeps to the learners it was given.
        fake->invoiceAnswers["maya"].items = {invoice("maya", "m", "paid", "2024-01-01")};
        auto* screen = invoicesScreen(fake, c.students, {});
        WidgetHarness h(screen);
        ASSERT_TRUE(waitUntil([&] { return !screen->page().anyRefreshing(); }));
        pump();
        EXPECT_EQ(h.find<QLabel>("invoices-title")->text(), c.title);
        const auto* line = h.find<QLabel>("invoices-new-line");
        // A missing label and an empty expected text compare equal, as QString treats null and
        // empty alike. The case without new invoices thus passes only if no line, or an empty one,
        // is there.
        EXPECT_EQ(line ? line->text() : QString(), c.newLine);
        const QString text = h.visibleText();
        EXPECT_EQ(text.contains("Maya"), c.students.size() == 2);
        EXPECT_TRUE(text.contains("Invoice date \u00b7 5 Mar 2024")) << text.toStdString();
        EXPECT_EQ(screen->findChildren<QWidget*>("new-pill").size(), c.newInvoices);
    }
}

TEST_F(DocumentScreenTest, InitialInvoicesShowWithoutTheFullPageSpinner) {
    // Holds the refresh, so the screen is seen with its initial invoice and an unfinished request.
    f->invoiceAnswers["kiran"].hold = std::make_shared<async::Gate>();
    auto* screen =
        invoicesScreen(f, {{"kiran", "Kiran"}},
                       {{"kiran", {invoice("kiran", "a", "approved", "2024-03-05", true)}}});
    WidgetHarness h(screen);
    pump();
    // The spinner widget exists but is hidden. The running refresh shows instead as a line of text
    // and a disabled refresh button, which works again once the answer is in.
    EXPECT_FALSE(h.find("document-page-spinner")->isVisible());
    EXPECT_TRUE(h.visibleText().contains("Updating invoice details"));
    EXPECT_FALSE(h.find("document-refresh")->isEnabled());
    f->invoiceAnswers["kiran"].hold->open();
    ASSERT_TRUE(waitUntil([&] { return !screen->page().anyRefreshing(); }));
    pump();
    EXPECT_TRUE(h.find("document-refresh")->isEnabled());
}

TEST_F(DocumentScreenTest, InvoicesReadInAfrikaansAndShowServerTextPlain) {
    invoices::ParentInvoice marked = invoice("kiran", "a", "partial", "2024-03-05", true);
    // Server text with markup in it. A label left to detect the format could draw this as bold,
    // losing the characters the parent should see.
    marked.number = QStringLiteral("<b>42</b>");
    f->invoiceAnswers["kiran"].items = {marked};
    auto* screen = invoicesScreen(f, {{"kiran", "Kiran"}}, {});
    WidgetHarness h(inLanguage(screen, "af_ZA"));
    ASSERT_TRUE(waitUntil([&] { return !screen->page().anyRefreshing(); }));
    pump();
    const QString text = h.visibleText();
    EXPECT_TRUE(text.contains("Kiran se fakture")) << text.toStdString();
    EXPECT_TRUE(text.contains("Deels betaal"));
    EXPECT_TRUE(text.contains("NUUT"));
    const auto* title = h.find<QLabel>("invoice-title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Faktuur <b>42</b>");
    // Needed besides the text check: text() returns the same string whatever the format, so only
    // this shows that the markup is drawn as written.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
}

// The section is made the first time it opens; it lists the items, then subtotal and tax.
TEST_F(DocumentScreenTest, InvoiceCoversSectionOpensWithItsItemsAndTotals) {
    invoices::ParentInvoice i = invoice("kiran", "a", "approved", "2024-03-05");
    // The second item has an empty amount, which must be shown as "Not supplied" and not as a gap.
    i.lineItems = {{"Reading lessons", "R 400.00"}, {"Materials", ""}};
    i.subTotal = "R 400.00";
    i.taxTotal = "R 60.00";
    f->invoiceAnswers["kiran"].items = {i};
    auto* screen = invoicesScreen(f, {{"kiran", "Kiran"}}, {});
    WidgetHarness h(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->page().anyRefreshing(); }));
    pump();
    // Loaded but still closed: the item is known to the page and must not be visible yet.
    EXPECT_FALSE(h.visibleText().contains("Reading lessons"));
    ASSERT_TRUE(h.click("invoice-covers"));
    pump();
    const QString open = h.visibleText();
    for (const char* shown :
         {"Reading lessons", "R 400.00", "Materials", "Not supplied", "Subtotal", "Tax", "R 60.00"})
        EXPECT_TRUE(open.contains(shown)) << shown << "\n" << open.toStdString();
    // The small arrow at the start of the button's text points down while the section is open.
    EXPECT_TRUE(h.find<QToolButton>("invoice-covers")->text().startsWith("\u25BE"));
    // The same button closes the section again, and its items leave the visible text.
    ASSERT_TRUE(h.click("invoice-covers"));
    pump();
    EXPECT_FALSE(h.visibleText().contains("Reading lessons"));
}

// The cards' labels answer their layouts from one shaped text; every answer must be the one a
// plain label with the same text, font and look gives, for short and wrapping texts, text that
// runs right to left, right-aligned amounts and texts the label lays out itself.
TEST_F(DocumentScreenTest, InvoiceLabelsMeasureAsPlainLabelsDo) {
    invoices::ParentInvoice a = invoice("kiran", "a", "paid", "2024-03-05", true);
    // Long enough to need several lines, which exercises the height for a given width.
    a.number = QStringLiteral("2024 reading centre term invoice with a number long enough to wrap "
                              "over several lines at the card's width");
    a.lineItems = {{"Reading lessons", "R 400.00"},
                   {"שיעורי "
                    "קריאה",
                    "R 1 200.00"}};
    a.subTotal = "R 1 600.00";
    invoices::ParentInvoice b = invoice("kiran", "b", "approved", "March");
    // Line breaks and a tab inside the text.
    b.number = QStringLiteral("two\nlines\twith tab");
    b.balance = QStringLiteral("R");
    f->invoiceAnswers["kiran"].items = {a, b};
    auto* screen = invoicesScreen(f, {{"kiran", "Kiran"}}, {});
    WidgetHarness h(screen, QSize(900, 700));
    ASSERT_TRUE(waitUntil([&] { return !screen->page().anyRefreshing(); }));
    pump();
    // The section's labels are made on opening, so without this click the item names and amounts
    // would not be compared.
    ASSERT_TRUE(h.click("invoice-covers"));
    pump();
    int compared = 0;
    // findChildren returns a list made before the loop, so the twins created inside it are never
    // compared themselves.
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisible())
            continue;
        // Shares the parent so that it inherits the same style sheet and font. Being a local, it
        // is destroyed at the end of each round and leaves the card's children as they were.
        QLabel twin(label->parentWidget());
        twin.setTextFormat(label->textFormat());
        twin.setWordWrap(label->wordWrap());
        twin.setAlignment(label->alignment());
        // Style sheet rules can select by object name or by a property such as "paid", so both are
        // set before the twin is polished.
        twin.setObjectName(label->objectName());
        twin.setProperty("paid", label->property("paid"));
        twin.setText(label->text());
        twin.setFont(label->font());
        // The twin is never shown, and Qt would otherwise put off applying its style.
        twin.ensurePolished();
        const std::string what = label->text().toStdString();
        EXPECT_EQ(label->sizeHint(), twin.sizeHint()) << what;
        EXPECT_EQ(label->minimumSizeHint(), twin.minimumSizeHint()) << what;
        // Runs from no width at all, through widths that force wrapping, to one wide enough for a
        // long text to fit on a single line.
        for (int width : {0, 40, 120, 333, 500, 740, 5000})
            EXPECT_EQ(label->heightForWidth(width), twin.heightForWidth(width))
                << what << " at " << width;
        ++compared;
    }
    // Guards against a pass with hardly anything compared, for example if the labels were hidden
    // or renamed.
    EXPECT_GT(compared, 15);
}

// The cards' panels are made from a small one, their corners copied and their edges and middle
// repeated; each must look as the panel painted at its size does, new or not, at every size.
TEST_F(DocumentScreenTest, InvoicePanelsLookAsThePanelPaintedAtTheirSize) {
    f->invoiceAnswers["kiran"].items = {invoice("kiran", "a", "approved", "2024-03-05", true),
                                        invoice("kiran", "b", "paid", "2024-03-01")};
    // Gives the two cards different heights on the narrow screen, so the panel is checked in more
    // than one shape.
    f->invoiceAnswers["kiran"].items[1].number = QStringLiteral(
        "a number long enough to wrap over a few lines on a narrow card, to make it taller");
    auto* screen = invoicesScreen(f, {{"kiran", "Kiran"}}, {});
    WidgetHarness h(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->page().anyRefreshing(); }));
    // Resizing the same screen also checks that a panel made for one size is made again for the
    // next.
    for (const QSize size : {QSize(1280, 720), QSize(420, 900)}) {
        h.resize(size);
        pump();
        QList<QWidget*> panels = screen->findChildren<QWidget*>("invoice-card");
        panels << h.find("invoices-header");
        // Two cards and the header. Checking the count first keeps a renamed panel from being
        // passed over.
        ASSERT_EQ(panels.size(), 3);
        for (QWidget* panel : panels) {
            const auto render = [&](QWidget* widget) {
                QImage image(panel->size(), QImage::Format_ARGB32_Premultiplied);
                // A new QImage has undefined pixels, so it is cleared before anything is drawn on
                // it.
                image.fill(Qt::transparent);
                widget->render(&image, QPoint(), QRegion(), {}); // the panel alone
                return image;
            };
            // The reference panel takes its border colour from the panel under test, so a new card
            // is compared with one of its own look. The cast holds only while the three named
            // widgets are SpacePanels.
            arcade::SpacePanel painted(20, std::nullopt,
                                       static_cast<arcade::SpacePanel*>(panel)->borderColor());
            painted.resize(panel->size());
            const QImage made = render(panel);
            const QImage expected = render(&painted);
            // The largest difference found in any colour or alpha channel of any pixel. A single
            // bad pixel at a corner or a seam decides the result; an average would hide it.
            int worst = 0;
            for (int y = 0; y < made.height(); ++y)
                for (int x = 0; x < made.width(); ++x) {
                    const QRgb a = made.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    worst = std::max(
                        {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            // A difference of up to 2 out of 255 in a channel passes.
            EXPECT_LE(worst, 2) << panel->objectName().toStdString() << " at " << panel->width()
                                << "x" << panel->height();
        }
    }
}

// A long list makes its cards as it is scrolled: none lost, none doubled, in the page's order,
// each learner's heading before its cards and the closing note last.
TEST_F(DocumentScreenTest, ALongInvoiceListMakesItsCardsAsItScrolls) {
    // Thirty invoices, every fifth unread and every fourth paid. The day is padded to two digits,
    // as in 2024-03-01, so that it reads as an ISO date. It starts again after 28, so invoices 28
    // and 29 share their dates with 0 and 1 and the order has ties to settle.
    for (int i = 0; i < 30; ++i)
        f->invoiceAnswers["kiran"].items.append(invoice(
            "kiran", QString::number(i), i % 4 ? "approved" : "paid",
            QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), i % 5 == 0));
    f->invoiceAnswers["maya"].items = {invoice("maya", "m1", "paid", "2024-01-01"),
                                       invoice("maya", "m2", "partial", "2024-02-01")};
    auto* screen = invoicesScreen(f, {{"kiran", "Kiran"}, {"maya", "Maya"}}, {});
    WidgetHarness h(screen, QSize(900, 700));
    ASSERT_TRUE(waitUntil([&] { return !screen->page().anyRefreshing(); }));
    pump();
    const auto cards = [&] { return screen->findChildren<QWidget*>("invoice-card"); };
    // With maya's two invoices there are 32 in all, so fewer cards means that some are still to be
    // made.
    EXPECT_LT(cards().size(), 32) << "every card made up front";
    auto* scroll = screen->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Cards added at the end can make the range longer, so the maximum is read again in each
    // round. The limit of 50 rounds ends the loop if cards stop coming, and the comparison below
    // then fails.
    for (int i = 0; i < 50 && cards().size() < 32; ++i) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        pump();
    }
    // Taken from the page and not from the order given above, because the page sorts the invoices.
    // The screen has to follow the page.
    QStringList expected;
    for (const char* learner : {"kiran", "maya"})
        for (const invoices::ParentInvoice& i : screen->page().invoices(learner))
            expected << i.slug;
    // In the column's order, top to bottom.
    auto* list = h.find("invoices-list");
    ASSERT_TRUE(list);
    QStringList shown;
    int mayaHeading = -1, firstMayaCard = -1, note = -1;
    for (int n = 0; n < list->layout()->count(); ++n) {
        QWidget* w = list->layout()->itemAt(n)->widget();
        // A layout can also hold spacers, which have no widget.
        if (!w)
            continue;
        if (w->objectName() == "invoice-card") {
            shown << w->property("invoiceSlug").toString();
            // Kiran's slugs are numbers, so a slug starting with m belongs to maya.
            if (firstMayaCard < 0 && shown.last().startsWith('m'))
                firstMayaCard = n;
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text() == "Maya")
                mayaHeading = n;
            if (label->text().startsWith("View the invoice for payment details."))
                note = n;
        }
    }
    // Comparing the two lists whole catches a lost card, a doubled one and a wrong order together.
    EXPECT_EQ(shown, expected);
    // Without this, a missing heading would leave -1, which is less than the index of a card and
    // would pass the next check.
    EXPECT_GE(mayaHeading, 0);
    EXPECT_LT(mayaHeading, firstMayaCard);
    EXPECT_EQ(note, list->layout()->count() - 1);
}

TEST_F(DocumentScreenTest, ReportsShowTheirCardsDetailsAndTheSignOutState) {
    // Shared at 10:00 UTC, so the expected 5 March holds in UTC and in zones a few hours to either
    // side.
    report_cards::ReportCardRecord r =
        report("r1", QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC), true);
    r.term = QStringLiteral("3");
    r.year = 2024;
    f->reportAnswers["kiran"].items = {r};
    parent_documents::ParentReportsScreen::Args args;
    args.deps = reportDeps(f);
    args.studentId = "kiran";
    args.studentName = "Kiran";
    auto* screen = new parent_documents::ParentReportsScreen(std::move(args));
    WidgetHarness h(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->page().refreshing(); }));
    pump();
    EXPECT_EQ(h.find<QLabel>("reports-title")->text(), "Kiran\u2019s reports");
    EXPECT_EQ(h.find<QLabel>("reports-new-line")->text(), "1 new report to read");
    // Term, year and shared date are joined in one line, as parentReportDetails does it.
    EXPECT_EQ(h.find<QLabel>("report-details")->text(),
              "Term 3 \u00b7 2024 \u00b7 Shared 5 Mar 2024");
    // Sent while the screen is showing the report; the screen must change without being asked to
    // load.
    SessionScopeChanges::beginCredentialChange({.signingOut = true});
    SessionScopeChanges::endCredentialChange({.signedOut = true});
    pump();
    EXPECT_TRUE(h.visibleText().contains("Reports couldn\u2019t be refreshed"));
    // findChildren finds hidden widgets too, so the card must be gone and not just out of sight.
    EXPECT_EQ(screen->findChildren<QWidget*>("report-card").size(), 0);
}

} // namespace
} // namespace tessaly::parent_documents_test
