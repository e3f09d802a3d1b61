/*
 * Runs the learner queries of DBHelper on temporary databases and checks what they leave behind:
 * table rows, outbox rows in sync_queue, roster calls and log lines. The fixture connects the
 * helper to its own scope, roster and log members before opening it, so a test can change the
 * scope midway and read the other two as plain lists. Calls are coroutines that runTask drives to
 * their result. Some work, such as mirroring settings to the outbox, goes on after that result, so
 * tests call settle() before they look at it. Larger tests loop over tables of cases, or feed a
 * second database the same learners and compare the two.
 */
#include "app/core/async.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::db;
using test::runTask;

namespace {

// A repeated key keeps its last value, and QVariantMap sorts by key, so the order written in a
// test is not the order the helper iterates in. Keys must be Latin-1.
QVariantMap rowMap(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// A JSON array held as text. Tests expect it unchanged under _syncScope in a payload and
// percent-encoded inside an outbox id.
const QString kScope = QStringLiteral("[\"user-1\",\"tenant-1\",null]");

// A temp database with the learner outbox scope and the roster hook connected, and the log.
class LearnerRows : public test::ProcessStateFixture {
protected:
    // The scope source and the roster hook are set before open(), so no learner call can run on an
    // open database without them.
    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        setDebugLogSink([this](const QString& line) { log.append(line); });
        // The member is read on each call, not when the hook is set, so a test switches scope by
        // assigning to it. The lambda is a coroutine and reaches this through its closure, which
        // must stay alive until the body has run.
        helper().setLearnerOutboxScope([this]() -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> s = scope;
            co_return s;
        });
        // Turns each roster call into one line of text. A push of ana with centre 5 reads "push
        // ana @5", and without a centre it reads "push ana", so a test can tell a missing centre
        // from a passed one.
        helper().setLearnerRosterHook(
            [this](RosterChange change, const QString& slug, const std::optional<QString>& centre) {
                roster.append((change == RosterChange::Push ? QStringLiteral("push ")
                                                            : QStringLiteral("deactivate ")) +
                              slug + (centre ? QStringLiteral(" @") + *centre : QString()));
            });
        runTask(helper().open());
    }
    // The sink holds a pointer to this fixture, so it is taken out before the fixture and its log
    // go away.
    void TearDown() override {
        setDebugLogSink({});
        test::ProcessStateFixture::TearDown();
    }

    DBHelper& helper() { return tmp.helper(); }
    // Detached follow-ups get their turn.
    void settle() { test::pump(5); }

    QVariant value(const QString& sql, const QVariantList& args = {}) {
        return tmp.value(sql, args);
    }
    // The table name is joined into the SQL because a name cannot be bound as a parameter, so pass
    // fixed names here.
    int count(const QString& table) {
        return tmp.value(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }
    // With several rows of one op, the highest rowid picks the one inserted last. The parse result
    // is dereferenced unchecked, so a row with this op must exist.
    Json payloadOf(const QString& op) {
        return *json::parse(tmp.value(QStringLiteral("SELECT payload_json FROM sync_queue WHERE "
                                                     "op = ? ORDER BY rowid DESC LIMIT 1"),
                                      {op})
                                .toString()
                                .toUtf8());
    }
    // The slug doubles as the learner number and the centre is 5. Both extra strings are pasted in
    // as they are, so each must start with a comma and name as many items as the other, as in ",
    // parent_id" with ", 3".
    void insertLearner(const QString& slug, const QString& extraColumns = {},
                       const QString& extraValues = {}) {
        tmp.exec(QStringLiteral("INSERT INTO students (slug, studentNumber, name, school_grade, "
                                "learning_language, franchise_id") +
                     extraColumns + QStringLiteral(") VALUES (?, ?, 'Ana', '', 'English', 5") +
                     extraValues + QLatin1Char(')'),
                 {slug, slug});
    }

    test::TempDatabase tmp;
    // What the outbox scope hook answers. An empty optional means there is no scope, which is
    // different from having no hook.
    std::optional<QString> scope = kScope;
    QStringList log;
    // Roster calls in the order they came, in the wording built in SetUp.
    QStringList roster;
};

} // namespace

// The asset files are empty, so every listing and default here has to come from folder names, file
// names and the given row, not from file contents.
TEST_F(LearnerRows, LessonDefaultsFromAnAssetFolder) {
    QTemporaryDir bundle;
    // The names mix upper and lower case, and VLAK140 sits beside VLAK14. If the folder were
    // matched by prefix, Aardvark would join the level 14 stories and sort before Apple.
    for (const char* file :
         {"assets/VLAK14/Zebra.SPL", "assets/VLAK14/Apple.spl", "assets/VLAK14/APPLE.TXT",
          "assets/VLAK140/Aardvark.SPL", "assets/PERSEP/Preading/ML51.txt",
          "assets/PERSEP/Preading/ml53.TXT", "assets/PERSEP/Preading/ML54.txt",
          "assets/PERSEP/Pspelling/P1.spl", "assets/PERSEP/Pspelling/DE1.spl",
          "assets/PERSEP/Pspelling/DA2.spl"}) {
        const QString path = bundle.filePath(QString::fromLatin1(file));
        // Opening a file for writing does not create missing folders, so the path is made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // WriteOnly creates the file, and the temporary QFile closes it again at the end of the
        // statement.
        QFile(path).open(QIODevice::WriteOnly);
    }
    utils::AssetManifestCache::setBundleFolder(bundle.path());

    const auto files = runTask(
        utils::StudentAssetUtils::getStoryFiles(QStringLiteral("Afrikaans"), QStringLiteral("14")));
    // Apple.spl and APPLE.TXT are one story with two files. The extension becomes an upper-case
    // key, while the path keeps the spelling on disk.
    EXPECT_EQ(files.keys(), (QStringList{QStringLiteral("Apple"), QStringLiteral("Zebra")}));
    EXPECT_EQ(files.value(QStringLiteral("Apple")).value(QStringLiteral("TXT")),
              u"assets/VLAK14/APPLE.TXT");

    // The expected map names the columns a case cares about; other columns in the result are not
    // checked.
    struct Case {
        const char* name;
        QVariantMap row;
        QVariantMap expected;
    };
    // In the first case "afr" is spelled out, "Level 20" comes back as 14, and Apple is the first
    // story of that level. DA2 is the Afrikaans spelling default, while the next case names no
    // language and gets DE1 and level 1. "ml52.txt" becomes ML52 although the bundle has no such
    // file, so a code is judged by its form. STORY4 and AB1 do not fit and fall back to ML51.
    // "Farm Trip (Level 2)" is stored as FARMTRIP with the full text kept as its label.
    const Case cases[] = {
        {"language and level",
         rowMap({{"learning_language", QStringLiteral("afr")},
                 {"online_level", QStringLiteral("Level 20")}}),
         rowMap({{"learning_language", QStringLiteral("Afrikaans")},
                 {"online_language", QStringLiteral("Afrikaans")},
                 {"online_level", QStringLiteral("14")},
                 {"online_story", QStringLiteral("Apple")},
                 {"online_story_label", QStringLiteral("Apple")},
                 {"online_percep_reading", QStringLiteral("ML51")},
                 {"online_percep_spelling", QStringLiteral("DA2")},
                 {"online_percep_spelling_adv", QStringLiteral("DA2")}})},
        {"file code kept", rowMap({{"online_percep_reading", QStringLiteral("ml52.txt")}}),
         rowMap({{"online_percep_reading", QStringLiteral("ML52")},
                 {"online_level", QStringLiteral("1")},
                 {"online_percep_spelling_adv", QStringLiteral("DE1")}})},
        {"generic story name", rowMap({{"online_percep_reading", QStringLiteral("STORY4")}}),
         rowMap({{"online_percep_reading", QStringLiteral("ML51")}})},
        {"unknown file", rowMap({{"online_percep_reading", QStringLiteral("AB1")}}),
         rowMap({{"online_percep_reading", QStringLiteral("ML51")}})},
        {"story label",
         rowMap({{"online_story", QStringLiteral("Farm Trip (Level 2)")},
                 {"online_story_label", QStringLiteral("")}}),
         rowMap({{"online_story", QStringLiteral("FARMTRIP")},
                 {"online_story_label", QStringLiteral("Farm Trip (Level 2)")},
                 {"online_language", QStringLiteral("English")}})},
    };
    // Values are compared as text, so a key missing from the result reads as an empty string and
    // fails, because no expected value here is empty.
    for (const Case& c : cases) {
        const QVariantMap out = runTask(helper()._normalizeStudentLessonDefaults(c.row));
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(out.value(it.key()).toString(), it.value().toString())
                << c.name << ": " << it.key().toStdString();
    }
    // The bundle folder is static state that outlasts this test, while the temporary folder is
    // deleted on return, so the setting is cleared for the tests that follow.
    utils::AssetManifestCache::setBundleFolder({});
}

