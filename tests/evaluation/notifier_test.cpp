#include "app/features/evaluation/providers/evaluation_notifier.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/services/scope_changes.h"
#include "tests/evaluation/evaluation_services_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
namespace tt = tessaly::test;
using T = EvaluationSectionType;

namespace {

struct NotifierFixture : tt::ProcessStateFixture {
    tt::TempDatabase db;
    evaluation::test::PublishingFixture remote;
    std::shared_ptr<EvaluationLocalDb> store = std::make_shared<EvaluationLocalDb>(db.helper());
    EvaluationProviders providers{store, std::make_shared<EvaluationSyncService>(
                                             store, remote.api(), tt::applicationLinks().scope)};

    void SetUp() override {
        tt::ProcessStateFixture::SetUp();
        SessionScopeChanges::sessionChanged(true);
        tt::runTask(store->listAll()); // the tables, for the looks at the file
    }

    std::shared_ptr<EvaluationNotifier>
    notifierFor(int grade, const QString& learner = QStringLiteral("ana")) {
        return providers.notifier({learner, grade});
    }
    int rowCount() const {
        return db.value(QStringLiteral("SELECT COUNT(*) FROM evaluations")).toInt();
    }
    std::optional<EvaluationSession> saved(const QString& id) {
        return tt::runTask(store->loadSession(id));
    }
};

const EvaluationSectionData& section(const EvaluationSession& s, EvaluationSectionType type) {
    const EvaluationSectionData* found = s.sections().find(type);
    if (!found)
        throw std::runtime_error("no such section");
    return *found;
}

} // namespace

