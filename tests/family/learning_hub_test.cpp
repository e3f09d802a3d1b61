// The learning hub over the fake family services, the plain keys of its two landed openers,
// and the kid learning shelf.
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/player_client.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_learning/learning_hub.h"
#include "app/screens/family_learning/kid_learning_shelf.h"
#include "app/screens/family_learning/learning_entry_row.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_learning/learning_progress_panel.h"
#include "app/screens/family_learning/learning_story_overview.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/widget_harness.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::test {
namespace {

using family::LearningHubArguments;
using family::LearningHubScreen;

// The repository adds its base path in front of this one and the server sees `/v1` before both,
// which is how `/f1/players/p1/learning` becomes the address in kHubUrl.
const QString kHubPath = QStringLiteral("/f1/players/p1/learning");
const QString kHubUrl = QStringLiteral("/v1/families/f1/players/p1/learning");

// Collects the text of each label with this object name, in child order and whether or not it is
// shown. A missing label gives an empty list, so one comparison checks presence, count and wording
// together.
QStringList hubTexts(const QWidget& w, const char* name) {
    QStringList out;
    for (const QLabel* l : w.findChildren<QLabel*>(QString::fromLatin1(name)))
        out.append(l->text());
    return out;
}

// A full answer for the parent's view. One of its two packs is turned on and memory_booster is
// off, which the command test needs so that a click turns it on. The check is there to show that
// the packs section leaves it out.
Json hubDocument() {
    return Json{
        {"activated", Json::array({"reading_booster"})},
        {"catalogue",
         Json::array(
             {Json{{"id", "reading_booster"}, {"kind", "pack"}, {"title", "Reading Booster"}},
              Json{{"id", "memory_booster"}, {"kind", "pack"}, {"title", "Memory Booster"}},
              Json{{"id", "memory_check"}, {"kind", "check"}, {"title", "Memory check"}}})},
        {"canManage", true},
        {"version", "arcade-learning-v1"},
        {"playerId", "p1"}};
}

// The presentation cache is shared by all screens in the process, so it is cleared before and
// after each test. Otherwise a document loaded in one test could appear in the next before its
// server had answered.
class LearningHub : public FamilyClientTest {
protected:
    void SetUp() override {
        FamilyClientTest::SetUp();
        family::ZovuPresentationCache::resetForTests();
    }
    void TearDown() override {
        family::ZovuPresentationCache::resetForTests();
        FamilyClientTest::TearDown();
    }

    // Creating the screen starts its first load, so the server's answers must be registered before
    // this is called. A load that does not end is recorded as a failure, but the screen is still
    // returned. A test that needs the state during loading has to build the screen itself.
    std::unique_ptr<LearningHubScreen> hub(LearningHubArguments a) {
        auto screen = std::make_unique<LearningHubScreen>(std::move(a));
        EXPECT_TRUE(waitUntil([&] { return !screen->controller()->loading(); }));
        return screen;
    }

    // Arguments for a parent. Each call makes a new repository because the screen owns it and
    // closes it when it goes, so two screens must not share one.
    LearningHubArguments parent(const QString& section) {
        LearningHubArguments a;
        a.repository = std::make_shared<family::FamilyRepository>(options());
        a.path = kHubPath;
        a.section = section;
        a.parentView = true;
        a.ownsRepository = true;
        return a;
    }

    // Arguments for the player's own client, whose requests go to `/v1/player/learning`, with
    // `/results` added for insights and `/leaderboard` for the leaderboard. Only insights sets
    // childView and the player, and that id is what the answer's playerId has to match.
    LearningHubArguments child(const QString& section) {
        LearningHubArguments a;
        a.repository =
            std::make_shared<family::PlayerRepository>(options(QStringLiteral("/player")));
        a.path = QStringLiteral("/learning");
        a.section = section;
        a.ownsRepository = true;
        if (section == u"insights") {
            a.childView = true;
            a.playerId = QStringLiteral("p1");
            a.playerName = QStringLiteral("Kiran");
        }
        return a;
    }
};

TEST_F(LearningHub, RefusalsAndAMissingRouteDecideWhatIsLeftToShow) {
    // No learning route: the update notice, then the five built-in packs, locked.
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/player/learning"),
              FakeResponse::json(404, Json{{"code", "API_ROUTE_UNAVAILABLE"}}));
    auto packs = hub(child(QStringLiteral("packs")));
    EXPECT_EQ(hubTexts(*packs, "learning-hub-error"),
              QStringList{family::learning_hub_text::kRouteMissing});
    EXPECT_NE(packs->findChild<QPushButton*>(QStringLiteral("learning-hub-retry")), nullptr);
    const QList<family::LearningEntryRow*> rows = packs->findChildren<family::LearningEntryRow*>();
    // Stops here on a wrong count, since first() on an empty list is not allowed.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.first()->objectName(), QStringLiteral("learning-entry-reading_booster"));
    for (const family::LearningEntryRow* r : rows) {
        EXPECT_FALSE(r->isEnabled()) << r->objectName().toStdString();
        EXPECT_EQ(r->subtitle(), QStringLiteral("Ask your parent to add this"));
    }

