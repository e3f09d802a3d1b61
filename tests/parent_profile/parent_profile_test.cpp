/*
 * Checks the parent id derived from a user id, and then drives the whole profile page against a
 * local fake gateway. The server's handlers answer from fields of the fixture, so a test steers
 * the next reply by changing a field, even while the page is open. A test that needs a session
 * signs in before it opens the page, and opening waits for the first load to end. Results are read
 * from three sides: the widgets, the requests the server recorded, and the list of avatars
 * reported to the page's owner.
 */
#include "app/api/session_links.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_profile/parent_profile_controller.h"
#include "app/features/family_profile/stable_parent_id.h"
#include "app/screens/family_profile/parent_profile_screen.h"
#include "app/services/scope_changes.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/ui/snack_bar.h"
#include "app/utils/avatar_assets.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/process_state.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace tessaly::family {
namespace {

// A gate that takes note of nothing and asks for no new login, so refused requests in these tests
// show up as errors on the page and not as a forced sign-in.
class ProfileQuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// Wraps a ready value as a task, the form in which the repository wants its scope and token. The
// text is taken by value, so the coroutine owns it however late it is awaited.
QCoro::Task<std::optional<QString>> profileAnswer(std::optional<QString> text) {
    co_return text;
}

// The family id has a blank, which the page sends percent-encoded; the fake matches decoded.
const QString kProfilePath = QStringLiteral("/v1/families/fam 1/parent-profile");
const Json kFamily{{"id", "fam 1"}, {"name", "Naidoo family"}};

// The profile page over a fake gateway, with a session of the process-wide manager when asked.
class ParentProfileTest : public test::ProcessStateFixture {
protected:
    test::FakeHttpServer server;
    // What the server lists as the parent's families. It starts empty, and a successful creation
    // fills it.
    Json families = Json::array();
    Json profile = Json{{"avatar", "orbit"}};
    // These are read again for every request, so a test can slow down or fail the next call after
    // the page has loaded.
    int saveDelayMs = 0;
    int saveStatus = 200;
    int profileStatus = 200;
    QStringList reported; // what onAvatarChanged was told
    // Stays null in a test that does not sign in.
    std::shared_ptr<SessionManager> manager;

    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        server.on(QStringLiteral("GET"), QStringLiteral("/v1/families"),
                  [this](const test::RecordedRequest&) {
                      return test::FakeResponse::json(200, Json{{"items", families}});
                  });
        // Creation changes the list too, so a later listing finds the family, as it would on a
        // real server.
        server.on(QStringLiteral("POST"), QStringLiteral("/v1/families"),
                  [this](const test::RecordedRequest&) {
                      families = Json::array({kFamily});
                      return test::FakeResponse::json(200, kFamily);
                  });
        server.on(QStringLiteral("GET"), kProfilePath, [this](const test::RecordedRequest&) {
            return test::FakeResponse::json(profileStatus, profile);
        });
        // The reply repeats the posted avatar and adds a revision that the loaded profile does not
        // have. That makes it visible whether the page takes in the server's answer or just its
        // own choice.
        server.on(QStringLiteral("POST"), kProfilePath, [this](const test::RecordedRequest& r) {
            test::FakeResponse answer = test::FakeResponse::json(
                saveStatus, Json{{"avatar", r.json().value("avatar", "")}, {"revision", 2}});
            answer.delayMs = saveDelayMs;
            return answer;
        });
    }

    // Makes a new manager, binds it as the one for the whole process and then applies a parent's
    // session to it. The page takes its user id, tenants and email from there, so this has to come
    // before open().
    void signIn(const QString& userId, QStringList tenants, const QString& email) {
        manager = std::make_shared<SessionManager>(std::make_shared<SessionStorage>());
        SessionRuntime::bind(manager);
        AppSession::Fields f;
        f.userId = userId;
        f.isAuthenticated = true;
        f.role = UserRole::parent;
        f.tenantIds = std::move(tenants);
        f.email = email;
        manager->applyGatewaySession(AppSession(f), std::nullopt);
    }

    // The callback is awaited by its caller, so it has to be a coroutine although it just appends
    // to the list.
    QCoro::Task<void> record(QString asset) {
        reported.append(asset);
        co_return;
    }

