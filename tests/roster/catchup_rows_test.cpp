// Catch-up, home lesson, centre, guardian and evaluation request rows against a real file.

#include "app/db_helper/db_helper.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::db;
using test::runTask;

namespace {

const QString kCentre = QStringLiteral("c1");

class CatchupRows : public test::ProcessStateFixture {
protected:
    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        runTask(db().open());
    }
    DBHelper& db() { return tmp.helper(); }

    void add(const QString& day, const QString& slot, const QString& slug, const QString& target,
             bool home, const QString& centre = kCentre) {
        runTask(db().addCatchupRequest(centre, day, slot, slug, home, home, target));
    }
    // Statuses of a learner's rows by day, "day slot target status".
    QStringList rowsOf(const QString& slug) {
        QStringList out;
        for (const auto& r :
             tmp.rows(QStringLiteral("SELECT * FROM catchup_requests WHERE student_slug = ? "
                                     "ORDER BY day, slot, target"),
                      {slug}))
            out.append(r.value("day").toString() + QLatin1Char(' ') + r.value("slot").toString() +
                       QLatin1Char(' ') + r.value("target").toString() + QLatin1Char(' ') +
                       r.value("status").toString());
        return out;
    }
    static QStringList ids(const SqlRows& rows, const char* column = "id") {
        QStringList out;
        for (const auto& r : rows)
            out.append(r.value(QString::fromLatin1(column)).toString());
        return out;
    }
    void insertLearner(const QString& slug, const QString& name, const QVariant& parentId,
                       const QVariant& centre = 5) {
        tmp.exec(QStringLiteral("INSERT INTO students (slug, studentNumber, name, school_grade, "
                                "learning_language, franchise_id, parent_id) VALUES (?, ?, ?, '', "
                                "'English', ?, ?)"),
                 {slug, slug, name, centre, parentId});
    }
    void insertCatchup(const QString& slug, const QString& target, const QString& status,
                       const QString& assignedAt, int home = 0) {
        tmp.exec(QStringLiteral("INSERT INTO catchup_requests (franchise_id, day, slot, "
                                "student_slug, target, status, is_do_at_home, assigned_at, "
                                "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {kCentre, assignedAt.left(10), assignedAt.mid(11), slug, target, status, home,
                  assignedAt, assignedAt});
    }

    test::TempDatabase tmp;
};

TEST_F(CatchupRows, HomeLessonsSupersedeOpenOnesAndRepeatsReplaceTheRow) {
    add("2024-05-01", "09:00", "ana", "home", true);
    add("2024-05-02", "10:00", "ana", "home", true);
    runTask(db().setInstitutionCatchupStatus(
        kCentre, tmp.value("SELECT id FROM catchup_requests WHERE day = '2024-05-02'").toLongLong(),
        "completed"));
    add("2024-05-03", "10:00", "ana", "center", false); // a centre catch-up supersedes nothing
    add("2024-05-04", "Online", "ana", "home", true);
    EXPECT_EQ(rowsOf("ana"),
              (QStringList{"2024-05-01 09:00 home overridden", "2024-05-02 10:00 home completed",
                           "2024-05-03 10:00 center assigned", "2024-05-04 Online home assigned"}));
    // Another centre's home lesson of the learner is left alone.
    add("2024-05-05", "Online", "ana", "home", true, "c2");
    EXPECT_EQ(tmp.value("SELECT status FROM catchup_requests WHERE day = '2024-05-04'").toString(),
              "assigned");

    const QVariant before = tmp.value("SELECT id FROM catchup_requests WHERE day = '2024-05-03'");
    runTask(db().setInstitutionCatchupStatus(kCentre, before.toLongLong(), "removed"));
    add("2024-05-03", "10:00", "ana", "center", false);
    const auto again = tmp.rows("SELECT * FROM catchup_requests WHERE day = '2024-05-03'");
    ASSERT_EQ(again.size(), 1);
    EXPECT_NE(again[0].value("id"), before);
    EXPECT_EQ(again[0].value("status").toString(), "assigned");
    EXPECT_EQ(again[0].value("is_do_at_home").toInt(), 0);
}

