/*
 * Drives the report card screen from a chip click to a stored PDF, with fake servers answering its
 * requests and a real local database behind it. Each widget test builds a Generation fixture,
 * seeds assessments, opens the screen in a harness and then works by polling: wait for a widget,
 * click it, wait for the snack bar text, and only then read the records. Assessments come from the
 * local database or from the evaluation server, and the finished reports are read back from the
 * report card server. Session scope changes are process-wide state, so the fixture resets them
 * when it is made and when it is destroyed. Two plain tests at the start check the draft input and
 * the learner fields without any widgets.
 */
#include "app/auth/token_store.h"
#include "app/core/errors.h"
#include "app/core/preferences.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_generation.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"
#include "app/screens/evaluation/report_card_details_dialog.h"
#include "app/screens/report_cards/report_card_screen.h"
#include "app/screens/report_cards/report_review_dialog.h"
#include "app/services/scope_changes.h"
#include "app/ui/snack_bar.h"
#include "plugins/memory_secure_storage.h"
#include "plugins/share.h"
#include "tests/evaluation/evaluation_services_fixture.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/report_cards/report_pdf_tools.h"
#include "tests/support/coro.h"
#include "tests/support/evaluation_server/evaluation_server.h"
#include "tests/support/temp_database.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_card;
using evaluation::EvaluationSession;
using report_cards::ReportCardRecord;

namespace {

// The one sync scope this fixture knows; resolveSyncScope returns it for every call, so the scope
// itself stays the same even while a test announces a session change.
const QString kGenerationScope = QStringLiteral(R"(["u-1","t-1","c-1"])");

// Thandi's report area over the report card server and the evaluation server behind one fake
// gateway, her assessments saved in a real database, and her lessons as results whose online
// half can be held back.
struct Generation : test::ReportCardFixture {
    // Second server beside the inherited `cards`; answer() decides by path which of the two gets a
    // request.
    evaluations::EvaluationServer evaluations;
    // Shared by both token stores in makeService(), so the token the constructor inserts is there
    // for the evaluation client and the student client alike.
    std::shared_ptr<plugins::MemorySecureStorage> storage =
        std::make_shared<plugins::MemorySecureStorage>();
    std::shared_ptr<Preferences> store = makeMemoryPreferences();
    QTemporaryDir folder;
    // Must stay above `local`: members are initialised in declaration order and `local` is built
    // from db.helper(). They are destroyed in reverse, so the fixture lets go of `local` before
    // the database.
    test::TempDatabase db;
    evaluation::test::PublishingFixture publishing;
    std::shared_ptr<evaluation::EvaluationLocalDb> local =
        std::make_shared<evaluation::EvaluationLocalDb>(db.helper());
    // Null by default, and then the online results answer at once. A test that sets a gate holds
    // back the cloudRows calls that start after that, until the gate is opened.
    std::shared_ptr<async::Gate> cloudGate;

    // Built in a member initialiser that uses `repo` from the base and `store` from above, so both
    // must already exist at this point. The callbacks capture `this`, or `store` as a raw pointer,
    // so the providers must not be used after the fixture is gone.
    std::shared_ptr<report_cards::ReportCardProviders> providers =
        std::make_shared<report_cards::ReportCardProviders>([this] {
            report_cards::ReportCardProviderDeps d;
            d.repository = repo;
            d.preferences = store.get();
            d.resolveSyncScope = []() -> QCoro::Task<std::optional<QString>> {
                co_return kGenerationScope;
            };
            // One reading lesson at 92 words per minute, whatever slug is asked for. The online
            // and home lists stay empty, so this row is all the lesson progress a report can draw
            // on.
            d.results.localRows = [](QString) -> QCoro::Task<db::SqlRows> {
                co_return db::SqlRows{QVariantMap{{"id", 1},
                                                  {"student_slug", "thandi"},
                                                  {"type", "reading"},
                                                  {"session_id", "s1"},
                                                  {"reading_wpm", 92},
                                                  {"date_taken", "2026-03-01T09:00:00Z"}}};
            };
            d.results.cloudRows = [this](QString) -> QCoro::Task<db::SqlRows> {
                // The gate is copied into the coroutine, which keeps it alive through the wait
                // even if the fixture's pointer is replaced meanwhile. It is looked up when the
                // call runs, not when the providers are built.
                if (const auto gate = cloudGate) {
                    auto wait = gate->wait();
                    co_await std::move(wait);
                }
                co_return db::SqlRows{};
            };
            d.results.homeRows = [](QString) -> QCoro::Task<QList<Json>> { co_return {}; };
            d.limits = report_cards::SectionLimits{std::chrono::milliseconds(4000),
                                                   std::chrono::milliseconds(4000)};
            return d;
        }());

