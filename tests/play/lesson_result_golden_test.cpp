// A lesson's result rows and outbox rows as the file holds them, read by the sqlite3 program:
// the reading row as the reading screen stores it, then the hub's completion over the real
// gateway and database, compared with lesson_result_golden.txt. Beside it, the learner the hub
// holds over the same gateway and file.

#include "app/api/gateway_client.h"
#include "app/features/play/hub/play_hub_services.h"
#include "app/features/play/student_presence.h"
#include "app/features/reading/reading_session.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/features/student_sync/student_settings_cloud_repository.h"
#include "app/features/student_sync/student_settings_service.h"
#include "tests/play/lesson_completion_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/test_paths.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace std::chrono_literals;
using test::q;

namespace {

// Joins the shared completion fixture to the standard gateway, so that a test runs the hub over a
// real file and can then read that file with a program that shares none of the application's
// database code.
class LessonResultGolden : public test::LessonCompletionFixture {
public:
    // Builds a gateway over the fixture's database. The lambdas and the database pointer refer
    // back to the fixture, so the gateway must not outlive it.
    std::shared_ptr<play::PlayHubGateway> realGateway() {
        // The settings sources answer nothing and the revision check answers false, so no remote
        // or saved student settings reach the hub through them and the golden text does not depend
        // on any.
        settings::StudentSettingsServiceOptions o;
        o.gatewaySnapshot =
            [](QString) -> QCoro::Task<std::optional<api::GatewayStudentSettingsSnapshot>> {
            co_return std::nullopt;
        };
        o.localLoader = [](QString) -> QCoro::Task<std::optional<repositories::StudentSettings>> {
            co_return std::nullopt;
        };
        o.cloudLoader =
            [](QString) -> QCoro::Task<std::optional<student_sync::StudentSettingsCloudSnapshot>> {
            co_return std::nullopt;
        };
        o.revisionCheck = [](QString, Json, QString, qint64) -> QCoro::Task<bool> {
            co_return false;
        };
        o.scope = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        o.preferences = [this]() -> Preferences& { return *prefs; };
        play::StandardPlayHubGateway::Deps d;
        d.database = &db();
        d.settings = std::make_shared<settings::StudentSettingsService>(std::move(o));
        // The folder is temporary and these tests put nothing in it, so there are no centre
        // stories to find.
        d.centreStories = std::make_shared<stories::CentreStoryRepo>(stories.path());
        d.currentScopeKey = []() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("scope-a");
        };
        // No sync scope: the presence pings nothing.
        d.presence = [] {
            presence::StudentPresence::Deps p;
            p.activity = QStringLiteral("lesson");
            p.client.links = api::SessionLinks::application(std::make_shared<test::QuietGate>());
            p.syncScope = [] { return std::optional<QString>(); };
            return std::make_unique<presence::StudentPresence>(std::move(p));
        };
        d.assetFolder = test::binDir() + q("/data");
        return std::make_shared<play::StandardPlayHubGateway>(std::move(d));
    }

    // Opens the hub for amy's session s1. The clock and the result rows have to be in place before
    // a lesson is finished through it.
    std::shared_ptr<play::ZaveDovuduState> realHub() {
        // The sections are written to the file before the hub starts, because the hub takes its
        // learner from there through the real gateway.
        outbox.tmp.exec(q("UPDATE students SET online_lesson_sections = "
                          "'[\"reading\",\"spelling\"]' WHERE slug = 'amy'"));
        play::ZaveDovuduOpening o;
        o.studentSlug = q("amy");
        o.sessionId = q("s1");
        play::ZaveDovuduState::Deps deps{realGateway(), rewards, host, prefs, progress, 3s};
        deps.completion = links;
        // The hub asks for the time through the fixture's clock, so a test fixes the completion's
        // times by setting clock.
        deps.now = [this] { return clock; };
        auto state = std::make_shared<play::ZaveDovuduState>(std::move(o), deps);
        test::runTask(state->initFromArgs());
        return state;
    }

    // What sqlite3 prints for the script, or the failure.
    QString sqlite3(const QByteArray& script) const {
        // Failures come back as text in place of the output, so they show up in the comparison
        // with the golden file. With -bail the program stops at the first statement that fails.
        QProcess p;
        p.start(q("sqlite3"), {q("-bail"), outbox.tmp.path()});
        if (!p.waitForStarted(10000))
            return q("sqlite3 did not start: ") + p.errorString();
        p.write(script);
        // The end of input tells sqlite3 that the script is complete. With the channel left open
        // it would wait for more, and the wait below would run out.
        p.closeWriteChannel();
        if (!p.waitForFinished(20000)) {
            p.kill();
            return q("sqlite3 did not finish");
        }
        // Error output is added after the rows, so an SQL error appears in the compared text
        // instead of as missing rows.
        return QString::fromUtf8(p.readAllStandardOutput()) +
               QString::fromUtf8(p.readAllStandardError());
    }

