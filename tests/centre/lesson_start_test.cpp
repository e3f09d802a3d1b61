// Starting a learner's lesson from the centre dashboard: the lesson settings as one table, the
// online-access rule, and the bookkeeping of a finished class catch-up over the real database
// file and outbox, read back with sqlite3.
#include "app/features/affiliated/institution_dashboard/services/catchup_storage.h"
#include "app/features/report_cards/report_card_cache.h"
#include "tests/centre/day_tabs_fixture.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;

namespace {

// Builds a learner, a lesson or an expected configuration from a braced list, so that the tables
// below stay short.
QVariantMap map(std::initializer_list<std::pair<const char*, QVariant>> fields) {
    QVariantMap m;
    for (const auto& [key, value] : fields)
        m.insert(QString::fromLatin1(key), value);
    return m;
}

} // namespace

// Follows the settings through the whole chain: playableStudent merges the saved row with the
// given copy, lessonConfigForStudent turns the result into a configuration, and
// lessonRouteArguments wraps that for the lesson page. A change in an early step therefore shows
// in the later checks too.
TEST(LessonStart, TheLessonSettingsAsOneTable) {
    // A case lists only the keys it is about; other keys in the configuration are not checked. A
    // saved value beats the copy unless it is blank: 450 wins over 700, but "  " leaves 700. The
    // speed 182.6 is rounded to 183 and "quick" gives 0, while a spelling time that is not set at
    // all gets its default of 500.
    struct Case {
        const char* name;
        std::optional<QVariantMap> saved;
        QVariantMap given;
        QVariantMap expected;         // keys of the configuration and their values
        QStringList absent;           // keys the configuration must not hold
        std::optional<QString> label; // the route's storyLabel, none when left out
    } cases[] = {
        {"defaults",
         std::nullopt,
         {},
         map({{"language", "English"},
              {"level", "1"},
              {"story", ""},
              {"storyLabel", ""},
              {"mode", "full"},
              {"readingMode", "full"},
              {"reading_mode", "full"},
              {"readingWpm", 0},
              {"spellingMs", 500},
              {"perceptReadingWpm", 0},
              {"perceptSpellingMs", 250},
              {"perceptSpellingAdvMs", 50},
              {"ticketGroup", "1"},
              {"ticketSpeedMs", 2000},
              {"ticketMode", "words"},
              {"ticketSelected", false},
              {"narrationEnabled", false},
              {"preferredWpm", 120},
              {"franchiseId", kCentre}}),
         {"lessonSections", "isOnline"},
         std::nullopt},
        {"182.6 gives 183; the perceptual speed follows it",
         std::nullopt,
         map({{"online_reading_speed", "182.6"}, {"learning_language", "afrikaans"}}),
         map({{"readingWpm", 183}, {"perceptReadingWpm", 183}, {"language", "afrikaans"}}),
         {},
         std::nullopt},
        {"a speed that is no number gives 0",
         std::nullopt,
         map({{"online_reading_speed", "quick"}}),
         map({{"readingWpm", 0}}),
         {},
         std::nullopt},
        {"a saved 450 beats the copy's 700",
         map({{"online_spelling_speed", 450}}),
         map({{"online_spelling_speed", 700}}),
         map({{"spellingMs", 450}}),
         {},
         std::nullopt},
        {"a blank saved value keeps the copy's 700",
         map({{"online_spelling_speed", "  "}}),
         map({{"online_spelling_speed", 700}}),
         map({{"spellingMs", 700}}),
         {},
         std::nullopt},
        {"a blank label takes the story",
         std::nullopt,
         map({{"online_story", " S-7 "}, {"online_story_label", " "}}),
         map({{"story", "S-7"}, {"storyLabel", "S-7"}}),
         {},
         QStringLiteral("S-7")},
        {"a label of its own",
         map({{"online_story_label", "The Fox"}}),
         map({{"online_story", "S-7"}}),
         map({{"storyLabel", "The Fox"}}),
         {},
         QStringLiteral("The Fox")},
        {"sections as stored",
         std::nullopt,
         map({{"online_lesson_sections", "reading,spelling"}, {"online_ticket_selected", "yes"}}),
         map({{"lessonSections", "reading,spelling"}, {"ticketSelected", true}}),
         {},
         std::nullopt},
        {"online access",
         std::nullopt,
         map({{"online_access", "online"}}),
         map({{"isOnline", true}}),
         {},
         std::nullopt},
    };
    for (const Case& c : cases) {
        // No case has a slug of its own, so the slug checked next comes from the third argument.
        // Without it, a learner with neither a saved row nor a copy could not be told apart.
        const QVariantMap learner = lessons::playableStudent(c.saved, c.given, "ana");
        EXPECT_EQ(learner.value("slug").toString(), "ana") << c.name;
        const bool online = lessons::studentHasOnlineAccess(learner, false, std::nullopt);
        const QVariantMap config = lessons::lessonConfigForStudent(learner, kCentre, online);
        // Values are compared as text, so 183 and "183" count as equal. The table fixes what a
        // setting is, not which type it has.
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(config.value(it.key()).toString(), it.value().toString())
                << c.name << ": " << it.key().toStdString();
        for (const QString& key : c.absent)
            EXPECT_FALSE(config.contains(key)) << c.name << ": " << key.toStdString();
        // The merged learner travels whole inside the configuration, so the lesson page does not
        // depend on the keys picked out above.
        EXPECT_EQ(config.value("student").toMap(), learner) << c.name;
        const QVariantMap route =
            lessons::lessonRouteArguments("ana", "1715000000000", kCentre, config);
        EXPECT_EQ(route.value("isDoAtHome"), QVariant(false)) << c.name;
        EXPECT_EQ(route.value("lessonOverrides").toMap(), config) << c.name;
        // The configuration has a storyLabel even when it is empty, but the route leaves the key
        // out in that case. A label of " " with the story " S-7 " counts as set, because the
        // trimmed story takes its place.
        EXPECT_EQ(route.contains("storyLabel"), c.label.has_value()) << c.name;
        if (c.label)
            EXPECT_EQ(route.value("storyLabel").toString(), *c.label) << c.name;
        EXPECT_FALSE(route.contains("assignmentId")) << c.name;
    }
    // A half is rounded up, so 2.5 gives 3. Blank and null give no value instead of 0, which lets
    // the caller use a default such as 500 and still accept a real 0.
    EXPECT_EQ(lessons::asInt(QVariant(2.5)), 3);
    EXPECT_EQ(lessons::asInt(QVariant(QStringLiteral(" 12 "))), 12);
    EXPECT_EQ(lessons::asInt(QVariant(QStringLiteral(""))), std::nullopt);
    EXPECT_EQ(lessons::asInt(QVariant()), std::nullopt);
}