    // The reset comes first so that a session change announced by an earlier test cannot reach
    // this one. The token and the server fallback are in place before open() can build a screen
    // that sends requests.
    Generation() {
        SessionScopeChanges::resetForTests();
        storage->values.insert(token_keys::nodeToken, QStringLiteral("staff.jwt"));
        server.fallback([this](const test::RecordedRequest& r) { return answer(r); });
        // Grade 4 is the default for the learner; a test that needs an ungraded learner calls
        // setStudent again before opening the screen.
        evaluations.setStudent("thandi", {4, "Grade 4", "thandi"});
    }
    ~Generation() {
        // A coroutine may still be suspended in cloudRows, for instance when an assertion ended
        // the test early. Opening the gate lets it finish while the members it refers to still
        // exist.
        if (cloudGate)
            cloudGate->open();
        // The condition is never true, so this is a plain wait of 300 ms that gives pending work
        // time to end before the members are destroyed.
        test::waitUntil([] { return false; }, 300);
        SessionScopeChanges::resetForTests();
    }

    // Serves both back ends from one address: the evaluation server is asked first whether it
    // handles the path, and everything else goes to the report card server.
    test::FakeResponse answer(const test::RecordedRequest& r) {
        // The path is cut at the first question mark, so "/report-cards?x=1" is matched as
        // "/report-cards". The query is passed on separately.
        const QString path = r.rawTarget.section(u'?', 0, 0);
        QList<QPair<QString, QString>> query;
        // Names and values are percent-decoded here, so the servers compare plain text; a pair
        // list keeps repeated names.
        for (const auto& [k, v] : r.query.queryItems(QUrl::FullyDecoded))
            query.append({k, v});
        test::FakeResponse out;
        if (evaluations::EvaluationServer::handles(path)) {
            const evaluations::Reply reply = evaluations.handle(r.method, path, query, r.body);
            out.status = reply.status;
            out.headers = reply.headers;
            out.body = reply.body;
            return out;
        }
        // Each report card request is answered as this same staff member, without reading the
        // request's own credentials. canManage is what makes the generator chips show up, so
        // changing it would leave generationStart() waiting in vain.
        reportcards::Caller caller;
        caller.bearer = QStringLiteral("staff.jwt");
        caller.canManage = true;
        caller.name = QStringLiteral("Ms Dube");
        const reportcards::Reply reply = cards.handle(r.method, path, query, r.body, caller);
        out.status = reply.status;
        out.headers = reply.headers;
        out.body = reply.body;
        return out;
    }

    // Blocks until the row is written, so an assessment saved before open() is there for the first
    // listing.
    void saveSession(const EvaluationSession& s) { test::runTask(local->saveSession(s)); }

    // An assessment for the learner at grade 4 with English as its own language. An empty
    // description makes the picker mark it "missing description"; `skills` set to false leaves the
    // four skill totals unset, which the skills test refuses.
    static EvaluationSession session(const char* id, const char* description, bool skills = true) {
        EvaluationSession s =
            EvaluationSession::initial(QString::fromLatin1(id), QStringLiteral("thandi"), 4,
                                       evaluation::AppLanguage::en)
                .copyWith({.studentName = QStringLiteral("Thandi Dlamini"),
                           .gradedReadingSpeed = 80.0,
                           .comprehensionScore = 60.0,
                           .infoFeedback = QString::fromUtf8(description)});
        // copyWith returns a changed copy, so the result has to be assigned back.
        if (skills)
            s = s.copyWith({.formPerceptionTotal = 15,
                            .sequenceTotal = 18,
                            .auditoryTotal = 30,
                            .spacialRelationsTotal = 12});
        return s;
    }

    // Adds an evaluation that exists on the server and not in the local database. It carries all
    // four skill scores but no description, so the picker lists it as missing one. A null grade
    // with an empty language gives the entry that cannot be offered.
    void addRemote(const std::string& name, std::optional<int> grade, const std::string& language) {
        evaluations::RemoteEvaluation e;
        e.fields = {{"name", name},         {"language", language},    {"one_minute_reading", 60},
                    {"speed_reading", 110}, {"comprehension", 70},     {"form_perception", 15},
                    {"sequence", 18},       {"spacial_relations", 12}, {"auditory", 30}};
        e.grade = grade;
        evaluations.add("thandi", e);
    }

    // Wires the real services to the fake servers, the temporary folder and the fixture's
    // database. It depends on the inherited config() and links() to point both clients at the test
    // server.
    std::shared_ptr<report_cards::ReportManagementService> makeService() {
        evaluation::CorvantaStudentApi::Options c;
        c.config = config();
        c.links = links();
        c.tokens = std::make_shared<TokenStore>(storage);
        c.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        evaluation::EvaluationRemoteApi::Options e;
        e.config = config();
        e.links = links();
        e.tokens = std::make_shared<TokenStore>(storage);
        // Captures the folder's path by value, so this callback does not need the fixture itself.
        e.reportFolders = [d = folder.path()] { return QStringList{d}; };
        report_cards::ReportManagementDeps d;
        d.repository = repo;
        d.corvanta = std::make_shared<evaluation::CorvantaStudentApi>(std::move(c));
        d.files = files();
        d.evaluationReports = std::make_shared<report_cards::CorvantaReportService>(
            std::make_shared<evaluation::EvaluationRemoteApi>(std::move(e)));
        report_cards::ReportDocumentOptions documents;
        documents.bundleFolder = test::bundleFolder();
        // Both document services read from the same bundle folder, which open() also gives to the
        // screen.
        d.readingReports = std::make_shared<report_cards::TessalyReadingReportService>(documents);
        d.skillsTests = std::make_shared<report_cards::TessalyReadingSkillsTestService>(documents);
        // The shared pointer is copied into the callback, so the database object lives as long as
        // the service that may still list from it.
        const auto db = local;
        d.localSessions = [db](QString slug) -> QCoro::Task<QList<EvaluationSession>> {
            auto list = db->listForStudent(std::move(slug));
            co_return co_await std::move(list);
        };
        // The service loads lessons through the same providers as the screen. That is why a closed
        // cloudGate stalls a report while it is being built.
        const auto p = providers;
        d.results = [p](QObject* owner, const QString& slug, report_cards::ResultsHandler on,
                        std::function<void()> onEnd) {
            return p->loadReportCardResults(owner, slug, std::move(on), std::move(onEnd));
        };
        return std::make_shared<report_cards::ReportManagementService>(std::move(d));
    }