    // A removed player: the family's own 403 text, no catalogue, no switches.
    server.on(QStringLiteral("GET"), kHubUrl,
              FakeResponse::json(403, Json{{"code", "FAMILY_FORBIDDEN"}}));
    auto refused = hub(parent(QStringLiteral("packs")));
    EXPECT_TRUE(refused->controller()->refused());
    ASSERT_EQ(hubTexts(*refused, "learning-hub-error").size(), 1);
    // Only the difference from the general read failure is checked, so the wording for a forbidden
    // family can change without breaking this test.
    EXPECT_NE(hubTexts(*refused, "learning-hub-error").first(),
              family::learning_hub_text::kReadFailed);
    EXPECT_EQ(refused->findChild<QWidget*>(QStringLiteral("learning-hub-catalogue")), nullptr);
    EXPECT_TRUE(refused->findChildren<QCheckBox*>().isEmpty());

    // The child's results of another player.
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/player/learning/results"),
              FakeResponse::json(200, Json{{"items", Json::array()}, {"playerId", "p2"}}));
    // The request itself succeeds with 200. The page refuses the results because they name p2
    // while the arguments name p1, and it builds no story from them.
    auto other = hub(child(QStringLiteral("insights")));
    EXPECT_EQ(hubTexts(*other, "learning-hub-error"),
              QStringList{QStringLiteral("These results are not available for this player.")});
    EXPECT_EQ(other->storyOverview(), nullptr);
}

// The command's answer carries nothing but `activated`. It is laid over the document already held:
// the list changes from reading_booster to memory_booster, while canManage and the three catalogue
// entries stay. The cached copy still has the old list, so it has to go.
TEST_F(LearningHub, ACommandOverlaysItsAnswerAndForgetsTheCachedCopy) {
    server.on(QStringLiteral("GET"), kHubUrl, FakeResponse::json(200, hubDocument()));
    server.on(QStringLiteral("POST"), kHubUrl + QStringLiteral("/commands"),
              FakeResponse::json(200, Json{{"activated", Json::array({"memory_booster"})}}));
    auto screen = hub(parent(QStringLiteral("packs")));
    const QString key = screen->controller()->cacheKey();
    // The key spells out the base path, the path and the section, then two flags. A change to its
    // format must be made here too.
    EXPECT_EQ(key, QStringLiteral("learning:/families:") + kHubPath +
                       QStringLiteral(":packs:true:false"));
    EXPECT_TRUE(family::ZovuPresentationCache::read(key));
    auto* memory = screen->findChild<QCheckBox*>(QStringLiteral("learning-switch-memory_booster"));
    ASSERT_NE(memory, nullptr);
    EXPECT_FALSE(memory->isChecked());
    memory->click();
    // Both conditions are needed. Before the request has reached the server, busy() alone could
    // end the wait too early, and the arrival of the request does not mean that its answer has
    // been applied.
    ASSERT_TRUE(waitUntil([&] {
        return !server.requestsTo(kHubUrl + QStringLiteral("/commands")).isEmpty() &&
               !screen->controller()->busy();
    }));
    const Json sent = server.requestsTo(kHubUrl + QStringLiteral("/commands")).first().json();
    // The switch was off, so the click asks for `active` true, and the body names just the one
    // pack instead of the whole list.
    EXPECT_EQ(sent,
              (Json{{"kind", "activation"}, {"contentId", "memory_booster"}, {"active", true}}));
    EXPECT_EQ(screen->controller()->activated(), QStringList{QStringLiteral("memory_booster")});
    EXPECT_TRUE(screen->controller()->canManage()) << "the other fields stay";
    EXPECT_EQ(screen->controller()->catalogue().size(), 3);
    EXPECT_FALSE(family::ZovuPresentationCache::read(key));
    // Reopened within 15 minutes after a load: the cached document shows before any answer.
    screen.reset();
    // The command emptied the cache, so this load is what fills it again for the third screen.
    auto again = hub(parent(QStringLiteral("packs")));
    // From here on the server gives no answer, so whatever the third screen shows can only have
    // come from the cache.
    server.on(QStringLiteral("GET"), kHubUrl, FakeResponse::hang());
    // Built directly because hub() would wait for a load that cannot finish.
    auto third = std::make_unique<LearningHubScreen>(parent(QStringLiteral("packs")));
    EXPECT_TRUE(third->controller()->hasData());
    EXPECT_TRUE(third->controller()->loading());
    // Widgets released with deleteLater() remain children until this event is handled. Without
    // this line, rows that have already been replaced could still be counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A pack may appear as a row or as a switch, so the two are added up. The cached catalogue has
    // three entries, two of them packs, which gives 2.
    EXPECT_EQ(third->findChildren<family::LearningEntryRow*>().size() +
                  third->findChildren<QCheckBox*>().size(),
              2);
}

