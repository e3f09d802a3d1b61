/*
 * Checks how play progress is read from JSON, changed through its controller and kept in a
 * preferences store. The state tests pass records of several shapes through fromJson and compare
 * the resulting fields, then send a state out through toJson and back. The controller test makes a
 * chain of changes on one object, so its later checks depend on the earlier calls. The store tests
 * run the load, save and clear coroutines to their end with test::runTask, first on an in-memory
 * store and then on one whose writes fail. Failures are observed through the debug log, which a
 * helper captures for as long as it lives.
 */
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/play/play_progress.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::play;

namespace {

// Dereferences the parse result without a check, so the text must be valid JSON. Malformed records
// are tested through the store instead.
Json parsed(const char* text) {
    return *json::parse(QByteArray(text));
}

// Text that is no UUID, such as "given", parses to a null QUuid, so the null test rejects it
// before the version is looked at.
bool isUuid4(const QString& id) {
    const QUuid uuid(id);
    return !uuid.isNull() && uuid.version() == QUuid::Random;
}

// A store whose writes fail, to show a failure is logged and not raised.
class RefusingPreferences : public Preferences {
public:
    std::optional<QVariant> value(const QString&) const override { return std::nullopt; }
    QStringList keys() const override { return {}; }
    // Refuses by returning false, while remove throws, so save and clear between them meet both
    // kinds of failure.
    QCoro::Task<bool> setValue(QString, QVariant) override { co_return false; }
    QCoro::Task<bool> remove(QString) override {
        // The co_return below is never reached, but it makes this function a coroutine. The
        // exception is therefore kept in the task and comes out where the task is awaited, not at
        // the call.
        throw std::runtime_error("store is read-only");
        co_return false;
    }
};

// The sink holds a pointer to this object, so the destructor must replace it before the object
// goes. Otherwise a later log line would be appended to a dead list.
struct LogCapture {
    QStringList lines;
    LogCapture() {
        setDebugLogSink([this](const QString& l) { lines.append(l); });
    }
    ~LogCapture() { setDebugLogSink({}); }
    bool has(const QString& prefix) const {
        for (const QString& l : lines)
            if (l.startsWith(prefix))
                return true;
        return false;
    }
};

} // namespace

TEST(PlayProgressState, FromStoredRecords) {
    // What a record of seven flags must become: the stored seven, then two false entries to fill
    // the list of nine.
    const QList<bool> seven = {true, false, true, false, true, false, true, false, false};
    struct Case {
        const char* name;
        const char* stored;
        QList<bool> done;
        const char* session; // nullptr: the fallback
        qint64 xp;
        // An empty optional means the field must stay unset, which differs from a stored 0: the
        // "numbers of every kind" row expects qint64(0) here.
        std::optional<qint64> practiceMs;
        std::optional<QString> advFile;
    };
    // The flag list comes out nine long: twelve flags lose the last three, and a non-list gives
    // nine false. In a list, the text "true" and the number 1 do not count as done. Numbers may
    // arrive as text, so "40" gives 40, and 12.5 rounds to 13, but "x" leaves the optional unset.
    // Texts are trimmed, and a blank file name counts as none.
    const Case cases[] = {
        {"seven flags",
         R"({"done":[true,false,true,false,true,false,true],"sessionId":"s1"})",
         seven,
         "s1",
         0,
         {},
         {}},
        {"twelve flags",
         R"({"done":[true,true,true,true,true,true,true,true,false,true,true,true]})",
         {true, true, true, true, true, true, true, true, false},
         nullptr,
         0,
         {},
         {}},
        {"text true is not done",
         R"({"done":["true",1,true]})",
         {false, false, true, false, false, false, false, false, false},
         nullptr,
         0,
         {},
         {}},
        {"done not a list",
         R"({"done":"all","session_id":"  snake  "})",
         QList<bool>(9, false),
         "snake",
         0,
         {},
         {}},
        {"numbers of every kind",
         R"({"lastXpEarned":12.5,"questsCompletedToday":"3","practiceSpellingMs":0,
             "perceptSpellingAdvFile":"   "})",
         QList<bool>(9, false),
         nullptr,
         13,
         qint64(0),
         {}},
        {"snake-case fields",
         R"({"last_xp_earned":"40","practice_spelling_ms":"x","percept_spelling_adv_file":" DA1 ",
             "session_id":"fromSnake"})",
         QList<bool>(9, false),
         "fromSnake",
         40,
         {},
         QStringLiteral("DA1")},
        // The camel-case key is present, so its blank text stands: the fallback.
        {"blank camel-case id",
         R"({"sessionId":"  ","session_id":"fromSnake"})",
         QList<bool>(9, false),
         nullptr,
         0,
         {},
         {}},
    };
    for (const Case& c : cases) {
        // The second argument becomes the session id when the record holds no usable one.
        const PlayProgressState s = PlayProgressState::fromJson(parsed(c.stored), "fallback");
        EXPECT_EQ(s.done, c.done) << c.name;
        EXPECT_EQ(s.sessionId, c.session ? QString::fromLatin1(c.session) : u"fallback"_qs)
            << c.name;
        EXPECT_EQ(s.lastXpEarned, c.xp) << c.name;
        EXPECT_EQ(s.practiceSpellingMs, c.practiceMs) << c.name;
        EXPECT_EQ(s.perceptSpellingAdvFile, c.advFile) << c.name;
    }
}

