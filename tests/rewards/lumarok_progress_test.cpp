/*
 * Exercises the reward rules from parsing to storage. Small JSON builders feed LumarokProgress and
 * SourceAchievements, and the results are flattened to short strings or compared field by field.
 * The rule tests cover merging a candidate list into a built-in one, ordering the journey and
 * grouping what still waits to be shown. The source tests start from one consistent document,
 * break or shift it one row at a time, and parse it against an account snapshot. The catalogue
 * test needs the bundle folder set before it loads the shipped rules and looks up their artwork.
 */
#include "app/core/preferences.h"
#include "app/features/gamification/lumarok/lumarok_progress.h"
#include "app/features/gamification/lumarok/source_achievements.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/reward_errors.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"
#include "tests/support/reward_documents.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::LumarokProgress;
using gamification::LumarokRule;
using gamification::LumarokUnlock;
using gamification::RewardAccountSnapshot;
using gamification::SourceAchievements;

namespace {

// Builds a complete rule document, with the text keys present even when empty, so a test can spoil
// or vary a single field. The id also serves as rewardId and goes into the title, which lets a
// replaced title be told from a generated one.
Json progressRule(const std::string& id, int xp = 100, int order = 0, bool active = true,
                  bool celebrate = true) {
    return Json{{"id", id},
                {"rewardId", id},
                {"xp", xp},
                {"order", order},
                {"active", active},
                {"celebrate", celebrate},
                {"rewardType", "BADGE"},
                {"title", "T " + id},
                {"description", ""},
                {"popupTitle", ""},
                {"popupMessage", ""}};
}

// Parses through LumarokRule::fromJson and keeps the given order, so the input order of a test is
// the one written in its list.
QList<LumarokRule> rules(std::initializer_list<Json> list) {
    QList<LumarokRule> out;
    for (const Json& r : list)
        out.append(LumarokRule::fromJson(r));
    return out;
}

QStringList ids(const QList<LumarokRule>& list) {
    QStringList out;
    for (const LumarokRule& r : list)
        out << r.id();
    return out;
}

// Joins the ids inside a group with + and the groups with |, so both the order and the grouping
// show in one string. For example, early|first+late means one group holding early, then a second
// holding first and late.
QString groupsText(const QList<QList<LumarokRule>>& groups) {
    QStringList out;
    for (const auto& g : groups)
        out << ids(g).join(QLatin1Char('+'));
    return out.join(QLatin1Char('|'));
}

// The seen flag stands for what the service has recorded. The ids seen on the device are passed to
// pending() separately.
LumarokUnlock unlock(const Json& r, bool seen = false) {
    return LumarokUnlock{LumarokRule::fromJson(r), seen};
}

} // namespace