TEST_F(CatchupRows, AFailingInsertKeepsTheOlderHomeLessonAssigned) {
    add("2024-05-01", "09:00", "ana", "home", true);
    tmp.exec("CREATE TRIGGER refuse BEFORE INSERT ON catchup_requests BEGIN SELECT "
             "RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(add("2024-05-02", "09:00", "ana", "home", true), DatabaseException);
    EXPECT_EQ(rowsOf("ana"), QStringList{"2024-05-01 09:00 home assigned"});
}

TEST_F(CatchupRows, AnOlderFileWithoutTheTableGetsItBeforeTheInsert) {
    tmp.exec("DROP TABLE catchup_requests");
    add("2024-05-01", "09:00", "ana", "home", true);
    EXPECT_EQ(rowsOf("ana"), QStringList{"2024-05-01 09:00 home assigned"});
}

TEST_F(CatchupRows, StatusChangesStampCompletionOnlyForCompletedAndOnlyForTheirCentre) {
    add("2024-05-01", "09:00", "ana", "center", false);
    const qint64 id = tmp.value("SELECT id FROM catchup_requests").toLongLong();
    struct Case {
        const char* centre;
        const char* status;
        std::optional<QString> completedAt;
        const char* wantStatus;
        bool wantStamp; // completed_at set (and, with completedAt, equal to it)
    };
    const Case cases[] = {
        {"c2", "completed", std::nullopt, "assigned", false}, // another centre's id
        {"c1", "removed", std::nullopt, "removed", false},
        {"c1", "completed", QString(), "completed", true}, // empty: now
        {"c1", "completed", QStringLiteral("2024-05-01T10:00:00.000"), "completed", true},
        {"c1", "removed", std::nullopt, "removed", true}, // keeps the earlier stamp
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.centre, c.status).toStdString());
        runTask(db().setInstitutionCatchupStatus(c.centre, id, c.status, c.completedAt));
        const auto row = tmp.rows("SELECT * FROM catchup_requests")[0];
        EXPECT_EQ(row.value("status").toString(), c.wantStatus);
        EXPECT_EQ(!row.value("completed_at").toString().isEmpty(), c.wantStamp);
        if (c.completedAt && !c.completedAt->isEmpty())
            EXPECT_EQ(row.value("completed_at").toString(), *c.completedAt);
    }
}

TEST_F(CatchupRows, DayListsFilterByStatusAndOrderBySlotThenNewestFirst) {
    const char* rows[][4] = {{"10:00", "a", "assigned", "2024-05-01T08:00:00.000"},
                             {"09:00", "b", "in_progress", "2024-05-01T08:00:00.000"},
                             {"10:00", "c", "removed", "2024-05-01T09:00:00.000"},
                             {"10:00", "d", "completed", "2024-05-01T07:00:00.000"}};
    for (const auto& r : rows)
        tmp.exec("INSERT INTO catchup_requests (franchise_id, day, slot, student_slug, target, "
                 "status, created_at) VALUES ('c1', '2024-05-06', ?, ?, 'center', ?, ?)",
                 {r[0], r[1], r[2], r[3]});
    tmp.exec("INSERT INTO catchup_requests (franchise_id, day, slot, student_slug, target, status) "
             "VALUES ('c1', '2024-05-07', '09:00', 'e', 'center', 'assigned')");
    EXPECT_EQ(ids(runTask(db().getCatchupsForDay(kCentre, "2024-05-06")), "student_slug"),
              (QStringList{"b", "c", "a", "d"}));
    EXPECT_EQ(
        ids(runTask(db().getCatchupsForDay(kCentre, "2024-05-06", {"assigned", "in_progress"})),
            "student_slug"),
        (QStringList{"b", "a"}));
    EXPECT_EQ(ids(runTask(db().getInstitutionCatchupAssignments(kCentre)), "student_slug"),
              (QStringList{"b", "a", "c", "d", "e"}));
    EXPECT_TRUE(runTask(db().getInstitutionCatchupAssignments("c9")).isEmpty());
}

TEST_F(CatchupRows, BindingSetsTheServerIdOnTheMatchingRowOnly) {
    add("2024-05-01", "09:00", "ana", "home", true);
    add("2024-05-01", "09:00", "ana", "center", false);
    runTask(db().bindInstitutionCatchup("2024-05-01", kCentre, "", "09:00", "ana", "home"));
    runTask(db().bindInstitutionCatchup("2024-05-01", kCentre, "srv-1", "09:00", "ana", "home"));
    EXPECT_EQ(ids(tmp.rows("SELECT remote_assignment_id FROM catchup_requests ORDER BY target"),
                  "remote_assignment_id"),
              (QStringList{"", "srv-1"}));
}

