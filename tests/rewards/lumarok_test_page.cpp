// A test page (no product screen) that hosts the Lumarok journey of a learner of the
// development back-end and opens the rewards guide, for trying the panels by hand and for
// screenshots. It starts the back-end in this process, signs the centre's staff in and runs
// the real rewards client against it.
//   lumarok_test_page [--learner SLUG] [--afrikaans] [--guide centre|parent] [--hold T]
#include "app/core/detach.h"
#include "app/core/http/http_transport.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/gamification/lumarok/lumarok_journey.h"
#include "app/screens/gamification/lumarok/lumarok_reveal.h"
#include "app/screens/gamification/lumarok/lumarok_rewards_guide.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/temp_database.h"
#include "tools/dev_backend/dev_backend.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

using namespace tessaly;

namespace {

// Sends JSON and blocks in a local event loop until the reply finishes, so events go on being
// handled meanwhile. The network manager is created on the first call, which has to come after the
// QApplication exists.
Json post(const QString& url, const Json& body) {
    static QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Parsing with exceptions off turns an empty or malformed body into a discarded value. text()
    // finds no object in it and returns an empty string, so a failed request shows up as an empty
    // field.
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return answer;
}

// Absent keys, values that are not strings and answers that are not objects all give an empty
// string, so callers need a single check.
QString text(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string()
               ? QString::fromStdString(j[key].get<std::string>())
               : QString();
}

// Runs a task to its end from ordinary code. Exceptions are swallowed, so a return means the task
// has ended, not that it succeeded.
template <class T> void wait(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
        }
        done = true;
        loop.quit();
    };
    auto running = run();
    // A task that never suspends has already called quit() by now, and quitting a loop that is not
    // running has no effect. Without the flag, exec() would then wait forever.
    if (!done)
        loop.exec();
}

// Keeps the language in memory only, so a change made in the window lasts until the program ends.
// read() gives a value even before the first write.
class Remembered : public ui::LanguagePreference {
public:
    explicit Remembered(QString code) : code_(std::move(code)) {}
    QCoro::Task<std::optional<QString>> read() override {
        std::optional<QString> code = code_;
        co_return code;
    }
    QCoro::Task<void> write(QString code) override {
        code_ = std::move(code);
        co_return;
    }

private:
    QString code_;
};

} // namespace

