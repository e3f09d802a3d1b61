#include "app/features/evaluation/store/evaluation_local_db.h"
#include "tests/evaluation/evaluation_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
namespace tt = tessaly::test;

namespace {

EvaluationSession sessionFor(const QString& id, const QString& studentId, const QDateTime& time) {
    return EvaluationSession::initial(id, studentId, 3, AppLanguage::en)
        .copyWith({.lastUpdated = time});
}

QStringList idsOf(const QList<EvaluationSession>& sessions) {
    QStringList ids;
    for (const EvaluationSession& s : sessions)
        ids.append(s.id());
    return ids;
}

// A row written as another version of the program (or a hand edit) left it.
void insertRaw(tt::TempDatabase& db, const QString& id, const QString& column,
               const QVariant& value) {
    db.exec(QStringLiteral("INSERT INTO evaluations (id, studentId, grade, sections_json, "
                           "lastUpdated) VALUES (?, 'raw', 2, '{}', '2026-01-01T08:00:00.000')"),
            {id});
    if (!column.isEmpty())
        db.exec(QStringLiteral("UPDATE evaluations SET %1 = ? WHERE id = ?").arg(column),
                {value, id});
}

void addLearner(tt::TempDatabase& db, const QString& slug, const QString& number) {
    db.exec(QStringLiteral("INSERT INTO students (name, school_grade, slug, studentNumber, "
                           "learning_language, franchise_id) VALUES ('A', '3', ?, ?, 'en', 1)"),
            {slug, number});
}

} // namespace

TEST(EvaluationLocalDb, AnOldTableGainsTheMissingColumnsAndItsRowsReadPending) {
    tt::TempDatabase db;
    const QString failure = tt::runSqlite3(
        db.path(), "CREATE TABLE evaluations (id TEXT PRIMARY KEY, studentId TEXT NOT NULL, "
                   "grade INTEGER NOT NULL, sections_json TEXT NOT NULL, report_json TEXT, "
                   "reportGenerated INTEGER NOT NULL DEFAULT 0, lastUpdated TEXT NOT NULL);\n"
                   "INSERT INTO evaluations VALUES ('old', 'l1', 4, '{}', NULL, 0, "
                   "'2025-11-02T10:00:00.5');\n");
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    EvaluationLocalDb store(db.helper());
    const QList<EvaluationSession> all = tt::runTask(store.listAll());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].syncStatus(), QStringLiteral("pending"));
    EXPECT_EQ(all[0].grade(), 4);
    EXPECT_EQ(all[0].language(), AppLanguage::en); // the column's 'english' default
    const QStringList columns = db.columns(QStringLiteral("evaluations"));
    EXPECT_EQ(columns.size(), 45);
    EXPECT_TRUE(columns.contains(QStringLiteral("syncStatus")));
    EXPECT_TRUE(columns.contains(QStringLiteral("infoExtrasJson")));
    EXPECT_FALSE(db.columns(QStringLiteral("evaluation_journey_progress")).isEmpty());
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                      "AND tbl_name = 'evaluations' AND name LIKE 'idx_%'"))
                  .toInt(),
              2);

    // A later run of the file finds nothing left to add.
    db.reopen();
    EvaluationLocalDb again(db.helper());
    EXPECT_EQ(tt::runTask(again.listAll()).size(), 1);
    EXPECT_EQ(db.columns(QStringLiteral("evaluations")), columns);
}

TEST(EvaluationLocalDb, ASavedSessionReadsBackWholeAndASecondSaveReplacesIt) {
    tt::TempDatabase db;
    EvaluationLocalDb store(db.helper());
    const EvaluationSession full = evaluation::test::fullSession();
    tt::runTask(store.saveSession(full));
    const EvaluationSession changed =
        full.copyWith({.studentName = QStringLiteral("Second"), .syncStatus = "synced"});
    tt::runTask(store.saveSession(changed));

    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM evaluations")).toInt(), 1);
    const auto loaded = tt::runTask(store.loadSession(full.id()));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, changed);
    EXPECT_EQ(loaded->toJson(), changed.toJson());
    EXPECT_FALSE(tt::runTask(store.loadSession(QStringLiteral("nobody"))).has_value());

    const QVariantMap row = db.rows(QStringLiteral("SELECT * FROM evaluations")).first();
    EXPECT_EQ(row.value(QStringLiteral("reportGenerated")).toInt(), full.reportGenerated() ? 1 : 0);
    EXPECT_EQ(row.value(QStringLiteral("lastUpdated")).toString(),
              QStringLiteral("2026-03-05T09:07:03.045"));
    EXPECT_FALSE(row.value(QStringLiteral("formPerceptionInputs")).toString().contains(u' '));
}