TEST(PlayProgressState, JsonRoundTripWritesOptionalFieldsOnlyWhenSet) {
    PlayProgressState s = PlayProgressState::initial("abc");
    // Compares the exact text, so the order of the fields matters too. A false submitted flag is
    // left out along with the unset optionals.
    EXPECT_EQ(QString::fromUtf8(json::dump(s.toJson())),
              uR"({"done":[false,false,false,false,false,false,false,false,false],)"
              uR"("sessionId":"abc","lastXpEarned":0,"questsCompletedToday":0})"_qs);
    // The zero for perceptSpellingAdvMs is deliberate: a value that is set but zero must survive
    // the round trip and not turn into an unset field.
    s = s.copyWith({.done = QList<bool>{true, false, false, false, true, false, false, false, true},
                    .lastXpEarned = 55,
                    .questsCompletedToday = 2,
                    .practiceSpellingMs = 700,
                    .perceptSpellingAdvMs = 0,
                    .perceptSpellingAdvFile = QStringLiteral("DE2"),
                    .submitted = true});
    EXPECT_EQ(s.toJson().value("submitted", false), true);
    // The fallback differs from the id given above, so an id lost on the way would break the
    // equality.
    EXPECT_EQ(PlayProgressState::fromJson(s.toJson(), "other"), s);
    // The clear flag wins over a new value given in the same call.
    EXPECT_FALSE(s.copyWith({.perceptSpellingAdvFile = QStringLiteral("DE3"),
                             .clearPerceptSpellingAdvFile = true})
                     .perceptSpellingAdvFile.has_value());
}

TEST(PlayProgressController, Operations) {
    PlayProgressController c;
    EXPECT_TRUE(isUuid4(c.state().sessionId));
    int changes = 0;
    QObject::connect(&c, &PlayProgressController::changed, [&] { ++changes; });

    c.markDone(4);
    const PlayProgressState afterFour = c.state();
    // Valid indexes run from 0 to 8. One past the end and a negative one are ignored and do not
    // lengthen the list.
    c.markDone(9);
    c.markDone(-1);
    EXPECT_EQ(c.state().done, afterFour.done);
    EXPECT_EQ(c.state().done,
              (QList<bool>{false, false, false, false, true, false, false, false, false}));

    const QString before = c.state().sessionId;
    // An empty id is ignored and the current one stays.
    c.setSessionId("");
    EXPECT_EQ(c.state().sessionId, before);
    c.setSessionId("given");
    EXPECT_EQ(c.state().sessionId, u"given");

    c.setPerceptSpellingAdvLaunchSettings("DA1", 450);
    // A blank file name removes the stored "DA1", but the time given with it is still taken, so
    // 450 becomes 500.
    c.setPerceptSpellingAdvLaunchSettings("   ", 500);
    EXPECT_EQ(c.state().perceptSpellingAdvFile, std::nullopt);
    EXPECT_EQ(c.state().perceptSpellingAdvMs, 500);

    c.hydrateFromPrefs(parsed(R"({"done":[true]})"));
    EXPECT_TRUE(c.state().done.at(0));
    EXPECT_TRUE(isUuid4(c.state().sessionId)); // no stored id: a new one
    EXPECT_NE(c.state().sessionId, u"given");

    c.markSubmitted();
    EXPECT_TRUE(c.state().submitted);
    EXPECT_TRUE(c.state().done.at(0));
    c.reset();
    EXPECT_EQ(c.state().done, QList<bool>(9, false));
    EXPECT_FALSE(c.state().submitted);
    // Seven calls above change the state: one markDone, one setSessionId, two launch settings, the
    // hydrate, markSubmitted and reset. The bound is a minimum, so extra signals do not fail the
    // test.
    EXPECT_GE(changes, 7);

    PlayProgressRegistry registry;
    // The whole key selects the controller, so the same learner with a longer scope gets a
    // separate one.
    EXPECT_EQ(registry.controllerFor("lina"), registry.controllerFor("lina"));
    EXPECT_NE(registry.controllerFor("lina"), registry.controllerFor("lina:home:a1"));
}