    // Keeps file work inside the temporary folder and replaces the desktop actions: opening
    // reports success without starting anything, sharing is unavailable and revealing does
    // nothing. The folder callbacks capture `this`, so the fixture must outlive their use.
    std::shared_ptr<report_cards::ReportCardFileService> files() {
        report_cards::ReportCardFileService::Dependencies d;
        d.downloadsFolder = [this] { return folder.filePath(QStringLiteral("Downloads")); };
        d.documentsFolder = [this] { return folder.filePath(QStringLiteral("Documents")); };
        d.openWithDesktop = [](const QString&) { return true; };
        d.share = std::make_shared<plugins::UnavailableSharePlugin>();
        d.reveal = [](QString) -> QCoro::Task<void> { co_return; };
        return std::make_shared<report_cards::ReportCardFileService>(d);
    }

    int servicesMade = 0;
    // Returns a screen without a parent; each test hands it to a WidgetHarness right away. Seed
    // data and queued server answers before calling this, since the screen may start loading at
    // once. With no language given, the tests expect English texts.
    ReportCardScreen* open(const QString& language = {}) {
        auto s = std::make_shared<ReportCardScreenServices>();
        s->providers = providers;
        const auto p = providers;
        s->learner.openCache = [p](QString slug) { return p->openCache(slug); };
        s->learner.localStudent = [](QString) -> QCoro::Task<std::optional<QVariantMap>> {
            // The learner's name here is the one looked for in the finished PDF. The level is text
            // in this row, while another test passes it as a number.
            std::optional<QVariantMap> row = QVariantMap{{"slug", "thandi"},
                                                         {"name", "Thandi Dlamini"},
                                                         {"online_level", "4"},
                                                         {"franchise_name", "Hillcrest"}};
            co_return row;
        };
        s->learner.cloudSettings = [](QString) -> QCoro::Task<std::optional<Json>> {
            co_return std::nullopt;
        };
        s->deleteResult = [](QString, QVariantMap) -> QCoro::Task<int> { co_return 0; };
        s->files = files();
        auto saved = std::make_shared<evaluation::SavedEvaluationServices>();
        saved->evaluation = std::make_shared<evaluation::EvaluationProviders>(
            local, std::make_shared<evaluation::EvaluationSyncService>(
                       local, publishing.api(), test::applicationLinks().scope));
        s->evaluations = saved;
        std::shared_ptr<report_cards::ReportManagementService> shared;
        // The service is made on the first call and handed out again afterwards. The lambda keeps
        // the pointer in its own captured copy, which it assigns to, hence `mutable`.
        s->reports = [this, shared]() mutable {
            ++servicesMade;
            if (!shared)
                shared = makeService();
            return shared;
        };
        s->documentBundle = test::bundleFolder();
        auto* screen = new ReportCardScreen(s, QStringLiteral("thandi"), language);
        // The generator chips and the shared report actions used below are reached in this
        // segment.
        screen->setSegment(QStringLiteral("shared"));
        return screen;
    }