TEST_F(CatchupRows, GuardianHomeLessonsFilterAndOrderByTheAssignmentTime) {
    insertLearner("ana", "Ana", 7);
    insertLearner("ben", "Ben", 8);
    // Mixed fractional precision: text order would put .5 after .123456.
    insertCatchup("ana", "home", "assigned", "2024-05-01T08:00:00.5");
    insertCatchup("ana", "home", "completed", "2024-05-01T08:00:00.123456");
    insertCatchup("ana", "center", "viewed", "2024-05-03T08:00:00.000", 1);
    insertCatchup("ana", "center", "assigned", "2024-05-04T08:00:00.000"); // not a home lesson
    insertCatchup("ben", "home", "assigned", "2024-05-05T08:00:00.000");   // another guardian
    auto statuses = [](const SqlRows& rows) { return ids(rows, "status"); };
    EXPECT_EQ(statuses(runTask(db().getDoAtHomeAssignmentsForParent(7, {}))),
              (QStringList{"viewed", "assigned"}));
    EXPECT_EQ(statuses(runTask(db().getDoAtHomeAssignmentsForParent(7, {}, true))),
              (QStringList{"viewed", "assigned", "completed"}));
    EXPECT_EQ(statuses(runTask(db().getDoAtHomeAssignmentsForParent(
                  7, {"assigned", "in_progress", "started", "viewed"}))),
              (QStringList{"viewed", "assigned"}));
    EXPECT_EQ(statuses(runTask(db().getDoAtHomeAssignmentsForParent(7, {"completed"}, true))),
              QStringList{"completed"});
    EXPECT_EQ(statuses(runTask(db().getDoAtHomeAssignmentsForFranchise(kCentre))),
              QStringList{"completed"});
}

TEST_F(CatchupRows, FinishingAHomeLessonCompletesTheLatestHomeTargetRow) {
    insertCatchup("ana", "home", "assigned", "2024-05-01T08:00:00.000");
    insertCatchup("ana", "home", "overridden", "2024-05-02T08:00:00.000");
    insertCatchup("ana", "center", "assigned", "2024-05-03T08:00:00.000", 1); // not home target
    runTask(db().setDoAtHomeStatus(std::nullopt, "ana"));
    EXPECT_EQ(ids(tmp.rows("SELECT status FROM catchup_requests ORDER BY assigned_at"), "status"),
              (QStringList{"assigned", "completed", "assigned"}));
    EXPECT_FALSE(tmp.value("SELECT completed_at FROM catchup_requests WHERE status = 'completed'")
                     .toString()
                     .isEmpty());
    // Another centre, or a learner with no home lesson: nothing changes.
    runTask(db().setDoAtHomeStatus(QStringLiteral("c2"), "ana"));
    runTask(db().setDoAtHomeStatus(std::nullopt, "ben"));
    EXPECT_EQ(tmp.value("SELECT count(*) FROM catchup_requests WHERE status = 'completed'").toInt(),
              1);
}

// ---- centres, guardians, evaluation requests ---------------------------------------------

TEST_F(CatchupRows, CentresAreFoundBySlugCentreIdOrRowId) {
    EXPECT_TRUE(runTask(db().getAllFranchises()).isEmpty());
    tmp.exec("INSERT INTO franchises (id, franchise_id, slug, name) VALUES (12, '', '', 'Zeta'), "
             "(3, 'uuid-3', 'north', 'Alpha')");
    EXPECT_EQ(ids(runTask(db().getAllFranchises()), "name"), (QStringList{"Alpha", "Zeta"}));
    struct Case {
        const char* key;
        const char* name; // "" for none
    };
    for (const Case& c : {Case{"12", "Zeta"}, Case{"north", "Alpha"}, Case{"uuid-3", "Alpha"},
                          Case{"3", "Alpha"}, Case{"none", ""}}) {
        const auto row = runTask(db().getFranchiseById(c.key));
        EXPECT_EQ(row ? row->value("name").toString() : QString(), c.name) << c.key;
    }
    insertLearner("ana", "Ana", 1, 12);
    insertLearner("ben", "Ben", 1, 99);
    EXPECT_EQ(runTask(db().getFranchiseForStudent("ana"))->value("name").toString(), "Zeta");
    EXPECT_FALSE(runTask(db().getFranchiseForStudent("ben")));
    EXPECT_FALSE(runTask(db().getFranchiseForStudent("nobody")));
}