// Takes one database through a new learner, the same learner again, a refused column and two
// overlapping creations, so each count builds on the step before.
TEST_F(LearnerRows, CreateFillsDefaultsDedupesAndRefusesUnknownColumns) {
    const qint64 first =
        runTask(helper().createStudent(rowMap({{"name", QStringLiteral("Ana")},
                                               {"school_grade", QStringLiteral("3")},
                                               {"learning_language", QStringLiteral("English")}})));
    // The settings mirror runs on after createStudent returns, and its snapshot and outbox row are
    // read below.
    settle();
    const SqlRow row = tmp.rows(QStringLiteral("SELECT * FROM students")).value(0);
    const QString slug = row.value(QStringLiteral("slug")).toString();
    // The creation gave no slug, so one is generated and the learner number takes the same value.
    // The missing centre and parent become -1.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^student_\\d{13}$")).match(slug).hasMatch());
    EXPECT_EQ(row.value(QStringLiteral("studentNumber")).toString(), slug);
    EXPECT_EQ(row.value(QStringLiteral("franchise_id")).toInt(), -1);
    EXPECT_EQ(row.value(QStringLiteral("parent_id")).toInt(), -1);
    EXPECT_EQ(row.value(QStringLiteral("id")).toLongLong(), first);
    // The default centre is pushed like a given one, hence the "@-1".
    EXPECT_EQ(roster, QStringList{QStringLiteral("push ") + slug + QStringLiteral(" @-1")});
    // The settings mirror stored the snapshot and queued it.
    EXPECT_EQ(count(QStringLiteral("student_settings")), 1);
    EXPECT_EQ(payloadOf(QStringLiteral("SAVE_STUDENT_SETTINGS")).value("name", ""), "Ana");

    // Passing a slug that exists updates that row and returns its id instead of adding a second
    // learner.
    const qint64 again =
        runTask(helper().createStudent(rowMap({{"slug", slug},
                                               {"name", QStringLiteral("Ana B")},
                                               {"school_grade", QStringLiteral("4")},
                                               {"learning_language", QStringLiteral("English")}})));
    EXPECT_EQ(again, first);
    EXPECT_EQ(count(QStringLiteral("students")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT name FROM students")).toString(), u"Ana B");
    // filter() keeps the lines that contain the text, so a size of 1 means it was logged exactly
    // once.
    EXPECT_EQ(log.filter(QStringLiteral("♻️ Deduped createStudent onto existing row slug=") +
                         slug + QStringLiteral(" studentNumber=") + slug)
                  .size(),
              1);

    // Column names cannot be bound as parameters, so a key that is not a known column has to be
    // refused outright. The count afterwards shows that the table still exists and gained no row.
    EXPECT_THROW(runTask(helper().createStudent(
                     rowMap({{"slug", QStringLiteral("x")},
                             {"name", QStringLiteral("X")},
                             {"name) VALUES ('a'); DROP TABLE students; --", 1}}))),
                 InvalidArgumentException);
    EXPECT_EQ(count(QStringLiteral("students")), 1);

    // Two creations of one new learner at once still give one row.
    auto both = [&]() -> QCoro::Task<QList<qint64>> {
        const QVariantMap learner = rowMap({{"slug", QStringLiteral("twin")},
                                            {"name", QStringLiteral("T")},
                                            {"school_grade", QStringLiteral("")},
                                            {"learning_language", QStringLiteral("English")}});
        // QCoro tasks start when they are called, so the second creation begins before the first
        // is awaited. If both looked for the slug before either inserted, there would be two rows.
        // The awaits below just collect the ids.
        auto a = helper().createStudent(learner);
        auto b = helper().createStudent(learner);
        const qint64 ia = co_await std::move(a);
        const qint64 ib = co_await std::move(b);
        co_return QList<qint64>{ia, ib};
    };
    const QList<qint64> ids = runTask(both());
    EXPECT_EQ(ids.value(0), ids.value(1));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM students WHERE slug = 'twin'")).toInt(),
              1);
}

// A creation matched by learner number renames the found row: the roster push, the settings
// snapshot and its outbox row follow the slug the row has now.
TEST_F(LearnerRows, CreateMatchedByNumberFollowsUpUnderTheNewSlug) {
    // This row shares the number N-7 with the creation below but not the slug, so the number is
    // what has to match it.
    tmp.exec(QStringLiteral("INSERT INTO students (slug, studentNumber, name, school_grade, "
                            "learning_language, franchise_id) VALUES ('old-slug', 'N-7', 'Ana', "
                            "'', 'English', 5)"));
    const qint64 id =
        runTask(helper().createStudent(rowMap({{"slug", QStringLiteral("new-slug")},
                                               {"studentNumber", QStringLiteral("N-7")},
                                               {"name", QStringLiteral("Ana B")},
                                               {"school_grade", QStringLiteral("4")},
                                               {"franchise_id", 5},
                                               {"learning_language", QStringLiteral("English")}})));
    settle();
    // The returned id belongs to the old row, which now carries the new slug: it was renamed, not
    // added beside the old one.
    EXPECT_EQ(value(QStringLiteral("SELECT id FROM students WHERE slug = 'new-slug'")).toLongLong(),
              id);
    // The log names the slug the row had when it was found, while everything below uses the new
    // one.
    EXPECT_EQ(log.filter(QStringLiteral("♻️ Deduped createStudent onto existing row "
                                        "slug=old-slug studentNumber=N-7"))
                  .size(),
              1);
    // A push under old-slug would name a learner that no row holds any more.
    EXPECT_EQ(roster, QStringList{QStringLiteral("push new-slug @5")});
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM student_settings WHERE student_slug = "
                                   "'new-slug'"))
                  .toInt(),
              1);
    const Json queued = payloadOf(QStringLiteral("SAVE_STUDENT_SETTINGS"));
    EXPECT_EQ(queued.value("name", ""), "Ana B");
    EXPECT_EQ(value(QStringLiteral("SELECT entity_id FROM sync_queue WHERE op = "
                                   "'SAVE_STUDENT_SETTINGS'"))
                  .toString(),
              u"new-slug");
}