TEST_F(LearningHub, TheInsightsOfACentreAChildAndAChangedAccount) {
    // Staff see nothing until the parent shares.
    server.on(QStringLiteral("GET"),
              QStringLiteral("/v1/app/arcade/students/kiran/learning/results"),
              FakeResponse::json(200, Json{{"items", Json::array()}, {"shared", false}}));
    // Staff arguments are written out here because neither helper covers the centre's view. The
    // base path `/app/arcade` and this path, with `/results` for insights, give the address
    // registered above.
    LearningHubArguments staff;
    staff.repository =
        std::make_shared<family::FamilyRepository>(options(QStringLiteral("/app/arcade")));
    staff.path = QStringLiteral("/students/kiran/learning");
    staff.section = QStringLiteral("insights");
    staff.centreView = true;
    staff.ownsRepository = true;
    // The test's own handle on the client, so that it can still be asked about its state once the
    // screen is gone.
    const std::shared_ptr<family::FamilyRepository> staffClient = staff.repository;
    auto centre = hub(staff);
    EXPECT_EQ(centre->title(), QStringLiteral("Learning guidance"));
    // The load succeeded, but `shared` is false, so a notice takes the place of the progress
    // panel.
    EXPECT_NE(centre->findChild<QWidget*>(QStringLiteral("learning-hub-not-shared")), nullptr);
    EXPECT_EQ(centre->progressPanel(), nullptr);
    centre.reset();
    EXPECT_TRUE(staffClient->isClosed()) << "an owned client closes with the screen";

    // The child's own story, then a sign-out while a refresh is under way.
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/player/learning/results"),
              FakeResponse::json(200, Json{{"items", Json::array()}, {"playerId", "p1"}}));
    auto galaxy = hub(child(QStringLiteral("insights")));
    EXPECT_EQ(galaxy->title(), QStringLiteral("My learning galaxy"));
    // This time the answer names p1, the same player as in the arguments, so the story is built.
    ASSERT_NE(galaxy->storyOverview(), nullptr);
    EXPECT_EQ(galaxy->storyOverview()->inputs().learnerId, QStringLiteral("p1"));
    // Set only after the first load is done, as hub() would otherwise wait in vain. The next
    // reload then stays under way while the session changes.
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/player/learning/results"),
              FakeResponse::hang());
    galaxy->reload();
    ASSERT_TRUE(waitUntil([&] { return galaxy->controller()->loading(); }));
    SessionScopeChanges::sessionChanged(false);
    // There is no wait after the session change, so the notice must already be in place when that
    // call returns.
    EXPECT_EQ(hubTexts(*galaxy, "learning-hub-changed"),
              QStringList{QStringLiteral("Your account changed. Reopen this page.")});
    EXPECT_FALSE(galaxy->controller()->current());
}

// Entries keep the order of the answer. The second has no `alias` and gets the name Explorer, but
// its rank and points are kept, so it still shows 80 XP.
TEST_F(LearningHub, TheLeaderboardNamesAnEntryWithoutAliasExplorer) {
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/player/learning/leaderboard"),
              FakeResponse::json(
                  200, Json{{"entries",
                             Json::array({Json{{"rank", 1}, {"alias", "Nova"}, {"lessonXp", 120}},
                                          Json{{"rank", 2}, {"lessonXp", 80}}})}}));
    auto board = hub(child(QStringLiteral("leaderboard")));
    EXPECT_EQ(hubTexts(*board, "learning-board-alias"), (QStringList{"Nova", "Explorer"}));
    EXPECT_EQ(hubTexts(*board, "learning-board-xp"), (QStringList{"120 XP", "80 XP"}));
}