    // Asks through the repository, so the result is the client's view of the records; tests that
    // want the server's own copy use `cards` directly.
    QList<ReportCardRecord> records() {
        return test::runTask(repo->listForStudent(QStringLiteral("thandi"))).records;
    }
};

// Gives an empty text while no snack bar host exists, so it can be polled from the start without a
// null check.
QString generationNotice(const test::WidgetHarness& h) {
    auto* notices = h.widget()->findChild<ui::SnackBarHost*>();
    return notices ? notices->currentText() : QString();
}

// Searches from the window and not just the harness widget, so dialogs belonging to that window
// are found too. Hidden widgets match as well, so a non-null result does not mean the user can see
// it.
template <class W> W* generationChild(const test::WidgetHarness& h, const char* name) {
    return h.widget()->window()->findChild<W*>(QString::fromLatin1(name));
}

// Waits until the button is visible and enabled, then clicks it once: the click happens inside the
// condition, which returns true straight after. The button is looked up on every round because the
// screen may replace it while loading.
bool generationClick(const test::WidgetHarness& h, const char* name) {
    return test::waitUntil([&] {
        auto* b = generationChild<QPushButton>(h, name);
        if (!b || !b->isVisible() || !b->isEnabled())
            return false;
        b->click();
        return true;
    });
}

// The managers' chips appear once the server has answered with canManage.
bool generationStart(const test::WidgetHarness& h, const char* chip) {
    return generationClick(h, chip);
}

// Fills the create dialog and continues.
bool generationCreate(const test::WidgetHarness& h, const QString& title, const QString& term,
                      const QString& year, bool approve) {
    QLineEdit* t = nullptr;
    // The title field stands for the whole dialog: once it is found, the other fields are used
    // without a check.
    if (!test::waitUntil(
            [&] { return (t = generationChild<QLineEdit>(h, "report-create-title")); }))
        return false;
    t->setText(title);
    generationChild<QLineEdit>(h, "report-create-term")->setText(term);
    generationChild<QLineEdit>(h, "report-create-year")->setText(year);
    generationChild<QCheckBox>(h, "report-create-approve")->setChecked(approve);
    // True means that Continue was clicked, not that the input was accepted or a report made.
    // Callers still have to wait for the notice or look at the dialog.
    return generationClick(h, "report-create-continue");
}

std::optional<ReportCardRecord> generationTitled(const QList<ReportCardRecord>& records,
                                                 const QString& t) {
    // The first exact match wins. Each test makes at most one report per title in a fresh fixture,
    // so the title is enough to find it.
    for (const ReportCardRecord& r : records)
        if (r.title == t)
            return r;
    return std::nullopt;
}

} // namespace

TEST(ReportCardDraftInput, ReadsTheCreateDialogsTexts) {
    struct Case {
        const char* title;
        const char* term;
        const char* year;
        std::optional<QString> wantTitle;
        std::optional<QString> wantTerm;
        std::optional<int> wantYear;
    };
    // The first row is trimmed on all three fields, so " 2026 " becomes 2026. In the third, a
    // blank term and the year "20x5" are dropped, yet a draft is still made: the title is the one
    // field that can stop it.
    const Case cases[] = {
        {"  Term report ", " 2 ", " 2026 ", QStringLiteral("Term report"), QStringLiteral("2"),
         2026},
        {"   ", "2", "2026", std::nullopt, std::nullopt, std::nullopt}, // blank title: stays open
        {"Report", "   ", "20x5", QStringLiteral("Report"), std::nullopt, std::nullopt},
        {"Report", "", "", QStringLiteral("Report"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        const auto d = report_cards::reportCardDraftInput(
            QStringLiteral("reading-report"), QString::fromLatin1(c.title),
            QString::fromLatin1(c.term), QString::fromLatin1(c.year), true);
        // A missing draft is a passing result for the blank title, so presence is compared first
        // and the field checks are skipped for that row.
        ASSERT_EQ(d.has_value(), c.wantTitle.has_value());
        if (!d)
            continue;
        EXPECT_EQ(d->title, *c.wantTitle);
        EXPECT_EQ(d->term, c.wantTerm);
        EXPECT_EQ(d->year, c.wantYear);
        EXPECT_EQ(d->source, QStringLiteral("tessaly_generate"));
        EXPECT_EQ(d->reportType, QStringLiteral("reading-report"));
    }
}

TEST(ReportCardGeneration, TheLearnersCentreAndGradeComeFromTheFirstFieldThatHasThem) {
    const std::optional<QVariantMap> centre =
        QVariantMap{{"name", " "}, {"franchise_name", "Hill"}};
    const std::optional<QVariantMap> learner = QVariantMap{
        {"institution_name", "Inst"}, {"online_level", 5}, {"birth_date", "2016-05-01"}};
    EXPECT_EQ(report_cards::generatorCentreName(centre, learner, "Session"),
              QStringLiteral("Hill"));
    // Without a centre the learner's institution_name is used, ahead of the session's text.
    EXPECT_EQ(report_cards::generatorCentreName(std::nullopt, learner, "Session"),
              QStringLiteral("Inst"));
    // With neither row the session's text is the last resort, and it is trimmed.
    EXPECT_EQ(report_cards::generatorCentreName(std::nullopt, std::nullopt, " Session "),
              QStringLiteral("Session"));
    const report_cards::ReportStudent s =
        report_cards::generatorStudent(QStringLiteral("thandi"), QStringLiteral("Thandi"), learner,
                                       QStringLiteral("a.png"), QStringLiteral("Hill"));
    // online_level is the number 5 in the row and comes out as the text "5".
    EXPECT_EQ(s.grade(), QStringLiteral("5"));
    EXPECT_EQ(s.dateOfBirth(), QStringLiteral("2016-05-01"));
    EXPECT_EQ(s.currentLevel(), std::nullopt);
    EXPECT_EQ(s.centreName(), QStringLiteral("Hill"));
    const report_cards::ReportStudent bare =
        report_cards::generatorStudent(QStringLiteral("thandi"), QStringLiteral("thandi"),
                                       std::nullopt, QStringLiteral("a.png"), QString());
    // With no learner row the grade stays unset and is not replaced by an empty text or a zero.
    // The avatar is unset as well in this call, although "a.png" was passed in.
    EXPECT_EQ(bare.grade(), std::nullopt);
    EXPECT_EQ(bare.avatar(), std::nullopt);
}

// Where listing ends when nothing can be offered: the picker stays shut and the line says why.
TEST(ReportCardGeneration, WithoutAUsableEvaluationTheScreenSaysWhy) {
    struct Case {
        const char* name;
        bool remoteWithoutGrade;
        const char* notice;
    };
    const Case cases[] = {
        {"none", false,
         "No evaluations available. Sync a Corvanta evaluation or save a Tessaly assessment "
         "first."},
        {"ungraded", true, "Some evaluations need a recorded grade and language: Intake 2026."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row, so the learner and evaluations of one case do not reach the
        // next.
        Generation f;
        if (c.remoteWithoutGrade) {
            // Replaces the learner at grade 4 from the constructor, so neither the learner nor the
            // evaluation has a grade to offer.
            f.evaluations.setStudent("thandi", {std::nullopt, std::nullopt, "thandi"});
            f.addRemote("Intake 2026", std::nullopt, "");
        }
        auto* screen = f.open();
        test::WidgetHarness h(screen);
        ASSERT_TRUE(generationStart(h, "report-generate-reading"));
        EXPECT_TRUE(test::waitUntil([&] {
            return generationNotice(h) == QString::fromUtf8(c.notice);
        })) << generationNotice(h).toStdString();
        // Checked after the notice has appeared, when listing is over; any earlier, a missing row
        // would prove nothing.
        EXPECT_EQ(generationChild<QPushButton>(h, "report-info-pick-row"), nullptr);
        EXPECT_TRUE(screen->generatorSources().isEmpty());
    }
}

TEST(ReportCardGeneration, AFailingRemoteListStillOffersTheSavedAssessment) {
    Generation f;
    f.saveSession(Generation::session("e-1", "Reads with growing confidence."));
    // Queued before the screen opens, since it is used up by the next learner call. The saved
    // assessment does not come from that server and must still reach the picker.
    f.evaluations.answerNextLearnerCall(
        evaluations::Reply::json(503, evaluations::Json{{"message", "Evaluations are resting."}}));
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(generationStart(h, "report-generate-reading"));
    QPushButton* row = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (row = generationChild<QPushButton>(h, "report-info-pick-row")); }));
    // The error is shown beside the picker and does not replace it. The comparison stops at the
    // prefix, leaving the rest of the message free.
    EXPECT_TRUE(generationNotice(h).startsWith(u"Load Corvanta evaluations: "))
        << generationNotice(h).toStdString();
    EXPECT_TRUE(row->text().contains(u"Scientific • "));
    // This session was saved with a description, so its row must not carry the mark.
    EXPECT_FALSE(row->text().contains(u"missing description"));
}