    QTemporaryDir stories;
};

// The outbox's row ids and the times the database stamps itself (within [from, to]) vary.
QString normalised(QString text, const QDateTime& from, const QDateTime& to) {
    // Ids are replaced by shape, wherever they stand in the text, including inside the JSON
    // payloads.
    static const QRegularExpression uuid(
        q("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    text.replace(uuid, q("<id>"));
    // The fraction and the Z are optional, so whole seconds, milliseconds, local times and UTC
    // times are all found.
    static const QRegularExpression stamp(
        q("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?Z?"));
    QString out;
    // The end of the last match. The text between two matches is copied as it stands, and with no
    // match at all the tail below is the whole text.
    qsizetype at = 0;
    for (auto it = stamp.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A time without Z is read as local and one with Z as UTC. QDateTime compares them as
        // moments, so both kinds can be held against the same window.
        const QDateTime when = QDateTime::fromString(m.captured(), Qt::ISODateWithMs);
        // The second of slack allows for stamps kept in whole seconds: with from at 10:00:00.700,
        // a row stamped 10:00:00 would otherwise lie before it. A time outside the window, such as
        // the spelling row's 2026-12-16T10:10:00, stays in the text and is compared.
        const bool stamped = when.isValid() && when >= from.addSecs(-1) && when <= to.addSecs(1);
        out += text.mid(at, m.capturedStart() - at) + (stamped ? q("<now>") : m.captured());
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

TEST_F(LessonResultGolden, ReadingRowAndCompletionLeaveTheseRows) {
    // Without the program there is nothing to compare, so its absence fails the test and does not
    // skip it.
    ASSERT_FALSE(QStandardPaths::findExecutable(q("sqlite3")).isEmpty())
        << "the sqlite3 program is not installed";
    // The row is built from route arguments by the reading code itself, so a change in what that
    // code stores shows in the golden text.
    const reading::ReadingArguments args =
        reading::ReadingArguments::read({{q("story"), q("KITE")},
                                         {q("storyLabel"), q("The Kite")},
                                         {q("student_slug"), q("amy")},
                                         {q("session_id"), q("s1")},
                                         {q("mode"), q("word")},
                                         {q("readingWpm"), 120},
                                         {q("level"), q("2")}});
    const auto row = reading::readingResultRow(args, q("amy"), 120,
                                               QDateTime(QDate(2026, 12, 16), QTime(10, 5, 0)));
    test::runTask(db().replaceResultForSession(reading::kReadingResultTypes, row));
    addResult(q("spelling"), 10, 9, {}, q("s1"), q("2026-12-16T10:10:00"));

    // In UTC, so the completion's times read the same in every zone.
    clock = QDateTime(QDate(2026, 12, 16), QTime(10, 30), Qt::UTC);
    // Taken before the hub starts and matched by a second reading after it finishes, so the stamps
    // the database makes in between fall inside the window.
    const QDateTime from = QDateTime::currentDateTime();
    auto hub = realHub();
    done(hub, {play::LessonSection::reading, play::LessonSection::spelling});
    finish(hub);

    const QDateTime to = QDateTime::currentDateTime();
    // NULL is printed as a word to tell it from an empty string. Both queries are ordered, and
    // rowid settles queue rows created at the same time, so the text does not change from run to
    // run.
    const QString actual = normalised(
        sqlite3(
            ".headers on\n"
            ".mode list\n"
            ".nullvalue NULL\n"
            "SELECT student_slug, level, story, total_questions, correct_answers, score, "
            "date_taken, session_id, reading_wpm, wpm, lpm, type, xp_awarded, lesson_context, "
            "lesson_completed_at, lesson_status, lesson_sections_json FROM results ORDER BY id;\n"
            "SELECT entity_type, entity_id, op, status, attempts, last_error, payload_json "
            "FROM sync_queue ORDER BY created_at, rowid;\n"),
        from, to);
    const auto expected = test::goldenText(q("tests/play/lesson_result_golden.txt"), actual);
    // Stops here when there is no golden text, because the next line reads through the pointer.
    ASSERT_TRUE(expected) << "tests/play/lesson_result_golden.txt";
    EXPECT_EQ(actual.toStdString(), expected->toStdString());
}

// The keys whose values differ between two rows; NULL is NULL whatever type the file gives it.
QStringList learnerRowDifferences(const QVariantMap& a, const QVariantMap& b) {
    QStringList out;
    QStringList keys = a.keys() + b.keys();
    // The two key lists are joined so that a key found in just one row is looked at too; without
    // this step a shared key would be reported twice.
    keys.removeDuplicates();
    for (const QString& key : keys) {
        const QVariant x = a.value(key);
        const QVariant y = b.value(key);
        // A key has to be present in both rows or in neither, so a missing key differs from one
        // that holds NULL. Two nulls are compared by validity alone, which leaves their types out;
        // other values must be equal.
        const bool same = a.contains(key) == b.contains(key) &&
                          (x.isNull() && y.isNull() ? x.isValid() == y.isValid() : x == y);
        if (!same)
            out << key;
    }
    return out;
}

// A learner read, saved and read back is the learner the file holds, what the look-up adds beside
// the columns too; saved again it comes back the same but for its stamp. One the opener hands in
// keeps every key it carried, beside what only the stored row has, and goes on whole.
TEST_F(LessonResultGolden, TheHubsLearnerKeepsEveryKeyThroughTheStore) {
    const auto gateway = realGateway();
    const QList<db::LearnerRow> read = test::runTask(gateway->studentsBySlug(q("amy")));
    ASSERT_EQ(read.size(), 1);
    // Compares the typed learner, turned back into a map, with the map the database gives. An
    // empty list means that nothing was lost or changed on the way through the type.
    EXPECT_EQ(learnerRowDifferences(read.first().toRow(),
                                    test::runTask(db().getStudentBySlug(q("amy")))[0]),
              QStringList());
    const std::optional<db::LearnerRow> back =
        test::runTask(gateway->saveAndReadStudent(read.first(), q("c1")));
    ASSERT_TRUE(back.has_value());
    // Read again from the database directly, so what the gateway returned is held against the file
    // and not against its own answer.
    const std::optional<QVariantMap> stored = test::runTask(db().getStudentByNumber(q("amy")));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(learnerRowDifferences(back->toRow(), *stored), QStringList());
    EXPECT_TRUE(back->extra.contains(q("stats")));
    std::optional<db::LearnerRow> again =
        test::runTask(gateway->saveAndReadStudent(*back, q("c1")));
    ASSERT_TRUE(again.has_value());
    // Saving stamps the row anew, so the stamp is copied across before the comparison; the
    // remaining keys must match by themselves.
    again->updatedAt = back->updatedAt;
    EXPECT_EQ(learnerRowDifferences(again->toRow(), back->toRow()), QStringList());
    // The map comparison names the keys that differ, while this one also covers the typed learner
    // itself.
    EXPECT_EQ(*again, *back);

    // The row mixes columns with keys that end up in extra, and its name and level are the
    // opener's own. The level is a number on purpose: the checks below expect the text "3".
    const QVariantMap handed{
        {q("slug"), q("amy")},         {q("name"), q("Amy L.")},
        {q("online_level"), 3},        {q("online_ticket_selected"), q("yes")},
        {q("student_slug"), q("amy")}, {q("stats"), QVariantMap{{q("xp"), 40}}}};
    play::ZaveDovuduOpening o;
    o.studentSlug = q("amy");
    o.sessionId = q("s1");
    o.routeArguments = QVariantMap{{q("student"), handed}};
    play::ZaveDovuduState::Deps deps{gateway, rewards, host, prefs, progress, 3s};
    deps.completion = links;
    deps.now = [this] { return clock; };
    auto hub = std::make_shared<play::ZaveDovuduState>(std::move(o), deps);
    test::runTask(hub->initFromArgs());
    ASSERT_FALSE(hub->loading());

    // A reference into the hub, so it is used before the hub goes away.
    const db::LearnerRow& held = hub->student();
    EXPECT_EQ(held.name, db::Given<QString>(q("Amy L.")));
    EXPECT_EQ(held.onlineLevel, db::Given<QString>(q("3"))) << "a number in a text column";
    EXPECT_EQ(held.extra.value(q("online_ticket_selected")), q("yes"));
    EXPECT_EQ(held.extra.value(q("student_slug")), q("amy"));
    EXPECT_EQ(held.extra.value(q("stats")).toMap(), (QVariantMap{{q("xp"), 40}}));
    // Only the stored row has these.
    EXPECT_EQ(held.learningLanguage, db::Given<QString>(q("English")));
    EXPECT_EQ(held.studentNumber, db::Given<QString>(q("amy")));
    EXPECT_TRUE(held.id.isSet());
    // Turning the merged learner into a map and back must give an equal one, since that is the
    // form in which it travels to the next screen.
    EXPECT_EQ(db::LearnerRow::fromRow(held.toRow()), held);

    test::runTask(hub->launch(play::LessonSection::reading));
    ASSERT_FALSE(host->pushes.isEmpty());
    // The row pushed with the reading screen's route is rebuilt and compared, which shows that
    // launching passes on the merged learner and not just the handed keys.
    EXPECT_EQ(db::LearnerRow::fromRow(host->pushes.last().second.value(q("student")).toMap()),
              held);
    hub->dispose();
}

} // namespace