    // Scope and token are fixed texts that do not depend on signIn(), so requests go out even in
    // the tests without a session.
    FamilyRepositoryOptions repository() {
        FamilyRepositoryOptions o;
        o.blocked = [] { return false; };
        o.scope = [] { return profileAnswer(QStringLiteral(R"(["parent-1","tenant-a"])")); };
        o.token = [] { return profileAnswer(QStringLiteral("parent.bearer")); };
        o.gate = std::make_shared<ProfileQuietGate>();
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        return o;
    }

    // The page inside a frame with a notice host, as the navigator shows it.
    std::unique_ptr<test::WidgetHarness> open(std::optional<FamilySummary> family = std::nullopt) {
        // Without a family the page has to ask the server for one; with a family it can go
        // straight to that family's profile.
        ParentProfileInput input;
        // The tags are there for the check that the name label shows plain text.
        input.displayName = QStringLiteral("Asha <b>Naidoo</b>");
        input.family = std::move(family);
        input.repository = repository();
        input.onAvatarChanged = [this](QString asset) { return record(std::move(asset)); };
        auto* frame = new QWidget;
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new ParentProfileScreen(std::move(input)));
        // The frame is the parent, so it owns the host, and a test finds it again by searching the
        // frame.
        new ui::SnackBarHost(frame);
        auto harness = std::make_unique<test::WidgetHarness>(frame, QSize(1280, 720));
        // Waits for the first load, so a test starts from a page at rest.
        settle(*harness);
        return harness;
    }

    static ParentProfileScreen* page(const test::WidgetHarness& h) {
        return h.widget()->findChild<ParentProfileScreen*>();
    }
    // Waits up to five seconds for the controller to become idle and then runs the pending events,
    // so that the widgets catch up with it. The ASSERT needs a function returning void; on a
    // timeout it leaves this function, but the calling test goes on.
    static void settle(const test::WidgetHarness& h) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page(h)->controller().busy(); }, 5000));
        QApplication::processEvents();
    }
    // Gives null when the page shows no such tile, as on a page without a family.
    static QAbstractButton* tile(const test::WidgetHarness& h, const char* id) {
        return h.find<QAbstractButton>(QStringLiteral("parent-profile-avatar-") +
                                       QString::fromLatin1(id));
    }
    // The id is the copy button's own text. A missing button gives an empty string.
    static QString shownId(const test::WidgetHarness& h) {
        auto* copy = h.find<QPushButton>(QStringLiteral("parent-profile-copy-id"));
        return copy ? copy->text() : QString();
    }
    // Joins the ids of all checked tiles, so comparing with "luna" also proves that no second tile
    // is checked; two would read like "orbit,luna".
    static QString selectedTiles(const test::WidgetHarness& h) {
        QStringList out;
        for (const QString& id : ParentProfileController::avatarIds())
            if (auto* t = tile(h, id.toLatin1().constData()); t && t->isChecked())
                out.append(id);
        return out.join(u',');
    }
    // Counts the save requests that reached the server, whether they were answered yet or not and
    // whatever the answer was.
    int saves() const { return server.count(QStringLiteral("POST"), kProfilePath); }
};

