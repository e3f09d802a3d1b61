// The family's main pages with a learner's and a guardian's name as a back-end may send it: a
// word of 3,000 letters, a direction override followed by text, a letter under twenty accents.
// Each page keeps to its window, and the text after a name reads in its own order.
#include "app/core/json.h"
#include "app/db_helper/learner_row.h"
#include "app/features/parent_dashboard/family_child_json.h"
#include "app/screens/family_home/parent_family_home.h"
#include "app/screens/family_kid_mode/kid_rocket_launch.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_presentation/collection_gallery.h"
#include "app/screens/notifications/activity_inbox_screen.h"
#include "app/screens/parent_dashboard/parent_dashboard_actions.h"
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"
#include "app/screens/student_dashboard/student_dashboard_identity.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/outside_text.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_shell.h"
#include "app/ui/text_label.h"
#include "tests/components/components_fixture.h"
#include "tests/parent_dashboard/dashboard_fixture.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::parent;
using namespace tessaly::parent::test_support;

namespace {

struct OutsideName {
    const char* what;
    QString name;
    // Found in every text that shows the name, however it is cut.
    QString mark;
};

const QString kOverride = QStringLiteral("Ana\u202Elooc");

std::vector<OutsideName> outsideNames() {
    return {{"a word of 3,000 letters", QString(3000, u'm'), QString(12, u'm')},
            {"a direction override", kOverride, kOverride},
            {"twenty accents", QStringLiteral("Kiran") + QString(20, QChar(0x0301)),
             QString(3, QChar(0x0301))}};
}

// Whether the letters of `text` from `from` on are laid left to right, as they read: an
// override in a name that is not isolated turns everything after it round.
bool readsInOrder(const QString& text, qsizetype from, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e7);
    layout.endLayout();
    qreal last = -1;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (!text[i].isLetterOrNumber())
            continue;
        const qreal x = line.cursorToX(int(i));
        if (x < last)
            return false;
        last = x;
    }
    return true;
}

// The page keeps to the window's width, and every text that shows the name shows it as
// outside text: cut to its box, each line clipped, and what follows it in order. Returns how
// many texts showed it.
int expectNameKeptIn(QWidget* page, int width, const OutsideName& n, const char* where) {
    SCOPED_TRACE(where);
    SCOPED_TRACE(n.what);
    EXPECT_LE(page->minimumSizeHint().width(), width);
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || w->width() <= 0)
            continue;
        EXPECT_LE(test::windowRect(w).right(), width)
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    int shown = 0;
    const auto check = [&](QWidget* w, const QString& text) {
        const qsizetype at = text.indexOf(n.mark);
        if (at < 0)
            return;
        // What follows the outside text that holds the name: a notice's whole title is.
        const qsizetype closed = text.indexOf(QChar(0x2069), at);
        ++shown;
        const std::string name = w->objectName().toStdString();
        auto* label = qobject_cast<ui::TextLabel*>(w);
        EXPECT_TRUE(label && label->showsOutsideText()) << name;
        if (n.name == kOverride)
            EXPECT_TRUE(readsInOrder(text, closed < 0 ? at + n.mark.size() : closed, w->font()))
                << name << ": " << text.toStdString();
    };
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->isVisibleTo(page))
            check(l, l->text());
    // A button's own text is never outside text.
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(page))
            EXPECT_FALSE(b->text().contains(n.mark)) << b->objectName().toStdString();
    return shown;
}

// Kiran's row, under the name.
Json named(const OutsideName& n) {
    return Json{{"slug", "kiran"}, {"student_slug", "kiran"}, {"name", n.name.toStdString()}};
}

class OutsideNamesTest : public DashboardTest {
protected:
    test::Components components;
    std::unique_ptr<ui::TessalyLanguageScope> language;
    app::Navigator* navigator = nullptr;
    QPointer<ParentDashboardScreen> screen;

    // The family home in `code`, for a guardian and a learner of that name.
    void openHome(const OutsideName& n, const QString& code, int width) {
        session.displayName = n.name;
        students.students = {studentDto(named(n)), studentDto(learner("maya", "Maya"))};
        inboxItems = {
            Json{{"id", "n1"},
                 {"type", "catchup_home_completed"},
                 {"isNew", true},
                 {"title", QString(n.name + QStringLiteral(" finished a lesson")).toStdString()},
                 {"createdAt", "2026-12-30T05:00:00"}}};
        inbox.reset();
        navigator = new app::Navigator(
            [](const app::RouteSettings& s) -> QWidget* { return new QLabel(s.name); },
            [](const QString& name, const QVariantMap&) -> QWidget* { return new QLabel(name); });
        language = std::make_unique<ui::TessalyLanguageScope>(
            navigator, ui::TessalyLanguageScope::Options{code, nullptr});
        language->resize(width, 800);
        language->show();
        new ui::SnackBarHost(navigator);
        const ParentDashboardDeps d = deps();
        const widgets::LearnerComponentServices services = components.services();
        navigator->push(
            [this, d, services]() -> QWidget* {
                screen = new ParentDashboardScreen(d, {}, services);
                return screen;
            },
            QStringLiteral("/parentDashboard"));
        ASSERT_TRUE(test::waitUntil([this] {
            const ParentDashboardRefresh& r = screen->dashboard().refresh();
            return r.ready() && !r.loading() && screen->dashboard().homeInbox().loaded();
        }));
        test::pump(20);
    }
    void TearDown() override {
        language.reset();
        DashboardTest::TearDown();
    }
};