// The dashboard names its section with `tab` and kid mode with `initialTab`, and both end up in
// `section`. The insights section alone does not decide the view: with staffView it opens the
// centre's view, and with a player's keys the child's.
TEST(LearningHubKeys, TheDashboardAndKidModeKeysChooseTheirViews) {
    const LearningHubArguments staff = family::learningHubArgumentsFromKeys(
        {{QStringLiteral("basePath"), QStringLiteral("/app/arcade")},
         {QStringLiteral("path"), QStringLiteral("/students/kiran-naidoo/learning")},
         {QStringLiteral("tab"), QStringLiteral("insights")},
         {QStringLiteral("staffView"), true}});
    EXPECT_TRUE(staff.centreView);
    EXPECT_FALSE(staff.childView);
    EXPECT_TRUE(staff.ownsRepository);
    EXPECT_EQ(staff.section, QStringLiteral("insights"));
    ASSERT_TRUE(staff.repository);
    EXPECT_EQ(staff.repository->basePath(), QStringLiteral("/app/arcade"));

    // No basePath is given here, so the client falls back to `/player`.
    const LearningHubArguments galaxy = family::learningHubArgumentsFromKeys(
        {{QStringLiteral("path"), QStringLiteral("/learning")},
         {QStringLiteral("initialTab"), QStringLiteral("insights")},
         {QStringLiteral("playerId"), QStringLiteral("p1")},
         {QStringLiteral("name"), QStringLiteral("Kiran")}});
    EXPECT_TRUE(galaxy.childView);
    EXPECT_EQ(galaxy.playerId, std::optional<QString>(QStringLiteral("p1")));
    EXPECT_EQ(galaxy.playerName, std::optional<QString>(QStringLiteral("Kiran")));
    ASSERT_TRUE(galaxy.repository);
    EXPECT_EQ(galaxy.repository->basePath(), QStringLiteral("/player"));

    const LearningHubArguments checks = family::learningHubArgumentsFromKeys(
        {{QStringLiteral("path"), QStringLiteral("/learning")},
         {QStringLiteral("initialTab"), QStringLiteral("checks")}});
    // The same path with another section and no player is not the child view.
    EXPECT_FALSE(checks.childView);
    EXPECT_EQ(checks.section, QStringLiteral("checks"));
    // The arguments say that the client is owned, but no screen is made here to close it, so the
    // test does it.
    staff.repository->close();
    galaxy.repository->close();
    checks.repository->close();
}

// ---- the shelf ----

family::LearningHomeObject shelfObject(const QStringList& activated) {
    // The catalogue is fixed at four packs and one check, and only the activated ids vary. A
    // caller may pass an id that the catalogue lacks, such as maths_booster.
    family::LearningHomeObject o;
    o.activated = activated;
    for (const char* id :
         {"reading_booster", "memory_booster", "focus_booster", "spelling_booster"})
        o.catalogue.append({QString::fromLatin1(id), QStringLiteral("pack"), QStringLiteral("T")});
    o.catalogue.append(
        {QStringLiteral("memory_check"), QStringLiteral("check"), QStringLiteral("Memory check")});
    return o;
}

// The object names hold both the kind of row and its id, so comparing this list checks what is
// shown, as what, and in which order.
QStringList shelfRows(const QWidget& shelf) {
    QStringList out;
    for (const family::LearningEntryRow* r : shelf.findChildren<family::LearningEntryRow*>())
        out.append(r->objectName());
    return out;
}