TEST_F(NotifierFixture, EditsClampRescoreAndSaveTheWholeSession) {
    using Edit = std::function<QCoro::Task<void>(EvaluationNotifier&)>;
    using Check = std::function<void(const EvaluationSession&)>;
    struct Case {
        const char* name;
        int grade;
        Edit edit;
        Check check;
    };
    const std::vector<Case> cases{
        {"37 is basic skills", 3,
         [](EvaluationNotifier& n) { return n.updateOneMinuteReading(37); },
         [](const EvaluationSession& s) {
             EXPECT_EQ(s.path(), EvaluationPath::basicSkills);
             EXPECT_EQ(s.oneMinuteReadingScore(), 37);
             EXPECT_EQ(section(s, T::oneMinuteReading).inputs(), QList<double>({37.0, 0.0}));
             EXPECT_TRUE(section(s, T::oneMinuteReading).completed());
         }},
        {"38 is scientific", 3, [](EvaluationNotifier& n) { return n.updateInput(38); },
         [](const EvaluationSession& s) { EXPECT_EQ(s.path(), EvaluationPath::scientific); }},
        {"250 is 200", 3, [](EvaluationNotifier& n) { return n.updateInput(250); },
         [](const EvaluationSession& s) { EXPECT_EQ(s.oneMinuteReadingScore(), 200); }},
        {"37.5 is 38", 3, [](EvaluationNotifier& n) { return n.updateInput(37.5); },
         [](const EvaluationSession& s) {
             EXPECT_EQ(s.oneMinuteReadingScore(), 38);
             EXPECT_EQ(s.path(), EvaluationPath::scientific);
         }},
        {"auditory step 0 caps at 3", 3,
         [](EvaluationNotifier& n) { return n.updateAuditoryInput(0, 9); },
         [](const EvaluationSession& s) {
             EXPECT_EQ(s.auditoryInputs(), QList<int>({3, 0, 0, 0, 0, 0, 0, 0}));
             EXPECT_EQ(s.auditoryTotal(), 3);
             EXPECT_EQ(section(s, T::auditory).total(), 3.0);
         }},
        {"spatial 5 is 1", 2,
         [](EvaluationNotifier& n) { return n.updateSpacialRelationsInput(9, 5); },
         [](const EvaluationSession& s) {
             EXPECT_EQ(s.spacialRelationsInputs().size(), 10);
             EXPECT_EQ(s.spacialRelationsInputs()[9], 1);
             EXPECT_EQ(s.spacialRelationsTotal(), 1);
         }},
        {"spatial index 10 at grade 5", 5,
         [](EvaluationNotifier& n) { return n.updateSpacialRelationsInput(10, 1); },
         [](const EvaluationSession& s) {
             EXPECT_EQ(s.spacialRelationsInputs().size(), 16);
             EXPECT_EQ(s.spacialRelationsInputs()[10], 1);
         }},
        {"sequence 30 at grade 3", 3,
         [](EvaluationNotifier& n) { return n.overrideSequenceTotal(30); },
         [](const EvaluationSession& s) {
             EXPECT_EQ(s.sequenceTotal(), 10);
             EXPECT_FALSE(s.sequenceBand().has_value());
             EXPECT_TRUE(section(s, T::sequence).completed());
         }},
        {"sequence 30 at grade 4", 4,
         [](EvaluationNotifier& n) { return n.overrideSequenceTotal(30); },
         [](const EvaluationSession& s) { EXPECT_EQ(s.sequenceTotal(), 24); }},
        {"form total 9 at grade 3", 3,
         [](EvaluationNotifier& n) { return n.overrideFormPerceptionTotal(9); },
         [](const EvaluationSession& s) { EXPECT_EQ(s.formPerceptionBand(), 2); }},
        {"form total 9 at grade 4", 4,
         [](EvaluationNotifier& n) { return n.overrideFormPerceptionTotal(9); },
         [](const EvaluationSession& s) { EXPECT_EQ(s.formPerceptionBand(), 2); }},
        {"form total 14 at grade 3", 3,
         [](EvaluationNotifier& n) { return n.overrideFormPerceptionTotal(14); },
         [](const EvaluationSession& s) { EXPECT_EQ(s.formPerceptionBand(), 4); }},
        {"form total 14 at grade 4", 4,
         [](EvaluationNotifier& n) { return n.overrideFormPerceptionTotal(14); },
         [](const EvaluationSession& s) { EXPECT_EQ(s.formPerceptionBand(), 3); }},
        {"form item rescored", 4,
         [](EvaluationNotifier& n) { return n.updateFormPerceptionInput(0, 25); },
         [](const EvaluationSession& s) {
             EXPECT_EQ(s.formPerceptionInputs().size(), 12);
             EXPECT_EQ(s.formPerceptionTotal(), 10);
             EXPECT_EQ(s.formPerceptionBand(), 2);
         }},
        {"graded reading", 3,
         [](EvaluationNotifier& n) {
             return n.updateReadingResult({96.0, 70.0, 4});
         },
         [](const EvaluationSession& s) {
             EXPECT_EQ(s.gradedReadingSpeed(), 96.0);
             EXPECT_EQ(s.comprehensionScore(), 70.0);
             EXPECT_EQ(s.readingLevelUsed(), 4);
             EXPECT_EQ(section(s, T::reading).total(), 166.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto notifier = notifierFor(c.grade, QString::fromUtf8(c.name));
        auto edit = c.edit(*notifier);
        tt::runTask(std::move(edit));
        const EvaluationSession s = notifier->state();
        c.check(s);
        EXPECT_EQ(s.syncStatus(), QStringLiteral("pending"));
        EXPECT_EQ(saved(s.id()), s);
    }
}

TEST_F(NotifierFixture, OutOfRangeIndexesChangeAndSaveNothing) {
    const struct {
        int grade;
        std::function<QCoro::Task<void>(EvaluationNotifier&)> edit;
    } cases[] = {
        {3, [](EvaluationNotifier& n) { return n.updateAuditoryInput(8, 1); }},
        {3, [](EvaluationNotifier& n) { return n.updateAuditoryInput(-1, 1); }},
        {2, [](EvaluationNotifier& n) { return n.updateSpacialRelationsInput(10, 1); }},
        {3, [](EvaluationNotifier& n) { return n.updateFormPerceptionInput(5, 1); }},
        {3, [](EvaluationNotifier& n) { return n.updateSequenceInput(1, 1); }},
    };
    for (const auto& c : cases) {
        auto notifier = notifierFor(c.grade);
        const EvaluationSession before = notifier->state();
        auto edit = c.edit(*notifier);
        tt::runTask(std::move(edit));
        EXPECT_EQ(notifier->state(), before);
        EXPECT_EQ(rowCount(), 0);
        EXPECT_EQ(providers.saveStatus({QStringLiteral("ana"), c.grade})->status(),
                  EvaluationSaveStatus::saved);
    }
}

TEST_F(NotifierFixture, SectionsCompleteOnlyWithEveryDetailAndAnEditDropsTheReport) {
    auto n = notifierFor(3);
    tt::runTask(n->updateSpellingInfo(
        {.spellingGrade = QStringLiteral(" 3 "), .spellingTerm = QStringLiteral("2")}));
    EXPECT_FALSE(section(n->state(), T::spelling).completed());
    tt::runTask(n->updateSpellingInfo({.wilkinsTest = false}));
    EXPECT_TRUE(section(n->state(), T::spelling).completed());
    EXPECT_EQ(section(n->state(), T::spelling).inputs(), QList<double>({1, 1, 2}));
    EXPECT_EQ(n->state().spellingGrade(), QStringLiteral(" 3 "));

    tt::runTask(n->updateDominanceSelections({.dominantEar = QStringLiteral("L"),
                                              .dominantHand = QStringLiteral("R"),
                                              .crossDominance = true}));
    tt::runTask(n->updateDominanceSelections({.dominantEye = QStringLiteral("R")}));
    EXPECT_EQ(n->state().dominantEar(), QStringLiteral("L")); // kept
    EXPECT_EQ(section(n->state(), T::dominanceEyeMovement).inputs(), QList<double>({1, 2, 1, 1}));
    EXPECT_FALSE(section(n->state(), T::dominanceEyeMovement).completed()); // no note yet
    tt::runTask(n->updateEyeMovementNote(QStringLiteral("   ")));
    EXPECT_FALSE(section(n->state(), T::dominanceEyeMovement).completed());
    tt::runTask(n->updateEyeMovementNote(QStringLiteral(" smooth ")));
    EXPECT_TRUE(section(n->state(), T::dominanceEyeMovement).completed());
    EXPECT_EQ(n->state().eyeMovementNote(), QStringLiteral(" smooth "));

    tt::runTask(n->generateReport());
    ASSERT_TRUE(n->state().reportGenerated());
    EXPECT_EQ(n->state().syncStatus(), QStringLiteral("synced"));
    EXPECT_EQ(saved(n->state().id()), n->state());
    EXPECT_FALSE(n->syncFailure().has_value());
    tt::runTask(n->updateAuditoryInput(1, 2));
    EXPECT_FALSE(n->state().reportGenerated());
    EXPECT_FALSE(n->state().report().has_value());
    EXPECT_EQ(n->state().syncStatus(), QStringLiteral("pending"));
    EXPECT_EQ(saved(n->state().id()), n->state());

    // A failed publish does not throw: its text is the notifier's sync failure.
    remote.service.server().failNextSend(500, Json());
    tt::runTask(n->generateReport());
    EXPECT_EQ(n->state().syncStatus(), QStringLiteral("failed"));
    EXPECT_TRUE(n->syncFailure().has_value());
}

TEST_F(NotifierFixture, QuickEditsSaveInOrderAndTheLastOneDecidesTheStatus) {
    auto n = notifierFor(3);
    QList<EvaluationSaveStatus> statuses;
    const auto holder = providers.saveStatus({QStringLiteral("ana"), 3});
    QObject::connect(holder.get(), &EvaluationSaveStatusHolder::changed,
                     [&statuses](EvaluationSaveStatus s) { statuses.append(s); });
    tt::runTask(store->listAll());
    db.exec(QStringLiteral("CREATE TABLE save_log (total INTEGER)"));
    db.exec(QStringLiteral("CREATE TRIGGER log_save AFTER INSERT ON evaluations BEGIN INSERT INTO "
                           "save_log VALUES (NEW.auditoryTotal); END"));
    db.exec(QStringLiteral("CREATE TRIGGER refuse_six BEFORE INSERT ON evaluations WHEN "
                           "NEW.auditoryTotal = 6 BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    auto first = n->updateAuditoryInput(0, 1);
    auto second = n->updateAuditoryInput(1, 2);
    auto third = n->updateAuditoryInput(2, 3);
    EXPECT_EQ(statuses, QList<EvaluationSaveStatus>(3, EvaluationSaveStatus::saving));
    tt::runTask(std::move(first));
    tt::runTask(std::move(second));
    EXPECT_EQ(statuses.size(), 3); // still saving until the third
    EXPECT_NO_THROW(tt::runTask(std::move(third)));
    EXPECT_EQ(statuses.last(), EvaluationSaveStatus::failed);
    EXPECT_EQ(holder->status(), EvaluationSaveStatus::failed);
    QList<int> logged;
    for (const QVariantMap& r : db.rows(QStringLiteral("SELECT total FROM save_log")))
        logged.append(r.value(QStringLiteral("total")).toInt());
    EXPECT_EQ(logged, QList<int>({1, 3}));
    EXPECT_EQ(saved(n->state().id())->auditoryTotal(), 3);

    EXPECT_THROW(tt::runTask(n->flushToLocal()), std::exception);
    db.exec(QStringLiteral("DROP TRIGGER refuse_six"));
    EXPECT_NO_THROW(tt::runTask(n->flushToLocal()));
    EXPECT_EQ(holder->status(), EvaluationSaveStatus::saved);
    EXPECT_EQ(saved(n->state().id())->auditoryTotal(), 6);
}

TEST_F(NotifierFixture, AFailedSaveKeepsTheReportFromBeingSent) {
    auto n = notifierFor(3);
    tt::runTask(n->updateInput(60));
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON evaluations BEGIN SELECT "
                           "RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(tt::runTask(n->generateReport()), std::exception);
    EXPECT_TRUE(remote.service.http().requests().isEmpty());
}

TEST_F(NotifierFixture, StartingResumesAnUnfinishedSessionAndSkipsAnUnreadableOne) {
    auto n = notifierFor(3);
    tt::runTask(n->updateInput(50));
    const EvaluationSession unfinished = n->state();
    n.reset();

    auto resumed = notifierFor(3);
    EXPECT_NE(resumed->state().id(), unfinished.id());
    EXPECT_TRUE(tt::runTask(resumed->resumeOrCreateSession()));
    EXPECT_EQ(resumed->state(), unfinished);

    // A newer row that cannot be read: the learner is not locked out, and the row stays.
    db.exec(QStringLiteral("INSERT INTO evaluations (id, studentId, grade, sections_json, "
                           "lastUpdated) VALUES ('broken', 'ana', 'three', '{}', "
                           "'2099-01-01T08:00:00.000')"));
    resumed.reset();
    auto again = notifierFor(3);
    EXPECT_TRUE(tt::runTask(again->resumeOrCreateSession()));
    EXPECT_EQ(again->state().id(), unfinished.id());
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT grade FROM evaluations WHERE id = 'broken'")).toString(),
        QStringLiteral("three"));
    try {
        tt::runTask(again->loadExistingSession(QStringLiteral("broken")));
        ADD_FAILURE() << "an unreadable row loaded";
    } catch (const TessalyException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The saved evaluation could not be read."));
    }
    try {
        tt::runTask(again->loadExistingSession(QStringLiteral("nobody")));
        ADD_FAILURE() << "a missing row loaded";
    } catch (const TessalyException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The selected evaluation could not be found."));
    }

    // A learner whose only row is unreadable, and one whose latest has its report: a new one.
    db.exec(QStringLiteral("INSERT INTO evaluations (id, studentId, grade, sections_json, "
                           "lastUpdated) VALUES ('broken-2', 'ben', 'x', '{}', "
                           "'2099-01-01T08:00:00.000')"));
    auto ben = notifierFor(4, QStringLiteral("ben"));
    EXPECT_FALSE(tt::runTask(ben->resumeOrCreateSession()));
    EXPECT_EQ(ben->state().grade(), 4);
    EXPECT_TRUE(ben->state().infoExtras().contains(QStringLiteral("_tessaly_started_at")));
    EXPECT_EQ(saved(ben->state().id()), ben->state());

    tt::runTask(ben->generateReport());
    const QString reported = ben->state().id();
    ben.reset();
    auto next = notifierFor(4, QStringLiteral("ben"));
    EXPECT_FALSE(tt::runTask(next->resumeOrCreateSession()));
    EXPECT_NE(next->state().id(), reported);
}

TEST_F(NotifierFixture, EqualKeysShareOneNotifierWhileAScreenHoldsIt) {
    auto a = notifierFor(3);
    auto b = providers.notifier({QStringLiteral("ana"), 3});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, notifierFor(4));
    const QString id = a->state().id();
    a.reset();
    b.reset();
    EXPECT_NE(notifierFor(3)->state().id(), id);
}