// A candidate is taken whole or not at all: one bad entry, a repeated id or too many rules gives
// back the built-in list unchanged. A valid candidate is merged by id, and built-in rules it does
// not name stay.
TEST(LumarokRules, ResolvesACandidateOverTheBuiltInList) {
    const QList<LumarokRule> builtIn =
        rules({progressRule("a"), progressRule("b"), progressRule("c")});
    // The limit is tested from both sides: n0 to n99 make 100 rules and are accepted, and adding
    // n100 makes 101 and is refused.
    Json many = Json::array();
    for (int i = 0; i < 100; ++i)
        many.push_back(progressRule("n" + std::to_string(i)));
    Json tooMany = many;
    tooMany.push_back(progressRule("n100"));
    // Shares the id b with a built-in rule but differs in XP and title, because the ids alone
    // cannot show whether the rule's content was replaced.
    Json replaced = progressRule("b", 900);
    replaced["title"] = "From the service";
    struct Row {
        const char* name;
        Json candidate;
        // An empty string marks the one row whose merged list is too long to spell out; the loop
        // checks its size and one position instead.
        QString expected; // the ids in order
    } rows[] = {
        {"null", nullptr, "a,b,c"},
        {"an object", Json{{"rules", Json::array()}}, "a,b,c"},
        {"100 rules are merged", many, QString()},
        {"101 rules", tooMany, "a,b,c"},
        {"one bad rule", Json::array({progressRule("x"), Json{{"id", "y"}}}), "a,b,c"},
        {"an entry that is no object", Json::array({progressRule("x"), 5}), "a,b,c"},
        {"two rules with one id", Json::array({progressRule("x"), progressRule("x")}), "a,b,c"},
        {"a built-in id keeps its place, a new one goes last",
         Json::array({progressRule("z"), replaced}), "a,b,c,z"},
        {"an empty list", Json::array(), "a,b,c"},
    };
    for (const Row& r : rows) {
        const QList<LumarokRule> merged = LumarokProgress::resolveRules(r.candidate, builtIn);
        // The 3 built-in rules plus 100 new ones give 103. The built-in ones hold indexes 0 to 2,
        // so the first new rule, n0, must be at index 3.
        if (r.expected.isEmpty()) {
            EXPECT_EQ(merged.size(), 103) << r.name;
            EXPECT_EQ(merged.at(3).id(), QStringLiteral("n0")) << r.name;
        } else {
            EXPECT_EQ(ids(merged).join(QLatin1Char(',')), r.expected) << r.name;
        }
    }
    // Repeats the merge of z and b to look inside the rule at index 1: it keeps b's old place but
    // carries the new title and 900 XP.
    const QList<LumarokRule> merged =
        LumarokProgress::resolveRules(Json::array({progressRule("z"), replaced}), builtIn);
    EXPECT_EQ(merged.at(1).title(), QStringLiteral("From the service"));
    EXPECT_EQ(gamification::lumarokXp(merged.at(1)), 900);
}

TEST(LumarokRules, JourneyAndPendingGroups) {
    // Never unlocked below, so being inactive must keep it out of the journey. The next rule is
    // inactive too but has an unlock, which must bring it in.
    const Json inactive = progressRule("sleeping", 300, 0, false);
    const Json inactiveUnlocked = progressRule("kept", 50, 0, false);
    // Appears only among the unlocks and not in the rule list, so the journey can know it from its
    // unlock alone.
    const Json serviceOnly = progressRule("service", 700);
    const Json quiet = progressRule("quiet", 10, 0, true, false);
    // The rules go in out of order, with late before first, so the expected result depends on
    // sorting. By XP they run 10, 50, 100, 150, 200, 500, 500, 700, and the two at 500 are settled
    // by order 1 before 2.
    const LumarokProgress progress(
        600,
        rules({progressRule("late", 500, 2), progressRule("early", 200),
               progressRule("first", 500, 1), inactive, inactiveUnlocked, quiet,
               progressRule("seenThere", 100), progressRule("seenHere", 150)}),
        {unlock(progressRule("late", 500, 2)), unlock(progressRule("early", 200)),
         unlock(progressRule("first", 500, 1)), unlock(inactiveUnlocked), unlock(serviceOnly),
         unlock(quiet), unlock(progressRule("seenThere", 100), true),
         unlock(progressRule("seenHere", 150))});
    // Inactive rules stay out unless unlocked; a service-only unlock comes in; by XP then order.
    EXPECT_EQ(ids(progress.journey()).join(QLatin1Char(',')),
              QStringLiteral("quiet,kept,seenThere,seenHere,early,first,late,service"));
    EXPECT_FALSE(ids(progress.journey()).contains(QStringLiteral("sleeping")));
    EXPECT_TRUE(progress.unlockedIds().contains(QStringLiteral("service")));
    // Groups at 200 and 500 XP, orders 1 before 2; seen on the service never pending; an
    // uncelebrated unlock never pending; the device's seen list takes its ids out.
    EXPECT_EQ(groupsText(progress.pending({QStringLiteral("seenHere")})),
              QStringLiteral("kept|early|first+late|service"));
    // With another device list, seenHere is no longer named and so becomes pending, while kept and
    // service drop out. Naming seenThere changes nothing, as its unlock is already marked seen.
    EXPECT_EQ(groupsText(progress.pending({QStringLiteral("seenThere"), QStringLiteral("kept"),
                                           QStringLiteral("service")})),
              QStringLiteral("seenHere|early|first+late"));
    // A default-constructed progress must be usable as the empty state, giving empty lists without
    // any rules being loaded.
    EXPECT_TRUE(LumarokProgress().pending({}).isEmpty());
    EXPECT_TRUE(LumarokProgress().journey().isEmpty());
}