// Ben's slug, number and centre id all differ, so each lookup shows which column it goes by. Ana
// has slug and number alike.
TEST_F(LearnerRows, ReadsBySlugOrNumber) {
    insertLearner(QStringLiteral("ana"));
    tmp.exec(QStringLiteral("INSERT INTO students (slug, studentNumber, name, school_grade, "
                            "learning_language, franchise_id) VALUES ('ben', '77', 'Ben', '', "
                            "'English', 'centre-a')"));
    // Ana is asked for twice and ben by his number, yet each comes back once.
    const SqlRows rows = runTask(helper().getStudentsBySlugs(
        {QStringLiteral("ana"), QStringLiteral("ana"), QStringLiteral("77")}));
    QStringList slugs;
    for (const SqlRow& r : rows)
        slugs.append(r.value(QStringLiteral("slug")).toString());
    // Sorted here so that the comparison does not depend on the order the query returns rows in.
    slugs.sort();
    EXPECT_EQ(slugs, (QStringList{QStringLiteral("ana"), QStringLiteral("ben")}));
    // An empty list gives an empty result, not an error and not every learner.
    EXPECT_TRUE(runTask(helper().getStudentsBySlugs({})).isEmpty());
    // This lookup goes by slug alone: 77 is ben's number, so the row comes back empty.
    EXPECT_EQ(runTask(helper().getStudentBySlug(QStringLiteral("77"))).size(), 0);
    // Blanks around the centre id are ignored.
    EXPECT_EQ(runTask(helper().getStudentsForFranchise(QStringLiteral(" centre-a "))).size(), 1);
    // Ana's centre was inserted as the number 5 and is found by the text "5", so numeric and text
    // ids go through the same call.
    EXPECT_EQ(runTask(helper().getStudentsForFranchise(QStringLiteral("5"))).size(), 1);

    // The dump accepts a number as well as a slug. The expected line stops at updated_at= because
    // the time differs on every run.
    runTask(helper().debugDumpStudent(QStringLiteral("77")));
    runTask(helper().debugDumpStudent(QStringLiteral("zed")));
    EXPECT_EQ(log.filter(QStringLiteral("🔍 Student 77 => franchise=centre-a status=pending "
                                        "online_access=0 updated_at="))
                  .size(),
              1);
    EXPECT_EQ(log.filter(QStringLiteral("⚠️ Student zed missing locally.")).size(), 1);
}

// The result of updateStudentBySlug is the number of rows changed. Each step below also checks
// which follow-ups (roster push, snapshot, outbox row) came with that number.
TEST_F(LearnerRows, UpdateWritesOnlyEditableColumns) {
    insertLearner(QStringLiteral("ana"));
    // Neither the number nor the status may be edited here, so no column is left to write and the
    // call ends with 0 and a log line instead of throwing.
    EXPECT_EQ(runTask(helper().updateStudentBySlug(QStringLiteral("ana"),
                                                   rowMap({{"studentNumber", QStringLiteral("9")},
                                                           {"status", QStringLiteral("active")}}))),
              0);
    EXPECT_EQ(log.filter(QStringLiteral("⚠️ No valid fields to update for slug: ana")).size(),
              1);
    EXPECT_EQ(value(QStringLiteral("SELECT status FROM students")).toString(), u"pending");

    // The column is fine but no row has this slug. An update that hits nothing must not push a
    // learner or store a snapshot for one.
    EXPECT_EQ(runTask(helper().updateStudentBySlug(QStringLiteral("nobody"),
                                                   rowMap({{"name", QStringLiteral("N")}}))),
              0);
    settle();
    EXPECT_TRUE(roster.isEmpty());
    EXPECT_EQ(count(QStringLiteral("student_settings")), 0);

    // With false as the last argument the row changes and the roster is told, but no snapshot and
    // no outbox row is written.
    EXPECT_EQ(runTask(helper().updateStudentBySlug(
                  QStringLiteral("ana"),
                  rowMap({{"online_eye_kinetics", QStringLiteral("week 3")}}), false)),
              1);
    settle();
    EXPECT_EQ(roster, QStringList{QStringLiteral("push ana")});
    EXPECT_EQ(count(QStringLiteral("student_settings")), 0);
    EXPECT_EQ(count(QStringLiteral("sync_queue")), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT online_eye_kinetics FROM students")).toString(),
              u"week 3");

    // Without that argument the settings are mirrored as well.
    EXPECT_EQ(runTask(helper().updateStudentBySlug(
                  QStringLiteral("ana"),
                  rowMap({{"online_level", QStringLiteral("4")},
                          {"online_lesson_sections", QStringLiteral("[\"reading\",\"eyes\"]")}}))),
              1);
    settle();
    // Two lines: this update and the one before it, which skipped the mirror but did change a row.
    EXPECT_EQ(
        log.filter(QStringLiteral("✅ updateStudentBySlug: Updated 1 row(s) for slug: ana")).size(),
        2);
    const Json payload = payloadOf(QStringLiteral("SAVE_STUDENT_SETTINGS"));
    EXPECT_EQ(payload.value("level", ""), "4");
    // The column holds a JSON list as text, while the payload carries a real array. "eyes" is sent
    // as "eye_kinetics", and the order changes with it.
    EXPECT_EQ(payload["lessonSections"], *json::parse(R"(["eye_kinetics", "reading"])"));
    // The scope travels as one string of JSON text, not as a nested array.
    EXPECT_EQ(payload["_syncScope"], json::toStd(kScope));
    EXPECT_EQ(value(QStringLiteral("SELECT entity_id || ' ' || entity_type || ' ' || status FROM "
                                   "sync_queue"))
                  .toString(),
              u"ana student pending");

    // No settle() follows, so the deactivation has to reach the hook by the time the delete call
    // ends.
    runTask(helper().deleteStudentBySlug(QStringLiteral("ana")));
    EXPECT_EQ(count(QStringLiteral("students")), 0);
    EXPECT_EQ(roster.last(), u"deactivate ana");
}

TEST_F(LearnerRows, WithoutAConnectedRosterEachChangeIsLoggedAsNotSent) {
    // An empty hook stands for an unconnected roster. The change must still go through, with a log
    // line in place of the push.
    helper().setLearnerRosterHook({});
    insertLearner(QStringLiteral("ana"));
    // The arguments are level, slug and story, in that order.
    runTask(helper().updateStudentOnlineStoryLevel(QStringLiteral("3"), QStringLiteral("ana"),
                                                   QStringLiteral("STORY2")));
    EXPECT_EQ(log.filter(QStringLiteral(
                             "[centre.roster] no cloud roster is connected: push of ana not sent"))
                  .size(),
              1);
    // Joining with || gives NULL if any part is NULL, so this one string shows that all three
    // columns were set. The story name is also used as its label: 3, STORY2, STORY2.
    EXPECT_EQ(value(QStringLiteral("SELECT online_level || online_story || online_story_label FROM "
                                   "students"))
                  .toString(),
              u"3STORY2STORY2");
}