TEST(EvaluationLocalDb, ALearnerIsFoundBySlugOrNumberWhicheverTheSessionWasSavedUnder) {
    tt::TempDatabase db;
    EvaluationLocalDb store(db.helper());
    tt::runTask(
        store.saveSession(sessionFor("by-number", "N-100", QDateTime({2026, 1, 1}, {9, 0}))));
    tt::runTask(store.saveSession(sessionFor("by-slug", "ava", QDateTime({2026, 1, 2}, {9, 0}))));
    tt::runTask(store.saveSession(sessionFor("other", "zed", QDateTime({2026, 1, 3}, {9, 0}))));
    tt::runTask(store.saveSession(sessionFor("blank", "", QDateTime({2026, 1, 4}, {9, 0}))));
    addLearner(db, QStringLiteral("ava"), QStringLiteral("N-100"));

    const QStringList both{QStringLiteral("by-slug"), QStringLiteral("by-number")};
    for (const char* key : {"ava", " N-100 "}) {
        EXPECT_EQ(idsOf(tt::runTask(store.listForStudent(QString::fromLatin1(key)))), both) << key;
        EXPECT_EQ(tt::runTask(store.loadLatestForStudent(QString::fromLatin1(key)))->id(),
                  QStringLiteral("by-slug"));
    }
    // Blank looks for blank ids only, never for every learner.
    EXPECT_EQ(idsOf(tt::runTask(store.listForStudent(QStringLiteral("  ")))),
              QStringList{QStringLiteral("blank")});
    EXPECT_FALSE(tt::runTask(store.loadLatestForStudent(QStringLiteral("nobody"))).has_value());
}

TEST(EvaluationLocalDb, StoredValuesAreReadTolerantly) {
    struct Case {
        const char* name;
        const char* column;
        QVariant value;
        std::function<void(const EvaluationSession&)> check;
    };
    const std::vector<Case> cases{
        {"text element in a list", "auditoryInputs", QStringLiteral("[1,\"x\"]"),
         [](const EvaluationSession& s) { EXPECT_TRUE(s.auditoryInputs().isEmpty()); }},
        {"fraction and null", "formPerceptionInputs", QStringLiteral("[1.9,null]"),
         [](const EvaluationSession& s) {
             EXPECT_EQ(s.formPerceptionInputs(), QList<int>({1, 0}));
         }},
        {"list that is no JSON", "sequenceInputs", QStringLiteral("[1,"),
         [](const EvaluationSession& s) { EXPECT_TRUE(s.sequenceInputs().isEmpty()); }},
        {"generated 2", "reportGenerated", 2,
         [](const EvaluationSession& s) { EXPECT_FALSE(s.reportGenerated()); }},
        {"generated 1", "reportGenerated", 1,
         [](const EvaluationSession& s) { EXPECT_TRUE(s.reportGenerated()); }},
        {"extras with a null and a number", "infoExtrasJson",
         QStringLiteral("{\"a\":null,\"b\":2}"),
         [](const EvaluationSession& s) {
             EXPECT_EQ(s.infoExtras(), TextMap({{"a", ""}, {"b", "2"}}));
         }},
        {"extras not an object", "infoExtrasJson", QStringLiteral("[1]"),
         [](const EvaluationSession& s) { EXPECT_TRUE(s.infoExtras().isEmpty()); }},
        {"sections not an object", "sections_json", QStringLiteral("[]"),
         [](const EvaluationSession& s) { EXPECT_EQ(s.grade(), 2); }},
        {"empty report", "report_json", QStringLiteral(""),
         [](const EvaluationSession& s) { EXPECT_FALSE(s.report().has_value()); }},
        {"cross dominance 1", "crossDominance", 1,
         [](const EvaluationSession& s) { EXPECT_EQ(s.crossDominance(), true); }},
        {"a real total", "sequenceTotal", 7.8,
         [](const EvaluationSession& s) { EXPECT_EQ(s.sequenceTotal(), 7); }},
    };
    tt::TempDatabase db;
    EvaluationLocalDb store(db.helper());
    tt::runTask(store.listAll()); // the tables
    for (size_t i = 0; i < cases.size(); ++i)
        insertRaw(db, QString::number(i), QString::fromLatin1(cases[i].column), cases[i].value);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto session = tt::runTask(store.loadSession(QString::number(i)));
        ASSERT_TRUE(session.has_value());
        cases[i].check(*session);
    }
}

