/*
 * Drives the explorer editor screen through a widget harness, against a fake rewards service and a
 * test database, and checks what the form shows, what is sent and what is stored. The Editor
 * helper builds the screen by its registered name, pushes it over a blank page and records the
 * value its route closes with. A test opens the screen, fills in the fields and presses save or
 * delete, which wait until the route has closed or the screen is no longer busy. Afterwards it
 * reads the notice, the tables and the requests the fake recorded. open() has to run before the
 * helpers that reach widgets, since the harness and the screen are null until then.
 */
#include "app/core/detach.h"
#include "app/features/gamification/arcade/cloud/arcade_player_store.h"
#include "app/screens/gamification/arcade/arcade_player_create_screen.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/snack_bar.h"
#include "tests/arcade/arcade_cloud_fixture.h"
#include "tests/support/widget_harness.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tessaly;
using arcade::ArcadePlayerCreateScreen;
using arcade::ArcadePlayerEditor;
using test::ArcadeCloudFixture;

namespace {

// The explorer editor pushed by name over a page, as the parent dashboard opens it.
struct Editor {
    // Declared first so that it is destroyed last: the services below keep raw pointers into it,
    // and the harness, declared later, is torn down while they still exist.
    ArcadeCloudFixture f;
    ui::ScreenRegistry registry;
    ui::ScreenServices services;
    app::Navigator* nav = nullptr;
    std::unique_ptr<test::WidgetHarness> harness;
    ArcadePlayerCreateScreen* screen = nullptr;
    // Two layers of meaning: the optional is empty while the page is open, and once it is set the
    // QVariant holds the closing value, which may itself be invalid. After a save it holds true,
    // after the back button an invalid QVariant.
    std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>();
    // How the editor opened last closed, once it has.
    const std::optional<QVariant>& closed() const { return *result; }

    Editor() {
        arcade::registerArcadePlayerCreateScreens(registry);
        // The store and the editor share one service object, so what either does is seen by the
        // same fake and the same tables.
        services.put(arcade::kArcadePlayerEditorServices,
                     std::make_shared<const arcade::ArcadePlayerEditorServices>(
                         arcade::ArcadePlayerEditorServices{
                             f.service.get(), std::make_shared<const arcade::ArcadePlayerStore>(
                                                  &f.tmp.helper(), &f.accounts, f.service.get())}));
    }

