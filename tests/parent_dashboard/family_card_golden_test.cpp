// The family home's first child card from a recorded family answer (the development back-end's
// learners, home lessons and notices), through the real dashboard and screen, compared with
// family_card_golden.txt. TESSALY_WRITE_GOLDEN=1 writes the file anew.

#include "app/screens/family_home/parent_family_home.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"
#include "app/widgets/player_portrait.h"
#include "tests/components/components_fixture.h"
#include "tests/parent_dashboard/dashboard_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"
#include "tools/dev_backend/dev_parent.h"

#include <QFile>
#include <QLabel>

namespace tessaly::parent {
namespace {

using test::waitUntil;
using test_support::DashboardTest;

// Without a key the body itself is the list. The items are copied, so the result stays valid when
// the body passed in was a temporary.
QList<Json> devItems(const Json& body, const char* key = nullptr) {
    const Json& list = key ? json::member(body, key) : body;
    QList<Json> out;
    for (const Json& item : list)
        out.append(item);
    return out;
}

class FamilyCardGolden : public DashboardTest {
protected:
    test::Components components;

    // The base runs first and lays in its defaults, which are then replaced. A failed ASSERT here
    // keeps the test body from running, so a missing answer file shows as that and not as a golden
    // difference.
    void SetUp() override {
        DashboardTest::SetUp();
        session.franchiseId = QStringLiteral("riverside");
        session.franchiseName = QStringLiteral("Riverside Reading Centre");
        QFile file(test::sourceDir() +
                   QStringLiteral("/tests/parent_dashboard/family_answer.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const Json answer = Json::parse(file.readAll().toStdString());
        // Drops the two learners the base added, so that only the recorded ones reach the card.
        // Their slugs are collected in the order of the answer and passed to the back-end below.
        students.students.clear();
        QStringList slugs;
        for (const Json& row : json::member(answer, "students")) {
            students.students.append(api::StudentDto::fromJson(row));
            slugs << students.students.last().slug;
        }
        // Called directly in the process, without a network. It gets the fixture's fixed date, 18
        // December 2026, so its answers do not depend on the day the test runs.
        devbackend::DevParent dev;
        const QDate today = clock.date();
        homeTasks = devItems(dev.handle(QStringLiteral("GET"),
                                        QStringLiteral("/v1/app/catchup-assignments"),
                                        QStringLiteral("guardian-1"), slugs, today)
                                 .body,
                             "items");
        // This answer is a bare array, unlike the one above, which keeps its list under "items".
        inboxItems =
            devItems(dev.handle(QStringLiteral("GET"), QStringLiteral("/v1/app/activity-inbox"),
                                QStringLiteral("guardian-1"), slugs, today)
                         .body);
    }

    // Takes the fixture's dependencies and replaces the tenant callbacks: this context also has a
    // centre name, which the base's leaves unset. The lambdas capture nothing, so their coroutines
    // do not depend on the closure staying alive.
    ParentDashboardDeps goldenDeps() {
        ParentDashboardDeps d = deps();
        d.cachedTenant = [](SessionData) -> QCoro::Task<std::optional<ParentTenantContext>> {
            co_return std::nullopt;
        };
        d.refreshTenant = [](SessionData) -> QCoro::Task<ParentTenantContext> {
            ParentTenantContext c;
            c.tenantId = QStringLiteral("tenant-riverside");
            c.tenantName = QStringLiteral("Riverside Reading");
            c.centreId = QStringLiteral("riverside");
            c.centreName = QStringLiteral("Riverside Reading Centre");
            co_return c;
        };
        return d;
    }
};

QString yesNo(bool b) {
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

TEST_F(FamilyCardGolden, TheFirstChildCardShowsTheRecordedFamily) {
    // The screen brings its own controller, built from these dependencies. The fixture's dashboard
    // stays null, so waitReady() cannot be used here.
    auto* screen = new ParentDashboardScreen(goldenDeps(), {}, components.services());
    test::WidgetHarness h(screen, QSize(1280, 800));
    ParentDashboardController& dashboard = screen->dashboard();
    // Learners, inbox, home lessons and tenant arrive separately. All of them have to be in before
    // the text is taken, or it would vary with the order of arrival.
    ASSERT_TRUE(waitUntil([&] {
        return dashboard.refresh().ready() && !dashboard.refresh().loading() &&
               dashboard.homeInbox().loaded() && dashboard.homeTasksRevision() > 0 &&
               dashboard.tenantContext() && !dashboard.tenantContext()->tenantId.isEmpty();
    }));
    test::pump(5);
    // Rebuilt after the wait, so that the view and the drawn card come from the settled data.
    screen->rebuild();

    QStringList lines;
    const QList<family::FamilyChildSummary> children = screen->view().children();
    // Stops the test here, because first() on an empty list is undefined.
    ASSERT_FALSE(children.isEmpty());
    const family::FamilyChildSummary& c = children.first();
    lines << QStringLiteral("children: ") + QString::number(children.size());
    // The "opens" line records whether each of the three callbacks is set; none of them is called.
    lines << QStringLiteral("id: ") + c.id << QStringLiteral("name: ") + c.name
          << QStringLiteral("subtitle: ") + c.subtitle
          << QStringLiteral("school grade: ") +
                 (c.schoolGrade ? QString::number(*c.schoolGrade) : QStringLiteral("none"))
          << QStringLiteral("lesson ready: ") + yesNo(c.lessonReady)
          << QStringLiteral("opens: ") + yesNo(bool(c.onOpen)) + QLatin1Char(' ') +
                 yesNo(bool(c.onExploreProgress)) + QLatin1Char(' ') + yesNo(bool(c.onSchool));
    ASSERT_TRUE(c.world);
    const family::LearningWorld& w = *c.world;
    lines << QStringLiteral("world: ") + w.key + QStringLiteral(" | ") + w.name +
                 QStringLiteral(" | ") + w.playerName.value_or(QStringLiteral("-")) +
                 QStringLiteral(" | ") + w.status + QStringLiteral(" | attention ") +
                 yesNo(w.needsAttention) + QStringLiteral(" | ") + w.colour.name();
    // Without a provider the whole line is missing, which also shows as a difference from the
    // golden text.
    if (w.provider)
        lines << QStringLiteral("provider: ") + w.provider->tenantId() + QStringLiteral(" | ") +
                     w.provider->providerName() + QStringLiteral(" | ") + w.provider->centreName() +
                     QStringLiteral(" | ") + w.provider->logoUrl();
    // The home lesson is written out as complete JSON, so a change in any of its fields shows up.
    lines << QStringLiteral("lesson card: ") + yesNo(w.lessonCard.has_value()) +
                 (w.lessonCard && w.lessonCard->homeLesson
                      ? QStringLiteral(" | ") +
                            QString::fromStdString(w.lessonCard->homeLesson->dump())
                      : QString());
    for (const family::LearningWorldAction& a : w.actions)
        lines << QStringLiteral("action: ") + a.id + QStringLiteral(" | ") + a.title +
                     QStringLiteral(" | ") + a.subtitle;

    // The card as drawn.
    auto* card =
        screen->findChild<family::FamilyActionCard*>(QStringLiteral("family-child-") + c.id);
    // The card is looked up by an object name that ends in the child's id; a changed name or id
    // gives null and stops the test here.
    ASSERT_TRUE(card);
    lines << QStringLiteral("card title: ") + card->title();
    // Empty parts are kept by split(), so a blank line on the card appears as a bare "card line:
    // ".
    for (const QString& line : card->subtitle().split(u'\n'))
        lines << QStringLiteral("card line: ") + line;
    auto* leading = card->findChild<QWidget*>(QStringLiteral("family-child-portrait"));
    ASSERT_TRUE(leading);
    // Says whether the mark widget exists under the portrait, not whether it is visible.
    lines << QStringLiteral("mark: ") + yesNo(leading->findChild<QWidget*>(
                                                  QStringLiteral("family-child-mark")) != nullptr);
    auto* avatar = leading->findChild<widgets::PlayerAvatar*>();
    ASSERT_TRUE(avatar);
    const widgets::PortraitLook& look = avatar->portrait()->look();
    lines << QStringLiteral("portrait: ") + look.picture + QStringLiteral(" | letter ") +
                 look.letter + QStringLiteral(" | ") + look.accessibleName +
                 QStringLiteral(" | size ") + QString::number(avatar->portrait()->size());

    // join() puts nothing after the last line, so the final newline is added by hand and the text
    // ends the way a text file does.
    const QString actual = lines.join(u'\n') + u'\n';
    const auto expected =
        test::goldenText(QStringLiteral("tests/parent_dashboard/family_card_golden.txt"), actual);
    // Naming the path tells the reader which golden file had no usable text.
    ASSERT_TRUE(expected) << "tests/parent_dashboard/family_card_golden.txt";
    // Compared as std::string, for which the test library prints readable text and a line
    // difference.
    EXPECT_EQ(actual.toStdString(), expected->toStdString());
}

} // namespace
} // namespace tessaly::parent