TEST(LumarokRules, TheShippedCatalogueLoadsAndBadOnesFail) {
    // The bundle folder is static state of AssetManifestCache, so it must be set before
    // bundledRules() runs. The artwork check below resolves its paths against the same folder.
    utils::AssetManifestCache::setBundleFolder(test::binDir() + QStringLiteral("/data"));
    const QList<LumarokRule> shipped = test::runTask(LumarokProgress::bundledRules());
    EXPECT_GE(shipped.size(), 20);
    EXPECT_LE(shipped.size(), 30);
    // Sets collapse repeats, so their sizes count distinct types and worlds. A rule without a
    // world adds nothing to the second set.
    QSet<QString> types;
    QSet<QString> worlds;
    qint64 top = 0;
    for (const LumarokRule& r : shipped) {
        types.insert(gamification::lumarokType(r));
        if (r.worldId())
            worlds.insert(*r.worldId());
        top = std::max(top, gamification::lumarokXp(r));
        // The artwork is optional and is dereferenced right below, so this has to be an ASSERT: an
        // EXPECT would carry on and read an empty optional.
        ASSERT_TRUE(r.artwork()) << r.id().toStdString();
        EXPECT_TRUE(
            QFile::exists(QDir(utils::AssetManifestCache::bundleFolder()).filePath(*r.artwork())))
            << r.artwork()->toStdString();
    }
    EXPECT_EQ(types.size(), 7);
    EXPECT_EQ(worlds.size(), 7);
    // The list must open with a rule at 0 XP, and the dearest one must lie between 15000 and
    // 25000. A catalogue edit outside these bounds fails here.
    EXPECT_EQ(gamification::lumarokXp(shipped.first()), 0);
    EXPECT_GE(top, 15000);
    EXPECT_LE(top, 25000);
    // Covers empty text, an array at the top level, rules given as an object, and a rule with
    // nothing but an id. All four must raise the format error rather than yield a shorter list.
    for (const char* bad : {"", "[]", R"({"rules": {}})", R"({"rules": [{"id": "x"}]})"})
        EXPECT_THROW(LumarokProgress::readCatalogue(bad), gamification::RewardFormatError) << bad;
}

TEST(LumarokState, KeysAndSeenListsInThePreferences) {
    // The scope is itself JSON text and goes into the keys as it stands, quotes and brackets
    // included. Values are found only by their exact key, so a change of prefix or part order
    // would leave stored lists unread.
    const QString scope = QStringLiteral(R"(["u1","t1",null])");
    EXPECT_EQ(gamification::lumarok_state::rulesKey(scope, QStringLiteral("ana")),
              QStringLiteral(R"(lumarok_rules_v2:["u1","t1",null]:ana)"));
    EXPECT_EQ(gamification::lumarok_state::seenKey(scope, QStringLiteral("acc")),
              QStringLiteral(R"(lumarok_seen_v1:["u1","t1",null]:acc)"));
    const QString source = gamification::lumarok_state::sourceKey(scope, "ana", "acc", "mig");
    EXPECT_EQ(source, QStringLiteral(R"(lumarok_source_v2:["u1","t1",null]:ana:acc:mig)"));
    // The seen key is built on the full source key, so it differs as soon as the scope, the
    // learner, the account or the migration does.
    EXPECT_EQ(gamification::lumarok_state::sourceSeenKey(source), source + ":seen");
    auto prefs = makeMemoryPreferences();
    // The ids go in as b, a and are stored as a, b. Sorting makes the stored list the same
    // whatever order the ids arrive in; readIds hands them back as a set.
    EXPECT_TRUE(test::runTask(
        gamification::lumarok_state::writeIds(*prefs, "k", {QStringLiteral("b"), "a"})));
    EXPECT_EQ(prefs->getStringList("k"), (QStringList{"a", "b"}));
    EXPECT_EQ(gamification::lumarok_state::readIds(*prefs, "k"), (QSet<QString>{"a", "b"}));
    EXPECT_TRUE(gamification::lumarok_state::readIds(*prefs, "none").isEmpty());
    // Text that does not parse and a key that was never written both read as null, so a caller has
    // one case to handle and no exception.
    test::runTask(prefs->setString("bad", "{not json"));
    EXPECT_TRUE(gamification::lumarok_state::readJson(*prefs, "bad").is_null());
    EXPECT_TRUE(gamification::lumarok_state::readJson(*prefs, "none").is_null());
}