TEST_F(LearnerRows, OnlyBlankPatchKeepsSetValues) {
    insertLearner(QStringLiteral("ana"));
    // The patch method wants the token of a held write lock, so it runs inside withDbWriteLock,
    // which passes one in.
    auto patch = [&](bool onlyBlank, QVariantMap p) {
        // The flag and the map are captured by value because the task may still be running after
        // this lambda has returned its arguments.
        return helper().withDbWriteLock(
            [this, onlyBlank, p](const DbLockToken& token) -> QCoro::Task<void> {
                auto t = helper()._patchStudentOnlineSettingsUnlocked(onlyBlank, p,
                                                                      QStringLiteral("ana"), token);
                co_await std::move(t);
            });
    };
    // The flag column already holds 0 in a fresh row. Zero counts as a set value, so the patch
    // leaves it alone, while the blank level takes the 2.
    runTask(patch(true,
                  rowMap({{"online_ticket_selected", 1}, {"online_level", QStringLiteral("2")}})));
    EXPECT_EQ(value(QStringLiteral("SELECT online_ticket_selected FROM students")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT online_level FROM students")).toString(), u"2");
    // Without onlyBlank the same patch replaces the 0.
    runTask(patch(false, rowMap({{"online_ticket_selected", 1}})));
    EXPECT_EQ(value(QStringLiteral("SELECT online_ticket_selected FROM students")).toInt(), 1);
    // Unknown columns are refused here just as they are in createStudent.
    EXPECT_THROW(runTask(patch(false, rowMap({{"bogus", 1}}))), InvalidArgumentException);
}

// Each case prepares the tables, merges one server row and checks the stored columns. A learner
// the merge has to insert keeps its flag columns at their defaults: online_ticket_selected and
// narration_enabled arrive as 1 and are stored as 0.
TEST_F(LearnerRows, ServerLearnerMerge) {
    struct Case {
        const char* name;
        // Prepares the file before the merge.
        std::function<void()> before;
        QVariantMap source;
        // The centre passed by the caller. Left empty, the one in the source applies, and failing
        // that the stored one stays.
        QString franchiseId;
        // The expected result of the merge. True does not promise a changed row, as the last case
        // shows.
        bool answer;
        // Column values of the row with the slug after the merge (empty text: SQL NULL or "").
        QString slug;
        QVariantMap expected;
    };
    // Calling existing("ana") just builds the step. The insert happens when before() runs, after
    // the tables have been emptied. Its columns all hold values, so a case can show whether the
    // local or the server value wins.
    auto existing = [this](const char* slug) {
        return [this, slug] {
            insertLearner(
                QString::fromLatin1(slug),
                QStringLiteral(", parent_id, avatar, online_access, online_reading_speed"),
                QStringLiteral(", 3, 'assets/avatar/a.png', 1, '150'"));
        };
    };
    // The outbox row is marked failed and belongs to another account, yet it still has to count as
    // settings waiting to be sent.
    auto pendingSettings = [this, existing](const char* slug) {
        return [this, existing, slug] {
            existing(slug)();
            tmp.exec(QStringLiteral("INSERT INTO sync_queue (id, entity_type, entity_id, op, "
                                    "payload_json, status, created_at, updated_at) VALUES ('q1', "
                                    "'student', ?, 'SAVE_STUDENT_SETTINGS', "
                                    "'{\"_syncScope\":\"other account\"}', 'failed', 1, 1)"),
                     {QString::fromLatin1(slug)});
        };
    };
    // The pair about pending settings shows the main rule. With an unsent row the local centre 5,
    // parent 3, avatar, access 1 and speed 150 stay, while the name, the grade and the speed the
    // local row lacks come from the server. Without one, the server's values win. Values are
    // tidied on the way: "Grade 4" becomes 4, "b.png" gains its folder, "yes" and "no" become 1
    // and 0. The centre " 12 " is trimmed and beats the 9 in the source.
    const Case cases[] = {
        {"learner number only",
         [] {},
         rowMap({{"student_number", 77}}),
         {},
         true,
         QStringLiteral("77"),
         rowMap({{"studentNumber", QStringLiteral("77")},
                 {"name", QStringLiteral("Student")},
                 {"franchise_id", QStringLiteral("-1")},
                 {"status", QStringLiteral("active")}})},
        {"no slug at all",
         [] {},
         rowMap({{"name", QStringLiteral("Nobody")}}),
         {},
         false,
         QStringLiteral("Nobody"),
         {}},
        {"pending settings keep the local identity",
         pendingSettings("ana"),
         rowMap({{"slug", QStringLiteral("ana")},
                 {"name", QStringLiteral("Ana Server")},
                 {"franchise_id", 9},
                 {"parent_id", 8},
                 {"avatar", QStringLiteral("b.png")},
                 {"online_access", 0},
                 {"school_grade", QStringLiteral("Grade 4")},
                 {"online_reading_speed", 90},
                 {"online_spelling_speed", 700}}),
         {},
         true,
         QStringLiteral("ana"),
         rowMap({{"name", QStringLiteral("Ana Server")},
                 {"franchise_id", QStringLiteral("5")},
                 {"parent_id", QStringLiteral("3")},
                 {"avatar", QStringLiteral("assets/avatar/a.png")},
                 {"online_access", QStringLiteral("1")},
                 {"school_grade", QStringLiteral("4")},
                 {"online_reading_speed", QStringLiteral("150")},
                 {"online_spelling_speed", QStringLiteral("700")}})},
        {"no pending settings: the server's identity",
         existing("ana"),
         rowMap({{"slug", QStringLiteral("ana")},
                 {"franchise_id", QStringLiteral("centre-b")},
                 {"parent_id", QStringLiteral("8")},
                 {"avatar", QStringLiteral("b.png")},
                 {"online_access", QStringLiteral("no")},
                 {"online_reading_speed", QStringLiteral("90")}}),
         {},
         true,
         QStringLiteral("ana"),
         rowMap({{"name", QStringLiteral("Ana")},
                 {"franchise_id", QStringLiteral("centre-b")},
                 {"parent_id", QStringLiteral("8")},
                 {"avatar", QStringLiteral("assets/avatar/b.png")},
                 {"online_access", QStringLiteral("0")},
                 {"online_reading_speed", QStringLiteral("90")}})},
        {"access yes; the given centre wins", [this] { insertLearner(QStringLiteral("ana")); },
         rowMap({{"slug", QStringLiteral("ana")},
                 {"online_access", QStringLiteral("yes")},
                 {"franchise_id", 9}}),
         QStringLiteral(" 12 "), true, QStringLiteral("ana"),
         rowMap({{"online_access", QStringLiteral("1")}, {"franchise_id", QStringLiteral("12")}})},
        {"no access key and no centre leave both",
         existing("ana"),
         rowMap({{"slug", QStringLiteral("ana")}}),
         {},
         true,
         QStringLiteral("ana"),
         rowMap({{"online_access", QStringLiteral("1")}, {"franchise_id", QStringLiteral("5")}})},
        {"the device's snapshot beats the server",
         [this, existing] {
             // Three sources compete for the speed: 150 in the row, 90 from the server and 110 in
             // the snapshot under readingWpm, which wins. The ticket type is missing from the
             // snapshot, so the server's value is kept.
             existing("ana")();
             tmp.exec(QStringLiteral("INSERT INTO student_settings VALUES ('ana', "
                                     "'{\"readingWpm\": 110, \"online_level\": \"6\"}', 1)"));
         },
         rowMap({{"slug", QStringLiteral("ana")},
                 {"online_reading_speed", 90},
                 {"online_level", QStringLiteral("2")},
                 {"online_ticket_type", QStringLiteral("words")}}),
         {},
         true,
         QStringLiteral("ana"),
         rowMap({{"online_reading_speed", QStringLiteral("110")},
                 {"online_level", QStringLiteral("6")},
                 {"online_ticket_type", QStringLiteral("words")}})},
        {"a new learner keeps the flag defaults",
         [] {},
         rowMap({{"slug", QStringLiteral("new")},
                 {"online_ticket_selected", 1},
                 {"narration_enabled", 1},
                 {"online_eye_kinetics", QStringLiteral("w2")},
                 {"online_story", QStringLiteral("Farm Trip (Level 2)")}}),
         {},
         true,
         QStringLiteral("new"),
         rowMap({{"online_ticket_selected", QStringLiteral("0")},
                 {"narration_enabled", QStringLiteral("0")},
                 {"online_eye_kinetics", QStringLiteral("w2")},
                 {"online_story", QStringLiteral("FARMTRIP")},
                 {"online_story_label", QStringLiteral("Farm Trip (Level 2)")}})},
        {"found by number under another slug changes no row",
         [this] {
             // The merge finds this row by number 55 but neither renames nor updates it, unlike
             // createStudent, which moves a row matched by number to the new slug.
             tmp.exec(QStringLiteral("INSERT INTO students (slug, studentNumber, name, "
                                     "school_grade, learning_language, franchise_id) VALUES "
                                     "('old', '55', 'Old', '', 'English', 5)"));
         },
         rowMap({{"slug", QStringLiteral("renamed")},
                 {"student_number", 55},
                 {"name", QStringLiteral("New")},
                 {"online_level", QStringLiteral("3")}}),
         {},
         true,
         QStringLiteral("old"),
         rowMap({{"name", QStringLiteral("Old")}, {"online_level", QString()}})},
    };
    // The cases share one database. A learner, outbox row or snapshot left by the case before
    // would change which side wins, so all three tables are emptied first.
    for (const Case& c : cases) {
        tmp.exec(QStringLiteral("DELETE FROM students"));
        tmp.exec(QStringLiteral("DELETE FROM sync_queue"));
        tmp.exec(QStringLiteral("DELETE FROM student_settings"));
        c.before();
        EXPECT_EQ(runTask(helper().upsertStudentFromApi(c.source, c.franchiseId)), c.answer)
            << c.name;
        const auto rows =
            tmp.rows(QStringLiteral("SELECT * FROM students WHERE slug = ?"), {c.slug});
        // An empty expected map marks a payload that must be skipped. There is no row to compare
        // then, so the table has to be empty.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(count(QStringLiteral("students")), 0) << c.name;
            continue;
        }
        // ASSERT leaves the test here, because rows[0] below would read past the end of an empty
        // list.
        ASSERT_EQ(rows.size(), 1) << c.name;
        // Text comparison ignores the storage type: a centre stored as 5 or as '5' passes alike.
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(rows[0].value(it.key()).toString(), it.value().toString())
                << c.name << ": " << it.key().toStdString();
    }
    // Reads what the last case left in the table, so that case has to stay last for this check to
    // mean anything.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM students WHERE slug = 'renamed'")).toInt(),
              0);
    // Written once, by the case that has neither a slug nor a learner number.
    EXPECT_EQ(
        log.filter(QStringLiteral("⚠️ upsertStudentFromApi skipped empty payload (slug=)"))
            .size(),
        1);
}