TEST_F(CatchupRows, AFileWithoutTheCentreTableHasNoCentres) {
    tmp.exec("DROP TABLE franchises");
    EXPECT_TRUE(runTask(db().getAllFranchises()).isEmpty());
    EXPECT_FALSE(runTask(db().getFranchiseById("1"))); // logged, answered as none
}

TEST_F(CatchupRows, GuardiansGetDefaultsAndAnExistingEmailKeepsItsRowAndLearners) {
    const qint64 first = runTask(db().insertParent(
        {{"name", "Mia"}, {"email", "mia@example.org"}, {"franchise_id", QVariant()}}));
    auto row = runTask(db().getParentById(first));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("franchise_id").toInt(), -1);
    EXPECT_EQ(row->value("is_lead").toInt(), 1);
    const QString created = row->value("created_at").toString();
    EXPECT_FALSE(created.isEmpty());

    const qint64 given = runTask(db().insertParent(
        {{"name", "Lee"}, {"created_at", "2020-01-01T00:00:00.000"}, {"is_lead", 0}}));
    EXPECT_EQ(runTask(db().getParentById(given))->value("created_at").toString(),
              "2020-01-01T00:00:00.000");
    EXPECT_EQ(runTask(db().getParentById(given))->value("is_lead").toInt(), 0);

    insertLearner("ana", "Ana", first);
    const qint64 again =
        runTask(db().insertParent({{"name", "Mia B"}, {"email", "mia@example.org"}}));
    EXPECT_EQ(again, first);
    row = runTask(db().getParentById(first));
    EXPECT_EQ(row->value("name").toString(), "Mia B");
    EXPECT_EQ(row->value("created_at").toString(), created);
    EXPECT_EQ(ids(runTask(db().getStudentsByParent(first)), "slug"), QStringList{"ana"});
    EXPECT_EQ(tmp.value("SELECT count(*) FROM parents").toInt(), 2);
    EXPECT_THROW(runTask(db().insertParent({{"name", "X"}, {"nickname", "x"}})),
                 InvalidArgumentException);
}

TEST_F(CatchupRows, LinkingAGuardianMovesThemAndTheirLearnersOnly) {
    const qint64 mia = runTask(db().insertParent({{"name", "Mia"}}));
    const qint64 lee = runTask(db().insertParent({{"name", "Lee"}}));
    insertLearner("zoe", "Zoe", mia);
    insertLearner("ana", "Ana", mia);
    insertLearner("ben", "Ben", lee);
    insertLearner("cid", "Cid", QVariant());
    tmp.exec("UPDATE students SET status = 'active'");
    runTask(db().linkParentToFranchise(mia, "c7"));
    EXPECT_EQ(runTask(db().getParentById(mia))->value("franchise_id").toString(), "c7");
    QStringList moved;
    for (const auto& r : tmp.rows("SELECT slug, franchise_id, status FROM students ORDER BY slug"))
        moved.append(r.value("slug").toString() + QLatin1Char(' ') +
                     r.value("franchise_id").toString() + QLatin1Char(' ') +
                     r.value("status").toString());
    EXPECT_EQ(moved,
              (QStringList{"ana c7 pending", "ben 5 active", "cid 5 active", "zoe c7 pending"}));
    EXPECT_EQ(ids(runTask(db().getStudentsByParent(mia)), "slug"), (QStringList{"ana", "zoe"}));
    runTask(db().linkParentToFranchise(lee, "c8")); // no learners needed for the guardian row
    EXPECT_EQ(runTask(db().getParentById(lee))->value("franchise_id").toString(), "c8");
}

TEST_F(CatchupRows, EvaluationRequestsAreStoredRequestedWithTrimmedNotes) {
    const qint64 a = runTask(db().insertEvaluationRequest("c1", QStringLiteral("  after school "),
                                                          4, "2024-06-01T15:00:00.000"));
    const qint64 b = runTask(db().insertEvaluationRequest("c1", std::nullopt, 4, "2024-06-02"));
    EXPECT_NE(a, b);
    const auto rows = tmp.rows("SELECT * FROM evaluation_requests ORDER BY id");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("notes").toString(), "after school");
    EXPECT_EQ(rows[0].value("status").toString(), "requested");
    EXPECT_EQ(rows[0].value("parent_id").toInt(), 4);
    EXPECT_EQ(rows[1].value("notes").toString(), "");
    EXPECT_FALSE(rows[1].value("created_at").toString().isEmpty());
}

} // namespace
