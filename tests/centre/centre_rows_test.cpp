/*
 * Checks the parts of the centre dashboard's lists: how a learner row is read into ticket
 * arguments, the ticket button's route, the header's tabs, the list tile, the students panel and
 * the lazy list. The first tests work on plain data, and the rest build widgets and read them back
 * through their accessors. Where size matters, a widget is put in a shown host and the test waits
 * for its width. Lists build their items and refreshes finish through the event loop, so those
 * checks wait for a condition instead of reading at once.
 */
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/ui/navigator.h"
#include "tests/components/components_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace tessaly;
using namespace tessaly::institution;

namespace {

template <class W> std::unique_ptr<QWidget> rowShownAt(W* widget, int width) {
    // The host owns the widget through its layout, so the caller keeps the host and does not
    // delete the widget. There is no stretch below, so the widget may use the full 600 pixels of
    // height.
    auto host = std::make_unique<QWidget>();
    auto* box = new QVBoxLayout(host.get());
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(widget);
    host->resize(width, 600);
    host->show();
    test::waitUntil([&] { return widget->width() == width; }, 2000);
    return host;
}

} // namespace

TEST(CentreRows, TicketSelectionReadsLooseValues) {
    struct Case {
        const char* name;
        QVariant value;
        bool has;
    };
    // Any non-zero number counts as selected, so 2.5 does. Text is read without regard to case or
    // outer spaces, so "TRUE" and " yes " count, while "0", "no" and empty text do not.
    const std::vector<Case> cases{
        {"1", 1, true},
        {"2.5", 2.5, true},
        {"true", true, true},
        {"TRUE", "TRUE", true},
        {" yes ", " yes ", true},
        {"\"1\"", "1", true},
        {"0", 0, false},
        {"false", false, false},
        {"no", "no", false},
        {"\"0\"", "0", false},
        {"empty", "", false},
        {"missing", QVariant(), false},
        {"null", QVariant::fromValue(nullptr), false},
        {"0.0", 0.0, false},
    };
    for (const Case& c : cases) {
        QVariantMap learner{{"slug", "ann"}};
        // An invalid variant stands for a row without the column, so nothing is inserted. The null
        // case is a valid variant holding a null pointer and does go in, which tests an absent and
        // a null value separately.
        if (c.value.isValid())
            learner.insert("online_ticket_selected", c.value);
        EXPECT_EQ(studentHasTicket(db::LearnerRow::fromRow(learner)), c.has) << c.name;
    }
}

TEST(CentreRows, TicketArgumentsFillTheirDefaults) {
    const QVariantMap bare{{"studentNumber", "S-17"}, {"name", "Ann"}};
    const QVariantMap a = ticketRouteArguments(db::LearnerRow::fromRow(bare));
    EXPECT_EQ(a.value("student").toMap(), bare);
    EXPECT_EQ(a.value("student_slug"), "S-17") << "no slug: the learner number";
    EXPECT_EQ(a.value("group"), "1");
    EXPECT_EQ(a.value("mode"), "words");
    EXPECT_EQ(a.value("ticketMs"), 2000);
    // Reading an absent key from the map also gives a null value, so only this check proves that
    // the key is really there.
    EXPECT_TRUE(a.contains("language"));
    EXPECT_TRUE(a.value("language").isNull()) << "no language: null";

    const QVariantMap set{{"slug", "ann"},
                          {"studentNumber", "S-17"},
                          {"online_ticket_group", 3},
                          {"online_ticket_type", "letters"},
                          {"online_ticket_speed", "1500"},
                          {"learning_language", "afr"}};
    const QVariantMap b = ticketRouteArguments(db::LearnerRow::fromRow(set));
    EXPECT_EQ(b.value("student_slug"), "ann");
    // The group number 3 turns into text, but the speed keeps its stored type. A reader of
    // "ticketMs" therefore meets the number 2000 by default and the text "1500" here.
    EXPECT_EQ(b.value("group"), "3");
    EXPECT_EQ(b.value("mode"), "letters");
    EXPECT_EQ(b.value("ticketMs").typeId(), QMetaType::QString) << "the stored text as it is";
    EXPECT_EQ(b.value("ticketMs"), "1500");
    EXPECT_EQ(b.value("language"), "afr");
    // With both language columns filled, "online_language" wins over "learning_language".
    QVariantMap both = set;
    both.insert("online_language", "eng");
    EXPECT_EQ(ticketRouteArguments(db::LearnerRow::fromRow(both)).value("language"), "eng");
}