    // Can be called again on the same Editor; the new page then replaces the earlier one. The
    // options are taken by value because the parent's id is added to them here.
    void open(QVariantMap options, const QString& language = QStringLiteral("en"),
              QSize size = QSize(1280, 720)) {
        // Ends the earlier opening before a new navigator and page are built, so two editors do
        // not run side by side on the same data.
        harness.reset();
        nav = new app::Navigator([](const app::RouteSettings&) { return new QWidget; });
        harness = std::make_unique<test::WidgetHarness>(nav, size);
        // A page underneath gives the editor something to return to when it closes.
        nav->push([] { return new QWidget; });
        options.insert(QStringLiteral("parentId"), 7);
        // The builder sets screen as a side effect, and it captures this, so the Editor must stay
        // where it is while the page lives. The result of find() is dereferenced unchecked, which
        // holds because the constructor registered the screens.
        const app::RouteHandle handle = nav->push([this, options, language] {
            ui::ScreenContext c;
            c.services = &services;
            c.language = [language] { return language; };
            screen = static_cast<ArcadePlayerCreateScreen*>(
                (*registry.find(QStringLiteral("ArcadePlayerCreateScreen")))(c, options));
            return screen;
        });
        // Only this opening's close counts: an earlier page ends when its navigator goes.
        auto slot = std::make_shared<std::optional<QVariant>>();
        result = slot;
        // The lambda captures nothing on purpose: a coroutine's parameters are copied into its
        // frame, while captures live in the lambda object, which is gone once open() returns. The
        // wait for the closing value lasts much longer than that.
        const auto wait = [](app::RouteHandle h,
                             std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<void> {
            auto answer = h.result();
            *out = co_await std::move(answer);
        };
        async::detach(QStringLiteral("test.editor"), wait(handle, slot));
        test::pump(30);
    }
    // Opens the editor on a stored player. The row id is what follows the first colon of the slug,
    // so a slug ending in ":12" reads row 12.
    void openPlayer(const QString& slug, QVariantMap extra = {}) {
        const auto rows = f.tmp.rows(QStringLiteral("SELECT * FROM arcade_players WHERE id = ?"),
                                     {slug.section(QLatin1Char(':'), 1).toLongLong()});
        QVariantMap row = rows.value(0);
        // The extra values replace columns in the map handed to the screen only; the stored row
        // keeps its own.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            row.insert(it.key(), it.value());
        open({{QStringLiteral("player"), row}});
    }

    QLineEdit* name() const { return harness->find<QLineEdit>(QStringLiteral("explorerName")); }
    QComboBox* grade() const { return harness->find<QComboBox>(QStringLiteral("explorerGrade")); }
    QComboBox* language() const {
        return harness->find<QComboBox>(QStringLiteral("explorerLanguage"));
    }
    // A missing label and a hidden one both read as empty, so expecting an empty text means that
    // no message is on show.
    QString message(const char* field) const {
        auto* label = harness->find<QLabel>(QString::fromLatin1(field));
        return label && label->isVisible() ? label->text() : QString();
    }
    QString notice() const { return ui::SnackBarHost::of(screen)->currentText(); }
    // Sets the widgets directly and not by key presses, so the rules for typing are tested apart
    // with the harness's type(). The grade is the list index, 0 for grade R and 3 for grade 3, and
    // no grade becomes -1, which clears the choice. Language 1 is Afrikaans.
    void fill(const QString& name, std::optional<int> grade, int language = 0) {
        this->name()->setText(name);
        this->grade()->setCurrentIndex(grade ? *grade : -1);
        this->language()->setCurrentIndex(language);
    }
    // Presses the main button and waits until the editor closes or stops saving.
    void save() {
        // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
        ASSERT_TRUE(harness->click(QStringLiteral("explorerSave")));
        // closed() is tested first so that the screen is not asked anything once its page has
        // closed. A refused form leaves the screen open and not busy, which ends the wait as well.
        EXPECT_TRUE(test::waitUntil([this] { return closed() || !screen->busy(); }));
        test::pump(30);
    }
    // Deleting takes two steps: the button brings up a question, and the answer to it decides. A
    // cancelled question leaves the page open, so the wait at the end is then met by the screen
    // not being busy.
    void remove(bool confirm) {
        ASSERT_TRUE(harness->click(QStringLiteral("explorerDelete")));
        ASSERT_TRUE(test::waitUntil([this] { return screen->question() != nullptr; }));
        test::pump(30);
        // The question's lines wrap to their full height.
        auto* text = harness->find<QLabel>(QStringLiteral("explorerDeleteText"));
        ASSERT_TRUE(text);
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        ASSERT_TRUE(harness->click(confirm ? QStringLiteral("explorerDeleteConfirm")
                                           : QStringLiteral("explorerDeleteCancel")));
        EXPECT_TRUE(test::waitUntil([this] { return closed() || !screen->busy(); }));
        test::pump(50);
    }
    // False both while the page is open and after it closed with nothing, since an invalid
    // QVariant converts to false.
    bool closedWithTrue() const { return closed() && closed()->toBool(); }
    int resolves() {
        return f.fake.http().count(QStringLiteral("POST"), test::FakeRewardsService::path(
                                                               QStringLiteral("/players/resolve")));
    }
};

} // namespace

// The editor's store takes every link it works through from its caller, and the editor takes
// the store: one missing is refused when it is made.
TEST(ArcadePlayerEditorLinks, AMissingOneIsRefused) {
    ArcadeCloudFixture f;
    // Each attempt leaves out one link and passes the others properly, so the exception can only
    // be about the missing one.
    EXPECT_THROW(arcade::ArcadePlayerStore(nullptr, &f.accounts, f.service.get()),
                 TessalyException);
    EXPECT_THROW(arcade::ArcadePlayerStore(&f.tmp.helper(), nullptr, f.service.get()),
                 TessalyException);
    EXPECT_THROW(arcade::ArcadePlayerStore(&f.tmp.helper(), &f.accounts, nullptr),
                 TessalyException);
    EXPECT_THROW(ArcadePlayerEditor(arcade::ArcadePlayerEditorServices{f.service.get(), nullptr}, 7,
                                    std::nullopt),
                 TessalyException);
}

// All rows use one open page, so a message left over from the row before would show. After
// "nothing" has raised both messages, "spaces only" expects the grade message to be gone again.
TEST(ArcadePlayerEditor, TheFormRefusesABlankNameOrNoGradeAndSendsNothing) {
    Editor e;
    e.open({});
    EXPECT_EQ(e.harness->find<QLabel>(QStringLiteral("explorerTitle"))->text(),
              u"Your new explorer");
    EXPECT_FALSE(e.harness->find(QStringLiteral("explorerDelete")));
    // A new explorer can only take the default picture.
    EXPECT_EQ(e.screen->editor().avatarChoices(), QStringList{ArcadePlayerEditor::kDefaultAvatar});
    struct Row {
        const char* name;
        QString typed;
        std::optional<int> grade;
        QString nameMessage;
        QString gradeMessage;
    };
    const std::vector<Row> rows = {
        {"nothing", QString(), std::nullopt, ArcadePlayerEditor::kChooseName,
         ArcadePlayerEditor::kChooseGrade},
        {"spaces only", QStringLiteral("   "), 4, ArcadePlayerEditor::kChooseName, QString()},
        {"no grade", QStringLiteral("Nova"), std::nullopt, QString(),
         ArcadePlayerEditor::kChooseGrade},
    };
    for (const Row& r : rows) {
        e.fill(r.typed, r.grade);
        e.save();
        EXPECT_EQ(e.message("explorerNameMessage"), r.nameMessage) << r.name;
        EXPECT_EQ(e.message("explorerGradeMessage"), r.gradeMessage) << r.name;
        EXPECT_FALSE(e.closed()) << r.name;
    }
    // Counted after all three refusals, so a request sent by any one of them would fail here.
    EXPECT_EQ(e.resolves(), 0);
    // Typing: at most 40 characters, each word begun with a capital, checked as it is typed.
    e.name()->clear();
    // One letter over the limit: 41 are typed and 40 remain.
    ASSERT_TRUE(e.harness->type(QStringLiteral("explorerName"), QString(41, QLatin1Char('a'))));
    EXPECT_EQ(e.name()->text().size(), 40);
    e.name()->clear();
    ASSERT_TRUE(e.harness->type(QStringLiteral("explorerName"), QStringLiteral("nova star")));
    EXPECT_EQ(e.name()->text(), u"Nova Star");
    EXPECT_TRUE(e.message("explorerNameMessage").isEmpty());
}

TEST(ArcadePlayerEditor, ARowOpensWithItsGradeWhicheverWayItIsWritten) {
    Editor e;
    const QString slug = e.f.familyPlayer();
    struct Row {
        const char* name;
        QVariantMap extra;
        int index;
    };
    // The expected index is the grade number, with R as 0 and -1 for none. The second row blanks
    // school_grade so that the grade column has to be read instead. The unreadable row must stay
    // last, because the save after the loop works on the page it leaves open.
    const std::vector<Row> rows = {
        {"school_grade 4", {{QStringLiteral("school_grade"), QStringLiteral("4")}}, 4},
        {"grade Grade 4",
         {{QStringLiteral("school_grade"), QVariant()},
          {QStringLiteral("grade"), QStringLiteral("Grade 4")}},
         4},
        {"Graad R", {{QStringLiteral("school_grade"), QStringLiteral("Graad R")}}, 0},
        {"unreadable", {{QStringLiteral("school_grade"), QStringLiteral("four")}}, -1},
    };
    for (const Row& r : rows) {
        e.openPlayer(slug, r.extra);
        EXPECT_EQ(e.grade()->currentIndex(), r.index) << r.name;
        EXPECT_EQ(e.name()->text(), u"Nova") << r.name;
    }
    // No readable grade: saving asks for one.
    e.save();
    EXPECT_EQ(e.message("explorerGradeMessage"), ArcadePlayerEditor::kChooseGrade);
    EXPECT_FALSE(e.closed());
}

TEST(ArcadePlayerEditor, CreatesOnTheServiceFirstAndARetryReusesTheLocalId) {
    Editor e;
    e.open({});
    const QString resolve = test::FakeRewardsService::path(QStringLiteral("/players/resolve"));
    // Only one answer is queued, so the first save gets the 503 and the second gets the fake's
    // usual answer.
    e.f.fake.http().queue("POST", resolve,
                          test::FakeResponse::json(503, Json{{"error", "The service is busy."}}));
    e.fill(QStringLiteral("Nova"), 3, 1);
    e.save();
    EXPECT_EQ(e.notice(), u"Failed to save: The service is busy.");
    EXPECT_FALSE(e.closed());
    // Nothing is stored after the failure, which shows that the service is asked before the local
    // row is written.
    EXPECT_EQ(e.f.count(QStringLiteral("arcade_players")), 0);
    e.save();
    EXPECT_TRUE(e.closedWithTrue());
    const auto sent = e.f.fake.requestsTo(QStringLiteral("/players/resolve"));
    ASSERT_EQ(sent.size(), 2);
    // The retry must carry the id of the first attempt. With a fresh id, the service could not
    // tell that both requests mean the same player.
    EXPECT_EQ(sent[0].json()["localId"], sent[1].json()["localId"]);
    EXPECT_EQ(sent[1].json()["profile"],
              (Json{{"nickname", "Nova"},
                    {"avatar", ArcadePlayerEditor::kDefaultAvatar.toStdString()},
                    {"language", "Afrikaans"},
                    {"schoolGrade", 3}}));
    // Columns come back joined by a bar. The stored cloud_id is the localId that was sent, so the
    // row reads 7, that id, Nova, Afrikaans and 3.
    EXPECT_EQ(e.f.cli(QStringLiteral("SELECT parent_id, cloud_id, screen_name, language, "
                                     "school_grade FROM arcade_players")),
              QStringList{QStringLiteral("7|%1|Nova|Afrikaans|3")
                              .arg(QString::fromStdString(sent[0].json()["localId"]))});
    // The binding exists straight after the save, without a separate sync.
    EXPECT_EQ(e.f.count(QStringLiteral("arcade_cloud_bindings"),
                        QStringLiteral("owner_key = 'parent:u1'")),
              1);
}

TEST(ArcadePlayerEditor, FailuresOfACreationStayOnTheForm) {
    struct Row {
        const char* name;
        std::function<void(Editor&)> setUp;
        QString notice;
    };
    const std::vector<Row> rows = {
        {"nobody signed in", [](Editor& e) { e.f.token.clear(); },
         QStringLiteral("Failed to save: Connect and sign in to add a player.")},
        {"an answer that does not verify",
         [](Editor& e) {
             // The status is 200, yet the creation must fail: the answer's content is checked too,
             // and an empty player object does not pass.
             e.f.fake.http().queue(
                 "POST", test::FakeRewardsService::path(QStringLiteral("/players/resolve")),
                 test::FakeResponse::json(200, Json{{"id", "abc"}, {"player", Json::object()}}));
         },
         QStringLiteral("Failed to save: The new player could not be verified. Refresh your "
                        "players and try again.")},
    };
    for (const Row& r : rows) {
        // A new Editor for each row keeps a cleared token or a queued answer from reaching the
        // next one. setUp runs before the page opens.
        Editor e;
        r.setUp(e);
        e.open({}, QStringLiteral("en"));
        e.fill(QStringLiteral("Nova"), 3);
        e.save();
        EXPECT_EQ(e.notice(), r.notice) << r.name;
        EXPECT_FALSE(e.closed()) << r.name;
        EXPECT_EQ(e.f.count(QStringLiteral("arcade_players")), 0) << r.name;
    }
    // In Afrikaans the failure reads in Afrikaans too.
    Editor e;
    e.f.token.clear();
    e.open({}, QStringLiteral("af"));
    EXPECT_EQ(e.harness->find<QLabel>(QStringLiteral("explorerTitle"))->text(),
              u"Jou nuwe ontdekker");
    e.fill(QStringLiteral("Nova"), 3);
    e.save();
    EXPECT_EQ(e.notice(), u"Kon nie stoor nie: Koppel en meld aan om ’n speler by te voeg.");
}

TEST(ArcadePlayerEditor, AnEditIsStoredAndQueuedAndAnOwnedLookIsEquipped) {
    Editor e;
    const QString slug = e.f.familyPlayer();
    // A picture that is neither the default nor the look picked below, so the first row can show
    // that equipping an owned look leaves the avatar column alone.
    e.f.tmp.exec(
        QStringLiteral("UPDATE arcade_players SET avatar = 'assets/images/arcade/me.png'"));
    // The look bought before the player was bound goes to the cloud with its import.
    e.f.tmp.exec(
        QStringLiteral("INSERT OR REPLACE INTO arcade_game_progress VALUES (?, "
                       "'arcade_cosmetics', ?)"),
        {slug, QStringLiteral(R"({"purchases":{"lumarok_reze":{"price":1}},"equipped":{}})")});
    // Has to follow both writes above, so that the purchase is part of what is imported. The loop
    // below waits for that look to appear among the choices.
    e.f.sync(slug);
    const QString reze = QStringLiteral("assets/images/lumarok/reze.png");
    struct Row {
        const char* name;
        std::optional<QString> pick; // none: the tiles are not touched
        QString storedAvatar;
        QString equipped; // empty: nothing equipped
    };
    // The rows build on each other, as they edit one player in turn. The third expects the default
    // picture only because the second stored it.
    const std::vector<Row> rows = {
        {"an owned look", reze, QStringLiteral("assets/images/arcade/me.png"),
         QStringLiteral("lumarok_reze")},
        {"the default picture", ArcadePlayerEditor::kDefaultAvatar,
         ArcadePlayerEditor::kDefaultAvatar, QStringLiteral("avatar_profile")},
        // The worn look (the default picture now) is selected and stored; nothing is equipped.
        {"tiles untouched", std::nullopt, ArcadePlayerEditor::kDefaultAvatar, {}},
    };
    // The cosmetics address uses the service's own player id, so the local cloud_id is first
    // translated through the fake server.
    const QString cosmetics = e.f.fake.path(QStringLiteral("/players/") +
                                            QString::fromStdString(*e.f.server().playerIdOf(
                                                e.f.cli(QStringLiteral("SELECT cloud_id FROM "
                                                                       "arcade_players"))
                                                    .value(0)
                                                    .toStdString())) +
                                            QStringLiteral("/cosmetics"));
    for (const Row& r : rows) {
        e.openPlayer(slug);
        EXPECT_EQ(e.harness->find<QLabel>(QStringLiteral("explorerTitle"))->text(),
                  u"Your explorer profile");
        // The owned look may not be among the choices at once after opening, so the tile is looked
        // up only when it is there.
        ASSERT_TRUE(test::waitUntil([&] {
            return e.screen->editor().avatarChoices().contains(reze);
        })) << r.name;
        // Untouched, the selection is the look the player wears.
        if (!r.pick) {
            EXPECT_EQ(e.screen->editor().selectedAvatar(), ArcadePlayerEditor::kDefaultAvatar);
        }
        if (r.pick) {
            // Tile names count from 1 while the list counts from 0, so the first choice is
            // explorerAvatar1.
            const int tile = int(e.screen->editor().avatarChoices().indexOf(*r.pick)) + 1;
            ASSERT_TRUE(e.harness->click(QStringLiteral("explorerAvatar%1").arg(tile))) << r.name;
        }
        // The fake's count runs on over all rows, so each row compares with the count just before
        // its save: one more when a look is equipped, the same when the tiles are untouched.
        const int equips = e.f.fake.http().count("POST", cosmetics);
        e.fill(QStringLiteral("Nova Star"), 4, 1);
        e.save();
        // gtest evaluates the streamed text only when the expectation fails, so the notice is not
        // looked up through the screen after a successful close.
        EXPECT_TRUE(e.closedWithTrue()) << r.name << " " << e.notice().toStdString();
        EXPECT_EQ(e.f.cli(QStringLiteral("SELECT screen_name, avatar, language, school_grade FROM "
                                         "arcade_players")),
                  QStringList{QStringLiteral("Nova Star|%1|Afrikaans|4").arg(r.storedAvatar)})
            << r.name;
        EXPECT_EQ(e.f.fake.http().count("POST", cosmetics), equips + (r.equipped.isEmpty() ? 0 : 1))
            << r.name;
        if (!r.equipped.isEmpty()) {
            EXPECT_EQ(e.f.server().playerRecord(*e.f.server().playerIdOf(
                          e.f.cli(QStringLiteral("SELECT cloud_id FROM arcade_players"))
                              .value(0)
                              .toStdString()))["cosmetics"]["equipped"]["avatar"],
                      r.equipped.toStdString())
                << r.name;
        }
    }
    // The profile operations reached the cloud player.
    test::runTask(e.f.service->syncPlayer(slug));
    // Besides showing that the edits were delivered, the empty outbox is the starting point for
    // the refused edit below, where one queued operation would raise the count.
    EXPECT_EQ(e.f.count(QStringLiteral("arcade_cloud_outbox")), 0);

    // A player that is no longer the parent's changes nothing.
    e.openPlayer(slug);
    // The parent changes after the page has opened, so the refusal has to come from a check made
    // while saving, not from one made on opening.
    e.f.tmp.exec(QStringLiteral("UPDATE arcade_players SET parent_id = 8"));
    e.fill(QStringLiteral("Other"), 2);
    e.save();
    EXPECT_EQ(e.notice(), u"Failed to save: Player not found for this parent.");
    EXPECT_FALSE(e.closed());
    EXPECT_EQ(e.f.count(QStringLiteral("arcade_cloud_outbox")), 0);
}

TEST(ArcadePlayerEditor, DeletesOnlineFirstAndOnlyLocallyWhenNeverBound) {
    struct Row {
        const char* name;
        bool bound;
        bool signedIn;
        bool confirm;
        QString notice; // empty: deleted and closed
        int serverDeletes;
    };
    // Whether the player is bound and whether someone is signed in decide together. A bound player
    // needs the service, so signed out it stays. An unbound one is removed locally when signed
    // out, but signed in it is bound first and then deleted on the service, hence one server
    // delete.
    const std::vector<Row> rows = {
        {"cancelled", true, true, false, QString(), 0},
        {"bound, signed out", true, false, true,
         QStringLiteral("Failed to delete: Connect to the internet to delete this online player."),
         0},
        {"bound, signed in", true, true, true, QString(), 1},
        {"never bound, signed out", false, false, true, QString(), 0},
        {"never bound, signed in: bound first", false, true, true, QString(), 1},
    };
    for (const Row& r : rows) {
        Editor e;
        const QString slug = e.f.familyPlayer();
        // A row that depends on the player, to show that its stats go with it and also stay with
        // it when nothing is deleted.
        e.f.tmp.exec(QStringLiteral("INSERT INTO arcade_stats (arcade_player_id, student_slug, xp) "
                                    "VALUES (?, ?, 5)"),
                     {slug.section(QLatin1Char(':'), 1).toLongLong(), slug});
        // Binding comes before the token is cleared, because the sync needs someone signed in.
        if (r.bound)
            e.f.sync(slug);
        if (!r.signedIn)
            e.f.token.clear();
        e.openPlayer(slug);
        e.remove(r.confirm);
        // An empty notice is not enough by itself: the cancelled row has one too, but its confirm
        // is false, so the player is expected to remain.
        const bool gone = r.confirm && r.notice.isEmpty();
        EXPECT_EQ(e.closedWithTrue(), gone) << r.name;
        // When no notice is expected the page may have closed, so the screen is not asked for one.
        if (!r.notice.isEmpty()) {
            EXPECT_EQ(e.notice(), r.notice) << r.name;
        }
        EXPECT_EQ(e.f.count(QStringLiteral("arcade_players")), gone ? 0 : 1) << r.name;
        EXPECT_EQ(e.f.count(QStringLiteral("arcade_stats")), gone ? 0 : 1) << r.name;
        // Counts requests, not operations: a sync carrying two deletions would add one. The path
        // is checked first, so the body is parsed only for sync requests. The quotes in the search
        // make it match the whole word as a JSON string.
        int deletes = 0;
        for (const auto& request : e.f.fake.http().requests())
            if (request.path.endsWith(QLatin1String("/sync")) &&
                request.json()["operations"].dump().find("\"delete\"") != std::string::npos)
                ++deletes;
        EXPECT_EQ(deletes, r.serverDeletes) << r.name;
    }
}

TEST(ArcadePlayerEditor, TheBackButtonClosesWithNothing) {
    Editor e;
    e.open({});
    ASSERT_TRUE(e.harness->click(QStringLiteral("explorerBack")));
    // Waits for any close, whatever its value; the next line then tells this one apart from a
    // save, which closes with true.
    ASSERT_TRUE(test::waitUntil([&] { return e.closed().has_value(); }));
    EXPECT_FALSE(e.closed()->isValid());
}