namespace {

// A source document consistent with test::rewardAccountDocument (revision 5, 120 XP: 100
// lesson, 20 arcade; owns store item 1).
Json sourceDocument() {
    const Json account = test::rewardAccountDocument();
    // The outer document and its nested source carry the same contract, account and migration.
    // Each gets its own copy, so a test can change one and leave the other.
    const Json ids{{"contractVersion", 2},
                   {"accountId", account["accountId"]},
                   {"migrationId", account["account"]["migrationId"]}};
    Json source = ids;
    // The arcade figures have to close: bee 12 + memory 5 + unattributed 3 = 20 observed.
    source["games"] = Json{{"bee", 12}, {"memory", 5}};
    source["observedArcadeXp"] = 20;
    source["unattributedArcadeXp"] = 3;
    Json doc = ids;
    doc["revision"] = 5;
    doc["globalXp"] = 120;
    doc["lessonXp"] = 100;
    doc["arcadeXp"] = 20;
    doc["source"] = source;
    // An id is store_ followed by 32 hex digits, zero-padded from n. That is 38 characters plus
    // the terminator, which fits the buffer of 40.
    const auto achievement = [](int n, Json xpSource, int required, const std::string& reward) {
        char id[40];
        std::snprintf(id, sizeof id, "store_%032x", n);
        return Json{{"id", id},
                    {"title", "Achievement " + std::to_string(n)},
                    {"xpSource", xpSource},
                    {"requiredXp", required},
                    {"rewardId", reward}};
    };
    // One rule for each case: global XP 120 reaches 100 and is unlocked with a reward the account
    // owns; bee's 12 is short of 40; space_scan is not listed in games, so its eligible XP is 0.
    doc["rules"] = Json::array(
        {Json{{"rule", achievement(1, Json{{"type", "global"}}, 100, test::storeItemId(1))},
              {"unlocked", true},
              {"eligibleXp", 120}},
         Json{{"rule", achievement(2, Json{{"type", "game"}, {"id", "bee"}}, 40, "other")},
              {"unlocked", false},
              {"eligibleXp", 12}},
         Json{{"rule", achievement(3, Json{{"type", "game"}, {"id", "space_scan"}}, 10, "x")},
              {"unlocked", false},
              {"eligibleXp", 0}}});
    // The unlock list refers to a rule by id only, and has an entry just for the unlocked one. Its
    // seen flag is false, so this achievement is still waiting.
    doc["unlocks"] =
        Json::array({Json{{"rule", Json{{"id", doc["rules"][0]["rule"]["id"]}}}, {"seen", false}}});
    return doc;
}

} // namespace