TEST(CentreRows, TicketButtonOpensTheTicketRoute) {
    QList<app::RouteSettings> pushed;
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    auto* ticket = new StudentTicketAction(db::LearnerRow::fromRow({{"slug", "ann"}}));
    box->addWidget(ticket);
    // Called for routes opened by name, and notes their settings. The list is declared before the
    // navigator so that it outlives this callback.
    auto nav = std::make_unique<app::Navigator>([&pushed](const app::RouteSettings& s) {
        pushed << s;
        return new QWidget;
    });
    // The first page comes from its own builder and is not recorded, which is why the click below
    // must leave exactly one entry.
    nav->push([page] { return page; });
    nav->show();
    EXPECT_TRUE(ticket->text().endsWith("Ticket"));
    ticket->click();
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed[0].name, "/ticket");
    EXPECT_EQ(pushed[0].arguments.toMap().value("student_slug"), "ann");
}

TEST(CentreRows, HeaderHighlightsTheSelectedTabAndCallsBack) {
    QList<int> tabs;
    int guides = 0;
    InstitutionDashboardHeader::Inputs in;
    in.centreName = QStringLiteral("Hillcrest");
    in.subtitle = QStringLiteral("Monday 3 March");
    in.selectedIndex = 2;
    in.onTab = [&tabs](int i) { tabs << i; };
    in.onGuide = [&guides] { ++guides; };
    onboarding::TargetKey catchupKey;
    in.tabKeys[2] = catchupKey;
    InstitutionDashboardHeader header(in);
    EXPECT_EQ(header.title()->text(), "Welcome, Hillcrest Centre");
    // The count is asserted first because the loop and the later lines index the tabs directly.
    ASSERT_EQ(header.tabs().size(), 5);
    QStringList labels;
    for (int i = 0; i < 5; ++i) {
        labels << header.tabs()[i]->label();
        EXPECT_EQ(header.tabs()[i]->selected(), i == 2) << i;
    }
    EXPECT_EQ(labels,
              (QStringList{"Roster", "Students", "Catch up", "Report Card", "Upload Stories"}));
    EXPECT_EQ(catchupKey.widget(), header.tabs()[2]);
    header.tabs()[0]->click();
    EXPECT_EQ(tabs, QList<int>{0});
    // The doubled ampersand is Qt's way to show a single one on a button.
    EXPECT_EQ(header.guideButton()->text(), "✨  XP && Razur guide");
    header.guideButton()->click();
    EXPECT_EQ(guides, 1);
    EXPECT_EQ(InstitutionDashboardHeader::tabColumns(1200), 5);
    EXPECT_LT(InstitutionDashboardHeader::tabColumns(320), 5) << "the tabs wrap when narrow";
}

TEST(CentreRows, TileActionsMoveUnderTheIdentityBelow700) {
    test::Components c;
    // The two widths are one pixel apart around the switch: 700 already has the actions beside,
    // and 699 has them under.
    for (const auto& [width, beside] : {std::pair{699, false}, std::pair{700, true}}) {
        auto* actions = new QLabel("actions");
        auto* tile = new InstitutionStudentListTile(c.services(), "ann", "Ann", std::nullopt, true,
                                                    new QLabel("Grade 3"), actions);
        auto host = rowShownAt(tile, width);
        EXPECT_EQ(tile->actionsShownBeside(), beside) << width;
        // QRect's bottom is the last row inside the block, one less than y plus height. For a
        // block at y 0 and 40 high it is 39, so actions placed under it must start at 39 or lower.
        if (beside)
            EXPECT_GT(actions->x(), tile->width() / 2) << width;
        else
            EXPECT_GT(actions->y(), tile->identityBlock()->geometry().bottom() - 1) << width;
        ASSERT_TRUE(tile->onlineLabel());
        EXPECT_TRUE(tile->onlineLabel()->text().endsWith("Online"));
    }
}