TEST_F(OutsideNamesTest, TheFamilysPagesKeepToTheWindowAndTheNameToItsPlace) {
    for (const OutsideName& n : outsideNames())
        for (const QString& code : {QStringLiteral("en"), QStringLiteral("af")})
            for (const int width : {1280, 900}) {
                SCOPED_TRACE(code.toStdString() + " " + std::to_string(width));
                openHome(n, code, width);
                if (HasFatalFailure())
                    return;
                family::ParentFamilyHome* home = screen->home();
                ASSERT_TRUE(home);
                EXPECT_GE(expectNameKeptIn(screen, width, n, "the family home"), 2);
                home->choose(QStringLiteral("My Team"));
                test::pump(20);
                EXPECT_GE(expectNameKeptIn(screen, width, n, "My Team"), 1);
                // A child's row holds its portrait and its name whole.
                for (QWidget* row : screen->findChildren<QWidget*>()) {
                    if (!row->objectName().startsWith(u"team-open-") || !row->isVisibleTo(screen))
                        continue;
                    for (QWidget* part : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                        if (part->isVisibleTo(row))
                            EXPECT_TRUE(row->rect().contains(part->geometry()))
                                << part->metaObject()->className();
                    if (auto* name = row->findChild<ui::TextLabel*>(QStringLiteral("team-name")))
                        EXPECT_GE(name->height(), name->heightForWidth(name->width()));
                }

                async::detach(QStringLiteral("test"),
                              openUnifiedChild(screen, learnerFromJson(named(n)), QString()));
                test::pump(30);
                QWidget* overview = navigator->currentPage();
                ASSERT_EQ(overview->objectName(), "parent-child-overview");
                // Its title, its identity and "{name}'s Tessaly".
                EXPECT_GE(expectNameKeptIn(overview, width, n, "the child's page"), 3);
                navigator->pop();
                test::pump(10);

                QPointer<notifications::ActivityInboxScreen> notices;
                navigator->push(
                    [&] {
                        notices = new notifications::ActivityInboxScreen(
                            false, inbox, [](std::optional<QVariantMap>) {});
                        return notices.data();
                    },
                    QStringLiteral("/inbox"));
                ASSERT_TRUE(test::waitUntil([&] { return notices->items().size() == 1; }));
                test::pump(10);
                EXPECT_EQ(expectNameKeptIn(notices, width, n, "the notifications"), 1);
                auto* time = notices->findChild<QLabel*>(QStringLiteral("inbox-row-time"));
                ASSERT_TRUE(time);
                if (code == u"en")
                    EXPECT_EQ(time->text(), QStringLiteral("Wed, 30 Dec · 05:00"));
                EXPECT_TRUE(readsInOrder(time->text(), 0, time->font()));
                language.reset();
            }
}

// The pages a name reaches outside the family home: a world's page names the child under its
// title, the family's members gallery, the learner's own dashboard, and the child's Kid Mode
// home and the rocket that opens it.
TEST(OutsideNames, TheHeaderTheMembersTheDashboardAndKidModeKeepTheNameToItsPlace) {
    test::Components components;
    for (const OutsideName& n : outsideNames())
        for (const int width : {1280, 900}) {
            SCOPED_TRACE(width);
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            auto* shell = new ui::TessalyShell(QStringLiteral("Learning Worlds"),
                                               ui::isolatedOutsideText(n.name), new QWidget);
            column->addWidget(shell);
            family::CollectionRow member;
            member.title = n.name;
            member.subtitle = QStringLiteral("Linked learner");
            member.key = QStringLiteral("member");
            column->addWidget(
                new family::CollectionGallery({new family::CollectionCard(member, Qt::magenta)}));
            db::LearnerRow row = db::LearnerRow::fromJson(named(n));
            column->addWidget(new screens::MissionControlIdentity(nullptr, row, nullptr, {}));
            family::KidHomeInput kid;
            kid.name = n.name;
            column->addWidget(new family::KidHome(kid, components.services()));
            test::WidgetHarness h(page, QSize(width, 1400));
            test::pump(10);
            EXPECT_EQ(expectNameKeptIn(page, width, n, "header, members, dashboard, Kid Mode"), 4);

            family::KidLaunchSignal ready;
            family::KidRocketLaunchOptions launch;
            launch.childName = n.name;
            launch.reduceMotion = true;
            test::WidgetHarness rocket(new family::KidRocketLaunch(&ready, launch),
                                       QSize(width, 800));
            EXPECT_EQ(expectNameKeptIn(rocket.widget(), width, n, "the rocket"), 1);
            // The header keeps its height: its lines stay apart.
            auto* title = shell->findChild<QWidget*>(QStringLiteral("tessaly-shell-title"));
            auto* subtitle = shell->findChild<QWidget*>(QStringLiteral("tessaly-shell-subtitle"));
            ASSERT_TRUE(title && subtitle);
            EXPECT_FALSE(title->geometry().intersects(subtitle->geometry()));
        }
}

} // namespace