// Each generated document as the server keeps it, and the PDF read back as a reader would.
TEST(ReportCardGeneration, AGeneratedReportIsStoredAsADraftOrSharedWithParents) {
    struct Case {
        const char* chip;
        bool approve;
        const char* year;
        std::optional<qint64> storedYear;
        const char* notice;
        const char* type;
        const char* inPdf;
    };
    // `approve` decides two things at once: the wording of the notice and whether parents can see
    // the record. The first row also shows that the unreadable year "20x5" does not stop the
    // report; it is stored with no year.
    const Case cases[] = {
        {"report-generate-reading", false, "20x5", std::nullopt,
         "Tessaly reading report generated as draft.", "reading-report", "Term report"},
        {"report-generate-reading", true, "2026", 2026,
         "Tessaly reading report generated and published.", "reading-report", "Term report"},
        {"report-generate-skills", true, "2026", 2026,
         "Tessaly reading skills test generated and published.", "reading-skills-test",
         "Term report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + (c.approve ? " shared" : " draft"));
        Generation f;
        f.saveSession(Generation::session("e-1", "Reads with growing confidence."));
        auto* screen = f.open();
        test::WidgetHarness h(screen);
        ASSERT_TRUE(generationStart(h, c.chip));
        ASSERT_TRUE(generationClick(h, "report-info-pick-row"));
        ASSERT_TRUE(generationCreate(h, QStringLiteral("Term report"), QStringLiteral("2"),
                                     QString::fromLatin1(c.year), c.approve));
        // The notice is the sign that the report has been stored, so the records are read only
        // after it. Building the PDF takes longer than a widget update, hence the wait of up to
        // 20000 ms.
        ASSERT_TRUE(test::waitUntil(
            [&] { return generationNotice(h) == QString::fromUtf8(c.notice); }, 20000))
            << generationNotice(h).toStdString();
        const std::optional<ReportCardRecord> made = generationTitled(f.records(), "Term report");
        ASSERT_TRUE(made.has_value());
        EXPECT_EQ(made->reportType, QString::fromLatin1(c.type));
        EXPECT_EQ(made->year, c.storedYear);
        EXPECT_EQ(made->term, QStringLiteral("2"));
        EXPECT_EQ(made->visibleToParents, c.approve);
        EXPECT_TRUE(made->reviewManaged);
        // A report from a saved assessment points back to it by its local session id. One made
        // from a synced evaluation carries an evaluation slug instead.
        EXPECT_EQ(made->sourceSessionId, QStringLiteral("e-1"));
        EXPECT_EQ(made->source, QStringLiteral("tessaly_generate"));
        // Looks at the server's own record to show that the description was sent along as the
        // review field "feedback", besides being used for the document.
        const std::optional<Json> stored = f.cards.record("thandi", made->id.toStdString());
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->value("reviewFields", Json::object()).value("feedback", ""),
                  "Reads with growing confidence.");
        const std::optional<QByteArray> pdf = f.cards.file(made->id.toStdString());
        ASSERT_TRUE(pdf.has_value());
        // An assertion and not an expectation, because the PDF reader below needs a real document
        // to parse.
        ASSERT_TRUE(pdf->startsWith("%PDF"));
        const test::PdfOnDisk doc(*pdf);
        EXPECT_TRUE(doc.flatText().contains(QString::fromLatin1(c.inPdf)));
        EXPECT_TRUE(doc.flatText().contains(u"Thandi Dlamini"));
    }
}