// A roster merged in one write stores what the learners merged one by one store, and a learner
// whose merge fails is rolled back alone.
TEST_F(LearnerRows, ManyServerLearnersInOneWriteAsOneByOne) {
    // This database gets the whole list in one call, while the fixture's own gets the same
    // learners one at a time.
    test::TempDatabase batched;
    // It uses the same scope as the fixture, so that the outbox payloads of the two can match.
    batched.helper().setLearnerOutboxScope([this]() -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> s = scope;
        co_return s;
    });
    // Its pushes are dropped; the roster list records those of the fixture's helper.
    batched.helper().setLearnerRosterHook(
        [](RosterChange, const QString&, const std::optional<QString>&) {});
    // Makes SQLite itself abort the insert of one slug, so the merge fails midway through the
    // write instead of being turned away beforehand.
    const QString refuse =
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON students WHEN NEW.slug = "
                       "'refused' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    const QString existing = QStringLiteral(
        "INSERT INTO students (slug, studentNumber, name, school_grade, learning_language, "
        "franchise_id, online_reading_speed) VALUES ('ana', 'ana', 'Ana', '', 'English', 5, "
        "'150')");
    // With this row waiting, ana's merge takes the path for pending settings in both databases.
    const QString pending = QStringLiteral(
        "INSERT INTO sync_queue (id, entity_type, entity_id, op, payload_json, status, "
        "created_at, updated_at) VALUES ('q1', 'student', 'ana', 'SAVE_STUDENT_SETTINGS', '{}', "
        "'pending', 1, 1)");
    // Both files get the same start. The inserts need the tables, so they follow open(). SetUp has
    // already opened tmp, which is simply opened once more.
    for (test::TempDatabase* db : {&tmp, &batched}) {
        runTask(db->helper().open());
        db->exec(refuse);
        db->exec(existing);
        db->exec(pending);
        db->exec(QStringLiteral(
            "INSERT INTO student_settings VALUES ('ana', '{\"readingWpm\": 110}', 1)"));
    }
    // One learner of each kind: stored already, aborted by the trigger, lacking any slug, and new
    // under the key student_slug.
    QList<QVariantMap> sources{
        rowMap({{"slug", QStringLiteral("ana")},
                {"name", QStringLiteral("Ana Server")},
                {"online_reading_speed", 90},
                {"school_grade", QStringLiteral("Grade 4")}}),
        rowMap({{"slug", QStringLiteral("refused")}, {"name", QStringLiteral("Refused")}}),
        rowMap({{"name", QStringLiteral("Nobody")}}),
        rowMap({{"student_slug", QStringLiteral("ben")},
                {"student_number", 12},
                {"online_level", QStringLiteral("3")},
                {"online_story", QStringLiteral("Farm Trip (Level 2)")}}),
    };
    QList<bool> single;
    for (const QVariantMap& source : sources) {
        // Merged alone, a failing learner throws, while the batch call answers false for it. The
        // catch brings both to the same list of answers.
        try {
            single << runTask(helper().upsertStudentFromApi(source, QStringLiteral("12")));
        } catch (const std::exception&) {
            single << false;
        }
    }
    const QList<bool> many =
        runTask(batched.helper().upsertStudentsFromApi(sources, QStringLiteral("12")));
    // Answers come in the order of the sources. The two false ones differ in cause: "refused" was
    // aborted and "Nobody" had no slug. Ben after them still succeeds, so the failure undid its
    // own learner alone.
    EXPECT_EQ(many, (QList<bool>{true, false, false, true}));
    EXPECT_EQ(many, single);
    // Both databases log to the same sink, so one line means that the batch call reports the
    // failure and the single call leaves it to the exception.
    EXPECT_EQ(log.filter(QStringLiteral("[db] learner refused not merged: ")).size(), 1);

    // Rows are compared by position, so each query sorts them. The outbox ids and times are not
    // selected, since they need not agree between two runs.
    const QString queries[] = {
        QStringLiteral("SELECT * FROM students ORDER BY slug"),
        QStringLiteral("SELECT student_slug, json FROM student_settings ORDER BY student_slug"),
        QStringLiteral("SELECT entity_id, op, payload_json, status FROM sync_queue ORDER BY "
                       "entity_id, op"),
    };
    for (const QString& sql : queries) {
        // The times depend on when each merge ran, so they are dropped before comparing.
        auto withoutTimes = [](QList<QVariantMap> rows) {
            for (QVariantMap& row : rows) {
                row.remove(QStringLiteral("created_at"));
                row.remove(QStringLiteral("updated_at"));
            }
            return rows;
        };
        const auto expected = withoutTimes(tmp.rows(sql));
        EXPECT_EQ(withoutTimes(batched.rows(sql)), expected) << sql.toStdString();
        // Two empty results would also be equal, so each table must have something in it.
        EXPECT_FALSE(expected.isEmpty()) << sql.toStdString();
    }
    // Two databases can agree on a wrong result, so one merged value is checked outright.
    EXPECT_EQ(batched.value(QStringLiteral("SELECT name FROM students WHERE slug = 'ana'")),
              QVariant(QStringLiteral("Ana Server")));
}

// Within one write, a learner named again, renumbered or found by its number (or two rows
// found at once) is looked up as a merge of its own would find it, after the merges before it.
TEST_F(LearnerRows, ManyServerLearnersSeeWhatTheMergesBeforeThemChanged) {
    test::TempDatabase batched;
    batched.helper().setLearnerRosterHook(
        [](RosterChange, const QString&, const std::optional<QString>&) {});
    // Slug and number differ for every learner, which lets the sources below hit a row by either
    // one. All belong to centre 12, the one passed to the merges.
    const QString rows = QStringLiteral(
        "INSERT INTO students (slug, studentNumber, name, school_grade, learning_language, "
        "franchise_id) VALUES ('cara', 'N-9', 'Cara', '', 'English', 12), ('dan', 'N-1', 'Dan', "
        "'', 'English', 12), ('eve', 'N-2', 'Eve', '', 'English', 12), ('fay', 'F-1', 'Fay', '', "
        "'English', 12), ('hal', 'H-1', 'Hal', '', 'English', 12)");
    for (test::TempDatabase* db : {&tmp, &batched}) {
        runTask(db->helper().open());
        db->exec(rows);
    }
    const auto learner = [](const char* slug, const char* number, const char* name) {
        return rowMap({{"slug", QString::fromLatin1(slug)},
                       {"studentNumber", QString::fromLatin1(number)},
                       {"name", QString::fromLatin1(name)},
                       {"online_level", QStringLiteral("4")}});
    };
    // The order is part of the test. A lookup made once for the whole list would still find fay
    // under F-1 when gus arrives, and would find no row for the second ivy.
    const QList<QVariantMap> sources{
        learner("cara2", "N-9", "Cara by number"), // finds cara by its number
        learner("dan", "N-2", "Dan or Eve"),       // two rows: dan by slug, eve by number
        learner("fay", "F-2", "Fay renumbered"),   // F-1 is free afterwards
        learner("gus", "F-1", "Gus"),              // so this one is new
        learner("hal", "H-1", "Hal first"),
        learner("hal", "H-1", "Hal again"), // sees the first merge's row
        learner("ivy", "I-1", "Ivy"),
        learner("ivy", "I-1", "Ivy again"), // sees the row the first one added
    };
    QList<bool> single;
    for (const QVariantMap& source : sources) {
        try {
            single << runTask(helper().upsertStudentFromApi(source, QStringLiteral("12")));
        } catch (const std::exception&) {
            single << false;
        }
    }
    // The answers are not spelled out: whatever the merges one by one return is the standard for
    // the batch.
    EXPECT_EQ(runTask(batched.helper().upsertStudentsFromApi(sources, QStringLiteral("12"))),
              single);

    auto withoutTimes = [](QList<QVariantMap> rows) {
        for (QVariantMap& row : rows) {
            row.remove(QStringLiteral("created_at"));
            row.remove(QStringLiteral("updated_at"));
        }
        return rows;
    };
    const QString all = QStringLiteral("SELECT * FROM students ORDER BY slug");
    const auto expected = withoutTimes(tmp.rows(all));
    EXPECT_EQ(withoutTimes(batched.rows(all)), expected);
    // The later merge of a slug has the last word, whether its row was there before (hal) or was
    // added by the first merge (ivy).
    EXPECT_EQ(batched.value(QStringLiteral("SELECT name FROM students WHERE slug = 'hal'")),
              QVariant(QStringLiteral("Hal again")));
    EXPECT_EQ(batched.value(QStringLiteral("SELECT name FROM students WHERE slug = 'ivy'")),
              QVariant(QStringLiteral("Ivy again")));
    // Gus got a row of his own instead of overwriting fay, who held F-1 at the start.
    EXPECT_EQ(batched.value(QStringLiteral("SELECT name FROM students WHERE slug = 'gus'")),
              QVariant(QStringLiteral("Gus")));
}

