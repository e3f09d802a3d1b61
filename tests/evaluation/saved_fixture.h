/*
 * Builds the setting the saved-report tests run in: a local evaluation store on a temporary
 * database, a fake remote service, and one SavedEvaluationServices object that ties them to the
 * screens. A test inserts learners and sessions first, then hosts a widget or builds a list, and
 * after that drives dialogs by object name. The service callbacks capture the world itself, so
 * changing cloudRows or revealFails in mid-test alters what the next call gives, and loads,
 * revealed and pushed record what the screens did. Calls into the store are run to their end
 * before the helper returns, while list loading and dialogs need waiting for.
 */
#pragma once

#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/features/evaluation/store/evaluation_report_list_cache.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/screens/evaluation/evaluation_report_list.h"
#include "app/screens/evaluation/evaluation_screens.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "tests/components/components_fixture.h"
#include "tests/evaluation/corvanta_fixture.h"
#include "tests/evaluation/evaluation_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

namespace tessaly::evaluation::test {

// The saved and remote evaluation screens over a temporary database and the fake evaluation
// service, on a navigator whose results and journey pages are stubs the test closes.
struct SavedWorld {
    // Declaration order matters here: store takes db.helper(), and providers take both store and
    // remote.api(), so each must be declared after what it is built from. They are destroyed in
    // the reverse order.
    tessaly::test::TempDatabase db;
    CorvantaFixture remote;
    std::shared_ptr<EvaluationLocalDb> store = std::make_shared<EvaluationLocalDb>(db.helper());
    std::shared_ptr<EvaluationProviders> providers = std::make_shared<EvaluationProviders>(
        store, std::make_shared<EvaluationSyncService>(store, remote.api(),
                                                       tessaly::test::applicationLinks().scope));
    std::shared_ptr<SavedEvaluationServices> services = std::make_shared<SavedEvaluationServices>();
    QTemporaryDir files;
    tessaly::test::Components components;
    // Counts runs of the list cache's loader, so a list served from the cache leaves it unchanged.
    int loads = 0;
    QList<QVariantMap> cloudRows;
    std::vector<QString> revealed;
    bool revealFails = false;
    std::vector<std::pair<QString, QVariantMap>> pushed; // stub pages by screen name
    std::unique_ptr<tessaly::test::WidgetHarness> harness;
    app::Navigator* nav = nullptr;

    SavedWorld() {
        tessaly::test::resetProcessState();
        SessionScopeChanges::sessionChanged(true);
        tessaly::test::runTask(store->listAll());
        // The return type is spelled out because a lambda with a deduced type would return the
        // helper by value instead of by reference.
        services->store = std::make_shared<StandardEvaluationStore>(
            [this]() -> db::DBHelper& { return db.helper(); });
        services->evaluation = providers;
        services->remoteApi = [this] { return remote.api(); };
        services->corvantaApi = [this] { return remote.corvanta(); };
        services->scope = tessaly::test::applicationLinks().scope;
        services->remoteResults = [this](QString) -> QCoro::Task<QList<QVariantMap>> {
            QList<QVariantMap> rows = cloudRows;
            co_return rows;
        };
        services->homeResults = [](QString) -> QCoro::Task<QList<QVariantMap>> { co_return {}; };
        // The path is recorded before the failure is raised, so a reveal that fails still adds an
        // entry to revealed.
        services->reveal = [this](QString path) -> QCoro::Task<void> {
            revealed.push_back(path);
            if (revealFails)
                throw std::runtime_error("no file manager");
            // This co_return is the only thing that makes the lambda a coroutine. Being one, it
            // passes the exception on through the task to whoever awaits it, not out of the call
            // itself.
            co_return;
        };
        report_cards::ReportCardFileService::Dependencies d;
        // Both folders are the same temporary directory, so exported files disappear with the
        // world.
        d.downloadsFolder = [this] { return files.path(); };
        d.documentsFolder = [this] { return files.path(); };
        d.openWithDesktop = [](const QString&) { return true; };
        services->files = std::make_shared<report_cards::ReportCardFileService>(d);
        // The loader is a plain function that hands on the task, so loads goes up as soon as the
        // cache calls it.
        services->lists = std::make_shared<EvaluationReportListCache>(
            [this](EvaluationReportListArgs args) -> QCoro::Task<QList<EvaluationSession>> {
                ++loads;
                return loadEvaluationReportList(*store, db.helper(), args);
            });
        services->learnerComponents =
            std::make_shared<widgets::LearnerComponentServices>(components.services());
        // Copies services->corvantaApi, which must therefore be set by now.
        services->centreEvaluationApiProvider =
            std::make_shared<CentreEvaluationApiProvider>(services->corvantaApi);
        services->check();
    }
    // The widgets go first, while the services, store and database they use still exist, and
    // before the process state is reset under them.
    ~SavedWorld() {
        harness.reset();
        tessaly::test::resetProcessState();
    }