TEST(ReportCardGeneration, ABlankTitleKeepsTheCreateDialogOpen) {
    Generation f;
    f.saveSession(Generation::session("e-1", "Reads with growing confidence."));
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(generationStart(h, "report-generate-reading"));
    ASSERT_TRUE(generationClick(h, "report-info-pick-row"));
    // This succeeds because Continue was clicked; the blank title is turned down after that click.
    ASSERT_TRUE(generationCreate(h, QStringLiteral("   "), {}, QStringLiteral("2026"), false));
    // Nothing is expected to happen, so there is nothing to wait for. The fixed 200 ms gives a
    // wrongly closed dialog or a wrongly sent request time to show up.
    test::waitUntil([] { return false; }, 200);
    auto* title = generationChild<QLineEdit>(h, "report-create-title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    // The chip has already settled the type, so the dialog shows it preselected and locked.
    EXPECT_EQ(generationChild<QComboBox>(h, "report-create-type")->currentData(),
              QStringLiteral("reading-report"));
    EXPECT_FALSE(generationChild<QComboBox>(h, "report-create-type")->isEnabled());
    EXPECT_EQ(f.cards.count(QStringLiteral("POST"), QStringLiteral("/report-cards")), 0);
    // The dialog is still open here, so it is cancelled before the harness and the fixture go
    // away.
    ASSERT_TRUE(generationClick(h, "report-create-cancel"));
}

TEST(ReportCardGeneration, AReadingReportAsksForTheDescriptionFirst) {
    Generation f;
    // The empty description is what sends this pick to the editor before the create dialog.
    f.saveSession(Generation::session("e-1", ""));
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(generationStart(h, "report-generate-reading"));
    QPushButton* row = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (row = generationChild<QPushButton>(h, "report-info-pick-row")); }));
    EXPECT_TRUE(row->text().endsWith(u" • missing description"));
    row->click();
    // The editor, not the create dialog.
    evaluation::ReportCardDetailsForm* form = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        form = h.widget()->window()->findChild<evaluation::ReportCardDetailsForm*>();
        return form && form->isVisible();
    }));
    // Until the description is saved there is no create dialog at all, not even a hidden one.
    EXPECT_EQ(generationChild<QLineEdit>(h, "report-create-title"), nullptr);
    form->comment()->setPlainText(QStringLiteral("Now reads aloud."));
    ASSERT_TRUE(generationClick(h, "report-card-details-save"));
    ASSERT_TRUE(generationCreate(h, QStringLiteral("Term report"), QStringLiteral("2"),
                                 QStringLiteral("2026"), false));
    ASSERT_TRUE(test::waitUntil(
        [&] { return generationNotice(h) == u"Tessaly reading report generated as draft."; },
        20000))
        << generationNotice(h).toStdString();
    // An edit to a saved assessment is written back to the local database, so it outlasts this
    // report. The edited text must also reach the PDF, as checked below.
    EXPECT_EQ(test::runTask(f.local->loadSession("e-1"))->infoFeedback(),
              QStringLiteral("Now reads aloud."));
    const std::optional<ReportCardRecord> made = generationTitled(f.records(), "Term report");
    ASSERT_TRUE(made.has_value());
    const test::PdfOnDisk doc(*f.cards.file(made->id.toStdString()));
    EXPECT_TRUE(doc.flatText().contains(u"Now reads aloud."));
}

TEST(ReportCardGeneration, ASkillsTestWithoutItsFourScoresSaysWhatIsMissing) {
    Generation f;
    // Saved with a description but without the four skill totals, so the missing scores are the
    // obstacle here.
    f.saveSession(Generation::session("e-1", "Reads.", false));
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(generationStart(h, "report-generate-skills"));
    ASSERT_TRUE(generationClick(h, "report-info-pick-row"));
    // The dialog accepts its input as usual, and the scores are checked after Continue. That is
    // why the failure arrives as a notice and not in the picker.
    ASSERT_TRUE(generationCreate(h, QStringLiteral("Skills"), {}, QStringLiteral("2026"), true));
    EXPECT_TRUE(test::waitUntil([&] {
        return generationNotice(h) ==
               u"Generate Reading Skills Test: Complete the four reading-skills scores in the "
               u"evaluation first. Missing scores will not be filled with zero.";
    })) << generationNotice(h).toStdString();
    // Refusing must come before storing: no record with this title may exist, not even a draft.
    EXPECT_FALSE(generationTitled(f.records(), "Skills").has_value());
}