TEST_F(LearnerRows, CentreIdsAsTextOnAnUpgradedFile) {
    // This database is not opened until the script has filled its file, so open() meets existing
    // tables instead of an empty file.
    test::TempDatabase old;
    // The script is read from the source tree, so the tree has to be there when the test runs.
    QFile script(tessaly::test::sourceDir() + QStringLiteral("/tests/db/fixtures/v6.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // An empty string is the expected outcome of the script; any other text stops the test here
    // and shows up in the message.
    ASSERT_EQ(test::runSqlite3(old.path(), script.readAll()), QString());
    DBHelper& db = old.helper();
    runTask(db.open());
    // The merge below writes this column, so its presence is checked first.
    EXPECT_TRUE(old.columns(QStringLiteral("students")).contains(u"online_eye_kinetics_program"));
    // The centre id is text with a trailing blank, and it has to be stored trimmed in a file that
    // started from the older script.
    EXPECT_TRUE(runTask(
        db.upsertStudentFromApi(rowMap({{"slug", QStringLiteral("kim")},
                                        {"online_eye_kinetics_program", QStringLiteral("p1")}}),
                                QStringLiteral("centre-x "))));
    // The second merge leaves out the program, which must not erase the p1 stored by the first.
    EXPECT_TRUE(runTask(db.upsertStudentFromApi(rowMap({{"slug", QStringLiteral("kim")}}),
                                                QStringLiteral("centre-x"))));
    // The two columns joined: "centre-x" followed by "p1". Had either been NULL, the result would
    // be too.
    EXPECT_EQ(old.value(QStringLiteral("SELECT franchise_id || online_eye_kinetics_program FROM "
                                       "students WHERE slug = 'kim'"))
                  .toString(),
              u"centre-xp1");
    EXPECT_EQ(runTask(db.getStudentsForFranchise(QStringLiteral("centre-x"))).size(), 1);
}

TEST_F(LearnerRows, SelectedFilesAndTheirOutboxRows) {
    runTask(helper().upsertSelectedFile(QStringLiteral("percept_spelling_adv"),
                                        QStringLiteral("DE1"), QStringLiteral("English"),
                                        QStringLiteral("ana"), 900));
    // Same learner and feature as before, now without language or speed. The new choice replaces
    // the row as a whole, so the 900 must not survive.
    runTask(helper().upsertSelectedFile(QStringLiteral("percept_spelling_adv"),
                                        QStringLiteral("DE2"), QString(), QStringLiteral("ana")));
    EXPECT_EQ(count(QStringLiteral("selected_files")), 1);
    const auto row = runTask(
        helper().getSelectedFile(QStringLiteral("percept_spelling_adv"), QStringLiteral("ana")));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("file_name")).toString(), u"DE2");
    EXPECT_TRUE(row->value(QStringLiteral("speed_ms")).isNull());
    // The table keeps one choice per learner and feature, but each save queues its own outbox row,
    // under an id made of slug, colon and feature.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM sync_queue WHERE op = "
                                   "'SAVE_SELECTED_FILE' AND entity_id = "
                                   "'ana:percept_spelling_adv' AND entity_type = 'selected_file'"))
                  .toInt(),
              2);
    const Json last = payloadOf(QStringLiteral("SAVE_SELECTED_FILE"));
    // Iterating gives the keys in the order they were written, so this checks order as well as
    // content. The second save had no language and no speed, and such keys are left out, not sent
    // as null.
    QStringList keys;
    for (auto it = last.begin(); it != last.end(); ++it)
        keys.append(json::toQString(it.key()));
    EXPECT_EQ(keys, (QStringList{QStringLiteral("studentSlug"), QStringLiteral("feature"),
                                 QStringLiteral("fileName"), QStringLiteral("updatedAt"),
                                 QStringLiteral("_syncScope")}));
    // The row and the payload carry the same time, so the two can be matched later.
    EXPECT_EQ(last["updatedAt"], json::toStd(row->value(QStringLiteral("updated_at")).toString()));
    // No choice has been saved for this feature, so the result is an empty optional.
    EXPECT_FALSE(runTask(
        helper().getSelectedFile(QStringLiteral("ticket_settings"), QStringLiteral("ana"))));

    // The scope source still answers, but with nothing. The save is queued all the same, with null
    // as its scope.
    scope.reset();
    runTask(helper().upsertSelectedFile(QStringLiteral("ticket_settings"), QStringLiteral("A"),
                                        QStringLiteral("Afrikaans"), QStringLiteral("ana"), 400));
    const Json unscoped = payloadOf(QStringLiteral("SAVE_SELECTED_FILE"));
    EXPECT_TRUE(unscoped["_syncScope"].is_null());
    EXPECT_EQ(unscoped["speedMs"], 400);
    EXPECT_EQ(unscoped["language"], "Afrikaans");
}