TEST(StableParentId, MatchesTheDigestOfTheCompactUtf8Array) {
    // Expected values: Python's sha256 of json.dumps(["parent-profile-v1", id],
    // separators=(",", ":"), ensure_ascii=False) in UTF-8, first 16 digits in upper case.
    const struct {
        // The second row would differ if letters outside ASCII were escaped instead of written as
        // UTF-8. The third needs the quote and the backslash escaped and the slash left as it is.
        QString userId;
        const char* id;
    } rows[] = {
        {QStringLiteral("u-naidoo-42"), "P-665DADD1C15ED6A8"},
        {QStringLiteral("Zo\u00eb-Ngcobo_\u00df\u2713"), "P-54532A6EAB5E0DF6"},
        {QStringLiteral("a\"b\\c/d"), "P-5A25FBB794AC909B"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(stableParentId(row.userId), QString::fromLatin1(row.id))
            << row.userId.toStdString();
        // A second call with an equal string must give the same id, as nothing but the text may go
        // into it.
        EXPECT_EQ(stableParentId(row.userId), stableParentId(QString(row.userId)));
    }
}

TEST_F(ParentProfileTest, WithoutAFamilyOffersToCreateOneThenShowsTheCaptains) {
    signIn(QStringLiteral("u-naidoo-42"), {QStringLiteral("tenant-a")}, QString());
    auto h = open();
    EXPECT_NE(h->find<QWidget>(QStringLiteral("parent-profile-start")), nullptr);
    EXPECT_EQ(h->find<QWidget>(QStringLiteral("parent-profile-captains")), nullptr);
    // A profile belongs to a family, so without one it must not be requested.
    EXPECT_EQ(server.count(QStringLiteral("GET"), kProfilePath), 0);
    EXPECT_TRUE(reported.isEmpty()); // no profile, nothing to report

    ASSERT_TRUE(h->click(QStringLiteral("parent-profile-create")));
    settle(*h);
    ASSERT_EQ(server.count(QStringLiteral("POST"), QStringLiteral("/v1/families")), 1);
    // The family is created from an empty JSON object; the page sends no name of its own.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/families")).last().json(), Json::object());
    EXPECT_EQ(h->find<QWidget>(QStringLiteral("parent-profile-start")), nullptr);
    EXPECT_NE(h->find<QWidget>(QStringLiteral("parent-profile-captains")), nullptr);
    // The raw target keeps the encoding that the decoded path hides: the blank in "fam 1" must be
    // sent as %20.
    EXPECT_EQ(server.requestsTo(kProfilePath).last().rawTarget,
              QStringLiteral("/v1/families/fam%201/parent-profile"));
    auto* family = h->find<QLabel>(QStringLiteral("parent-profile-family"));
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->text(), QStringLiteral("Family: Naidoo family"));
    EXPECT_EQ(selectedTiles(*h), QStringLiteral("orbit"));
}