TEST(KidShelf, ShowsWhatWasTurnedOnAndHintsAtWhatIsMissing) {
    const QString connect = QStringLiteral("Connect to see your adventures.");
    const QString ask = QStringLiteral("Ask your parent to add an adventure for you.");
    family::LearningHomeObject offline = shelfObject({});
    // The document exists but is marked as not available, which must look the same as having no
    // document at all.
    offline.available = false;
    family::LearningHomeObject unknownPick = shelfObject({QStringLiteral("memory_check")});
    // A pick for a game that is not known gets no row, yet the picks heading still appears. The
    // check turned on beside it must be listed as usual.
    unknownPick.focusPlan = {{QStringLiteral("no_such_game"), 2, QStringLiteral("en")}};
    family::LearningHomeObject picks = shelfObject({});
    picks.focusPlan = {{QStringLiteral("word_rocket"), 3, QStringLiteral("af")}};
    // An empty hint list means that the hint label must not exist, even hidden. The four packs
    // case leaves the later fields unset, because the loop checks its rows separately.
    const struct {
        const char* name;
        std::optional<family::LearningHomeObject> learning;
        QStringList rows;
        QStringList packHint;
        QStringList checkHint;
        bool picksHeading;
    } cases[] = {
        {"no document", std::nullopt, {}, {connect}, {connect}, false},
        {"not available", offline, {}, {connect}, {connect}, false},
        {"four packs show three",
         shelfObject({QStringLiteral("spelling_booster"), QStringLiteral("reading_booster"),
                      QStringLiteral("memory_booster"), QStringLiteral("focus_booster")})},
        {"an activated id the catalogue lacks",
         shelfObject({QStringLiteral("maths_booster")}),
         {},
         {ask},
         {ask},
         false},
        {"an unknown pick",
         unknownPick,
         {QStringLiteral("kid-shelf-check-memory_check")},
         {ask},
         {},
         true},
        {"a pick", picks, {QStringLiteral("kid-shelf-pick-word_rocket")}, {ask}, {ask}, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        family::KidLearningShelfInputs in;
        in.learning = k.learning;
        family::KidLearningShelf shelf(in);
        // The ids were activated with spelling_booster first, but the rows follow the catalogue:
        // reading, memory, focus. The limit of three then cuts off spelling_booster, the last one
        // there.
        if (std::string(k.name) == "four packs show three") {
            EXPECT_EQ(shelfRows(shelf), (QStringList{"kid-shelf-pack-reading_booster",
                                                     "kid-shelf-pack-memory_booster",
                                                     "kid-shelf-pack-focus_booster"}));
            continue;
        }
        EXPECT_EQ(shelfRows(shelf), k.rows);
        EXPECT_EQ(hubTexts(shelf, "kid-shelf-packs-hint"), k.packHint);
        EXPECT_EQ(hubTexts(shelf, "kid-shelf-checks-hint"), k.checkHint);
        EXPECT_EQ(!hubTexts(shelf, "kid-shelf-picks").isEmpty(), k.picksHeading);
    }
}

// Each callback writes what it receives to one shared list, so the final comparison checks the
// values and the order of the clicks together.
TEST(KidShelf, RowsHandTheirChoiceToTheHost) {
    family::LearningHomeObject o = shelfObject({QStringLiteral("memory_booster")});
    o.focusPlan = {{QStringLiteral("word_rocket"), 3, QStringLiteral("af")}};
    QStringList calls;
    family::KidLearningShelfInputs in;
    in.learning = o;
    in.onOpenContent = [&](QString kind, QString id) { calls << kind + u':' + id; };
    in.onPlayPick = [&](QString game, int band, QString language) {
        calls << game + u':' + QString::number(band) + u':' + language;
    };
    in.onSeeAllPacks = [&] { calls << QStringLiteral("all packs"); };
    family::KidLearningShelf shelf(in);
    auto* pick =
        shelf.findChild<family::LearningEntryRow*>(QStringLiteral("kid-shelf-pick-word_rocket"));
    ASSERT_NE(pick, nullptr);
    // The row shows the level and the language in words, while the callback below gets the plain
    // values 3 and `af`.
    EXPECT_EQ(pick->subtitle(), QStringLiteral("Level 3 · Afrikaans · practice"));
    pick->click();
    shelf.findChild<family::LearningEntryRow*>(QStringLiteral("kid-shelf-pack-memory_booster"))
        ->click();
    shelf.findChild<QPushButton*>(QStringLiteral("kid-shelf-packs-all"))->click();
    // A handler was set above for seeing all packs and none for all checks, and this button is
    // disabled.
    EXPECT_FALSE(
        shelf.findChild<QPushButton*>(QStringLiteral("kid-shelf-checks-all"))->isEnabled());
    EXPECT_EQ(calls, (QStringList{"word_rocket:3:af", "pack:memory_booster", "all packs"}));
}

// A host makes the shelf before it places it on an Afrikaans page: the shelf speaks Afrikaans
// there all the same.
TEST(KidShelf, TakesTheLanguageOfThePageItJoins) {
    family::KidLearningShelfInputs in;
    in.learning = shelfObject({QStringLiteral("memory_booster")});
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* scope = new ui::TessalyLanguageScope(page, {QStringLiteral("af"), nullptr});
    WidgetHarness h(scope, QSize(900, 700));
    // Made without a parent, so there is no language scope above it yet. Adding it to the layout
    // makes it a child of the page, and only then can it find Afrikaans.
    auto* shelf = new family::KidLearningShelf(in);
    column->addWidget(shelf);
    // Lets pending events run, so that the shelf has taken on the page's language before its
    // labels are read.
    pump();
    EXPECT_EQ(hubTexts(*shelf, "kid-shelf-packs-title"),
              (QStringList{QStringLiteral("My Vaardigheidspakke")}));
    // The pack's row must still be there once the shelf is on the page.
    EXPECT_TRUE(shelf->findChild<family::LearningEntryRow*>(
        QStringLiteral("kid-shelf-pack-memory_booster")));
}

} // namespace
} // namespace tessaly::test