TEST_F(LearnerRows, TheDatabasesOutboxRowsAreStagedByTheOutbox) {
    // The fixture's scope, percent-encoded: [ is %5B, the quote is %22 and the comma is %2C, while
    // the hyphens stay.
    const QString encoded = QStringLiteral("%5B%22user-1%22%2C%22tenant-1%22%2Cnull%5D");
    auto settingsRows = [this] {
        return tmp.rows(QStringLiteral("SELECT id, payload_json FROM sync_queue WHERE op = "
                                       "'SAVE_STUDENT_SETTINGS' ORDER BY created_at, id"));
    };
    insertLearner(QStringLiteral("ana"));
    // Each step changes the level under some scope and states how many settings rows should be
    // waiting then. A newer row replaces the waiting one of the same scope, so the count goes 1,
    // 1, 2, 3, 3.
    const struct {
        const char* name;
        std::optional<QString> scope;
        const char* level;
        int rows; // settings rows afterwards
    } steps[] = {
        {"first mirror", kScope, "2", 1},
        {"same scope: the newer pending row replaces it", kScope, "3", 1},
        {"another scope keeps both", QStringLiteral("[\"user-2\",\"tenant-1\",null]"), "4", 2},
        {"no scope", std::nullopt, "5", 3},
        {"no scope again replaces the unscoped one", std::nullopt, "6", 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Set before the update, because the mirror asks for the scope while it runs.
        scope = step.scope;
        runTask(helper().updateStudentBySlug(
            QStringLiteral("ana"), rowMap({{"online_level", QString::fromLatin1(step.level)}})));
        // The outbox row is written by the detached mirror, so it may not exist yet when the
        // update returns.
        settle();
        const auto rows = settingsRows();
        ASSERT_EQ(int(rows.size()), step.rows);
        // An id begins with a number followed by an underscore. It is compared as a number, since
        // as text "9" would come after "10".
        const auto newest = std::max_element(rows.begin(), rows.end(), [](auto& a, auto& b) {
            return a.value(QStringLiteral("id")).toString().section(u'_', 0, 0).toLongLong() <
                   b.value(QStringLiteral("id")).toString().section(u'_', 0, 0).toLongLong();
        });
        const Json payload =
            *json::parse(newest->value(QStringLiteral("payload_json")).toString().toUtf8());
        EXPECT_EQ(payload["level"], step.level);
        // The extra characters are left unencoded, which gives the same result as
        // encodeURIComponent in JavaScript. A row without a scope has the word "unscoped" in that
        // place.
        const QString stamp = step.scope ? QString::fromUtf8(QUrl::toPercentEncoding(
                                               *step.scope, QByteArrayLiteral("!~*'()")))
                                         : QStringLiteral("unscoped");
        EXPECT_TRUE(newest->value(QStringLiteral("id"))
                        .toString()
                        .endsWith(QStringLiteral("_") + stamp +
                                  QStringLiteral("_SAVE_STUDENT_SETTINGS_ana")))
            << newest->value(QStringLiteral("id")).toString().toStdString();
    }

    // Selected files are never replaced, and carry the outbox's ids too.
    scope = kScope;
    // Same learner, feature and scope both times, and yet both rows must stay, unlike the settings
    // rows above.
    for (const char* file : {"DE1", "DE2"})
        runTask(helper().upsertSelectedFile(QStringLiteral("percept_spelling_adv"),
                                            QString::fromLatin1(file), QString(),
                                            QStringLiteral("ana")));
    const auto files = tmp.rows(
        QStringLiteral("SELECT id FROM sync_queue WHERE op = 'SAVE_SELECTED_FILE' ORDER BY id"));
    ASSERT_EQ(files.size(), 2);
    for (const auto& row : files)
        EXPECT_TRUE(row.value(QStringLiteral("id"))
                        .toString()
                        .endsWith(QStringLiteral("_") + encoded +
                                  QStringLiteral("_SAVE_SELECTED_FILE_ana:percept_spelling_adv")));

    // A database the composition root did not connect to the outbox writes no outbox row, and
    // nothing of the change either.
    DBHelper::Options bare;
    // Points a second helper at the fixture's own file, so the fixture can check afterwards what
    // that helper wrote.
    bare.filePath = tmp.path();
    DBHelper unconnected(bare);
    // This helper does get a scope, so the exception below comes from the missing outbox
    // connection and not from a missing scope.
    unconnected.setLearnerOutboxScope([]() -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> s = kScope;
        co_return s;
    });
    EXPECT_THROW(runTask(unconnected.upsertSelectedFile(QStringLiteral("ticket_settings"),
                                                        QStringLiteral("A"), QString(),
                                                        QStringLiteral("ana"))),
                 TessalyException);
    // The choice itself must be gone too, since it belongs to the same write as its outbox row.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM selected_files WHERE feature = "
                                   "'ticket_settings'"))
                  .toInt(),
              0);
}

TEST_F(LearnerRows, AFailedOutboxInsertLeavesNoHalfWrittenChange) {
    insertLearner(QStringLiteral("ana"));
    // From here on SQLite refuses every new outbox row, whichever call it comes from.
    tmp.exec(QStringLiteral("CREATE TRIGGER refuse_outbox BEFORE INSERT ON sync_queue BEGIN "
                            "SELECT RAISE(ABORT, 'outbox refused'); END"));
    // The choice and its outbox row are one write, so the refusal reaches the caller and the
    // choice is undone.
    EXPECT_THROW(
        runTask(helper().upsertSelectedFile(QStringLiteral("ticket_settings"), QStringLiteral("A"),
                                            QString(), QStringLiteral("ana"))),
        DatabaseException);
    EXPECT_EQ(count(QStringLiteral("selected_files")), 0);

    // Here the outbox row is left to the detached mirror. The update has already succeeded when
    // the mirror fails, so the call returns 1 and the failure is just logged.
    EXPECT_EQ(runTask(helper().updateStudentBySlug(
                  QStringLiteral("ana"), rowMap({{"online_level", QStringLiteral("2")}}))),
              1);
    settle();
    // The snapshot shares its write with the outbox row and is rolled back with it.
    EXPECT_EQ(count(QStringLiteral("student_settings")), 0);
    EXPECT_EQ(
        log.filter(QStringLiteral("⚠️ failed to mirror student settings to cloud for ana: "))
            .size(),
        1);
    // The learner change itself stands.
    EXPECT_EQ(value(QStringLiteral("SELECT online_level FROM students")).toString(), u"2");

    // Without a scope source nothing is queued unscoped.
    tmp.exec(QStringLiteral("DROP TRIGGER refuse_outbox"));
    // Having no source differs from a source that answers nothing: the latter queues an unscoped
    // row, the former throws. The trigger is dropped first, so it cannot be the cause.
    helper().setLearnerOutboxScope({});
    EXPECT_THROW(
        runTask(helper().upsertSelectedFile(QStringLiteral("ticket_settings"), QStringLiteral("A"),
                                            QString(), QStringLiteral("ana"))),
        TessalyException);
    EXPECT_EQ(count(QStringLiteral("selected_files")), 0);
}

namespace {

// The scope after a turn of the event loop; holds only its own arguments, so it outlives the
// database that asked for it.
QCoro::Task<std::optional<QString>> scopeAfterAWait(std::shared_ptr<bool> answered) {
    // Suspends the mirror for certain, which gives the test time to destroy the database while the
    // scope is still awaited.
    co_await async::delay(std::chrono::milliseconds(10));
    *answered = true;
    std::optional<QString> s = kScope;
    co_return s;
}

} // namespace

TEST_F(LearnerRows, AMirrorWaitingWhenItsDatabaseGoesRunsNoMore) {
    insertLearner(QStringLiteral("ana"));
    // Shared, because the waiting coroutine sets the flag after the helper and its hook are gone.
    auto answered = std::make_shared<bool>(false);
    // Another helper on the fixture's file: it finds the learner inserted through tmp, and it can
    // be destroyed while the fixture's own helper stays for the checks.
    auto database = tmp.makeHelper();
    // A plain lambda that passes the pointer on as an argument, which the coroutine frame keeps.
    // If the lambda were the coroutine itself, it would read its capture through a closure
    // destroyed along with the database.
    database->setLearnerOutboxScope([answered] { return scopeAfterAWait(answered); });
    runTask(database->open());
    EXPECT_EQ(runTask(database->updateStudentBySlug(
                  QStringLiteral("ana"), rowMap({{"online_level", QStringLiteral("3")}}))),
              1);
    // If the scope had been answered by now, the mirror would not be waiting and the rest would
    // prove nothing.
    ASSERT_FALSE(*answered) << "the mirror waits for its scope";
    database.reset();

    // Waits until the scope has been answered, then settle() gives a mirror that was still alive
    // its chance to write.
    ASSERT_TRUE(test::waitUntil([&] { return *answered; }));
    settle();
    EXPECT_EQ(count(QStringLiteral("student_settings")), 0);
    EXPECT_EQ(count(QStringLiteral("sync_queue")), 0);
    // The stopped mirror must not log a failure either.
    EXPECT_TRUE(log.filter(QStringLiteral("mirror")).isEmpty()) << log.join(u'\n').toStdString();
    // The learner's own row was written before the mirror began to wait, so it keeps the new
    // level.
    EXPECT_EQ(value(QStringLiteral("SELECT online_level FROM students")).toString(), u"3");
}