// online_access has to grant access first, and 1, true, "yes" and "online" all do. Guardian mode
// then narrows it to the chosen learner, compared without regard to case. With nobody chosen ana
// keeps her access, but a learner without a slug has none there, since it cannot be compared.
TEST(LessonStart, OnlineAccessInGuardianMode) {
    struct Case {
        const char* name;
        QVariantMap learner;
        bool guardianMode;
        std::optional<QString> chosen;
        bool online;
    } cases[] = {
        {"no online_access", map({{"slug", "ana"}}), false, std::nullopt, false},
        {"outside guardian mode", map({{"slug", "ana"}, {"online_access", 1}}), false,
         QStringLiteral("ben"), true},
        {"online, nobody chosen, no selection keys",
         map({{"slug", "ana"}, {"online_access", "online"}}), true, std::nullopt, true},
        {"another learner chosen", map({{"slug", "ana"}, {"online_access", "online"}}), true,
         QStringLiteral("ben"), false},
        {"chosen, in another case", map({{"slug", "Ana"}, {"online_access", "yes"}}), true,
         QStringLiteral("ANA"), true},
        {"no slug in guardian mode", map({{"online_access", true}}), true, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lessons::studentHasOnlineAccess(c.learner, c.guardianMode, c.chosen), c.online)
            << c.name;
}

namespace {

// A catch-up leaves traces in three places that have to agree: its row in catchup_requests, the
// message in sync_queue and the cached workflow row. The helpers here plant the first and the last
// and read the cached status back.
class LessonCompletion : public DayTabsTest {
protected:
    // The base set-up comes first, and only then are the outbox and the learner prepared. If the
    // outbox could send, its rows might be gone or changed before a test reads them.
    void SetUp() override {
        DayTabsTest::SetUp();
        // Rows stay in the outbox, where sqlite3 reads them.
        out.unreachable = true;
        saveLearner({{"slug", "ana"}, {"name", "Ana"}});
    }
    // Adds a request for ana and looks its id up by slot and target. The result is 0 if no row is
    // found. With several matching rows it would be the first one returned, so the tests empty the
    // table before they ask for the same slot again.
    qint64 request(const QString& slot, const QString& target = QStringLiteral("center")) {
        runTask(
            out.tmp.helper().addCatchupRequest(kCentre, kDay, slot, "ana", false, false, target));
        return out.tmp
            .rows(QStringLiteral("SELECT id FROM catchup_requests WHERE slot = ? AND target = ?"),
                  {slot, target})
            .value(0)
            .value("id")
            .toLongLong();
    }
    // Makes a new cache object for each call over the fixture's one section store. A status read
    // back is therefore what was stored, not what an object in use still remembers. The scope
    // callback holds this, so the cache must not outlive the fixture.
    report_cards::ReportCardCache cache() {
        return runTask(
            report_cards::ReportCardCache::forStudent(catchup::institutionScope(kCentre), sections,
                                                      [this] { return resolvedScope(out.scope); }));
    }
    void cacheRows(QList<Json> rows) {
        runTask(cache().writeRows(catchup::kWorkflowSection, std::move(rows)));
    }
    // A missing row gives "(none)", which no case expects, so a lost row fails with a clear text
    // and cannot pass for an empty status.
    QString cachedStatus(const QString& key) {
        for (const Json& r : runTask(cache().rows(catchup::kWorkflowSection)))
            if (catchup::fieldText(r, "workflow_key") == key)
                return catchup::fieldText(r, "status");
        return QStringLiteral("(none)");
    }
};

} // namespace

// A catch-up is recorded only if the lesson was finished, was started from the board and has the
// target "center". An assignment id is then queued as it is; without one, a local request with the
// same day and slot is looked for, and its entity id is made from learner, day and slot.
TEST_F(LessonCompletion, AFinishedClassCatchupAsOneTable) {
    // In the case called "neither" the lesson names 11:00 while the request is at 08:15 and there
    // is no assignment id. Nothing is queued and the request stays assigned, but the cached row is
    // found by workflow_key and is still completed.
    struct Case {
        const char* name;
        bool completed;   // the lesson page's result
        bool fromCatchup; // started from the board
        QVariantMap lesson;
        QStringList outbox; // op|entity_id of the rows queued
        QString requestStatus;
        QString cached;
    } cases[] = {
        {"a remote id",
         true,
         true,
         map({{"catchup_target", "center"},
              {"catchup_day", kDay},
              {"catchup_slot", "08:15"},
              {"catchup_assignment_id", "asg-1"},
              {"workflow_key", "wk"}}),
         {"CATCHUP_COMPLETE|asg-1"},
         "completed",
         "completed"},
        {"a local request",
         true,
         true,
         map({{"catchup_target", "center"},
              {"catchup_day", kDay},
              {"catchup_slot", "08:15"},
              {"workflow_key", "wk"}}),
         {"CATCHUP_COMPLETE_LOCAL|ana|2024-05-06|08:15"},
         "completed",
         "completed"},
        {"neither: nothing queued, the cached row still completed",
         true,
         true,
         map({{"catchup_target", "center"},
              {"catchup_day", kDay},
              {"catchup_slot", "11:00"},
              {"workflow_key", "wk"}}),
         {},
         "assigned",
         "completed"},
        {"back",
         false,
         true,
         map({{"catchup_target", "center"},
              {"catchup_day", kDay},
              {"catchup_slot", "08:15"},
              {"catchup_assignment_id", "asg-1"},
              {"workflow_key", "wk"}}),
         {},
         "assigned",
         "assigned"},
        {"from the learners tab: only the learners reload",
         true,
         false,
         map({{"catchup_target", "center"},
              {"catchup_day", kDay},
              {"catchup_slot", "08:15"},
              {"catchup_assignment_id", "asg-1"},
              {"workflow_key", "wk"}}),
         {},
         "assigned",
         "assigned"},
        {"a home target",
         true,
         true,
         map({{"catchup_target", "home"},
              {"catchup_day", kDay},
              {"catchup_slot", "08:15"},
              {"catchup_assignment_id", "asg-1"},
              {"workflow_key", "wk"}}),
         {},
         "assigned",
         "assigned"},
    };
    InstitutionDashboardController& c = open();
    LessonStarter* starter = c.lessons();
    ASSERT_NE(starter, nullptr);
    for (const Case& k : cases) {
        // The controller and database serve all six cases, so each one starts with an empty outbox
        // and a single open request.
        out.tmp.exec(QStringLiteral("DELETE FROM sync_queue"));
        out.tmp.exec(QStringLiteral("DELETE FROM catchup_requests"));
        const qint64 id = request(QStringLiteral("08:15"));
        // The row "other" is there to stay assigned; it would show an update that reaches further
        // than the one workflow_key.
        cacheRows({Json{{"workflow_key", "wk"}, {"status", "assigned"}, {"student_slug", "ana"}},
                   Json{{"workflow_key", "other"}, {"status", "assigned"}}});
        lessonCompleted = k.completed;
        played.clear();
        const int lists = learnerLists;
        runTask(starter->startLessonForStudent("ana", k.lesson, k.fromCatchup));
        ASSERT_EQ(played.size(), 1) << k.name;
        EXPECT_EQ(played[0].value("slug").toString(), "ana") << k.name;
        // The queue is read straight from the database file, so the check covers what was really
        // stored. An expected list that is empty means no row at all, not a row with another
        // status.
        EXPECT_EQ(sqlite(QStringLiteral("SELECT op || '|' || entity_id FROM sync_queue ORDER BY "
                                        "created_at")),
                  k.outbox)
            << k.name;
        // With a remote id the message names only asg-1, yet the local request at 08:15 must be
        // closed too, or the board would still offer it.
        EXPECT_EQ(
            sqlite(QStringLiteral("SELECT status FROM catchup_requests WHERE id = %1").arg(id)),
            QStringList{k.requestStatus})
            << k.name;
        EXPECT_EQ(cachedStatus("wk"), k.cached) << k.name;
        EXPECT_EQ(cachedStatus("other"), "assigned") << k.name;
        // The reload depends on the finished lesson alone. It also happens for a home target and
        // for a start from the learners tab, where no catch-up is recorded, and it does not happen
        // after going back.
        EXPECT_EQ(learnerLists > lists, k.completed) << k.name << ": the learners reload";
    }
    // The payload of the last queued form.
    out.tmp.exec(QStringLiteral("DELETE FROM sync_queue"));
    // Leaves one open request and no old queue rows, so the payload read below can only come from
    // the next lesson. That lesson has no workflow_key, which shows that a local request is
    // completed without a cached row to go with it.
    out.tmp.exec(QStringLiteral("DELETE FROM catchup_requests"));
    request(QStringLiteral("08:15"));
    lessonCompleted = true;
    runTask(starter->startLessonForStudent(
        "ana",
        map({{"catchup_target", "center"}, {"catchup_day", kDay}, {"catchup_slot", "08:15"}}),
        true));
    const QStringList payload = sqlite(QStringLiteral("SELECT entity_type, payload_json FROM "
                                                      "sync_queue"));
    ASSERT_EQ(payload.size(), 1);
    // Takes everything after the first bar, because the JSON text could hold bars itself. The part
    // before it is the entity type.
    Json body = Json::parse(payload[0].section(u'|', 1).toStdString());
    // The scope is added by the outbox and is checked only for being there. It is taken out so
    // that the rest can be compared as a whole, which would also show an extra key.
    EXPECT_TRUE(body.contains("_syncScope")) << "the outbox's scope";
    body.erase("_syncScope");
    EXPECT_EQ(payload[0].section(u'|', 0, 0), "catchup_assignment");
    // A local request has no remote id, so assignmentId is sent empty, and the day, slot and
    // learner are what identify it.
    EXPECT_EQ(body, (Json{{"assignmentId", ""},
                          {"day", "2024-05-06"},
                          {"slot", "08:15"},
                          {"target", "center"},
                          {"studentSlug", "ana"},
                          {"result", Json{{"studentSlug", "ana"}}}}));
}

// The message has to be stored before anything counts as done. If the request or the cached row
// were closed without it, the catch-up would leave the board and nothing would ever be sent for
// it.
TEST_F(LessonCompletion, AFailingOutboxInsertLeavesTheRequestAndTheCachedRowOpen) {
    InstitutionDashboardController& c = open();
    const qint64 id = request(QStringLiteral("08:15"));
    cacheRows({Json{{"workflow_key", "wk"}, {"status", "assigned"}, {"student_slug", "ana"}}});
    // The trigger makes the database itself refuse each insert into sync_queue, so the real error
    // path runs. The request and the cached row are written before it exists.
    out.tmp.exec(QStringLiteral("CREATE TRIGGER no_outbox BEFORE INSERT ON sync_queue BEGIN "
                                "SELECT RAISE(ABORT, 'the outbox is full'); END"));
    // lessonCompleted is not set in this test, so it relies on the fixture's default being a
    // finished lesson. If that default changed, no insert would be tried and the check for the
    // logged failure would fail.
    runTask(c.lessons()->startLessonForStudent("ana",
                                               map({{"catchup_target", "center"},
                                                    {"catchup_day", kDay},
                                                    {"catchup_slot", "08:15"},
                                                    {"catchup_local_id", id},
                                                    {"workflow_key", "wk"}}),
                                               true));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT status FROM catchup_requests")),
              QStringList{"assigned"});
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM sync_queue")), QStringList{"0"});
    EXPECT_EQ(cachedStatus("wk"), "assigned");
    // The call does not throw; the user gets one notice that the lesson counts as done but the
    // catch-up is still open, and the cause goes to the log once.
    EXPECT_EQ(snacks, QStringList{"The lesson is done, but its catch-up could not be recorded. It "
                                  "stays open; try again."});
    EXPECT_EQ(logged("[institution] catch-up completion failed: ").size(), 1);
}