TEST(CentreRows, PanelShowsLoadingMessageOrList) {
    const QList<db::LearnerRow> three =
        db::LearnerRow::fromRows({{{"slug", "a"}}, {{"slug", "b"}}, {{"slug", "c"}}});
    int built = 0;
    const auto builder = [&built](int i) {
        ++built;
        return new QLabel(QString::number(i));
    };
    {
        InstitutionStudentsPanel::Inputs in;
        in.students = three;
        in.loading = true;
        in.itemBuilder = builder;
        InstitutionStudentsPanel panel(in);
        EXPECT_TRUE(panel.progress()) << "loading wins over a full list";
        EXPECT_FALSE(panel.list());
    }
    {
        // A message with no students must appear twice, in its own card and as the text of the
        // empty list.
        InstitutionStudentsPanel::Inputs in;
        in.message = QStringLiteral("Offline: showing saved students");
        in.admin = true;
        InstitutionStudentsPanel panel(in);
        ASSERT_TRUE(panel.messageCard());
        ASSERT_TRUE(panel.emptyLabel());
        EXPECT_EQ(panel.emptyLabel()->text(), "Offline: showing saved students")
            << "the message in the card and in the list area";
        ASSERT_TRUE(panel.adminHeading());
        EXPECT_EQ(panel.adminHeading()->text(), "Franchise students (admin view)");
    }
    {
        InstitutionStudentsPanel::Inputs in;
        InstitutionStudentsPanel panel(in);
        ASSERT_TRUE(panel.emptyLabel());
        EXPECT_TRUE(panel.emptyLabel()->text().startsWith("No linked students found."));
        EXPECT_FALSE(panel.messageCard());
        EXPECT_FALSE(panel.adminHeading());
    }
    {
        QStringList searched;
        int refreshes = 0;
        InstitutionStudentsPanel::Inputs in;
        in.students = three;
        in.itemBuilder = builder;
        in.onSearchChanged = [&searched](const QString& t) { searched << t; };
        in.onRefresh = [&refreshes]() -> QCoro::Task<void> {
            ++refreshes;
            co_return;
        };
        auto* panel = new InstitutionStudentsPanel(in);
        auto host = rowShownAt(panel, 800);
        ASSERT_TRUE(panel->list());
        // The list builds its items after it is shown, so the test waits for all three rather than
        // counting at once.
        EXPECT_TRUE(test::waitUntil([&] { return panel->list()->built() == 3; }));
        EXPECT_EQ(panel->refreshButton()->toolTip(), "Refresh from Corvanta");
        auto* field = panel->findChild<QLineEdit*>("students-search");
        ASSERT_TRUE(field);
        EXPECT_EQ(field->placeholderText(), "Search Student");
        // Setting the text in code emits textChanged but not textEdited, so the panel has to
        // listen to the former. The whole text arrives in one call, and without a delay.
        field->setText("an");
        EXPECT_EQ(searched, QStringList{"an"});
        panel->refreshButton()->click();
        // Waits for the end of the refresh as well as its start, so that the task is over before
        // the counter it refers to goes away.
        EXPECT_TRUE(test::waitUntil([&] { return refreshes == 1 && !panel->refreshing(); }));
    }
}

TEST(CentreRows, LazyListBuildsOnlyWhatNearsTheView) {
    int built = 0;
    auto* list = new LazyWidgetList(500, [&built](int i) {
        ++built;
        auto* w = new QLabel(QString::number(i));
        // With rows of 40 pixels, a view 400 high holds ten. The bounds of 5 and 100 leave space
        // for items built ahead, but not for the whole list.
        w->setFixedHeight(40);
        return w;
    });
    int refreshes = 0;
    list->setRefresh([&refreshes]() -> QCoro::Task<void> {
        ++refreshes;
        co_return;
    });
    auto host = rowShownAt(list, 400);
    host->resize(400, 400);
    test::waitUntil([&] { return built > 0; });
    test::pump(20);
    EXPECT_GT(built, 5);
    EXPECT_LT(built, 100) << "not all 500 at once";
    list->reveal(300);
    // Indexes start at zero, so having item 300 in place means that at least 301 items are built.
    EXPECT_GE(list->built(), 301);
    list->pullToRefresh();
    EXPECT_TRUE(test::waitUntil([&] { return refreshes == 1 && !list->refreshing(); }));
}