TEST(SourceAchievements, VerifiesTheDocumentAgainstTheAccount) {
    const RewardAccountSnapshot account =
        RewardAccountSnapshot::fromJson(test::rewardAccountDocument(), "ana", "t1");
    const SourceAchievements ok = SourceAchievements::parse(sourceDocument(), account);
    ASSERT_EQ(ok.achievements().size(), 3);
    EXPECT_EQ(ok.globalXp(), 120);
    EXPECT_EQ(ok.lessonXp(), 100);
    EXPECT_EQ(ok.unattributed(), 3);
    EXPECT_EQ(ok.gameXp("bee"), 12);
    // A game with no entry in the document reads as 0 XP instead of failing.
    EXPECT_EQ(ok.gameXp("quandra"), 0);
    EXPECT_TRUE(ok.achievements()[0].unlocked());
    EXPECT_FALSE(ok.achievements()[0].seen());
    EXPECT_TRUE(ok.achievements()[1].seen()) << "a locked achievement never waits";
    EXPECT_EQ(ok.achievements()[0].sourceLabel(), QStringLiteral("Global XP"));
    EXPECT_EQ(ok.achievements()[1].sourceLabel(), QStringLiteral("Spelling Bee"));
    // The parsed object hands back the document it was given, unchanged.
    EXPECT_EQ(ok.document(), sourceDocument());

    using Edit = std::function<void(Json&)>;
    // Lowers all the linked figures together so the document stays consistent: 95 + 15 = 110, and
    // 12 + 3 + 0 = 15. Revision 4 is behind the account's 5, which makes less XP acceptable; the
    // next row puts revision 5 back on the same figures and must be refused.
    const auto lower = [](Json& d) {
        d["revision"] = 4;
        d["globalXp"] = 110;
        d["lessonXp"] = 95;
        d["arcadeXp"] = 15;
        d["source"]["observedArcadeXp"] = 15;
        d["source"]["unattributedArcadeXp"] = 0;
        d["source"]["games"] = Json{{"bee", 12}, {"memory", 3}};
        d["rules"][0]["eligibleXp"] = 110;
    };
    struct Row {
        const char* name;
        Edit edit;
        bool passes;
    } rows[] = {
        {"a lower revision may show less XP", lower, true},
        {"the same revision with less XP", [&](Json& d) { lower(d), d["revision"] = 5; }, false},
        {"a revision above the account's", [](Json& d) { d["revision"] = 6; }, false},
        {"10 = 4 + 6",
         [&](Json& d) {
             // Starts from the older revision, then shrinks the sums to 4 + 6 = 10 with bee alone
             // supplying the 6. The first rule stays unlocked with 10 eligible XP against a
             // required 100, so an unlock survives a drop in XP.
             lower(d);
             d["globalXp"] = 10, d["lessonXp"] = 4, d["arcadeXp"] = 6;
             d["source"]["observedArcadeXp"] = 6, d["source"]["games"] = Json{{"bee", 6}};
             d["rules"][0]["eligibleXp"] = 10, d["rules"][1]["eligibleXp"] = 6;
         },
         true},
        {"10 = 4 + 5", [](Json& d) { d["globalXp"] = 10, d["lessonXp"] = 4, d["arcadeXp"] = 5; },
         false},
        {"a game outside the table, even at 0", [](Json& d) { d["source"]["games"]["chess"] = 0; },
         false},
        {"unattributed XP must close the sum",
         [](Json& d) { d["source"]["unattributedArcadeXp"] = 4; }, false},
        {"observed arcade XP differs", [](Json& d) { d["source"]["observedArcadeXp"] = 19; },
         false},
        {"required XP 0", [](Json& d) { d["rules"][1]["rule"]["requiredXp"] = 0; }, false},
        {"a global rule with a source id",
         [](Json& d) { d["rules"][0]["rule"]["xpSource"]["id"] = "bee"; }, false},
        {"a global rule with a null source id",
         [](Json& d) { d["rules"][0]["rule"]["xpSource"]["id"] = nullptr; }, true},
        {"an unlocked reward the account does not own",
         [](Json& d) { d["rules"][0]["rule"]["rewardId"] = "not_owned"; }, false},
        {"a locked rule with an unlock entry",
         [](Json& d) {
             d["unlocks"].push_back(
                 Json{{"rule", Json{{"id", d["rules"][1]["rule"]["id"]}}}, {"seen", true}});
         },
         false},
        {"an unlock entry without a rule entry",
         [](Json& d) {
             // This id has the right shape, so the refusal comes from its matching no rule and not
             // from its format.
             d["unlocks"].push_back(
                 Json{{"rule", Json{{"id", "store_" + std::string(32, 'e')}}}, {"seen", true}});
         },
         false},
        {"eligible XP that is not the source's", [](Json& d) { d["rules"][1]["eligibleXp"] = 13; },
         false},
        {"a bad rule id", [](Json& d) { d["rules"][1]["rule"]["id"] = "store_1"; }, false},
        {"a store artwork",
         [](Json& d) {
             d["rules"][1]["rule"]["artwork"] = "/store/assets/" + test::hex64('a') + ".png";
         },
         true},
        {"a built-in artwork",
         [](Json& d) { d["rules"][1]["rule"]["artwork"] = "assets/images/lumarok/x.png"; }, false},
        {"another migration", [](Json& d) { d["migrationId"] = test::hex64('c'); }, false},
        {"the source's account differs",
         [](Json& d) { d["source"]["accountId"] = test::hex64('c'); }, false},
        {"contract 2.0 counts as 2", [](Json& d) { d["contractVersion"] = 2.0; }, true},
        {"XP as a fraction", [](Json& d) { d["lessonXp"] = 100.0; }, false},
    };
    for (const Row& r : rows) {
        // Each row edits a fresh copy, so no change carries over into the next row.
        Json doc = sourceDocument();
        r.edit(doc);
        if (r.passes)
            EXPECT_NO_THROW(SourceAchievements::parse(doc, account)) << r.name;
        else
            EXPECT_THROW(
                {
                    try {
                        // EXPECT_THROW checks only the type. The inner catch also compares the
                        // message, which is the same for all refusals, and then rethrows so that
                        // the outer check still sees the exception.
                        SourceAchievements::parse(doc, account);
                    } catch (const gamification::RewardFormatError& e) {
                        EXPECT_EQ(e.message(), SourceAchievements::kUnverified) << r.name;
                        throw;
                    }
                },
                gamification::RewardFormatError)
                << r.name;
    }
}

