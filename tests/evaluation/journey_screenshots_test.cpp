// Pictures of the evaluation journey for a person to look at; runs only when
// TESSALY_SCREENSHOT_DIR names a folder.

#include "app/utils/student_asset_utils.h"
#include "tests/evaluation/journey_fixture.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
using namespace tessaly::evaluation::test;
namespace tt = tessaly::test;

namespace {

struct JourneyScreenshots : JourneyFixture {
    void SetUp() override {
        // The folder is read before the base set-up, so a skipped run opens no database.
        // GTEST_SKIP() returns from here and the test body does not run, but TearDown() still
        // does; it copes because resetting an empty harness does nothing.
        folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
        JourneyFixture::SetUp();
        utils::AssetManifestCache::setBundleFolder(tt::binDir() + QStringLiteral("/data"));
    }
    void save(const QString& name) {
        // Lets pending layout and painting happen, so the grab shows the settled screen.
        tt::pump(350);
        EXPECT_TRUE(harness->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
    QString folder;
};

} // namespace

// Walks two learners through all eight pages at two window widths, which gives 4 x 8 = 32
// pictures. The scores are set through the notifier, so the pages show filled fields.
TEST_F(JourneyScreenshots, EveryPage) {
    struct Run {
        const char* learner;
        int grade;
        const char* language;
        QSize size;
    };
    const Run runs[] = {{"thandi", 4, "English", {1280, 720}},
                        {"pieter", 3, "Afrikaans", {1280, 720}},
                        {"thandi", 4, "English", {900, 720}},
                        {"pieter", 3, "Afrikaans", {900, 720}}};
    for (const Run& r : runs) {
        const QString learner = QString::fromLatin1(r.learner);
        // Each learner comes up twice in the runs, so the row is added only the first time.
        if (db.value(QStringLiteral("SELECT COUNT(*) FROM students WHERE slug = ?"), {learner})
                .toInt() == 0)
            addLearner(
                learner,
                {{QStringLiteral("name"), learner == u"thandi" ? QStringLiteral("Thandi Dlamini")
                                                               : QStringLiteral("Pieter Botha")},
                 {QStringLiteral("online_language"), QString::fromLatin1(r.language)},
                 {QStringLiteral("online_level"), QStringLiteral("4")},
                 {QStringLiteral("online_story"), QStringLiteral("MARKET")}});
        EvaluationLinearScreen* j = open(learner, r.grade, {}, r.size);
        // Grade 4 gets 85 and grade 3 gets 25.
        tt::runTask(j->notifier().updateOneMinuteReading(r.grade == 4 ? 85 : 25));
        tt::runTask(j->notifier().updateFormPerceptionInput(0, 7));
        tt::runTask(j->notifier().updateFormPerceptionInput(2, 1));
        tt::runTask(j->notifier().updateSequenceInput(0, 5));
        tt::runTask(j->notifier().updateAuditoryInput(1, 2));
        // The first run gives "thandi_g4_1280", so its first file is
        // journey_thandi_g4_1280_page0.png. Learner, grade and width are all in the name because
        // runs would otherwise overwrite each other's pictures.
        const QString tag =
            QStringLiteral("%1_g%2_%3").arg(learner).arg(r.grade).arg(r.size.width());
        for (int page = 0; page < 8; ++page) {
            goTo(j, page);
            save(QStringLiteral("journey_%1_page%2").arg(tag).arg(page));
        }
        // Closes this run's window before the next run builds its own.
        harness.reset();
    }
}

TEST_F(JourneyScreenshots, BannerAndDialogs) {
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4);
    // Makes the database refuse every update of an evaluation, which is what brings the save
    // banner up once a score is typed.
    db.exec(QStringLiteral("CREATE TRIGGER refuse_saves BEFORE UPDATE ON evaluations BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END"));
    auto* field = j->page(0)->findChild<QLineEdit*>(QStringLiteral("section-input-0"));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("25"));
    tt::waitUntil(
        [j] { return j->findChild<QWidget*>(QStringLiteral("journey-save-banner"))->isVisible(); });
    save(QStringLiteral("journey_save_banner"));
    // The trigger has to go before the retry, or that save would be refused as well and the banner
    // would stand in the dialog pictures.
    db.exec(QStringLiteral("DROP TRIGGER refuse_saves"));
    j->retrySave();
    tt::pump(100);
    j->startNewEvaluation();
    save(QStringLiteral("journey_start_new_dialog"));
    // The first dialog is closed before the second is asked for, so each picture shows one dialog.
    harness->widget()->findChild<QPushButton*>(QStringLiteral("journey-dialog-cancel"))->click();
    tt::pump(50);
    j->saveAndExit();
    save(QStringLiteral("journey_save_exit_dialog"));
}
