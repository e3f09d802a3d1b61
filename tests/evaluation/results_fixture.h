#pragma once

#include "app/features/evaluation/providers/evaluation_notifier.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/screens/evaluation/evaluation_replacement_dialog.h"
#include "app/screens/evaluation/evaluation_results_screen.h"
#include "app/screens/evaluation/evaluation_screens.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "tests/evaluation/corvanta_fixture.h"
#include "tests/evaluation/evaluation_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <memory>
#include <vector>

namespace tessaly::evaluation::test {

inline const QString kLearner = QStringLiteral("learner-7");

// A grade 4 English session of learner-7 that passes every check before sending, not linked.
inline EvaluationSession unlinkedSession() {
    return fullSession().copyWith(
        {.remoteEvaluationSlug = std::nullopt, .syncStatus = QStringLiteral("pending")});
}

// The results screen over a temporary database and the fake evaluation service (which serves
// the publishing and the learner-evaluations routes), on a navigator whose journey page is a stub
// the test closes; links open in a recording launcher.
struct ResultsWorld {
    tessaly::test::TempDatabase db;
    CorvantaFixture remote;
    std::shared_ptr<EvaluationLocalDb> store = std::make_shared<EvaluationLocalDb>(db.helper());
    std::shared_ptr<EvaluationProviders> providers = std::make_shared<EvaluationProviders>(
        store, std::make_shared<EvaluationSyncService>(store, remote.api(),
                                                       tessaly::test::applicationLinks().scope));
    std::shared_ptr<EvaluationJourneyServices> journey;
    std::shared_ptr<EvaluationSendServices> send;
    std::shared_ptr<EvaluationNotifier> notifier;
    std::vector<QUrl> opened;
    bool launcherOpens = true;
    std::vector<QVariantMap> journeyOptions;
    std::unique_ptr<tessaly::test::WidgetHarness> harness;
    app::Navigator* nav = nullptr;
    EvaluationResultsScreen* screen = nullptr;

    ResultsWorld() {
        tessaly::test::resetProcessState();
        SessionScopeChanges::sessionChanged(true);
        tessaly::test::runTask(store->listAll());
        remote.grade(kLearner.toStdString(), 4, "Grade 4");
        journey = std::make_shared<EvaluationJourneyServices>();
        journey->evaluation = providers;
        journey->store = std::make_shared<StandardEvaluationStore>(
            [this]() -> db::DBHelper& { return db.helper(); });
        journey->tickers = [] { return std::unique_ptr<SectionTicker>(); };
        journey->alert = [] {};
        send = std::make_shared<EvaluationSendServices>();
        send->corvantaApi = [this] { return remote.corvanta(); };
        send->scope = tessaly::test::applicationLinks().scope;
        send->legacyWebBaseUrl = QStringLiteral("https://centre.example/");
        send->openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return launcherOpens;
        };
    }
    ~ResultsWorld() {
        harness.reset();
        notifier.reset();
        tessaly::test::resetProcessState();
    }

    // Saves the session and opens the screen over an evaluations page: bound with the
    // notifier's key, or standalone.
    EvaluationResultsScreen* open(const EvaluationSession& session, bool bound,
                                  QSize size = {1280, 900}) {
        tessaly::test::runTask(store->saveSession(session));
        auto* navigator =
            new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; },
                               [this](const QString& name, const QVariantMap& options) -> QWidget* {
                                   if (name != kEvaluationLinearScreen)
                                       return nullptr;
                                   journeyOptions.push_back(options);
                                   auto* page = new QWidget;
                                   page->setObjectName(QStringLiteral("journey-stub"));
                                   return page;
                               });
        harness = std::make_unique<tessaly::test::WidgetHarness>(navigator, size);
        nav = navigator;
        nav->push([] { return new QWidget; }, QStringLiteral("evaluations"));
        std::optional<EvaluationSessionArgs> args;
        if (bound) {
            args = EvaluationSessionArgs{session.studentId(), session.grade()};
            notifier = providers->notifier(*args);
            tessaly::test::runTask(notifier->loadExistingSession(session.id()));
        }
        screen = new EvaluationResultsScreen(journey, send, session, args);
        nav->push([s = screen] { return s; }, QStringLiteral("results"));
        idle();
        return screen;
    }
    // Waits until no check or flow runs.
    void idle() {
        tessaly::test::pump(5);
        EXPECT_TRUE(
            tessaly::test::waitUntil([this] { return !screen->busy() && !screen->checking(); }));
        tessaly::test::pump(5);
    }
    QString sendLabel() const {
        return screen->findChild<QPushButton*>(QStringLiteral("results-send"))
            ->property("label")
            .toString();
    }
    QString text(const QString& name) const {
        auto* l = harness->widget()->findChild<QLabel*>(name);
        return l ? l->text() : QString();
    }
    EvaluationReplacementDialog* dialog() const {
        return harness->widget()->window()->findChild<EvaluationReplacementDialog*>();
    }
    EvaluationSession stored(const QString& id) {
        return tessaly::test::runTask(store->loadSession(id)).value();
    }
    int sends() {
        int n = 0;
        for (const auto& r : remote.service.http().requests())
            n += r.method == u"POST" && !r.path.contains(QLatin1String("corvanta-evaluations"));
        return n;
    }
    int listings() {
        int n = 0;
        for (const std::string& call : remote.service.server().learnerCalls())
            n += call.rfind("GET ", 0) == 0 && call.find('/') == std::string::npos;
        return n;
    }
};

} // namespace tessaly::evaluation::test