TEST(SourceAchievements, FiveHundredEntriesAtMost) {
    const RewardAccountSnapshot account =
        RewardAccountSnapshot::fromJson(test::rewardAccountDocument(), "ana", "t1");
    // Tries both sides of the limit twice: first with only the rule list filled, then with an
    // unlock entry for each rule as well.
    for (const int count : {500, 501}) {
        for (const bool unlocks : {false, true}) {
            Json doc = sourceDocument();
            doc["rules"] = Json::array();
            doc["unlocks"] = Json::array();
            for (int i = 0; i < count; ++i) {
                char id[40];
                // Counting from 100 gives each entry its own id, so a refusal at 501 cannot come
                // from a repeated one.
                std::snprintf(id, sizeof id, "store_%032x", 100 + i);
                // All entries share one reward the account owns, so ownership holds however many
                // are unlocked. In the locked runs 100 eligible XP exceeds the required 1 and 500
                // entries still parse, so the unlocked flag is not recomputed from XP.
                doc["rules"].push_back(Json{{"rule",
                                             {{"id", id},
                                              {"title", ""},
                                              {"xpSource", {{"type", "lesson"}}},
                                              {"requiredXp", 1},
                                              {"rewardId", test::storeItemId(1)}}},
                                            {"unlocked", unlocks},
                                            {"eligibleXp", 100}});
                if (unlocks)
                    doc["unlocks"].push_back(Json{{"rule", {{"id", id}}}, {"seen", true}});
            }
            if (count == 500)
                EXPECT_NO_THROW(SourceAchievements::parse(doc, account)) << unlocks;
            else
                EXPECT_THROW(SourceAchievements::parse(doc, account),
                             gamification::RewardFormatError)
                    << unlocks;
        }
    }
}