TEST(ReportCardGeneration, ACentreSwitchWhileBuildingStoresNothing) {
    Generation f;
    f.saveSession(Generation::session("e-1", "Reads with growing confidence."));
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(generationStart(h, "report-generate-reading"));
    ASSERT_TRUE(generationClick(h, "report-info-pick-row"));
    // Taken before the report is started, so that the count at the end shows whether anything was
    // added.
    const int before = int(f.records().size());
    f.cloudGate = std::make_shared<async::Gate>(); // the lesson progress waits
    ASSERT_TRUE(
        generationCreate(h, QStringLiteral("Term report"), {}, QStringLiteral("2026"), true));
    // The progress text shows that the build has begun under the old account. Announcing the
    // change any sooner would test a start after the switch, not a switch during the work.
    ASSERT_TRUE(test::waitUntil(
        [&] { return generationNotice(h) == u"Generating Tessaly reading report..."; }));
    // The change has to come before the gate opens; in the other order the build could finish and
    // store its report while the old account was still active.
    SessionScopeChanges::sessionChanged(true);
    f.cloudGate->open();
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return generationNotice(h) ==
                   u"Generate Reading Report: The active account changed. Reopen "
                   u"reports from the current Centre.";
        },
        20000))
        << generationNotice(h).toStdString();
    // The notice alone would not prove this: the report must also be absent from the server's
    // list.
    EXPECT_EQ(int(f.records().size()), before);
}

TEST(ReportCardGeneration, ASyncedEvaluationIsOfferedWithItsNameAndLinkedToTheReport) {
    Generation f;
    f.addRemote("Intake 2026", 4, "english");
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(generationStart(h, "report-generate-skills"));
    QPushButton* row = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (row = generationChild<QPushButton>(h, "report-info-pick-row")); }));
    // The evaluation's own name is the first line of the row and its sync state starts the second.
    EXPECT_TRUE(row->text().startsWith(u"Intake 2026\nSynced with Corvanta"))
        << row->text().toStdString();
    row->click();
    ASSERT_TRUE(generationCreate(h, QStringLiteral("Skills"), {}, QStringLiteral("2026"), false));
    ASSERT_TRUE(test::waitUntil(
        [&] { return generationNotice(h) == u"Tessaly reading skills test generated as draft."; },
        20000))
        << generationNotice(h).toStdString();
    const std::optional<ReportCardRecord> made = generationTitled(f.records(), "Skills");
    ASSERT_TRUE(made.has_value());
    // There is no saved session behind this report, so the link is the evaluation slug and the
    // session id stays unset.
    EXPECT_TRUE(made->sourceEvaluationSlug.has_value());
    EXPECT_FALSE(made->sourceSessionId.has_value());
    EXPECT_FALSE(made->visibleToParents);
}

// A synced evaluation's entries live only in the screen's list until a report carries them.
TEST(ReportCardGeneration, EditedSyncedEntriesStayInTheListUntilItIsReadAgain) {
    Generation f;
    f.addRemote("Intake 2026", 4, "english");
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    // Another way in than the two generator chips: picking a row here opens the editor for its
    // entries.
    ASSERT_TRUE(generationStart(h, "report-info-button"));
    QPushButton* row = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (row = generationChild<QPushButton>(h, "report-info-pick-row")); }));
    EXPECT_TRUE(row->text().endsWith(u" • missing description"));
    row->click();
    evaluation::ReportCardDetailsForm* form = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        form = h.widget()->window()->findChild<evaluation::ReportCardDetailsForm*>();
        return form && form->isVisible();
    }));
    form->comment()->setPlainText(QStringLiteral("Kept for the report."));
    // Remembered before saving, so that the comparison further down can show that the save sent
    // nothing to the server.
    const int sends = f.evaluations.evaluationsOf("thandi").front().revision;
    ASSERT_TRUE(generationClick(h, "report-card-details-save"));
    // On to the create dialog; cancelled there.
    ASSERT_TRUE(generationClick(h, "report-create-cancel"));
    const QList<EvaluationSession> listed = screen->generatorSources().sessions();
    // Exactly one entry: the edit changed the listed evaluation in place and did not add a second
    // one.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().infoFeedback(), QStringLiteral("Kept for the report."));
    // The edited entry still counts as synced, so it is not mistaken for an assessment saved on
    // this computer.
    EXPECT_TRUE(screen->generatorSources().find(listed.first().id())->synced);
    // Nothing was written on this computer or sent.
    EXPECT_TRUE(test::runTask(f.local->listForStudent(QStringLiteral("thandi"))).isEmpty());
    EXPECT_EQ(f.evaluations.evaluationsOf("thandi").front().revision, sends);
    // The next listing reads the evaluation afresh.
    ASSERT_TRUE(generationStart(h, "report-generate-reading"));
    // The row from the first listing may still be found or may already be gone, so `row` is
    // fetched again on each round. The returning "missing description" mark is the proof that the
    // unsent edit was dropped.
    ASSERT_TRUE(test::waitUntil([&] {
        row = generationChild<QPushButton>(h, "report-info-pick-row");
        return row && row->isVisible() && row->text().endsWith(u" • missing description");
    }));
}