    // An empty number or level is stored as NULL, not as an empty string. Grade 4 and English are
    // fixed.
    void learner(const QString& slug, const QString& name, const QString& centre,
                 const QString& number = {}, const QString& onlineLevel = {}) {
        db.exec(QStringLiteral("INSERT INTO students (name, school_grade, slug, studentNumber, "
                               "learning_language, franchise_id, online_level) VALUES (?, '4', ?, "
                               "?, 'en', ?, ?)"),
                {name, slug, number.isEmpty() ? QVariant() : QVariant(number), centre,
                 onlineLevel.isEmpty() ? QVariant() : QVariant(onlineLevel)});
    }
    // A saved session of a learner, changed so.
    EvaluationSession save(const QString& id, const QString& learner,
                           EvaluationSession::Changes changes = {}) {
        // The learner key is stored as given, so a test can pass a slug, a learner number or a key
        // that no learner has.
        const EvaluationSession s =
            EvaluationSession::initial(id, learner, 4, AppLanguage::en).copyWith(changes);
        tessaly::test::runTask(store->saveSession(s));
        return s;
    }
    // Reads back what the store holds, where save() returns the session it was given. Use it for
    // ids that were saved, as the value is taken unchecked.
    EvaluationSession stored(const QString& id) {
        return tessaly::test::runTask(store->loadSession(id)).value();
    }

    // A navigator whose bottom page holds the widget; the results and journey screens are stubs.
    // Framed, the navigator sits inside a window of its own, as in the application.
    void host(QWidget* widget, QSize size = {1280, 900}, bool framed = false) {
        // The route callback builds nothing. The named-screen callback notes the name and options
        // in pushed and returns an empty page whose object name is the screen name plus "-stub".
        auto* navigator =
            new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; },
                               [this](const QString& name, const QVariantMap& options) -> QWidget* {
                                   pushed.emplace_back(name, options);
                                   auto* page = new QWidget;
                                   page->setObjectName(name + QStringLiteral("-stub"));
                                   return page;
                               });
        QWidget* top = navigator;
        if (framed) {
            top = new QWidget;
            auto* column = new QVBoxLayout(top);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(navigator);
        }
        harness = std::make_unique<tessaly::test::WidgetHarness>(top, size);
        nav = navigator;
        // The builder returns the widget the caller already made, so it can serve for one push
        // only.
        nav->push([widget] { return widget; }, QStringLiteral("host"));
        tessaly::test::pump(5);
    }
    // Returns a list that has finished loading. The pointer is good only while the harness lives,
    // and another host() call replaces the harness.
    EvaluationReportList* list(EvaluationReportList::Config config, QSize size = {1280, 900}) {
        auto* l = new EvaluationReportList(services, std::move(config));
        host(l, size);
        settle(l);
        return l;
    }
    // The extra pumping after loading ends lets the events that follow the load run before a test
    // looks at the rows.
    static void settle(EvaluationReportList* l) {
        EXPECT_TRUE(tessaly::test::waitUntil([l] { return !l->loading(); }));
        tessaly::test::pump(10);
    }
    // The dialog button of the named ask dialog, found in the window.
    QPushButton* button(const QString& name) const {
        return harness->widget()->window()->findChild<QPushButton*>(name);
    }
    // Waits for a visible button of that name, skipping hidden ones, and clicks the last one
    // found. Returns false if none shows up in time, so callers can stop the test with
    // ASSERT_TRUE.
    bool press(const QString& name) {
        QAbstractButton* b = nullptr;
        if (!tessaly::test::waitUntil([&] {
                b = nullptr;
                for (auto* c : harness->widget()->window()->findChildren<QAbstractButton*>(name))
                    if (c->isVisible())
                        b = c;
                return b != nullptr;
            }))
            return false;
        b->click();
        tessaly::test::pump(5);
        return true;
    }
    // Gives an empty string while no visible label has the name, which lets tests wait for a
    // dialog by waiting for its text.
    QString dialogText(const QString& name) const {
        for (auto* l : harness->widget()->window()->findChildren<QLabel*>(name))
            if (l->isVisible())
                return l->text();
        return {};
    }
};

} // namespace tessaly::evaluation::test