// Each row is a profile as the server might send it, with the tile, the id and the picture it must
// lead to. In the second row the parentId is the number 7, not a string, so it is passed over and
// the id comes from the user id.
TEST_F(ParentProfileTest, TheProfileDecidesTheChosenCaptainAndTheShownId) {
    signIn(QStringLiteral("u-naidoo-42"), {}, QString());
    const struct {
        Json profile;
        const char* selected;
        const char* shown;
        QString reported;
    } rows[] = {
        // Anything but the six ids counts as the guide; a server's parentId wins over the user.
        {Json{{"avatar", "captain-hook"}, {"parentId", "P-FROM-SERVER"}}, "zovu", "P-FROM-SERVER",
         utils::kGuideAvatar},
        {Json{{"parentId", 7}}, "zovu", "P-665DADD1C15ED6A8", utils::kGuideAvatar},
        {Json{{"avatar", "luna"}}, "luna", "P-665DADD1C15ED6A8",
         QStringLiteral("assets/avatar/parent_luna.png")},
    };
    for (const auto& row : rows) {
        profile = row.profile;
        // Each round loads a page and each load reports an avatar, so the list is emptied before
        // the page opens.
        reported.clear();
        auto h = open(FamilySummary{QStringLiteral("fam 1"), QStringLiteral("Naidoo family")});
        SCOPED_TRACE(row.profile.dump());
        EXPECT_EQ(selectedTiles(*h), QString::fromLatin1(row.selected));
        EXPECT_EQ(shownId(*h), QString::fromLatin1(row.shown));
        // Comparing the whole list shows that loading reports the avatar once, not twice.
        EXPECT_EQ(reported, QStringList{row.reported});
        auto* portrait = h->find<CaptainPortrait>(QStringLiteral("parent-profile-portrait"));
        ASSERT_NE(portrait, nullptr);
        EXPECT_EQ(portrait->picture(), row.reported);
        auto* luna = tile(*h, "luna");
        ASSERT_NE(luna, nullptr);
        EXPECT_EQ(luna->accessibleName(), QStringLiteral("Choose Luna avatar"));
        // The tile's id and its spoken name differ here: zovu is read out as Vessa.
        EXPECT_EQ(tile(*h, "zovu")->accessibleName(), QStringLiteral("Choose Vessa avatar"));
        // The greeting name is shown as text, never as markup.
        auto* name = h->find<QLabel>(QStringLiteral("parent-profile-name"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
    }
}

// The order of the rows matters: a sign-in lasts for the rest of the test, so the row without a
// session has to come first.
TEST_F(ParentProfileTest, TheAccountPanelAndTheCopyButtonFollowTheSession) {
    const struct {
        bool signedIn;
        const char* worlds;
        const char* shown;
        bool copy;
    } rows[] = {
        {false, "0 connected Learning Worlds", "Sign in to view your ID", false},
        {true, "1 connected Learning Worlds", "P-665DADD1C15ED6A8", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.worlds);
        if (row.signedIn)
            signIn(QStringLiteral("u-naidoo-42"), {QStringLiteral("tenant-a")},
                   QStringLiteral("asha@naidoo.example"));
        auto h = open(FamilySummary{QStringLiteral("fam 1"), QStringLiteral("Naidoo family")});
        auto* worlds = h->find<QLabel>(QStringLiteral("parent-profile-worlds"));
        ASSERT_NE(worlds, nullptr);
        // The number is the count of the session's tenants, one in the second row and none without
        // a session.
        EXPECT_EQ(worlds->text(), QString::fromLatin1(row.worlds));
        EXPECT_EQ(h->find<QLabel>(QStringLiteral("parent-profile-email")) != nullptr, row.signedIn);
        EXPECT_EQ(shownId(*h), QString::fromLatin1(row.shown));
        auto* copy = h->find<QPushButton>(QStringLiteral("parent-profile-copy-id"));
        ASSERT_NE(copy, nullptr);
        // When signed out the button carries a request to sign in instead of an id, and being
        // disabled it cannot copy that text.
        EXPECT_EQ(copy->isEnabled(), row.copy);
    }
}

TEST_F(ParentProfileTest, CopyingPutsTheShownIdOnTheClipboardAndSaysSo) {
    signIn(QStringLiteral("Zo\u00eb-Ngcobo_\u00df\u2713"), {}, QString());
    auto h = open(FamilySummary{QStringLiteral("fam 1"), QStringLiteral("Naidoo family")});
    // Other text is put on the clipboard first, so a value left from before cannot pass for the
    // copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    ASSERT_TRUE(h->click(QStringLiteral("parent-profile-copy-id")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("P-54532A6EAB5E0DF6"));
    auto* host = h->widget()->findChild<ui::SnackBarHost*>();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->currentText(), QStringLiteral("Parent ID copied"));
}

TEST_F(ParentProfileTest, OneSaveAtATimeAndTheSameCaptainPostsAgain) {
    signIn(QStringLiteral("u-naidoo-42"), {}, QString());
    auto h = open(FamilySummary{QStringLiteral("fam 1"), QStringLiteral("Naidoo family")});
    reported.clear();
    // The delay holds the first save open long enough for a second tap to fall into it.
    saveDelayMs = 300;
    ASSERT_TRUE(h->click(QStringLiteral("parent-profile-avatar-luna")));
    // Once the server has counted the request, the save is known to be under way and its answer is
    // still outstanding.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves() == 1; }, 3000));
    ASSERT_TRUE(page(*h)->controller().busy());
    EXPECT_NE(h->find<QWidget>(QStringLiteral("parent-profile-progress")), nullptr);
    // A tap while the save runs changes nothing.
    h->click(QStringLiteral("parent-profile-avatar-comet"));
    // Gives a second request, if one were sent, time to arrive. It is well below the 300 ms delay,
    // so the first save is still running when the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(saves(), 1);
    settle(*h);
    EXPECT_EQ(saves(), 1);
    // The body holds the avatar alone, and it is the first tap's captain, not the one tapped
    // during the save.
    EXPECT_EQ(server.requestsTo(kProfilePath).last().json(), (Json{{"avatar", "luna"}}));
    EXPECT_EQ(selectedTiles(*h), QStringLiteral("luna"));
    EXPECT_EQ(page(*h)->controller().profile()->value("revision", 0), 2); // merged over
    EXPECT_EQ(reported, QStringList{QStringLiteral("assets/avatar/parent_luna.png")});

    saveDelayMs = 0;
    // Luna is already chosen, but a tap still posts and reports again: two saves and two reports
    // in all.
    ASSERT_TRUE(h->click(QStringLiteral("parent-profile-avatar-luna")));
    settle(*h);
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(reported.size(), 2);
}

TEST_F(ParentProfileTest, FailuresShowTheirTextAndKeepWhatWasThere) {
    signIn(QStringLiteral("u-naidoo-42"), {}, QString());
    auto h = open(FamilySummary{QStringLiteral("fam 1"), QStringLiteral("Naidoo family")});
    // Drops the report of the first load, so that whatever is in the list later comes from the
    // save.
    reported.clear();

    // A refused save keeps the captain and tells the dashboard nothing.
    saveStatus = 500;
    ASSERT_TRUE(h->click(QStringLiteral("parent-profile-avatar-pixel")));
    settle(*h);
    auto* error = h->find<QLabel>(QStringLiteral("parent-profile-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), ParentProfileController::kSaveFailed);
    // Orbit came with the loaded profile; the refused choice of pixel must not stay checked.
    EXPECT_EQ(selectedTiles(*h), QStringLiteral("orbit"));
    EXPECT_TRUE(reported.isEmpty());

    // A failed refresh keeps the profile; the next one clears the failure.
    profileStatus = 503;
    ASSERT_TRUE(h->click(QStringLiteral("parent-profile-refresh")));
    settle(*h);
    // Looked up again rather than reusing the earlier pointer, since the page may have rebuilt its
    // error label.
    error = h->find<QLabel>(QStringLiteral("parent-profile-error"));
    ASSERT_NE(error, nullptr);
    // The text is now the one for loading, so the newer failure has replaced the one from the
    // save.
    EXPECT_EQ(error->text(), ParentProfileController::kLoadFailed);
    EXPECT_EQ(selectedTiles(*h), QStringLiteral("orbit"));
    profileStatus = 200;
    ASSERT_TRUE(h->click(QStringLiteral("parent-profile-refresh")));
    settle(*h);
    EXPECT_EQ(h->find<QLabel>(QStringLiteral("parent-profile-error")), nullptr);
}

TEST_F(ParentProfileTest, AFailedCreationHidesTheOfferUntilARefreshFindsNoFamily) {
    // Takes the place of the handler from SetUp for this route. The list of families therefore
    // stays empty, as the handler that would fill it no longer runs.
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/families"),
              test::FakeResponse::json(500, Json::object()));
    auto h = open();
    ASSERT_TRUE(h->click(QStringLiteral("parent-profile-create")));
    settle(*h);
    EXPECT_EQ(h->find<QLabel>(QStringLiteral("parent-profile-error"))->text(),
              ParentProfileController::kCreateFailed);
    EXPECT_EQ(h->find<QWidget>(QStringLiteral("parent-profile-start")), nullptr);
    // The refresh lists the families again, succeeds and finds none, and that brings the offer
    // back.
    ASSERT_TRUE(h->click(QStringLiteral("parent-profile-refresh")));
    settle(*h);
    EXPECT_NE(h->find<QWidget>(QStringLiteral("parent-profile-start")), nullptr);
}

TEST_F(ParentProfileTest, ASignOutDuringASaveEndsThePageAndReportsNothing) {
    signIn(QStringLiteral("u-naidoo-42"), {}, QString());
    auto h = open(FamilySummary{QStringLiteral("fam 1"), QStringLiteral("Naidoo family")});
    reported.clear();
    saveDelayMs = 300;
    ASSERT_TRUE(h->click(QStringLiteral("parent-profile-avatar-cosmo")));
    // The sign-out has to hit a save that the server already has, so that a successful answer
    // arrives after the session is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves() == 1; }, 3000));
    manager->clear(); // the sign-out moves the scope
    QApplication::processEvents();
    EXPECT_TRUE(
        h->visibleText().contains(QStringLiteral("Your account changed. Reopen your profile.")));
    EXPECT_EQ(h->find<QWidget>(QStringLiteral("parent-profile-captains")), nullptr);
    // Lets the late answer come in, and the short wait after it leaves time for a report. Without
    // both, the empty list would prove nothing.
    settle(*h);
    QTest::qWait(50);
    EXPECT_TRUE(reported.isEmpty());
    // The page does not recover by itself once the scope has moved; its session stays invalid
    // after the save has ended.
    EXPECT_FALSE(page(*h)->validSession());
}

} // namespace
} // namespace tessaly::family