TEST(ReportCardGeneration, InAfrikaansTheGeneratorsAndTheirDialogSpeakIt) {
    Generation f;
    f.saveSession(Generation::session("e-1", "Lees goed."));
    // The session itself is stored with English as its language, so the Afrikaans texts below show
    // that the labels follow the screen's language and not the assessment's.
    auto* screen = f.open(QStringLiteral("af"));
    test::WidgetHarness h(screen);
    QPushButton* chip = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (chip = generationChild<QPushButton>(h, "report-generate-skills")); }));
    EXPECT_TRUE(chip->text().contains(u"Skep vaardigheidstoets")) << chip->text().toStdString();
    ASSERT_TRUE(generationClick(h, "report-generate-reading"));
    QPushButton* row = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (row = generationChild<QPushButton>(h, "report-info-pick-row")); }));
    EXPECT_TRUE(row->text().contains(u"Wetenskaplik • ")) << row->text().toStdString();
    row->click();
    QLabel* heading = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (heading = generationChild<QLabel>(h, "report-create-heading")); }));
    EXPECT_EQ(heading->text(), QStringLiteral("Skep gedeelde rapportkaart"));
    EXPECT_EQ(generationChild<QPushButton>(h, "report-create-continue")->text(),
              QStringLiteral("Gaan voort"));
    // Only the texts matter here; cancelling ends the dialog without making a report.
    ASSERT_TRUE(generationClick(h, "report-create-cancel"));
}

namespace {

// Goes through the application's top-level windows, so the dialog is found whatever its parent is.
// The visibility test skips a review that has been closed but not yet deleted.
report_cards::ReportReviewDialog* generationReview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<report_cards::ReportReviewDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

// "Generate from Corvanta" opens the review of a new evaluation report for the learner, under the
// screen's own account check.
TEST(ReportCardGeneration, FromCorvantaTheReviewOpensForANewEvaluationReport) {
    Generation f;
    f.addRemote("Intake 2026", 4, "english");
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(generationStart(h, "report-generate-corvanta"));
    report_cards::ReportReviewDialog* shown = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (shown = generationReview()) != nullptr; }));
    // The dialog is visible before its data has arrived, so the sources are read only once loading
    // has ended.
    ASSERT_TRUE(test::waitUntil([&] { return !shown->loading(); }));
    // No report yet means that the review is for a new one and was not opened on an existing
    // record.
    EXPECT_FALSE(shown->report().has_value());
    ASSERT_EQ(shown->sources().size(), 1);
    EXPECT_EQ(shown->sources().first().evaluationName, QStringLiteral("Intake 2026"));
    // Passing here first shows that the later exception is caused by the session change and not by
    // the dialog's setup.
    EXPECT_NO_THROW(shown->check());
    SessionScopeChanges::sessionChanged(true);
    // Caught by hand because the text shown to the user is compared as well as the type. If
    // check() returns normally, the failure is recorded and the test goes on to close the dialog.
    try {
        shown->check();
        ADD_FAILURE() << "the check passed after the account changed";
    } catch (const TessalyException& e) {
        EXPECT_EQ(e.userText(), report_cards::kGeneratorAccountChanged);
    }
    // The dialog may delete itself when closed, which sets this pointer to null. Either that or a
    // hidden dialog counts as closed, and the raw pointer is not used after reject().
    QPointer<QDialog> gone(shown);
    shown->reject();
    ASSERT_TRUE(test::waitUntil([&] { return gone.isNull() || !gone->isVisible(); }));
}

// Only the three managed types have a review; their type is compared as stored.
TEST(ReportCardGeneration, AReviewManagedRecordOfAnotherTypeOpensNoReview) {
    Generation f;
    // The type differs from "reading-report" only in its capitals. The record is marked as review
    // managed, so the review action is offered and the refusal has to come from the type.
    f.cards.add("thandi",
                Json{{"id", "r1"},
                     {"title", "Uploaded"},
                     {"status", "draft"},
                     {"reportType", "Reading-Report"},
                     {"reviewManaged", true}},
                reportcards::ReportCardServer::pdf(QStringLiteral("Uploaded")));
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    QAbstractButton* review = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The shared actions all have the same object name and are told apart by their actionKey
        // property.
        for (auto* b :
             h.widget()->findChildren<QAbstractButton*>(QStringLiteral("report-shared-action")))
            if (b->property("actionKey").toString() == u"review")
                review = b;
        return review != nullptr;
    }));
    review->click();
    // A fixed wait of 400 ms, since the expected outcome is that nothing opens.
    test::waitUntil([] { return false; }, 400);
    EXPECT_EQ(generationReview(), nullptr);
    // The click is ignored silently: no review, and no message either.
    EXPECT_TRUE(generationNotice(h).isEmpty()) << generationNotice(h).toStdString();
}