TEST(PlayProgressStore, LoadMigratesTheOlderKeyAndRewritesTheRecord) {
    auto prefs = makeMemoryPreferences();
    const char* legacy = R"({"done":[true,true],"session_id":"old-session","last_xp_earned":9})";
    test::runTask(prefs->setString("play_progress_unknown", QString::fromLatin1(legacy)));
    auto controller = std::make_shared<PlayProgressController>();

    // The learner and the scope are both "lina" here, and that match is what lets the older key be
    // taken over.
    EXPECT_TRUE(test::runTask(PlayProgressStore::load(prefs, "lina", "lina", controller)));
    EXPECT_FALSE(prefs->containsKey("play_progress_unknown"));
    EXPECT_EQ(controller->state().sessionId, u"old-session");
    EXPECT_EQ(controller->state().lastXpEarned, 9);
    // Saved again in the current layout, under the scope's key.
    const auto stored = json::parse(prefs->getString("play_progress_lina")->toUtf8());
    // Stops the test here if the text did not parse, because the next lines dereference the
    // result.
    ASSERT_TRUE(stored);
    EXPECT_EQ(json::readString(*stored, {"sessionId"}), u"old-session"_qs);
    // The older record held two flags; the rewritten one holds the full nine.
    EXPECT_EQ((*stored)["done"].size(), 9u);

    // With both keys the scope's own record wins and the older one goes.
    test::runTask(prefs->setString("play_progress_unknown", QString::fromLatin1(legacy)));
    test::runTask(prefs->setString("play_progress_lina", R"({"sessionId":"current"})"));
    EXPECT_TRUE(test::runTask(PlayProgressStore::load(prefs, "lina", "lina", controller)));
    EXPECT_EQ(controller->state().sessionId, u"current");
    EXPECT_FALSE(prefs->containsKey("play_progress_unknown"));

    // A scoped record leaves the older key alone; so does the unknown learner.
    test::runTask(prefs->setString("play_progress_unknown", QString::fromLatin1(legacy)));
    EXPECT_FALSE(
        test::runTask(PlayProgressStore::load(prefs, "lina", "lina:lesson:reading", controller)));
    EXPECT_TRUE(prefs->containsKey("play_progress_unknown"));
    // For this learner the scope's own key is the older key itself, so removing it would delete
    // the record just loaded.
    EXPECT_TRUE(test::runTask(PlayProgressStore::load(prefs, "unknown", "unknown",
                                                      std::make_shared<PlayProgressController>())));
    EXPECT_TRUE(prefs->containsKey("play_progress_unknown"));
}

TEST(PlayProgressStore, MalformedRecordsAndStoreFailures) {
    auto prefs = makeMemoryPreferences();
    // The first text is no JSON at all; the other two are valid JSON but not objects.
    for (const char* text : {"not json", "[1,2]", "\"text\""}) {
        test::runTask(prefs->setString("play_progress_lina", QString::fromLatin1(text)));
        auto controller = std::make_shared<PlayProgressController>();
        // A copy taken before the load. It includes the random session id, so equality afterwards
        // shows that not even the id was replaced.
        const PlayProgressState initial = controller->state();
        EXPECT_FALSE(test::runTask(PlayProgressStore::load(prefs, "lina", "lina", controller)))
            << text;
        EXPECT_EQ(controller->state(), initial) << text;
    }

    LogCapture log;
    auto refusing = std::make_shared<RefusingPreferences>();
    auto controller = std::make_shared<PlayProgressController>();
    // Sets a flag so that the all-false list at the end can come only from a reset.
    controller->markDone(0);
    EXPECT_NO_THROW(
        test::runTask(PlayProgressStore::save(refusing, "play_progress_x", controller)));
    EXPECT_TRUE(log.has("_saveProgress failed: "));
    EXPECT_NO_THROW(
        test::runTask(PlayProgressStore::clear(refusing, "play_progress_x", controller)));
    EXPECT_TRUE(log.has("_clearProgress failed: "));

    test::runTask(PlayProgressStore::save(prefs, "play_progress_lina", controller));
    EXPECT_TRUE(log.has("Play progress saved for play_progress_lina"));
    // Clearing must remove the older key as well, or the next load for "lina" would bring old
    // progress back.
    test::runTask(prefs->setString("play_progress_unknown", "{}"));
    test::runTask(PlayProgressStore::clear(prefs, "play_progress_lina", controller));
    EXPECT_FALSE(prefs->containsKey("play_progress_lina"));
    EXPECT_FALSE(prefs->containsKey("play_progress_unknown"));
    EXPECT_EQ(controller->state().done, QList<bool>(9, false));
}