// Brings up the back-end, a staff token, the database, the services and the window in that order,
// as each needs the ones before it. Exit code 1 means the back-end could not listen, and 2 that no
// token was obtained. Later callbacks hold references to these locals, which live until exec()
// returns.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("learner"), QStringLiteral("learner slug"),
                    QStringLiteral("slug"), QStringLiteral("kiran-naidoo")});
    args.addOption({QStringLiteral("afrikaans"), QStringLiteral("Afrikaans interface")});
    args.addOption(
        {QStringLiteral("guide"), QStringLiteral("open the guide"), QStringLiteral("who")});
    args.addOption(
        {QStringLiteral("hold"), QStringLiteral("hold the reveal at t"), QStringLiteral("t")});
    // process() ends the program itself when it meets an unknown option, so the code below sees
    // only valid ones.
    args.process(app);

    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_PAGE_DATA));
    play::registerLessonFonts(QStringLiteral(TESSALY_PAGE_DATA));

    // Declared before the back-end and the database that keep their files in it, so it is
    // destroyed, and the folder removed, after both.
    QTemporaryDir folder;
    devbackend::DevBackend backend({folder.filePath(QStringLiteral("backend"))});
    if (!backend.listen())
        return 1;
    devbackend::DevAccount staff;
    // The empty-email test makes the first matching account win. If none matches, staff stays
    // blank and the login below yields no token.
    for (const devbackend::DevAccount& a : backend.accounts())
        if (a.kind == QLatin1String("centre staff") && staff.email.isEmpty())
            staff = a;
    const Json login = post(
        backend.legacyBase() + QStringLiteral("/auth/login"),
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    // Signing in takes two steps: the login's token is exchanged for the one the rewards client
    // uses. If the login failed, an empty token is sent, and the check below catches either
    // failure.
    const Json exchanged =
        post(backend.origin() + QStringLiteral("/v1/auth/exchange-corvanta-token"),
             Json{{"sanctumToken", text(login, "token").toStdString()},
                  {"email", staff.email.toStdString()}});
    const QString token = text(exchanged, "tessalyJwt");
    if (token.isEmpty())
        return 2;

    db::DBHelper database(test::applicationSchema(folder.filePath(QStringLiteral("tessaly.db"))));
    wait(database.open());
    wait(database.ensureTablesExist());
    wait(database.ensureGameProgressTable());
    // The scope is worked out from the token at each call, and is empty if no session can be read
    // from it. The cloud service below reads its session from the same token, so both work for the
    // same user.
    gamification::RewardAccountStore accounts(gamification::RewardAccountStore::Dependencies{
        &database, [](const QString&) {},
        [token]() -> QCoro::Task<std::optional<QString>> {
            const auto session = arcade::ArcadeCloudSession::fromToken(token);
            const std::optional<QString> scope =
                session ? std::optional(session->rewardsScopeKey()) : std::nullopt;
            co_return scope;
        }});
    auto transport = std::make_shared<http::HttpTransport>();
    arcade::ArcadeCloudService::Dependencies d;
    d.readSession = [token]() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
        const auto session = arcade::ArcadeCloudSession::fromToken(token);
        co_return session;
    };
    d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
    // The lambda holds its own shared pointer, so the transport lives as long as the service that
    // sends through it.
    d.send = [transport](http::HttpRequest request) { return transport->send(std::move(request)); };
    const QString gateway = backend.origin() + QStringLiteral("/v1");
    d.gatewayBaseUrl = [gateway] { return gateway; };
    // The store and the database are handed out by reference. Both are declared before the
    // service, so they are destroyed after it.
    d.accounts = [&accounts]() -> gamification::RewardAccountStore& { return accounts; };
    d.database = [&database]() -> db::DBHelper& { return database; };
    arcade::ArcadeCloudService cloud(std::move(d));
    // Held in memory, so nothing seen in an earlier run carries over and the reveals can be
    // offered again on a new start.
    auto preferences = makeMemoryPreferences();
    const QString learner = args.value(QStringLiteral("learner"));

    // The device locale and the remembered language are set to agree, so the interface language is
    // the same whichever of the two the scope follows.
    ui::TessalyLanguageScope::Options language;
    language.deviceLocale =
        args.isSet(QStringLiteral("afrikaans")) ? QStringLiteral("af_ZA") : QStringLiteral("en_ZA");
    language.preference = std::make_shared<Remembered>(
        args.isSet(QStringLiteral("afrikaans")) ? QStringLiteral("af") : QStringLiteral("en"));
    // The route factory returns no widget, because the only page here is pushed with its own
    // builder below.
    auto* nav = new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; });
    ui::TessalyLanguageScope window(nav, language);
    window.setWindowTitle(QStringLiteral("Lumarok test page"));
    window.resize(1280, 720);

    // These live outside the builder because the buttons and timers use them after it has
    // returned. The builder fills in journey and host.
    gamification::LumarokJourney* journey = nullptr;
    int epoch = 0;
    QWidget* host = nullptr;
    nav->push(
        [&] {
            auto* page = new QWidget;
            host = page;
            // The page's own background only: a rule without a selector would paint every
            // panel, picture and scroll bar inside it too.
            page->setObjectName(QStringLiteral("lumarokTestPage"));
            page->setStyleSheet(QStringLiteral("#lumarokTestPage { background: #0B1226; }"));
            auto* outer = new QVBoxLayout(page);
            auto* bar = new QHBoxLayout;
            auto* title = new QLabel(QStringLiteral("Lumarok test page: ") + learner, page);
            title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
            bar->addWidget(title, 1);
            // Gives the buttons one style and a findable object name. The title has the bar's only
            // stretch, so the buttons keep their natural width beside it.
            const auto button = [&](const QString& label, const char* name) {
                auto* b = new QPushButton(label, page);
                b->setObjectName(QLatin1String(name));
                b->setStyleSheet(QStringLiteral("color: white; background: #2A3A6A; padding: "
                                                "6px 12px; border-radius: 8px;"));
                bar->addWidget(b);
                return b;
            };
            // A click handler cannot await, so the guide's task is detached. With page as the
            // context object, the connection ends when the page is destroyed.
            QObject::connect(button(QStringLiteral("Guide for a centre"), "guideCentre"),
                             &QPushButton::clicked, page, [page] {
                                 async::detach(QStringLiteral("test-page.guide"),
                                               gamification::showLumarokRewardsGuide(page, true));
                             });
            QObject::connect(button(QStringLiteral("Guide for a parent"), "guideParent"),
                             &QPushButton::clicked, page, [page] {
                                 async::detach(QStringLiteral("test-page.guide"),
                                               gamification::showLumarokRewardsGuide(page, false));
                             });
            // The journey starts at epoch 0, so the first click passes 1 and the next 2. The
            // learner stays the same; only the epoch tells one offer from the next.
            QObject::connect(button(QStringLiteral("Offer again"), "epoch"), &QPushButton::clicked,
                             page, [&] { journey->setConfiguration(learner, ++epoch); });
            outer->addLayout(bar);
            auto* scroll = new QScrollArea(page);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            // Clears the scroll area's and the content's own backgrounds, so the page's dark
            // colour shows behind the journey.
            scroll->setStyleSheet(
                QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget "
                               "{ background: transparent; }"));
            auto* inner = new QWidget;
            auto* column = new QVBoxLayout(inner);
            // These are plain pointers to objects main owns. They are declared before the window,
            // so they outlive it and the journey inside.
            gamification::LumarokJourneyServices services;
            services.cloud = &cloud;
            services.accounts = &accounts;
            services.preferences = preferences.get();
            // Opening a world only changes the title here, which is enough to see that the
            // callback fired with the right name.
            journey = new gamification::LumarokJourney(
                services, learner,
                [title](QString world) {
                    title->setText(QStringLiteral("Opened world: ") + world);
                },
                0, inner);
            column->addWidget(journey);
            column->addStretch(1);
            scroll->setWidget(inner);
            outer->addWidget(scroll, 1);
            return page;
        },
        QStringLiteral("test page"));
    window.show();

    // The arcade caches the learner's account before a journey shows; then the journey offers.
    auto sync = [](arcade::ArcadeCloudService* c, QString token, QString slug,
                   gamification::LumarokJourney* j) -> QCoro::Task<void> {
        // Everything arrives as a parameter, so the coroutine frame holds its own copies across
        // the await. The token must be one that fromToken accepts, as the result is dereferenced
        // directly.
        auto run =
            c->_syncRewardAccount(*arcade::ArcadeCloudSession::fromToken(token), slug, false);
        co_await std::move(run);
        j->refresh();
    };
    // The timer can fire only once an event loop runs, by which time the window has been shown and
    // the builder's journey is in use.
    QTimer::singleShot(300, &app, [&] {
        async::detach(QStringLiteral("test-page.sync"), sync(&cloud, token, learner, journey));
    });
    if (args.isSet(QStringLiteral("hold"))) {
        const double t = args.value(QStringLiteral("hold")).toDouble();
        auto* watch = new QTimer(&app);
        // Looks every 20 ms because the reveal opens at some point after the sync. Other pages
        // fail the cast and are left alone; the first reveal found is held at t and the polling
        // stops. The locals are captured by value, as this block ends before the timer fires.
        QObject::connect(watch, &QTimer::timeout, &app, [nav, t, watch] {
            if (auto* reveal = qobject_cast<gamification::LumarokReveal*>(nav->currentPage())) {
                reveal->hold(t);
                watch->stop();
            }
        });
        watch->start(20);
    }
    if (args.isSet(QStringLiteral("guide")))
        QTimer::singleShot(500, &app, [&] {
            // Only the exact word centre opens the centre's guide; any other value opens the
            // parent's. At 500 ms this comes after the sync has been started at 300 ms.
            async::detach(
                QStringLiteral("test-page.guide"),
                gamification::showLumarokRewardsGuide(host, args.value(QStringLiteral("guide")) ==
                                                                QLatin1String("centre")));
        });
    return app.exec();
}