TEST_F(LearnerRows, DashboardSaveKeepsRowAndSnapshotTogether) {
    insertLearner(QStringLiteral("ana"));
    // The result is again the number of rows updated.
    EXPECT_EQ(
        runTask(helper().saveStudentDashboardSettings(
            rowMap({{"online_ticket_group", QStringLiteral("A")}, {"online_ticket_selected", 1}}),
            QStringLiteral("ana"))),
        1);
    settle();
    const Json snapshot = *json::parse(
        value(QStringLiteral("SELECT json FROM student_settings WHERE student_slug = 'ana'"))
            .toString()
            .toUtf8());
    EXPECT_EQ(snapshot["online_ticket_group"], "A");
    // Json keeps keys in the order they were added, so the snapshot starts with the learner's name
    // and not with the first key of the patch.
    EXPECT_EQ(snapshot.begin().key(), "name");
    // This save stores the row and the snapshot but queues nothing, while the roster is still
    // told.
    EXPECT_EQ(count(QStringLiteral("sync_queue")), 0);
    EXPECT_EQ(roster, QStringList{QStringLiteral("push ana")});
    // The keys are listed in sorted order, since they come from a QVariantMap.
    EXPECT_EQ(log.filter(QStringLiteral("💾 [saveStudentDashboardSettings] slug=ana "
                                        "keys=[online_ticket_group, online_ticket_selected] "
                                        "updated=1"))
                  .size(),
              1);
    EXPECT_EQ(log.filter(QStringLiteral("🎟️ saved ticket row=")).size(), 1);
    // An empty patch with an empty slug is answered with 0 and does not throw.
    EXPECT_EQ(runTask(helper().saveStudentDashboardSettings({}, QString())), 0);
}

TEST_F(LearnerRows, ProfilePatchIsGuardedAndLimitedToGradeAndLanguage) {
    insertLearner(QStringLiteral("ana"));
    // The snapshot holds the language under two keys and has the time 7, so the end of the test
    // can show what moved and what did not.
    tmp.exec(
        QStringLiteral("INSERT INTO student_settings VALUES ('ana', "
                       "'{\"language\": \"English\", \"learning_language\": \"English\"}', 7)"));
    int calls = 0;
    auto guard = [&calls] { ++calls; };
    // The name is not open to this patch, and it is refused before the guard is asked even once,
    // hence the 0 calls.
    EXPECT_THROW(runTask(helper().cacheStudentProfilePatch(
                     QStringLiteral("ana"), rowMap({{"name", QStringLiteral("Bob")}}), guard)),
                 InvalidArgumentException);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT name FROM students")).toString(), u"Ana");

    // Passes the first time and throws the second. It relies on calls still being 0, which holds
    // because the refused patch above never reached its guard.
    auto changedAccount = [&calls] {
        if (++calls == 2)
            throw TessalyException(
                QStringLiteral("Your account changed. Reopen the student profile."));
    };
    EXPECT_THROW(runTask(helper().cacheStudentProfilePatch(
                     QStringLiteral("ana"), rowMap({{"school_grade", QStringLiteral("5")}}),
                     changedAccount)),
                 TessalyException);
    // The second guard call threw, and the grade is still empty, so nothing is kept unless both
    // calls pass.
    EXPECT_EQ(value(QStringLiteral("SELECT school_grade FROM students")).toString(), u"");

    // Starting from 10, a successful patch ends at 12: the guard is asked twice.
    calls = 10;
    runTask(helper().cacheStudentProfilePatch(
        QStringLiteral("ana"),
        rowMap({{"school_grade", QStringLiteral("5")},
                {"learning_language", QStringLiteral("Afrikaans")}}),
        guard));
    EXPECT_EQ(calls, 12);
    EXPECT_EQ(
        value(QStringLiteral("SELECT school_grade || learning_language FROM students")).toString(),
        u"5Afrikaans");
    // Both language keys follow the change and the grade is added, so the snapshot does not
    // contradict the row.
    EXPECT_EQ(*json::parse(
                  value(QStringLiteral("SELECT json FROM student_settings")).toString().toUtf8()),
              *json::parse(R"({"language": "Afrikaans", "learning_language": "Afrikaans",
                               "school_grade": "5"})"));
    // The patch leaves the snapshot's own time alone.
    EXPECT_EQ(value(QStringLiteral("SELECT updated_at FROM student_settings")).toInt(), 7);
}

TEST_F(LearnerRows, HangmanChoiceRewritesTheGameSettingsInTheSameWrite) {
    // The insert below needs the game progress table, so it is created first.
    runTask(helper().ensureGameProgressTable());
    // The best score sits beside the settings, which shows whether the rewrite touches more than
    // it should.
    tmp.exec(QStringLiteral("INSERT INTO arcade_game_progress VALUES ('ana', 'hangman', "
                            "'{\"best\": 7, \"settings\": {\"file_name\": \"old\"}}')"));
    runTask(helper().upsertSelectedFile(QStringLiteral("hangman_settings"), QStringLiteral("L3"),
                                        QStringLiteral("Afrikaans"), QStringLiteral("ana")));
    const Json doc =
        runTask(helper().getGameProgress(QStringLiteral("ana"), QStringLiteral("hangman")));
    // The settings object now has the new file and language, and the 7 is unchanged.
    EXPECT_EQ(doc, *json::parse(R"({"best": 7, "settings": {"file_name": "L3",
                                    "language": "Afrikaans"}})"));
    // One row, for the choice itself; rewriting the game settings queues nothing more.
    EXPECT_EQ(count(QStringLiteral("sync_queue")), 1);

    // A refused outbox row takes the game settings back with the choice.
    tmp.exec(QStringLiteral("CREATE TRIGGER refuse_outbox BEFORE INSERT ON sync_queue BEGIN "
                            "SELECT RAISE(ABORT, 'outbox refused'); END"));
    // The game settings are rewritten in the same write as the choice and the outbox row, so this
    // refusal has to undo all of it and leave L3 in both places.
    EXPECT_THROW(runTask(helper().upsertSelectedFile(QStringLiteral("hangman_settings"),
                                                     QStringLiteral("L9"), QString(),
                                                     QStringLiteral("ana"))),
                 DatabaseException);
    EXPECT_EQ(runTask(helper().getGameProgress(QStringLiteral("ana"), QStringLiteral("hangman"))),
              doc);
    EXPECT_EQ(value(QStringLiteral("SELECT file_name FROM selected_files")).toString(), u"L3");
}

TEST_F(LearnerRows, ByNumberWithDefaultsAndStats) {
    tmp.exec(QStringLiteral("INSERT INTO students (slug, studentNumber, name, school_grade, "
                            "learning_language, franchise_id) VALUES ('ben', '77', 'Ben', '', "
                            "'eng', 5)"));
    // The result is stored under the slug ben, not under the number the learner is looked up by.
    tmp.exec(QStringLiteral("INSERT INTO results (student_slug, story, total_questions, "
                            "correct_answers, score, date_taken, type) VALUES ('ben', 'S', 4, 3, "
                            "75, '2024-05-01T10:00:00.000', 'reading')"));
    const auto learner = runTask(helper().getStudentByNumber(QStringLiteral("77")));
    ASSERT_TRUE(learner);
    EXPECT_EQ(learner->value(QStringLiteral("slug")).toString(), u"ben");
    // The row holds "eng"; the spelled-out language and the ML51 below are filled in on reading.
    EXPECT_EQ(learner->value(QStringLiteral("learning_language")).toString(), u"English");
    EXPECT_EQ(learner->value(QStringLiteral("online_percep_reading")).toString(), u"ML51");
    // Found by number, its results are those of its slug.
    EXPECT_EQ(learner->value(QStringLiteral("stats"))
                  .toMap()
                  .value(QStringLiteral("overall"))
                  .toMap()
                  .value(QStringLiteral("sessions"))
                  .toInt(),
              1);
    // An unknown number gives an empty optional, not a learner made up of defaults.
    EXPECT_FALSE(runTask(helper().getStudentByNumber(QStringLiteral("nobody"))));
}