TEST(EvaluationLocalDb, AnUnreadableRowIsLeftOutOfListsAndFailsADirectLoad) {
    tt::TempDatabase db;
    EvaluationLocalDb store(db.helper());
    tt::runTask(store.saveSession(sessionFor("fine", "raw", QDateTime({2025, 1, 1}, {8, 0}))));
    insertRaw(db, QStringLiteral("text-grade"), QStringLiteral("grade"), QStringLiteral("three"));
    insertRaw(db, QStringLiteral("bad-report"), QStringLiteral("report_json"), QStringLiteral("{"));
    insertRaw(db, QStringLiteral("text-total"), QStringLiteral("auditoryTotal"),
              QStringLiteral("x"));

    EXPECT_EQ(idsOf(tt::runTask(store.listAll())), QStringList{QStringLiteral("fine")});
    EXPECT_EQ(idsOf(tt::runTask(store.listForStudent(QStringLiteral("raw")))),
              QStringList{QStringLiteral("fine")});
    for (const char* id : {"text-grade", "bad-report", "text-total"}) {
        try {
            tt::runTask(store.loadSession(QString::fromLatin1(id)));
            ADD_FAILURE() << id << " loaded";
        } catch (const TessalyException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The saved evaluation could not be read."));
        }
    }
    // Only the newest row counts for the latest.
    EXPECT_THROW(tt::runTask(store.loadLatestForStudent(QStringLiteral("raw"))), TessalyException);
}

TEST(EvaluationLocalDb, NewestFirstReadsTheStoredTimesWithTheirFractions) {
    tt::TempDatabase db;
    EvaluationLocalDb store(db.helper());
    tt::runTask(store.listAll());
    const QList<std::pair<const char*, const char*>> rows{
        {"middle", "2026-02-01T10:00:01.900"},
        {"newest", "2026-02-01T10:00:02.100"},
        {"oldest", "2026-02-01T09:59:59.999"},
    };
    for (const auto& [id, time] : rows)
        insertRaw(db, QString::fromLatin1(id), QStringLiteral("lastUpdated"),
                  QString::fromLatin1(time));
    EXPECT_EQ(idsOf(tt::runTask(store.listAll())), QStringList({"newest", "middle", "oldest"}));
}

TEST(EvaluationLocalDb, JourneyPagesOutliveTheirSession) {
    tt::TempDatabase db;
    EvaluationLocalDb store(db.helper());
    const EvaluationSession s = sessionFor("s1", "l1", QDateTime({2026, 1, 1}, {9, 0}));
    tt::runTask(store.saveSession(s));
    EXPECT_EQ(tt::runTask(store.loadJourneyPage(s.id())), 0);
    tt::runTask(store.saveJourneyPage(s.id(), 4));
    tt::runTask(store.saveJourneyPage(s.id(), 6));
    EXPECT_EQ(tt::runTask(store.loadJourneyPage(s.id())), 6);

    EXPECT_EQ(tt::runTask(store.deleteSession(s.id())), 1);
    EXPECT_EQ(tt::runTask(store.deleteSession(s.id())), 0);
    EXPECT_FALSE(tt::runTask(store.loadSession(s.id())).has_value());
    EXPECT_EQ(tt::runTask(store.loadJourneyPage(s.id())), 6);
}

TEST(EvaluationLocalDb, AFileThatCannotBeOpenedFailsTheCall) {
    tt::TempDatabase db;
    db::DBHelper::Options options = tt::applicationSchema(db.dir());
    db::DBHelper helper(std::move(options));
    EvaluationLocalDb store(helper);
    EXPECT_ANY_THROW(tt::runTask(store.listAll()));
}
